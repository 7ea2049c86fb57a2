// Runs the real program on a private X server (Xvfb) with the SDL2 display, in a private home,
// registry and temporary folder, on a project file given on its command line, and drives it with
// the keyboard through the X server: Help > About, closing the box, File > Exit, and a TIN
// regenerated through its menu and saved with Ctrl+S. Checks the exit codes, what the program
// keeps in the registry, the saved project, a second copy's message and the report a fault
// leaves behind.
#include "platform/base/Registry.h"
#include "project/MS3File.h"
#include "project/QJ3File.h"
#include "ravenda/tests/support/ProducerDrawings.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"
#include "testsupport/CrashReportReader.h"
#include "testsupport/DisplayRefused.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XScreenGrab.h"
#include "testsupport/XServer.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/PressUntil.h"
#include "velmora/tests/xvfb/ProgramFolder.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Child = testsupport::ChildProcess;
using xvfbprogram::Box;
using xvfbprogram::ColourBox;
using xvfbprogram::DrawnPlan;
using xvfbprogram::LitAround;
using xvfbprogram::PrivateRegistry;
using xvfbprogram::ScreenColour;

DWORD AsDword(const std::vector<BYTE>& data)
{
  return data.size() == 4 ? static_cast<DWORD>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24) : 0xFFFFFFFF;
}

constexpr const wchar_t* kDocumentKey = L"SOFTWARE\\HALVEX\\VELMORA";
constexpr const wchar_t* kRecentFiles = L"Software\\Halvex\\Recent File List";
constexpr std::uint32_t kGreen = 0x00FF00;

// A project whose current TIN is a rhombus split along its long diagonal: (0,0), (60,-20),
// (120,0), (60,20) as east and north. The Delaunay split is the short diagonal.
bool WriteRhombusProject(const fs::path& file, const wchar_t* tinName = L"Rhombus")
{
  CQJ3File project;
  project.SetName(L"site");
  auto* tin = new CGeoTIN;
  const double corners[] = {1000, 2000, 10, 1060, 1980, 11, 1120, 2000, 12, 1060, 2020, 13};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  if (!tin->SetBasicTINData(corners, 4, triangles, 2, nullptr))
    return false;
  tin->SetName(tinName);
  tin->SetTriangleColor(kGreen); // the plan view draws the edges in the TIN's own colour
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

// Whether no point of the TIN lies inside the circumcircle of any of its triangles.
bool IsDelaunay(CGeoTIN& tin)
{
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
    const geotin_Triangle* tri = tin.NthTriangle(t);
    const geo_nee& a = tin.NthPoint(tri->point[0])->nee;
    const geo_nee& b = tin.NthPoint(tri->point[1])->nee;
    const geo_nee& c = tin.NthPoint(tri->point[2])->nee;
    const double d = 2 * (a.east * (b.north - c.north) + b.east * (c.north - a.north) + c.east * (a.north - b.north));
    if (d == 0)
      return false;
    auto sq = [](const geo_nee& p) { return p.east * p.east + p.north * p.north; };
    const double ux = (sq(a) * (b.north - c.north) + sq(b) * (c.north - a.north) + sq(c) * (a.north - b.north)) / d;
    const double uy = (sq(a) * (c.east - b.east) + sq(b) * (a.east - c.east) + sq(c) * (b.east - a.east)) / d;
    const double r2 = (a.east - ux) * (a.east - ux) + (a.north - uy) * (a.north - uy);
    for (std::uint32_t p = 0; p < tin.NumberOfPoints(); ++p) {
      const geo_nee& q = tin.NthPoint(p)->nee;
      if ((q.east - ux) * (q.east - ux) + (q.north - uy) * (q.north - uy) < r2 * (1 - 1e-9) &&
          p != tri->point[0] && p != tri->point[1] && p != tri->point[2])
        return false;
    }
  }
  return tin.NumberOfTriangles() > 0;
}

Box GreenBox(const xgrab::Picture& p)
{
  return ColourBox(p, kGreen);
}
// Whether a green pixel lies within 2 pixels of (x, y).
bool GreenNear(const xgrab::Picture& p, int x, int y)
{
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (x + dx >= 0 && y + dy >= 0 && x + dx < p.width && y + dy < p.height && p.At(x + dx, y + dy) == kGreen)
        return true;
  return false;
}
// The TIN's diagonal drawn in the picture: 'h' for the long (east-west) one, 'v' for the short
// (north-south) one, '?' when the picture shows neither alone.
char Diagonal(const xgrab::Picture& p)
{
  const Box b = GreenBox(p);
  if (b.Empty() || b.right - b.left < 40)
    return '?';
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  const int w = b.right - b.left, h = b.bottom - b.top;
  const bool horizontal = GreenNear(p, cx - w / 4, cy) && GreenNear(p, cx + w / 4, cy);
  const bool vertical = GreenNear(p, cx, cy - h / 4) && GreenNear(p, cx, cy + h / 4);
  return horizontal == vertical ? '?' : horizontal ? 'h' : 'v';
}

using xvfbprogram::WritePpm;

class VelmoraOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!testsupport::XServer::Installed())
      GTEST_SKIP() << "Xvfb is not installed";
    if (!testsupport::XServer::XDoInstalled())
      GTEST_SKIP() << "built without the X test extension";
    if (!xgrab::Available())
      GTEST_SKIP() << "built without the X library";
    // The program runs from a folder of its own: its log and crash reports go beside it.
    ASSERT_TRUE(m_folder.Make(VELMORA_PROGRAM)) << "no folder for the runs";
    m_work = m_folder.Root();
    m_program = m_folder.Program();
    m_xvfb = std::make_unique<testsupport::XServer>();
    ASSERT_TRUE(m_xvfb->Running()) << "Xvfb did not start";
    m_display = m_xvfb->Number();
    m_registry = std::make_unique<PrivateRegistry>(m_work / "registry.dat");
    // The program opens a project file: without one, start-up would ask for a file type.
    m_site = m_work / "site.qj3";
    ASSERT_TRUE(WriteRhombusProject(m_site));
  }
  void TearDown() override
  {
    m_registry.reset();
    if (m_xvfb)
      m_xvfb->Stop();
  }

  std::unique_ptr<Child> StartProgram(const std::vector<std::string>& arguments = {})
  {
    std::vector<std::string> argv{m_program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Every start in one test shares the test's session: a second copy finds the first.
    return std::make_unique<Child>(argv, m_folder.Environment(Display()));
  }
  std::string Display() const
  {
    std::string display = ":";
    display += std::to_string(m_display);
    return display;
  }
  // Input and window queries in the sender's command words (testsupport::XInput::Run).
  std::string XDo(const std::string& args) { return m_xvfb->XDoOutput(args); }
  // The X windows of the program (its SDL windows), oldest first.
  std::vector<std::string> ProgramWindows()
  {
    std::vector<std::string> ids;
    std::istringstream lines(XDo("search --name '^Velmora$'"));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty())
        ids.push_back(line);
    return ids;
  }
  // The program's windows once there are `count` of them (the list the wait saw, so that a later
  // look that comes back empty on a loaded X server is not taken for it); empty at the time-out,
  // and at once when `program` ended (a refusal by a display just come up starts it once more).
  std::vector<std::string> WaitForWindows(size_t count, Child* program, std::chrono::milliseconds timeout = 60s)
  {
    testsupport::DisplayRefusedRestart run(program);
    std::vector<std::string> windows;
    bool ended = false;
    testsupport::WaitFor(
        [&] {
          if ((ended = run.Ended()))
            return true;
          windows = ProgramWindows();
          return windows.size() >= count;
        },
        timeout, kLook);
    if (ended)
      ADD_FAILURE() << "the program ended with status " << run.Status() << " before its window appeared";
    return !ended && windows.size() >= count ? windows : std::vector<std::string>();
  }
  // Focuses a window of the program and types keys into it; what they do is waited for by the
  // caller, on the screen.
  void Keys(const std::string& window, const std::string& keys) { m_xvfb->KeysInto(window, keys); }
  // The program's window once the program has handled what was sent to it and shown the result
  // (xgrab::WaitQuiet), waiting for that no later than `deadline`; a program busy for longer is
  // grabbed as it stands.
  xgrab::Picture QuietScreen(std::chrono::steady_clock::time_point deadline)
  {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    xgrab::WaitQuiet(Display(), "Velmora", static_cast<int>(std::max<std::int64_t>(left.count(), 1)));
    return xgrab::GrabNamedWindow(Display(), "Velmora");
  }
  // The program's screen once `shown` holds for it and it stopped changing (two grabs a pause
  // apart are the same); an empty picture when that did not happen within `timeout`.
  template <class Shown>
  xgrab::Picture ScreenOnce(Shown shown, std::chrono::milliseconds timeout = 60s)
  {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    xgrab::Picture last;
    xgrab::Picture settled;
    testsupport::WaitFor(
        [&] {
          xgrab::Picture now = QuietScreen(deadline);
          if (now.width > 0 && now.pixels == last.pixels && shown(now))
            settled = now;
          last = std::move(now);
          return settled.width > 0;
        },
        timeout, kGrabPause);
    return settled;
  }
  // The program's screen once `shown` holds for it and it has not changed for `span`: a program
  // slowed down (under a checker, on a loaded machine) can pause longer between two presents of
  // its first layout than the two grabs of ScreenOnce, so a picture measured for places waits for
  // the layout to stand. Empty when that did not happen within `timeout`.
  template <class Shown>
  xgrab::Picture SteadyScreen(Shown shown, std::chrono::milliseconds span = 600ms,
                              std::chrono::milliseconds timeout = 60s)
  {
    xgrab::Picture last, steady;
    auto since = std::chrono::steady_clock::now();
    const auto deadline = since + timeout;
    testsupport::WaitFor(
        [&] {
          xgrab::Picture now = QuietScreen(deadline);
          const auto at = std::chrono::steady_clock::now();
          if (now.width == 0 || now.pixels != last.pixels || !shown(now))
            since = at;
          else if (at - since >= span)
            steady = now;
          last = std::move(now);
          return steady.width > 0;
        },
        timeout, kGrabPause);
    return steady;
  }
  // Opens a menu with its Alt key and, once it shows, chooses an item by its letter: a letter
  // typed before the menu is up would be lost. False when the menu did not show.
  bool MenuCommand(const std::string& window, const std::string& menuKey, const std::string& itemKey)
  {
    const xgrab::Picture before = ScreenOnce([](const xgrab::Picture&) { return true; });
    const bool open = xvfbprogram::PressUntil(
        [&] { Keys(window, menuKey); },
        [&] {
          return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 15s)
                     .width > 0;
        });
    if (!open)
      return false;
    Keys(window, itemKey);
    return true;
  }
  // The program's screen once its main window covers the middle of the screen (the desktop
  // shows in the corner).
  xgrab::Picture MainWindowShown()
  {
    return ScreenOnce([](const xgrab::Picture& p) { return p.At(p.width / 2, p.height / 2) != p.At(1, 1); });
  }
  // How many pixels of two pictures differ.
  static size_t Difference(const xgrab::Picture& a, const xgrab::Picture& b)
  {
    if (a.width != b.width || a.height != b.height || a.width == 0)
      return static_cast<size_t>(-1);
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
      n += a.pixels[i] != b.pixels[i];
    return n;
  }
  // How many pixels of the central part of two pictures differ.
  static size_t CentreDifference(const xgrab::Picture& a, const xgrab::Picture& b)
  {
    if (a.width != b.width || a.height != b.height || a.width == 0)
      return static_cast<size_t>(-1);
    size_t n = 0;
    for (int y = a.height / 4; y < a.height * 3 / 4; ++y)
      for (int x = a.width / 4; x < a.width * 3 / 4; ++x)
        n += a.At(x, y) != b.At(x, y);
    return n;
  }

  // The box of the pixels that differ between two pictures of one size.
  static Box ChangedBox(const xgrab::Picture& a, const xgrab::Picture& b)
  {
    Box box;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if (a.At(x, y) != b.At(x, y)) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x);
          box.bottom = std::max(box.bottom, y);
        }
    return box;
  }
  // The dark pixels (text) inside a box of a picture.
  static int DarkPixels(const xgrab::Picture& p, const Box& box)
  {
    int n = 0;
    for (int y = std::max(box.top, 0); y <= box.bottom && y < p.height; ++y)
      for (int x = std::max(box.left, 0); x <= box.right && x < p.width; ++x) {
        const uint32_t v = p.At(x, y);
        n += ((v >> 16) & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && (v & 0xFF) < 0x60;
      }
    return n;
  }
  // The screen once it has settled back to `picture` (a few pixels may differ).
  bool BackTo(const xgrab::Picture& picture)
  {
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(picture, p) < 50u; }).width > 0;
  }
  // Opens a top-level menu by keys (its Alt key, or arrows from another menu) with the mouse kept
  // still, and checks that the pop-up is drawn with its texts as it opens; closes it again.
  void ExpectMenuDrawnOnOpening(const std::string& window, const xgrab::Picture& closed,
                                const std::string& keys)
  {
    Keys(window, keys);
    // (The Tools pop-up holds one short item: a few hundred pixels change.)
    const xgrab::Picture open =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(closed, p) > 300u; });
    ASSERT_GT(open.width, 0) << keys << " opened no pop-up";
    const Box box = ChangedBox(closed, open);
    const int dark = DarkPixels(open, box);
    EXPECT_GT(dark, 20) << "the pop-up of " << keys << " was not drawn on opening";
    if (dark <= 20)
      WritePpm(open, m_work / ("popup-" + std::to_string(box.left) + ".ppm"));
    XDo("key Escape Escape");
    ASSERT_TRUE(BackTo(closed)) << "the pop-up of " << keys << " did not close";
  }
  // Answers a second copy's box with Return until the copy ends; its exit code, -1 when it did not
  // end. Keys that come before the box is up are lost, so they are repeated.
  int DismissSecondCopy(Child& second)
  {
    int exitCode = -1;
    testsupport::WaitFor(
        [&] {
          const std::vector<std::string> windows = ProgramWindows();
          if (windows.size() >= 2)
            Keys(windows.back(), "Return");
          exitCode = second.Wait(2s);
          return exitCode != -1;
        },
        60s);
    return exitCode;
  }

  // The gap between two grabs of the screen that must agree for it to count as settled.
  static constexpr std::chrono::milliseconds kGrabPause{12};
  // How often windows and files are looked at again while waiting for them: seen a few
  // milliseconds after they are there.
  static constexpr std::chrono::milliseconds kLook{5};

  int m_display = -1;
  xvfbprogram::ProgramFolder m_folder;
  fs::path m_work;
  fs::path m_program;
  std::unique_ptr<testsupport::XServer> m_xvfb;
  std::unique_ptr<PrivateRegistry> m_registry;
  fs::path m_site;
};

