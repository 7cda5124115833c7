#include "tests/support/ui_script.h"

#include <gtest/gtest.h>

#include "platform/vcl/vcl_controls.h"

namespace testsupport {

UiScript::UiScript() : vcl::UiScript([](const std::string& message) { ADD_FAILURE() << message; }) {}

void EnsureApplication() { Application->Initialize(); }

}  // namespace testsupport
