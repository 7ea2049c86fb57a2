// Grade surfaces: the zones beside an alignment become one road template per station and side,
// placed by cross-sections in a new cross-section set of the alignment. Values a zone does not
// give at a station are interpolated from the stations before and after it; templates that come
// out equal on both sides of a station are merged into one.
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "ravenda/Importers/LandXMLImporter.h"

#include <algorithm>

namespace {

using ZText = qelv_text::CQelvStringT<wchar_t>;
using Entry = CLandXMLImporter::TSegmentInfo;
using Zone = CLandXMLImporter::ZoneList;

// Reads the number without converting units. Stations and widths of a zone therefore stay in the
// file's unit until BuildZoneTemplates turns them into metres.
double Plain(const ZText& text)
{
  return IEUtils::StringToDouble(text);
}

// With 0 the vertical value is a percentage of the width, with 1 a height difference. A missing
// type counts as 1 here; callers that must tell it apart test for the empty text and use 2.
int VertTypeOf(const ZText& text)
{
  return text == L"slope" ? 0 : 1;
}

// Holds a place at a station where the zone itself says nothing. Width and vertical value are left
// for ComputeWidths and ComputeVerticals to fill in from the neighbours.
Entry Filler(double station)
{
  Entry filler;
  filler.dStation = station;
  filler.nRole = 3;
  filler.nVertType = 2;
  return filler;
}

// Whether the zone has an entry at the station, compared to the millimetre.
bool HasStation(const Zone& zone, double station)
{
  // Both sides are cut to three decimals, so 12.3451 and 12.3453 count as one station and no
  // second entry is made for them.
  const double key = IEUtils::CutValue(station, 3);
  return std::any_of(zone.begin(), zone.end(),
                     [key](const Entry& entry) { return IEUtils::CutValue(entry.dStation, 3) == key; });
}

// Inserts the entry before the first entry of a greater station.
void InsertInOrder(Zone& zone, const Entry& entry)
{
  // An entry with no greater station after it goes to the end, and one with an equal station goes
  // behind its equals. The interpolation and the use of zone.back() as the zone's end rely on this
  // order.
  const auto at = std::find_if(zone.begin(), zone.end(),
                               [&entry](const Entry& other) { return other.dStation > entry.dStation; });
  zone.insert(at, entry);
}

// Two equal stations give the first value, which avoids a division by zero.
double Interpolate(double from, double to, double s, double sFrom, double sTo)
{
  return sTo == sFrom ? from : from + (to - from) * (s - sFrom) / (sTo - sFrom);
}

// Fills the gaps between entries whose width is set. With width 3 at station 0, nothing at 50 and
// 5 at 100, the entry at 50 gets 4. Entry i is the one the walk starts from each time and is taken
// as known.
void ComputeWidths(Zone& zone)
{
  const std::size_t n = zone.size();
  std::size_t i = 0;
  while (i + 1 < n) {
    if (zone[i + 1].bWidthSet) {
      ++i;
      continue;
    }
    const Entry& c = zone[i];
    std::size_t next = i + 1;
    while (next < n && !zone[next].bWidthSet)
      ++next;
    const bool known = next < n;
    const std::size_t last = known ? next : n - 1;
    // With no set width further on, both ends of the interpolation are the same, so the last known
    // width is held to the end of the zone.
    const double widthN = known ? zone[last].dWidth : c.dWidth;
    const double sC = c.dStation;
    const double wC = c.dWidth;
    const double sN = zone[last].dStation;
    for (std::size_t k = i + 1; k <= last; ++k) {
      // When the gap ends at a set width, that entry is the target and must keep its own value;
      // without one, the last entry is filled as well.
      if (k == last && known)
        break;
      zone[k].dWidth = Interpolate(wC, widthN, zone[k].dStation, sC, sN);
      zone[k].bWidthSet = true;
    }
    i = last;
  }
}

void ComputeVerticals(Zone& zone)
{
  if (zone.empty())
    return;
  std::size_t p = 0;
  for (std::size_t b = 1; b < zone.size(); ++b) {
    Entry& entry = zone[b];
    if (entry.bVertSet) {
      if (entry.nVertType == 2)
        return;
      entry.dVertDelta = entry.nVertType == 1 ? entry.dVertValue : entry.dVertValue * entry.dWidth / 100.0;
      p = b;
      continue;
    }
    std::size_t next = b + 1;
    while (next < zone.size() && !zone[next].bVertSet)
      ++next;
    if (next == zone.size())
      return; // nothing to interpolate towards: the entries keep no vertical value
    const Entry& from = zone[p];
    const Entry& to = zone[next];
    // Every entry of the gap is filled between the same two ends, and the type of the entry before
    // the gap decides how.
    for (std::size_t k = b; k < next; ++k) {
      Entry& filled = zone[k];
      const double t = to.dStation == from.dStation ? 0.0
                                                     : (filled.dStation - from.dStation) / (to.dStation - from.dStation);
      if (from.nVertType == 0) {
        // Heights are interpolated, not percentages, because the width may change too. From 2
        // percent of width 4 (0.08) to 4 percent of width 6 (0.24), the middle is 0.16; at width 5
        // that is 3.2 percent.
        const double g = from.dVertValue * from.dWidth / 100.0;
        const double h = to.dVertValue * to.dWidth / 100.0;
        filled.dVertDelta = g + (h - g) * t;
        filled.dVertValue = filled.dWidth == 0.0 ? 0.0 : filled.dVertDelta / filled.dWidth * 100.0;
        filled.nVertType = 0;
      } else {
        filled.dVertDelta = filled.dVertValue = from.dVertValue + (to.dVertValue - from.dVertValue) * t;
        filled.nVertType = 1;
      }
      filled.bVertSet = true;
    }
    // The loop's increment then lands on the set entry that closed the gap, which gets its own
    // delta and becomes the next starting point.
    b = next - 1;
    p = b;
  }
}

} // namespace

