#include "markcontrol/preview_form.h"

#include <new>

#include "mainwindow/main_form.h"
#include "markcontrol/mark_run.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"

namespace {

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

  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnResize = [this](TObject* s) { panelPrevboxResize(s); };
  bitbtnStart->OnClick = [this](TObject* s) { bitbtnStartClick(s); };
  BitBtnStop->OnClick = [this](TObject* s) { BitBtnStopClick(s); };
  paintboxPreview->OnPaint = [this](TObject* s) { paintboxPreviewPaint(s); };
  DoCreate();
}

void TfrmPreview::Attach() {
  if (CLayerMark* engine = markrun::Engine())
    engine->AttachPreview(paintboxPreview, 0, 0, panelPrevbox->ClientWidth(),
                          panelPrevbox->ClientHeight());
}

void TfrmPreview::FormShow(TObject* Sender) {
  if (!Sender) return;
  Attach();
  MarkingFlags |= kMarkingLaserSuppressed;
}

void TfrmPreview::FormClose(TObject* Sender, TCloseAction&) {
  if (!Sender) return;
  if (CLayerMark* engine = markrun::Engine()) engine->Preview = nullptr;
  MarkingFlags &= static_cast<BYTE>(~kMarkingLaserSuppressed);
}

void TfrmPreview::bitbtnStartClick(TObject* Sender) {
  if (!Sender || MarkingBusy || MarkingRunInProgress()) return;
  markrun::LaserSafety safety;
  StopRequested = 0;
  bitbtnStart->SetEnabled(false);
  BitBtnStop->SetEnabled(true);
  struct Closing {
    TfrmPreview* form;
    ~Closing() {
      form->bitbtnStart->SetEnabled(true);
      form->BitBtnStop->SetEnabled(false);
      StopRequested = 0;
    }
  } closing{this};
  Attach();
  CLayerMark* engine = markrun::Engine();
  if (!engine) return;
  engine->Gauge = nullptr;
  markrun::MarkPass(markrun::RouteFor(MarkType, false));
}

void TfrmPreview::BitBtnStopClick(TObject* Sender) {
  if (Sender) StopRequested = 1;
}

void TfrmPreview::panelPrevboxResize(TObject* Sender) {
  if (!Sender) return;
  if (CLayerMark* engine = markrun::Engine())
    if (engine->Preview)
      engine->FitPreview(0, 0, panelPrevbox->ClientWidth(), panelPrevbox->ClientHeight());
}

void TfrmPreview::paintboxPreviewPaint(TObject* Sender) {
  if (!Sender) return;
  if (CLayerMark* engine = markrun::Engine())
    if (engine->Preview) engine->ClearPreview();
}

void TMainForm::mnuPreviewClick(TObject* Sender) {
  if (!Sender) return;
  TfrmPreview* preview = nullptr;
  try {
    preview = new TfrmPreview(dynamic_cast<TComponent*>(Sender));
  } catch (const std::bad_alloc&) {
    Application->MessageBox("无法预览,可能是内存资源太少。", "错误", MB_OK);
    return;
  }
  preview->ShowModal();
  delete preview;
}
