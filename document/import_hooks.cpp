/*
 * Keeps the registered import hooks in one table and answers each query through it. When a hook is
 * missing, it falls back to the default field, 1 unit per mm, colour 255, or a refused dialog.
 */
#include "document/import_hooks.h"

#include "document/field_size.h"

namespace {

ImportHooks& ImportHookTable() {
  static ImportHooks hooks;
  return hooks;
}

}  // namespace

void RegisterImportHooks(const ImportHooks& hooks) { ImportHookTable() = hooks; }
const ImportHooks& RegisteredImportHooks() { return ImportHookTable(); }

void ImportFieldLimitsMm(double& maxX, double& maxY) {
  if (ImportHookTable().FieldLimitsMm) {
    ImportHookTable().FieldLimitsMm(maxX, maxY);
    return;
  }
  // Field micrometres to millimetres: the default 110000 gives 110 mm.
  maxX = FieldWidthUm / 1000.0;
  maxY = FieldHeightUm / 1000.0;
}

double ImportDxfUnitsPerMm() {
  const double u = ImportHookTable().DxfUnitsPerMm ? ImportHookTable().DxfUnitsPerMm() : 1.0;
  // A hook that returns zero or a negative scale also falls back to 1.
  return u > 0.0 ? u : 1.0;
}

std::int32_t ImportPenColor(std::int32_t pen) {
  return ImportHookTable().PenColor ? ImportHookTable().PenColor(pen) : 255;
}

bool AskDxfScale(double width, double height, double& unitsPerMm) {
  return ImportHookTable().AskDxfScale && ImportHookTable().AskDxfScale(width, height, unitsPerMm);
}
