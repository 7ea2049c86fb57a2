// The thin total-station models as tables: their identifiers and display names, the baud rates,
// serial options and connection defaults each offers on each kind of link (the maker's robotic
// model on the handheld's built-in radio too), the connection kinds and capabilities, the
// fan-beam station's answers and message filter, and the lone ACK of the Ilvernow heard by the
// instrument peer.
#include "dovrel/tests/support/totalstation/HandheldChild.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/tests/support/totalstation/ZinvorelPeer.h"
#include "dovrel/totalstation/HalvexCableModels.h"
#include "dovrel/totalstation/HalvexNewModels.h"
#include "dovrel/totalstation/HalvexSeriesModels.h"
#include "dovrel/totalstation/Lamvrisk.h"
#include "dovrel/totalstation/MireloModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

using namespace tstest;

namespace {

// A model made on a machine file whose record has `connection` on COM `port`, never opened.
struct ModelVariantsFile {
  // Setting the distance unit goes through a shared instance, so it stays in force after this
  // object is gone. The makers below hand `file` to the station by reference, so declare this
  // object before the station and let it outlive it.
  explicit ModelVariantsFile(const CString& connection, BYTE port = kPort)
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file.NewDocument();
    // The name TS1 ties the record to the station: the makers and the tests construct every model
    // under that same name. Changing it here means changing it there too.
    XMLTotalStation record = Record(L"TS1", connection);
    record.Comms.ComPortNum = port;
    file.CreateRecord(record);
  }
  CXMLMachineFile file;
};

using ModelVariantsMaker = std::function<std::unique_ptr<CTotalStation>(CXMLMachineFile&)>;

template <class T> ModelVariantsMaker ModelVariantsMake()
{
  // The lambda captures nothing, so a maker can sit in a table and be called again for each fresh
  // machine file.
  return [](CXMLMachineFile& file) { return std::make_unique<T>(CString(L"TS1"), file, nullptr); };
}

// "rates @index data/stop/parity" as GetDefaultConnectionSettings and AllowableBaudRates give it.
std::string ModelVariantsSerial(CTotalStation& station)
{
  // Ten entries are just enough for the longest list in the tables, the Nostrabel's ten rates from
  // 300 to 115200. A model offering more needs a larger array here and in the tests that keep
  // their own.
  unsigned long rates[10] = {};
  int count = 0;
  // The return value is the position of the proposed rate in the list, not the rate itself:
  // "4800,9600 @1" proposes 9600.
  const int index = station.AllowableBaudRates(rates, count);
  std::ostringstream out;
  for (int i = 0; i < count; ++i)
    out << (i ? "," : "") << rates[i];
  out << " @" << index;
  unsigned long baud = 0;
  int defaultIndex = -1;
  // Stop and parity start at 9 because 0 is a real answer for both in the tables. A default the
  // station leaves unset then shows up as 9 in the text instead of passing for 0.
  unsigned char data = 0, stop = 9, parity = 9, unused = 0;
  station.GetDefaultConnectionSettings(&baud, defaultIndex, &data, &stop, &parity, &unused);
  // The two sources must propose the same rate. A disagreement is written into the text, so the
  // comparison with the table fails and shows both values. The rate is looked up only when the
  // indexes agree and the list is not empty.
  if (defaultIndex != index || (count > 0 && baud != rates[index]))
    out << " (defaults disagree: @" << defaultIndex << " " << baud << ")";
  out << " " << int(data) << "/" << int(stop) << "/" << int(parity);
  return out.str();
}

// The serial answers as one text: 8 bits, 7 bits, 1 stop, 2 stops, none, odd, even, 8-bit
// parity selection, cable, external, modem, remote.
std::string ModelVariantsAnswers(CTotalStation& s)
{
  std::string out;
  // The order here fixes what each digit means, and one test cuts the text by position, so a new
  // answer belongs at the end. For example "111111101000" allows all seven data, stop and parity
  // forms, refuses the 8-bit parity selection, and accepts the cable but not external, modem or
  // remote.
  for (bool b : {s.EightDataBitsAllowed(), s.SevenDataBitsAllowed(), s.OneStopBitAllowed(), s.TwoStopBitsAllowed(),
                 s.NoParityAllowed(), s.OddParityAllowed(), s.EvenParityAllowed(),
                 s.EightBitParitySelectionAllowed(), s.SerialCableOK(), s.SerialExternalOK(), s.SerialModemOK(),
                 s.SerialRemoteOK()})
    out += b ? '1' : '0';
  return out;
}

