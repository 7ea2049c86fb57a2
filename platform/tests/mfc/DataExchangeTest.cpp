/*
 * Checks how window members are copied to child controls and back by UpdateData, which calls a
 * form's DoDataExchange with FALSE to load the controls and TRUE to save from them. Small forms
 * list their exchanges in a fixed order, and the tests set one side, run the exchange and compare
 * the other. A failed exchange makes UpdateData return FALSE and shows a message box, which a hook
 * records instead of displaying. All the controls a form names must exist before its first
 * exchange, because a missing one is itself an error.
 */
#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int IDC_COUNT = 101;
constexpr int IDC_NAME = 102;
constexpr int IDC_ENABLED = 103;
// The three mode identifiers must stay consecutive, since the checks pass the first and last of
// them as a range.
constexpr int IDC_MODE_A = 104;
constexpr int IDC_MODE_B = 105;
constexpr int IDC_MODE_C = 106;
constexpr int IDC_AFTER_GROUP = 107;
constexpr int IDC_UNITS = 108;
constexpr int IDC_RATIO = 109;

// Captures the message boxes that failed exchanges show.
class MessageBoxCapture {
public:
  // The hook keeps a pointer to this object, so the destructor has to remove it. Returning IDOK
  // lets the failed exchange go on at once, with no box waiting for a user.
  MessageBoxCapture()
  {
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      texts.emplace_back(text);
      return IDOK;
    });
  }
  ~MessageBoxCapture() { platform::mfc::SetMessageBoxHook({}); }
  std::vector<CString> texts;
};

class CSettingsForm : public CWnd {
public:
  int m_count = 0;
  CString m_name;
  int m_enabled = 0;
  // -1 stands for no button chosen, and likewise for no item in m_units; a choice counts from 0.
  int m_mode = -1;
  int m_units = -1;
  double m_ratio = 0;
  CEdit m_nameEdit;

  // The order matters: each DDV check must directly follow the DDX call whose value it checks,
  // because it reports against the control exchanged last. The first failure ends the exchange, so
  // later members are not reached.
  void DoDataExchange(CDataExchange* pDX) override
  {
    DDX_Control(pDX, IDC_NAME, m_nameEdit);
    DDX_Text(pDX, IDC_COUNT, m_count);
    DDV_MinMaxInt(pDX, m_count, 1, 10);
    DDX_Text(pDX, IDC_NAME, m_name);
    DDV_MaxChars(pDX, m_name, 8);
    DDX_Check(pDX, IDC_ENABLED, m_enabled);
    // Only the first button of the group is named. The value is the position within the group, so
    // 1 means IDC_MODE_B.
    DDX_Radio(pDX, IDC_MODE_A, m_mode);
    DDX_CBIndex(pDX, IDC_UNITS, m_units);
    DDX_Text(pDX, IDC_RATIO, m_ratio);
  }
};

class DataExchangeTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(form.CreateEx(0, nullptr, L"form", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr));
    Make(L"Edit", IDC_COUNT, ES_AUTOHSCROLL | WS_GROUP);
    Make(L"Edit", IDC_NAME, ES_AUTOHSCROLL | WS_GROUP);
    Make(L"Button", IDC_ENABLED, BS_AUTOCHECKBOX | WS_GROUP);
    // WS_GROUP starts a radio group here and the next control with WS_GROUP ends it, so the group
    // is exactly the modes A, B and C. Without that style on IDC_AFTER_GROUP, its button would be
    // counted as a fourth mode.
    Make(L"Button", IDC_MODE_A, BS_AUTORADIOBUTTON | WS_GROUP);
    Make(L"Button", IDC_MODE_B, BS_AUTORADIOBUTTON);
    Make(L"Button", IDC_MODE_C, BS_AUTORADIOBUTTON);
    Make(L"Button", IDC_AFTER_GROUP, BS_AUTORADIOBUTTON | WS_GROUP);
    HWND units = Make(L"ComboBox", IDC_UNITS, CBS_DROPDOWNLIST | WS_GROUP);
    // The order of adding sets the indexes: m is 0, ft is 1 and usft is 2.
    for (const wchar_t* unit : {L"m", L"ft", L"usft"})
      ::SendMessageW(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
    Make(L"Edit", IDC_RATIO, ES_AUTOHSCROLL | WS_GROUP);
  }

  // The identifier also gives the position: 101 is placed at y = 30 and 109 at y = 270, so the
  // controls do not overlap and fit the 300 high form. For a child window the menu argument
  // carries the control's identifier.
  HWND Make(const wchar_t* cls, int id, DWORD style)
  {
    HWND h =
        ::CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 30 * (id - 100), 100, 24,
                          form.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(h, nullptr) << "control class " << static_cast<int>(cls[0]);
    return h;
  }

  CString Text(int id)
  {
    CString text;
    form.GetDlgItemText(id, text);
    return text;
  }

  CSettingsForm form;
  // Declared after the form and therefore destroyed before it, so the hook is gone by the time the
  // form is destroyed.
  MessageBoxCapture boxes;
};

TEST_F(DataExchangeTest, ValuesGoToTheControlsAndBack)
{
  form.m_count = 7;
  form.m_name = L"Dozer";
  form.m_enabled = 1;
  form.m_mode = 1;
  form.m_units = 2;
  form.m_ratio = 0.1;
  ASSERT_TRUE(form.UpdateData(FALSE));
  EXPECT_EQ(Text(IDC_COUNT), CString(L"7"));
  EXPECT_EQ(Text(IDC_NAME), CString(L"Dozer"));
  EXPECT_EQ(Text(IDC_RATIO), CString(L"0.1")) << "shortest form of the double";
  EXPECT_EQ(form.IsDlgButtonChecked(IDC_ENABLED), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(form.GetCheckedRadioButton(IDC_MODE_A, IDC_MODE_C), IDC_MODE_B);
  EXPECT_EQ(form.SendDlgItemMessage(IDC_UNITS, CB_GETCURSEL), 2);
  EXPECT_EQ(form.m_nameEdit.m_hWnd, ::GetDlgItem(form.m_hWnd, IDC_NAME)) << "DDX_Control subclasses";

  // The blanks around the 9 and the exponent in the ratio are deliberate: both are accepted as
  // numbers.
  form.SetDlgItemText(IDC_COUNT, L"  9 ");
  form.SetDlgItemText(IDC_NAME, L"Grader");
  form.SetDlgItemText(IDC_RATIO, L"-2.5e-3");
  form.CheckDlgButton(IDC_ENABLED, BST_UNCHECKED);
  form.CheckRadioButton(IDC_MODE_A, IDC_MODE_C, IDC_MODE_C);
  form.CheckDlgButton(IDC_AFTER_GROUP, BST_CHECKED); // another group: not counted
  form.SendDlgItemMessage(IDC_UNITS, CB_SETCURSEL, 0);
  ASSERT_TRUE(form.UpdateData(TRUE));
  EXPECT_EQ(form.m_count, 9);
  EXPECT_EQ(form.m_name, CString(L"Grader"));
  EXPECT_DOUBLE_EQ(form.m_ratio, -2.5e-3);
  EXPECT_EQ(form.m_enabled, 0);
  EXPECT_EQ(form.m_mode, 2);
  EXPECT_EQ(form.m_units, 0);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(DataExchangeTest, BadInputIsReportedAndStopsTheExchange)
{
  ASSERT_TRUE(form.UpdateData(FALSE));
  // Each row has one bad field, so the expected message tells which exchange failed. 99999999999
  // has only digits but does not fit an int, so it is reported as no integer; 11 and 0 do parse
  // and fail the range 1 to 10 instead. L"nan" is refused although it names a floating-point
  // value.
  const struct {
    const wchar_t* count;
    const wchar_t* name;
    const wchar_t* ratio;
    const wchar_t* message;
  } cases[] = {
      {L"12abc", L"ok", L"1", L"Please enter an integer."},
      {L"", L"ok", L"1", L"Please enter an integer."},
      {L"99999999999", L"ok", L"1", L"Please enter an integer."},
      {L"11", L"ok", L"1", L"Please enter an integer between 1 and 10."},
      {L"0", L"ok", L"1", L"Please enter an integer between 1 and 10."},
      {L"5", L"far too long", L"1", L"Please enter no more than 8 characters."},
      {L"5", L"ok", L"1.5.", L"Please enter a number."},
      {L"5", L"ok", L"nan", L"Please enter a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<const char*>(CStringA(c.message)));
    form.m_count = 3;
    form.SetDlgItemText(IDC_COUNT, c.count);
    // Loading limited this edit to 8 characters, but the limit holds for typing and not for text
    // set by the program. The 12 characters of L"far too long" therefore get in and reach the
    // length check.
    form.SetDlgItemText(IDC_NAME, c.name);
    form.SetDlgItemText(IDC_RATIO, c.ratio);
    // Emptied for each row, so that the count of one box belongs to this exchange alone.
    boxes.texts.clear();
    EXPECT_FALSE(form.UpdateData(TRUE));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], CString(c.message));
  }
  // The failing control gets the focus with its text selected.
  form.SetDlgItemText(IDC_COUNT, L"abc");
  form.SetDlgItemText(IDC_NAME, L"ok");
  EXPECT_FALSE(form.UpdateData(TRUE));
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(form.m_hWnd, IDC_COUNT));
  // The selection runs from 0 to 3, the whole of L"abc", so the user's next key replaces the bad
  // text.
  DWORD start = 0, end = 0;
  form.SendDlgItemMessage(IDC_COUNT, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                          reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 3u);
}

