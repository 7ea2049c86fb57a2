// The query wizard on a private X server (Xvfb) with the SDL2 display, worked with the keyboard
// through the X server: the chooser's default button takes the query, Next goes to the second
// page, Escape leaves the wizard. Each key waits for the caption of the window it is meant for.
#include "testsupport/ChildProcess.h"
#include "testsupport/DisplayRefused.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XScreenGrab.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(QueryWizardOnX, ChooserAndPagesAnswerTheKeyboard)
{
  if (!testsupport::XServer::Installed())
    GTEST_SKIP() << "Xvfb is not installed";
  if (!testsupport::XServer::XDoInstalled())
    GTEST_SKIP() << "built without the X test extension";
  if (!xgrab::Available())
    GTEST_SKIP() << "built without the X library";
  testsupport::TempFolder folder("nimqext-wizard-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(folder.Made());
  const fs::path out = folder.Path() / "wizard.txt";

  testsupport::XServer xvfb;
  ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
  testsupport::ChildProcess program({NIMQ_WIZARD_PROGRAM},
                                    {"DISPLAY=" + xvfb.Display(), "VELMORA_DISPLAY=sdl",
                                     "VELMORA_SCREEN=1024x768", "NIMQ_WIZARD_OUT=" + out.string(),
                                     "NIMQ_WIZARD_CONFIG=" + (folder.Path() / "nimqext_config.xml").string(),
                                     "TMPDIR=" + folder.Path().string(),
                                     "VELMORA_SESSION=nimqwizard-" + folder.Tag()});
  ASSERT_TRUE(program.Started());
  ASSERT_FALSE(testsupport::WaitForLine(out, "ready", 60s).empty()) << testsupport::ReadAll(out);

  // The program opens the display with the wizard's first window (a refusal by a display just
  // come up starts it once more).
  testsupport::DisplayRefusedRestart run(&program);
  std::string window;
  bool ended = false;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        if ((ended = run.Ended()))
          return true;
        std::istringstream lines(xvfb.XDoOutput("search --name '^Velmora$'"));
        std::getline(lines, window);
        return !window.empty();
      },
      60s, 100ms))
      << "the program's screen window did not appear";
  ASSERT_FALSE(ended) << "the program ended with status " << run.Status() << " before its window appeared\n"
                      << testsupport::ReadAll(out);
  std::string caption;
  auto captionBecomes = [&](const std::string& wanted) {
    return testsupport::WaitFor(
        [&] {
          caption = xgrab::TextProperty(xvfb.Display(), "Velmora", "_VELMORA_ACTIVE_CAPTION");
          return caption == wanted;
        },
        60s, 100ms);
  };
  ASSERT_TRUE(captionBecomes("Site database query")) << caption;
  ASSERT_TRUE(xvfb.KeysInto(window, "Return"));
  ASSERT_TRUE(captionBecomes("Wizard test query - Period")) << caption;
  ASSERT_TRUE(xvfb.KeysInto(window, "Return"));
  ASSERT_TRUE(captionBecomes("Wizard test query - Materials")) << caption;
  ASSERT_TRUE(xvfb.KeysInto(window, "Escape"));

  const std::string result = testsupport::WaitForLine(out, "result=", 60s);
  ASSERT_FALSE(result.empty()) << testsupport::ReadAll(out);
  EXPECT_NE(result.find("result=2 "), std::string::npos) << result << " (IDCANCEL: no run was completed)";
  EXPECT_EQ(result.find(" end=0 "), std::string::npos) << result << " (the period page stored on Next)";
  EXPECT_NE(result.find("active=0"), std::string::npos) << result;
  EXPECT_EQ(program.Wait(60s), 0);
}

} // namespace
