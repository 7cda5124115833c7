// The font manager "添加新字体": chooses font files on any folder and installs each
// selected one (textgeom/font_manager.h).
#pragma once

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_filectrl.h"

class TfrmAddFont : public TForm {
 public:
  explicit TfrmAddFont(TComponent* AOwner);
  AnsiString ClassName() const override { return "TfrmAddFont"; }

  // Installs every selected file of FLB, in list order.
  void BitBtn1Click(TObject* Sender);

  TLabel* Label1;
  TFileListBox* FLB;
  TLabel* Label2;
  TDirectoryListBox* DLB;
  TLabel* Label3;
  TDriveComboBox* DriveComboBox1;
  TBitBtn* BitBtn1;
  TBitBtn* BitBtn2;
  TGroupBox* GroupBox1;

 private:
  void BuildGroup();
};
