// The class library's base classes (TObject, TComponent with its ownership tree), string
// lists, INI files and the registry, as the system's code uses them.
//
// Property convention of this layer: components, lists and files expose a property X as a
// getter X() and, where writable, a setter SetX(value); record-like helpers (TPoint, TRect,
// TPen, TBrush, TFont) have public fields; sub-objects are public pointers (Canvas, Pen);
// event handlers are public std::function members named OnXxx taking TObject* Sender.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/vcl_system.h"

// Root of the class tree; ClassName() is what code that tests a class by name reads.
class TObject {
 public:
  virtual ~TObject() = default;
  virtual AnsiString ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
 public:
  AnsiString ClassName() const override { return "TPersistent"; }
};

// A component belongs to its owner, which frees it (last owned first) when it is freed
// itself; freeing a component first takes it out of its owner's list.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  AnsiString ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return owner_; }
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name) { name_ = name; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  // The owned component of that name (without regard to case), or null.
  TComponent* FindComponent(const AnsiString& name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

 private:
  TComponent* owner_ = nullptr;
  AnsiString name_;
  int tag_ = 0;
  std::vector<TComponent*> components_;
};

// ---- String lists -----------------------------------------------------------------------

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Lines of text with an optional object each. Name=Value lines: the name is the text before
// the first '=', compared without regard to case. A sorted list keeps its lines in order
// without regard to case and refuses Insert; out-of-range indexes raise EStringListError.
class TStringList : public TPersistent {
 public:
  TStringList() = default;
  // A copy takes the lines and settings, not the OnChange of the list it copies.
  TStringList(const TStringList& other)
      : TPersistent(), lines_(other.lines_), sorted_(other.sorted_), duplicates_(other.duplicates_) {}
  TStringList& operator=(const TStringList& other) {
    Assign(other);
    return *this;
  }
  AnsiString ClassName() const override { return "TStringList"; }

  int Count() const { return static_cast<int>(lines_.size()); }
  const AnsiString& Strings(int index) const;
  void SetStrings(int index, const AnsiString& text);
  TObject* Objects(int index) const;
  void SetObjects(int index, TObject* object);
  int Add(const AnsiString& text);
  int AddObject(const AnsiString& text, TObject* object);
  void Insert(int index, const AnsiString& text);
  void InsertObject(int index, const AnsiString& text, TObject* object);
  void Delete(int index);
  void Exchange(int index1, int index2);
  void Clear();
  void AddStrings(const TStringList& other);
  void Assign(const TStringList& other);

  // Index of the line equal to text without regard to case, -1 when none.
  int IndexOf(const AnsiString& text) const;
  // Sorted lists only: true when found; index is where the text is or would go.
  bool Find(const AnsiString& text, int& index) const;

  // The name of line index: the text before its first '=', empty when it has none.
  AnsiString Names(int index) const;
  AnsiString ValueFromIndex(int index) const;
  // Index of the first line whose name equals name without regard to case, -1 when none.
  int IndexOfName(const AnsiString& name) const;
  // Value of the first line of that name, empty when none.
  AnsiString Values(const AnsiString& name) const;
  // A non-empty value replaces the line of that name by name=value or appends it; an empty
  // value deletes the line.
  void SetValues(const AnsiString& name, const AnsiString& value);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  void Sort();

  // Called after every change of the lines (lists of controls repaint through it).
  TNotifyEvent OnChange;

  // Every line followed by CR LF.
  AnsiString Text() const;
  // Splits at CR LF, LF or CR.
  void SetText(const AnsiString& text);
  // System path (resolved); EFOpenError / EFCreateError when the file cannot be read or
  // written. Saving goes through a temporary file, so a failure leaves the old file whole.
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName) const;

 private:
  struct Line {
    AnsiString text;
    TObject* object = nullptr;
  };
  void CheckIndex(int index) const;
  void Changed();
  int InsertSorted(const AnsiString& text, TObject* object);

  std::vector<Line> lines_;
  bool sorted_ = false;
  TDuplicates duplicates_ = dupIgnore;
};

