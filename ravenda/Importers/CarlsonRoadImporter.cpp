/*
 * Builds a road's horizontal alignment, profile and cross sections from three comma-separated
 * files, converting their lengths from US survey feet. Each reader returns true at once when its
 * file is not open, and creates the caller's part through the reference when it is still null.
 * ReadHAL carries the previous and current point in members from line to line, since an element
 * needs both ends. ReadXSect asks the data whether a vertical part exists, so a profile must be
 * attached before it runs to influence the template heights.
 */
#include "ravenda/Importers/CarlsonRoadImporter.h"

#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "ravenda/Importers/ImportCodes.h"

#include <cmath>
#include <deque>
#include <memory>
#include <numbers>

namespace {

using Text = qelv_text::CQelvStringT<wchar_t>;
using TextList = IEUtils::TextList;

// Every length of these files is in US survey feet.
double Feet(double value)
{
  return IEUtils::ToMetersFactor(value, DIST_US_FEET);
}
double Number(const TextList& values, int index)
{
  // A missing column counts as 0.0 instead of being read past the end of the list.
  return index < values.GetSize() ? IEUtils::StringToDouble(values[index]) : 0.0;
}

// One line split at commas into trimmed values; false at the end of the file. A line with
// nothing on it gives one empty value.
bool ReadValues(CFile& file, TextList& values)
{
  values.RemoveAll();
  Text line;
  const bool read = IEUtils::ReadLine(file, line, false, true);
  IEUtils::ParseValues(line, values, L',', Text(), false);
  // An empty line gives false as well, so a caller looping on the result stops there as at the end
  // of the file.
  return read && !line.IsEmpty();
}

bool IsOpen(const CFile& file)
{
  return file.m_hFile != CFile::hFileNull;
}

bool IsLeft(const Text& code)
{
  // The second character alone decides the side; a code shorter than two characters counts as
  // right.
  return code.GetLength() > 1 && code[1] == L'I';
}

} // namespace

bool CCarlsonRoadImporter::ReadHAL(CIEHorizontalAlignment*& part)
{
  if (!IsOpen(m_fileHAL))
    return true;
  bool first = true;
  TextList values;
  while (!m_pData->IsStopRequested() && ReadValues(m_fileHAL, values)) {
    if (values.GetSize() != 5) {
      // Once the start point has been taken, a malformed line discards the whole part. Nulling the
      // reference keeps the caller from holding a deleted pointer.
      if (part && !first) {
        delete part;
        part = nullptr;
      }
      return false;
    }
    if (!part) {
      part = new CIEHorizontalAlignment();
      part->SetName(ravenda::NameFromPath(m_strFileName));
    }
    // The values are compared as text, so only a plain "0" in all three columns skips the line.
    if (values[1] == L"0" && values[3] == L"0" && values[4] == L"0")
      continue;
    m_CurPoint.station = Number(values, 1);
    m_CurPoint.type = values[2];
    m_CurPoint.north = Number(values, 3);
    m_CurPoint.east = Number(values, 4);
    // The first point makes no element, whatever its type; it sets the start station and serves as
    // the previous point of the next line.
    if (first) {
      first = false;
      part->SetStaStart(Feet(m_CurPoint.station));
      m_PrevPoint = m_CurPoint;
      continue;
    }
    const Text& type = m_CurPoint.type;
    // Both types close a straight piece running from the previous point to this one.
    if (type == L"L" || type == L"PC") {
      auto* line = new CIELine2D();
      line->SetData(CIELine2D::LINE_START_STATION, Feet(m_PrevPoint.station));
      line->SetPosition(CIELine2D::LINE_START_POINT, Feet(m_PrevPoint.north), Feet(m_PrevPoint.east));
      line->SetPosition(CIELine2D::LINE_END_POINT, Feet(m_CurPoint.north), Feet(m_CurPoint.east));
      line->SetAzToPrevEl();
      line->SetData(CIELine2D::LINE_LENGTH, Feet(m_CurPoint.station - m_PrevPoint.station));
      part->AddSegment(line);
    } else if (type == L"R") {
      // The curve's centre: the start point's direction and signed radius, no element.
      const double dn = m_PrevPoint.north - m_CurPoint.north;
      const double de = m_PrevPoint.east - m_CurPoint.east;
      const double radius = std::hypot(dn, de);
      const double angle = std::atan2(de, dn);
      const bool left = m_CurPoint.station <= 0.0;
      // The angle is the azimuth from the centre to the curve's start, and the tangent lies a
      // quarter turn from it. For a start due north of the centre the angle is 0: a station of 0
      // or less gives pi/2, a positive one gives -pi/2, which is brought into range as 3*pi/2.
      double direction = left ? angle + std::numbers::pi / 2 : angle - std::numbers::pi / 2;
      if (direction < 0.0)
        direction += 2 * std::numbers::pi;
      else if (direction >= 2 * std::numbers::pi)
        direction -= 2 * std::numbers::pi;
      // Direction and radius are stored with the curve's start, and the continue below leaves that
      // point in place, so the "PT" line finds all three in m_PrevPoint.
      m_PrevPoint.direction = direction;
      m_PrevPoint.radius = left ? radius : -radius;
      continue;
    } else if (type == L"PT") {
      auto* curve = new CIECurve();
      curve->SetData(CIECurve::CURVE_START_STATION, Feet(m_PrevPoint.station));
      curve->SetPosition(CIECurve::CURVE_START_POINT, Feet(m_PrevPoint.north), Feet(m_PrevPoint.east));
      curve->SetPosition(CIECurve::CURVE_END_POINT, Feet(m_CurPoint.north), Feet(m_CurPoint.east));
      // The length comes from the stations and so follows the arc, not the chord between the two
      // points.
      curve->SetData(CIECurve::CURVE_LENGTH, Feet(m_CurPoint.station - m_PrevPoint.station));
      curve->SetData(CIECurve::CURVE_START_DIRECTION,
                     IEUtils::AngleToDecDeg(m_PrevPoint.direction, ANGLE_RADIANS));
      curve->SetData(CIECurve::CURVE_RADIUS, Feet(m_PrevPoint.radius));
      part->AddSegment(curve);
    } else {
      return false;
    }
    m_PrevPoint = m_CurPoint;
  }
  return true;
}

