// Linear-barcode encoder: turns the text of a linear-barcode object into a module pattern
// (one character per bar or space, by width class) and the human-readable text printed under
// the bars, for the 23 symbologies of T1DBarcodesType. Draws nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/wintypes.h"

enum T1DBarcodesType : std::uint8_t {
  bcCode_2_5_interleaved = 0,
  bcCode_2_5_industrial,
  bcCode_2_5_matrix,
  bcCode39,
  bcCode39Extended,
  bcCode128A,
  bcCode128B,
  bcCode128C,
  bcCode93,
  bcCode93Extended,
  bcCodeMSI,
  bcCodePostNet,
  bcCodeCodabar,
  bcCodeEAN8,
  bcCodeEAN13,
  bcCodeUPC_A,
  bcCodeUPC_E0,
  bcCodeUPC_E1,
  bcCodeUPC_Supp2,
  bcCodeUPC_Supp5,
  bcCodeEAN128A,
  bcCodeEAN128B,
  bcCodeEAN128C,
};
constexpr int kBarcodeTypeCount = 23;

enum TCheckSumMethod { csmNone, csmModulo10 };

// One row of the type table: the symbology's name and whether it takes digits only.
struct TBCdata {
  const char* Name;
  bool Num;
};
extern const TBCdata BCdata[kBarcodeTypeCount];

// Whether width class n of the type is exactly n modules (EAN/UPC, add-ons, Code 128,
// Code 93, MSI); the other two-width symbologies scale their wide elements by a ratio.
bool IsModuleCountedType(int type);

class T1DBarcodes {
 public:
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
