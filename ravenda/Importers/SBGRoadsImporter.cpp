/*
 * Reads a road from separate text files: horizontal elements, a vertical profile, and cross
 * sections grouped by layer. Each reader fills the part passed in or makes one, and a file that is
 * not open counts as success with the part left as it was. The horizontal and vertical readers
 * take a count from their first line and then one record per line, while the cross-section reader
 * follows keywords and begin/end blocks. It turns each block into road templates and sections, and
 * gives the codes and templates it collected to the import data at the end.
 */
#include "ravenda/Importers/SBGRoadsImporter.h"

#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "ravenda/Importers/ImportCodes.h"

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace {

using Text = qelv_text::CQelvStringT<wchar_t>;
using TextList = IEUtils::TextList;

bool ReadLine(CFile& file, Text& line)
{
  return IEUtils::ReadLine(file, line, false, true);
}

TextList Values(const Text& line)
{
  TextList values;
  IEUtils::ParseValuesInQuotes(line, values, L',', false);
  return values;
}

// A value missing from a short record reads as 0, so callers that must tell the two apart check
// the size first.
double Plain(const TextList& values, int index)
{
  return index < values.GetSize() ? IEUtils::StringToDouble(values[index]) : 0.0;
}

// Values first..last (those present) read as finite numbers. A NaN or an infinity in a road
// file cannot be geometry: the file is refused as badly formatted instead of importing a road
// that nothing downstream can draw or follow.
bool Finite(const TextList& values, int first, int last)
{
  // Missing values pass the test, because Plain reads them as 0; a caller that requires them
  // compares the size as well.
  for (int k = first; k <= last && k < values.GetSize(); ++k)
    if (!std::isfinite(IEUtils::StringToDouble(values[k])))
      return false;
  return true;
}

// The first word of the first value.
Text Keyword(const Text& line)
{
  // Taking the whole first word keeps "CrossSection 12.500" apart from "CrossSectionLayer", which
  // a search for the shorter word would also match.
  const TextList values = Values(line);
  if (values.GetSize() == 0)
    return Text();
  Text first = values[0];
  first.Trim();
  const int blank = first.FindOneOf(L" \t");
  Text word = blank < 0 ? first : first.Left(blank);
  word.Trim();
  return word;
}

bool IsOpen(const CFile& file)
{
  return file.m_hFile != CFile::hFileNull;
}

// The header block: "FileHeader", "FileInfo" or "begin" lines closed by one with "end".
bool SkipFileHeader(CFile& file, const CIEData& data)
{
  // Lines are consumed up to and including the first one that contains "end"; nested "begin" lines
  // are not counted. An empty line, an unexpected line or a stop request gives false.
  Text line;
  while (!data.IsStopRequested()) {
    if (!ReadLine(file, line) || line.IsEmpty())
      return false;
    if (line.Find(L"end") >= 0)
      return true;
    if (line.Find(L"FileHeader") < 0 && line.Find(L"FileInfo") < 0 && line.Find(L"begin") < 0)
      return false;
  }
  return false;
}

// The cross-section sets and dictionaries of one read of the ".sec" file.
class SectionReader {
public:
  SectionReader(CIEData& data, CFile& file, const Text& chosenLayer, Text& layerName, Text& context)
      : m_data(data), m_file(file), m_chosen(chosenLayer), m_layerName(layerName), m_context(context)
  {
  }
  bool Read(CIECrossSectionSet*& part);

private:
  // False at an empty line as well as at the end of the file, so a blank line ends the section
  // reading.
  bool Next(Text& line) { return ReadLine(m_file, line) && !line.IsEmpty(); }
  CIECrossSectionSet* SetOfLayer(const Text& name);
  bool ReadBlock();
  void BuildStationTemplates(std::deque<std::unique_ptr<CIETemplateSegment>>& segments);

  CIEData& m_data;
  CFile& m_file;
  const Text& m_chosen;
  // This and the context refer to strings of the caller, so their last values outlive the reader.
  Text& m_layerName;
  Text& m_context;
  // Station of the latest "CrossSection" line; it applies to the layer blocks that follow until
  // the next such line.
  double m_station = 0.0;
  std::unique_ptr<CIEDataDictionary> m_codes;
  std::unique_ptr<CIERoadTemplatesDictionary> m_templates;
  // Every set made, owned until the read ends: the current one is handed back, the others go to
  // the alignment-parts dictionary. Keeping them here (rather than filing a set in the
  // dictionary when another layer starts) means a layer met again never hands back a set the
  // dictionary already owns.
  std::vector<std::unique_ptr<CIECrossSectionSet>> m_sets;
  // Points into m_sets and owns nothing; it has to be set again whenever the layer changes.
  CIECrossSectionSet* m_current = nullptr;
};

// Gives the set already made for the name or makes a new one. The pointer stays valid while m_sets
// grows, since the vector moves the owning pointers and not the sets themselves.
CIECrossSectionSet* SectionReader::SetOfLayer(const Text& name)
{
  for (const auto& set : m_sets)
    if (set->GetName() == name)
      return set.get();
  auto set = std::make_unique<CIECrossSectionSet>(true);
  set->SetName(name);
  m_sets.push_back(std::move(set));
  return m_sets.back().get();
}

// Walks the file as a small state machine: a station line sets m_station, a layer line picks
// m_current, and a "begin" after a layer line reads that layer's points. The set passed in is
// taken over, and the current set is returned through the same pointer.
bool SectionReader::Read(CIECrossSectionSet*& part)
{
  m_codes = std::make_unique<CIEDataDictionary>();
  CIEAlignmentPartsDictionary* parts = m_data.GetIEAlignmentPartsDictionary();
  m_templates = std::make_unique<CIERoadTemplatesDictionary>(
      true, parts->GetNumberOfElements(IIEAlignmentPart::PART_VERTICAL) > 0);
  // An unnamed set stands at the pointer until a layer names one.
  m_sets.push_back(std::unique_ptr<CIECrossSectionSet>(part ? part : new CIECrossSectionSet(false)));
  // The set now belongs to m_sets; clearing the caller's pointer avoids two owners until the
  // hand-over at the end.
  part = nullptr;
  m_current = m_sets.back().get();
  bool ok = SkipFileHeader(m_file, m_data);
  Text line;
  bool more = Next(line);
  while (more && !m_data.IsStopRequested()) {
    // After an error the remaining lines are read without being interpreted. What was built before
    // it is still handed over below, and the result is false.
    if (!ok) {
      more = Next(line);
      continue;
    }
    const Text keyword = Keyword(line);
    if (keyword == L"CrossSection") {
      m_context = L"CrossSection";
      const TextList values = Values(line);
      // "CrossSection" and one blank take 13 characters, so "CrossSection 12.500" leaves "12.500".
      m_station = values.GetSize() > 0 ? IEUtils::StringToDouble(values[0].Mid(13)) : 0.0;
      more = Next(line);
    } else if (keyword == L"CrossSectionLayer") {
      const TextList values = Values(line);
      if (values.GetSize() < 2) {
        ok = false;
        more = Next(line);
        continue;
      }
      Text layer = values[1];
      layer.Trim();
      // The name is compared trimmed and before its border quotes are removed, the same form in
      // which ReadXSectLayerNames lists it.
      if (!m_chosen.IsEmpty() && layer != m_chosen) {
        // Another layer: its lines are passed over up to the next layer or end.
        while ((more = Next(line)) && line.Find(L"CrossSectionLayer") < 0 && line.Find(L"end") < 0) {
        }
        // No new line is read here: the one that stopped the skipping may be the next layer and
        // must go through the keyword test itself.
        continue;
      }
      m_layerName = values[1];
      IEUtils::RemoveBorderQuotes(m_layerName);
      m_context = L"CrossSectionLayer";
      m_current = SetOfLayer(m_layerName);
      more = Next(line);
    } else if (keyword == L"begin") {
      // The context tells a layer's block from the one opened after a "CrossSection" line, whose
      // "begin" is merely stepped over so that the layers inside it are met by this same loop.
      if (m_context == L"CrossSectionLayer" && !ReadBlock())
        ok = false;
      more = Next(line);
    } else {
      more = Next(line);
    }
  }

  // The segments refer to descriptions held by this dictionary, so it has to live on with the data
  // once it has entries. An empty one is dropped with the reader.
  if (m_codes->GetSize() > 0)
    m_data.AttachIEDataDictionary(m_codes.release());
  if (m_templates->GetNumberOfRoadTemplates() > 0)
    m_data.AttachIERoadTemplatesDictionary(m_templates.release());
  // The current set goes back to the caller even when unnamed. The others are filed if they have a
  // name that no cross-section part uses yet; whatever is still in the list is freed by the clear.
  for (auto& set : m_sets) {
    if (set.get() == m_current)
      part = set.release();
    else if (!set->GetName().IsEmpty() &&
             !parts->FindAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS, set->GetName()))
      parts->AddAlignmentPart(set.release());
  }
  m_sets.clear();
  return ok;
}

