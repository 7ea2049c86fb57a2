// What the wheel loader tests and the programs they drive on an X server share: fixture machine
// files, hub inclinometers whose readings and online state the caller sets, and the loader with its
// protected parts opened (set up as the factory sets it up). Free of the test framework, so that a
// demo program builds on it too.
#pragma once

#include "dovrel/implement/LoaderBucket.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/smallmachines/WheelLoader.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace loadertest {

// The machine's name in the fixture files, which the loader reads its header by.
constexpr const wchar_t* kLoaderName = L"Loader 7";

struct LoaderFileSpec {
  CString positionInput = L"Generic";
  CString sensorInput = L"None";
  CString controlType = L"None";
  // Antenna entries of the bucket's implement record (no record when empty and `implement` off).
  std::vector<XMLOffset3D> antennas;
  bool implement = false;
  std::optional<XMLWheelLoader> record;
  std::optional<XMLVehicleDimensions> dimensions;
};

inline XMLOffset3D Antenna(const wchar_t* name, double above, double ahead, double right)
{
  XMLOffset3D antenna;
  antenna.Name = name;
  antenna.Above = above;
  antenna.Ahead = ahead;
  antenna.Right = right;
  return antenna;
}

inline XMLWheelLoaderBucket Bucket(const wchar_t* name, double length, double width, double rotation = 0.0,
                                   WORD flags = 0, double tiltPivot = 0.0)
{
  XMLWheelLoaderBucket bucket;
  bucket.Name = name;
  bucket.Length = length;
  bucket.Width = width;
  bucket.SensorRotationOffset = rotation;
  bucket.Flags = flags;
  bucket.TiltPivotOffset = tiltPivot;
  return bucket;
}

inline std::unique_ptr<CXMLMachineFile> LoaderFile(const LoaderFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CWheelLoader::StaticIdentifier();
  header.Name = kLoaderName;
  header.CurrentPositionInput = spec.positionInput;
  header.CurrentSensorInput = spec.sensorInput;
  header.CurrentSensorType = L"GPS";
  header.CurrentMountPoint = L"Body";
  header.CurrentControlType = spec.controlType;
  file->CreateHeader(header);
  if (spec.implement || !spec.antennas.empty()) {
    XMLImplement bucket;
    bucket.Name = CWheelLoader::kBucketName;
    bucket.Type = CLoaderBucket::StaticIdentifier();
    bucket.Width = CWheelLoader::kInitialBucketWidth;
    bucket.PointsOfInterest = spec.antennas;
    file->CreateRecord(bucket);
  }
  if (spec.record)
    file->CreateRecord(*spec.record);
  if (spec.dimensions)
    file->CreateRecord(*spec.dimensions);
  return file;
}

// A hub inclinometer of the test's: its node, reading, slope types and online state are what the
// test set; configuration writes are kept, never sent.
class ScriptedInclinometer : public vendrak::CInclinometerSensor {
public:
  explicit ScriptedInclinometer(std::uint8_t node = 3) : m_node(node) {}
  std::uint8_t GetSensorID() const override { return 40; }
  std::uint64_t GetCaps() const override { return 0; }
  const std::string& GetName() const override { return m_name; }
  bool IsOnline() override { return online; }
  void SetSensorInUse() override {}
  SlopeType GetPitchType() override { return pitchType; }
  SlopeType GetRollType() override { return rollType; }
  std::uint8_t GetNodeID() const override { return m_node; }

  bool SetFilterLevel(float value, bool) override { return m_filterLevel.store(value), true; }
  bool SetOrientation(std::uint8_t value, bool) override { return m_orientation.store(value), true; }
  bool SetWeight(std::uint16_t value, bool) override { return m_weight.store(value), true; }
  bool SetPitchOffset(float value, bool) override { return m_pitchOffset.store(value), true; }
  bool SetRollOffset(float value, bool) override { return m_rollOffset.store(value), true; }
  bool SetFilterOrientationOffsets(double filter, std::uint8_t orientation, double pitch, double roll) override
  {
    SetFilterLevel(static_cast<float>(filter), true);
    SetOrientation(orientation, true);
    return SetOffsets(pitch, roll);
  }
  bool SetFilterOrientationWeight(double filter, std::uint8_t orientation, std::uint16_t weight) override
  {
    SetFilterLevel(static_cast<float>(filter), true);
    SetOrientation(orientation, true);
    return SetWeight(weight, true);
  }
  bool SetFilterOrientation(double filter, std::uint8_t orientation) override
  {
    SetFilterLevel(static_cast<float>(filter), true);
    return SetOrientation(orientation, true);
  }
  bool SetOffsets(double pitch, double roll) override
  {
    SetPitchOffset(static_cast<float>(pitch), true);
    return SetRollOffset(static_cast<float>(roll), true);
  }
  bool SyncConfig() override { return true; }