bool CCarlsonRoadImporter::ReadVAL(CIEVerticalAlignment*& part)
{
  if (!IsOpen(m_fileVAL))
    return true;
  // Created before any line is read, so an open but empty file still leaves a named part without
  // elements.
  if (!part) {
    part = new CIEVerticalAlignment();
    part->SetName(ravenda::NameFromPath(m_strFileName));
  }
  TextList values;
  while (!m_pData->IsStopRequested()) {
    ReadValues(m_fileVAL, values);
    // The result of ReadValues is not needed: an empty line or the end of the file gives at most
    // one value and ends the profile normally. Two values are an error, since an element takes
    // station, elevation and length.
    if (values.GetSize() <= 1)
      return true;
    if (values.GetSize() == 2)
      return false;
    if (values[0] == L"0.0" && values[1] == L"0.0" && values[2] == L"0.0")
      continue;
    // The length's text chooses the kind: "500.0,102.5,0.0" makes a grade point, the same line
    // ending in "200.0" a parabolic curve.
    auto* element = new CIEVerticalElement(values[2] != L"0.0" ? CIEVerticalElement::VE_PARABOLIC_CURVE
                                                               : CIEVerticalElement::VE_GRADE_POINT);
    element->SetData(CIEVerticalElement::VE_STATION, Feet(Number(values, 0)));
    element->SetData(CIEVerticalElement::VE_ELEVATION, Feet(Number(values, 1)));
    element->SetData(CIEVerticalElement::VE_LENGTH, Feet(Number(values, 2)));
    part->AddVerticalElement(element);
  }
  return true;
}

