// Paths as the system builds them ("INI\System.Ini", GBK bytes, any letter case) resolved
// to names of this file system, and the program folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace win {

// The program folder in GBK with a trailing '/': BREVIX_PROGRAM_DIR when set, else the
// folder of the running executable.
std::string ProgramFolder();
// Forgets the cached program folder and the registry read from it (tests that change
// BREVIX_PROGRAM_DIR or empty the folder).
void ResetProgramFolder();

// Backslashes become '/', each element that exists is matched without regard to case,
// and the GBK name is converted to UTF-8. Elements that do not exist are kept as given,
// so a path to a file that is about to be created resolves too.
std::string ResolvePath(std::string_view path);
// A system path as a message names it (GBK kept): backslashes become '/' and a run of
// separators one, so a folder with its trailing separator and a name joined to it by
// another read as one path.
std::string DisplayPath(std::string_view path);

// Writes data to path through a temporary file beside it and a rename, so a failure or a
// crash leaves the old file whole. path is a system path (resolved here). False on failure.
bool WriteFileAtomic(std::string_view path, std::string_view data);
// The same for data made as it is written: produce hands its pieces in order to put, which
// writes each to the temporary file; false from either fails the write.
using FilePut = std::function<bool(std::string_view piece)>;
bool WriteFileAtomic(std::string_view path, const std::function<bool(const FilePut& put)>& produce);
// Writes all of data to fd, going on after interruptions and short writes; false on failure.
bool WriteAll(int fd, std::string_view data);
// Reads the whole file; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view path, std::string& data);

}  // namespace win
