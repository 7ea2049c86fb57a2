// The checks of the excavator setup's end-to-end tests (headless and on the X server) on the
// machine file the finished wizard wrote: the typed and calibrated values in its records, and the
// excavators made of it, directly on the test hub and as the office's virtual machine, putting the
// cutting edge where the closed form of those values and the served pitches puts it.
#pragma once

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "rigvane/excavators/ExcavatorBucketSensorMountingDlg.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/excavators/ExcavatorSetupSupport.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

namespace excavatorsetup {

inline constexpr double kPi = 3.14159265358979323846;

// The vertical offset of the receiver record's antenna (0 without the record or the antenna).
inline double ReceiverAntennaVOffset(CXMLMachineFile& file)
{
  XMLGPS gps;
  gps.Name = L"Cab";
  if (!file.ExtractRecord(gps))
    return 0.0;
  const std::unique_ptr<CGNSSAntenna> antenna(
      CAntennaFactory::Instance()->CreateAntenna(std::wstring(gps.Antenna.Type.GetString())));
  return antenna ? antenna->VOffset() : 0.0;
}

// The excavator record of the written file, checked against what was typed, chosen and
// calibrated; `vOffset` is the chosen antenna's vertical offset.
inline XMLExcavator ExpectTypedAndCalibrated(CXMLMachineFile& written, double& vOffset)
{
  XMLMachine header;
  header.Name = L"Digger";
  EXPECT_TRUE(written.ExtractHeader(header, 0));
  EXPECT_EQ(header.Type, CExcavator::StaticIdentifier());
  XMLExcavator e;
  EXPECT_TRUE(written.ExtractRecord(e)) << "no excavator record";
  vOffset = ReceiverAntennaVOffset(written);
  EXPECT_GT(vOffset, 0.0) << "the heights page writes the receiver record with the chosen antenna";
  EXPECT_DOUBLE_EQ(e.MainOffsetAhead, -kMainAhead) << "the record measures from the antenna";
  EXPECT_DOUBLE_EQ(e.MainOffsetRight, -kMainRight);
  EXPECT_DOUBLE_EQ(e.AuxOffsetAhead, -kAuxAhead);
  EXPECT_DOUBLE_EQ(e.AuxOffsetRight, kAuxRight);
  EXPECT_DOUBLE_EQ(e.MainOffsetAbove, kMainAbove + vOffset) << "the phase centre's height";
  EXPECT_DOUBLE_EQ(e.AuxOffsetAbove, kAuxAbove + vOffset);
  EXPECT_DOUBLE_EQ(e.BoomPivotHeightAboveTracks, kBoomPivotHeight);
  EXPECT_DOUBLE_EQ(e.BoomLength, kBoomLength);
  EXPECT_DOUBLE_EQ(e.StickLength, kFixtureStickLength);
  EXPECT_EQ(e.BodySensor.NodeID, kBody.node);
  EXPECT_EQ(e.BoomSensor.NodeID, kBoom.node);
  EXPECT_EQ(e.StickSensor.NodeID, kStick.node);
  EXPECT_EQ(e.BucketSensor.NodeID, kBucket.node);
  EXPECT_EQ(e.Flags & CExcavatorBucketSensorMountingDlg::kMountingBits, 0) << "the bucket sensor on the hitch";
  EXPECT_EQ(e.CurrentBucket, CString(kAttachmentName));
  EXPECT_EQ(e.Attachments.size(), 1u);
  if (e.Attachments.size() != 1u)
    return e;
  const XMLExcavatorAttachment& a = e.Attachments[0];
  EXPECT_EQ(a.Name, CString(kAttachmentName));
  EXPECT_DOUBLE_EQ(a.Width, kWidth);
  EXPECT_DOUBLE_EQ(a.Length, kLength);
  // Vertical: the offset that turns the bucket sensor's pitch there into straight down. Base: the
  // attachment angle then, a half turn on (a standard bucket, not inverted). The file keeps six
  // decimals.
  EXPECT_NEAR(a.SensorRotationOffset, -static_cast<double>(kVerticalPitch) - kPi / 2, 1e-6);
  EXPECT_NEAR(a.BaseAngle, static_cast<double>(kBasePitch) - kVerticalPitch + kPi / 2, 1e-6);
  return e;
}

// The cutting edge in the machine frame (from the main antenna) by the closed form of the typed
// lengths and offsets, the fixture's stick and the attachment's rotation offset `offset`, with
// the arm at these absolute angles on a level body.
inline CGeoPoint ClosedFormEdge(double boom, double stick, double bucket, double offset, double vOffset)
{
  const double gamma = bucket + offset;
  return CGeoPoint(kMainAhead + kBoomLength * std::cos(boom) + kFixtureStickLength * std::cos(stick) +
                       kLength * std::cos(gamma),
                   kMainRight,
                   -(kMainAbove + vOffset) + kBoomLength * std::sin(boom) + kFixtureStickLength * std::sin(stick) +
                       kLength * std::sin(gamma));
}

inline void ExpectPoint(CGeoPoint actual, CGeoPoint expected, const char* what)
{
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.Northing(), expected.Northing(), 1e-9);
  EXPECT_NEAR(actual.Easting(), expected.Easting(), 1e-9);
  EXPECT_NEAR(actual.Elevation(), expected.Elevation(), 1e-9);
}

