// Comparison with golden files kept beside the tests (tests/<folder>/data/). With
// BREVIX_REGEN_GOLDENS=1 in the environment the golden file is written from the result
// instead (scripts/regen-goldens does this on purpose); review the change and commit it.
#pragma once

#include <string>

namespace testsupport {

bool RegeneratingGoldens();

// Text compared line by line; a difference fails the test with the first line that differs.
void ExpectGoldenLines(const std::string& goldenPath, const std::string& actual);
// Bytes compared whole; a difference fails the test with the first differing offset and
// the bytes around it in both.
void ExpectGoldenBytes(const std::string& goldenPath, const std::string& actual);

}  // namespace testsupport
