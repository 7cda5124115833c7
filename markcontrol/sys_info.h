// The about box "关于...": the program's version and the device kind, and behind an access
// code the service panel that shows and changes the hardware values of the registry (they
// take effect at the next start).
#pragma once

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_memo.h"

// The line of the device kind in the about box.
AnsiString DeviceKindLine(int deviceType);
// Whether the text is one of the accepted access codes, letter case ignored. The codes are
// the registry value Software\KVL\Service\AccessCodes: "salt:sha256" entries separated by
// ',', the digest taken of the salt followed by the code in capitals. Made with the three
// installed codes when missing.
bool AccessCodeAccepted(const AnsiString& text);
// An entry of that value for a code.
AnsiString AccessCodeEntry(const AnsiString& code, const AnsiString& salt);

class TFSysInfo : public TForm {
 public:
  explicit TFSysInfo(TComponent* AOwner);
  AnsiString ClassName() const override { return "TFSysInfo"; }

  void FormCreate(TObject* Sender);
  void stAdSetClick(TObject* Sender);
  void btCheckPwdClick(TObject* Sender);
  void ListBox1Click(TObject* Sender);
  void BitBtn2Click(TObject* Sender);

  TImage* Image2;
  TLabel* Label2;
  TLabel* labVersion;
  TMemo* MemInfo;
  TStaticText* stAdSet;
  TMaskEdit* mePwd;
  TButton* btCheckPwd;
  TPanel* Panel1;
  TListBox* ListBox1;
  TEdit* leCurValue;
  TEdit* leNewValue;
  TButton* BitBtn2;
  TButton* BitBtn1;
  TButton* Button1;

  // The value chosen in the list and the text last written.
  AnsiString ValueName;
  AnsiString WrittenText;
};
