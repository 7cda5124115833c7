// The window side of the hardware operations: the class library's message pump and its
// boxes, which go through the UI hook, and the run gate that holds the forms' commands while
// a run is in progress. Inline, so the engine's tests install the same one without linking
// the main window.
#pragma once

#include <algorithm>
#include <iterator>

#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/marking_run.h"
#include "marking/marking_ui.h"
#include "marking/rotary_axis.h"
#include "platform/vcl/vcl_run_gate.h"
#include "platform/vcl/vcl_ui_hook.h"

// A command that acts during a run, named as the run gate names it: a control or menu item by
// its Name, a key by its text, on the form of that Name.
struct GateCommand {
  const char* form;
  const char* name;
};

// The one list of what the operator can do while a run is in progress, for every form: the
// stop buttons, keys and items, Exit (which stops the run and closes once it has ended), the
// range toggle (it ends only its own trace), the loop toggle (its state is what the running
// loop reads; its handler refuses any other run itself) and the main window's view. Every
// other click, choice and key handler changes nothing until the run has ended. The gate
// matches the names exactly: each entry is a control, item or key of its form as spelt there.
inline constexpr GateCommand kRunsDuringMarking[] = {
    {"MainForm", "spbnStop"}, {"MainForm", "mnuStopMark"}, {"MainForm", "spStopTwo"},
    {"MainForm", "spbtnStopHT"}, {"MainForm", "FileExitItem"}, {"MainForm", "spbnAutoMark"},
    {"MainForm", "spbnPrevRange"}, {"MainForm", "mnuPrevPosition"},
    {"MainForm", "ViewFullItem"}, {"MainForm", "spbnFullGraph"}, {"MainForm", "N17"},
    {"MainForm", "spbnToolZoomIn"}, {"MainForm", "ViewZoonOutItem"},
    {"MainForm", "spbnToolZoomOut"}, {"MainForm", "View"}, {"MainForm", "spbnRefresh"},
    {"MainForm", "BitBtn1"},  // the trimming page's refresh of the view
    {"mark_Form1", "BStop"}, {"mark_Form1", "Esc"},  // Esc presses BStop
    {"ScaleForm", "bitbtnStop"},
    {"frmLaserTypeFlip", "spbnStop"},
    {"dlgTestB", "bitbtnStop"},
    {"frmPreview", "BitBtnStop"}};

inline bool RunsDuringMarking(const AnsiString& form, const AnsiString& command) {
  return std::any_of(std::begin(kRunsDuringMarking), std::end(kRunsDuringMarking),
                     [&](const GateCommand& c) { return form == c.form && command == c.name; });
}

inline void InstallClassLibraryWindowSide() {
  marking_ui::WindowSide side;
  side.pumpMessages = [] { vcl::ProcessMessages(); };
  side.pumpWithoutInput = [] { vcl::ProcessMessagesWithoutInput(); };
  side.plainMessage = [](const char* text) { vcl::ShowMessage(text); };
  side.messageBox = [](const char* text, const char* caption, unsigned flags) {
    return vcl::MessageBox(text, caption, flags);
  };
  marking_ui::InstallWindowSide(side);
  vcl::RunGate gate;
  // While the program ends nothing new may start: the commands are held as during a run.
  gate.runInProgress = [] { return MarkingRunInProgress() || RunState::EndAsked(); };
  // The operator's own laser switch (the hardware page) holds the laser on outside any run,
  // by intent; a run opens with it off, so only a run's own laser keeps the forms and boxes
  // shut (a trace's suppressed output is no laser).
  gate.laserOn = [] { return LaserOutputOn() && MarkingRunInProgress(); };
  gate.runsDuringRun = &RunsDuringMarking;
  gate.stopRun = &MarkingRun::AskStop;
  gate.escapeStopsRun = &AxisMoveInProgress;
  vcl::SetRunGate(gate);
}
