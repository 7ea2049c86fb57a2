// SIGTERM to a quit of a message loop, through a pipe the signal handler writes.
#include "platform/gui/TerminateWatch.h"

#include "platform/gui/PollWait.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::gui {

namespace {

// The write end of the active watch's pipe (-1 when none), read by the signal handler.
std::atomic<int> g_terminatePipe{-1};
std::atomic<bool> g_terminateRequested{false};
std::atomic<bool> g_terminateWatchActive{false};
struct sigaction g_previousTerminateAction {};

// Runs in signal context, so it keeps to an atomic load and write(). errno is put back because the
// interrupted code may be about to read it.
extern "C" void OnTerminateSignal(int)
{
  const int saved = errno;
  const int fd = g_terminatePipe.load();
  if (fd >= 0) {
    const char byte = 'T';
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1); // a full pipe has a request already
  }
  errno = saved;
}

} // namespace

TerminateWatch::TerminateWatch(DWORD threadId) : m_threadId(threadId)
{
  bool expected = false;
  // Claims the one active slot atomically; the failure paths below give it back so that a later
  // watch can try.
  if (!g_terminateWatchActive.compare_exchange_strong(expected, true))
    return;
  int fds[2];
  // Non-blocking on both ends: the handler can't stall on a full pipe, and the read loop in Watch
  // ends once the pipe is empty.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_terminateWatchActive = false;
    return;
  }
  m_stop = ::eventfd(0, EFD_CLOEXEC);
  if (m_stop < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    g_terminateWatchActive = false;
    return;
  }
  m_signalRead = fds[0];
  g_terminateRequested = false;
  g_terminatePipe = fds[1];
  // The pipe is published and the reader started before the handler is installed.
  m_thread = std::thread([this] { Watch(); });
  struct sigaction action {};
  action.sa_handler = &OnTerminateSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, &g_previousTerminateAction);
  m_active = true;
}

TerminateWatch::~TerminateWatch()
{
  if (!m_active)
    return;
  ::sigaction(SIGTERM, &g_previousTerminateAction, nullptr);
  // The eventfd wakes Watch, and the descriptors are closed only after the join because the thread
  // still uses them until then.
  const int writeEnd = g_terminatePipe.exchange(-1);
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(m_stop, &one, sizeof one);
  m_thread.join();
  ::close(writeEnd);
  ::close(m_signalRead);
  ::close(m_stop);
  g_terminateWatchActive = false;
}

bool TerminateWatch::Requested()
{
  return g_terminateRequested.load();
}

void TerminateWatch::Watch()
{
  while (WaitReadableOrWoken(m_signalRead, m_stop) >= 0) {
    char bytes[64];
    bool terminate = false;
    ssize_t n;
    // Empties the pipe, so several signals waiting together give one quit.
    while ((n = ::read(m_signalRead, bytes, sizeof bytes)) > 0)
      terminate = true;
    if (!terminate)
      continue;
    // Set before the post, so a loop that receives this WM_QUIT already finds Requested() true.
    g_terminateRequested = true;
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
  }
}

} // namespace platform::gui
