/*
 * Implements hatch fill, clear fill and approximate copy on a CLayData. OutlinesOf flattens an
 * object's curves into the count-then-coordinates array that the hatch routines take.
 * HatchWithinBound estimates the number of lines from the outlines' bounds before any line is
 * made, and AddHatchLines then makes them. HatchFill, ClearFill and ApproximateCopy each open a
 * CEditStep and call Take before they change any object.
 */
#include "editing/fill_commands.h"

#include <cmath>
#include <memory>
#include <vector>

#include "document/edit_step.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "editing/curve_commands.h"
#include "textgeom/hatch_lines.h"

namespace {

// The object's curves in order as their stored points.
PolylineArray OutlinesOf(const CObjectData& object) {
  // Each curve becomes its point count followed by its x,y pairs: a curve of 3 points gives [3,
  // x0, y0, x1, y1, x2, y2]. The count is capped by the stored pairs, and a negative count becomes
  // 0.
  PolylineArray outlines;
  std::int32_t n = 0;
  // The walk stops after SegmentCount curves or at a null link, whichever comes first.
  for (const SSegmentVector* c = object.FirstSegment; c && n < object.SegmentCount;
       c = c->Next, ++n) {
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(c->PointCount, 0)), c->Points.size() / 2);
    outlines.push_back(static_cast<double>(count));
    outlines.insert(outlines.end(), c->Points.begin(), c->Points.begin() + 2 * count);
  }
  return outlines;
}

// Angles outside (0, 180), and NaN, become 0: 180 gives 0, -30 gives 0, 45 stays 45.
double FirstAngle(double angle) { return angle >= 180 || !(angle > 0) ? 0 : angle; }

double Step(double spacing, double angle) {
  // The distance between neighbouring lines along the intercept axis. 90° is handled separately
  // because the cosine of π/2 in doubles is a tiny nonzero value that would give an enormous step.
  // E.g. spacing 100 at 60° gives 200.
  return angle == 90 ? spacing : std::fabs(spacing / std::cos(angle * M_PI / 180.0));
}

}  // namespace

bool HatchWithinBound(const CObjectData& object, const HatchSettings& settings) {
  const PolylineArray outlines = OutlinesOf(object);
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Outlines with no bounds can produce no lines, so they pass.
  if (!PolylineBounds(outlines, minX, minY, maxX, maxY)) return true;
  double lines = 0;
  for (auto [spacing, angle] : {std::pair{settings.spacing1, FirstAngle(settings.angle1)},
                                std::pair{settings.spacing2, settings.angle2}}) {
    // A spacing of zero, a negative spacing or NaN means there is no such fill.
    if (!(spacing > 0)) continue;
    if (spacing < kMinFillSpacing) return false;
    double kMin = 0, kMax = 0;
    HatchInterceptRange(angle, minX, minY, maxX, maxY, kMin, kMax);
    // The lines of this fill are the intercept range divided by the step; both fills are summed
    // before the cap is checked.
    lines += (kMax - kMin) / Step(spacing, angle);
  }
  return WithinFillBound(lines);
}

void AddHatchLines(CObjectData& lines, const CObjectData& outlines, const HatchSettings& s) {
  const PolylineArray array = OutlinesOf(outlines);
  // The first fill's angle is used as given; HatchFill has already normalized it.
  if (s.spacing1 > 0) AddHatchFill(lines, array, s.angle1, s.spacing1, s.angle1 != 90);
  if (s.spacing2 > 0) AddHatchFill(lines, array, s.angle2, s.spacing2, s.angle2 != 90);
}

