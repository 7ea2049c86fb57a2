// CPlanView: the document/view window every plan view of the system derives from.
//
// A plan is a map in site grid coordinates (north up, east to the right). This class keeps the
// transform between the grid and window pixels (centre, pixels per metre, rotation), zooms and
// pans, runs the rubber-band tools (selection and zoom rectangles, selection polygon, rotated
// rectangle), and owns an off-screen frame buffer in the screen's pixel format (16-bit 5-6-5 or
// 32-bit 8-8-8) with a small rasteriser that writes pixels, dashed lines and filled convex
// polygons straight into it. Derived views fill the buffer through the protected drawing members;
// `OnDraw` copies it to the window and draws the rubber bands over it. A printing mode sends the
// same drawing calls to a printer context. Machines draw themselves through `DrawMachine`, which
// hands the view's transform to the machine model.
//
// Coordinates: the buffer has one more column and one more row than the window, so pixel
// (width, height) exists and a world point on the window's right or bottom edge is visible.
#pragma once

#include "platform/mfc/Afx.h"
#include "project/GeoClip.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <vector>

class CMachine;
class CGeoPoint;
class CGeo7PTrans;

// What a left-button press does.
enum planview_CursorMode {
  planview_Pan = 0,        // drag to pan
  planview_Select = 1,     // selection rectangle
  planview_ZoomWindow = 2, // zoom rectangle
  planview_Polygon = 3,    // selection polygon
  // 4: no behaviour in this class
  planview_RotatedRect = 5, // rotated rectangle
};

// Result of `CalcRotatedRectPoints`.
enum CRRP_RETURN {
  CRRP_Corners = 0,    // the four corners are valid
  CRRP_OnBaseLine = 1, // the cursor lies on the base line; only the base line is shown
};

// The frame buffer's header: a bitmap info header followed by the red, green and blue masks.
struct PlanViewBitmapInfo {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

class CPlanView : public CView {
  DECLARE_DYNCREATE(CPlanView)

protected:
  CPlanView();

public:
  ~CPlanView() override;

  // ---- View set-up and transforms ----

  // Centre (all three coordinates), pixels per metre and rotation in radians (positive turns the
  // map anticlockwise); the visible extents ignore the rotation.
  virtual void SetView(const geo_nee& centre, double scale, double rotation);
  // The same for the printer (scale in `m_printScale`); then fills the printable area white.
  virtual void SetPrintView(const geo_nee& centre, double scale, double rotation);
  virtual void SetCursorMode(planview_CursorMode mode);

protected:
  // Measures the screen depth (once) and makes the frame buffer for the client size.
  virtual void UpdateScreenCaps();

public:
  virtual bool TestCursorMode(planview_CursorMode mode) const;

  // Twice and half the scale about the same centre.
  void ZoomIn();
  void ZoomOut();

  // Rounded window pixel of a grid point, clamped to the int range; 1 when it lies inside the
  // window (0..width, 0..height inclusive; the printable area while printing).
  int WorldToWindow(double east, double north, int& x, int& y);
  // The unrounded window position: north holds y, east holds x; elevation copied; no clamping.
  geo_nee WorldToWindow(const geo_nee& point);
  // Grid point of a window pixel, always on the screen's scale and centre.
  void WindowToWorld(int x, int y, double& east, double& north);
  // The same for a point in screen coordinates.
  void ScreenToWorld(int x, int y, double& east, double& north);
  // Fills `clip` when it is not yet computed (state 0xFF); 1 when its state says visible.
  int WorldToCache(const geo_nee& point, geo_clip& clip);
  double PixelsToMeters(int pixels);
  int MetersToPixels(double metres);

  void SetBackgroundColor(COLORREF colour);
  COLORREF BackgroundColor() const { return m_backgroundColor; }

  // Empties the polygon and unsets both rectangle corners.
  void ClearSelection();

  // ---- Drawing into the frame buffer (the printer while printing) ----

  // Makes `colour` the line colour; style 0 is solid, any other dashed; the width is not used.
  void SelectPen(int style, int width, COLORREF colour);
  void DeselectPen();
  void SelectSolidBrush(COLORREF colour);
  void DeselectBrush();
  void SelectFont(CFont* font, COLORREF textColour);
  void DeselectFont();

  // Draws a pixel when both ends are equal, else a line; neither maps nor clips.
  void CacheLine(int x1, int y1, int x2, int y2);
  void CacheLine(const geo_clip& a, const geo_clip& b);
  // Maps, clips and draws; 0 when nothing of the line is visible.
  int WorldLine(const geo_nee& a, const geo_nee& b);

  // Hooks the derived views may fill; here they draw nothing and return 0.
  int WorldBitmap(const geo_nee& point, int dx, int dy, CDC* source);
  int WindowText(int x, int y, const wchar_t* text);
  int WorldText(const geo_nee& point, int dx, int dy, const wchar_t* text);
  int WorldPolygon(const geo_nee* points, int count);

  // Has the machine draw itself into `dc` through this view's transform.
  void DrawMachine(CDC* dc, CMachine* machine);

  void EnterPrintingMode(CDC* printerDC);
  void ExitPrintingMode();

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;

  // The mapper handed to machines: grid point (after `trans` when given) to window pixel.
  static void MachineToWindow(void* view, const CGeoPoint& point, CGeo7PTrans* trans, POINT& window);

protected:
  void SetLineColor(COLORREF colour);
  void SetPolyColor(COLORREF colour);

  void drawpixel(int x, int y);
  void drawline(int x1, int y1, int x2, int y2);

