/*
 * Builds property sheets and wizards as dialogs whose template is computed at run time.
 * PropertySheetW gathers the pages into a Sheet, lets it build the template and creates the
 * window; SheetProc then ties the Sheet to that window and hands it the messages. Clicks and PSM_
 * messages lead to page changes, applying or closing, and the pages concerned are asked through
 * WM_NOTIFY and may refuse. A page gets its window only when it is first needed. A modal sheet
 * runs its own loop until it ends, while a modeless one returns its window at once.
 */
#include "platform/gui/PropSheet.h"

#include "platform/base/Module.h"
#include "platform/gui/MessageLoop.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The sheet's copy of a page: its description, its template in pixels and its window.
struct PropSheetPage {
  // A flat copy: the strings and the counter it points to stay the caller's. The page's dialog
  // procedure and callbacks get its address, so it must not move while the page lives.
  PROPSHEETPAGEW psp{};
  platform::gui::DialogTemplate tmpl;
  std::wstring title;
  WORD templateId = 0; // the template's resource id, 0 for a named or in-memory one
  HWND hwnd = nullptr;
};

namespace {

using platform::gui::DialogTemplate;

// Null gives an empty string, and so does a resource id that isn't found, because the buffer
// starts zeroed. A resource text is cut at 511 characters.
std::wstring TextOrResource(HINSTANCE module, LPCWSTR text)
{
  if (!text)
    return {};
  if (!IS_INTRESOURCE(text))
    return text;
  wchar_t buffer[512] = {};
  LoadStringW(module, static_cast<UINT>(reinterpret_cast<UINT_PTR>(text)), buffer, 512);
  return buffer;
}

// Returns a page on the heap. The counter and the callback reference taken here are given back in
// DestroyPropertySheetPage.
HPROPSHEETPAGE MakePage(LPCPROPSHEETPAGEW page, DialogTemplate&& tmpl)
{
  auto* p = new PropSheetPage;
  p->psp = *page;
  p->tmpl = std::move(tmpl);
  // A page lives as a child of the sheet, so the frame styles go. WS_VISIBLE goes too, since the
  // page must stay hidden until it has accepted PSN_SETACTIVE and Present shows it.
  p->tmpl.style = (p->tmpl.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_CENTER)) |
                  WS_CHILD | DS_CONTROL | WS_TABSTOP;
  p->title =
      (page->dwFlags & PSP_USETITLE) ? TextOrResource(page->hInstance, page->pszTitle) : p->tmpl.caption;
  // Only a template loaded by number gets an id that IndexOfId can find.
  if (!(page->dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(page->pszTemplate))
    p->templateId = static_cast<WORD>(reinterpret_cast<UINT_PTR>(page->pszTemplate));
  if ((page->dwFlags & PSP_USEREFPARENT) && page->pcRefParent)
    ++*page->pcRefParent;
  if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback)
    page->pfnCallback(nullptr, PSPCB_ADDREF, &p->psp);
  return p;
}

