// The GNSS receiver's status dialog on a headless screen: its pages by receiver kind, the Fix
// page's texts, the sky plot read from its off-screen raster, the elevation mask, the Info
// page's radio link, and the planning chart's day and curve; the receiver is the driver, fed
// the receiver's own messages, or connected to the receiver simulator on a pseudo-terminal.
#include "dovrel/gnss/BuiltInGPSSensor.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "morvath/StdTransform.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/mfc/WinApp.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "testsupport/ZoneGuard.h"
#include "zentha/Conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr double kDegree = std::numbers::pi / 180.0;

// A driver whose fix, link, quality, options and satellite list the test sets.
class StatusSheetGPS : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  // A command sent while no link is open starts the read thread, which calls this class's
  // answers: it is stopped while the whole object still stands.
  ~StatusSheetGPS() override { CloseComms(); }
  using CGPS::StoreLinkValues;
  using CGPS::StoreOptions;
  using CGPS::StoreSatelliteCount;
  using CGPS::StoreSatellites;
  using CGPS::StoreWGS84;

  WORD PosFix() override { return fix ? *fix : TestGPS::PosFix(); }
  bool CheckAcceptablePositionQuality() override
  {
    return acceptable ? *acceptable : TestGPS::CheckAcceptablePositionQuality();
  }
  bool Simulator() override { return simulated; }
  bool SetGlonass(bool on) override
  {
    glonass.push_back(on);
    return true;
  }
  bool UsesDifferentialCorrections() override { return differential; }
  bool UsesSatelliteBasedDifferentialCorrections() override { return false; }
  bool ClearNVRam() override { return ++clears, true; }
  bool SetReferenceStationManufacturer(const CString& maker) override
  {
    makers.push_back(maker);
    return true;
  }
  bool ResetRTKEngine() override { return ++rtkResets, true; }

  std::optional<WORD> fix;
  std::optional<bool> acceptable;
  bool simulated = false;
  bool differential = false;
  int clears = 0, rtkResets = 0;
  std::vector<bool> glonass;
  std::vector<CString> makers;
};

std::wstring StatusSheetText(CWnd& page, UINT id)
{
  wchar_t text[256] = {};
  ::GetWindowTextW(::GetDlgItem(page.m_hWnd, static_cast<int>(id)), text, 256);
  return text;
}

bool StatusSheetVisible(CWnd& page, UINT id)
{
  HWND item = ::GetDlgItem(page.m_hWnd, static_cast<int>(id));
  return item && ::IsWindowVisible(item);
}

class StatusSheet : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    answer = IDOK;
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    XMLGPS record;
    record.Name = L"Body";
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<StatusSheetGPS>(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->ForceState(COMMS_CONNECTED);
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    CloseDialog();
    if (gps) {
      gps->ForceState(COMMS_DISCONNECTED);
      // A command sent while the link was forced up started a read thread; it is joined before
      // the driver's destructors begin, which the thread's last virtual calls must precede.
      gps->CloseComms();
    }
    gps.reset();
  }
  CGPSStatusMainDlg& OpenDialog(CGPS* receiver = nullptr, CWnd* parent = nullptr)
  {
    dlg = std::make_unique<CGPSStatusMainDlg>(receiver ? receiver : gps.get(), nullptr, parent, 0);
    EXPECT_TRUE(dlg->Create());
    dlg->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return *dlg;
  }
  void CloseDialog()
  {
    if (dlg && dlg->m_hWnd)
      dlg->DestroyWindow();
    dlgtest::Pump();
    dlg.reset();
  }
  std::vector<std::wstring> Captions()
  {
    std::vector<std::wstring> captions;
    for (int i = 0; i < dlg->Tabs().GetItemCount(); ++i)
      captions.push_back(dlg->Tabs().GetTabDialogCaption(i));
    return captions;
  }
  // Makes page `caption` the active tab with a real click on its tab.
  void ClickTab(int index)
  {
    CRect r;
    dlg->Tabs().GetItemRect(index, &r);
    dlgtest::Click(dlg->Tabs().m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  }
  static void ClickControl(CWnd& page, UINT id) { ClickWindow(Item(page, id)); }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<StatusSheetGPS> gps;
  std::unique_ptr<CGPSStatusMainDlg> dlg;
};

TEST_F(StatusSheet, AStandardReceiverGetsSixPagesInOrder)
{
  CGPSStatusMainDlg& d = OpenDialog();
  EXPECT_EQ(Captions(),
            (std::vector<std::wstring>{L"Fix", L"Position", L"Satellites", L"Info", L"Planning", L"Advanced"}));
  EXPECT_NE(d.InfoPage(), nullptr);
  EXPECT_NE(d.PlanningPage(), nullptr);
  EXPECT_NE(d.AdvancedPage(), nullptr);
  EXPECT_EQ(d.InfoButtonString(), CString(L"GPS info..."));
  EXPECT_NE(d.FixPage()->OpenTick(), CGPSStatusFixDlg::kNotOpened);
}

