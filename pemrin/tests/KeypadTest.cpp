/*
 * Runs the numeric and the English keypad as modal dialogs and checks their keys, captions,
 * closing rules and templates. DoModal blocks, so a test first hands m_script a list of steps that
 * run while the keypad is up; a key pressed in one step has its effect read in a later one. The
 * steps store what they see in locals, which are checked after DoModal returns. Text goes in
 * through m_text and comes back there when the keypad is accepted, while a cancel leaves it as it
 * was.
 */
#include "pemrin/tests/EditTestSupport.h"

#include "platform/gui/ResourceDialog.h"

#include <algorithm>
#include <array>
#include <climits>

using namespace edittest;

namespace {

// Relies on the letter ids being consecutive from IDC_KEY_A: 'C' gives IDC_KEY_A + 2. The argument
// must be a capital from A to Z.
constexpr int Letter(char c)
{
  return IDC_KEY_A + (c - 'A');
}

// The helpers look up controls in the active window, so they are meant for script steps, while a
// keypad is open.
class Keypad : public EditFixture {
protected:
  // The captions of the letter keys A to Z as they stand now on the keypad that is up.
  static std::wstring Letters()
  {
    // Walking the ids in order makes the result comparable with a plain alphabet string.
    std::wstring out;
    for (int id = IDC_KEY_A; id <= IDC_KEY_Z; ++id)
      out += Text(Item(Active(), id));
    return out;
  }
  // IsWindowVisible also reports false while a parent is hidden, so this has to be asked while the
  // keypad is showing.
  static bool Visible(int id) { return ::IsWindowVisible(Item(Active(), id)) != FALSE; }
  static std::wstring EditText() { return Text(Item(Active(), IDC_KEYPAD_EDIT)); }
};

} // namespace

TEST_F(Keypad, NumericKeysReplaceTheSelectedTextAndOkReturnsIt)
{
  CNumericKeypad keypad(nullptr, 0.0, SW_HIDE, true, true, false);
  keypad.m_text = L"7.25";
  std::wstring opened;
  bool selected = false;
  // The opening text and selection are read before the first key, because that key replaces them.
  // The edit then goes through 1, 12, 12., 12.5, 12.5- and back to 12.5.
  m_script.Run({[&] {
                  opened = EditText();
                  DWORD start = 0, end = 0;
                  ::SendMessageW(Item(Active(), IDC_KEYPAD_EDIT), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                 reinterpret_cast<LPARAM>(&end));
                  // The end position is exclusive, so 0 to 4 covers all four characters of 7.25.
                  selected = start == 0 && end == 4 && ::GetFocus() == Item(Active(), IDC_KEYPAD_EDIT);
                  PressKey(IDC_KEY_0 + 1);
                },
                [] { PressKey(IDC_KEY_0 + 2); }, [] { PressKey(IDC_KEY_POINT); },
                [] { PressKey(IDC_KEY_0 + 5); }, [] { PressKey(IDC_KEY_MINUS); },
                [] { PressKey(IDC_KEY_BACK); }, [] { PressKey(IDC_KEYPAD_OK); }});
  EXPECT_EQ(keypad.DoModal(), IDOK);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(opened, L"7.25");
  EXPECT_TRUE(selected) << "the text stands fully selected in the focused edit";
  EXPECT_EQ(keypad.m_text, L"12.5") << "minus typed, then taken back";
}

