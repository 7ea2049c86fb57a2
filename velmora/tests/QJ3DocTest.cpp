// The project document without windows: its settings in the registry, new documents by file
// type, opening and saving by extension, the undo history of snapshots, and failed reads and
// writes.
#include "velmora/QJ3Doc.h"

#include "lorvik/ChatLog.h"
#include "morvath/StdTransform.h"
#include "platform/mfc/DocTemplate.h"
#include "project/LN3File.h"
#include "project/MS3File.h"
#include "project/PointFile.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "velmora/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using velmora::test::DocFixture;
using velmora::test::TestDoc;

namespace {

bool ReadBinary(HKEY key, const wchar_t* name, std::vector<BYTE>& out)
{
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY)
    return false;
  out.assign(size, 0);
  return ::RegQueryValueExW(key, name, nullptr, &type, out.data(), &size) == ERROR_SUCCESS;
}

class QJ3DocTest : public DocFixture {};

} // namespace

// The nineteen values are written back with the members' sizes and read by the next document;
// the plan flags are normalised whatever was stored.
TEST_F(QJ3DocTest, SettingsRoundTripThroughTheRegistryAndPlanFlagsAreNormalised)
{
  {
    auto doc = NewDocument(L".qj3");
    EXPECT_EQ(doc->m_nPlanDrawFlags, 0xD820970Bu); // the default, normalised
    EXPECT_DOUBLE_EQ(doc->m_dContourInterval, 0.3048);
    EXPECT_EQ(doc->m_nTinFlags, 0x4C);
    EXPECT_EQ(doc->m_bSimGenerateTerrain, 1);
    doc->m_dContourInterval = 0.5;
    doc->m_bSimUpStation = 0;
    doc->m_bSimGenerateTerrain = 0;
    doc->m_nTinFlags = 0x94;
    doc->m_nSimSide = 2;
  }
  velmora::test::OpenKey key(L"SOFTWARE\\HALVEX\\VELMORA");
  const struct {
    const wchar_t* name;
    size_t size;
  } values[] = {{L"QJ3 plan draw flags", 4},  {L"QJ3 profile draw flags", 4},
                {L"Contour interval", 8},     {L"RD3 station interval", 8},
                {L"PL3 grid interval", 8},    {L"Max chord separation", 8},
                {L"Polyline connectivity tolerance", 8}, {L"RD3 pt sampling interval", 8},
                {L"RD3 profile draw scale", 8}, {L"GD3 grid interval", 8},
                {L"Simulation steer offset", 4}, {L"Simulation up station", 4},
                {L"Simulation generate terrain", 4}, {L"Simulation continuous", 4},
                {L"Min interior angle", 8},   {L"Max triangle area", 8},
                {L"TIN triangulation flags", 2}, {L"TIN sim grid interval", 8},
                {L"TIN sim side", 4}};
  for (const auto& v : values) {
    std::vector<BYTE> data;
    ASSERT_TRUE(ReadBinary(key, v.name, data)) << v.name;
    EXPECT_EQ(data.size(), v.size) << v.name;
  }
  // Bit 29 stored comes back cleared, with bits 3, 30 and 31 set.
  const DWORD stored = 0x20000001;
  ASSERT_EQ(::RegSetValueExW(key, L"QJ3 plan draw flags", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stored), 4),
            ERROR_SUCCESS);
  // A value of the wrong size is not taken.
  const DWORD shortArea = 7;
  ::RegSetValueExW(key, L"Max triangle area", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&shortArea), 4);
  auto doc = NewDocument(L".qj3");
  EXPECT_EQ(doc->m_nPlanDrawFlags, 0xC0000009u);
  EXPECT_DOUBLE_EQ(doc->m_dContourInterval, 0.5);
  EXPECT_EQ(doc->m_bSimUpStation, 0);
  EXPECT_EQ(doc->m_bSimGenerateTerrain, 0);
  EXPECT_EQ(doc->m_nTinFlags, 0x94);
  EXPECT_EQ(doc->m_nSimSide, 2);
  EXPECT_DOUBLE_EQ(doc->m_dTinMaxArea, 100.0);
}

