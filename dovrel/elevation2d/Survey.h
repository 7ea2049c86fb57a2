// The beam search: a small state machine that drives a two-dimensional elevation sensor on a
// movable mast up and down in steps of its elevation offset until the receiver catches the laser
// beam, then settles the offset so that the beam sits at the receiver's centre.
//
// The machine runs on the user-interface thread. Its owner (the 2D elevation adjust dialog)
// calls Start, then Tick with the time passed since the last tick from a window timer, and reads
// IsIdle to learn that the search has ended; success or failure is read from the sensor's
// PositionIsValid. The machine takes no lock of its own: the sensor's operations take theirs.
//
// Every move is SetElevationOffset(new offset, true) on the sensor. The coarse search (Search)
// moves the offset down by its full step on entry, then by two thirds of the step once per
// interval until the mast reports its upper limit, then up by the full step; it gives up past its
// travel limit or, moving up, at the mast's lower limit, applying that tick's move as well. A beam
// seen on any tick passes to Set, which centres the beam at once and checks after its wait that
// the beam is still there: then it makes the final correction and ends, otherwise it goes to the
// fine search, which starts in the direction opposite to the last one.
#pragma once

#include <array>
#include <memory>

class C2DElevationSensor;

namespace Survey {

class CStateMachine;

// The idle state, and the base of every state: all three hooks do nothing.
class CState {
public:
  explicit CState(CStateMachine* machine) : m_machine(machine) {}
  virtual ~CState() = default;
  CState(const CState&) = delete;
  CState& operator=(const CState&) = delete;

  virtual void OnEnter() {}
  virtual void OnTick(unsigned elapsedMs) { (void)elapsedMs; }
  virtual void OnExit() {}

protected:
  CStateMachine* m_machine; // not owned
};

// Passes at once to the coarse search.
class CStateStart : public CState {
public:
  using CState::CState;
  void OnEnter() override;
};

// The coarse search; the fine search shares its tick and differs in its entry.
class CStateSearch : public CState {
public:
  CStateSearch(CStateMachine* machine, float step, float travelLimit, unsigned intervalMs)
      : CState(machine), m_step(step), m_travelLimit(travelLimit), m_interval(intervalMs)
  {
  }
  void OnEnter() override;
  void OnTick(unsigned elapsedMs) override;

  float Step() const { return m_step; }
  float TravelLimit() const { return m_travelLimit; }
  unsigned Interval() const { return m_interval; }
  // Signed sum of the moves since entry, negative while the offset moves down.
  float Travelled() const { return m_travelled; }

protected:
  float m_step;        // metres per move
  float m_travelLimit; // metres from the entry point before the search gives up
  float m_travelled = 0.0f;
  unsigned m_elapsed = 0; // milliseconds since the last move
  unsigned m_interval;    // milliseconds between two moves
};

// Entered when the beam was lost while the mast settled: no entry move, reversed direction.
class CStateFineSearch : public CStateSearch {
public:
  using CStateSearch::CStateSearch;
  void OnEnter() override;
};

// Centres the beam, waits for the mast to settle, then corrects once more or searches again.
class CStateSet : public CState {
public:
  CStateSet(CStateMachine* machine, unsigned waitMs) : CState(machine), m_wait(waitMs) {}
  void OnEnter() override;
  void OnTick(unsigned elapsedMs) override;

  unsigned Wait() const { return m_wait; }

private:
  unsigned m_elapsed = 0;
  unsigned m_wait;
};

class CStateMachine {
public:
  // The state indices.
  enum : int { START = 0, SEARCH = 1, FINE_SEARCH = 2, SET = 3, IDLE = 4 };

  // `sensor` is not owned and must outlive the machine.
  explicit CStateMachine(C2DElevationSensor* sensor);
  ~CStateMachine();
  CStateMachine(const CStateMachine&) = delete;
  CStateMachine& operator=(const CStateMachine&) = delete;

  // False, with nothing done, when `index` is already the current state. A state's OnEnter may
  // change state again; the nested change completes inside this one.
  bool ChangeState(int index);
  void Start() { ChangeState(START); }
  void Stop() { ChangeState(IDLE); }
  bool IsIdle() const { return m_current == IDLE; }
  void Tick(unsigned elapsedMs);

  int CurrentState() const { return m_current; }
  // Direction of the next move: true moves the elevation offset down.
  bool Lowering() const { return m_lowering; }
  void SetLowering(bool lowering) { m_lowering = lowering; }
  C2DElevationSensor* Sensor() const { return m_sensor; }
  CState* State(int index) const { return m_states.at(static_cast<std::size_t>(index)).get(); }

private:
  bool m_lowering = true;
  C2DElevationSensor* m_sensor;
  std::array<std::unique_ptr<CState>, 5> m_states;
  int m_current = IDLE;
};

} // namespace Survey
