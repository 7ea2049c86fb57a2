// The dual paver's error text (stations that came online or went offline in the last two
// seconds of the machine's clock, the prism separation error) and the swap to the standby
// stations.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "pemrin/QuantityUnits.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace pavertest;

// Builds, through MakePaverFromFile, a paver with five total stations of which P and S are named
// as the active pair. A, B and C are left over as spares, so they are the ones that can appear in
// a notice or take over in a swap. The mount stays at the spec's default, under which the
// secondary name is honoured as well.
MadePaver TervascPaver()
{
  PaverFileSpec spec;
  spec.sensorFamily = L"TotalStation";
  spec.positionInput = L"Dostrel-SLR4";
  spec.stations = {{L"P"}, {L"S"}, {L"A"}, {L"B"}, {L"C"}};
  spec.hasTervasc = true;
  spec.tervasc.PrimaryLPSName = L"P";
  spec.tervasc.SecondaryLPSName = L"S";
  return MakePaverFromFile(spec);
}

// Each case fills the paver's online and offline times by hand and compares the whole message, so
// separators and group order count too: names are joined by ", " and the online group comes before
// the offline one.
TEST(DualPaverStatus, StationNoticesLastTwoSeconds)
{
  struct Case {
    const char* label;
    // Ticks in milliseconds by station name. A station a case does not name keeps the tick 0
    // written in the loops below.
    std::map<CString, unsigned> online, offline;
    const wchar_t* expected;
  };
  // Large enough that a tick of 0 is 50 seconds old and gives no notice. With a clock of 1500 the
  // zeroed stations would lie inside the two-second window and be listed in each case.
  const DWORD now = 50000;
  // The window excludes its end: 1999 ms ago is shown, 2000 ms ago is not. A station with both a
  // recent online and a recent offline tick is dropped from both groups. In the mixed case C came
  // online 5000 ms ago, which is too old, so only its offline tick from 100 ms ago counts.
  const Case cases[] = {
      {"1999 ms ago", {{L"A", now - 1999}}, {}, L"A: Now Online"},
      {"2000 ms ago", {{L"A", now - 2000}}, {}, L""},
      {"the active stations are not listed", {{L"P", now}, {L"S", now}}, {}, L""},
      {"the same ones both ways", {{L"A", now - 10}}, {{L"A", now - 5}}, L""},
      {"two online, one offline", {{L"A", now - 10}, {L"B", now - 20}, {L"C", now - 5000}}, {{L"C", now - 100}},
       L"A, B: Now Online, C: Now Offline"},
      {"offline only", {}, {{L"B", now - 1}}, L"B: Now Offline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared before the paver, so it is destroyed after it; the paver is given the clock's
    // address and must not outlast it.
    PaverClock clock;
    auto made = TervascPaver();
    clock.tick = now;
    made.paver->SetEventClock(&clock);
    // Binding by reference writes the zeros into the paver's own map. Whatever times the
    // construction left there are wiped, so the message depends on the case alone.
    for (auto& [name, tick] : made.paver->OnlineTimes())
      tick = 0;
    for (auto& [name, tick] : made.paver->OfflineTimes())
      tick = 0;
    for (const auto& [name, tick] : c.online)
      made.paver->OnlineTimes()[name] = tick;
    for (const auto& [name, tick] : c.offline)
      made.paver->OfflineTimes()[name] = tick;
    EXPECT_EQ(made.paver->GetErrorMessage(), CString(c.expected));
    made.paver->SetEventClock(nullptr);
  }
}

// The separation error has the lower rank: a current station notice replaces it in the text
// although the error flag stays set.
TEST(DualPaverStatus, PrismSeparationErrorIsShownWithoutNotices)
{
  PaverClock clock;
  auto made = TervascPaver();
  clock.tick = 50000;
  made.paver->SetEventClock(&clock);
  made.paver->SetPrismSeparationError(true);
  EXPECT_EQ(made.paver->GetErrorMessage(), CString(L"Prism Separation Error"));
  // 50000 - 49000 = 1000 ms, inside the two-second window.
  made.paver->OnlineTimes()[L"A"] = 49000;
  EXPECT_EQ(made.paver->GetErrorMessage(), CString(L"A: Now Online"));
  made.paver->SetEventClock(nullptr);
}

// The three stages share one paver and build on each other: the second swap expects the secondary
// that the first one installed, so their order cannot be changed.
TEST(DualPaverStatus, SwapTakesOverFromStationsInStandby)
{
  auto made = TervascPaver();
  TestPaver& paver = *made.paver;
  mc::CLPS* p = paver.LPSByName().at(L"P");
  mc::CLPS* s = paver.LPSByName().at(L"S");
  // The primary station is not in standby: nothing changes on its side.
  paver.SwapActivePositionSensors();
  // Stations are cast to CPositionSensor because the paver hands out its active sensors as that
  // base; both sides of the comparison then have the same pointer type.
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(p));
  EXPECT_EQ(paver.SecondaryLPS(), static_cast<CPositionSensor*>(s));
  EXPECT_FALSE(paver.ControlLoopInhibited());

  // The secondary was taken over: the first station out of standby that is not the primary.
  paver.SetStandby(s, true);
  // A and C are still in standby and P is already the primary, so B is the one station that can
  // take the secondary place.
  paver.SetStandby(paver.LPSByName().at(L"B"), false);
  paver.SwapActivePositionSensors();
  mc::CLPS* b = paver.LPSByName().at(L"B");
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(p));
  EXPECT_EQ(paver.SecondaryLPS(), static_cast<CPositionSensor*>(b));
  EXPECT_EQ(paver.Secondary(), static_cast<CPositionSensor*>(b));
  EXPECT_FALSE(b->IsPrimary());
  // 6 is the mount position of a right-side sensor; the spare takes on the side of the station it
  // replaces.
  EXPECT_EQ(b->MountPosition(), 6);

  // Checked before the second swap, so that the later expectation of a cleared flag shows a change
  // and not a flag that was never set.
  EXPECT_TRUE(p->IsPrimary());
  // Then the primary: A (out of standby) takes over, with the new secondary as its auxiliary.
  paver.SetStandby(p, true);
  // B is out of standby too but already serves as the secondary, so the primary place has to go to
  // A and not to B.
  paver.SetStandby(paver.LPSByName().at(L"A"), false);
  paver.SwapActivePositionSensors();
  mc::CLPS* a = paver.LPSByName().at(L"A");
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(a));
  EXPECT_EQ(paver.Primary(), static_cast<CPositionSensor*>(a));
  EXPECT_TRUE(a->IsPrimary());
  // The station taken over from is no longer flagged primary.
  EXPECT_FALSE(p->IsPrimary());
  // The new primary must point at B, the current secondary, and not at S, which was the
  // auxiliary's station when the paver was built.
  EXPECT_EQ(a->GetAuxiliaryLPS(), static_cast<CPositionSensor*>(b));
}

