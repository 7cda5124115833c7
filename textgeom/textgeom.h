// Text, font and barcode geometry. Where each piece lives:
//   polyline_array.h  PolylineArray, the outline container shared by all generators
//   glyph_outline.h   TrueType glyph outlines, ABC widths, placing a glyph
//   hatch_lines.h     bounds, hatch-line ranges and crossings, fills of outlines
//   stroke_font.h     ".znf" stroke fonts, the code index "Chinese.set", StrokeFontList
//   stroke_text.h     layout of stroke-font text in cells
//   shape_font.h      ".shx" shape fonts and their ".~shx" index files
//   text_object.h     MakeText and AddTrueTypeChar: text, serial and date objects
//   font_files.h      reading the Fonts folder's files
//   barcode_t1dbarcodes.h  T1DBarcodes, the linear-barcode encoder, and BCdata, its table of
//                          symbologies (one row each: id, names, flags, encoder)
//   barcode_geometry.h     MakeLinearBarcode: bars, frames, fills and the readable text
//   pdf417_tpdf417.h       TPdf417, the PDF417 encoder (tables in pdf417_symbol_tables.cpp)
//   pdf417_geometry.h      MakePdf417
//   datamatrix_geometry.h  MakeDataMatrix through the kit library "dmbcd.dll"
#pragma once

// Installs the generators of this folder in the document's table (at start-up).
void RegisterTextGeometry();
