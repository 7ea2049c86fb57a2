// What the sensor-button tests of the machine share, kept for the machine families' tests: a 2D
// elevation sensor and a slope sensor that make real buttons and record what the machine asks
// of them, an implement that records what it is told to send, an adjust dialog whose operator
// requests a test sets, and the recording machine with its sensor-button members opened.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemvis/SensorButton.h"
#include "pemvis/SlopeControlButton.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/views/SensorButtonList.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace rigvanetest {

// An adjust dialog with the operator's two requests as a test sets them: a set point stored, the
// simulator asked for.
class RequestingAdjustDlg : public CSensorAdjustDlg {
public:
  RequestingAdjustDlg(bool storeSetPoint, bool simulator, CImplement* implement = nullptr)
  {
    m_flag1 = storeSetPoint;
    m_flag2 = simulator;
    m_implement = implement;
  }
};

// A 2D elevation sensor at one mount point that makes a tile button, hands out its own adjust
// dialog and records the change events, modes and dialog calls the machine makes.
class ButtonElevationSensor : public C2DElevationSensor {
public:
  explicit ButtonElevationSensor(SensorMountPoint mount) : C2DElevationSensor(L"Button 2D", mount) {}

  CSensorButton* GetButton(CWnd* parent, UINT id) override
  {
    button = std::make_unique<CNoSensorButton>(parent, id);
    ++buttonsMade;
    return button.get();
  }
  CSensorButton* LockButton() override { return button.get(); }
  void DeleteButton() override
  {
    button.reset();
    ++buttonsDeleted;
  }
  CString Identifier() const override { return L"Button 2D"; }
  void BuildXML(CXMLMachineFile&) override {}
  UINT StringID() const override { return 0; }

  void SetChangeEvent(HANDLE event) override
  {
    changeEvent = event;
    C2DElevationSensor::SetChangeEvent(event);
  }
  void RemoveChangeEvent() override
  {
    changeEvent = nullptr;
    ++changeEventsRemoved;
    C2DElevationSensor::RemoveChangeEvent();
  }
  void UpdateDisplayAuto(bool display) override { displayAuto.push_back(display); }
  void Set2DMode(bool on) override { modes2D.push_back(on); }
  void SetThicknessMode(ThicknessAlgorithm algorithm, Elevation2DButtonMode mode) override
  {
    thicknessModes.emplace_back(static_cast<int>(algorithm), mode);
  }
  double ElevationOffset(bool) override
  {
    if (onOffsetRead)
      onOffsetRead();
    return offset;
  }
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd*, UINT) override
  {
    dialog = std::make_unique<RequestingAdjustDlg>(false, false, implement);
    return dialog.get();
  }
  void EndSensorAdjust() override { ++adjustsEnded; }

  std::unique_ptr<CNoSensorButton> button;
  std::unique_ptr<RequestingAdjustDlg> dialog;
  int buttonsMade = 0, buttonsDeleted = 0, changeEventsRemoved = 0, adjustsEnded = 0;
  HANDLE changeEvent = nullptr;
  std::vector<bool> displayAuto, modes2D;
  std::vector<std::pair<int, Elevation2DButtonMode>> thicknessModes;
  double offset = 0.0;
  std::function<void()> onOffsetRead;
};

// The slope sensor itself (its buttons, modes and locked slope are the real ones), recording
// whether each button asked of it was its second.
class ButtonSlopeSensor : public CSlopeSensor {
public:
  explicit ButtonSlopeSensor(const CString& name, SlopeSensorAxis axis = SLOPE_AXIS_CROSS)
      : CSlopeSensor(name, axis)
  {
  }
  CSensorButton* GetButton(CWnd* parent, UINT id, bool second) override
  {
    asked.push_back(second);
    return CSlopeSensor::GetButton(parent, id, second);
  }
  CSensorButton* FirstButton() { return m_firstButton; }
  CSensorButton* SecondButton() { return m_secondButton; }
  std::vector<bool> asked;
};

// The null implement, recording which sides it was told to send elevation for.
class SendingImplement : public CNoImplement {
public:
  explicit SendingImplement(CXMLMachineFile& file) : CNoImplement(file) {}
  void SetSendElevationOnly(bool left, bool right) override
  {
    elevationOnly = {left, right};
    CNoImplement::SetSendElevationOnly(left, right);
  }
  std::pair<bool, bool> elevationOnly{false, false};
};

// The recording machine with the base's own sides, sensor-button members opened, and the
// thickness sides, the slope adjust dialog and a family's extra combinations as a test sets them.
class SensorButtonsMachine : public RecordingMachine {
public:
  SensorButtonsMachine(const CString& name, CXMLMachineFile& file) : RecordingMachine(name, file) {}

  bool SlopeOnLeft() override { return CMachine::SlopeOnLeft(); }
  bool SlopeOnRight() override { return CMachine::SlopeOnRight(); }
  bool ComboSwapSides() override { return CMachine::ComboSwapSides(); }
  bool ThicknessOnLeft() override { return thicknessLeft; }
  bool ThicknessOnRight() override { return thicknessRight; }
  bool AverageOnLeft() override { return averageLeft; }
  bool AverageOnRight() override { return averageRight; }
  CSensorAdjustDlg* GetSlopeAdjustDlg() override { return slopeDialog; }
  bool StartSimulator() override
  {
    ++simulatorStarts;
    return false;
  }
  void EndSlopeAdjustDlg() override { ++slopeDialogsEnded; }
  void DoMachineTextUpdate(bool failed) override
  {
    textUpdates.push_back(failed);
    if (onTextUpdate)
      onTextUpdate();
  }
  // A family's combinations besides the base's, added after them.
  void PopulateSensorButtonList() override
  {
    CMachine::PopulateSensorButtonList();
    for (auto& [id, buttons] : extraCombinations)
      m_sensorButtonList->AddButtonCombination(id, buttons);
  }

  int simulatorStarts = 0;
  void SetSensorInput(const CString& input) { m_sensorInput = input; }
  void SetControlType(const CString& type) { m_controlInterfaceName = type; }
  void SetControlSystemName(const CString& name) { m_controlSystemName = name; }
  void SetCurrentCombination(unsigned combination) { m_currentCombination = combination; }
  void SetSecondarySensor(CPositionSensor* sensor) { m_secondarySensor = sensor; }
  void SetBodySlopeSensors(CSlopeSensor* cross, CSlopeSensor* main)
  {
    m_bodyCrossSlopeSensor = cross;
    m_bodyMainSlopeSensor = main;
  }
  void SetActivePreset(int index) { m_activePresetSetPoint = index; }
  unsigned CurrentCombination() const { return m_currentCombination; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  bool ButtonsPopulated() const { return m_buttonsPopulated; }
  bool SensorAdjustOpen() const { return m_sensorAdjustOpen.load(); }
  // Whether another thread could start an event-thread pass now.
  bool PassCouldStart()
  {
    bool entered = false;
    std::thread([&] {
      entered = ::TryEnterCriticalSection(m_eventProcessingLock) != FALSE;
      if (entered)
        ::LeaveCriticalSection(m_eventProcessingLock);
    }).join();
    return entered;
  }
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

  bool thicknessLeft = false, thicknessRight = false, averageLeft = false, averageRight = false;
  CSensorAdjustDlg* slopeDialog = nullptr;
  int slopeDialogsEnded = 0;
  std::vector<bool> textUpdates;
  std::function<void()> onTextUpdate;
  std::vector<std::pair<unsigned, std::vector<SensorButtonID>>> extraCombinations;
};

} // namespace rigvanetest
