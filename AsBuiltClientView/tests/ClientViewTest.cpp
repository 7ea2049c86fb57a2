#include "AsBuiltClientView/ConfigFile.h"
#include "AsBuiltClientView/LayerName.h"
#include "AsBuiltClientView/SurfaceUpdaterLocal.h"
#include "AsBuiltClientView/tests/support/ViewFixture.h"

#include <Poco/BinaryWriter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <sstream>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

using Project = ClientView::Project;
using CellElement = OwnedCellDescription::CellElement;

std::string Le32(std::uint32_t value)
{
  std::string out;
  config_file::PutU32(out, value);
  return out;
}

std::string Le64(double value)
{
  std::string out;
  config_file::PutF64(out, value);
  return out;
}

SiteLayerInfo ThreeElements(std::int32_t id, double metersPerCell)
{
  const CellElement elements[] = {{asbuilt_core::kReal32, 1, 0, 0x68676874},
                                  {asbuilt_core::kUInt16, 1, 4, 0x70617373},
                                  {asbuilt_core::kUInt8, 2, 6, 0x74656D70}};
  return {metersPerCell, OwnedCellDescription::Copy(elements, 3, 8), id};
}

SurfaceUpdaterRemote::RemoteLayerDesc Remote(const std::wstring& name, std::int32_t id)
{
  const SiteLayerInfo info = ThreeElements(id, 0.25);
  return {name, info.metersPerCell, info.cellDescription, id};
}

class ClientViewTest : public ViewFixture {};

