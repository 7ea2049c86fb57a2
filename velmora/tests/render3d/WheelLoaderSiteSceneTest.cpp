// The office's wheel loader in the 3D scene: a virtual loader made by the machine factory of the
// machine's file takes a site record (boom, bucket and roll in its arm words), and the loader's
// scene object poses its boom, bucket and roll joints from it, the bucket along the line to the
// cutting edge (the record's bucket angle turned by the bucket's sensor rotation).
#include "HeadlessDevice.h"
#include "MachineDoubles.h"

#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/smallmachines/WheelLoaderFixtures.h"
#include "velmora/render3d/IrrWheelLoaderMachineObject.h"
#include "velmora/render3d/MachineKinematics.h"
#include "vesk/data/VeskMachinePosition.h"

#include <irrlicht/ISceneNode.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qelv_3d_render;
using render3dtest::HeadlessDevice;
using render3dtest::MachineScene;

TEST(WheelLoaderSiteScene, TheSiteRecordPosesTheOfficesLoaderAndItsBoomBucketAndRollJoints)
{
  HeadlessDevice device;
  MachineScene scene(device);
  IrrWheelLoaderMachineObject object(&scene, L"Unit 7", false);
  ASSERT_TRUE(object.Load());

  // The machine's file: a tilting bucket whose sensor is turned 0.2 rad against its edge line.
  constexpr double kRotation = 0.2;
  XMLWheelLoader record;
  record.Buckets = {loadertest::Bucket(L"Tilt", 1.2, 2.8, kRotation, 1, 0.3)};
  record.CurrentBucket = L"Tilt";
  loadertest::LoaderFileSpec spec;
  spec.record = record;
  spec.antennas = {loadertest::Antenna(CLoaderBucket::kMainAntenna, 2.0, -1.5, 0.0)};
  auto file = loadertest::LoaderFile(spec);
  std::unique_ptr<CVirtualMachine> mirror(
      CMachineFactory::Instance()->CreateVirtualMachine(loadertest::kLoaderName, file.get()));
  ASSERT_NE(mirror, nullptr);
  auto* loader = dynamic_cast<CWheelLoader*>(mirror->Machine());
  ASSERT_NE(loader, nullptr) << "the office's virtual machine is a wheel loader";
  object.FitToMachine(loader);

  struct Case {
    float boom, bucket, roll;
  };
  const Case cases[] = {{0.3f, -0.4f, 0.0f}, {-0.1f, 0.9f, 0.06f}, {0.5f, 3.0f, -0.08f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boom << " " << c.bucket << " " << c.roll);
    qelv_vesk::VeskMachinePosition site{};
    site.northing = 5000.0;
    site.easting = 3000.0;
    site.elevation = 100.0;
    site.machineValues[3] = 0.7f; // heading
    site.machineValues[4] = c.boom;
    site.machineValues[5] = c.bucket;
    site.machineValues[6] = c.roll;
    loader->UpdateFromVeskMachineData(site);
    EXPECT_EQ(loader->LoaderBoomAngle(), static_cast<double>(c.boom));
    EXPECT_EQ(loader->LoaderBucketRoll(), static_cast<double>(c.roll));
    const double edgeLine = CWheelLoader::NormaliseSensorAngle(kRotation + c.bucket);
    EXPECT_DOUBLE_EQ(loader->LoaderBucketAngle(true), edgeLine);

    object.UpdateFromMachine(loader);
    object.Animate(0.066f);
    const LoaderJointRotations expected =
        PoseWheelLoader(c.boom, static_cast<float>(edgeLine), c.roll);
    EXPECT_FLOAT_EQ(object.BoomJoint()->getRotation().X, expected.boom.X);
    EXPECT_FLOAT_EQ(object.BucketJoint()->getRotation().X, expected.bucket.X);
    EXPECT_FLOAT_EQ(object.RollJoint()->getRotation().Y, expected.roll.Y);
    EXPECT_FLOAT_EQ(object.RollJoint()->getRotation().Z, expected.roll.Z);
  }
  mirror.reset();
  CMachineFactory::DestroyInstance();
}

} // namespace
