// Libraries loaded at run time by their Windows names: "name.dll" is the file "name.so" in
// the program folder, found without regard to case and opened by absolute path.
#pragma once

#include <string>

#include "platform/win/wintypes.h"

// Null when the file is missing or cannot be loaded. A name without ".dll" is a path relative
// to the program folder (an absolute path is taken as it is).
HMODULE LoadLibrary(const char* name);
// Null when module is null or has no such export.
FARPROC GetProcAddress(HMODULE module, const char* name);
// FALSE when module is null or cannot be unloaded.
BOOL FreeLibrary(HMODULE module);

namespace win {

// The file LoadLibrary opens for name (UTF-8, resolved), whether or not it exists.
std::string LibraryPath(const char* name);
// Whether the file is a whole 64-bit ELF object: its header, and every segment and section it
// names, inside the file. LoadLibrary loads nothing else; why says what was wrong.
bool IsWholeElfObject(const std::string& path, std::string& why);
// The loader's message for the last failed LoadLibrary of this thread; empty when none.
std::string LastLibraryError();

}  // namespace win
