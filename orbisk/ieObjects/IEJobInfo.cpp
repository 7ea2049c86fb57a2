/*
 * Keeps the optional values of a job behind one word of flag bits: each setter stores its value
 * and raises its bit, and the getters test that bit before they read the value. Values that belong
 * together, such as a temperature and its unit, share one bit and so are set and read as a pair.
 * No method here clears a bit, so a value once set can be replaced but not withdrawn singly.
 */
#include "orbisk/ieObjects/IEJobInfo.h"

void TIEJobInfo::SetCreateTime(FILETIME time)
{
  m_CreateTime = time;
  m_dwSetFlags |= SET_CREATE_TIME;
}

bool TIEJobInfo::GetCreateTime(FILETIME& time) const
{
  if (!IsSet(SET_CREATE_TIME))
    return false;
  time = m_CreateTime;
  return true;
}

// The local time at the zone's offset on the creation date (summer time or not, as it was then).
bool TIEJobInfo::GetCreateTimeStr(Text& date, Text& time) const
{
  SYSTEMTIME utc, st;
  // The null zone stands for the computer's current time zone, so the same file can give other
  // texts on another machine. A time that cannot be converted answers false like an unset one,
  // before either text is touched.
  if (!IsSet(SET_CREATE_TIME) || !FileTimeToSystemTime(&m_CreateTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &st))
    return false;
  // The century is dropped: 7 March 2009 gives "07/03/09", and so would the same day in 1909.
  date.Format(L"%02d/%02d/%02d", st.wDay, st.wMonth, st.wYear % 100);
  time.Format(L"%02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
  return true;
}

void TIEJobInfo::SetDistUnits(EDIST_UNITS units)
{
  m_eDistUnits = units;
  m_dwSetFlags |= SET_DIST_UNITS;
}

bool TIEJobInfo::GetDistUnits(EDIST_UNITS& units) const
{
  if (!IsSet(SET_DIST_UNITS))
    return false;
  units = m_eDistUnits;
  return true;
}

EDIST_UNITS TIEJobInfo::GetDistUnits() const
{
  // A caller that must tell an unset unit from a stored DIST_NOT_SET needs the overload with the
  // output reference.
  return IsSet(SET_DIST_UNITS) ? m_eDistUnits : DIST_NOT_SET;
}

void TIEJobInfo::SetAngleUnits(EANGLE_UNITS units)
{
  m_eAngleUnits = units;
  m_dwSetFlags |= SET_ANGLE_UNITS;
}

bool TIEJobInfo::GetAngleUnits(EANGLE_UNITS& units) const
{
  if (!IsSet(SET_ANGLE_UNITS))
    return false;
  units = m_eAngleUnits;
  return true;
}

EANGLE_UNITS TIEJobInfo::GetAngleUnits() const
{
  return IsSet(SET_ANGLE_UNITS) ? m_eAngleUnits : ANGLE_DEGREES;
}

void TIEJobInfo::SetEllToGridScaleAndElevation(double scale, double elevation)
{
  m_dEllToGridScale = scale;
  m_dElevation = elevation;
  m_dwSetFlags |= SET_ELL_TO_GRID;
}

bool TIEJobInfo::GetEllToGridScaleAndElevation(double& scale, double& elevation) const
{
  if (!IsSet(SET_ELL_TO_GRID))
    return false;
  scale = m_dEllToGridScale;
  elevation = m_dElevation;
  return true;
}

void TIEJobInfo::SetTemperature(double temperature, ETEMPERATURE_UNITS units)
{
  // The number is kept in the unit it came with and is not converted, so it means nothing without
  // that unit.
  m_dTemperature = temperature;
  m_eTemperatureUnits = units;
  m_dwSetFlags |= SET_TEMPERATURE;
}

bool TIEJobInfo::GetTemperature(double& temperature, ETEMPERATURE_UNITS& units) const
{
  if (!IsSet(SET_TEMPERATURE))
    return false;
  temperature = m_dTemperature;
  units = m_eTemperatureUnits;
  return true;
}

void TIEJobInfo::SetPressure(double pressure, EPRESSURE_UNITS units)
{
  m_dPressure = pressure;
  m_ePressureUnits = units;
  m_dwSetFlags |= SET_PRESSURE;
}

bool TIEJobInfo::GetPressure(double& pressure, EPRESSURE_UNITS& units) const
{
  if (!IsSet(SET_PRESSURE))
    return false;
  pressure = m_dPressure;
  units = m_ePressureUnits;
  return true;
}

void TIEJobInfo::SetCSType(ECS_TYPE type)
{
  m_eCSType = type;
  m_dwSetFlags |= SET_CS_TYPE;
}

bool TIEJobInfo::GetCSType(ECS_TYPE& type) const
{
  if (!IsSet(SET_CS_TYPE))
    return false;
  type = m_eCSType;
  return true;
}

TIEJobInfo::ECS_TYPE TIEJobInfo::GetCSType() const
{
  return IsSet(SET_CS_TYPE) ? m_eCSType : CS_AS_THEY_STAND;
}
