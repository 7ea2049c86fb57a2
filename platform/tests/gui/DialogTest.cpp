// The dialog manager: templates, initial focus, Tab order, radio groups, Enter and Escape,
// mnemonics, modal loops and the item helpers.
#include "ControlTestSupport.h"

#include "platform/gui/MessageBox.h"
#include "testsupport/LoopBound.h"

using namespace ctltest;
using platform::gui::DialogItemTemplate;
using platform::gui::DialogTemplate;

namespace {

// What a dialog procedure saw.
struct DialogLog {
  // Ids of the buttons in the order in which their clicks came in.
  std::vector<int> commands;
  bool initSeen = false;
  // The control the dialog manager means to focus, as it passes it with WM_INITDIALOG.
  HWND initFocus = nullptr;
  INT_PTR initResult = TRUE;
  // When false the dialog stays open, so that one test can record several presses.
  bool endOnCommand = true;
};

// The way from a plain dialog procedure to the test's log. LoggingProc uses it unchecked, so it
// has to be set for as long as a dialog with that procedure is open.
DialogLog* g_log = nullptr;

INT_PTR LoggingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_INITDIALOG:
    g_log->initSeen = true;
    g_log->initFocus = reinterpret_cast<HWND>(wParam);
    (void)lParam;
    return g_log->initResult;
  case WM_COMMAND:
    // BN_CLICKED is 0, so the command that Enter or Escape sends without any button behind it
    // passes here too.
    if (HIWORD(wParam) == BN_CLICKED) {
      g_log->commands.push_back(LOWORD(wParam));
      // The form's radio buttons (20 to 22) and its check box (30) are recorded but do not end the
      // dialog.
      if (g_log->endOnCommand &&
          (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) >= 100))
        EndDialog(dialog, LOWORD(wParam));
    }
    return TRUE;
  default:
    return FALSE;
  }
}

// Makes each item a visible child, so callers give only the styles that matter to them.
DialogItemTemplate Item(const wchar_t* cls, const wchar_t* text, int id, DWORD style, RECT r)
{
  DialogItemTemplate item;
  item.className = cls;
  item.text = text;
  item.id = static_cast<DWORD>(id);
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.rect = r;
  return item;
}

// A dialog with a label, two edits, a radio group, a check box, OK and Cancel.
DialogTemplate FormTemplate(bool withOk = true)
{
  // Tab follows the order in which the items are added, so moving one changes what the focus tests
  // expect.
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  t.rect = RECT{40, 40, 360, 260};
  t.caption = L"Form";
  // The label comes right before the first edit, because its mnemonic gives the focus to the next
  // control that can take it.
  t.items.push_back(Item(WC_STATICW, L"&Name:", 10, SS_LEFT, RECT{10, 12, 60, 28}));
  t.items.push_back(
      Item(WC_EDITW, L"first", 11, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, RECT{70, 10, 300, 32}));
  t.items.push_back(Item(WC_EDITW, L"", 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, RECT{70, 40, 300, 62}));
  // WS_GROUP here opens the radio group and the one on Keep closes it, which bounds the arrow
  // keys. Of the three buttons only Red has a tab stop in the template.
  t.items.push_back(
      Item(WC_BUTTONW, L"&Red", 20, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, RECT{10, 70, 100, 90}));
  t.items.push_back(Item(WC_BUTTONW, L"&Green", 21, BS_AUTORADIOBUTTON, RECT{10, 92, 100, 112}));
  t.items.push_back(Item(WC_BUTTONW, L"&Blue", 22, BS_AUTORADIOBUTTON, RECT{10, 114, 100, 134}));
  t.items.push_back(
      Item(WC_BUTTONW, L"&Keep", 30, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, RECT{120, 70, 220, 90}));
  // Without this item the dialog has no default button.
  if (withOk)
    t.items.push_back(
        Item(WC_BUTTONW, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, RECT{150, 180, 225, 203}));
  t.items.push_back(
      Item(WC_BUTTONW, L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{235, 180, 310, 203}));
  return t;
}

