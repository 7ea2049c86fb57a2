// The cut/fill plot from the running program on a private X server (Xvfb), driven with the
// keyboard: the current TIN of a project (the plane z = 100 + 0.1 east over 100 m by 100 m)
// compared with a surface file. A TIN file elsewhere says the surfaces do not overlap and opens
// nothing; a flat plane file at 100 opens a maximised plot with the cut/fill tool bar whose
// columns show the band of the model's value there; the plot saved as a CF3 file and opened
// again from File > Open shows the same colours at the same columns.
#include "project/QJ3File.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// TIN > "Compare current TIN surface" (fifth from the menu's end, before "View profile", "Merge all
// visible TIN surfaces", "TIN surfaces..." and "Options..."; Up from the closed menu wraps to the
// last) > its second item, "With 3D surface file (TN3, PL3, RD3)...".
constexpr const char* kCompareWithFile = "Up Up Up Up Up Right Down Down";

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr COLORREF kBackground = RGB(96, 0, 96); // a colour no text or band has
constexpr double kInterval = 3.048; // the plot's default band width

// A TIN of the plane z = 100 + 0.1 east over (0..size) × (0..size), an 11 × 11 grid of points.
CGeoTIN* SlopedTin(double size, double north0, double east0)
{
  std::vector<double> coordinates;
  const int n = 10;
  for (int r = 0; r <= n; ++r)
    for (int c = 0; c <= n; ++c) {
      const double east = east0 + size * c / n, north = north0 + size * r / n;
      coordinates.insert(coordinates.end(), {east, north, 100 + 0.1 * (east - east0)});
    }
  std::vector<int> triangles;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int a = r * (n + 1) + c, b = a + 1, d = a + n + 1, e = d + 1;
      triangles.insert(triangles.end(), {a, b, e, a, e, d});
    }
  auto* tin = new CGeoTIN;
  tin->SetBasicTINData(coordinates.data(), static_cast<std::uint32_t>(coordinates.size() / 3), triangles.data(),
                       static_cast<std::uint32_t>(triangles.size() / 3), nullptr);
  tin->SetName(L"Ground");
  return tin;
}

bool WriteProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"cutfill");
  project.AddTin(SlopedTin(100, 0, 0), 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

// The nine bands from the deepest fill to the deepest cut.
constexpr std::uint32_t kBandColours[9] = {0x0000AF, 0x0000FF, 0x008FFF, 0x00FFFF, 0x00FF00,
                                           0xFFFF00, 0xFF8F00, 0xFF0000, 0xAF0000};

// The colour of a value's band: one interval wide, bounded by the contour values, 0 green.
std::uint32_t BandColour(double value)
{
  const double w = value + 1e-10;
  const int band = static_cast<int>(std::floor(w / kInterval));
  return kBandColours[std::clamp(band + 4, 0, 8)];
}

class CutFillOnX : public xvfbprogram::ProgramOnX {
protected:
  // The 24 rows above the client area: the tool bar.
  static std::vector<std::uint32_t> ToolBarRows(const xgrab::Picture& p, const xvfbprogram::Box& client)
  {
    std::vector<std::uint32_t> rows;
    for (int y = std::max(0, client.top - 24); y < client.top; ++y)
      for (int x = 0; x < p.width; ++x)
        rows.push_back(p.At(x, y));
    return rows;
  }
  // The hand-over file in the program's temporary folder; empty when there is none.
  fs::path HandOverFile() const
  {
    for (const auto& entry : fs::recursive_directory_iterator(m_work / "tmp"))
      if (entry.path().filename() == "~cf1.cf3")
        return entry.path();
    return {};
  }
  // A screen on which the plot shows: a wide run of its cyan band.
  xgrab::Picture PlotShown()
  {
    return ScreenOnce(
        [&](const xgrab::Picture& p) {
          const xvfbprogram::Box cyan = xvfbprogram::ColourBox(p, 0x00FFFF);
          return !cyan.Empty() && cyan.right - cyan.left > 20 && cyan.bottom - cyan.top > 20;
        },
        60s);
  }
  // The columns of east 5, 15, ... 95 on the middle row of the plot. The extents put the TIN's
  // middle at the client area's centre (the box of the map background); the scale is the one the
  // view had when it fitted the extents, read from the drawn width of the bands.
  struct Column {
    double east;
    int x, y;
  };
  static xvfbprogram::Box Bands(const xgrab::Picture& p)
  {
    xvfbprogram::Box all;
    for (int b = 0; b < 9; ++b) {
      const xvfbprogram::Box box = xvfbprogram::ColourBox(p, kBandColours[b]);
      if (box.Empty())
        continue;
      all.left = std::min(all.left, box.left);
      all.top = std::min(all.top, box.top);
      all.right = std::max(all.right, box.right);
      all.bottom = std::max(all.bottom, box.bottom);
    }
    return all;
  }
  static std::vector<Column> Columns(const xgrab::Picture& p, std::uint32_t background)
  {
    const xvfbprogram::Box client = xvfbprogram::ColourBox(p, background);
    const xvfbprogram::Box bands = Bands(p);
    const int width = client.right - client.left, height = client.bottom - client.top;
    const double scale = (bands.right - bands.left + 1) / 100.0;
    std::vector<Column> columns;
    for (double east = 5; east < 100; east += 10)
      columns.push_back({east, client.left + static_cast<int>(std::lround(width / 2.0 + (east - 50) * scale)),
                         client.top + height / 2});
    return columns;
  }
};

} // namespace

