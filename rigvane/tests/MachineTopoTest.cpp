// Topographic survey from the machine: the topo points the operator is offered and the pick
// kept, the points one measurement yields (or why it yields none), whether the automatic survey
// may run, and the requests that mark the next site record as a topo point.
#include "rigvane/tests/support/MachineTextTopoTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace rigvanetest;

namespace {

using TopoChoice = CMachine::TopoChoice;

class MachineTopoTest : public ::testing::Test {
protected:
  MachineTopoTest()
      : file(PlainMachineFile()), blade(*file, 3.0),
        machine(std::make_unique<TextTopoMachine>(L"Test", *file))
  {
    primary.position = CGeoPoint(1000.0, 500.0, 100.0);
    machine->SetImplementForTest(&blade);
    machine->SetSensors({&primary});
    // The blade's middle 2 m north-east of the grid origin, 100 m up.
    blade.Trans().Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 2.0, 2.0, 100.0, 1.0, 0.0, 0.0);
  }
  ~MachineTopoTest() override { machine.reset(); }

  std::vector<TopoChoice> Choices()
  {
    std::vector<TopoChoice> out;
    machine->GetTopoChoices(out);
    return out;
  }

  std::unique_ptr<CXMLMachineFile> file;
  TextTopoImplement blade;
  TextTopoPositionSensor primary;
  std::unique_ptr<TextTopoMachine> machine;
};

std::vector<CString> Names(const std::vector<TopoChoice>& choices)
{
  std::vector<CString> names;
  for (const TopoChoice& c : choices)
    names.push_back(c.name);
  return names;
}

// ---- The choices ----

