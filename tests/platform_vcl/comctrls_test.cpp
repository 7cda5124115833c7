// The track bar and the up-down control: positions held to their limits, which changes
// run handlers, and the up-down's associated edit.
#include <gtest/gtest.h>

#include "platform/vcl/vcl.h"
#include "tests/support/ui_script.h"

namespace {

class ComCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_F(ComCtrlsTest, TrackBarRunsOnChangeForEveryRealChangeOfPosition) {
  TTrackBar bar(nullptr);
  int changes = 0;
  bar.OnChange = [&](TObject*) { ++changes; };
  bar.SetMax(3276);
  EXPECT_EQ(changes, 0);
  bar.SetMin(983);  // pulls the position up with it
  EXPECT_EQ(bar.Position(), 983);
  EXPECT_EQ(changes, 1);
  bar.SetPosition(983);
  EXPECT_EQ(changes, 1);
  bar.SetPosition(5000);
  EXPECT_EQ(bar.Position(), 3276);
  EXPECT_EQ(changes, 2);
  bar.SetMax(100);  // below the minimum: the minimum follows
  EXPECT_EQ(bar.Min(), 100);
  EXPECT_EQ(bar.Position(), 100);
}

TEST_F(ComCtrlsTest, UpDownHoldsItsPositionAndShowsItInTheEdit) {
  TEdit edit(nullptr);
  TUpDown updn(nullptr);
  updn.SetAssociate(&edit);
  EXPECT_EQ(edit.Text(), "0");
  updn.SetMin(-32767);
  updn.SetMax(32767);
  updn.SetPosition(70000);
  EXPECT_EQ(updn.Position(), 32767);
  EXPECT_EQ(edit.Text(), "32767");
  // A typed integer is the position, held to the limits; other text leaves the last one.
  edit.SetText("-40000");
  EXPECT_EQ(updn.Position(), -32767);
  edit.SetText("12");
  EXPECT_EQ(updn.Position(), 12);
  edit.SetText("x");
  EXPECT_EQ(updn.Position(), 32767);
}

TEST_F(ComCtrlsTest, UpDownStepAsksFirstWithThePositionBeforeIt) {
  TEdit edit(nullptr);
  TUpDown updn(nullptr);
  updn.SetAssociate(&edit);
  updn.SetMin(-2);
  updn.SetMax(2);
  std::vector<int> asked;
  bool allow = true;
  updn.OnChanging = [&](TObject*, bool& a) {
    asked.push_back(updn.Position());
    a = allow;
  };
  int clicks = 0;
  updn.OnClick = [&](TObject*) { ++clicks; };
  updn.StepUp();
  updn.StepUp();
  updn.StepUp();  // held at the maximum
  EXPECT_EQ(updn.Position(), 2);
  allow = false;
  updn.StepDown();
  EXPECT_EQ(updn.Position(), 2);
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 2}));
  EXPECT_EQ(clicks, 3);
  updn.SetEnabled(false);
  allow = true;
  updn.StepDown();
  EXPECT_EQ(updn.Position(), 2);
}

}  // namespace
