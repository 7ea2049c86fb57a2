// The base of every GNSS antenna model: the model's fixed geometry (radius of the slant
// measuring point, height of the phase centre above that point and above the antenna base, twin
// baseline) and the values of one installation that use it (the measured height, kept as slant,
// vertical and phase-centre distances; the twin antenna's orientation and pitch offsets; a
// display name). What else a model tells about itself comes from the virtual operations, answered
// with constants by each model (AntennaCatalogue.h).
//
// Lengths in metres, angles in radians; a length may hold the unset value 2e-308.
#pragma once

#include "platform/base/WinTypes.h"
#include "zentha/GeoTypes.h"

#include <string>

struct XMLGNSSRadio;

// Suitability bits of the antenna models.
inline constexpr WORD kAntennaMachine = 0x0001;
inline constexpr WORD kAntennaRover = 0x0002;
inline constexpr WORD kAntennaGeodetic = 0x0004;
inline constexpr WORD kAntennaPzGPS = 0x0008;
inline constexpr WORD kAntennaTwin = 0x0010;
inline constexpr WORD kAntennaHandheldOnly = 0x0040;
inline constexpr WORD kAntennaLaserCombination = 0x0080;
inline constexpr WORD kAntennaBuiltInReceiver = 0x0100;
inline constexpr WORD kAntennaMastless = 0x0400;
inline constexpr WORD kAntennaPomvera = 0x0800;
inline constexpr WORD kAntennaInertial = 0x1000;

class CGNSSAntenna {
public:
  // Name "Antenna", no twin offsets or baseline, slant height 2.0 (the model sets its geometry
  // and applies the slant height again).
  CGNSSAntenna();
  CGNSSAntenna(const CGNSSAntenna&) = default;
  virtual ~CGNSSAntenna();
  // Copies the heights, the geometry, the baseline and the twin offsets; the name and whether
  // the height was given as a slant stay.
  void operator=(const CGNSSAntenna& other);

  virtual bool IsDualAntenna();
  virtual bool IsSorvikCombo() const;
  virtual bool CanMeasureSlant() const;
  virtual bool HasRimToMeasureTo() const;
  virtual bool HasOnlyOneInternalBattery() const;
  virtual std::wstring Identifier() const = 0;
  virtual UINT StringID() const = 0;
  virtual UINT SlantHeightBitmapID(bool pzGPS) const = 0;
  virtual UINT VertHeightBitmapID(bool pzGPS) const = 0;
  virtual WORD Suitability() const = 0;
  virtual void RadioPreferences(XMLGNSSRadio& radio);
  // True when the receiver may use only one COM port, whose number goes to `port`; else -1.
  virtual bool HasComPortRestriction(int& port);
  virtual bool IsIntegratedAntennaAndGPS();
  virtual bool IsIntegratedAntennaAndGPSAndPZ();
  virtual bool HasIntegratedTiltFunction();

  // The height as a slant distance to the measuring point; a distance not longer than the radius
  // is taken as the vertical distance to it.
  void SetSlopeDist(double slope);
  void SetVertDist(double vertical);
  // Between the phase centre and the ground mark, when both heights are set.
  void APCToGround(geo_llh& position) const;
  void GroundToAPC(geo_llh& position) const;

  void SetDualAntennaBaseline(double baseline) { m_twinBaseline = baseline; }
  double Baseline() const { return m_twinBaseline; }
  void SetEbriskOffsets(double orientation, double pitch)
  {
    m_orientationOffset = orientation;
    m_pitchOffset = pitch;
  }
  double EbriskOrientationOffset() const { return m_orientationOffset; }
  double EbriskPitchOffset() const { return m_pitchOffset; }

  BOOL IsSlopeDist() const { return m_slant; }
  double SlopeDist() const { return m_slopeDist; }
  double VertDist() const { return m_vertDist; }
  double APCDist() const { return m_apcDist; }
  double Radius() const { return m_radius; }
  double VOffset() const { return m_vOffset; }
  double VOffsetBase() const { return m_vOffsetBase; }

  const std::wstring& Name() const { return m_name; }
  void SetName(const std::wstring& name) { m_name = name; }

protected:
  // The model's constants.
  void SetGeometry(double radius, double vOffset, double vOffsetBase, double twinBaseline);

private:
  std::wstring m_name = L"Antenna";
  double m_slopeDist = GEO_UNSET;
  double m_vertDist = GEO_UNSET;
  double m_apcDist = GEO_UNSET;
  double m_radius = 0.0;
  double m_vOffset = 0.0;
  double m_vOffsetBase = 0.0;
  double m_twinBaseline = 0.0;
  BOOL m_slant = 1;
  double m_orientationOffset = 0.0;
  double m_pitchOffset = 0.0;
};
