// TDateTime: days since 1899-12-30 with the time of day as fraction; the clock behind Now
// can be replaced by tests. Date and time settings are fixed, not taken from the locale.
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/vcl/vcl_system.h"

namespace vcl {
namespace {

using std::chrono::December;
using std::chrono::days;
using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::sys_days;
using std::chrono::system_clock;
using std::chrono::weekday;
using std::chrono::year;

// One day in milliseconds; EncodeTime divides by it and DecodeTime multiplies by it, so 0.25 is
// 06:00:00.000.
constexpr double kMsPerDay = 86400000.0;
// Day zero of TDateTime: EncodeDate(1899,12,30) gives 0 and EncodeDate(1900,1,1) gives 2.
const sys_days kEpoch = sys_days(year(1899) / December / 30);

// These fixed patterns back the 'c', 't', 'tt' and 'ddddd' letters and DateToStr and TimeToStr;
// they are themselves run through the formatter.
const char* const kShortDate = "yyyy-m-d";
const char* const kLongTime = "h:nn:ss";
const char* const kShortTime = "h:nn";
// Output for the '/' and ':' format letters.
const char kDateSeparator = '-';
const char kTimeSeparator = ':';
const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};

std::mutex& NowMutex() {
  static std::mutex m;
  return m;
}
// Empty until SetNowFunction stores a clock; an empty function makes Now use the system clock.
std::function<TDateTime()>& NowOverride() {
  static std::function<TDateTime()> f;
  return f;
}

// Builds local wall-clock time by calendar fields, with the milliseconds taken from the epoch
// count modulo 1000.
TDateTime RealNow() {
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // tm_sec may be 60 on a leap second and EncodeTime throws above 59, hence the clamp to 59.
  return EncodeDate(static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                    static_cast<WORD>(local.tm_mday)) +
         EncodeTime(static_cast<WORD>(local.tm_hour), static_cast<WORD>(local.tm_min),
                    static_cast<WORD>(std::min(local.tm_sec, 59)), static_cast<WORD>(ms));
}

// Everything a format letter may show, from one reading of the value.
struct Fields {
  WORD year, month, day, hour, minute, second, msec;
  int weekDay;  // 0 Sunday
  bool midnight;
};

// Reads the value once so that every letter in one format shows the same instant.
Fields Decode(TDateTime value) {
  Fields f{};
  DecodeDate(value, f.year, f.month, f.day);
  DecodeTime(value, f.hour, f.minute, f.second, f.msec);
  const sys_days day = kEpoch + days(static_cast<int>(std::trunc(value)));
  // c_encoding numbers Sunday as 0, matching the order of kDayShort and kDayLong.
  f.weekDay = static_cast<int>(weekday(day).c_encoding());
  // Lets 'c' leave the time off when the value is exactly midnight.
  f.midnight = f.hour == 0 && f.minute == 0 && f.second == 0 && f.msec == 0;
  return f;
}

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

bool StartsWithNoCase(std::string_view s, std::size_t i, std::string_view word) {
  return s.size() - i >= word.size() && SameText(s.substr(i, word.size()), word);
}

class DateFormatter {
 public:
  DateFormatter(TDateTime value) : f_(Decode(value)) {}

  // Walks the format token by token; each Token call appends to out_ and returns the index of the
  // next unread character.
  std::string Run(std::string_view fmt) {
    // The whole format is scanned first so that an 'h' placed before the am/pm marker already
    // prints 12-hour time.
    twelveHour_ = HasAmPm(fmt);
    for (std::size_t i = 0; i < fmt.size();) i = Token(fmt, i);
    return out_;
  }

 private:
  static bool HasAmPm(std::string_view fmt) {
    for (std::size_t i = 0; i < fmt.size(); ++i)
      if (StartsWithNoCase(fmt, i, "am/pm") || StartsWithNoCase(fmt, i, "a/p")) return true;
    return false;
  }

