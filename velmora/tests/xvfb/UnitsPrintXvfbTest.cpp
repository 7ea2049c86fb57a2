// The display units page and the print setup dialog from the running program on a private X
// server (Xvfb), driven with the keyboard and known by their captions: Project > "Options..."
// opens "Project options" on its "Units" page; international feet chosen there change the
// cursor's coordinates in the status panes, are written to the site parameters at exit and are
// the units of the next run. File > "Print Setup..." opens "Print setup"; the company typed there
// changes the title block of the printed page, and the comment becomes the saved project's
// description.
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "velmora/tests/xvfb/CaptionPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A project with one plane of 10 m cells at (8000, 5000), so the plan has something to show.
bool WritePlaneProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"units");
  project.SetDescription(L"first description");
  auto* plane = new CGeoPlane;
  plane->SetSlopingPlane(geo_nee{8000.0, 5000.0, 20.0}, 0.0, 0.01, 0.0);
  plane->SetGridInterval(10.0, 2e-308);
  plane->SetName(CString(L"Pad"));
  project.AddPlane(plane, 0xFFFF, 0x100, 0, 0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

std::string ReadAll(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The site parameters file the program keeps in the user's folder, or an empty path.
fs::path SiteParameters(const fs::path& root)
{
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored))
    if (it->path().filename().string().ends_with("_params.xml"))
      return it->path();
  return {};
}

// The horizontal distance unit of the units record in the site parameters text, or -1.
int HorizontalDistanceUnit(const std::string& xml)
{
  std::smatch m;
  if (std::regex_search(xml, m, std::regex(R"(<HorizontalDistance>\s*(\d+)\s*<)")))
    return std::atoi(m[1].str().c_str());
  return -1;
}

// The page of a printed PDF: its one RGB image, inflated (empty when it is not there).
struct Page {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};
Page PageOf(const std::string& pdf)
{
  Page page;
  const std::size_t image = pdf.find("/Subtype /Image");
  if (image == std::string::npos)
    return page;
  const std::size_t object = pdf.rfind(" obj", image);
  const auto number = [&](const char* key) {
    const std::size_t at = pdf.find(key, object);
    return at == std::string::npos ? 0 : std::atoi(pdf.c_str() + at + std::strlen(key));
  };
  page.width = number("/Width ");
  page.height = number("/Height ");
  std::size_t start = pdf.find("stream", image);
  if (start == std::string::npos || page.width <= 0 || page.height <= 0)
    return {};
  start = pdf.find('\n', start) + 1;
  const std::size_t end = pdf.find("endstream", start);
  if (end == std::string::npos)
    return {};
  uLongf size = static_cast<uLongf>(page.width) * static_cast<uLongf>(page.height) * 3u;
  page.rgb.resize(size);
  if (uncompress(page.rgb.data(), &size, reinterpret_cast<const Bytef*>(pdf.data() + start),
                 static_cast<uLong>(end - start)) != Z_OK ||
      size != page.rgb.size())
    return {};
  return page;
}

// The pixels in which two pages differ, outside the box `skip` (left, top, right, bottom).
struct Box4 {
  int left = 0, top = 0, right = -1, bottom = -1;
};
std::size_t DifferingPixels(const Page& a, const Page& b, const Box4& skip, Box4* within = nullptr)
{
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
    return static_cast<std::size_t>(-1);
  std::size_t n = 0;
  Box4 box{a.width, a.height, -1, -1};
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (x >= skip.left && x <= skip.right && y >= skip.top && y <= skip.bottom)
        continue;
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) * 3u;
      if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) {
        ++n;
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      }
    }
  if (within)
    *within = box;
  return n;
}

