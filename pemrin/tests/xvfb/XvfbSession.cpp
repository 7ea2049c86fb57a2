#include "pemrin/tests/xvfb/XvfbSession.h"

#include <cairo.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace xvfbtest {

using namespace std::chrono_literals;

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
             const fs::path& output)
{
  std::vector<char*> args, env;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (char** e = environ; *e; ++e)
    env.push_back(*e);
  for (const std::string& e : extraEnv)
    env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty())
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), env.data()) != 0)
    m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

int Child::Wait(std::chrono::milliseconds timeout)
{
  for (auto end = std::chrono::steady_clock::now() + timeout; m_pid > 0;) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    if (std::chrono::steady_clock::now() > end)
      return -1;
    std::this_thread::sleep_for(50ms);
  }
  return -1;
}

void Child::Stop()
{
  if (m_pid <= 0)
    return;
  kill(m_pid, SIGTERM);
  if (Wait(3s) == -1 && m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  m_pid = -1;
}

namespace {

// Reads the display number Xvfb writes (followed by a newline) once it listens.
int ReadDisplayNumber(int fd, std::chrono::milliseconds timeout)
{
  std::string text;
  for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0)
      continue;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.find('\n') != std::string::npos)
      return std::atoi(text.c_str());
  }
  return -1;
}

} // namespace

// Xvfb picks a free display itself and says which (-displayfd): several test programs of the
// machine start servers at the same time, and a number chosen by looking for a free one could be
// taken by another between the look and the start.
XServer::XServer()
{
  if (!fs::exists("/usr/bin/Xvfb"))
    return;
  int fds[2];
  if (pipe(fds) != 0)
    return;
  m_server = std::make_unique<Child>(
      std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               "1280x800x24", "-nolisten", "tcp"},
      std::vector<std::string>{});
  close(fds[1]);
  if (m_server->Started())
    m_number = ReadDisplayNumber(fds[0], std::chrono::seconds(20));
  close(fds[0]);
  m_running = m_number >= 0;
}

std::string XServer::Name() const
{
  std::string name = ":";
  name += std::to_string(m_number);
  return name;
}

std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> WaitForReport(const fs::path& path, const std::string& key,
                                                 std::chrono::milliseconds timeout)
{
  std::map<std::string, std::string> report;
  for (auto end = std::chrono::steady_clock::now() + timeout;
       !report.count(key) && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(100ms);
    std::istringstream lines(ReadAll(path));
    for (std::string line; std::getline(lines, line);)
      if (const size_t eq = line.find('='); eq != std::string::npos)
        report[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return report;
}

bool WaitForValue(const fs::path& path, const std::string& key, const std::string& value,
                  std::chrono::milliseconds timeout)
{
  for (auto end = std::chrono::steady_clock::now() + timeout;;) {
    const auto report = WaitForReport(path, key, std::chrono::milliseconds(100));
    if (auto at = report.find(key); at != report.end() && at->second == value)
      return true;
    if (std::chrono::steady_clock::now() > end)
      return false;
  }
}

Box ParseBox(const std::string& text)
{
  Box b;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom) != 4)
    return {};
  return b;
}

xgrab::Picture LoadPng(const fs::path& path)
{
  xgrab::Picture out;
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(png);
    out.width = cairo_image_surface_get_width(png);
    out.height = cairo_image_surface_get_height(png);
    const int stride = cairo_image_surface_get_stride(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        out.pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(png);
  return out;
}

bool IsDark(uint32_t c)
{
  return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) < 3 * 90;
}

int DarkPixels(const xgrab::Picture& p, const Box& b)
{
  int dark = 0;
  for (int y = std::max(b.top, 0); y < std::min(b.bottom, p.height); ++y)
    for (int x = std::max(b.left, 0); x < std::min(b.right, p.width); ++x)
      dark += IsDark(p.At(x, y));
  return dark;
}

bool XDo(const XServer& server, const std::string& args)
{
  const std::string command = "DISPLAY=" + server.Name() + " xdotool " + args + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string XDoOutput(const XServer& server, const std::string& args)
{
  const std::string command = "DISPLAY=" + server.Name() + " xdotool " + args + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    pclose(pipe);
  }
  return out;
}

Origin ScreenWindowOrigin(const XServer& server)
{
  Origin o;
  const std::string geometry = XDoOutput(server, "search --sync --name '^Velmora$' getwindowgeometry");
  if (const size_t at = geometry.find("Position: "); at != std::string::npos)
    std::sscanf(geometry.c_str() + at, "Position: %d,%d", &o.x, &o.y);
  return o;
}

bool ClickAt(const XServer& server, Origin origin, int x, int y)
{
  return XDo(server, "mousemove --sync " + std::to_string(origin.x + x) + " " + std::to_string(origin.y + y) +
                         " click 1");
}

bool HaveXDo()
{
  return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

} // namespace xvfbtest
