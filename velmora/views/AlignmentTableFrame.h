// The MDI child frame of the alignment table window: a static splitter of two rows, the table of
// the current alignment's horizontal elements above (CAlignmentTableView) and the drawing of the
// alignment below (CAlignmentView). The frame routes the window's commands to the pane they act
// on: the table's printing, export and element commands to the table, the graph's printing and
// the view commands (zoom, pan, select, scale bar, background colour) to the drawing, whichever
// pane is active.
#pragma once

#include "platform/mfc/Afx.h"

class CAlignmentTableView;
class CAlignmentView;

class CAlignmentTableFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CAlignmentTableFrame)
public:
  CAlignmentTableFrame() = default;
  ~CAlignmentTableFrame() override;

  // The panes, fetched from the splitter each time (null before the client is made).
  CAlignmentTableView* TablePane() const;
  CAlignmentView* DrawingPane() const;
  CSplitterWnd& Splitter() { return m_splitter; }

  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

protected:
  afx_msg void OnDrawingCommand(UINT id);
  afx_msg void OnUpdateDrawingCommand(CCmdUI* pCmdUI);
  afx_msg void OnZoomExtents();
  afx_msg void OnUpdateZoomWindow(CCmdUI* pCmdUI);
  afx_msg void OnAddElement();
  afx_msg void OnInsertElement();
  afx_msg void OnDeleteElement();
  afx_msg void OnUpdateTableCommand(CCmdUI* pCmdUI);
  afx_msg void OnSaveAsText();
  afx_msg void OnPrintTable();
  afx_msg void OnPreviewTable();
  afx_msg void OnPrintGraph();
  afx_msg void OnPreviewGraph();
  afx_msg void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  CSplitterWnd m_splitter;
};
