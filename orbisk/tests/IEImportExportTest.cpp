// The importer and exporter framework with real threads and messages: a parser plug-in stand-in
// loaded by name makes the importers and exporters, a headless window receives the finish
// messages, and exports write, skip and (after a stop) delete real files.
#include "orbisk/ieObjects/IEImportExport.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "platform/base/Sync.h"
#include "platform/gui/Display.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/WinThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <unistd.h>

using Text = qelv_text::CQelvStringT<wchar_t>;
namespace fs = std::filesystem;

namespace {
using TStepHook = void (*)(int step, void* context);

// Stays 0 after an import, which leaves the data to its caller, and reaches 1 after an export,
// which deletes it. It is a plain int, so tests with a worker thread read it only after Joined has
// waited for that thread.
int g_dataDestroyed = 0;

// Interchange data whose end the tests can see.
struct CountedData : CIEData {
  explicit CountedData(const TIESettings& settings) : CIEData(settings) {}
  ~CountedData() override { ++g_dataDestroyed; }
};

// The finish messages are fetched from the queue and never dispatched, so the window needs no
// handling of its own.
LRESULT CALLBACK QuietProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class IEImportExportTest : public ::testing::Test {
protected:
  // The plug-in comes first because the factories are taken from it. The class is registered anew
  // in each test without a look at the result; the check on the created window covers it.
  void SetUp() override
  {
    ASSERT_TRUE(ResolvePlugin());
    platform::gui::UseHeadlessDisplay(640, 480);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = QuietProc;
    wc.lpszClassName = L"OrbiskJobWindow";
    RegisterClassExW(&wc);
    m_window = CreateWindowExW(0, L"OrbiskJobWindow", L"jobs", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    // The process id and the test name keep the folders of different tests and runs apart.
    // FilesInFolder lists whatever it finds there, so a foreign file would break its comparisons.
    m_folder = fs::temp_directory_path() / ("orbisk-jobs-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_folder);
    // The stop request is static and shared by every job, so one left over from an earlier test
    // would reach this test's job.
    CIEData::m_bStopProcess = false;
    g_dataDestroyed = 0;
  }
  void TearDown() override
  {
    // TearDown also runs after a failed SetUp, when the hook setter may still be null. The call
    // must come before the modules are released, since the setter is code inside the plug-in.
    if (m_setHook)
      m_setHook(nullptr, nullptr);
    CIEData::m_bStopProcess = false;
    DestroyWindow(m_window);
    for (HMODULE& module : m_modules)
      qelv_load::Release(&module);
    fs::remove_all(m_folder);
  }

  bool ResolvePlugin()
  {
    // Each resolution keeps its own reference to the module until the test ends.
    FARPROC importer = nullptr, exporter = nullptr, hook = nullptr;
    // The first failure ends the chain. Handles loaded before it already sit in m_modules, where
    // TearDown finds and releases them.
    if (!qelv_load::LoadAndResolve(ORBISK_TEST_PLUGIN, "MakeImporter", &m_modules[0], &importer) ||
        !qelv_load::LoadAndResolve(ORBISK_TEST_PLUGIN, "MakeExporter", &m_modules[1], &exporter) ||
        !qelv_load::LoadAndResolve(ORBISK_TEST_PLUGIN, "SetExportStepHook", &m_modules[2], &hook))
      return false;
    // Nothing checks these casts: the function types have to match the signatures the plug-in
    // really exports, or the calls have undefined behaviour.
    m_makeImporter = reinterpret_cast<TMakeImporter>(reinterpret_cast<void (*)()>(importer));
    m_makeExporter = reinterpret_cast<TMakeExporter>(reinterpret_cast<void (*)()>(exporter));
    m_setHook = reinterpret_cast<void (*)(TStepHook, void*)>(reinterpret_cast<void (*)()>(hook));
    return true;
  }

  // Without notifyWindow the handle stays null and the job broadcasts its result. With oneFile
  // false an export takes its path as a folder and writes one file per dataset.
  TIESettings Settings(bool notifyWindow, bool oneFile = true) const
  {
    TIESettings settings;
    settings.m_hNotifyWnd = notifyWindow ? m_window : nullptr;
    settings.m_bOneFile = oneFile;
    settings.AddDataType(IE_DATA_POINTS);
    return settings;
  }

  // Waits for the registered message on the test window; returns its lParam.
  LPARAM WaitFor(const wchar_t* name)
  {
    // Registering the same string gives the same message number throughout the session, so the
    // name alone is enough to meet what the job posts.
    const UINT message = RegisterWindowMessageW(name);
    MSG m{};
    // Blocks without a time limit, so a job that never reports hangs the test. A result above 0
    // rules out both WM_QUIT (0) and an error (-1).
    EXPECT_GT(GetMessageW(&m, m_window, message, message), 0);
    EXPECT_EQ(m.wParam, 0u);
    return m.lParam;
  }

  // No finish message of that name is waiting.
  bool NothingPosted(const wchar_t* name)
  {
    // Looks once and does not wait, so the answer means something only when the job has already
    // returned.
    const UINT message = RegisterWindowMessageW(name);
    MSG m{};
    return !PeekMessageW(&m, m_window, message, message, PM_REMOVE);
  }

  // Takes over the thread object, which works only as long as the thread does not delete itself
  // when it ends. The exit code is unsigned, so callers cast the expected result: -14 comes back
  // as 4294967282.
  static UINT Joined(CWinThread* thread)
  {
    WaitForSingleObject(thread->m_hThread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread->m_hThread, &code);
    delete thread;
    return code;
  }

  Text Folder() const { return Text(m_folder.wstring().c_str()); }

  std::set<std::string> FilesInFolder() const
  {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder))
      names.insert(entry.path().filename().string());
    return names;
  }

  HMODULE m_modules[3] = {};
  TMakeImporter m_makeImporter = nullptr;
  TMakeExporter m_makeExporter = nullptr;
  void (*m_setHook)(TStepHook, void*) = nullptr;
  HWND m_window = nullptr;
  fs::path m_folder;
};

// The points keep the order of the list, and the text export writes their names in that order, one
// to a line.
CIEDataset* DatasetOf(const wchar_t* name, std::initializer_list<const wchar_t*> points)
{
  auto* dataset = new CIEDataset(Text(name));
  for (const wchar_t* point : points) {
    auto* object = new CIEDesignPoint;
    object->SetName(Text(point));
    dataset->Add(object);
  }
  return dataset;
}

// A file that cannot be opened reads as an empty string, so a missing export fails the comparison
// with the expected text.
std::string Contents(const fs::path& path)
{
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(IEImportExportTest, ImportOnTheCallersThreadLeavesTheDataAndAnnouncesTheResult)
{
  // An import does not delete the data, so the object may live on the stack; the count of 0 at the
  // end confirms it.
  CountedData data(Settings(true));
  EXPECT_EQ(IImporter::ImportInTheSameThread(&data, Text(L"in.dxf"), IMPORT_DXF, m_makeImporter, Text(L"L2")),
            IER_OK);
  EXPECT_EQ(WaitFor(L"IMPORT_DATA_FINISHED"), IER_OK);
  ASSERT_EQ(data.GetNumberOfDatasets(), 1);
  EXPECT_EQ(data.GetDatasetAt(0)->GetName(), Text(L"no layer")); // the layer goes to type 65 only
  EXPECT_NE(data.GetDatasetAt(0)->FindObject(Text(L"in.dxf")), nullptr);
  EXPECT_EQ(g_dataDestroyed, 0);
}

TEST_F(IEImportExportTest, LayeredRoadImportGetsTheLayerOnlyWhenOneIsGiven)
{
  const struct {
    const wchar_t* layer;
    const wchar_t* dataset;
  } cases[] = {{L"L2", L"L2"}, {L"", L"no layer"}};
  // Each turn has its own data, so dataset 0 is the one this import made. An empty layer text
  // counts as no layer.
  for (const auto& c : cases) {
    CIEData data(Settings(true));
    EXPECT_EQ(IImporter::ImportInTheSameThread(&data, Text(L"road.sbg"), IMPORT_SBG_ROAD, m_makeImporter,
                                               Text(c.layer)),
              IER_OK);
    EXPECT_EQ(WaitFor(L"IMPORT_DATA_FINISHED"), IER_OK);
    EXPECT_EQ(data.GetDatasetAt(0)->GetName(), Text(c.dataset));
  }
}

TEST_F(IEImportExportTest, NoImporterGivesMinusElevenAndNoDataGivesMinusEighteenSilently)
{
  CIEData data(Settings(true));
  EXPECT_EQ(IImporter::ImportInTheSameThread(&data, Text(L"x"), static_cast<EImportType>(99), m_makeImporter,
                                             Text()),
            IER_FORMAT_NOT_SUPPORTED);
  // Fetching this message also clears the queue for the NothingPosted checks below, which would
  // otherwise find it.
  EXPECT_EQ(WaitFor(L"IMPORT_DATA_FINISHED"), IER_FORMAT_NOT_SUPPORTED);
  // The notification window is named in the data's settings, so without data there is no window to
  // tell, and the return value alone carries the result.
  EXPECT_EQ(IImporter::ImportInTheSameThread(nullptr, Text(L"x"), IMPORT_DXF, m_makeImporter, Text()),
            IER_NO_DATA);
  EXPECT_EQ(IExporter::ExportInTheSameThread(nullptr, Text(L"x"), EXPORT_TEXT, m_makeExporter), IER_NO_DATA);
  EXPECT_TRUE(NothingPosted(L"IMPORT_DATA_FINISHED"));
  EXPECT_TRUE(NothingPosted(L"EXPORT_DATA_FINISHED"));
}

TEST_F(IEImportExportTest, LayersAreAskedOfLayeredRoadFilesOnly)
{
  CIEData data(Settings(true));
  const IImporter::TextList layers =
      IImporter::CheckForMultipleXSectionLayers(&data, Text(L"road.sbg"), IMPORT_SBG_ROAD, m_makeImporter);
  ASSERT_EQ(layers.GetSize(), 2);
  EXPECT_EQ(layers[1], Text(L"L2"));
  // Another type: the factory is not asked (a null one would crash if it were).
  EXPECT_EQ(IImporter::CheckForMultipleXSectionLayers(&data, Text(L"a.dxf"), IMPORT_DXF, nullptr).GetSize(),
            0);
  EXPECT_EQ(IImporter::CheckForMultipleXSectionLayers(nullptr, Text(L"r"), IMPORT_SBG_ROAD, m_makeImporter)
                .GetSize(),
            0);
  EXPECT_TRUE(NothingPosted(L"IMPORT_DATA_FINISHED"));
}

TEST_F(IEImportExportTest, ImportOnAWorkerThreadBroadcastsWithoutANotificationWindow)
{
  // With a null handle the message goes to the top-level windows, and the test window is one of
  // them: a WS_POPUP without a parent.
  CountedData data(Settings(false));
  CWinThread* thread =
      IImporter::StartImportInSeparateThread(&data, Text(L"w.dxf"), IMPORT_DXF, m_makeImporter);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitFor(L"IMPORT_DATA_FINISHED"), IER_OK);
  // The worker uses the data on this stack, so the thread must have ended before the data is read
  // and before the test returns.
  EXPECT_EQ(Joined(thread), static_cast<UINT>(IER_OK));
  EXPECT_NE(data.GetCurDataset(true)->FindObject(Text(L"w.dxf")), nullptr);
  EXPECT_EQ(g_dataDestroyed, 0);
}

TEST_F(IEImportExportTest, SingleFileExportWritesThePathAndDestroysTheData)
{
  // An export takes the data over and deletes it, so it is made with new and must not be touched
  // after the call.
  auto* data = new CountedData(Settings(true));
  data->AddDataset(DatasetOf(L"only", {L"P1", L"P2"}));
  const fs::path file = m_folder / "single.txt";
  EXPECT_EQ(IExporter::ExportInTheSameThread(data, Text(file.wstring().c_str()), EXPORT_TEXT, m_makeExporter),
            IER_OK);
  EXPECT_EQ(g_dataDestroyed, 1);
  EXPECT_EQ(WaitFor(L"EXPORT_DATA_FINISHED"), IER_OK);
  EXPECT_EQ(Contents(file), "P1\nP2\n");
}

TEST_F(IEImportExportTest, PerDatasetExportWritesOneFilePerDatasetAndSkipsBadNames)
{
  auto* data = new CountedData(Settings(true, false));
  data->AddDataset(DatasetOf(L"first", {L"A"}));
  // The question mark makes this name unfit for a file, so the dataset is skipped, as is the null
  // entry after it. Neither keeps the third dataset from being written, yet the bad name decides
  // the result of the whole job.
  data->AddDataset(DatasetOf(L"a?b", {L"B"}));
  data->AddDataset(nullptr);
  data->AddDataset(DatasetOf(L"third", {L"C", L"D"}));
  CWinThread* thread = IExporter::StartExportInSeparateThread(data, Folder(), EXPORT_TEXT, m_makeExporter);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitFor(L"EXPORT_DATA_FINISHED"), IER_INVALID_DATASET_NAME);
  EXPECT_EQ(Joined(thread), static_cast<UINT>(IER_INVALID_DATASET_NAME));
  EXPECT_EQ(g_dataDestroyed, 1);
  EXPECT_EQ(FilesInFolder(), (std::set<std::string>{"first.txt", "third.txt"}));
  EXPECT_EQ(Contents(m_folder / "first.txt"), "A\n");
  EXPECT_EQ(Contents(m_folder / "third.txt"), "C\nD\n");
}

