#include <stdexcept>
#include <utility>

#include "document/edit_step.h"

#include "tests/document/file_fixture.h"
#include "tests/support/ui_script.h"

namespace {

using filetest::FileTest;

std::vector<std::pair<CLayData*, RingChange>> Told;
void Record(CLayData& doc, RingChange change) { Told.emplace_back(&doc, change); }

// A document whose state is its number of objects, the window's side recorded.
class EditStep : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    Told.clear();
    SetRingObserver(&Record);
  }
  void TearDown() override { SetRingObserver(nullptr); }
  void AddSquare() {
    const std::vector<double> p = filetest::Square(doc.ObjectCount * 100.0, 0, 50);
    doc.AddObject(META_POLYLINE, 5, 1, p.data());
  }
  void Edit() {
    CEditStep step(doc);
    step.Take();
    AddSquare();
  }
  // An edit that adds a square and deletes the first object, failing between the two.
  void FailingEdit() {
    try {
      CEditStep step(doc);
      step.Take();
      AddSquare();
      doc.DeleteObject(0);
      throw std::runtime_error("no room");
    } catch (const std::runtime_error&) {
    }
  }
  struct Ring {
    std::int32_t pos, top, objects, selected;
    std::uint8_t modified;
    bool operator==(const Ring&) const = default;
  };
  Ring Now() const {
    return {doc.HistoryPos, doc.HistoryTop, doc.ObjectCount, doc.SelectedCount, doc.Modified};
  }
  CLayData doc;
};

TEST_F(EditStep, ReturnBeforeTakingLeavesNoStep) {
  Edit();
  const Ring before = Now();
  Told.clear();
  [this] {
    CEditStep step(doc);
    if (doc.ObjectCount > 0) return;  // nothing to do after all
    step.Take();
  }();
  EXPECT_EQ(Now(), before);
  EXPECT_TRUE(Told.empty());
  EXPECT_FALSE(FileExists(ExePath + "His\\LayerHis2.tmp"));
}

// Steps opened inside a step take its one snapshot; the window hears once, at the outer end.
TEST_F(EditStep, NestedStepsMakeOneUndoStep) {
  {
    CEditStep outer(doc);
    EXPECT_FALSE(outer.Taken());
    for (int i = 0; i < 3; ++i) {
      CEditStep inner(doc);
      inner.Take();
      inner.Take();
      AddSquare();
    }
    EXPECT_TRUE(outer.Taken());
    EXPECT_TRUE(Told.empty());
  }
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_EQ(Told[0], std::make_pair(&doc, RingChange::StepTaken));
  EXPECT_EQ(Now(), (Ring{1, 1, 3, 0, 1}));
  doc.SaveBeforeUndo();
  doc.Undo();
  EXPECT_EQ(doc.ObjectCount, 0);
  EXPECT_FALSE(doc.CanUndo());
}

// The failed edit is undone, selection included, and the ring is as before: the earlier
// steps still undo, and the unmodified drawing stays unmodified.
TEST_F(EditStep, ExceptionAfterTheSnapshotUndoesTheEdit) {
  Edit();
  Edit();
  doc.Modified = 0;  // as after a save
  doc.ToggleSelect(1);
  doc.ToggleSelect(0);
  doc.SelectionBounds();
  const Ring before = Now();
  const DBOX box = doc.SelectionBox;
  Told.clear();
  FailingEdit();
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(std::vector<std::int32_t>(doc.SelectedIndexes), (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(doc.ObjectAt(1)->Selected, 1);
  EXPECT_DOUBLE_EQ(doc.SelectionBox.x1, box.x1);
  EXPECT_EQ(Told, (decltype(Told){{&doc, RingChange::StepRolledBack}}));
  doc.SaveBeforeUndo();
  doc.Undo();
  EXPECT_EQ(doc.ObjectCount, 1);
  Edit();  // the next edit follows on from the ring as it was
  EXPECT_EQ(doc.HistoryTop, 3);
}

TEST_F(EditStep, ExceptionBeforeTheSnapshotTouchesNothing) {
  Edit();
  const Ring before = Now();
  Told.clear();
  EXPECT_THROW(
      {
        CEditStep step(doc);
        throw std::runtime_error("refused");
      },
      std::runtime_error);
  EXPECT_EQ(Now(), before);
  EXPECT_TRUE(Told.empty());
}

// The dropped snapshot went where the ring kept the last redo state: a redo would bring back
// the wrong drawing, so redo ends, as after any edit, while undo still works.
TEST_F(EditStep, ExceptionAfterUndoEndsRedo) {
  Edit();
  Edit();
  doc.SaveBeforeUndo();
  doc.Undo();
  ASSERT_TRUE(doc.CanRedo());
  FailingEdit();
  EXPECT_EQ(doc.ObjectCount, 1);
  EXPECT_EQ(doc.HistoryPos, 1);
  EXPECT_FALSE(doc.CanRedo());
  doc.Undo();
  EXPECT_EQ(doc.ObjectCount, 0);
}

// Without a snapshot there is nothing to go back to: the change stays, the drawing
// modified, and the window still hears of the step.
TEST_F(EditStep, UnwrittenSnapshotKeepsTheFailedChange) {
  testsupport::WriteProgramFile("His", "a file where the folder should be");
  testsupport::UiScript ui;
  ui.ExpectMessageBox("撤销", vcl::UiScript::kAny, IDOK);
  AddSquare();
  FailingEdit();
  EXPECT_EQ(Now(), (Ring{0, 0, 1, 0, 1}));
  EXPECT_EQ(Told, (decltype(Told){{&doc, RingChange::StepTaken}}));
}

}  // namespace
