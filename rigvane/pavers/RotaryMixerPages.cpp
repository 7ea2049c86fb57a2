// The rotary mixer's setup pages, its control menu, its painting in the plan, profile and section
// views and its site record.
#include "rigvane/pavers/RotaryMixer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/MixerDrum.h"
#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/base/Sync.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LightBarWizardDlg.h"
#include "rigvane/setup/SwitchesDlg.h"
#include "rigvane/machine/MachineSiteLink.h"
#include "zentha/DrawingHelpers.h"

#include <array>
#include <cmath>

namespace rotary_mixer_pages {

constexpr const wchar_t* kBodyName = L"Body";
// The pages write the antennas and the light bars into the drum's own record, the one the drum
// and the mixer read back (a record of another name would never reach them).
const CString kDrumRecord = CMixerDrum::StaticIdentifier();
constexpr const wchar_t* kDualReceivers = L"GPS+GPS";
constexpr UINT kMainTitle = 13873;   // "Mixer Main Antenna"
constexpr UINT kAuxTitle = 13872;    // "Mixer Aux Antenna"
constexpr UINT kMainPicture = 13284;
constexpr UINT kAuxPicture = 13285;
constexpr UINT kToCentreText = 14226; // "To center"
constexpr UINT kToPivotText = 14228;  // "To pivot"
constexpr UINT kSteerIndicationText = 14029; // "Steer indication..."
constexpr UINT kSteerIndicationIcon = 13292;
// The same ten step thresholds for each light-bar source (metres).
constexpr std::array<double, 10> kLightBarSteps = {0.015, 0.015, 0.02, 0.02, 0.03, 0.03, 0.05, 0.05, 0.1, 0.1};
// The section view's control mark: its base 16 device units above the point, 12 wide.
constexpr int kMarkHeight = 16;
constexpr int kMarkHalfWidth = 6;

CString Loaded(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

CGPSImplementDlg* AntennaPage(bool main)
{
  auto* page = new CGPSImplementDlg();
  page->m_titleID = main ? kMainTitle : kAuxTitle;
  page->m_gpsName = kBodyName;
  page->m_gpsType = CGPS::StaticIdentifier();
  page->m_mountedOn = kBodyName;
  page->m_antennaName = main ? L"Rotary Mixer Main Antenna" : L"Rotary Mixer Aux Antenna";
  page->m_implementName = kDrumRecord;
  page->m_implementType = kDrumRecord;
  page->m_bitmapID = main ? kMainPicture : kAuxPicture;
  page->m_insideLabel = Loaded(kToCentreText, L"To center") + L"(2)";
  page->m_behindLabel = Loaded(kToPivotText, L"To pivot") + L"(3)";
  // The main antenna's lateral offset is shown with its sign reversed, the auxiliary one's as
  // stored; both show the fore-and-aft offset as ahead of the pivot.
  page->m_insideSign = main ? 1 : 0;
  page->m_behindNegated = true;
  page->SetDefaults(1.0, main ? -0.6 : 0.6, -0.1, false);
  return page;
}

MenuTree Entry(int id, const CString& text, UINT icon)
{
  MenuTree entry;
  entry.commandId = static_cast<UINT>(id);
  entry.text = text;
  entry.bitmapId = icon;
  return entry;
}

// A machine-frame point through the body, then the view transformation, truncated: y = north,
// x = east in the section view and elevation in the profile view (the profile window's
// transformation turns the along-section axis into the elevation, as every machine's profile
// drawing takes it).
POINT ViewPoint(CGeoPoint vertex, CGeo7PTrans* body, CGeo7PTrans& view, bool profile)
{
  geo_nee p{};
  vertex.GetGrid(p);
  if (body)
    body->Transform(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(profile ? p.elev : p.east), static_cast<LONG>(p.north)};
}

void Polygon(CDC* dc, const std::vector<CGeoPoint>& outline, CGeo7PTrans* body, CGeo7PTrans& view,
             bool profile = false)
{
  if (outline.empty())
    return;
  std::vector<POINT> window;
  window.reserve(outline.size());
  for (const CGeoPoint& vertex : outline)
    window.push_back(ViewPoint(vertex, body, view, profile));
  dc->Polygon(window.data(), static_cast<int>(window.size()));
}

} // namespace rotary_mixer_pages

using namespace rotary_mixer_pages;

void CRotaryMixer::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorSystem, SensorMountPoint,
                                 CMachineOptionsDlg*)
{
  m_setupPages.clear();
  const std::size_t first = pages.size();
  pages.push_back(AntennaPage(true));
  if (sensorSystem == kDualReceivers)
    pages.push_back(AntennaPage(false));

  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = kBodyName;
  precisions->m_gpsType = CGPS::StaticIdentifier();
  pages.push_back(precisions);

  auto* comms = new CGPSCommsDlg();
  comms->m_gpsName = kBodyName;
  comms->m_gpsType = CGPS::StaticIdentifier();
  pages.push_back(comms);

  auto* radio = new CGNSSRadioDlg();
  radio->m_gpsName = kBodyName;
  radio->m_gpsType = CGPS::StaticIdentifier();
  radio->m_implementName = kBodyName;
  pages.push_back(radio);

  auto* lightBars = new CLightBarWizardDlg();
  lightBars->m_implementName = kDrumRecord;
  lightBars->AddGuidanceSource(L"Implement Left", 13571, kLightBarSteps);
  lightBars->AddGuidanceSource(L"Implement Right", 13855, kLightBarSteps);
  lightBars->AddGuidanceSource(L"CutFill", 13323, kLightBarSteps);
  lightBars->AddGuidanceSource(L"Steering", 14209, kLightBarSteps);
  pages.push_back(lightBars);

  // Built and kept, not shown.
  m_switchesPage = std::make_unique<CSwitchesDlg>();
  m_setupPages.assign(pages.begin() + static_cast<std::ptrdiff_t>(first), pages.end());
}

