// The about box: version and device kind, the access code, the service panel's value list,
// its read-only look at a value and its write.
#include "markcontrol/sys_info.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/vcl_form_building.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "platform/win/winprocess.h"
#include "platform/win/winregistry.h"

namespace {

// FormCreate lists the value names of this key and ShownValue reads from it; the key is created if
// missing.
constexpr char kHardwareKey[] = "Software\\KVL\\Hardware";
// Below Software\KVL: the operator's descriptions of the hardware values.
constexpr char kDescriptionSubKey[] = "DESC\\CN";
// The installed codes, salted and hashed; the codes themselves are kept nowhere.
constexpr char kInstalledAccessCodes[] =
    "310e01a1a4dc1bcf:f35069bad39ea68b3a8c82c2852b801745a21aedfb51c8cf386394672674e89b,"
    "e8c7679558a84189:dbecb0d2f5818b9115199d00f05bb5c91ba89942b5f4f540f86a809f52f76d86,"
    "f8f3daf7e61ae302:eecb8010155553204d0a0ddd5c83baaf50394d4790e2ef889c50b77d8dc26785";

using forms::Make;
using forms::MakeLabel;

// A hardware value as the panel shows it: "0" when missing, empty or "NONE". Looking
// writes nothing: a value written here would be the hardware's at the next start.
AnsiString ShownValue(const char* key, const AnsiString& name) {
  const auto text = win::RegistryStore::Instance().ReadString(key, name);
  // A missing value, an empty text or "NONE" all show as "0".
  return !text || text->empty() || *text == "NONE" ? AnsiString("0") : AnsiString(*text);
}

// The program's picture, painted in code: a scan head sending its red beam onto a work
// piece, on the blue of the title bar.
std::vector<std::uint32_t> ProgramPicture(int size) {
  // Every pixel starts in the background colour; put drops any coordinate outside the square.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size, 0x1F4E8C);
  const auto put = [&](int x, int y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= size || y >= size) return;
    pixels[static_cast<std::size_t>(y) * size + x] = rgb;
  };
  // For size 60: head is 15 and centre is 30. The silver head covers rows 7..21 and columns
  // 23..36, the red beam rows 22..47 and columns 29..31, and the work piece rows 48..52 and
  // columns 7..52.
  const int head = size / 4, centre = size / 2;
  for (int y = size / 8; y < size / 8 + head; ++y)
    for (int x = centre - head / 2; x < centre + head / 2; ++x) put(x, y, 0xC0C0C0);
  for (int y = size / 8 + head; y < size - size / 5; ++y)
    for (int dx = -1; dx <= 1; ++dx) put(centre + dx, y, 0xFF2020);
  for (int y = size - size / 5; y < size - size / 8; ++y)
    for (int x = size / 8; x < size - size / 8; ++x) put(x, y, 0xE0C080);
  return pixels;
}

}  // namespace

AnsiString DeviceKindLine(int deviceType) {
  // A type outside 0..255 falls back to laser source 0; -1 and 300 both name source 0.
  const bool isByte = deviceType >= 0 && deviceType <= 255;
  return AnsiString("设备类型：") + LaserSourceOf(isByte ? static_cast<BYTE>(deviceType) : 0).Name();
}

AnsiString AccessCodeEntry(const AnsiString& code, const AnsiString& salt) {
  // Upper-casing the code makes the check ignore letter case. The salt both prefixes the entry and
  // is hashed with the code, so a correct code rebuilds the stored entry exactly.
  return salt + ":" + vcl::Sha256Hex(salt + UpperCase(code));
}

bool AccessCodeAccepted(const AnsiString& text) {
  const AnsiString codes = ReadRegistryDefault("Service", "AccessCodes", kInstalledAccessCodes);
  std::size_t at = 0;
  // Using <= lets the last entry be read even when it ends the text. For "a:b,c:d": entry "a:b"
  // (end 3), then "c:d" (end 7), then at 8 exceeds size 7 and the loop stops.
  while (at <= codes.size()) {
    std::size_t end = codes.find(',', at);
    if (end == AnsiString::npos) end = codes.size();
    const AnsiString entry = codes.substr(at, end - at);
    const std::size_t colon = entry.find(':');
    // Entries without a colon, including empty ones, are skipped. The salt is taken from each
    // entry and the whole rebuilt entry must match.
    if (colon != AnsiString::npos && AccessCodeEntry(text, entry.substr(0, colon)) == entry)
      return true;
    at = end + 1;
  }
  return false;
}

