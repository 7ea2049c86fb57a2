/*
 * Wraps a geodetic-layer coordinate system so that a datum can be chosen by name and triplets
 * converted between two wrappers. SetDatum looks the name up in the catalogue and, on success,
 * keeps both a conversion object of its own and the shared catalogue entry; the getters read the
 * entry, while Convert runs through the conversion object. The geodetic and geocentric classes
 * differ in the kind they request. Reset precedes each lookup, so a failed SetDatum leaves an
 * empty wrapper, not the former datum.
 */
#include "morvath/CoordSystem.h"

#include "morvath/geodetic/CsCatalogue.h"
#include "morvath/geodetic/CsCoordSys.h"

#include <cwchar>

namespace jp_Calvoro {

using qelv::csx::CCsCatalogue;
using qelv::csx::CCsCoordSys;
using qelv::csx::CsKind;

CCoordSystem::CCoordSystem() = default;

CCoordSystem::~CCoordSystem() = default;

void CCoordSystem::Copy(const CCoordSystem& other)
{
  m_valid = other.m_valid;
  m_geoid = other.m_geoid;
}

int CCoordSystem::SetGeoid(qelv::csx::CCsGeoid* geoid)
{
  m_geoid = geoid;
  return 1;
}

void CCoordSystem::Reset()
{
  m_valid = 0;
  m_geoid = nullptr;
  m_cs.reset();
}

int CCoordSystem::Convert(const double*, double*, const CCoordSystem&) const
{
  return 0;
}

// Lives in the base class because a derived class could not reach the protected m_cs of a target
// passed as a plain CCoordSystem. If either side has no conversion object, the result is 0 and out
// stays untouched.
int CCoordSystem::ConvertOutside(const double* in, double* out, const CCoordSystem& target) const
{
  if (!in || !out || !m_cs || !target.m_cs)
    return 0;
  return m_cs->Convert(in, 7, out, *target.m_cs) ? 1 : 0;
}

// -----------------------------------------------------------------------------------------------

CDatumSystem::CDatumSystem(const CString&) {}

CString CDatumSystem::GetDatumName() const
{
  return m_datum ? CString(m_datum->def.name.c_str()) : CString();
}

CString CDatumSystem::GetEllipsoidName() const
{
  return m_datum ? CString(m_datum->ellipsoid.name.c_str()) : CString();
}

int CDatumSystem::GetEllipsoid(wchar_t* name, double& first, double& second) const
{
  if (!m_datum)
    return 0;
  if (name) {
    std::wcsncpy(name, m_datum->ellipsoid.name.c_str(), 63);
    // wcsncpy adds no terminator when the name fills all 63 places.
    name[63] = L'\0';
  }
  first = m_datum->ellipsoid.a;
  second = m_datum->ellipsoid.rf;
  return 1;
}

int CDatumSystem::GetDatum(CString& name, double* shifts, double* rotations, double& scale,
                           CString* ellipsoid) const
{
  if (!m_datum)
    return 0;
  name = m_datum->def.name.c_str();
  for (int i = 0; i < 3; ++i) {
    if (shifts)
      shifts[i] = m_datum->def.shifts[i];
    if (rotations)
      rotations[i] = m_datum->def.rotations[i];
  }
  scale = m_datum->def.scale;
  if (ellipsoid)
    *ellipsoid = m_datum->ellipsoid.name.c_str();
  return 1;
}

int CDatumSystem::Convert(const double* in, double* out, const CCoordSystem& target) const
{
  return ConvertOutside(in, out, target);
}

void CDatumSystem::Reset()
{
  CCoordSystem::Reset();
  m_datum.reset();
}

// -----------------------------------------------------------------------------------------------

namespace {

int SetDatumOf(CsKind kind, const CString& name, std::unique_ptr<CCsCoordSys>& cs,
               std::shared_ptr<const qelv::csx::CCsDatum>& datum)
{
  if (name.IsEmpty())
    return 0;
  auto entry = CCsCatalogue::Instance().FindDatum(name.GetString());
  if (!entry)
    return 0;
  // Built in a local first: cs and datum are written only once both the lookup and the setup have
  // succeeded.
  auto object = std::make_unique<CCsCoordSys>(kind);
  if (!object->SetDatum(entry->def.name))
    return 0;
  cs = std::move(object);
  datum = std::move(entry);
  return 1;
}

} // namespace

CDatumBLHSystem::CDatumBLHSystem(const CString& name) : CDatumSystem(name)
{
  // The base constructor ignores the name, since a virtual call made there would not reach this
  // override.
  SetDatum(name);
}

int CDatumBLHSystem::SetDatum(const CString& name)
{
  // This also drops the geoid pointer, so SetGeoid has to come after SetDatum.
  Reset();
  m_valid = SetDatumOf(CsKind::Geodetic, name, m_cs, m_datum);
  return m_valid;
}

void CDatumBLHSystem::Copy(const CCoordSystem& other)
{
  // Without this test the reset below would destroy the source's own conversion object.
  if (&other == this)
    return;
  CCoordSystem::Copy(other);
  const auto* source = dynamic_cast<const CDatumBLHSystem*>(&other);
  m_cs.reset();
  m_datum.reset();
  if (source && source->m_cs) {
    // A fresh object keeps ownership single; the catalogue entry is const and can be shared.
    m_cs = std::make_unique<CCsCoordSys>(CsKind::Geodetic);
    m_cs->CopySetup(*source->m_cs);
    m_datum = source->m_datum;
  }
}

CCoordSystem* CDatumBLHSystem::Clone() const
{
  // Handed back as a raw pointer that the caller must delete.
  auto* clone = new CDatumBLHSystem(CString());
  clone->Copy(*this);
  return clone;
}

CDatumXYZSystem::CDatumXYZSystem(const CString& name) : CDatumSystem(name)
{
  SetDatum(name);
}

int CDatumXYZSystem::SetDatum(const CString& name)
{
  Reset();
  m_valid = SetDatumOf(CsKind::Geocentric, name, m_cs, m_datum);
  return m_valid;
}

void CDatumXYZSystem::Copy(const CCoordSystem& other)
{
  if (&other == this)
    return;
  CCoordSystem::Copy(other);
  const auto* source = dynamic_cast<const CDatumXYZSystem*>(&other);
  m_cs.reset();
  m_datum.reset();
  if (source && source->m_cs) {
    m_cs = std::make_unique<CCsCoordSys>(CsKind::Geocentric);
    m_cs->CopySetup(*source->m_cs);
    m_datum = source->m_datum;
  }
}

CCoordSystem* CDatumXYZSystem::Clone() const
{
  auto* clone = new CDatumXYZSystem(CString());
  clone->Copy(*this);
  return clone;
}

} // namespace jp_Calvoro
