/*
 * Runs a main frame with its children and bars through command routing, menu switching, window
 * arrangement, closing, layout and painting. Most tests open documents, act through messages or
 * injected input, and then read back the received commands, the window rectangles or the pixels.
 * Bars created on the main frame get their place when RecalcLayout runs, so it comes before any
 * measuring. Updates that a running program does when idle are triggered by sending
 * WM_IDLEUPDATECMDUI. The bars are local objects, while the frame, templates and default menu come
 * from the fixture.
 */
#include "FrameTestSupport.h"

#include <chrono>
#include <thread>

using namespace frametest;

namespace {

class FrameTest : public AppFixture {};

TEST_F(FrameTest, CommandsGoToTheViewThenDocumentThenFramesThenApplication)
{
  // An open document gives the route its view, document and child frame; without one the first
  // commands would have nobody to handle them.
  ASSERT_NE(Open("a.dmo"), nullptr);
  const struct {
    UINT id;
    const char* receiver;
  } cases[] = {{ID_VIEW_CMD, "view"},
               {ID_DOC_CMD, "doc"},
               {ID_CHILD_CMD, "child"},
               {ID_MAIN_CMD, "main"},
               {ID_SHARED_CMD, "view-shared"}};
  for (const auto& c : cases) {
    Received().clear();
    main->SendMessage(WM_COMMAND, c.id);
    // Exactly one entry is expected: the first handler on the route ends it, so for the shared
    // command the view answers and nobody after it is called.
    ASSERT_EQ(Received().size(), 1u) << c.id;
    EXPECT_EQ(Received()[0], c.receiver);
  }
  Received().clear();
  main->SendMessage(WM_COMMAND, ID_UNHANDLED_CMD);
  EXPECT_TRUE(Received().empty());
}

TEST_F(FrameTest, MenuItemsFollowTheirUpdateHandlers)
{
  // The update handlers are reached along the same route as the commands, so a view and a document
  // have to exist.
  ASSERT_NE(Open("a.dmo"), nullptr);
  // The items start out in states that must change: the view command is unchecked, the unhandled
  // one is enabled and the document command is grey.
  HMENU popup = ::CreatePopupMenu();
  ::AppendMenuW(popup, MF_STRING, ID_VIEW_CMD, L"View command");
  ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(popup, MF_STRING | MF_CHECKED, ID_UNHANDLED_CMD, L"Nobody's");
  ::AppendMenuW(popup, MF_STRING | MF_GRAYED, ID_DOC_CMD, L"Document command");
  main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  EXPECT_EQ(::GetMenuState(popup, ID_VIEW_CMD, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), MF_CHECKED);
  // An item whose command has no handler on the route is greyed automatically.
  EXPECT_EQ(::GetMenuState(popup, ID_UNHANDLED_CMD, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(::GetMenuState(popup, ID_DOC_CMD, MF_BYCOMMAND) & MF_GRAYED, 0u);
  ::DestroyMenu(popup);
}

TEST_F(FrameTest, MainMenuFollowsTheActiveDocumentType)
{
  // Kept for the end of the test, where this bar has to be back once no document is open.
  HMENU defaultMenu = ::GetMenu(main->m_hWnd);
  // The two types get separate bars, so the handle alone tells which type's menu is showing. The
  // Window pop-up holds a window command, by which the frame can recognise it and add the child
  // list.
  for (CMultiDocTemplate* t : {demoTemplate, textTemplate}) {
    t->m_hMenuShared = ::CreateMenu();
    HMENU window = ::CreatePopupMenu();
    ::AppendMenuW(window, MF_STRING, ID_WINDOW_TILE_HORZ, L"&Tile");
    ::AppendMenuW(t->m_hMenuShared, MF_POPUP, reinterpret_cast<UINT_PTR>(window), L"&Window");
  }
  ASSERT_NE(Open("a.dmo"), nullptr);
  EXPECT_EQ(::GetMenu(main->m_hWnd), demoTemplate->m_hMenuShared);
  ASSERT_NE(Open("b.txt"), nullptr);
  EXPECT_EQ(::GetMenu(main->m_hWnd), textTemplate->m_hMenuShared);
  // The Window menu lists both children and checks the active one.
  HMENU window = ::GetSubMenu(textTemplate->m_hMenuShared, 0);
  // Four items are the Tile command, a separator and the two children, so the children are at
  // positions 2 and 3.
  ASSERT_EQ(::GetMenuItemCount(window), 4);
  wchar_t text[64];
  ::GetMenuStringW(window, 3, text, 64, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text), L"&2 b.txt");
  EXPECT_TRUE(::GetMenuState(window, 3, MF_BYPOSITION) & MF_CHECKED);
  // Choosing the first entry activates a.dmo's child and its menu.
  main->SendMessage(WM_COMMAND, ::GetMenuItemID(window, 2));
  EXPECT_EQ(std::wstring(main->MDIGetActive()->GetActiveDocument()->GetTitle()), L"a.dmo");
  EXPECT_EQ(::GetMenu(main->m_hWnd), demoTemplate->m_hMenuShared);
  for (HWND child : Children())
    ::SendMessageW(child, WM_CLOSE, 0, 0);
  Pump();
  // The children are closed by now; the idle update is sent by hand so that the frame has settled
  // its menu before the handle is compared.
  main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_EQ(::GetMenu(main->m_hWnd), defaultMenu);
}

// A program's no-document menu often has no Window pop-up: closing the last child brings it
// back all the same, and its commands still work by keys.
TEST_F(FrameTest, ClosingTheLastChildRestoresAMenuWithoutAWindowPopup)
{
  HMENU plain = ::CreateMenu();
  HMENU file = ::CreatePopupMenu();
  ::AppendMenuW(file, MF_STRING, ID_MAIN_CMD, L"&Main command");
  ::AppendMenuW(plain, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  // Makes sure the case is the intended one: this bar has no pop-up that the frame would take for
  // a Window menu.
  ASSERT_EQ(main->GetWindowMenuPopup(plain), nullptr);
  // Two settings are needed: the default is the bar to return to when the last child closes, and
  // MDISetMenu puts it on the frame now.
  main->m_hMenuDefault = plain;
  main->MDISetMenu(CMenu::FromHandle(plain), nullptr);
  demoTemplate->m_hMenuShared = ::CreateMenu();
  HMENU window = ::CreatePopupMenu();
  ::AppendMenuW(window, MF_STRING, ID_WINDOW_CASCADE, L"&Cascade");
  ::AppendMenuW(demoTemplate->m_hMenuShared, MF_POPUP, reinterpret_cast<UINT_PTR>(window), L"&Window");

  // The second round starts from a bar that was restored once, so it shows that the switch still
  // works after the first return.
  for (int round = 0; round < 2; ++round) {
    ASSERT_NE(Open("a.dmo"), nullptr);
    EXPECT_EQ(::GetMenu(main->m_hWnd), demoTemplate->m_hMenuShared);
    for (HWND child : Children())
      ::SendMessageW(child, WM_CLOSE, 0, 0);
    Pump();
    main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    ASSERT_TRUE(Children().empty());
    EXPECT_EQ(::GetMenu(main->m_hWnd), plain) << round;
  }
  EXPECT_EQ(::GetMenuItemCount(file), 1); // no child list was added to it

  Received().clear();
  main->SetForegroundWindow();
  // Alt with F opens the File pop-up of the restored bar, and M then picks its command, which the
  // main frame handles.
  platform::gui::InjectKey(VK_MENU, true);
  platform::gui::InjectKeyPress('F');
  platform::gui::InjectKey(VK_MENU, false);
  platform::gui::InjectKeyPress('M');
  Pump();
  Pump();
  EXPECT_EQ(Received(), std::vector<std::string>{"main"});

  // The frame gives the menus back to their owners: the fixture's bar, made by SetUp.
  main->MDISetMenu(CMenu::FromHandle(menuBar), nullptr);
  // The default is set back as well before the plain bar is destroyed, so the frame is not left
  // with the handle of a destroyed menu.
  main->m_hMenuDefault = menuBar;
  ::DestroyMenu(plain);
}

TEST_F(FrameTest, ChildrenTileCascadeAndTakeTurns)
{
  for (const char* name : {"a.dmo", "b.txt", "c.dmo"})
    ASSERT_NE(Open(name), nullptr);
  CRect client;
  ::GetClientRect(main->m_hWndMDIClient, &client);
  main->MDITile(MDITILE_HORIZONTAL);
  int expectedTop = 0;
  std::vector<HWND> byTop = Children();
  // The order in which the children are listed need not be their order on screen, so they are
  // sorted by their top edge before the rows are checked.
  std::sort(byTop.begin(), byTop.end(), [](HWND a, HWND b) {
    RECT ra, rb;
    ::GetWindowRect(a, &ra);
    ::GetWindowRect(b, &rb);
    return ra.top < rb.top;
  });
  for (HWND h : byTop) {
    CRect r;
    ::GetWindowRect(h, &r);
    EXPECT_EQ(r.Width(), client.Width());
    ::MapWindowPoints(nullptr, main->m_hWndMDIClient, reinterpret_cast<LPPOINT>(&r), 2);
    // The rectangle has been mapped from the screen to the MDI client, so the tops count from 0.
    // With a client 300 high they are 0, 100 and 200.
    EXPECT_EQ(r.top, expectedTop);
    expectedTop += client.Height() / 3;
  }
  main->MDICascade();
  // byTop keeps its order from the tiling, so the check also needs the cascade to place these two
  // one after the other, each step equally far right and down.
  CRect first, second;
  ::GetWindowRect(byTop[0], &first);
  ::GetWindowRect(byTop[1], &second);
  EXPECT_EQ(second.left - first.left, second.top - first.top);
  EXPECT_GT(second.left, first.left);
  // Next goes round all three children.
  std::vector<std::wstring> seen;
  // Three steps must visit three different children. The titles are sorted because the starting
  // point does not matter; a child visited twice would leave another title missing.
  for (int i = 0; i < 3; ++i) {
    main->MDINext();
    seen.emplace_back(main->MDIGetActive()->GetActiveDocument()->GetTitle());
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"a.dmo", L"b.txt", L"c.dmo"}));
}

TEST_F(FrameTest, TitleNamesTheActiveDocument)
{
  ASSERT_NE(Open("a.dmo"), nullptr);
  ASSERT_NE(Open("b.txt"), nullptr);
  // The frame's title is brought up to date by the idle update, not by opening the document, so
  // the message is sent first.
  main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  CString title;
  main->GetWindowText(title);
  EXPECT_EQ(std::wstring(title), L"Main - b.txt");
  main->MDIGetActive()->GetWindowText(title);
  EXPECT_EQ(std::wstring(title), L"b.txt");
}

TEST_F(FrameTest, ClosingTheMainWindowAsksForEachChangedDocument)
{
  CDocument* a = Open("a.dmo");
  CDocument* b = Open("b.txt");
  a->SetModifiedFlag();
  b->SetModifiedFlag();
  // Cancelling the first question stops the whole close: the second document is not asked about,
  // and both children stay.
  answer = IDCANCEL;
  main->SendMessage(WM_CLOSE);
  Pump();
  ASSERT_TRUE(::IsWindow(main->m_hWnd));
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(Children().size(), 2u);
  answer = IDNO;
  // The handle is copied because the frame must not be used any more once its window is destroyed.
  const HWND hwnd = main->m_hWnd;
  main->SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(hwnd));
  // The count includes the earlier cancelled prompt: one from the first attempt and two from this
  // one.
  EXPECT_EQ(prompts.size(), 3u);
  EXPECT_EQ(app->m_pMainWnd, nullptr);
  // Destroying the main window posts WM_QUIT. Taking it out of the queue here both checks it and
  // keeps it from ending a message loop that runs later.
  MSG quit;
  EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// ----- Bars -------------------------------------------------------------------------------------------

TEST_F(FrameTest, StatusBarPanesShareTheWidthAndShowText)
{
  CStatusBar status;
  ASSERT_TRUE(status.Create(main));
  // The separator in first place is the message pane, which takes the width the others leave.
  const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_MAIN_CMD};
  ASSERT_TRUE(status.SetIndicators(indicators, 3));
  status.SetPaneInfo(2, ID_MAIN_CMD, SBPS_NORMAL, 80);
  main->RecalcLayout();
  CRect client, bar, message, last;
  main->GetClientRect(&client);
  status.GetWindowRect(&bar);
  main->ScreenToClient(&bar);
  EXPECT_EQ(bar.bottom, client.bottom);
  EXPECT_EQ(bar.Width(), client.Width());
  status.GetItemRect(0, &message);
  status.GetItemRect(2, &last);
  // The rectangle of a pane is 8 pixels wider than the width given to SetPaneInfo, so 80 gives 88.
  EXPECT_EQ(last.Width(), 80 + 8);
  EXPECT_GT(message.Width(), client.Width() / 2);
  EXPECT_LT(message.right, last.left);
  // The MDI area ends where the bar starts.
  CRect area;
  ::GetWindowRect(main->m_hWndMDIClient, &area);
  main->ScreenToClient(&area);
  EXPECT_EQ(area.bottom, bar.top);
  EXPECT_EQ(main->GetMessageBar(), &status);
  EXPECT_NE(status.GetFont(), nullptr); // progress labels are measured with it
  main->SetMessageText(L"Ready to go");
  EXPECT_EQ(std::wstring(status.GetPaneText(0)), L"Ready to go");
  // Setting a pane's text again draws nothing; a new text invalidates the pane.
  status.UpdateWindow();
  CRect dirty;
  ASSERT_TRUE(status.SetPaneText(0, L"Ready to go", TRUE));
  // GetUpdateRect reports painting that is still owed. The UpdateWindow above has settled
  // everything older, so a result here could come only from the call just made.
  EXPECT_FALSE(status.GetUpdateRect(&dirty));
  ASSERT_TRUE(status.SetPaneText(0, L"Busy", TRUE));
  EXPECT_TRUE(status.GetUpdateRect(&dirty));
  // Only the rectangle of the changed pane is to be redrawn, not the whole bar.
  EXPECT_EQ(CRect(dirty), message);
  main->SetMessageText(L"Ready to go");
  EXPECT_EQ(status.CommandToIndex(ID_MAIN_CMD), 2);
  // An id without a pane gives -1, which must not be used as an index.
  EXPECT_EQ(status.CommandToIndex(12345), -1);
  // The view toggle command hides the bar and gives its room back.
  main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(status.IsWindowVisible());
  ::GetWindowRect(main->m_hWndMDIClient, &area);
  main->ScreenToClient(&area);
  EXPECT_EQ(area.bottom, client.bottom);
}

