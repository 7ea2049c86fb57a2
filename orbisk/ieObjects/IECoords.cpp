/*
 * Copies, compares, scales and shifts positions and stations. Copying a station works in layers:
 * the assignment operators bring over the coordinates, and Copy brings the data around them, with
 * a separate Copy for offset data. In plain positions, 2D coordinates are compared after cutting
 * and 3D coordinates exactly. A station's coordinate can be undefined through a flag or through
 * the value kUndefined, so copying and comparing ask the methods that test both.
 */
#include "orbisk/ieObjects/IECoords.h"

#include "orbisk/ieObjects/IEUtils.h"

#include <utility>

// ---- CIEPosition2D ----

bool CIEPosition2D::operator==(const CIEPosition2D& other) const
{
  // Compares the cut values and not the distance, so two close coordinates on either side of a
  // step count as different.
  return IEUtils::CutValue(x, 4) == IEUtils::CutValue(other.x, 4) && IEUtils::CutValue(y, 4) == IEUtils::CutValue(other.y, 4);
}

CIEPosition2D& CIEPosition2D::operator*=(const double& factor)
{
  x *= factor;
  y *= factor;
  return *this;
}

bool CIEPosition2D::IsDefined() const { return !(x == 0.0 && y == 0.0); }

// ---- CIENamedPosition2D ----

CIENamedPosition2D::CIENamedPosition2D(qelv_text::CQelvStringT<wchar_t> name, double px, double py)
    : CIEPosition2D(px, py), m_name(std::move(name))
{
}

CIENamedPosition2D::CIENamedPosition2D(const CIENamedPosition2D& other)
    : CIEPosition2D(other), IIENameInterface(other), m_name(other.m_name)
{
}

CIENamedPosition2D& CIENamedPosition2D::operator=(const CIENamedPosition2D& other)
{
  CIEPosition2D::operator=(other);
  m_name = other.m_name;
  return *this;
}

bool CIENamedPosition2D::operator==(const CIENamedPosition2D& other) const
{
  // Compare receives a bare pointer, so the length test also tells apart names that differ only
  // after an embedded null character.
  return CIEPosition2D::operator==(other) && m_name.Compare(other.m_name.GetString()) == 0 &&
         m_name.GetLength() == other.m_name.GetLength();
}

// ---- CIEPosition3D ----

void CIEPosition3D::ShiftValues(const CIEPosition3D& origin, double sx, double sy, double sz, double)
{
  x = origin.x + sx * x;
  y = origin.y + sy * y;
  z = origin.z + sz * z;
}

CIEPosition3D& CIEPosition3D::operator*=(const double& factor)
{
  x *= factor;
  y *= factor;
  z *= factor;
  return *this;
}

bool CIEPosition3D::IsDefined() const { return !(x == 0.0 && y == 0.0 && (z == 0.0 || z == IECoords::kUndefined)); }

// ---- CIEStation ----

namespace {
bool SameText(const qelv_text::CQelvStringT<wchar_t>& a, const qelv_text::CQelvStringT<wchar_t>& b)
{
  return a.GetLength() == b.GetLength() && a.Compare(b.GetString()) == 0;
}
} // namespace

CIEStation::CIEStation(unsigned attributes, EIECSType csType) : m_attributes(attributes), m_csType(csType) {}

CIEStation::CIEStation(const CIEStation& other)
    : CIEPosition3D(other), IIENameInterface(other), m_attributes(other.m_attributes), m_csType(other.m_csType)
{
  Copy(other);
}

CIEStation& CIEStation::operator=(const CIEStation& other)
{
  if (this != &other) {
    CIEPosition3D::operator=(other);
    Copy(other);
  }
  return *this;
}

// Leaves the coordinates, attributes, coordinate-system type and scale factor as they are. Setting
// a position does not turn the two definedness flags back on; this does.
void CIEStation::reset()
{
  m_notes.Empty();
  m_timeStamps.Empty();
  m_name.Empty();
  m_id.Empty();
  m_geoidHeight = 0.0;
  m_bulge = 0.0;
  m_heightDefined = true;
  m_horizDefined = true;
}

