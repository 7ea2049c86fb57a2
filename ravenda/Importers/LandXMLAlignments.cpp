// Alignments (their geometry pieces with the profiles and cross-sections of the alignment),
// parcels and plan features, and the profiles of an alignment.
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEParcel.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "platform/brastel/Brastel.h"
#include "ravenda/Importers/LandXMLImporter.h"
#include "ravenda/Importers/LandXMLText.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {
// A name for a diagnostic line: characters beyond ASCII as '?'.
std::string Narrow(const CLandXMLImporter::Text& text)
{
  // The test for values above 0 also covers a signed wchar_t; "Vägen" comes out as "V?gen".
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i)
    out += text[i] > 0 && text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  return out;
}
} // namespace

// Reads up to the closing Alignment tag and makes one CIEAlignment for each geometry piece.
// Profiles and cross-sections are only collected on the way and joined to the alignments after the
// loop, so their place in the file relative to CoordGeom does not matter. Without a name it
// returns false before any token is taken.
bool CLandXMLImporter::ReadAlignment(const Text& attributes, CIEDataset* dataset)
{
  const Text name = Attr(attributes, L"name");
  if (name.IsEmpty())
    return false;
  const double staStart = Length(Attr(attributes, L"staStart"));
  const double length = Length(Attr(attributes, L"length"));
  // The elevations are keyed by station alone, so those of the previous alignment must go before
  // this one's profiles are read.
  m_mapCentrelineElevation.clear();
  CIEDesignPoint* startPoint = nullptr;
  // Never added to the dataset: this alignment only gathers the cross-section sets until they can
  // be handed to the real ones.
  std::unique_ptr<CIEAlignment> holder;
  bool result = true;
  std::vector<CIEVerticalAlignment*> verticals;
  std::vector<CIEVerticalAlignment*> designs;
  std::vector<CIEAlignment*> made;
  CIEAlignmentPartsDictionary* parts = m_pData->GetIEAlignmentPartsDictionary();
  bool first = true;
  Token token;
  while (Next(token) && token.tag != L"/Alignment") {
    // Start counts only as the very first token of the alignment; one that comes later is ignored.
    const bool isFirst = first;
    first = false;
    if (token.tag == L"Start") {
      if (isFirst)
        startPoint = ReadCgPoint(token.attributes, token.text, dataset);
    } else if (token.tag == L"CoordGeom") {
      // Cleared before the read so that the flag afterwards speaks for this geometry alone.
      m_bIrregularLineRead = false;
      Pieces pieces;
      // A dropped geometry keeps the alignment a partial read, whatever is read after it.
      if (!ReadCoordGeom(token.attributes, name, pieces)) {
        result = false;
        continue;
      }
      // The first piece keeps the alignment's name and the others get their index: three pieces of
      // "A" become "A", "A_1" and "A_2". With irregular lines the first is "A_IrregularLines"; the
      // flag is cleared after it, so the others go without that suffix.
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        CIEHorizontalAlignment* piece = pieces[i];
        if (startPoint)
          piece->SetStartPoint(startPoint);
        parts->AddAlignmentPart(piece);
        auto* alignment = new CIEAlignment();
        Text alignmentName = name;
        if (i > 0)
          alignmentName += L"_" + IEUtils::IntToString(static_cast<int>(i));
        if (m_bIrregularLineRead)
          alignmentName += L"_IrregularLines";
        m_bIrregularLineRead = false;
        alignment->SetName(alignmentName);
        // A piece station of 0 is taken as not given. With staStart 100, a piece at 0 moves to 100
        // together with its alignment, while a piece at 250 stays and its alignment starts at 250.
        if (piece->GetStaStart() == 0.0) {
          piece->SetStaStart(staStart);
          alignment->SetStaStart(staStart);
        } else {
          alignment->SetStaStart(piece->GetStaStart());
        }
        alignment->SetLength(length);
        alignment->SetAlignmentPart(piece);
        made.push_back(alignment);
        dataset->Add(alignment);
      }
    } else if (token.tag == L"Profile") {
      const Text profileName = Attr(token.attributes, L"name");
      const double profileStation = Length(Attr(token.attributes, L"staStart"));
      if (!ReadProfile(verticals, designs))
        result = false;
      for (CIEVerticalAlignment* vertical : verticals) {
        // A nameless profile takes the name of the Profile element, or else that of the alignment.
        // The alignment's name is then added in brackets, so "Design" in alignment "A" becomes
        // "Design(A)".
        if (vertical->GetName().IsEmpty())
          vertical->SetName(profileName.IsEmpty() ? name : profileName);
        vertical->SetName(vertical->GetName() + L"(" + name + L")");
        if (startPoint)
          vertical->SetStartPoint(startPoint);
        vertical->SetStaStart(profileStation == 0.0 ? staStart : profileStation);
      }
    } else if (token.tag == L"CrossSects") {
      // Made at the first CrossSects and used again for later ones, so that all of them report to
      // one holder.
      if (!holder) {
        holder = std::make_unique<CIEAlignment>();
        holder->SetName(name);
      }
      ReadCrossSects(holder.get());
    }
  }
  // Must come before the loop below, which hands the profiles over in the order this call leaves.
  ChooseRoadProfile(name, verticals, designs);
  IIEAlignmentPart* crossSections = holder ? holder->GetAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS) : nullptr;
  for (CIEAlignment* alignment : made) {
    for (CIEVerticalAlignment* vertical : verticals)
      alignment->SetAlignmentPart(vertical);
    if (crossSections)
      alignment->SetAlignmentPart(crossSections);
  }
  return result;
}

