// CSBGGeoFileImporter: the importer of SBG geo files, tagged tab-indented text with a point list
// (each point with a code and attribute values) and a line list (each line with its points).
// Points become design points with codes and attributes, lines polylines, all in a new dataset
// "Import Dataset". No import type makes this importer; it is constructed directly.
#pragma once

#include "orbisk/ieObjects/IEImportExport.h"

class CSBGGeoFileImporter : public CImporterImpl {
public:
  CSBGGeoFileImporter(CIEData* data, const Text& path) : CImporterImpl(data, path) {}
  ~CSBGGeoFileImporter() override = default;

  // 17, or -8 when a record had too few values or a point coordinate no number (what was read
  // stays); -10 when the file does not open; -18 without data; -14 when the data's stop request
  // ended the reading.
  EIEResult Import() override;
};
