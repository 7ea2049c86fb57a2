// The concrete paver's model: construction by control type, the factory's class, the slope
// bitmap, the pzLPS assist's tracking and lost cycles, its event and its points of interest.
#include "rigvane/tests/pavers/ConcretePaverTestSupport.h"
#include "rigvane/tests/pavers/PavingPicturesTestSupport.h"

#include "dovrel/propulsion/Propulsion.h"
#include "rigvane/machine/MachineFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace concrete_paver_test {

using namespace concretetest;

// Each row builds a paver from a machine file that differs only in its control type. The two
// propulsion flags are checked separately because they do not go together: Gomaco G+ and VAra use
// the rear softwand but still count the offset ahead, while Guntert and Zimmerman and Power Paver
// set both flags. The identifier and the picture ids must stay the same in all rows.
TEST(ConcretePaver, ControlTypeDecidesTheRearSoftwandAndTheScreedRunsInPaverMode)
{
  const struct {
    const wchar_t* control;
    bool rearSoftwand;
    bool ignoreAhead;
  } cases[] = {
      {L"Wirtgen SP", false, false},
      {L"Wirtgen PLC", false, false},
      {L"Gomaco G+", true, false},
      {L"Guntert and Zimmerman", true, true},
      {L"Power Paver", true, true},
      {L"VAra", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.control).GetString());
    auto file = PaverFile(ConcreteChoices(c.control));
    CConcretePaver paver(L"Paver 3", *file);
    // Asserted, because the next lines dereference the pointer. A failure here leaves the whole
    // test, so the rows after it are not run.
    ASSERT_NE(paver.Propulsion(), nullptr);
    EXPECT_EQ(paver.Propulsion()->UsesRearSoftwand(), c.rearSoftwand);
    EXPECT_EQ(paver.Propulsion()->IgnoreOffsetAheadForLegAngle(), c.ignoreAhead);
    ASSERT_NE(paver.Screed(), nullptr);
    EXPECT_TRUE(paver.Screed()->PaverControlTitle());
    EXPECT_EQ(paver.Identifier(), CString(L"Concrete Paver"));
    EXPECT_EQ(paver.StringID(), 13265u);
    EXPECT_EQ(paver.MenuIconID(), 13057u);
    pavingpictures::LoadedPicture icon(paver.MenuIconID());
    pavingpictures::ExpectKeyedPicture(icon, 32);
    // The assist event waits with the machine's events.
    std::vector<HANDLE> events;
    paver.GetEvents(events);
    EXPECT_NE(std::find(events.begin(), events.end(), paver.AssistEvent()), events.end());
  }
}

// The control type is held at Gomaco G+ and only the propulsion string changes, so the bitmap must
// follow the tracks: 2Track gives 13051 and 4Track gives 13055.
TEST(ConcretePaver, GomacoMachineIsNeverGreyAndTakesTheColourSlopeBitmapOfItsTracks)
{
  for (const auto& [propulsion, bitmap] : {std::pair{L"2Track", 13051u}, std::pair{L"4Track", 13055u}}) {
    SCOPED_TRACE(CStringA(propulsion).GetString());
    auto file = PaverFile(ConcreteChoices(L"Gomaco G+", propulsion));
    CConcretePaver paver(L"Paver 3", *file);
    EXPECT_FALSE(paver.IsGrey());
    EXPECT_EQ(paver.SlopeControlBitmapID(), bitmap);
  }
}

