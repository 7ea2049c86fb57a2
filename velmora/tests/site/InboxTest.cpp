// The in-box: entries read from the headers of received project files, the buttons each entry
// allows, the merges into the open project, and the dialog itself on a headless screen over a
// folder of its own (a readable file with points on two layers and a file whose header does not
// read).
#include "velmora/site/InboxEntries.h"
#include "velmora/site/TarvelloInboxDlg.h"

#include "platform/gui/CommDlg.h"
#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "project/planwnd/QJ3WndB.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/ModalScript.h"
#include "testsupport/ServeQueue.h"
#include "velmora/resources/SiteChatResource.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

namespace fs = std::filesystem;

// The in-box's files seed the design-file fuzz target (its corpus holds *.qj3 at the top), each
// kind of file under a name of its own.
void LeaveSeed(const fs::path& file, const std::string& kind)
{
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  testsupport::LeaveFuzzSeed("", "inbox-" + kind + ".qj3", bytes);
}

void AddPoints(CQJ3File& file, const wchar_t* layerName, int count, double east)
{
  std::uint16_t layer = file.NamedLayerIndex(layerName);
  if (layer == qjfile_None16)
    layer = file.CreateNewLayer(layerName, 3, nullptr, nullptr);
  for (int i = 0; i < count; ++i) {
    CString name;
    name.Format(L"%s%d", layerName, i + 1);
    CGeoPoint position(100.0 + i, east + i, 1.0);
    file.AddPointBasic(name, L"", position, layer, qjfile_PtGrid, 0, 3);
  }
}

// What a machine sends: points on layers "A" (3) and "B" (2), or control points alone, sent by
// "Dozer 4".
enum class Sent { Points, CalibratedPoints, ControlOnly };

fs::path WriteMachineProject(const fs::path& folder, const char* name, Sent sent = Sent::Points,
                             const wchar_t* description = L"north pit survey")
{
  CQJ3File file;
  if (sent != Sent::ControlOnly) {
    AddPoints(file, L"A", 3, 200.0);
    AddPoints(file, L"B", 2, 300.0);
  }
  file.SetOwnerId(L"Dozer 4");
  file.SetDescription(description);
  if (sent != Sent::Points)
    velmora::test::CalibrateAround52North(file.Transformation(), L"CP");
  const fs::path path = folder / name;
  qjfile_Error error{};
  EXPECT_EQ(file.Write(path.wstring().c_str(), &error), 1);
  LeaveSeed(path, sent == Sent::Points ? "points" : sent == Sent::CalibratedPoints ? "calibrated" : "control-only");
  return path;
}

fs::path WriteUnreadable(const fs::path& folder)
{
  const fs::path path = folder / "broken.QJ3";
  std::ofstream(path) << "not a design file at all";
  LeaveSeed(path, "unreadable");
  return path;
}

class InboxModel : public velmora::test::DocFixture {};

TEST_F(InboxModel, AnEntryTakesItsHeaderAndAnUnreadableFileKeepsOnlyItsPath)
{
  const InboxEntry entry = ReadInboxEntry(Wide(WriteMachineProject(Folder(), "survey.QJ3")));
  EXPECT_TRUE(entry.readable);
  EXPECT_EQ(entry.from, CString(L"Dozer 4"));
  EXPECT_EQ(entry.description, CString(L"north pit survey"));
  EXPECT_EQ(entry.pointCount, 5u);
  EXPECT_EQ(entry.controlPointCount, 0u);
  EXPECT_GT(entry.received, 0);
  ASSERT_GE(entry.layerNames.size(), 2u);
  EXPECT_NE(std::find(entry.layerNames.begin(), entry.layerNames.end(), CString(L"A")), entry.layerNames.end());
  EXPECT_EQ(InboxCellText(entry, kInboxLayer), CString(L"<All layers>"));
  EXPECT_EQ(InboxCellText(entry, kInboxPoints), CString(L"5"));
  EXPECT_EQ(InboxCellText(entry, kInboxLines), CString(L"0"));

  const fs::path broken = WriteUnreadable(Folder());
  const InboxEntry bad = ReadInboxEntry(Wide(broken));
  EXPECT_FALSE(bad.readable);
  EXPECT_EQ(bad.path, Wide(broken)) << "kept, so that Delete can remove it";
  EXPECT_TRUE(bad.from.IsEmpty());
  EXPECT_EQ(bad.pointCount, 0u);
  EXPECT_TRUE(InboxCellText(bad, kInboxReceived).IsEmpty());
}

