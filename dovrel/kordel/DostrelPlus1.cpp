/*
 * Sets up a control box of three nested interfaces and keeps its valve and PID settings for the
 * machine file. Opening or closing the box changes the connection state of each nested interface.
 * The valve settings start from defaults, change through the setters and are written out by
 * BuildXML. Each of these accesses takes the same lock, which protects single calls but not a read
 * followed by a write.
 */
#include "dovrel/kordel/DostrelPlus1.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/APSSlopeSensor.h"
#include "pemrin/XMLMachineFile.h"

// ---- the box ----

CDostrelPlus1::CDostrelPlus1(CXMLMachineFile&)
    : m_implement(std::make_unique<CImplementControlInterface>()),
      m_valve(std::make_unique<CValveControlInterface>()), m_slope(std::make_unique<CSlopeControlInterface>())
{
}

CDostrelPlus1::~CDostrelPlus1() = default;

bool CDostrelPlus1::OpenComms()
{
  m_implement->OpenComms();
  m_valve->OpenComms();
  m_slope->OpenComms();
  return true;
}

bool CDostrelPlus1::CloseComms()
{
  m_implement->CloseComms();
  m_valve->CloseComms();
  m_slope->CloseComms();
  return true;
}

void CDostrelPlus1::BuildXML(CXMLMachineFile& file)
{
  if (m_valve)
    m_valve->BuildXML(file);
}

void CDostrelPlus1::UpdateParametersFromXML(CXMLMachineFile& file)
{
  if (m_slope)
    m_slope->UpdateParametersFromXML(file);
  if (m_valve)
    m_valve->UpdateParametersFromXML(file);
}

int CDostrelPlus1::GetControlMenuIDs(int firstId, std::vector<MenuTree>&)
{
  // The id is used up although no entry is added: a firstId of 200 is kept and 201 is returned.
  m_valveOffsetMenuId = static_cast<unsigned>(firstId);
  return firstId + 1;
}

// ---- the slope interface ----

CDostrelPlus1::CSlopeControlInterface::CSlopeControlInterface()
    : m_sensor(std::make_unique<CAPSSlopeSensor>(nullptr, kSensorName, SLOPE_AXIS_MAIN))
{
  m_sensor->SetSlopeMode(false);
  m_sensor->OverrideCanSetSlope(true);
  // The sensor is given a pointer back to its owner, so this interface has to stay at the same
  // address while the sensor exists.
  m_sensor->SetControlInterface(this);
  m_sensor->UpdateDisplayAuto(true);
}

CDostrelPlus1::CSlopeControlInterface::~CSlopeControlInterface() = default;

CSlopeSensor* CDostrelPlus1::CSlopeControlInterface::GetSlopeSensor(SlopeSensorAxis axis, CString,
                                                                    SlopeSensorMountPoint)
{
  // The pointer is only lent. It is valid as long as the box exists, and ReleaseSlopeSensor frees
  // nothing.
  return axis == SLOPE_AXIS_MAIN ? m_sensor.get() : nullptr;
}

void CDostrelPlus1::CSlopeControlInterface::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  out.push_back(m_sensor.get());
}

// ---- the valve interface ----

XMLDostrelPlus1::ValveParameters CDostrelPlus1::CValveControlInterface::DefaultValve()
{
  XMLDostrelPlus1::ValveParameters valve;
  valve.Mode = MODE_PROPORTIONAL;
  valve.PwmFreq = 100;
  valve.DitherFreq = 40;
  valve.DitherAmp = 1000;
  valve.MaxCurrent = 1000;
  valve.MinCurrent = 5; // kept in tenths: 0.5
  valve.ValveOffset = 0;
  return valve;
}

XMLDostrelPID CDostrelPlus1::CValveControlInterface::DefaultPID()
{
  XMLDostrelPID pid;
  pid.kP = 1;
  return pid;
}

CDostrelPlus1::CValveControlInterface::CValveControlInterface() : m_pid(DefaultPID())
{
  // The outputs exist from the start, so indexes 0 and 1 can be read and set at once, while 2 is
  // refused.
  m_valves.Valves.assign(kValveCount, DefaultValve());
}

void CDostrelPlus1::CValveControlInterface::BuildXML(CXMLMachineFile& file)
{
  XMLDostrelPlus1 valves;
  XMLDostrelPID pid;
  {
    // Both records are copied under one hold of the lock, so they belong to the same moment. The
    // file work follows after the release and does not keep other threads waiting.
    std::lock_guard<std::mutex> hold(m_lock);
    valves = m_valves;
    pid = m_pid;
  }
  // The rewrite creates what the record lacks (an output missing from a hand-edited file) in
  // place, so that a short record is completed rather than followed by a second one.
  if (!file.ModifyRecord(valves, true))
    file.CreateRecord(valves);
  if (!file.ModifyRecord(pid, true))
    file.CreateRecord(pid);
}

bool CDostrelPlus1::CValveControlInterface::SetSlopeValveGain(WORD gain)
{
  std::lock_guard<std::mutex> hold(m_lock);
  // A WORD fits an int without loss, so a gain of 65535 comes back unchanged through the mask in
  // SlopeValveGain.
  m_pid.kP = static_cast<int>(gain);
  return true;
}

WORD CDostrelPlus1::CValveControlInterface::SlopeValveGain()
{
  std::lock_guard<std::mutex> hold(m_lock);
  return static_cast<WORD>(m_pid.kP & 0xFFFF);
}

WORD CDostrelPlus1::CValveControlInterface::ValveOffset(int location)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (location < 0 || static_cast<size_t>(location) >= m_valves.Valves.size())
    return 0xFFFF;
  return static_cast<WORD>(m_valves.Valves[static_cast<size_t>(location)].ValveOffset & 0xFFFF);
}

bool CDostrelPlus1::CValveControlInterface::GetValveParameters(int index,
                                                               XMLDostrelPlus1::ValveParameters& out)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (index < 0 || static_cast<size_t>(index) >= m_valves.Valves.size())
    return false;
  out = m_valves.Valves[static_cast<size_t>(index)];
  return true;
}

bool CDostrelPlus1::CValveControlInterface::SetValveParameters(
    int index, const XMLDostrelPlus1::ValveParameters& parameters)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (index < 0 || static_cast<size_t>(index) >= m_valves.Valves.size())
    return false;
  // The whole set is replaced. To change one field, a caller first copies the output with
  // GetValveParameters; a change another thread makes between the two calls is overwritten.
  m_valves.Valves[static_cast<size_t>(index)] = parameters;
  return true;
}

XMLDostrelPID CDostrelPlus1::CValveControlInterface::PID()
{
  std::lock_guard<std::mutex> hold(m_lock);
  // Returned by value, so the caller reads its own copy after the lock is released.
  return m_pid;
}
