// The direct Morsiel station: the sister brand's robotic station under the series' name, with
// the series' rates and serial answers, and the wake-up it sends when the robotic ping fails.
#include "dovrel/tests/support/totalstation/MireloRig.h"
#include "dovrel/totalstation/Morsiel.h"
#include "zentha/PlatformInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace tstest;

namespace {

// A direct Morsiel on a record with `link` on COM `port` (never opened).
struct MorsielOnLink {
  MorsielOnLink(const CString& link, BYTE port)
  {
    file.NewDocument();
    XMLTotalStation r = Record(L"TS1", link);
    r.Comms.ComPortNum = port;
    file.CreateRecord(r);
    station = std::make_unique<CMorsiel>(L"TS1", file, nullptr);
  }
  std::string Rates() { return RatesText(*station); }
  // 8 bits, 7 bits, 1 stop, 2 stops, none, odd, even, cable, external, modem.
  std::string SerialAnswers()
  {
    std::string out;
    CMorsiel& s = *station;
    for (bool b : {s.EightDataBitsAllowed(), s.SevenDataBitsAllowed(), s.OneStopBitAllowed(), s.TwoStopBitsAllowed(),
                   s.NoParityAllowed(), s.OddParityAllowed(), s.EvenParityAllowed(), s.SerialCableOK(),
                   s.SerialExternalOK(), s.SerialModemOK()})
      out += b ? '1' : '0';
    return out;
  }
  CXMLMachineFile file;
  std::unique_ptr<CMorsiel> station;
};

} // namespace

TEST(MorsielStation, NameRatesAndSerialAnswersOffTheHandheldRadio)
{
  MorsielOnLink s(L"Serial Cable", 3);
  EXPECT_EQ(s.station->Identifier(), CString(L"Morsiel"));
  CString text;
  ASSERT_TRUE(text.LoadString(s.station->StringID()));
  EXPECT_EQ(text, CString(L"Morsiel/Pravel"));
  EXPECT_TRUE(s.station->CanReflectorless());
  EXPECT_TRUE(s.station->UlmarOK());
  EXPECT_TRUE(s.station->IsRobotic());
  // The six rates proposing 9600; the serial remote has no row of its own here.
  EXPECT_EQ(s.Rates(), "1200,2400,4800,9600,19200,38400 @3");
  MorsielOnLink remote(L"Serial Remote", 3);
  EXPECT_EQ(remote.Rates(), "1200,2400,4800,9600,19200,38400 @3");
  // Every serial form but the modem.
  EXPECT_EQ(s.SerialAnswers(), "1111111110");
  EXPECT_FALSE(s.station->CanConnectViaRadio());
  EXPECT_EQ(s.station->GetSetupMenuFlags() & seriesmodel::kRadioSetupFlag, 0u);

  unsigned long rates[16] = {};
  int count = 0;
  unsigned char index = 0, bits = 0, parity = 9, stops = 9;
  s.station->GetDefaultConnectionSettings(rates, count, &index, &bits, &parity, &stops);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(parity, 0);
  EXPECT_EQ(stops, 0);
}

TEST(MorsielStation, OnTheHandheldRadioPortOnlyTheRadioRate)
{
  // The handheld model is process-wide and cannot change back: check in a child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        _setHandheldVersion(5); // the radio on port 3
        std::string failures;
        MorsielOnLink radio(L"Serial Cable", 3);
        if (radio.Rates() != "38400 @0")
          failures += "rates " + radio.Rates() + " ";
        if (radio.SerialAnswers() != "1010100000")
          failures += "answers " + radio.SerialAnswers() + " ";
        if (!radio.station->CanConnectViaRadio() ||
            !(radio.station->GetSetupMenuFlags() & seriesmodel::kRadioSetupFlag))
          failures += "no radio entry ";
        MorsielOnLink other(L"Serial Cable", 2);
        if (other.Rates() != "1200,2400,4800,9600,19200,38400 @3" || other.station->CanConnectViaRadio())
          failures += "other port ";
        std::fprintf(stderr, "%s", failures.c_str());
        std::_Exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MorsielStation, WakesTheInstrumentWhenTheRoboticPingFails)
{
  // The unanswered pings' time-outs pass on the test clock: once the pings go unanswered, a
  // wait after one the peer has read ends at once. Any other wait ends with its answer, however
  // long a loaded machine takes to give it (within the cap).
  JumpClock clock(2000, true);
  std::atomic<bool> pingsSilent{false};
  MireloRig<CMorsiel> rig(L"Serial Cable", &clock);
  clock.SetSilent([&] {
    if (!pingsSilent.load() || !rig.line.HeardAll())
      return false;
    const std::vector<std::string> heard = rig.peer.Texts();
    return !heard.empty() && heard.back().rfind("*ST0", 0) == 0;
  });
  ASSERT_TRUE(rig.OpenLink());
  // Answered: nothing more is sent.
  ASSERT_TRUE(rig.station->PingConnection());
  EXPECT_TRUE(rig.peer.Texts("*PON").empty());
  // Unanswered every time: the wake-up follows and its answer decides.
  rig.peer.Script("*ST0", MireloPeer::Action::Silent, 50);
  pingsSilent = true;
  EXPECT_TRUE(rig.station->PingConnection());
  EXPECT_EQ(rig.peer.Texts("*PON").size(), 1u);
}