TEST_F(DataExchangeTest, MaxCharsLimitsTheEditWhenLoading)
{
  // While loading, DDV_MaxChars passes its limit on to the edit, so a user cannot type a ninth
  // character.
  ASSERT_TRUE(form.UpdateData(FALSE));
  EXPECT_EQ(form.SendDlgItemMessage(IDC_NAME, EM_GETLIMITTEXT), 8);
}

TEST(DataExchange, MissingControlIsAnError)
{
  // No control has the identifier 4242, so the exchange fails before any text is read.
  class CMissing : public CWnd {
  public:
    int value = 0;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 4242, value); }
  } wnd;
  MessageBoxCapture boxes;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_FALSE(wnd.UpdateData(TRUE));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], CString(L"An unsupported operation was attempted."));
}

} // namespace

namespace {

constexpr int IDC_SITE_LIST = 301;
constexpr int IDC_SITE_COMBO = 302;
constexpr int IDC_SITE_DROP = 303;

class CListsForm : public CWnd {
public:
  CString m_listText, m_comboText, m_dropText;
  int m_listIndex = -1;
  void DoDataExchange(CDataExchange* pDX) override
  {
    // The list box is exchanged twice, as text and then as index. When loading, the later call
    // decides the selection; when saving, both read the same item.
    DDX_LBString(pDX, IDC_SITE_LIST, m_listText);
    DDX_LBIndex(pDX, IDC_SITE_LIST, m_listIndex);
    DDX_CBString(pDX, IDC_SITE_COMBO, m_comboText);
    DDX_CBStringExact(pDX, IDC_SITE_DROP, m_dropText);
  }
};

TEST(DataExchange, ListAndComboStrings)
{
  CListsForm form;
  ASSERT_TRUE(form.CreateEx(0, nullptr, L"lists", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr));
  auto make = [&](const wchar_t* cls, int id, DWORD style) {
    HWND h = ::CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 80, form.m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    for (const wchar_t* site : {L"North", L"North pit", L"South"})
      ::SendMessageW(h, cls[0] == L'L' ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(site));
    return h;
  };
  make(L"ListBox", IDC_SITE_LIST, LBS_NOTIFY);
  HWND combo = make(L"ComboBox", IDC_SITE_COMBO, CBS_DROPDOWN);
  make(L"ComboBox", IDC_SITE_DROP, CBS_DROPDOWNLIST);

  form.m_listText = L"North p"; // a prefix selects the first match
  form.m_listIndex = 2;         // the index exchange runs after and wins
  form.m_comboText = L"Quarry"; // not in the list: typed into the edit part
  form.m_dropText = L"North";   // exact: not the prefix match "North pit"
  ASSERT_TRUE(form.UpdateData(FALSE));
  // L"North p" alone would select item 1, so a selection of 2 shows that the index was applied
  // last.
  EXPECT_EQ(form.SendDlgItemMessage(IDC_SITE_LIST, LB_GETCURSEL), 2);
  CString text;
  CWnd::FromHandle(combo)->GetWindowText(text);
  EXPECT_EQ(text, CString(L"Quarry"));
  EXPECT_EQ(form.SendDlgItemMessage(IDC_SITE_DROP, CB_GETCURSEL), 0);

  // The selections move to item 1 while the other combo box is left alone, so its typed text has
  // to survive the round trip.
  form.SendDlgItemMessage(IDC_SITE_LIST, LB_SETCURSEL, 1);
  form.SendDlgItemMessage(IDC_SITE_DROP, CB_SETCURSEL, 1);
  ASSERT_TRUE(form.UpdateData(TRUE));
  EXPECT_EQ(form.m_listText, CString(L"North pit"));
  EXPECT_EQ(form.m_listIndex, 1);
  EXPECT_EQ(form.m_comboText, CString(L"Quarry"));
  EXPECT_EQ(form.m_dropText, CString(L"North pit"));
}

} // namespace

