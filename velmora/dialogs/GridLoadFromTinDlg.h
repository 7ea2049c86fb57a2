// CGridLoadFromTinDlg ("Load grid from TIN surface"): the TIN of the project from which the
// current grid is filled, and the colour origin and interval the grid takes. Choosing a TIN
// proposes the middle of its elevation range as the origin and its contour interval as the
// interval; both must be set for OK. The opener does the filling.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"

class CQJ3File;
class CQuantityUnits;

class CGridLoadFromTinDlg : public CDialog {
public:
  explicit CGridLoadFromTinDlg(CQJ3File* project, CWnd* parent = nullptr);

  // The project's index of the chosen TIN after OK; -1 before and when none is chosen.
  int m_tinIndex = -1;
  // The two "Match TIN color ..." boxes (1 checked). A checked box leaves its edit enabled.
  int m_matchOrigin = 1;
  int m_matchInterval = 1;
  // Metres; read after OK.
  double m_colorOrigin = 0.0;
  double m_colorInterval = 1.0;
  // The unit system of the edits (the shared instance unless the opener sets one).
  CQuantityUnits* m_pUnits = nullptr;

  // The values a TIN proposes: the middle of its elevations and its contour interval (1 while it
  // has none); without a TIN origin 0 and interval 1.
  static void ProposedColoring(const CQJ3File* project, int tinIndex, double& origin, double& interval);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnTinChosen();
  afx_msg void OnMatchClicked();
  DECLARE_MESSAGE_MAP()

private:
  void ShowTin();
  void EnableEdits();

  CQJ3File* m_project;
  CComboBox m_tins;
  CVerticalDistanceEdit m_originEdit;
  CVerticalDistanceEdit m_intervalEdit;
};