bool SectionReader::ReadBlock()
{
  // Segments in template order, outwards from the centre on both sides: points at -5, -2, 0, 3 and
  // 6 in the file end up as 0, -2, -5, 3, 6.
  std::deque<std::unique_ptr<CIETemplateSegment>> segments;
  Text line;
  while (Next(line)) {
    if (line.Find(L"end") >= 0) {
      BuildStationTemplates(segments);
      return true;
    }
    const TextList values = Values(line);
    // At least three values are required, so the offset and height are present when Finite checks
    // them. A failure drops the segments gathered for this block.
    if (values.GetSize() < 3 || line.Find(L"CrossSectionPoint") < 0 || !Finite(values, 1, 2))
      return false;
    auto segment = std::make_unique<CIETemplateSegment>();
    const double offset = Plain(values, 1);
    segment->SetData(CIETemplateSegment::TS_OFFSET, offset);
    segment->SetData(CIETemplateSegment::TS_HEIGHT, Plain(values, 2));
    if (values.GetSize() > 18 && !values[18].IsEmpty()) {
      Text code = values[18];
      code.Trim();
      // Looked up first so that points sharing a code share one description, which belongs to
      // m_codes.
      CIECodeDescription* description = m_codes->FindCodeDiscription(code);
      if (!description) {
        description = new CIECodeDescription(code);
        m_codes->AddCodeDescription(description);
      }
      segment->SetCodeDescription(description);
    }
    // Left points (offset 0 or less) come in from the centre outwards reversed: each goes first.
    if (offset <= 0.0 && !segments.empty())
      segments.push_front(std::move(segment));
    else
      segments.push_back(std::move(segment));
  }
  return true;
}

