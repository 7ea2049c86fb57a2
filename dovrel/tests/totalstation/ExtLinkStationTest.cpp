// The external-link station itself: the silence limit and retry interval of each link, and the
// tracking records it takes (exactly 66 characters) into the tracking measurement, its wake-up
// event and the battery notice.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "dovrel/totalstation/KorvelmMCRadioDlg.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace tstest;

namespace {

// Builds a tracking record of 66 characters with given distance and battery fields. `distance`
// must be exactly ten characters, a sign and nine digits or stars: a longer or shorter one would
// shift every later field and change the length the station checks.
std::string StationRecordText(const std::string& distance, char battery)
{
  std::string r(66, '0');
  r[0] = 'D';
  r.replace(1, 10, distance);
  r[11] = 'm';
  r.replace(12, 8, "09000000");
  // Carries the horizontal angle the test expects back: the digits 4530 are 45 degrees 30 minutes,
  // which is 45.5 degrees.
  r.replace(20, 9, "004530000");
  r[29] = 'd';
  r[40] = '?';
  r[52] = battery;
  r[54] = '1';
  r[55] = 'l';
  return r;
}

} // namespace

TEST(ExtLinkStation, EachLinkHasItsSilenceLimit)
{
  // The static lookup is checked by link type first, with no station needed; the loop further down
  // checks that a constructed station really carries the same limits.
  const std::pair<CommsType, DWORD> cases[] = {{SerialRemote, 4000}, {SerialModem, 3000}, {SerialQuillonModem, 3000},
                                               {SerialExternal, 1500}, {TCPLink, 1500},   {SerialDaisy, 1500}};
  for (const auto& [type, ms] : cases)
    EXPECT_EQ(CHalvexExtLinkTS::EventTimeoutFor(type), ms) << type;

  // The two times vary independently: both modem links allow 3000 ms of silence but retry after
  // 500 and 800 ms, and the serial remote's retry interval is longer than its silence limit.
  struct Link {
    const wchar_t* name;
    DWORD eventMs;
    unsigned long retryMs;
  } links[] = {{L"Serial Remote", 4000, 6000},
               {L"Serial Modem", 3000, 500},
               {L"Serial Quillon Modem", 3000, 800},
               {L"Serial External", 1500, 800}};
  for (const auto& [link, ms, retry] : links) {
    CXMLMachineFile file;
    file.NewDocument();
    file.CreateRecord(tstest::Record(L"TS1", link));
    CHalvexExtLinkTS station(L"TS1", file, nullptr);
    // Both values must be in place from construction with the link's record, as the port is never
    // opened here.
    EXPECT_EQ(station.Waits().EventTimeout, ms);
    EXPECT_EQ(station.GetSendCommandRetryTimeout(), retry);
    station.CloseComms();
  }
}

TEST(ExtLinkStation, HandsOutTheRadioDialogOfItsLink)
{
  // The remote-controller unit's modem gets the unit's dialog, every other link the radio's; the
  // station keeps one and replaces it on the next call (the leak checker watches the first).
  const std::pair<const wchar_t*, bool> links[] = {
      {L"Serial Quillon Modem", true}, {L"Serial Modem", false}, {L"Serial Cable", false}};
  for (const auto& [link, unit] : links) {
    CXMLMachineFile file;
    file.NewDocument();
    file.CreateRecord(tstest::Record(L"TS1", link));
    CHalvexExtLinkTS station(L"TS1", file, nullptr);
    CDialog* first = station.GetRadioConfigurationDialog();
    // This cast must succeed for every link, the unit's dialog included, so only the narrower cast
    // below tells the two apart. It also stops the test on a null dialog.
    ASSERT_NE(dynamic_cast<CKorvelmMCRadioDlg*>(first), nullptr) << link;
    EXPECT_EQ(dynamic_cast<CKorvelmMCRadioTovexDlg*>(first) != nullptr, unit) << link;
    // `first` must not be used after this call, because the station has replaced that dialog.
    CDialog* second = station.GetRadioConfigurationDialog();
    EXPECT_EQ(dynamic_cast<CKorvelmMCRadioTovexDlg*>(second) != nullptr, unit) << link;
    station.CloseComms();
  }
}

