// What the tow scraper tests share: tow scraper machine files with a front and optionally a rear
// receiver record, and a tow scraper whose protected parts a test reaches.
#pragma once

#include "dovrel/implements/Scraper.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/graders/TowScraper.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/support/SetPointsTestSupport.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace towscrapertest {

struct TowScraperFileSpec {
  CString frontType = L"GPS";
  CString frontName = CTowScraper::kFrontName;
  // Empty: one bowl, no rear receiver record.
  CString rearType;
  CString positionInput = L"Generic";
  CString sensorInput = L"None";
};

inline std::unique_ptr<CXMLMachineFile> TowScraperFile(const TowScraperFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CTowScraper::StaticIdentifier();
  header.Name = L"Tow 3";
  header.CurrentSensorType = spec.frontType;
  header.CurrentPositionInput = spec.positionInput;
  header.CurrentControlType = L"None";
  header.CurrentSensorInput = spec.sensorInput;
  header.CurrentMountPoint = spec.frontName;
  file->CreateHeader(header);
  XMLPositionSensor front;
  front.Name = spec.frontName;
  front.Type = spec.frontType;
  front.MountedOn = CTowScraper::kFrontName;
  file->CreateRecord(front);
  if (!spec.rearType.IsEmpty()) {
    XMLPositionSensor rear;
    rear.Name = CTowScraper::kRearName;
    rear.Type = spec.rearType;
    rear.MountedOn = CTowScraper::kRearName;
    file->CreateRecord(rear);
  }
  return file;
}

// The stored two-bowl tow scraper (tests/data/graders), as the machine writes it: two GNSS
// receivers, the front antenna this high over its bowl's edge, the rear one that high.
inline constexpr double kStoredFrontAbove = 2.25, kStoredRearAbove = 1.75;
inline std::string StoredTwoBowlsPath()
{
  return std::string(VELMORA_TEST_DATA) + "/graders/TowScraperTwoBowls.mx3";
}
inline std::unique_ptr<CXMLMachineFile> StoredTwoBowlsFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  if (!file->ReadFromFile(CString(StoredTwoBowlsPath().c_str())))
    return nullptr;
  return file;
}

// A bowl whose control step the test scripts and whose sends it counts: the controller's first
// channel (front) or second (rear) as the recording end of the bowl.
class RecordingScraper : public CScraper {
public:
  RecordingScraper(const CString& name, CXMLMachineFile& file, bool front) : CScraper(name, file, front) {}
  bool CalcControlData(CGeoSurfaceIterator*) override
  {
    calcs.fetch_add(1);
    m_withinDesignArea = calcResult;
    return calcResult;
  }
  bool SendControlData() override
  {
    sent.fetch_add(1);
    return true;
  }
  bool SendZeroData() override
  {
    zeroes.fetch_add(1);
    return true;
  }
  double GetElevation(SensorMountPoint mount) override
  {
    const auto found = elevations.find(static_cast<int>(mount));
    return found == elevations.end() ? GEO_UNSET : found->second;
  }
  void SetHeading(double heading) override
  {
    CScraper::SetHeading(heading);
    lastHeading = heading;
  }
  // Light bars are logged, never driven (the test's bars are markers).
  void RemoveLightBars() override { bars.push_back({"remove", nullptr}); }
  void AddLeftLightBar(ILightBar* bar) override { bars.push_back({"left", bar}); }
  void AddRightLightBar(ILightBar* bar) override { bars.push_back({"right", bar}); }
  void AddSlopeLightBar(ILightBar* bar) override { bars.push_back({"slope", bar}); }
  void AddCutFillLightBar(ILightBar* bar) override { bars.push_back({"cutfill", bar}); }
  void AddHeadingLightBar(ILightBar* bar) override { bars.push_back({"heading", bar}); }
  void AddMainfallLightBar(ILightBar* bar) override { bars.push_back({"mainfall", bar}); }
  void TurnOffElevationLightBars() override { bars.push_back({"off elevation", nullptr}); }
  void TurnOffSlopeLightBars() override { bars.push_back({"off slope", nullptr}); }
  void TurnOffMainfallLightBars() override { bars.push_back({"off mainfall", nullptr}); }
  CGeoLine& GetSurfaceIntersectAtLeftEdge() override { return leftIntersect; }
  CGeoLine& GetSurfaceIntersectAtRightEdge() override { return rightIntersect; }
  void SetWithin(bool within) { m_withinDesignArea = within; }
  using CImplement::SetAuxiliaryOffset;

  bool calcResult = true;
  double lastHeading = GEO_UNSET;
  std::map<int, double> elevations;
  CGeoLine leftIntersect, rightIntersect;
  std::atomic<int> calcs{0}, sent{0}, zeroes{0};
  std::vector<std::pair<std::string, ILightBar*>> bars;
};

