// The running program on a private X server (Xvfb), started on a mine project whose current grid
// shows passes, driven with the keyboard: Grid > "Options..." opens the "Grid Options" sheet from
// its menu; the last display of its list (dozer productivity, listed for mine projects only)
// chosen with End and confirmed with Return is the current grid's display in the saved project.
#include "project/MS3File.h"
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A mine project with one 10 x 10 grid of 1 m cells at (5000, 8000), shown by its pass counts.
bool WriteMineProject(const fs::path& file)
{
  CMS3File project;
  project.SetName(L"pit");
  auto* grid = new CGeoZGrid;
  if (!grid->SetGrid(5000.0, 8000.0, 0.0, 1.0, 10, 10)) {
    delete grid;
    return false;
  }
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r) {
      const float z = 100.0f + static_cast<float>(c);
      const std::uint32_t passes = static_cast<std::uint32_t>(r % 5);
      grid->SetValue(c, r, &z, nullptr, &passes, nullptr, nullptr);
    }
  grid->SetName(L"Benches");
  grid->SetType(geogrid_NumberOfPasses);
  project.AddGrid(grid, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentGridIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

// The caption text of an active window as the program's window painting draws it: bold "Sans"
// at three fifths of the 22-pixel caption bar, 4 pixels in, white on the active caption colour.
// Only the columns and rows the text touches are kept (the bar's colour around them).
struct CaptionText {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels; // 0xRRGGBB
};
constexpr int kCaptionHeight = 22;
constexpr std::uint32_t kActiveCaption = 0x0A246A;

CaptionText RenderCaption(const std::string& text)
{
  const int width = 400;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kCaptionHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0x0A / 255.0, 0x24 / 255.0, 0x6A / 255.0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, kCaptionHeight * 3 / 5);
  cairo_move_to(cr, 4, kCaptionHeight * 0.72);
  cairo_show_text(cr, text.c_str());
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto at = [&](int x, int y) {
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x) & 0xFFFFFFu;
  };
  int left = width, right = -1, top = kCaptionHeight, bottom = -1;
  for (int y = 0; y < kCaptionHeight; ++y)
    for (int x = 0; x < width; ++x)
      if (at(x, y) != kActiveCaption) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  CaptionText out;
  if (right >= left) {
    out.width = right - left + 1;
    out.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        out.pixels.push_back(at(x, y));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return out;
}

// Whether the screen shows the caption text somewhere, each channel within a few steps of it.
bool Shows(const xgrab::Picture& screen, const CaptionText& text)
{
  if (text.width == 0)
    return false;
  const int w = static_cast<int>(screen.width), h = static_cast<int>(screen.height);
  const auto near = [](std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
        return false;
    return true;
  };
  for (int y = 0; y + text.height <= h; ++y)
    for (int x = 0; x + text.width <= w; ++x) {
      bool same = true;
      for (int j = 0; same && j < text.height; ++j)
        for (int i = 0; same && i < text.width; ++i)
          same = near(screen.pixels[std::size_t(y + j) * screen.width + std::size_t(x + i)] & 0xFFFFFFu,
                      text.pixels[std::size_t(j) * std::size_t(text.width) + std::size_t(i)]);
      if (same)
        return true;
    }
  return false;
}

class GridOptionsOnX : public xvfbprogram::ProgramOnX {};

} // namespace

TEST_F(GridOptionsOnX, OptionsFromTheGridMenuSetTheDisplayOfTheSavedGrid)
{
  const fs::path site = m_work / "pit.ms3";
  ASSERT_TRUE(WriteMineProject(site));
  auto program = std::make_unique<testsupport::ChildProcess>(
      std::vector<std::string>{m_folder.Program().string(), site.string()}, m_folder.Environment(m_display));
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  const xgrab::Picture before = Settled();
  ASSERT_GT(before.width, 0);

  // Grid > "Options...", its only item.
  ASSERT_TRUE(xvfbprogram::PressUntil(
      [&] { Keys("alt+g"); },
      [&] {
        return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 15s).width >
               0;
      }))
      << "the Grid menu did not open";
  Keys("Down");
  const xgrab::Picture menu = Settled();
  Keys("Return");
  const xgrab::Picture sheet = ScreenOnce(
      [&](const xgrab::Picture& p) { return Difference(menu, p) > 100u && Difference(before, p) > 2000u; },
      30s);
  if (sheet.width == 0)
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / "no-sheet.ppm");
  ASSERT_GT(sheet.width, 0) << "no sheet came up";
  // The window that came up is the one captioned "Grid Options" (and no window was before).
  const CaptionText caption = RenderCaption("Grid Options");
  ASSERT_GT(caption.width, 0);
  EXPECT_FALSE(Shows(before, caption));
  EXPECT_TRUE(Shows(sheet, caption)) << "no window captioned Grid Options";
  EXPECT_FALSE(Shows(sheet, RenderCaption("Grid Option5"))) << "the caption match tells texts apart";

  // The display list has the focus: its last item, then OK.
  Keys("End");
  const xgrab::Picture chosen =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(sheet, p) > 0u; }, 15s);
  ASSERT_GT(chosen.width, 0) << "End changed nothing on the sheet";
  Keys("Return");
  // The plan redraws the grid in its new display, so the sheet is known gone by its caption.
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return !Shows(p, caption); }).width, 0)
      << "the sheet did not close";
  const auto written = fs::last_write_time(site);
  Keys("ctrl+s");
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::last_write_time(site) != written; }, 60s, kLook))
      << "Ctrl+S wrote nothing";
  program->Stop();

  CMS3File project;
  ASSERT_TRUE(project.Read(site.wstring().c_str(), nullptr));
  CGeoZGrid* grid = project.CurrentGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetType(), geogrid_DozerProductivity);
  EXPECT_DOUBLE_EQ(grid->FirstTolerance(), 0.06096) << "the other settings as they were";
}
