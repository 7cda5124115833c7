// The registry file: every key and value read, then one value written (which copies the
// tree and writes the file again) and the file read back.
#include "platform/win/winregistry.h"
#include "tests/support/fuzz_support.h"

namespace {

// Breadth first, so a deep chain of keys costs no stack here.
std::size_t ReadAll(win::RegistryStore& store) {
  std::vector<std::string> keys{""};
  std::size_t values = 0;
  for (std::size_t i = 0; i < keys.size() && i < 20000; ++i) {
    for (const std::string& name : store.ValueNames(keys[i])) {
      store.ReadString(keys[i], name);
      ++values;
    }
    for (const std::string& sub : store.SubKeyNames(keys[i]))
      keys.push_back(keys[i].empty() ? sub : keys[i] + '\\' + sub);
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::WriteProgramFile("Registry.txt", {reinterpret_cast<const char*>(data), size});
  win::RegistryStore::Reset();
  win::RegistryStore& store = win::RegistryStore::Instance();
  ReadAll(store);
  store.WriteString("Software\\Fuzz", "Written", "1");
  win::RegistryStore::Reset();
  ReadAll(store);
  fuzzsupport::ClearProgramFolder();
  win::RegistryStore::Reset();
  return 0;
}
