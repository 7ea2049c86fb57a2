#include "dovrel/mc/DrillRigData.h"

#include "dovrel/mc/DeploymentManager.h"

#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"

#include <json/value.h>

namespace mc {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

DeploymentManager& ManagerOrInstance(DeploymentManager* manager)
{
  return manager ? *manager : DeploymentManager::Instance();
}

bool Runs(const RuntimeBinding& binding)
{
  return binding.Component().State() == McLib::ComponentState::Running;
}

} // namespace

AtlasCopcoHoleData::AtlasCopcoHoleData(const std::string& name, DeploymentManager* manager)
    : m_binding(ManagerOrInstance(manager), name)
{
  m_binding.BindPort("holeDataOutput", [this] { ProcessHoleData(); });
  m_binding.Stream(1);
}

AtlasCopcoHoleData::~AtlasCopcoHoleData()
{
  m_binding.Disconnect();
}

bool AtlasCopcoHoleData::GetData(double& bitPosition, double& holeLength)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  bitPosition = m_bitPosLength;
  holeLength = m_holeLength;
  return true;
}

bool AtlasCopcoHoleData::IsOnline()
{
  return Runs(m_binding);
}

void AtlasCopcoHoleData::ProcessHoleData()
{
  McLib::OutputPort& port = *m_binding.Port();
  if (!port.HasData())
    return;
  const std::uint64_t timeStamp = port.GetField<unsigned long long>("time_stamp");
  const float holeLength = port.GetField<float>("hole_length");
  const float bitPosLength = port.GetField<float>("bit_pos_length");
  std::lock_guard<std::mutex> hold(m_mutex);
  m_timeStamp = timeStamp;
  m_holeLength = holeLength;
  m_bitPosLength = bitPosLength;
}

SandvikTim6700::SandvikTim6700(const std::string& name, DeploymentManager* manager)
    : m_binding(ManagerOrInstance(manager), name)
{
  m_binding.BindPort("holeDataOutput", [this] { ProcessHoleDataUpdate(); });
  m_binding.Stream(1);
}

SandvikTim6700::~SandvikTim6700()
{
  m_binding.Disconnect();
}

SandvikTim6700::DrillState SandvikTim6700::GetDrillState()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_state;
}

bool SandvikTim6700::IsOnline()
{
  return Runs(m_binding);
}

bool SandvikTim6700::SetFeederPositione(float compassHorizontal, float blastDirection, float holeInclination)
{
  if (!IsOnline())
    return false;
  Json::Value arguments(Json::objectValue);
  arguments["compassHorizontal"] = compassHorizontal / kRadiansPerDegree;
  arguments["blastDirection"] = blastDirection / kRadiansPerDegree;
  arguments["holeInclination"] = holeInclination / kRadiansPerDegree;
  return m_binding.Component().CallOperation("setFeederPosition", arguments);
}

bool SandvikTim6700::StopDrill()
{
  if (!IsOnline())
    return false;
  return m_binding.Component().CallOperation("StopDrill", Json::Value());
}

void SandvikTim6700::ProcessHoleDataUpdate()
{
  McLib::OutputPort& port = *m_binding.Port();
  if (!port.HasData())
    return;
  DrillState state;
  state.timeStamp = port.GetField<unsigned long long>("time_stamp");
  state.currentBitDepth = port.GetField<float>("current_bit_depth");
  state.maxBitDepth = port.GetField<float>("max_bit_depth");
  state.status = port.GetField<unsigned char>("status");
  state.carrierTurn = port.GetField<float>("msg2_carrier_turn");
  state.sight = port.GetField<float>("msg2_sight");
  std::lock_guard<std::mutex> hold(m_mutex);
  m_state = state;
}

} // namespace mc
