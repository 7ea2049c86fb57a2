// The 3D simulation view on the headless screen: the targets that close its frame, the first
// frame (sky, the TIN's outline as projected by the view's camera, the bulldozer where it
// stands) copied into the window, the wheel, the drag, the picks, "Move machine here", the
// context menus, the sky that stops the clearing, the keys kept from the accelerators, the
// machine kinds, a log that cannot be played, a new surface, a point target, the timer and the
// back buffer's size.
#include "SimulationViewFixture.h"

#include "velmora/QJ3Doc.h"
#include "velmora/render3d/IrrSkyObject.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/SimulationResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/resources/render3d/ArchiveContent.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/compactors/Compactor.h"
#include "rigvane/graders/MotorGrader.h"
#include "rigvane/pavers/AsphaltPaver.h"
#include "rigvane/haul/LightTruck.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/MachinePositionLogFile.h"
#include "rigvane/machine/VirtualMachine.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurface.h"

#include <irrlicht/ISceneNode.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace simulation_test {

using namespace qelv_3d_render;

// The colour comes from the content table, so the checks for sand keep up with a change of the
// texture there. The colour tests below are how this suite tells what a frame shows: each takes
// 0x00RRGGBB without alpha and sorts a pixel into ground, sky or machine.
constexpr std::uint32_t kSand = render3d_content::kThemeTextures[kSandTheme].rgb;

bool IsSand(std::uint32_t c)
{
  return Near(c, kSand);
}
// The sky has several faces, each with its own colour, and the camera may show more than one at
// once, so a match with any of them counts.
bool IsSky(std::uint32_t c)
{
  for (const auto& face : render3d_content::kSkyTextures)
    if (Near(c, face.rgb))
      return true;
  return false;
}
// The bulldozer's body (0xFFC600) and blade (0xFF8400), as the renderer shades them.
bool IsDozer(std::uint32_t c)
{
  // Red is read as c >> 16 with no mask, so a caller must strip the alpha byte first; with 0xFF on
  // top every colour would pass the red test. The body 0xFFC600 passes with green 0xC6 and the
  // blade 0xFF8400 with 0x84, while pure red fails, its green 0 being under 0x70.
  return (c >> 16) >= 0xF0 && (c & 0xFF) <= 0x10 && ((c >> 8) & 0xFF) >= 0x70;
}
bool IsTracks(std::uint32_t c)
{
  // The tolerance of 8 instead of the usual 3 accepts 0x3A to 0x4A in each channel.
  return Near(c, 0x424242, 8);
}

// One entry of a menu, copied out so that it can be checked after the menu is destroyed. A
// separator has an empty text, which is why the expected lists below hold L"" entries.
struct MenuItem {
  std::wstring text;
  UINT id;
  UINT state;
};

// Reads the entries by position, because separators and submenus have no command id to look them
// up by. For a null menu GetMenuItemCount gives -1, so the loop does not run and the result is
// empty: a submenu that is not there fails a comparison and does not crash.
std::vector<MenuItem> Items(HMENU menu)
{
  std::vector<MenuItem> items;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    // Cleared for each entry, so that one without text reads as an empty string. A text longer
    // than 127 characters would be cut.
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    items.push_back(
        {text, ::GetMenuItemID(menu, i), ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION)});
  }
  return items;
}

// Each test starts with the project open but no view, so that it can choose the target, the window
// size or the timer period before the view exists. Machine positions are compared through Where
// and PlacedAt, which both read the primary sensor.
class SimulationViewTest : public SimulationViewFixture {
protected:
  void SetUp() override
  {
    SimulationViewFixture::SetUp();
    // Needs the main frame and the folder that the base SetUp prepares, so it comes second. If an
    // assertion in it fails, googletest skips the test body.
    OpenProject();
  }

  // Turns the camera by a drag of the left button from (x, y0) to (x, y1).
  static void Drag(CSimulationView* view, int x, int y0, int y1)
  {
    // This move has no button in its flags, so it only sets where the drag starts; the next one,
    // with MK_LBUTTON, covers y1 - y0 pixels. No button-down or button-up message is sent, so the
    // drag cannot pass for a pick.
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y0));
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y1));
  }
  // The view on the TIN, its camera looking down on the bulldozer at 45 degrees, one frame drawn.
  CSimulationView* LookingDown()
  {
    // A null result means that the view or its device was not made; callers assert on it before
    // they go on.
    CSimulationView* view = OpenOnTin();
    if (!view || !view->Device())
      return nullptr;
    Drag(view, 200, 100, 550);
    // Drawn after the drag, so that the frame copy which Count and Centre read shows the turned
    // camera. Before the first frame that copy is empty.
    view->RenderFrame();
    return view;
  }
  // SendMessage returns only when the command has been handled, so the effect can be checked on
  // the next line. MFC asks a menu command's update handler before routing it and drops a disabled
  // one, so sending a disabled command changes nothing.
  static void Command(CSimulationView* view, UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
  // Empty when there is no local machine, so a check of the kind also guards the lines after it
  // that use the machine.
  static CString Kind(CSimulationView* view)
  {
    return view->LocalMachine() ? view->LocalMachine()->Identifier() : CString();
  }
  // Where the position sensor of a new machine of that kind reads once it is put at the point.
  static geo_nee PlacedAt(const CString& type, double north, double east)
  {
    XMLMachine header;
    header.Type = type;
    header.Name = L"Reference";
    // Made by the factory and moved without any view, which gives an expected value independent of
    // the scene. The sensor need not sit at the point the machine is put at, so a test of another
    // kind than the bulldozer compares with this and not with the bare point.
    std::unique_ptr<CVirtualMachine> machine(CMachineFactory::Instance()->CreateVirtualMachine(header));
    CGeoPoint point(north, east, 10);
    machine->ChangePosition(point);
    CGeoPoint at;
    machine->Machine()->PrimarySensor()->GetPosition(at);
    return at.Grid();
  }
  // Needs a local machine: there is no check for null here. The value is the sensor's reading,
  // which may differ from the point the machine was moved to.
  static geo_nee Where(CSimulationView* view)
  {
    CGeoPoint at;
    view->LocalMachine()->Machine()->PrimarySensor()->GetPosition(at);
    return at.Grid();
  }
};

