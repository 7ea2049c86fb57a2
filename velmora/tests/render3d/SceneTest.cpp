// The scene: its content archive and sky, the terrain it builds from a surface (sand, yellow
// contours, green wire), picking on the ground and at the sky, the switching of cameras, the
// grid point of a scene point, and the engine references it holds and gives back.
#include "HeadlessDevice.h"
#include "SceneTestSupport.h"

#include "velmora/render3d/IrrCameraObject.h"
#include "velmora/render3d/IrrScene.h"
#include "velmora/render3d/IrrSkyObject.h"
#include "velmora/render3d/IrrTerrainObject.h"
#include "velmora/render3d/TerrainSceneNode.h"
#include "velmora/resources/render3d/ArchiveContent.h"

#include "testsupport/TempFolder.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

using namespace qelv_3d_render;
using irr::core::vector3df;
using render3dtest::PointValues;
using render3dtest::TestSubject;

constexpr irr::u32 kSand = render3d_content::kThemeTextures[kSandTheme].rgb;
constexpr irr::u32 kGrass = render3d_content::kThemeTextures[0].rgb;

// An archive made by the tool without some of its textures, in a folder of the test's own.
class PartialArchive {
public:
  explicit PartialArchive(std::vector<std::string> omitted) : m_folder("render3d-partial")
  {
    std::vector<std::string> arguments;
    for (const std::string& name : omitted) {
      arguments.push_back("--omit");
      arguments.push_back(name);
    }
    arguments.push_back((m_folder.Path() / IrrScene::kArchiveName).string());
    arguments.push_back((m_folder.Path() / "no-content").string());
    EXPECT_EQ(render3dtest::RunArchiveTool(arguments), 0);
  }
  const std::filesystem::path& Folder() const { return m_folder.Path(); }

private:
  testsupport::TempFolder m_folder;
};

class SceneTest : public ::testing::Test {
protected:
  void TearDown() override { scene.Shutdown(); }

  // A level square terrain, 20 m a side about (north 5000, east 2000), at 10.37 m.
  void BuildSquare()
  {
    surface = render3dtest::FlatSquare(4990, 1990, 5010, 2010, 10.37);
    ASSERT_TRUE(scene.SetTerrainSurface(surface.get()));
  }

  // Puts a free camera at `at` turned by pitch and yaw, and draws a frame.
  void LookFrom(const vector3df& at, float pitch, float yaw)
  {
    ASSERT_TRUE(scene.SetCamera(kFreeCameraType, nullptr));
    scene.Camera()->Node()->setPosition(at);
    scene.Camera()->SetPitchYaw(pitch, yaw);
    Draw();
  }

  void Draw()
  {
    scene.Update();
    dev.Driver()->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    scene.Render();
    dev.Driver()->endScene();
  }

  // Where a scene point lands on the screen, by the active camera's matrices.
  irr::core::position2di Project(const vector3df& point) const
  {
    irr::scene::ICameraSceneNode* camera = scene.Camera()->Node();
    irr::core::matrix4 clip = camera->getProjectionMatrix() * camera->getViewMatrix();
    irr::f32 v[4] = {point.X, point.Y, point.Z, 1.0f};
    clip.multiplyWith1x4Matrix(v);
    const irr::core::dimension2du size = dev.Size();
    return {static_cast<int>(std::lround((v[0] / v[3] + 1) * 0.5f * size.Width)),
            static_cast<int>(std::lround((1 - v[1] / v[3]) * 0.5f * size.Height))};
  }

  render3dtest::HeadlessDevice dev{320, 240};
  std::unique_ptr<render3dtest::ProgramFolder> folder =
      std::make_unique<render3dtest::ProgramFolder>(render3dtest::ArchiveFolder());
  std::unique_ptr<CGeoSurface> surface;
  IrrScene scene;
};

TEST_F(SceneTest, InitFailsWithoutTheArchiveOrASkyTexture)
{
  testsupport::TempFolder empty("render3d-empty");
  PartialArchive noFront({"tex_cloudtop_ft.tga"});
  for (const auto& where : {empty.Path(), noFront.Folder()}) {
    SCOPED_TRACE(where);
    render3dtest::ProgramFolder at(where);
    IrrScene failed;
    EXPECT_FALSE(failed.Init(dev.Device()));
    failed.Shutdown();
    EXPECT_EQ(failed.Device(), nullptr);
    EXPECT_EQ(failed.Sky(), nullptr);
  }
  EXPECT_EQ(dev.Device()->getReferenceCount(), 1);
}

