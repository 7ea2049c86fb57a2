// Grade-model zones of the LandXML reader: the zone record's width and slope lists and merged
// station table, the zone list of one Zones element, and its resolution into road templates (one
// per station, one slope element per zone from the alignment outward, optional cut/fill).
#include "wendlo/XMLFile.h"

#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>

// Turns each zone's separate width and slope lists into one station table, then lines up the
// tables of all zones so road templates can be built from them. A zone collects entries in station
// order, has vertical distances turned into slopes, and merges its lists before InsertZoneInfo
// files a copy by priority number. Index 0 is the zone at the alignment, and a higher index lies
// further out. SetAdjacentZones must follow the last insertion, because it stores indexes that
// ExpandZoneArrayInfo relies on. Zones2Templates matches stations by exact equality, so it depends
// on that expansion having shared them between zones.
const wchar_t* XmlFileMessageText(int id);

// --- CXMLZoneInfo ---

void CXMLZoneInfo::Reset()
{
  m_startAdjacentZone = m_endAdjacentZone = -1;
  m_priority = -1;
  m_category.Empty();
  m_widths.clear();
  m_slopes.clear();
  m_stations.clear();
  m_slopeTypes.clear();
  m_staStart = m_staEnd = m_endWidth = m_endVertValue = GEO_UNSET;
}

// Keeps m_widths strictly ascending by station, which the lookup and the merge rely on. A repeat
// of the last station replaces its width, and an earlier station is dropped.
void CXMLZoneInfo::AddWidth(double station, double width)
{
  if (m_widths.empty() || station > m_widths.back().first)
    m_widths.emplace_back(station, width);
  else if (station == m_widths.back().first && m_widths.back().second != width)
    m_widths.back().second = width;
}

// Follows the same ordering rule as AddWidth. m_slopeTypes runs parallel to m_slopes, so each
// change here must touch both.
void CXMLZoneInfo::AddSlope(double station, double value, xml_zoneVertType type)
{
  if (m_slopes.empty() || station > m_slopes.back().first) {
    m_slopes.emplace_back(station, value);
    m_slopeTypes.push_back(type);
  } else if (station == m_slopes.back().first && m_slopes.back().second != value) {
    m_slopes.back().second = value;
    m_slopeTypes.back() = type;
  }
}

// Makes both lists end at the same station by repeating the last value of the shorter one. With
// widths to 100 and slopes to 80, the slope at 80 is added again at 100. Returns 0 if either list
// is empty.
int CXMLZoneInfo::RectifyEndingStations()
{
  if (m_widths.empty() || m_slopes.empty())
    return 0;
  if (m_slopes.back().first < m_widths.back().first) {
    double value = m_slopes.back().second;
    int type = m_slopeTypes.back();
    m_slopes.emplace_back(m_widths.back().first, value);
    m_slopeTypes.push_back(type);
  } else if (m_widths.back().first < m_slopes.back().first) {
    m_widths.emplace_back(m_slopes.back().first, m_widths.back().second);
  }
  return 1;
}

namespace {

double Interpolate(double s0, double v0, double s1, double v1, double s)
{
  return s1 == s0 ? v0 : v0 + (s - s0) * (v1 - v0) / (s1 - s0);
}

} // namespace

// Gives the width at a station, interpolated between its neighbours. Stations up to 1e-6 outside
// the list still count as inside; beyond that, width stays GEO_UNSET and the result is 0.
int CXMLZoneInfo::GetZoneWidth(double station, double& width) const
{
  width = GEO_UNSET;
  if (m_widths.empty() || station + 1e-6 < m_widths.front().first || station - 1e-6 > m_widths.back().first)
    return 0;
  // Stops at the first entry past the station, so i - 1 is the entry at or before it. Starting at
  // 1 keeps i - 1 valid for a list with one entry.
  std::size_t i = 1;
  while (i < m_widths.size() && !(m_widths[i].first > station))
    ++i;
  const auto& a = m_widths[i - 1];
  if (a.first == station)
    width = a.second;
  else if (i == m_widths.size())
    width = m_widths.back().second;
  else if (std::fabs(m_widths[i].first - a.first) < 1e-6)
    width = a.second;
  else
    width = Interpolate(a.first, a.second, m_widths[i].first, m_widths[i].second, station);
  return 1;
}

