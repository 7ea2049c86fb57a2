// A new polyline of the project from a list of vertices: the user picks its layer and, for
// vertices digitised in plan that carry no useful elevation, one elevation for all of them. The
// dialog adds the polyline itself on OK; its opener keeps the layer and elevation for next time.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"
#include "project/LayerCombo.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <vector>

class CQJ3File;

class CFeatureLineDlg : public CDialog {
public:
  CFeatureLineDlg();
  ~CFeatureLineDlg() override;

  // Set before DoModal; m_layer holds the chosen layer after OK.
  CQJ3File* m_project = nullptr;
  std::uint16_t m_layer = 0;
  std::vector<geo_nee> m_vertices;
  // Every vertex takes the default elevation; also shows its edit.
  bool m_useDefaultElevation = false;
  // The default vertex elevation in metres (GEO_UNSET when nothing was entered).
  CVerticalDistanceEdit m_elevation;

  // The vertices as a new polyline on `layer`: closed, without its last vertex, when that equals
  // the first within half a millimetre in north, east and elevation (three vertices or more);
  // each vertex at `elevation` when it is set. Nothing is added for an empty list. The new
  // polyline's index, or 0xFFFF when none was added.
  static std::uint16_t AddPolyline(CQJ3File& project, std::uint16_t layer,
                                   const std::vector<geo_nee>& vertices, double elevation);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  CLayerCombo m_layers;
};