// The list keeps the order of discovery and is not sorted; InsertZoneStation puts each station in
// its right place. It is shared by the sides of one grade surface and cleared for the next.
void CLandXMLImporter::NoteZoneStation(double station)
{
  if (std::find(m_lstZoneStations.begin(), m_lstZoneStations.end(), station) == m_lstZoneStations.end())
    m_lstZoneStations.push_back(station);
}

bool CLandXMLImporter::ReadGradeSurface(const Text& attributes, CIEDataset* dataset)
{
  const Text reference = Attr(attributes, L"alignmentRef");
  CIEAlignment* alignment = dataset->FindAlignment(reference);
  // A surface whose alignment is unknown, or already has cross-sections, is left out without
  // failing the import.
  if (!alignment || alignment->GetAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS))
    return true;
  // The alignment gives metres while the zones are in the file's unit. Converting here makes start
  // + length usable as the end of a zone that names none.
  const double start = FromMeters(alignment->GetStaStart());
  const double length = FromMeters(alignment->GetLength());

  auto* set = new CIECrossSectionSet(false);
  const Text name = Attr(attributes, L"name");
  set->SetName(name.IsEmpty() ? alignment->GetName() : name);
  m_pData->GetIEAlignmentPartsDictionary()->AddAlignmentPart(set);
  alignment->SetAlignmentPart(set);
  m_lstZoneStations.clear();

  std::vector<SideList> sides;
  Token token;
  while (Next(token) && token.tag != L"/GradeSurface") {
    if (token.tag != L"Zones" || !token.text.IsEmpty())
      continue;
    SideList side;
    const Text sideText = Attr(token.attributes, L"side");
    side.nSide = sideText == L"left" ? 0 : sideText == L"right" ? 1 : 2;
    while (Next(token) && token.tag != L"/Zones") {
      if (token.tag != L"Zone" || !token.text.IsEmpty())
        continue;
      side.zones.emplace_back();
      ReadZone(token.attributes, start + length, side.zones.back());
    }
    // The ends must be marked first: aligning can add a filler beyond a zone's own end, and
    // zone.back() would then no longer be that end.
    MarkZoneEnds(side);
    AlignZoneStations(side);
    sides.push_back(std::move(side));
  }

  CIERoadTemplatesDictionary* dictionary = m_pData->GetIERoadTemplatesDictionary();
  // Runs only after all sides are read, because a side read later can still add stations. Giving
  // each side the full list makes left and right meet at the same stations, which
  // MergeSideTemplates needs to find pairs.
  for (SideList& side : sides) {
    for (const double station : m_lstZoneStations)
      InsertZoneStation(side, station);
    BuildZoneTemplates(alignment, set, side, dictionary);
    set->SetName(L"Zone(" + reference + L")");
  }
  // BuildZoneTemplates may have created the dictionary through its reference parameter. It is
  // still null if there was none before and no zone had an entry.
  if (dictionary)
    MergeSideTemplates(dictionary);
  return true;
}