// Replaces each vertical distance by distance over width: -0.3 across a width of 3.0 becomes -0.1.
// It must run before ComputeStations, which empties the lists, and only once, since the types stay
// unchanged and a second call would divide again.
int CXMLZoneInfo::VertDist2Slopes()
{
  if (!RectifyEndingStations())
    return 0;
  for (std::size_t j = 0; j < m_slopes.size(); ++j) {
    if (m_slopeTypes[j] != xml_VertDistance)
      continue;
    double w = 0.0;
    GetZoneWidth(m_slopes[j].first, w);
    // A width under 1e-6 is stored as the slope itself, practically zero, which avoids dividing by
    // it.
    m_slopes[j].second = w < 1e-6 ? w : m_slopes[j].second / w;
  }
  return 1;
}

// Merges the two ordered lists into one table with a row for each distinct station, interpolating
// whichever value is missing. With widths 3 at 0 and 4 at 100, a slope entry at 50 gets width 3.5.
// Before a list's first entry, that first value is used.
void CXMLZoneInfo::ComputeStations()
{
  if (m_widths.empty() || m_slopes.empty() || !RectifyEndingStations())
    return;
  m_stations.clear();
  m_stations.reserve(m_widths.size() + m_slopes.size());
  std::size_t i = 0, j = 0;
  // Both lists end at the same station after rectifying, so they run out together and no tail is
  // left unmerged.
  while (i < m_widths.size() && j < m_slopes.size()) {
    double ws = m_widths[i].first, ss = m_slopes[j].first;
    if (ws == ss) {
      m_stations.push_back({ws, m_widths[i].second, m_slopes[j].second});
      ++i;
      ++j;
    } else if (ws < ss) {
      double slope = j > 0 ? Interpolate(m_slopes[j - 1].first, m_slopes[j - 1].second, ss, m_slopes[j].second, ws)
                           : m_slopes[j].second;
      m_stations.push_back({ws, m_widths[i].second, slope});
      ++i;
    } else {
      double width = i > 0 ? Interpolate(m_widths[i - 1].first, m_widths[i - 1].second, ws, m_widths[i].second, ss)
                           : m_widths[i].second;
      m_stations.push_back({ss, width, m_slopes[j].second});
      ++j;
    }
  }
  m_stations.shrink_to_fit();
  // The source lists are spent once merged; a second call finds them empty and leaves the table
  // alone.
  m_widths.clear();
  m_slopes.clear();
  m_slopeTypes.clear();
}

// --- The zone list ---

int CXMLFile::InsertZoneInfo()
{
  if (m_curZone.m_stations.empty())
    return -1;
  m_curZone.m_staStart = m_curZone.m_stations.front().station;
  m_curZone.m_staEnd = m_curZone.m_stations.back().station;
  CXMLZoneInfo zone;
  zone.m_priority = m_curZone.m_priority;
  zone.m_category = m_curZone.m_category;
  zone.m_side = m_curZone.m_side;
  zone.m_staStart = m_curZone.m_staStart;
  zone.m_staEnd = m_curZone.m_staEnd;
  zone.m_endWidth = m_curZone.m_endWidth;
  zone.m_endVertValue = m_curZone.m_endVertValue;
  zone.m_endVertType = m_curZone.m_endVertType;
  zone.m_stations = m_curZone.m_stations;
  // Searching for the first greater priority puts a zone after those of equal priority, so ties
  // keep their order of arrival.
  auto at = std::find_if(m_zones.begin(), m_zones.end(),
                         [&](const CXMLZoneInfo& z) { return z.m_priority > zone.m_priority; });
  at = m_zones.insert(at, std::move(zone));
  return static_cast<int>(at - m_zones.begin());
}

void CXMLFile::FreeZoneInfoArray()
{
  m_zones.clear();
}

