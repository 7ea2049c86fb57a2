// Design cross-sections of an alignment: each surface becomes a road template, split into its
// left and right parts, named, compared with the templates already filed and shared where equal.
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "ravenda/Importers/LandXMLImporter.h"
#include "ravenda/Importers/LandXMLText.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The offset of the twin that splits a centreline point between the left and the right part.
constexpr double kTwinOffset = -0.00001;

using XText = qelv_text::CQelvStringT<wchar_t>;

// Callers pass 0 for the left part and 1 for the right; any other value gets the suffix for both.
const wchar_t* SideSuffix(int side)
{
  return side == 0 ? L"_L" : side == 1 ? L"_R" : L"_B";
}

// Base "Top", station 12.345 and side 0 give "Top#12.345_L", which keeps the parts of different
// stations and sides apart.
XText GeneratedName(const XText& base, double station, int side)
{
  return base + L"#" + IEUtils::DoubleToString(station, 3) + SideSuffix(side);
}

CIETemplateSegment* NewSegment(double offset, double height)
{
  auto* segment = new CIETemplateSegment();
  segment->SetData(CIETemplateSegment::TS_OFFSET, offset);
  segment->SetData(CIETemplateSegment::TS_HEIGHT, height);
  return segment;
}

// The code of that name in the data dictionary, added there when missing. Every code a segment
// carries lives in the dictionary, which owns it for as long as the segments may use it.
CIECodeDescription* DictionaryCode(CIEData& data, const XText& name)
{
  if (CIECodeDescription* found = data.GetIEDataDictionary()->FindCodeDiscription(name))
    return found;
  auto made = std::make_unique<CIECodeDescription>(name);
  // The pointer is released only once the dictionary has accepted the code. A refused one is
  // deleted on return and the caller gets null.
  return data.AddCodeToIEDataDictionary(made.get()) ? made.release() : nullptr;
}

// Gives the segments, from the first, the codes of a comma-separated list; the segment after the
// centreline twin carries the twin's code.
void ApplyCodeList(CIEData& data, CIERoadTemplate* roadTemplate, XText list, int twin)
{
  // With the list "A,B,C", four segments and the twin at 1, segment 0 gets A, segments 1 and 2
  // both get B, and segment 3 gets C. Segments beyond the list's end keep what they had, and
  // surplus names are ignored. A twin of -1 matches no segment.
  for (int i = 0; i < roadTemplate->GetNumberOfSegments() && !list.IsEmpty(); ++i) {
    const int comma = list.Find(L',');
    const XText piece = comma >= 0 ? list.Left(comma) : list;
    list = comma >= 0 ? list.Mid(comma + 1) : XText();
    CIECodeDescription* code = DictionaryCode(data, piece);
    roadTemplate->GetSegmentAt(i)->SetCodeDescription(code);
    if (i == twin && i + 1 < roadTemplate->GetNumberOfSegments()) {
      roadTemplate->GetSegmentAt(i + 1)->SetCodeDescription(code);
      ++i;
    }
  }
}

} // namespace

