/*
 * Sets up, once per process, the program folder every harness works in: the folder
 * BREVIX_PROGRAM_DIR names, or a new temporary one removed at exit, filled with links to the
 * shared libraries beside the running program. The same first call sets ExePath from the
 * platform's program folder and installs a dialog hook that gives each dialog its default answer.
 * Harnesses then write input files into the folder and empty it between inputs, keeping the links,
 * while InputReader cuts the fuzz input into fields.
 */
#include "tests/support/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "document/globals.h"
#include "platform/vcl/vcl_ui_hook.h"
#include "platform/win/winpath.h"

namespace fs = std::filesystem;

namespace fuzzsupport {
namespace {

// Every dialog gets the answer nobody-there gives (Cancel, No, Abort or OK).
class DefaultAnswers : public vcl::UiHook {
 public:
  int Show(vcl::UiRequest& request) override { return vcl::DefaultAnswer(request); }
};

// Only a folder made here is owned; its removal runs when the function-local static is destroyed
// at exit, while a folder the caller named is left in place.
struct Folder {
  std::string path;
  bool owned = false;
  ~Folder() {
    std::error_code ec;
    if (owned) fs::remove_all(path, ec);
  }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// The libraries loaded by name (the Data Matrix kit) are found beside the program.
void LinkLibraries(const fs::path& folder) {
  std::error_code ec;
  const fs::path own = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (const auto& entry : fs::directory_iterator(own, ec)) {
    if (entry.path().extension() == ".so")
      fs::create_symlink(entry.path(), folder / entry.path().filename(), ec);
  }
}

void MakeFolder(Folder& folder) {
  const char* given = std::getenv("BREVIX_PROGRAM_DIR");
  if (given && *given) {
    folder.path = given;
  } else {
    std::string pattern = (fs::temp_directory_path() / "brevix-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a program folder");
    folder.path = pattern;
    folder.owned = true;
    setenv("BREVIX_PROGRAM_DIR", folder.path.c_str(), 1);
  }
  if (folder.path.back() != '/') folder.path += '/';
  LinkLibraries(folder.path);
  win::ResetProgramFolder();
  ExePath = win::ProgramFolder();
  // Static, as the hook object must outlive this call while the UI layer uses it.
  static DefaultAnswers answers;
  vcl::SetUiHook(&answers);
}

}  // namespace

const std::string& ProgramFolder() {
  Folder& folder = TheFolder();
  // An empty path means setup has not run yet; the first call does all of it.
  if (folder.path.empty()) MakeFolder(folder);
  return folder.path;
}

void WriteProgramFile(const std::string& relative, std::string_view data) {
  const fs::path path = fs::path(ProgramFolder()) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

void Check(bool condition, const char* harness, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "%s: %s\n", harness, what);
  // abort ends the process abnormally, which the fuzzer records as a crash, keeping the input.
  std::abort();
}

void ClearProgramFolder() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ProgramFolder(), ec))
    if (!entry.is_symlink()) fs::remove_all(entry.path(), ec);
}

std::string_view InputReader::Take(std::size_t count) {
  // Clamped to what is left: with 10 bytes and 8 already taken, Take(5) returns 2 bytes, and later
  // calls return empty views.
  if (count > size_ - at_) count = size_ - at_;
  const std::string_view part(reinterpret_cast<const char*>(data_ + at_), count);
  at_ += count;
  return part;
}

}  // namespace fuzzsupport

// Called by the fuzzer's driver before the first input.
extern "C" void BrevixFuzzPrepare() { fuzzsupport::ProgramFolder(); }