// Two zones clash when they share a priority and a side, or share a priority while one has side 2,
// which stands for both sides. Priority 1 on sides 0 and 1 is accepted; adding priority 1 on side
// 2 is not. An empty list gives 0.
int CXMLFile::AreZonePrioritiesUnique()
{
  if (m_zones.empty())
    return 0;
  std::vector<std::pair<int, int>> pairs;
  for (const CXMLZoneInfo& z : m_zones)
    pairs.emplace_back(z.m_priority, z.m_side);
  // Sorting puts side 2 last within a priority, right after any zone it clashes with, so comparing
  // neighbours is enough.
  std::sort(pairs.begin(), pairs.end());
  for (std::size_t k = 1; k < pairs.size(); ++k) {
    const auto& a = pairs[k - 1];
    const auto& b = pairs[k];
    if (a.first == b.first && (a.second == b.second || a.second == 2 || b.second == 2))
      return 0;
  }
  return 1;
}

namespace {
bool Covers(const CXMLZoneInfo& z, double s)
{
  return z.m_staStart <= s && s <= z.m_staEnd;
}
} // namespace

// Finds, for each zone, the nearest zone inward that covers its start and the nearest that covers
// its end; -1 means none. m_enclosed marks zones with one inner neighbour along their whole
// length, letting the station lookup skip its search.
int CXMLFile::SetAdjacentZones()
{
  if (m_zones.empty())
    return 0;
  m_zones[0].m_startAdjacentZone = m_zones[0].m_endAdjacentZone = -1;
  m_zones[0].m_enclosed = 1;
  for (std::size_t i = 1; i < m_zones.size(); ++i) {
    CXMLZoneInfo& z = m_zones[i];
    z.m_startAdjacentZone = z.m_endAdjacentZone = -1;
    z.m_enclosed = 0;
    for (int j = static_cast<int>(i) - 1; j >= 0; --j) {
      if (z.m_startAdjacentZone < 0 && Covers(m_zones[static_cast<std::size_t>(j)], z.m_staStart))
        z.m_startAdjacentZone = j;
      if (z.m_endAdjacentZone < 0 && Covers(m_zones[static_cast<std::size_t>(j)], z.m_staEnd))
        z.m_endAdjacentZone = j;
      if (z.m_startAdjacentZone >= 0 && z.m_endAdjacentZone >= 0)
        break;
    }
    if (z.m_startAdjacentZone >= 0 && z.m_startAdjacentZone == z.m_endAdjacentZone) {
      z.m_enclosed = 1;
      // Zones between the neighbour and this one cover neither end, or they would have been
      // chosen. One can therefore only interrupt the neighbour by lying strictly inside the span.
      for (std::size_t k = static_cast<std::size_t>(z.m_startAdjacentZone); k < i; ++k)
        if (m_zones[k].m_staStart > z.m_staStart && m_zones[k].m_staEnd < z.m_staEnd)
          z.m_enclosed = 0;
    }
  }
  return 1;
}

// Returns the index of the nearest covering zone inward, or -1 for zone 0, which has none. A bad
// index, a station outside the zone or a gap gives -2, so callers test for a negative result.
int CXMLFile::GetAdjacentHigherPriorityZone(int zone, double station)
{
  int count = static_cast<int>(m_zones.size());
  if (zone < 0 || zone > count - 1)
    return -2;
  if (zone == 0)
    return -1;
  const CXMLZoneInfo& z = m_zones[static_cast<std::size_t>(zone)];
  if (!Covers(z, station))
    return -2;
  if (z.m_enclosed)
    return z.m_startAdjacentZone;
  for (int k = zone - 1; k >= 0; --k)
    if (Covers(m_zones[static_cast<std::size_t>(k)], station))
      return k;
  return -2;
}

// Mirror of the inward search: -1 marks the outermost zone, and -2 the other failures. It scans
// directly and does not need SetAdjacentZones.
int CXMLFile::GetAdjacentLowerPriorityZone(int zone, double station)
{
  int count = static_cast<int>(m_zones.size());
  if (zone < 0 || zone > count - 1)
    return -2;
  if (zone == count - 1)
    return -1;
  if (!Covers(m_zones[static_cast<std::size_t>(zone)], station))
    return -2;
  for (int k = zone + 1; k < count; ++k)
    if (Covers(m_zones[static_cast<std::size_t>(k)], station))
      return k;
  return -2;
}

