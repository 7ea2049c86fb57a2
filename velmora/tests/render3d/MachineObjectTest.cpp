// The machine models on a real engine scene: every kind made by the scene's factory from its
// machine, the nodes a load takes and leaves, the fitted and posed hierarchies, the travel
// animations, the camera points, and a picture of a fitted bulldozer.
#include "HeadlessDevice.h"
#include "MachineDoubles.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/haul/LightTruck.h"
#include "velmora/render3d/IrrAsphaltPaverMachineObject.h"
#include "velmora/render3d/IrrBullDozerMachineObject.h"
#include "velmora/render3d/IrrCompactorMachineObject.h"
#include "velmora/render3d/IrrExcavatorMachineObject.h"
#include "velmora/render3d/IrrLightTruckMachineObject.h"
#include "velmora/render3d/IrrMotorGraderMachineObject.h"
#include "velmora/render3d/IrrRangePoleMachineObject.h"
#include "velmora/render3d/IrrSnowGroomerMachineObject.h"
#include "velmora/render3d/IrrWheelLoaderMachineObject.h"
#include "velmora/render3d/MachineKinematics.h"

#include <irrlicht/IAnimatedMeshSceneNode.h>
#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace qelv_3d_render;
using namespace render3dtest;

namespace {

// A machine of some kind, ready to be fitted, and how the test moves it.
struct Machine {
  // This owns the machine. `drive` below points into the same object, so it stays valid only as
  // long as this Machine or the one it is moved into.
  std::unique_ptr<CMachine> machine;
  Drivable* drive = nullptr;
};

// Double has to be both a CMachine and a Drivable: the owning pointer and the moving pointer are
// two views of one object. The concrete type is lost here, so anything only the double offers must
// be set up before the call.
template <class Double> Machine Keep(std::unique_ptr<Double> machine)
{
  Machine m;
  // Taken before the move on the next line. After it `machine` is null and `drive` would be null
  // too.
  m.drive = machine.get();
  m.machine = std::move(machine);
  return m;
}

// The sizes equal those of the excavator model (boom pivot 2 m, boom 5 m, stick 3 m, bucket 1.2 m
// by 1 m), so a fit to this machine leaves the scales at 1. Tests that need other scales build
// their own double.
Machine Excavator(bool secondaryBoom = false)
{
  auto m = std::make_unique<ExcavatorDouble>();
  XMLExcavator& r = m->Record();
  r.BoomPivotHeightAboveTracks = 2;
  r.BoomLength = 5;
  r.StickLength = 3;
  r.SecondaryBoomLength = 2;
  r.Flags = secondaryBoom ? CExcavator::kSecondaryBoomFlag : 0;
  m->UseBucket(0, 1.2, 1);
  return Keep(std::move(m));
}

// Sets the width while the concrete double is still at hand, then hands it to Keep. What the
// double's own Sized returns is not needed here.
template <class Double> Machine Sized(std::unique_ptr<Double> m, double width)
{
  m->Sized(width);
  return Keep(std::move(m));
}

struct Kind {
  const char* what;
  // Builds a new machine at each call, so a test starts with one that no earlier test or round has
  // moved. The caller owns the result.
  std::function<Machine()> make;
  int type;
  const wchar_t* identifier;
  std::vector<int> taken; // the ids the load takes or discards: none left in the scene
};

// The table is built once, at the first call, and shared by the tests. Its order matters: the
// wheel loader tests take their machine as Kinds()[6], so a new kind belongs at the end. Other
// tests search by `type` and expect one entry for each.
const std::vector<Kind>& Kinds()
{
  static const std::vector<Kind> kinds = {
      {"bulldozer",
       [] { return Sized(std::make_unique<BullDozerDouble>(), 4); },
       kBullDozerType,
       L"BullDozer",
       {0, 11, 12, 21, 22, 23, 101}},
      {"motor grader",
       [] { return Sized(std::make_unique<IdentifiedMachine>(L"Motor Grader"), 3.6); },
       kMotorGraderType,
       L"Motor Grader",
       {0, 1, 11, 12, 21, 22, 101}},
      {"excavator", [] { return Excavator(); }, kExcavatorType, L"Excavator", {1,  2,  3,  4,  11, 12, 13, 14,
                                                                               15, 21, 22, 23, 24, 25, 26, 27,
                                                                               28, 29, 30, 41, 42, 43, 101}},
      {"range pole",
       [] {
         // A range pole is sized by its height and not by a width, so it is built by hand instead
         // of through Sized.
         auto m = std::make_unique<RangePoleDouble>();
         m->SetPoleHeight(2);
         return Keep(std::move(m));
       },
       kRangePoleType,
       L"Range Pole",
       {0, 1, 11, 12, 13, 21, 22, 101}},
      {"light truck",
       [] { return Keep(std::make_unique<IdentifiedMachine>(L"Light Truck")); },
       kLightTruckType,
       L"Light Truck",
       {0, 11, 12, 21, 22, 101}},
      {"snow groomer",
       [] { return Sized(std::make_unique<SnowGroomerDouble>(), 4); },
       kSnowGroomerType,
       L"SnowGroomer",
       {0, 11, 12, 13, 14, 21, 22, 23, 24, 25, 101}},
      {"wheel loader",
       [] {
         auto m = std::make_unique<WheelLoaderDouble>();
         m->SetLoaderBoomPivotHeight(2);
         return Keep(std::move(m));
       },
       kWheelLoaderType,
       L"Wheel Loader",
       {0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 101}},
      {"asphalt paver",
       [] { return Sized(std::make_unique<IdentifiedMachine>(L"Asphalt Paver"), 3); },
       kAsphaltPaverType,
       L"Asphalt Paver",
       {0, 1, 11, 12, 13, 21, 22, 101}},
      {"compactor",
       [] { return Sized(std::make_unique<IdentifiedMachine>(L"Compactor"), 2); },
       kCompactorType,
       L"Compactor",
       {0, 11, 12, 21, 22, 101}},
  };
  return kinds;
}

// Names the scene file that a test alters before the load. The names must match the files letter
// for letter, including their mixed capitals, where file names are case sensitive.
const char* SceneFileOf(int type)
{
  switch (type) {
  case kBullDozerType:
    return "bulldozer_scene.irr";
  case kMotorGraderType:
    return "grader_scene.irr";
  case kExcavatorType:
    return "excavator_scene.irr";
  case kRangePoleType:
    return "rangepole_scene.irr";
  case kLightTruckType:
    return "lighttruck_scene.irr";
  case kSnowGroomerType:
    return "SnowGroomer_scene.irr";
  case kWheelLoaderType:
    return "WheelLoader_Scene.irr";
  case kAsphaltPaverType:
    return "AsphaltPaver_scene.irr";
  // The compactor has no case of its own, so a new kind without a case here would get the
  // compactor's file as well.
  default:
    return "Compactor_Scene.irr";
  }
}

// Takes ownership of the raw pointer the factory returns. A null result gives an empty pointer,
// which the failure tests compare with nullptr. In the tests the object is declared after its
// scene and so is destroyed before it.
std::unique_ptr<IrrMachineObject> Create(MachineScene& scene, CMachine* machine, bool site = false)
{
  return std::unique_ptr<IrrMachineObject>(scene.CreateMachineObject(L"Unit 7", machine, site));
}

// Goes round the factory and makes the concrete class directly, which gives a test that class's
// joints and parts. A failed load is reported but the object is still returned, so tests that go
// on to use its nodes depend on the load having worked.
template <class KindObject> std::unique_ptr<KindObject> Loaded(MachineScene& scene)
{
  auto object = std::make_unique<KindObject>(&scene, L"Unit 7", false);
  EXPECT_TRUE(object->Load());
  return object;
}

// Moves the machine, reads it into the object and draws the frame's animation.
void DriveTo(IrrMachineObject& object, const Machine& m, double east, double north, double heading = 0)
{
  // The elevation is always 0 here. Distance travelled comes from successive calls: after (0, 0),
  // a call with (0, 1) is one metre north, and repeating it is standing still.
  m.drive->MoveTo(east, north, 0, heading);
  object.UpdateFromMachine(m.machine.get());
  object.Animate(0.066f);
}

} // namespace

