// The object dialog: its seven pages built in code, the font list with its sample window,
// the barcode page by symbology, the check boxes that show and hide controls, the key
// filters and the exit repairs of the number fields.
#include "editing/objects_form.h"

#include <algorithm>
#include <cstring>

#include "document/fixed_text.h"
#include "document/globals.h"
#include "platform/gdi/wingdi.h"
#include "platform/vcl/vcl_form_building.h"
#include "marking/mark_type.h"
#include "textgeom/barcode_t1dbarcodes.h"

using forms::Make;
using forms::MakeCaptioned;
using forms::MakeLabel;

namespace {

// The fourteen date and time styles, added in this order as the items of DateTimeStyle, so an item
// index there picks the entry at the same position here.
const char* const kDateStyles[] = {"时分秒",         "时分",           "年月日",
                                   "年月",           "年月日时分",     "年月日时分秒",
                                   "时：分：秒",     "时：分",         "年/月/日",
                                   "年/月",          "年/月/日 时:分", "年/月/日 时:分:秒",
                                   "日月年-1",       "日月年-2"};

// The font icons of the list, on white (transparent): 0 shape font (a green outline),
// 1 stroke font (a brown stroke), 2 TrueType (a blue "T").
void AddFontIcons(TImageList& list) {
  // Icon i goes to image list position i, so the icon index FontNameDrawItem picks (0, 1 or 2) is
  // also its list index; the list must get exactly these three in this order.
  for (int i = 0; i < 3; ++i) {
    TBitmap picture;
    picture.SetSize(16, 16);
    TCanvas* c = picture.Canvas;
    c->Brush->Style = bsSolid;
    c->Brush->Color = clWhite;
    c->FillRect(Rect(0, 0, 16, 16));
    // The pen colour matters only for icons 0 and 1; icon 2 is drawn with brush fills alone.
    c->Pen->Color = i == 0 ? clGreen : clMaroon;
    if (i == 2) {
      c->Brush->Color = clNavy;
      c->FillRect(Rect(3, 2, 13, 4));
      c->FillRect(Rect(7, 4, 9, 14));
    } else if (i == 1) {
      c->MoveTo(2, 13);
      c->LineTo(5, 3);
      c->LineTo(8, 13);
      c->LineTo(11, 3);
      c->LineTo(14, 13);
    } else {
      // A clear brush makes Rectangle draw only the outline, so the white inside stays white and
      // is masked out with the rest.
      c->Brush->Style = bsClear;
      c->Rectangle(3, 3, 13, 13);
      c->MoveTo(3, 12);
      c->LineTo(13, 2);
    }
    // White is the mask colour, so every white pixel, the background included, becomes transparent
    // when the list draws the icon.
    list.AddMasked(&picture, clWhite);
  }
}

// The sheet is owned by owner for freeing, and SetPageControl appends it as the last tab of
// control, so the order of the calls is the order of the tabs.
TTabSheet* AddPage(TComponent* owner, TPageControl* control, const char* name, const char* caption) {
  auto* page = new TTabSheet(owner);
  page->SetName(name);
  page->SetCaption(caption);
  page->SetPageControl(control);
  return page;
}

// Size of the borderless font sample window, in pixels; FontNameDrawItem also uses the width to
// place the window to the left of the dialog.
constexpr int kSampleWidth = 180;
// The face a new TrueType text gets.
constexpr const char* kDefaultFace = "Arial";
constexpr int kSampleHeight = 35;

// Position (from 1) of the first sign the filter looks for, 0 when the text holds none.
std::size_t SignPosition(KeyFilter filter, const AnsiString& text) {
  // Only the signed filters treat '-' as a sign; for the unsigned ones SignPosition looks for '+'
  // alone.
  const bool minusToo = filter == KeyFilter::SignedInteger || filter == KeyFilter::SignedDecimal;
  std::size_t at = text.find('+');
  // '-' is searched only when the text holds no '+', so for "+-5" the position is 1, that of the
  // '+'.
  if (at == AnsiString::npos && minusToo) at = text.find('-');
  return at == AnsiString::npos ? 0 : at + 1;
}

// The key may replace the character at position p (from 1) only when the selection covers it.
bool SelectionCovers(std::size_t p, int selStart, int selLength) {
  // Example: a sign at position 1 is covered when selStart is 0 and selLength is at least 1, since
  // 0 < 1 and 0 + 1 >= 1; with an empty selection at 0 it is not covered, and the key is refused.
  const long pos = static_cast<long>(p);
  return selStart < pos && selStart + selLength >= pos;
}

}  // namespace

// Decides whether one typed key may enter an edit with the given text and selection: digits and
// backspace always pass, a sign passes only at the front, and a decimal point passes only once;
// every other key is refused.
bool KeyPasses(KeyFilter filter, const AnsiString& text, int selStart, int selLength, char key) {
  // Digits pass even before an existing sign, so the text can still become malformed; the exit
  // repairs catch a text that no longer converts.
  if ((key >= '0' && key <= '9') || key == '\b') return true;
  const bool minusToo = filter == KeyFilter::SignedInteger || filter == KeyFilter::SignedDecimal;
  const bool point = filter == KeyFilter::UnsignedDecimal || filter == KeyFilter::SignedDecimal;
  // '+' enters this branch for every filter, the unsigned ones included; '-' enters only for the
  // signed filters and otherwise falls through to the refusal at the end.
  if (key == '+' || (key == '-' && minusToo)) {
    const std::size_t p = SignPosition(filter, text);
    // Without a sign in the text, the key passes only with the caret at the front, e.g. '-' before
    // "12" at selStart 0 gives "-12". With a sign already there, it passes only when the selection
    // covers that sign, so the new key replaces it instead of adding a second.
    return p == 0 ? selStart == 0 : SelectionCovers(p, selStart, selLength);
  }
  // A point is considered only for the two decimal filters; for the integer filters it falls
  // through to the refusal.
  if (key == '.' && point) {
    const std::size_t at = text.find('.');
    // "1.5" holds its point at position 2: a second point passes only with a selection such as
    // selStart 1, selLength 1, which covers and replaces the old one.
    return at == AnsiString::npos || SelectionCovers(at + 1, selStart, selLength);
  }
  // Letters, spaces, a second sign and a point in an integer field all end here; FilterKey then
  // sets the key to 0, which drops it.
  return false;
}

// ---- Building -----------------------------------------------------------------------------

