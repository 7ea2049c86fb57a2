// The light truck's setup from the running program on a private X server (Xvfb), driven with
// keys: Equipment > "New machine...", "Light Truck" from the type list, its options page, the
// reference-point page, the dimensions page with a bumper height typed in, the receiver's
// precisions, communications and radio pages, Finish; the machine factory makes a CLightTruck of
// the file with the typed bumper point; Edit machine setup... cancelled leaves the file as it was.
// The run's control box is on loopback, so the sensor hub the options page reaches is looked for
// on this machine only. In the 3D simulation view of a TIN file, the Machine menu's "Pick-up truck"
// puts the light truck's model where the bulldozer stood. And a light truck that publishes its
// machine file to the scripted site server on loopback is drawn by the program's plan at the
// pixels of the positions it sends.
#include "dovrel/gnss/GPS.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "project/QJ3File.h"
#include "rigvane/haul/LightTruck.h"
#include "rigvane/machine/MachineFactory.h"
#include "tessam/GeoTIN.h"
#include "velmora/tests/xvfb/MachineNetworkOnLoopback.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ScenePixels.h"
#include "velmora/tests/xvfb/SiteProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 1.95 US survey feet in metres.
constexpr double kTypedAbove = 1.95 * 1200.0 / 3937.0;

// The run's control box is on loopback.
class LightTruckSetupOnX : public xvfbprogram::MachineWizardOnLoopback {};

// ---- The 3D simulation view ----

constexpr COLORREF kBackground = RGB(0, 0, 96);

using xvfbscene::IsDozer;
using xvfbscene::IsSand;
using xvfbscene::IsSky;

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

// ---- The office's plan of a published light truck ----

constexpr COLORREF kMapBackground = RGB(40, 80, 120);
constexpr COLORREF kFrameColour = RGB(255, 128, 0);
// The frame TIN: 40 m square around (east 2000, north 5000).
constexpr double kFrameWest = 1980.0, kFrameSouth = 4980.0, kFrameSide = 40.0;
// The body of the published truck reaches at most this far from its antenna (its rear corners,
// 3.29 m behind and 0.82 m right of it).
constexpr double kBodyReach = 3.4;

// The file of a light truck named `name` as the truck writes it, with the reference pick-up's
// bumper point and body: the host object it publishes to the site.
std::vector<std::uint8_t> LightTruckFileBytes(const wchar_t* name)
{
  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Name = name;
  header.Type = CLightTruck::StaticIdentifier();
  file.CreateHeader(header);
  XMLGPS gps;
  gps.Name = L"Cab";
  gps.Type = CGPS::StaticIdentifier();
  gps.MountedOn = L"Cab";
  file.CreateRecord(gps);
  XMLOffset3D bumper;
  bumper.Name = L"FrontRightBumper";
  bumper.Above = 1.79;
  bumper.Ahead = 1.8;
  bumper.Right = 0.822;
  file.CreateRecord(bumper);
  CLightTruck truck(name, file);
  truck.UpdateParametersFromXML(file);
  truck.BuildXML(file);
  const CStringA utf8 = file.WriteToStringUtf8(false);
  return std::vector<std::uint8_t>(utf8.GetString(), utf8.GetString() + utf8.GetLength());
}

class LightTruckSiteOnX : public xvfbsite::SiteProgramOnX {
protected:
  LightTruckSiteOnX() : SiteProgramOnX("pickups.qj3", L"pickups") {}

  void SetUp() override
  {
    SiteProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The site project again, with the frame TIN whose drawn width gives the plan's scale.
    CQJ3File project;
    project.SetName(L"pickups");
    project.SetTarvelloConnectionParams(L"S1", L"", L"", L"127.0.0.1", m_server.Port(), 30, 0);
    ASSERT_TRUE(xvfbprogram::AddFrameTin(project, kFrameWest, kFrameSouth, kFrameSide, kFrameColour));
    qjfile_Error written{};
    ASSERT_NE(project.Write(m_project.wstring().c_str(), &written), 0);
    m_registry = std::make_unique<xvfbprogram::PrivateRegistry>(m_work / "registry.dat");
    ASSERT_TRUE(
        m_registry->Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
    ASSERT_TRUE(m_registry->Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD,
                                  kMapBackground));
  }
  void TearDown() override
  {
    m_registry.reset();
    SiteProgramOnX::TearDown();
  }
  // Sends the position until the program's machine of the client stands there.
  bool StandAt(xvfbsite::SiteMachine& machine, double east, double north, const std::string& text)
  {
    const std::string at = "machine " + std::to_string(machine.Id()) + " at ";
    return xvfbsite::SendUntil([&] { machine.SendPosition(east, north); },
                               [&] { return xvfbsite::LastIn(Log(), at) == at + text; });
  }

