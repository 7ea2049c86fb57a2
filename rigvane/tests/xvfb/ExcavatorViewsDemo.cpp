// Shows a section window with an excavator whose bucket hangs straight down from its pivot, the
// view point at the middle of its cutting edge, and reports, for a test on the X server:
//
//   rigvane_excavatorviewsdemo <screen.png> [give-up-milliseconds]
//
// The excavator (boom 5 m, stick 3 m, bucket 1.2 m long and 1.0 m wide) stands level at north
// 1000, east 2000, elevation 100, looking north; boom 0.3 rad up, stick 1.2 rad down, bucket
// pivot-to-edge line straight down. Body colour blue, propulsion colour cyan, background black;
// the section window (400 x 300) looks north at 20 pixels a metre, the profile window (400 x 300)
// shows the side view along the machine at 20 pixels a metre; both are centred on the edge.
// Below them a plan window (400 x 300, north up, 20 pixels a metre, black) shows a second such
// excavator at north 2000, east 3000, elevation 100, looking north, its arm reaching out: boom
// 0.4 rad up, stick 0.8 rad down, bucket 0.3 rad down; the plan, showing the machines layer
// only, is centred on its stick pivot.
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in
// screen pixels:
//   edge=<north>,<east>,<elevation>     (the cutting edge's middle in grid)
//   pivots=<boom N,E,Z>;<stick N,E,Z>;<bucket N,E,Z>   (the arm's pivots in grid)
//   plan=<boom N,E,Z>;<stick N,E,Z>;<bucket N,E,Z>;<edge N,E,Z>   (the plan excavator's
//                                        pivots and edge middle in grid)
//   profile=<box>, section=<box>, then planbox=<box>   (the windows have drawn their first frames)
//   shot=<path>                         (the screen was saved; the window stays up until the file
//                                        "<screen.png>.release" appears or the give-up time)
// The program exits 0 when the screen was saved.
#include "rigvane/excavators/Excavator.h"
#include "rigvane/views/PlanWnd.h"
#include "rigvane/views/ProfileWnd.h"
#include "rigvane/views/SectionWnd.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr double kDemoPi = 3.14159265358979323846;

// The excavator, posed by the demo.
class DemoExcavator : public CExcavator {
public:
  explicit DemoExcavator(CXMLMachineFile& file) : CExcavator(L"Digger", file) { UpdateParametersFromXML(file); }
  void Pose(double north, double east, double elevation, double boom = 0.3, double stick = -1.2,
            double bucket = -kDemoPi / 2.0)
  {
    {
      CSingleLock hold(&m_positionLock, TRUE);
      m_heading = 0.0;
    }
    const geo_nee origin{0.0, 0.0, 0.0};
    m_bodyTrans.Set(origin, 0.0, 0.0, 0.0, east, north, elevation, 1.0, 0.0, 0.0);
    UpdateArmAngles(boom, 0.0, stick, bucket, 0.0);
    UpdatePOIs();
  }
};

std::unique_ptr<CXMLMachineFile> DemoFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Digger";
  header.Type = CExcavator::StaticIdentifier();
  file->CreateHeader(header);
  XMLExcavator record;
  XMLExcavatorAttachment bucket;
  bucket.Name = L"Ditch";
  bucket.Length = 1.2;
  bucket.Width = 1.0;
  bucket.UpdateCalculatedValues();
  record.Attachments = {bucket};
  record.CurrentBucket = L"Ditch";
  file->CreateRecord(record);
  return file;
}

class CExcavatorDemoFrame : public CFrameWnd {
public:
  CExcavatorDemoFrame(std::string shotPath, UINT giveUp) : m_shotPath(std::move(shotPath)), m_giveUp(giveUp) {}
  bool saved = false;

