// CChangeLayersDlg ("Change to layer") moves the project's selected points, polylines and labels
// to the layer chosen in its list. The list shows the project's layers in layer order, each name
// drawn in its layer's colour (white as black) on white, with the default layer chosen when the
// dialog opens; a double click runs OK. OK without a chosen row keeps the dialog open and moves
// nothing. The project is changed while the dialog is open: Cancel does nothing, and after OK the
// opener only updates the views and records the undo step.
#pragma once

#include "platform/mfc/Afx.h"

#include <cstdint>

class CQJ3File;

class CChangeLayersDlg : public CDialog {
public:
  CChangeLayersDlg();
  ~CChangeLayersDlg() override;

  // Set by the opener before DoModal.
  CQJ3File* m_pQJ3File = nullptr;
  // The layer the objects went to after OK.
  std::uint16_t m_layer = 0xFFFF;

  CListCtrl m_list;

  // The colour a layer's name is drawn in: its layer colour, black for a white layer.
  static COLORREF TextColour(COLORREF layerColour);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListCustomDraw(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};
