// Shows a rotary mixer in the machine plan and profile windows and moves its boom with the keys,
// for a test on the X server:
//
//   rigvane_rotarymixerviewsdemo <screen.png> [give-up-milliseconds]
//
// The mixer's file: a body receiver "Body", the boom 2 m long on a pivot 1 m above the ground with
// no boom inclinometer (the boom rests where the drum reaches the ground), the drum's main
// antenna 1.5 m above, 0.8 m behind and 0.4 m right of the pivot. It stands level at north 1000,
// east 2000, elevation 30 looking north with its simulator running (the boom keys move the boom
// only then). Body colour blue, propulsion colour cyan, background black, 50 pixels a metre. Two
// windows of 400 x 300: the profile along the mixer (ahead to the right) centred on the pivot,
// and the plan (north up, machines layer) centred on the antenna. Every key that reaches the
// program goes to the mixer as the simulation's view hands it on (the key's virtual-key code);
// the mixer is posed again at the same place, as its next position does, and the views drawn
// again.
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels, points as <north>,<east>,<elevation> in grid:
//   boom=<pivot>;<drum centre>;<boom angle degrees>   (at the start; again after every key)
//   plan=<box>, profile=<box>  (each window drew its frame)
//   keyed=<count>              (keys handed to the mixer so far, after the views were redrawn)
//   shot=<path>                (the screen was saved; the window stays up until the file
//                               "<screen.png>.release" appears or the give-up time)
// The program exits 0 when the screen was saved.
#include "rigvane/pavers/RotaryMixer.h"
#include "rigvane/views/PlanWnd.h"
#include "rigvane/views/ProfileWnd.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/MixerDrum.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr double kDemoPi = 3.14159265358979323846;
constexpr double kScale = 50.0;

std::unique_ptr<CXMLMachineFile> DemoFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CRotaryMixer::StaticIdentifier();
  header.Name = L"Mixer";
  header.CurrentPositionInput = L"Generic";
  header.CurrentSensorInput = L"None";
  header.CurrentSensorType = L"GPS";
  header.CurrentControlType = L"None";
  file->CreateHeader(header);
  XMLGPS gps;
  gps.Name = L"Body";
  gps.Type = CGPS::StaticIdentifier();
  file->CreateRecord(gps);
  XMLRotaryMixer mixer;
  mixer.DO1Used = false;
  mixer.BoomLength = 2.0;
  mixer.PivotHeight = 1.0;
  file->CreateRecord(mixer);
  XMLImplement drum;
  drum.Name = CMixerDrum::StaticIdentifier();
  drum.Type = CMixerDrum::StaticIdentifier();
  drum.Width = 2.6;
  XMLOffset3D antenna;
  antenna.Name = L"Rotary Mixer Main Antenna";
  antenna.Above = 1.5;
  antenna.Ahead = -0.8;
  antenna.Right = 0.4;
  drum.PointsOfInterest.push_back(antenna);
  file->CreateRecord(drum);
  return file;
}

std::string Point(CGeoPoint p)
{
  char text[96];
  std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f", p.Northing(), p.Easting(), p.Elevation());
  return text;
}

// The mixer with its simulator running, as the program's simulator start leaves it.
class DemoMixer : public CRotaryMixer {
public:
  using CRotaryMixer::CRotaryMixer;
  using CMachine::SetSimulatorActive;
};

class CMixerDemoFrame : public CFrameWnd {
public:
  CMixerDemoFrame(std::string shotPath, UINT giveUp) : m_shotPath(std::move(shotPath)), m_giveUp(giveUp) {}
  bool saved = false;

