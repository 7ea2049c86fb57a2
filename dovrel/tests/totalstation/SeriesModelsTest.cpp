// The series models of both brands as tables: identifiers and display names, the baud rates and
// connection defaults each offers on each kind of link, the serial options and connection kinds,
// menu flags, and the acknowledgement each sends, heard by the instrument peers.
#include "dovrel/tests/support/totalstation/MireloRig.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexCableModels.h"
#include "dovrel/totalstation/HalvexNewModels.h"
#include "dovrel/totalstation/HalvexSeriesModels.h"
#include "dovrel/totalstation/Lamvrisk.h"
#include "dovrel/totalstation/MireloModels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace tstest;

namespace {

// A station of a model made on a machine file whose record has `connection`, never opened.
struct SeriesModelFile {
  // The unit goes into the CQuantityUnits singleton, so it stays set for the whole process after
  // this object is gone. The record is created after NewDocument because it belongs to the new
  // document.
  explicit SeriesModelFile(const CString& connection)
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file.NewDocument();
    // The record is named TS1 because the stations in these tests are constructed with that name;
    // the two have to stay equal.
    file.CreateRecord(Record(L"TS1", connection));
  }
  // Stations receive this file by reference, so declare it before them and keep it in scope until
  // they are destroyed.
  CXMLMachineFile file;
};

using SeriesMaker = std::function<std::unique_ptr<CTotalStation>(CXMLMachineFile&)>;

// Binds the class at compile time and hides it behind one function type, so a single table can mix
// unrelated station classes. Each call builds a fresh station, owned by the caller, with a null
// third constructor argument.
template <class T> SeriesMaker SeriesMake()
{
  return [](CXMLMachineFile& file) { return std::make_unique<T>(CString(L"TS1"), file, nullptr); };
}

// Returns the rates the station offers, in its own order, and passes out the proposed one as an
// index into that list, not as a baud rate. For Emberlin on "Serial Remote" the list is {4800,
// 9600} and the index is 1, which means 9600.
std::vector<unsigned long> SeriesRates(CTotalStation& station, int& proposed)
{
  // Ten slots match the longest list expected here, kBaseRates. The call is given no capacity, so
  // a model with a longer list needs a larger array.
  unsigned long rates[10] = {};
  int count = 0;
  proposed = station.AllowableBaudRates(rates, count);
  return std::vector<unsigned long>(rates, rates + count);
}

using Rates = std::vector<unsigned long>;
// Order matters in both lists: vectors compare element by element, and the proposed rate is found
// by its position.
const Rates kSixRates = {1200, 2400, 4800, 9600, 19200, 38400};
const Rates kBaseRates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

} // namespace