TEST_F(VelmoraOnX, ShowsAboutByKeyboardExitsAndKeepsItsSettings)
{
  {
    auto program = StartProgram({m_site.string()});
    ASSERT_TRUE(program->Started());
    const std::vector<std::string> windows = WaitForWindows(1, program.get());
    ASSERT_FALSE(windows.empty()) << "the program's window did not appear";
    const std::string window = windows.front();
    const xgrab::Picture idle = MainWindowShown();
    ASSERT_GT(idle.width, 0) << "the main window did not show";

    ASSERT_TRUE(MenuCommand(window, "alt+h", "a")) << "the Help menu did not open";
    const xgrab::Picture about =
        ScreenOnce([&](const xgrab::Picture& p) { return CentreDifference(idle, p) > 2000u; });
    ASSERT_GT(about.width, 0) << "Help > About showed nothing";
    // A box drawn before it has taken the keyboard loses a key pressed at once: pressed again.
    const bool closed = xvfbprogram::PressUntil([&] { Keys(window, "Return"); }, [&] {
      return ScreenOnce([&](const xgrab::Picture& p) { return CentreDifference(idle, p) < 200u; }, 15s).width > 0;
    });
    EXPECT_TRUE(closed) << "the About box did not close";

    ASSERT_TRUE(MenuCommand(window, "alt+f", "x")) << "the File menu did not open";
    EXPECT_EQ(program->Wait(60s), 0);
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(m_registry->Read(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", type, data));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(AsDword(data), 1u);
  ASSERT_TRUE(m_registry->Read(xvfbprogram::kProgramSettingsKey, L"Window placement", type, data));
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(data.size(), 44u);
  const struct {
    const wchar_t* name;
    size_t size;
  } records[] = {{L"PointViewSettings", 64}, {L"AlignmentTableSettings", 48}, {L"ProfileTableSettings", 36},
                 {L"TextPreferenceSettings", 25}, {L"VeskConnectionsListSettings", 626}};
  for (const auto& r : records) {
    ASSERT_TRUE(m_registry->Read(xvfbprogram::kProgramSettingsKey, r.name, type, data)) << r.name;
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(data.size(), r.size) << r.name;
  }
  ASSERT_TRUE(m_registry->Read(xvfbprogram::kProgramSettingsKey, L"Print font size", type, data));
  EXPECT_EQ(AsDword(data), 12u);
  ASSERT_TRUE(m_registry->Read(xvfbprogram::kProgramSettingsKey, L"Map font size", type, data));
  EXPECT_EQ(AsDword(data), 8u);
  ASSERT_TRUE(m_registry->Read(L"Software\\Halvex\\Orvan\\GridSurfaceSettings", L"Cut/fill colors", type, data));
  EXPECT_EQ(data.size(), 52u);

  // A value changed between two runs survives the second run.
  ASSERT_TRUE(m_registry->WriteDword(xvfbprogram::kProgramSettingsKey, L"Print font size", 14));
  {
    auto program = StartProgram({m_site.string()});
    const std::vector<std::string> windows = WaitForWindows(1, program.get());
    ASSERT_FALSE(windows.empty()) << "the program's window did not appear";
    ASSERT_GT(MainWindowShown().width, 0);
    ASSERT_TRUE(MenuCommand(windows.front(), "alt+f", "x")) << "the File menu did not open";
    EXPECT_EQ(program->Wait(60s), 0);
  }
  ASSERT_TRUE(m_registry->Read(xvfbprogram::kProgramSettingsKey, L"Print font size", type, data));
  EXPECT_EQ(AsDword(data), 14u);
}

TEST_F(VelmoraOnX, SecondCopyShowsTheBoxAndAFaultLeavesAReport)
{
  auto first = StartProgram({m_site.string()});
  ASSERT_FALSE(WaitForWindows(1, first.get()).empty()) << "the program's window did not appear";
  ASSERT_GT(MainWindowShown().width, 0);

  auto second = StartProgram();
  ASSERT_FALSE(WaitForWindows(2, second.get()).empty()) << "the second copy showed no box";
  EXPECT_EQ(DismissSecondCopy(*second), 0);
  EXPECT_EQ(first->Wait(200ms), -1) << "the first copy ended";

  // A processor fault ends the program with exit code 1 and a report beside it, listing the
  // program's threads as they were (the idle program starts and ends none of its own).
  const long pid = first->Pid();
  std::set<long> threads;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
    threads.insert(std::stol(entry.path().filename().string()));
  ASSERT_EQ(kill(pid, SIGSEGV), 0);
  EXPECT_EQ(first->Wait(60s), 1);
  std::vector<fs::path> reports;
  for (const auto& entry : fs::directory_iterator(m_work / "bin"))
    if (entry.path().filename().string().rfind("Velmora_", 0) == 0 && entry.path().extension() == ".dmp")
      reports.push_back(entry.path());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].filename().string().size(), std::string("Velmora_20210305143007.dmp").size());
  std::ifstream in(reports[0]);
  std::string headline;
  std::getline(in, headline);
  EXPECT_EQ(headline.rfind("Exception ACCESS_VIOLATION (0xc0000005) at address 0x", 0), 0u) << headline;

  in.seekg(0);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const testsupport::CrashReportText report = testsupport::ReadCrashReport(text);
  EXPECT_EQ(report.pid, pid);
  // The thread the signal reached, unwound from it: registers, frames in modules, stack bytes.
  EXPECT_GT(report.failing.registers, 1);
  ASSERT_FALSE(report.failing.frames.empty());
  EXPECT_TRUE(report.failing.frames[0].resolved);
  EXPECT_GT(report.failing.stackBytes, 0u);
  EXPECT_EQ(report.failing.stackBytesRead, report.failing.stackBytes);
  std::set<long> listed{report.failing.tid};
  for (const testsupport::ReportThread& t : report.others) {
    listed.insert(t.tid);
    // The display's rendering threads block every signal: listed, but not asked.
#ifndef VELMORA_TSAN // that run-time delays a signal to a thread until it calls into it
    EXPECT_TRUE(t.answered || t.blocksSignal) << t.tid << " " << t.name;
    EXPECT_EQ(t.frames.empty(), !t.answered) << t.tid << " " << t.name;
#endif
  }
  for (long tid : threads)
    EXPECT_EQ(listed.count(tid), 1u) << "thread " << tid << " is not in the report";
  EXPECT_EQ(listed.count(pid), 1u) << "the main thread";
  // The program's module with its load address and the build id its file carries.
  const fs::path program = m_work / "bin" / "Velmora";
  ASSERT_EQ(report.buildIds.count(program.string()), 1u);
  EXPECT_EQ(report.buildIds.at(program.string()), testsupport::BuildIdOfFile(program));
  EXPECT_TRUE(report.hasMemoryMap);
}

// The desktop sees one window of the program from its start: mapped once and not taken away
// (a window made again for the renderer came, went and came back, and a desktop tool that had
// found the first one lost it).
TEST_F(VelmoraOnX, ShowsOneWindowFromItsStart)
{
  xgrab::TopLevelWatch watch(Display());
  auto program = StartProgram({m_site.string()});
  ASSERT_FALSE(WaitForWindows(1, program.get()).empty()) << "the program's window did not appear";
  ASSERT_GT(MainWindowShown().width, 0);
  const xgrab::TopLevelWatch::Seen seen = watch.Read();
  EXPECT_EQ(seen.mapped, 1);
  EXPECT_EQ(seen.destroyedAfterMapping, 0);
}

TEST_F(VelmoraOnX, EndsWhenItsDisplayGoesAway)
{
  // The X server going away ends the program with exit code 1, instead of leaving it hanging in
  // the process's exit while its threads wait.
  auto program = StartProgram({m_site.string()});
  ASSERT_FALSE(WaitForWindows(1, program.get()).empty()) << "the program's window did not appear";
  ASSERT_GT(MainWindowShown().width, 0);
  m_xvfb->Stop();
  m_xvfb.reset();
  EXPECT_EQ(program->Wait(60s), 1) << "the program did not end when its display went away";
}

// The project opens with its non-Delaunay TIN drawn; TIN > Regenerate current TIN surface
// splits it along the short diagonal, Ctrl+S saves it and the program ends cleanly, leaving the
// document's settings and the recent file in the registry and no undo snapshot behind.
TEST_F(VelmoraOnX, RegeneratesTheCurrentTinThroughTheMenuAndSavesIt)
{
  const auto written = fs::last_write_time(m_site);
  {
    auto program = StartProgram({m_site.string()});
    ASSERT_TRUE(program->Started());
    const std::vector<std::string> windows = WaitForWindows(1, program.get());
    ASSERT_FALSE(windows.empty()) << "the program's window did not appear";
    const std::string window = windows.front();
    const xgrab::Picture before = ScreenOnce([](const xgrab::Picture& p) { return Diagonal(p) != '?'; });
    if (before.width == 0)
      WritePpm(xgrab::GrabNamedWindow(Display(), "Velmora"), m_work / "undrawn.ppm");
    ASSERT_GT(before.width, 0) << "the TIN was not drawn";
    WritePpm(before, m_work / "before.ppm");
    EXPECT_EQ(Diagonal(before), 'h');

    ASSERT_TRUE(MenuCommand(window, "alt+t", "r")) << "the TIN menu did not open";
    const xgrab::Picture after = ScreenOnce([](const xgrab::Picture& p) { return Diagonal(p) == 'v'; });
    ASSERT_GT(after.width, 0) << "the regenerated TIN was not drawn";
    WritePpm(after, m_work / "after.ppm");
    EXPECT_FALSE(GreenBox(after).Empty()); // the TIN's edges in 0x00FF00

    Keys(window, "ctrl+s");
    ASSERT_TRUE(testsupport::WaitFor([&] { return fs::last_write_time(m_site) != written; }, 60s, kLook))
        << "Ctrl+S wrote nothing";
    ASSERT_TRUE(MenuCommand(window, "alt+f", "x")) << "the File menu did not open";
    EXPECT_EQ(program->Wait(60s), 0);
  }
  CQJ3File project;
  ASSERT_TRUE(project.Read(m_site.wstring().c_str(), nullptr, nullptr));
  CGeoTIN* tin = project.CurrentTin();
  ASSERT_NE(tin, nullptr);
  EXPECT_EQ(tin->NumberOfPoints(), 4u);
  EXPECT_EQ(tin->NumberOfTriangles(), 2u);
  EXPECT_TRUE(IsDelaunay(*tin));
  EXPECT_EQ(project.Name(), L"site");

  DWORD type = 0;
  std::vector<BYTE> data;
  for (const wchar_t* name : {L"QJ3 plan draw flags", L"Contour interval", L"TIN triangulation flags", L"TIN sim side"}) {
    ASSERT_TRUE(m_registry->Read(kDocumentKey, name, type, data)) << name;
    EXPECT_EQ(type, REG_BINARY);
  }
  ASSERT_TRUE(m_registry->Read(kDocumentKey, L"TIN triangulation flags", type, data));
  EXPECT_EQ(data, (std::vector<BYTE>{0x4C, 0}));
  ASSERT_TRUE(m_registry->Read(kRecentFiles, L"File1", type, data));
  const std::wstring recent(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
  EXPECT_NE(recent.find(L"site.qj3"), std::wstring::npos);

  std::vector<fs::path> snapshots;
  for (const auto& entry : fs::recursive_directory_iterator(m_work / "tmp"))
    if (entry.path().filename().string().rfind("~", 0) == 0)
      snapshots.push_back(entry.path());
  EXPECT_TRUE(snapshots.empty()) << snapshots.front();
}

// A new user's round: the project named on the command line opens; File > Close leaves the
// program running with its no-document menu, whose every pop-up is drawn as it opens; File >
// Open on a drawing is refused with a message and makes no document; the recent file opens
// again from the File menu; a second copy's box covers the window, which repaints and takes keys
// once the box is gone; File > Exit ends the run cleanly, keeping the recent file.
TEST_F(VelmoraOnX, ClosesOpensRefusesADrawingRepaintsAndKeepsTheRecentFile)
{
  const fs::path drawing = m_work / "plan.dxf";
  std::ofstream(drawing)
      << "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n1\n20\n2\n30\n3\n0\nENDSEC\n0\nEOF\n";
  auto program = StartProgram({m_site.string()});
  ASSERT_TRUE(program->Started());
  // The window the wait saw: a second look may come back empty from a busy server.
  const std::vector<std::string> windows = WaitForWindows(1, program.get());
  ASSERT_FALSE(windows.empty()) << "the program's window did not appear";
  const std::string window = windows.front();
  const xgrab::Picture project = ScreenOnce([](const xgrab::Picture& p) { return Diagonal(p) != '?'; });
  ASSERT_GT(project.width, 0) << "the project was not drawn";

  Keys(window, "alt+f c");
  const xgrab::Picture empty = ScreenOnce([](const xgrab::Picture& p) { return GreenBox(p).Empty(); });
  ASSERT_GT(empty.width, 0) << "File > Close left the project on screen";
  ASSERT_EQ(program->Wait(200ms), -1) << "closing the last project ended the program";

  for (const char* keys : {"alt+f", "alt+v", "alt+e", "alt+t", "alt+o", "alt+h"})
    ExpectMenuDrawnOnOpening(window, empty, keys);

  Keys(window, "ctrl+o");
  const xgrab::Picture dialog =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) > 5000u; });
  ASSERT_GT(dialog.width, 0) << "File > Open showed no dialog";
  XDo("type --delay 5 '" + drawing.string() + "'");
  XDo("key Return");
  const xgrab::Picture refusal = ScreenOnce(
      [&](const xgrab::Picture& p) { return Difference(dialog, p) > 2000u && Difference(empty, p) > 2000u; });
  ASSERT_GT(refusal.width, 0) << "the drawing was not refused with a message";
  Keys(window, "Return");
  EXPECT_TRUE(BackTo(empty)) << "a document was made of the drawing";
  ASSERT_EQ(program->Wait(200ms), -1);

  Keys(window, "alt+f 1");
  const xgrab::Picture reopened = ScreenOnce([](const xgrab::Picture& p) { return Diagonal(p) == 'h'; });
  ASSERT_GT(reopened.width, 0) << "the recent file did not open from the no-document menu";

  auto second = StartProgram();
  ASSERT_FALSE(WaitForWindows(2, second.get()).empty()) << "the second copy showed no box";
  EXPECT_EQ(DismissSecondCopy(*second), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return ProgramWindows().size() == 1; }, 60s, kLook));
  const xgrab::Picture repainted =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(reopened, p) < 2000u; }, 30s);
  if (repainted.width == 0)
    WritePpm(xgrab::GrabNamedWindow(Display(), "Velmora"), m_work / "stale.ppm");
  EXPECT_GT(repainted.width, 0) << "the window was not repainted once uncovered";

  XDo("key --delay 120 alt+f x");
  EXPECT_EQ(program->Wait(60s), 0) << "File > Exit did not end the run cleanly";
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(m_registry->Read(kRecentFiles, L"File1", type, data));
  const std::wstring recent(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
  EXPECT_EQ(std::wstring(recent.c_str()), m_site.wstring());
  EXPECT_FALSE(m_registry->Read(kRecentFiles, L"File2", type, data))
      << "the drawing went into the recent list";
}

} // namespace