int CRotaryMixer::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  ForgetMenuIds();
  int n = m_implement->GetControlMenuIDs(firstId, menus);
  m_steerIndicationId = 0;
  CSiteParameters* site = CSiteParameters::Instance();
  if (site && site->m_pProject && site->m_pProject->CurrentAlignment()) {
    m_steerIndicationId = n;
    menus.push_back(Entry(n++, Loaded(kSteerIndicationText, L"Steer indication..."), kSteerIndicationIcon));
  }
  for (CPositionSensor* sensor : m_positionSensors)
    n = sensor->GetControlMenuIDs(n, menus);
  menus.push_back(MenuTree{});
  for (CControlInterface* controller : m_controlInterfaces)
    n = controller->GetControlMenuIDs(n, menus);
  menus.push_back(MenuTree{});
  return n + 1;
}

void CRotaryMixer::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc)
    return;
  CGeo7PTrans body = Body();
  CPen thin, thick;
  thin.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  thick.CreatePen(PS_SOLID, 3, _complementarycolor(background));
  CBrush bodyBrush, wheelBrush;
  CPen* oldPen = dc->SelectObject(&thin);
  CBrush* oldBrush = dc->SelectObject(GetPropulsionBrush(&wheelBrush));
  for (int index : {kPlanFrontLeftWheel, kPlanFrontRightWheel, kPlanRearLeftWheel, kPlanRearRightWheel}) {
    std::vector<CGeoPoint> outline = DrawingOutline(index);
    DrawPlanViewPolygon(dc, toWindow, view, outline, body);
  }
  if (*RenderFlags() & 2 && m_drum) {
    dc->SelectObject(&thick);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, m_drum->Trans());
    dc->SelectObject(&thin);
  }
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  for (int index : {kPlanBoomFrame, kPlanBody}) {
    std::vector<CGeoPoint> outline = DrawingOutline(index);
    DrawPlanViewPolygon(dc, toWindow, view, outline, body);
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CRotaryMixer::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  CGeo7PTrans body = Body();
  CPen thin;
  thin.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush bodyBrush, wheelBrush;
  CPen* oldPen = dc->SelectObject(&thin);
  CBrush* oldBrush = dc->SelectObject(GetBodyBrush(&bodyBrush));

  // The boom turned about the pivot to its angle to the body, in the vertical plane.
  const double a = BoomToBody();
  CGeoPoint pivot = m_pivot;
  std::vector<CGeoPoint> boom;
  for (CGeoPoint vertex : DrawingOutline(kProfileBoom)) {
    const double along = vertex.Northing() - pivot.Northing();
    const double up = vertex.Elevation() - pivot.Elevation();
    boom.emplace_back(pivot.Northing() + along * std::cos(a) - up * std::sin(a), vertex.Easting(),
                      pivot.Elevation() + along * std::sin(a) + up * std::cos(a));
  }
  Polygon(dc, boom, &body, viewTrans, true);
  Polygon(dc, DrawingOutline(kProfileBody), &body, viewTrans, true);
  dc->SelectObject(GetPropulsionBrush(&wheelBrush));
  Polygon(dc, DrawingOutline(kProfileFrontWheel), &body, viewTrans, true);
  Polygon(dc, DrawingOutline(kProfileRearWheel), &body, viewTrans, true);
  dc->SelectObject(&bodyBrush);
  Polygon(dc, DrawingOutline(kProfileFrontHub), &body, viewTrans, true);
  Polygon(dc, DrawingOutline(kProfileRearHub), &body, viewTrans, true);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CRotaryMixer::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_drum)
    return;
  CPen thin;
  thin.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush bodyBrush;
  CPen* oldPen = dc->SelectObject(&thin);
  CBrush* oldBrush = dc->SelectObject(GetBodyBrush(&bodyBrush));

  CGeoPoint left, right, leftLocal, rightLocal;
  m_drum->LeftEdge(left, true, false);
  m_drum->RightEdge(right, true, false);
  m_drum->LeftEdge(leftLocal, false, false);
  m_drum->RightEdge(rightLocal, false, false);
  // The two edges raised by a third of the drum width in the drum's own frame.
  const double rise = m_drum->Width() / 3.0;
  CGeoPoint leftTop(leftLocal.Northing(), leftLocal.Easting(), leftLocal.Elevation() + rise);
  CGeoPoint rightTop(rightLocal.Northing(), rightLocal.Easting(), rightLocal.Elevation() + rise);
  CGeo7PTrans& drumFrame = m_drum->Trans();
  leftTop.GridTransform(drumFrame);
  rightTop.GridTransform(drumFrame);
  Polygon(dc, {left, right, rightTop, leftTop}, nullptr, viewTrans);

  if (BladeControlInUse()) {
    CPen red;
    red.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush redBrush;
    redBrush.CreateSolidBrush(RGB(255, 0, 0));
    dc->SelectObject(&red);
    dc->SelectObject(&redBrush);
    CGeoPoint control;
    m_drum->GetPrimaryPOI(control, true);
    const POINT tip = ViewPoint(control, nullptr, viewTrans, false);
    POINT mark[3] = {tip, {tip.x - kMarkHalfWidth, tip.y - kMarkHeight}, {tip.x + kMarkHalfWidth, tip.y - kMarkHeight}};
    dc->Polygon(mark, 3);
    dc->SelectObject(&thin);
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CRotaryMixer::UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record)
{
  CMachine::UpdateVeskMachineData(record);
  // The attitude group from the drum's frame (rotations: -pitch, roll, heading) in the record's
  // roll, pitch, zero and heading slots, where a site mirror reads them; then the boom angle as
  // the first arm angle.
  if (m_drum) {
    CGeo7PTrans& frame = m_drum->Trans();
    record.machineValues[0] = static_cast<float>(frame.RotY());
    record.machineValues[1] = static_cast<float>(-frame.RotX());
    record.machineValues[2] = 0.0f;
    record.machineValues[3] = static_cast<float>(frame.RotZ());
  } else {
    for (int i = 0; i < 4; ++i)
      record.machineValues[i] = 0.0f;
  }
  record.machineValues[4] = static_cast<float>(m_boomAngle);
}

void CRotaryMixer::UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record)
{
  qelv_vesk::VeskMachinePosition unturned = record;
  unturned.machineValues[4] = 0.0f;
  // One pass under the machine lock (it is re-entrant): between the base's update, which leaves
  // the boom at 0, and the boom's own angle a view would draw the boom flat.
  CSingleLock pass(&m_machineLock, TRUE);
  CMachine::UpdateFromVeskMachineData(unturned);
  UpdateArmAngles(record.machineValues[4], 0.0, 0.0, 0.0, 0.0);
  UpdatePOIs();
}

void CRotaryMixer::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}
