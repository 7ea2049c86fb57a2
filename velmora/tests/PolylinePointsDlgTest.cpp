// Points along the selected polyline: where the vertex and interval rules put them, their names
// and elevations, and the dialog's controls, refusals and OK on the program's own template.
#include "velmora/dialogs/PolylinePointsDlg.h"

#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoTIN.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

using qj3_test::AddPolyline;
using qj3_test::V;

struct Made {
  std::wstring name;
  geo_nee at;
  std::uint32_t flags;
};

class PolylinePoints : public velmora::test::PolylineDialogFixture {
protected:
  std::vector<Made> Points()
  {
    std::vector<Made> out;
    for (std::uint32_t i = 0; i < f.NumberOfPoints(layer, 0); ++i) {
      CString name, description;
      CGeoPoint position;
      std::uint32_t flags = 0;
      std::uint64_t created = 0;
      std::uint8_t colour = 0;
      f.GetPoint(layer, i, name, description, position, flags, created, &colour, nullptr, nullptr);
      out.push_back({name.GetString(), f.PointNEZ(layer, i), flags});
    }
    return out;
  }
  // The stations (distances from the first vertex along north) of the points made.
  std::vector<double> Norths()
  {
    std::vector<double> out;
    for (const Made& m : Points())
      out.push_back(std::round(m.at.north * 1e6) / 1e6);
    return out;
  }
  void Select(std::uint16_t pline)
  {
    f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
    f.SelectPLine(layer, pline);
  }

  CQJ3File f;
  std::uint16_t other = f.CreateNewLayer(CString(L"Other"), 2, nullptr, nullptr);
  std::uint16_t layer = f.CreateNewLayer(CString(L"Edge"), 1, L"P7", nullptr);
};

} // namespace

// Straight polylines running north from the origin: the vertex rule, the interval rule and both,
// with a multiple on an interior vertex made by each rule and one on the last vertex made once.
TEST_F(PolylinePoints, VertexAndIntervalRulesPlaceThePointsInWalkingOrder)
{
  const struct {
    const char* what;
    std::vector<V> vertices;
    bool closed, atVertices, atInterval;
    double interval;
    std::vector<double> norths;
  } cases[] = {
      {"three vertices", {{0, 0, 0, 0}, {4, 0, 0, 0}, {10, 0, 0, 0}}, false, true, false, 0, {0, 4, 10}},
      {"closed triangle", {{0, 0, 0, 0}, {10, 0, 0, 0}, {5, 5, 0, 0}}, true, true, false, 0, {0, 10, 5, 0}},
      {"interval 3", {{0, 0, 0, 0}, {10, 0, 0, 0}}, false, false, true, 3, {0, 3, 6, 9}},
      {"interval 3 and vertices", {{0, 0, 0, 0}, {10, 0, 0, 0}}, false, true, true, 3, {0, 3, 6, 9, 10}},
      {"interval 5 and vertices", {{0, 0, 0, 0}, {10, 0, 0, 0}}, false, true, true, 5, {0, 5, 10}},
      {"interval 5 alone", {{0, 0, 0, 0}, {10, 0, 0, 0}}, false, false, true, 5, {0, 5}},
      {"interior vertex on a multiple",
       {{0, 0, 0, 0}, {5, 0, 0, 0}, {10, 0, 0, 0}},
       false,
       true,
       true,
       5,
       {0, 5, 5, 10}},
      {"interval longer than the line", {{0, 0, 0, 0}, {10, 0, 0, 0}}, false, true, true, 25, {0, 10}},
  };
  for (const auto& c : cases) {
    f.DeletePoints(layer, true);
    const std::uint16_t p = AddPolyline(f, layer, c.vertices, c.closed);
    EXPECT_EQ(CPolylinePointsDlg::AddPointsAlong(f, layer, p, c.atVertices, c.atInterval, c.interval, false),
              static_cast<int>(c.norths.size()))
        << c.what;
    std::vector<double> norths = Norths();
    EXPECT_EQ(norths, c.norths) << c.what;
    for (const Made& m : Points()) {
      EXPECT_EQ(m.name, L"") << c.what;
      EXPECT_EQ(m.flags & 0xF, 1u) << c.what; // an unnamed coordinate point
    }
  }
  EXPECT_EQ(f.NumberOfPoints(other, 0), 0u);
}

