// The radio types: their constructors' lists and current values, their identities and their
// restriction rules for the fitted antenna.
#include "dovrel/radio/RadioTypes.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/RadioFactory.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Radios are built here directly, with no receiver behind them, and their answers are compared
// with literal expectations. The two helpers reduce a radio's baud and format maps to their keys,
// so a whole list is checked in one comparison. The two table tests hold the radios through the
// base class pointer, so the answers come through the interface the receiver uses. Restrictions
// answers in two ways, by its return value and by writing into the record it is given; the tests
// therefore check both, with a fresh record for each table row and a shared one in the last test.
std::vector<DWORD> Bauds(const CGNSSRadio& radio)
{
  std::vector<DWORD> out;
  for (const auto& [baud, id] : radio.BaudTypes())
    out.push_back(baud);
  return out;
}

// Keeps the format values and drops each entry's string id and text. Vector comparison is
// order-sensitive, so the expected lists must be in the map's iteration order, which is ascending.
std::vector<int> Formats(const CGNSSRadio& radio)
{
  std::vector<int> out;
  for (const auto& [value, entry] : radio.CorrectionTypes())
    out.push_back(value);
  return out;
}

} // namespace

TEST(RadioTypes, ConstructorsTakeTheirTextsAndArgumentsAsTheTypeSays)
{
  CRadioPacificCrestPDL pdl(L"RTCM30", 1, 9600, L"Machine Control Box");
  EXPECT_EQ(pdl.CorrectionType(), GPS_CORRECTION_RTCM30);
  EXPECT_EQ(pdl.GNSSType(), GNSSRAD_MACHINE_CONTROL_BOX);
  EXPECT_EQ(pdl.GNSSPort(), 1);
  EXPECT_EQ(pdl.GNSSBaudRate(), 9600u);
  // The list is the type's own and is independent of the arguments: 9600 was passed, yet all four
  // rates are offered.
  EXPECT_EQ(Bauds(pdl), (std::vector<DWORD>{4800, 9600, 19200, 38400}));

  CRadioTeleDesignUHF teleDesign(L"RTCM30", 1, 9600, L"Turvane Rover");
  // The format text that makes the PDL above RTCM30 leaves this type at no correction, and its
  // GNSS type text is not taken either.
  EXPECT_EQ(teleDesign.CorrectionType(), GPS_CORRECTION_NONE);
  EXPECT_EQ(teleDesign.GNSSType(), GNSSRAD_NONE);

  // The looked-up format becomes current even where the list lacks it.
  CRadioTarvelloSerial tarvello(L"CMR_PLUS");
  EXPECT_EQ(tarvello.CorrectionType(), GPS_CORRECTION_CMR_PLUS);
  EXPECT_EQ(Formats(tarvello), (std::vector<int>{0, 3}));
  // The setter checks the list where the constructor does not. A format can therefore be current
  // and still be refused when set again.
  EXPECT_FALSE(tarvello.SetCorrectionType(GPS_CORRECTION_CMR_PLUS));

  // Fixed ports whatever the argument.
  EXPECT_EQ(CRadioAlinco2().GNSSPort(), 4);
  EXPECT_EQ(CRadioAlincoAnalog(L"CMR", 0).GNSSPort(), 2);
  EXPECT_EQ(CRadioDrelvinSS(L"CMR", 1).GNSSPort(), 4);

  CRadioNULL none;
  EXPECT_TRUE(none.BaudTypes().empty());
  EXPECT_TRUE(none.PortTypes().empty());
  EXPECT_TRUE(none.CorrectionTypes().empty());
  EXPECT_TRUE(none.GNSSTypes().empty());
  EXPECT_FALSE(none.ShowAnyCombos());
  // Empty lists do not mean zero values: a caller that asks the null radio for its port or rate
  // still gets 2 and 38400.
  EXPECT_EQ(none.GNSSPort(), 2);
  EXPECT_EQ(none.GNSSBaudRate(), 38400u);

  // The internal GSM modem lists every format but takes only the looked-up value.
  CRadioInternalGSM gsm(L"RTCM21", 1, 38400, L"Turvane Base");
  EXPECT_EQ(gsm.CorrectionType(), GPS_CORRECTION_RTCM21);
  // The type text is dropped here, whereas the same "Turvane Base" is kept by the CDMA modem
  // below.
  EXPECT_EQ(gsm.GNSSType(), GNSSRAD_NONE);

  // Cellular modems list no GNSS types but keep the looked-up one.
  CRadioArwestCDMA cdma(L"CMR", 3, 115200, L"Turvane Base");
  EXPECT_TRUE(cdma.GNSSTypes().empty());
  EXPECT_EQ(cdma.GNSSType(), GNSSRAD_TURVANE_BASE);

  CRadioDrelvinUHF drelvin(L"RTCM32_MSM5");
  // Format values have gaps, 4 and 5 being absent here, so a position in the list must not be used
  // as a format value.
  EXPECT_EQ(Formats(drelvin), (std::vector<int>{0, 1, 2, 3, 6, 7, 8}));
  EXPECT_EQ(drelvin.CorrectionType(), GPS_CORRECTION_RTCM32_MSM5);
  CRadioBTTervasc tervasc;
  EXPECT_EQ(Formats(tervasc), (std::vector<int>{3, 6}));
  // With no arguments the current format is one the list holds: RTCM30 is value 3, while CMR,
  // value 0, is not offered.
  EXPECT_EQ(tervasc.CorrectionType(), GPS_CORRECTION_RTCM30);

  CRadioDirectNetwork network;
  // Port 11 is the receiver's first virtual port, /dev/mvp/a, through which this radio's
  // corrections are tunnelled after firmware 3.5.
  EXPECT_TRUE(network.SetGNSSPort(11));
  // The client exists from construction on, before any set-up has run.
  EXPECT_NE(network.NetworkCorrectionsClient(), nullptr);

  CRadioUDPIP2Serial relay;
  EXPECT_EQ(relay.IPPort(), 2101);
  EXPECT_EQ(relay.IPSerialPort(), 0);
}

