#include "tests/support/engine_globals.h"

#include "document/parameter_array.h"
#include "mainwindow/window_side.h"
#include "marking/delay_timer.h"
#include "marking/galvo_output.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/mark_seg_vector.h"
#include "marking/marking_run.h"
#include "marking/pen_set.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"
#include "platform/win/winlib.h"
#include "platform/win/winprocess.h"
#include "tests/support/document_globals.h"
#include "tests/support/start_values.h"

namespace testsupport {
namespace {

// Taken before main(), while every global still holds its start value.
const StartValues kEngineStart = [] {
  StartValues v;
  // hardware_state.h
  v.Keep(ActiveDeviceType).Keep(MarkType);
  v.Keep(MarkingFlags).Keep(LaserIsOn).Keep(MarkStartStamp);
  // system_parameters.h
  v.Keep(SystemParameters).Keep(FlipFlag).Keep(FillTypeFlag).Keep(MonoSpaceFlag);
  v.Keep(HardCtrlFlag).Keep(LayerColors).Keep(BKColorFlag).Keep(ProgressColor);
  v.Keep(ProgressType).Keep(SleepDnDelay).Keep(SleepUpDelay).Keep(SleepCurrent);
  v.Keep(WorkSize).Keep(Posi).Keep(PlsWidth).Keep(PlsFreq).Keep(PlsNum).Keep(Delay);
  v.Keep(PlsPerMM).Keep(HomeMethod).Keep(ZScale).Keep(CvCtrlFlag).Keep(CvCtrlByte);
  v.Keep(qm_lspeed).Keep(qm_ldelay).Keep(ScanSizeXUm).Keep(ScanSizeYUm);
  v.Keep(GalvoSpanX).Keep(GalvoSpanY).Keep(UmPerCodeX).Keep(UmPerCodeY);
  v.Keep(MmPerCodeX).Keep(MmPerCodeY).Keep(BigAngleForDelay);
  v.Keep(LinearAdPower).Keep(LinearAdAX).Keep(LinearAdAY).Keep(AberrationAdPower);
  v.Keep(AberrationAdAX).Keep(AberrationAdAX1).Keep(AberrationAdAY).Keep(AberrationAdAY1);
  v.Keep(AberrationGrAX).Keep(AberrationGrAX1).Keep(AberrationGrAY).Keep(AberrationGrAY1);
  v.Keep(LaserOnTotSeconds).Keep(LaserOnTotTimes).Keep(PedalEnabled);
  v.Keep(OnlyMarkSelectedFlag).Keep(home_position_X).Keep(home_position_Y);
  v.Keep(position_zero).Keep(zero_x).Keep(zero_y).Keep(MarkRepeatCount);
  v.Keep(MarkPauseMode).Keep(LimitValue).Keep(SystemParametersLoaded);
  v.Keep(DxfUnitsPerMm).Keep(ContStepCodes).Keep(ContStepMicros).Keep(ContPulsesPerCode);
  // hardware_registry.h
  v.Keep(DeviceType).Keep(YagSubType).Keep(AdjustPlsWidth).Keep(CurrChangeStep);
  v.Keep(CurrWaitTime).Keep(MinimumStepDelay).Keep(AnglePartStep).Keep(MenuPrjInit);
  v.Keep(MenuMoniHardware).Keep(bMenuPreview).Keep(HardwareShortInfo);
  v.Keep(MotorPls).Keep(MotorDir).Keep(MotorAdd);
  // hardware_libraries.h
  v.Keep(TraluxModule).Keep(TraluxReadPlt).Keep(TraluxReadAll);
  v.Keep(WinIoModule).Keep(WinIoInit).Keep(WinIoFree).Keep(PortOut).Keep(PortIn);
  v.Keep(WinIoCheck).Keep(PciDaskModule).Keep(PciRegisterCard).Keep(PciReleaseCard);
  v.Keep(PciReadInputPort).Keep(PciWriteAnalog).Keep(PciWriteOutputPort);
  v.Keep(PciWriteOutputLine).Keep(PciReadOutputLine).Keep(PciReadOutputPort);
  v.Keep(HardwareBindResult);
  // laser_source.h, galvo_output.h, delay_timer.h, layer_mark.h
  v.Keep(InputByte);
  v.Keep(GalvoPosX).Keep(GalvoPosY).Keep(GalvoOutputRefused).Keep(GalvoHeldBeyond);
  v.Keep(DelayTimerStamp);
  v.Keep(LayerMarks).Keep(LayerCount).Keep(CurrentLayer).Keep(LastMarkTime).Keep(MarkError);
  return v;
}();

// Releases through the system's own unbinding, each library as its device type does it, so
// the loader's counts stay balanced; Tralux, which the program keeps, is released by hand.
void ReleaseHardwareLibraries() {
  for (BYTE device : {kDevicePci6208, kDeviceYag}) {
    ActiveDeviceType = device;
    BindHardwareLibraries(0);
  }
  if (TraluxModule) FreeLibrary(TraluxModule);
}

std::int64_t stopPressedAt = kNotPressed;

}  // namespace

void StopAtTick(std::int64_t tick) {
  stopPressedAt = kNotPressed;
  win::SetVirtualClockAlarm(
      tick,
      [](void*) {
        stopPressedAt = win::PerfCounter();
        MarkingRun::AskStop();
      },
      nullptr);
}

std::int64_t StopPressedAt() { return stopPressedAt; }

void ResetEngineGlobals() {
  win::SetVirtualClockAlarm(0, nullptr, nullptr);
  stopPressedAt = kNotPressed;
  ResetDocumentGlobals();
  ReleaseHardwareLibraries();
  for (CLayerMark*& engine : LayerMarks) {
    delete engine;
    engine = nullptr;
  }
  delete SystemParameters;
  kEngineStart.Restore();
  ResetLaserSourcesForTests();
  ResetMarkingRunForTests();
  // A run that failed to lower it leaves the next test raised.
  SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
  FailRunAllocationAfter(-1);
  ForgetToldPenValues();
  InstallClassLibraryWindowSide();
  // Message rounds inside a walk are spaced by counter time since the last one: moving the
  // clock past that spacing lets a test's first walk process messages as in a new process.
  if (win::IsVirtualClock()) win::AdvanceVirtualClock(win::kPerfFrequency);
}

}  // namespace testsupport
