// The common controls of the calibration dialog: the track bar (slider) and the up-down
// control that steps the integer shown in its associated edit.
#pragma once

#include <cstdint>

#include "platform/vcl/vcl_stdctrls.h"

class QSlider;

// A horizontal slider. Position stays within Min..Max; every change of Position, by the
// user or from code (also by a change of the limits), runs OnChange.
class TTrackBar : public TWinControl {
 public:
  explicit TTrackBar(TComponent* AOwner);
  AnsiString ClassName() const override { return "TTrackBar"; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  // A minimum above the maximum moves the maximum up with it, and the reverse.
  void SetMin(int value);
  void SetMax(int value);
  int Position() const { return position_; }
  void SetPosition(int value);
  int Frequency() const { return frequency_; }
  void SetFrequency(int value) { frequency_ = value; }
  int LineSize() const { return lineSize_; }
  void SetLineSize(int value);
  int PageSize() const { return pageSize_; }
  void SetPageSize(int value);
  TNotifyEvent OnChange;

 protected:
  void BoundsChanged() override;

 private:
  void ShowState();
  QSlider* slider_;
  int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1, lineSize_ = 1, pageSize_ = 2;
};

using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// An up-down control. Limits and position are 16-bit signed, as the control holds them.
// With an associated edit, the edit shows every position set, and Position reads the
// edit's integer back (held to the limits) when it holds one. A step (the arrows) asks
// OnChanging first, with the position before the step still in place, then moves by
// Increment within the limits and runs OnClick. Setting Position from code runs nothing.
class TUpDown : public TWinControl {
 public:
  explicit TUpDown(TComponent* AOwner);
  AnsiString ClassName() const override { return "TUpDown"; }
  std::int16_t Min() const { return min_; }
  std::int16_t Max() const { return max_; }
  void SetMin(std::int16_t value) { min_ = value; }
  void SetMax(std::int16_t value) { max_ = value; }
  std::int16_t Position() const;
  // Held to Min..Max.
  void SetPosition(int value);
  int Increment() const { return increment_; }
  void SetIncrement(int value) { increment_ = value; }
  TEdit* Associate() const { return associate_; }
  void SetAssociate(TEdit* edit);
  // The arrows as the user presses them.
  void StepUp() { Step(increment_); }
  void StepDown() { Step(-increment_); }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  TUDChangingEvent OnChanging;

 protected:
  void PaintWidget(QPainter& painter) override;
  // Reached by Tab, Up and Down step it as its arrows do.
  bool ControlKey(WORD key, TShiftState shift) override;

 private:
  int Held(int value) const;
  void Step(int by);
  std::int16_t min_ = 0, max_ = 100, position_ = 0;
  int increment_ = 1;
  TEdit* associate_ = nullptr;
};
