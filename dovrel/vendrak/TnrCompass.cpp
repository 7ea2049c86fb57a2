#include "dovrel/vendrak/TnrCompass.h"

#include "dovrel/sensor/SensorClock.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "dovrel/vendrak/TrueNorthSensor.h"
#include "platform/base/Handle.h"

#include <chrono>

namespace vendrak {

namespace {

CTnrCompass::Settings DefaultSettings()
{
  return {};
}

} // namespace

CTnrCompass::TrueNorthSource CTnrCompass::FactorySource(CSensorFactory& factory)
{
  return [&factory] { return factory.GetTrueNorthSensor(INVALID_SENSOR_ID, true); };
}

CTnrCompass::CTnrCompass(CXMLMachineFile& file)
    : CTnrCompass(
          file, [] { return CSensorFactory::Instance().GetTrueNorthSensor(INVALID_SENSOR_ID, true); },
          CSensorClock::System(), DefaultSettings())
{
}

CTnrCompass::CTnrCompass(CXMLMachineFile& file, TrueNorthSource source, const CSensorClock& clock,
                         const Settings& settings)
    : ::CTnrCompass(file, clock, settings.compass), m_source(std::move(source)), m_settings(settings)
{
  // The serial side is never used: the hub is the source.
  ::CTnrCompass::CloseComms();
}

CTnrCompass::~CTnrCompass()
{
  CTnrCompass::CloseComms();
}

CString CTnrCompass::Identifier() const
{
  return StaticIdentifier();
}

bool CTnrCompass::OpenComms()
{
  m_stop.store(false);
  if (!m_thread.joinable()) {
    m_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    {
      std::lock_guard hold(m_endLock);
      m_ended = false;
    }
    m_thread = std::thread([this, event = m_event] { ReadingThread(event); });
  }
  return m_thread.joinable();
}

bool CTnrCompass::CloseComms()
{
  StopThread();
  m_sensor.store(nullptr);
  return true;
}

void CTnrCompass::StopThread()
{
  m_stop.store(true);
  if (!m_thread.joinable())
    return;
  ::SetEvent(m_event);
  // Every wait of the thread ends on the event, so it ends promptly; one that does not is
  // reported and still joined: a thread is never left running on its own.
  {
    std::unique_lock hold(m_endLock);
    m_stoppedLate.store(!m_endChanged.wait_for(hold, std::chrono::milliseconds(m_settings.StopWait),
                                               [this] { return m_ended; }));
  }
  m_thread.join();
  ::CloseHandle(m_event);
  m_event = nullptr;
}

bool CTnrCompass::Online() const
{
  CTrueNorthSensor* sensor = m_sensor.load();
  return sensor && sensor->IsOnline();
}

void CTnrCompass::UpdateParametersFromXML(CXMLMachineFile& file)
{
  ::CTnrCompass::UpdateParametersFromXML(file);
  ::CTnrCompass::CloseComms();
  CTnrCompass::CloseComms();
  OpenComms();
}

void CTnrCompass::ReadingThread(HANDLE event)
{
  CTrueNorthSensor* sensor = m_source ? m_source() : nullptr;
  // The sensor signals this thread before the compass is seen online through it: a reading
  // that comes once it is online wakes the thread.
  if (sensor)
    sensor->SetDataEventHandle(event);
  m_sensor.store(sensor);
  constexpr double kTiltScale = 1.0 / 32768.0;
  while (!m_stop.load()) {
    if (Clock().Wait(event, m_settings.NotificationWait) != WAIT_OBJECT_0 || m_stop.load() || !sensor)
      continue;
    float tiltX = 0, tiltY = 0, magX = 0, magY = 0, magZ = 0;
    sensor->GetData(tiltX, tiltY, magX, magY, magZ);
    const double pitch = tiltX * kTiltScale, roll = tiltY * kTiltScale;
    const double x = magX, y = magY, z = magZ;
    CalibrateData(pitch, roll, x, y, z);
  }
  if (sensor && sensor->GetDataEventHandle() == event)
    sensor->SetDataEventHandle(nullptr);
  std::lock_guard hold(m_endLock);
  m_ended = true;
  m_endChanged.notify_all();
}

} // namespace vendrak
