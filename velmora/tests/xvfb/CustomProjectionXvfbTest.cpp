// The running program on a private X server (Xvfb): Tools > Utilities > "Custom projection..."
// opens the custom projection dialog, known by the text of its caption (the active caption strip
// on the screen holds the caption as the window manager of the program draws it), and Escape
// closes it again.
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;
using xvfbprogram::Box;

constexpr std::uint32_t kActiveCaption = 0x0A246A;
constexpr std::uint32_t kCaptionText = 0xFFFFFF;

// The pixels of the caption strip `box` of `shot` that differ from `caption` drawn as a caption
// strip of that size is drawn (bold sans text, white on the active colour, four pixels in, its
// baseline at 72 per cent of the caption's height), over the width the text covers.
std::size_t CaptionDifference(const xgrab::Picture& shot, const Box& box, const char* caption)
{
  const int width = box.right - box.left + 1;
  const int height = box.bottom - box.top + 1;
  const int captionHeight = height + 1; // the strip leaves out the caption's last row
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0x0A / 255.0, 0x24 / 255.0, 0x6A / 255.0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, std::max(8, captionHeight * 3 / 5));
  cairo_move_to(cr, 4, captionHeight * 0.72);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, caption, &extents);
  cairo_show_text(cr, caption);
  cairo_surface_flush(surface);
  const int textRight = std::min(width - height - 4, static_cast<int>(4 + extents.x_advance) + 2);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::size_t differ = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < textRight; ++x) {
      const std::uint32_t drawn = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
      differ += drawn != shot.At(box.left + x, box.top + y);
    }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return differ;
}

// The caption strip of a window that came up: found from the topmost pixel of the active
// caption colour in `now` that was not that colour before, it is the run of that colour up, left
// and right of it (the strip may lie over another window's caption, which the window's frame
// parts from it) and down its left column (a list's highlighted row further down has the colour
// too).
Box NewCaption(const xgrab::Picture& before, const xgrab::Picture& now)
{
  Box box;
  for (int y = 0; y < now.height && box.Empty(); ++y)
    for (int x = 0; x < now.width; ++x)
      if (now.At(x, y) == kActiveCaption && before.At(x, y) != kActiveCaption) {
        box.left = box.right = x;
        box.top = box.bottom = y;
        break;
      }
  if (box.Empty())
    return box;
  auto caption = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < now.width && y < now.height && now.At(x, y) == kActiveCaption;
  };
  while (caption(box.left, box.top - 1))
    --box.top;
  while (caption(box.left - 1, box.top))
    --box.left;
  box.right = box.left;
  while (caption(box.right + 1, box.top))
    ++box.right;
  box.bottom = box.top;
  while (caption(box.left, box.bottom + 1))
    ++box.bottom;
  return box;
}

std::size_t TextPixels(const xgrab::Picture& shot, const Box& box)
{
  std::size_t n = 0;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x)
      n += shot.At(x, y) == kCaptionText;
  return n;
}

class CustomProjectionOnX : public xvfbprogram::ProgramOnX {};

} // namespace

TEST_F(CustomProjectionOnX, ToolsUtilitiesCustomProjectionOpensTheDialog)
{
  // The coordinate-system catalogue the build ships beside the program, where the program looks.
  std::error_code error;
  std::filesystem::copy(std::filesystem::path(VELMORA_PROGRAM).parent_path() / "CoordSys",
                        m_folder.Root() / "bin" / "CoordSys", std::filesystem::copy_options::recursive, error);
  ASSERT_FALSE(error) << error.message();
  auto program = StartProgram();
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  const xgrab::Picture before = Settled();
  ASSERT_GT(before.width, 0);

  // The program opens on a new project: Tool&s > &Utilities > "Custom projection..." (the second
  // item of the sub-menu).
  ASSERT_TRUE(xvfbprogram::PressUntil([&] { Keys("alt+s"); },
                                      [&] {
                                        return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; },
                                                          15s)
                                                   .width > 0;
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
        caption = NewCaption(before, p);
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
  EXPECT_LE(own, 10u) << "the caption is not the custom projection dialog's";
  EXPECT_GT(oneLetter, own + 50) << "the comparison does not see one letter";
  EXPECT_GT(other, own + 50);
  if (own > 10)
    xvfbprogram::WritePpm(shown, m_work / "custom-projection-caption.ppm");

  ASSERT_TRUE(xvfbprogram::PressUntil([&] { Keys("Escape"); }, [&] {
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) < 50u; }, 15s).width > 0;
  })) << "the dialog did not close";
  program->Stop();
}
