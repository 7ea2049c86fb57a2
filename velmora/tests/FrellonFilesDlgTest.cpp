// The handheld files dialog run modally over a temporary folder standing for the handheld: the
// four device folders listed in their order and filtered by kind, twin names in two folders, the
// three sorts (by exact size and by 64-bit time), the open mode's chosen path, and the save mode's
// folder order, overwrite question, empty name and failures.
#include "velmora/dialogs/FrellonFilesDlg.h"

#include "morvath/StdTransform.h"
#include "project/Project.h"
#include "testsupport/ModalScript.h"
#include "velmora/StringManager.h"
#include "velmora/resources/HandheldFilesResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "wendlo/LinkCE.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace platform::gui {
// Declared by hand, as no included header is relied on for it; keep it in step with the
// definition.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace frellon_files_test {

namespace fs = std::filesystem;

// The dialog with its message boxes answered and counted.
class AnsweredFrellonFilesDlg : public CFrellonFilesDlg {
public:
  using CFrellonFilesDlg::CFrellonFilesDlg;
  // Grows by one with types for each message box, so the same index in both describes one box.
  std::vector<std::wstring> messages;
  std::vector<UINT> types;
  // A test that expects a question sets its answers before the dialog runs.
  std::vector<int> answers; // given in turn; IDOK once they run out

protected:
  int Message(const CString& text, UINT type) override
  {
    messages.emplace_back(text.GetString());
    types.push_back(type);
    // Tested before front(), which is undefined on an empty vector. The call is recorded even when
    // no answer was prepared.
    if (answers.empty())
      return IDOK;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

// The device folders as the dialog names them, below the device's root.
const char* const kMain = "halvex/orvan";
const char* const kCard = "CF Card/halvex/orvan";
const char* const kStorage = "Storage Card/halvex/orvan";
// In capitals because the listing reports this folder as \SYSTEMCF\HALVEX\ORVAN; on a file system
// that respects case, another spelling would be another folder.
const char* const kSystem = "SYSTEMCF/HALVEX/ORVAN";

// An ordinary folder plays the handheld: the environment variable points the link at it, Put fills
// it, and the dialog reaches it through the link. Run drives the dialog, and the helpers built on
// Item work on the active window, so they are of use only inside the steps.
class FrellonFilesDlgTest : public velmora::test::DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    device = Folder() / "device";
    fs::create_directories(device);
    ::setenv("VELMORA_HANDHELD_FOLDER", device.c_str(), 1);
    // A fatal failure in SetUp keeps the test body from running, so no dialog is opened on a link
    // that did not start.
    ASSERT_EQ(link.Init(8192), 1);
  }
  void TearDown() override
  {
    ::unsetenv("VELMORA_HANDHELD_FOLDER");
    // The listing is static and outlives the dialogs; records left in it would be visible to the
    // next test.
    CFrellonFilesDlg::DeviceListing().clear();
    DocFixture::TearDown();
  }
  // The size is given in bytes and matters to the list, whose size column shows units of 1024:
  // 1536 bytes appear as "1.5".
  void Put(const char* folder, const std::string& name, std::size_t size)
  {
    // Creates the folder with its parents, so a test decides which device folders exist simply by
    // what it puts there.
    fs::create_directories(device / folder);
    std::ofstream(device / folder / name, std::ios::binary) << std::string(size, 'x');
  }
  static std::string Read(const fs::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as empty text, just like an empty one, so tests that care about
    // existence check it separately.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs the dialog with the steps; the script must not have had to cancel it.
  static int Run(CFrellonFilesDlg& dialog, const std::vector<std::function<void()>>& steps)
  {
    // Set up before DoModal, which does not return until the dialog ends; the steps run from
    // within its message loop.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = dialog.DoModal();
    EXPECT_FALSE(script.GaveUp());
    return static_cast<int>(result);
  }
  // A file in the PC's temporary folder, where the dialog writes before it copies.
  static fs::path TempFile(const char* name)
  {
    // GetTempPath can return up to MAX_PATH + 1 characters.
    wchar_t folder[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, folder);
    return fs::path(std::wstring(folder)) / name;
  }
  // Looks in the window that is active at the moment of the call. Once the dialog has closed the
  // lookup yields null, which the save tests use to see whether it is still open.
  static HWND Item(int id) { return ::GetDlgItem(::GetActiveWindow(), id); }
  static std::wstring Text(HWND window)
  {
    wchar_t text[300] = {};
    ::GetWindowTextW(window, text, 300);
    return text;
  }
  static std::wstring Cell(int row, int column)
  {
    wchar_t text[300] = {};
    // The row travels in wParam; from the structure the message takes the column, the buffer and
    // its length. Text longer than 299 characters would be cut.
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 300;
    ::SendMessageW(Item(IDC_HF_FILES), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  static int Rows() { return static_cast<int>(::SendMessageW(Item(IDC_HF_FILES), LVM_GETITEMCOUNT, 0, 0)); }
  // Reads column 0 in the order shown, so the result reflects both the filter and the current
  // sort.
  static std::vector<std::wstring> Names()
  {
    std::vector<std::wstring> names;
    for (int row = 0; row < Rows(); ++row)
      names.push_back(Cell(row, 0));
    return names;
  }
  static int SelectedRow()
  {
    // Starting at -1 makes the search include row 0; the result is -1 when no row is selected.
    return static_cast<int>(::SendMessageW(Item(IDC_HF_FILES), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  // A click on a row as the list reports it: the row selected, then NM_CLICK to the dialog.
  static void ClickRow(int row)
  {
    HWND list = Item(IDC_HF_FILES);
    LVITEMW state{};
    // Only the bits in the mask are changed, so the row's other state bits stay as they were.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    // Setting the state by message produces no NM_CLICK, so the notification is sent by hand. It
    // follows the selection, as the dialog would find the row already selected after a real click.
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = IDC_HF_FILES;
    click.hdr.code = NM_CLICK;
    click.iItem = row;
    ::SendMessageW(::GetActiveWindow(), WM_NOTIFY, IDC_HF_FILES, reinterpret_cast<LPARAM>(&click));
  }
  static void ClickHeader(int column)
  {
    NMLISTVIEW click{};
    click.hdr.hwndFrom = Item(IDC_HF_FILES);
    click.hdr.idFrom = IDC_HF_FILES;
    click.hdr.code = LVN_COLUMNCLICK;
    // A column click belongs to no row, which the list control reports as -1; the column is in
    // iSubItem.
    click.iItem = -1;
    click.iSubItem = column;
    ::SendMessageW(::GetActiveWindow(), WM_NOTIFY, IDC_HF_FILES, reinterpret_cast<LPARAM>(&click));
  }
  // SendMessage returns after the command has been handled, so the next line of a step sees its
  // effect.
  static void Press(int id) { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
  static void Cancel() { Press(IDC_HF_CANCEL); }
  static void SelectKind(int kind)
  {
    // CB_SETCURSEL does not notify the parent, so without the CBN_SELCHANGE sent after it the
    // dialog would not learn of the new kind.
    HWND combo = Item(IDC_HF_KIND);
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(kind), 0);
    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDC_HF_KIND, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
  }

  fs::path device;
  // Each dialog is given a pointer to this link, so it has to outlive them; as a fixture member it
  // does.
  CLinkCE link;
};

TEST_F(FrellonFilesDlgTest, ListsTheFourFoldersInTheirOrderAndOnlyTheChosenKind)
{
  // The files are put in the reverse of the expected folder order, so a listing by time of
  // creation would not pass.
  Put(kSystem, "e.tn3", 10);
  Put(kStorage, "d.tn3", 10);
  Put(kCard, "b.tn3", 3072);
  // Lies in the same folder as b.tn3 but is of another kind, so it must be missing from the rows.
  Put(kCard, "c.pt3", 10);
  Put(kMain, "a.tn3", 1536);
  // The extension is in capitals while the files use small letters: the kind has to be found
  // without regard to case.
  AnsweredFrellonFilesDlg dialog(&link, L".TN3", nullptr);
  std::vector<std::wstring> names, sizes, kindText;
  bool kindsEnabled = true;
  int kinds = 0;
  // The widgets exist only while the dialog runs, so the step copies their texts out and the
  // checks follow after it.
  Run(dialog, {[&] {
                 names = Names();
                 for (int row = 0; row < Rows(); ++row)
                   sizes.push_back(Cell(row, 1));
                 kindText = {Text(Item(IDC_HF_KIND))};
                 kindsEnabled = ::IsWindowEnabled(Item(IDC_HF_KIND)) != FALSE;
                 kinds = static_cast<int>(::SendMessageW(Item(IDC_HF_KIND), CB_GETCOUNT, 0, 0));
                 EXPECT_EQ(Text(Item(IDC_HF_OPEN)), L"Open");
                 Cancel();
               }});
  EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b", L"d", L"e"}));
  // 1536 / 1024 = 1.5 and 3072 / 1024 = 3.0; the two files of 10 bytes round down to 0.0.
  EXPECT_EQ(sizes, (std::vector<std::wstring>{L"1.5", L"3.0", L"0.0", L"0.0"}));
  EXPECT_EQ(kinds, CFrellonFilesDlg::kDesignKindCount) << "the design-file kinds only";
  EXPECT_FALSE(kindsEnabled) << "a kind fixed by the caller cannot be changed";
  EXPECT_EQ(kindText, (std::vector<std::wstring>{L"3D TIN surface files (*.TN3)"}));
  // The device listing holds full device paths in listing order.
  const std::vector<CE_FIND_DATA>& listing = CFrellonFilesDlg::DeviceListing();
  // Checked fatally because the four entries are then read by index.
  ASSERT_EQ(listing.size(), 4u);
  EXPECT_STREQ(listing[0].cFileName, L"\\halvex\\orvan\\a.tn3");
  EXPECT_STREQ(listing[1].cFileName, L"\\CF Card\\halvex\\orvan\\b.tn3");
  EXPECT_STREQ(listing[2].cFileName, L"\\Storage Card\\halvex\\orvan\\d.tn3");
  EXPECT_STREQ(listing[3].cFileName, L"\\SYSTEMCF\\HALVEX\\ORVAN\\e.tn3");
  EXPECT_TRUE(dialog.messages.empty());
}

TEST_F(FrellonFilesDlgTest, AnOpenKindListsAgainWhenAnotherIsPicked)
{
  Put(kStorage, "only.pl3", 10);
  Put(kMain, "site.qj3", 10);
  // An empty extension fixes no kind, so the box stays enabled and starts at the projects.
  AnsweredFrellonFilesDlg dialog(&link, L"", nullptr);
  std::vector<std::wstring> first, planes;
  Run(dialog, {[&] {
                 EXPECT_TRUE(::IsWindowEnabled(Item(IDC_HF_KIND)));
                 first = Names();
                 // Replaces the list with the planes; the names of the first kind must be read
                 // before this.
                 SelectKind(CFrellonFilesDlg::kPlane);
               },
               [&] {
                 planes = Names();
                 Cancel();
               }});
  EXPECT_EQ(first, (std::vector<std::wstring>{L"site"})) << "the first kind, projects, without an extension";
  // The three other device folders give no match here, which must not stop the storage card's file
  // from being listed.
  EXPECT_EQ(planes, (std::vector<std::wstring>{L"only"})) << "a kind with files only on the storage card";
}

TEST_F(FrellonFilesDlgTest, TwinNamesGiveTwoRowsAndTheClickedRowsPathIsChosen)
{
  Put(kMain, "site1.rd3", 10);
  // The same name as in the main folder; the main folder is listed first, so this file becomes row
  // 1.
  Put(kStorage, "site1.rd3", 20);
  AnsweredFrellonFilesDlg dialog(&link, L".rd3", nullptr);
  std::vector<std::wstring> names;
  std::wstring typed;
  const int result = Run(dialog, {[&] {
                                    names = Names();
                                    // The dialog must survive this press, as the next step still
                                    // works in it.
                                    Press(IDC_HF_OPEN); // nothing marked: nothing happens
                                  },
                                  [&] {
                                    ClickRow(1);
                                    typed = Text(Item(IDC_HF_NAME));
                                    Press(IDC_HF_OPEN);
                                  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"site1", L"site1"}));
  // Both rows put the same text in the name field, so the field alone cannot tell which file was
  // meant.
  EXPECT_EQ(typed, L"site1");
  // The path has to come from the clicked row's record; a lookup by name would find the main
  // folder's twin first.
  EXPECT_EQ(std::wstring(dialog.ChosenPath().GetString()), L"\\Storage Card\\halvex\\orvan\\site1.rd3");
}

// The machine-file command asks for its files with a dot text followed by ".mx3": each way of
// writing the extension fixes the machine kind, which lists the machine files of the four folders
// and nothing else, and whose row opens its own device path.
TEST_F(FrellonFilesDlgTest, AMachineFilePatternListsOnlyMachineFiles)
{
  Put(kMain, "dozer.mx3", 2048);
  // The extension in capitals must match the kind too, and the chosen path must keep the spelling
  // found on the device.
  Put(kCard, "grader.MX3", 10);
  Put(kMain, "site.qj3", 10);
  Put(kStorage, "dozer.tn3", 10);
  // Two dots, one dot in capitals and no dot must lead to the same kind, list and chosen path.
  for (const wchar_t* pattern : {L"..mx3", L".MX3", L"mx3"}) {
    SCOPED_TRACE(std::string(CStringA(pattern).GetString()));
    AnsweredFrellonFilesDlg dialog(&link, pattern, nullptr);
    std::vector<std::wstring> names, entries;
    std::wstring kindText, size;
    bool kindsEnabled = true;
    const int result = Run(dialog, {[&] {
                                      names = Names();
                                      size = Cell(0, 1);
                                      kindText = Text(Item(IDC_HF_KIND));
                                      kindsEnabled = ::IsWindowEnabled(Item(IDC_HF_KIND)) != FALSE;
                                      HWND combo = Item(IDC_HF_KIND);
                                      const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
                                      for (int i = 0; i < count; ++i) {
                                        // CB_GETLBTEXT is given no buffer length, so this array
                                        // has to be large enough for the longest entry and its
                                        // terminator.
                                        wchar_t text[100] = {};
                                        ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                                       reinterpret_cast<LPARAM>(text));
                                        entries.emplace_back(text);
                                      }
                                      // Row 1 is the card's grader, since the main folder's dozer
                                      // is listed before it.
                                      ClickRow(1);
                                      Press(IDC_HF_OPEN);
                                    }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"dozer", L"grader"}));
    EXPECT_EQ(size, L"2.0");
    EXPECT_EQ(kindText, L"Machine files (*.mx3)");
    EXPECT_FALSE(kindsEnabled);
    // The seven design kinds and the machine kind make eight entries. The other dialogs of this
    // test file that fix a design kind do not show the extra entry.
    ASSERT_EQ(entries.size(), static_cast<size_t>(CFrellonFilesDlg::kDesignKindCount) + 1);
    EXPECT_EQ(entries.back(), L"Machine files (*.mx3)") << "after the seven design-file kinds";
    EXPECT_EQ(std::wstring(dialog.ChosenPath().GetString()), L"\\CF Card\\halvex\\orvan\\grader.MX3");
    EXPECT_TRUE(dialog.messages.empty());
  }
  EXPECT_EQ(CFrellonFilesDlg::KindExtension(CFrellonFilesDlg::kMachine), L".mx3");
}

TEST_F(FrellonFilesDlgTest, SortsByNameExactSizeAndTimeAndKeepsTheClickedFile)
{
  // Displayed sizes "10.0", "2.0", "1.0", "1.0": the text order and the shown values would both
  // sort wrongly; the byte counts do not.
  Put(kMain, "alpha.tn3", 10240);
  Put(kMain, "bravo.tn3", 2048);
  Put(kMain, "charlie.tn3", 1050);
  // 1050 and 1025 bytes both show as 1.0, so only the byte counts can place delta before charlie.
  Put(kMain, "delta.tn3", 1025);
  AnsweredFrellonFilesDlg dialog(&link, L".tn3", nullptr);
  std::vector<std::wstring> byName, bySize, bySizeDown, byTime;
  int selectedAfter = -1;
  Run(dialog, {[&] {
                 // The device's times, set so that the low halves alone would order them wrongly.
                 for (CE_FIND_DATA& record : CFrellonFilesDlg::DeviceListing()) {
                   // The records are changed in the shared listing while the dialog is up; the
                   // sorts read them from there, so no new listing is needed.
                   const std::wstring path = record.cFileName;
                   const bool alpha = path.find(L"alpha") != std::wstring::npos;
                   const bool bravo = path.find(L"bravo") != std::wstring::npos;
                   const bool charlie = path.find(L"charlie") != std::wstring::npos;
                   // High and low halves: alpha 0 and 0xFFFFFFFF, delta 1 and 4, charlie 1 and 5,
                   // bravo 2 and 0. The high half decides first, which gives alpha, delta,
                   // charlie, bravo. The low halves alone would put bravo first and alpha last.
                   record.ftCreationTime.dwHighDateTime = alpha ? 0 : bravo ? 2 : charlie ? 1 : 1;
                   record.ftCreationTime.dwLowDateTime = alpha ? 0xFFFFFFFFu : bravo ? 0 : charlie ? 5 : 4;
                 }
                 ClickHeader(0);
                 byName = Names();
                 // Row 2 is charlie only in the name order just made, so this click has to follow
                 // the sort by name.
                 ClickRow(2); // charlie
                 ClickHeader(1);
                 bySize = Names();
                 // Read before the next click: the reversed order puts charlie back at row 2,
                 // where an unmoved selection would look right as well.
                 selectedAfter = SelectedRow();
                 // A second click on the same column reverses it; the click on another column
                 // below starts ascending again.
                 ClickHeader(1);
                 bySizeDown = Names();
                 ClickHeader(2);
                 byTime = Names();
                 Cancel();
               }});
  EXPECT_EQ(byName, (std::vector<std::wstring>{L"alpha", L"bravo", L"charlie", L"delta"}));
  EXPECT_EQ(bySize, (std::vector<std::wstring>{L"delta", L"charlie", L"bravo", L"alpha"}));
  // By size delta (1025) is row 0 and charlie (1050) row 1, so the selection has moved from 2 to 1
  // with its file.
  EXPECT_EQ(selectedAfter, 1) << "the clicked file is selected again after the sort";
  EXPECT_EQ(bySizeDown, (std::vector<std::wstring>{L"alpha", L"bravo", L"charlie", L"delta"}));
  EXPECT_EQ(byTime, (std::vector<std::wstring>{L"alpha", L"delta", L"charlie", L"bravo"}));
}

TEST_F(FrellonFilesDlgTest, NoFolderAnsweringIsToldAndLeavesTheListEmpty)
{
  ::unsetenv("VELMORA_HANDHELD_FOLDER"); // no device: every folder fails
  // Three leftover records stand in the listing beforehand; a listing that fails must clear them
  // rather than show them.
  CFrellonFilesDlg::DeviceListing().resize(3);
  AnsweredFrellonFilesDlg dialog(&link, L".tn3", nullptr);
  int rows = -1;
  Run(dialog, {[&] {
                 rows = Rows();
                 Cancel();
               }});
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(CFrellonFilesDlg::DeviceListing().empty());
  // Four folders fail, but the user is told once.
  ASSERT_EQ(dialog.messages.size(), 1u);
  EXPECT_EQ(dialog.messages[0], L"Failed to retrieve file listing from Frellon !");
  EXPECT_EQ(dialog.types[0], UINT(MB_ICONSTOP));
}

// Saving the control project "site1": the folders that exist on the device decide where the file
// lands, tried card first, then the main folder, the storage card and the system card.
TEST_F(FrellonFilesDlgTest, SavingTriesTheFoldersCardFirstUntilOneTakesTheFile)
{
  // One state of the device and the folder the save should end in.
  struct Case {
    std::vector<const char*> folders; // those that exist on the device
    const char* landing;              // where the file goes; null: nowhere
  };
  const Case cases[] = {
      {{kMain, kCard, kStorage, kSystem}, kCard},
      {{kMain, kStorage, kSystem}, kMain},
      {{kStorage, kSystem}, kStorage},
      {{kSystem}, kSystem},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    // A null landing cannot be passed on as text, so the trace names that case itself.
    SCOPED_TRACE(c.landing ? c.landing : "nowhere");
    // Wiped for each case, otherwise a folder or a site1.gc3 from the case before would change
    // where the file lands.
    fs::remove_all(device);
    fs::create_directories(device);
    for (const char* folder : c.folders)
      fs::create_directories(device / folder);
    // Declared before the project that receives its address, so it is destroyed after it. The
    // project needs it to be written.
    jp_Calvoro::CStdTransform transform;
    CProject project(&transform);
    project.SetName(L"control");
    AnsweredFrellonFilesDlg dialog(&link, &project);
    std::wstring offered, button;
    bool kindsEnabled = true;
    const int result = Run(dialog, {[&] {
                                      offered = Text(Item(IDC_HF_NAME));
                                      button = Text(Item(IDC_HF_OPEN));
                                      kindsEnabled = ::IsWindowEnabled(Item(IDC_HF_KIND)) != FALSE;
                                      ::SetWindowTextW(Item(IDC_HF_NAME), L"site1");
                                      Press(IDC_HF_OPEN);
                                    },
                                    [&] {
                                      // After a successful save the dialog is gone and the field
                                      // is not found. Only in the case without folders does this
                                      // step have something to cancel.
                                      if (::GetDlgItem(::GetActiveWindow(), IDC_HF_NAME))
                                        Cancel(); // still open after the failure
                                    }});
    EXPECT_EQ(offered, L"control");
    EXPECT_EQ(button, L"Save");
    EXPECT_FALSE(kindsEnabled);
    // The save goes through this fixed name first; the typed name is used on the device, where the
    // copy becomes site1.gc3.
    const fs::path temporary = TempFile("~1.gc3");
    ASSERT_TRUE(fs::exists(temporary)) << "the written file stays in the temporary folder";
    // The typed name replaces "control" in the project, and this holds in the case where no folder
    // took the file as well.
    EXPECT_EQ(project.Name(), CString(L"site1"));
    for (const char* folder : {kMain, kCard, kStorage, kSystem}) {
      // Compared as strings, because comparing the two char pointers would compare addresses.
      const bool expected = c.landing && std::string(folder) == c.landing;
      EXPECT_EQ(fs::exists(device / folder / "site1.gc3"), expected) << folder;
      if (expected) {
        // Compared byte for byte with the temporary file, so a copy that was cut short fails here.
        EXPECT_EQ(Read(device / folder / "site1.gc3"), Read(temporary));
      }
    }
    if (c.landing) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(dialog.messages.empty());
    } else {
      EXPECT_EQ(result, IDCANCEL) << "a save no folder took does not end as a success";
      EXPECT_EQ(dialog.messages, (std::vector<std::wstring>{L"Failed to save file to Frellon !"}));
    }
  }
}

TEST_F(FrellonFilesDlgTest, AnExistingFileIsOverwrittenOnlyWhenTheUserAgrees)
{
  // Both folders hold the file, so a save that went on past the card would show itself by a second
  // question or a changed main file.
  Put(kCard, "site1.gc3", 5);
  Put(kMain, "site1.gc3", 5);
  const std::string old = Read(device / kCard / "site1.gc3");
  struct Case {
    std::vector<int> answers;
    int result;
    bool cardReplaced;
    // How many message boxes are expected; one in both cases, since the answer at the card settles
    // the matter.
    std::size_t questions;
  };
  // Cancel at the first folder ends the save with the dialog open; OK copies into the card.
  const Case cases[] = {{{IDCANCEL}, IDCANCEL, false, 1}, {{IDOK}, IDOK, true, 1}};
  for (const Case& c : cases) {
    jp_Calvoro::CStdTransform transform;
    CProject project(&transform);
    AnsweredFrellonFilesDlg dialog(&link, &project);
    dialog.answers = c.answers;
    std::wstring typedAfter;
    const int result = Run(dialog, {[&] {
                                      ::SetWindowTextW(Item(IDC_HF_NAME), L"site1");
                                      Press(IDC_HF_OPEN);
                                    },
                                    [&] {
                                      // Present only after Cancel; OK has ended the dialog, and
                                      // typedAfter then stays empty and is not checked.
                                      if (::GetDlgItem(::GetActiveWindow(), IDC_HF_NAME)) {
                                        typedAfter = Text(Item(IDC_HF_NAME));
                                        Cancel();
                                      }
                                    }});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dialog.messages.size(), c.questions);
    if (!dialog.messages.empty()) {
      EXPECT_EQ(dialog.messages[0], L"File exists ! Overwrite existing Frellon file ?");
      EXPECT_EQ(dialog.types[0], UINT(MB_OKCANCEL | MB_ICONQUESTION));
    }
    // The old content is five letters x, which the written project differs from.
    EXPECT_EQ(Read(device / kCard / "site1.gc3") != old, c.cardReplaced);
    EXPECT_EQ(Read(device / kMain / "site1.gc3"), old) << "the main folder is not tried after a success";
    if (!c.cardReplaced) {
      EXPECT_EQ(typedAfter, L"site1") << "Cancel keeps the typed name";
    }
  }
}

TEST_F(FrellonFilesDlgTest, AnEmptyNameIsRefusedAndNothingIsWritten)
{
  fs::create_directories(device / kCard);
  // No transformation is given, as the empty name has to stop the save before the project is
  // written.
  CProject project;
  AnsweredFrellonFilesDlg dialog(&link, &project);
  bool stillOpen = false;
  const int result = Run(dialog, {[&] {
                                    ::SetWindowTextW(Item(IDC_HF_NAME), L"");
                                    Press(IDC_HF_OPEN);
                                  },
                                  [&] {
                                    // Shows that the refusal left the dialog up; the result
                                    // IDCANCEL comes from the Cancel that follows.
                                    stillOpen = ::GetDlgItem(::GetActiveWindow(), IDC_HF_NAME) != nullptr;
                                    Cancel();
                                  }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(dialog.messages, (std::vector<std::wstring>{L"Please enter a file name !"}));
  EXPECT_EQ(dialog.types, (std::vector<UINT>{MB_ICONSTOP}));
  // Relies on the temporary folder holding no ~1.gc3 when the test starts.
  EXPECT_FALSE(fs::exists(TempFile("~1.gc3")));
  // The card folder is created beforehand so that a copy would have had a place to go.
  EXPECT_TRUE(fs::is_empty(device / kCard));
}

} // namespace frellon_files_test

namespace frellon_files_test {

// An object that cannot be written must not let an older temporary file reach the device.
TEST_F(FrellonFilesDlgTest, AnObjectThatCannotBeWrittenIsToldAndNothingIsCopied)
{
  fs::create_directories(device / kCard);
  // Planted under the very name the save writes to. If the failed write were ignored, this text
  // would be copied to the card as site1.gc3.
  std::ofstream(TempFile("~1.gc3")) << "an earlier save";
  CProject project; // without a transformation it does not write
  AnsweredFrellonFilesDlg dialog(&link, &project);
  bool stillOpen = false;
  const int result = Run(dialog, {[&] {
                                    ::SetWindowTextW(Item(IDC_HF_NAME), L"site1");
                                    Press(IDC_HF_OPEN);
                                  },
                                  [&] {
                                    stillOpen = ::GetDlgItem(::GetActiveWindow(), IDC_HF_NAME) != nullptr;
                                    Cancel();
                                  }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(stillOpen);
  // The same text as when no folder takes the file. No overwrite question comes before it, so the
  // save ends before the device is tried.
  EXPECT_EQ(dialog.messages, (std::vector<std::wstring>{L"Failed to save file to Frellon !"}));
  // The card folder exists and could have taken the file, so its emptiness shows that the failed
  // write stopped the copy.
  EXPECT_TRUE(fs::is_empty(device / kCard));
}

} // namespace frellon_files_test
