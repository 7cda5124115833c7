#include "document/import_hooks.h"

#include "document/field_size.h"

namespace {

ImportHooks& Table() {
  static ImportHooks hooks;
  return hooks;
}

}  // namespace

void RegisterImportHooks(const ImportHooks& hooks) { Table() = hooks; }
const ImportHooks& RegisteredImportHooks() { return Table(); }

void ImportFieldLimitsMm(double& maxX, double& maxY) {
  if (Table().FieldLimitsMm) {
    Table().FieldLimitsMm(maxX, maxY);
    return;
  }
  maxX = FieldWidthUm / 1000.0;
  maxY = FieldHeightUm / 1000.0;
}

double ImportDxfUnitsPerMm() {
  const double u = Table().DxfUnitsPerMm ? Table().DxfUnitsPerMm() : 1.0;
  return u > 0.0 ? u : 1.0;
}

std::int32_t ImportPenColor(std::int32_t pen) {
  return Table().PenColor ? Table().PenColor(pen) : 255;
}

bool AskDxfScale(double width, double height, double& unitsPerMm) {
  return Table().AskDxfScale && Table().AskDxfScale(width, height, unitsPerMm);
}
