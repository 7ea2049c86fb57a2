// Machines for the machine models' tests, and the scene they are shown in.
//
// Each double is a bare machine of its class (or, for the kinds whose machine class is not part
// of this build, a default machine carrying that class's identifier) whose position sensor,
// implement, bearing and body size the test sets. The scene is the real scene on the headless
// engine device, with the content archive (and, before it, a folder of the test's own files)
// in the engine's file system.
#pragma once

#include "HeadlessDevice.h"

#include "dovrel/implement/ExcavatorBucket.h"
#include "dovrel/implement/LoaderBucket.h"
#include "dovrel/implement/NoImplement.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/dozers/BullDozer.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/smallmachines/RangePole.h"
#include "rigvane/smallmachines/SnowGroomer.h"
#include "rigvane/smallmachines/WheelLoader.h"
#include "tessam/GeoPoint.h"
#include "velmora/render3d/IrrScene.h"

#include <filesystem>
#include <memory>
#include <string>

namespace render3dtest {

// A position sensor whose grid position the test sets; none until it does.
class SetPositionSensor : public CNoPositionSensor {
public:
  bool GetPosition(CGeoPoint& out) override
  {
    if (!has)
      return false;
    out.SetGrid(north, east, elevation);
    return true;
  }
  double AdditionalElevationOffset() override { return extraElevation; }

  void Set(double e, double n, double z)
  {
    east = e;
    north = n;
    elevation = z;
    has = true;
  }

  bool has = false;
  double east = 0, north = 0, elevation = 0;
  double extraElevation = 0;
};

// The null implement with the width, sensor offsets and primary side the test gives it.
class SizedImplement : public CNoImplement {
public:
  explicit SizedImplement(CXMLMachineFile& file) : CNoImplement(file) {}
  void Size(double width, double right, double above, double ahead, bool rightSidePrimary)
  {
    SetWidth(width);
    ChangeSensorOffset(above, ahead, right);
    m_rightSidePrimary = rightSidePrimary;
  }
};

// What a test moves a machine with, whatever its class.
class Drivable {
public:
  virtual ~Drivable() = default;
  // Puts the machine at (east, north, elevation) facing `heading` (radians, clockwise from
  // north): its sensor's position, its bearing, its implement's and its body's transformations.
  virtual void MoveTo(double east, double north, double elevation, double heading) = 0;
};

// What every double answers from the test's values; `Base` is the machine class shown.
template <class Base> class MachineDouble : public Base, public Drivable {
public:
  MachineDouble() { file.NewDocument(); }

  void MoveTo(double east, double north, double elevation, double heading) override
  {
    sensor.Set(east, north, elevation);
    bearing = heading;
    if (CImplement* own = Implement())
      own->Trans().Set(geo_nee{0, 0, 0}, 0, 0, heading, east, north, elevation, 1, 0, 0);
    this->Body().Set(geo_nee{0, 0, 0}, 0, 0, heading, east, north, elevation, 1, 0, 0);
  }

  CImplement* Implement() override { return implement ? implement.get() : Base::Implement(); }
  CPositionSensor* PrimarySensor() override { return &sensor; }
  double Bearing() override { return bearing; }
  double BodyLength() override { return bodyLength; }
  double BodyWidth() override { return bodyWidth; }
  double BodyHeight() override { return bodyHeight; }

  // A sized null implement of the machine's own (replacing any other).
  SizedImplement& Sized(double width, double right = 0, double above = 0, double ahead = 0,
                        bool rightPrimary = false)
  {
    auto sized = std::make_unique<SizedImplement>(file);
    sized->Size(width, right, above, ahead, rightPrimary);
    SizedImplement& kept = *sized;
    implement = std::move(sized);
    return kept;
  }

  CXMLMachineFile file;
  std::unique_ptr<CImplement> implement;
  SetPositionSensor sensor;
  double bearing = 0;
  double bodyLength = 5, bodyWidth = 2.5, bodyHeight = 3;
};

// A machine of a class not in this build: a default machine carrying its class's identifier.
class IdentifiedMachine : public MachineDouble<CDefaultMachine> {
public:
  explicit IdentifiedMachine(const wchar_t* identifier) : m_identifier(identifier) {}
  CString Identifier() const override { return m_identifier; }

private:
  CString m_identifier;
};

class BullDozerDouble : public MachineDouble<CBullDozer> {};
class SnowGroomerDouble : public MachineDouble<CSnowGroomer> {};
// A wheel loader; its bucket, when the test gives it one, from a bucket record.
class WheelLoaderDouble : public MachineDouble<CWheelLoader> {
public:
  void UseBucket(const XMLWheelLoaderBucket& record)
  {
    auto bucket = std::make_unique<CLoaderBucket>(L"Bucket", file);
    bucket->UpdateBucketParam(record);
    implement = std::move(bucket);
  }
};

class RangePoleDouble : public MachineDouble<CRangePole> {};

// An excavator whose dimensions, joint angles and attachment the test sets.
class ExcavatorDouble : public MachineDouble<CExcavator> {
public:
  XMLExcavator& Record() { return m_excavator; }
  void Pose(double boom, double secondaryBoom, double stick, double attachment, double roll = 0)
  {
    m_excavatorBoomAngle = boom;
    m_excavatorSecondaryBoomAngle = secondaryBoom;
    m_excavatorStickAngle = stick;
    m_excavatorAttachmentAngle = attachment;
    m_excavatorAttachmentRoll = roll;
  }
  void Attitude(double pitch, double roll)
  {
    m_mainSlope = pitch;
    m_crossSlope = roll;
  }
  // A bucket of the attachment flags (tilting, inverted), width, length and tilt length.
  void UseBucket(WORD flags, double width, double length, double tiltLength = 0)
  {
    XMLExcavatorAttachment record;
    record.Name = L"Bucket";
    record.Flags = flags;
    record.Width = width;
    record.Length = length;
    record.TiltPivotOffset = tiltLength;
    implement = std::make_unique<CExcavatorBucket>(record);
  }
  void UseCuttingWheel()
  {
    XMLExcavatorAttachment record;
    record.Name = L"Wheel";
    record.Flags = CExcavatorAttachment::kCuttingWheel;
    implement = std::make_unique<CExcavatorCuttingWheel>(record);
  }
};

// The scene on a headless device: the engine's scene manager, the content archive and, searched
// first, the test's own folder of files.
class MachineScene : public qelv_3d_render::IrrScene {
public:
  explicit MachineScene(HeadlessDevice& device, const std::filesystem::path& ownFiles = {});
  ~MachineScene() override;

  // The number of nodes below the scene root, all levels.
  int NodeCount() const;
  // Writes `name` into the test's folder: the archive's file of that name with every `from`
  // replaced by `to`. The folder must have been given to the constructor.
  void WriteVariant(const std::string& name, const std::string& from, const std::string& to) const;

private:
  std::filesystem::path m_ownFiles;
};

// A temporary folder of the test's own, gone with the object.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

} // namespace render3dtest
