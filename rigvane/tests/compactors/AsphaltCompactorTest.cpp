// The asphalt compactor model: what it builds from its file, its default record and its
// persistence, the smoothing of the compaction sensor's readings, the bounds test, the values it
// hands the site record and the position log, and the factory's row.
#include "rigvane/tests/compactors/AsphaltCompactorTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/CompactorDrum.h"
#include "dovrel/propulsion/AsphaltCompactorReverseSwitch.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/vendrak/GPS.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

using compactortest::CompactorFile;
using compactortest::CompactorFileSpec;
using compactortest::ScriptedCompactionSensor;
using compactortest::TestCompactor;
using Q = vendrak::CAsphaltCompactionSensor;

// The compactor of a plain file, reading the test's compaction sensor.
struct SensedCompactor {
  // Members are initialised in the order they are declared, so the file exists before the
  // compactor is made from it. The false passed with the sensor leaves its ownership with this
  // struct.
  SensedCompactor()
      : file(CompactorFile(CompactorFileSpec())),
        compactor(std::make_unique<TestCompactor>(L"Roller 3", *file))
  {
    compactor->UpdateParametersFromXML(*file);
    compactor->SetCompactionSensor(&sensor, false);
  }
  // The compactor goes while the sensor it points to and the file still exist.
  ~SensedCompactor() { compactor.reset(); }
  ScriptedCompactionSensor sensor;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestCompactor> compactor;
};

TEST(AsphaltCompactor, TheFactoryMakesTheCompactingRollerWithItsParts)
{
  auto file = CompactorFile(CompactorFileSpec());
  // The caller owns the machine the factory returns. The cast that follows proves that the file's
  // contents led to the compactor class and not to another machine.
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Roller 3", file.get()));
  auto* compactor = dynamic_cast<CAsphaltCompactor*>(machine.get());
  ASSERT_NE(compactor, nullptr);
  EXPECT_EQ(compactor->Identifier(), L"Compacting Roller");
  EXPECT_EQ(compactor->StringID(), 13112u);
  EXPECT_EQ(compactor->MenuIconID(), 13045u);
  EXPECT_TRUE(compactor->PlatformOK());
  EXPECT_TRUE(compactor->CanUseGPS());
  EXPECT_TRUE(compactor->CanUseAugmentedGPS());
  EXPECT_TRUE(compactor->CanUseCodeDifferentialGPS());
  EXPECT_TRUE(compactor->SensorMachineBodyOK(L"Body"));
  EXPECT_FALSE(compactor->CanMoveElevationControlPoint());
  EXPECT_FALSE(compactor->CanDoElevationGuidance());
  EXPECT_FALSE(compactor->BladeControlInUse());
  EXPECT_NE(dynamic_cast<CCompactorDrum*>(compactor->Implement()), nullptr);
  EXPECT_NE(dynamic_cast<CWheels*>(compactor->Propulsion()), nullptr);
  EXPECT_DOUBLE_EQ(compactor->Implement()->Width(), 2.0);
  EXPECT_DOUBLE_EQ(compactor->BodyWidth(), 2.0);
  EXPECT_DOUBLE_EQ(compactor->BodyLength(), 5.0);
  EXPECT_DOUBLE_EQ(compactor->BodyHeight(), 3.0);
  EXPECT_EQ(compactor->PrimarySensor()->MountPosition(), SMP_BODY);
  EXPECT_EQ(compactor->PrimarySensor()->Name(), L"Body") << "an empty sensor name becomes Body";
  EXPECT_EQ(compactor->CompactionSensor(), nullptr);
}

// The name of the input alone decides: no compaction sensor is attached here. Any name tried other
// than None counts as usable, even Generic, which the options page does not list.
TEST(AsphaltCompactor, DensitySensorsAreUsableUnlessTheSensorInputIsNone)
{
  const struct {
    const wchar_t* input;
    bool usable;
  } cases[] = {{L"None", false}, {L"Dostrel-SLR4", true}, {L"Generic", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.input).GetString());
    CompactorFileSpec spec;
    spec.sensorInput = c.input;
    auto file = CompactorFile(spec);
    TestCompactor compactor(L"Roller 3", *file);
    compactor.UpdateParametersFromXML(*file);
    EXPECT_EQ(compactor.CanUseDensitySensors(), c.usable);
  }
}