TEST_F(SimulationViewTest, TargetsThatCannotBeShownCloseTheFrameWithoutAMessage)
{
  struct Case {
    const char* what;
    int surfaceIndex;
    int clientId;
  };
  // The project holds surfaces 0 to 2, so 3 is the first index past the end, and 2 exists but is
  // of a type the view does not show. No case watches a client.
  const Case cases[] = {
      {"no surface", -1, 0},
      {"past the project's surfaces", 3, 0},
      {"a grid, which is no TIN, plane or road", 2, 0},
  };
  for (const Case& c : cases) {
    ViewTarget target;
    target.surfaceIndex = static_cast<std::int16_t>(c.surfaceIndex);
    target.clientId = c.clientId;
    CSimulationView* view = Open(target);
    // The view still exists here although its target was refused, because the frame closes only
    // when the queue is served.
    ASSERT_NE(view, nullptr) << c.what;
    // Nothing half made stays until the frame's close comes.
    EXPECT_EQ(view->Device(), nullptr) << c.what;
    EXPECT_EQ(view->Scene(), nullptr) << c.what;
    EXPECT_EQ(view->Surface(), nullptr) << c.what;
    EXPECT_EQ(view->LocalMachine(), nullptr) << c.what;
    EXPECT_EQ(view->TimerId(), 0u) << c.what;
    // Serves the queue, which destroys the frame and the view with it. The checks that use the
    // view must therefore come before this line; the pointer is dead afterwards.
    EXPECT_TRUE(FrameClosed()) << c.what;
    EXPECT_TRUE(Messages().empty()) << c.what;
  }
}

TEST_F(SimulationViewTest, AClientTargetWithoutASiteClientClosesTheFrameUnlessSomethingIsSelected)
{
  CSimulationView* view = LookingDown();
  ASSERT_NE(view, nullptr);
  // Client 5 does not exist, as no site client runs. What becomes of the frame then depends only
  // on whether something is selected, and the two halves of the test differ in just that.
  ViewTarget watch;
  watch.surfaceIndex = 0;
  watch.clientId = 5;
  // The bulldozer is selected: the camera stays on it.
  view->SetViewTarget(watch);
  EXPECT_FALSE(FrameClosed());
  EXPECT_FALSE(view->SiteMode());
  EXPECT_EQ(view->Scene()->Camera()->GetSubject(), view->Scene()->LocalMachine());
  // With the free camera and a click at the sky nothing is selected: the target closes the frame.
  Command(view, ID_CAMERA_FREE);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  // Must hold for the second half to mean anything: with the machine still selected the same
  // target would leave the frame open, as above.
  ASSERT_EQ(view->Scene()->Selected(), nullptr);
  view->SetViewTarget(watch);
  EXPECT_TRUE(FrameClosed());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SimulationViewTest, FirstTargetMakesTheDeviceTheTerrainABulldozerAndTheFocusCamera)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Device(), nullptr);
  EXPECT_FALSE(FrameClosed());
  EXPECT_EQ(view->TimerId(), CSimulationView::kTimerId);
  EXPECT_FALSE(view->SiteMode());
  ASSERT_NE(view->Surface(), nullptr);
  EXPECT_EQ(view->Surface()->Type(), geosurf_TIN);
  ASSERT_NE(view->LocalMachine(), nullptr);
  EXPECT_EQ(Kind(view), CString(L"BullDozer"));
  EXPECT_EQ(view->LocalMachine()->Machine()->Name(), CString(L"Local Machine"));
  IrrMachineObject* model = view->Scene()->LocalMachine();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(view->Scene()->Selected(), model);
  EXPECT_EQ(view->Scene()->Camera()->GetObjectType(), kFocusCameraType);
  EXPECT_EQ(view->Scene()->Camera()->GetSubject(), model);
  // The bulldozer stands at the surface's default position: its middle.
  const geo_nee at = Where(view);
  // The TIN runs from 4990 to 5010 north and from 1990 to 2010 east, so its middle is (5000,
  // 2000). The bulldozer's sensor reads exactly the point it stands at, so no reference machine is
  // needed.
  EXPECT_NEAR(at.north, 5000, 1e-6);
  EXPECT_NEAR(at.east, 2000, 1e-6);
  EXPECT_TRUE(Messages().empty());
  // The main frame shows the simulation's tool bar (27) with the view's zoom and camera commands.
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  // WM_IDLEUPDATECMDUI is what MFC sends when the program is idle; sent by hand, it brings the
  // frame's view kind and tool bars up to date before they are checked.
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindSimulation);
  CMFCToolBar* bar = frame->ToolBar(CMainFrame::kindSimulation);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsWindowVisible());
  std::vector<UINT> buttons;
  for (int i = 0; i < bar->GetCount(); ++i)
    buttons.push_back(bar->GetItemID(i));
  // Compared in order, position by position; the zeros are the separators between the groups.
  EXPECT_EQ(buttons, (std::vector<UINT>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, 32777, 32778, 0, 33176,
                                        33175, 33177, 0, ID_APP_ABOUT}));
}

