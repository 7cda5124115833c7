/*
 * Builds the preview form in code and connects a PaintBoxPreview to the current layer's engine as
 * its run observer, so each point the engine writes is drawn on the paint box. Showing the form
 * attaches the preview and sets kMarkingLaserSuppressed in MarkingFlags. Closing detaches it and
 * clears that bit, and the destructor detaches again. "开始" runs one pass by the MarkType route
 * inside a MarkingRun, and "结束" asks that run to stop. The drawing lives only on the canvas: a
 * resize or repaint clears it.
 */
#include "markcontrol/preview_form.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/geometry.h"
#include "mainwindow/main_form.h"
#include "markcontrol/mark_run.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"

namespace {

// Every button sits in one column at x 430, right of the 420-pixel panel, 80 by 30 pixels.
TBitBtn* MakeButton(TfrmPreview* form, const char* name, const char* caption, int top) {
  auto* button = new TBitBtn(form);
  button->SetName(name);
  button->SetParent(form);
  button->SetCaption(caption);
  button->SetBounds(430, top, 80, 30);
  return button;
}

}  // namespace

TfrmPreview::TfrmPreview(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmPreview");
  SetCaption("标记预览窗口");
  SetBorderIcons({biSystemMenu, biMaximize});
  SetBounds(0, 0, 518, 447);
  panelPrevbox = new TPanel(this);
  panelPrevbox->SetName("panelPrevbox");
  panelPrevbox->SetParent(this);
  panelPrevbox->SetBounds(0, 0, 420, 447);
  panelPrevbox->SetColor(clBlack);
  paintboxPreview = new TPaintBox(this);
  paintboxPreview->SetName("paintboxPreview");
  paintboxPreview->SetParent(panelPrevbox);
  paintboxPreview->SetBounds(0, 0, 420, 420);
  paintboxPreview->SetColor(clWhite);
  bitbtnStart = MakeButton(this, "bitbtnStart", "开始", 20);
  BitBtnStop = MakeButton(this, "BitBtnStop", "结束", 60);
  BitBtnStop->SetCancel(true);
  BitBtnStop->SetEnabled(false);
  BitBtn3 = MakeButton(this, "BitBtn3", "退出", 100);
  BitBtn3->SetDefault(true);
  BitBtn3->SetModalResult(mrCancel);

  // Handlers are bound before DoCreate, so the creation sequence already finds them in place.
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnResize = [this](TObject* s) { panelPrevboxResize(s); };
  bitbtnStart->OnClick = [this](TObject* s) { bitbtnStartClick(s); };
  BitBtnStop->OnClick = [this](TObject* s) { BitBtnStopClick(s); };
  paintboxPreview->OnPaint = [this](TObject* s) { paintboxPreviewPaint(s); };
  DoCreate();
}

bool PaintBoxPreview::Fit(int left, int top, int right, int bottom) {
  if (!box_) return false;
  // A 3-pixel margin is kept on each side. Example: a 420×447 panel gives w 414 and h 441. With a
  // square field, a = 1 exceeds 414/441, so the box is 414×414 at left 3 and top (441−414)/2+3 =
  // 16.
  const int w = right - left - 6, h = bottom - top - 6;
  if (w <= 10 || h <= 10) return false;
  double a = double(ScanSizeXUm) / double(ScanSizeYUm);
  if (!std::isfinite(a) || a <= 0) a = 1;  // no scan field size: a square box
  int width, height;
  if (a > double(w) / h) {
    width = w, height = static_cast<int>(w / a);
  } else {
    height = h, width = static_cast<int>(h * a);
  }
  // Centres the fitted box in the area, offset by the margin.
  box_->SetBounds(left + (w - width) / 2 + 3, top + (h - height) / 2 + 3, width, height);
  ClearPreview();
  return true;
}

void PaintBoxPreview::Attach(TPaintBox* box, int left, int top, int right, int bottom) {
  box_ = box;
  Fit(left, top, right, bottom);
  if (!box) return;
  // Scale is computed after Fit, from the fitted size. Taking the larger of the two code-per-pixel
  // ratios keeps the whole galvo span inside the box on both axes. The max with 1 keeps a tiny box
  // from dividing by zero or a negative width.
  const double sx = double(GalvoSpanX) / std::max(1, box->Width() - 6);
  const double sy = double(GalvoSpanY) / std::max(1, box->Height() - 6);
  scale_ = std::max(sx, sy);
}

void PaintBoxPreview::ClearPreview() {
  if (!box_) return;
  TCanvas* canvas = box_->Canvas;
  canvas->Pen->Color = clGray;
  canvas->Pen->Style = psDot;
  canvas->Brush->Color = clBlack;
  canvas->Brush->Style = bsSolid;
  // Draws a dotted grey border with a black fill. The pen is then set to solid and the brush to
  // clear, so the lines drawn later are not filled.
  canvas->Rectangle(0, 0, box_->Width(), box_->Height());
  canvas->Pen->Color = clWhite;
  canvas->Pen->Style = psSolid;
  canvas->Brush->Style = bsClear;
}

