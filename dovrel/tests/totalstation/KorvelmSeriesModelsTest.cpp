// The Morsiel, Jasmerol and Korvelm models: their identifiers and names, the baud lists and
// defaults of each link kind, the serial-line answers on and off the handheld's built-in radio,
// the menus, the connection defaults, and the acknowledgement and output-mode commands on the
// instrument peer.
#include "dovrel/tests/support/totalstation/ExtLinkPeer.h"
#include "dovrel/tests/support/totalstation/HandheldChild.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/Jasmerol.h"
#include "dovrel/totalstation/Korvelm.h"
#include "dovrel/totalstation/Morsiel.h"
#include "testsupport/WaitFor.h"
#include "zentha/PlatformInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace tstest;

namespace {

enum class SeriesKind { Korvelm, KorvelmExt, Jasmerol, JasmerolExt, MorsielExt };

std::unique_ptr<CHalvexRoboticTS> MakeSeries(SeriesKind kind, CXMLMachineFile& file)
{
  switch (kind) {
  case SeriesKind::Korvelm:
    return std::make_unique<CKorvelm>(L"TS1", file, nullptr);
  case SeriesKind::KorvelmExt:
    return std::make_unique<CKorvelmExtLink>(L"TS1", file, nullptr);
  case SeriesKind::Jasmerol:
    return std::make_unique<CJasmerol>(L"TS1", file, nullptr);
  case SeriesKind::JasmerolExt:
    return std::make_unique<CJasmerolExtLink>(L"TS1", file, nullptr);
  case SeriesKind::MorsielExt:
    return std::make_unique<CMorsielExtLink>(L"TS1", file, nullptr);
  }
  return nullptr;
}

// A station of `kind` on a record with `link` on COM `port` (never opened).
struct SeriesOnLink {
  SeriesOnLink(SeriesKind kind, const CString& link, BYTE port)
  {
    file.NewDocument();
    XMLTotalStation r = Record(L"TS1", link);
    r.Comms.ComPortNum = port;
    file.CreateRecord(r);
    station = MakeSeries(kind, file);
  }
  std::string Rates() { return RatesText(*station); }
  CXMLMachineFile file;
  std::unique_ptr<CHalvexRoboticTS> station;
};

struct RateCase {
  SeriesKind kind;
  const wchar_t* link;
  const char* rates;
};

constexpr const char* kSixRates = "1200,2400,4800,9600,19200,38400 @0";
constexpr const char* kFourRates = "1200,2400,4800,9600 @0";
constexpr const char* kRemoteRates = "4800,9600 @1";

// The rows that do not depend on the handheld: the serial remote, the remote unit's modem, and
// every other link.
const RateCase kOffRadioRates[] = {
    {SeriesKind::Korvelm, L"Serial Cable", kSixRates},
    {SeriesKind::Korvelm, L"Serial Remote", kRemoteRates},
    {SeriesKind::Korvelm, L"Serial Quillon Modem", kSixRates},
    {SeriesKind::KorvelmExt, L"Serial Modem", kSixRates},
    {SeriesKind::KorvelmExt, L"Serial Remote", kRemoteRates},
    {SeriesKind::KorvelmExt, L"Serial Quillon Modem", "9600,38400 @1"},
    {SeriesKind::Jasmerol, L"Serial Cable", kFourRates},
    {SeriesKind::Jasmerol, L"Serial Remote", kRemoteRates},
    {SeriesKind::JasmerolExt, L"Serial Modem", kFourRates},
    {SeriesKind::JasmerolExt, L"Serial Remote", kRemoteRates},
    {SeriesKind::JasmerolExt, L"Serial Quillon Modem", kFourRates}, // no modem row of its own
    {SeriesKind::MorsielExt, L"Serial Modem", kSixRates},
    {SeriesKind::MorsielExt, L"Serial Remote", kRemoteRates},
    {SeriesKind::MorsielExt, L"Serial Quillon Modem", "9600,38400 @1"},
};

// On the handheld's built-in radio port.
const RateCase kRadioRates[] = {
    {SeriesKind::Korvelm, L"Serial Cable", "38400 @0"},
    {SeriesKind::KorvelmExt, L"Serial Modem", "9600,38400 @1"},
    {SeriesKind::Jasmerol, L"Serial Cable", "38400 @0"},
    {SeriesKind::JasmerolExt, L"Serial Modem", "9600,38400 @1"},
    {SeriesKind::MorsielExt, L"Serial Modem", "9600,38400 @1"},
};

// The serial-line answers as one text: 8 bits, 7 bits, 1 stop, 2 stops, none, odd, even, cable,
// external, modem, remote.
std::string SerialAnswers(CHalvexRoboticTS& s)
{
  std::string out;
  for (bool b : {s.EightDataBitsAllowed(), s.SevenDataBitsAllowed(), s.OneStopBitAllowed(),
                 s.TwoStopBitsAllowed(), s.NoParityAllowed(), s.OddParityAllowed(), s.EvenParityAllowed(),
                 s.SerialCableOK(), s.SerialExternalOK(), s.SerialModemOK(), s.SerialRemoteOK()})
    out += b ? '1' : '0';
  return out;
}

} // namespace