// The factory is handed only a name and the file, so the class it makes has to come from the type
// written in the file's header. The header is therefore rewritten before the call.
TEST(ConcretePaver, TheFactoryMakesAConcretePaverOfItsFileAndABarePrototype)
{
  PaverFileSpec choices = ConcreteChoices();
  auto file = PaverFile(choices);
  XMLMachine header;
  header.Name = L"Paver 3";
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  // Set after the header is extracted and then written back, so that the type is the field the
  // test changes in the file's own header.
  header.Type = L"Concrete Paver";
  file->ModifyHeader(header, 0);
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Paver 3", file.get()));
  ASSERT_NE(machine, nullptr);
  // The factory returns the base class. The cast proves the real class, and on failure the message
  // names what was made instead.
  auto* paver = dynamic_cast<CConcretePaver*>(machine.get());
  ASSERT_NE(paver, nullptr) << "the factory made a " << CStringA(machine->Identifier()).GetString();
  EXPECT_NE(paver->Screed(), nullptr);
  EXPECT_NE(paver->AssistEvent(), nullptr);

  // A paver built without a file has neither screed nor assist event, yet must still give its
  // identifier. Code that runs on such a prototype has to expect both nulls.
  CConcretePaver bare;
  EXPECT_EQ(bare.Screed(), nullptr);
  EXPECT_EQ(bare.AssistEvent(), nullptr);
  EXPECT_EQ(bare.Identifier(), CString(L"Concrete Paver"));
}

// ---- The pzLPS assist ----

class ConcretePaverAssist : public testing::Test {
protected:
  // Google Test builds a new fixture for each test, so every case starts with empty histories, a
  // complete set, valid receivers and the assist off.
  AssistRig rig;
  // One tracking cycle with the assist points at these elevations.
  void Track(double leftElevation, double rightElevation)
  {
    // Only the elevations of the assist points change; their northing and easting stay as the rig
    // placed them. The cycle is called directly, so each call of Track is exactly one cycle and at
    // most one sample per side.
    rig.station->valid = true;
    rig.screed->points[CScreed::kLeftAssist].SetGridElevation(leftElevation);
    rig.screed->points[CScreed::kRightAssist].SetGridElevation(rightElevation);
    rig.paver->RunpzLPSAssist();
  }
  void Lose()
  {
    // The receivers and the assist points stay available, so the station's lost position is the
    // only thing that separates this cycle from a tracking one.
    rig.station->valid = false;
    rig.paver->RunpzLPSAssist();
  }
};

TEST_F(ConcretePaverAssist, TrackingLearnsTheUntransformedAssistHeightsAndTheLostPrismHandsTheirMeansToTheReceivers)
{
  // The biases start away from zero and with opposite signs, so that the reset by the tracking
  // cycles can be seen on both sides.
  rig.paver->left->SetElevationBias(0.7);
  rig.paver->right->SetElevationBias(-0.7);
  // Twenty samples, 101.00 to 101.19 on the left and 102.00 to 102.19 on the right.
  for (int i = 0; i < 20; ++i)
    Track(101.0 + 0.01 * i, 102.0 + 0.01 * i);
  // Each tracking cycle resets the biases and puts the screed on its assist points.
  EXPECT_DOUBLE_EQ(rig.paver->left->ElevationBias(), 0.0);
  EXPECT_DOUBLE_EQ(rig.paver->right->ElevationBias(), 0.0);
  EXPECT_TRUE(rig.screed->assist);
  ASSERT_EQ(rig.paver->LeftAssistHistory().size(), 20u);
  // Left: the dual-calibration height 0.1 plus the elevation less the left frame's 0.5 shift.
  EXPECT_NEAR(rig.paver->LeftAssistHistory().front(), 100.6, 1e-9);
  // The right side has its own calibration height and shift: 0.2 + 102.0 - (-0.25) = 102.45. Using
  // the left side's values would give 101.6.
  EXPECT_NEAR(rig.paver->RightAssistHistory().front(), 102.45, 1e-9);

  Lose();
  // The offsets 0.00 to 0.19 average 0.095, so the bias is the mean of all twenty samples. The
  // newest sample alone would give 100.79 on the left.
  EXPECT_NEAR(rig.paver->left->ElevationBias(), 100.6 + 0.095, 1e-9);
  EXPECT_NEAR(rig.paver->right->ElevationBias(), 102.45 + 0.095, 1e-9);
  EXPECT_FALSE(rig.screed->assist);
  // A lost cycle learns nothing.
  EXPECT_EQ(rig.paver->LeftAssistHistory().size(), 20u);
}