// Interval points between vertices at elevations 10 and 20, 10 m apart, rise 1 m per metre; on an
// arc they lie on its circle, the arc's length measured along it.
TEST_F(PolylinePoints, PointsFollowThePathInPlanAndElevation)
{
  const std::uint16_t slope = AddPolyline(f, layer, {{0, 0, 10, 0}, {10, 0, 20, 0}});
  CPolylinePointsDlg::AddPointsAlong(f, layer, slope, true, true, 1, false);
  const std::vector<Made> rising = Points();
  ASSERT_EQ(rising.size(), 11u);
  for (std::size_t i = 0; i < rising.size(); ++i) {
    EXPECT_NEAR(rising[i].at.north, double(i), 1e-6) << i;
    EXPECT_NEAR(rising[i].at.elev, 10.0 + double(i), 1e-6) << i;
  }

  // A half circle of radius 5 from (0, 0) to (10, 0) (length 5 pi): points every 4 m along the
  // arc, each as far from the start as its chord, 10 sin(s / 10), then the end vertex.
  f.DeletePoints(layer, true);
  const std::uint16_t arc = AddPolyline(f, layer, {{0, 0, 0, 1}, {10, 0, 0, 0}});
  CPolylinePointsDlg::AddPointsAlong(f, layer, arc, true, true, 4, false);
  const std::vector<Made> round = Points();
  ASSERT_EQ(round.size(), 5u);
  for (std::size_t i = 0; i < round.size(); ++i) {
    EXPECT_NEAR(std::hypot(round[i].at.north - 5.0, round[i].at.east), 5.0, 1e-4) << i;
    if (i > 0 && i < 4) {
      EXPECT_NEAR(std::hypot(round[i].at.north, round[i].at.east), 10.0 * std::sin(4.0 * double(i) / 10.0),
                  1e-4)
          << i;
    }
  }
  EXPECT_NEAR(round[4].at.north, 10.0, 1e-6);
}

// Points made along a polyline on a layer labelled with its cut to the current TIN have that cut
// as soon as they are added, not the text of a point off the surface.
TEST_F(PolylinePoints, MadePointsHaveTheirCutToTheTinAtOnce)
{
  f.SetLayerState(layer, f.LayerState(layer) | qjfile_LayerTinCut);
  const std::vector<geo_nee> corners = {{0, 0, 1}, {100, 0, 1},   {100, 100, 1},
                                        {0, 0, 1}, {100, 100, 1}, {0, 100, 1}};
  auto* tin = new CGeoTIN;
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(tin->CreateTriangles(2, corners.data(), nullptr, nullptr, &error, 0.0));
  f.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  f.SetCurrentTinIndex(0);
  // Off the TIN's diagonal, 4 m above it.
  const std::uint16_t line = AddPolyline(f, layer, {{10, 30, 5, 0}, {20, 30, 5, 0}});
  for (bool named : {false, true}) {
    f.DeletePoints(layer, true);
    ASSERT_EQ(CPolylinePointsDlg::AddPointsAlong(f, layer, line, true, false, 0, named), 2) << named;
    for (std::uint32_t i = 0; i < 2; ++i)
      EXPECT_NEAR(f.PointSurfaceCut(layer, i), 4.0, 1e-6) << named << " " << i;
  }
}

