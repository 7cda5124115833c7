/*
 * Builds the distribute dialog in code and runs it from the two controls bound at the end.
 * TdlgDistribute carries Mode, Gap and WorkedOut. The handler loads them from the kept globals,
 * FormShow turns them into radio and edit states, and OKBtnClick reads the controls back into
 * them. On OK the handler copies them to the globals and calls DistributeSelection with the gap in
 * micrometres. The key filter and the OK check keep the gap field holding a number or the start of
 * one.
 */
#include "editing/distribute_form.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "document/globals.h"
#include "document/lay_data.h"
#include "editing/distribute_commands.h"
#include "platform/vcl/vcl_form_building.h"
#include "mainwindow/main_form.h"

using forms::Make;
using forms::MakeCaptioned;

namespace {

constexpr const char* kBadSpacing = "Input a invalidate nember! Correct it please.";

TRadioButton* MakeRadio(TComponent* owner, TWinControl* parent, const char* name,
                        const char* caption, int left, int top, int width = 200) {
  return MakeCaptioned<TRadioButton>(owner, parent, name, caption, left, top, width, 20);
}

// The picture of a distribution: three blocks of different sizes spread evenly down the
// picture (vertical) or across it, with the guide they are spaced along.
void DrawDistributePicture(TImage* image, bool vertical) {
  // Paints off-screen on a bitmap, then copies it pixel by pixel into the image.
  const int w = image->Width(), h = image->Height();
  TBitmap picture;
  picture.SetSize(w, h);
  TCanvas* c = picture.Canvas;
  c->Brush->Style = bsSolid;
  c->Brush->Color = clWhite;
  c->FillRect(Rect(0, 0, w, h));
  c->Brush->Color = clGray;
  if (vertical) c->FillRect(Rect(8, 6, 9, h - 6));
  else c->FillRect(Rect(6, 8, w - 6, 9));
  const int sizes[] = {50, 30, 40};
  for (int i = 0; i < 3; ++i) {
    // Blocks start at 10, at the middle and at 20 before the far end. For a size of 100 that is
    // 10, 45 and 80, each block 12 deep.
    const int along = 10 + i * ((vertical ? h : w) - 30) / 2;
    // Across the guide, each block is centred at 55, with widths 50, 30 and 40.
    const TRect block = vertical ? Rect(50 - sizes[i] / 2 + 5, along, 50 + sizes[i] / 2 + 5, along + 12)
                                 : Rect(along, 50 - sizes[i] / 2 + 5, along + 12, 50 + sizes[i] / 2 + 5);
    c->Brush->Color = clNavy;
    c->FillRect(block);
    c->Brush->Color = clGray;
    // A short tick crosses the guide at the middle of each block.
    if (vertical) c->FillRect(Rect(5, along + 6, 12, along + 7));
    else c->FillRect(Rect(along + 6, 5, along + 7, 12));
  }
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor p = c->Pixels(x, y);
      // TColor holds red in its low byte, and the shifts give 0xRRGGBB, so clNavy (0x800000)
      // becomes 0x000080.
      rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    }
  image->SetPicture(w, h, rgb.data());
}

// What may stand in the field while a number is being typed.
bool NumberOrStarted(const AnsiString& text) {
  double v = 0;
  // Accepts any full number and the partial forms a number passes through while it is typed, such
  // as "-" or "+.".
  return text.empty() || text == "." || text == "-" || text == "+" || text == "-." ||
         text == "+." || TryStrToFloat(text, v);
}

}  // namespace

