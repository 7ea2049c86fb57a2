// The open and save dialogs: a folder path with an Up button, the folders and files of that
// folder that match the chosen type, a file name and the type.
#include "platform/gui/CommDlg.h"

#include "platform/base/Path.h"
#include "platform/gui/CommDlgInternal.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace platform::gui;
using platform::gui::commdlg::Item;

namespace {

// One code per thread: RunFileDialog clears it at the start of each run, so zero after a FALSE
// return means the user cancelled.
thread_local DWORD t_lastError = 0;

// One row of the type combo; a row whose pattern list came out empty matches no file.
struct Filter {
  std::wstring description;
  std::vector<std::wstring> patterns;
};

// The bare name as found on disk; Fill adds brackets around folders for display only.
struct Entry {
  std::wstring name;
  bool folder = false;
};

// State of one dialog run. It lives on RunFileDialog's stack for the whole modal loop, and the
// window holds just a pointer to it. AcceptNames fills the result fields and WriteResult reads
// them after the dialog has closed.
struct FileDialog {
  // The caller's structure; it is written to only in WriteResult, so cancelling leaves it as it
  // was.
  OPENFILENAMEW* ofn = nullptr;
  bool save = false;
  std::vector<Filter> filters;
  int filterIndex = 0;        // 0-based into filters
  std::wstring typedPattern;  // a wildcard typed into the name, replacing the filter
  std::wstring folder;        // Linux path of the folder shown
  // Row i of the list box is entries[i], so the two must change together, as they do in Fill.
  std::vector<Entry> entries; // what the list shows, in order
  std::wstring resultFolder;  // the chosen folder
  std::vector<std::wstring> resultNames;
};

std::wstring Lower(std::wstring s)
{
  // Goes character by character with the C locale's rules, so the length never changes.
  for (auto& c : s)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

// Strips spaces and tabs only; a text of nothing else gives an empty string.
std::wstring Trim(const std::wstring& s)
{
  size_t b = s.find_first_not_of(L" \t");
  if (b == std::wstring::npos)
    return {};
  size_t e = s.find_last_not_of(L" \t");
  return s.substr(b, e - b + 1);
}

std::vector<std::wstring> SplitPatterns(const std::wstring& text)
{
  std::vector<std::wstring> out;
  size_t start = 0;
  // The <= allows one last, empty piece after a trailing semicolon, which the test below drops:
  // "*.a; *.b;" gives "*.a" and "*.b". When no semicolon is left, end is the text's size and start
  // moves past it, ending the loop.
  while (start <= text.size()) {
    size_t end = text.find(L';', start);
    if (end == std::wstring::npos)
      end = text.size();
    std::wstring p = Trim(text.substr(start, end - start));
    if (!p.empty())
      out.push_back(p);
    start = end + 1;
  }
  return out;
}

// "Desc\0*.a;*.b\0...\0\0" into pairs; a missing filter shows every file.
std::vector<Filter> ParseFilters(LPCWSTR text)
{
  std::vector<Filter> out;
  // Each string is skipped together with its NUL, so p lands on the next string or on the extra
  // NUL that closes the list. The caller's text must end with that double NUL, as nothing else
  // bounds the walk.
  for (const wchar_t* p = text; p && *p;) {
    std::wstring description = p;
    p += description.size() + 1;
    // A description with no patterns after it ends the parsing and is dropped.
    if (!*p)
      break;
    std::wstring patterns = p;
    p += patterns.size() + 1;
    out.push_back(Filter{description, SplitPatterns(patterns)});
  }
  // Guarantees at least one filter, which the index arithmetic in RunFileDialog relies on.
  if (out.empty())
    out.push_back(Filter{L"All Files", {L"*"}});
  return out;
}

std::wstring Utf8ToWide(const std::string& s)
{
  return platform::PathFromUtf8(s);
}

// Never goes above the root: "/home/u" gives "/home", while "/home", "/" and a bare name all give
// "/".
std::wstring Parent(const std::wstring& path)
{
  if (path.size() <= 1)
    return L"/";
  size_t slash = path.find_last_of(L'/');
  if (slash == std::wstring::npos || slash == 0)
    return L"/";
  return path.substr(0, slash);
}

// The root already ends in a slash, so it is handled apart to avoid "//name".
std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
  return folder == L"/" ? L"/" + name : folder + L"/" + name;
}

// Takes a slash of either kind, or a colon in second place as in "C:", as the start of a full
// path.
bool IsAbsolute(const std::wstring& text)
{
  return !text.empty() && (text[0] == L'/' || text[0] == L'\\' || (text.size() >= 2 && text[1] == L':'));
}

// A typed name resolved against the folder shown, as a Linux path.
std::wstring Resolve(const FileDialog& d, const std::wstring& text)
{
  std::wstring full = IsAbsolute(text) ? text : Join(d.folder, text);
  std::wstring mapped = Utf8ToWide(platform::MapPath(full));
  // Folds "." and ".." by text alone, without touching the disk, so the path need not exist and
  // links are not followed. In "/home/u", typing "../x/" becomes "/home/x/".
  fs::path normal = fs::path(platform::PathToUtf8(mapped)).lexically_normal();
  std::wstring out = Utf8ToWide(normal.string());
  // Trailing slashes go because Parent and NameOf cut at the last slash and would see an empty
  // name; a lone "/" stays.
  while (out.size() > 1 && out.back() == L'/')
    out.pop_back();
  return out;
}

// With the error_code overload a missing or unreadable path counts as no folder instead of
// throwing.
bool IsFolder(const std::wstring& path)
{
  std::error_code ec;
  return fs::is_directory(platform::PathToUtf8(path), ec);
}

bool Exists(const std::wstring& path)
{
  std::error_code ec;
  return fs::exists(platform::PathToUtf8(path), ec);
}

// Returns a reference, so the empty fallback is static and outlives the call. filterIndex must be
// in range, which RunFileDialog and OnCommand see to.
const std::vector<std::wstring>& ActivePatterns(const FileDialog& d)
{
  static const std::vector<std::wstring> none;
  return d.filters.empty() ? none : d.filters[static_cast<size_t>(d.filterIndex)].patterns;
}

bool Matches(const FileDialog& d, const std::wstring& name)
{
  // A typed pattern overrides the chosen type entirely until another type is picked or a folder
  // name is typed.
  if (!d.typedPattern.empty())
    return platform::MatchWildcard(d.typedPattern, name);
  for (const auto& p : ActivePatterns(d))
    if (platform::MatchWildcard(p, name))
      return true;
  return false;
}

// Folders first, then files of the current type, each sorted without regard to case.
std::vector<Entry> ListFolder(const FileDialog& d)
{
  std::vector<Entry> out;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list, and an error halfway ends the loop with
  // the entries read so far.
  for (fs::directory_iterator it(platform::PathToUtf8(d.folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::wstring name = Utf8ToWide(it->path().filename().string());
    // Names that begin with a dot are the hidden ones here; the caller's flag brings them back.
    if (name.empty() || (name[0] == L'.' && !(d.ofn->Flags & OFN_FORCESHOWHIDDEN)))
      continue;
    // A separate error code keeps one unreadable entry from ending the loop, which tests ec.
    std::error_code e2;
    bool folder = it->is_directory(e2);
    // Folders skip the pattern test, so that the user can still move around under a narrow type.
    if (folder || Matches(d, name))
      out.push_back(Entry{name, folder});
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder)
      return a.folder;
    std::wstring la = Lower(a.name), lb = Lower(b.name);
    // Names that differ only in case, such as "A.txt" and "a.txt", fall back to the exact
    // comparison, so their order does not depend on the order of reading.
    return la != lb ? la < lb : a.name < b.name;
  });
  return out;
}

// Null until Init has stored the pointer, so messages that arrive earlier must be ignored by the
// caller.
FileDialog* StateOf(HWND dialog)
{
  return reinterpret_cast<FileDialog*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// Reads the folder again and rebuilds the list from it, then shows its path. Every change of
// folder, type or typed pattern has to end here to become visible.
void Fill(HWND dialog, FileDialog& d)
{
  d.entries = ListFolder(d);
  HWND list = GetDlgItem(dialog, kFileListId);
  // Redrawing is off while rows are added, so the list paints once at the end rather than for each
  // row.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const Entry& e : d.entries) {
    std::wstring text = e.folder ? L"[" + e.name + L"]" : e.name;
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  SetDlgItemTextW(dialog, kFolderEditId, d.folder.c_str());
}

// The folder is taken as given; callers check it first or take it from the list.
void Navigate(HWND dialog, FileDialog& d, const std::wstring& folder)
{
  d.folder = folder;
  Fill(dialog, d);
}

std::wstring ItemText(HWND dialog, int id)
{
  HWND h = GetDlgItem(dialog, id);
  int n = GetWindowTextLengthW(h);
  // One extra character leaves room for the NUL that GetWindowTextW writes; the resize below
  // removes it again.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(h, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

// `"a.txt" "b.txt"` into its names; a text without quotes is one name.
std::vector<std::wstring> SplitNames(const std::wstring& text)
{
  std::vector<std::wstring> out;
  if (text.find(L'"') == std::wstring::npos) {
    std::wstring t = Trim(text);
    if (!t.empty())
      out.push_back(t);
    return out;
  }
  size_t pos = 0;
  // Takes the text between each pair of quotes and ignores what lies outside them, so x "a" gives
  // just a. A missing closing quote lets the last name run to the end of the text; pos then lies
  // past the end and the next find stops the loop.
  while ((pos = text.find(L'"', pos)) != std::wstring::npos) {
    size_t end = text.find(L'"', pos + 1);
    if (end == std::wstring::npos)
      end = text.size();
    std::wstring name = text.substr(pos + 1, end - pos - 1);
    if (!name.empty())
      out.push_back(name);
    pos = end + 1;
  }
  return out;
}

// Cuts at forward slashes only, so it expects a Linux path; a text without one comes back whole.
std::wstring NameOf(const std::wstring& path)
{
  size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The default extension is added to a name without one.
std::wstring WithDefaultExtension(const FileDialog& d, const std::wstring& path)
{
  LPCWSTR ext = d.ofn->lpstrDefExt;
  // Any dot in the last part counts as an extension, so "a.b" and ".profile" stay as they are. A
  // dot in a folder name does not count.
  if (!ext || !*ext || NameOf(path).find(L'.') != std::wstring::npos)
    return path;
  // Accepts the extension with or without its dot: both "txt" and ".txt" turn "notes" into
  // "notes.txt".
  return path + L"." + (ext[0] == L'.' ? ext + 1 : ext);
}

// Uses the dialog's own title for the box. The result is true only for Yes, so a plain OK warning
// always gives false.
bool Warn(HWND dialog, const std::wstring& text, UINT type = MB_OK | MB_ICONWARNING)
{
  wchar_t title[256] = {};
  GetWindowTextW(dialog, title, 256);
  return MessageBoxW(dialog, text.c_str(), title, type) == IDYES;
}

// Checks one chosen path against the flags; false (after telling the user) to stay open.
bool Acceptable(HWND dialog, const FileDialog& d, const std::wstring& path)
{
  DWORD flags = d.ofn->Flags;
  // Asking for an existing file also asks for an existing folder, and this test comes first so
  // that the message names the real cause.
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(Parent(path))) {
    Warn(dialog, path + L"\nPath does not exist.\nCheck the path and try again.");
    return false;
  }
  // Saving skips this test, since a new file is a normal choice there.
  if (!d.save && (flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
    Warn(dialog, NameOf(path) + L"\nFile not found.\nCheck the file name and try again.");
    return false;
  }
  // Answering No returns false, which keeps the dialog open for another name.
  if (d.save && (flags & OFN_OVERWRITEPROMPT) && Exists(path))
    return Warn(dialog, NameOf(path) + L" already exists.\nDo you want to replace it?",
                MB_YESNO | MB_ICONWARNING);
  return true;
}

bool HasWildcard(const std::wstring& s)
{
  return s.find_first_of(L"*?") != std::wstring::npos;
}

// Accepts the names typed (or selected), navigates into a typed folder or applies a typed
// pattern; true when the dialog ends.
bool AcceptNames(HWND dialog, FileDialog& d, const std::wstring& text)
{
  std::vector<std::wstring> names = SplitNames(text);
  if (names.empty())
    return false;
  // Without the multi-select flag only the first quoted name is used.
  bool multi = (d.ofn->Flags & OFN_ALLOWMULTISELECT) && names.size() > 1;
  // Only a bare pattern such as "*.txt" becomes a filter; one with a folder in front goes on as an
  // ordinary name.
  if (!multi && HasWildcard(names[0]) && NameOf(names[0]) == names[0]) {
    d.typedPattern = names[0];
    Fill(dialog, d);
    return false;
  }
  std::vector<std::wstring> paths;
  for (const auto& n : multi ? names : std::vector<std::wstring>{names[0]}) {
    std::wstring path = Resolve(d, n);
    // Tested before the default extension is added, or typing the folder "docs" would look for
    // "docs.txt".
    if (!multi && IsFolder(path)) {
      d.typedPattern.clear();
      Navigate(dialog, d, path);
      SetDlgItemTextW(dialog, kFileNameEditId, L"");
      return false;
    }
    // The extension comes before the checks, so that the existence and overwrite tests see the
    // name that will be returned.
    path = WithDefaultExtension(d, path);
    if (!Acceptable(dialog, d, path))
      return false;
    paths.push_back(path);
  }
  // Reached only when every path has passed. names was not empty, so paths[0] exists.
  d.resultFolder = Parent(paths[0]);
  d.resultNames.clear();
  for (const auto& p : paths)
    d.resultNames.push_back(NameOf(p));
  return true;
}

// The row that OnOk should act on, or a negative value when there is none.
int ListSelection(HWND dialog)
{
  HWND list = GetDlgItem(dialog, kFileListId);
  if (GetWindowLongPtrW(list, GWL_STYLE) & LBS_EXTENDEDSEL) {
    // A multi-select list has no single current row, so the caret row stands in for it, and only
    // if it is really selected.
    int caret = static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0));
    if (caret >= 0 && SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(caret), 0) > 0)
      return caret;
    return -1;
  }
  return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
}

void OnOk(HWND dialog, FileDialog& d)
{
  // Enter in any edit or in the list arrives as IDOK too, so the focus decides what it means: go
  // to the typed folder, open the selected folder, or accept the name.
  HWND focus = GetFocus();
  if (focus == GetDlgItem(dialog, kFolderEditId)) {
    std::wstring path = Resolve(d, ItemText(dialog, kFolderEditId));
    if (IsFolder(path))
      Navigate(dialog, d, path);
    else
      Warn(dialog, path + L"\nPath does not exist.\nCheck the path and try again.");
    // Enter in the folder edit never closes the dialog, whether the path was good or not.
    return;
  }
  int sel = ListSelection(dialog);
  // The range check covers both "no selection" and a row beyond the entries.
  if (focus == GetDlgItem(dialog, kFileListId) && sel >= 0 && sel < static_cast<int>(d.entries.size()) &&
      d.entries[static_cast<size_t>(sel)].folder) {
    Navigate(dialog, d, Join(d.folder, d.entries[static_cast<size_t>(sel)].name));
    return;
  }
  if (AcceptNames(dialog, d, ItemText(dialog, kFileNameEditId)))
    EndDialog(dialog, IDOK);
}

// The reverse of SplitNames: one name stays bare, while several become "a.txt" "b.txt" with a
// space between them.
std::wstring Quoted(const std::vector<std::wstring>& names)
{
  if (names.size() == 1)
    return names[0];
  std::wstring out;
  for (const auto& n : names)
    out += (out.empty() ? L"\"" : L" \"") + n + L"\"";
  return out;
}

// The list's selected files go into the name edit.
void OnSelectionChange(HWND dialog, FileDialog& d)
{
  HWND list = GetDlgItem(dialog, kFileListId);
  std::vector<std::wstring> names;
  if (GetWindowLongPtrW(list, GWL_STYLE) & LBS_EXTENDEDSEL) {
    // Asks row by row, relying on list rows and entries having the same index. Selected folders
    // are left out, as they cannot be part of a result.
    for (size_t i = 0; i < d.entries.size(); ++i)
      if (!d.entries[i].folder && SendMessageW(list, LB_GETSEL, i, 0) > 0)
        names.push_back(d.entries[i].name);
  } else {
    int sel = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    if (sel >= 0 && sel < static_cast<int>(d.entries.size()) && !d.entries[static_cast<size_t>(sel)].folder)
      names.push_back(d.entries[static_cast<size_t>(sel)].name);
  }
  // Selecting only folders keeps the name typed so far.
  if (!names.empty())
    SetDlgItemTextW(dialog, kFileNameEditId, Quoted(names).c_str());
}

void OnDoubleClick(HWND dialog, FileDialog& d)
{
  HWND list = GetDlgItem(dialog, kFileListId);
  // In a multi-select list the caret marks the row that was clicked; the single-select list is
  // asked for its current row instead.
  int sel = static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0));
  if (!(GetWindowLongPtrW(list, GWL_STYLE) & LBS_EXTENDEDSEL))
    sel = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (sel < 0 || sel >= static_cast<int>(d.entries.size()))
    return;
  const Entry& e = d.entries[static_cast<size_t>(sel)];
  if (e.folder) {
    // e refers into d.entries, which Navigate replaces. Join builds a new string first, so the
    // path does not change underfoot.
    Navigate(dialog, d, Join(d.folder, e.name));
    return;
  }
  // The name goes into the edit even if AcceptNames refuses it, so the user sees what the warning
  // was about.
  SetDlgItemTextW(dialog, kFileNameEditId, e.name.c_str());
  if (AcceptNames(dialog, d, e.name))
    EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, FileDialog& d, int id, int code)
{
  switch (id) {
  case IDOK:
    OnOk(dialog, d);
    break;
  case IDCANCEL:
    EndDialog(dialog, IDCANCEL);
    break;
  case kFolderUpId:
    Navigate(dialog, d, Parent(d.folder));
    break;
  case kFileTypeComboId:
    // The combo sends other notifications as well, and only a changed selection needs a new
    // listing.
    if (code == CBN_SELCHANGE) {
      int sel = static_cast<int>(SendDlgItemMessageW(dialog, kFileTypeComboId, CB_GETCURSEL, 0, 0));
      if (sel >= 0 && sel < static_cast<int>(d.filters.size()))
        d.filterIndex = sel;
      // Picking a type cancels a typed wildcard, which would otherwise go on hiding the new type.
      d.typedPattern.clear();
      Fill(dialog, d);
    }
    break;
  case kFileListId:
    if (code == LBN_SELCHANGE)
      OnSelectionChange(dialog, d);
    else if (code == LBN_DBLCLK)
      OnDoubleClick(dialog, d);
    break;
  default:
    break;
  }
}

