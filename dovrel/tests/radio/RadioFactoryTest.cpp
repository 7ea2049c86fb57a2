// The radio catalogue: creation by identifier, record and machine file, the modem settings it
// hands over, the combos it fills, the reverse look-ups and the record equality.
#include "dovrel/radio/RadioFactory.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/radio/RadioTestSupport.h"
#include "pemrin/ComboBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

CRadioFactory& Catalogue() { return *CRadioFactory::Instance(); }

XMLGNSSRadio NetworkRecord()
{
  XMLGNSSRadio record;
  record.RadioType = L"Halvex Direct Network";
  record.IPModem.ServerName = L"caster.example";
  record.IPModem.ServerPort = 2101;
  record.IPModem.NTRIPUsername = L"user";
  record.IPModem.NTRIPPassword = L"secret";
  record.IPModem.CurrentNTRIPMountPoint = L"RTCM3";
  record.IPModem.Servers = {{L"one", 1}, {L"two", 2}};
  record.IPModem.MountPoints = {{L"CMR", 0, false, false}, {L"RTCM3", 3, true, true}};
  return record;
}

} // namespace

TEST(RadioFactory, UnknownIdentifiersGiveTheDefaultRadio)
{
  for (const wchar_t* id : {L"", L"Tarvello Serial", L"Halvex Tervasc", L"halvex digital uhf"}) {
    std::unique_ptr<CGNSSRadio> radio(Catalogue().CreateRadio(CString(id)));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->Identifier(), L"Halvex Digital UHF") << CStringA(CW2A(id)).GetString();
  }
  std::unique_ptr<CGNSSRadio> tarvello(Catalogue().CreateRadio(CString(L"Tarvello serial")));
  EXPECT_EQ(tarvello->Identifier(), L"Tarvello serial");

  XMLGNSSRadio record;
  record.RadioType = L"Halvex Tervasc";
  std::unique_ptr<CGNSSRadio> fromRecord(Catalogue().CreateRadio(record));
  EXPECT_EQ(fromRecord->Identifier(), L"Halvex Digital UHF");
}

TEST(RadioFactory, EveryRegisteredTypeIsCreatedFromItsRecord)
{
  EXPECT_EQ(Catalogue().Catalogue().size(), 31u);
  for (const CRadioFactory::Entry& entry : Catalogue().Catalogue()) {
    XMLGNSSRadio record;
    record.RadioType = entry.identifier;
    record.BaseStationIndex = 5;
    std::unique_ptr<CGNSSRadio> radio(Catalogue().CreateRadio(record));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->Identifier(), entry.identifier);
    EXPECT_EQ(radio->BaseStationIndex(), 5);
  }
  EXPECT_EQ(Catalogue().Catalogue().front().identifier, L"Unknown External");
  EXPECT_EQ(Catalogue().Catalogue().back().identifier, L"Drelvin SS");
}

TEST(RadioFactory, CreatorsHandTheRecordsValuesToTheConstructor)
{
  XMLGNSSRadio record;
  record.RadioType = L"Pacific Crest PDL";
  record.CorrectionType = L"RTCM21";
  record.ComPortNum = 8;
  record.BaudRate = 19200;
  std::unique_ptr<CGNSSRadio> radio(Catalogue().CreateRadio(record));
  EXPECT_EQ(radio->CorrectionType(), GPS_CORRECTION_RTCM21);
  EXPECT_EQ(radio->GNSSPort(), 8);
  EXPECT_EQ(radio->GNSSBaudRate(), 19200u);
  EXPECT_EQ(radio->GNSSType(), GNSSRAD_MACHINE_CONTROL_BOX);

  std::unique_ptr<CGNSSRadio> none(CRadioFactory::CreateRadioNULL(record, nullptr, CString(), CString()));
  EXPECT_EQ(none->GNSSType(), GNSSRAD_NONE);
  for (auto creator : {&CRadioFactory::CreateFarnookUHF, &CRadioFactory::CreateFarnookUHFExt,
                       &CRadioFactory::CreateFarnookUHFVantrel, &CRadioFactory::CreateFarnookFH915,
                       &CRadioFactory::CreateFarnookFH915Ext, &CRadioFactory::CreateFarnookFH915Vantrel})
    EXPECT_EQ(creator(record, nullptr, CString(), CString()), nullptr);
}

