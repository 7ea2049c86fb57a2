/*
 * Runs the 3D simulation window: it owns the windowless render device, the scene and a copy of the
 * project surface, and turns window messages and menu commands into changes to them. SetViewTarget
 * is the entry point: it builds the device and scene when there are none, then shows either a site
 * client or a position of the local machine. From then on a timer drives RenderFrame, which moves
 * the machine model, renders off screen and copies the picture to the window. Commands mostly
 * change scene state and leave the drawing to the next frame. DestroyDeviceAndScene undoes the
 * whole build and is also the way back from a failed one.
 */
#include "velmora/simulation/SimulationView.h"

#include "velmora/simulation/SimulationScene.h"
#include "velmora/simulation/UiTaskQueue.h"

#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VeskClientManager.h"
#include "velmora/render3d/IrrCameraObject.h"
#include "velmora/render3d/IrrMachineObject.h"
#include "velmora/render3d/IrrSkyObject.h"
#include "velmora/render3d/IrrTerrainObject.h"
#include "velmora/render3d/TerrainSceneNode.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/SimulationResource.h"
#include "velmora/resources/TextTransfersResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "vesk/client/Vesk.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/SIrrCreationParameters.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>

using namespace qelv_3d_render;

// Lets the framework create the view at run time from its class information, which needs the
// default constructor.
IMPLEMENT_DYNCREATE(CSimulationView, CView)

