// The message boxes answered by keys and clicks while their modal loops run, their time-outs
// (which close only their own box), button sets, override texts and the icon.
#include "pemrin/MessageBoxIds.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/tests/EditTestSupport.h"
#include "platform/mfc/WinApp.h"
#include "testsupport/WaitFor.h"

#include <chrono>
#include <string>

using edittest::Active;
using edittest::ModalScript;
using edittest::Text;

namespace {

// Lets the message boxes run their real modal loops while a script of steps presses keys, clicks
// buttons or reads the windows. A modal call blocks the test, so the script is always started
// first, either through Answer or directly, and the result is checked once the call has returned.
// What a step reads from the box is copied into locals of the test, because the box's windows are
// gone by then. A script that had to give up fails the test, and the tear-down stops the script
// before the base fixture cleans up.
class MessageBox : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    m_script.Stop();
    DialogFixture::TearDown();
  }
  // Runs `steps` once the modal loop that `show` starts is up, and returns what `show` returned.
  template <class Show>
  int Answer(Show show, std::initializer_list<std::function<void()>> steps)
  {
    // Has to come before show, which does not return until the box is closed.
    m_script.Run(steps);
    const int result = show();
    // Checked here so that a test fails when its steps did not close the box, even if the returned
    // value happens to match.
    EXPECT_FALSE(m_script.GaveUp()) << "the box needed cancelling";
    return result;
  }
  static void PressKey(int vk) { platform::gui::InjectKeyPress(vk); }

  ModalScript m_script;
};

} // namespace

TEST_F(MessageBox, FrameworkBoxAnswersYesAndNo)
{
  // byId picks the function that takes numbers in place of the two texts; both must give the same
  // answers.
  struct Case {
    bool byId;
    int key;
    int expected;
  };
  for (const Case c : {Case{true, 'Y', IDYES}, Case{true, 'N', IDNO}, Case{false, 'Y', IDYES}}) {
    SCOPED_TRACE(c.key);
    // Type 36: Yes and No with the question icon.
    const int result = Answer(
        [&] { return c.byId ? V21MessageBoxB(0, 10150, 36) : V21MessageBox(L"Check", L"Lower the blade?", 36); },
        {[&] { PressKey(c.key); }});
    EXPECT_EQ(result, c.expected);
  }
}

TEST_F(MessageBox, FrameworkBoxClosesAfterItsTimeOut)
{
  // Nobody answers: the time-out closes the box (its close box gives the cancel answer).
  dlgtest::CSampleDlg* other = Open(IDD_OTHER);
  other->SetWindowText(L"");
  // No script runs here, so only the time-out, the last argument, can end this call.
  const int result = V21MessageBox(L"Notice", L"Saved.", MB_OK, nullptr, 200);
  // Any answer will do; 0 is what a message box function returns when it could not show a box.
  EXPECT_NE(result, 0);
  EXPECT_TRUE(::IsWindow(other->m_hWnd)) << "the box's title is no reason to close another window";
}

TEST_F(MessageBox, FrameworkBoxUpOnlyAfterItsTimeOutIsClosedOnceItIsThere)
{
  // The time is up before the box has come up (a busy thread, a short time-out): the timer's
  // first look finds nothing, and the box that comes up after it is still closed.
  CAutoCloseTimer timer(L"Notice", 1, false, 1);
  // Once the timer reports that it is waiting, its time is up and its first look is over, so the
  // box below is certain to come later.
  ASSERT_TRUE(testsupport::WaitFor([&] { return timer.Waiting(); }, std::chrono::seconds(10)));
  // A script without steps presses nothing. It is there to end the box if the timer never does,
  // and GaveUp then tells the two apart.
  m_script.Run({});
  const int result = platform::mfc::ShowMessageBox(nullptr, L"Saved.", L"Notice", MB_OK);
  timer.Stop();
  EXPECT_FALSE(m_script.GaveUp()) << "the box stayed up after its time-out";
  EXPECT_NE(result, 0);
}

TEST_F(MessageBox, TimedOutBoxEndsWithOkAndLeavesItsNamesakeOpen)
{
  // This window carries the same title as the box, so a time-out that went by title alone could
  // close the wrong one.
  dlgtest::CSampleDlg* namesake = Open(IDD_OTHER);
  namesake->SetWindowText(L"Machine");
  VU21MessageBox box(L"Machine", L"Lower the blade?", MB_YESNO | MB_ICONQUESTION, nullptr, 300);
  // The box offers only Yes and No, so IDOK cannot come from a button, and a caller can tell a
  // time-out from both answers.
  EXPECT_EQ(box.DoModal(), IDOK);
  EXPECT_TRUE(::IsWindow(namesake->m_hWnd));
  EXPECT_TRUE(namesake->IsWindowVisible());
}

