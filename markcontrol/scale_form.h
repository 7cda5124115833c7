// The lens calibration dialog "光学校正": per axis the output range of the mirror drive in
// volts and the real size it marks, and the distortion, linear and gradient corrections of
// the lens, with a live sketch of the corrected field, test squares marked with the values
// being edited, and calibration sets stored, loaded, exported and imported.
#pragma once

#include <cstdint>

#include "markcontrol/calibration_files.h"
#include "platform/vcl/vcl.h"

class CLayerMark;
class TMainForm;
struct CalibrationSketch;

// ---- Range arithmetic ------------------------------------------------------------------------

inline constexpr int kTrackStep = 10;

int RangeCodeRounded(double volts);
int RangeCodeTruncated(double volts);
double VoltsOfCode(int code);
// The volts as "%f" cut to six characters (10.000, 9.9977).
AnsiString RangeVoltsText(double volts);
// Half size per axis of test square i of count, in mirror codes about the field's centre.
int TestSquareHalf(int i, int count, double volts);
// A range code as the ± limit of a 16-bit up-down control.
std::int16_t UpDownLimit(int code);

// The run-time lens correction: what the field correction reads while marking.
struct LensCorrectionSnapshot {
  std::int32_t linearPower, linearAY, aberrationPower;
  double linearAX, abAX, abAX1, abAY, abAY1, grAX, grAX1, grAY, grAY1;
  static LensCorrectionSnapshot Take();
  void Restore() const;
};

// ---- The dialog ------------------------------------------------------------------------------

class TScaleForm : public TForm {
 public:
  explicit TScaleForm(TComponent* AOwner);
  ~TScaleForm() override;
  AnsiString ClassName() const override { return "TScaleForm"; }

  void FormCreate(TObject* Sender);
  // The range of an axis (1 X, 2 Y) changed: its volts text, the limits it sets, the sketch.
  void UpdateRangeControls(int axis);
  // Writes the dialog into SystemParameters and applies it. False, after the "Input Error"
  // box and with nothing written, when a field does not hold its number.
  bool SaveCalibration();
  void LayoutPreview();
  void PaintPreview(TObject* Sender);
  // Marks TestCount squares with the values being edited; the run-time +X/+Y distortion
  // and linear values are put back afterwards, however the marking ends.
  void MarkTestSquares();
  // Loads the calibration keys of a file into the dialog and the run-time values.
  void LoadCalibration(const AnsiString& path);
  // Puts the run-time correction back as it was when the dialog opened (Cancel).
  void RestoreCorrection() const { atOpen_.Restore(); }

