// The window side of the hardware operations: what they get when no window installed one.
#include "mainwindow/window_side.h"
#include "marking/marking_ui.h"
#include "platform/vcl/vcl_ui_hook.h"
#include "tests/marking/hardware_fixture.h"

namespace marking_test {
namespace {

class MarkingUi : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::ResetEngineGlobals(); }
  void TearDown() override {
    vcl::SetProcessMessagesCallback(nullptr);
    InstallClassLibraryWindowSide();
  }
};

TEST_F(MarkingUi, WithoutAWindowSideNothingIsPumpedAndBoxesAnswerOkUnseen) {
  marking_ui::InstallWindowSide({});
  auto ui = MakeUiScript();  // any box shown fails
  int pumped = 0;
  vcl::SetProcessMessagesCallback([&pumped] { ++pumped; });
  EXPECT_EQ(marking_ui::ShowMessageBox("text", "标刻", MB_ICONERROR), IDOK);
  marking_ui::ShowPlainMessage("text");
  marking_ui::ProcessPendingMessages();
  EXPECT_EQ(pumped, 0);
}

TEST_F(MarkingUi, TheBoxReturnsTheButtonTheWindowSideAnswers) {
  auto ui = MakeUiScript();
  ui->ExpectMessageBox("标刻", "text", IDCANCEL);
  EXPECT_EQ(marking_ui::ShowMessageBox("text", "标刻"), IDCANCEL);
}

}  // namespace
}  // namespace marking_test