TEST(MachineObject, EveryKindIsBuiltFromItsMachineAndTakesItsNodes)
{
  for (const Kind& kind : Kinds()) {
    // A new device and scene for each kind, so that ids and node counts left by one model cannot
    // hide or cause a failure in the next.
    HeadlessDevice device;
    MachineScene scene(device);
    Machine m = kind.make();
    // Counted before the model exists. The same count is expected after the object is destroyed,
    // which covers the nodes loaded from the file as well as the pivots and joints the object
    // adds.
    const int before = scene.NodeCount();
    std::unique_ptr<IrrMachineObject> object = Create(scene, m.machine.get(), true);
    // ASSERT ends the whole test at the first kind that fails, since the lines below use the
    // pointer. The EXPECT checks let the remaining kinds run.
    ASSERT_NE(object, nullptr) << kind.what;
    EXPECT_EQ(kind.type, object->GetObjectType()) << kind.what;
    EXPECT_EQ(CString(kind.identifier), object->GetMachineIdentifier()) << kind.what;
    EXPECT_EQ(CString(L"Unit 7"), object->MachineName()) << kind.what;
    EXPECT_TRUE(object->IsSiteMachine()) << kind.what;
    ASSERT_NE(object->GetRootNode(), nullptr) << kind.what;
    EXPECT_EQ(scene.SceneManager()->getRootSceneNode(), object->GetRootNode()->getParent()) << kind.what;
    // The root pivot is held by the scene graph and by the object; so is every marker.
    EXPECT_EQ(2, object->GetRootNode()->getReferenceCount()) << kind.what;
    for (irr::scene::ISceneNode* marker : object->Markers()) {
      EXPECT_EQ(2, marker->getReferenceCount()) << kind.what;
      EXPECT_FALSE(marker->isVisible()) << kind.what;
    }
    // Every id the load took, discarded or replaced is gone, so the next load finds its own.
    for (int id : kind.taken)
      EXPECT_EQ(nullptr, scene.SceneManager()->getSceneNodeFromId(id)) << kind.what << ": id " << id;
    ASSERT_NE(object->CameraMount(), nullptr) << kind.what;
    ASSERT_NE(object->subject, nullptr) << kind.what;
    ASSERT_NE(object->subject->fixable, nullptr) << kind.what;
    ASSERT_NE(object->subject->focusable, nullptr) << kind.what;
    // The subject's camera interfaces must give the very points the object holds, compared by
    // address, so that a view following the subject sees each later update.
    EXPECT_EQ(object->GetFixedPoint(), object->subject->fixable->GetFixedPoint()) << kind.what;
    EXPECT_EQ(object->GetFocalPoint(), object->subject->focusable->GetFocalPoint()) << kind.what;
    EXPECT_NE(object->pickable, nullptr) << kind.what;

    // The fit comes before the first drive because the height, and the camera distances made from
    // it, are read from the fitted model. The second drive moves it a metre, so the camera point
    // is checked after a move and not only at the origin.
    object->FitToMachine(m.machine.get());
    DriveTo(*object, m, 0, 0);
    DriveTo(*object, m, 0, 1);
    const float height = object->GetHeight();
    EXPECT_GT(height, 0.0f) << kind.what;
    const IFixable::FixedPoint* fixed = object->GetFixedPoint();
    EXPECT_EQ(height, fixed->GetNearExtent()) << kind.what;
    // The zoom range grows with the model: one of height 3 would be seen from 3 to 60, in 10
    // steps.
    EXPECT_EQ(20 * height, fixed->GetFarExtent()) << kind.what;
    EXPECT_EQ(10, fixed->GetZoomStepCount()) << kind.what;
    // Compared exactly: the point is the mount's absolute position after the animation, with
    // nothing added. The focal point below must share that position and the heading.
    EXPECT_EQ(object->CameraMount()->getAbsolutePosition(), fixed->GetPosition()) << kind.what;
    const IFocusable::FocalPoint* focal = object->GetFocalPoint();
    EXPECT_EQ(height, focal->GetNearExtent()) << kind.what;
    EXPECT_EQ(20 * height, focal->GetFarExtent()) << kind.what;
    EXPECT_EQ(10, focal->GetZoomStepCount()) << kind.what;
    EXPECT_EQ(fixed->GetPosition(), focal->GetPosition()) << kind.what;
    EXPECT_EQ(fixed->GetHeading(), focal->GetHeading()) << kind.what;

    // Destroying the object has to clear the scene by itself; no Unload is called first.
    object.reset();
    EXPECT_EQ(before, scene.NodeCount()) << kind.what << ": nodes left in the scene";
  }
}

TEST(MachineObject, FactoryMatchesExactIdentifiersIgnoringCase)
{
  HeadlessDevice device;
  MachineScene scene(device);
  struct Case {
    const wchar_t* identifier;
    int type; // -1: no model
  };
  // The near matches show that the whole identifier counts: "BullDozer2" starts with a known name
  // and still gets no model, and neither does an empty identifier.
  const Case cases[] = {
      {L"bulldozer", kBullDozerType}, {L"MOTOR GRADER", kMotorGraderType},
      {L"compactor", kCompactorType}, {L"BullDozer2", -1},
      {L"Mining Dozer", -1},          {L"", -1},
  };
  for (const Case& c : cases) {
    IdentifiedMachine machine(c.identifier);
    // The width is set for every case, so a null result comes from the identifier and not from a
    // machine without a size.
    machine.Sized(3);
    std::unique_ptr<IrrMachineObject> object = Create(scene, &machine);
    if (c.type < 0) {
      EXPECT_EQ(object, nullptr) << CW2A(c.identifier).c_str();
    } else {
      ASSERT_NE(object, nullptr) << CW2A(c.identifier).c_str();
      EXPECT_EQ(c.type, object->GetObjectType());
    }
  }
  // A null machine must give null as well. The raw pointer is compared directly because there is
  // nothing to own when the check holds.
  EXPECT_EQ(nullptr, scene.CreateMachineObject(L"none", nullptr, false));
}

