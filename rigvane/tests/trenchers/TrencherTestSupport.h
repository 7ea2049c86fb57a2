// Trencher machine files as fixtures: a header and whichever of the records the trencher models
// read and write, and the file's text for comparisons.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/tests/support/implement/FixedPositionSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "platform/gui/WinUser.h"
#include "rigvane/trenchers/Trencher.h"

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace trenchertest {

// Chooses which records MakeTrencherFile puts into the file, so a test can leave one out and see
// how its absence is handled. The default has a trencher, dimensions, propulsion, GPS and one
// implement record. Layout, in contrast, sets the geometry of a file whose set of records is
// fixed.
struct TrencherFileSpec {
  CString model; // the trencher record's model
  bool hasTrencher = true;
  bool hasDimensions = true;
  bool hasPropulsion = true;
  // Reset it to leave the receiver record out; otherwise the record is written just as it stands
  // here.
  std::optional<XMLGPS> gps = XMLGPS{};
  // Written in this order, which is the order Implements gives back. An empty list makes a file
  // without implements.
  std::vector<XMLImplement> implements = {NamedImplement(L"Trench Chain", 0.6)};

  // LayoutFile uses this as well and then puts its own type over the standard one.
  static XMLImplement NamedImplement(const CString& name, double width)
  {
    XMLImplement implement;
    implement.Name = name;
    implement.Type = L"StandardTrencher";
    implement.Width = width;
    implement.Length = 0.35;
    implement.RightOffset = -0.2;
    return implement;
  }
};

// The header is written whatever the spec says; the other records depend on it. No machine is
// involved, so the file holds just what is set here.
inline std::unique_ptr<CXMLMachineFile> MakeTrencherFile(const TrencherFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Trencher One";
  header.Type = L"Trencher";
  file->CreateHeader(header);
  if (spec.hasTrencher) {
    XMLTrencher trencher;
    trencher.Model = spec.model;
    trencher.BoomLength = 2.75;
    trencher.BodySensor.NodeID = 3;
    trencher.BoomSensor.NodeID = 4;
    file->CreateRecord(trencher);
  }
  if (spec.hasDimensions) {
    XMLVehicleDimensions dimensions;
    dimensions.Length = 7.5;
    file->CreateRecord(dimensions);
  }
  for (const XMLImplement& implement : spec.implements)
    file->CreateRecord(implement);
  if (spec.gps)
    file->CreateRecord(*spec.gps);
  if (spec.hasPropulsion) {
    XMLPropulsion propulsion;
    propulsion.Type = L"TwoTrack";
    propulsion.TrackLength = 3.0;
    // Unlike LayoutFile, which writes two legs, this has a third one 2 behind, and the propulsion
    // type is named.
    propulsion.Offsets = {{L"Left Leg", 1.0, -1.0}, {L"Right Leg", 1.0, 1.0}, {L"Rear Leg", -2.0, 0.0}};
    file->CreateRecord(propulsion);
  }
  return file;
}

// Gives the whole file as text, so that two states of it can be compared at once. The length is
// passed on, so the copy does not depend on finding a terminator.
inline std::string FileText(CXMLMachineFile& file)
{
  const CStringA text = file.WriteToStringUtf8(false);
  return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Every implement record of the file, in file order.
inline std::vector<XMLImplement> Implements(CXMLMachineFile& file)
{
  std::vector<XMLImplement> all;
  // Counts up until no record answers to the index. A file without implements ends at index 0 with
  // an empty list.
  for (int index = 0;; ++index) {
    XMLImplement implement;
    // A name in the record passed in picks out the record of that name, so it is cleared to let
    // the index alone decide.
    implement.Name.Empty();
    if (!file.ExtractRecord(implement, index))
      return all;
    all.push_back(implement);
  }
}

// By default the receiver is on the boom and both antennas are at the same point, which
// DualAntennaVector treats as its special case. A test changes the fields it cares about and hands
// the rest on to LayoutFile.
struct Layout {
  CString sensorName = L"Boom";
  CString mountedOn = L"Boom";
  // Empty is not the same as None: only the word None turns the orientation sensors off for a
  // receiver on the body.
  CString sensorInput;
  bool pivotFloats = false;
  CString model;
  CString implementType = L"StandardTrencher";
  // Ahead is positive, so -1.0 is behind. With the track pivot offset of 1.0 the two cancel, and
  // the legs stand at half the track length: 1.5 / 2 - (1.0 + -1.0) = 0.75.
  double mainOffsetAhead = -1.0;
  double auxOffsetAhead = -1.0;
  double mainOffsetRight = 0.0;
  double auxOffsetRight = 0.0;
  double trackPivotOffset = 1.0;
  double trackLength = 1.5;
  double trackWidth = 0.5;
  double pivotHeight = 1.0;
  double offsetRight = 0.0;
  double mainOffsetAbove = 0.0;
  int planFocus = 0;
  int profileFocus = 0;
  double boomSlopeAtZero = 0.0;
  double auxOffsetAbove = 0.0;
  double implementWidth = 0.6;
  double boomSlideAngle = 0.0;
};

inline Layout Mount(const wchar_t* sensorName, const wchar_t* mountedOn, bool pivotFloats = false)
{
  Layout layout;
  layout.sensorName = sensorName;
  layout.mountedOn = mountedOn;
  layout.pivotFloats = pivotFloats;
  return layout;
}

// The layout the simulator tests run: no orientation sensors in the file, both antennas placed
// off the pivot, the boom tilted at zero.
inline Layout SimulatedLayout(const wchar_t* sensor, const wchar_t* mountedOn)
{
  // The antennas end up 1.0 apart along the machine, 0.5 across and 1.0 in height, so a swapped
  // axis or sign shows in the results. The legs come to 3.0 / 2 - (1.0 + -1.5) = 2.0 ahead.
  Layout layout = Mount(sensor, mountedOn);
  layout.sensorInput = L"None";
  layout.trackLength = 3.0;
  layout.pivotHeight = 1.4;
  layout.mainOffsetAhead = -1.5;
  layout.mainOffsetRight = 0.2;
  layout.mainOffsetAbove = 2.0;
  layout.auxOffsetAhead = -0.5;
  layout.auxOffsetRight = -0.3;
  layout.auxOffsetAbove = 1.0;
  layout.boomSlopeAtZero = 0.1;
  return layout;
}

// A trencher machine file of one layout: the header, the receiver record, the trencher record
// with body and boom inclinometers on nodes 3 and 4, one implement and the propulsion.
inline std::unique_ptr<CXMLMachineFile> LayoutFile(const Layout& layout)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Trencher One";
  // Taken from the class itself, so the file's type follows the identifier if that changes.
  header.Type = CTrencher::StaticIdentifier();
  header.CurrentSensorInput = layout.sensorInput;
  // The same name goes into the GPS record below, so the header's mount point refers to a receiver
  // the file really has.
  header.CurrentMountPoint = layout.sensorName;
  file->CreateHeader(header);
  XMLGPS gps;
  gps.Name = layout.sensorName;
  gps.MountedOn = layout.mountedOn;
  file->CreateRecord(gps);
  XMLTrencher trencher;
  trencher.Model = layout.model;
  trencher.BoomLength = 2.5;
  trencher.BoomPivotFloats = layout.pivotFloats;
  trencher.BoomSlideAngle = layout.boomSlideAngle;
  trencher.MainOffsetRight = layout.mainOffsetRight;
  trencher.AuxOffsetRight = layout.auxOffsetRight;
  trencher.TrackPivotOffset = layout.trackPivotOffset;
  trencher.PivotHeight = layout.pivotHeight;
  trencher.OffsetRight = layout.offsetRight;
  trencher.MainOffsetAbove = layout.mainOffsetAbove;
  trencher.AuxOffsetAbove = layout.auxOffsetAbove;
  trencher.BoomSlopeAtZero = layout.boomSlopeAtZero;
  trencher.PlanFocus = layout.planFocus;
  trencher.ProfileFocus = layout.profileFocus;
  trencher.MainOffsetAhead = layout.mainOffsetAhead;
  trencher.AuxOffsetAhead = layout.auxOffsetAhead;
  // The nodes are written whatever the sensor input is, so a test with the input None can tell a
  // missing sensor from a missing record.
  trencher.BodySensor.NodeID = 3;
  trencher.BoomSensor.NodeID = 4;
  file->CreateRecord(trencher);
  XMLImplement implement = TrencherFileSpec::NamedImplement(L"Chain", layout.implementWidth);
  // Assigned even when empty, as the helper has already set the standard type and a test of the
  // empty type would otherwise not see it.
  implement.Type = layout.implementType;
  file->CreateRecord(implement);
  XMLPropulsion propulsion;
  propulsion.TrackLength = layout.trackLength;
  propulsion.TrackWidth = layout.trackWidth;
  // The tracks work out the places ahead anew from the track length and pivot; the offsets right
  // are used as given, unless a model changes them.
  propulsion.Offsets = {{L"Left Leg", 1.0, -1.0}, {L"Right Leg", 1.0, 1.0}};
  file->CreateRecord(propulsion);
  return file;
}

// A position sensor the test drives: besides position and validity, a heading, the point an
// observation measures, and what the machine told it of its secondary sensors.
class DrivenSensor : public implementtest::FixedPositionSensor {
public:
  // While empty, GetHeading reports failure and leaves the caller's value untouched; the observed
  // point works the same way for MakeObservation.
  std::optional<double> heading;
  std::optional<CGeoPoint> observed;
  int secondariesOnline = -1; // -1 until told

  bool GetHeading(double& h) override
  {
    if (!heading)
      return false;
    h = *heading;
    return true;
  }
  bool MakeObservation(SensorObservation& observation) override
  {
    if (!observed)
      return false;
    observation.point = *observed;
    return true;
  }
  // Stored as 1 or 0, so that being told false stays distinct from never having been told.
  void SetSecondarySensorsOnline(bool online) override { secondariesOnline = online ? 1 : 0; }
};

// The trencher with its sensors replaced by the test's and its pose calls watched.
class TrencherUnderTest : public CTrencher {
public:
  using CTrencher::CTrencher;
  using CMachine::SetSimulatorActive;

  // The modifier keys held, in place of the keyboard's.
  bool shift = false, control = false;
  // The conditional binds last: for VK_SHIFT the answer is shift, and for another key it is true
  // only if that key is VK_CONTROL and control is set. A third key thus counts as not held.
  bool ModifierHeld(int virtualKey) override { return virtualKey == VK_SHIFT ? shift : virtualKey == VK_CONTROL && control; }

  // The sensors stay the test's: they must outlive the trencher.
  void Drive(CPositionSensor* primary, CPositionSensor* secondary = nullptr)
  {
    // The primary is replaced even by null, whereas a null secondary leaves the present one in
    // place, so a secondary cannot be removed through this call.
    m_primarySensor = primary;
    if (secondary)
      m_secondarySensor = secondary;
  }
  void SetHeading(double heading)
  {
    // The heading is written under the position lock, which TRUE takes at once and the end of the
    // scope releases.
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
  // Returned by reference so that a test can set the angle as well as read it.
  double& TwinAngle() { return m_twinBaselineAngle; }
  CPositionSensor* Secondary() const { return m_secondarySensor; }
  CPathCalc& Path() { return m_path; }
  double MainSlope() const { return m_mainSlope; }
  double CrossSlope() const { return m_crossSlope; }
  CNavigationData& RearNavigation() { return *m_navigationDataRear; }

  void CalcMainCrossSlope(CGeoPoint& point) override
  {
    // Noted before the base class runs, so it is the state on entry. One entry is added per call,
    // and the size therefore also counts the pose calculations.
    heldDuringPose.push_back(ControlLoopInhibited());
    CTrencher::CalcMainCrossSlope(point);
  }
  std::vector<bool> heldDuringPose;
};

// Members are destroyed in reverse order, so the trencher goes before the file it was built from.
struct Built {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TrencherUnderTest> trencher;
};

inline Built BuildDriven(const Layout& layout)
{
  Built built;
  built.file = LayoutFile(layout);
  // Constructed directly and not through the factory, because the tests need this derived type
  // with its overrides and setters.
  built.trencher = std::make_unique<TrencherUnderTest>(L"Trencher One", *built.file);
  built.trencher->UpdateParametersFromXML(*built.file);
  // Moving the pair out moves only the pointers; the file and the trencher stay at their
  // addresses.
  return built;
}

} // namespace trenchertest