// On the Vendrak position input the receiver type has no say, so three different types give the
// same hub receiver. On the other inputs the type picks the class, and an unknown type falls back
// to the plain CGPS.
TEST(AsphaltCompactor, TheReceiverFollowsThePositionInputBeforeTheReceiverType)
{
  enum Kind { HubReceiver, Augmented, CodeDifferential, Plain };
  const struct {
    const wchar_t* positionInput;
    CString type;
    Kind kind;
  } cases[] = {
      {L"Vendrak", CGPS::StaticIdentifier(), HubReceiver},
      {L"Vendrak", CHalvexSBASGPS::StaticIdentifier(), HubReceiver},
      {L"Vendrak", CHalvexCodeDifferentialGPS::StaticIdentifier(), HubReceiver},
      {L"Generic", CHalvexSBASGPS::StaticIdentifier(), Augmented},
      {L"Generic", CHalvexCodeDifferentialGPS::StaticIdentifier(), CodeDifferential},
      {L"Generic", CGPS::StaticIdentifier(), Plain},
      {L"Dostrel", L"SomethingElse", Plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.positionInput).GetString() << " "
                                    << CStringA(c.type).GetString());
    CompactorFileSpec spec;
    spec.positionInput = c.positionInput;
    spec.sensorType = c.type;
    spec.sensorName = L"Body";
    auto file = CompactorFile(spec);
    TestCompactor compactor(L"Roller 3", *file);
    // The receiver is there straight after construction; UpdateParametersFromXML has not been
    // called.
    CPositionSensor* sensor = compactor.PrimarySensor();
    // The three special receivers are also CGPS objects, so a plain one is known by these casts
    // failing while the cast to CGPS succeeds.
    EXPECT_EQ(dynamic_cast<vendrak::CGPS*>(sensor) != nullptr, c.kind == HubReceiver);
    EXPECT_EQ(dynamic_cast<CHalvexSBASGPS*>(sensor) != nullptr, c.kind == Augmented);
    EXPECT_EQ(dynamic_cast<CHalvexCodeDifferentialGPS*>(sensor) != nullptr, c.kind == CodeDifferential);
    ASSERT_NE(dynamic_cast<CGPS*>(sensor), nullptr);
    EXPECT_EQ(compactor.PositionSensors().size(), 1u);
  }
}

// The hub's compaction sensor is taken only by a machine on the hub's sensor input that mirrors
// no other machine; the process's hub factory is the test's, with short waits.
TEST(AsphaltCompactor, OnlyAMachineOfItsOwnOnTheHubInputTakesTheHubsCompactionSensor)
{
  std::atomic<std::int64_t> now{1000};
  // Any instance left by an earlier test is removed first, so the one made for this test starts
  // with the short waits.
  vendrak::CSensorFactory::DestroyInstance();
  vendrak::CSensorFactory::SetInstanceSettings(vendraktest::FastSettings(now));
  const struct {
    const wchar_t* sensorInput;
    bool isVirtual;
    bool takes;
  } cases[] = {{L"Vendrak", false, true},
               {L"Vendrak", true, false},
               {L"None", false, false},
               {L"Dostrel-SLR4", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensorInput).GetString() << " virtual " << c.isVirtual);
    CompactorFileSpec spec;
    spec.sensorInput = c.sensorInput;
    spec.isVirtual = c.isVirtual;
    auto file = CompactorFile(spec);
    {
      // This block ends the compactor's life before the checks on what it left behind in the hub's
      // sensor.
      TestCompactor compactor(L"Roller 3", *file);
      ASSERT_EQ(compactor.IsVirtualMachine(), c.isVirtual);
      if (c.takes) {
        // The factory is asked again with the same arguments and must hand back the very sensor
        // the compactor took, not a second one. Its data and online events are then the
        // compactor's own handles.
        vendrak::CAsphaltCompactionSensor* hub =
            vendrak::CSensorFactory::Instance().GetAsphaltCompactionSensor(200, false);
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(compactor.CompactionSensor(), hub);
        EXPECT_EQ(hub->GetDataEventHandle(), compactor.DataEvent());
        EXPECT_EQ(hub->GetOnlineEventHandle(), compactor.StatusEvent());
      } else {
        EXPECT_EQ(compactor.CompactionSensor(), nullptr);
        // Checked through HasInstance because Instance() returns a reference and so would have to
        // make the factory whose absence is being tested.
        EXPECT_FALSE(vendrak::CSensorFactory::HasInstance()) << "no hub is asked";
      }
    }
    if (c.takes) {
      // The sensor outlives the compactor inside the factory, so handles left in it would point at
      // events that have gone.
      vendrak::CAsphaltCompactionSensor* hub =
          vendrak::CSensorFactory::Instance().GetAsphaltCompactionSensor(200, false);
      ASSERT_NE(hub, nullptr);
      EXPECT_EQ(hub->GetDataEventHandle(), nullptr) << "the compactor's events leave with it";
      EXPECT_EQ(hub->GetOnlineEventHandle(), nullptr);
    }
    // The next case must begin without a factory, or its HasInstance check would see this one's.
    vendrak::CSensorFactory::DestroyInstance();
  }
}

