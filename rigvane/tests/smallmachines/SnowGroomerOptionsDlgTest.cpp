// The snow groomer's options page in a wizard sheet: made by its runtime class, the body tilt
// sensor hidden for the body left-and-right mount, the send period kept at its shortest of 0.5 s
// as typed and stored in milliseconds with the port in the ASCII output record, and the tilt
// offsets kept for the file.
#include "rigvane/smallmachines/SnowGroomerOptionsDlg.h"

#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace groomer_options_page_test {

using namespace std::chrono_literals;
using Page = CSnowGroomerOptionsDlg;

class SnowGroomerOptionsPage : public gnsspagetest::GnssPageFixture<Page> {
protected:
  void Fresh() override
  {
    GnssPageFixture::Fresh();
    page->AddPositionInput(L"Custom", L"Generic");
    page->AddAuxiliarySystem(L"Hub", L"Vendrak");
    page->AddAuxiliarySystem(L"Single axis", L"DO1");
    page->AddAuxiliarySystem(L"None", L"None");
    page->AddControlInterface(L"None", L"None", false, false, false);
  }
  void Parameters(const wchar_t* sensor, const wchar_t* mount)
  {
    XMLMachine parameters;
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentPositionInput = L"Generic";
    parameters.CurrentSensorInput = sensor;
    parameters.CurrentMountPoint = mount;
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
  }
  XMLAsciiIO Ascii()
  {
    XMLAsciiIO ascii;
    ascii.Comms.ConnectionType = L"Serial Cable";
    EXPECT_TRUE(file->ExtractRecord(ascii));
    return ascii;
  }
  void TearDown() override
  {
    GnssPageFixture::TearDown();
    if (vendrak::CSensorFactory::HasInstance())
      vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }
  // The file names the test's hub (so the page reaches nothing beyond loopback), quickly retried.
  void HubRecord()
  {
    vendrak::CSensorFactory::Settings quick;
    quick.connectRetryMs = 5;
    quick.dataSelectMs = 5;
    vendrak::CSensorFactory::SetInstanceSettings(quick);
    XMLVendrak record;
    record.IpAddr = L"127.0.0.1";
    record.TcpPort = hub.ControlPort();
    record.UdpPort = vendraktest::FreeUdpPort();
    ASSERT_TRUE(file->CreateRecord(record));
  }
  std::vector<std::wstring> TiltItems() { return dlgtest::ComboItems(page->TiltSensorList()); }
  // The sensor input chosen again: the list is refilled from the hub as it is now.
  void ChooseSensorInputAgain()
  {
    ChooseItem(CMachineOptionsDlg::kAuxiliarySystem, page->AuxiliarySystemCombo().GetCurSel());
  }
  void TypeRate(const wchar_t* text)
  {
    ::SetWindowTextW(Control(Page::kDataRate), text);
    dlgtest::Pump();
  }

  vendraktest::TestHub hub;
};

TEST_F(SnowGroomerOptionsPage, IsMadeByItsRuntimeClass)
{
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CSnowGroomerOptionsDlg)->CreateObject());
  auto* options = dynamic_cast<CSnowGroomerOptionsDlg*>(made.get());
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->IsKindOf(RUNTIME_CLASS(CRigvanePage)));
}

TEST_F(SnowGroomerOptionsPage, TheBodySensorIsOfferedUnlessTheMountIsBodyLeftAndRight)
{
  const struct {
    const wchar_t* sensor;
    const wchar_t* mount;
    bool shown;
    std::vector<std::wstring> items;
  } cases[] = {
      {L"DO1", L"Body", true, {L"?", L"7"}},
      {L"DO1", L"Body Left and Right", false, {}},
      {L"None", L"Body", false, {L"?", L"7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensor).GetString() << " "
                                    << CStringA(c.mount).GetString());
    Fresh();
    Parameters(c.sensor, c.mount);
    XMLInclinometer body;
    body.NodeID = 7;
    ASSERT_TRUE(file->CreateRecord(body));
    Open();
    EXPECT_EQ(Shown(Page::kTiltSensor), c.shown);
    EXPECT_EQ(Shown(Page::kTiltSensorLabel), c.shown);
    EXPECT_EQ(::IsWindowVisible(page->ConfigureButton()->m_hWnd) != FALSE, c.shown);
    EXPECT_EQ(dlgtest::ComboItems(page->TiltSensorList()), c.items);
    EXPECT_EQ(page->Inclinometer().NodeID, c.items.empty() ? XMLInclinometer().NodeID : 7u)
        << "read only when offered";
    EXPECT_EQ(TextOf(Page::kTiltSensorLabel), L"Sensor ID (body)");
    EXPECT_EQ(TextOf(Page::kPortLabel), L"DudoZ Port");
    EXPECT_EQ(TextOf(Page::kDataRateLabel), L"Data rate (s)");
  }
}

TEST_F(SnowGroomerOptionsPage, TheSendPeriodKeepsItsShortestAndIsStoredInMillisecondsWithThePort)
{
  const struct {
    const wchar_t* typed;
    double shown;
    DWORD stored;
  } cases[] = {
      {L"0.25", 0.5, 500}, {L"", 0.5, 500}, {L"0.5", 0.5, 500}, {L"1.25", 1.25, 1250}, {L"60", 60.0, 60000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.typed).GetString());
    Fresh();
    Parameters(L"None", L"Body");
    XMLTiltOffset tilt;
    tilt.Name = L"TiltSensor";
    tilt.Pitch = 0.25;
    tilt.Roll = -0.5;
    ASSERT_TRUE(file->CreateRecord(tilt));
    Open();
    EXPECT_EQ(page->DataRate(), 1.0) << "the record's default period, 1000 ms";
    EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kPort), L"COM1:");
    TypeRate(c.typed);
    EXPECT_DOUBLE_EQ(page->DataRate(), c.shown);
    if (c.shown == 0.5) {
      EXPECT_EQ(TextOf(Page::kDataRate), L"0.5") << "corrected at once";
    }
    ChooseItem(Page::kPort, 2);
    Leave();
    const XMLAsciiIO ascii = Ascii();
    EXPECT_EQ(ascii.Rate, c.stored);
    EXPECT_EQ(ascii.Comms.ComPortNum, 3);
    EXPECT_EQ(ascii.Comms.ConnectionType, L"Serial Cable");
    EXPECT_EQ(ascii.Comms.BaudRate[0], 115200u);
    XMLTiltOffset kept;
    kept.Name = L"TiltSensor";
    ASSERT_TRUE(file->ExtractRecord(kept, 0));
    EXPECT_EQ(kept.Pitch, 0.25);
    EXPECT_EQ(kept.Roll, -0.5);
    // Back on the page, the stored port is shown.
    Enter();
    EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kPort), L"COM3:");
  }
}