// Expects an empty zone. The start entry goes in at once, the child elements are merged around it,
// and the end entry is held back until it is clear how far the children reach.
void CLandXMLImporter::ReadZone(const Text& attributes, double alignmentEnd, ZoneList& zone)
{
  const Text startWidth = Attr(attributes, L"startWidth");
  const Text startVertValue = Attr(attributes, L"startVertValue");
  const Text startVertType = Attr(attributes, L"startVertType");
  const Text staEnd = Attr(attributes, L"staEnd");

  TSegmentInfo first;
  first.dStation = Plain(Attr(attributes, L"staStart"));
  first.dWidth = Plain(startWidth);
  // The start entry counts as set whatever the attributes hold, so that the interpolation has
  // something to begin from.
  first.bWidthSet = true;
  first.dVertValue = Plain(startVertValue);
  first.bVertSet = true;
  first.bStartVertGiven = true;
  first.nVertType = VertTypeOf(startVertType);
  first.dVertDelta = first.nVertType == 1 ? first.dVertValue : 0.0;
  first.nRole = 0;
  zone.push_back(first);

  TSegmentInfo last;
  last.dStation = staEnd.IsEmpty() ? alignmentEnd : Plain(staEnd);
  // The end repeats the start width only if the Zone gives one. Otherwise it stays open, and
  // ComputeWidths carries on the last width set by a child.
  last.bWidthSet = !startWidth.IsEmpty();
  last.dWidth = last.bWidthSet ? Plain(startWidth) : 0.0;
  last.bVertSet = !startVertValue.IsEmpty();
  last.dVertValue = last.bVertSet ? Plain(startVertValue) : 0.0;
  last.nVertType = startVertType.IsEmpty() ? 2 : VertTypeOf(startVertType);
  last.nRole = 1;

  Text trimmed = attributes;
  trimmed.Trim();
  // Attributes ending in "/" belong to an element that closes itself. It has no children and no
  // end tag, so reading on would take the tokens of the zones after it.
  if (!trimmed.IsEmpty() && trimmed.Right(1) != L"/") {
    Token token;
    while (Next(token) && token.tag != L"/Zone") {
      if (!token.text.IsEmpty())
        continue;
      const Text& a = token.attributes;
      TSegmentInfo from;
      TSegmentInfo to;
      from.dStation = Plain(Attr(a, L"staStart"));
      to.dStation = Plain(Attr(a, L"staEnd"));
      // Roles: 0 starts a stretch, 1 ends one, 2 lies inside the zone, 3 is a filler.
      from.nRole = 0;
      to.nRole = 1;
      if (token.tag == L"ZoneWidth") {
        const double width = Plain(Attr(a, L"startWidth"));
        const Text endWidth = Attr(a, L"endWidth");
        from.dWidth = width;
        // Without an endWidth the stretch has one constant width.
        to.dWidth = endWidth.IsEmpty() ? width : Plain(endWidth);
        from.bWidthSet = to.bWidthSet = true;
        MergeSegmentInfo(zone, from, 0);
        MergeSegmentInfo(zone, to, 0);
      } else if (token.tag == L"ZoneSlope") {
        const Text startValue = Attr(a, L"startVertValue");
        const Text startType = Attr(a, L"startVertType");
        to.dVertValue = Plain(Attr(a, L"endVertValue"));
        to.nVertType = VertTypeOf(Attr(a, L"endVertType"));
        to.bVertSet = true;
        from.dVertValue = startValue.IsEmpty() ? to.dVertValue : Plain(startValue);
        from.nVertType = startType.IsEmpty() ? to.nVertType : VertTypeOf(startType);
        // A start value borrowed from the end is not marked as set. An existing entry at that
        // station then keeps its own value, and a new one is interpolated from the entries around
        // it.
        from.bVertSet = from.bStartVertGiven = !startValue.IsEmpty();
        MergeSegmentInfo(zone, from, 1);
        MergeSegmentInfo(zone, to, 1);
      } else if (token.tag == L"ZoneCutFill") {
        from.dCutSlope = to.dCutSlope = Plain(Attr(a, L"cutSlope"));
        from.dFillSlope = to.dFillSlope = Plain(Attr(a, L"fillSlope"));
        MergeSegmentInfo(zone, from, 2);
        MergeSegmentInfo(zone, to, 2);
      }
    }
  }

  // Children that reach the zone's end or go beyond it have already supplied the last entry, so
  // the held-back one is added only past them.
  if (last.dStation > zone.back().dStation) {
    if (zone.size() == 1)
      zone.front().bStartVertGiven = true;
    zone.push_back(last);
  }
  // Zero reads as "not given" and takes the slope of the entry before: 0, 1.5, 0, 2 becomes 0,
  // 1.5, 1.5, 2.
  double cut = 0.0;
  double fill = 0.0;
  for (TSegmentInfo& entry : zone) {
    if (entry.dCutSlope == 0.0)
      entry.dCutSlope = cut;
    cut = entry.dCutSlope;
    if (entry.dFillSlope == 0.0)
      entry.dFillSlope = fill;
    fill = entry.dFillSlope;
  }
}