TEST_F(SimulationViewTest, FrameShowsSkyTheProjectedTinOutlineAndTheBulldozerInTheWindow)
{
  CSimulationView* view = LookingDown();
  ASSERT_NE(view, nullptr);
  const FrameCopy& copy = view->Copy();
  CRect client;
  view->GetClientRect(&client);
  // The copy has the size of the client area, pixel for pixel, which lets a copy index and a
  // window coordinate mean the same place further down.
  ASSERT_EQ(copy.Width(), client.Width());
  ASSERT_EQ(copy.Height(), client.Height());

  // The TIN's corners projected by the view's own camera.
  const double corners[4][2] = {{4990, 1990}, {5010, 1990}, {5010, 2010}, {4990, 2010}};
  // The corners go round the square, so quad[i] and quad[(i + 1) % 4] are the ends of one side. In
  // another order the test below would measure against diagonals.
  irr::core::vector2df quad[4];
  for (int i = 0; i < 4; ++i)
    quad[i] = Project(view, Scene(view, corners[i][0], corners[i][1], 10));
  // Signed distance of a pixel centre from the quad's edges (positive inside, either winding).
  auto inside = [&](float x, float y) {
    // Keeps the smallest of the four signed distances. A point inside a convex quad lies on the
    // same side of all its edges, so the result is positive only there, and is then the distance
    // to the nearest edge.
    float least = 1e9f;
    float sign = 0;
    for (int i = 0; i < 4; ++i) {
      const irr::core::vector2df a = quad[i], b = quad[(i + 1) % 4];
      const irr::core::vector2df edge = b - a;
      const float cross = edge.X * (y - a.Y) - edge.Y * (x - a.X);
      // The cross product divided by the edge's length is the distance from the edge's line. With
      // a = (0, 0), b = (10, 0) and the point (5, 3) it is 10 * 3 - 0 * 5 = 30, divided by 10: 3
      // pixels.
      const float d = cross / edge.getLength();
      // The first edge sets which sign counts as inside, so the winding of the projected corners
      // does not matter. A point beyond that edge flips the sign, and then another edge gives the
      // negative value.
      if (sign == 0)
        sign = d >= 0 ? 1.0f : -1.0f;
      least = std::min(least, d * sign);
    }
    return least;
  };
  int inCount = 0, outCount = 0, skyCount = 0;
  for (int y = 0; y < copy.Height(); y += 5)
    for (int x = 0; x < copy.Width(); x += 5) {
      const std::uint32_t c = copy.Bits()[y * copy.Width() + x] & 0xFFFFFF;
      const float d = inside(x + 0.5f, y + 0.5f);
      // Pixels within one pixel of the outline count neither way, since rasterising may give them
      // to either side.
      if (d > 1.0f) {
        ++inCount;
        // The machine stands on the TIN, so its body, blade and tracks are allowed inside the
        // outline besides the sand.
        EXPECT_TRUE(IsSand(c) || IsDozer(c) || IsTracks(c)) << x << "," << y << " " << std::hex << c;
      } else if (d < -1.0f) {
        ++outCount;
        EXPECT_FALSE(IsSand(c)) << x << "," << y;
        skyCount += IsSky(c) ? 1 : 0;
      }
    }
  // Without these two counts the loop would pass with nothing checked, for instance if the outline
  // were projected off the screen. Every fifth pixel in both directions is sampled, so 500 samples
  // stand for about 12500 pixels.
  EXPECT_GT(inCount, 500);
  EXPECT_GT(outCount, 500);
  // This also demands that no part of the machine shows beyond the outline, as such a pixel would
  // count as outside but not as sky.
  EXPECT_EQ(skyCount, outCount) << "outside the TIN there is only sky";

  // The bulldozer where it stands: the middle of its model's parts, projected.
  irr::core::aabbox3df box;
  bool first = true;
  // Walks down the node tree and unites the boxes of all nodes below the root; the root's own box
  // is left out. It is a std::function because a lambda cannot call itself by name.
  std::function<void(irr::scene::ISceneNode*)> grow = [&](irr::scene::ISceneNode* node) {
    for (irr::scene::ISceneNode* child : node->getChildren()) {
      // A node's absolute position is built from its parent's, so parents are updated before their
      // children. The walk goes from the top down and keeps that order.
      child->updateAbsolutePosition();
      const irr::core::aabbox3df b = child->getTransformedBoundingBox();
      // The first box replaces the initial one instead of joining it: Irrlicht's default box
      // reaches from -1 to 1 on each axis and would pull the middle towards the origin.
      if (first)
        box = b;
      else
        box.addInternalBox(b);
      first = false;
      grow(child);
    }
  };
  grow(view->Scene()->LocalMachine()->GetRootNode());
  const irr::core::vector2df centre = Project(view, box.getCenter());
  const irr::core::vector2df dozer = Centre(view, IsDozer);
  // The two middles are not the same quantity: one is the mean of the yellow pixels that can be
  // seen, the other the middle of a box round all parts, tracks included. Hence the 12 pixels of
  // tolerance.
  EXPECT_NEAR(dozer.X, centre.X, 12);
  EXPECT_NEAR(dozer.Y, centre.Y, 12);
  EXPECT_GT(Count(view, IsDozer), 200);

  // The window holds the copied frame.
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{copy.Width() / 2, copy.Height() / 2},
                             std::pair{copy.Width() - 3, copy.Height() - 3}})
    EXPECT_EQ(Pixel(view, x, y), copy.Bits()[y * copy.Width() + x] & 0xFFFFFF) << x << "," << y;
}

TEST_F(SimulationViewTest, WheelZoomsByWholeNotchesAndGrowsTheTerrain)
{
  CSimulationView* view = LookingDown();
  ASSERT_NE(view, nullptr);
  // ZoomStep is read from the focus camera, which is the one active after the first target.
  auto* camera = dynamic_cast<IrrFocusCameraObject*>(view->Scene()->Camera());
  ASSERT_NE(camera, nullptr);
  const int before = Count(view, IsSand);
  struct Case {
    // Signed, because turning the wheel back gives a negative value. The cast to WORD keeps its
    // bits in the high half of wParam, where the message carries them.
    short delta;
    int step;
  };
  // A turn of less than a notch does nothing; each notch is a step, either way.
  const Case cases[] = {{60, 0}, {-119, 0}, {240, 2}, {-120, 1}, {360, 4}};
  // The cases build on each other, as the camera is not reset between them. A notch is 120: 60 and
  // -119 give 0, 240 adds 2, -120 takes 1 away (1), and 360 adds 3 (4). Remainders are not carried
  // over: 60 - 119 + 240 = 181 would be only one notch at the third case, where 2 is expected.
  for (const Case& c : cases) {
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0);
    EXPECT_EQ(camera->ZoomStep(), c.step) << c.delta;
  }
  view->RenderFrame();
  // At step 4 the sand must cover more than half as many pixels again as before the zoom.
  EXPECT_GT(Count(view, IsSand), before * 3 / 2);
}