// An empty string when the system cannot tell the current directory.
std::wstring CurrentDirectory()
{
  std::error_code ec;
  return Utf8ToWide(fs::current_path(ec).string());
}

// The folder shown first: the initial folder, else the folder of the initial name, else the
// current directory.
std::wstring InitialFolder(const OPENFILENAMEW& ofn)
{
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
    std::wstring dir = Utf8ToWide(platform::MapPath(ofn.lpstrInitialDir));
    // A relative initial folder counts from the current directory. If the result is no folder, the
    // initial name is tried next.
    if (!IsAbsolute(dir))
      dir = Join(CurrentDirectory(), dir);
    if (IsFolder(dir))
      return dir;
  }
  if (ofn.lpstrFile && *ofn.lpstrFile) {
    std::wstring initial = ofn.lpstrFile;
    size_t slash = initial.find_last_of(L"/\\");
    if (slash != std::wstring::npos) {
      // Keeps the slash, so that "/a.txt" gives "/" and not an empty path.
      std::wstring dir = Utf8ToWide(platform::MapPath(initial.substr(0, slash + 1)));
      if (IsFolder(dir))
        return dir;
    }
  }
  return CurrentDirectory();
}

void Init(HWND dialog, FileDialog& d)
{
  // Comes first, since filling the controls below can send WM_COMMAND, which finds the state
  // through this pointer.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&d));
  for (const Filter& f : d.filters)
    SendDlgItemMessageW(dialog, kFileTypeComboId, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(f.description.c_str()));
  SendDlgItemMessageW(dialog, kFileTypeComboId, CB_SETCURSEL, static_cast<WPARAM>(d.filterIndex), 0);
  if (d.ofn->lpstrFile && *d.ofn->lpstrFile) {
    std::wstring initial = d.ofn->lpstrFile;
    size_t slash = initial.find_last_of(L"/\\");
    // Only the last part goes into the name edit; the folder part was for InitialFolder.
    SetDlgItemTextW(dialog, kFileNameEditId,
                    initial.substr(slash == std::wstring::npos ? 0 : slash + 1).c_str());
  }
  d.folder = InitialFolder(*d.ofn);
  Fill(dialog, d);
  HWND name = GetDlgItem(dialog, kFileNameEditId);
  SetFocus(name);
  // Selects the whole name, so typing replaces it.
  SendMessageW(name, EM_SETSEL, 0, -1);
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_INITDIALOG:
    Init(dialog, *reinterpret_cast<FileDialog*>(lParam));
    // FALSE tells the dialog manager to leave the focus where Init put it.
    return FALSE;
  case WM_COMMAND:
    if (FileDialog* d = StateOf(dialog))
      OnCommand(dialog, *d, LOWORD(wParam), HIWORD(wParam));
    return TRUE;
  default:
    return FALSE;
  }
}

