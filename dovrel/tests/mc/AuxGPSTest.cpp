// The integrated receiver and the auxiliary receivers: the decoder letters of the correction
// link, the almanac reply, the polls of the idle tick (link every 2 s, almanac every 10 s, UTC
// time until it answers, never by a self-contained auxiliary), the status values, the resets, the
// option word, and the fixed bit a primary loses without attitude.
#include "dovrel/tests/mc/RuntimeGPSTestSupport.h"

#include "platform/base/CodePage.h"
#include "runtime_client/tests/support/JsonText.h"

#include <gtest/gtest.h>

using gpstest::RecordingAuxGPS;
using gpstest::RecordingAuxPomvera;
using gpstest::RecordingPomvera;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

TEST(PomveraDecoder, LettersGiveTheirCorrectionTypes)
{
  // The letter is read from the low byte alone: 0x100 + 'R' still gives 1 and 0xFFFFFF00 + 'T'
  // still gives 3. X and 0, which have no type of their own, both give 9.
  const struct {
    unsigned id;
    int type;
  } cases[] = {{'R', 1}, {'C', 0}, {'T', 3}, {'X', 9}, {0, 9}, {0x100 + 'R', 1}, {0xFFFFFF00u + 'T', 3}};
  for (const auto& c : cases)
    EXPECT_EQ(mc::RuntimeCorrectionType(c.id), c.type) << c.id;
}

TEST(PomveraAlmanac, OnlyGPSSatellitesAreStoredWithTheReferenceInclination)
{
  // Satellite numbers are tried at both edges: 0 and 38 are dropped, 37 is kept. The bare text is
  // skipped without spoiling its neighbours, and satellite 5 stays although its deli is a text, so
  // two of the five entries remain.
  const Json::Value reply = rctest::JsonOf(R"([
    {"sv": 0, "wna": 1, "toa": 1, "health_s": 0, "deli": 0.01},
    {"sv": 37, "wna": 201, "toa": 405504, "health_s": 3, "af0": 1e-5, "af1": -3.6e-12, "root_a": 5153.6,
     "m0": 0.25, "arg_per": -0.4, "omega_dot": -2.5e-9, "deli": 0.0123, "ecc": 0.011, "omega_0": 0.7},
    {"sv": 38, "deli": 0.02},
    "not an entry",
    {"sv": 5, "deli": "text"}])");
  const gps_Almanac almanac = mc::RuntimeAlmanac(reply);
  ASSERT_EQ(almanac.size(), 2u);
  ASSERT_EQ(almanac.count(37), 1u);
  const gps_AlmanacData& entry = almanac.at(37);
  EXPECT_EQ(entry.satellite, 37);
  EXPECT_EQ(entry.week, 201);
  EXPECT_EQ(entry.timeOfAlmanac, 405504);
  EXPECT_EQ(entry.health, 3);
  // The reply's deli is an offset from the reference: 0.0123 + 0.3 = 0.3123. The tolerance covers
  // the rounding of 0.0123 to float. The exact comparison after it fixes the order: narrow to
  // float first, then add in double.
  EXPECT_NEAR(entry.inclination, 0.3123, 1e-8);
  EXPECT_EQ(entry.inclination, static_cast<double>(0.0123f) + 0.3);
  EXPECT_EQ(entry.rootSemiMajorAxis, static_cast<double>(5153.6f));
  EXPECT_EQ(entry.eccentricity, static_cast<double>(0.011f));
  EXPECT_EQ(entry.clockDrift, static_cast<double>(-3.6e-12f));
  EXPECT_EQ(entry.longitudeOfNode, static_cast<double>(0.7f));
  // A value of another kind reads as 0: the entry keeps only the reference inclination.
  EXPECT_EQ(almanac.at(5).inclination, 0.3);
  // A lone object in place of the array gives an empty table, even though its sv would be
  // acceptable as an entry.
  EXPECT_TRUE(mc::RuntimeAlmanac(rctest::JsonOf(R"({"sv": 3})")).empty());
}

// A connected primary with an auxiliary that is prepared but not yet connected. The primary is
// handed a plain pointer to the auxiliary, so the auxiliary is built first and closed last; the
// member order gives the same sequence on destruction.
class PomveraReceiver : public gpstest::RuntimeGPSFixture {
protected:
  void SetUp() override
  {
    gpstest::RuntimeGPSFixture::SetUp();
    auxiliary = std::make_unique<RecordingAuxPomvera>(L"Aux", L"gps", file, manager.get());
    receiver = std::make_unique<RecordingPomvera>(L"Receiver", L"gps", file, nullptr, auxiliary.get(),
                                                  RecordingPomvera::ButtonFactory{},
                                                  RecordingPomvera::AdjustmentDlgFactory{}, manager.get());
    Prepare(*receiver);
    Prepare(*auxiliary);
    ASSERT_TRUE(ConnectReceiver(*receiver));
    // Requests made while connecting are dropped here, so the tests can count calls from zero.
    runtime.ClearRequests();
  }
  void TearDown() override
  {
    gpstest::CloseAndDelete(receiver);
    gpstest::CloseAndDelete(auxiliary);
  }

