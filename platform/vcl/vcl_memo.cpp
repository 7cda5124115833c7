#include "platform/vcl/vcl_memo.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPainter>

#include <random>

#include "platform/vcl/vcl_hosted.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, vcl::MakeWidget()),
      lines_(std::make_unique<TStringList>()),
      font_(std::make_unique<TFont>()),
      Lines(lines_.get()),
      Font(font_.get()) {
  SetColor(clWindow);
  SetBounds(0, 0, 185, 89);
  lines_->OnChange = [this](TObject*) { Invalidate(); };
}

TMemo::~TMemo() = default;

AnsiString TMemo::Text() const {
  AnsiString text;
  for (int i = 0; i < lines_->Count(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines_->Strings(i);
  }
  return text;
}

void TMemo::PaintWidget(QPainter& painter) {
  painter.fillRect(0, 0, Width(), Height(), vcl::ToQColor(Color()));
  constexpr int kLineHeight = 16;
  for (int i = 0; i < lines_->Count() && i * kLineHeight < Height(); ++i)
    vcl::DrawCaption(painter, QRect(3, 2 + i * kLineHeight, Width() - 6, kLineHeight),
                     lines_->Strings(i), *Font, taLeftJustify, Enabled());
}

void TMaskEdit::SetPasswordChar(char c) {
  passwordChar_ = c;
  Edit()->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

namespace vcl {

AnsiString Sha256Hex(std::string_view data) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArray(data.data(), static_cast<qsizetype>(data.size())), QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

AnsiString RandomHex(int count) {
  static const char kDigits[] = "0123456789abcdef";
  std::random_device source;
  AnsiString text;
  for (int i = 0; i < count; ++i) {
    const unsigned byte = source() & 0xFF;
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace vcl