// Splits one block into a left and a right template, with offset 0 counted as left. For layer
// "Top" at station 12.345 the names are "Top#12.345_L" and "Top#12.345_R". A name met again finds
// its existing template, and the new segments are appended to it.
void SectionReader::BuildStationTemplates(std::deque<std::unique_ptr<CIETemplateSegment>>& segments)
{
  const Text base = m_chosen.IsEmpty() ? m_layerName : m_chosen;
  const Text station = IEUtils::DoubleToString(m_station, 3);
  // Indexed by the side, 0 for left and 1 for right: the first segment of a side also creates that
  // side's cross section, so a block adds at most two sections to the current set.
  bool sideMet[2] = {false, false};
  for (auto& segment : segments) {
    const bool right = segment->GetData(CIETemplateSegment::TS_OFFSET) > 0.0;
    const Text name = base + L"#" + station + (right ? L"_R" : L"_L");
    CIERoadTemplate* roadTemplate = m_templates->FindRoadTemplate(name);
    if (!roadTemplate) {
      roadTemplate = new CIERoadTemplate();
      roadTemplate->SetName(name);
      m_templates->AddRoadTemplate(roadTemplate);
    }
    // The template takes the segment over and the deque entry becomes null, which is why the side
    // was worked out beforehand.
    roadTemplate->AddSegment(segment.release());
    if (!sideMet[right]) {
      sideMet[right] = true;
      auto* section = new CIECrossSection(roadTemplate);
      section->SetSta(m_station);
      section->SetTurn(right);
      m_current->AddCrossSection(section);
    }
  }
  segments.clear();
}

} // namespace

