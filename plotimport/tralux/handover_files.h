// The hand-over files of a plot import: the G-code text "temp.tg" that Quellon wrote,
// turned into "temp.bin" (points grouped into polylines and pens) and "temp.get" (box and
// point count), all in one folder, the program folder the main program reads them from.
#pragma once

#include <string>
#include <string_view>

namespace tralux {

struct HandOverFiles {
  std::string bin;  // "next", "layer" and its pen, "x\t\ty" point lines, "end"
  std::string get;  // "P   maxX   maxY   minX   minY   count\n"
  // A coordinate that is no number or lies beyond the int range of the point lines: the
  // text cannot be handed over.
  bool refused = false;
};

// The hand-over text of a G-code text.
HandOverFiles PointFilesOfGcode(std::string_view gcode);

inline constexpr int kRefusedGcode = -1;

// Removes folder + "temp.tg" before a conversion: a converter that cannot create its output
// leaves the file as it was, and it must not be read back as this import's. False when a
// temp.tg stays (a folder of that name, a folder that cannot be written).
bool RemoveGcode(const std::string& folder);

// Reads folder + "temp.tg" and writes "temp.bin" and "temp.get" beside it, each whole or not
// at all. 1; 0 when the G-code cannot be read or a file cannot be written; kRefusedGcode,
// writing nothing, when the G-code holds a coordinate the point lines cannot hold. folder is
// a system path (GBK) with a trailing separator.
int ConvertGcodeToPointFiles(const std::string& folder);

}  // namespace tralux
