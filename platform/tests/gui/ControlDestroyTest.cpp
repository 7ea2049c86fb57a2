// Controls destroyed by their parent from inside one of their own notifications: the control
// finishes the message it was handling and its state is freed once, after that.
#include "ControlTestSupport.h"

#include "platform/gui/ControlsInternal.h"

using namespace ctltest;

namespace {

// The helpers give a control enough items for a key or click to have something to act on. The test
// runs a table of controls through one loop: create and fill, install a hook that destroys the
// control during the chosen notification, act, then compare the number of live control states with
// the number before.
class ControlDestroyedInNotification : public ControlFixture {
protected:
  static void AddListViewItems(HWND lv)
  {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 120;
    col.pszText = const_cast<LPWSTR>(L"Name");
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    for (const wchar_t* s : {L"Dozer", L"Grader"}) {
      LVITEMW it{};
      it.mask = LVIF_TEXT;
      // An index beyond the end appends the item, so the order stays Dozer, Grader.
      it.iItem = 99;
      it.pszText = const_cast<LPWSTR>(s);
      SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    }
  }

  static void AddTreeItems(HWND t)
  {
    for (const wchar_t* s : {L"Site", L"Files"}) {
      TVINSERTSTRUCTW ins{};
      ins.hParent = TVI_ROOT;
      ins.hInsertAfter = TVI_LAST;
      ins.item.mask = TVIF_TEXT;
      ins.item.pszText = const_cast<LPWSTR>(s);
      SendMessageW(t, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins));
    }
  }

  // The message is a parameter because list boxes and combo boxes add strings with different ones.
  static void AddStrings(HWND h, UINT msg)
  {
    for (const wchar_t* s : {L"Metres", L"Feet"})
      SendMessageW(h, msg, 0, reinterpret_cast<LPARAM>(s));
  }
};

TEST_F(ControlDestroyedInNotification, FinishesTheMessageAndFreesItsStateOnce)
{
  struct Case {
    const char* name;
    LPCWSTR cls;
    DWORD style;
    UINT msg; // WM_COMMAND or WM_NOTIFY
    UINT code;
    // May be empty, as for the edit and the push button, which need no items; the loop tests it
    // before calling.
    std::function<void(HWND)> fill;
    std::function<void(HWND)> act;
  };
  const Case cases[] = {
      {"combo dropped by the program", WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL, WM_COMMAND, CBN_DROPDOWN,
       [](HWND h) { AddStrings(h, CB_ADDSTRING); },
       [](HWND h) { SendMessageW(h, CB_SHOWDROPDOWN, TRUE, 0); }},
      {"combo picked by a key", WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL, WM_COMMAND, CBN_SELCHANGE,
       [](HWND h) { AddStrings(h, CB_ADDSTRING); },
       [](HWND h) {
         SetFocus(h);
         Key(VK_DOWN);
       }},
      {"edit typed into", WC_EDITW, ES_AUTOHSCROLL, WM_COMMAND, EN_UPDATE, nullptr,
       [](HWND h) {
         SetFocus(h);
         Type(L"a");
       }},
      {"list box clicked", WC_LISTBOXW, LBS_NOTIFY, WM_COMMAND, LBN_SELCHANGE,
       [](HWND h) { AddStrings(h, LB_ADDSTRING); }, [](HWND h) { Click(h, 10, 5); }},
      {"list view keyed", WC_LISTVIEWW, LVS_REPORT, WM_NOTIFY, LVN_KEYDOWN, AddListViewItems,
       [](HWND h) {
         SetFocus(h);
         Key(VK_DOWN);
       }},
      {"tree view keyed", WC_TREEVIEWW, TVS_LINESATROOT, WM_NOTIFY, TVN_KEYDOWN, AddTreeItems,
       [](HWND h) {
         SetFocus(h);
         Key(VK_DOWN);
       }},
      {"push button clicked", WC_BUTTONW, BS_PUSHBUTTON, WM_COMMAND, BN_CLICKED, nullptr,
       [](HWND h) { Click(h, 10, 10); }},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the control exists, so the final comparison doesn't depend on what else is
    // alive.
    const size_t before = platform::gui::LiveControlStates();
    HWND h = Make(c.cls, L"", c.style | WS_TABSTOP, RECT{10, 10, 250, 200}, id);
    ASSERT_TRUE(h);
    if (c.fill)
      c.fill(h);
    // Messages from creation are handled before the hook is set, so they can't trigger the
    // destruction early.
    Pump();
    int destroyed = 0;
    // The code and message are copied into the lambda, while h and destroyed are held by
    // reference. The hook therefore has to be cleared before this round ends.
    State().hook = [&, code = c.code, msg = c.msg](HWND, UINT m, WPARAM wParam,
                                                   LPARAM lParam) -> std::optional<LRESULT> {
      HWND from = nullptr;
      // WM_COMMAND has its code in the high word of wParam and the sender in lParam. For WM_NOTIFY
      // both are in the NMHDR, so lParam is read as one just for that message.
      if (m == WM_COMMAND && msg == WM_COMMAND && HIWORD(wParam) == code)
        from = reinterpret_cast<HWND>(lParam);
      if (m == WM_NOTIFY && msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == code)
        from = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
      // Ignores other senders, and also a notification that arrives after the control is gone,
      // which would otherwise destroy it a second time.
      if (from != h || !IsWindow(h))
        return std::nullopt;
      ++destroyed;
      DestroyWindow(h);
      return 0;
    };
    // The control's own handler is still running when DestroyWindow returns to it, so its state
    // has to outlive that call.
    c.act(h);
    Pump();
    State().hook = nullptr;
    // A zero here would mean that the action never caused the notification, and the checks below
    // would prove nothing.
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(platform::gui::LiveControlStates(), before) << "the state is freed once the message is done";
    ++id;
  }
}

} // namespace
