// The manual-trimming tab: speed and cut-line settings stored in "INI\SETTINGS.INI", a list
// of the document's serial texts whose edited values are fitted into their old boxes, and
// the direction buttons whose release raises the stop flag.
#pragma once

#include <vector>

#include "markcontrol/data_items_tab.h"

class TMainForm;
class CLayData;

// Writes the values into the first object named exactly like each row and rebuilds its
// text at the old height plus 0.01, the old corner and the old rotation. A blank value
// only makes the object not markable.
void ApplyTrimmingRows(CLayData& document, const std::vector<DataItem>& rows);
// "name=prefix" rows of the serial-text objects, in document order.
std::vector<DataItem> SerialTextRows(const CLayData& document);

class TrimmingTab {
 public:
  explicit TrimmingTab(TMainForm& form);

  // Rows of the grids "速度参数" (speeds), "断点线" (cut line) and the object list, values
  // as typed.
  std::vector<DataItem> Speeds() const { return RowsOf(leSpeeds); }
  std::vector<DataItem> CutLine() const { return RowsOf(vlCom); }
  std::vector<DataItem> Objects() const { return RowsOf(vlAutoObjs); }

  void SaveClick();
  void UpdateListClick();
  void ApplyClick();

  TValueListEditor* leSpeeds;
  TValueListEditor* vlCom;
  TValueListEditor* vlAutoObjs;

 private:
  TMainForm& form_;
};

void AttachTrimmingTab(TMainForm& form);
TrimmingTab* Trimming();
