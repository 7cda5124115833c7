// The font manager's dialog "添加新字体": the folder, drive and file lists to choose font
// files from; confirming installs every selected file.
#include "mainwindow/font_manager_form.h"

#include <algorithm>

#include "document/globals.h"
#include "platform/vcl/vcl_form_building.h"
#include "textgeom/font_manager.h"

namespace {

// Places a 140 by 22 combo box; a non-empty text becomes its only item and is selected so the box
// shows it, while an empty text leaves the box without items.
TComboBox* PlaceCombo(TForm* form, TWinControl* parent, const char* name, const char* text,
                      bool enabled, int left, int top) {
  TComboBox* box = forms::Make<TComboBox>(form, parent, name, left, top, 140, 22);
  if (*text) {
    box->Items->Add(text);
    box->SetItemIndex(0);
  }
  box->SetEnabled(enabled);
  return box;
}

}  // namespace

TfrmAddFont::TfrmAddFont(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmAddFont");
  SetCaption("添加新字体");
  SetBorderStyle(bsDialog);
  // Centres the 560 by 400 dialog; std::max keeps it on screen when the screen is smaller, e.g. a
  // width of 500 gives (500 - 560) / 2 = -30, clamped to 0.
  SetBounds(std::max((Screen->Width() - 560) / 2, 0), std::max((Screen->Height() - 400) / 2, 0),
            560, 400);
  Label1 = forms::MakeLabel(this, this, "Label1", "字体文件名：", 8, 8);
  FLB = forms::Make<TFileListBox>(this, this, "FLB", 8, 28, 170, 220);
  FLB->SetMask("*.shx;*.znf;*.ttf");
  FLB->SetMultiSelect(true);
  Label2 = forms::MakeLabel(this, this, "Label2", "路径：", 190, 8);
  DLB = forms::Make<TDirectoryListBox>(this, this, "DLB", 190, 28, 170, 180);
  // The directory list is tied to the file list, and the drive box to the directory list, before
  // the start folder is set below.
  DLB->FileList = FLB;
  Label3 = forms::MakeLabel(this, this, "Label3", "盘符：", 190, 214);
  DriveComboBox1 = forms::Make<TDriveComboBox>(this, this, "DriveComboBox1", 190, 232, 170, 22);
  DriveComboBox1->DirList = DLB;
  // Falls back to "/" when the program folder is not known.
  DLB->SetDirectory(ExePath.empty() ? AnsiString("/") : ExePath);
  BitBtn1 = forms::Make<TBitBtn>(this, this, "BitBtn1", 380, 28, 80, 26);
  BitBtn1->SetKind(bkOK);
  BitBtn1->SetCaption("确认");
  BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
  BitBtn2 = forms::Make<TBitBtn>(this, this, "BitBtn2", 380, 62, 80, 26);
  BitBtn2->SetKind(bkCancel);
  BitBtn2->SetCaption("取消");
  // The group is built after the buttons; its combo boxes are kept in no field.
  BuildGroup();
  DoCreate();
}

// Shown only: nothing fills or reads these.
void TfrmAddFont::BuildGroup() {
  GroupBox1 = forms::Make<TGroupBox>(this, this, "GroupBox1", 8, 262, 536, 100);
  GroupBox1->SetCaption("基本设置:");
  forms::MakeLabel(this, GroupBox1, "Label4", "默认字体：", 8, 20, 90);
  forms::MakeLabel(this, GroupBox1, "Label5", "Shape 字体", 100, 20, 80);
  PlaceCombo(this, GroupBox1, "ComboBox1", "Chinese.set", false, 180, 18);
  forms::MakeLabel(this, GroupBox1, "Label6", "默认英文字体：", 8, 46, 90);
  PlaceCombo(this, GroupBox1, "ComboBox2", "", true, 100, 44);
  forms::MakeLabel(this, GroupBox1, "Label7", "默认中文字体：", 260, 46, 90);
  PlaceCombo(this, GroupBox1, "ComboBox3", "宋体", false, 350, 44);
  forms::MakeLabel(this, GroupBox1, "Label8", "默认字体：", 8, 72, 90);
  forms::MakeLabel(this, GroupBox1, "Label9", "Shape 字体", 100, 72, 80);
  forms::MakeLabel(this, GroupBox1, "Label10", "TrueType 字体", 260, 72, 90);
  PlaceCombo(this, GroupBox1, "ComboBox4", "", true, 350, 70);
}

void TfrmAddFont::BitBtn1Click(TObject*) {
  // Selection is tested item by item, so several chosen files are installed one after another in
  // list order.
  for (int i = 0; i < FLB->Items->Count(); ++i)
    if (FLB->Selected(i)) {
      const AnsiString& folder = FLB->Directory();
      // Joins folder and name with "/" unless the folder is already "/", e.g. "/" and "a.ttf" give
      // "/a.ttf" rather than "//a.ttf".
      InstallFontFile(folder + (folder == "/" ? "" : "/") + FLB->Items->Strings(i));
    }
}

