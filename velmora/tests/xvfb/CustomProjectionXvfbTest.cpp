// The running program on a private X server (Xvfb): Tools > Utilities > "Custom projection..."
// opens the custom projection dialog, known by the text of its caption (the active caption strip
// on the screen holds the caption as the window manager of the program draws it), and Escape
// closes it again.
#include "velmora/tests/xvfb/CaptionPixels.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using xvfbprogram::Box;

using xvfbprogram::CaptionDifference;
using xvfbprogram::NewCaption;
using xvfbprogram::TextPixels;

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
  const xgrab::Picture menu = Settled();
  Keys("Return");
  // The dialog is up once a new active caption shows with text in it.
  Box caption;
  const xgrab::Picture shown = ScreenOnce(
      [&](const xgrab::Picture& p) {
        if (Difference(menu, p) < 2000u)
          return false;
        caption = NewCaption({&before, &menu}, p);
        return !caption.Empty() && caption.bottom - caption.top > 8 && TextPixels(p, caption) > 20;
      },
      30s);
  if (!shown.width)
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / "no-custom-projection.ppm");
  ASSERT_GT(shown.width, 0) << "no dialog came up";

  // The caption as the template spells it matches pixel for pixel (up to a few); the same text
  // with one letter less, or another dialog's caption, does not.
  const std::size_t own = CaptionDifference(shown, caption, "Custom Projection Definitiion");
  const std::size_t oneLetter = CaptionDifference(shown, caption, "Custom Projection Definition");
  const std::size_t other = CaptionDifference(shown, caption, "Custom Datum Definition");
  EXPECT_LE(own, 10u) << "the caption is not the custom projection dialog's: " << own << " pixels differ in ("
                      << caption.left << ", " << caption.top << ")-(" << caption.right << ", "
                      << caption.bottom << ")";
  EXPECT_GT(oneLetter, own + 50) << "the comparison does not see one letter";
  EXPECT_GT(other, own + 50);
  if (own > 10)
    xvfbprogram::WritePpm(shown, m_work / "custom-projection-caption.ppm");

  ASSERT_TRUE(xvfbprogram::PressUntil(
      [&] { Keys("Escape"); },
      [&] {
        return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) < 50u; }, 15s).width >
               0;
      }))
      << "the dialog did not close";
  program->Stop();
}