TfrmObjects::TfrmObjects(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmObjects");
  SetCaption("对象窗口");
  SetBorderStyle(bsDialog);
  SetBorderIcons({});
  SetBounds(0, 0, 462, 301);
  // Centres the 462 by 301 dialog over the owner when the owner is a control, clamping each offset
  // at 0: an owner 400 wide gives (400 - 462) / 2 = -31, so the left edges line up instead of the
  // dialog sticking out left. Any other owner, null included, centres on the screen.
  if (auto* owner = dynamic_cast<TControl*>(AOwner)) {
    SetBounds(owner->Left() + std::max((owner->Width() - Width()) / 2, 0),
              owner->Top() + std::max((owner->Height() - Height()) / 2, 0), Width(), Height());
  } else {
    forms::CentreOnScreen(*this);
  }
  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->SetName("OpenDialog1");
  ImageList = new TImageList(this);
  ImageList->SetName("ImageList");
  AddFontIcons(*ImageList);
  BuildPages();
  OKBtn = MakeCaptioned<TButton>(this, this, "OKBtn", "确认", 300, 270, 72, 25);
  OKBtn->SetModalResult(mrOk);
  OKBtn->SetDefault(true);
  CancelBtn = MakeCaptioned<TButton>(this, this, "CancelBtn", "取消", 380, 270, 72, 25);
  CancelBtn->SetModalResult(mrCancel);
  CancelBtn->SetCancel(true);
  // OnCreate must be assigned before DoCreate runs it; both handlers forward to the member
  // functions through this.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  // FormCreate runs here, after BuildPages and the buttons exist, because it fills the font list,
  // the date list and the barcode page that those steps created.
  DoCreate();
}

// The destructor runs the close cleanup as well, so the sample window is freed even when the form
// is destroyed without closing; after an earlier close the pointer is already null and deleting it
// again does nothing.
TfrmObjects::~TfrmObjects() {
  TCloseAction action = caFree;
  FormClose(this, action);
}

// Creates the main panel and page control, the seven main tabs in the order of the pages table,
// then the content of each page; the Build functions depend on the sheet members that the loop
// assigns.
void TfrmObjects::BuildPages() {
  plv = Make<TPanel>(this, this, "plv", 0, 0, 462, 264);
  pcObject = Make<TPageControl>(this, plv, "pcObject", 4, 4, 454, 256);
  const std::pair<TTabSheet**, const char*> pages[] = {
      {&tsText, "文本内容"},     {&tsTextCon, "增量文字内容"}, {&tsTimeAndDate, "时间，日期"},
      {&tsArcBrand, "弧排参数设置"}, {&tsBarcode, "条形码参数设置"}, {&tsreticle, "刻度设置"},
      {&tsFontSet, "文本参数设置"}};
  const char* const names[] = {"tsText",    "tsTextCon", "tsTimeAndDate", "tsArcBrand",
                               "tsBarcode", "tsreticle", "tsFontSet"};
  // The names array must stay in step with pages, index by index: the name of entry i goes to the
  // sheet stored through pages[i].first.
  for (std::size_t i = 0; i < std::size(pages); ++i)
    *pages[i].first = AddPage(this, pcObject, names[i], pages[i].second);
  BuildTextPages();
  BuildDatePage();
  BuildArcPage();
  BuildBarcodePage();
  BuildGraduationPage();
  BuildFontPage();
}

// Adds a 90-pixel edit 100 pixels right of left, with an optional label before it named "lbl_"
// plus the edit's name; other code finds a label by that name, as the graduation page does to hide
// one.
TEdit* TfrmObjects::AddEdit(TWinControl* parent, const char* name, const char* label,
                            const char* text, int left, int top, TLabel** labelControl) {
  // A label is made when the text is non-empty, or when it is empty but the caller asks for the
  // label back to caption later, as the barcode page does; with a null or empty label and no
  // labelControl, *labelControl is left untouched.
  if (label && (*label || labelControl)) {
    TLabel* l = MakeLabel(this, parent, (AnsiString("lbl_") + name).c_str(), label, left, top + 3, 100);
    if (labelControl) *labelControl = l;
  }
  auto* edit = Make<TEdit>(this, parent, name, left + 100, top, 90, 21);
  edit->SetText(text);
  return edit;
}

// The unit label is named "lbu_" plus the edit's name and placed 4 pixels right of the edit's
// current right edge, so a caller that changes the edit's width must do so before this call.
void TfrmObjects::AddUnit(TEdit* edit, const char* unit) {
  MakeLabel(this, edit->Parent(), (AnsiString("lbu_") + edit->Name()).c_str(), unit,
            edit->Left() + edit->Width() + 4, edit->Top() + 3, 28);
}

TCheckBox* TfrmObjects::AddCheck(TWinControl* parent, const char* name, const char* caption,
                                 bool checked, int left, int top) {
  auto* box = MakeCaptioned<TCheckBox>(this, parent, name, caption, left, top, 150, 17);
  box->SetChecked(checked);
  return box;
}

// Binds one of the four key-press members to the edit; the lambda keeps this and the member
// pointer, so the form must outlive the edit, which it owns.
void TfrmObjects::Filter(TEdit* edit, void (TfrmObjects::*keyPress)(TObject*, char&)) {
  edit->OnKeyPress = [this, keyPress](TObject* s, char& key) { (this->*keyPress)(s, key); };
}

// Pairs the blue-on-enter colouring with an exit member; every exit member used here turns the
// text black again.
void TfrmObjects::Repair(TEdit* edit, void (TfrmObjects::*exit)(TObject*)) {
  edit->OnEnter = [this](TObject* s) { FirstCharEnter(s); };
  edit->OnExit = [this, exit](TObject* s) { (this->*exit)(s); };
}

// After each change the text is cut to the length GbkCutLength returns for the byte limit; a text
// already within the limit is left as it is.
void TfrmObjects::LimitBytes(TEdit* edit, int bytes) {
  edit->OnChange = [edit, bytes](TObject*) {
    const AnsiString text = edit->Text();
    const std::size_t n = GbkCutLength(text, static_cast<std::size_t>(bytes));
    if (n < text.size()) edit->SetText(text.substr(0, n));
  };
}

