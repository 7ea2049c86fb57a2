// CApplyPivotToGridDlg ("Apply Pivot To Grid"): a grid of the project and a pivot line, an
// alignment whose centre line runs within that grid. Choosing a grid lists the alignments that
// qualify; OK waits for a pivot line. Without alignments or without grids both lists stay empty
// and OK stays enabled (the opener then does nothing).
#pragma once

#include "platform/mfc/Afx.h"
#include "tessam/GeoPolyLine.h"

#include <vector>

class CGeoRoad;
class CGeoZGrid;

class CApplyPivotToGridDlg : public CDialog {
public:
  // Neither list is owned.
  CApplyPivotToGridDlg(std::vector<CGeoRoad*> alignments, std::vector<CGeoZGrid*> grids, CWnd* parent = nullptr);

  // After OK: the grid and the alignment of the selected entries, null without a selection.
  CGeoZGrid* SelectedGrid() const { return m_selectedGrid; }
  CGeoRoad* SelectedPivotLine() const { return m_selectedPivotLine; }

  // The closed polygon (elevations 0) of the grid's rectangle grown by one cell on every side:
  // through the grid positions (-1, -1), (C + 1, -1), (C + 1, R + 1) and (-1, R + 1).
  static CGeoPolyLine SearchPolygon(const CGeoZGrid& grid);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnGridChosen();
  afx_msg void OnPivotLineChosen();
  DECLARE_MESSAGE_MAP()

private:
  std::vector<CGeoRoad*> m_alignments;
  std::vector<CGeoZGrid*> m_grids;
  CGeoZGrid* m_selectedGrid = nullptr;
  CGeoRoad* m_selectedPivotLine = nullptr;
  CListBox m_gridList;
  CListBox m_pivotList;
};
