// The bitmap marking dialog and its viewer: the lists and pictures, the conversion
// settings, the offsets, the parameter set and the run.
#include "markcontrol/bitmap_dialog.h"

#include <cmath>

#include "document/globals.h"
#include "document/parameter_array.h"
#include "marking/marking_run.h"
#include "platform/vcl/vcl_form_building.h"
#include "mainwindow/main_form.h"
#include "markcontrol/mark_para_set.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/pen_set.h"
#include "marking/system_parameters.h"
#include "platform/win/winencoding.h"
#include "platform/win/winpath.h"

TdlgTestB* dlgTestB = nullptr;

namespace {

using forms::Make;
using forms::MakeCaptioned;
using forms::MakeLabel;

// Accepted pixel formats (1, 4, 8, 24 and 32 bits).
bool AcceptedFormat(std::uint16_t format) {
  return format == 1 || format == 2 || format == 3 || format == 6 || format == 7;
}

// The folder the lists open in: the data folder when it exists, else the program folder.
AnsiString StartFolder() {
  // Tries DataPath, then ExePath, skipping empty ones; each is resolved and converted from UTF-8
  // to GBK before the existence check, and that GBK form is what gets returned. When neither
  // folder exists the lists start at "/".
  for (const AnsiString& folder : {DataPath, ExePath}) {
    if (folder.empty()) continue;
    const std::string resolved = win::ResolvePath(folder);
    if (DirectoryExists(win::Utf8ToGbk(resolved))) return win::Utf8ToGbk(resolved);
  }
  return "/";
}

double MarkedSizeMm(SystemIniKey maxKey, SystemIniKey volKey, std::int32_t step, std::int32_t dots) {
  // Returns 0 when there are no system parameters or the span is 0, so the info text never divides
  // by zero. Otherwise, for example, a maximum of 100 mm, step 2, 500 dots and a span of 1000
  // gives 100 * 2 * 500 / 1000 = 100 mm.
  if (!SystemParameters) return 0;
  const double denominator = RangeSpanCodes(SystemParameters->GetFloat(volKey));
  if (denominator == 0) return 0;
  return SystemParameters->GetFloat(maxKey) * step * dots / denominator;
}

}  // namespace

std::unique_ptr<CParameterArray> OpenBitmapParameters(const CParameterArray* penSet) {
  std::unique_ptr<CParameterArray> set;
  // Starts from a copy of the engine's pen set when one is given. Otherwise it starts from a fresh
  // set at kFirstPenSection filled with the pen defaults.
  if (penSet) {
    set = std::make_unique<CParameterArray>(*penSet);
  } else {
    set = std::make_unique<CParameterArray>(kFirstPenSection);
    AddPenDefaults(*set);
  }
  // The first section that loads wins, so "BmpDefaultB" is tried only when "BmpDefaultA" fails.
  for (const char* name : {"BmpDefaultA", "BmpDefaultB"})
    if (LoadPenFileSection(*set, kBitmapParameterFile, name, true)) return set;
  // Neither section loaded: the set is renamed "NoName", takes the bitmap defaults and is written
  // back, so the file holds a set from now on.
  set->SetSectionName("NoName");
  PutBackBitmapDefaults(*set);
  set->SaveToIni(kBitmapParameterFile, 0);
  return set;
}

TRect FitPictureInPanel(int width, int height, int clientWidth, int clientHeight) {
  int w = width, h = height;
  const int roomW = clientWidth - 4, roomH = clientHeight - 4;
  // A square picture takes the else branch, so the width decides. A picture that already fits
  // inside the room keeps its own size.
  if (height > width) {
    if (h > roomH && roomH > 0) {
      // The 64-bit product keeps width * roomH from overflowing int. For example, 100 x 300 in a
      // 205 x 205 client (room 201) becomes 100 * 201 / 300 = 67 wide and 201 high.
      w = static_cast<int>(std::int64_t{width} * roomH / height);
      h = roomH;
    }
  } else if (w > roomW && roomW > 0 && width > 0) {
    // For example, 400 x 200 in a 205 x 205 client becomes 201 wide and 200 * 201 / 400 = 100
    // high. It is then centred at left (205 - 201) / 2 = 2 and top (205 - 100) / 2 = 52.
    h = static_cast<int>(std::int64_t{height} * roomW / width);
    w = roomW;
  }
  const int left = (clientWidth - w) / 2, top = (clientHeight - h) / 2;
  return Rect(left, top, left + w, top + h);
}