namespace {

// The terrain theme commands, theme 0 to 8.
constexpr std::array<UINT, 9> kThemeCommands{ID_SIM_THEME_GRASS,   ID_SIM_THEME_GRAVEL, ID_SIM_THEME_SAND,
                                             ID_SIM_THEME_BITUMEN, ID_SIM_THEME_ROCK1,  ID_SIM_THEME_ROCK2,
                                             ID_SIM_THEME_DIRT1,   ID_SIM_THEME_DIRT2,  ID_SIM_THEME_SNOW};
// The machine kind commands, in the order of MachineKind.
constexpr std::array<UINT, 9> kMachineCommands{
    ID_SIM_MACHINE_BULLDOZER,    ID_SIM_MACHINE_MOTOR_GRADER,  ID_SIM_MACHINE_EXCAVATOR,
    ID_SIM_MACHINE_LIGHT_TRUCK,  ID_SIM_MACHINE_WHEEL_LOADER,  ID_SIM_MACHINE_RANGE_POLE,
    ID_SIM_MACHINE_SNOW_GROOMER, ID_SIM_MACHINE_ASPHALT_PAVER, ID_SIM_MACHINE_COMPACTOR};

// The position of a command in its table doubles as the theme or machine kind number, so
// reordering a table changes what its commands select. For example ID_SIM_THEME_SAND is at 2 and
// so selects theme 2. An id that is not in the table gives -1, which callers must handle before
// they use it as an index.
template <size_t N> int IndexOf(const std::array<UINT, N>& ids, UINT id)
{
  for (size_t i = 0; i < N; ++i)
    if (ids[i] == id)
      return static_cast<int>(i);
  return -1;
}

// The signals whose handlers the windowless device replaces with its own.
constexpr int kDeviceSignals[3] = {SIGINT, SIGTERM, SIGABRT};

// Reads the buttons as they are at this moment, not as of the message being handled.
// GetAsyncKeyState reports physical buttons, so with swapped buttons the primary one is
// VK_RBUTTON; the physical left button counts in either setting. The bit 0x8000 means the button
// is down now.
bool MouseButtonHeld()
{
  const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (::GetAsyncKeyState(button) & 0x8000) != 0 || (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

} // namespace

UINT& CSimulationView::TimerPeriod()
{
  // One value shared by every view of the program, returned by reference so that it can be
  // changed. SetUpScene reads it when it starts the timer, so a new value alone does not alter a
  // timer that is already running.
  static UINT period = kDefaultTimerPeriod;
  return period;
}

namespace {
// The message map keeps the address of a registered message's variable, not its value, so this id
// has to live in an object that lasts as long as the map.
const UINT kUiTaskMessage = UiTaskQueue::Message();
} // namespace

// Theme and machine commands are mapped as ranges of a single id because a range handler receives
// the id, which lets one handler serve the whole table. The camera commands are one real range, so
// their ids must stay between ID_CAMERA_FOCUS and ID_CAMERA_FREE.
BEGIN_MESSAGE_MAP(CSimulationView, CView)
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_KEYDOWN()
ON_REGISTERED_MESSAGE(WM_VESK_SERVER_CONNECTED, &CSimulationView::OnServerConnected)
ON_REGISTERED_MESSAGE(kUiTaskMessage, &CSimulationView::OnUiTask)
ON_REGISTERED_MESSAGE(WM_VESK_SERVER_DISCONNECTED, &CSimulationView::OnServerDisconnected)
ON_REGISTERED_MESSAGE(WM_VESK_CLIENT_LIST_UPDATED, &CSimulationView::OnClientListUpdated)
ON_REGISTERED_MESSAGE(WM_VESK_MACHINE_POSITION_UPDATED, &CSimulationView::OnMachinePositionUpdated)
ON_REGISTERED_MESSAGE(WM_VESK_MACHINE_CONFIGURATION_UPDATED, &CSimulationView::OnMachineConfigurationUpdated)
ON_COMMAND(ID_MENU_ZOOM_IN, &CSimulationView::OnZoomIn)
ON_COMMAND(ID_MENU_ZOOM_OUT, &CSimulationView::OnZoomOut)
ON_UPDATE_COMMAND_UI(ID_MENU_ZOOM_IN, &CSimulationView::OnUpdateZoom)
ON_UPDATE_COMMAND_UI(ID_MENU_ZOOM_OUT, &CSimulationView::OnUpdateZoom)
ON_COMMAND_RANGE(ID_CAMERA_FOCUS, ID_CAMERA_FREE, &CSimulationView::OnCamera)
ON_UPDATE_COMMAND_UI_RANGE(ID_CAMERA_FOCUS, ID_CAMERA_FREE, &CSimulationView::OnUpdateCamera)
ON_COMMAND(ID_SIM_VIEW_SKY, &CSimulationView::OnViewSky)
ON_UPDATE_COMMAND_UI(ID_SIM_VIEW_SKY, &CSimulationView::OnUpdateViewSky)
ON_COMMAND(ID_SIM_VIEW_WIREFRAME, &CSimulationView::OnViewWireframe)
ON_UPDATE_COMMAND_UI(ID_SIM_VIEW_WIREFRAME, &CSimulationView::OnUpdateViewWireframe)
ON_COMMAND(ID_SIM_VIEW_CONTOURS, &CSimulationView::OnViewContours)
ON_UPDATE_COMMAND_UI(ID_SIM_VIEW_CONTOURS, &CSimulationView::OnUpdateViewContours)
ON_COMMAND(ID_SIM_VIEW_TEXTURED, &CSimulationView::OnViewTextured)
ON_UPDATE_COMMAND_UI(ID_SIM_VIEW_TEXTURED, &CSimulationView::OnUpdateViewTextured)
ON_COMMAND_RANGE(ID_SIM_THEME_GRASS, ID_SIM_THEME_GRASS, &CSimulationView::OnTheme)
ON_UPDATE_COMMAND_UI(ID_SIM_THEME_GRASS, &CSimulationView::OnUpdateTheme)
ON_COMMAND_RANGE(ID_SIM_THEME_GRAVEL, ID_SIM_THEME_GRAVEL, &CSimulationView::OnTheme)
ON_UPDATE_COMMAND_UI(ID_SIM_THEME_GRAVEL, &CSimulationView::OnUpdateTheme)
ON_COMMAND_RANGE(ID_SIM_THEME_SAND, ID_SIM_THEME_SAND, &CSimulationView::OnTheme)
ON_UPDATE_COMMAND_UI(ID_SIM_THEME_SAND, &CSimulationView::OnUpdateTheme)
ON_COMMAND_RANGE(ID_SIM_THEME_BITUMEN, ID_SIM_THEME_BITUMEN, &CSimulationView::OnTheme)
ON_UPDATE_COMMAND_UI(ID_SIM_THEME_BITUMEN, &CSimulationView::OnUpdateTheme)
ON_COMMAND_RANGE(ID_SIM_THEME_ROCK1, ID_SIM_THEME_ROCK1, &CSimulationView::OnTheme)
ON_UPDATE_COMMAND_UI(ID_SIM_THEME_ROCK1, &CSimulationView::OnUpdateTheme)
ON_COMMAND_RANGE(ID_SIM_THEME_ROCK2, ID_SIM_THEME_ROCK2, &CSimulationView::OnTheme)
ON_UPDATE_COMMAND_UI(ID_SIM_THEME_ROCK2, &CSimulationView::OnUpdateTheme)
ON_COMMAND_RANGE(ID_SIM_THEME_DIRT1, ID_SIM_THEME_DIRT1, &CSimulationView::OnTheme)
ON_UPDATE_COMMAND_UI(ID_SIM_THEME_DIRT1, &CSimulationView::OnUpdateTheme)
ON_COMMAND_RANGE(ID_SIM_THEME_DIRT2, ID_SIM_THEME_DIRT2, &CSimulationView::OnTheme)
ON_UPDATE_COMMAND_UI(ID_SIM_THEME_DIRT2, &CSimulationView::OnUpdateTheme)
ON_COMMAND_RANGE(ID_SIM_THEME_SNOW, ID_SIM_THEME_SNOW, &CSimulationView::OnTheme)
ON_UPDATE_COMMAND_UI(ID_SIM_THEME_SNOW, &CSimulationView::OnUpdateTheme)
ON_COMMAND_RANGE(ID_SIM_MACHINE_BULLDOZER, ID_SIM_MACHINE_BULLDOZER, &CSimulationView::OnMachineKind)
ON_UPDATE_COMMAND_UI(ID_SIM_MACHINE_BULLDOZER, &CSimulationView::OnUpdateMachineKind)
ON_COMMAND_RANGE(ID_SIM_MACHINE_MOTOR_GRADER, ID_SIM_MACHINE_MOTOR_GRADER, &CSimulationView::OnMachineKind)
ON_UPDATE_COMMAND_UI(ID_SIM_MACHINE_MOTOR_GRADER, &CSimulationView::OnUpdateMachineKind)
ON_COMMAND_RANGE(ID_SIM_MACHINE_EXCAVATOR, ID_SIM_MACHINE_EXCAVATOR, &CSimulationView::OnMachineKind)
ON_UPDATE_COMMAND_UI(ID_SIM_MACHINE_EXCAVATOR, &CSimulationView::OnUpdateMachineKind)
ON_COMMAND_RANGE(ID_SIM_MACHINE_LIGHT_TRUCK, ID_SIM_MACHINE_LIGHT_TRUCK, &CSimulationView::OnMachineKind)
ON_UPDATE_COMMAND_UI(ID_SIM_MACHINE_LIGHT_TRUCK, &CSimulationView::OnUpdateMachineKind)
ON_COMMAND_RANGE(ID_SIM_MACHINE_WHEEL_LOADER, ID_SIM_MACHINE_WHEEL_LOADER, &CSimulationView::OnMachineKind)
ON_UPDATE_COMMAND_UI(ID_SIM_MACHINE_WHEEL_LOADER, &CSimulationView::OnUpdateMachineKind)
ON_COMMAND_RANGE(ID_SIM_MACHINE_RANGE_POLE, ID_SIM_MACHINE_RANGE_POLE, &CSimulationView::OnMachineKind)
ON_UPDATE_COMMAND_UI(ID_SIM_MACHINE_RANGE_POLE, &CSimulationView::OnUpdateMachineKind)
ON_COMMAND_RANGE(ID_SIM_MACHINE_SNOW_GROOMER, ID_SIM_MACHINE_SNOW_GROOMER, &CSimulationView::OnMachineKind)
ON_UPDATE_COMMAND_UI(ID_SIM_MACHINE_SNOW_GROOMER, &CSimulationView::OnUpdateMachineKind)
ON_COMMAND_RANGE(ID_SIM_MACHINE_ASPHALT_PAVER, ID_SIM_MACHINE_ASPHALT_PAVER, &CSimulationView::OnMachineKind)
ON_UPDATE_COMMAND_UI(ID_SIM_MACHINE_ASPHALT_PAVER, &CSimulationView::OnUpdateMachineKind)
ON_COMMAND_RANGE(ID_SIM_MACHINE_COMPACTOR, ID_SIM_MACHINE_COMPACTOR, &CSimulationView::OnMachineKind)
ON_UPDATE_COMMAND_UI(ID_SIM_MACHINE_COMPACTOR, &CSimulationView::OnUpdateMachineKind)
ON_COMMAND(ID_SIM_PLAYBACK, &CSimulationView::OnPlayback)
ON_UPDATE_COMMAND_UI(ID_SIM_PLAYBACK, &CSimulationView::OnUpdatePlayback)
ON_COMMAND(ID_SIM_STOP_PLAYBACK, &CSimulationView::OnStopPlayback)
ON_UPDATE_COMMAND_UI(ID_SIM_STOP_PLAYBACK, &CSimulationView::OnUpdateStopPlayback)
ON_COMMAND(ID_SIM_MONITOR_SITE, &CSimulationView::OnMonitorSite)
ON_UPDATE_COMMAND_UI(ID_SIM_MONITOR_SITE, &CSimulationView::OnUpdateMonitorSite)
ON_COMMAND(ID_SIM_STOP_MONITORING, &CSimulationView::OnStopMonitoring)
ON_UPDATE_COMMAND_UI(ID_SIM_STOP_MONITORING, &CSimulationView::OnUpdateStopMonitoring)
END_MESSAGE_MAP()

CSimulationView::CSimulationView() = default;

CSimulationView::~CSimulationView()
{
  // The window is normally gone first (WM_DESTROY); a view deleted without one still lets go.
  DestroyDeviceAndScene();
}

void CSimulationView::OnDraw(CDC*)
{
  // All drawing is done from the timer.
}

CQJ3File* CSimulationView::ProjectFile() const
{
  // Null when the view has no document or one of another class; LoadTerrain treats a null project
  // as a failed load.
  auto* document = dynamic_cast<CQJ3Doc*>(GetDocument());
  return document ? document->Project() : nullptr;
}

VeskClientManagerBase* CSimulationView::SiteManager() const
{
  // The main window itself plays the manager's part. The cast gives null when there is no main
  // window or it does not have that base, so each caller tests the result.
  return dynamic_cast<VeskClientManagerBase*>(AfxGetMainWnd());
}

CMachine* CSimulationView::WrappedMachine() const
{
  // Two objects are involved: m_machine is the virtual machine this view moves, and the machine it
  // wraps is what the model is drawn from and what receives the keys.
  return m_machine ? m_machine->Machine() : nullptr;
}

// False also when there is no machine at all, so a caller that wants a machine it can move has to
// test m_machine as well.
bool CSimulationView::InPlayback() const
{
  CMachine* wrapped = WrappedMachine();
  return wrapped && wrapped->SimulatorInPlaybackMode();
}

void CSimulationView::CloseFrame()
{
  // Posted rather than sent: the frame closes only after the current handler has returned, so the
  // view is not destroyed under a method that is still running.
  if (CFrameWnd* frame = GetParentFrame())
    frame->PostMessage(WM_CLOSE);
}

// ----- Targets, device and scene ----------------------------------------------------------------

void CSimulationView::SetViewTarget(const ViewTarget& target)
{
  // The old index must be compared before m_target is overwritten. A new surface needs a full
  // rebuild because LoadTerrain refuses to run while m_surface is set; with the same surface the
  // device and scene are kept.
  if (m_device && target.surfaceIndex != m_target.surfaceIndex)
    DestroyDeviceAndScene();
  // Stored before the device is made, since SetUpScene takes the surface index from m_target.
  m_target = target;
  if (!m_device && !CreateDeviceAndScene()) {
    CloseFrame();
    return;
  }
  // A client id of 0 means that the target names no site client. Otherwise playback ends before
  // site mode begins, and a client without a model to focus closes the frame.
  if (target.clientId != 0) {
    StopPlayback();
    EnterSiteMode();
    if (!m_scene->FocusSiteMachine(static_cast<irr::u32>(target.clientId)))
      CloseFrame();
    return;
  }
  // North and east both zero stand for "no position given"; the elevation plays no part. A target
  // with north 0 and east 12.5 therefore still moves the machine. m_machine is tested again below
  // because two calls have run since this test.
  if (m_machine && (target.point.north != 0.0 || target.point.east != 0.0)) {
    StopPlayback();
    LeaveSiteMode();
    if (m_machine) {
      CGeoPoint point(target.point);
      m_machine->ChangePosition(point);
    }
  }
}

bool CSimulationView::CreateDeviceAndScene()
{
  CRect client;
  GetClientRect(&client);
  // The engine draws into a buffer of its own (a device without a window, the software
  // renderer); its text output goes to the null device. Its sides are even; only the client
  // rectangle is copied to the window.
  m_deviceSink = std::fopen("/dev/null", "w");
  // The windowless device presents frames of the size it was made with at most (a larger back
  // buffer overruns its presenter): it is made as large as the screen, or the client area when
  // that is larger, and the back buffer then follows the client area within that size.
  const int width = std::max(client.Width(), ::GetSystemMetrics(SM_CXSCREEN));
  const int height = std::max(client.Height(), ::GetSystemMetrics(SM_CYSCREEN));
  // This size is also the upper limit for ResizeBackBuffer. With a 1920 by 1080 screen and a
  // client area of 1000 by 700 the device is made 1920 by 1080. A side that comes out as zero or
  // less falls back to 800 or 600.
  m_deviceSize = irr::core::dimension2du(width > 0 ? FrameCopy::EvenSize(width) : 800,
                                         height > 0 ? FrameCopy::EvenSize(height) : 600);
  irr::SIrrlichtCreationParameters p;
  p.DeviceType = irr::EIDT_CONSOLE;
  p.DriverType = irr::video::EDT_BURNINGSVIDEO;
  p.WindowSize = m_deviceSize;
  p.Bits = 32;
  p.Fullscreen = false;
  p.Stencilbuffer = false;
  p.Vsync = false;
  p.AntiAlias = 0;
  // The rest of the system computes in double precision: the engine leaves the FPU alone.
  p.HighPrecisionFPU = true;
  p.EventReceiver = nullptr;
  p.WindowId = m_deviceSink;
  p.LoggingLevel = irr::ELL_NONE;
  // The windowless device installs handlers of its own for these signals: the program's crash
  // handlers are put back once it is made.
  struct sigaction saved[3];
  // With a null new action sigaction only reads the current handler. Reading must come before
  // createDeviceEx and writing back after it, otherwise the device's own handlers would be saved
  // and restored.
  for (int i = 0; i < 3; ++i)
    sigaction(kDeviceSignals[i], nullptr, &saved[i]);
  m_device = irr::createDeviceEx(p);
  for (int i = 0; i < 3; ++i)
    sigaction(kDeviceSignals[i], &saved[i], nullptr);
  // Whatever step fails, nothing half made is kept: the device, the scene and the surface go.
  if (!m_device || !SetUpScene()) {
    DestroyDeviceAndScene();
    return false;
  }
  return true;
}

bool CSimulationView::SetUpScene()
{
  // Each step here needs the one before it: the scene is initialised with the device, the terrain
  // goes into the scene, and the local machine is loaded last. A step that fails just returns
  // false, and CreateDeviceAndScene then clears up whatever exists by then.
  m_device->setResizable(true);
  ResizeBackBuffer();
  // Kept in the member before Init is tried, so that DestroyDeviceAndScene finds and deletes it if
  // Init fails.
  m_scene = new SimulationScene;
  if (!m_scene->Init(m_device))
    return false;
  if (!LoadTerrain(ProjectFile(), m_target.surfaceIndex))
    return false;
  // In site mode the site machines come back on a new surface without a local machine.
  if (!m_siteMode && !LoadLocalMachine(MachineKind(0)))
    return false;
  // Started only once the terrain and any local machine are loaded, so a build that failed earlier
  // never draws a frame.
  m_timerId = SetTimer(kTimerId, TimerPeriod(), nullptr);
  if (m_siteMode) {
    // The free camera until a site machine is focused; the view hears the site messages again.
    m_scene->SetCamera(kFreeCameraType, nullptr);
    if (VeskClientManagerBase* manager = SiteManager())
      manager->AddInterestedWindow(this);
    // The models have to exist before the focus call, because client id 0 asks for the lowest id
    // among them. Its result is ignored: without any site machine the free camera set above simply
    // stays.
    RefreshSiteMachines();
    m_scene->FocusSiteMachine(0);
  }
  return true;
}

// Can be called at any stage of a build and more than once, because every step tests its member
// and resets it. WM_DESTROY followed by the destructor therefore does the work once. m_target and
// m_siteMode are left alone, so a following CreateDeviceAndScene comes up in the same mode.
void CSimulationView::DestroyDeviceAndScene()
{
  // News and timer ticks are cut off before anything is deleted. Both need the window handle,
  // which is already null when the destructor runs after WM_DESTROY.
  if (VeskClientManagerBase* manager = SiteManager(); manager && m_hWnd)
    manager->RemoveInterestedWindow(this);
  if (m_timerId != 0 && m_hWnd)
    KillTimer(m_timerId);
  m_timerId = 0;
  // The scene goes next, its model with it.
  DropLocalMachine(KeepModel::Yes);
  // The scene goes before the surface and the device, because its terrain was given m_surface and
  // it was initialised with m_device.
  if (m_scene) {
    m_scene->Shutdown();
    delete m_scene;
    m_scene = nullptr;
  }
  delete m_surface;
  m_surface = nullptr;
  if (m_device) {
    // closeDevice ends the device's run loop, and drop gives up the reference that createDeviceEx
    // returned. The sink is closed only afterwards, since the device was made to write to it.
    m_device->closeDevice();
    m_device->drop();
    m_device = nullptr;
  }
  if (m_deviceSink)
    std::fclose(m_deviceSink);
  m_deviceSink = nullptr;
}

bool CSimulationView::LoadTerrain(CQJ3File* project, int surfaceIndex)
{
  // Only one surface is accepted for each scene: a second call fails until DestroyDeviceAndScene
  // has cleared m_surface. The index counts through the project's whole surface list, so it must
  // lie from 0 to size - 1.
  if (m_surface || !project || surfaceIndex < 0 ||
      surfaceIndex >= static_cast<int>(project->Surfaces().size()))
    return false;
  CQJ3Surface* entry = project->Surfaces()[static_cast<size_t>(surfaceIndex)];
  if (!entry)
    return false;
  const geosurf_SurfaceType type = entry->Type();
  // The position in the whole list is not the position among surfaces of one type, so the type and
  // id of the entry are used to look up the latter before Tin, Plane or Alignment is asked.
  const std::uint16_t index = project->GetSurfaceIndex(type, entry->Id());
  // Stays null when the project has no geometry for the entry; the test after the switch turns
  // that into a failed load. The view works on this copy, not on the project's own object.
  CGeoSurfaceImpl* copy = nullptr;
  switch (type) {
  case geosurf_TIN:
    if (CGeoTIN* tin = project->Tin(index))
      copy = new CGeoTIN(*tin);
    break;
  case geosurf_Plane:
    if (CGeoPlane* plane = project->Plane(index)) {
      auto* planeCopy = new CGeoPlane;
      *planeCopy = *plane;
      copy = planeCopy;
    }
    break;
  case geosurf_Road:
    if (CGeoRoad* road = project->Alignment(index)) {
      auto* roadCopy = new CGeoRoad;
      *roadCopy = *road;
      copy = roadCopy;
    }
    break;
  default:
    return false;
  }
  if (!copy)
    return false;
  m_surface = new CGeoSurface;
  m_surface->Set(copy, type);
  // m_surface is already set when this fails; the caller's clean-up deletes it.
  return m_scene->SetTerrainSurface(m_surface);
}

// ----- The frame ------------------------------------------------------------------------------

bool CSimulationView::SkyShown() const
{
  // False also when the scene or the sky is missing, in which case RenderFrame clears the back
  // buffer itself.
  irr::scene::ISceneNode* sky = m_scene && m_scene->Sky() ? m_scene->Sky()->GetRootNode() : nullptr;
  return sky && sky->isVisible();
}

void CSimulationView::RenderFrame()
{
  // run() has to be called for every frame, as it also advances the engine's clock; it returns
  // false once the device has been closed.
  if (!m_device || !m_scene || !m_device->run())
    return;
  if (m_machine) {
    // The machine is brought up to date first and the model is then fitted to it, so the frame
    // shows the position of this tick and not of the one before. Without a local machine, only the
    // scene's own Update runs.
    m_machine->EmulatePositionChangeEvent();
    if (IrrMachineObject* model = m_scene->LocalMachine())
      model->UpdateFromMachine(WrappedMachine());
  }
  m_scene->Update();
  irr::video::IVideoDriver* driver = m_device->getVideoDriver();
  // The sky box covers the whole view: the back buffer is cleared only while it is hidden.
  const bool skyShown = SkyShown();
  driver->beginScene(!skyShown, true, irr::video::SColor(0, 0, 0, 0));
  m_scene->Render();
  driver->endScene();
  // Copied only after endScene, when the picture in the engine's buffer is complete.
  m_copy.Copy(driver, m_hWnd);
}

void CSimulationView::ResizeBackBuffer()
{
  CRect client;
  GetClientRect(&client);
  // An empty client area, as in a minimised window, leaves the back buffer as it was; a side of
  // zero would be no usable size.
  if (m_device && client.Width() > 0 && client.Height() > 0) {
    // Limited to the size the device was made with. On a 1920 by 1080 device a client area of 2400
    // by 900 gets a buffer of 1920 by 900.
    const irr::core::dimension2du size(
        std::min<irr::u32>(FrameCopy::EvenSize(client.Width()), m_deviceSize.Width),
        std::min<irr::u32>(FrameCopy::EvenSize(client.Height()), m_deviceSize.Height));
    irr::video::IVideoDriver* driver = m_device->getVideoDriver();
    // This method also runs on every window move, when the size is usually the same, so the buffer
    // is only rebuilt when it really differs.
    if (driver->getScreenSize() != size)
      driver->OnResize(size);
  }
  // The camera takes the new aspect at its next animation, after the device took the size.
  if (m_scene && m_scene->Camera())
    m_scene->Camera()->UpdateAspect(false);
}

// ----- Messages -------------------------------------------------------------------------------

void CSimulationView::OnTimer(UINT_PTR nIDEvent)
{
  // The second test keeps a tick that was queued before the timer was killed from drawing, since
  // m_timerId is 0 by then.
  if (nIDEvent == m_timerId && m_timerId != 0)
    RenderFrame();
  CView::OnTimer(nIDEvent);
}

BOOL CSimulationView::OnEraseBkgnd(CDC*)
{
  // Claims the background as erased, so Windows does not paint it between two frames and make the
  // picture flicker.
  return TRUE;
}

void CSimulationView::OnLButtonDown(UINT, CPoint point)
{
  // With the mouse captured the button's release reaches this view even when it happens outside
  // the window.
  SetCapture();
  m_downPoint = point;
}

void CSimulationView::OnLButtonUp(UINT, CPoint point)
{
  ::ReleaseCapture();
  // Only a release on the very pixel of the press counts as a click and picks an object. A drag,
  // which turns the camera, normally ends elsewhere and leaves the selection alone.
  if (point == m_downPoint && m_scene)
    m_scene->Pick(irr::core::position2di(point.x, point.y));
}

void CSimulationView::OnMouseMove(UINT nFlags, CPoint point)
{
  if ((nFlags & MK_LBUTTON) && m_scene && m_scene->Camera()) {
    CRect client;
    GetClientRect(&client);
    const int dx = point.x - m_lastMousePoint.x;
    const int dy = point.y - m_lastMousePoint.y;
    const float aspect =
        client.Height() > 0 ? static_cast<float>(client.Width()) / static_cast<float>(client.Height()) : 1.0f;
    // Vertical movement goes into the first angle and horizontal into the second, at 0.1 per
    // pixel, the horizontal one scaled by the aspect. In an 800 by 400 client area 20 pixels to
    // the right give 20 * 0.1 * 2 = 4.
    m_scene->Camera()->Rotate(static_cast<float>(dy) * 0.1f, static_cast<float>(dx) * 0.1f * aspect);
  }
  // Recorded on every move, with or without the button, so the first step of a drag is measured
  // from where the pointer last was and the camera does not jump.
  m_lastMousePoint = point;
}

BOOL CSimulationView::OnMouseWheel(UINT, short zDelta, CPoint)
{
  // One standard wheel notch is 120: a delta of 120 zooms by 1, -240 by -2 and 60 by 0.
  if (m_scene && m_scene->Camera())
    m_scene->Camera()->Zoom(zDelta / 120); // truncates toward zero: a small turn does nothing
  return TRUE;
}

void CSimulationView::OnDestroy()
{
  // Questions still queued for this thread go unasked; a truck asking later asks nothing.
  if (m_uiTasks)
    m_uiTasks->Close();
  // Done while the window still exists, because unregistering from the site news and killing the
  // timer both need its handle.
  DestroyDeviceAndScene();
  CView::OnDestroy();
}

LRESULT CSimulationView::OnUiTask(WPARAM, LPARAM task)
{
  // The task travels in the message's lParam and so runs on the thread that owns this window.
  UiTaskQueue::Run(task);
  return 0;
}

void CSimulationView::OnSize(UINT nType, int cx, int cy)
{
  CView::OnSize(nType, cx, cy);
  ResizeBackBuffer();
}

void CSimulationView::OnMove(int x, int y)
{
  CView::OnMove(x, y);
  ResizeBackBuffer();
}

void CSimulationView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  // A key is held back from the machine only when three things hold together: the free camera is
  // active, a mouse button is down and the key is one of that camera's own. In any other case the
  // same key goes to the machine.
  bool leftToCamera = false;
  if (m_scene && m_scene->Camera() && m_scene->Camera()->GetObjectType() == kFreeCameraType &&
      MouseButtonHeld())
    for (int key : IrrFreeCameraObject::kKeys)
      if (static_cast<UINT>(key) == nChar)
        leftToCamera = true;
  if (leftToCamera)
    return; // the free camera polls its movement keys itself
  // During playback the recording moves the machine, so keys are not passed to it.
  if (m_machine && !InPlayback())
    WrappedMachine()->KeyPressed(static_cast<unsigned char>(nChar));
  CView::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CSimulationView::PreTranslateMessage(MSG* pMsg)
{
  // The handler is called directly and TRUE ends the message's processing, so it is not dispatched
  // a second time. Other messages return FALSE and take the normal way.
  if (pMsg->message == WM_KEYDOWN) {
    // Keys pressed in the view never reach the accelerators.
    OnKeyDown(static_cast<UINT>(pMsg->wParam), static_cast<UINT>(pMsg->lParam & 0xF), 0);
    return TRUE;
  }
  return FALSE;
}

BOOL CSimulationView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // A real command (not a question whether a handler exists) of the context menu acts first.
  if (nCode == CN_COMMAND && !pHandlerInfo) {
    // These two ids have no entry in the message map; they are carried out here, and the normal
    // routing still follows.
    if (nID == ID_SIM_MOVE_MACHINE_HERE)
      MoveMachineToPick();
    else if (nID == ID_SIM_FOCUS_CAMERA_HERE)
      FocusCameraOnPick();
  }
  return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ----- Context menu ---------------------------------------------------------------------------

bool CSimulationView::BuildContextMenu(CMenu& menu, CPoint clientPoint)
{
  // Fills one of three menus, in this order of preference: for the picked object, for the picked
  // terrain, otherwise for the sky. False means that there is nothing to show.
  if (!m_scene || !menu.CreatePopupMenu())
    return false;
  // The pick comes first because the tests below read the picked flags it leaves. It also sets the
  // hit point that MoveMachineToPick uses later.
  m_scene->Pick(irr::core::position2di(clientPoint.x, clientPoint.y));
  const auto text = [](UINT id) -> LPCWSTR { return velmora::ResourceString(id); };
  IrrObject* selected = m_scene->Selected();
  IrrTerrainObject* terrain = m_scene->Terrain();
  const std::bitset<3>& choices = m_scene->CameraChoices();
  // The selection alone is not enough: an object can stay selected while the pointer is over
  // something else, so it must also have been picked at this point. Only the camera kinds the
  // scene currently allows are offered.
  if (selected && selected->pickable && selected->pickable->picked) {
    CString header;
    auto* machine = dynamic_cast<IrrMachineObject*>(selected);
    header.Format(velmora::ResourceString(IDS_SIM_OBJECT_HEADER),
                  machine ? static_cast<LPCWSTR>(machine->MachineName()) : L"");
    menu.AppendMenu(MF_STRING | MF_GRAYED, 0, header);
    menu.AppendMenu(MF_SEPARATOR);
    if (choices[kFixedCameraType])
      menu.AppendMenu(MF_STRING, ID_CAMERA_FIXED, text(IDS_SIM_FIXED_CAMERA));
    if (choices[kFocusCameraType])
      menu.AppendMenu(MF_STRING, ID_CAMERA_FOCUS, text(IDS_SIM_FOCUS_CAMERA));
    if (choices[kFreeCameraType])
      menu.AppendMenu(MF_STRING, ID_CAMERA_FREE, text(IDS_SIM_FREE_CAMERA));
    return true;
  }
  if (terrain && terrain->pickable && terrain->pickable->picked && terrain->node) {
    TerrainSceneNode* node = terrain->node;
    menu.AppendMenu(MF_STRING | MF_GRAYED, 0, text(IDS_SIM_TERRAIN_HEADER));
    menu.AppendMenu(MF_SEPARATOR);
    if (m_machine && !InPlayback()) {
      menu.AppendMenu(MF_STRING, ID_SIM_MOVE_MACHINE_HERE, text(IDS_SIM_MOVE_MACHINE_HERE));
      menu.AppendMenu(MF_SEPARATOR);
    }
    menu.AppendMenu(MF_STRING, ID_SIM_FOCUS_CAMERA_HERE, text(IDS_SIM_FOCUS_CAMERA_HERE));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | (node->WireframeVisible ? MF_CHECKED : 0), ID_SIM_VIEW_WIREFRAME,
                    text(IDS_SIM_WIREFRAME));
    // Contours are offered for triangulated surfaces only, the same condition that OnViewContours
    // applies.
    if (m_surface && m_surface->Type() == geosurf_TIN)
      menu.AppendMenu(MF_STRING | (node->ContoursVisible ? MF_CHECKED : 0), ID_SIM_VIEW_CONTOURS,
                      text(IDS_SIM_CONTOURS));
    menu.AppendMenu(MF_STRING | (node->SurfaceVisible ? MF_CHECKED : 0), ID_SIM_VIEW_TEXTURED,
                    text(IDS_SIM_TEXTURED));
    // Themes are offered only while the textured surface is visible, as OnTheme ignores them
    // otherwise.
    if (node->SurfaceVisible) {
      CMenu themes;
      themes.CreatePopupMenu();
      // The context menu's order differs from the frame menu's.
      const std::array<std::pair<UINT, UINT>, 9> items{{{IDS_SIM_GRASS, ID_SIM_THEME_GRASS},
                                                        {IDS_SIM_GRAVEL, ID_SIM_THEME_GRAVEL},
                                                        {IDS_SIM_SAND, ID_SIM_THEME_SAND},
                                                        {IDS_SIM_BITUMEN, ID_SIM_THEME_BITUMEN},
                                                        {IDS_SIM_ROCK1, ID_SIM_THEME_ROCK1},
                                                        {IDS_SIM_ROCK2, ID_SIM_THEME_ROCK2},
                                                        {IDS_SIM_DIRT1, ID_SIM_THEME_DIRT1},
                                                        {IDS_SIM_DIRT2, ID_SIM_THEME_DIRT2},
                                                        {IDS_SIM_SNOW, ID_SIM_THEME_SNOW}}};
      // The tick compares theme numbers, which come from kThemeCommands and not from the order of
      // this list, so the items can be rearranged freely.
      for (const auto& [label, id] : items)
        themes.AppendMenu(MF_STRING | (IndexOf(kThemeCommands, id) == terrain->theme ? MF_CHECKED : 0), id,
                          text(label));
      menu.AppendMenu(MF_SEPARATOR);
      // Detach hands the submenu to the parent menu, which destroys it along with itself. Without
      // it the destructor of the local CMenu would destroy the submenu before it was shown.
      menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(themes.Detach()), text(IDS_SIM_THEME));
    }
    return true;
  }
  const bool skyShown = SkyShown();
  menu.AppendMenu(MF_STRING | MF_GRAYED, 0, text(IDS_SIM_SKY_HEADER));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | (skyShown ? MF_CHECKED : 0), ID_SIM_VIEW_SKY, text(IDS_SIM_VIEW_SKY));
  return true;
}

