// Coordinate-system objects of the geodetic library layer: geodetic (latitude, longitude in degrees,
// ellipsoidal height), geocentric (X, Y, Z) and grid (north, east, height of a catalogue projection)
// systems on a catalogue datum, and the conversion of a triplet from one to another. A grid system
// may carry a geoid, which makes its heights orthometric.
//
// A conversion runs: source triplet -> source datum geodetic (geoid applied) -> WGS84 geocentric ->
// target datum geodetic (geoid applied) -> target triplet. A datum or projection that needs a grid
// file the engine does not have sets up, but every conversion through it fails with a log line.
// Conversions may run on several threads at once; setting a system up may not.
#pragma once

#include <memory>
#include <mutex>
#include <string>

struct PJconsts;
struct pj_ctx;

namespace qelv::csx {

class CCsGeoid;
class CCsProjectionOnDatum;

enum class CsKind { Geodetic, Geocentric, Grid };

class CCsCoordSys {
public:
  explicit CCsCoordSys(CsKind kind);
  ~CCsCoordSys();
  CCsCoordSys(const CCsCoordSys&) = delete;
  CCsCoordSys& operator=(const CCsCoordSys&) = delete;

  CsKind Kind() const { return m_kind; }
  // Geodetic and geocentric systems: set to a catalogue datum. False for an unknown datum.
  bool SetDatum(const std::wstring& datum);
  // Grid systems: a catalogue projection on a catalogue datum. False when either is unknown or the
  // projection refuses the datum.
  bool SetGrid(const std::wstring& datum, const std::wstring& projection);
  // Takes over other's setup (datum and projection); the geoid stays as it is.
  bool CopySetup(const CCsCoordSys& other);
  bool IsSet() const { return m_set; }

  // mask 7: all three components valid. True with out written on success.
  bool Convert(const double in[3], int mask, double out[3], const CCsCoordSys& target) const;

  void AttachGeoid(const CCsGeoid* geoid) { m_geoid = geoid; }
  void DetachGeoid() { m_geoid = nullptr; }
  void SetUseGeoid(bool use) { m_useGeoid = use; }
  const CCsGeoid* Geoid() const { return m_geoid; }

private:
  void Clear();
  bool Build();
  bool ToWgs84(const double in[3], double xyz[3]) const;
  bool FromWgs84(const double xyz[3], double out[3]) const;
  // The datum shift in use: the NADCON grid while the process-wide NADCON mode is on.
  PJconsts* Shift() const;
  const std::wstring& Refusal() const;
  bool GeoidActive() const { return m_kind == CsKind::Grid && m_geoid && m_useGeoid; }

  CsKind m_kind;
  bool m_set = false;
  std::wstring m_datum;
  std::wstring m_projection;
  std::wstring m_brokenReason; // set when the engine refused the system
  std::wstring m_nadconReason; // set when the engine refused the NADCON shift
  pj_ctx* m_ctx = nullptr;
  PJconsts* m_native = nullptr; // datum geodetic (radians) <-> the system's triplet
  PJconsts* m_toWgs = nullptr;  // datum geodetic (radians) <-> WGS84 geocentric
  PJconsts* m_toWgsNadcon = nullptr;
  const CCsGeoid* m_geoid = nullptr;
  bool m_useGeoid = false;
  // The engine objects are not safe across threads; each half of a conversion holds the lock of
  // the system it runs in (never two at once), so shared systems serve several threads.
  mutable std::mutex m_lock;
};

} // namespace qelv::csx
