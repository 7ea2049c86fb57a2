// What an idle program costs: the processor time the program takes over 20 s on a private X
// server (Xvfb) with its SDL2 display, against a plain SDL2 program that waits for events on
// the same server, measured in the same run; the ratio is the figure to watch.
//
// The program is build/bin/Velmora when it is built (with VELMORA_IDLE_PROJECT, a design file,
// as its open project), else the layer's frame demonstration (an MDI program with two
// documents open); VELMORA_IDLE_PROGRAM names another. VELMORA_IDLE_SECONDS changes the 20 s.
#include "testsupport/ChildProcess.h"
#include "testsupport/XServer.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path BinaryFolder()
{
  return fs::read_symlink("/proc/self/exe").parent_path();
}

// User and system time of a process so far, in seconds.
double CpuSeconds(pid_t pid)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const size_t close = line.rfind(')'); // the name may hold spaces
  if (close == std::string::npos)
    return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14)
      utime = std::stod(field);
    if (i == 15)
      stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Whether a top-level window of that exact name appeared on the display within a minute.
bool WindowShown(const testsupport::XServer& x, const std::string& name)
{
  return x.XDo("search --sync --name '^" + name + "$'");
}

struct Program {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string window; // the name of its window on the display
};

Program IdleProgram(const fs::path& home)
{
  const std::vector<std::string> env = {
      "VELMORA_DISPLAY=sdl", "VELMORA_SCREEN=1280x800", "HOME=" + home.string(),
      "VELMORA_DEMO_DIR=" + (home / "docs").string(), "VELMORA_DEMO_OUT=" + (home / "demo.txt").string()};
  if (const char* chosen = std::getenv("VELMORA_IDLE_PROGRAM"))
    return {{chosen}, env, "Velmora"};
  const fs::path velmora = BinaryFolder() / "Velmora";
  if (fs::exists(velmora)) {
    Program p{{velmora.string()}, env, "Velmora"};
    if (const char* project = std::getenv("VELMORA_IDLE_PROJECT"))
      p.argv.emplace_back(project);
    return p;
  }
  return {{(BinaryFolder() / "velmora_framedemo").string()}, env, "Velmora"};
}

// Starts the program, lets it settle, and measures its processor time over `seconds`.
double IdleCpu(const testsupport::XServer& x, const Program& p, int seconds, const fs::path& log)
{
  std::vector<std::string> env = p.env;
  env.push_back("DISPLAY=" + x.Display());
  testsupport::ChildProcess child(p.argv, env, log);
  if (!child.Started() || !WindowShown(x, p.window))
    return -1;
  std::this_thread::sleep_for(std::chrono::seconds(3)); // start-up work is not idling
  const double before = CpuSeconds(child.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double after = CpuSeconds(child.Pid());
  child.Stop();
  return before < 0 || after < 0 ? -1 : after - before;
}

void IdleProgramAgainstPlainSdl(benchmark::State& state)
{
  if (!testsupport::XServer::Installed() || !testsupport::XServer::XDoInstalled()) {
    state.SkipWithError("Xvfb and the X test extension are needed");
    return;
  }
  const char* secondsText = std::getenv("VELMORA_IDLE_SECONDS");
  const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 20;
  const fs::path home = fs::temp_directory_path() / ("velmora-idle-bench-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "docs");
  const Program reference{{(BinaryFolder() / "velmora_idle_reference").string(), "1280", "800"},
                          {"HOME=" + home.string()},
                          "Velmora Reference"};
  const Program program = IdleProgram(home);
  for (auto _ : state) {
    testsupport::XServer x;
    if (!x.Running()) {
      state.SkipWithError("Xvfb did not start");
      break;
    }
    const double plain = IdleCpu(x, reference, seconds, home / "reference.log");
    const double idle = IdleCpu(x, program, seconds, home / "program.log");
    if (plain < 0 || idle < 0) {
      state.SkipWithError("a program did not show its window");
      break;
    }
    state.SetIterationTime(2.0 * seconds);
    state.counters["program_cpu_pct"] = 100.0 * idle / seconds;
    state.counters["reference_cpu_pct"] = 100.0 * plain / seconds;
    // Clock ticks are 10 ms: a reference that took none counts as one tick.
    state.counters["ratio"] = idle / std::max(plain, 1.0 / static_cast<double>(::sysconf(_SC_CLK_TCK)));
  }
  state.SetLabel(program.argv.front());
  fs::remove_all(home);
}

BENCHMARK(IdleProgramAgainstPlainSdl)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
