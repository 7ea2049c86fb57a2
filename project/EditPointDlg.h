// CEditPointDlg: the point editor of the project points dialog: name, description, layer and grid
// coordinates of one point. The caller fills the public members before opening it and reads them
// after OK; OK needs a name, a layer and all three grid coordinates.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/StringEdit.h"
#include "project/LayerCombo.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

#include <cstdint>

class CQJ3File;

class CEditPointDlg : public VU21GenericDlg {
public:
  CEditPointDlg(CQJ3File* project, CWnd* parent, UINT centreControlId = 0);

  CGeoPoint m_point;
  CString m_name;
  CString m_description;
  std::uint16_t m_layer = 0xFFFF;

  CCoordinateEdit m_coords;
  CNameEdit m_nameEdit;
  CDescriptionEdit m_descriptionEdit;
  CLayerCombo m_layerCombo;
  CHorizontalDistanceEdit m_first;
  CHorizontalDistanceEdit m_second;
  CVerticalDistanceEdit m_elevation;
  CStatic m_label1;
  CStatic m_label2;
  CStatic m_label3;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnCancelClicked() { OnCancel(); }
  afx_msg void OnNothing() {}
  DECLARE_MESSAGE_MAP()

private:
  CQJ3File* m_pProject;
};