// Shown by its own style (the sheet itself may not be visible yet).
bool Shown(HWND w)
{
  return w && (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Four horizontal units make one average character width: at a width of 8, 50 units are 100
// pixels.
int Dlux(const DialogTemplate& t, int x)
{
  return platform::gui::DialogMulDiv(x, t.baseUnits.averageWidth, 4);
}
int Dluy(const DialogTemplate& t, int y)
{
  return platform::gui::DialogMulDiv(y, t.baseUnits.height, 8);
}

// One sheet window and its pages.
class Sheet {
public:
  // Takes ownership of the pages; the destructor destroys them together with those added later.
  Sheet(const PROPSHEETHEADERW& h, std::vector<HPROPSHEETPAGE> pages) : m_header(h), m_pages(std::move(pages))
  {
    m_caption = TextOrResource(h.hInstance, h.pszCaption);
  }
  ~Sheet()
  {
    for (HPROPSHEETPAGE p : m_pages)
      DestroyPropertySheetPage(p);
  }

  bool Wizard() const { return (m_header.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0; }
  DialogTemplate BuildTemplate();
  void Init(HWND sheet);
  INT_PTR Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> TabNotify(LPARAM lParam);
  std::optional<LRESULT> PageMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> ButtonMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  // Set only for a modal sheet. It points to a local of PropertySheetW, so the sheet must be gone
  // before that function returns.
  platform::gui::ModalLoop* m_loop = nullptr;
  HWND m_hwnd = nullptr;

private:
  LRESULT Notify(HWND page, UINT code, LPARAM lParam = 0);
  bool Activate(int index, int direction, bool killCurrent);
  void Present(int index, HWND old);
  bool ShowPage(int index);
  int IndexOfId(LPARAM id) const;
  // A page given by handle (lParam) or else by index (wParam); the count when not found.
  int IndexOf(WPARAM index, LPARAM page) const
  {
    // The index is passed on unchecked; Activate and RemovePage reject it, or the count for an
    // unknown handle, by their range checks.
    if (!page)
      return static_cast<int>(index);
    auto it = std::find(m_pages.begin(), m_pages.end(), reinterpret_cast<HPROPSHEETPAGE>(page));
    return static_cast<int>(it - m_pages.begin());
  }
  void Navigate(UINT code, int direction);
  void Finish();
  bool Apply(bool closing);
  void Cancel(bool closeBox);
  void End(INT_PTR result);
  void SetButtons(DWORD flags);
  void SetTitle(DWORD style, LPCWSTR text);
  void Layout();
  bool AddPage(HPROPSHEETPAGE page);
  bool RemovePage(int index);
  bool IsSheetMessage(MSG* msg);
  void Command(WORD id);
  HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }

  PROPSHEETHEADERW m_header;
  std::vector<HPROPSHEETPAGE> m_pages;
  std::wstring m_caption;
  // Pages that reported changes; a set, so that a page reporting twice counts once.
  std::set<HWND> m_changed;
  // Index into m_pages, or -1 while no page is current.
  int m_current = -1;
  bool m_ended = false;
  INT_PTR m_result = 0;
  // Largest page so far, in pixels; removing a page doesn't shrink it.
  SIZE m_pageSize{};
  platform::gui::DialogBaseUnits m_units;
  // Client rectangle for the page windows. Layout fills it, and ShowPage depends on it.
  RECT m_pageRect{};
};

// ----- Layout --------------------------------------------------------------------------------

DialogTemplate Sheet::BuildTemplate()
{
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_3DLOOK;
  for (HPROPSHEETPAGE p : m_pages) {
    // The first page that names a font sets it for the whole sheet, and with it the units for
    // buttons and margins.
    if (!t.font && p->tmpl.font) {
      t.font = p->tmpl.font;
      t.style |= DS_SETFONT;
    }
  }
  t.baseUnits = platform::gui::MeasureDialogFont(t.font ? &*t.font : nullptr);
  m_units = t.baseUnits;
  t.caption = m_caption;
  auto add = [&](int id, LPCWSTR cls, LPCWSTR text, DWORD style) {
    platform::gui::DialogItemTemplate item;
    item.id = static_cast<DWORD>(id);
    item.className = cls;
    item.text = text;
    item.style = WS_CHILD | WS_VISIBLE | style;
    t.items.push_back(std::move(item));
  };
  if (Wizard()) {
    add(ID_WIZBACK, L"Button", L"< &Back", WS_TABSTOP | BS_PUSHBUTTON);
    add(ID_WIZNEXT, L"Button", L"&Next >", WS_TABSTOP | BS_DEFPUSHBUTTON);
    add(ID_WIZFINISH, L"Button", L"Finish", WS_TABSTOP | BS_PUSHBUTTON);
    add(IDCANCEL, L"Button", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON);
    add(IDC_PROPSHEET_LINE, L"Static", L"", SS_ETCHEDHORZ);
  } else {
    add(IDC_PROPSHEET_TAB, WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS);
    add(IDOK, L"Button", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON);
    add(IDCANCEL, L"Button", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON);
    if (!(m_header.dwFlags & PSH_NOAPPLYNOW))
      add(ID_APPLY_NOW, L"Button", L"&Apply", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED);
  }
  if (m_header.dwFlags & PSH_HASHELP)
    add(IDHELP, L"Button", L"Help", WS_TABSTOP | BS_PUSHBUTTON);
  // The positions are placeholders, but the size counts: Layout reads the button size back from
  // the Cancel window.
  for (auto& item : t.items)
    item.rect = RECT{0, 0, Dlux(t, 50), Dluy(t, 14)};
  // Room for the largest page; Layout() places everything once the window exists.
  for (HPROPSHEETPAGE p : m_pages) {
    m_pageSize.cx = std::max<LONG>(m_pageSize.cx, p->tmpl.rect.right - p->tmpl.rect.left);
    m_pageSize.cy = std::max<LONG>(m_pageSize.cy, p->tmpl.rect.bottom - p->tmpl.rect.top);
  }
  t.rect = RECT{0, 0, m_pageSize.cx, m_pageSize.cy};
  return t;
}

// Works from m_pageSize and the buttons that exist, so it can run again when AddPage brings a
// larger page.
void Sheet::Layout()
{
  const int margin = platform::gui::DialogMulDiv(7, m_units.averageWidth, 4);
  RECT button{};
  GetWindowRect(Item(IDCANCEL), &button);
  // An average width of 8 gives a margin of 14 pixels and a gap of 8.
  const int bw = button.right - button.left, bh = button.bottom - button.top, gap = margin / 2 + 1;
  // Buttons right-aligned in one row; Back sits against Next, Finish takes Next's place
  // unless the wizard always shows it.
  std::vector<int> row;
  if (Wizard()) {
    row = {ID_WIZBACK, ID_WIZNEXT};
    if (m_header.dwFlags & PSH_WIZARDHASFINISH)
      row.push_back(ID_WIZFINISH);
    row.push_back(IDCANCEL);
  } else {
    row = {IDOK, IDCANCEL, ID_APPLY_NOW};
  }
  row.push_back(IDHELP);
  // Buttons left out of the template, such as Help, must not take up room in the row.
  row.erase(std::remove_if(row.begin(), row.end(), [&](int id) { return !Item(id); }), row.end());
  const bool backJoined = std::find(row.begin(), row.end(), ID_WIZBACK) != row.end();
  // Each button brings a gap, less the one after the last and the one between Back and Next. Back,
  // Next and Cancel of 75 pixels with a gap of 8 take 3 * 83 - 8 - 8 = 233, the same as 75 + 75 +
  // 8 + 75.
  const int rowWidth = static_cast<int>(row.size()) * (bw + gap) - gap - (backJoined ? gap : 0);
  int width = std::max<int>(m_pageSize.cx, rowWidth) + 2 * margin, bottom = 0;
  if (Wizard()) {
    m_pageRect = RECT{margin, margin, margin + m_pageSize.cx, margin + m_pageSize.cy};
    MoveWindow(Item(IDC_PROPSHEET_LINE), margin, m_pageRect.bottom + margin, width - 2 * margin, 2, TRUE);
    bottom = m_pageRect.bottom + 2 * margin + 2;
  } else {
    HWND tab = Item(IDC_PROPSHEET_TAB);
    RECT tr{margin, margin, margin + m_pageSize.cx, margin + m_pageSize.cy};
    // With TRUE the tab control turns the wanted page area into the window rectangle around it.
    // That grows to the top and left as well, so the result is shifted back to the margin.
    SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tr));
    OffsetRect(&tr, margin - tr.left, margin - tr.top);
    tr.right = std::max<LONG>(tr.right, margin + rowWidth); // the tabs are as wide as the buttons
    MoveWindow(tab, tr.left, tr.top, tr.right - tr.left, tr.bottom - tr.top, TRUE);
    width = tr.right + margin;
    m_pageRect = tr;
    // The reverse call takes the page area from the final tab window, so a tab widened for the
    // buttons widens the pages too.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&m_pageRect));
    bottom = tr.bottom + margin;
  }
  width = std::max(width, rowWidth + 2 * margin);
  int x = width - margin - rowWidth;
  for (size_t i = 0; i < row.size(); ++i) {
    MoveWindow(Item(row[i]), x, bottom, bw, bh, TRUE);
    // Without PSH_WIZARDHASFINISH, Finish isn't in the row: it lies exactly over Next, and
    // SetButtons shows one of the two.
    if (row[i] == ID_WIZNEXT && !(m_header.dwFlags & PSH_WIZARDHASFINISH))
      MoveWindow(Item(ID_WIZFINISH), x, bottom, bw, bh, TRUE);
    x += bw + ((row[i] == ID_WIZBACK) ? 0 : gap);
  }
  RECT client{0, 0, width, bottom + bh + margin};
  // The size so far is the client area; frame and caption are added here.
  AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_EXSTYLE)));
  SetWindowPos(m_hwnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HPROPSHEETPAGE p : m_pages)
    if (p->hwnd)
      MoveWindow(p->hwnd, m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
                 m_pageRect.bottom - m_pageRect.top, TRUE);
}

