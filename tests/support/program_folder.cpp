/*
 * Gives each test program its own temporary program folder, holding symlinks to the build's shared
 * libraries, and points BREVIX_PROGRAM_DIR at it. ProgramFolder makes the folder on first use,
 * FreshProgramFolder swaps it for a new one, and ResetProgramFolder empties it down to the links.
 * One process-wide name string is shared by all of them and by the static remover that deletes the
 * folder at exit.
 */
#include "tests/support/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/win/winencoding.h"
#include "platform/win/winpath.h"

namespace fs = std::filesystem;

namespace testsupport {
namespace {

std::string& FolderName() {
  static auto* folder = new std::string();  // never destroyed: the remover reads it at exit
  return *folder;
}

void LinkLibraries(const fs::path& folder) {
  // Only .so files are linked, and each link keeps the library's own file name.
  for (const auto& entry : fs::directory_iterator(BREVIX_BIN_DIR)) {
    if (entry.path().extension() == ".so")
      fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
}

void RemoveFolder() {
  if (!FolderName().empty() && !std::getenv("BREVIX_KEEP_TEST_DIR")) {
    // The error_code overload keeps a failed removal from throwing while the program is exiting.
    std::error_code ec;
    fs::remove_all(FolderName(), ec);
  }
}

// A death test's child runs the test again in a process of its own and ends without the
// remover: its folder goes inside the parent's current one, which the parent removes.
constexpr const char* kParentFolderVariable = "BREVIX_TEST_PARENT_FOLDER";

fs::path FolderBase() {
  const char* parent = std::getenv(kParentFolderVariable);
  std::error_code ec;
  // An unset, empty or missing parent folder falls back to the system temporary directory.
  if (parent && *parent && fs::is_directory(parent, ec)) return parent;
  return fs::temp_directory_path();
}

void MakeFolder() {
  std::string pattern = (FolderBase() / "brevix-test-XXXXXX").string();
  // mkdtemp replaces the trailing six X's in place, so pattern then holds the new folder's path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test program folder");
  FolderName() = pattern + "/";
  // This is set before any death-test child starts, so a child's FolderBase places its folder
  // inside this one.
  setenv(kParentFolderVariable, pattern.c_str(), 1);
  LinkLibraries(pattern);
  setenv("BREVIX_PROGRAM_DIR", FolderName().c_str(), 1);
  // This runs after BREVIX_PROGRAM_DIR names the new folder, so the platform layer forgets the old
  // one.
  win::ResetProgramFolder();
}

struct FolderRemover {
  ~FolderRemover() { RemoveFolder(); }
} remover;

}  // namespace

const std::string& ProgramFolder() {
  if (FolderName().empty()) MakeFolder();
  return FolderName();
}

void FreshProgramFolder() {
  RemoveFolder();
  MakeFolder();
}

void ResetProgramFolder() {
  const fs::path folder = ProgramFolder();
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Symlinks are kept, so the library links survive and need not be made again.
    if (!entry.is_symlink()) fs::remove_all(entry.path());
  }
}

std::string BuildBinFolder() { return BREVIX_BIN_DIR; }

std::string WriteRenamedFont(const std::string& relative, const std::string& family) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto replaceAll = [&](const std::string& from, const std::string& to) {
    for (auto at = data.find(from); at != std::string::npos; at = data.find(from, at))
      data.replace(at, from.size(), to);
  };
  const std::string original = "DejaVu Sans Mono";
  // The name tables keep their lengths, so the new name must have the old one's.
  if (family.size() != original.size()) throw std::invalid_argument("family: 16 characters");
  const std::string& name = family;
  replaceAll(original, name);
  auto wide = [](const std::string& s) {
    std::string w;
    // Each ASCII character becomes a zero byte followed by the character, the big-endian two-byte
    // form of the name.
    for (char c : s) w += std::string{'\0', c};
    return w;
  };
  // This second pass replaces the copies of the name stored in that two-byte form.
  replaceAll(wide(original), wide(name));
  WriteProgramFile(win::GbkToUtf8(relative), data);
  return data;
}

void WriteProgramFile(const std::string& relative, const std::string& data) {
  const fs::path path = fs::path(ProgramFolder()) / relative;
  // Missing parent folders are made first, so a path such as "a/b/c.txt" works in an emptied
  // folder.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A missing file leaves the stream unopened, so nothing is copied and the result is empty.
std::string ReadProgramFile(const std::string& relative) {
  std::ifstream in(fs::path(ProgramFolder()) / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