TEST_F(StatusSheet, TheGenericAndTheBuiltInReceiverGetThreePages)
{
  CGenericNMEAGPS nmea(L"Body", *file, nullptr);
  CBuiltInGPSSensor builtIn(L"Body", *file, nullptr);
  for (CGPS* receiver : std::initializer_list<CGPS*>{&nmea, &builtIn}) {
    CGPSStatusMainDlg& d = OpenDialog(receiver);
    EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"Fix", L"Position", L"Satellites"}))
        << receiver->Identifier().GetString();
    EXPECT_EQ(d.InfoPage(), nullptr);
    EXPECT_EQ(d.PlanningPage(), nullptr);
    EXPECT_EQ(d.AdvancedPage(), nullptr);
    CloseDialog();
  }
}

TEST_F(StatusSheet, OnlyTheActivePageHearsTheReceiver)
{
  CGPSStatusMainDlg& d = OpenDialog();
  gps->fix = 0x02 | 0x04;
  gps->NotifyUI_NewPosition(false);
  dlgtest::Pump();
  EXPECT_EQ(StatusSheetText(*d.FixPage(), CGPSStatusFixDlg::kStatus), L"DGPS");
  // On the Satellites tab the Fix page is detached: a new state is not shown there.
  ClickTab(2);
  ASSERT_EQ(d.Tabs().GetActiveTab(), 2);
  gps->fix = 0x00;
  gps->NotifyUI_NewPosition(false);
  dlgtest::Pump();
  EXPECT_EQ(StatusSheetText(*d.FixPage(), CGPSStatusFixDlg::kStatus), L"DGPS");
  ClickTab(0);
  gps->NotifyUI_NewPosition(false);
  dlgtest::Pump();
  EXPECT_EQ(StatusSheetText(*d.FixPage(), CGPSStatusFixDlg::kStatus), L"Waiting for satellites...");
}

TEST_F(StatusSheet, FixTextFollowsTheFixFlagsAgeAndQuality)
{
  struct Case {
    WORD fix;
    int age;
    bool acceptable;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0x00, 0, true, L"Waiting for satellites..."},
      {0x02 | 0x08 | 0x10 | 0x20, 0, false, L"Initialized + pzGPS !"},
      {0x02 | 0x08 | 0x10, 0, false, L"Initialized !"},
      {0x02 | 0x08, 0, false, L"Initializing..."},
      {0x02 | 0x04, 0, false, L"DGPS"},
      {0x02, 3, false, L"Waiting to initialize..."},
      {0x02, 10, false, L"Waiting for corrections..."},
      {0x02, 30, true, L"Autonomous"},
  };
  CGPSStatusMainDlg& d = OpenDialog();
  for (const Case& c : cases) {
    gps->fix = c.fix;
    gps->acceptable = c.acceptable;
    gps->StoreLinkValues(c.age, 50.0, 0);
    ::PostMessageW(d.FixPage()->m_hWnd, PSM_GNSS_NO_POSITION, 0, 0);
    dlgtest::Pump();
    EXPECT_EQ(StatusSheetText(*d.FixPage(), CGPSStatusFixDlg::kStatus), c.text) << c.fix << " " << c.age;
  }
}

TEST_F(StatusSheet, ASimulatedReceiverShowsItsFixedCounts)
{
  gps->simulated = true;
  CGPSStatusMainDlg& d = OpenDialog();
  d.FixPage()->ShowState();
  EXPECT_EQ(StatusSheetText(*d.FixPage(), CGPSStatusFixDlg::kTotal), L"16(18)");
  EXPECT_EQ(StatusSheetText(*d.FixPage(), CGPSStatusFixDlg::kGPS), L"9(10)");
  EXPECT_EQ(StatusSheetText(*d.FixPage(), CGPSStatusFixDlg::kSBAS), L"1(2)");
  // The SBAS row stays hidden; the optional constellations follow the receiver's options.
  EXPECT_FALSE(StatusSheetVisible(*d.FixPage(), CGPSStatusFixDlg::kSBAS));
  EXPECT_FALSE(StatusSheetVisible(*d.FixPage(), CGPSStatusFixDlg::kGAL));
  CloseDialog();
  gps->StoreOptions(gpsstatus::kGalileoOption | gpsstatus::kBeiDouOption);
  CGPSStatusMainDlg& again = OpenDialog();
  EXPECT_TRUE(StatusSheetVisible(*again.FixPage(), CGPSStatusFixDlg::kGAL));
  EXPECT_TRUE(StatusSheetVisible(*again.FixPage(), CGPSStatusFixDlg::kBEI));
  EXPECT_FALSE(StatusSheetVisible(*again.FixPage(), CGPSStatusFixDlg::kQZSS));
}