TEST(AsphaltCompactor, ANewMachineGetsTheDefaultRecord)
{
  auto file = CompactorFile(CompactorFileSpec());
  TestCompactor compactor(L"Roller 3", *file);
  compactor.UpdateParametersFromXML(*file);
  const XMLAsphaltCompactor record = compactor.CompactorRecord();
  // The order counts as well as the flags, since the whole vector is compared. Speed is the one
  // button enabled at first.
  const std::vector<std::pair<CString, bool>> buttons = {{L"Stiffness", false}, {L"Temperature", false},
                                                         {L"Speed", true},      {L"Frequency", false},
                                                         {L"Amplitude", false}, {L"Direction", false}};
  EXPECT_EQ(record.buttonEntries, buttons);
  ASSERT_EQ(record.overlayEntries.size(), buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(record.overlayEntries[i].first, buttons[i].first);
    EXPECT_FALSE(record.overlayEntries[i].second) << "every overlay entry starts disabled";
  }

  // The supported units are compared in order, so stiffness must list 3 before 2 and 4. Speed is
  // the odd row: its input unit 2 is not among its supported units 1, 3 and 4, and it differs from
  // its display unit 1. Code that looks up the input unit in the supported list would miss it.
  const struct {
    AsphaltCompactorQuantity quantity;
    std::vector<int> supported;
    int input;
    int display;
  } units[] = {
      {ACQ_STIFFNESS, {3, 2, 4}, 3, 3}, {ACQ_TEMPERATURE, {1, 2}, 1, 1}, {ACQ_SPEED, {1, 3, 4}, 2, 1},
      {ACQ_FREQUENCY, {1, 2}, 1, 1},    {ACQ_AMPLITUDE, {1}, 1, 1},
  };
  for (const auto& u : units) {
    SCOPED_TRACE(u.quantity);
    ASSERT_EQ(record.quantities.count(u.quantity), 1u);
    const XMLAsphaltCompactorQuantity& q = record.quantities.at(u.quantity);
    EXPECT_EQ(q.supportedUnits, u.supported);
    EXPECT_EQ(q.inputUnits, u.input);
    EXPECT_EQ(q.displayUnits, u.display);
  }
  // Direction has a button and an overlay entry but no quantity record, so a lookup with at() for
  // it would throw.
  EXPECT_EQ(record.quantities.count(ACQ_DIRECTION), 0u);
}

TEST(AsphaltCompactor, TheRecordsComeBackFromTheFileItWrites)
{
  auto file = CompactorFile(CompactorFileSpec());
  XMLAsphaltCompactor written;
  {
    TestCompactor compactor(L"Roller 3", *file);
    compactor.UpdateParametersFromXML(*file);
    compactor.BuildXML(*file);
    // Taken after BuildXML and then edited, so the record differs from the defaults in its lists
    // and its stiffness bounds while the rest stays as the compactor wrote it.
    written = compactor.CompactorRecord();
    // A hand-edited record: another order, bounds on stiffness.
    written.buttonEntries = {{L"Temperature", true}, {L"Stiffness", true}};
    written.overlayEntries = {{L"Amplitude", true}};
    written.quantities[ACQ_STIFFNESS].hasBounds = true;
    written.quantities[ACQ_STIFFNESS].lowerBoundEnabled = true;
    written.quantities[ACQ_STIFFNESS].lowerBound = 40.0;
    // Modify comes after BuildXML, so the edited record is the one that stays in the file.
    ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(file.get(), written));
  }
  XMLVendrak hub;
  ASSERT_TRUE(file->ExtractRecord(hub, 0));
  EXPECT_EQ(hub.IpAddr, L"192.168.100.1");
  EXPECT_EQ(hub.TcpPort, 3000);
  EXPECT_EQ(hub.UdpPort, 3001);

  TestCompactor again(L"Roller 3", *file);
  again.UpdateParametersFromXML(*file);
  // The whole record is compared, so the shortened lists must come back as they are: two buttons
  // in the new order and one overlay entry, with no defaults filled in for the missing names.
  EXPECT_EQ(again.CompactorRecord(), written);
  EXPECT_NE(again.GetDensityOverviewRenderer(), nullptr) << "a record with overlay entries has an overview";

  // No overlay entries: no overview.
  written.overlayEntries.clear();
  // The same compactor reads the file a second time. The overview it had from the first read must
  // go, so the renderer follows the latest record and does not survive from an earlier one.
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(file.get(), written));
  again.UpdateParametersFromXML(*file);
  EXPECT_EQ(again.GetDensityOverviewRenderer(), nullptr);
}

// The weight is the share of a new reading in the smoothed value. A first reading of 50 gives 15
// at weight 0.3 and 5 at 0.1. A bare model uses 0.3 for all but the speed, and a model made from a
// file uses 0.1 throughout.
TEST(AsphaltCompactor, BareModelsSmoothFasterExceptTheSpeed)
{
  CAsphaltCompactor bare;
  auto file = CompactorFile(CompactorFileSpec());
  CAsphaltCompactor fromFile(L"Roller 3", *file);
  // The loop runs over the enumerators as numbers, so it relies on the tracked quantities standing
  // together from ACQ_STIFFNESS to ACQ_DIRECTION.
  for (int q = ACQ_STIFFNESS; q <= ACQ_DIRECTION; ++q) {
    SCOPED_TRACE(q);
    ASSERT_NE(bare.Tracker(q), nullptr);
    EXPECT_DOUBLE_EQ(bare.Tracker(q)->weight, q == ACQ_SPEED ? 0.1 : 0.3);
    EXPECT_DOUBLE_EQ(fromFile.Tracker(q)->weight, 0.1);
  }
  // Tracker answers null for a quantity it does not track, so a caller with an arbitrary quantity
  // has to test the pointer.
  EXPECT_EQ(bare.Tracker(ACQ_PASS_COUNT), nullptr) << "the pass count is not tracked";
}