TEST(ExtLinkStation, TakesOnlyRecordsOfSixtySixCharacters)
{
  StationRig<CHalvexExtLinkTS> rig(TotalStationPeer::Model::Robotic, L"Serial Modem");
  auto& station = *rig.station;
  const std::string good = StationRecordText("+000123450", '3');
  // One character short, one too many and a null pointer are all refused.
  EXPECT_FALSE(station.ExtractMeasurement(good.substr(0, 65).c_str(), true));
  EXPECT_FALSE(station.ExtractMeasurement((good + "0").c_str(), true));
  EXPECT_FALSE(station.ExtractMeasurement(nullptr, true));
  // A zero time-out only polls the event, so this shows without blocking that no refused record
  // woke a waiter.
  EXPECT_EQ(WaitForSingleObject(station.NewTrackEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

  ASSERT_TRUE(station.ExtractMeasurement(good.c_str(), true));
  EXPECT_EQ(WaitForSingleObject(station.NewTrackEvent(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
  TS_Measurement m;
  station.GetTrackHVD(m);
  // Compared for equality, not masked, so an unexpected extra flag fails as well as a missing one.
  EXPECT_EQ(m.flags, TS_DISTANCE_VALID | TS_ANGLES_VALID | TS_STATUS_VALID);
  // The distance field counts tenths of a millimetre: +000123450 is 123450 x 0.0001 m = 12.345 m.
  EXPECT_NEAR(m.slopeDistance, 12.345, 1e-9);
  EXPECT_NEAR(m.horizontalAngle, 45.5 * std::numbers::pi / 180, 1e-9);
  EXPECT_EQ(m.target, '?');
  EXPECT_EQ(m.status, '1');
  EXPECT_EQ(station.Face(), 0);
  // First level 3: one notice; still 3: none; below 3: another.
  EXPECT_EQ(station.Notified(PSM_BATTERY_STATE), 1u);
  // Stars in place of the digits keep the length at 66, so the record is still taken, but its
  // measurement has no distance.
  ASSERT_TRUE(station.ExtractMeasurement(StationRecordText("+*********", '3').c_str(), true));
  EXPECT_EQ(station.Notified(PSM_BATTERY_STATE), 1u);
  station.GetTrackHVD(m);
  EXPECT_FALSE(m.HasDistance());
  ASSERT_TRUE(station.ExtractMeasurement(StationRecordText("+000000010", '1').c_str(), true));
  // The count is a running total, so 2 means one new notice for the drop from 3 to 1.
  EXPECT_EQ(station.Notified(PSM_BATTERY_STATE), 2u);
  EXPECT_EQ(station.GetTSBatteryStatus(), 1);
}

TEST(ExtLinkStation, RadioOperationsFailWhileThePortIsClosed)
{
  // The rig builds the station without opening its port, and the test never opens it.
  StationRig<CHalvexExtLinkTS> rig(TotalStationPeer::Model::Robotic, L"Serial Modem");
  auto& station = *rig.station;
  wchar_t text[65] = {};
  EXPECT_FALSE(station.SetRadioRegistersToDefaults(38400));
  EXPECT_FALSE(station.SetRadioChannel(7));
  EXPECT_FALSE(station.GetRadioVersionInfo(text, 65));
  EXPECT_FALSE(station.ResetRadio(false));
  EXPECT_FALSE(station.IsConnectedToRadio());
  EXPECT_EQ(station.GetRadioTestOutput(text, 65), 0);
  EXPECT_FALSE(station.SetVesbrikSensitivity(2));
  // These two succeed even with the port closed, unlike the radio operations above.
  EXPECT_TRUE(station.HasRadio());
  EXPECT_TRUE(station.ChangeToSingleMeasurement());
  // A cancel is reported once by the next status query, without sending anything.
  station.CancelQuicklock();
  EXPECT_EQ(station.GetQuicklockStatus(), TS_QUICKLOCK_STOPPED);
  // Covers the whole test: none of the calls above, failed or successful, sent the instrument
  // anything.
  EXPECT_TRUE(rig.peer.Texts().empty());
}

TEST(ExtLinkStation, SurveyMenuFlagsFollowTheLink)
{
  // `set` lists bits that must all be present and `clear` bits that must all be absent; bits in
  // neither go unchecked. The serial remote needs 0x40 without 0x80 and the other links the
  // reverse, 0x02 is clear for all four, and 0x20000000 is set only for the Quillon modem.
  struct Case {
    const wchar_t* link;
    UINT set, clear;
  } cases[] = {{L"Serial Remote", 0x75, 0x20000082},
               {L"Serial Modem", 0xB5, 0x20000042},
               {L"Serial Quillon Modem", 0x200000B5, 0x42},
               {L"Serial External", 0xB5, 0x20000042}};
  for (const Case& c : cases) {
    CXMLMachineFile file;
    file.NewDocument();
    file.CreateRecord(tstest::Record(L"TS1", c.link));
    CHalvexExtLinkTS station(L"TS1", file, nullptr);
    const UINT flags = station.GetSurveyMenuFlags();
    // Comparing with the full mask makes a single missing bit fail; a test for non-zero would pass
    // with just one present.
    EXPECT_EQ(flags & c.set, c.set) << c.link;
    EXPECT_EQ(flags & c.clear, 0u) << c.link;
    station.CloseComms();
  }
}