void CIEStation::ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz, double unused)
{
  ShiftValues(origin, sx, sy, sz, unused);
  m_geoidHeight = origin.z + sz * m_geoidHeight;
}

bool CIEStation::operator==(const CIEStation& other) const
{
  return CIEPosition3D::operator==(other) && SameText(m_notes, other.m_notes) &&
         SameText(m_timeStamps, other.m_timeStamps) && SameText(m_name, other.m_name) &&
         m_attributes == other.m_attributes && IsHeightDefined() == other.IsHeightDefined() &&
         m_geoidHeight == other.m_geoidHeight && m_bulge == other.m_bulge;
}

void CIEStation::Copy(const CIEStation& other)
{
  if (this == &other)
    return;
  m_notes = other.m_notes;
  m_timeStamps = other.m_timeStamps;
  m_name = other.m_name;
  m_attributes = other.m_attributes;
  // Folds an undefined z of the source into the flag, so the copy stays without a height even if z
  // is set later. The comparison uses the same test, so this change of flag does not make the two
  // unequal.
  m_heightDefined = other.IsHeightDefined();
  m_horizDefined = other.IsHorizCoordsDefined();
  m_geoidHeight = other.m_geoidHeight;
  m_bulge = other.m_bulge;
  m_id = other.m_id;
  m_csType = other.m_csType;
  m_scaleFactor = other.m_scaleFactor;
}

void CIEStation::SetPosition(const CIEPosition3D& position)
{
  x = position.x;
  y = position.y;
  z = position.z;
}

void CIEStation::SetPosition(double px, double py, double pz, double geoidHeight)
{
  x = px;
  y = py;
  z = pz;
  m_geoidHeight = geoidHeight;
}

bool CIEStation::HasPointAttr(EPointAttrFlags flag) const
{
  // The flag is a bit number, not a mask: the constructor's default of 2 is bit 1, ATTR_KIND_1.
  // The remainder keeps the shift within 0 to 31.
  return (m_attributes & (1u << (static_cast<unsigned>(flag) % 32u))) != 0;
}

void CIEStation::AddPointAttr(EPointAttrFlags flag)
{
  m_attributes |= 1u << (static_cast<unsigned>(flag) % 32u);
  // Counts the kinds after the change. From the default 2, adding ATTR_KIND_3 gives 10 with two
  // kinds and is logged, while ATTR_FREE_5 gives 34 with one kind and is not.
  int kinds = 0;
  for (unsigned bit = 1; bit <= 4; ++bit)
    kinds += (m_attributes >> bit) & 1u;
  if (kinds != 1)
    qelv_err_log(".\\ieObjects\\IECoords", 445, "");
}

// ---- CIEOffsetStation ----

CIEOffsetStation::CIEOffsetStation(unsigned attributes, EIECSType csType) : CIEStation(attributes, csType) {}

CIEOffsetStation::CIEOffsetStation(const CIEOffsetStation& other) : CIEStation(other) { Copy(other); }

CIEOffsetStation& CIEOffsetStation::operator=(const CIEOffsetStation& other)
{
  if (this != &other) {
    // Picks this class's Copy, which hides the one in CIEStation; the base assignment then brings
    // the coordinates and survey data.
    Copy(other);
    CIEStation::operator=(other);
  }
  return *this;
}

void CIEOffsetStation::Copy(const CIEOffsetStation& other)
{
  if (this == &other)
    return;
  m_dOffset1 = other.m_dOffset1;
  m_sOffset1 = other.m_sOffset1;
  m_dOffset2 = other.m_dOffset2;
  m_sOffset2 = other.m_sOffset2;
  for (int i = 0; i < 9; ++i)
    m_dValues[i] = other.m_dValues[i];
}

// ---- IECoords ----

void IECoords::AssignKeepingName(CIEStation& target, const CIEStation& source)
{
  // A target named P1 keeps that name when it takes the data of an unnamed source, but becomes P2
  // when the source is named P2.
  if (target.GetName().IsEmpty() || !source.GetName().IsEmpty()) {
    target = source;
    return;
  }
  const qelv_text::CQelvStringT<wchar_t> name = target.GetName();
  target = source;
  target.SetName(name);
}