bool CCarlsonRoadImporter::ReadXSect(CIECrossSectionSet*& part)
{
  if (!IsOpen(m_fileXSect))
    return true;
  if (!part) {
    part = new CIECrossSectionSet(false);
    part->SetName(ravenda::NameFromPath(m_strFileName));
  }
  const bool vertical =
      m_pData->GetIEAlignmentPartsDictionary()->GetNumberOfElements(IIEAlignmentPart::PART_VERTICAL) > 0;
  TextList values;
  Text line;
  IEUtils::ReadLine(m_fileXSect, line, false, true);
  line.Trim();
  // The "*TRV1" form has one more heading line, which is read and dropped; "*TRV" is followed
  // directly by the stations.
  if (line == L"*TRV1")
    IEUtils::ReadLine(m_fileXSect, line, false, true);
  else if (line != L"*TRV")
    return false;

  // Both dictionaries are made on first use and stay local until the reading ends, so a malformed
  // point line returns without attaching either.
  std::unique_ptr<CIERoadTemplatesDictionary> templates;
  std::unique_ptr<CIEDataDictionary> codes;
  std::deque<std::unique_ptr<CIETemplateSegment>> waiting;
  double station = 0.0;
  // Points still expected for the current station; at 0 the next line is read as a station line.
  int due = 0;

  // The templates of the station whose points are waiting.
  const auto build = [&] {
    if (!templates)
      templates = std::make_unique<CIERoadTemplatesDictionary>(true, vertical);
    const Text base = part->GetName() + L"#" + IEUtils::DoubleToString(station, 3);
    double centre = 0.0;
    CIERoadTemplate* sides[2] = {nullptr, nullptr};
    bool sectionMade[2] = {false, false};
    for (auto& segment : waiting) {
      const bool right = !IsLeft(segment->GetCodeDescription()->GetName());
      const Text name = base + (right ? L"_R" : L"_L");
      // Looked up by name first, so a station that occurs again adds its points to the template it
      // already has.
      CIERoadTemplate* roadTemplate = templates->FindRoadTemplate(name);
      if (!roadTemplate) {
        roadTemplate = new CIERoadTemplate();
        roadTemplate->SetName(name);
        templates->AddRoadTemplate(roadTemplate);
        CIERoadTemplate* left = sides[0];
        if (right && !vertical && left && left->GetNumberOfSegments() > 0) {
          // Without a profile the templates hold heights above the centre line, whose height
          // lies on the line from the left template's outermost-read point to this one.
          const CIETemplateSegment* outer = left->GetSegmentAt(0);
          // Offsets are stored without sign, so the left one is negated here. A left point at 10
          // with height 100 and a right point at 10 with height 102 put the centre line at 101,
          // and the right point's height becomes 1.
          centre = IEUtils::getElevationOnLine(-outer->GetData(CIETemplateSegment::TS_OFFSET),
                                               outer->GetData(CIETemplateSegment::TS_HEIGHT),
                                               segment->GetData(CIETemplateSegment::TS_OFFSET),
                                               segment->GetData(CIETemplateSegment::TS_HEIGHT), 0.0);
          left->RemoveCLHeight(centre);
        }
      }
      // The side doubles as the index: 0 is left, 1 is right.
      sides[right] = roadTemplate;
      if (right && !vertical)
        segment->SetData(CIETemplateSegment::TS_HEIGHT,
                         segment->GetData(CIETemplateSegment::TS_HEIGHT) - centre);
      // Each side gets one cross section per station, made with its first point.
      if (!sectionMade[right]) {
        sectionMade[right] = true;
        auto* section = new CIECrossSection(roadTemplate);
        section->SetSta(Feet(station));
        section->SetTurn(right);
        part->AddCrossSection(section);
      }
      roadTemplate->AddSegment(segment.release());
    }
    waiting.clear();
  };

  while (!m_pData->IsStopRequested()) {
    const bool read = ReadValues(m_fileXSect, values);
    // The build comes before the end-of-file test, so the last station is built although no line
    // follows it.
    if (due == 0) {
      if (!waiting.empty())
        build();
      if (!read)
        break;
      if (values.GetSize() == 2) {
        station = Number(values, 0);
        due = IEUtils::StringToInt(values[1]);
      }
      continue;
    }
    if (!read)
      break; // the waiting points of an unfinished station are dropped
    if (due < 0)
      continue;
    // A line with fewer than three values gets an empty code and fails the length test below.
    const Text code = values.GetSize() >= 3 ? values[2] : Text();
    if (code.GetLength() != 4)
      return false;
    if (!codes)
      codes = std::make_unique<CIEDataDictionary>();
    // Points with the same code share one description, owned by the dictionary.
    CIECodeDescription* description = codes->FindCodeDiscription(code);
    if (!description) {
      description = new CIECodeDescription(code);
      codes->AddCodeDescription(description);
    }
    auto segment = std::make_unique<CIETemplateSegment>();
    segment->SetCodeDescription(description);
    segment->SetData(CIETemplateSegment::TS_OFFSET, Feet(std::fabs(Number(values, 0))));
    segment->SetData(CIETemplateSegment::TS_HEIGHT, Feet(Number(values, 1)));
    // Left points go to the front and right points to the back, so reading L1, L2, R1, R2 leaves
    // L2, L1, R1, R2. The build needs this order: the left template must hold its points before
    // the first right point asks for the centre height.
    if (IsLeft(code) && !waiting.empty())
      waiting.push_front(std::move(segment));
    else
      waiting.push_back(std::move(segment));
    --due;
  }
  // A stop request leads here too, so the stations built until then are still attached.
  if (templates)
    m_pData->AttachIERoadTemplatesDictionary(templates.release());
  if (codes)
    m_pData->AttachIEDataDictionary(codes.release());
  return true;
}