class DialogManagerTest : public ControlFixture {
protected:
  void SetUp() override
  {
    ControlFixture::SetUp();
    g_log = &log;
  }
  void TearDown() override
  {
    // The test may have closed the dialog itself, so the handle is checked first. The log is let
    // go last, since destroying windows still sends messages to LoggingProc.
    if (dialog && IsWindow(dialog))
      DestroyWindow(dialog);
    ControlFixture::TearDown();
    g_log = nullptr;
  }
  // Keeps the handle in the fixture, as Item, Press and TearDown all work on that one dialog.
  HWND Open(const DialogTemplate& t)
  {
    dialog = platform::gui::CreateDialogFromTemplate(nullptr, t, parent, &LoggingProc, 0);
    Pump(dialog);
    return dialog;
  }
  // The form with a drop-down list combo of two entries (id 40) after its label, the combo
  // focused and its list dropped by F4; buttons do not end the dialog.
  HWND OpenDropped()
  {
    log.endOnCommand = false;
    DialogTemplate t = FormTemplate();
    // The leading colons are needed, because the member Item, which looks up a control, hides the
    // function that describes one. The combo's height of 105 makes room for the dropped list.
    t.items.insert(
        t.items.begin() + 1,
        ::Item(WC_COMBOBOXW, L"", 40, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, RECT{120, 95, 250, 200}));
    Open(t);
    HWND combo = Item(40);
    for (const wchar_t* s : {L"Metres", L"Feet"})
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // The focus is moved through the dialog manager and not by a bare SetFocus, so that it also
    // keeps its default button in step.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(combo), TRUE);
    Pump(dialog);
    Key(VK_F4, dialog);
    return combo;
  }
  HWND Item(int id) const { return GetDlgItem(dialog, id); }
  void Press(int vk) { Key(vk, dialog); }

  DialogLog log;
  HWND dialog = nullptr;
};

TEST_F(DialogManagerTest, InitDialogFocusesTheFirstTabStopAndSelectsItsText)
{
  Open(FormTemplate());
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(log.initSeen);
  // Control 10 is a label without a tab stop, so the first control to qualify is the edit 11.
  EXPECT_EQ(log.initFocus, Item(11));
  EXPECT_EQ(GetFocus(), Item(11));
  DWORD a = 0;
  DWORD b = 0;
  SendMessageW(Item(11), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 0u);
  // The selection runs from 0 to 5, the whole of "first", so typing would replace it.
  EXPECT_EQ(b, 5u);
  // The low half is the default button's id and the high half says that there is one.
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKELONG(IDOK, DC_HASDEFID)));
}

TEST_F(DialogManagerTest, FocusChosenDuringInitSurvivesActivation)
{
  struct Local {
    static INT_PTR Proc(HWND dlg, UINT msg, WPARAM, LPARAM)
    {
      if (msg == WM_INITDIALOG) {
        SetFocus(GetDlgItem(dlg, 12));
        // FALSE tells the dialog manager that the focus has been set and it must not move it to
        // the first tab stop.
        return FALSE;
      }
      return FALSE;
    }
  };
  dialog = platform::gui::CreateDialogFromTemplate(nullptr, FormTemplate(), parent, &Local::Proc, 0);
  Pump(dialog);
  EXPECT_EQ(GetFocus(), Item(12));
  // Going to the parent and back makes the dialog restore its focus, which must be the control
  // that had it and not the first tab stop.
  SetActiveWindow(parent);
  SetActiveWindow(dialog);
  Pump(dialog);
  EXPECT_EQ(GetFocus(), Item(12));
}

TEST_F(DialogManagerTest, TabAndShiftTabFollowTheTabStopsAndWrap)
{
  Open(FormTemplate());
  // With Red checked, Tab enters the radio group at Red, which is the stop the list below expects.
  SendMessageW(Item(20), BM_SETCHECK, BST_CHECKED, 0);
  // Starts from edit 11, which has the focus on opening. 21 and 22 are missing because they have
  // no tab stop, and the last step wraps round to 11.
  const int forward[] = {12, 20, 30, IDOK, IDCANCEL, 11};
  for (int id : forward) {
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Item(id)) << "expected control " << id;
  }
  Chord(VK_SHIFT, VK_TAB, dialog);
  EXPECT_EQ(GetFocus(), Item(IDCANCEL));
  // Disabled and hidden controls are skipped.
  EnableWindow(Item(IDOK), FALSE);
  Chord(VK_SHIFT, VK_TAB, dialog);
  EXPECT_EQ(GetFocus(), Item(30));
}

