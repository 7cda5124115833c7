// Spreading the selection along one axis at one pitch, on the document alone: one reference
// line of every object (near edge, centre, far edge) or the gap between neighbours follows
// the one before at the pitch, the objects taken in selection order.
#pragma once

#include <functional>

#include "platform/win/wintypes.h"

class CLayData;

// The distribute dialog's last choice, kept for the run. Mode: low four bits the reference
// line (0 left/top, 1 centre, 2 right/bottom, 3 gap), 16 added for vertical. Gap in mm as
// typed, negative included; with DistributeWorkedOut the pitch is worked out from the
// selection instead and the gap is only shown.
extern BYTE DistributeMode;
extern double DistributeGap;
extern bool DistributeWorkedOut;

inline constexpr BYTE kDistributeVertical = 16;

// Asks whether to pull a distribution that would leave the field back into it.
using ConfirmQuestion = std::function<bool(const char* text)>;

// The question when the last object would end beyond the field's far edge.
extern const char* const kDistributeBeyondH;
extern const char* const kDistributeBeyondV;

// Distributes the selected objects (two or more) by mode at pitch micrometres as given (a
// negative pitch overlaps them), or with workedOut at the pitch the selection's extent
// gives, asking confirm when the last would end beyond the field. Takes one undo snapshot
// before moving. 0 when done; -1, with nothing changed, when refused, when fewer than two
// are selected or the mode names no distribution.
int DistributeSelection(CLayData& doc, BYTE mode, double pitch, bool workedOut,
                        const ConfirmQuestion& confirm);
