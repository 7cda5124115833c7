// A drawing holds at most 65,535 objects: every command that adds objects refuses with the
// array command's box when it would pass that, and leaves the drawing as it was; one that
// removes as many as it adds, or more, still works on a full drawing.
#include <numeric>

#include "document/edit_step.h"
#include "editing/command_line_form.h"
#include "editing/curve_handlers.h"
#include "editing/object_commands.h"
#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

const char* const kLimitText = "阵列的对象数超出了图形对象的上限，请减少行数或列数！";

class ObjectLimitTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AttachCurveCommands(*MainForm);
    AttachObjectCommands(*MainForm);
  }
  // Empty objects up to count, then the three the commands work on (two rectangles and one
  // of three curves) as the last three.
  static void FillTo(std::int32_t count) {
    while (Doc().ObjectCount < count - 3) Doc().AddObject(0, 0, 1, nullptr);
    AddRect(1000, 1000, 3000, 3000);
    AddRect(5000, 1000, 7000, 3000);
    AddRect(10000, 10000, 20000, 20000, 3);
    ASSERT_EQ(Doc().ObjectCount, count);
  }
  static std::int32_t Last() { return Doc().ObjectCount - 1; }
  // The fill or approximate-copy dialog answered with 1 mm in the given edit.
  static void AnswerOne(testsupport::UiScript& ui, const char* caption,
                        TEdit* TfrmCommandLine::*edit) {
    ui.ExpectModal(caption, [edit](vcl::UiRequest& request) {
      auto* d = dynamic_cast<TfrmCommandLine*>(request.component);
      if (!d) return int(mrCancel);
      (d->*edit)->SetText("1");
      return int(mrOk);
    });
  }
  // An empty drawing with nothing to undo, the rectangle tool off.
  static void Restart() {
    DeselectObjects(Doc());
    std::vector<std::int32_t> all(static_cast<std::size_t>(Doc().ObjectCount));
    std::iota(all.begin(), all.end(), 0);
    Doc().DeleteObjects(all);
    ResetHistory(Doc());
    MainForm->Button("spbnToolArrow")->Click();
  }
};

struct LimitCase {
  const char* command;
  std::int32_t count;  // objects before the command
  std::int32_t after;  // objects after it; the count before when it is refused
  bool refused;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.command << " at " << c.count; }

// Regression: paste dropped the copies past the limit without a word, and combine on a full
// drawing did nothing, since each appended its new objects before any old one had gone.
TEST_F(ObjectLimitTest, EachCommandGoesByTheCountItLeaves) {
  const LimitCase cases[] = {
      {"paste", kMaxObjects - 1, kMaxObjects - 1, true},  // two copies, one place
      {"paste", kMaxObjects - 2, kMaxObjects, false},
      {"duplicate", kMaxObjects - 1, kMaxObjects - 1, true},
      {"combine", kMaxObjects, kMaxObjects - 1, false},
      {"explode", kMaxObjects - 2, kMaxObjects, false},  // three curves for one object
      {"explode", kMaxObjects - 1, kMaxObjects - 1, true},
      {"fill", kMaxObjects, kMaxObjects, false},  // the outline and its lines become one
      {"approximate", kMaxObjects, kMaxObjects, true},
      {"text", kMaxObjects, kMaxObjects, true},
      {"rectangle", kMaxObjects, kMaxObjects, true},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c));
    Restart();
    FillTo(c.count);
    const std::string command = c.command;
    const std::int32_t twoRects[] = {Last() - 2, Last() - 1};
    DeselectObjects(Doc());
    if (command == "paste" || command == "duplicate" || command == "combine")
      Select({twoRects[0], twoRects[1]});
    else
      Select({Last()});
    if (command == "paste") MainForm->MenuItem("mnuEditCopy")->Click();
    const std::vector<int> selection = Selection();
    const CObjectData* lastBefore = Doc().ObjectAt(Last());
    testsupport::UiScript ui;
    // The approximate copy's count is known once its dialog gave the distance.
    if (c.refused && command != "approximate") ui.ExpectMessageBox("Warning", kLimitText, IDOK);
    if (command == "fill") {
      AnswerOne(ui, "填充", &TfrmCommandLine::FillSpace);
    }
    if (command == "approximate") {
      AnswerOne(ui, "近似复制", &TfrmCommandLine::OffsetSpace);
      ui.ExpectMessageBox("Warning", kLimitText, IDOK);
    }
    if (command == "paste") MainForm->MenuItem("mnuEditPaste")->Click();
    if (command == "duplicate") MainForm->MenuItem("mnuDuplicate")->Click();
    if (command == "combine") MainForm->MenuItem("mnumUnionRect")->Click();
    if (command == "explode") MainForm->MenuItem("mnuDeRect")->Click();
    if (command == "fill") MainForm->MenuItem("FillBlocks")->Click();
    if (command == "approximate") MainForm->MenuItem("RectCopy")->Click();
    if (command == "text") MainForm->MenuItem("mnuEditText")->Click();
    if (command == "rectangle") {
      MainForm->Button("spbnRectangle")->Click();
      Drag({20, 20}, {{23, 20}, {40, 40}});
    }
    ui.Finish();
    EXPECT_EQ(Doc().ObjectCount, c.after);
    if (c.refused) {
      EXPECT_FALSE(Doc().CanUndo()) << "a refused command takes no undo step";
      EXPECT_EQ(Selection(), selection);
      EXPECT_EQ(Doc().ObjectAt(Last()), lastBefore);
    } else {
      EXPECT_TRUE(Doc().CanUndo());
    }
  }
}

// The combined object holds both parts' curves, last in the list; the fill's lines come
// before the outline, as on a drawing with room.
TEST_F(ObjectLimitTest, CombineAndFillOnAFullDrawingKeepEveryCurve) {
  FillTo(kMaxObjects);
  SelectOnly({Last() - 2, Last()});
  MainForm->MenuItem("mnumUnionRect")->Click();
  ASSERT_EQ(Doc().ObjectCount, kMaxObjects - 1);
  EXPECT_EQ(Doc().ObjectAt(Last())->SegmentCount, 4);
  EXPECT_EQ(Doc().SelectedCount, 0);

  AddRect(30000, 30000, 40000, 40000);  // full again: the square is the last object
  ASSERT_EQ(Doc().ObjectCount, kMaxObjects);
  SelectOnly({Last()});
  testsupport::UiScript ui;
  AnswerOne(ui, "填充", &TfrmCommandLine::FillSpace);
  MainForm->MenuItem("FillBlocks")->Click();
  ui.Finish();
  ASSERT_EQ(Doc().ObjectCount, kMaxObjects);
  const CObjectData* filled = Doc().ObjectAt(Last());
  ASSERT_EQ(filled->SegmentCount, 10);  // nine lines, then the square
  EXPECT_EQ(filled->SegmentAt(0)->PointCount, 2);
  EXPECT_EQ(filled->SegmentAt(9)->PointCount, 5);
  EXPECT_EQ(Selection(), (std::vector<int>{Last()}));
}

}  // namespace
}  // namespace editing_test