// Without station names from a Tervasc record each side has its own standby station, and the swap
// exchanges main and standby within the side instead of searching a list of spares.
TEST(DualPaverStatus, SwapExchangesMainAndStandbyStations)
{
  PaverFileSpec spec;
  spec.sensorFamily = L"TotalStation";
  spec.mount = SMP_DUAL_SENSORS;
  auto made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  // Neither main station is in standby yet, so this swap has to leave the left one as the primary.
  paver.SwapActivePositionSensors();
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(paver.LeftTS()));
  // Both sides are flagged before one single swap, which must therefore exchange the primary and
  // the secondary in the same call.
  paver.SetStandby(paver.LeftTS(), true);
  paver.SetStandby(paver.RightTS(), true);
  paver.SwapActivePositionSensors();
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(paver.LeftStandbyTS()));
  EXPECT_EQ(paver.Primary(), static_cast<CPositionSensor*>(paver.LeftStandbyTS()));
  EXPECT_EQ(paver.SecondaryLPS(), static_cast<CPositionSensor*>(paver.RightStandbyTS()));
  EXPECT_EQ(paver.Secondary(), static_cast<CPositionSensor*>(paver.RightStandbyTS()));
  EXPECT_FALSE(paver.ControlLoopInhibited());
}

// A station at a place the test sets, with the transition correction the test sets.
class PlacedStation : public CKorvelmMC {
public:
  PlacedStation(const CString& name, CXMLMachineFile& file) : CKorvelmMC(name, file, nullptr) {}
  // Reports success each time with the stored point, so a separation check works on exact
  // coordinates and not on instrument data.
  bool GetPosition(CGeoPoint& out) override
  {
    out = position;
    return true;
  }
  double GetTransitionEastingCorrection() override { return east; }
  double GetTransitionNorthingCorrection() override { return north; }
  CGeoPoint position{0.0, 0.0, 0.0};
  // Zero by default, so a case that sets no correction tests the distance alone.
  double east = 0.0, north = 0.0;
};

