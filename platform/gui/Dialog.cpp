// Dialog creation, the modal loop and the dialog class's default procedure.
#include "platform/gui/Dialog.h"
#include "platform/gui/ControlsInternal.h"
#include "platform/gui/DialogInternal.h"
#include "platform/gui/MessageLoop.h"

#include <algorithm>
#include <memory>

namespace platform::gui {

DialogManager& DialogManager::Get()
{
  static DialogManager manager;
  return manager;
}

// The lock covers the map, not the state returned. The pointer is good only until Remove runs for
// the dialog, so look it up again after anything that may destroy the window.
DialogState* DialogManager::Find(HWND dialog)
{
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_states.find(dialog);
  return it == m_states.end() ? nullptr : it->second.get();
}

// States are held by pointer, so the reference stays valid while other dialogs are added or
// removed.
DialogState& DialogManager::Ensure(HWND dialog)
{
  std::lock_guard<std::mutex> guard(m_lock);
  auto& slot = m_states[dialog];
  if (!slot)
    slot = std::make_unique<DialogState>();
  return *slot;
}

void DialogManager::Remove(HWND dialog)
{
  // The entry is moved out under the lock and finished after it is released: the mutex is not
  // recursive, and ending the loop or deleting the font must not run with it held.
  std::unique_ptr<DialogState> state;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_states.find(dialog);
    if (it == m_states.end())
      return;
    state = std::move(it->second);
    m_states.erase(it);
  }
  // A modal dialog destroyed inside its own loop (by a handler, or with its owner) ends the
  // loop, which would otherwise wait for messages of a window that is gone: the result is the
  // code EndDialog gave, else -1.
  if (state->loop)
    state->loop->End(state->ended ? state->result : -1);
  if (state->ownFont && state->font)
    DeleteObject(state->font);
}