TEST_F(MessageBox, KeysFollowTheButtonSet)
{
  struct Case {
    UINT type;
    int key;
    int expected; // -1: the key does nothing (the box is then closed with a click)
  };
  // Enter takes the Yes or Ok button. Escape takes Cancel where there is one, otherwise No, and
  // with Ok alone it has nothing to take.
  const Case cases[] = {
      {MB_YESNO, VK_RETURN, IDYES},      {MB_YESNO, VK_ESCAPE, IDNO},         {MB_OK, VK_ESCAPE, -1},
      {MB_OK, VK_RETURN, IDOK},          {MB_OKCANCEL, VK_ESCAPE, IDCANCEL}, {MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_YESNOCANCEL, VK_RETURN, IDYES}, {MB_OKCANCEL, VK_RETURN, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "set " << c.type << " key " << c.key);
    VU21MessageBox box(L"Check", L"Proceed?", c.type);
    // Starts as false, so a box that the key has already closed is reported correctly even if the
    // second step finds nothing to do.
    bool stillUp = false;
    const int result = static_cast<int>(Answer([&] { return static_cast<int>(box.DoModal()); },
                                               {[&] { PressKey(c.key); },
                                                [&] {
                                                  // A closed box has lost its window handle, and
                                                  // IsWindow answers FALSE for a null one.
                                                  stillUp = ::IsWindow(box.m_hWnd) != FALSE;
                                                  if (stillUp)
                                                    edittest::Press(box.YesOkButton()->m_hWnd);
                                                }}));
    if (c.expected == -1) {
      EXPECT_TRUE(stillUp) << "the key did nothing";
      // The one row with -1 is the set with Ok alone, so the click that ends it gives IDOK.
      EXPECT_EQ(result, IDOK);
    } else {
      EXPECT_EQ(result, c.expected);
    }
  }
}

TEST_F(MessageBox, ButtonsStandAtTheirPlacesWithTheirTexts)
{
  // override replaces the text of the first button only; the row with Lower still expects No
  // beside it.
  struct Case {
    UINT type;
    const wchar_t* override;
    const wchar_t* yesOk; // null: no such button
    const wchar_t* no;
    const wchar_t* cancel;
  };
  // For MB_RETRYCANCEL the box is expected to show Cancel alone, with neither of the other two
  // buttons.
  const Case cases[] = {
      {MB_OK, nullptr, L"Ok", nullptr, nullptr},
      {MB_OKCANCEL, nullptr, L"Ok", nullptr, L"Cancel"},
      {MB_YESNOCANCEL, nullptr, L"Yes", L"No", L"Cancel"},
      {MB_YESNO, nullptr, L"Yes", L"No", nullptr},
      {MB_RETRYCANCEL, nullptr, nullptr, nullptr, L"Cancel"},
      {MB_YESNO, L"Lower", L"Lower", L"No", nullptr},
      {MB_OK, L"Continue", L"Continue", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "set " << c.type);
    VU21MessageBox box(L"Check", L"Proceed?", c.type);
    if (c.override)
      box.OverrideButtonText(c.override, L"", L"");
    // Filled inside the modal loop and compared after it, when the buttons no longer have windows
    // to ask.
    struct Seen {
      std::wstring yesOk, no, cancel;
      bool hasYesOk = false, hasNo = false, hasCancel = false;
      CRect yesOkRect, noRect, cancelPlace, yesPlace;
    } seen;
    // The step ends by posting WM_CLOSE rather than sending it, so it has finished reading before
    // the box begins to close. The returned answer is of no interest here.
    Answer([&] { return static_cast<int>(box.DoModal()); },
           {[&] {
              // A button the set does not have is a null pointer; its text then stays empty and
              // only the flag is compared.
              auto look = [&](VU21BitmapButton* b, std::wstring& text, bool& has) {
                has = b != nullptr;
                if (b)
                  text = Text(b->m_hWnd);
              };
              look(box.YesOkButton(), seen.yesOk, seen.hasYesOk);
              look(box.NoButton(), seen.no, seen.hasNo);
              look(box.CancelButtonOfBox(), seen.cancel, seen.hasCancel);
              if (box.NoButton())
                box.NoButton()->GetWindowRect(&seen.noRect);
              if (box.YesOkButton())
                box.YesOkButton()->GetWindowRect(&seen.yesOkRect);
              // These two controls mark the places and are read for every button set without a
              // null check, so the dialog template has to keep both.
              box.GetDlgItem(IDC_MESSAGE_CANCEL)->GetWindowRect(&seen.cancelPlace);
              box.GetDlgItem(IDC_MESSAGE_YESOK)->GetWindowRect(&seen.yesPlace);
              ::PostMessageW(box.m_hWnd, WM_CLOSE, 0, 0);
            }});
    EXPECT_EQ(seen.hasYesOk, c.yesOk != nullptr);
    EXPECT_EQ(seen.hasNo, c.no != nullptr);
    EXPECT_EQ(seen.hasCancel, c.cancel != nullptr);
    if (c.yesOk) {
      EXPECT_EQ(seen.yesOk, c.yesOk);
    }
    if (c.no) {
      EXPECT_EQ(seen.no, c.no);
    }
    if (c.cancel) {
      EXPECT_EQ(seen.cancel, c.cancel);
    }
    // Without a Cancel button, No moves up to the place that is otherwise Cancel's, and the gap is
    // not left at the right.
    if (c.type == MB_YESNO) {
      EXPECT_EQ(seen.noRect, seen.cancelPlace) << "No at the right placeholder";
      EXPECT_EQ(seen.yesOkRect, seen.yesPlace) << "Yes at the left placeholder";
    }
  }
}