TEST(RadioTypes, AllOptionRadioMapsEveryStringIdBack)
{
  AllOptionRadio all(L"CMR", 1, 38400, L"Machine Control Box");
  EXPECT_EQ(all.PortTypes().at(11), 15399u);
  EXPECT_EQ(all.BaudTypes().at(115200), 15000u);
  // A format entry is a pair: the string id, then the text by which machine file records name the
  // format.
  EXPECT_EQ(all.CorrectionTypes().at(8).first, 16170u);
  EXPECT_EQ(all.CorrectionTypes().at(8).second, L"RTCM32_MSM5");
  // The lookups above would not notice an extra entry; the sizes do.
  EXPECT_EQ(all.BaudTypes().size(), 8u);
  EXPECT_EQ(all.PortTypes().size(), 6u);
  EXPECT_EQ(all.Identifier(), L"AllOptions");
}

TEST(RadioTypes, IdentitiesAndFlagsFollowTheirRows)
{
  struct Case {
    std::unique_ptr<CGNSSRadio> radio;
    const wchar_t* identifier;
    UINT stringId;
    const char* modem;
    const wchar_t* transport;
    // Rows are filled by position, so the order of these flags must match the five values that end
    // each row.
    bool dialup, network, udp, tervasc, configurable;
  };
  Case cases[] = {
      {std::make_unique<CRadioHalvex915HSPA>(), L"Halvex FH915 HSPA", 15927, "fh915_profile", L"GPRS", false, true,
       false, false, false},
      {std::make_unique<CRadioDigitalGSM2>(), L"Halvex Digital GSM 2", 15254, "duhf2_profile", L"GSM", true, false,
       false, false, false},
      {std::make_unique<CRadioUDPIP2Serial>(), L"UDP/IP To Serial", 16001, "", L"UDP", false, false, true, false,
       false},
      {std::make_unique<CRadioBTTervasc>(), L"Halvex Tervasc", 15483, "", L"", false, false, false, true, true},
      {std::make_unique<CRadioDirectNetwork>(), L"Halvex Direct Network", 15256, "network", L"NET", false, true,
       false, false, false},
      {std::make_unique<CRadioHalvexKesmund>(), L"Halvex Kesmund External", 16479, "Kesmund external", L"UHF",
       false, false, false, false, true},
      {std::make_unique<CRadioNULL>(), L"<No Radio>", 15096, "", L"", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Copied into a CStringA because the conversion's own buffer ends with this statement, while
    // the messages below still need the text.
    const CStringA id(CW2A(c.identifier));
    EXPECT_EQ(c.radio->Identifier(), c.identifier);
    EXPECT_EQ(c.radio->StringID(), c.stringId) << id.GetString();
    EXPECT_EQ(c.radio->GRIL_ID(), c.modem) << id.GetString();
    EXPECT_EQ(c.radio->TransportIdentifier(), c.transport) << id.GetString();
    EXPECT_EQ(c.radio->IsDialupModem(), c.dialup) << id.GetString();
    EXPECT_EQ(c.radio->IsNetworkModem(), c.network) << id.GetString();
    EXPECT_EQ(c.radio->IsUDPSerial(), c.udp) << id.GetString();
    EXPECT_EQ(c.radio->IsBTTervascModem(), c.tervasc) << id.GetString();
    EXPECT_EQ(c.radio->IsConfigurable(), c.configurable) << id.GetString();
    // Needs no column because no row holds a Drelvin radio; adding one would break this check.
    EXPECT_FALSE(c.radio->IsDrelvinModem());
  }
  EXPECT_EQ(CRadioTarvelloSerial::StaticIdentifier(), L"Tarvello serial");
}

// Each row: radio, antenna, restriction word, the port and baud rate written (0: untouched),
// the format written (null: untouched).
TEST(RadioTypes, RestrictionRulesForTheFittedAntenna)
{
  struct Case {
    const char* name;
    std::unique_ptr<CGNSSRadio> radio;
    const wchar_t* antenna;
    // In these rows bit 2 goes with a written baud rate and bit 4 with a written format, so 7
    // comes with 115200 and RTCM30, while 8 alone leaves the record untouched. Bit 1 does not
    // simply mirror the port: group C returns 2 and still writes port 2.
    WORD word;
    // A written 0 looks the same as an untouched port, so the Pomvera row's word 3 with port 0
    // cannot tell the two apart.
    int port;
    DWORD baud;
    const wchar_t* format;
  };
  Case cases[] = {
      {"Drelvin, group A", std::make_unique<CRadioDrelvinUHF>(), L"Halvex Wanbrel", 3, 4, 115200, nullptr},
      {"Drelvin, group D", std::make_unique<CRadioDrelvinUHF>(), L"Halvex Narvost", 0, 0, 0, nullptr},
      {"Drelvin, elsewhere", std::make_unique<CRadioDrelvinSS>(), L"Halvex Zandrel", 8, 0, 0, nullptr},
      {"network, no group", std::make_unique<CRadioDirectNetwork>(), L"Halvex Famrok", 3, 11, 115200, nullptr},
      {"network, group A", std::make_unique<CRadioDirectNetwork>(), L"Halvex Wanbrel", 7, 11, 115200, L"RTCM30"},
      {"network, group B", std::make_unique<CRadioDirectNetwork>(), L"Halvex Lunvast", 7, 3, 115200, L"RTCM30"},
      {"network, own port", std::make_unique<CRadioDirectNetwork>(), L"Halvex Ivrosk", 3, 3, 115200, nullptr},
      {"network, Zandrel", std::make_unique<CRadioDirectNetwork>(), L"Halvex Zandrel Bemrold", 3, 2, 115200, nullptr},
      {"network, group C", std::make_unique<CRadioDirectNetwork>(), L"Halvex Tulmira", 2, 2, 115200, nullptr},
      {"network, Pomvera", std::make_unique<CRadioDirectNetwork>(), L"Halvex Pomvera", 3, 0, 115200, nullptr},
      {"Tarvello direct", std::make_unique<CRadioTarvelloDirect>(), L"Halvex Famrok", 2, 0, 115200, nullptr},
      {"Tarvello direct, E", std::make_unique<CRadioTarvelloDirect>(), L"Halvex Ustovin", 3, 1, 115200, nullptr},
      {"Tarvello direct, Ivrosk", std::make_unique<CRadioTarvelloDirect>(), L"Halvex Ivrosk", 3, 1, 115200, nullptr},
      {"Tarvello serial", std::make_unique<CRadioTarvelloSerial>(), L"Halvex Lunvast", 8, 0, 0, nullptr},
      {"CDMA 2, group A", std::make_unique<CRadioDigitalCDMA2>(), L"Mirelo Vimbrel", 3, 2, 115200, nullptr},
      {"GSM 2, elsewhere", std::make_unique<CRadioDigitalGSM2>(), L"Halvex Lunvast", 8, 0, 0, nullptr},
      {"Cinterion, Gantrell", std::make_unique<CRadioCinterionGPRS>(), L"Halvex Gantrell", 3, 2, 115200, nullptr},
      {"Cinterion, Lunvast", std::make_unique<CRadioCinterionGPRS>(), L"Halvex Lunvast", 3, 3, 115200, nullptr},
      {"Alinco 2, group A", std::make_unique<CRadioAlinco2>(), L"Halvex Wanbrel", 0, 0, 0, nullptr},
      {"Alinco 2, elsewhere", std::make_unique<CRadioAlinco2>(), L"Halvex Brevolt", 8, 0, 0, nullptr},
      {"Tervasc, fitted", std::make_unique<CRadioBTTervasc>(), L"Halvex Hesnorv", 7, 1, 115200, L"RTCM30"},
      {"Tervasc, elsewhere", std::make_unique<CRadioBTTervasc>(), L"Halvex Famrok", 8, 0, 0, nullptr},
      {"internal UHF, family", std::make_unique<CRadioInternalUHF>(), L"Halvex Ulvesk", 0, 0, 0, nullptr},
      {"internal UHF, other", std::make_unique<CRadioInternalUHF>(), L"Halvex Lunvast", 8, 0, 0, nullptr},
      {"Bolvarn", std::make_unique<CRadioHalvexBolvarn>(), L"Halvex Lunvast", 0, 0, 0, nullptr},
      {"TeleDesign", std::make_unique<CRadioTeleDesignUHF>(), L"Halvex Ivrosk", 9, 3, 0, nullptr},
  };
  for (Case& c : cases) {
    // Made anew for each row, since Restrictions leaves alone what it does not restrict. With a
    // shared record the TeleDesign row, which expects rate 0, would find the 115200 of an earlier
    // row.
    XMLGNSSRadio record;
    record.ComPortNum = 0;
    record.BaudRate = 0;
    // Starts as CMR so that a rewrite to RTCM30 shows; a row with a null format expects CMR back.
    record.CorrectionType = L"CMR";
    EXPECT_EQ(c.radio->Restrictions(c.antenna, record), c.word) << c.name;
    EXPECT_EQ(record.ComPortNum, c.port) << c.name;
    EXPECT_EQ(record.BaudRate, c.baud) << c.name;
    EXPECT_EQ(record.CorrectionType, c.format ? c.format : L"CMR") << c.name;
  }
}

// The working copy of a combo fill is not reset between types: what one type writes stays.
TEST(RadioTypes, RestrictionsWriteIntoTheRecordTheyAreGiven)
{
  XMLGNSSRadio record;
  CRadioDirectNetwork network;
  // Leaves port 11 and 115200 in the record, as in the table's "network, no group" row.
  network.Restrictions(L"Halvex Famrok", record);
  CRadioPacificCrestRFM rfm;
  // A result of 0 says nothing about the record's contents: the port read next is still the
  // network radio's.
  EXPECT_EQ(rfm.Restrictions(L"Halvex Famrok", record), 0);
  EXPECT_EQ(record.ComPortNum, 11);
}
