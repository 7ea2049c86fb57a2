// The "SysTreeView32" class: a tree of items with expand buttons, lines, images, selection
// (TVN_SELCHANGING, which may refuse, then TVN_SELCHANGED) and item data.
#include "platform/gui/CommCtrl.h"
#include "platform/gui/ControlsInternal.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <set>
#include <vector>

struct TREEITEM_ {
  TREEITEM_* parent = nullptr;
  std::vector<TREEITEM_*> children;
  std::wstring text;
  bool callbackText = false;
  int image = 0;
  int selectedImage = 0;
  int childrenFlag = 0; // cChildren: 1 shows a button even without children
  LPARAM param = 0;
  UINT state = 0;
  bool deleteNotified = false; // TVN_DELETEITEM sent; the item is on its way out
};

namespace platform::gui::ctl {
namespace {

class TreeView : public Control {
public:
  explicit TreeView(HWND hwnd) : Control(hwnd) {}
  ~TreeView() override
  {
    for (TREEITEM_* n : m_live)
      delete n;
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  using Node = TREEITEM_;

  bool Live(HTREEITEM h) const { return h && m_live.count(h) > 0; }
  std::vector<Node*>& Siblings(Node* n) { return n->parent ? n->parent->children : m_roots; }
  bool Expanded(const Node* n) const { return (n->state & TVIS_EXPANDED) != 0; }
  bool HasButton(const Node* n) const { return !n->children.empty() || n->childrenFlag > 0; }
  std::vector<Node*> Visible() const;
  int RowHeight() const { return std::max(FontLineHeight(Font()) + 3, m_images ? 17 : 0); }
  int Depth(const Node* n) const;
  RECT RowRect(int row) const;
  RECT TextRect(const Node* n, int row) const;
  int RowOf(const Node* n) const;
  Node* Insert(const TVINSERTSTRUCTW& ins);
  void Delete(Node* n);
  bool Expand(Node* n, UINT how, UINT action);
  bool Select(Node* n, UINT action);
  void EnsureVisible(Node* n);
  std::wstring TextOf(Node* n) const;
  bool GetItem(TVITEMW& it) const;
  bool SetItem(const TVITEMW& it);
  Node* Next(Node* n, UINT code) const;
  Node* HitTest(POINT p, UINT& flags) const;
  LRESULT NotifyTree(UINT code, UINT action, Node* oldNode, Node* newNode);
  void OnClick(POINT p, bool dbl);
  void OnKey(WPARAM key);
  void UpdateScroll();

  std::vector<Node*> m_roots;
  std::set<Node*> m_live;
  Node* m_sel = nullptr;
  int m_top = 0;
  int m_indent = 19;
  HIMAGELIST m_images = nullptr;
  COLORREF m_bk = CLR_DEFAULT;
  COLORREF m_text = CLR_DEFAULT;
};

std::vector<TreeView::Node*> TreeView::Visible() const
{
  std::vector<Node*> out;
  std::vector<Node*> stack(m_roots.rbegin(), m_roots.rend());
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    out.push_back(n);
    if (Expanded(n))
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
        stack.push_back(*it);
  }
  return out;
}

int TreeView::Depth(const Node* n) const
{
  int d = 0;
  for (const Node* p = n->parent; p; p = p->parent)
    ++d;
  return d;
}

int TreeView::RowOf(const Node* n) const
{
  std::vector<Node*> v = Visible();
  auto it = std::find(v.begin(), v.end(), n);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

RECT TreeView::RowRect(int row) const
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int y = (row - m_top) * RowHeight();
  return RECT{0, y, rc.right, y + RowHeight()};
}

RECT TreeView::TextRect(const Node* n, int row) const
{
  RECT r = RowRect(row);
  bool rootLines = Style() & (TVS_LINESATROOT);
  int x = (Depth(n) + (rootLines ? 1 : 0)) * m_indent + 2;
  int cx = 0;
  int cy = 0;
  if (m_images && ImageList_GetIconSize(m_images, &cx, &cy))
    x += cx + 3;
  return RECT{x, r.top, x + TextWidth(Font(), const_cast<TreeView*>(this)->TextOf(const_cast<Node*>(n))) + 4,
              r.bottom};
}

std::wstring TreeView::TextOf(Node* n) const
{
  if (!n->callbackText)
    return n->text;
  wchar_t buffer[512] = {};
  struct {
    NMHDR hdr;
    TVITEMW item;
  } di{};
  di.item.mask = TVIF_TEXT;
  di.item.hItem = n;
  di.item.pszText = buffer;
  di.item.cchTextMax = 512;
  di.item.lParam = n->param;
  const_cast<TreeView*>(this)->Notify(di.hdr, TVN_FIRST - 52); // TVN_GETDISPINFOW
  return di.item.pszText ? std::wstring(di.item.pszText) : std::wstring();
}

TreeView::Node* TreeView::Insert(const TVINSERTSTRUCTW& ins)
{
  Node* parent = (ins.hParent == TVI_ROOT || !ins.hParent) ? nullptr : ins.hParent;
  if (parent && !Live(parent))
    return nullptr;
  auto node = std::make_unique<Node>();
  node->parent = parent;
  const TVITEMW& it = ins.item;
  if (it.mask & TVIF_TEXT) {
    node->callbackText = it.pszText == LPSTR_TEXTCALLBACKW;
    if (it.pszText && !node->callbackText)
      node->text = it.pszText;
  }
  if (it.mask & TVIF_IMAGE)
    node->image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE)
    node->selectedImage = it.iSelectedImage;
  if (it.mask & TVIF_PARAM)
    node->param = it.lParam;
  if (it.mask & TVIF_CHILDREN)
    node->childrenFlag = it.cChildren;
  if (it.mask & TVIF_STATE)
    node->state = it.state & it.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
  std::vector<Node*>& list = parent ? parent->children : m_roots;
  auto pos = list.end();
  if (ins.hInsertAfter == TVI_FIRST) {
    pos = list.begin();
  } else if (ins.hInsertAfter == TVI_SORT) {
    pos = std::find_if(list.begin(), list.end(), [&](Node* other) {
      return std::lexicographical_compare(
          node->text.begin(), node->text.end(), other->text.begin(), other->text.end(),
          [](wchar_t a, wchar_t b) { return std::towlower(a) < std::towlower(b); });
    });
  } else if (ins.hInsertAfter != TVI_LAST && ins.hInsertAfter) {
    auto after = std::find(list.begin(), list.end(), ins.hInsertAfter);
    if (after != list.end())
      pos = after + 1;
  }
  Node* raw = node.release();
  list.insert(pos, raw);
  m_live.insert(raw);
  UpdateScroll();
  Redraw();
  return raw;
}

// The parent may delete items again from inside TVN_DELETEITEM (this item, a branch above it,
// the whole tree). Each item is notified once; a delete that finds its item already freed by
// such a nested one stops there.
void TreeView::Delete(Node* n)
{
  while (!n->children.empty()) {
    Delete(n->children.back());
    if (!Live(n))
      return;
  }
  if (!n->deleteNotified) {
    n->deleteNotified = true;
    NotifyTree(TVN_DELETEITEMW, 0, n, nullptr);
    if (!Live(n))
      return;
  }
  if (m_sel == n) {
    m_sel = nullptr;
  }
  std::vector<Node*>& list = Siblings(n);
  list.erase(std::remove(list.begin(), list.end(), n), list.end());
  m_live.erase(n);
  delete n;
}

LRESULT TreeView::NotifyTree(UINT code, UINT action, Node* oldNode, Node* newNode)
{
  NMTREEVIEWW nm{};
  nm.action = action;
  auto fill = [](TVITEMW& it, Node* n) {
    if (!n)
      return;
    it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    it.hItem = n;
    it.state = n->state;
    it.lParam = n->param;
  };
  fill(nm.itemOld, oldNode);
  fill(nm.itemNew, newNode);
  return Notify(nm.hdr, code);
}

bool TreeView::Expand(Node* n, UINT how, UINT action)
{
  (void)action;
  UINT code = how & 3u;
  bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !Expanded(n));
  if (expand == Expanded(n))
    return false;
  if (NotifyTree(TVN_ITEMEXPANDINGW, expand ? TVE_EXPAND : TVE_COLLAPSE, nullptr, n))
    return false;
  if (!Live(n))
    return false; // the parent deleted it while it heard of the expansion
  if (expand)
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else
    n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
  // A selection hidden by a collapse moves to the collapsed item.
  if (!expand && m_sel) {
    for (Node* p = m_sel->parent; p; p = p->parent)
      if (p == n) {
        Select(n, TVC_UNKNOWN);
        break;
      }
    if (!Live(n))
      return true; // collapsed, then deleted by the parent while it heard of the selection
  }
  NotifyTree(TVN_ITEMEXPANDEDW, expand ? TVE_EXPAND : TVE_COLLAPSE, nullptr, n);
  UpdateScroll();
  Redraw();
  return true;
}

