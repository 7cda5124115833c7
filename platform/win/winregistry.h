// The registry keys under HKEY_LOCAL_MACHINE, kept in one text file "Registry.txt" in the
// program folder. Key paths ("Software\KVL\Hardware") and value names compare without case
// and keep their spelling and order; every change rewrites the file atomically.
//
// File format (GBK text, one item a line): "[Software\KVL\Hardware]" opens a key (every key
// has its own line, parents first), "name=value" is a value of the key above it, lines that
// start with ';' are comments. In names and values '%', control characters and 0x7F are
// written as %XX, in names also '=' (and a leading '[' or ';'), so any byte string survives.
// Lines that fit none of this are skipped when the file is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// Bounds of a key path (Windows' own depth limit; the length counts the GBK bytes of the
// names and their separators). Longer paths cannot be created, and such keys of the file
// are skipped with their values.
inline constexpr std::size_t kMaxRegistryKeyDepth = 512;
inline constexpr std::size_t kMaxRegistryKeyPathLength = 4096;

class RegistryStore {
 public:
  // The process-wide store, loaded from the program folder on first use.
  static RegistryStore& Instance();
  // Drops what is cached so the next call reloads the file (tests).
  static void Reset();

  // Key paths are relative to HKEY_LOCAL_MACHINE; leading, trailing and doubled
  // backslashes are ignored, and "" is the root.
  bool KeyExists(std::string_view key) const;
  // Creates the key and its parents; false when the path is out of bounds or the file
  // cannot be written.
  bool CreateKey(std::string_view key);
  // Deletes the key with its sub-keys; false when it does not exist, is the root, or the
  // file cannot be written.
  bool DeleteKey(std::string_view key);
  bool ValueExists(std::string_view key, std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view key, std::string_view name) const;
  // Creates the key when missing; false when its path is out of bounds or the file cannot
  // be written.
  bool WriteString(std::string_view key, std::string_view name, std::string_view value);
  bool DeleteValue(std::string_view key, std::string_view name);
  std::vector<std::string> ValueNames(std::string_view key) const;
  std::vector<std::string> SubKeyNames(std::string_view key) const;

  // The registry file (GBK, resolved by the path layer).
  static std::string FilePath();

 private:
  RegistryStore() = default;
  // A change that fails to reach the file is undone, so memory always matches the file.
  struct Impl;
  static Impl& State();
};

}  // namespace win
