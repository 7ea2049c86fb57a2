// Edit controls driven by typed keys and clicks: notifications per change, filters, limits,
// selection, clipboard and undo.
#include "ControlTestSupport.h"

using namespace ctltest;

namespace {

// MakeEdit gives a test a focused edit with an empty note list. Typed text and key chords go to
// whichever window has the focus, so tests with several edits in turn rely on the newest one
// having it. The clipboard helpers let a test prepare and read the clipboard without going through
// the control.
class ControlEdit : public ControlFixture {
protected:
  HWND MakeEdit(DWORD style = ES_AUTOHSCROLL, int id = 50)
  {
    HWND e = Make(WC_EDITW, L"", style | WS_BORDER, RECT{10, 10, 300, 34}, id);
    SetFocus(e);
    Pump();
    // Taking the focus sends EN_SETFOCUS, which would otherwise head the code lists the tests
    // compare.
    ClearNotes();
    return e;
  }
  static std::pair<DWORD, DWORD> Sel(HWND e)
  {
    DWORD a = 0;
    DWORD b = 0;
    // The two pointers receive full 32-bit positions, whereas the packed return value has just 16
    // bits for each.
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  // The helper returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper
  // but does not stop the calling test.
  void PutOnClipboard(const std::wstring& text)
  {
    // The clipboard is opened for a real window, because emptying it makes that window the owner
    // and SetClipboardData needs one.
    ASSERT_TRUE(OpenClipboard(parent));
    EmptyClipboard();
    // Clipboard memory has to be movable, and the extra character holds the terminator.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* p = static_cast<wchar_t*>(GlobalLock(block));
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    GlobalUnlock(block);
    // Once the clipboard has accepted the block it belongs to the system, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
  }
  static std::wstring ClipboardText()
  {
    std::wstring out;
    // An empty result can mean a clipboard that could not be opened as well as one without text.
    if (!OpenClipboard(nullptr))
      return out;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
      if (auto* p = static_cast<const wchar_t*>(GlobalLock(block))) {
        // The text is copied while the block is locked. The block still belongs to the clipboard,
        // so it is unlocked but not freed.
        out = p;
        GlobalUnlock(block);
      }
    }
    CloseClipboard();
    return out;
  }
};

TEST_F(ControlEdit, EachTypedCharacterSendsUpdateThenChange)
{
  HWND e = MakeEdit();
  Type(L"ab3");
  EXPECT_EQ(TextOf(e), L"ab3");
  // Three characters must give six codes in strict pairs, not three updates followed by three
  // changes.
  std::vector<int> expected;
  for (int i = 0; i < 3; ++i) {
    expected.push_back(EN_UPDATE);
    expected.push_back(EN_CHANGE);
  }
  EXPECT_EQ(Codes(50), expected);
  Key(VK_BACK);
  EXPECT_EQ(TextOf(e), L"ab");
  EXPECT_EQ(Codes(50).back(), EN_CHANGE);
}

TEST_F(ControlEdit, FiltersOfTheStyles)
{
  struct Case {
    DWORD style;
    std::wstring typed;
    std::wstring result;
    // Number of EN_CHANGE notes expected, one for each character that is accepted.
    int changes;
  };
  const Case cases[] = {
      {ES_NUMBER, L"1a2-3", L"123", 3},
      {ES_UPPERCASE, L"abC", L"ABC", 3},
      {ES_LOWERCASE, L"AbC", L"abc", 3},
      {ES_READONLY, L"abc", L"", 0},
  };
  int beeps = 0;
  // The handler counts into a local variable, so it is removed again at the end of the test.
  platform::gui::SetBeepHandler([&](UINT) { ++beeps; });
  int id = 60;
  for (const Case& c : cases) {
    HWND e = MakeEdit(c.style | ES_AUTOHSCROLL, id);
    beeps = 0;
    Type(c.typed);
    EXPECT_EQ(TextOf(e), c.result) << "style " << c.style;
    EXPECT_EQ(static_cast<int>(Notes(id, EN_CHANGE).size()), c.changes) << "style " << c.style;
    // Of the five characters in "1a2-3", the a and the hyphen are refused: two beeps and three
    // changes.
    if (c.style == ES_NUMBER) {
      EXPECT_EQ(beeps, 2) << "each refused letter beeps";
    }
    ++id;
  }
  platform::gui::SetBeepHandler(nullptr);
}

TEST_F(ControlEdit, LimitStopsTypingAndReportsMaxText)
{
  HWND e = MakeEdit();
  SendMessageW(e, EM_LIMITTEXT, 3, 0);
  Type(L"abcd");
  EXPECT_EQ(TextOf(e), L"abc");
  // The fourth character is refused, so EN_MAXTEXT is the last code, with no update or change
  // after it.
  EXPECT_EQ(Codes(50).back(), EN_MAXTEXT);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 3);
  // The limit does not apply to text set by the program.
  SetWindowTextW(e, L"longer text");
  EXPECT_EQ(TextOf(e), L"longer text");
}

