// The machine list dialog on a headless screen with real clicks, over machine files written by the
// machine file writer in the test's own data folder: which files are listed, the sort it opens
// with and the header clicks, the icons and sort callbacks, and the file OK hands back.
#include "rigvane/dialogs/MX3ListDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cwchar>

namespace mx3listtest {

using namespace machinedlgtest;

constexpr std::int64_t kWritten = 1700000000; // 2023-11-14 22:13:20 UTC, in seconds
constexpr std::int64_t kDay = 86400;

// One station record of a machine file. The order in the initializer list is the order in the
// file, which matters because the first station decides whether the machine is listed.
struct Station {
  const wchar_t* name;
  const wchar_t* connection;
};

class MX3ListDlgTest : public MachineDialogsFixture {
protected:
  // A machine file `file` in the data folder of machine `name` of `type` with `stations`, last
  // written at `written` (seconds since 1970).
  fs::path WriteMachine(const char* file, const wchar_t* name, const wchar_t* type,
                        std::initializer_list<Station> stations, std::int64_t written = kWritten)
  {
    CXMLMachineFile machine;
    // EXPECT and not ASSERT throughout this helper: a gtest ASSERT returns without a value, which
    // a function returning a path cannot do.
    EXPECT_TRUE(machine.NewDocument());
    XMLMachine header;
    header.Name = name;
    header.Type = type;
    EXPECT_TRUE(machine.CreateHeader(header));
    for (const Station& s : stations) {
      XMLTotalStation record;
      record.Name = s.name;
      record.Type = L"TotalStation";
      record.Comms.ConnectionType = s.connection;
      EXPECT_TRUE(machine.CreateRecord(record));
    }
    const fs::path path = root / file;
    EXPECT_TRUE(machine.WriteToFile(CString(path.wstring().c_str()), true));
    // Has to follow the write, which would otherwise leave the current time on the file.
    SetWritten(path, written);
    return path;
  }
  static void SetWritten(const fs::path& path, std::int64_t seconds)
  {
    using namespace std::chrono;
    // The epoch of file_clock is up to the library, so seconds since 1970 are converted through
    // from_sys and not used as a file time directly.
    fs::last_write_time(path, file_clock::from_sys(sys_seconds{seconds * 1s}));
  }
  // The data folder's path of a file as the dialog writes it.
  std::wstring PathOf(const char* file) const { return root.wstring() + L"\\" + fs::path(file).wstring(); }
  // Shows the dialog without a modal loop, so the test body can click and read it directly. A
  // failed ASSERT here leaves this helper only; the calling test carries on.
  void Open(CMX3ListDlg& dlg)
  {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // One column of the list, top to bottom (0 the icon column, 1 the names, 2 the dates).
  static std::vector<std::wstring> Column(CMX3ListDlg& dlg, int column)
  {
    std::vector<std::wstring> cells;
    for (int r = 0; r < dlg.List().GetItemCount(); ++r)
      cells.push_back(sorviktxtest::Row(dlg.List(), r, CMX3ListDlg::kColumns)[static_cast<size_t>(column)]);
    return cells;
  }
  static void ClickTitle(CMX3ListDlg& dlg, int column)
  {
    // The rectangle is in the header control's own coordinates, so the click goes to the header
    // window and not to the list. Ten pixels from the left edge keeps it off the divider at the
    // right, where a press would start resizing the column.
    CRect title;
    ASSERT_TRUE(dlg.List().GetHeaderCtrl()->GetItemRect(column, &title));
    dlgtest::Click(dlg.List().GetHeaderCtrl()->m_hWnd, title.left + 10, title.CenterPoint().y);
  }
  static std::wstring LocalDate(std::int64_t seconds)
  {
    // Built with the zone and locale of the running process, so no fixed date text is assumed.
    // kWritten is 22:13 UTC, which is already the next day in zones from UTC+2 eastwards.
    const std::time_t t = seconds;
    std::tm local{};
    localtime_r(&t, &local);
    wchar_t text[64] = {};
    std::wcsftime(text, 64, L"%x", &local);
    return text;
  }
};

TEST_F(MX3ListDlgTest, ListsOtherMachinesWhoseFirstStationIsNotOnASerialLink)
{
  // This pair and "serialfirst.mx3" hold the same kinds of link in opposite order: a serial second
  // station does no harm, while a serial first one hides the machine even if Bluetooth follows.
  WriteMachine("bt.mx3", L"Paver 1", L"Asphalt Paver", {{L"A", L"LRBluetooth"}, {L"R", L"Serial Cable"}});
  WriteMachine("tcp.mx3", L"Curb 2", L"Curber", {{L"A", L"TCP"}});
  WriteMachine("serialfirst.mx3", L"Trim 3", L"Trimmer", {{L"R", L"Serial"}, {L"A", L"LRBluetooth"}});
  // "SerialRadio" is left out too, so the rule is wider than equality with "Serial".
  WriteMachine("serialradio.mx3", L"Trim 4", L"Trimmer", {{L"R", L"SerialRadio"}});
  WriteMachine("nostation.mx3", L"Mill 5", L"MillingMachine", {});
  // The dialog is opened for "DOZER 1", which hides this file but not "dozer 1" below: the own
  // name is compared with case. The lower-case machine also shows that an unknown type does not
  // keep a file out.
  WriteMachine("own.mx3", L"DOZER 1", L"SkidSteer", {{L"A", L"LRBluetooth"}});
  WriteMachine("lower.mx3", L"dozer 1", L"Unheard Of", {{L"A", L"LRBluetooth"}});
  WriteMachine("other.xml", L"Other 6", L"Curber", {{L"A", L"LRBluetooth"}});
  WriteBytes(root / "junk.mx3", "not a machine file");
  CMX3ListDlg dlg(L"DOZER 1", nullptr);
  Open(dlg);
  std::vector<std::wstring> names;
  for (const MX3ListItem& item : dlg.Items())
    names.emplace_back(item.machineName.GetString());
  // Makes the check independent of the order of Items(). Plain wstring order puts capitals before
  // small letters, hence "dozer 1" last.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Curb 2", L"Paver 1", L"dozer 1"}))
      << "serial first stations, no station, the own machine (same case), other extensions and "
         "unreadable files are left out";
  EXPECT_EQ(dlg.List().GetItemCount(), 3);
  EXPECT_EQ(DialogsFixture::Text(dlg.m_hWnd), L"Machine");
  for (UINT id : {CMX3ListDlg::kOk, CMX3ListDlg::kCancel})
    EXPECT_NE(VisibleItem(dlg.m_hWnd, id), nullptr) << id;
}

TEST_F(MX3ListDlgTest, OpensNewestFirstAndTheNameTitleSortsIgnoringCaseThenReverses)
{
  const fs::path bravo = WriteMachine("b.mx3", L"Bravo", L"Curber", {{L"A", L"TCP"}}, kWritten);
  WriteMachine("a.mx3", L"alpha", L"Curber", {{L"A", L"TCP"}}, kWritten + 2 * kDay);
  WriteMachine("c.mx3", L"Charlie", L"Curber", {{L"A", L"TCP"}}, kWritten + kDay);
  CMX3ListDlg dlg(L"Rig", nullptr);
  Open(dlg);
  // The number is the column's index plus one, and a minus sign means descending: -3 is the date
  // column (index 2), newest first. Clicking title 1 therefore gives 2, then -2.
  EXPECT_EQ(dlg.SortColumn(), -3);
  EXPECT_EQ(Column(dlg, 1), (std::vector<std::wstring>{L"alpha", L"Charlie", L"Bravo"}));
  // Row 2 is Bravo, the oldest file, written exactly at kWritten.
  EXPECT_EQ(Column(dlg, 2)[2], LocalDate(kWritten));
  ClickTitle(dlg, 1);
  EXPECT_EQ(dlg.SortColumn(), 2);
  // An order that respected case would put "alpha" last, after both capitals.
  EXPECT_EQ(Column(dlg, 1), (std::vector<std::wstring>{L"alpha", L"Bravo", L"Charlie"}));
  ClickTitle(dlg, 1);
  EXPECT_EQ(dlg.SortColumn(), -2);
  EXPECT_EQ(Column(dlg, 1), (std::vector<std::wstring>{L"Charlie", L"Bravo", L"alpha"}));
  for (const MX3ListItem& item : dlg.Items()) {
    if (item.machineName == L"Bravo") {
      // Items hold the write time in milliseconds, while the fixture sets it in seconds:
      // 1700000000 becomes 1700000000000.
      EXPECT_EQ(item.modified, static_cast<std::uint64_t>(kWritten) * 1000u) << bravo;
    }
  }
}

TEST_F(MX3ListDlgTest, ARowShowsTheIconOfItsMachineType)
{
  // Types are matched exactly: a different case or a trailing space gives -1, as the empty type
  // does. Several types may share an icon, such as 10 for milling machines and trimmers.
  const struct {
    const wchar_t* type;
    int icon;
  } cases[] = {
      {L"Asphalt Paver", 5}, {L"Concrete Paver", 7},  {L"BridgeDeck", 7}, {L"Curber", 19},
      {L"Concrete Screed", 20}, {L"Trencher", 9},     {L"MillingMachine", 10}, {L"Trimmer", 10},
      {L"SkidSteer", 0},     {L"skidsteer", -1},      {L"Asphalt Paver ", -1}, {L"", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CMX3ListDlg::MachineTypeIcon(c.type), c.icon) << CStringA(c.type).GetString();
  WriteMachine("m.mx3", L"Mill", L"MillingMachine", {{L"A", L"TCP"}});
  CMX3ListDlg dlg(L"Rig", nullptr);
  Open(dlg);
  LVITEMW item{};
  // GetItem fills in just the fields named in the mask; without LVIF_IMAGE, iImage would stay 0.
  item.mask = LVIF_IMAGE;
  item.iItem = 0;
  ASSERT_TRUE(dlg.List().GetItem(&item));
  EXPECT_EQ(item.iImage, 10);
  CImageList* icons = dlg.List().GetImageList(LVSIL_SMALL);
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(icons->GetImageCount(), 22) << "the strip's icons, one per 48 pixels";
}

TEST_F(MX3ListDlgTest, SortTextsAndTheirComparison)
{
  WriteMachine("m.mx3", L"Mill", L"MillingMachine", {{L"A", L"TCP"}}, kWritten);
  CMX3ListDlg dlg(L"Rig", nullptr);
  Open(dlg);
  // Columns count from 1 here: type, name, then write time in milliseconds. Columns 0 and 4, and
  // item 1 when a single machine is listed, give an empty text.
  const struct {
    int item, column;
    const wchar_t* text;
  } texts[] = {
      {0, 1, L"MillingMachine"}, {0, 2, L"Mill"}, {0, 3, L"1700000000000"}, {0, 0, L""}, {0, 4, L""}, {1, 2, L""},
  };
  for (const auto& t : texts)
    EXPECT_EQ(std::wstring(CMX3ListDlg::GetItemSortText(&dlg, t.item, t.column).GetString()), t.text)
        << t.item << "," << t.column;
  // Column 2 ignores case, column 1 does not: "B" (66) sorts before "a" (97). Column 3 goes by
  // character code, so "1700000000000" comes before "999" because "1" is less than "9", and U+00E9
  // comes after "z" (U+007A).
  const struct {
    int column;
    const wchar_t *a, *b;
    int result;
  } compares[] = {
      {2, L"alpha", L"Beta", -1}, {2, L"DOZER", L"dozer", 0}, {2, L"b", L"A", 1},
      {1, L"B", L"a", -1},        {1, L"a", L"a", 0},         {1, L"ab", L"a", 1},
      {3, L"1700000000000", L"999", -1} /* texts, not numbers */, {3, L"\u00e9", L"z", 1},
  };
  for (const auto& c : compares) {
    // The callback takes pointers to CString objects, so the literals are first copied into named
    // ones that live through the call.
    const CString a = c.a, b = c.b;
    EXPECT_EQ(CMX3ListDlg::CompareItemText(c.column, &a, &b), c.result) << c.column;
  }
}

TEST_F(MX3ListDlgTest, OkHandsBackTheClickedFileAndNothingWithoutOne)
{
  // A day newer than Bravo, so Alpha is row 0. Clicking row 1 below then proves that the clicked
  // row is returned and not simply the first.
  WriteMachine("a.mx3", L"Alpha", L"Curber", {{L"A", L"TCP"}}, kWritten + kDay);
  WriteMachine("b.mx3", L"Bravo", L"Curber", {{L"A", L"TCP"}}, kWritten);
  {
    CMX3ListDlg dlg(L"Rig", nullptr);
    script.Run({[&] { ClickRow(dlg.List(), 1); }, [&] { Press(dlg.m_hWnd, CMX3ListDlg::kOk); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(std::wstring(dlg.GetSelectedFile().GetString()), PathOf("b.mx3")) << "older, second row";
  }
  {
    CMX3ListDlg dlg(L"Rig", nullptr);
    // OK closes the dialog even with no row clicked. IDOK alone does not mean a file was chosen;
    // callers have to check for an empty path.
    script.Run({[&] { Press(dlg.m_hWnd, CMX3ListDlg::kOk); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.GetSelectedFile().IsEmpty());
  }
  {
    CMX3ListDlg dlg(L"Rig", nullptr);
    script.Run({[&] { ClickRow(dlg.List(), 0); }, [&] { Press(dlg.m_hWnd, CMX3ListDlg::kCancel); }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

} // namespace mx3listtest
