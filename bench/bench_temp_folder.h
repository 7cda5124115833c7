// The temporary folder the benchmarks generate their input files into, removed at exit.
#pragma once

#include <unistd.h>

#include <filesystem>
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

}  // namespace benchfiles
