// The receiver's hooks for the machine screens, headless: its status button made anew when asked
// again, the wrapped receiver's button, the menus and their requests, slope sensors, heights and
// the answers about position validity.
#include "GPSTestSupport.h"

#include "dovrel/dialogs/LorquinAlignmentDlg.h"
#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/radio/RadioTypeDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "morvath/StdTransform.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "pemvis/GPSElevationControlButton.h"
#include "project/SiteParameters.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gps_ui_test {

using gnsstest::MachineFileWith;
using gnsstest::TestGPS;

// A button that counts how many of its kind were destroyed.
class CountedButton : public CGPSElevationControlButton {
public:
  CountedButton(CRedUruvoformation* t, CWnd* parent, UINT id) : CGPSElevationControlButton(t, parent, id) { ++made; }
  ~CountedButton() override { ++destroyed; }
  static inline int made = 0;
  static inline int destroyed = 0;
};

// A localization that reports itself calibrated.
class CalibratedLocalization : public jp_Calvoro::CStdTransform {
public:
  int IsCalibrated() override { return 1; }
};

XMLGPS Record(const CString& antennaType = L"Halvex Lembrisk")
{
  XMLGPS gps;
  gps.Name = L"Body";
  gps.Antenna.Type = antennaType;
  gps.Antenna.Name = L"Body";
  return gps;
}

// The site keeps a pointer to its localization: the one the tests leave behind lives as long as
// the program.
jp_Calvoro::CStdTransform& Uncalibrated()
{
  static auto* localization = new jp_Calvoro::CStdTransform();
  return *localization;
}

class GPSUI : public ::testing::Test {
protected:
  ~GPSUI() override
  {
    if (CSiteParameters* site = CSiteParameters::Instance())
      site->SetLocalization(uncalibrated);
  }
  jp_Calvoro::CStdTransform& uncalibrated = Uncalibrated();
};

TEST_F(GPSUI, AskingAgainForTheButtonDestroysTheFirst)
{
  auto file = MachineFileWith(Record());
  CountedButton::made = CountedButton::destroyed = 0;
  TestGPS gps(L"Body", *file, nullptr,
              [](CRedUruvoformation* t, CWnd* parent, UINT id) { return new CountedButton(t, parent, id); });
  CSensorButton* first = gps.GetButton(nullptr, 100);
  ASSERT_NE(first, nullptr);
  CSensorButton* second = gps.GetButton(nullptr, 100);
  EXPECT_EQ(CountedButton::made, 2);
  EXPECT_EQ(CountedButton::destroyed, 1);
  EXPECT_EQ(gps.LockButton(), second);
  // The button hears the receiver's fix.
  gps.SetPosFix(0x1B);
  EXPECT_EQ(static_cast<CGPSElevationControlButton*>(second)->GPSState().positionFix, 0x1B);
  gps.DeleteButton();
  EXPECT_EQ(CountedButton::destroyed, 2);
  EXPECT_EQ(gps.LockButton(), nullptr);
}

TEST_F(GPSUI, ButtonShowsTheLowerFixOfACombinedAuxiliary)
{
  auto file = MachineFileWith(Record());
  TestGPS gps(L"Body", *file, nullptr);
  TestGPS aux(L"Aux", *file, nullptr);
  gps.SetAuxiliaryGPS(&aux, false, false, false, false);
  EXPECT_TRUE(aux.IsAnAuxiliaryGPS());
  EXPECT_FALSE(aux.IsAnAuxiliaryOstrevelSlave());
  auto* button = static_cast<CGPSElevationControlButton*>(gps.GetButton(nullptr, 3));
  aux.SetPosFix(0x0B);
  gps.SetPosFix(0x1B);
  // Without the combined-fix flag the button shows this receiver's own fix.
  EXPECT_EQ(button->GPSState().positionFix, 0x1B);
  aux.SetCombinedFix(true);
  gps.SetPosFix(0x1B);
  EXPECT_EQ(button->GPSState().positionFix, 0x0B);
  // A receiver that forwards its fix hands the shown (lowered) fix on.
  gps.SetAuxiliaryGPS(&aux, true, true, true, false);
  gps.SetPosFix(0x1B);
  EXPECT_EQ(aux.PosFix(), 0x0B);
  EXPECT_TRUE(aux.IsAnAuxiliaryOstrevelSlave());
  EXPECT_TRUE(aux.IsSharingCorrectionsWithPrimaryGPS());
  gps.DeleteButton();
  gps.SetAuxiliaryGPS(nullptr, false, false, false, false);
}