// Reads up to the closing CrossSects tag. Each surface is first read whole into one template,
// which is then split at the centreline, named and filed by AddCrossSectionForTemplate. The sets
// are given to the holder, from which ReadAlignment passes them on.
bool CLandXMLImporter::ReadCrossSects(CIEAlignment* holder)
{
  bool first = true;
  CIERoadTemplatesDictionary* dictionary = m_pData->GetIERoadTemplatesDictionary();
  CIEAlignmentPartsDictionary* parts = m_pData->GetIEAlignmentPartsDictionary();
  const Text holderName = holder->GetName();
  Token token;
  while (Next(token) && token.tag != L"/CrossSects") {
    if (token.tag != L"CrossSect" || !token.text.IsEmpty())
      continue;
    const double station = Length(Attr(token.attributes, L"sta"));
    // This side serves the plain surfaces; a design surface sets it anew from its own side
    // attribute.
    int side = Attr(token.attributes, L"desc") == L"Left" ? 0 : 1;
    Text setName = Attr(token.attributes, L"name");
    if (setName.IsEmpty())
      setName = holderName;
    while (Next(token) && token.tag != L"/CrossSect") {
      // The end of the whole group can turn up where a section's own closing tag is missing, and
      // reading must not run past it.
      if (token.tag == L"/CrossSects")
        return true;
      const bool designSurface = token.tag == L"DesignCrossSectSurf";
      if ((token.tag != L"CrossSectSurf" && !designSurface) || !token.text.IsEmpty())
        continue;
      const Text surfaceName = Attr(token.attributes, L"name");
      if (!surfaceName.IsEmpty())
        setName = surfaceName;
      const Text baseName = setName;
      const int open = setName.Find(L'(');
      // Adds the holder's name unless it already follows the first bracket. Surface "Top" under
      // "A" becomes "Top(A)"; a nameless surface after it inherits "Top(A)" and must not become
      // "Top(A)(A)".
      if (!(open >= 0 && !holderName.IsEmpty() && setName.Find(holderName.GetString()) == open + 1))
        setName += L"(" + holderName + L")";

      auto* set = static_cast<CIECrossSectionSet*>(parts->FindAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS, setName));
      // The first surface always opens a new set, even if the dictionary has one of that name.
      // Later surfaces join the set found under their name, so one set collects the sections of
      // many stations.
      if (!set || first) {
        set = new CIECrossSectionSet(true);
        set->SetName(setName);
        parts->AddAlignmentPart(set);
        first = false;
      }
      holder->SetAlignmentPart(set);
      // The dictionary is made only when a surface needs it, and attached to the data at once so
      // that later readers find the same one.
      if (!dictionary) {
        dictionary = new CIERoadTemplatesDictionary(true, false);
        m_pData->AttachIERoadTemplatesDictionary(dictionary);
      }

      // Holds the whole section at first, left side included; it is the right part only after
      // SeparateLeftPart.
      CIERoadTemplate* right = new CIERoadTemplate();
      CIERoadTemplate* left = nullptr;
      if (!designSurface) {
        Text leftName, rightName;
        double leftCut = 0.0, leftFill = 0.0, rightCut = 0.0, rightFill = 0.0;
        ReadCrossSectSurf(right, leftName, rightName, leftCut, leftFill, rightCut, rightFill);
        // When the surface named only one side, both parts go by that name.
        if (rightName.IsEmpty())
          rightName = leftName;
        left = right->SeparateLeftPart();
        if (left) {
          if (!leftName.IsEmpty())
            left->SetName(leftName);
          left->SetData(CIERoadTemplate::CS_CUT_SLOPE, leftCut);
          left->SetData(CIERoadTemplate::CS_FILL_SLOPE, leftFill);
          left->MakeOffsetsPositiveAndOrdered();
          // All points lay left of the centreline, so there is no right part to file.
          if (right->GetNumberOfSegments() == 0) {
            delete right;
            right = nullptr;
          }
        }
        if (right) {
          if (!rightName.IsEmpty())
            right->SetName(rightName);
          right->SetData(CIERoadTemplate::CS_CUT_SLOPE, rightCut);
          right->SetData(CIERoadTemplate::CS_FILL_SLOPE, rightFill);
        }
      } else {
        const Text sideText = Attr(token.attributes, L"side");
        // A missing side means both. Only side 2 is split; for "left" the whole template is the
        // left part and just has its offsets turned.
        side = sideText.IsEmpty() || sideText == L"both" ? 2 : sideText == L"left" ? 0 : 1;
        ReadDesignCrossSectSurf(right, side == 2);
        if (side == 2) {
          left = right->SeparateLeftPart();
          if (left)
            left->MakeOffsetsPositiveAndOrdered();
        } else if (side == 0) {
          right->MakeOffsetsPositiveAndOrdered();
        }
      }

      // File the parts; a part that is filed belongs to the dictionary, one that is not is dropped.
      if (left) {
        if (left->GetName().IsEmpty())
          left->SetName(GeneratedName(surfaceName, station, 0));
        // The call takes the pointer by reference and may swap it for an equal template already
        // filed. It returns false only before it has touched anything, so the delete here still
        // hits the template made above.
        if (!AddCrossSectionForTemplate(set, left, dictionary, 0, station, baseName))
          delete left;
      } else if (right && side == 0) {
        // The section is a left one that was not split, so the undivided template itself is filed
        // as the left part.
        if (right->GetName().IsEmpty())
          right->SetName(GeneratedName(surfaceName, station, 0));
        if (!AddCrossSectionForTemplate(set, right, dictionary, 0, station, baseName))
          delete right;
        // Filed or deleted by now; clearing the pointer keeps the code below from filing or
        // deleting it again.
        right = nullptr;
      }
      if (right && (side == 1 || side == 2)) {
        if (right->GetName().IsEmpty())
          right->SetName(GeneratedName(surfaceName, station, 1));
        if (!AddCrossSectionForTemplate(set, right, dictionary, 1, station, baseName))
          delete right;
      } else {
        // A right part of a left cross-section has no place to go.
        delete right;
      }
    }
  }
  return true;
}