TEST_F(SimulationViewTest, MoveMachineHereMovesTheModelToThePickedGround)
{
  CSimulationView* view = LookingDown();
  ASSERT_NE(view, nullptr);
  // The free camera stays where it is, so the model moves across the picture.
  Command(view, ID_CAMERA_FREE);
  ASSERT_EQ(view->Scene()->Camera()->GetObjectType(), kFreeCameraType);
  // Drawn again after the change of camera, so that `from` is measured in a frame of the same
  // camera as `to`.
  view->RenderFrame();
  const irr::core::vector2df from = Centre(view, IsDozer);
  // A point 6 m south and 6 m west of the machine, still 4 m inside the TIN's edges, so the pick
  // hits ground.
  const irr::core::vector2df target = Project(view, Scene(view, 4994, 1994, 10));
  // Cutting to whole pixels moves the pick a little off the projected point, which the 0.2 m
  // tolerance below allows for.
  const CPoint at(static_cast<int>(target.X), static_cast<int>(target.Y));

  CMenu menu;
  // Must come before the command: building the menu makes the pick at this pixel, and the command
  // carries no position of its own.
  ASSERT_TRUE(view->BuildContextMenu(menu, at));
  const std::vector<MenuItem> items = Items(menu.m_hMenu);
  menu.DestroyMenu();
  ASSERT_GE(items.size(), 3u);
  // Entry 0 is the title and entry 1 a separator, so the first command of the terrain menu is
  // entry 2.
  EXPECT_EQ(items[2].id, static_cast<UINT>(ID_SIM_MOVE_MACHINE_HERE));
  Command(view, ID_SIM_MOVE_MACHINE_HERE);
  const geo_nee moved = Where(view);
  EXPECT_NEAR(moved.north, 4994, 0.2);
  EXPECT_NEAR(moved.east, 1994, 0.2);

  view->RenderFrame();
  const irr::core::vector2df to = Centre(view, IsDozer);
  // The model's middle stands above the picked point, by far nearer to it than before.
  EXPECT_GT((to - from).getLength(), 40.0f);
  // The middle of the yellow pixels lies above the ground point the machine stands on, so it never
  // meets the target exactly. At most 35% of the first distance may remain: from 200 pixels away,
  // the new middle must be within 70.
  EXPECT_LT((to - target).getLength(), 0.35f * (from - target).getLength());
}

TEST_F(SimulationViewTest, ContextMenusFollowWhatThePickHit)
{
  CSimulationView* view = LookingDown();
  ASSERT_NE(view, nullptr);
  // 8 m north and 8 m west of the middle, clear of the machine and 2 m inside the edges.
  const irr::core::vector2df ground = Project(view, Scene(view, 5008, 1992, 10));
  // Taken from the drawn pixels and not from a projection, so that the click falls on the part of
  // the machine that can be seen.
  const irr::core::vector2df dozer = Centre(view, IsDozer);
  struct Case {
    const char* what;
    CPoint at;
    std::vector<std::wstring> texts;
  };
  const Case cases[] = {
      {"sky", CPoint(2, 2), {L"Sky:", L"", L"View sky"}},
      {"terrain",
       CPoint(static_cast<int>(ground.X), static_cast<int>(ground.Y)),
       {L"Terrain:", L"", L"Move machine here", L"", L"Focus camera here", L"", L"Wireframe", L"Contours",
        L"Textured", L"", L"Theme"}},
      {"machine",
       CPoint(static_cast<int>(dozer.X), static_cast<int>(dozer.Y)),
       {L"Local Machine:", L"", L"Fixed Camera", L"Free Camera"}},
  };
  for (const Case& c : cases) {
    CMenu menu;
    ASSERT_TRUE(view->BuildContextMenu(menu, c.at)) << c.what;
    const std::vector<MenuItem> items = Items(menu.m_hMenu);
    std::vector<std::wstring> texts;
    for (const MenuItem& item : items)
      texts.push_back(item.text);
    EXPECT_EQ(texts, c.texts) << c.what;
    EXPECT_TRUE(items[0].state & MF_GRAYED) << c.what;
    if (std::string(c.what) == "sky") {
      EXPECT_TRUE(items[2].state & MF_CHECKED);
    }
    if (std::string(c.what) == "terrain") {
      // The themes in the context menu's order, the current one (sand) checked.
      HMENU themes = ::GetSubMenu(menu.m_hMenu, 10);
      std::vector<std::wstring> names;
      for (const MenuItem& item : Items(themes)) {
        names.push_back(item.text);
        EXPECT_EQ((item.state & MF_CHECKED) != 0, item.id == static_cast<UINT>(ID_SIM_THEME_SAND)) << item.id;
      }
      EXPECT_EQ(names, (std::vector<std::wstring>{L"Grass", L"Gravel", L"Sand", L"Bitumen", L"Rock 1",
                                                  L"Rock 2", L"Dirt 1", L"Dirt 2", L"Snow"}));
    }
    // Destroys the submenu too, so the handle in `themes` must not be used after this.
    menu.DestroyMenu();
  }
}

namespace {

// What a command's update handler reported. `checked` stays -1 when the handler never set a check
// mark, which keeps that apart from 0, unchecked.
struct CommandState {
  bool enabled;
  int checked;
};

CommandState StateOf(CSimulationView* view, UINT id)
{
  // Stands in for a menu entry or button. The overrides only record and do not call the base
  // class, whose versions act on a real menu or control, and there is none here.
  struct Ui : CCmdUI {
    BOOL enabled = FALSE;
    int checked = -1;
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
  } ui;
  ui.m_nID = id;
  // FALSE keeps MFC from disabling a command that has no handler. As `enabled` starts FALSE, it
  // becomes true only if a handler calls Enable with TRUE.
  ui.DoUpdate(view, FALSE);
  return {ui.enabled != FALSE, ui.checked};
}

} // namespace