void CSimulationView::OnContextMenu(CWnd*, CPoint point)
{
  // TrackPopupMenu runs a message loop of its own, in which another context menu request can
  // arrive; the flag keeps a second menu from opening inside the first.
  if (m_menuOpen || !m_scene)
    return;
  m_menuOpen = true;
  // The message brings screen coordinates. Picking needs client coordinates, while TrackPopupMenu
  // takes the original point.
  CPoint client = point;
  ScreenToClient(&client);
  CMenu menu;
  if (BuildContextMenu(menu, client)) {
    menu.TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
    menu.DestroyMenu();
  }
  m_menuOpen = false;
}

void CSimulationView::MoveMachineToPick()
{
  // The conditions are tested again here, as the state can have changed between building the menu
  // and the arrival of the command.
  if (!m_machine || InPlayback() || !m_scene || !m_scene->Terrain() || !m_scene->Terrain()->Pickable())
    return;
  // The hit point is in scene coordinates and has to be converted to north, east and elevation
  // before the machine can take it.
  const GridPoint grid = m_scene->SceneToGrid(m_scene->Terrain()->Pickable()->hitPoint);
  CGeoPoint point(grid.North, grid.East, grid.Elevation);
  m_machine->ChangePosition(point);
}

void CSimulationView::FocusCameraOnPick()
{
  if (m_scene)
    m_scene->SetCamera(kFocusCameraType, m_scene->Terrain());
}