// The order matters: Item needs m_hwnd, and ShowPage needs the rectangle from Layout. The buttons
// get their first state before Activate, because a page may change them with PSM_SETWIZBUTTONS
// while it handles PSN_SETACTIVE.
void Sheet::Init(HWND sheet)
{
  m_hwnd = sheet;
  if (HWND tab = Item(IDC_PROPSHEET_TAB)) {
    for (size_t i = 0; i < m_pages.size(); ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = m_pages[i]->title.data();
      SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
  }
  if (Wizard()) {
    ShowWindow(Item(ID_WIZFINISH), (m_header.dwFlags & PSH_WIZARDHASFINISH) ? SW_SHOW : SW_HIDE);
    SetButtons(PSWIZB_NEXT);
  }
  SetTitle(m_header.dwFlags & PSH_PROPTITLE, m_caption.c_str());
  Layout();
  int start = 0;
  // A title without a match, or an index past the end, leaves page 0 as the start.
  if (m_header.dwFlags & PSH_USEPSTARTPAGE) {
    const std::wstring wanted = TextOrResource(m_header.hInstance, m_header.pStartPage);
    for (size_t i = 0; i < m_pages.size(); ++i)
      if (m_pages[i]->title == wanted)
        start = static_cast<int>(i);
  } else if (m_header.nStartPage < m_pages.size()) {
    start = static_cast<int>(m_header.nStartPage);
  }
  // No page is current yet, so none is asked to leave. If the wanted page refuses, the first one
  // is tried.
  if (!m_pages.empty() && !Activate(start, 1, false))
    Activate(0, 1, false);
}

// ----- Pages ---------------------------------------------------------------------------------

LRESULT Sheet::Notify(HWND page, UINT code, LPARAM lParam)
{
  // A page whose window was never made counts as answering 0, no objection, so callers can loop
  // over all pages without a check.
  if (!page)
    return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = m_hwnd;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lParam;
  // A page that handles the message without setting a result must answer 0, not the value left
  // from an earlier notification.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Makes the page's window on first use and leaves it hidden for Present to show. False means that
// the page's callback refused or the window could not be made.
bool Sheet::ShowPage(int index)
{
  PropSheetPage* p = m_pages[static_cast<size_t>(index)];
  if (p->hwnd)
    return true;
  if ((p->psp.dwFlags & PSP_USECALLBACK) && p->psp.pfnCallback &&
      !p->psp.pfnCallback(nullptr, PSPCB_CREATE, &p->psp))
    return false;
  DialogTemplate t = p->tmpl;
  t.rect = m_pageRect;
  p->hwnd = platform::gui::CreateDialogFromTemplate(p->psp.hInstance, t, m_hwnd, p->psp.pfnDlgProc,
                                                    reinterpret_cast<LPARAM>(&p->psp));
  if (!p->hwnd)
    return false;
  HWND after = Item(IDC_PROPSHEET_TAB);
  // Placed right behind the tab control in Z order, which the Tab key follows, so the page's
  // controls come between the tabs and the buttons. In a wizard they come first.
  SetWindowPos(p->hwnd, after ? after : HWND_TOP, m_pageRect.left, m_pageRect.top,
               m_pageRect.right - m_pageRect.left, m_pageRect.bottom - m_pageRect.top, SWP_NOACTIVATE);
  return true;
}

// Compares 16-bit template ids. Pages without a numeric id hold 0 and are passed over, so an id of
// 0 finds nothing.
int Sheet::IndexOfId(LPARAM id) const
{
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i]->templateId && m_pages[i]->templateId == static_cast<WORD>(id))
      return static_cast<int>(i);
  return -1;
}

