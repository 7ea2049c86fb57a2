// CGridSelectForComparisonDlg ("Grids"): the grid the current grid is compared with, among the
// candidates the opener lists (the project's grids identical in layout to the current one).
#pragma once

#include "platform/mfc/Afx.h"

#include <vector>

class CGeoZGrid;

class CGridSelectForComparisonDlg : public CDialog {
public:
  explicit CGridSelectForComparisonDlg(CWnd* parent = nullptr);

  // Filled by the opener: the candidates (not owned) and, for each, its index in the project.
  std::vector<CGeoZGrid*> m_candidates;
  std::vector<int> m_candidateNumbers;
  // The index in m_candidates of the chosen grid; -1 until one is chosen.
  int m_chosen = -1;

protected:
  BOOL OnInitDialog() override;

  afx_msg void OnGridChosen();
  DECLARE_MESSAGE_MAP()

private:
  void ShowName();

  CListBox m_list;
};
