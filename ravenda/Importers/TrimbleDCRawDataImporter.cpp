#include "ravenda/Importers/TrimbleDCRawDataImporter.h"

#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IELocalization.h"
#include "orbisk/ieObjects/IEMath.h"
#include "orbisk/ieObjects/IERawData.h"
#include "orbisk/ieObjects/IETextFile.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "platform/brastel/Brastel.h"
#include "platform/kulmen/Kulmen.h"
#include "ravenda/Importers/ImportCodes.h"

#include <cfloat>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Text = qelv_text::CQelvStringT<wchar_t>;

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kLlhTolerance = 5e-11;
// Records shorter than this are ignored wherever records are read.
constexpr int kShortestRecord = 20;

void LogValue(int line)
{
  qelv_err_log(__FILE__, line, "");
}

// The fields of one record, read one after the other from a cursor; a field that runs past the
// end of the line is cut there, one that starts beyond it is empty.
class FieldCursor {
public:
  FieldCursor(const Text& line, int start) : m_line(line), m_pos(start) {}

  Text Take(int width)
  {
    Text field;
    if (m_pos < m_line.GetLength())
      field = m_line.Mid(m_pos, width);
    m_pos += width;
    field.Trim();
    return field;
  }
  // The character at the cursor, 0 beyond the end.
  wchar_t Char()
  {
    const wchar_t c = m_pos < m_line.GetLength() ? m_line[m_pos] : L'\0';
    ++m_pos;
    return c;
  }
  void Skip(int width) { m_pos += width; }
  double Number(bool& ok)
  {
    double value = 0.0;
    ok = IEUtils::StringToDouble(Take(16), value);
    return ok ? value : 0.0;
  }
  double Distance(EDIST_UNITS unit, bool& ok) { return IEUtils::StringByStyleToDist(unit, Take(16), ok); }

private:
  const Text& m_line;
  int m_pos;
};

Text RecordType(const Text& line)
{
  return line.Left(2);
}
Text ClassField(const Text& line)
{
  return line.Mid(2, 2);
}
Text PointName(const Text& line)
{
  return FieldCursor(line, 4).Take(16);
}

// The digit value of a character, -1 for anything else.
int Digit(wchar_t c)
{
  return c >= L'0' && c <= L'9' ? c - L'0' : -1;
}

// The station attribute of a record (column 85): '2' 32, '3' 64, '4' 128, else none.
unsigned StationAttribute(const Text& line)
{
  FieldCursor cursor(line, 84);
  cursor.Skip(1);
  switch (cursor.Char()) {
  case L'2':
    return 32;
  case L'3':
    return 64;
  case L'4':
    return 128;
  default:
    return 0;
  }
}

// One antenna as the "57" and "E2" records describe it; only the effective height and the type
// leave the importer.
struct Antenna {
  double measuredHeight = 0.0;
  signed char method = 0;
  Text type;
  double distances[3] = {};

  double EffectiveHeight() const { return method == 2 ? measuredHeight + distances[2] : measuredHeight; }
};

// Latitude and longitude in degrees and a height, through Earth-centred coordinates plus a
// vector, back into `out` (same units); false when a conversion fails.
bool AddEarthCentredVector(const CIEPosition3D& llhDegrees, const CIEPosition3D& vector, CIEPosition3D& out)
{
  const CIEPosition3D llh(llhDegrees.x * kDegToRad, llhDegrees.y * kDegToRad, llhDegrees.z);
  CIEPosition3D xyz;
  if (!IEMath::_llh2xyz(llh, xyz))
    return false;
  double sum[3] = {xyz.x, xyz.y, xyz.z};
  const double delta[3] = {vector.x, vector.y, vector.z};
  kulmen::AddVector3(sum, delta);
  CIEPosition3D result;
  if (!IEMath::_xyz2llh(CIEPosition3D(sum[0], sum[1], sum[2]), result, kLlhTolerance))
    return false;
  out = CIEPosition3D(result.x * kRadToDeg, result.y * kRadToDeg, result.z);
  return true;
}