// Shows the page that accepted to come, hides the others and moves the focus into it when it
// was on the page that went.
void Sheet::Present(int index, HWND old)
{
  HWND page = m_pages[static_cast<size_t>(index)]->hwnd;
  m_current = index;
  for (HPROPSHEETPAGE p : m_pages)
    if (p->hwnd && p->hwnd != page)
      ShowWindow(p->hwnd, SW_HIDE);
  ShowWindow(page, SW_SHOW);
  if (HWND tab = Item(IDC_PROPSHEET_TAB))
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (HWND help = Item(IDHELP)) // Help serves the pages that have help
    EnableWindow(help, (m_pages[static_cast<size_t>(index)]->psp.dwFlags & PSP_HASHELP) ? TRUE : FALSE);
  if (Wizard() && (m_pages[static_cast<size_t>(index)]->psp.dwFlags & PSP_USETITLE))
    SetWindowTextW(m_hwnd, m_pages[static_cast<size_t>(index)]->title.c_str());
  HWND focus = GetFocus();
  if (!focus || !IsChild(m_hwnd, focus) || (old && (focus == old || IsChild(old, focus))) ||
      !IsWindowVisible(focus)) {
    // A page without a tab stop (a closing text) gives the keyboard to the sheet's default
    // button, so that Enter still presses it rather than reaching the hidden page's control.
    HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
    if (!first) {
      const LRESULT def = SendMessageW(m_hwnd, DM_GETDEFID, 0, 0);
      first = HIWORD(def) == DC_HASDEFID ? Item(LOWORD(def)) : nullptr;
    }
    if (first)
      SetFocus(first);
  }
}

// Makes `index` the current page: the current one may refuse to go (PSN_KILLACTIVE), the new
// one may refuse to come (-1: a wizard goes on in `direction`) or name another page by id.
bool Sheet::Activate(int index, int direction, bool killCurrent)
{
  if (index < 0 || index >= static_cast<int>(m_pages.size()))
    return false;
  HWND old = m_current >= 0 ? m_pages[static_cast<size_t>(m_current)]->hwnd : nullptr;
  // killCurrent is false where the page has already agreed, as in TabNotify, or isn't to be asked,
  // as in RemovePage.
  if (killCurrent && old && Notify(old, PSN_KILLACTIVE))
    return false;
  // The hop limit stops pages that keep naming each other: with three pages the search ends after
  // four tries. m_current and the visible page change only in Present, so a failed search leaves
  // the old page in place.
  for (size_t hops = 0; hops <= m_pages.size() && index >= 0 && index < static_cast<int>(m_pages.size());
       ++hops) {
    if (!ShowPage(index))
      return false;
    HWND page = m_pages[static_cast<size_t>(index)]->hwnd;
    const LRESULT answer = Notify(page, PSN_SETACTIVE);
    if (answer == 0) {
      Present(index, old);
      return true;
    }
    if (answer != -1) {
      const int target = IndexOfId(answer);
      if (target < 0)
        return false;
      index = target;
    } else if (Wizard()) {
      // If page 2 refuses, the way forward leads to page 3 and the way back to page 1. Running off
      // either end leaves the loop and fails.
      index += direction;
    } else {
      return false;
    }
  }
  return false;
}

bool Sheet::AddPage(HPROPSHEETPAGE page)
{
  if (!page)
    return false;
  // From here the sheet owns the page and will destroy it.
  m_pages.push_back(page);
  const LONG cx = page->tmpl.rect.right - page->tmpl.rect.left,
             cy = page->tmpl.rect.bottom - page->tmpl.rect.top;
  if (HWND tab = Item(IDC_PROPSHEET_TAB)) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = page->title.data();
    SendMessageW(tab, TCM_INSERTITEMW, m_pages.size() - 1, reinterpret_cast<LPARAM>(&item));
  }
  if (cx > m_pageSize.cx || cy > m_pageSize.cy) {
    m_pageSize.cx = std::max(m_pageSize.cx, cx);
    m_pageSize.cy = std::max(m_pageSize.cy, cy);
    Layout();
  }
  if (m_current < 0)
    Activate(0, 1, false);
  return true;
}

// Takes the page out and destroys it without asking it. If it was current, the next page takes
// over, or the previous one when it was the last.
bool Sheet::RemovePage(int index)
{
  if (index < 0 || index >= static_cast<int>(m_pages.size()))
    return false;
  PropSheetPage* p = m_pages[static_cast<size_t>(index)];
  if (index == m_current) {
    // Cleared first so that Activate sees no old page; it stays -1 if no neighbour accepts.
    m_current = -1;
    const int next = index + 1 < static_cast<int>(m_pages.size()) ? index + 1 : index - 1;
    if (next >= 0)
      Activate(next, index + 1 < static_cast<int>(m_pages.size()) ? 1 : -1, false);
  }
  if (HWND tab = Item(IDC_PROPSHEET_TAB))
    SendMessageW(tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
  // Otherwise the handle of a destroyed window would keep Apply enabled.
  m_changed.erase(p->hwnd);
  m_pages.erase(m_pages.begin() + index);
  // The neighbour was activated under its old index. Removing B from A, B, C makes C current at 2,
  // and after the erase C sits at 1.
  if (m_current > index)
    --m_current;
  if (HWND tab = Item(IDC_PROPSHEET_TAB); tab && m_current >= 0)
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(m_current), 0);
  DestroyPropertySheetPage(p);
  return true;
}

