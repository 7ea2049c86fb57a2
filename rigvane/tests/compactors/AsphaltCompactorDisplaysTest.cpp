// The compactor's displays: the receiver's status button is the compactor's, found through the
// machine's buttons and given the record; each reading reaches the button once (its flags and its
// smoothed value, one render each), the overview with its in-range state and the density
// indicator with the stiffness record, quantities the displays do not show reach neither; the
// status event passes the sensor's online state.
#include "rigvane/tests/compactors/AsphaltCompactorTestSupport.h"

#include "pemrin/DensityIndicatorButton.h"
#include "pemrin/DensityOverviewRenderer.h"
#include "pemrin/QuantityUnits.h"
#include "pemvis/AsphaltCompactorButton.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace compactor_displays_test {
namespace {

using compactortest::CompactorFile;
using compactortest::CompactorFileSpec;
using compactortest::ScriptedCompactionSensor;
using compactortest::TestCompactor;
using Q = vendrak::CAsphaltCompactionSensor;

// The compactor's status button, counting the renders it asks for instead of posting them.
class CountingButton : public CAsphaltCompactorButton {
public:
  using CAsphaltCompactorButton::CAsphaltCompactorButton;
  std::atomic<int> renders{0};

protected:
  void RequestRender() override { ++renders; }
};

// The compactor whose receiver makes counting buttons.
class DisplayCompactor : public TestCompactor {
public:
  using TestCompactor::TestCompactor;
  CAsphaltCompactorButton* MakeCompactorButton(CWnd* parent, UINT id) override
  {
    made = new CountingButton(parent, id);
    return made;
  }
  CountingButton* made = nullptr;
};

// The receiver's button as the views ask for it: the machine's one combination, its one button
// (the receiver keeps it).
CSensorButton* ReceiverButton(DisplayCompactor& compactor)
{
  std::vector<unsigned> templateIds{901};
  compactor.AddButtonTemplate(nullptr, templateIds, true);
  CSensorButtonList* list = compactor.ButtonList();
  if (!list)
    return nullptr;
  unsigned id = CAsphaltCompactor::kComboReceiver;
  std::vector<SensorButtonID> buttons;
  list->GetButtonList(id, buttons);
  return buttons.size() == 1 ? compactor.FindSensorButton(buttons[0]) : nullptr;
}

class CompactorDisplays : public viewtest::HostedViewTest {
protected:
  void SetUp() override
  {
    viewtest::HostedViewTest::SetUp();
    file = CompactorFile(CompactorFileSpec());
    compactor = std::make_unique<DisplayCompactor>(L"Roller 3", *file);
    compactor->UpdateParametersFromXML(*file);
  }
  void TearDown() override
  {
    compactor.reset();
    viewtest::HostedViewTest::TearDown();
  }
  // The button shows stiffness and temperature, the overview stiffness; stiffness is out of range
  // above 10.
  void ShowStiffnessAndTemperature()
  {
    record = compactor->CompactorRecord();
    for (auto& [name, enabled] : record.buttonEntries)
      enabled = name == L"Stiffness" || name == L"Temperature";
    for (auto& [name, enabled] : record.overlayEntries)
      enabled = name == L"Stiffness";
    XMLAsphaltCompactorQuantity& stiffness = record.quantities[ACQ_STIFFNESS];
    stiffness.hasBounds = true;
    stiffness.upperBoundEnabled = true;
    stiffness.upperBound = 10.0;
    AsphaltCompactorXMLHandler::Modify(file.get(), record);
    compactor->UpdateParametersFromXML(*file);
    compactor->SetCompactionSensor(&sensor, false);
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<DisplayCompactor> compactor;
  ScriptedCompactionSensor sensor;
  XMLAsphaltCompactor record;
};

TEST_F(CompactorDisplays, TheReceiversButtonIsTheCompactorsAndShowsTheEnabledEntries)
{
  CSensorButton* button = ReceiverButton(*compactor);
  ASSERT_NE(button, nullptr);
  auto* status = dynamic_cast<CAsphaltCompactorButton*>(button);
  ASSERT_NE(status, nullptr) << "the receiver made the compactor's button";
  EXPECT_EQ(status, compactor->made);
  // A new machine's record: only Speed enabled on the button.
  EXPECT_EQ(status->DisplayList(), std::vector<AsphaltCompactorQuantity>{ACQ_SPEED});
  EXPECT_TRUE(status->NeedsData(ACQ_SPEED));
  EXPECT_FALSE(status->NeedsData(ACQ_STIFFNESS));
}

TEST_F(CompactorDisplays, EachReadingReachesTheButtonAndTheOverviewOnceWithItsSmoothedValueAndRange)
{
  ShowStiffnessAndTemperature();
  auto* button = dynamic_cast<CountingButton*>(ReceiverButton(*compactor));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->DisplayList(), (std::vector<AsphaltCompactorQuantity>{ACQ_STIFFNESS, ACQ_TEMPERATURE}));
  CDensityOverviewRenderer* overview = compactor->GetDensityOverviewRenderer();
  ASSERT_NE(overview, nullptr);