// Builds the plain-text page (a memo of at most 500 characters) and the counter page, whose
// sub-control shows either the increment sheet or the file sheet, switched by text_inc.
void TfrmObjects::BuildTextPages() {
  memoTxt = Make<TMemo>(this, tsText, "memoTxt", 4, 4, 440, 220);
  memoTxt->Font->Name = "宋体";
  memoTxt->Font->Size = 11;  // 15 pixels
  memoTxt->SetMaxLength(500);
  memoTxt->SetScrollBars(ssVertical);
  memoTxt->SetWordWrap(false);

  FirstChar = AddEdit(tsTextCon, "FirstChar", "起始符：", "", 4, 4);
  EndChar = AddEdit(tsTextCon, "EndChar", "结尾符：", "", 4, 30);
  // Their settings hold 59 bytes: the limit counts bytes, so a GBK text fits too.
  LimitBytes(FirstChar, 38);
  LimitBytes(EndChar, 38);
  Repair(FirstChar, &TfrmObjects::FirstCharExit);
  Repair(EndChar, &TfrmObjects::FirstCharExit);
  text_inc = AddCheck(tsTextCon, "text_inc", "增量/文本", false, 4, 58);
  text_inc->OnClick = [this](TObject* s) { text_incClick(s); };
  // The fill character field starts disabled and greyed, so it shows its "0" without taking input.
  FillCh = AddEdit(tsTextCon, "FillCh", "填充字符：", "0", 230, 4);
  FillCh->SetMaxLength(1);
  FillCh->SetEnabled(false);
  FillCh->SetColor(clBtnFace);
  RepNum = AddEdit(tsTextCon, "RepNum", "重复数：", "0", 230, 30);
  RepNum->SetMaxLength(2);
  // RepNum takes only unsigned digits, and its two-character limit caps it at 99; it gets no exit
  // repair, so an emptied field stays empty.
  Filter(RepNum, &TfrmObjects::BarColKeyPress);
  TotalNum = AddEdit(tsTextCon, "TotalNum", "已打计数：", "0", 230, 56);
  TotalNum->SetMaxLength(1);
  TotalNum->SetColor(clBtnFace);

  // Only one of these two sheets has a visible tab at a time; text_incClick picks it from the
  // check box.
  tstextinc = Make<TPageControl>(this, tsTextCon, "tstextinc", 4, 84, 440, 140);
  tstext_inc = AddPage(this, tstextinc, "tstext_inc", "增量");
  tstext_txt = AddPage(this, tstextinc, "tstext_txt", "文件");
  // The middle text accepts only unsigned digits and at most 10 bytes.
  StartNum = AddEdit(tstext_inc, "StartNum", "中间符：", "", 4, 4);
  LimitBytes(StartNum, 10);
  Filter(StartNum, &TfrmObjects::BarColKeyPress);
  Repair(StartNum, &TfrmObjects::FirstCharExit);
  // The increment accepts a sign and five characters such as "-9999"; on exit a text that is not
  // an integer becomes "0".
  IncDig = AddEdit(tstext_inc, "IncDig", "递增量：", "1", 4, 30);
  IncDig->SetMaxLength(5);
  Filter(IncDig, &TfrmObjects::IncDigKeyPress);
  Repair(IncDig, &TfrmObjects::IncDigExit);
  SigNum = AddEdit(tstext_inc, "SigNum", "标记位数：", "0", 4, 56);
  SigNum->SetMaxLength(1);
  Filter(SigNum, &TfrmObjects::BarColKeyPress);
  Repair(SigNum, &TfrmObjects::IncDigExit);

  // The file name is read-only and filled only by the browse button's file dialog.
  text_path = AddEdit(tstext_txt, "text_path", "文件名", "", 4, 4);
  text_path->SetReadOnly(true);
  Button1 = MakeCaptioned<TButton>(this, tstext_txt, "Button1", "路径", 300, 4, 60, 21);
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  text_rcl = AddEdit(tstext_txt, "text_rcl", "循环", "0", 4, 30);
  text_start = AddEdit(tstext_txt, "text_start", "起始位置", "0", 4, 56);
  text_count = AddEdit(tstext_txt, "text_count", "当前位置", "0", 4, 82);
}

void TfrmObjects::BuildDatePage() {
  DateTimeStyle = Make<TListBox>(this, tsTimeAndDate, "DateTimeStyle", 0, 0, 446, 228);
  DateTimeStyle->SetAlign(alClient);
  for (const char* style : kDateStyles) DateTimeStyle->Items->Add(style);
}

// Builds the arc page: radius, start and end angles, a per-character rotation, and an
// equal-spacing check box that starts checked.
void TfrmObjects::BuildArcPage() {
  ArcBranRadius = AddEdit(tsArcBrand, "ArcBranRadius", "弧排半径", "20", 4, 4);
  BeginAngle = AddEdit(tsArcBrand, "BeginAngle", "起始角度", "0", 4, 30);
  EndAngle = AddEdit(tsArcBrand, "EndAngle", "终止角度", "180", 4, 56);
  single_rotat = AddEdit(tsArcBrand, "single_rotat", "字符旋转", "0", 4, 82);
  for (TEdit* angle : {BeginAngle, EndAngle, single_rotat}) AddUnit(angle, "度");
  EqualSpace = AddCheck(tsArcBrand, "EqualSpace", "  均匀分布", true, 4, 110);
  // Receives the label AddEdit creates, so the arc text and its label can be hidden together
  // below.
  TLabel* arcTextLabel = nullptr;
  ArcBranText = AddEdit(tsArcBrand, "ArcBranText", "弧排文本", "", 230, 4, &arcTextLabel);
  // Both the arc text and its label are hidden and disabled, so this page never takes arc text
  // from the user.
  for (TControl* c : {static_cast<TControl*>(arcTextLabel), static_cast<TControl*>(ArcBranText)}) {
    c->SetVisible(false);
    c->SetEnabled(false);
  }
}

// Builds the barcode page; SetBarcodeStyle later sets the captions of the size labels, the mode
// label and the ratio label, and refills BarMode for the chosen symbology.
void TfrmObjects::BuildBarcodePage() {
  BarStyle = Make<TRadioGroup>(this, tsBarcode, "BarStyle", 4, 4, 436, 40);
  BarStyle->SetCaption(" 条码类型：");
  BarStyle->SetColumns(3);
  for (const char* style : {"DataMatrix", "PDF417", "1DBarcode"}) BarStyle->Items->Add(style);
  BarStyle->SetItemIndex(0);
  BarStyle->OnClick = [this](TObject* s) { BarStyleClick(s); };

  // The empty captions are filled by SetBarcodeStyle; passing &lblBarW makes AddEdit create the
  // label despite the empty text.
  BarWidth = AddEdit(tsBarcode, "BarWidth", "", "2.0", 4, 52, &lblBarW);
  BarHeight = AddEdit(tsBarcode, "BarHeight", "", "2.0", 4, 78, &lblBarH);
  // AddEdit named the labels "lbl_BarWidth" and "lbl_BarHeight"; they are renamed here.
  lblBarW->SetName("lblBarW");
  lblBarH->SetName("lblBarH");
  for (TEdit* e : {BarWidth, BarHeight}) {
    Filter(e, &TfrmObjects::BarAdjYKeyPress);
    Repair(e, &TfrmObjects::BarHeightExit);
  }
  // lbMode is created with no caption; SetBarcodeStyle sets it.
  lbMode = MakeLabel(this, tsBarcode, "lbMode", "", 4, 107, 100);
  BarMode = Make<TComboBox>(this, tsBarcode, "BarMode", 104, 104, 120, 21);
  BarMode->SetStyle(csDropDownList);
  cbFXDB = Make<TComboBox>(this, tsBarcode, "cbFXDB", 104, 130, 120, 21);
  cbFXDB->SetStyle(csDropDownList);
  for (const char* mode : {"有文本正常打标", "有文本反向打标", "无文本正常打标", "无文本反向打标"})
    cbFXDB->Items->Add(mode);
  // BarCol is the ratio or the PDF417 column count, depending on the symbology; it is hidden for
  // DataMatrix, and on exit a text that is not an integer becomes "1".
  BarCol = AddEdit(tsBarcode, "BarCol", "", "1", 4, 156, &lblBL);
  lblBL->SetName("lblBL");
  Filter(BarCol, &TfrmObjects::BarColKeyPress);
  Repair(BarCol, &TfrmObjects::BarColExit);
  // The fill spacing accepts an unsigned decimal, the two corrections a signed one; all three fall
  // back to "0" on exit when the text is not a number.
  BarFillSpace = AddEdit(tsBarcode, "BarFillSpace", "填充间距(mm)：", "0.1", 230, 52);
  Filter(BarFillSpace, &TfrmObjects::BarFillSpaceKeyPress);
  BarAdjX = AddEdit(tsBarcode, "BarAdjX", "横向修正(mm)：", "0.0", 230, 78);
  BarAdjY = AddEdit(tsBarcode, "BarAdjY", "纵向修正(mm)：", "0.0", 230, 104);
  for (TEdit* e : {BarAdjX, BarAdjY}) Filter(e, &TfrmObjects::BarAdjYKeyPress);
  for (TEdit* e : {BarFillSpace, BarAdjX, BarAdjY}) Repair(e, &TfrmObjects::BarAdjYExit);
}

