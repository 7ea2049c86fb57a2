// The parameters of polylines made from alignments: the largest distance between an arc and the
// chords that replace it, and the project layer that receives the polylines.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"
#include "project/LayerCombo.h"

#include <cstdint>

class CQJ3File;
class CQuantityUnits;

class CPolyFromRoadDlg : public CDialog {
public:
  CPolyFromRoadDlg(CQJ3File* project, CQuantityUnits* units, CWnd* parent = nullptr);
  ~CPolyFromRoadDlg() override;

  // Set before DoModal (metres; the layer preselected, 0xFFFF for none), read after OK.
  CHorizontalDistanceEdit m_separation;
  std::uint16_t m_layer = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  CQJ3File* m_project;
  CQuantityUnits* m_units;
  CLayerCombo m_layers;
};
