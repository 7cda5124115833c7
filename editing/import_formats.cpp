// The import format table and the adapters that give the three readers one shape.
#include "editing/import_formats.h"

#include "document/dxf_import.h"
#include "document/plot_import.h"
#include "document/wmf_import.h"
#include "platform/vcl/vcl_system.h"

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
constexpr ImportFormat kImportFormats[] = {
    {".wmf", "Windows metal files(*.wmf) ", &ReadWmf, ImportPlacement::FitToField},
    {".dxf", "AutoCAD DXF files(*.dxf)", &ReadDxf, ImportPlacement::ReadFirst},
    {".plt", "Plot files(*.plt)", &ReadPlot, ImportPlacement::AsRead, true},
};

constexpr int RowsTakingOtherExtensions() {
  int rows = 0;
  for (const ImportFormat& format : kImportFormats) rows += format.ReimportsOtherExtensions;
  return rows;
}
static_assert(RowsTakingOtherExtensions() == 1,
              "exactly one format takes the re-import's other extensions");

AnsiString Filter(bool trimCaptions) {
  AnsiString filter;
  for (const ImportFormat& format : kImportFormats) {
    AnsiString caption = format.FilterText;
    if (trimCaptions) caption = TrimRight(caption);
    if (!filter.empty()) filter += '|';
    filter += caption + "|*" + format.Extension;
  }
  return filter;
}

}  // namespace

std::span<const ImportFormat> ImportFormats() { return kImportFormats; }

const ImportFormat* FindImportFormat(const AnsiString& extension) {
  for (const ImportFormat& format : kImportFormats)
    if (extension == format.Extension) return &format;
  return nullptr;
}

AnsiString ImportFilter() { return Filter(false); }

AnsiString ReimportFilter() { return Filter(true); }

const ImportFormat& ReimportFormat(const AnsiString& extension) {
  if (const ImportFormat* format = FindImportFormat(extension)) return *format;
  for (const ImportFormat& format : kImportFormats)
    if (format.ReimportsOtherExtensions) return format;
  return kImportFormats[0];  // not reached: one row takes them (checked above)
}