// Two conditions must hold together: the distance between the prisms differs from the 3 m spacing
// by at most 0.25 m, and neither station's transition correction exceeds half the spacing, 1.5 m.
// A failed check also raises the error flag and stops both controls.
TEST(DualPaverStatus, PrismSeparationPassesUpToItsToleranceAndHalfTheSpacing)
{
  // A 3 m screed without sensor offsets: the prisms stand 3 m apart; the tolerance is 0.25 m.
  struct Case {
    const char* label;
    // Distance between the prisms, the primary's easting correction and the secondary's northing
    // correction, all in metres.
    double separation, primaryEast, secondaryNorth;
    bool passes;
  };
  // 3.25, 2.75 and 1.5 are exact in binary, so the limits themselves can be tested for equality
  // and 1e-9 beyond them must fail. Corrections of 1.5 on both stations pass together, which shows
  // that each is held against the limit by itself and they are not added up.
  const Case cases[] = {
      {"the screed's spacing", 3.0, 0.0, 0.0, true},
      {"off by the tolerance", 3.25, 0.0, 0.0, true},
      {"off by more", 3.25 + 1e-9, 0.0, 0.0, false},
      {"short by more", 2.75 - 1e-9, 0.0, 0.0, false},
      {"a correction of half the spacing", 3.0, 1.5, 1.5, true},
      {"the primary's correction over it", 3.0, 1.5 + 1e-9, 0.0, false},
      {"the secondary's correction over it", 3.0, 0.0, 1.5 + 1e-9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new paver for each case, so the error flag and the counted stops start afresh.
    auto made = TervascPaver();
    TestPaver& paver = *made.paver;
    RecordingGPlus* controller = paver.UseRecordingGPlus(*made.file);
    // These stations are locals declared after the paver and are destroyed before it. That is why
    // the case ends by setting the active stations back to null.
    PlacedStation primary(L"Left Prism", *made.file), secondary(L"Right Prism", *made.file);
    paver.UseActiveStations(&primary, &secondary);
    paver.SetPrismTolerance(0.25);
    paver.Screed()->SetWidth(3.0);
    CGeoPoint reference(1000.0, 2000.0, 50.0);
    // The distance is measured from the reference passed to the check, not from the primary
    // station's own position, which stays at the origin here. Only the second coordinate differs,
    // so a separation of 3.25 puts the prism at 2003.25 and the distance is exactly 3.25.
    secondary.position = CGeoPoint(1000.0, 2000.0 + c.separation, 50.0);
    primary.east = c.primaryEast;
    secondary.north = c.secondaryNorth;
    EXPECT_EQ(paver.CheckPrismSeparation(reference, true, true), c.passes);
    EXPECT_EQ(paver.PrismSeparationError(), !c.passes);
    // A failed check stops elevation and steering once each; a passed one sends no stop.
    EXPECT_EQ(controller->elevationStops, c.passes ? 0 : 1);
    EXPECT_EQ(controller->steeringStops, c.passes ? 0 : 1);
    paver.UseActiveStations(nullptr, nullptr);
  }
}

TEST(DualPaverStatus, PrismSeparationIsCheckedOnlyWithTwoValidStations)
{
  auto made = TervascPaver();
  TestPaver& paver = *made.paver;
  RecordingGPlus* controller = paver.UseRecordingGPlus(*made.file);
  PlacedStation primary(L"Left Prism", *made.file), secondary(L"Right Prism", *made.file);
  paver.UseActiveStations(&primary, &secondary);
  CGeoPoint reference(1000.0, 2000.0, 50.0);
  secondary.position = CGeoPoint(1000.0, 2010.0, 50.0); // far off the spacing
  // Raised by hand, so that a skipped check can be seen to clear it.
  paver.SetPrismSeparationError(true);
  // The prisms are 10 m apart, which fails below when both stations are valid. A true result here
  // therefore means the distance was not judged, not that it was accepted.
  EXPECT_TRUE(paver.CheckPrismSeparation(reference, true, false));
  EXPECT_TRUE(paver.CheckPrismSeparation(reference, false, true));
  // The error of an earlier check is cleared.
  EXPECT_FALSE(paver.PrismSeparationError());
  EXPECT_EQ(controller->elevationStops, 0);
  // The same positions with both stations valid: this shows that the validity flags alone made the
  // earlier calls pass.
  EXPECT_FALSE(paver.CheckPrismSeparation(reference, true, true));
  paver.UseActiveStations(nullptr, nullptr);
}

// Follows the texts through three updates of one paver: nothing to report, an insert ahead, and
// the blanking update. Expected numbers are formatted by the same units object, so the test holds
// in whatever units are set.
TEST(DualPaverStatus, StatusTexts)
{
  auto made = MakePaverFromFile(PaverFileSpec{});
  TestPaver& paver = *made.paver;
  CQuantityUnits* units = CQuantityUnits::Instance();
  ASSERT_NE(units, nullptr);
  wchar_t buffer[65];

  paver.DoMachineTextUpdate(false);
  CDualPaver::StatusTexts texts = paver.PaverTexts();
  double slope = 0.0;
  paver.Screed()->GetCrossSlope(slope);
  EXPECT_EQ(texts.designSlope, CString(L"D") + units->FormatGrade(slope, 1, buffer, 65));
  // No thickness control with receivers, and no inserts.
  EXPECT_EQ(texts.leftThickness, CString(L" ?"));
  EXPECT_EQ(texts.rightThickness, CString(L" ?"));
  EXPECT_EQ(texts.insertDistance, CString(L" ?"));

  paver.SetInsertPoints({{10.0, 1}, {20.0, 2}});
  // The first step finds its place and sends nothing, so the callback may be empty. At station 12,
  // with the stationing, the next insert is the one at 20, which leaves the 8.0 expected below.
  paver.InserterStep(12.0, false, [](std::uint8_t) {});
  paver.DoMachineTextUpdate(false);
  EXPECT_EQ(paver.PaverTexts().insertDistance,
            CString(L"== ") + units->FormatVDistance(8.0, units->VDistPrecision(), buffer, 65));

  // Passing true blanks the texts, even the insert distance, although the insert at 20 is still
  // ahead.
  paver.DoMachineTextUpdate(true);
  texts = paver.PaverTexts();
  EXPECT_TRUE(texts.designSlope.IsEmpty());
  EXPECT_TRUE(texts.leftThickness.IsEmpty());
  EXPECT_TRUE(texts.insertDistance.IsEmpty());
}

// With thickness control (the thickness sensor input) each side's text is its 2D sensor's
// thickness offset; without it both are unknown, whatever the 2D sensors hold.
TEST(DualPaverStatus, ThicknessTextsAreTheSides2DSensorsOffsets)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  ASSERT_NE(units, nullptr);
  wchar_t buffer[65];
  // The result is held in a CString of its own, because the next call writes to the same buffer.
  const auto vertical = [&](double value) {
    return CString(units->FormatVDistance(value, units->VDistPrecision(), buffer, 65));
  };
  // Both runs differ in the sensor input alone; controller, 2D source and offsets are the same, so
  // the change in the texts comes from the input.
  for (const wchar_t* input : {L"Quolvern", L"GPS"}) {
    SCOPED_TRACE(CStringA(input).GetString());
    PaverFileSpec spec;
    spec.sensorFamily = input;
    spec.controlType = L"Wirtgen";
    spec.hasPaver = true;
    // Source2D has to repeat the control type, otherwise the paver has no 2D elevation interface
    // and the assertion below ends the test.
    spec.paver.Source2D = L"Wirtgen";
    auto made = MakePaverFromFile(spec);
    TestPaver& paver = *made.paver;
    ASSERT_NE(paver.ElevationControl2D(), nullptr);
    C2DElevationSensor* left = paver.ElevationControl2D()->GetElevationSensor(SMP_IMPLEMENT_LEFT);
    C2DElevationSensor* right = paver.ElevationControl2D()->GetElevationSensor(SMP_IMPLEMENT_RIGHT);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Different sizes and opposite signs, so that texts given to the wrong side would be noticed.
    left->SetThicknessOffsetDirect(0.012);
    right->SetThicknessOffsetDirect(-0.034);
    paver.DoMachineTextUpdate(false);
    const CDualPaver::StatusTexts texts = paver.PaverTexts();
    const bool thickness = CString(input) == L"Quolvern";
    ASSERT_EQ(paver.CanDoThicknessControl(), thickness);
    if (thickness) {
      EXPECT_EQ(texts.leftThickness, vertical(left->ThicknessOffset()));
      EXPECT_EQ(texts.rightThickness, vertical(right->ThicknessOffset()));
      // Makes sure the two offsets do not round to the same text; if they did, the two comparisons
      // above could not tell left from right.
      EXPECT_NE(texts.leftThickness, texts.rightThickness);
    } else {
      EXPECT_EQ(texts.leftThickness, CString(L" ?"));
      EXPECT_EQ(texts.rightThickness, CString(L" ?"));
    }
  }
}

} // namespace
