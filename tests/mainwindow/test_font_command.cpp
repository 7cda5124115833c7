// The menu command "字体": the font manager opens modally over the window, and a font
// added there reaches the catalogue while the drawing stays as it was.
#include "tests/mainwindow/main_window_fixture.h"
#include "mainwindow/font_manager_form.h"

namespace mainwindow_test {
namespace {

class FontCommandTest : public MainWindowTest {};

TEST_F(FontCommandTest, FontItemOpensTheFontManager) {
  testsupport::WriteProgramFile("pick/extra.znf", "stroke font");
  Start();
  const int before = StrokeFontList->Count();
  testsupport::UiScript ui;
  ui.ExpectModal("添加新字体", [](vcl::UiRequest& request) {
    auto& form = *static_cast<TfrmAddFont*>(request.component);
    EXPECT_EQ(form.Owner(), MainForm);
    form.DLB->SetDirectory(ExePath + "pick");
    form.FLB->SetSelected(0, true);
    form.BitBtn1->Click();
    return form.ModalResult();
  });
  MainForm->MenuItem("mnuCHPoint")->Click();
  ui.Finish();
  ASSERT_EQ(StrokeFontList->Count(), before + 1);
  EXPECT_EQ(StrokeFontList->Strings(before), "extra.znf");
  EXPECT_FALSE(ActiveDocument->Modified);
}

}  // namespace
}  // namespace mainwindow_test
