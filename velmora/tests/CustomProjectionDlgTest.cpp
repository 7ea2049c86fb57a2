// The custom projection and custom datum dialogs, run modally from the program's templates on a
// headless screen: the rows of each projection type and their in-place edits, the checks of OK,
// the custom datum in the datum list, and what the dialogs hand to the coordinate-system
// catalogue (a recording one, and the real one over a private catalogue folder).
#include "velmora/dialogs/CustomProjectionDlg.h"

#include "morvath/ProjectionFactory.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "platform/mfc/WinApp.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/CustomProjectionResource.h"
#include "velmora/tests/TestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kArcSecond = kDegree / 3600.0;

struct AddedProjection {
  std::wstring name, region, type;
  std::vector<double> parameters;
  std::wstring datum, note;
};
struct AddedDatum {
  std::wstring name;
  std::vector<double> values; // dx dy dz rx ry rz scale
  std::wstring ellipsoid, note;
};

// A catalogue that answers from its lists and records what it is handed, in order.
class RecordingCatalogue : public CustomProjectionCatalogue {
public:
  std::vector<CString> datums = {L"wgs84", L"ED50", L"NAD83", L"WGS84", L"airy"};
  std::vector<CString> ellipsoids = {L"GRS80", L"WGS84", L"Airy1830"};
  std::set<std::wstring> predefinedProjections = {L"UTM1N"};
  std::set<std::wstring> userProjections = {L"SiteGrid"};
  std::set<std::wstring> predefinedDatums = {L"ED50"};
  std::set<std::wstring> userDatums = {L"MyDatum"};
  bool datumFails = false;
  bool projectionFails = false;
  std::vector<AddedProjection> projections;
  std::vector<AddedDatum> addedDatums;
  std::vector<std::string> calls;

  std::vector<CString> DatumNames() const override { return datums; }
  std::vector<CString> EllipsoidNames() const override { return ellipsoids; }
  bool ProjectionExists(const CString& n) const override
  {
    return predefinedProjections.count(n.GetString()) || userProjections.count(n.GetString());
  }
  bool IsUserProjection(const CString& n) const override { return userProjections.count(n.GetString()) > 0; }
  bool DatumExists(const CString& n) const override
  {
    return predefinedDatums.count(n.GetString()) || userDatums.count(n.GetString());
  }
  bool IsUserDatum(const CString& n) const override { return userDatums.count(n.GetString()) > 0; }
  bool AddDatum(const CString& name, const double* shifts, const double* rotations, double scale,
                const CString& ellipsoid, const CString& note) override
  {
    calls.push_back("datum");
    addedDatums.push_back({name.GetString(),
                           {shifts[0], shifts[1], shifts[2], rotations[0], rotations[1], rotations[2], scale},
                           ellipsoid.GetString(),
                           note.GetString()});
    return !datumFails;
  }
  bool AddProjection(const CString& name, const CString& region, const CString& type, int count,
                     const double* parameters, const CString& datum, const CString& note) override
  {
    calls.push_back("projection");
    projections.push_back({name.GetString(), region.GetString(), type.GetString(),
                           std::vector<double>(parameters, parameters + count), datum.GetString(),
                           note.GetString()});
    return !projectionFails;
  }
};

HWND ActiveItem(int id)
{
  return ::GetDlgItem(::GetActiveWindow(), id);
}

std::wstring TextOf(HWND window)
{
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

std::vector<std::wstring> ComboItems(HWND combo)
{
  std::vector<std::wstring> items;
  const int n = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    wchar_t text[256] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.emplace_back(text);
  }
  return items;
}

std::wstring ComboSelection(HWND combo)
{
  const int i = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (i < 0)
    return L"<none>";
  wchar_t text[256] = {};
  ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
  return text;
}

