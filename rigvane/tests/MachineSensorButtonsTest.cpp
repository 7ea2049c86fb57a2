// The machine's sensor buttons: the combinations it offers, the switch of the machine and its
// sensors to a combination, the buttons asked of the sensors, the adjust dialogs routed to them
// and the operator's set points stored into the active preset. The GNSS simulator is the primary
// sensor, mounted on "Implement Left"; two 2D elevation sensors sit on the implement's sides and
// real slope sensors on the implement and the body.
#include "rigvane/tests/support/MachineSensorButtonsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace machine_sensor_buttons_test {
namespace {

using namespace rigvanetest;

// A whole machine with its sensors; one per case of a table.
struct SensorButtonsRig {
  // Builds the rig in dependency order: the receiver's record first, then the machine and the
  // simulator that are constructed on the same file, then the sensors, and the parent window last.
  // The input name decides which combinations the list offers: with L"None" no slope combination
  // is held and the default is 13010, with the default argument it is 13005.
  explicit SensorButtonsRig(const CString& sensorInput = L"Kordel")
  {
    XMLGPS gps;
    gps.Name = L"Body";
    // The mount point, not the sensor's name, is what the receiver's button answers to: the tests
    // look it up by the identifier "Implement Left", while "Body" is the name under which the
    // simulator is constructed.
    gps.MountedOn = L"Implement Left";
    file->CreateRecord(gps);
    machine = std::make_unique<SensorButtonsMachine>(L"Test", *file);
    machine->SetSensorInput(sensorInput);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    CGeoPoint start(1000.0, 2000.0, 30.0);
    simulator = std::make_unique<MachineGPSSimulator>(
        L"Body", *file, machine->PositionEvent(), start, std::vector<CPositionSensorSimulator*>{}, false,
        CGPS::ButtonFactory{},
        [this](CGPS*, CGPS*, CImplement* forImplement, CWnd*, UINT) -> CSensorAdjustDlg* {
          // Keeps the implement the factory was called with, so that a test can compare it with
          // the one the machine assigns to this receiver.
          gpsDialogImplement = forImplement;
          return new RequestingAdjustDlg(false, false, forImplement);
        },
        seams);
    // The second argument makes the sensor the primary one. Tests later pass the machine's null
    // sensor in the same way to take the receiver out of that role.
    machine->AddPositionSensor(simulator.get(), true);
    implement = std::make_unique<SendingImplement>(*file);
    implement->SetCrossSlopeSensor(&crossSlope);
    implement->SetMainSlopeSensor(&mainSlope);
    machine->SetImplementForTest(implement.get());
    machine->SetBodySlopeSensors(&bodyCross, &bodyMain);
    // Left comes before right. The machine gets plain pointers to members of the rig, so the rig
    // has to outlive its use of them.
    machine->ElevationSensors2D() = {&left2D, &right2D};
    parent = windows.Make();
    // MM_SENSORS_CHANGED is counted on this window, so the machine must be attached to it before a
    // test switches combinations.
    machine->Attach(parent);
  }
  ~SensorButtonsRig()
  {
    // The buttons go while the sensors that made them still exist, and the machine goes before the
    // implement, the simulator and the sensors, to which it was given bare pointers.
    machine->DeleteSensorButtons();
    machine.reset();
  }

