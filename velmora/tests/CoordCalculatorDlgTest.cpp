// The coordinate calculator run modally from the program's template on a headless screen, driven
// by real keys and clicks: conversions both ways checked against the engine's own pipeline tool
// (cct: cs2cs leaves heights untouched between geographic systems given as parameter texts, so
// it cannot check a datum's height shift), the mode rules, the refusals, the coordinate orders, the geoid and
// its manual separation, and the saved report line by line.
#include "velmora/dialogs/CoordCalculatorDlg.h"

#include "morvath/ProjectionFactory.h"
#include "morvath/ProjectionSystem.h"
#include "morvath/StdTransform.h"
#include "morvath/geodetic/CsGeoid.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "platform/mfc/CommonDialogs.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/CoordCalculatorResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using velmora::test::DocFixture;

namespace platform::gui {
// Declared by hand here, so the signature has to stay the same as the definition's or the test
// program no longer links.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

namespace fs = std::filesystem;
// Angles are typed in degrees and returned by the reference tool in degrees, but the dialog's
// angle members are compared in radians. This factor joins the two.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// Refusals() matches this text exactly, so a change of the dialog's wording has to be made here
// too.
constexpr const wchar_t* kSelectProjection = L"You must select a projection";

// The control is looked up in whatever window is active, so this and the helpers built on it work
// only inside a script step, while the calculator is the active window.
HWND CalculatorItem(int id)
{
  return ::GetDlgItem(::GetActiveWindow(), id);
}

void Press(int id)
{
  RECT r{};
  ::GetWindowRect(CalculatorItem(id), &r);
  // GetWindowRect gives screen coordinates, and the click goes to the centre of that rectangle. An
  // item spanning 100 to 180 across and 40 to 60 down is clicked at (140, 50).
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The edit's text replaced by typed text (the edit takes the focus directly).
void Type(int id, const wchar_t* text)
{
  ::SetFocus(CalculatorItem(id));
  ::SendMessageW(CalculatorItem(id), EM_SETSEL, 0, -1);
  // With everything selected, the first typed character replaces the old text. An empty text has
  // no such character, so the Delete key has to remove the selection instead.
  if (!*text)
    platform::gui::InjectKeyPress(VK_DELETE);
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

std::wstring TextOf(int id)
{
  // Longer texts are cut to 255 characters plus the terminator, so this suits labels and single
  // values.
  wchar_t text[256] = {};
  ::GetWindowTextW(CalculatorItem(id), text, 256);
  return text;
}

bool ReadOnly(int id)
{
  // A read-only edit is still an enabled window, so this looks at the style bit, whereas Enabled()
  // asks for the window's enabled state.
  return (::GetWindowLongW(CalculatorItem(id), GWL_STYLE) & ES_READONLY) != 0;
}

bool Enabled(int id)
{
  return ::IsWindowEnabled(CalculatorItem(id)) != FALSE;
}

// A drop-down list's item chosen with the keyboard: Home, then Down item times.
void ChooseItem(int id, int item)
{
  ::SetFocus(CalculatorItem(id));
  // Home first makes the result independent of the item selected before. The item number is
  // zero-based, and callers pass a units_Coords value for it, so the order list must hold its
  // entries in the order of that enumeration.
  platform::gui::InjectKeyPress(VK_HOME);
  for (int i = 0; i < item; ++i)
    platform::gui::InjectKeyPress(VK_DOWN);
}

std::wstring Degrees(double value)
{
  wchar_t text[64];
  // Ten decimals turn 48 into "48.0000000000". Rounding costs at most 5e-11 degrees, about 9e-13
  // radians, which is far below the 1e-9 radians the tests allow. Heights are typed through the
  // same function.
  std::swprintf(text, 64, L"%.10f", value);
  return text;
}

// The reference: PROJ's pipeline tool on one point (three input values), forward or inverse;
// the three output values. Every step is three-dimensional, so ellipsoidal heights follow the
// datum shift.
std::vector<double> Cct(const std::string& pipeline, double a, double b, double c, bool inverse = false)
{
  char input[256];
  // The values go out in the order the pipeline's first step expects, which for these pipelines is
  // longitude, latitude, height, or easting, northing, height when a grid pipeline runs inverted.
  std::snprintf(input, sizeof input, "%.12f %.12f %.6f", a, b, c);
  // The -I option runs the whole pipeline backwards, so one pipeline text serves both directions.
  // The tool's error output is dropped; a failure shows only as a short result.
  const std::string command = "echo '" + std::string(input) + "' | cct -d 10 " + (inverse ? "-I " : "") +
                              "+proj=pipeline " + pipeline + " 2>/dev/null";
  std::vector<double> out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[512] = {};
    // Only the first output line is read, since one point goes in.
    if (std::fgets(line, sizeof line, pipe)) {
      std::istringstream values(line);
      double v = 0;
      // The size is tested before the extraction, so reading stops after three numbers and
      // whatever follows on the line is ignored. A line that does not start with a number leaves
      // the vector empty.
      while (out.size() < 3 && values >> v)
        out.push_back(v);
    }
    ::pclose(pipe);
  }
  // Fewer than three values mean that the tool is absent or rejected the input. Callers assert a
  // size of 3 before they index the result.
  return out;
}

// Pipelines from WGS84 longitude, latitude (degrees) and height: to geocentric WGS84, to the local
// datum's geocentric and geographic coordinates (its seven parameters in the position-vector
// convention, none for a datum that is WGS84's) and to the grid of a projection on it.
struct Reference {
  // The parameters lead from the local datum to WGS84. An empty text means that no shift step is
  // put into the pipelines at all.
  std::string helmert; // "+x=.. +y=.. +z=.. +rx=.. +ry=.. +rz=.. +s=.." or empty
  std::string ellps;
  std::string projection; // the projection's step, without its ellipsoid

  std::string WgsXyz() const
  {
    // The cart step works on angles in radians, so the degrees are converted first. The height
    // passes through the conversion unchanged.
    return "+step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=cart +ellps=WGS84";
  }
  std::string LocalXyz() const
  {
    // The Helmert step is inverted because its parameters run towards WGS84 while this pipeline
    // runs away from it. For an empty helmert the result equals WgsXyz().
    return WgsXyz() +
           (helmert.empty() ? "" : " +step +inv +proj=helmert " + helmert + " +convention=position_vector");
  }
  // The inverted cart step turns geocentric values back into angles and a height, now on the local
  // ellipsoid. The angles stay in radians because the projection step that Grid() appends takes
  // radians; Local() appends the conversion to degrees instead.
  std::string LocalRadians() const { return LocalXyz() + " +step +inv +proj=cart +ellps=" + ellps; }
  std::string Local() const { return LocalRadians() + " +step +proj=unitconvert +xy_in=rad +xy_out=deg"; }
  // Its output is easting, northing and local ellipsoidal height, in that order. Run inverted, it
  // takes the same three and ends at WGS84 longitude, latitude and height.
  std::string Grid() const { return LocalRadians() + " +step " + projection + " +ellps=" + ellps; }
};

std::vector<std::string> Lines(const fs::path& file)
{
  // Binary mode keeps carriage returns in the text, so the split below can tell real CR LF line
  // ends from bare line feeds. A file that cannot be opened yields an empty list.
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each pass cuts at the next CR LF pair and moves start two characters past it. "a\r\nb" gives
  // "a" here and leaves "b" for the check below.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // Text after the last CR LF is kept but marked, so a missing final line end makes a comparison
  // fail instead of passing unnoticed.
  if (start < text.size())
    lines.push_back("<no line end>" + text.substr(start));
  return lines;
}

// The calculator with its file dialogs answered by the test.
class TestCalculator : public CCoordCalculatorDlg {
public:
  using CCoordCalculatorDlg::CCoordCalculatorDlg;
  std::wstring answer; // empty: Cancel
  // One entry is added per file dialog shown, cancelled ones included, so the size also tells how
  // often a dialog was opened.
  std::vector<DWORD> flags;
  std::vector<std::wstring> filters, extensions;

protected:
  INT_PTR RunFileDialog(CFileDialog& dialog) override
  {
    // The setup is recorded before the answer is looked at, so a cancelled dialog can be checked
    // as well.
    flags.push_back(dialog.m_ofn.Flags);
    std::wstring filter;
    // The filter is a run of zero-terminated strings closed by an empty one. Each string is
    // followed by a bar in the copy, so "Text files" and "*.txt" become "Text files|*.txt|".
    for (const wchar_t* p = dialog.m_ofn.lpstrFilter; p && *p; p += std::wcslen(p) + 1)
      filter += std::wstring(p) + L"|";
    filters.push_back(filter);
    extensions.push_back(dialog.m_ofn.lpstrDefExt ? dialog.m_ofn.lpstrDefExt : L"");
    if (answer.empty())
      return IDCANCEL;
    std::wcscpy(dialog.m_ofn.lpstrFile, answer.c_str());
    return IDOK;
  }
};

class CoordCalculator : public DocFixture {
protected:
  // The unit settings and the catalogue path are process-wide, so both are remembered before they
  // are changed and put back by TearDown(). Otherwise one test's choice of order or catalogue
  // would reach the next.
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1024, 768);
    platform::gui::ResetInputState();
    CQuantityUnits& units = *CQuantityUnits::Instance();
    // Must come before the setters below, because TearDown() assigns these values back.
    saved = CQuantityUnits::LocalInstance();
    units.EnablePopUps(0);
    units.SetHorizontalDistance(hdist_Meters);
    units.SetVerticalDistance(vdist_Meters);
    // Three decimals, metres and degrees are fixed because several tests compare shown texts
    // literally, such as "5316300.224m".
    units.SetDistancePrecision(prec_3dp);
    units.SetAngles(angles_Degrees);
    units.SetCoords(coords_NEE);
    // North, east, elevation is the starting order; tests for other orders change it before they
    // create the dialog.
    units.SetDimension(dimension_3D);
    // The catalogue shipped beside the program.
    catalogue = jp_Calvoro::GetProjectionFactory().GetXmlPath();
    // The catalogue folder is found relative to the built program, and the tests with a private
    // catalogue copy files out of it.
    shipped = fs::path(VELMORA_PROGRAM).parent_path() / "CoordSys";
    jp_Calvoro::GetProjectionFactory().SetXmlPath(shipped.wstring().c_str());
  }
  void TearDown() override
  {
    platform::gui::ResetInputState();
    *CQuantityUnits::Instance() = *saved;
    // The held settings are assigned back just above and only then destroyed; the other way round
    // the assignment would read a destroyed object.
    CQuantityUnits::DestroyLocalInstance(saved);
    if (CString(jp_Calvoro::GetProjectionFactory().GetXmlPath()) != catalogue)
      jp_Calvoro::GetProjectionFactory().SetXmlPath(catalogue.GetString());
    DocFixture::TearDown();
  }
  // Runs the dialog modally while the steps act on it. DoModal() does not return until the dialog
  // closes, so the last step has to close it. Steps may capture the test's locals by reference,
  // because those outlive this call.
  void WhileModal(const std::vector<std::function<void()>>& steps, CDialog& dialog)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The script has to be armed before DoModal(), which blocks until the dialog is gone.
    script.Run(steps);
    dialog.DoModal();
    // Fails the test if the script gave up, so results left at their starting values are not the
    // only sign of a stuck run.
    EXPECT_FALSE(script.GaveUp());
  }
  // Counts over every message gathered so far in the test, not since the last step, and ignores
  // messages with another text.
  int Refusals() const
  {
    int n = 0;
    for (const std::wstring& m : Messages())
      n += m == kSelectProjection ? 1 : 0;
    return n;
  }
  // A caller's transformation on a catalogue projection.
  static void UseProjection(jp_Calvoro::CStdTransform& t, const wchar_t* id, const wchar_t* datum)
  {
    // A fatal assertion only returns from the function it stands in. Callers therefore wrap this
    // helper in ASSERT_NO_FATAL_FAILURE, so that the test itself stops as well.
    ASSERT_EQ(t.SetProjection(CString(id), CString(datum)), 1)
        << CStringA(id).GetString() << " is not in the catalogue";
  }
  // The steps that type a WGS84 position (degrees, metres) and convert it.
  static std::vector<std::function<void()>> TypeWgsAndConvert(double lat, double lon, double h)
  {
    // Each edit gets its own step, followed by one for the click. The numbers are captured by
    // value because the steps run long after this function has returned.
    return {[=] { Type(IDC_CC_WGS_LATITUDE, Degrees(lat).c_str()); },
            [=] { Type(IDC_CC_WGS_LONGITUDE, Degrees(lon).c_str()); },
            [=] { Type(IDC_CC_WGS_HEIGHT, Degrees(h).c_str()); }, [] { Press(IDC_CC_CONVERT); }};
  }
  static void Add(std::vector<std::function<void()>>& steps, const std::vector<std::function<void()>>& more)
  {
    steps.insert(steps.end(), more.begin(), more.end());
  }

  // Held from SetUp() to TearDown(), which hands it back through DestroyLocalInstance().
  CQuantityUnits* saved = nullptr;
  // The path in force before the test, which also lets TearDown() skip the reset when nothing has
  // changed it.
  CString catalogue;
  fs::path shipped;
};

} // namespace

