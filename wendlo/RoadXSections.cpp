#include "wendlo/RoadXSections.h"

#include "platform/brastel/Brastel.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"
#include "wendlo/RoadTextLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr const char* kSeparators = ", ";

// Whether every value is a finite number. The line reader takes "nan", "inf" and numbers beyond
// the range of a double as strtod does; such a value would end in the road's templates and turn
// the distances of the points after it in the template to NaN too, so its point or section is
// left out (and logged) and the reading goes on.
bool Finite(std::initializer_list<double> values, const char* what)
{
  for (double v : values) {
    if (!std::isfinite(v)) {
      qelv_err_log(__FILE__, __LINE__, what);
      return false;
    }
  }
  return true;
}

constexpr const char* kPointRefused =
    "Cross sections: a point holding a value that is no finite number is left out";
constexpr const char* kSectionRefused =
    "Cross sections: a section whose station is no finite number is left out";

// A template element of kind `type` with its two distances and name.
rd3def_TemplateElement Element(int type, double h, double v, const CString& name)
{
  rd3def_TemplateElement element;
  std::memset(&element, 0, sizeof element);
  element.type = static_cast<std::uint16_t>(type);
  element.flags = 3;
  element.params[0] = h;
  element.params[1] = v;
  const int n = std::min(name.GetLength(), 32);
  for (int i = 0; i < n; ++i)
    element.name[i] = static_cast<char16_t>(name[i] > 0xFFFF ? 0xFFFD : name[i]);
  return element;
}

bool IsCentre(const CRoadXSectionNode& p, const XSectionRules& rules)
{
  switch (rules.centre) {
  case XSectionRules::Centre::CodeBeginsWithD:
    return !p.m_code.IsEmpty() && p.m_code[0] == L'd';
  case XSectionRules::Centre::CodeSecondCharIsD:
    return p.m_code.GetLength() >= 2 && p.m_code[1] == L'D';
  case XSectionRules::Centre::OffsetAtLeast:
    return p.m_offset >= rules.centreOffset;
  }
  return false;
}

// Adds the points, from the centre outward, as the elements of one side's template. `outward`
// is the nudge of a repeated offset: +0.001 on the right, -0.001 on the left.
void AddSide(CGeoTemplate& side, const std::vector<const CRoadXSectionNode*>& points, double reference,
             double outward, const XSectionRules& rules)
{
  double previousOffset = GEO_UNSET;
  double n = GEO_UNSET;
  for (const CRoadXSectionNode* p : points) {
    if (p->m_offset == previousOffset && rules.nudgeRepeatedOffsets)
      n += outward;
    else
      n = p->m_offset;
    previousOffset = p->m_offset;
    if (rules.zeroOffsetFirstIsStep && side.NumberElements() == 0 && p->m_offset == 0.0) {
      side.AddElement(Element(geotemp_OffsetFromCL, 0.0, p->m_elevation, p->m_code));
      continue;
    }
    side.AddElement(Element(geotemp_HVDist, std::fabs(n) - side.HOffsetShoulder(),
                            p->m_elevation - side.VOffsetShoulder() - reference, p->m_code));
  }
}

} // namespace

CRoadXSectionNode::CRoadXSectionNode() : m_offset(GEO_UNSET), m_elevation(GEO_UNSET) {}

CRoadXSectionNode::CRoadXSectionNode(double offset, double elevation, const CString& code)
  : m_offset(offset), m_elevation(elevation), m_code(code.GetLength() > 32 ? code.Left(32) : code)
{
}

bool CRoadXSectionNode::operator==(const CRoadXSectionNode& other) const
{
  return m_offset == other.m_offset && m_elevation == other.m_elevation && m_code == other.m_code;
}

CRoadXSection::CRoadXSection() : m_station(GEO_UNSET) {}

CRoadXSection::CRoadXSection(double station) : m_station(station) {}

void CRoadXSection::Add(double offset, double elevation, const CString& code)
{
  m_points.emplace_back(offset, elevation, code);
}

