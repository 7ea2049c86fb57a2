// The custom format page and the text-file transfer pages in their wizard on a headless screen:
// the formats listed from a private folder, created, edited and deleted; points and control
// points imported from and exported to text files by the format's conversion thread, the page
// answering the loader's elevation question and ending the wizard only at the conversion's end.
#include "velmora/dialogs/CustomTextFormatDlg.h"
#include "velmora/dialogs/ExportPT3PointsDlg.h"
#include "velmora/dialogs/ImportPT3PointsDlg.h"

#include "morvath/RedUruvoformation.h"
#include "morvath/StdTransform.h"
#include "platform/base/Process.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "testsupport/WaitFor.h"
#include "velmora/AppSettings.h"
#include "velmora/resources/TextTransfersResource.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "velmora/tests/site/SitePageTestSupport.h"
#include "wendlo/3rdPartyFormat.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace platform::gui {
// SetUp calls this before a wizard opens, so the sheets and pages find an 800 by 600 screen to be
// created on.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using velmora::test::PumpPages;

// Compared with the recorded message boxes as a whole string, so the blank before the exclamation
// mark counts too.
constexpr const wchar_t* kNoFormats = L"No custom formats defined !";
constexpr const wchar_t* kNoPoints =
    L"No points imported ! Check text file and ensure it matches the custom format definition.";

// Lays out one column's description as 13 packed bytes: the width in bytes 0 to 3, the delimiter
// in byte 8, the precision in bytes 9 to 12, and the rest left zero. The precision starts at an
// odd offset, so both numbers go in with memcpy, not through a cast pointer. Item(6, '\0', 3)
// therefore has 6 in its first four bytes and 3 in its last four.
std::string Item(std::int32_t width, char delimiter, std::int32_t precision)
{
  std::string out(13, '\0');
  std::memcpy(out.data(), &width, 4);
  out[8] = delimiter;
  std::memcpy(out.data() + 9, &precision, 4);
  return out;
}

// A comma-separated format: name, northing, easting, elevation (and the layer when asked).
void MakeCsv(C3rdPartyFormat& f, const wchar_t* name, bool withLayer = false)
{
  f.SetName(name);
  f.SetExtension(L"csv");
  // The order of the kinds is the order of the columns in a line. Each Item is a temporary string
  // that lives until the end of its statement, so the pointer from data() is good during the
  // AddNEZLineItem call and no longer.
  for (const WORD kind : {party3_ItemName, party3_ItemNorthing, party3_ItemEasting, party3_ItemElevation})
    f.AddNEZLineItem(kind, Item(C3rdPartyFormat::kDelimited, ',', 3).data());
  if (withLayer)
    f.AddNEZLineItem(party3_ItemLayer, Item(C3rdPartyFormat::kDelimited, ',', 0).data());
}

// Reads in binary, so that the carriage returns count when two files are compared. A file that
// does not open gives an empty string, not an error, which then fails against a non-empty expected
// text.
std::string ReadAll(const fs::path& p)
{
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of n points P1..Pn at (i, 2i, 10 + i).
std::string PointLines(int n)
{
  // For i = 3 the line is "P3,3.000,6.000,13.000" and a line end, with no comma after the last
  // column. An n of 0 gives an empty text, which lets a bad line be the first of its file.
  std::string text;
  for (int i = 1; i <= n; ++i)
    text += "P" + std::to_string(i) + "," + std::to_string(i) + ".000," + std::to_string(2 * i) + ".000," +
            std::to_string(10 + i) + ".000\r\n";
  return text;
}

// Stands in for the format editor: the test's edit function changes the format and returns the
// button pressed. While no function is set, editing counts as cancelled.
class ScriptedFormats : public CCustomTextFormatDlg {
public:
  using CCustomTextFormatDlg::CCustomTextFormatDlg;
  std::function<INT_PTR(C3rdPartyFormat&)> edit;
  std::vector<CString> editedNames; // the name each edited format came with

protected:
  INT_PTR EditFormat(C3rdPartyFormat& format) override
  {
    // Noted before edit runs, since edit may rename the format. A new format thus shows up here
    // with an empty name, an existing one with the name it had in its file.
    editedNames.push_back(format.Name());
    return edit ? edit(format) : IDCANCEL;
  }
};

// Answers the browse button with the path in browsed, so no file dialog opens. A test sets browsed
// first and then clicks IDC_TT_BROWSE.
class ImportPage : public CImportPT3PointsDlg {
public:
  using CImportPT3PointsDlg::CImportPT3PointsDlg;
  CString browsed;

protected:
  CString BrowseSource() override { return browsed; }
};

class ImportControlsPage : public CImportGC3PointsDlg {
public:
  using CImportGC3PointsDlg::CImportGC3PointsDlg;
  CString browsed;

protected:
  CString BrowseSource() override { return browsed; }
};

// Besides the browse answer, this page keeps the command lines that would start the viewer.
// Returning true tells the page that the viewer has started, though no program runs.
class ExportPointsPage : public CExportPT3PointsDlg {
public:
  using CExportPT3PointsDlg::CExportPT3PointsDlg;
  CString browsed;
  CString viewerChosen; // what "Viewer..." answers
  std::vector<CString> viewers;

protected:
  CString BrowseTarget() override { return browsed; }
  CString BrowseViewer() override { return viewerChosen; }
  bool RunViewer(const CString& line) override
  {
    viewers.push_back(line);
    return true;
  }
};

// The control point tests do not look at the viewer, so its start is just reported as done.
class ExportControlsPage : public CExportGC3PointsDlg {
public:
  using CExportGC3PointsDlg::CExportGC3PointsDlg;
  CString browsed;

protected:
  CString BrowseTarget() override { return browsed; }
  bool RunViewer(const CString&) override { return true; }
};

// The two-page wizard, modeless on the headless screen.
template <class Page> struct Wizard {
  // The constructor has a template parameter of its own because the point pages work on a CQJ3File
  // and the control point pages on a CProject.
  template <class Data>
  Wizard(C3rdPartyFormat& current, const fs::path& folder, Data* data, CAppSettings* settings)
      : formats(&current, &sheet), transfer(&current, &sheet, data, settings, nullptr)
  {
    formats.SetFolder(CString(folder.wstring().c_str()));
    transfer.SetEndDelay(0);
    transfer.SetSurface(nullptr);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.SetWizardMode();
    // The order of these calls gives the page indices: the format page is 0 and the transfer page
    // is 1, which Next and the tests rely on.
    sheet.AddPage(&formats);
    sheet.AddPage(&transfer);
  }
  // Some tests leave the wizard open after a refusal, so the window may still be there. Messages
  // are handled once more after it is destroyed and while the page objects still exist, so that
  // nothing left in the queue reaches a page that is gone.
  ~Wizard()
  {
    if (sheet.m_hWnd)
      sheet.DestroyWindow();
    PumpPages();
  }
  bool Open()
  {
    if (!sheet.Create())
      return false;
    PumpPages();
    return true;
  }
  // The result tells whether the transfer page is now showing. It is false when the format page
  // refuses to be left, as it does with an empty list.
  bool Next()
  {
    sheet.PressButton(PSBTN_NEXT);
    PumpPages();
    return sheet.GetActiveIndex() == 1;
  }
  // Sends the page the notification that a clicked button sends, without touching the button
  // itself. So it does not change a check mark, and a disabled button does not stop it: callers
  // set the check state beforehand and test Enabled separately.
  void Click(CWnd& page, int id)
  {
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
    PumpPages();
  }
  // Click leaves the check marks alone, so the three buttons are set by hand first, one on and two
  // off. The notification comes last, when the page can read the new choice from the buttons.
  void Radio(int id)
  {
    for (int r : {IDC_TT_NEW_LAYER, IDC_TT_EXISTING_LAYER, IDC_TT_LAYER_FROM_LINE})
      ::SendDlgItemMessageW(transfer.m_hWnd, r, BM_SETCHECK, r == id ? BST_CHECKED : BST_UNCHECKED, 0);
    Click(transfer, id);
  }
  void Type(int id, const wchar_t* text)
  {
    transfer.SetDlgItemText(id, text);
    PumpPages();
  }
  bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(transfer.m_hWnd, id)) != FALSE; }
  // Returns when the waiting messages are handled, which may be well before a conversion is done.
  // A refusal can be checked right after it; a result needs WaitForEnd first.
  void Finish()
  {
    sheet.PressButton(PSBTN_FINISH);
    PumpPages();
  }
  // A modeless property sheet keeps its window after Finish or Cancel, until its owner destroys
  // it. A null current page is the sheet's sign that it is done, so looking at m_hWnd alone would
  // miss the end.
  bool Ended() { return !sheet.m_hWnd || ::SendMessageW(sheet.m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) == 0; }
  // Handles messages until the wizard has ended (false when it did not within the time).
  bool WaitForEnd()
  {
    // The conversion runs in a thread of its own and reports by messages to the page. The
    // condition itself must therefore handle messages: a plain wait would hold up the very thread
    // that has to see the end.
    return testsupport::WaitFor(
        [&] {
          PumpPages();
          return Ended();
        },
        20s);
  }
  // Handles messages until the page's conversion no longer runs.
  bool WaitUntilIdle()
  {
    // Also true at once when the import was refused and nothing ever ran, so it suits a test whose
    // rows end either way.
    return testsupport::WaitFor(
        [&] {
          PumpPages();
          return !transfer.Running();
        },
        20s);
  }
  // The sheet gives a positive result for Finish and 0 for Cancel. It answers while its window
  // exists, so this is asked after the end and before the Wizard object goes.
  bool FinishedWithFinish() { return sheet.m_hWnd && ::SendMessageW(sheet.m_hWnd, PSM_GETRESULT, 0, 0) > 0; }

  // Declared before the pages: it is constructed before them, as they take its address, and
  // destroyed after them.
  CPropertySheet sheet;
  ScriptedFormats formats;
  Page transfer;
};

