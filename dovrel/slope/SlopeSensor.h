// CSlopeSensor: the base of every slope sensor and a complete "push" slope sensor in its own
// right. It holds one slope angle (radians; the producer's sign convention), whether it is valid,
// whether the user locked it to a fixed value, and the sensor's comms state, and keeps up to two
// slope buttons of the guidance screen in step with them.
//
// Producers (inclinometers, receivers, controllers) call NewSlope, SetSlopeValid and
// SetCommsState on their own threads; the implement and the machine read on the machine's event
// thread; buttons are made and used on the UI thread. The value lock guards the slope and the
// control-interface pointer; the button lock guards the two button pointers and every call into
// a button, so a button is never used after DeleteButton freed it. The two locks are never held
// together and events are signalled after the value lock is released. The flags are atomics.
#pragma once

#include "dovrel/sensor/CommsState.h"
#include "dovrel/slope/SlopeSensorTypes.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

#include <atomic>

class CImplement;
class CSensorAdjustDlg;
class CSensorButton;
class CSlopeControlButton;
class CSlopeControlInterface;
class CWnd;
class CXMLMachineFile;

class CSlopeSensor {
public:
  // Which kind of button the sensor makes.
  enum SlopeMode : int {
    MODE_SLOPE = 0,
    MODE_GPS = 1,
    MODE_GPS_LORQUIN = 2,
    MODE_PZGPS = 3,
    MODE_TS = 4,
    MODE_RAZORIV = 5,
  };

  // Can-set-slope starts false: the owners that allow it say so with OverrideCanSetSlope.
  CSlopeSensor(CString name, SlopeSensorAxis axis);
  // Can-set-slope true; the lock and locked slope are read from the file's record.
  CSlopeSensor(CString name, SlopeSensorAxis axis, CXMLMachineFile& file);
  CSlopeSensor(const CSlopeSensor&) = delete;
  CSlopeSensor& operator=(const CSlopeSensor&) = delete;
  virtual ~CSlopeSensor();

  static CString StaticIdentifier() { return L"Slope Sensor"; }

  virtual void SetChangeEvent(HANDLE event);
  virtual void RemoveChangeEvent();
  virtual CString Identifier() const;
  virtual void SetCommsState(CommsState state);
  virtual void NewSlope(double slope);
  virtual bool GetSlope(double& slope);
  virtual bool SlopeValid();
  virtual void SetMainSlopeValid(bool valid);
  virtual void SetSlopeValid(bool valid);
  virtual bool LockedSlope(double& value, bool lockOnly);
  virtual void SetLockedSlope(bool locked, double value);
  virtual void SetLockedSlope(bool locked);
  virtual void SetDesignSlope(double slope);
  virtual bool SetOffset(double offset);
  virtual double GetOffset(bool flag);
  virtual double GetBodyOffsetFromSensor();
  virtual bool SetMeasuredSlope(double slope);
  virtual bool SetInitialOffset(double offset);
  virtual void OverrideCanSetSlope(bool can);
  virtual bool CanSetSlope();
  virtual void UpdateDisplayAuto(bool on);
  virtual void UpdateAuto(bool on, bool first);
  virtual void UpdateAutoBad(bool bad, bool first);
  virtual void SetSlopeDisplayOffset(double offset);
  virtual void SetControlInterface(CSlopeControlInterface* controller);
  virtual void SetSlopeChangeEvent(HANDLE event);
  virtual void BuildXML(CXMLMachineFile& file);
  virtual void UpdateParametersFromXML(CXMLMachineFile& file);
  // The sensor owns the button; the caller ends it with DeleteButton.
  virtual CSensorButton* GetButton(CWnd* parent, UINT id, bool second);
  virtual void DeleteButton();
  virtual CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id);
  virtual void EndSensorAdjust();
  virtual bool InUse();
  virtual void SetWithinDesignArea(bool within);
  virtual bool SetSlopeValveGain(unsigned short gain);
  virtual unsigned short SlopeValveGain();
  virtual bool CanSetValveGain();
  virtual bool SetSlopeValveOffset(double offset);
  virtual double SlopeValveOffset();
  virtual bool SetSlopeLowerValveOffset(int offset);
  virtual int SlopeLowerValveOffset();
  virtual bool SetSlopeRaiseValveOffset(int offset);
  virtual int SlopeRaiseValveOffset();
  virtual bool SeparateRaiseAndLower();
  virtual CString Name();
  virtual void SetName(CString name);
  virtual SlopeSensorAxis Axis();
  virtual void SetAxis(SlopeSensorAxis axis);
  virtual SlopeSensorMountPoint MountPoint();
  virtual void SetMountPoint(SlopeSensorMountPoint mount);
  // True: the implement wakes itself after every GetSlope.
  virtual bool PassiveSlopeUpdate();
  virtual bool CanSetMeasuredSlope();
  virtual bool StartCalibration();
  virtual bool StopCalibration();
  virtual bool CancelCalibration();
  virtual void SetDynamicSimulatedSlope(double slope);
  virtual void SetPlaybackSimulatedSlope(double slope);
  virtual void EnterSimulationMode(bool on, bool playback);
  virtual double ExtraSimulatedSlope();
  virtual void SetExtraSimulatedSlope(double slope);
  virtual void SetSlopeMode(bool keepButtonMode);

  // 2 while simulating; else the own state once set; else the control interface's; else 0.
  CommsState GetCommsState();
  bool Simulating() const { return m_dynamicSimulation.load() || m_playbackSimulation.load(); }
  int SlopeModeValue() const { return m_slopeMode.load(); }
  HANDLE ChangeEvent() const { return m_changeEvent.load(); }
  HANDLE OwnEvent() const { return m_ownEvent; }

  void SetGPSMode();
  void SetGPSLorquinMode();
  void SetpzGPSMode();
  void SetTSMode();
  void Set2DMode(bool on);
  bool Is2DMode() const { return m_2DMode.load(); }
  // Pass-throughs to the first button.
  void Update3DSensorConnection(bool connected);
  void UpdatePositionDataValid(bool valid);
  void UpdateLowPrecisions(bool low);
  void UpdateConfiguringGPS(bool configuring);
  void UpdatePosFix(unsigned short fix, bool flag);
  void UpdateLinkCorrectionAge(int age);
  void UpdateWithinLocalizationLimits(bool within);
  void UpdateTransCalibrated(bool calibrated);
  void UpdateTracking(bool tracking);
  void UpdateRadioLink(bool link);
  void UpdateSideShiftAuto(bool inAuto);
  void UpdateShutdownTimer(unsigned long ms);

