// The light truck's setup from the running program on a private X server (Xvfb), driven with
// keys: Equipment > "New machine...", "Light Truck" from the type list, its options page, the
// reference-point page, the dimensions page with a bumper height typed in, the receiver's
// precisions, communications and radio pages, Finish; the machine factory makes a CLightTruck of
// the file with the typed bumper point; Edit machine setup... cancelled leaves the file as it was.
// The run's control box is on loopback, so the sensor hub the options page reaches is looked for
// on this machine only. And in the 3D simulation view of a TIN file, the Machine menu's
// "Pick-up truck" puts the light truck's model where the bulldozer stood.
#include "dovrel/gnss/GPS.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/haul/LightTruck.h"
#include "rigvane/machine/MachineFactory.h"
#include "tessam/GeoTIN.h"
#include "velmora/resources/render3d/ArchiveContent.h"
#include "velmora/tests/xvfb/MachineNetworkOnLoopback.h"
#include "velmora/tests/xvfb/PlanPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 1.95 US survey feet in metres.
constexpr double kTypedAbove = 1.95 * 1200.0 / 3937.0;

// The run's control box is on loopback.
class LightTruckSetupOnX : public xvfbprogram::MachineWizardOnLoopback {};

// ---- The 3D simulation view ----

constexpr const wchar_t* kSettingsKey = L"Software\\Halvex\\Orvan\\Velmora";
constexpr COLORREF kBackground = RGB(0, 0, 96);

bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 4)
{
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}
bool IsSky(std::uint32_t c)
{
  return std::any_of(std::begin(render3d_content::kSkyTextures), std::end(render3d_content::kSkyTextures),
                     [c](const auto& face) { return Near(c, face.rgb); });
}
bool IsSand(std::uint32_t c)
{
  return Near(c, render3d_content::kThemeTextures[2].rgb);
}
// The bulldozer's yellow, lit.
bool IsDozer(std::uint32_t c)
{
  return (c >> 16 & 0xFF) >= 0xF0 && (c & 0xFF) <= 0x10 && ((c >> 8) & 0xFF) >= 0x70;
}
// The light truck's white body, lit: a light grey.
bool IsTruck(std::uint32_t c)
{
  const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  return std::min({r, g, b}) >= 0x70 && std::max({r, g, b}) - std::min({r, g, b}) <= 0x0C;
}

// Where the pixels of a kind lie inside `box`: their count and centre.
struct Spot {
  int count = 0;
  double x = 0, y = 0;
};
template <class Test> Spot Find(const xgrab::Picture& p, const xvfbprogram::Box& box, Test test)
{
  Spot s;
  for (int y = std::max(box.top, 0); y <= std::min(box.bottom, p.height - 1); ++y)
    for (int x = std::max(box.left, 0); x <= std::min(box.right, p.width - 1); ++x)
      if (test(p.At(x, y))) {
        ++s.count;
        s.x += x;
        s.y += y;
      }
  if (s.count) {
    s.x /= s.count;
    s.y /= s.count;
  }
  return s;
}
// The box of the 3D view's picture: its sky and terrain.
xvfbprogram::Box SceneBox(const xgrab::Picture& p)
{
  xvfbprogram::Box b;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (IsSky(p.At(x, y)) || IsSand(p.At(x, y))) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

class LightTruckSceneOnX : public xvfbprogram::ProgramOnX {
protected:
  void SetUp() override
  {
    xvfbprogram::ProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The 3D content archive beside the program, as installed.
    std::error_code error;
    fs::copy_file(VELMORA_RENDER3D_ARCHIVE, m_work / "bin" / "3dRender.dat", error);
    ASSERT_FALSE(error) << error.message();
  }
};

} // namespace

