// The colour picker button and its drop-down palette on a headless screen, driven by real
// injected keys and clicks: what the parent is told, where the palette opens, its keyboard
// and mouse handling, the custom colour dialog behind "More Colours...", and the pixels the
// button and the palette draw.
#include "velmora/dialogs/ColourPicker.h"

#include "pemrin/ColorDlgIds.h"
#include "platform/gui/Input.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/WinThread.h"
#include "testsupport/ModalScript.h"
#include "zentha/ColorPalette.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace platform::gui {
// Declared by hand here, so the parameter lists must match the platform library's definitions or
// the test program does not link.
void UseHeadlessDisplay(int width, int height);
void ComposeScreen();
} // namespace platform::gui

namespace colourpicker_test {

// The picker's control id, which comes back as the lParam of its notifications.
constexpr UINT kPickerId = 1234;
constexpr COLORREF kTeal = RGB(56, 142, 142);     // box 12
constexpr COLORREF kDarkRed = RGB(139, 0, 0);     // box 8
constexpr COLORREF kOffTable = RGB(1, 2, 3);      // in no box
// Short names for the two text entries, to keep the tables of cases below readable.
constexpr int D = CColourPopup::kDefaultEntry;
constexpr int C = CColourPopup::kCustomEntry;

// The defaulted comparison lets a test compare whole lists, which checks the number and order of
// the messages as well as their contents.
struct Note {
  UINT message;
  COLORREF colour;
  LPARAM id;
  bool operator==(const Note&) const = default;
};

// Writes the recorded messages out as "message(colour,id)", so that a failed comparison can be
// read.
std::string Describe(const std::vector<Note>& notes)
{
  std::string s;
  for (const Note& n : notes)
    s += std::to_string(n.message) + "(" + std::to_string(n.colour) + "," + std::to_string(n.id) + ") ";
  return s;
}

// The picker's parent: records the picker family's messages.
class CHostWnd : public CWnd {
public:
  std::vector<Note> notes;

  std::vector<UINT> Messages() const
  {
    std::vector<UINT> m;
    for (const Note& n : notes)
      m.push_back(n.message);
    return m;
  }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    // The range test relies on the CPN_ values lying together between these two; a message
    // numbered outside them would go to the base class unrecorded.
    if (message >= CPN_SELCHANGE && message <= CPN_SELENDCANCEL) {
      notes.push_back({message, static_cast<COLORREF>(wParam), lParam});
      return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Handles what is queued in three rounds, so that messages appearing late are handled too. The
// limit of 200 a round means that a window which keeps producing messages cannot hang a test: at
// most 600 are taken.
void Pump()
{
  MSG m;
  for (int round = 0; round < 3; ++round)
    for (int n = 0; n < 200 && ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
      // A message consumed here must not be dispatched as well, or one key press could act twice.
      if (AfxPreTranslateMessage(&m))
        continue;
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
}

// Composes the screen before reading, so the pixel shows what the windows have drawn so far. It
// pumps no messages, so a redraw that is still queued is not seen.
COLORREF ScreenPixel(POINT p)
{
  platform::gui::ComposeScreen();
  HDC screen = ::GetDC(nullptr);
  const COLORREF c = ::GetPixel(screen, p.x, p.y);
  ::ReleaseDC(nullptr, screen);
  return c;
}

POINT ScreenOf(HWND hwnd, int x, int y)
{
  POINT p{x, y};
  ::ClientToScreen(hwnd, &p);
  return p;
}

// The host is a borderless window over the whole 800 by 600 display, so its client coordinates are
// also screen coordinates. A test places the button with Make, opens the palette with Open and
// then drives it with Key and Mouse.
class ColourPicker : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600),
                              nullptr, 0));
    host.SetActiveWindow();
  }
  void TearDown() override
  {
    // The window may be missing, for example when creating it failed. It is destroyed before its
    // parent.
    if (picker.m_hWnd)
      picker.DestroyWindow();
    host.DestroyWindow();
    Pump();
    ::ReleaseCapture();
    // Clears keys and buttons after the capture has been released, so that neither carries over
    // into the next test.
    platform::gui::ResetInputState();
  }
  void Make(CRect where = CRect(100, 100, 220, 124))
  {
    ASSERT_TRUE(picker.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, where, &host, kPickerId));
    Pump();
  }
  // A real click in the middle of the button's colour area.
  void ClickPicker()
  {
    CRect r;
    picker.GetClientRect(&r);
    // A quarter of the width lies left of the arrow, which sits at the right end. The size is read
    // from the window because the picker adjusts its own height when created.
    const POINT p = ScreenOf(picker.m_hWnd, r.Width() / 4, r.Height() / 2);
    // Each opening is a click of its own, not the second half of a double click.
    platform::gui::ResetInputState();
    platform::gui::InjectClick(p.x, p.y);
    Pump();
  }
  // The reference is good only while the palette is open; after a key or click that closes it, ask
  // picker.Popup() again.
  CColourPopup& Open()
  {
    ClickPicker();
    CColourPopup* popup = picker.Popup();
    if (!popup)
      throw std::runtime_error("the palette did not open");
    return *popup;
  }
  static void Key(int vk)
  {
    platform::gui::InjectKeyPress(vk);
    Pump();
  }
  // Entry rectangles are in the palette's client coordinates, while injected mouse events and
  // pixel reads need screen coordinates.
  static POINT EntryCentre(CColourPopup& popup, int entry)
  {
    const CRect r = popup.EntryRect(entry);
    return ScreenOf(popup.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  }
  static void Mouse(POINT p, platform::gui::MouseEvent e)
  {
    platform::gui::InjectMouse(p.x, p.y, e);
    Pump();
  }
  // A pixel inside the button's colour area, left of the arrow.
  COLORREF ColourAreaPixel()
  {
    CRect r;
    picker.GetClientRect(&r);
    return ScreenPixel(ScreenOf(picker.m_hWnd, r.left + 6, r.Height() / 2));
  }

  CHostWnd host;
  CColourPicker picker;
};