TEST(AsphaltCompactor, GoodReadingsAreSmoothedAndBadOnesKeepTheValues)
{
  SensedCompactor run;
  TestCompactor& c = *run.compactor;
  const double x = 50.0;
  // From a start of 0, each reading gives 0.9 times the old value plus 0.1 times the new one: for
  // 50 that is 5, then 9.5, then 13.55. Value() holds the raw reading beside it, already 50 after
  // the first.
  const double expected[] = {0.1 * x, 0.19 * x, 0.271 * x};
  for (double smoothed : expected) {
    run.sensor.Set(Q::Compaction, static_cast<float>(x), true, true);
    c.Reading();
    EXPECT_NEAR(c.Smoothed(ACQ_STIFFNESS), smoothed, 1e-9);
    EXPECT_DOUBLE_EQ(c.Value(ACQ_STIFFNESS), x);
    EXPECT_TRUE(c.Good(ACQ_STIFFNESS));
  }

  // A reading needs both flags to count. The 999 sent with each row must leave no trace: the
  // smoothed value stays 13.55 and the raw value 50, and just the good flag drops.
  const struct {
    bool supported;
    bool valid;
  } bad[] = {{true, false}, {false, true}, {false, false}};
  for (const auto& b : bad) {
    SCOPED_TRACE(testing::Message() << "supported " << b.supported << " valid " << b.valid);
    run.sensor.Set(Q::Compaction, 999.0f, b.supported, b.valid);
    c.Reading();
    EXPECT_NEAR(c.Smoothed(ACQ_STIFFNESS), 0.271 * x, 1e-9);
    EXPECT_DOUBLE_EQ(c.Value(ACQ_STIFFNESS), x);
    EXPECT_FALSE(c.Good(ACQ_STIFFNESS));
    // The compactor still holds 50 here, yet both outputs carry -1. They go by the good flag, so a
    // reader of the site record or the log can tell a missing reading from an old one. Stiffness
    // is in slot 4 of the site record and slot 0 of the log.
    qelv_vesk::VeskMachinePosition site{};
    c.UpdateVeskMachineData(site);
    EXPECT_EQ(site.machineValues[4], -1.0f);
    mblog_Position log;
    c.OnDoMachineLogging(&log);
    EXPECT_EQ(log.componentAngles[0], -1.0);
  }
}

// A reading flagged valid that is not a number or is infinite (a corrupt packet of the hub, or a
// mirrored machine's site record) is no good reading: one such reading would stay in the
// smoothed value for good, and go to the site record and the log as the last good value.
TEST(AsphaltCompactor, AReadingThatIsNoFiniteNumberIsNoGoodReading)
{
  const float x = 50.0f;
  const float absurd[] = {std::nanf(""), INFINITY, -INFINITY};
  for (const float reading : absurd) {
    SCOPED_TRACE(testing::Message() << "reading " << reading);
    // A new compactor for every absurd number, so the smoothing starts again from 0 and one case
    // cannot spoil the next.
    SensedCompactor run;
    TestCompactor& c = *run.compactor;
    run.sensor.Set(Q::Compaction, x, true, true);
    c.Reading();
    run.sensor.Set(Q::Compaction, reading, true, true);
    c.Reading();
    EXPECT_FALSE(c.Good(ACQ_STIFFNESS));
    EXPECT_DOUBLE_EQ(c.Value(ACQ_STIFFNESS), x);
    EXPECT_NEAR(c.Smoothed(ACQ_STIFFNESS), 0.1 * x, 1e-9);
    qelv_vesk::VeskMachinePosition site{};
    c.UpdateVeskMachineData(site);
    EXPECT_EQ(site.machineValues[4], -1.0f);
    // Smoothing goes on from the value before the absurd reading: 0.9 × 5 + 0.1 × 50 = 9.5. Had
    // NaN once entered the average, every later result would be NaN as well.
    run.sensor.Set(Q::Compaction, x, true, true);
    c.Reading();
    EXPECT_NEAR(c.Smoothed(ACQ_STIFFNESS), 0.19 * x, 1e-9);

    // The same numbers now arrive by the other way in, the site record of a mirrored machine.
    // Slots 4 to 8 are the five values, and each must be refused on its own, leaving its tracker
    // at 0 and not good.
    CAsphaltCompactor mirror;
    qelv_vesk::VeskMachinePosition record{};
    for (int i = 4; i < 9; ++i)
      record.machineValues[i] = reading;
    mirror.UpdateFromVeskMachineData(record);
    for (int q : {ACQ_STIFFNESS, ACQ_TEMPERATURE, ACQ_FREQUENCY, ACQ_AMPLITUDE, ACQ_SPEED}) {
      SCOPED_TRACE(q);
      EXPECT_FALSE(mirror.Tracker(q)->good);
      EXPECT_DOUBLE_EQ(mirror.Tracker(q)->smoothed, 0.0);
    }
  }
}

