// What the mastless dozer's drawing and cab tests share: a mastless dozer file (a receiver on the
// body, the mastless blade input), the dozer with its cab members reachable, a blade whose edges
// a test can take away, and a shortcut button that remembers the pictures it was told to show.
#pragma once

#include "dovrel/implement/MastlessBlade.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "rigvane/dozers/MastlessDozer.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/dozers/BullDozerTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace mastlesscabtest {

inline constexpr double kCabUnset = 2e-308;

// A mastless dozer's file: the receiver on `mount`, "Mastless Blade" as the sensor input, and
// the mastless record when one is given.
inline std::unique_ptr<CXMLMachineFile> MastlessFile(const wchar_t* mount = L"Body",
                                                     const XMLMastlessDozer* record = nullptr)
{
  dozertest::DozerFileSpec choices;
  choices.controlType = L"None";
  choices.sensorInput = L"Mastless Blade";
  choices.positionSensorNames = {mount};
  std::unique_ptr<CXMLMachineFile> file = dozertest::DozerFile(choices);
  if (record)
    file->CreateRecord(*record);
  return file;
}

// A mastless blade whose edges can be taken away (they come back unset).
class EdgeBlade : public CMastlessBlade {
public:
  using CMastlessBlade::CMastlessBlade;
  bool LeftEdge(CGeoPoint& point, bool transform, bool fromOther) override
  {
    if (!edges) {
      point = CGeoPoint();
      return false;
    }
    return CMastlessBlade::LeftEdge(point, transform, fromOther);
  }
  bool RightEdge(CGeoPoint& point, bool transform, bool fromOther) override
  {
    if (!edges) {
      point = CGeoPoint();
      return false;
    }
    return CMastlessBlade::RightEdge(point, transform, fromOther);
  }
  bool edges = true;
};

// A shortcut button that keeps the names of the pictures it was given.
class PictureButton : public VU21BitmapButton {
public:
  PictureButton() : VU21BitmapButton(nullptr, Place()) {}
  void Update(LPCWSTR up, LPCWSTR down, BOOL redraw) override
  {
    shown.emplace_back(up ? up : L"");
    shownDown.emplace_back(down ? down : L"");
    VU21BitmapButton::Update(up, down, redraw);
  }
  std::wstring Last() const { return shown.empty() ? std::wstring() : shown.back(); }
  std::vector<std::wstring> shown;
  std::vector<std::wstring> shownDown;

private:
  // The button's place, made before the base that reads it (a member would not be yet).
  static CRect& Place()
  {
    static CRect place{0, 0, 48, 48};
    return place;
  }
};

// The mastless dozer with its cab members reachable.
class CabDozer : public CMastlessDozer {
public:
  using CMastlessDozer::CMastlessDozer;
  using CMastlessDozer::UpdateBodyTrans;

  CYalbrinCalibrationDlg* CalibrationDlg() const { return m_calibrationDlg; }
  CMastlessCalibrationWizard* WearWizard() const { return m_bladeWearWizard; }
  CYalbrinBladeWearEntryDlg* LeftWearPage() const { return m_leftWearPage; }
  CYalbrinBladeWearEntryDlg* RightWearPage() const { return m_rightWearPage; }
  CYalbrinBladeWearBoltsDlg* BoltsPage() const { return m_boltsPage; }
  bool AfterStartup() const { return m_afterStartup; }
  void SetGravenorStatus(BYTE status) { m_gravenorStatus = status; }
  DuvirAzaroState& Shown() { return m_shownState; }
  void SetMountPoint(SensorMountPoint point) { m_currentMountPoint = point; }
  CGeo7PTrans& BodyFrame() { return m_bodyTrans; }
  void SetBolts(double distance, double edgeDistance)
  {
    m_bladeBoltDistance = distance;
    m_bladeBoltEdgeDistance = edgeDistance;
  }
  std::array<std::int64_t, kCalibrationTimeCount>& Times() { return m_calibrationTimes; }
  std::array<std::int64_t, kCalibrationTimeCount>& Cleared() { return m_clearedTimes; }
  DWORD& ContextFlags(int source) { return m_contextMenuFlags[source]; }
  CString& BaseText(MachineTextSlot slot) { return m_machineTexts[slot]; }
  bool ViewLayoutChanged() { return ViewLayoutChangedAfterRequest(); }
  VU21BitmapButton* ActivityButton() const { return m_activityButton; }
  VU21BitmapButton* SurfaceButton() const { return m_surfaceButton; }
  VU21BitmapButton* LoadLevelButton() const { return m_loadLevelButton; }
  VU21BitmapButton* GradualStartButton() const { return m_gradualStartButton; }
  int CabBullBase() const { return static_cast<int>(m_cabMenuBaseId); }

  // Puts `blade` (owned from now) in place of the dozer's blade.
  void UseBlade(CMastlessBlade* blade)
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    delete m_blade;
    m_mastlessBlade = blade;
    m_blade = blade;
    m_implement = blade;
  }
  // Puts `receiver` (owned from now) in place of the dozer's position sensor; null leaves the
  // dozer without one (the machine's placeholder is its primary sensor).
  void UseReceiver(CPositionSensor* receiver)
  {
    m_positionSensors.clear();
    m_primarySensor = m_noPositionSensor;
    delete m_positionSensor;
    m_positionSensor = receiver;
    if (receiver) {
      m_positionSensors.push_back(receiver);
      m_primarySensor = receiver;
    }
  }
};

inline std::unique_ptr<CabDozer> MakeCabDozer(CXMLMachineFile& file)
{
  auto dozer = std::make_unique<CabDozer>(L"Dozer 7", file);
  dozer->UpdateParametersFromXML(file);
  return dozer;
}

} // namespace mastlesscabtest
