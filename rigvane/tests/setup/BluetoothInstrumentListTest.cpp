// The long-range Bluetooth instrument list page in a running setup wizard: the instruments it
// lists with their roles, deleting with a click and the question answered, the edits and imports
// the buttons' dialogs hand it, and whether the wizard must rebuild the machine.
#include "rigvane/dialogs/AddLRBtLPSDlg.h"
#include "rigvane/dialogs/MX3ListDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/tests/setup/SitePagesTestSupport.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace sitepagestest;

// Runs the instrument list page in a wizard and compares the rows it shows with the stations and
// role names in the machine file. A station record does not hold its role: the file names a
// primary and a secondary, and the page turns a matching name into the role text of a row. Tests
// fill the file, make the page and then open it, as the list is filled from the file. The first
// tests hand edits and imports to the page directly; the dialog fixture further down goes through
// the buttons and the dialogs they open.
XMLTotalStation Instrument(const wchar_t* name, const wchar_t* address, bool inUse = true,
                           const wchar_t* connection = L"LRBluetooth")
{
  XMLTotalStation s;
  s.Name = name;
  s.Type = L"TotalStation";
  s.Comms.ConnectionType = connection;
  s.Comms.LRBluetoothMACAddress = address;
  s.Comms.LRBluetoothPIN = L"1111";
  s.InUse = inUse;
  return s;
}

class BluetoothInstrumentListTest : public SitePageFixture {
protected:
  // Sets both roles by name alone, without asking whether such stations exist.
  void Roles(const wchar_t* primary, const wchar_t* secondary)
  {
    XMLTervascLPS names;
    names.PrimaryLPSName = primary;
    names.SecondaryLPSName = secondary;
    ASSERT_TRUE(file->ModifyRecord(names, true, 0));
  }
  // The result of the extraction is ignored: without the record the names are those of a freshly
  // made one.
  XMLTervascLPS FileNames()
  {
    XMLTervascLPS names;
    file->ExtractRecord(names, 0);
    return names;
  }
  // Takes the texts from the list control and not from the file. The cells of a row are name,
  // address, PIN, role and in use, in that order.
  std::vector<std::vector<std::wstring>> Rows()
  {
    std::vector<std::vector<std::wstring>> rows;
    CListCtrl& list = page->List();
    for (int r = 0; r < list.GetItemCount(); ++r)
      rows.push_back(Row(list, r, CLPSCommsLRBtDlg::kColumns));
    return rows;
  }
  // One column of the list, top to bottom: 0 the names, 3 the roles.
  std::vector<std::wstring> Column(int column = 0)
  {
    std::vector<std::wstring> cells;
    for (const auto& row : Rows())
      cells.push_back(row[static_cast<size_t>(column)]);
    return cells;
  }
  // The usual rig: a serial station, instruments A (primary) and B (secondary).
  void ThreeStations()
  {
    // The serial station comes first in the file but is not listed, so list rows and file records
    // are one apart: row 1 is B, while record 1 is A. A mix-up of the two would show in the delete
    // and edit tests.
    ASSERT_TRUE(file->CreateRecord(Instrument(L"Radio", L"", true, L"Serial Cable")));
    ASSERT_TRUE(file->CreateRecord(Instrument(L"A", L"00:11:22:33:44:55")));
    ASSERT_TRUE(file->CreateRecord(Instrument(L"B", L"66:77:88:99:AA:BB", false)));
    Roles(L"A", L"B");
  }
  CLPSCommsLRBtDlg* page = nullptr;
};