TEST_F(GPSUI, WrappedReceiversButtonMakesItConnected)
{
  auto file = MachineFileWith(Record());
  TestGPS primary(L"Body", *file, nullptr);
  TestGPS wrapped(L"Second", *file, nullptr);
  primary.SetWrappedGPS(&wrapped);
  EXPECT_TRUE(wrapped.IsWrapped());
  EXPECT_EQ(wrapped.Port(), "/dev/ser/d");
  EXPECT_EQ(wrapped.Comms(), primary.Comms());
  ASSERT_NE(wrapped.GetButton(nullptr, 7), nullptr);
  EXPECT_TRUE(wrapped.CommsConnected());
  EXPECT_TRUE(wrapped.FastPositioningActive());
  // Closing the wrapped receiver leaves the shared link to its primary.
  EXPECT_TRUE(wrapped.CloseComms());
  EXPECT_EQ(wrapped.Comms(), primary.Comms());
  wrapped.DeleteButton();
  primary.SetWrappedGPS(nullptr);
}

TEST_F(GPSUI, ControlMenuTakesTwoIdsWhateverItAdds)
{
  std::vector<MenuTree> menus;
  auto plain = MachineFileWith(Record());
  TestGPS gps(L"Body", *plain, nullptr);
  EXPECT_EQ(gps.GetControlMenuIDs(500, menus), 502);
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(gps.ValveOffsetMenuID(), 501u);

  XMLGPS twin = Record(CString(CAntennaHalvexEbriskInLine::StaticIdentifier().c_str()));
  twin.Comms.ConnectionType = L"Serial Cable";
  auto twinFile = MachineFileWith(twin);
  TestGPS twinGps(L"Body", *twinFile, nullptr);
  EXPECT_EQ(twinGps.GetControlMenuIDs(500, menus), 502);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 500u);
  CString alignment;
  alignment.LoadString(IDS_GPS_ANTENNA_ALIGNMENT);
  EXPECT_EQ(menus[0].text, alignment);
  EXPECT_FALSE(alignment.IsEmpty());
}

TEST_F(GPSUI, ToolMenuAddsConfigureRadiosOnce)
{
  auto file = MachineFileWith(Record());
  TestGPS gps(L"Body", *file, nullptr);
  std::vector<MenuTree> menus;
  EXPECT_EQ(gps.GetToolMenuIDs(300, menus), 301);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 300u);
  EXPECT_EQ(gps.GetToolMenuIDs(310, menus), 311);
  EXPECT_EQ(menus.size(), 1u);
}

// The tool menu's entry opens the receiver's radio set-up dialog, made anew for each request; its
// end reports a change only for OK and lets the dialog go.
TEST_F(GPSUI, ConfigureRadiosOpensTheRadioSetupDialog)
{
  auto file = MachineFileWith(Record());
  TestGPS gps(L"Body", *file, nullptr);
  std::vector<MenuTree> menus;
  gps.GetToolMenuIDs(300, menus);
  for (const int result : {IDOK, IDCANCEL}) {
    CWnd* dialog = nullptr;
    UINT message = 0;
    ASSERT_TRUE(gps.MenuRequest(300, &dialog, nullptr, 0, message));
    EXPECT_NE(dynamic_cast<CRadioTypeDlg*>(dialog), nullptr) << result;
    bool changed = false;
    EXPECT_TRUE(gps.EndMenuRequest(300, result, changed));
    EXPECT_EQ(changed, result == IDOK);
    changed = false;
    EXPECT_TRUE(gps.EndMenuRequest(300, IDOK, changed)) << "a second end finds no dialog";
    EXPECT_FALSE(changed);
  }
}

TEST_F(GPSUI, AlignmentWithoutLocalizationGivesAMessageBox)
{
  XMLGPS twin = Record(CString(CAntennaHalvexEbriskInLine::StaticIdentifier().c_str()));
  twin.Comms.ConnectionType = L"Serial Cable";
  auto file = MachineFileWith(twin);
  TestGPS gps(L"Body", *file, nullptr);
  std::vector<MenuTree> menus;
  gps.GetControlMenuIDs(500, menus);
  CWnd* dialog = nullptr;
  UINT result = 0;
  ASSERT_TRUE(gps.MenuRequest(500, &dialog, nullptr, 0, result));
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dynamic_cast<VU21MessageBox*>(dialog), nullptr);
  bool changed = false;
  EXPECT_TRUE(gps.EndMenuRequest(500, 1, changed));
  EXPECT_TRUE(changed);
  // The valve offsets are the machine's: handled, without a window.
  dialog = reinterpret_cast<CWnd*>(1);
  EXPECT_TRUE(gps.MenuRequest(501, &dialog, nullptr, 0, result));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_FALSE(gps.MenuRequest(502, &dialog, nullptr, 0, result));
}

