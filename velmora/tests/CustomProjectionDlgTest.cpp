// The custom projection and custom datum dialogs, run modally from the program's templates on a
// headless screen: the rows of each projection type and their in-place edits, the checks of OK,
// the custom datum in the datum list, and what the dialogs hand to the coordinate-system
// catalogue (a recording one, and the real one over a private catalogue folder).
#include "velmora/dialogs/CustomProjectionDlg.h"

#include "morvath/ProjectionFactory.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/WinApp.h"
#include "testsupport/FileSizeLimit.h"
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
// The parameters must match those of the linked definition, since a mismatch here compiles and
// fails only at link time.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// Radians per degree. The dialogs' angle members hold radians, so 46.5 degrees is written 46.5 *
// kDegree, about 0.8116, and dividing by kDegree turns a member back into degrees.
constexpr double kDegree = std::numbers::pi / 180.0;
// About 4.85e-6 radians, the scale on which the check of the standard parallels is probed from
// both sides.
constexpr double kArcSecond = kDegree / 3600.0;

// One AddProjection call as the dialog made it. Text and parameters are owned copies, so they can
// be compared after DoModal has returned and the caller's buffers are gone. AddProjection fills it
// by position, so the order of the members matters.
struct AddedProjection {
  std::wstring name, region, type;
  std::vector<double> parameters;
  std::wstring datum, note;
};
// One AddDatum call, with the shifts, the rotations and the scale flattened into a single vector.
// It is filled by position, like AddedProjection.
struct AddedDatum {
  std::wstring name;
  std::vector<double> values; // dx dy dz rx ry rz scale
  std::wstring ellipsoid, note;
};

// A catalogue that answers from its lists and records what it is handed, in order.
class RecordingCatalogue : public CustomProjectionCatalogue {
public:
  // Out of order on purpose for the checks: sorting has to move "airy" to the front, and the two
  // spellings of WGS84 show whether the default selection looks for the exact one.
  std::vector<CString> datums = {L"wgs84", L"ED50", L"NAD83", L"WGS84", L"airy"};
  std::vector<CString> ellipsoids = {L"GRS80", L"WGS84", L"Airy1830"};
  // A name in a predefined set exists without being a user's, which the dialogs refuse outright. A
  // name in a user set exists and is the user's, which leads to the overwrite question instead.
  std::set<std::wstring> predefinedProjections = {L"UTM1N"};
  std::set<std::wstring> userProjections = {L"SiteGrid"};
  std::set<std::wstring> predefinedDatums = {L"ED50"};
  std::set<std::wstring> userDatums = {L"MyDatum"};
  // A failing call is still recorded before it returns false, so a test can see how far OK got.
  bool datumFails = false;
  bool projectionFails = false;
  std::vector<AddedProjection> projections;
  std::vector<AddedDatum> addedDatums;
  // Both kinds of addition in one sequence, which the two separate lists could not show: a custom
  // datum has to reach the catalogue before the projection that names it. Removals are kept out of
  // it, in removedDatums.
  std::vector<std::string> calls;

  std::vector<CString> DatumNames() const override { return datums; }
  std::vector<CString> EllipsoidNames() const override { return ellipsoids; }
  // True for predefined and user names alike; the dialog needs IsUserProjection as well to tell
  // the two apart.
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
  // Takes three shifts and three rotations through bare pointers, so both arrays must hold at
  // least three values. A datum with dx 1.5, rz -0.25 and scale 1.00001 is recorded as {1.5, 0, 0,
  // 0, 0, -0.25, 1.00001}. The name is not put into userDatums, so DatumExists answers as before.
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
  // Copies exactly count values, so the length of the recorded vector also shows how many
  // parameters the dialog passed for the type.
  bool AddProjection(const CString& name, const CString& region, const CString& type, int count,
                     const double* parameters, const CString& datum, const CString& note) override
  {
    calls.push_back("projection");
    projections.push_back({name.GetString(), region.GetString(), type.GetString(),
                           std::vector<double>(parameters, parameters + count), datum.GetString(),
                           note.GetString()});
    return !projectionFails;
  }
  bool RemoveDatum(const CString& name) override
  {
    removedDatums.emplace_back(name.GetString());
    return true;
  }
  // Filled by RemoveDatum alone, so that calls still reads {"datum", "projection"} when a removal
  // follows the failed projection.
  std::vector<std::wstring> removedDatums;
};

// Looks in the active window, which is the datum dialog while that is open over the projection
// dialog. The two share control ids such as IDC_CPRJ_NAME, so the window searched decides which
// field is reached.
HWND ActiveItem(int id)
{
  return ::GetDlgItem(::GetActiveWindow(), id);
}

