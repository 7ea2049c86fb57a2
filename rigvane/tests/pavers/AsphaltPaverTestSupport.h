// What the asphalt paver tests share: an asphalt paver of the tests' own that opens its protected
// parts, made from the dual paver tests' machine files.
#pragma once

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/machine_controllers/NavitronicCAN.h"
#include "rigvane/pavers/AsphaltPaver.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include <atomic>
#include <memory>
#include <utility>

namespace asphalttest {

// A receiver whose position, validity and extrapolation the test sets.
class PlacedReceiver : public pavertest::FixedReceiver {
public:
  using FixedReceiver::FixedReceiver;
  bool ExtrapolatePosition(DWORD, double, CGeoPoint& out) override
  {
    out = position;
    return valid;
  }
  bool Installed() override { return installed; }
  bool installed = true;
};

// A pzGPS receiver whose position and motion the test sets.
class PlacedPzGPS : public CpzGPS {
public:
  PlacedPzGPS(const CString& name, CXMLMachineFile& file, HANDLE event)
      : CGPS(name, file, event), CpzGPS(name, file, event)
  {
  }
  bool GetPosition(CGeoPoint& out) override
  {
    out = position;
    return true;
  }
  bool PosIsMoving() override { return moving; }
  bool OpenSensorComms(bool) override { return true; }
  CGeoPoint position{0.0, 0.0, 0.0};
  bool moving = false;
};

class TestAsphaltPaver : public CAsphaltPaver {
public:
  TestAsphaltPaver(const CString& name, CXMLMachineFile& file) : CAsphaltPaver(name, file) {}
  using CAsphaltPaver::AddScreedSubmenus;
  // The machine's "Steer indication..." id, as its control menu hands it out with an alignment.
  void SetSteerIndicationId(int id) { m_steerIndicationId = id; }
  bool SaveXML(bool reapply) override
  {
    ++saves;
    return CAsphaltPaver::SaveXML(reapply);
  }
  int saves = 0;
  using CMachine::SetEventClock;
  // The position passes of the event thread run so far.
  std::atomic<int> passes{0};
  void OnPositionSensorChange() override
  {
    CAsphaltPaver::OnPositionSensorChange();
    ++passes;
  }

  // The six stored offsets of the table (right offsets without the extensions): first sensor
  // height, ahead, right, then the second sensor's.
  void StoreOffsets(double lA, double lH, double lR, double rA, double rH, double rR)
  {
    m_asphaltTable->DualCalibrationComplete(lA, lH, lR + m_asphaltTable->LeftExtension(), rA, rH,
                                            rR - m_asphaltTable->RightExtension());
  }
  double BaselineAngle() const { return m_twinBaselineAngle; }
  void RefreshBaseline() { UpdateSensorBaseline(); }
  unsigned& CurrentMode() { return m_currentCombination; }
  unsigned DefaultMode() const { return m_defaultCombination; }
  CSensorButtonList*& ButtonList() { return m_sensorButtonList; }
  double Length() const { return m_bodyLength; }
  double Width() const { return m_bodyWidth; }
  double Heading()
  {
    CSingleLock hold(&m_positionLock, TRUE);
    return m_heading;
  }
  void SetHeading(double heading)
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
  void SetLastPosition(const CGeoPoint& point) { StorePosition(point); }
  CPathCalc& Path() { return m_path; }
  HANDLE PrimaryPositionEvent() const { return m_positionEvent; }
  double Stationing() const { return m_station; }
  void SetStationing(double station) { m_station = station; }
  double BodyCrossTrack() const { return m_bodyCrossTrack; }
  std::array<double, 4>& Slopes() { return m_networkSlopes; }
  CPositionSensor* Primary() const { return m_primarySensor; }
  CPositionSensor* Secondary() const { return m_secondarySensor; }
  CPropulsion* CurrentPropulsion() const { return m_propulsion; }
  CImplement* CurrentImplement() const { return m_implement; }
  CNavigationData* FrontNavigation() const { return m_navigationDataFront.get(); }
  CNavigationData* RearNavigation() const { return m_navigationDataRear.get(); }
  std::map<CString, DualPaverScreed>& ScreedList() { return m_screeds; }
  void SetCurrentScreedName(const CString& name) { m_currentScreedName = name; }

  // Puts receivers whose positions the test sets in place of the paver's primary and secondary
  // receivers (those it has), keeping their names, sides and events.
  void UseFixedReceivers(CXMLMachineFile& file)
  {
    const auto replace = [&](CGPS*& receiver, PlacedReceiver*& fixed, CPositionSensor*& role) {
      if (!receiver)
        return;
      fixed = new PlacedReceiver(receiver->Name(), file,
                                 receiver == m_primaryGPS ? m_positionEvent : m_rightPositionEvent);
      fixed->SetMountPosition(receiver->MountPosition());
      fixed->SetIsHeadingOnly(receiver->IsHeadingOnly());
      for (CPositionSensor*& listed : m_positionSensors)
        if (listed == receiver)
          listed = fixed;
      if (role == receiver)
        role = fixed;
      delete receiver;
      receiver = fixed;
    };
    replace(m_primaryGPS, fixedPrimary, m_primarySensor);
    replace(m_secondaryGPS, fixedSecondary, m_secondarySensor);
    SetupScreed();
  }
  PlacedReceiver* fixedPrimary = nullptr;
  PlacedReceiver* fixedSecondary = nullptr;