void CRoadXSection::ConvertToRD3Templates(CGeoTemplate& left, CGeoTemplate& right, CGeoRoad* road,
                                          const XSectionRules& rules) const
{
  left.Reset();
  right.Reset();
  CString name;
  name.Format(L"%0.3f (L)", m_station);
  left.SetName(name);
  name.Format(L"%0.3f (R)", m_station);
  right.SetName(name);

  auto centre = std::find_if(m_points.begin(), m_points.end(),
                             [&](const CRoadXSectionNode& p) { return IsCentre(p, rules); });
  // The left side from the centre outward, the right side from the centre on.
  std::vector<const CRoadXSectionNode*> leftPoints;
  std::vector<const CRoadXSectionNode*> rightPoints;
  for (auto it = m_points.begin(); it != centre; ++it)
    leftPoints.insert(leftPoints.begin(), &*it);
  double reference = 0.0;
  if (centre != m_points.end()) {
    const CRoadXSectionNode& c = *centre;
    if (rules.referenceFromProfile) {
      reference = c.m_elevation;
      if (road) {
        CGeoRoadIterator iterator;
        iterator.Set(road);
        double elevation = GEO_UNSET, grade = GEO_UNSET;
        iterator.VerticalCurveDeltas(m_station, elevation, grade);
        if (elevation != GEO_UNSET)
          reference = elevation;
      }
    }
    if (c.m_offset > rules.stepThreshold) {
      // The centre point lies right of the centre line: the section's elevation at offset 0 on
      // the line from the last point before it. A section that starts right of the centre line
      // has no such point and takes the centre point's own elevation.
      double atZero = c.m_elevation;
      if (!leftPoints.empty()) {
        const CRoadXSectionNode& before = *leftPoints.front();
        if (c.m_offset != before.m_offset)
          atZero = before.m_elevation +
                   (c.m_elevation - before.m_elevation) * (0.0 - before.m_offset) / (c.m_offset - before.m_offset);
      }
      const double step = rules.referenceFromProfile ? atZero - reference : atZero;
      const rd3def_TemplateElement element = Element(geotemp_OffsetFromCL, 0.0, step, CString(L"0"));
      right.AddElement(element);
      left.AddElement(element);
    } else {
      leftPoints.insert(leftPoints.begin(), &c);
    }
    for (auto it = centre; it != m_points.end(); ++it)
      rightPoints.push_back(&*it);
  }
  AddSide(right, rightPoints, reference, 0.001, rules);
  AddSide(left, leftPoints, reference, -0.001, rules);
}

void CRoadXSections::ConvertToRD3(CGeoRoad* road) const
{
  if (!road)
    return;
  const XSectionRules rules = Rules();
  CGeoTemplate l, r, lp, rp, ln, rn;
  for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
    const auto next = std::next(it);
    const bool first = it == m_sections.begin();
    const bool last = next == m_sections.end();
    it->ConvertToRD3Templates(l, r, road, rules);
    if (!last)
      next->ConvertToRD3Templates(ln, rn, road, rules);
    const bool always = first || (rules.applyLastSection && last);
    if (always || !(l == lp) || !(l == ln)) {
      road->AddTemplate(&l);
      road->AddTemplateApplication(l.Name(), it->m_station, 1);
    }
    if (always || !(r == rp) || !(r == rn)) {
      road->AddTemplate(&r);
      road->AddTemplateApplication(r.Name(), it->m_station, 2);
    }
    lp = l;
    rp = r;
    l.Reset();
    r.Reset();
    ln.Reset();
    rn.Reset();
  }
}

// --- CLIP ".TRV": a header (naming TRV2 files), a skipped line, then blocks of a header line
// (station, number of points) and that many point lines (offset, elevation, code).
bool CCLIPXSections::ReadFromFile(const wchar_t* path)
{
  CRoadTextLines lines;
  if (!lines.Open(path))
    return false;
  std::string line;
  if (!lines.Next(line))
    return lines.Succeeded();
  if (line.substr(0, 32).find("TRV2") != std::string::npos)
    m_bTRV2 = true;
  if (!lines.Next(line))
    return lines.Succeeded();
  while (lines.Next(line)) {
    CRoadFieldCursor header(line);
    CRoadXSection section(header.Number());
    header.Skip(kSeparators);
    // The count as a whole number of points: anything below 1 gives no section, and a count
    // beyond the file's lines ends with the file.
    const double count = header.Number();
    if (!(count >= 1.0))
      continue;
    const long long wanted = count < 1e15 ? static_cast<long long>(count) : static_cast<long long>(1e15);
    long long read = 0;
    while (read < wanted && lines.Next(line)) {
      CRoadFieldCursor in(line);
      const double offset = in.Number();
      in.Skip(kSeparators);
      const double elevation = in.Number();
      in.Skip(kSeparators);
      if (Finite({offset, elevation}, kPointRefused))
        section.Add(offset, elevation, RoadCode(in.Rest()));
      ++read;
    }
    if (read < wanted)
      break;
    if (!Finite({section.m_station}, kSectionRefused))
      continue;
    section.m_points.unique();
    m_sections.push_back(std::move(section));
  }
  return lines.Succeeded();
}

