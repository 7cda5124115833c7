/*
 * TValueListEditor shows a TStringList of name=value lines in a two-column QTableWidget. Grid row
 * 0 is the header of titles, and grid row n is line n-1. The string list is the source of truth:
 * each change to it rebuilds the table through StringsChanged. A value typed into the second
 * column goes back to its line through ValueTyped, and syncing_ stops that write from rebuilding
 * the table. An empty list still shows one blank, read-only row.
 */
#include "platform/vcl/vcl_valuelist.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

#include "platform/vcl/vcl_hosted.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"

namespace {

// Key cells can be selected but not edited; value cells can also be edited.
constexpr Qt::ItemFlags kKeyFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
constexpr Qt::ItemFlags kValueFlags = kKeyFlags | Qt::ItemIsEditable;

}  // namespace

TValueListEditor::TValueListEditor(TComponent* AOwner)
    : TWinControl(AOwner, vcl::MakeWidget()),
      strings_(std::make_unique<TStringList>()),
      titles_(std::make_unique<TStringList>()),
      table_(new QTableWidget(1, 2)),
      Strings(strings_.get()),
      TitleCaptions(titles_.get()) {
  SetColor(clWindow);
  // The grid's row 0 is the horizontal header, so the table holds only lines and needs no row
  // numbers.
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionsClickable(false);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the grid for the form's next control; the arrows move between cells.
  table_->setTabKeyNavigation(false);
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  vcl::HostWidget(this, table_);
  SetBounds(0, 0, 306, 300);
  // The default titles, shown by TitlesChanged just below.
  titles_->Add("Key");
  titles_->Add("Value");
  TitlesChanged();
  StringsChanged();
  // Only edits to the value column that were not made during a rebuild reach the lines. The table
  // row equals the line index because the titles sit in the header.
  QObject::connect(table_, &QTableWidget::itemChanged, [this](QTableWidgetItem* item) {
    if (syncing_ || item->column() != 1) return;
    const int line = item->row();
    const AnsiString value = vcl::FromQString(item->text());
    vcl::RunHandler([this, line, value] { ValueTyped(line, value); });
  });
  QObject::connect(table_, &QTableWidget::cellDoubleClicked, [this](int, int) {
    vcl::RunHandler([this] {
      // The double-click handler runs only when vcl::CommandMayRun allows this control to run it.
      if (OnDblClick && vcl::CommandMayRun(this)) OnDblClick(this);
    });
  });
  // The change handlers are hooked after the first build, so later edits to either list refresh
  // the table.
  strings_->OnChange = [this](TObject*) { StringsChanged(); };
  titles_->OnChange = [this](TObject*) { TitlesChanged(); };
}

TValueListEditor::~TValueListEditor() {
  // Disconnecting and clearing the handlers means no table signal or list change calls back into
  // this editor once it is being destroyed.
  QObject::disconnect(table_, nullptr, nullptr, nullptr);
  strings_->OnChange = nullptr;
  titles_->OnChange = nullptr;
}

// The header row plus at least one row: 3 lines give 4, and an empty list gives 2.
int TValueListEditor::RowCount() const { return std::max(strings_->Count(), 1) + 1; }

// A table with no current row (-1) counts as grid row 1.
int TValueListEditor::Row() const { return std::max(table_->currentRow(), 0) + 1; }

void TValueListEditor::SetRow(int row) {
  if (row < 1 || row >= RowCount()) return;
  // With signals blocked, moving the current cell fires no itemChanged or other handlers.
  const QSignalBlocker block(table_);
  table_->setCurrentCell(row - 1, 1);
}

AnsiString TValueListEditor::LineKey(int line) const {
  const AnsiString& text = strings_->Strings(line);
  // A line without '=' is all key with an empty value: "abc" gives key "abc" and value "".
  return text.find('=') == AnsiString::npos ? text : strings_->Names(line);
}

AnsiString TValueListEditor::LineValue(int line) const {
  return strings_->Strings(line).find('=') == AnsiString::npos ? AnsiString() : strings_->ValueFromIndex(line);
}

