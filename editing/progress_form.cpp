#include "editing/progress_form.h"

#include "editing/import_colors.h"
#include "platform/vcl/vcl_form_building.h"

using forms::Make;

TfrmProgress* frmProgress = nullptr;

TfrmProgress::TfrmProgress(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmProgress");
  SetCaption("正在打开/导入文件");
  SetBounds(0, 0, 360, 220);
  statxtCap = Make<TStaticText>(this, this, "statxtCap", 8, 8, 336, 56);
  Panel1 = Make<TPanel>(this, this, "Panel1", 8, 72, 336, 110);
  cgaugProgress = Make<TCGauge>(this, Panel1, "cgaugProgress", 0, 0, 336, 110);
  cgaugProgress->SetAlign(alClient);
  cgaugProgress->SetKind(gkPie);
  cgaugProgress->SetForeColor(clYellow);
  cgaugProgress->SetBackColor(clSkyBlue);
  cgaugProgress->SetMaxValue(200);
  forms::CentreOnScreen(*this);
  DoCreate();
}

ProgressWindow::ProgressWindow(TComponent* owner, int maximum) {
  Close();
  frmProgress = new TfrmProgress(owner);
  frmProgress->cgaugProgress->SetMaxValue(maximum > 0 ? maximum : 0);
  frmProgress->Show();
}

ProgressWindow::~ProgressWindow() { Close(); }

void ProgressWindow::Close() {
  TfrmProgress* window = frmProgress;
  frmProgress = nullptr;
  delete window;
}
