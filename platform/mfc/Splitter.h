// CSplitterWnd: a static splitter, a grid of panes (views) with bars between them that the
// user drags to share out the space. The splitter takes the frame's pane id, so the frame
// lays it out as it would one view.
#pragma once

#include "platform/mfc/FrameIds.h"
#include "platform/mfc/Wnd.h"

#include <vector>

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
public:
  CSplitterWnd() = default;

  BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                    UINT nID = AFX_IDW_PANE_FIRST);
  // Makes the view of pane (row, col); `sizeInit` is its first width and height.
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit,
                          CCreateContext* pContext);
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetColumnCount() const { return static_cast<int>(m_cols.size()); }
  CWnd* GetPane(int row, int col) const;
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;
  // Ideal and minimum size of a row or column; RecalcLayout applies them.
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  virtual void RecalcLayout();
  CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
  void SetActivePane(int row, int col, CWnd* pWnd = nullptr);

  int m_cxSplitter = 6;
  int m_cySplitter = 6;

protected:
  struct Track {
    int ideal = 0;
    int min = 0;
    int current = 0;
  };
  std::vector<Track> m_rows, m_cols;
  int m_dragBar = -1; // index of the bar being dragged
  bool m_dragColumn = false;
  int m_dragOffset = 0;

  // The bar under a point: column bar index (isColumn), row bar index, or -1.
  int HitBar(CPoint pt, bool& isColumn) const;
  static void Distribute(std::vector<Track>& tracks, int total, int bar);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  DECLARE_MESSAGE_MAP()
};

// The feature-pack form.
class CSplitterWndEx : public CSplitterWnd {
  DECLARE_DYNAMIC(CSplitterWndEx)
};
