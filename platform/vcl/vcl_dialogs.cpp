// The common dialogs and the input query through the UI hook.
#include "platform/vcl/vcl_dialogs.h"

bool TOpenDialog::Execute() { return ExecuteAs(vcl::UiKind::OpenDialog); }

AnsiString TOpenDialog::WithDefaultExt(const AnsiString& name) const {
  // "report" with DefaultExt ".txt" or "txt" becomes "report.txt"; a name that already has an
  // extension is kept.
  if (defaultExt_.empty() || name.empty() || !ExtractFileExt(name).empty()) return name;
  const AnsiString ext = defaultExt_[0] == '.' ? defaultExt_.substr(1) : defaultExt_;
  return name + "." + ext;
}

bool TOpenDialog::Confirm(vcl::UiKind kind, const AnsiString& name) const {
  // Without a title the caption follows the kind: "Save As" for save and "Open" otherwise.
  const AnsiString caption = title_.empty() ? AnsiString(kind == vcl::UiKind::SaveDialog ? "Save As" : "Open") : title_;
  if (kind == vcl::UiKind::SaveDialog && options_.Contains(ofOverwritePrompt) && FileExists(name)) {
    const AnsiString text = name + " already exists.\nDo you want to replace it?";
    // Only Yes accepts the existing file; any other answer sends the loop in ExecuteAs back to the
    // dialog.
    return Application->MessageBox(text, caption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
  }
  if (kind == vcl::UiKind::OpenDialog && options_.Contains(ofFileMustExist) && !FileExists(name)) {
    const AnsiString text = name + "\nFile not found.\nPlease verify the correct file name was given.";
    Application->MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

// Shows the dialog until the user cancels or a name passes Confirm; on cancel FileName keeps its
// earlier value.
bool TOpenDialog::ExecuteAs(vcl::UiKind kind) {
  AnsiString proposal = fileName_;
  for (;;) {
    vcl::UiRequest request;
    request.kind = kind;
    request.caption = title_;
    // The filter string travels in the request's text field.
    request.text = filter_;
    request.component = this;
    request.value = proposal;
    if (vcl::ShowUi(request) == 0) return false;
    const AnsiString chosen = WithDefaultExt(request.value);
    if (Confirm(kind, chosen)) {
      fileName_ = chosen;
      return true;
    }
    proposal = chosen;  // the dialog comes back with the refused name
  }
}

bool TColorDialog::Execute() {
  vcl::UiRequest request;
  request.kind = vcl::UiKind::ColorDialog;
  request.component = this;
  request.color = color_;
  // On cancel the stored colour is left as it was.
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
  // On cancel value keeps the caller's proposal.
  if (vcl::ShowUi(request) == 0) return false;
  value = request.value;
  return true;
}