// The kind says which values the entry carries: 0 width, 1 vertical value, 2 cut and fill slopes.
// At a known station only those are replaced, so the others survive and the later element wins. At
// a new station the entry goes in whole and the station is noted for the other zones and sides.
void CLandXMLImporter::MergeSegmentInfo(ZoneList& zone, const TSegmentInfo& entry, int kind)
{
  const auto at = std::find_if(zone.begin(), zone.end(),
                               [&entry](const TSegmentInfo& other) { return other.dStation == entry.dStation; });
  if (at == zone.end()) {
    InsertInOrder(zone, entry);
    NoteZoneStation(entry.dStation);
    return;
  }
  if (kind == 0) {
    at->dWidth = entry.dWidth;
    at->bWidthSet = entry.bWidthSet;
  } else if (kind == 1) {
    if (entry.bStartVertGiven)
      at->bStartVertGiven = true;
    if (entry.bVertSet) {
      at->dVertValue = entry.dVertValue;
      at->nVertType = entry.nVertType;
      at->bVertSet = true;
    }
  } else {
    at->dCutSlope = entry.dCutSlope;
    at->dFillSlope = entry.dFillSlope;
  }
  // One stretch ends where another begins. Stretches 0 to 50 and 50 to 100 share a single entry at
  // 50, which becomes an inner one.
  if ((at->nRole == 0 && entry.nRole == 1) || (at->nRole == 1 && entry.nRole == 0))
    at->nRole = 2;
}

// A stretch can end before its zone does, with nothing following at once. Such an entry is not the
// zone's end and turns into an inner one.
void CLandXMLImporter::MarkZoneEnds(SideList& side)
{
  for (ZoneList& zone : side.zones) {
    if (zone.empty())
      continue;
    const double last = IEUtils::CutValue(zone.back().dStation, 3);
    for (TSegmentInfo& entry : zone)
      if (entry.nRole == 1 && IEUtils::CutValue(entry.dStation, 3) != last)
        entry.nRole = 2;
  }
}

