// The copy files dialog on a headless screen with real clicks, over a data folder of the test's
// own with drive U: on a removable disk: the directions offered, the files each kind lists, the
// copy onto the drive (replacing a file of the same name, saving the open project first and copying
// nothing when that save fails, keeping the earlier file when the copy fails), the sort by size and
// the inbox's Delete.
#include "rigvane/dialogs/CopyFilesDlg.h"

#include "project/QJ3File.h"
#include "project/QJ3FileFormat.h"
#include "project/SiteParameters.h"
#include "rigvane/dialogs/FileHelpers.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>

namespace {

using namespace machinedlgtest;

// Writes a project that has a name and nothing else added. Write returns 1 on success; a failing
// ASSERT leaves this helper but not the test that called it.
void WriteProject(const fs::path& path, const wchar_t* name)
{
  CQJ3File file;
  file.SetName(CString(name));
  qjfile_Error error{};
  ASSERT_EQ(file.Write(path.wstring().c_str(), &error), 1) << path;
}

// Reads the name back from the file on disk and not from a project in memory, so it shows what was
// really saved. A file that cannot be read gives an empty name.
std::wstring InternalName(const fs::path& path)
{
  wchar_t name[33] = {};
  return qjfile_GetInternalName(path.wstring().c_str(), name) ? name : L"";
}

// Adds to the machine dialogs' fixture the two ways the tests drive the dialog. Open keeps it
// modeless, so a test can act and look in turn; where the result of DoModal matters, a script does
// the clicking instead.
class CopyFilesDlgTest : public MachineDialogsFixture {
protected:
  // The names the dialog lists, in the list's order.
  static std::vector<std::wstring> Shown(CCopyFilesDlg& dlg)
  {
    std::vector<std::wstring> names;
    for (int r = 0; r < dlg.List().GetItemCount(); ++r)
      names.emplace_back(dlg.List().GetItemText(r, 0).GetString());
    return names;
  }
  // Opens the dialog modeless; the fixture closes it.
  void Open(CCopyFilesDlg& dlg)
  {
    // The pump lets the dialog handle its waiting messages before the test looks at it. A failing
    // ASSERT returns from Open alone.
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
};

// The removable drive adds a direction each way, and the inbox adds one whether or not a drive is
// present. Machine logs have no inbox direction, so without a drive their combo is empty and its
// selection is CB_ERR.
TEST_F(CopyFilesDlgTest, DirectionsAreTheRemovableDrivesBothWaysAndTheInboxButForLogs)
{
  const struct {
    copyfile_Type kind;
    bool usb;
    std::vector<std::wstring> directions;
  } cases[] = {
      {copyfile_ProjectFiles,
       true,
       {L"Orvan folder to U:", L"U: to Orvan folder", L"Tarvello3D inbox to Orvan folder"}},
      {copyfile_MachineLogFiles, true, {L"Orvan folder to U:", L"U: to Orvan folder"}},
      {copyfile_ProjectFiles, false, {L"Tarvello3D inbox to Orvan folder"}},
      {copyfile_MachineLogFiles, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.usb ? " with U:" : " without a removable drive"));
    // The drives are set up before the dialog opens, because the directions it offers depend on
    // them.
    MountDrives(c.usb);
    CCopyFilesDlg dlg(c.kind, nullptr);
    Open(dlg);
    EXPECT_EQ(dlgtest::ComboItems(dlg.Directions()), c.directions);
    EXPECT_EQ(dlg.Directions().GetCurSel(), c.directions.empty() ? CB_ERR : 0);
    CString source, destination;
    if (c.usb) {
      ASSERT_TRUE(dlg.SelectedDirection(source, destination));
      // The source of the first direction depends on the kind: logs come from the Logs folder
      // below the data folder, projects from the data folder itself.
      const std::wstring data = root.wstring() + (c.kind == copyfile_MachineLogFiles ? L"\\Logs" : L"");
      EXPECT_EQ(std::wstring(source.GetString()), data);
      EXPECT_EQ(std::wstring(destination.GetString()), L"U:");
    }
    dlg.DestroyWindow();
  }
}

TEST_F(CopyFilesDlgTest, WithoutADirectionTheListStaysEmptyAndOkCloses)
{
  MountDrives(false);
  // With a readable log present, the empty list can only come from the missing direction and not
  // from a lack of files.
  logfiletest::WriteLog(Logs() / "run.ml3", L"Grader 2", {1700000000000ull});
  CCopyFilesDlg dlg(copyfile_MachineLogFiles, nullptr);
  // Both start at values the checks refuse, so a step that never ran cannot pass.
  int rows = -1;
  bool deleteShown = true;
  script.Run({[&] {
    rows = dlg.List().GetItemCount();
    deleteShown = ::IsWindowVisible(dlg.DeleteButton()->m_hWnd);
    Press(dlg.m_hWnd, CCopyFilesDlg::kOk);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(rows, 0);
  EXPECT_FALSE(deleteShown) << "machine logs never offer the inbox, so never Delete";
}

// The junk, bad and broken files have the right extension but contents their reader refuses, so
// they are missing from their own kind. Projects, machines and logs are listed by the name stored
// inside, such as "Dozer 7" for dozer.mx3. All Files lists plain file names without regard to
// contents, and neither the subfolders nor the logs in them.
TEST_F(CopyFilesDlgTest, EachKindListsTheFilesItsReaderAccepts)
{
  WriteProject(root / "site.qj3", L"Site");
  WriteBytes(root / "junk.qj3", "not a project");
  WriteBytes(root / "dozer.mx3", MachineXml(L"Dozer 7"));
  WriteBytes(root / "bad.mx3", "<not a machine");
  WriteBytes(root / "notes.txt", "notes");
  WriteBytes(root / "bad.pt3", "not a point file");
  WriteLog(Logs() / "run.ml3", L"Grader 2", {1700000000000ull, 1700000005000ull});
  WriteBytes(Logs() / "broken.ml3", "short");
  const struct {
    copyfile_Type kind;
    std::vector<std::wstring> names; // sorted
    const wchar_t* title;
  } cases[] = {
      {copyfile_MachineFiles, {L"Dozer 7"}, L"Machine configuration files"},
      {copyfile_ProjectFiles, {L"Site"}, L"Project files"},
      {copyfile_PointFiles, {}, L"Point files"},
      {copyfile_AvoidanceFiles, {}, L"Avoidance Files"},
      {copyfile_MachineLogFiles, {L"Grader 2"}, L"Machine log files"},
      {copyfile_AllFiles,
       {L"bad.mx3", L"bad.pt3", L"dozer.mx3", L"junk.qj3", L"notes.txt", L"site.qj3"},
       L"All Files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    CCopyFilesDlg dlg(c.kind, nullptr);
    Open(dlg);
    std::vector<std::wstring> names;
    for (const copyfile_Entry& e : dlg.Entries())
      names.emplace_back(e.name.GetString());
    // The list starts out sorted by time, and files written this quickly have no dependable order,
    // so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(DialogsFixture::Text(::GetDlgItem(dlg.m_hWnd, CCopyFilesDlg::kListTitle)), c.title);
    dlg.DestroyWindow();
  }
}

// A file of the same name is replaced without a question, which is why no message box may have
// appeared. The selected path can still be read after the dialog has closed.
TEST_F(CopyFilesDlgTest, CopyingOntoTheDriveReplacesAFileOfTheSameName)
{
  WriteBytes(root / "a.txt", "the new content");
  WriteBytes(Usb() / "a.txt", "old");
  CCopyFilesDlg dlg(copyfile_AllFiles, nullptr);
  script.Run({[&] { ClickRow(dlg.List(), 0); }, [&] { Press(dlg.m_hWnd, CCopyFilesDlg::kOk); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Bytes(Usb() / "a.txt"), "the new content");
  EXPECT_EQ(std::wstring(dlg.SelectedPath().GetString()), root.wstring() + L"\\a.txt");
  // Nothing but the copy is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(Usb()), fs::directory_iterator()), 1);
}

TEST_F(CopyFilesDlgTest, OkWithoutASelectionClosesAndCopiesNothing)
{
  WriteBytes(root / "a.txt", "a");
  CCopyFilesDlg dlg(copyfile_AllFiles, nullptr);
  script.Run({[&] { Press(dlg.m_hWnd, CCopyFilesDlg::kOk); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(fs::exists(Usb() / "a.txt"));
}

TEST_F(CopyFilesDlgTest, AFailedCopySaysSoStaysOpenAndKeepsTheEarlierFile)
{
  WriteBytes(root / "a.txt", "new");
  // On a POSIX system, renaming over a file needs write permission on the folder and not on the
  // file, so the read-only mode does not by itself stop every way of replacing it. The copy has to
  // refuse and leave "old" in place.
  WriteBytes(Usb() / "a.txt", "old");
  ::chmod((Usb() / "a.txt").c_str(), 0444); // a read-only file on the drive is not replaced
  CCopyFilesDlg dlg(copyfile_AllFiles, nullptr);
  bool stayedOpen = false;
  // The third step runs with the dialog still up after the failed copy. It records that and then
  // cancels, which is where IDCANCEL comes from.
  script.Run({[&] { ClickRow(dlg.List(), 0); }, [&] { Press(dlg.m_hWnd, CCopyFilesDlg::kOk); },
              [&] {
                stayedOpen = ::IsWindowVisible(dlg.m_hWnd);
                Press(dlg.m_hWnd, CCopyFilesDlg::kCancel);
              }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"File copy failed !");
  // The mask picks the icon bits out of the message box type, so the buttons are not compared.
  EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(Bytes(Usb() / "a.txt"), "old");
}

// The file on disk says "Before" while the project in memory says "After" and is marked modified.
// Copying the file as it stands would put "Before" on the drive. The save also has to reach the
// project's own file and clear its modified flag.
TEST_F(CopyFilesDlgTest, TheOpenProjectWithUnsavedChangesIsSavedBeforeItIsCopied)
{
  const fs::path project = root / "site.qj3";
  WriteProject(project, L"Before");
  CQJ3File* open = CSiteParameters::Instance()->m_pProject;
  ASSERT_NE(open, nullptr);
  // The project belongs to the singleton and is changed in place, so its path and name are kept
  // here to be put back after the run.
  const CString previousPath = open->FilePath();
  const CString previousName = open->Name();
  // The path as the dialog forms it from the data folder.
  open->SetFilePath(CString((root.wstring() + L"\\site.qj3").c_str()));
  open->SetName(CString(L"After"));
  open->SetModifiedFlag(1);
  CCopyFilesDlg dlg(copyfile_ProjectFiles, nullptr);
  script.Run({[&] { ClickRow(dlg.List(), 0); }, [&] { Press(dlg.m_hWnd, CCopyFilesDlg::kOk); }});
  const INT_PTR result = dlg.DoModal();
  // Has to be read before the flag is reset three lines further down, or it would be 0 whatever
  // the dialog did.
  const int stillModified = open->IsModified();
  open->SetFilePath(previousPath);
  open->SetName(previousName);
  open->SetModifiedFlag(0);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(InternalName(Usb() / "site.qj3"), L"After") << "the copy holds the current state";
  EXPECT_EQ(InternalName(project), L"After");
  EXPECT_EQ(stillModified, 0);
}

// A save of the open project that fails (here its file may not grow past the size the project had
// on disk) leaves the file as it was before the changes: copying that would hand the drive an older
// project under the open project's name while the dialog reported a copy made.
TEST_F(CopyFilesDlgTest, AnOpenProjectThatCannotBeSavedIsNotCopied)
{
  const fs::path project = root / "site.qj3";
  WriteProject(project, L"Before");
  CQJ3File changed;
  changed.SetName(CString(L"After"));
  const std::uint16_t layer = changed.CreateNewLayer(CString(L"Survey"), 1, L"1", L"");
  // The 2000 points make the changed project too big for the size limit set below, and that is
  // what makes its save fail.
  for (int i = 0; i < 2000; ++i)
    changed.AddNEZ(geo_nee{1000.0 + i, 2000.0 + i, 10.0}, layer, 0, 0, 0);
  changed.SetFilePath(CString((root.wstring() + L"\\site.qj3").c_str()));
  changed.SetModifiedFlag(1);
  // A reference to the singleton's pointer itself, so that assigning to `open` changes which
  // project the dialog takes as the open one.
  CQJ3File*& open = CSiteParameters::Instance()->m_pProject;
  CQJ3File* const previous = open;
  open = &changed;
  CCopyFilesDlg dlg(copyfile_ProjectFiles, nullptr);
  bool stayedOpen = false;
  script.Run({[&] { ClickRow(dlg.List(), 0); }, [&] { Press(dlg.m_hWnd, CCopyFilesDlg::kOk); },
              [&] {
                stayedOpen = ::IsWindowVisible(dlg.m_hWnd);
                Press(dlg.m_hWnd, CCopyFilesDlg::kCancel);
              }});
  INT_PTR result = 0;
  {
    // The limit lies 1024 bytes above the size of the project on disk, so the old file could still
    // be copied. A copy found on the drive would therefore mean that the dialog went on after the
    // failed save. The inner scope lifts the limit as soon as the dialog is done.
    const testsupport::FileSizeLimit limit(static_cast<rlim_t>(fs::file_size(project)) + 1024);
    result = dlg.DoModal();
  }
  // The pointer is put back before `changed` goes out of scope; otherwise the singleton would keep
  // pointing at a destroyed project.
  open = previous;
  EXPECT_FALSE(fs::exists(Usb() / "site.qj3")) << "the project on the drive would lack the changes";
  EXPECT_EQ(InternalName(project), L"Before");
  EXPECT_NE(changed.IsModified(), 0) << "the changes are still unsaved";
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"File copy failed !");
}

// The shown size is rounded to the nearest 1024 bytes: 2000 is 1.95 and shows 2, 1500 is 1.46 and
// 600 is 0.59, and both show 1. Only the byte counts can put small before middle.
TEST_F(CopyFilesDlgTest, SortingBySizeOrdersByTheByteCountNotTheShownKilobytes)
{
  WriteBytes(root / "big.txt", std::string(2000, 'b'));    // shown as 2
  WriteBytes(root / "middle.txt", std::string(1500, 'm')); // 1
  WriteBytes(root / "small.txt", std::string(600, 's'));   // 1
  CCopyFilesDlg dlg(copyfile_AllFiles, nullptr);
  Open(dlg);
  // The name and time columns made narrow, so that the size column's title lies on the screen.
  dlg.List().SetColumnWidth(0, 100);
  dlg.List().SetColumnWidth(1, 100);
  CRect title;
  // GetItemRect counts columns from 0, while SortColumn counts from 1 and uses its sign for the
  // direction: the size column is 2 here, 3 when sorted upward and -3 after a second click on the
  // same title.
  ASSERT_TRUE(dlg.List().GetHeaderCtrl()->GetItemRect(2, &title));
  dlgtest::Click(dlg.List().GetHeaderCtrl()->m_hWnd, title.CenterPoint().x, title.CenterPoint().y);
  EXPECT_EQ(dlg.SortColumn(), 3);
  EXPECT_EQ(Shown(dlg), (std::vector<std::wstring>{L"small.txt", L"middle.txt", L"big.txt"}));
  EXPECT_EQ(std::wstring(dlg.List().GetItemText(0, 2).GetString()), L"1");
  EXPECT_EQ(std::wstring(dlg.List().GetItemText(1, 2).GetString()), L"1");
  EXPECT_EQ(std::wstring(dlg.List().GetItemText(2, 2).GetString()), L"2");
  dlgtest::Click(dlg.List().GetHeaderCtrl()->m_hWnd, title.CenterPoint().x, title.CenterPoint().y);
  EXPECT_EQ(dlg.SortColumn(), -3);
  EXPECT_EQ(Shown(dlg), (std::vector<std::wstring>{L"big.txt", L"middle.txt", L"small.txt"}));
}

// Columns count from 1 here as well: name, time and size. An index outside the entries, below 0 or
// past the end, gives an empty text, and so does column 4.
TEST_F(CopyFilesDlgTest, SortValuesAndTheirComparison)
{
  // The first size is the largest value of 64 unsigned bits. Against a value one smaller, a
  // comparison through double would find them equal and one through a signed type would order them
  // wrongly.
  const std::vector<copyfile_Entry> entries{{L"Beta", L"/b", 1700000000123ull, 18446744073709551615ull},
                                            {L"alpha", L"/a", 5ull, 0ull}};
  const struct {
    int index, column;
    const wchar_t* value;
  } values[] = {
      {0, 1, L"Beta"},
      {0, 2, L"1700000000123"},
      {0, 3, L"18446744073709551615"},
      {1, 3, L"0"},
      {0, 4, L""},
      {2, 1, L""},
      {-1, 2, L""},
  };
  for (const auto& v : values)
    EXPECT_EQ(std::wstring(CCopyFilesDlg::GenerateSortValues(&entries, v.index, v.column).GetString()),
              v.value)
        << v.index << "," << v.column;
  // Names compare without regard to case, times and sizes as numbers: as text, "9" would come
  // after "10".
  const struct {
    int column;
    const wchar_t *a, *b;
    int sign;
  } compares[] = {
      {1, L"alpha", L"Beta", -1}, {1, L"BETA", L"beta", 0},
      {2, L"9", L"10", -1},       {3, L"18446744073709551615", L"18446744073709551614", 1},
      {3, L"512", L"512", 0},     {4, L"b", L"a", 1},
  };
  for (const auto& c : compares) {
    const CString a = c.a, b = c.b;
    const int result = CCopyFilesDlg::CompareValues(c.column, &a, &b);
    // Reduces the result to -1, 0 or 1, since its sign is what counts and not its size.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.column << ": " << c.a << " / " << c.b;
  }
}

TEST_F(CopyFilesDlgTest, InboxFilesAreDeletedOnlyWhenConfirmedAndTheSelectionMovesOn)
{
  // Newest first, as the list sorts at first: c, b, a.
  const auto now = fs::file_time_type::clock::now();
  // Counts down as the files are written: a is 3 hours old, b 2 and c 1. The times are set by
  // hand, after the write that would otherwise replace them, because files made in quick
  // succession could share one.
  int age = 3;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    WriteBytes(Inbox() / name, name);
    fs::last_write_time(Inbox() / name, now - std::chrono::hours(age--));
  }
  CCopyFilesDlg dlg(copyfile_AllFiles, nullptr);
  Open(dlg);
  ASSERT_EQ(dlgtest::ComboItems(dlg.Directions()).back(), L"Tarvello3D inbox to Orvan folder");
  // Index 2 is the inbox, after the two directions of the drive; the check above makes sure it
  // stands last.
  Pick(dlg.m_hWnd, CCopyFilesDlg::kDirection, 2);
  ASSERT_EQ(dlg.Entries().size(), 3u);
  EXPECT_FALSE(::IsWindowVisible(dlg.DeleteButton()->m_hWnd)) << "no file selected yet";
  ClickRow(dlg.List(), 1);
  ASSERT_TRUE(::IsWindowVisible(dlg.DeleteButton()->m_hWnd));
  EXPECT_EQ(std::wstring(dlg.SelectedPath().GetString()), root.wstring() + L"\\Inbox\\b.txt");

  // The answer is set before the press, because the question is asked and answered while the press
  // is handled.
  answer = IDNO;
  Press(dlg.m_hWnd, CCopyFilesDlg::kDelete);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Confirm deletion of selected file ?");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_TRUE(fs::exists(Inbox() / "b.txt"));

  answer = IDYES;
  Press(dlg.m_hWnd, CCopyFilesDlg::kDelete);
  EXPECT_FALSE(fs::exists(Inbox() / "b.txt"));
  EXPECT_EQ(dlg.Entries().size(), 2u);
  // Deleting b, row 1 of c, b, a, leaves c and a. The selection stays on row 1, which is now a.
  EXPECT_EQ(std::wstring(dlg.SelectedPath().GetString()), root.wstring() + L"\\Inbox\\a.txt")
      << "the entry after the deleted one";
  EXPECT_EQ(dlg.List().GetSelectionMark(), 1);

  // Another direction: no file selected, no Delete.
  Pick(dlg.m_hWnd, CCopyFilesDlg::kDirection, 0);
  EXPECT_TRUE(dlg.SelectedPath().IsEmpty());
  EXPECT_FALSE(::IsWindowVisible(dlg.DeleteButton()->m_hWnd));
}

// A right click below the rows leaves no file highlighted while the row clicked before keeps the
// list's selection mark: Delete then asks nothing and deletes nothing, and OK closes copying
// nothing, as with no file chosen.
TEST_F(CopyFilesDlgTest, WithNoFileHighlightedDeleteAndOkTakeNoFile)
{
  const struct {
    const char* what;
    UINT button;
  } presses[] = {{"delete", CCopyFilesDlg::kDelete}, {"ok", CCopyFilesDlg::kOk}};
  for (const auto& p : presses) {
    SCOPED_TRACE(p.what);
    // The inbox file is written again for each press, and the data folder is cleared of its copy,
    // so whatever is found afterwards comes from this press.
    WriteBytes(Inbox() / "b.txt", "b");
    fs::remove(root / "b.txt");
    CCopyFilesDlg dlg(copyfile_AllFiles, nullptr);
    Open(dlg);
    Pick(dlg.m_hWnd, CCopyFilesDlg::kDirection, 2);
    ASSERT_EQ(dlg.Entries().size(), 1u);
    ClickRow(dlg.List(), 0);
    ASSERT_TRUE(::IsWindowVisible(dlg.DeleteButton()->m_hWnd));
    CRect list;
    dlg.List().GetWindowRect(&list);
    // The click lands 8 pixels above the lower edge of the list, well below its single row.
    platform::gui::InjectClick(list.left + 20, list.bottom - 8, platform::gui::MouseEvent::RightDown);
    dlgtest::Pump();
    ASSERT_EQ(dlg.List().GetNextItem(-1, LVNI_SELECTED), -1)
        << "the right click below the rows highlights nothing";
    // With yes as the answer, a Delete that did ask would also delete, so both the box count and
    // the file would show it.
    answer = IDYES;
    const size_t asked = boxes.size();
    Press(dlg.m_hWnd, p.button);
    EXPECT_EQ(boxes.size(), asked);
    EXPECT_TRUE(fs::exists(Inbox() / "b.txt"));
    EXPECT_FALSE(fs::exists(root / "b.txt")) << "copied into the data folder";
    // OK may have closed the window already, while Delete leaves it open; GetSafeHwnd is null when
    // there is none left to destroy.
    if (dlg.GetSafeHwnd())
      dlg.DestroyWindow();
  }
}

// A name is refused when it is empty, is exactly "." or "..", or contains a slash, a backslash or
// a drive colon, since joined to a folder it could lead elsewhere. Dots inside a longer name, as
// in "..a" or "a..b", are allowed.
TEST(CopyFilesHelpers, OnlyPlainNamesJoinAFolder)
{
  const struct {
    const wchar_t* name;
    bool plain;
  } cases[] = {
      {L"a.txt", true}, {L"..a", true},    {L"a..b", true},   {L"", false},    {L".", false},
      {L"..", false},   {L"..\\x", false}, {L"sub/x", false}, {L"C:x", false}, {L"x\\", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dlgfile_IsPlainName(c.name), c.plain) << c.name;
}

TEST(CopyFilesHelpers, AFailedCopyLeavesTheTargetAsItWas)
{
  testsupport::TempFolder temp("rigvane-copy");
  const fs::path target = temp.Path() / "t.txt";
  WriteBytes(target, "kept");
  const CString to = target.wstring().c_str();
  // The source does not exist, so the copy has to fail without having emptied or removed the
  // target.
  EXPECT_FALSE(dlgfile_CopyReplacing(CString((temp.Path() / "missing").wstring().c_str()), to));
  EXPECT_EQ(Bytes(target), "kept");
  WriteBytes(temp.Path() / "s.txt", "fresh");
  EXPECT_TRUE(dlgfile_CopyReplacing(CString((temp.Path() / "s.txt").wstring().c_str()), to));
  EXPECT_EQ(Bytes(target), "fresh");
  // The two entries are the source and the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2)
      << "no temporary left";
}

} // namespace
