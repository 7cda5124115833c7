/*
 * These list boxes and the combo box browse the filesystem, keeping names in GBK and converting to
 * UTF-8 only for the filesystem calls. A choice flows down a chain. The drive combo box's OnChange
 * sets DirList's directory. TDirectoryListBox then rebuilds its lines, sets FileList's directory
 * and runs its own OnChange. The file list refills from that folder through its mask. Paths are
 * kept with forward slashes and no trailing slash, and dot-named entries are never listed.
 */
#include "platform/vcl/vcl_filectrl.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/win/winencoding.h"

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// '*' any run, '?' one character, letter case ignored.
bool MatchesPattern(const std::string& name, const std::string& mask) {
  // When a character fails to match, the last '*' takes one more character and matching resumes
  // after it. Example: "a*.txt" against "ab.txt": the '*' first matches nothing, '.' fails against
  // 'b', then back moves on so the '*' covers "b" and ".txt" matches. Trailing stars may match
  // nothing.
  const std::string n = Lower(name), m = Lower(mask);
  std::size_t i = 0, j = 0, star = std::string::npos, back = 0;
  while (i < n.size()) {
    if (j < m.size() && (m[j] == '?' || m[j] == n[i])) {
      ++i, ++j;
    } else if (j < m.size() && m[j] == '*') {
      star = j++;
      back = i;
    } else if (star != std::string::npos) {
      j = star + 1;
      i = ++back;
    } else {
      return false;
    }
  }
  while (j < m.size() && m[j] == '*') ++j;
  return j == m.size();
}

// A mask may hold several patterns separated by ';' ("*.shx;*.znf").
bool MatchesMask(const std::string& name, const std::string& mask) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = mask.find(';', from);
    // With no ';' left, substr with npos takes the rest of the mask.
    const std::string pattern = mask.substr(from, end == std::string::npos ? end : end - from);
    // Empty segments are skipped, so a mask with no pattern in it matches nothing.
    if (!pattern.empty() && MatchesPattern(name, pattern)) return true;
    if (end == std::string::npos) return false;
    from = end + 1;
  }
}

// The entries of a folder (GBK names), sorted; none when it cannot be read.
std::vector<AnsiString> Entries(const AnsiString& folder, bool folders) {
  std::vector<AnsiString> out;
  std::error_code ec;
  // The error_code forms report errors instead of throwing. An unreadable folder skips the loop
  // and gives an empty list. An entry whose type can't be read is skipped, and a file listing
  // keeps only regular files.
  fs::directory_iterator it(win::GbkToUtf8(folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    const bool isFolder = it->is_directory(typeError);
    if (typeError || isFolder != folders) continue;
    if (!folders && !it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') continue;
    out.push_back(win::Utf8ToGbk(name));
  }
  // Sorted with the string's operator<, byte by byte on the GBK names.
  std::sort(out.begin(), out.end());
  return out;
}

AnsiString Join(const AnsiString& folder, const AnsiString& name) {
  // Joining to the root avoids a double slash: "/" and "usr" give "/usr".
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Example: "\home\x\" becomes "/home/x". "/" stays "/", and an empty path becomes "/".
AnsiString Normal(const AnsiString& path) {
  AnsiString p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p.empty() ? AnsiString("/") : p;
}

}  // namespace

TFileListBox::TFileListBox(TComponent* AOwner) : TListBox(AOwner) {}

void TFileListBox::SetMask(const AnsiString& mask) {
  mask_ = mask;
  Update();
}

void TFileListBox::SetDirectory(const AnsiString& directory) {
  directory_ = Normal(directory);
  Update();
}

// The list is rebuilt from scratch and nothing is left selected.
void TFileListBox::Update() {
  Items->Clear();
  for (const AnsiString& name : Entries(directory_, false))
    if (MatchesMask(name, mask_)) Items->Add(name);
  SetItemIndex(-1);
}

AnsiString TFileListBox::FileName() const {
  const int i = ItemIndex();
  if (i < 0 || i >= Items->Count()) return "";
  return Join(directory_, Items->Strings(i));
}

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TListBox(AOwner) {
  OnDblClick = [this](TObject*) { OpenLine(ItemIndex()); };
}

void TDirectoryListBox::SetDirectory(const AnsiString& directory) {
  directory_ = Normal(directory);
  Items->Clear();
  Items->Add("/");
  depth_ = 1;
  std::size_t from = 1;
  while (from < directory_.size()) {
    const std::size_t slash = directory_.find('/', from);
    const std::size_t end = slash == AnsiString::npos ? directory_.size() : slash;
    Items->Add(AnsiString(static_cast<std::size_t>(depth_), ' ') + directory_.substr(from, end - from));
    ++depth_;
    from = end + 1;
  }
  for (const AnsiString& name : Entries(directory_, true))
    Items->Add(AnsiString(static_cast<std::size_t>(depth_), ' ') + name);
  SetItemIndex(depth_ - 1);
  if (FileList) FileList->SetDirectory(directory_);
  if (OnChange) OnChange(this);
}

AnsiString TDirectoryListBox::LineDirectory(int index) const {
  if (index < 0 || index >= Items->Count()) return directory_;
  if (index >= depth_) {
    const AnsiString line = Items->Strings(index);
    return Join(directory_, line.substr(static_cast<std::size_t>(depth_)));
  }
  AnsiString path = "/";
  for (int i = 1; i <= index; ++i)
    path = Join(path, Items->Strings(i).substr(static_cast<std::size_t>(i)));
  return path;
}

void TDirectoryListBox::OpenLine(int index) {
  if (index < 0 || index >= Items->Count()) return;
  SetDirectory(LineDirectory(index));
}

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TComboBox(AOwner) {
  SetStyle(csDropDownList);
  UpdateDrives();
  OnChange = [this](TObject*) {
    if (DirList) DirList->SetDirectory(Drive());
  };
}

// The list is the root plus each subfolder of /media and /mnt; the root is selected.
void TDriveComboBox::UpdateDrives() {
  Items->Clear();
  Items->Add("/");
  for (const char* place : {"/media", "/mnt"})
    for (const AnsiString& name : Entries(place, true)) Items->Add(Join(place, name));
  SetItemIndex(0);
}

AnsiString TDriveComboBox::Drive() const {
  const int i = ItemIndex();
  // With nothing selected the drive is the root.
  return i < 0 || i >= Items->Count() ? AnsiString("/") : Items->Strings(i);
}