TEST_F(DialogManagerTest, ArrowsMoveWithinTheRadioGroupAndCheckIt)
{
  Open(FormTemplate());
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(20)), TRUE);
  Pump(dialog);
  ASSERT_EQ(GetFocus(), Item(20));
  // An arrow moves the focus and checks the button it arrives at, which unchecks the one before.
  // Two more steps go from 21 to 22 and back round to 20.
  Press(VK_DOWN);
  EXPECT_EQ(GetFocus(), Item(21));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 21), static_cast<UINT>(BST_CHECKED));
  Press(VK_DOWN);
  Press(VK_DOWN); // wraps inside the group, never to the check box
  EXPECT_EQ(GetFocus(), Item(20));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 20), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 21), static_cast<UINT>(BST_UNCHECKED));
  Press(VK_UP);
  EXPECT_EQ(GetFocus(), Item(22));
}

TEST_F(DialogManagerTest, EnterSendsTheDefaultButtonAndEscapeCancel)
{
  log.endOnCommand = false;
  Open(FormTemplate());
  // The focus is in an edit here, so Enter goes to the default button, while Escape sends
  // IDCANCEL.
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  EXPECT_EQ(log.commands, (std::vector<int>{IDOK, IDCANCEL}));
  // Enter on a focused push button presses that button.
  SetFocus(Item(IDCANCEL));
  Press(VK_RETURN);
  EXPECT_EQ(log.commands.back(), IDCANCEL);
  EXPECT_EQ(TextOf(Item(11)), L"first") << "Enter never reaches the edit";
}

TEST_F(DialogManagerTest, EnterWithoutOkButtonIsConsumed)
{
  log.endOnCommand = false;
  Open(FormTemplate(false));
  // In an edit, to show that Enter is not put in as text even when there is no default button to
  // press.
  SetFocus(Item(12));
  Pump(dialog);
  Press(VK_RETURN);
  EXPECT_EQ(TextOf(Item(12)), L"");
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), 0);
  EXPECT_EQ(log.commands, std::vector<int>{IDOK}) << "IDOK is still sent for the dialog to decide";
}

TEST_F(DialogManagerTest, MnemonicsActivateTheirControls)
{
  log.endOnCommand = false;
  Open(FormTemplate());
  SetFocus(Item(IDCANCEL));
  Pump(dialog);
  Type(L"g", dialog); // a button has the focus, so a plain letter is a mnemonic
  EXPECT_EQ(GetFocus(), Item(21));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 21), static_cast<UINT>(BST_CHECKED));
  Chord(VK_MENU, 'K', dialog);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 30), static_cast<UINT>(BST_CHECKED));
  Chord(VK_MENU, 'N', dialog); // the label gives the focus to the edit after it
  EXPECT_EQ(GetFocus(), Item(11));
  Type(L"k", dialog); // in an edit a letter is text
  // The mnemonic selected the edit's text along with giving it the focus, so the letter replaces
  // "first" instead of following it.
  EXPECT_EQ(TextOf(Item(11)), L"k");
}

TEST_F(DialogManagerTest, ItemHelpers)
{
  Open(FormTemplate());
  // The value travels as unsigned, and the last argument makes it be written with its sign, as
  // "-42".
  EXPECT_TRUE(SetDlgItemInt(dialog, 12, static_cast<UINT>(-42), TRUE));
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, 12, &ok, TRUE)), -42);
  EXPECT_TRUE(ok);
  GetDlgItemInt(dialog, 12, &ok, FALSE);
  EXPECT_FALSE(ok) << "a sign is refused when unsigned";
  // Digits followed by a letter are refused as a whole, not read as 12.
  SetDlgItemTextW(dialog, 12, L"12x");
  GetDlgItemInt(dialog, 12, &ok, TRUE);
  EXPECT_FALSE(ok);
  // Room for "12x" and its terminator; the count returned leaves the terminator out.
  wchar_t buffer[4];
  EXPECT_EQ(GetDlgItemTextW(dialog, 12, buffer, 4), 3u);
  EXPECT_TRUE(CheckRadioButton(dialog, 20, 22, 22));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 22), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 20), static_cast<UINT>(BST_UNCHECKED));
  CheckDlgButton(dialog, 30, BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageW(dialog, 30, BM_GETCHECK, 0, 0), BST_CHECKED);
  // Dialog units become pixels by the size of the dialog's font, so only the direction of the
  // result is checked and no exact numbers.
  RECT r{4, 8, 8, 16};
  EXPECT_TRUE(MapDialogRect(dialog, &r));
  EXPECT_GT(r.right, r.left);
  EXPECT_GT(r.bottom, r.top);
}