TEST_F(ClientViewTest, TheFileHoldsTagsVersionProjectsAndJson)
{
  Make();
  auto project = view->OpenProject(L"site", true);
  project.reset();
  Close();
  std::string expected = "bcvc" + Le32(11) + Le32(1) + "jorp" + Le32(4) + std::string("s\0i\0t\0e\0", 8);
  // No settings, empty template texts, remote updating on, no chosen layer, the site's 0.1 and an
  // empty current layer, no site layers: empty texts are a bare zero.
  expected += Le32(0) + Le32(0) + Le32(0) + std::string(1, '\0') + Le32(0) + Le64(0.1);
  expected += Le64(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
  expected += "porp" + Le32(27) + "{\"Projects\":{\"site\":null}}\n" + "ecvc";
  EXPECT_EQ(FileBytes(), expected);
}

TEST_F(ClientViewTest, ProjectsComeBackWithEveryField)
{
  Make();
  {
    auto project = view->OpenProject(L"job7", true);
    std::lock_guard lock(project->lock);
    project->layerSettings[{L"default", 2}] = {"", 0.25};
    project->layerSettings[{L"grid", 1}] = {"t1", 0.5};
    project->fallbackTemplateLayer = L"grid";
    project->templateLayer = L"grid";
    project->remoteDisabled = true;
    project->chosenLayer = L"default";
    project->siteMetersPerCell = 0.1;
    project->currentLayer = ThreeElements(4, 0.25);
    project->siteLayers[L"default"] = ThreeElements(4, 0.25);
    project->siteLayers[L"\u00e9t\u00e9 \U0001F600"] = ThreeElements(5, 0.125);
  }
  view->config["Projects"]["job7"]["RenderCache"] = "x";
  const std::string written = view->ConfigBytes();
  Close();
  Make();
  auto back = view->FindProject(L"job7");
  ASSERT_TRUE(back);
  std::lock_guard lock(back->lock);
  EXPECT_EQ(back->layerSettings.size(), 2u);
  EXPECT_EQ(back->layerSettings.at({L"grid", 1}).templateId, "t1");
  EXPECT_EQ(back->templateLayer, L"grid");
  EXPECT_TRUE(back->remoteDisabled);
  EXPECT_EQ(back->chosenLayer, L"default");
  EXPECT_EQ(back->currentLayer.layerId, 4);
  ASSERT_EQ(back->siteLayers.size(), 2u);
  const auto& second = back->siteLayers.at(L"\u00e9t\u00e9 \U0001F600");
  EXPECT_EQ(second.layerId, 5);
  EXPECT_TRUE(asbuilt_core::InterleavedCellDescription::Equals(second.cellDescription.description,
                                                               ThreeElements(5, 0.125).cellDescription.description));
  EXPECT_EQ(view->config["Projects"]["job7"]["RenderCache"].asString(), "x");
  EXPECT_EQ(FileBytes(), written);
}

TEST_F(ClientViewTest, FilesThatDoNotFitLeaveTheViewEmpty)
{
  const std::string json = "{\"Projects\":{}}\n";
  const std::string tail = "porp" + Le32(std::uint32_t(json.size())) + json + "ecvc";
  const std::string project = "jorp" + Le32(1) + std::string("a\0", 2) + Le32(0) + Le32(0) + Le32(0) +
                              std::string(1, '\0') + Le32(0) + Le64(0.1);
  const std::string empty = Le64(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
    std::size_t projects;
  };
  const Case cases[] = {
      {"no projects", "bcvc" + Le32(11) + Le32(0) + tail, nullptr, 0},
      {"one project", "bcvc" + Le32(11) + Le32(1) + project + empty + tail, nullptr, 1},
      {"version 10", "bcvc" + Le32(10) + Le32(0) + tail, "CVI Config verion is different", 0},
      {"no end after the projects", "bcvc" + Le32(11) + Le32(1) + project + empty, "malformed in file", 0},
      {"too many cell elements",
       "bcvc" + Le32(11) + Le32(1) + project + Le64(0) + Le32(1) + Le32(13) + Le32(4) + tail, "malformed in file", 0},
      {"a name beyond the end", "bcvc" + Le32(11) + Le32(1) + "jorp" + Le32(0x40000000) + "ab", "malformed in file", 0},
      {"another tag", "xxxx" + Le32(11), "does not exist", 0},
      // Cut inside a project: the fixed fields read zeros past the end, so its text count starts
      // beyond the bytes.
      {"texts past the end", std::string("\x62\x63\x76\x63\x0b\x00\x00\x00\x01\x00\x00\x00\x6a\x6f\x72\x70\x04\x00\x00\x00\x6a\x00\x6f\x00\x62\x00\x37\x00\x02\x00\x00\x00\x07\x00\x00\x00\x64\x00\x65\x00\x66\x00\x61\x00\x75\x00\x6c\x00\x74\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xd0\x3f\x04\x00\x00\x00\x00\x67\x00\x72\x00\x69\x00\x64\x00\x01\x00\x00\x00", 83), "malformed in file", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.bytes);
    const std::size_t before = log.Lines().size();
    Make();
    EXPECT_EQ(view->CopyProjects().size(), c.projects);
    const auto lines = log.Lines();
    if (c.logged) {
      ASSERT_GT(lines.size(), before);
      EXPECT_NE(lines[before].text.find(c.logged == std::string("does not exist") ? "doesn not exist" : c.logged),
                std::string::npos)
          << lines[before].text;
    } else {
      EXPECT_EQ(lines.size(), before);
      EXPECT_TRUE(view->config.isMember("Projects"));
    }
    view->projects.clear();
    view->config = Json::Value();
    Close();
  }
}

// The JSON part of the file is read as the view's configuration, whose "Projects" member every
// project opens: a text nested past the reader's limit, or a document that is not an object, is
// malformed, and leaves a configuration that projects can still be opened in.
TEST_F(ClientViewTest, AJsonPartThatIsNoObjectIsMalformedAndProjectsStillOpen)
{
  const std::string project = "jorp" + Le32(1) + std::string("a\0", 2) + Le32(0) + Le32(0) + Le32(0) +
                              std::string(1, '\0') + Le32(0) + Le64(0.1) + Le64(0) + Le32(0) + Le32(0) +
                              Le32(0) + Le32(0);
  struct Case {
    const char* name;
    std::string json;
  };
  const Case cases[] = {
      {"nested past the reader's limit", std::string(5000, '[') + std::string(5000, ']')},
      {"an array", "[1]\n"},
      {"an array cut short", "[1,"},
      {"a number", "7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("bcvc" + Le32(11) + Le32(1) + project + "porp" + Le32(std::uint32_t(c.json.size())) + c.json +
              "ecvc");
    const std::size_t before = log.Lines().size();
    ASSERT_NO_THROW(Make());
    const auto lines = log.Lines();
    ASSERT_GT(lines.size(), before);
    EXPECT_NE(lines[before].text.find("malformed in file"), std::string::npos) << lines[before].text;
    // The projects are read as for any JSON part that does not parse.
    EXPECT_EQ(view->CopyProjects().size(), 1u);
    std::shared_ptr<Project> opened;
    ASSERT_NO_THROW(opened = view->OpenProject(L"b", true));
    ASSERT_NO_THROW(opened->GetConfig()["RenderCache"] = 1);
    EXPECT_EQ(view->config["Projects"]["b"]["RenderCache"].asInt(), 1);
    opened.reset();
    Close();
  }
}

// A view with a project and a configuration member of its own, to show that a refused file
// leaves both as they are.
class ClientViewBoundTest : public ClientViewTest {
protected:
  void SetUp() override
  {
    Make();
    view->OpenProject(L"kept", true);
    view->config["Projects"]["kept"]["RenderCache"] = 1;
  }
  void ExpectViewKeptAndRefusalLogged(std::size_t linesBefore)
  {
    EXPECT_TRUE(view->FindProject(L"kept"));
    EXPECT_EQ(view->config["Projects"]["kept"]["RenderCache"].asInt(), 1);
    EXPECT_FALSE(view->config.isMember("Pad"));
    const auto lines = log.Lines();
    ASSERT_GT(lines.size(), linesBefore);
    EXPECT_NE(lines[linesBefore].text.find("not a plain file or larger than 16 MB"), std::string::npos)
        << lines[linesBefore].text;
  }
  std::filesystem::path ConfigFile() const { return folder.path / "ClientViewConfig.dat"; }
};

// A file that parses but is larger than any real one (its JSON part padded past the bound) is
// refused before it is read whole.
TEST_F(ClientViewBoundTest, AFileLargerThanTheBoundIsRefusedAndLeavesTheView)
{
  const std::string json =
      "{\"Projects\":{},\"Pad\":\"" + std::string(ClientView::kMaxConfigBytes, 'x') + "\"}\n";
  // Written here rather than by WriteFile, which keeps each file as a fuzz seed.
  std::ofstream(ConfigFile(), std::ios::binary)
      << "bcvc" + Le32(11) + Le32(0) + "porp" + Le32(std::uint32_t(json.size())) + json + "ecvc";
  const std::size_t before = log.Lines().size();
  view->ReadConfig();
  ExpectViewKeptAndRefusalLogged(before);
}

// A FIFO in the file's place, fed without end by the test: the view reads no more than the bound
// and leaves its projects and configuration. The writer gives up on its own after four times the
// bound, so a reader without a bound ends too.
TEST_F(ClientViewBoundTest, AnEndlessFifoIsReadNoFurtherThanTheBound)
{
  ASSERT_EQ(::mkfifo(ConfigFile().c_str(), 0600), 0);
  const std::uint64_t giveUp = 4 * std::uint64_t(ClientView::kMaxConfigBytes);
  std::atomic<bool> readerDone{false};
  std::atomic<std::uint64_t> written{0};
  std::thread writer([&] {
    // A reader that closes its end makes the write fail rather than end the test program.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    // Opened once the view opens its end; never, when the view does not open the FIFO at all.
    int fd = -1;
    while (fd < 0 && !readerDone)
      fd = ::open(ConfigFile().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      return;
    ::fcntl(fd, F_SETFL, 0);
    const std::string head = "bcvc" + Le32(11) + Le32(0) + "porp" + Le32(0x7FFFFFFF) + "{\"Pad\":\"";
    const std::string chunk(65536, 'x');
    for (const std::string* next = &head; written < giveUp; next = &chunk) {
      const ssize_t n = ::write(fd, next->data(), next->size());
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      written += std::uint64_t(n);
    }
    ::close(fd);
  });
  const std::size_t before = log.Lines().size();
  view->ReadConfig();
  readerDone = true;
  writer.join();
  // What the view read, and what the pipe held when it closed its end.
  EXPECT_LE(written, ClientView::kMaxConfigBytes + (std::uint64_t{1} << 20));
  ExpectViewKeptAndRefusalLogged(before);
}

// A FIFO that nobody writes to would keep the start waiting for good: the view does not wait.
TEST_F(ClientViewBoundTest, AFifoWithoutAWriterDoesNotHoldTheView)
{
  ASSERT_EQ(::mkfifo(ConfigFile().c_str(), 0600), 0);
  const std::size_t before = log.Lines().size();
  auto read = std::async(std::launch::async, [this] { view->ReadConfig(); });
  const bool returned = testsupport::WaitFor(
      [&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
      std::chrono::duration_cast<std::chrono::milliseconds>(kWaitLimit));
  if (!returned) {
    // Lets a reader held in its open go on (and find the end at once), so the test can end.
    const int fd = ::open(ConfigFile().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
      ::close(fd);
  }
  read.get();
  EXPECT_TRUE(returned);
  ExpectViewKeptAndRefusalLogged(before);
}

TEST_F(ClientViewTest, TheCacheMetaDataHoldsBothManagersChunksInOrder)
{
  Make();
  std::ostringstream bytes;
  {
    Poco::BinaryWriter writer(bytes, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
    Worker([&] { view->surfaceManager.WriteUserMetaData(writer); });
  }
  // Version 9, the as-built chunk (tag, empty cache id, no layers), the TIN chunk (tag, no
  // layers), the zero and the end marker.
  const std::string expected = Le32(9) + "tlba" + std::string(1, '\0') + Le32(0) + "mnit" + Le32(0) + Le32(0) + "fdne";
  EXPECT_EQ(bytes.str(), expected);
}

TEST_F(ClientViewTest, OpeningANameTwiceGivesOneProjectAndWarnsWhileItIsHeld)
{
  Make();
  auto first = view->OpenProject(L"a", true);
  auto second = view->OpenProject(L"a", true);
  EXPECT_EQ(first, second);
  EXPECT_EQ(log.Count("ClientView Project has more than one reference"), 1u);
  EXPECT_FALSE(first->localUpdater);
  auto withLocal = view->OpenProject(L"b", false);
  EXPECT_TRUE(withLocal->localUpdater);
  EXPECT_FALSE(withLocal->IsRemoteDisabled());
}

TEST_F(ClientViewTest, ClosingForgetsAProjectOnlyWhenAsked)
{
  Make();
  std::shared_ptr<Project> none;
  view->CloseProject(none, true);
  auto kept = view->OpenProject(L"a", false);
  auto keptCopy = kept;
  view->CloseProject(kept, false);
  EXPECT_FALSE(kept);
  EXPECT_FALSE(keptCopy->localUpdater);
  EXPECT_EQ(view->FindProject(L"a"), keptCopy);
  auto removed = keptCopy;
  keptCopy->SetCurrentAsBuiltLayer(L"x");
  view->CloseProject(removed, true);
  EXPECT_FALSE(view->FindProject(L"a"));
  auto fresh = view->OpenProject(L"a", true);
  EXPECT_NE(fresh, keptCopy);
  EXPECT_EQ(fresh->GetCurrentAsBuiltLayer(), (LayerKey{L"", 1}));
}

TEST_F(ClientViewTest, TinLayersOfProjectsNotOpenChangeNothing)
{
  Make();
  auto project = view->OpenProject(L"job7", true);
  const CellElement height{asbuilt_core::kReal32, 1, 0, 0x68676874};
  view->tinLayers.PostCreateLayer(BuildLayerName(0x74696E6D, L"job7", L"pad", 0x68676874), &height, 1, 4, 1, 1);
  view->tinLayers.PostCreateLayer(BuildLayerName(0x74696E6D, L"other", L"road", 0x68676874), &height, 1, 4, 1, 1);
  Worker([&] { view->OnTinLayersChanged(); });
  std::lock_guard lock(project->lock);
  EXPECT_EQ(project->designSurfaces, (std::set<std::wstring>{L"pad"}));
}

TEST_F(ClientViewTest, TheDesignSurfaceNamesTheTinLayer)
{
  Make();
  auto project = view->OpenProject(L"job7", true);
  project->SetDesignSurfaceName(L"pad");
  const std::string name = project->GetDefaultLayerName();
  EXPECT_EQ(name, std::string("mnit\t\tjob7\t\tpad\t\tthgh"));
  EXPECT_TRUE(testsupport::WaitFor([&] { return Worker([&] { return bool(view->tinLayers.FindTinLayer(name)); }); },
                                   kWaitLimit));
  std::map<LayerKey, RenderLayerInfo> layers;
  project->GetRenderLayers(layers);
  ASSERT_EQ(layers.count({L"pad", 0}), 1u);
  const RenderLayerInfo pad = layers[LayerKey{L"pad", 0}];
  EXPECT_EQ(pad.metersPerCell, 0.0);
  EXPECT_EQ(pad.functions, (std::vector<std::uint32_t>{0x68676874}));
  project->SetDesignSurfaceName(L"");
  EXPECT_EQ(project->GetDefaultLayerName(), "");
}

TEST_F(ClientViewTest, SiteListsChooseAndDropTheCurrentLayer)
{
  Make();
  auto project = view->OpenProject(L"job7", true);
  EXPECT_EQ(project->GetAsBuiltLayerName(0x68676874), "");
  EXPECT_EQ(project->GetAsBuiltMetersPerCell(), 0.1);
  EXPECT_EQ(log.Count("GetAsBuiltMetersPerCell() called before client layer info was initialised"), 1u);
  // The first list selects "default", and each element of it becomes a layer of one element.
  project->OnRemoteLayers({Remote(L"default", 4), Remote(L"other", 5)}, 0.1);
  EXPECT_EQ(project->GetCurrentAsBuiltLayer(), (LayerKey{L"default", 2}));
  EXPECT_EQ(project->GetAsBuiltMetersPerCell(), 0.25);
  const std::string pass = project->GetAsBuiltLayerName(0x70617373);
  EXPECT_EQ(pass, BuildLayerName(0x61626C74, L"job7", L"default", 0x70617373));
  auto layer = Worker([&] { return view->asBuiltLayers.FindAsBuiltLayer(pass); });
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->cellDescription.description.elementCount, 1u);
  EXPECT_EQ(layer->cellDescription.description.stride, 2u);
  EXPECT_EQ(layer->layerId, 4u);
  // A list without the chosen layer drops it for the (empty) fallback.
  project->OnRemoteLayers({Remote(L"other", 5)}, 0.1);
  EXPECT_EQ(project->GetCurrentAsBuiltLayer(), (LayerKey{L"", 1}));
}

// The site's first list and the user's choice of one of its layers, made as soon as the list can
// be seen (another thread, as the plan view's menu is): the first list picks "default" only while
// nothing is chosen, in the same step that makes its names visible, so a choice made in between
// is never replaced. Many rounds, since the chooser has to see the names at the right moment.
TEST_F(ClientViewTest, ALayerChosenAsSoonAsTheFirstSiteListIsSeenStaysChosen)
{
  Make();
  constexpr int kRounds = 300;
  int lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto project = view->OpenProject(L"job" + std::to_wstring(round), true);
    std::atomic<bool> go{false};
    std::thread site([&] {
      while (!go.load())
        std::this_thread::yield();
      project->OnRemoteLayers({Remote(L"passes", 4)}, 0.1);
    });
    go = true;
    for (;;) {
      std::unique_lock seen(project->lock, std::try_to_lock);
      if (seen.owns_lock() && !project->siteLayers.empty())
        break;
    }
    project->SetCurrentAsBuiltLayer(L"passes");
    site.join();
    lost += project->GetCurrentAsBuiltLayer() == LayerKey{L"passes", 2} ? 0 : 1;
    view->CloseProject(project, true);
  }
  EXPECT_EQ(lost, 0) << "of " << kRounds << " rounds";
}

TEST_F(ClientViewTest, AStoredChoiceLastsUntilTheFirstSiteList)
{
  Make();
  {
    auto project = view->OpenProject(L"job7", true);
    std::lock_guard lock(project->lock);
    project->chosenLayer = L"default";
    project->currentLayer = ThreeElements(4, 0.25);
  }
  Close();
  Make();
  auto project = view->OpenProject(L"job7", true);
  project->SetDesignSurfaceName(L"pad");
  EXPECT_EQ(project->GetCurrentAsBuiltLayer(), (LayerKey{L"default", 2}));
  std::lock_guard lock(project->lock);
  EXPECT_EQ(project->activeLayerNames.size(), 3u);
}

TEST_F(ClientViewTest, AnUnknownTemplateIsLoggedNotThrown)
{
  Make();
  auto project = view->OpenProject(L"job7", true);
  {
    std::lock_guard lock(project->lock);
    project->templateLayer = L"grid";
    project->layerSettings[{L"grid", 1}] = {"missing", 0.5};
  }
  EXPECT_NO_THROW(project->SetDesignSurfaceName(L"pad"));
  std::map<LayerKey, RenderLayerInfo> layers;
  EXPECT_NO_THROW(project->GetRenderLayers(layers));
  EXPECT_TRUE((layers[LayerKey{L"grid", 1}].functions.empty()));
  EXPECT_GE(log.Count("No layer template found matching id: missing"), 2u);
  view->layerTemplates["missing"].elements = {{asbuilt_core::kUInt16, 1, 0, 0x70617373}};
  project->GetRenderLayers(layers);
  EXPECT_EQ((layers[LayerKey{L"grid", 1}].functions), (std::vector<std::uint32_t>{0x70617373}));
}

TEST_F(ClientViewTest, CopyingToANameTakesTheChoicesAndToItsOwnNameGivesItself)
{
  Make();
  auto project = view->OpenProject(L"old", true);
  project->OnRemoteLayers({Remote(L"default", 4)}, 0.1);
  project->GetConfig()["RenderCache"] = 3;
  EXPECT_EQ(project->CopyToProject(L"old"), project);
  auto copy = project->CopyToProject(L"new");
  ASSERT_NE(copy, project);
  EXPECT_EQ(copy->GetCurrentAsBuiltLayer(), (LayerKey{L"default", 2}));
  EXPECT_EQ(copy->GetConfig()["RenderCache"].asInt(), 3);
  EXPECT_TRUE(copy->localUpdater);
  std::lock_guard lock(copy->lock);
  EXPECT_TRUE(copy->activeLayerNames.empty());
}

TEST_F(ClientViewTest, ListenersRunOnTheWorkerAfterEachChange)
{
  Make();
  auto project = view->OpenProject(L"a", true);
  std::atomic<int> calls{0};
  project->AddListener(&calls, [&] { ++calls; });
  project->SetCurrentAsBuiltLayer(L"x");
  Worker([] {});
  EXPECT_EQ(calls.load(), 1);
  project->RemoveListener(&calls);
  project->RemoveListener(&calls);
  project->SetCurrentAsBuiltLayer(L"y");
  Worker([] {});
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(ClientViewTest, TheLocalUpdaterKeepsTheLastListAndOutlivesItsHolder)
{
  Make();
  auto updater = std::make_shared<SurfaceUpdaterLocal>(view->asBuiltLayers);
  std::promise<void> release;
  auto gate = release.get_future().share();
  boost::asio::post(worker, [gate] { gate.wait(); });
  updater->SetLayerNames({"A"});
  updater->SetLayerNames({"B"});
  std::weak_ptr<SurfaceUpdaterLocal> weak = updater;
  auto* raw = updater.get();
  updater.reset();
  EXPECT_FALSE(weak.expired());
  release.set_value();
  Worker([] {});
  EXPECT_TRUE(weak.expired());
  (void)raw;
}

TEST_F(ClientViewTest, AnOpenedProjectsCellsReachTheCacheWithTheirSequence)
{
  site->layers = {SiteLayer(4, L"default", 256)};
  ByteWriter commands;
  commands.Put(std::uint8_t(1)).Put(std::uint8_t(0)).Put(std::uint8_t(0)).Put(std::uint8_t(3)).Put(std::uint64_t(42)).Put(std::uint8_t(0));
  ByteWriter cells;
  for (int i = 0; i < 64 * 64; ++i)
    cells.Put(float(i));
  site->ScriptTile(0, 0, 0, FakeSiteService::TileAnswer(commands.bytes, EncodeSquare(HeightCells().description, cells.bytes, 64)));
  Make(true);
  auto project = view->OpenProject(L"job7", true);
  ASSERT_TRUE(testsupport::WaitFor([&] { return project->GetCurrentAsBuiltLayer().name == L"default"; }, kWaitLimit));
  const std::string name = project->GetAsBuiltLayerName(0x68676874);
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return Worker([&] { auto l = view->asBuiltLayers.FindAsBuiltLayer(name); return l && l->updater; }); },
      kWaitLimit));
  auto observer = std::make_shared<RecordingObserver>();
  view->asBuiltLayers.PostAddObserver(name, observer, 0x68676874, asbuilt_core::kReal32, false);
  // Views follow once the layer's session is served, as a view's next move would.
  auto updater = Worker([&] { return view->asBuiltLayers.FindAsBuiltLayer(name)->updater; });
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return Worker([&] { return !updater->Sessions().empty() && !updater->Sessions().begin()->second->sessionId.empty(); }); },
      kWaitLimit));
  // The layer's cells are 0.4 m (site span 102.4 over 256); a view over its first cells.
  view->asBuiltLayers.PostSetObserverView(name, observer, {10, 0, 0, 20, 0, 10, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1},
                                          {0, 0}, 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() >= 1; }, kWaitLimit)) << [&] {
    std::string all;
    for (const auto& line : log.Lines())
      all += line.text + "\n";
    return all;
  }();
  EXPECT_EQ(Worker([&] { return view->asBuiltLayers.FindAsBuiltLayer(name)->tileSequences.at({0, 0, 0}); }), 42u);
  // 0.4 m cells over the site's 0.1 m grid: two halvings to the global cells.
  EXPECT_EQ(observer->Rects().at(0), (CellRect{0, 0, 255, 255}));
}

} // namespace
