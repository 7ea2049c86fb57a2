#include "dovrel/propulsion/DSRReverseSwitch.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/base/File.h"
#include "platform/base/Sync.h"
#include "platform/net/Serial.h"

#include <cstdio>

// One run of the line monitor: its thread, the event that ends it, the event it signals as it
// ends, and the port it holds (touched only by its thread).
struct CDSRReverseSwitch::Monitor {
  HANDLE stop = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE port = INVALID_HANDLE_VALUE;
  int comPort = 0;
  std::thread thread;

  ~Monitor()
  {
    if (thread.joinable())
      thread.join();
    ::CloseHandle(stop);
    ::CloseHandle(ended);
  }
};

namespace {

int ReadPort(CXMLMachineFile& file, bool& found)
{
  XMLReverseSwitch record;
  record.ComPort = 1;
  found = file.ExtractRecord(record, 0);
  return record.ComPort;
}

} // namespace

CDSRReverseSwitch::CDSRReverseSwitch(CXMLMachineFile& file, const CSensorClock& clock)
    : CReverseSwitch(file), m_clock(clock)
{
  Reset();
  bool found = false;
  m_comPort = ReadPort(file, found);
  Start();
}

CDSRReverseSwitch::~CDSRReverseSwitch()
{
  Reset();
  // Monitors that outlived a bounded join end here, before what they use goes.
  for (auto& monitor : m_stuck)
    ::WaitForSingleObject(monitor->ended, INFINITE);
  m_stuck.clear();
}

CString CDSRReverseSwitch::Identifier() const
{
  return StaticIdentifier();
}

bool CDSRReverseSwitch::ReverseSwitchInstalled()
{
  return true;
}

bool CDSRReverseSwitch::ReverseSwitchEnabled()
{
  return m_state.load();
}

bool CDSRReverseSwitch::MonitorRunning() const
{
  return m_monitor != nullptr;
}

void CDSRReverseSwitch::BuildXML(CXMLMachineFile& file)
{
  WriteRecord(file, m_comPort.load());
}

void CDSRReverseSwitch::UpdateParametersFromXML(CXMLMachineFile& file)
{
  bool found = false;
  const int port = ReadPort(file, found);
  if (!found || port == m_comPort.load())
    return;
  Reset();
  m_comPort = port;
  Start();
}

void CDSRReverseSwitch::Start()
{
  m_monitor = std::make_unique<Monitor>();
  m_monitor->comPort = m_comPort.load();
  Monitor& monitor = *m_monitor;
  monitor.thread = std::thread([this, &monitor] { Run(monitor); });
}

void CDSRReverseSwitch::Run(Monitor& monitor)
{
  unsigned counter = 0;
  try {
    while (m_clock.Wait(monitor.stop, kPollPeriod) != WAIT_OBJECT_0)
      Cycle(monitor, counter);
  } catch (...) {
    // Nothing a cycle calls throws; a monitor that meets something ends as if stopped.
  }
  if (monitor.port != INVALID_HANDLE_VALUE)
    ::CloseHandle(monitor.port);
  monitor.port = INVALID_HANDLE_VALUE;
  ::SetEvent(monitor.ended);
}

void CDSRReverseSwitch::Cycle(Monitor& monitor, unsigned& counter)
{
  if (monitor.port == INVALID_HANDLE_VALUE) {
    if ((counter & 0xFFFF) % kOpenEvery == 0) {
      wchar_t name[32];
      std::swprintf(name, 32, L"COM%i:", monitor.comPort);
      m_openAttempts.fetch_add(1);
      monitor.port = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    if (monitor.port == INVALID_HANDLE_VALUE) {
      ++counter;
      return;
    }
  }
  DWORD status = 0;
  if (::GetCommModemStatus(monitor.port, &status))
    m_state = (status & MS_DSR_ON) != 0;
}

void CDSRReverseSwitch::Reset()
{
  if (m_monitor) {
    ::SetEvent(m_monitor->stop);
    // The join's patience runs on the switch's clock, so tests drive it as they drive the polls.
    if (m_clock.Wait(m_monitor->ended, m_joinLimit) != WAIT_OBJECT_0)
      m_stuck.push_back(std::move(m_monitor));
    m_monitor.reset();
  }
  m_comPort = -1;
  m_state = false;
}
