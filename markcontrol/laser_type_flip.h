// The general settings dialog "常规设置": axis flip, fill direction, colours, progress
// display, mark type, pen colours, the laser source's sleep and control options, the
// mirrors' home position, the work size and the curved-surface page with the rotary-axis
// test (curved_settings.h). The main window's command fills it, and on OK applies it to the
// run-time values and the system parameters and writes them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "markcontrol/curved_settings.h"
#include "marking/laser_source.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl.h"

class CParameterArray;

// ---- The dialog's rules, without the form ---------------------------------------------------

BYTE RebuildHardCtrlFlag(BYTE deviceType, const HardCtrlChoices& choices,
                         std::int32_t sleepDown, std::int32_t sleepUp);
// The sleep current kept on OK: YAG with supply commands 7.2 to 12.0 (else 8.0), fibre 30 to
// 70 (else 30); unchanged otherwise.
double CorrectSleepCurrent(BYTE deviceType, BYTE hardCtrlFlag, double current);
// A field's value outside [min, max] takes the nearest limit, and the field shows it.
void HoldField(TEdit* edit, double& v, double min, double max);
void HoldField(TEdit* edit, std::int32_t& v, double min, double max);
// The same for the field of a System.Ini key, to what start-up holds the key to.
void HoldField(TEdit* edit, SystemIniKey key, std::int32_t& v);

// The texts of the dialog that must convert on OK, converted.
struct GeneralNumbers {
  std::int32_t sleepDown = 0, sleepUp = 0;
  double sleepCurrent = 0;
  // The curved types' work size along the drum (mm), the drum along Y when drumAlongY; the
  // field across the drum is the scan head's.
  double drumWorkSize = 0;
  bool drumAlongY = false;
  std::int32_t homeX = 0, homeY = 0;
};

// ---- The form --------------------------------------------------------------------------------

class TfrmLaserTypeFlip : public TForm {
 public:
  explicit TfrmLaserTypeFlip(TComponent* AOwner);
  ~TfrmLaserTypeFlip() override;
  AnsiString ClassName() const override { return "TfrmLaserTypeFlip"; }

  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void cmbxMarkTypeChange(TObject* Sender);
  void bbtnSetClick(TObject* Sender);
  void bitbtProgressColorClick(TObject* Sender);
  void btLayerColorClick(TObject* Sender);
  void cbLayerColorDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void btnSetSleepClick(TObject* Sender);
  void chkPowerCtrlFlagClick(TObject* Sender);
  void tsAdvHardwareShow(TObject* Sender);

  // The curved-surface page, its parameter sets and the rotary-axis test (curved_settings.cpp).
  void FormCreate(TObject* Sender);
  void cbParaNameChange(TObject* Sender);
  void BitBtnSaveClick(TObject* Sender);
  void bitbtnDelClick(TObject* Sender);
  void spMotorDirClick(TObject* Sender);
  void spMotorMountClick(TObject* Sender);
  void spbtZChanClick(TObject* Sender);
  void sbtnMoveClick(TObject* Sender);
  void spbnStopClick(TObject* Sender);
  void spbnStopMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void sbHomeClick(TObject* Sender);
  void SpeedButton3Click(TObject* Sender);
  void ShowCurvedSet();
  // Holds the set just loaded to its fields' limits; one box per set names the keys held and
  // those given (the keys that took their default in the load).
  void HoldLoadedSet(std::vector<std::string> held);
  // The page into the set and the run-time values; false (nothing changed) when a field
  // does not convert, with the error box when report is set.
  bool ApplyCurvedSet(bool report);
  // The page's fields converted; none when one does not (after the error box with report).
  std::optional<CurvedFields> ReadCurvedFields(bool report);
  // CvCtrlFlag bits of the three motor buttons.
  BYTE MotorFlags() const;