TEST_F(MachineTopoTest, OffersTheImplementsPointsBodyPointsAndTheEdgePairsItCanMeasure)
{
  machine->AddBodyPOI(L"Cab", CGeoPoint(1.0, 0.0, 2.0));
  struct Case {
    bool singlePoint, thickness;
    std::vector<CString> names;
  } cases[] = {
      // A single-point implement without thickness control offers only its points.
      {true, false, {CImplement::kLeft, CImplement::kMiddle, CImplement::kRight, L"Primary", L"Cab"}},
      {false,
       false,
       {CImplement::kLeft, CImplement::kMiddle, CImplement::kRight, L"Primary", L"Cab",
        L"Left and Right Edge"}},
      {true,
       true,
       {CImplement::kLeft, CImplement::kMiddle, CImplement::kRight, L"Primary", L"Cab",
        L"Left Right Sonic Edge"}},
      {false,
       true,
       {CImplement::kLeft, CImplement::kMiddle, CImplement::kRight, L"Primary", L"Cab",
        L"Left and Right Edge", L"Left Right Sonic Edge"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.singlePoint << c.thickness);
    machine->singlePoint = c.singlePoint;
    machine->thicknessControl = c.thickness;
    const std::vector<TopoChoice> choices = Choices();
    EXPECT_EQ(Names(choices), c.names);
    for (const TopoChoice& choice : choices) {
      const bool onBlade = choice.name.Find(L"Implement") == 0 || choice.name == L"Primary";
      EXPECT_EQ(choice.implement, onBlade ? blade.Name() : CString()) << choice.name.GetString();
      EXPECT_FALSE(choice.selected) << "nothing is chosen yet";
    }
  }
}

TEST_F(MachineTopoTest, PointsOfAnotherImplementOrOfNoBodyPointAreNotOffered)
{
  machine->singlePoint = true;
  machine->AddBodyPOI(L"Cab", CGeoPoint(1.0, 0.0, 2.0));
  machine->extraPOIs = {{L"Ripper", L"Tip"}, {L"", L"Mast"}, {L"Blade", L"Corner"}};
  EXPECT_EQ(Names(Choices()), (std::vector<CString>{CImplement::kLeft, CImplement::kMiddle,
                                                    CImplement::kRight, L"Primary", L"Cab", L"Corner"}));
}

TEST_F(MachineTopoTest, TheStoredChoiceIsTheOneSelected)
{
  machine->AddBodyPOI(L"Cab", CGeoPoint(1.0, 0.0, 2.0));
  // The guidance point is a body point too: it must not pass for the topo choice.
  machine->SetSelection(1, CString(), L"Cab");
  struct Case {
    const wchar_t* implement;
    const wchar_t* name;
    const wchar_t* selected; // null: none
  } cases[] = {
      {L"Blade", CImplement::kRight, CImplement::kRight},
      {L"", L"Cab", L"Cab"},
      {L"", L"Left and Right Edge", L"Left and Right Edge"},
      {L"", CImplement::kRight, nullptr}, // a body point of that name does not exist
      {L"", L"Nowhere", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine->SetTopoPOI(c.name, c.implement);
    int selected = 0;
    for (const TopoChoice& choice : Choices()) {
      if (!choice.selected)
        continue;
      ++selected;
      EXPECT_EQ(choice.name, CString(c.selected));
    }
    EXPECT_EQ(selected, c.selected ? 1 : 0);
  }
}

TEST_F(MachineTopoTest, TakingAChoiceKeepsAndSavesItSettingItDoesNotSave)
{
  machine->SetTopoPOI(CImplement::kLeft, L"Blade");
  EXPECT_EQ(machine->saves.load(), 0);
  CString name, implement;
  machine->GetTopoPOI(name, implement);
  EXPECT_EQ(name, CString(CImplement::kLeft));
  EXPECT_EQ(implement, CString(L"Blade"));

  machine->TakeTopoChoice(L"Left and Right Edge", L"");
  EXPECT_EQ(machine->saves.load(), 1);
  machine->GetTopoPOI(name, implement);
  EXPECT_EQ(name, CString(L"Left and Right Edge"));
  EXPECT_TRUE(implement.IsEmpty());
}

// ---- The measured points ----

TEST_F(MachineTopoTest, NoPointsIn2DModeOrWithoutAChoice)
{
  std::vector<CGeoPoint> points;
  EXPECT_FALSE(machine->GetTopoPoints(points));
  machine->SetTopoPOI(CImplement::kMiddle, L"Blade");
  machine->Set2DMode(true, false);
  EXPECT_FALSE(machine->GetTopoPoints(points));
  EXPECT_TRUE(points.empty());
  machine->Set2DMode(false, true);
  EXPECT_TRUE(machine->GetTopoPoints(points));
  EXPECT_EQ(points.size(), 1u);
}

TEST_F(MachineTopoTest, PositionNotGoodEnoughSkipsThePointWithoutAnError)
{
  machine->SetTopoPOI(CImplement::kMiddle, L"Blade");
  struct Case {
    bool position, horizontal, vertical;
  } cases[] = {{true, false, true}, {true, true, false}, {false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << c.horizontal << c.vertical);
    if (c.position)
      primary.position = CGeoPoint(1000.0, 500.0, 100.0);
    else
      primary.position.reset();
    primary.horizontalOk = c.horizontal;
    primary.verticalOk = c.vertical;
    std::vector<CGeoPoint> points;
    EXPECT_TRUE(machine->GetTopoPoints(points));
    EXPECT_TRUE(points.empty());
  }
}

TEST_F(MachineTopoTest, EachChoiceYieldsItsPointsInGrid)
{
  machine->AddBodyPOI(L"Cab", CGeoPoint(1.0, 0.5, 2.0));
  machine->BodyFrame().Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 10.0, 20.0, 30.0, 1.0, 0.0, 0.0);
  struct Point {
    double north, east, elevation;
  };
  struct Case {
    const wchar_t* implement;
    const wchar_t* name;
    bool result;
    std::vector<Point> points;
  } cases[] = {
      {L"", L"Left and Right Edge", true, {{2.0, 0.5, 100.0}, {2.0, 3.5, 100.0}}},
      {L"Blade", CImplement::kRight, true, {{2.0, 3.5, 100.0}}},
      {L"Blade", L"Not on the blade", false, {}},
      {L"", L"Cab", true, {{21.0, 10.5, 32.0}}},
      {L"", L"Nowhere", false, {}},
      // Sonic edges need two 2D sensors; the machine has none.
      {L"", L"Left Right Sonic Edge", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine->SetTopoPOI(c.name, c.implement);
    std::vector<CGeoPoint> points;
    EXPECT_EQ(machine->GetTopoPoints(points), c.result);
    ASSERT_EQ(points.size(), c.points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].Northing(), c.points[i].north, 1e-9) << i;
      EXPECT_NEAR(points[i].Easting(), c.points[i].east, 1e-9) << i;
      EXPECT_NEAR(points[i].Elevation(), c.points[i].elevation, 1e-9) << i;
    }
  }
}