TEST_F(ColourPicker, StartsWithTheSystemColoursAndTheTableTexts)
{
  EXPECT_EQ(picker.GetBkColour(), ::GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(picker.GetTextColour(), ::GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(picker.GetSelectionMode(), CColourPicker::kBkMode);
  EXPECT_FALSE(picker.GetTrackSelection());
  EXPECT_FALSE(picker.IsActive());
  EXPECT_EQ(std::wstring(picker.GetDefaultText().GetString()), L"Automatic");
  EXPECT_EQ(std::wstring(picker.GetCustomText().GetString()), L"More Colours...");
  const auto& colours = CColourPopup::Colours();
  EXPECT_EQ(colours[1].colour, RGB(165, 42, 0));
  EXPECT_EQ(colours[19].colour, RGB(60, 179, 113));
  EXPECT_EQ(colours[39].colour, RGB(255, 255, 255));
  CString name;
  name.LoadString(colours[35].nameId);
  EXPECT_EQ(std::wstring(name.GetString()), L"Pale green ") << "the trailing blank is the table's";
  name.LoadString(colours[14].nameId);
  EXPECT_EQ(std::wstring(name.GetString()), L"Blue-grey");
}

// The smallest width leaves a colour area as wide as the arrow. With an edge of 2 and an arrow
// side of 17, say, that is 2 * 2 + 2 * 17 = 38 pixels. The height follows from the arrow alone, so
// the 50 and the 10 asked for here end up the same.
TEST_F(ColourPicker, ANarrowButtonWidensAndEveryButtonTakesTheArrowHeight)
{
  const int ex = ::GetSystemMetrics(SM_CXEDGE);
  const int ey = ::GetSystemMetrics(SM_CYEDGE);
  Make(CRect(30, 40, 34, 90));
  CRect narrow;
  picker.GetWindowRect(&narrow);
  // The window rectangle is in screen coordinates and has to be converted before it can be
  // compared with the position given to Create.
  host.ScreenToClient(&narrow);
  EXPECT_EQ(narrow.TopLeft(), CPoint(30, 40)) << "the position stays";
  const int side = picker.ArrowRect().Width();
  EXPECT_GE(side, 5 * ex);
  EXPECT_GE(side, ::GetSystemMetrics(SM_CXHTHUMB));
  EXPECT_EQ(narrow.Width(), 2 * ex + 2 * side);
  EXPECT_EQ(narrow.Height(), side + 2 * ey);
  EXPECT_EQ(picker.ArrowRect().right, narrow.Width() - ex) << "at the right, inside the edge";
  picker.DestroyWindow();

  Make(CRect(30, 40, 230, 50));
  CRect wide;
  picker.GetWindowRect(&wide);
  EXPECT_EQ(wide.Width(), 200) << "a wider button keeps its width";
  EXPECT_EQ(wide.Height(), side + 2 * ey);
  // The button type is a value within the style bits, not a flag of its own, so it is masked out
  // and compared as a whole.
  EXPECT_TRUE((picker.GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW);
}

TEST_F(ColourPicker, TheButtonShowsItsColourAtOnceAndTheFaceForTheDefaultOrWhenDisabled)
{
  Make();
  // No messages are pumped between setting the colour and reading the pixel, so the button has to
  // redraw within SetColour.
  picker.SetColour(kTeal);
  EXPECT_EQ(ColourAreaPixel(), kTeal);
  picker.SetColour(kDarkRed);
  EXPECT_EQ(ColourAreaPixel(), kDarkRed) << "redrawn at once";
  CRect r;
  picker.GetClientRect(&r);
  EXPECT_EQ(ScreenPixel(ScreenOf(picker.m_hWnd, picker.ArrowRect().left + 2, picker.ArrowRect().top + 2)),
            ::GetSysColor(COLOR_3DFACE))
      << "the arrow's face";
  EXPECT_EQ(ScreenPixel(ScreenOf(picker.m_hWnd, picker.ArrowRect().CenterPoint().x,
                                 picker.ArrowRect().CenterPoint().y)),
            ::GetSysColor(COLOR_BTNTEXT))
      << "the arrow's glyph";
  picker.SetColour(kColourDefaultValue);
  EXPECT_EQ(ColourAreaPixel(), ::GetSysColor(COLOR_3DFACE));
  picker.SetColour(kDarkRed);
  picker.EnableWindow(FALSE);
  // Pumped before the pixel is read, so that a repaint queued by disabling the button has been
  // carried out.
  Pump();
  EXPECT_EQ(ColourAreaPixel(), ::GetSysColor(COLOR_3DFACE));

  // In text mode a colour becomes the text colour and the background stays.
  picker.EnableWindow(TRUE);
  picker.SetWindowText(L"WWWWWWWW");
  // From here on SetColour and GetColour work on the text colour; the dark red set before must
  // remain as the background.
  picker.SetSelectionMode(CColourPicker::kTextMode);
  picker.SetColour(RGB(0, 0, 255));
  EXPECT_EQ(picker.GetTextColour(), RGB(0, 0, 255));
  EXPECT_EQ(picker.GetBkColour(), kDarkRed);
  EXPECT_EQ(picker.GetColour(), RGB(0, 0, 255));
  platform::gui::ComposeScreen();
  // Counts pixels of exactly the text colour left of the arrow. The low threshold leaves room for
  // differences in font and smoothing.
  int blue = 0;
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < picker.ArrowRect().left; ++x)
      blue += ScreenPixel(ScreenOf(picker.m_hWnd, x, y)) == RGB(0, 0, 255);
  EXPECT_GT(blue, 10) << "the text in the text colour";
}

// Opening sends a single notification with the current colour. The palette then holds the mouse
// capture, which is how it learns of clicks outside itself.
TEST_F(ColourPicker, AClickDropsThePaletteUnderTheButtonAndTellsTheParent)
{
  Make();
  picker.SetColour(kTeal);
  CColourPopup& popup = Open();
  EXPECT_TRUE(picker.IsActive());
  ASSERT_EQ(host.notes.size(), 1u) << Describe(host.notes);
  EXPECT_EQ(host.notes[0], (Note{CPN_DROPDOWN, kTeal, static_cast<LPARAM>(kPickerId)}));
  CRect button, palette;
  picker.GetWindowRect(&button);
  popup.GetWindowRect(&palette);
  EXPECT_EQ(palette.TopLeft(), CPoint(button.left, button.bottom));
  EXPECT_EQ(::GetCapture(), popup.m_hWnd);
  // The chosen entry marks the starting colour and is set at once, while the highlighted one stays
  // empty until a key or the mouse moves it.
  EXPECT_EQ(popup.Chosen(), 12) << "the box of the starting colour";
  EXPECT_EQ(popup.Highlighted(), CColourPopup::kNoEntry);
  // With an edge of 2 pixels the second value is 2 * 2 + 7 = 11, so the minimum of 18 applies; an
  // edge of 6 would give 19.
  EXPECT_EQ(popup.BoxSize(), std::max(18, 2 * ::GetSystemMetrics(SM_CXEDGE) + 7));
  // One tool tip for each of the 40 boxes; the two text entries have none.
  EXPECT_EQ(popup.ToolTips().GetToolCount(), 40);
  // The boxes: eight to a row, the default entry above them, the custom entry below.
  EXPECT_EQ(popup.EntryRect(1).left - popup.EntryRect(0).left, popup.BoxSize());
  EXPECT_EQ(popup.EntryRect(8).top - popup.EntryRect(0).top, popup.BoxSize());
  EXPECT_LE(popup.EntryRect(D).bottom, popup.EntryRect(0).top);
  EXPECT_GE(popup.EntryRect(C).top, popup.EntryRect(39).bottom);
  // Each box shows its colour in the middle.
  for (int box : {0, 9, 20, 39})
    EXPECT_EQ(ScreenPixel(EntryCentre(popup, box)), CColourPopup::Colours()[box].colour) << box;
  // The arrow is drawn pushed while the palette is open, raised again once it closed.
  const CRect arrow = picker.ArrowRect();
  // Worked out once, so the same pixel on the arrow's left edge is compared with the palette open
  // and closed.
  const POINT arrowEdge = ScreenOf(picker.m_hWnd, arrow.left, arrow.CenterPoint().y);
  EXPECT_EQ(ScreenPixel(arrowEdge), ::GetSysColor(COLOR_3DSHADOW));
  Key(VK_ESCAPE);
  EXPECT_EQ(ScreenPixel(arrowEdge), ::GetSysColor(COLOR_3DLIGHT));
}

TEST_F(ColourPicker, TheChosenEntryFollowsTheStartingColour)
{
  // An empty text removes its entry. A colour found in the table selects its box and any other
  // selects the custom entry. The default value selects the default entry if there is one,
  // otherwise it is treated like a colour outside the table. Where the entry wanted is missing,
  // nothing is chosen.
  struct Case {
    COLORREF colour;
    bool defaultText;
    bool customText;
    int chosen;
  } const cases[] = {
      {kDarkRed, true, true, 8},
      {kOffTable, true, true, C},
      {kOffTable, true, false, CColourPopup::kNoEntry},
      {kColourDefaultValue, true, true, D},
      {kColourDefaultValue, false, true, C},
      {kColourDefaultValue, false, false, CColourPopup::kNoEntry},
  };
  Make();
  for (const Case& c : cases) {
    picker.SetDefaultText(c.defaultText ? L"Automatic" : L"");
    picker.SetCustomText(c.customText ? L"More Colours..." : L"");
    picker.SetColour(c.colour);
    CColourPopup& popup = Open();
    EXPECT_EQ(popup.Chosen(), c.chosen) << c.colour << " " << c.defaultText << c.customText;
    Key(VK_ESCAPE);
    EXPECT_FALSE(picker.Popup());
  }
}

TEST_F(ColourPicker, ArrowKeysWalkTheBoxesAndTheTextEntries)
{
  // The 40 boxes form five rows of eight. The first Right starts at box 0 and the first Left at
  // box 39, wherever the chosen box is. Down adds 8 and Up takes 8 away, so 39 goes up to 31.
  // Beyond the ends come the default entry, before box 0, and the custom entry, after box 39;
  // entries without a text are skipped as the selection wraps round.
  struct Case {
    bool defaultText;
    bool customText;
    std::vector<int> keys;
    int expected;
  } const cases[] = {
      // Both text entries.
      {true, true, {VK_RIGHT}, 0},
      {true, true, {VK_RIGHT, VK_RIGHT}, 1},
      {true, true, {VK_RIGHT, VK_DOWN}, 8},
      {true, true, {VK_RIGHT, VK_DOWN, VK_UP}, 0},
      {true, true, {VK_RIGHT, VK_UP}, D},
      {true, true, {VK_RIGHT, VK_LEFT}, D},
      {true, true, {VK_RIGHT, VK_UP, VK_UP}, C},
      {true, true, {VK_RIGHT, VK_UP, VK_LEFT}, C},
      {true, true, {VK_RIGHT, VK_UP, VK_RIGHT}, 0},
      {true, true, {VK_RIGHT, VK_UP, VK_DOWN}, 0},
      {true, true, {VK_RIGHT, VK_UP, VK_UP, VK_UP}, 39},
      {true, true, {VK_RIGHT, VK_UP, VK_UP, VK_LEFT}, 39},
      {true, true, {VK_RIGHT, VK_UP, VK_UP, VK_RIGHT}, D},
      {true, true, {VK_RIGHT, VK_UP, VK_UP, VK_DOWN}, D},
      {true, true, {VK_LEFT}, 39},
      {true, true, {VK_LEFT, VK_LEFT}, 38},
      {true, true, {VK_LEFT, VK_RIGHT}, C},
      {true, true, {VK_LEFT, VK_DOWN}, C},
      {true, true, {VK_LEFT, VK_UP}, 31},
      {true, true, {VK_LEFT, VK_UP, VK_RIGHT}, 32},
      // No text entries: the boxes wrap round.
      {false, false, {VK_RIGHT, VK_LEFT}, 39},
      {false, false, {VK_RIGHT, VK_UP}, 39},
      {false, false, {VK_LEFT, VK_RIGHT}, 0},
      {false, false, {VK_LEFT, VK_DOWN}, 0},
      {false, false, {VK_LEFT, VK_UP, VK_DOWN}, 39},
      // Only the default entry.
      {true, false, {VK_LEFT, VK_RIGHT}, D},
      {true, false, {VK_LEFT, VK_DOWN}, D},
      {true, false, {VK_RIGHT, VK_UP, VK_UP}, 39},
      {true, false, {VK_RIGHT, VK_LEFT, VK_LEFT}, 39},
      {true, false, {VK_RIGHT, VK_UP, VK_DOWN}, 0},
      // Only the custom entry.
      {false, true, {VK_RIGHT, VK_LEFT}, C},
      {false, true, {VK_RIGHT, VK_UP}, C},
      {false, true, {VK_LEFT, VK_RIGHT}, C},
      {false, true, {VK_RIGHT, VK_LEFT, VK_RIGHT}, 0},
      {false, true, {VK_RIGHT, VK_LEFT, VK_DOWN}, 0},
      {false, true, {VK_RIGHT, VK_LEFT, VK_LEFT}, 39},
      {false, true, {VK_RIGHT, VK_LEFT, VK_UP}, 39},
  };
  Make();
  picker.SetColour(kTeal);
  for (const Case& c : cases) {
    picker.SetDefaultText(c.defaultText ? L"Automatic" : L"");
    picker.SetCustomText(c.customText ? L"More Colours..." : L"");
    CColourPopup& popup = Open();
    for (int k : c.keys)
      Key(k);
    // Spells the keys as letters, so that a failure names its case: Right, Up, Up reads "RUU".
    std::string keys;
    for (int k : c.keys)
      keys += k == VK_RIGHT ? "R" : k == VK_LEFT ? "L" : k == VK_UP ? "U" : "D";
    EXPECT_EQ(popup.Highlighted(), c.expected) << keys << " default " << c.defaultText << " custom " << c.customText;
    Key(VK_ESCAPE);
    // Stops the test here, because the remaining cases start with a click that is meant to open a
    // closed palette.
    ASSERT_FALSE(picker.Popup()) << keys;
  }
}

TEST_F(ColourPicker, HighlightingTellsTheParentTheEntrysColour)
{
  Make();
  picker.SetColour(kTeal);
  picker.SetDefaultColour(RGB(255, 0, 0));
  Open();
  // Drops the message sent on opening, so that the list below holds only what the keys cause.
  host.notes.clear();
  const LPARAM id = kPickerId;
  Key(VK_RIGHT); // box 0
  Key(VK_UP);    // the default entry, with its colour
  // The custom entry has no colour of its own yet. The parent is told the starting colour, while
  // the palette's current colour stays at the red of the default entry passed just before.
  Key(VK_UP);    // the custom entry: the starting colour
  EXPECT_EQ(host.notes, (std::vector<Note>{{CPN_SELCHANGE, RGB(0, 0, 0), id},
                                           {CPN_SELCHANGE, RGB(255, 0, 0), id},
                                           {CPN_SELCHANGE, kTeal, id}}))
      << Describe(host.notes);
  EXPECT_EQ(picker.GetColour(), kTeal) << "no tracking";
  ASSERT_TRUE(picker.Popup());
  EXPECT_EQ(picker.Popup()->CurrentColour(), RGB(255, 0, 0)) << "the custom entry leaves the current colour";
  Key(VK_ESCAPE);

  // Without a default colour the default entry stands for the default value, and choosing it
  // gives the picker that value (drawn as the face colour).
  picker.SetDefaultColour(kColourDefaultValue);
  Open();
  host.notes.clear();
  Key(VK_RIGHT);
  Key(VK_UP);
  Key(VK_RETURN);
  // The closing message comes before the one that confirms the choice, and both carry the chosen
  // colour.
  EXPECT_EQ(host.notes, (std::vector<Note>{{CPN_SELCHANGE, RGB(0, 0, 0), id},
                                           {CPN_SELCHANGE, kColourDefaultValue, id},
                                           {CPN_CLOSEUP, kColourDefaultValue, id},
                                           {CPN_SELENDOK, kColourDefaultValue, id}}))
      << Describe(host.notes);
  EXPECT_EQ(picker.GetColour(), kColourDefaultValue);
  EXPECT_EQ(ColourAreaPixel(), ::GetSysColor(COLOR_3DFACE));
}

TEST_F(ColourPicker, EnterAndSpaceChooseTheHighlightedBox)
{
  Make();
  for (int key : {VK_RETURN, VK_SPACE}) {
    picker.SetColour(kTeal);
    Open();
    Key(VK_RIGHT);
    Key(VK_DOWN); // box 8
    // Cleared after the arrow keys, whose selection changes would otherwise stand in front of the
    // two messages expected.
    host.notes.clear();
    Key(key);
    const LPARAM id = kPickerId;
    EXPECT_EQ(host.notes, (std::vector<Note>{{CPN_CLOSEUP, kDarkRed, id}, {CPN_SELENDOK, kDarkRed, id}}))
        << key << " " << Describe(host.notes);
    EXPECT_EQ(picker.GetColour(), kDarkRed);
    EXPECT_FALSE(picker.IsActive());
    EXPECT_FALSE(picker.Popup());
    EXPECT_NE(::GetCapture(), picker.m_hWnd);
    EXPECT_EQ(ColourAreaPixel(), kDarkRed);
  }
}

// With tracking on, the button takes over each highlighted colour, here boxes 0, 1 and 9. The
// starting colour must therefore be kept apart, and both closing messages have to carry it instead
// of the last one tracked.
TEST_F(ColourPicker, EscapeRestoresTheColourAfterTrackingAcrossSeveralBoxes)
{
  Make();
  picker.SetColour(kTeal);
  picker.SetTrackSelection(true);
  CColourPopup& popup = Open();
  // The handle is saved now because the palette must not be asked for it once Escape has closed
  // it.
  const HWND palette = popup.m_hWnd;
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Key(VK_DOWN); // box 9
  EXPECT_EQ(picker.GetColour(), RGB(255, 104, 32)) << "the button follows the highlight";
  EXPECT_EQ(ColourAreaPixel(), RGB(255, 104, 32));
  host.notes.clear();
  Key(VK_ESCAPE);
  const LPARAM id = kPickerId;
  EXPECT_EQ(host.notes, (std::vector<Note>{{CPN_CLOSEUP, kTeal, id}, {CPN_SELENDCANCEL, kTeal, id}}))
      << Describe(host.notes);
  EXPECT_EQ(picker.GetColour(), kTeal);
  EXPECT_EQ(ColourAreaPixel(), kTeal);
  EXPECT_FALSE(picker.IsActive());
  EXPECT_FALSE(::IsWindow(palette));
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ColourPicker, TheMouseHighlightsChoosesInsideAndCancelsOutside)
{
  using platform::gui::MouseEvent;
  Make();
  picker.SetColour(kTeal);
  picker.SetTrackSelection(true);
  // A pointer rather than a reference, because the second half of the test opens another palette
  // and points it there.
  CColourPopup* popup = &Open();
  // Computed while the palette is open; the press and the release below both use this point.
  const POINT gold = EntryCentre(*popup, 25);
  Mouse(EntryCentre(*popup, 3), MouseEvent::Move);
  EXPECT_EQ(popup->Highlighted(), 3);
  Mouse(gold, MouseEvent::Move);
  EXPECT_EQ(popup->Highlighted(), 25);
  EXPECT_EQ(picker.GetColour(), RGB(255, 215, 0));
  host.notes.clear();
  Mouse(gold, MouseEvent::LeftDown);
  Mouse(gold, MouseEvent::LeftUp);
  const LPARAM id = kPickerId;
  EXPECT_EQ(host.notes, (std::vector<Note>{{CPN_CLOSEUP, RGB(255, 215, 0), id},
                                           {CPN_SELENDOK, RGB(255, 215, 0), id}}))
      << Describe(host.notes);
  EXPECT_FALSE(picker.Popup());

  // Highlight a box, then release far outside: the choice is cancelled and the colour restored.
  popup = &Open();
  // The earlier choice made gold the starting colour, so gold is what must return after black has
  // been tracked.
  Mouse(EntryCentre(*popup, 0), MouseEvent::Move);
  EXPECT_EQ(picker.GetColour(), RGB(0, 0, 0));
  host.notes.clear();
  // The point is far to the right of the palette and above it. Only the mouse capture brings these
  // events to the palette.
  Mouse(POINT{700, 20}, MouseEvent::LeftDown);
  Mouse(POINT{700, 20}, MouseEvent::LeftUp);
  EXPECT_EQ(host.notes, (std::vector<Note>{{CPN_CLOSEUP, RGB(255, 215, 0), id},
                                           {CPN_SELENDCANCEL, RGB(255, 215, 0), id}}))
      << Describe(host.notes);
  EXPECT_EQ(picker.GetColour(), RGB(255, 215, 0));
  EXPECT_FALSE(picker.Popup());
}

TEST_F(ColourPicker, ThePaletteTakesTheMouseBackFromAnotherWindow)
{
  using platform::gui::MouseEvent;
  Make();
  picker.SetColour(kTeal);
  CColourPopup& popup = Open();
  // Takes the capture away while the palette stays open. The next key press has to fetch it back,
  // or mouse moves would go on reaching the host.
  host.SetCapture();
  Key(VK_RIGHT);
  EXPECT_EQ(::GetCapture(), popup.m_hWnd);
  Mouse(EntryCentre(popup, 17), MouseEvent::Move);
  EXPECT_EQ(popup.Highlighted(), 17) << "the mouse reaches the palette again";
  Key(VK_ESCAPE);
}

TEST_F(ColourPicker, LosingTheApplicationsActivationCancelsLosingTheFocusOnlyFreesTheMouse)
{
  Make();
  picker.SetColour(kTeal);
  picker.SetTrackSelection(true);
  CColourPopup& popup = Open();
  // Highlights box 39, and with tracking on the button takes its colour, so the cancellation below
  // really has something to restore.
  Key(VK_LEFT);
  // Sent directly, so the test does not depend on where the focus really goes. Only the capture is
  // given up; the palette and the tracked colour stay.
  popup.SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(host.m_hWnd), 0);
  EXPECT_NE(::GetCapture(), popup.m_hWnd);
  ASSERT_TRUE(picker.Popup()) << "still open";
  host.notes.clear();
  // FALSE means that the application is being deactivated. This ends the palette as Escape does,
  // with the starting colour in both messages.
  popup.SendMessage(WM_ACTIVATEAPP, FALSE, 0);
  const LPARAM id = kPickerId;
  EXPECT_EQ(host.notes, (std::vector<Note>{{CPN_CLOSEUP, kTeal, id}, {CPN_SELENDCANCEL, kTeal, id}}))
      << Describe(host.notes);
  EXPECT_EQ(picker.GetColour(), kTeal);
  EXPECT_FALSE(picker.Popup());
}

// Walking to the custom entry tracks black and then the default entry, so the button no longer has
// its own colour when the dialog opens. Cancelling must still report and restore teal.
TEST_F(ColourPicker, MoreColoursCancelledReportsTheStartingColour)
{
  Make();
  picker.SetColour(kTeal);
  picker.SetTrackSelection(true);
  CColourPopup& popup = Open();
  Key(VK_RIGHT);
  Key(VK_UP);
  Key(VK_UP); // "More Colours..."; Black and then Automatic passed on the way
  ASSERT_EQ(popup.Highlighted(), C);
  host.notes.clear();
  bool dialogSeen = false;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  // This step runs inside the dialog's own loop, while the Key call below is still waiting. The
  // locals captured by reference are therefore alive.
  script.Run({[&] {
    HWND dialog = ::GetActiveWindow();
    dialogSeen = ::GetDlgItem(dialog, IDC_COLOR_CANCEL) != nullptr;
    EXPECT_TRUE(picker.Popup() && picker.Popup()->CustomDialogOpen()) << "the palette stays";
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_COLOR_CANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_COLOR_CANCEL)));
  }});
  Key(VK_RETURN);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(dialogSeen) << "the colour dialog opened";
  const LPARAM id = kPickerId;
  EXPECT_EQ(host.notes, (std::vector<Note>{{CPN_CLOSEUP, kTeal, id}, {CPN_SELENDCANCEL, kTeal, id}}))
      << Describe(host.notes);
  EXPECT_EQ(picker.GetColour(), kTeal);
  EXPECT_FALSE(picker.Popup());
  EXPECT_FALSE(picker.IsActive());
}

