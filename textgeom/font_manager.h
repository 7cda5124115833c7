// The font manager "添加新字体": stroke (".znf") and shape (".shx") font files chosen on
// any folder are copied into the Fonts folder and appended to StrokeFontList, each shape
// font with the index file the shape-font reader needs; TrueType files (".ttf") are
// registered for the running program where they lie.
#pragma once

#include <string>

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_filectrl.h"

// The shape index (kShapeIndexFileSize bytes) of a ".shx" file's content. Told apart by
// the header line: "bigfont" and "unifont" files by their own tables, the ordinary
// "shapes" form by its table of numbers and lengths; any other header by the byte after
// it. False, with index left empty, when the header line is longer than 37 characters
// or has no line end.
bool ShapeIndexOf(const std::string& shx, std::string& index);

class TfrmAddFont : public TForm {
 public:
  explicit TfrmAddFont(TComponent* AOwner);
  AnsiString ClassName() const override { return "TfrmAddFont"; }

  // Installs every selected file of FLB, in list order.
  void BitBtn1Click(TObject* Sender);
  // Installs one file (a full path) by its type.
  void InstallFontFile(const AnsiString& fileName);
  // Writes the index file beside a ".shx" file (a system path); false when the font is
  // unreadable or refused, or the index cannot be written.
  static bool BuildShapeIndex(const AnsiString& path);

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
  // Copies into the Fonts folder unless a file of that name is there; says why not.
  bool CopyIntoFonts(const AnsiString& source, const AnsiString& name);
};
