// CPolyWnd: the small drawing board on which the machine set-up pages draw the machine's outline
// in plan, profile or section. The user clicks polygons onto a grid with snapping (within 8
// pixels of the last vertex's x or y, and of the first vertex to close), picks colours, zooms and
// pans with nine on-screen buttons; the pages load and save the finished polygons as the machine
// file's polygon drawing record.
//
// Drawing units: 50 units a metre, x to the right and y downwards, the window centre at creation
// as origin. Vertices of the polygon being drawn stay in window pixels until it is closed.
#pragma once

#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLNavigationRecords.h"
#include "platform/mfc/Afx.h"

#include <vector>

class VU21BitmapButton;

// Command ids of the drawing board's buttons.
enum polywnd_Command : UINT {
  polywnd_ZoomIn = 13213,
  polywnd_ZoomOut = 13214,
  polywnd_Colour = 13094,
  polywnd_Delete = 13093,
  polywnd_EraseAll = 13092,
  polywnd_Up = 13202,
  polywnd_Down = 13104,
  polywnd_Left = 13123,
  polywnd_Right = 13153,
};

// The length label of a rubber line `pixels` long at `zoom`: metres with two decimals.
CString PolyLengthLabel(double pixels, double zoom);

class CPolyWnd : public CWnd {
  DECLARE_DYNAMIC(CPolyWnd)
public:
  struct Point {
    double x = 0.0;
    double y = 0.0;
  };
  struct Polygon {
    std::vector<Point> points; // drawing units
    COLORREF colour = 0;
  };

  CPolyWnd();
  ~CPolyWnd() override;

  void SetOffsets(const std::vector<XMLOffset3D>& offsets) { m_offsets = offsets; }
  void SetDrawing(const XMLPolygonDrawing& drawing);
  void GetDrawing(XMLPolygonDrawing& drawing) const;
  void SetViewKind(int kind) { m_viewKind = kind; }
  int ViewKind() const { return m_viewKind; }
  // The reference points shown (the machine's points of interest).
  const std::vector<XMLOffset3D>& Offsets() const { return m_offsets; }

  // Drawing point to window point and back.
  Point ToWindow(const Point& drawing) const;
  Point ToDrawing(const Point& window) const;

  const std::vector<Point>& Vertices() const { return m_points; }
  const std::vector<Polygon>& Polygons() const { return m_polygons; }
  Point Cursor() const { return m_cursor; }
  double Zoom() const { return m_zoom; }
  COLORREF Colour() const { return m_colour; }
  void SetColour(COLORREF colour) { m_colour = colour; }
  // Whole-window repaints asked for so far.
  unsigned Repaints() const { return m_repaints; }
  size_t ButtonCount() const { return m_buttons.size(); }

  // The button commands.
  void OnZoomIn();
  void OnZoomOut();
  void OnColour();
  void OnDelete();
  void OnEraseAll();
  void OnUp();
  void OnDown();
  void OnLeft();
  void OnRight();

protected:
  afx_msg int OnCreate(LPCREATESTRUCT createStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  // Draws everything into the off-screen image (paint steps 1 to 8).
  void Render(CDC& dc);

private:
  void Repaint();
  void MakeButtons();
  void RenderGrid(CDC& dc);
  void RenderPolygons(CDC& dc);
  void RenderRubberLine(CDC& dc);
  void RenderOffsets(CDC& dc);
  void RenderButtons(CDC& dc);

  CRect m_clientRect;
  int m_originX = 0;
  int m_originY = 0;
  double m_panX = 0.0;
  double m_panY = 0.0;
  std::vector<Point> m_points;
  std::vector<Polygon> m_polygons;
  std::vector<CWnd*> m_buttons;
  std::vector<XMLOffset3D> m_offsets;
  VU21BitmapButton* m_zoomInButton = nullptr;
  VU21BitmapButton* m_zoomOutButton = nullptr;
  VU21BitmapButton* m_colourButton = nullptr;
  VU21BitmapButton* m_upButton = nullptr;
  VU21BitmapButton* m_downButton = nullptr;
  VU21BitmapButton* m_leftButton = nullptr;
  VU21BitmapButton* m_rightButton = nullptr;
  VU21BitmapButton* m_deleteButton = nullptr;
  VU21BitmapButton* m_eraseAllButton = nullptr;
  CDC m_buttonDC;
  CDC m_drawDC;
  CBitmap m_bitmap;
  CGdiObject* m_oldBitmap = nullptr;
  double m_zoom = 1.0;
  Point m_cursor;
  COLORREF m_colour = 0;
  int m_viewKind = 0;
  unsigned m_repaints = 0;
};
