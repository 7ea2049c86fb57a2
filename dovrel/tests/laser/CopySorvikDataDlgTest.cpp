// The copy transmitter data dialog on a headless screen with real clicks and keys, over a
// temporary data root holding control projects and projects written by the project writers: the
// folders offered, the current project never listed, the transmitters of the chosen project, and
// the merge by serial number on OK.
#include "dovrel/laser/CopySorvikDataDlg.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "morvath/StdTransform.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace sorviktxtest;
using CopyDlg = CCopySorvikDataDlg;

// Drives the copy dialog through its folder, project and OK steps and checks which transmitters
// end up in the caller's list. CopyStation makes recognisable stations, and SetUp writes them into
// project files under a temporary root that the dialog then browses. Each test queues its clicks
// in the modal script, runs DoModal, and checks afterwards what the steps collected in local
// variables. The root path, the drive variable and the site's project path are shared by the whole
// process, so TearDown puts them back or clears them.
CSorvikTransmitterParams CopyStation(const wchar_t* serial, int channel, const wchar_t* firmware,
                                     std::uint64_t adjusted, std::int16_t table)
{
  CSorvikTransmitterParams s;
  s.m_name = serial;
  // A channel above 0 marks the station as set up: 3 gives set-up 1 and channel 3, while 0 would
  // give set-up 0 and channel -1.
  s.m_stationSetUp = channel > 0 ? 1 : 0;
  s.m_channel = channel > 0 ? channel : -1;
  s.m_latitude = 0.8;
  s.m_longitude = 0.15;
  s.m_height = 400.0;
  s.m_measuredHeight = 1.25;
  s.m_identifier = firmware;
  s.m_calibrationTime = adjusted;
  // The whole table gets one value, so reading a single cell is enough to tell which station a
  // table came from.
  for (auto& block : s.m_calibrationTable)
    for (std::int16_t& v : block)
      v = table;
  return s;
}

// A data root with the current project "site.qj3", a control project "other.qj3", a project
// "yard.gc3", an empty inbox, and drive Y: holding "drive.qj3"; the site's current project points
// at site.qj3 spelled in capitals.
class CopySorvikDataDlgTest : public TxDialogFixture {
protected:
  void SetUp() override
  {
    TxDialogFixture::SetUp();
    char templ[] = "/tmp/velmora-copysorvik-XXXXXX";
    // mkdtemp writes the final name into the array, which is why templ is a writable array and not
    // a pointer to a literal.
    ASSERT_NE(::mkdtemp(templ), nullptr);
    root = templ;
    fs::create_directories(root / "Inbox");
    fs::create_directories(root / "drive_y");
    // Must be read before the next line replaces it, as TearDown restores this value.
    previousRoot = _halvexOrvanPath();
    _setHalvexOrvanPath(root.wstring().c_str());
    ::setenv("VELMORA_DRIVE_Y", (root / "drive_y").c_str(), 1);
    WriteControl(root / "site.qj3", L"Current", {CopyStation(L"TX-C", 1, L"C", 0, 1)});
    // TX-1 appears twice on purpose, with firmware 1.10 and 1.20. The list shows both, and the
    // merge has to choose one.
    WriteControl(root / "other.qj3", L"Other",
                 {CopyStation(L"TX-1", 3, L"1.10", 1700000000000ull, 11),
                  CopyStation(L"TX-9", 4, L"9.00", 0, 9),
                  CopyStation(L"TX-1", 3, L"1.20", 1710000000000ull, 12)});
    WriteProject(root / "yard.gc3", L"Yard", {CopyStation(L"TX-Y", 2, L"Y", 0, 5)});
    WriteControl(root / "drive_y" / "drive.qj3", L"OnDrive", {CopyStation(L"TX-D", 1, L"D", 0, 7)});
    CSiteParameters* site = CSiteParameters::Instance();
    previousPath = site->m_pProject->FilePath();
    // The capitals and the backslash make the path differ from the file's spelling on disk, so
    // leaving out the current project cannot rest on a plain string comparison.
    CString upper = (root.wstring() + L"\\SITE.QJ3").c_str();
    site->m_pProject->SetFilePath(upper);
  }
  void TearDown() override
  {
    // The site outlives the test, so its path is restored before the folder goes. The base class
    // is torn down last, the reverse of SetUp.
    CSiteParameters::Instance()->m_pProject->SetFilePath(previousPath);
    _setHalvexOrvanPath(previousRoot.c_str());
    ::unsetenv("VELMORA_DRIVE_Y");
    fs::remove_all(root);
    TxDialogFixture::TearDown();
  }
  static void WriteControl(const fs::path& path, const wchar_t* name, const std::vector<CSorvikTransmitterParams>& stations)
  {
    CQJ3File file;
    file.SetName(CString(name));
    file.SetSorvikStationData(stations);
    qjfile_Error error{};
    // A failure here ends only this helper; the calling test carries on. The path is printed to
    // show which file was not written.
    ASSERT_EQ(file.Write(path.wstring().c_str(), &error), 1) << path;
  }
  static void WriteProject(const fs::path& path, const wchar_t* name, const std::vector<CSorvikTransmitterParams>& stations)
  {
    // Declared before the project that takes its address, so it is destroyed after the project.
    jp_Calvoro::CStdTransform t;
    CProject project(&t);
    project.SetName(CString(name));
    project.SetSorvikStationData(stations);
    project_Error error{};
    ASSERT_EQ(project.Write(path.wstring().c_str(), &error), 1) << path;
  }
  static std::vector<std::wstring> Items(HWND dialog, UINT id)
  {
    // FromHandle may answer a temporary object, so it is used at once and only the copied strings
    // leave the function. The cast requires that the id belongs to a combo box.
    return dlgtest::ComboItems(*static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(dialog, static_cast<int>(id)))));
  }
  static CListCtrl& ListOf(CopyDlg& dlg) { return *static_cast<CListCtrl*>(dlg.GetDlgItem(CopyDlg::kList)); }

  fs::path root;
  std::wstring previousRoot;
  CString previousPath;
  testsupport::ModalScript script;
};