class CustomProjection : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    platform::gui::ResetInputState();
    saved = CQuantityUnits::LocalInstance();
    CQuantityUnits& units = *CQuantityUnits::Instance();
    units.EnablePopUps(0);
    units.SetHorizontalDistance(hdist_Meters);
    units.SetDistancePrecision(prec_3dp);
    units.SetAngles(angles_Degrees);
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      messages.emplace_back(text ? text : L"");
      if (answers.empty())
        return IDOK;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
    dialog.m_pCatalogue = &catalogue;
  }
  void TearDown() override
  {
    platform::mfc::SetMessageBoxHook(nullptr);
    platform::gui::ResetInputState();
    *CQuantityUnits::Instance() = *saved;
    CQuantityUnits::DestroyLocalInstance(saved);
  }

  // Runs the steps while the dialog is up; returns what DoModal returned.
  INT_PTR Run(const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = dialog.DoModal();
    EXPECT_FALSE(script.GaveUp());
    return result;
  }
  // Steps that name the projection, choose its type and press OK.
  std::vector<std::function<void()>> Define(const wchar_t* name, const wchar_t* region, int type)
  {
    return {[=] {
              ::SetDlgItemTextW(dialog.m_hWnd, IDC_CPRJ_NAME, name);
              ::SetDlgItemTextW(dialog.m_hWnd, IDC_CPRJ_REGION, region);
              ChooseType(type);
            },
            [this] { Press(IDOK); }};
  }
  void ChooseType(int type)
  {
    dialog.m_type.SetCurSel(type);
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CPRJ_TYPE, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(dialog.m_type.m_hWnd));
  }
  static void Press(int id)
  {
    HWND active = ::GetActiveWindow();
    ::SendMessageW(active, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(active, id)));
  }
  std::vector<std::wstring> Cells(int column)
  {
    std::vector<std::wstring> rows;
    for (int i = 0; i < dialog.m_parameters.GetItemCount(); ++i)
      rows.emplace_back(dialog.m_parameters.GetItemText(i, column).GetString());
    return rows;
  }
  int SelectedRow() { return dialog.m_parameters.GetNextItem(-1, LVNI_SELECTED); }
  // The in-place edit open over the parameter list, null when none is.
  static HWND ValueEdit(CCustomProjectionDlg& d) { return ::GetDlgItem(d.m_parameters.m_hWnd, IDC_CPRJ_VALUE_EDIT); }

  CQuantityUnits* saved = nullptr;
  RecordingCatalogue catalogue;
  CCustomProjectionDlg dialog;
  std::vector<std::wstring> messages;
  std::deque<int> answers;
};

} // namespace

// ----- Opening and rows -----------------------------------------------------------------------------

TEST_F(CustomProjection, OpensOnTransverseMercatorWithTheSortedDatumsAndWgs84Selected)
{
  std::wstring caption, type, datum;
  std::vector<std::wstring> types, datums;
  int selected = -2;
  Run({[&] {
         caption = TextOf(dialog.m_hWnd);
         types = ComboItems(dialog.m_type.m_hWnd);
         type = ComboSelection(dialog.m_type.m_hWnd);
         datums = ComboItems(dialog.m_datums.m_hWnd);
         datum = ComboSelection(dialog.m_datums.m_hWnd);
         selected = SelectedRow();
       },
       [] { Press(IDCANCEL); }});
  EXPECT_EQ(caption, L"Custom Projection Definitiion");
  EXPECT_EQ(types, (std::vector<std::wstring>{L"Transverse Mercator", L"Lambert Conformal Conic",
                                              L"Double Stereographic", L"Albers Equal Area", L"Cassini-Soldner",
                                              L"Oblique Mercator", L"Stereographic"}));
  EXPECT_EQ(type, L"Transverse Mercator");
  // Sorted without regard to case; of the two spellings the exact "WGS84" is selected.
  ASSERT_EQ(datums.size(), 5u);
  EXPECT_EQ(datums[0], L"airy");
  EXPECT_EQ(datums[1], L"ED50");
  EXPECT_EQ(datums[2], L"NAD83");
  EXPECT_EQ(datum, L"WGS84");
  EXPECT_EQ(selected, 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(catalogue.calls.empty()) << "Cancel hands nothing to the catalogue";
}

TEST_F(CustomProjection, WithoutCatalogueDatumsTheListIsEmptyAndOkUsesNoDatum)
{
  catalogue.datums.clear();
  std::vector<std::wstring> datums{L"x"};
  std::vector<std::function<void()>> steps = {[&] { datums = ComboItems(dialog.m_datums.m_hWnd); }};
  for (auto& s : Define(L"Empty", L"Here", 0))
    steps.push_back(s);
  EXPECT_EQ(Run(steps), IDOK);
  EXPECT_TRUE(datums.empty());
  EXPECT_EQ(messages, std::vector<std::wstring>{L"Parse of datums.xml failed."});
  ASSERT_EQ(catalogue.projections.size(), 1u);
  EXPECT_EQ(catalogue.projections[0].datum, L"");
}

TEST_F(CustomProjection, EachTypeShowsItsRowsWithTheDefaultValues)
{
  CQuantityUnits& u = *CQuantityUnits::Instance();
  wchar_t b[64];
  const std::wstring zeroLat = u.FormatLatitude(0.0, b, 64);
  const std::wstring zeroLon = u.FormatLongitude(0.0, b, 64);
  const std::wstring north = u.FormatLatitude(2 * kDegree, b, 64);
  const std::wstring south = u.FormatLatitude(-2 * kDegree, b, 64);
  const std::wstring zeroM = u.FormatHDistance(0.0, 3, b, 64);
  const std::wstring one = L"1.00000000";
  using Rows = std::vector<std::wstring>;
  const Rows conicLabels = {L"North standard parallel", L"South standard parallel", L"Origin latitude",
                            L"Origin longitude", L"Origin easting", L"Origin northing"};
  const Rows conicValues = {north, south, zeroLat, zeroLon, zeroM, zeroM};
  const Rows stereoLabels = {L"Origin latitude", L"Origin longitude", L"Scale", L"Origin easting", L"Origin northing"};
  const Rows stereoValues = {zeroLat, zeroLon, one, zeroM, zeroM};
  const struct {
    int type;
    Rows labels, values;
  } cases[] = {
      {0, {L"Central meridian", L"Scale", L"Origin latitude", L"Origin easting", L"Origin northing"},
       {zeroLon, one, zeroLat, zeroM, zeroM}},
      {1, conicLabels, conicValues},
      {2, stereoLabels, stereoValues},
      {3, conicLabels, conicValues},
      {4, {L"Origin latitude", L"Origin longitude", L"Axis Azimuth", L"Origin easting", L"Origin northing"},
       {zeroLat, zeroLon, zeroLon, zeroM, zeroM}},
      {5, {L"Axis Azimuth", L"Scale", L"Origin latitude", L"Origin longitude", L"Origin easting", L"Origin northing"},
       {zeroLon, one, zeroLat, zeroLon, zeroM, zeroM}},
      {6, stereoLabels, stereoValues},
  };
  std::vector<std::function<void()>> steps;
  std::vector<Rows> labels(7), values(7);
  for (const auto& c : cases)
    steps.push_back([&, type = c.type] {
      ChooseType(type);
      labels[static_cast<std::size_t>(type)] = Cells(0);
      values[static_cast<std::size_t>(type)] = Cells(1);
    });
  steps.push_back([] { Press(IDCANCEL); });
  Run(steps);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(labels[static_cast<std::size_t>(c.type)], c.labels);
    EXPECT_EQ(values[static_cast<std::size_t>(c.type)], c.values);
  }
}