TEST_F(IEImportExportTest, NoExporterGivesMinusElevenAndAnExporterThatNeverStepsMinusTen)
{
  const struct {
    EExportType type;
    EIEResult expected;
  } cases[] = {{static_cast<EExportType>(99), IER_FORMAT_NOT_SUPPORTED},
               {EXPORT_SHAPEFILE, IER_FILE_OPEN_FAILED}};
  for (const auto& c : cases) {
    // SetUp runs once for both cases, so the count has to go back to 0 by hand before each.
    g_dataDestroyed = 0;
    auto* data = new CountedData(Settings(true));
    EXPECT_EQ(IExporter::ExportInTheSameThread(data, Text(L"unused"), c.type, m_makeExporter), c.expected);
    EXPECT_EQ(WaitFor(L"EXPORT_DATA_FINISHED"), c.expected);
    EXPECT_EQ(g_dataDestroyed, 1);
  }
}

namespace {
// The job thread, after the first file exists, hands over to the test thread, which sets the
// stop request and lets the job go on.
struct StopGate {
  // Set from the job thread. A second set_value on the same promise would throw, which the once
  // flag prevents.
  std::promise<void> created;
  std::promise<void> stopped;
  // Has to stay below stopped: members are initialized in the order of their declaration, and this
  // one takes its future from that promise.
  std::shared_future<void> stoppedFuture{stopped.get_future().share()};
  bool once = false;
  // Runs on the job thread. The plug-in accepts a plain function pointer, so the gate travels
  // through context. Later steps, and step 0 of a second file, pass straight through.
  static void Hook(int step, void* context)
  {
    auto* gate = static_cast<StopGate*>(context);
    if (step != 0 || gate->once)
      return;
    gate->once = true;
    gate->created.set_value();
    // Holds the job until the request is set. The promise also orders the two threads: what the
    // test thread wrote before set_value is visible here after the wait.
    gate->stoppedFuture.wait();
  }
};
} // namespace

