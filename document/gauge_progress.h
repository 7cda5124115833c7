// Progress of the sample gauge component while an object's curves are moved.
#pragma once

class TObject;

// Sets the gauge's progress when it is a TCGauge; any other object is ignored.
void SetGaugeProgress(TObject* gauge, int progress);
