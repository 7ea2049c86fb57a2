// The running program on a private X server (Xvfb): Tools > Utilities > "Custom projection..."
// opens the custom projection dialog, known by its caption (the program's desktop window carries
// the active window's caption), and Escape closes it again.
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
class CustomProjectionOnX : public xvfbprogram::ProgramOnX {};

} // namespace

TEST_F(CustomProjectionOnX, ToolsUtilitiesCustomProjectionOpensTheDialog)
{
  // The coordinate-system catalogue the build ships beside the program, where the program looks.
  std::error_code error;
  std::filesystem::copy(std::filesystem::path(VELMORA_PROGRAM).parent_path() / "CoordSys",
                        m_folder.Root() / "bin" / "CoordSys", std::filesystem::copy_options::recursive,
                        error);
  ASSERT_FALSE(error) << error.message();
  auto program = StartProgram();
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  const xgrab::Picture before = Settled();
  ASSERT_GT(before.width, 0);

  // The program opens on a new project: Tool&s > &Utilities > "Custom projection..." (the second
  // item of the sub-menu).
  ASSERT_TRUE(xvfbprogram::PressUntil(
      [&] { Keys("alt+s"); },
      [&] {
        return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 15s).width >
               0;
      }))
      << "the Tools menu did not open";
  Keys("Down Right Down Down");
  Keys("Return");
  // The dialog is up once it is the active window: its caption as the template spells it.
  constexpr const char* kCaption = "Custom Projection Definitiion";
  EXPECT_TRUE(CaptionBecomes([](const std::string& c) { return c == kCaption; }))
      << "the active window is \"" << ActiveCaption() << "\"";

  ASSERT_TRUE(xvfbprogram::PressUntil([&] { Keys("Escape"); },
                                      [&] {
                                        return testsupport::WaitFor(
                                            [&] {
                                              const std::string c = ActiveCaption();
                                              return !c.empty() && c != kCaption;
                                            },
                                            15s, kLook);
                                      }))
      << "the dialog did not close: the active window is \"" << ActiveCaption() << "\"";
  program->Stop();
}
