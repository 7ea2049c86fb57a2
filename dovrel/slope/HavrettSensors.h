// The Havrett unit's attitude (pitch, roll, heading) is held by one process-wide object,
// CHavrettAttitudeSensor, which hands it to its observers: CHavrettCompassSensor, a heading
// sensor that keeps the heading, and CHavrettSlopeSensor, a slope sensor that keeps the pitch
// (main axis) or the roll (cross axis). Both register themselves when built and unregister when
// destroyed.
//
// A source of attitude data puts each new set of values in front of the three histories (at
// most ten each) and signals the observers (AddSensorData), on its own thread or as the
// attitude object's worker thread. No such source exists in this system yet: the histories
// stay empty and the sensors report 0.
//
// Threads: the histories and the observer set sit under their locks, and the signalling holds
// the observer lock, so an observer that unregisters (its destructor) waits for a signal in
// progress. The kept values are atomics, written by the signalling thread and read by the
// machine's. The worker stops cooperatively.
#pragma once

#include "dovrel/sensor/HeadingSensor.h"
#include "dovrel/slope/SlopeSensor.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <thread>

class IHavrettAttitudeObserver {
public:
  IHavrettAttitudeObserver() = default;
  IHavrettAttitudeObserver(const IHavrettAttitudeObserver&) {}
  IHavrettAttitudeObserver& operator=(const IHavrettAttitudeObserver&) { return *this; }
  virtual ~IHavrettAttitudeObserver() = default;

  // New attitude data is available: the observer pulls what it needs (GetSensorData).
  virtual void AttitudeDataUpdate() {}
};

class CHavrettAttitudeSensor {
public:
  // One step of a source: true with the new pitch, roll and heading, false when it has none.
  using Source = std::function<bool(double& pitch, double& roll, double& heading)>;

  static CHavrettAttitudeSensor* Instance();
  static void DestroyInstance();
  // Unregisters `observer` from the instance, when there still is one.
  static void ReleaseObserver(IHavrettAttitudeObserver* observer);

  CHavrettAttitudeSensor(const CHavrettAttitudeSensor&) = delete;
  CHavrettAttitudeSensor& operator=(const CHavrettAttitudeSensor&) = delete;

  // Ignores null; a second add of the same observer changes nothing.
  void AddObserver(IHavrettAttitudeObserver* observer);
  void RemoveObserver(IHavrettAttitudeObserver* observer);
  std::size_t ObserverCount() const;
  // Each output the newest value of its history, unchanged while that history is empty; true.
  bool GetSensorData(double& pitch, double& roll, double& heading) const;
  // A source's new values: put in front of the histories (one that is no number or infinite
  // leaves its history as it was), then the observers signalled on this thread.
  void AddSensorData(double pitch, double roll, double heading);

  // Runs `source` as the worker thread: each step (of `stepMs`) it asks the source once. False
  // when a worker runs already.
  bool StartWorker(Source source, unsigned stepMs = 100);
  // Stops the worker: it ends at its next step, waited for up to `waitMs` before it is reported
  // late; it is joined in any case. Whether it ended in time.
  bool StopWorker(unsigned waitMs = 5000);
  bool WorkerRuns() const;

protected:
  CHavrettAttitudeSensor() = default;
  ~CHavrettAttitudeSensor();
  void SignalObservers();

private:
  void Worker(Source source, unsigned stepMs);

  mutable std::recursive_mutex m_observerLock;
  std::set<IHavrettAttitudeObserver*> m_observers;

  mutable std::mutex m_lock; // the histories
  std::list<double> m_headingHistory;
  std::list<double> m_rollHistory;
  std::list<double> m_pitchHistory;
  int m_headingLimit = 10;
  int m_rollLimit = 10;
  int m_pitchLimit = 10;

  std::thread m_worker; // the owner's
  std::mutex m_stopLock;
  std::condition_variable m_stopChanged;
  bool m_stop = false; // under m_stopLock
  bool m_ended = true; // under m_stopLock
};

class CHavrettCompassSensor : public CHeadingSensor, public IHavrettAttitudeObserver {
public:
  CHavrettCompassSensor();
  ~CHavrettCompassSensor() override;

  void AttitudeDataUpdate() override;
  // The kept heading.
  double GetHeading() const override;

private:
  std::atomic<double> m_heading{0.0};
  CHavrettAttitudeSensor* m_attitude;
};

class CHavrettSlopeSensor : public CSlopeSensor, public IHavrettAttitudeObserver {
public:
  explicit CHavrettSlopeSensor(SlopeSensorAxis axis);
  ~CHavrettSlopeSensor() override;

  static CString StaticIdentifier() { return L"Havrett"; }
  CString Identifier() const override;
  virtual bool OpenComms();
  // The sensor keeps no offset: the value is dropped.
  bool SetOffset(double offset) override;
  double GetOffset(bool flag) override;
  // The pitch (main axis) or roll (cross axis) of the attitude; any other axis keeps its slope.
  void AttitudeDataUpdate() override;
  // The kept slope; always true. Neither the base's slope nor its events are used.
  bool GetSlope(double& value) override;

private:
  std::atomic<double> m_slope{0.0};
  CHavrettAttitudeSensor* m_attitude;
};