// ----- Conversions against the reference -------------------------------------------------------------

TEST_F(CoordCalculator, GeodeticToGridAndBackMatchesTheReferenceTools)
{
  // The first three values are metres, the next three arc seconds and the last parts per million,
  // as the reference tool's Helmert step reads them.
  const std::string dhdn = "+x=598.1 +y=73.7 +z=418.2 +rx=0.202 +ry=0.045 +rz=-2.455 +s=6.7";
  const std::string osgb = "+x=446.448 +y=-125.157 +z=542.06 +rx=0.15 +ry=0.247 +rz=0.842 +s=-20.489";
  // Three systems without a datum shift and two with one. Southern latitudes and western
  // longitudes are among them, so a lost sign or a missing false origin shows up.
  const struct {
    const wchar_t* id;
    const wchar_t* datum;
    double lat, lon, h; // degrees, metres
    Reference reference;
  } cases[] = {
      {L"UTM32N", L"WGS84", 48.0, 9.0, 100.0, {"", "WGS84", "+proj=utm +zone=32"}},
      {L"UTM33S", L"WGS84", -33.5, 15.7, 12.5, {"", "WGS84", "+proj=utm +zone=33 +south"}},
      {L"US-CA3",
       L"NAD83(2011)",
       37.8,
       -121.2,
       35.0,
       {"", "GRS80",
        "+proj=lcc +lat_1=38.43333333333333 +lat_2=37.06666666666667 +lat_0=36.5 +lon_0=-120.5 +x_0=2000000 "
        "+y_0=500000"}},
      {L"GERMANY-GK3",
       L"DHDN",
       50.1,
       8.7,
       250.0,
       {dhdn, "bessel", "+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0"}},
      {L"UK-NationalGrid",
       L"OSGB36",
       52.2,
       -1.4,
       80.0,
       {osgb, "airy", "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.id).GetString());
    // The reference takes longitude before latitude, the reverse of the order in which the
    // dialog's edits are filled.
    const std::vector<double> grid = Cct(c.reference.Grid(), c.lon, c.lat, c.h);
    const std::vector<double> local = Cct(c.reference.Local(), c.lon, c.lat, c.h);
    const std::vector<double> xyz = Cct(c.reference.WgsXyz(), c.lon, c.lat, c.h);
    const std::vector<double> localXyz = Cct(c.reference.LocalXyz(), c.lon, c.lat, c.h);
    ASSERT_EQ(grid.size(), 3u) << "the reference tool gave no answer";
    ASSERT_EQ(local.size(), 3u);
    ASSERT_EQ(xyz.size(), 3u);
    ASSERT_EQ(localXyz.size(), 3u);
    // Decides at the end of the loop whether the trip back may be compared with the typed
    // position.
    const bool shifted = !c.reference.helmert.empty();

    jp_Calvoro::CStdTransform caller;
    ASSERT_NO_FATAL_FAILURE(UseProjection(caller, c.id, c.datum));
    TestCalculator dialog(&caller);
    double direct[3] = {}, wgsXyz[3] = {}, localDirect[3] = {}, localEcef[3] = {}, separation = 0;
    double back[3] = {}, backSeparation = 0;
    std::wstring heading;
    std::vector<std::function<void()>> steps = TypeWgsAndConvert(c.lat, c.lon, c.h);
    // Everything is copied while the dialog is open and before the mode changes, since the
    // conversion back overwrites members such as the separation.
    steps.push_back([&] {
      direct[0] = dialog.GridPoint().Northing(), direct[1] = dialog.GridPoint().Easting();
      direct[2] = dialog.GridPoint().Elevation();
      for (int i = 0; i < 3; ++i)
        wgsXyz[i] = dialog.WgsEcef()[i], localEcef[i] = dialog.LocalEcef()[i];
      localDirect[0] = dialog.m_localLatitude.m_value, localDirect[1] = dialog.m_localLongitude.m_value;
      localDirect[2] = dialog.m_localHeight.m_value;
      separation = dialog.Separation();
      heading = TextOf(IDC_CC_LOCAL_HEADING);
      Press(IDC_CC_INVERSE);
    });
    steps.push_back([] { Press(IDC_CC_CONVERT); });
    // Read in a step after the one that clicked Convert, so it does not depend on a click being
    // handled within its own step.
    steps.push_back([&] {
      back[0] = dialog.m_wgsLatitude.m_value, back[1] = dialog.m_wgsLongitude.m_value;
      back[2] = dialog.m_wgsHeight.m_value;
      backSeparation = dialog.Separation();
      Press(IDCANCEL);
    });
    WhileModal(steps, dialog);
    EXPECT_EQ(heading, c.datum);

    // Grid within a millimetre of the reference (north, east, the local ellipsoidal height).
    EXPECT_NEAR(direct[0], grid[1], 0.001);
    // The reference's grid result is easting first, so the indexes cross over: direct[1] is the
    // dialog's easting and grid[0] the reference's.
    EXPECT_NEAR(direct[1], grid[0], 0.001);
    EXPECT_NEAR(direct[2], grid[2], 0.001);
    // With no geoid the separation is simply the typed WGS84 height less the grid elevation: 100 -
    // 100 = 0 for UTM32N, and the height change of the datum shift for DHDN and OSGB36.
    EXPECT_NEAR(separation, c.h - direct[2], 1e-9);
    // 1e-9 radians is roughly 6 mm on the ground, so angles and lengths are held to comparable
    // limits.
    EXPECT_NEAR(localDirect[0], local[1] * kRadiansPerDegree, 1e-9);
    EXPECT_NEAR(localDirect[1], local[0] * kRadiansPerDegree, 1e-9);
    EXPECT_NEAR(localDirect[2], local[2], 0.001);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(wgsXyz[i], xyz[i], 0.001) << i;
      EXPECT_NEAR(localEcef[i], localXyz[i], 0.001) << i;
    }

    // Back: the grid elevation plus the separation held goes in; the reference takes the same.
    const std::vector<double> reverse = Cct(c.reference.Grid(), grid[0], grid[1], grid[2] + separation, true);

    // An empty answer from the tool must stop the test here, because the lines below index the
    // vector.
    ASSERT_EQ(reverse.size(), 3u);
    EXPECT_NEAR(back[0], reverse[1] * kRadiansPerDegree, 1e-9);
    EXPECT_NEAR(back[1], reverse[0] * kRadiansPerDegree, 1e-9);
    EXPECT_NEAR(back[2], reverse[2], 0.001);
    // The elevation is the input of the trip back and stays as it was, so the separation is worked
    // out anew from the height just obtained.
    EXPECT_NEAR(backSeparation, back[2] - direct[2], 1e-9);
    // On a shifted datum the elevation plus the separation is the typed height again, 250 m for
    // DHDN, but now taken above the local ellipsoid. That trip ends at another WGS84 position, so
    // it is compared with the reference only.
    if (!shifted) {
      // On WGS84's own datum the trip comes back to the position typed.
      EXPECT_NEAR(back[0], c.lat * kRadiansPerDegree, 1e-9);
      EXPECT_NEAR(back[1], c.lon * kRadiansPerDegree, 1e-9);
      EXPECT_NEAR(back[2], c.h, 0.001);
    }
  }
  // No conversion in any of the cases may have raised a message.
  EXPECT_TRUE(Messages().empty());
}

// Typing on the local datum is checked by running the reference's WGS84-to-local pipeline
// backwards from the same position.
TEST_F(CoordCalculator, LocalDatumInputGivesTheWgsPositionOfTheReference)
{
  // The projection stays empty because Grid() is not used here; Local() ends at degrees on the
  // local ellipsoid.
  const Reference dhdn{"+x=598.1 +y=73.7 +z=418.2 +rx=0.202 +ry=0.045 +rz=-2.455 +s=6.7", "bessel", ""};
  const std::vector<double> wgs = Cct(dhdn.Local(), 8.7, 50.1, 250.0, true);
  ASSERT_EQ(wgs.size(), 3u);
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"GERMANY-GK3", L"DHDN"));
  TestCalculator dialog(&caller);
  // Both flags start at the opposite of what is expected, so a step that did not run cannot make
  // the test pass.
  bool wgsReadOnly = false, localReadOnly = true;
  double got[3] = {};
  WhileModal({[] { Press(IDC_CC_INPUT_LOCAL); },
              [&] {
                wgsReadOnly = ReadOnly(IDC_CC_WGS_LATITUDE);
                localReadOnly = ReadOnly(IDC_CC_LOCAL_LATITUDE);
                Type(IDC_CC_LOCAL_LATITUDE, L"50.1");
              },
              [] { Type(IDC_CC_LOCAL_LONGITUDE, L"8.7"); }, [] { Type(IDC_CC_LOCAL_HEIGHT, L"250"); },
              [] { Press(IDC_CC_CONVERT); },
              [&] {
                got[0] = dialog.m_wgsLatitude.m_value, got[1] = dialog.m_wgsLongitude.m_value;
                got[2] = dialog.m_wgsHeight.m_value;
                Press(IDCANCEL);
              }},
             dialog);
  EXPECT_TRUE(wgsReadOnly);
  EXPECT_FALSE(localReadOnly);
  EXPECT_NEAR(got[0], wgs[1] * kRadiansPerDegree, 1e-9);
  EXPECT_NEAR(got[1], wgs[0] * kRadiansPerDegree, 1e-9);
  EXPECT_NEAR(got[2], wgs[2], 0.001);
}

