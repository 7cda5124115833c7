// The library's application object, readall and readplt: the operator's file through
// Quellon's converters into "temp.tg", then the hand-over files beside it.
#include <algorithm>
#include <string>

#include "platform/win/winpath.h"
#include "plotimport/quellon/quellon.h"
#include "plotimport/tralux/handover_files.h"
#include "plotimport/tralux/tralux.h"

namespace tralux {
namespace {

// The folder of the program that loaded the library: where the main program reads the
// hand-over files (its own program folder, BREVIX_PROGRAM_DIR included), asked at each
// import so both always agree.
std::string TempDirectory() { return win::ProgramFolder(); }

class CPlotImportApp : public CWinApp {
 public:
  CPlotImportApp() : CWinApp("Tralux") {}
  BOOL InitInstance() override {
    COleObjectFactory::RegisterAll();
    return TRUE;
  }
};

CPlotImportApp theApp;

std::int32_t ImportItemCallback(MotionItem*, ConversionContext* context) { return context->state; }
std::int32_t ImportProgressCallback(std::int32_t*) { return 1; }

ConversionContext ImportContext() {
  ConversionContext context{};
  context.state = 0;
  context.itemCallback = &ImportItemCallback;
  context.progressCallback = &ImportProgressCallback;
  context.xScale = 0.1;
  context.yScale = 0.1;
  return context;
}

// The extension test looks at a lower-cased copy of the file name (not of its folder): the
// path handed to the converter keeps its letters.
bool IsPlotFile(const CString& path) {
  CString name = path.Mid(std::max(path.ReverseFind('/'), path.ReverseFind('\\')) + 1);
  name.MakeLower();
  const int dot = name.ReverseFind('.');
  return dot >= 0 && name.Mid(dot) == CString(".plt");
}

std::string OutputPath() { return win::ResolvePath(TempDirectory() + "temp.tg"); }

using Converter = std::int32_t (*)(const char*, const char*, ConversionContext*);

std::int32_t Convert(Converter converter, const CString& path) {
  ConversionContext context = ImportContext();
  return converter(win::ResolvePath(path.Str()).c_str(), OutputPath().c_str(), &context);
}

}  // namespace
}  // namespace tralux

using namespace tralux;

extern "C" {

std::int32_t readall() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CFileDialog dialog(TRUE, "*.plt", nullptr, OFN_HIDEREADONLY, "Mark model (*.plt)|*.plt||");
  if (dialog.DoModal() != IDOK) return 0;
  const CString path = dialog.GetPathName();
  const Converter converter = IsPlotFile(path) ? &RV_PLT2CNC_FILE : &RV_DXF2CNC_FILE;
  // A coordinate the hand-over cannot hold fails the import as a failed conversion does,
  // rather than reach the drawing clamped, and so does a G-code text or hand-over file that
  // cannot be read or written: the main program then reads no hand-over file, so a drawing
  // of an earlier import never comes in as this one.
  if (!RemoveGcode(TempDirectory()) || Convert(converter, path) == 0 ||
      ConvertGcodeToPointFiles(TempDirectory()) != 1) {
    MessageBox(nullptr, "转换未成功！", "警告", MB_OK);
    return 0;
  }
  return 1;
}

std::int32_t readplt(CString name) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const std::string shown = "x=" + OutputPath() + ",y=" + name.Str();
  AfxMessageBox(shown.c_str());
  if (IsPlotFile(name)) {
    MessageBox(nullptr, "01！", "警告", MB_OK);
    Convert(&RV_PLT2CNC_FILE, name);
  } else {
    MessageBox(nullptr, "05！", "警告", MB_OK);
    Convert(&RV_DXF2CNC_FILE, name);
  }
  Convert(&RV_PLT2CNC_FILE, name);
  ConvertGcodeToPointFiles(TempDirectory());
  return 1;
}

HRESULT DllCanUnloadNow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxDllCanUnloadNow();
}

HRESULT DllGetClassObject(REFCLSID classId, REFIID interfaceId, void** object) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxDllGetClassObject(classId, interfaceId, object);
}

HRESULT DllRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  COleObjectFactory::UpdateRegistryAll();
  return S_OK;
}

}  // extern "C"
