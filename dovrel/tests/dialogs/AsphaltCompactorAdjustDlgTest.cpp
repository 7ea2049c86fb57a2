// The asphalt compactor's GPS adjust dialog on a headless screen: its six status pages, the
// generic receiver's radio filled from the receiver before it shows, and a changed elevation
// mask marking the dialog changed even when it is cancelled.
#include "dovrel/dialogs/AsphaltCompactorAdjustDlg.h"
#include "DialogsTestSupport.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace dialogtest;

namespace {

// A radio that keeps the GNSS type it is given.
class TypeRecordingRadio : public CGNSSRadio {
public:
  TypeRecordingRadio()
  {
    AddGNSSType(GNSSRAD_ALL, GNSSRAD_NONE);
    AddCorrectionType(radio_correction::kAll, radio_correction::kNone);
  }
  CString Identifier() const override { return L"TypeRecordingRadio"; }
  UINT StringID() const override { return 0; }
  CStringA GRIL_ID() const override { return "type recording radio"; }
  CString TransportIdentifier() const override { return L"Serial"; }
  bool SetGNSSType(GNSSRAD_GNSSType type) override
  {
    gnssType = static_cast<int>(type);
    return CGNSSRadio::SetGNSSType(type);
  }
  std::optional<int> gnssType;
};

// A receiver that answers as the generic NMEA receiver (`generic`) with the model code the test
// stores.
class CompactorReceiver : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  using CGPS::StoreReceiverType;
  ~CompactorReceiver() override { CloseComms(); }
  CString Identifier() const override
  {
    return generic ? CGenericNMEAGPS::StaticIdentifier() : TestGPS::Identifier();
  }
  bool generic = true;
};

class CompactorAdjust : public DialogsFixture {
protected:
  void MakeReceiver()
  {
    XMLGPS record;
    record.Name = L"Body";
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<CompactorReceiver>(L"Body", *file, nullptr);
    // No link behind the forced state: each command's failed sends pause the test's 1 ms.
    gps->SetWaits(gnsstest::FastWaits());
    radio = new TypeRecordingRadio;
    gps->SetRadio(radio);
  }
  CAsphaltCompactorAdjustDlg& OpenDialog()
  {
    dlg_.emplace(gps.get(), nullptr, nullptr, 0);
    Open(*dlg_);
    return *dlg_;
  }
  void CloseAll()
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    if (gps)
      gps->ForceState(COMMS_DISCONNECTED);
    gps.reset();
  }
  void TearDown() override
  {
    CloseAll();
    DialogsFixture::TearDown();
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CompactorReceiver> gps;
  TypeRecordingRadio* radio = nullptr; // the receiver's
  std::optional<CAsphaltCompactorAdjustDlg> dlg_;
};

} // namespace

TEST_F(CompactorAdjust, AConnectedGenericReceiversRadioTakesItsGnssTypeFromTheModel)
{
  const struct {
    int model, type;
  } cases[] = {{12, 4}, {5, 5}, {7, 2}};
  for (const auto& c : cases) {
    MakeReceiver();
    gps->ForceState(COMMS_CONNECTED);
    gps->StoreReceiverType(c.model);
    CAsphaltCompactorAdjustDlg& dlg = OpenDialog();
    EXPECT_EQ(radio->gnssType, c.type) << c.model;
    const wchar_t* captions[] = {L"Fix", L"Position", L"Satellites", L"Info", L"Planning", L"Advanced"};
    for (int tab = 0; tab < 6; ++tab)
      EXPECT_EQ(dlg.Tabs().GetTabDialogCaption(tab), captions[tab]) << tab;
    CloseAll();
  }
}

TEST_F(CompactorAdjust, AnotherReceiverOrOneNotConnectedKeepsItsRadio)
{
  for (bool generic : {false, true}) {
    MakeReceiver();
    gps->generic = generic;
    if (!generic)
      gps->ForceState(COMMS_CONNECTED);
    gps->StoreReceiverType(12);
    OpenDialog();
    EXPECT_FALSE(radio->gnssType.has_value()) << generic;
    CloseAll();
  }
}

TEST_F(CompactorAdjust, CancelAfterAMaskChangeStillMarksTheDialogChanged)
{
  MakeReceiver();
  gps->SetPosElevationMask(10);
  CAsphaltCompactorAdjustDlg& dlg = OpenDialog();
  CGPSStatusSatellitesDlg* page = dlg.SatellitesPage();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->m_hWnd, nullptr);
  ::SetWindowTextW(::GetDlgItem(page->m_hWnd, CGPSStatusSatellitesDlg::kMask), L"15");
  dlgtest::Pump();
  ASSERT_TRUE(page->MaskChanged());
  EXPECT_FALSE(dlg.Changed());
  ClickWindow(dlg.CancelButton());
  EXPECT_TRUE(dlg.Changed());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
}
