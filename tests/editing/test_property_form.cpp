// The object properties dialog: its list of candidates with their marks, the info fields
// and their limits, the three-state boxes, and the one undo step of a use.
#include "editing/property_form.h"
#include "marking/hardware_state.h"
#include "marking/system_parameters.h"
#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

// Every test gets five objects and layer colours of 0x100 + i. A stored pen colour therefore shows
// which pen index was used: pen 2 gives 0x102.
class PropertyTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AddRow(5);
    for (int i = 0; i < 7; ++i) LayerColors[i] = 0x100 + i;
  }
  // MarkType is global and some tests change it, so it is restored before the base teardown.
  void TearDown() override {
    MarkType = savedMarkType_;
    CanvasTest::TearDown();
  }
  // Run scripts the modal dialog and opens it through the property button. It clicks OK when work
  // returns true and Cancel otherwise, and returns the dialog's own modal result.
  template <typename F>
  static void Run(F work) {
    testsupport::UiScript ui;
    ui.ExpectModal("对象属性", [work](vcl::UiRequest& request) {
      auto* d = dynamic_cast<TfrmProperty*>(request.component);
      EXPECT_NE(d, nullptr);
      if (!d) return int(mrCancel);
      const bool ok = work(*d);
      (ok ? d->bitbtnOk : d->bitbtnCancel)->Click();
      return d->ModalResult();
    });
    MainForm->Button("spbnProperty")->Click();
  }
  static CObjectData* Obj(int i) { return Doc().ObjectAt(i); }
  // Pick calls the click handler directly after setting the index, so the dialog reacts as it
  // would to a user click on that line.
  static void Pick(TfrmProperty& d, int line) {
    d.lstboxObjects->SetItemIndex(line);
    d.lstboxObjectsClick(d.lstboxObjects);
  }

 private:
  // The value is captured when the fixture is constructed, which is before SetUp runs and before
  // any test changes it.
  BYTE savedMarkType_ = MarkType;
};

// Checking a line sets Markable and restores the colour of the object's pen, so pen 2 gives 0x102.
// Unchecking a line sets 0xFFFFFF. The three changes are stored as a single undo step.
TEST_F(PropertyTest, CheckingAHiddenObjectShowsItInOneUndoStep) {
  Obj(3)->Markable = 0;
  Obj(3)->PenIndex = 2;
  Obj(3)->PenColour() = 0xFFFFFF;
  Obj(1)->Markable = 1;
  const std::string before = SavedBytes();
  Run([](TfrmProperty& d) {
    EXPECT_EQ(d.lstboxObjects->Items->Count(), 5);
    EXPECT_EQ(d.lstboxObjects->Items->Strings(3), "对象: o3");
    EXPECT_FALSE(d.lstboxObjects->Checked(3));
    EXPECT_TRUE(d.lstboxObjects->Checked(0));
    // Positions are in mm from the field centre: x0 = 1000 µm gives 1 − 55 = −54.00. The width of
    // 800 µm shows as 0.80.
    EXPECT_EQ(d.labPositionX->Caption(), "-54.00");
    EXPECT_EQ(d.labWidth->Caption(), "0.80");
    EXPECT_EQ(d.leObjType->Text(), "线条图形");
    d.lstboxObjects->SetChecked(3, true);
    d.lstboxObjects->SetChecked(0, false);
    d.lstboxObjects->SetChecked(1, false);  // two unchecks and a check: one undo step
    return true;
  });
  EXPECT_EQ(Obj(3)->Markable, 1);
  EXPECT_EQ(Obj(3)->PenColour(), 0x102);
  EXPECT_EQ(Obj(0)->PenColour(), 0xFFFFFF);
  EXPECT_EQ(Doc().HistoryTop, 1);
  EXPECT_EQ(Doc().Modified, 1);
  ExpectUndoRestores(before);
}

