// The radio base: construction defaults, the list mechanics and setters, the identifier
// fall-backs, the combo string ids, the IP modem settings and the base restriction rules.
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioTypes.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "zentha/PlatformInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

IPModemSettings WithMountPoints(bool login, const char* current)
{
  IPModemSettings settings;
  settings.NTRIPLogin = login;
  settings.CurrentMountPoint = CString(CA2W(current));
  for (auto [name, format] : {std::pair{"NEAR", 0}, std::pair{"FAR_RTCM3", 3}}) {
    CGPSNTRIPMountPoint point;
    std::strcpy(point.Name, name);
    point.Format = static_cast<WORD>(format);
    settings.MountPoints.push_back(point);
  }
  return settings;
}

} // namespace

TEST(GNSSRadio, ConstructorTurnsUnsetPortAndRateIntoTheirDefaults)
{
  struct Case {
    int port;
    DWORD baud;
    int wantPort;
    DWORD wantBaud;
  };
  for (const Case& c : {Case{-2, 0, 2, 38400}, Case{-1, 9600, -1, 9600}, Case{8, 19200, 8, 19200}, Case{0, 1, 0, 1}}) {
    CRadioUnknownExternal radio(L"CMR", c.port, c.baud);
    EXPECT_EQ(radio.GNSSPort(), c.wantPort) << c.port;
    EXPECT_EQ(radio.GNSSBaudRate(), c.wantBaud) << c.baud;
  }
}

TEST(GNSSRadio, UnlistedValuesFallBackToTheDefaultIdentifiers)
{
  CRadioNULL none;
  EXPECT_EQ(none.GNSSType(), GNSSRAD_NONE);
  EXPECT_EQ(none.CorrectionType(), GPS_CORRECTION_NONE);
  EXPECT_EQ(none.GNSSTypeIdentifier(), L"Machine Control Box");
  EXPECT_EQ(none.CorrectionTypeIdentifier(), L"RTCM30");

  CRadioPacificCrestPDL pdl(L"CMR_PLUS", 1, 9600, L"Dremo Rover");
  EXPECT_EQ(pdl.GNSSTypeIdentifier(), L"Dremo Rover");
  EXPECT_EQ(pdl.CorrectionTypeIdentifier(), L"CMR_PLUS");
}

TEST(GNSSRadio, TextLookUpsUseTheFixedTablesExactly)
{
  EXPECT_EQ(CGNSSRadio::GetGNSSType(L"Turvane Base"), GNSSRAD_TURVANE_BASE);
  EXPECT_EQ(CGNSSRadio::GetGNSSType(L"turvane base"), GNSSRAD_NONE);
  EXPECT_EQ(CGNSSRadio::GetCorrectionType(L"RTCM32_MSM4"), GPS_CORRECTION_RTCM32_MSM4);
  EXPECT_EQ(CGNSSRadio::GetCorrectionType(L"RTCM 3.x"), GPS_CORRECTION_NONE);
  EXPECT_EQ(CGNSSRadio::GetCorrectionType(L""), GPS_CORRECTION_NONE);
}

TEST(GNSSRadio, CorrectionTextSetterNeverFailsButMayLeaveNone)
{
  // The Tarvello serial radio lists CMR and RTCM 3 only.
  CRadioTarvelloSerial radio(L"CMR");
  EXPECT_TRUE(radio.SetCorrectionType(CString(L"RTCM30")));
  EXPECT_EQ(radio.CorrectionType(), GPS_CORRECTION_RTCM30);
  EXPECT_TRUE(radio.SetCorrectionType(CString(L"RTCM21")));
  EXPECT_EQ(radio.CorrectionType(), GPS_CORRECTION_NONE);

  // A radio whose list lacks RTCM 3: the text leaves 9, the number is refused and changes nothing.
  CRadioTarvelloDirect direct(L"CMR");
  ASSERT_TRUE(direct.SetCorrectionType(GPS_CORRECTION_CMR_PLUS));
  direct.SetCorrectionType(CString(L"RTCM21"));
  EXPECT_EQ(direct.CorrectionType(), GPS_CORRECTION_NONE);
  EXPECT_FALSE(direct.SetCorrectionType(GPS_CORRECTION_RTCM21));
  EXPECT_EQ(direct.CorrectionType(), GPS_CORRECTION_NONE);
}