XSectionRules CCLIPXSections::Rules() const
{
  return {m_bTRV2 ? XSectionRules::Centre::CodeBeginsWithD : XSectionRules::Centre::CodeSecondCharIsD,
          0.0, 0.0, true, true, false, false};
}

// --- InRoads ".SOE": one point a line (station, offset, elevation, code) on the lines that hold a
// full stop; a change of station closes the section.
bool CINROADXSections::ReadFromFile(const wchar_t* path)
{
  CRoadTextLines lines;
  if (!lines.Open(path))
    return false;
  static const char kFieldSeparators[] = {'\t', ' ', ',', static_cast<char>(160), '\0'};
  std::string line;
  bool open = false;
  CRoadXSection section;
  while (lines.Next(line)) {
    if (line.find('.') == std::string::npos)
      continue;
    CRoadFieldCursor in(line);
    in.Skip(kFieldSeparators);
    // The station field: kilometres and metres joined by '+', or a plain number.
    const char* fieldEnd = in.Position();
    while (*fieldEnd && !std::strchr(kFieldSeparators, *fieldEnd))
      ++fieldEnd;
    double station = in.Number();
    const char* plus = std::find(in.Position(), fieldEnd, '+');
    if (plus != fieldEnd) {
      in.MoveTo(plus);
      in.Skip("+");
      station = station * 1000.0 + in.Number();
    }
    in.Skip(kFieldSeparators);
    const double offset = in.Number();
    in.Skip(kFieldSeparators);
    const double elevation = in.Number();
    in.Skip(kFieldSeparators);
    const CString code = RoadCode(in.Rest());
    if (!Finite({station, offset, elevation}, kPointRefused))
      continue;
    if (open && station != section.m_station) {
      section.m_points.unique();
      m_sections.push_back(std::move(section));
      open = false;
    }
    if (!open) {
      section = CRoadXSection(station);
      open = true;
    }
    section.Add(offset, elevation, code);
  }
  if (open) {
    section.m_points.unique();
    m_sections.push_back(std::move(section));
  }
  return lines.Succeeded();
}

XSectionRules CINROADXSections::Rules() const
{
  return {XSectionRules::Centre::OffsetAtLeast, -0.001, 0.001, true, true, false, false};
}

// --- ISPOL ".SC1": one section a line (station, then offset, elevation and code per point) with
// decimal commas; '#' starts a comment line.
bool CISPOLXSections::ReadFromFile(const wchar_t* path)
{
  CRoadTextLines lines;
  if (!lines.Open(path))
    return false;
  std::string line;
  while (lines.Next(line)) {
    if (!line.empty() && line[0] == '#')
      continue;
    std::replace(line.begin(), line.end(), ',', '.');
    CRoadFieldCursor in(line);
    CRoadXSection section(in.Number());
    if (!Finite({section.m_station}, kSectionRefused))
      continue;
    for (;;) {
      in.Skip(" \t");
      if (in.AtEnd())
        break;
      bool readOffset = false, readElevation = false;
      const double offset = in.Number(&readOffset);
      const double elevation = in.Number(&readElevation);
      in.Skip(" \t");
      const char* start = in.Position();
      const char* end = start;
      while (*end && *end != ' ' && *end != '\t')
        ++end;
      in.MoveTo(end);
      if (!readOffset && !readElevation && start == end)
        break;
      if (Finite({offset, elevation}, kPointRefused))
        section.Add(offset, elevation, RoadCode(std::string(start, end)));
    }
    section.m_points.unique();
    // Points of equal offset end in the reverse of their order in the line.
    section.m_points.reverse();
    section.m_points.sort();
    m_sections.push_back(std::move(section));
  }
  return lines.Succeeded();
}

XSectionRules CISPOLXSections::Rules() const
{
  return {XSectionRules::Centre::OffsetAtLeast, 0.0, 0.0, false, false, true, true};
}
