// CRazorivSlopeSensor: one slope of the Razoriv blade-attitude system. The system reaches the
// office through the GNSS receiver, which owns five of these (blade main and cross, body main
// and cross, frame main), feeds them from its read thread and carries every command they send:
// the sensor has no link of its own.
//
// The receiver's read thread calls NewSlope and the status setters; the machine's event thread
// and the UI thread read. The status flags are atomics, so a reader on another thread never sees
// a torn or stale-forever value; the buttons are touched only under the base's button lock.
#pragma once

#include "dovrel/slope/SlopeSensor.h"

#include <atomic>
#include <cstdint>

class CGPS;

class CRazorivSlopeSensor : public CSlopeSensor {
public:
  CRazorivSlopeSensor(CGPS* receiver, CString name, SlopeSensorAxis axis, CXMLMachineFile& file);

  static CString StaticIdentifier() { return L"Razoriv"; }

  // 2 while simulating; the receiver's comms state while connected; else 0.
  CommsState GetCommsState();

  // Applies a blade navigation record's system status code to this sensor, in the order the
  // button expects them (connected first, ready last).
  void ApplySystemStatus(int status);
  // Applies the fixed state a body navigation record carries: connected and ready.
  void ApplyBodyRecord();
  // True for the codes at which the system delivers usable slopes.
  static bool ReadyStatus(int status);

  CString Identifier() const override;
  void SetCommsState(CommsState state) override;
  // A slope that is no number or infinite is no reading: the last slope stays.
  void NewSlope(double slope) override;
  bool GetSlope(double& slope) override;
  bool SetOffset(double offset) override;
  double GetOffset(bool fromDevice) override;
  double GetBodyOffsetFromSensor() override;
  bool SetMeasuredSlope(double slope) override;
  bool SetInitialOffset(double offset) override;
  CSensorButton* GetButton(CWnd* parent, UINT id, bool second) override;
  bool SetSlopeValveGain(unsigned short gain) override;
  unsigned short SlopeValveGain() override;
  bool CanSetValveGain() override { return true; }
  bool SetSlopeLowerValveOffset(int offset) override;
  int SlopeLowerValveOffset() override;
  bool SetSlopeRaiseValveOffset(int offset) override;
  int SlopeRaiseValveOffset() override;
  bool SeparateRaiseAndLower() override { return true; }
  bool CanSetMeasuredSlope() override { return true; }
  bool StartCalibration() override;
  bool StopCalibration() override;
  bool CancelCalibration() override;
  void EnterSimulationMode(bool on, bool playback) override;
  void SetSlopeMode(bool keepButtonMode) override;

  virtual void SetRazorivReady(bool ready);
  virtual void SetRazorivConnected(bool connected);
  virtual void SetRazorivInitialising(bool initialising);
  virtual void SetHeadingInitialising(bool initialising);
  virtual void SetBladeHeadingInitialising(bool initialising);
  virtual void SetRazorivLowPrecision(bool low);
  virtual void SetIMUOrientationIncorrect(bool incorrect);
  virtual void SetKomatsuConnected(bool connected);
  virtual void SetKomatsuErrorCode(int code);
  virtual void SetVodozoriBladePitchAngleAdjusted(bool adjusted);
  virtual void SetVodozoriAutoBackGrading(bool engaged);
  virtual void SetVodozoriExternalFrameMode(bool external);
  virtual void SetVAVOHydraulicsReady(bool ready);
  virtual void SetBodyIMUStatus(unsigned char status);
  virtual void SetBladeIMUStatus(unsigned char status);
  virtual void SetFrameIMUStatus(unsigned char status);
  virtual void SetIsYalbrin(bool yalbrin);

  bool RazorivConnected() const { return m_connected.load(); }
  bool RazorivInitialising() const { return m_initialising.load(); }
  bool HeadingInitialising() const { return m_headingInitialising.load(); }
  bool BladeHeadingInitialising() const { return m_bladeHeadingInitialising.load(); }
  bool RazorivLowPrecision() const { return m_lowPrecision.load(); }
  bool RazorivReady() const { return m_ready.load(); }
  bool IMUOrientationIncorrect() const { return m_imuOrientationIncorrect.load(); }
  bool KomatsuConnected() const { return m_komatsuConnected.load(); }
  int KomatsuErrorCode() const { return m_komatsuErrorCode.load(); }
  bool VodozoriExternalFrameMode() const { return m_externalFrameMode.load(); }
  bool VAVOHydraulicsReady() const { return m_hydraulicsReady.load(); }
  unsigned char BodyIMUStatus() const { return m_bodyIMUStatus.load(); }
  unsigned char BladeIMUStatus() const { return m_bladeIMUStatus.load(); }
  unsigned char FrameIMUStatus() const { return m_frameIMUStatus.load(); }
  bool IsYalbrin() const { return m_yalbrin.load(); }
  CGPS* Receiver() const { return m_receiver; }

protected:
  void SetButtonParameters(CSlopeControlButton* button) override;

private:
  bool IsCross() { return Axis() == SLOPE_AXIS_CROSS; }
  bool ReceiverConnected() const;

  CGPS* m_receiver;
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_initialising{false};
  std::atomic<bool> m_headingInitialising{false};
  std::atomic<bool> m_bladeHeadingInitialising{false};
  std::atomic<bool> m_lowPrecision{false};
  std::atomic<bool> m_ready{false};
  std::atomic<bool> m_imuOrientationIncorrect{false};
  std::atomic<bool> m_komatsuConnected{true};
  std::atomic<int> m_komatsuErrorCode{0};
  std::atomic<bool> m_bladePitchAngleAdjusted{true};
  std::atomic<bool> m_autoBackGrading{false};
  std::atomic<bool> m_externalFrameMode{false};
  std::atomic<bool> m_hydraulicsReady{true};
  std::atomic<bool> m_yalbrin{false};
  std::atomic<std::uint8_t> m_bodyIMUStatus{0};
  std::atomic<std::uint8_t> m_bladeIMUStatus{0};
  std::atomic<std::uint8_t> m_frameIMUStatus{0};
};
