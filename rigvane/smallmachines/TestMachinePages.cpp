// The test machine's setup and options pages, its sensor buttons, view points and plan drawing.
#include "rigvane/smallmachines/TestMachine.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/propulsion/2Track.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/views/SensorButtonList.h"
#include "zentha/DrawingHelpers.h"

namespace test_machine_pages {

constexpr unsigned kComboElevation = 13007; // "Elevation : Elevation (3D)"
constexpr int kCrossArm = 10;

// Returns a moved copy with the elevation unchanged. The frame is the caller's: the same helper
// shifts points along the body and along the screed.
CGeoPoint Offset(CGeoPoint base, double north, double east)
{
  return CGeoPoint(base.Northing() + north, base.Easting() + east, base.Elevation());
}

// LineTo leaves out its end pixel, so the far ends get one more. With at.y = 100 the upright
// covers 90 to 110, ten pixels on either side of the centre.
void Cross(CDC* dc, POINT at)
{
  dc->MoveTo(at.x, at.y - kCrossArm);
  dc->LineTo(at.x, at.y + kCrossArm + 1);
  dc->MoveTo(at.x - kCrossArm, at.y);
  dc->LineTo(at.x + kCrossArm + 1, at.y);
}

} // namespace test_machine_pages

using namespace test_machine_pages;

// Makes a new set of pages on each call and overwrites the page members, so those point at the
// latest set only. Both receivers get the same sensorId; the mount point and the options page are
// not used.
void CTestMachine::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint,
                                 CMachineOptionsDlg*)
{
  pages.clear();
  const CString table = CAsphaltTable::StaticIdentifier();
  m_trackPage = new CPaverTrackDlg();
  m_trackPage->m_titleId = kStringId;
  m_trackPage->m_bitmapId = 13001;
  // The receiver's name also serves as the antenna's name, and the asphalt table's identifier
  // fills both the implement's name and its type, so the two receivers' pages differ only in name
  // and picture here.
  const auto implementPage = [&](const wchar_t* name, UINT picture) {
    auto* page = new CGPSImplementDlg();
    page->m_titleID = kStringId;
    page->m_gpsName = name;
    page->m_gpsType = sensorId;
    page->m_antennaName = name;
    page->m_mountedOn = table;
    page->m_implementName = table;
    page->m_implementType = table;
    page->m_bitmapID = picture;
    return page;
  };
  const auto precisions = [&](const wchar_t* name, UINT title) {
    auto* page = new CGPSPrecisionsDlg();
    page->m_gpsName = name;
    page->m_gpsType = sensorId;
    page->m_titleID = title;
    return page;
  };
  const auto comms = [&](const wchar_t* name, UINT title, bool secondary) {
    auto* page = new CGPSCommsDlg();
    page->m_gpsName = name;
    page->m_gpsType = sensorId;
    page->m_titleID = title;
    page->m_secondary = secondary;
    return page;
  };
  const auto sorvik = [&](const wchar_t* name, int title) {
    auto* page = new CSorvikReceiverDlg();
    page->m_name = name;
    page->m_receiverType = sensorId;
    page->m_titleId = title;
    return page;
  };
  m_leftImplementPage = implementPage(kLeftName, 13066);
  // The radio page is made for the left receiver only; the right one has no counterpart in the
  // list.
  m_radioPage = new CGNSSRadioDlg();
  m_radioPage->m_gpsName = kLeftName;
  m_radioPage->m_gpsType = sensorId;
  m_radioPage->m_implementName = table;
  m_radioPage->m_titleID = 14167;
  m_leftPrecisionsPage = precisions(kLeftName, 14166);
  m_leftCommsPage = comms(kLeftName, 14165, false);
  m_leftSorvikPage = sorvik(kLeftName, 14169);
  m_rightImplementPage = implementPage(kRightName, 13070);
  // Goes with the secondary flag of the right comms page below; the left receiver's comms page is
  // the one made with false.
  m_rightImplementPage->m_secondaryComms = true;
  m_rightPrecisionsPage = precisions(kRightName, 14199);
  m_rightCommsPage = comms(kRightName, 14198, true);
  m_rightSorvikPage = sorvik(kRightName, 14202);
  // The track page comes first, then the left receiver's five pages, then the right receiver's
  // four.
  pages = {m_trackPage,          m_leftImplementPage,   m_radioPage,      m_leftPrecisionsPage,
           m_leftCommsPage,      m_leftSorvikPage,      m_rightImplementPage, m_rightPrecisionsPage,
           m_rightCommsPage,     m_rightSorvikPage};
}

