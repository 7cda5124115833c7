// The import format table: the open dialog's filter and the dispatch by extension come from
// its rows, and every row is whole.
#include "editing/import_formats.h"

#include "editing/import_commands.h"
#include "tests/editing/editing_fixture.h"

namespace {

using vcl::UiKind;
using vcl::UiScript;

TEST(ImportFormats, RowsAreWholeAndFoundByTheirExtension) {
  ASSERT_FALSE(ImportFormats().empty());
  for (const ImportFormat& format : ImportFormats()) {
    SCOPED_TRACE(format.Extension);
    const AnsiString extension = format.Extension;
    EXPECT_EQ(extension[0], '.');
    EXPECT_EQ(LowerCase(extension), extension);  // the command looks up the lower-cased name
    EXPECT_NE(AnsiString(format.FilterText).find("*" + extension), AnsiString::npos);
    EXPECT_NE(format.Read, nullptr);
    EXPECT_EQ(FindImportFormat(extension), &format);
    EXPECT_EQ(&ReimportFormat(extension), &format);
  }
  for (const char* other : {".txt", ".DXF", "", "dxf", ".dx"}) {
    EXPECT_EQ(FindImportFormat(other), nullptr) << other;
    EXPECT_STREQ(ReimportFormat(other).Extension, ".plt") << other;  // read as a plot file
  }
}

class ImportDialog : public editing_test::EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    AttachImportCommands(*MainForm);
  }
};

TEST_F(ImportDialog, OffersTheFormatsOfTheTable) {
  {
    testsupport::UiScript ui;
    ui.Expect(UiKind::OpenDialog, "导入", UiScript::kAny, [](vcl::UiRequest&) { return 0; });
    MainForm->MenuItem("mnuFileImport")->Click();
  }
  EXPECT_EQ(MainForm->OpenDialog->Filter(),
            "Windows metal files(*.wmf) |*.wmf|AutoCAD DXF files(*.dxf)|*.dxf|Plot files(*.plt)|*.plt");
  EXPECT_EQ(MainForm->OpenDialog->DefaultExt(), ".wmf");
  EXPECT_EQ(Doc().ObjectCount, 0);
}

}  // namespace
