// Shared set-up of the editing tests: the main window started as the program entry does,
// with the selection commands attached and the object picker created, and small helpers
// that build rectangle objects and read the selection.
#pragma once

#include <initializer_list>
#include <vector>

#include "document/segment.h"
#include "editing/align_handlers.h"
#include "editing/size_pos_form.h"
#include "editing/clipboard_handlers.h"
#include "editing/distribute_form.h"
#include "editing/obj_sel_form.h"
#include "editing/property_form.h"
#include "editing/selection_handlers.h"
#include "tests/mainwindow/main_window_fixture.h"

namespace editing_test {

class EditingTest : public mainwindow_test::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Start();
    ASSERT_NE(MainForm, nullptr);
    AttachSelectionCommands(*MainForm);
    AttachClipboardCommands(*MainForm);
    AttachAlignCommands(*MainForm);
    AttachSizePosCommands(*MainForm);
    AttachDistributeCommands(*MainForm);
    AttachPropertyCommands(*MainForm);
    Application->CreateForm(frmObjSel);
  }
  // The drawings of these tests are scratch: closing the window asks nothing.
  void TearDown() override {
    delete frmObjSel;
    frmObjSel = nullptr;
    if (ActiveDocument) ActiveDocument->Modified = 0;
    MainWindowTest::TearDown();
  }

  static CLayData& Doc() { return *ActiveDocument; }
  // A closed rectangle from (x0, y0) to (x1, y1) micrometres; curves > 1 adds inner copies.
  static CObjectData* AddRect(double x0, double y0, double x1, double y1, int curves = 1) {
    const std::int32_t index = Doc().AddObject(0, 0, 1, nullptr);
    CObjectData* object = Doc().ObjectAt(index);
    for (int c = 0; c < curves; ++c) {
      const double d = c * 100.0;
      const double p[] = {x0 + d, y0 + d, x1 - d, y0 + d, x1 - d, y1 - d,
                          x0 + d, y1 - d, x0 + d, y0 + d};
      object->AddSegment(META_POLYLINE, 5, p, 1);
    }
    Doc().UpdateBounds();
    return object;
  }
  // n objects side by side, object i 1 mm wide at x = (i + 1) mm, named "o<i>".
  static void AddRow(int n) {
    for (int i = 0; i < n; ++i) {
      CObjectData* o = AddRect(1000.0 * (i + 1), 1000, 1000.0 * (i + 1) + 800, 2000);
      o->Name = "o" + IntToStr(i);
    }
  }
  static void Select(std::initializer_list<int> indexes) {
    for (int i : indexes) Doc().ToggleSelect(i);
    Doc().SelectionBounds();
  }
  static std::vector<int> Selection() {
    return {Doc().SelectedIndexes.begin(), Doc().SelectedIndexes.end()};
  }
  static std::vector<AnsiString> Names() {
    std::vector<AnsiString> names;
    for (CObjectData* o = Doc().Head; o; o = o->Next) names.push_back(o->Name);
    return names;
  }
  static TListBox* List() { return frmObjSel->lstboxCanSelObj; }
  // A press and release on a line of the picker's list, as the mouse does it.
  static void ClickLine(int line, TShiftState shift = TShiftState{ssLeft}) {
    const TRect r = List()->ItemRect(line);
    List()->MouseDown(mbLeft, shift, 5, r.Top + 2);
    List()->MouseUp(mbLeft, TShiftState(), 5, r.Top + 2);
  }
};

}  // namespace editing_test