// Builds the alignment from one record per element and returns false when a record is short or
// holds a value that is not finite. Elements added before that stay in the part.
bool CSBGRoadsImporter::ReadHAL(CIEHorizontalAlignment*& part)
{
  if (!IsOpen(m_fileHAL))
    return true;
  if (!part) {
    part = new CIEHorizontalAlignment();
    part->SetName(ravenda::NameFromPath(m_strFileName));
  }
  // The start point is a design point and needs a dataset to hold it, so one is made when there is
  // none.
  CIEDataset* dataset = m_pData->GetCurDataset(true);
  if (!dataset) {
    m_pData->AddDataset(new CIEDataset(L"Import dataset"));
    dataset = m_pData->GetCurDataset(true);
  }
  const EDIST_UNITS unit = m_pData->GetJobInfo().GetDistUnits();
  const auto dist = [unit](const TextList& values, int index) {
    return IEUtils::StringByStyleToDist(unit, values[index]);
  };
  Text line;
  ReadLine(m_fileHAL, line);
  line.Trim();
  // The count is an upper limit: zero or less reads no elements, and a count larger than the file
  // ends quietly at the last line.
  const int count = IEUtils::StringToInt(line);
  for (int i = 0; i < count && !m_pData->IsStopRequested(); ++i) {
    if (!ReadLine(m_fileHAL, line) || line.IsEmpty())
      return true;
    TextList values;
    IEUtils::ParseValuesInQuotes(line, values, L',', true);
    // Values 1 and 2 are the start coordinates, 3 the station, 4 the start radius, 5 the direction
    // in grads, 6 the spiral constant, 7 the end radius and 8 the length.
    if (values.GetSize() < 9 || !Finite(values, 1, 8))
      return false;
    // The flag is a member and stays set after the call, so just the first element read supplies
    // the start point.
    if (!m_bStartPointAdded) {
      auto* start = new CIEDesignPoint();
      start->SetCoords(dist(values, 1), dist(values, 2), 0.0, 0.0);
      dataset->Add(start);
      part->SetStartPoint(start);
      m_bStartPointAdded = true;
    }
    if (i == 0)
      part->SetStaStart(dist(values, 3));
    const double startRadius = Plain(values, 4);
    const double endRadius = Plain(values, 7);
    const double direction = IEUtils::StringByStyleToAngle(ANGLE_GRADS, values[5]);
    // The two radii choose the element: 0 and 0 make a line, 200 and 200 a curve, 0 and 200 a
    // spiral. Exact comparison is enough because equal texts convert to equal numbers.
    if (startRadius == endRadius && startRadius == 0.0) {
      auto* element = new CIELine2D();
      element->SetData(CIELine2D::LINE_START_STATION, dist(values, 3));
      element->SetData(CIELine2D::LINE_LENGTH, dist(values, 8));
      element->SetData(CIELine2D::LINE_DIRECTION, direction);
      part->AddSegment(element);
    } else if (startRadius == endRadius) {
      auto* element = new CIECurve();
      element->SetData(CIECurve::CURVE_START_STATION, dist(values, 3));
      element->SetData(CIECurve::CURVE_RADIUS, dist(values, 4));
      element->SetData(CIECurve::CURVE_START_DIRECTION, direction);
      element->SetData(CIECurve::CURVE_LENGTH, dist(values, 8));
      part->AddSegment(element);
    } else {
      auto* element = new CIESpiral();
      element->SetData(CIESpiral::SPIRAL_START_STATION, dist(values, 3));
      element->SetData(CIESpiral::SPIRAL_START_RADIUS, dist(values, 4));
      element->SetData(CIESpiral::SPIRAL_START_DIRECTION, direction);
      element->SetData(CIESpiral::SPIRAL_CONSTANT, Plain(values, 6));
      element->SetData(CIESpiral::SPIRAL_END_RADIUS, dist(values, 7));
      element->SetData(CIESpiral::SPIRAL_LENGTH, dist(values, 8));
      part->AddSegment(element);
    }
  }
  return true;
}

