// The handheld commands over a temporary folder standing for the handheld: a PC file copied to the
// first folder that takes it (the card first) or the failure told after all four; the project
// document's control points saved on the handheld through the files dialog and taken back into
// another project, only when the user agrees to overwrite its own; and the current alignment saved
// on the handheld under the name typed, the project's own alignment keeping its name. The design
// objects (selected points, current TIN, current plane, selected linework) go to the handheld under
// the name typed and come back into another project as one undo step that marks it modified; saved
// again from there under the same name they give the same bytes.
#include "velmora/HandheldCommands.h"

#include "morvath/RedUruvoformation.h"
#include "platform/mfc/WinApp.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadTestSupport.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/HandheldFilesResource.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "wendlo/LinkCE.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace handheld_commands_test {

namespace fs = std::filesystem;

class HandheldCommandsTest : public velmora::test::DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    device = Folder() / "device";
    fs::create_directories(device);
    ::setenv("VELMORA_HANDHELD_FOLDER", device.c_str(), 1);
    // The message boxes answered in turn (IDOK once the answers run out) and recorded.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      told.emplace_back(text ? text : L"");
      if (answers.empty())
        return IDOK;
      const int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
  }
  void TearDown() override
  {
    ::unsetenv("VELMORA_HANDHELD_FOLDER");
    DocFixture::TearDown();
  }
  // Runs `command` of `doc` with the steps run in the dialog it opens.
  static void RunWithDialog(velmora::test::TestDoc& doc, UINT command, const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    EXPECT_TRUE(doc.Command(command));
    EXPECT_FALSE(script.GaveUp());
  }
  static HWND Item(int id) { return ::GetDlgItem(::GetActiveWindow(), id); }
  // Empties the handheld but for its main folder, which it gives.
  fs::path EmptyHandheld()
  {
    fs::remove_all(device);
    fs::create_directories(device / "halvex" / "orvan");
    return device / "halvex" / "orvan";
  }
  // Where the copies from the handheld go.
  static fs::path TemporaryFolder()
  {
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    return fs::path(std::wstring(temp));
  }
  // The dialog step that marks the first file listed and opens it.
  static void OpenFirstFile()
  {
    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(Item(IDC_HF_FILES), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDC_HF_OPEN, 0);
  }
  static std::vector<std::wstring> PointNames(CQJ3File& project)
  {
    std::vector<std::wstring> names;
    for (int i = 0; i < project.Transformation().NumberOfPoints(); ++i)
      names.emplace_back(project.Transformation().NthPoint(i)->name);
    return names;
  }

  fs::path device;
  std::vector<std::wstring> told;
  std::vector<int> answers;
};

TEST_F(HandheldCommandsTest, AFileGoesToTheFirstFolderThatTakesItOrTheFailureIsTold)
{
  struct Case {
    std::vector<const char*> folders;
    const char* landing; // null: nowhere
  };
  const Case cases[] = {
      {{"halvex/orvan", "CF Card/halvex/orvan"}, "CF Card/halvex/orvan"},
      {{"halvex/orvan", "Storage Card/halvex/orvan"}, "halvex/orvan"},
      {{"SYSTEMCF/HALVEX/ORVAN"}, "SYSTEMCF/HALVEX/ORVAN"},
      {{}, nullptr},
  };
  const fs::path source = Folder() / "site.qj3";
  std::ofstream(source, std::ios::binary) << "project bytes";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.landing ? c.landing : "nowhere");
    fs::remove_all(device);
    fs::create_directories(device);
    for (const char* folder : c.folders)
      fs::create_directories(device / folder);
    told.clear();
    CLinkCE link;
    ASSERT_TRUE(velmora::ConnectHandheld(link));
    EXPECT_EQ(velmora::CopyToHandheld(link, Wide(source), L"site.qj3"), c.landing != nullptr);
    for (const char* folder : c.folders)
      EXPECT_EQ(fs::exists(device / folder / "site.qj3"), c.landing && std::string(folder) == c.landing) << folder;
    if (c.landing)
      EXPECT_TRUE(told.empty());
    else
      EXPECT_EQ(told, (std::vector<std::wstring>{L"Failed to save file to Frellon !"}));
  }
}