TEST(AsphaltCompactor, TheSiteRecordAndTheLogCarryTheFiveLastGoodValuesInOrder)
{
  SensedCompactor run;
  TestCompactor& c = *run.compactor;
  // Zero is a good reading. It reaches the site record and the log record as 0, and becomes -1
  // only when the log words are encoded below.
  run.sensor.Set(Q::Compaction, 0.0f, true, true);
  run.sensor.Set(Q::Temperature, 141.5f, true, true);
  run.sensor.Set(Q::Frequency, 42.25f, true, true);
  run.sensor.Set(Q::Amplitude, 3.46f, true, true);
  run.sensor.Set(Q::Speed, 1.75f, true, true);
  c.Reading();

  qelv_vesk::VeskMachinePosition site{};
  c.UpdateVeskMachineData(site);
  // Slots 4 to 8 of the site record and 0 to 4 of the log use this order: stiffness, temperature,
  // frequency, amplitude, speed. It is not the order of the buttons, where speed comes third, so
  // the two must not be mixed up.
  const float expected[5] = {0.0f, 141.5f, 42.25f, 3.46f, 1.75f};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(site.machineValues[4 + i], expected[i]) << i;

  mblog_Position log;
  c.OnDoMachineLogging(&log);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(log.componentAngles[i], static_cast<double>(expected[i])) << i;

  WORD words[5];
  c.EncodeLogAngles(&log, words);
  // The words drop the fraction: 141.5 becomes 141, 42.25 becomes 42 and 1.75 becomes 1. The
  // amplitude is taken in tenths first, so 3.46 becomes 34. The compaction of 0 is not above 0 and
  // is stored as -1.
  const std::int16_t stored[5] = {-1, 141, 42, 34, 1};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(static_cast<std::int16_t>(words[i]), stored[i]) << i;
}

TEST(AsphaltCompactor, LogWordsKeepIntegerPartsAndTenthsOfAMillimetre)
{
  CAsphaltCompactor compactor;
  // Encoding turns a value not above 0 into -1, cuts the others to whole numbers and holds them at
  // 32767, as with 1e9. A word of 0 therefore means a small positive value such as 0.5, not zero.
  // Decoding divides the amplitude by ten, so 3.46 goes out as 34 and returns as 3.4, but a stored
  // -1 comes back as -1 and not as -0.1.
  const struct {
    double values[5];
    std::int16_t words[5];
    double decoded[5];
  } cases[] = {
      {{55.9, 130.2, 41.0, 3.46, 2.7}, {55, 130, 41, 34, 2}, {55, 130, 41, 3.4, 2}},
      // Not above 0: -1, and -1 reads back as -1 (the amplitude too).
      {{0.0, -4.0, 0.0, 0.0, -1.0}, {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}},
      {{0.5, 1.0, 0.99, -2.0, 0.05}, {0, 1, 0, -1, 0}, {0, 1, 0, -1, 0}},
      {{1e9, 1.0, 1.0, 1.0, 1.0}, {32767, 1, 1, 10, 1}, {32767, 1, 1, 1.0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values[0]);
    mblog_Position record;
    for (int i = 0; i < 5; ++i)
      record.componentAngles[i] = c.values[i];
    WORD words[5];
    compactor.EncodeLogAngles(&record, words);
    mblog_Position back;
    compactor.DecodeLogAngles(&back, words);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(static_cast<std::int16_t>(words[i]), c.words[i]) << i;
      EXPECT_DOUBLE_EQ(back.componentAngles[i], c.decoded[i]) << i;
    }
  }
}

// The sensor reads its amplitude as a 32-bit number and the log keeps it in tenths of a
// millimetre: an amplitude of whole tenths is logged as those tenths, though the number it comes
// in lies a hair below many of them (0.7 mm reads as 0.699999988).
TEST(AsphaltCompactor, TheLogKeepsAnAmplitudeOfWholeTenthsAsItsTenths)
{
  // Cutting 0.699999988 × 10 straight to an integer would give 6, so the encoding has to allow for
  // the float's error. It must not round to the nearest tenth either: 0.75 stays 7 and 3.46 stays
  // 34.
  const struct {
    float amplitude;
    std::int16_t word;
  } cases[] = {{0.7f, 7}, {0.9f, 9}, {1.4f, 14}, {1.9f, 19}, {2.3f, 23}, {0.6f, 6}, {0.75f, 7}, {3.46f, 34}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amplitude);
    SensedCompactor run;
    run.sensor.Set(Q::Amplitude, c.amplitude, true, true);
    // The amplitude takes the full way through sensor, tracker, log record and words, because the
    // error comes from the sensor's float being widened to double. A double literal written into
    // the record would not show it.
    run.compactor->Reading();
    mblog_Position log;
    run.compactor->OnDoMachineLogging(&log);
    WORD words[5];
    run.compactor->EncodeLogAngles(&log, words);
    EXPECT_EQ(static_cast<std::int16_t>(words[3]), c.word);
    mblog_Position back;
    run.compactor->DecodeLogAngles(&back, words);
    EXPECT_NEAR(back.componentAngles[3], c.word / 10.0, 1e-12);
  }
}