TdlgDistribute::TdlgDistribute(TComponent* AOwner) : TForm(AOwner) {
  SetName("dlgDistribute");
  SetCaption("分布");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 470, 300);
  GroupBox1 = MakeCaptioned<TGroupBox>(this, this, "GroupBox1", "分布选项", 8, 8, 280, 130);
  radbtnTopLine = MakeRadio(this, GroupBox1, "radbtnTopLine", "以顶部为基准", 10, 20, 160);
  radbtnMidLine = MakeRadio(this, GroupBox1, "radbtnMidLine", "以中心线为基准", 10, 46, 160);
  radbtnBottomLine = MakeRadio(this, GroupBox1, "radbtnBottomLine", "以底部为基准", 10, 72, 160);
  radbtnGagLine = MakeRadio(this, GroupBox1, "radbtnGagLine", "以间隔为基准", 10, 98, 160);
  radbtnMidLine->SetChecked(true);
  // Both pictures sit in the same place, and only the one for the chosen direction is visible.
  imgDistributeV = Make<TImage>(this, GroupBox1, "imgDistributeV", 180, 20, 90, 100);
  imgDistributeH = Make<TImage>(this, GroupBox1, "imgDistributeH", 180, 20, 90, 100);
  imgDistributeH->SetVisible(false);
  DrawDistributePicture(imgDistributeV, true);
  DrawDistributePicture(imgDistributeH, false);
  GroupBox2 = MakeCaptioned<TGroupBox>(this, this, "GroupBox2", "间距选择", 8, 146, 280, 80);
  radbtnBigGap =
      MakeRadio(this, GroupBox2, "radbtnBigGap", "以当前选择对象的最大间距为准", 10, 20, 260);
  radbtnManualGap = MakeRadio(this, GroupBox2, "radbtnManualGap", "手工输入间距: ", 10, 48, 120);
  edtGapDis = Make<TEdit>(this, GroupBox2, "edtGapDis", 134, 46, 90, 21);
  edtGapDis->SetText("5.0");
  edtGapDis->SetEnabled(false);
  edtGapDis->OnKeyPress = [this](TObject* s, char& k) { edtGapDisKeyPress(s, k); };
  Label1 = forms::MakeLabel(this, GroupBox2, "Label1", "mm", 230, 50, 30);
  radbtnBigGap->SetChecked(true);
  GroupBox3 = MakeCaptioned<TGroupBox>(this, this, "GroupBox3", "分布方向", 296, 8, 160, 130);
  radbtnHorizon = MakeRadio(this, GroupBox3, "radbtnHorizon", "水平方向布", 10, 24, 140);
  radbtnVertial = MakeRadio(this, GroupBox3, "radbtnVertial", "垂直方向分布", 10, 52, 140);
  radbtnVertial->SetChecked(true);
  radbtnHorizon->OnClick = [this](TObject* s) { radbtnHorizonClick(s); };
  radbtnVertial->OnClick = [this](TObject* s) { radbtnVertialClick(s); };
  radbtnBigGap->OnClick = [this](TObject* s) { radbtnBigGapClick(s); };
  radbtnManualGap->OnClick = [this](TObject* s) { radbtnManualGapClick(s); };
  OKBtn = Make<TButton>(this, this, "OKBtn", 310, 160, 75, 25);
  OKBtn->SetCaption("确定");
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
  OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
  CancelBtn = Make<TButton>(this, this, "CancelBtn", 310, 196, 75, 25);
  CancelBtn->SetCaption("取消");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  forms::CentreOnScreen(*this);
  // FormShow sets the line, direction and gap radios and the gap text from the fields, so the
  // defaults set above hold only until then.
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TdlgDistribute::FormShow(TObject*) {
  TRadioButton* const lines[] = {radbtnTopLine, radbtnMidLine, radbtnBottomLine, radbtnGagLine};
  const int line = Mode & 0x0F;
  (line <= 3 ? lines[line] : radbtnMidLine)->SetChecked(true);
  if (Mode & kDistributeVertical) {
    radbtnVertial->SetChecked(true);
    // The click handler is called directly so that the captions, picture and edit state follow the
    // radio.
    radbtnVertialClick(radbtnVertial);
  } else {
    radbtnHorizon->SetChecked(true);
    radbtnHorizonClick(radbtnHorizon);
  }
  if (!WorkedOut) {
    radbtnManualGap->SetChecked(true);
    radbtnManualGapClick(radbtnManualGap);
  } else {
    radbtnBigGap->SetChecked(true);
    radbtnBigGapClick(radbtnBigGap);
  }
  // The gap is shown even when the edit stays disabled.
  edtGapDis->SetText(FloatToStr(Gap));
}