HatchOutcome HatchFill(CLayData& doc, HatchSettings s) {
  // Precondition: at least one selected index, and the last one names an object.
  CObjectData* object = doc.ObjectAt(doc.SelectedIndexes.back());
  CEditStep step(doc);
  step.Take();
  // Old lines are removed from every selected object, not only from the one being filled.
  for (std::int32_t index : doc.SelectedIndexes)
    if (CObjectData* o = doc.ObjectAt(index)) o->RemoveFillLines();
  if (object->SegmentCount > 0) object->UpdateBounds();
  // When both spacings are 0 the settings are cleared and nothing is made; the snapshot stays.
  if (s.spacing1 == 0 && s.spacing2 == 0) {
    object->FillSpacing1() = object->FillSpacing2() = 0;
    doc.UpdateBounds();
    return HatchOutcome::Cleared;
  }
  // The lines stay outside the list until they are combined with the object: a full list
  // is filled too.
  auto lines = std::make_unique<CObjectData>();
  s.angle1 = FirstAngle(s.angle1);
  // The settings are stored before the lines are made, so a NoLines result leaves them on the
  // object.
  object->FillSpacing1() = s.spacing1;
  object->FillAngle1() = s.angle1;
  object->FillSpacing2() = s.spacing2;
  object->FillAngle2() = s.angle2;
  AddHatchLines(*lines, *object, s);
  if (lines->SegmentCount <= 0) return HatchOutcome::NoLines;
  // The pen index is read while object still names the original, before the combine replaces the
  // pair with a new object.
  const std::int32_t pen = object->PenIndex;
  DeselectObjects(doc);
  CObjectData* combined = doc.ObjectAt(CombineObjects(doc, {lines.get(), object}));
  if (!combined) return HatchOutcome::NoLines;
  // The combined object is new, so it is marked as vector and given the fill settings and pen
  // colour again.
  combined->Kind = okVector;
  combined->FillAngle1() = s.angle1;
  combined->FillSpacing1() = s.spacing1;
  combined->FillAngle2() = s.angle2;
  combined->FillSpacing2() = s.spacing2;
  combined->PenColour() = PenDisplayColour(pen);
  doc.ToggleSelect(combined->Index);
  doc.SelectionBounds();
  doc.UpdateBounds();
  return HatchOutcome::Filled;
}

bool ClearFill(CLayData& doc) {
  if (doc.SelectedCount <= 0) return false;
  CEditStep step(doc);
  step.Take();
  for (std::int32_t index : doc.SelectedIndexes) {
    CObjectData* object = doc.ObjectAt(index);
    // An entry that names no object ends the loop; selected objects after it keep their lines.
    if (!object) break;
    object->RemoveFillLines();
    if (object->SegmentCount > 0) object->UpdateBounds();
    object->FillSpacing1() = object->FillSpacing2() = 0;
  }
  doc.UpdateBounds();
  return true;
}

std::int32_t ApproximateCopy(CLayData& doc, const CObjectData& source, double distanceMm) {
  if (source.SegmentCount < 1) return -1;
  // A distance of zero or a non-finite distance makes no parallels, so the loop below does not
  // run.
  const bool distance = distanceMm != 0 && std::isfinite(distanceMm);
  std::vector<std::vector<double>> parallels;
  std::int32_t n = 0;
  for (const SSegmentVector* c = source.FirstSegment; distance && c && n < source.SegmentCount;
       c = c->Next, ++n) {
    std::int32_t count = 0;
    std::vector<double> points;
    OffsetPolyline(*c, distanceMm, count, points);
    // A parallel needs at least two points and as many stored coordinates; extra coordinates are
    // dropped.
    if (count >= 2 && points.size() >= 2 * static_cast<std::size_t>(count)) {
      points.resize(2 * static_cast<std::size_t>(count));
      parallels.push_back(std::move(points));
    }
  }
  // The room check comes before the snapshot, so a full list leaves no undo step.
  if (!parallels.empty() && !AdmitObjects(doc, 1)) return -1;
  CEditStep step(doc);
  step.Take();
  // An object without curves would stand in the document unseen.
  if (parallels.empty()) return -1;
  CObjectData* copy = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
  if (!copy) return -1;
  for (const std::vector<double>& p : parallels)
    copy->AddSegment(META_POLYLINE, static_cast<std::int32_t>(p.size() / 2), p.data(), 1);
  doc.UpdateBounds();
  return copy->Index;
}
