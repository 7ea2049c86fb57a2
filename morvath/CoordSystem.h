// Coordinate systems by name: wrappers over the geodetic layer's coordinate-system objects and
// catalogue entries, so that the suite can name a datum by text and convert triplets.
//
// Triplets crossing Convert: geodetic latitude and longitude in degrees and height in metres;
// geocentric X, Y, Z in metres; grid north, east and height in metres.
#pragma once

#include "platform/base/String.h"

#include <memory>

namespace qelv::csx {
class CCsCoordSys;
class CCsGeoid;
struct CCsDatum;
} // namespace qelv::csx

namespace jp_Calvoro {

class CCoordSystem {
public:
  CCoordSystem();
  CCoordSystem(const CCoordSystem&) = delete;
  CCoordSystem& operator=(const CCoordSystem&) = delete;
  virtual ~CCoordSystem();

  int IsValid() const { return m_valid; }

  // Copies the valid flag and the geoid reference; derived classes add their part.
  virtual void Copy(const CCoordSystem& other);
  // Stores the (not owned) geoid reference; 1.
  virtual int SetGeoid(qelv::csx::CCsGeoid* geoid);
  virtual void Reset();
  // 1 with out written on success, 0 on failure; 0 here.
  virtual int Convert(const double* in, double* out, const CCoordSystem& target) const;
  virtual CCoordSystem* Clone() const { return nullptr; }

  qelv::csx::CCsGeoid* Geoid() const { return m_geoid; }
  const qelv::csx::CCsCoordSys* OutsideObject() const { return m_cs.get(); }

protected:
  int ConvertOutside(const double* in, double* out, const CCoordSystem& target) const;

  std::unique_ptr<qelv::csx::CCsCoordSys> m_cs; // owned, never shared between wrappers
  qelv::csx::CCsGeoid* m_geoid = nullptr;       // not owned
  int m_valid = 0;
};

// A coordinate system on a catalogue datum.
class CDatumSystem : public CCoordSystem {
public:
  explicit CDatumSystem(const CString& name);

  virtual int SetDatum(const CString&) { return 0; }
  CString GetDatumName() const;
  CString GetEllipsoidName() const;
  // name receives at most 63 characters and a terminator (64 wide characters); first is the
  // semi-major axis, second the inverse flattening. 0 without a datum.
  int GetEllipsoid(wchar_t* name, double& first, double& second) const;
  // Shifts (m), rotations (arc-seconds) and scale (ppm) toward WGS84. 0 without a datum.
  int GetDatum(CString& name, double* shifts, double* rotations, double& scale, CString* ellipsoid) const;
  int Convert(const double* in, double* out, const CCoordSystem& target) const override;
  void Reset() override;

protected:
  std::shared_ptr<const qelv::csx::CCsDatum> m_datum;
};

// Geodetic latitude, longitude (degrees) and ellipsoidal height of a datum.
class CDatumBLHSystem : public CDatumSystem {
public:
  explicit CDatumBLHSystem(const CString& name);
  int SetDatum(const CString& name) override;
  void Copy(const CCoordSystem& other) override;
  CCoordSystem* Clone() const override;
};

// Geocentric X, Y, Z of a datum.
class CDatumXYZSystem : public CDatumSystem {
public:
  explicit CDatumXYZSystem(const CString& name);
  int SetDatum(const CString& name) override;
  void Copy(const CCoordSystem& other) override;
  CCoordSystem* Clone() const override;
};

} // namespace jp_Calvoro
