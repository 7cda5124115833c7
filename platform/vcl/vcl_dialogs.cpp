// The common dialogs and the input query through the UI hook.
#include "platform/vcl/vcl_dialogs.h"

bool TOpenDialog::Execute() { return ExecuteAs(vcl::UiKind::OpenDialog); }

bool TOpenDialog::ExecuteAs(vcl::UiKind kind) {
  vcl::UiRequest request;
  request.kind = kind;
  request.caption = title_;
  request.text = filter_;
  request.component = this;
  request.value = fileName_;
  if (vcl::ShowUi(request) == 0) return false;
  fileName_ = request.value;
  return true;
}

bool TColorDialog::Execute() {
  vcl::UiRequest request;
  request.kind = vcl::UiKind::ColorDialog;
  request.component = this;
  request.color = color_;
  if (vcl::ShowUi(request) == 0) return false;
  color_ = request.color;
  return true;
}

bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
  vcl::UiRequest request;
  request.kind = vcl::UiKind::InputQuery;
  request.caption = caption;
  request.text = prompt;
  request.value = value;
  if (vcl::ShowUi(request) == 0) return false;
  value = request.value;
  return true;
}