  // What the guidance screen does once it exists: a one-button template, then the two-button
  // template that populates the combinations.
  void Populate()
  {
    // The control ids show up again in the button lists: a one-button combination gets 500, a
    // two-button one gets 501 on the left and 502 on the right. It is the final true that
    // populates the list; with false the template is only added.
    machine->AddButtonTemplate(parent, 500u);
    std::vector<unsigned> pair{501, 502};
    machine->AddButtonTemplate(parent, pair, true);
  }
  size_t SensorsChangedPosts()
  {
    // Posted messages are counted once they are delivered, hence the pump first. The count is a
    // running total since the rig was made, not the number since the last call.
    windows.Pump();
    return windows.Count(parent, MM_SENSORS_CHANGED);
  }
  std::vector<unsigned> Combinations()
  {
    std::vector<unsigned> ids;
    machine->ButtonList()->Combinations(ids);
    return ids;
  }
  SensorButtonID Id(const wchar_t* identifier, SensorMountPoint point, bool second = false)
  {
    // Fills in only what a lookup needs. A caller that describes a 3D button sets is3D itself
    // afterwards, as AddFamilyCombinations does.
    SensorButtonID id;
    id.identifier = identifier;
    id.mountPoint = point;
    id.secondButton = second;
    return id;
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  MachineClock clock;
  MachineWindows windows;
  CWnd* parent = nullptr;
  // Members are destroyed from the bottom up, so the clock, the windows, this file and the sensors
  // declared above the machine are still there when the simulator, the implement and the machine
  // go. Keep that order when adding members.
  std::unique_ptr<CXMLMachineFile> file = PlainMachineFile();
  ButtonSlopeSensor crossSlope{L"Cross"};
  ButtonSlopeSensor mainSlope{L"Main", SLOPE_AXIS_MAIN};
  ButtonSlopeSensor bodyCross{L"Body Cross"};
  ButtonSlopeSensor bodyMain{L"Body Main", SLOPE_AXIS_MAIN};
  ButtonElevationSensor left2D{SMP_IMPLEMENT_LEFT};
  ButtonElevationSensor right2D{SMP_IMPLEMENT_RIGHT};
  std::unique_ptr<SendingImplement> implement;
  std::unique_ptr<MachineGPSSimulator> simulator;
  // Stays null until the receiver is asked for its adjust dialog.
  CImplement* gpsDialogImplement = nullptr;
  std::unique_ptr<SensorButtonsMachine> machine;
};

// A family's combinations besides the base's: the 3D slope with a 2D elevation on either side,
// and the 3D slope on the left with a 3D elevation on the right.
void AddFamilyCombinations(SensorButtonsRig& rig)
{
  // To be called before Populate, as the tests here do, so that the extra combinations are in
  // place when the list is filled.
  SensorButtonID left2D = rig.Id(L"2DSensor", SMP_IMPLEMENT_LEFT);
  SensorButtonID right2D = rig.Id(L"2DSensor", SMP_IMPLEMENT_RIGHT);
  SensorButtonID slope = rig.Id(L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE);
  slope.is3D = true;
  // The identifier names the sensor and the mount point names the side its button takes, so the
  // receiver mounted on the left can stand on the right: 13008 is slope on the left, this button
  // on the right.
  SensorButtonID gps = rig.Id(L"Implement Left", SMP_IMPLEMENT_RIGHT);
  gps.is3D = true;
  rig.machine->extraCombinations = {
      {13020, {left2D, slope}}, {13021, {slope, right2D}}, {13008, {slope, gps}}};
}

TEST(MachineSensorButtons, TheBaseCombinationsFollowTheSensorInput)
{
  // L"None" leaves out each combination with a slope side (13005, 13006, 13015, 13016, 13017) and
  // is the only input here that offers the single-button 13010. An empty input gives the same list
  // as L"Kordel". The order of the ids is compared too.
  const struct {
    const wchar_t* input;
    unsigned defaultCombination;
    std::vector<unsigned> combinations;
  } cases[] = {
      {L"None", 13010, {13010, 13013, 13018, 13019}},
      {L"Kordel", 13005, {13005, 13006, 13013, 13015, 13016, 13017, 13018, 13019}},
      {L"", 13005, {13005, 13006, 13013, 13015, 13016, 13017, 13018, 13019}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.input).GetString());
    SensorButtonsRig rig(c.input);
    rig.Populate();
    EXPECT_TRUE(rig.machine->ButtonsPopulated());
    EXPECT_EQ(rig.machine->DefaultCombination(), c.defaultCombination);
    EXPECT_EQ(rig.machine->ButtonList()->DefaultCombination(), c.defaultCombination);
    EXPECT_EQ(rig.Combinations(), c.combinations);
    // No current combination yet: the default is taken, and that is no change.
    EXPECT_EQ(rig.machine->CurrentCombination(), c.defaultCombination);
    // Checked after CurrentCombination was read, because that read is what settles on the default;
    // it must neither save nor notify the window.
    EXPECT_EQ(rig.machine->saves.load(), 0);
    EXPECT_EQ(rig.SensorsChangedPosts(), 0u);
  }
}

TEST(MachineSensorButtons, EveryCombinationNamesItselfInTheStringTable)
{
  // In each name the part before the colon is the left side and the part after it the right side,
  // which matches the side predicates: 13020 is 2D elevation on the left and 3D slope on the
  // right.
  const struct {
    unsigned id;
    const wchar_t* name;
  } cases[] = {
      {13005, L"Elevation : Cross Slope (3D)"},
      {13006, L"Cross Slope : Elevation (3D)"},
      {13007, L"Elevation : Elevation (3D)"},
      {13008, L"Slope (3D) : Elevation (3D)"},
      {13009, L"Elevation (3D) : Slope (3D)"},
      {13010, L"3D Elevation only"},
      {13013, L"Elevation : Elevation (2D)"},
      {13014, L"Elevation(2D) : Thickness"},
      {13015, L"Elevation : Slope (2D)"},
      {13016, L"Slope : Elevation (2D)"},
      {13017, L"Slope : Slope (2D)"},
      {13018, L"Elevation (3D) : Elevation (2D)"},
      {13019, L"Elevation (2D) : Elevation (3D)"},
      {13020, L"Elevation (2D) : Slope (3D)"},
      {13021, L"Slope (3D) : Elevation (2D)"},
      {13022, L"Slope (3D) : Thickness"},
      {13023, L"Thickness : Slope (3D)"},
      {14006, L"Slope (2D) : Thickness"},
      {14062, L"Thickness : Elevation(2D)"},
      {14064, L"Thickness : Slope (2D)"},
  };
  for (const auto& c : cases) {
    CString name;
    // A missing string makes LoadString return false. The checks don't stop the loop, so one run
    // reports every id that has no text or a different one.
    EXPECT_TRUE(name.LoadString(c.id)) << c.id;
    EXPECT_EQ(name, CString(c.name)) << c.id;
  }
}

TEST(MachineSensorButtons, CombinationsHoldThePrimarySensorsButtonOnTheirSides)
{
  // The L"None" input is needed because 13010 is not offered with the rig's default input.
  SensorButtonsRig rig(L"None");
  rig.Populate();
  const struct {
    unsigned combination;
    std::vector<std::pair<CString, SensorMountPoint>> buttons;
    std::vector<unsigned> controls;
    bool is3D;
  } cases[] = {
      // The only one-button combination takes the one-button template; the primary sensor's
      // own mount point ("Implement Left") is its place.
      {13010, {{L"Implement Left", SMP_IMPLEMENT_LEFT}}, {500}, true},
      {13013, {{L"2DSensor", SMP_IMPLEMENT_LEFT}, {L"2DSensor", SMP_IMPLEMENT_RIGHT}}, {501, 502}, false},
      {13018,
       {{L"Implement Left", SMP_IMPLEMENT_LEFT}, {L"2DSensor", SMP_IMPLEMENT_RIGHT}},
       {501, 502},
       true},
      {13019,
       {{L"2DSensor", SMP_IMPLEMENT_LEFT}, {L"Implement Left", SMP_IMPLEMENT_RIGHT}},
       {501, 502},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combination);
    unsigned id = c.combination;
    std::vector<SensorButtonID> buttons;
    ASSERT_EQ(rig.machine->ButtonList()->GetButtonList(id, buttons), rig.parent);
    // The sizes must agree before the loop, which indexes the expected buttons and controls by the
    // position in the returned list.
    ASSERT_EQ(buttons.size(), c.buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i].identifier, c.buttons[i].first);
      EXPECT_EQ(buttons[i].mountPoint, c.buttons[i].second);
      EXPECT_EQ(buttons[i].controlId, c.controls[i]);
    }
    // Only the left button's flag is compared. 13018 has the receiver on the left and gives true;
    // 13019 has it on the right behind a 2D sensor and gives false.
    EXPECT_EQ(buttons.front().is3D, c.is3D);
  }
}