// ----- Commands -------------------------------------------------------------------------------

void CSimulationView::OnZoomIn()
{
  if (m_scene && m_scene->Camera())
    m_scene->Camera()->Zoom(1);
}

void CSimulationView::OnZoomOut()
{
  if (m_scene && m_scene->Camera())
    m_scene->Camera()->Zoom(-1);
}

void CSimulationView::OnUpdateZoom(CCmdUI* pCmdUI)
{
  // -1 stands for no camera and matches neither kind, so zooming is then greyed out, as it is for
  // the free camera.
  const int type = m_scene && m_scene->Camera() ? m_scene->Camera()->GetObjectType() : -1;
  pCmdUI->Enable(type == kFixedCameraType || type == kFocusCameraType);
}

namespace {

int CameraKindOf(UINT id)
{
  switch (id) {
  case ID_CAMERA_FIXED:
    return kFixedCameraType;
  case ID_CAMERA_FOCUS:
    return kFocusCameraType;
  // ID_CAMERA_FREE arrives here, and so would any id added to the camera range without a case of
  // its own.
  default:
    return kFreeCameraType;
  }
}

} // namespace

void CSimulationView::OnCamera(UINT id)
{
  if (m_scene)
    m_scene->SetCamera(CameraKindOf(id), m_scene->Selected());
}

