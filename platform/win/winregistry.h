// The registry keys under HKEY_LOCAL_MACHINE, kept in one text file "Registry.txt" in the
// program folder. Key paths ("Software\KVL\Hardware") and value names compare without case
// and keep their spelling and order; every change rewrites the file atomically.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

class RegistryStore {
 public:
  // The process-wide store, loaded from the program folder on first use.
  static RegistryStore& Instance();
  // Drops what is cached so the next call reloads the file (tests).
  static void Reset();

  bool KeyExists(std::string_view key) const;
  // Creates the key and its parents; false when the file cannot be written.
  bool CreateKey(std::string_view key);
  bool DeleteKey(std::string_view key);
  bool ValueExists(std::string_view key, std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view key, std::string_view name) const;
  // Creates the key when missing; false when the file cannot be written.
  bool WriteString(std::string_view key, std::string_view name, std::string_view value);
  bool DeleteValue(std::string_view key, std::string_view name);
  std::vector<std::string> ValueNames(std::string_view key) const;
  std::vector<std::string> SubKeyNames(std::string_view key) const;

 private:
  RegistryStore() = default;
  struct Impl;
};

}  // namespace win
