// CTnrCompass: the serial magnetic compass. A tilt-compensating module on a serial cable
// (19200 baud) is configured with "@" commands, then streams "PTNTCCD" sentences with pitch,
// roll and the three magnetometer components. Each reading becomes a heading in radians
// (levelled by the tilt, corrected by the hard-iron offset and the soft-iron matrix of the
// machine's own magnetism), kept in the heading-sensor base, which wakes the machine through its
// change event. The compass is online while readings come less than 2 s apart.
//
// Calibration: StartCalibration collects levelled magnetometer samples while the machine turns
// on the spot; once the samples have moved more than 400 units away from the first one and come
// back within 200 of it (or more than 1000 were recorded), an ellipse is fitted to them and
// turned into new corrections. A failed fit ends the calibration with the corrections unchanged.
//
// The compasses fed from other sources (the sensor hub's, a GNSS receiver's) derive from it and
// hand their readings to CalibrateData.
//
// Threads: the read thread (configuration, then streaming) is the only caller of CalibrateData
// here; the user-interface thread calls the rest. The data lock guards the readings, the
// calibration and the corrections; the base's heading lock the heading. The two are never held
// together. Every wait of the read thread ends at once on CloseComms.
#pragma once

#include "dovrel/compass/3Vector.h"
#include "dovrel/compass/MathUtilities.h"
#include "dovrel/sensor/HeadingSensor.h"
#include "platform/base/Sync.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CCommsAbstractionLayer;
class CSensorClock;
struct XMLComms;

class CTnrCompass : public CHeadingSensor {
public:
  // The compass's waits in milliseconds, defaulting to the system's values.
  struct Waits {
    DWORD AttemptPause = 1000; // after a command that was not acknowledged
    DWORD IdlePause = 100;     // streaming while the compass is not in use or not enabled
    int ReadTimeout = 1000;    // each read of the module's answers and sentences
    DWORD OfflineAfter = 2000; // without a reading the compass counts as offline
    // The silence after a byte that ends a read of the port, which each reading waits out once
    // its sentence is in (0: the port's own, 10 ms on the handhelds since Vista).
    DWORD ReadGap = 0;
  };

  // Reads the "TnrCompass" record; makes (but does not open) the serial transport when the
  // record says the compass is in use. The clock gives the tick count and paces the waits.
  explicit CTnrCompass(CXMLMachineFile& file);
  CTnrCompass(CXMLMachineFile& file, const CSensorClock& clock, const Waits& waits);
  ~CTnrCompass() override;

  static CString StaticIdentifier() { return L"True North Compass"; }
  CString Identifier() const override;

  // Opens the transport and starts the read thread; false without a transport or when it does
  // not open.
  bool OpenComms() override;
  // Stops the read thread and closes the transport; always true.
  bool CloseComms() override;
  void BuildXML(CXMLMachineFile& file) override;
  // Takes the record's values; a new port or a change of the in-use switch re-parameterises the
  // transport (closing it, and reopening a compass in use).
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // From idle: forgets the samples and starts collecting. Otherwise nothing.
  void StartCalibration() override;
  // Back to idle; the corrections stay.
  void StopCalibration() override;
  bool Calibrating() const override;
  bool Online() const override;

  // The last reading: pitch and roll angles (radians), raw magnetometer X and Y.
  double GetPitch() const;
  double GetRoll() const;
  double GetMagX() const;
  double GetMagY() const;

  // The calibration as it stands: 0 idle, 1 collecting, 2 closing the circle.
  int CalibrationState() const;
  std::size_t SampleCount() const;
  C3Vector HardIronOffset() const;
  C3MatrixTransform SoftIronMatrix() const;
  int ComPortNumber() const { return m_comPort.load(); }
  bool HasTransport() const;
  // Whether a reading is being taken in just now. A caller that has seen the values of a reading
  // and then finds none in progress knows that reading was taken whole: its heading, its tick
  // and its calibration step.
  bool TakingReading() const;
  // Whether the read thread has finished the configuration and reads the module's sentences:
  // a sentence that comes before, while the last acknowledgement is read, is not looked at.
  bool Streaming() const { return m_streaming.load(); }

protected:
  // One reading: pitch and roll slopes (tangents), raw magnetometer X, Y, Z. A field too large for
  // the single-precision heading arithmetic gives no heading: the reading is not taken.
  void CalibrateData(const double& pitchSlope, const double& rollSlope, const double& x, const double& y,
                     const double& z);
  const CSensorClock& Clock() const { return m_clock; }
  const Waits& CompassWaits() const { return m_waits; }

private:
  bool SendCommand(const std::string& command);
  void ProcessNmeaString(const std::string& line);
  static C3Vector CalcHardIronParameters(const MathUtilities::EllipseParameters& p, float a, float b);
  static C3MatrixTransform CalcSoftIronParameters(const MathUtilities::EllipseParameters& p);
  XMLComms SerialRecord() const;
  void ReadThread();
  // The whole configuration once; true when every command was acknowledged.
  bool Configure();
  void Stream();
  void CalibrationStep(const C3MatrixTransform& level, const C3Vector& raw);
  // Waits `ms`, or less when stop is requested; false when it is.
  bool Pause(DWORD ms);
  bool Stopping() const { return m_stopRequested.load(); }
  bool ThreadRuns() const;
  // `read()` under the data lock.
  template <class Read> auto Locked(Read read) const
  {
    CSingleLock lock(&m_dataLock, TRUE);
    return read();
  }

  const CSensorClock& m_clock;
  const Waits m_waits;

  std::thread m_readThread; // the owner's (OpenComms, CloseComms)
  std::atomic<bool> m_stopRequested{false};
  HANDLE m_stopEvent = nullptr; // manual reset: set with the stop request, ends the waits

  double m_pitchSlope = 0.0; // the data lock guards these down to the samples
  double m_rollSlope = 0.0;
  double m_magX = 0.0;
  double m_magY = 0.0;
  double m_magZ = 0.0;
  int m_calibrationState = 0;
  C3Vector m_hardIron{0, 0, 0};
  C3MatrixTransform m_softIron = C3MatrixTransform::Identity();
  std::vector<double> m_samplesX;
  std::vector<double> m_samplesY;
  // The last recorded sample; one per compass, so two compasses calibrating at once do not
  // take each other's samples.
  C3Vector m_lastSample{0, 0, 0};
  mutable CCriticalSection m_dataLock;

  std::atomic<int> m_magGain{0};
  CString m_type;
  std::atomic<int> m_comPort{1};
  std::atomic<DWORD> m_lastDataTick{0};
  std::atomic<bool> m_hadReading{false};
  std::atomic<bool> m_streaming{false}; // the read thread is in Stream()
  std::atomic<unsigned long long> m_readingsBegun{0}; // CalibrateData entered, then left
  std::atomic<unsigned long long> m_readingsTaken{0};
  CCommsAbstractionLayer* m_transport = nullptr; // replaced only while the read thread is stopped
};