TEST_F(FrameTest, ToolBarButtonsSendCommandsAndFollowUpdates)
{
  ASSERT_NE(Open("a.dmo"), nullptr);
  CToolBar bar;
  ASSERT_TRUE(bar.Create(main));
  const UINT buttons[] = {ID_VIEW_CMD, ID_SEPARATOR, ID_UNHANDLED_CMD};
  ASSERT_TRUE(bar.SetButtons(buttons, 3));
  main->RecalcLayout();
  // The buttons take their state from the idle update, which goes to all descendants of the frame:
  // the view command becomes checked and the unhandled one disabled.
  main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_CHECKED);
  EXPECT_TRUE(bar.GetButtonStyle(2) & TBBS_DISABLED);
  // Takes the button's rectangle to screen coordinates, clicks its centre and pumps, since the
  // click is handled only when the queue runs.
  auto click = [&](int index) {
    CRect r;
    bar.GetItemRect(index, &r);
    bar.ClientToScreen(&r);
    platform::gui::InjectClick(r.CenterPoint().x, r.CenterPoint().y);
    Pump();
  };
  Received().clear();
  click(0);
  EXPECT_EQ(Received(), std::vector<std::string>{"view"});
  Received().clear();
  // The separator counts as a button, so index 2 is the disabled command; a click on it must send
  // nothing.
  click(2);
  EXPECT_TRUE(Received().empty());
  // The bar sits above the MDI area.
  CRect barRect, area;
  bar.GetWindowRect(&barRect);
  ::GetWindowRect(main->m_hWndMDIClient, &area);
  EXPECT_EQ(barRect.bottom, area.top);
}

