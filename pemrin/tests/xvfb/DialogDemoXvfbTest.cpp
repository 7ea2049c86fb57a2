// Runs the dialog program on a private X server (Xvfb) with the SDL2 display back end and checks
// that the dialog on the common base is drawn where it says it is: the yellow title band with
// its text and the OK and Cancel button faces with their labels, in the screen picture the
// program saved and in what the X server itself shows.
#include "pemrin/tests/xvfb/XScreenGrab.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xgrab::Picture;

constexpr uint32_t kTitleYellow = 0xFFF500;

// A child process, its standard output optionally sent to a file, stopped (TERM, then KILL)
// when the object goes.
class Child {
public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
        const fs::path& output = {})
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
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool Started() const { return m_pid > 0; }
  // The exit status once it ended within `timeout`, else -1.
  int Wait(std::chrono::milliseconds timeout)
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
  void Stop()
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

private:
  pid_t m_pid = -1;
};

std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The "key=value" lines of the program's output, once `key` has appeared (or the time is up).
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

// "<prefix><n><suffix>"
std::string Numbered(const char* prefix, int n, const char* suffix = "")
{
  std::string s(prefix);
  s += std::to_string(n);
  s += suffix;
  return s;
}

fs::path DisplaySocket(int n)
{
  return Numbered("/tmp/.X11-unix/X", n);
}

int FreeDisplay()
{
  for (int n = 91; n < 160; ++n)
    if (!fs::exists(DisplaySocket(n)) && !fs::exists(Numbered("/tmp/.X", n, "-lock")))
      return n;
  return -1;
}

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

Box ParseBox(const std::string& text)
{
  Box b;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom) != 4)
    return {};
  return b;
}

Picture LoadPng(const fs::path& path)
{
  Picture out;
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

// A colour of the program's output (a COLORREF, 0x00BBGGRR) as 0xRRGGBB.
uint32_t FromColorRef(const std::string& text)
{
  const unsigned long c = std::stoul(text, nullptr, 16);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

bool IsDark(uint32_t c)
{
  return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) < 3 * 90;
}

// How much of a box has the colour `c`, and whether dark (text) pixels lie in its middle.
struct BoxLook {
  double share = 0;
  bool hasText = false;
};

BoxLook Look(const Picture& p, const Box& b, uint32_t c)
{
  BoxLook look;
  int same = 0, all = 0;
  for (int y = std::max(b.top, 0); y < std::min(b.bottom, p.height); ++y)
    for (int x = std::max(b.left, 0); x < std::min(b.right, p.width); ++x) {
      ++all;
      same += p.At(x, y) == c;
      const bool middle = x > b.left + b.Width() / 5 && x < b.right - b.Width() / 5 &&
                          y > b.top + b.Height() / 5 && y < b.bottom - b.Height() / 5;
      look.hasText |= middle && IsDark(p.At(x, y));
    }
  look.share = all ? static_cast<double>(same) / all : 0;
  return look;
}

// Checks one picture of the screen (the saved PNG or the X server's window) against what the
// program said about the dialog.
void CheckDialog(const Picture& p, const std::map<std::string, std::string>& report, const std::string& what)
{
  SCOPED_TRACE(what);
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 800);
  const uint32_t face = FromColorRef(report.at("face"));
  const Box dialog = ParseBox(report.at("dialog"));
  ASSERT_GT(dialog.Width(), 200);
  ASSERT_GT(dialog.Height(), 150);
  EXPECT_NEAR((dialog.left + dialog.right) / 2, 640, 2) << "the dialog is centred on the screen";
  EXPECT_NEAR((dialog.top + dialog.bottom) / 2, 400, 2) << "the dialog is centred on the screen";
  EXPECT_NE(p.At(dialog.left - 3, dialog.top + dialog.Height() / 2), face) << "desktop left of the dialog";
  EXPECT_NE(p.At(dialog.right + 2, dialog.top + dialog.Height() / 2), face) << "desktop right of it";

  struct Case {
    const char* key;
    uint32_t colour;
  };
  for (const Case& c : {Case{"title", kTitleYellow}, Case{"ok", face}, Case{"cancel", face}}) {
    const Box b = ParseBox(report.at(c.key));
    SCOPED_TRACE(c.key);
    ASSERT_GT(b.Width(), 20);
    ASSERT_GT(b.Height(), 10);
    EXPECT_TRUE(b.left >= dialog.left && b.right <= dialog.right && b.top >= dialog.top &&
                b.bottom <= dialog.bottom)
        << "inside the dialog";
    EXPECT_EQ(p.At(b.left + 3, b.top + 3), c.colour);
    const BoxLook look = Look(p, b, c.colour);
    EXPECT_GT(look.share, 0.5) << "the face colour fills the button";
    EXPECT_TRUE(look.hasText) << "a label is drawn on the face";
  }
  const Box title = ParseBox(report.at("title"));
  EXPECT_GT(title.Width(), dialog.Width() * 3 / 4) << "the band spans the dialog";
}

TEST(GenericDlgOnX, DialogIsDrawnThroughTheSdlDisplay)
{
  if (!fs::exists("/usr/bin/Xvfb"))
    GTEST_SKIP() << "Xvfb is not installed";
  const int display = FreeDisplay();
  ASSERT_GT(display, 0);
  const std::string name = Numbered(":", display);
  const fs::path dir = DIALOGDEMO_OUTPUT_DIR;
  const fs::path shot = dir / "dialogdemo-screen.png", out = dir / "dialogdemo-output.txt";
  fs::remove(shot);
  fs::remove(out);

  Child xvfb({"/usr/bin/Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
  ASSERT_TRUE(xvfb.Started());
  const fs::path socket = DisplaySocket(display);
  for (int i = 0; i < 100 && !fs::exists(socket); ++i)
    std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(fs::exists(socket)) << "Xvfb did not start";

  Child demo({DIALOGDEMO_PROGRAM, shot.string(), "4000"},
             {"DISPLAY=" + name, "VELMORA_DISPLAY=sdl", "VELMORA_SCREEN=1280x800"}, out);
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(out);
  EXPECT_EQ(report.at("display"), "sdl");
  EXPECT_EQ(report.at("screen"), "1280,800");

  // The dialog is still up for a while: read what the X server shows in the program's window.
  if (xgrab::Available()) {
    // SDL presents the program's frame to the X server on its own time: grab until the title band
    // shows on the server, so a loaded machine is given time instead of a fixed pause.
    const Box title = ParseBox(report.at("title"));
    Picture onX;
    for (const auto end = std::chrono::steady_clock::now() + 15s;;) {
      onX = xgrab::GrabNamedWindow(name, "Velmora");
      const bool shown = onX.width == 1280 && onX.height == 800 &&
                         onX.At(title.left + 3, title.top + 3) == kTitleYellow;
      if (shown || std::chrono::steady_clock::now() > end)
        break;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_GT(onX.width, 0) << "no window of the program on the X display";
    CheckDialog(onX, report, "X server");
  }

  EXPECT_EQ(demo.Wait(20s), 0) << ReadAll(out);
  EXPECT_EQ(WaitForReport(out, "end", 1s)["end"], "1") << "DoModal returned IDOK";
  ASSERT_TRUE(fs::exists(shot));
  CheckDialog(LoadPng(shot), report, "saved screen");
  xvfb.Stop();
}

} // namespace