void TdlgDistribute::radbtnHorizonClick(TObject*) {
  radbtnTopLine->SetCaption("以左侧为基准");
  radbtnBottomLine->SetCaption("以右侧为基准");
  imgDistributeH->SetVisible(true);
  imgDistributeV->SetVisible(false);
}

void TdlgDistribute::radbtnVertialClick(TObject*) {
  radbtnTopLine->SetCaption("以顶部为基准");
  radbtnBottomLine->SetCaption("以底部为基准");
  imgDistributeV->SetVisible(true);
  imgDistributeH->SetVisible(false);
}

void TdlgDistribute::radbtnBigGapClick(TObject*) { edtGapDis->SetEnabled(false); }
void TdlgDistribute::radbtnManualGapClick(TObject*) { edtGapDis->SetEnabled(true); }

void TdlgDistribute::edtGapDisKeyPress(TObject*, char& key) {
  AnsiString text = edtGapDis->Text();
  // Builds the text as it would stand after the key. Backspace removes the selection or the
  // character before the caret; any other key replaces the selection.
  const int start = edtGapDis->SelStart(), length = edtGapDis->SelLength();
  if (key == '\b') {
    if (length > 0) text.erase(start, length);
    else if (start > 0) text.erase(start - 1, 1);
  } else {
    text.replace(start, length, 1, key);
  }
  // "5.0" with the caret at the end and "." typed gives "5.0.", which is no number, so the key is
  // dropped.
  if (!NumberOrStarted(text)) key = 0;
}

void TdlgDistribute::OKBtnClick(TObject*) {
  double gap = 0;
  if (!TryStrToFloat(edtGapDis->Text(), gap)) {
    Application->MessageBox(kBadSpacing, "Error warning", MB_OK);
    SetActiveControl(edtGapDis);
    edtGapDis->SelectAll();
    // mrNone overrides the button's mrOk, so the dialog stays open with the bad text selected.
    SetModalResult(mrNone);
    return;
  }
  Mode = radbtnTopLine->Checked() ? 0 : radbtnMidLine->Checked() ? 1
       : radbtnBottomLine->Checked() ? 2 : 3;
  if (radbtnVertial->Checked()) Mode += kDistributeVertical;
  // The gap stays as typed; a gap of 0 with the largest-spacing option counts as typed.
  Gap = gap;
  WorkedOut = radbtnBigGap->Checked() && gap != 0;
}

void mnuDistrabuteClick(TMainForm& form, TObject* Sender) {
  // Distribution needs a sender and at least two selected objects.
  if (!Sender || !ActiveDocument || ActiveDocument->SelectedCount < 2) return;
  {
    const auto dialog = std::make_unique<TdlgDistribute>(nullptr);
    dialog->Mode = DistributeMode;
    dialog->Gap = DistributeGap;
    dialog->WorkedOut = DistributeWorkedOut;
    if (dialog->ShowModal() != mrOk) return;
    DistributeMode = dialog->Mode;
    DistributeGap = dialog->Gap;
    DistributeWorkedOut = dialog->WorkedOut;
  }
  const auto confirm = [](const char* text) {
    return Application->MessageBox(text, "Warning", MB_YESNO) == IDYES;
  };
  TCanvas* canvas = form.pboxLayer->Canvas;
  // The frame is drawn at the old selection box, then drawn again once the box is recomputed after
  // the move.
  form.DrawSelectionFrame(canvas);
  // The gap in millimetres is passed in micrometres. The result is not checked, so the box and
  // view are refreshed even when the distribution is refused.
  DistributeSelection(*ActiveDocument, DistributeMode, DistributeGap * 1000.0, DistributeWorkedOut,
                      confirm);
  ActiveDocument->SelectionBounds();
  form.RefreshSelBoxPx();
  form.DrawSelectionFrame(canvas);
  form.pboxLayer->Invalidate();
}

void AttachDistributeCommands(TMainForm& form) {
  // The menu item and the toolbar button share one handler.
  form.BindClicks({{"mnuDistrabute", &mnuDistrabuteClick},
                   {"spbnDistribute", &mnuDistrabuteClick}});
}