class CTipBar : public CToolBar {
public:
  // Supplies the tip text itself, so the expected wording does not depend on a string resource; a
  // button without text gets an empty string.
  CString GetToolTipText(UINT nID) const override { return nID == ID_VIEW_CMD ? L"View it" : L""; }
};

TEST_F(FrameTest, ToolBarShowsATipWhileThePointerRestsOnAButton)
{
  CTipBar bar;
  ASSERT_TRUE(bar.Create(main));
  const UINT buttons[] = {ID_VIEW_CMD, ID_MAIN_CMD};
  ASSERT_TRUE(bar.SetButtons(buttons, 2));
  main->RecalcLayout();
  CRect r;
  bar.GetItemRect(0, &r);
  bar.ClientToScreen(&r);
  // The pointer is only moved onto the button and not clicked, because resting there is what
  // brings up the tip.
  platform::gui::InjectMouse(r.CenterPoint().x, r.CenterPoint().y);
  // The tip comes after a delay, so the loop keeps pumping until the text appears. It gives up
  // after three seconds, which turns a missing tip into a failed check instead of a hang.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (bar.GetShownToolTip().IsEmpty() && std::chrono::steady_clock::now() < until) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(std::wstring(bar.GetShownToolTip()), L"View it");
  HWND tip = ::FindWindowW(L"VelmoraToolTip", nullptr);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(::IsWindowVisible(tip));
  // Leaving the button takes the tip away.
  platform::gui::InjectMouse(r.CenterPoint().x, r.bottom + 200);
  // The move is handled when the queue runs; after that the text is empty and the tip window is
  // hidden.
  Pump();
  EXPECT_TRUE(bar.GetShownToolTip().IsEmpty());
  EXPECT_FALSE(::IsWindowVisible(tip));
}

