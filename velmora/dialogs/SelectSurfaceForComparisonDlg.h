// CSelectSurfaceForComparisonDlg ("Surfaces"): the surface the current TIN or plane is compared
// with, a TIN, a road alignment or a plane from the lists the opener fills. It opens on the TINs
// when there are any, else on the alignments, else on the planes; OK needs a marked row.
#pragma once

#include "platform/mfc/Afx.h"

#include <vector>

class CGeoPlane;
class CGeoRoad;
class CGeoTIN;

class CSelectSurfaceForComparisonDlg : public CDialog {
public:
  // The chosen type's values.
  enum SurfaceType { kTin = 0, kPlane = 1, kRoad = 2 };

  explicit CSelectSurfaceForComparisonDlg(CWnd* parent = nullptr);

  // Filled by the opener; not owned.
  std::vector<CGeoTIN*> m_tins;
  std::vector<CGeoRoad*> m_alignments;
  std::vector<CGeoPlane*> m_planes;
  // After OK: the type and the index of the surface in the list of that type.
  int m_chosenType = kTin;
  int m_chosenIndex = 0;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnTypeChosen();
  afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDoubleClickList(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  int SelectedType() const;
  void FillList();
  void MarkRow(int row);
  void ShowDetails();

  CComboBox m_types;
  CListCtrl m_list;
};