// Reads at most 255 characters; the zeroed buffer makes the result an empty string when there is
// no text to get.
std::wstring TextOf(HWND window)
{
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// CB_GETLBTEXT takes no buffer length, so the items must stay under 256 characters. A failed count
// comes back as -1, which skips the loop and gives an empty list. Some callers therefore start
// from a list holding "x", to tell an empty combo from a step that did not run.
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

// Holds a dialog wired to a recording catalogue and replaces message boxes with a hook. The tests
// queue steps that run while DoModal is on the stack, then compare what the steps read with what
// the catalogue and the hook recorded. Tests that loop over cases build a dialog of their own for
// each one and share only the hook, messages and answers.
class CustomProjection : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    platform::gui::ResetInputState();
    // The units object is shared by the whole process, so its state is copied before the changes
    // below and put back by TearDown. Otherwise the units would leak into later tests.
    saved = CQuantityUnits::LocalInstance();
    CQuantityUnits& units = *CQuantityUnits::Instance();
    units.EnablePopUps(0);
    // Metres, three decimals and plain degrees fix how values are shown and how typed text is
    // read: "12.5" in a latitude row means 12.5 degrees, and "250" in an easting row means 250
    // metres.
    units.SetHorizontalDistance(hdist_Meters);
    units.SetDistancePrecision(prec_3dp);
    units.SetAngles(angles_Degrees);
    // Answers in place of a real message box, which would wait for a user. Each text is recorded,
    // a null one as empty, and the answer is the front of the queue, or IDOK once the queue is
    // empty. The overwrite questions therefore need a queued IDYES or IDNO.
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
    // The hook captures this fixture, so it has to be gone before the fixture is.
    platform::mfc::SetMessageBoxHook(nullptr);
    platform::gui::ResetInputState();
    *CQuantityUnits::Instance() = *saved;
    // Destroyed only after its contents have been copied back on the line above.
    CQuantityUnits::DestroyLocalInstance(saved);
  }

  // Runs the steps while the dialog is up; returns what DoModal returned.
  INT_PTR Run(const std::vector<std::function<void()>>& steps)
  {
    // The script has to be set up before DoModal, which does not return until the dialog closes.
    // The steps must therefore include one that closes it, by an accepted OK or by Cancel.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = dialog.DoModal();
    EXPECT_FALSE(script.GaveUp());
    return result;
  }
  // Steps that name the projection, choose its type and press OK.
  std::vector<std::function<void()>> Define(const wchar_t* name, const wchar_t* region, int type)
  {
    // The name and region are captured as pointers and read when the step runs, after Define has
    // returned, so callers must pass text that lives that long, such as literals.
    return {[=, this] {
              ::SetDlgItemTextW(dialog.m_hWnd, IDC_CPRJ_NAME, name);
              ::SetDlgItemTextW(dialog.m_hWnd, IDC_CPRJ_REGION, region);
              ChooseType(type);
            },
            [this] { Press(IDOK); }};
  }
  // SetCurSel changes the combo without sending CBN_SELCHANGE, as a user's choice would. The
  // notification is sent by hand; without it the parameter rows would stay those of the previous
  // type.
  void ChooseType(int type)
  {
    dialog.m_type.SetCurSel(type);
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CPRJ_TYPE, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(dialog.m_type.m_hWnd));
  }
  // Sends the command a click would send, to whichever window is active, so IDOK ends the datum
  // dialog while that is on top and the projection dialog otherwise. SendMessageW returns only
  // after the handler has, so a press that opens another dialog is the last thing its step does.
  static void Press(int id)
  {
    HWND active = ::GetActiveWindow();
    ::SendMessageW(active, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(active, id)));
  }
  // Column 0 holds the parameter names, column 1 the formatted values. Works only while the
  // dialog's windows exist.
  std::vector<std::wstring> Cells(int column)
  {
    std::vector<std::wstring> rows;
    for (int i = 0; i < dialog.m_parameters.GetItemCount(); ++i)
      rows.emplace_back(dialog.m_parameters.GetItemText(i, column).GetString());
    return rows;
  }
  // The first selected row, or -1 when none is selected.
  int SelectedRow() { return dialog.m_parameters.GetNextItem(-1, LVNI_SELECTED); }
  // The in-place edit open over the parameter list, null when none is.
  static HWND ValueEdit(CCustomProjectionDlg& d)
  {
    // The edit is a child of the list control and not of the dialog, so the lookup starts from the
    // list's window.
    return ::GetDlgItem(d.m_parameters.m_hWnd, IDC_CPRJ_VALUE_EDIT);
  }

  CQuantityUnits* saved = nullptr;
  // Declared before the dialog, which points to it, so that the dialog is destroyed first.
  RecordingCatalogue catalogue;
  CCustomProjectionDlg dialog;
  std::vector<std::wstring> messages;
  // Taken from the front, one for each message box, in the order the boxes come up.
  std::deque<int> answers;
};

} // namespace

// ----- Opening and rows -----------------------------------------------------------------------------

TEST_F(CustomProjection, OpensOnTransverseMercatorWithTheSortedDatumsAndWgs84Selected)
{
  std::wstring caption, type, datum;
  std::vector<std::wstring> types, datums;
  // Neither a row nor the -1 that stands for no selection, so a step that did not run cannot pass
  // for a result.
  int selected = -2;
  // Everything is read inside a step because the controls are destroyed by the time DoModal
  // returns. Only the copies survive for the checks below.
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
                                              L"Double Stereographic", L"Albers Equal Area",
                                              L"Cassini-Soldner", L"Oblique Mercator", L"Stereographic"}));
  EXPECT_EQ(type, L"Transverse Mercator");
  // Sorted without regard to case; of the two spellings the exact "WGS84" is selected.
  ASSERT_EQ(datums.size(), 5u);
  EXPECT_EQ(datums[0], L"airy");
  EXPECT_EQ(datums[1], L"ED50");
  // Items 3 and 4 are the two spellings of WGS84. They are equal when case is ignored, so their
  // order is left open and only the selected text is checked.
  EXPECT_EQ(datums[2], L"NAD83");
  EXPECT_EQ(datum, L"WGS84");
  EXPECT_EQ(selected, 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(catalogue.calls.empty()) << "Cancel hands nothing to the catalogue";
}

TEST_F(CustomProjection, WithoutCatalogueDatumsTheListIsEmptyAndOkUsesNoDatum)
{
  catalogue.datums.clear();
  // Starts non-empty so that the empty list expected below can only come from the step having read
  // the combo.
  std::vector<std::wstring> datums{L"x"};
  std::vector<std::function<void()>> steps = {[&] { datums = ComboItems(dialog.m_datums.m_hWnd); }};
  for (auto& s : Define(L"Empty", L"Here", 0))
    steps.push_back(s);
  EXPECT_EQ(Run(steps), IDOK);
  EXPECT_TRUE(datums.empty());
  EXPECT_EQ(messages, std::vector<std::wstring>{L"Parse of datums.xml failed."});
  // The missing datum list is reported once and does not block OK; the projection still goes to
  // the catalogue.
  ASSERT_EQ(catalogue.projections.size(), 1u);
  EXPECT_EQ(catalogue.projections[0].datum, L"");
}