TEST(MachineSensorButtons, ComboIDChangeSavesAndPostsOnlyWhenTheCombinationChanges)
{
  SensorButtonsRig rig;
  rig.Populate();
  SensorButtonsMachine& m = *rig.machine;
  // Reading the current combination settles the default before the steps start, so the counts
  // below begin from 13005 with nothing saved.
  ASSERT_EQ(m.CurrentCombination(), 13005u);

  // The steps run in order on one machine, and saves and posts are running totals. From 13005,
  // asking for 13013 makes them 1. Asking for 4242, which the list lacks, falls back to 13005;
  // that is a change from 13013, so they become 2.
  const struct {
    const char* what;
    unsigned asked;
    unsigned current;
    int saves;
    size_t posts;
  } steps[] = {
      {"the same again", 13005, 13005, 0, 0},   {"0 is the default, already current", 0, 13005, 0, 0},
      {"another held one", 13013, 13013, 1, 1}, {"one the list does not hold", 4242, 13005, 2, 2},
      {"0 from another", 0, 13005, 2, 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    m.ComboIDChange(s.asked);
    EXPECT_EQ(m.CurrentCombination(), s.current);
    EXPECT_EQ(m.saves.load(), s.saves);
    EXPECT_EQ(rig.SensorsChangedPosts(), s.posts);
  }
}

TEST(MachineSensorButtons, ComboSwapSidesSwapsTheSlopeSide)
{
  // The result tells whether the combination is one that can be mirrored, not whether anything
  // changed: 13017 has a slope on both sides, so it returns true, stays 13017 and saves nothing.
  // 13005 returns false although one of its sides is a slope.
  const struct {
    unsigned from;
    bool swapped;
    unsigned to;
  } cases[] = {
      {13015, true, 13016}, {13016, true, 13015},  {13020, true, 13021},  {13021, true, 13020},
      {13017, true, 13017}, {13013, false, 13013}, {13005, false, 13005},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    SensorButtonsRig rig;
    AddFamilyCombinations(rig);
    rig.Populate();
    // Setting the combination directly neither saves nor posts, so the single save and post
    // counted below come from the swap alone.
    rig.machine->SetCurrentCombination(c.from);
    EXPECT_EQ(rig.machine->ComboSwapSides(), c.swapped);
    EXPECT_EQ(rig.machine->CurrentCombination(), c.to);
    const bool changed = c.from != c.to;
    EXPECT_EQ(rig.machine->saves.load(), changed ? 1 : 0);
    EXPECT_EQ(rig.SensorsChangedPosts(), changed ? 1u : 0u);
  }
}

TEST(MachineSensorButtons, SidePredicatesFollowTheCurrentCombination)
{
  // slope 3D left/right, slope 2D left/right, elevation 2D left/right, elevation 3D left/right,
  // 3D slope.
  const struct {
    // Has3DSlope is narrower than the two 3D slope predicates together: 13005 and 13006 have a 3D
    // slope side yet report false, while 13008, 13009 and 13020 to 13023 report true. 13010
    // answers false everywhere, even though its one button is an elevation.
    unsigned id;
    bool s3L, s3R, s2L, s2R, e2L, e2R, e3L, e3R, has3D;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},     {13005, 0, 1, 0, 0, 0, 0, 1, 0, 0},
      {13006, 1, 0, 0, 0, 0, 0, 0, 1, 0}, {13007, 0, 0, 0, 0, 0, 0, 1, 1, 0},
      {13008, 1, 0, 0, 0, 0, 0, 0, 1, 1}, {13009, 0, 1, 0, 0, 0, 0, 1, 0, 1},
      {13010, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {13013, 0, 0, 0, 0, 1, 1, 0, 0, 0},
      {13014, 0, 0, 0, 0, 1, 0, 0, 0, 0}, {13015, 0, 0, 0, 1, 1, 0, 0, 0, 0},
      {13016, 0, 0, 1, 0, 0, 1, 0, 0, 0}, {13017, 0, 0, 1, 1, 0, 0, 0, 0, 0},
      {13018, 0, 0, 0, 0, 0, 1, 1, 0, 0}, {13019, 0, 0, 0, 0, 1, 0, 0, 1, 0},
      {13020, 0, 1, 0, 0, 1, 0, 0, 0, 1}, {13021, 1, 0, 0, 0, 0, 1, 0, 0, 1},
      {13022, 1, 0, 0, 0, 0, 0, 0, 0, 1}, {13023, 0, 1, 0, 0, 0, 0, 0, 0, 1},
      {14006, 0, 0, 1, 0, 0, 0, 0, 0, 0}, {14062, 0, 0, 0, 0, 0, 1, 0, 0, 0},
      {14064, 0, 0, 0, 1, 0, 0, 0, 0, 0},
  };
  // The rig is left unpopulated on purpose of the table: SetCurrentCombination takes ids the list
  // doesn't hold, such as 14006 or 0, and the predicates depend on nothing but the id just set.
  // That also lets one rig serve all rows.
  SensorButtonsRig rig;
  SensorButtonsMachine& m = *rig.machine;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    m.SetCurrentCombination(c.id);
    EXPECT_EQ(m.Slope3DOnLeft(), c.s3L);
    EXPECT_EQ(m.Slope3DOnRight(), c.s3R);
    EXPECT_EQ(m.Slope2DOnLeft(), c.s2L);
    EXPECT_EQ(m.Slope2DOnRight(), c.s2R);
    EXPECT_EQ(m.Elevation2DOnLeft(), c.e2L);
    EXPECT_EQ(m.Elevation2DOnRight(), c.e2R);
    EXPECT_EQ(m.Elevation3DOnLeft(), c.e3L);
    EXPECT_EQ(m.Elevation3DOnRight(), c.e3R);
    EXPECT_EQ(m.Has3DSlope(), c.has3D);
    // The predicates without a dimension are true for either kind of slope on that side.
    EXPECT_EQ(m.SlopeOnLeft(), c.s2L || c.s3L);
    EXPECT_EQ(m.SlopeOnRight(), c.s2R || c.s3R);
  }
}

