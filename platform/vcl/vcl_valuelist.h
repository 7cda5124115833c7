// The class library's key/value grid: a title row over "name=value" lines, the values
// editable in place.
#pragma once

#include <memory>

#include "platform/vcl/vcl_controls.h"

class QTableWidget;

// Strings holds one "name=value" line a row and follows what the user types into a value;
// a change of Strings from code shows at once and runs no handler. Row 0 is the title row
// (TitleCaptions: key title, value title); rows 1 to RowCount() - 1 are the lines. An empty
// list still shows one blank row, which cannot be edited. Keys cannot be edited; a line
// without '=' shows as a key with an empty value.
class TValueListEditor : public TWinControl {
 public:
  explicit TValueListEditor(TComponent* AOwner);
  ~TValueListEditor() override;
  AnsiString ClassName() const override { return "TValueListEditor"; }
  // The title row and the lines, at least 2.
  int RowCount() const;
  // The current row, 1 for the first line. Setting runs nothing.
  int Row() const;
  void SetRow(int row);
  // The key of a row (1 for the first line); empty outside the lines.
  AnsiString Keys(int row) const;
  void SetKeys(int row, const AnsiString& key);
  // The value of the first line of that key, compared without regard to case; empty when
  // none. Setting replaces it or appends a line.
  AnsiString Values(const AnsiString& key) const;
  void SetValues(const AnsiString& key, const AnsiString& value);
  // Column 0 is the key, 1 the value; row 0 the titles.
  AnsiString Cells(int col, int row) const;
  void SetCells(int col, int row, const AnsiString& text);

 protected:
  void BoundsChanged() override;

 private:
  void StringsChanged();
  void TitlesChanged();
  void ValueTyped(int line, const AnsiString& value);
  void ShowLine(int line, const AnsiString& key, const AnsiString& value);
  AnsiString LineKey(int line) const;
  AnsiString LineValue(int line) const;

  std::unique_ptr<TStringList> strings_;
  std::unique_ptr<TStringList> titles_;
  QTableWidget* table_;
  bool syncing_ = false;

 public:
  TStrings* const Strings;
  TStrings* const TitleCaptions;
};