// ---- TdlgTestB ------------------------------------------------------------------------------

TdlgTestB::TdlgTestB(TComponent* AOwner) : TForm(AOwner) {
  SetName("dlgTestB");
  SetCaption("标记位图");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 617, 474);
  // The handlers are bound after the controls exist, so FormCreate, run from DoCreate, finds every
  // control built.
  BuildControls();
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnCloseQuery = [this](TObject* s, bool& can) { FormCloseQuery(s, can); };
  DoCreate();
}

TdlgTestB::~TdlgTestB() {
  // Clears the global only when it still points at this dialog, so the pointer to another instance
  // is kept.
  if (dlgTestB == this) dlgTestB = nullptr;
}

void TdlgTestB::BuildControls() {
  drvcomboxBmpFiles = Make<TDriveComboBox>(this, this, "drvcomboxBmpFiles", 8, 8, 180, 21);
  dirlstboxBmpFiles = Make<TDirectoryListBox>(this, this, "dirlstboxBmpFiles", 8, 34, 180, 150);
  flstboxBmpFiles = Make<TFileListBox>(this, this, "flstboxBmpFiles", 8, 190, 180, 150);
  // Chained lists: picking a drive moves the folder list, and the folder list refills the file
  // list.
  drvcomboxBmpFiles->DirList = dirlstboxBmpFiles;
  dirlstboxBmpFiles->FileList = flstboxBmpFiles;
  flstboxBmpFiles->SetMask("*.bmp");
  flstboxBmpFiles->OnDblClick = [this](TObject* s) { flstboxBmpFilesDblClick(s); };

  panelBmp = Make<TPanel>(this, this, "panelBmp", 196, 8, 205, 205);
  panelBmp->SetBevelOuter(bvLowered);
  imgBmp = Make<TImage>(this, panelBmp, "imgBmp", 0, 0, 205, 205);
  // With stretch on, the picture scales to whatever bounds FitPictureInPanel gives the image.
  imgBmp->SetStretch(true);
  panelBmpPrev = Make<TPanel>(this, this, "panelBmpPrev", 405, 8, 205, 205);
  panelBmpPrev->SetBevelOuter(bvLowered);
  imgBmpPrev = Make<TImage>(this, panelBmpPrev, "imgBmpPrev", 0, 0, 205, 205);
  imgBmpPrev->SetStretch(true);
  imgBmpPrev->SetHint("双击放大浏览");
  imgBmpPrev->SetShowHint(true);
  imgBmpPrev->OnDblClick = [this](TObject* s) { imgBmpPrevDblClick(s); };
  labBmpF = Make<TLabel>(this, this, "labBmpF", 196, 220, 205, 120);

  MakeLabel(this, this, "labDirection", "标记方向:", 405, 222, 70);
  comboxDirection = Make<TComboBox>(this, this, "comboxDirection", 480, 220, 128, 21);
  comboxDirection->SetStyle(csDropDownList);
  comboxDirection->Items->Add("Horizontial");
  comboxDirection->Items->Add("Vertical");
  MakeLabel(this, this, "labMarkMode", "标记模式:", 405, 250, 70);
  comboxMarkMode = Make<TComboBox>(this, this, "comboxMarkMode", 480, 248, 128, 21);
  comboxMarkMode->SetStyle(csDropDownList);
  // The third, blank entry gives MarkMode 2, for which FillMethodList changes nothing.
  for (const char* mode : {"模式法", "抖动法", " "}) comboxMarkMode->Items->Add(mode);
  comboxMarkMode->OnChange = [this](TObject* s) { comboxMarkModeChange(s); };
  Label23 = MakeLabel(this, this, "Label23", "灰度等级:", 405, 278, 70);
  comboxGrayGrade = Make<TComboBox>(this, this, "comboxGrayGrade", 480, 276, 128, 21);
  comboxGrayGrade->SetStyle(csDropDownList);
  comboxGrayGrade->Items->Add("黑白");
  comboxGrayGrade->Items->Add("16级灰度");
  comboxGrayGrade->OnChange = [this](TObject* s) { comboxGrayGradeChange(s); };

  gbPosition = MakeCaptioned<TGroupBox>(this, this, "gbPosition", "位置调整：", 405, 304, 203, 76);
  MakeLabel(this, gbPosition, "labXPos", "X偏移:  ", 8, 22, 50);
  edtXPos = Make<TEdit>(this, gbPosition, "edtXPos", 60, 20, 100, 21);
  MakeLabel(this, gbPosition, "labXmm", "mm", 166, 22, 30);
  MakeLabel(this, gbPosition, "labYPos", "Y偏移:  ", 8, 48, 50);
  edtYPos = Make<TEdit>(this, gbPosition, "edtYPos", 60, 46, 100, 21);
  MakeLabel(this, gbPosition, "labYmm", "mm", 166, 48, 30);
  edtXPos->SetText("0");
  edtYPos->SetText("0");
  edtXPos->OnChange = [this](TObject* s) { edtXPosChange(s); };
  edtYPos->OnChange = [this](TObject* s) { edtYPosChange(s); };

  spbnReverse = MakeCaptioned<TSpeedButton>(this, this, "spbnReverse", "反转", 8, 350, 80, 26);
  // A single button in its own group with AllowAllUp acts as a toggle; Down tells whether reversal
  // is on.
  spbnReverse->SetGroupIndex(1);
  spbnReverse->SetAllowAllUp(true);
  spbnReverse->OnClick = [this](TObject* s) { spbnReverseClick(s); };
  spbnParaAdjust =
      MakeCaptioned<TSpeedButton>(this, this, "spbnParaAdjust", "参数调整", 96, 350, 92, 26);
  spbnParaAdjust->OnClick = [this](TObject* s) { spbnParaAdjustClick(s); };
  btnMark = MakeCaptioned<TButton>(this, this, "btnMark", "标记", 196, 400, 90, 28);
  // Stays disabled until a file has been double-clicked.
  btnMark->SetEnabled(false);
  btnMark->OnClick = [this](TObject* s) { btnMarkClick(s); };
  bitbtnStop = MakeCaptioned<TBitBtn>(this, this, "bitbtnStop", "停止标记", 296, 400, 90, 28);
  bitbtnStop->OnClick = [this](TObject* s) { bitbtnStopClick(s); };
  btnClear = MakeCaptioned<TButton>(this, this, "btnClear", "清除", 396, 400, 90, 28);
  btnClear->OnClick = [this](TObject* s) { btnClearClick(s); };
  OKBtn = MakeCaptioned<TBitBtn>(this, this, "OKBtn", "退出", 516, 400, 90, 28);
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
}