TEST_F(IEImportExportTest, AStopMidExportReportsMinusFourteenAndDeletesTheCreatedFiles)
{
  for (bool oneFile : {false, true}) {
    // The turn before left the request set. An export stopped before its first file would never
    // reach the hook, and the wait on created would then not end.
    CIEData::m_bStopProcess = false;
    // The job thread uses this gate through the hook, so the thread is joined and the hook cleared
    // before the gate leaves its scope.
    StopGate gate;
    m_setHook(&StopGate::Hook, &gate);
    auto* data = new CountedData(Settings(true, oneFile));
    data->AddDataset(DatasetOf(L"first", {L"A"}));
    data->AddDataset(DatasetOf(L"second", {L"B"}));
    const Text path = oneFile ? Text((m_folder / "all.txt").wstring().c_str()) : Folder();
    CWinThread* thread = IExporter::StartExportInSeparateThread(data, path, EXPORT_TEXT, m_makeExporter);
    ASSERT_NE(thread, nullptr);
    gate.created.get_future().wait();
    // Shows that a file did exist at this point, so the empty folder further down is the work of
    // the stop.
    EXPECT_FALSE(FilesInFolder().empty());
    CIEData::m_bStopProcess = true;
    gate.stopped.set_value();
    EXPECT_EQ(WaitFor(L"EXPORT_DATA_FINISHED"), IER_STOPPED) << oneFile;
    EXPECT_EQ(Joined(thread), static_cast<UINT>(IER_STOPPED));
    EXPECT_TRUE(FilesInFolder().empty()) << oneFile;
    m_setHook(nullptr, nullptr);
  }
}
