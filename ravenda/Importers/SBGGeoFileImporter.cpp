#include "ravenda/Importers/SBGGeoFileImporter.h"

#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "platform/base/CFile.h"
#include "ravenda/Importers/ImportCodes.h"

#include <cmath>

namespace {

using Text = qelv_text::CQelvStringT<wchar_t>;

enum class GeoLine {
  Other,
  Point,
  PointAttribute,
  Line,
  LinePoint,
};

bool StartsWith(const Text& line, const wchar_t* prefix)
{
  return line.Find(prefix) == 0;
}

// The kind of a line by its leading text; the first rule that fits decides.
GeoLine Classify(const Text& line)
{
  if (line.Find(L"FileHeader ") >= 0 || line.Find(L"\tFileInfo ") >= 0 || line == L"PointList ")
    return GeoLine::Other;
  if (StartsWith(line, L"\tPoint "))
    return GeoLine::Point;
  if (StartsWith(line, L"\t\tAttributeList "))
    return GeoLine::Other;
  if (StartsWith(line, L"\t\t\tAttribute "))
    return GeoLine::PointAttribute;
  if (line == L"LineList ")
    return GeoLine::Other;
  if (line.Find(L"\tLine ") >= 0)
    return GeoLine::Line;
  if (StartsWith(line, L"\t\tPointList "))
    return GeoLine::Other;
  if (StartsWith(line, L"\t\t\tPoint "))
    return GeoLine::LinePoint;
  return GeoLine::Other;
}

// The name after the tag word of value 0 (from `from` on, when the value is longer), without its
// quotes.
Text NameOf(const Text& value, int from)
{
  Text name = value.GetLength() > from ? Text(value.Mid(from)) : Text();
  name.Trim();
  IEUtils::RemoveBorderQuotes(name);
  return name;
}

// A coordinate: with an exponent ("1.5e3") the mantissa times ten to the power, in metres;
// otherwise a distance in the job's unit, which sets `ok`.
double Coordinate(const Text& text, EDIST_UNITS unit, bool& ok)
{
  int e = text.Find(L'e');
  const int upper = text.Find(L'E');
  if (e < 0 || (upper >= 0 && upper < e))
    e = upper;
  if (e >= 0) {
    const double mantissa = IEUtils::StringToDouble(text.Left(e));
    // The exponent is clamped to int range when read; the power of a huge one is infinite.
    const int exponent = IEUtils::StringToInt(text.Mid(e + 1));
    return mantissa * std::pow(10.0, exponent);
  }
  return IEUtils::StringByStyleToDist(unit, text, ok);
}

struct GeoRecord {
  Text name;
  double x = 0.0, y = 0.0, z = 0.0;
  Text code;
};

// A point or line point record of seven or more values; false when a coordinate is no number
// (read as 0).
bool ReadPointRecord(const IEUtils::TextList& values, EDIST_UNITS unit, GeoRecord& record)
{
  bool ok = true;
  record.name = NameOf(values[0], 6);
  record.x = Coordinate(values[1], unit, ok);
  record.y = Coordinate(values[2], unit, ok);
  if (!values[3].IsEmpty())
    record.z = Coordinate(values[3], unit, ok);
  record.code = values[4];
  record.code.Trim();
  return ok;
}

} // namespace

EIEResult CSBGGeoFileImporter::Import()
{
  if (!m_pData)
    return IER_NO_DATA;
  CFile file;
  if (!file.Open(m_strFileName.GetString(), CFile::modeRead | CFile::shareDenyWrite))
    return IER_FILE_OPEN_FAILED;
  m_pData->AddDataset(new CIEDataset(L"Import Dataset"));
  const EDIST_UNITS unit = m_pData->GetJobInfo().GetDistUnits();
  EIEResult result = IER_OK;
  bool chain = true;
  CIEDesignPoint* lastPoint = nullptr;
  CIEPolyLine* lastLine = nullptr;
  Text line;
  while (!m_pData->IsStopRequested() && IEUtils::ReadLine(file, line, false, true) && !line.IsEmpty()) {
    const GeoLine kind = Classify(line);
    if (kind == GeoLine::Other)
      continue;
    IEUtils::TextList values;
    IEUtils::ParseValuesInQuotes(line, values, L',', false);
    if (kind == GeoLine::Point) {
      GeoRecord record;
      if (values.GetSize() < 7 || !ReadPointRecord(values, unit, record)) {
        // A bad record still makes a point while the chain holds: an empty one.
        result = IER_INCORRECT_FORMAT;
        record = GeoRecord();
      }
      if (!chain)
        continue;
      auto* point = new CIEDesignPoint();
      point->SetName(record.name);
      point->SetCoords(record.x, record.y, record.z, 0.0);
      if (!record.code.IsEmpty())
        ravenda::AddCodeByName(*m_pData, *point, record.code);
      m_pData->GetCurDataset(false)->Add(point);
      lastPoint = point;
      continue;
    }
    if (!chain)
      continue;
    if (kind == GeoLine::PointAttribute) {
      if (values.GetSize() < 2) {
        result = IER_INCORRECT_FORMAT;
        chain = false;
      } else if (lastPoint && lastPoint->GetNumberOfCodes() > 0) {
        lastPoint->GetCode(0)->AddAttr(values[1]);
      }
    } else if (kind == GeoLine::Line) {
      if (values.GetSize() < 3) {
        result = IER_INCORRECT_FORMAT;
        chain = false;
        continue;
      }
      lastLine = new CIEPolyLine();
      lastLine->SetName(NameOf(values[0], 5));
      lastLine->SetCloseStatus(values[1] == L"1");
      m_pData->GetCurDataset(false)->Add(lastLine);
    } else if (kind == GeoLine::LinePoint) {
      GeoRecord record;
      if (values.GetSize() < 7) {
        result = IER_INCORRECT_FORMAT;
        chain = false;
        continue;
      }
      ReadPointRecord(values, unit, record);
      // A line point before any line has nothing to join.
      if (!lastLine)
        continue;
      CIEStation station(2, CS_DEFAULT);
      station.SetName(record.name);
      station.SetPosition(record.x, record.y, record.z, 0.0);
      lastLine->AddStation(station);
      if (!record.code.IsEmpty() && !lastLine->FindCode(record.code, false))
        ravenda::AddCodeByName(*m_pData, *lastLine, record.code);
    }
  }
  file.Close();
  return m_pData->IsStopRequested() ? IER_STOPPED : result;
}
