/*
 * Loads the hardware libraries at run time and binds their exports to the global pointers that
 * every output and input calls through. BindHardwareLibraries takes the recursive lock, binds
 * Tralux whatever the device, then binds either the card library or the port library that the
 * active laser source names; with bind 0 it releases only the library of the source active at that
 * moment. A hardware library is first checked for the exports its device kind needs: a missing one
 * is reported, and the library is freed and its pointers cleared, so HardwareLibraryBound then
 * answers false and RefuseRunWithoutHardware refuses runs.
 */
#include "marking/hardware_libraries.h"

#include <initializer_list>
#include <string>

#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/marking_ui.h"
#include "platform/win/winlib.h"
#include "platform/win/winprocess.h"

HMODULE TraluxModule = nullptr;
TraluxProc TraluxReadPlt = nullptr;
TraluxProc TraluxReadAll = nullptr;

HMODULE WinIoModule = nullptr;
winio::InitWinIoFn WinIoInit = nullptr;
winio::FreeWinIoFn WinIoFree = nullptr;
winio::OutPortFn PortOut = nullptr;
winio::InPortFn PortIn = nullptr;
winio::CheckIoFn WinIoCheck = nullptr;

HMODULE PciDaskModule = nullptr;
pcidask::RegisterCardFn PciRegisterCard = nullptr;
pcidask::ReleaseCardFn PciReleaseCard = nullptr;
pcidask::DiReadPortFn PciReadInputPort = nullptr;
pcidask::AoWriteChannelFn PciWriteAnalog = nullptr;
pcidask::DoWritePortFn PciWriteOutputPort = nullptr;
pcidask::DoWriteLineFn PciWriteOutputLine = nullptr;
pcidask::DoReadLineFn PciReadOutputLine = nullptr;
pcidask::DoReadPortFn PciReadOutputPort = nullptr;

int HardwareBindResult = 0;

namespace {

// GetProcAddress gives null for an absent export, so an optional function stays null here and is
// tested before each call below.
template <typename Fn>
void Bind(Fn& pointer, HMODULE module, const char* name) {
  pointer = reinterpret_cast<Fn>(GetProcAddress(module, name));
}

void ReportLoadFailure() {
  marking_ui::ShowMessageBox("Error While Loading the dll !", "Serious Error");
}

// A library without a function the device kind needs would start silently and then drive
// nothing: it is refused with the function's name, and unloaded.
bool LacksFunction(HMODULE module, const char* library, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (GetProcAddress(module, name)) continue;
    const std::string text = std::string(library) + " 缺少函数 " + name + "，不能驱动硬件！";
    marking_ui::ShowMessageBox(text.c_str(), "Serious Error");
    return true;
  }
  return false;
}

void ForgetWinIo();
void ForgetPciDask();

// Tralux is loaded once and is optional: a failed load is not reported and leaves its two pointers
// null.
void BindTralux() {
  if (TraluxModule) return;
  TraluxModule = LoadLibrary("Tralux.dll");
  if (!TraluxModule) return;
  Bind(TraluxReadPlt, TraluxModule, "readplt");
  Bind(TraluxReadAll, TraluxModule, "readall");
}

// A module kept from an earlier call is reused and only rebound, so repeated binding does not load
// the library again.
int BindWinIo() {
  if (!WinIoModule) WinIoModule = LoadLibrary("winio.dll");
  if (!WinIoModule) {
    ReportLoadFailure();
    return kHardwareBindFailed;
  }
  // If GetVersionEx fails, this counts as not NT, so the "98" exports are required and bound
  // instead of the NT ones.
  const bool nt = IsWindowsNT();
  if (LacksFunction(WinIoModule, "winio.dll",
                    nt ? std::initializer_list<const char*>{"OutPort", "InPort"}
                       : std::initializer_list<const char*>{"OutPort98", "InPort98"})) {
    FreeLibrary(WinIoModule);
    ForgetWinIo();
    return kHardwareBindFailed;
  }
  // InitWinIo and check_io are not among the required names: each is bound and called only when
  // present, and only on NT.
  if (nt) {
    Bind(WinIoInit, WinIoModule, "InitWinIo");
    Bind(WinIoFree, WinIoModule, "FreeWinIo");
    Bind(PortOut, WinIoModule, "OutPort");
    Bind(PortIn, WinIoModule, "InPort");
    Bind(WinIoCheck, WinIoModule, "check_io");
    if (WinIoInit) WinIoInit();
    if (WinIoCheck) WinIoCheck();
  } else {
    Bind(PortOut, WinIoModule, "OutPort98");
    Bind(PortIn, WinIoModule, "InPort98");
  }
  return 0;
}

