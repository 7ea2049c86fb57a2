// Window classes and the manager singleton.
#include "platform/gui/WindowInternal.h"

#include "platform/gui/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

using namespace platform::gui;

namespace platform::gui {

Window::~Window()
{
  if (update)
    cairo_region_destroy(update);
  if (shape)
    cairo_region_destroy(shape);
  if (buffer)
    cairo_surface_destroy(buffer);
}

Manager::Manager()
{
  auto desk = std::make_shared<Window>();
  desk->handle = NewHandle();
  desk->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  desk->text = L"";
  auto cls = std::make_shared<WindowClass>();
  cls->name = L"#32769";
  desk->cls = cls;
  desktop = desk->handle;
  windows[desktop] = desk;
}

Manager& Manager::Get()
{
  static Manager* manager = new Manager; // lives to the end of the process
  return *manager;
}

Window* Manager::Find(HWND hwnd)
{
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

HWND Manager::NewHandle()
{
  m_next += 4;
  return reinterpret_cast<HWND>(m_next);
}

Window* Win(HWND hwnd)
{
  return hwnd ? Manager::Get().Find(hwnd) : nullptr;
}

std::shared_ptr<Window> WinShared(HWND hwnd)
{
  auto& m = Manager::Get();
  auto it = m.windows.find(hwnd);
  return it == m.windows.end() ? nullptr : it->second;
}

std::wstring LowerName(LPCWSTR name)
{
  std::wstring s = name ? name : L"";
  for (auto& c : s)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

} // namespace platform::gui

namespace {

std::wstring ClassKey(LPCWSTR name)
{
  if (IS_INTRESOURCE(name)) // an atom
    return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
  return LowerName(name);
}

std::shared_ptr<WindowClass> FindClass(LPCWSTR name)
{
  auto& m = Manager::Get();
  if (IS_INTRESOURCE(name)) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& [key, cls] : m.classes)
      if (cls->atom == atom)
        return cls;
    return nullptr;
  }
  auto it = m.classes.find(ClassKey(name));
  return it == m.classes.end() ? nullptr : it->second;
}

ATOM NextAtom()
{
  static ATOM next = 0xC000;
  return next++;
}

HBRUSH NormalisedBrush(HBRUSH brush)
{
  // (HBRUSH)(COLOR_x + 1) names a system colour.
  const auto v = reinterpret_cast<ULONG_PTR>(brush);
  if (v > 0 && v <= 31)
    return GetSysColorBrush(static_cast<int>(v - 1));
  return brush;
}

} // namespace

namespace platform::gui {
std::shared_ptr<WindowClass> FindWindowClass(LPCWSTR name)
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  return FindClass(name);
}
} // namespace platform::gui

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
  if (!wc || !wc->lpszClassName || (!IS_INTRESOURCE(wc->lpszClassName) && !*wc->lpszClassName) ||
      wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& m = Manager::Get();
  std::lock_guard<std::recursive_mutex> lock(m.lock);
  if (FindClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = IS_INTRESOURCE(wc->lpszClassName) ? ClassKey(wc->lpszClassName) : wc->lpszClassName;
  cls->atom = NextAtom();
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->clsExtra = wc->cbClsExtra;
  cls->wndExtra = wc->cbWndExtra;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->iconSmall = wc->hIconSm;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  if (wc->lpszMenuName && IS_INTRESOURCE(wc->lpszMenuName))
    cls->menuId = wc->lpszMenuName;
  else if (wc->lpszMenuName)
    cls->menuName = wc->lpszMenuName;
  cls->classExtra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
  m.classes[ClassKey(cls->name.c_str())] = cls;
  return cls->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc)
{
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                 wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                 wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
  auto& m = Manager::Get();
  std::lock_guard<std::recursive_mutex> lock(m.lock);
  auto cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (cls->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  m.classes.erase(ClassKey(cls->name.c_str()));
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc)
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  auto cls = FindClass(className);
  if (!cls || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  wc->cbSize = sizeof(WNDCLASSEXW);
  wc->style = cls->style;
  wc->lpfnWndProc = cls->proc;
  wc->cbClsExtra = cls->clsExtra;
  wc->cbWndExtra = cls->wndExtra;
  wc->hInstance = cls->instance;
  wc->hIcon = cls->icon;
  wc->hIconSm = cls->iconSmall;
  wc->hCursor = cls->cursor;
  wc->hbrBackground = cls->background;
  wc->lpszMenuName = cls->menuId ? cls->menuId : (cls->menuName.empty() ? nullptr : cls->menuName.c_str());
  wc->lpszClassName = cls->name.c_str();
  return cls->atom;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc)
{
  WNDCLASSEXW ex{};
  const BOOL ok = GetClassInfoExW(instance, className, &ex);
  if (ok && wc)
    *wc = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                    ex.hIcon, ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return ok;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int count)
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  Window* w = Win(hwnd);
  if (!w || !buffer || count <= 0) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const std::wstring& n = w->cls->name;
  const int len = std::min<int>(static_cast<int>(n.size()), count - 1);
  n.copy(buffer, static_cast<std::size_t>(len));
  buffer[len] = 0;
  return len;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index)
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  Window* w = Win(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const WindowClass& c = *w->cls;
  switch (index) {
  case GCL_STYLE:
    return c.style;
  case GCLP_HBRBACKGROUND:
    return reinterpret_cast<ULONG_PTR>(c.background);
  case GCLP_HCURSOR:
    return reinterpret_cast<ULONG_PTR>(c.cursor);
  case GCLP_HICON:
    return reinterpret_cast<ULONG_PTR>(c.icon);
  case GCLP_WNDPROC:
    return reinterpret_cast<ULONG_PTR>(c.proc);
  case GCW_ATOM:
    return c.atom;
  default:
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(ULONG_PTR) <= c.classExtra.size()) {
      ULONG_PTR v = 0;
      std::memcpy(&v, c.classExtra.data() + index, sizeof v);
      return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  Window* w = Win(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const ULONG_PTR old = GetClassLongPtrW(hwnd, index);
  WindowClass& c = *w->cls;
  switch (index) {
  case GCL_STYLE:
    c.style = static_cast<UINT>(value);
    break;
  case GCLP_HBRBACKGROUND:
    c.background = reinterpret_cast<HBRUSH>(value);
    break;
  case GCLP_HCURSOR:
    c.cursor = reinterpret_cast<HCURSOR>(value);
    break;
  case GCLP_HICON:
    c.icon = reinterpret_cast<HICON>(value);
    break;
  case GCLP_WNDPROC:
    c.proc = reinterpret_cast<WNDPROC>(value);
    break;
  default:
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= c.classExtra.size()) {
      std::memcpy(c.classExtra.data() + index, &value, sizeof value);
      break;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return old;
}

namespace platform::gui {
HBRUSH ClassBackground(const WindowClass& cls)
{
  return NormalisedBrush(cls.background);
}
} // namespace platform::gui
