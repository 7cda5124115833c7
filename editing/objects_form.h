// The object dialog "对象窗口": the one form in which the settings of the text-like objects
// are entered, one page per group of settings. It never touches the document: the insert
// and edit commands show the pages they need, fill and read the controls (through the one
// table of object_settings.h) and destroy it. It fills and switches the font list, shows a
// font sample, relabels the barcode page by symbology, filters keys in the number fields
// and repairs a field that is left holding no number.
#pragma once

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_memo.h"

// The key filters of the number fields.
enum class KeyFilter {
  UnsignedInteger,  // digits, "+" by the sign rule
  SignedInteger,    // digits, "+" or "-" by the sign rule
  UnsignedDecimal,  // as UnsignedInteger, and "." by the point rule
  SignedDecimal,    // as SignedInteger, and "." by the point rule
};
// Whether a typed key passes the filter for the edit's text, caret (selection start, from 0)
// and selection length. Digits and backspace always pass.
bool KeyPasses(KeyFilter filter, const AnsiString& text, int selStart, int selLength, char key);

struct LOGFONTA;
struct TEXTMETRICA;
// Font enumeration callback: adds the face name of a TrueType font to the string list that
// data points to; skips other fonts; always continues.
int EnumTrueTypeFontProc(const LOGFONTA* logFont, const TEXTMETRICA* metrics, DWORD fontType,
                         LPARAM data);

class TfrmObjects : public TForm {
 public:
  explicit TfrmObjects(TComponent* AOwner);
  ~TfrmObjects() override;
  AnsiString ClassName() const override { return "TfrmObjects"; }

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void BarStyleClick(TObject* Sender);
  void FontNameDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void FontNameExit(TObject* Sender);
  void cbShxClick(TObject* Sender);
  void text_incClick(TObject* Sender);
  void m_data_yxClick(TObject* Sender);
  void m_kzdata_yxClick(TObject* Sender);
  void m_data_model_yxClick(TObject* Sender);
  void reticle_line_kzClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  void FirstCharEnter(TObject* Sender);
  void FirstCharExit(TObject* Sender);
  void BarColKeyPress(TObject* Sender, char& Key);
  void IncDigKeyPress(TObject* Sender, char& Key);
  void BarFillSpaceKeyPress(TObject* Sender, char& Key);
  void BarAdjYKeyPress(TObject* Sender, char& Key);
  void IncDigExit(TObject* Sender);
  void BarColExit(TObject* Sender);
  void BarHeightExit(TObject* Sender);
  void BarAdjYExit(TObject* Sender);
  void FontFillArgExit(TObject* Sender);
  void NormalWeightExit(TObject* Sender);

  void AddTrueTypeFonts();
  void AddStrokeFonts();
  void SetBarcodeStyle(int style);
  void DrawFontSample(const AnsiString& fontName);
  // Selects the font list's entry equal to name; none when it is missing.
  void SelectFont(const AnsiString& name);
  // Selects an object's own font, adding it to the list when the list lacks it (a font file
  // gone since, a face not installed): an edit keeps every font the user did not change.
  void ShowObjectFont(const AnsiString& name);
  // Selects the dialog's default face; when it is not installed, the face fontconfig gives
  // for it, so that a new text never goes without a face.
  void SelectDefaultFace();
  // The text of the font list: its selected entry, empty when none is selected.
  AnsiString FontNameText() const;
  // The edit, check box, combo box, list box or radio group of that name (the settings
  // table reaches the controls by name); null when there is none.
  TComponent* Control(const AnsiString& name) const;

  TButton* OKBtn;
  TButton* CancelBtn;
  TPanel* plv;
  TPageControl* pcObject;
  TTabSheet* tsText;
  TTabSheet* tsTextCon;
  TTabSheet* tsTimeAndDate;
  TTabSheet* tsArcBrand;
  TTabSheet* tsBarcode;
  TTabSheet* tsreticle;
  TTabSheet* tsFontSet;
  TForm* SampleWindow = nullptr;
  TPaintBox* SamplePaint = nullptr;  // the sample window's drawing surface
  AnsiString SampleText;             // what the sample window shows last
  TOpenDialog* OpenDialog1;
  TImageList* ImageList;