void TdlgTestB::FormCreate(TObject*) {
  forms::CentreOnScreen(*this);
  comboxDirection->SetItemIndex(0);
  // Each image starts out filling its panel's client area, before any picture is loaded.
  imgBmp->SetBounds(0, 0, panelBmp->ClientWidth(), panelBmp->ClientHeight());
  imgBmpPrev->SetBounds(0, 0, panelBmpPrev->ClientWidth(), panelBmpPrev->ClientHeight());
  Dots.ClearDots();
  CLayerMark* engine = EngineInUse();
  // The bitmap set starts from the pen set of the engine in use, when there is one.
  BmpParameters = OpenBitmapParameters(engine ? engine->Pens : nullptr);
  comboxGrayGrade->SetItemIndex(0);
  // CellSize 1 matches entry 0 of the grey list under mode 0, as comboxGrayGradeChange maps it.
  Dots.CellSize = 1;
  comboxMarkMode->SetItemIndex(0);
  Dots.MarkMode = 0;
  Dots.GreyMin = 0;
  Dots.GreyMax = 255;
  Dots.GreyThreshold = 127;
  Dots.ReverseDots = 0;
  Dots.ClearGrey();
  BmpStopFlag = 0;
  Dots.DitherKernels = MakeDitherKernels();
  dirlstboxBmpFiles->SetDirectory(StartFolder());
}

void TdlgTestB::FormCloseQuery(TObject*, bool& CanClose) {
  // The run walks the matrices: closing now would free them under it. Stop it first.
  if (MarkingRunInProgress()) {
    BmpStopFlag = 1;
    MarkingRun::AskStop();
    CanClose = false;
    return;
  }
  // Both matrices are freed only once no run is left to use them.
  Dots.ClearDots();
  Dots.ClearGrey();
  CanClose = true;
}