void CSimulationView::OnUpdateCamera(CCmdUI* pCmdUI)
{
  // The kind serves as an index into the scene's set of choices, so the camera kind constants must
  // stay within its three bits.
  pCmdUI->Enable(m_scene && m_scene->CameraChoices()[static_cast<size_t>(CameraKindOf(pCmdUI->m_nID))]);
}

void CSimulationView::OnViewSky()
{
  if (m_scene && m_scene->Sky() && m_scene->Sky()->GetRootNode()) {
    irr::scene::ISceneNode* sky = m_scene->Sky()->GetRootNode();
    // Hiding the sky also makes RenderFrame clear the back buffer, which the sky box otherwise
    // covers.
    sky->setVisible(!sky->isVisible());
  }
}

void CSimulationView::OnUpdateViewSky(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_scene && m_scene->Sky() && m_scene->Sky()->GetRootNode());
  pCmdUI->SetCheck(SkyShown() ? 1 : 0);
}

namespace {

// A non-null result proves that the scene and its terrain exist too. The handlers below rely on
// this when they use m_scene->Terrain() without a test of their own.
TerrainSceneNode* TerrainNode(SimulationScene* scene)
{
  return scene && scene->Terrain() ? scene->Terrain()->node : nullptr;
}

} // namespace

void CSimulationView::OnViewWireframe()
{
  if (TerrainSceneNode* node = TerrainNode(m_scene))
    node->WireframeVisible = !node->WireframeVisible;
}