  // Scripts the component's reply to one operation. With times left at 0 the reply is repeated:
  // the idle tick test sets its almanac once and still receives it on the second poll. A later
  // Answer for the same operation takes over, which the decoder letter test relies on.
  void Answer(const std::string& operation, const std::string& body, int times = 0)
  {
    if (operation == "getDataLinkStatus" || operation == "getAlmanac")
      gpstest::LeaveJsonSeed(operation == "getAlmanac" ? 6 : 5, body);
    runtime.Script("POST", std::string("components/gps/call/") + operation, rctest::HttpReply{200, body}, times);
  }

  std::unique_ptr<RecordingAuxPomvera> auxiliary;
  std::unique_ptr<RecordingPomvera> receiver;
};

TEST_F(PomveraReceiver, IdentifiesItselfAndItsOptionsAlsoWhenClosed)
{
  EXPECT_EQ(receiver->SubIdentifier(), L"POMVERA");
  // The word is compared whole and must not depend on the connection: the closed receiver reports
  // the same value, and so does the auxiliary, which is not connected in this test.
  EXPECT_EQ(receiver->OptionsEnabled(), 918019u);
  receiver->CloseComms();
  EXPECT_EQ(receiver->OptionsEnabled(), 918019u);
  EXPECT_EQ(auxiliary->OptionsEnabled(), 918019u);
  EXPECT_EQ(receiver->GetAuxiliaryGPS(), auxiliary.get());
  // The auxiliary's own flags stay as it set them.
  EXPECT_FALSE(auxiliary->IsAnAuxiliaryGPS());
}

TEST_F(PomveraReceiver, TheIdleTickPollsLinkAndAlmanacOnTheirPeriods)
{
  Answer("getDataLinkStatus", R"({"seconds_since_last_message": 4, "quality": 55.5, "decoder_id": 82})");
  Answer("getAlmanac", R"([{"sv": 12, "deli": 0.0123}, {"sv": 40, "deli": 0.01}])");
  // The first tick polls at once, with no period to wait out. 82 is the code of 'R', hence
  // correction type 1, and satellite 40 is out of range, so one almanac entry is left.
  receiver->ProcessIdleTick();
  EXPECT_EQ(Calls("getDataLinkStatus"), 1u);
  EXPECT_EQ(Calls("getAlmanac"), 1u);
  EXPECT_EQ(receiver->LinkCorrectionAge(), 4);
  EXPECT_DOUBLE_EQ(receiver->LinkQuality(), 55.5);
  EXPECT_EQ(receiver->LinkCorrectionType(), 1);
  EXPECT_EQ(receiver->Notified(PSM_RADIO_LINK_MESSAGE), 1u);
  EXPECT_EQ(receiver->Notified(PSM_SATELLITE_PLANNING), 1u);
  gps_Almanac almanac;
  receiver->Almanac(almanac);
  ASSERT_EQ(almanac.size(), 1u);
  EXPECT_NEAR(almanac.at(12).inclination, 0.3123, 1e-8);

  // A period must be exceeded, not just reached. At 2000 ms nothing is due; at 2001 the link is
  // polled, and again at 4002. The last step ends at 10002: the almanac gets its second poll, and
  // the link gets one more, not one for each period that went by.
  const struct {
    DWORD advance;
    std::size_t links;
    std::size_t almanacs;
  } steps[] = {{2000, 1, 1}, {1, 2, 1}, {2001, 3, 1}, {6000, 4, 2}};
  for (const auto& step : steps) {
    clock.Advance(step.advance);
    receiver->ProcessIdleTick();
    EXPECT_EQ(Calls("getDataLinkStatus"), step.links) << step.advance;
    EXPECT_EQ(Calls("getAlmanac"), step.almanacs) << step.advance;
  }
  // An empty almanac empties the table and tells nobody.
  Answer("getAlmanac", "[]");
  clock.Advance(10001);
  receiver->ProcessIdleTick();
  // The map still holds satellite 12 from the first read, so finding it empty also shows that
  // Almanac replaces the caller's contents and does not add to them.
  receiver->Almanac(almanac);
  EXPECT_TRUE(almanac.empty());
  EXPECT_EQ(receiver->Notified(PSM_SATELLITE_PLANNING), 2u);
}

