// Linear-barcode encoder: turns the text of a linear-barcode object into a module pattern
// (one character per bar or space, by width class) and the human-readable text printed under
// the bars, for the 23 symbologies of T1DBarcodesType. Draws nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/wintypes.h"

// The stored ids: an object's BarcodeType in drawing files and the position in the object
// dialog's list. Never renumber; a new symbology takes the next id.
enum T1DBarcodesType : std::uint8_t {
  bcCode_2_5_interleaved = 0,
  bcCode_2_5_industrial = 1,
  bcCode_2_5_matrix = 2,
  bcCode39 = 3,
  bcCode39Extended = 4,
  bcCode128A = 5,
  bcCode128B = 6,
  bcCode128C = 7,
  bcCode93 = 8,
  bcCode93Extended = 9,
  bcCodeMSI = 10,
  bcCodePostNet = 11,
  bcCodeCodabar = 12,
  bcCodeEAN8 = 13,
  bcCodeEAN13 = 14,
  bcCodeUPC_A = 15,
  bcCodeUPC_E0 = 16,
  bcCodeUPC_E1 = 17,
  bcCodeUPC_Supp2 = 18,
  bcCodeUPC_Supp5 = 19,
  bcCodeEAN128A = 20,
  bcCodeEAN128B = 21,
  bcCodeEAN128C = 22,
};
constexpr int kBarcodeTypeCount = 23;
static_assert(kBarcodeTypeCount == bcCodeEAN128C + 1, "one row of BCdata per stored id");

enum TCheckSumMethod { csmNone, csmModulo10 };

class T1DBarcodes;

// One row of the type table BCdata, the one place a linear symbology is declared: the
// dialog's list, the digit check, the module counting and the encoder are read from it.
struct TBCdata {
  T1DBarcodesType Id;   // the row's index
  const char* Name;     // in the encoder's messages
  const char* ListName; // in the object dialog's list
  bool Num;             // digits only
  bool ModuleCounted;   // width class n is exactly n modules (see IsModuleCountedType)
  AnsiString (T1DBarcodes::*Encode)();
};

// Whether width class n of the type is exactly n modules (EAN/UPC, add-ons, Code 128,
// Code 93, MSI); the other two-width symbologies scale their wide elements by a ratio.
bool IsModuleCountedType(int type);

class T1DBarcodes {
 public:
  // The rows of BCdata, indexed by stored id (a member, so that the rows name the encoders).
  static const TBCdata Symbologies[kBarcodeTypeCount];

  T1DBarcodes(const AnsiString& data, int type);
  virtual ~T1DBarcodes() = default;

  // The module pattern; raises Exception (vcl) with the symbology's message on bad data.
  AnsiString OutputData() { return MakeData(); }
  const AnsiString& TextOut() const { return FTextOut; }

  AnsiString MakeData();
  AnsiString DoCheckSumming(const AnsiString& digits) const;
  static AnsiString CheckSumModulo10(const AnsiString& digits);
  AnsiString SetLen(int n) const;
  static AnsiString WidthsToPattern(std::string_view widths);
  static AnsiString AddOnCheckDigit(const AnsiString& digits);

 private:
  AnsiString Code_2_5_interleaved();
  AnsiString Code_2_5_industrial();
  AnsiString Code_2_5_matrix();
  AnsiString Code_39();
  AnsiString Code_39Extended();
  AnsiString Code_128();
  AnsiString Code_93();
  AnsiString Code_93Extended();
  AnsiString Code_MSI();
  AnsiString Code_PostNet();
  AnsiString Code_Codabar();
  AnsiString Code_EAN8();
  AnsiString Code_EAN13();
  AnsiString Code_UPC_A();
  AnsiString Code_UPC_E0();
  AnsiString Code_UPC_E1();
  AnsiString Code_UPC_E(bool numberSystem1);
  AnsiString Code_Supp5();
  AnsiString Code_Supp2();

  [[noreturn]] void RaiseBadData(std::string_view symbology) const;
  AnsiString FixedDigits(int dataDigits, bool allowCheckDigit) const;

  AnsiString Data;
  AnsiString FTextOut;
  BYTE BarType;
  bool AddCheckDigit;
  TCheckSumMethod CheckSumMethod;
};

inline const TBCdata (&BCdata)[kBarcodeTypeCount] = T1DBarcodes::Symbologies;