  bool Start()
  {
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 400)))
      return false;
    m_file = DemoFile();
    m_mixer = std::make_unique<DemoMixer>(L"Mixer", *m_file);
    m_mixer->UpdateParametersFromXML(*m_file);
    m_mixer->SetBodyColor(RGB(0, 0, 255));
    m_mixer->SetPropulsionColor(RGB(0, 255, 255));
    m_mixer->SetSimulatorActive(true);
    if (!m_mixer->Drum())
      return false;
    Pose();
    CGeoPoint drum;
    Points(m_pivot, drum);
    ReportBoom();

    // A level design a metre under the wheels.
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{1000, 2000, 27.0}, kDemoPi / 2, 0.0, 0.0);
    m_surface = std::make_unique<CGeoSurface>(plane, geosurf_Plane);
    m_iterator = std::make_unique<CGeoSurfaceIterator>(m_surface.get(), 0.0, CGeoSurfaceIterator::kNeverReassess,
                                                       0.001, false, false);

    m_profile = new CProfileWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_profile->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 420, 320), this, 101))
      return false;
    m_profile->SetMapBkColor(RGB(0, 0, 0));
    m_profile->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_plan = new CPlanWnd;
    if (!m_plan->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(440, 20, 840, 320), this, 102))
      return false;
    m_plan->SetMapBkColor(RGB(0, 0, 0));
    m_plan->SetMachine(m_mixer.get());
    SetViews();
    SetTimer(demo::kWatchTimer, demo::kWatchMilliseconds, nullptr);
    SetTimer(demo::kGiveUpTimer, m_giveUp, nullptr);
    return true;
  }

  // A key the program took: to the mixer, the mixer posed again, the views drawn again.
  void Key(UINT key)
  {
    if (!m_mixer || !m_plan)
      return;
    m_mixer->KeyPressed(static_cast<unsigned char>(key));
    Pose();
    ReportBoom();
    SetViews();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::cout << "keyed=" << ++m_keys << std::endl;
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
    if (saved || m_profile->DrawingThread().FrameCount() < 1)
      return;
    // The plan draws on the caller's thread: once more at its final size before the shot.
    SetPlanView();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::cout << "profile=" << demo::Box(m_profile->GetSafeHwnd()) << std::endl;
    std::cout << "plan=" << demo::Box(m_plan->GetSafeHwnd()) << std::endl;
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

private:
  // The mixer level at its place, as a position pass poses it.
  void Pose()
  {
    CGeoPoint antenna(1000.0, 2000.0, 30.0);
    m_mixer->UpdatePosition(antenna, 0.0, 0.0, 0.0, 0.0);
  }
  // The pivot and the drum centre in grid.
  void Points(CGeoPoint& pivot, CGeoPoint& drum)
  {
    m_mixer->GetPoints(pivot, drum);
    pivot.GridTransform(m_mixer->Body());
    drum.GridTransform(m_mixer->Body());
  }
  void ReportBoom()
  {
    CGeoPoint pivot, drum;
    Points(pivot, drum);
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%.4f", m_mixer->MixerBoomAngle() * 180.0 / kDemoPi);
    std::cout << "boom=" << Point(pivot) << ";" << Point(drum) << ";" << degrees << std::endl;
  }
  void SetPlanView() { m_plan->SetView(2000.0, 1000.0, 0.0, kScale, planwnd_LayerMachines); }
  // The profile about the pivot; a new view time lets it take the new pose.
  void SetViews()
  {
    m_clock += VIEW_REQUEST_PERIOD;
    m_profile->SetView(m_mixer.get(), m_pivot, 0.0, 0.0, kScale, 0);
    SetPlanView();
  }
  static void Close(CWnd* window)
  {
    if (window && ::IsWindow(window->GetSafeHwnd()))
      window->DestroyWindow();
    delete window;
  }

  std::string m_shotPath;
  UINT m_giveUp;
  std::atomic<std::uint64_t> m_clock{1000};
  std::unique_ptr<CXMLMachineFile> m_file;
  std::unique_ptr<DemoMixer> m_mixer;
  CGeoPoint m_pivot;
  std::unique_ptr<CGeoSurface> m_surface;
  std::unique_ptr<CGeoSurfaceIterator> m_iterator;
  CProfileWnd* m_profile = nullptr;
  CPlanWnd* m_plan = nullptr;
  int m_keys = 0;

public:
  ~CMixerDemoFrame() override
  {
    Close(m_profile);
    Close(m_plan);
    if (m_mixer)
      m_mixer->SetSimulatorActive(false);
  }
};

BEGIN_MESSAGE_MAP(CMixerDemoFrame, CFrameWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0)
    return 2;
  CMixerDemoFrame frame(argv[1], static_cast<UINT>(giveUp));
  if (!frame.Start())
    return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Whichever window has the focus, a key goes to the mixer, as the simulation's view does.
    if (msg.message == WM_KEYDOWN) {
      frame.Key(static_cast<UINT>(msg.wParam));
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return frame.saved ? 0 : 1;
}
