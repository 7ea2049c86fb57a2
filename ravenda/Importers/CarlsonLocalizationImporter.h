// CCarlsonLocalizationImporter: the importer of localisation (site calibration) files of the
// Carlson field software (import type 71), XML under the root "carlson_xml". A record with the id
// "Localization Points" holds one record per point ("Point <name>"), whose "value" elements give
// the ellipsoid position (Lat, Lon, Ellipsoid_Elv), the local plane position (Local_Y north,
// Local_X east, Local_Z), the use switches and a description. Each such record becomes one
// localisation attached to the interchange data.
#pragma once

#include "orbisk/ieObjects/IEImportExport.h"

class CIEXMLParser;

class CCarlsonLocalizationImporter : public CImporterImpl {
public:
  CCarlsonLocalizationImporter(CIEData* data, const Text& path) : CImporterImpl(data, path) {}
  ~CCarlsonLocalizationImporter() override;

  // 17 with the points attached, 5 when a "Localization Points" record held no point, -8 for a
  // file that is not XML or has no root, -10 when the file does not open, -15 when free memory
  // runs short, -18 without data, -14 when the data's stop request ended the reading.
  EIEResult Import() override;

private:
  EIEResult Walk();
  bool ReadPoints();

  CIEXMLParser* m_pParser = nullptr;
};
