// vendrak::CTnrCompass: the magnetic compass fed by the sensor hub's true-north sensor instead of
// a serial module. Its reading thread waits for the sensor's data notifications and hands each
// reading (tilt scaled by 2^-15 as pitch and roll slopes, the three magnetometer components) to
// the serial compass's heading computation and calibration, whose machine-file record it shares.
// It is online while the hub reports its true-north sensor online.
//
// The reading thread runs from OpenComms to CloseComms, which stops it cooperatively; a
// machine-file update restarts it.
#pragma once

#include "dovrel/compass/TnrCompass.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vendrak {

class CSensorFactory;
class CTrueNorthSensor;

class CTnrCompass : public ::CTnrCompass {
public:
  // Where the reading thread finds its true-north sensor (null when there is none).
  using TrueNorthSource = std::function<CTrueNorthSensor*()>;

  struct Settings {
    // Each wait of the reading thread for a notification.
    DWORD NotificationWait = 200;
    // How long CloseComms waits for the reading thread before it reports it late (and then
    // still waits: a thread is never left running).
    DWORD StopWait = 5000;
    ::CTnrCompass::Waits compass;
  };

  // The process's sensor factory is the source.
  explicit CTnrCompass(CXMLMachineFile& file);
  CTnrCompass(CXMLMachineFile& file, TrueNorthSource source, const CSensorClock& clock, const Settings& settings);
  ~CTnrCompass() override;

  // The factory's true-north sensor (made when the hub has not listed one yet).
  static TrueNorthSource FactorySource(CSensorFactory& factory);

  CString Identifier() const override;
  // Starts the reading thread when none runs; true while one runs.
  bool OpenComms() override;
  // Stops the reading thread and forgets the sensor; true.
  bool CloseComms() override;
  // The true-north sensor's online state; false while none is attached.
  bool Online() const override;
  // The record's values, then the reading thread restarted.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // Whether the last CloseComms found the thread slower than the stop wait.
  bool StoppedLate() const { return m_stoppedLate.load(); }

private:
  void ReadingThread(HANDLE event);
  void StopThread();

  TrueNorthSource m_source;
  const Settings m_settings;
  std::thread m_thread; // the owner's
  HANDLE m_event = nullptr;
  std::atomic<bool> m_stop{false};
  std::mutex m_endLock;
  std::condition_variable m_endChanged;
  bool m_ended = true; // under m_endLock
  std::atomic<bool> m_stoppedLate{false};
  std::atomic<CTrueNorthSensor*> m_sensor{nullptr};
};

} // namespace vendrak
