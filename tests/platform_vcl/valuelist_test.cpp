// The key/value grid as the user meets it: a value typed into the Qt table reaches Strings,
// keys stay as they are, lines set from code show at once.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_valuelist.h"
#include "tests/support/ui_script.h"

namespace {

class ValueListTest : public testing::Test {
 protected:
  ValueListTest() {
    // The Qt application must exist before any widget is made.
    testsupport::EnsureApplication();
    grid = new TValueListEditor(&form);
    grid->SetParent(&form);
    // The defaults are cleared so the two captions added next are the only ones.
    grid->TitleCaptions->Clear();
    grid->TitleCaptions->Add("项目名");
    grid->TitleCaptions->Add("值");
    grid->Strings->Add("旋转角度=0");
    grid->Strings->Add("长度(mm)=5");
    // findChild returns null if the grid's widget holds no table; the first test asserts it is
    // found.
    table = grid->Widget()->findChild<QTableWidget*>();
  }

  // Reads the Qt table directly, row then column, with rows counted from the first line. Cells
  // instead takes column then row, with row 0 being the title, so Cells(1, 0) is the second
  // caption while Shown(1, 0) is the second line's key.
  QString Shown(int line, int col) const { return table->item(line, col)->text(); }

  TForm form{nullptr};
  TValueListEditor* grid;
  QTableWidget* table;
};

TEST_F(ValueListTest, ATypedValueReachesStringsAndKeysStayReadOnly) {
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("项目名"));
  EXPECT_EQ(grid->Cells(1, 0), "值");
  EXPECT_EQ(Shown(1, 0), QStringLiteral("长度(mm)"));

  // Grid row 2 is the second line, because row 0 is the title. It is edited in the value column,
  // and true means the value was accepted.
  ASSERT_TRUE(testsupport::TypeGridValue(grid, 2, QStringLiteral("7.5毫")));
  EXPECT_EQ(grid->Strings->Strings(1), "长度(mm)=7.5毫");
  // The key differs only in ASCII letter case and still matches.
  EXPECT_EQ(grid->Values("长度(MM)"), "7.5毫");
  EXPECT_EQ(grid->Row(), 2);

  // The trailing 0 aims the typing at the key column, which refuses it because key cells are not
  // editable.
  EXPECT_FALSE(testsupport::TypeGridValue(grid, 1, "key", 0));
  EXPECT_EQ(grid->Keys(1), "旋转角度");
  EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(grid->Strings->Strings(0), "旋转角度=0");
}

TEST_F(ValueListTest, LinesSetFromCodeShowAndRowsAreReachedByNumberAndName) {
  // The title row plus two lines.
  EXPECT_EQ(grid->RowCount(), 3);
  grid->SetRow(2);
  grid->SetValues("旋转角度", "90");
  // A key not yet present is appended as a new line, bringing the count to 4.
  grid->SetValues("步长", "5");
  grid->Strings->SetStrings(1, "长度(mm)=6");
  EXPECT_EQ(Shown(0, 1), QStringLiteral("90"));
  EXPECT_EQ(Shown(1, 1), QStringLiteral("6"));
  EXPECT_EQ(Shown(2, 0), QStringLiteral("步长"));
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(grid->Row(), 2) << "a rebuild keeps the current row";
  EXPECT_EQ(grid->Keys(3), "步长");
  EXPECT_EQ(grid->Cells(1, 3), "5");
  // A row past the last line gives an empty key.
  EXPECT_EQ(grid->Keys(4), "");
  grid->SetCells(1, 1, "");
  EXPECT_EQ(grid->Strings->Strings(0), "旋转角度=") << "an empty value keeps its line";

  // An empty grid shows one blank row that takes no typing; the current row follows a
  // shrinking list.
  grid->Strings->Delete(2);
  EXPECT_EQ(grid->Row(), 2);
  grid->SetRow(2);
  grid->Strings->Delete(1);
  // Only one line remains, so the current row falls back to 1.
  EXPECT_EQ(grid->Row(), 1);
  grid->Strings->Clear();
  // The title row plus one blank row, while the Qt table shows only the blank row.
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_FALSE(testsupport::TypeGridValue(grid, 1, "x"));
  EXPECT_EQ(grid->Strings->Count(), 0);
}

TEST_F(ValueListTest, DoubleClickRunsTheHandlerAndDisablingStopsTyping) {
  int clicks = 0;
  grid->OnDblClick = [&clicks](TObject*) { ++clicks; };
  // Emitting the table's signal runs the grid's handler without any mouse event.
  emit table->cellDoubleClicked(0, 1);
  EXPECT_EQ(clicks, 1);
  grid->SetEnabled(false);
  EXPECT_FALSE(table->isEnabled());
  // The result is ignored; the unchanged line below shows the disabled grid refused the typing.
  testsupport::TypeGridValue(grid, 1, "9");
  EXPECT_EQ(grid->Strings->Strings(0), "旋转角度=0");
  grid->SetHint("使用右键来编辑项目!!!");
  EXPECT_EQ(grid->Hint(), "使用右键来编辑项目!!!");
}

}  // namespace