  // Handlers.
  void trkbarRangeChange(TObject* Sender);
  void edtRangeVExit(TObject* Sender);
  void edtRangeDistExit(TObject* Sender);
  void edtCoefficientExit(TObject* Sender);
  void edtAbAX1Exit(TObject* Sender);
  void edtGrExit(TObject* Sender);
  void edtEnterKeyPress(TObject* Sender, char& Key);
  void updnExit(TObject* Sender);
  void updnClick(TObject* Sender);
  void radgrpAbAdPowerClick(TObject* Sender);
  void radgrpLiAdPowerClick(TObject* Sender);
  void chkboxAbXequalYClick(TObject* Sender);
  void chkboxLiXequalYClick(TObject* Sender);
  void chkboxGrXequalYClick(TObject* Sender);
  void bitbtnOKClick(TObject* Sender);
  void bitbtnMarkTestClick(TObject* Sender);
  void bitbtnLinerTestClick(TObject* Sender);
  void bitbtnStopClick(TObject* Sender);
  void spbnParameterAClick(TObject* Sender);
  void btnSetAsDefaultClick(TObject* Sender);
  void btnLoadDefaultClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);

  // Members.
  CLayerMark* ScaleLayerMark = nullptr;
  bool TrackEnabled = false;
  TRect PreviewRect{};
  double XRangeVolt = 0, YRangeVolt = 0;
  int TrackStep = kTrackStep;
  int TestCount = 1;

  // Controls.
  TGroupBox* grpXRange;
  TTrackBar* trkbarXRange;
  TEdit* edtXRangeV;
  TLabel* labXPos;
  TLabel* labXMinDV;
  TLabel* labXMaxDV;
  TEdit* edtXRangeDist;
  TGroupBox* grpYRange;
  TTrackBar* trkbarYRange;
  TEdit* edtYRangeV;
  TLabel* labYPos;
  TLabel* labYMinDV;
  TLabel* labYMaxDV;
  TEdit* edtYRangeDist;
  TGroupBox* grpAberration;
  TRadioGroup* radgrpAbAdPower;
  TEdit* edtAbAX;
  TUpDown* updnAbAX;
  TEdit* edtAbAX1;
  TUpDown* updnAbAX1;
  TEdit* edtAbAY;
  TUpDown* updnAbAY;
  TEdit* edtAbAY1;
  TUpDown* updnAbAY1;
  TCheckBox* chkboxAbXequalY;
  TBitBtn* bitbtnAberTest;
  TGroupBox* grpLinear;
  TRadioGroup* radgrpLiAdPower;
  TEdit* edtLiAX;
  TUpDown* updnLiAX;
  TEdit* edtLiAY;
  TUpDown* updnLiAY;
  TCheckBox* chkboxLiXequalY;
  TBitBtn* bitbtnLinerTest;
  TGroupBox* grpGradient;
  TEdit* edtGrAX;
  TUpDown* updnGrAX;
  TEdit* edtGrAX1;
  TUpDown* updnGrAX1;
  TEdit* edtGrAY;
  TUpDown* updnGrAY;
  TEdit* edtGrAY1;
  TUpDown* updnGrAY1;
  TCheckBox* chkboxGrXequalY;
  TBitBtn* bitbtnGrideTest;
  TPaintBox* pntboxPrev;
  TBitBtn* bitbtnMarkTest;
  TEdit* edtCFocus;
  TBitBtn* bitbtnStop;
  TSpeedButton* spbnParameterA;
  TButton* btnSetAsDefault;
  TButton* btnLoadDefault;
  TButton* Button1;
  TButton* Button2;
  TBitBtn* bitbtnOK;
  TBitBtn* bitbtnCancel;

 private:
  void BuildControls();
  void BuildRangeGroup(int axis, int top);
  void BuildAberrationGroup();
  void BuildLinearGroup();
  void BuildGradientGroup();
  void BuildButtons();
  using Handler = void (TScaleForm::*)(TObject*);
  // The X=Y lock and the test button of a correction group, on one row.
  void BuildLockAndTest(TWinControl* group, int top, const char* lockName, TCheckBox*& lock,
                        Handler lockClick, const char* testName, TBitBtn*& test,
                        Handler testClick);
  void ResetSliders();
  // Slider, volts text and code label of an axis from its volts, the slider moved with
  // TrackEnabled cleared.
  void ShowAxisRange(int axis);
  void SetLimits(TUpDown* updn, int code, int divisor);
  // Shows a value in a field, held as the field holds a typed one when it has an up-down;
  // returns what it shows.
  double ShowValue(TUpDown* updn, TEdit* edit, double value);
  CalibrationSketch Sketch() const;
  // Shows "Input Error" and gives the edit the focus back with its text selected.
  void RefuseInput(TEdit* edit);
  // The coefficient edit rule; false when the text is no integer.
  bool CoefficientRule(TEdit* edit, TUpDown* updn);
  // The run-time values the dialog keeps while it is open (-X/-Y distortion, gradient)
  // take what their fields show; a field whose text is no integer leaves its value.
  void TakeRunTimeValues();
  // An exit rule that does not run when the focus leaves for 取消, which stores nothing.
  TNotifyEvent ExitRule(Handler rule);
  void RunTest(int count);
  // Saves the dialog and the whole set to the file; false when either failed.
  bool StoreSet(const AnsiString& path);
  TUpDown* UpDownOf(TEdit* edit) const;
  double& RunTimeOf(TEdit* edit) const;
  TEdit* VoltsEdit(int axis) const { return axis == 1 ? edtXRangeV : edtYRangeV; }
  double& Volts(int axis) { return axis == 1 ? XRangeVolt : YRangeVolt; }

  LensCorrectionSnapshot atOpen_;
  // Set when an exit rule refused its text; OK then keeps the dialog open.
  bool inputRefused_ = false;
};

// The main window's lens calibration command: the window's timers are off while the dialog
// is open; OK takes the new field size into the view, Cancel puts the correction back.
void mnuOpticalAdjustClick(TMainForm& form, TObject* Sender);
