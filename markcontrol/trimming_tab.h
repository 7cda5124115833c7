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

  // Rows of the grids "速度参数" (speeds), "断点线" (cut line) and the object list.
  std::vector<DataItem> Speeds{{"速度1步长", "1"}, {"速度1延时", "100"},
                               {"速度2步长", "5"}, {"速度2延时", "200"}};
  std::vector<DataItem> CutLine{{"旋转角度", "0"}, {"长度(mm)", "5"}, {"间隔(mm)", "1"},
                                {"步长", "5"},     {"延时(us)", "100"}};
  std::vector<DataItem> Objects;

  void SaveClick();
  void UpdateListClick();
  void ApplyClick();

  TListBox* leSpeeds;
  TListBox* vlCom;
  TListBox* vlAutoObjs;

 private:
  TMainForm& form_;
};

void AttachTrimmingTab(TMainForm& form);
TrimmingTab* Trimming();
