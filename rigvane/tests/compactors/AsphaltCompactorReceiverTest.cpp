// The compactor's receiver side: the receiver button's own adjust dialog and its end, and the
// heading pass's reversing rules (a sensor that tells it, the reverse switch the compaction
// sensor drives, the simulator, a turn of the travelled bearing), each machine keeping its own
// last bearing.
#include "rigvane/tests/compactors/AsphaltCompactorTestSupport.h"

#include "dovrel/dialogs/AsphaltCompactorAdjustDlg.h"
#include "dovrel/propulsion/AsphaltCompactorReverseSwitch.h"
#include "pemvis/SensorButton.h"
#include "rigvane/tests/support/MachineGuidanceTestSupport.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace compactor_receiver_test {
namespace {

using compactortest::CompactorFile;
using compactortest::CompactorFileSpec;
using compactortest::ScriptedCompactionSensor;
using compactortest::TestCompactor;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTight = 1e-9;

// A position sensor that also answers the simulator's reversing.
class HeadingSensor : public rigvanetest::ScriptedPositionSensor {
public:
  HeadingSensor() : ScriptedPositionSensor(SMP_BODY) {}
  bool SimReversing() override { return simReversing; }
  bool simReversing = false;
};

// A reverse switch that leaves reversing to a position sensor able to tell it.
class SensorDecidesSwitch : public rigvanetest::ScriptedReverseSwitch {
public:
  using ScriptedReverseSwitch::ScriptedReverseSwitch;
  bool PositionSensorReversing() override { return true; }
};

// The compactor with its receiver and reverse switch swappable for the tests' own, put back
// before it goes.
class HeadingCompactor : public TestCompactor {
public:
  using TestCompactor::TestCompactor;
  ~HeadingCompactor() override { Restore(); }
  void UseSensor(CPositionSensor* sensor)
  {
    if (!m_ownSensor)
      m_ownSensor = m_primarySensor;
    m_primarySensor = sensor;
  }
  void UseSwitch(CReverseSwitch* reverse)
  {
    if (!m_ownSwitch)
      m_ownSwitch = m_reverseSwitch;
    m_reverseSwitch = reverse;
  }
  void Restore()
  {
    if (m_ownSensor)
      m_primarySensor = m_ownSensor;
    if (m_ownSwitch)
      m_reverseSwitch = m_ownSwitch;
    m_ownSensor = nullptr;
    m_ownSwitch = nullptr;
  }
  CPathCalc& Path() { return m_path; }
  using TestCompactor::SetSimulatorActive;
  CAsphaltCompactorReverseSwitch* CompactorSwitch() { return m_compactorReverseSwitch; }

private:
  CPositionSensor* m_ownSensor = nullptr;
  CReverseSwitch* m_ownSwitch = nullptr;
};

class CompactorHeading : public testing::Test {
protected:
  void SetUp() override
  {
    file = CompactorFile(CompactorFileSpec());
    compactor = std::make_unique<HeadingCompactor>(L"Roller 3", *file);
    compactor->UpdateParametersFromXML(*file);
    compactor->UseSensor(&sensor);
    compactor->SetDirection(false);
  }
  void TearDown() override { compactor.reset(); }
  // One heading pass with the travelled bearing at `bearing`.
  void Pass(double bearing)
  {
    compactor->Path().SetBearing(bearing);
    compactor->CalcHeading(0.01);
  }