TEST(MachineObject, SceneFileWithoutCameraMountFailsAndLeavesNothing)
{
  for (const Kind& kind : Kinds()) {
    HeadlessDevice device;
    TempFolder own;
    MachineScene scene(device, own.Path());
    // Renumbers the camera mount from 101 to 1101 in the scene's own folder. The node is still in
    // the file, but the load no longer finds it under the id it looks for.
    scene.WriteVariant(SceneFileOf(kind.type), "name=\"Id\" value=\"101\"", "name=\"Id\" value=\"1101\"");
    Machine m = kind.make();
    const int before = scene.NodeCount();
    EXPECT_EQ(nullptr, Create(scene, m.machine.get())) << kind.what;
    // Nothing is tidied up by the test here, so the nodes already taken and the renumbered mount
    // itself must all be gone after the failed load.
    EXPECT_EQ(before, scene.NodeCount()) << kind.what << ": nodes left in the scene";
  }
}

TEST(MachineObject, MissingPartOrMarkerFailsAndLeavesNothing)
{
  struct Case {
    const char* what;
    int type;
    // Kept as text because it is pasted into the search string. A 9 is put in front to rename it:
    // "25" becomes "925" and "0" becomes "90", numbers that no model in the table uses.
    const char* id; // the node made to go missing
  };
  const Case cases[] = {
      {"excavator with nine of ten markers", kExcavatorType, "25"},
      {"excavator without its bucket", kExcavatorType, "15"},
      {"wheel loader with seven of eight markers", kWheelLoaderType, "18"},
      {"wheel loader without a wheel set", kWheelLoaderType, "5"},
      {"compactor with one of two markers", kCompactorType, "12"},
      {"bulldozer without its body", kBullDozerType, "0"},
      {"range pole without its top", kRangePoleType, "1"},
  };
  for (const Case& c : cases) {
    HeadlessDevice device;
    TempFolder own;
    MachineScene scene(device, own.Path());
    // The closing quote is part of the search text, so renaming id 5 does not touch 15 or 25, and
    // renaming 1 does not touch 11.
    scene.WriteVariant(SceneFileOf(c.type), std::string("name=\"Id\" value=\"") + c.id + "\"",
                       std::string("name=\"Id\" value=\"9") + c.id + "\"");
    const int before = scene.NodeCount();
    // Looks up the kind by type to get a suitable machine. With one entry for each type, the body
    // runs once for each case.
    for (const Kind& kind : Kinds()) {
      if (kind.type != c.type)
        continue;
      Machine m = kind.make();
      EXPECT_EQ(nullptr, Create(scene, m.machine.get())) << c.what;
    }
    // The node that no longer carries a part's id is not the model's: only it may stay.
    if (irr::scene::ISceneNode* stray =
            scene.SceneManager()->getSceneNodeFromId(std::stoi(std::string("9") + c.id)))
      stray->remove();
    // Checked after the renamed node, if it was still there, has been removed. Whatever else is
    // left over would be a part, marker or pivot that the failed load did not give back.
    EXPECT_EQ(before, scene.NodeCount()) << c.what << ": nodes left in the scene";
  }
}

TEST(MachineObject, UnloadLeavesOnlyDestructionAndTheSceneAsBefore)
{
  HeadlessDevice device;
  MachineScene scene(device);
  const int before = scene.NodeCount();
  auto dozer = Loaded<IrrBullDozerMachineObject>(scene);
  EXPECT_GT(scene.NodeCount(), before);
  // The object itself lives on after this call, so the checks below show what Unload clears
  // without help from the destructor: the nodes, both camera points, the subject, the pickable and
  // the scene file name.
  dozer->Unload();
  EXPECT_EQ(before, scene.NodeCount());
  EXPECT_EQ(nullptr, dozer->GetRootNode());
  EXPECT_EQ(nullptr, dozer->GetFixedPoint());
  EXPECT_EQ(nullptr, dozer->GetFocalPoint());
  EXPECT_EQ(nullptr, dozer->subject);
  EXPECT_EQ(nullptr, dozer->pickable);
  EXPECT_TRUE(dozer->SceneFileName().IsEmpty());
  EXPECT_FALSE(dozer->Load()); // the scene file name is gone
}

// ---- The excavator ----

TEST(ExcavatorObject, TwoExcavatorsGetSeparateNodes)
{
  HeadlessDevice device;
  MachineScene scene(device);
  auto first = Loaded<IrrExcavatorMachineObject>(scene);
  // Both models come from the same file and so carry the same ids. The second load can only find
  // its own nodes if the first has already taken its ids out of use.
  auto second = Loaded<IrrExcavatorMachineObject>(scene);
  ASSERT_NE(first->Body(), nullptr);
  ASSERT_NE(second->Body(), nullptr);
  EXPECT_NE(first->Body(), second->Body());
  EXPECT_NE(first->Boom(), second->Boom());
  EXPECT_NE(first->Attachment(), second->Attachment());
  EXPECT_EQ(first->GetRootNode(), first->Body()->getParent());
  EXPECT_EQ(second->GetRootNode(), second->Body()->getParent());
  EXPECT_EQ(second->BoomJoint(), second->Boom()->getParent());
  // The first model goes while the second is still in use. If they shared a node, the second would
  // lose its parent or a reference here.
  first.reset();
  // The second model stays whole.
  EXPECT_EQ(second->GetRootNode(), second->Body()->getParent());
  EXPECT_EQ(2, second->GetRootNode()->getReferenceCount());
}

TEST(ExcavatorObject, StickHangsUnderTheSecondaryBoomOnlyWhenTheMachineHasOne)
{
  HeadlessDevice device;
  MachineScene scene(device);
  auto object = Loaded<IrrExcavatorMachineObject>(scene);
  // One object is fitted three times: without the secondary boom, with it, and without it again.
  // The stick must change parent each time, so a fit may not rely on the hierarchy being as
  // loaded.
  Machine one = Excavator(false);
  object->FitToMachine(one.machine.get());
  EXPECT_EQ(object->BoomJoint(), object->StickJoint()->getParent());
  EXPECT_FALSE(object->SecondaryBoom()->isVisible());

  Machine two = Excavator(true);
  object->FitToMachine(two.machine.get());
  EXPECT_EQ(object->SecondaryBoomJoint(), object->StickJoint()->getParent());
  EXPECT_TRUE(object->SecondaryBoom()->isVisible());
  // In the secondary boom joint's frame: the copy's position + the attachment pivot marker.
  EXPECT_EQ(object->SecondaryBoom()->getPosition() + object->Markers()[5]->getPosition(),
            object->StickJoint()->getPosition());

  // The way back matters as much as the way there: this fit must hide the secondary boom again and
  // hang the stick under the main boom joint.
  object->FitToMachine(one.machine.get());
  EXPECT_EQ(object->BoomJoint(), object->StickJoint()->getParent());
  EXPECT_FALSE(object->SecondaryBoom()->isVisible());
}