// A new document takes its file type from its template, its temporary names count up, and a
// single-content type starts with one empty object of its kind.
TEST_F(QJ3DocTest, NewDocumentsByType)
{
  auto tin = NewDocument(L".tn3");
  EXPECT_EQ(tin->FileType(), L"TN3");
  EXPECT_EQ(tin->Project()->NumberOfTins(), 1);
  ASSERT_NE(tin->Project()->CurrentTin(), nullptr);
  EXPECT_FALSE(tin->IsModified());
  ASSERT_EQ(tin->UndoFiles().size(), 1u);

  auto grid = NewDocument(L".gd3");
  EXPECT_EQ(grid->Project()->NumberOfGrids(), 1);
  auto ms3 = NewDocument(L".ms3");
  EXPECT_EQ(ms3->FileType(), L"MS3");
  EXPECT_EQ(ms3->m_dSimStation, 2e-308);

  // One counter for every logging document of the process.
  const CString first = tin->UnsavedName();
  ASSERT_EQ(first.Left(12), L"QelvDocument");
  CString expected;
  expected.Format(L"QelvDocument%d", _wtoi(first.Mid(12)) + 1);
  EXPECT_EQ(grid->UnsavedName(), expected);

  // A template without a file type makes no document.
  CMultiDocTemplate bare(0, nullptr, nullptr, nullptr);
  bare.SetDocStrings(L"\nView\n\n\n\n\n");
  auto none = std::make_unique<TestDoc>();
  bare.AddDocument(none.get());
  EXPECT_FALSE(none->OnNewDocument());
  bare.RemoveDocument(none.get());
}

// The worked example: open (S0), changes A (S1) and B (S2); two Undo steps; then a change C drops
// S1 and S2 and records S1' under the name S1 had.
TEST_F(QJ3DocTest, UndoExampleThenANewChangeDropsTheRedoSnapshots)
{
  auto doc = NewDocument(L".qj3");
  CQJ3File& project = *doc->Project();
  project.CreateNewLayer(L"A", 1, nullptr, nullptr);
  doc->PushUndoState(700, 701);
  EXPECT_TRUE(doc->IsModified());
  project.CreateNewLayer(L"B", 1, nullptr, nullptr);
  doc->PushUndoState(710, 711);
  const std::uint16_t layersAtS2 = project.NumberOfLayers();
  ASSERT_EQ(doc->UndoFiles().size(), 3u);
  for (const CString& name : doc->UndoFiles())
    EXPECT_TRUE(fs::exists(Path(TestDoc::SnapshotPath(name)))) << name.GetString();

  auto undo = doc->UndoState();
  EXPECT_TRUE(undo.enabled);
  EXPECT_EQ(undo.textId, 710u);
  auto redo = doc->RedoState();
  EXPECT_FALSE(redo.enabled);
  EXPECT_EQ(redo.textId, static_cast<UINT>(IDS_REDO_DEFAULT));

  doc->Undo();
  EXPECT_EQ(project.NumberOfLayers(), layersAtS2 - 1);
  EXPECT_EQ(doc->UndoState().textId, 700u);
  EXPECT_TRUE(doc->RedoState().enabled);
  EXPECT_EQ(doc->RedoState().textId, 711u);
  EXPECT_TRUE(doc->IsModified());

  doc->Undo();
  EXPECT_EQ(project.NumberOfLayers(), layersAtS2 - 2);
  EXPECT_FALSE(doc->UndoState().enabled);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->RedoState().textId, 701u);

  // Redo and Undo again: Redo marks the document modified.
  doc->Redo();
  EXPECT_EQ(project.NumberOfLayers(), layersAtS2 - 1);
  EXPECT_TRUE(doc->IsModified());
  doc->Undo();

  const std::vector<CString> before = doc->UndoFiles();
  project.CreateNewLayer(L"C", 1, nullptr, nullptr);
  doc->PushUndoState(720, 721);
  ASSERT_EQ(doc->UndoFiles().size(), 2u);
  EXPECT_EQ(doc->UndoFiles()[1], before[1]); // the name is reused
  EXPECT_FALSE(fs::exists(Path(TestDoc::SnapshotPath(before[2]))));
  EXPECT_TRUE(fs::exists(Path(TestDoc::SnapshotPath(before[1]))));
  EXPECT_FALSE(doc->RedoState().enabled);
  EXPECT_EQ(doc->UndoState().textId, 720u);
}

