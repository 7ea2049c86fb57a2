/*
 * Builds the PROJ objects of one coordinate system and chains those of two systems to convert a
 * triplet. Setup discards the old objects, then Build creates a native transformation, a shift to
 * WGS84 and, for some datums, a second NADCON shift. Convert asks both systems for a refusal, then
 * runs the source half and the target half, with WGS84 geocentric coordinates as the hand-over.
 * Inside each half the position is longitude, latitude (radians) and height, whatever the kind.
 */
#include "morvath/geodetic/CsCoordSys.h"

#include "morvath/geodetic/CsCatalogue.h"
#include "morvath/geodetic/CsGeoid.h"
#include "morvath/geodetic/CsSettings.h"
#include "morvath/geodetic/CsText.h"

#include <proj.h>

#include <cmath>

namespace qelv::csx {

namespace {

bool Finite3(const PJ_COORD& c)
{
  return std::isfinite(c.v[0]) && std::isfinite(c.v[1]) && std::isfinite(c.v[2]) && c.v[0] != HUGE_VAL;
}

bool Run(PJ* pj, PJ_DIRECTION direction, const double in[3], double out[3])
{
  // The error number stays on the object after a failure, so without the reset one bad point would
  // make later good ones fail.
  proj_errno_reset(pj);
  const PJ_COORD c = proj_trans(pj, direction, proj_coord(in[0], in[1], in[2], 0));
  if (proj_errno(pj) != 0 || !Finite3(c))
    return false;
  out[0] = c.v[0];
  out[1] = c.v[1];
  out[2] = c.v[2];
  return true;
}

} // namespace

CCsCoordSys::CCsCoordSys(CsKind kind) : m_kind(kind) {}

CCsCoordSys::~CCsCoordSys()
{
  Clear();
}

void CCsCoordSys::Clear()
{
  // The transformations go before the context they were created in. The names and the geoid
  // survive, so a setup can follow at once.
  if (m_native)
    proj_destroy(m_native);
  if (m_toWgs)
    proj_destroy(m_toWgs);
  if (m_toWgsNadcon)
    proj_destroy(m_toWgsNadcon);
  m_toWgsNadcon = nullptr;
  m_nadconReason.clear();
  if (m_ctx)
    proj_context_destroy(m_ctx);
  m_native = m_toWgs = nullptr;
  m_ctx = nullptr;
  m_set = false;
  m_brokenReason.clear();
}

bool CCsCoordSys::SetDatum(const std::wstring& datum)
{
  if (m_kind == CsKind::Grid)
    return false;
  // From here the former setup is gone: an unknown datum leaves the system unset, whereas the kind
  // check above leaves it untouched.
  Clear();
  m_datum = datum;
  m_projection.clear();
  return Build();
}

bool CCsCoordSys::SetGrid(const std::wstring& datum, const std::wstring& projection)
{
  if (m_kind != CsKind::Grid)
    return false;
  Clear();
  m_datum = datum;
  m_projection = projection;
  return Build();
}

bool CCsCoordSys::CopySetup(const CCsCoordSys& other)
{
  if (other.m_kind != m_kind || !other.m_set)
    return false;
  Clear();
  m_datum = other.m_datum;
  m_projection = other.m_projection;
  return Build();
}

bool CCsCoordSys::Build()
{
  const auto& catalogue = CCsCatalogue::Instance();
  const auto datum = catalogue.FindDatum(m_datum);
  if (!datum)
    return false;
  std::string native;
  std::wstring grid;
  if (m_kind == CsKind::Grid) {
    const auto onDatum = catalogue.ProjectionOnDatum(m_projection, m_datum);
    if (!onDatum)
      return false;
    grid = onDatum->Projection().def.grid;
    if (onDatum->IsPlain())
      native = "+proj=pipeline +step " + onDatum->EngineDefinition() + " +step +proj=axisswap +order=2,1";
    else
      m_brokenReason = L"no engine for the projection " + m_projection;
  } else if (m_kind == CsKind::Geodetic) {
    // PROJ works in longitude, latitude order, the triplet in latitude, longitude: (0.174533,
    // 0.872665) rad becomes (10, 50) degrees, then (50, 10).
    native = "+proj=pipeline +step +proj=unitconvert +xy_in=rad +xy_out=deg +step +proj=axisswap +order=2,1";
  } else {
    native = "+proj=cart " + EngineEllipsoid(datum->ellipsoid);
  }
  // Set before the engine is asked, so a system it cannot compute still counts as set up; Convert
  // then stops on the reason kept in m_brokenReason.
  m_set = true;
  if (!m_brokenReason.empty())
    return true;
  m_ctx = proj_context_create();
  proj_log_level(m_ctx, PJ_LOG_NONE);
  // Shift grids come from the installed data only, never fetched: a missing grid fails cleanly.
  proj_context_set_enable_network(m_ctx, 0);
  auto reason = [this](const std::wstring& what) {
    return what + L" of " + m_datum + L" " + m_projection + L" is not available (" +
           FromUtf8(proj_context_errno_string(m_ctx, proj_context_errno(m_ctx))) + L")";
  };
  m_native = proj_create(m_ctx, native.c_str());
  m_toWgs = m_native ? proj_create(m_ctx, EngineToWgs84(*datum, grid, false).c_str()) : nullptr;
  if (!m_native || !m_toWgs)
    m_brokenReason = reason(L"the datum shift or projection");
  // A projection's fixed grid takes precedence over NADCON. Both shifts are kept, so switching the
  // mode needs no new setup.
  if (datum->NadconCapable() && grid.empty()) {
    m_toWgsNadcon = proj_create(m_ctx, EngineToWgs84(*datum, grid, true).c_str());
    if (!m_toWgsNadcon)
      m_nadconReason = reason(L"the NADCON shift");
  }
  return true;
}

PJ* CCsCoordSys::Shift() const
{
  return m_toWgsNadcon && CCsCatalogue::Instance().NadconMode() ? m_toWgsNadcon : m_toWgs;
}

const std::wstring& CCsCoordSys::Refusal() const
{
  if (!m_brokenReason.empty())
    return m_brokenReason;
  static const std::wstring none;
  // A failed NADCON shift matters only while the mode is on; without this refusal Shift would
  // quietly fall back to m_toWgs.
  return !m_nadconReason.empty() && CCsCatalogue::Instance().NadconMode() ? m_nadconReason : none;
}

bool CCsCoordSys::ToWgs84(const double in[3], double xyz[3]) const
{
  std::lock_guard lock(m_lock);
  double geo[3];
  if (!Run(m_native, PJ_INV, in, geo))
    return false;
  // The geoid is looked up at the position on the system's own datum, hence before the shift,
  // which needs ellipsoidal heights. With an undulation of 45, a height of 100 becomes 145;
  // FromWgs84 takes the 45 off again after its shift.
  if (GeoidActive() && !m_geoid->EllipsoidalHeight(proj_todeg(geo[1]), proj_todeg(geo[0]), geo[2], geo[2]))
    return false;
  return Run(Shift(), PJ_FWD, geo, xyz);
}

bool CCsCoordSys::FromWgs84(const double xyz[3], double out[3]) const
{
  std::lock_guard lock(m_lock);
  double geo[3];
  if (!Run(Shift(), PJ_INV, xyz, geo))
    return false;
  if (GeoidActive() && !m_geoid->OrthometricHeight(proj_todeg(geo[1]), proj_todeg(geo[0]), geo[2], geo[2]))
    return false;
  return Run(m_native, PJ_FWD, geo, out);
}

bool CCsCoordSys::Convert(const double in[3], int mask, double out[3], const CCsCoordSys& target) const
{
  if (mask != 7 || !m_set || !target.m_set)
    return false;
  for (const CCsCoordSys* s : {this, &target})
    if (!s->Refusal().empty()) {
      Log(1, L"Conversion refused: " + s->Refusal());
      return false;
    }
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(in[i]))
      return false;
  // Working in locals leaves out untouched on failure and lets in and out be the same array.
  // ToWgs84 has released its lock before FromWgs84 takes one, so a system can even convert to
  // itself.
  double xyz[3], result[3];
  if (!ToWgs84(in, xyz) || !target.FromWgs84(xyz, result))
    return false;
  out[0] = result[0];
  out[1] = result[1];
  out[2] = result[2];
  return true;
}

} // namespace qelv::csx
