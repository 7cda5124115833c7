// The menu command "字体": the font manager, shown modally; the document stays as it is.
#include <memory>

#include "mainwindow/main_form.h"
#include "textgeom/font_manager.h"

void TMainForm::mnuCHPointClick(TObject*) {
  auto dialog = std::make_unique<TfrmAddFont>(this);
  dialog->ShowModal();
}