TEST_F(BluetoothInstrumentListTest, ListsTheInstrumentsNotOnASerialLinkWithTheirRoleTexts)
{
  // The two flags choose the words for primary and secondary. A station without a role reads
  // "Idle" in every row, and with the first flag set the secondary does too, so that text alone
  // does not tell them apart.
  const struct {
    bool primaryIdle, mainAux;
    const wchar_t* first;
    const wchar_t* second;
  } cases[] = {
      {false, false, L"Left", L"Right"},
      {true, false, L"Primary", L"Idle"},
      {false, true, L"Main", L"Aux"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.first).GetString());
    // Each row starts with its own file and closes the wizard at the end, so no station is created
    // twice.
    NewFile();
    ThreeStations();
    ASSERT_TRUE(file->CreateRecord(Instrument(L"C", L"01:02:03:04:05:06")));
    page = &Make<CLPSCommsLRBtDlg>();
    // Set between making and opening the page, so that the list is filled with the right role
    // words from the start.
    page->m_primaryIdle = c.primaryIdle;
    page->m_mainAux = c.mainAux;
    Open();
    const std::vector<std::vector<std::wstring>> expected = {
        {L"A", L"00:11:22:33:44:55", L"1111", c.first, L"Yes"},
        {L"B", L"66:77:88:99:AA:BB", L"1111", c.second, L"No"},
        {L"C", L"01:02:03:04:05:06", L"1111", L"Idle", L"Yes"},
    };
    EXPECT_EQ(Rows(), expected);
    // The first row is selected on opening, so the buttons have an instrument to act on before any
    // click.
    EXPECT_EQ(page->List().GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(Text(SheetHwnd()), L"LPS Setup");
    Close();
  }
}

TEST_F(BluetoothInstrumentListTest, OnlySerialStationsListNothingAndNeedNoReload)
{
  ASSERT_TRUE(file->CreateRecord(Instrument(L"Radio", L"", true, L"Serial Cable")));
  page = &Make<CLPSCommsLRBtDlg>();
  Open();
  EXPECT_TRUE(Rows().empty());
  // The question whether to reload is asked after the page has been left and entered again, here
  // and in the tests below. With nothing listed and nothing changed the answer is no.
  NextAndBack();
  EXPECT_FALSE(page->ReloadRequired());
}

TEST_F(BluetoothInstrumentListTest, DeleteAsksAndRemovesTheClickedInstrumentLeavingTheNames)
{
  ThreeStations();
  page = &Make<CLPSCommsLRBtDlg>();
  Open();
  // The answer must be set before the button is pressed, since the question comes up and is
  // answered during the press.
  answer = IDNO;
  ClickRow(page->List(), 1);
  sorviktxtest::Press(Page(), CLPSCommsLRBtDlg::kDelete);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Delete LPS Record.\nAre you sure?");
  EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONQUESTION));
  EXPECT_EQ(Column(), (std::vector<std::wstring>{L"A", L"B"})) << "No keeps the instrument";

  answer = IDYES;
  ClickRow(page->List(), 1);
  sorviktxtest::Press(Page(), CLPSCommsLRBtDlg::kDelete);
  EXPECT_EQ(Column(), (std::vector<std::wstring>{L"A"}));
  // A role name can therefore refer to a station that is no longer in the file. The page does not
  // promote or clear anything; A keeps its own role.
  EXPECT_EQ(FileNames().SecondaryLPSName, L"B") << "the names are left as they are";
  EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"Left"})) << "no row shows the secondary role";
  XMLTotalStation radio;
  // Stations are looked up by name and type, so both are filled in before the extraction. The list
  // cannot be asked here, as it leaves out serial stations.
  radio.Name = L"Radio";
  radio.Type = L"TotalStation";
  EXPECT_TRUE(file->ExtractRecord(radio, 0)) << "the serial station stays";
  NextAndBack();
  EXPECT_TRUE(page->ReloadRequired()) << "one instrument fewer";
}

} // namespace

