#include "platform/vcl/vcl_filectrl.h"

#include <algorithm>
#include <filesystem>

#include "platform/vcl/vcl_system.h"
#include "platform/win/winencoding.h"
#include "platform/win/winpath.h"

namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' and '?' wildcards, ASCII case ignored.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip)
      if (MatchesPattern(name.substr(skip), pattern.substr(1))) return true;
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && Fold(pattern[0]) != Fold(name[0])) return false;
  return MatchesPattern(name.substr(1), pattern.substr(1));
}

bool MatchesMask(const AnsiString& name, const AnsiString& mask) {
  std::size_t from = 0;
  while (from <= mask.size()) {
    std::size_t end = mask.find(';', from);
    if (end == AnsiString::npos) end = mask.size();
    const AnsiString pattern = Trim(mask.substr(from, end - from));
    // "*.*" matches every name, also one without a point, as the class library does.
    if (pattern == "*.*" || (!pattern.empty() && MatchesPattern(name, pattern))) return true;
    from = end + 1;
  }
  return false;
}

AnsiString WithSeparator(AnsiString folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

// The GBK names of a folder's entries that are (or are not) folders, sorted without case.
std::vector<AnsiString> Entries(const AnsiString& folder, bool folders) {
  std::vector<AnsiString> names;
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(win::ResolvePath(folder), ec)) {
    std::error_code kind;
    if (entry.is_directory(kind) != folders) continue;
    if (!folders && !entry.is_regular_file(kind)) continue;
    const std::string utf8 = entry.path().filename().string();
    const AnsiString gbk = win::Utf8ToGbk(utf8);
    if (win::GbkToUtf8(gbk) == utf8) names.push_back(gbk);
  }
  std::sort(names.begin(), names.end(),
            [](const AnsiString& a, const AnsiString& b) { return CompareText(a, b) < 0; });
  return names;
}

}  // namespace

TFileListBox::TFileListBox(TComponent* AOwner) : TListBox(AOwner) {}

void TFileListBox::SetMask(const AnsiString& mask) {
  mask_ = mask;
  Update();
}

void TFileListBox::SetDirectory(const AnsiString& directory) {
  directory_ = WithSeparator(directory);
  Update();
}

void TFileListBox::Update() {
  Items->Clear();
  if (directory_.empty()) return;
  for (const auto& name : Entries(directory_, false))
    if (MatchesMask(name, mask_)) Items->Add(name);
}

AnsiString TFileListBox::FileName() const {
  const int index = ItemIndex();
  if (index < 0 || index >= Items->Count()) return AnsiString();
  return directory_ + Items->Strings(index);
}

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TListBox(AOwner) {
  OnDblClick = [this](TObject*) { OpenItem(ItemIndex()); };
}

void TDirectoryListBox::SetDirectory(const AnsiString& directory) {
  directory_ = WithSeparator(directory);
  Items->Clear();
  if (directory_ != "/") Items->Add("..");
  for (const auto& name : Entries(directory_, true)) Items->Add(name);
  if (fileList_) fileList_->SetDirectory(directory_);
}

void TDirectoryListBox::SetFileList(TFileListBox* list) {
  fileList_ = list;
  if (fileList_ && !directory_.empty()) fileList_->SetDirectory(directory_);
}

void TDirectoryListBox::OpenItem(int index) {
  if (index < 0 || index >= Items->Count()) return;
  const AnsiString name = Items->Strings(index);
  if (name != "..") {
    SetDirectory(directory_ + name);
    return;
  }
  AnsiString parent = directory_.substr(0, directory_.size() - 1);
  const std::size_t cut = parent.find_last_of("/\\");
  SetDirectory(cut == AnsiString::npos ? AnsiString("/") : parent.substr(0, cut + 1));
}

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TComboBox(AOwner) {
  SetStyle(csDropDownList);
  Items->Add("/");
  SetItemIndex(0);
  OnChange = [this](TObject*) {
    if (dirList_ && ItemIndex() >= 0) dirList_->SetDirectory(Items->Strings(ItemIndex()));
  };
}