TEST_F(DialogManagerTest, ModalDialogEndsWithItsButtonsIdAndReenablesTheOwner)
{
  struct Driver {
    // The modal call returns only when the dialog ends, so the click has to come from a timer that
    // fires inside its loop. Killing the timer first makes it fire once.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
      KillTimer(nullptr, id);
      HWND dlg = GetActiveWindow();
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      RECT r;
      GetWindowRect(cancel, &r);
      platform::gui::InjectClick(r.left + 5, r.top + 5);
    }
  };
  bool ownerDisabledDuringLoop = false;
  // Only watches. WM_ENABLE reaches a window when its enabled state changes, which the modal call
  // brings about for its owner.
  State().hook = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_ENABLE)
      ownerDisabledDuringLoop = true;
    return std::nullopt;
  };
  SetTimer(nullptr, 0, 20, &Driver::Tick);
  INT_PTR r = platform::gui::DialogBoxFromTemplate(nullptr, FormTemplate(), parent, &LoggingProc, 0);
  // LoggingProc ends the dialog with the id of the button that was clicked, and the modal call
  // returns that number.
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_TRUE(ownerDisabledDuringLoop);
  EXPECT_TRUE(IsWindowEnabled(parent));
  State().hook = nullptr;
}

TEST_F(DialogManagerTest, EndDialogDuringInitSkipsTheLoop)
{
  struct Local {
    static INT_PTR Proc(HWND dlg, UINT msg, WPARAM, LPARAM)
    {
      if (msg == WM_INITDIALOG) {
        // Ends the dialog before its loop has begun; the call still has to return 77 and leave the
        // owner enabled.
        EndDialog(dlg, 77);
        return TRUE;
      }
      return FALSE;
    }
  };
  EXPECT_EQ(platform::gui::DialogBoxFromTemplate(nullptr, FormTemplate(), parent, &Local::Proc, 0), 77);
  EXPECT_TRUE(IsWindowEnabled(parent));
}

// What a modal dialog's handler does once the loop runs (from a message the dialog posts itself
// in WM_INITDIALOG).
std::function<void(HWND)> g_inLoop;

INT_PTR ActingProc(HWND dialog, UINT msg, WPARAM, LPARAM)
{
  if (msg == WM_INITDIALOG) {
    // Posted and not sent, so that the action runs from the modal loop and not while the dialog is
    // still being made.
    PostMessageW(dialog, WM_APP, 0, 0);
    return TRUE;
  }
  if (msg == WM_APP) {
    g_inLoop(dialog);
    return TRUE;
  }
  return FALSE;
}

