// The scraper machine's setup pages, its sensor-button combinations and its plan drawing: the
// tractor on the front bowl, each bowl in use filled or hollow by which receiver surveys.
#include "rigvane/graders/ScraperMachine.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/AgScraper.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/machine/OutlineTools.h"
#include "rigvane/setup/AgMachineSetupDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/views/SensorButtonList.h"

#include <array>

namespace scraper_machine_views {

namespace {

// These numbers are the keys of the button combinations; DrawPlanToDC compares
// m_currentCombination with the first of them, so both uses must share the constant.
constexpr unsigned kComboBoth = 13007;
constexpr unsigned kComboFront = 13011;
constexpr unsigned kComboRear = 13012;
constexpr const wchar_t* kAgScraperType = L"Ag Scraper";
constexpr const wchar_t* kMiddle = L"Implement Middle";
constexpr UINT kHeightText = 13506; // "Height"
constexpr int kInsideAsEntered = 2; // the page's "Inside (2)" layout, the value as entered

// Plan shapes, metres relative to the front bowl's middle edge in its frame.
constexpr COLORREF kTyreColour = RGB(50, 50, 50);
constexpr COLORREF kBodyColour = RGB(240, 175, 0);
constexpr double kTyreLength = 1.6;
constexpr double kTyreWidth = 0.4;
constexpr std::array<double, 2> kAxlesAhead = {3.4, 6.0};
constexpr std::array<double, 4> kTyresRight = {-0.95, -1.39, 0.55, 0.99};
constexpr double kEdgeDepth = 0.3;

// Points here are still in the bowl's own frame, where northing means ahead and easting means
// right; the frame handed to DrawPlanViewPolygon turns them to the machine's heading later.
CGeoPoint Moved(CGeoPoint p, double ahead, double right)
{
  return CGeoPoint(p.Northing() + ahead, p.Easting() + right, p.Elevation());
}

// The corners run round the outline, not in pairs across it, so that the polygon doesn't cross
// itself.
std::vector<CGeoPoint> Rectangle(const CGeoPoint& b, double a1, double r1, double a2, double r2)
{
  return {Moved(b, a1, r1), Moved(b, a2, r1), Moved(b, a2, r2), Moved(b, a1, r2)};
}

// Both antenna pages come from here so that front and rear differ only in title, receiver and
// bowl. The implement name also serves as the mounting, which ties each receiver to the bowl
// beneath it.
CGPSImplementDlg* AntennaPage(UINT title, const wchar_t* receiver, const wchar_t* implement)
{
  auto* page = new CGPSImplementDlg();
  page->m_titleID = title;
  page->m_gpsName = receiver;
  page->m_gpsType = CGPS::StaticIdentifier();
  page->m_antennaName = kMiddle;
  page->m_implementName = implement;
  page->m_mountedOn = implement;
  page->m_implementType = kAgScraperType;
  // The along offset is entered behind the bowl's middle ("Behind (3)", stored negated), the
  // across offset inside it ("Inside (2)", stored as entered): the page's own labels for them.
  page->m_behindNegated = true;
  page->m_insideSign = kInsideAsEntered;
  page->m_aboveLabel = gnss_page::Text(kHeightText) + L" (1)";
  page->m_hideWidth = false;
  page->m_slantAbove = true;
  return page;
}

} // namespace

} // namespace scraper_machine_views

using namespace scraper_machine_views;

// ---- Setup pages ----

void CScraperMachine::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                    CMachineOptionsDlg*)
{
  pages.clear();
  auto* system = new CAgMachineSetupDlg();
  system->m_rearGPSName = kRearReceiverName;
  system->m_rearImplementName = kRearScraperName;
  CGPSImplementDlg* front = AntennaPage(13461, kFrontReceiverName, kFrontScraperName);
  auto* frontComms = new CGPSCommsDlg();
  // The comms page takes its receiver from the antenna page before it, so the two can't drift
  // apart and edit different records.
  frontComms->m_gpsName = front->m_gpsName;
  frontComms->m_gpsType = front->m_gpsType;
  frontComms->m_titleID = 14152;
  auto* radio = new CGNSSRadioDlg();
  radio->m_gpsName = kFrontReceiverName;
  radio->m_gpsType = CGPS::StaticIdentifier();
  radio->m_implementName = kFrontScraperName;
  radio->m_titleID = 13484;
  CGPSImplementDlg* rear = AntennaPage(13842, kRearReceiverName, kRearScraperName);
  rear->m_secondaryComms = true;
  rear->m_radioSourceName = kFrontReceiverName;
  auto* rearComms = new CGPSCommsDlg();
  rearComms->m_gpsName = rear->m_gpsName;
  rearComms->m_gpsType = rear->m_gpsType;
  rearComms->m_secondary = true;
  rearComms->m_titleID = 14195;
  // A single-scraper machine jumps from the radio page past the rear bowl's pages.
  system->m_jumpFromPage = radio;
  // The order of this list is the order of the pages. Both rear pages have to stay together after
  // the radio page, since the jump from there is meant to pass over the pair.
  for (CRigvanePage* page :
       std::initializer_list<CRigvanePage*>{system, front, frontComms, radio, rear, rearComms})
    pages.push_back(page);
}

