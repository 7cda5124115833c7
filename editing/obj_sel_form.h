// The object picker "选择对象": a multi-selection list of candidate objects with the
// position, size and a preview of the highlighted one. Callers fill the list (each line's
// part after its first blank is the 1-based object index), show it modally and read back
// which lines are selected. One instance lives for the whole run.
#pragma once

#include <optional>
#include <vector>

#include "platform/vcl/vcl.h"

class CObjectData;

class TfrmObjSel : public TForm {
 public:
  explicit TfrmObjSel(TComponent* AOwner);
  AnsiString ClassName() const override { return "TfrmObjSel"; }

  void FormShow(TObject* Sender);
  void lstboxCanSelObjClick(TObject* Sender);
  void pntboxPropPrevPaint(TObject* Sender);
  void btResetObjNameClick(TObject* Sender);
  void BitBtn3Click(TObject* Sender);

  // Shows the lines modally, none selected; the numbers of the selected lines on OK,
  // nothing on Cancel.
  std::optional<std::vector<int>> ChooseLines(const std::vector<AnsiString>& lines);

  // The object a line names, or null when its tail is no decimal integer or names none.
  // ok is false only when the tail is no integer.
  static CObjectData* LineObject(const AnsiString& line, bool& ok);

  TGroupBox* grpCanSelObj;
  TListBox* lstboxCanSelObj;
  TLabel* labAllNumCaption;
  TStaticText* stxtAllNum;
  TLabel* labSelectNumCaption;
  TStaticText* stxtSelectNum;
  TLabel* labTotNum;
  TGroupBox* grpPosition;
  TLabel* labPositionX;
  TLabel* labPositionY;
  TGroupBox* grpSize;
  TLabel* labWidth;
  TLabel* labHeight;
  TPanel* panelGraphView;
  TPaintBox* pntboxPropPrev;
  TBitBtn* bitbtnOK;
  TBitBtn* BitBtn2;
  TButton* btResetObjName;

 private:
  void BuildLists();
  void BuildInfo();
  void BuildPreview();
  void BuildButtons();
  void ShowNoObject();
  void ShowObjectInfo(const CObjectData& object);
  // The object of the highlighted line, or null (see LineObject).
  CObjectData* HighlightedObject(bool& ok) const;
  void PlacePreview(const CObjectData& object);
};

extern TfrmObjSel* frmObjSel;
