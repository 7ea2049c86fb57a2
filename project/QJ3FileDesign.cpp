// Drill patterns, cross-section profiles, alignments drawn from linework, and transmitter lookup.
#include "project/QJ3File.h"

#include "project/QJ3FileInternal.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "zentha/Conversions.h"

#include <algorithm>
#include <cwchar>

using namespace qjfile_detail;

namespace {

// Used when a caller of ConvertPolylineToRoad passes GEO_UNSET, and for each alignment made from
// selected points.
constexpr double kDefaultStationInterval = 3.048;

} // namespace

// --- Drill patterns ---

std::uint16_t CQJ3File::DrawUnusedPatternId(std::uint16_t given) const
{
  // The lambda answers whether an id is already taken by a pattern in the list; UnusedId uses it
  // to settle on a free one.
  return UnusedId(given, m_patterns.size(), [this](std::uint16_t id) {
    return std::any_of(m_patterns.begin(), m_patterns.end(), [id](const CQJ3HolePattern& p) { return p.Id() == id; });
  });
}

int CQJ3File::AddPattern(const CDrillPattern* pattern, std::uint16_t layer, std::uint16_t flags,
                         std::uint64_t creationTime, std::uint16_t id)
{
  if (!pattern)
    return 0;
  Lock lock(*this);
  // A creation time of 0 stands for now. The id is drawn before the new pattern is in the list, so
  // it is never compared with itself.
  m_patterns.emplace_back(*pattern, this, layer, flags, creationTime ? creationTime : NowJava(),
                          DrawUnusedPatternId(id));
  m_modified = 1;
  return 1;
}

int CQJ3File::SetPattern(std::uint16_t position, const CDrillPattern* pattern, std::uint16_t layer,
                         std::uint16_t flags, std::uint64_t creationTime, std::uint16_t id)
{
  if (position >= m_patterns.size() || !pattern)
    return 0;
  Lock lock(*this);
  const std::uint16_t oldId = m_patterns[position].Id();
  // A nonzero id is taken as given. With 0 a new one is drawn while the old pattern is still
  // listed, so the old id counts as in use.
  const std::uint16_t newId = id != 0 ? id : DrawUnusedPatternId(0);
  // Built in full before the slot is overwritten, so pattern may point at the very entry being
  // replaced, such as the one CurrentPattern returns.
  CQJ3HolePattern replacement(*pattern, this, layer, flags, creationTime ? creationTime : NowJava(), newId);
  // The current pattern is remembered by id, not position. Without this step, replacing it under a
  // new id would leave no pattern current.
  if (m_currentPatternId == oldId)
    m_currentPatternId = newId;
  m_patterns[position] = replacement;
  m_modified = 1;
  return 1;
}

int CQJ3File::RemovePattern(std::uint16_t position)
{
  if (position >= m_patterns.size())
    return 0;
  Lock lock(*this);
  // Later patterns move down one position. The current one is remembered by id, so it stays
  // current when a different pattern is removed.
  m_patterns.erase(m_patterns.begin() + position);
  m_modified = 1;
  return 1;
}

std::uint16_t CQJ3File::FindPattern(const wchar_t* name) const
{
  // The first match wins, ignoring case; a null name is compared as an empty one.
  for (std::size_t i = 0; i < m_patterns.size(); ++i)
    if (m_patterns[i].Name().CompareNoCase(name ? name : L"") == 0)
      return static_cast<std::uint16_t>(i);
  return qjfile_None16;
}

std::uint16_t CQJ3File::CurrentPatternIndex() const
{
  std::uint16_t found = qjfile_None16;
  for (std::size_t i = 0; i < m_patterns.size(); ++i)
    if (m_patterns[i].Id() == m_currentPatternId)
      found = static_cast<std::uint16_t>(i);
  return found;
}

CDrillPattern* CQJ3File::CurrentPattern()
{
  const std::uint16_t i = CurrentPatternIndex();
  // The pointer leads into the pattern list itself, so do not keep it once patterns are added or
  // removed.
  return i == qjfile_None16 ? nullptr : &m_patterns[i];
}

void CQJ3File::SetCurrentPatternIndex(std::uint16_t position)
{
  Lock lock(*this);
  // Starts from the present id, so a position out of range changes nothing, while qjfile_None16
  // clears the choice. The project is marked modified only if the id really differs.
  std::uint16_t id = m_currentPatternId;
  if (position == qjfile_None16)
    id = qjfile_None16;
  else if (position < m_patterns.size())
    id = m_patterns[position].Id();
  if (id != m_currentPatternId) {
    m_currentPatternId = id;
    m_modified = 1;
  }
}

// --- Profiles ---

bool CQJ3File::AddProfile(const CGeoTemplate& profile)
{
  Lock lock(*this);
  m_profiles.push_back(profile);
  return true;
}

bool CQJ3File::GetNthProfile(int n, CGeoTemplate& out) const
{
  // The cast turns a negative n into a very large number, so one comparison rejects both ends of
  // the range.
  if (static_cast<unsigned>(n) >= m_profiles.size())
    return false;
  out = m_profiles[static_cast<std::size_t>(n)];
  return true;
}

