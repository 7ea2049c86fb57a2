// Message boxes built as in-memory dialog templates.
#include "platform/gui/MessageBox.h"
#include "platform/gui/ControlsInternal.h"

#include "platform/base/CodePage.h"

#include <algorithm>
#include <vector>

using namespace platform::gui;

namespace {

struct ButtonSpec {
  int id;
  const wchar_t* label;
};

std::vector<ButtonSpec> ButtonsOf(UINT type)
{
  std::vector<ButtonSpec> b;
  switch (type & MB_TYPEMASK) {
  case MB_OKCANCEL:
    b = {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
    break;
  case MB_ABORTRETRYIGNORE:
    b = {{IDABORT, L"&Abort"}, {IDRETRY, L"&Retry"}, {IDIGNORE, L"&Ignore"}};
    break;
  case MB_YESNOCANCEL:
    b = {{IDYES, L"&Yes"}, {IDNO, L"&No"}, {IDCANCEL, L"Cancel"}};
    break;
  case MB_YESNO:
    b = {{IDYES, L"&Yes"}, {IDNO, L"&No"}};
    break;
  case MB_RETRYCANCEL:
    b = {{IDRETRY, L"&Retry"}, {IDCANCEL, L"Cancel"}};
    break;
  case MB_CANCELTRYCONTINUE:
    b = {{IDCANCEL, L"Cancel"}, {IDTRYAGAIN, L"&Try Again"}, {IDCONTINUE, L"&Continue"}};
    break;
  default:
    b = {{IDOK, L"OK"}};
    break;
  }
  if (type & MB_HELP)
    b.push_back({IDHELP, L"Help"});
  return b;
}

struct BoxData {
  UINT type;
  int defaultId;
  bool hasCancel;
  bool okOnly;
};

// Draws the box's icon: a red disc with a cross (stop), a blue disc with "i" (information),
// a yellow triangle with "!" (warning), a blue disc with "?" (question).
void DrawBoxIcon(HDC dc, RECT r, UINT icon)
{
  COLORREF fill = RGB(0, 90, 200);
  const wchar_t* mark = L"i";
  if (icon == MB_ICONHAND) {
    fill = RGB(200, 30, 30);
    mark = L"X";
  } else if (icon == MB_ICONEXCLAMATION) {
    fill = RGB(240, 200, 0);
    mark = L"!";
  } else if (icon == MB_ICONQUESTION) {
    mark = L"?";
  }
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : fill);
  HGDIOBJ ob = SelectObject(dc, brush);
  HGDIOBJ op = SelectObject(dc, pen);
  if (icon == MB_ICONEXCLAMATION) {
    POINT tri[3] = {{(r.left + r.right) / 2, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    Polygon(dc, tri, 3);
  } else {
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
  }
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(brush);
  DeleteObject(pen);
  LOGFONTW lf{};
  lf.lfHeight = -(r.bottom - r.top) * 2 / 3;
  lf.lfWeight = FW_BOLD;
  wcscpy(lf.lfFaceName, L"Arial");
  HFONT font = CreateFontIndirectW(&lf);
  RECT t = r;
  if (icon == MB_ICONEXCLAMATION)
    t.top += (r.bottom - r.top) / 6;
  platform::gui::ctl::DrawLabel(dc, font, mark, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, false,
                                icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
  DeleteObject(font);
}

INT_PTR MessageBoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_INITDIALOG: {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* data = reinterpret_cast<BoxData*>(lParam);
    SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(data->defaultId), 0);
    if (HWND def = GetDlgItem(dialog, data->defaultId))
      SetFocus(def);
    UINT icon = data->type & MB_ICONMASK;
    if (icon)
      MessageBeep(icon);
    else
      MessageBeep(MB_OK);
    return FALSE;
  }
  case WM_DRAWITEM: {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    auto* data = reinterpret_cast<BoxData*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (dis->CtlID == static_cast<UINT>(kMessageBoxIconId) && data)
      DrawBoxIcon(dis->hDC, dis->rcItem, data->type & MB_ICONMASK);
    return TRUE;
  }
  case WM_COMMAND: {
    auto* data = reinterpret_cast<BoxData*>(GetWindowLongPtrW(dialog, DWLP_USER));
    int id = LOWORD(wParam);
    if (!data || HIWORD(wParam) != BN_CLICKED)
      return FALSE;
    if (id == IDCANCEL && !data->hasCancel) {
      // Escape or the close box: only a box with nothing but OK ends, with IDOK.
      if (data->okOnly)
        EndDialog(dialog, IDOK);
      return TRUE;
    }
    if (id == IDHELP)
      return TRUE;
    if (GetDlgItem(dialog, id))
      EndDialog(dialog, id);
    return TRUE;
  }
  default:
    return FALSE;
  }
}

DialogItemTemplate Item(const wchar_t* cls, const std::wstring& text, int id, DWORD style, RECT r)
{
  DialogItemTemplate item;
  item.className = cls;
  item.text = text;
  item.id = static_cast<DWORD>(id);
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.rect = r;
  return item;
}

// The template of a box: icon and text on top, buttons centred in a row below.
DialogTemplate BuildTemplate(const std::wstring& text, const std::wstring& caption, UINT type,
                             const std::vector<ButtonSpec>& buttons, int defaultIndex)
{
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const int margin = 12;
  const int iconSize = (type & MB_ICONMASK) ? 32 : 0;
  const int buttonW = 75;
  const int buttonH = 23;
  const int gap = 6;
  int maxText = std::max(200, GetSystemMetrics(SM_CXSCREEN) * 5 / 8 - 2 * margin - iconSize);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT tr{0, 0, maxText, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteDC(dc);
  int textW = std::max<int>(tr.right - tr.left, 1);
  int textH = std::max<int>(tr.bottom - tr.top, platform::gui::ctl::FontLineHeight(font));
  int rowW = static_cast<int>(buttons.size()) * buttonW + (static_cast<int>(buttons.size()) - 1) * gap;
  int contentW = (iconSize ? iconSize + margin : 0) + textW;
  int clientW = std::max(contentW, rowW) + 2 * margin;
  int topH = std::max(iconSize, textH);
  int clientH = margin + topH + margin + buttonH + margin;

  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.exStyle = WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
  t.rect = RECT{0, 0, clientW, clientH};
  t.caption = caption;
  int x = margin;
  if (iconSize) {
    t.items.push_back(Item(WC_STATICW, L"", kMessageBoxIconId, SS_OWNERDRAW,
                           RECT{x, margin, x + iconSize, margin + iconSize}));
    x += iconSize + margin;
  }
  int textTop = margin + (topH - textH) / 2;
  t.items.push_back(Item(WC_STATICW, text, kMessageBoxTextId, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
                         RECT{x, textTop, x + textW, textTop + textH}));
  int bx = (clientW - rowW) / 2;
  int by = margin + topH + margin;
  for (size_t i = 0; i < buttons.size(); ++i) {
    DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  (static_cast<int>(i) == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    t.items.push_back(
        Item(WC_BUTTONW, buttons[i].label, buttons[i].id, style, RECT{bx, by, bx + buttonW, by + buttonH}));
    bx += buttonW + gap;
  }
  return t;
}

} // namespace

int MessageBoxIndirectW(const MSGBOXPARAMSW* p)
{
  if (!p)
    return 0;
  UINT type = p->dwStyle;
  std::vector<ButtonSpec> buttons = ButtonsOf(type);
  int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
  if (defaultIndex >= static_cast<int>(buttons.size()))
    defaultIndex = 0;
  std::wstring text = p->lpszText ? p->lpszText : L"";
  std::wstring caption = p->lpszCaption ? p->lpszCaption : L"Error";
  DialogTemplate t = BuildTemplate(text, caption, type, buttons, defaultIndex);
  BoxData data{
      type, buttons[static_cast<size_t>(defaultIndex)].id,
      std::any_of(buttons.begin(), buttons.end(), [](const ButtonSpec& b) { return b.id == IDCANCEL; }),
      (type & MB_TYPEMASK) == MB_OK};
  INT_PTR r =
      DialogBoxFromTemplate(p->hInstance, t, p->hwndOwner, &MessageBoxProc, reinterpret_cast<LPARAM>(&data));
  return r < 0 ? 0 : static_cast<int>(r);
}

int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD languageId)
{
  MSGBOXPARAMSW p{};
  p.cbSize = sizeof(p);
  p.hwndOwner = owner;
  p.lpszText = text;
  p.lpszCaption = caption;
  p.dwStyle = type;
  p.dwLanguageId = languageId;
  return MessageBoxIndirectW(&p);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
  return MessageBoxExW(owner, text, caption, type, 0);
}

namespace {
std::wstring Wide(LPCSTR s)
{
  if (!s)
    return {};
  int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(std::max(n, 1)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s, -1, w.data(), n);
  w.resize(static_cast<size_t>(std::max(n - 1, 0)));
  return w;
}
} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
  std::wstring t = Wide(text);
  std::wstring c = Wide(caption);
  return MessageBoxW(owner, text ? t.c_str() : nullptr, caption ? c.c_str() : nullptr, type);
}
