// Shows a plan and a profile window with a dual scraper machine and reports, for a test on the X
// server:
//
//   rigvane_scraperplandemo <screen.png> [give-up-milliseconds]
//
// The front bowl's transform stands at north 2000, east 3000, elevation 100, heading north; the
// rear bowl's 8 m south of it. Both bowls are in use (the combination of both receivers), so
// both are filled with the body brush. The plan window (500 x 400, north up, 20 pixels a metre,
// black) shows the machines layer only, centred 2 m south of the front bowl's middle edge. The
// profile window (400 x 300, black, 20 pixels a metre, looking along north) below the section's
// place is centred on the front bowl's middle edge over a level design 5 m below it.
//
// Built with VELMORA_TOW_SCRAPER_PLAN (rigvane_towscraperplandemo) it shows a one-bowl tow
// scraper instead, its bowl posed as the front bowl above with its antenna 2 m over the bowl's
// right edge, under elevation control at its middle (no best fit), body colour RGB(240, 175, 0)
// and propulsion colour RGB(50, 50, 50); it reports "rear" as the front bowl's middle edge too.
// A section window (400 x 300, black, 20 pixels a metre) beside the plan is centred on the
// bowl's middle edge; no site localisation is loaded. Built
// also with VELMORA_CALIBRATED_SITE (rigvane_towscrapersitedemo) a calibrated site localisation
// is loaded first, and the section shows 100 pixels a metre centred 1.2 m over the middle edge.
// The tow scraper's programs report besides:
//   bowl=<width>,<localisation missing 0|1>   antenna=<north>,<east>,<elevation>
//   sensor=<antenna height over the edge>     sectionbox=<box>   (the section has drawn)
//   sectionview=<north>,<east>,<elevation>,<pixels a metre>      (the section's centre, scale)
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in
// screen pixels:
//   front=<north>,<east>   rear=<north>,<east>   (each bowl's middle edge in grid)
//   frontedge=<north>,<east>,<elevation>         (the front bowl's middle edge, the profile's centre)
//   centre=<north>,<east>                        (the plan's centre in grid)
//   planbox=<box>   profilebox=<box>             (the windows have drawn; the profile twice, so
//                                                 that it shows the design it computed)
//   shot=<path>     (the screen was saved; the window stays up until "<screen.png>.release"
//                    appears or the give-up time)
// The program exits 0 when the screen was saved.
#include "platform/mfc/Afx.h"
#include "rigvane/graders/ScraperMachine.h"
#include "rigvane/graders/TowScraper.h"
#include "rigvane/views/PlanWnd.h"
#include "rigvane/views/ProfileWnd.h"
#include "rigvane/views/SectionWnd.h"

#include "dovrel/implement/AgScraper.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#ifdef VELMORA_CALIBRATED_SITE
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#endif

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <iostream>
#include <memory>
#include <string>

namespace {

#ifdef VELMORA_TOW_SCRAPER_PLAN
constexpr double kSensorHeight = 2.0;
#ifdef VELMORA_CALIBRATED_SITE
constexpr double kSectionScale = 100.0, kSectionRaised = 1.2;
#else
constexpr double kSectionScale = 20.0, kSectionRaised = 0.0;
#endif

// A one-bowl tow scraper: its front receiver's record only.
std::unique_ptr<CXMLMachineFile> DemoFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Tow 9";
  header.Type = CTowScraper::StaticIdentifier();
  header.CurrentSensorType = L"GPS";
  header.CurrentMountPoint = CTowScraper::kFrontName;
  file->CreateHeader(header);
  XMLPositionSensor front;
  front.Name = CTowScraper::kFrontName;
  front.Type = L"GPS";
  front.MountedOn = CTowScraper::kFrontName;
  file->CreateRecord(front);
  return file;
}

std::unique_ptr<CMachine> PosedMachine(CXMLMachineFile& file, CGeoPoint& front, CGeoPoint& rear)
{
  auto machine = std::make_unique<CTowScraper>(L"Tow 9", file);
  machine->UpdateParametersFromXML(file);
  if (!machine->FrontScraper() || machine->RearScraper())
    return nullptr;
  machine->SetBodyColor(RGB(240, 175, 0));
  machine->SetPropulsionColor(RGB(50, 50, 50));
  // The antenna over the bowl's own (right) edge; the profile circles follow its height. The
  // bowl follows its elevation control point, not a best fit, so that the section marks it.
  machine->FrontScraper()->ChangeSensorOffset(kSensorHeight, 0.0, 0.0);
  machine->FrontScraper()->EnableBestFitElevationControl(false);
  machine->CreateDrawingPolys();
  const geo_nee origin{0.0, 0.0, 0.0};
  machine->FrontScraper()->Trans().Set(origin, 0.0, 0.0, 0.0, 3000.0, 2000.0, 100.0, 1.0, 0.0, 0.0);
  if (!machine->FrontScraper()->MidEdge(front, true))
    return nullptr;
  rear = front;
  return machine;
}