// KOF files through the menus of the running program: the field-data plug-in sits beside the
// program as installed; Points > Import points > "From kof file..." with the name typed into the
// open dialog draws the points once the background import ends, Edit > Undo (Ctrl+Z) takes them
// away again, and Linework > Import linework > "From kof file..." draws the line.
TEST_F(VelmoraOnX, ImportsKofPointsUndoesThemAndImportsKofLinework)
{
  fs::copy_file(VELMORA_RAVENDA, m_work / "bin" / fs::path(VELMORA_RAVENDA).filename());
  const fs::path kof = m_work / "survey.kof";
  std::ofstream(kof, std::ios::binary) << " 00 survey\r\n"
                                          " 05 P1         TREE        2000.000     1060.000   11.000\r\n"
                                          " 05 P2         TREE        2010.000     1030.000   11.000\r\n"
                                          " 05 P3         TREE        1990.000     1090.000   11.000\r\n"
                                          " 09_91\r\n"
                                          " 05 L1         KANT        1985.000     1010.000   10.000\r\n"
                                          " 05 L2         KANT        2015.000     1110.000   10.000\r\n"
                                          " 09_99\r\n";
  auto program = StartProgram({m_site.string()});
  ASSERT_TRUE(program->Started());
  const std::vector<std::string> windows = WaitForWindows(1, program.get());
  ASSERT_FALSE(windows.empty()) << "the program's window did not appear";
  const std::string window = windows.front();
  const xgrab::Picture before = ScreenOnce([](const xgrab::Picture& p) { return Diagonal(p) != '?'; });
  ASSERT_GT(before.width, 0) << "the project was not drawn";

  // Chooses the KOF item of an import submenu by arrows, then names the file in the open dialog.
  const auto importKof = [&](const std::string& menuKey, const std::string& toSubmenu) {
    ASSERT_TRUE(MenuCommand(window, menuKey, toSubmenu + " Right Down Down Down Down")) << menuKey << " did not open";
    const xgrab::Picture menu = ScreenOnce([](const xgrab::Picture&) { return true; });
    Keys(window, "Return");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return CentreDifference(menu, p) > 2000u; }).width, 0)
        << "the open dialog did not show";
    XDo("type --delay 5 '" + kof.string() + "'");
    Keys(window, "Return");
  };

  importKof("alt+o", "Down Down Down");
  const xgrab::Picture withPoints = ScreenOnce([&](const xgrab::Picture& p) {
    return Difference(before, p) > 20u && Difference(before, p) < 5000u;
  });
  if (withPoints.width == 0)
    WritePpm(xgrab::GrabNamedWindow(Display(), "Velmora"), m_work / "no-points.ppm");
  ASSERT_GT(withPoints.width, 0) << "the imported points were not drawn";
  WritePpm(withPoints, m_work / "points.ppm");

  Keys(window, "ctrl+z");
  // An undo names no content kind to fit, so the plan stays where the import's fit put it: only
  // the points' marks go.
  const xgrab::Picture undone = ScreenOnce([&](const xgrab::Picture& p) {
    const size_t d = Difference(withPoints, p);
    return d > 0u && d < 200u;
  });
  if (undone.width == 0)
    WritePpm(xgrab::GrabNamedWindow(Display(), "Velmora"), m_work / "undone.ppm");
  EXPECT_GT(undone.width, 0) << "Undo did not take the points away";

  importKof("alt+l", "Down Down Down Down Down Down");
  const xgrab::Picture withLine = ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 20u; });
  if (withLine.width == 0)
    WritePpm(xgrab::GrabNamedWindow(Display(), "Velmora"), m_work / "no-line.ppm");
  EXPECT_GT(withLine.width, 0) << "the imported line was not drawn";
  program->Stop();
}