TEST_F(MessageBox, IconStandsAtItsPlaceOrTheTextIsCentred)
{
  for (UINT icon : {0u, MB_ICONEXCLAMATION}) {
    SCOPED_TRACE(icon);
    VU21MessageBox box(L"Check", L"Blade", MB_OK | icon);
    CRect iconRect, text, client;
    bool hasIcon = false;
    COLORREF iconCorner = 0, iconMiddle = 0, face = 0;
    Answer([&] { return static_cast<int>(box.DoModal()); },
           {[&] {
              hasIcon = box.HasIcon();
              iconRect = box.IconRect();
              box.GetClientRect(&client);
              box.GetDlgItem(IDC_MESSAGE_TEXT)->GetWindowRect(&text);
              box.ScreenToClient(&text);
              if (icon != 0) {
                // MapDialogRect turns dialog units into pixels by the box's own font. With base
                // units of 6 by 13 pixels, (4, 3) becomes 4 * 6 / 4 = 6 and 3 * 13 / 8, rounded to
                // 5.
                CRect dlu(4, 3, 0, 0);
                box.MapDialogRect(&dlu);
                EXPECT_EQ(iconRect.TopLeft(), dlu.TopLeft()) << "(4, 3) dialog units";
              }
              // The three pixels are read in both passes but compared only when there is an icon.
              // The last one, near the right edge, gives the plain background.
              iconCorner = dlgtest::ClientPixel(box.m_hWnd, iconRect.left + 1, iconRect.top + 1);
              iconMiddle = dlgtest::ClientPixel(box.m_hWnd, iconRect.left + 8, iconRect.top + 26);
              face = dlgtest::ClientPixel(box.m_hWnd, client.right - 3, iconRect.top + 10);
              ::PostMessageW(box.m_hWnd, WM_CLOSE, 0, 0);
            }});
    if (icon == 0) {
      EXPECT_FALSE(hasIcon);
      // Compares the gap on the left with the gap on the right. One pixel of difference is allowed
      // because an odd remainder cannot be halved: a text of 100 in a client width of 301 leaves
      // 100 and 101.
      EXPECT_NEAR(text.left, client.right - text.right, 1) << "the text is centred";
    } else {
      EXPECT_TRUE(hasIcon);
      EXPECT_EQ(iconCorner, face) << "white is see-through";
      EXPECT_EQ(iconMiddle, RGB(240, 200, 20)) << "the yellow triangle, beside its sign";
    }
  }
}

TEST_F(MessageBox, TextOnlyBoxShowsItselfAsAnError)
{
  std::wstring caption, message;
  // The constructor below shows the box itself, with no call to DoModal, so the script must be
  // running before the object is made.
  m_script.Run({[&] {
                  caption = Text(Active());
                  message = Text(::GetDlgItem(Active(), IDC_MESSAGE_TEXT));
                },
                [] { platform::gui::InjectKeyPress(VK_RETURN); }});
  {
    // With a null second text the first one is the message, not the caption, and the caption
    // becomes Error. The constructor returns only after Enter has closed the box.
    VU21MessageBox failure(L"The file cannot be written.", nullptr, 0);
  }
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(caption, L"Error");
  EXPECT_EQ(message, L"The file cannot be written.");
}