// Snapshot names hold no path characters, and two documents whose projects share a name keep
// their own snapshots; closing deletes only the document's own.
TEST_F(QJ3DocTest, SnapshotNamesAreSafeAndEachDocumentsOwn)
{
  auto first = NewDocument(L".qj3");
  auto second = NewDocument(L".qj3");
  for (TestDoc* doc : {first.get(), second.get()}) {
    doc->Project()->SetName(L"..\\a/b:c*d?e\"f<g>h|i");
    doc->PushUndoState(700, 701);
  }
  const CString a = first->UndoFiles().back();
  const CString b = second->UndoFiles().back();
  EXPECT_NE(a, b);
  for (const CString& name : {a, b}) {
    EXPECT_EQ(name.FindOneOf(L"\\/:*?\"<>|"), -1) << name.GetString();
    EXPECT_TRUE(fs::exists(Path(TestDoc::SnapshotPath(name))));
  }
  first->DeleteUndoFiles();
  EXPECT_FALSE(fs::exists(Path(TestDoc::SnapshotPath(a))));
  EXPECT_TRUE(fs::exists(Path(TestDoc::SnapshotPath(b))));
}

// A TN3 file opens as the one TIN of an otherwise empty project, which takes the TIN's name.
TEST_F(QJ3DocTest, Tn3OpensAsOneTinAndNamesTheProject)
{
  CGeoTIN tin;
  velmora::test::FillTin(tin);
  ASSERT_GT(tin.NumberOfTriangles(), 0u);
  tin.SetName(L"Ground");
  const fs::path file = Folder() / "other.tn3";
  ASSERT_TRUE(tin.Write(Wide(file), nullptr));
  auto doc = OpenDocument(file);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->FileType(), L"TN3");
  EXPECT_EQ(doc->Project()->Name(), L"Ground");
  ASSERT_EQ(doc->Project()->NumberOfTins(), 1);
  EXPECT_EQ(doc->Project()->CurrentTin()->NumberOfPoints(), tin.NumberOfPoints());
  EXPECT_EQ(doc->Project()->CurrentTin()->NumberOfTriangles(), tin.NumberOfTriangles());
  EXPECT_EQ(doc->Project()->NumberOfLayers(), CQJ3File().NumberOfLayers());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->UndoFiles().size(), 1u);
}

// A file of an extension no reader knows is no project: the document does not open it (an empty
// project in its place would be saved as nothing and reopened at the next start).
TEST_F(QJ3DocTest, UnknownExtensionDoesNotOpen)
{
  for (const char* name : {"notes.txt", "plan.dxf", "road.xml"}) {
    const fs::path file = Folder() / name;
    std::ofstream(file) << "anything";
    EXPECT_FALSE(OpenDocument(file)) << name;
  }
}

// Saving under a long QJ3 name names the project with the first 32 characters; the save
// empties the history, clears the modified mark and takes a new first snapshot.
TEST_F(QJ3DocTest, SaveNamesTheProjectWithThirtyTwoCharacters)
{
  auto doc = NewDocument(L".qj3");
  doc->Project()->CreateNewLayer(L"A", 1, nullptr, nullptr);
  doc->PushUndoState(700, 701);
  const std::vector<CString> before = doc->UndoFiles();
  const std::string longName = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEF";
  const fs::path file = Folder() / (longName + ".qj3");
  ASSERT_TRUE(doc->OnSaveDocument(Wide(file)));
  EXPECT_EQ(doc->Project()->Name(), CString(longName.substr(0, 32).c_str()));
  EXPECT_FALSE(doc->IsModified());
  ASSERT_EQ(doc->UndoFiles().size(), 1u);
  EXPECT_FALSE(doc->UndoState().enabled);
  for (const CString& name : before)
    EXPECT_FALSE(fs::exists(Path(TestDoc::SnapshotPath(name))));
  CQJ3File back;
  ASSERT_TRUE(back.Read(Wide(file), nullptr, nullptr));
  EXPECT_EQ(back.Name(), CString(longName.substr(0, 32).c_str()));
  EXPECT_TRUE(doc->UnsavedName().IsEmpty());
}