TEST(ExcavatorObject, FitScalesTheModelToTheMachine)
{
  HeadlessDevice device;
  MachineScene scene(device);
  auto object = Loaded<IrrExcavatorMachineObject>(scene);
  // The model: boom pivot 2 m above the tracks, boom 5 m, stick 3 m, bucket 1.2 m by 1 m.
  auto m = std::make_unique<ExcavatorDouble>();
  m->Record().BoomPivotHeightAboveTracks = 3;
  m->Record().BoomLength = 6;
  m->Record().StickLength = 3;
  m->Record().MainOffsetRight = 0.5;
  m->Record().MainOffsetAbove = 0.25;
  m->Record().MainOffsetAhead = -1;
  m->UseBucket(0, 2.4, 1);
  object->FitToMachine(m.get());
  // Wanted size over model size: body 3 / 2 = 1.5, boom 6 / 5 = 1.2, stick 3 / 3 = 1.
  const float s = 1.5f, b = 1.2f, k = 1.0f;
  EXPECT_FLOAT_EQ(s, object->Body()->getScale().X);
  // A child node inherits its parent's scale, so each joint divides it out again. The boom joint
  // has 1.2 / 1.5 = 0.8, and 1.5 * 0.8 gives the 1.2 wanted in the scene. The attachment joint
  // ends the chain at 1.
  EXPECT_FLOAT_EQ(b / s, object->BoomJoint()->getScale().X);
  EXPECT_FLOAT_EQ(k / b, object->StickJoint()->getScale().X);
  EXPECT_FLOAT_EQ(1 / k, object->AttachmentJoint()->getScale().X);
  // Because the chain above comes out at 1, the pivot's scale is simply the bucket's: 2.4 / 1.2 =
  // 2 across and 1 / 1 = 1 along Z.
  EXPECT_FLOAT_EQ(2.0f, object->AttachmentPivot()->getScale().X);
  EXPECT_FLOAT_EQ(1.0f, object->AttachmentPivot()->getScale().Z);
  // The sensor at the pivot's origin: the boom pivot marker, scaled, less the sensor offsets.
  const irr::core::vector3df m1 = object->Markers()[1]->getPosition();
  // The machine's right, above and ahead go to X, Y and Z. The sum is negated since the body moves
  // and the sensor stays at the origin.
  EXPECT_EQ(-(m1 * s + irr::core::vector3df(0.5f, 0.25f, -1)), object->Body()->getPosition());
  EXPECT_GT(object->ScrollFactor(), 0.0f);
}

TEST(ExcavatorObject, AttachmentKindsHangAndTurnTheBucket)
{
  // One degree in radians: the machine takes radians, while Irrlicht's node rotations below are in
  // degrees.
  const float deg = 1.0f / kDegreesPerRadian;
  struct Case {
    const char* what;
    std::function<void(ExcavatorDouble&)> attach;
    bool underAttachmentJoint;
    float pivotZ; // the attachment pivot's rotation about Z
    // True where the fit must leave the pivot's scale alone.
    bool keepsPivotScale;
  };
  const Case cases[] = {
      {"ordinary bucket", [](ExcavatorDouble& m) { m.UseBucket(0, 1.2, 1); }, false, 0, false},
      {"inverted bucket", [](ExcavatorDouble& m) { m.UseBucket(CExcavatorAttachment::kInverted, 1.2, 1); },
       false, 180, false},
      {"tilting bucket", [](ExcavatorDouble& m) { m.UseBucket(CExcavatorAttachment::kTilting, 1.2, 1, 0.4); },
       true, 0, false},
      {"not a bucket", [](ExcavatorDouble& m) { m.UseCuttingWheel(); }, false, 0, true},
  };
  for (const Case& c : cases) {
    HeadlessDevice device;
    MachineScene scene(device);
    auto object = Loaded<IrrExcavatorMachineObject>(scene);
    // A scale that no fit here would produce. A 1.2 m by 1 m bucket sets the pivot back to 1, so
    // finding 0.25 afterwards shows that the fit did not touch it, as expected for the cutting
    // wheel.
    object->AttachmentPivot()->setScale(irr::core::vector3df(0.25f));
    auto m = std::make_unique<ExcavatorDouble>();
    m->Record().BoomPivotHeightAboveTracks = 2;
    m->Record().BoomLength = 5;
    m->Record().StickLength = 3;
    c.attach(*m);
    // These angles are absolute, while each joint turns relative to its parent and with the
    // opposite sign. The boom at 10 gives -10, the stick at -50 gives 10 + 50 = 60, and the bucket
    // at -90 gives -50 + 90 = 40. The last value, 15, is the tilt.
    m->Pose(10 * deg, 0, -50 * deg, -90 * deg, 15 * deg);
    object->FitToMachine(m.get());
    object->UpdateFromMachine(m.get());
    object->Animate(0.066f);
    EXPECT_EQ(c.keepsPivotScale, object->AttachmentPivot()->getScale() == irr::core::vector3df(0.25f))
        << c.what;
    const irr::core::vector3df turn = object->AttachmentPivot()->getRotation();
    EXPECT_NEAR(c.pivotZ, turn.Z, 1e-4f) << c.what;
    // A tilting bucket needs two nodes: the attachment joint carries the 40 degree swing and the
    // pivot, set 0.4 along Z from it, carries the 15 degree tilt. The other attachments hang
    // straight from the stick joint, and the pivot takes the swing itself.
    if (c.underAttachmentJoint) {
      EXPECT_EQ(object->AttachmentJoint(), object->AttachmentPivot()->getParent()) << c.what;
      EXPECT_EQ(irr::core::vector3df(0, 0, 0.4f), object->AttachmentPivot()->getPosition()) << c.what;
      EXPECT_NEAR(40.0f, object->AttachmentJoint()->getRotation().X, 1e-3f) << c.what;
      EXPECT_NEAR(15.0f, turn.Y, 1e-3f) << c.what;
    } else {
      EXPECT_EQ(object->StickJoint(), object->AttachmentPivot()->getParent()) << c.what;
      EXPECT_NEAR(40.0f, turn.X, 1e-3f) << c.what;
    }
    EXPECT_NEAR(-10.0f, object->BoomJoint()->getRotation().X, 1e-3f) << c.what;
    EXPECT_NEAR(60.0f, object->StickJoint()->getRotation().X, 1e-3f) << c.what;
  }
}

// ---- Travel animations ----

namespace {

// The translation a texture matrix gives (setTextureTranslate's u).
float TextureU(irr::scene::ISceneNode* node, irr::u32 material)
{
  // This reads the matrix of texture layer 0. Irrlicht keeps the u shift in element 8 and the v
  // shift in element 9.
  return node->getMaterial(material).getTextureMatrix(0)[8];
}

} // namespace

