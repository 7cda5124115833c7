// Font enumeration: every family name a font can be created with, in GBK, in a fixed
// order (by name, case ignored), so lists built from it do not depend on fontconfig's order.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/gdi/gdiinternal.h"
#include "platform/win/winencoding.h"

using gdi::detail::FacePtr;
using gdi::detail::FontLibrary;

namespace {

// Lowers only ASCII letters, the same folding SameNameNoCase uses, and leaves bytes at or above
// 0x80 as they are.
std::string FoldCase(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::tolower(c));
  }
  return text;
}

// The GBK form of a family name; empty when GBK cannot hold it.
std::string GbkName(const std::string& utf8) {
  std::string gbk = win::Utf8ToGbk(utf8);
  // The text must survive the round trip back to UTF-8 unchanged; a name that would lose
  // characters in GBK gives an empty string and is skipped.
  return win::GbkToUtf8(gbk) == utf8 ? gbk : std::string();
}

struct Family {
  std::string name;  // GBK
  std::vector<FacePtr> styles;
};

// Groups every family name of every entry under its case-folded GBK form. The map orders the
// groups, and the first spelling seen names the group. An entry with several family names joins
// several groups.
std::vector<Family> Families() {
  std::map<std::string, Family> byName;
  for (const auto& entry : FontLibrary::Instance().Entries()) {
    for (const auto& utf8 : entry->families) {
      const std::string gbk = GbkName(utf8);
      // A name that does not fit lfFaceName together with its zero byte is skipped.
      if (gbk.empty() || gbk.size() >= LF_FACESIZE) continue;
      Family& family = byName[FoldCase(gbk)];
      if (family.name.empty()) family.name = gbk;
      family.styles.push_back(entry);
    }
  }
  std::vector<Family> result;
  for (auto& [key, family] : byName) result.push_back(std::move(family));
  return result;
}

// Builds the LOGFONT and TEXTMETRIC for one style. It creates the font and reads its metrics
// through dc, or through a temporary DC when dc is null, and takes the character set and pitch
// from those metrics.
int Report(HDC dc, const std::string& name, const FacePtr& face, FONTENUMPROCA proc,
           LPARAM data) {
  LOGFONTA lf{};
  lf.lfHeight = 16;
  lf.lfWeight = FcWeightToOpenType(face->weight);
  lf.lfItalic = face->slant != FC_SLANT_ROMAN ? 1 : 0;
  // lf was zeroed and the name is shorter than LF_FACESIZE, so the copied name stays zero-ended.
  std::memcpy(lf.lfFaceName, name.data(), name.size());
  TEXTMETRICA tm{};
  HFONT font = CreateFontIndirectA(&lf);
  HDC probe = dc ? dc : CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(probe, font);
  GetTextMetricsA(probe, &tm);
  SelectObject(probe, old);
  if (probe != dc) DeleteDC(probe);
  DeleteObject(font);
  lf.lfCharSet = tm.tmCharSet;
  lf.lfPitchAndFamily = tm.tmPitchAndFamily;
  return proc(&lf, &tm, TRUETYPE_FONTTYPE, data);
}

}  // namespace

// With no family, one style per family is reported: the first entry in Entries order. With a
// family, every style of the matching family is reported. Returns 0 as soon as the callback
// returns 0; otherwise it returns the callback's last result, or 1 when nothing matched.
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM data) {
  if (!proc) return 0;
  const std::string wanted = family ? FoldCase(family) : std::string();
  int result = 1;
  for (const auto& f : Families()) {
    if (family && FoldCase(f.name) != wanted) continue;
    const std::size_t count = family ? f.styles.size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
      result = Report(dc, f.name, f.styles[i], proc, data);
      if (result == 0) return 0;
    }
  }
  return result;
}

namespace gdi {

// Asks fontconfig's own substitution which family it would pick for the name. The result is empty
// when the name is empty, nothing matches, or the chosen family has no GBK form. Runs under the
// library lock.
std::string SubstituteFaceName(const char* family) {
  if (!family || !*family) return {};
  const std::string utf8 = win::GbkToUtf8(family);
  std::lock_guard lock(FontLibrary::Instance().Lock());
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string name;
  FcChar8* found = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch)
    name = GbkName(reinterpret_cast<const char*>(found));
  if (match) FcPatternDestroy(match);
  return name;
}

}  // namespace gdi
