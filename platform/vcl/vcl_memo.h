// The multi-line memo and the masked edit of the class library, as far as the about box
// uses them: a memo that shows its lines, an edit that hides what is typed.
#pragma once

#include <memory>

#include "platform/vcl/vcl_stdctrls.h"

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text; Lines holds one string a line.
class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;
  AnsiString ClassName() const override { return "TMemo"; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle style) { scrollBars_ = style; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap) { wordWrap_ = wrap; }
  // Characters the user may type; 0: no limit. Text set from code is not cut.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length) { maxLength_ = length > 0 ? length : 0; }
  // The lines joined by CR LF, without one after the last line.
  AnsiString Text() const;
  void SetText(const AnsiString& text) { lines_->SetText(text); }

 protected:
  void PaintWidget(QPainter& painter) override;

 private:
  std::unique_ptr<TStringList> lines_;
  std::unique_ptr<TFont> font_;
  bool readOnly_ = false;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
  int maxLength_ = 0;

 public:
  TStrings* const Lines;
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