// Every test gets a fresh fixture, so the project, the current format and the settings start new
// each time. Within one test the rows of a table share them, which is why loops clear boxes and
// make new layer names or projects of their own.
class TextTransfers : public velmora::test::DocFixture {
protected:
  void SetUp() override
  {
    // Must come first, as the folders below are made inside Folder().
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    formats = Folder() / "formats";
    fs::create_directories(formats);
    texts = Folder() / "texts";
    fs::create_directories(texts);
    settings.textFileDir = Wide(texts);
    settings.textFileEditor = L"";
    settings.textFileEditorActive = false;
    // Records each message box instead of showing it, since a modal box would wait for a user who
    // is not there. The low four bits of the type hold the set of buttons: a question with an
    // icon, MB_YESNO | MB_ICONQUESTION, is 0x24, and masking leaves 4, which is MB_YESNO. Such a
    // box gets the test's answer, all others get OK.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      boxes.emplace_back(text ? text : L"");
      if ((type & 0xF) == MB_YESNO)
        return answer;
      return IDOK;
    });
  }
  void TearDown() override { DocFixture::TearDown(); }

  // Writes a format file named after the format into the formats folder; its path.
  fs::path Publish(C3rdPartyFormat& f, const std::wstring& fileName)
  {
    const fs::path p = formats / fileName;
    // A failed write is reported with EXPECT, since the ASSERT macros return without a value and
    // cannot stand in a function that returns a path.
    party3_Error error = party3_NoError;
    EXPECT_TRUE(f.Write(p.wstring().c_str(), &error));
    return p;
  }
  fs::path PublishCsv(const wchar_t* name, bool withLayer = false)
  {
    C3rdPartyFormat f;
    MakeCsv(f, name, withLayer);
    return Publish(f, std::wstring(name) + L".FD3");
  }
  fs::path Text(const std::string& name, const std::string& content)
  {
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // its path is returned. Binary mode keeps the line ends as given, and a file of the same name
    // is replaced.
    std::ofstream(texts / name, std::ios::binary) << content;
    return texts / name;
  }
  int Count(const std::wstring& text) const
  {
    int n = 0;
    for (const std::wstring& b : boxes)
      n += b == text ? 1 : 0;
    return n;
  }
  // Compares with case and blanks as they are, so it finds exactly the name the project stored.
  // 0xFFFF stands for no such layer.
  std::uint16_t LayerNamed(const wchar_t* name) const
  {
    for (std::uint16_t i = 0; i < project.NumberOfLayers(); ++i)
      if (CString(project.LayerName(i)) == name)
        return i;
    return 0xFFFF;
  }

  // What a point import into a new layer came to.
  struct Imported {
    bool ended = false;    // the wizard ended by itself
    bool finished = false; // with Finish
    int progress = -1;     // the progress bar's position at the end
  };
  // Runs a whole import with the page's preset choice of a new layer. If a page does not open, the
  // result keeps its defaults, so ended is false and progress is -1. The wizard is destroyed on
  // return, which is why its results are copied out before that.
  Imported ImportIntoNewLayer(const fs::path& file, const wchar_t* layerName)
  {
    Imported out;
    Wizard<ImportPage> wizard(current, formats, &project, &settings);
    if (!wizard.Open() || !wizard.Next())
      return out;
    wizard.transfer.browsed = Wide(file);
    wizard.Click(wizard.transfer, IDC_TT_BROWSE);
    wizard.Type(IDC_TT_LAYER_NAME, layerName);
    wizard.Finish();
    out.ended = wizard.WaitForEnd();
    out.finished = wizard.FinishedWithFinish();
    out.progress = wizard.transfer.ProgressPosition();
    return out;
  }
  // A scratch project named Site with the one point Q at (1, 2, 3).
  static void OnePoint(CQJ3File& scratch)
  {
    // The name matters to the exports: the page offers the project's name with the format's
    // extension, here "Site.csv".
    scratch.SetName(L"Site");
    const std::uint16_t layer = scratch.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    CGeoPoint at(1, 2, 3);
    scratch.AddPointBasic(L"Q", L"", at, layer, qjfile_PtGrid, 0, 6);
  }

  fs::path formats, texts;
  CAppSettings settings;
  std::vector<std::wstring> boxes;
  int answer = IDYES;
  C3rdPartyFormat current;
  CQJ3File project;
};

std::vector<CString> Entries(CListBox& list)
{
  std::vector<CString> out;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    out.push_back(text);
  }
  return out;
}

// The wizard must be open: the list is looked up as a child of the page's window, which does not
// exist before that.
CListBox& ListOf(CCustomTextFormatDlg& page)
{
  return *static_cast<CListBox*>(page.GetDlgItem(IDC_TT_FORMATS));
}

} // namespace

// ----- The format page -----------------------------------------------------------------------------

TEST_F(TextTransfers, AnEmptyFolderListsNothingAndNextStaysWithItsMessage)
{
  Wizard<ImportPage> wizard(current, formats, &project, &settings);
  ASSERT_TRUE(wizard.Open());
  EXPECT_TRUE(Entries(ListOf(wizard.formats)).empty());
  // The sheet shows the title of its active page, so this has to be read before Next is pressed.
  CString title;
  wizard.sheet.GetWindowText(title);
  EXPECT_EQ(title, CString(L"Select custom format..."));
  EXPECT_FALSE(wizard.Next());
  EXPECT_EQ(Count(kNoFormats), 1);
  EXPECT_EQ(wizard.sheet.GetActiveIndex(), 0);
}

TEST_F(TextTransfers, OnlyReadableFormatFilesAreListedAndTheCurrentOneIsSelected)
{
  PublishCsv(L"Alpha");
  const fs::path beta = PublishCsv(L"Beta");
  // A file of another name than its format is listed by the format's name.
  C3rdPartyFormat renamed;
  MakeCsv(renamed, L"Gamma");
  Publish(renamed, L"OtherFile.FD3");
  // Two files that must stay off the list for different reasons: the first has the right extension
  // but does not read as a format, the second has the wrong extension.
  std::ofstream(formats / "Broken.FD3", std::ios::binary) << "not a format";
  std::ofstream(formats / "Alpha.txt", std::ios::binary) << "not listed";
  // The current format is Beta's file as the page names it (the folder, a backslash, the file).
  party3_Error error = party3_NoError;
  ASSERT_TRUE(current.Read((Wide(formats) + L"\\" + beta.filename().wstring().c_str()).GetString(), &error));
  Wizard<ImportPage> wizard(current, formats, &project, &settings);
  ASSERT_TRUE(wizard.Open());
  std::vector<CString> names = Entries(ListOf(wizard.formats));
  // The order in which the page lists the files is not part of the test, so the names are sorted
  // before the comparison.
  std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
  EXPECT_EQ(names, (std::vector<CString>{L"Alpha", L"Beta", L"Gamma"}));
  const int selected = wizard.formats.SelectedEntry();
  ASSERT_GE(selected, 0);
  EXPECT_EQ(wizard.formats.EntryPaths()[static_cast<std::size_t>(selected)], current.FilePath());

  // Next loads the chosen entry into the current format.
  ListOf(wizard.formats).SetCurSel(static_cast<int>(
      std::find_if(wizard.formats.EntryPaths().begin(), wizard.formats.EntryPaths().end(),
                   [](const CString& p) { return p.Find(L"OtherFile") >= 0; }) -
      wizard.formats.EntryPaths().begin()));
  // Gamma has the four columns of MakeCsv without a layer, and its name comes from inside the
  // file, not from "OtherFile".
  EXPECT_TRUE(wizard.Next());
  EXPECT_EQ(current.Name(), CString(L"Gamma"));
  EXPECT_EQ(current.NumberOfNEZLineItems(), 4);
}