// The period is shown back at the precision it was stored with, so that leaving the page again
// stores the same milliseconds (one decimal would show 1.25 s as 1.2 and store 1200).
TEST_F(SnowGroomerOptionsPage, ComingBackShowsThePeriodAsStoredAndLeavingAgainKeepsIt)
{
  const struct {
    const wchar_t* typed;
    DWORD stored;
    const wchar_t* shownBack;
  } cases[] = {{L"1.25", 1250, L"1.25"}, {L"1.125", 1125, L"1.125"}, {L"0.75", 750, L"0.75"},
               {L"2", 2000, L"2.0"},     {L"1.001", 1001, L"1.001"}, {L"0.25", 500, L"0.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.typed).GetString());
    Fresh();
    Parameters(L"None", L"Body");
    Open();
    TypeRate(c.typed);
    Leave();
    EXPECT_EQ(Ascii().Rate, c.stored);
    Enter();
    EXPECT_EQ(TextOf(Page::kDataRate), c.shownBack);
    Leave();
    EXPECT_EQ(Ascii().Rate, c.stored) << "left again untouched";
    Enter();
    EXPECT_EQ(TextOf(Page::kDataRate), c.shownBack);
  }
  // A period the file already holds is shown at its own precision on the first visit.
  Fresh();
  Parameters(L"None", L"Body");
  XMLAsciiIO ascii;
  ascii.Comms.ConnectionType = L"Serial Cable";
  ascii.Rate = 1750;
  ASSERT_TRUE(file->CreateRecord(ascii));
  Open();
  EXPECT_EQ(TextOf(Page::kDataRate), L"1.75");
  Leave();
  EXPECT_EQ(Ascii().Rate, 1750u);
}

TEST_F(SnowGroomerOptionsPage, TheHubsTiltSensorsAreOfferedAndLeavingTakesTheChosenOne)
{
  const struct {
    DWORD recordNode;
    std::vector<std::wstring> items;
    int chosen;
  } cases[] = {
      // An absent acs360 only as the record's node; a model other than acs360 and acs80 never.
      {0, {L"?", L"Body(03)", L"04"}, 0},
      {6, {L"?", L"Body(03)", L"04", L"6"}, 3},
      {3, {L"?", L"Body(03)", L"04"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recordNode);
    Fresh();
    hub.ClearSensors();
    hub.SetSensor(vendrak::SensorInfo(21, true, vendrak::kCapAttitude, "Body", "acs360", true, 3));
    hub.SetSensor(vendrak::SensorInfo(22, true, vendrak::kCapAttitude, "", "acs80", true, 4));
    hub.SetSensor(vendrak::SensorInfo(23, true, vendrak::kCapAttitude, "Boom", "imu9", true, 5));
    hub.SetSensor(vendrak::SensorInfo(24, true, vendrak::kCapAttitude, "Rear", "acs360", false, 6));
    HubRecord();
    XMLInclinometer body;
    body.NodeID = c.recordNode;
    ASSERT_TRUE(file->CreateRecord(body));
    Parameters(L"Vendrak", L"Body");
    Open();
    // The hub's list arrives after its connection: the list is refilled until it holds it.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
          ChooseSensorInputAgain();
          return TiltItems() == c.items;
        },
        10s));
    EXPECT_EQ(page->TiltSensorList().GetCurSel(), c.chosen);
  }
  // The online sensor chosen: leaving writes its name, type and node.
  ChooseItem(Page::kTiltSensor, 1);
  Leave();
  XMLInclinometer written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_EQ(written.NodeID, 3u);
  EXPECT_EQ(written.Name, CString(L"Body"));
  EXPECT_EQ(written.Type, CString(L"acs360"));
}

} // namespace groomer_options_page_test
