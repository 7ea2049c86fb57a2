// The mastless dozer's outlines, its plan, profile and section drawing and its as-built shapes.
#include "rigvane/dozers/MastlessDozer.h"

// filled by the cab work
void CMastlessDozer::CreateDrawingPolys() { CBullDozer::CreateDrawingPolys(); }

// filled by the cab work
void CMastlessDozer::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  CBullDozer::DrawPlanToDC(dc, background, toWindow, view);
}

// filled by the cab work
void CMastlessDozer::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  CBullDozer::DrawProfileToDC(dc, background, viewTrans);
}

// filled by the cab work
void CMastlessDozer::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  CBullDozer::DrawSectionToDC(dc, background, viewTrans);
}

// filled by the cab work
bool CMastlessDozer::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag,
                                      bool toGrid)
{
  return CBullDozer::GetAsBuiltShapes(shapes, points, edgeFlag, toGrid);
}