// The as-built stack starts with the program and stops with it: the project opened on the command
// line has its client-view project, kept in the program folder's configuration file, and its
// design TIN's layer is kept in the tile cache's meta data in the temporary folder.
TEST_F(VelmoraOnX, KeepsTheAsBuiltProjectAndTheDesignLayerOfTheOpenedFile)
{
  ASSERT_TRUE(WriteRhombusProject(m_site, L"Pad"));
  {
    auto program = StartProgram({m_site.string()});
    ASSERT_TRUE(program->Started());
    const std::vector<std::string> windows = WaitForWindows(1, program.get());
    ASSERT_FALSE(windows.empty()) << "the program's window did not appear";
    ASSERT_GT(MainWindowShown().width, 0);
    ASSERT_TRUE(MenuCommand(windows.front(), "alt+f", "x")) << "the File menu did not open";
    EXPECT_EQ(program->Wait(60s), 0);
  }
  auto contents = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string config = contents(m_work / "bin" / "ClientViewConfig.dat");
  ASSERT_GE(config.size(), 8u);
  EXPECT_EQ(config.substr(0, 4), "bcvc");
  EXPECT_NE(config.find(std::string("jorp\x04\0\0\0s\0i\0t\0e\0", 16)), std::string::npos);
  std::string cache;
  for (const auto& entry : fs::recursive_directory_iterator(m_work / "tmp"))
    if (entry.path().filename().string().rfind("ClientViewSurfaceCache__kvor", 0) == 0)
      cache += contents(entry.path());
  EXPECT_NE(cache.find("mnit\t\tsite\t\tpad\t\tthgh"), std::string::npos);
}

// A drawing as a CAD package writes it (ASCII R2018, from python3-ezdxf) through TIN > Import
// TIN > "From Autocad file...": the 3D faces of its layer Road become a TIN of that name beside
// the project's own, kept when the project is saved.
TEST_F(VelmoraOnX, ImportsATinFromAProducersDrawing)
{
  const fs::path drawing = m_work / "faces.dxf";
  {
    producertest::ProducerDrawings drawings("xvfb");
    ASSERT_EQ(drawings.Error(), "");
    fs::copy_file(drawings.Path("r2018"), drawing);
  }
  const auto written = fs::last_write_time(m_site);
  {
    auto program = StartProgram({m_site.string()});
    ASSERT_TRUE(program->Started());
    const std::vector<std::string> windows = WaitForWindows(1, program.get());
    ASSERT_FALSE(windows.empty()) << "the program's window did not appear";
    const std::string window = windows.front();
    ASSERT_GT(ScreenOnce([](const xgrab::Picture& p) { return Diagonal(p) != '?'; }).width, 0)
        << "the project was not drawn";

    // TIN: Generate, Regenerate, Delete triangles, Import TIN > its third item (after the handheld).
    ASSERT_TRUE(MenuCommand(window, "alt+t", "Down Down Down Down Right Down Down Down")) << "the TIN menu did not open";
    const xgrab::Picture menu = ScreenOnce([](const xgrab::Picture&) { return true; });
    Keys(window, "Return");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return CentreDifference(menu, p) > 2000u; }).width, 0)
        << "the open dialog did not show";
    XDo("type --delay 5 '" + drawing.string() + "'");
    Keys(window, "Return");

    // A refused drawing would leave a message box taking the keys: nothing would be saved.
    Keys(window, "ctrl+s");
    if (!testsupport::WaitFor([&] { return fs::last_write_time(m_site) != written; }, 60s, kLook))
      WritePpm(xgrab::GrabNamedWindow(Display(), "Velmora"), m_work / "not-saved.ppm");
    ASSERT_NE(fs::last_write_time(m_site), written) << "Ctrl+S after the import wrote nothing";
    ASSERT_TRUE(MenuCommand(window, "alt+f", "x")) << "the File menu did not open";
    EXPECT_EQ(program->Wait(60s), 0);
  }
  CQJ3File project;
  ASSERT_TRUE(project.Read(m_site.wstring().c_str(), nullptr, nullptr));
  CGeoTIN* road = nullptr;
  CGeoTIN* rhombus = nullptr;
  for (std::uint16_t i = 0; i < project.NumberOfTins(); ++i) {
    CGeoTIN* tin = project.Tin(i);
    if (tin && tin->Name() == CString(L"Road"))
      road = tin;
    if (tin && tin->Name() == CString(L"Rhombus"))
      rhombus = tin;
  }
  ASSERT_NE(road, nullptr) << "no TIN was made of the drawing's faces";
  // A triangle and a quadrilateral beside it (split in two); the invisible face is on a layer of
  // its own.
  EXPECT_EQ(road->NumberOfTriangles(), 3u);
  EXPECT_EQ(road->NumberOfPoints(), 5u); // two corners shared
  ASSERT_NE(rhombus, nullptr);
  EXPECT_EQ(rhombus->NumberOfTriangles(), 2u);
}

