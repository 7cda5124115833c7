// Graduation scales on the rotary axis: each tick with its labels is built on its own at
// the same place under the lens and marked, and the axis turns one tick angle before the
// next, so the scale is laid round the workpiece instead of across the field.
#include <algorithm>

#include "document/object_data.h"
#include "marking/curved_axis.h"
#include "marking/engine_internal.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "textgeom/font_files.h"
#include "textgeom/graduation.h"

namespace curved {

void ForEachTick(CObjectData& object, double offX, double offY, const PieceVisit& visit) {
  FontFileScope fonts;
  GraduationBuilder builder(object);  // takes the label scale, which clears the curves
  double frame[3][3];
  std::copy(&object.Matrix[0][0], &object.Matrix[0][0] + 9, &frame[0][0]);
  const std::int32_t ticks = GraduationBuilder::TickCount(object);
  std::int64_t turned = 0;
  for (std::int32_t i = 0; i < ticks; ++i) {
    object.ClearSegments();
    builder.AddTick(i, 0);
    std::optional<std::int64_t> turn;
    if (i > 0) {
      const std::int64_t total = TickPulseTotal(object, i);
      turn = total - turned;
      turned = total;
    }
    ApplyFrame(object, frame);
    ShiftAlongDrum(object, offX, offY);
    if (!visit(object, turn)) break;
  }
}

}  // namespace curved

bool CLayerMark::MarkPiece(CObjectData& piece, std::optional<std::int64_t> turn,
                           std::int32_t& progress) {
  if (turn) curved::TurnAxisBy(*turn);
  MarkObject(&piece, progress);
  Run().PumpMessages();
  return !Run().StopRequested();
}