TEST_F(ConcretePaverAssist, TheTwentyFirstSampleDropsTheFirstSoTheMeanCoversTheNewestTwenty)
{
  // This sample is far from the others so that its presence would show. On the left it is learned
  // as 199.6; a history that kept its first twenty entries would average (199.6 + 19 * 100.6) / 20
  // = 105.55 instead of 100.6.
  Track(200.0, 300.0); // pushed out by the 21st
  for (int i = 0; i < 20; ++i)
    Track(101.0, 102.0);
  ASSERT_EQ(rig.paver->LeftAssistHistory().size(), 20u);
  Lose();
  EXPECT_NEAR(rig.paver->left->ElevationBias(), 100.6, 1e-9);
  EXPECT_NEAR(rig.paver->right->ElevationBias(), 102.45, 1e-9);
}

// Nineteen samples are one short of the full history, which fixes the limit: at twenty the means
// are handed over, below that the lost cycle leaves the biases alone. Leaving the assist does not
// depend on the number of samples.
TEST_F(ConcretePaverAssist, UnderTwentySamplesALostPrismKeepsTheBiasButStillLeavesTheAssist)
{
  rig.paver->left->SetElevationBias(0.7);
  for (int i = 0; i < 19; ++i)
    Track(101.0, 102.0);
  Lose();
  EXPECT_DOUBLE_EQ(rig.paver->left->ElevationBias(), 0.0) << "the tracking cycle's reset stays";
  EXPECT_DOUBLE_EQ(rig.paver->right->ElevationBias(), 0.0);
  EXPECT_FALSE(rig.screed->assist);
}

// The histories are filled first, so a lost cycle would have means to hand over and its silence
// can only come from the missing input. Each row takes away one input, in a tracking or a lost
// cycle.
TEST_F(ConcretePaverAssist, AMissingReceiverOrAssistPointChangesNothing)
{
  for (int i = 0; i < 20; ++i)
    Track(101.0, 102.0);
  const struct {
    const char* label;
    bool leftValid, rightValid, leftPoint, stationValid;
  } cases[] = {
      {"left receiver without a position, tracking", false, true, true, true},
      {"right receiver without a position, lost", true, false, true, false},
      {"no left assist point, lost", true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    rig.paver->left->valid = c.leftValid;
    rig.paver->right->valid = c.rightValid;
    // Copied by value, because the entry may be erased just below and has to be put back for the
    // next row.
    const CGeoPoint leftAssist = rig.screed->points[CScreed::kLeftAssist];
    if (!c.leftPoint)
      rig.screed->points.erase(CScreed::kLeftAssist);
    rig.station->valid = c.stationValid;
    // Both values are chosen to betray a cycle that ran: tracking would reset the bias to 0, and a
    // lost prism would set it to a mean near 100.6 and switch the assist off.
    rig.paver->left->SetElevationBias(0.3);
    rig.screed->assist = true;
    rig.paver->RunpzLPSAssist();
    EXPECT_DOUBLE_EQ(rig.paver->left->ElevationBias(), 0.3);
    EXPECT_TRUE(rig.screed->assist);
    // A full history stays at twenty even when a sample is added, so in the tracking row it is the
    // bias above that shows nothing ran.
    EXPECT_EQ(rig.paver->LeftAssistHistory().size(), 20u);
    rig.paver->left->valid = rig.paver->right->valid = true;
    rig.screed->points[CScreed::kLeftAssist] = leftAssist;
  }
}

// With receivers, station and screed all present, even a left implement point is answered with the
// middle frame and the station, not with the left side's own frame and receiver.
TEST_F(ConcretePaverAssist, WithTheSetCompleteThePaverAnswersFromTheStationAndTheMiddleFrame)
{
  EXPECT_TRUE(rig.paver->HasCompletepzLPSSet());
  EXPECT_EQ(rig.paver->GetTransForPOI(CDualPaver::kImplementLeft), rig.screed->MidTrans());
  EXPECT_EQ(rig.paver->GetPositionSensorForPOI(L"Screed", CDualPaver::kImplementLeft), rig.station.get());

  CGeoPoint points[7];
  // The slopes start at values the screed does not return, so the checks below prove that the call
  // wrote them.
  double mainSlope = 2e-308, crossSlope = 2e-308;
  rig.paver->GetpzLPSPoints(points[0], points[1], points[2], points[3], points[4], points[5], points[6], mainSlope,
                            crossSlope);
  // The order is left and right receiver, left and right implement point, station, left and right
  // assist point. The implement points are the only ones at northing 5001, and all seven
  // elevations differ, so two swapped arguments would show.
  const double north[7] = {5000.0, 5000.0, 5001.0, 5001.0, 5000.0, 5000.0, 5000.0};
  const double elevation[7] = {100.1, 100.2, 100.9, 101.9, 100.0, 101.0, 102.0};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(points[i].Northing(), north[i]);
    EXPECT_DOUBLE_EQ(points[i].Elevation(), elevation[i]);
  }
  EXPECT_DOUBLE_EQ(mainSlope, 0.015);
  EXPECT_DOUBLE_EQ(crossSlope, -0.02);
}