// The sky plot, read back from its off-screen raster.
class StatusSheetSky : public StatusSheet {
protected:
  CGPSStatusSatellitesDlg& Page()
  {
    CGPSStatusMainDlg& d = OpenDialog();
    ClickTab(2);
    return *d.SatellitesPage();
  }
  // Where a satellite's marker centre lies, worked out from the plot's size.
  static CPoint Expected(CGPSStatusSatellitesDlg& page, double elevationDegrees, double azimuthDegrees)
  {
    const int H = page.PlotRect().Height() / 2;
    const int R = H - 10;
    const double scale = (2.0 * R - 20.0) * 0.5 / 90.0;
    const double d = scale * (90.0 - elevationDegrees);
    return CPoint(static_cast<int>(H - 20 + d * std::sin(azimuthDegrees * kDegree)) + 20,
                  static_cast<int>(H - 20 - d * std::cos(azimuthDegrees * kDegree)) + 20);
  }
  static gps_SatelliteData Sat(int number, double elevationDegrees, double azimuthDegrees, bool used)
  {
    return gps_SatelliteData{number, elevationDegrees * kDegree, azimuthDegrees * kDegree, used};
  }
};

TEST_F(StatusSheetSky, MarkersSitAtZenithHorizonAndEastInTheirConstellationColours)
{
  CGPSStatusSatellitesDlg& page = Page();
  gps->StoreSatellites({Sat(5, 90, 0, true), Sat(40, 0, 180, true), Sat(130, 45, 90, false), Sat(12, 45, 270, false),
                        Sat(75, 0, 0, true), Sat(190, 30, 45, true), Sat(210, 30, 315, true)});
  gps->StoreSatelliteCount(7);
  gps->NotifyUI_NewPosition(false); // nothing for this page
  ::PostMessageW(page.m_hWnd, PSM_SATELLITES_UPDATED, 0, 0);
  dlgtest::Pump();
  ASSERT_EQ(page.MarkersDrawn(), 7);
  const int H = page.PlotRect().Height() / 2;
  struct Case {
    double elevation, azimuth;
    COLORREF colour;
  };
  const Case cases[] = {
      {90, 0, gpsstatus::kGPSColour},      // the zenith: the plot's centre
      {0, 180, gpsstatus::kGLONASSColour}, // on the horizon circle, south
      {45, 90, gpsstatus::kSBASColour},    // east of the centre; SBAS even when not used
      {45, 270, gpsstatus::kUnusedColour}, // not used in the solution
      {0, 0, gpsstatus::kGalileoColour},   // on the horizon, north
      {30, 45, gpsstatus::kQZSSColour},
      {30, 315, gpsstatus::kBeiDouColour},
  };
  EXPECT_EQ(Expected(page, 90, 0), CPoint(H, H));
  EXPECT_GT(Expected(page, 45, 90).x, H);
  EXPECT_EQ(Expected(page, 45, 90).y, H);
  for (const Case& c : cases) {
    const CPoint at = Expected(page, c.elevation, c.azimuth);
    EXPECT_EQ(page.MarkerCentre(c.elevation * kDegree, c.azimuth * kDegree), at);
    EXPECT_EQ(page.PlotDC().GetPixel(at), c.colour) << c.elevation << " " << c.azimuth;
  }
  // The horizon circle has the radius of the plot less 20 pixels; the background is the dialog's.
  EXPECT_EQ(page.PlotDC().GetPixel(1, 1), VU21GenericDlg::GetBkColor());
  // WM_PAINT copies the raster onto the page.
  EXPECT_EQ(dlgtest::ClientPixel(page.m_hWnd, page.PlotRect().left + H, page.PlotRect().top + H),
            gpsstatus::kGPSColour);
}

TEST_F(StatusSheetSky, ARedUsedNumberOutsideEveryRangeKeepsTheBrushSelectedLast)
{
  CGPSStatusSatellitesDlg& page = Page();
  gps->StoreSatellites({Sat(12, 60, 0, false), Sat(110, 60, 180, true)});
  gps->StoreSatelliteCount(2);
  page.Rebuild();
  EXPECT_EQ(page.PlotDC().GetPixel(Expected(page, 60, 180)), gpsstatus::kUnusedColour);
}