TEST_F(CopySorvikDataDlgTest, OffersTheFoldersAndNeverTheCurrentProject)
{
  std::vector<CSorvikTransmitterParams> target;
  CopyDlg dlg(&target, nullptr);
  std::vector<std::wstring> folders, projects, onDrive;
  std::vector<std::vector<std::wstring>> rows;
  std::wstring title;
  // The steps are queued here and run while DoModal blocks. They capture locals by reference, so
  // those locals must outlive DoModal.
  script.Run({[&] {
                folders = Items(dlg.m_hWnd, CopyDlg::kFolder);
                projects = Items(dlg.m_hWnd, CopyDlg::kProject);
                title = Text(dlg.m_hWnd);
                for (int r = 0; r < ListOf(dlg).GetItemCount(); ++r)
                  rows.push_back(Row(ListOf(dlg), r, 3));
                // The position is searched for because the number of drives before Y: depends on
                // the machine.
                const auto y = std::find(folders.begin(), folders.end(), L"Y:");
                Pick(dlg.m_hWnd, CopyDlg::kFolder, static_cast<int>(y - folders.begin()));
              },
              [&] {
                // Read in a step of its own, after the folder choice of the previous step has
                // refilled the project list.
                onDrive = Items(dlg.m_hWnd, CopyDlg::kProject);
                Press(dlg.m_hWnd, CopyDlg::kCancel);
              }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(title, L"Copy Transmitter Data");
  // The internal disk, at least drive Y: and the inbox make three.
  ASSERT_GE(folders.size(), 3u);
  EXPECT_EQ(folders.front(), L"Internal Disk");
  EXPECT_EQ(folders.back(), L"Inbox");
  // Only the entries between the first and the last are drives. The order check starts at the
  // second drive, since folders[0] is the internal disk.
  for (std::size_t i = 1; i + 1 < folders.size(); ++i) {
    EXPECT_EQ(folders[i].size(), 2u) << "a drive shows as its letter and a colon";
    if (i > 1) {
      EXPECT_LT(folders[i - 1], folders[i]) << "drives in the system's order";
    }
  }
  EXPECT_NE(std::find(folders.begin(), folders.end(), L"Y:"), folders.end());
  EXPECT_EQ(projects, (std::vector<std::wstring>{L"Other", L"Yard"})) << "control projects first, the current one left out";
  // Both TX-1 entries are shown; equal serials are reduced to one only by the merge on OK.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], L"TX-1");
  EXPECT_EQ(rows[0][1], L"1.10");
  EXPECT_FALSE(rows[0][2].empty());
  EXPECT_EQ(rows[1][0], L"TX-9");
  EXPECT_EQ(rows[1][2], L"") << "never adjusted";
  EXPECT_EQ(onDrive, (std::vector<std::wstring>{L"OnDrive"}));
  EXPECT_TRUE(target.empty()) << "Cancel merges nothing";
}

TEST_F(CopySorvikDataDlgTest, OkMergesBySerialLaterWinsAndNewOnesUnassigned)
{
  // TX-1 matches a serial in "Other", while tx-9 differs from TX-9 only in case.
  std::vector<CSorvikTransmitterParams> target{CopyStation(L"TX-1", 2, L"0.90", 5, 1),
                                               CopyStation(L"tx-9", 1, L"lower", 0, 2)};
  CopyDlg dlg(&target, nullptr);
  // No project is picked, so OK takes the one shown at opening, "Other".
  script.Run({[&] { Press(dlg.m_hWnd, CopyDlg::kOk); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  // Two stations were there and three are offered: both TX-1 entries go into target[0], and TX-9
  // is appended as target[2].
  ASSERT_EQ(target.size(), 3u);
  // The 1.20 entry comes later in the file and also has the later adjustment time, so both orders
  // lead to the same winner.
  EXPECT_EQ(std::wstring(target[0].m_identifier), L"1.20") << "the later of two equal serials wins";
  EXPECT_EQ(target[0].m_calibrationTime, 1710000000000ull);
  EXPECT_EQ(target[0].m_calibrationTable[3][9], 12);
  // The copied TX-1 has channel 3, yet the target keeps its 2: firmware, time and table are taken
  // over, the channel is not.
  EXPECT_EQ(target[0].m_channel, 2) << "the station's own set-up stays";
  EXPECT_EQ(target[0].m_stationSetUp, 1);
  EXPECT_EQ(std::wstring(target[1].m_identifier), L"lower") << "serials match with case";
  EXPECT_EQ(std::wstring(target[2].m_name), L"TX-9");
  // In the source file TX-9 was set up on channel 4, so the merge itself clears the set-up.
  EXPECT_EQ(target[2].m_stationSetUp, 0) << "a new transmitter serves no channel until assigned";
  EXPECT_EQ(target[2].m_calibrationTable[0][0], 9);
}

TEST_F(CopySorvikDataDlgTest, AProjectFileChosenLoadsItsTransmitters)
{
  std::vector<CSorvikTransmitterParams> target;
  CopyDlg dlg(&target, nullptr);
  std::vector<std::vector<std::wstring>> rows;
  // Index 1 is "Yard", which follows the control project "Other" in the list.
  script.Run({[&] { Pick(dlg.m_hWnd, CopyDlg::kProject, 1); },
              [&] {
                for (int r = 0; r < ListOf(dlg).GetItemCount(); ++r)
                  rows.push_back(Row(ListOf(dlg), r, 2));
                Press(dlg.m_hWnd, CopyDlg::kOk);
              }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  // Comparing the whole list also shows that the three rows of "Other" have been replaced.
  EXPECT_EQ(rows, (std::vector<std::vector<std::wstring>>{{L"TX-Y", L"Y"}}));
  ASSERT_EQ(target.size(), 1u);
  EXPECT_EQ(std::wstring(target[0].m_name), L"TX-Y");
  EXPECT_EQ(target[0].m_stationSetUp, 0);
}

TEST_F(CopySorvikDataDlgTest, AnEmptyFolderOffersNothingAndOkMergesNothing)
{
  std::vector<CSorvikTransmitterParams> target{CopyStation(L"TX-1", 2, L"0.90", 5, 1)};
  CopyDlg dlg(&target, nullptr);
  // Starts with an entry, so the check for an empty list passes only if the step really ran.
  std::vector<std::wstring> projects{L"unread"};
  script.Run({[&] {
                const auto folders = Items(dlg.m_hWnd, CopyDlg::kFolder);
                // The inbox is the last folder offered, and SetUp leaves it empty.
                Pick(dlg.m_hWnd, CopyDlg::kFolder, static_cast<int>(folders.size()) - 1);
              },
              [&] {
                projects = Items(dlg.m_hWnd, CopyDlg::kProject);
                Press(dlg.m_hWnd, CopyDlg::kOk);
              }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(projects.empty());
  ASSERT_EQ(target.size(), 1u);
  EXPECT_EQ(std::wstring(target[0].m_identifier), L"0.90");
}

TEST_F(CopySorvikDataDlgTest, AProjectThatDoesNotReadCopiesNothingOfTheOneShownBefore)
{
  // A project whose header names it but whose body was cut short: listed, but not readable.
  WriteProject(root / "broken.gc3", L"Broken", {CopyStation(L"TX-B", 2, L"B", 0, 3)});
  const auto size = fs::file_size(root / "broken.gc3");
  fs::resize_file(root / "broken.gc3", size / 2);
  // TX-1 is also a serial in "Other", so stations left over from that project would visibly change
  // this entry.
  std::vector<CSorvikTransmitterParams> target{CopyStation(L"TX-1", 2, L"0.90", 5, 1)};
  CopyDlg dlg(&target, nullptr);
  std::vector<std::wstring> projects;
  // -1 tells a step that never ran from a list that was empty.
  int shownBefore = -1;
  std::vector<std::vector<std::wstring>> rows;
  script.Run({[&] {
                projects = Items(dlg.m_hWnd, CopyDlg::kProject);
                shownBefore = ListOf(dlg).GetItemCount();
                const auto broken = std::find(projects.begin(), projects.end(), L"Broken");
                Pick(dlg.m_hWnd, CopyDlg::kProject, static_cast<int>(broken - projects.begin()));
              },
              [&] {
                for (int r = 0; r < ListOf(dlg).GetItemCount(); ++r)
                  rows.push_back(Row(ListOf(dlg), r, 2));
                Press(dlg.m_hWnd, CopyDlg::kOk);
              }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  ASSERT_NE(std::find(projects.begin(), projects.end(), L"Broken"), projects.end());
  EXPECT_EQ(projects.front(), L"Other");
  EXPECT_EQ(shownBefore, 3) << "the first project's transmitters were shown";
  EXPECT_TRUE(rows.empty()) << "the unreadable project has no transmitters to show";
  ASSERT_EQ(target.size(), 1u) << "nothing of the project shown before is copied";
  EXPECT_EQ(std::wstring(target[0].m_identifier), L"0.90");
  // Merging the stations of "Other" would have left time 1710000000000 here and a second entry,
  // TX-9.
  EXPECT_EQ(target[0].m_calibrationTime, 5u);
}

} // namespace
