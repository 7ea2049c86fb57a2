// CAsphaltCompactor: the outlines of its drawing (the shared roller shapes fitted to the first
// drum and the body length) and their drawing in the plan, profile and section views: the drums
// in the propulsion colour, frame and body in the body colour, outlined in the complement of the
// view's background.
#include "rigvane/compactors/AsphaltCompactor.h"

#include "dovrel/implement/CompactorDrum.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/compactors/RollerOutlines.h"
#include "zentha/DrawingHelpers.h"

#include <array>
#include <mutex>


void CAsphaltCompactor::CreateDrawingPolys()
{
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines;
  if (m_firstDrum) {
    // The shared roller outlines are in this class's outline order.
    static_assert(static_cast<int>(kOutlineCount) == static_cast<int>(roller_outlines::kCount));
    auto built = roller_outlines::Build(*m_firstDrum, BodyLength());
    for (int i = 0; i < kOutlineCount; ++i)
      outlines[i] = std::move(built[i]);
  }
  std::lock_guard<std::mutex> hold(m_outlineLock);
  m_outlines = std::move(outlines);
}

std::vector<CGeoPoint> CAsphaltCompactor::DrawingOutline(int index)
{
  if (index < 0 || index >= kOutlineCount)
    return {};
  std::lock_guard<std::mutex> hold(m_outlineLock);
  return m_outlines[index];
}

std::array<std::vector<CGeoPoint>, CAsphaltCompactor::kOutlineCount> CAsphaltCompactor::Outlines()
{
  std::lock_guard<std::mutex> hold(m_outlineLock);
  return m_outlines;
}

void CAsphaltCompactor::DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& drum)
{
  // The position pass moves both frames under the machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  body = m_bodyTrans;
  drum = m_firstDrum ? m_firstDrum->Trans() : m_bodyTrans;
}

void CAsphaltCompactor::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_firstDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines = Outlines();
  roller_outlines::DrawPlan(*this, dc, background, toWindow, view, outlines, body);
}

void CAsphaltCompactor::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_firstDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines = Outlines();
  roller_outlines::DrawProfile(*this, dc, background, viewTrans, outlines, body, false);
}

void CAsphaltCompactor::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_firstDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  const bool localisationMissing =
      m_primarySensor && m_primarySensor->IsLocalizationRequiredAndNotAvailable();
  roller_outlines::DrawSection(*this, dc, background, viewTrans, *m_firstDrum, drum, localisationMissing);
}
