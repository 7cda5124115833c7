// The object order dialog "对象顺序": the objects in marking order as "对象 1" … "对象 n",
// an overview of the field with every object's box and number, a preview of the current
// object, its start and end points and the distance from its end to every other object's
// start. Entries are moved up, down or by dragging and the order applied, or two objects
// exchanged at once; either takes an undo snapshot. Made for each use.
#pragma once

#include <cstdint>
#include <vector>

#include "document/geometry.h"
#include "platform/vcl/vcl.h"

class TfrmChangeArr : public TForm {
 public:
  explicit TfrmChangeArr(TComponent* AOwner);
  AnsiString ClassName() const override { return "TfrmChangeArr"; }

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void pntboxPropPrevPaint(TObject* Sender);
  void lstboxObjectsClick(TObject* Sender);
  void lstboxObjectsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y);
  void lstboxObjectsMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void lstboxObjectsMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                            int Y);
  void ImgMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void btnUpClick(TObject* Sender);
  void btnDownClick(TObject* Sender);
  void btnApplyClick(TObject* Sender);
  void btnExchangeClick(TObject* Sender);

  double FitOverview();
  void DrawObjectBox(std::int32_t index, TColor colour);
  void DrawAllBoxes();
  void RedrawOverview();
  void ShowEndPoints(std::int32_t index);
  void DrawPointMark(TColor colour, DPOINT point);
  void ListDistances(std::int32_t index);
  void SwapObjects(std::int32_t a, std::int32_t b);

  // The object an entry's text names ("对象 k": k − 1), -1 for none.
  static std::int32_t ObjectOfEntry(const AnsiString& text);

  double ImgScale = 0;
  std::int32_t DragIndex = -1;

  TGroupBox* GroupBox1;
  TListBox* lstboxObjects;
  TButton* btnUp;
  TButton* btnDown;
  TButton* btnTJ;
  TButton* btnApply;
  TButton* btQuit;
  TPanel* pl3;
  TPaintBox* Img;
  TPanel* pl4;
  TStaticText* StaticText1;
  TListBox* lbLength;
  TGroupBox* GroupBox5;
  TLabel* lbQD;
  TLabel* lbZD;
  TLabel* lbZYDX;
  TGroupBox* gbTZ;
  TComboBox* cb00;
  TComboBox* cb01;
  TButton* btnExchange;
  TPanel* panelGraphView;
  TPaintBox* pntboxPropPrev;

 private:
  // The object the current entry names, -1 for none.
  std::int32_t CurrentObject() const;
  void FillLists();
  void UpdateMoveButtons();
  void ClearOverview();
  // Moves the current entry by one place up (-1) or down (+1).
  void MoveEntry(int by);
};

extern TfrmChangeArr* frmChangeArr;
