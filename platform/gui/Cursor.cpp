// Cursors: shared system cursor handles, the current cursor and its visibility count.
#include "platform/gui/Cursor.h"

#include "platform/gui/Display.h"
#include "platform/gui/Icon.h"
#include "platform/gui/WindowInternal.h"

#include <mutex>

using namespace platform::gui;

namespace {

// Gives out system cursors as addresses in a fixed table and keeps the display in step with the
// current cursor. LoadCursorW turns an id into such an address and SystemCursorId turns it back.
// The current handle and the show count live in Manager under its lock; SetCursor and ShowCursor
// change them there, release the lock and then call Show(). Module cursors come from a replaceable
// loader that has its own lock.
struct SystemCursor {
  int id;
};

// An entry's address is the handle itself, so entries must stay in place while handles are in use.
SystemCursor g_cursors[] = {{32512}, {32513}, {32514}, {32515}, {32516}, {32640}, {32641}, {32642},
                            {32643}, {32644}, {32645}, {32646}, {32648}, {32649}, {32650}, {32651}};

std::mutex& LoaderLock()
{
  static std::mutex m;
  return m;
}

// By default a module's cursors come from its RT_GROUP_CURSOR resources.
std::function<HCURSOR(HINSTANCE, LPCWSTR)>& Loader()
{
  static std::function<HCURSOR(HINSTANCE, LPCWSTR)> loader = &platform::gui::LoadModuleCursor;
  return loader;
}

// Copies the state under the lock and talks to the display after releasing it. A handle outside
// the table has id 0 and is shown as 32512.
void Show()
{
  int id = 0, count = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    id = SystemCursorId(Manager::Get().cursor);
    count = Manager::Get().cursorShow;
  }
  if (DisplayThreadId())
    Display().ShowCursorShape(id ? id : 32512, count >= 0);
}

} // namespace

namespace platform::gui {

int SystemCursorId(HCURSOR cursor)
{
  // Only addresses are compared, so a foreign handle is never dereferenced.
  for (auto& c : g_cursors)
    if (reinterpret_cast<HCURSOR>(&c) == cursor)
      return c.id;
  return 0;
}

void SetCursorResourceLoader(std::function<HCURSOR(HINSTANCE, LPCWSTR)> loader)
{
  std::lock_guard<std::mutex> lock(LoaderLock());
  Loader() = std::move(loader);
}

} // namespace platform::gui

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
  if (!instance && IS_INTRESOURCE(name)) {
    const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& c : g_cursors)
      if (c.id == id)
        return reinterpret_cast<HCURSOR>(&c);
  }
  // The loader is copied under the lock and called outside it, because the mutex is not recursive
  // and a loader that came back here would deadlock.
  std::function<HCURSOR(HINSTANCE, LPCWSTR)> loader;
  {
    std::lock_guard<std::mutex> lock(LoaderLock());
    loader = Loader();
  }
  if (instance && loader)
    if (HCURSOR c = loader(instance, name))
      return c;
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
  HCURSOR old = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    old = Manager::Get().cursor;
    Manager::Get().cursor = cursor;
  }
  if (old != cursor)
    Show();
  return old;
}

HCURSOR GetCursor()
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  return Manager::Get().cursor;
}

int ShowCursor(BOOL show)
{
  int count = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    // The count can go past one step: two hides from 0 give -2, and the cursor shows again only
    // after two shows.
    count = (Manager::Get().cursorShow += show ? 1 : -1);
  }
  Show();
  return count;
}

BOOL ClipCursor(const RECT*)
{
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor)
{
  return DestroyIcon(cursor);
}
