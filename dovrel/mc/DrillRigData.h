// Drill-rig controllers reached through components of the control box's runtime: each class
// binds one component by name, keeps the latest hole data record of its "holeDataOutput" port
// under its mutex and offers it to the drill-rig machine models. The rig of the second kind also
// takes two commands: feeder positioning and stop.
//
// The handlers run on the deployment manager's UDP receiver thread; the readers take the mutex,
// so they see one whole record. Commands make blocking requests on the caller's thread.
#pragma once

#include "dovrel/mc/RuntimeBinding.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace mc {

class DeploymentManager;

class AtlasCopcoHoleData {
public:
  // `manager` null: the process's deployment manager.
  explicit AtlasCopcoHoleData(const std::string& name, DeploymentManager* manager = nullptr);
  virtual ~AtlasCopcoHoleData();

  // Bit position length and hole length; true, both 0 before any record.
  bool GetData(double& bitPosition, double& holeLength);
  // The component runs.
  bool IsOnline();

private:
  void ProcessHoleData();

  RuntimeBinding m_binding;
  std::mutex m_mutex;
  std::uint64_t m_timeStamp = 0; // under m_mutex, as the fields below
  float m_holeLength = 0;
  float m_bitPosLength = 0;
};

class SandvikTim6700 {
public:
  struct DrillState {
    std::uint64_t timeStamp = 0;
    float currentBitDepth = 0;
    float maxBitDepth = 0;
    std::uint8_t status = 0;
    float carrierTurn = 0;
    float sight = 0;
  };

  explicit SandvikTim6700(const std::string& name, DeploymentManager* manager = nullptr);
  virtual ~SandvikTim6700();

  DrillState GetDrillState();
  bool IsOnline();
  // Angles in radians, sent in degrees; false, nothing sent, while the rig is offline.
  bool SetFeederPositione(float compassHorizontal, float blastDirection, float holeInclination);
  bool StopDrill();

private:
  void ProcessHoleDataUpdate();

  RuntimeBinding m_binding;
  std::mutex m_mutex;
  DrillState m_state; // under m_mutex
};

} // namespace mc
