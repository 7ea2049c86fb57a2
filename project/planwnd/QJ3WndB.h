// The plan window of one QJ3 project: its points with their layer symbols, polylines with arcs,
// text labels, control points, the current surface (TIN edges and contours, a plane or a road)
// and its avoidance areas outlined and hatched, with an optional rounded border and the owner's
// buttons drawn into the frame.
#pragma once

#include "project/planwnd/PlanWndB.h"

#include <cstdint>
#include <vector>

class CQJ3File;
class CGeoPolyLine;

// Widens a plan box (east and north) by the whole arcs of the project's polylines: a bulged
// segment reaches past its two vertices, which alone make the project's extents.
void WidenByPolylineArcs(CQJ3File& project, double& minE, double& minN, double& maxE, double& maxN);

class CQJ3WndB : public CPlanWndB {
public:
  struct HatchSegment {
    geo_nee a;
    geo_nee b;
  };

  CQJ3WndB();
  ~CQJ3WndB() override;

  // Shows the project (null clears it) with the surface of that entry as the current surface
  // (0xFFFF: none). The next Refresh shows the change.
  void SetProject(CQJ3File* project, std::uint16_t surface);
  // Turns the rounded border on.
  void SetBorder(int inset, int corner);
  double ContourInterval() const { return m_ContourInterval; }
  const std::vector<HatchSegment>& AvoidanceHatch() const { return m_Hatch; }

protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void RenderSite() override;
  void RenderAvoidanceAreas();
  void BuildAvoidanceCache();
  void AddAvoidanceAreaToCache(CGeoPolyLine& area);
  void RebuildCache(std::uint16_t surface);
  // Draws the arc from the vertex to the next one; clip holds the vertex's screen point on entry
  // and the end vertex's on return.
  void DrawBulge(CQJ3File* project, std::uint16_t layer, std::uint16_t polyline, std::uint16_t vertex,
                 geo_clip& clip, int width, int solid);
  using CPlanWndB::DrawBulge;
  // One polyline of the project, as the polyline and avoidance layers draw it.
  void DrawPolyline(std::uint16_t layer, std::uint16_t polyline, int width, bool alwaysSolid);
  // The grid layer: the cells of the as-built grid in their callback's colour, one pixel each
  // when a pixel is larger than a cell, else as filled runs of equal colour along the rows.
  void RenderGridLayer();

private:
  void DrawButtons();

  int m_LabelFontSize = 120;
  CString m_LabelFontFace{L"Arial"};
  CQJ3File* m_pQJ3Project = nullptr;
  std::vector<HatchSegment> m_Hatch;
  HFONT m_hLabelFont = nullptr;
  // m_pAsBuiltGrid is the project's current surface (and goes with the project).
  bool m_GridFromProject = false;
  bool m_BorderOn = false;
  int m_BorderInset = -1;
  int m_BorderCorner = -1;
};