class UnitsPrintOnX : public xvfbprogram::ProgramOnX {
protected:
  std::unique_ptr<testsupport::ChildProcess> Start(const fs::path& project,
                                                   const std::vector<std::string>& extra = {})
  {
    std::vector<std::string> environment = m_folder.Environment(m_display);
    environment.insert(environment.end(), extra.begin(), extra.end());
    auto program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), project.string()}, environment);
    if (!program->Started() || !WaitForWindow(program.get()))
      return nullptr;
    return program;
  }
  void Shot(const std::string& name) { xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / name); }

  // Opens the menu with its key, walks it and chooses the item; the window that comes up must be
  // captioned `caption` (and not `other`). It is left open.
  void OpensWithCaption(const std::string& menuKey, const std::string& walk, const char* caption, const char* other)
  {
    const xgrab::Picture before = Settled();
    ASSERT_TRUE(OpenMenu(menuKey)) << menuKey << " did not open";
    Keys(walk);
    const xgrab::Picture menu = Settled();
    Keys("Return");
    xvfbprogram::Box box;
    const xgrab::Picture shown = ScreenOnce(
        [&](const xgrab::Picture& p) {
          if (Difference(menu, p) < 2000u)
            return false;
          box = xvfbprogram::NewCaption({&before, &menu}, p);
          return !box.Empty() && box.bottom - box.top > 8 && xvfbprogram::TextPixels(p, box) > 20;
        },
        30s);
    if (!shown.width)
      Shot(std::string("no-window-for-") + caption + ".ppm");
    ASSERT_GT(shown.width, 0) << "nothing came up for " << caption;
    const std::size_t own = xvfbprogram::CaptionDifference(shown, box, caption);
    const std::size_t wrong = xvfbprogram::CaptionDifference(shown, box, other);
    if (own > 10)
      xvfbprogram::WritePpm(shown, m_work / (std::string("caption-") + caption + ".ppm"));
    EXPECT_LE(own, 10u) << "the caption is not \"" << caption << "\"";
    EXPECT_GT(wrong, own + 30) << "the caption reads as \"" << other << "\" too";
  }
  // Return, and the screen back to `before` within a few pixels (the dialog closed).
  bool ClosesTo(const std::string& key, const xgrab::Picture& before, std::size_t slack = 50u)
  {
    Keys(key);
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) < slack; }, 30s).width > 0;
  }
  // The status bar of the main window as the program places it on a 1024 x 768 screen (its
  // panes with the cursor's north and east coordinates among them).
  static std::vector<std::uint32_t> StatusRows(const xgrab::Picture& p)
  {
    const std::size_t top = 578, bottom = 598;
    if (static_cast<std::size_t>(p.height) < bottom)
      return {};
    return std::vector<std::uint32_t>(p.pixels.begin() + static_cast<std::ptrdiff_t>(top * p.width),
                                      p.pixels.begin() + static_cast<std::ptrdiff_t>(bottom * p.width));
  }
  // The cursor over the plan, at the same place each time, and the status bar once it has settled.
  std::vector<std::uint32_t> StatusWithCursor()
  {
    m_xvfb->XDo("mousemove 290 240");
    m_xvfb->XDo("mousemove 300 250");
    return StatusRows(Settled());
  }
};

} // namespace

TEST_F(UnitsPrintOnX, FeetChosenOnTheUnitsPageShowInTheStatusPanesAndLastIntoTheNextRun)
{
  const fs::path file = m_work / "units.qj3";
  ASSERT_TRUE(WritePlaneProject(file));
  auto program = Start(file);
  ASSERT_NE(program, nullptr);
  ASSERT_GT(Settled().width, 0);

  // Project > "Options...", its first item: the sheet opens on the Units page, whose first combo
  // (distances) has the focus. Home chooses metres.
  const xgrab::Picture plan = Settled();
  ASSERT_NO_FATAL_FAILURE(OpensWithCaption("alt+p", "Down", "Project options", "Project option5"));
  Keys("Home");
  ASSERT_TRUE(ClosesTo("Return", plan, 2000u)) << "the sheet did not close";
  const std::vector<std::uint32_t> metres = StatusWithCursor();
  ASSERT_FALSE(metres.empty());

  // Again: international feet, the third distance unit.
  ASSERT_NO_FATAL_FAILURE(OpensWithCaption("alt+p", "Down", "Project options", "Print setup"));
  Keys("Home Down Down");
  ASSERT_TRUE(ClosesTo("Return", plan, 2000u)) << "the sheet did not close";
  const std::vector<std::uint32_t> feet = StatusWithCursor();
  if (feet == metres)
    Shot("status-feet.ppm");
  EXPECT_NE(feet, metres) << "the status panes did not change with the unit";
  ExitProgram(*program);

  const fs::path parameters = SiteParameters(m_work);
  ASSERT_FALSE(parameters.empty()) << "no site parameters were written";
  EXPECT_EQ(HorizontalDistanceUnit(ReadAll(parameters)), 2) << "international feet are kept";

  // The next run shows feet at once.
  program = Start(file);
  ASSERT_NE(program, nullptr);
  ASSERT_GT(Settled().width, 0);
  const std::vector<std::uint32_t> again = StatusWithCursor();
  if (again != feet)
    Shot("status-next-run.ppm");
  EXPECT_EQ(again, feet) << "the next run does not show the feet of the last";
  ExitProgram(*program);
}