// ----- What OK hands to the catalogue ---------------------------------------------------------------

TEST_F(CustomProjection, OkHandsEachTypesCodeAndParametersInTheCataloguesOrder)
{
  // Every parameter a value of its own, so that the order shows.
  const double lat0 = 0.5, lon0 = -0.25, cm = 0.125, az = 0.75, north = 0.3, south = 0.1, n0 = 1000.5, e0 = 2000.25,
               k = 0.9996;
  using P = std::vector<double>;
  const struct {
    int type;
    const wchar_t* code;
    P parameters;
  } cases[] = {
      {0, L"TMERC", {cm, k, lat0, e0, n0}},
      {1, L"LC", {south, north, lon0, lat0, e0, n0}},
      {2, L"DSTER", {lat0, lon0, k, e0, n0}},
      {3, L"AlbersConic", {south, north, lon0, lat0, e0, n0}},
      {4, L"CASSINI", {lat0, lon0, az, e0, n0}},
      {5, L"OM", {az, k, lon0, lat0, e0, n0}},
      {6, L"STER", {lat0, lon0, k, e0, n0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    RecordingCatalogue recording;
    CCustomProjectionDlg d;
    d.m_pCatalogue = &recording;
    d.m_originLatitude = lat0;
    d.m_originLongitude = lon0;
    d.m_centralMeridian = cm;
    d.m_axisAzimuth = az;
    d.m_northParallel = north;
    d.m_southParallel = south;
    d.m_originNorthing = n0;
    d.m_originEasting = e0;
    d.m_scale = k;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_NAME, L"Pit grid");
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_REGION, L"North");
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_NOTE, L"stage 2");
                  d.m_type.SetCurSel(c.type);
                  ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CPRJ_TYPE, CBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(d.m_type.m_hWnd));
                  // Another datum than the default.
                  d.m_datums.SelectString(-1, L"ED50");
                },
                [] { Press(IDOK); }});
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    ASSERT_EQ(recording.projections.size(), 1u);
    const AddedProjection& p = recording.projections[0];
    EXPECT_EQ(p.name, L"Pit grid");
    EXPECT_EQ(p.region, L"North");
    EXPECT_EQ(p.type, c.code);
    EXPECT_EQ(p.parameters, c.parameters);
    EXPECT_EQ(p.datum, L"ED50");
    EXPECT_EQ(p.note, L"stage 2");
    EXPECT_TRUE(recording.addedDatums.empty());
  }
}