namespace {

using namespace sitepagestest;

TEST_F(BluetoothInstrumentListTest, EditedRoleMovesTheNameAndTheInstrumentToTheEnd)
{
  ThreeStations();
  ASSERT_TRUE(file->CreateRecord(Instrument(L"C", L"01:02:03:04:05:06")));
  page = &Make<CLPSCommsLRBtDlg>();
  Open();
  // The fourth value is the role: 1 makes the instrument the primary, 2 the secondary, and 0
  // leaves the role names to follow the instrument. The last one is whether it is in use.
  const CLPSCommsLRBtDlg::Instrument edited{L"C2", L"0A:0B:0C:0D:0E:0F", L"2222", 1, false};
  // The first argument is the name the station has in the file so far; the new name comes with the
  // edited values. C had no role, so taking role 1 turns A idle without a change to A's own
  // record.
  page->ChangeInstrument(L"C", edited);
  EXPECT_EQ(Column(), (std::vector<std::wstring>{L"A", L"B", L"C2"}));
  EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"Idle", L"Right", L"Left"}))
      << "the former primary is idle";
  EXPECT_EQ(FileNames().PrimaryLPSName, L"C2");
  EXPECT_EQ(FileNames().SecondaryLPSName, L"B");

  // Renaming the primary while keeping its role renames the primary name too; role 0 keeps it.
  page->ChangeInstrument(L"C2", {L"C3", L"0A:0B:0C:0D:0E:0F", L"2222", 1, false});
  EXPECT_EQ(FileNames().PrimaryLPSName, L"C3");
  page->ChangeInstrument(L"B", {L"B", L"66:77:88:99:AA:BB", L"3333", 0, true});
  EXPECT_EQ(FileNames().SecondaryLPSName, L"B");
  // The move to the end shows here: B stood before C3 and is now behind it. C was already last
  // when it was edited above.
  EXPECT_EQ(Column(), (std::vector<std::wstring>{L"A", L"C3", L"B"}));
  EXPECT_EQ(Rows().back(),
            (std::vector<std::wstring>{L"B", L"66:77:88:99:AA:BB", L"3333", L"Right", L"Yes"}));
  page->ChangeInstrument(L"Gone", edited);
  EXPECT_EQ(Column(), (std::vector<std::wstring>{L"A", L"C3", L"B"})) << "an instrument not in the file";
  NextAndBack();
  // The number of instruments is still three, so the edits alone are enough to require a reload.
  EXPECT_TRUE(page->ReloadRequired());
}

TEST_F(BluetoothInstrumentListTest, NewInstrumentCopiesTheFirstStationAndTakesItsRole)
{
  XMLTotalStation radio = Instrument(L"Radio", L"", true, L"Serial Cable");
  // A mark on the serial station, the one record there is to copy from. It reaches the new
  // instrument, so fields the dialog does not ask for come from that copy.
  radio.PrismConstant = 0.0175;
  ASSERT_TRUE(file->CreateRecord(radio));
  page = &Make<CLPSCommsLRBtDlg>();
  Open();
  page->AddInstrument({L"N", L"01:00:00:00:00:02", L"", 2, true});
  EXPECT_EQ(Rows(),
            (std::vector<std::vector<std::wstring>>{{L"N", L"01:00:00:00:00:02", L"", L"Right", L"Yes"}}));
  EXPECT_EQ(FileNames().SecondaryLPSName, L"N");
  XMLTotalStation added;
  added.Name = L"N";
  added.Type = L"TotalStation";
  ASSERT_TRUE(file->ExtractRecord(added, 0));
  // The copied station had a serial link. Without its own connection type the new instrument would
  // be left out of the list as well.
  EXPECT_EQ(added.Comms.ConnectionType, L"LRBluetooth");
  EXPECT_DOUBLE_EQ(added.PrismConstant, 0.0175) << "made from the first station";
}

TEST_F(BluetoothInstrumentListTest, ImportAppendsUnderscoresUntilTheNameIsFree)
{
  testsupport::TempFolder temp{"rigvane-lrbt-import"};
  ASSERT_TRUE(temp.Made());
  CXMLMachineFile other;
  ASSERT_TRUE(other.NewDocument());
  XMLMachine header;
  header.Name = L"Other";
  ASSERT_TRUE(other.CreateHeader(header));
  // The first A finds its name taken and becomes A_; the second finds both A and A_ taken and
  // becomes A__; D is free and stays. The serial station between them is passed over.
  ASSERT_TRUE(other.CreateRecord(Instrument(L"A", L"0A:00:00:00:00:01")));
  ASSERT_TRUE(other.CreateRecord(Instrument(L"Radio", L"", true, L"Serial Cable")));
  ASSERT_TRUE(other.CreateRecord(Instrument(L"A", L"0A:00:00:00:00:02")));
  ASSERT_TRUE(other.CreateRecord(Instrument(L"D", L"0D:00:00:00:00:00")));
  const CString path = CString((temp.Path() / "Other.mx3").wstring().c_str());
  ASSERT_TRUE(other.WriteToFile(path, true));

  ThreeStations();
  page = &Make<CLPSCommsLRBtDlg>();
  Open();
  page->ImportInstruments(path);
  EXPECT_EQ(Column(), (std::vector<std::wstring>{L"A", L"B", L"A_", L"A__", L"D"}));
  EXPECT_EQ(Column(4), (std::vector<std::wstring>{L"Yes", L"No", L"No", L"No", L"No"}))
      << "imported not in use";
  // Row 3 is A__, and its address is that of the second A, so the file's order is kept and the two
  // were not merged.
  EXPECT_EQ(Column(1)[3], L"0A:00:00:00:00:02");
  EXPECT_EQ(FileNames().PrimaryLPSName, L"A") << "an import changes no role";

  // The count stays at five: the two stations listed before and the three imported above.
  page->ImportInstruments(CString((temp.Path() / "missing.mx3").wstring().c_str()));
  EXPECT_EQ(Column().size(), 5u) << "an unreadable file imports nothing";
}

} // namespace

