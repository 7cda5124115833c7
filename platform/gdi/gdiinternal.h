// Inside the gdi layer: the catalogue of faces (fontconfig's plus registered files), the
// FreeType faces kept open for the process, and the encoder of native outline records.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/wingdi.h"

namespace gdi::detail {

// One face of one font file, as fontconfig or a registered file describes it.
struct FaceEntry {
  std::string file;                   // UTF-8 path
  int index = 0;                      // face index inside the file
  std::vector<std::string> families;  // UTF-8, the first is the primary name
  int weight = 80;                    // fontconfig weight (80 regular, 200 bold)
  int slant = 0;                      // fontconfig slant (0 roman)
  int width = 100;                    // fontconfig width (100 normal)
  bool registered = false;            // from AddFontResourceA
};
using FacePtr = std::shared_ptr<const FaceEntry>;

// Process-wide state of the layer. Every call that touches a FreeType face holds Lock().
class FontLibrary {
 public:
  static FontLibrary& Instance();
  std::recursive_mutex& Lock() { return mutex_; }

  // The best face of the family named utf8Name (case ignored), registered files first;
  // null when no face carries that name.
  FacePtr Find(const std::string& utf8Name, LONG weight, bool italic);
  // The fixed default face (or, when it is missing, the first face there is; may be null).
  FacePtr Default(LONG weight, bool italic);
  // Every face: registered files first, then fontconfig's, each group in a fixed order.
  std::vector<FacePtr> Entries();
  // The open FreeType face of an entry (opened on first use, kept); null when it fails.
  FT_Face Face(const FaceEntry& entry);

  int Register(const std::string& utf8Path);
  bool Unregister(const std::string& utf8Path);

  ~FontLibrary();

 private:
  FontLibrary();
  void LoadSystemFaces();
  FacePtr Best(const std::vector<FacePtr>& candidates, LONG weight, bool italic) const;

  std::recursive_mutex mutex_;
  FT_Library library_ = nullptr;
  bool systemLoaded_ = false;
  std::vector<FacePtr> system_;
  std::vector<FacePtr> registered_;
  struct OpenFace;
  std::vector<std::unique_ptr<OpenFace>> open_;
};

// Maps font units (y up) to device units (y up).
struct Affine {
  double xx = 1, xy = 0, yx = 0, yy = 1;  // x' = xx x + xy y, y' = yx x + yy y
  double X(double x, double y) const { return xx * x + xy * y; }
  double Y(double x, double y) const { return yx * x + yy * y; }
};

// The GGO_NATIVE records of an outline transformed by m: contours of fewer than two points
// are left out, every contour starts on an on-curve point (a midpoint when it has none),
// lines close implicitly, cubic segments become quadratic pieces.
std::vector<BYTE> EncodeNativeOutline(const FT_Outline& outline, const Affine& m);

}  // namespace gdi::detail

struct HFONT__ {
  LOGFONTA logFont{};
  gdi::detail::FacePtr face;  // null only when no face exists at all
  std::string faceName;       // GBK: the name asked for when found, else the default's
  bool slanted = false;       // italic asked for and the face is roman
};

struct HDC__ {
  HFONT font = nullptr;
  HFONT stockFont = nullptr;
};