namespace {

// Whether a pixel of the colour lies within `radius` pixels of (x, y).
bool ColourNear(const xgrab::Picture& p, int x, int y, std::uint32_t colour, int radius = 2)
{
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (x + dx >= 0 && y + dy >= 0 && x + dx < p.width && y + dy < p.height && p.At(x + dx, y + dy) == colour)
        return true;
  return false;
}

constexpr COLORREF kMapBackground = RGB(40, 80, 120);
constexpr COLORREF kTinColour = RGB(255, 128, 0);

constexpr COLORREF kStationLine = RGB(0, 223, 0);
constexpr COLORREF kCentreLine = RGB(192, 0, 0);
constexpr std::uint32_t kCaptionColour = 0x0A246A; // an active window's caption
constexpr double kAlignmentEast = 5200.0;
// The document's plan flags of a new user with the station lines on.
constexpr DWORD kPlanFlagsWithStationLines = 0x1820970B | 0x0800;

// An alignment due north along east 5200 from north 8000 (station 0) to 8100, on a flat
// profile, with a formation 3.5 m wide on each side: the station lines cross it from edge to
// edge.
CGeoRoad* NorthboundAlignment()
{
  auto* road = new CGeoRoad;
  road->SetPOBInfo(0.0, 8000.0, kAlignmentEast, 20.0, false);
  CGeoLine line(road->EndPtHorizontal(), 0.0, 100.0, 0.0);
  road->AddHorizontal(georoad_HorzLine, &line);
  road->AddVertical(georoad_VertPoint, 0.0, 10.0, 0, nullptr);
  road->AddVertical(georoad_VertPoint, 100.0, 10.0, 0, nullptr);
  CGeoTemplate formation;
  formation.SetName(CString(L"F"));
  const double grade[2] = {0.0, 3.5};
  formation.AddElement(geotemp_Grade, grade);
  road->AddTemplate(&formation);
  road->AddTemplateApplication(CString(L"F"), 0.0, geodef_BothSides);
  road->AddTemplateApplication(CString(L"F"), 100.0, geodef_BothSides);
  return road;
}

// A project away from the origin: a TIN square (east 5000-5100, north 8000-8100), a closed
// polyline (east 5120-5180, north 8060-8100), a point with a 5 x 5 symbol at (5030, 8070), a
// plane whose perimeter is the square east 5120-5180, north 8000-8040, and the northbound
// alignment along east 5200.
bool WritePlanProject(const fs::path& file, COLORREF& lineColour, COLORREF& pointColour)
{
  CQJ3File project;
  project.SetName(L"plan");
  auto* tin = new CGeoTIN;
  const double corners[] = {5000, 8000, 10, 5100, 8000, 10, 5100, 8100, 10, 5000, 8100, 10}; // east, north
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  if (!tin->SetBasicTINData(corners, 4, triangles, 2, nullptr))
    return false;
  tin->SetTriangleColor(kTinColour);
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);

  const std::uint16_t lines = project.CreateNewLayer(L"Kerb", 5, L"1", L"");
  const std::uint16_t pline = project.CreateNewPLine(lines, 0, qjfile_PLClosed, 0);
  for (const auto& [e, n] : {std::pair{5120.0, 8060.0}, {5180.0, 8060.0}, {5180.0, 8100.0}, {5120.0, 8100.0}})
    project.AddPLineVertex(lines, pline, geo_nee{n, e, 0}, 0);
  lineColour = project.PLineColor(lines, pline);

  const std::uint16_t points = project.CreateNewLayer(L"Marks", 3, L"1", L"");
  std::uint16_t rows[16] = {};
  for (int r = 6; r <= 10; ++r)
    rows[r] = 0x07C0; // columns 6-10
  project.SetSymbol(points, rows);
  CGeoPoint at(geo_nee{8070, 5030, 12});
  project.AddPointBasic(L"M1", L"", at, points, qjfile_PtGrid, 0, 0);
  pointColour = project.PointColor(points, 0);

  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{8020, 5150, 9});
  plane->SetGridInterval(1000, 1000);
  const geo_nee perimeter[] = {{8000, 5120, 9}, {8000, 5180, 9}, {8040, 5180, 9}, {8040, 5120, 9}};
  CGeoPolyLine outline;
  outline.Set(perimeter, 4, 1);
  plane->SetPerimeter(outline);
  project.AddPlane(plane, 0xFFFF, 0x100, 0, 0);
  project.AddAlignment(NorthboundAlignment(), 0xFFFF, 0x100, 0, 0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

} // namespace

// A project opened from the command line, on the map background set in the registry: the plan
// view shows each element where the view's rule puts it, the centre of the visible content at
// the window's centre at 0.9 of the scale that fits it: the TIN's edges in the TIN's colour, the
// polyline in its colour, the point's symbol around the point, the plane's red perimeter and the
// alignment's centre line and station lines. Zoom in on the tool bar doubles every distance from
// the window's centre.
TEST_F(VelmoraOnX, DrawsTheProjectWhereThePlanViewPutsIt)
{
  COLORREF lineColour = 0, pointColour = 0;
  const fs::path file = m_work / "plan.qj3";
  ASSERT_TRUE(WritePlanProject(file, lineColour, pointColour));
  ASSERT_TRUE(
      m_registry->Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  ASSERT_TRUE(m_registry->Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD,
                                kMapBackground));
  ASSERT_TRUE(m_registry->Write(kDocumentKey, L"QJ3 plan draw flags", REG_BINARY, kPlanFlagsWithStationLines));
  CQJ3File project;
  ASSERT_TRUE(project.Read(file.wstring().c_str(), nullptr, nullptr));
  SPlaneExtents extents;
  project.GetVisibleExtents(extents, 127);
  ASSERT_LT(extents.minEast, extents.maxEast);

  auto program = StartProgram({file.string()});
  ASSERT_TRUE(program->Started());
  ASSERT_FALSE(WaitForWindows(1, program.get()).empty()) << "the program's window did not appear";
  const std::uint32_t background = ScreenColour(kMapBackground), tinColour = ScreenColour(kTinColour);
  const xgrab::Picture shot = SteadyScreen([&](const xgrab::Picture& p) {
    const Box client = ColourBox(p, background);
    return !client.Empty() && client.right - client.left > 300 && !ColourBox(p, tinColour).Empty();
  });
  if (shot.width > 0)
    WritePpm(shot, m_work / "plan.ppm");
  ASSERT_GT(shot.width, 0) << "the plan was not drawn on its background";
  const Box client = ColourBox(shot, background);
  const int width = client.right - client.left + 1, height = client.bottom - client.top + 1;
  // The view fits the content (0.9 of the fitting scale) on its initial update, in the size its
  // frame had before the first activation maximised it; a resize keeps centre and scale. That
  // earlier size is not known here (the connections pane docked below the views takes its share
  // of the frame after the view's first update), so the scale is read off the TIN's drawn width
  // and the whole content must still fit the window now.
  const Box tinBox = ColourBox(shot, tinColour);
  ASSERT_FALSE(tinBox.Empty());
  const double scale = (tinBox.right - tinBox.left) / 100.0;
  EXPECT_LE(scale, std::min(width / (extents.maxEast - extents.minEast),
                            height / (extents.maxNorth - extents.minNorth)));
  EXPECT_GT(scale, 1.0);
  const double centreEast = (extents.minEast + extents.maxEast) / 2;
  const double centreNorth = (extents.minNorth + extents.maxNorth) / 2;
  auto pixel = [&](double east, double north) {
    const double x = width / 2 + scale * (east - centreEast), y = height / 2 - scale * (north - centreNorth);
    return std::pair{client.left + static_cast<int>(x + 0.5), client.top + static_cast<int>(y + 0.5)};
  };
  auto near = [&](double east, double north, std::uint32_t colour) {
    const auto [x, y] = pixel(east, north);
    return ColourNear(shot, x, y, colour);
  };
  // TIN edges: the bottom and left sides and the diagonal's middle.
  EXPECT_TRUE(near(5050, 8000, tinColour));
  EXPECT_TRUE(near(5000, 8050, tinColour));
  EXPECT_TRUE(near(5050, 8050, tinColour));
  EXPECT_FALSE(near(5075, 8025, tinColour)) << "no edge inside a triangle";
  // The polyline's four sides.
  const std::uint32_t line = ScreenColour(lineColour);
  for (const auto& [e, n] : {std::pair{5150.0, 8060.0}, {5180.0, 8080.0}, {5150.0, 8100.0}, {5120.0, 8080.0}})
    EXPECT_TRUE(near(e, n, line)) << e << " " << n;
  // The symbol: 5 x 5 pixels from (x - 2, y - 2).
  {
    const auto [x, y] = pixel(5030, 8070);
    int lit = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        lit += shot.At(x + dx, y + dy) == ScreenColour(pointColour);
    EXPECT_GE(lit, 20) << "the point's symbol";
  }
  // The plane's perimeter in red.
  const std::uint32_t red = 0xFF0000;
  EXPECT_TRUE(near(5150, 8000, red));
  EXPECT_TRUE(near(5120, 8020, red));
  EXPECT_TRUE(near(5180, 8020, red));
  EXPECT_TRUE(near(5150, 8040, red));
  // The alignment's centre line, and its station lines every 15.24 m (the document's interval)
  // across the formation; none between two stations.
  EXPECT_TRUE(near(kAlignmentEast, 8050, ScreenColour(kCentreLine)));
  const std::uint32_t station = ScreenColour(kStationLine);
  for (const double north : {8030.48, 8060.96})
    for (const double side : {-2.0, 2.0})
      EXPECT_TRUE(near(kAlignmentEast + side, north, station)) << north << " " << side;
  EXPECT_FALSE(near(kAlignmentEast + 2.0, 8038.0, station)) << "a station line between stations";

  // Zoom in doubles the distances of the perimeter's west and north sides from the window's
  // centre. Its button is the tool bar's fourteenth, after ten 23-pixel buttons and three
  // 8-pixel separators from the bar's 3-pixel margin; the bar starts one pixel inside the main
  // window's caption, whose top-left the caption colour gives, and its buttons' middle lies 55
  // pixels below the caption's top (under the caption and the menu bar).
  const Box perimeter = ColourBox(shot, red);
  const int cx = client.left + width / 2, cy = client.top + height / 2;
  const Box caption = ColourBox(shot, kCaptionColour);
  ASSERT_FALSE(caption.Empty());
  const int zoomInX = caption.left + 1 + 3 + 10 * 23 + 3 * 8 + 11, toolBarY = caption.top + 55;
  ASSERT_TRUE(m_xvfb->ClickAt(m_xvfb->ScreenWindowOrigin(), zoomInX, toolBarY));
  const xgrab::Picture zoomed = ScreenOnce([&](const xgrab::Picture& p) {
    const Box b = ColourBox(p, red);
    return !b.Empty() && b.left - cx > perimeter.left - cx + 10;
  });
  ASSERT_GT(zoomed.width, 0) << "zoom in changed nothing";
  const Box after = ColourBox(zoomed, red);
  EXPECT_NEAR(after.left - cx, 2 * (perimeter.left - cx), 2);
  EXPECT_NEAR(after.top - cy, 2 * (perimeter.top - cy), 2);
  ASSERT_TRUE(MenuCommand(ProgramWindows().front(), "alt+f", "x")) << "the File menu did not open";
  EXPECT_EQ(program->Wait(60s), 0);
}