// ----- Buttons -------------------------------------------------------------------------------

void Sheet::End(INT_PTR result)
{
  m_ended = true;
  m_result = result;
  if (m_loop)
    m_loop->End(result);
  else
    PostMessageW(m_hwnd, WM_NULL, 0, 0); // wakes a caller's loop that watches the sheet
}

// The page's answer steers: 0 moves one page in `direction`, -1 stays, and another value names a
// page by template id. Activate then sends PSN_KILLACTIVE, where the page can still refuse.
void Sheet::Navigate(UINT code, int direction)
{
  if (m_current < 0)
    return;
  const HWND page = m_pages[static_cast<size_t>(m_current)]->hwnd;
  const LRESULT answer = Notify(page, code);
  if (answer == -1)
    return;
  int target = m_current + direction;
  if (answer != 0) {
    target = IndexOfId(answer);
    if (target < 0)
      return;
  }
  // The direction follows the target, not the button: if Next names an earlier page and that one
  // refuses, the search goes on backwards.
  Activate(target, target >= m_current ? 1 : -1, true);
}

// Asks only the current page; a nonzero answer keeps the wizard open.
void Sheet::Finish()
{
  if (m_current < 0)
    return;
  if (Notify(m_pages[static_cast<size_t>(m_current)]->hwnd, PSN_WIZFINISH))
    return;
  End(1);
}

// PSN_APPLY to every page made so far; a page that answers PSNRET_INVALID becomes current.
bool Sheet::Apply(bool closing)
{
  if (m_current >= 0 && Notify(m_pages[static_cast<size_t>(m_current)]->hwnd, PSN_KILLACTIVE))
    return false;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    // Pages without a window pass as 0. Those ahead of a refusing page have already had their
    // PSN_APPLY.
    const LRESULT answer = Notify(m_pages[i]->hwnd, PSN_APPLY, closing ? TRUE : FALSE);
    if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
      // The current page agreed to go at the top, so it isn't asked again.
      if (answer == PSNRET_INVALID && static_cast<int>(i) != m_current)
        Activate(static_cast<int>(i), 1, false);
      return false;
    }
  }
  m_changed.clear();
  if (HWND apply = Item(ID_APPLY_NOW))
    EnableWindow(apply, FALSE);
  return true;
}

// Only the current page can stop this. After that each page with a window gets PSN_RESET, whose
// lParam is TRUE for the close box and FALSE for the button.
void Sheet::Cancel(bool closeBox)
{
  if (m_current >= 0 && Notify(m_pages[static_cast<size_t>(m_current)]->hwnd, PSN_QUERYCANCEL))
    return;
  for (HPROPSHEETPAGE p : m_pages)
    Notify(p->hwnd, PSN_RESET, closeBox ? TRUE : FALSE);
  End(0);
}