TEST(GNSSRadio, SettersRefuseUnlistedValuesAndKeepTheOldOnes)
{
  CRadioPacificCrestPDL radio(L"CMR", 1, 9600);
  EXPECT_FALSE(radio.SetGNSSPort(11));
  EXPECT_FALSE(radio.SetGNSSPort(8));
  EXPECT_EQ(radio.GNSSPort(), 1);
  EXPECT_TRUE(radio.SetGNSSPort(4));
  EXPECT_EQ(radio.GNSSPort(), 4);
  EXPECT_FALSE(radio.SetGNSSBaudRate(115200));
  EXPECT_EQ(radio.GNSSBaudRate(), 9600u);
  EXPECT_TRUE(radio.SetGNSSBaudRate(38400));
  EXPECT_FALSE(radio.SetGNSSType(GNSSRAD_NONE));
  EXPECT_TRUE(radio.SetGNSSType(GNSSRAD_TURVANE_BASE));
  EXPECT_TRUE(radio.IsBaseStation());
  EXPECT_TRUE(radio.SetCorrectionType(GPS_CORRECTION_CMR_PLUS));
  EXPECT_TRUE(radio.HasMultiBase());
}

TEST(GNSSRadio, CorrectionStringIdsSkipTheMSMFormatsUnlessAsked)
{
  CRadioPacificCrestPDL radio(L"RTCM32_MSM3");
  ASSERT_EQ(radio.CorrectionType(), GPS_CORRECTION_RTCM32_MSM3);
  std::vector<UINT> ids;
  UINT current = 99;
  radio.CorrectionTypeStringIDs(ids, current, false);
  EXPECT_EQ(ids, (std::vector<UINT>{15169, 15738, 15171, 15739}));
  EXPECT_EQ(current, 0u);
  radio.CorrectionTypeStringIDs(ids, current, true);
  EXPECT_EQ(ids, (std::vector<UINT>{15169, 15738, 15171, 15739, 16168, 16169, 16170}));
  EXPECT_EQ(current, 16168u);

  radio.GNSSBaudRateStringIDs(ids, current);
  EXPECT_EQ(ids, (std::vector<UINT>{15008, 15010, 15002, 15004}));
  EXPECT_EQ(current, 15004u);
  CRadioPacificCrestPDL onBluetooth(L"CMR", 8);
  onBluetooth.GNSSPortStringIDs(ids, current);
  EXPECT_EQ(ids, (std::vector<UINT>{15788, 15790, 15793, 15794, 16447}));
  EXPECT_EQ(current, 0u);
}

TEST(GNSSRadio, IndexAccessorsAnswerEmptyOutOfRange)
{
  CRadioInternalGSM radio;
  radio.AddGSMModemNumber(L"0123");
  EXPECT_EQ(radio.GSMModemNumber(0), L"0123");
  EXPECT_TRUE(radio.GSMModemNumber(1).IsEmpty());
  EXPECT_TRUE(radio.GSMModemNumber(-1).IsEmpty());
  radio.AddServerIPAndPort(L"caster", 2101);
  CString server = L"untouched";
  int port = -5;
  EXPECT_FALSE(radio.ServerIPAndPort(1, server, port));
  EXPECT_FALSE(radio.ServerIPAndPort(-1, server, port));
  EXPECT_EQ(server, L"untouched");
  EXPECT_EQ(port, -5);
  EXPECT_TRUE(radio.ServerIPAndPort(0, server, port));
  EXPECT_EQ(server, L"caster");
  EXPECT_EQ(port, 2101);
}