TEST_F(UnitsPrintOnX, TheCompanyOfPrintSetupReachesThePrintedPageAndTheCommentTheProject)
{
  const fs::path file = m_work / "print.qj3";
  ASSERT_TRUE(WritePlaneProject(file));
  const fs::path pdf = m_work / "page.pdf";
  auto program = Start(file, {"VELMORA_PRINT_PDF=" + pdf.string()});
  ASSERT_NE(program, nullptr);
  ASSERT_GT(Settled().width, 0);
  const xgrab::Picture plan = Settled();

  // File > "Print...", the sixth item, asks with the print dialog: Escape prints nothing.
  EXPECT_NO_FATAL_FAILURE(OpensWithCaption("alt+f", "Down Down Down Down Down Down", "Print", "Print setup"));
  EXPECT_TRUE(ClosesTo("Escape", plan, 2000u)) << "the print dialog did not close";
  EXPECT_FALSE(fs::exists(pdf)) << "a cancelled print wrote a page";
  // Its OK (Return) prints the page as it is.
  const auto printed = [&](const char* what) {
    std::error_code ignored;
    fs::remove(pdf, ignored);
    EXPECT_NO_FATAL_FAILURE(
        OpensWithCaption("alt+f", "Down Down Down Down Down Down", "Print", "Print setup"));
    Keys("Return");
    const bool written = testsupport::WaitFor(
        [&] { return fs::exists(pdf) && ReadAll(pdf).find("%%EOF") != std::string::npos; }, 60s, kLook);
    EXPECT_TRUE(written) << what << ": nothing was printed";
    return written ? ReadAll(pdf) : std::string();
  };
  const Page first = PageOf(printed("before"));
  ASSERT_GT(first.width, 0) << "no page image in the PDF";
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan, p) < 2000u; }, 30s).width, 0);
  // Printing again changes only what changes by itself (the printing time): its box is left
  // out of the comparison below.
  const Page again = PageOf(printed("once more"));
  Box4 byItself;
  DifferingPixels(first, again, Box4{}, &byItself);

  // File > "Print Setup...", the eighth item: the company and the comment typed in.
  ASSERT_NO_FATAL_FAILURE(OpensWithCaption("alt+f", "Down Down Down Down Down Down Down Down", "Print setup",
                                           "Project options"));
  XDo("type --delay 5 'North Ridge Earthworks'");
  Keys("Tab");
  Keys("ctrl+a");
  XDo("type --delay 5 'Stage two'");
  // The comment is a multi-line edit that keeps Return: OK by Tab Tab Tab (fonts, OK) and space.
  Keys("Tab Tab Tab");
  ASSERT_TRUE(ClosesTo("space", plan, 2000u)) << "the dialog did not close";

  const Page second = PageOf(printed("after"));
  ASSERT_GT(second.width, 0);
  Box4 changed;
  const std::size_t typed = DifferingPixels(again, second, byItself, &changed);
  EXPECT_GT(typed, 200u) << "the company and comment did not reach the printed page";
  EXPECT_GT(changed.top, second.height / 2) << "the texts are not in the title block at the foot of the page";

  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Description(), CString(L"Stage two"));
  ExitProgram(*program);
}