// Either missing part makes the set incomplete. The paver then has to behave as a plain dual
// paver, and the assist cycle must do nothing at all, not even learn from the side that is still
// whole.
TEST(ConcretePaverIncompleteSet, WithoutTheStationOrARightReceiverNothingOfTheAssistRuns)
{
  for (const bool dropStation : {true, false}) {
    SCOPED_TRACE(dropStation ? "no station" : "no right receiver");
    AssistRig rig;
    if (dropStation)
      rig.paver->UseStation(nullptr);
    else
      rig.paver->DropRightReceiver();
    EXPECT_FALSE(rig.paver->HasCompletepzLPSSet());
    rig.paver->left->SetElevationBias(0.3);
    // More cycles than the history holds, so that even one sample learned per cycle would have
    // filled it.
    for (int i = 0; i < 21; ++i)
      rig.paver->RunpzLPSAssist();
    EXPECT_TRUE(rig.paver->LeftAssistHistory().empty());
    EXPECT_DOUBLE_EQ(rig.paver->left->ElevationBias(), 0.3);
    EXPECT_FALSE(rig.screed->assist);
    // The dual paver's answers.
    EXPECT_EQ(rig.paver->GetTransForPOI(CDualPaver::kImplementRight),
              rig.screed->GetTransForPOI(CDualPaver::kImplementRight));
    // The right receiver, else the right station.
    CPositionSensor* expected = dropStation ? static_cast<CPositionSensor*>(rig.paver->right)
                                            : static_cast<CPositionSensor*>(rig.station.get());
    EXPECT_EQ(rig.paver->GetPositionSensorForPOI(L"Screed", CDualPaver::kImplementRight), expected);
    // The points stay as they were.
    CGeoPoint points[7];
    for (CGeoPoint& point : points)
      point = CGeoPoint(1.0, 2.0, 3.0);
    double mainSlope = 7.0, crossSlope = 8.0;
    // Cleared so that only the reads of the next call are counted. The list must stay empty, which
    // shows that the call gives up before it asks the screed for a point.
    rig.screed->reads.clear();
    rig.paver->GetpzLPSPoints(points[0], points[1], points[2], points[3], points[4], points[5], points[6],
                              mainSlope, crossSlope);
    for (CGeoPoint& point : points)
      EXPECT_DOUBLE_EQ(point.Elevation(), 3.0);
    EXPECT_DOUBLE_EQ(mainSlope, 7.0);
    EXPECT_DOUBLE_EQ(crossSlope, 8.0);
    EXPECT_TRUE(rig.screed->reads.empty());
  }
}

