// Runs the frame demonstration program on a private X server (Xvfb) with the SDL2 display,
// clicks and types into its dialog and chooses a menu command through the X server, and
// checks what the program received and the screenshot it saved.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child process that is stopped (TERM, then KILL) when the object goes.
class Child {
public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv)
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
    if (posix_spawn(&m_pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0)
      m_pid = -1;
  }
  ~Child() { Stop(); }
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

// The line of `path` starting with `prefix`, waiting up to `timeout` for it.
std::string WaitForLine(const fs::path& path, const std::string& prefix, std::chrono::milliseconds timeout)
{
  for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
    std::istringstream lines(ReadAll(path));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(prefix, 0) == 0)
        return line;
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

int FreeDisplay()
{
  for (int n = 91; n < 160; ++n)
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
        !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      return n;
  return -1;
}

// Runs xdotool on the display; false when it failed.
bool XDo(int display, const std::string& args)
{
  const std::string command = "DISPLAY=:" + std::to_string(display) + " xdotool " + args + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string XDoOutput(int display, const std::string& args)
{
  const std::string command = "DISPLAY=:" + std::to_string(display) + " xdotool " + args + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    pclose(pipe);
  }
  return out;
}

// "key=x,y" (or x,y,x2,y2) of the ready line.
std::vector<int> Numbers(const std::string& line, const std::string& key)
{
  std::vector<int> out;
  const size_t at = line.find(key + "=");
  if (at == std::string::npos)
    return out;
  std::istringstream in(line.substr(at + key.size() + 1));
  for (int v; in >> v;) {
    out.push_back(v);
    if (in.peek() != ',')
      break;
    in.get();
  }
  return out;
}

TEST(FrameDemoOnX, DialogMenuAndScreenshotWorkThroughTheXServer)
{
  if (!fs::exists("/usr/bin/Xvfb"))
    GTEST_SKIP() << "Xvfb is not installed";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdotool is not installed";
  const int display = FreeDisplay();
  ASSERT_GT(display, 0);
  const fs::path work = fs::path(FRAMEDEMO_OUTPUT_DIR) / "xvfb-run";
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path out = work / "received.txt", shot = fs::path(FRAMEDEMO_OUTPUT_DIR) / "framedemo-screen.png";
  fs::remove(shot);

  Child xvfb(
      {"/usr/bin/Xvfb", ":" + std::to_string(display), "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
      {});
  ASSERT_TRUE(xvfb.Started());
  const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(display);
  for (int i = 0; i < 100 && !fs::exists(socket); ++i)
    std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(fs::exists(socket)) << "Xvfb did not start";

  Child demo({FRAMEDEMO_PROGRAM},
             {"DISPLAY=:" + std::to_string(display), "VELMORA_DISPLAY=sdl", "VELMORA_SCREEN=1280x800",
              "VELMORA_DEMO_OUT=" + out.string(), "VELMORA_DEMO_DIR=" + (work / "docs").string(),
              "VELMORA_DEMO_SHOT=" + shot.string()});
  ASSERT_TRUE(demo.Started());
  const std::string ready = WaitForLine(out, "ready", 30s);
  ASSERT_FALSE(ready.empty()) << ReadAll(out);
  EXPECT_NE(ReadAll(out).find("open:site.dmo:CSiteDocument"), std::string::npos);
  EXPECT_NE(ReadAll(out).find("open:notes.txt:CTextDocument"), std::string::npos);

  // Where the program's window holding the screen sits on the X display.
  int ox = 0, oy = 0;
  const std::string geometry = XDoOutput(display, "search --name '^Velmora$' getwindowgeometry");
  if (const size_t at = geometry.find("Position: "); at != std::string::npos)
    std::sscanf(geometry.c_str() + at, "Position: %d,%d", &ox, &oy);

  const std::vector<int> edit = Numbers(ready, "edit"), button = Numbers(ready, "button"),
                         demoMenu = Numbers(ready, "demo");
  ASSERT_EQ(edit.size(), 2u);
  ASSERT_EQ(button.size(), 2u);
  ASSERT_EQ(demoMenu.size(), 4u);
  auto click = [&](int x, int y) {
    return XDo(display, "mousemove " + std::to_string(ox + x) + " " + std::to_string(oy + y) + " click 1");
  };
  ASSERT_TRUE(click(edit[0], edit[1]));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(XDo(display, "type --delay 60 hello"));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(click(button[0], button[1]));
  EXPECT_EQ(WaitForLine(out, "button:", 10s), "button:hello");
  // The docked pane made from a dialog template takes clicks as a dialog would.
  const std::vector<int> ping = Numbers(ready, "ping");
  ASSERT_EQ(ping.size(), 2u);
  EXPECT_FALSE(WaitForLine(out, "pane:init", 1s).empty());
  ASSERT_TRUE(click(ping[0], ping[1]));
  EXPECT_EQ(WaitForLine(out, "pane:ping", 10s), "pane:ping");

  // Demo > Record: the pop-up opens under the bar item, its first row about ten pixels down.
  ASSERT_TRUE(click((demoMenu[0] + demoMenu[2]) / 2, (demoMenu[1] + demoMenu[3]) / 2));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(click(demoMenu[0] + 30, demoMenu[3] + 10));
  EXPECT_EQ(WaitForLine(out, "menu:", 10s), "menu:record");
  EXPECT_EQ(WaitForLine(out, "shot:", 10s), "shot:" + shot.string());
  EXPECT_EQ(demo.Wait(15s), 0) << ReadAll(out);
  EXPECT_FALSE(WaitForLine(out, "exit", 1s).empty());
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 10000u);
  xvfb.Stop();
}

} // namespace