void CSimulationView::OnUpdateViewWireframe(CCmdUI* pCmdUI)
{
  TerrainSceneNode* node = TerrainNode(m_scene);
  pCmdUI->Enable(node != nullptr);
  pCmdUI->SetCheck(node && node->WireframeVisible ? 1 : 0);
}

void CSimulationView::OnViewContours()
{
  TerrainSceneNode* node = TerrainNode(m_scene);
  if (node && m_surface && m_surface->Type() == geosurf_TIN)
    node->ContoursVisible = !node->ContoursVisible;
}

void CSimulationView::OnUpdateViewContours(CCmdUI* pCmdUI)
{
  TerrainSceneNode* node = TerrainNode(m_scene);
  pCmdUI->Enable(node && m_surface && m_surface->Type() == geosurf_TIN);
  pCmdUI->SetCheck(node && node->ContoursVisible ? 1 : 0);
}

void CSimulationView::OnViewTextured()
{
  // ApplyTexture is given the visibility wanted, hence the negated flag; wireframe and contours
  // are toggled directly on the node instead.
  if (TerrainSceneNode* node = TerrainNode(m_scene))
    m_scene->Terrain()->ApplyTexture(!node->SurfaceVisible);
}

void CSimulationView::OnUpdateViewTextured(CCmdUI* pCmdUI)
{
  TerrainSceneNode* node = TerrainNode(m_scene);
  pCmdUI->Enable(node != nullptr);
  pCmdUI->SetCheck(node && node->SurfaceVisible ? 1 : 0);
}

