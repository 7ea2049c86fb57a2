/*
 * Holds one process-wide wait function, null until installed, in an atomic so threads may set and
 * read it concurrently.
 */
#include "platform/base/MessageServingWait.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<MessageServingWaitFunction> g_wait{nullptr};
} // namespace

void SetMessageServingWait(MessageServingWaitFunction wait)
{
  g_wait = wait;
}

MessageServingWaitFunction MessageServingWait()
{
  return g_wait;
}

} // namespace platform
