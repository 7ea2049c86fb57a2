#include "zentha/Paths.h"

#include "platform/base/Path.h"
#include "zentha/DebugOutput.h"

#include <cwchar>

namespace {

struct PathBuffer {
  wchar_t text[MAX_PATH] = {};
};

PathBuffer g_root;
PathBuffer g_orvan;
PathBuffer g_inbox;
PathBuffer g_exe;
PathBuffer g_version;

// Copies as much of the text as fits, always terminated.
void Store(PathBuffer& buffer, const wchar_t* text)
{
  std::size_t n = 0;
  if (text) {
    while (n < MAX_PATH - 1 && text[n] != L'\0') {
      buffer.text[n] = text[n];
      ++n;
    }
  }
  buffer.text[n] = L'\0';
}

} // namespace

void _setHalvexRootPath(const wchar_t* path)
{
  Store(g_root, path);
}

void _setHalvexOrvanPath(const wchar_t* path)
{
  Store(g_orvan, path);
  wchar_t inbox[MAX_PATH + 8] = {};
  std::swprintf(inbox, MAX_PATH + 8, L"%ls\\Inbox", g_orvan.text);
  Store(g_inbox, inbox);
}

void _setHalvexExePath(const wchar_t* path)
{
  Store(g_exe, path);
}

void _setHalvexApplicationVersion(const wchar_t* text)
{
  Store(g_version, text);
  qelv_util::DebugOutput(g_version.text);
}

wchar_t* _halvexRootPath()
{
  return g_root.text;
}
wchar_t* _halvexOrvanPath()
{
  return g_orvan.text;
}
wchar_t* _halvexTarvelloInboxPath()
{
  return g_inbox.text;
}
wchar_t* _halvexExePath()
{
  return g_exe.text;
}
wchar_t* _halvexApplicationVersion()
{
  return g_version.text;
}

CString _tempFilePath()
{
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  if (n == 0 || n > MAX_PATH)
    return CString();
  return CString(folder);
}
