// Shared pieces of the fuzz harnesses: the temporary program folder every harness reads
// and writes in, and an answer for every dialog a reader may show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzsupport {

// The program folder (UTF-8, trailing '/'): BREVIX_PROGRAM_DIR when the caller set it (the
// fuzz script makes and removes it), else a new temporary folder removed at exit. The
// first call also installs the dialog answerer and sets ExePath.
const std::string& ProgramFolder();
// Writes a file below the program folder (path relative, '/' separated); makes folders.
void WriteProgramFile(const std::string& relative, std::string_view data);
// Removes everything below the program folder but the library links, so each input
// starts from nothing.
void ClearProgramFolder();

// Ends the run with the harness's name and what did not hold, for the fuzzer to keep.
void Check(bool condition, const char* harness, const char* what);

// Takes little-endian fields off the front of an input; zero once it is used up.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Word() {
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
  std::string_view Take(std::size_t count);
  std::string_view Rest() { return Take(size_ - at_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace fuzzsupport