// The program folder is where the user installed it, under a name in their own language: the
// archive is found there and its content loads.
TEST_F(SceneTest, InitFindsTheArchiveInAProgramFolderNamedBeyondAscii)
{
  testsupport::TempFolder root("render3d-named");
  for (const wchar_t* name :
       {L"Z\u00FCrich-S\u00FCd", L"\u0141\u00F3d\u017A \u20AC", L"\u5DE5\u5730 \U0001F69C"}) {
    const std::string utf8 = platform::PathToUtf8(name);
    SCOPED_TRACE(utf8);
    const std::filesystem::path folder = root.Path() / utf8;
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::filesystem::copy_file(render3dtest::ArchiveFolder() / IrrScene::kArchiveName,
                               folder / IrrScene::kArchiveName);
    render3dtest::ProgramFolder at(folder);
    IrrScene named;
    EXPECT_TRUE(named.Init(dev.Device()));
    EXPECT_NE(named.Sky(), nullptr);
    named.Shutdown();
  }
}

TEST_F(SceneTest, SkyHoldsItsTexturesAndNodeAndShutdownGivesThemBack)
{
  const irr::s32 deviceCount = dev.Device()->getReferenceCount();
  const irr::s32 managerCount = dev.Device()->getSceneManager()->getReferenceCount();
  ASSERT_TRUE(scene.Init(dev.Device()));
  EXPECT_EQ(dev.Device()->getReferenceCount(), deviceCount + 1);
  EXPECT_EQ(dev.Device()->getSceneManager()->getReferenceCount(), managerCount + 1);

  irr::scene::ISceneNode* sky = scene.Sky()->GetRootNode();
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(scene.Sky()->GetObjectType(), kSkyType);
  EXPECT_EQ(sky->getParent(), dev.Device()->getSceneManager()->getRootSceneNode());
  EXPECT_EQ(sky->getReferenceCount(), 2); // the graph's and the sky object's
  irr::video::ITexture* textures[6];
  for (int i = 0; i < 6; ++i) {
    textures[i] = scene.Sky()->Texture(i);
    ASSERT_NE(textures[i], nullptr);
    EXPECT_EQ(textures[i]->getName().getPath(), irr::io::path(IrrSkyObject::kTextureNames[i]));
    EXPECT_EQ(textures[i]->getReferenceCount(), 2); // the cache's and the sky object's
    EXPECT_EQ(render3dtest::FirstTexel(textures[i]) & 0xFFFFFF, render3d_content::kSkyTextures[i].rgb);
  }
  // The engine's box keeps its faces as front, left, back, right, top, bottom: the left face
  // shows the "rt" texture and the right face the "lf" one.
  const int textureOfFace[6] = {4, 2, 5, 3, 0, 1};
  for (int face = 0; face < 6; ++face)
    EXPECT_EQ(sky->getMaterial(face).getTexture(0), textures[textureOfFace[face]]) << "face " << face;

  sky->grab();
  scene.Shutdown();
  EXPECT_EQ(sky->getParent(), nullptr);
  EXPECT_EQ(sky->getReferenceCount(), 1);
  sky->drop();
  for (auto* texture : textures)
    EXPECT_EQ(texture->getReferenceCount(), 1);
  EXPECT_EQ(dev.Device()->getReferenceCount(), deviceCount);
  EXPECT_EQ(dev.Device()->getSceneManager()->getReferenceCount(), managerCount);
}

