// Flat work for the marking benchmarks: the field (one micrometre per code over 32,767 codes,
// no wake-up wait, the counter at its own frequency) and the engine of pen set 0 with every
// pen written to the program folder and the drawing's step lists built.
#pragma once

#include <cstring>
#include <fstream>

#include "bench/bench_temp_folder.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/pen_keys.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/pen_set.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

namespace benchflat {

inline void UseFlatField() {
  MarkType = 1;
  SleepUpDelay = 0;
  UmPerCodeX = UmPerCodeY = 1.0;
  GalvoSpanX = GalvoSpanY = 32767;
  FieldWidthUm = FieldHeightUm = 32767;
  PerfFrequency = win::kPerfFrequency;
}

// Every pen with the default values, or with no waits (a piece's time is then the engine's
// and the board's work per step).
inline void WritePens(bool waits) {
  std::ofstream pens(benchfiles::ProgramFolder() + "INI/" + kPenFileName);
  for (int pen = 0; pen < kPenCount; ++pen) {
    pens << "[" << kPenSectionPrefix << pen << "]\n";
    for (const PenKeyDefault& d : kPenDefaults)
      pens << d.key << "=" << (!waits && std::strstr(d.key, "Delay") ? 0 : d.value) << "\n";
  }
}

inline void BuildFlatJob(CLayerMark& engine, CLayData* document, bool waits) {
  CurrentLayer = 0;
  LayerMarks[0] = &engine;
  WritePens(waits);
  engine.ResetParameters(1);
  engine.BuildSegments(document);
}

}  // namespace benchflat
