// A device kind's description in one row, kept in the kind's own file: its pen limits and
// what the window shows for it (the pen dialog's laser fields, the settings dialog's groups,
// the hardware page's switches, each named by its role). The windows read the row instead of
// switching on the type, and map the roles to their own controls.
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

// The controls of the settings dialog a kind's row may change, by what they are for: the
// dialog maps each to its own control.
enum class ControlRole : std::uint8_t {
  SleepGroup,          // the group of the sleep delays and current
  SleepDownLabel,      // the captions of the two delays
  SleepUpLabel,
  SleepCurrentLabel,   // the sleep current's caption, field and button
  SleepCurrentEdit,
  SleepCurrentButton,
  AutoStartOption,     // start the supply at start-up
  HardCtrlOptions,     // the group of the HardCtrlFlag options
  AdvancedPage,        // the page that holds them
};

// One change to a control of the settings dialog.
struct ControlChange {
  enum What : std::uint8_t { Show, Hide, Enable, Caption, Hint, ShowPage } what;
  ControlRole role;
  const char* text = nullptr;
};

// The switches of the hardware page a kind shows, by what they switch: the main window maps
// each to its button.
enum class SwitchRole : std::uint8_t {
  Pointer,
  SupplyStart,
  SupplyStop,
  Shutter,
  Enable,
  WorkMode,  // sleep or work
};

// The hardware page ("硬件系统") at the project initialisation.
struct HardwarePageLook {
  // false: the page is left as an earlier layout left it (a type without a source).
  bool laidOut = true;
  // The switches shown; with none, or without every HardCtrlFlag bit of needs, the page hides.
  std::span<const SwitchRole> switches = {};
  std::uint8_t needs = 0;
};

struct LaserKindRow {
  PenKindLimits limits;
  // Microseconds in one unit of SleepUpDelay, the wake-up wait: milliseconds for most kinds.
  // Every road that waits it reads it by this, and its hold at load follows it.
  std::int32_t sleepUpDelayMicros = 1000;
  PenDialogLook pen = {};
  std::span<const ControlChange> settings = {};  // applied at each show of the dialog
  // The settings dialog offers the gate's sense ("休眠电平", GatePolarity of the source).
  bool gatePolaritySetting = false;
  HardwarePageLook hardwarePage = {};
};

// The hint with "{min}" and "{max}" replaced by the range's limits.
std::string PenFieldHint(const char* hint, const PenRange& range);