TEST(AsphaltCompactor, TheBoundsTestComparesWithTheEnabledBounds)
{
  const auto record = [](bool bounds, bool lowerOn, double lower, bool upperOn, double upper, bool absolute) {
    XMLAsphaltCompactorQuantity q;
    q.hasBounds = bounds;
    q.lowerBoundEnabled = lowerOn;
    q.lowerBound = lower;
    q.upperBoundEnabled = upperOn;
    q.upperBound = upper;
    // Set for all the records, so that the cases differ in the switch itself and not in whether
    // the file has one.
    q.hasUseAbsoluteValue = true;
    q.useAbsoluteValue = absolute;
    return q;
  };
  // Bounds are inclusive: 10.0 and 20.0 pass, 9.9 and 20.1 fail. Without hasBounds nothing is
  // compared, and a disabled bound is skipped. The absolute-value switch adds a second test to the
  // plain one. With -3 to 4, the value 2 passes the plain test but fails because 2 is less than
  // |-3|, while 3.5 passes both. With just the upper bound 4, -4.5 fails because 4.5 is above 4,
  // though it passes when the switch is off.
  const struct {
    XMLAsphaltCompactorQuantity q;
    double value;
    bool inRange;
  } cases[] = {
      {record(false, true, 10, true, 20, false), 100.0, true},
      {record(true, true, 10, true, 20, false), 9.9, false},
      {record(true, true, 10, true, 20, false), 10.0, true},
      {record(true, true, 10, true, 20, false), 20.0, true},
      {record(true, true, 10, true, 20, false), 20.1, false},
      {record(true, false, 10, true, 20, false), -50.0, true},
      {record(true, true, 10, false, 20, false), 50.0, true},
      // With the absolute-value switch the magnitudes are compared as well.
      {record(true, true, -3, true, 4, true), 2.0, false},
      {record(true, true, -3, true, 4, true), 3.5, true},
      {record(true, true, -3, true, 4, false), 2.0, true},
      {record(true, true, 1, true, 4, true), -4.5, false},
      {record(true, false, 1, true, 4, true), -4.5, false},
      {record(true, false, 1, true, 4, false), -4.5, true},
      {record(true, true, -1, false, 4, true), -0.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.q.lowerBound << ".." << c.q.upperBound);
    EXPECT_EQ(AsphaltCompactorInRange(c.q, c.value), c.inRange);
  }
}

TEST(AsphaltCompactor, SensorSpeedIsPreferredToTheReceiversSpeed)
{
  SensedCompactor run;
  TestCompactor& c = *run.compactor;
  run.sensor.Set(Q::Speed, 2.0f, true, true);
  // Reading takes the sensor's speed, and the position pass after it must leave that alone. The
  // smoothed 0.2 is one sample, 0.1 × 2; a receiver speed of 0 mixed in by the pass would have
  // made it 0.18.
  c.Reading();
  c.OnPositionSensorChange();
  EXPECT_DOUBLE_EQ(c.Value(ACQ_SPEED), 2.0);
  EXPECT_NEAR(c.Smoothed(ACQ_SPEED), 0.2, 1e-7);

  // A sensor without speed leaves it to the receiver: a speed it cannot compute counts as 0.
  run.sensor.Set(Q::Speed, 5.0f, false, true);
  c.Reading();
  EXPECT_DOUBLE_EQ(c.Value(ACQ_SPEED), 2.0) << "an unsupported sensor speed is not read";
  // Now the receiver's 0 is taken as a good sample and replaces the raw value, and smoothing
  // carries on from the sensor's average: 0.9 × 0.2 + 0.1 × 0 = 0.18.
  c.OnPositionSensorChange();
  EXPECT_DOUBLE_EQ(c.Value(ACQ_SPEED), 0.0);
  EXPECT_TRUE(c.Good(ACQ_SPEED));
  EXPECT_NEAR(c.Smoothed(ACQ_SPEED), 0.18, 1e-7);
}

TEST(AsphaltCompactor, WithoutACompactionSensorOnlySpeedAndDirectionHaveReadings)
{
  auto file = CompactorFile(CompactorFileSpec());
  TestCompactor c(L"Roller 3", *file);
  c.UpdateParametersFromXML(*file);
  // Reading runs with no sensor attached and must leave the sensor's four quantities without a
  // good reading. Speed and direction come from the position pass further down.
  c.Reading();
  c.SetDirection(true);
  c.OnPositionSensorChange();
  for (int q : {ACQ_STIFFNESS, ACQ_TEMPERATURE, ACQ_FREQUENCY, ACQ_AMPLITUDE})
    EXPECT_FALSE(c.Good(q)) << q;
  EXPECT_TRUE(c.Good(ACQ_SPEED));
  EXPECT_TRUE(c.Good(ACQ_DIRECTION));
  EXPECT_DOUBLE_EQ(c.Value(ACQ_DIRECTION), 0.0) << "reversing: not forward";
  // The direction quantity is the reversing flag turned round, 1 for forwards and 0 for reversing,
  // and it is refreshed by the next position pass, not by SetDirection itself.
  c.SetDirection(false);
  c.OnPositionSensorChange();
  EXPECT_DOUBLE_EQ(c.Value(ACQ_DIRECTION), 1.0);
}