TEST_F(SimulationViewTest, DisplayCommandsToggleTheirFlagsAndCheckMarks)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  TerrainSceneNode* node = view->Scene()->Terrain()->node;
  ASSERT_NE(node, nullptr);
  // As loaded: sand, textured, contours on, no wireframe, the sky shown.
  struct Case {
    const char* what;
    UINT command;
    // Reads the state from the scene each time it is called, so the same function serves before
    // and after the command.
    std::function<bool()> flag;
    bool before;
  };
  const Case cases[] = {
      {"sky", ID_SIM_VIEW_SKY, [&] { return view->Scene()->Sky()->GetRootNode()->isVisible(); }, true},
      {"wireframe", ID_SIM_VIEW_WIREFRAME, [&] { return node->WireframeVisible; }, false},
      {"contours", ID_SIM_VIEW_CONTOURS, [&] { return node->ContoursVisible; }, true},
      {"textured", ID_SIM_VIEW_TEXTURED, [&] { return node->SurfaceVisible; }, true},
  };
  // Each command is sent twice, so each case ends in the state it began with. The cases stay
  // independent, and the theme checks below find the surface textured.
  for (const Case& c : cases) {
    EXPECT_EQ(c.flag(), c.before) << c.what;
    EXPECT_EQ(StateOf(view, c.command).checked, c.before ? 1 : 0) << c.what;
    Command(view, c.command);
    EXPECT_EQ(c.flag(), !c.before) << c.what;
    EXPECT_EQ(StateOf(view, c.command).checked, c.before ? 0 : 1) << c.what;
    Command(view, c.command);
    EXPECT_EQ(c.flag(), c.before) << c.what;
  }
  // Themes: the current one checked; another chosen; none while the surface is untextured.
  EXPECT_EQ(StateOf(view, ID_SIM_THEME_SAND).checked, 1);
  EXPECT_EQ(StateOf(view, ID_SIM_THEME_SNOW).checked, 0);
  Command(view, ID_SIM_THEME_SNOW);
  EXPECT_EQ(view->Scene()->Terrain()->theme, 8);
  EXPECT_TRUE(node->SurfaceVisible);
  EXPECT_EQ(StateOf(view, ID_SIM_THEME_SNOW).checked, 1);
  // Turns the texture off and leaves it off, which the next three checks need.
  Command(view, ID_SIM_VIEW_TEXTURED);
  EXPECT_FALSE(StateOf(view, ID_SIM_THEME_GRASS).enabled);
  // Sent although it is disabled; the theme must stay 8, the value the snow command set.
  Command(view, ID_SIM_THEME_GRASS);
  EXPECT_EQ(view->Scene()->Terrain()->theme, 8) << "no theme while untextured";

  // Zoom follows the fixed and focus cameras; the camera kinds follow the scene's choices.
  EXPECT_TRUE(StateOf(view, ID_MENU_ZOOM_IN).enabled);
  // Disabled because it would change nothing; the fixed and free cameras can still be chosen.
  EXPECT_FALSE(StateOf(view, ID_CAMERA_FOCUS).enabled) << "the focus camera is on the selection";
  EXPECT_TRUE(StateOf(view, ID_CAMERA_FIXED).enabled);
  EXPECT_TRUE(StateOf(view, ID_CAMERA_FREE).enabled);
  Command(view, ID_CAMERA_FIXED);
  EXPECT_EQ(view->Scene()->Camera()->GetObjectType(), kFixedCameraType);
  EXPECT_EQ(view->Scene()->Camera()->GetSubject(), view->Scene()->LocalMachine());
  Command(view, ID_CAMERA_FREE);
  EXPECT_FALSE(StateOf(view, ID_MENU_ZOOM_OUT).enabled) << "the free camera does not zoom";
}

TEST_F(SimulationViewTest, FocusCameraHereCirclesThePickedGround)
{
  CSimulationView* view = LookingDown();
  ASSERT_NE(view, nullptr);
  const irr::core::vector2df ground = Project(view, Scene(view, 5008, 1992, 10));
  CMenu menu;
  // Building the menu picks the ground at that pixel, and the focus command below uses that pick.
  ASSERT_TRUE(view->BuildContextMenu(menu, CPoint(static_cast<int>(ground.X), static_cast<int>(ground.Y))));
  menu.DestroyMenu();
  Command(view, ID_SIM_FOCUS_CAMERA_HERE);
  IrrCameraObject* camera = view->Scene()->Camera();
  ASSERT_EQ(camera->GetObjectType(), kFocusCameraType);
  // The camera now circles a point of the terrain and no longer the machine.
  EXPECT_EQ(camera->GetSubject(), view->Scene()->Terrain());
  ASSERT_NE(view->Scene()->Terrain()->focalPoint, nullptr);
  const irr::core::vector3df at = view->Scene()->Terrain()->focalPoint->GetPosition();
  const irr::core::vector3df expected = Scene(view, 5008, 1992, 10);
  // X and Z are the horizontal axes in the scene and Y is up. The click on a whole pixel shifts
  // the point sideways, but on level ground not in height, so Y has the tighter tolerance.
  EXPECT_NEAR(at.X, expected.X, 0.2f);
  EXPECT_NEAR(at.Z, expected.Z, 0.2f);
  EXPECT_NEAR(at.Y, expected.Y, 0.05f);
}

// The view's terrain is a copy of the project's TIN: while the project shows its contours, the
// copy has them too, each contour segment a line of the terrain.
TEST_F(SimulationViewTest, TheTerrainHasTheContoursTheProjectShows)
{
  // The file is already open, so MFC returns the existing document and does not load a second one.
  // The changes below therefore reach the same project the view will take its surface from.
  auto* doc = dynamic_cast<CQJ3Doc*>(AfxGetDocManager()->OpenDocumentFile(Wide(Folder() / "sim.qj3")));
  ASSERT_NE(doc, nullptr);
  CGeoTIN* tin = doc->Project()->Tin(0);
  ASSERT_NE(tin, nullptr);
  // Rising 8 m to the east across the square.
  const double corners[] = {1990, 4990, 10, 1990, 5010, 10, 2010, 5010, 18, 2010, 4990, 18};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  // The new shape, the interval, the flag and the contours must all be in place before the view
  // opens, as the view copies the TIN when it gets its target.
  ASSERT_TRUE(tin->SetTINData(corners, 4, triangles, 2, nullptr, 0, nullptr, nullptr, nullptr));
  doc->m_dContourInterval = 1.0;
  doc->m_nPlanDrawFlags |= 0x00100000; // contours shown
  doc->BuildProjectContours();
  const std::uint32_t segments = tin->NumberOfContourSegments();
  // With no segments the comparison at the end would be 0 with 0 and prove nothing.
  ASSERT_GT(segments, 0u);
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  TerrainSceneNode* node = view->Scene()->Terrain()->node;
  ASSERT_NE(node, nullptr);
  std::size_t vertices = 0;
  node->Tree().ForEachLeaf([&](const TerrainTree::Node& leaf) {
    for (const auto& mesh : leaf.LineMeshes)
      vertices += mesh->Vertices.size();
  });
  // Each segment brings two vertices of its own, none shared with the next one. The equality also
  // shows that the tree neither drops a segment nor stores one in two leaves.
  EXPECT_EQ(vertices, 2u * segments);
  EXPECT_TRUE(node->ContoursVisible);
}