bool TreeView::Select(Node* n, UINT action)
{
  if (n == m_sel)
    return true;
  if (NotifyTree(TVN_SELCHANGINGW, action, m_sel, n))
    return false;
  if (n && !Live(n))
    return false; // the parent deleted it while it heard of the change
  Node* old = m_sel;
  if (old)
    old->state &= ~static_cast<UINT>(TVIS_SELECTED);
  m_sel = n;
  if (n) {
    n->state |= TVIS_SELECTED;
    for (Node* p = n->parent; p; p = p->parent)
      p->state |= TVIS_EXPANDED;
    EnsureVisible(n);
  }
  NotifyTree(TVN_SELCHANGEDW, action, old, n);
  Redraw();
  return true;
}

void TreeView::EnsureVisible(Node* n)
{
  for (Node* p = n->parent; p; p = p->parent)
    p->state |= TVIS_EXPANDED;
  int row = RowOf(n);
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int per = std::max(1, static_cast<int>(rc.bottom / RowHeight()));
  if (row < m_top)
    m_top = row;
  else if (row >= m_top + per)
    m_top = row - per + 1;
  UpdateScroll();
  Redraw();
}

void TreeView::UpdateScroll()
{
  if (!(Style() & WS_VSCROLL) && !(GetWindowLongW(Hwnd(), GWL_STYLE) & WS_VSCROLL))
    return;
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int rows = static_cast<int>(Visible().size());
  int per = std::max(1, static_cast<int>(rc.bottom / RowHeight()));
  m_top = std::clamp(m_top, 0, std::max(0, rows - per));
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, std::max(0, rows - 1), static_cast<UINT>(per), m_top, 0};
  SetScrollInfo(Hwnd(), SB_VERT, &si, TRUE);
}

