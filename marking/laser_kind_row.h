// A device kind's description in one row, kept in the kind's own file: its pen limits and
// what the window shows for it (the pen dialog's laser fields, the settings dialog's groups,
// the hardware page's switches). The windows read the row instead of switching on the type.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "marking/pen_limits.h"

// How the pen dialog shows one laser field, its caption and its edit.
enum class PenFieldEdit : std::uint8_t {
  Free,
  Locked,
  ByAdjustPlsWidth,  // open only when the registry value AdjustPlsWidth is set
};

struct PenFieldLook {
  bool shown = true;
  // HardCtrlFlag bits without which the field and its caption hide.
  std::uint8_t shownWith = 0;
  const char* caption = nullptr;  // null: the form's own
  // "{min}" and "{max}" stand for the field's limits; null: no hint.
  const char* hint = nullptr;
  PenFieldEdit edit = PenFieldEdit::Free;
  const char* lockedHint = nullptr;  // the hint while AdjustPlsWidth keeps it locked
};

struct PenDialogLook {
  bool shown = true;  // the group "功率参数"
  // The group hides while HardCtrlFlag is 0 (the YAG's options choose what it drives).
  bool needsHardCtrl = false;
  PenFieldLook power = {}, frequency = {}, pulse = {};
};

// One change to a control of the settings dialog, named as the form names it.
struct ControlChange {
  enum What : std::uint8_t { Show, Hide, Enable, Caption, Hint, ShowPage } what;
  const char* control;
  const char* text = nullptr;
};

// The hardware page ("硬件系统") at the project initialisation.
struct HardwarePageLook {
  // false: the page is left as an earlier layout left it (a type without a source).
  bool laidOut = true;
  // The switches shown; with none, or without every HardCtrlFlag bit of needs, the page hides.
  std::span<const char* const> switches = {};
  std::uint8_t needs = 0;
};

struct LaserKindRow {
  PenKindLimits limits;
  // Microseconds in one unit of SleepUpDelay, the wake-up wait: milliseconds for most kinds.
  // Every road that waits it reads it by this, and its hold at load follows it.
  std::int32_t sleepUpDelayMicros = 1000;
  PenDialogLook pen = {};
  std::span<const ControlChange> settings = {};  // applied at each show of the dialog
  HardwarePageLook hardwarePage = {};
};

// The hint with "{min}" and "{max}" replaced by the range's limits.
std::string PenFieldHint(const char* hint, const PenRange& range);
