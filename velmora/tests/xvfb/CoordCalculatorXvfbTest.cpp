// The running program on a private X server (Xvfb), started on a project: Tools > Utilities >
// "Coordinate calculator..." opens the calculator (known by the caption of the program's active
// window), a catalogue projection is chosen in its tree and a WGS84 position typed into it is
// converted, and the report it saves holds the grid coordinates of that position.
#include "project/QJ3File.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CoordCalculatorOnX : public xvfbprogram::ProgramOnX {
protected:
  static std::vector<std::string> Lines(const fs::path& file)
  {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
};

} // namespace

TEST_F(CoordCalculatorOnX, TheMenuOpensTheCalculatorAndATypedConversionIsInItsReport)
{
  // The catalogue as installed beside the program.
  const fs::path catalogue = m_work / "bin" / "CoordSys";
  std::error_code error;
  fs::copy(fs::path(VELMORA_PROGRAM).parent_path() / "CoordSys", catalogue, fs::copy_options::recursive,
           error);
  ASSERT_FALSE(error) << error.message();

  const fs::path site = m_work / "site.qj3";
  {
    CQJ3File project;
    project.SetName(CString(L"site"));
    ASSERT_TRUE(project.Write(site.wstring().c_str(), nullptr) != 0);
  }
  auto program = std::make_unique<testsupport::ChildProcess>(
      std::vector<std::string>{m_folder.Program().string(), site.string()}, m_folder.Environment(m_display));
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  ASSERT_GT(Settled().width, 0);
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c.rfind("Velmora", 0) == 0; }))
      << ActiveCaption();

  // Tools > Utilities > "Coordinate calculator...".
  const xgrab::Picture before = Settled();
  ASSERT_TRUE(xvfbprogram::PressUntil(
      [&] { Keys("alt+s"); },
      [&] {
        return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 15s).width >
               0;
      }))
      << "the Tools menu did not open";
  Keys("Down Right Down Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Coordinate calculator"; }))
      << "the active window is \"" << ActiveCaption() << "\"";

  // The focus starts in the projection tree: the first region (Australia), its first group
  // (MGA2020) and that group's first zone (49, central meridian 111 E, false north 10000 km).
  Keys("Home Right Down Right Down");
  // The WGS84 latitude is the seventh stop after the tree, the longitude and height every second
  // one (the local-datum edits between them are read-only). Latitudes and longitudes are typed
  // as degrees, minutes and seconds; the height in the display unit.
  Keys("Tab Tab Tab Tab Tab Tab Tab");
  XDo("type --delay 5 -- '-30'");
  Keys("Tab Tab");
  XDo("type --delay 5 '111'");
  Keys("Tab Tab");
  XDo("type --delay 5 '100'");
  // Return presses the default button, Convert; then Save is the seventh stop on.
  Keys("Return");
  Keys("Tab Tab Tab Tab Tab Tab Tab space");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return !c.empty() && c != "Coordinate calculator"; }))
      << "no save dialog came up";
  const fs::path report = m_work / "calc.txt";
  std::string typePath = "type --delay 5 '";
  typePath += report.string();
  typePath += "'";
  XDo(typePath);
  Keys("Return");
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(report); }, 60s, kLook)) << "no report was saved";
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Coordinate calculator"; }));
  Keys("Escape");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c.rfind("Velmora", 0) == 0; }))
      << ActiveCaption();
  program->Stop();

  const std::vector<std::string> lines = Lines(report);
  const auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("Projection: MGA2020-Zone 49")) << lines.size();
  EXPECT_TRUE(has("Datum: GDA2020"));
  // The grid lines: north first, then east, then the elevation, in the display unit (metres, or
  // one of the two feet). The reference (the engine's own pipeline tool): 30 S 111 E lies at
  // east 500000.000 m, north 6681214.648 m; the elevation is the height typed.
  const auto value = [&](const std::string& label, std::string& unit) {
    for (const std::string& line : lines)
      if (line.rfind(label, 0) == 0) {
        std::size_t end = line.size();
        while (end > 0 && !std::isdigit(static_cast<unsigned char>(line[end - 1])))
          --end;
        unit = line.substr(end);
        return std::stod(line.substr(label.size(), end - label.size()));
      }
    return -1.0;
  };
  std::string northUnit, eastUnit, elevationUnit;
  const double north = value("North:", northUnit), east = value("East:", eastUnit);
  const double elevation = value("Elevation:", elevationUnit);
  EXPECT_EQ(elevation, 100.0);
  ASSERT_EQ(northUnit, eastUnit);
  bool matched = false;
  for (const double metres : {1.0, 0.3048, 1200.0 / 3937.0})
    if ((northUnit == "m") == (metres == 1.0))
      matched = matched || (std::abs(north * metres - 6681214.648) < 0.002 &&
                            std::abs(east * metres - 500000.0) < 0.002);
  EXPECT_TRUE(matched) << "north " << north << ", east " << east << " " << northUnit;
}