  // n counts the run of the same letter in either case, so "yyYY" is a run of 4.
  std::size_t Token(std::string_view fmt, std::size_t i) {
    const char c = fmt[i];
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::size_t n = 1;
    while (i + n < fmt.size() && (fmt[i + n] == c || fmt[i + n] == (lower == c ? c - 32 : lower))) ++n;
    // Quoted text is copied without its quotes; an unclosed quote copies the rest of the format.
    if (c == '"' || c == '\'') {
      const std::size_t end = fmt.find(c, i + 1);
      out_ += fmt.substr(i + 1, (end == std::string_view::npos ? fmt.size() : end) - i - 1);
      return end == std::string_view::npos ? fmt.size() : end + 1;
    }
    // The markers are checked before the switch; an 'a' that starts neither marker falls to the
    // default and is copied as is.
    if (StartsWithNoCase(fmt, i, "am/pm")) return Emit(f_.hour < 12 ? "am" : "pm", i + 5);
    if (StartsWithNoCase(fmt, i, "a/p")) return Emit(f_.hour < 12 ? "a" : "p", i + 3);
    switch (lower) {
      case 'c': Emit(Sub(kShortDate)); if (!f_.midnight) Emit(" " + Sub(kLongTime)); return i + 1;
      // "yy" with 2024 gives "24"; three or more y give the full year and consume the whole run.
      case 'y': Emit(n <= 2 ? Two(f_.year % 100) : std::to_string(f_.year)); return i + n;
      case 'm': return Month(i, n);
      case 'd': return Day(i, n);
      case 'h': {
        int h = f_.hour;
        // Maps 13 to 1 and both 0 and 12 to 12.
        if (twelveHour_) h = h % 12 == 0 ? 12 : h % 12;
        Emit(n >= 2 ? Two(h) : std::to_string(h));
        // Stays set until a run of one or two 'm' follows, which is then read as minutes, as in
        // "hh:mm".
        afterHour_ = true;
        // At most two letters are consumed, so "hhh" is read as "hh" followed by "h".
        return i + std::min<std::size_t>(n, 2);
      }
      case 'n': Emit(n >= 2 ? Two(f_.minute) : std::to_string(f_.minute)); return i + std::min<std::size_t>(n, 2);
      case 's': Emit(n >= 2 ? Two(f_.second) : std::to_string(f_.second)); return i + std::min<std::size_t>(n, 2);
      case 'z': {
        std::string ms = std::to_string(f_.msec);
        // With msec 7, "zzz" gives "007"; a shorter run gives "7" and consumes one letter.
        if (n >= 3) ms = std::string(3 - ms.size(), '0') + ms;
        Emit(ms);
        return i + (n >= 3 ? 3 : 1);
      }
      case 't': Emit(Sub(n >= 2 ? kLongTime : kShortTime)); return i + std::min<std::size_t>(n, 2);
      case '/': out_ += kDateSeparator; return i + 1;
      case ':': out_ += kTimeSeparator; return i + 1;
      default: out_ += c; return i + 1;
    }
  }

  std::size_t Month(std::size_t i, std::size_t n) {
    if (afterHour_ && n <= 2) {  // 'm' right after an hour means minutes
      Emit(n == 2 ? Two(f_.minute) : std::to_string(f_.minute));
      afterHour_ = false;
      return i + n;
    }
    if (n == 1) Emit(std::to_string(f_.month));
    else if (n == 2) Emit(Two(f_.month));
    else if (n == 3) Emit(kMonthShort[f_.month - 1]);
    else Emit(kMonthLong[f_.month - 1]);
    // "mmm" gives "Jan" for January; four or more give the long name and consume at most four
    // letters.
    return i + std::min<std::size_t>(n, 4);
  }

