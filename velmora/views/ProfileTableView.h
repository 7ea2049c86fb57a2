// The vertical-elements window of the project's current alignment: the table of its vertical
// elements (one row per element: type, PVI station and elevation, curve length, radius, grades),
// edited cell by cell in place, with add, insert and delete, printed as a ruled table and saved
// as a text file; and the frame that shows the table above the profile drawing, so that every
// change is seen at once in the drawing.
//
// Every change goes through the road's vertical operations, then the document's UpdateAllViews
// and an undo step.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/Splitter.h"
#include "velmora/views/CellTableView.h"

#include <array>

class CGeoRoad;
class CQuantityUnits;
class CProfileTableView;
class CProfileView;

// The MDI child frame: the table in the upper pane (0, 0), the profile drawing in the lower pane
// (1, 0). The frame routes the drawing's commands to the drawing and the table's to the table,
// whichever pane is active.
class CProfileTableFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CProfileTableFrame)
public:
  CProfileTableFrame() = default;

  CProfileTableView* Table() const;
  CProfileView* Drawing() const;
  CSplitterWnd& Splitter() { return m_splitter; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  afx_msg void OnPrintTable();
  afx_msg void OnPreviewTable();
  afx_msg void OnPrintProfile();
  afx_msg void OnPreviewProfile();
  DECLARE_MESSAGE_MAP()

private:
  CSplitterWnd m_splitter;
  bool m_splitterMade = false;
};

class CProfileTableView : public CCellTableView {
  DECLARE_DYNCREATE(CProfileTableView)
public:
  static constexpr int kColumns = 7;
  // Station and elevation steps of Add and Insert from their neighbour.
  static constexpr double kNewElementStep = 0.003;

  CProfileTableView();
  ~CProfileTableView() override;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

  int RowCount() const override;
  int LastColumn() const override { return kColumns - 1; }
  bool CellEditable(int row, int column) const override;
  COLORREF EditableCellBackground() const override { return RGB(255, 255, 100); }
  COLORREF LockedCellBackground() const override { return RGB(255, 100, 50); }

  // The text a cell shows.
  CString CellText(int row, int column) const;
  // The title of a column.
  static CString ColumnTitle(int column);
  // The type of an element type name: 0 vertical point, 1 symmetric parabola, 2 circular curve;
  // -1 for any other text.
  int ElementTypeFromName(const CString& name) const;
  // A radius in metres as the radius cell shows it: in display units rounded to the nearest
  // multiple of 100 (halves away from zero), back in metres; the unset and the infinite radius
  // stay as they are.
  static double DisplayedRadius(double radius, const CQuantityUnits& units);

  // The element whose edit began last: PVI station, PVI elevation, curve length, curve length
  // again, incoming grade, outgoing grade; all unset when empty.
  const std::array<double, 6>& CachedElement() const { return m_cachedElement; }
  bool LoadCachedElement(int n);
  void ResetCachedElement();

  // The text export: the whole file for the local time `now`.
  CString TextTable(const SYSTEMTIME& now) const;
  // Writes the text export to `path`; false when the file cannot be written.
  bool WriteTextTable(const CString& path) const;

  // The element commands, as the menu and the tool bar reach them.
  afx_msg void OnAddElement();
  afx_msg void OnInsertElement();
  afx_msg void OnDeleteRecord();
  afx_msg void OnSaveAsText();

protected:
  bool LoadEditRow(int row) override;
  bool CellChoices(int row, int column, CStringList& choices, int& selected) override;
  CString InitialEditText(int row, int column) override;
  inplaceEdit_validation CellValidation(int row, int column) const override;
  void ApplyCellEdit(int row, int column, const CString& text) override;

  afx_msg void OnDestroy();
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnKillFocusNotify(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnUpdateNeedsAlignment(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedsElements(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  CGeoRoad* Road() const;
  CQuantityUnits* Units() const;
  // Writes element n with the road's check; 0, or the road's error code (1 when it refused
  // without one).
  int WriteElement(int n, int type, double station, double elevation, double length);
  // The station rule of a PVI station edit; `error` is left 0 when the change was applied.
  void ApplyStationEdit(int row, int& error, int type, double station);
  void PrintTableHeader(CDC* pDC, int columnWidth, int right, int rowHeight);

  CStringList m_elementTypeNames;
  std::array<double, 6> m_cachedElement;
  int m_cachedRow = -1;
  int m_printPage = 0;
  bool m_columnsMade = false;
};