  std::unique_ptr<CXMLMachineFile> file;
  HeadingSensor sensor;
  std::unique_ptr<HeadingCompactor> compactor;
};

TEST_F(CompactorHeading, ASensorTheSwitchLeavesItToDecidesReversingAndTheHeadingStays)
{
  SensorDecidesSwitch reverse(*file);
  reverse.engaged = false;
  compactor->UseSwitch(&reverse);
  sensor.determinesReversing = true;
  for (bool reversing : {true, false, true}) {
    SCOPED_TRACE(reversing);
    sensor.reversing = reversing;
    Pass(0.4);
    EXPECT_EQ(compactor->IsReversing(), reversing);
    EXPECT_NEAR(compactor->Bearing(), 0.4, kTight) << "the sensor's answer turns nothing";
  }
  // A sensor that cannot tell leaves it to the switch.
  sensor.determinesReversing = false;
  reverse.engaged = false;
  Pass(0.4);
  EXPECT_FALSE(compactor->IsReversing());
}

TEST_F(CompactorHeading, TheCompactionSensorsDirectionReversesThroughTheSwitchForADirectHeadingOnly)
{
  auto* hub = new ScriptedCompactionSensor;
  compactor->SetCompactionSensor(hub, true);
  ASSERT_NE(compactor->CompactorSwitch(), nullptr);
  const struct {
    const char* label;
    bool forward;
    std::optional<double> sensorHeading; // a receiver heading makes the heading indirect
    double follow;
    bool reversing;
    double heading;
  } cases[] = {
      {"backwards, travelled bearing", false, std::nullopt, 1.0, true, 0.4 + kPi},
      {"forwards again", true, std::nullopt, 1.0, false, 0.4},
      {"backwards, switch not followed", false, std::nullopt, 0.0, false, 0.4},
      {"backwards, receiver heading", false, 1.1, 1.0, false, 1.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    compactor->SetDirection(false);
    compactor->SetReversingSettings(kPi / 2, c.follow);
    sensor.heading = c.sensorHeading;
    hub->SetForward(c.forward, true, true);
    compactor->Reading();
    ASSERT_TRUE(compactor->CompactorSwitch()->ReverseSwitchInstalled());
    EXPECT_EQ(compactor->CompactorSwitch()->ReverseSwitchEnabled(), !c.forward);
    Pass(0.4);
    EXPECT_EQ(compactor->IsReversing(), c.reversing);
    EXPECT_NEAR(compactor->Bearing(), geo_normalised_bearing(c.heading), kTight);
    double drumHeading = 0.0;
    ASSERT_TRUE(compactor->Implement()->GetHeading(drumHeading));
    EXPECT_NEAR(drumHeading, geo_normalised_bearing(c.heading), kTight)
        << "the first drum takes the machine heading";
  }
}

TEST_F(CompactorHeading, WithoutASwitchTheSimulatorDecides)
{
  compactor->SetSimulatorActive(true);
  for (bool reversing : {true, false}) {
    sensor.simReversing = reversing;
    Pass(0.4);
    EXPECT_EQ(compactor->IsReversing(), reversing);
  }
  compactor->SetSimulatorActive(false);
}

TEST_F(CompactorHeading, ATurnOfTheTravelledBearingBeyondTheThresholdTogglesReversing)
{
  // Degrees of travelled bearing, pass by pass, and the flag after each.
  const struct {
    double degrees;
    bool reversing;
  } passes[] = {{10, false}, {60, false}, {170, true}, {180, true}, {350, false}, {300, false}, {100, true}};
  Pass(0.0);
  ASSERT_FALSE(compactor->IsReversing()) << "the first pass has no earlier bearing to turn from";
  for (const auto& p : passes) {
    SCOPED_TRACE(p.degrees);
    const double bearing = p.degrees * kPi / 180.0;
    Pass(bearing);
    EXPECT_EQ(compactor->IsReversing(), p.reversing);
    EXPECT_NEAR(compactor->Bearing(), p.reversing ? geo_normalised_bearing(bearing + kPi) : bearing, kTight);
  }

  // A second compactor turns from its own last bearing, not this one's.
  HeadingSensor other;
  auto otherFile = CompactorFile(CompactorFileSpec());
  HeadingCompactor second(L"Roller 4", *otherFile);
  second.UpdateParametersFromXML(*otherFile);
  second.UseSensor(&other);
  second.Path().SetBearing(300 * kPi / 180.0);
  second.CalcHeading(0.01);
  EXPECT_FALSE(second.IsReversing());
  // A threshold above the turn lets it pass: 100 to 260 degrees keeps the flag.
  compactor->SetReversingSettings(kPi * 0.9, 1.0);
  Pass(260 * kPi / 180.0);
  EXPECT_TRUE(compactor->IsReversing());
}

// ---- The receiver's adjust dialog ----

TEST(CompactorAdjustDialog, TheReceiversButtonOpensTheCompactorsDialogAndItsEndDeletesIt)
{
  auto file = CompactorFile(CompactorFileSpec());
  TestCompactor compactor(L"Roller 3", *file);
  compactor.UpdateParametersFromXML(*file);
  CNoSensorButton receiver(nullptr, 0);
  receiver.SetIdentifier(L"Body");
  CSensorAdjustDlg* dialog = nullptr;
  ASSERT_TRUE(compactor.GetSensorAdjustDialog(&receiver, &dialog, nullptr, 15011));
  auto* adjust = dynamic_cast<CAsphaltCompactorAdjustDlg*>(dialog);
  ASSERT_NE(adjust, nullptr);
  EXPECT_EQ(adjust->Implement(), compactor.Implement()) << "made on the first drum";
  EXPECT_TRUE(compactor.AdjustOpen());
  compactor.EndSensorAdjust(&receiver, dialog);
  EXPECT_FALSE(compactor.AdjustOpen());

  // A button no sensor of the compactor stands behind takes the machine's answer: none.
  CNoSensorButton stray(nullptr, 0);
  stray.SetIdentifier(L"Implement Right");
  EXPECT_FALSE(compactor.GetSensorAdjustDialog(&stray, &dialog, nullptr, 15011));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_FALSE(compactor.GetSensorAdjustDialog(nullptr, &dialog, nullptr, 15011));
  EXPECT_FALSE(compactor.AdjustOpen());

  // A dialog left open goes with the compactor (the sanitiser run sees no leak).
  ASSERT_TRUE(compactor.GetSensorAdjustDialog(&receiver, &dialog, nullptr, 15011));
}

} // namespace
} // namespace compactor_receiver_test