// The work of one import: the passes over the file and what they collect.
class DcReader {
public:
  DcReader(CIEData& data, const Text& path) : m_data(data), m_path(path) {}

  EIEResult Run(CITextFile& file);

private:
  bool NextLine(CITextFile& file, Text& line)
  {
    if (m_data.IsStopRequested()) {
      m_stopped = true;
      return false;
    }
    file.GetNextLine(line, true);
    return !line.IsEmpty();
  }
  void ReadHeaderUnits(const Text& header);
  void FirstPass(CITextFile& file);
  EIEResult BuildLocalization();
  void RawDataPass(CITextFile& file, CIERawData& container);

  // A point of a "66", "67" or "69" line into `station` and its code text; false at the first
  // field that does not read (the fields before it are set).
  bool ReadPoint(const Text& line, CIEPosition3D& station, Text& code) const;
  bool GeodeticPosition(const Text& line, CIEPosition3D& position, Text& code) const;
  CIELocalizationPoint* LocalizationPoint(const Text& record);
  CIEGPSBaseStation* FindBase(CIERawData& container, const Text& name) const;
  Antenna& ChooseAntenna(const Text& line);

  void BaseRecord(const Text& line, CIERawData& container);
  void VectorRecord(const Text& line, CIERawData& container);
  void CovarianceRecord(const Text& line);
  void PrecisionRecord(const Text& line);

  CIEData& m_data;
  const Text& m_path;
  bool m_stopped = false;
  EDIST_UNITS m_unit = DIST_METERS;
  bool m_firstCoordinateFirst = true;
  std::map<std::wstring, Text> m_geodetic;
  std::map<std::wstring, Text> m_vectorBase;
  std::map<std::wstring, Text> m_grid;
  std::vector<Text> m_localization;
  CIEGPSBaseStation* m_base = nullptr;
  CIEGPSPosition* m_position = nullptr;
  // A vector whose coordinates did not convert: refined by the records after it, never added.
  std::unique_ptr<CIEGPSPosition> m_dropped;
  wchar_t m_observationType = L'\0';
  Antenna m_antennas[2];
};

EIEResult DcReader::Run(CITextFile& file)
{
  Text header;
  file.GetNextLine(header, true);
  // A UTF-8 byte-order mark reaches the first line as its three bytes in the ANSI code page.
  if (file.IsUTF8() && header.Left(3) == L"\u00EF\u00BB\u00BF")
    header.Delete(0, 3);
  if (header.GetLength() < 2 || header.Left(2) != L"00")
    return IER_INCORRECT_FORMAT;
  ReadHeaderUnits(header);
  FirstPass(file);
  if (m_stopped)
    return IER_STOPPED;
  if (!m_localization.empty())
    return BuildLocalization();

  file.Reset();
  m_geodetic.clear();
  m_vectorBase.clear();
  m_grid.clear();
  auto container = std::make_unique<CIERawData>();
  RawDataPass(file, *container);
  m_data.GetCurDataset(false)->SetRawData(container.release());
  return m_stopped ? IER_STOPPED : IER_OK;
}

void DcReader::ReadHeaderUnits(const Text& header)
{
  if (header.GetLength() < 43)
    return;
  const auto at = [&header](int column) { return column < header.GetLength() ? header[column] : L'\0'; };
  const int angle = Digit(at(40));
  const int distance = Digit(at(41));
  const int order = Digit(at(44));
  const EDIST_UNITS fixed = m_data.GetSettings().m_eDistUnits;
  if (fixed != DIST_NOT_SET) {
    m_unit = fixed;
  } else {
    switch (distance) {
    case 1:
      m_unit = DIST_METERS;
      break;
    case 2:
      m_unit = DIST_INT_FEET;
      break;
    case 3:
      m_unit = DIST_US_FEET;
      break;
    default:
      LogValue(__LINE__);
      m_unit = m_data.GetJobInfo().GetDistUnits();
      break;
    }
    if (angle < 1 || angle > 4)
      LogValue(__LINE__);
  }
  if (order == 1)
    m_firstCoordinateFirst = true;
  else if (order == 2 || order == 3)
    m_firstCoordinateFirst = false;
  else
    LogValue(__LINE__);
}