// Works outwards, so a station of the first zone reaches the second and from there the third. Each
// outer zone then has a segment to put on the template at every station of the zones inside it.
void CLandXMLImporter::AlignZoneStations(SideList& side)
{
  for (std::size_t k = 0; k + 1 < side.zones.size(); ++k) {
    const ZoneList& inner = side.zones[k];
    ZoneList& outer = side.zones[k + 1];
    for (const TSegmentInfo& entry : inner)
      if (!HasStation(outer, entry.dStation))
        InsertInOrder(outer, Filler(entry.dStation));
  }
}

void CLandXMLImporter::InsertZoneStation(SideList& side, double station)
{
  for (ZoneList& zone : side.zones)
    if (!HasStation(zone, station))
      InsertInOrder(zone, Filler(station));
}

void CLandXMLImporter::ComputeSegmentValues(SideList& side)
{
  for (ZoneList& zone : side.zones) {
    // Widths come first because the vertical values are computed from them.
    ComputeWidths(zone);
    ComputeVerticals(zone);
  }
}

// Takes the zones in their order, so each template collects its segments from the first zone
// outwards. The dictionary is a reference: one created here is seen by the caller and by the sides
// that follow.
void CLandXMLImporter::BuildZoneTemplates(CIEAlignment* alignment, CIECrossSectionSet* set, SideList& side,
                                          CIERoadTemplatesDictionary*& dictionary)
{
  ComputeSegmentValues(side);
  Text prefix = alignment->GetName();
  prefix.Replace(L' ', L'_');
  prefix = prefix.Left(7);
  const wchar_t* suffix = side.nSide == 0 ? L"_L" : side.nSide == 1 ? L"_R" : L"_B";
  for (const ZoneList& zone : side.zones) {
    for (const TSegmentInfo& entry : zone) {
      // The name is the key by which later zones find the template again. "Main Road A" at 125.125
      // on the right gives "Main_Ro#125.125_R", with the station in the file's unit.
      const Text name = prefix + L"#" + IEUtils::DoubleToString(entry.dStation, 3) + suffix;
      CIERoadTemplate* roadTemplate = nullptr;
      if (!dictionary) {
        // Offsets from the centre line, heights above it rather than elevations.
        dictionary = new CIERoadTemplatesDictionary(true, false);
        m_pData->AttachIERoadTemplatesDictionary(dictionary);
      } else {
        roadTemplate = dictionary->FindRoadTemplate(name);
      }
      // Only the first zone at a station creates the template and its cross-sections; the zones
      // after it add a segment to what is there.
      if (!roadTemplate) {
        roadTemplate = new CIERoadTemplate();
        roadTemplate->SetName(name);
        dictionary->AddRoadTemplate(roadTemplate);
        const double station = ToMeters(entry.dStation);
        // Left gets one section with turn false, right one with turn true. A zone for neither side
        // gets both, and they share the template.
        for (const bool turn : {false, true}) {
          if ((side.nSide == 0 && turn) || (side.nSide == 1 && !turn))
            continue;
          auto* section = new CIECrossSection(roadTemplate);
          section->SetSta(station);
          section->SetTurn(turn);
          set->AddCrossSection(section);
        }
      }
      // A template's segments are offsets from the centre line and heights above it, as the
      // other readers give them: a zone begins where the zone before it at this station ends and
      // rises across its width by its slope (a percentage) or by its height (in the file's
      // height unit).
      const double width = ToMeters(entry.dWidth);
      const double rise =
          entry.nVertType == 0 ? width * entry.dVertValue / 100.0 : HeightToMeters(entry.dVertValue);
      const int count = roadTemplate->GetNumberOfSegments();
      // The segment added last is the edge to build on: zones 3.5 and 1.5 wide end at offsets 3.5
      // and 5. The heights add up in the same way.
      const CIETemplateSegment* inner = count > 0 ? roadTemplate->GetSegmentAt(count - 1) : nullptr;
      auto* segment = new CIETemplateSegment();
      segment->SetData(CIETemplateSegment::TS_OFFSET,
                       (inner ? inner->GetData(CIETemplateSegment::TS_OFFSET) : 0.0) + width);
      segment->SetData(CIETemplateSegment::TS_HEIGHT,
                       (inner ? inner->GetData(CIETemplateSegment::TS_HEIGHT) : 0.0) + rise);
      roadTemplate->AddSegment(segment);
      // Zero leaves the template's slope alone, so the last zone with a slope of its own decides.
      if (entry.dCutSlope != 0.0)
        roadTemplate->SetData(CIERoadTemplate::CS_CUT_SLOPE, entry.dCutSlope);
      if (entry.dFillSlope != 0.0)
        roadTemplate->SetData(CIERoadTemplate::CS_FILL_SLOPE, entry.dFillSlope);
    }
  }
  side.zones.clear();
}

