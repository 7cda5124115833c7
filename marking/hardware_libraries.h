// The libraries the hardware is reached through, loaded at run time as the laser source of
// ActiveDeviceType asks (CLaserSource::Library): the port-access library "winio.dll" (port
// board: YAG, fibre, CO2) or the card library "PCI-Dask.dll" (PCI-6208), and, whatever the
// device, the plot-import library Tralux.
// Every output and input operation calls through the pointers bound here.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/pcidask/pcidask_api.h"
#include "platform/win/wintypes.h"
#include "platform/winio/winio_api.h"

// Tralux's exports: no arguments, the result in the low byte (readall: 1 written, 0 not).
using TraluxProc = std::int32_t (*)();

extern HMODULE TraluxModule;
extern TraluxProc TraluxReadPlt;
extern TraluxProc TraluxReadAll;

extern HMODULE WinIoModule;
extern winio::InitWinIoFn WinIoInit;
extern winio::FreeWinIoFn WinIoFree;
extern winio::OutPortFn PortOut;
extern winio::InPortFn PortIn;
extern winio::CheckIoFn WinIoCheck;

extern HMODULE PciDaskModule;
extern pcidask::RegisterCardFn PciRegisterCard;
extern pcidask::ReleaseCardFn PciReleaseCard;
extern pcidask::DiReadPortFn PciReadInputPort;
extern pcidask::AoWriteChannelFn PciWriteAnalog;
extern pcidask::DoWritePortFn PciWriteOutputPort;
extern pcidask::DoWriteLineFn PciWriteOutputLine;
extern pcidask::DoReadLineFn PciReadOutputLine;
extern pcidask::DoReadPortFn PciReadOutputPort;

// Result of the last binding with bind = 1: 0, or -10 when the hardware library could not
// be loaded or lacks a function the device kind needs. Kept so that a run can tell that its outputs reached no hardware.
extern int HardwareBindResult;

inline constexpr int kHardwareBindFailed = -10;

// True when the operating system reports the Windows NT family.
bool IsWindowsNT();
// bind = 1 loads and binds (Tralux, then the library of the device type), bind = 0
// releases the hardware library. 0, or -10 when a hardware library cannot be loaded.
int BindHardwareLibraries(int bind);
// True when the library of ActiveDeviceType's source is bound, so outputs reach the hardware.
bool HardwareLibraryBound();
// Every marking run asks this first: while no library drives the hardware it tells the user
// and returns true, and the run is refused (nothing marked, nothing counted).
bool RefuseRunWithoutHardware();

// Held by every thread other than the window thread while it calls a library function,
// and by the binding and unbinding, so a worker never reads through a pointer being
// changed or a library being freed. The window thread's own calls need no lock: the
// libraries serialise their exports themselves.
std::recursive_mutex& HardwareLibraryLock();
