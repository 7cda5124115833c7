// Private links between the units of the win library; not for use outside platform/win.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

namespace win::internal {

// A count the message unit bumps whenever it queues a sent message, so a thread that waits
// on objects can also wake to handle messages sent to it.
std::uint64_t MessageGeneration();
void BumpMessageGeneration();

// Waits like WaitForMultipleObjects, and also returns kWokenByMessage as soon as the
// message generation differs from seenGeneration.
inline constexpr DWORD kWokenByMessage = 0xFFFFFFFE;
DWORD WaitOrWake(DWORD count, const HANDLE* objects, bool waitAll, DWORD ms,
                 std::uint64_t seenGeneration);

}  // namespace win::internal
