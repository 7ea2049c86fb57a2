// The clipboard: a store of this process; with a desktop display, text is exchanged with
// the desktop's clipboard too (CF_UNICODETEXT and CF_TEXT).
#include "platform/base/Thread.h"
#include "platform/gui/Display.h"
#include "platform/gui/WindowInternal.h"

#include <cstring>
#include <map>
#include <mutex>

using namespace platform::gui;

namespace {

// Holds the clipboard between calls. The mutex covers one call at a time, while the open flag and
// thread id reserve the clipboard for one thread from OpenClipboard to CloseClipboard. Desktop
// text comes in on opening, and a changed store goes out on closing. The mutex is not recursive,
// so the helpers below expect it to be held already and must not call the public functions.
struct ClipboardState {
  std::mutex lock;
  // The store owns these blocks and frees them when they are replaced or emptied. A format can be
  // held with a null handle, hence the tests before freeing or converting.
  std::map<UINT, HANDLE> data;
  bool open = false;
  DWORD openThread = 0;
  // Becomes the owner only when EmptyClipboard is called.
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  // Set by emptying or storing; without it, closing sends nothing to the desktop.
  bool changed = false;
  // Also set on import, so neither our own text coming back nor the same desktop text seen twice
  // replaces the store.
  std::wstring exported; // the text last given to the desktop
};

ClipboardState& C()
{
  static auto* state = new ClipboardState; // lives to the end of the process
  return *state;
}

bool OpenedByCaller()
{
  return C().open && C().openThread == GetCurrentThreadId();
}

void FreeAll()
{
  for (auto& [format, block] : C().data)
    if (block)
      GlobalFree(block);
  C().data.clear();
}

HGLOBAL TextBlock(const std::wstring& text)
{
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (auto* p = static_cast<wchar_t*>(GlobalLock(block))) {
    std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
  }
  return block;
}

HGLOBAL NarrowBlock(const std::wstring& text)
{
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (auto* p = static_cast<char*>(GlobalLock(block))) {
    // Units below 0x100 keep their value as one byte and the rest become a question mark: U+00E9
    // gives E9, U+20AC gives '?'.
    for (std::size_t i = 0; i < text.size(); ++i)
      p[i] = text[i] < 0x100 ? static_cast<char>(text[i]) : '?';
    p[text.size()] = 0;
    GlobalUnlock(block);
  }
  return block;
}

std::wstring WideOf(HANDLE block, bool narrow)
{
  std::wstring out;
  const SIZE_T size = GlobalSize(block);
  const void* p = GlobalLock(block);
  if (!p)
    return out;
  if (narrow) {
    const auto* s = static_cast<const unsigned char*>(p);
    // Stops at the terminator or at the block's end, as a block may have no terminator. Reading
    // unsigned bytes keeps E9 as U+00E9 instead of a negative value.
    for (SIZE_T i = 0; i < size && s[i]; ++i)
      out += static_cast<wchar_t>(s[i]);
  } else {
    const auto* s = static_cast<const wchar_t*>(p);
    for (SIZE_T i = 0; i < size / sizeof(wchar_t) && s[i]; ++i)
      out += s[i];
  }
  GlobalUnlock(block);
  return out;
}

// Text copied on the desktop since we last exported replaces the store.
void ImportDesktopText()
{
  if (!DisplayThreadId())
    return;
  std::wstring text;
  if (!Display().GetClipboardText(text) || text == C().exported)
    return;
  // Drops every format, not just text: the desktop copy is newer than all of them. The owner is
  // cleared too, since no window here supplied the text.
  FreeAll();
  C().data[CF_UNICODETEXT] = TextBlock(text);
  C().exported = text;
  C().owner = nullptr;
}

} // namespace