// The control points of one project saved on the handheld and picked there for another: Cancel
// at the overwrite question keeps the other's points, OK replaces them as one undo step; the copy
// taken from the handheld does not stay behind either way.
TEST_F(HandheldCommandsTest, ControlPointsGoToTheHandheldAndReplaceAnotherProjectsOnlyWhenAgreed)
{
  fs::create_directories(device / "halvex" / "orvan");
  auto from = NewDocument(L".qj3");
  ASSERT_NE(from, nullptr);
  velmora::test::CalibrateAround52North(from->Project()->Transformation(), L"A");
  const std::vector<std::wstring> exported = PointNames(*from->Project());
  RunWithDialog(*from, ID_EXPORT_CONTROL_POINTS_HANDHELD, {[&] {
                  ::SetWindowTextW(Item(IDC_HF_NAME), L"pts");
                  ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDC_HF_OPEN, 0);
                }});
  ASSERT_TRUE(fs::exists(device / "halvex" / "orvan" / "pts.gc3"));

  struct Case {
    int answer;
    bool replaced;
  };
  for (const Case c : {Case{IDCANCEL, false}, Case{IDOK, true}}) {
    SCOPED_TRACE(c.answer);
    auto to = NewDocument(L".qj3");
    ASSERT_NE(to, nullptr);
    velmora::test::CalibrateAround52North(to->Project()->Transformation(), L"B", 100.0);
    const std::vector<std::wstring> own = PointNames(*to->Project());
    ASSERT_NE(own, exported);
    const int undoBefore = to->CurrentUndoIndex();
    told.clear();
    answers = {c.answer};
    RunWithDialog(*to, ID_IMPORT_CONTROL_POINTS_HANDHELD, {OpenFirstFile});
    EXPECT_EQ(told, (std::vector<std::wstring>{L"This will overwrite all existing control points. Continue ?"}));
    EXPECT_EQ(PointNames(*to->Project()), c.replaced ? exported : own);
    EXPECT_EQ(to->CurrentUndoIndex() != undoBefore, c.replaced);
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    EXPECT_FALSE(fs::exists(fs::path(std::wstring(temp)) / "pts.gc3")) << "the copy from the handheld stays behind";
  }
}

// A control file on the handheld that does not read is told as the import from a file tells it,
// with its type and the reader's code, after the agreed overwrite question; the project keeps its
// own control points and takes no undo step, and the copy taken from the handheld goes.
TEST_F(HandheldCommandsTest, AnUnreadableControlFileFromTheHandheldIsTold)
{
  const fs::path folder = EmptyHandheld();
  std::ofstream(folder / "junk.gc3", std::ios::binary) << "not a control file";
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  velmora::test::CalibrateAround52North(doc->Project()->Transformation(), L"OWN");
  const std::vector<std::wstring> own = PointNames(*doc->Project());
  const int undoBefore = doc->CurrentUndoIndex();
  told.clear();
  answers = {IDOK};
  RunWithDialog(*doc, ID_IMPORT_CONTROL_POINTS_HANDHELD, {OpenFirstFile});
  CString said;
  said.Format(L"The file %s could not be read (GC3 file error %d).",
              (TemporaryFolder() / "junk.gc3").wstring().c_str(), static_cast<int>(project_ReadError));
  EXPECT_EQ(told, (std::vector<std::wstring>{L"This will overwrite all existing control points. Continue ?",
                                             said.GetString()}));
  EXPECT_EQ(doc->m_nGC3Error, project_ReadError);
  EXPECT_EQ(PointNames(*doc->Project()), own);
  EXPECT_EQ(doc->CurrentUndoIndex(), undoBefore);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_FALSE(fs::exists(TemporaryFolder() / "junk.gc3")) << "the copy stays behind";
}

