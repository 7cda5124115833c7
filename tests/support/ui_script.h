// The UI script of a test: vcl::UiScript that reports an unexpected interaction, or an
// expectation left over when it goes out of scope, as a GoogleTest failure.
#pragma once

#include "platform/vcl/vcl_ui_hook.h"

namespace testsupport {

class UiScript : public vcl::UiScript {
 public:
  UiScript();
};

// Makes the QApplication (headless in CTest) before a test builds forms or controls.
void EnsureApplication();

}  // namespace testsupport