void TdlgTestB::flstboxBmpFilesDblClick(TObject*) {
  const AnsiString file = flstboxBmpFiles->FileName();
  // The extension test ignores case and accepts ".bmp" anywhere in the name. Settings changes also
  // come through here, so every change rereads the file from disk.
  if (!file.empty() && LowerCase(file).find(".bmp") != AnsiString::npos) {
    BmpPicture picture;
    const BmpResult read = ReadBmpFile(file, picture);
    if (read == BmpResult::UnknownFormat) {
      labBmpF->SetCaption("\n不可确认的格式!");
    } else if (read != BmpResult::Ok) {
      Application->MessageBox("不能读取位图 " + win::DisplayPath(file) + "：" + BmpResultText(read), "标记位图",
                              MB_OK | MB_ICONERROR);
      return;
    } else {
      // The new picture replaces the old one only after a successful read.
      Picture = std::move(picture);
      Dots.BmpFormat = Picture.Format;
      imgBmp->SetPicture(Picture.Width, Picture.Height, Picture.Pixels.data());
      const TRect r = FitPictureInPanel(Picture.Width, Picture.Height, panelBmp->ClientWidth(),
                                        panelBmp->ClientHeight());
      imgBmp->SetBounds(r.Left, r.Top, r.Width(), r.Height());
      if (AcceptedFormat(Dots.BmpFormat)) {
        // The second argument is 17 only for 4-pixel cells. When the histogram fails, marking is
        // disabled and no conversion is attempted.
        if (!Dots.BuildHistogram(Picture, Dots.CellSize == 4 ? 17 : 0)) {
          btnMark->SetEnabled(false);
          return;
        }
        Convert();
      } else {
        labBmpF->SetCaption("\n不可确认的格式!");
      }
    }
  }
  btnMark->SetEnabled(true);
}

void TdlgTestB::Convert() {
  // Starts as OutOfMemory, so a failed BuildGreyImage is reported as lack of memory.
  ConvertResult result = ConvertResult::OutOfMemory;
  // Mode 0 converts at scale 1 and mode 1 at scale 2.
  const std::int32_t scale = Dots.MarkMode + 1;
  // Refused before anything is allocated, with the refusal of a dot matrix too large.
  if (!BitmapConverter::GreyImageFits(Picture, scale)) {
    Dots.ClearGrey();
    result = ConvertResult::TooLarge;
  } else if (Dots.BuildGreyImage(Picture, scale)) {
    result = Dots.BuildDotMatrix();
  }
  if (result != ConvertResult::Ok) {
    // After a failed conversion no matrix is left, so ShowDots clears the preview.
    Dots.ClearDots();
    Application->MessageBox(result == ConvertResult::TooLarge
                                ? "位图转换后的点数超出标刻范围，不能转换。"
                                : "内存不足，不能转换位图。",
                            "标记位图", MB_OK | MB_ICONERROR);
  }
  ShowDots();
  ShowBmpInfo();
}

void TdlgTestB::ShowDots() {
  // The preview is sized from the grey image times the cell size. For example, 50 x 40 with
  // 4-pixel cells gives 200 x 160, which fits the 201-pixel room and is centred at (2, 22).
  const TRect r = FitPictureInPanel(Dots.GreyWidth * Dots.CellSize, Dots.GreyHeight * Dots.CellSize,
                                    panelBmpPrev->ClientWidth(), panelBmpPrev->ClientHeight());
  imgBmpPrev->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  if (Dots.HasDots())
    imgBmpPrev->SetDotPicture(Dots.DotCols, Dots.DotRows, Dots.DotMatrix.data());
  else
    imgBmpPrev->ClearPicture();
}

void TdlgTestB::ShowBmpInfo() {
  if (!AcceptedFormat(Dots.BmpFormat)) {
    labBmpF->SetCaption("\n不可确认的格式!");
    return;
  }
  // Without a parameter set the step is 0, so both marked sizes read 0.
  const std::int32_t step = BmpParameters ? BmpParameters->GetInt("POnStepLong") : 0;
  labBmpF->SetCaption(Format(
      "位图信息：\n\n位图格式:%d\n位图大小:\n %4d,%4d(点)\n\n标记大小:\n %5.1f,%5.1f(mm)",
      static_cast<int>(Dots.BmpFormat), Picture.Width, Picture.Height,
      MarkedSizeMm("MarkMaxX", "MarkMaxXVol", step, Dots.DotCols),
      MarkedSizeMm("MarkMaxY", "MarkMaxYVol", step, Dots.DotRows)));
}