TEST_F(CustomProjection, EachTypeShowsItsRowsWithTheDefaultValues)
{
  // The expected cells are formatted by the same units object that the fixture configured, so the
  // comparison does not depend on how a latitude or a distance is spelled. Each result is copied
  // into a string before the next call writes to the shared buffer.
  CQuantityUnits& u = *CQuantityUnits::Instance();
  wchar_t b[64];
  const std::wstring zeroLat = u.FormatLatitude(0.0, b, 64);
  const std::wstring zeroLon = u.FormatLongitude(0.0, b, 64);
  // The parallels start at plus and minus two degrees, not at zero like the other angles; equal
  // ones would be refused by OK.
  const std::wstring north = u.FormatLatitude(2 * kDegree, b, 64);
  const std::wstring south = u.FormatLatitude(-2 * kDegree, b, 64);
  const std::wstring zeroM = u.FormatHDistance(0.0, 3, b, 64);
  const std::wstring one = L"1.00000000";
  using Rows = std::vector<std::wstring>;
  // Lambert and Albers, types 1 and 3, have the same rows, as do the two stereographic types, 2
  // and 6. Sharing the expected lists states that directly.
  const Rows conicLabels = {L"North standard parallel", L"South standard parallel", L"Origin latitude",
                            L"Origin longitude",        L"Origin easting",          L"Origin northing"};
  const Rows conicValues = {north, south, zeroLat, zeroLon, zeroM, zeroM};
  const Rows stereoLabels = {L"Origin latitude", L"Origin longitude", L"Scale", L"Origin easting",
                             L"Origin northing"};
  const Rows stereoValues = {zeroLat, zeroLon, one, zeroM, zeroM};
  // The type is the index in the combo, and the rows are in display order. The axis azimuth is
  // expected in the same form as a longitude, which is why zeroLon also appears in its place.
  const struct {
    int type;
    Rows labels, values;
  } cases[] = {
      {0,
       {L"Central meridian", L"Scale", L"Origin latitude", L"Origin easting", L"Origin northing"},
       {zeroLon, one, zeroLat, zeroM, zeroM}},
      {1, conicLabels, conicValues},
      {2, stereoLabels, stereoValues},
      {3, conicLabels, conicValues},
      {4,
       {L"Origin latitude", L"Origin longitude", L"Axis Azimuth", L"Origin easting", L"Origin northing"},
       {zeroLat, zeroLon, zeroLon, zeroM, zeroM}},
      {5,
       {L"Axis Azimuth", L"Scale", L"Origin latitude", L"Origin longitude", L"Origin easting",
        L"Origin northing"},
       {zeroLon, one, zeroLat, zeroLon, zeroM, zeroM}},
      {6, stereoLabels, stereoValues},
  };
  std::vector<std::function<void()>> steps;
  // Sized for the seven types up front, since the steps write by index and do not append.
  std::vector<Rows> labels(7), values(7);
  // All types are visited within one run of one dialog, so this also covers switching: rows left
  // over from a longer type, such as the six of type 1 before the five of type 2, would show up in
  // the comparison.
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
  const double lat0 = 0.5, lon0 = -0.25, cm = 0.125, az = 0.75, north = 0.3, south = 0.1, n0 = 1000.5,
               e0 = 2000.25, k = 0.9996;
  using P = std::vector<double>;
  // The catalogue's order is not that of the rows. Type 1 shows north, south, latitude, longitude,
  // easting, northing but must hand over south, north, longitude, latitude, easting, northing:
  // {0.1, 0.3, -0.25, 0.5, 2000.25, 1000.5}. Easting comes before northing in each type, and they
  // are always the last two.
  const struct {
    int type;
    const wchar_t* code;
    P parameters;
  } cases[] = {
      {0, L"TMERC", {cm, k, lat0, e0, n0}},      {1, L"LC", {south, north, lon0, lat0, e0, n0}},
      {2, L"DSTER", {lat0, lon0, k, e0, n0}},    {3, L"AlbersConic", {south, north, lon0, lat0, e0, n0}},
      {4, L"CASSINI", {lat0, lon0, az, e0, n0}}, {5, L"OM", {az, k, lon0, lat0, e0, n0}},
      {6, L"STER", {lat0, lon0, k, e0, n0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // A new catalogue and dialog for each case, so that the count of one projection below speaks
    // for this case alone.
    RecordingCatalogue recording;
    CCustomProjectionDlg d;
    d.m_pCatalogue = &recording;
    // Set on the members before DoModal and not typed into rows, so the numbers never pass through
    // text and can be compared exactly at the end.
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
    // Stops here when nothing was added, since the next line takes the first element.
    ASSERT_EQ(recording.projections.size(), 1u);
    const AddedProjection& p = recording.projections[0];
    EXPECT_EQ(p.name, L"Pit grid");
    EXPECT_EQ(p.region, L"North");
    EXPECT_EQ(p.type, c.code);
    EXPECT_EQ(p.parameters, c.parameters);
    EXPECT_EQ(p.datum, L"ED50");
    EXPECT_EQ(p.note, L"stage 2");
    // Choosing a listed datum defines none; only its name travels with the projection.
    EXPECT_TRUE(recording.addedDatums.empty());
  }
}

TEST_F(CustomProjection, StandardParallelsMustBeMoreThanAnArcSecondApartAndScalePositive)
{
  // The gap counts in either direction: one refused case has south above north by 0.9 of a second,
  // about 4.36e-6 radians, and an accepted one has north above south by 1.01, about 4.90e-6. Each
  // check applies only to types that show the parameter, so equal parallels pass for type 0 and a
  // zero scale passes for type 4.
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
    // Stays false if the dialog has closed, whether or not the third step still gets to run.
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
                  // Asked of the dialog's own window and not of the active one, because after an
                  // accepted OK there is no dialog left to cancel.
                  stillOpen = ::IsWindow(d.m_hWnd) && ::IsWindowVisible(d.m_hWnd);
                  if (stillOpen)
                    Press(IDCANCEL);
                }});
    const INT_PTR result = d.DoModal();
    EXPECT_FALSE(script.GaveUp());
    if (c.refusal) {
      // The IDCANCEL comes from the script's last step, so together with stillOpen it shows that
      // the refused OK did not end the dialog.
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_TRUE(stillOpen);
      EXPECT_EQ(messages, std::vector<std::wstring>{c.refusal});
      // Refused before the catalogue is touched: neither a datum nor a projection was handed over.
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
  // The answers are for the message boxes of that case, and the messages are the complete expected
  // sequence, so an extra question fails as well as a missing one. Only the name that belongs to
  // the user is asked about; the predefined one gets a plain refusal.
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
      {"predefined",
       L"UTM1N",
       L"R",
       {},
       {L"UTM1N exists as a predefined projection. Please select a different name."},
       false},
      {"user, No",
       L"SiteGrid",
       L"R",
       {IDNO},
       {L"SiteGrid exists in userprojections.xml. Would you like to overwrite it?"},
       false},
      {"user, Yes",
       L"SiteGrid",
       L"R",
       {IDYES},
       {L"SiteGrid exists in userprojections.xml. Would you like to overwrite it?"},
       true},
      {"new", L"Fresh", L"R", {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingCatalogue recording;
    CCustomProjectionDlg d;
    d.m_pCatalogue = &recording;
    messages.clear();
    // Assigned and not appended, so an answer left unused by one case cannot serve the next.
    answers = c.answers;
    std::wstring nameAfter;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_NAME, c.name);
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_REGION, c.region);
                },
                [] { Press(IDOK); },
                [&] {
                  // The window is gone after an accepted OK. When it is still there the name is
                  // read first, because the cancel destroys the field.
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
    if (!c.added) {
      EXPECT_EQ(nameAfter, c.name) << "the refused dialog keeps what was entered";
    }
  }
}

TEST_F(CustomProjection, AFailedWriteIsReportedAndKeepsTheDialogOpen)
{
  // The expected calls show where OK stops: a datum that cannot be written ends it before the
  // projection is tried, while a failing projection comes after a datum that was already added.
  const struct {
    const char* what;
    bool datumFails, projectionFails;
    const wchar_t* message;
    std::vector<std::string> calls;
  } cases[] = {
      {"datum", true, false, L"Program failed to write userdatums.xml file.", {"datum"}},
      {"projection",
       false,
       true,
       L"Program failed to write userprojections.xml file.",
       {"datum", "projection"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingCatalogue recording;
    recording.datumFails = c.datumFails;
    recording.projectionFails = c.projectionFails;
    CCustomProjectionDlg d;
    d.m_pCatalogue = &recording;
    // Setting the flag and the name directly puts the dialog in the state an accepted datum dialog
    // leaves, without running that dialog. "Local" is in none of the catalogue's sets and so
    // raises no overwrite question.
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

// A projection that cannot be added takes its custom datum out of the catalogue again when the
// datum was new, so that a cancel leaves the catalogue as it was; a user datum the user chose to
// overwrite is no new one and stays.
TEST_F(CustomProjection, AProjectionThatCannotBeAddedTakesItsNewCustomDatumOutAgain)
{
  // Whether a datum is new depends on the catalogue before OK: "Local" is unknown to it and is
  // removed after the failure, while "MyDatum" is already in userDatums and is left alone. The
  // last case shows that a projection that was added keeps its new datum.
  const struct {
    const wchar_t* datum;
    bool projectionFails;
    std::vector<std::wstring> removed;
  } cases[] = {
      {L"Local", true, {L"Local"}},
      {L"MyDatum", true, {}},
      {L"Local", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.datum).GetString());
    SCOPED_TRACE(c.projectionFails ? "projection refused" : "projection added");
    RecordingCatalogue recording;
    recording.projectionFails = c.projectionFails;
    CCustomProjectionDlg d;
    d.m_pCatalogue = &recording;
    d.m_customDatumDefined = true;
    d.m_datumName = c.datum;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_NAME, L"P");
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_REGION, L"R");
                },
                [] { Press(IDOK); }, [] { Press(IDCANCEL); }});
    // The result is not compared, since it differs between the cases: the added projection closes
    // the dialog through OK, the refused ones through the Cancel that follows.
    d.DoModal();
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"datum", "projection"}));
    EXPECT_EQ(recording.removedDatums, c.removed);
  }
}