// A modal dialog whose window is destroyed inside its own loop (by a handler, or with its owner)
// ends the loop: the call returns -1, or the code an EndDialog gave before, and the owner that
// is left is usable again.
TEST_F(DialogManagerTest, ADialogDestroyedInItsLoopEndsTheLoop)
{
  struct Case {
    const char* what;
    std::function<void(HWND)> act;
    // What the modal call must return: -1 when no result was set before the window went.
    INT_PTR result;
  };
  const Case cases[] = {
      {"the handler destroys the dialog", [](HWND dlg) { DestroyWindow(dlg); }, -1},
      {"the handler ends the dialog, then destroys it",
       [](HWND dlg) {
         // The result is set first, so the destruction that follows must not replace 42 with -1.
         EndDialog(dlg, 42);
         DestroyWindow(dlg);
       },
       42},
      {"the handler destroys the dialog's owner", [](HWND dlg) { DestroyWindow(GetWindow(dlg, GW_OWNER)); },
       -1},
  };
  for (const Case& c : cases) {
    // Each round has an owner of its own, since the last case destroys it and the fixture's parent
    // has to live on.
    HWND owner = CreateWindowExW(0, kParentClass, L"Owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40, 40,
                                 500, 400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    g_inLoop = c.act;
    testsupport::LoopBound bound;
    const INT_PTR r = platform::gui::DialogBoxFromTemplate(nullptr, FormTemplate(), owner, &ActingProc, 0);
    EXPECT_TRUE(bound.EndedByItself()) << c.what << ": the loop went on without its dialog";
    EXPECT_EQ(r, c.result) << c.what;
    // In the last case the owner went with the dialog, so there is nothing left to check or
    // destroy.
    if (IsWindow(owner)) {
      EXPECT_TRUE(IsWindowEnabled(owner)) << c.what;
      DestroyWindow(owner);
    }
    Pump();
  }
  g_inLoop = nullptr;
}

TEST_F(DialogManagerTest, MessageResultIsAnsweredThroughTheExtraBytes)
{
  struct Local {
    static INT_PTR Proc(HWND dlg, UINT msg, WPARAM, LPARAM)
    {
      if (msg == WM_APP) {
        // A dialog procedure's TRUE only says that the message was handled. The value SendMessageW
        // returns is taken from this slot, so it is set before returning.
        SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 1234);
        return TRUE;
      }
      return FALSE;
    }
  };
  dialog = platform::gui::CreateDialogFromTemplate(nullptr, FormTemplate(), parent, &Local::Proc, 0);
  EXPECT_EQ(SendMessageW(dialog, WM_APP, 0, 0), 1234);
}

// A compiled template in memory (the classic layout) gives the same dialog.
TEST_F(DialogManagerTest, IndirectTemplateInDialogUnits)
{
  alignas(4) std::vector<WORD> t;
  // Puts a 32-bit value in as two words, the low one first, as it lies in memory on a
  // little-endian machine.
  auto dword = [&t](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  auto text = [&t](const wchar_t* s) {
    for (; *s; ++s)
      t.push_back(static_cast<WORD>(*s));
    t.push_back(0);
  };
  dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
  dword(0);
  t.push_back(1);                       // items
  t.insert(t.end(), {10, 10, 100, 50}); // x y cx cy
  t.push_back(0);                       // menu
  t.push_back(0);                       // class
  text(L"Units");                       // caption
  t.push_back(8);                       // point size
  text(L"MS Shell Dlg");
  // The header comes to 31 words here: 4 for the styles, 1 count, 4 for the rectangle, 2 for menu
  // and class, 6 for the caption, 1 point size and 13 for the font name. One word of padding makes
  // it 32, so the item starts on a multiple of four bytes.
  if (t.size() % 2)
    t.push_back(0); // items start on a DWORD
  dword(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP);
  dword(0);
  // Position, size and id of the button, still in dialog units.
  t.insert(t.end(), {4, 8, 40, 14, IDOK});
  // 0xFFFF announces that the class is given by a number and not by name.
  t.push_back(0xFFFF);
  t.push_back(0x0080); // "Button"
  text(L"OK");
  t.push_back(0); // no creation data
  dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), parent,
                                      &LoggingProc, 0);
  ASSERT_TRUE(dialog);
  HWND ok = GetDlgItem(dialog, IDOK);
  ASSERT_TRUE(ok);
  // The item's corner and its size added up: 4 + 40 = 44 and 8 + 14 = 22.
  RECT expect{4, 8, 44, 22};
  MapDialogRect(dialog, &expect);
  RECT r;
  GetWindowRect(ok, &r);
  // The window rectangle is in screen coordinates, so its two corners are brought into the
  // dialog's client area before the comparison.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, expect.left);
  EXPECT_EQ(r.top, expect.top);
  EXPECT_EQ(r.right - r.left, expect.right - expect.left);
  EXPECT_NE(SendMessageW(ok, WM_GETFONT, 0, 0), 0) << "the template's font is given to each control";
}

// ---------------------------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------------------------
class MessageBoxTest : public ControlFixture {};