namespace {

// The group boxes of the graduation sub-pages; a field of a group lies inside it.
struct GradGroup {
  // Index into the six graduation sheets, in the order they are added: 0 is 刻线数据 and 5 is 线条属性.
  int sheet;  // index into the sub-pages
  const char* name;
  const char* caption;
  TRect bounds;
  bool hidden;
};

// These ids index kGradGroups and the local groups array, so the enum order must match the order
// of the table rows.
enum GradGroupId {
  kNoGroup, kModulus, kLongLine, kLongData, kLongWidth, kMiddleLine, kMiddleData, kMiddleWidth,
  kShortWidth, kShortSteps, kExtraData, kExtraLines, kCopies
};

// Vertical distance between field rows, shared by fields on a sheet and inside a group.
constexpr int kGradPitch = 23;  // rows of fields
constexpr int kGradEditWidth = 60;
constexpr int kGradGroupTop = 16;

// Row 0 is a placeholder for kNoGroup and is never built; the others are a sheet index, name,
// caption, bounds as left, top, right, bottom, and whether the box starts hidden. gbModulus, for
// example, is 432 - 220 = 212 wide and 132 - 22 = 110 high.
const GradGroup kGradGroups[] = {
    {0, "", "", {}, false},
    {0, "gbModulus", "模", {220, 22, 432, 132}, false},
    {1, "gbLongLine", "长线属性", {4, 2, 216, 68}, false},
    {1, "gbLongData", "数据", {222, 2, 434, 91}, false},
    {1, "gbLongWidth", "线条宽度", {4, 72, 216, 138}, false},
    {2, "gbMiddleLine", "中线属性", {4, 2, 216, 68}, false},
    {2, "middle_data_GroupBox3", "数据", {222, 22, 434, 157}, false},
    {2, "gbMiddleWidth", "线条宽度", {4, 120, 216, 186}, false},
    {3, "gbShortWidth", "线条宽度", {4, 50, 216, 116}, false},
    {3, "gbShortSteps", "扩展", {222, 2, 434, 88}, true},
    {4, "kzdata_GroupBox4", "数据", {4, 22, 216, 157}, false},
    {5, "kz_lineGroupBox4", "扩展线条", {222, 2, 434, 90}, false},
    {5, "gbCopies", "复制", {4, 110, 216, 198}, true},
};

constexpr const char* kMm = "毫米";
constexpr const char* kDeg = "度";

// One row of kGradEdits: where a graduation field sits, its label and initial text, and the
// optional unit shown after it.
struct GradEdit {
  int sheet;
  const char* name;
  const char* label;
  const char* text;
  int group;  // a GradGroupId
  int row;    // in the group, or on the sheet
  const char* unit = nullptr;  // lengths and distances, angles; none for values and counts
};

// Every graduation field, built in this order; a field whose group is kNoGroup sits directly on
// its sheet.
const GradEdit kGradEdits[] = {
    {0, "data_begin", "数据初始值", "0", kNoGroup, 0},
    {0, "data_max", "数据最大值", "100", kNoGroup, 1},
    {0, "data_ice", "增量数据", "10", kNoGroup, 2},
    {0, "data_format", "数据形式(0-4)", "0", kNoGroup, 3},
    {0, "m_data_model_star", "模初始值", "0", kModulus, 1},
    {0, "m_data_model_zl", "模增量 ", "1", kModulus, 2},
    {0, "m_data_model", "模值", "12", kModulus, 3},
    {1, "longline_l", "长度", "12", kLongLine, 0, kMm},
    {1, "longline_w", "间距", "10", kLongLine, 1},
    {1, "data_rotat", "字符旋转角度", "0", kLongData, 0, kDeg},
    {1, "data_ymove", "X轴偏移值", "0", kLongData, 1, kMm},
    {1, "data_space", "数据离线距离", "15", kLongData, 2, kMm},
    {1, "m_line_long_s", "线条数", "1", kLongWidth, 0},
    {1, "m_line_long_w", "间距", "0", kLongWidth, 1, kMm},
    {2, "midleline_l", "长度", "10", kMiddleLine, 0, kMm},
    {2, "midleline_w", "间距", "5", kMiddleLine, 1},
    {2, "m_line_middle_rule", "中线规则(1-3)", "1", kNoGroup, 3},
    {2, "m_line_middle_rule_juli", "呈阶梯距离", "0", kNoGroup, 4, kMm},
    {2, "m_fontsize", "字符尺寸", "5", kMiddleData, 0, kMm},
    {2, "m_FontCol", "字符间距", "3", kMiddleData, 1, kMm},
    {2, "m_data_rotat", "字符旋转角度", "0", kMiddleData, 2, kDeg},
    {2, "m_data_ymove", "X轴偏移值", "0", kMiddleData, 3, kMm},
    {2, "m_data_space", "数据离线距离", "15", kMiddleData, 4, kMm},
    {2, "m_line_middle_s", "线条数", "1", kMiddleWidth, 0},
    {2, "m_line_middle_w", "间距", "0", kMiddleWidth, 1, kMm},
    {3, "shortline_l", "长度", "5", kNoGroup, 0, kMm},
    {3, "linecount", "线条数", "100", kNoGroup, 1},
    {3, "m_line_short_s", "线条数", "1", kShortWidth, 0},
    {3, "m_line_short_w", "间距", "0", kShortWidth, 1, kMm},
    {3, "m_line_short_rule_juli", "距离", "0", kShortSteps, 1, kMm},
    {4, "m_fontsize_kz", "字符尺寸", "5", kExtraData, 0, kMm},
    {4, "m_FontCol_kz", "字符间距", "3", kExtraData, 1, kMm},
    {4, "m_data_rotat_kz", "字符旋转角度", "0", kExtraData, 2, kDeg},
    {4, "m_data_ymove_kz", "X轴偏移值", "0", kExtraData, 3, kMm},
    {4, "m_data_space_kz", "数据离线距离", "20", kExtraData, 4, kMm},
    {5, "reticle_rotat", "刻线之间的角度", "1.2", kNoGroup, 0, kDeg},
    {5, "reticleRadius", "工件半径:", "30", kNoGroup, 1, kMm},
    {5, "reticle_line_x_kz", "X偏移:", "0", kExtraLines, 0, kMm},
    {5, "reticle_line_y_kz", "Y偏移:", "0", kExtraLines, 1, kMm},
    {5, "reticle_line_count", "复制套数", "1", kCopies, 0},
    {5, "reticle_line_x_copy", "X间距", "0", kCopies, 1, kMm},
    {5, "reticle_line_y_copy", "Y间距", "20", kCopies, 2, kMm},
};

// Top of a field row: 2 on a bare sheet, 16 inside a group to clear the caption. Row 3 on a sheet
// gives 2 + 23 * 3 = 71; row 2 in a group gives 16 + 46 = 62.
int GradRowTop(int group, int row) {
  return (group == kNoGroup ? 2 : kGradGroupTop) + kGradPitch * row;
}

}  // namespace

