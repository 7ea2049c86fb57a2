// velmora::CEditPointDlg ("Add/edit point") enters or changes one project point: name,
// description, layer and north, east and elevation in the application's units and coordinate
// order, with its four attribute texts behind "Adv.". It only holds values: the opener fills them
// before DoModal and writes the point after OK. OK refuses an empty coordinate or no chosen layer
// with "Null value not allowed"; name and description may be empty.
//
// The project library has a touch editor of the same class name in the global namespace; this one
// lives in the program's namespace so that the two never meet in one link.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

#include <array>
#include <cstdint>
#include <vector>

class CQuantityUnits;

namespace velmora {

class CEditPointDlg : public CDialog {
public:
  CEditPointDlg();
  ~CEditPointDlg() override;

  // The point's grid coordinates (GEO_UNSET: not given).
  CGeoPoint m_point;
  // The layer names offered, in layer order, and the chosen layer's index.
  std::vector<CString> m_layerNames;
  std::uint16_t m_layer = 0;
  CNameEdit m_name;
  CDescriptionEdit m_description;
  // The four attribute texts, attribute 1 to 4.
  std::array<CString, 4> m_codes;
  CQuantityUnits* m_pUnits = nullptr;

  CComboBox m_layerList;
  CStatic m_firstLabel, m_secondLabel, m_elevationLabel;
  CHorizontalDistanceEdit m_first, m_second;
  CVerticalDistanceEdit m_elevation;
  CCoordinateEdit m_coordinates;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnAttributes();
  DECLARE_MESSAGE_MAP()
};

} // namespace velmora