TEST(MachineSensorButtons, ComboIDChangeSetsWhatTheImplementAndItsSlopeSensorsDo)
{
  // send mode: 0 all, 1 slope only, 2 elevation only.
  const struct {
    // The pair elevationOnly is left then right and marks the side the receiver's elevation is on:
    // 13018 gives {true, false}, 13019 {false, true}. The slope is negated for 13021 and 13008,
    // the rows with a receiver slope on the left; 13006 has its 3D slope there as well but is not
    // negated.
    unsigned combination;
    bool in2D;
    int sendMode;
    std::pair<bool, bool> elevationOnly;
    bool negate;
    int crossMode;
    bool slopes2D;
  } cases[] = {
      {13005, false, 0, {false, false}, false, CSlopeSensor::MODE_SLOPE, false},
      {13006, false, 0, {false, false}, false, CSlopeSensor::MODE_SLOPE, false},
      {13013, true, 0, {false, false}, false, CSlopeSensor::MODE_SLOPE, false},
      {13015, true, 0, {false, false}, false, CSlopeSensor::MODE_SLOPE, true},
      {13016, true, 0, {false, false}, false, CSlopeSensor::MODE_SLOPE, true},
      {13017, true, 1, {false, false}, false, CSlopeSensor::MODE_SLOPE, true},
      {13018, false, 2, {true, false}, false, CSlopeSensor::MODE_SLOPE, false},
      {13019, false, 2, {false, true}, false, CSlopeSensor::MODE_SLOPE, false},
      // A 3D slope from the receiver: the cross-slope sensor shows the receiver's slope.
      {13020, false, 1, {false, false}, false, CSlopeSensor::MODE_GPS, false},
      {13021, false, 1, {false, false}, true, CSlopeSensor::MODE_GPS, false},
      {13008, false, 0, {false, false}, true, CSlopeSensor::MODE_GPS, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combination);
    // A new rig for each row, because the modes are kept in the sensors and the implement, and the
    // text updates and 2D modes are recorded as histories that would carry over.
    SensorButtonsRig rig;
    AddFamilyCombinations(rig);
    rig.Populate();
    // Heading and design slopes start away from zero, and are set before the switch, so that a
    // reset to 0.0 in 2D can be told from a value that was never set.
    rig.machine->SetHeading(1.25);
    rig.implement->SetDesignSlopes(0.02, -0.03);
    rig.machine->ComboIDChange(c.combination);
    ASSERT_EQ(rig.machine->CurrentCombination(), c.combination);
    EXPECT_EQ(rig.machine->In2DMode(), c.in2D);
    EXPECT_EQ(rig.implement->In2DMode(), c.in2D);
    EXPECT_EQ(rig.implement->SendMode(), c.sendMode);
    // The pair means something only in the elevation-only mode; in the other rows the table entry
    // is a filler.
    if (c.sendMode == 2) {
      EXPECT_EQ(rig.implement->elevationOnly, c.elevationOnly);
    }
    EXPECT_EQ(rig.implement->GetNegateDeltaSlope(), c.negate);
    EXPECT_EQ(rig.crossSlope.SlopeModeValue(), c.crossMode);
    // All four slope sensors follow the slope side, not the machine's 2D mode: 13013 puts the
    // machine in 2D but has no slope side, so they stay out of it, while 13015, 13016 and 13017
    // switch them.
    for (ButtonSlopeSensor* sensor : {&rig.crossSlope, &rig.mainSlope, &rig.bodyCross, &rig.bodyMain})
      EXPECT_EQ(sensor->Is2DMode(), c.slopes2D) << CStringA(sensor->Name()).GetString();
    // In 2D the heading is no longer known and the texts say so.
    EXPECT_EQ(rig.machine->Heading(), c.in2D ? 0.0 : 1.25);
    // ...nor are the design slopes the implement reports without its slope sensors.
    EXPECT_EQ(rig.implement->DesignMainSlope(), c.in2D ? 0.0 : 0.02);
    EXPECT_EQ(rig.implement->DesignCrossSlope(), c.in2D ? 0.0 : -0.03);
    EXPECT_EQ(rig.machine->textUpdates, c.in2D ? std::vector<bool>{true} : std::vector<bool>{});
    // Neither 2D sensor measures thickness: both leave their thickness mode.
    EXPECT_EQ(rig.left2D.modes2D.back(), false);
    EXPECT_EQ(rig.right2D.modes2D.back(), false);
  }
}

TEST(MachineSensorButtons, TheSwitchAndTheStoredSetPointRunUnderTheEventProcessingLock)
{
  SensorButtonsRig rig;
  rig.Populate();
  SensorButtonsMachine& m = *rig.machine;
  std::vector<bool> passCouldStart;
  // The two hooks run in the middle of the machine's own work and note whether an event pass could
  // start at that moment. False means the lock is held there.
  m.onTextUpdate = [&] { passCouldStart.push_back(m.PassCouldStart()); };
  rig.left2D.onOffsetRead = [&] { passCouldStart.push_back(m.PassCouldStart()); };

  m.ComboIDChange(13013); // a 2D combination updates the texts in the middle of the switch
  CSensorButton* left = m.FindSensorButton(rig.Id(L"2DSensor", SMP_IMPLEMENT_LEFT));
  ASSERT_NE(left, nullptr);
  // The first flag asks for the set points to be stored, the second for the simulator to be
  // started.
  RequestingAdjustDlg dialog(true, false);
  m.EndSensorAdjust(left, &dialog); // reads the 2D sensors' offsets into the preset
  // Exactly two entries are expected: one text update during the switch and one read of the left
  // sensor's offset during the store. A second call of either hook would fail this as well.
  EXPECT_EQ(passCouldStart, (std::vector<bool>{false, false}));
  EXPECT_TRUE(m.PassCouldStart());
}

TEST(MachineSensorButtons, TheEventThreadsSwitchHandlingSeesEachCombinationWhole)
{
  SensorButtonsRig rig;
  rig.Populate();
  SensorButtonsMachine& m = *rig.machine;
  TestSwitches switches;
  MachineEventTiming timing;
  // With idle passes out of the way, switchPasses moves only when the change event is signalled,
  // so the loop can count on one pass for each press.
  timing.IdleTimeout = 600000; // no idle passes
  m.SetEventTiming(timing);
  m.SetEventClock(&rig.clock);
  m.SetSwitches(&switches);
  // Timing, clock and switches are set before this call because it starts the event thread, which
  // uses them from then on.
  m.OpenComms();
  ASSERT_TRUE(m.EventThreadRunning());

  // Raise-right goes to the slope set point while the slope controls the right side (13015) and
  // to the right elevation set point while elevation does (13016).
  const int rounds = 8;
  // Each round finishes before the next one starts: switch, press, wake, wait. Without the wait a
  // later switch could overtake the press, and the bump would land on the other set point.
  for (int i = 0; i < rounds; ++i) {
    m.ComboIDChange(i % 2 == 0 ? 13015 : 13016);
    switches.Set(TestSwitches::RaiseRight, true, true, true, 1);
    rig.clock.Advance(1000);
    // Read before the event is signalled. If it were read afterwards, a quick pass could already
    // be counted and the wait below would run out.
    const int before = m.switchPasses.load();
    ::SetEvent(switches.ChangeEvent());
    ASSERT_TRUE(testsupport::WaitFor([&] { return m.switchPasses.load() > before; }, kPatience));
  }
  // The thread has ended before the bumps are read, so the lists can no longer grow while they are
  // compared.
  m.ShutDownEventThread(false);
  // Of the 8 rounds the even ones use 13015 and the odd ones 13016, so each list must hold 4
  // entries of 1. A press judged by a mix of two combinations would show up as a missing or extra
  // entry.
  EXPECT_EQ(m.Bumps(m.slopeBumps), std::vector<int>(rounds / 2, 1));
  EXPECT_EQ(m.Bumps(m.rightBumps), std::vector<int>(rounds / 2, 1));
}