// ----- In-place edits -------------------------------------------------------------------------------

namespace {

// The number a parameter's edit starts with, in the test's units (degrees, metres).
double StartValue(const std::wstring& label)
{
  if (label == L"Origin latitude")
    return 10.0;
  if (label == L"Origin longitude")
    return 20.0;
  if (label == L"Central meridian")
    return 30.0;
  if (label == L"Axis Azimuth")
    return 40.0;
  if (label == L"North standard parallel")
    return 50.0;
  if (label == L"South standard parallel")
    return 5.0;
  if (label == L"Origin northing")
    return 1000.0;
  if (label == L"Origin easting")
    return 2000.0;
  return 0.9996; // scale
}

// Reads the member behind a row in the units the row is typed in: angles are converted from
// radians to degrees, while eastings and northings are in metres already and the scale has no
// unit. As in StartValue, the scale is the fallback.
double MemberFor(const CCustomProjectionDlg& d, const std::wstring& label)
{
  if (label == L"Origin latitude")
    return d.m_originLatitude / kDegree;
  if (label == L"Origin longitude")
    return d.m_originLongitude / kDegree;
  if (label == L"Central meridian")
    return d.m_centralMeridian / kDegree;
  if (label == L"Axis Azimuth")
    return d.m_axisAzimuth / kDegree;
  if (label == L"North standard parallel")
    return d.m_northParallel / kDegree;
  if (label == L"South standard parallel")
    return d.m_southParallel / kDegree;
  if (label == L"Origin northing")
    return d.m_originNorthing;
  if (label == L"Origin easting")
    return d.m_originEasting;
  return d.m_scale;
}

// Writes the members only. Once the dialog is open, FillParameterList has to follow for the rows
// to show these values.
void Preset(CCustomProjectionDlg& d)
{
  d.m_originLatitude = 10 * kDegree;
  d.m_originLongitude = 20 * kDegree;
  d.m_centralMeridian = 30 * kDegree;
  d.m_axisAzimuth = 40 * kDegree;
  d.m_northParallel = 50 * kDegree;
  d.m_southParallel = 5 * kDegree;
  d.m_originNorthing = 1000.0;
  d.m_originEasting = 2000.0;
  d.m_scale = 0.9996;
}

// F2 on the row: the edit opens over its value.
void EditWithF2(CCustomProjectionDlg& d, int row)
{
  // Injected keys go to the window with the focus, so the list needs it before F2 is sent.
  d.m_parameters.SetFocus();
  // Index -1 addresses every row, which clears the old selection first. Otherwise two rows could
  // be selected and the edited one would be in doubt.
  d.m_parameters.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  d.m_parameters.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  d.m_parameters.SetSelectionMark(row);
  platform::gui::InjectKeyPress(VK_F2);
}

void TypeInto(HWND edit, const std::wstring& text)
{
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t c : text)
    platform::gui::InjectChar(c);
}

} // namespace

TEST_F(CustomProjection, EveryRowOfEveryTypeIsEditedInPlaceFromItsValueAndTabGoesOn)
{
  Preset(dialog);
  // One record for each edited row, added when the edit is requested and completed by the two
  // steps after it through seen.back(). The defaults are what remains when a step finds no edit.
  struct Seen {
    int type, row;
    std::wstring label, startText;
    bool opened = false;
    double after = 0;
    int selectedAfter = -1;
  };
  std::vector<Seen> seen;
  std::vector<std::function<void()>> steps;
  for (int type = 0; type < 7; ++type) {
    const int rows = CCustomProjectionDlg::RowCount(type);
    // The conic types and the oblique one have six parameters, the other four types five.
    EXPECT_EQ(rows, type == 1 || type == 3 || type == 5 ? 6 : 5) << type;
    steps.push_back([this, type] { ChooseType(type); });
    // Three steps for each row: open the edit, type and press Tab, then read the result. They are
    // separate so that the injected input has been handled before the next step looks at the
    // outcome.
    for (int row = 0; row < rows; ++row) {
      // The type and row are captured by value, because the loop variables are gone when the step
      // runs.
      steps.push_back([this, &seen, type, row] {
        seen.push_back({type, row, dialog.m_parameters.GetItemText(row, 0).GetString(), L""});
        EditWithF2(dialog, row);
      });
      steps.push_back([this, &seen] {
        HWND edit = ValueEdit(dialog);
        seen.back().opened = edit != nullptr;
        if (!edit)
          return;
        seen.back().startText = TextOf(edit);
        // A new value of its own for each row: the start value plus a tenth of the row number.
        const double typed = StartValue(seen.back().label) + 0.1 * (seen.back().row + 1);
        wchar_t text[64];
        // Four decimals hold every typed number exactly as written. The origin latitude in row 2
        // becomes 10 + 0.3 = 10.3000, and the scale in row 1 becomes 0.9996 + 0.2 = 1.1996.
        std::swprintf(text, 64, L"%.4f", typed);
        TypeInto(edit, text);
        platform::gui::InjectKeyPress(VK_TAB);
      });
      steps.push_back([this, &seen] {
        // Read before Preset below overwrites the member with its start value.
        seen.back().after = MemberFor(dialog, seen.back().label);
        seen.back().selectedAfter = SelectedRow();
        EXPECT_EQ(ValueEdit(dialog), nullptr) << "Tab ended the edit";
        EXPECT_FALSE(dialog.m_editing);
        // The type's other parameters start from their preset value again.
        Preset(dialog);
        // Preset changed the members behind the list's back; without refilling, the next edit
        // would open on the old text.
        dialog.FillParameterList();
      });
    }
  }
  steps.push_back([] { Press(IDCANCEL); });
  Run(steps);
  // Four types of five rows and three of six, 38 edits in all. A missing record would otherwise go
  // unnoticed, since the loop below only walks what was seen.
  ASSERT_EQ(seen.size(), 5u * 4 + 6u * 3);
  for (const Seen& s : seen) {
    SCOPED_TRACE(std::to_string(s.type) + " row " + std::to_string(s.row));
    ASSERT_TRUE(s.opened);
    // Parsing stops at the first character that is not part of the number, so a unit mark after
    // the value does no harm.
    EXPECT_NEAR(std::wcstod(s.startText.c_str(), nullptr), StartValue(s.label), 1e-6)
        << "the edit starts with the row's value: " << std::string(s.startText.begin(), s.startText.end());
    EXPECT_NEAR(s.after, StartValue(s.label) + 0.1 * (s.row + 1), 1e-7);
    // Tab selects the next row and stays put on the last one: in a type of five rows, row 1 leads
    // to row 2 and row 4 to row 4.
    EXPECT_EQ(s.selectedAfter, std::min(s.row + 1, CCustomProjectionDlg::RowCount(s.type) - 1));
  }
}