void CSimulationView::OnTheme(UINT id)
{
  TerrainSceneNode* node = TerrainNode(m_scene);
  const int theme = IndexOf(kThemeCommands, id);
  // Choosing the current theme again does nothing, which spares a needless new texture.
  if (!node || theme < 0 || !node->SurfaceVisible || theme == m_scene->Terrain()->theme)
    return;
  // Set before ApplyTexture, which is passed only the visibility and not the theme.
  m_scene->Terrain()->theme = theme;
  m_scene->Terrain()->ApplyTexture(node->SurfaceVisible);
}

void CSimulationView::OnUpdateTheme(CCmdUI* pCmdUI)
{
  TerrainSceneNode* node = TerrainNode(m_scene);
  pCmdUI->Enable(node && node->SurfaceVisible);
  pCmdUI->SetCheck(node && m_scene->Terrain()->theme == IndexOf(kThemeCommands, pCmdUI->m_nID) ? 1 : 0);
}

void CSimulationView::OnMachineKind(UINT id)
{
  const int kind = IndexOf(kMachineCommands, id);
  // Unknown ids and requests during playback are dropped. A kind that fails to load closes the
  // frame, just as a failed start does.
  if (kind < 0 || !m_machine || InPlayback())
    return;
  if (!LoadLocalMachine(MachineKind(kind)))
    CloseFrame();
}

