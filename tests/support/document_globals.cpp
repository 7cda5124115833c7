#include "tests/support/document_globals.h"

#include "document/engine_hooks.h"
#include "document/field_size.h"
#include "document/generators.h"
#include "document/globals.h"
#include "document/import_hooks.h"
#include "document/lay_data.h"
#include "document/object_record.h"
#include "platform/vcl/vcl_classes.h"
#include "tests/support/start_values.h"

namespace testsupport {
namespace {

// Taken before main(), while every global still holds its start value.
const StartValues kDocumentStart = [] {
  StartValues v;
  v.Keep(ViewScale).Keep(PerfFrequency).Keep(FieldWidthUm).Keep(FieldHeightUm);
  v.Keep(CurrentAttributes);
  return v;
}();

}  // namespace

void ResetDocumentGlobals() {
  delete ActiveDocument;  // before the hooks go: it frees its objects' step lists through them
  ActiveDocument = nullptr;
  delete StrokeFontList;
  StrokeFontList = nullptr;
  ExePath.clear();
  kDocumentStart.Restore();
  RegisterTextGenerators(TextGenerators{});
  RegisterEngineHooks(EngineHooks{});
  RegisterImportHooks(ImportHooks{});
}

}  // namespace testsupport