TEST_F(CustomProjection, TheKeyThatEndsAnEditChoosesTheNextRowAndEscapeKeepsTheValue)
{
  Preset(dialog);
  // All rows are those of Transverse Mercator, the type the dialog opens on. Up and Down move by
  // one and stop at the ends, while Enter and Escape both lead back to the first row.
  const struct {
    const char* what;
    int row;
    int key;
    int selected;
    bool kept;
  } cases[] = {
      {"Down", 2, VK_DOWN, 3, false},
      {"Up", 2, VK_UP, 1, false},
      {"Up from the first", 0, VK_UP, 0, false},
      {"Tab from the last", 4, VK_TAB, 4, false},
      {"Enter", 3, VK_RETURN, 0, false},
      {"Escape", 2, VK_ESCAPE, 0, true},
  };
  std::vector<std::function<void()>> steps;
  std::vector<int> selected;
  std::vector<double> latitude;
  for (const auto& c : cases) {
    // Captures a reference into the table, which is a local of this test and outlives the run of
    // the dialog.
    steps.push_back([this, &c] { EditWithF2(dialog, c.row); });
    steps.push_back([this, &c] {
      HWND edit = ValueEdit(dialog);
      // A failed ASSERT inside a step leaves only that step; the script goes on, and the final
      // Cancel still closes the dialog.
      ASSERT_NE(edit, nullptr) << c.what;
      TypeInto(edit, L"12.5");
      if (c.key == VK_TAB || c.key == VK_RETURN || c.key == VK_ESCAPE || c.key == VK_UP || c.key == VK_DOWN)
        platform::gui::InjectKeyPress(c.key);
    });
    steps.push_back([this, &selected, &latitude] {
      selected.push_back(SelectedRow());
      latitude.push_back(dialog.m_originLatitude / kDegree);
      // Puts the latitude back after each case, so that the 10 expected after Escape cannot be a
      // leftover, nor can a 12.5 come from the case before.
      dialog.m_originLatitude = 10 * kDegree;
      dialog.FillParameterList();
    });
  }
  steps.push_back([] { Press(IDCANCEL); });
  Run(steps);
  ASSERT_EQ(selected.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(selected[i], cases[i].selected);
    // Row 2 of Transverse Mercator is the origin latitude.
    if (cases[i].row == 2) {
      EXPECT_NEAR(latitude[i], cases[i].kept ? 10.0 : 12.5, 1e-9);
    }
  }
}

TEST_F(CustomProjection, AClickOnAValueEditsItAndAClickOnANameDoesNot)
{
  std::vector<bool> opened;
  // Works out a point inside the cell: the middle of the name column, or ten pixels into the value
  // column, at half the row's height. The rectangle is in the list's client coordinates and the
  // injected click takes screen coordinates, hence the conversion.
  auto clickCell = [this](int row, int column) {
    CRect r;
    dialog.m_parameters.GetItemRect(row, &r, LVIR_BOUNDS);
    const int name = dialog.m_parameters.GetColumnWidth(0);
    CPoint p(column == 0 ? r.left + name / 2 : r.left + name + 10, (r.top + r.bottom) / 2);
    dialog.m_parameters.ClientToScreen(&p);
    platform::gui::InjectClick(p.x, p.y);
  };
  // The click on the name comes first, while no edit is open. In the reverse order, an edit left
  // from the value click could be mistaken for one opened by the name.
  Run({[&] { clickCell(1, 0); }, [&] { opened.push_back(ValueEdit(dialog) != nullptr); },
       [&] { clickCell(3, 1); },
       [&] {
         opened.push_back(ValueEdit(dialog) != nullptr);
         if (HWND edit = ValueEdit(dialog)) {
           TypeInto(edit, L"250");
           platform::gui::InjectKeyPress(VK_RETURN);
         }
       },
       [] { Press(IDCANCEL); }});
  EXPECT_EQ(opened, (std::vector<bool>{false, true}));
  EXPECT_DOUBLE_EQ(dialog.m_originEasting, 250.0) << "row 3 of Transverse Mercator is the origin easting";
}

TEST_F(CustomProjection, AFeetAndInchesEastingIsNoNumberAndLeavesTheRowEmpty)
{
  // Overrides the metres chosen in SetUp for this test alone; TearDown restores the whole units
  // object.
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_FeetInches);
  // A definite value beforehand, so the unset one expected below must come from the edit and not
  // from the dialog's start.
  dialog.m_originEasting = 100.0;
  std::wstring shown = L"<unread>";
  Run({[&] { EditWithF2(dialog, 3); },
       [&] {
         HWND edit = ValueEdit(dialog);
         ASSERT_NE(edit, nullptr);
         TypeInto(edit, L"10.6.1/2");
         platform::gui::InjectKeyPress(VK_TAB);
       },
       [&] { shown = dialog.m_parameters.GetItemText(3, 1).GetString(); }, [] { Press(IDCANCEL); }});
  // The text that could not be taken as a number replaces the old easting with the unset marker,
  // and the refilled row shows that marker as nothing. The former 100 is not kept.
  EXPECT_EQ(dialog.m_originEasting, GEO_UNSET);
  EXPECT_EQ(shown, L"");
}

// ----- Custom datum ---------------------------------------------------------------------------------

