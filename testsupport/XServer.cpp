#include "testsupport/XServer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

// Reads the display number Xvfb writes to `fd` when it is ready; -1 on time-out or failure.
int ReadDisplayNumber(int fd, std::chrono::milliseconds timeout)
{
  std::string text;
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return -1;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return -1;
    char buffer[16];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
      return -1;
    text.append(buffer, static_cast<size_t>(n));
    if (text.find('\n') != std::string::npos)
      return std::stoi(text);
  }
}

} // namespace

bool XServer::Installed()
{
  return std::filesystem::exists(kXvfb);
}

bool XServer::XDoInstalled()
{
  return XInput::Available();
}

XInput& XServer::Input() const
{
  std::lock_guard hold(m_inputLock);
  if (!m_input)
    m_input = std::make_unique<XInput>(Display());
  return *m_input;
}

bool XServer::XDo(const std::string& args) const
{
  bool ok = false;
  Input().Run(args, &ok);
  return ok;
}

std::string XServer::XDoOutput(const std::string& args) const
{
  return Input().Run(args);
}

XServer::Origin XServer::ScreenWindowOrigin() const
{
  Origin o;
  // Only a mapped window takes a click: one that exists but is not shown yet would let it fall
  // through to the root window.
  const std::string geometry = XDoOutput("search --sync --onlyvisible --name '^Velmora$' getwindowgeometry");
  if (const size_t at = geometry.find("Position: "); at != std::string::npos)
    std::sscanf(geometry.c_str() + at, "Position: %d,%d", &o.x, &o.y);
  return o;
}

bool XServer::ClickAt(Origin origin, int x, int y) const
{
  return XDo("mousemove " + std::to_string(origin.x + x) + " " + std::to_string(origin.y + y) + " click 1");
}

bool XServer::KeysInto(const std::string& window, const std::string& keys, int delay) const
{
  // Three commands, each tried on its own, so the keys go even when the window has gone: a
  // program may replace its window by a new one as it comes up, which keeps the focus.
  XDo("windowfocus --sync " + window);
  XDo("mousemove --window " + window + " 5 5");
  return XDo("key --delay " + std::to_string(delay) + " " + keys);
}

XServer::XServer(const std::string& screen, std::chrono::milliseconds startTimeout)
{
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0)
    return;
  // The server inherits the pipe's writing end and writes its display number there once it
  // accepts connections ("-displayfd"); it chooses a free display itself.
  ::fcntl(ready[1], F_SETFD, 0);
  m_server = std::make_unique<ChildProcess>(std::vector<std::string>{
      kXvfb, "-displayfd", std::to_string(ready[1]), "-screen", "0", screen, "-nolisten", "tcp"});
  ::close(ready[1]);
  if (m_server->Started())
    m_number = ReadDisplayNumber(ready[0], startTimeout);
  ::close(ready[0]);
  if (m_number < 0)
    Stop();
}

XServer::~XServer()
{
  Stop();
}

void XServer::Stop()
{
  {
    // The connection goes before its server.
    std::lock_guard hold(m_inputLock);
    m_input.reset();
  }
  if (m_server)
    m_server->Stop();
  m_server.reset();
  m_number = -1;
}

} // namespace testsupport
