// dlopen by absolute path keeps the search path out of it: only the program folder counts.
#include "platform/win/winlib.h"

#include <dlfcn.h>

#include <string_view>

#include "platform/win/winpath.h"

namespace win {
namespace {

thread_local std::string lastError;

bool EndsWithDllNoCase(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'l' && (ext[3] | 0x20) == 'l';
}

}  // namespace

std::string LibraryPath(const char* name) {
  std::string file = name ? name : "";
  if (EndsWithDllNoCase(file)) file.replace(file.size() - 4, 4, ".so");
  if (file.empty() || file.front() != '/') file = ProgramFolder() + file;
  return ResolvePath(file);
}

std::string LastLibraryError() { return lastError; }

}  // namespace win

HMODULE LoadLibrary(const char* name) {
  if (!name || !*name) {
    win::lastError = "no library name";
    return nullptr;
  }
  void* handle = dlopen(win::LibraryPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    win::lastError = error ? error : "cannot load library";
    return nullptr;
  }
  win::lastError.clear();
  return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  dlerror();
  void* symbol = dlsym(module, name);
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) return FALSE;
  return dlclose(module) == 0 ? TRUE : FALSE;
}