// The excavator made of the written file links the hub's sensors by the chosen nodes (pointing
// this process's factory at the file's hub) and poses its arm by the pitches `hub` serves; the
// office's virtual excavator of the file, posed by the same angles, puts its edge in the same
// place. The registry of the office's factory is a file in `folder`.
inline void ExpectTheExcavatorsOfTheFile(CXMLMachineFile& written, const XMLExcavator& record, double vOffset,
                                         SetupHub& hub, const std::filesystem::path& folder)
{
  using namespace std::chrono_literals;
  ASSERT_EQ(record.Attachments.size(), 1u);
  const double offset = record.Attachments[0].SensorRotationOffset;
  const float boom = 0.375f, stick = -0.625f, bucket = -1.125f;
  const CGeoPoint edge = ClosedFormEdge(boom, stick, bucket, offset, vOffset);
  {
    auto machine = excavatortest::OpenExcavator::FromFile(written);
    ASSERT_TRUE(HubListsTheArm(20s)) << "the excavator's factory does not list the hub's sensors";
    unsigned long ids[6] = {};
    bool flag = true;
    machine->GetTiltSensorIDs(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], flag);
    EXPECT_EQ(ids[0], kBody.node);
    EXPECT_EQ(ids[1], kBoom.node);
    EXPECT_EQ(ids[2], kStick.node);
    EXPECT_EQ(ids[3], kBucket.node);
    const std::pair<HubNode, float> served[] = {{kBoom, boom}, {kStick, stick}, {kBucket, bucket}, {kBody, 0.0f}};
    for (const auto& [node, pitch] : served)
      ASSERT_TRUE(hub.Serve(node, pitch)) << int(node.node);
    CGeoPoint position(5000.0, 3000.0, 100.0);
    machine->CalcMainCrossSlope(position);
    EXPECT_EQ(machine->ExcavatorBoomAngle(), static_cast<double>(boom));
    EXPECT_EQ(machine->ExcavatorStickAngle(), static_cast<double>(stick));
    EXPECT_EQ(machine->ExcavatorAttachmentAngle(), static_cast<double>(bucket));
    ExpectPoint(machine->ReferencePoint(CExcavator::BoomPivotPoint),
                CGeoPoint(kMainAhead, kMainRight, -(kMainAbove + vOffset)), "boom pivot");
    ExpectPoint(machine->ReferencePoint(CExcavator::MidEdgePoint), edge, "cutting edge of the excavator");
  }
  struct ScopedRegistry {
    explicit ScopedRegistry(const std::filesystem::path& path) { ::setenv("VELMORA_REGISTRY_FILE", path.c_str(), 1); }
    ~ScopedRegistry() { ::unsetenv("VELMORA_REGISTRY_FILE"); }
  } registry(folder / "registry.dat");
  {
    std::unique_ptr<CVirtualMachine> office(CMachineFactory::Instance()->CreateVirtualMachine(L"Digger", &written));
    ASSERT_NE(office, nullptr);
    auto* officeExcavator = dynamic_cast<CExcavator*>(office->Machine());
    ASSERT_NE(officeExcavator, nullptr) << "the factory made no excavator of the file";
    officeExcavator->UpdateArmAngles(boom, 0.0, stick, bucket, 0.0);
    CGeoPoint position(5000.0, 3000.0, 100.0);
    officeExcavator->UpdatePosition(position, 0.0, 0.0, 0.0, 0.0);
    ExpectPoint(officeExcavator->ReferencePoint(CExcavator::MidEdgePoint), edge,
                "cutting edge of the office's excavator");
  }
}

} // namespace excavatorsetup
