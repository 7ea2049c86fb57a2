// A catalogue map projection on a datum, optionally with NADCON datum shifting and a geoid: grid
// north, east and height, converted to and from the other coordinate systems.
#pragma once

#include "morvath/CoordSystem.h"

namespace qelv::csx {
class CCsProjectionOnDatum;
struct CCsProjection;
} // namespace qelv::csx

namespace jp_Calvoro {

class CProjectionSystem : public CCoordSystem {
public:
  CProjectionSystem();
  CProjectionSystem(const CString& projection, const CString& datum);

  // Returns the valid flag. Projection aliases: "RDTRANS", "RDTRANS2004", "LB72" and "OSTN02" name
  // their national catalogue entries; the datum "NAD83" is "NAD83(CORS96)", an empty one "WGS84";
  // a datum ending in "(NADCON)" asks for the NADCON mode.
  int SetProjection(const CString& projection, const CString& datum);
  int SetDatum(const CString&) { return 0; }

  CString GetProjectionID() const;
  CString GetProjectionName() const;
  // The datum name, followed by "(NADCON)" while the NADCON mode is on.
  CString GetDatumName() const;
  CString GetEllipsoidName() const;
  int GetEllipsoid(wchar_t* name, double& first, double& second) const;
  int GetDatum(CString& name, double* shifts, double* rotations, double& scale, CString* ellipsoid) const;

  // Origin and scale of the projection; latitudes, longitudes and the convergence in radians.
  // Projections the engine does not compute (snake grids) report origin 0, scale 1, convergence 0.
  double OriginEast() const;
  double OriginNorth() const;
  double OriginLat() const;
  double OriginLon() const;
  double HorizontalScale() const;
  double Convergence() const;
  // Point scale at grid (north, east, height), or at geodetic (latitude, longitude in degrees,
  // height); 1.0 when it cannot be computed.
  double GetAvgGridScale(double north, double east, double height) const;
  double GetAvgBLHScale(double lat, double lon, double height) const;

  static void SetNADCONMode(int on);
  static int IsNadconMode() { return m_nadconMode; }

  int SetGeoid(qelv::csx::CCsGeoid* geoid) override;
  // New systems of the projection's datum (without the NADCON suffix), owned by the caller.
  CCoordSystem* LocalDatumBLHCs() const;
  CCoordSystem* LocalDatumXYZCs() const;
  int Convert(const double* in, double* out, const CCoordSystem& target) const override;
  void Copy(const CCoordSystem& other) override;
  CCoordSystem* Clone() const override;
  void Reset() override;

private:
  CString PlainDatumName() const;

  static int m_nadconMode; // one for the whole process
  std::shared_ptr<qelv::csx::CCsProjectionOnDatum> m_onDatum;
  std::shared_ptr<const qelv::csx::CCsProjection> m_entry;
};

} // namespace jp_Calvoro
