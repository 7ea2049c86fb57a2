// The part of the machine section views that the window (CSectionWnd) and the button
// (CSectionViewButton) share: the view request and its drawing copy with the view transform, the
// surface and steer feature, the single-surface section and steer point, the pens, the clipped
// drawing of world lines, and the section drawing itself.
//
// The view transform puts the view point at the centre of the view; the section line runs along
// the window's x axis (left to right across the machine's heading) and heights along its y axis,
// upwards, at one scale for both.
//
// Locking: `m_viewLock` (recursive) guards the request, the surface, steer feature, pens and the
// sections. The drawing thread alone writes the drawing copy and reads it without the lock.
#pragma once

#include "platform/mfc/Afx.h"
#include "morvath/Geo7PTrans.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoDefs.h"
#include "tessam/GeoSection.h"
#include "zentha/GeoTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CMachine;
class CGeoSurface;
class CGeoZGrid;
class CGeoZGridIterator;
class CMultiSectionPart;
class CGeoSurfaceIterator;

// The unset value of coordinates, offsets and headings.
constexpr double SECTION_UNSET = 2e-308;
// The station change that puts a steer point out of every view.
constexpr double SECTION_STEER_FAR = 2e100;
// The segment user word whose point gets no feature tick.
constexpr std::uint32_t SECTION_NO_TICK_WORD = 0x10000000;
// The segment user word of the main section drawn dotted.
constexpr std::uint32_t SECTION_DOTTED_WORD = 0x10000;
// Display flags read by the section views.
constexpr std::uint64_t SECTION_FLAG_SURFACE_NAMES = 0x4;
constexpr std::uint64_t SECTION_FLAG_FEATURE_TICKS = 0x8;
constexpr std::uint64_t SECTION_FLAG_FEATURE_NAMES = 0x10;

// What SetView stores and the drawing thread takes.
struct SectionViewRequest {
  CMachine* machine = nullptr;
  geo_nee point{SECTION_UNSET, SECTION_UNSET, SECTION_UNSET};
  double unread = 0.0; // the argument the views keep and never read
  double heading = 0.0;
  double scale = 40.0;
  std::uint64_t flags = 0;
  geo_nee left{SECTION_UNSET, SECTION_UNSET, SECTION_UNSET};
  geo_nee right{SECTION_UNSET, SECTION_UNSET, SECTION_UNSET};
};

// The pens of the section views in their roles.
struct SectionPens {
  CPen section;       // the section line (colour 1)
  CPen feature;       // ticks at road features (colour 2 in the button; fixed in the window)
  CPen centreLine;    // ticks at "CL###" (colour 3)
  CPen steer;         // the steer line of the single-surface views
  CPen dotted;        // dotted colour 1: the main section's marked segments (multi-surface)
  CPen featureMulti;  // solid 2 px colour 2: the multi-surface views' feature ticks
  CPen multiSteer;    // the multi-surface views' steer line
};

// Cohen-Sutherland out-code of a pixel against (0, 0)-(width, height): left 1, right 2, bottom 4,
// top 8.
int SectionOutCode(long x, long y, long width, long height);
// Clips the line in place; 1 when something is left, else 0.
int SectionClipLine(long& x0, long& y0, long& x1, long& y1, long width, long height);
// A value truncated to an int, held inside the int range (a point far off the view stays far).
int SectionPixel(double value);

class CSectionViewCore {
public:
  explicit CSectionViewCore(double initialScale);
  virtual ~CSectionViewCore() = default;
  CSectionViewCore(const CSectionViewCore&) = delete;
  CSectionViewCore& operator=(const CSectionViewCore&) = delete;

  // Steps 2 to 4 of a view request: stores the request and the section line's ends, half the
  // view's width (integer division) divided by the scale on either side of the point.
  void StoreRequest(CMachine* machine, const geo_nee& point, double unread, double heading, double scale,
                    std::uint64_t flags, int viewWidth);
  // Drawing cycle step 1: takes the request into the drawing copy, builds the view transform for
  // a view of this size and hands out the ends.
  void TakeRequest(int width, int height, geo_nee& left, geo_nee& right);