namespace {

// A drop-down combo's value is the text of its edit part: text the user typed over a chosen
// item, and no text at all once the user has cleared it, never the item chosen before.
TEST(DataExchange, AComboBoxGivesTheTextOfItsEditPart)
{
  CListsForm form;
  ASSERT_TRUE(form.CreateEx(0, nullptr, L"lists", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr));
  auto make = [&](const wchar_t* cls, int id, DWORD style) {
    return ::CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 80, form.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  };
  // The list box and the last combo box are not looked at here, but the form exchanges them too,
  // and UpdateData would fail without them.
  make(L"ListBox", IDC_SITE_LIST, LBS_NOTIFY);
  HWND combo = make(L"ComboBox", IDC_SITE_COMBO, CBS_DROPDOWN);
  make(L"ComboBox", IDC_SITE_DROP, CBS_DROPDOWNLIST);
  for (const wchar_t* site : {L"North", L"South"})
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(site));
  // The edit part is a child window of the drop-down combo box, and typing has to go to it
  // directly.
  HWND edit = ::GetWindow(combo, GW_CHILD);
  ASSERT_NE(edit, nullptr);

  // Null means that nothing is typed and the chosen item stays, while an empty string means that
  // the text is deleted.
  const struct {
    const wchar_t* typed;
    const wchar_t* expected;
  } cases[] = {{nullptr, L"South"}, {L"South pit", L"South pit"}, {L"", L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<const char*>(CStringA(c.expected)));
    ::SendMessageW(combo, CB_SETCURSEL, 1, 0);
    if (c.typed) {
      // The user selects the edit's text and types over it (or deletes it).
      ::SendMessageW(edit, EM_SETSEL, 0, -1);
      ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.typed));
    }
    // A value that no case expects, so an exchange that wrote nothing would be noticed, above all
    // in the case with empty text.
    form.m_comboText = L"before";
    ASSERT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.m_comboText, CString(c.expected));
  }
}

} // namespace