// Beside indicators wider than the frame, the message pane keeps a quarter of the screen (the
// rest go past the bar's end), so a command's hint is not cut short.
TEST_F(FrameTest, MessagePaneKeepsItsRoomBesideWideIndicators)
{
  CStatusBar status;
  ASSERT_TRUE(status.Create(main));
  const UINT indicators[] = {ID_SEPARATOR, ID_MAIN_CMD, ID_VIEW_CMD, ID_DOC_CMD, ID_CHILD_CMD};
  ASSERT_TRUE(status.SetIndicators(indicators, 5));
  for (int i = 1; i < 5; ++i)
    status.SetPaneInfo(i, indicators[i], SBPS_NORMAL, 250);
  main->RecalcLayout();
  CRect client, message, next;
  status.GetClientRect(&client);
  // Sets the condition for the first half: four panes of 250 need 1000 pixels, and the bar must be
  // narrower than that.
  ASSERT_LT(client.Width(), 4 * 250);
  status.GetItemRect(0, &message);
  status.GetItemRect(1, &next);
  // The minimum depends on the screen and not on the bar: on a screen 1024 pixels wide the pane
  // keeps at least 256.
  EXPECT_GE(message.Width(), ::GetSystemMetrics(SM_CXSCREEN) / 4);
  EXPECT_GT(next.left, message.right);
  // With room to spare the message pane takes all of it.
  for (int i = 1; i < 5; ++i)
    status.SetPaneInfo(i, indicators[i], SBPS_NORMAL, 20);
  // The rectangles are read again without another layout call, so GetItemRect has to follow the
  // new pane widths at once.
  status.GetItemRect(4, &next);
  status.GetItemRect(0, &message);
  EXPECT_GT(message.Width(), ::GetSystemMetrics(SM_CXSCREEN) / 4);
  // The message pane has taken all the spare room if the last pane ends within 4 pixels of the
  // bar's right edge and not beyond it.
  EXPECT_GE(next.right, client.right - 4);
  EXPECT_LE(next.right, client.right);
}

