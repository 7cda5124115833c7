// Cut, copy and paste within the drawing, and rotating the selection, through the main
// window's own items and the rotate dialog.
#include <cmath>

#include "editing/rotate_form.h"
#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

class ClipboardTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AddRow(6);
  }
  static void Copy() { MainForm->MenuItem("mnuEditCopy")->Click(); }
  static void Paste() { MainForm->MenuItem("mnuEditPaste")->Click(); }
};

TEST_F(ClipboardTest, PasteAppendsCopiesAtTheVisibleTopLeftCorner) {
  Select({2, 5});
  Copy();
  EXPECT_EQ(MainForm->ClipCount, 2);
  EXPECT_EQ(MainForm->ClipIndices, (std::vector<int>{2, 5}));
  const std::string before = SavedBytes();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Paste();
    const int n = Doc().ObjectCount;
    ASSERT_EQ(n, 8 + 2 * round);
    EXPECT_EQ(Selection(), (std::vector<int>{n - 2, n - 1}));
    EXPECT_EQ(Names()[n - 2], "o2");
    EXPECT_EQ(Names()[n - 1], "o5");
    const DBOX a = BoxOf(n - 2), b = BoxOf(n - 1);
    EXPECT_NEAR(a.x0, 0.1, 1);
    EXPECT_NEAR(a.y0, 0.1, 1);
    EXPECT_DOUBLE_EQ(b.x0 - a.x0, 3000);  // the pair keeps its spacing
    EXPECT_DOUBLE_EQ(Doc().SelectionBox.x1, b.x1);
    EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[0], a.x0 / ViewScale);
  }
  EXPECT_DOUBLE_EQ(BoxOf(2).x0, 3000);  // the originals stay
  MainForm->Button("spbnUndo")->Click();
  ExpectUndoRestores(before);
}

TEST_F(ClipboardTest, PasteInAScrolledViewEndsOnTheFieldsRightEdge) {
  while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
  AddRect(10000, 10000, 30000, 15000);  // 20 mm wide
  Select({0});
  Copy();
  SetView(1100, -1000, -300);  // the visible part starts at (100, 30) mm
  Paste();
  ASSERT_EQ(Doc().ObjectCount, 2);
  EXPECT_DOUBLE_EQ(BoxOf(1).x1, FieldWidthUm);
  EXPECT_DOUBLE_EQ(BoxOf(1).y0, 30000);
}

TEST_F(ClipboardTest, CopyWithNothingSelectedKeepsTheClipboard) {
  Select({1});
  Copy();
  DeselectObjects(Doc());
  Copy();
  EXPECT_EQ(MainForm->ClipIndices, (std::vector<int>{1}));
  Paste();
  EXPECT_EQ(Names().back(), "o1");
}

// The clipboard once found its objects by a run-time serial that objects reloaded by Undo do
// not keep: a paste after Undo or Redo pasted nothing, yet took an undo step and set the
// modified flag. It holds copies of what was copied, whatever came after the copy.
TEST_F(ClipboardTest, PasteAfterUndoRedoAndNewPastesWhatWasCopied) {
  Select({4, 2});
  Copy();
  DeselectObjects(Doc());
  Select({0});
  MainForm->MenuItem("Delete1")->Click();  // the copied ones move up one place
  Paste();
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o1", "o2", "o3", "o4", "o5", "o4", "o2"}));

  MainForm->Button("spbnUndo")->Click();
  MainForm->Button("spbnUndo")->Click();
  MainForm->Button("spbnRedo")->Click();  // every object reloaded from the snapshots
  ASSERT_EQ(Names(), (std::vector<AnsiString>{"o1", "o2", "o3", "o4", "o5"}));
  Paste();
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o1", "o2", "o3", "o4", "o5", "o4", "o2"}));
  EXPECT_EQ(Selection(), (std::vector<int>{5, 6}));

  DeselectObjects(Doc());
  Select({1, 3});  // o2 and o4 themselves, copied and then deleted
  Copy();
  MainForm->MenuItem("Delete1")->Click();
  Doc().Modified = 0;
  MainForm->MenuItem("mnuFileNew")->Click();
  AddRow(2);
  Paste();
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o0", "o1", "o2", "o4"}));
}

TEST_F(ClipboardTest, CutRemovesItsObjectsAndPasteBringsThemBack) {
  Select({4, 1});
  MainForm->MenuItem("mnuEditCut")->Click();
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o0", "o2", "o3", "o5"}));
  EXPECT_TRUE(Doc().CanUndo());
  Paste();
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o0", "o2", "o3", "o5", "o4", "o1"}));
  EXPECT_EQ(Selection(), (std::vector<int>{4, 5}));
  Paste();
  EXPECT_EQ(Doc().ObjectCount, 8);
}