void TdlgTestB::comboxMarkModeChange(TObject*) {
  Dots.MarkMode = comboxMarkMode->ItemIndex();
  // Refilling the second list resets CellSize and the dither method; the file is then reread and
  // converted with the new mode.
  FillMethodList();
  flstboxBmpFilesDblClick(flstboxBmpFiles);
}

void TdlgTestB::FillMethodList() {
  if (Dots.MarkMode == 0) {
    comboxGrayGrade->Items->Clear();
    comboxGrayGrade->Items->Add("黑白");
    comboxGrayGrade->Items->Add("16级灰度");
    Label23->SetCaption("灰度等级");
    comboxGrayGrade->SetItemIndex(1);
    // CellSize is set here to match the entry selected, as comboxGrayGradeChange would map it.
    Dots.CellSize = 4;
  } else if (Dots.MarkMode == 1) {
    comboxGrayGrade->Items->Clear();
    for (int k = 1; k <= kDitherKernelCount; ++k) comboxGrayGrade->Items->Add("抖动法" + IntToStr(k));
    Label23->SetCaption("方法选择");
    // Selects the fifth kernel, with DitherMethod set to the same index.
    comboxGrayGrade->SetItemIndex(4);
    Dots.DitherMethod = 4;
    Dots.CellSize = 1;
  }
}

void TdlgTestB::comboxGrayGradeChange(TObject*) {
  const int entry = comboxGrayGrade->ItemIndex();
  if (Dots.MarkMode == 0) {
    // Entry 1 uses 4-pixel cells; entry 0, or no entry (-1), uses 1.
    Dots.CellSize = entry == 1 ? 4 : 1;
  } else if (Dots.MarkMode == 1) {
    Dots.CellSize = 1;
    // An index outside the kernels keeps the previous method.
    if (entry >= 0 && entry < kDitherKernelCount) Dots.DitherMethod = entry;
  }
  flstboxBmpFilesDblClick(flstboxBmpFiles);
}

void TdlgTestB::spbnReverseClick(TObject*) {
  // Down already holds the new state when OnClick runs.
  Dots.ReverseDots = spbnReverse->Down() ? 1 : 0;
  flstboxBmpFilesDblClick(flstboxBmpFiles);
}

void TdlgTestB::spbnParaAdjustClick(TObject*) {
  auto* dialog = new TfrmMarkParaSet(this);
  // The guard deletes the dialog on every way out of this method, an exception from ShowModal
  // included.
  struct Free {
    TfrmMarkParaSet* dialog;
    ~Free() { delete dialog; }
  } free{dialog};
  // The dialog edits BmpParameters in place through a raw pointer, so it must not outlive the set.
  dialog->ParamSet = BmpParameters.get();
  dialog->BitmapMode = 1;
  // The info is redrawn because the step, and so the marked size, may have changed.
  if (dialog->ShowModal() == mrOk) ShowBmpInfo();
}

void TdlgTestB::imgBmpPrevDblClick(TObject*) {
  // The viewer holds a reference to this dialog; it is freed when the modal call returns, so it
  // never outlives the dialog.
  auto viewer = std::make_unique<TdlgBmpSee>(this, *this);
  viewer->ShowModal();
}

// Only the matrices are freed; a later Mark then finds no dots and finishes the run at once.
void TdlgTestB::btnClearClick(TObject*) { Dots.ClearDots(); }

void TdlgTestB::OffsetChanged(TEdit* edit, std::int32_t& offset) {
  const AnsiString text = edit->Text();
  // Text of one character or none leaves both the offset and the text as they are, so a first "-"
  // is not reset. ReadOffset parses again at mark time.
  if (text.size() <= 1) return;
  double value = 0;
  // The bound keeps the truncated value inside int32. For example, "-12.9" becomes -12. Text that
  // is not a number is replaced by the last offset.
  if (TryStrToFloat(text, value) && std::fabs(value) < 2147483648.0)
    offset = static_cast<std::int32_t>(std::trunc(value));
  else
    edit->SetText(IntToStr(offset));
}

void TdlgTestB::edtXPosChange(TObject*) { OffsetChanged(edtXPos, OffsetX); }
void TdlgTestB::edtYPosChange(TObject*) { OffsetChanged(edtYPos, OffsetY); }