AnsiString TValueListEditor::Keys(int row) const {
  return row >= 1 && row <= strings_->Count() ? LineKey(row - 1) : AnsiString();
}

void TValueListEditor::SetKeys(int row, const AnsiString& key) {
  if (row < 1 || row > strings_->Count()) return;
  // The key is replaced and the line's value is kept, so the line is rewritten as key=value.
  strings_->SetStrings(row - 1, key + "=" + LineValue(row - 1));
}

AnsiString TValueListEditor::Values(const AnsiString& key) const { return strings_->Values(key); }

void TValueListEditor::SetValues(const AnsiString& key, const AnsiString& value) {
  // An unknown key appends a new line. A known key keeps the key as the line already spells it and
  // replaces only the value.
  const int line = strings_->IndexOfName(key);
  if (line < 0)
    strings_->Add(key + "=" + value);
  else
    strings_->SetStrings(line, LineKey(line) + "=" + value);
}

AnsiString TValueListEditor::Cells(int col, int row) const {
  if (col < 0 || col > 1) return AnsiString();
  if (row == 0) return col < titles_->Count() ? titles_->Strings(col) : AnsiString();
  if (row > strings_->Count()) return AnsiString();
  return col == 0 ? LineKey(row - 1) : LineValue(row - 1);
}

void TValueListEditor::SetCells(int col, int row, const AnsiString& text) {
  if (col < 0 || col > 1) return;
  if (row == 0) {
    while (titles_->Count() <= col) titles_->Add("");
    titles_->SetStrings(col, text);
  } else if (row <= strings_->Count()) {
    const int line = row - 1;
    strings_->SetStrings(line, col == 0 ? text + "=" + LineValue(line) : LineKey(line) + "=" + text);
  }
}

void TValueListEditor::ShowLine(int line, const AnsiString& key, const AnsiString& value) {
  auto* keyItem = new QTableWidgetItem(vcl::ToQString(key));
  keyItem->setFlags(kKeyFlags);
  auto* valueItem = new QTableWidgetItem(vcl::ToQString(value));
  valueItem->setFlags(line < strings_->Count() ? kValueFlags : kKeyFlags);
  table_->setItem(line, 0, keyItem);
  table_->setItem(line, 1, valueItem);
}

// The table is rebuilt from the lines, keeping the current row where it can.
void TValueListEditor::StringsChanged() {
  // Skipped while ValueTyped writes, so the table is not rebuilt under the editor the user is
  // typing in.
  if (syncing_) return;
  const int row = Row();
  const QSignalBlocker block(table_);
  syncing_ = true;
  const int lines = strings_->Count();
  table_->setRowCount(std::max(lines, 1));
  if (lines == 0) ShowLine(0, "", "");
  for (int i = 0; i < lines; ++i) ShowLine(i, LineKey(i), LineValue(i));
  // The old row is clamped to the new size. If row 5 was current and 2 lines remain, RowCount is
  // 3, so grid row 2, which is table row 1, becomes current.
  table_->setCurrentCell(std::min(row, RowCount() - 1) - 1, 1);
  syncing_ = false;
}

void TValueListEditor::TitlesChanged() {
  table_->setHorizontalHeaderLabels({vcl::ToQString(Cells(0, 0)), vcl::ToQString(Cells(1, 0))});
}

// The line takes the typed value; the table already shows it.
void TValueListEditor::ValueTyped(int line, const AnsiString& value) {
  // A table row beyond the lines is ignored.
  if (line < 0 || line >= strings_->Count()) return;
  syncing_ = true;
  // Done resets syncing_ even when SetStrings throws.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{syncing_};
  // This fires OnChange, and StringsChanged returns early because syncing_ is set.
  strings_->SetStrings(line, LineKey(line) + "=" + value);
}

void TValueListEditor::BoundsChanged() {
  // Negative sizes are clamped to 0 before they reach the table.
  table_->setGeometry(0, 0, std::max(Width(), 0), std::max(Height(), 0));
}