int BindPciDask() {
  if (!PciDaskModule) PciDaskModule = LoadLibrary("PCI-Dask.dll");
  if (!PciDaskModule) {
    ReportLoadFailure();
    return kHardwareBindFailed;
  }
  // DO_ReadLine and DO_ReadPort are not required, so those two pointers may stay null after a bind
  // that returns 0.
  if (LacksFunction(PciDaskModule, "PCI-Dask.dll",
                    {"Register_Card", "Release_Card", "DI_ReadPort", "AO_WriteChannel",
                     "DO_WritePort", "DO_WriteLine"})) {
    FreeLibrary(PciDaskModule);
    ForgetPciDask();
    return kHardwareBindFailed;
  }
  Bind(PciRegisterCard, PciDaskModule, "Register_Card");
  Bind(PciReleaseCard, PciDaskModule, "Release_Card");
  Bind(PciReadInputPort, PciDaskModule, "DI_ReadPort");
  Bind(PciWriteAnalog, PciDaskModule, "AO_WriteChannel");
  Bind(PciWriteOutputPort, PciDaskModule, "DO_WritePort");
  Bind(PciWriteOutputLine, PciDaskModule, "DO_WriteLine");
  Bind(PciReadOutputLine, PciDaskModule, "DO_ReadLine");
  Bind(PciReadOutputPort, PciDaskModule, "DO_ReadPort");
  if (PciRegisterCard) PciRegisterCard(1, 0);
  return 0;
}

// The pointers point into the library being unloaded: clearing them keeps a later
// output from calling into freed code.
void ForgetWinIo() {
  WinIoModule = nullptr;
  WinIoInit = nullptr;
  WinIoFree = nullptr;
  PortOut = nullptr;
  PortIn = nullptr;
  WinIoCheck = nullptr;
}

void ForgetPciDask() {
  PciDaskModule = nullptr;
  PciRegisterCard = nullptr;
  PciReleaseCard = nullptr;
  PciReadInputPort = nullptr;
  PciWriteAnalog = nullptr;
  PciWriteOutputPort = nullptr;
  PciWriteOutputLine = nullptr;
  PciReadOutputLine = nullptr;
  PciReadOutputPort = nullptr;
}

// The switch follows the source active now, so a library bound under another device type stays
// loaded. WinIoFree is called only on NT, the only place InitWinIo was called.
int Unbind() {
  switch (ActiveLaserSource().Library()) {
    case HardwareLibrary::Card:
      if (!PciDaskModule) break;
      if (PciReleaseCard) PciReleaseCard(0);
      FreeLibrary(PciDaskModule);
      ForgetPciDask();
      break;
    case HardwareLibrary::PortBoard:
      if (!WinIoModule) break;
      if (IsWindowsNT() && WinIoFree) WinIoFree();
      FreeLibrary(WinIoModule);
      ForgetWinIo();
      break;
    case HardwareLibrary::None:
      break;
  }
  return 0;
}

}  // namespace

bool IsWindowsNT() {
  OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionEx(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

std::recursive_mutex& HardwareLibraryLock() {
  static std::recursive_mutex lock;
  return lock;
}

int BindHardwareLibraries(int bind) {
  std::lock_guard guard(HardwareLibraryLock());
  // An unset device type becomes the PCI-6208 card before the source is asked for its library, so
  // binding and unbinding both pick a library.
  if (ActiveDeviceType == 0) ActiveDeviceType = kDevicePci6208;
  if (bind == 0) return Unbind();
  BindTralux();
  int result = 0;
  switch (ActiveLaserSource().Library()) {
    case HardwareLibrary::Card:
      result = BindPciDask();
      break;
    case HardwareLibrary::PortBoard:
      result = BindWinIo();
      break;
    case HardwareLibrary::None:
      break;
  }
  // Only a bind records its result; an unbind leaves the last bind's result in place, and a source
  // without a library records 0.
  HardwareBindResult = result;
  return result;
}

bool RefuseRunWithoutHardware() {
  if (HardwareLibraryBound()) return false;
  marking_ui::ShowMessageBox("没有可用的硬件驱动库，不能标刻。", "标刻");
  return true;
}

// Tralux does not count here: a source of kind None is never bound, so runs are refused for it.
bool HardwareLibraryBound() {
  switch (ActiveLaserSource().Library()) {
    case HardwareLibrary::Card:
      return PciDaskModule != nullptr;
    case HardwareLibrary::PortBoard:
      return WinIoModule != nullptr;
    case HardwareLibrary::None:
      break;
  }
  return false;
}
