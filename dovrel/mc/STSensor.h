// The sonic ST sensor: its distance comes from a component of the control box's runtime, and it
// shows the elevation error on the sensor's LED display by packets to the component's input port
// "display_data". It is a runtime distance sensor and a sonic 2D elevation sensor at once: a
// distance d >= 0 is the reading -d (position valid), a negative one makes the position invalid.
// One LED packet goes out on every fifth distance update, counted across all ST sensors.
//
// Each live sensor has a display data id of its own, from 10 up. The distance and LED work runs
// on the deployment manager's UDP receiver thread; the status handler where StatusUpdated is
// raised. The display lock orders the status handler's input-stream work before the packets.
#pragma once

#include "dovrel/elevation2d/SonicSensor.h"
#include "dovrel/mc/DistanceSensor.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace McLib {
class InputPort;
}

namespace mc {

class STSensor : public DistanceSensor, public CSonicSensor {
public:
  // The number of live ST sensors.
  static int instances;

  STSensor(SensorMountPoint mount, const std::string& name, DeploymentManager* manager, std::int32_t downSampling);
  ~STSensor() override;

  bool SetElevationOffset(double offset, bool flag) override;
  bool SetElevationOffsetDirect(double offset) override;
  // The elevation reads 0 at the present height.
  bool DoMatch() override;
  // Sends one LED packet with the pattern; nothing while the port has no data type. A data type
  // without "timestamp" or "value" sends nothing.
  void SendLEDPattern(double pattern);

  int DisplayDataId() const { return m_displayDataId; }
  // The shared throttle, 0 to 4: the next distance update of any ST sensor sends a pattern when
  // it is 0.
  static int DisplayThrottle();
  // The pattern 0-7 of an elevation error (metres).
  static int ElevToLEDPattern(double error);

protected:
  void ProcessStatusUpdated() override;
  void ProcessDistanceUpdated() override;

private:
  static constexpr const char* kDisplayPort = "display_data";

  const int m_displayDataId;
  McLib::InputPort* m_displayPort;
  bool m_firstPacket = true; // under m_displayLock
  bool m_lastOnline = false; // status handler only
  std::mutex m_displayLock;
};

} // namespace mc
