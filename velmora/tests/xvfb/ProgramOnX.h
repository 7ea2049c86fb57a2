// The fixture of the tests that run the program as installed on a private X server (Xvfb) and
// drive it with the keyboard: the program's folder (the import plug-in beside it), the server,
// starting the program, keys, and pictures of its screen taken once they have settled.
#pragma once

#include "project/QJ3File.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/DisplayRefused.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XScreenGrab.h"
#include "testsupport/XServer.h"
#include "velmora/tests/xvfb/PressUntil.h"
#include "velmora/tests/xvfb/ProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace xvfbprogram {

// A picture of the screen as a PPM file, for a failed test to leave behind.
inline void WritePpm(const xgrab::Picture& p, const std::filesystem::path& file)
{
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << p.width << " " << p.height << "\n255\n";
  for (std::uint32_t v : p.pixels) {
    const char rgb[3] = {static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    out.write(rgb, 3);
  }
}

class ProgramOnX : public ::testing::Test {
protected:
  // How often a window, a caption, a file or a log is looked at again while waiting for it: it
  // is seen a few milliseconds after it holds.
  static constexpr std::chrono::milliseconds kLook{5};
  // The gap between two grabs of the screen that must agree for it to count as settled: a program
  // between two steps of its drawing (a page that turns once a reply comes) shows a picture that
  // changes within this gap.
  static constexpr std::chrono::milliseconds kScreenLook{12};

  void SetUp() override
  {
    if (!testsupport::XServer::Installed())
      GTEST_SKIP() << "Xvfb is not installed";
    if (!testsupport::XServer::XDoInstalled())
      GTEST_SKIP() << "built without the X test extension";
    if (!xgrab::Available())
      GTEST_SKIP() << "built without the X library";
    // The program as installed: the import plug-in beside it.
    ASSERT_TRUE(m_folder.Make(VELMORA_PROGRAM, {VELMORA_RAVENDA})) << "no folder for the runs";
    m_work = m_folder.Root();
    m_xvfb = std::make_unique<testsupport::XServer>();
    ASSERT_TRUE(m_xvfb->Running()) << "Xvfb did not start";
    m_display = std::string(":").append(std::to_string(m_xvfb->Number()));
  }
  void TearDown() override
  {
    if (m_xvfb)
      m_xvfb->Stop();
  }

  std::unique_ptr<testsupport::ChildProcess> StartProgram()
  {
    return std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{m_folder.Program().string()},
                                                       m_folder.Environment(m_display));
  }
  // Input and window queries in the sender's command words (testsupport::XInput::Run).
  std::string XDo(const std::string& args) { return m_xvfb->XDoOutput(args); }
  // The program's main window once it is up. Gives up at once, with the exit status, when the
  // program given has ended, and after a minute otherwise (well inside the test's own limit, so
  // the failure says what was waited for).
  //
  // A program that ended because the display refused its connection (status 3, said on its
  // standard error) is started once more: a display that has just come up may refuse a
  // connection while the machine is loaded, which says nothing about the program.
  bool WaitForWindow(testsupport::ChildProcess* program = nullptr)
  {
    testsupport::DisplayRefusedRestart run(program);
    bool ended = false;
    const bool found = testsupport::WaitFor(
        [&] {
          if ((ended = run.Ended()))
            return true;
          std::istringstream lines(XDo("search --name '^Velmora$'"));
          std::getline(lines, m_window);
          return !m_window.empty();
        },
        std::chrono::seconds(60), kLook);
    if (ended) {
      ADD_FAILURE() << "the program ended with status " << run.Status() << " before its window appeared";
      return false;
    }
    if (!found)
      ADD_FAILURE() << "the program's window did not appear within a minute\n" << WhyNoWindow(program);
    return found;
  }
  // What the display holds and, where a debugger is at hand, where the program's threads stand:
  // for a program that runs but shows no window.
  std::string WhyNoWindow(testsupport::ChildProcess* program)
  {
    std::string why = "windows named on the display:\n" + XDo("search --name '.' getwindowname %@");
    if (program && program->Started())
      why += "\nthe program's threads:\n" +
             testsupport::ShellOutput("command -v gdb >/dev/null && timeout 60 gdb -batch -nx -p " +
                                      std::to_string(program->Pid()) +
                                      " -ex 'thread apply all bt 30' 2>/dev/null | grep -E '^(Thread|#)'");
    return why;
  }
  void Keys(const std::string& keys) { m_xvfb->KeysInto(m_window, keys); }
  // Waits until the program has handled everything sent to it so far (the keys of Keys and XDo
  // included) and shown what that drew, up to `limit`, and says whether it has. A program busy
  // for longer is looked at as it stands; the caller's own wait for what it expects goes on.
  bool Quiet(std::chrono::milliseconds limit)
  {
    return xgrab::WaitQuiet(m_display, "Velmora", static_cast<int>(std::max<std::int64_t>(limit.count(), 1)));
  }
  // The program's window once the program is quiet, waiting for that no later than `deadline`.
  xgrab::Picture QuietScreen(std::chrono::steady_clock::time_point deadline)
  {
    Quiet(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    return xgrab::GrabNamedWindow(m_display, "Velmora");
  }
  // The screen once `shown` holds for two grabs in a row, each taken once the program was quiet
  // (a program loaded by other work may pause longer between two steps of its drawing than
  // between two grabs); empty at the time-out.
  template <class Shown>
  xgrab::Picture ScreenOnce(Shown shown, std::chrono::milliseconds timeout = std::chrono::seconds(60))
  {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    xgrab::Picture last, settled;
    testsupport::WaitFor(
        [&] {
          xgrab::Picture now = QuietScreen(deadline);
          if (now.width > 0 && now.pixels == last.pixels && shown(now))
            settled = now;
          last = std::move(now);
          return settled.width > 0;
        },
        timeout, kScreenLook);
    return settled;
  }
  xgrab::Picture Settled()
  {
    return ScreenOnce([](const xgrab::Picture&) { return true; });
  }
  // The screen once it has not changed for `span`, each grab taken once the program was quiet;
  // empty when it never holds that long within `timeout`. Settled's two grabs are enough where
  // the quiet answer covers the drawing (it also waits for a redraw a view owes, the plan view's
  // on its timer); this is for a screen that changes in steps the answer may not cover (a menu
  // opening, a page turning).
  xgrab::Picture Steady(std::chrono::milliseconds span, std::chrono::milliseconds timeout = std::chrono::seconds(120))
  {
    xgrab::Picture last;
    auto since = std::chrono::steady_clock::now();
    const auto deadline = since + timeout;
    xgrab::Picture steady;
    testsupport::WaitFor(
        [&] {
          xgrab::Picture now = QuietScreen(deadline);
          const auto at = std::chrono::steady_clock::now();
          if (now.width == 0 || now.pixels != last.pixels)
            since = at;
          else if (at - since >= span)
            steady = now;
          last = std::move(now);
          return steady.width > 0;
        },
        timeout, kScreenLook);
    return steady;
  }
  static size_t Difference(const xgrab::Picture& a, const xgrab::Picture& b)
  {
    if (a.width != b.width || a.height != b.height || a.width == 0)
      return static_cast<size_t>(-1);
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
      n += a.pixels[i] != b.pixels[i];
    return n;
  }
  // The caption of the program's active window, as its desktop window carries it (empty while
  // the property is not there).
  std::string ActiveCaption() const
  {
    return xgrab::TextProperty(m_display, "Velmora", "_VELMORA_ACTIVE_CAPTION");
  }
  // Whether the active window's caption comes to satisfy `wanted` within a minute.
  template <class Wanted> bool CaptionBecomes(Wanted wanted)
  {
    return testsupport::WaitFor([&] { return wanted(ActiveCaption()); }, std::chrono::seconds(60), kLook);
  }
  // Opens a menu with its Alt key, pressed again until the screen shows it.
  bool OpenMenu(const std::string& key)
  {
    const xgrab::Picture before = Settled();
    return PressUntil([&] { Keys(key); },
                      [&] {
                        return ScreenOnce(
                                   [&](const xgrab::Picture& p) { return Difference(before, p) > 100u; },
                                   std::chrono::seconds(15))
                                   .width > 0;
                      });
  }
  // Ctrl+S, and whether the file was written again within a minute (the write renames a finished
  // temporary over the file, so a read afterwards sees it whole).
  bool SaveWithCtrlS(const std::filesystem::path& file)
  {
    const auto written = std::filesystem::last_write_time(file);
    Keys("ctrl+s");
    return testsupport::WaitFor([&] { return std::filesystem::last_write_time(file) != written; },
                                std::chrono::seconds(60), kLook);
  }
  // Ctrl+S, and the project as written (null when nothing readable was written).
  std::unique_ptr<CQJ3File> Save(const std::filesystem::path& file)
  {
    if (!SaveWithCtrlS(file))
      return nullptr;
    auto project = std::make_unique<CQJ3File>();
    if (!project->Read(file.wstring().c_str(), nullptr, nullptr))
      return nullptr;
    return project;
  }
  // File > Exit, and the program's clean end. The menu is seen open before its item's key goes:
  // on a slowed program a key typed a fixed time after Alt+F can come before the menu is up.
  void ExitProgram(testsupport::ChildProcess& program, const std::string& context = {})
  {
    ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open\n" << context;
    Keys("x");
    EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 0) << "File > Exit did not end the run cleanly\n" << context;
  }
  // Opens a menu with its Alt key, walks it with `walk` and chooses the item with Return; once a
  // file dialog covers the screen, types the path into it and confirms it.
  // The file dialog's picture with the path typed is kept in `typed`.
  void ChooseAndName(const std::string& menuKey, const std::string& walk, const std::filesystem::path& path,
                     xgrab::Picture* typed = nullptr)
  {
    ASSERT_TRUE(OpenMenu(menuKey)) << menuKey << " did not open";
    Keys(walk);
    const xgrab::Picture menu = Settled();
    Keys("Return");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(menu, p) > 5000u; }).width, 0)
        << "no file dialog after " << menuKey << " " << walk;
    // A path's characters are all on the keyboard's map: no pause for a map change between keys.
    XDo("type --delay 1 '" + path.string() + "'");
    if (typed)
      *typed = Settled();
    Keys("Return");
  }

  ProgramFolder m_folder;
  std::filesystem::path m_work;
  std::unique_ptr<testsupport::XServer> m_xvfb;
  std::string m_display;
  std::string m_window;
};

} // namespace xvfbprogram
