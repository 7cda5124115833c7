// The size and position dialog: what it opens with, how typed numbers are kept inside the
// field and in proportion, and the command that scales and moves the selection.
#include "editing/size_pos_form.h"
#include "marking/hardware_state.h"
#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

class SizePosTest : public CanvasTest {
 protected:
  // Puts back the global MarkType that the fixture read when it was built, because the
  // curved-ratio test changes it and the global outlives the test.
  void TearDown() override {
    MarkType = savedMarkType_;
    CanvasTest::TearDown();
  }
  // Runs the command; answer works the dialog and says whether to press OK.
  template <typename F>
  static void Run(testsupport::UiScript& ui, F answer) {
    // The script answers the modal dialog that has this caption, and the handler's return value
    // becomes the dialog's modal result.
    ui.ExpectModal("尺寸与位置", [answer](vcl::UiRequest& request) {
      auto* d = dynamic_cast<TfrmGphSizePos*>(request.component);
      EXPECT_NE(d, nullptr);
      if (!d) return int(mrCancel);
      // Calls OnShow itself so that the edits hold the selection's values before answer reads or
      // changes them.
      d->OnShow(d);
      const bool ok = answer(*d);
      (ok ? d->OKBtn : d->CancelBtn)->Click();
      return d->ModalResult();
    });
    MainForm->Button("spbnSizePos")->Click();
  }
  // A key typed at the caret as the edit would take it.
  static void Type(TEdit* edit, char key) {
    // OnKeyPress can refuse a key by setting it to zero. Only a key left non-zero is inserted; it
    // replaces any selected text, and the caret moves past it.
    ASSERT_TRUE(edit->OnKeyPress);
    edit->OnKeyPress(edit, key);
    if (!key) return;
    AnsiString t = edit->Text();
    const int at = edit->SelStart();
    t.replace(at, edit->SelLength(), 1, key);
    edit->SetText(t);
    edit->SetSelStart(at + 1);
  }
  static void TypeText(TEdit* edit, const char* keys) {
    // Starts from an empty edit so that each key is filtered against only what was typed before
    // it.
    edit->SetText("");
    for (const char* k = keys; *k; ++k) Type(edit, *k);
  }

 private:
  // Initialised when the fixture is constructed, before any test body changes MarkType.
  BYTE savedMarkType_ = MarkType;
};

TEST_F(SizePosTest, OpensWithTheSelectionAndCancelChangesNothing) {
  AddRect(0, 10000, 20000, 15000);
  SelectOnly({0});
  const std::string before = SavedBytes();
  testsupport::UiScript ui;
  Run(ui, [](TfrmGphSizePos& d) {
    // The rectangle is 20 by 5 mm. Positions count millimetres from the field centre, so x0 = 0 µm
    // gives 0 − 55 = −55, and y0 = 10000 gives 55 − 10 = 45.
    EXPECT_EQ(d.edtXD->Text(), "20.000");
    EXPECT_EQ(d.edtXPos->Text(), "-55.000");
    EXPECT_EQ(d.edtYD->Text(), "5.000");
    EXPECT_EQ(d.edtYPos->Text(), "45.000");
    EXPECT_FALSE(d.leCvPosiScale->Visible());
    EXPECT_FALSE(d.bitbtnSyn->Enabled());
    d.edtXD->SetText("50");
    return false;
  });
  // Cancel after typing 50 leaves the saved bytes, the undo button and the selection box as they
  // were.
  EXPECT_TRUE(SavedBytes() == before);
  EXPECT_FALSE(MainForm->Button("spbnUndo")->Enabled());
  EXPECT_DOUBLE_EQ(Doc().SelectionBox.x1, 20000);
}