TEST(MachineObject, TrackTexturesScrollWithTravelAndStayWhenStill)
{
  struct Case {
    const char* what;
    int type;
    float forwards; // the sign of the scroll when driving forwards
    // Gives the node and the material index whose texture moves, since both differ from kind to
    // kind. The casts rely on the object having been made from a machine of the case's type.
    std::function<std::pair<irr::scene::ISceneNode*, irr::u32>(IrrMachineObject&)> track;
  };
  const Case cases[] = {
      {"excavator", kExcavatorType, 1,
       [](IrrMachineObject& o) {
         return std::make_pair(static_cast<IrrExcavatorMachineObject&>(o).Tracks(), 0u);
       }},
      {"motor grader", kMotorGraderType, 1,
       [](IrrMachineObject& o) {
         return std::make_pair(static_cast<IrrMotorGraderMachineObject&>(o).FrontSection(), 1u);
       }},
      {"bulldozer", kBullDozerType, -1,
       [](IrrMachineObject& o) {
         return std::make_pair(static_cast<IrrBullDozerMachineObject&>(o).Body(), 1u);
       }},
      {"asphalt paver", kAsphaltPaverType, -1,
       [](IrrMachineObject& o) {
         return std::make_pair(static_cast<IrrAsphaltPaverMachineObject&>(o).Tracks(), 0u);
       }},
      {"snow groomer", kSnowGroomerType, 1,
       [](IrrMachineObject& o) {
         return std::make_pair(static_cast<IrrSnowGroomerMachineObject&>(o).Body(), 0u);
       }},
  };
  for (const Case& c : cases) {
    for (const Kind& kind : Kinds()) {
      if (kind.type != c.type)
        continue;
      HeadlessDevice device;
      MachineScene scene(device);
      Machine m = kind.make();
      std::unique_ptr<IrrMachineObject> object = Create(scene, m.machine.get());
      ASSERT_NE(object, nullptr) << c.what;
      object->FitToMachine(m.machine.get());
      const float factor = object->ScrollFactor();
      // With a factor of 0 the texture would never move and the checks below would compare 0 with
      // 0, so the test stops here.
      ASSERT_GT(factor, 0.0f) << c.what;
      auto [node, material] = c.track(*object);
      DriveTo(*object, m, 0, 1); // from the origin: the first frame travels 1 m north
      const float first = object->Scroll();
      // std::fmod keeps the sign of its first argument, so the scroll may be negative: with a
      // factor of 1.3, a kind that scrolls the other way is expected at -0.3 and not at 0.7.
      EXPECT_NEAR(std::fmod(c.forwards * factor, 1.0f), first, 1e-5f) << c.what << ": forwards";
      EXPECT_FLOAT_EQ(first, TextureU(node, material)) << c.what;
      // The same position again means no travel, so the scroll must stay as it is and not advance
      // with each frame.
      DriveTo(*object, m, 0, 1); // standing still
      EXPECT_FLOAT_EQ(first, object->Scroll()) << c.what << ": standing still";
      // Half a metre back takes off half a metre's scroll. With a factor of 0.8 and a positive
      // sign the scroll goes from 0.8 to 0.4. The heading stays 0, so the direction has to come
      // from comparing the movement with the heading.
      DriveTo(*object, m, 0, 0.5); // backwards, facing north
      EXPECT_NEAR(std::fmod(first - c.forwards * factor * 0.5f, 1.0f), object->Scroll(), 1e-5f)
          << c.what << ": backwards";
      EXPECT_FLOAT_EQ(object->Scroll(), TextureU(node, material)) << c.what;
    }
  }
}

TEST(WheelLoaderObject, BoomAndBucketRestAtTheModelAnglesAndWheelsTurnWithTravel)
{
  HeadlessDevice device;
  MachineScene scene(device);
  auto object = Loaded<IrrWheelLoaderMachineObject>(scene);
  // Entry 6 of the table is the wheel loader.
  Machine m = Kinds()[6].make();
  object->FitToMachine(m.machine.get());
  DriveTo(*object, m, 0, 0);
  // No arm angles have been given to the machine, so the joints must rest at these fixed angles.
  EXPECT_FLOAT_EQ(-35.67499923706055f, object->BoomJoint()->getRotation().X);
  EXPECT_FLOAT_EQ(25.67499923706055f, object->BucketJoint()->getRotation().X);
  EXPECT_EQ(object->BucketJoint(), object->Part(2)->getParent());     // an ordinary bucket
  EXPECT_EQ(object->BodyJoint(), object->CameraMount()->getParent()); // the mount turns with the body

  const double turn = kLoaderWheelCircumference;
  // A quarter of the circumference is a quarter turn, 90 degrees, for both wheel joints.
  DriveTo(*object, m, 0, turn / 4);
  EXPECT_NEAR(90.0f, object->WheelJointA()->getRotation().X, 1e-2f);
  EXPECT_NEAR(90.0f, object->WheelJointB()->getRotation().X, 1e-2f);
  // From 0.25 to 1.25 circumferences is a whole turn. The joint must read 90 again and not 450, so
  // the angle is kept within one turn.
  DriveTo(*object, m, 0, turn * 1.25);
  EXPECT_NEAR(90.0f, object->WheelJointA()->getRotation().X, 1e-2f) << "one whole turn more";
  // Back from 1.25 to 1 circumference takes off a quarter turn: 90 - 90 = 0.
  DriveTo(*object, m, 0, turn);
  EXPECT_NEAR(0.0f, object->WheelJointA()->getRotation().X, 1e-2f) << "backwards turns back";
}

TEST(CompactorObject, OneDrumTurnAdvancesByTheEndFrame)
{
  HeadlessDevice device;
  MachineScene scene(device);
  auto object = Loaded<IrrCompactorMachineObject>(scene);
  Machine m = Sized(std::make_unique<IdentifiedMachine>(L"Compactor"), 4); // twice the model's drum
  object->FitToMachine(m.machine.get());
  irr::scene::IAnimatedMeshSceneNode* body = object->Body();
  ASSERT_FLOAT_EQ(2.0f, body->getScale().X);
  const float end = static_cast<float>(body->getEndFrame());
  ASSERT_GT(end, 0.0f);
  // With a speed of 0 the engine's clock does not advance the frames. The drum then shows just the
  // frame that the travel calls for.
  EXPECT_EQ(0.0f, body->getAnimationSpeed());
  // The fit doubles the drum, so it needs twice the distance for one turn.
  const double circumference = kCompactorDrumCircumference * 2;

  DriveTo(*object, m, 0, 0);
  DriveTo(*object, m, 0, circumference);
  // The end frame is kept and not wrapped to 0. Only travel beyond it wraps, as the next step
  // shows.
  EXPECT_FLOAT_EQ(end, body->getFrameNr()) << "a whole turn from the first frame shows the end frame";
  DriveTo(*object, m, 0, circumference * 1.25);
  const float quarter = body->getFrameNr();
  // The drum goes from the end frame to end + end / 4, which wraps to end / 4.
  EXPECT_NEAR(end / 4, quarter, 1e-3f);
  DriveTo(*object, m, 0, circumference * 2.25);
  EXPECT_NEAR(quarter, body->getFrameNr(), 1e-3f) << "another whole turn shows the same frame";
  DriveTo(*object, m, 0, circumference * 1.75);
  // Half a turn back from end / 4 is -end / 4, and adding one length of the animation gives 3/4 of
  // the end frame.
  EXPECT_NEAR(end * 0.75f, body->getFrameNr(), 1e-3f) << "backwards half a turn wraps from the end";
  EXPECT_EQ(body, object->CameraMount()->getParent());
}

// ---- Placing and the camera points ----