TEST_F(CustomProjection, ASecondCustomDatumReplacesTheFirstInTheListAndOkAddsItFirst)
{
  std::vector<std::vector<std::wstring>> lists;
  std::vector<std::wstring> selections;
  std::wstring datumCaption, reopenedName, ellipsoid;
  std::vector<std::wstring> ellipsoids;
  // Builds the three steps that open the datum dialog, fill it in and accept it. The name is
  // captured by value, since the steps run after this lambda has returned. Shifts and rotations
  // that are not filled in keep their zero, as the recorded values show below.
  auto defineDatum = [this](const wchar_t* name) {
    return std::vector<std::function<void()>>{
        [] { Press(IDC_CPRJ_CUSTOM_DATUM); },
        [name] {
          ::SetDlgItemTextW(::GetActiveWindow(), IDC_CPRJ_NAME, name);
          ::SetDlgItemTextW(::GetActiveWindow(), IDC_CDAT_DX, L"1.5");
          ::SetDlgItemTextW(::GetActiveWindow(), IDC_CDAT_RZ, L"-0.25");
          ::SetDlgItemTextW(::GetActiveWindow(), IDC_CDAT_SCALE, L"1.00001");
          ::SetDlgItemTextW(::GetActiveWindow(), IDC_CPRJ_NOTE, L"site shift");
          // The combo belongs to the datum dialog, which is the active window in this step. The
          // start index of -1 makes the search cover the list from its first item.
          HWND combo = ActiveItem(IDC_CDAT_ELLIPSOID);
          ::SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(L"Airy1830"));
        },
        [] { Press(IDOK); },
    };
  };
  // Opens the datum dialog once and cancels it first, to record its initial state and to show that
  // a cancel leaves the datum list at its five names.
  std::vector<std::function<void()>> steps = {
      [] { Press(IDC_CPRJ_CUSTOM_DATUM); },
      [&] {
        datumCaption = TextOf(::GetActiveWindow());
        ellipsoids = ComboItems(ActiveItem(IDC_CDAT_ELLIPSOID));
        ellipsoid = ComboSelection(ActiveItem(IDC_CDAT_ELLIPSOID));
        Press(IDCANCEL);
      },
      [&] { lists.push_back(ComboItems(dialog.m_datums.m_hWnd)); },
  };
  for (auto& s : defineDatum(L"Local1"))
    steps.push_back(s);
  steps.push_back([&] {
    lists.push_back(ComboItems(dialog.m_datums.m_hWnd));
    selections.push_back(ComboSelection(dialog.m_datums.m_hWnd));
    // Opens the dialog again to see that it starts from the accepted definition; the Cancel in the
    // next step must leave that definition in place.
    Press(IDC_CPRJ_CUSTOM_DATUM);
  });
  steps.push_back([&] {
    reopenedName = TextOf(ActiveItem(IDC_CPRJ_NAME));
    Press(IDCANCEL);
  });
  for (auto& s : defineDatum(L"Local2"))
    steps.push_back(s);
  steps.push_back([&] {
    lists.push_back(ComboItems(dialog.m_datums.m_hWnd));
    selections.push_back(ComboSelection(dialog.m_datums.m_hWnd));
    // Another datum chosen afterwards: the custom one is still the projection's.
    dialog.m_datums.SelectString(-1, L"ED50");
  });
  for (auto& s : Define(L"Pit", L"North", 0))
    steps.push_back(s);
  EXPECT_EQ(Run(steps), IDOK);

  EXPECT_EQ(datumCaption, L"Custom Datum Definition");
  EXPECT_EQ(ellipsoids, (std::vector<std::wstring>{L"Airy1830", L"GRS80", L"WGS84"})) << "sorted";
  EXPECT_EQ(ellipsoid, L"WGS84");
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0].size(), 5u) << "a cancelled datum adds nothing";
  ASSERT_EQ(lists[1].size(), 6u);
  EXPECT_EQ(lists[1].back(), L"Local1");
  ASSERT_EQ(lists[2].size(), 6u) << "the second custom datum replaces the first";
  EXPECT_EQ(lists[2].back(), L"Local2");
  EXPECT_EQ(selections, (std::vector<std::wstring>{L"Local1", L"Local2"}));
  EXPECT_EQ(reopenedName, L"Local1") << "the datum dialog opens on the datum defined";

  // A single datum call: accepting the datum dialog only changes the projection dialog, and the
  // catalogue hears of a datum when OK is pressed there. Local1, replaced before that, never
  // reaches it.
  EXPECT_EQ(catalogue.calls, (std::vector<std::string>{"datum", "projection"}));
  ASSERT_EQ(catalogue.addedDatums.size(), 1u);
  const AddedDatum& datum = catalogue.addedDatums[0];
  EXPECT_EQ(datum.name, L"Local2");
  EXPECT_EQ(datum.values, (std::vector<double>{1.5, 0, 0, 0, 0, -0.25, 1.00001}));
  EXPECT_EQ(datum.ellipsoid, L"Airy1830");
  EXPECT_EQ(datum.note, L"site shift");
  ASSERT_EQ(catalogue.projections.size(), 1u);
  // Local2 although ED50 was selected last: once a custom datum is defined, the combo's selection
  // no longer decides.
  EXPECT_EQ(catalogue.projections[0].datum, L"Local2");
}

TEST_F(CustomProjection, TheDatumDialogRefusesPredefinedNamesAndAScaleOutOfRange)
{
  // The scale is entered as text, so it passes through the dialog's range check: 1.1 is still
  // accepted, while 1.2 and 0.8 are refused. For those two only the number of messages is checked.
  const struct {
    const char* what;
    const wchar_t* name;
    const wchar_t* scale;
    std::deque<int> answers;
    std::vector<std::wstring> messages; // empty text: the framework's range message, any text
    bool accepted;
  } cases[] = {
      {"predefined",
       L"ED50",
       L"1",
       {},
       {L"ED50 exists as a predefined datum. Please select a different name."},
       false},
      {"user, No",
       L"MyDatum",
       L"1",
       {IDNO},
       {L"MyDatum exists in userdatums.xml. Would you like to overwrite it? "},
       false},
      {"user, Yes",
       L"MyDatum",
       L"1",
       {IDYES},
       {L"MyDatum exists in userdatums.xml. Would you like to overwrite it? "},
       true},
      {"scale above", L"New", L"1.2", {}, {L""}, false},
      {"scale below", L"New", L"0.8", {}, {L""}, false},
      {"scale at the limit", L"New", L"1.1", {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The datum dialog runs on its own here, without a projection dialog behind it, so the result
    // and m_newDatum can be read straight from it.
    CCustomDatumDlg d;
    d.m_pCatalogue = &catalogue;
    messages.clear();
    answers = c.answers;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CPRJ_NAME, c.name);
                  ::SetDlgItemTextW(d.m_hWnd, IDC_CDAT_SCALE, c.scale);
                },
                [] { Press(IDOK); },
                [&] {
                  // Closes the dialog after a refusal; after an accepted OK the window no longer
                  // exists and there is nothing to press.
                  if (::IsWindow(d.m_hWnd))
                    Press(IDCANCEL);
                }});
    const INT_PTR result = d.DoModal();
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    EXPECT_EQ(d.m_newDatum, c.accepted);
    // Has to hold before the loop, which uses the index of one list in the other.
    ASSERT_EQ(messages.size(), c.messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i)
      if (!c.messages[i].empty()) {
        EXPECT_EQ(messages[i], c.messages[i]);
      }
  }
}

