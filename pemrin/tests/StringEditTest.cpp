// The text edits and texts longer than any buffer (run also under the address sanitizer).
#include "pemrin/tests/EditTestSupport.h"

using namespace edittest;

namespace {

class StringEdit : public EditFixture {
protected:
  // Puts text on the clipboard and pastes it into the edit with the focus (Ctrl+V).
  static void Paste(const std::wstring& text)
  {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // SetClipboardData wants movable memory, and CF_UNICODETEXT ends at a null, hence the extra
    // character. Once the clipboard has accepted the block the system owns it, so it is not freed
    // here.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* p = static_cast<wchar_t*>(::GlobalLock(memory));
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
    // The clipboard is closed by now, as the edit must open it itself to paste. Ctrl is released
    // afterwards, or later typing would arrive as shortcuts.
    platform::gui::InjectKey(VK_CONTROL, true);
    platform::gui::InjectKeyPress('V');
    platform::gui::InjectKey(VK_CONTROL, false);
    Pump();
  }
};

// Appends whole copies until the length is reached, then cuts: "Excavator" to 40 takes five
// copies, 45 characters, and drops the last 5. The part must not be empty, or the loop would not
// end for a length above 0.
std::wstring Repeat(const wchar_t* part, size_t length)
{
  std::wstring out;
  while (out.size() < length)
    out += part;
  return out.substr(0, length);
}

} // namespace

TEST_F(StringEdit, ValuesAreCutToTheMaximumLength)
{
  // No window is created in this test; the values live in the edit object alone.
  CStringEdit bare;
  bare.SetValue(L"anything");
  EXPECT_STREQ(bare.Value(), L"") << "no room before a maximum length is set";
  bare.SetMaxLen(5);
  bare.SetValue(CString(L"abcdefgh"));
  EXPECT_STREQ(bare.Value(), L"abcde");
  bare.SetMaxLen(3);
  EXPECT_STREQ(bare.Value(), L"") << "a new maximum empties the text";

  CNameEdit name;
  const std::wstring forty = Repeat(L"Excavator", 40);
  name.SetValue(forty.c_str());
  // The 32 characters kept are three whole words, 27 characters, and "Excav".
  EXPECT_EQ(std::wstring(name.Value()), forty.substr(0, 32));
  CDescriptionEdit description;
  description.SetValue(Repeat(L"x", 100).c_str());
  EXPECT_EQ(std::wcslen(description.Value()), 64u);
}

TEST_F(StringEdit, TypingIsLimitedAndReadBackWhole)
{
  CEditsDlg* d = OpenEdits();
  ClickOn(d->name);
  Type(Repeat(L"abcdefghij", 40));
  EXPECT_EQ(Text(d->name).size(), 32u) << "the window takes no more than the maximum";
  ClickOn(d->description);
  const std::wstring sixtyFour = Repeat(L"0123456789", 64);
  Type(sixtyFour);
  // Leaving an edit stores its text: the click on the description did so for the name, and Tab
  // does it for the description. The values are read below without UpdateData.
  Tab();
  EXPECT_EQ(std::wstring(d->name.Value()), Repeat(L"abcdefghij", 32));
  EXPECT_EQ(std::wstring(d->description.Value()), sixtyFour);
  // Empties the stored value while the window keeps its text, so the 64 characters found after the
  // save can only come from the window.
  d->description.SetValue(L"");
  EXPECT_TRUE(d->UpdateData(TRUE));
  EXPECT_EQ(std::wstring(d->description.Value()), sixtyFour) << "the save reads all 64";
}

// An edit given a longer maximum (a message, a header line) keeps all of it through a save: the
// save is bounded by the edit's own maximum, not by the description's 64 characters.
TEST_F(StringEdit, ASaveKeepsTextUpToTheEditsOwnMaximum)
{
  CEditsDlg* d = OpenEdits();
  // The maximum is set before the text, because setting it empties the edit.
  d->description.SetMaxLen(200);
  const std::wstring long150 = Repeat(L"0123456789", 150);
  ::SetWindowTextW(d->description.m_hWnd, long150.c_str());
  EXPECT_TRUE(d->UpdateData(TRUE));
  EXPECT_EQ(std::wstring(d->description.Value()), long150);
  ::SetWindowTextW(d->description.m_hWnd, Repeat(L"x", 250).c_str());
  // Text set by the program is not held to the typing limit, so all 250 characters reach the
  // window and the save itself has to cut them to 200.
  EXPECT_TRUE(d->UpdateData(TRUE));
  EXPECT_EQ(std::wcslen(d->description.Value()), 200u) << "never more than the maximum";
}