TEST_F(InboxModel, ButtonRulesFollowTheSelectedEntryAndTheActiveDocument)
{
  InboxEntry points;
  points.readable = true;
  points.pointCount = 4;
  InboxEntry controlOnly = points;
  controlOnly.pointCount = 0;
  controlOnly.controlPointCount = 3;
  InboxEntry withAll = points;
  withAll.lineCount = 2;
  withAll.surfaceNames = {L"Ground"};
  InboxEntry unreadable;
  struct Case {
    const char* name;
    const InboxEntry* entry;
    bool hasDocument, controlInUse;
    InboxButtons want;
  } cases[] = {
      {"empty in-box", nullptr, true, false, {}},
      {"points with a document", &points, true, false, {true, true, true, true, true, false, false, false}},
      {"points without a document", &points, false, false, {true, true, true, false, false, false, false, false}},
      {"control points only", &controlOnly, true, false, {true, true, true, true, false, false, false, true}},
      {"control information in use", &points, true, true, {true, true, true, true, true, false, false, true}},
      {"lines and a surface", &withAll, true, false, {true, true, true, true, true, true, true, false}},
      {"header does not read", &unreadable, true, true, {false, false, true, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    const InboxButtons b = InboxButtonRules(c.entry, c.entry != nullptr, c.hasDocument, c.controlInUse);
    const bool got[] = {b.open, b.saveAs, b.remove, b.importAll, b.pointsOnly, b.linesOnly, b.surfaceOnly, b.controlOnly};
    const bool want[] = {c.want.open,      c.want.saveAs,    c.want.remove,      c.want.importAll,
                         c.want.pointsOnly, c.want.linesOnly, c.want.surfaceOnly, c.want.controlOnly};
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(got[i], want[i]) << c.name << ", button " << i;
  }
}

TEST_F(InboxModel, ImportAllTakesControlDataOnlyFromACalibratedPreview)
{
  struct Case {
    bool calibrated;
    std::uint32_t flags;
    int pointsAfter;
  } cases[] = {{false, kInboxImportAllWithoutControl, 0}, {true, kInboxImportAllWithControl, 3}};
  for (const Case& c : cases) {
    CQJ3File preview;
    qjfile_Error error{};
    ASSERT_TRUE(preview.Read(Wide(WriteMachineProject(Folder(), "merge.QJ3", c.calibrated ? Sent::CalibratedPoints : Sent::Points)),
                             &error, nullptr));
    EXPECT_EQ(InboxImportAllFlags(preview), c.flags);
    CQJ3File project;
    MergeInboxPreview(InboxMerge::All, preview, project, -2);
    EXPECT_EQ(project.Transformation().NumberOfPoints(), c.pointsAfter) << "calibrated " << c.calibrated;
    EXPECT_EQ(project.NumberOfPoints(project.NamedLayerIndex(L"A"), 0), 3u);
  }
  EXPECT_EQ(kInboxImportControl, 0x610019u);
}

// Control points without ordinary points: "Points" counts the control points, "Points only" stays
// off and "Control only" is offered; its merge replaces the control data and takes no points.
TEST_F(InboxModel, ControlOnlyTakesTheControlDataAndNoPoints)
{
  const InboxEntry entry = ReadInboxEntry(Wide(WriteMachineProject(Folder(), "control.QJ3", Sent::ControlOnly)));
  ASSERT_TRUE(entry.readable);
  EXPECT_EQ(entry.pointCount, 0u);
  EXPECT_EQ(entry.controlPointCount, 3u);
  EXPECT_EQ(InboxCellText(entry, kInboxPoints), CString(L"3"));
  EXPECT_TRUE(ControlInformationInUse(entry));
  const InboxButtons b = InboxButtonRules(&entry, true, true, ControlInformationInUse(entry));
  EXPECT_FALSE(b.pointsOnly);
  EXPECT_TRUE(b.controlOnly);
  EXPECT_TRUE(b.importAll);

  CQJ3File preview;
  qjfile_Error error{};
  ASSERT_TRUE(preview.Read(Wide(WriteMachineProject(Folder(), "both.QJ3", Sent::CalibratedPoints)), &error, nullptr));
  CQJ3File project;
  velmora::test::CalibrateAround52North(project.Transformation(), L"OLD", 500.0);
  AddPoints(project, L"Mine", 1, 10.0);
  MergeInboxPreview(InboxMerge::ControlOnly, preview, project, -2);
  ASSERT_EQ(project.Transformation().NumberOfPoints(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::wstring(project.Transformation().NthPoint(i)->name).substr(0, 2), L"CP") << "replaced, " << i;
  EXPECT_EQ(project.NamedLayerIndex(L"A"), qjfile_None16) << "no points come with the control data";
  EXPECT_EQ(project.NumberOfPoints(project.NamedLayerIndex(L"Mine"), 0), 1u) << "the project's own stay";
}

TEST_F(InboxModel, SortTextsCompareAsTheirColumnWants)
{
  const struct {
    int column;
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  } cases[] = {
      {kInboxReceived, L"999999999999", L"1000000000000", -1}, // as 64-bit numbers, not as text
      {kInboxReceived, L"1614600000000", L"1614600000000", 0},
      {kInboxPoints, L"9", L"10", -1},
      {kInboxLines, L"12", L"3", 1},
      {kInboxFrom, L"Dozer", L"dozer", -1}, // ordinal, case counts
      {kInboxDescription, L"b", L"a", 1},
      {kInboxLayer, L"<All layers>", L"A", -1},
  };
  for (const auto& c : cases) {
    const int result = CompareInboxSortTexts(c.column, c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.column << " " << std::wstring(c.a);
  }
  InboxEntry entry;
  entry.received = 1614600000123;
  EXPECT_EQ(InboxSortText(entry, kInboxReceived), CString(L"1614600000123"));
}

TEST_F(InboxModel, PointsOnlyCopiesTheChosenLayerOrAllLayers)
{
  CQJ3File preview;
  qjfile_Error error{};
  ASSERT_TRUE(preview.Read(Wide(WriteMachineProject(Folder(), "layers.QJ3")), &error, nullptr));
  const std::uint16_t b = preview.NamedLayerIndex(L"B");
  CQJ3File oneLayer;
  MergeInboxPreview(InboxMerge::PointsOnly, preview, oneLayer, static_cast<std::int16_t>(b));
  EXPECT_EQ(oneLayer.NamedLayerIndex(L"A"), qjfile_None16);
  ASSERT_NE(oneLayer.NamedLayerIndex(L"B"), qjfile_None16);
  EXPECT_EQ(oneLayer.NumberOfPoints(oneLayer.NamedLayerIndex(L"B"), 0), 2u);
  CQJ3File all;
  MergeInboxPreview(InboxMerge::PointsOnly, preview, all, -2);
  EXPECT_EQ(all.NumberOfPoints(all.NamedLayerIndex(L"A"), 0), 3u);
  EXPECT_EQ(all.NumberOfPoints(all.NamedLayerIndex(L"B"), 0), 2u);
}

// Points merged from the in-box onto a layer labelled with its cut to the current TIN have that
// cut as soon as they are merged, not the text of a point off the surface.
TEST_F(InboxModel, MergedPointsHaveTheirCutToTheTinAtOnce)
{
  CQJ3File preview;
  qjfile_Error error{};
  ASSERT_TRUE(preview.Read(Wide(WriteMachineProject(Folder(), "cuts.QJ3")), &error, nullptr));
  for (InboxMerge merge : {InboxMerge::PointsOnly, InboxMerge::All}) {
    CQJ3File project;
    const std::uint16_t a = project.CreateNewLayer(L"A", 3, nullptr, nullptr);
    project.SetLayerState(a, project.LayerState(a) | qjfile_LayerTinCut);
    const std::vector<geo_nee> corners = {{0, 0, -1}, {300, 0, -1},   {300, 300, -1},
                                          {0, 0, -1}, {300, 300, -1}, {0, 300, -1}};
    auto* tin = new CGeoTIN;
    geotin_Error tinError = geotin_NoError;
    ASSERT_TRUE(tin->CreateTriangles(2, corners.data(), nullptr, nullptr, &tinError, 0.0));
    project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
    project.SetCurrentTinIndex(0);
    MergeInboxPreview(merge, preview, project, -2);
    ASSERT_EQ(project.NamedLayerIndex(L"A"), a) << static_cast<int>(merge);
    ASSERT_EQ(project.NumberOfPoints(a, 0), 3u) << static_cast<int>(merge);
    // Each at 1 m, 2 m over the TIN.
    for (std::uint32_t i = 0; i < 3; ++i)
      EXPECT_NEAR(project.PointSurfaceCut(a, i), 2.0, 1e-6) << static_cast<int>(merge) << " " << i;
  }
}

class InboxDialog : public velmora::test::DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1280, 900);
    fs::create_directories(inbox);
  }
  void TearDown() override
  {
    if (dialog && dialog->m_hWnd)
      dialog->DestroyWindow();
    dialog.reset();
    DocFixture::TearDown();
  }
  void Open(CQJ3Doc* document)
  {
    dialog = std::make_unique<CTarvelloInboxDlg>(document, Wide(inbox));
    ASSERT_TRUE(dialog->Create(IDD_TARVELLO_INBOX));
  }
  bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, id)) != FALSE; }
  void Press(int id) { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  HWND List() { return ::GetDlgItem(dialog->m_hWnd, IDC_INBOX_LIST); }
  void SetState(int row, UINT state)
  {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = state;
    ::SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
  // Selects the row that shows the entry with the file name.
  void SelectFile(const wchar_t* name)
  {
    for (int row = 0; row < ListView_GetItemCount(List()); ++row) {
      SetState(-1, 0);
      SetState(row, LVIS_SELECTED | LVIS_FOCUSED);
      const int entry = dialog->Selected();
      if (entry >= 0 && dialog->Entries()[static_cast<size_t>(entry)].path.Find(name) >= 0)
        return;
    }
    ADD_FAILURE() << "no row of that file";
  }

  std::wstring Cell(int row, int column)
  {
    wchar_t text[260] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 260;
    ::SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  std::vector<std::wstring> Descriptions()
  {
    std::vector<std::wstring> shown;
    for (int row = 0; row < ListView_GetItemCount(List()); ++row)
      shown.push_back(Cell(row, kInboxDescription));
    return shown;
  }
  // Presses Save As with `target` typed into its file dialog.
  void SaveAs(const fs::path& target)
  {
    testsupport::ModalScript script;
    const CString typed = Wide(target);
    script.Run({[typed] {
      HWND fileDialog = ::GetActiveWindow();
      ::SetDlgItemTextW(fileDialog, platform::gui::kFileNameEditId, typed.GetString());
      ::PostMessageW(fileDialog, WM_COMMAND, IDOK, 0);
    }});
    Press(IDC_INBOX_SAVE_AS);
    EXPECT_FALSE(script.GaveUp()) << "the file dialog needed cancelling";
  }
  void ClickHeader(int column)
  {
    NMLISTVIEW click{};
    click.hdr = NMHDR{List(), static_cast<UINT_PTR>(IDC_INBOX_LIST), static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = column;
    dialog->SendMessage(WM_NOTIFY, IDC_INBOX_LIST, reinterpret_cast<LPARAM>(&click));
  }

  // Files received (created) one after another, each described by its name: each is rewritten
  // until its creation time has moved on from the one before.
  void WriteOneAfterAnother(const std::vector<std::wstring>& descriptions)
  {
    std::int64_t last = 0;
    for (const std::wstring& description : descriptions) {
      const fs::path path = inbox / (std::string(description.begin(), description.end()) + ".QJ3");
      std::int64_t received = 0;
      for (int attempt = 0; attempt < 100000 && received <= last; ++attempt) {
        fs::remove(path);
        received = ReadInboxEntry(Wide(WriteMachineProject(inbox, path.filename().string().c_str(), Sent::Points,
                                                           description.c_str())))
                       .received;
      }
      ASSERT_GT(received, last) << "the clock did not move";
      last = received;
    }
  }
  std::wstring SelectedDescription()
  {
    const int entry = dialog->Selected();
    return entry < 0 ? std::wstring() : dialog->Entries()[static_cast<size_t>(entry)].description.GetString();
  }

  fs::path inbox = Folder() / "Inbox";
  std::unique_ptr<CTarvelloInboxDlg> dialog;
};

// The threads of this process (the preview's drawing thread is one while the in-box is open).
size_t Threads()
{
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

TEST_F(InboxDialog, ThePreviewsDrawingThreadEndsWithTheInBox)
{
  WriteMachineProject(inbox, "survey.QJ3");
  // A first in-box starts what the process keeps for good (timers, the unit system).
  // Threads that earlier tests left may still end meanwhile, so each round compares with the
  // count just before it: none more once closed (a thread whose work has returned leaves the
  // process's task list a moment later). While open the preview window has its drawing thread
  // (the count alone cannot show it: another thread may end at the same moment).
  Open(nullptr);
  dialog->DestroyWindow();
  for (int round = 0; round < 3; ++round) {
    const size_t closed = Threads();
    Open(nullptr);
    ASSERT_NE(dialog->PreviewWindow(), nullptr);
    EXPECT_NE(dialog->PreviewWindow()->RenderThread(), nullptr) << "the preview draws on a thread of its own";
    dialog->DestroyWindow();
    EXPECT_TRUE(testsupport::ServeUntil([&] { return Threads() <= closed; })) << "round " << round;
  }
  dialog.reset();
}

TEST_F(InboxDialog, AnEmptyInBoxLeavesOnlyOkEnabled)
{
  Open(nullptr);
  EXPECT_EQ(ListView_GetItemCount(List()), 0);
  for (int id : {IDC_INBOX_OPEN, IDC_INBOX_SAVE_AS, IDC_INBOX_DELETE, IDC_INBOX_IMPORT_ALL, IDC_INBOX_POINTS_ONLY,
                 IDC_INBOX_LINES_ONLY, IDC_INBOX_SURFACE_ONLY, IDC_INBOX_CONTROL_ONLY})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(IDOK));
}

TEST_F(InboxDialog, PointsOnlyMergesIntoTheDocumentAsOneUndoStepAndDeleteEmptiesTheInBox)
{
  WriteMachineProject(inbox, "survey.QJ3");
  WriteUnreadable(inbox);
  auto doc = NewDocument(L".qj3");
  ASSERT_TRUE(doc);
  Open(doc.get());
  ASSERT_EQ(ListView_GetItemCount(List()), 2);

  SelectFile(L"survey.QJ3");
  EXPECT_TRUE(Enabled(IDC_INBOX_POINTS_ONLY));
  EXPECT_FALSE(Enabled(IDC_INBOX_LINES_ONLY));
  EXPECT_GT(dialog->Preview()->NumberOfLayers(), 0) << "the preview holds the file";
  Press(IDC_INBOX_POINTS_ONLY);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], std::wstring(InboxMergeQuestion(InboxMerge::PointsOnly).GetString()));
  CQJ3File& project = *doc->Project();
  EXPECT_EQ(project.NumberOfPoints(project.NamedLayerIndex(L"A"), 0), 3u);
  EXPECT_EQ(project.NumberOfPoints(project.NamedLayerIndex(L"B"), 0), 2u);
  EXPECT_TRUE(doc->UndoState().enabled);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_IMPORT_INBOX));
  doc->Undo();
  EXPECT_EQ(doc->Project()->NamedLayerIndex(L"A"), qjfile_None16) << "undo takes the merge back";

  // The file whose header does not read: only Delete, and Delete removes it from the disk.
  SelectFile(L"broken.QJ3");
  EXPECT_FALSE(Enabled(IDC_INBOX_OPEN));
  EXPECT_FALSE(Enabled(IDC_INBOX_POINTS_ONLY));
  EXPECT_TRUE(Enabled(IDC_INBOX_DELETE));
  Press(IDC_INBOX_DELETE);
  EXPECT_FALSE(fs::exists(inbox / "broken.QJ3"));
  ASSERT_EQ(ListView_GetItemCount(List()), 1);
  Press(IDC_INBOX_DELETE);
  EXPECT_FALSE(fs::exists(inbox / "survey.QJ3"));
  EXPECT_EQ(ListView_GetItemCount(List()), 0);
  EXPECT_FALSE(Enabled(IDC_INBOX_DELETE));
}