TEST(RadioFactory, MachineFileRadioReplacesTheDefaults)
{
  auto file = radiotest::EmptyMachineFile();
  std::unique_ptr<CGNSSRadio> fromEmpty(Catalogue().CreateRadio(file.get(), L"Body", L"GPS"));
  EXPECT_EQ(fromEmpty->Identifier(), L"Halvex Digital UHF");

  XMLGPS receiver;
  receiver.Name = L"Body";
  receiver.Radio.RadioType = L"Satel 3AS";
  receiver.Radio.ComPortNum = 3;
  ASSERT_TRUE(file->CreateRecord(receiver));
  std::unique_ptr<CGNSSRadio> radio(Catalogue().CreateRadio(file.get(), L"Body", L"GPS"));
  EXPECT_EQ(radio->Identifier(), L"Satel 3AS");
  EXPECT_EQ(radio->GNSSPort(), 3);
  std::unique_ptr<CGNSSRadio> noFile(Catalogue().CreateRadio(nullptr, L"Body", L"GPS"));
  EXPECT_EQ(noFile->Identifier(), L"Halvex Digital UHF");
}

TEST(RadioFactory, ModemSettingsReachNetworkAndDialupRadios)
{
  std::unique_ptr<CGNSSRadio> network(Catalogue().CreateRadio(NetworkRecord()));
  const IPModemSettings& ip = network->IPModemData();
  EXPECT_EQ(ip.ServerName, L"caster.example");
  EXPECT_EQ(ip.ServerPort, 2101);
  EXPECT_TRUE(ip.NTRIPLogin);
  ASSERT_EQ(ip.Servers.size(), 2u);
  EXPECT_EQ(ip.Servers[1].first, L"two");
  ASSERT_EQ(ip.MountPoints.size(), 2u);
  EXPECT_STREQ(ip.MountPoints[1].Name, "RTCM3");
  EXPECT_EQ(ip.MountPoints[1].Format, 3);
  EXPECT_EQ(ip.MountPoints[1].NetworkSolution, 1);
  EXPECT_EQ(ip.MountPoints[1].NMEARequired, 1);
  // The login's mount point narrows the formats to its own.
  EXPECT_EQ(network->CorrectionType(), GPS_CORRECTION_RTCM30);
  EXPECT_EQ(network->CorrectionTypes().size(), 1u);

  XMLGNSSRadio noPassword = NetworkRecord();
  noPassword.IPModem.NTRIPPassword.Empty();
  std::unique_ptr<CGNSSRadio> plain(Catalogue().CreateRadio(noPassword));
  EXPECT_FALSE(plain->IPModemData().NTRIPLogin);

  XMLGNSSRadio gsm;
  gsm.RadioType = L"Internal GSM";
  gsm.GSMModemPIN = L"4321";
  gsm.GSMModemNumber = L"+100";
  gsm.IPModem.ServerName = L"ignored";
  std::unique_ptr<CGNSSRadio> dialup(Catalogue().CreateRadio(gsm));
  EXPECT_EQ(dialup->GSMModemPIN(), L"4321");
  EXPECT_EQ(dialup->GSMModemNumber(), L"+100");
  EXPECT_TRUE(dialup->ServerIP().IsEmpty());
  EXPECT_EQ(CRadioFactory::LoadModemData(nullptr, gsm), nullptr);
}

