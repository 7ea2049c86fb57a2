// What a parser learned about the job of its file: free job texts, projection, datum and geoid
// names, and optional values (creation time, units, coordinate-system type, ellipsoid-to-grid
// scale, atmosphere), each marked when it has been set.
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"
#include "orbisk/ieObjects/IEUnits.h"

struct TIEJobInfo {
  IE_DECLARE_ALLOCATION
  // How the parsers read the job's coordinates.
  enum ECS_TYPE : int {
    CS_AS_THEY_STAND = 0, // not in the job's distance units: taken as they stand
    CS_IN_JOB_UNITS = 1,  // any value but 0: in the job's distance units, scaled to metres
  };
  // Which optional values have been set.
  enum ESetFlags : unsigned {
    SET_CREATE_TIME = 0x1,
    SET_DIST_UNITS = 0x2,
    SET_ANGLE_UNITS = 0x4,
    SET_ELL_TO_GRID = 0x8,
    SET_TEMPERATURE = 0x10,
    SET_PRESSURE = 0x20,
    SET_CS_TYPE = 0x40,
  };
  using Text = qelv_text::CQelvStringT<wchar_t>;

  TIEJobInfo() = default;
  TIEJobInfo(const TIEJobInfo&) = default;
  TIEJobInfo& operator=(const TIEJobInfo&) = default;
  virtual ~TIEJobInfo() = default;

  void SetProjectionName(Text name) { m_sProjection = std::move(name); }
  void SetDatumName(Text name) { m_sDatum = std::move(name); }
  void SetGeoidName(Text name) { m_sGeoid = std::move(name); }
  const Text& GetProjection() const { return m_sProjection; }
  const Text& GetDatum() const { return m_sDatum; }
  const Text& GetGeoid() const { return m_sGeoid; }

  // Each getter with output references fills them and answers true only when the value is set;
  // otherwise the outputs stay as they were.
  void SetCreateTime(FILETIME time);
  bool GetCreateTime(FILETIME& time) const;
  // The creation time in local time as "dd/mm/yy" and "hh:mm:ss".
  bool GetCreateTimeStr(Text& date, Text& time) const;
  void SetDistUnits(EDIST_UNITS units);
  bool GetDistUnits(EDIST_UNITS& units) const;
  EDIST_UNITS GetDistUnits() const; // DIST_NOT_SET when not set
  void SetAngleUnits(EANGLE_UNITS units);
  bool GetAngleUnits(EANGLE_UNITS& units) const;
  EANGLE_UNITS GetAngleUnits() const; // decimal degrees when not set
  void SetEllToGridScaleAndElevation(double scale, double elevation);
  bool GetEllToGridScaleAndElevation(double& scale, double& elevation) const;
  void SetTemperature(double temperature, ETEMPERATURE_UNITS units);
  bool GetTemperature(double& temperature, ETEMPERATURE_UNITS& units) const;
  void SetPressure(double pressure, EPRESSURE_UNITS units);
  bool GetPressure(double& pressure, EPRESSURE_UNITS& units) const;
  void SetCSType(ECS_TYPE type);
  bool GetCSType(ECS_TYPE& type) const;
  ECS_TYPE GetCSType() const; // CS_AS_THEY_STAND when not set

  // Free job texts: the producing application's name first, its manufacturer second.
  Text m_sTexts[8];
  unsigned m_nValue = 0;

private:
  bool IsSet(ESetFlags flag) const { return (m_dwSetFlags & flag) != 0; }

  Text m_sProjection;
  Text m_sDatum;
  Text m_sGeoid;
  unsigned m_dwSetFlags = 0;
  FILETIME m_CreateTime = {0, 0};
  EDIST_UNITS m_eDistUnits = DIST_NOT_SET;
  EANGLE_UNITS m_eAngleUnits = ANGLE_DEGREES;
  ETEMPERATURE_UNITS m_eTemperatureUnits = TEMPERATURE_CELSIUS;
  EPRESSURE_UNITS m_ePressureUnits = PRESSURE_MMHG;
  ECS_TYPE m_eCSType = CS_AS_THEY_STAND;
  double m_dEllToGridScale = 0.0;
  double m_dElevation = 0.0;
  double m_dTemperature = 0.0;
  double m_dPressure = 0.0;
};