// A listed file that no longer reads (gone since the list was read) leaves no preview behind:
// a merge of it takes nothing, not the file shown before it.
TEST_F(InboxDialog, AFileGoneSinceTheListWasReadMergesNothingOfTheFileShownBefore)
{
  WriteMachineProject(inbox, "survey.QJ3");
  WriteMachineProject(inbox, "gone.QJ3", Sent::ControlOnly);
  auto doc = NewDocument(L".qj3");
  ASSERT_TRUE(doc);
  Open(doc.get());
  ASSERT_EQ(ListView_GetItemCount(List()), 2);
  SelectFile(L"survey.QJ3");
  ASSERT_NE(dialog->Preview()->NamedLayerIndex(L"A"), qjfile_None16) << "the preview holds the survey";

  fs::remove(inbox / "gone.QJ3");
  SelectFile(L"gone.QJ3");
  EXPECT_EQ(dialog->Preview()->NamedLayerIndex(L"A"), qjfile_None16) << "the survey is no longer shown";
  ASSERT_TRUE(Enabled(IDC_INBOX_IMPORT_ALL));
  Press(IDC_INBOX_IMPORT_ALL);
  EXPECT_EQ(doc->Project()->NamedLayerIndex(L"A"), qjfile_None16) << "nothing of the survey was merged";
  EXPECT_EQ(doc->Project()->NumberOfPoints(qjfile_AllLayers, 0), 0u);
}