// Reads both values from the merged table, with the same 1e-6 margin at the ends as GetZoneWidth.
// Failure leaves both outputs at GEO_UNSET.
int CXMLFile::GetZoneWidthAndSlope(DWORD zone, double station, double& width, double& slope)
{
  width = slope = GEO_UNSET;
  if (zone >= m_zones.size())
    return 0;
  const std::vector<xml_zoneStation>& t = m_zones[zone].m_stations;
  if (t.empty() || station + 1e-6 < t.front().station || station - 1e-6 > t.back().station)
    return 0;
  std::size_t i = 1;
  while (i < t.size() && !(t[i].station > station))
    ++i;
  const xml_zoneStation& a = t[i - 1];
  if (a.station == station || i == t.size()) {
    const xml_zoneStation& e = a.station == station ? a : t.back();
    width = e.width;
    slope = e.slope;
  } else if (std::fabs(t[i].station - a.station) < 1e-6) {
    width = t[i].width;
    slope = t[i].slope;
  } else {
    width = Interpolate(a.station, a.width, t[i].station, t[i].width, station);
    slope = Interpolate(a.station, a.slope, t[i].station, t[i].slope, station);
  }
  return 1;
}

namespace {

bool Holds(const CXMLZoneInfo& z, double s)
{
  for (const xml_zoneStation& e : z.m_stations)
    if (e.station == s)
      return true;
  return false;
}

} // namespace

// Passes stations outward and then inward between neighbouring zones, adding interpolated rows
// where one is missing. If zone 0 has rows at 0 and 100 and zone 1 at 0, 40 and 100, the inward
// pass gives zone 0 a row at 40. Nothing is done when the tables already agree.
void CXMLFile::ExpandZoneArrayInfo()
{
  if (m_zones.size() < 2 || CheckZoneElements() == 1)
    return;
  for (std::size_t i = 0; i + 1 < m_zones.size(); ++i) {
    // Entries appended to zone i earlier in this pass are walked too.
    for (std::size_t e = 0; e < m_zones[i].m_stations.size(); ++e) {
      double s = m_zones[i].m_stations[e].station;
      int f = GetAdjacentLowerPriorityZone(static_cast<int>(i), s);
      if (f < 0 || Holds(m_zones[static_cast<std::size_t>(f)], s))
        continue;
      double w = 0.0, g = 0.0;
      if (!GetZoneWidthAndSlope(static_cast<DWORD>(f), s, w, g))
        continue;
      // The receiving zone f is always further out than i, so this insertion and sort never
      // disturb the table being walked.
      auto& t = m_zones[static_cast<std::size_t>(f)].m_stations;
      t.push_back({s, w, g});
      std::stable_sort(t.begin(), t.end(),
                       [](const xml_zoneStation& a, const xml_zoneStation& b) { return a.station < b.station; });
    }
  }
  if (CheckZoneElements() == 1)
    return;
  // The unsigned index stops at 1, since zone 0 has no inner neighbour; the early size check
  // guarantees the start is at least 1.
  for (std::size_t j = m_zones.size() - 1; j >= 1; --j) {
    for (std::size_t e = 0; e < m_zones[j].m_stations.size(); ++e) {
      double s = m_zones[j].m_stations[e].station;
      int h = GetAdjacentHigherPriorityZone(static_cast<int>(j), s);
      if (h < 0 || Holds(m_zones[static_cast<std::size_t>(h)], s))
        continue;
      double w = 0.0, g = 0.0;
      if (!GetZoneWidthAndSlope(static_cast<DWORD>(h), s, w, g))
        continue;
      auto& t = m_zones[static_cast<std::size_t>(h)].m_stations;
      t.push_back({s, w, g});
      std::stable_sort(t.begin(), t.end(),
                       [](const xml_zoneStation& a, const xml_zoneStation& b) { return a.station < b.station; });
    }
  }
}