void DcReader::FirstPass(CITextFile& file)
{
  bool newBlock = true;
  Text latestBaseName;
  Text line;
  while (NextLine(file, line)) {
    if (line.GetLength() < kShortestRecord)
      continue;
    const Text type = RecordType(line);
    const std::wstring name = PointName(line).GetString();
    if (type == L"66") {
      m_geodetic[name] = line;
      newBlock = true;
    } else if (type == L"67") {
      m_geodetic[name] = line;
      m_vectorBase[name] = latestBaseName;
    } else if (type == L"69") {
      m_grid[name] = line;
      newBlock = true;
    } else if (type == L"73") {
      latestBaseName = name.c_str();
    } else if (type == L"B1") {
      if (newBlock)
        m_localization.clear();
      m_localization.push_back(line);
      newBlock = false;
    } else {
      newBlock = true;
    }
  }
}

bool DcReader::ReadPoint(const Text& line, CIEPosition3D& station, Text& code) const
{
  const Text type = RecordType(line);
  FieldCursor cursor(line, 20);
  bool ok = false;
  if (type == L"66") {
    station.x = cursor.Number(ok);
    if (!ok)
      return false;
    station.y = cursor.Number(ok);
    if (!ok)
      return false;
  } else {
    const double first = cursor.Distance(m_unit, ok);
    if (!ok)
      return false;
    const bool swap = type == L"69" && !m_firstCoordinateFirst;
    (swap ? station.y : station.x) = first;
    const double second = cursor.Distance(m_unit, ok);
    if (!ok)
      return false;
    (swap ? station.x : station.y) = second;
  }
  station.z = cursor.Distance(m_unit, ok);
  if (!ok)
    return false;
  code = cursor.Take(16);
  return true;
}

bool DcReader::GeodeticPosition(const Text& line, CIEPosition3D& position, Text& code) const
{
  if (line.GetLength() < 86)
    return false;
  if (RecordType(line) == L"66")
    return ReadPoint(line, position, code);
  const auto base = m_vectorBase.find(PointName(line).GetString());
  if (base == m_vectorBase.end())
    return false;
  const auto baseLine = m_geodetic.find(base->second.GetString());
  if (baseLine == m_geodetic.end())
    return false;
  CIEPosition3D basePosition;
  CIEPosition3D vector;
  Text baseCode;
  if (!ReadPoint(baseLine->second, basePosition, baseCode) || !ReadPoint(line, vector, code))
    return false;
  return AddEarthCentredVector(basePosition, vector, position);
}

CIELocalizationPoint* DcReader::LocalizationPoint(const Text& record)
{
  FieldCursor cursor(record, 4);
  const Text geodeticName = cursor.Take(16);
  const Text gridName = cursor.Take(16);
  const int usage = Digit(cursor.Char());
  const auto geodeticLine = m_geodetic.find(geodeticName.GetString());
  const auto gridLine = m_grid.find(gridName.GetString());
  if (geodeticLine == m_geodetic.end() || gridLine == m_grid.end())
    return nullptr;

  CIEStation geodetic(2, CS_DEFAULT);
  Text geodeticCode;
  if (!GeodeticPosition(geodeticLine->second, geodetic, geodeticCode))
    return nullptr;
  auto grid = std::make_unique<CIEStation>(2, CS_DEFAULT);
  Text gridCode;
  if (!ReadPoint(gridLine->second, *grid, gridCode))
    return nullptr;
  geodetic.SetName(geodeticName);
  grid->SetName(gridName);
  grid->SetCSType(CS_LOCALIZATION_PLANE);

  auto point = std::make_unique<CIELocalizationPoint>();
  switch (usage) {
  case 1:
    point->SetUsage(false, false, false);
    break;
  case 2:
    point->SetUsage(false, false, true);
    break;
  case 3:
    point->SetUsage(false, true, false);
    break;
  case 4:
  case 5:
    point->SetUsage(false, true, true);
    break;
  default:
    LogValue(__LINE__);
    break;
  }
  auto position = std::make_unique<CIEGPSPosition>();
  const Text code = geodeticCode.IsEmpty() ? gridCode : geodeticCode;
  if (!code.IsEmpty())
    ravenda::AddCodeByName(m_data, *position, code);
  position->SetStation(geodetic);
  position->SetPlaneStation(grid.release());
  point->SetRawData(position.release());
  return point.release();
}

