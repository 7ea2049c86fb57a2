// The 3D view in site mode against the scripted site server on loopback: two machine clients
// publish bulldozers and their positions; "Monitor machines" takes the local machine away and
// shows a model per machine where it stands, the camera on the lowest client id; a position
// message moves its model; the server going away takes the models and keeps the mode, and "Stop
// monitoring" brings back the local bulldozer. A soil compactor client is shown as the scene's
// compactor, and the compactor command turns the local machine into one; likewise an asphalt
// paver client and the asphalt paver command.
#include "SimulationViewFixture.h"

#include "velmora/tests/SiteClientTestSupport.h"

#include "rigvane/compactors/Compactor.h"
#include "rigvane/pavers/AsphaltPaver.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/dozers/BullDozer.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/tests/compactors/SoilCompactorWizardFile.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/resources/SimulationResource.h"
#include "velmora/tests/simulation/BullDozerFileBytes.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"
#include "zentha/EpochTime.h"

#include <gtest/gtest.h>

#include <memory>

namespace simulation_test {

using namespace qelv_3d_render;

class SimulationSiteTest : public SimulationViewFixture {
protected:
  // One machine client on site: its connection and what it publishes.
  struct SiteDozer {
    std::unique_ptr<qelv_vesk::CVesk> client;
    vesk_test::NotificationLog log;
    std::uint32_t id = 0;
    qelv_vesk::VeskMachinePosition position{};
  };

  void SetUp() override
  {
    SimulationViewFixture::SetUp();
    OpenProject();
    site = velmora::test::StartOfficeSiteClient(Folder());
    ASSERT_NE(site, nullptr);
  }
  void TearDown() override
  {
    for (SiteDozer* d : {&first, &second})
      if (d->client) {
        d->client->LoseInterest(&d->log);
        d->client->DisconnectFromServer();
      }
    if (site)
      site->LoseInterest(frame);
    CSiteMachineClient::DestroyInstance();
    SimulationViewFixture::TearDown();
    ClearTarvelloConnectionTable();
    CMachineFactory::DestroyInstance();
  }

  bool ConnectOffice()
  {
    CDocument* document = frame->ActiveChildDocument();
    velmora::test::PointProjectAtServer(document->GetPathName(), server.Port());
    frame->ApplyProjectConnection(false);
    return velmora::test::ServeUntil([&] { return frame->SiteState() == 2; });
  }
  // A bulldozer client named `name` published at (north, east, 10), until the office's virtual
  // machine of it stands there.
  // `settings`: LeavingClientSettings for a client that is to leave the site, so that its
  // disconnect goes out before its transport closes (else the server holds it until its
  // keep-alive runs out).
  bool Publish(SiteDozer& d, const wchar_t* name, double north, double east,
               const qelv_vesk::VeskClientSettings& settings = vesk_test::FastClientSettings())
  {
    return PublishAs<CBullDozer>(d, name, L"Bulldozer", BullDozerFileBytes(name), north, east, settings);
  }
  // A client of type `type` publishing the machine file `bytes`, until the office's virtual
  // machine of it is a `Kind` standing at (north, east).
  template <class Kind>
  bool PublishAs(SiteDozer& d, const wchar_t* name, const wchar_t* type,
                 const std::vector<std::uint8_t>& bytes, double north, double east,
                 const qelv_vesk::VeskClientSettings& settings = vesk_test::FastClientSettings())
  {
    d.client = std::make_unique<qelv_vesk::CVesk>(settings, name);
    d.client->RegisterInterest(&d.log);
    d.client->ConnectToServer(name, type, L"", L"127.0.0.1", server.Port());
    if (!d.log.WaitForIndex(1))
      return false;
    d.id = d.client->ClientId();
    if (d.client->SetHostObject(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != 0)
      return false;
    return MoveTo<Kind>(d, north, east);
  }
  template <class Kind = CBullDozer> bool MoveTo(SiteDozer& d, double north, double east)
  {
    d.position.easting = east;
    d.position.northing = north;
    d.position.elevation = 10.0;
    std::uint64_t time = _currentjavatime();
    return velmora::test::ServeUntil([&] {
      CVirtualMachine* machine = velmora::test::SiteVirtualMachineOf(site, d.id);
      auto* dozer = machine ? dynamic_cast<Kind*>(machine->Machine()) : nullptr;
      if (dozer) {
        CGeoPoint at;
        double bearing = 0.0;
        dozer->GetPositionAndBearing(at, bearing);
        if (at.Easting() == east && at.Northing() == north)
          return true;
      }
      d.position.timeStamp = ++time;
      d.client->SetPosition(d.position);
      return false;
    });
  }
  static IrrMachineObject* ModelOf(CSimulationView* view, std::uint32_t id)
  {
    auto* node = view->Scene()->SiteMachines().find(id);
    return node ? node->getValue().object : nullptr;
  }
  // The model's root in scene coordinates.
  static irr::core::vector3df Placed(IrrMachineObject* model)
  {
    model->GetRootNode()->updateAbsolutePosition();
    return model->GetRootNode()->getAbsolutePosition();
  }

  vesk_test::SiteServer server;
  CSiteMachineClient* site = nullptr;
  SiteDozer first, second;
};

TEST_F(SimulationSiteTest, MonitoringShowsEverySiteMachineWhereItStandsUntilTheServerGoes)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Device(), nullptr);
  EXPECT_FALSE(Enabled(view, ID_SIM_MONITOR_SITE)) << "the office is not connected";
  ASSERT_TRUE(ConnectOffice());
  ASSERT_TRUE(Publish(first, L"Dozer 7", 5004, 2002));
  ASSERT_TRUE(Publish(second, L"Dozer 8", 4996, 1997));
  ASSERT_TRUE(
      velmora::test::ServeUntil([&] { return frame->FindClient(first.id) && frame->FindClient(second.id); }));
  EXPECT_TRUE(Enabled(view, ID_SIM_MONITOR_SITE));
  EXPECT_FALSE(Enabled(view, ID_SIM_STOP_MONITORING));