TEST_F(CustomProjection, StandardParallelsMustBeMoreThanAnArcSecondApartAndScalePositive)
{
  const struct {
    const char* what;
    int type;
    double north, south, scale;
    const wchar_t* refusal; // null: accepted
  } cases[] = {
      {"defaults of plus and minus two degrees", 1, 2 * kDegree, -2 * kDegree, 1.0, nullptr},
      {"equal", 1, 0.7, 0.7, 1.0, L"North and south standard parallels cannot be the same."},
      {"under a second apart", 3, 0.7, 0.7 + 0.9 * kArcSecond, 1.0,
       L"North and south standard parallels cannot be the same."},
      {"just over a second apart", 3, 0.7 + 1.01 * kArcSecond, 0.7, 1.0, nullptr},
      {"parallels of a type without them", 0, 0.7, 0.7, 1.0, nullptr},
      {"scale zero", 0, 0.7, 0.7, 0.0, L"Scale must be greater than 0."},
      {"scale negative, oblique", 5, 0.7, 0.1, -1.0, L"Scale must be greater than 0."},
      {"scale zero, stereographic", 6, 0.7, 0.1, 0.0, L"Scale must be greater than 0."},
      {"scale zero, Cassini has no check", 4, 0.7, 0.7, 0.0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingCatalogue recording;
    CCustomProjectionDlg d;
    d.m_pCatalogue = &recording;
    d.m_northParallel = c.north;
    d.m_southParallel = c.south;
    d.m_scale = c.scale;
    messages.clear();
    bool stillOpen = false;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_NAME, L"P");
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_REGION, L"R");
                  d.m_type.SetCurSel(c.type);
                  ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CPRJ_TYPE, CBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(d.m_type.m_hWnd));
                },
                [] { Press(IDOK); },
                [&] {
                  stillOpen = ::IsWindow(d.m_hWnd) && ::IsWindowVisible(d.m_hWnd);
                  if (stillOpen)
                    Press(IDCANCEL);
                }});
    const INT_PTR result = d.DoModal();
    EXPECT_FALSE(script.GaveUp());
    if (c.refusal) {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_TRUE(stillOpen);
      EXPECT_EQ(messages, std::vector<std::wstring>{c.refusal});
      EXPECT_TRUE(recording.calls.empty());
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(recording.projections.size(), 1u);
    }
  }
}

TEST_F(CustomProjection, NamesAreCheckedBeforeTheCatalogueIsChanged)
{
  const struct {
    const char* what;
    const wchar_t* name;
    const wchar_t* region;
    std::deque<int> answers;
    std::vector<std::wstring> messages;
    bool added;
  } cases[] = {
      {"no name", L"", L"R", {}, {L"Name field must not be empty."}, false},
      {"no region", L"N", L"", {}, {L"Region field must not be empty."}, false},
      {"predefined", L"UTM1N", L"R", {}, {L"UTM1N exists as a predefined projection. Please select a different name."},
       false},
      {"user, No", L"SiteGrid", L"R", {IDNO}, {L"SiteGrid exists in userprojections.xml. Would you like to overwrite it?"},
       false},
      {"user, Yes", L"SiteGrid", L"R", {IDYES},
       {L"SiteGrid exists in userprojections.xml. Would you like to overwrite it?"}, true},
      {"new", L"Fresh", L"R", {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingCatalogue recording;
    CCustomProjectionDlg d;
    d.m_pCatalogue = &recording;
    messages.clear();
    answers = c.answers;
    std::wstring nameAfter;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_NAME, c.name);
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_REGION, c.region);
                },
                [] { Press(IDOK); },
                [&] {
                  if (::IsWindow(d.m_hWnd)) {
                    nameAfter = TextOf(::GetDlgItem(d.m_hWnd, IDC_CPRJ_NAME));
                    Press(IDCANCEL);
                  }
                }});
    const INT_PTR result = d.DoModal();
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(result, c.added ? IDOK : IDCANCEL);
    EXPECT_EQ(recording.projections.size(), c.added ? 1u : 0u);
    if (!c.added)
      EXPECT_EQ(nameAfter, c.name) << "the refused dialog keeps what was entered";
  }
}

TEST_F(CustomProjection, AFailedWriteIsReportedAndKeepsTheDialogOpen)
{
  const struct {
    const char* what;
    bool datumFails, projectionFails;
    const wchar_t* message;
    std::vector<std::string> calls;
  } cases[] = {
      {"datum", true, false, L"Program failed to write userdatums.xml file.", {"datum"}},
      {"projection", false, true, L"Program failed to write userprojections.xml file.", {"datum", "projection"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingCatalogue recording;
    recording.datumFails = c.datumFails;
    recording.projectionFails = c.projectionFails;
    CCustomProjectionDlg d;
    d.m_pCatalogue = &recording;
    d.m_customDatumDefined = true;
    d.m_datumName = L"Local";
    messages.clear();
    bool stillOpen = false;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_NAME, L"P");
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_REGION, L"R");
                },
                [] { Press(IDOK); },
                [&] {
                  stillOpen = ::IsWindow(d.m_hWnd) != FALSE;
                  Press(IDCANCEL);
                }});
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(messages, std::vector<std::wstring>{c.message});
    EXPECT_EQ(recording.calls, c.calls);
  }
}