TEST_F(ClipboardTest, ShortcutsCutCopyAndPaste) {
  Select({0});
  EXPECT_TRUE(MainForm->PressShortCut(static_cast<TShortCut>(scCtrl | 'C')));
  EXPECT_TRUE(MainForm->PressShortCut(static_cast<TShortCut>(scCtrl | 'V')));
  EXPECT_EQ(Names().back(), "o0");
  EXPECT_TRUE(MainForm->PressShortCut(static_cast<TShortCut>(scCtrl | 'X')));  // the copy
  EXPECT_EQ(Doc().ObjectCount, 6);
  MainForm->Button("spbnPaste")->Click();
  EXPECT_EQ(Doc().ObjectCount, 7);
}

class RotateTest : public CanvasTest {
 protected:
  // Answers the dialog with the text typed into the angle field and the button pressed.
  static void Answer(testsupport::UiScript& ui, const char* text, bool ok = true) {
    ui.ExpectModal("旋转", [text, ok](vcl::UiRequest& request) {
      auto* dialog = dynamic_cast<TdlgRotate*>(request.component);
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return int(mrCancel);
      EXPECT_EQ(dialog->edtAngle->Text(), "90");
      dialog->edtAngle->SetText(text);
      (ok ? dialog->OKBtn : dialog->CancelBtn)->Click();
      return dialog->ModalResult();
    });
  }
};

TEST_F(RotateTest, TurnsAboutTheCentreOfTheCommonBox) {
  AddRect(0, 0, 10000, 10000);
  AddRect(20000, 0, 30000, 10000);
  Select({0, 1});
  const std::string before = SavedBytes();
  testsupport::UiScript ui;
  Answer(ui, "90");
  MainForm->MenuItem("mnuRotateObj")->Click();
  for (int i = 0; i < 2; ++i) {
    const CObjectData* o = Doc().ObjectAt(i);
    EXPECT_DOUBLE_EQ(o->Centre.x, 15000);
    EXPECT_DOUBLE_EQ(o->Centre.y, 5000);
    EXPECT_DOUBLE_EQ(o->Angle, 90);
  }
  const DBOX& s = Doc().SelectionBox;
  EXPECT_NEAR(s.x0, 10000, 1e-6);
  EXPECT_NEAR(s.x1, 20000, 1e-6);
  EXPECT_NEAR(s.y0, -10000, 1e-6);
  EXPECT_NEAR(s.y1, 20000, 1e-6);
  EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[1], s.y0 / ViewScale);
  ExpectUndoRestores(before);
}

TEST_F(RotateTest, FullTurnAndNegativeAngles) {
  const std::int32_t index = Doc().AddObject(0, 0, 1, nullptr);
  const double line[] = {0, 0, 10000, 0};
  Doc().ObjectAt(index)->AddSegment(META_POLYLINE, 2, line, 1);
  Select({0});
  testsupport::UiScript ui;
  Answer(ui, "360");
  Answer(ui, "-45");
  MainForm->MenuItem("popRotate")->Click();
  EXPECT_NEAR(PointsOfCurve(0)[1].x, 10000, 1e-6);
  EXPECT_NEAR(PointsOfCurve(0)[1].y, 0, 1e-6);
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(0)->Angle, 360);
  MainForm->MenuItem("popRotate")->Click();
  // About (5000, 0): the right end goes up on the canvas, counter-clockwise.
  const double r = 5000 / std::sqrt(2.0);
  EXPECT_NEAR(PointsOfCurve(0)[1].x, 5000 + r, 1e-6);
  EXPECT_NEAR(PointsOfCurve(0)[1].y, -r, 1e-6);
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(0)->Angle, 315);
}

TEST_F(RotateTest, CancelOrNothingSelectedChangesNothing) {
  AddRect(0, 0, 10000, 10000);
  MainForm->MenuItem("mnuRotateObj")->Click();  // nothing selected: no dialog
  Select({0});
  testsupport::UiScript ui;
  Answer(ui, "30", false);
  MainForm->MenuItem("mnuRotateObj")->Click();
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(0)->Angle, 0);
  EXPECT_FALSE(Doc().CanUndo());
  EXPECT_FALSE(Doc().IsModified());
}

TEST_F(RotateTest, DialogStaysOpenUntilTheAngleIsANumber) {
  TdlgRotate dialog(nullptr);
  EXPECT_EQ(dialog.Caption(), "旋转");
  EXPECT_EQ(dialog.edtAngle->Text(), "90");
  dialog.edtAngle->SetText("abc");
  dialog.OKBtn->Click();
  EXPECT_EQ(dialog.ModalResult(), mrNone);
  EXPECT_EQ(dialog.ActiveControl(), dialog.edtAngle);
  dialog.edtAngle->SetText("-12.5");
  dialog.OKBtn->Click();
  EXPECT_EQ(dialog.ModalResult(), mrOk);
  double degrees = 0;
  ASSERT_TRUE(dialog.Angle(degrees));
  EXPECT_DOUBLE_EQ(degrees, -12.5);
}

}  // namespace
}  // namespace editing_test
