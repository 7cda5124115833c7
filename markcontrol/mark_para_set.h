// The pen parameter dialog "参数调整": edits one pen parameter set in place (laser power,
// frequency, pulse width, four delays, the mark and jump speeds), turns each speed into the
// step and per-step delay the engine uses, checks the laser values against the limits of
// the device kind and stores the set as a section of the pen file (or the bitmap file).
#pragma once

#include <cstdint>

#include "marking/pen_limits.h"
#include "platform/vcl/vcl.h"

class CLayerMark;
class CParameterArray;

// ---- The dialog's rules, without the form ---------------------------------------------------

// A speed field's number in mm/s, held as the pen limits say (HeldSpeed).
double SpeedFieldValue(const AnsiString& text);

// The three laser fields as texts; CheckPenLimits replaces the ones outside the pen limits
// of the device kind (a text that is no number gets the kind's default) and says whether it
// replaced any.
struct LaserFieldTexts {
  AnsiString power, frequency, pulse;
};
bool CheckPenLimits(BYTE deviceType, LaserFieldTexts& fields);
// The four delays the operator types: one above the longest wait a pen may ask for is held
// there. Whether any was replaced.
struct DelayFieldTexts {
  AnsiString bigAngleDelay, onDelayBef, longJumpDelay, onDelayEnd;
};
bool CheckPenDelays(DelayFieldTexts& fields);

// The thirteen fields as typed, in the order they are written into the set.
struct PenFieldTexts {
  AnsiString laserPower, qFrequency, pulseOcuS, onDelayMid, onStep, offDelayMid, offStep,
      onDelayBef, onDelayEnd, bigAngleDelay, longJumpDelay, markSpeed, jumpSpeed;
};
// Converts every field first and writes the set only when all convert; EConvertError
// otherwise, with the set unchanged. Clears the set's modified byte after writing.
void WritePenFields(CParameterArray& pens, const PenFieldTexts& fields);

// After the dialog's OK its callers reload pen 0 into the engine and program the source with
// it; a pen file without pen 0 (the OK stored another pen) leaves the set as confirmed.
void ReloadPen0AfterConfirm(CLayerMark& engine);

// ---- The form --------------------------------------------------------------------------------

class TfrmMarkParaSet : public TForm {
 public:
  explicit TfrmMarkParaSet(TComponent* AOwner);
  AnsiString ClassName() const override { return "TfrmMarkParaSet"; }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void cbLayerPaNameChange(TObject* Sender);
  void spbnSaveClick(TObject* Sender);
  void BitBtnExitClick(TObject* Sender);
  void EdtPOnStepKeyPress(TObject* Sender, char& Key);
  void EdtPOnStepExit(TObject* Sender);
  void leMarkSpeedChange(TObject* Sender);
  void leJumpSpeedChange(TObject* Sender);

  // The set being edited; the caller owns it and assigns it before showing.
  CParameterArray* ParamSet = nullptr;
  // 1: the set belongs to the bitmap file; anything else is made 0 when shown.
  BYTE BitmapMode = 0;
  // 1 after a field was left since the last load or save.
  BYTE Modified = 0;
  // 1 while the last limit check replaced a value: the dialog does not close then.
  BYTE LimitReset = 0;

  TGroupBox* gbPower;
  TLabel* lbLaserPower;
  TLabel* lbLaserQFreq;
  TLabel* lbPulseWidth;
  TEdit* EdtLaserPower;
  TEdit* EdtLaserQFreq;
  TEdit* EdtPulseWidth;
  TGroupBox* gbAdvanced;
  TEdit* EdtBigADelay;
  TEdit* EdtPOnDelayBef;
  TEdit* EdtPLongJump;
  TEdit* EdtPOnDelayEnd;
  TGroupBox* gbSets;
  TComboBox* cbLayerPaName;
  TEdit* leMarkSpeed;
  TEdit* leJumpSpeed;
  TSpeedButton* spbnSave;
  // The derived steps and delays, never shown.
  TGroupBox* gbBasic;
  TEdit* EdtPOnStep;
  TEdit* EdtPOnDelayMid;
  TEdit* EdtPOffStep;
  TEdit* EdtPOffDelay;
  TBitBtn* BitBtnExit;
  TBitBtn* BitBtn1;

 private:
  void BuildControls();
  void ShowSet();
  // Controls into the set; false (after the error box) when a field does not convert.
  bool ReadSet();
  // The save of spbnSave; false when nothing was written.
  bool SaveSet();
  void ShowSetCaption();
  void CheckLimits();
  const char* SetFile() const;
  PenFieldTexts FieldTexts() const;
  // False when the last "确认" could not store the set.
  bool stored_ = true;
};
