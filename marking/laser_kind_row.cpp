// The pen dialog's hints that name a limit: the number comes from the kind's row, so the
// hint cannot drift from what the dialog holds the field to.
#include "marking/laser_kind_row.h"

#include <string_view>
#include <utility>

#include "platform/vcl/vcl_system.h"

std::string PenFieldHint(const char* hint, const PenRange& range) {
  if (!hint) return {};
  std::string text = hint;
  for (const auto& [mark, value] : {std::pair{"{min}", range.min}, std::pair{"{max}", range.max}}) {
    const std::string number = FloatToStr(value);
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + number.size()))
      text.replace(at, std::string_view(mark).size(), number);
  }
  return text;
}