  view->SendMessage(WM_COMMAND, ID_SIM_MONITOR_SITE, 0);
  EXPECT_TRUE(view->SiteMode());
  EXPECT_EQ(view->LocalMachine(), nullptr);
  EXPECT_EQ(view->Scene()->LocalMachine(), nullptr);
  EXPECT_FALSE(Enabled(view, ID_SIM_MONITOR_SITE));
  EXPECT_TRUE(Enabled(view, ID_SIM_STOP_MONITORING));
  IrrMachineObject* seven = ModelOf(view, first.id);
  IrrMachineObject* eight = ModelOf(view, second.id);
  ASSERT_NE(seven, nullptr);
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(seven->MachineName(), CString(L"Dozer 7"));
  EXPECT_TRUE(seven->IsSiteMachine());
  IrrMachineObject* lowest = first.id < second.id ? seven : eight;
  EXPECT_EQ(view->Scene()->Selected(), lowest);
  EXPECT_EQ(view->Scene()->Camera()->GetObjectType(), kFocusCameraType);
  EXPECT_EQ(view->Scene()->Camera()->GetSubject(), lowest);

  // Each model where its machine stands (the receiver on the blade's middle, at the
  // published point), apart by what lies between the two.
  view->RenderFrame();
  const irr::core::vector3df a = Placed(seven), b = Placed(eight);
  EXPECT_NEAR((a - b).getLength(), (Scene(view, 5004, 2002, 10) - Scene(view, 4996, 1997, 10)).getLength(),
              1.0);
  EXPECT_NEAR(a.Z - b.Z, 8.0f, 1.0f);
  EXPECT_NEAR(a.X - b.X, 5.0f, 1.0f);

  // A position message moves its model.
  ASSERT_TRUE(MoveTo(second, 4999, 1994));
  view->RenderFrame();
  const irr::core::vector3df moved = Placed(ModelOf(view, second.id));
  EXPECT_NEAR(moved.Z - b.Z, 3.0f, 0.5f);
  EXPECT_NEAR(moved.X - b.X, -3.0f, 0.5f);

  // A new surface: the scene is made again with the site machines on it and no local machine,
  // and the view still hears the site (the server's going below).
  ViewTarget other;
  other.surfaceIndex = 1;
  view->SetViewTarget(other);
  ASSERT_NE(view->Scene(), nullptr);
  EXPECT_FALSE(FrameClosed());
  EXPECT_TRUE(view->SiteMode());
  EXPECT_EQ(view->LocalMachine(), nullptr);
  EXPECT_EQ(view->Scene()->LocalMachine(), nullptr);
  EXPECT_EQ(view->Scene()->SiteMachines().size(), 2u);
  ASSERT_NE(view->Scene()->Camera(), nullptr);
  EXPECT_EQ(view->Scene()->Camera()->GetObjectType(), kFocusCameraType);
  EXPECT_NE(view->Scene()->Selected(), nullptr);