TEST_F(StatusSheetSky, DrawsOnlyTheRecordsThereAreAndNeverMoreThanTheListHolds)
{
  CGPSStatusSatellitesDlg& page = Page();
  std::vector<gps_SatelliteData> seven;
  for (int i = 0; i < 7; ++i)
    seven.push_back(Sat(i + 1, 10.0 * i, 40.0 * i, true));
  gps->StoreSatellites(seven);
  gps->StoreSatelliteCount(10);
  page.Rebuild();
  EXPECT_EQ(page.MarkersDrawn(), 7);

  // A count beyond the plot's 114 records stops at 114.
  std::vector<gps_SatelliteData> many;
  for (int i = 0; i < 150; ++i)
    many.push_back(Sat(1 + i % 37, 45, i, true));
  gps->StoreSatellites(many);
  gps->StoreSatelliteCount(150);
  page.Rebuild();
  EXPECT_EQ(page.MarkersDrawn(), CGPSStatusSatellitesDlg::kMaxRecords);
}

TEST_F(StatusSheetSky, TheMaskTakesZeroToNinetyAndRefusesTheRest)
{
  gps->SetPosElevationMask(13);
  CGPSStatusSatellitesDlg& page = Page();
  HWND mask = ::GetDlgItem(page.m_hWnd, CGPSStatusSatellitesDlg::kMask);
  EXPECT_EQ(StatusSheetText(page, CGPSStatusSatellitesDlg::kMask), L"13");
  struct Case {
    const wchar_t* typed;
    bool taken;
    int mask;
  };
  const Case cases[] = {{L"91", false, 13}, {L"", false, 13}, {L"-1", false, 13},
                        {L"0", true, 0},    {L"90", true, 90}, {L"91", false, 90}};
  for (const Case& c : cases) {
    boxes.clear();
    ::SetWindowTextW(mask, c.typed);
    dlgtest::Pump();
    EXPECT_EQ(gps->PosElevationMask(), c.mask) << c.typed;
    if (c.taken) {
      EXPECT_TRUE(boxes.empty()) << c.typed;
    } else {
      ASSERT_EQ(boxes.size(), 1u) << c.typed;
      EXPECT_EQ(boxes[0].text, L"Mask angle must be between 0 and 90");
      EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
      EXPECT_EQ(StatusSheetText(page, CGPSStatusSatellitesDlg::kMask), std::to_wstring(c.mask));
    }
  }
  EXPECT_TRUE(page.MaskChanged());
  // OK hands the mask change on to whoever showed the dialog.
  EXPECT_FALSE(dlg->Changed());
  ::SendMessageW(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(CGPSStatusMainDlg::kOk, BN_CLICKED), 0);
  EXPECT_TRUE(dlg->Changed());
}

TEST_F(StatusSheet, InfoPageNamesTheCorrectionsAndRoundsTheLinkQuality)
{
  EXPECT_EQ(gpsstatus::RadioLinkText(2, 3, 99.6), CString(L"???,age=3s,100%"));
  struct Case {
    int type;
    const wchar_t* name;
  };
  const Case names[] = {{0, L"CMR"},           {1, L"RTCM2.x"},       {3, L"RTCM3.x"}, {6, L"RTCM3.2 MSM3"},
                        {7, L"RTCM3.2 MSM4"},  {8, L"RTCM3.2 MSM5"},  {4, L"???"},     {-1, L"???"}};
  for (const Case& c : names)
    EXPECT_EQ(gpsstatus::RadioLinkText(c.type, 1, 12.4), CString(c.name) + L",age=1s,12%") << c.type;

  CGPSStatusMainDlg& d = OpenDialog();
  ClickTab(3);
  gps->StoreLinkValues(3, 99.6, 2);
  gps->RadioLinkMessage();
  dlgtest::Pump();
  EXPECT_EQ(StatusSheetText(*d.InfoPage(), CGPSStatusInfoDlg::kRadio), L"???,age=3s,100%");
  // A receiver without differential corrections shows no radio row and no RTK reset.
  EXPECT_FALSE(StatusSheetVisible(*d.InfoPage(), CGPSStatusInfoDlg::kRadio));
  EXPECT_TRUE(d.InfoPage()->Button(CGPSStatusInfoDlg::kResetReceiver)->IsWindowVisible());
  EXPECT_FALSE(d.InfoPage()->Button(CGPSStatusInfoDlg::kResetRTK)->IsWindowVisible());
}

TEST_F(StatusSheet, InfoPageResetsAskFirstAndRunOnTheReceiver)
{
  gps->differential = true;
  CGPSStatusMainDlg& d = OpenDialog();
  ClickTab(3);
  CGPSStatusInfoDlg& page = *d.InfoPage();
  EXPECT_TRUE(StatusSheetVisible(page, CGPSStatusInfoDlg::kRadio));
  ASSERT_TRUE(page.Button(CGPSStatusInfoDlg::kResetRTK)->IsWindowVisible());
  ClickWindow(page.Button(CGPSStatusInfoDlg::kResetRTK)->m_hWnd);
  EXPECT_EQ(gps->rtkResets, 1);
  // A reset of the receiver is asked for first; Cancel leaves the receiver as it is.
  answer = IDCANCEL;
  ClickWindow(page.Button(CGPSStatusInfoDlg::kResetReceiver)->m_hWnd);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"A reset will force the receiver to lose track of all satellites. It may take several "
                           L"minutes to recompute positions. Continue ?");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
  EXPECT_EQ(gps->clears, 0);
  EXPECT_TRUE(gps->CommsConnected());
}

