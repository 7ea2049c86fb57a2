// Positions and stations: a plain 2D position, a named 2D position, a plain 3D position and a
// station (a 3D position with its survey information). The smallest normal double marks an
// undefined coordinate where the classes say so.
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"

namespace IECoords {
// An undefined coordinate (the smallest normal double).
inline constexpr double kUndefined = 2.2250738585072014e-308;
} // namespace IECoords

// How a station's coordinates are to be read. The system's parsers set BASE_STATION on a GNSS
// base-station position and LOCALIZATION_PLANE on the plane position of a localization point;
// the other values are the format plug-ins'.
enum EIECSType : int {
  CS_TYPE_0 = 0,
  CS_BASE_STATION = 1,
  CS_TYPE_2 = 2,
  CS_TYPE_3 = 3,
  CS_LOCALIZATION_PLANE = 4,
  CS_DEFAULT = 5,
};

struct CIEPosition2D {
  IE_DECLARE_ALLOCATION
  double x = 0.0;
  double y = 0.0;

  CIEPosition2D() = default;
  CIEPosition2D(double px, double py) : x(px), y(py) {}
  CIEPosition2D(const CIEPosition2D&) = default;
  CIEPosition2D& operator=(const CIEPosition2D&) = default;
  virtual ~CIEPosition2D() = default;

  // Equal when both coordinates agree to 1/40 (each × 40, rounded halves away from zero).
  bool operator==(const CIEPosition2D& other) const;
  bool operator!=(const CIEPosition2D& other) const { return !(*this == other); }
  CIEPosition2D& operator*=(const double& factor);
  // False only when x and y are both 0.
  bool IsDefined() const;
  // x and y in a row.
  const double* GetCoordinates() const { return &x; }
};

class CIENamedPosition2D : public CIEPosition2D, public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  CIENamedPosition2D() = default;
  CIENamedPosition2D(qelv_text::CQelvStringT<wchar_t> name, double px, double py);
  CIENamedPosition2D(const CIENamedPosition2D& other);
  CIENamedPosition2D& operator=(const CIENamedPosition2D& other);
  ~CIENamedPosition2D() override = default;

  void SetName(const qelv_text::CQelvStringT<wchar_t>& name) override { m_name = name; }
  const qelv_text::CQelvStringT<wchar_t>& GetName() const override { return m_name; }
  bool operator==(const CIENamedPosition2D& other) const;
  bool operator!=(const CIENamedPosition2D& other) const { return !(*this == other); }

private:
  qelv_text::CQelvStringT<wchar_t> m_name;
};

struct CIEPosition3D {
  IE_DECLARE_ALLOCATION
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  CIEPosition3D() = default;
  CIEPosition3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
  CIEPosition3D(const CIEPosition3D&) = default;
  CIEPosition3D& operator=(const CIEPosition3D&) = default;
  virtual ~CIEPosition3D() = default;
  // x = origin.x + sx × x, and so on; the last argument is not used.
  virtual void ShiftValues(const CIEPosition3D& origin, double sx, double sy, double sz, double unused);

  // Exact comparison of x, y and z.
  bool operator==(const CIEPosition3D& other) const { return x == other.x && y == other.y && z == other.z; }
  bool operator!=(const CIEPosition3D& other) const { return !(*this == other); }
  CIEPosition3D& operator*=(const double& factor);
  // False only when x and y are 0 and z is 0 or undefined.
  bool IsDefined() const;
  const double* GetCoordinates() const { return &x; }
};

