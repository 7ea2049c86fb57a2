// The new polyline dialog: closing a ring of digitised vertices, the default elevation on every
// vertex, the chosen layer, and the refusals, on the program's own template with real input.
#include "velmora/dialogs/FeatureLineDlg.h"

#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"

namespace {

class FeatureLine : public velmora::test::PolylineDialogFixture {
protected:
  std::vector<geo_nee> Vertices(std::uint16_t layer, std::uint16_t p)
  {
    return qj3_test::Vertices(f, layer, p);
  }
  void Prepare(CFeatureLineDlg& dialog, std::uint16_t layer, bool useDefault, std::vector<geo_nee> vertices)
  {
    dialog.m_project = &f;
    dialog.m_layer = layer;
    dialog.m_useDefaultElevation = useDefault;
    dialog.m_vertices = std::move(vertices);
  }

  CQJ3File f;
  std::uint16_t first = f.CreateNewLayer(CString(L"First"), 1, nullptr, nullptr);
  std::uint16_t second = f.CreateNewLayer(CString(L"Second"), 2, nullptr, nullptr);
};

} // namespace

// The last vertex closes the ring when it equals the first to half a millimetre in each
// coordinate and there are three or more: it is left out and the polyline is closed.
TEST_F(FeatureLine, ALastVertexOnTheFirstClosesTheRing)
{
  const struct {
    const char* what;
    std::vector<geo_nee> vertices;
    bool closed;
    std::size_t count;
  } cases[] = {
      {"back on the first", {{0, 0, 5}, {10, 0, 5}, {0, 0, 5}}, true, 2},
      {"within 0.0004 in each", {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0.0004, -0.0004, 5.0004}}, true, 3},
      {"0.001 off in elevation only", {{0, 0, 5}, {10, 0, 5}, {0, 0, 5.001}}, false, 3},
      {"0.001 off in north only", {{0, 0, 5}, {10, 0, 5}, {0.001, 0, 5}}, false, 3},
      {"two vertices on one spot", {{0, 0, 5}, {0, 0, 5}}, false, 2},
      {"one vertex", {{3, 4, 5}}, false, 1},
  };
  for (const auto& c : cases) {
    const std::uint16_t p = CFeatureLineDlg::AddPolyline(f, first, c.vertices, GEO_UNSET);
    ASSERT_NE(p, 0xFFFF) << c.what;
    EXPECT_EQ(f.PLineClosed(first, p) != 0, c.closed) << c.what;
    const std::vector<geo_nee> made = Vertices(first, p);
    ASSERT_EQ(made.size(), c.count) << c.what;
    for (std::size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i].north, c.vertices[i].north) << c.what << " " << i;
      EXPECT_EQ(made[i].elev, c.vertices[i].elev) << c.what << " " << i; // their own elevations
      EXPECT_EQ(f.PLineBulge(first, p, static_cast<std::uint16_t>(i)), 0.0) << c.what;
    }
  }
  EXPECT_EQ(CFeatureLineDlg::AddPolyline(f, first, {}, GEO_UNSET), 0xFFFF);
  EXPECT_EQ(f.NumberOfPLines(first, 1), 6);
}

// Digitised vertices: the elevation edit shows; an empty one is refused with the stop icon and
// nothing added; 0 is accepted and put on every vertex, on the layer chosen in the list.
TEST_F(FeatureLine, DefaultElevationGoesOnEveryVertexAndMustBeGiven)
{
  CFeatureLineDlg dialog;
  Prepare(dialog, first, true, {{0, 0, 7.5}, {10, 0, -3}, {10, 10, 12}});
  bool shown = false;
  std::size_t polylinesAfterRefusal = 99;
  const INT_PTR result = RunModal(dialog, {[&] {
                                             shown = ::IsWindowVisible(Item(IDC_FL_ELEVATION)) &&
                                                     ::IsWindowVisible(Item(IDC_FL_ELEVATION_LABEL));
                                             Press(IDOK);
                                           },
                                           [&] {
                                             polylinesAfterRefusal = f.NumberOfPLines(first, 1);
                                             ::SendMessageW(Item(IDC_FL_LAYER), CB_SETCURSEL, 1, 0);
                                             Type(IDC_FL_ELEVATION, L"0");
                                           },
                                           [&] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(shown);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Null value not allowed");
  EXPECT_EQ(icons[0], UINT(MB_ICONSTOP));
  EXPECT_EQ(polylinesAfterRefusal, 0u);
  EXPECT_EQ(dialog.m_layer, second);
  EXPECT_EQ(dialog.m_elevation.m_value, 0.0);
  EXPECT_EQ(f.NumberOfPLines(first, 1), 0);
  ASSERT_EQ(f.NumberOfPLines(second, 1), 1);
  const std::vector<geo_nee> made = Vertices(second, 0);
  ASSERT_EQ(made.size(), 3u);
  for (const geo_nee& v : made)
    EXPECT_EQ(v.elev, 0.0);
  EXPECT_EQ(made[2].east, 10.0);
}

// Selected points carry their own elevations: the edit and its label are hidden and OK takes
// the vertices as they are; a typed elevation would have no say.
TEST_F(FeatureLine, SelectedPointsKeepTheirOwnElevations)
{
  CFeatureLineDlg dialog;
  Prepare(dialog, second, false, {{0, 0, 7.5}, {10, 0, -3}});
  bool hidden = false;
  std::wstring layerShown;
  const INT_PTR result = RunModal(dialog, {[&] {
                                    hidden = !::IsWindowVisible(Item(IDC_FL_ELEVATION)) &&
                                             !::IsWindowVisible(Item(IDC_FL_ELEVATION_LABEL));
                                    layerShown = Text(IDC_FL_LAYER);
                                    Press(IDOK);
                                  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(layerShown, L"Second"); // the given layer preselected
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(f.NumberOfPLines(second, 1), 1);
  const std::vector<geo_nee> made = Vertices(second, 0);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].elev, 7.5);
  EXPECT_EQ(made[1].elev, -3.0);
}

// No layer chosen, or none to choose: OK is refused and nothing is added.
TEST_F(FeatureLine, OkWithoutALayerIsRefused)
{
  CQJ3File empty;
  for (bool layers : {true, false}) {
    messages.clear();
    CFeatureLineDlg dialog;
    Prepare(dialog, first, false, {{0, 0, 0}, {10, 0, 0}});
    if (!layers)
      dialog.m_project = &empty;
    const INT_PTR result =
        RunModal(dialog, {[&] {
                            if (layers)
                              ::SendMessageW(Item(IDC_FL_LAYER), CB_SETCURSEL, WPARAM(-1), 0);
                            Press(IDOK);
                          },
                          [&] { Press(IDCANCEL); }});
    EXPECT_EQ(result, IDCANCEL) << layers;
    ASSERT_EQ(messages.size(), 1u) << layers;
    EXPECT_EQ(messages[0], L"Null value not allowed");
  }
  EXPECT_EQ(f.NumberOfPLines(first, 1) + f.NumberOfPLines(second, 1), 0);
}