namespace {

using namespace sitepagestest;

// The helper looks for the edit in the active window, so it works from a script step while the
// dialog is up, not from the test body.
class BluetoothInstrumentDialogTest : public BluetoothInstrumentListTest {
protected:
  // Replaces the text of an edit of the dialog on top by clicks and keys.
  static void TypeIntoActive(UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(::GetActiveWindow(), static_cast<int>(id));
    ASSERT_NE(edit, nullptr);
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    // Letters are sent as virtual keys, whose codes are those of the capitals. Without Shift they
    // arrive in lower case, which is why the tests expect "c2" and "n1".
    for (const wchar_t* c = text; *c; ++c)
      dlgtest::Key(static_cast<int>(std::towupper(*c)));
  }
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
};

TEST_F(BluetoothInstrumentDialogTest, EditButtonOpensTheInstrumentAndItsNewRoleMovesThePrimary)
{
  ThreeStations();
  ASSERT_TRUE(file->CreateRecord(Instrument(L"C", L"01:02:03:04:05:06")));
  page = &Make<CLPSCommsLRBtDlg>();
  Open();
  ClickRow(page->List(), 2);
  // Filled by the script while the dialog is open and compared after it has closed, when its
  // controls are gone.
  std::wstring shownName, shownGroup, shownRole;
  script.Run({[&] {
    HWND dialog = ::GetActiveWindow();
    shownName = Text(::GetDlgItem(dialog, CAddLRBtLPSDlg::kName));
    // The address is split over six edits, one for each pair of digits; five past the first is the
    // last, which holds 06 for this instrument.
    shownGroup = Text(::GetDlgItem(dialog, CAddLRBtLPSDlg::kFirstGroup + 5));
    shownRole = Chosen(dialog, CAddLRBtLPSDlg::kLocation);
    TypeIntoActive(CAddLRBtLPSDlg::kName, L"c2");
    Pick(dialog, CAddLRBtLPSDlg::kLocation, 1);
    sorviktxtest::Press(dialog, CAddLRBtLPSDlg::kOk);
  }});
  // The press returns when the dialog has closed, so the script has to be given its steps before
  // it.
  sorviktxtest::Press(Page(), CLPSCommsLRBtDlg::kEdit);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(shownName, L"C");
  EXPECT_EQ(shownGroup, L"06");
  EXPECT_EQ(shownRole, L"Idle");
  EXPECT_EQ(Column(), (std::vector<std::wstring>{L"A", L"B", L"c2"}));
  // The same outcome as handing the edit to the page directly: C takes the primary role and A
  // becomes idle.
  EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"Idle", L"Right", L"Left"}));
  EXPECT_EQ(FileNames().PrimaryLPSName, L"c2");
}