  // A button fed by hand what each reading should give: the smoothed values and their ranges.
  CountingButton reference(nullptr, 0);
  reference.SetXML(record);
  struct Reading {
    const char* label;
    float stiffness;
    bool valid;
    double smoothed;
    bool inRange;
  };
  const Reading readings[] = {
      {"first good reading", 80.0f, true, 8.0, true},
      {"second, past the upper bound", 80.0f, true, 15.2, false},
      {"invalid: the value stays", 999.0f, false, 15.2, false},
  };
  double temperature = 0.0;
  for (const Reading& r : readings) {
    SCOPED_TRACE(r.label);
    sensor.Set(Q::Compaction, r.stiffness, true, r.valid);
    sensor.Set(Q::Temperature, 130.0f, true, true);
    sensor.Set(Q::Frequency, 40.0f, true, true); // on neither display
    const int before = button->renders.load();
    compactor->Reading();
    // Stiffness and temperature: their valid and supported flags and their value, once each.
    EXPECT_EQ(button->renders.load() - before, 6);

    temperature = 0.9 * temperature + 0.1 * 130.0;
    reference.SetDataValid<ACQ_STIFFNESS>(r.valid);
    reference.SetSupported<ACQ_STIFFNESS>(true);
    reference.SetValue<ACQ_STIFFNESS>(r.smoothed, r.inRange);
    reference.SetDataValid<ACQ_TEMPERATURE>(true);
    reference.SetSupported<ACQ_TEMPERATURE>(true);
    reference.SetValue<ACQ_TEMPERATURE>(temperature, true);
    EXPECT_EQ(button->FieldText(ACQ_STIFFNESS), reference.FieldText(ACQ_STIFFNESS));
    EXPECT_EQ(button->FieldText(ACQ_TEMPERATURE), reference.FieldText(ACQ_TEMPERATURE));

    // The overview's stiffness turns red while out of range (what it shows for an invalid
    // reading is its own).
    if (r.valid) {
      drawtest::Canvas canvas(300, 400, RGB(0, 128, 0));
      overview->Render(*canvas.Dc(), CRect(0, 0, 300, 400));
      EXPECT_EQ(canvas.Count(RGB(255, 0, 0)) > 0, !r.inRange);
    }
  }