TEST_F(ControlEdit, SelectionByShiftKeysAndReplacement)
{
  HWND e = MakeEdit();
  Type(L"hello world");
  Key(VK_HOME);
  Chord(VK_SHIFT, VK_RIGHT);
  Chord(VK_SHIFT, VK_RIGHT);
  // Home put the caret at 0 and two Shift+Right steps extend the selection to 2, so the J typed
  // next replaces "he".
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{2}));
  Type(L"J");
  EXPECT_EQ(TextOf(e), L"Jllo world");
  // An end of -1 means the end of the text, which is 10 for "Jllo world".
  SendMessageW(e, EM_SETSEL, 4, -1);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{4}, DWORD{10}));
  // TRUE makes the replacement undoable, which the EM_UNDO below depends on.
  SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"!"));
  EXPECT_EQ(TextOf(e), L"Jllo!");
  SendMessageW(e, EM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(e), L"Jllo world");
}

TEST_F(ControlEdit, ClipboardKeysCutCopyAndPaste)
{
  HWND e = MakeEdit();
  Type(L"alpha beta");
  SendMessageW(e, EM_SETSEL, 0, 5);
  Chord(VK_CONTROL, 'C');
  // End drops the selection, so the paste is appended instead of replacing "alpha" with itself.
  Key(VK_END);
  Chord(VK_CONTROL, 'V');
  EXPECT_EQ(TextOf(e), L"alpha betaalpha");
  // Positions 0 to 6 take in the space after "alpha", so the cut leaves "betaalpha".
  SendMessageW(e, EM_SETSEL, 0, 6);
  Chord(VK_CONTROL, 'X');
  EXPECT_EQ(TextOf(e), L"betaalpha");
  Chord(VK_CONTROL, 'Z');
  EXPECT_EQ(TextOf(e), L"alpha betaalpha");
}

TEST_F(ControlEdit, PasswordTextIsNotCopied)
{
  HWND e = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL);
  EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), L'*');
  Type(L"secret");
  // The clipboard is emptied first, so text found on it afterwards could only have come from
  // WM_COPY.
  OpenClipboard(parent);
  EmptyClipboard();
  CloseClipboard();
  SendMessageW(e, EM_SETSEL, 0, -1);
  SendMessageW(e, WM_COPY, 0, 0);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(TextOf(e), L"secret");
}

// A password field hands out none of its text, so a cut that copies nothing must not delete
// either: the selection would be gone with no copy of it anywhere.
TEST_F(ControlEdit, PasswordTextIsNotCutAway)
{
  struct Case {
    const char* name;
    // The two key cases ignore their window argument, because the keys reach the edit through the
    // focus.
    std::function<void(HWND)> cut;
  };
  const Case cases[] = {
      {"Ctrl+X", [](HWND) { Chord(VK_CONTROL, 'X'); }},
      {"Shift+Delete", [](HWND) { Chord(VK_SHIFT, VK_DELETE); }},
      {"WM_CUT", [](HWND e) { SendMessageW(e, WM_CUT, 0, 0); }},
  };
  int id = 120;
  for (const Case& c : cases) {
    HWND e = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL, id);
    Type(L"secret");
    // Known text on the clipboard shows whether a refused cut emptied or overwrote it.
    PutOnClipboard(L"earlier");
    SendMessageW(e, EM_SETSEL, 2, 5);
    ClearNotes();
    c.cut(e);
    EXPECT_EQ(TextOf(e), L"secret") << c.name;
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{2}, DWORD{5})) << c.name;
    EXPECT_TRUE(Notes(id, EN_CHANGE).empty()) << c.name;
    EXPECT_EQ(ClipboardText(), L"earlier") << c.name;
    DestroyWindow(e);
    ++id;
  }
}

