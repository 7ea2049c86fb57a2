// CSBGPXYFileImporter: the importer of SBG PXY point files (import type 66). After two header
// lines, each line is a fixed-column record: name 0-13, north 14-25, east 26-37, elevation 38-49
// (job distance unit), code 50-57. A name without "." is a design point; names sharing a prefix
// before a "." are the vertices of one polyline named after the prefix. Everything goes into a
// new dataset "Import Dataset".
#pragma once

#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/IEImportExport.h"

class CIEPolyLine;

class CSBGPXYFileImporter : public CImporterImpl {
public:
  CSBGPXYFileImporter(CIEData* data, const Text& path) : CImporterImpl(data, path) {}
  ~CSBGPXYFileImporter() override = default;

  // 17 when the last record's elevation read; -8 at once for a point record whose elevation is
  // no number (nothing added); -18 when the last record was such a vertex or without data; -10
  // when the file does not open; -14 when the data's stop request ended the reading (what was
  // read is added).
  EIEResult Import() override;

private:
  Text m_strLineName;
  // The first vertex of the line being read, held until a second vertex arrives.
  CIEStation m_FirstVertex{2, CS_DEFAULT};
  bool m_bLineOpen = false;
  CIEPolyLine* m_pLine = nullptr;
};