// An assist point is read only when all three conditions hold: a known implement point name, a
// non-empty implement and the grid flag off. The last three rows each break one of them.
TEST_F(ConcretePaverAssist, ImplementPointsReadTheAssistPointsOnlyWithAnImplementNameAndTheGridFlagOff)
{
  const struct {
    const wchar_t* implement;
    const wchar_t* name;
    bool grid;
    const wchar_t* read; // the assist point read, or null for none
  } cases[] = {
      {L"Screed", L"Implement Left", false, CScreed::kLeftAssist},
      {L"Screed", L"Implement Right", false, CScreed::kRightAssist},
      {L"Screed", L"Implement Middle", false, CScreed::kMidAssist},
      {L"", L"Implement Left", false, nullptr},
      {L"Screed", L"Implement Left", true, nullptr},
      {L"Screed", L"Left Elevation", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.implement).GetString() << "/" << CStringA(c.name).GetString()
                                    << (c.grid ? " grid" : ""));
    rig.screed->reads.clear();
    CGeoPoint point;
    const bool found = rig.paver->GetPointOfInterest(c.implement, c.name, point, c.grid);
    const bool readAssist = std::any_of(rig.screed->reads.begin(), rig.screed->reads.end(), [](const auto& read) {
      return read.name == CScreed::kLeftAssist || read.name == CScreed::kRightAssist ||
             read.name == CScreed::kMidAssist;
    });
    // For these rows the result of the lookup is left open; the test only requires that no assist
    // point was read on the way to it.
    if (!c.read) {
      EXPECT_FALSE(readAssist);
      continue;
    }
    EXPECT_TRUE(found);
    // Exactly one read, without the transform: the assist point is taken as it stands and no
    // second lookup follows.
    ASSERT_EQ(rig.screed->reads.size(), 1u);
    EXPECT_EQ(rig.screed->reads[0].name, CString(c.read));
    EXPECT_FALSE(rig.screed->reads[0].transform);
    // The rig gives the three assist points the elevations 101.0, 102.0 and 101.5, so a mix-up of
    // left, right and middle would fail here.
    EXPECT_DOUBLE_EQ(point.Elevation(), rig.screed->points[c.read].Elevation());
  }
}

// A station that has lost its prism stays connected and still answers with its last position,
// but not as a valid one: the assist counts the prism as lost.
class ConnectedStationWithoutValidPosition : public FixedReceiver {
public:
  using FixedReceiver::FixedReceiver;
  // Both overloads are overridden. With only one, a call of the other through a base pointer would
  // still get the base class's answer.
  bool PositionDataValid(CString&, bool) override { return false; }
  bool PositionDataValid(bool) override { return false; }
};

// The station here has a position and its valid flag set, and only its validity check says no. The
// assist must go by that check, so this cycle hands over the means just as a lost prism does.
TEST_F(ConcretePaverAssist, AStationAnsweringWithoutAValidPositionHasLostThePrism)
{
  for (int i = 0; i < 20; ++i)
    Track(101.0, 102.0);
  ConnectedStationWithoutValidPosition stale(L"Implement Middle", *rig.file, nullptr);
  stale.valid = true;
  stale.position = CGeoPoint(5000.0, 2000.0, 100.0);
  rig.paver->UseStation(&stale);
  rig.paver->RunpzLPSAssist();
  EXPECT_NEAR(rig.paver->left->ElevationBias(), 100.6, 1e-9);
  EXPECT_NEAR(rig.paver->right->ElevationBias(), 102.45, 1e-9);
  EXPECT_FALSE(rig.screed->assist);
  EXPECT_EQ(rig.paver->LeftAssistHistory().size(), 20u);
  // Nor does the assist event place the screed from its last position.
  rig.screed->placements.clear();
  rig.paver->EventOccurred(rig.paver->AssistEvent());
  EXPECT_TRUE(rig.screed->placements.empty());
  EXPECT_FALSE(rig.screed->assist);
  // The stale station is a local that is destroyed before the fixture's paver, so the rig's
  // station goes back in before the test ends.
  rig.paver->UseStation(rig.station.get());
}