// Reads up to the closing Parcels tag and calls itself for Parcels nested in a parcel. The result
// is always true; a geometry that cannot be read is skipped and the parcel's other geometries are
// still taken.
bool CLandXMLImporter::ReadParcels(CIEDataset* dataset)
{
  CIEAlignmentPartsDictionary* parts = m_pData->GetIEAlignmentPartsDictionary();
  // Counted up here and down at the single exit. A return added in between would leave the depth
  // too high and make later nested parcels be skipped too early.
  ++m_nNesting;
  Token token;
  while (Next(token) && token.tag != L"/Parcels") {
    if (token.tag != L"Parcel")
      continue;
    const Text name = Attr(token.attributes, L"name");
    CIEDesignPoint* centre = nullptr;
    bool first = true;
    while (Next(token) && token.tag != L"/Parcel") {
      const bool isFirst = first;
      first = false;
      if (token.tag == L"Center") {
        if (isFirst)
          centre = ReadCgPoint(token.attributes, token.text, dataset);
      } else if (token.tag == L"CoordGeom") {
        Pieces pieces;
        if (!ReadCoordGeom(token.attributes, name, pieces))
          continue;
        // Every piece becomes a parcel of its own, all with the same name and the same centre;
        // unlike alignments they get no index.
        for (CIEHorizontalAlignment* piece : pieces) {
          parts->AddAlignmentPart(piece);
          auto* parcel = new CIEParcel();
          parcel->SetName(name);
          if (centre)
            parcel->SetCentralPoint(centre);
          parcel->SetHAlignment(piece);
          dataset->Add(parcel);
        }
      } else if (token.tag == L"Parcels" && m_nNesting < kMaxNesting) {
        // Deeper nesting than the limit is passed over.
        ReadParcels(dataset);
      }
    }
  }
  --m_nNesting;
  return true;
}

// Adds the pieces straight to the dataset, with no object around them and no entry in the parts
// dictionary. A closing Parcel tag ends the reading as well as the feature's own. A failed
// geometry makes the result false, but the ones after it are still read.
bool CLandXMLImporter::ReadPlanFeature(const Text& attributes, CIEDataset* dataset)
{
  const Text name = Attr(attributes, L"name");
  bool result = true;
  Token token;
  while (Next(token) && token.tag != L"/PlanFeature" && token.tag != L"/Parcel") {
    if (token.tag != L"CoordGeom")
      continue;
    Pieces pieces;
    if (!ReadCoordGeom(token.attributes, name, pieces)) {
      result = false;
      continue;
    }
    for (CIEHorizontalAlignment* piece : pieces)
      dataset->Add(piece);
  }
  return result;
}

void CLandXMLImporter::ChooseRoadProfile(const Text& alignment, std::vector<CIEVerticalAlignment*>& verticals,
                                         const std::vector<CIEVerticalAlignment*>& designs)
{
  // The road takes the first vertical alignment it is given: the first design profile, ahead of
  // the ground profiles a producer usually writes before it.
  const auto isDesign = [&designs](const CIEVerticalAlignment* v) {
    return std::find(designs.begin(), designs.end(), v) != designs.end();
  };
  // The partition is stable, so the file's order holds within both groups: ground G1, design D1,
  // ground G2, design D2 become D1, D2, G1, G2.
  std::stable_partition(verticals.begin(), verticals.end(), isDesign);
  // With design profiles alone there was no choice to report, so nothing is traced.
  if (verticals.empty() || verticals.size() == designs.size())
    return;
  // After the partition a design profile stands in front whenever there is one, so testing the
  // first is enough.
  const bool design = isDesign(verticals.front());
  const std::string line =
      "LandXML alignment \"" + Narrow(alignment) + "\": the road's profile is the " +
      (design ? "design profile (ProfAlign) \"" : "ground profile (ProfSurf) \"") +
      Narrow(verticals.front()->GetName()) + "\"" +
      (design ? ", the ground profiles are kept beside it" : ", the alignment has no ProfAlign");
  qelv_trace(line.c_str());
}

