/*
 * Holds the registered text generators in one table and dispatches each object to the generator of
 * its kind. A kind without a generator, or one whose generator is not registered, gives false and
 * nothing is called.
 */
#include "document/generators.h"

#include "document/object_data.h"

namespace {

TextGenerators& GeneratorTable() {
  static TextGenerators table;
  return table;
}

// The generator's own result, such as MakeGraduation's int, is dropped; true only means a
// generator ran.
template <typename Fn, typename... Args>
bool Call(Fn fn, Args&&... args) {
  if (!fn) return false;
  fn(args...);
  return true;
}

}  // namespace

void RegisterTextGenerators(const TextGenerators& generators) { GeneratorTable() = generators; }

const TextGenerators& RegisteredTextGenerators() { return GeneratorTable(); }

bool GenerateObjectCurves(CObjectData& object, const AnsiString& text) {
  const TextGenerators& g = GeneratorTable();
  switch (object.Kind) {
    case okText:
    case okSerialText:
    case okDateText:
      // The three plain text kinds share MakeText, with flag 0 rather than the unfitted
      // stroke-font scale.
      return Call(g.MakeText, &object, text, std::uint8_t{0});
    case okArcText:
      return Call(g.MakeArcText, &object, text);
    case okLinearBarcode:
      return Call(g.MakeLinearBarcode, &object, text);
    case okPdf417:
      return Call(g.MakePdf417, &object, text);
    case okDataMatrix:
      return Call(g.MakeDataMatrix, &object, text);
    case okGraduation:
      return Call(g.MakeGraduation, &object);
    default:
      return false;
  }
}