TEST_F(Keypad, NumericKeysFollowTheArguments)
{
  // The arguments come first, then the visibility expected for the four optional controls. A
  // spinStep of 0.0 means no spin control; the last row has a step of 0.5 and still expects none,
  // since digits only takes precedence.
  struct Case {
    int divideShow;
    bool minus, point, digitsOnly;
    bool divideShown, minusShown, pointShown, spinShown;
    double spinStep;
  };
  const Case cases[] = {
      {SW_SHOWNORMAL, true, true, false, true, true, true, true, 0.5},
      {SW_HIDE, false, true, false, false, false, true, false, 0.0},
      {SW_HIDE, true, false, false, false, true, false, false, 0.0},
      {SW_SHOWNORMAL, true, true, true, false, false, false, false, 0.5}, // digits only hides them all
  };
  for (const Case& c : cases) {
    CNumericKeypad keypad(nullptr, c.spinStep, c.divideShow, c.minus, c.point, c.digitsOnly);
    // The flag extra starts as true so that its check fails if the step never runs.
    bool divide = false, minus = false, point = false, spin = false, extra = true, numberStyle = false;
    RECT spinRect{}, zeroRect{};
    // Cancel is posted, not sent, so the step finishes reading the controls before the keypad
    // handles the command.
    m_script.Run({[&] {
      divide = Visible(IDC_KEY_DIVIDE);
      minus = Visible(IDC_KEY_MINUS);
      point = Visible(IDC_KEY_POINT);
      spin = Visible(IDC_KEYPAD_SPIN);
      extra = Item(Active(), IDC_KEY_EXTRA) != nullptr;
      // ES_NUMBER makes the edit itself refuse typed characters other than digits, so digits only
      // also holds for a hardware keyboard.
      numberStyle = (::GetWindowLongW(Item(Active(), IDC_KEYPAD_EDIT), GWL_STYLE) & ES_NUMBER) != 0;
      ::GetWindowRect(Item(Active(), IDC_KEYPAD_SPIN), &spinRect);
      ::GetWindowRect(Item(Active(), IDC_KEY_0), &zeroRect);
      ::PostMessageW(Active(), WM_COMMAND, IDC_KEYPAD_CANCEL, 0);
    }});
    EXPECT_EQ(keypad.DoModal(), IDCANCEL);
    SCOPED_TRACE(c.digitsOnly ? "digits only" : c.minus ? "minus" : "no minus");
    EXPECT_EQ(divide, c.divideShown);
    EXPECT_EQ(minus, c.minusShown);
    EXPECT_EQ(point, c.pointShown);
    EXPECT_EQ(spin, c.spinShown);
    EXPECT_EQ(numberStyle, c.digitsOnly);
    EXPECT_FALSE(extra) << "the template has no extra key and the keypad opens without it";
    // The size is compared even in the rows where the spin control is hidden, because
    // GetWindowRect works on hidden windows too.
    if (!c.digitsOnly) {
      EXPECT_EQ(spinRect.right - spinRect.left, zeroRect.right - zeroRect.left) << "as wide as the 0 key";
      EXPECT_EQ(spinRect.bottom - spinRect.top, 2 * (zeroRect.bottom - zeroRect.top)) << "twice as high";
    }
  }
}

TEST_F(Keypad, HardwareMinusAndPointKeysAreIgnoredWhenNotAllowed)
{
  // The field typed is the text left after all five keys. Forbidding a sign drops both of its
  // keys: without minus, "--..1" becomes "..1". Allowed signs aren't checked for making a valid
  // number, so the first row keeps all of them.
  struct Case {
    bool minus, point, digitsOnly;
    const wchar_t* typed;
  };
  // Keys: numeric-pad minus, main minus, numeric-pad point, main point, then 1.
  const Case cases[] = {
      {true, true, false, L"--..1"}, {false, true, false, L"..1"}, {true, false, false, L"--1"},
      {false, false, false, L"1"},   {true, true, true, L"1"},
  };
  for (const Case& c : cases) {
    // No opening text is set, so the result consists of the injected keys alone.
    CNumericKeypad keypad(nullptr, 0.0, SW_HIDE, c.minus, c.point, c.digitsOnly);
    m_script.Run({[] {
                    using platform::gui::InjectKeyPress;
                    // The virtual key code of a digit equals its character code. The int{} is
                    // needed because the braced list must have one element type.
                    for (int vk : {VK_SUBTRACT, VK_OEM_MINUS, VK_DECIMAL, VK_OEM_PERIOD, int{'1'}})
                      InjectKeyPress(vk);
                  },
                  [] { platform::gui::InjectKeyPress(VK_RETURN); }});
    EXPECT_EQ(keypad.DoModal(), IDOK) << "Enter is the framework's OK";
    EXPECT_EQ(keypad.m_text, c.typed) << c.minus << c.point << c.digitsOnly;
  }
}

