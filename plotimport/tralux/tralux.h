// Tralux: the plot-import library the main program loads by name. readall lets the operator
// choose a plot file, has Quellon convert it to G-code and writes the hand-over files into
// the program folder. The COM entries are those of a library without COM classes.
#pragma once

#include <cstdint>

#include "platform/mfc/afxwin.h"

// Ordinals of the Windows library: 1 readall, 2 readplt, 3 DllCanUnloadNow,
// 4 DllGetClassObject, 5 DllRegisterServer. Its sixth export, the C runtime's low-level
// read under its own name, is not exported here: that name would take the place of the C
// library's read for every module of the process.
extern "C" {

// 1 when the hand-over files were written, 0 when cancelled or the conversion failed.
std::int32_t readall();
// Diagnostic variant for a given file name; always 1.
std::int32_t readplt(CString name);
HRESULT DllCanUnloadNow();
HRESULT DllGetClassObject(REFCLSID classId, REFIID interfaceId, void** object);
HRESULT DllRegisterServer();

}  // extern "C"