  // The office leaves the server: the models go, the mode stays.
  site->Disconnect();
  ASSERT_TRUE(velmora::test::ServeUntil([&] { return view->Scene()->SiteMachines().size() == 0; }));
  EXPECT_TRUE(view->SiteMode());
  EXPECT_EQ(view->Scene()->Camera()->GetObjectType(), kFreeCameraType);

  view->SendMessage(WM_COMMAND, ID_SIM_STOP_MONITORING, 0);
  EXPECT_FALSE(view->SiteMode());
  ASSERT_NE(view->LocalMachine(), nullptr);
  EXPECT_EQ(view->LocalMachine()->Identifier(), CString(L"BullDozer"));
  EXPECT_FALSE(FrameClosed());
}

// A soil compactor on site: its client publishes the file its setup wizard writes and its
// position; the office's virtual machine is a compactor where it stands, monitoring shows it as
// the scene's compactor, and back on the local machine the compactor command makes that one a
// compactor too.
TEST_F(SimulationSiteTest, ASiteCompactorIsShownAsACompactorAndTheCompactorCommandMakesTheLocalMachineOne)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ConnectOffice());
  const CStringA utf8 = soilcompactorfile::WizardFile(L"Soil 1")->WriteToStringUtf8(false);
  const std::vector<std::uint8_t> bytes(utf8.GetString(), utf8.GetString() + utf8.GetLength());
  ASSERT_TRUE(PublishAs<CCompactor>(first, L"Soil 1", L"compactor", bytes, 5003, 2001));
  ASSERT_TRUE(velmora::test::ServeUntil([&] { return frame->FindClient(first.id) != nullptr; }));

  view->SendMessage(WM_COMMAND, ID_SIM_MONITOR_SITE, 0);
  ASSERT_TRUE(view->SiteMode());
  IrrMachineObject* model = ModelOf(view, first.id);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetObjectType(), kCompactorType);
  EXPECT_EQ(model->MachineName(), CString(L"Soil 1"));
  EXPECT_EQ(view->Scene()->Camera()->GetSubject(), model);

  // A position message moves the model by as much as the machine moved.
  view->RenderFrame();
  const irr::core::vector3df before = Placed(model);
  ASSERT_TRUE(MoveTo<CCompactor>(first, 5007, 1998));
  view->RenderFrame();
  const irr::core::vector3df after = Placed(ModelOf(view, first.id));
  EXPECT_NEAR((after - before).getLength(),
              (Scene(view, 5007, 1998, 10) - Scene(view, 5003, 2001, 10)).getLength(), 0.5);

  view->SendMessage(WM_COMMAND, ID_SIM_STOP_MONITORING, 0);
  ASSERT_FALSE(view->SiteMode());
  ASSERT_NE(view->LocalMachine(), nullptr);
  ASSERT_TRUE(Enabled(view, ID_SIM_MACHINE_COMPACTOR));
  view->SendMessage(WM_COMMAND, ID_SIM_MACHINE_COMPACTOR, 0);
  ASSERT_FALSE(FrameClosed());
  ASSERT_NE(view->LocalMachine(), nullptr);
  EXPECT_EQ(view->LocalMachine()->Identifier(), CString(L"Compactor"));
  EXPECT_NE(dynamic_cast<CCompactor*>(view->LocalMachine()->Machine()), nullptr);
  ASSERT_NE(view->Scene()->LocalMachine(), nullptr);
  EXPECT_EQ(view->Scene()->LocalMachine()->GetObjectType(), kCompactorType);
}

