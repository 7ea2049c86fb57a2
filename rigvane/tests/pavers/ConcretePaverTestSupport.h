// What the concrete paver tests share: a paver on two laser-augmented receivers whose receivers,
// right station and screed points the test sets, so that the pzLPS assist's cases can be put
// together one sensor at a time.
#pragma once

#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/can/SNet.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/sensor/MenuTree.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/pavers/ConcretePaver.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace concretetest {

using namespace pavertest;

// A laser-augmented receiver whose position and validity the test sets.
class FixedPz : public CpzGPS {
public:
  FixedPz(const CString& name, CXMLMachineFile& file, HANDLE event)
      : CGPS(name, file, event, &CpzGPS::CreateButton), CpzGPS(name, file, event)
  {
  }
  bool GetPosition(CGeoPoint& out) override
  {
    out = position;
    return valid;
  }
  bool OpenSensorComms(bool) override { return true; }
  bool Installed() override { return installed; }
  CGeoPoint position{0.0, 0.0, 0.0};
  bool valid = true;
  bool installed = true;
};

// A screed whose assist points (and the implement's side points) the test sets, which records
// the points read and its placements, and whose side frames are pure vertical shifts.
class AssistScreed : public CScreed {
public:
  explicit AssistScreed(CXMLMachineFile& file) : CScreed(CScreed::StaticIdentifier(), file) {}
  struct Read {
    CString name;
    bool transform;
  };
  std::vector<Read> reads;
  std::map<CString, CGeoPoint> points; // a name not here is not available
  bool GetPOI(CString name, CGeoPoint& point, bool transform) override
  {
    reads.push_back({name, transform});
    const auto found = points.find(name);
    if (found == points.end())
      return false;
    point = found->second;
    return true;
  }
  CGeo7PTrans left{0.0, 0.0, 0.5};
  CGeo7PTrans right{0.0, 0.0, -0.25};
  CGeo7PTrans* LeftTrans() override { return &left; }
  CGeo7PTrans* RightTrans() override { return &right; }
  std::vector<std::pair<CString, double>> placements; // sensor name, northing
  // Set: each placement moves both assist points to the placement's count as their elevation
  // (the test then sees whether a reader ever mixed two placements).
  std::atomic<bool> moveOnPlacement{false};
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag, double c,
                   double d) override
  {
    placements.emplace_back(name, position.Northing());
    if (moveOnPlacement.load()) {
      const double count = static_cast<double>(placements.size());
      points[CScreed::kLeftAssist].SetGridElevation(count);
      points[CScreed::kRightAssist].SetGridElevation(count);
    }
    CScreed::UpdateTrans(position, name, mainSlope, secondSlope, flag, c, d);
  }
  bool assist = false;
  void UseAssistForLeftAndRightEdge(bool on) override
  {
    assist = on;
    CScreed::UseAssistForLeftAndRightEdge(on);
  }
  // Set: the screed's blade-control command id (its own otherwise).
  std::optional<int> bladeMenuId;
  int BladeControlMenuID() override { return bladeMenuId ? *bladeMenuId : CScreed::BladeControlMenuID(); }
  bool GetMainSlope(double& slope) override
  {
    slope = 0.015;
    return true;
  }
  bool GetCrossSlope(double& slope) override
  {
    slope = -0.02;
    return true;
  }
};

// A network controller that keeps the machine configurations sent to it.
class RecordingSNet : public CSNet {
public:
  explicit RecordingSNet(CXMLMachineFile& file) : CSNet(file) {}
  void SetMachineConfiguration(TSDMachineType machine, TSDSensorType left, TSDMounting mounting,
                               TSDTrackConfiguration tracks, TSDSensorType right) override
  {
    sent.push_back({static_cast<int>(machine), static_cast<int>(left), static_cast<int>(mounting),
                    static_cast<int>(tracks), static_cast<int>(right)});
  }
  std::vector<std::array<int, 5>> sent; // machine, left, mounting, tracks, right
};

// A concrete paver whose sensors and screed the test replaces.
class TestConcretePaver : public CConcretePaver {
public:
  using CConcretePaver::CConcretePaver;
  using CConcretePaver::GetDualCalibrateSubMenus;
  using CConcretePaver::RunpzLPSAssist;
  // The dual paver's own submenu, for comparison.
  int DualPaverCalibrateMenus(int firstId, MenuTree& menu) { return CDualPaver::GetDualCalibrateSubMenus(firstId, menu); }
  bool conditionNotMet = false;
  bool CalcControlConditionNotMet() override { return conditionNotMet; }
  // Set: whether the paver can do thickness control (its sensor family decides otherwise).
  std::optional<bool> thicknessControl;
  bool CanDoThicknessControl() override
  {
    return thicknessControl ? *thicknessControl : CConcretePaver::CanDoThicknessControl();
  }
  std::vector<bool> saves;
  bool SaveXML(bool reapply) override
  {
    saves.push_back(reapply);
    return true;
  }
  using CConcretePaver::SaveXML;