#ifdef VELMORA_CALIBRATED_SITE
// A site localisation calibrated on one point, horizontally and vertically.
bool CalibrateSite(jp_Calvoro::CStdTransform& transform)
{
  morvath_CalibrationPoint point{};
  std::wcsncpy(point.name, L"Base", 32);
  point.wgs84 = {47.37 * 3.14159265358979323846 / 180.0, 8.54 * 3.14159265358979323846 / 180.0, 450.0};
  point.local = {2000.0, 3000.0, 100.0};
  point.alternate = point.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  point.hResidual = point.vResidual = GEO_UNSET;
  point.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
  morvath_Error error{};
  transform.AddPoint(&point, &error);
  transform.SetDefaultScaleAndRotation(1.0, 0.0);
  CSiteParameters::Instance()->SetLocalization(transform);
  return CSiteParameters::Instance()->LocalizationIsCalibrated();
}
#endif
#else
std::unique_ptr<CXMLMachineFile> DemoFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Leveller 9";
  header.Type = CScraperMachine::StaticIdentifier();
  header.CurrentSensorType = L"GPS";
  file->CreateHeader(header);
  XMLAgScraper bowls;
  bowls.Scrapers = 2;
  file->CreateRecord(bowls);
  return file;
}

std::unique_ptr<CMachine> PosedMachine(CXMLMachineFile& file, CGeoPoint& front, CGeoPoint& rear)
{
  auto machine = std::make_unique<CScraperMachine>(L"Leveller 9", file);
  machine->UpdateParametersFromXML(file);
  if (!machine->DualScraperMode())
    return nullptr;
  // The front receiver surveys, both bowls under control: the combination of both.
  machine->SelectSurveySensor(0, false);
  const geo_nee origin{0.0, 0.0, 0.0};
  machine->FrontScraper()->Trans().Set(origin, 0.0, 0.0, 0.0, 3000.0, 2000.0, 100.0, 1.0, 0.0, 0.0);
  machine->RearScraper()->Trans().Set(origin, 0.0, 0.0, 0.0, 3000.0, 1992.0, 100.0, 1.0, 0.0, 0.0);
  if (!machine->FrontScraper()->MidEdge(front, true) || !machine->RearScraper()->MidEdge(rear, true))
    return nullptr;
  return machine;
}
#endif

std::string Grid(CGeoPoint point)
{
  char text[80];
  std::snprintf(text, sizeof text, "%.4f,%.4f", point.Northing(), point.Easting());
  return text;
}

std::string Grid3(CGeoPoint point)
{
  char text[120];
  std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f", point.Northing(), point.Easting(), point.Elevation());
  return text;
}

class CScraperDemoFrame : public CFrameWnd {
public:
  CScraperDemoFrame(std::string shotPath, UINT giveUp) : m_shotPath(std::move(shotPath)), m_giveUp(giveUp) {}
  bool saved = false;

  bool Start()
  {
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 980, 700)))
      return false;
#ifdef VELMORA_CALIBRATED_SITE
    if (!CalibrateSite(m_localisation))
      return false;
#endif
    m_file = DemoFile();
    CGeoPoint front, rear;
    m_machine = PosedMachine(*m_file, front, rear);
    if (!m_machine)
      return false;
    m_centre = CGeoPoint(front.Northing() - 2.0, front.Easting(), front.Elevation());
    std::cout << "front=" << Grid(front) << std::endl;
    std::cout << "rear=" << Grid(rear) << std::endl;
    std::cout << "centre=" << Grid(m_centre) << std::endl;
    m_plan = new CPlanWnd;
    if (!m_plan->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 520, 420), this, 100))
      return false;
    m_plan->SetMapBkColor(RGB(0, 0, 0));
    m_plan->SetMachine(m_machine.get());
    m_plan->SetView(m_centre.Easting(), m_centre.Northing(), 0.0, 20.0, planwnd_LayerMachines);
    std::cout << "frontedge=" << Grid3(front) << std::endl;
    // A level design well below the bowl.
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{front.Northing(), front.Easting(), front.Elevation() - 5.0}, 0.0, 0.0,
                           0.0);
    m_surface = std::make_unique<CGeoSurface>(plane, geosurf_Plane);
    m_iterator = std::make_unique<CGeoSurfaceIterator>(
        m_surface.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
    m_clock += VIEW_REQUEST_PERIOD;
    m_profileCentre = front;
    m_profile = new CProfileWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_profile->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(540, 340, 940, 640), this, 102))
      return false;
    m_profile->SetMapBkColor(RGB(0, 0, 0));
    m_profile->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_profile->SetView(m_machine.get(), m_profileCentre, 0.0, 0.0, 20.0, 0);
