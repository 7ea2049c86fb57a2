// The in-place cell editors over a framework list control: what they report when they end
// (text, state, exit key, sender and receiver), how they end (keys, a click elsewhere, a pick in
// the drop-down part), the validation table, and the edit growing with its text.
#include "pemrin/InPlaceEditors.h"
#include "pemrin/tests/ControlsTestSupport.h"

#include "platform/gui/CommCtrl.h"
#include "platform/mfc/CommonControls.h"

#include <string>
#include <vector>

namespace {

using dlgtest::Key;
using dlgtest::Pump;

constexpr UINT kListId = 4001;
constexpr UINT kEditorId = 4002;

// A copy of one notification. The structure and its text belong to the sender and may be gone
// after the handler returns, so the values are stored here. Items and length start at -1, which
// differs from any cell or text length the tests expect.
struct Ended {
  WPARAM wParam = 0;
  HWND from = nullptr;
  UINT_PTR id = 0;
  int item = -1, subItem = -1;
  std::wstring text;
  int length = -1;
  UINT state = 0;
  LPARAM exitKey = 0;
};

// A dialog holding a framework list control; it records the end-of-label-edit notifications.
class CCellDialog : public dlgtest::CSampleDlg {
public:
  CCellDialog() : CSampleDlg(IDD_OTHER) {}
  CListCtrl list;
  std::vector<Ended> ends;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override { return VU21GenericDlg::OnCommand(wParam, lParam); }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
  {
    // Other notifications arrive here too, with different structures. They all begin with the same
    // header, so the code in it is checked before any list field is read. A null text is stored as
    // "<null>" to keep it apart from the empty text of a refusal or cancel.
    const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
    if (info->hdr.code == LVN_ENDLABELEDITW)
      ends.push_back(Ended{wParam, info->hdr.hwndFrom, info->hdr.idFrom, info->item.iItem, info->item.iSubItem,
                           info->item.pszText ? info->item.pszText : L"<null>", info->item.cchTextMax,
                           info->item.state, info->item.lParam});
    *pResult = 0;
    // TRUE marks the notification as handled, with the result set to 0 above.
    return TRUE;
  }
};

class InPlaceEditors : public dlgtest::DialogFixture {
protected:
  CCellDialog* OpenHost()
  {
    auto* d = new CCellDialog;
    // The dialog is handed to the fixture's list before Create, so it is on record even when
    // creation fails.
    m_dialogs.push_back(d);
    EXPECT_TRUE(d->Create());
    // The list alone fills the dialog: its own buttons are hidden.
    d->MoveWindow(0, 0, 400, 300);
    for (UINT id : {IDC_ACTION, IDOK})
      d->GetDlgItem(id)->ShowWindow(SW_HIDE);
    EXPECT_TRUE(d->list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(10, 10, 210, 150), d, kListId));
    d->list.SetFont(d->GetFont());
    d->ShowWindow(SW_SHOW);
    // The edits must receive injected keys, which go to the focus window, so the host is made
    // active first.
    d->SetActiveWindow();
    Pump();
    return d;
  }
  // An edit over the cell (row 4, column 2) at (20, 30)-(70, 50) of the list.
  static CInPlaceEdit* EditCell(CCellDialog* d, const wchar_t* text,
                                inplaceEdit_validation validation = inplaceEdit_None)
  {
    auto* edit = new CInPlaceEdit(4, 2, text, validation);
    // On failure the test is marked as failed and null is returned; callers check the pointer
    // before they use it.
    if (!edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(20, 30, 70, 50), &d->list, kEditorId)) {
      ADD_FAILURE() << "edit not created";
      return nullptr;
    }
    Pump();
    return edit;
  }
  // Characters are queued one by one and handled together in the Pump at the end. An empty text
  // queues nothing, so the edit stays as it was.
  static void Type(const std::wstring& text)
  {
    for (wchar_t c : text)
      platform::gui::InjectChar(c);
    Pump();
  }
};