EIEResult DcReader::BuildLocalization()
{
  std::unique_ptr<CIELocalization> localization;
  for (const Text& record : m_localization) {
    if (record.GetLength() <= 36)
      continue;
    std::unique_ptr<CIELocalizationPoint> point(LocalizationPoint(record));
    if (!point)
      continue;
    if (!localization) {
      localization = std::make_unique<CIELocalization>();
      localization->SetName(ravenda::NameFromPath(m_path));
    }
    localization->AddPoint(point.release());
  }
  if (!localization || localization->GetNumberOfPoints() == 0)
    return IER_NO_LOCALIZATIONS;
  m_data.AttachIELocalization(localization.release());
  return IER_OK;
}

CIEGPSBaseStation* DcReader::FindBase(CIERawData& container, const Text& name) const
{
  auto* found = dynamic_cast<IIEGPSRawDataInterface*>(
      container.FindRawData(IIERawDataInterface::RAW_GPS, name, false, false));
  if (!found || found->GetGPSRawDataType() != GPS_RAW_BASE_STATION)
    return nullptr;
  return static_cast<CIEGPSBaseStation*>(found);
}

Antenna& DcReader::ChooseAntenna(const Text& line)
{
  const bool base = ClassField(line) == L"BA" || m_observationType == L'3' || m_observationType == L'7';
  return m_antennas[base ? 1 : 0];
}

void DcReader::BaseRecord(const Text& line, CIERawData& container)
{
  const Text name = PointName(line);
  const Text kind = ClassField(line);
  CIEGPSBaseStation* base = FindBase(container, name);
  const bool existed = base != nullptr;
  if (!base) {
    base = new CIEGPSBaseStation();
    base->SetName(name);
    container.AddRawData(base);
  }
  CIEStation station(2, CS_BASE_STATION);
  station.SetName(name);
  Text code;
  if (!ReadPoint(line, station, code))
    return;
  if (kind != L"SI" && kind != L"KI") {
    station.x = DBL_MAX;
    station.y = DBL_MAX;
    station.z = DBL_MAX;
  }
  const unsigned attribute = StationAttribute(line);
  if (attribute != 0)
    station.SetStationAttrs(attribute);
  if (existed && kind == L"FD") {
    station = base->GetStation();
    station.SetStationAttrs(station.GetStationAttrs() | attribute);
  }
  base->SetStation(station);
  m_base = base;
  base->SetAntennaHeight(m_antennas[1].EffectiveHeight());
  base->SetAntennaType(m_antennas[1].type);
}

void DcReader::VectorRecord(const Text& line, CIERawData& container)
{
  if (!m_base)
    return;
  CIEPosition3D vector;
  Text code;
  if (!ReadPoint(line, vector, code))
    return;
  auto position = std::make_unique<CIEGPSPosition>();
  m_dropped.reset();
  m_position = position.get();

  CIEStation rover(2, CS_DEFAULT);
  rover.SetName(PointName(line));
  const CIEStation& base = m_base->GetStation();
  CIEPosition3D llh;
  const bool converted = AddEarthCentredVector(CIEPosition3D(base.x, base.y, base.z), vector, llh);
  if (converted)
    rover.SetPosition(llh);
  const unsigned attribute = StationAttribute(line);
  if (attribute != 0)
    rover.SetStationAttrs(attribute);

  position->SetStation(rover);
  position->SetDXYZ(new CIEPosition3D(vector));
  position->SetBaseStation(m_base);
  position->SetAntennaHeight(m_antennas[0].EffectiveHeight());
  position->SetAntennaType(m_antennas[0].type);
  if (converted)
    container.AddRawData(position.release());
  else
    m_dropped = std::move(position);
}

