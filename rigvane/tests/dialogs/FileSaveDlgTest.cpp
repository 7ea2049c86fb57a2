// The save-to-removable-drive dialog on a headless screen with real clicks: only removable drives
// are offered, the files of the wanted type on the first are listed, and OK returns the path on
// the drive or refuses an empty name and a name that would leave the drive's root.
#include "rigvane/dialogs/FileSaveDlg.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace machinedlgtest;

class FileSaveDlgTest : public MachineDialogsFixture {
protected:
  // Reads the name column from the top row down, so comparing the result checks the rows' order as
  // well as which files are listed.
  static std::vector<std::wstring> ListedFiles(CFileSaveDlg& dlg)
  {
    std::vector<std::wstring> names;
    for (int r = 0; r < dlg.Files().GetItemCount(); ++r)
      names.emplace_back(dlg.Files().GetItemText(r, 0).GetString());
    return names;
  }
};

TEST_F(FileSaveDlgTest, OffersOnlyRemovableDrivesAndListsTheirFilesOfTheType)
{
  // Created b first, so the expected a, b order is not simply the order of creation.
  WriteBytes(Usb() / "b.txt", "b");
  WriteBytes(Usb() / "a.txt", "a");
  WriteBytes(Usb() / "c.csv", "c");
  // A folder whose name ends in the wanted extension; the expected list leaves it out, so a match
  // on the name alone is not enough.
  fs::create_directories(Usb() / "dir.txt");
  WriteBytes(root / "disk" / "fixed.txt", "on the fixed drive");
  CFileSaveDlg dlg(L"Save LPS Handover Report", L".txt");
  std::vector<std::wstring> drives, files;
  // Starting values no successful read would give: if the step below never runs, they stay as they
  // are and the expectations fail.
  int selected = -1, mark = -1;
  std::wstring title, okText;
  // Handed over before DoModal because that call does not return until the dialog closes. The step
  // copies everything it needs while the window exists, then closes it with Cancel.
  script.Run({[&] {
    drives = dlgtest::ComboItems(dlg.Drives());
    files = ListedFiles(dlg);
    selected = dlg.Files().GetNextItem(-1, LVNI_SELECTED);
    mark = dlg.Files().GetSelectionMark();
    title = DialogsFixture::Text(dlg.m_hWnd);
    okText = DialogsFixture::Text(VisibleItem(dlg.m_hWnd, CFileSaveDlg::kOk));
    Press(dlg.m_hWnd, CFileSaveDlg::kCancel);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(drives, std::vector<std::wstring>{L"U:\\"}) << "V: and the other drives are fixed";
  EXPECT_EQ(files, (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(title, L"Save LPS Handover Report");
  EXPECT_EQ(okText, L"Save");
}

TEST_F(FileSaveDlgTest, OkGivesThePathOnTheDriveOrRefusesTheName)
{
  // The extension is added even when the name already carries it, so "report.txt" becomes
  // "report.txt.txt". The drive text "U:\" already ends in a backslash and another one precedes
  // the name, which is why the expected paths hold two.
  const struct {
    const wchar_t* name;
    int result;           // IDOK, or 0 when the dialog stays open
    const wchar_t* path;  // after OK
    const wchar_t* shown; // the refusal's text
  } cases[] = {
      {L"report", IDOK, L"U:\\\\report.txt", nullptr},
      {L"report.txt", IDOK, L"U:\\\\report.txt.txt", nullptr},
      {L"", 0, nullptr, L"Null value not allowed"},
      {L"..\\escape", 0, nullptr, L"Not a file name: a name holds no \\, / or : and is not .."},
      {L"sub/report", 0, nullptr, L"Not a file name: a name holds no \\, / or : and is not .."},
      {L"C:report", 0, nullptr, L"Not a file name: a name holds no \\, / or : and is not .."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes pile up across the cases, and a refused name has to show exactly one.
    boxes.clear();
    CFileSaveDlg dlg(L"Save", L".txt");
    bool stayedOpen = false;
    script.Run({[&] {
                  ::SetDlgItemTextW(dlg.m_hWnd, CFileSaveDlg::kName, c.name);
                  Press(dlg.m_hWnd, CFileSaveDlg::kOk);
                },
                [&] {
                  // After an accepted name the window is already gone, so this step does nothing.
                  // After a refusal it has to press Cancel, or DoModal would never return.
                  stayedOpen = ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd);
                  if (stayedOpen)
                    Press(dlg.m_hWnd, CFileSaveDlg::kCancel);
                }});
    const INT_PTR result = dlg.DoModal();
    if (c.result == IDOK) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(std::wstring(dlg.m_path.GetString()), c.path);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_TRUE(stayedOpen);
      // This IDCANCEL comes from the second step's Cancel; the refused OK ends nothing.
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.shown);
      // 0xF0 keeps the icon bits of the message box type, so the check does not depend on which
      // buttons the box has.
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
    }
  }
}

TEST_F(FileSaveDlgTest, WithoutARemovableDriveNothingIsListedAndThePathStartsAtTheRoot)
{
  // SetUp has already mounted U:, so this writes the mount table again without it; V: on the fixed
  // disk remains.
  MountDrives(false);
  // The folder and a matching file still exist, so an empty list can come from the missing mount
  // alone.
  WriteBytes(Usb() / "a.txt", "a");
  CFileSaveDlg dlg(L"Save", L".txt");
  int drives = -1, files = -1;
  script.Run({[&] {
    drives = dlg.Drives().GetCount();
    files = dlg.Files().GetItemCount();
    ::SetDlgItemTextW(dlg.m_hWnd, CFileSaveDlg::kName, L"x");
    Press(dlg.m_hWnd, CFileSaveDlg::kOk);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(drives, 0);
  EXPECT_EQ(files, 0) << "no files of the system's own root";
  // With no drive chosen the part before the separator is empty: "" + "\" + "x" + ".txt".
  EXPECT_EQ(std::wstring(dlg.m_path.GetString()), L"\\x.txt");
}

TEST_F(FileSaveDlgTest, AnEmptyExtensionListsNothing)
{
  // U: is mounted and holds a file, so the zero below is due to the empty extension and not to an
  // empty drive.
  WriteBytes(Usb() / "a.txt", "a");
  CFileSaveDlg dlg(L"Save", L"");
  int files = -1;
  script.Run({[&] {
    files = dlg.Files().GetItemCount();
    Press(dlg.m_hWnd, CFileSaveDlg::kCancel);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(files, 0);
}

} // namespace