TEST_F(InPlaceEditors, TheEditOpensOnItsTextWithTheFocus)
{
  CCellDialog* d = OpenHost();
  CInPlaceEdit* edit = EditCell(d, L"12.5");
  ASSERT_TRUE(edit);
  EXPECT_EQ(::GetFocus(), edit->m_hWnd);
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, L"12.5");
  // Starting at -1 makes sure that the 0 and 4 below really come from GetSel.
  int from = -1, to = -1;
  edit->GetSel(from, to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 4) << "the whole text is selected";
  // With all four characters selected, the typed one replaces them; with the caret merely at the
  // end the report would be "12.57".
  Type(L"7");
  Key(VK_RETURN);
  ASSERT_EQ(d->ends.size(), 1u);
  EXPECT_EQ(d->ends[0].text, L"7") << "typing replaced the selected text";
}

TEST_F(InPlaceEditors, TheValidationDecidesWhatIsReported)
{
  struct Case {
    inplaceEdit_validation validation;
    const wchar_t* text;
    bool accepted;
  };
  // Each row is tried twice, by a direct call and by typing into an edit. An empty text passes as
  // a positive integer, a trailing space does not, and a validation value outside the named ones
  // accepts any text. Among the reals, 1e400 overflows to infinity and is refused, while 1e-400
  // shrinks to nearly nothing or zero and is accepted.
  const Case cases[] = {
      {inplaceEdit_PositiveInteger, L"-3", false},
      {inplaceEdit_PositiveInteger, L"42", true},
      {inplaceEdit_PositiveInteger, L"4.5", false},
      {inplaceEdit_PositiveInteger, L"", true},
      {inplaceEdit_Integer, L"-3", true},
      {inplaceEdit_Integer, L"7 ", false},
      {inplaceEdit_Real, L"1e3", true},
      {inplaceEdit_Real, L"1.5x", false},
      {inplaceEdit_Real, L"-0.25", true},
      {inplaceEdit_PositiveReal, L"-0.25", false},
      {inplaceEdit_PositiveReal, L"0", true},
      {inplaceEdit_Alpha, L"Pad", true},
      {inplaceEdit_Alpha, L"Pad3", false},
      {inplaceEdit_AlphaNumeric, L"Pad3", true},
      {inplaceEdit_AlphaNumeric, L"Pad 3", false},
      {inplaceEdit_None, L"any text!", true},
      {static_cast<inplaceEdit_validation>(9), L"x?", true},
      // The C library reads these as numbers, but none is a real number.
      {inplaceEdit_Real, L"nan", false},
      {inplaceEdit_Real, L"-inf", false},
      {inplaceEdit_Real, L"-1e400", false},
      {inplaceEdit_PositiveReal, L"inf", false},
      {inplaceEdit_PositiveReal, L"1e400", false},
      {inplaceEdit_PositiveReal, L"1e-400", true},
  };
  CCellDialog* d = OpenHost();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_wstring(c.validation) + L" '" + c.text + L"'");
    EXPECT_EQ(InPlaceTextAccepted(c.text, c.validation), c.accepted);
    // The dialog is shared by all rows, so earlier notifications are dropped to let the count of
    // one below stand for this row alone.
    d->ends.clear();
    // The text typed into an empty edit, ended with Enter.
    ASSERT_TRUE(EditCell(d, L"", c.validation));
    Type(c.text);
    Key(VK_RETURN);
    ASSERT_EQ(d->ends.size(), 1u);
    const Ended& e = d->ends[0];
    // A refused text is not passed on: "4.5" typed as a positive integer is reported as an empty
    // text of length 0 with the refused state.
    EXPECT_EQ(e.text, c.accepted ? c.text : L"");
    EXPECT_EQ(e.length, c.accepted ? static_cast<int>(std::wstring(c.text).size()) : 0);
    // A refusal is marked apart from an accepted text (an accepted empty text included).
    const UINT state = c.accepted ? inplaceEnd_Accepted : inplaceEnd_Refused;
    EXPECT_EQ(e.state, state);
    EXPECT_EQ(e.exitKey, inplaceExit_Other);
  }
}