CMachineOptionsDlg* CTestMachine::GetOptionsPage(const CString&, SensorMountPoint)
{
  auto* page = new CPaverOptionsDlg();
  page->m_titleId = kStringId;
  page->m_bodyColour = kFrontPanelColor;
  page->AddConfiguration(L"VAra", 13001, false, 2);
  page->AddAuxiliarySystem(L"Design Slope", L"None");
  page->AddControlInterface(L"VAra", L"VAra", false, false, false);
  return page;
}

// Does nothing until the button list and both receivers exist. Both buttons go into one
// combination, which then becomes the current one.
void CTestMachine::PopulateSensorButtonList()
{
  if (!m_sensorButtonList || !m_left || !m_right)
    return;
  std::vector<SensorButtonID> buttons;
  for (CpzGPS* receiver : {m_left, m_right}) {
    SensorButtonID button;
    button.identifier = receiver->Name();
    button.mountPoint = receiver == m_left ? SMP_IMPLEMENT_LEFT : SMP_IMPLEMENT_RIGHT;
    button.enabled = true;
    button.is3D = true;
    buttons.push_back(button);
  }
  m_sensorButtonList->AddButtonCombination(kComboElevation, buttons);
  m_currentCombination = kComboElevation;
}

// The plan view centres on the middle of the screed: edges at northings 100 and 104 give 102.
// Profile and section share the screed's primary point. Without a screed the base class chooses.
void CTestMachine::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  if (!m_screed) {
    CMachine::GetViewPoints(plan, profile, section);
    return;
  }
  CGeoPoint left, right;
  m_screed->LeftEdge(left, true, false);
  m_screed->RightEdge(right, true, false);
  plan.SetGrid((left.Northing() + right.Northing()) / 2.0, (left.Easting() + right.Easting()) / 2.0,
               (left.Elevation() + right.Elevation()) / 2.0);
  m_screed->GetPrimaryPOI(profile, true);
  section = profile;
}

// Builds the outlines in the body's own frame from the screed's middle, shifted sideways by the
// left leg's offset. DrawPlanToDC places them later with the body transform, so they need
// rebuilding when dimensions change, not when the machine moves.
void CTestMachine::CreateDrawingPolys()
{
  if (!m_screed || !m_track)
    return;
  CGeoPoint b;
  m_screed->MidEdge(b, false);
  b = Offset(b, 0.0, m_track->LeftLeg().right);
  const double L = m_bodyLength, W = m_bodyWidth, A = m_track->LeftLeg().ahead;
  // With L = 5 and A = 2.5, k is 0.5 and h is 2: the front strip covers 0 to 0.5, the front panel
  // 0.5 to 2.5, the body 2.5 to 5, and the tracks 0.5 to 4.5, centred on A.
  const double k = A / 5.0, h = 0.4 * L;
  const auto at = [&](double north, double east) { return Offset(b, north, east); };
  // The rows must keep the order of the Outline enum, because they are stored by index.
  std::vector<CGeoPoint> made[kOutlines] = {
      {at(L / 2, 0), at(L / 2, W), at(L, W), at(L, 0)},
      {at(k, 0), at(k, W), at(L / 2, W), at(L / 2, 0)},
      {at(L - 0.1, 0), at(L - 0.1, W)},
      {at(A - h, -0.2), at(A - h, 0), at(A + h, 0), at(A + h, -0.2)},
      {at(A - h, W + 0.2), at(A - h, W), at(A + h, W), at(A + h, W + 0.2)},
      {at(k, 0), at(k, W), at(0, W), at(0, 0)},
  };
  // The points are worked out before the lock is taken, so a drawing thread waits only for the
  // moves.
  CSingleLock hold(&m_outlineLock, TRUE);
  for (int i = 0; i < kOutlines; ++i)
    m_outlines[i] = std::move(made[i]);
}

