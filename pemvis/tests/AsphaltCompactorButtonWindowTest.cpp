// The asphalt compactor button on the headless screen: which quantities take data, the face
// colour and warning text of out-of-limits quantities as the error display moves on, the
// quantity fields' widths with and without the radio icon, the unit drawn smaller at the right
// edge, the direction picture, and the machine's setters from a worker thread while the window's
// thread renders.
#include "pemvis/AsphaltCompactorButton.h"
#include "pemvis/AsphaltCompactorStrings.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/PemvisStrings.h"
#include "pemvis/tests/SensorTestSupport.h"

#include <memory>
#include <thread>

namespace compactortest {

using namespace sensortest;

bool Dark(COLORREF c)
{
  return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

// The rows [top, bottom) holding dark pixels in columns [left, right) of the face.
struct Rows {
  int top = -1;
  int bottom = -1;
  int Height() const { return top < 0 ? 0 : bottom - top; }
};
Rows DarkRows(VU21BitmapButton& b, int left, int right, int height)
{
  Rows rows;
  for (int y = 0; y < height; ++y)
    for (int x = left; x < right; ++x)
      if (Dark(BitmapPixel(b, x, y))) {
        if (rows.top < 0)
          rows.top = y;
        rows.bottom = y + 1;
        break;
      }
  return rows;
}

int CountColour(VU21BitmapButton& b, COLORREF colour, int left, int top, int right, int bottom)
{
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      n += BitmapPixel(b, x, y) == colour ? 1 : 0;
  return n;
}

// A compactor record showing `entries` (all enabled), stiffness in MN/m, temperature in °C.
XMLAsphaltCompactor Record(std::initializer_list<const wchar_t*> entries)
{
  XMLAsphaltCompactor record;
  for (const wchar_t* e : entries)
    record.buttonEntries.emplace_back(e, true);
  record.quantities.at(ACQ_STIFFNESS).inputUnits = UNITS_DENSITY_MN_PER_M;
  record.quantities.at(ACQ_STIFFNESS).displayUnits = UNITS_DENSITY_MN_PER_M;
  record.quantities.at(ACQ_TEMPERATURE).inputUnits = UNITS_TEMPERATURE_CELSIUS;
  record.quantities.at(ACQ_TEMPERATURE).displayUnits = UNITS_TEMPERATURE_CELSIUS;
  record.quantities.at(ACQ_FREQUENCY).inputUnits = UNITS_FREQUENCY_HERTZ;
  record.quantities.at(ACQ_FREQUENCY).displayUnits = UNITS_FREQUENCY_HERTZ;
  return record;
}

class CompactorButtonWindow : public SensorFixture {
protected:
  std::unique_ptr<CAsphaltCompactorButton> Make(int w, int h)
  {
    auto b = std::make_unique<CAsphaltCompactorButton>(Host(), Placeholder(10, 10, w, h));
    b->SetTickSource(m_clock.Source());
    Pump();
    return b;
  }

  // A receiver that works and a compaction sensor that reports.
  static void Working(CAsphaltCompactorButton& b)
  {
    b.UpdateCommsStatus(true);
    b.UpdatePosFix(0x1F, true);
    b.SetCompactionSensorOnline(true);
  }

  template <int Q>
  static void Feed(CAsphaltCompactorButton& b, typename StorageValueType<Q>::type v, bool inBounds)
  {
    b.SetDataValid<Q>(true);
    b.SetSupported<Q>(true);
    b.SetValue<Q>(v, inBounds);
  }

  void RenderAt(CSensorButton& b, DWORD at)
  {
    m_clock.Set(at);
    const unsigned before = b.RenderCount();
    b.Update();
    ASSERT_TRUE(PumpUntil([&] { return b.RenderCount() > before; }));
  }

  TestClock m_clock{1000000};
};

} // namespace compactortest

using compactortest::CompactorButtonWindow;
using compactortest::CountColour;
using compactortest::DarkRows;
using compactortest::Record;
using compactortest::Rows;
using sensortest::BitmapPixel;
using sensortest::Pump;

TEST_F(CompactorButtonWindow, OnlyShownQuantitiesTakeData)
{
  auto b = Make(300, 100);
  for (int q = ACQ_NONE; q <= ACQ_PASS_COUNT; ++q)
    EXPECT_FALSE(b->NeedsData(static_cast<AsphaltCompactorQuantity>(q))) << "before SetXML " << q;
  b->SetXML(Record({L"Stiffness", L"Temperature", L"Speed"}));
  EXPECT_EQ(b->DisplayList(), (std::vector<AsphaltCompactorQuantity>{ACQ_STIFFNESS, ACQ_TEMPERATURE}));
  for (int q = ACQ_NONE; q <= ACQ_PASS_COUNT; ++q)
    EXPECT_EQ(b->NeedsData(static_cast<AsphaltCompactorQuantity>(q)),
              q == ACQ_STIFFNESS || q == ACQ_TEMPERATURE)
        << q;
  // A value for a quantity not shown is dropped; a shown one is kept until the next SetXML.
  Feed<ACQ_SPEED>(*b, 12.0, false);
  Feed<ACQ_STIFFNESS>(*b, 20.0, true);
  EXPECT_EQ(b->FieldText(ACQ_STIFFNESS), L"20.0 MN/m");
  EXPECT_EQ(b->FieldText(ACQ_SPEED), L"");
  b->SetXML(Record({L"Stiffness"}));
  EXPECT_EQ(b->FieldText(ACQ_STIFFNESS), L"?");
  EXPECT_FALSE(b->NeedsData(ACQ_TEMPERATURE));
}

TEST_F(CompactorButtonWindow, OutOfLimitsTextsAlternateAndClear)
{
  auto b = Make(300, 100);
  b->SetXML(Record({L"Frequency", L"Temperature"}));
  Working(*b);
  Feed<ACQ_TEMPERATURE>(*b, 140.0, true);
  Feed<ACQ_FREQUENCY>(*b, 30.0, true);
  DWORD at = 2000000;
  RenderAt(*b, at);
  EXPECT_EQ(b->FaceColor(), GPS_GREEN);
  EXPECT_EQ(BitmapPixel(*b, 270, 8), GPS_GREEN);
  EXPECT_EQ(b->ErrorDisplayed(), ACQ_NONE);

  // Both out of limits: red, the smaller quantity's text first.
  Feed<ACQ_TEMPERATURE>(*b, 190.0, false);
  Feed<ACQ_FREQUENCY>(*b, 45.0, false);
  const DWORD start = at += 1000;
  RenderAt(*b, at);
  EXPECT_EQ(b->FaceColor(), GPS_RED);
  EXPECT_EQ(BitmapPixel(*b, 270, 8), GPS_RED);
  EXPECT_EQ(b->ErrorDisplayed(), ACQ_TEMPERATURE);
  EXPECT_TRUE(b->LastRenderShowedCompactorWarning());
  EXPECT_EQ(b->LastCompactorWarningID(), static_cast<UINT>(IDS_COMPACTOR_TEMPERATURE_OUT_OF_LIMITS));
  // The picture turn keeps the shown quantity; a picture more than 4 s after the turn began
  // asks the next render to move on.
  RenderAt(*b, start + 2500);
  EXPECT_FALSE(b->LastRenderShowedCompactorWarning());
  EXPECT_EQ(b->ErrorDisplayed(), ACQ_TEMPERATURE);
  RenderAt(*b, start + 4100);
  EXPECT_EQ(b->ErrorDisplayed(), ACQ_TEMPERATURE);
  RenderAt(*b, start + 4300);
  EXPECT_EQ(b->ErrorDisplayed(), ACQ_FREQUENCY);
  EXPECT_TRUE(b->LastRenderShowedCompactorWarning());
  EXPECT_EQ(b->LastCompactorWarningID(), static_cast<UINT>(IDS_COMPACTOR_FREQUENCY_OUT_OF_LIMITS));

  // Frequency back in limits while temperature is not: the display moves on only with the next
  // warning turn, to temperature. Temperature back too: cleared at the next render, green again.
  Feed<ACQ_FREQUENCY>(*b, 30.0, true);
  RenderAt(*b, start + 4500);
  EXPECT_EQ(b->ErrorDisplayed(), ACQ_FREQUENCY);
  RenderAt(*b, start + 8200); // a picture more than 4 s into the turn that began at +4100
  EXPECT_EQ(b->ErrorDisplayed(), ACQ_FREQUENCY);
  RenderAt(*b, start + 8400);
  EXPECT_EQ(b->ErrorDisplayed(), ACQ_TEMPERATURE);
  EXPECT_EQ(b->LastCompactorWarningID(), static_cast<UINT>(IDS_COMPACTOR_TEMPERATURE_OUT_OF_LIMITS));
  Feed<ACQ_TEMPERATURE>(*b, 140.0, true);
  RenderAt(*b, start + 8600);
  EXPECT_EQ(b->ErrorDisplayed(), ACQ_NONE);
  EXPECT_EQ(b->FaceColor(), GPS_GREEN);
  EXPECT_EQ(BitmapPixel(*b, 270, 8), GPS_GREEN);
}

TEST_F(CompactorButtonWindow, CompactionSensorOfflineIsRedWithItsText)
{
  auto b = Make(300, 100);
  b->SetXML(Record({L"Stiffness"}));
  Working(*b);
  b->SetCompactionSensorOnline(false);
  RenderAt(*b, 3000000);
  EXPECT_EQ(b->FaceColor(), GPS_RED);
  EXPECT_EQ(b->LastCompactorWarningID(), static_cast<UINT>(IDS_COMPACTOR_SENSOR_NOT_CONNECTED));
  EXPECT_EQ(PemvisString(IDS_COMPACTOR_SENSOR_NOT_CONNECTED), L"Compaction sensor is not connected");
}

TEST_F(CompactorButtonWindow, FieldsShareTheWidthAndSbasHasNoRadioIcon)
{
  const int w = 300;
  struct Case {
    CompactorPositionSensorType type;
    bool radioDrawn;
  };
  std::vector<CRect> fields[2];
  int i = 0;
  for (const Case c : {Case{CompactorPositionSensorType::RtkReceiver, true},
                       Case{CompactorPositionSensorType::SbasReceiver, false}}) {
    auto b = Make(w, 100);
    b->SetXML(Record({L"Stiffness", L"Temperature"}));
    b->SetPositionSensorType(c.type);
    Working(*b);
    RenderAt(*b, 4000000 + 1000 * i);
    fields[i] = b->LastFieldRects();
    ASSERT_EQ(fields[i].size(), 2u);
    const CRect& first = fields[i][0];
    const CRect& second = fields[i][1];
    const int pitch = (w - first.left - 60) / 2;
    EXPECT_EQ(second.left - first.left, pitch);
    EXPECT_EQ(first.right, first.left + pitch - 10);
    EXPECT_EQ(second.right, second.left + pitch - 10);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(first.bottom, 100);
    EXPECT_GT(first.left, 7) << "after the radio icon's place";
    // The radio icon stands between x = 2 and the first field.
    const int radioPixels = CountColour(*b, GPS_GREEN, 2, 10, first.left - 5, 90);
    const int area = (first.left - 7) * 80;
    if (c.radioDrawn)
      EXPECT_LT(radioPixels, area) << "radio icon drawn";
    else
      EXPECT_EQ(radioPixels, area) << "no radio icon";
    ++i;
  }
  EXPECT_EQ(fields[0], fields[1]) << "the radio icon's place stays";
}

TEST_F(CompactorButtonWindow, UnitStandsSmallerAtTheRightEdge)
{
  auto b = Make(300, 100);
  b->SetXML(Record({L"Stiffness"}));
  Working(*b);
  Feed<ACQ_STIFFNESS>(*b, 20.0, true);
  RenderAt(*b, 5000000);
  ASSERT_EQ(b->LastFieldRects().size(), 1u);
  const CRect field = b->LastFieldRects()[0];
  // The right 12 pixels of the field hold the unit's last letter; the number stands further left.
  const Rows unit = DarkRows(*b, field.right - 12, field.right, 100);
  const Rows number = DarkRows(*b, field.left, field.left + 40, 100);
  ASSERT_GT(unit.Height(), 0);
  ASSERT_GT(number.Height(), 0);
  EXPECT_LT(unit.Height() * 3, number.Height() * 2) << "the unit in half the point size";
  EXPECT_GT(unit.bottom, number.top + number.Height() / 2) << "lowered towards the number's base";
}

TEST_F(CompactorButtonWindow, DirectionDrawsItsPictureOrAQuestionMark)
{
  auto b = Make(300, 100);
  b->SetXML(Record({L"Direction"}));
  Working(*b);
  RenderAt(*b, 6000000);
  EXPECT_EQ(b->DirectionPicture(), 0u);
  ASSERT_EQ(b->LastFieldRects().size(), 1u);
  const CRect f = b->LastFieldRects()[0];
  EXPECT_EQ(CountColour(*b, RGB(0, 0, 255), f.left, f.top, f.right, f.bottom), 0);
  Feed<ACQ_DIRECTION>(*b, true, true);
  RenderAt(*b, 6001000);
  EXPECT_EQ(b->DirectionPicture(), static_cast<UINT>(IDB_COMPACTOR_DIRECTION_FORWARD));
  // Centred in the field, the rim see-through.
  const int cx = f.left + (f.Width() - 20) / 2;
  const int cy = f.top + (f.Height() - 20) / 2;
  EXPECT_EQ(BitmapPixel(*b, cx + 10, cy + 10), RGB(0, 0, 255));
  EXPECT_EQ(BitmapPixel(*b, cx, cy), GPS_GREEN);
  EXPECT_EQ(CountColour(*b, RGB(0, 0, 255), f.left, f.top, f.right, f.bottom), 18 * 18);
  Feed<ACQ_DIRECTION>(*b, false, true);
  RenderAt(*b, 6002000);
  EXPECT_EQ(BitmapPixel(*b, cx + 10, cy + 10), RGB(255, 0, 255));
}

TEST_F(CompactorButtonWindow, MachineSettersFromAWorkerWhileRendering)
{
  auto b = Make(300, 100);
  b->SetXML(Record({L"Stiffness", L"Direction"}));
  Working(*b);
  std::atomic<bool> done{false};
  std::thread machine([&] {
    for (int i = 0; i < 200; ++i) {
      if (b->NeedsData(ACQ_STIFFNESS)) {
        b->SetDataValid<ACQ_STIFFNESS>(true);
        b->SetSupported<ACQ_STIFFNESS>(true);
        b->SetValue<ACQ_STIFFNESS>(10.0 + i, i % 3 != 0);
      }
      b->SetDataValid<ACQ_DIRECTION>(true);
      b->SetSupported<ACQ_DIRECTION>(true);
      b->SetValue<ACQ_DIRECTION>(i % 2 == 0, true);
      b->SetValue<ACQ_SPEED>(1.0, false); // not shown: dropped
      b->SetCompactionSensorOnline(i % 5 != 0);
      b->UpdateLinkCorrectionAge(i % 12);
    }
    b->SetValue<ACQ_STIFFNESS>(42.0, true);
    b->SetCompactionSensorOnline(true);
    done = true;
  });
  DWORD at = 7000000;
  while (!done.load()) {
    m_clock.Set(at += 50);
    Pump();
  }
  machine.join();
  RenderAt(*b, at += 10000);
  RenderAt(*b, at += 1000);
  EXPECT_EQ(b->FieldText(ACQ_STIFFNESS), L"42.0 MN/m");
  EXPECT_EQ(b->DirectionPicture(), static_cast<UINT>(IDB_COMPACTOR_DIRECTION_REVERSE));
  EXPECT_EQ(b->ErrorDisplayed(), ACQ_NONE);
  EXPECT_EQ(b->FaceColor(), GPS_GREEN);
}
