// The menu command "字体": the font manager, shown modally; the document stays as it is.
#include <memory>

#include "mainwindow/main_form.h"
#include "mainwindow/font_manager_form.h"

void TMainForm::mnuCHPointClick(TObject*) {
  auto dialog = std::make_unique<TfrmAddFont>(this);
  dialog->ShowModal();
}