// The message pane shows a button's hint while the pointer is on it and the idle message once
// the pointer has left the bar or moved to no button.
TEST_F(FrameTest, ToolBarHintGivesWayToTheIdleMessage)
{
  CStatusBar status;
  ASSERT_TRUE(status.Create(main));
  const UINT indicators[] = {ID_SEPARATOR};
  ASSERT_TRUE(status.SetIndicators(indicators, 1));
  CToolBar bar;
  // CBRS_FLYBY asks for the hint while the pointer is merely over a button, without a click.
  ASSERT_TRUE(bar.Create(main, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_FLYBY));
  const UINT buttons[] = {ID_VIEW_CMD, ID_SEPARATOR, ID_MAIN_CMD};
  ASSERT_TRUE(bar.SetButtons(buttons, 3));
  main->RecalcLayout();
  const CString idle = platform::mfc::IdleMessage();
  EXPECT_EQ(status.GetPaneText(0), idle);
  CRect button, gap, barRect;
  bar.GetItemRect(0, &button);
  bar.ClientToScreen(&button);
  bar.GetItemRect(1, &gap);
  bar.ClientToScreen(&gap);
  bar.GetWindowRect(&barRect);
  // The two ways to leave a button take different paths: onto the separator the pointer is still
  // inside the bar, below it the bar has lost the pointer.
  const struct {
    const char* leaving;
    CPoint to;
  } cases[] = {{"to the separator", gap.CenterPoint()},
               {"off the bar", CPoint(button.CenterPoint().x, barRect.bottom + 150)}};
  for (const auto& c : cases) {
    // A text that is neither the hint nor the idle message is put in first, so both later changes
    // can be seen.
    status.SetPaneText(0, L"Busy");
    platform::gui::InjectMouse(button.CenterPoint().x, button.CenterPoint().y);
    Pump();
    EXPECT_NE(status.GetPaneText(0), CString(L"Busy")) << c.leaving; // the button's (empty) hint
    platform::gui::InjectMouse(c.to.x, c.to.y);
    Pump();
    EXPECT_EQ(status.GetPaneText(0), idle) << c.leaving;
  }
}