TEST(MachineSensorButtons, SwitchingWhileTheEventThreadHandlesSwitchesIsSafe)
{
  SensorButtonsRig rig;
  rig.Populate();
  SensorButtonsMachine& m = *rig.machine;
  TestSwitches switches;
  MachineEventTiming timing;
  timing.IdleTimeout = 600000;
  m.SetEventTiming(timing);
  m.SetEventClock(&rig.clock);
  m.SetSwitches(&switches);
  m.OpenComms();

  // The switch box keeps pressing raise-right and waking the event thread while the operator
  // switches the slope from side to side.
  std::atomic<bool> stop{false};
  // This thread signals without waiting for a pass, so presses may run together and switches can
  // fall anywhere within the handling of one.
  std::thread presses([&] {
    while (!stop.load()) {
      switches.Set(TestSwitches::RaiseRight, true, true, true, 1);
      rig.clock.Advance(1000);
      ::SetEvent(switches.ChangeEvent());
    }
  });
  for (int i = 0; i < 20; ++i) {
    // Waiting for the counter to pass this value makes sure the event thread has run between two
    // switches; otherwise all 20 could be over before it woke once.
    const int before = m.switchPasses.load();
    m.ComboIDChange(i % 2 == 0 ? 13015 : 13016);
    ASSERT_TRUE(testsupport::WaitFor([&] { return m.switchPasses.load() > before; }, kPatience));
  }
  // The presses end first and are joined, so nobody signals the event while the machine shuts its
  // thread down and the switches go out of scope.
  stop.store(true);
  presses.join();
  m.ShutDownEventThread(false);
  // How many presses are handled, and on which side, depends on timing. All that can be asked is
  // that at least one reached a set point.
  EXPECT_GT(m.Bumps(m.slopeBumps).size() + m.Bumps(m.rightBumps).size(), 0u);
}

TEST(MachineSensorButtons, AQuolvernSystemKeepsItsMainSlopeSensorsOutOf2D)
{
  SensorButtonsRig rig;
  // Set before the switch. With the rig's usual system 13015 puts all four slope sensors into 2D;
  // with this name only the cross-slope sensors follow.
  rig.machine->SetControlSystemName(L"Quolvern");
  rig.Populate();
  rig.machine->ComboIDChange(13015);
  EXPECT_TRUE(rig.crossSlope.Is2DMode());
  EXPECT_TRUE(rig.bodyCross.Is2DMode());
  EXPECT_FALSE(rig.mainSlope.Is2DMode());
  EXPECT_FALSE(rig.bodyMain.Is2DMode());
}

TEST(MachineSensorButtons, AThicknessSensorShowsTheReceiverItMeasuresAgainst)
{
  SensorButtonsRig rig;
  rig.machine->thicknessLeft = true;
  rig.machine->averageLeft = true;
  rig.machine->averageRight = true; // the right sensor measures no thickness: no averaging either
  rig.Populate();
  // Both histories are emptied after populating, so what is checked next comes from the switch to
  // 13013 alone.
  rig.left2D.modes2D.clear();
  rig.left2D.thicknessModes.clear();
  rig.machine->ComboIDChange(13013);
  using Mode = std::pair<int, Elevation2DButtonMode>;
  // A thickness sensor is told its mode once and gets no 2D mode call, which would take it out of
  // thickness mode. The right sensor gets the opposite: no thickness call, and a false as its last
  // 2D mode.
  EXPECT_EQ(rig.left2D.thicknessModes, (std::vector<Mode>{{1, ELEVATION_2D_BUTTON_GPS}}));
  EXPECT_TRUE(rig.left2D.modes2D.empty());
  EXPECT_TRUE(rig.right2D.thicknessModes.empty());
  EXPECT_EQ(rig.right2D.modes2D.back(), false);

  // Without a receiver as primary sensor the thickness sensor is told nothing.
  rig.machine->AddPositionSensor(rig.machine->NullSensor(), true);
  rig.left2D.thicknessModes.clear();
  // A different combination from the one before, so that this is a real switch and the empty list
  // is not just the result of nothing having changed.
  rig.machine->ComboIDChange(13015);
  EXPECT_TRUE(rig.left2D.thicknessModes.empty());
}

TEST(MachineSensorButtons, In2DWithoutAConnectedPrimaryAThicknessMachineHidesTheSurface)
{
  // The surface is hidden only when both conditions meet: a thickness machine and no connected
  // primary sensor. Either one alone leaves it shown.
  const struct {
    bool thicknessControl;
    bool primaryConnected;
    bool surfaceShown;
  } cases[] = {{true, false, false}, {true, true, true}, {false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.thicknessControl << c.primaryConnected);
    SensorButtonsRig rig;
    rig.machine->thicknessControl = c.thicknessControl;
    rig.Populate();
    // Without this the connected row would prove nothing, since its surface must show because the
    // simulator is connected.
    ASSERT_TRUE(rig.simulator->CommsConnected());
    if (!c.primaryConnected)
      rig.machine->AddPositionSensor(rig.machine->NullSensor(), true);
    rig.machine->ComboIDChange(13013);
    EXPECT_EQ(rig.machine->DisplaySurfaceIn2D(), c.surfaceShown);
  }
}