// The fan-beam station with its searching state and message filter open to the tests.
class ModelVariantsLamvrisk : public CLamvrisk {
public:
  using CLamvrisk::CLamvrisk;
  using CLamvrisk::ResponseStartOK;
  // Sets the two state flags directly, tracking on and no target locked, without sending the
  // instrument anything.
  void Search()
  {
    m_bTrackingActive.store(true);
    m_bTargetLocked.store(false);
  }
};

} // namespace

TEST(ModelVariants, SerialSettingsPerLinkOffTheRadio)
{
  struct Case {
    const char* name;
    ModelVariantsMaker make;
    const wchar_t* connection;
    const char* serial;
    // A null pointer leaves the serial answers of that row unchecked, as in the Nostrabel row.
    const char* answers;
  };
  // A model has several rows where the link changes its list: the Balmoor offers six rates on the
  // cable and proposes 1200 (@0), but only two on the remote, proposing 9600 (@1).
  const Case cases[] = {
      {"Arvelund", ModelVariantsMake<CArvelund>(), L"Serial Cable", "300,600,1200,2400,4800,9600 @2 7/0/2",
       "111111101000"},
      {"Cantrevo", ModelVariantsMake<CCantrevo>(), L"Serial Cable", "1200,2400,4800,9600 @0 7/0/2", "111111111000"},
      {"Harbisk", ModelVariantsMake<CHarbisk>(), L"Serial Cable",
       "1200,2400,4800,9600,14400,19200,38400 @2 7/0/2", "111111101000"},
      {"Ilvernow", ModelVariantsMake<CIlvernow>(), L"Serial Cable", "300,600,1200,2400,4800,9600 @2 7/0/2",
       "111111101000"},
      {"Balmoor cable", ModelVariantsMake<CBalmoor>(), L"Serial Cable", "1200,2400,4800,9600,19200,38400 @0 7/0/2",
       "111111111111"},
      {"Balmoor remote", ModelVariantsMake<CBalmoor>(), L"Serial Remote", "4800,9600 @1 7/0/2", "111111111111"},
      {"BalmoorExtLink cable", ModelVariantsMake<CBalmoorExtLink>(), L"Serial Cable",
       "1200,2400,4800,9600,19200,38400 @0 7/0/2", "111111111111"},
      {"BalmoorExtLink remote", ModelVariantsMake<CBalmoorExtLink>(), L"Serial Remote", "4800,9600 @1 7/0/2",
       "111111111111"},
      // The remote-controller unit's modem, by the port text the station classes compare.
      {"BalmoorExtLink remote-unit modem", ModelVariantsMake<CBalmoorExtLink>(), L"Serial Quillon Modem",
       "9600,38400 @1 7/0/2", "111111111111"},
      {"Obelvan cable", ModelVariantsMake<CMireloObelvan>(), L"Serial Cable",
       "1200,2400,4800,9600,19200,38400 @3 8/0/0", "111111111010"},
      {"Obelvan remote", ModelVariantsMake<CMireloObelvan>(), L"Serial Remote", "1200,9600 @0 8/0/0",
       "111111111010"},
      {"Nostrabel", ModelVariantsMake<CMireloNostrabel>(), L"Serial Cable",
       "300,600,1200,2400,4800,9600,19200,38400,57600,115200 @0 8/0/0", nullptr},
  };
  for (const Case& c : cases) {
    // Each row gets its own machine file, so no station sees the link of the row before.
    ModelVariantsFile f(c.connection);
    auto station = c.make(f.file);
    EXPECT_EQ(ModelVariantsSerial(*station), c.serial) << c.name;
    if (c.answers) {
      EXPECT_EQ(ModelVariantsAnswers(*station), c.answers) << c.name;
    }
  }
}

TEST(ModelVariants, HalvexNewModelsAnswerAsTheirSisterBrandBases)
{
  // The expected values come from the sister classes at run time, not from literals. A change to
  // one brand's answers that the other does not follow fails here.
  ModelVariantsFile f(L"Serial Cable");
  CHalvexNewTS manual(CString(L"TS1"), f.file, nullptr);
  CMireloTS sister(CString(L"TS1"), f.file, nullptr);
  EXPECT_EQ(ModelVariantsAnswers(manual), ModelVariantsAnswers(sister));
  EXPECT_EQ(manual.CanReflectorless(), sister.CanReflectorless());
  EXPECT_EQ(manual.IsRobotic(), sister.IsRobotic());
  CHalvexNewRoboticTS robotic(CString(L"TS1"), f.file, nullptr);
  CMireloRoboticTS sisterRobotic(CString(L"TS1"), f.file, nullptr);
  EXPECT_EQ(ModelVariantsAnswers(robotic), ModelVariantsAnswers(sisterRobotic));
  EXPECT_EQ(robotic.IsRobotic(), sisterRobotic.IsRobotic());
  EXPECT_EQ(robotic.CanReflectorless(), sisterRobotic.CanReflectorless());
  unsigned long a[10] = {}, b[10] = {};
  int na = 0, nb = 0;
  EXPECT_EQ(robotic.AllowableBaudRates(a, na), sisterRobotic.AllowableBaudRates(b, nb));
  // The two calls above fill these counts, so they can be compared only afterwards.
  EXPECT_EQ(na, nb);
}

