// Topographic survey from the machine: which point of the machine measures the ground (a point of
// interest of the implement or the body, both implement edges or both sonic edges), the points
// one measurement yields, whether the automatic survey may run, and the requests that mark the
// next site record as a topo point.
//
// The operator picks through a CTopoUI filled from the choices; a measured point is stored with
// the details dialog the machine hands out and takes back.
//
// The topo choice is the point-of-interest selection of the topo kind. The site record reads its
// name on the event thread under m_topoSideLock, so every write of the choice takes that lock too.
#include "rigvane/machine/Machine.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "rigvane/dialogs/AutoTopoSurvey.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/views/TopoPointDetailsDlg.h"
#include "rigvane/views/TopoUI.h"

namespace {

constexpr const wchar_t* kTopoBothEdges = L"Left and Right Edge";
constexpr const wchar_t* kTopoBothSonicEdges = L"Left Right Sonic Edge";
constexpr int kTopoSlot = 3;
constexpr std::size_t kSonicEdgeSensorsNeeded = 2;

} // namespace

void CMachine::SetTopoPOI(CString name, CString implement)
{
  CSingleLock hold(&m_topoSideLock, TRUE);
  m_poiName[kTopoSlot] = name;
  m_poiImplement[kTopoSlot] = implement;
}

void CMachine::GetTopoPOI(CString& name, CString& implement)
{
  CSingleLock hold(&m_topoSideLock, TRUE);
  name = m_poiName[kTopoSlot];
  implement = m_poiImplement[kTopoSlot];
}

void CMachine::GetTopoChoices(std::vector<TopoChoice>& out)
{
  out.clear();
  CString topoName, topoImplement;
  GetTopoPOI(topoName, topoImplement);
  // An entry is selected when it is the stored topo choice itself.
  auto isChoice = [&](const CString& implement, const CString& name) {
    return topoImplement == implement && topoName == name;
  };

  std::vector<PointOfInterestName> list;
  GetPOINames(POI_TYPE_VIEW, list);
  const CString implementName = m_implement->Name();
  for (const PointOfInterestName& entry : list) {
    if (!entry.implementName.IsEmpty() && entry.implementName == implementName)
      out.push_back({entry.implementName, entry.poiName, isChoice(entry.implementName, entry.poiName)});
    else if (entry.implementName.IsEmpty() && m_bodyPOIs.count(entry.poiName) != 0)
      out.push_back({CString(), entry.poiName, isChoice(CString(), entry.poiName)});
  }
  if (!SinglePointImplement())
    out.push_back({CString(), kTopoBothEdges, isChoice(CString(), kTopoBothEdges)});
  if (CanDoThicknessControl())
    out.push_back({CString(), kTopoBothSonicEdges, isChoice(CString(), kTopoBothSonicEdges)});
}

void CMachine::TakeTopoChoice(const CString& name, const CString& implement)
{
  SetTopoPOI(name, implement);
  SaveXML(true);
}

void CMachine::SetupTopoUI(CTopoUI* ui)
{
  if (!ui)
    return;
  std::vector<TopoChoice> choices;
  GetTopoChoices(choices);
  for (const TopoChoice& choice : choices)
    ui->AddPOI(choice.implement, choice.name, choice.selected);
}

void CMachine::TopoUIFinished(CTopoUI* ui)
{
  if (!ui)
    return;
  CString implement, name;
  ui->GetSelectedPOI(implement, name);
  TakeTopoChoice(name, implement);
}

bool CMachine::GetTopoPointDetailsDialog(CTopoPointDetailsDlg** out, CWnd* parent, unsigned id)
{
  if (!out)
    return false;
  *out = new CTopoPointDetailsDlg(this, parent, id);
  return true;
}

void CMachine::EndTopoPointDetailsDialog(CTopoPointDetailsDlg* dialog, unsigned) { delete dialog; }

bool CMachine::GetTopoPoints(std::vector<CGeoPoint>& points)
{
  CString name, implement;
  GetTopoPOI(name, implement);
  if (!CanDoStaticTopoSurvey() || name.IsEmpty())
    return false;

  // Without a position good enough to measure with, the point is skipped, which is no error.
  CGeoPoint position;
  if (!m_primarySensor->GetPosition(position) || !m_primarySensor->HorzPrecisionWithinTolerance() ||
      !m_primarySensor->VertPrecisionWithinTolerance())
    return true;

  if (name == kTopoBothEdges) {
    CGeoPoint left, right;
    m_implement->LeftEdge(left, true, false);
    m_implement->RightEdge(right, true, false);
    points.push_back(left);
    points.push_back(right);
    return true;
  }
  if (!implement.IsEmpty()) {
    CGeoPoint point;
    if (!m_implement->GetPOI(name, point, true))
      return false;
    points.push_back(point);
    return true;
  }
  if (auto body = m_bodyPOIs.find(name); body != m_bodyPOIs.end()) {
    CGeoPoint point = body->second;
    point.GridTransform(m_bodyTrans);
    points.push_back(point);
    return true;
  }
  if (name == kTopoBothSonicEdges && m_2DElevationSensors.size() >= kSonicEdgeSensorsNeeded) {
    CGeoPoint left, right;
    m_implement->LeftSonicEdge(left, true);
    m_implement->RightSonicEdge(right, true);
    const bool thicknessLeft = ThicknessOnLeft();
    const bool thicknessRight = ThicknessOnRight();
    for (C2DElevationSensor* sensor : m_2DElevationSensors) {
      if (!sensor)
        continue;
      if (sensor->MountedOnLeft() && thicknessLeft)
        left.AdjustGridElevation(sensor->GetElevation());
      else if (sensor->MountedOnRight() && thicknessRight)
        right.AdjustGridElevation(sensor->GetElevation());
    }
    points.push_back(left);
    points.push_back(right);
    return true;
  }
  return false;
}

bool CMachine::CanDoAutoTopoSurvey()
{
  if (In2DMode() && !DisplaySurfaceIn2D())
    return false;
  for (CPositionSensor* sensor : m_positionSensors)
    if (sensor && sensor->AllowAutoTopo())
      return true;
  return false;
}

bool CMachine::AutoTopoDisabled()
{
  for (CPositionSensor* sensor : m_positionSensors)
    if (sensor && sensor->AutoTopoDisabled())
      return true;
  return false;
}

void CMachine::SendTopoPoint()
{
  CSingleLock hold(&m_topoSideLock, TRUE);
  ++m_topoSideCount;
}

int CMachine::PendingTopoPoints()
{
  CSingleLock hold(&m_topoSideLock, TRUE);
  return m_topoSideCount;
}

void CMachine::StepAutoTopoSurvey()
{
  if (m_autoTopoSurvey)
    m_autoTopoSurvey->DoSurvey();
}