struct Answer {
  // Static because a timer callback gets no data of the caller's. It is filled before the timer is
  // set.
  static inline std::vector<std::pair<int, bool>> keys; // key, with Alt
  // Runs inside the message box's own loop, as MessageBoxW does not return before it is answered.
  // The timer is killed first so that the keys are sent once.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
  {
    KillTimer(nullptr, id);
    for (auto [vk, alt] : keys) {
      if (alt)
        platform::gui::InjectKey(VK_MENU, true);
      platform::gui::InjectKeyPress(vk);
      if (alt)
        platform::gui::InjectKey(VK_MENU, false);
    }
  }
};

TEST_F(MessageBoxTest, AnsweredByKeys)
{
  struct Case {
    UINT type;
    int key;
    int result;
  };
  // Escape on a box with only OK counts as OK. MB_DEFBUTTON2 makes Enter press the second button,
  // so it gives No or Cancel. The letters work without Alt because the focus is on a button.
  const Case cases[] = {
      {MB_OK, VK_RETURN, IDOK},
      {MB_OK, VK_ESCAPE, IDOK},
      {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, 'N', IDNO},
      {MB_YESNO, 'Y', IDYES},
      {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, VK_ESCAPE, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND, 'I', IDIGNORE},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, VK_RETURN, IDCANCEL},
  };
  for (const Case& c : cases) {
    Answer::keys = {{c.key, false}};
    SetTimer(nullptr, 0, 15, &Answer::Tick);
    EXPECT_EQ(MessageBoxW(parent, L"Question?", L"Box", c.type), c.result)
        << "type " << c.type << " key " << c.key;
  }
}

TEST_F(MessageBoxTest, EscapeDoesNothingWithoutCancelThenAClickAnswers)
{
  struct Local {
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
      KillTimer(nullptr, id);
      // Sent ahead of the click. Had Escape closed the box, the click would find no button and the
      // result would not be IDNO.
      platform::gui::InjectKeyPress(VK_ESCAPE);
      HWND box = GetActiveWindow();
      HWND no = GetDlgItem(box, IDNO);
      RECT r;
      GetWindowRect(no, &r);
      platform::gui::InjectClick(r.left + 4, r.top + 4);
    }
  };
  int beeps = 0;
  // Counts the beeps in a local, so the handler is taken out again before this test ends.
  platform::gui::SetBeepHandler([&](UINT) { ++beeps; });
  SetTimer(nullptr, 0, 15, &Local::Tick);
  EXPECT_EQ(MessageBoxW(parent, L"Save the changes?", L"Box", MB_YESNO | MB_ICONWARNING), IDNO);
  EXPECT_GE(beeps, 1) << "the box sounds when it opens";
  platform::gui::SetBeepHandler(nullptr);
  EXPECT_TRUE(IsWindowEnabled(parent));
}

