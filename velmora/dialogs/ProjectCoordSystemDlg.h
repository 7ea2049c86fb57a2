// "Coord. System" page of the "Control points" sheet: local coordinates only, GPS localization,
// or a catalogue projection with its datum, and the geoid model. Choosing a projection or a
// datum sets it on the working transformation at once (so the datum list and the ellipsoid
// follow); leaving the page decides whether WGS84 and the projection are used, and takes the
// geoid, refusing a geoid file that is not a ".gff" or ".jff".
#pragma once

#include "platform/mfc/Afx.h"

namespace jp_Calvoro {
class CStdTransform;
} // namespace jp_Calvoro

class CProjectCoordSystemDlg : public CPropertyPage {
public:
  CProjectCoordSystemDlg();
  ~CProjectCoordSystemDlg() override;

  // Given by the sheet before it runs (borrowed).
  jp_Calvoro::CStdTransform* m_pTransform = nullptr;

  // 0 local coordinates only, 1 GPS localization, 2 predefined projection.
  int m_mode = 0;
  BOOL m_useGeoid = FALSE;
  CString m_geoidPath;
  // The catalogue's per-record texts, indexed by the tree items' data.
  CStringArray m_projectionIds;
  CStringArray m_projectionNames;
  // The selected projection's datums and their ellipsoids, in catalogue order.
  CStringArray m_datums;
  CStringArray m_ellipsoids;
  int m_selectedProjection = -1;
  CString m_projectionId;
  CString m_projectionName;
  CString m_ellipsoidName;

  CTreeCtrl m_tree;
  CComboBox m_datumList;
  CEdit m_geoidEdit, m_projectionEdit, m_ellipsoidEdit;
  CButton m_useGeoidBox, m_browse, m_custom;

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnMode();
  afx_msg void OnUseGeoid();
  afx_msg void OnBrowseGeoid();
  afx_msg void OnCustom();
  afx_msg void OnTreeSelection(NMHDR* header, LRESULT* result);
  afx_msg void OnDatumChosen();
  DECLARE_MESSAGE_MAP()

private:
  // Fills the tree from the catalogue and selects the transformation's current projection.
  void FillTree();
  void OnProjectionSelected();
  void OnDatumSelected();
  void EnableProjectionControls(bool on);
};
