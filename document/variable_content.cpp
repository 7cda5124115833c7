/*
 * Builds the texts that variable objects print: a serial number zero-padded to a width, the local
 * clock in fourteen layouts, and the nth space- or line-separated item of a .txt file, which
 * ReadTextFileItem reaches one ReadTextItem at a time.
 */
#include "document/variable_content.h"

#include <fstream>

#include "document/messages.h"
#include "platform/vcl/vcl_system.h"
#include "platform/win/winpath.h"

AnsiString FormatSerialText(const AnsiString& prefix, const AnsiString& numberText,
                            const AnsiString& suffix, std::int32_t width) {
  AnsiString number = numberText;
  // A width of 0 or less adds no padding; with width 5, "42" becomes "00042", while "123456" warns
  // and stays "123456".
  if (width > 0) {
    if (number.size() > static_cast<std::size_t>(width))
      ShowSerialOverflowWarning();
    else
      number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
  }
  return prefix + number + suffix;
}

namespace {

AnsiString TwoDigits(int value) {
  AnsiString text = std::to_string(value);
  return value < 10 ? "0" + text : text;
}

const char* const kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Indexed by month minus one: months 1 to 9 give their digit, 10 gives '0', 11 gives 'N' and 12
// gives 'D'.
const char kMonthCodes[] = "123456789" "0ND";

struct DateParts {
  AnsiString yyyy, mm, dd, hh, mi, ss, y1;
  int month = 1;
};

DateParts ReadClock() {
  // Date and time are split from one reading, so the parts cannot straddle a change of minute or
  // day.
  const TDateTime now = Now();
  WORD year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(now, year, month, day);
  DecodeTime(now, hour, minute, second, msec);
  DateParts p;
  p.yyyy = std::to_string(year);
  p.mm = TwoDigits(month);
  p.dd = TwoDigits(day);
  p.hh = TwoDigits(hour);
  p.mi = TwoDigits(minute);
  p.ss = TwoDigits(second);
  // One character of the year: the fourth for a year text of four or more characters, else the
  // last.
  p.y1 = p.yyyy.size() >= 4 ? p.yyyy.substr(3, 1) : p.yyyy.substr(p.yyyy.size() - 1);
  p.month = (month >= 1 && month <= 12) ? month : 1;
  return p;
}

}  // namespace

AnsiString FormatDateText(std::uint32_t code) {
  if (code > 13) return "";
  const DateParts p = ReadClock();
  const AnsiString date = p.yyyy + "/" + p.mm + "/" + p.dd;
  switch (code) {
    case 0: return p.hh + p.mi + p.ss;
    case 1: return p.hh + p.mi;
    case 2: return p.yyyy + p.mm + p.dd;
    case 3: return p.yyyy + p.mm;
    case 4: return p.yyyy + p.mm + p.dd + p.hh + p.mi;
    case 5: return p.yyyy + p.mm + p.dd + p.hh + p.mi + p.ss;
    case 6: return p.hh + ":" + p.mi + ":" + p.ss;
    case 7: return p.hh + ":" + p.mi;
    case 8: return date;
    case 9: return p.yyyy + "/" + p.mm;
    case 10: return date + " " + p.hh + ":" + p.mi;
    case 11: return date + " " + p.hh + ":" + p.mi + ":" + p.ss;
    // Day, month code and year character: day 05 in month 11 gives "05N" followed by that
    // character.
    case 12: return p.dd + kMonthCodes[p.month - 1] + p.y1;
    // Only code 13 reaches here, since codes above 13 returned before the clock was read.
    default: return p.dd + kMonthNames[p.month - 1] + p.y1;
  }
}

bool ReadTextItem(std::istream& stream, AnsiString& item) {
  item.clear();
  for (;;) {
    int c = stream.get();
    if (c == std::char_traits<char>::eof()) return false;
    if (c == '\r' && stream.peek() == '\n') c = stream.get();
    // Two separators in a row give an empty item: "a  b" yields "a", "", "b".
    if (c == '\n' || c == ' ') return true;
    item.push_back(static_cast<char>(c));
  }
}

namespace {

bool HasTxtExtension(const AnsiString& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t separator = name.find_last_of("\\/");
  // A dot before the last separator belongs to a folder, so "x.txt\name" has no extension.
  if (dot == AnsiString::npos || (separator != AnsiString::npos && separator > dot)) return false;
  return SameText(name.substr(dot), ".txt");
}

}  // namespace

bool ReadTextFileItem(const AnsiString& fileName, AnsiString& item, std::int32_t number,
                      std::int32_t& ended) {
  if (!HasTxtExtension(fileName)) return false;
  std::ifstream stream(win::ResolvePath(fileName), std::ios::binary);
  if (!stream) return false;
  ended = 1;
  // i counts the items passed over: in "a b\n", number 1 passes "a" and returns "b" with ended 1,
  // while number 5 reads past the end and returns an empty item, ended 0 and true, since i is
  // above 0.
  std::int32_t i = 0;
  AnsiString text;
  // An empty file has nothing to read; otherwise the end shows only once a read meets it.
  bool atEnd = stream.peek() == std::char_traits<char>::eof();
  while (!atEnd) {
    if (!ReadTextItem(stream, text)) {
      ended = 0;
      break;
    }
    ended = 1;
    if (i >= number) break;
    ++i;
    text.clear();
    atEnd = stream.eof();
  }
  item = text;
  return i > 0 || !item.empty();
}

bool ReadTextFileItem(CObjectData*, const AnsiString& fileName, AnsiString& item,
                      std::int32_t number, std::int32_t& ended) {
  return ReadTextFileItem(fileName, item, number, ended);
}

void SetupSerialMark(const AnsiString&) {}
void SaveItemSettings(const AnsiString&) {}