void DcReader::CovarianceRecord(const Text& line)
{
  if (!m_position)
    return;
  FieldCursor cursor(line, 4);
  cursor.Skip(2 + 16);
  double values[6];
  for (double& value : values) {
    bool ok = false;
    value = IEUtils::ToMetersFactor(cursor.Distance(m_unit, ok), m_unit);
  }
  TGPSCoordCovMatrix matrix;
  const int order[6] = {0, 3, 5, 1, 2, 4};
  for (int i = 0; i < 6; ++i)
    matrix.m_dValues[i] = values[order[i]];
  m_position->SetCV(matrix);
}

void DcReader::PrecisionRecord(const Text& line)
{
  if (!m_position)
    return;
  FieldCursor cursor(line, 4);
  cursor.Skip(2 + 1);
  bool ok = false;
  const double d1 = cursor.Number(ok);
  const double d2 = cursor.Number(ok);
  const double d3 = cursor.Number(ok);
  TGPSDOP dop;
  dop.m_dValues[0] = d2;
  dop.m_dValues[1] = d3;
  dop.m_dValues[2] = d1;
  m_position->SetDOP(dop);
  cursor.Skip(16 + 4 + 16 + 16);
  const int weekA = IEUtils::StringToInt(cursor.Take(4));
  const double timeA = cursor.Number(ok);
  const int weekB = IEUtils::StringToInt(cursor.Take(4));
  const double timeB = cursor.Number(ok);
  const double milliseconds =
      ((static_cast<double>(weekB) - weekA) * 7 * 24 * 3600 + (timeB - timeA)) * 1000 + 0.5;
  // A duration that no int holds (or no number) is logged and not set: the cast would be undefined.
  if (!(milliseconds > static_cast<double>(INT_MIN) - 1.0 &&
        milliseconds < static_cast<double>(INT_MAX) + 1.0)) {
    LogValue(__LINE__);
    return;
  }
  m_position->SetObsDuration(static_cast<int>(milliseconds));
}

void DcReader::RawDataPass(CITextFile& file, CIERawData& container)
{
  m_base = nullptr;
  m_position = nullptr;
  m_dropped.reset();
  Text line;
  while (NextLine(file, line)) {
    if (line.GetLength() < kShortestRecord)
      continue;
    const Text type = RecordType(line);
    if (type == L"66") {
      BaseRecord(line, container);
    } else if (type == L"67") {
      VectorRecord(line, container);
    } else if (type == L"57") {
      Antenna& antenna = ChooseAntenna(line);
      FieldCursor cursor(line, 4);
      bool ok = false;
      antenna.measuredHeight = cursor.Distance(m_unit, ok);
      antenna.method = static_cast<signed char>(cursor.Char() - L'0');
    } else if (type == L"E2") {
      Antenna& antenna = ChooseAntenna(line);
      FieldCursor cursor(line, 4);
      cursor.Skip(8 + 10 + 3 + 1);
      antenna.type = cursor.Take(30);
      cursor.Skip(10);
      for (double& distance : antenna.distances) {
        bool ok = false;
        distance = cursor.Distance(m_unit, ok);
      }
    } else if (type == L"59") {
      CovarianceRecord(line);
    } else if (type == L"C6") {
      PrecisionRecord(line);
    } else if (type == L"73") {
      m_base = FindBase(container, PointName(line));
    } else if (type == L"82") {
      m_observationType = FieldCursor(line, 4).Char();
      if (m_observationType == L'6') {
        m_base = nullptr;
        m_position = nullptr;
      }
    }
  }
}

} // namespace

EIEResult CTrimbleDCRawDataImporter::Import()
{
  if (!m_pData)
    return IER_NO_DATA;
  CITextFile file(512);
  if (!file.Open(m_strFileName.GetString()))
    return IER_FILE_OPEN_FAILED;
  DcReader reader(*m_pData, m_strFileName);
  const EIEResult result = reader.Run(file);
  file.Close();
  if (m_pData->IsStopRequested())
    return IER_STOPPED;
  return result;
}
