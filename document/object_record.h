// The 1520-byte object record of drawing files and undo snapshots (all attributes of an
// object except its curves, step lists and list place), the one shared record
// CurrentAttributes, and the 1122-byte record of the two older drawing-file versions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/geometry.h"

inline constexpr std::size_t kObjectRecordSize = 1520;
inline constexpr std::size_t kOldObjectRecordSize = 1122;

// Offsets the readers and the marking commands look at directly.
inline constexpr std::size_t kRecordBox = 4;      // DBOX x0, y0, x1, y1
inline constexpr std::size_t kRecordCentre = 68;  // DPOINT
inline constexpr std::size_t kRecordAngle = 84;   // f64 degrees
inline constexpr std::size_t kRecordKind = 357;   // byte ObjectKind

struct ObjectRecord {
  std::uint8_t Bytes[kObjectRecordSize] = {};

  DBOX Box() const;
  DPOINT Centre() const;
  double Angle() const;
  void SetAngle(double degrees);
  std::uint8_t Kind() const { return Bytes[kRecordKind]; }
};
static_assert(sizeof(ObjectRecord) == kObjectRecordSize);

struct OldObjectRecord {
  std::uint8_t Bytes[kOldObjectRecordSize] = {};

  DBOX Box() const;
  double Angle() const;
  std::uint8_t Kind() const { return Bytes[kRecordKind]; }
};
static_assert(sizeof(OldObjectRecord) == kOldObjectRecordSize);

// Filled by CObjectData::SaveCurrentAttributes and read by RestoreCurrentAttributes; one
// user at a time on the window thread (file reader and writer, undo ring, refresh, marking).
extern ObjectRecord CurrentAttributes;
