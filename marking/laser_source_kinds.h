// What the laser sources of the device kinds share: the board's ports, the timer, the card's
// output lines and the port-board base that drives the one board (laser_source.h); a file
// per kind, laser_source_<kind>.cpp. Only the sources include it.
#pragma once

#include <cstdint>

#include "marking/laser_source.h"

namespace laser_source {

void Out(std::int32_t port, std::int32_t value);
// A count past 16 bits would wrap to a much shorter one; the counter's longest is 0xFFFF.
void WriteCounter(std::int32_t port, std::int32_t count);
void WriteTimerModes();
bool HardFlag(BYTE bit);
// A supply value is one byte (amperes × 10); a larger one would wrap to a small current.
BYTE SupplyByte(std::int32_t value);
void CardLine(std::uint16_t line, bool on);
// A pen's laser value held to its range; a replacement goes back into the set when store is set.
double HeldPenValue(CParameterArray& pens, const PenRange& range, bool store);

// The sources on the port board: bound through the port-access library, the trigger on bit 0
// of port 0x2A8, the stepper on the control word's high byte unless a kind says otherwise.
class CPortBoardSource : public CLaserSource {
 public:
  HardwareLibrary Library() const override { return HardwareLibrary::PortBoard; }
  StepperOutput Stepper() const override { return StepperOutput::ControlHigh; }
  void StartState() override { board_.ClearControlWord(); }
  void StopState() override { board_.ClearControlWord(); }

 protected:
  CPortBoard& board_ = PortBoard();
};

}  // namespace laser_source