  bool Start()
  {
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)))
      return false;
    m_file = DemoFile();
    m_machine = std::make_unique<DemoExcavator>(*m_file);
    m_machine->SetBodyColor(RGB(0, 0, 255));
    m_machine->SetPropulsionColor(RGB(0, 255, 255));
    m_machine->Pose(1000.0, 2000.0, 100.0);
    CGeoPoint edge = m_machine->ReferencePoint(CExcavator::MidEdgePoint);
    edge.GridTransform(m_machine->Body());
    char line[160];
    std::snprintf(line, sizeof line, "edge=%.3f,%.3f,%.3f", edge.Northing(), edge.Easting(), edge.Elevation());
    std::cout << line << std::endl;
    std::string pivots = "pivots=";
    for (CExcavator::ExcavatorPoint point :
         {CExcavator::BoomPivotPoint, CExcavator::StickPivotPoint, CExcavator::BucketPivotPoint}) {
      CGeoPoint p = m_machine->ReferencePoint(point);
      p.GridTransform(m_machine->Body());
      std::snprintf(line, sizeof line, "%s%.3f,%.3f,%.3f", point == CExcavator::BoomPivotPoint ? "" : ";",
                    p.Northing(), p.Easting(), p.Elevation());
      pivots += line;
    }
    std::cout << pivots << std::endl;

    m_planMachine = std::make_unique<DemoExcavator>(*m_file);
    m_planMachine->SetBodyColor(RGB(0, 0, 255));
    m_planMachine->SetPropulsionColor(RGB(0, 255, 255));
    m_planMachine->Pose(2000.0, 3000.0, 100.0, 0.4, -0.8, -0.3);
    std::string plan = "plan=";
    CGeoPoint planCentre;
    for (CExcavator::ExcavatorPoint point : {CExcavator::BoomPivotPoint, CExcavator::StickPivotPoint,
                                             CExcavator::BucketPivotPoint, CExcavator::MidEdgePoint}) {
      CGeoPoint p = m_planMachine->ReferencePoint(point);
      p.GridTransform(m_planMachine->Body());
      if (point == CExcavator::StickPivotPoint)
        planCentre = p;
      std::snprintf(line, sizeof line, "%s%.3f,%.3f,%.3f", point == CExcavator::BoomPivotPoint ? "" : ";",
                    p.Northing(), p.Easting(), p.Elevation());
      plan += line;
    }
    std::cout << plan << std::endl;
    m_plan = new CPlanWnd;
    if (!m_plan->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 340, 420, 640), this, 102))
      return false;
    m_plan->SetMapBkColor(RGB(0, 0, 0));
    m_plan->SetMachine(m_planMachine.get());
    m_planCentre = planCentre;
    m_plan->SetView(planCentre.Easting(), planCentre.Northing(), 0.0, 20.0, planwnd_LayerMachines);

    m_section = new CSectionWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_section->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 420, 320), this, 100))
      return false;
    m_section->SetMapBkColor(RGB(0, 0, 0));
    // A level design well below the bucket.
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{1000, 2000, edge.Elevation() - 5.0}, kDemoPi / 2, 0.0, 0.0);
    m_surface = std::make_unique<CGeoSurface>(plane, geosurf_Plane);
    m_iterator = std::make_unique<CGeoSurfaceIterator>(m_surface.get(), 0.0, CGeoSurfaceIterator::kNeverReassess,
                                                       0.001, false, false);
    m_section->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_clock += VIEW_REQUEST_PERIOD;
    m_section->SetView(m_machine.get(), edge, 0.0, 0.0, 20.0, 0);
    m_profile = new CProfileWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_profile->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(440, 20, 840, 320), this, 101))
      return false;
    m_profile->SetMapBkColor(RGB(0, 0, 0));
    m_profile->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_profile->SetView(m_machine.get(), edge, 0.0, 0.0, 20.0, 0);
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
    if (saved || m_section->DrawingThread().FrameCount() < 1 || m_profile->DrawingThread().FrameCount() < 1)
      return;
    // The plan draws on the caller's thread: once more at its final size before the shot.
    m_plan->SetView(m_planCentre.Easting(), m_planCentre.Northing(), 0.0, 20.0, planwnd_LayerMachines);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::cout << "profile=" << demo::Box(m_profile->GetSafeHwnd()) << std::endl;
    std::cout << "section=" << demo::Box(m_section->GetSafeHwnd()) << std::endl;
    std::cout << "planbox=" << demo::Box(m_plan->GetSafeHwnd()) << std::endl;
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
  std::unique_ptr<DemoExcavator> m_machine;
  std::unique_ptr<DemoExcavator> m_planMachine;
  CGeoPoint m_planCentre;
  std::unique_ptr<CGeoSurface> m_surface;
  std::unique_ptr<CGeoSurfaceIterator> m_iterator;
  CSectionWnd* m_section = nullptr;
  CProfileWnd* m_profile = nullptr;
  CPlanWnd* m_plan = nullptr;

public:
  ~CExcavatorDemoFrame() override
  {
    if (m_section && ::IsWindow(m_section->GetSafeHwnd()))
      m_section->DestroyWindow();
    delete m_section;
    if (m_profile && ::IsWindow(m_profile->GetSafeHwnd()))
      m_profile->DestroyWindow();
    delete m_profile;
    if (m_plan && ::IsWindow(m_plan->GetSafeHwnd()))
      m_plan->DestroyWindow();
    delete m_plan;
  }
};

BEGIN_MESSAGE_MAP(CExcavatorDemoFrame, CFrameWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0)
    return 2;
  CExcavatorDemoFrame frame(argv[1], static_cast<UINT>(giveUp));
  if (!frame.Start())
    return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return frame.saved ? 0 : 1;
}
