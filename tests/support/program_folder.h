// A fresh program folder for every test: BREVIX_PROGRAM_DIR points at a new temporary
// folder that holds links to the libraries of the build's program folder.
#pragma once

#include <string>

namespace testsupport {

// The current test program folder (UTF-8, trailing '/').
const std::string& ProgramFolder();
// Replaces the program folder by a new one and removes the old one (kept when
// BREVIX_KEEP_TEST_DIR is set); the platform layer forgets the folder and the registry
// read from it. test_main does this before every test.
void FreshProgramFolder();
// Empties the folder again (keeping the library links); what the platform layer read from
// it stays cached until win::ResetProgramFolder.
void ResetProgramFolder();
// The build's own program folder, where the built libraries lie.
std::string BuildBinFolder();
// Writes a file below the program folder (path relative, '/' separated); makes folders.
void WriteProgramFile(const std::string& relative, const std::string& data);
// Reads a file below the program folder; empty when missing.
std::string ReadProgramFile(const std::string& relative);
// Writes a copy of DejaVu Sans Mono whose family is renamed to family (ASCII, exactly as
// long as "DejaVu Sans Mono"), so no configured font has its name; relative is GBK.
// Returns the file's bytes.
std::string WriteRenamedFont(const std::string& relative, const std::string& family);

}  // namespace testsupport
