// Shows a drill rig in a plan window, a profile window and a bullseye view button, and reports,
// for a test on the X server, where the rig's boom, feeder and rod lie in grid and where the
// windows are:
//
//   rigvane_drillviewsdemo <screen.png> [give-up-milliseconds]
//
// The rig (boom 8 m, no secondary boom or swing, its pivot 1 m behind and 0.5 m below the main
// antenna, a head "Hammer" 3 m from its pivot to the top of its frame and 1 m to the tip) stands
// level at north 1000, east 2000, elevation 30, looking north; boom 0.3 rad up, head 0.5 rad.
// Its tip and collar coincide as the rig's geometry gives them; the rod the views draw once the
// bit has left the collar is shown with the tip 4 m on along the feeder. The collar offsets
// (collar to the hole's collar) are 1 m east and 0.5 m north, the bottom offsets 1.5 m west and
// 0.5 m south. The rig is guided to a hole whose designed line runs from its collar at north
// 1010, east 2000, elevation 29 straight down 3 m, over a level plane at the bottom. Body colour blue, propulsion colour cyan. The plan window (400 x 300, black, north
// up, 20 pixels a metre) is centred on the head pivot, the profile window (400 x 300, black)
// looks north at 20 pixels a metre centred on the head pivot, the bullseye (a 200 x 100 face)
// shows the offsets at 20 pixels a metre.
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in
// screen pixels:
//   arm=<boom pivot N,E,Z>;<head pivot N,E,Z>;<top of frame N,E,Z>;<collar N,E,Z>;<tip N,E,Z>
//                                       (in grid)
//   target=<hole collar N,E,Z>;<hole bottom N,E,Z>   (in grid)
//   plan=<box>, profile=<box>, then bullseye=<box>   (the windows have drawn their frames)
//   shot=<path>                         (the screen was saved; the windows stay up until the file
//                                        "<screen.png>.release" appears or the give-up time)
// The program exits 0 when the screen was saved.
#include "dovrel/implement/DrillHead.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/dialogs/BullseyeViewButton.h"
#include "rigvane/drills/DrillMachine.h"
#include "rigvane/views/PlanWnd.h"
#include "rigvane/views/ProfileWnd.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoPlane.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr UINT kBullseyeId = 103;

std::unique_ptr<CXMLMachineFile> DemoFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Rig";
  header.Type = CDrillMachine::StaticIdentifier();
  file->CreateHeader(header);
  XMLDrill record;
  record.BoomLength = 8.0;
  record.BoomPivotHeightAboveTracks = 2.0;
  record.MainOffsetAhead = 1.0;
  record.MainOffsetAbove = 0.5;
  record.AuxOffsetAhead = 1.0;
  record.AuxOffsetAbove = 0.5;
  record.AuxOffsetRight = 2.0;
  XMLDrillHead head;
  head.Name = L"Hammer";
  head.HeadPivotToTopOfFrame = 3.0;
  head.HeadPivotToTip = 1.0;
  record.Heads = {head};
  record.CurrentHead = L"Hammer";
  file->CreateRecord(record);
  return file;
}

// The rig, posed by the demo.
class DemoDrill : public CDrillMachine {
public:
  explicit DemoDrill(CXMLMachineFile& file) : CDrillMachine(L"Rig", file) { UpdateParametersFromXML(file); }
  void Pose(const CGeoPoint& at)
  {
    {
      CSingleLock hold(&m_positionLock, TRUE);
      m_heading = 0.0;
    }
    UpdateArmAngles(0.3, 0.0, 0.5, 0.0);
    CGeoPoint point = at;
    UpdatePosition(point, 0.0, 0.0, 0.0, 0.0);
    // The rod as it shows once the bit has left the collar: the tip on along the feeder.
    std::lock_guard hold(m_drawingLock);
    CGeoLine feeder(m_headPoints.topOfFrame, m_headPoints.collar);
    CGeoPoint tip;
    feeder.GridSlopePoint(feeder.GridSlopeDistance() + 4.0, tip);
    m_headPoints.tip = tip;
  }
  // The boom pivot and the head pivot in grid.
  CGeoPoint GridPoint(GeometryPoint which)
  {
    CGeoPoint p = Point(which);
    p.GridTransform(m_bodyTrans);
    return p;
  }
  CGeoPoint DrawnTip()
  {
    std::lock_guard hold(m_drawingLock);
    return m_headPoints.tip;
  }
  // The hole the rig is guided to: its designed line from the collar down to the bottom, and the
  // level plane of the bottom to drill to. Set before the views draw, only read after.
  void GuideTo(const CGeoPoint& collar, const CGeoPoint& bottom)
  {
    CGeoLine line(collar, bottom);
    m_navigation.SetTargetLine(line);
    CGeoPlane plane;
    CGeoPoint level = bottom;
    geo_nee at{};
    level.GetGrid(at);
    plane.SetFlatPlane(at);
    m_navigation.SetTargetPlane(plane);
    SetDesignCollar(collar);
  }
  CGeoNavIterator* PrimaryNavigationIterator() override { return &m_navigation; }

private:
  CGeoNavIterator m_navigation;
};

std::string Grid(CGeoPoint p)
{
  char text[96];
  std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f", p.Northing(), p.Easting(), p.Elevation());
  return text;
}

