// CTrimbleDCRawDataImporter: the importer of data-collector raw data files (".dc", import type
// 69): text, one fixed-column record per line, the record type in columns 0-1, a class field in
// 2-3 and a point name in 4-19.
//
// A file with localisation records ("B1") becomes a localisation of the interchange data: each
// record pairs a geodetic point ("66", or a "67" vector from a base) with a grid point ("69").
// Any other file becomes GNSS raw data set on the current dataset: base stations ("66"),
// vectors ("67"), antennas ("57", "E2"), covariances ("59"), precision and observation time
// ("C6"). The header ("00") gives the file's distance unit and coordinate order.
#pragma once

#include "orbisk/ieObjects/IEImportExport.h"

class CTrimbleDCRawDataImporter : public CImporterImpl {
public:
  CTrimbleDCRawDataImporter(CIEData* data, const Text& path) : CImporterImpl(data, path) {}
  ~CTrimbleDCRawDataImporter() override = default;

  // 17 with the localisation or the raw data attached, -4 for localisation records without a
  // usable point, -8 without the "00" header, -10 when the file does not open, -18 without data,
  // -14 when the data's stop request ended the reading (what was attached stays).
  EIEResult Import() override;
};
