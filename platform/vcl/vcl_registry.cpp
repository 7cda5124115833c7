// TRegistry over the process-wide registry store of the win layer.
#include "platform/vcl/vcl_classes.h"
#include "platform/win/winregistry.h"

namespace {

// "\A\\B\" -> "A\B": the store names keys without leading, trailing or doubled '\'.
AnsiString CleanKey(const AnsiString& key) {
  // The key is rebuilt one character at a time, so the result holds each kept character of the
  // input in order.
  AnsiString out;
  for (char c : key) {
    // A '\' is dropped at the start or right after another, so "\A\\B\" becomes "A\B\" here; the
    // trailing '\' goes in the loop below.
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

win::RegistryStore& Store() { return win::RegistryStore::Instance(); }

}  // namespace

void TRegistry::SetRootKey(HKEY root) {
  // Any open key is closed first, since current_ names a path under the old root.
  CloseKey();
  root_ = root;
}

AnsiString TRegistry::FullPath(const AnsiString& key) const {
  const bool absolute = !key.empty() && key[0] == '\\';
  // A key starting with '\', or any key while none is open, is taken from the root; otherwise it
  // is joined to current_, so current_ "Soft\App" with "Sub" gives "Soft\App\Sub".
  if (absolute || !open_ || current_.empty()) return CleanKey(key);
  return CleanKey(current_ + "\\" + key);
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  if (!HasKeys()) return false;
  const AnsiString path = FullPath(key);
  // A missing key opens only when canCreate is set and the store creates it; on failure current_
  // and open_ keep the key opened before.
  if (!Store().KeyExists(path) && !(canCreate && Store().CreateKey(path))) return false;
  current_ = path;
  open_ = true;
  return true;
}

void TRegistry::CloseKey() {
  current_.clear();
  open_ = false;
}

bool TRegistry::KeyExists(const AnsiString& key) const {
  return HasKeys() && Store().KeyExists(FullPath(key));
}

bool TRegistry::DeleteKey(const AnsiString& key) {
  return HasKeys() && Store().DeleteKey(FullPath(key));
}

bool TRegistry::ValueExists(const AnsiString& name) const {
  // Value calls act on current_ alone, so they need an open key and report false or empty without
  // one.
  return open_ && Store().ValueExists(current_, name);
}

AnsiString TRegistry::ReadString(const AnsiString& name) const {
  if (!open_) return AnsiString();
  // A missing value reads as an empty string, the same as a stored empty value or no open key.
  return Store().ReadString(current_, name).value_or(AnsiString());
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  // No open key and a refused write both throw, so a caller never loses a write without knowing.
  if (!open_ || !Store().WriteString(current_, name, value))
    throw ERegistryException("Failed to set data for '" + name + "'");
}

bool TRegistry::DeleteValue(const AnsiString& name) {
  return open_ && Store().DeleteValue(current_, name);
}

void TRegistry::GetValueNames(TStringList* names) const {
  names->Clear();
  if (!open_) return;
  for (const std::string& n : Store().ValueNames(current_)) names->Add(n);
}

void TRegistry::GetKeyNames(TStringList* names) const {
  names->Clear();
  if (!open_) return;
  for (const std::string& n : Store().SubKeyNames(current_)) names->Add(n);
}
