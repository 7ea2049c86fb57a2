// The site transformation the suite instantiates: the site calibration with, when in use, a
// catalogue map projection on a datum in place of the stereographic plane, a geoid model file
// (".gff" or ".jff") for orthometric heights, and the snake-grid data file of the catalogue.
//
// Angles cross into the coordinate-system objects in degrees and come back in radians.
#pragma once

#include "morvath/ProjectionSystem.h"
#include "morvath/RedUruvoformation.h"

#include <memory>

namespace qelv::csx {
class CCsGeoid;
}

namespace jp_Calvoro {

class CStdTransform : public CRedUruvoformation {
public:
  CStdTransform();
  // Takes over other's settings (not its points).
  explicit CStdTransform(CStdTransform* other);
  CStdTransform(const CStdTransform& other);
  ~CStdTransform() override;
  CStdTransform& operator=(const CRedUruvoformation& other);
  CStdTransform& operator=(const CStdTransform& other);

  void Copy(const CStdTransform& other);
  void ResetAll() { Reset(); }

  // Overridden virtual operations.
  int IsCalibrated() override;
  void Reset() override;
  int Forward(const geo_llh& in, geo_nee& out) override;
  int Reverse(const geo_nee& in, geo_llh& out) override;
  double OriginEast() override;
  double OriginNorth() override;
  double OriginLat() override;
  double OriginLon() override;
  double GetAvgGridScale(double a, double b, double c) override;
  double GetAvgBLHScale(double a, double b, double c) override;
  double HorizontalScale() override;
  int GeoidSlopes(double lat, double lon, double height, double& slopeNorth, double& slopeEast) override;
  int OrthoHt(const geo_llh& p, double& h) override;
  int IsProjectionUsed() override;
  int SetUseProjection(int use) override;
  int SetGeoidFile(const CString& name, int use) override;
  int IsGeoidSet() override { return m_geoid ? 1 : 0; }
  int SetProjection(const CString& projection, const CString& datum) override;
  int GetProjectionName(CString& projection, CString& datum) override;
  void ResetGeoid(int clearName) override;
  int IsProjectionSet() override { return m_projection ? 1 : 0; }
  CString GetGeoidFileName() override { return m_geoidFileName; }
  CString GetGeoidFilePath() override;
  CString GetGeoidFolder() override { return m_geoidFolder; }
  void SetSnakeGridDataFileName(const CString& name) override;

  CProjectionSystem* GetProjection() { return m_projection.get(); }

  // Conversions in plain numbers (height and elevation 0 in the short forms).
  int Forward(double lat, double lon, double& north, double& east);
  int Forward(double lat, double lon, double height, double& north, double& east, double& elev);
  int Reverse(double north, double east, double& lat, double& lon);
  int Reverse(double north, double east, double elev, double& lat, double& lon, double& height);
  int EllipsoidHt(const geo_llh& p, double& h);
  // Triplets of (latitude, longitude in radians, height) or (X, Y, Z) or (north, east, height).
  int ToWGSDatum(const double in[3], double out[3]);
  int ToLocalDatum(const double in[3], double out[3]);
  int LocalDatum_BLh_to_XYZ(const double in[3], double out[3]);
  int LocalDatum_XYZ_to_BLh(const double in[3], double out[3]);
  int WGS_BLh_to_XYZ(const double in[3], double out[3]);
  int WGS_BLh_to_Grid(const double in[3], double out[3]);
  int Grid_to_WGS_BLH(const double in[3], double out[3]);
  // Builds in target a four-point calibration that reproduces this projected one around position.
  int LocalApproximation(CRedUruvoformation& target, const geo_llh& position, double size);

  int SetGeoidFolder(const CString& folder);
  int SetGeoidFullPath(const CString& path);
  int SetUseGeoid(int use);
  CString GetGeoidName() const;
  CString GetGeoidDatumName() const;
  CString GetSnakeGridDataFilePath() const;
  bool ApplySnakeGridDataFileToGlobalSetting() const { return m_applySnakeGrid; }
  void SetApplySnakeGridDataFileToGlobalSetting(bool on);
  const wchar_t* GetXmlPath() const;

protected:
  int ComputeVertical(const geo_nee& origin, morvath_Error* error) override;

private:
  bool ProjectionInUse();
  // Points the projection system at the geoid in use (or none), so that it never keeps a
  // reference to a geoid object this transformation has replaced or deleted.
  void SyncGeoid();
  int Through(const CCoordSystem& from, const CCoordSystem& to, const double in[3], double out[3],
              bool degreesIn, bool radiansOut);
  int GridThroughClone(const double in[3], double out[3], bool toGrid);

  std::unique_ptr<CProjectionSystem> m_projection;
  std::unique_ptr<qelv::csx::CCsGeoid> m_geoid;
  CString m_geoidFolder;
  bool m_applySnakeGrid = false;
};

} // namespace jp_Calvoro
