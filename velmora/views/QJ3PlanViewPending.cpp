// Interim bodies of the display caches and overlays until their own files are merged.
#include "velmora/views/QJ3PlanView.h"

#include "platform/mfc/WaitCursor.h"
#include "velmora/QJ3Doc.h"

void CQJ3PlanView::RebuildRoadCaches() {}
void CQJ3PlanView::RebuildPlaneCaches() {}
void CQJ3PlanView::RebuildRegionTins() {}
void CQJ3PlanView::RebuildContours()
{
  CWaitCursor wait;
  if (CQJ3Doc* doc = GetDocument())
    doc->BuildProjectContours();
}
void CQJ3PlanView::DrawRegions() {}
void CQJ3PlanView::DrawSurfaceOverlay(CFont*, std::uint16_t, int) {}
void CQJ3PlanView::DrawBulgeSegment(CQJ3File&, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) {}
void CQJ3PlanView::DrawSquareMarker(int, int) {}
