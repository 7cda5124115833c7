// The tool buttons' theme icons: a button shows its icon without a caption where the theme
// has one, keeps its caption where it has none, and keeps its hint as the tooltip either
// way, so nothing here depends on the theme being installed. The mark, preview, stop and
// loop buttons always show their captions.
#include "tests/mainwindow/main_window_fixture.h"

namespace mainwindow_test {
namespace {

TEST_F(MainWindowTest, ToolButtonsShowThemeIconsOrKeepTheirCaptions) {
  Start();
  // fitting: the theme's icon may replace the caption; the others always show their caption.
  struct Case { const char* name; const char* caption; const char* hint; bool fitting; };
  const Case cases[] = {{"SpBnNew", "新建", "新建", true},
                        {"spbnOpenFile", "打开", "打开文件", true},
                        {"spbnToolZoomIn", "放大", "视图放大", true},
                        {"spbnUndo", "撤消", "撤消", true},
                        {"spbnInfo", "关于", "关于", true},
                        {"spbnImport", "导入", "导入", false},
                        {"spbnToolArrow", "选择", "选择对象", false},
                        {"spbnMarkTest", "标记", "F5 为快捷键", false},
                        {"spbtnRedPreview", "预览", "预览", false},
                        {"spbnStop", "停止", nullptr, false},
                        {"spbnAutoMark", "循环标记", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSpeedButton* button = MainForm->Button(c.name);
    ASSERT_NE(button, nullptr);
    if (c.hint) {
      EXPECT_EQ(button->Hint(), c.hint);
      EXPECT_TRUE(button->ShowHint());
    }
    if (button->HasIcon()) {
      EXPECT_TRUE(c.fitting);
      EXPECT_FALSE(button->IconName().empty());
      EXPECT_EQ(button->Caption(), "");
    } else {
      EXPECT_EQ(button->Caption(), c.caption);
    }
  }
  // Applying again changes nothing.
  const AnsiString caption = MainForm->Button("SpBnNew")->Caption();
  MainForm->ApplyToolIcons();
  EXPECT_EQ(MainForm->Button("SpBnNew")->Caption(), caption);
}

TEST_F(MainWindowTest, UnknownIconNameLeavesTheButtonWithoutIcon) {
  Start();
  TSpeedButton* button = MainForm->Button("spbnImport");
  EXPECT_FALSE(button->SetIconName("brevix-no-such-icon"));
  EXPECT_FALSE(button->HasIcon());
  EXPECT_FALSE(button->SetIconName(""));
  EXPECT_EQ(button->Caption(), "导入");
}

}  // namespace
}  // namespace mainwindow_test
