// The table of the current alignment's horizontal elements: one row per element (start station,
// type, direction, length, radii, start coordinates, start azimuth, end station), edited cell by
// cell in place; elements added at the end, inserted before the current row and deleted. Every
// change goes through the road's own operations, then to all views of the document (hint 0x8000)
// and onto the document's undo list. The table also writes itself to a text file and prints as a
// ruled table under the title block.
#pragma once

#include "tessam/GeoPoint.h"
#include "velmora/views/CellTableView.h"

class CGeoRoad;
class CQuantityUnits;
struct CPrintInfo;

class CAlignmentTableView : public CCellTableView {
  DECLARE_DYNCREATE(CAlignmentTableView)
public:
  static constexpr int kColumns = 10;
  // The update hint for "the current alignment's horizontal elements changed".
  static constexpr LPARAM kHorizontalHint = 0x8000;
  // A new line's length, and the radius an arc built from a line of that length takes.
  static constexpr double kPlaceholderLength = 0.00282843;
  static constexpr double kPlaceholderRadius = 0.00173205;
  // An inserted line's length.
  static constexpr double kInsertedLength = 0.003;
  // Labels longer than this are cut to fit their column.
  static constexpr int kMaxLabel = 35;

  CAlignmentTableView();
  ~CAlignmentTableView() override;

  // The project's current alignment; nothing without a project or alignment.
  CGeoRoad* Road() const;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

  int RowCount() const override;
  int LastColumn() const override { return kColumns - 1; }
  bool CellEditable(int row, int column) const override;

  // The text a cell shows, as the unit system formats it; empty outside the rows.
  CString CellText(int row, int column) const;
  // The heading of a column on screen and in print under a coordinate order (0 northing first,
  // 1 easting first, 2 and 3 X then Y).
  static CString ColumnHeading(int column, int coords);
  // The heading the text export writes: fixed, whatever the coordinate order.
  static CString ExportHeading(int column);
  // The name the table shows for an element type (with the compound mark of a spiral).
  static CString ElementTypeName(int type, bool compound);

  // The element operations the commands run (the frame runs them on its table pane too).
  void AddElement();
  void InsertElement();
  void DeleteElement();
  // "Save as text file": asks for a file, then writes the export; says so when it cannot.
  void SaveAsTextFile();
  // Writes the export to `path`; false (nothing written) when the file cannot be opened.
  bool WriteTextExport(const CString& path) const;

  // What the printout shows of a cell's text: the element name up to its first blank, the
  // direction's first letter, any other text followed by two blanks.
  static CString PrintedCellText(const CString& shown, int column);
  // The printout's heading of a column: "Curve Dir" is cut to its last three letters.
  static CString PrintedHeading(int column, int coords);

protected:
  bool LoadEditRow(int row) override;
  bool CellChoices(int row, int column, CStringList& choices, int& selected) override;
  CString InitialEditText(int row, int column) override;
  inplaceEdit_validation CellValidation(int row, int column) const override;
  void ApplyCellEdit(int row, int column, const CString& text) override;

  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  afx_msg void OnAddElement();
  afx_msg void OnInsertElement();
  afx_msg void OnDeleteElement();
  afx_msg void OnSaveAsTextFile();
  afx_msg void OnUpdateHasAlignment(CCmdUI* pCmdUI);
  afx_msg void OnUpdateHasElements(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  CQuantityUnits* Units() const;
  int Coords() const;
  void RetitleCoordinateColumns();
  void ClearEditRow();
  // Replaces element `row` with a freshly built element of `type`; false when the road refuses.
  bool ReplaceElement(int row, int type, double length, double radius, double radius2, int direction,
                      double azimuth, bool tangential);
  void Changed(UINT undoId, UINT redoId);

  CStringList m_typeNames;
  CStringList m_directionNames;
  // The row an edit started from (-1 when cleared), its values in metres and radians (null
  // values when cleared).
  int m_editRow = -1;
  double m_editStation;
  double m_editLength;
  double m_editRadius;
  double m_editRadius2;
  double m_editAzimuth;
  CGeoPoint m_editStart;
  int m_editDirection = 1;
  int m_shownCoords = 0;
  bool m_columnsMade = false;
};