// With a calibrated localization the control menu's first entry opens the twin antenna's alignment
// dialog, made anew for each request; its end reports a change only for OK and lets it go.
TEST_F(GPSUI, AlignmentWithALocalizationOpensTheAlignmentDialog)
{
  XMLGPS twin = Record(CString(CAntennaHalvexEbriskInLine::StaticIdentifier().c_str()));
  twin.Comms.ConnectionType = L"Serial Cable";
  auto file = MachineFileWith(twin);
  TestGPS gps(L"Body", *file, nullptr);
  std::vector<MenuTree> menus;
  gps.GetControlMenuIDs(500, menus);
  CalibratedLocalization calibrated;
  CSiteParameters::Instance()->SetLocalization(calibrated);
  for (const int result : {IDOK, IDCANCEL}) {
    CWnd* dialog = nullptr;
    UINT message = 0;
    ASSERT_TRUE(gps.MenuRequest(500, &dialog, nullptr, 0, message));
    EXPECT_NE(dynamic_cast<CLorquinAlignmentDlg*>(dialog), nullptr) << result;
    EXPECT_EQ(dynamic_cast<VU21MessageBox*>(dialog), nullptr) << result;
    bool changed = false;
    EXPECT_TRUE(gps.EndMenuRequest(500, result, changed));
    EXPECT_EQ(changed, result == IDOK);
  }
  // A request left open is let go with the receiver.
  CWnd* dialog = nullptr;
  UINT message = 0;
  ASSERT_TRUE(gps.MenuRequest(500, &dialog, nullptr, 0, message));
  CSiteParameters::Instance()->SetLocalization(uncalibrated);
}

TEST_F(GPSUI, PositionValidityNeedsALocalizationAndAFix)
{
  auto file = MachineFileWith(Record());
  TestGPS gps(L"Body", *file, nullptr);
  CString text;
  CSiteParameters::Instance()->SetLocalization(uncalibrated);
  EXPECT_FALSE(gps.PositionDataValid(text, false));
  CString expected;
  expected.LoadString(IDS_GPS_NO_LOCALIZATION);
  EXPECT_EQ(text, expected);
  EXPECT_TRUE(gps.IsLocalizationRequiredAndNotAvailable());

  CalibratedLocalization calibrated;
  CSiteParameters::Instance()->SetLocalization(calibrated);
  gps.ForceState(COMMS_CONNECTED);
  gps.SetPosFix(0x0A);
  text.Empty();
  EXPECT_FALSE(gps.PositionDataValid(text, true));
  expected.LoadString(IDS_GPS_FIX);
  EXPECT_EQ(text, expected);
  EXPECT_TRUE(gps.PositionDataValid(text, false));
  gps.SetPosFix(0x1A);
  EXPECT_TRUE(gps.PositionDataValid(text, true));
  gps.ForceState(COMMS_DISCONNECTED);
  EXPECT_FALSE(gps.PositionDataValid(text, false));
  CSiteParameters::Instance()->SetLocalization(uncalibrated);
}

TEST_F(GPSUI, SlopeSensorsOfTheAntennas)
{
  auto plain = MachineFileWith(Record());
  TestGPS gps(L"Body", *plain, nullptr);
  EXPECT_EQ(gps.GetSlopeSensor(static_cast<SlopeSensorAxis>(0), L"", static_cast<SlopeSensorMountPoint>(0)), nullptr);
  std::vector<CSlopeSensor*> all;
  gps.GetSlopeSensors(all);
  EXPECT_EQ(all.size(), 6u);

  XMLGPS twin = Record(CString(CAntennaHalvexEbriskInLine::StaticIdentifier().c_str()));
  twin.Comms.ConnectionType = L"Serial Cable";
  auto twinFile = MachineFileWith(twin);
  TestGPS twinGps(L"Body", *twinFile, nullptr);
  CSlopeSensor* cross = twinGps.GetSlopeSensor(static_cast<SlopeSensorAxis>(0), L"Cross", static_cast<SlopeSensorMountPoint>(0));
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(static_cast<int>(cross->Axis()), 0);
  EXPECT_FALSE(cross->CanSetSlope());
  EXPECT_EQ(cross->Name(), L"Cross");
}