// Templates pair up by name: the same base with another ending is the same station on another
// side. Both names are shortened by their two-character ending for this.
void CLandXMLImporter::MergeSideTemplates(CIERoadTemplatesDictionary* dictionary)
{
  auto* set = static_cast<CIECrossSectionSet*>(
      m_pData->GetIEAlignmentPartsDictionary()->GetAlignmentPartAt(IIEAlignmentPart::PART_CROSS_SECTIONS, 0));
  if (!set)
    return;
  static const wchar_t* const kEndings[] = {L"_L", L"_R", L"_B"};
  POSITION position = dictionary->GetStartPosition();
  while (position) {
    CIERoadTemplate* current = dictionary->GetNextRoadTemplate(position);
    if (!current)
      continue;
    const Text name = current->GetName();
    const Text ending = name.GetLength() > 1 ? name.Right(2) : Text();
    if (ending != L"_L" && ending != L"_R" && ending != L"_B")
      continue;
    const Text base = name.Left(name.GetLength() - 2);
    bool merged = false;
    for (const wchar_t* other : kEndings) {
      if (ending == other)
        continue;
      const Text otherName = base + other;
      CIERoadTemplate* partner = dictionary->FindRoadTemplate(otherName);
      // Only templates with the same number of segments are compared, so the loop below can use
      // one index for both.
      if (!partner || partner == current || partner->GetNumberOfSegments() != current->GetNumberOfSegments())
        continue;
      bool equal = true;
      for (int i = 0; i < current->GetNumberOfSegments() && equal; ++i)
        for (const auto slot : {CIETemplateSegment::TS_OFFSET, CIETemplateSegment::TS_HEIGHT})
          equal = equal && IEUtils::CutValue(current->GetSegmentAt(i)->GetData(slot), 3) ==
                               IEUtils::CutValue(partner->GetSegmentAt(i)->GetData(slot), 3);
      if (!equal)
        continue;
      // The slopes take no part in the comparison. One that only the partner has is copied now,
      // before the partner is removed.
      for (const auto slot : {CIERoadTemplate::CS_CUT_SLOPE, CIERoadTemplate::CS_FILL_SLOPE})
        if (current->GetData(slot) == 0.0 && partner->GetData(slot) != 0.0)
          current->SetData(slot, partner->GetData(slot));
      // Sections are moved over to the surviving template before the dictionary drops the other,
      // so that none goes on referring to it.
      for (int i = 0; i < set->GetNumberOfCrossSections(); ++i) {
        CIECrossSection* section = set->GetCrossSectionAt(i);
        if (section && section->RemoveRoadTemplate(otherName))
          section->AddRoadTemplate(current);
      }
      dictionary->RemoveRoadTemplate(otherName);
      merged = true;
    }
    // The shortened name has no side ending, so the template is passed over from now on. The walk
    // starts again because the position may stand on a removed entry; it comes to an end since
    // each merge leaves fewer templates.
    if (merged) {
      current->SetName(base);
      position = dictionary->GetStartPosition();
    }
  }
}