// The text limit cuts a paste or a typed line break short, but never between the CR and LF of
// a line break: a lone CR would be kept in the text as an ordinary character.
TEST_F(ControlEdit, LimitNeverSplitsALineBreak)
{
  struct Case {
    const char* name;
    std::wstring before;
    int selFrom, selTo;
    int limit;
    std::wstring pasted; // empty: Enter is typed instead
    std::wstring after;
    int lines;
  };
  // In the second case removing "y" leaves two characters under a limit of 4, so two places are
  // free. "1" and the CR would fit but the LF would not, so just "1" goes in. In the last case
  // "ab" and the whole break take exactly 4 places and "cd" is dropped.
  const Case cases[] = {
      {"paste into an empty field", L"", 0, 0, 3, L"ab\r\ncd", L"ab", 1},
      {"paste over a selection", L"xyz", 1, 2, 4, L"1\r\n2", L"x1z", 1},
      {"Enter with one place left", L"abc", 3, 3, 4, L"", L"abc", 1},
      {"room for the whole break", L"", 0, 0, 4, L"ab\r\ncd", L"ab\r\n", 2},
  };
  int id = 130;
  for (const Case& c : cases) {
    HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, id);
    SetWindowTextW(e, c.before.c_str());
    // The limit follows the text, and the selection is set after both, so the case starts from the
    // state its row describes.
    SendMessageW(e, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
    SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(c.selFrom), c.selTo);
    ClearNotes();
    if (c.pasted.empty()) {
      Key(VK_RETURN);
    } else {
      PutOnClipboard(c.pasted);
      SendMessageW(e, WM_PASTE, 0, 0);
    }
    EXPECT_EQ(TextOf(e), c.after) << c.name;
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), c.lines) << c.name;
    // Something is cut off in all four cases, also where the break fits, so EN_MAXTEXT is expected
    // from each.
    EXPECT_FALSE(Notes(id, EN_MAXTEXT).empty()) << c.name;
    DestroyWindow(e);
    ++id;
  }
}

TEST_F(ControlEdit, ClickPlacesTheCaretBetweenCharacters)
{
  HWND e = MakeEdit();
  SetWindowTextW(e, L"WWWWWWWW");
  LRESULT pos = SendMessageW(e, EM_POSFROMCHAR, 4, 0);
  // The low word is the x of the fifth W's left edge. One pixel further is still in the left half
  // of that wide letter, so the caret goes in front of it.
  Click(e, LOWORD(pos) + 1, 5);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{4}, DWORD{4}));
}

TEST_F(ControlEdit, MultiLineKeepsLinesAndAsksForEnterOnlyWithWantReturn)
{
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, 70);
  Type(L"one");
  Key(VK_RETURN);
  Type(L"two");
  EXPECT_EQ(TextOf(e), L"one\r\ntwo");
  EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, 5, 0), 3);
  MSG enter{e, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_FALSE(SendMessageW(e, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) &
               DLGC_WANTALLKEYS);
  // The style is changed on the live window, so the control has to look at its current style when
  // asked again.
  SetWindowLongW(e, GWL_STYLE, GetWindowLongW(e, GWL_STYLE) | ES_WANTRETURN);
  EXPECT_TRUE(SendMessageW(e, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTALLKEYS);
}

TEST_F(ControlEdit, SetTextNotifiesChangeForSingleLineOnly)
{
  HWND single = MakeEdit(ES_AUTOHSCROLL, 80);
  // The second MakeEdit takes the focus from the first and then clears the notes, so that focus
  // change doesn't show up below.
  HWND multi = MakeEdit(ES_MULTILINE, 81);
  SetWindowTextW(single, L"x");
  SetWindowTextW(multi, L"y");
  EXPECT_EQ(Codes(80), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  EXPECT_TRUE(Notes(81, EN_CHANGE).empty());
  // Text set by the program leaves the modified flag clear even though EN_CHANGE was sent.
  EXPECT_EQ(SendMessageW(single, EM_GETMODIFY, 0, 0), FALSE);
}

TEST_F(ControlEdit, FocusNotificationsAndCaret)
{
  // MakeEdit is not used because it takes the focus and clears the very notification this test
  // expects.
  HWND e = Make(WC_EDITW, L"", ES_AUTOHSCROLL | WS_BORDER, RECT{10, 10, 300, 34}, 90);
  HWND other = Make(WC_BUTTONW, L"x", BS_PUSHBUTTON, RECT{10, 50, 100, 80}, 91);
  Click(e, 5, 5);
  Click(other, 5, 5);
  EXPECT_EQ(Codes(90), (std::vector<int>{EN_SETFOCUS, EN_KILLFOCUS}));
}

} // namespace

namespace {

TEST_F(ControlEdit, SingleLineKeepsProgramTextButPastesOneLine)
{
  HWND e = MakeEdit();
  SetWindowTextW(e, L"first\r\nsecond");
  EXPECT_EQ(TextOf(e), L"first\r\nsecond") << "text set by the program is kept whole";
  OpenClipboard(parent);
  EmptyClipboard();
  const wchar_t clip[] = L"one\r\ntwo";
  // sizeof counts the array's terminator, so the block holds a complete string.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(clip));
  std::copy(clip, clip + sizeof(clip) / sizeof(wchar_t), static_cast<wchar_t*>(GlobalLock(block)));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  // The field is emptied so that what it holds afterwards comes from the paste alone, which stops
  // at the first line break.
  SetWindowTextW(e, L"");
  SendMessageW(e, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(e), L"one");
}

} // namespace