TEST_F(InPlaceEditors, TheEditReportsItsCellToTheDialogAndGoes)
{
  CCellDialog* d = OpenHost();
  CInPlaceEdit* edit = EditCell(d, L"Pad");
  ASSERT_TRUE(edit);
  // The handle is copied while the edit is alive, so the later check does not go through a pointer
  // to an edit that has ended.
  const HWND hwnd = edit->m_hWnd;
  Key(VK_RETURN);
  ASSERT_EQ(d->ends.size(), 1u);
  const Ended& e = d->ends[0];
  // The edit sends 0 here, whereas the combo box further down sends the id of the list.
  EXPECT_EQ(e.wParam, 0u);
  EXPECT_EQ(e.from, d->list.m_hWnd) << "the list is the sender";
  EXPECT_EQ(e.id, kEditorId);
  EXPECT_EQ(e.item, 4);
  EXPECT_EQ(e.subItem, 2);
  EXPECT_EQ(e.text, L"Pad");
  EXPECT_EQ(e.length, 3);
  EXPECT_EQ(::GetFocus(), d->list.m_hWnd);
  EXPECT_FALSE(::IsWindow(hwnd)) << "the edit destroyed itself";
  // Ending the edit also moves the focus away from it. Another round of messages shows that the
  // loss of focus does not send a second notification.
  Pump();
  EXPECT_EQ(d->ends.size(), 1u) << "one notification";
}

TEST_F(InPlaceEditors, TheWayOutIsTheExitKey)
{
  struct Case {
    const char* name;
    std::vector<int> keys; // pressed together, the last one pressed and released
    LPARAM exitKey;
    bool cancelled;
  };
  const Case cases[] = {
      {"Up", {VK_UP}, inplaceExit_Up, false},
      {"Down", {VK_DOWN}, inplaceExit_Down, false},
      {"Tab", {VK_TAB}, inplaceExit_Tab, false},
      {"Shift+Tab", {VK_SHIFT, VK_TAB}, inplaceExit_ShiftTab, false},
      {"Enter", {VK_RETURN}, inplaceExit_Other, false},
      {"Escape", {VK_ESCAPE}, inplaceExit_Other, true},
      {"click elsewhere", {}, inplaceExit_Other, false},
  };
  CCellDialog* d = OpenHost();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d->ends.clear();
    ASSERT_TRUE(EditCell(d, L"", inplaceEdit_PositiveInteger));
    Type(L"15");
    // No keys stands for the mouse case. The point (150, 100) is on the list but outside the edit,
    // which covers (20, 30) to (70, 50).
    if (c.keys.empty()) {
      dlgtest::Click(d->list.m_hWnd, 150, 100);
    } else {
      // All keys but the last are held down first, so for Shift+Tab the edit sees Shift pressed
      // when Tab arrives. They are released after it, leaving no key down for the next case.
      for (size_t i = 0; i + 1 < c.keys.size(); ++i)
        platform::gui::InjectKey(c.keys[i], true);
      Key(c.keys.back());
      for (size_t i = 0; i + 1 < c.keys.size(); ++i)
        platform::gui::InjectKey(c.keys[i], false);
      Pump();
    }
    ASSERT_EQ(d->ends.size(), 1u);
    const Ended& e = d->ends[0];
    EXPECT_EQ(e.exitKey, c.exitKey);
    // Escape drops the typed "15" and reports an empty text, although the text would have passed
    // the validation.
    EXPECT_EQ(e.text, c.cancelled ? L"" : L"15");
    EXPECT_EQ(e.length, c.cancelled ? 0 : 2);
    EXPECT_EQ(e.state, c.cancelled ? 1u : 0u);
    EXPECT_TRUE(d->clicked.empty()) << "the dialog's buttons saw nothing";
    EXPECT_EQ(d->okCalls + d->cancelCalls, 0) << "Enter and Escape stay with the edit";
  }
}

