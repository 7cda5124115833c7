#include "document/generators.h"
#include "textgeom/arc_text.h"
#include "textgeom/barcode_geometry.h"
#include "textgeom/datamatrix_geometry.h"
#include "textgeom/graduation.h"
#include "textgeom/pdf417_geometry.h"
#include "textgeom/text_object.h"
#include "textgeom/textgeom.h"

// Every generator this folder has goes into the document's table; entries registered by
// others are kept.
void RegisterTextGeometry() {
  TextGenerators generators = RegisteredTextGenerators();
  generators.MakeText = &MakeText;
  generators.MakeArcText = &MakeArcText;
  generators.MakeGraduation = &MakeGraduation;
  generators.MakeLinearBarcode = &MakeLinearBarcode;
  generators.MakePdf417 = &MakePdf417;
  generators.MakeDataMatrix = &MakeDataMatrix;
  generators.MissingFont = &MissingFontFile;
  generators.MissingCharacters = &MissingFaceCharacters;
  RegisterTextGenerators(generators);
}