TEST_F(Keypad, SpinStepsTheNumberInSinglePrecision)
{
  CNumericKeypad keypad(nullptr, 0.5, SW_HIDE, true, true, false);
  keypad.m_text = L"2";
  std::wstring up, down, fromWords;
  // Clicks in the middle of one half of the spin control: with a height of 60, the upper press
  // lands at 15 and the lower one at 45.
  auto pressSpin = [](bool upper) {
    HWND spin = Item(Active(), IDC_KEYPAD_SPIN);
    RECT r{};
    ::GetClientRect(spin, &r);
    const POINT p = dlgtest::Screen(spin, r.right / 2, upper ? r.bottom / 4 : r.bottom * 3 / 4);
    platform::gui::InjectClick(p.x, p.y);
  };
  // Every press starts from a text set just before it, so the results don't build on each other: 2
  // + 0.5 gives 2.500 and 2 - 0.5 gives 1.500. The step also rewrites the text with three
  // decimals.
  m_script.Run({[&] { pressSpin(true); },
                [&] {
                  up = EditText();
                  ::SetWindowTextW(Item(Active(), IDC_KEYPAD_EDIT), L"2");
                  pressSpin(false);
                },
                [&] {
                  down = EditText();
                  ::SetWindowTextW(Item(Active(), IDC_KEYPAD_EDIT), L"abc");
                  pressSpin(true);
                },
                [&] {
                  fromWords = EditText();
                  ::PostMessageW(Active(), WM_COMMAND, IDC_KEYPAD_CANCEL, 0);
                }});
  EXPECT_EQ(keypad.DoModal(), IDCANCEL);
  EXPECT_EQ(up, L"2.500");
  EXPECT_EQ(down, L"1.500");
  EXPECT_EQ(fromWords, L"0.500") << "a text without a number counts as 0";
  EXPECT_EQ(keypad.m_text, L"2") << "Cancel leaves the caller's text";
}

TEST_F(Keypad, CloseBoxAcceptsAndEscapeCancels)
{
  // Both rounds replace the opening 4 with a typed 9, so the returned text shows whether the edit
  // was taken over: 9 after the close box, 4 after Escape.
  for (bool closeBox : {true, false}) {
    CNumericKeypad keypad(nullptr, 0.0, SW_HIDE, true, true, false);
    keypad.m_text = L"4";
    m_script.Run({[] { PressKey(IDC_KEY_0 + 9); },
                  [&] {
                    if (closeBox) {
                      const POINT p = CloseBox(Active());
                      platform::gui::InjectClick(p.x, p.y);
                    } else {
                      platform::gui::InjectKeyPress(VK_ESCAPE);
                    }
                  }});
    const INT_PTR result = keypad.DoModal();
    EXPECT_FALSE(m_script.GaveUp());
    EXPECT_EQ(result, closeBox ? IDOK : IDCANCEL);
    EXPECT_EQ(keypad.m_text, closeBox ? L"9" : L"4");
  }
  // The letter keypad has the same close box rule. The single a replaces the whole of "old", as
  // the opening text is selected here too.
  CEnglishKeypad letters;
  letters.m_text = L"old";
  m_script.Run({[] { PressKey(IDC_KEY_A); },
                [] {
                  const POINT p = CloseBox(Active());
                  platform::gui::InjectClick(p.x, p.y);
                }});
  EXPECT_EQ(letters.DoModal(), IDOK);
  EXPECT_EQ(letters.m_text, L"a");
}

