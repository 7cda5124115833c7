// The dialog "对象属性": the selected objects (every object when none is selected), each
// with a check mark saying whether it is marked (an unmarked one is also hidden), and for
// the highlighted one its kind, name, pen, repeat count, place, size, fill mode and axis
// mode. Made for each use; whatever it changes in one use is one undo step.
#pragma once

#include <vector>

#include "platform/vcl/vcl.h"

class CObjectData;
class TMainForm;

// A list box whose lines carry a check mark, toggled by a press on the mark.
class TCheckListBox : public TListBox {
 public:
  explicit TCheckListBox(TComponent* AOwner);
  AnsiString ClassName() const override { return "TCheckListBox"; }
  bool Checked(int index) const;
  void SetChecked(int index, bool checked);
  // Lines added with their check mark.
  void AddLine(const AnsiString& text, bool checked);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  std::vector<bool> checked_;
};

class TfrmProperty : public TForm {
 public:
  explicit TfrmProperty(TComponent* AOwner);
  AnsiString ClassName() const override { return "TfrmProperty"; }

  void FormCreate(TObject* Sender);
  void lstboxObjectsClick(TObject* Sender);
  void ShowObjectInfo(int index);
  void btApplyInfoClick(TObject* Sender);
  void leObjLayerNoChange(TObject* Sender);
  void chkFillFlagClick(TObject* Sender);
  void CvMarkTypeClick(TObject* Sender);
  void bitbtnAllMarkClick(TObject* Sender);
  void bitbtnAllNoMarkClick(TObject* Sender);
  void bitbtnOkClick(TObject* Sender);
  void bitbtnCancelClick(TObject* Sender);

  // Whether this use changed the drawing (and so took its undo step).

  TGroupBox *gbObjects, *gbInfo, *gbPosition, *gbSize;
  TCheckListBox* lstboxObjects;
  TBitBtn *bitbtnAllMark, *bitbtnAllNoMark;
  TLabel *lblObjName, *lblObjType, *lblObjLayerNo, *lblRep;
  TEdit *leObjName, *leObjType, *leObjLayerNo, *leRep;
  TButton* btApplyInfo;
  TLabel *labPositionX, *labPositionY, *labWidth, *labHeight;
  TCheckBox *chkFillFlag, *CvMarkType;
  TBitBtn *bitbtnOk, *bitbtnCancel;

 private:
  // The object of a line: the line-th selected one, or the line-th of the list.
  CObjectData* Candidate(int line) const;
  int CandidateCount() const;
  CObjectData* Current() const { return Candidate(lstboxObjects->ItemIndex()); }
  void ShowPlace(const CObjectData* object);
  // The one undo step of this use, before its first change.
  void Changing();
  bool changed_ = false;
  bool showing_ = false;
};

// Binds spbnProperty, N20 and popProperties.
void AttachPropertyCommands(TMainForm& form);
void popPropertiesClick(TMainForm& form, TObject* Sender);