protected:
  virtual void CalculateSlope();
  virtual void SetButtonParameters(CSlopeControlButton* button);
  CSlopeControlButton* GetSlopeButton(CWnd* parent, UINT id, bool second);
  // Runs `call` on each existing button (on the first) under the button lock.
  template <class Call> void ForEachButton(Call call)
  {
    CSingleLock lock(&m_buttonLock, TRUE);
    for (CSlopeControlButton* button : {m_firstButton, m_secondButton})
      if (button)
        call(*button);
  }
  template <class Call> void OnFirstButton(Call call)
  {
    CSingleLock lock(&m_buttonLock, TRUE);
    if (m_firstButton)
      call(*m_firstButton);
  }
  void SetButtonMode(int mode);
  void SignalSlopeChange();

  CString m_name;
  std::atomic<bool> m_locked{false};
  std::atomic<double> m_lockedSlope{0.0};
  std::atomic<bool> m_slopeValid{false};
  std::atomic<bool> m_displayAuto{false};
  std::atomic<bool> m_canSetSlope{false};
  std::atomic<double> m_displayOffset{0.0};
  std::atomic<bool> m_2DMode{false};
  std::atomic<SlopeSensorAxis> m_axis;
  std::atomic<SlopeSensorMountPoint> m_mountPoint{SLOPE_MOUNT_ANY};
  std::atomic<CommsState> m_commsState{COMMS_NOT_SET};
  CSlopeControlInterface* m_controlInterface = nullptr; // under m_valueLock
  CSlopeControlButton* m_firstButton = nullptr;         // under m_buttonLock
  CSlopeControlButton* m_secondButton = nullptr;        // under m_buttonLock
  double m_slope = 0.0;                                 // under m_valueLock
  std::atomic<bool> m_dynamicSimulation{false};
  std::atomic<bool> m_playbackSimulation{false};
  std::atomic<double> m_extraSimulatedSlope{0.0};
  std::atomic<int> m_slopeMode{MODE_SLOPE};
  std::atomic<HANDLE> m_slopeChangeEvent{nullptr};
  std::atomic<HANDLE> m_changeEvent{nullptr};
  HANDLE m_ownEvent = nullptr;
  CCriticalSection m_valueLock;
  CCriticalSection m_buttonLock;

private:
  void SetSimulatedSlope(double slope);
};