TEST_F(SceneTest, NewTerrainShowsSandYellowContoursAndGreenWire)
{
  ASSERT_TRUE(scene.Init(dev.Device()));
  BuildSquare();
  IrrTerrainObject* terrain = scene.Terrain();
  TerrainSceneNode* node = terrain->node;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(terrain->GetRootNode(), node);
  EXPECT_EQ(terrain->theme, kSandTheme);
  EXPECT_TRUE(node->SurfaceVisible);
  ASSERT_NE(node->Texture(), nullptr);
  EXPECT_EQ(node->Texture()->getName().getPath(), irr::io::path("tex_sand_00.bmp"));
  EXPECT_EQ(node->Texture()->getReferenceCount(), 2); // the cache's and the node's
  EXPECT_EQ(node->LineColor(), 0xFFFFFF00u);
  EXPECT_EQ(terrain->lineColour, 0xFFFFFF00u);
  EXPECT_TRUE(node->ContoursVisible);
  irr::video::ITexture* wire = node->getMaterial(TerrainSceneNode::kWireframe).getTexture(0);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->getSize(), irr::core::dimension2du(1, 1));
  EXPECT_EQ(render3dtest::FirstTexel(wire), 0xFF00FF00u);
  EXPECT_EQ(terrain->wireColour, 0xFF00FF00u);
  ASSERT_NE(terrain->pickable, nullptr);
  ASSERT_NE(terrain->subject, nullptr);
  EXPECT_EQ(terrain->subject->fixable, nullptr);
  EXPECT_NE(terrain->subject->focusable, nullptr);

  // Switched off and on again, the theme comes back; another theme replaces it.
  terrain->ApplyTexture(false);
  EXPECT_FALSE(node->SurfaceVisible);
  EXPECT_EQ(node->Texture(), nullptr);
  terrain->theme = 0;
  terrain->ApplyTexture(true);
  EXPECT_TRUE(node->SurfaceVisible);
  EXPECT_EQ(node->Texture()->getName().getPath(), irr::io::path("tex_grass_00.bmp"));
}

TEST_F(SceneTest, MissingSandTextureLeavesTheTerrainUntexturedAndOtherThemesWork)
{
  PartialArchive noSand({"tex_sand_00.bmp"});
  folder.reset();
  render3dtest::ProgramFolder at(noSand.Folder());
  ASSERT_TRUE(scene.Init(dev.Device()));
  BuildSquare();
  TerrainSceneNode* node = scene.Terrain()->node;
  EXPECT_FALSE(node->SurfaceVisible);
  EXPECT_EQ(node->Texture(), nullptr);
  // Contours and wire are set all the same.
  EXPECT_EQ(scene.Terrain()->lineColour, 0xFFFFFF00u);
  EXPECT_EQ(scene.Terrain()->wireColour, 0xFF00FF00u);
  scene.Terrain()->theme = 0;
  scene.Terrain()->ApplyTexture(true);
  EXPECT_TRUE(node->SurfaceVisible);
  LookFrom({0, 40, 0}, 89.5f, 0);
  irr::video::IImage* frame = dev.Grab();
  const auto centre = Project({0, 0, 0});
  EXPECT_TRUE(render3dtest::ColourNear(render3dtest::Rgb(frame, centre.X, centre.Y), kGrass))
      << std::hex << render3dtest::Rgb(frame, centre.X, centre.Y) << " " << dev.Keep(frame, "grass");
  frame->drop();
}

TEST_F(SceneTest, TerrainDrawsInTheSandColourWithinItsProjectedOutline)
{
  ASSERT_TRUE(scene.Init(dev.Device()));
  BuildSquare();
  LookFrom({0, 40, 0}, 89.5f, 0);
  irr::video::IImage* frame = dev.Grab();
  // Inside the outline, kept a pixel off its border, the sand; outside, not.
  const vector3df inside[] = {{0, 0, 0}, {9, 0, 9}, {-9, 0, 9}, {9, 0, -9}, {-9, 0, -9}, {0, 0, 9.5f}};
  for (const vector3df& p : inside) {
    const auto at = Project(p);
    EXPECT_TRUE(render3dtest::ColourNear(render3dtest::Rgb(frame, at.X, at.Y), kSand))
        << p.X << "," << p.Z << " " << std::hex << render3dtest::Rgb(frame, at.X, at.Y) << " "
        << dev.Keep(frame, "inside");
  }
  const vector3df outside[] = {{11.5f, 0, 0}, {-11.5f, 0, 0}, {0, 0, 11.5f}, {0, 0, -11.5f}, {12, 0, 12}};
  for (const vector3df& p : outside) {
    const auto at = Project(p);
    EXPECT_FALSE(render3dtest::ColourNear(render3dtest::Rgb(frame, at.X, at.Y), kSand))
        << p.X << "," << p.Z << " " << dev.Keep(frame, "outside");
  }
  frame->drop();
}