// Builds the six graduation sheets, then the group boxes from kGradGroups, then the fields from
// kGradEdits inside their groups or on their sheets, then the check boxes and their click
// handlers.
void TfrmObjects::BuildGraduationPage() {
  dataControl1 = Make<TPageControl>(this, tsreticle, "dataControl1", 0, 0, 446, 228);
  const std::pair<TTabSheet**, const char*> sheets[] = {
      {&dataSheet1, "刻线数据"},    {&longSheet1, "长线数据"},       {&middleSheet2, "中线数据"},
      {&shortSheet1, "短线设置"}, {&kz_datakSheet1, "数据扩展"}, {&lineTabSheet1, "线条属性"}};
  const char* const names[] = {"dataSheet1",  "longSheet1",     "middleSheet2",
                               "shortSheet1", "kz_datakSheet1", "lineTabSheet1"};
  // Local copy of the sheets by index, so the tables can pick a sheet by its sheet number.
  TTabSheet* pages[6];
  for (std::size_t i = 0; i < std::size(sheets); ++i)
    *sheets[i].first = pages[i] = AddPage(this, dataControl1, names[i], sheets[i].second);
  // Entry 0 stays null because the loop starts at 1, past the placeholder; the fields never look
  // it up, since a group of 0 means the sheet.
  TGroupBox* groups[std::size(kGradGroups)] = {};
  for (std::size_t i = 1; i < std::size(kGradGroups); ++i) {
    const GradGroup& g = kGradGroups[i];
    const TRect& r = g.bounds;
    groups[i] = MakeCaptioned<TGroupBox>(this, pages[g.sheet], g.name, g.caption, r.Left, r.Top,
                                         r.Width(), r.Height());
    groups[i]->SetVisible(!g.hidden);
  }
  // Only these three boxes are kept as members, since the click handlers show and hide them.
  middle_data_GroupBox3 = groups[kMiddleData];
  kzdata_GroupBox4 = groups[kExtraData];
  kz_lineGroupBox4 = groups[kExtraLines];
  for (const GradEdit& g : kGradEdits) {
    // A group id of 0 (kNoGroup) puts the field on the sheet; any other id puts it inside that
    // group box.
    TWinControl* parent = g.group ? static_cast<TWinControl*>(groups[g.group]) : pages[g.sheet];
    TEdit* edit = AddEdit(parent, g.name, g.label, g.text, g.group ? 8 : 4, GradRowTop(g.group, g.row));
    // Narrowed from AddEdit's 90 pixels: inside a group the label spans 8 to 108, the edit 108 to
    // 168, and the unit from 172 to 200, within a box 212 wide.
    edit->SetWidth(kGradEditWidth);  // room for the unit inside the group
    // AddUnit runs after the width change, so the unit sits against the narrowed edit.
    if (g.unit) AddUnit(edit, g.unit);
  }
  // The modulus value is hidden with its label.
  for (const char* name : {"m_data_model", "lbl_m_data_model"})
    if (auto* c = dynamic_cast<TControl*>(FindComponent(name))) c->SetVisible(false);
  const auto check = [this](TWinControl* parent, const char* name, const char* caption,
                            bool checked, int left, int top) {
    return AddCheck(parent, name, caption, checked, left, top);
  };
  m_data_fs = check(dataSheet1, "m_data_fs", "负数无效", false, 224, 2);
  m_data_model_yx = check(groups[kModulus], "m_data_model_yx", "取模有效", false, 8, 18);
  m_data_yx = check(middleSheet2, "m_data_yx", "中线数据有效", false, 226, 2);
  CheckBox1 = check(middleSheet2, "CheckBox1", "中线有效", true, 226, 162);
  m_line_short_rule = check(groups[kShortSteps], "m_line_short_rule", "呈阶梯", false, 8, 18);
  m_kzdata_yx = check(kz_datakSheet1, "m_kzdata_yx", "扩展有效", false, 8, 2);
  m_kzdata_fx = check(kz_datakSheet1, "m_kzdata_fx", "数值大小反相", false, 226, 2);
  reticle_fx = check(lineTabSheet1, "reticle_fx", "刻线反相", false, 8, 50);
  reticle_line_kz = check(lineTabSheet1, "reticle_line_kz", "线条扩展", false, 8, 70);
  reticle_line_fx_kz = check(kz_lineGroupBox4, "reticle_line_fx_kz", "扩展线条反相", false, 8, 64);
  m_line_bottom = check(lineTabSheet1, "m_line_bottom", "底线有效", false, 8, 90);
  // The bottom-line check box is built but never shown.
  m_line_bottom->SetVisible(false);
  m_data_yx->OnClick = [this](TObject* s) { m_data_yxClick(s); };
  m_kzdata_yx->OnClick = [this](TObject* s) { m_kzdata_yxClick(s); };
  m_data_model_yx->OnClick = [this](TObject* s) { m_data_model_yxClick(s); };
  reticle_line_kz->OnClick = [this](TObject* s) { reticle_line_kzClick(s); };
}