bool TreeView::GetItem(TVITEMW& it) const
{
  if (!Live(it.hItem))
    return false;
  Node* n = it.hItem;
  if (it.mask & TVIF_TEXT) {
    std::wstring t = TextOf(n);
    if (it.pszText && it.cchTextMax > 0) {
      int k = std::min(it.cchTextMax - 1, static_cast<int>(t.size()));
      std::copy(t.begin(), t.begin() + k, it.pszText);
      it.pszText[k] = 0;
    }
  }
  if (it.mask & TVIF_IMAGE)
    it.iImage = n->image;
  if (it.mask & TVIF_SELECTEDIMAGE)
    it.iSelectedImage = n->selectedImage;
  if (it.mask & TVIF_PARAM)
    it.lParam = n->param;
  if (it.mask & TVIF_STATE)
    it.state = n->state & it.stateMask;
  if (it.mask & TVIF_CHILDREN)
    it.cChildren = n->children.empty() ? n->childrenFlag : 1;
  return true;
}

bool TreeView::SetItem(const TVITEMW& it)
{
  if (!Live(it.hItem))
    return false;
  Node* n = it.hItem;
  if (it.mask & TVIF_TEXT) {
    n->callbackText = it.pszText == LPSTR_TEXTCALLBACKW;
    n->text = it.pszText && !n->callbackText ? it.pszText : L"";
  }
  if (it.mask & TVIF_IMAGE)
    n->image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE)
    n->selectedImage = it.iSelectedImage;
  if (it.mask & TVIF_PARAM)
    n->param = it.lParam;
  if (it.mask & TVIF_CHILDREN)
    n->childrenFlag = it.cChildren;
  if (it.mask & TVIF_STATE) {
    UINT mask = it.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
    n->state = (n->state & ~mask) | (it.state & mask);
  }
  Redraw();
  return true;
}

