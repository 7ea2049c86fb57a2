// CGPSSimulator: a GNSS receiver without hardware. It answers the whole receiver interface of
// CGPS, so machines, buttons and dialogs cannot tell it from a connected receiver, while its
// position comes from a motion model: every tick (100 ms) it moves the machine's centre of
// rotation along the simulated heading, drops it onto the design surface, places the antenna by
// the machine's pitch and roll, feeds the simulated slopes to the receiver's slope sensors,
// carries the machine's other simulators along and delivers the position as a receiver's read
// thread does. Keys drive it; a recorded position log can replay through it. Receiver queries
// are answered with fixed simulated values.
//
// The receiver (CGPS) and the control interface are virtual bases, built by the most-derived
// class, so that the simulator of a particular receiver derives from this class and from that
// receiver's class over one receiver object.
//
// Threads: only the simulator placed at (0, 0, 0) runs its own simulation thread (unless the
// machine replays its own log); the others move when that one moves them. The thread holds
// ThreadSync() for each whole tick; keys, pose setters and the pose readers take it too. The
// thread starts only once the whole object is built (a derived class asks for it at the end of
// its constructor) and is stopped before any part of the object is destroyed.
#pragma once

#include "dovrel/gnss/GPS.h"
#include "dovrel/sensor/PositionSensorSimulator.h"
#include "platform/base/Sync.h"
#include "tessam/GeoLine.h"

#include <functional>
#include <random>

class CSorvikReceiverParams;

// What a test replaces in a simulator: the clock its thread waits on, the tick period and the
// source of the elevation noise (a value of rand()'s spread: 0 to RAND_MAX).
struct GPSSimulatorSeams {
  const CSensorClock* Clock = nullptr;
  DWORD TickMs = 100;
  std::function<int()> Random;
};

class CGPSSimulator : public CPositionSensorSimulator, public virtual CControlInterface, public virtual CGPS {
public:
  CGPSSimulator(CString name, CXMLMachineFile& file, HANDLE positionEvent, CGeoPoint& initialPos,
                std::vector<CPositionSensorSimulator*> simulators, bool machinePlayback,
                ButtonFactory buttonFactory = {}, AdjustmentDlgFactory adjustmentFactory = {},
                const GPSSimulatorSeams& seams = {});
  ~CGPSSimulator() override;
  CGPSSimulator(const CGPSSimulator&) = delete;
  CGPSSimulator& operator=(const CGPSSimulator&) = delete;

  // --- Simulation ---
  CMutex& ThreadSync() { return m_mutex; }
  void SetCORFollowsSurfaceMode(bool on);
  void SetHaveSimulatedOrientationMode(bool on);
  void SetOstrevelOffset(CGeoLine line);
  void SetOstrevelOrientationOffset(double offset);
  bool SimulationThreadRunning() const;
  // A status button brought up to date as a simulated receiver that is connected and outside
  // the design area, with the fix and its acceptance given.
  static void ShowSimulatedConnection(CGPSElevationControlButton& button, WORD fix, bool acceptable);

  // The mix-in's operations.
  void UpdatePosition() override;
  void ChangeSimulatorPos(CGeoPoint& point) override;
  void AddKeyedOffset(double offset) override;
  void SetSteadyElevation(bool on) override;
  void UpdatePlaybackPosition() override;
  bool KeyPressed(unsigned char key) override;
  virtual void AdjustSimulatorHeadingAbs(double heading);

  // --- Heading and speed ---
  void SetSimHeading(double heading) override;
  bool SimHeading(double& heading) override;
  bool GetHeading(double& heading) override;
  bool GetSecondaryHeading(double& heading) override;
  void AdjustSimulatorHeading(double delta) override;
  bool SimReversing() override;
  void SetSimulatorVelocity(double velocity) override;
  double AdjustSimulatorSpeed(double delta) override;
  void SetSimPosition(CGeoPoint& position) override;
  void SetSimulatorHeightOffset(double offset) override;

  // --- Comms ---
  bool CloseComms() override;
  void GoVirtual() override;
  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  bool Simulator() override { return true; }