// Builds the font page: the owner-drawn font list, the stroke-font switch, size and spacing
// fields, fill spacing and angle pairs, the pen combo, the panel for curved marking, and the
// hidden rotation controls.
void TfrmObjects::BuildFontPage() {
  MakeLabel(this, tsFontSet, "lbFontName", "字  体：", 4, 7, 60);
  FontName = Make<TListBox>(this, tsFontSet, "FontName", 64, 4, 170, 100);
  // Owner-drawn with variable height, so FontNameDrawItem paints each item with its icon and name,
  // 20 pixels high.
  FontName->SetStyle(lbOwnerDrawVariable);
  FontName->SetItemHeight(20);
  FontName->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState s) {
    FontNameDrawItem(c, i, r, s);
  };
  FontName->OnExit = [this](TObject* s) { FontNameExit(s); };
  cbShx = AddCheck(tsFontSet, "cbShx", "单线字体", false, 64, 108);
  cbShx->OnClick = [this](TObject* s) { cbShxClick(s); };
  FontSize = AddEdit(tsFontSet, "FontSize", "字体高：", "5", 4, 130);
  FontCol = AddEdit(tsFontSet, "FontCol", "字 间 距：", "0", 4, 156);
  Filter(FontCol, &TfrmObjects::BarAdjYKeyPress);
  Repair(FontCol, &TfrmObjects::BarAdjYExit);
  FontRow = AddEdit(tsFontSet, "FontRow", "行间距：", "0", 4, 182);
  // The weight field starts disabled; on exit a non-integer becomes "400", and so does any value
  // of 900 or more.
  NormalWeight = AddEdit(tsFontSet, "NormalWeight", "规则磅数：", "400", 240, 4);
  NormalWeight->SetEnabled(false);
  Filter(NormalWeight, &TfrmObjects::BarColKeyPress);
  Repair(NormalWeight, &TfrmObjects::NormalWeightExit);
  FontFillSpace = AddEdit(tsFontSet, "FontFillSpace", "填充间距：", "0", 240, 30);
  FontFillArg = AddEdit(tsFontSet, "FontFillArg", "填充角度：", "0", 240, 56);
  FontFillSpace_2 = AddEdit(tsFontSet, "FontFillSpace_2", "填充间距2：", "0", 240, 82);
  FontFillArg_2 = AddEdit(tsFontSet, "FontFillArg_2", "填充角度2：", "90", 240, 108);
  for (TEdit* e : {FontFillSpace, FontFillSpace_2}) {
    Filter(e, &TfrmObjects::BarFillSpaceKeyPress);
    Repair(e, &TfrmObjects::BarAdjYExit);
  }
  for (TEdit* e : {FontFillArg, FontFillArg_2}) {
    Filter(e, &TfrmObjects::BarColKeyPress);
    Repair(e, &TfrmObjects::FontFillArgExit);
  }
  // The pen combo gets the items "0" to "6"; ReadObjectDialog refuses a pen text that is a number
  // outside that range.
  lbLayNo = MakeLabel(this, tsFontSet, "lbLayNo", "层  号：", 240, 137, 100);
  cbLayerNo = Make<TComboBox>(this, tsFontSet, "cbLayerNo", 340, 134, 90, 21);
  // Sorting compares strings, which for the single digits "0" to "6" gives numeric order too.
  cbLayerNo->Items->SetSorted(true);
  for (int pen = 0; pen <= 6; ++pen) cbLayerNo->Items->Add(IntToStr(pen));
  cbLayerNo->SetText("0");
  // The panel's two percentage fields are shown or hidden by FormCreate depending on whether the
  // marking type in use is curved.
  auto* frame = Make<TPanel>(this, tsFontSet, "pnlCurved", 240, 160, 200, 60);
  frame->SetHint("曲面参数");
  lbAngle = MakeLabel(this, frame, "lbAngle", "对象间距比例(%)", 2, 5, 110);
  CvAngle = Make<TEdit>(this, frame, "CvAngle", 112, 2, 80, 21);
  CvAngle->SetText("100");
  lbCharScale = MakeLabel(this, frame, "lbCharScale", "字间距比例(%)", 2, 31, 110);
  CvMoreColSpace = Make<TEdit>(this, frame, "CvMoreColSpace", 112, 28, 80, 21);
  CvMoreColSpace->SetText("100");
  for (TEdit* e : {CvAngle, CvMoreColSpace}) {
    Filter(e, &TfrmObjects::BarFillSpaceKeyPress);
    Repair(e, &TfrmObjects::BarAdjYExit);
  }
  Label_rotat = MakeLabel(this, tsFontSet, "Label_rotat", "起始角度", 4, 208, 60);
  reticle_start_rotat = Make<TEdit>(this, tsFontSet, "reticle_start_rotat", 104, 205, 90, 21);
  reticle_start_rotat->SetText("0");
  // The rotation-angle fields, the italic button and the font rotation combo are all created but
  // hidden, so they keep their initial values.
  Label_rotat->SetVisible(false);
  reticle_start_rotat->SetVisible(false);
  FontItalic = MakeCaptioned<TSpeedButton>(this, tsFontSet, "FontItalic", "I", 200, 205, 22, 22);
  FontItalic->SetGroupIndex(1);
  FontItalic->SetAllowAllUp(true);
  FontItalic->SetVisible(false);
  TLabel* rotateLabel = MakeLabel(this, tsFontSet, "lbFontRotate", "字体旋转：", 160, 208, 68);
  cbFontRotate = Make<TComboBox>(this, tsFontSet, "cbFontRotate", 230, 205, 60, 21);
  for (const char* angle : {"0", "900", "1800", "2700", "3600"}) cbFontRotate->Items->Add(angle);
  cbFontRotate->SetText("0");
  rotateLabel->SetVisible(false);
  cbFontRotate->SetVisible(false);
}

// ---- Events -------------------------------------------------------------------------------

void TfrmObjects::FormCreate(TObject*) {
  // Runs once through DoCreate: selects the first tab, fills and sorts the font list and picks the
  // default face, sets the first date style and barcode symbology, creates the sample window, then
  // runs the click handlers so the shown groups and tabs match the initial check boxes.
  pcObject->SetActivePageIndex(0);
  // TrueType faces are added first and the list sorted; stroke fonts added after that go in sorted
  // order as well.
  AddTrueTypeFonts();
  AddStrokeFonts();
  FontName->Items->SetSorted(true);
  // Selection happens after sorting, so the chosen index points at the face's final position.
  SelectDefaultFace();
  DateTimeStyle->SetItemIndex(0);
  SetBarcodeStyle(0);
  cbFXDB->SetItemIndex(0);
  // The sample window is owned by the dialog but freed in FormClose, which nulls the pointer; the
  // drawing code tests that pointer before using it.
  SampleWindow = new TForm(this);
  SampleWindow->SetName("SampleWindow");
  SampleWindow->SetBorderStyle(bsNone);
  SampleWindow->SetFormStyle(fsStayOnTop);
  SampleWindow->SetBounds(0, 0, kSampleWidth, kSampleHeight);
  SampleWindow->SetColor(clWhite);
  SamplePaint = Make<TPaintBox>(SampleWindow, SampleWindow, "SamplePaint", 0, 0, kSampleWidth,
                                kSampleHeight);
  // The pen label and combo are shown here in case something hid them.
  lbLayNo->SetVisible(true);
  cbLayerNo->SetVisible(true);
  const bool curved = MarkTypeInUse().curved;
  for (TControl* c : std::initializer_list<TControl*>{lbAngle, CvAngle, lbCharScale, CvMoreColSpace})
    c->SetVisible(curved);
  // Each handler sets visibility from its check box, all unchecked at this point: the middle data
  // and extension groups are hidden, and the counter page shows the file sheet.
  m_data_yxClick(m_data_yx);
  m_kzdata_yxClick(m_kzdata_yx);
  text_incClick(text_inc);
  reticle_line_kzClick(reticle_line_kz);
}

// Frees the sample window and clears both pointers, so later list drawing or focus changes find no
// window and skip the sample.
void TfrmObjects::FormClose(TObject*, TCloseAction&) {
  delete SampleWindow;
  SampleWindow = nullptr;
  SamplePaint = nullptr;
}

