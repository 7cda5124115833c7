/*
 * Compares a test's output with a golden file and reports differences as non-fatal googletest
 * failures. Both comparisons go through GoldenOrWrite, which either rewrites the file from the
 * output and skips comparing (when BREVIX_REGEN_GOLDENS is "1"), or reads the file and fails when
 * it is missing. The callers then locate and show only the first difference.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace testsupport {
namespace {

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Writes the golden file when regenerating; otherwise reads it. False (after a failure)
// when there is nothing to compare with.
bool GoldenOrWrite(const std::string& path, const std::string& actual, std::string& golden) {
  if (RegeneratingGoldens()) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << actual;
    if (!out) ADD_FAILURE() << "cannot write the golden file " << path;
    // No comparison while regenerating: the test passes unless the write failed.
    return false;
  }
  if (ReadWhole(path, golden)) return true;
  ADD_FAILURE() << "no golden file " << path << " (BREVIX_REGEN_GOLDENS=1 writes it)";
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each '\n' and a final newline adds no empty line, so "a\nb" and "a\nb\n" compare
  // equal.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Hex(const std::string& bytes, std::size_t from, std::size_t count) {
  std::string out;
  char byte[4];
  for (std::size_t i = from; i < bytes.size() && i < from + count; ++i) {
    std::snprintf(byte, sizeof byte, "%02X ", static_cast<unsigned char>(bytes[i]));
    out += byte;
  }
  return out.empty() ? "(end)" : out;
}

}  // namespace

bool RegeneratingGoldens() {
  const char* value = std::getenv("BREVIX_REGEN_GOLDENS");
  // Exactly "1": values such as "true" or "yes" leave the goldens untouched.
  return value && std::string(value) == "1";
}

void ExpectGoldenLines(const std::string& goldenPath, const std::string& actual) {
  std::string golden;
  if (!GoldenOrWrite(goldenPath, actual, golden)) return;
  const std::vector<std::string> want = Lines(golden), got = Lines(actual);
  // Runs to the end of the longer text; past its last line the shorter side shows "(end)".
  for (std::size_t i = 0; i < want.size() || i < got.size(); ++i) {
    const std::string* w = i < want.size() ? &want[i] : nullptr;
    const std::string* g = i < got.size() ? &got[i] : nullptr;
    if (w && g && *w == *g) continue;
    ADD_FAILURE() << goldenPath << ": first difference at line " << i + 1 << " of "
                  << want.size() << "\n  golden: " << (w ? *w : "(end)")
                  << "\n  actual: " << (g ? *g : "(end)");
    return;
  }
}

void ExpectGoldenBytes(const std::string& goldenPath, const std::string& actual) {
  std::string golden;
  if (!GoldenOrWrite(goldenPath, actual, golden)) return;
  if (golden == actual) return;
  std::size_t at = 0;
  while (at < golden.size() && at < actual.size() && golden[at] == actual[at]) ++at;
  // Up to 8 bytes of context before the difference, and 24 bytes shown: at offset 100 both dumps
  // start at 92; at offset 3 they start at 0.
  const std::size_t from = at < 8 ? 0 : at - 8;
  ADD_FAILURE() << goldenPath << ": " << golden.size() << " bytes golden, " << actual.size()
                << " actual; first difference at offset " << at << "\n  golden from " << from
                << ": " << Hex(golden, from, 24) << "\n  actual from " << from << ": "
                << Hex(actual, from, 24);
}

}  // namespace testsupport