// Opening: the texts from the string table, the vertex box alone checked, the interval edit and
// the name disabled, the name showing the layer's next point name; each box enables its edit.
TEST_F(PolylinePoints, ControlsStartAsTheDialogOpensAndFollowTheirBoxes)
{
  const std::uint16_t p = AddPolyline(f, layer, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  Select(p);
  CPolylinePointsDlg dialog(&f, nullptr);
  struct {
    std::wstring caption, vertices, interval, numbers, from, name;
    bool checks[3];
    bool enabled[3], enabledAfter[3];
  } seen{};
  const INT_PTR result =
      RunModal(dialog, {[&] {
                          wchar_t caption[128] = {};
                          ::GetWindowTextW(::GetActiveWindow(), caption, 128);
                          seen.caption = caption;
                          seen.vertices = Text(IDC_PP_AT_VERTICES);
                          seen.interval = Text(IDC_PP_AT_INTERVAL);
                          seen.numbers = Text(IDC_PP_NUMBER);
                          seen.from = Text(IDC_PP_START_LABEL);
                          seen.name = Text(IDC_PP_START_NAME);
                          seen.checks[0] = Checked(IDC_PP_AT_VERTICES);
                          seen.checks[1] = Checked(IDC_PP_AT_INTERVAL);
                          seen.checks[2] = Checked(IDC_PP_NUMBER);
                          seen.enabled[0] = ::IsWindowEnabled(Item(IDC_PP_INTERVAL));
                          seen.enabled[1] = ::IsWindowEnabled(Item(IDC_PP_START_NAME));
                          seen.enabled[2] = ::IsWindowEnabled(Item(IDC_PP_START_LABEL));
                          Press(IDC_PP_AT_INTERVAL);
                        },
                        [&] { Press(IDC_PP_NUMBER); },
                        [&] {
                          seen.enabledAfter[0] = ::IsWindowEnabled(Item(IDC_PP_INTERVAL));
                          seen.enabledAfter[1] = ::IsWindowEnabled(Item(IDC_PP_START_NAME));
                          seen.enabledAfter[2] = ::IsWindowEnabled(Item(IDC_PP_START_LABEL));
                          Press(IDCANCEL);
                        }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(seen.caption, L"Convert polyline(s) to points");
  EXPECT_EQ(seen.vertices, L"Create pts at vertices");
  EXPECT_EQ(seen.interval, L"Create pts at interval");
  EXPECT_EQ(seen.numbers, L"Assign pt. numbers");
  EXPECT_EQ(seen.from, L"Starting from");
  EXPECT_EQ(seen.name, L"P7");
  EXPECT_TRUE(seen.checks[0]);
  EXPECT_FALSE(seen.checks[1]);
  EXPECT_FALSE(seen.checks[2]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(seen.enabled[i]) << i;
    EXPECT_TRUE(seen.enabledAfter[i]) << i;
  }
  EXPECT_EQ(f.NumberOfPoints(layer, 0), 0u); // Cancel adds nothing
}

// OK refuses no kind of point and an interval that is empty, 0 or negative with the stop icon,
// staying open and adding nothing; then an accepted interval adds the points.
TEST_F(PolylinePoints, OkRefusesMissingChoicesAndBadIntervals)
{
  const std::uint16_t p = AddPolyline(f, layer, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  Select(p);
  CPolylinePointsDlg dialog(&f, nullptr);
  std::vector<std::size_t> pointsAfterRefusals;
  auto refused = [&] { pointsAfterRefusals.push_back(f.NumberOfPoints(layer, 0)); };
  const INT_PTR result = RunModal(
      dialog, {[&] { Press(IDC_PP_AT_VERTICES); },                                // nothing checked
               [&] { Press(IDOK); }, refused, [&] { Press(IDC_PP_AT_INTERVAL); }, // interval empty
               [&] { Press(IDOK); }, refused, [&] { Type(IDC_PP_INTERVAL, L"0"); }, [&] { Press(IDOK); },
               refused, [&] { Type(IDC_PP_INTERVAL, L"-2"); }, [&] { Press(IDOK); }, refused,
               [&] { Type(IDC_PP_INTERVAL, L"2.5"); }, [&] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(messages.size(), 4u);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i], L"Null value not allowed") << i;
    EXPECT_EQ(icons[i], UINT(MB_ICONSTOP)) << i;
  }
  EXPECT_EQ(pointsAfterRefusals, (std::vector<std::size_t>{0, 0, 0, 0}));
  EXPECT_EQ(Norths(), (std::vector<double>{0, 2.5, 5, 7.5}));
}

// With "Assign pt. numbers" and A100, the points are named A100, A101... in the order they are
// made, as named points; the layer goes on from the name after the last.
TEST_F(PolylinePoints, NumberedPointsAreNamedFromTheStartingName)
{
  const std::uint16_t p = AddPolyline(f, layer, {{0, 0, 0, 0}, {5, 0, 0, 0}, {10, 0, 0, 0}});
  Select(p);
  CPolylinePointsDlg dialog(&f, nullptr);
  const INT_PTR result = RunModal(dialog, {[&] { Press(IDC_PP_AT_INTERVAL); }, [&] { Press(IDC_PP_NUMBER); },
                                           [&] { Type(IDC_PP_INTERVAL, L"5"); },
                                           [&] { Type(IDC_PP_START_NAME, L"A100"); }, [&] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(messages.empty());
  const std::vector<Made> made = Points();
  ASSERT_EQ(made.size(), 4u);
  const wchar_t* names[] = {L"A100", L"A101", L"A102", L"A103"};
  const double norths[] = {0, 5, 5, 10};
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i].name, names[i]) << i;
    EXPECT_NEAR(made[i].at.north, norths[i], 1e-9) << i;
    EXPECT_EQ(made[i].flags & 0xF, 9u) << i;
  }
  EXPECT_STREQ(f.NextPtName(layer), L"A104");
}