// A message box whose owner is destroyed while the box is up (by a message the owner handles in
// the box's loop) goes with it, and the call returns 0 as for a box that could not be shown.
TEST_F(MessageBoxTest, ABoxWhoseOwnerIsDestroyedInItsLoopReturns)
{
  HWND owner = CreateWindowExW(0, kParentClass, L"Owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40, 40,
                               500, 400, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  State().hook = [owner](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // The hook can be called for other windows as well, so the owner is picked out by its handle.
    if (hwnd == owner && msg == WM_APP) {
      DestroyWindow(hwnd);
      return 0;
    }
    return std::nullopt;
  };
  // Posted before the box opens, so the message waits in the queue and is dispatched by the box's
  // loop.
  PostMessageW(owner, WM_APP, 0, 0);
  testsupport::LoopBound bound;
  const int r = MessageBoxW(owner, L"Save the changes?", L"Box", MB_YESNO);
  EXPECT_TRUE(bound.EndedByItself()) << "the box's loop went on without the box";
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(IsWindow(owner));
  State().hook = nullptr;
}

// Reads the caption and the text while the box is up and keeps them in statics, so the test can
// compare them after the box has closed.
struct SeenBox {
  static inline std::wstring caption;
  static inline std::wstring text;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
  {
    KillTimer(nullptr, id);
    HWND box = GetActiveWindow();
    caption = WindowText(box);
    text = WindowText(GetDlgItem(box, platform::gui::kMessageBoxTextId));
    platform::gui::InjectKeyPress(VK_RETURN);
  }
};

TEST_F(MessageBoxTest, AnsiTextAndDefaultCaption)
{
  SetTimer(nullptr, 0, 15, &SeenBox::Tick);
  // The byte e9 is an accented e in the Western ANSI code page and has to arrive as U+00E9. The
  // null caption asks for the default one.
  EXPECT_EQ(MessageBoxA(parent, "Caf\xe9 closed", nullptr, MB_OK), IDOK);
  EXPECT_EQ(SeenBox::caption, L"Error");
  EXPECT_EQ(SeenBox::text, L"Caf\u00e9 closed");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Dialogs from the program's resources
// ---------------------------------------------------------------------------------------------
#include "data/resource.h"

namespace {

TEST_F(DialogManagerTest, ResourceTemplateMakesItsControlsWithTheFont)
{
  dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCE(IDD_KEYPAD), parent, &LoggingProc, 0);
  ASSERT_TRUE(dialog);
  Pump(dialog);
  HWND value = GetDlgItem(dialog, IDC_VALUE);
  ASSERT_TRUE(value);
  wchar_t cls[32] = {};
  GetClassNameW(value, cls, 32);
  EXPECT_EQ(std::wstring(cls), L"Edit");
  GetClassNameW(GetDlgItem(dialog, IDC_SPIN), cls, 32);
  EXPECT_EQ(std::wstring(cls), UPDOWN_CLASSW);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(value, WM_GETFONT, 0, 0));
  EXPECT_TRUE(font);
  // The dialog and its control give the same handle, so the template's font is made once and
  // shared.
  EXPECT_EQ(font, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  EXPECT_EQ(GetFocus(), value);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 10050)));
  // The client area is the template's size in dialog units.
  RECT expect{0, 0, 161, 181};
  MapDialogRect(dialog, &expect);
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, expect.right);
  EXPECT_EQ(client.bottom, expect.bottom);
}

TEST_F(DialogManagerTest, ModalResourceDialogEndsOnEscape)
{
  struct Local {
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
      KillTimer(nullptr, id);
      platform::gui::InjectKeyPress(VK_ESCAPE);
    }
  };
  SetTimer(nullptr, 0, 15, &Local::Tick);
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(IDD_CLASSIC), parent, &LoggingProc, 0), IDCANCEL);
  // Needs no timer: with no such template no dialog opens, and the call returns at once.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(9999), parent, &LoggingProc, 0), -1)
      << "no such template";
  EXPECT_TRUE(IsWindowEnabled(parent));
}

TEST_F(DialogManagerTest, CloseBoxSendsCancelAndCenteredDialogsAreCentred)
{
  log.endOnCommand = false;
  DialogTemplate t = FormTemplate();
  t.style |= DS_CENTER;
  Open(t);
  RECT owner;
  GetWindowRect(parent, &owner);
  RECT r;
  GetWindowRect(dialog, &r);
  // Halving odd widths and heights rounds, so a difference of one pixel is allowed.
  EXPECT_NEAR((r.left + r.right) / 2, (owner.left + owner.right) / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
  // By default a dialog turns WM_CLOSE into the IDCANCEL command. As endOnCommand is false the
  // procedure only records it and the window stays.
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  Pump(dialog);
  EXPECT_EQ(log.commands, std::vector<int>{IDCANCEL});
  EXPECT_TRUE(IsWindow(dialog)) << "the dialog procedure decides whether to end";
}

} // namespace

namespace {

TEST_F(DialogManagerTest, TabOrderRunsThroughAChildPage)
{
  log.endOnCommand = false;
  Open(FormTemplate());
  DialogTemplate page;
  // DS_CONTROL makes the page part of its parent's keyboard handling; the extended style checked
  // below is what lets Tab go into it.
  page.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
  page.rect = RECT{10, 140, 300, 175};
  page.items.push_back(::Item(WC_EDITW, L"a", 501, WS_BORDER | WS_TABSTOP, RECT{0, 0, 100, 22}));
  page.items.push_back(::Item(WC_EDITW, L"b", 502, WS_BORDER | WS_TABSTOP, RECT{110, 0, 210, 22}));
  // Made after the dialog's own controls, so the page comes last in the Tab order, behind Cancel.
  // It shares LoggingProc and with it the log.
  HWND child = platform::gui::CreateDialogFromTemplate(nullptr, page, dialog, &LoggingProc, 0);
  ASSERT_TRUE(child);
  EXPECT_TRUE(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  SetFocus(Item(IDCANCEL));
  Pump(dialog);
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(child, 501));
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(child, 502));
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(11)) << "after the page the order wraps to the dialog's first control";
  Chord(VK_SHIFT, VK_TAB, dialog);
  EXPECT_EQ(GetFocus(), GetDlgItem(child, 502));
  Press(VK_RETURN);
  EXPECT_EQ(log.commands, std::vector<int>{IDOK}) << "Enter in the page presses the dialog's default button";
}

} // namespace