void TfrmObjects::BarStyleClick(TObject*) { SetBarcodeStyle(BarStyle->ItemIndex()); }

// Sets up the barcode page for style 0 (DataMatrix), 1 (PDF417) or any other value (the 1D
// symbologies): the size captions, mode caption and mode list, and whether the ratio field shows.
// The first mode is always selected afterwards.
void TfrmObjects::SetBarcodeStyle(int style) {
  BarMode->Items->Clear();
  // Only the linear style talks of a narrow bar and a bar-area height; the two 2D styles use a
  // cell width and height.
  const bool linear = style == 2;
  lblBarW->SetCaption(linear ? "窄条宽(mm)：" : "单元宽(mm)：");
  lblBarH->SetCaption(linear ? "条区高(mm)：" : "单元高(mm)：");
  switch (style) {
    case 0:
      lbMode->SetCaption("输出图样：");
      BarMode->Items->Add("正方形");
      BarMode->Items->Add("长方形");
      break;
    case 1:
      lbMode->SetCaption("压缩模式：");
      lblBL->SetCaption("PDF417列数：");
      BarMode->Items->Add("字节压缩模式");
      break;
    default:
      lbMode->SetCaption("条码名称：");
      lblBL->SetCaption("比        率：");
      // Position i is the stored id i (the list index becomes the object's BarcodeType).
      for (const TBCdata& symbology : BCdata) BarMode->Items->Add(symbology.ListName);
      break;
  }
  // DataMatrix uses no ratio or column count, so that field and its label are hidden, and its
  // caption is left as it was.
  lblBL->SetVisible(style != 0);
  BarCol->SetVisible(style != 0);
  BarMode->SetItemIndex(0);
}

// Asks GDI for all font families; EnumTrueTypeFontProc adds the TrueType faces to the list's
// items, which are passed through the LPARAM.
void TfrmObjects::AddTrueTypeFonts() {
  EnumFontFamiliesA(nullptr, nullptr, EnumTrueTypeFontProc,
                    reinterpret_cast<LPARAM>(FontName->Items));
  FontName->Items->SetSorted(true);
}

// Adds the stroke font names from the shared StrokeFontList; when that list is null nothing is
// added.
void TfrmObjects::AddStrokeFonts() {
  if (!StrokeFontList) return;
  for (int i = 0; i < StrokeFontList->Count(); ++i) FontName->Items->Add(StrokeFontList->Strings(i));
}

// Switches the font list between stroke fonts and TrueType faces; the list is cleared first, so
// the two kinds are never listed together.
void TfrmObjects::cbShxClick(TObject*) {
  FontName->Items->Clear();
  if (cbShx->Checked()) {
    AddStrokeFonts();
    // When the stroke list has no such name, IndexOf returns -1 and nothing is selected.
    SelectFont("@simplex.znf");
  } else {
    AddTrueTypeFonts();
    SelectDefaultFace();
  }
}

// A name not in the list gives index -1, which clears the selection.
void TfrmObjects::SelectFont(const AnsiString& name) {
  FontName->SetItemIndex(FontName->Items->IndexOf(name));
}

// Selects the object's font during an edit; a name not in the list is added first so it can still
// be shown selected. An empty name leaves nothing selected.
void TfrmObjects::ShowObjectFont(const AnsiString& name) {
  SelectFont(name);
  if (FontName->ItemIndex() >= 0 || name.empty()) return;
  FontName->Items->Add(name);
  SelectFont(name);
}

// Tries the default face, then its substitute name from GDI, then the system default face,
// stopping at the first one the list holds.
void TfrmObjects::SelectDefaultFace() {
  SelectFont(kDefaultFace);
  if (FontName->ItemIndex() < 0) SelectFont(gdi::SubstituteFaceName(kDefaultFace));
  if (FontName->ItemIndex() < 0) SelectFont(gdi::DefaultFaceName());
}

// Text of the selected item, or an empty string when nothing is selected.
AnsiString TfrmObjects::FontNameText() const {
  const int i = FontName->ItemIndex();
  return i >= 0 && i < FontName->Items->Count() ? FontName->Items->Strings(i) : AnsiString();
}

// Paints one font item: the icon chosen by the extension, then the name 20 pixels in, past the
// 16-pixel icon; for the selected item it also shows the sample window and draws a sample in that
// font.
void TfrmObjects::FontNameDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
  if (Index < 0 || Index >= FontName->Items->Count()) return;
  TCanvas* canvas = FontName->Canvas;
  canvas->FillRect(Rect);
  const AnsiString text = FontName->Items->Strings(Index);
  // ".znf" is tested before ".shx"; a name with neither is drawn as a TrueType face.
  const int icon = text.find(".znf") != AnsiString::npos   ? 1
                   : text.find(".shx") != AnsiString::npos ? 0
                                                           : 2;
  // The Count check skips the icon when the image list holds fewer icons than needed.
  if (icon < ImageList->Count()) ImageList->Draw(canvas, Rect.Left, Rect.Top, icon);
  canvas->Font->Size = 9;  // 12 pixels
  canvas->TextOut(Rect.Left + 20, Rect.Top, text);
  if (!State.Contains(odSelected) || !SampleWindow) return;
  // The window is placed left of the dialog, overlapping it by 20 pixels: a dialog at left 300
  // puts the window at 300 - 180 + 20 = 140, 70 pixels below the dialog's top.
  SampleWindow->SetBounds(Left() - kSampleWidth + 20, Top() + 70, kSampleWidth, kSampleHeight);
  if (!SampleWindow->Visible()) SampleWindow->Show();
  DrawFontSample(text);
}

// Clears the sample area to white, draws the sample text in the given font at size 15, records it
// in SampleText, and frames the window.
void TfrmObjects::DrawFontSample(const AnsiString& fontName) {
  if (!SampleWindow) return;
  TCanvas* canvas = SamplePaint->Canvas;
  canvas->Brush->Color = clWhite;
  canvas->Brush->Style = bsSolid;
  canvas->FillRect(Rect(0, 0, SampleWindow->Width(), SampleWindow->Height()));
  canvas->Font->Name = fontName;
  canvas->Font->Size = 15;
  // The sample is the counter text, first, middle and end parts joined; when all three are empty,
  // the font's own name is drawn.
  AnsiString sample = FirstChar->Text() + StartNum->Text() + EndChar->Text();
  if (sample.empty()) sample = fontName;
  SampleText = sample;
  canvas->TextOut(0, 0, sample);  // the paint box clips it to the window
  canvas->Brush->Style = bsClear;
  canvas->Rectangle(0, 0, SampleWindow->Width(), SampleWindow->Height());
}

// Hides the sample window when focus leaves the font list; it is not freed, so the next selection
// shows it again.
void TfrmObjects::FontNameExit(TObject*) {
  if (SampleWindow) SampleWindow->Hide();
}