// ----- Opening, modes and refusals ------------------------------------------------------------------------

TEST_F(CoordCalculator, WithoutAProjectNothingIsChosenAndConvertIsRefused)
{
  // With a null caller there is no projection to start from, so the tree opens without a chosen
  // leaf.
  TestCalculator dialog(nullptr);
  int items = -1, treeItems = -1;
  std::wstring item, geoid, heading, datumLabel, projectionLabel;
  bool saveEnabled = true, convertEnabled = false, saveAfter = true;
  int refusedAfter = -1;
  WhileModal({[&] {
                HWND list = CalculatorItem(IDC_CC_DATUM_LIST);
                // The datum list is expected to hold one entry with an empty text, not to be empty
                // itself.
                items = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
                wchar_t text[64] = {};
                ::SendMessageW(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
                item = text;
                treeItems =
                    static_cast<int>(::SendMessageW(CalculatorItem(IDC_CC_PROJECTION_TREE), TVM_GETCOUNT, 0, 0));
                geoid = TextOf(IDC_CC_GEOID_FILE);
                heading = TextOf(IDC_CC_LOCAL_HEADING);
                datumLabel = TextOf(IDC_CC_DATUM_LABEL);
                projectionLabel = TextOf(IDC_CC_PROJECTION_LABEL);
                saveEnabled = Enabled(IDC_CC_SAVE);
                convertEnabled = Enabled(IDC_CC_CONVERT);
                Press(IDC_CC_CONVERT);
              },
              [&] {
                // Convert is enabled with nothing chosen and refuses by message. Save must stay
                // disabled after that refusal, because no result exists.
                refusedAfter = Refusals();
                saveAfter = Enabled(IDC_CC_SAVE);
                Press(IDCANCEL);
              }},
             dialog);
  // -1 is the index for no leaf chosen, also after the dialog has closed.
  EXPECT_EQ(dialog.SelectedIndex(), -1);
  EXPECT_GT(treeItems, 0) << "the catalogue filled no tree";
  EXPECT_EQ(items, 1);
  EXPECT_EQ(item, L"");
  EXPECT_EQ(geoid, L"");
  EXPECT_EQ(heading, L"");
  EXPECT_EQ(datumLabel, L"Datum: ");
  EXPECT_EQ(projectionLabel, L"Projection: ");
  EXPECT_FALSE(saveEnabled);
  EXPECT_TRUE(convertEnabled);
  EXPECT_EQ(refusedAfter, 1);
  EXPECT_FALSE(saveAfter);
  // Nothing of the dialog outlives it.
  EXPECT_EQ(dialog.PrivateTransformation(), nullptr);
  // The dialog object still exists at this point, but its own transformation and unit settings are
  // gone. Tests that need them read them inside a step.
  EXPECT_EQ(dialog.PrivateUnits(), nullptr);
}

// Opens on a leaf, moves the selection to its parent and reads the controls in the next step. A
// folder is no projection, so Convert goes off and the label falls back to its bare prefix.
TEST_F(CoordCalculator, AFolderOfTheTreeDisablesConvertAndALeafChoosesItsDatums)
{
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"GERMANY-GK3", L"DHDN"));
  TestCalculator dialog(&caller);
  bool leafEnabled = false, folderEnabled = true;
  std::wstring projectionLabel, ellipsoidLabel, folderLabel;
  int datums = 0;
  WhileModal({[&] {
                leafEnabled = Enabled(IDC_CC_CONVERT);
                projectionLabel = TextOf(IDC_CC_PROJECTION_LABEL);
                ellipsoidLabel = TextOf(IDC_CC_ELLIPSOID_LABEL);
                datums = static_cast<int>(::SendMessageW(CalculatorItem(IDC_CC_DATUM_LIST), CB_GETCOUNT, 0, 0));
                // The leaf's parent is a folder.
                dialog.m_tree.SelectItem(dialog.m_tree.GetParentItem(dialog.m_tree.GetSelectedItem()));
              },
              [&] {
                folderEnabled = Enabled(IDC_CC_CONVERT);
                folderLabel = TextOf(IDC_CC_PROJECTION_LABEL);
                Press(IDCANCEL);
              }},
             dialog);
  EXPECT_TRUE(leafEnabled);
  EXPECT_EQ(projectionLabel, L"Projection: Germany-Gauss-Krueger 3");
  EXPECT_EQ(ellipsoidLabel, L"Ellipsoid: Bessel1841");
  EXPECT_EQ(datums, 1);
  EXPECT_FALSE(folderEnabled);
  EXPECT_EQ(folderLabel, L"Projection: ");
}