// The tow scraper with its protected parts reachable.
class TowScraperUnderTest : public CTowScraper {
public:
  using CTowScraper::CTowScraper;
  using CTowScraper::SelectScraper;
  CPathCalc& MachinePath() { return m_path; }
  double HeadingOffset() const { return m_twinBaselineAngle; }
  unsigned CurrentCombination() const { return m_currentCombination; }
  using CMachine::OffsetChangePending;
  using CMachine::Set2DMode;
  using CMachine::SetSensorAdjustOpen;
  using CMachine::SetSimulatorActive;
  const PresetSetPoint& Preset(int slot) const { return m_presetSetPoints[slot]; }
  double Heading() const { return m_heading; }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
  void SetHeadingForTest(double heading) { m_heading = heading; }
  // A test's own switch stands in for the machine's, which comes back (and goes with the machine)
  // when the test sets none.
  void SetReverseSwitch(CReverseSwitch* reverse)
  {
    if (reverse && !m_ownReverseSwitch)
      m_ownReverseSwitch = m_reverseSwitch;
    if (reverse)
      m_reverseSwitch = reverse;
    else if (m_ownReverseSwitch)
      m_reverseSwitch = std::exchange(m_ownReverseSwitch, nullptr);
  }
  CReverseSwitch* m_ownReverseSwitch = nullptr;
  void SetPropulsion(CPropulsion* propulsion) { m_propulsion = propulsion; }
  // A test's heading sensor, not the machine's to delete; the test takes it back with null.
  void SetHeadingSensor(CHeadingSensor* sensor) { m_headingSensor = sensor; }
  void AddLightBar(ILightBar* bar, const CString& position)
  {
    LightBarEntry entry;
    entry.lightBar = bar;
    entry.settings.Name = position;
    CSingleLock lock(&m_lightBarLock, TRUE);
    m_lightBars.push_back(entry);
  }
  void SetSwitches(CSwitchControlInterface* switches) { m_switchStates = switches; }
  void SetLastPosition(const CGeoPoint& p) { m_lastPosition = p; }
  // Puts the test's receivers and bowls in place of the machine's own (deleted); the machine
  // owns the new ones. A null rear leaves the machine with one bowl.
  void UseParts(CPositionSensor* front, CPositionSensor* rear, CScraper* frontScraper, CScraper* rearScraper)
  {
    delete m_frontSensor;
    delete m_rearSensor;
    delete m_frontScraper;
    delete m_rearScraper;
    m_frontSensor = front;
    m_primarySensor = front;
    m_rearSensor = rear;
    m_frontScraper = frontScraper;
    m_implement = frontScraper;
    m_rearScraper = rearScraper;
    m_positionSensors.clear();
    m_positionSensors.push_back(front);
    if (rear)
      m_positionSensors.push_back(rear);
  }
  // Puts `front` in place of the front receiver (deleted); the machine owns it.
  void UseFrontSensor(CPositionSensor* front)
  {
    delete m_frontSensor;
    m_frontSensor = front;
    m_primarySensor = front;
    m_positionSensors.front() = front;
  }
  void SetSelectionSlot(int slot, const CString& implement, const CString& point)
  {
    m_poiImplement[slot] = implement;
    m_poiName[slot] = point;
  }
};

inline std::unique_ptr<TowScraperUnderTest> MakeTowScraper(CXMLMachineFile& file)
{
  auto machine = std::make_unique<TowScraperUnderTest>(L"Tow 3", file);
  machine->UpdateParametersFromXML(file);
  return machine;
}

// A clock on which a simulator never ticks: a wait of the tick's length ends only when its event
// (the simulator's stop) is signalled; any other wait ends at once.
class HeldTickClock : public CSensorClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    return ::WaitForSingleObject(event, ms == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0
                                                                                       : WAIT_TIMEOUT;
  }
};

// A receiver whose localisation the test says is missing.
class TowReceiver : public rigvanetest::SetPointPositionSensor {
public:
  using SetPointPositionSensor::SetPointPositionSensor;
  bool IsLocalizationRequiredAndNotAvailable() override { return localisationMissing; }
  bool localisationMissing = false;
};

// A tow scraper on the test clock with scripted receivers and recording bowls.
struct Rig {
  explicit Rig(bool twoBowls = true)
  {
    TowScraperFileSpec spec;
    spec.rearType = twoBowls ? L"GPS" : L"";
    file = TowScraperFile(spec);
    machine = MakeTowScraper(*file);
    front = new TowReceiver(5);
    front->position = CGeoPoint(1000.0, 2000.0, 100.0);
    frontBowl = new RecordingScraper(CTowScraper::kFrontName, *file, true);
    if (twoBowls) {
      rear = new TowReceiver(6);
      rear->position = CGeoPoint(997.0, 1996.0, 100.0);
      rearBowl = new RecordingScraper(CTowScraper::kRearName, *file, false);
    }
    machine->UseParts(front, rear, frontBowl, rearBowl);
    machine->SetEventClock(&clock);
    machine->SetSwitches(&switches);
    machine->DontSaveXML();
  }
  ~Rig() { machine->SetSwitches(nullptr); }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;
  // One switch poll `advance` ms after the previous one.
  void Poll(DWORD advance = 100)
  {
    clock.Advance(advance);
    machine->HandleSwitches();
  }

  rigvanetest::MachineClock clock;
  rigvanetest::TestSwitches switches;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TowScraperUnderTest> machine;
  TowReceiver* front = nullptr;
  TowReceiver* rear = nullptr;
  RecordingScraper* frontBowl = nullptr;
  RecordingScraper* rearBowl = nullptr;
};

} // namespace towscrapertest