// A mine project opens into the plan view too, with the mine tool bar: the tool bar row above the
// plan differs from the one a project shows, while both plans lie on the map background.
TEST_F(VelmoraOnX, AMineProjectOpensInThePlanViewWithItsOwnToolBar)
{
  ASSERT_TRUE(
      m_registry->Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  ASSERT_TRUE(m_registry->Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD,
                                kMapBackground));
  const fs::path pit = m_work / "pit.ms3";
  {
    CMS3File mine;
    mine.SetName(L"pit");
    ASSERT_TRUE(mine.Write(pit.wstring().c_str(), nullptr));
  }
  const std::uint32_t background = ScreenColour(kMapBackground);
  // The rows of the tool bar: the 24 rows above the plan's client area.
  auto toolBar = [&](const fs::path& file, Box& client) {
    auto program = StartProgram({file.string()});
    std::vector<std::uint32_t> rows;
    if (!program->Started() || WaitForWindows(1, program.get()).empty())
      return rows;
    const xgrab::Picture shot = ScreenOnce([&](const xgrab::Picture& p) {
      const Box b = ColourBox(p, background);
      return !b.Empty() && b.right - b.left > 300 && b.top > 30;
    });
    if (shot.width > 0) {
      client = ColourBox(shot, background);
      for (int y = client.top - 24; y < client.top; ++y)
        for (int x = 0; x < shot.width; ++x)
          rows.push_back(shot.At(x, y));
    }
    MenuCommand(ProgramWindows().front(), "alt+f", "x");
    program->Wait(60s);
    return rows;
  };
  Box projectClient, mineClient;
  const std::vector<std::uint32_t> projectBar = toolBar(m_site, projectClient);
  const std::vector<std::uint32_t> mineBar = toolBar(pit, mineClient);
  ASSERT_FALSE(projectBar.empty()) << "the project's plan did not show";
  ASSERT_FALSE(mineBar.empty()) << "the mine project's plan did not show";
  EXPECT_NE(projectBar, mineBar) << "the mine project shows the project's tool bar";
}