TEST_F(CutFillOnX, AComparisonWithAPlaneFileOpensTheBandsAndTheSavedPlotReopensTheSame)
{
  xvfbprogram::PrivateRegistry registry(m_work / "registry.dat");
  ASSERT_TRUE(registry.Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  ASSERT_TRUE(
      registry.Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD, kBackground));
  const fs::path file = m_work / "cutfill.qj3";
  ASSERT_TRUE(WriteProject(file));
  const fs::path far = m_work / "far.tn3";
  {
    std::unique_ptr<CGeoTIN> elsewhere(SlopedTin(100, 5000, 5000));
    ASSERT_TRUE(elsewhere->Write(far.wstring().c_str(), nullptr));
  }
  const fs::path flat = m_work / "flat.pl3";
  {
    CGeoPlane plane;
    plane.SetFlatPlane(geo_nee{0, 0, 100});
    ASSERT_TRUE(plane.Write(flat.wstring().c_str(), nullptr));
  }
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  const std::uint32_t background = xvfbprogram::ScreenColour(kBackground);
  const xgrab::Picture plan = ScreenOnce([&](const xgrab::Picture& p) {
    const xvfbprogram::Box b = xvfbprogram::ColourBox(p, background);
    return !b.Empty() && b.right - b.left > 300 && b.top > 30;
  });
  ASSERT_GT(plan.width, 0) << "the plan did not show on its background";
  ASSERT_GT(Settled().width, 0);
  const std::string planCaption = ActiveCaption();

  // TIN > Compare current TIN surface > "With 3D surface file (TN3, PL3, RD3)...", its second item,
  // with the TIN file elsewhere: a message, and no plot.
  ASSERT_NO_FATAL_FAILURE(ChooseAndName("alt+t", kCompareWithFile, far));
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return !c.empty() && c != planCaption; }))
      << "no message for surfaces that do not overlap";
  const std::string messageCaption = ActiveCaption();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == planCaption; }))
      << "the message did not close: \"" << ActiveCaption() << "\"";
  const xgrab::Picture after = Settled();
  EXPECT_TRUE(xvfbprogram::ColourBox(after, 0x00FFFF).Empty()) << "a plot opened for surfaces that do not overlap";
  EXPECT_TRUE(HandOverFile().empty()) << "no model was handed over";

  // The same with the flat plane: the plot, maximised, with its own tool bar.
  ASSERT_NO_FATAL_FAILURE(ChooseAndName("alt+t", kCompareWithFile, flat));
  const xgrab::Picture shot = PlotShown();
  if (!shot.width)
    xvfbprogram::WritePpm(Settled(), m_work / "no-plot.ppm");
  ASSERT_GT(shot.width, 0) << "no plot of the comparison: \"" << ActiveCaption() << "\"";
  ASSERT_GT(Settled().width, 0);
  const xgrab::Picture plot = Settled();
  xvfbprogram::WritePpm(plot, m_work / "plot.ppm");
  const std::string plotCaption = ActiveCaption();
  EXPECT_NE(plotCaption, planCaption);
  EXPECT_NE(plotCaption, messageCaption);
  const xvfbprogram::Box client = xvfbprogram::ColourBox(plot, background);
  ASSERT_FALSE(client.Empty());
  EXPECT_NE(ToolBarRows(plot, client), ToolBarRows(plan, xvfbprogram::ColourBox(plan, background)))
      << "the project's tool bar still shows";
  const xvfbprogram::Box planClient = xvfbprogram::ColourBox(plan, background);
  // The plan's window is maximised: the plot's fills the same area.
  EXPECT_GE(client.right - client.left, (planClient.right - planClient.left) * 95 / 100) << "not maximised";
  EXPECT_GE(client.bottom - client.top, (planClient.bottom - planClient.top) * 95 / 100) << "not maximised";
  const xvfbprogram::Box bands = Bands(plot);
  EXPECT_NEAR((bands.left + bands.right) / 2.0, (client.left + client.right) / 2.0, 1.5) << "the plot is not centred";
  EXPECT_NEAR((bands.top + bands.bottom) / 2.0, (client.top + client.bottom) / 2.0, 1.5) << "the plot is not centred";

  // The model's values: existing (the plane) less design (the TIN), from the handed-over file.
  const fs::path handOver = HandOverFile();
  ASSERT_FALSE(handOver.empty()) << "no hand-over file in the program's temporary folder";
  CGeoCutFillTIN model;
  geotin_Error error{};
  ASSERT_TRUE(model.Read(handOver.wstring().c_str(), &error)) << error;
  CGeoTINIterator values(&model, 0.0);
  const std::vector<Column> columns = Columns(plot, background);
  for (const Column& c : columns) {
    CGeoPoint at(50.0, c.east, 0.0);
    const double value = values.Elevation(at);
    ASSERT_NEAR(std::fabs(value), 0.1 * c.east, 1e-6) << "east " << c.east;
    EXPECT_EQ(plot.At(c.x, c.y), BandColour(value)) << "east " << c.east << " at x " << c.x << ", value " << value;
  }

  // Saved as a CF3 file, closed, and opened again from File > Open: the same colours at the same
  // columns.
  const fs::path saved = m_work / "site.cf3";
  Keys("ctrl+s");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(plot, p) > 5000u; }).width, 0)
      << "no save dialog for the new plot";
  XDo("type --delay 5 '" + saved.string() + "'");
  Settled();
  Keys("Return");
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(saved) && fs::file_size(saved) > 0; }, 60s, kLook))
      << "the plot was not saved";
  CString name;
  ASSERT_NE(geocutfill_GetInternalName(saved.wstring().c_str(), name), 0);
  // The comparison named the model; a named TIN keeps its name when saved.
  EXPECT_EQ(name, model.Name().IsEmpty() ? CString(L"site") : model.Name());
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c.find("site") != std::string::npos; }))
      << "the saved plot's window is \"" << ActiveCaption() << "\"";
  ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
  Keys("c");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == planCaption; }))
      << "the plot did not close: \"" << ActiveCaption() << "\"";
  ASSERT_NO_FATAL_FAILURE(ChooseAndName("alt+f", "Down Down", saved));
  const xgrab::Picture reopened = PlotShown();
  ASSERT_GT(reopened.width, 0) << "the saved plot did not open";
  ASSERT_GT(Settled().width, 0);
  const xgrab::Picture again = Settled();
  xvfbprogram::WritePpm(again, m_work / "reopened.ppm");
  const std::vector<Column> reopenedColumns = Columns(again, background);
  ASSERT_EQ(reopenedColumns.size(), columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(reopenedColumns[i].x, columns[i].x);
    EXPECT_EQ(again.At(reopenedColumns[i].x, reopenedColumns[i].y), plot.At(columns[i].x, columns[i].y))
        << "east " << columns[i].east;
  }

  ExitProgram(program);
}
