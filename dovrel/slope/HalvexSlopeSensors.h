// CHalvexSlopeSensors: two of the maker's slope sensors on an RS-485 bus, the main-slope sensor
// at bus address 42 and the cross-slope sensor at address 10, offered as a slope control
// interface. A polling thread asks the two addresses in turn (each about every 100 ms), turns
// each answer into an angle and reports it on that axis' sensor.
//
// Bus exchange: the request is the address and the address XOR 0xA5; the answer is a signed
// 16-bit count, low byte first, and a check byte (the sum of the two modulo 256). The angle is
// count / 4000 radians, limited to a quarter turn either way; -32768 is no reading. A missing,
// short or badly checked answer reports nothing.
//
// The bus transport is the constructor's: the one built from the port address and interrupt
// line fails every operation on this system (the bus has no driver here), so the pair polls
// without readings; another transport may be handed in.
#pragma once

#include "dovrel/sensor/SlopeControlInterface.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class CCommsAbstractionLayer;
class CSensorClock;
class CSlopeSensor;

namespace halvexbus {

constexpr std::uint8_t kMainAddress = 42;
constexpr std::uint8_t kCrossAddress = 10;
constexpr std::int16_t kNoReading = -32768;

// The two request bytes for a bus address.
std::array<std::uint8_t, 2> Request(std::uint8_t address);
// The count of an answer: kNoReading for fewer than three bytes or a wrong check byte.
std::int16_t DecodeAnswer(const std::uint8_t* bytes, std::size_t count);
// The angle of a count: count / 4000 radians within +-pi/4.
double SlopeOfCount(std::int16_t count);

} // namespace halvexbus

class CHalvexSlopeSensors : public CSlopeControlInterface {
public:
  // The polling thread's waits in milliseconds, defaulting to the system's values.
  struct Waits {
    DWORD PollPause = 50;    // before each poll
    DWORD AnswerPause = 10;  // between the request and the read of the answer
    int AnswerTimeout = 100; // the read of the answer
    DWORD StopWait = 5000;   // CloseComms waiting for the thread before it reports it late
  };

  // The bus transport from the port's hardware address and interrupt line.
  CHalvexSlopeSensors(CXMLMachineFile& file, WORD portAddress, WORD interrupt);
  // Another bus transport (owned), the clock that paces the thread, and its waits.
  CHalvexSlopeSensors(CXMLMachineFile& file, std::unique_ptr<CCommsAbstractionLayer> transport,
                      const CSensorClock& clock, const Waits& waits);
  ~CHalvexSlopeSensors() override;
  CHalvexSlopeSensors(const CHalvexSlopeSensors&) = delete;
  CHalvexSlopeSensors& operator=(const CHalvexSlopeSensors&) = delete;

  static CString StaticIdentifier() { return L"Halvex Slope Sensors"; }
  CString Identifier() const override;
  UINT StringID() const override;
  // The two sensors keep their own records.
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // The main sensor for the main axis, the cross sensor for the cross axis, else null.
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  // Appends the main, then the cross sensor.
  void GetSlopeSensors(std::vector<CSlopeSensor*>& sensors) override;

  // Opens the transport (connected when it opened), then starts the polling thread, so the
  // first poll, the main sensor's, goes out on an opened port. The thread polls even when the
  // open failed. The transport's result.
  bool OpenComms() override;
  // Stops the thread, then closes the transport: disconnected when it closed. Its result.
  bool CloseComms() override;

  CCommsAbstractionLayer* Transport() const { return m_transport.get(); }
  // Whether the last CloseComms found the thread slower than the stop wait.
  bool StoppedLate() const { return m_stoppedLate; }

protected:
  // The count the sensor at `address` answers, or kNoReading.
  std::int16_t PollSensorAtAddress(std::uint8_t address);
  void NewMainfallSlope(double slope);
  void NewCrossfallSlope(double slope);

private:
  void PollingThread();
  void StopThread();

  const CSensorClock& m_clock;
  const Waits m_waits;
  HANDLE m_stopEvent = nullptr; // auto reset; also woken for a stop wait
  std::unique_ptr<CCommsAbstractionLayer> m_transport;
  std::thread m_thread; // the owner's
  std::unique_ptr<CSlopeSensor> m_mainSensor;
  std::unique_ptr<CSlopeSensor> m_crossSensor;
  HANDLE m_endedEvent = nullptr; // manual reset, set when the thread has ended
  bool m_stoppedLate = false;
};