// Saving as TN3 from a project without TINs writes an empty TIN file.
TEST_F(QJ3DocTest, SavingATinFileWithoutTinsWritesAnEmptyOne)
{
  auto doc = NewDocument(L".qj3");
  const fs::path file = Folder() / "empty.tn3";
  ASSERT_TRUE(doc->OnSaveDocument(Wide(file)));
  CGeoTIN back;
  ASSERT_TRUE(back.Read(Wide(file), nullptr));
  EXPECT_EQ(back.NumberOfPoints(), 0u);
  EXPECT_EQ(back.Name(), L"empty");
}

// A writer that fails is reported with its code, the save answers FALSE, and the document keeps
// its changes and its history; the earlier file is untouched.
TEST_F(QJ3DocTest, AFailedWriteIsReportedAndKeepsTheDocumentModified)
{
  auto doc = NewDocument(L".qj3");
  doc->Project()->CreateNewLayer(L"A", 1, nullptr, nullptr);
  doc->PushUndoState(700, 701);
  const std::vector<CString> history = doc->UndoFiles();
  const fs::path missing = Folder() / "no-such-folder" / "site.qj3";
  ASSERT_FALSE(doc->OnSaveDocument(Wide(missing)));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(L"site.qj3"), std::wstring::npos) << Messages()[0];
  EXPECT_NE(Messages()[0].find(L"QJ3 file error 2"), std::wstring::npos) << Messages()[0];
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->UndoFiles(), history);
  EXPECT_TRUE(doc->UndoState().enabled);
  EXPECT_FALSE(fs::exists(missing));
  for (const CString& name : history)
    EXPECT_TRUE(fs::exists(Path(TestDoc::SnapshotPath(name))));
}

// A Save As that fails leaves the project named for the file it was saved as before: the name
// the failed file would have had goes nowhere (not into handheld transfers, the names offered by
// the exports or the next snapshots).
TEST_F(QJ3DocTest, AFailedSaveAsKeepsTheProjectsName)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_TRUE(doc->OnSaveDocument(Wide(Folder() / "Site.qj3")));
  for (const char* other : {"Other.qj3", "Other.ms3"}) {
    doc->Project()->CreateNewLayer(L"A", 1, nullptr, nullptr);
    doc->PushUndoState(700, 701);
    EXPECT_FALSE(doc->OnSaveDocument(Wide(Folder() / "no-such-folder" / other))) << other;
    EXPECT_EQ(doc->Project()->Name(), CString(L"Site")) << other;
    EXPECT_TRUE(doc->IsModified()) << other;
  }
  EXPECT_EQ(Messages().size(), 2u);
}

// A project saved under an extension no writer knows (opened from another kind of file, or a name
// typed with another extension) is not written: the save is refused with a message, and the
// document stays modified with its history, so its changes are not lost at close.
TEST_F(QJ3DocTest, SavingUnderAnExtensionWithoutAWriterIsRefused)
{
  auto doc = NewDocument(L".qj3");
  doc->Project()->CreateNewLayer(L"A", 1, nullptr, nullptr);
  doc->PushUndoState(700, 701);
  const std::vector<CString> history = doc->UndoFiles();
  const fs::path file = Folder() / "site.txt";
  ASSERT_FALSE(doc->OnSaveDocument(Wide(file)));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(L"site.txt"), std::wstring::npos) << Messages()[0];
  EXPECT_NE(Messages()[0].find(L"no TXT files are written"), std::wstring::npos) << Messages()[0];
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->UndoFiles(), history);
  EXPECT_TRUE(doc->UndoState().enabled);
  EXPECT_FALSE(fs::exists(file));
}