namespace {

TEST_F(DialogManagerTest, EnterAndEscapeGoToADroppedComboFirst)
{
  HWND combo = OpenDropped();
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // No entry is selected yet, so the first Down lands on index 0.
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  // Opened again so that Escape, too, is tried on a dropped list.
  Key(VK_F4, dialog);
  Press(VK_ESCAPE);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(log.commands.empty()) << "neither key reached the dialog's buttons";
  // The same key with the list closed goes to the default button, so the empty log above was the
  // open list's doing.
  Press(VK_RETURN);
  EXPECT_EQ(log.commands, std::vector<int>{IDOK}) << "with the list closed Enter is the dialog's again";
}

// Typed quickly: a Return that closes the dropped list and a click on Cancel, both read in before
// the dialog takes either. The Return is the combo's (it picks, the default button stays
// unpressed) and the click, behind it, reaches Cancel rather than the list that held the mouse.
TEST_F(DialogManagerTest, AClickRightAfterTheReturnThatClosesADroppedComboReachesItsButton)
{
  HWND combo = OpenDropped();
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // Two steps down from no selection highlight index 1.
  Press(VK_DOWN);
  Press(VK_DOWN);

  RECT cancel;
  GetWindowRect(Item(IDCANCEL), &cancel);
  // The middle of Cancel in screen coordinates, which the injected mouse input is given in.
  const POINT at{(cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2};
  platform::gui::InjectKeyPress(VK_RETURN);
  platform::gui::InjectMouse(at.x, at.y, platform::gui::MouseEvent::Move);
  platform::gui::InjectClick(at.x, at.y);
  Pump(dialog);

  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "the Return picked the highlighted entry";
  EXPECT_EQ(log.commands, std::vector<int>{IDCANCEL})
      << "the click reached Cancel; the Return pressed no button";
  // An open list holds the mouse capture, so one left behind would go on taking later clicks.
  EXPECT_EQ(GetCapture(), nullptr);
}

} // namespace

namespace {

struct ColouredDialog {
  // Static, as the dialog procedure has no other way to the test's brush.
  static inline HBRUSH brush = nullptr;
  static INT_PTR Proc(HWND, UINT msg, WPARAM, LPARAM)
  {
    // This is one of the few messages where a dialog procedure's return value is itself the
    // result, so the brush is returned directly and not through DWLP_MSGRESULT.
    if (msg == WM_CTLCOLORDLG)
      return reinterpret_cast<INT_PTR>(brush);
    return msg == WM_INITDIALOG ? TRUE : FALSE;
  }
};

TEST_F(DialogManagerTest, BackgroundComesFromTheDialogColourBrush)
{
  using Local = ColouredDialog;
  Local::brush = CreateSolidBrush(RGB(0, 0, 128));
  dialog = platform::gui::CreateDialogFromTemplate(nullptr, FormTemplate(), parent, &Local::Proc, 0);
  ASSERT_TRUE(dialog);
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Pump(dialog);
  HDC dc = GetDC(dialog);
  // Each control of the form starts at x = 10 or further right, so at 5 there is only background.
  EXPECT_EQ(GetPixel(dc, 5, 200), RGB(0, 0, 128));
  ReleaseDC(dialog, dc);
  // The dialog goes before the brush it paints with is deleted. The member is cleared so that
  // TearDown does not look at the old handle.
  DestroyWindow(dialog);
  dialog = nullptr;
  DeleteObject(Local::brush);
}

} // namespace