TEST(MachineObject, CameraHeadingsFollowTheMachine)
{
  HeadlessDevice device;
  MachineScene scene(device);
  const float deg = 1.0f / kDegreesPerRadian;

  auto grader = Loaded<IrrMotorGraderMachineObject>(scene);
  IdentifiedMachine graderMachine(L"Motor Grader");
  graderMachine.Sized(3.6);
  graderMachine.MoveTo(10, 20, 0, 30 * deg); // the moldboard's heading
  graderMachine.bearing = 50 * deg;          // the machine's
  grader->UpdateFromMachine(&graderMachine);
  grader->Animate(0.066f);
  // The camera follows the machine's bearing of 50, although the root node is turned to the
  // moldboard's 30.
  EXPECT_NEAR(50.0f, grader->GetFixedPoint()->GetHeading(), 1e-3f);
  EXPECT_NEAR(50.0f, grader->GetFocalPoint()->GetHeading(), 1e-3f);
  EXPECT_NEAR(30.0f, grader->GetRootNode()->getRotation().Y, 1e-3f);
  // The front joint hangs below a root turned by 30, so it only needs the difference: 50 - 30 =
  // 20.
  EXPECT_NEAR(20.0f, grader->FrontJoint()->getRotation().Y, 1e-3f) << "the front points along the bearing";

  auto pole = Loaded<IrrRangePoleMachineObject>(scene);
  RangePoleDouble poleMachine;
  poleMachine.SetPoleHeight(2);
  poleMachine.bearing = 10 * deg;
  pole->UpdateFromMachine(&poleMachine);
  pole->Animate(0.066f);
  // The pole's root stands half a turn from its bearing: 10 + 180 = 190. The camera heading adds
  // another half turn and is not brought back under 360, so the same direction as 10 reads 370.
  EXPECT_NEAR(190.0f, pole->GetRootNode()->getRotation().Y, 1e-3f);
  EXPECT_NEAR(370.0f, pole->GetFixedPoint()->GetHeading(), 1e-3f);

  auto dozer = Loaded<IrrBullDozerMachineObject>(scene);
  BullDozerDouble dozerMachine;
  dozerMachine.Sized(4);
  dozerMachine.MoveTo(0, 0, 0, -20 * deg);
  dozer->UpdateFromMachine(&dozerMachine);
  dozer->Animate(0.066f);
  // A negative heading is passed on as it is, not turned into 340.
  EXPECT_NEAR(-20.0f, dozer->GetFocalPoint()->GetHeading(), 1e-3f);
}

TEST(MachineObject, PlacedAtTheLastKnownPosition)
{
  HeadlessDevice device;
  MachineScene scene(device);
  // From the sensor: less its additional elevation; a sensor without a position keeps the last.
  auto excavator = Loaded<IrrExcavatorMachineObject>(scene);
  ExcavatorDouble digger;
  digger.sensor.Set(100, 200, 30);
  digger.sensor.extraElevation = 1.5;
  excavator->UpdateFromMachine(&digger);
  excavator->Animate(0.066f);
  // The machine gives east, north and elevation, the scene wants X, Y up and Z, so north goes
  // last. The height is 30 - 1.5 = 28.5.
  EXPECT_EQ(irr::core::vector3df(100, 28.5f, 200), excavator->GetRootNode()->getPosition());
  // The sensor now reports no position. The object must stay where it was and not drop to the
  // origin.
  digger.sensor.has = false;
  excavator->UpdateFromMachine(&digger);
  excavator->Animate(0.066f);
  EXPECT_EQ(irr::core::vector3df(100, 28.5f, 200), excavator->GetRootNode()->getPosition());

  // The range pole takes whatever its sensor left, position or not.
  auto pole = Loaded<IrrRangePoleMachineObject>(scene);
  RangePoleDouble poleMachine;
  poleMachine.sensor.Set(5, 6, 7);
  pole->UpdateFromMachine(&poleMachine);
  poleMachine.sensor.has = false;
  pole->UpdateFromMachine(&poleMachine);
  pole->Animate(0.066f);
  EXPECT_EQ(irr::core::vector3df(5, 7, 6), pole->GetRootNode()->getPosition());

  // From the implement's transformation: shifts and rotations (X, Z, Y).
  auto paver = Loaded<IrrAsphaltPaverMachineObject>(scene);
  IdentifiedMachine paverMachine(L"Asphalt Paver");
  // Three rotations, then three shifts. The shifts 40, 50, 60 land at X 40, Z 50 and Y 60 - 2 =
  // 58, the sensor's extra elevation taken off. The rotations follow the same order: the second
  // turns about Z and the third about Y.
  paverMachine.Sized(3).Trans().Set(geo_nee{0, 0, 0}, 0.1, 0.2, 0.3, 40, 50, 60, 1, 0, 0);
  paverMachine.sensor.extraElevation = 2;
  paver->UpdateFromMachine(&paverMachine);
  paver->Animate(0.066f);
  EXPECT_EQ(irr::core::vector3df(40, 58, 50), paver->GetRootNode()->getPosition());
  const irr::core::vector3df turn = paver->GetRootNode()->getRotation();
  EXPECT_NEAR(0.1f * kDegreesPerRadian, turn.X, 1e-3f);
  EXPECT_NEAR(0.3f * kDegreesPerRadian, turn.Y, 1e-3f);
  EXPECT_NEAR(0.2f * kDegreesPerRadian, turn.Z, 1e-3f);
}

TEST(LightTruckObject, WheelMaterialsTurnAndScrollAndTheBodyStays)
{
  HeadlessDevice device;
  MachineScene scene(device);
  auto truck = Loaded<IrrLightTruckMachineObject>(scene);
  IdentifiedMachine machine(L"Light Truck");
  machine.Sized(2);
  truck->FitToMachine(&machine);
  // The first update puts the truck at the origin, and the second gives one metre of travel to
  // turn the wheels by.
  machine.MoveTo(0, 0, 0, 0);
  truck->UpdateFromMachine(&machine);
  truck->Animate(0.066f);
  machine.MoveTo(0, 1, 0, 0);
  truck->UpdateFromMachine(&machine);
  truck->Animate(0.066f);
  irr::scene::ISceneNode* body = truck->Body();
  const TruckWheels wheels = truck->Wheels();
  EXPECT_GT(wheels.u, 0.0f);
  // One distance drives both values: the treads scroll by u while the faces turn by v, a quarter
  // of it.
  EXPECT_FLOAT_EQ(wheels.u * 0.25f, wheels.v);
  for (irr::u32 tread : {1u, 3u, 6u})
    EXPECT_FLOAT_EQ(wheels.u, TextureU(body, tread)) << "material " << tread;
  // The expected face matrix is built from the truck's own v, so this checks that v reaches
  // materials 0, 2 and 5 as a turn about the texture's centre. It does not check the size of v.
  irr::core::matrix4 turned;
  turned.setTextureRotationCenter(TruckWheelRotation(wheels.v));
  for (irr::u32 face : {0u, 2u, 5u})
    EXPECT_TRUE(body->getMaterial(face).getTextureMatrix(0).equals(turned)) << "material " << face;
  EXPECT_TRUE(body->getMaterial(4).getTextureMatrix(0).isIdentity()) << "the body never moves";
}

