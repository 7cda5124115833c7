// A fresh program folder for a test process: BREVIX_PROGRAM_DIR points at a new temporary
// folder that holds links to the libraries of the build's program folder.
#pragma once

#include <string>

namespace testsupport {

// The current test program folder (UTF-8, trailing '/').
const std::string& ProgramFolder();
// Empties the folder again (keeping the library links) and forgets cached state of the
// platform layers that read it.
void ResetProgramFolder();
// The build's own program folder, where the built libraries lie.
std::string BuildBinFolder();
// Writes a file below the program folder (path relative, '/' separated); makes folders.
void WriteProgramFile(const std::string& relative, const std::string& data);
// Reads a file below the program folder; empty when missing.
std::string ReadProgramFile(const std::string& relative);

}  // namespace testsupport