class CIEStation : public CIEPosition3D, public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  // Bits 1 to 4 name four mutually exclusive kinds of station; the others are free flags.
  enum EPointAttrFlags : int {
    ATTR_FREE_0 = 0,
    ATTR_KIND_1 = 1,
    ATTR_KIND_2 = 2,
    ATTR_KIND_3 = 3,
    ATTR_KIND_4 = 4,
    ATTR_FREE_5 = 5,
    ATTR_FREE_6 = 6,
    ATTR_FREE_7 = 7,
  };
  // The scale factor a station has before its first SetScaleFactor.
  static constexpr double kDefaultScaleFactor = 1.0;

  explicit CIEStation(unsigned attributes = 2, EIECSType csType = CS_DEFAULT);
  CIEStation(const CIEStation& other);
  CIEStation& operator=(const CIEStation& other);
  ~CIEStation() override = default;

  // Slots after the position's: reset, ShiftCoords, SetID, GetID.
  virtual void reset();
  // ShiftValues, and the geoid height shifted as z.
  virtual void ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz, double unused);
  virtual void SetID(const qelv_text::CQelvStringT<wchar_t>& id) { m_id = id; }
  virtual const qelv_text::CQelvStringT<wchar_t>& GetID() const { return m_id; }
  void SetName(const qelv_text::CQelvStringT<wchar_t>& name) override { m_name = name; }
  const qelv_text::CQelvStringT<wchar_t>& GetName() const override { return m_name; }

  // Position, notes, time stamps, name, attributes, height definedness, geoid height and bulge;
  // identifier, coordinate-system type, scale factor and the horizontal flag take no part.
  bool operator==(const CIEStation& other) const;
  bool operator!=(const CIEStation& other) const { return !(*this == other); }
  // Everything but x, y and z.
  void Copy(const CIEStation& other);

  void SetPosition(const CIEPosition3D& position);
  void SetPosition(double px, double py, double pz, double geoidHeight);
  // The geoid height when it is not 0, else z.
  double GetHeight() const { return m_geoidHeight != 0.0 ? m_geoidHeight : z; }
  void SetHeightUndefined() { m_heightDefined = false; }
  bool IsHeightDefined() const { return m_heightDefined && z != IECoords::kUndefined; }
  void SetHorizCoordsUndefined() { m_horizDefined = false; }
  bool IsHorizCoordsDefined() const { return m_horizDefined && x != IECoords::kUndefined; }
  void SetGeoidHeight(double height) { m_geoidHeight = height; }
  double GetGeoidHeight() const { return m_geoidHeight; }
  void SetNotes(const qelv_text::CQelvStringT<wchar_t>& notes) { m_notes = notes; }
  const qelv_text::CQelvStringT<wchar_t>& GetNotes() const { return m_notes; }
  void SetTimeStamps(const qelv_text::CQelvStringT<wchar_t>& stamps) { m_timeStamps = stamps; }
  const qelv_text::CQelvStringT<wchar_t>& GetTimeStamps() const { return m_timeStamps; }
  void SetCSType(EIECSType type) { m_csType = type; }
  EIECSType GetCSType() const { return m_csType; }
  void SetBulge(double bulge) { m_bulge = bulge; }
  double GetBulge() const { return m_bulge; }
  void SetScaleFactor(double factor) { m_scaleFactor = factor; }
  double GetScaleFactor() const { return m_scaleFactor; }
  void SetStationAttrs(unsigned attributes) { m_attributes = attributes; }
  unsigned GetStationAttrs() const { return m_attributes; }
  bool HasPointAttr(EPointAttrFlags flag) const;
  // Sets the flag; logs when then not exactly one of the four kinds is set (flags kept).
  void AddPointAttr(EPointAttrFlags flag);

private:
  unsigned m_attributes;
  EIECSType m_csType;
  qelv_text::CQelvStringT<wchar_t> m_notes;
  qelv_text::CQelvStringT<wchar_t> m_timeStamps;
  qelv_text::CQelvStringT<wchar_t> m_name;
  qelv_text::CQelvStringT<wchar_t> m_id;
  bool m_heightDefined = true;
  bool m_horizDefined = true;
  double m_geoidHeight = 0.0;
  double m_bulge = 0.0;
  double m_scaleFactor = kDefaultScaleFactor;
};

// The station of a sheet point: a station with offset data that the format plug-ins give
// meaning to; the library copies it with the station and reads none of it.
class CIEOffsetStation : public CIEStation {
public:
  IE_DECLARE_ALLOCATION
  explicit CIEOffsetStation(unsigned attributes = 2, EIECSType csType = CS_DEFAULT);
  CIEOffsetStation(const CIEOffsetStation& other);
  CIEOffsetStation& operator=(const CIEOffsetStation& other);
  ~CIEOffsetStation() override = default;
  // The offset data only.
  void Copy(const CIEOffsetStation& other);

  double m_dOffset1 = 0.0;
  qelv_text::CQelvStringT<wchar_t> m_sOffset1;
  double m_dOffset2 = 0.0;
  qelv_text::CQelvStringT<wchar_t> m_sOffset2;
  double m_dValues[9] = {};
};

namespace IECoords {
// Copies `source` into the station of a named object (a design point, an arc's center): an
// object with a name keeps it when `source` has none; otherwise it takes the station whole.
void AssignKeepingName(CIEStation& target, const CIEStation& source);
} // namespace IECoords