  // tsText
  TMemo* memoTxt;
  // tsTextCon
  TEdit* FirstChar;
  TEdit* EndChar;
  TCheckBox* text_inc;
  TEdit* FillCh;
  TEdit* RepNum;
  TEdit* TotalNum;
  TPageControl* tstextinc;
  TTabSheet* tstext_inc;
  TTabSheet* tstext_txt;
  TEdit* StartNum;
  TEdit* IncDig;
  TEdit* SigNum;
  TEdit* text_path;
  TButton* Button1;
  TEdit* text_rcl;
  TEdit* text_start;
  TEdit* text_count;
  // tsTimeAndDate
  TListBox* DateTimeStyle;
  // tsArcBrand
  TEdit* ArcBranRadius;
  TEdit* BeginAngle;
  TEdit* EndAngle;
  TEdit* single_rotat;
  TCheckBox* EqualSpace;
  TEdit* ArcBranText;
  // tsBarcode
  TRadioGroup* BarStyle;
  TLabel* lblBarW;
  TEdit* BarWidth;
  TLabel* lblBarH;
  TEdit* BarHeight;
  TLabel* lbMode;
  TComboBox* BarMode;
  TComboBox* cbFXDB;
  TLabel* lblBL;
  TEdit* BarCol;
  TEdit* BarFillSpace;
  TEdit* BarAdjX;
  TEdit* BarAdjY;
  // tsreticle
  TPageControl* dataControl1;
  TTabSheet* dataSheet1;
  TTabSheet* longSheet1;
  TTabSheet* middleSheet2;
  TTabSheet* shortSheet1;
  TTabSheet* kz_datakSheet1;
  TTabSheet* lineTabSheet1;
  TCheckBox* m_data_fs;
  TCheckBox* m_data_model_yx;
  TCheckBox* m_data_yx;
  TCheckBox* CheckBox1;
  TCheckBox* m_line_short_rule;
  TCheckBox* m_kzdata_yx;
  TCheckBox* m_kzdata_fx;
  TCheckBox* reticle_fx;
  TCheckBox* reticle_line_kz;
  TCheckBox* reticle_line_fx_kz;
  TCheckBox* m_line_bottom;
  TGroupBox* middle_data_GroupBox3;
  TGroupBox* kzdata_GroupBox4;
  TGroupBox* kz_lineGroupBox4;
  // tsFontSet
  TListBox* FontName;
  TCheckBox* cbShx;
  TEdit* FontSize;
  TEdit* FontCol;
  TEdit* FontRow;
  TEdit* NormalWeight;
  TEdit* FontFillSpace;
  TEdit* FontFillArg;
  TEdit* FontFillSpace_2;
  TEdit* FontFillArg_2;
  TLabel* lbLayNo;
  TComboBox* cbLayerNo;
  TLabel* lbAngle;
  TEdit* CvAngle;
  TLabel* lbCharScale;
  TEdit* CvMoreColSpace;
  TLabel* Label_rotat;
  TEdit* reticle_start_rotat;
  TSpeedButton* FontItalic;
  TComboBox* cbFontRotate;

 private:
  void BuildPages();
  void BuildTextPages();
  void BuildDatePage();
  void BuildArcPage();
  void BuildBarcodePage();
  void BuildGraduationPage();
  void BuildFontPage();
  // An edit with its label at its left; labelControl, when given, receives the label even
  // when its caption is empty (captions set later).
  TEdit* AddEdit(TWinControl* parent, const char* name, const char* label, const char* text,
                 int left, int top, TLabel** labelControl = nullptr);
  TCheckBox* AddCheck(TWinControl* parent, const char* name, const char* caption, bool checked,
                      int left, int top);
  // The unit caption ("毫米", "度") at the right of an edit.
  void AddUnit(TEdit* edit, const char* unit);
  // Key filter and exit repair of a number field, with the blue-while-entered colour.
  void Filter(TEdit* edit, void (TfrmObjects::*keyPress)(TObject*, char&));
  void Repair(TEdit* edit, void (TfrmObjects::*exit)(TObject*));
  void FilterKey(TObject* Sender, char& Key, KeyFilter filter);
  // Fields whose setting holds bytes: typing beyond the byte count is cut on a character.
  void LimitBytes(TEdit* edit, int bytes);
};