TEST_F(CustomProjection, CancelOfTheDatumDialogKeepsTheProjectionsDatum)
{
  // Values set beforehand without marking a custom datum as defined. The datum dialog is expected
  // to open on them, and its edits must not find their way back after Cancel.
  dialog.m_datumName = L"Kept";
  dialog.m_datumDX = 7.0;
  dialog.m_datumEllipsoid = L"GRS80";
  std::wstring shownEllipsoid;
  Run({[] { Press(IDC_CPRJ_CUSTOM_DATUM); },
       [&] {
         shownEllipsoid = ComboSelection(ActiveItem(IDC_CDAT_ELLIPSOID));
         ::SetDlgItemTextW(::GetActiveWindow(), IDC_CPRJ_NAME, L"Other");
         ::SetDlgItemTextW(::GetActiveWindow(), IDC_CDAT_DX, L"99");
         Press(IDCANCEL);
       },
       [] { Press(IDCANCEL); }});
  EXPECT_EQ(shownEllipsoid, L"GRS80");
  EXPECT_EQ(dialog.m_datumName, CString(L"Kept"));
  EXPECT_EQ(dialog.m_datumDX, 7.0);
  // Neither opening the dialog nor typing into it counts as defining a datum; only accepting it
  // does.
  EXPECT_FALSE(dialog.m_customDatumDefined);
  EXPECT_TRUE(catalogue.calls.empty());
}

// ----- Against the coordinate-system catalogue ------------------------------------------------------

namespace {

// The shipped catalogue copied into a private folder, which the process-wide catalogue reads (and
// stores user entries in) for as long as this lives.
class PrivateCatalogue {
public:
  // Remembers the factory's path before the body below changes it, so that the destructor can put
  // it back.
  PrivateCatalogue() : m_old(jp_Calvoro::GetProjectionFactory().GetXmlPath())
  {
    const std::filesystem::path shipped =
        std::filesystem::path(VELMORA_TEST_DATA) / ".." / ".." / ".." / "morvath" / "resources" / "CoordSys";
    std::filesystem::create_directories(m_files.Folder() / "CoordSys");
    // Only the shipped lists are copied, so each instance starts without user projections or
    // datums. A file that cannot be copied throws and fails the test at once.
    for (const char* file : {"Ellipsoids.txt", "Datums.txt", "Projections.txt"})
      std::filesystem::copy_file(shipped / file, m_files.Folder() / "CoordSys" / file);
    jp_Calvoro::GetProjectionFactory().SetXmlPath((m_files.Folder() / "CoordSys").wstring().c_str());
  }
  // Runs before m_files is destroyed, so the factory has already left the private folder by then.
  ~PrivateCatalogue() { jp_Calvoro::GetProjectionFactory().SetXmlPath(m_old.GetString()); }

private:
  velmora::test::PrivateUserFiles m_files;
  CString m_old;
};

} // namespace

TEST_F(CustomProjection, TheCataloguesDatumsAreListedAndItsPredefinedNamesRefused)
{
  // Created before the dialog and before the first query, so that everything below reads the copy.
  PrivateCatalogue folder;
  auto& factory = jp_Calvoro::GetProjectionFactory();
  CStringArray names;
  ASSERT_TRUE(factory.GetDatumList(&names, nullptr));
  ASSERT_GT(names.GetSize(), 1);
  // Confirms that the shipped data fits the test: UTM1N has to exist and not be a user's, or the
  // refusal would have another cause.
  ASSERT_EQ(factory.DoesProjectionExist(L"UTM1N"), 1);
  ASSERT_EQ(factory.IsUserProjection(L"UTM1N"), 0);
  const CString predefinedDatum = names.GetAt(0);

  CCustomProjectionDlg real; // the shared catalogue
  std::vector<std::wstring> datums;
  std::wstring selected, datumRefusal;
  std::vector<std::wstring> ellipsoids;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  // The refused OK leaves the projection dialog open, which lets the next step open the datum
  // dialog from it. Its OK is refused in turn, so two cancels are needed at the end, first for the
  // datum dialog and then for the projection dialog.
  script.Run({[&] {
                datums = ComboItems(real.m_datums.m_hWnd);
                selected = ComboSelection(real.m_datums.m_hWnd);
                ::SetDlgItemTextW(real.m_hWnd, IDC_CPRJ_NAME, L"UTM1N");
                ::SetDlgItemTextW(real.m_hWnd, IDC_CPRJ_REGION, L"Global");
              },
              [] { Press(IDOK); }, [] { Press(IDC_CPRJ_CUSTOM_DATUM); },
              [&] {
                ellipsoids = ComboItems(ActiveItem(IDC_CDAT_ELLIPSOID));
                ::SetDlgItemTextW(::GetActiveWindow(), IDC_CPRJ_NAME, predefinedDatum);
                Press(IDOK);
              },
              [] { Press(IDCANCEL); }, [] { Press(IDCANCEL); }});
  EXPECT_EQ(real.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());

  std::vector<std::wstring> expected;
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    expected.emplace_back(names.GetAt(i).GetString());
  // Rebuilds the order the combo should have. Names that differ only in case compare equal, and
  // the stable sort keeps those in the catalogue's order.
  std::stable_sort(expected.begin(), expected.end(), [](const std::wstring& a, const std::wstring& b) {
    return CString(a.c_str()).CompareNoCase(b.c_str()) < 0;
  });
  EXPECT_EQ(datums, expected);
  EXPECT_EQ(selected, L"WGS84");
  CStringArray shippedEllipsoids;
  factory.GetEllipsoidList(&shippedEllipsoids);
  EXPECT_EQ(ellipsoids.size(), static_cast<std::size_t>(shippedEllipsoids.GetSize()));
  // One message from each dialog, in the order of the steps, so the first speaks of the projection
  // and the second of the datum.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], L"UTM1N exists as a predefined projection. Please select a different name.");
  EXPECT_EQ(messages[1], std::wstring(predefinedDatum.GetString()) +
                             L" exists as a predefined datum. Please select a different name.");
  EXPECT_EQ(factory.IsUserProjection(L"UTM1N"), 0) << "the refusal changed nothing";
}

TEST_F(CustomProjection, WithoutEllipsoidsTheDatumDialogSaysSoAndListsNone)
{
  catalogue.ellipsoids.clear();
  CCustomDatumDlg d;
  d.m_pCatalogue = &catalogue;
  // Starts with an entry so that the empty list below proves the step ran and read the combo.
  std::vector<std::wstring> listed{L"x"};
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] { listed = ComboItems(d.m_ellipsoids.m_hWnd); }, [] { Press(IDCANCEL); }});
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(messages, std::vector<std::wstring>{L"The coordinate-system catalogue lists no ellipsoids."});
}

