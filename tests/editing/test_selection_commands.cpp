// The selection commands on a document of their own, with no window and a scripted answer
// in place of the picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "document/globals.h"
#include "document/lay_data.h"
#include "document/segment.h"
#include "editing/selection_commands.h"
#include "platform/win/winpath.h"
#include "tests/support/program_folder.h"

namespace {

class SelectionCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProgramFolder();
    ExePath = win::ProgramFolder();
    for (int i = 0; i < 10; ++i) {
      const double x = 1000.0 * (i + 1);
      const double p[] = {x, 1000, x + 800, 1000, x + 800, 2000, x, 2000, x, 1000};
      doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr))->AddSegment(META_POLYLINE, 5, p, 1);
    }
    doc.UpdateBounds();
  }
  void Select(const std::vector<int>& indexes) {
    for (int i : indexes) doc.ToggleSelect(i);
    doc.SelectionBounds();
  }
  std::vector<int> Selection() const {
    return {doc.SelectedIndexes.begin(), doc.SelectedIndexes.end()};
  }

  CLayData doc;
};

// The answer may come in any order and repeat a line; a repeated toggle would drop the
// object again, and a line beyond the offered ones names nothing.
TEST_F(SelectionCommandsTest, ChooseTakesEachAnsweredLineOnceInListOrder) {
  struct Case {
    std::vector<int> selected;
    std::vector<AnsiString> offered;
    std::optional<std::vector<int>> answer;
    bool chosen;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{7, 3}, {"对象 8", "对象 4"}, std::vector<int>{1, 1, 5, -1}, true, {3}},
      {{7, 3}, {"对象 8", "对象 4"}, std::vector<int>{1, 0}, true, {7, 3}},
      {{7, 3}, {"对象 8", "对象 4"}, std::nullopt, false, {}},
      {{}, {"对象 1", "对象 2", "对象 3", "对象 4", "对象 5", "对象 6", "对象 7", "对象 8",
            "对象 9", "对象 10"}, std::vector<int>{9, 0}, true, {0, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.selected) + " " + ::testing::PrintToString(c.answer));
    DeselectObjects(doc);
    Select(c.selected);
    bool asked = false;
    const bool chosen = ChooseObjects(doc, [&](const std::vector<AnsiString>& lines) {
      asked = true;
      EXPECT_EQ(lines, c.offered);
      EXPECT_EQ(doc.SelectedCount, 0);  // cleared while the list is open
      for (CObjectData* o = doc.Head; o; o = o->Next) EXPECT_FALSE(o->Selected);
      return c.answer;
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(Selection(), c.after);
    if (!c.after.empty()) {
      const int leftmost = *std::min_element(c.after.begin(), c.after.end());
      EXPECT_DOUBLE_EQ(doc.SelectionBox.x0, 1000.0 * (leftmost + 1));
    }
  }
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(SelectionCommandsTest, DeleteTakesASnapshotOnlyWhenSomethingIsSelected) {
  EXPECT_FALSE(DeleteSelectedObjects(doc));
  EXPECT_EQ(doc.ObjectCount, 10);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.IsModified());

  SelectAllObjects(doc);
  EXPECT_EQ(doc.SelectedCount, 10);
  Select({4});  // toggles object 4 off again
  EXPECT_TRUE(DeleteSelectedObjects(doc));
  ASSERT_EQ(doc.ObjectCount, 1);
  EXPECT_DOUBLE_EQ(doc.Head->Box.x0, 5000);  // object 4 stays
  EXPECT_EQ(doc.SelectedCount, 0);
  EXPECT_TRUE(doc.CanUndo());
  doc.Undo();
  EXPECT_EQ(doc.ObjectCount, 10);
}

}  // namespace
