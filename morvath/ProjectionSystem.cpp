/*
 * Binds a catalogue projection to a datum and answers name, origin, scale and conversion queries
 * from that pair. Setup resolves aliases, finds the projection, then finds it on the datum, and
 * keeps the results once a grid system has accepted them; without them the queries give empty
 * texts, 0 or a scale of 1. The NADCON mode is a single static value mirrored in the catalogue, so
 * setting up or resetting one system changes it for all of them.
 */
#include "morvath/ProjectionSystem.h"

#include "morvath/geodetic/CsCatalogue.h"
#include "morvath/geodetic/CsCoordSys.h"

#include <cwchar>
#include <numbers>

namespace jp_Calvoro {

using qelv::csx::CCsCatalogue;
using qelv::csx::CCsCoordSys;
using qelv::csx::CsKind;

namespace {

constexpr double kDegToRad = 0.017453292519943295;
const wchar_t kNadconSuffix[] = L"(NADCON)";

CString CatalogueProjectionName(const CString& projection)
{
  static const std::pair<const wchar_t*, const wchar_t*> aliases[] = {
      {L"RDTRANS", L"NETHERLANDS-RDTRANS"},
      {L"RDTRANS2004", L"NETHERLANDS-RDTRANS2004"},
      {L"LB72", L"BELGIUM-LB72"},
      {L"OSTN02", L"UKO-OSTN02"},
  };
  // The match is exact and case-sensitive; a name outside the table goes to the catalogue as
  // given.
  for (const auto& [alias, name] : aliases)
    if (std::wcscmp(projection.GetString(), alias) == 0)
      return CString(name);
  return projection;
}

CString CatalogueDatumName(const CString& datum)
{
  if (datum == CString(L"NAD83"))
    return CString(L"NAD83(CORS96)");
  if (datum.IsEmpty())
    return CString(L"WGS84");
  return datum;
}

} // namespace

int CProjectionSystem::m_nadconMode = 0;

CProjectionSystem::CProjectionSystem() = default;

CProjectionSystem::CProjectionSystem(const CString& projection, const CString& datum)
{
  SetProjection(projection, datum);
}

void CProjectionSystem::SetNADCONMode(int on)
{
  m_nadconMode = on;
  CCsCatalogue::Instance().SetNadconMode(on != 0);
}

int CProjectionSystem::SetProjection(const CString& projection, const CString& datum)
{
  // The NADCON mode is the whole process's: a setup refused below keeps the mode the systems in
  // use convert with, as a successful one alone sets it.
  const int mode = m_nadconMode;
  // Reset switches the mode off for the whole process, so the saved value is put back before any
  // of the lookups below can fail.
  Reset();
  SetNADCONMode(mode);
  const CString catalogueName = CatalogueProjectionName(projection);
  CString datumName = CatalogueDatumName(datum);
  auto& catalogue = CCsCatalogue::Instance();
  auto entry = catalogue.FindProjection(catalogueName.GetString());
  if (!entry)
    return 0;
  // The suffix is cut where it stands, so that datum names holding parentheses of their own
  // ("NAD83(HARN)(NADCON)") keep them.
  const int suffix = datumName.Find(kNadconSuffix);
  const bool nadcon = suffix >= 0;
  // The remaining name is resolved once more, because the suffix kept an alias from matching the
  // first time: "NAD83(NADCON)" is cut to "NAD83" and then becomes "NAD83(CORS96)", while
  // "(NADCON)" alone ends up as "WGS84".
  if (nadcon)
    datumName = CatalogueDatumName(datumName.Left(suffix));
  auto onDatum = catalogue.ProjectionOnDatum(entry->def.id, datumName.GetString());
  if (!onDatum)
    return 0;
  auto grid = std::make_unique<CCsCoordSys>(CsKind::Grid);
  // The members are filled after the engine accepts the pair, so a refused setup leaves m_entry
  // and m_onDatum empty, as Reset left them.
  if (grid->SetGrid(onDatum->Datum().def.name, entry->def.id)) {
    m_cs = std::move(grid);
    m_entry = std::move(entry);
    m_onDatum = std::move(onDatum);
    m_valid = 1;
    SetNADCONMode(nadcon ? 1 : 0);
  }
  return m_valid;
}

CString CProjectionSystem::GetProjectionID() const
{
  return m_entry ? CString(m_entry->def.id.c_str()) : CString();
}

CString CProjectionSystem::GetProjectionName() const
{
  return m_entry ? CString(m_entry->def.name.c_str()) : CString();
}

CString CProjectionSystem::PlainDatumName() const
{
  return m_onDatum ? CString(m_onDatum->Datum().def.name.c_str()) : CString();
}

CString CProjectionSystem::GetDatumName() const
{
  CString name = PlainDatumName();
  // The suffix follows the process-wide mode, not a choice kept by this object. SetProjection
  // reads it back, so handing this name on preserves the mode.
  if (m_onDatum && m_nadconMode)
    name += kNadconSuffix;
  return name;
}

CString CProjectionSystem::GetEllipsoidName() const
{
  return m_onDatum ? CString(m_onDatum->Datum().ellipsoid.name.c_str()) : CString();
}

int CProjectionSystem::GetEllipsoid(wchar_t* name, double& first, double& second) const
{
  if (!m_onDatum)
    return 0;
  const auto& e = m_onDatum->Datum().ellipsoid;
  if (name) {
    // The buffer must hold 64 characters. wcsncpy adds no terminator to a name of 63 characters or
    // more, so the last place is closed by hand.
    std::wcsncpy(name, e.name.c_str(), 63);
    name[63] = L'\0';
  }
  first = e.a;
  second = e.rf;
  return 1;
}

int CProjectionSystem::GetDatum(CString& name, double* shifts, double* rotations, double& scale,
                                CString* ellipsoid) const
{
  if (!m_onDatum)
    return 0;
  const auto& d = m_onDatum->Datum();
  name = d.def.name.c_str();
  for (int i = 0; i < 3; ++i) {
    if (shifts)
      shifts[i] = d.def.shifts[i];
    if (rotations)
      rotations[i] = d.def.rotations[i];
  }
  scale = d.def.scale;
  if (ellipsoid)
    *ellipsoid = d.ellipsoid.name.c_str();
  return 1;
}

double CProjectionSystem::OriginEast() const
{
  return m_onDatum ? m_onDatum->FalseEasting() : 0.0;
}

double CProjectionSystem::OriginNorth() const
{
  return m_onDatum ? m_onDatum->FalseNorthing() : 0.0;
}

double CProjectionSystem::OriginLat() const
{
  return m_onDatum ? m_onDatum->OriginLatitude() * kDegToRad : 0.0;
}

double CProjectionSystem::OriginLon() const
{
  return m_onDatum ? m_onDatum->OriginLongitude() * kDegToRad : 0.0;
}

double CProjectionSystem::HorizontalScale() const
{
  return m_onDatum ? m_onDatum->ScaleFactor() : 1.0;
}

double CProjectionSystem::Convergence() const
{
  return m_onDatum ? m_onDatum->Convergence() : 0.0;
}

double CProjectionSystem::GetAvgGridScale(double north, double east, double height) const
{
  double scale = 1.0;
  if (!m_onDatum)
    return 1.0;
  const int code = m_onDatum->ScaleAtGrid(north, east, height, scale);
  // Code 1 and negative codes count as no result; with other codes the value written to scale
  // stands.
  return code == 1 || code < 0 ? 1.0 : scale;
}

double CProjectionSystem::GetAvgBLHScale(double lat, double lon, double height) const
{
  double scale = 1.0;
  if (!m_onDatum)
    return 1.0;
  const int code = m_onDatum->ScaleAtGeodetic(lat, lon, height, scale);
  return code == 1 || code < 0 ? 1.0 : scale;
}

int CProjectionSystem::SetGeoid(qelv::csx::CCsGeoid* geoid)
{
  // The engine system lets go of the former geoid before the base class takes the new one, so it
  // is not left attached to one already replaced.
  if (m_cs) {
    m_cs->SetUseGeoid(false);
    m_cs->DetachGeoid();
  }
  CCoordSystem::SetGeoid(geoid);
  if (m_cs) {
    if (geoid)
      m_cs->AttachGeoid(geoid);
    m_cs->SetUseGeoid(true);
  }
  return 1;
}

CCoordSystem* CProjectionSystem::LocalDatumBLHCs() const
{
  return new CDatumBLHSystem(PlainDatumName());
}

CCoordSystem* CProjectionSystem::LocalDatumXYZCs() const
{
  return new CDatumXYZSystem(PlainDatumName());
}

int CProjectionSystem::Convert(const double* in, double* out, const CCoordSystem& target) const
{
  return ConvertOutside(in, out, target);
}

void CProjectionSystem::Copy(const CCoordSystem& other)
{
  if (&other == this)
    return;
  CCoordSystem::Copy(other);
  const auto* source = dynamic_cast<const CProjectionSystem*>(&other);
  if (source && source->IsValid()) {
    // The copy is set up anew by name. The datum name is fetched before SetProjection resets the
    // mode, so its suffix carries the mode across. The geoid comes last, as it can be attached
    // only once m_cs exists.
    SetProjection(source->GetProjectionID(), source->GetDatumName());
    SetGeoid(source->Geoid());
  } else {
    // The members are dropped one by one because Reset would also switch off the NADCON mode that
    // other systems convert with.
    m_cs.reset();
    m_onDatum.reset();
    m_entry.reset();
    m_valid = 0;
  }
}

CCoordSystem* CProjectionSystem::Clone() const
{
  auto* clone = new CProjectionSystem();
  clone->Copy(*this);
  return clone;
}

void CProjectionSystem::Reset()
{
  CCoordSystem::Reset();
  SetNADCONMode(0);
  m_onDatum.reset();
  m_entry.reset();
}

} // namespace jp_Calvoro