class CDrillDemoFrame : public CFrameWnd {
public:
  CDrillDemoFrame(std::string shotPath, UINT giveUp) : m_shotPath(std::move(shotPath)), m_giveUp(giveUp) {}
  bool saved = false;

  bool Start()
  {
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)))
      return false;
    m_file = DemoFile();
    m_rig = std::make_unique<DemoDrill>(*m_file);
    m_rig->SetBodyColor(RGB(0, 0, 255));
    m_rig->SetPropulsionColor(RGB(0, 255, 255));
    m_rig->Pose(CGeoPoint(1000.0, 2000.0, 30.0));
    CDrillHead* head = m_rig->Head();
    if (!head)
      return false;
    m_centre = m_rig->GridPoint(CDrillMachine::kHeadPivot);
    std::cout << "arm=" << Grid(m_rig->GridPoint(CDrillMachine::kBoomPivot)) << ";" << Grid(m_centre) << ";"
              << Grid(head->Feeder().StartPt()) << ";" << Grid(head->Collar()) << ";" << Grid(m_rig->DrawnTip())
              << std::endl;
    const CGeoPoint holeCollar(1010.0, 2000.0, 29.0), holeBottom(1010.0, 2000.0, 26.0);
    m_rig->GuideTo(holeCollar, holeBottom);
    std::cout << "target=" << Grid(holeCollar) << ";" << Grid(holeBottom) << std::endl;
    // Collar offsets 1 m east and 0.5 m north, bottom offsets 1.5 m west and 0.5 m south.
    m_rig->SetTargetOffsetLines(CGeoLine(CGeoPoint(0.0, 0.0, 0.0), CGeoPoint(0.5, 1.0, 0.0)),
                                CGeoLine(CGeoPoint(0.0, 0.0, 0.0), CGeoPoint(-0.5, -1.5, 0.0)));

    m_plan = new CPlanWnd;
    if (!m_plan->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 420, 320), this, 101))
      return false;
    m_plan->SetMapBkColor(RGB(0, 0, 0));
    m_plan->SetMachine(m_rig.get());
    m_plan->SetView(m_centre.Easting(), m_centre.Northing(), 0.0, 20.0, planwnd_LayerMachines);
    m_profile = new CProfileWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_profile->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(440, 20, 840, 320), this, 102))
      return false;
    m_profile->SetMapBkColor(RGB(0, 0, 0));
    m_clock += VIEW_REQUEST_PERIOD;
    m_profile->SetView(m_rig.get(), m_centre, 0.0, 0.0, 20.0, 0);
    // The bullseye takes the place of a plain button of its size.
    ::CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 340, 202, 102, GetSafeHwnd(),
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kBullseyeId)), nullptr, nullptr);
    m_bullseye = std::make_unique<CBullseyeViewButton>(this, kBullseyeId, RGB(0, 0, 96),
                                                       [this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    m_clock += VIEW_REQUEST_PERIOD;
    m_bullseye->SetView(m_rig.get(), 20.0, 0);
    SetTimer(demo::kWatchTimer, demo::kWatchMilliseconds, nullptr);
    SetTimer(demo::kGiveUpTimer, m_giveUp, nullptr);
    return true;
  }

protected:
  void OnTimer(UINT_PTR id)
  {
    if (id == demo::kGiveUpTimer || (saved && demo::Released(m_shotPath))) {
      KillTimer(demo::kWatchTimer);
      KillTimer(demo::kGiveUpTimer);
      DestroyWindow();
      ::PostQuitMessage(0);
      return;
    }
    if (saved || m_profile->DrawingThread().FrameCount() < 1 || m_bullseye->DrawingThread().FrameCount() < 1)
      return;
    // The plan draws on the caller's thread: once more at its final size before the shot.
    m_plan->SetView(m_centre.Easting(), m_centre.Northing(), 0.0, 20.0, planwnd_LayerMachines);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::cout << "plan=" << demo::Box(m_plan->GetSafeHwnd()) << "\n"
              << "profile=" << demo::Box(m_profile->GetSafeHwnd()) << "\n"
              << "bullseye=" << demo::Box(m_bullseye->GetSafeHwnd()) << std::endl;
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

private:
  std::string m_shotPath;
  UINT m_giveUp;
  std::atomic<std::uint64_t> m_clock{1000};
  std::unique_ptr<CXMLMachineFile> m_file;
  std::unique_ptr<DemoDrill> m_rig;
  CGeoPoint m_centre;
  CPlanWnd* m_plan = nullptr;
  CProfileWnd* m_profile = nullptr;
  std::unique_ptr<CBullseyeViewButton> m_bullseye;

public:
  ~CDrillDemoFrame() override
  {
    // The drawing threads stop before the rig they draw goes.
    if (m_bullseye)
      m_bullseye->Destroy();
    if (m_profile && ::IsWindow(m_profile->GetSafeHwnd()))
      m_profile->DestroyWindow();
    delete m_profile;
    if (m_plan && ::IsWindow(m_plan->GetSafeHwnd()))
      m_plan->DestroyWindow();
    delete m_plan;
    m_bullseye.reset();
  }
};

BEGIN_MESSAGE_MAP(CDrillDemoFrame, CFrameWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0)
    return 2;
  CDrillDemoFrame frame(argv[1], static_cast<UINT>(giveUp));
  if (!frame.Start())
    return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return frame.saved ? 0 : 1;
}