  int ClipLine(int& x1, int& y1, int& x2, int& y2);
  int ClipLine(geo_clip& a, geo_clip& b);
  int Clip2DLine(int left, int top, int right, int bottom, int& x1, int& y1, int& x2, int& y2);
  int Clip2DLine(int left, int top, int right, int bottom, geo_clip& a, geo_clip& b);
  BYTE OutCode(int left, int top, int right, int bottom, int x, int y);

  int FillConvexPolygon(POINT* points, int count, int, int);
  void poly(int count, POINT* points);
  void edge(float* edges, POINT* a, POINT* b);
  void span(int row, float* a, float* b);
  int adjust(float value);

  CRRP_RETURN CalcRotatedRectPoints(const CPoint& cursor);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnMButtonDown(UINT flags, CPoint point);
  afx_msg void OnMButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  // ---- Members (the derived views read and write them directly) ----

  std::vector<geo_nee> m_polygonPoints; // selection polygon, world coordinates
  BOOL m_polygonClosed = FALSE;
  BOOL m_polygonNearStart = FALSE; // cursor within 4 pixels of the first vertex
  int m_unused1 = 0;
  planview_CursorMode m_cursorMode = planview_Pan;
  geo_nee m_centre{};     // world point at the window centre
  geo_nee m_panAnchor{};  // world point grabbed by a pan
  geo_nee m_cursorWorld{}; // world position of the mouse, elevation 0
  geo_nee m_rectCorner1{};
  geo_nee m_rectCorner2{};
  double m_scale = GEO_UNSET; // pixels per metre on the screen
  double m_rotation = 0.0;
  BOOL m_rotated = FALSE;
  double m_cosRotation = 1.0;
  double m_sinRotation = 0.0;
  int m_width = 0;
  int m_height = 0;
  int m_centreX = 0;
  int m_centreY = 0;
  CRect m_clientRect;
  double m_northMax = 0.0, m_northMin = 0.0, m_eastMax = 0.0, m_eastMin = 0.0;
  HGDIOBJ m_oldBitmap = nullptr; // bitmap first selected in the memory context
  CDC m_memDC;                   // holds the frame buffer
  CDC m_pointMarkerDC, m_boxMarkerDC, m_dotMarkerDC;
  CPen m_pen;     // owned, not used by this class
  CBrush m_brush; // the solid brush of SelectSolidBrush
  int m_unused2 = 0;
  CBrush* m_oldBrush = nullptr;
  CFont* m_oldFont = nullptr;
  COLORREF m_oldTextColor = 0;
  COLORREF m_penColor = 0;
  int m_oldBkMode = 0;
  int m_penStyle = 0; // 0 solid, any other value dashed
  planview_CursorMode m_savedCursorMode = planview_Pan;
  BYTE m_outTop = 8, m_outBottom = 4, m_outLeft = 1, m_outRight = 2; // clipping out-code bits
  BYTE* m_bits = nullptr;       // first byte of the frame buffer
  std::vector<BYTE*> m_rows;    // height + 1 row pointers; empty without a buffer
  int m_bitsPerPixel = 0;       // the screen's planes x bits per pixel; 0 until measured
  PlanViewBitmapInfo m_bitmapInfo{};
  HBITMAP m_dib = nullptr;      // the frame buffer
  int m_stride = 0;             // bytes per buffer row
  std::uint32_t m_linePixel = 0, m_polyPixel = 0; // colours in the buffer's pixel format
  COLORREF m_lineColor = 0, m_polyColor = 0;
  // Per-row edge positions of the polygon filler, one entry per buffer row.
  std::vector<float> m_leftEdges, m_rightEdges;
  double m_printScale = GEO_UNSET; // pixels per metre on the printer
  int m_printWidth = 0, m_printHeight = 0, m_printCentreX = 0, m_printCentreY = 0;
  CRect m_printRect;
  BOOL m_printing = FALSE;
  CDC* m_printDC = nullptr;
  CBitmap m_bitmap; // owned, not used by this class
  COLORREF m_backgroundColor = 0;
  int m_rotRectState = 0; // rotated-rectangle progress 0 to 3
  CPoint m_rotRectPt1{0, 0}, m_rotRectPt2{0, 0}, m_rotRectPt4{0, 0}, m_rotRectPt3{0, 0};
  CRRP_RETURN m_rotRectResult = CRRP_Corners;
  bool m_rotRectCapture = false; // derived views set it when they capture the mouse

  // The buffer's own bits per pixel (32 for an 8-bit screen); 0 without a buffer.
  int BufferBits() const { return m_rows.empty() ? 0 : m_bufferBits; }

private:
  // Stores the centre and rotation and sets the visible extents about the given window centre.
  void ApplyView(const geo_nee& centre, double scale, double rotation, int centreX, int centreY);
  // The pixel value of a colour at the buffer's depth; false when the depth is not 16 or 32.
  bool PixelOf(COLORREF colour, std::uint32_t& pixel);
  // Makes the buffer when there is none; true when pixels can be written.
  bool EnsureBuffer();
  void PutPixel(int x, int y, std::uint32_t pixel);
  void FreeBuffer();
  void DrawMarkers();
  // The visible area: the window or, while printing, the printable area.
  int AreaWidth() const { return m_printing ? m_printWidth : m_width; }
  int AreaHeight() const { return m_printing ? m_printHeight : m_height; }

  int m_bufferBits = 0;
  CBitmap m_pointMarkerBitmap, m_boxMarkerBitmap, m_dotMarkerBitmap;
  HGDIOBJ m_oldMarkerBitmaps[3] = {nullptr, nullptr, nullptr};
};
