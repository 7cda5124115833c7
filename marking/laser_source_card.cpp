// The PCI-6208 card: the laser on digital line 3, mark enable on line 0; the card's library
// drives the mirrors and the stepper as well. It has no source outputs of its own.
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/laser_source_kinds.h"

namespace laser_source {
namespace {

// The card drives no laser values of its own: no pen ranges, no sleep settings, no switches
// (its hardware page hides).
constexpr ControlChange kCardSettings[] = {{ControlChange::Hide, ControlRole::SleepGroup}};
constexpr LaserKindRow kCardRow{
    .limits = {kDevicePci6208, {}, {}, {}, 0, kFastestPenSpeed},
    .pen = {.shown = false},
    .settings = kCardSettings,
};

void CardAllOff() {
  if (PciWriteOutputPort) PciWriteOutputPort(0, 0, 0);
}

class CCardSource final : public CLaserSource {
 public:
  const char* Name() const override { return "PCI6208"; }
  const char* ShortName() const override { return "card"; }
  const LaserKindRow& Row() const override { return kCardRow; }
  HardwareLibrary Library() const override { return HardwareLibrary::Card; }
  StepperOutput Stepper() const override { return StepperOutput::CardLines; }
  void StartState() override { CardAllOff(); }
  void StopState() override { CardAllOff(); }
  void SwitchOn() override { CardLine(3, true); }
  void SwitchOff() override { CardLine(3, false); }
  void MarkEnable(bool on) override { CardLine(0, on); }
};

}  // namespace

CLaserSource& CardSource() {
  static CCardSource source;
  return source;
}

}  // namespace laser_source
