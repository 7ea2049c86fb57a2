// CCarlsonRoadImporter: the importer of Carlson road files (import type 70), comma-separated
// text: the centre line (".CL": station, point type L/PC/R/PT, north, east), the profile (".PRO":
// station, elevation, vertical curve length) and the cross sections ("*TRV" or "*TRV1": per
// station its point count, then offset, elevation and a four-character code whose second
// character "I" marks the left side). Every length is read as US survey feet, whatever the job's
// unit; the cross sections' stations are taken as written.
#pragma once

#include "orbisk/ieObjects/IEMultipleFilesRoad.h"

class CCarlsonRoadImporter : public IIEMultipleFilesRoadImporter {
public:
  // One centre-line point: station, north, east, direction (radians), signed radius, a value no
  // reader fills, and its point type.
  struct TCarlsonCLPoint {
    double station = 0.0;
    double north = 0.0;
    double east = 0.0;
    double direction = 0.0;
    double radius = 0.0;
    double unused = 0.0;
    Text type;
  };

  CCarlsonRoadImporter(CIEData* data, const Text& path) : IIEMultipleFilesRoadImporter(data, path) {}
  ~CCarlsonRoadImporter() override = default;

protected:
  Text GetHALFileExt() override { return L".CL"; }
  Text GetVALFileExt() override { return L".PRO"; }
  // Names no file: the cross sections are read only when they alone are imported from the file
  // the user picked.
  Text GetXSectFileExt() override { return L".*"; }
  bool ReadHAL(CIEHorizontalAlignment*& part) override;
  bool ReadVAL(CIEVerticalAlignment*& part) override;
  bool ReadXSect(CIECrossSectionSet*& part) override;
  // The format has no layers.
  TextList ReadXSectLayerNames() override { return {}; }

private:
  TCarlsonCLPoint m_PrevPoint;
  TCarlsonCLPoint m_CurPoint;
};