// Export current alignment > "To Frellon controller...": offered only with a centreline; the
// dialog proposes the alignment's name, and the RD3 file on the handheld carries the name typed
// and the alignment's geometry while the project's alignment is left as it was.
TEST_F(HandheldCommandsTest, TheCurrentAlignmentGoesToTheHandheldUnderTheTypedName)
{
  fs::create_directories(device / "halvex" / "orvan");
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  auto enabled = [&] { return doc->Enabled(ID_ALIGNMENT_EXPORT_HANDHELD); };
  EXPECT_FALSE(enabled()) << "no alignment to save";
  auto* road = new CGeoRoad;
  roadtest::RoadBuilder(*road, 8000, 5000, 0.0).Line(40.0).Arc(100.0, 20.0, 1);
  road->SetName(CString(L"Haul"));
  CQJ3File& project = *doc->Project();
  ASSERT_TRUE(project.AddAlignment(road, 0xFFFF, 0x100, 0, 0));
  project.SetCurrentAlignmentIndex(0);
  EXPECT_TRUE(enabled());

  std::wstring proposed;
  RunWithDialog(*doc, ID_ALIGNMENT_EXPORT_HANDHELD, {[&] {
                  wchar_t text[100] = {};
                  ::GetWindowTextW(Item(IDC_HF_NAME), text, 100);
                  proposed = text;
                  ::SetWindowTextW(Item(IDC_HF_NAME), L"haul west");
                  ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDC_HF_OPEN, 0);
                }});
  EXPECT_EQ(proposed, L"Haul");
  const fs::path saved = device / "halvex" / "orvan" / "haul west.rd3";
  ASSERT_TRUE(fs::exists(saved));
  CGeoRoad back;
  georoad_Error error{};
  ASSERT_TRUE(back.Read(saved.wstring().c_str(), &error));
  EXPECT_EQ(back.Name(), CString(L"haul west"));
  EXPECT_EQ(back.NumberHorizontalElements(), 2);
  EXPECT_NEAR(back.EndPtHorizontal().Northing(), road->EndPtHorizontal().Northing(), 1e-6);
  EXPECT_NEAR(back.EndPtHorizontal().Easting(), road->EndPtHorizontal().Easting(), 1e-6);
  EXPECT_EQ(project.CurrentAlignment()->Name(), CString(L"Haul")) << "the project's alignment was renamed";
}