TEST_F(StatusSheet, PositionPageShowsTheLivePosition)
{
  CGPSStatusMainDlg& d = OpenDialog();
  ClickTab(1);
  CGPSStatusPositioningDlg& page = *d.PositionPage();
  EXPECT_EQ(StatusSheetText(page, CGPSStatusPositioningDlg::kLatLabel), L"Lat.");
  gps->fix = 0x1B;
  gps->StoreWGS84(geo_llh{0.75, -0.125, 321.5}, 9, 6, 3);
  gps->NotifyUI_NewPosition(true);
  dlgtest::Pump();
  EXPECT_DOUBLE_EQ(page.m_latitude.m_value, 0.75);
  EXPECT_DOUBLE_EQ(page.m_longitude.m_value, -0.125);
  EXPECT_DOUBLE_EQ(page.m_height.m_value, 321.5);
  EXPECT_EQ(StatusSheetText(page, CGPSStatusPositioningDlg::kHeight), L"321.500m");
  // No calibrated localization: no grid position.
  CGeoPoint grid = page.Point();
  EXPECT_EQ(grid.Elevation(), 2e-308);
  // Without a position the fields empty.
  gps->fix = 0x00;
  gps->NotifyUI_NewPosition(false);
  dlgtest::Pump();
  EXPECT_EQ(page.m_latitude.m_value, 2e-308);
  EXPECT_EQ(page.m_height.m_value, 2e-308);
}

TEST_F(StatusSheet, AdvancedChangesMarkTheAdjustDialogThatOpenedTheSheet)
{
  CSensorAdjustDlg adjust;
  CGPSStatusMainDlg& d = OpenDialog(nullptr, &adjust);
  ClickTab(5);
  ASSERT_EQ(d.Tabs().GetActiveTab(), 5);
  CGPSStatusAdvanceDlg& page = *d.AdvancedPage();
  EXPECT_EQ(StatusSheetText(page, CGPSStatusAdvanceDlg::kGlonass), L"Use GLONASS sats");
  EXPECT_TRUE(StatusSheetVisible(page, CGPSStatusAdvanceDlg::kGlonass));
  EXPECT_FALSE(StatusSheetVisible(page, CGPSStatusAdvanceDlg::kCoop));
  EXPECT_EQ(dlgtest::ComboItems(page.m_manufacturer),
            (std::vector<std::wstring>{L"Automatic", L"Halvex", L"Mirelo", L"Other", L"Unknown"}));
  EXPECT_EQ(page.m_manufacturer.GetCurSel(), 0);
  // The record's GLONASS switch is on, so the box starts ticked and the click clears it.
  EXPECT_EQ(page.IsDlgButtonChecked(CGPSStatusAdvanceDlg::kGlonass), static_cast<UINT>(BST_CHECKED));
  ClickControl(page, CGPSStatusAdvanceDlg::kGlonass);
  EXPECT_EQ(gps->glonass, std::vector<bool>{false});
  EXPECT_TRUE(adjust.Changed());
  // Choosing a base maker hands the receiver that maker's code.
  adjust.SetChanged(false);
  page.m_manufacturer.SetCurSel(2);
  ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CGPSStatusAdvanceDlg::kManufacturer, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(page.m_manufacturer.m_hWnd));
  EXPECT_EQ(gps->makers, std::vector<CString>{CString(L"KELT")});
  EXPECT_TRUE(adjust.Changed());
}