// Each ProfAlign or ProfSurf start tag sets the current profile, and the point lists and curves
// that follow are added to it. Both vectors belong to the caller and grow over all Profile
// elements of the alignment.
bool CLandXMLImporter::ReadProfile(std::vector<CIEVerticalAlignment*>& verticals,
                                   std::vector<CIEVerticalAlignment*>& designs)
{
  CIEAlignmentPartsDictionary* parts = m_pData->GetIEAlignmentPartsDictionary();
  CIEVerticalAlignment* current = nullptr;
  Text currentName;
  std::vector<Text> namesMade;
  auto madeHere = [&namesMade](const Text& name) {
    return std::find(namesMade.begin(), namesMade.end(), name) != namesMade.end();
  };
  Token token;
  while (Next(token) && token.tag != L"/Profile") {
    if ((token.tag == L"ProfAlign" || token.tag == L"ProfSurf") && token.text.IsEmpty()) {
      currentName = Attr(token.attributes, L"name");
      const bool design = token.tag == L"ProfAlign";
      current = static_cast<CIEVerticalAlignment*>(parts->FindAlignmentPart(IIEAlignmentPart::PART_VERTICAL, currentName));
      // A profile of this name that was filed before this call is used as it stands: it joins the
      // list, but its points in the file are skipped below, so that they are not added twice. One
      // made in this call is already listed and takes further points.
      if (current) {
        if (!madeHere(currentName))
          verticals.push_back(current);
      } else {
        current = new CIEVerticalAlignment();
        current->SetName(currentName);
        parts->AddAlignmentPart(current);
        verticals.push_back(current);
        namesMade.push_back(currentName);
      }
      if (design && std::find(designs.begin(), designs.end(), current) == designs.end())
        designs.push_back(current);
    } else if (!current || !madeHere(currentName)) {
      continue;
    } else if (token.tag == L"PntList2D") {
      // The start tag has no text; the list's character data comes as a token of the same tag.
      Text values = landxml::Without(token.text, L"</PntList2D>");
      values.Trim();
      const std::vector<Text> numbers = landxml::SplitBlanks(values);
      // Numbers go in pairs of station and elevation, and an odd one at the end is dropped: "0 100
      // 50 101 99" gives the points 0/100 and 50/101.
      for (std::size_t i = 0; i + 2 <= numbers.size(); i += 2) {
        const double station = Length(numbers[i]);
        const double elevation = Height(numbers[i + 1]);
        auto* element = new CIEVerticalElement(CIEVerticalElement::VE_GRADE_POINT);
        element->SetData(CIEVerticalElement::VE_STATION, station);
        element->SetData(CIEVerticalElement::VE_ELEVATION, elevation);
        // The key is the station after CutValue with 3, here and in ReadVerticalElement; a lookup
        // has to cut its station the same way. A later point at the same key replaces the earlier
        // one.
        m_mapCentrelineElevation[IEUtils::CutValue(station, 3)] = elevation;
        current->AddVerticalElement(element);
      }
    } else if ((token.tag == L"PVI" || token.tag == L"ParaCurve" || token.tag == L"CircCurve") &&
               token.text.IsEmpty()) {
      // An element whose point cannot be read gives null and is left out; the profile goes on
      // without it.
      if (CIELongSection* section = ReadVerticalElement(token.tag, token.attributes))
        current->AddLongSection(section);
    }
  }
  return true;
}

// Makes a section from the element's text, read up to its closing tag, with x as the station and y
// as the elevation. The caller takes over the returned object.
CIELongSection* CLandXMLImporter::ReadVerticalElement(const Text& tag, const Text& attributes)
{
  CIEPosition2D point;
  // The joined text is a temporary that lives until the call returns, so its pointer must not be
  // kept in a variable.
  if (!ReadPointElement2D(point, (L"/" + tag).GetString(), true))
    return nullptr;
  auto* section = new CIELongSection(tag == L"ParaCurve" ? CIELongSection::LS_PARABOLIC : CIELongSection::LS_OTHER);
  section->SetData(CIELongSection::LS_STATION, point.x);
  section->SetData(CIELongSection::LS_ELEVATION, point.y);
  // Only a plain PVI lies on the profile itself. The point of a curve is where its tangents meet,
  // off the curve, so it must not count as a centreline elevation.
  if (tag == L"PVI")
    m_mapCentrelineElevation[IEUtils::CutValue(point.x, 3)] = point.y;
  const Text length = Attr(attributes, L"length");
  const Text radius = Attr(attributes, L"radius");
  // Length and radius are set only when the file gives them, so an absent one is not stored as 0.
  if (!length.IsEmpty())
    section->SetData(CIELongSection::LS_CURVE_LENGTH, Length(length));
  if (!radius.IsEmpty())
    section->SetData(CIELongSection::LS_RADIUS, Length(radius));
  return section;
}