// With PSH_WIZARDHASFINISH, Next and Finish are separate and are only enabled or disabled.
// Otherwise they share one place, and either finish flag swaps Next for Finish;
// PSWIZB_DISABLEDFINISH alone shows it greyed.
void Sheet::SetButtons(DWORD flags)
{
  const bool hasFinish = (m_header.dwFlags & PSH_WIZARDHASFINISH) != 0;
  const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  EnableWindow(Item(ID_WIZBACK), (flags & PSWIZB_BACK) ? TRUE : FALSE);
  if (hasFinish) {
    EnableWindow(Item(ID_WIZNEXT), (flags & PSWIZB_NEXT) ? TRUE : FALSE);
    EnableWindow(Item(ID_WIZFINISH), (flags & PSWIZB_FINISH) ? TRUE : FALSE);
  } else {
    ShowWindow(Item(ID_WIZNEXT), finish ? SW_HIDE : SW_SHOW);
    ShowWindow(Item(ID_WIZFINISH), finish ? SW_SHOW : SW_HIDE);
    EnableWindow(Item(ID_WIZNEXT), (!finish && (flags & PSWIZB_NEXT)) ? TRUE : FALSE);
    EnableWindow(Item(ID_WIZFINISH), (flags & PSWIZB_FINISH) ? TRUE : FALSE);
  }
  // Cancel stays the default when neither Next nor Finish can be pressed. Shown tests the button's
  // own style because IsWindowVisible is false while the sheet is still hidden during Init.
  int def = IDCANCEL;
  if (IsWindowEnabled(Item(ID_WIZNEXT)) && Shown(Item(ID_WIZNEXT)))
    def = ID_WIZNEXT;
  else if (IsWindowEnabled(Item(ID_WIZFINISH)) && Shown(Item(ID_WIZFINISH)))
    def = ID_WIZFINISH;
  // The keyboard moves to the default button when its window went disabled or hidden (hiding
  // the focused button may leave the active sheet with no focus at all).
  HWND focus = GetFocus();
  // With no focus anywhere, the keyboard is taken only if this sheet is the active window.
  const bool lost = focus ? !IsWindowEnabled(focus) || !IsWindowVisible(focus) : GetActiveWindow() == m_hwnd;
  if (lost)
    SetFocus(Item(def));
  SendMessageW(m_hwnd, DM_SETDEFID, static_cast<WPARAM>(def), 0);
  // All four are restyled so that an earlier default loses its heavy frame.
  for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL})
    SendMessageW(Item(id), BM_SETSTYLE, id == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void Sheet::SetTitle(DWORD style, LPCWSTR text)
{
  std::wstring title = TextOrResource(m_header.hInstance, text);
  if (style & PSH_PROPTITLE)
    title = L"Properties for " + title;
  SetWindowTextW(m_hwnd, title.c_str());
}

void Sheet::Command(WORD id)
{
  switch (id) {
  case ID_WIZNEXT:
    Navigate(PSN_WIZNEXT, 1);
    break;
  case ID_WIZBACK:
    Navigate(PSN_WIZBACK, -1);
    break;
  case ID_WIZFINISH:
    Finish();
    break;
  case IDOK:
    // A wizard has no OK button. An IDOK, such as Enter sends when there is no default button,
    // counts as Finish if that stands in Next's place, otherwise as Next.
    if (Wizard())
      Command(Shown(Item(ID_WIZFINISH)) && !Shown(Item(ID_WIZNEXT)) ? ID_WIZFINISH : ID_WIZNEXT);
    else if (Apply(true))
      End(1);
    break;
  case ID_APPLY_NOW:
    Apply(false);
    break;
  case IDCANCEL:
    Cancel(false);
    break;
  case IDHELP:
    if (m_current >= 0)
      Notify(m_pages[static_cast<size_t>(m_current)]->hwnd, PSN_HELP);
    break;
  default:
    break;
  }
}

// Keys of the sheet itself (Ctrl+Tab, Ctrl+PageDown/PageUp change tabs) and then the dialog
// keys of the sheet and its current page.
bool Sheet::IsSheetMessage(MSG* msg)
{
  if (!msg || (msg->hwnd != m_hwnd && !IsChild(m_hwnd, msg->hwnd)))
    return false;
  if (msg->message == WM_KEYDOWN && !Wizard() && (GetKeyState(VK_CONTROL) & 0x8000)) {
    int step = 0;
    if (msg->wParam == VK_TAB)
      step = (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
    else if (msg->wParam == VK_NEXT)
      step = 1;
    else if (msg->wParam == VK_PRIOR)
      step = -1;
    if (step && !m_pages.empty()) {
      const int n = static_cast<int>(m_pages.size());
      // Adding n keeps the left side from going negative: from page 0 of three, a step of -1 gives
      // (0 - 1 + 3) % 3 = 2. The key is used up even if a page refuses.
      Activate((m_current + step + n) % n, step, true);
      return true;
    }
  }
  return IsDialogMessageW(m_hwnd, msg) != FALSE;
}

// The tab control's notifications: leaving a page may be vetoed, a refused page keeps the
// old tab.
std::optional<LRESULT> Sheet::TabNotify(LPARAM lParam)
{
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (!hdr || hdr->hwndFrom != Item(IDC_PROPSHEET_TAB))
    return std::nullopt;
  // A true result vetoes the change. The page is asked here, so the TCN_SELCHANGE below passes
  // false for killCurrent and doesn't ask it twice.
  if (hdr->code == TCN_SELCHANGING)
    return m_current >= 0 && Notify(m_pages[static_cast<size_t>(m_current)]->hwnd, PSN_KILLACTIVE);
  if (hdr->code == TCN_SELCHANGE) {
    const int wanted = static_cast<int>(SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0));
    if (!Activate(wanted, 1, false))
      SendMessageW(hdr->hwndFrom, TCM_SETCURSEL, static_cast<WPARAM>(m_current), 0);
  }
  return 0;
}

// Messages about pages: which is current, adding, removing and finding them.
std::optional<LRESULT> Sheet::PageMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
  // An empty optional means the message isn't known here, which differs from an answer of 0;
  // Handle then tries ButtonMessage.
  switch (msg) {
  case PSM_SETCURSEL: {
    const int index = IndexOf(wParam, lParam);
    return Activate(index, index >= m_current ? 1 : -1, true);
  }
  case PSM_SETCURSELID: {
    const int index = IndexOfId(lParam);
    return Activate(index, index >= m_current ? 1 : -1, true);
  }
  case PSM_ADDPAGE:
    return AddPage(reinterpret_cast<HPROPSHEETPAGE>(lParam));
  case PSM_REMOVEPAGE: {
    const int index = IndexOf(wParam, lParam);
    RemovePage(index);
    return 0;
  }
  case PSM_GETTABCONTROL:
    return reinterpret_cast<LRESULT>(Item(IDC_PROPSHEET_TAB));
  case PSM_GETCURRENTPAGEHWND:
    // Null after End is how the loop of a modeless caller learns that it should destroy the sheet.
    return m_ended || m_current < 0
               ? 0
               : reinterpret_cast<LRESULT>(m_pages[static_cast<size_t>(m_current)]->hwnd);
  case PSM_ISDIALOGMESSAGE:
    return IsSheetMessage(reinterpret_cast<MSG*>(lParam));
  case PSM_INDEXTOPAGE:
    return wParam < m_pages.size() ? reinterpret_cast<LRESULT>(m_pages[wParam]) : 0;
  case PSM_PAGETOINDEX:
  case PSM_HWNDTOINDEX: {
    for (size_t i = 0; i < m_pages.size(); ++i)
      if ((msg == PSM_PAGETOINDEX && m_pages[i] == reinterpret_cast<HPROPSHEETPAGE>(lParam)) ||
          (msg == PSM_HWNDTOINDEX && m_pages[i]->hwnd && m_pages[i]->hwnd == reinterpret_cast<HWND>(wParam)))
        return static_cast<LRESULT>(i);
    return -1;
  }
  case PSM_INDEXTOHWND:
    return wParam < m_pages.size() ? reinterpret_cast<LRESULT>(m_pages[wParam]->hwnd) : 0;
  case PSM_IDTOINDEX:
    return IndexOfId(lParam);
  case PSM_INDEXTOID:
    return wParam < m_pages.size() ? m_pages[wParam]->templateId : 0;
  case PSM_GETRESULT:
    // -1 means still open, since 0 is the result of Cancel.
    return m_ended ? m_result : -1;
  default:
    return std::nullopt;
  }
}