// The planning chart: the day it shows, its curve against the almanac, and its title.
class StatusSheetPlanning : public StatusSheet {
protected:
  void SetUp() override
  {
    StatusSheet::SetUp();
    // A simulated receiver plans for the project's almanac at the first flagged calibration
    // point: a constellation of 24 satellites in six planes.
    gps_Almanac almanac;
    for (int plane = 0; plane < 6; ++plane) {
      for (int slot = 0; slot < 4; ++slot) {
        gps_AlmanacData a;
        a.satellite = static_cast<std::int16_t>(1 + plane * 4 + slot);
        a.eccentricity = 0.005;
        a.timeOfAlmanac = 405504;
        a.inclination = 0.3056;
        a.rateOfRightAscension = -2.6e-9;
        a.rootSemiMajorAxis = 5153.6;
        a.longitudeOfNode = -1.0 + plane / 3.0;
        a.argumentOfPerigee = 0.2;
        a.meanAnomaly = -1.0 + slot * 0.5 + plane * 0.08;
        a.week = static_cast<std::int16_t>(2390 % 1024);
        almanac[a.satellite] = a;
      }
    }
    site = CSiteParameters::Instance();
    ASSERT_NE(site->m_pProject, nullptr);
    site->m_pProject->GetAlmanac(savedAlmanac);
    site->m_pProject->SetAlmanac(almanac);
    this->almanac = almanac;
    savedLocalization = site->Localization();
    morvath_CalibrationPoint unflagged{};
    unflagged.wgs84 = geo_llh{0.1, 0.1, 10.0};
    morvath_CalibrationPoint flagged{};
    flagged.wgs84 = position;
    flagged.flags = 1;
    morvath_Error error{};
    localization.AddPoint(&unflagged, &error);
    localization.AddPoint(&flagged, &error);
    site->SetLocalization(localization);
    gps->simulated = true;
    gps->SetPosElevationMask(10);
  }
  void TearDown() override
  {
    site->m_pProject->SetAlmanac(savedAlmanac);
    if (savedLocalization)
      site->SetLocalization(*savedLocalization);
    StatusSheet::TearDown();
  }
  CGPSStatusPlanningDlg& Page()
  {
    CGPSStatusMainDlg& d = OpenDialog();
    ClickTab(4);
    return *d.PlanningPage();
  }

  CSiteParameters* site = nullptr;
  gps_Almanac almanac, savedAlmanac;
  jp_Calvoro::CStdTransform* savedLocalization = nullptr;
  jp_Calvoro::CStdTransform localization, empty;
  geo_llh position{0.9, 0.2, kUnsetHeight};
  static constexpr double kUnsetHeight = 2e-308;
};

TEST_F(StatusSheetPlanning, AZoneEastOfUTCStartsTheChartOnThePreviousUTCDay)
{
  testsupport::ZoneGuard zone("<+01>-1");
  CGPSStatusPlanningDlg& page = Page();
  EXPECT_EQ(page.BiasHours(), -1);
  const int day = static_cast<int>(_greg2mjd(2026, 6, 15));
  page.ShowDay(day);
  const std::vector<CPoint>& curve = page.Curve();
  ASSERT_EQ(curve.size(), static_cast<size_t>(CGPSStatusPlanningDlg::kCurvePoints));
  // The chart's scale: metres, (h - 60) / 0.05 pixels per metre; x from 50 by half an hour.
  const int h = page.ChartRect().Height();
  const int w = page.ChartRect().Width();
  const int halfStep = static_cast<unsigned short>(w - 70) / 24 / 2;
  const double p = (h - 60) / 0.05;
  const CAlmanac reference(almanac);
  const geo_llh at{position.lat, position.lon, 0.0}; // an empty height counts as 0
  int shown = 0;
  for (int i = 0; i < CGPSStatusPlanningDlg::kCurvePoints; ++i) {
    // Local midnight is 23:00 UTC of the day before; then every half hour.
    const double utc = 23 * 3600.0 + i * 1800.0;
    const int utcDay = day - 1 + static_cast<int>(utc > 86400.0 ? 1 : 0) + static_cast<int>(utc > 2 * 86400.0);
    const double secondOfDay = utc > 86400.0 ? utc - 86400.0 : utc;
    USHORT week = 0;
    double tow = 0.0;
    _mjd2gps(static_cast<ULONG>(utcDay), secondOfDay, week, tow);
    double pdop = 0, hdop = 0, vdop = 0;
    const int used = reference.ComputeDOPs(week % 1024, tow, &at, 10.0, pdop, hdop, vdop);
    int y = -10;
    if (used >= 4) {
      y = h - 50 - static_cast<int>(vdop * 0.011 * p);
      if (y < 0)
        y = -10;
    }
    EXPECT_EQ(curve[static_cast<size_t>(i)], CPoint(50 + i * halfStep, y)) << i;
    shown += y >= 0;
  }
  ASSERT_GT(shown, 0);
  // The curve is drawn in green into the chart's raster.
  for (size_t i = 1; i < curve.size(); ++i) {
    if (curve[i].y >= 0 && curve[i].y < h) {
      EXPECT_EQ(page.ChartDC().GetPixel(curve[i]), RGB(0, 191, 0)) << i;
      break;
    }
  }
  EXPECT_EQ(CGPSStatusPlanningDlg::CurveOf(reference, at, 10, day, -1, h, halfStep, p), curve);
}

