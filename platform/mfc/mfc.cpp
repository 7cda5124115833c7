// The MFC stand-in on the vcl layer.
#include <mutex>

#include "platform/mfc/afxwin.h"
#include "platform/vcl/vcl.h"
#include "platform/win/winencoding.h"

namespace {

// Set by the CWinApp constructor and cleared by its destructor. The most recently constructed
// application wins. AfxGetApp, AfxMessageBox and AFX_MAINTAIN_STATE all read it.
CWinApp* theApplication = nullptr;
// Makes InitInstance run at most once for the whole process, even when AFX_MAINTAIN_STATE objects
// are built on several threads.
std::once_flag initialised;

// "Mark model (*.plt)|*.plt||" ends with an empty pair; the vcl filter does not.
AnsiString VclFilter(const std::string& filter) {
  // Every trailing '|' is removed, not just two, so a filter made only of bars becomes empty.
  AnsiString text = filter;
  while (!text.empty() && text.back() == '|') text.pop_back();
  return text;
}

// MFC hosts pass "plt", ".plt" or a pattern such as "*.plt": the extension follows the last '.'.
AnsiString VclDefaultExt(const std::string& ext) {
  // A trailing dot, as in "plt.", yields an empty extension.
  const std::size_t dot = ext.rfind('.');
  return dot == std::string::npos ? ext : ext.substr(dot + 1);
}

}  // namespace

// Carries no data: callers only pass around the address of the one static instance.
struct AFX_MODULE_STATE {};

void CString::MakeLower() {
  // Steps by whole GBK characters so a trail byte that happens to fall in 'A'..'Z' is left alone.
  // Adding 32 maps an ASCII capital to its lower case.
  for (std::size_t pos = 0; pos < text_.size();) {
    const std::size_t length = win::GbkCharLength(text_, pos);
    if (length == 1 && text_[pos] >= 'A' && text_[pos] <= 'Z') text_[pos] = static_cast<char>(text_[pos] + 32);
    pos += length;
  }
}

int CString::ReverseFind(char ch) const {
  // A trail byte may equal ch: only whole characters count.
  int found = -1;
  for (std::size_t pos = 0; pos < text_.size();) {
    const std::size_t length = win::GbkCharLength(text_, pos);
    // The loop runs to the end, so the last whole-character match is kept.
    if (length == 1 && text_[pos] == ch) found = static_cast<int>(pos);
    pos += length;
  }
  return found;
}

// first is a byte offset. A negative first is treated as 0, and a start at or past the end gives
// an empty string.
CString CString::Mid(int first) const {
  if (first < 0) first = 0;
  if (static_cast<std::size_t>(first) >= text_.size()) return CString();
  return CString(text_.substr(static_cast<std::size_t>(first)));
}

CWinApp::CWinApp(LPCTSTR appName) : m_pszAppName(appName ? appName : "") { theApplication = this; }

// Clears the pointer only if a later application has not replaced this one.
CWinApp::~CWinApp() {
  if (theApplication == this) theApplication = nullptr;
}

CWinApp* AfxGetApp() { return theApplication; }

AFX_MODULE_STATE* AfxGetStaticModuleState() {
  static AFX_MODULE_STATE state;
  return &state;
}

// If no application exists at the first construction, the flag is still consumed. InitInstance is
// then never called, even after an application appears.
AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE*) {
  std::call_once(initialised, [] {
    if (theApplication) theApplication->InitInstance();
  });
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd*)
    : open_(openFileDialog), defaultExt_(defaultExt), fileName_(fileName), filter_(filter), flags_(flags) {}

int CFileDialog::DoModal() {
  TOpenDialog openDialog(nullptr);
  TSaveDialog saveDialog(nullptr);
  // The save dialog is used through a TOpenDialog reference. Both dialogs are built, and only the
  // chosen one is shown.
  TOpenDialog& dialog = open_ ? openDialog : saveDialog;
  dialog.SetFilter(VclFilter(filter_.Str()));
  dialog.SetDefaultExt(VclDefaultExt(defaultExt_.Str()));
  dialog.SetFileName(fileName_.Str());
  // Sizing is always enabled. Only the three OFN flags below are mapped, and any other flag is
  // ignored.
  TOpenOptions options{ofEnableSizing};
  if (flags_ & OFN_HIDEREADONLY) options << ofHideReadOnly;
  if (flags_ & OFN_OVERWRITEPROMPT) options << ofOverwritePrompt;
  if (flags_ & OFN_FILEMUSTEXIST) options << ofFileMustExist;
  dialog.SetOptions(options);
  if (!dialog.Execute()) return IDCANCEL;
  // pathName_ changes only on IDOK. A cancel leaves the previous path.
  pathName_ = CString(dialog.FileName());
  return IDOK;
}

int MessageBox(HWND, LPCTSTR text, LPCTSTR caption, UINT type) {
  // A null caption falls back to "Error", unlike AfxMessageBox, which uses the application name.
  return Application->MessageBox(text ? text : "", caption ? caption : "Error", type);
}

int AfxMessageBox(LPCTSTR text, UINT type) {
  return Application->MessageBox(text ? text : "", theApplication ? theApplication->m_pszAppName : "", type);
}

HRESULT AfxDllCanUnloadNow() { return S_OK; }

// Never supplies a class object. The out pointer is cleared when one is given.
HRESULT AfxDllGetClassObject(REFCLSID, REFIID, void** object) {
  if (object) *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}