// An identifier does not name one class: CEmberlin and CEmberlinExtLink both answer "Emberlin".
// Nor does a display string name one identifier: Holvard and Jastrel differ in identifier but
// share string 15279.
TEST(SeriesModels, IdentifiersAndDisplayNames)
{
  struct Case {
    SeriesMaker make;
    const wchar_t* identifier;
    // The string resource ID, which also labels a failed check. Rows that share an ID, such as
    // 15279, cannot be told apart by the label alone.
    UINT string;
    const wchar_t* name;
  };
  const Case cases[] = {
      {SeriesMake<CMireloTS>(), L"Mirelo Generic TotalStation", 15326, L"Mirelo Manual TS"},
      {SeriesMake<CMireloRoboticTS>(), L"Mirelo Robot", 15840, L"Mirelo Robotic TS"},
      {SeriesMake<CMireloNostrabel>(), L"Mirelo Nostrabel", 15839, L"Mirelo Nostrabel"},
      {SeriesMake<CMireloObelvan>(), L"Mirelo Obelvan", 15841, L"Mirelo Obelvan"},
      {SeriesMake<CFenrick>(), L"Fenrick", 16174, L"Fenrick/Pelloran"},
      {SeriesMake<CWendrast>(), L"Wendrast", 15679, L"Wendrast"},
      {SeriesMake<CJastrel>(), L"Jastrel", 15279, L"Holvard / Jastrel"},
      {SeriesMake<CHolvard>(), L"Holvard", 15279, L"Holvard / Jastrel"},
      {SeriesMake<CArvelund>(), L"Arvelund", 15357, L"Arvelund"},
      {SeriesMake<CBelmoran>(), L"Belmoran", 15358, L"Belmoran"},
      {SeriesMake<CCantrevo>(), L"Cantrevo", 15359, L"Cantrevo"},
      {SeriesMake<CDelvosk>(), L"Delvosk", 15361, L"Delvosk"},
      {SeriesMake<CEmberlin>(), L"Emberlin", 15362, L"Emberlin"},
      {SeriesMake<CEmberlinExtLink>(), L"Emberlin", 15362, L"Emberlin"},
      {SeriesMake<CFalvorin>(), L"Falvorin", 15363, L"Falvorin"},
      {SeriesMake<CFalvorinExtLink>(), L"Falvorin", 15363, L"Falvorin"},
      {SeriesMake<CBalmoor>(), L"Tummsel_Balmoor", 15684, L"Balmoor / Tummsel"},
      {SeriesMake<CBalmoorExtLink>(), L"Tummsel_Balmoor", 15684, L"Balmoor / Tummsel"},
      {SeriesMake<CWendrastExtLink>(), L"Wendrast", 15679, L"Wendrast"},
      {SeriesMake<CHarbisk>(), L"Harbisk", 15377, L"Harbisk"},
      {SeriesMake<CIlvernow>(), L"Ilvernow", 15378, L"Ilvernow"},
      {SeriesMake<CLamvrisk>(), L"Lamvrisk", 15367, L"Lamvrisk"},
      // The maker's current models answer their own identifiers, not the sister brand's.
      {SeriesMake<CHalvexNewTS>(), L"HalvexNew Generic TotalStation", 16149, L"Halvex Manual TS"},
      {SeriesMake<CHalvexNewRoboticTS>(), L"HalvexNew Robot", 16148, L"Halvex Robotic TS"},
  };
  SeriesModelFile f(L"Serial Cable");
  for (const Case& c : cases) {
    auto station = c.make(f.file);
    EXPECT_EQ(station->Identifier(), CString(c.identifier)) << c.string;
    EXPECT_EQ(station->StringID(), c.string) << c.string;
    CString shown;
    // Loading the text from the resources checks the ID and the wording separately, so an edited
    // string table fails here even when StringID is unchanged.
    EXPECT_TRUE(shown.LoadString(station->StringID())) << c.string;
    EXPECT_EQ(shown, CString(c.name)) << c.string;
    // This check goes one way. A model outside the four identifiers must report reflectorless
    // measuring, while those four pass whatever they answer. The HalvexNew models are not among
    // the exceptions.
    EXPECT_TRUE(station->CanReflectorless() || station->Identifier() == L"Mirelo Generic TotalStation" ||
                station->Identifier() == L"Mirelo Robot" || station->Identifier() == L"Harbisk" ||
                station->Identifier() == L"Ilvernow")
        << c.string;
  }
}