TEST_F(CoordCalculator, TheModesSetWhichEditsTakeTyping)
{
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"UTM32N", L"WGS84"));
  TestCalculator dialog(&caller);
  // Read-only states of the WGS84, local, grid and separation edits, and the input radios enabled.
  struct State {
    // True means locked for the first four and usable for the last, so the two kinds of flag read
    // in opposite senses.
    bool wgs, local, grid, separation, radios;
    // The defaulted comparison covers all five flags, so one comparison per step is enough.
    bool operator==(const State&) const = default;
  };
  const auto now = [] {
    // A group counts as read-only only when all its edits are. False therefore says that at least
    // one of them takes typing.
    return State{
        ReadOnly(IDC_CC_WGS_LATITUDE) && ReadOnly(IDC_CC_WGS_LONGITUDE) && ReadOnly(IDC_CC_WGS_HEIGHT),
        ReadOnly(IDC_CC_LOCAL_LATITUDE) && ReadOnly(IDC_CC_LOCAL_LONGITUDE) && ReadOnly(IDC_CC_LOCAL_HEIGHT),
        ReadOnly(IDC_CC_FIRST) && ReadOnly(IDC_CC_SECOND) && ReadOnly(IDC_CC_ELEVATION),
        ReadOnly(IDC_CC_SEPARATION), Enabled(IDC_CC_INPUT_WGS) && Enabled(IDC_CC_INPUT_LOCAL)};
  };
  // The rows build on each other, because the dialog stays open between them. Going to grid input
  // and back returns to local input, as the fourth row expects: the choice of input datum survives
  // while its radios are disabled.
  const struct {
    int press; // 0: as opened
    State expected;
  } steps[] = {
      {0, {false, true, true, true, true}},
      {IDC_CC_INPUT_LOCAL, {true, false, true, true, true}},
      {IDC_CC_INVERSE, {true, true, false, true, false}},
      {IDC_CC_DIRECT, {true, false, true, true, true}},
      {IDC_CC_INPUT_WGS, {false, true, true, true, true}},
  };
  std::vector<State> seen;
  std::vector<std::function<void()>> script;
  for (const auto& s : steps) {
    if (s.press)
      script.push_back([id = s.press] { Press(id); });
    script.push_back([&] { seen.push_back(now()); });
  }
  script.push_back([] { Press(IDCANCEL); });
  WhileModal(script, dialog);
  // A script that stopped early leaves fewer states, and the loop below must not compare a partial
  // list as if it were complete.
  ASSERT_EQ(seen.size(), std::size(steps));
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_TRUE(seen[i] == steps[i].expected) << "step " << i;
}

