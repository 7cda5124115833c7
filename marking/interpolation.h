// The two outputs of the continuous curved-surface mode, where one axis of the drawing goes
// to the rotary stepper and the other to one mirror.
#pragma once

#include <cstdint>

// Writes signed output codes to the mirrors (zero offsets added, CvCtrlFlag 2 swaps the
// axes), through the output's guard; on the port board without updating GalvoPosX/Y.
void OutputGalvoRaw(std::int32_t x, std::int32_t y);
// count stepper pulses, forward when direction is above 0.
void PulseStepper(std::int32_t count, std::int32_t direction);