TEST(MachineSensorButtons, TheTemplatesOfTheScreenGoIntoOneListOwnedByTheMachine)
{
  SensorButtonsRig rig;
  // One null entry serves as a marker: as long as the size stays 1 the call has left the vector
  // alone, whereas a cleared vector would have size 0.
  std::vector<CSensorButton*> out{nullptr};
  rig.machine->GetSensorButtons(out); // no list yet: nothing happens
  EXPECT_EQ(out.size(), 1u);
  SensorButtonID gps = rig.Id(L"Implement Left", SMP_IMPLEMENT_LEFT);
  EXPECT_EQ(rig.machine->FindSensorButton(gps), nullptr);

  CWnd* first = rig.windows.Make();
  // The first template creates the list. Later ones are added to that same list even when they
  // come from another window, and the list's parent moves to the window of the latest template.
  rig.machine->AddButtonTemplate(first, 500u);
  CSensorButtonList* list = rig.machine->ButtonList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Parent(), first);
  EXPECT_FALSE(rig.machine->ButtonsPopulated());
  EXPECT_EQ(rig.Combinations(), std::vector<unsigned>{});
  rig.machine->GetSensorButtons(out); // not populated: nothing happens
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(rig.left2D.buttonsDeleted, 0);

  std::vector<unsigned> pair{501, 502};
  rig.machine->AddButtonTemplate(rig.parent, pair, false);
  EXPECT_EQ(rig.machine->ButtonList(), list);
  EXPECT_EQ(list->Parent(), rig.parent);
  EXPECT_FALSE(rig.machine->ButtonsPopulated());
  rig.machine->AddButtonTemplate(rig.parent, pair, true);
  EXPECT_TRUE(rig.machine->ButtonsPopulated());
  EXPECT_EQ(rig.machine->CurrentCombination(), 13005u);
  rig.machine->GetSensorButtons(out);
  // The contents are replaced, not added to: the marker is gone and only the two buttons of 13005
  // remain.
  EXPECT_EQ(out.size(), 2u);
}

TEST(MachineSensorButtons, GetSensorButtonsGivesTheCombinationsButtonsInOrder)
{
  struct Expect {
    const wchar_t* identifier;
    SensorMountPoint point;
  };
  const struct {
    unsigned combination;
    std::vector<Expect> buttons;
  } cases[] = {
      {13005, {{L"Implement Left", SMP_IMPLEMENT_LEFT}, {L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE}}},
      {13006, {{L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE}, {L"Implement Left", SMP_IMPLEMENT_RIGHT}}},
      {13013, {{L"2DSensor", SMP_IMPLEMENT_LEFT}, {L"2DSensor", SMP_IMPLEMENT_RIGHT}}},
      {13015, {{L"2DSensor", SMP_IMPLEMENT_LEFT}, {L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE}}},
      {13016, {{L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE}, {L"2DSensor", SMP_IMPLEMENT_RIGHT}}},
      {13018, {{L"Implement Left", SMP_IMPLEMENT_LEFT}, {L"2DSensor", SMP_IMPLEMENT_RIGHT}}},
      {13019, {{L"2DSensor", SMP_IMPLEMENT_LEFT}, {L"Implement Left", SMP_IMPLEMENT_RIGHT}}},
  };
  // One rig for all rows, so each row also checks that the sensors of the combination before it
  // were let go.
  SensorButtonsRig rig;
  rig.Populate();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combination);
    rig.machine->ComboIDChange(c.combination);
    // Three entries to begin with, more than any combination holds, so that leftovers would show
    // in the size.
    std::vector<CSensorButton*> out{nullptr, nullptr, nullptr};
    rig.machine->GetSensorButtons(out);
    ASSERT_EQ(out.size(), c.buttons.size());
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_NE(out[i], nullptr);
      EXPECT_EQ(out[i]->Identifier(), CString(c.buttons[i].identifier));
      EXPECT_EQ(out[i]->MountPoint(), c.buttons[i].point);
    }
    // The 2D and slope buttons are the sensors' own, and exactly their sensors wake the event
    // thread again.
    const auto has = [&](CSensorButton* b) { return b && std::find(out.begin(), out.end(), b) != out.end(); };
    // The comparison works in both directions: a sensor in the combination must carry the
    // machine's 2D event, and one outside it must not. A sensor without a button counts as
    // outside.
    EXPECT_EQ(has(rig.left2D.button.get()), rig.left2D.changeEvent == rig.machine->Change2DEvent());
    EXPECT_EQ(has(rig.right2D.button.get()), rig.right2D.changeEvent == rig.machine->Change2DEvent());
    EXPECT_EQ(has(rig.crossSlope.FirstButton()),
              rig.crossSlope.ChangeEvent() == rig.machine->Change2DEvent());
    // No combination in the table uses the body's slope sensor, so it keeps its own event
    // throughout.
    EXPECT_EQ(rig.bodyCross.ChangeEvent(), rig.bodyCross.OwnEvent());
  }
}

TEST(MachineSensorButtons, RebuildingTheButtonsDeletesTheOldOnesAndTellsTheAutoBadge)
{
  // The badge follows the control type, which is set apart from the sensor input: the rig keeps
  // its default input in all rows, and only L"Kordel" turns the badge on.
  const struct {
    const wchar_t* controlType;
    bool displayAuto;
  } cases[] = {{L"None", false}, {L"Zuzizoru", false}, {L"Kordel", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.controlType).GetString());
    SensorButtonsRig rig;
    rig.machine->SetControlType(c.controlType);
    rig.Populate();
    rig.machine->ComboIDChange(13013);
    std::vector<CSensorButton*> out;
    // Called twice in a row without a switch between. Each call deletes, unhooks and makes the
    // buttons anew, so every counter reaches 2; the first call deletes as well, though it has
    // nothing built before it.
    rig.machine->GetSensorButtons(out);
    rig.machine->GetSensorButtons(out);
    EXPECT_EQ(out.size(), 2u);
    for (ButtonElevationSensor* sensor : {&rig.left2D, &rig.right2D}) {
      EXPECT_EQ(sensor->buttonsDeleted, 2);
      EXPECT_EQ(sensor->buttonsMade, 2);
      EXPECT_EQ(sensor->changeEventsRemoved, 2);
      EXPECT_EQ(sensor->displayAuto, (std::vector<bool>{c.displayAuto, c.displayAuto}));
    }
  }
}