// The cases run in order on the same object, so each one starts where the previous one left off.
// Pen is clamped to 0..6 and repeat to 0..10, for example 9 gives 6 and −1 gives 0. An unreadable
// pen keeps its typed text with 0 stored. An empty repeat stores 1 and leaves the field empty.
TEST_F(PropertyTest, ApplyHoldsPenAndRepeatToTheirRanges) {
  struct Case {
    const char *pen, *repeat;
    int storedPen, storedRepeat;
    const char *penShown, *repeatShown;
  };
  const Case cases[] = {
      {"9", "12", 6, 10, "6", "10"},     {"-3", "300", 0, 10, "0", "10"},
      {"x", "", 0, 1, "x", ""},          {"4", "-1", 4, 0, "4", "0"},
      {"2", "3", 2, 3, "2", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pen) + "/" + c.repeat);
    Run([&c](TfrmProperty& d) {
      Pick(d, 2);
      d.leObjName->SetText("named");
      d.leObjLayerNo->SetText(c.pen);
      d.leRep->SetText(c.repeat);
      d.btApplyInfo->Click();
      EXPECT_EQ(d.leObjLayerNo->Text(), c.penShown);
      EXPECT_EQ(d.leRep->Text(), c.repeatShown);
      return false;  // what Apply wrote stays after Cancel
    });
    // Apply writes to the object at once, and Cancel does not roll it back.
    EXPECT_EQ(Obj(2)->PenIndex, c.storedPen);
    EXPECT_EQ(Obj(2)->PenColour(), 0x100 + c.storedPen);
    EXPECT_EQ(Obj(2)->RepeatCount, c.storedRepeat);
    EXPECT_EQ(Obj(2)->Name, "named");
  }
}

// MarkType 3 shows the axis-mode box, and an AxisMode above 2 shows it grayed. Fill clicks cycle
// FillMode from 0 to 2 with a caption at each step. One click on the grayed axis box sets AxisMode
// to 0. Both changes make one undo step.
TEST_F(PropertyTest, ModeBoxesFollowTheirStateAndWriteThrough) {
  MarkType = 3;
  Obj(0)->FillMode = 0;
  Obj(0)->AxisMode = 7;  // above 2: shown grayed
  const std::string before = SavedBytes();
  Run([](TfrmProperty& d) {
    EXPECT_TRUE(d.CvMarkType->Visible());
    EXPECT_EQ(d.chkFillFlag->Caption(), "轮廓");
    EXPECT_EQ(d.CvMarkType->State(), cbGrayed);
    EXPECT_EQ(d.CvMarkType->Caption(), "平面对象");
    d.chkFillFlag->Click();
    EXPECT_EQ(d.chkFillFlag->Caption(), "填充");
    d.chkFillFlag->Click();
    EXPECT_EQ(d.chkFillFlag->Caption(), "轮廓+填充");
    d.CvMarkType->Click();
    EXPECT_EQ(d.CvMarkType->Caption(), "连续对象");
    return false;
  });
  EXPECT_EQ(Obj(0)->FillMode, 2);
  EXPECT_EQ(Obj(0)->AxisMode, 0);
  EXPECT_EQ(Doc().HistoryTop, 1);
  ExpectUndoRestores(before);

  // With MarkType 1 the axis box is hidden. Opening and cancelling the dialog leaves Modified at
  // 0.
  MarkType = 1;
  Run([](TfrmProperty& d) {
    EXPECT_FALSE(d.CvMarkType->Visible());
    return false;
  });
  EXPECT_EQ(Doc().Modified, 0) << "showing the modes changed nothing";
}

// With a selection, the list holds only the selected objects, in selection order: 4 was selected
// first, so o4 comes first. The no-mark button clears Markable on the listed objects only.
TEST_F(PropertyTest, ASelectionListsOnlyItsObjectsInOrder) {
  Select({4, 1});
  Run([](TfrmProperty& d) {
    EXPECT_EQ(d.lstboxObjects->Items->Count(), 2);
    EXPECT_EQ(d.lstboxObjects->Items->Strings(0), "对象: o4");
    EXPECT_EQ(d.leObjName->Text(), "o4");
    d.bitbtnAllNoMark->Click();
    return true;
  });
  EXPECT_EQ(Obj(4)->Markable, 0);
  EXPECT_EQ(Obj(1)->Markable, 0);
  EXPECT_EQ(Obj(0)->Markable, 1);
}

}  // namespace
}  // namespace editing_test