TEST_F(GPSUI, HeadingsAndReversing)
{
  // A twin antenna's heading is its orientation offset plus the antenna's orientation.
  XMLGPS twin = Record(CString(CAntennaHalvexEbriskInLine::StaticIdentifier().c_str()));
  twin.Comms.ConnectionType = L"Serial Cable";
  twin.Antenna.EbriskOrientationOffset = 0.25;
  auto twinFile = MachineFileWith(twin);
  TestGPS twinGps(L"Body", *twinFile, nullptr);
  double heading = 0.0;
  ASSERT_TRUE(twinGps.GetHeading(heading));
  EXPECT_DOUBLE_EQ(heading, 0.25);

  // In blade-sensor mode the blade heading decides; 7.0 means none.
  XMLGPS blade = Record();
  blade.RazorivMode = true;
  auto bladeFile = MachineFileWith(blade);
  TestGPS gps(L"Body", *bladeFile, nullptr);
  EXPECT_FALSE(gps.GetHeading(heading));
  CPathCalc estimator;
  gps.SetHeadingEstimator(&estimator);
  EXPECT_FALSE(gps.CanDetermineReversing()); // 7.0: no heading
  gps.SetInitialHeading(6.95);
  EXPECT_TRUE(gps.CanDetermineReversing());
  EXPECT_FALSE(gps.Reversing());
  // Heading against the estimator's bearing: opposite is reversing.
  estimator.SetBearing(0.0);
  gps.SetInitialHeading(3.0);
  EXPECT_TRUE(gps.Reversing());
  gps.SetInitialHeading(0.2);
  EXPECT_FALSE(gps.Reversing());
  gps.SetHeadingEstimator(nullptr);
}

TEST_F(GPSUI, HeightsOfTheAntenna)
{
  auto file = MachineFileWith(Record());
  TestGPS gps(L"Body", *file, nullptr);
  std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(std::wstring(L"Halvex Lembrisk")));
  const double r = antenna->Radius();
  ASSERT_GT(r, 0.0);
  EXPECT_DOUBLE_EQ(gps.BaseHeightToActual(1.5), 1.5 + antenna->VOffsetBase());
  // A slant distance no longer than the radius counts as vertical; a longer one is reduced.
  EXPECT_DOUBLE_EQ(gps.SlopeHeightToActual(r), r + antenna->VOffset());
  EXPECT_DOUBLE_EQ(gps.SlopeHeightToActual(r / 2), r / 2 + antenna->VOffset());
  EXPECT_DOUBLE_EQ(gps.SlopeHeightToActual(2.0), std::sqrt(4.0 - r * r) + antenna->VOffset());
  EXPECT_EQ(gps.StringID(), IDS_GPS_GNSS);
  EXPECT_EQ(gps.GetSensorType(), L"GPS");
  EXPECT_EQ(gps.GetSurveyMenuFlags() & 0x3u, 0x1u);
  EXPECT_EQ(gps.GetSetupMenuFlags() & 0x1C000u, 0x1C000u);
}

