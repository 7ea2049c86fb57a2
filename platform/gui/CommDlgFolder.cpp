// The folder browser: a tree of folders (the home folder and the file system's root, or the
// caller's root), an optional name edit, OK and Cancel; and the id lists it hands back.
#include "platform/gui/CommDlg.h"

#include "platform/base/Path.h"
#include "platform/gui/CommCtrl.h"
#include "platform/gui/CommDlgInternal.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <set>
#include <vector>

namespace fs = std::filesystem;
using namespace platform::gui;
using platform::gui::commdlg::Item;

// The block behind an id list: a tag and the folder's Linux path.
struct ITEMIDLIST {
  // Checked compares this before the other fields are used.
  DWORD tag;
  DWORD length; // characters of path, without the NUL
  // The block is allocated longer than the struct, and the path runs on past this one element,
  // which accounts for the NUL.
  wchar_t path[1];
};

namespace {

constexpr DWORD kPidlTag = 0x4C444950; // "PIDL"

// Turns a list with another tag into null, so callers have one case to handle.
const ITEMIDLIST* Checked(PCIDLIST_ABSOLUTE pidl)
{
  return pidl && pidl->tag == kPidlTag ? pidl : nullptr;
}

// Empty for null or a foreign list, which callers treat as "no folder".
std::wstring PathOf(PCIDLIST_ABSOLUTE pidl)
{
  const ITEMIDLIST* p = Checked(pidl);
  return p ? std::wstring(p->path, p->length) : std::wstring();
}

std::wstring NameOf(const std::wstring& path)
{
  // Cutting the root at its slash would leave an empty label.
  if (path == L"/")
    return path;
  size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
  return folder == L"/" ? L"/" + name : folder + L"/" + name;
}

std::wstring Lower(std::wstring s)
{
  for (auto& c : s)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

// Sub-folders of a folder, hidden ones left out, sorted without regard to case.
std::vector<std::wstring> SubFolders(const std::wstring& folder, size_t limit = SIZE_MAX)
{
  std::vector<std::wstring> out;
  std::error_code ec;
  // The limit stops the reading itself, before any sorting, so with a limit of 1 the call cheaply
  // answers whether there is a sub-folder at all.
  for (fs::directory_iterator it(platform::PathToUtf8(folder), ec), end;
       !ec && it != end && out.size() < limit; it.increment(ec)) {
    std::error_code e2;
    std::wstring name = platform::PathFromUtf8(it->path().filename().string());
    // The name tests come first and spare hidden entries the question to the file system.
    if (!name.empty() && name[0] != L'.' && it->is_directory(e2))
      out.push_back(name);
  }
  std::sort(out.begin(), out.end(),
            [](const std::wstring& a, const std::wstring& b) { return Lower(a) < Lower(b); });
  return out;
}

// State of one run, on SHBrowseForFolderW's stack while the modal dialog is open.
struct FolderDialog {
  BROWSEINFOW* bi = nullptr;
  // Only ever grows, so an index stored in a tree item stays valid.
  std::vector<std::wstring> paths; // an item's lParam indexes its path
  std::set<HTREEITEM> filled;      // items whose children are in the tree
  std::wstring selected;
  std::wstring result;
};

FolderDialog* StateOf(HWND dialog)
{
  return reinterpret_cast<FolderDialog*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

HWND Tree(HWND dialog)
{
  return GetDlgItem(dialog, kFolderTreeId);
}

HTREEITEM Insert(HWND dialog, FolderDialog& d, HTREEITEM parent, const std::wstring& path,
                 const std::wstring& text)
{
  // Pushed first, so that size() - 1 below is this item's index.
  d.paths.push_back(path);
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  ins.item.pszText = const_cast<LPWSTR>(text.c_str());
  ins.item.lParam = static_cast<LPARAM>(d.paths.size() - 1);
  // Looks one level ahead, so the expand button shows before the children are loaded.
  ins.item.cChildren = SubFolders(path, 1).empty() ? 0 : 1;
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(Tree(dialog), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

std::wstring ItemPath(HWND dialog, const FolderDialog& d, HTREEITEM item)
{
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  // A null item, or one the tree does not know, gives an empty path.
  if (!item || !SendMessageW(Tree(dialog), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)))
    return {};
  size_t index = static_cast<size_t>(tv.lParam);
  return index < d.paths.size() ? d.paths[index] : std::wstring();
}

void EnsureChildren(HWND dialog, FolderDialog& d, HTREEITEM item)
{
  // The set takes an item once, so expanding it again adds no duplicates; nor is the folder read a
  // second time.
  if (!d.filled.insert(item).second)
    return;
  std::wstring path = ItemPath(dialog, d, item);
  for (const auto& name : SubFolders(path))
    Insert(dialog, d, item, Join(path, name), name);
}

HTREEITEM Next(HWND dialog, HTREEITEM item, UINT how)
{
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(Tree(dialog), TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

// Expands the tree down to `path` and selects it; false when no root holds it.
bool SelectPath(HWND dialog, FolderDialog& d, const std::wstring& path)
{
  HTREEITEM best = nullptr;
  std::wstring bestPath;
  // Among the roots that hold the path the longest wins: with "/home/u" and "/", the path
  // "/home/u/docs" goes under the first.
  for (HTREEITEM root = Next(dialog, nullptr, TVGN_ROOT); root; root = Next(dialog, root, TVGN_NEXT)) {
    std::wstring rp = ItemPath(dialog, d, root);
    // The added slash keeps "/home/u2" from counting as inside "/home/u".
    bool holds = path == rp || path.rfind(rp == L"/" ? rp : rp + L"/", 0) == 0;
    if (holds && rp.size() >= bestPath.size())
      best = root, bestPath = rp;
  }
  if (!best)
    return false;
  HTREEITEM item = best;
  std::wstring current = bestPath;
  // Goes down one name per round. From "/home/u" towards "/home/u/a/b", start is 8 and end is 9,
  // so name is "a" and current becomes "/home/u/a".
  while (current != path) {
    size_t start = current == L"/" ? 1 : current.size() + 1;
    size_t end = path.find(L'/', start);
    std::wstring name = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // The children must be in the tree before the search below can find them.
    EnsureChildren(dialog, d, item);
    SendMessageW(Tree(dialog), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    HTREEITEM child = Next(dialog, item, TVGN_CHILD);
    while (child && NameOf(ItemPath(dialog, d, child)) != name)
      child = Next(dialog, child, TVGN_NEXT);
    // A missing or hidden part ends the descent; the deepest folder found is selected, and the
    // result is still true.
    if (!child)
      break;
    item = child;
    current = ItemPath(dialog, d, item);
  }
  // The chosen folder opens too, showing where the user can go from there.
  EnsureChildren(dialog, d, item);
  SendMessageW(Tree(dialog), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  SendMessageW(Tree(dialog), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  // Scrolls to the last child first and to the item second, so the item itself wins if they do not
  // all fit.
  if (HTREEITEM child = Next(dialog, item, TVGN_CHILD)) {
    HTREEITEM last = child;
    for (HTREEITEM n = child; n; n = Next(dialog, n, TVGN_NEXT))
      last = n;
    SendMessageW(Tree(dialog), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last));
  }
  SendMessageW(Tree(dialog), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  return true;
}

// Without a caller's function the answer is 0.
int Callback(HWND dialog, const FolderDialog& d, UINT msg, LPARAM lParam)
{
  return d.bi->lpfn ? d.bi->lpfn(dialog, msg, lParam, d.bi->lParam) : 0;
}

void OnSelectionChanged(HWND dialog, FolderDialog& d, HTREEITEM item)
{
  d.selected = ItemPath(dialog, d, item);
  SetDlgItemTextW(dialog, kFolderNameEditId, NameOf(d.selected).c_str());
  // The id list exists only during the callback, which must copy what it wants to keep.
  PIDLIST_ABSOLUTE pidl = ILCreateFromPathW(d.selected.c_str());
  Callback(dialog, d, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl));
  ILFree(pidl);
}

LRESULT OnNotify(HWND dialog, FolderDialog& d, const NMHDR& hdr)
{
  if (hdr.idFrom != static_cast<UINT_PTR>(kFolderTreeId))
    return 0;
  // The cast is valid only for the tree's own notifications, hence the id test above.
  const auto& nm = reinterpret_cast<const NMTREEVIEWW&>(hdr);
  if (hdr.code == TVN_ITEMEXPANDINGW && (nm.action & TVE_EXPAND))
    EnsureChildren(dialog, d, nm.itemNew.hItem);
  else if (hdr.code == TVN_SELCHANGEDW)
    OnSelectionChanged(dialog, d, nm.itemNew.hItem);
  return 0;
}

std::wstring EditText(HWND dialog)
{
  // Text beyond MAX_PATH - 1 characters is cut off.
  wchar_t text[MAX_PATH] = {};
  GetDlgItemTextW(dialog, kFolderNameEditId, text, MAX_PATH);
  return text;
}

// The folder OK stands for: the selection, or what the edit names instead.
std::wstring Chosen(HWND dialog, const FolderDialog& d)
{
  if (!(d.bi->ulFlags & BIF_EDITBOX))
    return d.selected;
  std::wstring typed = EditText(dialog);
  // OnSelectionChanged puts the selection's own name into the edit, so finding it there means no
  // change. With "/home/u" selected, "u" stays "/home/u", while "docs" means "/home/u/docs".
  if (typed.empty() || typed == NameOf(d.selected))
    return d.selected;
  bool absolute = typed[0] == L'/' || typed[0] == L'\\' || (typed.size() > 1 && typed[1] == L':');
  // A relative name is a folder inside the selected one.
  std::wstring full = absolute ? typed : Join(d.selected.empty() ? std::wstring(L"/") : d.selected, typed);
  return platform::PathFromUtf8(platform::MapPath(full));
}

void OnOk(HWND dialog, FolderDialog& d)
{
  std::wstring chosen = Chosen(dialog, d);
  std::error_code ec;
  if (chosen.empty() || !fs::is_directory(platform::PathToUtf8(chosen), ec)) {
    // A caller that asked for validation decides instead of the message box: 0 from its function
    // ends the dialog as cancelled, and another value keeps it open.
    if ((d.bi->ulFlags & BIF_VALIDATE) && d.bi->lpfn) {
      std::wstring typed = EditText(dialog);
      if (Callback(dialog, d, BFFM_VALIDATEFAILEDW, reinterpret_cast<LPARAM>(typed.c_str())) == 0)
        EndDialog(dialog, IDCANCEL);
      return;
    }
    MessageBoxW(dialog, (chosen + L"\nThe folder does not exist.").c_str(), L"Browse For Folder",
                MB_OK | MB_ICONWARNING);
    return;
  }
  // Set only here, so a result exists only after an accepted OK.
  d.result = chosen;
  EndDialog(dialog, IDOK);
}

void Init(HWND dialog, FolderDialog& d)
{
  // Must precede the inserts and the selection below, whose notifications find the state through
  // it.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&d));
  HTREEITEM first = nullptr;
  // A caller's root replaces both default roots, so the tree shows nothing above it.
  if (std::wstring root = PathOf(d.bi->pidlRoot); !root.empty()) {
    first = Insert(dialog, d, TVI_ROOT, root, NameOf(root));
  } else {
    const char* home = std::getenv("HOME");
    if (home && *home)
      first = Insert(dialog, d, TVI_ROOT, platform::PathFromUtf8(home), L"Home");
    HTREEITEM top = Insert(dialog, d, TVI_ROOT, L"/", L"/");
    first = first ? first : top;
  }
  SendMessageW(Tree(dialog), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
  // If the selection message has already run OnSelectionChanged, the path is set and the caller is
  // not told twice.
  if (!d.selected.size())
    OnSelectionChanged(dialog, d, first);
  // Sent last, so the caller's function can answer with BFFM_SETSELECTIONW and find the roots in
  // place.
  Callback(dialog, d, BFFM_INITIALIZED, 0);
}

LRESULT OnSetSelection(HWND dialog, FolderDialog& d, WPARAM isPath, LPARAM lParam)
{
  // wParam tells which form lParam has: a path text if nonzero, else an id list.
  std::wstring path =
      isPath ? (lParam ? platform::PathFromUtf8(platform::MapPath(reinterpret_cast<LPCWSTR>(lParam)))
                       : std::wstring())
             : PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
  // Joined tree paths carry no trailing slash, so one here would keep SelectPath from an exact
  // match; a lone "/" stays.
  while (path.size() > 1 && path.back() == L'/')
    path.pop_back();
  return !path.empty() && SelectPath(dialog, d, path);
}

INT_PTR CALLBACK FolderDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Null until WM_INITDIALOG has run, so the cases that use it test it first.
  FolderDialog* d = StateOf(dialog);
  switch (msg) {
  case WM_INITDIALOG:
    Init(dialog, *reinterpret_cast<FolderDialog*>(lParam));
    return TRUE;
  case WM_NOTIFY:
    return d ? OnNotify(dialog, *d, *reinterpret_cast<const NMHDR*>(lParam)) : 0;
  case WM_COMMAND:
    if (d && LOWORD(wParam) == IDOK)
      OnOk(dialog, *d);
    else if (LOWORD(wParam) == IDCANCEL)
      EndDialog(dialog, IDCANCEL);
    return TRUE;
  case BFFM_SETSELECTIONW:
    return d ? OnSetSelection(dialog, *d, wParam, lParam) : FALSE;
  case BFFM_ENABLEOK:
    EnableWindow(GetDlgItem(dialog, IDOK), lParam != 0);
    return TRUE;
  // Taken without effect, as the template has no status line.
  case BFFM_SETSTATUSTEXTW:
    return TRUE;
  default:
    return FALSE;
  }
}

DialogTemplate BuildTemplate(const BROWSEINFOW& bi)
{
  DialogTemplate t = commdlg::Frame(L"Browse For Folder", 360, 384);
  std::wstring title = bi.lpszTitle ? bi.lpszTitle : L"";
  // SS_NOPREFIX shows an ampersand in the caller's title as it is.
  t.items.push_back(Item(WC_STATICW, title, kFolderTitleId, SS_LEFT | SS_NOPREFIX, RECT{10, 8, 350, 42}));
  // Without the name edit the tree takes over its row and reaches 34 units lower.
  int treeBottom = (bi.ulFlags & BIF_EDITBOX) ? 304 : 338;
  t.items.push_back(
      Item(WC_TREEVIEWW, L"", kFolderTreeId,
           WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
           RECT{10, 46, 350, treeBottom}));
  if (bi.ulFlags & BIF_EDITBOX) {
    t.items.push_back(Item(WC_STATICW, L"F&older:", -1, SS_LEFT, RECT{10, 317, 66, 333}));
    t.items.push_back(Item(WC_EDITW, L"", kFolderNameEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                           RECT{70, 314, 350, 336}));
  }
  t.items.push_back(Item(WC_BUTTONW, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{180, 350, 260, 374}));
  t.items.push_back(
      Item(WC_BUTTONW, L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{270, 350, 350, 374}));
  return t;
}

} // namespace

// The caller owns the block and releases it with ILFree. The path is stored as given, without
// checking that it exists.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path)
{
  if (!path || !*path)
    return nullptr;
  size_t n = std::wcslen(path);
  // The struct already holds one character, so n more make room for the path and its NUL: "/home"
  // needs 5 + 1.
  auto* p = static_cast<ITEMIDLIST*>(std::malloc(sizeof(ITEMIDLIST) + n * sizeof(wchar_t)));
  if (!p)
    return nullptr;
  p->tag = kPidlTag;
  p->length = static_cast<DWORD>(n);
  std::copy_n(path, n + 1, p->path);
  return p;
}

void ILFree(PIDLIST_ABSOLUTE pidl)
{
  std::free(pidl); // the task allocator's free (CoTaskMemFree) is the C heap's
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR path)
{
  if (!path)
    return FALSE;
  // Cleared first, so that after a failure the caller has an empty string.
  path[0] = 0;
  std::wstring p = PathOf(pidl);
  // The buffer must hold MAX_PATH characters; a path that does not fit with its NUL fails instead
  // of being cut.
  if (p.empty() || p.size() >= MAX_PATH)
    return FALSE;
  std::copy_n(p.c_str(), p.size() + 1, path);
  return TRUE;
}

// The caller owns the returned list and must free it; null covers both cancelling and a dialog
// that could not run.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW bi)
{
  if (!bi)
    return nullptr;
  FolderDialog d;
  d.bi = bi;
  INT_PTR r = DialogBoxFromTemplate(nullptr, BuildTemplate(*bi), bi->hwndOwner, &FolderDialogProc,
                                    reinterpret_cast<LPARAM>(&d));
  if (r != IDOK || d.result.empty())
    return nullptr;
  if (bi->pszDisplayName) {
    // The display name is only the last part of the path, cut to leave room for the NUL in a
    // MAX_PATH buffer.
    std::wstring name = NameOf(d.result).substr(0, MAX_PATH - 1);
    std::copy_n(name.c_str(), name.size() + 1, bi->pszDisplayName);
  }
  return ILCreateFromPathW(d.result.c_str());
}