TEST_F(PomveraReceiver, DecoderLettersOfTheLinkReply)
{
  for (const auto& [letter, type] : {std::pair{'R', 1}, std::pair{'C', 0}, std::pair{'T', 3}, std::pair{'X', 9}}) {
    Answer("getDataLinkStatus", std::string(R"({"seconds_since_last_message": 1, "quality": 1, "decoder_id": )") +
                                    std::to_string(static_cast<int>(letter)) + "}");
    // Steps past the link period; otherwise the rounds after the first would not poll and would
    // still see the previous letter.
    clock.Advance(2001);
    receiver->ProcessIdleTick();
    EXPECT_EQ(receiver->LinkCorrectionType(), type) << letter;
  }
}

TEST_F(PomveraReceiver, AFailedPollKeepsTheValuesAndWaitsItsPeriod)
{
  Answer("getDataLinkStatus", R"({"seconds_since_last_message": 6, "quality": 9, "decoder_id": 84})");
  receiver->ProcessIdleTick();
  runtime.Script("POST", "components/gps/call/getDataLinkStatus", rctest::HttpReply{500, "{}"});
  clock.Advance(2001);
  receiver->ProcessIdleTick();
  EXPECT_EQ(Calls("getDataLinkStatus"), 2u);
  EXPECT_EQ(receiver->LinkCorrectionAge(), 6);
  EXPECT_EQ(receiver->LinkCorrectionType(), 3);
  // The clock has not moved since the failure. The count stays at 2 because a failed poll starts a
  // new period just as a good one does, so an ailing component is not asked on every tick.
  receiver->ProcessIdleTick();
  EXPECT_EQ(Calls("getDataLinkStatus"), 2u);
}

TEST_F(PomveraReceiver, UTCTimeIsAskedUntilItAnswersThenOncePerConnection)
{
  // The fake echoes the null argument at first: no answer yet.
  receiver->ProcessIdleTick();
  // No time passes between these two ticks, yet both ask: UTC time has no period, unlike the link
  // and the almanac.
  receiver->ProcessIdleTick();
  EXPECT_EQ(Calls("getUTCTime"), 2u);
  Answer("getUTCTime", R"({"year": 2026, "month": 12, "day": 20, "day_of_week": 0, "hour": 1,
                           "minute": 2, "second": 3, "milliseconds": 4})");
  receiver->ProcessIdleTick();
  receiver->ProcessIdleTick();
  receiver->ProcessIdleTick();
  // Three ticks add a single call, from 2 to 3: the first receives the answer and the other two
  // find it already there.
  EXPECT_EQ(Calls("getUTCTime"), 3u);
  EXPECT_TRUE(receiver->UTCReceived());
  // A new connection asks again.
  receiver->CloseComms();
  ASSERT_TRUE(ConnectReceiver(*receiver));
  receiver->ProcessIdleTick();
  EXPECT_EQ(Calls("getUTCTime"), 4u);
}

TEST_F(PomveraReceiver, TheSelfContainedAuxiliaryNeverAsksForUTCTime)
{
  ASSERT_TRUE(ConnectReceiver(*auxiliary));
  for (int i = 0; i < 3; ++i) {
    // 11 s exceeds both the link and the almanac period, so each of the three ticks polls both.
    // The zero for UTC time is therefore not a matter of timing.
    clock.Advance(11000);
    auxiliary->ProcessIdleTick();
  }
  EXPECT_EQ(Calls("getUTCTime"), 0u);
  EXPECT_EQ(Calls("getDataLinkStatus"), 3u);
  EXPECT_EQ(Calls("getAlmanac"), 3u);
}

TEST_F(PomveraReceiver, OfflineTheReceiverCallsNothing)
{
  SetReceiverStatus(false, 2);
  EXPECT_FALSE(receiver->IsConnected());
  // Nothing has been polled yet, so link, almanac and UTC time would all be due on this tick. The
  // zero counts below come from the lost connection, not from a period still running.
  receiver->ProcessIdleTick();
  EXPECT_FALSE(receiver->ResetReceiver());
  EXPECT_FALSE(receiver->ResetRTKEngine());
  EXPECT_FALSE(receiver->ClearNVRam());
  for (const char* operation : {"getDataLinkStatus", "getAlmanac", "getUTCTime", "resetGNSS", "resetRTKEngine"})
    EXPECT_EQ(Calls(operation), 0u) << operation;
}