TEST_F(SimulationViewTest, ContoursAreOnlyOfferedForATin)
{
  ViewTarget target;
  target.surfaceIndex = 1; // the plane
  CSimulationView* view = Open(target);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Device(), nullptr);
  EXPECT_EQ(view->Surface()->Type(), geosurf_Plane);
  EXPECT_FALSE(Enabled(view, ID_SIM_VIEW_CONTOURS));
  EXPECT_TRUE(Enabled(view, ID_SIM_VIEW_WIREFRAME));
  // LookingDown always opens the TIN, so the camera is turned here for the plane.
  Drag(view, 200, 100, 550);
  view->RenderFrame();
  // The ground beside the bulldozer.
  const geo_nee at = Where(view);
  // Measured from where the machine stands, because the plane has no perimeter to choose a point
  // from. 5 m north and east of it is clear of the model.
  const irr::core::vector2df ground = Project(view, Scene(view, at.north + 5, at.east + 5, at.elev));
  CMenu menu;
  ASSERT_TRUE(view->BuildContextMenu(menu, CPoint(static_cast<int>(ground.X), static_cast<int>(ground.Y))));
  std::vector<std::wstring> texts;
  for (const MenuItem& item : Items(menu.m_hMenu))
    texts.push_back(item.text);
  menu.DestroyMenu();
  // Stops the test before texts[0] is read from an empty list.
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], L"Terrain:");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), L"Contours"), 0);
}

TEST_F(SimulationViewTest, WithTheSkyHiddenEachFrameStartsBlack)
{
  CSimulationView* view = LookingDown();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(IsSky(Pixel(view, 2, 2)));
  Command(view, ID_SIM_VIEW_SKY);
  view->RenderFrame();
  // Exactly 0 and not merely dark: without clearing, the sky of the frame before would still be
  // there.
  EXPECT_EQ(Pixel(view, 2, 2), 0u);
  // Shows that the scene is still drawn and only the background is black.
  EXPECT_TRUE(IsSand(Pixel(view, view->Copy().Width() / 2, view->Copy().Height() - 10)) ||
              IsDozer(Pixel(view, view->Copy().Width() / 2, view->Copy().Height() - 10)));
  Command(view, ID_SIM_VIEW_SKY);
  view->RenderFrame();
  EXPECT_TRUE(IsSky(Pixel(view, 2, 2)));
}

TEST_F(SimulationViewTest, APickNeedsTheButtonReleasedWhereItWentDown)
{
  CSimulationView* view = LookingDown();
  ASSERT_NE(view, nullptr);
  Command(view, ID_CAMERA_FREE);
  IrrObject* model = view->Scene()->LocalMachine();
  ASSERT_EQ(view->Scene()->Selected(), model);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  // One pixel to the right of the press. This is enough to make it no pick, so the selection must
  // stay.
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 2));
  EXPECT_EQ(view->Scene()->Selected(), model) << "released elsewhere: no pick";
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(view->Scene()->Selected(), nullptr) << "the sky selects nothing";
}

TEST_F(SimulationViewTest, KeysInTheViewNeverReachTheAccelerators)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  MSG key{view->m_hWnd, WM_KEYDOWN, 'E', 1, 0, {}};
  // TRUE ends MFC's walk from the view up through its parent windows, so the frame never gets to
  // translate the key as an accelerator. Only the key-down message is held back; the WM_CHAR below
  // passes.
  EXPECT_TRUE(view->PreTranslateMessage(&key));
  MSG other{view->m_hWnd, WM_CHAR, 'E', 1, 0, {}};
  EXPECT_FALSE(view->PreTranslateMessage(&other));
}

TEST_F(SimulationViewTest, MachineKindsTheFactoryLacksAreDisabledAndAChangeKeepsThePlace)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  struct Case {
    UINT id;
    bool registered;
  };
  const Case cases[] = {
      {ID_SIM_MACHINE_BULLDOZER, true},    {ID_SIM_MACHINE_MOTOR_GRADER, true},
      {ID_SIM_MACHINE_EXCAVATOR, true},    {ID_SIM_MACHINE_LIGHT_TRUCK, true},
      {ID_SIM_MACHINE_WHEEL_LOADER, true}, {ID_SIM_MACHINE_RANGE_POLE, true},
      {ID_SIM_MACHINE_SNOW_GROOMER, true}, {ID_SIM_MACHINE_ASPHALT_PAVER, true},
      {ID_SIM_MACHINE_COMPACTOR, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Enabled(view, c.id), c.registered) << c.id;

  // The kind already loaded: nothing new.
  CVirtualMachine* dozer = view->LocalMachine();
  Command(view, ID_SIM_MACHINE_BULLDOZER);
  // The same object, not just the same kind: a machine built anew would lose its state.
  EXPECT_EQ(view->LocalMachine(), dozer);

  // Moved, then changed: the new kind stands where the old one stood.
  ViewTarget point;
  point.surfaceIndex = 0;
  // Away from the middle, so that keeping the place can be told from falling back to the default
  // position.
  point.point = {5006, 2003, 0};
  view->SetViewTarget(point);
  Command(view, ID_SIM_MACHINE_EXCAVATOR);
  // Serves the queue as well, so a close the command might have posted takes effect here, before
  // the view is used again.
  ASSERT_FALSE(FrameClosed());
  EXPECT_EQ(Kind(view), CString(L"Excavator"));
  EXPECT_EQ(view->Scene()->LocalMachine()->GetObjectType(), kExcavatorType);
  const geo_nee at = Where(view);
  // The sensor sits differently on each kind, so the expected reading is that of an excavator put
  // at the same point, not the point itself.
  const geo_nee expected = PlacedAt(L"Excavator", 5006, 2003);
  EXPECT_NEAR(at.north, expected.north, 1e-6);
  EXPECT_NEAR(at.east, expected.east, 1e-6);

  // A wheel loader's bucket and boom pivot.
  Command(view, ID_SIM_MACHINE_WHEEL_LOADER);
  ASSERT_EQ(Kind(view), CString(L"Wheel Loader"));
  EXPECT_DOUBLE_EQ(view->LocalMachine()->Machine()->Implement()->Width(), 2.4);

  // The motor grader is the factory's own, with the blade the view gives it.
  Command(view, ID_SIM_MACHINE_MOTOR_GRADER);
  ASSERT_EQ(Kind(view), CString(L"Motor Grader"));
  EXPECT_NE(dynamic_cast<CMotorGrader*>(view->LocalMachine()->Machine()), nullptr);
  EXPECT_DOUBLE_EQ(view->LocalMachine()->Machine()->Implement()->Width(), 4.2);
  ASSERT_NE(view->Scene()->LocalMachine(), nullptr);

  // The soil compactor, drawn as the scene's compactor.
  Command(view, ID_SIM_MACHINE_COMPACTOR);
  ASSERT_EQ(Kind(view), CString(L"Compactor"));
  EXPECT_NE(dynamic_cast<CCompactor*>(view->LocalMachine()->Machine()), nullptr);
  ASSERT_NE(view->Scene()->LocalMachine(), nullptr);
  EXPECT_EQ(view->Scene()->LocalMachine()->GetObjectType(), kCompactorType);

  // The asphalt paver, the factory's own class, drawn as the scene's asphalt paver.
  Command(view, ID_SIM_MACHINE_ASPHALT_PAVER);
  ASSERT_EQ(Kind(view), CString(L"Asphalt Paver"));
  EXPECT_NE(dynamic_cast<CAsphaltPaver*>(view->LocalMachine()->Machine()), nullptr);
  ASSERT_NE(view->Scene()->LocalMachine(), nullptr);
  EXPECT_EQ(view->Scene()->LocalMachine()->GetObjectType(), kAsphaltPaverType);
}