// A button whose command is not available shows its image embossed: a highlight copy one pixel
// down and right under a shadow-grey one, none of the image's own colours.
TEST_F(FrameTest, DisabledToolBarButtonsAreDrawnEmbossed)
{
  ASSERT_NE(Open("a.dmo"), nullptr);
  CToolBar bar;
  ASSERT_TRUE(bar.Create(main));
  // Two 16x15 images on the strip's see-through grey: a red square with a dark blue bar.
  constexpr COLORREF kKey = RGB(192, 192, 192), kRed = RGB(200, 0, 0), kBlue = RGB(0, 0, 120);
  HDC screen = ::GetDC(nullptr);
  HBITMAP strip = ::CreateCompatibleBitmap(screen, 32, 15);
  HDC memory = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(memory, strip);
  for (int image = 0; image < 2; ++image) {
    // Each image is drawn 16 pixels further right than the one before. Right and bottom edges are
    // not included, so within an image the shape covers columns 4 to 11 and rows 3 to 11, with the
    // blue bar in row 11.
    CRect all(image * 16, 0, image * 16 + 16, 15), square(image * 16 + 4, 3, image * 16 + 12, 11),
        line(image * 16 + 4, 11, image * 16 + 12, 12);
    CBrush key(kKey), red(kRed), blue(kBlue);
    ::FillRect(memory, &all, key);
    ::FillRect(memory, &square, red);
    ::FillRect(memory, &line, blue);
  }
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  // The strip is handed over only after it was taken out of the memory DC, since a bitmap can be
  // selected into just one DC at a time.
  ASSERT_TRUE(bar.SetBitmap(strip));
  const UINT buttons[] = {ID_DOC_CMD, ID_UNHANDLED_CMD};
  ASSERT_TRUE(bar.SetButtons(buttons, 2));
  main->RecalcLayout();
  main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  // Both states are asserted first, because the pixels compared below mean nothing unless one
  // button is enabled and the other disabled.
  ASSERT_EQ(bar.GetButtonStyle(0) & (TBBS_DISABLED | TBBS_CHECKED), 0u);
  ASSERT_TRUE(bar.GetButtonStyle(1) & TBBS_DISABLED);
  // Paints the bar at once, so that the pixels read through the DC show the new button states.
  bar.RedrawWindow();
  CClientDC dc(&bar);
  // Expects the image in the middle of its button: in a button of 24 by 22 the 16 by 15 image
  // starts 4 pixels from the left and 3 from the top.
  auto imageOrigin = [&](int index) {
    CRect r;
    bar.GetItemRect(index, &r);
    return CPoint(r.left + (r.Width() - 16) / 2, r.top + (r.Height() - 15) / 2);
  };
  const CPoint on = imageOrigin(0), off = imageOrigin(1);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  int imageColours = 0;
  // The area is one pixel wider and higher than the image, to take in the highlight copy that is
  // shifted by one.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 17; ++x) {
      const COLORREF c = dc.GetPixel(off.x + x, off.y + y);
      // Each comparison adds 1 when the pixel still has one of the image's own colours, so the
      // total must stay 0.
      imageColours += c == kRed || c == kBlue;
    }
  EXPECT_EQ(imageColours, 0);
  // Positions count from the image's corner. In both colour columns kKey stands for the button's
  // face, because the strip's grey is not drawn.
  const struct {
    CPoint at;
    COLORREF enabled, disabled;
  } cases[] = {
      {{6, 5}, kRed, shadow},   // inside the shape
      {{6, 11}, kBlue, shadow}, // the bar under the square
      {{12, 12}, kKey, light},  // one down and right of the shape's corner: the highlight
      {{1, 1}, kKey, kKey},     // outside the shape the button's face shows through
  };
  // The corner of the image is see-through, so it shows the face colour. It is read for each
  // button separately, as the two faces need not be the same.
  const COLORREF onFace = dc.GetPixel(on.x, on.y), offFace = dc.GetPixel(off.x, off.y);
  EXPECT_NE(onFace, kRed);
  for (const auto& c : cases) {
    EXPECT_EQ(dc.GetPixel(on.x + c.at.x, on.y + c.at.y), c.enabled == kKey ? onFace : c.enabled)
        << c.at.x << "," << c.at.y;
    EXPECT_EQ(dc.GetPixel(off.x + c.at.x, off.y + c.at.y), c.disabled == kKey ? offFace : c.disabled)
        << c.at.x << "," << c.at.y;
  }
}

