// A receiver's threads against its lifetime and its cancel: a receiver of a derived class deleted
// while its connect thread waits inside the configuration ends that thread at once and cleanly
// (under the sanitizers: nothing of the receiver is used once it goes), and a cancel given for a
// connect before its thread runs ends that connect, while one left over from an earlier connect
// does not stop a new one.
#include "GPSTestSupport.h"

#include "dovrel/gnss/ReceiverVariants.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace receiver_lifetime_test {

using namespace gnsstest;

TEST(ReceiverLifetime, ADerivedReceiverDeletedWhileItsConnectWaitsForAnAnswerEndsTheConnectFirst)
{
  // The simulator never answers the version query, so the connect thread waits inside the
  // configuration (10 s, the tests' answer time-out) when the receiver is deleted. The delete
  // ends the connect at once; a class that let its own part go before the threads ended is seen
  // by the sanitizer builds (a connect calling into a destroyed part), not by the time bound.
  struct Kind {
    const char* name;
    std::function<CGPS*(CXMLMachineFile&)> make;
  };
  const Kind kinds[] = {
      {"satellite-augmented",
       [](CXMLMachineFile& f) { return new CHalvexSBASGPS(L"Body", f, nullptr, &CHalvexSBASGPS::CreateButton); }},
      {"code-differential",
       [](CXMLMachineFile& f) {
         return new CHalvexCodeDifferentialGPS(L"Body", f, nullptr, &CHalvexCodeDifferentialGPS::CreateButton);
       }},
      {"laser-augmented", [](CXMLMachineFile& f) { return new CpzGPS(L"Body", f, nullptr); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    ReceiverSimulator sim(ReceiverSimulator::Options{});
    sim.IgnoreCommand(0x056);
    auto file = MachineFileWith(TcpRecord(sim.Port(), ReceiverSimulator::Options{}.Password));
    TestClock clock;
    CGPS* gps = kind.make(*file);
    gps->SetWaits(FastWaits());
    ShortenLinkWaits(gps->Comms());
    gps->SetClock(&clock);
    gps->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sim.CountOf("%056%print,/par/rcv/ver/main") >= 1; },
                                            kPatience));
    ASSERT_TRUE(gps->Connecting());
    const auto start = std::chrono::steady_clock::now();
    delete gps;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the delete waited out the answer time-out";
  }
}

TEST(ReceiverOpening, ACancelForThisConnectEndsItAndOneLeftOverDoesNotStopIt)
{
  // Each attempt fails on a port that refuses; the pauses between attempts take the test clock.
  enum class Step { Cancel, DialogFlag, Dialog, Ask };
  struct Case {
    const char* name;
    std::vector<Step> steps; // before the connect thread starts
    bool stopped;            // no attempt made
  };
  const Case cases[] = {
      {"a cancel after the connect is asked for", {Step::Ask, Step::Cancel}, true},
      {"the dialog's cancel after the connect is asked for", {Step::Ask, Step::DialogFlag}, true},
      {"the dialog handed out, then a cancel, then the ask", {Step::Dialog, Step::Cancel, Step::Ask}, true},
      {"the dialog handed out, the ask, then the dialog's cancel",
       {Step::Dialog, Step::Ask, Step::DialogFlag},
       true},
      {"a cancel left over before the ask", {Step::Cancel, Step::Ask}, false},
      {"a cancel left over before the dialog and the ask", {Step::DialogFlag, Step::Dialog, Step::Ask}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverRig rig;
    TestClock& clock = rig.clock;
    RecordingObserver& observer = rig.observer;
    auto& gps = rig.gps;
    for (const Step step : c.steps) {
      switch (step) {
      case Step::Cancel: gps.Cancel(); break;
      case Step::DialogFlag: gps.RaiseCancelFlag(); break;
      case Step::Dialog: ASSERT_NE(gps.ConnectionDialog(L"GNSS", nullptr), nullptr); break;
      case Step::Ask:
        gps.OpenComms(true);
        ASSERT_TRUE(gps.Connecting());
        break;
      }
    }
    gps.Release();
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !gps.Connecting(); }, kPatience));
    const int attempts = gps.Comms()->NumberOfConnectionAttempts();
    ASSERT_GT(attempts, 1);
    if (c.stopped) {
      EXPECT_EQ(observer.Attempts(), 0);
      EXPECT_TRUE(clock.Waits().empty());
      EXPECT_FALSE(observer.ErrorReported());
    } else {
      EXPECT_EQ(observer.Attempts(), attempts);
      EXPECT_TRUE(observer.ErrorReported());
    }
    EXPECT_FALSE(gps.CommsConnected());
  }
}

TEST(ReceiverOpening, ADialogNoConnectOfItsOwnFollowedLeavesALaterCancelToTheNextConnect)
{
  // A dialog handed out before an open that starts nothing (a virtual receiver's), or asked for
  // after its own connect had ended and followed by the close of that connect, prepares no
  // connect: a cancel given afterwards is left over, and the next connect clears it and makes
  // its attempts.
  enum class Before { VirtualOpen, EndedConnect };
  struct Case {
    const char* name;
    Before before;
  };
  const Case cases[] = {
      {"the dialog, then an open of the virtual receiver", Before::VirtualOpen},
      {"a connect that ended, then its dialog and its close", Before::EndedConnect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverRig<TestGPS> rig;
    RecordingObserver& observer = rig.observer;
    auto& gps = rig.gps;
    const int attempts = gps.Comms()->NumberOfConnectionAttempts();
    ASSERT_GT(attempts, 1);
    if (c.before == Before::VirtualOpen) {
      gps.GoVirtual();
      ASSERT_NE(gps.ConnectionDialog(L"GNSS", nullptr), nullptr);
      gps.OpenComms(true);
      ASSERT_FALSE(gps.Connecting()) << "a virtual receiver starts no connect";
      gps.LeaveVirtual();
    } else {
      gps.OpenComms(true);
      ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !gps.Connecting(); }, kPatience));
      ASSERT_NE(gps.ConnectionDialog(L"GNSS", nullptr), nullptr);
      gps.CloseComms();
    }
    const int before = observer.Attempts();
    gps.Cancel();
    gps.OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !gps.Connecting(); }, kPatience));
    EXPECT_EQ(observer.Attempts() - before, attempts) << "the left-over cancel stopped the connect";
    EXPECT_FALSE(gps.CommsConnected());
  }
}

} // namespace receiver_lifetime_test
