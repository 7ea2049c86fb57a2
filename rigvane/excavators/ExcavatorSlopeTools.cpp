// The excavator's 2D slope tools: the tool menu's known, measured, dual and complex slope
// dialogs, whose confirmed results replace the project's slope alignment of their kind and become
// the machine's design, the reverse-direction command, and the zero-to-bucket and zero-to-laser
// shortcut buttons that put the design's reference at the bucket or the laser receiver.
//
// UI thread: the design changes with the control loop held, so no pass controls to a surface
// being replaced.
#include "rigvane/excavators/Excavator.h"

#include "dovrel/compass/TnrCompass.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/gui/WinUser.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "rigvane/dialogs/ComplexSlopeDlg.h"
#include "rigvane/dialogs/DualSlopeDlg.h"
#include "rigvane/dialogs/SingleSlopeDlg.h"
#include "rigvane/excavators/2DExcavatorObservationDlg.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"

#include <cmath>
#include <functional>

namespace {

// Tool commands by their offset from the tool menu's first id.
constexpr int kKnownSlope = 1;
constexpr int kKnownDualSlope = 2;
constexpr int kMeasureSlope = 3;
constexpr int kComplexSlope = 4;
constexpr int kReverseSlope = 5;
// Every surface of the project, as its current-surface list counts them.
constexpr int kAnySurface = 5;
constexpr UINT kCaption = 13027;       // "Halvex Orvan"
constexpr UINT kMoveToReference = 13689; // "Move bucket to reference point on slope. ..."

CQJ3File* Project()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site ? site->m_pProject : nullptr;
}

// The first alignment of the project that `is` picks; null when none.
CGeoRoad* FirstAlignment(CQJ3File& project, const std::function<bool(CGeoRoad&)>& is)
{
  for (std::uint16_t i = 0; i < project.NumberOfAlignments(); ++i)
    if (CGeoRoad* road = project.Alignment(i); road && is(*road))
      return road;
  return nullptr;
}

// Removes every alignment `is` picks.
void RemoveAlignments(CQJ3File& project, const std::function<bool(CGeoRoad&)>& is)
{
  for (std::uint16_t i = project.NumberOfAlignments(); i-- > 0;)
    if (CGeoRoad* road = project.Alignment(i); road && is(*road))
      project.RemoveAlignment(i);
}

// The grade of the first element of the road's first template; 0 without one.
double FirstTemplateGrade(CGeoRoad* road)
{
  CGeoTemplate first;
  if (!road || !road->GetNthTemplate(0, &first) || first.NumberElements() == 0)
    return 0.0;
  rd3def_TemplateElement element{};
  return first.GetElement(0, element) ? element.params[0] : 0.0;
}

// The angle of the rise between the road's first two vertical points over its vertical length.
double MainSlope(CGeoRoad* road)
{
  double station = 0, first = 0, second = 0, start = 0, gradeIn = 0, gradeOut = 0, from = 0, to = 0, length = 0;
  if (!road || !road->GetNthVertical(0, georoad_VertPoint, station, first, start, gradeIn, gradeOut, from, to, length) ||
      !road->GetNthVertical(1, georoad_VertPoint, station, second, start, gradeIn, gradeOut, from, to, length))
    return 0.0;
  return std::atan2(second - first, road->EndStationVertical() - road->StartStationVertical());
}

CString Grade(double grade)
{
  wchar_t buffer[64] = {};
  const CQuantityUnits* units = CQuantityUnits::Instance();
  return units ? CString(units->FormatGrade(grade, units->GradientPrecision(), buffer, 64)) : CString();
}

double OrZero(double value)
{
  return value == GEO_UNSET || !std::isfinite(value) ? 0.0 : value;
}

// The excavator's observation step for the slope dialogs: the observation dialog paces it.
bool ObserveWithTheBucket(SlopeObservation& observation, CWnd* parent)
{
  C2DExcavatorObservationDlg dialog(observation, parent);
  return dialog.DoModal() == IDOK;
}

} // namespace