// A merge of a listed file that no longer reads (gone since the list was read) takes nothing and
// says so: the user is told, by its name, that the file could not be read, and the project keeps
// its own control data (Control only would have replaced it with the empty preview's), its
// unmodified mark and its undo history.
TEST_F(InboxDialog, AMergeOfAFileGoneSinceTheListWasReadTellsTheUserAndChangesNothing)
{
  WriteMachineProject(inbox, "survey.QJ3");
  WriteMachineProject(inbox, "gone.QJ3", Sent::ControlOnly);
  auto doc = NewDocument(L".qj3");
  ASSERT_TRUE(doc);
  velmora::test::CalibrateAround52North(doc->Project()->Transformation(), L"OLD", 500.0);
  doc->SetModifiedFlag(FALSE);
  const std::size_t steps = doc->UndoFiles().size();
  Open(doc.get());
  ASSERT_EQ(ListView_GetItemCount(List()), 2);
  fs::remove(inbox / "gone.QJ3");

  const struct {
    const char* merge;
    int button;
  } cases[] = {{"all", IDC_INBOX_IMPORT_ALL}, {"control only", IDC_INBOX_CONTROL_ONLY}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.merge);
    SelectFile(L"survey.QJ3");
    SelectFile(L"gone.QJ3");
    ASSERT_TRUE(Enabled(c.button));
    const std::size_t told = Messages().size();
    Press(c.button);
    ASSERT_EQ(Messages().size(), told + 1);
    EXPECT_NE(Messages().back().find(L"gone.QJ3"), std::wstring::npos) << Messages().back();
    CRedUruvoformation& control = doc->Project()->Transformation();
    ASSERT_EQ(control.NumberOfPoints(), 3) << "the project's control points were replaced";
    EXPECT_EQ(std::wstring(control.NthPoint(0)->name).substr(0, 3), L"OLD");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->UndoFiles().size(), steps);
  }
}

