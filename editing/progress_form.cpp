/*
 * Builds the progress window and wraps its pie gauge as a ProgressMeter, which the form owns and
 * hands out through Gauge(). ProgressWindow owns the window named by frmProgress: it closes any
 * earlier window before creating a new one, so at most one exists.
 */
#include "editing/progress_form.h"

#include <algorithm>

#include "editing/import_colors.h"
#include "platform/vcl/vcl_form_building.h"

using forms::Make;

TfrmProgress* frmProgress = nullptr;

namespace {

// The total becomes the gauge's maximum, never below its minimum; the gauge holds the
// count done at its maximum.
class FormGauge : public ProgressMeter {
 public:
  explicit FormGauge(TCGauge* gauge) : gauge_(gauge) {}
  void SetTotal(std::int32_t total) override { gauge_->SetMaxValue(std::max(total, gauge_->MinValue())); }
  void SetDone(std::int32_t done) override { gauge_->SetProgress(done); }

 private:
  TCGauge* gauge_;
};

}  // namespace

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
  // Matches ProgressWindow's default maximum, which its constructor sets again.
  cgaugProgress->SetMaxValue(200);
  gauge_ = std::make_unique<FormGauge>(cgaugProgress);
  forms::CentreOnScreen(*this);
  DoCreate();
}

ProgressWindow::ProgressWindow(TComponent* owner, int maximum) {
  Close();
  frmProgress = new TfrmProgress(owner);
  // A negative or zero maximum becomes 0.
  frmProgress->cgaugProgress->SetMaxValue(maximum > 0 ? maximum : 0);
  frmProgress->Show();
}

ProgressWindow::~ProgressWindow() { Close(); }

void ProgressWindow::Close() {
  TfrmProgress* window = frmProgress;
  // frmProgress is cleared before the delete, so it is already null while the window is being
  // destroyed.
  frmProgress = nullptr;
  delete window;
}