TEST(MachineSensorButtons, SlopeSlopeHoldsBothButtonsOfTheCrossSlopeSensor)
{
  SensorButtonsRig rig;
  rig.Populate();
  rig.machine->ComboIDChange(13017);
  std::vector<CSensorButton*> out;
  rig.machine->GetSensorButtons(out);
  ASSERT_EQ(out.size(), 2u);
  // The sensor is asked for its first button and then for its second, in left to right order. Both
  // carry the same identifier, so this flag is the only thing that tells the two sides apart.
  ASSERT_EQ(rig.crossSlope.asked, (std::vector<bool>{false, true}));
  EXPECT_EQ(out[0], rig.crossSlope.FirstButton());
  EXPECT_EQ(out[1], rig.crossSlope.SecondButton());
  EXPECT_NE(out[0], out[1]);
  for (CSensorButton* button : out) {
    EXPECT_EQ(button->Identifier(), CString(L"ImplementCrossSlope"));
    EXPECT_TRUE(button->Is2DMode());
  }
}

TEST(MachineSensorButtons, FindSensorButtonAsksTheSensorTheIdentifierNames)
{
  SensorButtonsRig rig;
  rig.Populate();
  // The expected buttons are given as functions so that they are fetched after the lookup and not
  // while the table is being built.
  const auto gpsButton = [&] { return rig.simulator->LockButton(); };
  const struct {
    const wchar_t* identifier;
    SensorMountPoint point;
    std::function<CSensorButton*()> expected; // null: no button
  } cases[] = {
      {L"Implement Left", SMP_IMPLEMENT_RIGHT, gpsButton},
      {L"2DSensor", SMP_IMPLEMENT_LEFT, [&] { return rig.left2D.button.get(); }},
      {L"2DSensor", SMP_IMPLEMENT_RIGHT, [&] { return rig.right2D.button.get(); }},
      {L"2DSensor", SMP_IMPLEMENT_MIDDLE, nullptr},
      {L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE, [&] { return rig.crossSlope.FirstButton(); }},
      {L"ImplementMainSlope", SMP_IMPLEMENT_MIDDLE, [&] { return rig.mainSlope.FirstButton(); }},
      {L"BodyCrossSlope", SMP_BODY_MIDDLE, [&] { return rig.bodyCross.FirstButton(); }},
      {L"BodyMainSlope", SMP_BODY_MIDDLE, [&] { return rig.bodyMain.FirstButton(); }},
      {L"Implement Right", SMP_IMPLEMENT_RIGHT, nullptr}, // no position sensor mounted there
      {L"implementcrossslope", SMP_IMPLEMENT_MIDDLE, nullptr},
  };
  // The mount point matters differently by sensor: the receiver is found by its identifier and
  // takes the side asked for, here the right, while a 2D sensor is chosen by the side and has none
  // in the middle. Identifiers are compared with regard to case.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.identifier).GetString() << " " << c.point);
    CSensorButton* found = rig.machine->FindSensorButton(rig.Id(c.identifier, c.point));
    // An empty function marks the rows where no button may be found.
    if (!c.expected) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, c.expected());
    EXPECT_EQ(found->Identifier(), CString(c.identifier));
    EXPECT_EQ(found->MountPoint(), c.point);
  }
}