TEST_F(BluetoothInstrumentDialogTest, NewButtonAddsWhatTheDialogTookAndCancelAddsNothing)
{
  ThreeStations();
  page = &Make<CLPSCommsLRBtDlg>();
  Open();
  script.Run({[&] {
    // A name is typed before Cancel, so the test shows that entered values are dropped and not
    // merely that an untouched dialog adds nothing.
    TypeIntoActive(CAddLRBtLPSDlg::kName, L"n1");
    sorviktxtest::Press(::GetActiveWindow(), CAddLRBtLPSDlg::kCancel);
  }});
  sorviktxtest::Press(Page(), CLPSCommsLRBtDlg::kNew);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(Column(), (std::vector<std::wstring>{L"A", L"B"}));

  script.Run({[&] {
    TypeIntoActive(CAddLRBtLPSDlg::kName, L"n1");
    sorviktxtest::Press(::GetActiveWindow(), CAddLRBtLPSDlg::kOk);
  }});
  sorviktxtest::Press(Page(), CLPSCommsLRBtDlg::kNew);
  EXPECT_FALSE(script.GaveUp());
  ASSERT_EQ(Rows().size(), 3u);
  // What was not typed shows as it is stored: an address of six zero groups, an empty PIN, no role
  // and not in use.
  EXPECT_EQ(Rows()[2], (std::vector<std::wstring>{L"n1", L"00:00:00:00:00:00", L"", L"Idle", L"No"}));
  EXPECT_EQ(FileNames().PrimaryLPSName, L"A");
}

TEST_F(BluetoothInstrumentDialogTest, ImportTakesTheInstrumentsOfTheFileChosenInTheMachineList)
{
  // Stores a machine file under the machine's own name in the folder the list dialog reads. A
  // failed assertion inside leaves the lambda and not the test.
  auto write = [&](const wchar_t* machine, std::initializer_list<XMLTotalStation> stations) {
    auto other = MachineFile(L"Curber", machine);
    for (const XMLTotalStation& s : stations)
      ASSERT_TRUE(other->CreateRecord(s));
    const std::filesystem::path path = dataFolder / (std::wstring(machine) + L".mx3");
    ASSERT_TRUE(other->WriteToFile(CString(path.wstring().c_str()), true));
  };
  write(L"Rig", {Instrument(L"Own", L"0F:00:00:00:00:00")});
  write(L"Other", {Instrument(L"D", L"0D:00:00:00:00:00"), Instrument(L"Radio", L"", true, L"Serial Cable")});
  // Must be set before the dialog opens: two files are in the folder, and the one with this name
  // is left out, so one row remains.
  CRigvanePage::m_machineName = L"Rig";
  ThreeStations();
  page = &Make<CLPSCommsLRBtDlg>();
  Open();
  // Stays at -1 if the script step never gets to the list, which cannot be taken for an empty
  // list.
  int listed = -1;
  auto clickFirstRow = [&] {
    // Finds the list object the dialog itself attached to the control; a handle without one gives
    // null, which the next line catches.
    auto* list = dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(::GetActiveWindow(), CMX3ListDlg::kList)));
    ASSERT_NE(list, nullptr);
    listed = list->GetItemCount();
    ClickRow(*list, 0);
  };
  script.Run({clickFirstRow, [&] { sorviktxtest::Press(::GetActiveWindow(), CMX3ListDlg::kCancel); }});
  sorviktxtest::Press(Page(), CLPSCommsLRBtDlg::kImport);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(listed, 1) << "the machine being set up is not offered";
  EXPECT_EQ(Column(), (std::vector<std::wstring>{L"A", L"B"})) << "cancelled";

  script.Run({clickFirstRow, [&] { sorviktxtest::Press(::GetActiveWindow(), CMX3ListDlg::kOk); }});
  sorviktxtest::Press(Page(), CLPSCommsLRBtDlg::kImport);
  EXPECT_FALSE(script.GaveUp());
  // D arrives from the chosen file. Its serial station is passed over, and the station in the file
  // of the machine being set up plays no part.
  EXPECT_EQ(Column(), (std::vector<std::wstring>{L"A", L"B", L"D"}));
  EXPECT_EQ(Column(4)[2], L"No");

  // No row is clicked this time, and the dialog has none chosen on opening. Had it taken the file
  // again, a second D would have been added under a longer name.
  script.Run({[&] { sorviktxtest::Press(::GetActiveWindow(), CMX3ListDlg::kOk); }});
  sorviktxtest::Press(Page(), CLPSCommsLRBtDlg::kImport);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(Column().size(), 3u) << "OK without a chosen file imports nothing";
}

} // namespace