  // The setters both views share, under the view lock.
  void SetSurfaceData(CGeoSurface* surface, CGeoSurfaceIterator* iterator);
  // Accepted without effect.
  void SetAsBuiltData(CGeoZGrid* grid, CGeoZGridIterator* iterator);
  // Kept, not drawn.
  void SetAlignmentData(geo_nee* point);
  // "CL###" always takes side 2 (right, non-negative user words).
  void SetSteerFeature(geodef_RoadSide side, const wchar_t* name, double offset);
  void SetSteer(std::uint32_t side, const wchar_t* name, double offset);

  POINT WorldToWindow(const geo_nee& world);
  geo_nee WindowToWorld(POINT point);
  // Maps, clips and draws the line between two world points with the DC's pen.
  void DrawWorldLine(CDC& dc, const geo_nee& a, const geo_nee& b);
  // A vertical line over the whole view at the steer point's x, when that x lies in the view.
  void DrawSteerLine(CDC& dc, CPen& pen, const geo_nee& steer);
  // A vertical tick 10 pixels above and below the point.
  void DrawTick(CDC& dc, CPen& pen, const geo_nee& point);

  // The single-surface steps.
  void CalcSingleSection(const geo_nee& left, const geo_nee& right);
  void CopySingleSection();
  void RenderSingleSection(CDC& dc);

  // The station change of a steer offset on a road (the multi-surface rule, used by every
  // section view): offset / cos(divergence between the centre line's bearing at the point and
  // the section's heading); SECTION_STEER_FAR when that cosine (against the alignment: its
  // negative) is below 0.01; 0 for a surface that is not a road.
  static double SteerAdjustment(CGeoSurfaceIterator* iterator, const CGeoSection& section, CGeoPoint& point,
                                double offset);
  // Whether a segment's user word passes the side filter: side 2 non-negative, side 1 negative,
  // any other side both.
  static bool SidePasses(std::uint32_t side, std::uint32_t userWord);
  // The segment that carries the steer feature: named `name` exactly and passing the side
  // filter; the first such with `firstMatch`, else the last; -1 for none or an empty name.
  static int SteerSegment(const CGeoSection& section, const CString& name, std::uint32_t side, bool firstMatch);

  // The background the view's texts are drawn against.
  virtual COLORREF SectionBackground() const { return 0; }

  // Read by tests and the views.
  std::recursive_mutex& ViewLock() { return m_viewLock; }
  SectionViewRequest Request();
  const SectionViewRequest& DrawingCopy() const { return m_drawing; }
  CGeo7PTrans& ViewTransform() { return m_viewTrans; }
  CGeoPoint SteerPoint();
  std::uint32_t SteerSide();
  CGeoSection WorkingSection();
  CGeoSection DrawnSection();
  double RequestedScale();
  // The drawing copy's scale (the request's before the first drawing).
  double ScaleInEffect();
  int DrawWidth() const { return m_width; }
  int DrawHeight() const { return m_height; }

protected:
  friend class CMultiSectionPart;

  std::recursive_mutex m_viewLock;
  SectionViewRequest m_request;
  SectionViewRequest m_drawing;
  std::atomic<bool> m_drawn{false};
  CGeo7PTrans m_viewTrans;
  int m_width = 0;
  int m_height = 0;
  CGeoSurface* m_surface = nullptr;
  CGeoSurfaceIterator* m_iterator = nullptr;
  geo_nee* m_alignment = nullptr;
  std::uint32_t m_steerSide = 2;
  CString m_steerName;
  double m_steerOffset = 0.0;
  CGeoSection m_section;
  CGeoSection m_drawSection;
  CGeoPoint m_steerPoint;
  SectionPens m_pens;
};