TEST(KorvelmSeriesModels, NamesAndIdentifiers)
{
  CXMLMachineFile file;
  file.NewDocument();
  const struct {
    SeriesKind kind;
    const wchar_t* identifier;
    UINT name;
    const wchar_t* text;
  } cases[] = {
      {SeriesKind::Korvelm, L"Korvelm", 15380, L"Korvelm"},
      {SeriesKind::KorvelmExt, L"TotalStation", 15380, L"Korvelm"},
      {SeriesKind::Jasmerol, L"Jasmerol", 15379, L"Jasmerol"},
      {SeriesKind::JasmerolExt, L"Jasmerol", 15379, L"Jasmerol"},
      {SeriesKind::MorsielExt, L"Morsiel", 16111, L"Morsiel/Pravel"},
  };
  for (const auto& c : cases) {
    auto station = MakeSeries(c.kind, file);
    EXPECT_EQ(station->Identifier(), CString(c.identifier));
    EXPECT_EQ(station->StringID(), c.name);
    CString text;
    ASSERT_TRUE(text.LoadString(station->StringID()));
    EXPECT_EQ(text, CString(c.text));
  }
  EXPECT_EQ(CKorvelmExtLink::StaticIdentifier(), CString(L"TotalStation"));
}

TEST(KorvelmSeriesModels, BaudListsOffTheHandheldRadio)
{
  for (const RateCase& c : kOffRadioRates) {
    SeriesOnLink s(c.kind, c.link, 3);
    EXPECT_EQ(s.Rates(), c.rates) << static_cast<int>(c.kind) << " " << CStringA(c.link).GetString();
    EXPECT_EQ(SerialAnswers(*s.station), "11111111111");
  }
}

TEST(KorvelmSeriesModels, OnTheHandheldRadioPortOnlyTheRadioRatesAndEightBitsNoParity)
{
  // Handheld model 5: the radio is on port 3; model 6: on port 2.
  for (int model : {5, 6}) {
    OnHandheld(model, [model] {
      std::string failures;
      const BYTE radioPort = model == 6 ? 2 : 3;
      const BYTE otherPort = model == 6 ? 3 : 2;
      for (const RateCase& c : kRadioRates) {
        SeriesOnLink radio(c.kind, c.link, radioPort);
        if (radio.Rates() != c.rates)
          failures += "radio rates " + radio.Rates() + " ";
        if (SerialAnswers(*radio.station) != "10101000010")
          failures += "radio answers " + SerialAnswers(*radio.station) + " ";
        if (!radio.station->CanConnectViaRadio() && c.kind != SeriesKind::Jasmerol &&
            c.kind != SeriesKind::JasmerolExt)
          failures += "no radio ";
        SeriesOnLink other(c.kind, c.link, otherPort);
        if (SerialAnswers(*other.station) != "11111111111")
          failures += "other port answers " + SerialAnswers(*other.station) + " ";
        if (other.station->CanConnectViaRadio())
          failures += "radio on the other port ";
      }
      // The remote unit's modem counts as a radio link on any port.
      SeriesOnLink modem(SeriesKind::KorvelmExt, L"Serial Quillon Modem", otherPort);
      if (!modem.station->CanConnectViaRadio())
        failures += "modem not a radio ";
      // The direct form's menu gets the radio entry on the radio port only.
      SeriesOnLink direct(SeriesKind::Korvelm, L"Serial Cable", radioPort);
      SeriesOnLink cable(SeriesKind::Korvelm, L"Serial Cable", otherPort);
      if (!(direct.station->GetSetupMenuFlags() & seriesmodel::kRadioSetupFlag) ||
          (cable.station->GetSetupMenuFlags() & seriesmodel::kRadioSetupFlag))
        failures += "setup flags ";
      return failures;
    });
  }
}