// The dialog keeps only 63 characters of an identifier and searches the tree with that, so a
// longer identifier can land on another projection that bears exactly the shortened one.
TEST_F(CoordCalculator, ALongProjectionIdentifierIsCutBeforeTheTreeIsSearched)
{
  // A private catalogue with two projections whose identifiers agree in their first 63 characters.
  const fs::path folder = Folder() / "catalogue";
  fs::create_directories(folder);
  // Only the projection list is replaced. The ellipsoids and datums come from the shipped
  // catalogue, so the WGS84 datum asked for below can be found.
  for (const char* name : {"Ellipsoids.txt", "Datums.txt"})
    fs::copy_file(shipped / name, folder / name);
  // 63 characters, and 70 with the suffix. Both identifiers are written to the private catalogue,
  // so the shortened one also names a real entry.
  const std::string cut(63, 'P');
  const std::string longer = cut + "-LONGER";
  {
    std::ofstream out(folder / "Projections.txt", std::ios::binary);
    out << longer
        << " | Long-Identifier | Global | TransverseMercator | lat0=0 lon0=9 k0=0.9996 fe=500000 fn=0 | * | "
           "\n";
    out << cut
        << " | Cut-Identifier | Global | TransverseMercator | lat0=0 lon0=9 k0=0.9996 fe=500000 fn=0 | * | "
           "\n";
  }
  // Has to happen before the caller chooses its projection, which is looked up in the catalogue
  // then in force. TearDown() puts the old path back.
  jp_Calvoro::GetProjectionFactory().SetXmlPath(folder.wstring().c_str());
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, CString(longer.c_str()), L"WGS84"));
  // The caller holds the full identifier, which shows that the cut is made by the dialog and not
  // by the transformation.
  ASSERT_EQ(caller.GetProjection()->GetProjectionID(), CString(longer.c_str()));
  TestCalculator dialog(&caller);
  // Checked before the dialog is shown: the shortening has already happened once the object is
  // constructed.
  EXPECT_EQ(dialog.ProjectionId(), CString(cut.c_str()));
  std::wstring label;
  WhileModal({[&] {
               label = TextOf(IDC_CC_PROJECTION_LABEL);
               Press(IDCANCEL);
             }},
             dialog);
  EXPECT_EQ(label, L"Projection: Cut-Identifier");
  EXPECT_EQ(dialog.ProjectionId(), CString(cut.c_str()));
}

// Converts once with good input, then empties the latitude and converts again. The first result is
// read in between to show that there was something to clear.
TEST_F(CoordCalculator, AFailingConversionShowsEmptyResultsNotTheEarlierOnes)
{
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"UTM32N", L"WGS84"));
  TestCalculator dialog(&caller);
  std::wstring firstBefore, firstAfter, localAfter, separationAfter;
  double xAfter = 0;
  std::vector<std::function<void()>> steps = TypeWgsAndConvert(48.0, 9.0, 100.0);
  steps.push_back([&] {
    firstBefore = TextOf(IDC_CC_FIRST);
    Type(IDC_CC_WGS_LATITUDE, L"");
  });
  steps.push_back([] { Press(IDC_CC_CONVERT); });
  steps.push_back([&] {
    firstAfter = TextOf(IDC_CC_FIRST);
    localAfter = TextOf(IDC_CC_LOCAL_LONGITUDE);
    separationAfter = TextOf(IDC_CC_SEPARATION);
    xAfter = dialog.WgsEcef()[0];
    Press(IDCANCEL);
  });
  WhileModal(steps, dialog);
  EXPECT_EQ(firstBefore, L"5316300.224m");
  EXPECT_EQ(firstAfter, L"");
  // After the failure the geographic edits show "N/A", while the grid and separation edits are
  // blank.
  EXPECT_EQ(localAfter, L"N/A");
  EXPECT_EQ(separationAfter, L"");
  // The first conversion had filled this value, so finding the marker again shows that the
  // geocentric result is cleared along with the edits.
  EXPECT_EQ(xAfter, GEO_UNSET);
}

// ----- Coordinate orders -------------------------------------------------------------------------------

TEST_F(CoordCalculator, TheCoordinateOrderSetsTheFrameRotationAndTheReportOrder)
{
  // Expected per order: whether northing is the first coordinate, and the rotation of the
  // reference frame. Only the order with the south azimuth turns the frame, by half a circle.
  const struct {
    units_Coords order;
    bool northFirst;
    double rotation;
  } cases[] = {
      {coords_NEE, true, 0.0},
      {coords_ENE, false, 0.0},
      {coords_XYZ, false, 0.0},
      {coords_XYZSouthAzimuth, true, std::numbers::pi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.order));
    // Set before the dialog is created, because it takes its starting order from these settings.
    CQuantityUnits::Instance()->SetCoords(c.order);
    jp_Calvoro::CStdTransform caller;
    ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"UTM32N", L"WGS84"));
    TestCalculator dialog(&caller);
    // Each order writes a file of its own, so a report left from an earlier pass cannot satisfy
    // the checks.
    const fs::path report = Folder() / ("order" + std::to_string(c.order) + ".txt");
    dialog.answer = report.wstring();
    double rotation = -1, first = 0, north = 0, east = 0;
    std::vector<std::function<void()>> steps = TypeWgsAndConvert(48.0, 9.0, 100.0);
    steps.push_back([&] {
      // Read while the dialog is open, since the private transformation no longer exists
      // afterwards.
      rotation = dialog.PrivateTransformation()->ReferenceFrameRotation();
      first = dialog.m_first.m_value;
      north = dialog.GridPoint().Northing();
      east = dialog.GridPoint().Easting();
      Press(IDC_CC_SAVE);
    });
    steps.push_back([] { Press(IDCANCEL); });
    WhileModal(steps, dialog);
    EXPECT_EQ(rotation, c.rotation);
    // At 9 degrees east the point lies on the zone's central meridian. The easting is near 500000
    // and the northing near 5316300, so swapped coordinates cannot go unnoticed.
    EXPECT_EQ(first, c.northFirst ? north : east);
    const std::vector<std::string> lines = Lines(report);
    ASSERT_GT(lines.size(), 16u);
    // The grid lines follow "Grid coordinates: (...)".
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("Grid coordinates: ", 0) != 0)
      ++at;
    // If the heading was not found, at equals the number of lines and this stops the test before
    // the two lines after it are read.
    ASSERT_LT(at + 2, lines.size());
    // Six characters are compared, so "East: " carries a space to match the length of "North:".
    EXPECT_EQ(lines[at + 1].substr(0, 6), c.northFirst ? "North:" : "East: ");
    EXPECT_EQ(lines[at + 2].substr(0, 6), c.northFirst ? "East: " : "North:");
    // The application's order is its own.
    EXPECT_EQ(CQuantityUnits::Instance()->Coords(), c.order);
  }
}

