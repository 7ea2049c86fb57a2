// The status sheet over a receiver connected to the receiver simulator on a pseudo-terminal: the
// Advanced page's switches and base maker start from the receiver's own settings, and what the
// operator switches reaches the receiver and stays in its settings for the machine file; the
// radio of a generic NMEA receiver takes the receiver type by model code and, while the receiver
// holds rover settings, the correction input the receiver reports.
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/PtyLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A driver that reports every optional constellation as enabled, so that all switches show.
class StatusSheetRemainderGPS : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  // The read thread calls this class's answers: it stops while the whole object stands.
  ~StatusSheetRemainderGPS() override { CloseComms(); }
  DWORD OptionsEnabled() override
  {
    return gpsstatus::kGalileoOption | gpsstatus::kQZSSOption | gpsstatus::kBeiDouOption;
  }
};

// A receiver record on COM7 with tracking switches and a base maker of its own.
XMLGPS StatusSheetRemainderRecord(const CString& maker)
{
  XMLGPS record = gnsstest::SerialRecord(7, {115200});
  record.RoverCoopTracking = true;
  record.RoverMultipath = false;
  record.RoverGlonass = false;
  record.RoverGalileo = true;
  record.RoverQZSS = false;
  record.RoverBeidou = true;
  record.ReferenceStationManufacturer = maker;
  return record;
}

class StatusSheetRemainderAdvanced : public dialogtest::DialogsFixture {
protected:
  void Connect(const CString& maker)
  {
    line = std::make_unique<testsupport::PtyLine>();
    com = std::make_unique<testsupport::ScopedComName>(7, line->SlavePath());
    sim = std::make_unique<gnsstest::ReceiverSimulator>(*line, gnsstest::ReceiverSimulator::Options{});
    file = gnsstest::MachineFileWith(StatusSheetRemainderRecord(maker));
    gps = std::make_unique<StatusSheetRemainderGPS>(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                            gnsstest::kPatience));
  }
  CGPSStatusAdvanceDlg& OpenAdvanced()
  {
    dlg = std::make_unique<CGPSStatusMainDlg>(gps.get(), nullptr, &adjust, 0);
    EXPECT_TRUE(dlg->Create());
    dlg->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    CRect r;
    dlg->Tabs().GetItemRect(5, &r);
    dlgtest::Click(dlg->Tabs().m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    EXPECT_EQ(dlg->Tabs().GetActiveTab(), 5);
    return *dlg->AdvancedPage();
  }
  void TearDown() override
  {
    if (dlg && dlg->m_hWnd)
      dlg->DestroyWindow();
    dlgtest::Pump();
    dlg.reset();
    if (gps)
      gps->CloseComms();
    gps.reset();
    sim.reset();
    com.reset();
    line.reset();
    DialogsFixture::TearDown();
  }
  static bool Ticked(CWnd& page, UINT id) { return page.IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED; }

  std::unique_ptr<testsupport::PtyLine> line;
  std::unique_ptr<testsupport::ScopedComName> com;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<StatusSheetRemainderGPS> gps;
  CSensorAdjustDlg adjust;
  std::unique_ptr<CGPSStatusMainDlg> dlg;
};

TEST_F(StatusSheetRemainderAdvanced, SwitchesAndBaseMakerStartFromTheReceiversSettings)
{
  Connect(L"KELT");
  CGPSStatusAdvanceDlg& page = OpenAdvanced();
  EXPECT_TRUE(Ticked(page, CGPSStatusAdvanceDlg::kCoop));
  EXPECT_FALSE(Ticked(page, CGPSStatusAdvanceDlg::kMultipath));
  EXPECT_FALSE(Ticked(page, CGPSStatusAdvanceDlg::kGlonass));
  EXPECT_TRUE(Ticked(page, CGPSStatusAdvanceDlg::kGalileo));
  EXPECT_FALSE(Ticked(page, CGPSStatusAdvanceDlg::kQZSS));
  EXPECT_TRUE(Ticked(page, CGPSStatusAdvanceDlg::kBeidou));
  ASSERT_GE(page.m_manufacturer.GetCurSel(), 0);
  wchar_t chosen[64] = {};
  page.m_manufacturer.GetLBText(page.m_manufacturer.GetCurSel(), chosen);
  EXPECT_EQ(std::wstring(chosen), L"Mirelo");
  EXPECT_FALSE(adjust.Changed());
}