// Builds the segments from the point list and then lets the Feature elements give them codes,
// names and slopes. The codes go to segments by position, so a Feature has an effect only on
// points read before it.
bool CLandXMLImporter::ReadCrossSectSurf(CIERoadTemplate* roadTemplate, Text& leftName, Text& rightName,
                                         double& leftCut, double& leftFill, double& rightCut, double& rightFill)
{
  int twin = -1;
  Token token;
  while (Next(token) && token.tag != L"/CrossSectSurf") {
    if (token.tag == L"PntList2D") {
      twin = -1;
      Text values = landxml::Without(token.text, L"</PntList2D>");
      values.Trim();
      const std::vector<Text> numbers = landxml::SplitBlanks(values);
      for (std::size_t i = 0; i + 2 <= numbers.size(); i += 2) {
        const double offset = Length(numbers[i]);
        const double height = Height(numbers[i + 1]);
        // A point at offset 0 is entered twice, so that both parts get a centreline point after
        // the split. Offsets -5, 0 and 5 become -5, -0.00001, 0 and 5, with the twin at index 1.
        if (offset == 0.0) {
          roadTemplate->AddSegment(NewSegment(kTwinOffset, height));
          twin = roadTemplate->GetNumberOfSegments() - 1;
        }
        roadTemplate->AddSegment(NewSegment(offset, height));
      }
      continue;
    }
    if (token.tag != L"Feature" || !token.text.IsEmpty())
      continue;
    const Text code = Attr(token.attributes, L"code");
    // Goes through the properties of one Feature; any token that is not a Property ends it, and so
    // do the complete code lists.
    while (Next(token)) {
      if (token.tag == L"/CrossSectSurf")
        return true;
      if (token.tag == L"Feature" && !token.text.IsEmpty()) {
        ApplyCodeList(*m_pData, roadTemplate, token.text, twin);
        break;
      }
      if (token.tag != L"Property")
        break;
      if (code == L"RR Vertex Name") {
        // The list is cut out of the raw attribute text: from the first equals sign, without the
        // opening quote, up to a quote followed by a slash. Entities are decoded only after the
        // cut, so an encoded quote within the list cannot be taken for its end.
        Text list = token.attributes;
        const int equals = list.Find(L'=');
        list = equals >= 0 ? list.Mid(equals + 1) : Text();
        if (!list.IsEmpty() && list[0] == L'"')
          list = list.Mid(1);
        const int end = list.Find(L"\"/");
        if (end >= 0)
          list = list.Left(end);
        ApplyCodeList(*m_pData, roadTemplate, landxml::DecodeEntities(list), twin);
        break;
      }
      if (code == L"SegmentCodes") {
        const Text label = Attr(token.attributes, L"label");
        // A label is a template name, optionally followed by # and a segment index. One with two #
        // signs ends the reading of this Feature.
        const int hash = label.Find(L'#');
        if (hash >= 0 && label.Find(L'#', hash + 1) >= 0)
          break;
        const Text name = hash >= 0 ? label.Left(hash) : label;
        // The first name met becomes the left one and a different name the right one: labels
        // "Slope_L#0" and "Slope_R#2" give "Slope_L" and "Slope_R".
        if (leftName.IsEmpty())
          leftName = name;
        else if (name != leftName)
          rightName = name;
        if (hash >= 0) {
          // The index counts from 0 in the template as it is before the split; one outside its
          // range is ignored.
          const int index = IEUtils::StringToInt(label.Mid(hash + 1));
          const Text value = Attr(token.attributes, L"value");
          if (index >= 0 && index < roadTemplate->GetNumberOfSegments() && !value.IsEmpty())
            roadTemplate->GetSegmentAt(index)->SetCodeDescription(DictionaryCode(*m_pData, value));
        }
        continue;
      }
      if (code == L"GradeCutFill") {
        const Text label = Attr(token.attributes, L"label");
        const double value = IEUtils::StringToDouble(Attr(token.attributes, L"value"));
        if (label == L"LeftCut")
          leftCut = value;
        else if (label == L"LeftFill")
          leftFill = value;
        else if (label == L"RightCut")
          rightCut = value;
        else if (label == L"RightFill")
          rightFill = value;
        continue;
      }
      break;
    }
  }
  return true;
}

