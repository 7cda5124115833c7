// The catalogue of faces: fontconfig's scalable fonts and the files registered by the
// program, and the FreeType faces opened from them. Our own matching, not fontconfig's:
// an unknown name must fall back to one fixed face, never to a look-alike.
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <tuple>

#include "platform/gdi/gdiinternal.h"

namespace gdi {

// The one face name that every unknown or empty name falls back to, through FontLibrary::Default
// and MakeFont; MakeFont also records it as the font's face name, so GetTextFaceA reports the face
// actually used.
const char* DefaultFaceName() { return "WenQuanYi Zen Hei"; }

namespace detail {
namespace {

// Raised when the set of faces can change: on the first system load, on a registration that added
// faces, and on an unregistration that removed some. FontSetGeneration reads it without the
// library's lock, so holders of a built list can tell when it is out of date.
std::atomic<std::uint64_t> fontSetGeneration{0};

// Case is folded only for bytes below 0x80; any other byte must match exactly, so multibyte UTF-8
// names compare byte for byte. Names of different byte lengths never match.
bool SameNameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb && !(ca < 0x80 && cb < 0x80 && std::tolower(ca) == std::tolower(cb)))
      return false;
  }
  return true;
}

// Takes the first value of the object as an integer, and accepts a double (cut toward zero) when
// fontconfig stores it that way: a weight of 80.0 gives 80. The fallback is used only when neither
// form is present.
int PatternInt(FcPattern* pattern, const char* object, int fallback) {
  int value = 0;
  if (FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch) return value;
  double real = 0;
  if (FcPatternGetDouble(pattern, object, 0, &real) == FcResultMatch)
    return static_cast<int>(real);
  return fallback;
}

// An entry from a fontconfig pattern; null for bitmap-only faces.
FacePtr EntryOf(FcPattern* pattern, bool registered) {
  // A pattern with no outline value is kept; only one that says outline false is dropped.
  FcBool outline = FcFalse;
  if (FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline)
    return nullptr;
  FcChar8* file = nullptr;
  // Without a file, FreeType has nothing to open, so the pattern gives no entry.
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  auto entry = std::make_shared<FaceEntry>();
  entry->file = reinterpret_cast<const char*>(file);
  entry->index = PatternInt(pattern, FC_INDEX, 0);
  FcChar8* family = nullptr;
  // Every family name the pattern carries is kept in fontconfig's order, so that Find can match
  // any of them.
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i)
    entry->families.emplace_back(reinterpret_cast<const char*>(family));
  // An entry without a family name could never be found by name, so it is dropped.
  if (entry->families.empty()) return nullptr;
  entry->weight = PatternInt(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  entry->slant = PatternInt(pattern, FC_SLANT, FC_SLANT_ROMAN);
  entry->width = PatternInt(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  entry->registered = registered;
  return entry;
}

}  // namespace

// One FreeType face per file and face index. It is owned by the library and closed only in the
// destructor. A failed open is kept with a null face, so the open is not tried again.
struct FontLibrary::OpenFace {
  std::string file;
  int index = 0;
  FT_Face face = nullptr;
};

// Never destroyed: fonts and contexts held by other statics may be used until exit.
FontLibrary& FontLibrary::Instance() {
  static auto* library = new FontLibrary;
  return *library;
}

FontLibrary::FontLibrary() {
  // A failed init leaves library_ null, and Face then gives null for every entry.
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontLibrary::~FontLibrary() {
  for (auto& open : open_) {
    if (open->face) FT_Done_Face(open->face);
  }
  if (library_) FT_Done_FreeType(library_);
}

// Runs once per library, with mutex_ held by the caller (Find, Entries). A second call returns at
// once, even if the first call found no faces.
void FontLibrary::LoadSystemFaces() {
  if (systemLoaded_) return;
  systemLoaded_ = true;
  ++fontSetGeneration;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                          FC_WIDTH, FC_OUTLINE, nullptr);
  // An empty pattern lists every font fontconfig knows, with only the objects named above filled
  // in.
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      if (auto entry = EntryOf(set->fonts[i], false)) system_.push_back(entry);
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // Sorting by file and then by index makes the candidate order, and system_.front() (Default's
  // last resort), independent of the order in which fontconfig lists the fonts.
  std::sort(system_.begin(), system_.end(), [](const FacePtr& a, const FacePtr& b) {
    return std::tie(a->file, a->index) < std::tie(b->file, b->index);
  });
}

// The lowest score wins, and among equal scores the first candidate is kept. A slant mismatch
// costs 100000, far more than any width or weight gap, so the slant decides first. After that,
// each step of width away from normal (100) costs ten, and each step of weight costs one. A weight
// of 0 or below asks for FW_NORMAL. Example: asked for 700 upright, the wanted weight is
// fontconfig's 200; a roman face of weight 200 and width 100 scores 0, and the same face in italic
// scores 100000.
FacePtr FontLibrary::Best(const std::vector<FacePtr>& candidates, LONG weight,
                          bool italic) const {
  const int wanted = FcWeightFromOpenType(weight > 0 ? weight : FW_NORMAL);
  FacePtr best;
  long bestScore = 0;
  for (const auto& c : candidates) {
    const bool slanted = c->slant != FC_SLANT_ROMAN;
    const long score = (slanted != italic ? 100000L : 0L) + 10L * std::abs(c->width - 100) +
                       std::abs(c->weight - wanted);
    if (!best || score < bestScore) {
      best = c;
      bestScore = score;
    }
  }
  return best;
}