TEST_F(MachineTopoTest, SonicEdgesAddTheThicknessSensorsReadingsOnTheirSides)
{
  ScriptedElevationSensor left(SMP_IMPLEMENT_LEFT), right(SMP_IMPLEMENT_RIGHT), middle(SMP_IMPLEMENT_MIDDLE);
  left.elevation = 0.25;
  right.elevation = -0.5;
  middle.elevation = 7.0;
  machine->SetTopoPOI(L"Left Right Sonic Edge", L"");

  // One 2D sensor is not enough.
  machine->Add2DSensor(&left);
  std::vector<CGeoPoint> points;
  EXPECT_FALSE(machine->GetTopoPoints(points));
  EXPECT_TRUE(points.empty());

  machine->Add2DSensor(&right);
  machine->Add2DSensor(&middle);
  struct Case {
    bool thicknessLeft, thicknessRight;
    double leftElevation, rightElevation;
  } cases[] = {{false, false, 100.0, 100.0}, {true, false, 100.25, 100.0}, {true, true, 100.25, 99.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.thicknessLeft << c.thicknessRight);
    machine->thicknessLeft = c.thicknessLeft;
    machine->thicknessRight = c.thicknessRight;
    points.clear();
    EXPECT_TRUE(machine->GetTopoPoints(points));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].Easting(), 0.5, 1e-9);
    EXPECT_NEAR(points[0].Elevation(), c.leftElevation, 1e-9);
    EXPECT_NEAR(points[1].Easting(), 3.5, 1e-9);
    EXPECT_NEAR(points[1].Elevation(), c.rightElevation, 1e-9);
  }
}

// ---- Automatic survey and topo requests ----

TEST_F(MachineTopoTest, AutomaticSurveyNeedsASensorThatAllowsItAndA3DView)
{
  TextTopoPositionSensor second;
  machine->SetSensors({&primary, &second});
  EXPECT_FALSE(machine->CanDoAutoTopoSurvey());
  EXPECT_FALSE(machine->AutoTopoDisabled());

  second.allowAutoTopo = true;
  EXPECT_TRUE(machine->CanDoAutoTopoSurvey());
  // In 2D only while the surface is shown there.
  machine->Set2DMode(true, false);
  EXPECT_TRUE(machine->CanDoAutoTopoSurvey());
  machine->SetDisplaySurfaceIn2D(false);
  EXPECT_FALSE(machine->CanDoAutoTopoSurvey());
  machine->Set2DMode(false, true);
  EXPECT_TRUE(machine->CanDoAutoTopoSurvey());

  second.autoTopoDisabled = true;
  EXPECT_TRUE(machine->AutoTopoDisabled());
}

TEST_F(MachineTopoTest, TopoRequestsFromSeveralThreadsAreAllCounted)
{
  constexpr int kThreads = 4;
  constexpr int kEach = 250;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t)
    senders.emplace_back([&] {
      for (int i = 0; i < kEach; ++i)
        machine->SendTopoPoint();
    });
  // The topo choice changes meanwhile on this thread, as the operator may change it.
  for (int i = 0; i < kEach; ++i)
    machine->SetTopoPOI(i % 2 ? L"Left and Right Edge" : L"Cab", L"");
  for (std::thread& sender : senders)
    sender.join();
  EXPECT_EQ(machine->PendingTopoPoints(), kThreads * kEach);
}

} // namespace