// The connection in the machine record selects the rates, so one class can appear in several rows.
// Emberlin offers four rates and proposes 1200 on a cable, but offers two and proposes 9600 on the
// remote.
TEST(SeriesModels, BaudRatesAndDefaultsPerLink)
{
  struct Case {
    const char* name;
    SeriesMaker make;
    const wchar_t* connection;
    Rates rates;
    // This is the baud rate itself; the test reaches it through the index the station returns, as
    // rates[proposed].
    unsigned long proposed;
    // Data bits are a plain count, but the other two are the Windows serial codes: stop bits 0
    // means one stop bit, parity 0 means none and 2 means even.
    unsigned char dataBits, stopBits, parity;
  };
  const Case cases[] = {
      // The maker's models propose 7 data bits, one stop bit, even parity.
      {"Holvard", SeriesMake<CHolvard>(), L"Serial Cable", kSixRates, 1200, 7, 0, 2},
      {"Arvelund",
       SeriesMake<CArvelund>(),
       L"Serial Cable",
       {300, 600, 1200, 2400, 4800, 9600},
       1200,
       7,
       0,
       2},
      {"Belmoran", SeriesMake<CBelmoran>(), L"Serial Cable", kSixRates, 1200, 7, 0, 2},
      {"Cantrevo", SeriesMake<CCantrevo>(), L"Serial Cable", {1200, 2400, 4800, 9600}, 1200, 7, 0, 2},
      {"Delvosk", SeriesMake<CDelvosk>(), L"Serial Cable", {1200, 2400, 4800, 9600, 19200}, 1200, 7, 0, 2},
      {"Emberlin cable", SeriesMake<CEmberlin>(), L"Serial Cable", {1200, 2400, 4800, 9600}, 1200, 7, 0, 2},
      {"Emberlin remote", SeriesMake<CEmberlin>(), L"Serial Remote", {4800, 9600}, 9600, 7, 0, 2},
      {"Falvorin cable", SeriesMake<CFalvorin>(), L"Serial Cable", kSixRates, 1200, 7, 0, 2},
      {"Falvorin remote", SeriesMake<CFalvorin>(), L"Serial Remote", {4800, 9600}, 9600, 7, 0, 2},
      {"Balmoor remote", SeriesMake<CBalmoor>(), L"Serial Remote", {4800, 9600}, 9600, 7, 0, 2},
      {"EmberlinExtLink cable", SeriesMake<CEmberlinExtLink>(), L"Serial Cable", kSixRates, 1200, 7, 0, 2},
      {"EmberlinExtLink modem", SeriesMake<CEmberlinExtLink>(), L"Serial Quillon Modem", kSixRates, 1200, 7, 0,
       2},
      {"FalvorinExtLink modem",
       SeriesMake<CFalvorinExtLink>(),
       L"Serial Quillon Modem",
       {9600, 38400},
       38400,
       7,
       0,
       2},
      {"BalmoorExtLink modem",
       SeriesMake<CBalmoorExtLink>(),
       L"Serial Quillon Modem",
       {9600, 38400},
       38400,
       7,
       0,
       2},
      {"WendrastExtLink remote",
       SeriesMake<CWendrastExtLink>(),
       L"Serial Remote",
       {4800, 9600},
       9600,
       7,
       0,
       2},
      // The sister brand's models propose 8 data bits, one stop bit, no parity.
      {"Nostrabel", SeriesMake<CMireloNostrabel>(), L"Serial Cable", kBaseRates, 300, 8, 0, 0},
      {"Obelvan cable", SeriesMake<CMireloObelvan>(), L"Serial Cable", kSixRates, 9600, 8, 0, 0},
      {"Obelvan remote", SeriesMake<CMireloObelvan>(), L"Serial Remote", {1200, 9600}, 1200, 8, 0, 0},
      {"Fenrick cable", SeriesMake<CFenrick>(), L"Serial Cable", kSixRates, 9600, 8, 0, 0},
      {"Wendrast cable", SeriesMake<CWendrast>(), L"Serial Cable", kSixRates, 9600, 8, 0, 0},
      {"Jastrel", SeriesMake<CJastrel>(), L"Serial Cable", kSixRates, 9600, 8, 0, 0},
  };
  for (const Case& c : cases) {
    // A new file for each row, because the link kind is fixed when the record is created.
    SeriesModelFile f(c.connection);
    auto station = c.make(f.file);
    int proposed = -1;
    const Rates rates = SeriesRates(*station, proposed);
    EXPECT_EQ(rates, c.rates) << c.name;
    // These two assertions protect the subscript below. A failure leaves the whole test, so the
    // remaining rows are not run.
    ASSERT_GE(proposed, 0) << c.name;
    ASSERT_LT(static_cast<size_t>(proposed), rates.size()) << c.name;
    EXPECT_EQ(rates[proposed], c.proposed) << c.name;
    unsigned long baud = 0;
    int index = -1;
    // The starting values differ from every expected one, so an output the station never writes is
    // caught. With stop starting at 0, for example, an untouched value would pass as one stop bit.
    // The sixth output is passed but not checked.
    unsigned char data = 0, stop = 9, parity = 9, unused = 0;
    station->GetDefaultConnectionSettings(&baud, index, &data, &stop, &parity, &unused);
    EXPECT_EQ(index, proposed) << c.name;
    EXPECT_EQ(baud, c.proposed) << c.name;
    EXPECT_EQ(data, c.dataBits) << c.name;
    EXPECT_EQ(stop, c.stopBits) << c.name;
    EXPECT_EQ(parity, c.parity) << c.name;
  }
  // The plain sister-brand drivers keep the base's rates and propose nothing.
  SeriesModelFile f(L"Serial Cable");
  CMireloTS conventional(CString(L"TS1"), f.file, nullptr);
  int proposed = -1;
  EXPECT_EQ(SeriesRates(conventional, proposed), kBaseRates);
  EXPECT_EQ(proposed, 0);
  // The odd value shows whether the call writes the index at all: it must still be -7 afterwards.
  // The other outputs are null, so this class has to accept null pointers there.
  int index = -7;
  conventional.GetDefaultConnectionSettings(nullptr, index, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(index, -7);
}

// The connection kinds tested here are what a model permits, not what its record holds. The record
// says "Serial Cable" throughout, yet Emberlin must still accept external, modem and remote links.
TEST(SeriesModels, SerialOptionsAndConnectionKindsOffTheRadio)
{
  struct Case {
    const char* name;
    SeriesMaker make;
    // The first flag joins four answers into one: seven data bits, two stop bits, odd parity and
    // even parity. It is true in each row, so all four must be allowed; a false row would pass as
    // soon as one of them was refused.
    bool sevenTwoOddEven, eightBitParity, cable, external, modem, remote;
  };
  const Case cases[] = {
      {"Holvard", SeriesMake<CHolvard>(), true, false, true, false, false, false},
      {"Arvelund", SeriesMake<CArvelund>(), true, false, true, false, false, false},
      {"Cantrevo", SeriesMake<CCantrevo>(), true, true, true, false, false, false},
      {"Delvosk", SeriesMake<CDelvosk>(), true, true, true, false, false, false},
      {"Emberlin", SeriesMake<CEmberlin>(), true, true, true, true, true, true},
      {"BalmoorExtLink", SeriesMake<CBalmoorExtLink>(), true, true, true, true, true, true},
      {"Mirelo", SeriesMake<CMireloTS>(), true, true, true, true, true, false},
      {"Obelvan", SeriesMake<CMireloObelvan>(), true, true, true, false, true, false},
      {"Fenrick", SeriesMake<CFenrick>(), true, true, true, false, false, false},
      {"Wendrast", SeriesMake<CWendrast>(), true, true, true, true, true, false},
      {"Jastrel", SeriesMake<CJastrel>(), true, true, true, false, false, false},
  };
  SeriesModelFile f(L"Serial Cable");
  for (const Case& c : cases) {
    auto s = c.make(f.file);
    EXPECT_TRUE(s->EightDataBitsAllowed() && s->OneStopBitAllowed() && s->NoParityAllowed()) << c.name;
    EXPECT_EQ(s->SevenDataBitsAllowed() && s->TwoStopBitsAllowed() && s->OddParityAllowed() &&
                  s->EvenParityAllowed(),
              c.sevenTwoOddEven)
        << c.name;
    // Asked separately because it does not follow from the other answers: Holvard and Arvelund
    // allow eight data bits and both parities, yet must answer no here.
    EXPECT_EQ(s->EightBitParitySelectionAllowed(), c.eightBitParity) << c.name;
    EXPECT_EQ(s->SerialCableOK(), c.cable) << c.name;
    EXPECT_EQ(s->SerialExternalOK(), c.external) << c.name;
    EXPECT_EQ(s->SerialModemOK(), c.modem) << c.name;
    EXPECT_EQ(s->SerialRemoteOK(), c.remote) << c.name;
  }
}

TEST(SeriesModels, RadioAndMenuFlagsOffTheBuiltInRadio)
{
  SeriesModelFile cable(L"Serial Cable");
  SeriesModelFile modem(L"Serial Quillon Modem");
  CFalvorin falvorin(CString(L"TS1"), cable.file, nullptr);
  CFalvorinExtLink onModem(CString(L"TS1"), modem.file, nullptr);
  CFalvorinExtLink onCable(CString(L"TS1"), cable.file, nullptr);
  CHalvexRoboticTS robotic(CString(L"TS1"), cable.file, nullptr);
  // No built-in radio on this machine: only the remote modem reaches the external-link form.
  EXPECT_FALSE(falvorin.CanConnectViaRadio());
  EXPECT_TRUE(onModem.CanConnectViaRadio());
  EXPECT_FALSE(onCable.CanConnectViaRadio());
  // Compared with a real robotic station instead of a constant, so a change to the robotic flags
  // does not need repeating here.
  EXPECT_EQ(falvorin.GetSetupMenuFlags(), robotic.GetSetupMenuFlags());
  // Just this one bit is required; the other bits of the value are left open.
  EXPECT_EQ(onCable.GetSetupMenuFlags() & 0x200000u, 0x200000u);
  EXPECT_TRUE(falvorin.HasExtendedStationCoordCommand());
  EXPECT_FALSE(CEmberlin(CString(L"TS1"), cable.file, nullptr).HasExtendedStationCoordCommand());
  EXPECT_TRUE(CEmberlin(CString(L"TS1"), cable.file, nullptr).CanTurnToTarget());
  EXPECT_TRUE(falvorin.CanOnlyTrackFast());
  EXPECT_FALSE(CBalmoor(CString(L"TS1"), cable.file, nullptr).CanOnlyTrackFast());
  CWendrastExtLink wendrast(CString(L"TS1"), cable.file, nullptr);
  EXPECT_TRUE(wendrast.IsMireloTS());
  EXPECT_TRUE(wendrast.UlmarOK());
  EXPECT_TRUE(wendrast.CanChangeReflectorType());
  EXPECT_FALSE(CFenrick(CString(L"TS1"), cable.file, nullptr).CanConnectViaRadio());
  EXPECT_TRUE(CFenrick(CString(L"TS1"), cable.file, nullptr).UlmarOK());
  // The sister brand's menu flags.
  CMireloTS mirelo(CString(L"TS1"), cable.file, nullptr);
  // The qualified call bypasses the override and gives the base value for the same object. The
  // expectation is therefore that value plus one bit, whatever the base flags are.
  EXPECT_EQ(mirelo.GetSurveyMenuFlags(), mirelo.CTotalStation::GetSurveyMenuFlags() | 0x04000000u);
  CMireloNostrabel nostrabel(CString(L"TS1"), cable.file, nullptr);
  // Starts from the CMireloTS flags, drops 0x40 and adds 0x10: a value of 0x04000040 would become
  // 0x04000010. The setup flags below build on CTotalStation instead.
  EXPECT_EQ(nostrabel.GetSurveyMenuFlags(), (nostrabel.CMireloTS::GetSurveyMenuFlags() & ~0x40u) | 0x10u);
  EXPECT_EQ(nostrabel.GetSetupMenuFlags(), nostrabel.CTotalStation::GetSetupMenuFlags() | 0x800000u);
  CMireloRoboticTS mireloRobotic(CString(L"TS1"), cable.file, nullptr);
  const UINT survey = mireloRobotic.GetSurveyMenuFlags();
  // The mask 0x35 is 0x20, 0x10, 0x04 and 0x01 together. Comparing with the mask itself requires
  // all four bits, where a test for nonzero would accept any one.
  EXPECT_EQ(survey & 0x35u, 0x35u);
  EXPECT_EQ(survey & 0x04000080u, 0x04000080u);
  EXPECT_EQ(survey & 0x40u, 0u);
  // Not searching, not tracking: the remote-unit bits.
  EXPECT_EQ(survey & 0x22000000u, mireloRobotic.IsUseRC() ? 0x20000000u : 0x02000000u);
}

TEST(SeriesModels, TheAckByteFormAndTheTextForm)
{
  // The literal is split because a hex escape takes every hex digit that follows: "\x06006" would
  // be read as one escape, not as byte 6 followed by the text 006.
  EXPECT_EQ(SeriesAckBytes(0), std::string("\x06"
                                           "006"
                                           "\x03"));
  // The terminators come after the closing 0x03 byte, carriage return first.
  EXPECT_EQ(SeriesAckBytes(tsformat::kTerminateCR | tsformat::kTerminateLF), std::string("\x06"
                                                                                         "006"
                                                                                         "\x03\r\n"));
  struct Case {
    const char* name;
    std::function<void(std::string&)> exchange;
    const char* heard;
  };
  // The rig parameter is generic because each StationRig instantiation is its own type. A failed
  // ASSERT leaves this lambda alone, so `heard` stays empty and the comparison in the loop below
  // fails too.
  auto run = [](auto& rig, std::string& heard) {
    ASSERT_TRUE(rig.station->OpenTotalStationComms());
    // Forgets what was heard while opening, so that the count of two below means the request and
    // its acknowledgement.
    rig.peer.ClearHeard();
    ASSERT_TRUE(rig.station->Request("LR1", true));
    // The empty string counts every text. Without this wait the last text could still be LR1
    // instead of the acknowledgement.
    ASSERT_TRUE(rig.peer.AwaitCount("", 2));
    heard = rig.peer.Texts().back();
    for (const auto& f : rig.peer.Heard())
      EXPECT_TRUE(f.checksumOk) << f.text;
  };
  // Each exchange builds its rig inside the lambda, so one station and its peer are gone before
  // the next row starts. Emberlin is the row that runs against the robotic peer.
  const Case cases[] = {
      {"Holvard",
       [&](std::string& h) {
         StationRig<CHolvard> r(TotalStationPeer::Model::Conventional);
         run(r, h);
       },
       "\x06"},
      {"Belmoran",
       [&](std::string& h) {
         StationRig<CBelmoran> r(TotalStationPeer::Model::Conventional);
         run(r, h);
       },
       "\x06"},
      {"Delvosk",
       [&](std::string& h) {
         StationRig<CDelvosk> r(TotalStationPeer::Model::Conventional);
         run(r, h);
       },
       "\x06"},
      {"Emberlin",
       [&](std::string& h) {
         StationRig<CEmberlin> r(TotalStationPeer::Model::Robotic);
         run(r, h);
       },
       "\x06"},
      {"Arvelund",
       [&](std::string& h) {
         StationRig<CArvelund> r(TotalStationPeer::Model::Conventional);
         run(r, h);
       },
       "ACK"},
      {"Cantrevo",
       [&](std::string& h) {
         StationRig<CCantrevo> r(TotalStationPeer::Model::Conventional);
         run(r, h);
       },
       "ACK"},
  };
  for (const Case& c : cases) {
    std::string heard;
    c.exchange(heard);
    EXPECT_EQ(heard, c.heard) << c.name;
  }
}

// While the instrument has heard all the station sent and the last command it heard is one of
// the `times` after the `from`-th that it was scripted to leave unanswered, no answer is on its
// way: the jumping clock then ends each wait at once instead of after its real cap.
template <class Rig>
void SilentWhileUnanswered(JumpClock& clock, Rig& rig, const std::string& command, const std::atomic<size_t>& from,
                           size_t times)
{
  // With `from` at 2 and `times` at 4, the predicate holds while the last text is the command and
  // its count is 3 to 6. `rig` and `from` are captured by reference and must outlive any use of
  // the clock; `from` is atomic because the test stores it after the predicate is installed.
  clock.SetSilent([&rig, &from, command, times] {
    const std::vector<std::string> texts = rig.peer.Texts();
    const size_t heard = rig.peer.Count(command);
    return rig.line.HeardAll() && !texts.empty() && texts.back() == command && heard > from.load() &&
           heard <= from.load() + times;
  });
}

// Both pings must succeed although the status commands go unanswered: Obelvan sends *PON after one
// silent *ST0, Jastrel after four silent "A" commands.
TEST(SeriesModels, ObelvanAndJastrelWakeASleepingInstrumentWithPon)
{
  {
    JumpClock clock;
    // Half the maximum, so that adding `times` cannot wrap round to a small number.
    std::atomic<size_t> from{SIZE_MAX / 2}; // none of the unanswered commands yet
    MireloRig<CMireloObelvan> rig(L"Serial Cable", &clock);
    // The last argument must equal the number of silent replies scripted below. If larger, the
    // clock could cut short a wait for a real answer; if smaller, some waits would run to their
    // full cap.
    SilentWhileUnanswered(clock, rig, "*ST0", from, 1);
    ASSERT_TRUE(rig.OpenLink());
    // Taken after the link is open and before the ping, so commands heard during opening are not
    // counted as unanswered.
    from.store(rig.peer.Count("*ST0"));
    rig.peer.Script("*ST0", MireloPeer::Action::Silent);
    EXPECT_TRUE(rig.station->PingConnection());
    // The whole list is compared, so opening the link must leave nothing in it, and the ping must
    // send nothing after *PON.
    EXPECT_EQ(rig.peer.Texts(), (std::vector<std::string>{"*ST0", "*PON"}));
  }
  {
    JumpClock clock;
    std::atomic<size_t> from{SIZE_MAX / 2}; // none of the unanswered commands yet
    MireloRig<CJastrel> rig(L"Serial Cable", &clock);
    SilentWhileUnanswered(clock, rig, "A", from, 4);
    ASSERT_TRUE(rig.OpenLink());
    from.store(rig.peer.Count("A"));
    rig.peer.Script("A", MireloPeer::Action::Silent, 4);
    EXPECT_TRUE(rig.station->PingConnection());
    const auto texts = rig.peer.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "*PON");
    // This counts from the start of the rig, so opening the link must not have sent an "A" either.
    EXPECT_EQ(rig.peer.Count("A"), 4u);
  }
}