namespace {

std::string Bytes(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two named points on a layer of their own, both selected.
void SelectTwoPoints(velmora::test::TestDoc& doc)
{
  CQJ3File& project = *doc.Project();
  const std::uint16_t layer = project.CreateNewLayer(CString(L"Pegs"), 1, nullptr, nullptr);
  qj3_test::AddGridPoint(project, layer, 100, 200, 30, L"P1", L"peg");
  qj3_test::AddGridPoint(project, layer, 110, 205, 31.5, L"P2", L"peg");
  doc.Command(ID_POINTS_SELECT_ALL);
}

void AddCurrentTin(velmora::test::TestDoc& doc)
{
  auto* tin = new CGeoTIN;
  velmora::test::FillTin(*tin);
  tin->SetName(CString(L"Pad"));
  doc.Project()->AddTin(tin, 0xFFFF, 0x100, 0, 0);
  doc.Project()->SetCurrentTinIndex(0);
}

// The plane fitted through three selected points.
void FitCurrentPlane(velmora::test::TestDoc& doc)
{
  CQJ3File& project = *doc.Project();
  const std::uint16_t layer = project.CreateNewLayer(CString(L"Fit"), 1, nullptr, nullptr);
  for (const geo_nee& p : {geo_nee{0, 0, 10}, geo_nee{0, 10, 11}, geo_nee{10, 0, 12}}) {
    qj3_test::AddGridPoint(project, layer, p.north, p.east, p.elev);
    project.SelectPoint(layer, project.NumberOfPoints(layer, 1) - 1, qjfile_MainSelection);
  }
  doc.Command(ID_PLANE_BEST_FIT);
}

// An open and a closed polyline, both selected.
void SelectTwoPolylines(velmora::test::TestDoc& doc)
{
  CQJ3File& project = *doc.Project();
  const std::uint16_t layer = project.CreateNewLayer(CString(L"Kerb"), 3, nullptr, nullptr);
  qj3_test::AddPolyline(project, layer, {{0, 0, 5, 0}, {10, 0, 5.5, 0}, {10, 10, 6, 0}});
  qj3_test::AddPolyline(project, layer, {{20, 20, 7, 0}, {30, 20, 7, 0}, {30, 30, 7, 0}}, true);
  doc.Command(ID_LINEWORK_SELECT_ALL);
}

void AddCurrentAlignment(velmora::test::TestDoc& doc)
{
  auto* road = new CGeoRoad;
  roadtest::RoadBuilder(*road, 8000, 5000, 0.0).Line(40.0).Arc(100.0, 20.0, 1);
  road->SetName(CString(L"Haul"));
  doc.Project()->AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  doc.Project()->SetCurrentAlignmentIndex(0);
}

std::size_t PointCount(CQJ3File& project)
{
  std::size_t n = 0;
  for (std::uint16_t l = 0; l < project.NumberOfLayers(); ++l)
    n += project.NumberOfPoints(l, 0);
  return n;
}

std::size_t PolylineCount(CQJ3File& project)
{
  std::size_t n = 0;
  for (std::uint16_t l = 0; l < project.NumberOfLayers(); ++l)
    n += project.NumberOfPLines(l, 0);
  return n;
}

// A design object's way to the handheld and back.
struct Transfer {
  const char* what;
  UINT exportCommand;
  UINT importCommand;
  const char* extension;
  std::function<void(velmora::test::TestDoc&)> addData;
  // What the save proposes: the project's name, or the object's.
  std::function<std::wstring(CQJ3File&)> proposed;
  // How much of the object a project holds (points, TINs' triangles, planes, polylines).
  std::function<std::size_t(CQJ3File&)> amount;
  // Selects in the receiving project what goes out again (nothing for a current surface).
  UINT reselect;
};

const Transfer kTransfers[] = {
    {"points", ID_POINTS_EXPORT_HANDHELD, ID_POINTS_IMPORT_HANDHELD, ".pt3", SelectTwoPoints,
     [](CQJ3File& p) { return std::wstring(p.Name().GetString()); }, PointCount, ID_POINTS_SELECT_ALL},
    {"TIN", ID_TIN_EXPORT_HANDHELD, ID_TIN_IMPORT_HANDHELD, ".tn3", AddCurrentTin,
     [](CQJ3File& p) { return std::wstring(p.CurrentTin()->Name().GetString()); },
     [](CQJ3File& p) -> std::size_t { return p.CurrentTin() ? p.CurrentTin()->NumberOfTriangles() : 0; }, 0},
    {"plane", ID_PLANE_EXPORT_HANDHELD, ID_PLANE_IMPORT_HANDHELD, ".pl3", FitCurrentPlane,
     [](CQJ3File& p) { return std::wstring(p.CurrentPlane()->Name().GetString()); },
     [](CQJ3File& p) -> std::size_t { return p.NumberOfPlanes(); }, 0},
    {"linework", ID_LINEWORK_EXPORT_HANDHELD, ID_LINEWORK_IMPORT_HANDHELD, ".ln3", SelectTwoPolylines,
     [](CQJ3File& p) { return std::wstring(p.Name().GetString()); }, PolylineCount, ID_LINEWORK_SELECT_ALL},
    {"alignment", ID_ALIGNMENT_EXPORT_HANDHELD, ID_IMPORT_ALIGNMENT_HANDHELD, ".rd3", AddCurrentAlignment,
     [](CQJ3File& p) { return std::wstring(p.CurrentAlignment()->Name().GetString()); },
     [](CQJ3File& p) -> std::size_t { return p.NumberOfAlignments(); }, 0},
};

} // namespace

// Each design object: its save to the handheld is offered only with data; the dialog proposes its
// name, saves it under the name typed; picked there, it comes into another project as one undo
// step that marks the project modified (Undo takes it away again), the copy taken from the
// handheld not staying behind; saved from there under the same name, after agreeing to overwrite,
// the handheld's file holds the same bytes.
TEST_F(HandheldCommandsTest, DesignObjectsGoToTheHandheldAndComeBackTheSame)
{
  for (const Transfer& c : kTransfers) {
    SCOPED_TRACE(c.what);
    const fs::path folder = EmptyHandheld();
    auto from = NewDocument(L".qj3");
    ASSERT_NE(from, nullptr);
    EXPECT_FALSE(from->Enabled(c.exportCommand)) << "offered with nothing to save";
    c.addData(*from);
    ASSERT_TRUE(from->Enabled(c.exportCommand));
    const std::size_t amount = c.amount(*from->Project());
    ASSERT_GT(amount, 0u);

    std::wstring proposed;
    const auto saveAs = [&](const wchar_t* name) {
      return std::function<void()>([&proposed, name] {
        wchar_t text[100] = {};
        ::GetWindowTextW(Item(IDC_HF_NAME), text, 100);
        proposed = text;
        ::SetWindowTextW(Item(IDC_HF_NAME), name);
        ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDC_HF_OPEN, 0);
      });
    };
    RunWithDialog(*from, c.exportCommand, {saveAs(L"moved")});
    EXPECT_EQ(proposed, c.proposed(*from->Project()));
    const fs::path saved = folder / (std::string("moved") + c.extension);
    ASSERT_TRUE(fs::exists(saved));
    const std::string bytes = Bytes(saved);

    auto to = NewDocument(L".qj3");
    ASSERT_NE(to, nullptr);
    ASSERT_EQ(c.amount(*to->Project()), 0u);
    const int undoBefore = to->CurrentUndoIndex();
    RunWithDialog(*to, c.importCommand, {OpenFirstFile});
    EXPECT_EQ(c.amount(*to->Project()), amount);
    EXPECT_NE(to->CurrentUndoIndex(), undoBefore);
    EXPECT_TRUE(to->IsModified()) << "closing would drop what came from the handheld without asking";
    EXPECT_FALSE(fs::exists(TemporaryFolder() / saved.filename())) << "the copy stays behind";

    if (c.reselect)
      to->Command(c.reselect);
    told.clear();
    answers = {IDOK};
    RunWithDialog(*to, c.exportCommand, {saveAs(L"moved")});
    EXPECT_EQ(told, (std::vector<std::wstring>{L"File exists ! Overwrite existing Frellon file ?"}));
    EXPECT_EQ(Bytes(saved), bytes) << "saved again from the project it came into, the file changed";

    to->Undo();
    EXPECT_EQ(c.amount(*to->Project()), 0u) << "Undo left what came from the handheld";
  }
}

