// The import format table and the adapters that give the three readers one shape.
#include "editing/import_formats.h"

#include "document/dxf_import.h"
#include "document/plot_import.h"
#include "document/wmf_import.h"

namespace {

ImportResult CountRead(std::int32_t count) {
  return count > 0 ? ImportResult{ImportStatus::Read, count} : ImportResult{};
}

ImportResult ReadDxf(CObjectData& object, const AnsiString& path, ProgressMeter*) {
  const std::int32_t r = ReadDxfFile(&object, path);
  return r == kDxfRefused ? ImportResult{ImportStatus::Refused, 0} : CountRead(r);
}

ImportResult ReadWmf(CObjectData& object, const AnsiString& path, ProgressMeter* progress) {
  return CountRead(ReadWmfFile(&object, path, progress));
}

// The ESC dialect reads into pen objects of its own and leaves the given one empty.
ImportResult ReadPlot(CObjectData& object, const AnsiString& path, ProgressMeter*) {
  return CountRead(ReadPlotFile(&object, path));
}

// A new format is one row here (with its reader in document/); the order is the filter's.
const ImportFormat kImportFormats[] = {
    {".wmf", "Windows metal files(*.wmf) ", &ReadWmf, ImportPlacement::FitToField},
    {".dxf", "AutoCAD DXF files(*.dxf)", &ReadDxf, ImportPlacement::ReadFirst},
    {".plt", "Plot files(*.plt)", &ReadPlot, ImportPlacement::AsRead},
};

}  // namespace

std::span<const ImportFormat> ImportFormats() { return kImportFormats; }

const ImportFormat* FindImportFormat(const AnsiString& extension) {
  for (const ImportFormat& format : kImportFormats)
    if (extension == format.Extension) return &format;
  return nullptr;
}

AnsiString ImportFilter() {
  AnsiString filter;
  for (const ImportFormat& format : kImportFormats) {
    if (!filter.empty()) filter += '|';
    filter += AnsiString(format.FilterText) + "|*" + format.Extension;
  }
  return filter;
}