#ifdef VELMORA_TOW_SCRAPER_PLAN
    auto* tow = static_cast<CTowScraper*>(m_machine.get());
    char line[80];
    std::snprintf(line, sizeof line, "bowl=%.4f,%d", tow->FrontScraper()->Width(),
                  tow->PrimarySensor()->IsLocalizationRequiredAndNotAvailable() ? 1 : 0);
    std::cout << line << std::endl;
    CGeoPoint antenna(0.0, 0.0, 0.0);
    antenna.GridTransform(tow->FrontScraper()->Trans());
    std::cout << "antenna=" << Grid3(antenna) << std::endl;
    std::snprintf(line, sizeof line, "sensor=%.4f", tow->FrontScraper()->SensorOffsetAbove());
    std::cout << line << std::endl;
    m_section = new CSectionWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_section->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(540, 20, 940, 320), this, 101))
      return false;
    m_section->SetMapBkColor(RGB(0, 0, 0));
    m_section->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_sectionCentre = CGeoPoint(front.Northing(), front.Easting(), front.Elevation() + kSectionRaised);
    std::snprintf(line, sizeof line, ",%.1f", kSectionScale);
    std::cout << "sectionview=" << Grid3(m_sectionCentre) << line << std::endl;
    m_section->SetView(m_machine.get(), m_sectionCentre, 0.0, 0.0, kSectionScale, 0);
#endif
    SetTimer(demo::kWatchTimer, demo::kWatchMilliseconds, nullptr);
    SetTimer(demo::kGiveUpTimer, m_giveUp, nullptr);
    return true;
  }
  ~CScraperDemoFrame() override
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
    if (saved || (m_section && m_section->DrawingThread().FrameCount() < 1))
      return;
    // The profile shows the design it computed in the frame before: one more frame after the first.
    const unsigned long profileFrames = m_profile->DrawingThread().FrameCount();
    if (profileFrames < 1)
      return;
    if (!m_profileAgain) {
      m_profileAgain = true;
      m_profileFrames = profileFrames;
      m_clock += VIEW_REQUEST_PERIOD;
      m_profile->SetView(m_machine.get(), m_profileCentre, 0.0, 0.0, 20.0, 0);
      return;
    }
    if (profileFrames <= m_profileFrames)
      return;
    // The plan draws on the caller's thread: once more at its final size before the shot.
    m_plan->SetView(m_centre.Easting(), m_centre.Northing(), 0.0, 20.0, planwnd_LayerMachines);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (m_section)
      std::cout << "sectionbox=" << demo::Box(m_section->GetSafeHwnd()) << std::endl;
    std::cout << "planbox=" << demo::Box(m_plan->GetSafeHwnd()) << std::endl;
    std::cout << "profilebox=" << demo::Box(m_profile->GetSafeHwnd()) << std::endl;
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

private:
  std::string m_shotPath;
  UINT m_giveUp;
#ifdef VELMORA_CALIBRATED_SITE
  // The site keeps a pointer to it: it outlasts the machine and the windows.
  jp_Calvoro::CStdTransform m_localisation;
#endif
  std::unique_ptr<CXMLMachineFile> m_file;
  std::unique_ptr<CMachine> m_machine;
  CGeoPoint m_centre;
  CPlanWnd* m_plan = nullptr;
  CSectionWnd* m_section = nullptr;
  CProfileWnd* m_profile = nullptr;
  CGeoPoint m_profileCentre, m_sectionCentre;
  bool m_profileAgain = false;
  unsigned long m_profileFrames = 0;
  std::atomic<std::uint64_t> m_clock{1000};
  std::unique_ptr<CGeoSurface> m_surface;
  std::unique_ptr<CGeoSurfaceIterator> m_iterator;
};

BEGIN_MESSAGE_MAP(CScraperDemoFrame, CFrameWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0)
    return 2;
  CScraperDemoFrame frame(argv[1], static_cast<UINT>(giveUp));
  if (!frame.Start())
    return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return frame.saved ? 0 : 1;
}