  // The numbers of the text fields; none (after the error box) when one does not convert.
  std::optional<GeneralNumbers> ReadNumbers();
  HardCtrlChoices Choices() const;

  // The colours as picked; they reach the canvas, the gauge and the pens only on OK.
  std::int32_t PenColours[7] = {};
  std::int32_t BackgroundColour = 0;
  std::int32_t ProgressBarColour = 0;

  TPageControl* pcSettings;
  TTabSheet* tsOfen;
  TTabSheet* tsCurved;
  TTabSheet* tsAdvHardware;
  TGroupBox* gbFlip;
  TCheckBox* cbXY;
  TCheckBox* cbY;
  TCheckBox* cbX;
  TRadioGroup* rgFillType;
  TButton* bbtnSet;
  TGroupBox* gbProgress;
  TButton* bitbtProgressColor;
  TComboBox* cbProgressType;
  TComboBox* cmbxMarkType;
  TGroupBox* gbLayerColor;
  TListBox* cbLayerColor;
  TButton* btLayerColor;
  TGroupBox* gbSleep;
  TLabel* lbSleepDown;
  TLabel* lbSleepUp;
  TLabel* lbSleepCurrent;
  TEdit* editSleepDownDelay;
  TEdit* editSleepUpDelay;
  TEdit* editSleepCurrent;
  TButton* btnSetSleep;
  TCheckBox* chkAutoStartLaserPower;
  TGroupBox* gbHome;
  TEdit* home_position_x;
  TEdit* home_position_y;
  TCheckBox* chkSleepLevel;
  TGroupBox* gbPowerCtrl;
  TCheckBox* chkQCtrlFlag;
  TCheckBox* chkHiValid;
  TCheckBox* chkPowerCtrlFlag;
  TCheckBox* chkFeedbackFlag;
  TPanel* pnlRotary;
  TCheckBox* cbMonoSpace;
  TComboBox* cbParaName;
  TEdit* leWorkSizeX;
  TEdit* leWorkSizeY;
  TSpeedButton* spbtZChan;
  TLabel* lbZChan;
  TButton* BitBtnSave;
  TButton* bitbtnDel;
  TEdit* editDiam;
  TEdit* editScale;
  TComboBox* cbHomeMethod;
  TEdit* editPulseFreq;
  TEdit* editDelay;
  TEdit* qm_lspeedEdit;  // named "qm_lspeed" like the setting it shows
  TEdit* qm_ldelayEdit;
  TGroupBox* gbMotor;
  TSpeedButton* spMotorDir;
  TSpeedButton* spMotorMount;
  TSpeedButton* sbtnMove;
  TSpeedButton* spbnStop;
  TSpeedButton* sbHome;
  TSpeedButton* SpeedButton3;
  // The curved-surface set while the dialog is open.
  std::unique_ptr<CParameterArray> CurvedSet;
  TButton* BtnOk;
  TButton* BtnCancel;
  TColorDialog* ColorDialog;

 private:
  std::vector<AnsiString> heldReported_;
  // The park position's fields converted and held as their keys are.
  void ReadPark(std::int32_t& x, std::int32_t& y);
  void BuildGeneralPage();
  void BuildCurvedPage();
  void BuildAdvancedPage();
  void BuildRotaryPanel();
  // The colour dialog started at colour; true when a colour was chosen (then in colour).
  bool PickColour(TColor& colour);
};

// The dialog's control of a role that a kind's row names; null for a role it lacks.
TControl* SettingsControl(const TfrmLaserTypeFlip& dialog, ControlRole role);

class TMainForm;
// Puts the run-time values and the stored set name into a new dialog.
void FillGeneralSettings(TfrmLaserTypeFlip& dialog, TMainForm& window);
// Applies a confirmed dialog to the run-time values and the system parameters and writes
// them; false (nothing applied) when a field does not convert or a file cannot be written.
bool ApplyGeneralSettings(TfrmLaserTypeFlip& dialog, TMainForm& window);
