// The progress window "正在打开/导入文件": a message and a pie gauge, shown without being modal
// while an import reads and converts a file. One at a time, named by frmProgress.
#pragma once

#include <memory>

#include "document/progress_meter.h"
#include "platform/vcl/vcl.h"

class TfrmProgress : public TForm {
 public:
  explicit TfrmProgress(TComponent* AOwner);
  AnsiString ClassName() const override { return "TfrmProgress"; }

  TStaticText* statxtCap;
  TPanel* Panel1;
  TCGauge* cgaugProgress;

  // cgaugProgress as the gauge the model's readers and moves advance.
  ProgressMeter* Gauge() const { return gauge_.get(); }

 private:
  std::unique_ptr<ProgressMeter> gauge_;
};

// The progress window being shown; null when none is.
extern TfrmProgress* frmProgress;

// Creates and shows the window into frmProgress, and destroys it again when it goes out of
// scope, so that frmProgress never names a destroyed window.
class ProgressWindow {
 public:
  explicit ProgressWindow(TComponent* owner, int maximum = 200);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  TfrmProgress* operator->() const { return frmProgress; }
  void Close();
};