TEST_F(SimulationViewTest, ThePickUpTruckCommandPutsALightTruckWhereTheLastKindStood)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  ViewTarget point;
  point.surfaceIndex = 0;
  point.point = {5004, 2001, 0};
  view->SetViewTarget(point);
  ASSERT_TRUE(Enabled(view, ID_SIM_MACHINE_LIGHT_TRUCK));
  Command(view, ID_SIM_MACHINE_LIGHT_TRUCK);
  ASSERT_FALSE(FrameClosed());
  EXPECT_EQ(Kind(view), CString(L"Light Truck"));
  EXPECT_NE(dynamic_cast<CLightTruck*>(view->LocalMachine()->Machine()), nullptr);
  ASSERT_NE(view->Scene()->LocalMachine(), nullptr);
  EXPECT_EQ(view->Scene()->LocalMachine()->GetObjectType(), kLightTruckType);
  const geo_nee at = Where(view);
  // As (5004, 2001) is not the middle, a truck put at the default position would fail here.
  const geo_nee expected = PlacedAt(L"Light Truck", 5004, 2001);
  EXPECT_NEAR(at.north, expected.north, 1e-6);
  EXPECT_NEAR(at.east, expected.east, 1e-6);
}

TEST_F(SimulationViewTest, ALogThatCannotBePlayedRestoresTheKindAtTheDefaultPosition)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  Command(view, ID_SIM_MACHINE_EXCAVATOR);
  ViewTarget point;
  point.surfaceIndex = 0;
  point.point = {5006, 2003, 0};
  view->SetViewTarget(point);
  // Two ways to fail: a file that does not exist, and one that opens but holds no log. Both run on
  // the same view, so the second also shows that it still works after the first.
  for (const char* name : {"missing.ml3", "not-a-log.ml3"}) {
    const std::filesystem::path log = Folder() / name;
    // The unnamed stream is destroyed at the end of the statement, so the text is written and the
    // file closed before playback tries to open it.
    if (std::string(name) == "not-a-log.ml3")
      std::ofstream(log) << "no machine log";
    view->StartPlayback(Wide(log));
    ASSERT_FALSE(FrameClosed()) << name;
    EXPECT_EQ(Kind(view), CString(L"Excavator")) << name;
    EXPECT_FALSE(view->LocalMachine()->Machine()->SimulatorInPlaybackMode()) << name;
    const geo_nee at = Where(view);
    // The excavator was moved to (5006, 2003) before the first attempt, so this shows that a
    // failed playback makes a new machine and does not leave the old one where it was.
    const geo_nee expected = PlacedAt(L"Excavator", 5000, 2000); // the surface's default position
    EXPECT_NEAR(at.north, expected.north, 1e-6) << name;
    EXPECT_NEAR(at.east, expected.east, 1e-6) << name;
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(Enabled(view, ID_SIM_STOP_PLAYBACK));
  EXPECT_TRUE(Enabled(view, ID_SIM_PLAYBACK));
}

TEST_F(SimulationViewTest, APlayedLogDrivesItsOwnMachineUntilStoppedWhichGivesAFreshOneOfItsKind)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  Command(view, ID_SIM_MACHINE_EXCAVATOR);
  // A bulldozer's log: its machine in the head, three positions a second apart.
  const std::filesystem::path path = Folder() / "dozer.ml3";
  {
    XMLMachine header;
    header.Type = L"BullDozer";
    header.Name = L"Logged dozer";
    std::unique_ptr<CVirtualMachine> logged(CMachineFactory::Instance()->CreateVirtualMachine(header));
    ASSERT_NE(logged, nullptr);
    CMachinePositionLogFile log;
    ASSERT_TRUE(log.Open(Wide(path), CFile::modeCreate | CFile::modeReadWrite));
    // Written before the positions: the head names the machine that playback has to create.
    ASSERT_TRUE(log.SetMachineInfo(logged->Machine()));
    for (int i = 0; i < 3; ++i) {
      mblog_Position at;
      // In milliseconds: with i = 0, 1, 2 the positions are 1000 apart, and the easting goes from
      // 2002 to 2004. The log object goes out of scope at the end of this block, so the file is
      // closed before it is played.
      at.time = 1700000000000ull + 1000ull * i;
      at.northing = 5004;
      at.easting = 2002 + i;
      at.elevation = 10;
      ASSERT_EQ(log.WritePosition(at, logged->Machine()), 1);
    }
  }
  view->StartPlayback(Wide(path));
  ASSERT_FALSE(FrameClosed());
  ASSERT_NE(view->LocalMachine(), nullptr);
  EXPECT_EQ(Kind(view), CString(L"BullDozer")) << "the log's machine, not the excavator";
  EXPECT_TRUE(view->LocalMachine()->Machine()->SimulatorInPlaybackMode());
  EXPECT_EQ(view->Scene()->LocalMachine()->GetObjectType(), kBullDozerType);
  EXPECT_TRUE(Enabled(view, ID_SIM_STOP_PLAYBACK));
  EXPECT_FALSE(Enabled(view, ID_SIM_MACHINE_EXCAVATOR)) << "no kind change while a log plays";
  CMenu menu;
  ASSERT_TRUE(view->BuildContextMenu(menu, CPoint(view->Copy().Width() / 2, 5)));
  menu.DestroyMenu();
  view->RenderFrame(); // the tick while the log plays leaves the simulator alone

  Command(view, ID_SIM_STOP_PLAYBACK);
  ASSERT_FALSE(FrameClosed());
  // The kind comes from the log's machine, not from the excavator that was there before playback
  // began.
  EXPECT_EQ(Kind(view), CString(L"BullDozer"));
  EXPECT_FALSE(view->LocalMachine()->Machine()->SimulatorInPlaybackMode());
  EXPECT_FALSE(Enabled(view, ID_SIM_STOP_PLAYBACK));
  EXPECT_TRUE(Enabled(view, ID_SIM_MACHINE_EXCAVATOR));
  const geo_nee at = Where(view);
  // The log ended elsewhere, at north 5004, so reading the middle shows that the machine is new
  // and not the played one left standing.
  const geo_nee expected = PlacedAt(L"BullDozer", 5000, 2000); // the surface's default position
  EXPECT_NEAR(at.north, expected.north, 1e-6);
  EXPECT_NEAR(at.east, expected.east, 1e-6);
}