// The order is changed on typed grid input that has not been converted. The edits swap their
// contents while the point behind them keeps its northing and easting.
TEST_F(CoordCalculator, ChoosingAnotherOrderRelabelsTheGridEditsAndKeepsThePoint)
{
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"UTM32N", L"WGS84"));
  TestCalculator dialog(&caller);
  std::wstring labelBefore, labelAfter, firstAfter;
  double north = 0, east = 0;
  WhileModal({[] { Press(IDC_CC_INVERSE); }, [] { Type(IDC_CC_FIRST, L"5316300"); },
              [] { Type(IDC_CC_SECOND, L"500100"); }, [] { Type(IDC_CC_ELEVATION, L"10"); },
              [&] {
                labelBefore = TextOf(IDC_CC_FIRST_LABEL);
                ChooseItem(IDC_CC_COORD_ORDER, coords_ENE);
              },
              [&] {
                labelAfter = TextOf(IDC_CC_FIRST_LABEL);
                firstAfter = TextOf(IDC_CC_FIRST);
                north = dialog.GridPoint().Northing();
                east = dialog.GridPoint().Easting();
                Press(IDCANCEL);
              }},
             dialog);
  EXPECT_EQ(labelBefore, L"North");
  EXPECT_EQ(labelAfter, L"East");
  // The easting that was typed as 500100 into the second edit now stands in the first, written
  // with three decimals and the unit.
  EXPECT_EQ(firstAfter, L"500100.000m");
  EXPECT_EQ(north, 5316300.0);
  EXPECT_EQ(east, 500100.0);
  // The choice stays inside the dialog; the application's own order is still the one from SetUp().
  EXPECT_EQ(CQuantityUnits::Instance()->Coords(), coords_NEE);
}

// ----- Geoid ----------------------------------------------------------------------------------------

TEST_F(CoordCalculator, AGeoidSeparationIsKeptAsAManualEntryOnceThePathIsEmptied)
{
  const fs::path gtx = "/usr/share/proj/egm96_15.gtx";
  // The grid belongs to the machine's PROJ data and may not be installed, so the test is skipped
  // rather than failed.
  if (!fs::exists(gtx))
    GTEST_SKIP() << "no EGM96 grid";
  const fs::path geoid = Folder() / "egm96.gff";
  // The two names given here are stored in the converted file and come back in the label and in
  // the report.
  ASSERT_TRUE(qelv::csx::ConvertGtxToGeoidFile(gtx.wstring(), geoid.wstring(), L"EGM96", L"WGS84"));
  const fs::path withGeoid = Folder() / "geoid.txt", manual = Folder() / "manual.txt";

  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"UTM32N", L"WGS84"));
  TestCalculator dialog(&caller);
  std::wstring geoidLabel, emptiedLabel;
  double separation = 0, elevation = 0, backHeight = 0;
  // The geoid path is entered before the position, so that the first conversion already uses it.
  std::vector<std::function<void()>> steps = {[&] { Type(IDC_CC_GEOID_FILE, geoid.wstring().c_str()); }};
  Add(steps, TypeWgsAndConvert(48.0, 9.0, 100.0));
  steps.push_back([&] {
    geoidLabel = TextOf(IDC_CC_GEOID_LABEL);
    separation = dialog.Separation();
    elevation = dialog.GridPoint().Elevation();
    // The answer is changed between the two saves, so each state of the dialog gets its own
    // report.
    dialog.answer = withGeoid.wstring();
    Press(IDC_CC_SAVE);
  });
  // Emptying the path drops the geoid but not the separation it produced, which the conversion
  // back then uses as if it had been typed.
  steps.push_back([] { Type(IDC_CC_GEOID_FILE, L""); });
  steps.push_back([] { Press(IDC_CC_INVERSE); });
  steps.push_back([] { Press(IDC_CC_CONVERT); });
  steps.push_back([&] {
    emptiedLabel = TextOf(IDC_CC_GEOID_LABEL);
    backHeight = dialog.m_wgsHeight.m_value;
    dialog.answer = manual.wstring();
    Press(IDC_CC_SAVE);
  });
  steps.push_back([] { Press(IDCANCEL); });
  WhileModal(steps, dialog);

  EXPECT_EQ(geoidLabel, L"Geoid: EGM96 (WGS84)");
  // EGM96 lies some 48 m above the ellipsoid there.
  EXPECT_GT(separation, 40.0);
  EXPECT_LT(separation, 55.0);
  // The geoid height is taken off the ellipsoidal height: a separation of 48 m would leave 52 m,
  // and adding it back on the way to WGS84 gives 100 m again.
  EXPECT_NEAR(elevation, 100.0 - separation, 1e-9);
  EXPECT_EQ(emptiedLabel, L"");
  // Without the geoid, the separation held goes back onto the elevation.
  EXPECT_NEAR(backHeight, 100.0, 0.001);
  // Compares whole lines, so a longer line that merely contains the text does not count.
  const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has(Lines(withGeoid), "Geoid: EGM96 (WGS84)"));
  EXPECT_FALSE(has(Lines(withGeoid), "Geoid: manual entry"));
  EXPECT_TRUE(has(Lines(manual), "Geoid: manual entry"));
  EXPECT_FALSE(has(Lines(manual), "Geoid: EGM96 (WGS84)"));
}

TEST_F(CoordCalculator, AGeoidFileThatDoesNotLoadIsNotUsed)
{
  const fs::path bad = Folder() / "broken.gff";
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the dialog tries to read it.
  std::ofstream(bad, std::ios::binary) << "not a geoid";
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"UTM32N", L"WGS84"));
  TestCalculator dialog(&caller);
  std::wstring label;
  double elevation = 0;
  std::vector<std::function<void()>> steps = {[&] { Type(IDC_CC_GEOID_FILE, bad.wstring().c_str()); }};
  Add(steps, TypeWgsAndConvert(48.0, 9.0, 100.0));
  steps.push_back([&] {
    label = TextOf(IDC_CC_GEOID_LABEL);
    elevation = dialog.GridPoint().Elevation();
    Press(IDCANCEL);
  });
  WhileModal(steps, dialog);
  EXPECT_FALSE(dialog.GeoidInUse());
  EXPECT_EQ(label, L"");
  // An unusable file must not block the conversion. Without a separation the elevation equals the
  // typed height of 100 m.
  EXPECT_NEAR(elevation, 100.0, 1e-9);
}

// Only the text put into the field is checked, so the chosen path need not name an existing file.
TEST_F(CoordCalculator, BrowsingPutsTheChosenGeoidIntoTheField)
{
  TestCalculator dialog(nullptr);
  dialog.answer = L"/data/geoids/model.gff";
  std::wstring field;
  WhileModal({[] { Press(IDC_CC_GEOID_BROWSE); },
              [&] {
                field = TextOf(IDC_CC_GEOID_FILE);
                Press(IDCANCEL);
              }},
             dialog);
  EXPECT_EQ(field, L"/data/geoids/model.gff");
  ASSERT_EQ(dialog.flags.size(), 1u);
  // The mask limits the check to these two flags, since the dialog may carry others.
  EXPECT_EQ(dialog.flags[0] & (OFN_HIDEREADONLY | OFN_ENABLESIZING),
            DWORD(OFN_HIDEREADONLY | OFN_ENABLESIZING));
  EXPECT_EQ(dialog.filters[0], L"Halvex Geoid files (*.gff;*.jff)|*.gff;*.jff|");
}

// ----- The report
// -------------------------------------------------------------------------------------------