TEST(GNSSRadio, IPModemDataNarrowsTheFormatsOnlyForAListedLoginMountPoint)
{
  struct Case {
    const char* name;
    bool login;
    const char* current;
    std::vector<UINT> formats;
    gps_CorrectionType type;
  };
  const std::vector<UINT> all = {15169, 15738, 15171, 15739};
  for (const Case& c : {Case{"no login", false, "FAR_RTCM3", all, GPS_CORRECTION_CMR},
                        Case{"login, listed", true, "FAR_RTCM3", {15739}, GPS_CORRECTION_RTCM30},
                        Case{"login, not listed", true, "far_rtcm3", all, GPS_CORRECTION_CMR}}) {
    CRadioArwestGPRS radio(L"CMR");
    radio.SetIPModemData(WithMountPoints(c.login, c.current));
    std::vector<UINT> ids;
    UINT current = 0;
    radio.CorrectionTypeStringIDs(ids, current, false);
    EXPECT_EQ(ids, c.formats) << c.name;
    EXPECT_EQ(radio.CorrectionType(), c.type) << c.name;
    EXPECT_EQ(radio.IPModemData().MountPoints.size(), 2u) << c.name;
  }
}

TEST(GNSSRadio, BaseRestrictionsFixThePortOrExcludeTheRadio)
{
  struct Case {
    const wchar_t* antenna;
    WORD word;
    int port;
  };
  for (const Case& c : {Case{L"Halvex Ivrosk", 1, 3}, Case{L"Halvex Lunvast", 8, 1}, Case{L"Halvex Hesnorv", 8, 1},
                        Case{L"Halvex PomveraF", 8, 1}, Case{L"Halvex Famrok", 0, 1}, Case{L"halvex ivrosk", 0, 1},
                        Case{L"Halvex Cimbrel", 0, 1}}) {
    CRadioPacificCrestRFM radio;
    XMLGNSSRadio record;
    const XMLGNSSRadio before = record;
    EXPECT_EQ(radio.Restrictions(c.antenna, record), c.word) << CStringA(CW2A(c.antenna)).GetString();
    EXPECT_EQ(record.ComPortNum, c.port);
    EXPECT_EQ(record.BaudRate, before.BaudRate);
  }
}

// The handheld rule for code 11 never fires while the built-in RTK is a code 7 feature.
TEST(GNSSRadio, HandheldRuleNeedsBuiltInRTKOnModelEleven)
{
  EXPECT_FALSE(_handheldVersion() == 11 && _handheldCanHaveInBuildHalvexRTK());
  CRadioPacificCrestRFM radio;
  XMLGNSSRadio record;
  EXPECT_EQ(radio.Restrictions(L"Halvex Gelvorn", record), 0);
}

TEST(GNSSRadio, CopyTakesSettingsAndListsButNoRedirection)
{
  CRadioArwestUHF radio(L"RTCM30", 2, 57600, L"Turvane Rover");
  radio.SetBaseStationIndex(4);
  radio.SetGSMModemPIN(L"1234");
  CRadioArwestUHF copy(radio);
  EXPECT_EQ(copy.GNSSPort(), 2);
  EXPECT_EQ(copy.GNSSBaudRate(), 57600u);
  EXPECT_EQ(copy.CorrectionType(), GPS_CORRECTION_RTCM30);
  EXPECT_EQ(copy.GNSSType(), GNSSRAD_TURVANE_ROVER);
  EXPECT_EQ(copy.BaseStationIndex(), 4);
  EXPECT_EQ(copy.GSMModemPIN(), L"1234");
  EXPECT_EQ(copy.BaudTypes(), radio.BaudTypes());
  EXPECT_FALSE(copy.BTRedirectionOpen());
}

TEST(GNSSRadio, CorrectionStreamHooksOpenNothing)
{
  CRadioArwestUHF radio;
  EXPECT_EQ(radio.OpenCMRComms(0x7F000001u, WORD{2101}), 7);
  EXPECT_EQ(radio.OpenCMRComms(CString(L"COM3:"), 9600), 7);
  EXPECT_EQ(radio.OpenCMRComms(static_cast<CGPS*>(nullptr)), 7);
}

TEST(GNSSRadio, ReceiverPortNamesCoverPortsZeroToFourOnly)
{
  EXPECT_STREQ(CGNSSRadio::ReceiverPortName(0), "/dev/ser/a");
  EXPECT_STREQ(CGNSSRadio::ReceiverPortName(4), "/dev/modem/a");
  for (int port : {-2, -1, 5, 8, 11})
    EXPECT_EQ(CGNSSRadio::ReceiverPortName(port), nullptr) << port;
}