TreeView::Node* TreeView::Next(Node* n, UINT code) const
{
  switch (code) {
  case TVGN_ROOT:
    return m_roots.empty() ? nullptr : m_roots.front();
  case TVGN_CARET:
    return m_sel;
  case TVGN_DROPHILITE:
    return nullptr;
  case TVGN_FIRSTVISIBLE: {
    std::vector<Node*> v = Visible();
    return m_top < static_cast<int>(v.size()) ? v[static_cast<size_t>(m_top)] : nullptr;
  }
  case TVGN_LASTVISIBLE: {
    std::vector<Node*> v = Visible();
    return v.empty() ? nullptr : v.back();
  }
  default:
    break;
  }
  if (!Live(n))
    return nullptr;
  const std::vector<Node*>& list = n->parent ? n->parent->children : m_roots;
  auto it = std::find(list.begin(), list.end(), n);
  switch (code) {
  case TVGN_NEXT:
    return it + 1 < list.end() ? *(it + 1) : nullptr;
  case TVGN_PREVIOUS:
    return it > list.begin() ? *(it - 1) : nullptr;
  case TVGN_PARENT:
    return n->parent;
  case TVGN_CHILD:
    return n->children.empty() ? nullptr : n->children.front();
  case TVGN_NEXTVISIBLE:
  case TVGN_PREVIOUSVISIBLE: {
    std::vector<Node*> v = Visible();
    auto at = std::find(v.begin(), v.end(), n);
    if (at == v.end())
      return nullptr;
    if (code == TVGN_NEXTVISIBLE)
      return at + 1 < v.end() ? *(at + 1) : nullptr;
    return at > v.begin() ? *(at - 1) : nullptr;
  }
  default:
    return nullptr;
  }
}

TreeView::Node* TreeView::HitTest(POINT p, UINT& flags) const
{
  std::vector<Node*> v = Visible();
  int row = m_top + (p.y >= 0 ? p.y / RowHeight() : -1);
  flags = TVHT_NOWHERE;
  if (p.y < 0 || row >= static_cast<int>(v.size()))
    return nullptr;
  Node* n = v[static_cast<size_t>(row)];
  RECT text = TextRect(n, row);
  int buttonRight = text.left - (m_images ? 19 : 0) - 2;
  if (p.x >= text.left && p.x < text.right)
    flags = TVHT_ONITEMLABEL;
  else if (p.x >= buttonRight - m_indent && p.x < buttonRight && HasButton(n))
    flags = TVHT_ONITEMBUTTON;
  else if (p.x < text.left)
    flags = m_images && p.x >= buttonRight ? TVHT_ONITEMICON : TVHT_ONITEMINDENT;
  else
    flags = TVHT_ONITEMRIGHT;
  return n;
}

void TreeView::OnClick(POINT p, bool dbl)
{
  SetFocus(Hwnd());
  UINT flags = 0;
  Node* n = HitTest(p, flags);
  NMHDR h{};
  if (n && (flags & TVHT_ONITEMBUTTON)) {
    Expand(n, TVE_TOGGLE, TVC_BYMOUSE);
    return;
  }
  if (n && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMRIGHT)))
    Select(n, TVC_BYMOUSE);
  if (dbl) {
    if (!Notify(h, NM_DBLCLK) && n && Live(n))
      Expand(n, TVE_TOGGLE, TVC_BYMOUSE);
  } else {
    Notify(h, NM_CLICK);
  }
}

void TreeView::OnKey(WPARAM key)
{
  struct {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
  } kd{};
  kd.wVKey = static_cast<WORD>(key);
  Notify(kd.hdr, TVN_KEYDOWN);
  Node* cur = m_sel;
  std::vector<Node*> v = Visible();
  if (v.empty())
    return;
  if (!cur) {
    Select(v.front(), TVC_BYKEYBOARD);
    return;
  }
  switch (key) {
  case VK_UP:
    if (Node* p = Next(cur, TVGN_PREVIOUSVISIBLE))
      Select(p, TVC_BYKEYBOARD);
    break;
  case VK_DOWN:
    if (Node* p = Next(cur, TVGN_NEXTVISIBLE))
      Select(p, TVC_BYKEYBOARD);
    break;
  case VK_HOME:
    Select(v.front(), TVC_BYKEYBOARD);
    break;
  case VK_END:
    Select(v.back(), TVC_BYKEYBOARD);
    break;
  case VK_LEFT:
    if (Expanded(cur) && HasButton(cur))
      Expand(cur, TVE_COLLAPSE, TVC_BYKEYBOARD);
    else if (cur->parent)
      Select(cur->parent, TVC_BYKEYBOARD);
    break;
  case VK_RIGHT:
    if (!Expanded(cur) && HasButton(cur))
      Expand(cur, TVE_EXPAND, TVC_BYKEYBOARD);
    else if (!cur->children.empty())
      Select(cur->children.front(), TVC_BYKEYBOARD);
    break;
  case VK_ADD:
    Expand(cur, TVE_EXPAND, TVC_BYKEYBOARD);
    break;
  case VK_SUBTRACT:
    Expand(cur, TVE_COLLAPSE, TVC_BYKEYBOARD);
    break;
  default:
    break;
  }
}

