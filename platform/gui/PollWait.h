// Waiting on a descriptor of the desktop or the network from a thread of the layer that must
// also stop on request: `wakeFd` (a pipe or event descriptor) is written to stop it.
#pragma once

#include <poll.h>

#include <cerrno>

namespace platform::gui {

// Waits until `fd` has something for the reader (or was closed): its poll events; -1 once
// `wakeFd` was written or the wait failed.
inline int WaitReadableOrWoken(int fd, int wakeFd)
{
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return -1;
    }
    if (fds[1].revents)
      return -1;
    if (fds[0].revents)
      return fds[0].revents;
  }
}

} // namespace platform::gui
