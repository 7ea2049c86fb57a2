/*
 * Keeps recent pitch, roll and heading values in one shared object and signals its observers when
 * new ones arrive. AddSensorData fills the histories, then each registered observer pulls the
 * newest values with GetSensorData and keeps its own share in an atomic, which its getter returns
 * without a lock. The values come from a caller or from the worker thread, which asks a source
 * once per step. The instance pointer, the observer set, the histories and the stop flags each
 * have a lock of their own.
 */
#include "dovrel/slope/HavrettSensors.h"

#include <chrono>
#include <cmath>

namespace {

std::mutex& InstanceLock()
{
  // A static inside the function is built at its first use, so the lock is ready even for callers
  // that run during static initialisation.
  static std::mutex lock;
  return lock;
}

CHavrettAttitudeSensor*& InstancePointer()
{
  static CHavrettAttitudeSensor* instance = nullptr;
  return instance;
}

// A value that is no number or infinite is no reading: the history keeps its newest one.
void PushFront(std::list<double>& history, double value, int limit)
{
  if (!std::isfinite(value))
    return;
  // The newest value is at the front. With a limit of 10 the eleventh value pushes out the oldest
  // one at the back.
  history.push_front(value);
  while (static_cast<int>(history.size()) > limit)
    history.pop_back();
}

} // namespace

// ---- CHavrettAttitudeSensor ----

CHavrettAttitudeSensor* CHavrettAttitudeSensor::Instance()
{
  std::lock_guard hold(InstanceLock());
  CHavrettAttitudeSensor*& instance = InstancePointer();
  if (!instance)
    instance = new CHavrettAttitudeSensor();
  return instance;
}

void CHavrettAttitudeSensor::DestroyInstance()
{
  CHavrettAttitudeSensor* instance = nullptr;
  {
    std::lock_guard hold(InstanceLock());
    // The pointer is taken out under the lock and deleted after it is released, so joining the
    // worker does not hold up callers of Instance or ReleaseObserver. From here on ReleaseObserver
    // no longer finds this object.
    std::swap(instance, InstancePointer());
  }
  delete instance;
}

void CHavrettAttitudeSensor::ReleaseObserver(IHavrettAttitudeObserver* observer)
{
  // Holding the instance lock across the removal keeps DestroyInstance from taking and deleting
  // the object between the check and the call.
  std::lock_guard hold(InstanceLock());
  if (CHavrettAttitudeSensor* instance = InstancePointer())
    instance->RemoveObserver(observer);
}

CHavrettAttitudeSensor::~CHavrettAttitudeSensor()
{
  StopWorker();
}

void CHavrettAttitudeSensor::AddObserver(IHavrettAttitudeObserver* observer)
{
  if (!observer)
    return;
  std::lock_guard hold(m_observerLock);
  m_observers.insert(observer);
}

void CHavrettAttitudeSensor::RemoveObserver(IHavrettAttitudeObserver* observer)
{
  std::lock_guard hold(m_observerLock);
  m_observers.erase(observer);
}

std::size_t CHavrettAttitudeSensor::ObserverCount() const
{
  std::lock_guard hold(m_observerLock);
  return m_observers.size();
}

bool CHavrettAttitudeSensor::GetSensorData(double& pitch, double& roll, double& heading) const
{
  std::lock_guard hold(m_lock);
  // An output whose history is empty keeps the caller's value, so callers set their outputs first.
  // The result is true even when nothing was filled in.
  if (!m_pitchHistory.empty())
    pitch = m_pitchHistory.front();
  if (!m_rollHistory.empty())
    roll = m_rollHistory.front();
  if (!m_headingHistory.empty())
    heading = m_headingHistory.front();
  return true;
}

void CHavrettAttitudeSensor::AddSensorData(double pitch, double roll, double heading)
{
  {
    // This block ends before the signalling because the observers call GetSensorData, which takes
    // the same non-recursive lock on this thread.
    std::lock_guard hold(m_lock);
    PushFront(m_pitchHistory, pitch, m_pitchLimit);
    PushFront(m_rollHistory, roll, m_rollLimit);
    PushFront(m_headingHistory, heading, m_headingLimit);
  }
  SignalObservers();
}

void CHavrettAttitudeSensor::SignalObservers()
{
  // Held while the observers run: one that unregisters meanwhile waits until they are done.
  std::lock_guard hold(m_observerLock);
  // A copy is walked because an observer may unregister itself or another one during its call,
  // which the recursive lock allows on this thread. The lookup in the live set then skips one that
  // has gone.
  const std::set<IHavrettAttitudeObserver*> observers = m_observers;
  for (IHavrettAttitudeObserver* observer : observers)
    if (m_observers.count(observer))
      observer->AttitudeDataUpdate();
}

