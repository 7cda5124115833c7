// The marking-run dialog "标刻": pieces of flat work marked from the precompiled step lists,
// one run of pieces by the start button, one piece per external trigger or F5, the range
// scan with the pointer laser, the piece count against a limit and the idle sleep.
#pragma once

#include "marking/run_outcome.h"
#include "platform/vcl/vcl.h"

class MarkingRun;

class Tmark_Form1 : public TForm {
 public:
  explicit Tmark_Form1(TComponent* AOwner);
  ~Tmark_Form1() override;
  AnsiString ClassName() const override { return "Tmark_Form1"; }

  void ShowStatus(int index);
  // 1 when the piece ran (also when stopped), 0 when it was refused.
  int RunOnePiece();

  void bStartClick(TObject* Sender);
  void BStopClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  void out_controlClick(TObject* Sender);
  void Timer_outTimer(TObject* Sender);
  void Timersleep_vTimer(TObject* Sender);
  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // The form's keys, seen before the focused control gets them: F5 (116) one piece, Esc (27)
  // stop.
  void FormKeyDown(TObject* Sender, WORD& Key);

  int ExternalArmed = 0;
  int PieceCounter = 0;
  int CountLimit = 100;
  int PassCount = 1;
  int PauseMode = 3;
  int PauseDelay = 100;
  // How the last pass the dialog ran ended; NotRun before its first.
  RunOutcome Outcome = RunOutcome::NotRun;

  TEdit* work_staut;
  TBitBtn* Button1;
  TBitBtn* BStop;
  TBitBtn* bStart;
  TSpeedButton* out_control;
  TEdit* mark_count;
  TEdit* time_count;
  TTimer* Timer_out;
  TTimer* Timersleep_v;

 private:
  // The outputs before a piece: gate to work, the wake-up wait, mark enable on.
  // False when a stop came during the wake-up wait: the run does not start.
  bool PrepareOutputs(MarkingRun& run);
  void EnterRunning(int status);
  void ReturnToIdle();
  void ShowCount();
  // The pointer-laser box of the selection or of the markable objects; false: none.
  bool TraceBox(struct DBOX& box) const;
  // External control off after a refused piece.
  void Disarm();
};

// The instance the program entry creates at start (nothing shows it).
extern Tmark_Form1* mark_Form1;