// An asphalt paver on site: its client publishes its machine file (one receiver on the table's
// left, the NavitronicCAN controller) and its position; the office's virtual machine is an
// asphalt paver where it stands, monitoring shows it as the scene's asphalt paver and moves it
// with its positions, and back on the local machine the asphalt paver command makes that one an
// asphalt paver too.
TEST_F(SimulationSiteTest, ASiteAsphaltPaverIsShownAsOneAndTheAsphaltPaverCommandMakesTheLocalMachineOne)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ConnectOffice());
  pavertest::PaverFileSpec spec;
  spec.controlType = L"NavitronicCAN";
  spec.mount = SMP_IMPLEMENT_LEFT;
  spec.receivers = {{L"Implement Left"}};
  std::unique_ptr<CXMLMachineFile> file = pavertest::PaverFile(spec);
  XMLMachine header;
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  header.Type = CAsphaltPaver::StaticIdentifier();
  ASSERT_TRUE(file->ModifyHeader(header, 0));
  const CStringA utf8 = file->WriteToStringUtf8(false);
  const std::vector<std::uint8_t> bytes(utf8.GetString(), utf8.GetString() + utf8.GetLength());
  ASSERT_TRUE(PublishAs<CAsphaltPaver>(first, L"Paver 3", L"asphalt paver", bytes, 5003, 2001));
  ASSERT_TRUE(velmora::test::ServeUntil([&] { return frame->FindClient(first.id) != nullptr; }));

  view->SendMessage(WM_COMMAND, ID_SIM_MONITOR_SITE, 0);
  ASSERT_TRUE(view->SiteMode());
  IrrMachineObject* model = ModelOf(view, first.id);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetObjectType(), kAsphaltPaverType);
  EXPECT_EQ(model->MachineName(), CString(L"Paver 3"));
  EXPECT_EQ(view->Scene()->Camera()->GetSubject(), model);

  // A position message moves the model by as much as the machine moved.
  view->RenderFrame();
  const irr::core::vector3df before = Placed(model);
  ASSERT_TRUE(MoveTo<CAsphaltPaver>(first, 5007, 1998));
  view->RenderFrame();
  const irr::core::vector3df after = Placed(ModelOf(view, first.id));
  EXPECT_NEAR((after - before).getLength(),
              (Scene(view, 5007, 1998, 10) - Scene(view, 5003, 2001, 10)).getLength(), 0.5);

  view->SendMessage(WM_COMMAND, ID_SIM_STOP_MONITORING, 0);
  ASSERT_FALSE(view->SiteMode());
  ASSERT_NE(view->LocalMachine(), nullptr);
  ASSERT_TRUE(Enabled(view, ID_SIM_MACHINE_ASPHALT_PAVER));
  view->SendMessage(WM_COMMAND, ID_SIM_MACHINE_ASPHALT_PAVER, 0);
  ASSERT_FALSE(FrameClosed());
  ASSERT_NE(view->LocalMachine(), nullptr);
  EXPECT_EQ(view->LocalMachine()->Identifier(), CString(L"Asphalt Paver"));
  EXPECT_NE(dynamic_cast<CAsphaltPaver*>(view->LocalMachine()->Machine()), nullptr);
  ASSERT_NE(view->Scene()->LocalMachine(), nullptr);
  EXPECT_EQ(view->Scene()->LocalMachine()->GetObjectType(), kAsphaltPaverType);
}

// Machines that leave the site leave the view: each full list without a machine takes its model,
// the last one's too, whose list names no machine at all. Every list counts as a later second.
TEST_F(SimulationSiteTest, AMachineThatLeavesTheSiteLosesItsModelAlsoWhenItWasTheLast)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ConnectOffice());
  ASSERT_TRUE(Publish(first, L"Dozer 7", 5004, 2002, vesk_test::LeavingClientSettings()));
  ASSERT_TRUE(Publish(second, L"Dozer 8", 4996, 1997, vesk_test::LeavingClientSettings()));
  ASSERT_TRUE(
      velmora::test::ServeUntil([&] { return frame->FindClient(first.id) && frame->FindClient(second.id); }));
  view->SendMessage(WM_COMMAND, ID_SIM_MONITOR_SITE, 0);
  ASSERT_TRUE(view->SiteMode());
  std::int64_t seconds = 2000000000;
  view->Scene()->SetClock([&seconds] { return ++seconds; });
  ASSERT_NE(ModelOf(view, first.id), nullptr);
  ASSERT_NE(ModelOf(view, second.id), nullptr);

  for (SiteDozer* leaving : {&first, &second}) {
    const std::uint32_t id = leaving->id;
    leaving->client->LoseInterest(&leaving->log);
    leaving->client->DisconnectFromServer();
    // The manager's record goes with the list that no longer names the client, which the view
    // hears at once.
    ASSERT_TRUE(velmora::test::ServeUntil([&] { return frame->FindClient(id) == nullptr; })) << id;
    leaving->client.reset();
    EXPECT_EQ(ModelOf(view, id), nullptr) << id;
    view->RenderFrame();
  }
  EXPECT_EQ(view->Scene()->SiteMachines().size(), 0u);
  EXPECT_EQ(view->Scene()->Selected(), nullptr);
  EXPECT_EQ(view->Scene()->Camera()->GetObjectType(), kFreeCameraType);
  EXPECT_TRUE(view->SiteMode());
}

} // namespace simulation_test
