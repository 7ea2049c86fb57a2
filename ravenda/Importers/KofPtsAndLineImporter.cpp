/*
 * Turns a KOF file into design points and polylines, one text line at a time. Import opens the
 * file, adds a dataset and then sorts each line by its leading characters; coordinate lines are
 * cut into a KofRecord by ReadRecord and made into a station by StationOf. The state between lines
 * is small: whether a line block is open, the polyline last started, and whether every record so
 * far was good. The first bad record stops further coordinates from being taken in, but the file
 * is still read on and decides the result.
 */
#include "ravenda/Importers/KofPtsAndLineImporter.h"

#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "platform/base/CFile.h"
#include "ravenda/Importers/ImportCodes.h"

namespace {

using Text = qelv_text::CQelvStringT<wchar_t>;

// The fields of a coordinate record; `good` is the status of the last conversion.
struct KofRecord {
  Text name;
  Text code;
  double x = 0.0;
  double y = 0.0;
  double z = CKofPtsAndLineImporter::kNoHeight;
  bool good = false;
};

Text Field(const Text& line, int first, int width)
{
  // A line that ends before the column gives an empty field, so short records need no check by the
  // caller.
  if (line.GetLength() <= first)
    return Text();
  Text field = line.Mid(first, width);
  field.Trim();
  return field;
}

KofRecord ReadRecord(const Text& line, EDIST_UNITS unit)
{
  KofRecord record;
  record.name = Field(line, 4, 10);
  record.code = Field(line, 15, 8);
  bool ok = false;
  record.x = IEUtils::StringByStyleToDist(unit, line.GetLength() > 24 ? Text(line.Mid(24, 12)) : Text(), ok);
  record.y = IEUtils::StringByStyleToDist(unit, line.GetLength() > 37 ? Text(line.Mid(37, 11)) : Text(), ok);
  // A record of exactly 49 characters has its last one at position 48, so it has no height field
  // and z keeps kNoHeight.
  if (line.GetLength() > 49)
    record.z = IEUtils::StringByStyleToDist(unit, Text(line.Mid(49, 8)), ok);
  record.good = ok;
  // A failed record gets height 0 as well, not kNoHeight.
  if (!ok) {
    record.x = 0.0;
    record.y = 0.0;
    record.z = 0.0;
  }
  return record;
}

CIEStation StationOf(const KofRecord& record)
{
  CIEStation station(2, CS_DEFAULT);
  station.SetName(record.name);
  station.SetNotes(record.name);
  station.SetPosition(record.x, record.y, record.z, 0.0);
  return station;
}

// The layer a line vertex's code names. The layers live in the data's draw dictionary, one per
// name, so that they are destroyed with the data that the polylines belong to.
CIELayer* CodeLayer(CIEData& data, const Text& code)
{
  CIEDrawDictionary* layers = data.GetIEDrawDictionary();
  if (CIELayer* layer = layers->FindLayer(code))
    return layer;
  auto* layer = new CIELayer();
  layer->SetName(code);
  layers->AddLayer(layer);
  return layer;
}

} // namespace

EIEResult CKofPtsAndLineImporter::Import()
{
  if (!m_pData)
    return IER_NO_DATA;
  CFile file;
  if (!file.Open(m_strFileName.GetString(), CFile::modeRead | CFile::shareDenyWrite))
    return IER_FILE_OPEN_FAILED;
  // The first record starts after a UTF-8 byte-order mark.
  if (IEUtils::IsUTF8File(file))
    file.Seek(3, CFile::begin);
  m_pData->AddDataset(new CIEDataset(L"Import Dataset"));
  const EDIST_UNITS unit = m_pData->GetJobInfo().GetDistUnits();

  bool chain = true;
  bool inside = false;
  CIEPolyLine* line = nullptr;
  Text text;
  while (!m_pData->IsStopRequested() && IEUtils::ReadLine(file, text, false, true) && !text.IsEmpty()) {
    const Text head = text.Left(3);
    // Both characters at 4 and 5 must be there, hence at least six in the line.
    const Text kind = text.GetLength() >= 6 ? Text(text.Mid(4, 2)) : Text();
    // The head is tested before the kind because a coordinate record's name starts at position 4:
    // a point named "91A" must not start a line.
    if (head == L" 05") {
      if (!chain)
        continue;
      const KofRecord record = ReadRecord(text, unit);
      if (inside) {
        // A bad record adds no vertex, whereas outside a block it still leaves a point at 0, 0, 0.
        if (record.good && line) {
          line->AddStation(StationOf(record));
          if (!record.code.IsEmpty())
            line->SetLayer(CodeLayer(*m_pData, record.code));
        }
        chain = record.good;
      } else {
        auto* point = new CIEDesignPoint();
        point->SetStation(StationOf(record));
        point->SetName(record.name);
        point->SetCoords(record.x, record.y, record.z, 0.0);
        bool attached = true;
        if (record.good && !record.code.IsEmpty())
          attached = ravenda::AddCodeByName(*m_pData, *point, record.code);
        m_pData->GetCurDataset(false)->Add(point);
        chain = record.good && attached;
      }
    } else if (head == L" 00") {
      continue;
    } else if (kind == L"91") {
      line = new CIEPolyLine();
      m_pData->GetCurDataset(false)->Add(line);
      inside = true;
    } else if (kind == L"96" || kind == L"99") {
      // An end record with no line started before it ends the import at once.
      if (!line) {
        file.Close();
        return IER_INCORRECT_FORMAT;
      }
      inside = false;
      line->SetCloseStatus(kind == L"96");
    }
  }
  file.Close();
  return chain ? IER_OK : IER_INCORRECT_FORMAT;
}