TEST_F(InPlaceEditors, TypingWidensTheEditUpToTheListsEdge)
{
  CCellDialog* d = OpenHost();
  CInPlaceEdit* edit = EditCell(d, L"", inplaceEdit_None);
  ASSERT_TRUE(edit);
  CRect listClient;
  d->list.GetClientRect(&listClient);
  // Converts the edit's screen rectangle to the list's client coordinates, the ones in which it
  // was created and in which the list's right edge is known.
  auto rect = [&] {
    CRect r;
    edit->GetWindowRect(&r);
    d->list.ScreenToClient(&r);
    return r;
  };
  Type(L"ab");
  EXPECT_EQ(rect().Width(), 50) << "a short text fits";
  // The starting width is 70 - 20 = 50; from here on it serves as the lower bound that each new
  // width must reach.
  int last = 50;
  bool grew = false;
  // The edit grows only when the text needs room and stops at the edge, so single steps may leave
  // the width alone. That is why growth is collected in a flag, and the edge is checked after the
  // loop.
  for (int i = 0; i < 60; ++i) {
    Type(L"W");
    const CRect r = rect();
    EXPECT_EQ(r.left, 20);
    EXPECT_GE(r.Width(), last) << "never narrower";
    EXPECT_LE(r.right, listClient.right) << "never past the list's edge";
    grew |= r.Width() > last;
    last = r.Width();
  }
  EXPECT_TRUE(grew);
  EXPECT_EQ(rect().right, listClient.right) << "a long text reaches the edge";
  // Ends the edit, so it is not left open when the fixture takes the dialog down.
  Key(VK_RETURN);
}

TEST_F(InPlaceEditors, TheComboReportsItsPickToTheListsParent)
{
  CCellDialog* d = OpenHost();
  // The combo boxes get a pointer to this list, so it is declared outside the loop and outlives
  // each of them.
  CStringList choices;
  for (const wchar_t* s : {L"Blade", L"Bucket", L"Ripper"})
    choices.AddTail(s);
  enum class End { Pick, Return, Escape, ClickElsewhere };
  struct Case {
    End how;
    const wchar_t* reported;
  };
  // Each combo starts on entry 1, "Bucket", and reports it when it is left without a new choice.
  // The pick goes to the third entry, "Ripper", and Escape reports an empty text.
  const Case cases[] = {
      {End::Pick, L"Ripper"}, {End::Return, L"Bucket"}, {End::Escape, L""}, {End::ClickElsewhere, L"Bucket"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.how));
    d->ends.clear();
    auto* combo = new CInPlaceComboBox(6, 1, &choices, 1);
    // For a combo box the height of 100 includes the part that drops down, not just the visible
    // field.
    ASSERT_TRUE(combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(60, 20, 160, 120),
                              &d->list, kEditorId));
    Pump();
    const HWND hwnd = combo->m_hWnd;
    EXPECT_EQ(::GetFocus(), hwnd);
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), 1);
    switch (c.how) {
    case End::Pick: {
      // The list opens under a click; a click on its third item ends the edit at once.
      controlstest::ClickCentre(hwnd);
      ASSERT_TRUE(combo->GetDroppedState());
      CRect field;
      combo->GetWindowRect(&field);
      // Aims at the middle of the third item, two and a half item heights below the field. With a
      // height of 15, 15 * 5 / 2 = 37 falls within that item's 30 to 45; multiplying before
      // dividing keeps the half.
      platform::gui::InjectClick(field.CenterPoint().x, field.bottom + combo->GetItemHeight(0) * 5 / 2);
      Pump();
      break;
    }
    case End::Return:
      Key(VK_RETURN);
      break;
    case End::Escape:
      Key(VK_ESCAPE);
      break;
    case End::ClickElsewhere:
      // The combo starts at x = 60, so a click at x = 20 lands on the list itself.
      dlgtest::Click(d->list.m_hWnd, 20, 120);
      break;
    }
    Pump();
    ASSERT_EQ(d->ends.size(), 1u);
    const Ended& e = d->ends[0];
    EXPECT_EQ(e.wParam, kListId);
    EXPECT_EQ(e.from, d->list.m_hWnd);
    EXPECT_EQ(e.id, kEditorId);
    EXPECT_EQ(e.item, 6);
    EXPECT_EQ(e.subItem, 1);
    EXPECT_EQ(e.text, c.reported);
    EXPECT_EQ(e.length, static_cast<int>(std::wstring(c.reported).size()));
    // Both outcomes are cast to UINT to match the type of the recorded state.
    EXPECT_EQ(e.state, c.how == End::Escape ? static_cast<UINT>(inplaceEnd_Cancelled)
                                            : static_cast<UINT>(inplaceEnd_Accepted))
        << "only Escape is a cancel";
    EXPECT_FALSE(::IsWindow(hwnd)) << "the combo closed itself";
    EXPECT_EQ(d->okCalls + d->cancelCalls, 0);
  }
}

} // namespace
