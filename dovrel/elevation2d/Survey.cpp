/*
 * Steps a sensor's elevation offset until its position turns valid, then takes the remaining
 * reading out of the offset. The machine keeps one object per state for its whole life, so a state
 * can change the current state from inside its own hook and go on running. Timers and travel
 * belong to the states and restart on entry, while the direction flag sits in the machine because
 * it must survive the change from one search to the next.
 */
#include "dovrel/elevation2d/Survey.h"

#include "dovrel/elevation2d/2DElevationSensor.h"

#include <cmath>

namespace Survey {

namespace {
// The lowering move is two thirds of the step, the ratio held in single precision.
constexpr double kLoweringRatio = 0.6666666865348816;

// The coarse search: 3 cm per move, 4.5 m at most, a move a second.
constexpr float kSearchStep = 0.03f;
constexpr float kSearchTravel = 4.5f;
// The fine search: 1.5 cm per move, 30 cm at most, a move a second.
constexpr float kFineStep = 0.015f;
constexpr float kFineTravel = 0.3f;
constexpr unsigned kMoveInterval = 1000;
// How long the mast may settle after centring before the beam is checked again.
constexpr unsigned kSettleWait = 4000;
} // namespace

void CStateStart::OnEnter()
{
  m_machine->ChangeState(CStateMachine::SEARCH);
}

void CStateSearch::OnEnter()
{
  m_travelled = 0.0f;
  m_elapsed = 0;
  m_machine->SetLowering(true);
  C2DElevationSensor* sensor = m_machine->Sensor();
  if (!sensor)
    return;
  sensor->SetElevationOffset(sensor->ElevationOffset(false) - m_step, true);
  // The entry move counts towards the limit: 0.03 m here and 0.02 m per timed move pass 4.5 m
  // after 224 timed moves, and the next one due gives up.
  m_travelled = -m_step;
}

void CStateSearch::OnTick(unsigned elapsedMs)
{
  C2DElevationSensor* sensor = m_machine->Sensor();
  if (!sensor)
    return;
  // Tested before the interval, so a beam is noticed between moves and no further step carries the
  // mast past it.
  if (sensor->PositionIsValid()) {
    m_machine->ChangeState(CStateMachine::SET);
    return;
  }
  m_elapsed += elapsedMs;
  if (m_elapsed < m_interval)
    return;
  // Time beyond the interval is dropped: ticks of 300 ms give a move every 1200 ms.
  m_elapsed = 0;
  const double offset = sensor->ElevationOffset(false);
  // Giving up still makes this tick's move.
  if ((!m_machine->Lowering() && sensor->ElevationAtMin()) || std::fabs(m_travelled) > m_travelLimit)
    m_machine->ChangeState(CStateMachine::IDLE);
  if (sensor->ElevationAtMax())
    m_machine->SetLowering(false);
  if (m_machine->Lowering()) {
    const float s = static_cast<float>(static_cast<double>(m_step) * kLoweringRatio);
    sensor->SetElevationOffset(offset - s, true);
    m_travelled -= s;
  } else {
    sensor->SetElevationOffset(offset + m_step, true);
    m_travelled += m_step;
  }
}

void CStateFineSearch::OnEnter()
{
  m_travelled = 0.0f;
  m_elapsed = 0;
  m_machine->SetLowering(!m_machine->Lowering());
}

void CStateSet::OnEnter()
{
  m_elapsed = 0;
  C2DElevationSensor* sensor = m_machine->Sensor();
  if (!sensor)
    return;
  // An offset of 1.20 with a reading of 0.05 becomes 1.15.
  sensor->SetElevationOffset(sensor->ElevationOffset(false) - sensor->GetElevation(), true);
}

void CStateSet::OnTick(unsigned elapsedMs)
{
  m_elapsed += elapsedMs;
  if (m_elapsed < m_wait)
    return;
  m_elapsed = 0;
  C2DElevationSensor* sensor = m_machine->Sensor();
  if (sensor && sensor->PositionIsValid()) {
    sensor->SetElevationOffset(sensor->ElevationOffset(true) - sensor->GetElevation(), true);
    m_machine->ChangeState(CStateMachine::IDLE);
  } else {
    m_machine->ChangeState(CStateMachine::FINE_SEARCH);
  }
}

CStateMachine::CStateMachine(C2DElevationSensor* sensor) : m_sensor(sensor)
{
  m_states[START] = std::make_unique<CStateStart>(this);
  m_states[SEARCH] = std::make_unique<CStateSearch>(this, kSearchStep, kSearchTravel, kMoveInterval);
  m_states[FINE_SEARCH] = std::make_unique<CStateFineSearch>(this, kFineStep, kFineTravel, kMoveInterval);
  m_states[SET] = std::make_unique<CStateSet>(this, kSettleWait);
  m_states[IDLE] = std::make_unique<CState>(this);
  m_states[IDLE]->OnEnter();
}

CStateMachine::~CStateMachine()
{
  Stop();
  m_states[static_cast<std::size_t>(m_current)]->OnExit();
}

bool CStateMachine::ChangeState(int index)
{
  // Indices outside the table are refused too.
  if (index == m_current || index < START || index > IDLE)
    return false;
  m_states[static_cast<std::size_t>(m_current)]->OnExit();
  // Set before OnEnter, since a nested change must exit the state being entered and its result
  // must not be overwritten.
  m_current = index;
  m_states[static_cast<std::size_t>(index)]->OnEnter();
  return true;
}

void CStateMachine::Tick(unsigned elapsedMs)
{
  m_states[static_cast<std::size_t>(m_current)]->OnTick(elapsedMs);
}

} // namespace Survey