  std::unique_ptr<xvfbprogram::PrivateRegistry> m_registry;
};

// The pixels of `colour` in `p` farther than `reach` pixels from `at`.
int FartherThan(const xgrab::Picture& p, std::uint32_t colour, std::pair<int, int> at, double reach)
{
  int farther = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) == colour && std::hypot(x - at.first, y - at.second) > reach)
        ++farther;
  return farther;
}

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
  XDo("type --delay 5 1.95");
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
  ASSERT_TRUE(registry.Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  ASSERT_TRUE(
      registry.Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD, kBackground));
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_GT(Settled().width, 0);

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

TEST_F(LightTruckSiteOnX, APublishedLightTruckIsDrawnAtThePixelsOfItsPositions)
{
  ASSERT_TRUE(StartConnected()) << "the program did not connect to the site\n" << Log();
  const std::uint32_t background = xvfbprogram::ScreenColour(kMapBackground);
  const std::uint32_t frame = xvfbprogram::ScreenColour(kFrameColour);
  const std::uint32_t body = xvfbprogram::ScreenColour(CLightTruck::kBodyColor);
  const xgrab::Picture before = ScreenOnce([&](const xgrab::Picture& p) {
    const xvfbprogram::Box client = xvfbprogram::ColourBox(p, background);
    return !client.Empty() && client.right - client.left > 300 && !xvfbprogram::ColourBox(p, frame).Empty();
  });
  ASSERT_GT(before.width, 0) << "the plan with the frame was not drawn";
  const xvfbprogram::DrawnPlan plan = xvfbprogram::FitPlan(before, background, frame, kFrameSide, m_project);
  ASSERT_GT(plan.scale, 5.0) << "the frame is drawn too small to tell the truck's body";
  EXPECT_TRUE(xvfbprogram::ColourBox(before, body).Empty()) << "the body's colour before any truck";

  xvfbsite::SiteMachine truck;
  ASSERT_TRUE(truck.Connect(m_server.Port(), L"Pick-up 3", L"Truck"));
  const std::vector<std::uint8_t> bytes = LightTruckFileBytes(L"Pick-up 3");
  ASSERT_EQ(truck.vesk->SetHostObject(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);

  // The antenna inside the body outline, whatever the heading: the body's colour at its pixel, and
  // nowhere beyond the body's reach; then moved 10 m east, the body follows.
  struct Place {
    double east, north;
    const char* text;
  };
  const Place places[] = {{2000.0, 5000.0, "2000.000 5000.000"}, {2010.0, 5004.0, "2010.000 5004.000"}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.text);
    ASSERT_TRUE(StandAt(truck, place.east, place.north, place.text)) << Log();
    const std::pair<int, int> antenna = plan.Pixel(place.east, place.north);
    const double reach = kBodyReach * plan.scale + 2.0;
    const xgrab::Picture drawn = ScreenOnce([&](const xgrab::Picture& p) {
      return xvfbprogram::LitAround(p, antenna, body) >= 25 && FartherThan(p, body, antenna, reach) == 0;
    });
    if (drawn.width == 0)
      xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / "no-truck.ppm");
    ASSERT_GT(drawn.width, 0) << "the truck's body is not drawn around its antenna's pixel";
    const xvfbprogram::Box box = xvfbprogram::ColourBox(drawn, body);
    EXPECT_GE(std::hypot(box.right - box.left, box.bottom - box.top), 4.5 * plan.scale)
        << "the body is drawn smaller than the truck";
  }
  ExitProgram(*m_program);
}