TEST_F(GPSUI, ImplementStatusBySide)
{
  struct Recorder : CImplementControlInterface {
    bool OpenComms() override { return true; }
    bool CloseComms() override { return true; }
    CString Identifier() const override { return L"R"; }
    UINT StringID() const override { return 0; }
    void BuildXML(CXMLMachineFile&) override {}
    void UpdateParametersFromXML(CXMLMachineFile&) override {}
    void SetImplementCrossSlope(ImplementControlPosition, double, bool) override {}
    void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
    void SetImplementElevation(ImplementControlPosition, double, bool) override {}
    void SetNopzTimeout(DWORD) override {}
    DWORD NopzTimeout() override { return 0; }
    void SetDualpzGPS(bool) override {}
    void Set3DSensorOK(ImplementControlPosition, bool) override {}
    void SetpzGPSOn(ImplementControlPosition, bool) override {}
    void SetGPSOn(ImplementControlPosition p, bool on, bool) override { gps.push_back({p, on}); }
    void Set5OrMoreSatellites(ImplementControlPosition p, bool on) override { sats.push_back({p, on}); }
    void SetCornerOfSorvikTx(ImplementControlPosition, bool) override {}
    void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
    void SetLPSTracking(ImplementControlPosition, bool) override {}
    void SetOutOfDesign(ImplementControlPosition, bool) override {}
    void SetWorkingWindow(double) override {}
    void SetWorkingWindowTimeout(int) override {}
    void SetUseElevationControl(bool) override {}
    void SendElevationData() override {}
    void SendElevationStopPacket() override {}
    std::vector<std::pair<ImplementControlPosition, bool>> gps, sats;
  };
  const std::pair<const wchar_t*, std::vector<ImplementControlPosition>> mounts[] = {
      {L"Implement Left", {IMPLEMENT_CONTROL_LEFT}},
      {L"Mold", {IMPLEMENT_CONTROL_LEFT}},
      {L"Body", {IMPLEMENT_CONTROL_RIGHT}},
      {L"Implement Right", {IMPLEMENT_CONTROL_RIGHT}},
      {L"Implement Left and Right", {IMPLEMENT_CONTROL_LEFT, IMPLEMENT_CONTROL_RIGHT}},
      {L"Body Middle", {}}};
  for (const auto& [mount, sides] : mounts) {
    XMLGPS record = Record();
    record.MountedOn = mount;
    auto file = MachineFileWith(record);
    TestGPS gps(L"Body", *file, nullptr);
    gps.SetPosFix(0x1B);
    Recorder r;
    gps.SetStatus(&r);
    ASSERT_EQ(r.gps.size(), sides.size()) << CStringA(mount).GetString();
    for (std::size_t i = 0; i < sides.size(); ++i) {
      EXPECT_EQ(r.gps[i].first, sides[i]);
      EXPECT_TRUE(r.gps[i].second);
      EXPECT_FALSE(r.sats[i].second); // no satellites counted yet
    }
  }
}

} // namespace gps_ui_test

namespace gps_ui_test {

TEST(GPSTexts, StringTableHoldsTheReceiverTexts)
{
  const std::pair<UINT, const wchar_t*> texts[] = {
      {IDS_GPS_GNSS, L"GNSS"},
      {IDS_GPS_FIX, L"Fix"},
      {IDS_GPS_NO_LOCALIZATION,
       L"Control file has no GPS localization ! Positioning and machine control will be disabled."},
      {IDS_GPS_NOT_RESPONDING,
       L"Receiver is not responding\r\nCheck...\r\n(1) Receiver is switched on\r\n(2) Cable is connected"},
      {IDS_GPS_CONFIGURE_RADIOS, L"Configure radios..."},
      {IDS_GPS_VALVE_OFFSETS, L"Valve offsets..."},
      {IDS_GPS_SETUP_RADIO_LINK, L"Setting up radio link..."}};
  for (const auto& [id, text] : texts) {
    CString loaded;
    EXPECT_TRUE(loaded.LoadString(id)) << id;
    EXPECT_EQ(loaded, text) << id;
  }
}

} // namespace gps_ui_test

namespace gps_ui_test {

class GPSUIWindows : public dlgtest::DialogFixture {};

TEST_F(GPSUIWindows, NoLocalizationBoxIsAnsweredWithARealClick)
{
  CSiteParameters::Instance()->SetLocalization(Uncalibrated());
  XMLGPS twin = Record(CString(CAntennaHalvexEbriskInLine::StaticIdentifier().c_str()));
  twin.Comms.ConnectionType = L"Serial Cable";
  auto file = MachineFileWith(twin);
  TestGPS gps(L"Body", *file, nullptr);
  std::vector<MenuTree> menus;
  ASSERT_EQ(gps.GetControlMenuIDs(500, menus), 502);
  CWnd* dialog = nullptr;
  UINT result = 0;
  ASSERT_TRUE(gps.MenuRequest(500, &dialog, nullptr, 0, result));
  auto* box = dynamic_cast<VU21MessageBox*>(dialog);
  ASSERT_NE(box, nullptr);
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    HWND ok = box->YesOkButton() ? box->YesOkButton()->GetSafeHwnd() : nullptr;
    ASSERT_NE(ok, nullptr);
    RECT r{};
    ::GetClientRect(ok, &r);
    const POINT p = dlgtest::Screen(ok, r.right / 2, r.bottom / 2);
    platform::gui::InjectClick(p.x, p.y);
  }});
  const INT_PTR answer = box->DoModal();
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(answer, IDOK);
  bool changed = false;
  EXPECT_TRUE(gps.EndMenuRequest(500, static_cast<int>(answer), changed));
  EXPECT_TRUE(changed);
}

} // namespace gps_ui_test