TEST_F(StatusSheetRemainderAdvanced, ASwitchTheOperatorTurnsReachesTheReceiverAndStaysInItsRecord)
{
  Connect(L"");
  CGPSStatusAdvanceDlg& page = OpenAdvanced();
  const size_t glonassOn = sim->CountOf("set,lock/glo/fcn,on");
  const size_t galileoOff = sim->CountOf("set,lock/galileo/sat,off");
  dialogtest::DialogsFixture::ClickWindow(page.GetDlgItem(CGPSStatusAdvanceDlg::kGlonass));
  dialogtest::DialogsFixture::ClickWindow(page.GetDlgItem(CGPSStatusAdvanceDlg::kGalileo));
  EXPECT_TRUE(Ticked(page, CGPSStatusAdvanceDlg::kGlonass));
  EXPECT_FALSE(Ticked(page, CGPSStatusAdvanceDlg::kGalileo));
  // The receiver heard both commands.
  EXPECT_TRUE(testsupport::WaitForQuickly([&] {
    return sim->CountOf("set,lock/glo/fcn,on") > glonassOn && sim->CountOf("set,lock/galileo/sat,off") > galileoOff;
  }, gnsstest::kPatience));
  EXPECT_TRUE(adjust.Changed());
  // The receiver keeps the new switches, and its machine-file record carries them.
  EXPECT_TRUE(gps->RoverGlonass());
  EXPECT_FALSE(gps->RoverGalileo());
  CXMLMachineFile saved;
  saved.NewDocument();
  saved.CreateHeader(XMLMachine{});
  gps->BuildXML(saved);
  XMLGPS stored;
  stored.Name = L"Body";
  ASSERT_TRUE(saved.ExtractRecord(stored));
  EXPECT_TRUE(stored.RoverGlonass);
  EXPECT_FALSE(stored.RoverGalileo);
  EXPECT_TRUE(stored.RoverCoopTracking);
  EXPECT_TRUE(stored.RoverBeidou);
}

// Which entry a kept maker code selects: its own, or "Automatic" when no entry has it (codes
// compare exactly).
TEST_F(StatusSheetRemainderAdvanced, AKeptCodeSelectsItsEntryAndAnUnknownOneTheAutomaticEntry)
{
  const struct {
    const wchar_t* code;
    const wchar_t* entry;
  } cases[] = {{L"", L"Automatic"}, {L"QELV", L"Halvex"}, {L"UNKNOWN", L"Unknown"}, {L"OTHER", L"Other"},
               {L"ZZZ", L"Automatic"}, {L"kelt", L"Automatic"}};
  for (const auto& c : cases) {
    XMLGPS record;
    record.Name = L"Body";
    record.ReferenceStationManufacturer = c.code;
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<StatusSheetRemainderGPS>(L"Body", *file, nullptr);
    CGPSStatusAdvanceDlg& page = OpenAdvanced();
    wchar_t chosen[64] = {};
    page.m_manufacturer.GetLBText(page.m_manufacturer.GetCurSel(), chosen);
    EXPECT_EQ(std::wstring(chosen), c.entry) << CStringA(c.code).GetString();
    dlg->DestroyWindow();
    dlgtest::Pump();
    dlg.reset();
    gps.reset();
  }
}

// A radio that records what the status sheet hands it.
class StatusSheetRemainderRadio : public CGNSSRadio {
public:
  StatusSheetRemainderRadio()
  {
    AddGNSSType(GNSSRAD_ALL, GNSSRAD_NONE);
    AddCorrectionType(radio_correction::kAll, radio_correction::kNone);
    AddPort(-1, -2);
    AddBaudrate(1, 0);
  }
  CString Identifier() const override { return L"RecordingRadio"; }
  UINT StringID() const override { return 0; }
  CStringA GRIL_ID() const override { return "recording radio"; }
  CString TransportIdentifier() const override { return L"Serial"; }
  bool SetGNSSType(GNSSRAD_GNSSType type) override
  {
    gnssType = static_cast<int>(type);
    return CGNSSRadio::SetGNSSType(type);
  }
  bool SetCorrectionType(gps_CorrectionType type) override
  {
    correction = static_cast<int>(type);
    return CGNSSRadio::SetCorrectionType(type);
  }
  using CGNSSRadio::SetCorrectionType;
  bool SetGNSSPort(int value) override
  {
    port = value;
    return CGNSSRadio::SetGNSSPort(value);
  }
  bool SetGNSSBaudRate(DWORD value) override
  {
    baudRate = value;
    return CGNSSRadio::SetGNSSBaudRate(value);
  }
  std::optional<int> gnssType, correction, port;
  std::optional<DWORD> baudRate;
};

// A driver that answers the generic NMEA receiver's identifier (`generic`), with the model code
// and the rover set-up the test gives it.
class StatusSheetRemainderNMEA : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  using CGPS::BeginRoverSetUp;
  using CGPS::StoreReceiverType;
  ~StatusSheetRemainderNMEA() override { CloseComms(); }
  CString Identifier() const override
  {
    return generic ? CGenericNMEAGPS::StaticIdentifier() : TestGPS::Identifier();
  }
  bool generic = true;
};

