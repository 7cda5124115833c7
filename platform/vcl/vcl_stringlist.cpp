// TStringList: lines with objects, Name=Value access, sorting without regard to case.
#include <algorithm>

#include "platform/vcl/vcl_classes.h"
#include "platform/win/winpath.h"

// Valid indexes run from 0 to Count()-1, so an empty list rejects every index; the message carries
// the rejected index.
void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

// Each mutating call below ends here once, so OnChange runs after the lines have already changed;
// calls that change nothing, such as Clear on an empty list, skip it.
void TStringList::Changed() {
  if (OnChange) OnChange(this);
}

const AnsiString& TStringList::Strings(int index) const {
  CheckIndex(index);
  return lines_[static_cast<std::size_t>(index)].text;
}

// A sorted list refuses replacement before the index is checked, since new text could break the
// CompareText order.
void TStringList::SetStrings(int index, const AnsiString& text) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  CheckIndex(index);
  lines_[static_cast<std::size_t>(index)].text = text;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  CheckIndex(index);
  return lines_[static_cast<std::size_t>(index)].object;
}

// Objects take no part in the order, so this is allowed on a sorted list too.
void TStringList::SetObjects(int index, TObject* object) {
  CheckIndex(index);
  lines_[static_cast<std::size_t>(index)].object = object;
  Changed();
}

int TStringList::Add(const AnsiString& text) { return AddObject(text, nullptr); }

// Returns the index the line landed at; on a sorted list that is where InsertSorted put it, or the
// existing match under dupIgnore.
int TStringList::AddObject(const AnsiString& text, TObject* object) {
  if (sorted_) return InsertSorted(text, object);
  lines_.push_back({text, object});
  Changed();
  return Count() - 1;
}

// Find gives the position: for a new text, the first line that sorts after it; for a duplicate, a
// matching line. dupIgnore returns that match unchanged and runs no OnChange, dupError throws, and
// dupAccept inserts before the equal lines, e.g. adding "B" to a,b,c gives a,B,b,c.
int TStringList::InsertSorted(const AnsiString& text, TObject* object) {
  int index = 0;
  if (Find(text, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EStringListError("String list does not allow duplicates");
  }
  lines_.insert(lines_.begin() + index, Line{text, object});
  Changed();
  return index;
}

void TStringList::Insert(int index, const AnsiString& text) { InsertObject(index, text, nullptr); }

void TStringList::InsertObject(int index, const AnsiString& text, TObject* object) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  // Unlike CheckIndex, Count() itself is allowed here and appends.
  if (index < 0 || index > Count())
    throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
  lines_.insert(lines_.begin() + index, Line{text, object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  lines_.erase(lines_.begin() + index);
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(lines_[static_cast<std::size_t>(index1)], lines_[static_cast<std::size_t>(index2)]);
  Changed();
}

void TStringList::Clear() {
  if (lines_.empty()) return;
  lines_.clear();
  Changed();
}

void TStringList::AddStrings(const TStringList& other) {
  const std::vector<Line> copy = other.lines_;  // other may be this list
  // Each line goes through AddObject, so a sorted list places and dedups every one, and OnChange
  // runs once per line.
  for (const Line& line : copy) AddObject(line.text, line.object);
}

// Copies texts and object pointers; assigning the list to itself returns without OnChange. On a
// sorted list OnChange runs twice, once from Sort and once here.
void TStringList::Assign(const TStringList& other) {
  if (&other == this) return;
  lines_ = other.lines_;
  if (sorted_) Sort();
  Changed();
}

int TStringList::IndexOf(const AnsiString& text) const {
  if (sorted_) {
    int index = 0;
    return Find(text, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (SameText(lines_[static_cast<std::size_t>(i)].text, text)) return i;
  return -1;
}

// Binary search that assumes the lines are already in CompareText order. Under dupAccept it keeps
// narrowing left after a match, so index ends at the first equal line; otherwise it stops at the
// match it hits. When nothing matches, index is the insertion point, e.g. "b" in a,c gives 1.
bool TStringList::Find(const AnsiString& text, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareText(lines_[static_cast<std::size_t>(mid)].text, text);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

// Splits at the first '=': "a=b=c" has name "a" and value "b=c"; a line without '=' gives an empty
// name and an empty value.
AnsiString TStringList::Names(int index) const {
  const AnsiString& s = Strings(index);
  const std::size_t eq = s.find('=');
  return eq == AnsiString::npos ? AnsiString() : s.substr(0, eq);
}

AnsiString TStringList::ValueFromIndex(int index) const {
  const AnsiString& s = Strings(index);
  const std::size_t eq = s.find('=');
  return eq == AnsiString::npos ? AnsiString() : s.substr(eq + 1);
}

// Compares names without regard to case and skips lines that have no '='; the first match wins.
int TStringList::IndexOfName(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const AnsiString& s = lines_[static_cast<std::size_t>(i)].text;
    const std::size_t eq = s.find('=');
    if (eq != AnsiString::npos && SameText(std::string_view(s).substr(0, eq), name)) return i;
  }
  return -1;
}

AnsiString TStringList::Values(const AnsiString& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? AnsiString() : ValueFromIndex(i);
}

// An empty value deletes the entry. A sorted list replaces by Delete then Add, so the new line
// takes its sorted place. The stored name is spelled as passed, not as the old line had it.
void TStringList::SetValues(const AnsiString& name, const AnsiString& value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(name + "=" + value);
  } else if (sorted_) {
    Delete(i);
    Add(name + "=" + value);
  } else {
    SetStrings(i, name + "=" + value);
  }
}

// Turning sorting on sorts first; turning it off keeps the current order.
void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  if (sorted) Sort();
  sorted_ = sorted;
}

// Stable, so lines that are equal without regard to case keep their order; OnChange runs even when
// nothing moved.
void TStringList::Sort() {
  std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
    return CompareText(a.text, b.text) < 0;
  });
  Changed();
}

// Every line, the last included, ends in "\r\n"; an empty list gives an empty string.
AnsiString TStringList::Text() const {
  AnsiString out;
  for (const Line& line : lines_) out += line.text + "\r\n";
  return out;
}

// Splits at "\r\n", a lone '\r' or a lone '\n'; a final terminator adds no empty line, and objects
// are dropped. "a\r\n\nb" gives "a", "", "b". OnChange runs once, from Sort when the list is
// sorted.
void TStringList::SetText(const AnsiString& text) {
  lines_.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines_.push_back({text.substr(start, i - start), nullptr});
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines_.push_back({text.substr(start), nullptr});
  if (sorted_) {
    Sort();
  } else {
    Changed();
  }
}

void TStringList::LoadFromFile(const AnsiString& fileName) {
  AnsiString data;
  // When the read fails, the list is left as it was.
  if (!win::ReadWholeFile(fileName, data)) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  SetText(data);
}

void TStringList::SaveToFile(const AnsiString& fileName) const {
  if (!win::WriteFileAtomic(fileName, Text()))
    throw EFCreateError("Cannot create file \"" + fileName + "\"");
}