DialogTemplate BuildTemplate(const FileDialog& d)
{
  std::wstring title =
      d.ofn->lpstrTitle && *d.ofn->lpstrTitle ? d.ofn->lpstrTitle : (d.save ? L"Save As" : L"Open");
  DialogTemplate t = commdlg::Frame(title, 470, 316);
  // Decides the list style here; the selection code later reads LBS_EXTENDEDSEL back from the
  // window rather than the flag.
  bool multi = (d.ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
  auto& items = t.items;
  // Items are in tab order, and each label comes just before its control, because a label's access
  // key moves the focus to the next control.
  items.push_back(Item(WC_STATICW, L"Look &in:", -1, SS_LEFT, RECT{10, 13, 76, 29}));
  items.push_back(
      Item(WC_EDITW, L"", kFolderEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, RECT{80, 10, 380, 32}));
  items.push_back(Item(WC_BUTTONW, L"&Up", kFolderUpId, BS_PUSHBUTTON | WS_TABSTOP, RECT{386, 9, 460, 33}));
  // LBS_NOTIFY brings the selection and double-click messages. LBS_SORT must stay out: the list
  // would order its rows itself and they would no longer match d.entries.
  DWORD listStyle =
      LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | (multi ? LBS_EXTENDEDSEL : 0);
  items.push_back(Item(WC_LISTBOXW, L"", kFileListId, listStyle, RECT{10, 40, 460, 240}));
  items.push_back(Item(WC_STATICW, L"File &name:", -1, SS_LEFT, RECT{10, 253, 96, 269}));
  items.push_back(Item(WC_EDITW, L"", kFileNameEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                       RECT{100, 250, 370, 272}));
  items.push_back(Item(WC_BUTTONW, d.save ? L"&Save" : L"&Open", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP,
                       RECT{380, 249, 460, 273}));
  items.push_back(Item(WC_STATICW, L"Files of &type:", -1, SS_LEFT, RECT{10, 285, 96, 301}));
  // The height covers the dropped-down list as well, which is why it reaches below the buttons.
  items.push_back(Item(WC_COMBOBOXW, L"", kFileTypeComboId, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                       RECT{100, 282, 370, 400}));
  items.push_back(
      Item(WC_BUTTONW, L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{380, 281, 460, 305}));
  return t;
}

void CopyBounded(LPWSTR out, DWORD size, const std::wstring& text)
{
  if (!out || size == 0)
    return;
  // Cuts what does not fit and always ends with a NUL: with size 5, "a.txt" becomes "a.tx".
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
}

// The chosen names into the caller's buffer; false with FNERR_BUFFERTOOSMALL when it is short.
bool WriteResult(FileDialog& d)
{
  OPENFILENAMEW& ofn = *d.ofn;
  std::wstring out;
  WORD offset = 0;
  if (d.resultNames.size() > 1) {
    // Several names: the folder, then each name, all ended by NULs, as in
    // "/home/u\0a.txt\0b.txt\0\0". The offset, 8 here, is where the first name begins.
    out = d.resultFolder + L'\0';
    offset = static_cast<WORD>(out.size());
    for (const auto& n : d.resultNames)
      out += n + L'\0';
  } else {
    out = Join(d.resultFolder, d.resultNames[0]) + L'\0';
    // One name: a full path. "/home/u/a.txt" has 13 characters, 14 with its NUL, so the offset is
    // 14 - 1 - 5 = 8.
    offset = static_cast<WORD>(out.size() - 1 - d.resultNames[0].size());
  }
  out += L'\0';
  // The second closing NUL is needed only where the caller may read a list, so a single-select
  // caller can do with one character less.
  size_t needed =
      (d.resultNames.size() > 1 || (ofn.Flags & OFN_ALLOWMULTISELECT)) ? out.size() : out.size() - 1;
  if (!ofn.lpstrFile || needed > ofn.nMaxFile) {
    if (ofn.lpstrFile && ofn.nMaxFile >= 1)
      ofn.lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(needed, 0xFFFF));
    t_lastError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::copy_n(out.begin(), needed, ofn.lpstrFile);
  ofn.nFileOffset = offset;
  const std::wstring& first = d.resultNames[0];
  size_t dot = first.find_last_of(L'.');
  // Without a dot the extension offset points at the closing NUL. With "a.txt" at offset 8 it is 8
  // + 1 + 1 = 10, and a name ending in a dot gives 0.
  if (dot == std::wstring::npos)
    ofn.nFileExtension = static_cast<WORD>(offset + first.size());
  else
    ofn.nFileExtension = dot + 1 == first.size() ? 0 : static_cast<WORD>(offset + dot + 1);
  CopyBounded(ofn.lpstrFileTitle, ofn.nMaxFileTitle, first);
  ofn.nFilterIndex = static_cast<DWORD>(d.filterIndex + 1);
  return true;
}

BOOL RunFileDialog(LPOPENFILENAMEW ofn, bool save)
{
  t_lastError = 0;
  // Accepts a structure shorter than the full one by up to a pointer and three DWORDs; anything
  // smaller, or null, ends with an error before a window opens.
  if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEW) - 3 * sizeof(DWORD) - sizeof(void*)) {
    t_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  FileDialog d;
  d.ofn = ofn;
  d.save = save;
  d.filters = ParseFilters(ofn->lpstrFilter);
  // The caller counts filters from 1, and 0 is treated as 1. Too large a value is cut to the last
  // filter: 5 with three filters gives index 2.
  DWORD index = ofn->nFilterIndex ? ofn->nFilterIndex : 1;
  d.filterIndex = static_cast<int>(std::min<size_t>(index, d.filters.size()) - 1);
  std::wstring startDir = CurrentDirectory();
  INT_PTR r = DialogBoxFromTemplate(nullptr, BuildTemplate(d), ofn->hwndOwner, &FileDialogProc,
                                    reinterpret_cast<LPARAM>(&d));
  if (r == -1) {
    t_lastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  // WriteResult runs only after OK, so cancelling leaves the error code at zero.
  bool ok = r == IDOK && WriteResult(d);
  // An accepted choice makes its folder the current one, unless the caller forbids it; in the
  // other cases the directory from before the dialog is set again.
  const std::wstring& dir = ok && !(ofn->Flags & OFN_NOCHANGEDIR) ? d.resultFolder : startDir;
  // The choice stands even when its folder cannot become the current one.
  [[maybe_unused]] int changed = chdir(platform::PathToUtf8(dir).c_str());
  return ok ? TRUE : FALSE;
}

} // namespace

// Lets code outside this file's unnamed namespace set the thread's code.
void platform::gui::commdlg::SetError(DWORD code)
{
  t_lastError = code;
}

// Reading does not clear the code; it stands until the next file dialog or SetError on this
// thread.
DWORD CommDlgExtendedError()
{
  return t_lastError;
}

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn)
{
  return RunFileDialog(ofn, false);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn)
{
  return RunFileDialog(ofn, true);
}