// Exactly one of the two counter sheets keeps its tab: the increment sheet when the box is
// checked, the file sheet otherwise; the visible one is also made active.
void TfrmObjects::text_incClick(TObject*) {
  tstext_inc->SetTabVisible(text_inc->Checked());
  tstext_txt->SetTabVisible(!text_inc->Checked());
  tstextinc->SetActivePage(text_inc->Checked() ? tstext_inc : tstext_txt);
}

// Shows the middle data group only when its check box is checked; the long-line tab is made
// visible each time.
void TfrmObjects::m_data_yxClick(TObject*) {
  middle_data_GroupBox3->SetVisible(m_data_yx->Checked());
  longSheet1->SetTabVisible(true);
}

void TfrmObjects::m_kzdata_yxClick(TObject*) {
  kzdata_GroupBox4->SetVisible(m_kzdata_yx->Checked());
}

// Taking the modulus unchecks the data extension and hides its tab; clearing it shows the tab
// again without rechecking the extension.
void TfrmObjects::m_data_model_yxClick(TObject*) {
  if (m_data_model_yx->Checked()) {
    m_kzdata_yx->SetChecked(false);
    kz_datakSheet1->SetTabVisible(false);
  } else {
    kz_datakSheet1->SetTabVisible(true);
  }
}

// The extra-line offsets are shown only while line extension is checked.
void TfrmObjects::reticle_line_kzClick(TObject*) {
  kz_lineGroupBox4->SetVisible(reticle_line_kz->Checked());
}

// Only a file chosen in the dialog changes the path; a cancelled dialog leaves it as it was.
void TfrmObjects::Button1Click(TObject*) {
  OpenDialog1->SetTitle("导入");
  OpenDialog1->SetDefaultExt(".txt");
  if (OpenDialog1->Execute()) text_path->SetText(OpenDialog1->FileName());
}

// Turns the text of the field being edited blue; the exit members turn it black again.
void TfrmObjects::FirstCharEnter(TObject* Sender) {
  if (auto* edit = dynamic_cast<TEdit*>(Sender)) edit->Font->Color = clBlue;
}

void TfrmObjects::FirstCharExit(TObject* Sender) {
  if (auto* edit = dynamic_cast<TEdit*>(Sender)) edit->Font->Color = clBlack;
}

// ---- Key filters and exit repairs ---------------------------------------------------------

void TfrmObjects::FilterKey(TObject* Sender, char& Key, KeyFilter filter) {
  // Shared body of the four key-press members: a sender that is not an edit is ignored, and a key
  // that KeyPasses refuses is replaced by 0, which drops it.
  auto* edit = dynamic_cast<TEdit*>(Sender);
  if (!edit) return;
  if (!KeyPasses(filter, edit->Text(), edit->SelStart(), edit->SelLength(), Key)) Key = 0;
}

// BarColKeyPress allows unsigned integers, IncDigKeyPress signed integers, BarFillSpaceKeyPress
// unsigned decimals and BarAdjYKeyPress signed decimals.
void TfrmObjects::BarColKeyPress(TObject* Sender, char& Key) {
  FilterKey(Sender, Key, KeyFilter::UnsignedInteger);
}
void TfrmObjects::IncDigKeyPress(TObject* Sender, char& Key) {
  FilterKey(Sender, Key, KeyFilter::SignedInteger);
}
void TfrmObjects::BarFillSpaceKeyPress(TObject* Sender, char& Key) {
  FilterKey(Sender, Key, KeyFilter::UnsignedDecimal);
}
void TfrmObjects::BarAdjYKeyPress(TObject* Sender, char& Key) {
  FilterKey(Sender, Key, KeyFilter::SignedDecimal);
}

namespace {

// The edit left, its text black again.
TEdit* LeftEdit(TObject* Sender) {
  // Returns null for a sender that is not an edit, which makes each repair do nothing.
  auto* edit = dynamic_cast<TEdit*>(Sender);
  if (edit) edit->Font->Color = clBlack;
  return edit;
}

// A text that TryStrToInt rejects, such as "", "-" or "1.5", is replaced by the fallback; an
// integer text stays as typed.
void RepairInteger(TObject* Sender, const char* fallback) {
  int value = 0;
  if (TEdit* edit = LeftEdit(Sender); edit && !TryStrToInt(edit->Text(), value))
    edit->SetText(fallback);
}

// Same as RepairInteger but for decimals, judged by TryStrToFloat.
void RepairDecimal(TObject* Sender, const char* fallback) {
  double value = 0;
  if (TEdit* edit = LeftEdit(Sender); edit && !TryStrToFloat(edit->Text(), value))
    edit->SetText(fallback);
}

// Not an integer: fallback; then a value of limit or more: above.
void RepairBelow(TObject* Sender, const char* fallback, int limit, const char* above) {
  TEdit* edit = LeftEdit(Sender);
  if (!edit) return;
  int value = 0;
  if (!TryStrToInt(edit->Text(), value)) {
    edit->SetText(fallback);
    // The fallback is converted too, so the limit test below also applies to it.
    value = StrToInt(fallback);
  }
  // Example for the fill angle: "abc" becomes "30", which is below 180 and stays; "200" becomes
  // "0"; "179" is kept.
  if (value >= limit) edit->SetText(above);
}

}  // namespace

// Integer fields fall back to "0" or "1"; the barcode sizes fall back to "2.0", the other decimals
// to "0".
void TfrmObjects::IncDigExit(TObject* Sender) { RepairInteger(Sender, "0"); }
void TfrmObjects::BarColExit(TObject* Sender) { RepairInteger(Sender, "1"); }
void TfrmObjects::BarHeightExit(TObject* Sender) { RepairDecimal(Sender, "2.0"); }
void TfrmObjects::BarAdjYExit(TObject* Sender) { RepairDecimal(Sender, "0"); }
void TfrmObjects::FontFillArgExit(TObject* Sender) { RepairBelow(Sender, "30", 180, "0"); }
// For the weight, the fallback and the value for 900 or more are both "400", so "abc" and "950"
// both end as "400".
void TfrmObjects::NormalWeightExit(TObject* Sender) { RepairBelow(Sender, "400", 900, "400"); }

// Looks up any component of the dialog by its name, such as a field built from kGradEdits; a name
// that is not found gives null.
TComponent* TfrmObjects::Control(const AnsiString& name) const { return FindComponent(name); }

// GDI calls this once for each family it enumerates; only TrueType faces are added to the TStrings
// passed through data, and a null font or null list adds nothing.
int EnumTrueTypeFontProc(const LOGFONTA* logFont, const TEXTMETRICA*, DWORD fontType,
                         LPARAM data) {
  // The face name is measured with strnlen up to LF_FACESIZE, so the copy never reads past the
  // array even if it lacks a terminator.
  if ((fontType & TRUETYPE_FONTTYPE) && logFont && data)
    reinterpret_cast<TStrings*>(data)->Add(
        AnsiString(logFont->lfFaceName, ::strnlen(logFont->lfFaceName, LF_FACESIZE)));
  // A nonzero return tells GDI to go on with the next family, so every family is visited.
  return 1;
}