TEST_F(TextTransfers, DeletingTheCurrentFormatClearsItAndDeletingAnotherLeavesIt)
{
  // Alpha is the current format in each row. Deleting it clears the current format, deleting Beta
  // does not, and answering No keeps both the file and the current format.
  const struct {
    const wchar_t* deleted;
    int answer;
    bool currentCleared;
    bool fileGone;
  } cases[] = {
      {L"Alpha", IDYES, true, true},
      {L"Beta", IDYES, false, true},
      {L"Alpha", IDNO, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleted);
    boxes.clear();
    // An earlier row may have deleted one of the files, so both are written again, and Alpha is
    // read again to be the current format.
    PublishCsv(L"Alpha");
    PublishCsv(L"Beta");
    party3_Error error = party3_NoError;
    ASSERT_TRUE(current.Read((Wide(formats) + L"\\Alpha.FD3").GetString(), &error));
    answer = c.answer;
    Wizard<ImportPage> wizard(current, formats, &project, &settings);
    ASSERT_TRUE(wizard.Open());
    const auto& paths = wizard.formats.EntryPaths();
    const auto at = std::find_if(paths.begin(), paths.end(),
                                 [&](const CString& p) { return p.Find(CString(c.deleted) + L".FD3") >= 0; });
    ASSERT_NE(at, paths.end());
    // EntryPaths runs in the same order as the list box, so the position of a path is also the
    // index to select.
    ListOf(wizard.formats).SetCurSel(static_cast<int>(at - paths.begin()));
    wizard.Click(wizard.formats, IDC_TT_DELETE_FORMAT);
    EXPECT_EQ(Count(L"Confirm deletion of this format ?"), 1);
    EXPECT_EQ(!fs::exists(formats / (std::wstring(c.deleted) + L".FD3")), c.fileGone);
    EXPECT_EQ(current.Name().IsEmpty(), c.currentCleared);
    EXPECT_EQ(current.FilePath().IsEmpty(), c.currentCleared);
    EXPECT_EQ(ListOf(wizard.formats).GetCount(), c.fileGone ? 1 : 2);
  }
}