  // The status event hands over the sensor's online state: one render, no reading.
  const int before = button->renders.load();
  const double smoothed = compactor->Smoothed(ACQ_STIFFNESS);
  sensor.online = false;
  compactor->EventOccurred(compactor->StatusEvent());
  EXPECT_EQ(button->renders.load() - before, 1);
  EXPECT_EQ(compactor->Smoothed(ACQ_STIFFNESS), smoothed);
  compactor->SetCompactionSensor(nullptr, false);
}

TEST_F(CompactorDisplays, APositionPassShowsTheReceiversSpeedOnceWhenTheSensorHasNone)
{
  CSensorButton* found = ReceiverButton(*compactor);
  auto* button = dynamic_cast<CountingButton*>(found);
  ASSERT_NE(button, nullptr);
  compactor->SetCompactionSensor(&sensor, false);
  // The sensor reports no speed: the position pass takes the receiver's (0 without a fix).
  sensor.Set(Q::Speed, 0.0f, false, false);
  const int before = button->renders.load();
  compactor->OnPositionSensorChange();
  EXPECT_EQ(button->renders.load() - before, 3) << "speed's two flags and its value";
  EXPECT_TRUE(compactor->Good(ACQ_SPEED));
  // A sensor that reports speed keeps the receiver's out of it.
  sensor.Set(Q::Speed, 2.5f, true, true);
  compactor->Reading();
  const int afterReading = button->renders.load();
  compactor->OnPositionSensorChange();
  EXPECT_EQ(button->renders.load(), afterReading);
  EXPECT_DOUBLE_EQ(compactor->Value(ACQ_SPEED), 2.5);
  compactor->SetCompactionSensor(nullptr, false);
}

TEST_F(CompactorDisplays, TheDensityIndicatorTakesTheStiffnessRecordAndEachSmoothedReading)
{
  // The stiffness in range from 50 to 100.
  record = compactor->CompactorRecord();
  XMLAsphaltCompactorQuantity& stiffness = record.quantities[ACQ_STIFFNESS];
  stiffness.hasBounds = true;
  stiffness.lowerBoundEnabled = true;
  stiffness.lowerBound = 50.0;
  stiffness.upperBoundEnabled = true;
  stiffness.upperBound = 100.0;
  AsphaltCompactorXMLHandler::Modify(file.get(), record);
  compactor->UpdateParametersFromXML(*file);
  compactor->SetCompactionSensor(&sensor, false);

  // The bar where the views place it, drawn when the test asks.
  CWnd* place = new CWnd;
  ASSERT_TRUE(Host(place, 80, 400));
  constexpr COLORREF kFace = RGB(40, 40, 40), kBelow = RGB(0, 0, 255), kInRange = RGB(153, 255, 0);
  CDensityIndicatorButton bar(frame, 4321, CQuantityUnits::Instance(), 0, 100, kFace, V21_TRANSPARENT_COLOR,
                              RGB(255, 255, 255), false);
  DWORD ticks = 0;
  bar.SetTickSource([&] { return ticks; });
  compactor->SetDensityIndicatorButton(&bar);
  const int x = bar.Rect().Width() / 2, y = bar.Rect().Height() / 2 - 20; // above the pointer
  const auto shown = [&] {
    ticks += 1000;
    bar.Draw(false);
    return viewtest::FacePixel(bar, x, y);
  };

  // The first reading of 80 smooths to 8: the bar lies wholly below the lower bound.
  sensor.Set(Q::Compaction, 80.0f, true, true);
  compactor->Reading();
  EXPECT_EQ(shown(), kBelow);
  // Eleven more smooth it to 57.4, within the bounds.
  for (int i = 0; i < 11; ++i)
    compactor->Reading();
  EXPECT_NEAR(compactor->Smoothed(ACQ_STIFFNESS), 80.0 * (1.0 - std::pow(0.9, 12)), 1e-9);
  EXPECT_EQ(shown(), kInRange);
  // An invalid reading: no data on the bar.
  sensor.Set(Q::Compaction, 80.0f, true, false);
  compactor->Reading();
  EXPECT_EQ(shown(), kFace);
  compactor->SetDensityIndicatorButton(static_cast<CDensityIndicatorButton*>(nullptr));
  compactor->SetCompactionSensor(nullptr, false);
}

} // namespace
} // namespace compactor_displays_test