namespace {

// A project of a TIN square (east 5000-5100, north 8000-8100, in the TIN colour) whose corner
// elevations are 10, 20, 30 and 20, three points of a 5 x 5 symbol on layer "Marks" and an open
// polyline on layer "Kerb" from (5010, 8050) to (5090, 8050), at elevation 0. A second TIN
// ("Second") over the same square is added when asked.
bool WriteToolsProject(const fs::path& file, COLORREF& pointColour, bool secondTin)
{
  CQJ3File project;
  project.SetName(L"tools");
  auto tinOver = [&](const wchar_t* name, double lift) {
    auto* tin = new CGeoTIN;
    const double corners[] = {5000, 8000, 10 + lift, 5100, 8000, 20 + lift, 5100, 8100, 30 + lift, 5000, 8100, 20 + lift};
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    if (!tin->SetBasicTINData(corners, 4, triangles, 2, nullptr))
      return false;
    tin->SetName(name);
    tin->SetTriangleColor(kTinColour);
    project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
    return true;
  };
  if (!tinOver(L"First", 0) || (secondTin && !tinOver(L"Second", 5)))
    return false;
  project.SetCurrentTinIndex(0);
  const std::uint16_t points = project.CreateNewLayer(L"Marks", 3, L"1", L"");
  std::uint16_t rows[16] = {};
  for (int r = 6; r <= 10; ++r)
    rows[r] = 0x07C0;
  project.SetSymbol(points, rows);
  for (const auto& [name, e, n] : {std::tuple{L"P1", 5020.0, 8020.0}, {L"P2", 5040.0, 8030.0}, {L"P3", 5080.0, 8080.0}}) {
    CGeoPoint at(geo_nee{n, e, 0});
    project.AddPointBasic(name, L"", at, points, qjfile_PtGrid, 0, 0);
  }
  pointColour = project.PointColor(points, 0);
  const std::uint16_t lines = project.CreateNewLayer(L"Kerb", 5, L"1", L"");
  const std::uint16_t pline = project.CreateNewPLine(lines, 0, 0, 0);
  project.AddPLineVertex(lines, pline, geo_nee{8050, 5010, 0}, 0);
  project.AddPLineVertex(lines, pline, geo_nee{8050, 5090, 0}, 0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

} // namespace

// The plan view's tools from the running program, with the real mouse and keys.
class PlanToolsOnX : public VelmoraOnX {
protected:
  void SetUp() override
  {
    VelmoraOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(
        m_registry->Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
    ASSERT_TRUE(m_registry->Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD,
                                  kMapBackground));
  }
  // Starts the program on `file` and waits for its plan; the plan's transform from the TIN square.
  DrawnPlan OpenPlan(const fs::path& file, std::unique_ptr<Child>& program, std::string& window)
  {
    DrawnPlan plan;
    program = StartProgram({file.string()});
    const std::vector<std::string> windows = program->Started() ? WaitForWindows(1, program.get()) : std::vector<std::string>();
    if (windows.empty())
      return plan;
    window = windows.front();
    const std::uint32_t background = ScreenColour(kMapBackground), tin = ScreenColour(kTinColour);
    const xgrab::Picture shot = SteadyScreen([&](const xgrab::Picture& p) {
      const Box client = ColourBox(p, background);
      return !client.Empty() && client.right - client.left > 300 && !ColourBox(p, tin).Empty();
    });
    if (shot.width == 0)
      return plan;
    return xvfbprogram::FitPlan(shot, background, tin, 100.0, file); // the TIN square is 100 m wide
  }
  // A left-button drag over the program's screen from one point to another, in steps the view
  // sees as moves with the button held.
  bool Drag(std::pair<int, int> from, std::pair<int, int> to)
  {
    const auto origin = m_xvfb->ScreenWindowOrigin();
    auto at = [&](std::pair<int, int> p) {
      return std::to_string(origin.x + p.first) + " " + std::to_string(origin.y + p.second);
    };
    const std::pair<int, int> middle{(from.first + to.first) / 2, (from.second + to.second) / 2};
    return m_xvfb->XDo("mousemove " + at(from) + " mousedown 1 mousemove " + at(middle) + " mousemove " + at(to) +
                       " mouseup 1");
  }
  // Saves with Ctrl+S and waits for the file to change; then ends the program through File > Exit.
  void SaveAndExit(Child& program, const std::string& window, const fs::path& file)
  {
    const auto written = fs::last_write_time(file);
    Keys(window, "ctrl+s");
    ASSERT_TRUE(testsupport::WaitFor([&] { return fs::last_write_time(file) != written; }, 60s, kLook))
        << "Ctrl+S wrote nothing";
    ASSERT_TRUE(MenuCommand(window, "alt+f", "x")) << "the File menu did not open";
    EXPECT_EQ(program.Wait(60s), 0);
  }
};

// A rectangle dragged over two of the three points selects them; Delete cuts them from the plan
// and Ctrl+Z brings them back where the view's transform puts them; the third stays throughout.
TEST_F(PlanToolsOnX, DeletesTheDraggedPointsAndUndoBringsThemBack)
{
  COLORREF pointColour = 0;
  const fs::path file = m_work / "tools.qj3";
  ASSERT_TRUE(WriteToolsProject(file, pointColour, false));
  std::unique_ptr<Child> program;
  std::string window;
  const DrawnPlan plan = OpenPlan(file, program, window);
  ASSERT_GT(plan.shot.width, 0) << "the plan was not drawn";
  const std::uint32_t colour = ScreenColour(pointColour);
  const auto p1 = plan.Pixel(5020, 8020), p2 = plan.Pixel(5040, 8030), p3 = plan.Pixel(5080, 8080);
  for (const auto& p : {p1, p2, p3})
    ASSERT_GE(LitAround(plan.shot, p, colour), 20) << "a point's symbol is not where the plan puts it";

  ASSERT_TRUE(Drag(plan.Pixel(5010, 8040), plan.Pixel(5050, 8010)));
  const xgrab::Picture selected = ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan.shot, p) > 0u; }, 30s);
  Keys(window, "Delete");
  const xgrab::Picture cut = ScreenOnce([&](const xgrab::Picture& p) {
    return LitAround(p, p1, colour) < 5 && LitAround(p, p2, colour) < 5 && LitAround(p, p3, colour) >= 20;
  });
  if (cut.width == 0)
    WritePpm(xgrab::GrabNamedWindow(Display(), "Velmora"), m_work / "not-cut.ppm");
  ASSERT_GT(cut.width, 0) << "Delete did not take the two dragged points away"
                          << (selected.width > 0 ? "" : " (the drag changed nothing on the screen)");

  Keys(window, "ctrl+z");
  const xgrab::Picture back = ScreenOnce([&](const xgrab::Picture& p) {
    return LitAround(p, p1, colour) >= 20 && LitAround(p, p2, colour) >= 20 && LitAround(p, p3, colour) >= 20;
  });
  ASSERT_GT(back.width, 0) << "Ctrl+Z did not bring the points back where they were";
  ASSERT_TRUE(MenuCommand(window, "alt+f", "x")) << "the File menu did not open";
  Keys(window, "n"); // the edited project is not saved
  EXPECT_EQ(program->Wait(60s), 0);
}

// A right click over two TINs offers each as the active TIN: choosing the second and saving makes
// it the file's current TIN.
TEST_F(PlanToolsOnX, TheContextMenuMakesTheSecondTinActiveAndSaveKeepsIt)
{
  COLORREF pointColour = 0;
  const fs::path file = m_work / "two.qj3";
  ASSERT_TRUE(WriteToolsProject(file, pointColour, true));
  std::unique_ptr<Child> program;
  std::string window;
  const DrawnPlan plan = OpenPlan(file, program, window);
  ASSERT_GT(plan.shot.width, 0) << "the plan was not drawn";
  const auto at = plan.Pixel(5070, 8060);
  const auto origin = m_xvfb->ScreenWindowOrigin();
  ASSERT_TRUE(m_xvfb->XDo("mousemove " + std::to_string(origin.x + at.first) + " " +
                          std::to_string(origin.y + at.second) + " click 3"));
  const xgrab::Picture menu = ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan.shot, p) > 300u; }, 30s);
  ASSERT_GT(menu.width, 0) << "no context menu showed";
  // The items without a selection, on a click: "Add point...", "Select triangles in this
  // region..." (the current TIN lies under the cursor), then one item per TIN under the cursor in
  // surface order.
  m_xvfb->XDo("key --delay 50 Down Down Down Down Return");
  SaveAndExit(*program, window, file);
  CQJ3File project;
  ASSERT_TRUE(project.Read(file.wstring().c_str(), nullptr, nullptr));
  ASSERT_NE(project.CurrentTin(), nullptr);
  EXPECT_EQ(project.CurrentTin()->Name(), CString(L"Second"));
}

// A click on the polyline selects it; Linework > "Drape polyline(s) onto TIN..." answered Yes
// rebuilds it on the current TIN (its vertices where it crosses the TIN's diagonal), and the saved
// file's vertices carry the TIN's elevations.
TEST_F(PlanToolsOnX, DrapesTheClickedPolylineOntoTheTinAndSaveKeepsIt)
{
  COLORREF pointColour = 0;
  const fs::path file = m_work / "drape.qj3";
  ASSERT_TRUE(WriteToolsProject(file, pointColour, false));
  std::unique_ptr<Child> program;
  std::string window;
  const DrawnPlan plan = OpenPlan(file, program, window);
  ASSERT_GT(plan.shot.width, 0) << "the plan was not drawn";
  ASSERT_TRUE(m_xvfb->ClickAt(m_xvfb->ScreenWindowOrigin(), plan.Pixel(5070, 8050).first, plan.Pixel(5070, 8050).second));
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan.shot, p) > 0u; }, 30s).width, 0)
      << "the click selected nothing";
  // "Drape polyline(s) onto TIN..." is the Linework menu's last item.
  ASSERT_TRUE(MenuCommand(window, "alt+l", "Up Return")) << "the Linework menu did not open";
  const xgrab::Picture asked = ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan.shot, p) > 1000u; }, 30s);
  ASSERT_GT(asked.width, 0) << "no question showed";
  Keys(window, "y");
  SaveAndExit(*program, window, file);

  CQJ3File project;
  ASSERT_TRUE(project.Read(file.wstring().c_str(), nullptr, nullptr));
  CGeoTIN* tin = project.CurrentTin();
  ASSERT_NE(tin, nullptr);
  const std::uint16_t kerb = project.NamedLayerIndex(L"Kerb");
  ASSERT_EQ(project.NumberOfPLines(kerb, 0), 1);
  const int vertices = project.PLineVCount(kerb, 0);
  EXPECT_EQ(vertices, 3) << "the two ends and the crossing of the TIN's diagonal";
  for (int v = 0; v < vertices; ++v) {
    const geo_nee at = project.PLineNEZ(kerb, 0, static_cast<std::uint16_t>(v));
    // The TIN's plane pieces: z = 10 + 0.1 (e - 5000) + 0.1 (n - 8000) on both triangles.
    EXPECT_NEAR(at.elev, 10 + 0.1 * (at.east - 5000) + 0.1 * (at.north - 8000), 1e-6) << v;
  }
}