TEST_F(SizePosTest, RequestedBoxStaysInTheField) {
  struct Case {
    SizePosFields typed;
    DBOX box;
  };
  // Fields are typed in millimetres and boxes are in micrometres on a 110 mm field. X 50 with
  // width 20 would end at 125 mm, so the box is expected at 90 to 110. A width wider than the
  // field keeps its size and starts at the left edge. A negative width keeps x0 at 0 with x1 =
  // −20000.
  const Case cases[] = {
      {{20, 5, -55, 45}, {0, 10000, 20000, 15000}},
      {{200, 5, -55, 45}, {0, 10000, 200000, 15000}},      // wider than the field
      {{20, 5, 50, 45}, {90000, 10000, 110000, 15000}},    // beyond the right edge
      {{20, 5, -55, -60}, {0, 105000, 20000, 110000}},     // below the bottom edge
      {{-20, 5, -90, 45}, {0, 10000, -20000, 15000}},      // ends left of the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.width);
    const DBOX b = RequestedBox(c.typed, 110, 110);
    EXPECT_EQ((std::vector<double>{b.x0, b.y0, b.x1, b.y1}),
              (std::vector<double>{c.box.x0, c.box.y0, c.box.x1, c.box.y1}));
  }
}

TEST_F(SizePosTest, OkScalesAndMovesTheSelectionInOneUndoStep) {
  AddRect(10000, 10000, 30000, 15000);
  AddRect(40000, 20000, 50000, 25000);
  SelectOnly({0, 1});
  const std::string before = SavedBytes();
  testsupport::UiScript ui;
  Run(ui, [](TfrmGphSizePos& d) {
    d.chkKeepRate->SetChecked(false);
    // With the ratio unchecked, the 40 by 15 mm selection becomes 200 by 30. Because 200 mm is
    // wider than the 110 mm field, it starts at x = 0, and Y 10 puts its top at 55 − 10 = 45 mm.
    d.edtXD->SetText("200");
    d.edtYD->SetText("30");
    d.edtYPos->SetText("10");
    return true;
  });
  EXPECT_DOUBLE_EQ(BoxOf(0).x0, 0);
  EXPECT_DOUBLE_EQ(BoxOf(0).y0, 45000);
  EXPECT_NEAR(BoxOf(1).x1, 200000, 1e-6);
  EXPECT_NEAR(BoxOf(1).y1, 75000, 1e-6);
  EXPECT_NEAR(BoxOf(0).x1, 100000, 1e-6);  // 20 of 40 mm, now 100 of 200
  // The frame's pixel box follows the moved selection to the left edge.
  EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[0], 0);
  EXPECT_EQ(Doc().Modified, 1);
  // A single undo restores the bytes from before both objects were changed.
  ExpectUndoRestores(before);
}

TEST_F(SizePosTest, AFieldWithoutANumberKeepsTheDialogOpen) {
  AddRect(10000, 10000, 30000, 15000);
  SelectOnly({0});
  const std::string before = SavedBytes();
  testsupport::UiScript ui;
  ui.ExpectModal("尺寸与位置", [](vcl::UiRequest& request) {
    auto* d = dynamic_cast<TfrmGphSizePos*>(request.component);
    d->edtXPos->SetText("");
    d->OKBtn->Click();
    // An empty field leaves the result at mrNone, so OK does not close the dialog; Cancel then
    // closes it.
    EXPECT_EQ(d->ModalResult(), mrNone);
    d->CancelBtn->Click();
    return d->ModalResult();
  });
  // This menu item opens the same dialog as the toolbar button.
  MainForm->MenuItem("N28")->Click();
  EXPECT_TRUE(SavedBytes() == before);
}

TEST_F(SizePosTest, AZeroWidthSelectionKeepsItsWidth) {
  AddRect(10000, 10000, 10000, 30000);  // a vertical line
  SelectOnly({0});
  testsupport::UiScript ui;
  Run(ui, [](TfrmGphSizePos& d) {
    d.edtYD->SetText("40");
    // With keep-ratio on, a zero width stays zero whatever height is typed.
    EXPECT_EQ(d.edtXD->Text(), "0.00");
    return true;
  });
  EXPECT_DOUBLE_EQ(BoxOf(0).x1 - BoxOf(0).x0, 0);
  EXPECT_NEAR(BoxOf(0).y1 - BoxOf(0).y0, 40000, 1e-6);
}

