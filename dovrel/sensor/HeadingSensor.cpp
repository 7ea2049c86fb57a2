/*
 * Turns the raw heading a driver delivers into one the machine may use. SetHeading stores the raw
 * value under the heading lock; GetHeading first tests the switches through Usable, then subtracts
 * the zero reference under the same lock. Switching the sensor on, by use or by user setting, also
 * opens its comms when it is offline.
 */
#include "dovrel/sensor/HeadingSensor.h"

#include "platform/base/Handle.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/road/GeoRoad.h"
#include "zentha/Geodesy.h"

CHeadingSensor::CHeadingSensor()
{
  // Auto-reset and initially unsignalled, so one wait consumes one signal. The handle is kept
  // apart from m_changeEvent because the destructor closes this event but not one set from
  // outside.
  m_ownEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_changeEvent.store(m_ownEvent);
}

CHeadingSensor::~CHeadingSensor()
{
  if (m_ownEvent)
    ::CloseHandle(m_ownEvent);
}

bool CHeadingSensor::OpenComms()
{
  return true;
}

bool CHeadingSensor::CloseComms()
{
  return true;
}

CString CHeadingSensor::Identifier() const
{
  return CString();
}

void CHeadingSensor::SetChangeEvent(HANDLE event)
{
  m_changeEvent.store(event);
}

void CHeadingSensor::RemoveChangeEvent()
{
  m_changeEvent.store(m_ownEvent);
}

void CHeadingSensor::BuildXML(CXMLMachineFile&) {}

void CHeadingSensor::UpdateParametersFromXML(CXMLMachineFile&) {}

bool CHeadingSensor::Usable() const
{
  return Enabled() && InUse() && Online();
}

double CHeadingSensor::GetHeading() const
{
  if (!Usable())
    return 0.0;
  CSingleLock lock(&m_lock, TRUE);
  // The difference can be negative: raw 0.1 and zero 0.3 give -0.2, which normalising turns into
  // about 6.083.
  return geo_normalised_bearing(m_rawHeading - m_zeroHeading);
}

double CHeadingSensor::GetRawHeading() const
{
  if (!Usable())
    return 0.0;
  CSingleLock lock(&m_lock, TRUE);
  return m_rawHeading;
}

void CHeadingSensor::StartCalibration() {}

void CHeadingSensor::StopCalibration() {}

bool CHeadingSensor::Calibrating() const
{
  return false;
}

void CHeadingSensor::SetZero()
{
  CSingleLock lock(&m_lock, TRUE);
  m_zeroHeading = geo_normalised_bearing(m_rawHeading);
}

bool CHeadingSensor::Online() const
{
  return m_online.load();
}

void CHeadingSensor::SetOnline(bool online)
{
  m_online.store(online);
}

bool CHeadingSensor::InUse() const
{
  return m_inUse.load();
}

void CHeadingSensor::SetInUse(bool inUse)
{
  // The exchange yields the former value, so a repeated call ends here and does not open comms
  // again.
  if (m_inUse.exchange(inUse) == inUse)
    return;
  if (inUse && !Online())
    OpenComms();
}

bool CHeadingSensor::Enabled() const
{
  if (m_inhibited.load())
    return false;
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* project = site ? site->m_pProject : nullptr;
  if (CGeoRoad* alignment = project ? project->CurrentAlignment() : nullptr) {
    // The alignment type outranks the user's setting but not the inhibit tested above; an
    // alignment of neither type falls through to the setting.
    if (alignment->IsSimpleSlope())
      return false;
    if (alignment->IsDualSlope())
      return true;
  }
  return m_enabledByUser.load();
}

void CHeadingSensor::SetEnabled(bool enabled)
{
  if (m_enabledByUser.exchange(enabled) == enabled)
    return;
  if (enabled && !Online())
    OpenComms();
}

bool CHeadingSensor::EnabledByUser() const
{
  return m_enabledByUser.load();
}

void CHeadingSensor::Inhibit(bool inhibit)
{
  m_inhibited.store(inhibit);
}

void CHeadingSensor::SetHeading(double heading)
{
  ExchangeRawHeading(heading);
}

bool CHeadingSensor::ExchangeRawHeading(double heading)
{
  CSingleLock lock(&m_lock, TRUE);
  const bool changed = heading != m_rawHeading;
  m_rawHeading = heading;
  return changed;
}
