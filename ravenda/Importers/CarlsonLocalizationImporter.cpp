/*
 * Reads an XML file in one forward pass and attaches the localisations it finds to the interchange
 * data. Import opens the parser and frees it, Walk checks the root and looks for the records that
 * hold points, and ReadPoints and ReadPoint take over the same parser up to their closing tags.
 * Each level uses up its own tokens, so its caller resumes behind them. The stop request is tested
 * in each loop, and Import turns it into the final result.
 */
#include "ravenda/Importers/CarlsonLocalizationImporter.h"

#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IELocalization.h"
#include "orbisk/ieObjects/IERawData.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "orbisk/ieObjects/IEXMLParser.h"
#include "platform/brastel/Brastel.h"

#include <memory>

namespace {

using Text = qelv_text::CQelvStringT<wchar_t>;

// The run finished, but a "Localization Points" record held no usable point.
constexpr EIEResult kPointsUnusable = static_cast<EIEResult>(5);
// Free memory below this ends the import.
constexpr std::uint64_t kLowMemory = 0x600000;
// Tokens between two free-memory checks.
constexpr int kTokensPerCheck = 1000;

double Number(const Text& text)
{
  return IEUtils::StringToDouble(text);
}

// The properties of one point record, read from its "value" elements.
struct PointValues {
  CIEStation ellipsoid{2, CS_DEFAULT};
  CIEStation plane{2, CS_DEFAULT};
  // Both switches start on, so a point whose record leaves them out is used fully; a switch that
  // is present stays on only for "Yes".
  bool horizontal = true;
  bool vertical = true;

  // In both stations x runs north and y east, so Lat goes to x, while Local_X, the easting, goes
  // to y. Unknown names are ignored.
  void Store(const Text& name, const Text& value)
  {
    if (name == L"Lat")
      ellipsoid.x = Number(value);
    else if (name == L"Lon")
      ellipsoid.y = Number(value);
    else if (name == L"Ellipsoid_Elv")
      ellipsoid.z = Number(value);
    else if (name == L"Local_X")
      plane.y = Number(value);
    else if (name == L"Local_Y")
      plane.x = Number(value);
    else if (name == L"Local_Z")
      plane.z = Number(value);
    else if (name == L"Use_Horizontal")
      horizontal = value == L"Yes";
    else if (name == L"Use_Vertical")
      vertical = value == L"Yes";
    else if (name == L"Description")
      plane.SetNotes(value);
  }
};

// The tokens of one point record up to its "/record"; null when it had no "value" element.
CIELocalizationPoint* ReadPoint(CIEXMLParser& parser, const CIEData& data, const Text& name)
{
  std::unique_ptr<PointValues> values;
  Text tag, attributes, text;
  // The end of the input ends the loop too, and the values read until then still make a point.
  while (!data.IsStopRequested() && parser.ReadToken(tag, attributes, text) && tag != L"/record") {
    if (tag != L"value")
      continue;
    if (!values)
      values = std::make_unique<PointValues>();
    values->Store(parser.ReadAttrib(attributes, L"name"), parser.ReadAttrib(attributes, L"value"));
  }
  if (!values)
    return nullptr;
  auto position = std::make_unique<CIEGPSPosition>();
  position->SetStation(values->ellipsoid);
  // The plane station is a heap copy because the collected values are destroyed when this function
  // returns.
  position->SetPlaneStation(new CIEStation(values->plane));
  position->SetName(name);
  auto point = std::make_unique<CIELocalizationPoint>();
  point->SetRawData(position.release());
  point->SetUsage(false, values->horizontal, values->vertical);
  return point.release();
}

} // namespace

CCarlsonLocalizationImporter::~CCarlsonLocalizationImporter()
{
  // Import nulls the pointer after deleting, so this frees only a parser that is still held.
  delete m_pParser;
}

EIEResult CCarlsonLocalizationImporter::Import()
{
  if (!m_pData)
    return IER_NO_DATA;
  const EIEResult opened = CIEXMLParser::Initialize(m_strFileName.GetString(), m_pParser);
  if (opened != IER_OK)
    return opened;
  if (!m_pParser)
    return IER_NO_DATA;
  const EIEResult result = Walk();
  delete m_pParser;
  m_pParser = nullptr;
  // The stop request is asked again because Walk, when stopped before the end of the file, reports
  // an incorrect format.
  return m_pData->IsStopRequested() ? IER_STOPPED : result;
}

EIEResult CCarlsonLocalizationImporter::Walk()
{
  EIEResult result = IER_OK;
  bool root = false;
  int counter = 0;
  Text tag, attributes, text;
  while (true) {
    // A run succeeds only here: the tokens must have ended at the end of the file with the root
    // already seen. A parser that gives up midway makes the format incorrect.
    if (m_pData->IsStopRequested() || !m_pParser->ReadToken(tag, attributes, text))
      return root && m_pParser->IsEndOfFile() ? result : IER_INCORRECT_FORMAT;
    // Only tokens read by this loop are counted, not those taken inside ReadPoints. The same check
    // gives up on a long input that has not shown its root by then.
    if (counter > kTokensPerCheck) {
      if (!root)
        return IER_INCORRECT_FORMAT;
      if (qelv_mem::FreeMemory() < kLowMemory)
        return IER_OUT_OF_MEMORY;
      counter = 0;
    }
    ++counter;
    if (tag.IsEmpty()) {
      // A byte-order mark or a stray text before the first element.
      if (counter == 1 && (m_pParser->IsUTF8() || m_pParser->IsUTF16()))
        continue;
      return IER_INCORRECT_FORMAT;
    }
    if (!root) {
      // Tokens ahead of the root, such as an XML declaration, are passed over.
      root = tag == L"carlson_xml";
      continue;
    }
    // A record without usable points marks the result but does not end the walk, so later records
    // are still attached. A later good record does not clear the mark.
    if (tag == L"record" && m_pParser->ReadAttrib(attributes, L"id") == L"Localization Points" &&
        !ReadPoints())
      result = kPointsUnusable;
  }
}

bool CCarlsonLocalizationImporter::ReadPoints()
{
  std::unique_ptr<CIELocalization> localization;
  Text tag, attributes, text;
  while (!m_pData->IsStopRequested() && m_pParser->ReadToken(tag, attributes, text) && tag != L"/table") {
    if (tag != L"record")
      continue;
    Text id = m_pParser->ReadAttrib(attributes, L"id");
    // The trailing blank is part of the test: "Point 12" passes and leaves the name "12", while an
    // id such as "Points" is skipped.
    if (id.IsEmpty() || id.Find(L"Point ") < 0)
      continue;
    id.Replace(L"Point ", L"");
    std::unique_ptr<CIELocalizationPoint> point(ReadPoint(*m_pParser, *m_pData, id));
    if (!point || !point->GetRawData())
      continue;
    // Made with the first usable point, so a null pointer after the loop means that nothing was
    // found and nothing is attached.
    if (!localization)
      localization = std::make_unique<CIELocalization>();
    localization->AddPoint(point.release());
  }
  if (!localization)
    return false;
  m_pData->AttachIELocalization(localization.release());
  return true;
}