TEST_F(ColourPicker, MoreColoursAcceptedReportsTheDialogsColour)
{
  Make();
  picker.SetColour(kTeal);
  CColourPopup& popup = Open();
  Key(VK_LEFT);
  Key(VK_RIGHT); // past the last box: "More Colours..."
  ASSERT_EQ(popup.Highlighted(), C);
  host.notes.clear();
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  // Two separate steps: the first picks a cell and the second accepts, and both look the dialog up
  // afresh when they run.
  script.Run({[&] {
                HWND dialog = ::GetActiveWindow();
                HWND cell = ::GetDlgItem(dialog, IDC_COLOR_CELL_FIRST + 3);
                ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_COLOR_CELL_FIRST + 3, BN_CLICKED),
                               reinterpret_cast<LPARAM>(cell));
              },
              [&] {
                HWND dialog = ::GetActiveWindow();
                ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_COLOR_OK, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_COLOR_OK)));
              }});
  Key(VK_SPACE);
  EXPECT_FALSE(script.GaveUp());
  // The cell pressed has offset 3 from the first one, so it must give entry 3 of the shared
  // palette.
  const COLORREF chosen = qelv_util::ColorPalette()[3];
  const LPARAM id = kPickerId;
  EXPECT_EQ(host.notes, (std::vector<Note>{{CPN_CLOSEUP, chosen, id}, {CPN_SELENDOK, chosen, id}}))
      << Describe(host.notes);
  EXPECT_EQ(picker.GetColour(), chosen);
}

// Neither direction has room. Eight boxes of at least 18 pixels need 144 or more, but only 60
// remain to the right of x = 740. Five rows need 90 or more, but the button starts 40 above the
// bottom. The palette must therefore end at the button's top edge and at the screen's right edge.
TEST_F(ColourPicker, APaletteNearTheScreenEdgesStaysOnTheScreen)
{
  // Near the bottom: above the button. Near the right edge: moved in.
  Make(CRect(740, 560, 790, 584));
  CColourPopup& popup = Open();
  CRect button, palette;
  picker.GetWindowRect(&button);
  popup.GetWindowRect(&palette);
  EXPECT_EQ(palette.bottom, button.top);
  EXPECT_EQ(palette.right, 800);
  EXPECT_GE(palette.left, 0);
  Key(VK_ESCAPE);
}

} // namespace colourpicker_test
