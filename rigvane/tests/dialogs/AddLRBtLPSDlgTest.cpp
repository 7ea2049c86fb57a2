// The long-range Bluetooth instrument entry dialog run modally on a headless screen with real
// clicks: the device address shows in six groups (a short one padded with "00") and is written
// back joined by ":"; the locations follow the machine's naming and a location the list has no
// item for is saved as idle; the in-use button toggles; the passkey edit is masked.
#include "rigvane/dialogs/AddLRBtLPSDlg.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace machinedlgtest;
using Dlg = CAddLRBtLPSDlg;

class AddLRBtLPSDlgTest : public dialogtest::DialogsFixture {
protected:
  static std::wstring ItemText(Dlg& dlg, UINT id) { return DialogsFixture::Text(VisibleItem(dlg.m_hWnd, id)); }
  // Reads seven edits by counting up from `kFirstGroup`: indexes 0 to 5 are the address groups and
  // 6 is the passkey. This holds only while the seven control ids stay consecutive and in that
  // order.
  static std::array<std::wstring, 7> EditTexts(Dlg& dlg)
  {
    std::array<std::wstring, 7> texts;
    for (int i = 0; i < 7; ++i)
      texts[static_cast<size_t>(i)] = DialogsFixture::Text(Item(dlg, Dlg::kFirstGroup + static_cast<UINT>(i)));
    return texts;
  }
  // Each test gets a fresh fixture and so a fresh script, but the tests that loop over cases hand
  // the same script new steps for each dialog.
  testsupport::ModalScript script;
};