LRESULT TreeView::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto item = reinterpret_cast<HTREEITEM>(lParam);
  switch (msg) {
  case TVM_INSERTITEMW:
    return lParam ? reinterpret_cast<LRESULT>(Insert(*reinterpret_cast<const TVINSERTSTRUCTW*>(lParam))) : 0;
  case TVM_DELETEITEM:
    if (item == TVI_ROOT || !item) {
      while (!m_roots.empty())
        Delete(m_roots.back());
      m_top = 0;
    } else if (Live(item)) {
      Delete(item);
    } else {
      return FALSE;
    }
    UpdateScroll();
    Redraw();
    return TRUE;
  case TVM_EXPAND:
    return Live(item) ? Expand(item, static_cast<UINT>(wParam), TVC_UNKNOWN) : FALSE;
  case TVM_GETCOUNT:
    return static_cast<LRESULT>(m_live.size());
  case TVM_GETINDENT:
    return m_indent;
  case TVM_SETINDENT:
    m_indent = std::max(5, static_cast<int>(wParam));
    Redraw();
    return 0;
  case TVM_SETIMAGELIST: {
    HIMAGELIST old = m_images;
    m_images = reinterpret_cast<HIMAGELIST>(lParam);
    Redraw();
    return reinterpret_cast<LRESULT>(old);
  }
  case TVM_GETIMAGELIST:
    return reinterpret_cast<LRESULT>(m_images);
  case TVM_GETNEXTITEM:
    return reinterpret_cast<LRESULT>(Next(item, static_cast<UINT>(wParam)));
  case TVM_SELECTITEM:
    if (item && !Live(item))
      return FALSE;
    if (wParam == TVGN_CARET)
      return Select(item, TVC_UNKNOWN);
    if (wParam == TVGN_FIRSTVISIBLE && item) {
      m_top = std::max(0, RowOf(item));
      Redraw();
    }
    return TRUE;
  case TVM_GETITEMW:
    return lParam && GetItem(*reinterpret_cast<TVITEMW*>(lParam));
  case TVM_SETITEMW:
    return lParam && SetItem(*reinterpret_cast<const TVITEMW*>(lParam));
  case TVM_GETITEMSTATE:
    return Live(reinterpret_cast<HTREEITEM>(wParam)) ? reinterpret_cast<HTREEITEM>(wParam)->state & lParam
                                                     : 0;
  case TVM_GETITEMRECT: {
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (!r)
      return FALSE;
    HTREEITEM h = nullptr;
    std::memcpy(&h, r, sizeof h);
    int row = Live(h) ? RowOf(h) : -1;
    if (row < 0) {
      *r = RECT{};
      return FALSE;
    }
    *r = wParam ? TextRect(h, row) : RowRect(row);
    return TRUE;
  }
  case TVM_HITTEST: {
    auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
    if (!info)
      return 0;
    info->hItem = HitTest(info->pt, info->flags);
    return reinterpret_cast<LRESULT>(info->hItem);
  }
  case TVM_ENSUREVISIBLE:
    if (!Live(item))
      return FALSE;
    EnsureVisible(item);
    return TRUE;
  case TVM_SORTCHILDREN: {
    std::vector<Node*>& list = (item == TVI_ROOT || !item) ? m_roots : item->children;
    if (item && item != TVI_ROOT && !Live(item))
      return FALSE;
    std::stable_sort(list.begin(), list.end(), [this](Node* a, Node* b) {
      std::wstring x = TextOf(a);
      std::wstring y = TextOf(b);
      return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](wchar_t c, wchar_t d) {
        return std::towlower(c) < std::towlower(d);
      });
    });
    Redraw();
    return TRUE;
  }
  case TVM_GETVISIBLECOUNT: {
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    return rc.bottom / RowHeight();
  }
  case TVM_SETBKCOLOR: {
    COLORREF old = m_bk;
    m_bk = static_cast<COLORREF>(lParam);
    Redraw();
    return old == CLR_DEFAULT ? -1 : static_cast<LRESULT>(old);
  }
  case TVM_SETTEXTCOLOR: {
    COLORREF old = m_text;
    m_text = static_cast<COLORREF>(lParam);
    Redraw();
    return old == CLR_DEFAULT ? -1 : static_cast<LRESULT>(old);
  }
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_LBUTTONDOWN:
    OnClick(PointOf(lParam), false);
    return 0;
  case WM_LBUTTONDBLCLK:
    OnClick(PointOf(lParam), true);
    return 0;
  case WM_RBUTTONDOWN: {
    NMHDR h{};
    Notify(h, NM_RCLICK);
    return 0;
  }
  case WM_KEYDOWN:
    OnKey(wParam);
    return 0;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    Redraw();
    return 0;
  case WM_SIZE:
    UpdateScroll();
    Redraw();
    return 0;
  case WM_VSCROLL: {
    int top = m_top;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
      --top;
      break;
    case SB_LINEDOWN:
      ++top;
      break;
    case SB_PAGEUP:
      top -= 5;
      break;
    case SB_PAGEDOWN:
      top += 5;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      top = HIWORD(wParam);
      break;
    default:
      return 0;
    }
    m_top = std::max(0, top);
    UpdateScroll();
    Redraw();
    return 0;
  }
  case WM_MOUSEWHEEL:
    SendMessageW(Hwnd(), WM_VSCROLL, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return 0;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

void TreeView::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  FillSolid(dc, rc, m_bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_bk);
  std::vector<Node*> v = Visible();
  HPEN linePen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_GRAYTEXT));
  HPEN boxPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
  HPEN markPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ oldPen = SelectObject(dc, linePen);
  bool rootLines = Style() & TVS_LINESATROOT;
  int h = RowHeight();
  for (int row = m_top; row < static_cast<int>(v.size()); ++row) {
    RECT r = RowRect(row);
    if (r.top >= rc.bottom)
      break;
    Node* n = v[static_cast<size_t>(row)];
    RECT text = TextRect(n, row);
    int level = Depth(n) + (rootLines ? 1 : 0);
    int cx = level * m_indent - m_indent / 2 + 2;
    int cy = (r.top + r.bottom) / 2;
    if ((Style() & TVS_HASLINES) && level > 0) {
      SelectObject(dc, linePen);
      MoveToEx(dc, cx, cy, nullptr);
      LineTo(dc, cx + m_indent / 2, cy);
      const std::vector<Node*>& sib = n->parent ? n->parent->children : m_roots;
      bool last = sib.back() == n;
      MoveToEx(dc, cx, r.top, nullptr);
      LineTo(dc, cx, last ? cy : r.bottom);
      // The lines of the ancestors that have siblings below.
      int ax = cx;
      for (Node* a = n->parent; a; a = a->parent) {
        ax -= m_indent;
        const std::vector<Node*>& as = a->parent ? a->parent->children : m_roots;
        if (as.back() != a && (a->parent || rootLines)) {
          MoveToEx(dc, ax, r.top, nullptr);
          LineTo(dc, ax, r.bottom);
        }
      }
    }
    if ((Style() & TVS_HASBUTTONS) && HasButton(n) && level > 0) {
      RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
      FillSolid(dc, box, GetSysColor(COLOR_WINDOW));
      SelectObject(dc, boxPen);
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, box.left, box.top, box.right, box.bottom);
      SelectObject(dc, markPen);
      MoveToEx(dc, cx - 2, cy, nullptr);
      LineTo(dc, cx + 3, cy);
      if (!Expanded(n)) {
        MoveToEx(dc, cx, cy - 2, nullptr);
        LineTo(dc, cx, cy + 3);
      }
    }
    if (m_images) {
      int icx = 16;
      int icy = 16;
      ImageList_GetIconSize(m_images, &icx, &icy);
      ImageList_Draw(m_images, n == m_sel ? n->selectedImage : n->image, dc, text.left - icx - 3,
                     r.top + (h - icy) / 2, ILD_TRANSPARENT);
    }
    bool selected = n == m_sel && (Focused() || (Style() & TVS_SHOWSELALWAYS));
    COLORREF tc = m_text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_text;
    if (selected) {
      FillSolid(dc, text, Focused() ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
      if (Focused())
        tc = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    RECT tr{text.left + 2, text.top, text.right, text.bottom};
    DrawLabel(dc, Font(), TextOf(n), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, false, tc);
    if (n == m_sel && Focused())
      DrawFocusRect(dc, &text);
  }
  SelectObject(dc, oldPen);
  DeleteObject(linePen);
  DeleteObject(boxPen);
  DeleteObject(markPen);
}

} // namespace

void RegisterTreeViewClass()
{
  RegisterControlClass(WC_TREEVIEWW, &ControlProc<TreeView>, CS_DBLCLKS);
}

} // namespace platform::gui::ctl