using TStrings = TStringList;

// ---- INI files --------------------------------------------------------------------------

// A profile file as the platform knows it: [Section] headers and Key=Value lines; section
// and key names compare without regard to case and keep their spelling and order. Nothing
// is cached: every read parses the file, every write rewrites it at once through a temporary
// file. A missing or garbled file reads as empty. The name is a system path (resolved).
struct ParsedIni;

class TIniFile : public TObject {
 public:
  explicit TIniFile(const AnsiString& fileName);
  AnsiString ClassName() const override { return "TIniFile"; }
  const AnsiString& FileName() const { return fileName_; }

  // The value with blanks trimmed and one pair of enclosing quotes removed.
  AnsiString ReadString(const AnsiString& section, const AnsiString& ident,
                        const AnsiString& fallback) const;
  // Raises EIniFileException when the file cannot be written. Line breaks in names and
  // values become blanks (every lookup treats names alike), so a value cannot add lines
  // to the file.
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
  // Decimal or "0x" hexadecimal; the fallback when missing or not a number.
  int ReadInteger(const AnsiString& section, const AnsiString& ident, int fallback) const;
  void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
  // The fallback when missing or not a number.
  double ReadFloat(const AnsiString& section, const AnsiString& ident, double fallback) const;
  void WriteFloat(const AnsiString& section, const AnsiString& ident, double value);
  bool ReadBool(const AnsiString& section, const AnsiString& ident, bool fallback) const;
  void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);

  // Key names of a section, section names of the file, Name=Value lines of a section.
  void ReadSection(const AnsiString& section, TStringList* keys) const;
  void ReadSections(TStringList* sections) const;
  void ReadSectionValues(const AnsiString& section, TStringList* values) const;
  bool SectionExists(const AnsiString& section) const;
  bool ValueExists(const AnsiString& section, const AnsiString& ident) const;
  void EraseSection(const AnsiString& section);
  void DeleteKey(const AnsiString& section, const AnsiString& ident);
  // Writes are immediate; nothing to flush.
  void UpdateFile() {}

 private:
  // The parsed copy this object last checked against the file, and when.
  std::shared_ptr<const ParsedIni> Parsed() const;
  AnsiString fileName_;
  mutable std::shared_ptr<const ParsedIni> parsed_;
  mutable std::int64_t checkedNs_ = 0;
  mutable std::uint64_t checkedWrites_ = 0;
};

// ---- Registry ---------------------------------------------------------------------------

struct HKEY__;
using HKEY = HKEY__*;
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

// Access to the keys under HKEY_LOCAL_MACHINE (win::RegistryStore); other roots have no
// keys and cannot be opened. Key paths starting with '\' are taken from the root, others
// from the open key.
class TRegistry : public TObject {
 public:
  TRegistry() = default;
  AnsiString ClassName() const override { return "TRegistry"; }

  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root);
  const AnsiString& CurrentPath() const { return current_; }
  bool OpenKey(const AnsiString& key, bool canCreate);
  bool OpenKeyReadOnly(const AnsiString& key) { return OpenKey(key, false); }
  void CloseKey();
  bool KeyExists(const AnsiString& key) const;
  bool DeleteKey(const AnsiString& key);
  bool ValueExists(const AnsiString& name) const;
  // Empty text when the value is missing.
  AnsiString ReadString(const AnsiString& name) const;
  // ERegistryException when no key is open or the store cannot be written.
  void WriteString(const AnsiString& name, const AnsiString& value);
  bool DeleteValue(const AnsiString& name);
  void GetValueNames(TStringList* names) const;
  void GetKeyNames(TStringList* names) const;

 private:
  AnsiString FullPath(const AnsiString& key) const;
  bool HasKeys() const { return root_ == HKEY_LOCAL_MACHINE; }

  HKEY root_ = HKEY_CURRENT_USER;
  AnsiString current_;
  bool open_ = false;
};