  // Puts pzGPS receivers whose positions the test sets in place of the paver's two (a "Dual
  // Sensors" pzGPS paver's), keeping their names, sides and events.
  void UsePlacedPzGPS(CXMLMachineFile& file)
  {
    const auto replace = [&](CpzGPS*& receiver, PlacedPzGPS*& placed, HANDLE event) {
      if (!receiver)
        return;
      placed = new PlacedPzGPS(receiver->Name(), file, event);
      placed->SetMountPosition(receiver->MountPosition());
      for (CPositionSensor*& listed : m_positionSensors)
        if (listed == receiver)
          listed = placed;
      for (CPositionSensor** role : {&m_primarySensor, &m_secondarySensor})
        if (*role == receiver)
          *role = placed;
      delete receiver;
      receiver = placed;
    };
    replace(m_primarypzGPS, placedLeft, m_positionEvent);
    replace(m_rightpzGPS, placedRight, m_rightPositionEvent);
    SetupScreed();
  }
  PlacedPzGPS* placedLeft = nullptr;
  PlacedPzGPS* placedRight = nullptr;

  // Puts a controller of the test's in place of the paver's own (which it deletes), used through
  // the interfaces the old one was used through.
  template <typename Controller, typename... Args>
  Controller* UseController(Args&&... args)
  {
    auto* controller = new Controller(std::forward<Args>(args)...);
    CImplementControlInterface* old = m_paverController;
    for (CControlInterface*& listed : m_controlInterfaces)
      if (listed == static_cast<CControlInterface*>(old))
        listed = controller;
    const auto same = [&](auto* pointer) {
      return pointer && dynamic_cast<CImplementControlInterface*>(pointer) == old;
    };
    if (same(m_steeringControl))
      m_steeringControl = dynamic_cast<CSteeringControlInterface*>(static_cast<CImplementControlInterface*>(controller));
    if (same(m_slopeControl))
      m_slopeControl = dynamic_cast<CSlopeControlInterface*>(static_cast<CImplementControlInterface*>(controller));
    m_2DElevationControl = same(m_2DElevationControl) ? nullptr : m_2DElevationControl;
    m_paverController = controller;
    m_controllerSlopeChannels.clear();
    m_2DElevationSensors.clear();
    delete old;
    m_propulsion->SetControlInterface(m_steeringControl);
    SetupScreed();
    return controller;
  }

  // Puts a propulsion of the test's in place of the paver's two-track (which it deletes).
  template <typename Track>
  Track* UseTwoTrack(CXMLMachineFile& file)
  {
    auto* track = new Track(file);
    track->SetAllowAlignmentSteering(true);
    track->SetControlInterface(m_steeringControl);
    if (m_propulsion == m_twoTrack)
      m_propulsion = track;
    delete m_twoTrack;
    m_twoTrack = track;
    return track;
  }
  // Puts a table of the test's in place of the paver's own (which it deletes).
  template <typename Table>
  Table* UseTable(CXMLMachineFile& file)
  {
    auto* table = new Table(file);
    if (m_implement == m_asphaltTable)
      m_implement = table;
    delete m_asphaltTable;
    m_asphaltTable = table;
    m_screed = table;
    SetupScreed();
    return table;
  }
};

// The left-mounted controller on the CAN emulator's link, a bus peer at its other end.
class BusNavitronicCAN : public CNavitronicCAN {
public:
  explicit BusNavitronicCAN(CXMLMachineFile& file) : CNavitronicCAN(file, NAVITRONIC_CAN_SENSOR_LEFT) {}
  void UsePortBase(WORD base)
  {
    m_emulatorPortBase = base;
    m_emulatorReadWaitMs = 10;
  }
};

inline pavertest::PaverFileSpec Spec(const wchar_t* control, SensorMountPoint mount = SMP_IMPLEMENT_LEFT_AND_RIGHT)
{
  pavertest::PaverFileSpec spec;
  spec.controlType = control;
  spec.mount = mount;
  return spec;
}

// A paver made as the machine factory makes one; the file stays with it.
struct MadeAsphaltPaver {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestAsphaltPaver> paver;
};

inline MadeAsphaltPaver MakeAsphaltPaver(const pavertest::PaverFileSpec& spec)
{
  MadeAsphaltPaver made;
  made.file = pavertest::PaverFile(spec);
  made.paver = std::make_unique<TestAsphaltPaver>(L"Paver 3", *made.file);
  made.paver->UpdateParametersFromXML(*made.file);
  return made;
}

} // namespace asphalttest
