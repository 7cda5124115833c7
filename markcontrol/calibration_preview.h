// The calibration dialog's sketch of the marking field: a hatched frame sized by the
// output range, a grid of five nested rectangles with the axes, five red rectangles moved
// by the linear correction and a blue outline of the outer rectangle bent by the linear
// and distortion corrections. Pure drawing on a canvas, so it is tested on a bitmap.
#pragma once

#include "platform/vcl/vcl.h"

struct CalibrationSketch {
  int width = 0, height = 0;                    // of the paint box
  int liAX = 0, liAY = 0, abAX = 0, abAY = 0;   // up-down positions, mirror codes
  int linearPower = 1, aberrationPower = 2;     // run-time modes
  double xVolt = 5, yVolt = 5;
};

// The frame in paint-box pixels: 24 pixels per volt of range in a 297-pixel box when the
// positions are 0; positive +X distortion and linear positions shrink it.
TRect LayoutCalibrationFrame(const CalibrationSketch& sketch);

// Draws the sketch into frame. A frame under 2 pixels either way, or a range whose
// correction in pixels is not a finite number, leaves the grey background alone: false.
bool PaintCalibrationSketch(TCanvas& canvas, const CalibrationSketch& sketch, const TRect& frame);