TEST(SeriesModels, NostrabelMeasuresFromItsSingleLevelWithoutTracking)
{
  MireloRig<CMireloNostrabel> rig;
  ASSERT_TRUE(rig.Connect());
  ASSERT_EQ(rig.station->GetEDMLevel(), TS_EDM_LEVEL_3);
  // Drops the commands of the connect sequence; the comparison below needs exactly the two sent by
  // the measurement.
  rig.peer.ClearHeard();
  TS_Measurement m;
  ASSERT_TRUE(rig.station->TrackAndReadHVD(m, TS_EDM_LEVEL_3));
  EXPECT_NEAR(m.slopeDistance, 25.0, 1e-9);
  EXPECT_EQ(rig.peer.Texts(), (std::vector<std::string>{"*ST2", "*ST0"}));
  // No search, no tracking commands.
  EXPECT_TRUE(rig.station->SetAutoTrackingMode('1', 0));
  // SetAutoTrackingMode reports success without sending *TBON, so its true result does not mean
  // that tracking was switched on.
  EXPECT_EQ(rig.peer.Count("*TBON"), 0u);
  EXPECT_FALSE(rig.station->IsRobotic());
}

TEST(SeriesModels, AFailedReflectorQueryMakesTheWendrastLinkFormKeepItsReflector)
{
  JumpClock clock(20, true);
  SeriesModelFile f(L"Serial Cable");
  CWendrastExtLink station(CString(L"TS1"), f.file, nullptr);
  // Set before the first query, so its waits for an answer use the test's clock. The clock is
  // declared first and so outlives the station.
  station.SetStationClock(&clock);
  ASSERT_TRUE(station.CanChangeReflectorType());
  // Never opened: the query cannot be answered.
  EXPECT_FALSE(station.GetReflectorType());
  // One failed query changes this answer from true to false, which callers see without asking for
  // the type again.
  EXPECT_FALSE(station.CanChangeReflectorType());
  // From then on the instrument is not asked again, and the reflector stays unchangeable.
  EXPECT_TRUE(station.GetReflectorType());
  // The successful return just above does not undo the earlier failure.
  EXPECT_FALSE(station.CanChangeReflectorType());
}
