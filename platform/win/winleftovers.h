// Leftovers of writes that were killed between making their temporary file and renaming it
// (WriteFileAtomic, winpath.h): found by the temporary name, removed at the next start.
#pragma once

#include <string_view>

namespace win {

// Temporary files younger than this may belong to a write of another instance under way.
inline constexpr int kLeftoverAgeSeconds = 2;

// Removes from folder the files of this user with WriteFileAtomic's temporary name that are
// at least kLeftoverAgeSeconds old and that no live write holds. Returns how many.
int RemoveWriteLeftovers(std::string_view folder);

}  // namespace win