// All controls are built here in code, with the password field, its button and the service panel
// hidden. DoCreate comes last because FormCreate fills labVersion, MemInfo and ListBox1, which
// must already exist.
TFSysInfo::TFSysInfo(TComponent* AOwner) : TForm(AOwner) {
  SetName("FSysInfo");
  SetCaption("关于...");
  SetBounds(0, 0, 460, 400);
  Image2 = Make<TImage>(this, this, "Image2", 16, 6, 60, 60);
  const std::vector<std::uint32_t> picture = ProgramPicture(60);
  Image2->SetPicture(60, 60, picture.data());
  Label2 = Make<TLabel>(this, this, "Label2", 100, 16, 240, 20);
  Label2->SetCaption("衡洲多功能标科软件 ");
  labVersion = Make<TLabel>(this, this, "labVersion", 100, 40, 240, 20);
  labVersion->Font->Color = clRed;
  MemInfo = Make<TMemo>(this, this, "MemInfo", 16, 70, 428, 60);
  MemInfo->SetReadOnly(true);
  MemInfo->SetScrollBars(ssVertical);
  stAdSet = Make<TStaticText>(this, this, "stAdSet", 16, 140, 80, 18);
  stAdSet->SetCaption("高级设置");
  stAdSet->OnClick = [this](TObject* s) { stAdSetClick(s); };
  mePwd = Make<TMaskEdit>(this, this, "mePwd", 104, 138, 140, 21);
  mePwd->SetPasswordChar('#');
  mePwd->SetVisible(false);
  btCheckPwd = Make<TButton>(this, this, "btCheckPwd", 252, 136, 60, 24);
  btCheckPwd->SetCaption("输入");
  btCheckPwd->SetVisible(false);
  btCheckPwd->OnClick = [this](TObject* s) { btCheckPwdClick(s); };

  Panel1 = Make<TPanel>(this, this, "Panel1", 16, 168, 428, 160);
  Panel1->SetVisible(false);
  ListBox1 = Make<TListBox>(this, Panel1, "ListBox1", 8, 8, 200, 144);
  ListBox1->OnClick = [this](TObject* s) { ListBox1Click(s); };
  MakeLabel(this, Panel1, "lbCurValue", "当前设置值", 216, 8, 120);
  leCurValue = Make<TEdit>(this, Panel1, "leCurValue", 216, 26, 200, 21);
  leCurValue->SetReadOnly(true);
  leCurValue->SetEnabled(false);
  MakeLabel(this, Panel1, "lbNewValue", "新值", 216, 56, 120);
  leNewValue = Make<TEdit>(this, Panel1, "leNewValue", 216, 74, 200, 21);
  BitBtn2 = Make<TButton>(this, Panel1, "BitBtn2", 216, 104, 80, 26);
  BitBtn2->SetCaption("设置");
  BitBtn2->OnClick = [this](TObject* s) { BitBtn2Click(s); };

  BitBtn1 = Make<TButton>(this, this, "BitBtn1", 270, 340, 80, 28);
  BitBtn1->SetCaption("返回");
  // Both buttons close the dialog, with mrOk and mrCancel; nothing here depends on which one.
  BitBtn1->SetModalResult(mrOk);
  BitBtn1->SetDefault(true);
  Button1 = Make<TButton>(this, this, "Button1", 360, 340, 80, 28);
  Button1->SetCaption("取消");
  Button1->SetModalResult(mrCancel);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  DoCreate();
}

void TFSysInfo::FormCreate(TObject*) {
  labVersion->SetCaption("V " + AnsiString(win::FileVersion()));
  MemInfo->Lines->Add(DeviceKindLine(ActiveDeviceType));
  ListBox1->Items->Clear();
  auto& store = win::RegistryStore::Instance();
  // If the key is missing and cannot be created, the list stays empty.
  if (!store.KeyExists(kHardwareKey) && !store.CreateKey(kHardwareKey)) return;
  for (const std::string& name : store.ValueNames(kHardwareKey)) ListBox1->Items->Add(name);
}

void TFSysInfo::stAdSetClick(TObject*) {
  mePwd->SetVisible(true);
  btCheckPwd->SetVisible(true);
}

void TFSysInfo::btCheckPwdClick(TObject*) {
  if (AccessCodeAccepted(mePwd->Text())) {
    Panel1->SetVisible(true);
    return;
  }
  // A wrong code hides the field, its button and the panel again, so stAdSet must be clicked once
  // more before retrying.
  mePwd->SetVisible(false);
  btCheckPwd->SetVisible(false);
  Panel1->SetVisible(false);
}

void TFSysInfo::ListBox1Click(TObject*) {
  const int index = ListBox1->ItemIndex();
  // A click that selects nothing changes nothing.
  if (index < 0) return;
  ValueName = ListBox1->Items->Strings(index);
  // The current value is shown read-only; writing a new one does not refresh this field.
  leCurValue->SetText(ShownValue(kHardwareKey, ValueName));
  MemInfo->Lines->Clear();
  // A value without a description gets "0" as its description, stored and shown.
  MemInfo->Lines->Add(ReadRegistryDefault(kDescriptionSubKey, ValueName, "0"));
}

void TFSysInfo::BitBtn2Click(TObject*) {
  // Nothing is written without a selected row and a name. An empty new value is written as it
  // stands.
  if (ListBox1->ItemIndex() < 0 || ValueName.empty()) return;
  WrittenText = leNewValue->Text();
  WriteRegistryValue("Hardware", ValueName, WrittenText);
}