TEST_F(SimulationViewTest, ANewSurfaceRebuildsTheSceneWithABulldozer)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  Command(view, ID_SIM_MACHINE_EXCAVATOR);
  // Kept to show that the same surface index leaves the device alone. The excavator chosen before
  // serves the same end: it survives the first target, and only the rebuild replaces it with a
  // bulldozer.
  irr::IrrlichtDevice* first = view->Device();
  ViewTarget same;
  same.surfaceIndex = 0;
  view->SetViewTarget(same);
  EXPECT_EQ(view->Device(), first) << "the same surface keeps the scene";
  EXPECT_EQ(Kind(view), CString(L"Excavator"));
  ViewTarget plane;
  plane.surfaceIndex = 1;
  view->SetViewTarget(plane);
  ASSERT_FALSE(FrameClosed());
  EXPECT_EQ(view->Surface()->Type(), geosurf_Plane);
  EXPECT_EQ(Kind(view), CString(L"BullDozer"));
  EXPECT_EQ(view->TimerId(), CSimulationView::kTimerId);
}

TEST_F(SimulationViewTest, APointTargetMovesTheLocalMachineAndNoPointMovesNothing)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  struct Case {
    double north, east;
    double expectNorth, expectEast;
  };
  // The cases follow on from each other. (0, 0) means no point, so the machine stays at (5007,
  // 1995). One coordinate other than 0 is enough: (0, 2004) is a point although its north is 0,
  // and the machine goes there even though it lies far off the TIN.
  const Case cases[] = {{5007, 1995, 5007, 1995}, {0, 0, 5007, 1995}, {0, 2004, 0, 2004}};
  for (const Case& c : cases) {
    ViewTarget target;
    target.surfaceIndex = 0;
    target.point = {c.north, c.east, 0};
    view->SetViewTarget(target);
    const geo_nee at = Where(view);
    EXPECT_NEAR(at.north, c.expectNorth, 1e-6) << c.north << "," << c.east;
    EXPECT_NEAR(at.east, c.expectEast, 1e-6) << c.north << "," << c.east;
  }
}

TEST_F(SimulationViewTest, TheTimerDrawsFramesIntoTheWindow)
{
  // Set before the view opens, so that it holds when the first target starts the timer. TearDown
  // puts the saved period back.
  CSimulationView::TimerPeriod() = 1;
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  // Open serves the queue only before it sets the target, so no tick can have come yet.
  ASSERT_EQ(view->Copy().Width(), 0) << "nothing drawn before a tick";
  // Served until the first tick has drawn (the timer comes when the queue is empty).
  for (int i = 0; i < 1000000 && view->Copy().Width() == 0; ++i) {
    MSG m;
    // PeekMessage returns at once when the queue is empty, so the loop polls. Its limit makes a
    // timer that never fires a failed check and not a hang.
    if (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
  }
  EXPECT_GT(view->Copy().Width(), 0);
}

TEST_F(SimulationViewTest, AViewMadeSmallDrawsOnceGrownPastItsFirstSize)
{
  // Done by hand and not through Open, which maximises the frame before the target is set. Here
  // the device must be made while the window is small.
  CView* opened = OpenViewOfRow(6, 0, nullptr);
  auto* view = dynamic_cast<CSimulationView*>(opened);
  ASSERT_NE(view, nullptr);
  CFrameWnd* child = view->GetParentFrame();
  child->ShowWindow(SW_RESTORE);
  child->MoveWindow(0, 0, 300, 200);
  velmora::test::PumpMessages();
  ViewTarget target;
  target.surfaceIndex = 0;
  view->SetViewTarget(target);
  ASSERT_NE(view->Device(), nullptr);
  view->RenderFrame();
  child->ShowWindow(SW_SHOWMAXIMIZED);
  velmora::test::PumpMessages();
  CRect client;
  view->GetClientRect(&client);
  // Makes sure that the window really outgrew its first size of at most 300 pixels; otherwise the
  // checks below would prove nothing.
  ASSERT_GT(client.Width(), 600);
  view->RenderFrame();
  EXPECT_EQ(view->Copy().Width(), client.Width());
  EXPECT_EQ(view->Copy().Height(), client.Height());
  // This corner lies outside the area the first frame covered, so a picture there means that the
  // whole new area is drawn.
  EXPECT_TRUE(IsSky(Pixel(view, client.Width() - 3, 2)) || IsSand(Pixel(view, client.Width() - 3, 2)));
}

TEST_F(SimulationViewTest, TheBackBufferFollowsTheClientAreaInEvenSizes)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  CFrameWnd* frame = view->GetParentFrame();
  frame->ShowWindow(SW_RESTORE);
  // These are outer sizes of the frame window. The client area is what remains inside the borders,
  // so the expected values are computed from the client rectangle and not from w and h.
  for (const auto& [w, h] : {std::pair{401, 301}, std::pair{640, 480}, std::pair{333, 222}}) {
    frame->MoveWindow(0, 0, w, h);
    velmora::test::PumpMessages();
    CRect client;
    view->GetClientRect(&client);
    const irr::core::dimension2du size = view->Device()->getVideoDriver()->getScreenSize();
    EXPECT_EQ(static_cast<int>(size.Width), FrameCopy::EvenSize(client.Width())) << w;
    EXPECT_EQ(static_cast<int>(size.Height), FrameCopy::EvenSize(client.Height())) << h;
    EXPECT_EQ(size.Width % 2, 0u);
    // Checked before the next frame is drawn: the resize only marks the camera's aspect ratio as
    // out of date.
    EXPECT_TRUE(view->Scene()->Camera()->AspectPending());
    view->RenderFrame();
    // The copy has the exact client size even where that is odd and the back buffer's differs from
    // it.
    EXPECT_EQ(view->Copy().Width(), client.Width());
    EXPECT_EQ(view->Copy().Height(), client.Height());
  }
}

} // namespace simulation_test