bool CQJ3File::SetNthProfile(int n, const CGeoTemplate& profile)
{
  if (static_cast<unsigned>(n) >= m_profiles.size())
    return false;
  Lock lock(*this);
  m_profiles[static_cast<std::size_t>(n)] = profile;
  return true;
}

bool CQJ3File::DeleteNthProfile(int n)
{
  // Compared as signed here, unlike in the two methods above, because -1 must get through: it
  // deletes all profiles. Other negative values return false.
  if (n >= static_cast<int>(m_profiles.size()))
    return false;
  Lock lock(*this);
  if (n == -1)
    m_profiles.clear();
  else if (n >= 0)
    m_profiles.erase(m_profiles.begin() + n);
  else
    return false;
  return true;
}

void CQJ3File::SetMRUProfile(const wchar_t* name)
{
  Lock lock(*this);
  for (std::size_t i = 0; i < m_profiles.size(); ++i) {
    if (m_profiles[i].Name() == (name ? name : L"")) {
      // Moves the found profile to the front and keeps the order of the others: with A, B, C, D
      // and i = 2 the result is C, A, B, D. An unknown name changes nothing.
      std::rotate(m_profiles.begin(), m_profiles.begin() + static_cast<std::ptrdiff_t>(i),
                  m_profiles.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return;
    }
  }
}

// --- Alignments from linework ---

// The road keeps a vertical point only beyond the one before it, so the repeated station where
// two segments meet (with the same elevation) is kept once.
void CQJ3File::ConvertPolylineToRoad(std::uint16_t layer, std::uint16_t pline, CGeoRoad* road, double stationInterval)
{
  if (!road || !HasPLine(layer, pline) || PL(layer, pline).vertices.empty())
    return;
  const qjfile_PLine& p = PL(layer, pline);
  const std::size_t n = p.vertices.size();
  road->SetPOBInfo(0.0, p.vertices[0].nez.north, p.vertices[0].nez.east,
                   stationInterval == GEO_UNSET ? kDefaultStationInterval : stationInterval, false);
  const bool closed = (p.flags & qjfile_PLClosed) != 0;
  double s = 0.0;
  for (std::size_t v = 0; v < n; ++v) {
    // An open polyline of n vertices has n - 1 segments. A closed one has n, and the modulo below
    // joins the last to the first: with n = 4, vertex 3 leads to (3 + 1) % 4 = 0.
    if (v == n - 1 && !closed)
      break;
    const qjfile_PLVertex& a = p.vertices[v];
    const qjfile_PLVertex& b = p.vertices[(v + 1) % n];
    double length;
    CGeoArc arc;
    // False means the segment has no arc, and it is then added as a straight line.
    if (GetPLineBulgeArc(layer, pline, static_cast<std::uint16_t>(v), arc)) {
      road->AddHorizontal(georoad_HorzArc, &arc);
      length = arc.GridArcLength();
    } else {
      CGeoLine line(a.nez, b.nez);
      road->AddHorizontal(georoad_HorzLine, &line);
      length = line.GridHDistance();
    }
    georoad_Error error{};
    road->AddVertical(georoad_VertPoint, s, a.nez.elev, 0.0, &error);
    // Stations add up horizontal lengths only. Segments of 10 and 5 give vertical points at 0 and
    // 10, then at 10 and 15.
    s += length;
    road->AddVertical(georoad_VertPoint, s, b.nez.elev, 0.0, &error);
  }
  road->RebuildGeometryCache();
}

CGeoRoad* CQJ3File::CreateAlignmentFromSelectedPoints()
{
  Lock lock(*this);
  if (m_selection.points.GetSize() == 0)
    return nullptr;
  auto* road = new (std::nothrow) CGeoRoad();
  if (!road)
    return nullptr;
  const geo_nee first = Pt(m_selection.pointLayers[0], m_selection.points[0]).nez;
  road->SetPOBInfo(0.0, first.north, first.east, kDefaultStationInterval, false);
  double s = 0.0;
  // Points are joined in the order of the selection, without closing back to the first. A single
  // point gives a road with only its starting point set.
  for (INT_PTR i = 0; i + 1 < m_selection.points.GetSize(); ++i) {
    const geo_nee& a = Pt(m_selection.pointLayers[i], m_selection.points[i]).nez;
    const geo_nee& b = Pt(m_selection.pointLayers[i + 1], m_selection.points[i + 1]).nez;
    CGeoLine line(a, b);
    road->AddHorizontal(georoad_HorzLine, &line);
    const double length = line.GridHDistance();
    georoad_Error error{};
    road->AddVertical(georoad_VertPoint, s, a.elev, 0.0, &error);
    road->AddVertical(georoad_VertPoint, s + length, b.elev, 0.0, &error);
    s += length;
  }
  road->RebuildGeometryCache();
  // The road is not kept by the project; the caller owns it and has to delete it.
  return road;
}

int CQJ3File::TransmitterOnChannel(unsigned channel) const
{
  return CSorvikTransmitterParams::TransmitterOnChannel(m_stations, channel);
}