TEST_F(StatusSheetPlanning, ASummerDayStartsTheChartAtTheDaylightSavingOffset)
{
  // A zone an hour east of UTC in winter and two hours in summer, changing on the last Sundays
  // of March (at 02:00) and October (at 03:00): each day's chart starts at that day's local
  // midnight, whatever the time of year the page was opened in.
  testsupport::ZoneGuard zone("<+01>-1<+02>,M3.5.0,M10.5.0/3");
  struct Case {
    int year, month, day;
    int biasHours; // UTC less local time at the day's midnight
  };
  const Case cases[] = {
      {2026, 1, 15, -1}, {2026, 6, 15, -2},  {2026, 3, 29, -1},
      {2026, 3, 30, -2}, {2026, 10, 25, -2}, {2026, 10, 26, -1},
  };
  CGPSStatusPlanningDlg& page = Page();
  const int h = page.ChartRect().Height();
  const int halfStep = static_cast<unsigned short>(page.ChartRect().Width() - 70) / 24 / 2;
  const double p = (h - 60) / 0.05;
  const CAlmanac reference(almanac);
  const geo_llh at{position.lat, position.lon, 0.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    const int day = static_cast<int>(_greg2mjd(c.year, c.month, c.day));
    page.ShowDay(day);
    EXPECT_EQ(page.BiasHours(), c.biasHours);
    EXPECT_TRUE(page.Curve() ==
                CGPSStatusPlanningDlg::CurveOf(reference, at, 10, day, c.biasHours, h, halfStep, p))
        << "the curve from that local midnight";
  }
}

TEST_F(StatusSheetPlanning, AZoneOffByAHalfOrQuarterHourStartsTheChartAtItsOwnMidnight)
{
  // Zones whose offset is not whole hours, one with summer time: the day's chart starts at its
  // local midnight, not at the whole hour of UTC next to it.
  struct Case {
    const char* zone;
    int year, month, day;
    double biasHours; // UTC less local time at the day's midnight
  };
  const Case cases[] = {
      {"<+0530>-5:30", 2026, 6, 15, -5.5},
      {"<+0545>-5:45", 2026, 6, 15, -5.75},
      {"<-0330>3:30", 2026, 6, 15, 3.5},
      {"<+0930>-9:30<+1030>,M10.1.0,M4.1.0/3", 2026, 1, 15, -10.5},
  };
  CGPSStatusPlanningDlg& page = Page();
  const int h = page.ChartRect().Height();
  const int halfStep = static_cast<unsigned short>(page.ChartRect().Width() - 70) / 24 / 2;
  const double p = (h - 60) / 0.05;
  const CAlmanac reference(almanac);
  const geo_llh at{position.lat, position.lon, 0.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    testsupport::ZoneGuard zone(c.zone);
    const int day = static_cast<int>(_greg2mjd(c.year, c.month, c.day));
    page.ShowDay(day);
    EXPECT_EQ(page.BiasHours(), c.biasHours);
    std::vector<CPoint> expected;
    int shown = 0;
    for (int i = 0; i < CGPSStatusPlanningDlg::kCurvePoints; ++i) {
      // Seconds from midnight UTC of the day shown: its local midnight, then every half hour.
      const double utc = c.biasHours * 3600.0 + i * 1800.0;
      const int days = static_cast<int>(std::floor(utc / 86400.0));
      USHORT week = 0;
      double tow = 0.0;
      _mjd2gps(static_cast<ULONG>(day + days), utc - days * 86400.0, week, tow);
      double pdop = 0, hdop = 0, vdop = 0;
      const int used = reference.ComputeDOPs(week % 1024, tow, &at, 10.0, pdop, hdop, vdop);
      int y = -10;
      if (used >= 4) {
        y = h - 50 - static_cast<int>(vdop * 0.011 * p);
        if (y < 0)
          y = -10;
      }
      expected.emplace_back(50 + i * halfStep, y);
      shown += y >= 0;
    }
    ASSERT_GT(shown, 0);
    EXPECT_TRUE(page.Curve() == expected) << "the curve from the local midnight";
  }
}

TEST_F(StatusSheetPlanning, NextOnTheLastDayOfAMonthShowsTheFirstOfTheNext)
{
  CGPSStatusPlanningDlg& page = Page();
  page.ShowDay(static_cast<int>(_greg2mjd(2027, 1, 31)));
  EXPECT_NE(page.Title().Find(L"January 31st, 2027"), -1) << page.Title().GetString();
  ClickWindow(page.Button(CGPSStatusPlanningDlg::kNext)->m_hWnd);
  EXPECT_EQ(page.Day(), static_cast<int>(_greg2mjd(2027, 2, 1)));
  EXPECT_NE(page.Title().Find(L"February 1st, 2027"), -1) << page.Title().GetString();
  EXPECT_EQ(page.Title().Find(L"Estimated precisions for :\n\r"), 0);
  ClickWindow(page.Button(CGPSStatusPlanningDlg::kPrev)->m_hWnd);
  ClickWindow(page.Button(CGPSStatusPlanningDlg::kPrev)->m_hWnd);
  EXPECT_EQ(page.Day(), static_cast<int>(_greg2mjd(2027, 1, 30)));
}

