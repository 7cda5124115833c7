// The temporary folders of the benchmarks, removed at exit: the one they generate their
// input files into, and their program folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace benchfiles {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brevix-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline const TempFolder& Folder() {
  static const TempFolder folder;
  return folder;
}

// The benchmark's program folder (with its trailing '/'), made on first use and removed at
// exit: BREVIX_PROGRAM_DIR points at it, so settings, pens and undo snapshots go there.
inline const std::string& ProgramFolder() {
  static const TempFolder folder;
  static const std::string path = [] {
    const std::string made = folder.File("");
    if (made == "/") throw std::runtime_error("cannot make a program folder");
    setenv("BREVIX_PROGRAM_DIR", made.c_str(), 1);
    return made;
  }();
  return path;
}

// Links a file that lies beside this benchmark program (a simulated board, a library) into
// the program folder.
inline void LinkBesideProgram(const std::string& name) {
  const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::error_code ec;
  std::filesystem::create_symlink(bin / name, ProgramFolder() + name, ec);
}

}  // namespace benchfiles
