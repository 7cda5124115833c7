// The visible text of a rich-text (RTF) document, as a hidden rich-edit control would give
// it: paragraphs joined by CR LF, characters in the system code page. Text that is not RTF
// comes back as it is.
#pragma once

#include <string>
#include <string_view>

std::string RtfPlainText(std::string_view rtf);