TEST_F(PomveraReceiver, ResetsGoToTheComponent)
{
  EXPECT_TRUE(receiver->ResetReceiver());
  EXPECT_TRUE(receiver->ResetRTKEngine());
  EXPECT_TRUE(receiver->ClearNVRam());
  // ResetReceiver and ClearNVRam both end in resetGNSS, hence two calls; only the RTK engine has
  // an operation of its own.
  EXPECT_EQ(Calls("resetGNSS"), 2u);
  EXPECT_EQ(Calls("resetRTKEngine"), 1u);
  runtime.Script("POST", "components/gps/call/resetGNSS", rctest::HttpReply{409, "{}"});
  EXPECT_FALSE(receiver->ResetReceiver());
}

TEST_F(PomveraReceiver, StatusValuesArriveWithTheManagersPasses)
{
  SetReceiverStatus(true, 2, rctest::JsonOf(R"({"distance_to_base": 1234.5, "receiver_id": "RX-77",
                                                "receiver_firmware": "5.10"})"));
  // The pass stores the values one after another: the test looks until the last is there too.
  ASSERT_TRUE(testsupport::WaitForNotified(
      [&] {
        // 1234.5 has an exact binary form, so the distance can be compared with == without a
        // tolerance.
        return receiver->PosDistanceToBase() == 1234.5 && receiver->ReceiverID() == L"RX-77" &&
               receiver->ReceiverFirmware() == L"5.10";
      },
      mctest::kPatience))
      << receiver->PosDistanceToBase() << " " << platform::ToUtf8(receiver->ReceiverID()) << " "
      << platform::ToUtf8(receiver->ReceiverFirmware());
}

TEST_F(PomveraReceiver, APrimaryWithoutAttitudeLosesTheFixedBit)
{
  ULONGLONG time = 100;
  // The position must not be processed before the attitude has arrived, or the first fix would
  // already lack the bit. 0.5 is exact in float and double, so the wait can compare with ==.
  ASSERT_TRUE(Stream(3, gpstest::kAttitudePort, gpstest::kAttitudeSpec, gpstest::Attitude(0.5f, 0.1f),
                     [&] { return receiver->AntennaOrientation() == 0.5; }));
  receiver->ProcessPosition(time, geo_nee{1.0, 2.0, 3.0}, 0.01f, 0.01f, 4);
  EXPECT_EQ(receiver->PosFix(), 27);
  // No new attitude is awaited while 1200 ms pass, so the last one is too old for the second
  // position. The fix drops from 27 to 11, a difference of 16, which is the fixed bit alone.
  clock.Advance(1200);
  time += 100;
  receiver->ProcessPosition(time, geo_nee{1.0, 2.0, 3.0}, 0.01f, 0.01f, 4);
  EXPECT_EQ(receiver->PosFix(), 11);
  // Still valid: only the fixed bit goes.
  EXPECT_EQ(receiver->Notified(PSM_NEW_POSITION_FAST), 2u);
}

TEST(PomveraAuxiliary, AnAuxiliaryReceiverNeverLosesTheFixedBit)
{
  CXMLMachineFile file;
  file.NewDocument();
  auto manager = mctest::OfflineManager();
  dovreltest::SteppedClock clock;
  RecordingAuxGPS auxiliary(L"Aux", L"aux", file, manager.get());
  RecordingAuxGPS other(L"Other", L"other", file, manager.get());
  // Being given another receiver is what makes this one count as an auxiliary. It gets no attitude
  // at all, and the 5000 ms below are well over the 1200 that cost the primary its bit.
  auxiliary.SetAuxiliaryGPS(&other, false, false, false, false);
  auxiliary.SetClock(&clock);
  EXPECT_TRUE(auxiliary.IsAnAuxiliaryGPS());
  EXPECT_EQ(auxiliary.SubIdentifier(), L"VENDRAK");
  ULONGLONG time = 100;
  auxiliary.ProcessPosition(time, geo_nee{1.0, 2.0, 3.0}, 0.01f, 0.01f, 4);
  clock.Advance(5000);
  time += 100;
  auxiliary.ProcessPosition(time, geo_nee{1.0, 2.0, 3.0}, 0.01f, 0.01f, 4);
  EXPECT_EQ(auxiliary.PosFix(), 27);
  // Locals are destroyed in reverse order, so other goes before auxiliary. Unlinking here keeps
  // auxiliary from holding a pointer to a destroyed receiver.
  auxiliary.SetAuxiliaryGPS(nullptr, false, false, false, false);
}

} // namespace
