/*
 * Drives a sample dialog on a headless display with injected keys, mouse events and window
 * messages, then checks its counters, window rectangles, pixels and window region. Pump lets
 * waiting messages take effect before the results are read, while sent messages can be checked at
 * once. Tests that set a handheld model do so in a child process, so the setting never reaches the
 * tests that follow. TempFolder redirects TMPDIR for the two screen capture tests, which need a
 * folder of their own or one that cannot be used.
 */
#include "pemrin/ControlFonts.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/audio/AudioSink.h"
#include "platform/base/Path.h"
#include "zentha/Paths.h"
#include "zentha/PlatformInfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace dlgtest;

namespace {

class GenericDlg : public DialogFixture {
protected:
  // Returns screen coordinates, so the rectangles of a dialog and of controls inside it can be
  // compared directly.
  static CRect WindowRect(CWnd* w)
  {
    CRect r;
    w->GetWindowRect(&r);
    return r;
  }
  static void FocusEditAtEnd(CSampleDlg* d, LPCWSTR text)
  {
    CWnd* edit = d->GetDlgItem(IDC_NAME);
    edit->SetWindowText(text);
    edit->SetFocus();
    // Both positions lie past the end of the short test texts, so the edit clamps them and the
    // caret lands after the last character: 3 for "abc".
    edit->SendMessage(EM_SETSEL, 100, 100);
    Pump();
  }
  // The start of the selection equals the caret position only while nothing is selected, as
  // FocusEditAtEnd leaves it.
  static int EditCaret(CSampleDlg* d)
  {
    DWORD start = 0;
    d->GetDlgItem(IDC_NAME)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return static_cast<int>(start);
  }
};

// Points the temporary folder somewhere for one test.
class TempFolder {
public:
  explicit TempFolder(const std::filesystem::path& folder) : m_folder(folder)
  {
    const char* old = std::getenv("TMPDIR");
    // The value is copied because the later setenv may invalidate the pointer that getenv
    // returned.
    if (old)
      m_old = old;
    // An unset variable and an empty one both leave m_old empty; this flag lets the destructor
    // tell them apart and remove the variable only if it did not exist before.
    m_hadOld = old != nullptr;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  // Runs on a failed ASSERT as well, since that merely returns from the test body.
  ~TempFolder()
  {
    if (m_hadOld)
      ::setenv("TMPDIR", m_old.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

private:
  std::filesystem::path m_folder;
  std::string m_old;
  bool m_hadOld = false;
};

// Looks at the folder's direct entries only, in no defined order, so a caller that uses the first
// entry has to check that there is just one. A missing folder makes the iterator throw.
std::vector<std::filesystem::path> Bitmaps(const std::filesystem::path& folder)
{
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".bmp")
      out.push_back(e.path());
  return out;
}

} // namespace

// No button setter is called here, so the dialog has no OK button of its own although its template
// has a default button.
TEST_F(GenericDlg, EnterWithoutAnOkButtonIsConsumed)
{
  CSampleDlg* d = Open();
  FocusEditAtEnd(d, L"abc");
  Key(VK_RETURN);
  EXPECT_EQ(d->okCalls, 0);
  EXPECT_TRUE(d->clicked.empty()) << "the template's default button is not pressed";
}

TEST_F(GenericDlg, EnterCloseBoxAndCloseRunTheOkPath)
{
  CSampleDlg* d = Open();
  d->SetOKCancelButtons(IDOK, IDCANCEL);
  Pump();
  FocusEditAtEnd(d, L"abc");
  Key(VK_RETURN);
  EXPECT_EQ(d->okCalls, 1);
  // A sent message is handled before the call returns, so the count can be read straight away; the
  // posted WM_SYSCOMMAND below needs Pump first.
  d->SendMessage(WM_CLOSE);
  EXPECT_EQ(d->okCalls, 2);
  d->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_EQ(d->okCalls, 3);
  EXPECT_EQ(d->cancelCalls, 0);
  Key(VK_F4);
  EXPECT_EQ(d->okCalls, 3) << "F4 means nothing on a PC";
}

TEST_F(GenericDlg, F4ClosesOnTwoHandheldModels)
{
  // The threadsafe style runs the test program again for the child instead of continuing from a
  // bare fork, so the child builds its own display and dialog state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int model : {10, 18, 17}) {
    // F4 closes on models 10 and 18, where one OK call is expected; model 17 ignores the key and
    // expects none.
    const int expectedCalls = model == 17 ? 0 : 1;
    // The child answers through its exit code, because a failed EXPECT inside it would not be
    // recorded in the parent.
    EXPECT_EXIT(
        {
          _setHandheldVersion(model);
          CSampleDlg* d = Open();
          Key(VK_F4);
          ExitChild(d->okCalls == expectedCalls);
        },
        ::testing::ExitedWithCode(0), "")
        << "model " << model;
  }
}

TEST_F(GenericDlg, ButtonSettersMakeTheControlSetsButtons)
{
  CSampleDlg* d = Open();
  d->SetOKCancelButtons(IDOK, IDCANCEL);
  Pump();
  ASSERT_TRUE(d->OkButton() && d->CancelButton());
  CString text;
  d->OkButton()->GetWindowText(text);
  EXPECT_EQ(text, L"Ok");
  d->CancelButton()->GetWindowText(text);
  EXPECT_EQ(text, L"Cancel");
  const CRect ok = d->OkButton()->Rect();
  // The point is relative to the button, so half its width and height give the centre wherever the
  // button stands.
  Click(d->OkButton()->m_hWnd, ok.Width() / 2, ok.Height() / 2);
  EXPECT_EQ(d->clicked, (std::vector<int>{IDOK}));

  d->SetStartCancelButtons(IDOK, IDCANCEL);
  // The start button is reached through the same accessor as the OK button; only its caption tells
  // them apart here.
  d->OkButton()->GetWindowText(text);
  EXPECT_EQ(text, L"Start");
}

TEST_F(GenericDlg, TitleIsADisabledYellowBand)
{
  CSampleDlg* d = Open();
  CString title = L"Blade settings";
  d->SetTitle(IDC_TITLE, title);
  Pump();
  ASSERT_TRUE(d->TitleButton());
  EXPECT_FALSE(d->TitleButton()->IsWindowEnabled());
  EXPECT_EQ(d->TitleButton()->FaceColor(), RGB(255, 245, 0));
  EXPECT_EQ(ClientPixel(d->TitleButton()->m_hWnd, 5, 5), RGB(255, 245, 0));
  CString text;
  d->GetWindowText(text);
  EXPECT_EQ(text, L"Blade settings");

  CString other = L"No band";
  // No control has the id 9999, so the dialog drops its band and still takes the new window text.
  d->SetTitle(9999, other);
  EXPECT_EQ(d->TitleButton(), nullptr);
  d->GetWindowText(text);
  EXPECT_EQ(text, L"No band");
}

// OK must end 3 pixels above the dialog's bottom edge, and Cancel must move straight down until
// its bottom meets OK's. With a dialog bottom of 200, OK ends at 197; a Cancel button that spanned
// 100 to 120 moves by 77 and spans 177 to 197. Its left edge and height must not change.
TEST_F(GenericDlg, WvgaDisplayMovesOkAndCancelToTheBottom)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        _setHandheldVersion(17);
        CSampleDlg* d = Open();
        const CRect cancelBefore = WindowRect(d->GetDlgItem(IDCANCEL));
        d->SetOKCancelButtons(IDOK, IDCANCEL);
        const CRect dialog = WindowRect(d);
        const CRect ok = WindowRect(d->OkButton());
        const CRect cancel = WindowRect(d->CancelButton());
        const bool okAtBottom = ok.bottom == dialog.bottom - 3;
        const bool cancelMoved = cancel.top - cancelBefore.top == ok.bottom - cancelBefore.bottom &&
                                 cancel.left == cancelBefore.left && cancel.Height() == cancelBefore.Height();
        ExitChild(okAtBottom && cancelMoved);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(GenericDlg, KeepsItselfCentredOverTheParentsControl)
{
  CSampleDlg* parent = Open(IDD_OTHER);
  CSampleDlg* d = Open(IDD_NOFONT, parent, IDC_ACTION);
  const CRect r = WindowRect(parent->GetDlgItem(IDC_ACTION));
  CRect c;
  d->GetClientRect(&c);
  // Both moves ask for a place away from the control; the dialog has to put itself back each time.
  for (POINT to : {POINT{300, 300}, POINT{0, 0}}) {
    d->SetWindowPos(nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Pump();
    const CRect now = WindowRect(d);
    // The window's corner is placed using its client size. For a control at left 100 with width 60
    // and a client width of 40, the result is 100 + 20 / 2 = 110. A dialog wider than the control
    // gives a negative offset and overhangs on both sides.
    EXPECT_EQ(now.left, r.left + (r.Width() - c.Width()) / 2);
    EXPECT_EQ(now.top, r.top + (r.Height() - c.Height()) / 2);
  }
}

TEST_F(GenericDlg, TextSizeUsesTheDialogFontOrTheFallback)
{
  CSampleDlg* withFont = Open();
  CSampleDlg* without = Open(IDD_NOFONT);
  ASSERT_EQ(without->SendMessage(WM_GETFONT), 0) << "a dialog without a font in its template has none";
  CFont fallback;
  // The expected size is measured with the same font height and face that the dialog falls back
  // on; any difference in these settings would change the extent.
  fallback.CreateFont(5, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, _V21DialogFont());
  CClientDC dc(without);
  CFont* old = dc.SelectObject(&fallback);
  const CSize expected = dc.GetTextExtent(CString(L"Blade offset"));
  // The old font goes back before the fallback is destroyed, since a font must not be deleted
  // while a device context has it selected.
  dc.SelectObject(old);
  EXPECT_EQ(without->GetTextSize(L"Blade offset"), expected);
  EXPECT_GT(withFont->GetTextSize(L"Blade offset").cy, expected.cy);
}

TEST_F(GenericDlg, HomeSavesTheScreenAndStillReachesTheControl)
{
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "velmora_capture";
  // Bitmaps left by an earlier run would break the check for exactly one file.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  TempFolder temp(folder);
  auto owned = std::make_unique<platform::audio::RecordingSink>();
  // Ownership moves into UseSink on the next line; this plain pointer stays usable until the
  // previous sink is put back at the end.
  auto* sink = owned.get();
  auto previous = platform::audio::UseSink(std::move(owned));
  struct Case {
    int width;
    DWORD stride;
  };
  // Rows of 24-bit pixels are padded to a multiple of 4 bytes: 800 * 3 = 2400 needs no padding,
  // while 1366 * 3 = 4098 becomes 4100. The second width therefore catches a writer that forgets
  // the padding.
  for (const Case& c : {Case{800, 2400}, Case{1366, 4100}}) {
    platform::gui::UseHeadlessDisplay(c.width, 600);
    sink->Clear();
    CSampleDlg* d = Open();
    FocusEditAtEnd(d, L"abc");
    ULONGLONG before = 0;
    // The headless screen is composed when the display is serviced (as a real back end does
    // continually); the screen DC shows what was composed last.
    platform::gui::ComposeScreen();
    Key(VK_HOME);
    EXPECT_EQ(EditCaret(d), 0) << "the edit still received Home";
    const auto files = Bitmaps(platform::MapPath(std::wstring(_tempFilePath())));
    ASSERT_EQ(files.size(), 1u);
    before = std::stoull(files[0].stem().string());
    EXPECT_GT(before, 1600000000000ull) << "named by the time in milliseconds";
    std::ifstream in(files[0], std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 54u);
    // Reads four bytes with the lowest first, so 54, 0, 0, 0 gives 54.
    auto u32 = [&](size_t at) {
      return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // 54 is the 14-byte file header plus the 40-byte info header; at width 800 the file has 54 +
    // 2400 * 600 = 1440054 bytes.
    EXPECT_EQ(static_cast<DWORD>(u32(2)), 54 + c.stride * 600);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), static_cast<unsigned>(c.width));
    EXPECT_EQ(u32(22), 600u);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(bytes.size(), 54 + c.stride * 600);
    // The picture is the screen: rows bottom-up, blue, green, red.
    CRect edit;
    d->GetDlgItem(IDC_NAME)->GetWindowRect(&edit);
    for (POINT p : {POINT{edit.right - 4, edit.top + 3}, POINT{c.width - 2, 598}}) {
      // The bottom row is stored first. At width 1366 the point (1364, 598) is in the second
      // stored row, at 54 + 4100 + 3 * 1364 = 8246.
      const size_t at = 54 + (599 - p.y) * c.stride + 3 * p.x;
      ASSERT_LT(at + 2, bytes.size());
      EXPECT_EQ(RGB(bytes[at + 2], bytes[at + 1], bytes[at]), ScreenPixel(p.x, p.y)) << p.x << "," << p.y;
    }
    EXPECT_EQ(sink->Started().size(), 1u) << "the success sound";
    // The next width uses the same folder and again expects a single file.
    std::filesystem::remove(files[0]);
    d->DestroyWindow();
  }
  platform::audio::UseSink(std::move(previous));
}

TEST_F(GenericDlg, HomeIsConsumedWhenNoFileCanBeMade)
{
  // A file where the temporary folder should be: no folder can be made there.
  const std::filesystem::path blocker = std::filesystem::path(::testing::TempDir()) / "velmora_not_a_folder";
  std::ofstream(blocker) << "x";
  TempFolder temp(blocker);
  // Confirms the precondition: without it the test could pass while a capture was really written.
  ASSERT_TRUE(_tempFilePath().IsEmpty());
  CSampleDlg* d = Open();
  FocusEditAtEnd(d, L"abc");
  Key(VK_HOME);
  // Home would have moved the caret to 0 had it reached the edit.
  EXPECT_EQ(EditCaret(d), 3) << "the key went no further";
  std::filesystem::remove(blocker);
}

TEST_F(GenericDlg, TransparentBitmapCutsTheWindowRegion)
{
  CSampleDlg* d = Open();
  // Transparency, key colour and exclusion are set before the bitmap is loaded, because the region
  // is read right after the load with no further call.
  d->SetTransparent(TRUE);
  d->SetTransColor(V21_TRANSPARENT_COLOR);
  CRect exclusion(16, 8, 17, 8); // two pixels of the key colour kept
  d->SetTransExclusion(exclusion);
  ASSERT_TRUE(d->LoadBitmapW(IDB_KEYED));
  CRgn region;
  // GetWindowRgn copies into a region that must already exist, so an empty one is created first.
  region.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(d->m_hWnd, region), ERROR);
  CPoint origin(0, 0);
  d->ClientToScreen(&origin);
  const CRect window = WindowRect(d);
  // A window region is measured from the window's corner, frame included, not from the client
  // area. With the window at (100, 100) and the client origin at (103, 122), the offset is (3,
  // 22), and client pixel (5, 2) is tested at (8, 24).
  origin.Offset(-window.left, -window.top);
  struct Case {
    int x, y; // client pixels
    bool inside;
    const char* what;
  };
  const Case cases[] = {
      {0, 0, true, "the red pixel"},
      {5, 2, true, "the blue block"},
      {14, 6, true, "the blue block's far corner"},
      {15, 6, false, "key colour beside it"},
      {1, 0, false, "key colour"},
      {16, 8, true, "excluded from cutting"},
      {17, 8, true, "exclusion bounds are inclusive"},
      {18, 8, false, "past the exclusion"},
      {25, 5, false, "beyond the bitmap"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(region.PtInRegion(origin.x + c.x, origin.y + c.y) != FALSE, c.inside) << c.what;
  EXPECT_TRUE(region.PtInRegion(1, 1)) << "the frame stays";
  d->SetTransparent(FALSE);
  // The bitmap is loaded again after the switch to opaque, and the point at (25, 5), outside the
  // region in the table above, must now be inside.
  d->LoadBitmapW(IDB_KEYED);
  ::GetWindowRgn(d->m_hWnd, region);
  EXPECT_TRUE(region.PtInRegion(origin.x + 25, origin.y + 5)) << "opaque: the whole window";
}

TEST_F(GenericDlg, BitmapPaintsTheBackground)
{
  CSampleDlg* d = Open(IDD_NOFONT);
  ASSERT_TRUE(d->LoadBitmapW(IDB_KEYED));
  d->Invalidate();
  Pump();
  EXPECT_EQ(ClientPixel(d->m_hWnd, 6, 3), RGB(0, 0, 255));
  EXPECT_EQ(ClientPixel(d->m_hWnd, 0, 0), RGB(255, 0, 0));
  d->ReleaseBitmap();
  // A failed load after the release must leave the dialog with no bitmap at all.
  EXPECT_FALSE(d->LoadBitmapW(static_cast<UINT>(9999)));
  EXPECT_EQ(d->GetBitmap(), nullptr);
}

TEST_F(GenericDlg, ClickAnywhereDragsTheWindow)
{
  CSampleDlg* d = Open(IDD_NOFONT);
  d->SetClickAnywhereMove(TRUE);
  const CRect before = WindowRect(d);
  // The injected mouse works in screen coordinates, so the client point is converted once, before
  // the window starts to move.
  const POINT p = Screen(d->m_hWnd, 100, 8);
  platform::gui::InjectMouse(p.x, p.y, platform::gui::MouseEvent::LeftDown);
  // The press is handled before the pointer moves, so the drag has begun when the movement
  // arrives.
  Pump();
  platform::gui::InjectMouse(p.x + 30, p.y + 20);
  Pump();
  platform::gui::InjectMouse(p.x + 30, p.y + 20, platform::gui::MouseEvent::LeftUp);
  Pump();
  const CRect after = WindowRect(d);
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 20);
}

TEST_F(GenericDlg, LooksLikeAFinishedTouchDialog)
{
  CSampleDlg* d = Open();
  CString title = L"Blade settings";
  d->SetTitle(IDC_TITLE, title);
  d->SetOKCancelButtons(IDOK, IDCANCEL);
  VU21BitmapButton action(d, IDC_ACTION, L"Calibrate", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, nullptr,
                          0xFFFFFFFF, 1, false);
  VU21BitmapButton raise(d, IDC_WIDE, L"", RGB(160, 200, 255), 0xFFFFFFFF, 0xFFFFFFFF, nullptr, 0xFFFFFFFF, 1,
                         false);
  raise.Update(L"Raise\r\nblade", RGB(160, 200, 255), 0xFFFFFFFF, 0xFFFFFFFF, nullptr, 0, TRUE);
  d->GetDlgItem(IDC_NAME)->SetWindowText(L"0.150 m");
  d->CenterWindow();
  d->Invalidate();
  // The repaint must be finished before the pixels are read and the picture is taken.
  Pump();
  EXPECT_EQ(ClientPixel(d->TitleButton()->m_hWnd, 3, 3), RGB(255, 245, 0));
  EXPECT_EQ(ClientPixel(d->OkButton()->m_hWnd, 3, 3), ::GetSysColor(COLOR_BTNFACE));
  Screenshot("CommonDialogBase");
}
