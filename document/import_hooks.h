// What the importers need from the layers above the document: the field size of the system
// parameters, the DXF units per millimetre, the pen colours and the DXF size dialog. The
// main window registers them at start-up; until then the default field, 1 unit per mm,
// colour 255 and no dialog (a drawing larger than the field is refused) stand in.
#pragma once

#include <cstdint>

struct ImportHooks {
  // "MarkMaxX" and "MarkMaxY" of the system parameters, in millimetres.
  void (*FieldLimitsMm)(double& maxX, double& maxY) = nullptr;
  double (*DxfUnitsPerMm)() = nullptr;
  std::int32_t (*PenColor)(std::int32_t pen) = nullptr;
  // The DXF size dialog for a drawing of width by height DXF units; true with the chosen
  // units per millimetre when the operator confirmed.
  bool (*AskDxfScale)(double width, double height, double& unitsPerMm) = nullptr;
};

// Installs the hooks (replacing any registered before).
void RegisterImportHooks(const ImportHooks& hooks);
const ImportHooks& RegisteredImportHooks();

// The hooks' answers, with the fallbacks above.
void ImportFieldLimitsMm(double& maxX, double& maxY);
double ImportDxfUnitsPerMm();
std::int32_t ImportPenColor(std::int32_t pen);
bool AskDxfScale(double width, double height, double& unitsPerMm);