TEST_F(FrameTest, DockedPaneTakesItsSideAndKeepsItsSize)
{
  CDockablePane pane;
  ASSERT_TRUE(pane.Create(L"Connections", main, CRect(0, 0, 150, 200), TRUE, 5001,
                          WS_CHILD | WS_VISIBLE | CBRS_RIGHT));
  // The pane gets its place at the right side here, and the MDI area is cut back to end where the
  // pane begins.
  main->RecalcLayout();
  CRect client, paneRect, area;
  main->GetClientRect(&client);
  pane.GetWindowRect(&paneRect);
  main->ScreenToClient(&paneRect);
  ::GetWindowRect(main->m_hWndMDIClient, &area);
  main->ScreenToClient(&area);
  EXPECT_EQ(paneRect.right, client.right);
  // The width comes from the rectangle given to Create; the layout decides only the pane's
  // position.
  EXPECT_EQ(paneRect.Width(), 150);
  EXPECT_EQ(area.right, paneRect.left);
  // The second argument asks for no delay, so the layout is redone within the call and the MDI
  // area reaches the right edge again without another RecalcLayout.
  pane.ShowPane(FALSE, FALSE, FALSE);
  ::GetWindowRect(main->m_hWndMDIClient, &area);
  main->ScreenToClient(&area);
  EXPECT_EQ(area.right, client.right);
}

} // namespace