void CSimulationView::OnUpdateMachineKind(CCmdUI* pCmdUI)
{
  // An id outside the table is treated as kind 0, so MachineKind is never asked for a negative
  // index.
  const int kind = IndexOf(kMachineCommands, pCmdUI->m_nID);
  const CString& type = MachineKind(kind < 0 ? 0 : kind);
  pCmdUI->Enable(m_machine && !InPlayback() && MachineKindAvailable(type));
  pCmdUI->SetCheck(m_machine && m_machine->Identifier() == type ? 1 : 0);
}

void CSimulationView::OnPlayback()
{
  CString filter;
  const CString logs = velmora::ResourceString(IDS_SIM_MACHINE_LOGS);
  filter.Format(velmora::ResourceString(IDS_TT_FILE_FILTER), static_cast<LPCWSTR>(logs), L"ml3", L"ml3");
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, this);
  // Cancelling the dialog leaves the view as it was.
  if (dialog.DoModal() == IDOK)
    StartPlayback(dialog.GetPathName());
}

void CSimulationView::OnUpdatePlayback(CCmdUI* pCmdUI)
{
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  // Outside site mode a scene is enough. In site mode a recording can be opened only when there is
  // a local machine and the site client exists but has lost its server; while it is connected the
  // command stays grey.
  pCmdUI->Enable(m_scene && (!m_siteMode || (m_machine && site && !site->IsConnectedToServer())));
}

void CSimulationView::OnStopPlayback()
{
  StopPlayback();
}

void CSimulationView::OnUpdateStopPlayback(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(InPlayback());
}

void CSimulationView::OnMonitorSite()
{
  EnterSiteMode();
}

void CSimulationView::OnUpdateMonitorSite(CCmdUI* pCmdUI)
{
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  // Monitoring can start only with a live server connection; stopping it, below, needs none, so a
  // view can leave site mode after the server has gone.
  pCmdUI->Enable(m_scene && site && site->IsConnectedToServer() && !m_siteMode);
}

void CSimulationView::OnStopMonitoring()
{
  LeaveSiteMode();
}

void CSimulationView::OnUpdateStopMonitoring(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_scene && m_siteMode);
}