// Messages about the buttons and the title.
std::optional<LRESULT> Sheet::ButtonMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case PSM_CHANGED:
    m_changed.insert(reinterpret_cast<HWND>(wParam));
    EnableWindow(Item(ID_APPLY_NOW), TRUE);
    return 0;
  case PSM_UNCHANGED:
    m_changed.erase(reinterpret_cast<HWND>(wParam));
    // Apply goes grey only when no other page still has changes.
    if (m_changed.empty())
      EnableWindow(Item(ID_APPLY_NOW), FALSE);
    return 0;
  case PSM_APPLY:
    return Apply(false);
  case PSM_CANCELTOCLOSE:
    EnableWindow(Item(IDCANCEL), FALSE);
    SetWindowTextW(Item(IDOK), L"Close");
    return 0;
  case PSM_QUERYSIBLINGS:
    // Pages are asked in order, and the first nonzero answer ends the round.
    for (HPROPSHEETPAGE p : m_pages)
      if (p->hwnd)
        if (LRESULT r = SendMessageW(p->hwnd, PSM_QUERYSIBLINGS, wParam, lParam))
          return r;
    return 0;
  case PSM_SETWIZBUTTONS:
    if (Wizard())
      SetButtons(static_cast<DWORD>(lParam));
    return 0;
  case PSM_PRESSBUTTON: {
    // The order must follow the PSBTN_ values that wParam carries, from PSBTN_BACK to PSBTN_HELP.
    static constexpr int kIds[] = {ID_WIZBACK,   ID_WIZNEXT, ID_WIZFINISH, IDOK,
                                   ID_APPLY_NOW, IDCANCEL,   IDHELP};
    if (wParam < std::size(kIds)) {
      HWND button = Item(kIds[wParam]);
      if (button && IsWindowEnabled(button))
        Command(static_cast<WORD>(kIds[wParam]));
    }
    return 0;
  }
  case PSM_SETFINISHTEXTW:
    SetWindowTextW(Item(ID_WIZFINISH),
                   TextOrResource(m_header.hInstance, reinterpret_cast<LPCWSTR>(lParam)).c_str());
    ShowWindow(Item(ID_WIZNEXT), SW_HIDE);
    ShowWindow(Item(ID_WIZFINISH), SW_SHOW);
    EnableWindow(Item(ID_WIZFINISH), TRUE);
    ShowWindow(Item(ID_WIZBACK), SW_HIDE); // only Finish is left
    SendMessageW(m_hwnd, DM_SETDEFID, ID_WIZFINISH, 0);
    return 0;
  case PSM_SETTITLEW:
    SetTitle(static_cast<DWORD>(wParam), reinterpret_cast<LPCWSTR>(lParam));
    return 0;
  default:
    return std::nullopt;
  }
}

INT_PTR Sheet::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
  std::optional<LRESULT> answer;
  switch (msg) {
  case WM_COMMAND:
    // BN_CLICKED is 0, so this also takes the IDOK and IDCANCEL that Enter and Esc produce.
    if (HIWORD(wParam) == BN_CLICKED)
      Command(LOWORD(wParam));
    return TRUE;
  case WM_CLOSE:
    Cancel(true);
    return TRUE;
  case WM_NOTIFY:
    answer = TabNotify(lParam);
    break;
  default:
    answer = PageMessage(msg, wParam, lParam);
    if (!answer)
      answer = ButtonMessage(msg, wParam, lParam);
    break;
  }
  if (!answer)
    return FALSE;
  // A dialog procedure's return value says only whether it handled the message; the sender's
  // answer has to go through DWLP_MSGRESULT.
  SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, *answer);
  return TRUE;
}

// The sheet of a window, kept in DWLP_USER from WM_INITDIALOG to WM_DESTROY.
Sheet* SheetOf(HWND hwnd)
{
  return reinterpret_cast<Sheet*>(GetWindowLongPtrW(hwnd, DWLP_USER));
}

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_INITDIALOG) {
    auto* sheet = reinterpret_cast<Sheet*>(lParam);
    // Stored before Init, because the pages made there may send messages to the sheet at once.
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    sheet->Init(hwnd);
    return FALSE; // the current page has the focus
  }
  Sheet* sheet = SheetOf(hwnd);
  if (!sheet)
    return FALSE;
  if (msg == WM_DESTROY) {
    if (sheet->m_loop && !sheet->m_loop->Ended())
      sheet->m_loop->End(0); // destroyed from outside: a modal caller sees Cancel
    // Cleared before the delete: the destructor destroys page windows, and messages they send to
    // the sheet meanwhile must not reach the dying object.
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    delete sheet;
    return FALSE;
  }
  return sheet->Handle(msg, wParam, lParam);
}

