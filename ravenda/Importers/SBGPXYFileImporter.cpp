/*
 * Sorts fixed-column records into design points and polyline vertices by whether the name holds a
 * dot. The dataset belongs to the function until the reading ends, so the early return on a bad
 * elevation adds no dataset. The state of the line being built (its prefix, its held first vertex,
 * whether it is open) sits in members and carries over from one record to the next.
 */
#include "ravenda/Importers/SBGPXYFileImporter.h"

#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "platform/base/CFile.h"
#include "ravenda/Importers/ImportCodes.h"

#include <memory>

namespace {

using Text = qelv_text::CQelvStringT<wchar_t>;

// A fixed-column field; empty when the line ends before it.
Text Field(const Text& line, int first, int width)
{
  return line.GetLength() > first ? Text(line.Mid(first, width)) : Text();
}

} // namespace

EIEResult CSBGPXYFileImporter::Import()
{
  if (!m_pData)
    return IER_NO_DATA;
  CFile file;
  if (!file.Open(m_strFileName.GetString(), CFile::modeRead | CFile::shareDenyWrite))
    return IER_FILE_OPEN_FAILED;
  auto dataset = std::make_unique<CIEDataset>(L"Import Dataset");
  const EDIST_UNITS unit = m_pData->GetJobInfo().GetDistUnits();
  Text line;
  IEUtils::ReadLine(file, line, false, true);
  IEUtils::ReadLine(file, line, false, true);
  bool good = true;
  // An empty line ends the reading just as the end of the file does.
  while (!m_pData->IsStopRequested() && IEUtils::ReadLine(file, line, false, true) && !line.IsEmpty()) {
    Text name = Field(line, 0, 14);
    name.Trim();
    // Every conversion sets the status; the elevation's, read last, counts for the record.
    const double north = IEUtils::StringByStyleToDist(unit, Field(line, 14, 12), good);
    const double east = IEUtils::StringByStyleToDist(unit, Field(line, 26, 12), good);
    const double elevation = IEUtils::StringByStyleToDist(unit, Field(line, 38, 12), good);
    Text code = Field(line, 50, 8);
    code.Trim();

    const int dot = name.Find(L'.');
    if (dot < 0) {
      m_bLineOpen = false;
      if (!good) {
        file.Close();
        return IER_INCORRECT_FORMAT;
      }
      auto* point = new CIEDesignPoint();
      point->SetName(name);
      point->SetCoords(north, east, elevation, 0.0);
      if (!code.IsEmpty() && !point->FindCode(code, false))
        ravenda::AddCodeByName(*m_pData, *point, code);
      dataset->Add(point);
      continue;
    }
    CIEStation vertex(2, CS_DEFAULT);
    vertex.SetName(name);
    vertex.SetPosition(north, east, elevation, 0.0);
    const Text prefix = name.Left(dot);
    // With "A.1", "A.2" and "A.3" in a row, "A.1" brings a new prefix and is held, "A.2" creates
    // line "A" and adds both vertices, and "A.3" is appended to it.
    if (!prefix.IsEmpty() && prefix != m_strLineName) {
      m_strLineName = prefix;
      m_FirstVertex = vertex;
      m_bLineOpen = false;
      continue;
    }
    if (!m_bLineOpen) {
      m_pLine = new CIEPolyLine();
      if (!m_strLineName.IsEmpty())
        m_pLine->SetName(m_strLineName);
      // The line enters the dataset before it has vertices; m_pLine just points at it so that
      // later records can extend it.
      dataset->Add(m_pLine);
      m_bLineOpen = true;
      m_pLine->AddStation(m_FirstVertex);
    }
    m_pLine->AddStation(vertex);
  }
  file.Close();
  m_pData->AddDataset(dataset.release());
  if (m_pData->IsStopRequested())
    return IER_STOPPED;
  return good ? IER_OK : IER_NO_DATA;
}