// A receiver clock whose local time the test sets; everything else is the system's.
class LocalTimeClock : public CSensorClock {
public:
  SYSTEMTIME LocalTime() const override { return local; }
  SYSTEMTIME local{};
};

TEST_F(StatusSheetPlanning, TodaysChartMarksTheTimeOfDay)
{
  // The chart opens on the receiver clock's local day and marks its time of day, also in the
  // first and last minutes of a day, of a month and of a year.
  const SYSTEMTIME cases[] = {
      {2026, 6, 1, 15, 13, 30, 0, 0},  {2026, 6, 2, 30, 23, 59, 59, 999}, {2026, 7, 3, 1, 0, 1, 0, 0},
      {2026, 12, 4, 31, 23, 58, 0, 0}, {2027, 1, 5, 1, 0, 20, 0, 0},
  };
  LocalTimeClock clock;
  gps->SetClock(&clock);
  for (const SYSTEMTIME& now : cases) {
    SCOPED_TRACE(testing::Message() << now.wYear << "-" << now.wMonth << "-" << now.wDay << " " << now.wHour
                                    << ":" << now.wMinute);
    clock.local = now;
    CGPSStatusPlanningDlg& page = Page();
    EXPECT_EQ(page.Day(), static_cast<int>(_greg2mjd(now.wYear, now.wMonth, now.wDay)));
    const double hours = now.wHour + now.wMinute / 60.0;
    const int h = page.ChartRect().Height();
    const int step = static_cast<unsigned short>(page.ChartRect().Width() - 70) / 24;
    const int x = 50 + static_cast<int>(hours * step);
    // Just above the time axis, where the curve never reaches: the 3-pixel line of the time.
    EXPECT_EQ(page.ChartDC().GetPixel(x, h - 52), RGB(191, 0, 0));
    // Another day has none.
    page.ShowDay(page.Day() + 1);
    EXPECT_NE(page.ChartDC().GetPixel(x, h - 52), RGB(191, 0, 0));
    CloseDialog();
  }
  gps->SetClock(nullptr);
}

TEST_F(StatusSheetPlanning, WithoutAFlaggedPointOnlyTheFrameIsDrawn)
{
  site->SetLocalization(empty);
  CGPSStatusPlanningDlg& page = Page();
  EXPECT_TRUE(page.Curve().empty());
  EXPECT_FALSE(page.Title().IsEmpty());
}

// The dialog over a receiver connected to the receiver simulator on a pseudo-terminal.
TEST(StatusSheetOnALine, FollowsAConnectedReceiversFixAndSatellites)
{
  dlgtest::KeptUnits units;
  platform::gui::UseHeadlessDisplay(800, 600);
  testsupport::PtyLine line;
  testsupport::ScopedComName com(7, line.SlavePath());
  gnsstest::ReceiverSimulator::Options options;
  options.Id = "RCV7788";
  gnsstest::ReceiverSimulator sim(line, options);
  sim.SetSatellites({{3, 90, 0, 0}, {45, 30, 45, 0}, {131, 40, 90, 0}}, 4);
  auto file = gnsstest::MachineFileWith(gnsstest::SerialRecord(7, {115200}));
  gnsstest::TestGPS gps(L"Body", *file, nullptr);
  gps.SetWaits(gnsstest::FastWaits());
  gps.OpenComms(true);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps.CommsConnected() && !gps.Connecting(); }, 30s));
  {
    CGPSStatusMainDlg dlg(&gps, nullptr, nullptr, 0);
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          dlgtest::Pump();
          return StatusSheetText(*dlg.FixPage(), CGPSStatusFixDlg::kStatus) == L"Initialized !";
        },
        gnsstest::kPatience));
    // The satellites page draws what the receiver lists once it is the active tab.
    CRect r;
    dlg.Tabs().GetItemRect(2, &r);
    dlgtest::Click(dlg.Tabs().m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    CGPSStatusSatellitesDlg& sky = *dlg.SatellitesPage();
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          dlgtest::Pump();
          return sky.MarkersDrawn() == 3;
        },
        gnsstest::kPatience));
    const int H = sky.PlotRect().Height() / 2;
    // Satellite 3 at the zenith: GPS green when used, red when not.
    const COLORREF zenith = sky.PlotDC().GetPixel(H, H);
    EXPECT_TRUE(zenith == gpsstatus::kGPSColour || zenith == gpsstatus::kUnusedColour) << std::hex << zenith;
    // The Info page shows the receiver's identity.
    dlg.Tabs().GetItemRect(3, &r);
    dlgtest::Click(dlg.Tabs().m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    EXPECT_EQ(StatusSheetText(*dlg.InfoPage(), CGPSStatusInfoDlg::kId), L"RCV7788");
    dlg.DestroyWindow();
    dlgtest::Pump();
  }
  gps.CloseComms();
}

} // namespace