  // A valid reading of `pitch` and `roll`.
  void Set(float pitch, float roll)
  {
    std::lock_guard<std::recursive_mutex> hold(InterfaceLock());
    StoreAttitudeFields(0.0f, pitch, roll, 0, true, true, 0.0f, 0.0f, 0.0f);
  }
  void SetSerial(std::uint32_t serial) { m_serialNumber.store(serial); }

  std::atomic<bool> online{true}; // read by the views' drawing threads
  SlopeType pitchType = SlopeNone;
  SlopeType rollType = SlopeOne;

private:
  std::uint8_t m_node;
  std::string m_name = "inclinometer";
};

class TestLoader : public CWheelLoader {
public:
  TestLoader(const CString& name, CXMLMachineFile& file) : CWheelLoader(name, file)
  {
    UpdateParametersFromXML(file);
  }
  using CWheelLoader::GetBucket;
  using CWheelLoader::RestingPose;

  // The hub sensors become the test's (not owned, as the hub's are not).
  void UseSensors(vendrak::CInclinometerSensor* body, vendrak::CInclinometerSensor* boom,
                  vendrak::CInclinometerSensor* bucket, vendrak::CAttitudeSensor* tilt = nullptr)
  {
    m_bodyInclinometer = body;
    m_boomInclinometer = boom;
    m_bucketInclinometer = bucket;
    m_tiltSensor = tilt;
  }
  // The body pose as a position pass leaves it, the antenna at the grid origin heading north.
  void Pose(double mainSlope = 0.0, double crossSlope = 0.0)
  {
    CGeoPoint antenna(0.0, 0.0, 0.0);
    UpdatePosition(antenna, 0.0, 0.0, crossSlope, mainSlope);
  }
  void SetBodySlopes(double mainSlope, double crossSlope)
  {
    m_mainSlope = mainSlope;
    m_crossSlope = crossSlope;
  }
  // The receiver becomes the test's (the loader owns it).
  template <class Sensor> Sensor* UseReceiver(Sensor* sensor)
  {
    CSingleLock hold(&m_machineLock, TRUE);
    m_positionSensors.clear();
    delete m_gnss;
    m_gnss = sensor;
    m_primarySensor = sensor;
    m_positionSensors.push_back(sensor);
    return sensor;
  }
  void SetPropulsionColour(COLORREF colour) { m_propulsionColor = colour; }
  CGeo7PTrans BodyTrans()
  {
    CSingleLock hold(&m_machineLock, TRUE);
    return m_bodyTrans;
  }
  double BodyPitch() const { return m_mainSlope; }
  double BodyRoll() const { return m_crossSlope; }
  double BodyWidthInForce() const { return m_bodyWidth; }
  double RawBucketAngle() const { return m_bucketAngle; }
  XMLWheelLoader& Record() { return m_record; }
  void SetSimulator(bool on) { SetSimulatorActive(on); }
};

// The file a loader was read from, kept for the loader's life (its parts were made with it).
struct LoaderFileHolder {
  explicit LoaderFileHolder(std::unique_ptr<CXMLMachineFile> f) : file(std::move(f)) {}
  std::unique_ptr<CXMLMachineFile> file;
};

class OwningLoader : private LoaderFileHolder, public TestLoader {
public:
  explicit OwningLoader(std::unique_ptr<CXMLMachineFile> f)
      : LoaderFileHolder(std::move(f)), TestLoader(kLoaderName, *LoaderFileHolder::file)
  {
  }
  CXMLMachineFile& File() { return *LoaderFileHolder::file; }
};

inline std::unique_ptr<OwningLoader> MakeOwningLoader(const LoaderFileSpec& spec)
{
  return std::make_unique<OwningLoader>(LoaderFile(spec));
}

// A loader whose record has angle sensors (no resting pose), the given buckets with the current
// one named, and the boom pivot 1.5 m ahead of the antenna and 2.0 m below it.
inline std::unique_ptr<OwningLoader> MountedLoader(std::vector<XMLWheelLoaderBucket> buckets = {},
                                                   const wchar_t* current = L"", XMLWheelLoader record = {})
{
  record.DO1Used = true;
  record.Buckets = std::move(buckets);
  record.CurrentBucket = current;
  LoaderFileSpec spec;
  spec.record = record;
  spec.antennas = {Antenna(CLoaderBucket::kMainAntenna, 2.0, -1.5, 0.0)};
  return MakeOwningLoader(spec);
}

} // namespace loadertest
