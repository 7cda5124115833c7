// What Tralux uses of MFC, on the vcl layer: the application object of a library, the
// string class, the file dialog, message boxes and the standard COM server entries of a
// library without COM classes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/wintypes.h"

using LPCTSTR = const char*;
using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using CLSID = GUID;
using IID = GUID;
using REFCLSID = const CLSID&;
using REFIID = const IID&;

// Flags of the file dialog that the stand-in honours.
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// A string of GBK bytes.
class CString {
 public:
  CString() = default;
  CString(const char* text) : text_(text ? text : "") {}  // NOLINT: converts as MFC's does
  CString(std::string text) : text_(std::move(text)) {}   // NOLINT

  int GetLength() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  operator LPCTSTR() const { return text_.c_str(); }  // NOLINT
  const std::string& Str() const { return text_; }

  // ASCII letters only; the bytes of two-byte characters stay as they are.
  void MakeLower();
  // Index of the last ch, or -1.
  int ReverseFind(char ch) const;
  // From index first to the end (empty past it).
  CString Mid(int first) const;

  friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }

 private:
  std::string text_;
};

class CWnd;

// The application object of a library: one static instance. InitInstance runs once, when
// the library's first export enters the class library's state (AFX_MANAGE_STATE).
class CWinApp {
 public:
  explicit CWinApp(LPCTSTR appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }

  const char* m_pszAppName;
};

CWinApp* AfxGetApp();

struct AFX_MODULE_STATE;
AFX_MODULE_STATE* AfxGetStaticModuleState();

// Entered at the top of every export of a regular library.
class AFX_MAINTAIN_STATE {
 public:
  explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* state);
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE afxManageState_(p)

class CFileDialog {
 public:
  // filter as MFC writes it: "Text (*.txt)|*.txt||"; defaultExt may be a pattern ("*.plt").
  explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                       CWnd* parent = nullptr);

  // IDOK when a file was chosen, else IDCANCEL.
  int DoModal();
  CString GetPathName() const { return pathName_; }

 private:
  BOOL open_;
  CString defaultExt_, fileName_, filter_, pathName_;
  DWORD flags_;
};

// The Windows message box as MFC code calls it: caption null means "Error".
int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);
// The message box under the application's name.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK);

// A library without COM classes: nothing to hand out, nothing that keeps it loaded.
class COleObjectFactory {
 public:
  static BOOL RegisterAll() { return TRUE; }
  static BOOL UpdateRegistryAll(BOOL = TRUE) { return TRUE; }
};
HRESULT AfxDllCanUnloadNow();
HRESULT AfxDllGetClassObject(REFCLSID classId, REFIID interfaceId, void** object);