TEST(ModelVariants, CapabilitiesOfTheModels)
{
  ModelVariantsFile f(L"Serial Cable");
  CBalmoor balmoor(CString(L"TS1"), f.file, nullptr);
  CBalmoorExtLink balmoorLink(CString(L"TS1"), f.file, nullptr);
  // The casts give both models one common type, which the braced list needs to be looped over.
  for (CHalvexRoboticTS* s : {static_cast<CHalvexRoboticTS*>(&balmoor), static_cast<CHalvexRoboticTS*>(&balmoorLink)}) {
    EXPECT_TRUE(s->CanReflectorless());
    EXPECT_FALSE(s->CanOnlyTrackFast());
    EXPECT_TRUE(s->HasExtendedStationCoordCommand());
  }
  EXPECT_TRUE(CArvelund(CString(L"TS1"), f.file, nullptr).CanReflectorless());
  EXPECT_TRUE(CCantrevo(CString(L"TS1"), f.file, nullptr).CanReflectorless());
  CHalvexTS conventional(CString(L"TS1"), f.file, nullptr);
  // The plain conventional station supplies the expected answer, so these two models are held to
  // their base whatever it says.
  EXPECT_EQ(CHarbisk(CString(L"TS1"), f.file, nullptr).CanReflectorless(), conventional.CanReflectorless());
  EXPECT_EQ(CIlvernow(CString(L"TS1"), f.file, nullptr).CanReflectorless(), conventional.CanReflectorless());
  EXPECT_TRUE(CMireloObelvan(CString(L"TS1"), f.file, nullptr).CanReflectorless());
  CMireloNostrabel nostrabel(CString(L"TS1"), f.file, nullptr);
  EXPECT_TRUE(nostrabel.CanReflectorless());
  EXPECT_FALSE(nostrabel.IsRobotic());

  ModelVariantsLamvrisk lamvrisk(CString(L"TS1"), f.file, nullptr);
  EXPECT_FALSE(lamvrisk.CanChangePrismConstant());
  EXPECT_FALSE(lamvrisk.SearchLimitsSymmetrical());
  EXPECT_FALSE(lamvrisk.StartTrackingOnConnect());
  EXPECT_TRUE(lamvrisk.CanReflectorless());
  // Refused although CanReflectorless has just said yes: the capability and the switch answer
  // separately, here on a station that was never opened.
  EXPECT_FALSE(lamvrisk.SetReflectorlessMode(true));
  EXPECT_TRUE(lamvrisk.DelayBeforeTurn());
  EXPECT_TRUE(lamvrisk.CanTurnToTarget());
  EXPECT_EQ(lamvrisk.RadiusForwardPosition(), 0.0);
  EXPECT_STREQ(lamvrisk.MainVersion(), L"");
  EXPECT_STREQ(lamvrisk.ScanVersion(), L"");
  EXPECT_STREQ(lamvrisk.RefVersion(), L"");
  // 38400 baud only, 8 data bits, one stop bit, no parity, by cable only; the connection defaults
  // are the base's.
  unsigned long rates[10] = {};
  int count = 0;
  // The rates are read directly because ModelVariantsSerial would also bring in the connection
  // defaults. With a single rate, index 0 is the only valid proposal.
  EXPECT_EQ(lamvrisk.AllowableBaudRates(rates, count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(rates[0], 38400u);
  const std::string answers = ModelVariantsAnswers(lamvrisk);
  EXPECT_EQ(answers.substr(0, 7), "1010100");
  // Position 7, the 8-bit parity selection, is compared with what CHalvexZinvorel answers instead
  // of a fixed digit.
  EXPECT_EQ(answers[7], CHalvexZinvorel(CString(L"TS1"), f.file, nullptr).EightBitParitySelectionAllowed() ? '1' : '0');
  EXPECT_EQ(answers.substr(8), "1000");
}

TEST(ModelVariants, LamvriskTakesOnlyQMessages)
{
  ModelVariantsFile f(L"Serial Cable");
  ModelVariantsLamvrisk lamvrisk(CString(L"TS1"), f.file, nullptr);
  EXPECT_TRUE(lamvrisk.ResponseStartOK('Q'));
  // The lower-case q shows that the filter is case-sensitive. The characters are reported as
  // numbers because ACK and NUL would not be readable in a failure message.
  for (char c : {'q', 'D', 'A', '0', '\x06', '\0'})
    EXPECT_FALSE(lamvrisk.ResponseStartOK(c)) << int(c);
}

TEST(ModelVariants, LamvriskDoesNotSearchInItsMachineControlMode)
{
  StationRig<ModelVariantsLamvrisk> rig;
  // The peer is set up before Connect, so that it is in place when the station starts to talk.
  ZinvorelPeer zpeer(rig.peer);
  ASSERT_TRUE(rig.Connect());
  rig.station->Search();
  EXPECT_TRUE(rig.station->IsSearching());
  ASSERT_TRUE(rig.station->SetOrvanModeOn());
  // The flags are set again after each mode switch, in case the switch itself changed them. The
  // false answer below therefore comes from the mode and not from a search that had already ended.
  rig.station->Search();
  EXPECT_FALSE(rig.station->IsSearching());
  ASSERT_TRUE(rig.station->SetOrvanModeOff());
  rig.station->Search();
  EXPECT_TRUE(rig.station->IsSearching());
}

TEST(ModelVariants, OnTheHandheldRadioTheBalmoorOffersOnlyTheRadioSettings)
{
  // Handheld model 5 carries the built-in radio on port 3, model 6 on port 2.
  for (int model : {5, 6}) {
    // The checks run inside OnHandheld because they depend on the handheld model. They return
    // their findings as text instead of using EXPECT, and an empty text means that every row
    // agreed.
    OnHandheld(model, [model] {
      std::string failures;
      const BYTE radioPort = model == 6 ? 2 : 3;
      // The other port is the one that carries the radio on the other model: for model 6 the radio
      // is on 2 and the other port is 3, for model 5 the reverse. This shows that the answers
      // follow the model and not a fixed port number.
      const BYTE otherPort = model == 6 ? 3 : 2;
      struct Row {
        ModelVariantsMaker make;
        const char* serial;
      };
      const Row rows[] = {
          {ModelVariantsMake<CBalmoor>(), "38400 @0 7/0/2"},
          {ModelVariantsMake<CBalmoorExtLink>(), "9600,38400 @1 7/0/2"},
      };
      for (const Row& r : rows) {
        // The record still says Serial Cable. Only the port number differs from the second file
        // below, so it is the port that brings out the radio settings.
        ModelVariantsFile radio(L"Serial Cable", radioPort);
        auto onRadio = r.make(radio.file);
        if (ModelVariantsSerial(*onRadio) != r.serial)
          failures += "radio " + ModelVariantsSerial(*onRadio) + "; ";
        // 8 bits, one stop bit, no parity and the modem only.
        if (ModelVariantsAnswers(*onRadio) != "101010010010")
          failures += "radio answers " + ModelVariantsAnswers(*onRadio) + "; ";
        ModelVariantsFile other(L"Serial Cable", otherPort);
        auto offRadio = r.make(other.file);
        if (ModelVariantsAnswers(*offRadio) != "111111111111")
          failures += "other port " + ModelVariantsAnswers(*offRadio) + "; ";
      }
      return failures;
    });
  }
}

TEST(ModelVariants, IlvernowAcknowledgesWithTheFramedLoneAck)
{
  StationRig<CIlvernow> rig(TotalStationPeer::Model::Conventional);
  ASSERT_TRUE(rig.station->OpenTotalStationComms());
  // Drops what the peer heard while the link was opened, so that the count below starts with the
  // request.
  rig.peer.ClearHeard();
  ASSERT_TRUE(rig.station->Request("LR1", true));
  // Two frames are awaited, the request and the acknowledgement of its answer. The second may
  // reach the peer after Request has returned, so reading the list without waiting could miss it.
  ASSERT_TRUE(rig.peer.AwaitCount("", 2));
  // The text is the ACK character alone, and the loop below checks that its frame, like the
  // request's, carried a correct checksum.
  EXPECT_EQ(rig.peer.Texts().back(), "\x06");
  for (const auto& frame : rig.peer.Heard())
    EXPECT_TRUE(frame.checksumOk) << frame.text;
}
