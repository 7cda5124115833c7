// DXF files through both passes of the importer; the input's first byte picks the answer to
// the importer's questions (its lowest bit: Yes or No) and the size dialog's ratio.
#include "document/dxf_import.h"
#include "document/import_hooks.h"
#include "document/object_data.h"
#include "platform/vcl/vcl_system.h"
#include "platform/vcl/vcl_ui_hook.h"
#include "tests/support/fuzz_support.h"

namespace {

double Ratio = 1.0;
int Answer = IDYES;

class Answers : public vcl::UiHook {
 public:
  int Show(vcl::UiRequest&) override { return Answer; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = fuzzsupport::ProgramFolder();
  static Answers answers;
  vcl::SetUiHook(&answers);
  Ratio = size > 0 ? 0.001 + data[0] : 1.0;
  Answer = size > 0 && (data[0] & 1) ? IDNO : IDYES;
  ImportHooks hooks;
  hooks.AskDxfScale = [](double, double, double& u) {
    u = Ratio;
    return true;
  };
  RegisterImportHooks(hooks);
  fuzzsupport::WriteProgramFile("fuzz.dxf", {reinterpret_cast<const char*>(data), size});
  {
    CObjectData object;
    try {
      ReadDxfFile(&object, folder + "fuzz.dxf");
    } catch (const EConvertError&) {
    }
  }
  fuzzsupport::ClearProgramFolder();
  return 0;
}