bool CHavrettAttitudeSensor::StartWorker(Source source, unsigned stepMs)
{
  // A thread stays joinable until it is joined, so StopWorker has to come before another start.
  if (m_worker.joinable())
    return false;
  {
    std::lock_guard hold(m_stopLock);
    m_stop = false;
    m_ended = false;
  }
  m_worker = std::thread([this, source = std::move(source), stepMs] { Worker(source, stepMs); });
  return true;
}

bool CHavrettAttitudeSensor::StopWorker(unsigned waitMs)
{
  if (!m_worker.joinable())
    return true;
  bool inTime = false;
  {
    std::unique_lock hold(m_stopLock);
    // Set under the lock, so the worker cannot check the flag and fall asleep between the change
    // and the wake-up. The wait below releases the lock, which the worker needs to report its end.
    m_stop = true;
    m_stopChanged.notify_all();
    inTime = m_stopChanged.wait_for(hold, std::chrono::milliseconds(waitMs), [this] { return m_ended; });
  }
  // Joined with the lock released, since the worker takes it once more at its end. A source that
  // is still busy delays this beyond waitMs.
  m_worker.join();
  return inTime;
}

bool CHavrettAttitudeSensor::WorkerRuns() const
{
  return m_worker.joinable();
}

void CHavrettAttitudeSensor::Worker(Source source, unsigned stepMs)
{
  for (;;) {
    {
      std::unique_lock hold(m_stopLock);
      // A timeout with no stop requested gives false and leads to a step, so the source is first
      // asked after one full step. A stop ends the wait early.
      if (m_stopChanged.wait_for(hold, std::chrono::milliseconds(stepMs), [this] { return m_stop; }))
        break;
    }
    // A step that throws is lost; the next step asks the source again.
    try {
      // The source runs without the stop lock, so StopWorker can request the stop meanwhile.
      double pitch = 0, roll = 0, heading = 0;
      if (source && source(pitch, roll, heading))
        AddSensorData(pitch, roll, heading);
    } catch (...) {
    }
  }
  std::lock_guard hold(m_stopLock);
  m_ended = true;
  m_stopChanged.notify_all();
}

// ---- CHavrettCompassSensor ----

CHavrettCompassSensor::CHavrettCompassSensor() : m_attitude(CHavrettAttitudeSensor::Instance())
{
  if (m_attitude)
    m_attitude->AddObserver(this);
}

CHavrettCompassSensor::~CHavrettCompassSensor()
{
  // Unregistered while this object is still whole; a signal in progress is waited for, and no
  // later one can reach it.
  CHavrettAttitudeSensor::ReleaseObserver(this);
}

void CHavrettCompassSensor::AttitudeDataUpdate()
{
  // The heading starts from the kept value, so an empty history leaves it as it was.
  double pitch = 0, roll = 0, heading = m_heading.load();
  if (m_attitude)
    m_attitude->GetSensorData(pitch, roll, heading);
  m_heading.store(heading);
}

double CHavrettCompassSensor::GetHeading() const
{
  return m_heading.load();
}

// ---- CHavrettSlopeSensor ----

CHavrettSlopeSensor::CHavrettSlopeSensor(SlopeSensorAxis axis)
    : CSlopeSensor(L"", axis), m_attitude(CHavrettAttitudeSensor::Instance())
{
  if (m_attitude)
    m_attitude->AddObserver(this);
}

CHavrettSlopeSensor::~CHavrettSlopeSensor()
{
  CHavrettAttitudeSensor::ReleaseObserver(this);
}

CString CHavrettSlopeSensor::Identifier() const
{
  return StaticIdentifier();
}

bool CHavrettSlopeSensor::OpenComms()
{
  return true;
}

bool CHavrettSlopeSensor::SetOffset(double)
{
  return true;
}

double CHavrettSlopeSensor::GetOffset(bool)
{
  return 0.0;
}

void CHavrettSlopeSensor::AttitudeDataUpdate()
{
  // Starting from 0, an angle whose history is empty is stored as a slope of 0.
  double pitch = 0, roll = 0, heading = 0;
  if (m_attitude)
    m_attitude->GetSensorData(pitch, roll, heading);
  const SlopeSensorAxis axis = Axis();
  if (axis == SLOPE_AXIS_CROSS)
    m_slope.store(roll);
  else if (axis == SLOPE_AXIS_MAIN)
    m_slope.store(pitch);
}

bool CHavrettSlopeSensor::GetSlope(double& value)
{
  value = m_slope.load();
  return true;
}