// Save As copies the selected file where the user chose; a copy that fails (here the received
// file is gone since the list was read) tells the user and leaves nothing under the chosen name.
TEST_F(InboxDialog, SaveAsCopiesTheFileOrTellsTheUserItCouldNot)
{
  const fs::path received = WriteMachineProject(inbox, "survey.QJ3");
  std::ifstream in(received, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Open(nullptr);
  SelectFile(L"survey.QJ3");
  ASSERT_TRUE(Enabled(IDC_INBOX_SAVE_AS));
  const struct {
    const char* target;
    bool receivedGone;
  } cases[] = {{"kept.qj3", false}, {"lost.qj3", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    if (c.receivedGone)
      fs::remove(received);
    const fs::path target = Folder() / c.target;
    const size_t before = Messages().size();
    SaveAs(target);
    if (c.receivedGone) {
      ASSERT_EQ(Messages().size(), before + 1) << "the failed copy said nothing";
      EXPECT_EQ(Messages().back(), L"Unable to save the in-box file as " + target.wstring());
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(Messages().size(), before);
      std::ifstream copy(target, std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>()), bytes);
    }
  }
}

// Delete removes the selected file; one that the disk refuses to remove (here a read-only
// file) stays listed and the user is told, while one already gone since the list was read just
// leaves the list, as it would have.
TEST_F(InboxDialog, ADeleteThatFailsTellsTheUserAndKeepsTheFileListed)
{
  const struct {
    const char* name;
    bool readOnly;
    bool gone;
  } cases[] = {{"kept.QJ3", true, false}, {"gone.QJ3", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path received = WriteMachineProject(inbox, c.name);
    Open(nullptr);
    SelectFile(Wide(received.filename()).GetString());
    ASSERT_TRUE(Enabled(IDC_INBOX_DELETE));
    if (c.readOnly)
      fs::permissions(received, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    if (c.gone)
      fs::remove(received);
    ASSERT_GE(dialog->Selected(), 0);
    const std::wstring listed = dialog->Entries()[static_cast<size_t>(dialog->Selected())].path.GetString();
    const size_t before = Messages().size();
    Press(IDC_INBOX_DELETE);
    ASSERT_GE(Messages().size(), before + 1) << "the delete asked nothing";
    if (c.readOnly) {
      EXPECT_TRUE(fs::exists(received));
      ASSERT_EQ(Messages().size(), before + 2) << "the failed delete said nothing";
      EXPECT_EQ(Messages().back(), L"Unable to delete the in-box file " + listed);
      EXPECT_EQ(ListView_GetItemCount(List()), 1);
      EXPECT_GE(dialog->Selected(), 0);
      fs::permissions(received, fs::perms::owner_write, fs::perm_options::add);
      fs::remove(received);
    } else {
      EXPECT_EQ(Messages().size(), before + 1);
      EXPECT_EQ(ListView_GetItemCount(List()), 0);
    }
    dialog->DestroyWindow();
    dialog.reset();
  }
}

// Files are listed newest first and the first row is the one selected; a click on "Received"
// turns the order round and keeps the selected file selected.
TEST_F(InboxDialog, FilesAreListedNewestFirstAndAReceivedClickTurnsTheOrder)
{
  const std::vector<std::wstring> sent = {L"first", L"second", L"third", L"fourth"};
  WriteOneAfterAnother(sent);
  Open(nullptr);
  const std::vector<std::wstring> newestFirst(sent.rbegin(), sent.rend());
  EXPECT_EQ(Descriptions(), newestFirst);
  ASSERT_GE(dialog->Selected(), 0);
  EXPECT_EQ(SelectedDescription(), L"fourth");

  SetState(-1, 0);
  SetState(2, LVIS_SELECTED | LVIS_FOCUSED); // "second"
  ClickHeader(kInboxReceived);
  EXPECT_EQ(Descriptions(), sent);
  EXPECT_EQ(SelectedDescription(), L"second");
  EXPECT_EQ(::SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1)
      << "the selection follows its file";
  ClickHeader(kInboxReceived);
  EXPECT_EQ(Descriptions(), newestFirst);
}

// Delete and the merges take the file shown only while its row is highlighted: a right click
// below the rows, or a Ctrl click on the highlighted row, leaves no row highlighted (the file
// stays in the preview), and then they ask nothing, delete nothing and merge nothing.
TEST_F(InboxDialog, WithNoRowHighlightedDeleteAndTheMergesDoNothing)
{
  const auto highlighted = [this] {
    return static_cast<int>(::SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  };
  const auto belowTheRows = [this] {
    RECT r{};
    ::GetWindowRect(List(), &r);
    platform::gui::InjectClick(r.left + 20, r.bottom - 8, platform::gui::MouseEvent::RightDown);
  };
  const auto controlClickFirstRow = [this] {
    RECT row{};
    row.left = LVIR_BOUNDS;
    ::SendMessageW(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    POINT at{row.left + 10, (row.top + row.bottom) / 2};
    ::ClientToScreen(List(), &at);
    platform::gui::InjectKey(VK_CONTROL, true);
    platform::gui::InjectClick(at.x, at.y);
    platform::gui::InjectKey(VK_CONTROL, false);
  };
  const struct {
    const char* what;
    std::function<void()> click;
  } clicks[] = {{"right click below the rows", belowTheRows},
                {"Ctrl click on the row", controlClickFirstRow}};
  const struct {
    const char* what;
    int button;
  } buttons[] = {{"delete", IDC_INBOX_DELETE},
                 {"points only", IDC_INBOX_POINTS_ONLY},
                 {"import all", IDC_INBOX_IMPORT_ALL}};
  for (const auto& c : clicks) {
    for (const auto& b : buttons) {
      SCOPED_TRACE(std::string(c.what) + ", " + b.what);
      WriteMachineProject(inbox, "survey.QJ3");
      auto doc = NewDocument(L".qj3");
      ASSERT_TRUE(doc);
      Open(doc.get());
      dialog->ShowWindow(SW_SHOW);
      ASSERT_EQ(highlighted(), 0);
      ASSERT_GE(dialog->Selected(), 0);
      c.click();
      ASSERT_TRUE(testsupport::ServeUntil([&] { return highlighted() < 0; })) << "a row stayed highlighted";
      ASSERT_TRUE(Enabled(b.button));
      const size_t asked = Messages().size();
      Press(b.button);
      EXPECT_EQ(Messages().size(), asked);
      EXPECT_TRUE(fs::exists(inbox / "survey.QJ3"));
      EXPECT_EQ(doc->Project()->NumberOfPoints(qjfile_AllLayers, 0), 0u);
      dialog->DestroyWindow();
      dialog.reset();
    }
  }
}

// Open and Save As also take the file shown only while its row is highlighted: after a right
// click below the rows they ask nothing, open no file dialog, and neither open nor copy the file
// the preview still shows.
TEST_F(InboxDialog, WithNoRowHighlightedOpenAndSaveAsDoNothing)
{
  WriteMachineProject(inbox, "survey.QJ3");
  const fs::path target = Folder() / "copy.qj3";
  const struct {
    const char* what;
    int button;
  } buttons[] = {{"open", IDC_INBOX_OPEN}, {"save as", IDC_INBOX_SAVE_AS}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.what);
    Open(nullptr);
    dialog->ShowWindow(SW_SHOW);
    ASSERT_GE(dialog->Selected(), 0);
    RECT r{};
    ::GetWindowRect(List(), &r);
    platform::gui::InjectClick(r.left + 20, r.bottom - 8, platform::gui::MouseEvent::RightDown);
    ASSERT_TRUE(testsupport::ServeUntil([&] {
      return ::SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) < 0;
    })) << "a row stayed highlighted";
    ASSERT_TRUE(Enabled(b.button));
    bool fileDialog = false;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    const CString typed = Wide(target);
    script.Run({[&] {
      fileDialog = true;
      HWND shown = ::GetActiveWindow();
      ::SetDlgItemTextW(shown, platform::gui::kFileNameEditId, typed.GetString());
      ::PostMessageW(shown, WM_COMMAND, IDOK, 0);
    }});
    const size_t asked = Messages().size();
    Press(b.button);
    script.Stop();
    EXPECT_EQ(Messages().size(), asked);
    EXPECT_FALSE(fileDialog);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd)) << "the in-box closed to open the file";
    dialog->DestroyWindow();
    dialog.reset();
  }
}

// Delete keeps the selection at the row where it was, or on the new last row when the last one
// went.
TEST_F(InboxDialog, DeletingTheLastRowSelectsTheNewLastRow)
{
  WriteOneAfterAnother({L"first", L"second", L"third"});
  Open(nullptr);
  ASSERT_EQ(Descriptions(), (std::vector<std::wstring>{L"third", L"second", L"first"}));
  const struct {
    int row;
    std::vector<std::wstring> left;
    const wchar_t* selected;
  } deletes[] = {{2, {L"third", L"second"}, L"second"}, {0, {L"second"}, L"second"}};
  for (const auto& d : deletes) {
    SetState(-1, 0);
    SetState(d.row, LVIS_SELECTED | LVIS_FOCUSED);
    ::SendMessageW(List(), LVM_SETSELECTIONMARK, 0, d.row);
    Press(IDC_INBOX_DELETE);
    EXPECT_EQ(Descriptions(), d.left) << d.row;
    EXPECT_EQ(SelectedDescription(), d.selected) << d.row;
  }
  EXPECT_FALSE(fs::exists(inbox / "first.QJ3"));
  EXPECT_FALSE(fs::exists(inbox / "third.QJ3"));
}

} // namespace
