// The small bases of the control set: the progress bar through its progress interface, the wait
// cursor's "Please wait..." button on a rugged tablet, the wizard page and sheet, the page that
// hands its font to its controls, the library's entry point and its UTF-8 conversion.
#include "pemrin/LibraryInit.h"
#include "pemrin/WizardSheet.h"
#include "pemrin/tests/ControlsTestSupport.h"
#include "platform/base/Module.h"
#include "zentha/PlatformInfo.h"

#include <string>

using namespace controlstest;

namespace {

class SmallBases : public ControlsFixture {
protected:
  // The handheld model set with _setHandheldVersion outlives a test: the wait cursor test ends
  // with the rugged tablet selected. The PC model is put back before the base class tears down, so
  // the next test does not inherit it.
  void TearDown() override
  {
    _setHandheldVersion(ZENTHA_HH_PC);
    ControlsFixture::TearDown();
  }
};

} // namespace

TEST_F(SmallBases, ProgressBarReachesItsEndInTenSteps)
{
  CControlsDlg* d = OpenControls();
  // The bar is driven through the interface and read back from the control itself, which ties the
  // two together.
  IProgressStatus& status = d->progress;
  status.SetProgressRange(0, 10);
  status.SetStep(1);
  for (int i = 0; i < 10; ++i)
    status.StepIt();
  EXPECT_EQ(d->progress.GetPos(), 10);
  EXPECT_FALSE(status.IsOperationCancelled());
  // SetProgress takes an absolute position, so the bar goes back from 10 to 4.
  status.SetProgress(4);
  EXPECT_EQ(d->progress.GetPos(), 4);
}

TEST_F(SmallBases, WaitCursorShowsItsButtonOnlyOnTheRuggedTablet)
{
  CControlsDlg* d = OpenControls();
  HWND place = ::GetDlgItem(d->m_hWnd, IDC_WAIT_PLACE);
  HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
  struct Case {
    int model;
    unsigned id;
    bool button;
  };
  // The button needs both the rugged tablet and the id of a placeholder; an id of 0 names none.
  // Each of the first two cases lacks one of these.
  for (const Case c : {Case{ZENTHA_HH_PC, IDC_WAIT_PLACE, false}, Case{ZENTHA_HH_RUGGED_TABLET, 0, false},
                       Case{ZENTHA_HH_RUGGED_TABLET, IDC_WAIT_PLACE, true}}) {
    SCOPED_TRACE(::testing::Message() << "model " << c.model << " id " << c.id);
    ASSERT_TRUE(_setHandheldVersion(c.model));
    ::ShowWindow(place, SW_SHOW);
    // The handle is kept outside the inner block, so that the window can still be asked for after
    // the wait cursor is gone.
    HWND button = nullptr;
    {
      // The closing brace of this block ends the wait cursor; its destructor has to restore the
      // pointer and remove the button.
      VU21WaitCursor cursor(d, c.id);
      EXPECT_EQ(::GetCursor(), wait);
      EXPECT_EQ(cursor.MessageButton() != nullptr, c.button);
      if (c.button) {
        button = cursor.MessageButton()->m_hWnd;
        EXPECT_TRUE(::IsWindowVisible(button));
        EXPECT_FALSE(::IsWindowVisible(place)) << "the placeholder is hidden";
        EXPECT_EQ(Text(button), L"Please wait...");
      } else {
        EXPECT_TRUE(::IsWindowVisible(place)) << "the placeholder stays";
      }
    }
    EXPECT_NE(::GetCursor(), wait);
    if (button) {
      EXPECT_FALSE(::IsWindow(button)) << "the button goes with the wait cursor";
    }
  }
}

TEST_F(SmallBases, WizardPagesAnswerAndTheSheetCountsThem)
{
  EXPECT_EQ(CWizardPage::m_finishedPage, nullptr);
  CWizardPage first(IDD_PAGE, nullptr), second(IDD_PAGE, nullptr);
  VU21PropertyPage third(IDD_PAGE, nullptr);
  EXPECT_TRUE(first.OnWizardCancel());
  EXPECT_EQ(first.OnWizardSensor(), 0);
  EXPECT_EQ(first.m_psp.dwSize, 52u);
  EXPECT_TRUE(first.IsKindOf(RUNTIME_CLASS(CPropertyPage)));
  // CreateObject returns a plain CObject that the caller must delete. The cast gives null for a
  // wrong class as well as for a failed creation.
  CObject* made = RUNTIME_CLASS(CWizardPage)->CreateObject();
  EXPECT_NE(dynamic_cast<CWizardPage*>(made), nullptr);
  delete made;

  // The sheet keeps pointers to the pages. Declared after them, it is destroyed before them.
  CWizardSheet sheet;
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  sheet.AddPage(&third);
  EXPECT_EQ(sheet.GetSize(), 3);
}

TEST_F(SmallBases, PageHandsItsFontToEveryControl)
{
  CFont font;
  font.CreatePointFont(140, L"DejaVu Sans");
  for (bool withFont : {false, true}) {
    SCOPED_TRACE(withFont ? "with a font" : "without");
    VU21PropertyPage page(IDD_PAGE, nullptr);
    // The font has to be set before Create, which builds the page's window and controls.
    if (withFont)
      page.m_pFont = &font;
    CPropertySheet sheet(L"Sheet");
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    Pump();
    HWND edit = ::GetDlgItem(page.m_hWnd, IDC_NAME);
    ASSERT_NE(edit, nullptr);
    // Comparing handles shows that the control uses this very font, not one that merely looks
    // alike.
    const HFONT shown = reinterpret_cast<HFONT>(::SendMessageW(edit, WM_GETFONT, 0, 0));
    if (withFont)
      EXPECT_EQ(shown, static_cast<HFONT>(font.GetSafeHandle()));
    else
      EXPECT_EQ(shown, reinterpret_cast<HFONT>(::SendMessageW(page.m_hWnd, WM_GETFONT, 0, 0)))
          << "the template's font";
    sheet.DestroyWindow();
    Pump();
  }
}

TEST(Library, IsJoinedToTheFrameworkWhenLoaded)
{
  EXPECT_TRUE(PemrinLibraryAttached());
  // The dialog templates of the library are found from any module.
  EXPECT_NE(::FindResourceW(platform::ModuleOfAddress(reinterpret_cast<const void*>(&PemrinEntryPoint)),
                            MAKEINTRESOURCE(10008), RT_DIALOG),
            nullptr);
}

TEST(Library, WideToUtf8)
{
  struct Case {
    const wchar_t* wide;
    std::string utf8;
  };
  // U+03A9 has the bits 01110 101001, which become the two bytes CE A9; U+20AC needs three. A null
  // pointer gives an empty string, just as empty text does.
  const Case cases[] = {
      {L"\u03A9", "\xCE\xA9"},
      {L"", ""},
      {nullptr, ""},
      {L"Blade \u00B0 \u20AC", "Blade \xC2\xB0 \xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    const CStringA out = WideToUtf8(c.wide);
    // The length comes from the CStringA, so a terminator counted as text would make the
    // comparison fail.
    EXPECT_EQ(std::string(out.GetString(), static_cast<size_t>(out.GetLength())), c.utf8);
  }
}
