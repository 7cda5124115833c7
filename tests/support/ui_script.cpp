/*
 * Turns each message vcl::UiScript reports into a non-fatal GoogleTest failure.
 */
#include "tests/support/ui_script.h"

#include <gtest/gtest.h>

namespace testsupport {

UiScript::UiScript() : vcl::UiScript([](const std::string& message) { ADD_FAILURE() << message; }) {}

}  // namespace testsupport