// Textures come with one reference for the caller, made with or without mip maps as asked;
// scene files load from the archive.
TEST_F(SceneTest, TexturesAndSceneFilesComeFromTheArchive)
{
  ASSERT_TRUE(scene.Init(dev.Device()));
  const struct {
    const char* name;
    bool mipMaps;
  } cases[] = {{"tex_grass_00.bmp", true}, {"tex_gravel_00.bmp", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    irr::video::ITexture* texture = scene.GetTexture(CString(c.name), c.mipMaps);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->hasMipMaps(), c.mipMaps);
    EXPECT_EQ(texture->getReferenceCount(), 2);
    irr::video::ITexture* again = scene.GetTexture(CString(c.name), !c.mipMaps);
    EXPECT_EQ(again, texture); // the engine's cache by name
    EXPECT_EQ(texture->getReferenceCount(), 3);
    again->drop();
    texture->drop();
  }
  EXPECT_EQ(scene.GetTexture(L"tex_missing.bmp", true), nullptr);

  irr::scene::ISceneNode* root = dev.Device()->getSceneManager()->getRootSceneNode();
  const irr::u32 before = root->getChildren().size();
  EXPECT_TRUE(scene.LoadSceneFile(L"bulldozer_scene.irr"));
  EXPECT_GT(root->getChildren().size(), before);
  EXPECT_FALSE(scene.LoadSceneFile(L"missing_scene.irr"));
}

TEST_F(SceneTest, SceneToGridAddsTheTerrainOriginOrNothingWithoutANode)
{
  ASSERT_TRUE(scene.Init(dev.Device()));
  const vector3df point(1.5f, -2.25f, 3.75f);
  GridPoint grid = scene.SceneToGrid(point);
  EXPECT_DOUBLE_EQ(grid.North, 3.75);
  EXPECT_DOUBLE_EQ(grid.East, 1.5);
  EXPECT_DOUBLE_EQ(grid.Elevation, -2.25);

  BuildSquare();
  const TerrainSceneNode::SiteOrigin& origin = scene.Terrain()->node->Origin;
  EXPECT_NEAR(origin.North, 5000, 1e-6);
  EXPECT_NEAR(origin.East, 2000, 1e-6);
  EXPECT_NEAR(origin.Elevation, 10.37, 1e-6);
  grid = scene.SceneToGrid(point);
  EXPECT_DOUBLE_EQ(grid.North, 3.75 + origin.North);
  EXPECT_DOUBLE_EQ(grid.East, 1.5 + origin.East);
  EXPECT_DOUBLE_EQ(grid.Elevation, -2.25 + origin.Elevation);
}

TEST_F(SceneTest, PickOnTheGroundRecordsTheHitAndTheFocusCameraLooksThere)
{
  ASSERT_TRUE(scene.Init(dev.Device()));
  BuildSquare();
  LookFrom({3, 40, -2}, 89.5f, 0);
  const auto below = Project({3, 0, -2});
  scene.Pick(below);
  auto* ground = static_cast<TerrainPickable*>(scene.Terrain()->pickable);
  ASSERT_TRUE(ground->picked);
  EXPECT_NEAR(ground->hitPoint.X, 3, 0.2);
  // The ground's picking triangles lie a line lift above the surface.
  EXPECT_NEAR(ground->hitPoint.Y, 0, TerrainSceneNode::kLineLift + 1e-4);
  EXPECT_NEAR(ground->hitPoint.Z, -2, 0.2);
  EXPECT_EQ(scene.Selected(), nullptr);

  ASSERT_TRUE(scene.SetCamera(kFocusCameraType, scene.Terrain()));
  scene.Update();
  auto* focus = static_cast<IrrFocusCameraObject*>(scene.Camera());
  ASSERT_NE(focus->FollowedPoint(), nullptr);
  EXPECT_EQ(focus->FollowedPoint(), scene.Terrain()->focalPoint);
  EXPECT_EQ(focus->Node()->getTarget(), ground->hitPoint);
  // The ground's focal point: near 2, so the camera circles at 15.
  EXPECT_NEAR(focus->Node()->getPosition().getDistanceFrom(ground->hitPoint), 15.0f, 1e-3f);
}

// Nothing but the ground and machines is picked: a click at the sky selects nothing and leaves
// no ground hit, whether the sky is shown or hidden.
TEST_F(SceneTest, PickAtTheSkySelectsNothing)
{
  ASSERT_TRUE(scene.Init(dev.Device()));
  BuildSquare();
  for (bool skyShown : {true, false}) {
    SCOPED_TRACE(skyShown);
    scene.Sky()->GetRootNode()->setVisible(skyShown);
    LookFrom({0, 5, 0}, -60.0f, 0);
    TestSubject earlier(kBullDozerType, PointValues{});
    scene.SetSelected(&earlier);
    scene.Terrain()->pickable->picked = true;
    scene.Pick({160, 120});
    EXPECT_EQ(scene.Selected(), nullptr);
    EXPECT_FALSE(scene.Terrain()->pickable->picked);
    // Only the free camera is offered: nothing is selected.
    EXPECT_EQ(scene.CameraChoices().to_ulong(), 0u);
  }
}

