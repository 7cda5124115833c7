// dlopen by absolute path keeps the search path out of it: only the program folder counts.
#include "platform/win/winlib.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstdint>
#include <fstream>
#include <string_view>

#include "platform/win/winpath.h"

namespace win {
namespace {

// Kept per thread, so one thread's failure never overwrites what another thread reads through
// LastLibraryError.
thread_local std::string lastError;

bool EndsWithDllNoCase(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  // OR with 0x20 folds ASCII upper case, so "X.DLL" and "x.Dll" both match.
  return ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'l' && (ext[3] | 0x20) == 'l';
}

// a + b <= limit without overflow.
bool Within(std::uint64_t a, std::uint64_t b, std::uint64_t limit) {
  // Written as a subtraction so the sum cannot wrap: an a near 2^64 plus a small b would wrap
  // below limit, but here a <= limit fails first.
  return a <= limit && b <= limit - a;
}

template <typename T>
bool ReadAt(std::ifstream& file, std::uint64_t at, T& out) {
  // A short read fails the stream and gives false, so a structure cut off by the end of the file
  // is caught.
  file.seekg(static_cast<std::streamoff>(at));
  return static_cast<bool>(file.read(reinterpret_cast<char*>(&out), sizeof out));
}

// Every segment and section a loader would map or read lies inside the file. A truncated
// library passes dlopen's own checks and then faults (SIGBUS) when a page past the end of
// the file is touched.
bool WholeElfObject(std::ifstream& file, std::uint64_t size, std::string& why) {
  Elf64_Ehdr h{};
  if (size < sizeof h || !ReadAt(file, 0, h) || std::string_view(reinterpret_cast<const char*>(h.e_ident), 4) != ELFMAG) {
    why = "not an ELF object";
    return false;
  }
  if (h.e_ident[EI_CLASS] != ELFCLASS64 || h.e_ident[EI_DATA] != ELFDATA2LSB) {
    why = "not a 64-bit little-endian ELF object";
    return false;
  }
  // Entries are read at the fixed size of the structure, so their declared size must match.
  // e_phnum is 16 bits, so the product cannot overflow.
  if (h.e_phnum > 0 && (h.e_phentsize != sizeof(Elf64_Phdr) ||
                        !Within(h.e_phoff, std::uint64_t{h.e_phnum} * sizeof(Elf64_Phdr), size))) {
    why = "program headers past the end of the file";
    return false;
  }
  for (std::uint16_t i = 0; i < h.e_phnum; ++i) {
    Elf64_Phdr p{};
    if (!ReadAt(file, h.e_phoff + std::uint64_t{i} * sizeof p, p) || !Within(p.p_offset, p.p_filesz, size)) {
      why = "a segment past the end of the file";
      return false;
    }
  }
  if (h.e_shnum > 0 && (h.e_shentsize != sizeof(Elf64_Shdr) ||
                        !Within(h.e_shoff, std::uint64_t{h.e_shnum} * sizeof(Elf64_Shdr), size))) {
    why = "section headers past the end of the file";
    return false;
  }
  for (std::uint16_t i = 0; i < h.e_shnum; ++i) {
    Elf64_Shdr sh{};
    // SHT_NOBITS sections take no bytes in the file, so their offset and size are not checked.
    if (!ReadAt(file, h.e_shoff + std::uint64_t{i} * sizeof sh, sh) ||
        (sh.sh_type != SHT_NOBITS && !Within(sh.sh_offset, sh.sh_size, size))) {
      why = "a section past the end of the file";
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsWholeElfObject(const std::string& path, std::string& why) {
  // Opened at the end, so tellg gives the file size.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    why = "cannot open";
    return false;
  }
  const std::streamoff size = file.tellg();
  if (size < 0) {
    why = "cannot read";
    return false;
  }
  return WholeElfObject(file, static_cast<std::uint64_t>(size), why);
}

std::string LibraryPath(const char* name) {
  std::string file = name ? name : "";
  // "Drv.DLL" becomes "Drv.so". A name not starting with '/' is then appended to ProgramFolder().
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
  const std::string path = win::LibraryPath(name);
  std::string why;
  if (!win::IsWholeElfObject(path, why)) {
    win::lastError = path + ": " + why;
    return nullptr;
  }
  // RTLD_NOW binds every symbol at load, so an unresolved one fails here and not at a first call.
  // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    win::lastError = error ? error : "cannot load library";
    return nullptr;
  }
  // A success empties the message, so LastLibraryError describes only a failure that came last.
  win::lastError.clear();
  return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  // Clears any pending loader error before the look-up.
  dlerror();
  void* symbol = dlsym(module, name);
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) return FALSE;
  // dlclose returns 0 on success.
  return dlclose(module) == 0 ? TRUE : FALSE;
}