TEST_F(StringEdit, KeypadGetsTheDisabledKeysUntilTheFocusGoesAndTheForbiddenNamesAlways)
{
  Units().EnablePopUps(1);
  CEditsDlg* d = OpenEdits([](CEditsDlg& dlg) {
    dlg.name.SetValue(L"D6");
    dlg.name.AddDisabledKeys(false, L"&&", 38);
    dlg.name.SetInvalidSetOfStrings(L"Grader");
  });
  // Both flags start opposite to the expected result, so a script step that never ran fails the
  // test.
  bool ampersandShown = true, okForGrader = true;
  std::wstring opened;
  // Looks for a visible OK button among the keypad's children, where GetDlgItem would return the
  // first one with the id even if hidden. With no visible OK the answer is false.
  auto okEnabled = [] {
    for (HWND w = ::GetWindow(Active(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::GetDlgCtrlID(w) == IDC_KEYPAD_OK && ::IsWindowVisible(w))
        return ::IsWindowEnabled(w) != FALSE;
    return false;
  };
  // The script is set up before the click, because its steps act on the keypad that the click
  // opens. Each step asks for Active() anew for the same reason.
  m_script.Run({[&] {
                  opened = Text(Item(Active(), IDC_KEYPAD_EDIT));
                  PressKey(IDC_KEY_SHIFT);
                },
                [&] {
                  ampersandShown = ::IsWindowVisible(Item(Active(), IDC_KEY_0 + 7)) != FALSE;
                  PressKey(IDC_KEY_SHIFT, 8);
                },
                [&] {
                  ::SetWindowTextW(Item(Active(), IDC_KEYPAD_EDIT), L"GRADER");
                  okForGrader = okEnabled();
                  ::SetWindowTextW(Item(Active(), IDC_KEYPAD_EDIT), Repeat(L"Dozer ", 200).c_str());
                  PressKey(IDC_KEYPAD_OK);
                }});
  ClickOn(d->name);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(opened, L"D6");
  EXPECT_FALSE(ampersandShown) << "the disabled key reached the keypad";
  EXPECT_FALSE(okForGrader) << "a forbidden name, ignoring case";
  // The 32 characters are five times "Dozer ", which is 30, and "Do".
  EXPECT_EQ(std::wstring(d->name.Value()), Repeat(L"Dozer ", 32)) << "a long keypad text is cut";
  EXPECT_EQ(Text(d->name), Repeat(L"Dozer ", 32));
  m_script.Stop();

  // Losing the focus drops the disabled keys; the forbidden names stay.
  d->name.SetFocus();
  // The edit was given the focus just before, so that this call surely takes it away.
  d->GetDlgItem(IDC_OTHER)->SetFocus();
  Pump();
  EXPECT_TRUE(d->name.DisabledKeys().empty());
  EXPECT_EQ(d->name.InvalidStrings().size(), 1u);
  // Reset to the opposite of what is now expected: the same key has to appear once the disabled
  // keys are gone.
  ampersandShown = false;
  m_script.Run({[] { PressKey(IDC_KEY_SHIFT); },
                [&] {
                  ampersandShown = ::IsWindowVisible(Item(Active(), IDC_KEY_0 + 7)) != FALSE;
                  PressKey(IDC_KEYPAD_CANCEL);
                }});
  ClickOn(d->name);
  EXPECT_TRUE(ampersandShown);
  EXPECT_EQ(std::wstring(d->name.Value()), Repeat(L"Dozer ", 32)) << "cancelled: unchanged";
}

TEST_F(StringEdit, LongPastesAndKeypadTextsAreCutToTheBuffers)
{
  const std::wstring digits = Repeat(L"1234567890", 200);
  CEditsDlg* d = OpenEdits();
  for (CWnd* edit :
       {static_cast<CWnd*>(&d->hdist), static_cast<CWnd*>(&d->area), static_cast<CWnd*>(&d->integer),
        static_cast<CWnd*>(&d->bearing), static_cast<CWnd*>(&d->latitude), static_cast<CWnd*>(&d->name),
        static_cast<CWnd*>(&d->description)}) {
    ClickOn(*edit);
    Paste(digits);
    // The name takes 32 characters and the description 64; the five number edits stop at 65.
    const size_t limit = edit == &d->name ? 32 : edit == &d->description ? 64 : 65;
    EXPECT_EQ(Text(*edit).size(), limit) << edit->GetDlgCtrlID();
    Tab();
  }
  EXPECT_EQ(std::wstring(d->name.Value()), digits.substr(0, 32));
  EXPECT_EQ(d->integer.m_value, INT_MAX) << "a 64-digit number is beyond the range";
  EXPECT_EQ(d->latitude.m_value, GEO_UNSET);
  EXPECT_TRUE(d->UpdateData(TRUE));
  // Empties the clipboard so that the digits do not stay behind for a later test.
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();

  // A keypad text longer than every buffer.
  Units().EnablePopUps(1);
  for (CWnd* edit :
       {static_cast<CWnd*>(&d->hdist), static_cast<CWnd*>(&d->real), static_cast<CWnd*>(&d->grade)}) {
    m_script.Run({[&] {
      ::SetWindowTextW(Item(Active(), IDC_KEYPAD_EDIT), digits.c_str());
      PressKey(IDC_KEYPAD_OK);
    }});
    ClickOn(*edit);
    EXPECT_TRUE(m_script.Done());
    m_script.Stop();
  }
  // The first 65 digits make a number of about 1.23e64. One digit more or less would change it
  // tenfold, so the value shows exactly where the text was cut.
  EXPECT_DOUBLE_EQ(d->hdist.m_value, std::stod(digits.substr(0, 65)));
  EXPECT_DOUBLE_EQ(d->real.m_value, std::stod(digits.substr(0, 65)));
}

// The typing helper reaches every printable character, shifted punctuation included, so that a
// test can type any path of the temporary folder.
TEST_F(StringEdit, EveryPrintableCharacterCanBeTyped)
{
  std::wstring printable;
  for (wchar_t c = L' '; c <= L'~'; ++c)
    printable += c;
  CEditsDlg* d = OpenEdits();
  // The 95 characters from space to tilde go in pieces of 32, 32 and 31, since the name edit takes
  // no more than 32. The window is emptied before each piece to make room.
  for (std::size_t at = 0; at < printable.size(); at += 32) {
    const std::wstring part = printable.substr(at, 32);
    SCOPED_TRACE(std::string(part.begin(), part.end()));
    ClickOn(d->name);
    ::SetWindowTextW(d->name.m_hWnd, L"");
    Type(part);
    EXPECT_EQ(Text(d->name), part);
  }
}

TEST_F(StringEdit, AMaskedEditsKeypadMasksItsTextAndAPlainOnesDoesNot)
{
  Units().EnablePopUps(1);
  for (bool masked : {true, false}) {
    SCOPED_TRACE(masked ? "masked" : "plain");
    CEditsDlg* d = OpenEdits([](CEditsDlg& dlg) { dlg.description.SetValue(L"4711"); });
    // The style is added to the live window before the click, so it is in place when the keypad
    // opens.
    if (masked)
      d->description.ModifyStyle(0, ES_PASSWORD);
    // -1 is neither of the expected answers, so a script that did not run is noticed.
    LRESULT passwordChar = -1;
    std::wstring opened;
    m_script.Run({[&] {
      HWND edit = Item(Active(), IDC_KEYPAD_EDIT);
      passwordChar = ::SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0);
      opened = Text(edit);
      PressKey(IDC_KEYPAD_OK);
    }});
    ClickOn(d->description);
    EXPECT_FALSE(m_script.GaveUp());
    EXPECT_EQ(opened, L"4711") << "the keypad still edits the text itself";
    EXPECT_EQ(passwordChar, masked ? LRESULT(L'*') : LRESULT(0));
    EXPECT_EQ(std::wstring(d->description.Value()), L"4711");
    m_script.Stop();
    // Each round opens its own dialog, so the password style of the first does not carry over to
    // the plain one.
    d->DestroyWindow();
  }
}
