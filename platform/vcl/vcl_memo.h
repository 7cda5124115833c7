// The multi-line memo and the masked edit of the class library: a memo the user types
// into, an edit that hides what is typed.
#pragma once

#include <memory>

#include "platform/vcl/vcl_stdctrls.h"

class QPlainTextEdit;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit; Lines holds one string a line and follows what the user types, and a
// change of Lines or Text from code shows at once. Every change of the text, typed or set
// from code, runs OnChange (setting the same text again does not). Enter types a line
// break; Tab moves the focus.
class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;
  AnsiString ClassName() const override { return "TMemo"; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle style);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap);
  // Bytes of GBK text the user may type, a line break counting two (CR LF); 0: no limit.
  // Typing or pasting past it keeps what fits on whole characters. Text set from code is
  // not cut.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length) { maxLength_ = length > 0 ? length : 0; }
  // The text as typed or set, lines separated by CR LF; after a change of Lines, the lines
  // joined by CR LF without one after the last line.
  AnsiString Text() const { return text_; }
  void SetText(const AnsiString& text);
  TNotifyEvent OnChange;

 protected:
  void BoundsChanged() override;

 private:
  class Editor;
  void LinesChanged();
  void Display(const AnsiString& text);
  void UserEdited();
  void KeepWithinLimit();
  void TextChanged(const AnsiString& text);

  std::unique_ptr<TStringList> lines_;
  std::unique_ptr<TFont> font_;
  Editor* edit_;
  AnsiString text_;
  bool readOnly_ = false;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
  int maxLength_ = 0;
  bool syncing_ = false;
  // Where the last edit of the document put its characters.
  int editFrom_ = 0, editAdded_ = 0;

 public:
  TStrings* const Lines;
  // Name, size, style and colour of the text.
  TFont* const Font;
};

// An edit that shows PasswordChar in place of every character when it is not 0; Text is
// what was typed.
class TMaskEdit : public TEdit {
 public:
  explicit TMaskEdit(TComponent* AOwner) : TEdit(AOwner) {}
  AnsiString ClassName() const override { return "TMaskEdit"; }
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char c);

 private:
  char passwordChar_ = 0;
};

namespace vcl {
// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
AnsiString Sha256Hex(std::string_view data);
// Count random bytes as hexadecimal digits, from the system's random source.
AnsiString RandomHex(int count);
}  // namespace vcl