bool TdlgTestB::ReadOffset(TEdit* edit, std::int32_t& offset) {
  double value = 0;
  // Fractions are truncated toward zero, so "2.7" gives 2. On failure the offset keeps its
  // previous value.
  if (TryStrToFloat(edit->Text(), value) && std::fabs(value) < 2147483648.0) {
    offset = static_cast<std::int32_t>(std::trunc(value));
    return true;
  }
  Application->MessageBox("The data input is error!", "Error", MB_OK);
  // The field gets the focus with its text selected; a capture on it would hold every
  // later click of the dialog.
  if (edit->CanFocus()) edit->SetFocus();
  edit->SelectAll();
  return false;
}

void TdlgTestB::btnMarkClick(TObject*) {
  const MarkingRun run(RunStart::Window);
  // When the run cannot start, nothing is done and the stop flag is left as it was.
  if (!run) return;
  // Reset so a stop from an earlier run does not end this one at once.
  BmpStopFlag = 0;
  struct Capture {
    TControl* stop;
    explicit Capture(TControl* c) : stop(c) { stop->SetMouseCapture(true); }
    ~Capture() { stop->SetMouseCapture(false); }
  } capture(bitbtnStop);
  StartBitmapRun();
  BitmapRunSettings s;
  s.OnDelayUs = BmpParameters->GetInt("POnDelayBef");
  s.MidDelayUs = BmpParameters->GetInt("POnDelayMid");
  s.Step = BmpParameters->GetInt("POnStepLong");
  s.Direction = comboxDirection->ItemIndex();
  // With no dot matrix, the started run is finished at once.
  if (!Dots.HasDots()) {
    FinishBitmapRun();
    return;
  }
  // Both offsets are read again from their boxes; a bad one shows the box and ends the click
  // before anything is marked.
  if (!ReadOffset(edtXPos, OffsetX) || !ReadOffset(edtYPos, OffsetY)) return;
  s.OffsetXMm = OffsetX;
  s.OffsetYMm = OffsetY;
  // The run sees the stop request only through this lambda, which reads BmpStopFlag as the stop
  // button or FormCloseQuery sets it.
  MarkBitmapDots(&Dots, s, [this] { return BmpStopFlag == 1; });
}

void TdlgTestB::bitbtnStopClick(TObject* Sender) {
  // Only a click coming from the stop button itself sets the flag.
  if (Sender != bitbtnStop) return;
  BmpStopFlag = 1;
  MarkingRun::AskStop();
}

// ---- TdlgBmpSee -----------------------------------------------------------------------------