TEST(LightTruckObject, TheModelStandsOnTheTrucksFrontRightBumper)
{
  HeadlessDevice device;
  MachineScene scene(device);
  auto truck = Loaded<IrrLightTruckMachineObject>(scene);
  // Two trucks of one size, one with its bumper on the antenna: the model moves by the bumper
  // offset (east to X, elevation down Y, north to Z).
  CXMLMachineFile atAntenna, measured;
  // Both files get a bumper record of the same name, and only the second has offsets. Everything
  // else about the two trucks is equal, so the models can differ only by the bumper.
  for (CXMLMachineFile* file : {&atAntenna, &measured}) {
    file->NewDocument();
    XMLOffset3D bumper;
    bumper.Name = L"FrontRightBumper";
    if (file == &measured) {
      bumper.Above = 1.79;
      bumper.Ahead = 1.8;
      bumper.Right = 0.822;
    }
    ASSERT_TRUE(file->CreateRecord(bumper));
  }
  CLightTruck plain(L"Truck A", atAntenna);
  plain.UpdateParametersFromXML(atAntenna);
  CLightTruck placed(L"Truck B", measured);
  placed.UpdateParametersFromXML(measured);

  // The same object is fitted to both trucks and only the difference is checked, so whatever
  // position the fit gives the model for other reasons cancels out. The second fit must replace
  // the first and not add to it.
  truck->FitToMachine(&plain);
  const irr::core::vector3df base = truck->Body()->getPosition();
  truck->FitToMachine(&placed);
  const irr::core::vector3df moved = truck->Body()->getPosition();
  EXPECT_NEAR(moved.X - base.X, 0.822f, 1e-5f);
  // The model moves down by the height: it is placed from the antenna, and the bumper lies 1.79
  // the other way along Y.
  EXPECT_NEAR(moved.Y - base.Y, -1.79f, 1e-5f);
  EXPECT_NEAR(moved.Z - base.Z, 1.8f, 1e-5f);
}

// ---- A picture ----

TEST(MachineObject, BulldozerFittedToAFourMetreBladeShowsItWhereTheDataPutsIt)
{
  // The projection below uses the same 320 and 240; change them together.
  HeadlessDevice device(320, 240);
  MachineScene scene(device);
  auto dozer = Loaded<IrrBullDozerMachineObject>(scene);
  BullDozerDouble machine;
  machine.Sized(4); // left side primary, sensor on the blade's left end
  dozer->FitToMachine(&machine);
  machine.MoveTo(0, 0, 0, 0);
  dozer->UpdateFromMachine(&machine);
  dozer->Animate(0.066f);

  irr::scene::ISceneManager* manager = scene.SceneManager();
  // Looks down from 20 m above the middle of the blade, which reaches from X 0 to 4. With the up
  // vector set to Z, X runs to the right in the picture and north is at the top.
  irr::scene::ICameraSceneNode* camera = manager->addCameraSceneNode(nullptr, {2, 20, 0.001f}, {2, 0, 0});
  camera->setUpVector({0, 0, 1});
  irr::video::IVideoDriver* driver = device.Driver();
  driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
  // Must come before the projection below: an Irrlicht camera brings its view matrix up to date
  // from its position, target and up vector when the scene draws it.
  manager->drawAll();
  driver->endScene();
  irr::video::IImage* frame = device.Grab();
  ASSERT_NE(frame, nullptr);

  // The blade's top face: 4 m wide from the sensor to the right, 0.4 m deep, 1.2 m high.
  irr::core::matrix4 toScreen = camera->getProjectionMatrix() * camera->getViewMatrix();
  // Follows a point to its pixel. After the division by w, x and y run from -1 to 1, so x = 0
  // lands on column 160. Image rows count downwards, hence 1 - y.
  auto project = [&](irr::core::vector3df p) {
    irr::f32 v[4] = {p.X, p.Y, p.Z, 1};
    toScreen.multiplyWith1x4Matrix(v);
    return irr::core::vector2df((v[0] / v[3] + 1) * 0.5f * 320, (1 - v[1] / v[3]) * 0.5f * 240);
  };
  const irr::core::vector2df left = project({0, 1.2f, 0});
  const irr::core::vector2df right = project({4, 1.2f, 0});
  const irr::core::vector2df centre = project({2, 1.2f, 0});
  // The blade's colour, within what the renderer's shading of vertex colours loses.
  auto blade = [&](int x, int y) {
    const irr::u32 c = Rgb(frame, static_cast<unsigned>(x), static_cast<unsigned>(y));
    const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // Each channel may be off by 3. Blue should be 0, so it only needs an upper limit.
    return std::abs(r - 0xFF) <= 3 && std::abs(g - 0x84) <= 3 && b <= 3;
  };
  const int y = static_cast<int>(centre.Y);
  // The text after << is only evaluated when a check fails, so a picture is kept only then.
  EXPECT_TRUE(blade(static_cast<int>(centre.X), y)) << device.Keep(frame, "blade");
  // Two pixels inside each end must show the blade and two pixels outside must not. This holds
  // both ends to within two pixels, so a wrong width and a sideways shift are both noticed.
  EXPECT_TRUE(blade(static_cast<int>(left.X) + 2, y)) << device.Keep(frame, "blade");
  EXPECT_TRUE(blade(static_cast<int>(right.X) - 2, y)) << device.Keep(frame, "blade");
  EXPECT_FALSE(blade(static_cast<int>(left.X) - 2, y)) << device.Keep(frame, "blade");
  EXPECT_FALSE(blade(static_cast<int>(right.X) + 2, y)) << device.Keep(frame, "blade");
  // The grabbed image belongs to the caller and is released by hand, after the last check that may
  // still want to keep it.
  frame->drop();
}

TEST(WheelLoaderObject, TiltBucketHangsTiltLengthBelowTheRollJoint)
{
  struct Case {
    const char* what;
    WORD flags; // 1: the record's tilt bucket flag
    bool tilts;
  };
  const Case cases[] = {{"ordinary bucket", 0, false}, {"tilt bucket", 1, true}};
  for (const Case& c : cases) {
    HeadlessDevice device;
    MachineScene scene(device);
    auto object = Loaded<IrrWheelLoaderMachineObject>(scene);
    WheelLoaderDouble machine;
    machine.SetLoaderBoomPivotHeight(2);
    XMLWheelLoaderBucket record;
    record.Flags = c.flags;
    // Set for the ordinary bucket too, so the cases show that the flag, and not the offset,
    // decides how the bucket hangs.
    record.TiltPivotOffset = 0.5;
    machine.UseBucket(record);
    object->FitToMachine(&machine);
    irr::scene::ISceneNode* bucket = object->Part(2);
    if (c.tilts) {
      EXPECT_EQ(object->TiltBucketJoint(), bucket->getParent()) << c.what;
      EXPECT_EQ(object->RollJoint(), object->TiltBucketJoint()->getParent()) << c.what;
      EXPECT_EQ(irr::core::vector3df(0, 0.5f, 0), object->TiltJoint()->getPosition()) << c.what;
      // The tilt joint sits 0.5 up and the bucket's joint 0.5 down, both from the record's tilt
      // pivot offset.
      EXPECT_EQ(irr::core::vector3df(0, -0.5f, 0), object->TiltBucketJoint()->getPosition()) << c.what;
    } else {
      EXPECT_EQ(object->BucketJoint(), bucket->getParent()) << c.what;
    }
  }
}