TEST(KorvelmSeriesModels, RadioByLinkMenusAndFixedAnswers)
{
  // Off the handheld radio only the remote unit's modem counts as radio, and only for the
  // external-link forms that test for it.
  EXPECT_TRUE(SeriesOnLink(SeriesKind::KorvelmExt, L"Serial Quillon Modem", 3).station->CanConnectViaRadio());
  EXPECT_TRUE(SeriesOnLink(SeriesKind::MorsielExt, L"Serial Quillon Modem", 3).station->CanConnectViaRadio());
  EXPECT_FALSE(SeriesOnLink(SeriesKind::KorvelmExt, L"Serial Modem", 3).station->CanConnectViaRadio());
  EXPECT_FALSE(SeriesOnLink(SeriesKind::Korvelm, L"Serial Quillon Modem", 3).station->CanConnectViaRadio());

  SeriesOnLink korvelm(SeriesKind::Korvelm, L"Serial Cable", 3);
  SeriesOnLink korvelmExt(SeriesKind::KorvelmExt, L"Serial Modem", 3);
  SeriesOnLink morsiel(SeriesKind::MorsielExt, L"Serial Modem", 3);
  SeriesOnLink jasmerol(SeriesKind::Jasmerol, L"Serial Cable", 3);
  // The direct form adds the radio entry only when it can reach the instrument by radio; the
  // external-link forms always do.
  EXPECT_EQ(korvelm.station->GetSetupMenuFlags() & seriesmodel::kRadioSetupFlag, 0u);
  EXPECT_EQ(korvelmExt.station->GetSetupMenuFlags(),
            korvelmExt.station->CHalvexRoboticTS::GetSetupMenuFlags() | seriesmodel::kRadioSetupFlag);
  EXPECT_NE(morsiel.station->GetSetupMenuFlags() & seriesmodel::kRadioSetupFlag, 0u);

  EXPECT_TRUE(korvelm.station->HasExtendedStationCoordCommand());
  EXPECT_TRUE(korvelmExt.station->HasExtendedStationCoordCommand());
  EXPECT_TRUE(morsiel.station->HasExtendedStationCoordCommand());
  EXPECT_FALSE(jasmerol.station->HasExtendedStationCoordCommand());
  EXPECT_TRUE(jasmerol.station->CanTurnToTarget());
  EXPECT_TRUE(korvelmExt.station->CanTurnToTarget());
  EXPECT_TRUE(morsiel.station->IsMireloTS());
  EXPECT_FALSE(korvelmExt.station->IsMireloTS());
  EXPECT_TRUE(morsiel.station->CanReflectorless());
  EXPECT_TRUE(morsiel.station->PenthalOK());
  EXPECT_FALSE(morsiel.station->CanOnlyTrackFast());
  EXPECT_TRUE(korvelmExt.station->CanOnlyTrackFast());
  EXPECT_TRUE(morsiel.station->CanChangeReflectorType());
}

TEST(KorvelmSeriesModels, MorsielSurveyMenuLosesTheRemoteUnitEntryWhileNoChannelIsSet)
{
  CXMLMachineFile file;
  file.NewDocument();
  XMLTotalStation r = Record(L"TS1", L"Serial Quillon Modem");
  r.RCChannel = 4;
  file.CreateRecord(r);
  CMorsielExtLink withChannel(L"TS1", file, nullptr);
  r.RCChannel = TS_INT_UNSET;
  file.ModifyRecord(r, false, 0);
  CMorsielExtLink unset(L"TS1", file, nullptr);
  // The external-link base offers the entry on the sister brand only with the serial external
  // link and a remote unit in use; it is removed, never added, here.
  const UINT base = unset.CHalvexExtLinkTS::GetSurveyMenuFlags();
  EXPECT_EQ(unset.GetSurveyMenuFlags(), base & ~seriesmodel::kRemoteUnitSurveyFlag);
  EXPECT_EQ(withChannel.GetSurveyMenuFlags(), withChannel.CHalvexExtLinkTS::GetSurveyMenuFlags());
}

TEST(KorvelmSeriesModels, DefaultConnectionSettingsTakeTheListsDefault)
{
  for (SeriesKind kind : {SeriesKind::Korvelm, SeriesKind::KorvelmExt, SeriesKind::Jasmerol,
                          SeriesKind::JasmerolExt, SeriesKind::MorsielExt}) {
    SeriesOnLink s(kind, L"Serial Remote", 3);
    unsigned long rates[16] = {};
    int count = 0;
    unsigned char index = 9, bits = 9, parity = 9, stops = 9;
    s.station->GetDefaultConnectionSettings(rates, count, &index, &bits, &parity, &stops);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(rates[index], 9600u);
    EXPECT_EQ(bits, 7);
    EXPECT_EQ(parity, 0);
    EXPECT_EQ(stops, 2);
  }
}