TEST_F(CoordCalculator, TheReportIsWrittenLineByLine)
{
  // The report is formatted from a filled structure without opening the dialog, so the time and
  // every number in it are fixed and each line can be compared literally.
  CoordCalculatorReport r;
  r.runtime = L"Tuesday, June 8th, 2021, 8:45AM";
  r.path = L"/work/site/calc.txt";
  r.projectionName = L"Germany-Gauss-Krueger 3";
  r.ellipsoidName = L"Bessel1841";
  r.datumName = L"DHDN";
  r.semiMajorAxis = 6377397.155;
  r.inverseFlattening = 299.1528128;
  r.translations[0] = 598.1, r.translations[1] = 73.7, r.translations[2] = 418.2;
  r.rotations[0] = 0.202, r.rotations[1] = 0.045, r.rotations[2] = -2.455;
  r.scale = 6.7;
  r.coordOrder = coords_ENE;
  // These are finished texts that the report places unchanged. The separation's text is a member
  // apart from its number, so the "Geoid ht:" line stays the same in every case below.
  r.first = L"3478669.100", r.second = L"5551297.531", r.elevation = L"202.123", r.separationText = L"47.877";
  r.wgsLatitude = L"50.1000000000N", r.wgsLongitude = L"8.7000000000E", r.wgsHeight = L"250.000";
  r.localLatitude = L"50.1009N", r.localLongitude = L"8.7012E", r.localHeight = L"202.123";
  r.wgsEcef[0] = 4058305.5556, r.wgsEcef[1] = 620963.1, r.wgsEcef[2] = 4866500.25;
  // Values that were not computed are printed as 0.000, not as the marker.
  r.localEcef[0] = GEO_UNSET, r.localEcef[1] = GEO_UNSET, r.localEcef[2] = GEO_UNSET;

  const struct {
    const char* name;
    // The geoid block appears when a geoid is in use, whatever the separation, or as "manual
    // entry" when a real separation is held. Zero, an unset value and a rounding remainder such as
    // -3e-11 give no block.
    bool geoidInUse;
    double separation;
    std::vector<std::string> geoidLines; // what comes between the scale and the grid heading
  } cases[] = {
      {"geoid", true, GEO_UNSET, {"Geoid: EGM96 (WGS84)", ""}},
      {"manual", false, 47.877, {"Geoid: manual entry", ""}},
      {"zero separation", false, 0.0, {}},
      {"rounding noise", false, -3e-11, {}},
      {"no separation", false, GEO_UNSET, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    r.geoidInUse = c.geoidInUse;
    // The names are filled in for every case, so the flag alone has to decide whether they are
    // printed.
    r.geoidName = L"EGM96", r.geoidDatumName = L"WGS84";
    r.separation = c.separation;
    std::vector<std::string> expected = {
        "Runtime: Tuesday, June 8th, 2021, 8:45AM",
        "File name: /work/site/calc.txt",
        "",
        "Projection: Germany-Gauss-Krueger 3",
        "",
        "Ellipsoid: Bessel1841",
        "a = 6377397.155 m, 1/f = 299.152812800",
        "",
        "Datum: DHDN",
        "Rotations (arc seconds):  R1 =   0.20200\", R2 =   0.04500\", R3 =  -2.45500\"",
        "Translations (meters): T1 = 598.100 m, T2 = 73.700 m, T3 = 418.200 m",
        "Scale:  s = -5.7000000000",
        "",
    };
    expected.insert(expected.end(), c.geoidLines.begin(), c.geoidLines.end());
    // Grid values end at column 24, so labels and numbers of different length line up. Geodetic
    // values start after 17 characters and are padded with spaces to 17 more.
    for (const char* line : {
             "Grid coordinates:  (Germany-Gauss-Krueger 3)",
             "East:        3478669.100",
             "North:       5551297.531",
             "Elevation:       202.123",
             "",
             "Geoid ht:         47.877",
             "",
             "Geodetic coordinates:  (WGS84)",
             "Latitude:        50.1000000000N   ",
             "Longitude:       8.7000000000E    ",
             "Ellipsoidal ht:  250.000          ",
             "",
             "ECEF Cartesian coordinates:  (WGS84)",
             "X:   4058305.556 m",
             "Y:    620963.100 m",
             "Z:   4866500.250 m",
             "",
             "Geodetic coordinates:  (DHDN)",
             "Latitude:        50.1009N         ",
             "Longitude:       8.7012E          ",
             "Ellipsoidal ht:  202.123          ",
             "",
             "ECEF Cartesian coordinates:  (DHDN)",
             "X:         0.000 m",
             "Y:         0.000 m",
             "Z:         0.000 m",
             "",
         })
      expected.push_back(line);
    const std::string text = FormatCoordCalculatorReport(r);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    // After the last CR LF, start lies just past it, so it equals the size only if nothing follows
    // the final line end.
    EXPECT_EQ(start, text.size()) << "the report ends without a line end";
    // The first line feed must belong to the first CR LF pair. A bare one further down would stay
    // inside a line and fail that line's comparison.
    EXPECT_EQ(text.find('\n', 0) - 1, text.find("\r\n")) << "bare line ends";
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
}

// Converts typed grid values without an earlier conversion to geodetic results, then compares the
// saved file with what the screen showed.
TEST_F(CoordCalculator, SavingWritesTheShownValuesAndTheUnsetGeocentricOnesAsZero)
{
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"UTM32N", L"WGS84"));
  TestCalculator dialog(&caller);
  const fs::path report = Folder() / "inverse.txt";
  dialog.answer = report.wstring();
  bool saveBefore = true;
  std::wstring latitude;
  WhileModal({[&] {
                // Save has to be disabled until a conversion has given something to write.
                saveBefore = Enabled(IDC_CC_SAVE);
                Press(IDC_CC_INVERSE);
              },
              [] { Type(IDC_CC_FIRST, L"5316300.224"); }, [] { Type(IDC_CC_SECOND, L"500000"); },
              [] { Type(IDC_CC_ELEVATION, L"100"); }, [] { Press(IDC_CC_CONVERT); },
              [&] {
                latitude = TextOf(IDC_CC_WGS_LATITUDE);
                Press(IDC_CC_SAVE);
              },
              [] { Press(IDCANCEL); }},
             dialog);
  EXPECT_FALSE(saveBefore);
  ASSERT_EQ(dialog.flags.size(), 1u);
  // Unlike the geoid dialog, this one must ask before it overwrites a file.
  EXPECT_EQ(dialog.flags[0] & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING),
            DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING));
  EXPECT_EQ(dialog.filters[0], L"Text files (*.txt)|*.txt|");
  EXPECT_EQ(dialog.extensions[0], L"txt");
  const std::vector<std::string> lines = Lines(report);
  // 13 lines before the grid heading and 27 from it on. A separation of zero adds no geoid block,
  // which would make 42 and move every index below.
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0].rfind("Runtime: ", 0), 0u);
  EXPECT_EQ(lines[1], "File name: " + report.string());
  EXPECT_EQ(lines[3], "Projection: UTM North-Zone 32");
  EXPECT_EQ(lines[5], "Ellipsoid: WGS84");
  EXPECT_EQ(lines[6], "a = 6378137.000 m, 1/f = 298.257223563");
  EXPECT_EQ(lines[8], "Datum: WGS84");
  EXPECT_EQ(lines[13], "Grid coordinates:  (UTM North-Zone 32)");
  EXPECT_EQ(lines[14], "North:      5316300.224m");
  EXPECT_EQ(lines[15], "East:        500000.000m");
  EXPECT_EQ(lines[16], "Elevation:      100.000m");
  EXPECT_EQ(lines[18], "Geoid ht:         0.000m");
  // The latitude column is 17 wide. The size is tested before the subtraction because an unsigned
  // 17 - size would wrap round to a huge count for a longer text.
  EXPECT_EQ(lines[21], "Latitude:        " + std::string(CStringA(latitude.c_str()).GetString()) +
                           std::string(latitude.size() < 17 ? 17 - latitude.size() : 0, ' '));
  // Grid to geodetic computes no geocentric values: never computed, they print as zero.
  for (std::size_t i : {26u, 27u, 28u, 36u, 37u, 38u})
    EXPECT_EQ(lines[i].substr(lines[i].size() - 7), "0.000 m") << "line " << i + 1;
}