bool CExcavator::SlopeToolRequest(int d, CWnd** dialogOut, CWnd* parent)
{
  CQJ3File* project = Project();
  CWnd* dialog = nullptr;
  switch (d) {
  case kKnownSlope:
  case kMeasureSlope: {
    delete m_singleSlopeDlg;
    const double grade =
        project ? FirstTemplateGrade(FirstAlignment(*project, [](CGeoRoad& r) { return r.IsSimpleSlope(); })) : 0.0;
    m_singleSlopeDlg = new CSingleSlopeDlg(this, d == kMeasureSlope, grade, parent);
    m_singleSlopeDlg->m_observe = ObserveWithTheBucket;
    dialog = m_singleSlopeDlg;
    break;
  }
  case kKnownDualSlope: {
    delete m_dualSlopeDlg;
    CGeoRoad* dual = project ? FirstAlignment(*project, [](CGeoRoad& r) { return r.IsDualSlope(); }) : nullptr;
    m_dualSlopeDlg = new CDualSlopeDlg(FirstTemplateGrade(dual), MainSlope(dual), parent);
    dialog = m_dualSlopeDlg;
    break;
  }
  case kComplexSlope: {
    delete m_complexSlopeDlg;
    CGeoRoad* road = project ? project->CurrentAlignment() : nullptr;
    if (!road || !road->IsComplexSlope())
      road = project ? FirstAlignment(*project, [](CGeoRoad& r) { return r.Name() == L"Complex Slope"; }) : nullptr;
    m_complexSlopeDlg = new CComplexSlopeDlg(this, road, parent);
    m_complexSlopeDlg->m_observe = ObserveWithTheBucket;
    dialog = m_complexSlopeDlg;
    break;
  }
  case kReverseSlope:
    return true; // done when the command ends
  default:
    return false;
  }
  if (dialogOut)
    *dialogOut = dialog;
  return true;
}

bool CExcavator::EndSlopeToolRequest(int d, int result)
{
  CQJ3File* project = Project();
  const bool confirmed = result == IDOK && project;
  CGeoPoint primary;
  if (confirmed)
    PrimaryPointOfInterest(primary, true);
  switch (d) {
  case kKnownSlope:
  case kMeasureSlope: {
    if (!m_singleSlopeDlg)
      return false;
    if (confirmed) {
      const double slope = OrZero(m_singleSlopeDlg->m_dGrade);
      CString name;
      name.Format(L"%s @ %s", L"Simple Slope", Grade(slope).GetString());
      InhibitControlLoop(true);
      SetElevationSurface(nullptr, false);
      SetSteeringSurface(nullptr, false);
      RemoveAlignments(*project, [](CGeoRoad& r) { return r.IsSimpleSlope(); });
      UseSlopeAlignment(CGeoRoad::CreateSimpleSlopeSurface(primary, slope, name), *project);
      if (d == kMeasureSlope && m_compass && m_compass->InUse() && m_compass->Enabled())
        m_compass->SetZero();
    }
    delete m_singleSlopeDlg;
    m_singleSlopeDlg = nullptr;
    return true;
  }
  case kKnownDualSlope: {
    if (!m_dualSlopeDlg)
      return false;
    if (confirmed) {
      const double cross = OrZero(m_dualSlopeDlg->m_dGradeX), main = OrZero(m_dualSlopeDlg->m_dGradeY);
      CString name;
      name.Format(L"%s @ X%s Y%s", L"Dual Slope", Grade(cross).GetString(), Grade(main).GetString());
      InhibitControlLoop(true);
      SetElevationSurface(nullptr, false);
      SetSteeringSurface(nullptr, false);
      RemoveAlignments(*project, [](CGeoRoad& r) { return r.IsDualSlope(); });
      UseSlopeAlignment(CGeoRoad::CreateDualSlopeSurface(primary, cross, main, name), *project);
    }
    delete m_dualSlopeDlg;
    m_dualSlopeDlg = nullptr;
    return true;
  }
  case kComplexSlope: {
    if (!m_complexSlopeDlg)
      return false;
    CComplexSlopeDlg& dlg = *m_complexSlopeDlg;
    CGeoRoad* current = confirmed ? project->CurrentAlignment() : nullptr;
    if (confirmed && (dlg.TemplatesChanged() || !current || !current->IsComplexSlope())) {
      const CString name = dlg.m_strName;
      InhibitControlLoop(true);
      SetElevationSurface(nullptr, false);
      SetSteeringSurface(nullptr, false);
      RemoveAlignments(*project, [&](CGeoRoad& r) { return r.IsComplexSlope() && r.Name() == name; });
      UseSlopeAlignment(
          CGeoRoad::CreateComplexSlopeSurface(primary, &dlg.m_LeftTemplate, &dlg.m_RightTemplate, name), *project);
    } else if (confirmed && dlg.m_strName != dlg.m_strInitialName) {
      // The same templates on the current complex slope: only its name changes.
      if (CGeoRoad* named = FirstAlignment(*project, [&](CGeoRoad& r) {
            return r.IsComplexSlope() && r.Name() == dlg.m_strInitialName;
          })) {
        named->SetName(dlg.m_strName);
        m_projectChangedRequest.store(true);
      }
    }
    delete m_complexSlopeDlg;
    m_complexSlopeDlg = nullptr;
    return true;
  }
  case kReverseSlope:
    // A command without a dialog: nothing to confirm.
    if (project)
      ReverseSlopeDirection(*project);
    return true;
  default:
    return false;
  }
}