// A design file on the handheld whose name holds a letter beyond ASCII comes into the project as
// any other, and the copy taken from the handheld does not stay behind.
TEST_F(HandheldCommandsTest, AFileNamedBeyondASCIIComesFromTheHandheld)
{
  for (const Transfer& c : kTransfers) {
    SCOPED_TRACE(c.what);
    const fs::path folder = EmptyHandheld();
    auto from = NewDocument(L".qj3");
    ASSERT_NE(from, nullptr);
    c.addData(*from);
    const std::size_t amount = c.amount(*from->Project());
    RunWithDialog(*from, c.exportCommand, {[] {
      ::SetWindowTextW(Item(IDC_HF_NAME), L"Baugrube S\u00fcd");
      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDC_HF_OPEN, 0);
    }});
    const fs::path saved = folder / (std::string("Baugrube S\u00fcd") + c.extension);
    ASSERT_TRUE(fs::exists(saved));

    auto to = NewDocument(L".qj3");
    ASSERT_NE(to, nullptr);
    EXPECT_NO_THROW(RunWithDialog(*to, c.importCommand, {OpenFirstFile}));
    EXPECT_EQ(c.amount(*to->Project()), amount);
    EXPECT_TRUE(to->IsModified());
    EXPECT_FALSE(fs::exists(TemporaryFolder() / saved.filename())) << "the copy stays behind";
  }
}

// A file on the handheld that does not read as its kind adds nothing and takes no undo step, and
// the user is told so as by the import from a file, with the file's type and the reader's code;
// the copy taken from the handheld is removed all the same.
TEST_F(HandheldCommandsTest, AnUnreadableFileFromTheHandheldAddsNothing)
{
  for (const Transfer& c : kTransfers) {
    SCOPED_TRACE(c.what);
    const fs::path folder = EmptyHandheld();
    const fs::path junk = folder / (std::string("junk") + c.extension);
    std::wstring type;
    for (const char* letter = c.extension + 1; *letter; ++letter)
      type += static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(*letter)));
    std::ofstream(junk, std::ios::binary) << "not a design file at all";
    auto doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    const int undoBefore = doc->CurrentUndoIndex();
    told.clear();
    RunWithDialog(*doc, c.importCommand, {OpenFirstFile});
    EXPECT_EQ(c.amount(*doc->Project()), 0u);
    EXPECT_EQ(doc->CurrentUndoIndex(), undoBefore);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(told.size(), 1u) << "the failed read was not told";
    const std::wstring said = told.empty() ? std::wstring() : told[0];
    const std::wstring start =
        L"The file " + (TemporaryFolder() / junk.filename()).wstring() + L" could not be read (";
    EXPECT_EQ(said.rfind(start, 0), 0u) << said;
    EXPECT_NE(said.find(L"(" + type + L" file error "), std::wstring::npos) << said;
    EXPECT_FALSE(fs::exists(TemporaryFolder() / junk.filename())) << "the copy stays behind";
  }
}

} // namespace handheld_commands_test