  // --- Simulated receiver values ---
  double Velocity() override;
  bool PosHorzVel_Dir(double& speed, double& direction, bool withDirection) override;
  bool PosIsMoving() override;
  double PosVelocityN() override;
  double PosVelocityE() override;
  double PosVelocityU() override { return 0.0; }
  double PosLatitude() override;
  double PosLongitude() override;
  double PosHeight() override;
  void GetWGS84(geo_llh& out) override;
  double PosRMS() override { return 0.01; }
  double PosHorzRMS() override { return 0.01; }
  double PosVertRMS() override { return 0.01; }
  bool HorzPrecisionWithinTolerance() override { return true; }
  bool VertPrecisionWithinTolerance() override { return true; }
  double PosDistanceToBase() override { return 1234.0; }
  double AntennaOrientation() override { return StoredAntennaOrientation(); }
  void SetPosElevationMask(int mask) override { StoreElevationMask(mask); }
  void SetSatelliteSystem(bool gps, bool glonass) override;
  DWORD OptionsEnabled() override { return StoredOptions(); }
  bool GPSTime(WORD&, DWORD&) override { return false; }
  bool StationPos(CGeoPoint& station) override;
  int LinkCorrectionAge() override { return 1; }
  double LinkQuality() override { return 100.0; }
  int LinkCorrectionType() override { return 0; }
  bool EnableDremoRadio() override { return ReceiverType() == 4; }
  int BatteryPercentageRemaining() override;
  bool IsSorvikSensor() override { return false; }
  void EnhanceCutFill(double, double&, double&) override {}
  bool SendJCommand(jgps_CommandType, bool = false) override { return true; }
  bool SetHighDynamics() override { return true; }
  bool SetBasePosition(const geo_llh&) override { return true; }
  bool SetBaseOutput(int, int, int, bool, const CString&) override { return true; }
  bool GetBroadcastBasePosition(geo_llh&) override { return false; }
  bool OverrideBroadcastBasePosition(bool, const geo_llh*) override { return true; }
  bool ResetReceiver() override { return true; }
  bool ClearNVRam() override { return true; }
  bool ResetRTKEngine() override { return true; }
  bool SendScriptFile(const CString&) override { return true; }
  bool SetCoopTracking(bool) override { return true; }
  bool SetMPReduction(bool) override { return true; }
  bool SetGlonass(bool) override { return true; }
  // The receiver's on-board logging, simulated.
  virtual bool OpenLogFile() { return true; }
  virtual bool EnableLogging(bool) { return true; }
  virtual bool SetLogFileElevationMask(int) { return true; }
  virtual bool IsLogging() { return true; }
  virtual void CloseLogFile() {}
  virtual void RefreshLogFileList() {}

  // --- Correction links, simulated ---
  bool SetRTKRover(int port, int setting, int correction, int baseStationId, int flag) override;
  bool GetRTKRover(int& port, int& setting, int& correction);
  bool SetOstrevelRover(int portIndex, int linkPortIndex, double separation) override;
  virtual bool SetRTKBase(bool) { return true; }
  virtual bool SetRTKFast(bool);
  virtual bool SetRTKSlow();
  virtual bool SetRTKPositioning();
  virtual bool SetRTKStatic();
  virtual bool SetRTKRoving() { return true; }
  // A simulated data pipe: its number, counting from 0.
  virtual int PipeOpen(char* from, char* to, unsigned long rate, unsigned char bits, unsigned char parity,
                       unsigned char stop);
  virtual void PipeClose(int& pipe);
  virtual void CloseAllPipes();
  virtual void PipeSend(int, const unsigned char*, int) {}
  virtual int PipeReceive(int pipe, unsigned char* buffer, int size);
  virtual int PipeSendAndReceive(int pipe, int otherPipe, const unsigned char* data, int size);
  int OpenPipeCount();
  virtual void RouteCMRData(const unsigned char*, int) {}
  virtual bool EnableDataTunneling(int, unsigned long) { return true; }
  virtual void SendDataThroughTunnel(const unsigned char*, int) {}
  virtual bool SetSorvikRover(CSorvikReceiverParams*, double, double, bool) { return false; }
  virtual bool GetSorvikTransmitterLocation(CSorvikReceiverParams*, unsigned, bool, geo_llh*, double*, double*)
  {
    return false;
  }
  int GetSorvikResectionSiteCount(unsigned) { return 0; }
  int GetSorvikResectionMeasurementCount(unsigned) { return 0; }
  bool ResetSorvikTransmitterResection() { return false; }
  bool SetSorvikTransmitterPositionFixed() { return false; }
  bool StartSorvikTransmitterResection() { return false; }
  bool StopSorvikTransmitterResection() { return false; }
  void SendSorvikSensorAttitudeData(double, double, double) {}
  int GetpzGPSConservatism() { return 0; }
  float GetpzGPSTCor() { return 0.0f; }
  bool SetpzGPSConservatism(int) { return false; }
  bool SetpzGPSTCor(float) { return false; }