// Returns 1 only if every zone has exactly the same stations in the same order, compared without
// tolerance.
int CXMLFile::CheckZoneElements()
{
  if (m_zones.empty())
    return 0;
  const auto& first = m_zones[0].m_stations;
  for (const CXMLZoneInfo& z : m_zones) {
    if (z.m_stations.size() != first.size())
      return 0;
    for (std::size_t k = 0; k < first.size(); ++k)
      if (z.m_stations[k].station != first[k].station)
        return 0;
  }
  return 1;
}

// The first covering range wins. Both ends are inclusive, so a station shared by two ranges takes
// the earlier record.
int CXMLFile::GetCutFillSlope(double station, double& cut, double& fill)
{
  cut = fill = GEO_UNSET;
  for (const xml_cfSlope& r : m_cfSlopes) {
    if (r.staStart <= station && station <= r.staEnd) {
      cut = r.cutSlope;
      fill = r.fillSlope;
      return 1;
    }
  }
  return 0;
}

// Zone 0 alone decides which templates exist and which side they serve; the other zones only add
// elements to them. Returns 0 without zones or a grade road.
int CXMLFile::Zones2Templates()
{
  if (m_zones.empty() || !m_gradeRoad)
    return 0;
  CGeoRoad* road = m_gradeRoad;
  int side = m_zones[0].m_side;
  const wchar_t* letter = side == 0 ? L"R" : side == 1 ? L"L" : side == 2 ? L"B" : L"";
  // Templates already on the road come first, so the numbers kept in the list are offset by this
  // count.
  int base = road->NumberTemplates();
  struct Entry {
    double station;
    int number;
  };
  std::vector<Entry> list;
  const char16_t space[2] = {u' ', 0};
  int added = 0;
  for (const xml_zoneStation& e : m_zones[0].m_stations) {
    CGeoTemplate t;
    CString name;
    name.Format(L"%.2lf_%s", e.station / m_linearFactor, letter);
    t.SetName(name);
    // The table holds slopes as ratios while the element takes an angle: 0.1 becomes about 0.0997
    // radians.
    double grade[2] = {std::atan(e.slope), e.width};
    t.AddElement(geotemp_Grade, grade);
    t.AddElement(geotemp_Feature, space);
    road->AddTemplate(&t);
    if (side == 0 || side == 2)
      road->AddTemplateApplication(name, e.station, 2);
    if (side == 1 || side == 2)
      road->AddTemplateApplication(name, e.station, 1);
    list.push_back({e.station, added++});
  }
  // Working in index order adds each zone's grade after those nearer the alignment. Changing this
  // order would change the cross-section.
  for (std::size_t i = 1; i < m_zones.size(); ++i) {
    for (const xml_zoneStation& e : m_zones[i].m_stations) {
      auto it = std::lower_bound(list.begin(), list.end(), e.station,
                                 [](const Entry& a, double s) { return a.station < s; });
      // A station zone 0 lacks has no template, so its row is skipped.
      if (it == list.end() || it->station != e.station)
        continue;
      CGeoTemplate t;
      if (!road->GetNthTemplate(it->number + base, &t))
        continue;
      double grade[2] = {std::atan(e.slope), e.width};
      t.AddElement(geotemp_Grade, grade);
      t.AddElement(geotemp_Feature, space);
      road->SetNthTemplate(it->number + base, &t);
    }
  }
  // Runs after all zones so that the side slope follows the last grade. A station outside every
  // range is logged as a warning and still gets a side slope element, with both slopes zero.
  if (!m_cfSlopes.empty()) {
    for (const Entry& entry : list) {
      double cut = 0.0, fill = 0.0;
      if (!GetCutFillSlope(entry.station, cut, fill)) {
        cut = fill = 0.0;
        CString text;
        text.Format(XmlFileMessageText(25065), entry.station, road->Name().GetString());
        WriteToLog(xmlfile_Warning, text.GetString(), 0, 1);
      }
      CGeoTemplate t;
      if (!road->GetNthTemplate(entry.number + base, &t))
        continue;
      double cf[3] = {std::atan(cut), std::atan(fill), 0.0};
      t.AddElement(geotemp_SideSlope, cf);
      road->SetNthTemplate(entry.number + base, &t);
    }
  }
  return 1;
}