// A direct conversion fills the geocentric values; then a different grid position is converted
// back, and the old values must still be there.
TEST_F(CoordCalculator, GridToGeodeticKeepsTheGeocentricValuesOfTheLastDirectConversion)
{
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"UTM32N", L"WGS84"));
  TestCalculator dialog(&caller);
  double before[3] = {}, after[3] = {};
  double latitude = 0;
  std::vector<std::function<void()>> steps = TypeWgsAndConvert(48.0, 9.0, 100.0);
  steps.push_back([&] {
    for (int i = 0; i < 3; ++i)
      before[i] = dialog.WgsEcef()[i];
    Press(IDC_CC_INVERSE);
  });
  // Only the northing is replaced; the easting and elevation are those left by the first
  // conversion.
  steps.push_back([] { Type(IDC_CC_FIRST, L"5400000"); });
  steps.push_back([] { Press(IDC_CC_CONVERT); });
  steps.push_back([&] {
    for (int i = 0; i < 3; ++i)
      after[i] = dialog.WgsEcef()[i];
    latitude = dialog.m_wgsLatitude.m_value;
    Press(IDCANCEL);
  });
  WhileModal(steps, dialog);
  // The new northing is about 83.7 km further north, roughly 0.75 degrees, so the latitude has to
  // pass 48.5 if the second conversion ran.
  EXPECT_GT(latitude, 48.5 * kRadiansPerDegree); // the new position was converted
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(after[i], before[i]);
  // Rules out that the comparison above only matched unset values with each other.
  EXPECT_NE(before[0], GEO_UNSET);
}

TEST_F(CoordCalculator, TheDialogLeavesTheProjectAndTheProcessSettingsAsTheyWere)
{
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"UTM32N", L"WGS84"));
  // Taken before the dialog object is created, so it is the value that has to be back in force at
  // the end.
  const int nadcon = jp_Calvoro::CProjectionSystem::IsNadconMode();
  TestCalculator dialog(&caller);
  std::vector<std::function<void()>> steps = {[] { ChooseItem(IDC_CC_COORD_ORDER, coords_XYZ); }};
  Add(steps, TypeWgsAndConvert(48.0, 9.0, 100.0));
  // The mode is switched to the opposite value while the dialog is open, so that its return can be
  // seen afterwards.
  steps.push_back([nadcon] {
    // Something in the dialog's life switches the process-wide mode.
    jp_Calvoro::CProjectionSystem::SetNADCONMode(nadcon ? 0 : 1);
    Press(IDCANCEL);
  });
  WhileModal(steps, dialog);
  // Closing the dialog has to put back the mode found earlier, even though the switch was made
  // outside its own code.
  EXPECT_EQ(jp_Calvoro::CProjectionSystem::IsNadconMode(), nadcon);
  EXPECT_EQ(CQuantityUnits::Instance()->Coords(), coords_NEE);
  CString projection, datum;
  ASSERT_EQ(caller.GetProjectionName(projection, datum), 1);
  // The dialog works on its own transformation, so the caller's projection, rotation and geoid
  // path must come out untouched by the order and the conversion.
  EXPECT_EQ(projection, CString(L"UTM32N"));
  EXPECT_EQ(caller.ReferenceFrameRotation(), 0.0);
  EXPECT_EQ(caller.GetGeoidFilePath(), CString());
}

// Two saves that must both end without a file: one to a path that cannot be created, and one that
// is cancelled.
TEST_F(CoordCalculator, AReportThatCannotBeCreatedWritesNothingAndTheDialogStaysOpen)
{
  jp_Calvoro::CStdTransform caller;
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"UTM32N", L"WGS84"));
  TestCalculator dialog(&caller);
  const fs::path missing = Folder() / "no such folder" / "calc.txt";
  dialog.answer = missing.wstring();
  bool stillOpen = false;
  std::vector<std::function<void()>> steps = TypeWgsAndConvert(48.0, 9.0, 100.0);
  steps.push_back([] { Press(IDC_CC_SAVE); });
  steps.push_back([&] {
    // The Convert button can only be found if the calculator is still the active window after the
    // failed save.
    stillOpen = ::GetDlgItem(::GetActiveWindow(), IDC_CC_CONVERT) != nullptr;
    // Cancel on the save dialog ends there too.
    dialog.answer.clear();
    Press(IDC_CC_SAVE);
  });
  steps.push_back([] { Press(IDCANCEL); });
  WhileModal(steps, dialog);
  EXPECT_TRUE(stillOpen);
  // Two entries show that both file dialogs were really reached, so the absence of a file is not
  // due to an ignored click.
  EXPECT_EQ(dialog.flags.size(), 2u);
  // The missing folder must not be created to make the save work. The scan below then fails on any
  // entry with an extension, such as a stray calc.txt.
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  // Nothing else appeared beside the test's files either.
  for (const auto& entry : fs::directory_iterator(Folder()))
    EXPECT_EQ(entry.path().extension(), fs::path()) << entry.path();
}

// The dialog refuses this one identifier by its text. Here it is a proper leaf of a private
// catalogue, so the refusal cannot come from a missing selection.
TEST_F(CoordCalculator, TheMarkerIdentifierIsRefusedEvenAsALeafOfTheCatalogue)
{
  const fs::path folder = Folder() / "marked";
  fs::create_directories(folder);
  for (const char* name : {"Ellipsoids.txt", "Datums.txt"})
    fs::copy_file(shipped / name, folder / name);
  {
    std::ofstream out(folder / "Projections.txt", std::ios::binary);
    out << "Ref. Alignment | Marker-Projection | Global | TransverseMercator | lat0=0 lon0=9 k0=0.9996 "
           "fe=500000 fn=0 "
           "| * | \n";
  }
  jp_Calvoro::GetProjectionFactory().SetXmlPath(folder.wstring().c_str());
  jp_Calvoro::CStdTransform caller;
  // The engine itself accepts the identifier, which leaves the dialog as the one that refuses it.
  ASSERT_NO_FATAL_FAILURE(UseProjection(caller, L"Ref. Alignment", L"WGS84"));
  TestCalculator dialog(&caller);
  bool convertEnabled = false, saveAfter = true;
  std::wstring first;
  std::vector<std::function<void()>> steps = {[&] { convertEnabled = Enabled(IDC_CC_CONVERT); }};
  Add(steps, TypeWgsAndConvert(48.0, 9.0, 100.0));
  steps.push_back([&] {
    saveAfter = Enabled(IDC_CC_SAVE);
    first = TextOf(IDC_CC_FIRST);
    Press(IDCANCEL);
  });
  WhileModal(steps, dialog);
  EXPECT_TRUE(convertEnabled);
  // A valid index together with the enabled button shows that the leaf was chosen; the single
  // refusal below therefore comes from Convert itself.
  EXPECT_GE(dialog.SelectedIndex(), 0);
  EXPECT_EQ(Refusals(), 1);
  EXPECT_FALSE(saveAfter);
  EXPECT_EQ(first, L"");
}