TEST(AsphaltCompactor, SensorDirectionDrivesOnlyTheReverseSwitch)
{
  SensedCompactor run;
  TestCompactor& c = *run.compactor;
  // The reverse switch counts as installed only while the sensor's direction is both supported and
  // valid, so it starts out as not installed.
  auto* reverse = dynamic_cast<CAsphaltCompactorReverseSwitch*>(c.Switch());
  ASSERT_NE(reverse, nullptr);
  EXPECT_FALSE(reverse->ReverseSwitchInstalled());

  // The steps build on one another, so their order matters. In the second the sensor says forward
  // but not validly, and the switch keeps the reversing state from the first. In the last it says
  // backwards without supporting it, and the switch keeps the forward state from the third.
  const struct {
    bool forward;
    bool supported;
    bool valid;
    bool installed;
    bool enabled;
  } steps[] = {
      {false, true, true, true, true},  // reversing, known
      {true, true, false, false, true}, // unknown: the state stays, the switch is not installed
      {true, true, true, true, false},  // forward again
      {false, false, true, false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.forward << s.supported << s.valid);
    run.sensor.SetForward(s.forward, s.supported, s.valid);
    c.Reading();
    EXPECT_EQ(reverse->ReverseSwitchInstalled(), s.installed);
    EXPECT_EQ(reverse->ReverseSwitchEnabled(), s.enabled);
    // No heading pass runs in this test, so the machine's own flag must stay false whatever the
    // switch says.
    EXPECT_FALSE(c.IsReversing()) << "the machine's flag is the heading calculation's";
    EXPECT_FALSE(c.Good(ACQ_DIRECTION)) << "the direction quantity follows the position passes";
  }

  // A new switch from the file keeps the state of an installed one.
  run.sensor.SetForward(false, true, true);
  c.Reading();
  // Reading the file again replaces the reverse switch, so it has to be fetched anew and the
  // pointer taken above must not be used from here on. The reversing state is carried over,
  // otherwise the machine would count as going forwards until the next valid direction.
  c.UpdateParametersFromXML(*run.file);
  auto* renewed = dynamic_cast<CAsphaltCompactorReverseSwitch*>(c.Switch());
  ASSERT_NE(renewed, nullptr);
  EXPECT_TRUE(renewed->ReverseSwitchEnabled());
}

TEST(AsphaltCompactor, ReversingReadsTheRearTemperatureWhenItIsThere)
{
  // The rear reading is taken when the machine reverses and that reading is both supported and
  // valid; failing any of the three, the front one is used. With neither valid the result is 0 and
  // not good, since the tracker has had no earlier value to keep.
  const struct {
    bool reversing;
    bool rearSupported;
    bool rearValid;
    bool frontValid;
    double value;
    bool good;
  } cases[] = {
      {false, true, true, true, 140.0, true}, {true, true, true, true, 120.0, true},
      {true, true, true, false, 120.0, true}, // the rear reading counts as valid
      {true, false, true, true, 140.0, true}, {true, true, false, true, 140.0, true},
      {true, true, false, false, 0.0, false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << t.reversing << t.rearSupported << t.rearValid << t.frontValid);
    SensedCompactor run;
    // The direction is set before Reading, which chooses between the two temperatures at that
    // moment.
    run.compactor->SetDirection(t.reversing);
    run.sensor.Set(Q::Temperature, 140.0f, true, t.frontValid);
    run.sensor.Set(Q::RearTemperature, 120.0f, t.rearSupported, t.rearValid);
    run.compactor->Reading();
    EXPECT_DOUBLE_EQ(run.compactor->Value(ACQ_TEMPERATURE), t.value);
    EXPECT_EQ(run.compactor->Good(ACQ_TEMPERATURE), t.good);
  }
}

TEST(AsphaltCompactor, AnInhibitedControlLoopIgnoresTheSensor)
{
  SensedCompactor run;
  // While the loop is inhibited, the reading of 80 must be dropped altogether, not put off or
  // averaged in.
  run.compactor->InhibitControlLoop(true);
  run.sensor.Set(Q::Compaction, 80.0f, true, true);
  run.compactor->Reading();
  EXPECT_FALSE(run.compactor->Good(ACQ_STIFFNESS));
  run.compactor->InhibitControlLoop(false);
  run.compactor->Reading();
  EXPECT_TRUE(run.compactor->Good(ACQ_STIFFNESS));
  // One sample gives 0.1 × 80 = 8. If the inhibited reading had also been counted, the result
  // would be 0.9 × 8 + 8 = 15.2.
  EXPECT_NEAR(run.compactor->Smoothed(ACQ_STIFFNESS), 8.0, 1e-9);
}

TEST(AsphaltCompactor, TheDisplayRangeReachesTheFile)
{
  auto file = CompactorFile(CompactorFileSpec());
  {
    TestCompactor c(L"Roller 3", *file);
    c.UpdateParametersFromXML(*file);
    c.DontSaveXML();
    c.SetDensityIndicatorDisplayRange(35.0);
    EXPECT_DOUBLE_EQ(c.GetDensityIndicatorDisplayRange(), 35.0);
    // BuildXML puts the range into the file. The first compactor then goes, so the second can know
    // 35 from the file alone.
    c.BuildXML(*file);
  }
  TestCompactor again(L"Roller 3", *file);
  again.UpdateParametersFromXML(*file);
  EXPECT_DOUBLE_EQ(again.GetDensityIndicatorDisplayRange(), 35.0);
  // The density indicator's range is kept with the stiffness quantity, and its has-flag must be
  // set along with the number.
  EXPECT_TRUE(again.CompactorRecord().quantities.at(ACQ_STIFFNESS).hasDisplayRange);
}

