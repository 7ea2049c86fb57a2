// The machine setup wizard of the running program, as the tests that set up machines from it reach
// it: the program started and its project closed (the no-document screen, whose Equipment menu
// holds the machine setup commands), an Equipment command on a file name bringing the wizard up,
// Escape closing it, and Edit machine setup... cancelled on a file that must stay byte for byte.
#pragma once

#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace xvfbprogram {

class MachineWizardOnX : public ProgramOnX {
protected:
  // Starts the program (which makes a new project) and closes the project: the no-document
  // screen.
  xgrab::Picture StartWithoutProject()
  {
    m_program = StartProgram();
    if (!m_program->Started() || !WaitForWindow(m_program.get()))
      return {};
    const xgrab::Picture project = Settled();
    xgrab::Picture empty;
    xvfbprogram::PressUntil([&] { Keys("alt+f c"); },
                            [&] {
                              empty = ScreenOnce(
                                  [&](const xgrab::Picture& p) { return Difference(project, p) > 1000u; },
                                  std::chrono::seconds(15));
                              return empty.width > 0;
                            });
    return empty;
  }
  // Equipment's `item`-th command on the file `path`; the wizard's screen once it is up (it
  // differs from both the no-document screen and the file dialog), empty when it did not come.
  xgrab::Picture OpenWizard(int item, const std::filesystem::path& path, const xgrab::Picture& empty)
  {
    std::string walk;
    for (int i = 0; i < item; ++i)
      walk += i ? " Down" : "Down";
    xgrab::Picture dialog;
    ChooseAndName("alt+e", walk, path, &dialog);
    return ScreenOnce([&](const xgrab::Picture& p) {
      return Difference(empty, p) > 5000u && Difference(dialog, p) > 2000u;
    });
  }
  // Escape on the wizard: the no-document screen again.
  bool CancelWizard(const xgrab::Picture& empty)
  {
    Keys("Escape");
    if (ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; },
                   std::chrono::seconds(30))
            .width > 0)
      return true;
    xvfbprogram::WritePpm(empty, m_work / "expected.ppm");
    xvfbprogram::WritePpm(Settled(), m_work / "after-cancel.ppm");
    return false;
  }

  // Equipment > "Edit machine setup..." (its second item) on `path`, Cancel: the file byte for
  // byte as it was. Then File > Exit ends the run.
  void EditCancelledAndExit(const std::filesystem::path& path, const xgrab::Picture& empty)
  {
    const std::string before = testsupport::ReadAll(path);
    ASSERT_GT(OpenWizard(2, path, empty).width, 0) << "Edit machine setup... brought no wizard up";
    ASSERT_TRUE(CancelWizard(empty)) << "the wizard did not close on Escape";
    EXPECT_EQ(testsupport::ReadAll(path), before) << "a cancelled wizard changed the machine file";
    ExitProgram(*m_program);
  }

  // The settled screen, kept as `name`.ppm in the folder a failed test leaves.
  xgrab::Picture Shot(const std::string& name)
  {
    xgrab::Picture p = Settled();
    xvfbprogram::WritePpm(p, m_work / (name + ".ppm"));
    return p;
  }

  // Types each value over the edit that has the focus and moves on with Tab.
  void TypeOver(const std::vector<const char*>& values)
  {
    for (const char* value : values) {
      Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
           "BackSpace");
      XDo(std::string("type --delay 5 ") + value);
      Keys("Tab");
    }
  }
  // The page shown once typing changed it, kept as "typed-<what>".
  xgrab::Picture Typed(const xgrab::Picture& page, const char* what)
  {
    const xgrab::Picture typed = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
    Shot(std::string("typed-") + what);
    return typed;
  }

  // Next (Alt+N) on the wizard showing `page`: the next page once it has settled; empty when
  // nothing changed.
  xgrab::Picture Next(const xgrab::Picture& page)
  {
    Keys("alt+n");
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 2000u; },
                      std::chrono::seconds(30));
  }

  std::unique_ptr<testsupport::ChildProcess> m_program;
};

} // namespace xvfbprogram