TdlgBmpSee::TdlgBmpSee(TComponent* AOwner, TdlgTestB& bitmapDialog)
    : TForm(AOwner), bitmap_(bitmapDialog) {
  SetName("dlgBmpSee");
  SetCaption("位图浏览");
  SetBounds(0, 0, 577, 452);
  Panel2 = Make<TPanel>(this, this, "Panel2", 0, 0, 457, 452);
  scrboxSee = Make<TScrollBox>(this, Panel2, "scrboxSee", 0, 0, 457, 452);
  imgSee = Make<TImage>(this, scrboxSee, "imgSee", 0, 0, 100, 100);
  panelSide = Make<TPanel>(this, this, "panelSide", 457, 0, 120, 452);
  spbnOri = MakeCaptioned<TSpeedButton>(this, panelSide, "spbnOri", "原图浏览", 10, 10, 100, 26);
  spbnTran = MakeCaptioned<TSpeedButton>(this, panelSide, "spbnTran", "转换图浏览", 10, 40, 100, 26);
  // The two view buttons share group 1, so exactly one of them is down at a time.
  for (TSpeedButton* b : {spbnOri, spbnTran}) b->SetGroupIndex(1);
  spbnReverseB = MakeCaptioned<TSpeedButton>(this, panelSide, "spbnReverseB", "反转", 10, 80, 100, 26);
  // Group 2 with AllowAllUp makes the reverse button a toggle on its own.
  spbnReverseB->SetGroupIndex(2);
  spbnReverseB->SetAllowAllUp(true);
  btnMark = MakeCaptioned<TButton>(this, panelSide, "btnMark", "标记", 10, 120, 100, 28);
  btnParameter = MakeCaptioned<TButton>(this, panelSide, "btnParameter", "参数调整", 10, 156, 100, 28);
  OKBtn = MakeCaptioned<TBitBtn>(this, panelSide, "OKBtn", "退出", 10, 400, 100, 28);
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
  spbnOri->OnClick = [this](TObject* s) { spbnOriClick(s); };
  spbnTran->OnClick = [this](TObject* s) { spbnTranClick(s); };
  spbnReverseB->OnClick = [this](TObject* s) { spbnReverseBClick(s); };
  btnMark->OnClick = [this](TObject* s) { btnMarkClick(s); };
  btnParameter->OnClick = [this](TObject* s) { btnParameterClick(s); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
  DoCreate();
}

void TdlgBmpSee::FormCreate(TObject*) {
  forms::CentreOnScreen(*this);
  // The viewer opens on the converted picture, with reversal as the main dialog has it.
  spbnTran->SetDown(true);
  spbnReverseB->SetDown(bitmap_.spbnReverse->Down());
  ShowPicture(2);
  EnableActions();
}

void TdlgBmpSee::ShowPicture(int which) {
  // Copies the picture from the main dialog's image. Any value other than 1 shows the dot picture.
  imgSee->AssignPicture(which == 1 ? *bitmap_.imgBmp : *bitmap_.imgBmpPrev);
  // The image takes the picture's size plus 6 pixels, then is centred.
  imgSee->SetBounds(imgSee->Left(), imgSee->Top(), imgSee->PictureWidth() + 6,
                    imgSee->PictureHeight() + 6);
  Panel2Resize(Panel2);
}

void TdlgBmpSee::Panel2Resize(TObject*) {
  const int w = scrboxSee->ClientWidth(), h = scrboxSee->ClientHeight();
  // Centred when smaller than the scroll box, else placed at 0 so scrolling reaches the whole
  // picture. For example, an image 206 wide in a 453-wide client sits at (453 - 206) / 2 = 123.
  const int left = imgSee->Width() < w ? (w - imgSee->Width()) / 2 : 0;
  const int top = imgSee->Height() < h ? (h - imgSee->Height()) / 2 : 0;
  imgSee->SetBounds(left, top, imgSee->Width(), imgSee->Height());
}

void TdlgBmpSee::EnableActions() {
  // Reverse, Mark and Parameter act on the conversion, so they work only while the converted view
  // is shown.
  const bool converted = !spbnOri->Down();
  for (TControl* c : {static_cast<TControl*>(spbnReverseB), static_cast<TControl*>(btnMark),
                      static_cast<TControl*>(btnParameter)})
    c->SetEnabled(converted);
}

void TdlgBmpSee::spbnOriClick(TObject*) {
  ShowPicture(1);
  EnableActions();
}

void TdlgBmpSee::spbnTranClick(TObject*) {
  ShowPicture(2);
  EnableActions();
}

void TdlgBmpSee::spbnReverseBClick(TObject*) {
  // Mirrors the toggle into the main dialog and reconverts there. The new dot picture is then
  // copied back from imgBmpPrev.
  bitmap_.spbnReverse->SetDown(spbnReverseB->Down());
  bitmap_.Dots.ReverseDots = spbnReverseB->Down() ? 1 : 0;
  bitmap_.flstboxBmpFilesDblClick(bitmap_.flstboxBmpFiles);
  ShowPicture(2);
}

// Both actions run in the main dialog, on its conversion and its parameter set.
void TdlgBmpSee::btnMarkClick(TObject* Sender) { bitmap_.btnMarkClick(Sender); }
void TdlgBmpSee::btnParameterClick(TObject* Sender) { bitmap_.spbnParaAdjustClick(Sender); }

// ---- The main window's command ----------------------------------------------------------------

void menuMarkBmpClick(TMainForm& form, TObject* Sender) {
  // Sender owns the dialog when it is a component; otherwise the main window does.
  auto* owner = dynamic_cast<TComponent*>(Sender);
  auto* dialog = new TdlgTestB(owner ? owner : &form);
  dlgTestB = dialog;
  struct Close {
    TdlgTestB* dialog;
    // Runs on every way out, an exception from ShowModal included. It clears the open bit, then
    // deletes the dialog, whose destructor clears dlgTestB.
    ~Close() {
      MarkingFlags &= static_cast<BYTE>(~kMarkingBitmapOpen);
      delete dialog;
    }
  } close{dialog};
  // The bit is set only while the dialog is shown modally.
  MarkingFlags |= kMarkingBitmapOpen;
  dialog->ShowModal();
}