// Hands out a copy, so the caller can draw without holding the lock. An index outside the enum's
// outlines, kOutlines included, gives an empty list.
std::vector<CGeoPoint> CTestMachine::OutlinePoints(Outline outline)
{
  CSingleLock hold(&m_outlineLock, TRUE);
  return outline >= 0 && outline < kOutlines ? m_outlines[outline] : std::vector<CGeoPoint>();
}

void CTestMachine::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow || !m_screed)
    return;
  // Kept so that they can be selected again at the end: the pens and brushes below are locals, and
  // GDI objects must not be deleted while a device context still has them selected.
  CPen* oldPen = dc->GetCurrentPen();
  CBrush* oldBrush = dc->GetCurrentBrush();
  CPen outline, red;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  red.CreatePen(PS_SOLID, 1, 0x0000FF);
  CBrush bodyFill, panel, grey;
  bodyFill.CreateSolidBrush(m_bodyFill);
  panel.CreateSolidBrush(kFrontPanelColor);
  grey.CreateSolidBrush(kTrackColor);
  dc->SelectObject(&outline);
  dc->SelectObject(&grey);

  // The frames and points the drawing needs, taken between two passes.
  CGeo7PTrans bodyTrans, leftTrans, rightTrans;
  CGeoPoint left, right, steer, leftPosition, rightPosition;
  bool haveLeft = false, haveRight = false;
  {
    // Everything that moves is copied under the event lock so that the picture shows one moment.
    // The drawing itself runs after the lock is released and does not hold up the machine's steps.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    bodyTrans = m_bodyTrans;
    // An edge without a transform of its own uses the one for the whole screed.
    leftTrans = m_screed->LeftTrans() ? *m_screed->LeftTrans() : m_screed->Trans();
    rightTrans = m_screed->RightTrans() ? *m_screed->RightTrans() : m_screed->Trans();
    m_screed->LeftEdge(left, false, false);
    m_screed->RightEdge(right, false, false);
    steer = m_propulsion->SteerPoint();
    haveLeft = m_left && m_left->GetPosition(leftPosition);
    haveRight = m_right && m_right->GetPosition(rightPosition);
  }

  // The corners run around the strip, left edge, behind left, behind right, right edge; another
  // order would make the polygon cross itself. Each end uses its own transform.
  POINT screed[4]{};
  toWindow(view, left, &leftTrans, screed[0]);
  toWindow(view, Offset(left, -0.5, 0.0), &leftTrans, screed[1]);
  toWindow(view, Offset(right, -0.5, 0.0), &rightTrans, screed[2]);
  toWindow(view, right, &rightTrans, screed[3]);
  dc->Polygon(screed, 4);

  // Later shapes paint over earlier ones, so the grey tracks and strip come first, then the body,
  // the panel and the cross line.
  for (Outline part : {kLeftTrack, kRightTrack, kFrontStrip}) {
    std::vector<CGeoPoint> points = OutlinePoints(part);
    if (!points.empty())
      DrawPlanViewPolygon(dc, toWindow, view, points, bodyTrans);
  }
  dc->SelectObject(&bodyFill);
  std::vector<CGeoPoint> body = OutlinePoints(kBody);
  if (!body.empty())
    DrawPlanViewPolygon(dc, toWindow, view, body, bodyTrans);
  dc->SelectObject(&panel);
  std::vector<CGeoPoint> front = OutlinePoints(kFrontPanel);
  if (!front.empty())
    DrawPlanViewPolygon(dc, toWindow, view, front, bodyTrans);
  std::vector<CGeoPoint> cross = OutlinePoints(kCrossLine);
  if (!cross.empty())
    DrawPlanViewPolyline(dc, toWindow, view, cross, bodyTrans);

  POINT at{};
  // The steering point and the receiver positions go in without a transform, unlike the outlines,
  // which are in the body's frame.
  toWindow(view, steer, nullptr, at);
  Cross(dc, at);
  dc->SelectObject(&red);
  // A receiver that gave no position gets no cross, rather than one at a default point.
  if (haveLeft) {
    toWindow(view, leftPosition, nullptr, at);
    Cross(dc, at);
  }
  if (haveRight) {
    toWindow(view, rightPosition, nullptr, at);
    Cross(dc, at);
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}
