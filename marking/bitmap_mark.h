// Photo marking's run: every dot of the converted picture is one laser shot at its own
// mirror position on a grid centred in the field, walked as a serpentine by rows or by
// columns. Each position gets the same head mounting as the vector marks of a job and the
// lens terms of the run's own correction; the laser ends off and the mirrors at the origin
// whatever ends the run.
#pragma once

#include <cstdint>
#include <functional>

class BitmapConverter;

// What the run reads of the bitmap parameter set and the dialog.
struct BitmapRunSettings {
  std::int32_t OnDelayUs = 800;   // POnDelayBef: dot reached to laser on
  std::int32_t MidDelayUs = 600;  // POnDelayMid: laser on at each dot
  std::int32_t Step = 3;          // POnStepLong: codes between neighbouring dots
  std::int32_t OffsetXMm = 0;     // the offset fields, in whole millimetres
  std::int32_t OffsetYMm = 0;
  std::int32_t Direction = 0;     // 0 rows ("Horizontial"), anything else columns
};

enum class BitmapRunResult { Marked, Stopped, NoDots, OutsideField };

// The grid of a run in engine codes: the first dot and the step on each axis.
struct BitmapGrid {
  double startX = 0, startY = 0;
  std::int32_t stepX = 1, stepY = 1;
};
BitmapGrid BitmapGridFor(std::int32_t rows, std::int32_t cols, const BitmapRunSettings& s);
// True when every dot of the grid lies on the marking field.
bool BitmapGridInField(const BitmapGrid& grid, std::int32_t rows, std::int32_t cols);

// The head mounting of the vector path (X mirrored, the swap and mirror bits of FlipFlag),
// then the run's lens terms; engine codes in and out (a dot the terms take off the codes
// stays off them, for the output's guard to refuse).
void CorrectDotPosition(double& x, double& y);

// The start of a run: the mirrors to the origin, the laser off, half a second for the head.
void StartBitmapRun();
// The dots of the matrix (nothing but the end of the run without one): the first position
// with ten times the on delay, then dot after dot. After every dot the run's stop is looked at
// and the pending window messages handled (at most every 200 µs), after every pair of lines
// stopAsked is asked. A grid that would leave the field, or
// a dot the lens terms or the zero offsets take beyond the codes, is refused with a message before any dot
// (OutsideField, as when the output's guard ends the run). Ends with FinishBitmapRun, also when an exception
// leaves it.
BitmapRunResult MarkBitmapDots(const BitmapConverter* dots, const BitmapRunSettings& settings,
                               const std::function<bool()>& stopAsked);
// The end of every run: the laser off, the mirrors to the origin.
void FinishBitmapRun();