// One event is sent three times under changing conditions. The count of placements tells whether
// the screed was placed, and the assist flag tells what the event left behind.
TEST_F(ConcretePaverAssist, TheAssistEventPlacesTheScreedFromTheStationOrLeavesTheAssist)
{
  HANDLE event = rig.paver->AssistEvent();
  ASSERT_NE(event, nullptr);
  rig.paver->EventOccurred(event);
  ASSERT_EQ(rig.screed->placements.size(), 1u);
  // The name and the northing are the station's own, which shows that the placement came from the
  // station and not from a receiver.
  EXPECT_EQ(rig.screed->placements[0].first, CString(L"Implement Middle"));
  EXPECT_DOUBLE_EQ(rig.screed->placements[0].second, 5000.0);
  EXPECT_TRUE(rig.screed->assist);

  rig.station->valid = false;
  rig.paver->EventOccurred(event);
  EXPECT_EQ(rig.screed->placements.size(), 1u);
  EXPECT_FALSE(rig.screed->assist);

  // Conditions for control not met: the event is ignored.
  rig.station->valid = true;
  // The station is valid again, so only the unmet condition can hold the event back. Had it been
  // handled, there would be a second placement and the assist would be on.
  rig.paver->conditionNotMet = true;
  rig.paver->EventOccurred(event);
  EXPECT_EQ(rig.screed->placements.size(), 1u);
  EXPECT_FALSE(rig.screed->assist);
}

// ---- The machine configuration of a network controller ----

TEST(ConcretePaverConfiguration, ANetworkControllerGetsTheSensorsMountingAndTracksWithThe2DSidesMarked)
{
  // Each row changes one or two inputs of the first. The mounting goes from 1 to 5 or 6 when one
  // receiver is left, by the side the primary is on, and the tracks go from 10 to 11. A side
  // marked 2D turns its sensor into 4 but leaves the mounting at 1.
  const struct {
    const char* label;
    const wchar_t* propulsion;
    bool rightInstalled;
    int primaryMount;
    bool dropRight;
    unsigned combination;
    std::array<int, 5> expected; // machine, left, mounting, tracks, right
  } cases[] = {
      {"both receivers, 3D", L"2Track", true, SMP_IMPLEMENT_LEFT, false, 0, {2, 1, 1, 10, 1}},
      {"four tracks", L"4Track", true, SMP_IMPLEMENT_LEFT, false, 0, {2, 1, 1, 11, 1}},
      {"second receiver not installed", L"2Track", false, SMP_IMPLEMENT_LEFT, false, 0, {2, 1, 5, 10, 1}},
      {"primary on the right", L"2Track", false, SMP_IMPLEMENT_RIGHT, false, 0, {2, 1, 6, 10, 1}},
      {"station on the right", L"2Track", true, SMP_IMPLEMENT_LEFT, true, 0, {2, 1, 5, 10, 3}},
      {"both sides 2D", L"2Track", true, SMP_IMPLEMENT_LEFT, false, 13013, {2, 4, 1, 10, 4}},
      {"right side 2D", L"2Track", true, SMP_IMPLEMENT_LEFT, false, 13018, {2, 1, 1, 10, 4}},
      {"left side 2D", L"2Track", true, SMP_IMPLEMENT_LEFT, false, 13019, {2, 4, 1, 10, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    AssistRig rig(ConcreteChoices(L"VAra", c.propulsion));
    // Set before the right receiver may be dropped, because dropping it also clears this pointer.
    rig.paver->right->installed = c.rightInstalled;
    rig.paver->left->SetMountPosition(c.primaryMount);
    if (c.dropRight)
      rig.paver->DropRightReceiver();
    rig.paver->SetCombination(c.combination);
    RecordingSNet network(*rig.file);
    CSteeringControlInterface* own = rig.paver->UseSteering(&network);
    rig.paver->SetupMachineConfiguration();
    // The paver's own controller goes back before the assertion, which may leave the test early,
    // and before the local network controller is destroyed.
    rig.paver->UseSteering(own);
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.sent[0], c.expected);
  }
}

TEST(ConcretePaverConfiguration, AnotherControllerOrNoneGetsNoConfiguration)
{
  AssistRig rig(ConcreteChoices(L"Gomaco G+"));
  // A network controller the paver does not steer with hears nothing; the paver's own (not a
  // network one) and no steering at all take the call without effect.
  RecordingSNet network(*rig.file);
  rig.paver->SetupMachineConfiguration();
  // The own controller is kept while the paver has none, and is put back before the paver is
  // destroyed.
  CSteeringControlInterface* own = rig.paver->UseSteering(nullptr);
  rig.paver->SetupMachineConfiguration();
  rig.paver->UseSteering(own);
  EXPECT_TRUE(network.sent.empty());
}

} // namespace concrete_paver_test
