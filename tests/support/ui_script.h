// The UI script of a test: vcl::UiScript that reports an unexpected interaction, or an
// expectation left over when it goes out of scope, as a GoogleTest failure.
#pragma once

#include <QString>

#include "platform/vcl/vcl_ui_hook.h"

class TValueListEditor;

namespace testsupport {

class UiScript : public vcl::UiScript {
 public:
  UiScript();
};

// Makes the QApplication (headless in CTest) before a test builds forms or controls.
void EnsureApplication();

// Types text over the value of a grid row (1 for the first line) as the user does: the
// cell's editor opens, the text replaces what it shows, Enter ends the edit.
// False when no editor opened (a key or the blank row of an empty grid).
bool TypeGridValue(TValueListEditor* grid, int row, const QString& text, int col = 1);

}  // namespace testsupport