TEST(AsphaltCompactor, AMirroredCompactorTakesHeadingPositionAndDirectionFromTheSiteRecord)
{
  CAsphaltCompactor mirror;
  // Zeroed, so no status flag is set and the first update must read as going forwards.
  qelv_vesk::VeskMachinePosition record{};
  record.northing = 5000.0;
  record.easting = 2000.0;
  record.elevation = 100.0;
  // Slot 3 carries the heading in radians as a float, hence the wider tolerance of 1e-6 in the
  // checks.
  record.machineValues[3] = 1.25f;
  // The compaction values stand where another machine's arm angles would.
  for (int i = 4; i < 9; ++i)
    record.machineValues[i] = 77.0f;
  mirror.UpdateFromVeskMachineData(record);
  EXPECT_FALSE(mirror.IsReversing());
  EXPECT_NEAR(mirror.Bearing(), 1.25, 1e-6);
  // This bit of the status flags alone tells the mirror that the other machine is reversing.
  record.statusFlags = 0x8000;
  record.machineValues[3] = 7.0f;
  mirror.UpdateFromVeskMachineData(record);
  EXPECT_TRUE(mirror.IsReversing());
  // The heading is taken as it was sent. 7.0 is more than a full turn and is not brought back into
  // range, and reversing does not add half a turn, as the heading calculation of a real machine
  // may do.
  EXPECT_NEAR(mirror.Bearing(), 7.0, 1e-6);
}

} // namespace

namespace {

TEST(AsphaltCompactor, TheOptionsPageOffersTheHubAsSensorInput)
{
  CAsphaltCompactor compactor;
  // The page belongs to the caller, and a bare compactor without a file is enough to make it.
  std::unique_ptr<CMachineOptionsDlg> page(compactor.GetOptionsPage(L"GPS", SMP_BODY));
  ASSERT_NE(page, nullptr);
  const auto identifiers = [](const auto& entries) {
    std::vector<CString> out;
    for (const auto& e : entries)
      out.push_back(e.identifier);
    return out;
  };
  // The lists are compared in order. The hub is offered as an auxiliary system but not as a
  // position input, although a file that names it there is still honoured when the receiver is
  // made.
  EXPECT_EQ(identifiers(page->PositionInputs()),
            (std::vector<CString>{L"Hublen", L"Dostrel", L"Dostrel-UHF/SS"}));
  EXPECT_EQ(identifiers(page->AuxiliarySystems()),
            (std::vector<CString>{L"None", L"Dostrel-SLR4", L"Vendrak"}));
  ASSERT_EQ(page->ControlInterfaces().size(), 1u);
  EXPECT_EQ(page->ControlInterfaces()[0].identifier, L"None");
  // The single entry None must come with no flag set, so the page offers no control for this
  // machine.
  for (bool flag : page->ControlInterfaces()[0].flags)
    EXPECT_FALSE(flag);
  for (const auto& e : page->AuxiliarySystems())
    EXPECT_FALSE(e.text.IsEmpty()) << CStringA(e.identifier).GetString();
}

TEST(AsphaltCompactor, TheAsBuiltShapeIsTheFirstDrumsEdgeLine)
{
  CAsphaltCompactor bare;
  // Both vectors start filled, so the checks show that old contents are cleared and not added to.
  // The shapes are emptied even when the call returns false.
  std::vector<WORD> shapes{1, 2};
  std::vector<CGeoPoint> points(3);
  EXPECT_FALSE(bare.GetAsBuiltShapes(shapes, points, false, false)) << "no drum";
  EXPECT_TRUE(shapes.empty());

  auto file = CompactorFile(CompactorFileSpec());
  CAsphaltCompactor compactor(L"Roller 3", *file);
  compactor.UpdateParametersFromXML(*file);
  ASSERT_TRUE(compactor.GetAsBuiltShapes(shapes, points, false, false));
  EXPECT_EQ(shapes, std::vector<WORD>{16});
  // One shape with two points, the ends of the drum's edge. Their horizontal distance must equal
  // the drum's width, whatever way the machine is facing.
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(
      std::hypot(points[1].Easting() - points[0].Easting(), points[1].Northing() - points[0].Northing()),
      compactor.Implement()->Width(), 1e-9);
}

} // namespace

namespace {

TEST(AsphaltCompactor, TheReceiversButtonIsTheOneDefaultCombination)
{
  auto file = CompactorFile(CompactorFileSpec());
  TestCompactor compactor(L"Roller 3", *file);
  compactor.UpdateParametersFromXML(*file);
  // The list starts with an unrelated number, so the check on the combinations below also shows
  // that it does not turn up there.
  std::vector<unsigned> templateIds{901};
  compactor.AddButtonTemplate(nullptr, templateIds, true);
  CSensorButtonList* list = compactor.ButtonList();
  ASSERT_NE(list, nullptr);
  std::vector<unsigned> ids;
  list->Combinations(ids);
  EXPECT_EQ(ids, std::vector<unsigned>{CAsphaltCompactor::kComboReceiver});
  EXPECT_EQ(list->DefaultCombination(), CAsphaltCompactor::kComboReceiver);
  unsigned id = CAsphaltCompactor::kComboReceiver;
  std::vector<SensorButtonID> buttons;
  list->GetButtonList(id, buttons);
  ASSERT_EQ(buttons.size(), 1u);
  // The button carries the sensor's name, and that name is what ties it to the receiver: the
  // adjust dialog is looked up by the button's identifier. A renamed sensor therefore needs its
  // button built from the same name.
  EXPECT_EQ(buttons[0].identifier, compactor.PrimarySensor()->Name());
  EXPECT_EQ(buttons[0].mountPoint, SMP_BODY);
  EXPECT_TRUE(buttons[0].enabled);
  EXPECT_TRUE(buttons[0].is3D);
}

} // namespace
