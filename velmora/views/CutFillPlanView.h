// The plan of a cut/fill document: the cut/fill TIN's triangles filled in colour bands of the
// cut/fill value (positive cut, negative fill), contour lines in the band colours, the TIN's
// boundary, a grid of labelled cut/fill values and a scale bar, with zoom (and its history), pan
// and printing with a title block that states the volumes.
//
// Settings: four values under the application's settings key (draw flags, contour interval,
// grid interval, scale bar), read at construction and written back at destruction. An interval
// read that is not positive and finite takes its default, so no contour or grid builder ever sees
// it.
//
// Colour bands: one band per contour interval, bounded by the contour values, so that [0, i) is
// green and [-i, 0) cyan. The screen's shader draws the same bands, and contours and prints use
// the same function, so the screen, the contours and a print agree; the solid-regions flag
// changes nothing in the colouring.
#pragma once

#include "platform/mfc/Afx.h"
#include "project/planwnd/CutFillTriShader.h"
#include "rigvane/views/PlanView.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/TinQuadTree.h"

#include <deque>
#include <memory>

class C3DCutFillDoc;
class CQuantityUnits;

// The draw flags of the plot.
enum cutfill_DrawFlags : unsigned {
  cutfill_BreakLines = 0x04,   // nothing is drawn for it
  cutfill_Contours = 0x08,
  cutfill_SolidRegions = 0x10,
  cutfill_Boundary = 0x20,
  cutfill_ContoursPair = 0x100, // set and cleared with the contours; not read
  cutfill_Grid = 0x200,
  cutfill_GridLabels = 0x400,
};

class CCutFillPlanView : public CPlanView {
  DECLARE_DYNCREATE(CCutFillPlanView)
public:
  static constexpr unsigned kDefaultDrawFlags = 0x36;
  static constexpr double kDefaultContourInterval = 3.048;
  static constexpr double kDefaultGridInterval = 30.48;
  static constexpr size_t kZoomHistoryLimit = 21;

  CCutFillPlanView();
  ~CCutFillPlanView() override;

  C3DCutFillDoc* GetDocument() const;

  // The band colour of a value for the interval (the flags are those of the plot: the colouring
  // is the same with and without solid regions).
  static COLORREF CutFillBandColour(double value, double interval, unsigned flags);
  // The nine band colours from the lowest band (deepest fill) to the highest (deepest cut), in
  // the order the screen's shader indexes them; the green band at index 4.
  static const unsigned char (*ShaderTable())[3];
  // An interval read from the settings: the value when positive and finite, else the default.
  static double SaneInterval(double value, double fallback);
  // Line 1 and line 2 of the printed title block for the TIN's volumes, area and extremes.
  static CString TitleLine1(const CGeoCutFillTIN& tin, const CQuantityUnits& units);
  static CString TitleLine2(const CGeoCutFillTIN& tin, const CQuantityUnits& units);

  void SetView(const geo_nee& centre, double scale, double rotation) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void ZoomToTinExtents();
  void PushZoomHistory();
  // Takes the choices of the options page: its check boxes set or clear their draw flags (the
  // contours and the grid each with their pair), the intervals are stored, the settings written
  // and the plot rebuilt and redrawn.
  void ApplyOptions(bool boundaries, bool breakLines, bool contours, bool solid, bool grid, double contourInterval,
                    double gridInterval);
  void BuildPlotData();
  void RenderCutFillPlot();

  // State read by tests and the status panes.
  unsigned DrawFlags() const { return m_drawFlags; }
  double ContourInterval() const { return m_contourInterval; }
  double GridInterval() const { return m_gridInterval; }
  bool ShowsScaleBar() const { return m_showScaleBar != 0; }
  double Scale() const { return m_scale; }
  const geo_nee& Centre() const { return m_centre; }
  size_t ZoomHistorySize() const { return m_zoomHistoryScales.size(); }
  double ZoomHistoryScale(size_t i) const { return m_zoomHistoryScales[i]; }
  planview_CursorMode CursorMode() const { return m_cursorMode; }
  int ViewWidth() const { return m_width; }
  int ViewHeight() const { return m_height; }
  // The pixel of the frame buffer (0 without one) in the buffer's format.
  std::uint32_t BufferPixel(int x, int y) const;
  int BufferBitsPerPixel() const { return BufferBits(); }
  // The text of a status pane (657 to 660).
  CString PaneText(UINT pane);
  // The cursor resource name of a cursor mode; null where the cursor stays.
  static const wchar_t* CursorNameFor(planview_CursorMode mode);

protected:
  void UpdateScreenCaps() override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

  afx_msg void OnZoomExtents();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnZoomWindow();
  afx_msg void OnZoomPrevious();
  afx_msg void OnUpdateZoomPrevious(CCmdUI* pCmdUI);
  afx_msg void OnPan();
  afx_msg void OnUpdatePan(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
  afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI);
  afx_msg void OnPlotOptions();
  afx_msg void OnProjectOptions();
  afx_msg void OnFilePrintSetup();
  afx_msg void OnScaleBar();
  afx_msg void OnUpdateScaleBar(CCmdUI* pCmdUI);
  afx_msg void OnBackgroundColor();
  afx_msg void OnUpdatePane(CCmdUI* pCmdUI);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  void ReadSettings();
  void WriteSettings() const;
  bool DocumentIsActive() const;
  CGeoCutFillTIN* Tin() const;
  void DrawScaleBar(CDC* dc);
  void PrintScaleBar(CDC* dc);
  void PrintNorthArrow(CDC* dc);

  CQuantityUnits* m_units = nullptr;
  unsigned m_drawFlags = kDefaultDrawFlags;
  double m_contourInterval = kDefaultContourInterval;
  double m_gridInterval = kDefaultGridInterval;
  std::uint32_t m_showScaleBar = 1;
  CGeoCutFillTINIterator m_tinIterator;
  std::unique_ptr<TinQuadTree::Selection> m_tinSelection;
  // The world rectangle last selected (the visible one grown by the margin), the visible one it
  // was made for, and whether the next drawing selects anew.
  double m_selWest = 0, m_selNorth = 0, m_selEast = 0, m_selSouth = 0;
  double m_visWest = 0, m_visNorth = 0, m_visEast = 0, m_visSouth = 0;
  bool m_selectAnew = true;
  std::deque<double> m_zoomHistoryScales;
  std::deque<geo_nee> m_zoomHistoryCentres;
  planview_CursorMode m_zoomSavedMode = planview_Pan;
  HCURSOR m_prevCursor = nullptr;
  CutFillTriShader m_shader;
  // Printing: the map and title rectangles of the page in device units.
  CRect m_printMapRect, m_printTitleRect;
  bool m_inPrint = false;
  // A drawing was asked for while no document was active.
  bool m_renderPending = false;
};