// A snapshot file that has gone (or is no QJ3 file) leaves the project as it is on Undo; the
// positions move all the same and nothing is shown.
TEST_F(QJ3DocTest, UndoToAMissingSnapshotKeepsTheProject)
{
  auto doc = NewDocument(L".qj3");
  doc->Project()->CreateNewLayer(L"A", 1, nullptr, nullptr);
  doc->PushUndoState(700, 701);
  const std::uint16_t layers = doc->Project()->NumberOfLayers();
  std::ofstream(Path(TestDoc::SnapshotPath(doc->UndoFiles()[0])), std::ios::trunc) << "not a project";
  doc->Undo();
  EXPECT_EQ(doc->Project()->NumberOfLayers(), layers);
  EXPECT_NE(doc->m_nQJ3Error, 0);
  EXPECT_FALSE(doc->UndoState().enabled);
  EXPECT_TRUE(doc->RedoState().enabled);
  EXPECT_TRUE(Messages().empty());
}

// The first snapshot could not be written (a folder stands where its file would go, as a full
// disk or a vanished folder would refuse it): Undo of the next change cannot bring the project
// back, so the change stays and the document stays marked modified, and closing still asks.
TEST_F(QJ3DocTest, UndoToAFirstSnapshotThatWasNotWrittenKeepsTheModifiedMark)
{
  auto doc = NewDocument(L".qj3");
  const CString name = doc->UndoFiles()[0];
  const fs::path first = Path(TestDoc::SnapshotPath(name));
  ASSERT_TRUE(fs::remove(first));
  ASSERT_TRUE(fs::create_directory(first));
  doc->RestartUndoHistory(); // the same name again, which cannot be written
  ASSERT_EQ(doc->UndoFiles()[0], name);
  ASSERT_FALSE(doc->IsModified());

  doc->Project()->CreateNewLayer(L"A", 1, nullptr, nullptr);
  doc->PushUndoState(700, 701);
  const std::uint16_t layers = doc->Project()->NumberOfLayers();
  ASSERT_TRUE(doc->IsModified());
  doc->Undo();
  EXPECT_EQ(doc->Project()->NumberOfLayers(), layers);
  EXPECT_TRUE(doc->IsModified());
}

namespace {

// The id of a process that has ended: a child that exits at once, reaped.
DWORD EndedProcessId()
{
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<DWORD>(child);
}

} // namespace

// Snapshots left by a run that was killed are removed at the next start; a live run's, and files
// that are not snapshots, stay. A project name may hold '@' itself.
TEST_F(QJ3DocTest, SnapshotsOfEndedRunsAreRemovedAndALiveRunsKept)
{
  auto doc = NewDocument(L".qj3");
  doc->PushUndoState(700, 701);
  const fs::path live = Path(TestDoc::SnapshotPath(doc->UndoFiles().back()));
  ASSERT_TRUE(fs::exists(live));
  const fs::path folder = live.parent_path();
  const std::string dead = std::to_string(EndedProcessId());
  const std::vector<std::string> ended = {"~Site@" + dead + ".1_0.QJ3", "~a@b@" + dead + ".3_12.QJ3"};
  const std::vector<std::string> kept = {"~Other_1.QJ3", "~Site@" + dead + "_0.QJ3", "~Site@x.1_0.QJ3",
                                         "~Site@" + dead + ".1_0.txt"};
  for (const auto& names : {ended, kept})
    for (const std::string& name : names)
      std::ofstream(folder / name) << "snapshot";
  TestDoc::RemoveSnapshotsOfEndedRuns();
  EXPECT_TRUE(fs::exists(live));
  for (const std::string& name : ended)
    EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const std::string& name : kept)
    EXPECT_TRUE(fs::exists(folder / name)) << name;
}