// The header holds either descriptions, made into pages here, or handles the caller created. A
// page that can't be made is dropped, and later ones move up one index.
std::vector<HPROPSHEETPAGE> PagesOf(const PROPSHEETHEADERW& h)
{
  std::vector<HPROPSHEETPAGE> pages;
  for (UINT i = 0; i < h.nPages; ++i) {
    HPROPSHEETPAGE p = nullptr;
    if (h.dwFlags & PSH_PROPSHEETPAGE) {
      // The step between entries is the dwSize of the first one, not sizeof: with 96, entry 2
      // begins at byte 192.
      const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(reinterpret_cast<const BYTE*>(h.ppsp) +
                                                                static_cast<size_t>(i) * h.ppsp[0].dwSize);
      p = CreatePropertySheetPageW(psp);
    } else {
      p = h.phpage[i];
    }
    if (p)
      pages.push_back(p);
  }
  return pages;
}

} // namespace

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page)
{
  if (!page)
    return nullptr;
  DialogTemplate t;
  if (page->dwFlags & PSP_DLGINDIRECT) {
    // The dialog manager reads an in-memory template up to its last item.
    if (!page->pResource || !platform::gui::ParseDialogTemplate(page->pResource, 1u << 20, t)) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    // An in-memory template is in dialog units of its own font, while the pages are kept in
    // pixels.
    platform::gui::ConvertDialogUnits(t, platform::gui::MeasureDialogFont(t.font ? &*t.font : nullptr));
  } else {
    auto loaded = platform::gui::LoadDialogTemplate(page->hInstance, page->pszTemplate,
                                                    &platform::gui::MeasureDialogFont);
    if (!loaded)
      return nullptr;
    t = std::move(*loaded);
  }
  return MakePage(page, std::move(t));
}

// Copies the template without converting units, so its rectangles must already be in pixels.
HPROPSHEETPAGE platform::gui::CreatePropertySheetPageFromTemplate(LPCPROPSHEETPAGEW page,
                                                                  const DialogTemplate& dlgTemplate)
{
  if (!page)
    return nullptr;
  DialogTemplate t = dlgTemplate;
  return MakePage(page, std::move(t));
}

// Undoes MakePage. The window goes first, then PSPCB_RELEASE still gets a valid description, then
// the counter drops. A page that a sheet holds must leave through RemovePage, or the sheet would
// destroy it again.
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page)
{
  if (!page)
    return FALSE;
  if (page->hwnd && IsWindow(page->hwnd))
    DestroyWindow(page->hwnd);
  if ((page->psp.dwFlags & PSP_USECALLBACK) && page->psp.pfnCallback)
    page->psp.pfnCallback(nullptr, PSPCB_RELEASE, &page->psp);
  if ((page->psp.dwFlags & PSP_USEREFPARENT) && page->psp.pcRefParent && *page->psp.pcRefParent)
    --*page->psp.pcRefParent;
  delete page;
  return TRUE;
}

// A modal sheet returns 1 for OK or Finish and 0 for Cancel, a modeless one its window handle; -1
// means failure or a loop left without a result.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header)
{
  if (!header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto* sheet = new Sheet(*header, PagesOf(*header));
  // Needed before the window exists, also because it fills m_pageSize and m_units for Layout.
  DialogTemplate t = sheet->BuildTemplate();
  if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback)
    header->pfnCallback(nullptr, PSCB_PRECREATE, 0);
  const bool modeless = (header->dwFlags & PSH_MODELESS) != 0;
  HWND owner = header->hwndParent;
  platform::gui::ModalLoop loop(modeless ? nullptr : (owner ? GetAncestor(owner, GA_ROOT) : nullptr));
  // Set before creation, because a page may end the sheet during Init, and End would then take it
  // for a modeless one.
  if (!modeless)
    sheet->m_loop = &loop;
  HWND hwnd = platform::gui::CreateDialogFromTemplate(header->hInstance, t, owner, &SheetProc,
                                                      reinterpret_cast<LPARAM>(sheet));
  if (!hwnd) {
    delete sheet; // the window failed before WM_INITDIALOG took the sheet
    return -1;
  }
  if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback)
    header->pfnCallback(hwnd, PSCB_INITIALIZED, 0);
  ShowWindow(hwnd, SW_SHOW);
  HWND page = PropSheet_GetCurrentPageHwnd(hwnd);
  if (HWND focus = GetFocus(); page && (!focus || !IsChild(hwnd, focus)))
    if (HWND first = GetNextDlgTabItem(page, nullptr, FALSE))
      SetFocus(first);
  if (modeless)
    return reinterpret_cast<INT_PTR>(hwnd);
  // The window is checked for each message, since handling an earlier one may have destroyed it.
  const INT_PTR result = loop.Run([hwnd](MSG& msg) {
    return IsWindow(hwnd) && SendMessageW(hwnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg)) != 0;
  });
  // Read before DestroyWindow, because WM_DESTROY ends a loop that is still open and it would then
  // count as ended.
  const bool ended = loop.Ended();
  if (IsWindow(hwnd))
    DestroyWindow(hwnd);
  return ended ? result : -1;
}