// Builds each element from two neighbouring lines: the earlier gives its own data and the later
// its end slope. A count of 4 therefore stands for four lines and three elements.
bool CSBGRoadsImporter::ReadVAL(CIEVerticalAlignment*& part)
{
  if (!IsOpen(m_fileVAL))
    return true;
  if (!part) {
    part = new CIEVerticalAlignment();
    part->SetName(ravenda::NameFromPath(m_strFileName));
  }
  Text line;
  ReadLine(m_fileVAL, line);
  // The count is checked before one is taken off, so that no count overflows.
  const int count = IEUtils::StringToInt(Values(line).GetSize() > 0 ? Values(line)[0] : Text());
  const int elements = count > 0 ? count - 1 : 0;
  for (int i = 0; i < elements; ++i) {
    if (i == 0) {
      if (!ReadLine(m_fileVAL, line))
        return true;
      TextList first;
      IEUtils::ParseValuesInQuotes(line, first, L',', true);
      if (first.GetSize() < 6 || !Finite(first, 1, 5))
        return false;
      part->SetStaStart(Plain(first, 1));
      // The five stored values are station, elevation, start grade, radius and length, in that
      // order.
      for (int k = 0; k < 5; ++k)
        m_adPrevProfileLine[k] = Plain(first, k + 1);
    }
    // The count is the file's word only: the lines end at the end of the file.
    if (!ReadLine(m_fileVAL, line))
      return true;
    TextList values;
    IEUtils::ParseValuesInQuotes(line, values, L',', false);
    if (!Finite(values, 1, 5))
      return false;
    // Value 3 of this line is the start grade of the next element, and so the slope at which the
    // current one ends.
    const double endSlope = values.GetSize() >= 4 ? Plain(values, 3) : 0.0;
    const double* p = m_adPrevProfileLine;
    // A radius of 0 marks a plain grade point, and the radius is then left unset.
    auto* element = new CIEVerticalElement(p[3] == 0.0 ? CIEVerticalElement::VE_GRADE_POINT
                                                       : CIEVerticalElement::VE_CURVED_ELEMENT);
    if (p[3] != 0.0)
      element->SetData(CIEVerticalElement::VE_RADIUS, p[3]);
    element->SetData(CIEVerticalElement::VE_STATION, p[0]);
    element->SetData(CIEVerticalElement::VE_ELEVATION, p[1]);
    element->SetData(CIEVerticalElement::VE_START_GRADE, p[2]);
    element->SetData(CIEVerticalElement::VE_LENGTH, p[4]);
    element->SetData(CIEVerticalElement::VE_VALUE_8, endSlope);
    part->AddVerticalElement(element);
    // Copied after the element is filled, since p points into this same array and would otherwise
    // already show the next line.
    if (values.GetSize() >= 6)
      for (int k = 0; k < 5; ++k)
        m_adPrevProfileLine[k] = Plain(values, k + 1);
  }
  return true;
}

bool CSBGRoadsImporter::ReadXSect(CIECrossSectionSet*& part)
{
  if (!IsOpen(m_fileXSect))
    return true;
  return SectionReader(*m_pData, m_fileXSect, m_strCurrXSectLayerName, m_strLayerName, m_strContext)
      .Read(part);
}

// Lists the layer names in the order they first appear. It reads from the current position to the
// end of the file, so the same handle has to be rewound before ReadXSect can use it.
IImporter::TextList CSBGRoadsImporter::ReadXSectLayerNames()
{
  TextList names;
  if (!IsOpen(m_fileXSect))
    return names;
  SkipFileHeader(m_fileXSect, *m_pData);
  Text line;
  // Uses ReadLine and not the stricter test of SectionReader, so empty lines do not end the
  // search.
  while (ReadLine(m_fileXSect, line)) {
    if (line.Find(L"CrossSectionLayer") < 0)
      continue;
    const TextList values = Values(line);
    Text name = values.GetSize() >= 2 ? values[1] : line;
    name.Trim();
    // A layer usually recurs at many stations; each name is listed once.
    if (!IEUtils::IsStringInStringArray(names, name))
      names.Add(name);
  }
  return names;
}