TEST_F(TextTransfers, ANewFormatIsWrittenUnderItsNameLoadedAndSelected)
{
  PublishCsv(L"Alpha");
  Wizard<ImportPage> wizard(current, formats, &project, &settings);
  wizard.formats.edit = [](C3rdPartyFormat& f) {
    MakeCsv(f, L"Survey");
    return IDOK;
  };
  ASSERT_TRUE(wizard.Open());
  wizard.Click(wizard.formats, IDC_TT_NEW_FORMAT);
  // The editor was opened once, with a format that had no name yet.
  ASSERT_EQ(wizard.formats.editedNames, (std::vector<CString>{L""}));
  EXPECT_TRUE(fs::exists(formats / "Survey.FD3"));
  EXPECT_EQ(current.Name(), CString(L"Survey"));
  const int selected = wizard.formats.SelectedEntry();
  ASSERT_GE(selected, 0);
  EXPECT_EQ(wizard.formats.EntryPaths()[static_cast<std::size_t>(selected)], current.FilePath());

  // A new format named like an existing one replaces its file; Cancel writes nothing.
  wizard.formats.edit = [](C3rdPartyFormat& f) {
    MakeCsv(f, L"Alpha");
    f.SetExtension(L"xyz");
    return IDOK;
  };
  wizard.Click(wizard.formats, IDC_TT_NEW_FORMAT);
  C3rdPartyFormat alpha;
  party3_Error error = party3_NoError;
  ASSERT_TRUE(alpha.Read((formats / "Alpha.FD3").wstring().c_str(), &error));
  // The published Alpha had the extension "csv", so reading "xyz" shows that its file was written
  // over.
  EXPECT_EQ(alpha.Extension(), CString(L"xyz"));
  wizard.formats.edit = [](C3rdPartyFormat& f) {
    MakeCsv(f, L"Cancelled");
    return IDCANCEL;
  };
  wizard.Click(wizard.formats, IDC_TT_NEW_FORMAT);
  EXPECT_FALSE(fs::exists(formats / "Cancelled.FD3"));
  // Alpha and Survey. The replaced Alpha is listed once, and the cancelled format is not listed at
  // all.
  EXPECT_EQ(ListOf(wizard.formats).GetCount(), 2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TextTransfers, AFormatThatCannotBeWrittenIsReportedAndNoFileLeavesTheFolder)
{
  Wizard<ImportPage> wizard(current, formats, &project, &settings);
  ASSERT_TRUE(wizard.Open());
  // Names that do not make a file name of their own inside the folder: separators of both kinds,
  // an empty name and "..". Taken literally, "../escaped" would put a file next to the formats
  // folder, and the check after the loop looks for it there.
  for (const wchar_t* name : {L"../escaped", L"a/b", L"a\\b", L"", L".."}) {
    SCOPED_TRACE(name);
    boxes.clear();
    wizard.formats.edit = [&](C3rdPartyFormat& f) {
      MakeCsv(f, name);
      return IDOK;
    };
    wizard.Click(wizard.formats, IDC_TT_NEW_FORMAT);
    EXPECT_EQ(Count(L"Could not write custom format file !"), 1);
    EXPECT_EQ(ListOf(wizard.formats).GetCount(), 0);
  }
  EXPECT_FALSE(fs::exists(Folder() / "escaped.FD3"));
  EXPECT_FALSE(fs::exists(formats / "a"));
  EXPECT_TRUE(current.Name().IsEmpty());

  // A good name in a folder that cannot take the file.
  Wizard<ImportPage> missing(current, Folder() / "missing", &project, &settings);
  // This folder is never created, so the failure comes from the write and not from the name. The
  // same message is expected, and the current format must stay empty.
  missing.formats.edit = [](C3rdPartyFormat& f) {
    MakeCsv(f, L"Good");
    return IDOK;
  };
  ASSERT_TRUE(missing.Open());
  boxes.clear();
  missing.Click(missing.formats, IDC_TT_NEW_FORMAT);
  EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Could not write custom format file !"}));
  EXPECT_TRUE(current.Name().IsEmpty());
}

TEST_F(TextTransfers, AnEditedFormatGoesBackToItsOwnFileWhateverItsNewName)
{
  PublishCsv(L"Alpha");
  Wizard<ImportPage> wizard(current, formats, &project, &settings);
  // One of the four columns is removed along with the rename, so the three columns read back below
  // prove that the whole edit was stored and not just the name.
  wizard.formats.edit = [](C3rdPartyFormat& f) {
    f.SetName(L"Renamed");
    f.DeleteNthNEZLineItem(3);
    return IDOK;
  };
  ASSERT_TRUE(wizard.Open());
  // The test selects nothing itself; Edit works on the one format in the list.
  wizard.Click(wizard.formats, IDC_TT_EDIT_FORMAT);
  ASSERT_EQ(wizard.formats.editedNames, (std::vector<CString>{L"Alpha"}));
  EXPECT_FALSE(fs::exists(formats / "Renamed.FD3"));
  C3rdPartyFormat back;
  party3_Error error = party3_NoError;
  ASSERT_TRUE(back.Read((formats / "Alpha.FD3").wstring().c_str(), &error));
  EXPECT_EQ(back.Name(), CString(L"Renamed"));
  EXPECT_EQ(back.NumberOfNEZLineItems(), 3);
  // The list shows the name stored in the file, which now differs from the file's own name,
  // Alpha.FD3.
  EXPECT_EQ(Entries(ListOf(wizard.formats)), (std::vector<CString>{L"Renamed"}));
}

// ----- Importing points ------------------------------------------------------------------------------

TEST_F(TextTransfers, PointsComeIntoANewLayerThatBecomesTheDefaultAndTheWizardFinishes)
{
  PublishCsv(L"Csv");
  // Without this layer the imported one would be the first, and its becoming the default would
  // show little.
  project.CreateNewLayer(CString(L"Existing"), 1, nullptr, nullptr);
  const fs::path file = Text("points.csv", PointLines(3));
  Wizard<ImportPage> wizard(current, formats, &project, &settings);
  ASSERT_TRUE(wizard.Open());
  ASSERT_TRUE(wizard.Next());
  // The page opens set to a new layer: the name can be typed, while the list of existing layers is
  // disabled.
  EXPECT_TRUE(wizard.Enabled(IDC_TT_LAYER_NAME));
  EXPECT_FALSE(wizard.Enabled(IDC_TT_LAYERS));
  EXPECT_FALSE(wizard.Enabled(IDC_TT_LAYER_FROM_LINE)) << "the format has no layer item";
  CString title;
  wizard.sheet.GetWindowText(title);
  EXPECT_EQ(title, CString(L"Import points from text file"));
  wizard.transfer.browsed = Wide(file);
  wizard.Click(wizard.transfer, IDC_TT_BROWSE);
  EXPECT_EQ(settings.textFileDir, Wide(texts));
  wizard.Type(IDC_TT_LAYER_NAME, L"Survey");
  wizard.Finish();
  ASSERT_TRUE(wizard.WaitForEnd());
  EXPECT_TRUE(wizard.FinishedWithFinish());
  const std::uint16_t layer = LayerNamed(L"Survey");
  ASSERT_NE(layer, 0xFFFF);
  EXPECT_EQ(project.DefaultLayer(), layer);
  ASSERT_EQ(project.NumberOfPoints(layer, 0), 3u);
  EXPECT_EQ(CString(project.PointName(layer, 2)), CString(L"P3"));
  // Points count from 0, so index 2 is P3, whose elevation is 10 + 3 = 13.
  EXPECT_DOUBLE_EQ(project.PointNEZ(layer, 2).elev, 13.0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TextTransfers, ANewLayerNameMustBeGivenAndUnlikeEveryOtherInAnyCase)
{
  PublishCsv(L"Csv");
  project.CreateNewLayer(CString(L"Survey"), 1, nullptr, nullptr);
  const fs::path file = Text("points.csv", PointLines(2));
  const struct {
    const wchar_t* name;
    const wchar_t* refusal;
  } cases[] = {
      {L"", L"Layer name not valid !"},
      {L"SURVEY", L"Name exists already!"},
      {L"survey", L"Name exists already!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    Wizard<ImportPage> wizard(current, formats, &project, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    wizard.transfer.browsed = Wide(file);
    wizard.Click(wizard.transfer, IDC_TT_BROWSE);
    wizard.Type(IDC_TT_LAYER_NAME, c.name);
    wizard.Finish();
    // The refusal comes while Finish is being handled, so there is nothing to wait for. It is the
    // one message, the wizard stays, and the project still has just the layer it started with and
    // no points.
    EXPECT_EQ(boxes, (std::vector<std::wstring>{c.refusal}));
    EXPECT_FALSE(wizard.Ended());
    EXPECT_FALSE(wizard.transfer.Running());
    EXPECT_EQ(project.NumberOfLayers(), 1);
    EXPECT_EQ(project.NumberOfPoints(qjfile_AllLayers, 0), 0u);
  }
}

// A layer's name is typed without the blanks around it: a text file with a layer column gives
// the layer's name back without its leading blanks (without those at both ends in a fixed-width
// column), so a layer of blanks only, or one named like another but for blanks at its ends, would
// give its points to the default layer or to that other layer once the project's points are
// written out and read in again.
TEST_F(TextTransfers, ANewLayerNameIsTakenWithoutItsEndBlanksSoItsPointsReadBackIntoIt)
{
  // Name, northing, easting, elevation and layer, each ended by a comma or each in its width.
  const auto format = [&](const wchar_t* name, bool fixed) {
    // Each format gets a folder of its own, so that its wizard lists one format and the test can
    // take the first file it finds there.
    const fs::path folder = formats / name;
    fs::create_directories(folder);
    C3rdPartyFormat f;
    f.SetName(name);
    f.SetExtension(L"txt");
    const std::int32_t widths[] = {6, 10, 10, 10, 8};
    const WORD kinds[] = {party3_ItemName, party3_ItemNorthing, party3_ItemEasting, party3_ItemElevation,
                          party3_ItemLayer};
    // In the delimited form each column has the kDelimited width and a comma; in the fixed form it
    // has its own width and no delimiter. The layer is text, so its precision is 0.
    for (int i = 0; i < 5; ++i)
      f.AddNEZLineItem(kinds[i], Item(fixed ? widths[i] : C3rdPartyFormat::kDelimited, fixed ? '\0' : ',',
                                      kinds[i] == party3_ItemLayer ? 0 : 3)
                                     .data());
    party3_Error error = party3_NoError;
    EXPECT_TRUE(f.Write((folder / (std::wstring(name) + L".FD3")).wstring().c_str(), &error));
    return folder;
  };
  // Puts the value at the right end of its column: pad("P1", 6) is four blanks and "P1", and
  // pad("", 8) is eight blanks. The value must not be longer than the width, since the subtraction
  // is unsigned and would wrap around to a huge count.
  const auto pad = [](const std::string& value, std::size_t width) {
    return std::string(width - value.size(), ' ') + value;
  };
  // Both texts hold the same two points with an empty layer column. A line of the fixed format is
  // 6 + 10 + 10 + 10 + 8 = 44 characters long, including the eight blanks at its end.
  const struct {
    fs::path folder;
    std::string lines; // two points with no layer of their own
  } files[] = {
      {format(L"Csv", false), "P1,1,2,3,\r\nP2,4,5,6,\r\n"},
      {format(L"Fixed", true), pad("P1", 6) + pad("1", 10) + pad("2", 10) + pad("3", 10) + pad("", 8) +
                                   "\r\n" + pad("P2", 6) + pad("4", 10) + pad("5", 10) + pad("6", 10) +
                                   pad("", 8) + "\r\n"},
  };
  // "Kerb " becomes "Kerb" without its blank, and " kerb" then differs from it in case alone, so
  // both count as the existing layer. Three blanks leave no name at all, which gives the other
  // message.
  const struct {
    const wchar_t* typed;
    const wchar_t* refusal; // null: the points come into a new layer of the name
    const wchar_t* name;
  } cases[] = {
      {L"Kerb ", L"Name exists already!", nullptr},
      {L" kerb", L"Name exists already!", nullptr},
      {L"   ", L"Layer name not valid !", nullptr},
      {L" Road ", nullptr, L"Road"},
  };
  // Each point as "layer/point", in order.
  const auto byLayer = [](const CQJ3File& f) {
    // After the import as " Road " the list is "Kerb/K1", "Road/P1", "Road/P2". Sorting makes two
    // projects equal even if their layers were made in a different order, and a layer without
    // points leaves no trace in the list.
    std::vector<std::wstring> out;
    for (std::uint16_t l = 0; l < f.NumberOfLayers(); ++l)
      for (std::uint32_t i = 0; i < f.NumberOfPoints(l, 0); ++i)
        out.push_back(std::wstring(f.LayerName(l)) + L"/" + f.PointName(l, i));
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const auto& file : files) {
    party3_Error error = party3_NoError;
    // The folder holds just the one format file written above, so the first entry is that file.
    const fs::path formatFile = *fs::directory_iterator(file.folder);
    ASSERT_TRUE(current.Read(
        (Wide(file.folder) + L"\\" + formatFile.filename().wstring().c_str()).GetString(), &error));
    const fs::path source = Text("points.txt", file.lines);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::wstring(current.Name().GetString()) + L" [" + c.typed + L"]");
      boxes.clear();
      // A new project for each row: layer 0 is Kerb with the point K1, and it is the default
      // layer. A layer made by the import therefore gets index 1.
      CQJ3File site;
      site.SetName(L"Site");
      const std::uint16_t kerb = site.CreateNewLayer(CString(L"Kerb"), 1, nullptr, nullptr);
      CGeoPoint at(7, 8, 9);
      site.AddPointBasic(L"K1", L"", at, kerb, qjfile_PtGrid, 0, 6);
      site.SetDefaultLayer(kerb);
      {
        Wizard<ImportPage> wizard(current, file.folder, &site, &settings);
        ASSERT_TRUE(wizard.Open());
        ASSERT_TRUE(wizard.Next());
        wizard.transfer.browsed = Wide(source);
        wizard.Click(wizard.transfer, IDC_TT_BROWSE);
        wizard.Type(IDC_TT_LAYER_NAME, c.typed);
        wizard.Finish();
        // Rows that are refused never start a conversion and rows that are accepted do; this wait
        // covers both before the test looks at the outcome.
        ASSERT_TRUE(wizard.WaitUntilIdle());
        if (c.refusal) {
          EXPECT_EQ(boxes, (std::vector<std::wstring>{c.refusal}));
          EXPECT_FALSE(wizard.Ended());
        } else {
          ASSERT_TRUE(wizard.WaitForEnd());
          EXPECT_TRUE(boxes.empty());
        }
      }
      // The name must be stored without the typed blanks, and both points must be in the new
      // layer. A refused row leaves Kerb alone in the project.
      if (c.name) {
        ASSERT_EQ(site.NumberOfLayers(), 2);
        EXPECT_STREQ(site.LayerName(1), c.name);
        EXPECT_EQ(site.NumberOfPoints(1, 0), 2u);
      } else {
        EXPECT_EQ(site.NumberOfLayers(), 1);
      }
      // Written out with each point's layer, and read into an empty project taking the layer
      // from each line.
      const fs::path written = texts / "written.txt";
      {
        // The round trip is made for the refused rows too; there the project holds just K1 in
        // Kerb. The import wizard has been destroyed by now, so this one has the project to
        // itself.
        Wizard<ExportPointsPage> wizard(current, file.folder, &site, &settings);
        ASSERT_TRUE(wizard.Open());
        ASSERT_TRUE(wizard.Next());
        wizard.Type(IDC_TT_FILE, Wide(written));
        wizard.Finish();
        ASSERT_TRUE(wizard.WaitForEnd());
      }
      CQJ3File back;
      {
        Wizard<ImportPage> wizard(current, file.folder, &back, &settings);
        ASSERT_TRUE(wizard.Open());
        ASSERT_TRUE(wizard.Next());
        // Possible because both formats have a layer column. The empty project gets its layers
        // from the names in the lines.
        wizard.Radio(IDC_TT_LAYER_FROM_LINE);
        wizard.transfer.browsed = Wide(written);
        wizard.Click(wizard.transfer, IDC_TT_BROWSE);
        wizard.Finish();
        ASSERT_TRUE(wizard.WaitForEnd());
      }
      // Equal lists mean that every point came back into a layer of the same name, so no blank at
      // the end of a name sent it elsewhere.
      EXPECT_EQ(byLayer(back), byLayer(site));
    }
  }
}

TEST_F(TextTransfers, ALayerModeChoosesWhereThePointsGo)
{
  PublishCsv(L"Csv", true);
  project.CreateNewLayer(CString(L"First"), 1, nullptr, nullptr);
  project.CreateNewLayer(CString(L"Second"), 1, nullptr, nullptr);
  // One line names a layer that exists and the other one that does not, so the two modes below
  // give different results on the same file.
  const fs::path file = Text("points.csv", "A,1,2,3,Second\r\nB,4,5,6,Third\r\n");
  {
    Wizard<ImportPage> wizard(current, formats, &project, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    EXPECT_TRUE(wizard.Enabled(IDC_TT_LAYER_FROM_LINE));
    // In this mode the layer column is read past: index 1 in the list is Second, and it gets both
    // A and B although B's line says Third.
    wizard.Radio(IDC_TT_EXISTING_LAYER);
    EXPECT_FALSE(wizard.Enabled(IDC_TT_LAYER_NAME));
    EXPECT_TRUE(wizard.Enabled(IDC_TT_LAYERS));
    ::SendDlgItemMessageW(wizard.transfer.m_hWnd, IDC_TT_LAYERS, CB_SETCURSEL, 1, 0);
    wizard.transfer.browsed = Wide(file);
    wizard.Click(wizard.transfer, IDC_TT_BROWSE);
    wizard.Finish();
    ASSERT_TRUE(wizard.WaitForEnd());
    EXPECT_EQ(project.NumberOfPoints(1, 0), 2u) << "both points go to the chosen layer";
    EXPECT_EQ(project.NumberOfLayers(), 2);
  }
  {
    Wizard<ImportPage> wizard(current, formats, &project, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    wizard.Radio(IDC_TT_LAYER_FROM_LINE);
    EXPECT_FALSE(wizard.Enabled(IDC_TT_LAYER_NAME));
    EXPECT_FALSE(wizard.Enabled(IDC_TT_LAYERS));
    wizard.transfer.browsed = Wide(file);
    wizard.Click(wizard.transfer, IDC_TT_BROWSE);
    wizard.Finish();
    ASSERT_TRUE(wizard.WaitForEnd());
    // Second had two points from the first import and now gets A again, which makes three. B goes
    // to Third, which did not exist and is made for it.
    EXPECT_EQ(project.NumberOfPoints(1, 0), 3u);
    const std::uint16_t third = LayerNamed(L"Third");
    ASSERT_NE(third, 0xFFFF) << "the line's layer was made";
    EXPECT_EQ(project.NumberOfPoints(third, 0), 1u);
  }
}

TEST_F(TextTransfers, AStopBeforeTheFirstPointDeletesTheNewLayerAndAStopAfterTwelveKeepsThem)
{
  PublishCsv(L"Csv");
  const std::uint16_t before = project.CreateNewLayer(CString(L"Before"), 1, nullptr, nullptr);
  project.SetDefaultLayer(before);
  const struct {
    // With 0 the new layer would be empty and is deleted again; with 12 it holds points worth
    // keeping, so it stays and becomes the default layer.
    int good; // lines that match before the bad one
    const wchar_t* message;
    bool layerKept;
  } cases[] = {
      {0, L"Import aborted due to invalid format ! 0 points imported successfully.", false},
      {12, L"Import aborted due to invalid format ! 12 points imported successfully.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.good);
    boxes.clear();
    // The two good lines after the bad one show that the import stops there and does not skip
    // ahead: the count must stay at 0 or 12, not 2 or 14.
    const fs::path file = Text("bad.csv", PointLines(c.good) + "this line, does not match\r\n" + PointLines(2));
    const std::wstring layerName = L"New" + std::to_wstring(c.good);
    const Imported imported = ImportIntoNewLayer(file, layerName.c_str());
    ASSERT_TRUE(imported.ended);
    EXPECT_TRUE(imported.finished);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{c.message}));
    const std::uint16_t layer = LayerNamed(layerName.c_str());
    EXPECT_EQ(layer != 0xFFFF, c.layerKept);
    if (c.layerKept) {
      EXPECT_EQ(project.NumberOfPoints(layer, 0), 12u);
      EXPECT_EQ(project.DefaultLayer(), layer);
    } else {
      EXPECT_EQ(project.DefaultLayer(), before) << "the layer current before the import is current again";
    }
    // After an abort the bar is back at its start; a control point import that runs to its end
    // leaves it at 100.
    EXPECT_EQ(imported.progress, 0);
  }
}

TEST_F(TextTransfers, AFileWithoutPointsEndsWithItsMessageAndKeepsTheNewLayer)
{
  PublishCsv(L"Csv");
  const fs::path file = Text("empty.csv", "");
  // An empty file is not an invalid one: the import ends without an abort, and the new layer stays
  // although it has no points. Compare the bad first line of the test above, where the layer is
  // deleted.
  ASSERT_TRUE(ImportIntoNewLayer(file, L"Empty").ended);
  EXPECT_EQ(boxes, (std::vector<std::wstring>{kNoPoints}));
  EXPECT_NE(LayerNamed(L"Empty"), 0xFFFF);
}

TEST_F(TextTransfers, TheElevationQuestionIsAnsweredAndTheWizardWaitsForTheRealEnd)
{
  PublishCsv(L"Csv");
  const struct {
    int answer;
    std::vector<std::wstring> names; // in the layer, in order
    std::vector<double> elevations;
  } cases[] = {
      {IDYES, {L"A", L"B", L"C", L"D"}, {1.0, 0.0, 3.0, 0.0}},
      {IDNO, {L"A", L"C"}, {1.0, 3.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes.clear();
    answer = c.answer;
    // B and D have no elevation. Yes takes them in with 0, which gives four points; No leaves them
    // out, which gives A and C. The question is asked at B, and D follows the same answer without
    // a second box.
    const fs::path file = Text("flat.csv", "A,1,1,1\r\nB,2,2,\r\nC,3,3,3\r\nD,4,4,\r\n");
    // The answer is part of the name because both rows import into the same project, where a layer
    // name may not be used twice.
    const std::wstring layerName = L"Flat" + std::to_wstring(c.answer);
    const Imported imported = ImportIntoNewLayer(file, layerName.c_str());
    ASSERT_TRUE(imported.ended);
    EXPECT_TRUE(imported.finished);
    // Asked once; the answer is no end of the import: no other message, every point read.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"elevation 0"), std::wstring::npos);
    const std::uint16_t layer = LayerNamed(layerName.c_str());
    ASSERT_NE(layer, 0xFFFF);
    ASSERT_EQ(project.NumberOfPoints(layer, 0), c.names.size());
    for (std::uint32_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(std::wstring(project.PointName(layer, i)), c.names[i]);
      EXPECT_DOUBLE_EQ(project.PointNEZ(layer, i).elev, c.elevations[i]);
    }
  }
}

// A cancel while the import runs: posted while the loader waits for its question's answer, so
// that the loader still has most of a long file to read when the wizard handles it.
TEST_F(TextTransfers, ACancelWhileTheImportRunsStopsTheLoaderBeforeTheWizardGoes)
{
  PublishCsv(L"Csv");
  const int lines = 200000;
  // The first line has no elevation, so the question comes at once, with all 200000 other lines
  // still to be read.
  const fs::path file = Text("long.csv", "A,1,1,\r\n" + PointLines(lines));
  Wizard<ImportPage> wizard(current, formats, &project, &settings);
  // Takes the place of the fixture's hook. The cancel is posted, not sent: it has to wait in the
  // queue until the question has been answered and the page has returned from it. Sent directly,
  // it would end the wizard from inside the page's own question.
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
    boxes.emplace_back(text ? text : L"");
    wizard.sheet.PostMessage(PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    return IDYES;
  });
  ASSERT_TRUE(wizard.Open());
  ASSERT_TRUE(wizard.Next());
  wizard.transfer.browsed = Wide(file);
  wizard.Click(wizard.transfer, IDC_TT_BROWSE);
  wizard.Type(IDC_TT_LAYER_NAME, L"Long");
  wizard.Finish();
  ASSERT_TRUE(wizard.WaitForEnd());
  EXPECT_FALSE(wizard.FinishedWithFinish());
  EXPECT_TRUE(wizard.transfer.Started());
  EXPECT_FALSE(current.ConversionInProgress()) << "the loader outlived the wizard";
  ASSERT_EQ(boxes.size(), 1u) << "only the question: no end message after the cancel";
  const std::uint16_t layer = LayerNamed(L"Long");
  // The new layer may be gone or may hold the points read so far, depending on how far the loader
  // came, so both are accepted. What counts is that fewer than the file's 200001 points were read.
  const std::uint32_t read = layer == 0xFFFF ? 0 : project.NumberOfPoints(layer, 0);
  EXPECT_LT(read, static_cast<std::uint32_t>(lines) + 1) << "the cancel did not stop the loader";
  // Messages the loader posted before it stopped find no page to act on.
  PumpPages();
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(TextTransfers, AnImportWithoutAFileChosenIsRefusedOrStaysWithoutALayerLeftBehind)
{
  PublishCsv(L"Csv");
  Wizard<ImportPage> wizard(current, formats, &project, &settings);
  ASSERT_TRUE(wizard.Open());
  ASSERT_TRUE(wizard.Next());
  // The path is still the folder's pattern, which names no file: nothing starts.
  wizard.Type(IDC_TT_LAYER_NAME, L"Never");
  wizard.Finish();
  EXPECT_FALSE(wizard.Ended());
  EXPECT_FALSE(wizard.transfer.Running());
  // The name was valid, so a layer made before the check of the file would show up here.
  EXPECT_EQ(LayerNamed(L"Never"), 0xFFFF);
  EXPECT_EQ(project.NumberOfLayers(), 0);
}

// An import into a chosen layer that cannot start (its file does not open) leaves the project's
// default layer, where the next points go, as it was.
TEST_F(TextTransfers, AnImportIntoAnExistingLayerThatCannotStartKeepsTheDefaultLayer)
{
  PublishCsv(L"Csv");
  const std::uint16_t first = project.CreateNewLayer(CString(L"First"), 1, nullptr, nullptr);
  project.CreateNewLayer(CString(L"Second"), 1, nullptr, nullptr);
  // First is the default and Second is the one chosen below, so a default layer set too early
  // would show as a different index.
  project.SetDefaultLayer(first);
  Wizard<ImportPage> wizard(current, formats, &project, &settings);
  ASSERT_TRUE(wizard.Open());
  ASSERT_TRUE(wizard.Next());
  wizard.Radio(IDC_TT_EXISTING_LAYER);
  ::SendDlgItemMessageW(wizard.transfer.m_hWnd, IDC_TT_LAYERS, CB_SETCURSEL, 1, 0);
  // The folder "gone" does not exist, so this path names a file that cannot be opened.
  wizard.transfer.browsed = Wide(Folder() / "gone" / "points.csv");
  wizard.Click(wizard.transfer, IDC_TT_BROWSE);
  wizard.Finish();
  EXPECT_FALSE(wizard.Ended());
  EXPECT_FALSE(wizard.transfer.Running());
  EXPECT_EQ(project.DefaultLayer(), first);
}

// ----- Importing control points ----------------------------------------------------------------------

TEST_F(TextTransfers, ControlPointsComeIntoTheTemporaryControlFile)
{
  PublishCsv(L"Csv");
  const fs::path file = Text("controls.csv", "C1,100,200,10\r\nC2,110,210,11\r\n");
  jp_Calvoro::CStdTransform transform;
  // The local project works on the transform given here, so the imported control points can be
  // read from the transform afterwards. It is released at the end of the test, after the block
  // below has destroyed the wizard that uses it.
  CProject* controls = CProject::LocalInstance(&transform);
  {
    Wizard<ImportControlsPage> wizard(current, formats, controls, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    // Before a file is chosen the path is the folder's pattern, which names no file: nothing
    // starts and the wizard stays.
    wizard.Finish();
    EXPECT_FALSE(wizard.Ended());
    EXPECT_FALSE(wizard.transfer.Running());
    wizard.transfer.browsed = Wide(file);
    wizard.Click(wizard.transfer, IDC_TT_BROWSE);
    wizard.Finish();
    ASSERT_TRUE(wizard.WaitForEnd());
    EXPECT_TRUE(wizard.FinishedWithFinish());
    // Checked inside the block, as the progress bar belongs to the page and goes with it.
    EXPECT_EQ(wizard.transfer.ProgressPosition(), 100);
  }
  ASSERT_EQ(transform.NumberOfPoints(), 2);
  // Points count from 0, so index 1 is the second line of the file.
  EXPECT_EQ(std::wstring(transform.NthPoint(1)->name), L"C2");
  CProject::DestroyLocalInstance(controls);
}

// A control-point file that stops matching its format ends the wizard with the word the point
// import gives: how many control points were read before the line, which the wizard ends with.
TEST_F(TextTransfers, AControlFileThatStopsMatchingSaysSoAndEndsWithWhatWasRead)
{
  PublishCsv(L"Csv");
  const struct {
    const char* what;
    std::string bytes;
    std::wstring told;
    int read;
  } cases[] = {
      {"bad second line", "C1,100,200,10\r\nthis line, does not match\r\nC2,110,210,11\r\n",
       L"Import aborted due to invalid format ! 1 points imported successfully.", 1},
      {"bad first line", "this line, does not match\r\nC2,110,210,11\r\n",
       L"Import aborted due to invalid format ! 0 points imported successfully.", 0},
  };
  // Each row has a transform and a local project of its own, so the number of points is what this
  // one file gave. A good line follows the bad one in both files; it is not read, so the counts
  // stay 1 and 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    const fs::path file = Text("controls.csv", c.bytes);
    jp_Calvoro::CStdTransform transform;
    CProject* controls = CProject::LocalInstance(&transform);
    {
      Wizard<ImportControlsPage> wizard(current, formats, controls, &settings);
      ASSERT_TRUE(wizard.Open());
      ASSERT_TRUE(wizard.Next());
      wizard.transfer.browsed = Wide(file);
      wizard.Click(wizard.transfer, IDC_TT_BROWSE);
      wizard.Finish();
      ASSERT_TRUE(wizard.WaitForEnd()) << "the wizard stayed without a word";
      // A file that breaks off still ends with Finish, not Cancel: what was read before the bad
      // line is kept.
      EXPECT_TRUE(wizard.FinishedWithFinish());
    }
    EXPECT_EQ(boxes, std::vector<std::wstring>{c.told});
    EXPECT_EQ(transform.NumberOfPoints(), c.read);
    CProject::DestroyLocalInstance(controls);
  }
}

// ----- Exporting --------------------------------------------------------------------------------------

TEST_F(TextTransfers, ExportedPointsReadBackToTheSameText)
{
  PublishCsv(L"Csv");
  // Lines as the format writes them: each column ends in its delimiter.
  std::string lines;
  // For i = 2 the line is "P2,2.250,4.500,12.125," and a line end. Fractions of a quarter, a half
  // and an eighth are exact in binary and fit three decimals, so nothing is rounded on the way in
  // or out and the files can be compared byte by byte.
  for (int i = 1; i <= 5; ++i)
    lines += "P" + std::to_string(i) + "," + std::to_string(i) + ".250," + std::to_string(2 * i) + ".500," +
             std::to_string(10 + i) + ".125,\r\n";
  const fs::path source = Text("points.csv", lines);
  ASSERT_TRUE(ImportIntoNewLayer(source, L"Survey").finished);
  CQJ3File scratch;
  scratch.SetName(L"Site");
  scratch.CopyPoints(project, nullptr, 0xFFFE, 0, 0xFFFE);
  ASSERT_EQ(scratch.NumberOfPoints(qjfile_AllLayers, 0), 5u);
  Wizard<ExportPointsPage> wizard(current, formats, &scratch, &settings);
  ASSERT_TRUE(wizard.Open());
  ASSERT_TRUE(wizard.Next());
  CString shown;
  wizard.transfer.GetDlgItemText(IDC_TT_FILE, shown);
  // The preset target is made of the text folder, a backslash, the project's name and the format's
  // extension.
  EXPECT_EQ(shown, Wide(texts) + L"\\Site.csv");
  const fs::path target = texts / "back.csv";
  wizard.Type(IDC_TT_FILE, Wide(target));
  wizard.Finish();
  ASSERT_TRUE(wizard.WaitForEnd());
  EXPECT_TRUE(wizard.FinishedWithFinish());
  EXPECT_EQ(ReadAll(target), ReadAll(source));
}

TEST_F(TextTransfers, AppendIsOfferedOnlyForAFileThatExistsAndOnlyThenAppends)
{
  PublishCsv(L"Csv");
  CQJ3File scratch;
  OnePoint(scratch);
  const std::string line = "Q,1.000,2.000,3.000,\r\n";
  // Append needs both a checked box and a target that exists. In the second row the file exists
  // but the box is not checked, so "old" is written over; in the third the new line follows it.
  const struct {
    bool exists;       // the preset target exists when the page opens
    bool check;        // the user checks "Append to existing file"
    const char* typed; // a target typed instead (null: the preset one)
    std::string expected;
  } cases[] = {
      {false, false, nullptr, line},
      {true, false, nullptr, line},
      {true, true, nullptr, "old\r\n" + line},
      // Checked for the preset file, but the typed file does not exist: written anew.
      {true, true, "other.csv", line},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.exists) + std::to_string(c.check) + (c.typed ? c.typed : ""));
    // Removes what the row before wrote, so that exists alone decides whether there is a target.
    // Removing a file that is not there does no harm.
    fs::remove(texts / "Site.csv");
    fs::remove(texts / "other.csv");
    if (c.exists)
      Text("Site.csv", "old\r\n");
    Wizard<ExportPointsPage> wizard(current, formats, &scratch, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    // The box follows the preset target as the page opens, before another path is typed.
    EXPECT_EQ(wizard.Enabled(IDC_TT_APPEND), c.exists);
    if (c.check)
      wizard.transfer.CheckDlgButton(IDC_TT_APPEND, BST_CHECKED);
    if (c.typed)
      wizard.Type(IDC_TT_FILE, Wide(texts / c.typed));
    wizard.Finish();
    ASSERT_TRUE(wizard.WaitForEnd());
    EXPECT_EQ(ReadAll(texts / (c.typed ? c.typed : "Site.csv")), c.expected);
  }
}

TEST_F(TextTransfers, ThePointsPageWritesTheTypedPathTheControlPageTheShownOne)
{
  PublishCsv(L"Csv");
  CQJ3File scratch;
  OnePoint(scratch);
  {
    Wizard<ExportPointsPage> wizard(current, formats, &scratch, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    // The typed path takes the place of the preset one, so no Site.csv may appear.
    wizard.Type(IDC_TT_FILE, Wide(texts / "typed.csv"));
    wizard.Finish();
    ASSERT_TRUE(wizard.WaitForEnd());
    EXPECT_TRUE(fs::exists(texts / "typed.csv"));
    EXPECT_FALSE(fs::exists(texts / "Site.csv"));
  }
  jp_Calvoro::CStdTransform transform;
  // Gives the transform control points whose names start with "K"; the first of them, K1, opens
  // the exported file below.
  velmora::test::CalibrateAround52North(transform, L"K");
  CProject* controls = CProject::LocalInstance(&transform);
  controls->SetName(L"Controls");
  {
    Wizard<ExportControlsPage> wizard(current, formats, controls, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    // On this page typing has no effect on the target: the export goes to the preset Controls.csv.
    wizard.Type(IDC_TT_FILE, Wide(texts / "ignored.csv"));
    wizard.Finish();
    ASSERT_TRUE(wizard.WaitForEnd());
    EXPECT_FALSE(fs::exists(texts / "ignored.csv"));
    EXPECT_EQ(ReadAll(texts / "Controls.csv").substr(0, 3), "K1,");
    // A browsed path is the one written.
  }
  {
    Wizard<ExportControlsPage> wizard(current, formats, controls, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    // The browse button is the way to another target on this page. The folder is made first, as
    // the export does not write into one that is missing, and choosing the file also makes its
    // folder the text folder of the settings.
    const fs::path chosen = Folder() / "chosen" / "k.csv";
    fs::create_directories(chosen.parent_path());
    wizard.transfer.browsed = Wide(chosen);
    wizard.Click(wizard.transfer, IDC_TT_BROWSE);
    EXPECT_EQ(settings.textFileDir, Wide(chosen.parent_path()));
    wizard.Finish();
    ASSERT_TRUE(wizard.WaitForEnd());
    EXPECT_TRUE(fs::exists(chosen));
  }
  // Comes after both blocks, since their wizards hold the pointer until they are destroyed.
  CProject::DestroyLocalInstance(controls);
}

TEST_F(TextTransfers, TheViewerStartsOnTheWrittenFileOnlyWhenAskedAndSet)
{
  PublishCsv(L"Csv");
  CQJ3File scratch;
  OnePoint(scratch);
  const struct {
    bool active;
    const wchar_t* viewer;
    std::vector<CString> started;
  } cases[] = {
      {true, L"/usr/bin/viewer", {CString(L"/usr/bin/viewer \"") + Wide(texts) + L"\\Site.csv\""}},
      {false, L"/usr/bin/viewer", {}},
      {true, L"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewer);
    settings.textFileEditor = c.viewer;
    settings.textFileEditorActive = c.active;
    Wizard<ExportPointsPage> wizard(current, formats, &scratch, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(wizard.Enabled(IDC_TT_VIEWER), c.active);
    CString label;
    wizard.transfer.GetDlgItemText(IDC_TT_VIEWER_LABEL, label);
    EXPECT_EQ(label, *c.viewer ? CString(c.viewer) : CString(L"<none>"));
    wizard.Finish();
    ASSERT_TRUE(wizard.WaitForEnd());
    EXPECT_EQ(wizard.transfer.viewers, c.started);
  }
  // A name read from a project file may hold quotes and blanks: the written file still reaches
  // the viewer as its one argument, and no part of the name as an argument of its own.
  {
    CQJ3File quoted;
    OnePoint(quoted);
    // Set after OnePoint, which gives the project the name Site.
    quoted.SetName(L"Site\" -c \"q");
    settings.textFileEditor = L"/usr/bin/viewer";
    settings.textFileEditorActive = true;
    Wizard<ExportPointsPage> wizard(current, formats, &quoted, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    wizard.Finish();
    ASSERT_TRUE(wizard.WaitForEnd());
    ASSERT_EQ(wizard.transfer.viewers.size(), 1u);
    // Splits the line back into arguments, as a started program would get them. With plain quotes
    // around the path, the quote inside the name would end the argument early and "-c" would
    // arrive as one of its own. Two arguments, the second being the full path, show that the name
    // was quoted in full.
    const std::vector<std::wstring> args = platform::SplitCommandLine(wizard.transfer.viewers[0].GetString());
    const std::vector<std::wstring> expected = {L"/usr/bin/viewer",
                                                (Wide(texts) + L"\\Site\" -c \"q.csv").GetString()};
    EXPECT_EQ(args, expected);
  }
  // The check is the setting: unchecking it stores it.
  settings.textFileEditorActive = true;
  Wizard<ExportPointsPage> wizard(current, formats, &scratch, &settings);
  ASSERT_TRUE(wizard.Open());
  ASSERT_TRUE(wizard.Next());
  // Click does not change the check mark, so it is cleared first; the notification then makes the
  // page read it, store the setting and disable the viewer button.
  wizard.transfer.CheckDlgButton(IDC_TT_VIEW_RESULTS, BST_UNCHECKED);
  wizard.Click(wizard.transfer, IDC_TT_VIEW_RESULTS);
  EXPECT_FALSE(settings.textFileEditorActive);
  EXPECT_FALSE(wizard.Enabled(IDC_TT_VIEWER));
}

// The check box and the viewer program are the settings as they are chosen; a cancelled wizard
// leaves both as they were, a finished one keeps them.
TEST_F(TextTransfers, ACancelledExportLeavesTheViewerSettingsAsTheyWere)
{
  PublishCsv(L"Csv");
  CQJ3File scratch;
  OnePoint(scratch);
  // Each choice appears once with Cancel and once with Finish, so that the last two columns show
  // what the ending button alone makes of it. Checking the box is tried with Cancel only.
  const struct {
    const char* name;
    bool activeBefore;
    bool check;            // the check box as the user leaves it
    const wchar_t* chosen; // the program "Viewer..." chooses (empty: not pressed)
    bool finish;           // Finish, else Cancel
    bool activeAfter;
    const wchar_t* viewerAfter;
  } cases[] = {
      {"unchecked, cancelled", true, false, L"", false, true, L"/usr/bin/old"},
      {"checked, cancelled", false, true, L"", false, false, L"/usr/bin/old"},
      {"another viewer, cancelled", true, true, L"/usr/bin/new", false, true, L"/usr/bin/old"},
      {"unchecked, finished", true, false, L"", true, false, L"/usr/bin/old"},
      {"another viewer, finished", true, true, L"/usr/bin/new", true, true, L"/usr/bin/new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With the file of the row before removed, its presence at the end tells whether this row
    // exported anything.
    fs::remove(texts / "Site.csv");
    settings.textFileEditor = L"/usr/bin/old";
    settings.textFileEditorActive = c.activeBefore;
    Wizard<ExportPointsPage> wizard(current, formats, &scratch, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    // The page opens with the check box as the setting has it, so a click is needed just in the
    // rows where the user changes it.
    if (c.check != c.activeBefore) {
      wizard.transfer.CheckDlgButton(IDC_TT_VIEW_RESULTS, c.check ? BST_CHECKED : BST_UNCHECKED);
      wizard.Click(wizard.transfer, IDC_TT_VIEW_RESULTS);
    }
    if (*c.chosen) {
      wizard.transfer.viewerChosen = c.chosen;
      wizard.Click(wizard.transfer, IDC_TT_VIEWER);
    }
    if (c.finish) {
      wizard.Finish();
    } else {
      // The pages have already changed the settings by now; Cancel has to bring back both the
      // check and the program.
      wizard.sheet.PressButton(PSBTN_CANCEL);
      PumpPages();
    }
    ASSERT_TRUE(wizard.WaitForEnd());
    EXPECT_EQ(wizard.FinishedWithFinish(), c.finish);
    EXPECT_EQ(fs::exists(texts / "Site.csv"), c.finish);
    EXPECT_EQ(settings.textFileEditorActive, c.activeAfter);
    EXPECT_EQ(settings.textFileEditor, CString(c.viewerAfter));
  }
}

// A target that cannot be written (its folder gone, or a folder of its name there) is said, naming
// it, whether the export is refused at the start or fails while it writes; the wizard stays for
// another target.
TEST_F(TextTransfers, AnExportThatCannotWriteItsFileSaysSoAndStays)
{
  PublishCsv(L"Csv");
  CQJ3File scratch;
  OnePoint(scratch);
  // A folder with the target's name: its parent exists, but it cannot be opened as a file to
  // write.
  fs::create_directories(texts / "taken.csv");
  for (const fs::path& target : {texts / "gone" / "points.csv", texts / "taken.csv"}) {
    SCOPED_TRACE(target.string());
    boxes.clear();
    Wizard<ExportPointsPage> wizard(current, formats, &scratch, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    wizard.Type(IDC_TT_FILE, Wide(target));
    wizard.Finish();
    // The message may come at once from Finish or later from the writer's thread, so the wait
    // handles messages until there is a first box.
    const bool said = testsupport::WaitFor(
        [&] {
          PumpPages(); // handles what the writer posted
          return !boxes.empty();
        },
        20s);
    EXPECT_TRUE(said);
    EXPECT_FALSE(wizard.Ended());
    // Asks for a regular file and not for mere existence, since the second target does exist, as a
    // folder.
    EXPECT_FALSE(fs::is_regular_file(target));
    // Without a message there is no boxes[0] to look at; the failure has been reported above, and
    // the other target is still tried.
    if (!said)
      continue;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(target.wstring()), std::wstring::npos);
    EXPECT_NE(boxes[0].find(L"could not be written"), std::wstring::npos);
  }
}

TEST_F(TextTransfers, AnExportWithoutATargetIsRefused)
{
  PublishCsv(L"Csv");
  CQJ3File scratch;
  Wizard<ExportPointsPage> wizard(current, formats, &scratch, &settings);
  ASSERT_TRUE(wizard.Open());
  ASSERT_TRUE(wizard.Next());
  // Clears the preset target, so that the page has no path at all. The refusal comes straight from
  // Finish, so there is no wait.
  wizard.Type(IDC_TT_FILE, L"");
  wizard.Finish();
  EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Target text file not specified !"}));
  EXPECT_FALSE(wizard.Ended());
}

TEST_F(TextTransfers, WithoutATextFolderYetTheFilesAreOfferedInTheDataFolder)
{
  PublishCsv(L"Csv");
  // This path is kept outside the fixture, so it is saved here and put back at the end; otherwise
  // later tests would find a folder that belongs to this one.
  const CString dataFolder = _halvexOrvanPath();
  const fs::path data = Folder() / "data";
  fs::create_directories(data);
  _setHalvexOrvanPath(Wide(data).GetString());
  // An empty text folder makes the page fall back to the data folder for its preset target. It has
  // to be empty before the page opens, as the target is read from the page right after Next.
  settings.textFileDir = L"";
  CQJ3File scratch;
  OnePoint(scratch);
  {
    Wizard<ExportPointsPage> wizard(current, formats, &scratch, &settings);
    ASSERT_TRUE(wizard.Open());
    ASSERT_TRUE(wizard.Next());
    CString shown;
    wizard.transfer.GetDlgItemText(IDC_TT_FILE, shown);
    EXPECT_EQ(shown, Wide(data) + L"\\Site.csv");
    wizard.Finish();
    EXPECT_TRUE(wizard.WaitForEnd());
  }
  // The block above has destroyed the wizard, so the page no longer works with the path when the
  // old one returns.
  _setHalvexOrvanPath(dataFolder.GetString());
  EXPECT_TRUE(fs::exists(data / "Site.csv"));
}