// ---- Sensor buttons ----

void CScraperMachine::PopulateSensorButtonList()
{
  // Buttons can be built only when the list and both receivers exist. The combination numbers
  // below are set in either case, so a machine without a button list still draws its bowls by the
  // right mode.
  if (m_sensorButtonList && m_frontReceiver && m_rearReceiver) {
    const auto button = [](CPositionSensor* sensor) {
      SensorButtonID id;
      id.identifier = sensor->Name();
      id.mountPoint = static_cast<SensorMountPoint>(sensor->MountPosition());
      id.is3D = true;
      return id;
    };
    std::vector<SensorButtonID> front{button(m_frontReceiver)};
    std::vector<SensorButtonID> rear{button(m_rearReceiver)};
    // The pair is listed rear first, the reverse of the order in m_positionSensors.
    std::vector<SensorButtonID> both{button(m_rearReceiver), button(m_frontReceiver)};
    m_sensorButtonList->AddButtonCombination(kComboFront, front);
    m_sensorButtonList->AddButtonCombination(kComboRear, rear);
    m_sensorButtonList->AddButtonCombination(kComboBoth, both);
    m_sensorButtonList->SetDefaultCombination(kComboFront);
  }
  m_defaultCombination = kComboFront;
  m_currentCombination = m_dualMode ? kComboBoth : kComboFront;
}

// ---- Plan ----

void CScraperMachine::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_frontScraper)
    return;
  machine_drawing::OutlineTools tools(dc, background);
  CBrush tyres, body, hollow;
  tyres.CreateSolidBrush(kTyreColour);
  body.CreateSolidBrush(kBodyColour);
  hollow.CreateStockObject(HOLLOW_BRUSH);
  CGeo7PTrans frame;
  {
    // The event thread may be moving the bowl, so its transformation is copied under the machine
    // lock and the drawing works from the copy, without holding up a control pass while it paints.
    CSingleLock pass(&m_machineLock, TRUE);
    frame = m_frontScraper->Trans();
  }
  CGeoPoint b;
  m_frontScraper->MidEdge(b, false);
  tools.Brush(&tyres);
  for (double a : kAxlesAhead)
    for (double r : kTyresRight) {
      // A tyre reaches back from its axle figure. The first one, from 3.4 and -0.95, covers 3.4 to
      // 1.8 ahead and -0.95 to -0.55 to the right of the middle edge.
      std::vector<CGeoPoint> tyre = Rectangle(b, a, r, a - kTyreLength, r + kTyreWidth);
      DrawPlanViewPolygon(dc, toWindow, view, tyre, frame);
    }
  tools.Brush(&body);
  std::vector<CGeoPoint> drawbar = Rectangle(b, 2.0, -0.4, 5.8, 0.4);
  DrawPlanViewPolygon(dc, toWindow, view, drawbar, frame);
  std::vector<CGeoPoint> cab = Rectangle(b, 2.5, -0.75, 4.15, 0.75);
  DrawPlanViewPolygon(dc, toWindow, view, cab, frame);

  // Draws one bowl as a strip 0.3 m deep behind its cutting edge. The edges are taken in the
  // bowl's own frame, so `trans` must be that same bowl's transformation; the front frame would
  // put the rear bowl in the wrong place.
  const auto bowl = [&](CAgScraper& scraper, CGeo7PTrans& trans, CBrush* brush) {
    CGeoPoint left, right;
    scraper.LeftEdge(left, false, false);
    scraper.RightEdge(right, false, false);
    std::vector<CGeoPoint> edge = {left, right, Moved(right, -kEdgeDepth, 0.0),
                                   Moved(left, -kEdgeDepth, 0.0)};
    tools.Brush(brush);
    DrawPlanViewPolygon(dc, toWindow, view, edge, trans);
  };
  const bool both = m_currentCombination == kComboBoth;
  const bool rearSurveys = m_surveySensor == m_rearReceiver;
  // The front bowl is hollow only when there are two bowls, the rear receiver surveys and the
  // combination isn't the one for both. A single bowl is therefore filled whatever the survey
  // sensor is.
  CBrush* frontBrush = m_dualMode && !both && rearSurveys ? &hollow : &body;
  bowl(*m_frontScraper, frame, frontBrush);
  if (m_dualMode && m_rearScraper) {
    CGeo7PTrans rearFrame;
    {
      CSingleLock pass(&m_machineLock, TRUE);
      rearFrame = m_rearScraper->Trans();
    }
    // With both receivers in the combination the front brush is already the filled one, so reusing
    // it fills both bowls. Otherwise the rear bowl is hollow while the front receiver surveys:
    // with the front selected, front is filled and rear hollow.
    CBrush* rearBrush = both ? frontBrush : (m_surveySensor == m_frontReceiver ? &hollow : &body);
    bowl(*m_rearScraper, rearFrame, rearBrush);
  }
}