TEST(MachineSensorButtons, ASlopeButtonIs2DUnlessTheCombinationTakesA3DSlope)
{
  // 13013 has no slope side at all, yet a slope button looked up under it is 2D. Only a
  // combination with a 3D slope, such as 13005 or 13020, makes it 3D.
  const struct {
    unsigned combination;
    bool mode2D;
  } cases[] = {{13005, false}, {13006, false}, {13015, true}, {13013, true}, {13020, false}, {13021, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combination);
    SensorButtonsRig rig;
    AddFamilyCombinations(rig);
    rig.Populate();
    rig.machine->ComboIDChange(c.combination);
    CSensorButton* button =
        rig.machine->FindSensorButton(rig.Id(L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Is2DMode(), c.mode2D);
    // Looking the button up is enough to tie its sensor to the machine's 2D event, even under
    // 13013, where GetSensorButtons would leave that sensor out.
    EXPECT_EQ(rig.crossSlope.ChangeEvent(), rig.machine->Change2DEvent());
  }
}

TEST(MachineSensorButtons, GetSensorAdjustDialogRoutesToTheSensorBehindTheButton)
{
  SensorButtonsRig rig;
  rig.Populate();
  SensorButtonsMachine& m = *rig.machine;
  CWnd* dialogParent = rig.windows.Make();
  RequestingAdjustDlg slopeDialog(false, false);

  // The receiver's dialog, made for the implement the machine gives that sensor.
  CSensorButton* gps = m.FindSensorButton(rig.Id(L"Implement Left", SMP_IMPLEMENT_LEFT));
  ASSERT_NE(gps, nullptr);
  // Starts out non-null, so that the null expected after a refused request shows the call wrote
  // it.
  CSensorAdjustDlg* dialog = &slopeDialog; // overwritten by every call
  EXPECT_TRUE(m.GetSensorAdjustDialog(gps, &dialog, dialogParent, 15011));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(rig.gpsDialogImplement, m.GetImplement(rig.simulator.get()));
  EXPECT_TRUE(m.SensorAdjustOpen());
  // The dialog came from new in the rig's factory and is gone after this call; the pointer must
  // not be used again until the next request has overwritten it.
  m.EndSensorAdjust(gps, dialog); // the receiver frees its dialog
  EXPECT_FALSE(m.SensorAdjustOpen());

  // A 2D sensor's dialog, for the machine's implement; its sensor ends it.
  CSensorButton* left = m.FindSensorButton(rig.Id(L"2DSensor", SMP_IMPLEMENT_LEFT));
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(m.GetSensorAdjustDialog(left, &dialog, dialogParent, 15001));
  EXPECT_EQ(dialog, rig.left2D.dialog.get());
  EXPECT_EQ(rig.left2D.dialog->Implement(), rig.implement.get());
  m.EndSensorAdjust(left, dialog);
  EXPECT_EQ(rig.left2D.adjustsEnded, 1);
  // The button's mount point picks the sensor that is told, so the right one must not hear of the
  // left one's dialog.
  EXPECT_EQ(rig.right2D.adjustsEnded, 0);
  EXPECT_FALSE(m.SensorAdjustOpen());

  // A slope button: the machine's slope dialog, none in the base.
  CSensorButton* slope = m.FindSensorButton(rig.Id(L"BodyCrossSlope", SMP_BODY_MIDDLE));
  ASSERT_NE(slope, nullptr);
  EXPECT_FALSE(m.GetSensorAdjustDialog(slope, &dialog, dialogParent, 15002));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_FALSE(m.SensorAdjustOpen());
  // The test dialog lives on this function's stack and the machine only borrows it, so ending the
  // adjustment must not free it.
  m.slopeDialog = &slopeDialog;
  EXPECT_TRUE(m.GetSensorAdjustDialog(slope, &dialog, dialogParent, 15002));
  EXPECT_EQ(dialog, &slopeDialog);
  m.EndSensorAdjust(slope, dialog);
  // One, not two: the earlier request that produced no dialog left nothing to end.
  EXPECT_EQ(m.slopeDialogsEnded, 1);

  // A button no sensor stands behind, and none at all.
  CNoSensorButton stray(dialogParent, 0);
  // The identifier names a mount point without a position sensor, so the button exists but leads
  // nowhere. The result must be the same as for a null button: false, a null dialog and no
  // adjustment open.
  stray.SetIdentifier(L"Implement Right");
  EXPECT_FALSE(m.GetSensorAdjustDialog(&stray, &dialog, dialogParent, 15002));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_FALSE(m.GetSensorAdjustDialog(nullptr, &dialog, dialogParent, 15002));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_FALSE(m.SensorAdjustOpen());
}

TEST(MachineSensorButtons, EndSensorAdjustStoresTheSetPointsIntoTheActivePreset)
{
  // The slope value is the same in all rows, so the result depends on the lock and the combination
  // alone: 13013 unlocked stores GEO_UNSET, 13013 locked stores 0.0125, and 13015 stores 0.0125
  // even though it is unlocked.
  const struct {
    const char* what;
    unsigned combination;
    bool locked;
    double expectedCrossSlope;
  } cases[] = {
      {"unlocked cross slope", 13013, false, GEO_UNSET},
      {"locked cross slope", 13013, true, 0.0125},
      // A 2D slope side controls to the sensor's set point, which counts as locked.
      {"2D slope side", 13015, false, 0.0125},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SensorButtonsRig rig;
    rig.Populate();
    SensorButtonsMachine& m = *rig.machine;
    m.ComboIDChange(c.combination);
    // Taken after the switch, because ComboIDChange has just saved once itself; the store must add
    // exactly one more.
    const int savesBefore = m.saves.load();
    rig.crossSlope.SetLockedSlope(c.locked, 0.0125);
    // The two offsets differ in size and sign, so storing them on the wrong sides would be
    // noticed. Both are exact in binary, which allows the plain equality checks below.
    rig.left2D.offset = 0.125;
    rig.right2D.offset = -0.25;
    // The middle preset is chosen so that the neighbours on both sides can be checked for stray
    // writes.
    m.SetActivePreset(1);
    CSensorButton* left = m.FindSensorButton(rig.Id(L"2DSensor", SMP_IMPLEMENT_LEFT));
    ASSERT_NE(left, nullptr);
    RequestingAdjustDlg dialog(true, false);
    m.EndSensorAdjust(left, &dialog);

    const PresetSetPoint& preset = m.Preset(1);
    EXPECT_EQ(preset.combination, c.combination);
    EXPECT_EQ(preset.lockedCrossSlope, c.expectedCrossSlope);
    EXPECT_EQ(preset.leftElevationOffset, 0.125);
    EXPECT_EQ(preset.rightElevationOffset, -0.25);
    EXPECT_EQ(preset.additionalElevationOffset, rig.simulator->AdditionalElevationOffset());
    EXPECT_EQ(m.saves.load(), savesBefore + 1);
    // The other presets stay as they were.
    EXPECT_EQ(m.Preset(0).combination, 0u);
    EXPECT_EQ(m.Preset(2).combination, 0u);
  }
}

TEST(MachineSensorButtons, EndSensorAdjustWithoutAStoreRequestLeavesThePresetsAlone)
{
  SensorButtonsRig rig;
  rig.Populate();
  SensorButtonsMachine& m = *rig.machine;
  m.ComboIDChange(13013);
  const int savesBefore = m.saves.load();
  // A value that is not the preset's 0.0, so that an unwanted store would be visible.
  rig.left2D.offset = 0.5;
  CSensorButton* left = m.FindSensorButton(rig.Id(L"2DSensor", SMP_IMPLEMENT_LEFT));
  RequestingAdjustDlg dialog(false, true);
  m.EndSensorAdjust(left, &dialog);
  // Ending without a dialog stores nothing but must still reach the sensor, which is why it counts
  // two ended adjustments.
  m.EndSensorAdjust(left, nullptr);
  EXPECT_EQ(m.Preset(0).combination, 0u);
  EXPECT_EQ(m.Preset(0).leftElevationOffset, 0.0);
  EXPECT_EQ(m.saves.load(), savesBefore);
  EXPECT_EQ(rig.left2D.adjustsEnded, 2);
}

} // namespace

TEST(MachineSensorButtons, AnAdjustDialogsSimulatorRequestStartsTheMachinesSimulator)
{
  SensorButtonsRig rig;
  rig.Populate();
  SensorButtonsMachine& m = *rig.machine;
  m.ComboIDChange(13013);
  CSensorButton* left = m.FindSensorButton(rig.Id(L"2DSensor", SMP_IMPLEMENT_LEFT));
  ASSERT_NE(left, nullptr);
  RequestingAdjustDlg store(true, false);
  // A store request on its own must leave the simulator off. The second dialog then carries only
  // the other flag, so the start can come from nothing else.
  m.EndSensorAdjust(left, &store);
  EXPECT_EQ(m.simulatorStarts, 0);
  EXPECT_FALSE(m.SimulatorActive());
  RequestingAdjustDlg simulate(false, true);
  m.EndSensorAdjust(left, &simulate);
  EXPECT_EQ(m.simulatorStarts, 1);
  EXPECT_TRUE(m.SimulatorActive());
}

} // namespace machine_sensor_buttons_test