TEST(RadioFactory, MountPointNamesLongerThan99BytesAreLeftEmpty)
{
  for (auto [length, kept] : {std::pair{99, true}, std::pair{100, false}, std::pair{120, false}}) {
    XMLGNSSRadio record = NetworkRecord();
    record.IPModem.MountPoints = {{CString(std::wstring(static_cast<std::size_t>(length), L'M').c_str()), 3, false, false}};
    std::unique_ptr<CGNSSRadio> radio(Catalogue().CreateRadio(record));
    ASSERT_EQ(radio->IPModemData().MountPoints.size(), 1u);
    EXPECT_EQ(std::strlen(radio->IPModemData().MountPoints[0].Name), kept ? 99u : 0u) << length;
  }
}

TEST(RadioFactory, StringIdsMapBackToValues)
{
  EXPECT_EQ(CRadioFactory::PortIdentifier(15399), 11);
  EXPECT_EQ(CRadioFactory::PortIdentifier(12345), 1);
  EXPECT_EQ(CRadioFactory::BaudrateIdentifier(15000), 115200u);
  EXPECT_EQ(CRadioFactory::BaudrateIdentifier(12345), 0u);
  bool multiBase = true;
  EXPECT_EQ(CRadioFactory::CorrectionIdentifier(16170, multiBase), L"RTCM32_MSM5");
  EXPECT_FALSE(multiBase);
  EXPECT_EQ(CRadioFactory::CorrectionIdentifier(15171, multiBase), L"CMR_PLUS");
  EXPECT_TRUE(multiBase);
  EXPECT_TRUE(CRadioFactory::CorrectionIdentifier(1, multiBase).IsEmpty());
  EXPECT_FALSE(multiBase);

  bool udp = true, dialup = true, network = true, network2 = true, configurable = true, combos = true;
  CString transport = L"kept";
  EXPECT_EQ(Catalogue().RadioIdentifier(1, udp, dialup, network, network2, configurable, transport, combos),
            L"Unknown");
  EXPECT_FALSE(udp);
  EXPECT_TRUE(dialup && network && network2 && configurable && combos);
  EXPECT_EQ(transport, L"kept");
  EXPECT_EQ(Catalogue().RadioIdentifier(16001, udp, dialup, network, network2, configurable, transport, combos),
            L"UDP/IP To Serial");
  EXPECT_TRUE(udp);
  EXPECT_FALSE(dialup || network || network2 || configurable);
  EXPECT_EQ(transport, L"UDP");
  EXPECT_EQ(Catalogue().TransportIdentifier(15256), L"NET");
  EXPECT_TRUE(Catalogue().TransportIdentifier(15483).IsEmpty()); // not registered
}

TEST(RadioFactory, RecordEqualityIsBlindToListOrderAndMountPointFlags)
{
  const XMLGNSSRadio a = NetworkRecord();
  XMLGNSSRadio b = a;
  std::swap(b.IPModem.Servers[0], b.IPModem.Servers[1]);
  b.IPModem.MountPoints[0].IsVRS = true;
  b.IPModem.MountPoints[1].NeedsGGA = false;
  EXPECT_TRUE(RadioRecordsEqual(a, b));

  XMLGNSSRadio c = a;
  c.IPModem.Servers[0].Port = 9;
  EXPECT_FALSE(RadioRecordsEqual(a, c));
  XMLGNSSRadio d = a;
  d.IPModem.MountPoints.pop_back();
  EXPECT_FALSE(RadioRecordsEqual(a, d));
  XMLGNSSRadio e = a;
  e.BaseStationIndex = 2;
  EXPECT_FALSE(RadioRecordsEqual(a, e));
  XMLGNSSRadio f = a;
  f.IPModem.NTRIPPassword = L"other";
  EXPECT_FALSE(RadioRecordsEqual(a, f));

  // Baud-rate lists compare up to their first zero.
  XMLGNSSRadio g = a, h = a;
  g.Serial.BaudRate = {9600, 0, 5};
  h.Serial.BaudRate = {9600, 0, 7};
  EXPECT_TRUE(RadioRecordsEqual(g, h));
  h.Serial.BaudRate = {19200, 0, 5};
  EXPECT_FALSE(RadioRecordsEqual(g, h));
}