  // --- Valve calibration, simulated ---
  bool StartElevationValveCalibrationUpper() { return true; }
  bool StartElevationValveCalibrationLower() { return true; }
  bool StartElevationValveCalibration() { return true; }
  bool StopElevationValveCalibration() { return true; }
  bool StartSlopeValveCalibrationUpper() { return true; }
  bool StartSlopeValveCalibrationLower() { return true; }
  bool StartSlopeValveCalibration() { return true; }
  bool StopSlopeValveCalibration() { return true; }
  bool CheckElevationValveCalibrationUpper(bool& done);
  bool CheckElevationValveCalibrationLower(bool& done);
  bool CheckSlopeValveCalibrationUpper(bool& done);
  bool CheckSlopeValveCalibrationLower(bool& done);
  bool GetElevationValveCalibrationState(int& state);
  bool GetSlopeValveCalibrationState(int& state);
  bool GetElevationValveCalibrationResult(int& r1, int& r2, int& r3, int& r4);
  bool GetSlopeValveCalibrationResult(int& r1, int& r2, int& r3, int& r4);
  bool GetElevationFOPDT(int index, std::array<double, 6>& values);
  bool GetSlopeFOPDT(int index, std::array<double, 6>& values);

protected:
  // For a class that derives from this one, whose parts the thread calls into: no thread starts
  // until that class's constructor has built them and asks for it (ReleaseSimulationThread, then
  // an opening); its destructor stops the thread first (StopSimulationThread).
  struct DeferThread {};
  CGPSSimulator(DeferThread, CString name, CXMLMachineFile& file, HANDLE positionEvent, CGeoPoint& initialPos,
                std::vector<CPositionSensorSimulator*> simulators, bool machinePlayback,
                ButtonFactory buttonFactory, AdjustmentDlgFactory adjustmentFactory, const GPSSimulatorSeams& seams);
  void ReleaseSimulationThread() { m_bDeferThread = false; }
  // Stops the simulation thread (signal, join); a destructor of a derived class calls it first.
  void StopSimulationThread();

  bool OpenSensorComms(bool first) override;
  void CalculatePositionJavaTime() override;
  bool SetOstrevelMode() override { return true; }
  bool SetRoverMode() override { return true; }
  void RotateSensors(double angle) override;
  void UpdateCentreOfRotationPosition() override;
  bool TransitionForwardToReverse(double step);
  bool TransitionReverseToForward(double step);
  virtual bool SetMovingBase(int, unsigned long, int, int) { return true; }
  virtual bool EnableCMROverIP(int) { return true; }

  HANDLE m_hStopEvent = nullptr;
  CWinThread* m_pThread = nullptr; // under m_threadLock
  bool m_bGPS = true;
  bool m_bGLONASS = true;
  int m_nRTKRoverPort = 0;
  int m_nRTKRoverSetting = 0;
  int m_nRTKRoverCorrection = 0;
  int m_nNotifyCounter = 0;
  double m_dOstrevelOrientationOffset = 0.0;
  int m_nDirectionState = 1;
  bool m_bMachinePlayback = false;
  CGeoLine m_lineOstrevelOffset;
  bool m_bInUpdatePosition = false;
  double m_dSecondaryHeadingOffset = 0.0;
  CMutex m_mutex;
  bool m_bCORFollowsSurface = false;
  bool m_bHaveSimulatedOrientation = false;
  bool m_bReversing = false;

  // The simulated pipes of the receiver: their open count, the pipe-open flag, the blocked flag
  // and the two counters an opening clears.
  int m_nPipesOpen = 0;
  bool m_bPipeOpen = false;
  bool m_bPipeBlocked = false;
  int m_pipeCounters[2] = {0, 0};
  // The receiver's Ostrevel rover setting and its port letter.
  bool m_bOstrevelRover = false;
  char m_cOstrevelRoverPort = 'a';

private:
  void Construct(const CString& name, const GPSSimulatorSeams& seams);
  static UINT ThreadProc(void* param);
  UINT Run();
  bool StartThread();
  // The simulator's close: stops the thread, comms state 0.
  bool CloseSimulator();
  void RebuildSatellites();
  int Noise();
  // Turns the other simulators (and with the surface mode this one) by `angle` about the pose.
  double TurnStep() const;
  template <class T> void SetLocked(T& member, const T& value)
  {
    CSingleLock lock(&m_mutex, TRUE);
    member = value;
  }
  // Feeds the path estimator with a simulated position.
  void FeedPath(CGeoPoint& point);

  bool m_bDeferThread = false;
  DWORD m_dwTickMs = 100;
  std::function<int()> m_random;
  std::minstd_rand m_engine;
  std::atomic<bool> m_bThreadRunning{false};
  mutable std::mutex m_threadLock;
};