class StatusSheetRemainderRadioInfo : public dialogtest::DialogsFixture {
protected:
  // A receiver record, its driver and a recording radio on it.
  void MakeReceiver(const XMLGPS& record)
  {
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<StatusSheetRemainderNMEA>(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    radio = new StatusSheetRemainderRadio;
    gps->SetRadio(radio);
  }
  void OpenSheet()
  {
    dlg = std::make_unique<CGPSStatusMainDlg>(gps.get(), nullptr, nullptr, 0);
    EXPECT_TRUE(dlg->Create());
    dlgtest::Pump();
  }
  void CloseSheet()
  {
    if (dlg && dlg->m_hWnd)
      dlg->DestroyWindow();
    dlgtest::Pump();
    dlg.reset();
  }
  void TearDown() override
  {
    CloseSheet();
    if (gps) {
      gps->CloseComms();
      gps->ForceState(COMMS_DISCONNECTED);
    }
    gps.reset();
    sim.reset();
    com.reset();
    line.reset();
    DialogsFixture::TearDown();
  }
  // The driver connected to the simulator on COM7.
  void ConnectOnALine()
  {
    line = std::make_unique<testsupport::PtyLine>();
    com = std::make_unique<testsupport::ScopedComName>(7, line->SlavePath());
    sim = std::make_unique<gnsstest::ReceiverSimulator>(*line, gnsstest::ReceiverSimulator::Options{});
    MakeReceiver(gnsstest::SerialRecord(7, {115200}));
    gps->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                            gnsstest::kPatience));
  }

  std::unique_ptr<testsupport::PtyLine> line;
  std::unique_ptr<testsupport::ScopedComName> com;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<StatusSheetRemainderNMEA> gps;
  StatusSheetRemainderRadio* radio = nullptr; // the driver's
  std::unique_ptr<CGPSStatusMainDlg> dlg;
};

TEST_F(StatusSheetRemainderRadioInfo, TheReceiverTypeFollowsTheModelCode)
{
  XMLGPS record;
  record.Name = L"Body";
  const struct {
    int model;
    int type;
  } cases[] = {{0, 2},  {2, 2},  {3, 2},  {4, 4},  {5, 5},  {6, 4},  {7, 2},  {10, 4}, {11, 2},
               {12, 4}, {13, 4}, {14, 2}, {15, 4}, {16, 2}, {19, 4}, {20, 2}, {21, 2}};
  for (const auto& c : cases) {
    MakeReceiver(record);
    gps->ForceState(COMMS_CONNECTED);
    gps->StoreReceiverType(c.model);
    OpenSheet();
    EXPECT_EQ(radio->gnssType, c.type) << "model " << c.model;
    // Without rover settings nothing more is filled.
    EXPECT_FALSE(radio->correction.has_value()) << "model " << c.model;
    EXPECT_FALSE(radio->NoCorrectionTypeOK()) << "model " << c.model;
    CloseSheet();
    gps->ForceState(COMMS_DISCONNECTED);
    gps.reset();
  }
}

TEST_F(StatusSheetRemainderRadioInfo, OnlyAConnectedGenericReceiversRadioIsFilled)
{
  XMLGPS record;
  record.Name = L"Body";
  // Connected, but another receiver kind.
  MakeReceiver(record);
  gps->generic = false;
  gps->ForceState(COMMS_CONNECTED);
  gps->StoreReceiverType(5);
  gps->BeginRoverSetUp();
  OpenSheet();
  EXPECT_FALSE(radio->gnssType.has_value());
  EXPECT_FALSE(radio->correction.has_value());
  CloseSheet();
  gps->ForceState(COMMS_DISCONNECTED);
  // The generic receiver, not connected.
  MakeReceiver(record);
  gps->StoreReceiverType(5);
  gps->BeginRoverSetUp();
  OpenSheet();
  EXPECT_FALSE(radio->gnssType.has_value());
  EXPECT_FALSE(radio->NoCorrectionTypeOK());
}

TEST_F(StatusSheetRemainderRadioInfo, ARoversRadioTakesTheCorrectionInputTheReceiverReports)
{
  ConnectOnALine();
  // Port C takes RTCM 3 at 38400.
  sim->SetQueryAnswer("print,/par/dev/ser/c/imode", "rtcm3");
  sim->SetQueryAnswer("print,/par/dev/ser/c/rate", "38400");
  gps->BeginRoverSetUp();
  ASSERT_TRUE(gps->RoverSettingsStored());
  OpenSheet();
  EXPECT_EQ(radio->correction, static_cast<int>(GPS_CORRECTION_RTCM30));
  EXPECT_EQ(radio->port, 2);
  EXPECT_EQ(radio->baudRate, static_cast<DWORD>(38400));
  EXPECT_EQ(radio->GNSSPort(), 2);
  EXPECT_TRUE(radio->NoCorrectionTypeOK());
  EXPECT_GE(sim->CountOf("print,/par/dev/ser/c/rate"), 1u);
}

TEST_F(StatusSheetRemainderRadioInfo, WithoutACorrectionInputOnlyTheTypeNoneIsTaken)
{
  ConnectOnALine();
  // Every port is in command mode: the receiver reports no correction input (type 9).
  gps->BeginRoverSetUp();
  const int portBefore = radio->GNSSPort();
  const DWORD rateBefore = radio->GNSSBaudRate();
  OpenSheet();
  EXPECT_EQ(radio->correction, static_cast<int>(GPS_CORRECTION_NONE));
  EXPECT_FALSE(radio->port.has_value());
  EXPECT_FALSE(radio->baudRate.has_value());
  EXPECT_EQ(radio->GNSSPort(), portBefore);
  EXPECT_EQ(radio->GNSSBaudRate(), rateBefore);
  EXPECT_TRUE(radio->NoCorrectionTypeOK());
}

} // namespace