namespace {

template <class Station, class Clock = RecordingClock> struct SeriesWireRig {
  SeriesWireRig() : peer(line, ExtLinkPeer::Kind::Instrument)
  {
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", L"Serial Modem"));
    station = std::make_unique<Exposed<Station>>(CString(L"TS1"), file, nullptr);
    station->SetWaits(FastWaits());
    station->SetStationClock(&clock);
  }
  ~SeriesWireRig()
  {
    station->CloseComms();
    station.reset();
  }
  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  ExtLinkPeer peer;
  CXMLMachineFile file;
  Clock clock;
  std::unique_ptr<Exposed<Station>> station;
};

bool HeardAll(const ExtLinkPeer& peer, size_t n)
{
  return testsupport::WaitForQuickly([&] { return peer.Heard().size() >= n; }, kPatience,
                                     std::chrono::milliseconds(1));
}

} // namespace

// The external-link Korvelm with the link's record acknowledgement flag in view.
struct OutputModeKorvelm : CKorvelmExtLink {
  using CKorvelmExtLink::CKorvelmExtLink;
  using CHalvexExtLinkTS::ContinuousOutputUnconfirmed;
};

TEST(KorvelmSeriesModels, AcknowledgesWithTheLoneAckAndSwitchesTheOutputMode)
{
  SeriesWireRig<OutputModeKorvelm> rig;
  ASSERT_TRUE(rig.station->OpenTotalStationComms());
  rig.station->SendAckResponse();
  // Every tracking record is acknowledged until the instrument confirms the output switch.
  EXPECT_TRUE(rig.station->ContinuousOutputUnconfirmed());
  ASSERT_TRUE(rig.station->SetMeasurementOuputMode(true));
  EXPECT_FALSE(rig.station->ContinuousOutputUnconfirmed());
  ASSERT_TRUE(rig.station->SetMeasurementOuputMode(false));
  ASSERT_TRUE(HeardAll(rig.peer, 3));
  const auto heard = rig.peer.Heard();
  EXPECT_EQ(heard[0], "\x06");
  EXPECT_EQ(heard[1], "ZB811");
  EXPECT_EQ(heard[2], "ZB800");
}

TEST(KorvelmSeriesModels, MorsielStopsOfferingTheReflectorTypeOnceTheInstrumentCannotTellIt)
{
  SeriesWireRig<CMorsielExtLink> rig;
  rig.peer.SetAnswer("ZP4", "Q0000100"); // too short: no type in it
  ASSERT_TRUE(rig.station->OpenTotalStationComms());
  EXPECT_TRUE(rig.station->CanChangeReflectorType());
  EXPECT_FALSE(rig.station->GetReflectorType());
  EXPECT_FALSE(rig.station->CanChangeReflectorType());
  // From then on nothing is asked. An acknowledged command after each step makes sure the peer
  // has heard everything sent before it (it answers in order) before the questions are counted.
  const auto askedZP4 = [&] {
    const auto heard = rig.peer.Heard();
    return std::count_if(heard.begin(), heard.end(), [](const std::string& h) { return h.rfind("ZP4", 0) == 0; });
  };
  ASSERT_TRUE(rig.station->SetMeasurementOuputMode(false));
  const auto asked = askedZP4();
  EXPECT_GE(asked, 1);
  EXPECT_TRUE(rig.station->GetReflectorType());
  ASSERT_TRUE(rig.station->SetMeasurementOuputMode(false));
  EXPECT_EQ(askedZP4(), asked);
}

TEST(KorvelmSeriesModels, LockOntoPrismReportsSuccessWhateverTheInstrumentSays)
{
  // The instrument's time-outs pass on the test's clock instead of taking their time; the
  // acknowledgement never comes, so each wait for it lasts only milliseconds.
  SeriesWireRig<CJasmerolExtLink, ShortWaitJumpClock> rig;
  rig.peer.SetAnswer("T34", "E"); // a data reply where an acknowledgement was expected
  ASSERT_TRUE(rig.station->OpenTotalStationComms());
  EXPECT_TRUE(rig.station->LockOntoPrism());
  ASSERT_TRUE(HeardAll(rig.peer, 1));
  EXPECT_EQ(rig.peer.Heard()[0], "T34");
}

TEST(KorvelmSeriesModels, TheAcknowledgementGoesOutAsAckZeroZeroSixEtx)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  CXMLMachineFile file;
  file.NewDocument();
  file.CreateRecord(Record(L"TS1", L"Serial Modem"));
  Exposed<CKorvelm> station(L"TS1", file, nullptr);
  station.SetWaits(FastWaits());
  ASSERT_TRUE(station.OpenTotalStationComms());
  station.SendAckResponse();
  const std::string bytes = line.Read(5, std::chrono::milliseconds(kPatience));
  EXPECT_EQ(bytes, std::string("\x06\x30\x30\x36\x03"));
  station.CloseComms();
}
