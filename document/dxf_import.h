// The DXF importer: the LINE, CIRCLE, ARC and POLYLINE entities (vertices, closed flag,
// bulges) of a text DXF file become the curves of one vector object, centred in the field.
// Every other entity is passed over. The file is read once, for the drawing's box (which
// the operator may refuse or rescale); its entities are kept meanwhile for the curves.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstdio>

#include "platform/win/wintypes.h"

class CObjectData;

// The operator refused the drawing (too small, too large, size dialog cancelled).
inline constexpr std::int32_t kDxfRefused = -13;
// BulgeArc: no arc (the bulge is too small or the chord has no length).
inline constexpr std::int32_t kBulgeStraight = -10;

// An arc as a META_ARC curve lays it out: circle box, start, end, direction (+1 or -1).
struct DxfArcRecord {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double sx = 0, sy = 0, ex = 0, ey = 0;
  double direction = 1.0;
};

// The number of curves added on success; 0 on failure (reported here: also a drawing that
// ends inside an entity, and one whose coordinates lie beyond what the mapping can carry) or
// when the file holds no entity; kDxfRefused when the operator refused. An entity without
// its coordinates is skipped and not counted. A value that is not a number raises
// EConvertError before anything is added to the object.
std::int32_t ReadDxfFile(CObjectData* object, const AnsiString& path);

// The box of the entities (x and negated y) and the number of items taken into it; 0 when
// there is no ENTITIES section (the box is then left as given).
std::int64_t ScanDxfExtents(std::FILE* stream, double& minX, double& minY, double& maxX,
                            double& maxY);

// The arc from a to b of the given bulge (file coordinates, y up), running
// counterclockwise from the record's start to its end.
std::int32_t BulgeArc(double ax, double ay, double bx, double by, double bulge,
                      DxfArcRecord& arc);

// The points of an arc a degree apart from angle t0 while below t1 (radians), x = cx + a cos t,
// y = cy + b sin t, as (x, y) pairs into out, which has room for kDegreeArcDoubles; the
// importer's arcs without their end. Returns the number of points.
inline constexpr std::size_t kDegreeArcDoubles = 2 * 362;
std::size_t TraceDegreeArc(double cx, double cy, double a, double b, double t0, double t1,
                           double* out);