TEST_F(LightTruckSetupOnX, ANewLightTruckWithATypedBumperHeightIsReadBackAsALightTruck)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  int steps = -1;
  {
    // Where the type list offers the light truck.
    CXMLMachineFile probe;
    ASSERT_TRUE(probe.NewDocument());
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(L"Pick-up 1", probe, types, index);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == CLightTruck::StaticIdentifier())
        steps = static_cast<int>(i) - (index < 0 ? 0 : index);
    CMachineFactory::DestroyInstance();
  }
  ASSERT_GT(steps, 0) << "the type list offers no light truck after its first entry";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Pick-up 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");

  std::string walk = "Tab";
  for (int i = 0; i < steps; ++i)
    walk += " Down";
  Keys(walk);
  const xgrab::Picture chosen =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(chosen.width, 0) << "the type list did not move";
  Shot("type-chosen");

  page = chosen;
  for (const char* leaving : {"name and type", "options", "reference point"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("after-") + leaving);
  }
  // The dimensions page: its first edit, Below (1), has the focus; 1.95 typed over what it shows,
  // in the program's length unit (a new run's: the US survey foot).
  Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  XDo("type --delay 20 1.95");
  const xgrab::Picture typed = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(typed.width, 0) << "the bumper height did not take the typed text";
  Shot("typed");

  // A new truck's "Generic" position input brings the communications page.
  page = typed;
  for (const char* leaving : {"dimensions", "precisions", "comms", "radio"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("after-") + leaving);
  }
  Keys("Return");
  const bool closed =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
  if (!closed)
    Shot("after-finish");
  ASSERT_TRUE(closed) << "the wizard did not close on Finish";
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  // Edit machine setup... on the truck's file, cancelled: the file byte for byte as it was.
  EditCancelledAndExit(rig, empty);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = L"Pick-up 1";
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CLightTruck::StaticIdentifier());
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Generic"));
  XMLOffset3D bumper;
  bumper.Name = L"FrontRightBumper";
  ASSERT_TRUE(file.ExtractRecord(bumper, 0)) << "the dimensions page wrote no bumper point";
  EXPECT_NEAR(bumper.Above, kTypedAbove, 1e-6);
  EXPECT_NEAR(bumper.Ahead, 1.8, 1e-9);

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Pick-up 1", &file));
  auto* truck = dynamic_cast<CLightTruck*>(machine.get());
  ASSERT_NE(truck, nullptr) << "the factory made no light truck of the file";
  EXPECT_NE(dynamic_cast<CGPS*>(truck->GnssSensor()), nullptr) << "the truck's cab receiver";
  EXPECT_NEAR(truck->GetSensorOffsetFromFRB().elev, kTypedAbove, 1e-6);
  EXPECT_NEAR(truck->GetSensorOffsetFromFRB().east, 0.822, 1e-9);
  EXPECT_NEAR(truck->BodyLength(), 5.044, 1e-9);
  machine.reset();
}

TEST_F(LightTruckSceneOnX, ThePickUpTruckCommandPutsTheLightTruckWhereTheBulldozerStood)
{
  // A level square of 40 m at 10 m (points east, north, elevation).
  const fs::path file = m_work / "ground.tn3";
  {
    CGeoTIN tin;
    const double corners[] = {1980, 4980, 10, 1980, 5020, 10, 2020, 5020, 10, 2020, 4980, 10};
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(tin.SetBasicTINData(corners, 4, triangles, 2, nullptr));
    ASSERT_TRUE(tin.Write(file.wstring().c_str(), nullptr));
  }
  xvfbprogram::PrivateRegistry registry(m_work / "registry.dat");
  ASSERT_TRUE(registry.Write(kSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  ASSERT_TRUE(registry.Write(kSettingsKey, L"Map background color", REG_DWORD, kBackground));
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_GT(Steady().width, 0);

  // TIN > "View 3D simulation", the menu's first item: the local bulldozer on the terrain.
  ASSERT_TRUE(OpenMenu("alt+t")) << "the TIN menu did not open";
  Keys("Down");
  Settled();
  Keys("Return");
  const xgrab::Picture dozer = ScreenOnce([&](const xgrab::Picture& p) {
    const xvfbprogram::Box box = SceneBox(p);
    return !box.Empty() && Find(p, box, IsDozer).count > 100;
  });
  if (dozer.width == 0)
    xvfbprogram::WritePpm(Settled(), m_work / "no-3d-view.ppm");
  ASSERT_GT(dozer.width, 0) << "no 3D view with the bulldozer: \"" << ActiveCaption() << "\"";
  const xvfbprogram::Box scene = SceneBox(dozer);
  const Spot stood = Find(dozer, scene, IsDozer);
  const int greyBefore = Find(dozer, scene, IsTruck).count;

  // The view's Machine menu (its frame's third), its fourth item "Pick-up truck": the bulldozer
  // goes and the truck's white body stands where it stood.
  ASSERT_TRUE(OpenMenu("alt+f")) << "the view's File menu did not open";
  Keys("Right Right");
  Settled();
  Keys("Down Down Down Down");
  Settled();
  Keys("Return");
  const xgrab::Picture truck = ScreenOnce([&](const xgrab::Picture& p) {
    return Find(p, scene, IsDozer).count < 10 && Find(p, scene, IsTruck).count > greyBefore + 100;
  });
  if (truck.width == 0)
    xvfbprogram::WritePpm(Settled(), m_work / "no-light-truck.ppm");
  ASSERT_GT(truck.width, 0) << "the bulldozer was not replaced by the light truck: \"" << ActiveCaption()
                            << "\"";
  const Spot body = Find(truck, scene, IsTruck);
  EXPECT_NEAR(body.x, stood.x, (scene.right - scene.left) / 10.0)
      << "the truck stands where the bulldozer stood";
  EXPECT_NEAR(body.y, stood.y, (scene.bottom - scene.top) / 10.0);
  EXPECT_GT(Find(truck, scene, IsSand).count, 5000) << "the terrain is still shown";
  ExitProgram(program);
}