// Registered faces are searched first, and system faces only when no registered face has the name,
// so a registered file hides a system family of the same name. Returns null when neither group has
// the name; callers turn that into the default face.
FacePtr FontLibrary::Find(const std::string& utf8Name, LONG weight, bool italic) {
  std::lock_guard lock(mutex_);
  LoadSystemFaces();
  for (const auto* group : {&registered_, &system_}) {
    std::vector<FacePtr> candidates;
    for (const auto& entry : *group) {
      for (const auto& family : entry->families) {
        if (SameNameNoCase(family, utf8Name)) {
          candidates.push_back(entry);
          break;
        }
      }
    }
    if (!candidates.empty()) return Best(candidates, weight, italic);
  }
  return nullptr;
}

// Find takes and releases the lock itself, so the lock is taken again here only for the fallback.
// When the default name is not installed, the first system entry in file order is used, then the
// first registered one.
FacePtr FontLibrary::Default(LONG weight, bool italic) {
  if (auto face = Find(DefaultFaceName(), weight, italic)) return face;
  std::lock_guard lock(mutex_);
  if (!system_.empty()) return system_.front();
  if (!registered_.empty()) return registered_.front();
  return nullptr;
}

// Registered entries come first. A system entry follows only when its file is not also registered,
// so a file that fontconfig lists after FcConfigAppFontAddFile appears once.
std::vector<FacePtr> FontLibrary::Entries() {
  std::lock_guard lock(mutex_);
  LoadSystemFaces();
  std::vector<FacePtr> all = registered_;
  for (const auto& entry : system_) {
    const bool again = std::any_of(registered_.begin(), registered_.end(),
                                   [&](const FacePtr& r) { return r->file == entry->file; });
    if (!again) all.push_back(entry);
  }
  return all;
}

// Returns the cached face for the entry's file and index, opening it on first use. The face stays
// owned by the library, so callers must not close it.
FT_Face FontLibrary::Face(const FaceEntry& entry) {
  std::lock_guard lock(mutex_);
  for (const auto& open : open_) {
    if (open->file == entry.file && open->index == entry.index) return open->face;
  }
  auto open = std::make_unique<OpenFace>();
  open->file = entry.file;
  open->index = entry.index;
  if (!library_ || FT_New_Face(library_, entry.file.c_str(), entry.index, &open->face) != 0) {
    open->face = nullptr;
  } else if (FT_Select_Charmap(open->face, FT_ENCODING_UNICODE) != 0) {
    FT_Select_Charmap(open->face, FT_ENCODING_MS_SYMBOL);
  }
  FT_Face face = open->face;
  open_.push_back(std::move(open));
  return face;
}

int FontLibrary::Register(const std::string& utf8Path) {
  std::lock_guard lock(mutex_);
  int existing = 0;
  for (const auto& entry : registered_) existing += entry->file == utf8Path ? 1 : 0;
  // Asking for a file that is already registered returns the count of its faces without reading
  // the file again.
  if (existing > 0) return existing;
  std::vector<FacePtr> added;
  // count starts at 1, and FcFreeTypeQuery replaces it with the file's number of faces, so a
  // collection is read one face after another. A file that cannot be read ends the loop with
  // nothing added.
  int count = 1;
  for (int id = 0; id < count; ++id) {
    FcPattern* pattern =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(utf8Path.c_str()), id, nullptr, &count);
    if (!pattern) break;
    if (auto entry = EntryOf(pattern, true)) added.push_back(entry);
    FcPatternDestroy(pattern);
  }
  registered_.insert(registered_.end(), added.begin(), added.end());
  // fontconfig's own lists of the running program know the file too.
  if (!added.empty()) {
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(utf8Path.c_str()));
    ++fontSetGeneration;
  }
  // Returns the number of faces added. When it is 0, fontconfig and the generation are left as
  // they were.
  return static_cast<int>(added.size());
}

bool FontLibrary::Unregister(const std::string& utf8Path) {
  std::lock_guard lock(mutex_);
  const auto before = registered_.size();
  std::erase_if(registered_, [&](const FacePtr& e) { return e->file == utf8Path; });
  // Returns false when the path was not registered, and changes nothing in that case.
  if (registered_.size() == before) return false;
  // fontconfig cannot forget one application font; a list read after it was added holds it.
  std::erase_if(system_, [&](const FacePtr& e) { return e->file == utf8Path; });
  ++fontSetGeneration;
  return true;
}

}  // namespace detail

std::uint64_t FontSetGeneration() { return detail::fontSetGeneration.load(); }
}  // namespace gdi