DialogBaseUnits MeasureDialogFont(const DialogFont* font)
{
  HFONT hf = nullptr;
  if (font) {
    LOGFONTW lf{};
    // A negative height asks for a character height in pixels at 96 per inch: 9 points give 9 * 96
    // / 72 = 12, stored as -12.
    lf.lfHeight = -DialogMulDiv(font->pointSize, 96, 72);
    lf.lfWeight = font->weight;
    lf.lfItalic = font->italic ? 1 : 0;
    lf.lfCharSet = font->charset;
    // At most LF_FACESIZE - 1 characters are copied into a zeroed structure, so a long face name
    // is cut but still terminated.
    wcsncpy(lf.lfFaceName, font->face.c_str(), LF_FACESIZE - 1);
    hf = CreateFontIndirectW(&lf);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, hf ? static_cast<HGDIOBJ>(hf) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE s{};
  GetTextExtentPoint32W(dc, kAlphabet, 52, &s);
  // The previous font goes back first, because a font should not be deleted while selected in a
  // device context.
  SelectObject(dc, old);
  DeleteDC(dc);
  if (hf)
    DeleteObject(hf);
  DialogBaseUnits units;
  // The average width of the 52 letters, rounded to the nearest pixel: an extent of 338 gives 338
  // / 26 = 13, then (13 + 1) / 2 = 7 for a true 6.5. If measuring fails, the defaults of
  // DialogBaseUnits stay.
  if (s.cx > 0)
    units.averageWidth = (s.cx / 26 + 1) / 2;
  if (tm.tmHeight > 0)
    units.height = tm.tmHeight;
  return units;
}

// The loop pointer is set only while DialogBoxFromTemplate runs its loop, so this is still false
// during WM_INITDIALOG.
bool IsModalDialog(HWND dialog)
{
  DialogState* s = DialogManager::Get().Find(dialog);
  return s && s->loop;
}

namespace {

HFONT CreateDialogFont(const DialogFont& font)
{
  LOGFONTW lf{};
  lf.lfHeight = -DialogMulDiv(font.pointSize, 96, 72);
  lf.lfWeight = font.weight;
  lf.lfItalic = font.italic ? 1 : 0;
  lf.lfCharSet = font.charset;
  wcsncpy(lf.lfFaceName, font.face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

// The window rectangle of a dialog: the client size of the template framed by its style,
// placed relative to the owner (or centred).
RECT DialogWindowRect(const DialogTemplate& t, DWORD style, DWORD exStyle, HWND parent)
{
  RECT r{0, 0, t.rect.right - t.rect.left, t.rect.bottom - t.rect.top};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  int w = r.right - r.left;
  int h = r.bottom - r.top;
  // After the adjustment r.left and r.top are zero or negative frame offsets, so adding them puts
  // the client area, not the frame, at the template position. With a template left of 10 and
  // r.left of -3 the window starts at 7.
  POINT origin{t.rect.left + r.left, t.rect.top + r.top};
  bool child = (style & WS_CHILD) != 0;
  if ((t.style & DS_CENTER) && !child) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (parent && IsWindowVisible(parent))
      GetWindowRect(parent, &area);
    origin = POINT{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
    // A dialog larger than its area would get a negative origin: area left 100, width 200 and w
    // 600 give -100, moved to 0 so the top left corner stays on screen.
    origin.x = std::max(0, origin.x);
    origin.y = std::max(0, origin.y);
  } else if (parent && !child && !(t.style & DS_ABSALIGN)) {
    // A pop-up is placed in screen coordinates, so the owner's client origin is added. Children
    // stay relative to their parent, and DS_ABSALIGN takes the template position as a screen
    // position.
    POINT p{0, 0};
    ClientToScreen(parent, &p);
    origin.x += p.x;
    origin.y += p.y;
  }
  return RECT{origin.x, origin.y, origin.x + w, origin.y + h};
}

// The image a static or button item names by resource id.
void ApplyItemImage(HINSTANCE instance, HWND control, const DialogItemTemplate& item)
{
  if (!item.textOrdinal)
    return;
  DWORD type = item.style & SS_TYPEMASK;
  // Only the exact class name "Static" gets an image. It is loaded shared, so nothing here deletes
  // it, and a failed load leaves the control without one.
  if (item.className == L"Static" && (type == SS_BITMAP || type == SS_ICON)) {
    UINT imageType = type == SS_BITMAP ? IMAGE_BITMAP : IMAGE_ICON;
    HANDLE image = LoadImageW(instance, MAKEINTRESOURCE(*item.textOrdinal), imageType, 0, 0,
                              LR_SHARED | LR_DEFAULTSIZE);
    if (image)
      SendMessageW(control, STM_SETIMAGE, imageType, reinterpret_cast<LPARAM>(image));
  }
}

// Controls are created in template order, which sets the tab order. On false the caller destroys
// the dialog, and the controls already made go with it.
bool CreateItems(HINSTANCE instance, HWND dialog, const DialogTemplate& t, HFONT font, DialogState& state)
{
  for (const DialogItemTemplate& item : t.items) {
    std::wstring cls = item.className.empty() ? std::wstring(L"Static") : item.className;
    LPVOID data = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
    // An ordinal text is a resource id, so the window text stays empty. The id is cut to 16 bits:
    // -1 becomes 65535.
    HWND control = CreateWindowExW(
        item.exStyle | WS_EX_NOPARENTNOTIFY, cls.c_str(), item.textOrdinal ? L"" : item.text.c_str(),
        item.style | WS_CHILD, item.rect.left, item.rect.top, item.rect.right - item.rect.left,
        item.rect.bottom - item.rect.top, dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id & 0xFFFF)), instance, data);
    if (!control) {
      if (t.style & DS_NOFAILCREATE)
        continue;
      return false;
    }
    if (font)
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    ApplyItemImage(instance, control, item);
    // The first control that reports itself as the default button wins; later ones are ignored.
    if (!state.defId && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      state.defId = static_cast<int>(item.id & 0xFFFF);
  }
  return true;
}

} // namespace

// Builds the dialog hidden, then sends WM_INITDIALOG, sets the focus and shows it. Returns null if
// creation fails or the window is destroyed during initialisation.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc,
                              LPARAM param)
{
  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME)
    exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  if (style & DS_CONTROL) {
    // An embedded dialog becomes a captionless child, and WS_EX_CONTROLPARENT lets Tab move into
    // its controls.
    style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
    exStyle |= WS_EX_CONTROLPARENT;
  }
  HFONT font = nullptr;
  bool ownFont = false;
  if (t.font) {
    font = CreateDialogFont(*t.font);
    ownFont = font != nullptr;
  }
  RECT wr = DialogWindowRect(t, style, exStyle, parent);
  HWND owner = parent;
  // A pop-up is owned by a top-level window, so a child passed as parent is replaced by its root.
  if (owner && !(style & WS_CHILD))
    owner = GetAncestor(owner, GA_ROOT);
  std::wstring cls = t.className.empty() ? std::wstring(WC_DIALOGNAME) : t.className;
  HWND dialog = CreateWindowExW(exStyle, cls.c_str(), t.caption.c_str(), style & ~WS_VISIBLE, wr.left, wr.top,
                                wr.right - wr.left, wr.bottom - wr.top, owner, nullptr, instance, nullptr);
  if (!dialog) {
    // No DialogState exists yet to own the font, so it is deleted here; from Ensure onwards that
    // is left to Remove.
    if (ownFont)
      DeleteObject(font);
    return nullptr;
  }
  DialogState& state = DialogManager::Get().Ensure(dialog);
  state.font = font;
  state.ownFont = ownFont;
  state.units = t.baseUnits;
  // Installed before the font and the controls, so the procedure already receives messages while
  // these are set up.
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (font)
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  if (!CreateItems(instance, dialog, t, font, state)) {
    DestroyWindow(dialog);
    return nullptr;
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // TRUE from the procedure asks for the default focus; FALSE means it has set the focus itself.
  // The first tab stop is searched again because the handler may have disabled or removed
  // controls.
  if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog)) {
    first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (first)
      SetDialogFocus(dialog, first);
  }
  if (!IsWindow(dialog))
    return nullptr;
  // The control that has the focus now gets it back when the dialog is activated.
  HWND focus = GetFocus();
  if (focus && IsChild(dialog, focus))
    state.savedFocus = focus;
  // EndDialog may have been called during WM_INITDIALOG, and showing the window now would undo its
  // hiding.
  if ((style & WS_VISIBLE) && !state.ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  return dialog;
}