// Works in two passes: the points are collected first, then turned into segments in file order
// once the centre height is known.
bool CLandXMLImporter::ReadDesignCrossSectSurf(CIERoadTemplate* roadTemplate, bool bothSides)
{
  // A point is an offset and an elevation, or in the slope form a slope (a ratio, in no unit) and
  // an offset: such a point lies at that slope outward from the section's centreline point, so
  // its height waits until the whole section is read.
  struct Point {
    CIECodeDescription* description;
    double offset;
    double value; // the height, or the slope
    bool slope;
  };
  std::vector<Point> points;
  double centre = 0.0;
  bool centreMet = false;
  Token token;
  while (Next(token) && token.tag != L"/DesignCrossSectSurf") {
    if (token.tag != L"CrossSectPnt" || !token.text.IsEmpty())
      continue;
    Text code = Attr(token.attributes, L"code");
    if (code.IsEmpty())
      code = Attr(token.attributes, L"name");
    const Text format = Attr(token.attributes, L"dataFormat");
    const bool slope = !format.IsEmpty() && format != L"Offset Elevation";
    CIEPosition3D point;
    // Offset and elevation: the height second; slope and offset: the offset second.
    if (!ReadPointText(point, Text(), !slope, nullptr, 1))
      continue;
    CIECodeDescription* description = code.IsEmpty() ? nullptr : DictionaryCode(*m_pData, code);
    if (slope) {
      // The offset is the second number here and is converted to metres at this place; the slope
      // stays as read.
      points.push_back({description, ToMeters(point.y), point.x, true});
      continue;
    }
    // The first point within 0.0001 of the centreline gives the height that slopes start from, and
    // later ones do not replace it. If none is met, the centre stays 0.
    if (!centreMet && std::fabs(point.x) <= 1e-4) {
      centre = point.y;
      centreMet = true;
    }
    points.push_back({description, point.x, point.y, false});
  }
  for (const Point& p : points) {
    // The offset counts without its sign, so a negative slope falls outward on both sides: centre
    // 100, offset -4 and slope -0.02 give 100 + 4 * -0.02 = 99.92.
    const double height = p.slope ? centre + std::fabs(p.offset) * p.value : p.value;
    // The twin is needed only when the template will be split; a one-sided section keeps a single
    // centreline point.
    if (p.offset == 0.0 && bothSides) {
      CIETemplateSegment* twin = NewSegment(kTwinOffset, height);
      twin->SetCodeDescription(p.description);
      roadTemplate->AddSegment(twin);
    }
    CIETemplateSegment* segment = NewSegment(p.offset, height);
    segment->SetCodeDescription(p.description);
    roadTemplate->AddSegment(segment);
  }
  return true;
}

// Files the template under its name, or takes an equal one already filed in its place, and adds a
// cross-section for it at this station. On return the caller's pointer refers to the filed
// template, which must not be deleted. False means that an argument was null and nothing was
// changed.
bool CLandXMLImporter::AddCrossSectionForTemplate(CIECrossSectionSet* set, CIERoadTemplate*& roadTemplate,
                                                  CIERoadTemplatesDictionary* dictionary, int side, double station,
                                                  const Text& baseName)
{
  if (!set || !roadTemplate || !dictionary)
    return false;
  bool conflict = false;
  const Text name = roadTemplate->GetName();
  CIERoadTemplate* filed = name.IsEmpty() ? nullptr : dictionary->FindRoadTemplate(name);
  if (!filed && !name.IsEmpty()) {
    dictionary->AddRoadTemplate(roadTemplate);
  } else if (filed && roadTemplate->IsEqual(filed, true)) {
    // The new template is dropped before the pointer is turned to the filed one, so equal shapes
    // along the road share one template.
    delete roadTemplate;
    roadTemplate = filed;
  } else {
    if (name.IsEmpty())
      roadTemplate->SetName(GeneratedName(baseName, station, side));
    filed = dictionary->FindRoadTemplate(roadTemplate->GetName());
    if (!filed) {
      dictionary->AddRoadTemplate(roadTemplate);
    } else if (roadTemplate->IsEqual(filed, true)) {
      delete roadTemplate;
      roadTemplate = filed;
    } else {
      // The name is taken by a different shape, so the set's name is added: "Top_L" in set "S(A)"
      // is filed as "Top_L_S(A)".
      conflict = true;
      roadTemplate->SetName(roadTemplate->GetName() + L"_" + set->GetName());
      dictionary->AddRoadTemplate(roadTemplate);
    }
  }
  auto* section = new CIECrossSection(roadTemplate);
  section->SetSta(station);
  // Turn is false for the left side and true for the right.
  section->SetTurn(side != 0);
  if (conflict) {
    // After a name conflict, a section already at this station and side takes over the new data
    // instead of getting a second one beside it. The new section was only the carrier and is
    // deleted.
    for (int i = 0; i < set->GetNumberOfCrossSections(); ++i) {
      CIECrossSection* existing = set->GetCrossSectionAt(i);
      if (existing && existing->GetSta() == station && existing->GetTurn() == section->GetTurn()) {
        existing->CopyData(section);
        delete section;
        return true;
      }
    }
  }
  set->AddCrossSection(section);
  return true;
}