TEST_F(Keypad, ShiftGivesOneSymbolAndCapsGivesCapitals)
{
  CEnglishKeypad keypad;
  std::wstring opened, shifted, afterSymbol, capital, afterCaps;
  bool capsAfter = false;
  // The text grows as @ (shift and 2), B (caps on), _ (shift and minus), a space and, with caps
  // off again, c. Between these keys the captions are read to show which state the keypad is in.
  m_script.Run({[&] {
                  opened = Letters();
                  PressKey(IDC_KEY_SHIFT);
                },
                [&] {
                  // The bar separates the letters from the shifted captions of the 2 and minus
                  // keys, which are @ and _.
                  shifted = Letters() + L"|" + Text(Item(Active(), IDC_KEY_0 + 2)) +
                            Text(Item(Active(), IDC_KEY_MINUS));
                  // Typing this symbol uses up the shift, so the next step must find small letters
                  // without shift being pressed again.
                  PressKey(IDC_KEY_0 + 2);
                },
                [&] {
                  afterSymbol = Letters();
                  PressKey(IDC_KEY_CAPS);
                },
                [&] {
                  capital = Letters();
                  PressKey(Letter('B'));
                },
                [] { PressKey(IDC_KEY_SHIFT); }, [] { PressKey(IDC_KEY_MINUS); },
                [] { PressKey(IDC_KEY_SPACE); },
                [&] {
                  afterCaps = EditText();
                  // The low bit of GetKeyState tells whether the lock is on; the high bit, tested
                  // further down as a negative value, tells whether a key is held down.
                  capsAfter = (::GetKeyState(VK_CAPITAL) & 1) != 0;
                  // Switching caps off again makes the following c small and returns the system's
                  // lock to its earlier state.
                  PressKey(IDC_KEY_CAPS);
                },
                [] { PressKey(Letter('C')); }, [] { PressKey(IDC_KEYPAD_OK); }});
  EXPECT_EQ(keypad.DoModal(), IDOK);
  EXPECT_EQ(opened, L"abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(shifted, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ|@_");
  EXPECT_EQ(afterSymbol, L"abcdefghijklmnopqrstuvwxyz") << "shift lasts one character";
  EXPECT_EQ(capital, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(afterCaps, L"@B_ ");
  EXPECT_TRUE(capsAfter) << "CAPS switches the system's caps lock";
  EXPECT_EQ(keypad.m_text, L"@B_ c");
  EXPECT_FALSE(::GetKeyState(VK_SHIFT) < 0) << "no shift key is left held";
}

TEST_F(Keypad, OpensWithCapitalsWhileCapsLockIsOn)
{
  // The lock is switched on before the keypad is constructed, because CapsOn is asked before any
  // window exists.
  platform::gui::InjectKeyPress(VK_CAPITAL);
  // GetKeyState follows the messages the thread has processed, so the injected key counts after
  // pumping.
  Pump();
  ASSERT_TRUE(::GetKeyState(VK_CAPITAL) & 1);
  CEnglishKeypad keypad;
  EXPECT_TRUE(keypad.CapsOn());
  std::wstring shown;
  m_script.Run({[&] {
                  shown = Letters();
                  PressKey(Letter('Q'));
                },
                [] { PressKey(IDC_KEYPAD_OK); }});
  EXPECT_EQ(keypad.DoModal(), IDOK);
  EXPECT_EQ(shown, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(keypad.m_text, L"Q");
}

TEST_F(Keypad, DisabledShiftedKeyIsHiddenAndSendsNothing)
{
  CEnglishKeypad keypad;
  // The caption doubles the ampersand because a single one in a button caption marks the access
  // key. The last argument is the character's code, 38 for & and 95 for _.
  keypad.Enable_Disable_Key(false, L"&&", 38);
  keypad.Enable_Disable_Key(false, L"_", 95);
  bool hiddenShifted = false, shownPlain = false;
  std::wstring caption;
  m_script.Run({[] { PressKey(IDC_KEY_SHIFT); },
                [&] {
                  hiddenShifted = !Visible(IDC_KEY_0 + 7);
                  // The hidden key takes no click; its command still sends nothing while shifted.
                  ::SendMessageW(Active(), WM_COMMAND, IDC_KEY_0 + 7, 0);
                  ::SendMessageW(Active(), WM_COMMAND, IDC_KEY_MINUS, 0);
                  // Neither command typed a character, so shift is still on and a second press is
                  // needed to get the plain keys back.
                  PressKey(IDC_KEY_SHIFT, 8);
                },
                [&] {
                  shownPlain = Visible(IDC_KEY_0 + 7);
                  caption = Text(Item(Active(), IDC_KEY_0 + 7));
                  PressKey(IDC_KEY_0 + 7);
                },
                [] { PressKey(IDC_KEYPAD_OK); }});
  EXPECT_EQ(keypad.DoModal(), IDOK);
  EXPECT_TRUE(hiddenShifted);
  EXPECT_TRUE(shownPlain);
  EXPECT_EQ(caption, L"7");
  // A lone 7 also proves that the two commands sent while shifted added nothing.
  EXPECT_EQ(keypad.m_text, L"7");
}

TEST_F(Keypad, InvalidStringsRefuseOkIgnoringCase)
{
  CEnglishKeypad keypad;
  // The comparison ignores case: typing abc is refused while abd is accepted. An empty text is
  // refused as well, even though it isn't in the set.
  keypad.SetInvalidSetOfStrings(L"ABC");
  // The state is recorded twice, as the window's enabled flag and as its count of dark pixels,
  // because a button could be disabled and still be painted as if it were enabled.
  struct Look {
    bool enabled;
    int dark;
  };
  std::vector<Look> looks;
  auto look = [&] {
    // Two controls carry this id, so a lookup by id may return the hidden one. Its result serves
    // as a fallback for when the walk over the children finds no visible one.
    HWND ok = Item(Active(), IDC_KEYPAD_OK);
    CWnd* okButton = nullptr;
    // The visible OK is the control-set button laid over the hidden template control.
    for (HWND w = ::GetWindow(Active(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::GetDlgCtrlID(w) == IDC_KEYPAD_OK && ::IsWindowVisible(w))
        okButton = CWnd::FromHandle(w);
    HWND shown = okButton ? okButton->m_hWnd : ok;
    looks.push_back(Look{::IsWindowEnabled(shown) != FALSE, DarkPixels(shown)});
  };
  m_script.Run({[&] {
                  look(); // empty
                  PressKey(IDC_KEY_A);
                },
                [] { PressKey(Letter('B')); }, [] { PressKey(Letter('C')); },
                [&] {
                  look(); // abc
                  PressKey(IDC_KEY_BACK);
                },
                [] { PressKey(Letter('D')); },
                [&] {
                  look(); // abd
                  // The text is abd here, so three backspaces empty it. They are sent, so each is
                  // handled before the next.
                  for (int i = 0; i < 3; ++i)
                    ::SendMessageW(Active(), WM_COMMAND, IDC_KEY_BACK, 0);
                },
                [&] {
                  look(); // cleared
                  PressKey(Letter('X'));
                },
                [] { PressKey(IDC_KEYPAD_OK); }});
  EXPECT_EQ(keypad.DoModal(), IDOK);
  // The loop below indexes four entries, so a missing look has to end the test here.
  ASSERT_EQ(looks.size(), 4u);
  const bool expected[] = {false, false, true, false};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(looks[i].enabled, expected[i]);
    if (expected[i])
      EXPECT_GT(looks[i].dark, 10) << "an enabled OK has its label in black";
    else
      EXPECT_EQ(looks[i].dark, 0) << "a refused OK has its label greyed";
  }
  EXPECT_EQ(keypad.m_text, L"x");
}

TEST_F(Keypad, PasswordKeypadMasksItsText)
{
  CEnglishKeypad keypad;
  // Set before DoModal, so that the edit is masked from the start.
  keypad.m_password = 1;
  keypad.m_text = L"pin";
  wchar_t mask = 0;
  m_script.Run({[&] {
                  // EM_GETPASSWORDCHAR returns 0 for an edit without a mask, the same value the
                  // variable starts with.
                  mask = static_cast<wchar_t>(
                      ::SendMessageW(Item(Active(), IDC_KEYPAD_EDIT), EM_GETPASSWORDCHAR, 0, 0));
                  PressKey(IDC_KEY_0 + 4);
                },
                [] { PressKey(IDC_KEYPAD_OK); }});
  EXPECT_EQ(keypad.DoModal(), IDOK);
  EXPECT_EQ(mask, L'*');
  // The mask affects the display alone; the text handed back is the plain one.
  EXPECT_EQ(keypad.m_text, L"4");
}

TEST_F(Keypad, LetterKeysKeepTheCaretWhilePopUpsAreOff)
{
  // In typing mode the keypad's own edit selects everything when it gets the focus back from a
  // pressed key; the keys must still add to the text, not replace it.
  Units().EnablePopUps(0);
  CEnglishKeypad keypad;
  keypad.m_text = L"x";
  // The a replaces the selected x, then b and 1 are added. If the edit selected everything again
  // after each key, the result would be just 1.
  m_script.Run({[] { PressKey(IDC_KEY_A); }, [] { PressKey(Letter('B')); }, [] { PressKey(IDC_KEY_0 + 1); },
                [] { PressKey(IDC_KEYPAD_OK); }});
  EXPECT_EQ(keypad.DoModal(), IDOK);
  EXPECT_EQ(keypad.m_text, L"ab1") << "the opening selection is replaced, then keys add up";
}

TEST_F(Keypad, EditFloatQuantityTypesADistance)
{
  // The unit and precision are fixed first because they decide how the value is written: 2.5
  // metres opens as 2.500. The typed 7 is read back in the same unit and gives exactly 7.0.
  Units().SetHorizontalDistance(hdist_Meters);
  Units().SetDistancePrecision(prec_3dp);
  double value = 2.5;
  std::wstring opened;
  m_script.Run({[&] {
                  opened = EditText();
                  PressKey(IDC_KEY_0 + 7);
                },
                [] { PressKey(IDC_KEYPAD_OK); }});
  EXPECT_TRUE(Units().EditFloatQuantity(value, type_HorizontalDistance));
  EXPECT_EQ(opened, L"2.500");
  EXPECT_EQ(value, 7.0);

  // The second call opens a new keypad and needs its own script. A 3 is typed before Escape, so an
  // unchanged 7.0 shows that the edited text was dropped.
  m_script.Run({[] { PressKey(IDC_KEY_0 + 3); }, [] { platform::gui::InjectKeyPress(VK_ESCAPE); }});
  EXPECT_FALSE(Units().EditFloatQuantity(value, type_VerticalDistance));
  EXPECT_EQ(value, 7.0) << "cancelled: unchanged";
}

TEST_F(Keypad, ClosingWithShiftHeldReleasesIt)
{
  CEnglishKeypad keypad;
  bool heldWhileOpen = false;
  // No character follows the shift key, so nothing has used the shift up when Escape closes the
  // keypad, and closing has to release it.
  m_script.Run({[] { PressKey(IDC_KEY_SHIFT); },
                [&] {
                  heldWhileOpen = ::GetKeyState(VK_SHIFT) < 0;
                  platform::gui::InjectKeyPress(VK_ESCAPE);
                }});
  EXPECT_EQ(keypad.DoModal(), IDCANCEL);
  // Lets the thread process the release, which GetKeyState needs; GetAsyncKeyState reads the
  // current key state instead, so both are checked.
  Pump();
  EXPECT_TRUE(heldWhileOpen) << "SHFT holds the shift key inside the program";
  EXPECT_FALSE(::GetKeyState(VK_SHIFT) < 0);
  EXPECT_FALSE(::GetAsyncKeyState(VK_SHIFT) < 0);
}

TEST_F(Keypad, TemplatesAreLaidOutInDialogUnits)
{
  // Position and size in dialog units, as stored in the template and before any scaling to the
  // font.
  struct Place {
    int id;
    short x, y, cx, cy;
  };
  struct Layout {
    int templateId;
    std::vector<Place> places;
  };
  // A sample of controls that fixes each grid. Letters stand six to a row, 26 units apart across
  // and 19 down from (2, 20): L is number 11 counting from 0, so it sits in row 1, column 5, at 2
  // + 5 * 26 = 132 and 20 + 19 = 39. The numeric keys are 40 apart across and 34 down from (3,
  // 22).
  const Layout layouts[] = {
      {IDD_NUMERIC_KEYPAD,
       {{IDC_KEYPAD_EDIT, 1, 2, 158, 16},
        {IDC_KEY_0 + 7, 3, 22, 34, 30},
        {IDC_KEY_BACK, 123, 22, 34, 30},
        {IDC_KEY_DIVIDE, 123, 56, 34, 30},
        {IDC_KEY_0 + 3, 83, 90, 34, 30},
        {IDC_KEYPAD_SPIN, 123, 91, 11, 62},
        {IDC_KEY_0, 3, 124, 34, 30},
        {IDC_KEY_POINT, 43, 124, 34, 30},
        {IDC_KEY_MINUS, 83, 124, 34, 30},
        {IDC_KEYPAD_OK, 1, 165, 40, 16},
        {IDC_KEYPAD_CANCEL, 121, 165, 40, 16}}},
      {IDD_ENGLISH_KEYPAD,
       {{IDC_KEYPAD_EDIT, 1, 1, 158, 16},
        {IDC_KEY_A, 2, 20, 25, 18},
        {Letter('L'), 132, 39, 25, 18},
        {Letter('M'), 2, 58, 25, 18},
        {Letter('X'), 132, 77, 25, 18},
        {IDC_KEY_Z, 28, 96, 25, 18},
        {IDC_KEY_SHIFT, 54, 96, 25, 18},
        {IDC_KEY_CAPS, 80, 96, 25, 18},
        {IDC_KEY_SPACE, 106, 96, 25, 18},
        {IDC_KEY_BACK, 132, 96, 25, 18},
        {IDC_KEY_0, 2, 120, 25, 18},
        {IDC_KEY_0 + 6, 2, 139, 25, 18},
        {IDC_KEY_POINT, 106, 139, 25, 18},
        {IDC_KEY_MINUS, 132, 139, 25, 18},
        {IDC_KEYPAD_OK, 1, 165, 40, 16},
        {IDC_KEYPAD_CANCEL, 121, 165, 40, 16}}},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.templateId);
    LPCWSTR name = MAKEINTRESOURCE(layout.templateId);
    // The template is read from the resources without opening a dialog, so the numbers are
    // independent of the screen and its fonts.
    const auto dialog = platform::gui::LoadDialogTemplate(AfxFindResourceHandle(name, RT_DIALOG), name);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->cx, 161);
    EXPECT_EQ(dialog->cy, 181);
    ASSERT_TRUE(dialog->font.has_value());
    EXPECT_EQ(dialog->font->face, L"MS Sans Serif");
    EXPECT_EQ(dialog->font->pointSize, 8);
    const DWORD styles = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    // Masking tests that the listed styles are all present and lets the template have others.
    EXPECT_EQ(dialog->style & styles, styles);
    EXPECT_EQ(dialog->caption, L"");
    for (const Place& p : layout.places) {
      const auto item = std::find_if(dialog->items.begin(), dialog->items.end(),
                                     [&](const auto& i) { return static_cast<int>(i.id) == p.id; });
      // The item is dereferenced next, so a missing control must stop the test here.
      ASSERT_NE(item, dialog->items.end()) << p.id;
      EXPECT_EQ((std::array<short, 4>{item->x, item->y, item->cx, item->cy}),
                (std::array<short, 4>{p.x, p.y, p.cx, p.cy}))
          << p.id;
    }
    // A missing id gives style 0. The check for the slash key uses this to show that the English
    // keypad has none.
    const auto styleOf = [&](int id) {
      for (const auto& i : dialog->items)
        if (static_cast<int>(i.id) == id)
          return i.style;
      return DWORD{0};
    };
    if (layout.templateId == IDD_ENGLISH_KEYPAD) {
      // One edit, 26 letters, 10 digits, six further keys (shift, caps, space, back, point,
      // minus), OK and Cancel: 45 items. The total catches additions that the sampled places would
      // miss.
      EXPECT_EQ(dialog->items.size(), 1u + 26 + 10 + 6 + 2);
      // Without BS_NOTIFY a button doesn't tell its parent about gaining or losing the focus.
      for (int id : {IDC_KEY_SHIFT, IDC_KEY_CAPS, IDC_KEY_SPACE})
        EXPECT_TRUE(styleOf(id) & BS_NOTIFY) << id;
      EXPECT_TRUE(styleOf(IDC_KEY_BACK) & BS_BITMAP);
      for (int id : {IDC_KEYPAD_OK, IDC_KEYPAD_CANCEL}) {
        // The button type is a number in the low bits, not a set of flags, so it has to be masked
        // out and compared whole.
        EXPECT_EQ(styleOf(id) & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
        EXPECT_FALSE(styleOf(id) & WS_VISIBLE);
      }
      EXPECT_EQ(styleOf(IDC_KEY_SLASH), 0u) << "no / key";
    } else {
      // One edit, 10 digits, four further keys (back, divide, point, minus), the spin control, OK
      // and Cancel: 18 items.
      EXPECT_EQ(dialog->items.size(), 1u + 10 + 4 + 1 + 2);
      EXPECT_TRUE(styleOf(IDC_KEYPAD_EDIT) & ES_AUTOHSCROLL);
      // UDS_ARROWKEYS lets the up and down arrow keys step the number as well.
      EXPECT_TRUE(styleOf(IDC_KEYPAD_SPIN) & UDS_ARROWKEYS);
    }
  }
}