INT_PTR DialogBoxFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc,
                              LPARAM param)
{
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  // The copy loses WS_VISIBLE so that the dialog first appears once its modal loop is in place.
  DialogTemplate hidden = t;
  hidden.style &= ~WS_VISIBLE;
  HWND dialog = CreateDialogFromTemplate(instance, hidden, owner, proc, param);
  if (!dialog)
    return -1;
  DialogState* state = DialogManager::Get().Find(dialog);
  INT_PTR result = state ? state->result : 0;
  // A dialog ended during WM_INITDIALOG skips the loop and returns the result already stored.
  if (state && !state->ended) {
    ModalLoop loop(owner);
    // EndDialog and Remove stop the loop through this pointer. It refers to a local object, so it
    // is cleared below before that object goes away.
    state->loop = &loop;
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    loop.Run([dialog](MSG& msg) { return IsWindow(dialog) && IsDialogMessageW(dialog, &msg); });
    // The dialog may have been destroyed inside the loop, which frees its state. The result then
    // comes from the loop, where Remove left it.
    state = DialogManager::Get().Find(dialog);
    if (state) {
      state->loop = nullptr;
      result = state->result;
    } else {
      result = loop.Result();
    }
  } else if (owner && !IsWindowEnabled(owner)) {
    EnableWindow(owner, TRUE);
  }
  // EndDialog only hides the window; it is destroyed here.
  if (IsWindow(dialog))
    DestroyWindow(dialog);
  return result;
}

} // namespace platform::gui

using namespace platform::gui;

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
  auto t = LoadDialogTemplate(instance, templateName, &MeasureDialogFont);
  if (!t)
    return nullptr;
  return CreateDialogFromTemplate(instance, *t, parent, proc, param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
  auto t = LoadDialogTemplate(instance, templateName, &MeasureDialogFont);
  if (!t)
    return -1;
  return DialogBoxFromTemplate(instance, *t, parent, proc, param);
}

namespace {
// A template in memory has no size of its own; a well-formed one ends where its last item
// does, and the reader stops there.
constexpr size_t kMemoryTemplateLimit = 1u << 20;

bool TemplateFromMemory(LPCDLGTEMPLATEW data, DialogTemplate& out)
{
  if (!data || !ParseDialogTemplate(data, kMemoryTemplateLimit, out)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // Units are converted after parsing because their size depends on the font the template names;
  // without one the stock GUI font is measured.
  const DialogFont* font = out.font ? &*out.font : nullptr;
  ConvertDialogUnits(out, MeasureDialogFont(font));
  return true;
}
} // namespace

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dlgTemplate, HWND parent, DLGPROC proc,
                                LPARAM param)
{
  DialogTemplate t;
  if (!TemplateFromMemory(dlgTemplate, t))
    return nullptr;
  return CreateDialogFromTemplate(instance, t, parent, proc, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dlgTemplate, HWND parent, DLGPROC proc,
                                LPARAM param)
{
  DialogTemplate t;
  if (!TemplateFromMemory(dlgTemplate, t))
    return -1;
  return DialogBoxFromTemplate(instance, t, parent, proc, param);
}

// Records the result and hides the dialog without destroying it; a modeless dialog must still be
// destroyed by its user.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
  if (!IsWindow(dialog))
    return FALSE;
  DialogState& state = DialogManager::Get().Ensure(dialog);
  state.ended = true;
  state.result = result;
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (state.loop) {
    // The owner comes back before the dialog hides so that activation returns to it.
    if (owner)
      EnableWindow(owner, TRUE);
    state.loop->End(result);
  }
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}