// From the focus camera to the free camera: the node's place, pitch and yaw are kept; the
// followed point's heading, which the focus camera adds to its yaw, is not.
TEST_F(SceneTest, SwitchingCameraKindKeepsThePose)
{
  ASSERT_TRUE(scene.Init(dev.Device()));
  TestSubject followed(kBullDozerType, PointValues{{4, 1, 6}, 50, 2.0f, 40.0f, 10});
  ASSERT_TRUE(scene.SetCamera(kFocusCameraType, &followed));
  scene.Camera()->Rotate(15, 25);
  scene.Update();
  const vector3df where = scene.Camera()->Node()->getPosition();
  irr::scene::ICameraSceneNode* old = scene.Camera()->Node();
  old->grab();

  ASSERT_TRUE(scene.SetCamera(kFreeCameraType, &followed));
  IrrCameraObject* free = scene.Camera();
  EXPECT_EQ(free->GetObjectType(), kFreeCameraType);
  EXPECT_EQ(free->GetSubject(), nullptr);
  EXPECT_EQ(free->Pitch(), 15.0f);
  EXPECT_EQ(free->Yaw(), 25.0f);
  scene.Update();
  EXPECT_EQ(free->Node()->getPosition(), where);
  const vector3df looks = (free->Node()->getTarget() - where).normalize();
  const vector3df expected = IrrCameraObject::Direction(15, 25);
  EXPECT_NEAR(looks.getDistanceFrom(expected), 0, 1e-4f);

  // The replaced camera's node has left the graph and is no longer the active camera.
  EXPECT_EQ(old->getParent(), nullptr);
  EXPECT_EQ(old->getReferenceCount(), 1);
  EXPECT_EQ(dev.Device()->getSceneManager()->getActiveCamera(), free->Node());
  old->drop();

  // The same kind keeps its object; an unknown kind changes nothing.
  EXPECT_TRUE(scene.SetCamera(kFreeCameraType, nullptr));
  EXPECT_EQ(scene.Camera(), free);
  EXPECT_FALSE(scene.SetCamera(7, nullptr));
  EXPECT_EQ(scene.Camera(), free);
}

TEST_F(SceneTest, FirstCameraStartsAtTheOriginUnturned)
{
  ASSERT_TRUE(scene.Init(dev.Device()));
  ASSERT_TRUE(scene.SetCamera(kFixedCameraType, nullptr));
  EXPECT_EQ(scene.Camera()->Node()->getPosition(), vector3df(0, 0, 0));
  EXPECT_EQ(scene.Camera()->Pitch(), 0.0f);
  EXPECT_EQ(scene.Camera()->Yaw(), 0.0f);
}

// Free is offered unless it is the camera; with a selection, the kinds that would show it
// otherwise: both when the camera follows something else, else the other one of fixed and focus.
TEST_F(SceneTest, CameraChoicesFollowTheCameraAndTheSelection)
{
  ASSERT_TRUE(scene.Init(dev.Device()));
  TestSubject a(kBullDozerType, PointValues{});
  TestSubject b(kExcavatorType, PointValues{});
  const struct {
    int camera;
    TestSubject* followed;
    TestSubject* selected;
    const char* choices; // fixed, focus, free
  } cases[] = {
      {kFreeCameraType, nullptr, nullptr, "000"}, {kFocusCameraType, &a, nullptr, "001"},
      {kFixedCameraType, &a, nullptr, "001"},     {kFocusCameraType, &a, &a, "101"},
      {kFixedCameraType, &a, &a, "011"},          {kFocusCameraType, &a, &b, "111"},
      {kFreeCameraType, nullptr, &a, "110"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
    ASSERT_TRUE(scene.SetCamera(c.camera, c.followed));
    scene.SetSelected(c.selected);
    scene.UpdateCameraChoices();
    const auto& choices = scene.CameraChoices();
    EXPECT_EQ(std::string({choices[0] ? '1' : '0', choices[1] ? '1' : '0', choices[2] ? '1' : '0'}),
              c.choices);
  }
  scene.SetSelected(nullptr);
}

} // namespace