TEST_F(SizePosTest, KeysAreFilteredAndTheRatioKept) {
  AddRect(10000, 10000, 30000, 15000);  // 20 by 5 mm
  SelectOnly({0});
  testsupport::UiScript ui;
  Run(ui, [](TfrmGphSizePos& d) {
    // The minus after a digit and the second point are refused, which leaves 10.5. The height
    // follows at 10.5 × 5 / 20 = 2.625, shown as 2.63.
    TypeText(d.edtXD, "1-0.5.");
    EXPECT_EQ(d.edtXD->Text(), "10.5");
    EXPECT_EQ(d.edtYD->Text(), "2.63");
    TypeText(d.edtXD, "10");
    EXPECT_EQ(d.edtYD->Text(), "2.50");
    TypeText(d.edtYD, "4");
    // Typing a height scales the width the other way: 4 × 20 / 5 = 16.
    EXPECT_EQ(d.edtXD->Text(), "16.00");
    TypeText(d.edtXPos, "-1-");
    // A minus is taken only as the first character.
    EXPECT_EQ(d.edtXPos->Text(), "-1");
    // Editing enables the same-ratio button, which is disabled when the dialog opens.
    EXPECT_TRUE(d.bitbtnSyn->Enabled());
    return false;
  });
}

TEST_F(SizePosTest, SameRatioNormalisesTheFields) {
  AddRect(10000, 10000, 30000, 15000);  // 20 by 5 mm
  SelectOnly({0});
  testsupport::UiScript ui;
  Run(ui, [](TfrmGphSizePos& d) {
    d.chkKeepRate->SetChecked(false);
    d.edtYD->SetText("50");  // the height typed last: 200 mm wide would not fit
    d.edtXPos->SetText("40");
    EXPECT_EQ(d.SizeEditState, 2);
    // Height 50 at 20:5 asks for a width of 200 mm. The button caps the width at the 110 mm field,
    // sets the height to 110 × 5 / 20 = 27.5, and moves X to −55 so that the box starts at the
    // left edge.
    d.bitbtnSyn->Click();
    EXPECT_EQ(d.edtXD->Text(), "110.00");
    EXPECT_EQ(d.edtYD->Text(), "27.50");
    EXPECT_EQ(d.edtXPos->Text(), "-55.00");
    EXPECT_EQ(d.SizeEditState, 0);
    return false;
  });
}

// Both ratios are read before anything is stored: a bad one changes nothing.
TEST_F(SizePosTest, CurvedRatiosAreStoredOnlyWhenBothRead) {
  // Makes the two curved-ratio edits visible; they are hidden in the first test.
  MarkType = 3;
  CObjectData* o = AddRect(10000, 10000, 30000, 15000);
  o->CvAngle = 80;
  o->CvScale = 120;
  SelectOnly({0});
  const std::string before = SavedBytes();
  testsupport::UiScript ui;
  ui.ExpectModal("尺寸与位置", [](vcl::UiRequest& request) {
    auto* d = dynamic_cast<TfrmGphSizePos*>(request.component);
    // The edit named for position shows CvAngle, and the Z edit shows CvScale.
    EXPECT_EQ(d->leCvPosiScale->Text(), "80.000");
    EXPECT_EQ(d->leCvZScale->Text(), "120.000");
    EXPECT_TRUE(d->leCvZScale->Visible());
    d->leCvPosiScale->SetText("90");
    d->leCvZScale->SetText("x");
    d->OKBtn->Click();
    return d->ModalResult();
  });
  // The unreadable second ratio raises EConvertError out of the click. CvAngle keeps 80, the bytes
  // are unchanged and no history step is taken.
  EXPECT_THROW(MainForm->Button("spbnSizePos")->Click(), EConvertError);
  EXPECT_DOUBLE_EQ(o->CvAngle, 80);
  EXPECT_TRUE(SavedBytes() == before);
  EXPECT_EQ(Doc().HistoryTop, 0);

  ui.ExpectModal("尺寸与位置", [](vcl::UiRequest& request) {
    auto* d = dynamic_cast<TfrmGphSizePos*>(request.component);
    d->leCvPosiScale->SetText("90");
    d->leCvZScale->SetText("110");
    d->OKBtn->Click();
    return d->ModalResult();
  });
  // With both ratios readable, both are stored.
  MainForm->Button("spbnSizePos")->Click();
  EXPECT_DOUBLE_EQ(o->CvAngle, 90);
  EXPECT_DOUBLE_EQ(o->CvScale, 110);
}

}  // namespace
}  // namespace editing_test
