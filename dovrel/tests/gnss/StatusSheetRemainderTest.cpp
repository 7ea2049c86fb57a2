// The status sheet's Advanced page over a receiver connected to the receiver simulator on a
// pseudo-terminal: its switches and base maker start from the receiver's own settings, and what
// the operator switches reaches the receiver and stays in its settings for the machine file.
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/PtyLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A driver that reports every optional constellation as enabled, so that all switches show.
class StatusSheetRemainderGPS : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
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
    ASSERT_TRUE(testsupport::WaitFor([&] { return gps->CommsConnected() && !gps->Connecting(); },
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
  EXPECT_TRUE(testsupport::WaitFor([&] {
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

} // namespace
