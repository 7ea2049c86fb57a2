// CSBGRoadsImporter: the importer of SBG road files (import type 65), three text files sharing
// a base name: the horizontal alignment (".lin": a count, then one element per line with start
// point, station, radii, direction in gons, spiral parameter and length), the profile (".prf": a
// count, then one line per grade point) and the cross sections (".sec": stations, layers and
// their point blocks). The base class opens the files and files what the reads make.
#pragma once

#include "orbisk/ieObjects/IEMultipleFilesRoad.h"

class CIECodeDescription;
class CIEDataDictionary;
class CIERoadTemplatesDictionary;

class CSBGRoadsImporter : public IIEMultipleFilesRoadImporter {
public:
  CSBGRoadsImporter(CIEData* data, const Text& path) : IIEMultipleFilesRoadImporter(data, path) {}
  ~CSBGRoadsImporter() override = default;

protected:
  Text GetHALFileExt() override { return L".lin"; }
  Text GetVALFileExt() override { return L".prf"; }
  Text GetXSectFileExt() override { return L".sec"; }
  // Each returns true at once when its file is not open.
  bool ReadHAL(CIEHorizontalAlignment*& part) override;
  bool ReadVAL(CIEVerticalAlignment*& part) override;
  // The set of the last layer read comes back through `part`; the sets of the other layers go
  // to the data's alignment-parts dictionary.
  bool ReadXSect(CIECrossSectionSet*& part) override;
  TextList ReadXSectLayerNames() override;

private:
  bool m_bStartPointAdded = false;
  Text m_strLayerName;
  Text m_strContext;
  double m_adPrevProfileLine[5] = {};
};