  // Receivers of the test's own in place of the paver's laser-augmented ones (those it has),
  // keeping their names and events.
  void UseFixedReceivers(CXMLMachineFile& file)
  {
    const auto replace = [&](CpzGPS*& receiver, FixedPz*& fixed, HANDLE event) {
      if (!receiver)
        return;
      fixed = new FixedPz(receiver->Name(), file, event);
      fixed->SetMountPosition(receiver->MountPosition());
      for (CPositionSensor*& listed : m_positionSensors)
        if (listed == receiver)
          listed = fixed;
      if (m_primarySensor == receiver)
        m_primarySensor = fixed;
      if (m_secondarySensor == receiver)
        m_secondarySensor = fixed;
      delete receiver;
      receiver = fixed;
    };
    replace(m_primarypzGPS, left, m_positionEvent);
    replace(m_rightpzGPS, right, m_rightPositionEvent);
  }
  // A steering controller of the test's own in place of the paver's (the test keeps it and puts
  // the paver's back before the paver goes); the paver's comes back.
  CSteeringControlInterface* UseSteering(CSteeringControlInterface* steering)
  {
    std::swap(steering, m_steeringControl);
    return steering;
  }
  void SetCombination(unsigned combination) { m_currentCombination = combination; }
  // A 2D sensor of the test's (which keeps it) in the machine's list.
  void Add2DSensor(C2DElevationSensor* sensor) { m_2DElevationSensors.push_back(sensor); }
  // The right station of the set (the test keeps it; null takes it away).
  void UseStation(CPositionSensor* station) { m_secondaryLPS = station; }
  // Drops the right receiver (the set is then incomplete).
  void DropRightReceiver()
  {
    for (auto it = m_positionSensors.begin(); it != m_positionSensors.end();)
      it = *it == m_rightpzGPS ? m_positionSensors.erase(it) : it + 1;
    if (m_secondarySensor == m_rightpzGPS)
      m_secondarySensor = nullptr;
    delete m_rightpzGPS;
    m_rightpzGPS = nullptr;
    right = nullptr;
  }
  // A screed of the test's own in place of the paver's (which the paver then owns).
  AssistScreed* UseAssistScreed(CXMLMachineFile& file)
  {
    auto* screed = new AssistScreed(file);
    delete m_screed;
    m_screed = screed;
    SetupScreed();
    return screed;
  }
  // No controller: the dual paver's is deleted and every reference to it dropped.
  void DropController()
  {
    for (auto it = m_controlInterfaces.begin(); it != m_controlInterfaces.end();)
      it = *it == m_paverController ? m_controlInterfaces.erase(it) : it + 1;
    if (m_propulsion)
      m_propulsion->SetControlInterface(nullptr);
    delete m_paverController;
    m_paverController = nullptr;
    m_steeringControl = nullptr;
    m_slopeControl = nullptr;
    m_valveControl = nullptr;
    m_2DElevationControl = nullptr;
    m_controllerSlopeChannels.clear();
    SetupScreed();
  }
  FixedPz* left = nullptr;
  FixedPz* right = nullptr;
};

// A machine file of a concrete paver: two laser-augmented receivers on the screed's sides.
inline PaverFileSpec ConcreteChoices(const CString& controlType = L"Gomaco G+", const CString& propulsion = L"2Track")
{
  PaverFileSpec choices;
  choices.sensorFamily = CpzGPS::StaticIdentifier();
  choices.mount = SMP_DUAL_SENSORS;
  choices.controlType = controlType;
  choices.propulsion = propulsion;
  return choices;
}

// A paver of that file with its pzLPS set complete: fixed receivers, the station and the
// assist screed, all valid.
struct AssistRig {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<FixedReceiver> station;
  std::unique_ptr<TestConcretePaver> paver;
  AssistScreed* screed = nullptr;

  explicit AssistRig(const PaverFileSpec& choices = ConcreteChoices())
  {
    file = PaverFile(choices);
    paver = std::make_unique<TestConcretePaver>(L"Paver 3", *file);
    paver->UseFixedReceivers(*file);
    screed = paver->UseAssistScreed(*file);
    station = std::make_unique<FixedReceiver>(L"Implement Middle", *file, nullptr);
    station->valid = true;
    station->position = CGeoPoint(5000.0, 2000.0, 100.0);
    paver->UseStation(station.get());
    paver->left->position = CGeoPoint(5000.0, 1998.0, 100.1);
    paver->right->position = CGeoPoint(5000.0, 2002.0, 100.2);
    screed->points[CScreed::kLeftAssist] = CGeoPoint(5000.0, 1998.0, 101.0);
    screed->points[CScreed::kRightAssist] = CGeoPoint(5000.0, 2002.0, 102.0);
    screed->points[CScreed::kMidAssist] = CGeoPoint(5000.0, 2000.0, 101.5);
    screed->points[CDualPaver::kImplementLeft] = CGeoPoint(5001.0, 1998.0, 100.9);
    screed->points[CDualPaver::kImplementRight] = CGeoPoint(5001.0, 2002.0, 101.9);
    screed->DualCalibrationComplete(0.1, 0.0, 0.0, 0.2, 0.0, 0.0);
  }
  ~AssistRig()
  {
    // The paver goes before the station it points at.
    paver.reset();
  }
};

} // namespace concretetest