  std::size_t Day(std::size_t i, std::size_t n) {
    if (n == 1) Emit(std::to_string(f_.day));
    else if (n == 2) Emit(Two(f_.day));
    else if (n == 3) Emit(kDayShort[f_.weekDay]);
    else if (n == 4) Emit(kDayLong[f_.weekDay]);
    else Emit(Sub(kShortDate));
    // Five or six 'd' both give the short date; a longer run starts a new token after six.
    return i + std::min<std::size_t>(n, 6);
  }

  std::size_t Emit(const std::string& text, std::size_t next = 0) {
    out_ += text;
    return next;
  }
  // Works on a copy so the caller's output and hour state are untouched; Run recomputes
  // twelveHour_ from the inner pattern, which has no am/pm, so 'c' and 't' always show 24-hour
  // time.
  std::string Sub(const char* fmt) const {
    DateFormatter inner(*this);
    inner.out_.clear();
    inner.afterHour_ = false;
    return inner.Run(fmt);
  }

  Fields f_;
  std::string out_;
  bool twelveHour_ = false;
  bool afterHour_ = false;
};

}  // namespace

// Passing an empty function restores the system clock.
void SetNowFunction(std::function<TDateTime()> now) {
  std::lock_guard<std::mutex> lock(NowMutex());
  NowOverride() = std::move(now);
}

}  // namespace vcl

TDateTime Now() {
  std::function<TDateTime()> f;
  {
    std::lock_guard<std::mutex> lock(vcl::NowMutex());
    f = vcl::NowOverride();
  }
  // The override is copied under the lock and called outside it, so it may itself call
  // SetNowFunction without deadlocking on the mutex.
  return f ? f() : vcl::RealNow();
}

TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() { const TDateTime n = Now(); return n - std::trunc(n); }

TDateTime EncodeDate(WORD y, WORD m, WORD d) {
  using namespace std::chrono;
  const year_month_day ymd{year(y), month(m), day(d)};
  // ok() rejects impossible dates such as February 30; the year range is checked separately.
  if (y < 1 || y > 9999 || !ymd.ok()) throw EConvertError("Invalid argument to date encode");
  return static_cast<double>((sys_days(ymd) - vcl::kEpoch).count());
}

TDateTime EncodeTime(WORD hour, WORD minute, WORD second, WORD msec) {
  if (hour > 23 || minute > 59 || second > 59 || msec > 999)
    throw EConvertError("Invalid argument to time encode");
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / vcl::kMsPerDay;
}

void DecodeDate(TDateTime value, WORD& y, WORD& m, WORD& d) {
  using namespace std::chrono;
  const year_month_day ymd{vcl::kEpoch + days(static_cast<int>(std::trunc(value)))};
  y = static_cast<WORD>(static_cast<int>(ymd.year()));
  m = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
  d = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
}

void DecodeTime(TDateTime value, WORD& hour, WORD& minute, WORD& second, WORD& msec) {
  // The fraction is rounded to whole milliseconds: 0.75 becomes 64800000 ms, so 18:00:00.000.
  long long ms = std::llround(std::fabs(value - std::trunc(value)) * vcl::kMsPerDay);
  // A fraction just below 1 can round to 86400000, which would give hour 24; the clamp keeps it at
  // 23:59:59.999.
  ms = std::min(ms, 86399999LL);
  msec = static_cast<WORD>(ms % 1000);
  second = static_cast<WORD>(ms / 1000 % 60);
  minute = static_cast<WORD>(ms / 60000 % 60);
  hour = static_cast<WORD>(ms / 3600000);
}

AnsiString FormatDateTime(std::string_view format, TDateTime value) {
  // An empty format behaves as "c", the short date plus the long time unless the value is
  // midnight.
  return vcl::DateFormatter(value).Run(format.empty() ? std::string_view("c") : format);
}

AnsiString DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }
AnsiString DateToStr(TDateTime value) { return FormatDateTime(vcl::kShortDate, value); }
AnsiString TimeToStr(TDateTime value) { return FormatDateTime(vcl::kLongTime, value); }