void PaintBoxPreview::PreviewPoint(std::int32_t x, std::int32_t y, bool laserOn) {
  if (!box_) return;
  const double scale = scale_ > 0 ? scale_ : 1;
  // Adds kEngineCentre to x and removes half of the code range that the galvo span leaves out, so
  // the span starts at pixel 3. In py, y is subtracted, so larger y is drawn higher on the canvas,
  // whose y grows downward.
  const std::int32_t px =
      RoundHalfUp((x + kEngineCentre - (kEngineCodeMax - GalvoSpanX) / 2) / scale + 3);
  const std::int32_t py =
      RoundHalfUp((kEngineCentre - y - (kEngineCodeMax - GalvoSpanY) / 2) / scale + 3);
  TCanvas* canvas = box_->Canvas;
  canvas->Pen->Color = laserOn ? clWhite : clRed;
  // LineTo starts from the canvas's current pen position, so each point joins the previous one:
  // white when the laser is on, red for a jump.
  canvas->LineTo(px, py);
}

// The engine never keeps a preview that is gone, however the form was closed.
TfrmPreview::~TfrmPreview() {
  if (Attached()) markrun::Engine()->Observer = nullptr;
}

void TfrmPreview::Attach() {
  CLayerMark* engine = markrun::Engine();
  // Without an engine nothing is fitted and no observer is set.
  if (!engine) return;
  preview_.Attach(paintboxPreview, 0, 0, panelPrevbox->ClientWidth(),
                  panelPrevbox->ClientHeight());
  // The engine holds a pointer into this form. Every path that ends the form (FormClose and the
  // destructor) clears it again.
  engine->Observer = &preview_;
}

bool TfrmPreview::Attached() const {
  const CLayerMark* engine = markrun::Engine();
  // Checks that the engine's observer is this form's preview, so another observer is never cleared
  // or redrawn from here.
  return engine && engine->Observer == &preview_;
}

void TfrmPreview::FormShow(TObject* Sender) {
  if (!Sender) return;
  Attach();
  // Suppression stays set for as long as the form is shown, so Start runs the whole document with
  // the laser output suppressed.
  MarkingFlags |= kMarkingLaserSuppressed;
}

void TfrmPreview::FormClose(TObject* Sender, TCloseAction&) {
  if (!Sender) return;
  if (Attached()) markrun::Engine()->Observer = nullptr;
  // Clears only the suppression bit and leaves the other flags alone.
  MarkingFlags &= static_cast<BYTE>(~kMarkingLaserSuppressed);
}

void TfrmPreview::bitbtnStartClick(TObject* Sender) {
  // Refused while another mark command holds MarkingBusy.
  if (!Sender || MarkingBusy) return;
  MarkingRun run(RunStart::Window, RunMotion::MarkType);
  // When the run cannot start, the buttons stay as they were.
  if (!run) return;
  bitbtnStart->SetEnabled(false);
  BitBtnStop->SetEnabled(true);
  // Start is re-enabled and Stop disabled however the run ends, including early returns below.
  run.OnClose([this] {
    bitbtnStart->SetEnabled(true);
    BitBtnStop->SetEnabled(false);
  });
  // Re-attaching before each pass refits the box, clears the old path and restores the observer
  // pointer.
  Attach();
  if (!markrun::Engine()) return;
  // The outcome is not used here; the buttons follow the run's close handler.
  markrun::MarkPass(markrun::RouteFor(MarkType, false));
}

void TfrmPreview::BitBtnStopClick(TObject* Sender) {
  if (Sender) MarkingRun::AskStop();
}

void TfrmPreview::panelPrevboxResize(TObject* Sender) {
  if (!Sender) return;
  // A resize refits and clears the box, so the path drawn so far is lost.
  if (Attached()) preview_.Fit(0, 0, panelPrevbox->ClientWidth(), panelPrevbox->ClientHeight());
}

void TfrmPreview::paintboxPreviewPaint(TObject* Sender) {
  if (!Sender) return;
  // The path is not stored, so a repaint shows only the cleared box.
  if (Attached()) preview_.ClearPreview();
}

void mnuPreviewClick(TMainForm&, TObject* Sender) {
  if (!Sender) return;
  TfrmPreview* preview = nullptr;
  try {
    // The owner is Sender as a component, or null when Sender is not one.
    preview = new TfrmPreview(dynamic_cast<TComponent*>(Sender));
  } catch (const std::bad_alloc&) {
    Application->MessageBox("无法预览,可能是内存资源太少。", "错误", MB_OK);
    return;
  }
  preview->ShowModal();
  // Deleting the form after the modal loop runs the destructor, which drops the engine's pointer
  // to the preview.
  delete preview;
}