void CExcavator::UseSlopeAlignment(CGeoRoad* road, CQJ3File& project)
{
  // The caller holds the control loop and has cleared the machine's surfaces.
  if (road && project.AddAlignment(road, 0xFFFF, 256, 0, 0) != 0) {
    project.SetCurrentAlignmentIndex(static_cast<std::uint16_t>(project.NumberOfAlignments() - 1));
    project.SetCurrentSurfaceIndex(static_cast<std::uint16_t>(project.NumberOfSurfaces(kAnySurface) - 1),
                                   kAnySurface);
  } else {
    delete road;
  }
  m_projectChangedRequest.store(true);
  CGeoRoad* alignment = project.CurrentAlignment();
  ReferenceToBucket(alignment);
  SetElevationSurface(project.CurrentSurface(), false);
  SetSteeringSurface(alignment, false);
  InhibitControlLoop(false);
}

bool CExcavator::ReverseSlopeDirection(CQJ3File& project)
{
  CGeoRoad* current = project.CurrentAlignment();
  if (!current)
    return false;
  if (current->IsSimpleSlope()) {
    const double slope = -FirstTemplateGrade(current);
    CGeoPoint primary;
    PrimaryPointOfInterest(primary, true);
    CString name;
    name.Format(L"%s @ %s", L"Simple Slope", Grade(slope).GetString());
    InhibitControlLoop(true);
    SetElevationSurface(nullptr, false);
    SetSteeringSurface(nullptr, false);
    RemoveAlignments(project, [](CGeoRoad& r) { return r.IsSimpleSlope(); });
    UseSlopeAlignment(CGeoRoad::CreateSimpleSlopeSurface(primary, slope, name), project);
    return true;
  }
  if (!current->IsDualSlope() && !current->IsComplexSlope())
    return false;
  InhibitControlLoop(true);
  current->SwapSidesOfSlopeSurface();
  m_projectChangedRequest.store(true);
  // The reference element of the swapped sides lies on the other side, and the laser's flag turns
  // with it. The site parameters are written with the project's settings by the program.
  if (CSiteParameters* site = CSiteParameters::Instance()) {
    int bucket = 0, laser = 0;
    if (site->GetComplexSlopeReference(current->Name(), bucket, laser))
      site->SetComplexSlopeReference(current->Name(), -bucket, laser ? 0 : 1);
  }
  InhibitControlLoop(false);
  return true;
}

bool CExcavator::ZeroToBucket()
{
  CQJ3File* project = Project();
  CPositionSensor* sensor = PrimarySensor();
  CQJ3Surface* surface = project ? project->CurrentSurface() : nullptr;
  CGeoPoint position, primary;
  if (!sensor || !sensor->GetPosition(position) || !position.Ok3DGrid() || !m_implement || !surface ||
      surface->Type() != geosurf_Road || !PrimaryPointOfInterest(primary, true) || !primary.Ok3DGrid())
    return false;
  CGeoPoint fed(position.Northing(), position.Easting(), position.Elevation() - primary.Elevation());
  sensor->NewPosition(fed);
  CGeoPoint reference(primary.Northing(), primary.Easting(), 0.0);
  Adjust2DSurfaceProfile(reference, primary, false);
  ::MessageBeep(MB_OK);
  return true;
}

bool CExcavator::ZeroToLaser(CWnd* parent)
{
  CQJ3File* project = Project();
  CPositionSensor* sensor = PrimarySensor();
  CQJ3Surface* surface = project ? project->CurrentSurface() : nullptr;
  double height = 0.0;
  CGeoPoint position;
  // The receiver's point and the body frame of one pose: the event pass moves both under the
  // machine lock.
  CGeoPoint laser;
  CGeo7PTrans body;
  {
    CSingleLock pass(&m_machineLock, TRUE);
    laser = m_points[LaserReceiverPoint];
    body = m_bodyTrans;
  }
  if (!GetRawHobriskLaserHeight(height) || !laser.Ok3DGrid() || !sensor || !sensor->GetPosition(position) ||
      !position.Ok3DGrid() || !surface || surface->Type() != geosurf_Road)
    return false;
  laser.GridTransform(body);
  CGeoPoint fed(position.Northing(), position.Easting(),
                position.Elevation() - laser.Elevation() + HobriskLaserOffsetPlumb());
  sensor->NewPosition(fed);
  CGeoPoint primary;
  CGeoRoad* road = project->CurrentAlignment();
  if (road && road->IsComplexSlope()) {
    V21MessageBoxB(kCaption, kMoveToReference, MB_OK | MB_ICONEXCLAMATION, parent);
    PrimaryPointOfInterest(primary, true);
  }
  CGeoPoint reference(laser.Northing(), laser.Easting(), 0.0);
  Adjust2DSurfaceProfile(reference, primary, true);
  ::MessageBeep(MB_OK);
  return true;
}