TEST_F(CustomProjection, AProjectionAndItsCustomDatumDefinedThroughOkAreInTheTreeAfterARestart)
{
  PrivateCatalogue folder;
  auto& factory = jp_Calvoro::GetProjectionFactory();
  // The name must be unknown at the start, or finding it after the restart would prove nothing.
  ASSERT_EQ(factory.DoesDatumExist(L"Pit datum"), 0);

  CCustomProjectionDlg real; // the shared catalogue
  // Preset on the members, in radians and metres; the steps only fill in the names, the type and
  // the datum.
  real.m_southParallel = 44 * kDegree;
  real.m_northParallel = 49 * kDegree;
  real.m_originLongitude = 3 * kDegree;
  real.m_originLatitude = 46.5 * kDegree;
  real.m_originEasting = 700000;
  real.m_originNorthing = 6600000;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] { Press(IDC_CPRJ_CUSTOM_DATUM); },
              [] {
                ::SetDlgItemTextW(::GetActiveWindow(), IDC_CPRJ_NAME, L"Pit datum");
                ::SetDlgItemTextW(::GetActiveWindow(), IDC_CDAT_DX, L"1.5");
                ::SetDlgItemTextW(::GetActiveWindow(), IDC_CDAT_DZ, L"-2");
                ::SetDlgItemTextW(::GetActiveWindow(), IDC_CDAT_SCALE, L"1");
                ::SendMessageW(ActiveItem(IDC_CDAT_ELLIPSOID), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(L"GRS80"));
                Press(IDOK);
              },
              [&] {
                ::SetDlgItemTextW(real.m_hWnd, IDC_CPRJ_NAME, L"PIT-LC");
                ::SetDlgItemTextW(real.m_hWnd, IDC_CPRJ_REGION, L"Quarry");
                // The enumerator serves directly as the combo index, so the items must stay in the
                // order of the enumeration.
                real.m_type.SetCurSel(customProjection_LambertConformalConic);
                ::SendMessageW(real.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CPRJ_TYPE, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(real.m_type.m_hWnd));
              },
              [] { Press(IDOK); }});
  ASSERT_EQ(real.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  // Any message here means that one of the two OKs raised an objection; the first text is printed
  // to say which.
  EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : CStringA(messages[0].c_str()).GetString());

  // A restart: the catalogue read again from the same folder.
  const CString path = factory.GetXmlPath();
  factory.SetXmlPath(path.GetString());
  EXPECT_EQ(factory.IsUserProjection(L"PIT-LC"), 1);
  EXPECT_EQ(factory.IsUserDatum(L"Pit datum"), 1);

  CWnd parent;
  // The tree control is a child window and needs a parent, though neither is ever shown to a user.
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"projections", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr));
  CTreeCtrl tree;
  ASSERT_TRUE(
      tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 300, 400), &parent, 1001));
  CStringArray ids, names;
  HTREEITEM selected = nullptr;
  // The call fills the tree and ids, and through the reference sets selected to the item of the
  // named projection. The null it starts with therefore tells whether that item was found.
  ASSERT_EQ(factory.GetProjectionTree(&tree, L"PIT-LC", &ids, selected, 0, &names, nullptr, nullptr), 1);
  ASSERT_TRUE(selected) << "the new projection is a leaf of the tree";
  // A leaf's item data is its index in ids. The range is checked before use, because an item that
  // is no projection could carry something else.
  const auto index = static_cast<INT_PTR>(tree.GetItemData(selected));
  ASSERT_GE(index, 0);
  ASSERT_LT(index, ids.GetSize());
  EXPECT_EQ(ids[index], CString(L"PIT-LC"));
  // Climbs from the leaf to the top level, where the region is expected, however many levels lie
  // between.
  HTREEITEM root = selected;
  while (tree.GetParentItem(root))
    root = tree.GetParentItem(root);
  EXPECT_EQ(tree.GetItemText(root), CString(L"Quarry"));
  // The child goes before its parent, while both window handles are still valid.
  tree.DestroyWindow();
  parent.DestroyWindow();

  CStringArray datums, ellipsoids;
  factory.GetAvailableDatumsPerProjection(L"PIT-LC", &datums, &ellipsoids);
  // The projection is tied to the custom datum alone, and through it to the ellipsoid chosen in
  // the datum dialog.
  ASSERT_EQ(datums.GetSize(), 1);
  EXPECT_EQ(datums[0], CString(L"Pit datum"));
  ASSERT_EQ(ellipsoids.GetSize(), 1);
  EXPECT_EQ(ellipsoids[0], CString(L"GRS80"));
}

// A projection the catalogue refuses (a separator in its name, a datum name it cannot take) or
// cannot store leaves no custom datum behind: after the failure and a cancel the catalogue holds
// neither, in this session and after a restart.
TEST_F(CustomProjection, AProjectionThatCannotBeStoredLeavesNoCustomDatumBehind)
{
  // The real catalogue, whose projection files cannot grow while a projection is added.
  class FullDisk : public CustomProjectionCatalogue {
  public:
    bool AddProjection(const CString& name, const CString& region, const CString& type, int count,
                       const double* parameters, const CString& datum, const CString& note) override
    {
      // In force only for the length of this call. The datum is written before it and taken out
      // after it, so both of those run without the limit and only the projection's own write
      // fails.
      testsupport::FileSizeLimit full(8);
      // Named with its class to reach the real implementation; an unqualified call would come back
      // to this override without end.
      return CustomProjectionCatalogue::AddProjection(name, region, type, count, parameters, datum, note);
    }
  };
  // Two ways to fail with the same outcome. The first two names are turned down by the catalogue
  // itself with the disk available, while the third pair is acceptable and fails only in the
  // writing.
  const struct {
    const char* what;
    const wchar_t* datum;
    const wchar_t* projection;
    bool diskFull;
  } cases[] = {
      {"a separator in the projection's name", L"Pit datum", L"PIT|LC", false},
      {"a comma in the datum's name", L"Pit, north", L"PIT-LC", false},
      {"the disk full", L"Pit datum", L"PIT-LC", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that nothing stored by an earlier one can be found by the
    // checks below.
    PrivateCatalogue folder;
    auto& factory = jp_Calvoro::GetProjectionFactory();
    // Declared before the dialog that may point to it, so that it outlives the dialog.
    FullDisk full;
    messages.clear();
    CCustomProjectionDlg real; // the shared catalogue
    if (c.diskFull)
      real.m_pCatalogue = &full;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[] { Press(IDC_CPRJ_CUSTOM_DATUM); },
                [&] {
                  ::SetDlgItemTextW(::GetActiveWindow(), IDC_CPRJ_NAME, c.datum);
                  Press(IDOK);
                },
                [&] {
                  ::SetDlgItemTextW(real.m_hWnd, IDC_CPRJ_NAME, c.projection);
                  ::SetDlgItemTextW(real.m_hWnd, IDC_CPRJ_REGION, L"Quarry");
                },
                [] { Press(IDOK); }, [] { Press(IDCANCEL); }});
    EXPECT_EQ(real.DoModal(), IDCANCEL);
    EXPECT_FALSE(script.GaveUp());
    // Exactly one message, that of the projection. In each case the datum got past its own dialog,
    // and the failure shows up only at the final OK.
    EXPECT_EQ(messages, std::vector<std::wstring>{L"Program failed to write userprojections.xml file."});
    // Checked twice because the two can differ: what the running catalogue holds in memory here,
    // and what its files hold once the path is set again.
    EXPECT_EQ(factory.DoesDatumExist(c.datum), 0) << "in this session";
    EXPECT_EQ(factory.DoesProjectionExist(c.projection), 0) << "in this session";
    const CString path = factory.GetXmlPath();
    factory.SetXmlPath(path.GetString());
    EXPECT_EQ(factory.DoesDatumExist(c.datum), 0) << "after a restart";
    EXPECT_EQ(factory.DoesProjectionExist(c.projection), 0) << "after a restart";
  }
}