TEST(WheelLoaderObject, BoomBucketAndRollTakeTheLoadersAnglesWithTheBucketsEdgeLine)
{
  HeadlessDevice device;
  MachineScene scene(device);
  auto object = Loaded<IrrWheelLoaderMachineObject>(scene);
  Machine m = Kinds()[6].make();
  object->FitToMachine(m.machine.get());
  // The table hands out a plain CMachine, and setting the arm angles needs the loader's own type.
  auto* loader = dynamic_cast<CWheelLoader*>(m.machine.get());
  ASSERT_NE(loader, nullptr);
  struct Case {
    double boom, bucket, roll;
  };
  // Both signs of boom and roll are used, and a bucket angle near half a turn. The same object
  // takes the poses one after another, so each must replace the last one completely.
  const Case cases[] = {{0.2, 0.3, 0.0}, {-0.1, 0.9, 0.05}, {0.0, 3.0, -0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boom << " " << c.bucket << " " << c.roll);
    loader->UpdateArmAngles(c.boom, c.bucket, c.roll, 0.0, 0.0);
    // The position stays put. The call is there to read the new angles into the object and apply
    // them to its joints.
    DriveTo(*object, m, 0, 0);
    // No bucket of the record's name: the edge line is the bucket angle itself.
    const qelv_3d_render::LoaderJointRotations expected = qelv_3d_render::PoseWheelLoader(static_cast<float>(c.boom),
                                                          static_cast<float>(loader->LoaderBucketAngle(true)),
                                                          static_cast<float>(c.roll));
    // The expected values come from PoseWheelLoader itself. So this checks that the object passes
    // on the right angles and sets the right joints; the pose's own arithmetic is not checked
    // here.
    EXPECT_FLOAT_EQ(expected.boom.X, object->BoomJoint()->getRotation().X);
    EXPECT_FLOAT_EQ(expected.bucket.X, object->BucketJoint()->getRotation().X);
    EXPECT_FLOAT_EQ(expected.roll.Y, object->RollJoint()->getRotation().Y);
    EXPECT_FLOAT_EQ(expected.roll.Z, object->RollJoint()->getRotation().Z);
  }
}

TEST(MachineObject, OnlyTheMotorGraderKeepsItsBodyScaleAsLoaded)
{
  struct Case {
    const char* what;
    int type;
    float scale; // part 0's after the fit, from a file that loads every node at scale 2
  };
  const Case cases[] = {{"motor grader", kMotorGraderType, 2}, {"bulldozer", kBullDozerType, 1}};
  for (const Case& c : cases) {
    HeadlessDevice device;
    TempFolder own;
    MachineScene scene(device, own.Path());
    // Loading at 2 shows who writes the scale: with a fitted value of 1, the bulldozer's body must
    // come back to 1, while the grader's body must still have the 2 from the file.
    scene.WriteVariant(SceneFileOf(c.type), "name=\"Scale\" value=\"1.000000, 1.000000, 1.000000\"",
                       "name=\"Scale\" value=\"2.000000, 2.000000, 2.000000\"");
    // Implements as wide as the models' markers: a fitted scale of 1.
    IdentifiedMachine machine(c.type == kMotorGraderType ? L"Motor Grader" : L"BullDozer");
    machine.Sized(c.type == kMotorGraderType ? 3.6 : 4);
    std::unique_ptr<IrrMachineObject> object = Create(scene, &machine);
    ASSERT_NE(object, nullptr) << c.what;
    object->FitToMachine(&machine);
    // One child under the root means that the first child is the body. With more, begin() could
    // give another node.
    ASSERT_EQ(1u, object->GetRootNode()->getChildren().size()) << c.what;
    irr::scene::ISceneNode* body = *object->GetRootNode()->getChildren().begin(); // part 0
    EXPECT_NEAR(c.scale, body->getScale().X, 1e-5f) << c.what;
  }
}

TEST(CompactorObject, EndFrameShowsTheDrumAsTheFirstFrameDoes)
{
  HeadlessDevice device(200, 200);
  MachineScene scene(device);
  auto object = Loaded<IrrCompactorMachineObject>(scene);
  irr::scene::IAnimatedMeshSceneNode* body = object->Body();
  object->Animate(0.066f);
  // From the side, level with the drum's axle.
  irr::scene::ISceneManager* manager = scene.SceneManager();
  manager->addCameraSceneNode(nullptr, {8, 0.75f, 1.5f}, {0, 0.75f, 1.5f});
  // Sets the frame just before drawing. The compactor's animation does not run by itself, so the
  // picture shows exactly that frame. The caller must drop the image returned.
  auto draw = [&](float frame) {
    body->setCurrentFrame(frame);
    device.Driver()->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    manager->drawAll();
    device.Driver()->endScene();
    return device.Grab();
  };
  const float end = static_cast<float>(body->getEndFrame());
  irr::video::IImage* first = draw(0);
  irr::video::IImage* last = draw(end);
  irr::video::IImage* quarter = draw(end / 4);
  int lastDiffers = 0, quarterDiffers = 0;
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 200; ++x) {
      // Each comparison adds 0 or 1, so the sums are counts of differing pixels. No tolerance is
      // used, since one renderer draws the same view each time.
      lastDiffers += Rgb(first, x, y) != Rgb(last, x, y);
      quarterDiffers += Rgb(first, x, y) != Rgb(quarter, x, y);
    }
  }
  EXPECT_EQ(0, lastDiffers) << device.Keep(first, "first") << " " << device.Keep(last, "last");
  // Guards the check above: if the drum were out of view or did not turn, the first and last
  // pictures would match for the wrong reason.
  EXPECT_GT(quarterDiffers, 0) << "a quarter turn shows the drum turned: " << device.Keep(quarter, "quarter");
  first->drop();
  last->drop();
  quarter->drop();
}

TEST(MachineObject, SiteMachineIsShownByTheModelOfTheMachineItWraps)
{
  HeadlessDevice device;
  MachineScene scene(device);
  auto* digger = new ExcavatorDouble; // owned by the virtual machine
  digger->Record().BoomPivotHeightAboveTracks = 3;
  digger->Record().BoomLength = 5;
  digger->Record().StickLength = 3;
  digger->sensor.Set(10, 20, 5);
  CVirtualMachine site(digger);
  // The factory is given the wrapper, so it must look at the machine inside to choose the
  // excavator model. The same holds for the fit and the update below, which also receive only the
  // wrapper.
  std::unique_ptr<IrrMachineObject> object = Create(scene, &site, true);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(kExcavatorType, object->GetObjectType());
  object->FitToMachine(&site);
  object->UpdateFromMachine(&site);
  object->Animate(0.066f);
  // This cast relies on the object type asserted just above.
  auto& excavator = static_cast<IrrExcavatorMachineObject&>(*object);
  // The wrapped excavator's pivot is 3 m above the tracks and the model's is 2 m: 3 / 2 = 1.5.
  EXPECT_FLOAT_EQ(1.5f, excavator.Body()->getScale().X) << "the wrapped machine's boom pivot height";
  EXPECT_EQ(irr::core::vector3df(10, 5, 20), object->GetRootNode()->getPosition()) << "its sensor's position";
}