TEST_F(AddLRBtLPSDlgTest, TheAddressShowsInSixGroupsPaddedWithZerosAndIsWrittenBackJoined)
{
  // `shown` is what the edits hold on opening and `written` is what OK stores. They are kept apart
  // because an empty group can show as empty and still be saved as "00". A trailing colon, as in
  // "AA:BB:", adds no empty group: the third edit is padded like any missing one.
  const struct {
    const wchar_t* address;
    std::array<const wchar_t*, 6> shown;
    const wchar_t* written;
  } cases[] = {
      {L"00:1A:7D:DA:71:13", {L"00", L"1A", L"7D", L"DA", L"71", L"13"}, L"00:1A:7D:DA:71:13"},
      {L"00:1A:7D", {L"00", L"1A", L"7D", L"00", L"00", L"00"}, L"00:1A:7D:00:00:00"},
      {L"AB", {L"AB", L"00", L"00", L"00", L"00", L"00"}, L"AB:00:00:00:00:00"},
      {L"", {L"00", L"00", L"00", L"00", L"00", L"00"}, L"00:00:00:00:00:00"},
      {L"AA:BB:", {L"AA", L"BB", L"00", L"00", L"00", L"00"}, L"AA:BB:00:00:00:00"},
      // An empty group between two colons shows empty and is written as "00".
      {L"AA::CC", {L"AA", L"", L"CC", L"00", L"00", L"00"}, L"AA:00:CC:00:00:00"},
      // The first group is written as it stands, also empty.
      {L":BB:CC:DD:EE:FF", {L"", L"BB", L"CC", L"DD", L"EE", L"FF"}, L":BB:CC:DD:EE:FF"},
      // Text beyond six groups has no edit and is not kept.
      {L"01:02:03:04:05:06:07", {L"01", L"02", L"03", L"04", L"05", L"06"}, L"01:02:03:04:05:06"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    Dlg dlg(nullptr, 0);
    dlg.m_address = c.address;
    std::array<std::wstring, 7> shown;
    // The steps are handed over before `DoModal`, which does not return until one of them closes
    // the dialog.
    script.Run({[&] {
      shown = EditTexts(dlg);
      Press(dlg.m_hWnd, Dlg::kOk);
    }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    // Stops at six because the seventh text is the passkey, which these cases leave alone.
    for (size_t i = 0; i < 6; ++i)
      EXPECT_EQ(shown[i], c.shown[i]) << "group " << i;
    EXPECT_EQ(std::wstring(dlg.m_address.GetString()), c.written);
  }
}

TEST_F(AddLRBtLPSDlgTest, OkTakesWhatWasEnteredIntoEveryField)
{
  Dlg dlg(nullptr, 0);
  dlg.m_name = L"Station A";
  dlg.m_address = L"00:1A:7D:DA:71:13";
  dlg.m_passkey = L"1234";
  dlg.m_location = 1;
  std::array<std::wstring, 7> shown;
  std::wstring title, labels;
  TCHAR mask = 0;
  script.Run({[&] {
    shown = EditTexts(dlg);
    title = DialogsFixture::Text(dlg.m_hWnd);
    // Joins the five captions with a bar, so a single comparison checks their texts and their
    // order.
    for (UINT id : {Dlg::kNameLabel, Dlg::kAddressLabel, Dlg::kPasskeyLabel, Dlg::kLocationLabel, Dlg::kInUseLabel})
      labels += DialogsFixture::Text(Item(dlg, id)) + L"|";
    // `GetPasswordChar` gives zero for an unmasked edit, which is also the starting value of
    // `mask`, so an edit in plain text fails the check.
    mask = dlg.DescriptionEdit(6).GetPasswordChar();
    ::SetDlgItemTextW(dlg.m_hWnd, Dlg::kName, L"Station B");
    ::SetDlgItemTextW(dlg.m_hWnd, Dlg::kFirstGroup + 3, L"");
    ::SetDlgItemTextW(dlg.m_hWnd, Dlg::kFirstGroup + 5, L"FF");
    ::SetDlgItemTextW(dlg.m_hWnd, Dlg::kPasskey, L"");
    // Picks by item index, which is also the value stored in `m_location`: the choice moves from 1
    // to 2.
    Pick(dlg.m_hWnd, Dlg::kLocation, 2);
  },
              [&] { Press(dlg.m_hWnd, Dlg::kOk); }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(shown[6], L"1234") << "the passkey edit holds the passkey";
  EXPECT_EQ(mask, L'*') << "and shows it masked";
  EXPECT_EQ(title, L"LPS Setup");
  EXPECT_EQ(labels, L"Name:|MAC Address\n(BD ADDR)|Passkey\n(If Required)|Tracking|In Use|");
  EXPECT_EQ(dlg.m_name, CString(L"Station B"));
  // Group 3 was cleared, so "DA" becomes "00", and group 5 changes from "13" to "FF"; the other
  // four come back untouched. An emptied passkey, by contrast, is saved empty with no padding.
  EXPECT_EQ(dlg.m_address, CString(L"00:1A:7D:00:71:FF"));
  EXPECT_EQ(dlg.m_passkey, CString(L"")) << "no passkey needed";
  EXPECT_EQ(dlg.m_location, 2);
}

// The short address makes this test stricter: OK would have stored "00:1A:00:00:00:00", so finding
// "00:1A" afterwards shows that even the padding made for display was not written back.
TEST_F(AddLRBtLPSDlgTest, CancelLeavesTheValuesAsTheCallerSetThem)
{
  Dlg dlg(nullptr, 0);
  dlg.m_name = L"Station A";
  dlg.m_address = L"00:1A";
  dlg.m_location = 2;
  script.Run({[&] {
    ::SetDlgItemTextW(dlg.m_hWnd, Dlg::kName, L"Other");
    Pick(dlg.m_hWnd, Dlg::kLocation, 0);
  },
              [&] { Press(dlg.m_hWnd, Dlg::kCancel); }});
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_name, CString(L"Station A"));
  EXPECT_EQ(dlg.m_address, CString(L"00:1A"));
  EXPECT_EQ(dlg.m_location, 2);
}

TEST_F(AddLRBtLPSDlgTest, TheLocationsFollowTheMachineAndAnUnlistedOneIsSavedAsIdle)
{
  // A location is the index of its item, with 0 for idle. 3 and -1 have no item in a list of
  // three, so they select 0 and save 0. With both flags set the list still has Main and Aux, so
  // `single` shortens the list only when `mainAux` is off.
  const struct {
    bool mainAux, single;
    int location;
    std::vector<std::wstring> items;
    int selected, saved;
  } cases[] = {
      {false, false, 2, {L"Idle", L"Left", L"Right"}, 2, 2},
      {false, false, 1, {L"Idle", L"Left", L"Right"}, 1, 1},
      {false, false, 3, {L"Idle", L"Left", L"Right"}, 0, 0},
      {false, false, -1, {L"Idle", L"Left", L"Right"}, 0, 0},
      {true, false, 1, {L"Idle", L"Main", L"Aux"}, 1, 1},
      {true, true, 2, {L"Idle", L"Main", L"Aux"}, 2, 2},
      {false, true, 1, {L"Idle", L"Primary"}, 1, 1},
      // One location only: a stored second location has no item; it shows and saves as idle.
      {false, true, 2, {L"Idle", L"Primary"}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mainAux << c.single << " " << c.location);
    Dlg dlg(nullptr, 0);
    dlg.m_mainAux = c.mainAux;
    dlg.m_singleLocation = c.single;
    dlg.m_location = c.location;
    std::vector<std::wstring> items;
    // `GetCurSel` returns -1 when nothing is selected, so -2 marks a selection that was never
    // read.
    int selected = -2;
    script.Run({[&] {
      items = dlgtest::ComboItems(dlg.LocationCombo());
      selected = dlg.LocationCombo().GetCurSel();
      Press(dlg.m_hWnd, Dlg::kOk);
    }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(dlg.m_location, c.saved);
  }
}

TEST_F(AddLRBtLPSDlgTest, TheInUseButtonTogglesBetweenYesAndNo)
{
  // Runs from both starting states, so a button that could switch one way only would fail.
  for (const bool initial : {false, true}) {
    SCOPED_TRACE(initial);
    Dlg dlg(nullptr, 0);
    dlg.m_inUse = initial;
    dlg.m_name = L"Kept";
    struct Look {
      std::wstring text;
      COLORREF face;
      bool enabled;
    };
    std::vector<Look> looks;
    // The fatal assertion leaves just this lambda, not the test. A missing button therefore adds
    // no entry, and the size check after the run catches it.
    auto look = [&] {
      VU21BitmapButton* button = dlg.InUseButton();
      ASSERT_NE(button, nullptr);
      looks.push_back({ItemText(dlg, Dlg::kInUse), button->FaceColor(), ::IsWindowEnabled(button->m_hWnd) != FALSE});
    };
    // Looks before the first press and after each of the three presses, which makes four looks.
    script.Run({look, [&] { Press(dlg.m_hWnd, Dlg::kInUse); }, look, [&] { Press(dlg.m_hWnd, Dlg::kInUse); }, look,
                [&] { Press(dlg.m_hWnd, Dlg::kInUse); }, look, [&] { Press(dlg.m_hWnd, Dlg::kOk); }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    ASSERT_EQ(looks.size(), 4u);
    for (size_t i = 0; i < looks.size(); ++i) {
      // Even looks show the initial state and odd ones its opposite. Starting from false, the
      // texts run No, Yes, No, Yes, and the odd number of presses leaves the value flipped.
      const bool on = (i % 2 == 0) == initial;
      EXPECT_EQ(looks[i].text, on ? L"Yes" : L"No") << i;
      // A `COLORREF` keeps red in its lowest byte, so 65280 is pure green for Yes and 255 is pure
      // red for No.
      EXPECT_EQ(looks[i].face, on ? COLORREF(65280) : COLORREF(255)) << i;
      EXPECT_TRUE(looks[i].enabled) << i;
    }
    EXPECT_EQ(dlg.m_inUse, !initial) << "three presses";
    EXPECT_EQ(dlg.m_name, CString(L"Kept")) << "reloading the data keeps the name";
  }
}

// The in-use button reloads the dialog's data, so text still sitting in the edits would be lost if
// it were not taken over first. The press therefore comes between the typing and OK.
TEST_F(AddLRBtLPSDlgTest, WhatWasTypedSurvivesTheInUseButtonsReload)
{
  Dlg dlg(nullptr, 0);
  // Empty fields: the typed keys are their whole text (letters come lower case without Shift).
  dlg.m_address = L"00:1A::DA:71:13";
  // Clicking and typing are separate steps because the keys go to the edit that the click before
  // them gave the focus.
  script.Run({[&] { ClickWindow(Item(dlg, Dlg::kName)); }, [&] { Type(L"B"); },
              [&] { ClickWindow(Item(dlg, Dlg::kFirstGroup + 2)); }, [&] { Type(L"C4"); },
              [&] { Press(dlg.m_hWnd, Dlg::kInUse); }, [&] { Press(dlg.m_hWnd, Dlg::kOk); }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(dlg.m_inUse);
  EXPECT_EQ(dlg.m_name, CString(L"b"));
  // The double colon left group 2 empty, so "c4" is its whole text. It is stored in lower case,
  // which shows that saving does not change the case of what was typed.
  EXPECT_EQ(dlg.m_address, CString(L"00:1A:c4:DA:71:13"));
}

} // namespace
