// The excavator's outline templates and its plan, profile and section drawing.
#include "rigvane/excavators/Excavator.h"

#include "platform/mfc/Afx.h"

void CExcavator::BuildOutlines()
{
  // filled by the drawing work
}

void CExcavator::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  // filled by the drawing work
  CMachine::DrawPlanToDC(dc, background, toWindow, view);
}

void CExcavator::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  // filled by the drawing work
  CMachine::DrawProfileToDC(dc, background, viewTrans);
}

void CExcavator::DrawProfileTiltBucketToDC(CDC*, CPen*, CBrush*, POINT*)
{
  // filled by the drawing work
}

void CExcavator::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  // filled by the drawing work
  CMachine::DrawSectionToDC(dc, background, viewTrans);
}

void CExcavator::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& primary)
{
  // filled by the drawing work
  CMachine::GetViewPoints(plan, profile, primary);
}

double CExcavator::SectionDrawingBearing()
{
  // filled by the drawing work
  return CMachine::SectionDrawingBearing();
}
