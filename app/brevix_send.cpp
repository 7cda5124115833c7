// brevix-send MSG WPARAM LPARAM: hands one window message to the running program of this
// user and prints 0 once the program has taken it (the window handles it afterwards), e.g.
// "brevix-send 1025 1 0" asks for a mark.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/winsocket.h"

namespace {

bool ParseNumber(const char* text, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 0);
  return end != text && *end == '\0' && errno == 0;
}

}  // namespace

int main(int argc, char** argv) {
  long long msg = 0, wParam = 0, lParam = 0;
  if (argc != 4 || !ParseNumber(argv[1], msg) || !ParseNumber(argv[2], wParam) ||
      !ParseNumber(argv[3], lParam) || msg < 0 || msg > 0xFFFFFFFFLL) {
    std::fprintf(stderr, "usage: brevix-send MSG WPARAM LPARAM   (e.g. brevix-send 1025 1 0)\n");
    return 2;
  }
  LRESULT result = 0;
  std::string error;
  if (!win::SendRequest(win::MessageSocketPath(), static_cast<UINT>(msg),
                        static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam), &result,
                        &error)) {
    std::fprintf(stderr, "brevix-send: %s\n", error.c_str());
    return 1;
  }
  std::printf("%lld\n", static_cast<long long>(result));
  return 0;
}