BOOL OpenClipboard(HWND owner)
{
  std::lock_guard<std::mutex> lock(C().lock);
  // The thread that has the clipboard open may open it again; others are refused until it closes.
  if (C().open && C().openThread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  C().open = true;
  C().openThread = GetCurrentThreadId();
  C().openWindow = owner;
  C().changed = false;
  ImportDesktopText();
  return TRUE;
}

BOOL CloseClipboard()
{
  std::lock_guard<std::mutex> lock(C().lock);
  if (!OpenedByCaller()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  C().open = false;
  if (C().changed && DisplayThreadId()) {
    std::wstring text;
    // The wide form is preferred, since the narrow one may have lost characters.
    if (auto it = C().data.find(CF_UNICODETEXT); it != C().data.end() && it->second)
      text = WideOf(it->second, false);
    else if (auto nt = C().data.find(CF_TEXT); nt != C().data.end() && nt->second)
      text = WideOf(nt->second, true);
    // Remembered only once the desktop took it, so a failed export is not mistaken for our own
    // text later.
    if (!text.empty() && Display().SetClipboardText(text))
      C().exported = text;
  }
  return TRUE;
}

BOOL EmptyClipboard()
{
  std::lock_guard<std::mutex> lock(C().lock);
  if (!OpenedByCaller()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  FreeAll();
  C().owner = C().openWindow;
  C().changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
  std::lock_guard<std::mutex> lock(C().lock);
  if (!OpenedByCaller()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto& slot = C().data[format];
  // Storing the same handle again must not free the block being stored.
  if (slot && slot != data)
    GlobalFree(slot);
  slot = data;
  // A text in one form replaces a text held in the other.
  if (format == CF_UNICODETEXT || format == CF_TEXT) {
    const UINT other = format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
    // GetClipboardData may have left a converted copy here, which would go on answering with the
    // old text.
    if (auto it = C().data.find(other); it != C().data.end()) {
      if (it->second)
        GlobalFree(it->second);
      C().data.erase(it);
    }
  }
  C().changed = true;
  return data;
}

HANDLE GetClipboardData(UINT format)
{
  std::lock_guard<std::mutex> lock(C().lock);
  if (!OpenedByCaller()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (auto it = C().data.find(format); it != C().data.end())
    return it->second;
  // Text in the other form is converted on request, as Windows does.
  if (format == CF_TEXT || format == CF_UNICODETEXT || format == CF_OEMTEXT) {
    const bool wantWide = format == CF_UNICODETEXT;
    const UINT source = wantWide ? CF_TEXT : CF_UNICODETEXT;
    if (auto it = C().data.find(source); it != C().data.end() && it->second) {
      const std::wstring text = WideOf(it->second, /*narrow source*/ wantWide);
      HGLOBAL block = wantWide ? TextBlock(text) : NarrowBlock(text);
      // Kept under the requested format, so the store frees it later and a repeated request gets
      // the same block. The caller must not free it.
      C().data[format] = block;
      return block;
    }
  }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
  std::lock_guard<std::mutex> lock(C().lock);
  // Not while open: an import frees the blocks, and the thread that has the clipboard open may
  // still hold their handles.
  if (!C().open)
    ImportDesktopText();
  const bool text = format == CF_TEXT || format == CF_UNICODETEXT || format == CF_OEMTEXT;
  if (C().data.count(format))
    return TRUE;
  // One text form is enough, as the others are converted on request.
  return text && (C().data.count(CF_TEXT) || C().data.count(CF_UNICODETEXT)) ? TRUE : FALSE;
}

UINT RegisterClipboardFormatW(LPCWSTR name)
{
  return RegisterAtomName(name);
}

HWND GetClipboardOwner()
{
  std::lock_guard<std::mutex> lock(C().lock);
  return C().owner;
}

int CountClipboardFormats()
{
  std::lock_guard<std::mutex> lock(C().lock);
  return static_cast<int>(C().data.size());
}

UINT EnumClipboardFormats(UINT format)
{
  std::lock_guard<std::mutex> lock(C().lock);
  // The next higher format, whether or not the given one is still there. With 1 and 13 stored, 0
  // gives 1, 1 gives 13 and 13 gives 0, the end.
  auto it = format ? C().data.upper_bound(format) : C().data.begin();
  return it == C().data.end() ? 0 : it->first;
}
