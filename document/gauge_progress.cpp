/*
 * Passes progress on only to an object whose class name and dynamic type are both TCGauge.
 */
#include "document/gauge_progress.h"

#include "platform/vcl/vcl_controls.h"

void SetGaugeProgress(TObject* gauge, int progress) {
  if (!gauge || gauge->ClassName() != "TCGauge") return;
  if (auto* cgauge = dynamic_cast<TCGauge*>(gauge)) cgauge->SetProgress(progress);
}
