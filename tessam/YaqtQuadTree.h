// A region quadtree over item bounding rectangles, for window queries on plan geometry (road
// edges, polyline segments), with an optional resolution that thins the answer at small scales.
//
// yaqt::CQuadTree<T, N> indexes pointers to items of type T. Rules for T:
//  - T offers `void MBR(yaqt::CRect& out) const`, writing the item's bounding rectangle (north up:
//    left = smallest east, right = largest east, top = largest north, bottom = smallest north),
//    which inserters pass to Insert;
//  - T is copy-constructible: copying a tree copies every item with `new T(item)`;
//  - items are allocated with `new` by the inserter and owned by the tree from the moment they are
//    handed to Insert; the tree deletes them on Reset, on destruction, and when a subclass removes
//    them (RemoveItemsIf).
// N is the number of items a leaf takes before it splits (it must be at least 1).
// Each item is kept with the rectangle it was inserted under: a node that splits files its items
// by those rectangles without asking the items again (an item's MBR may be costly, as when it
// reads its geometry from elsewhere). An item's rectangle is computed once, by its inserter.
//
// How the tree grows: the first item makes a root centred on it, at least 1000 × 1000. An item
// outside the root doubles the root, alternately toward east and south and toward west and north,
// until the item fits; the root never shrinks. A node holds up to N items until it splits; items
// that straddle a node's centre lines stay in the node; nodes narrower or lower than one unit are
// never divided. Rectangles that are not finite are refused (no amount of growth holds them), and
// so are rectangles so far out that doubles no longer tell a root's sides apart (a root there has no
// width to double), or beyond the largest root doubling can reach.
//
// Queries are node by node: a node that meets the window contributes all its items, without a
// per-item test, so a result can hold items outside the window. With a resolution r, a node whose
// width or height is at most 2·r contributes only its first item and hides its children.
//
// Selections: a yaqt::CSelection keeps the result of a Search and registers with its tree; any
// change of the tree (insertion, removal, Reset) marks every registered selection invalid, so a
// user re-runs Search when IsValid is false. A selection and a tree that outlive one another
// detach cleanly. Neither has a lock: users query and change a tree under one lock of their own.
#pragma once

#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace yaqt {

struct CRect {
  double left = 0.0;   // smallest east
  double top = 0.0;    // largest north
  double right = 0.0;  // largest east
  double bottom = 0.0; // smallest north

  CRect() = default;
  CRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

  double Width() const { return right - left; }
  double Height() const { return top - bottom; }
  // True when this rectangle lies inside `outer` (edges may coincide).
  bool IsInside(const CRect& outer) const
  {
    return top <= outer.top && left >= outer.left && right <= outer.right && bottom >= outer.bottom;
  }
  // True when the rectangles overlap or touch.
  bool Meets(const CRect& other) const
  {
    return !(bottom > other.top || top < other.bottom || right < other.left || left > other.right);
  }
  bool IsFinite() const
  {
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
  }
  // Takes in a plan point (x east, y north): each axis moves at most one edge.
  void Widen(double x, double y)
  {
    if (left > x)
      left = x;
    else if (x > right)
      right = x;
    if (top < y)
      top = y;
    else if (y < bottom)
      bottom = y;
  }
};

template <class T, int N> class CQuadTree;

template <class T, int N> class CSelection {
public:
  CSelection() = default;
  // A copy holds the same items and registers with the same tree, so it learns of changes too.
  CSelection(const CSelection& other) : m_items(other.m_items), m_valid(other.m_valid)
  {
    if (other.m_owner)
      other.m_owner->Register(this);
  }
  CSelection& operator=(const CSelection& other)
  {
    if (this == &other)
      return *this;
    if (m_owner != other.m_owner) {
      if (m_owner)
        m_owner->UnregisterSelection(this);
      if (other.m_owner)
        other.m_owner->Register(this);
    }
    m_items = other.m_items;
    m_valid = other.m_valid;
    return *this;
  }
  virtual ~CSelection()
  {
    if (m_owner)
      m_owner->UnregisterSelection(this);
  }

  bool IsValid() const { return m_valid != 0; }
  CQuadTree<T, N>* Owner() const { return m_owner; }
  const std::vector<T*>& Items() const { return m_items; }
  int GetSize() const { return static_cast<int>(m_items.size()); }
  T* operator[](int i) const { return m_items[static_cast<std::size_t>(i)]; }

private:
  friend class CQuadTree<T, N>;
  std::vector<T*> m_items;
  std::int32_t m_valid = 0;
  CQuadTree<T, N>* m_owner = nullptr;
};

template <class T, int N> class CQuadTree {
  static_assert(N >= 1, "a leaf must hold at least one item");

public:
  using Selection = CSelection<T, N>;

  CQuadTree() = default;
  // A tree whose root covers the rectangle, widened to at least one unit each way.
  explicit CQuadTree(const CRect& rect)
  {
    CRect r = rect;
    if (r.Height() < 1)
      r.bottom = r.top - 1;
    if (r.Width() < 1)
      r.right = r.left + 1;
    m_root = std::make_unique<Node>(r);
  }
  CQuadTree(const CQuadTree& other) { CopyFrom(other); }
  CQuadTree& operator=(const CQuadTree& other)
  {
    if (this != &other) {
      Reset();
      CopyFrom(other);
    }
    return *this;
  }
  virtual ~CQuadTree()
  {
    Reset();
    UnregisterSelections();
  }

  // Stores the item under its rectangle; the tree owns the item from here on. False (and the item
  // deleted) when the rectangle is not finite or no finite root can hold it.
  bool Insert(T* item, const CRect& rect)
  {
    if (!item)
      return false;
    if (!rect.IsFinite()) {
      delete item;
      return false;
    }
    if (!m_root) {
      const double cx = rect.left + rect.Width() / 2;
      const double cy = rect.bottom + rect.Height() / 2;
      const double hw = std::fmax(rect.Width(), 500.0);
      const double hh = std::fmax(rect.Height(), 500.0);
      const CRect root(cx - hw, cy + hh, cx + hw, cy - hh);
      if (!root.IsFinite() || !std::isfinite(root.Width()) || !std::isfinite(root.Height()) ||
          !(root.Width() > 0) || !(root.Height() > 0)) {
        delete item;
        return false;
      }
      m_root = std::make_unique<Node>(root);
    }
    // An item inside the node that took the previous one goes there by the same path from the
    // root (every node above it is split, and the root has not grown since), unless it lies on
    // the node's east or south side with no width or height, where the centre-line rule of an
    // ancestor could send it the other way: that one descends from the root.
    Node* at = nullptr;
    if (m_last && rect.IsInside(m_last->rect) && rect.left != m_last->rect.right && rect.top != m_last->rect.bottom)
      at = InsertIntoNode(*m_last, item, rect);
    while (!at && !(at = InsertIntoNode(*m_root, item, rect))) {
      if (!Grow()) {
        delete item;
        return false;
      }
    }
    m_last = at;
    ++m_count;
    InvalidateSelections();
    return true;
  }

  // Fills the selection with the items of the nodes that meet the window.
  void Search(const CRect& window, double resolution, Selection* sel)
  {
    if (!sel)
      return;
    sel->m_items.clear();
    sel->m_items.reserve(m_count);
    if (m_root)
      Visit(*m_root, window, resolution, sel->m_items, false);
    if (sel->m_owner != this) {
      if (sel->m_owner)
        sel->m_owner->UnregisterSelection(sel);
      Register(sel);
    }
    sel->m_items.shrink_to_fit();
    sel->m_valid = 1;
  }

  // Deletes every node and item; registered selections stay registered but become invalid. The
  // item count is kept.
  void Reset()
  {
    m_last = nullptr;
    m_root.reset();
    InvalidateSelections();
  }

  void InvalidateSelections()
  {
    for (Selection* sel : m_selections)
      sel->m_valid = 0;
  }
  void UnregisterSelection(Selection* sel)
  {
    for (auto it = m_selections.begin(); it != m_selections.end(); ++it) {
      if (*it == sel) {
        sel->m_valid = 0;
        sel->m_owner = nullptr;
        m_selections.erase(it);
        return;
      }
    }
  }
  void UnregisterSelections()
  {
    for (Selection* sel : m_selections) {
      sel->m_valid = 0;
      sel->m_owner = nullptr;
    }
    m_selections.clear();
  }

  bool IsEmpty() const { return !m_root; }
  std::uint32_t Count() const { return m_count; }
  // The root's rectangle; a default rectangle when the tree is empty.
  CRect RootRect() const { return m_root ? m_root->rect : CRect(); }
  std::size_t RegisteredSelections() const { return m_selections.size(); }

  // Removes (and deletes) every item for which pred(item) holds, keeping the order of the others;
  // empty nodes stay. Invalidates the selections when the tree has a root.
  template <class Pred> void RemoveItemsIf(Pred pred)
  {
    if (!m_root)
      return;
    RemoveFrom(*m_root, pred);
    InvalidateSelections();
  }

  // Removes (and deletes) the first item for which pred(item) holds among the items of the nodes
  // on the way an item of rectangle `rect` is filed down from the root, keeping the order of the
  // others; the walk of the nodes an item filed under `rect` can be in, not of the whole tree.
  // False when none of them matches. Invalidates the selections when an item was removed.
  template <class Pred> bool RemoveFiledItem(const CRect& rect, Pred pred)
  {
    for (Node* node = m_root.get(); node && rect.IsInside(node->rect); node = ChildOnTheWay(*node, rect))
      for (auto it = node->items.begin(); it != node->items.end(); ++it)
        if (pred(*it->item)) {
          delete it->item;
          node->items.erase(it);
          InvalidateSelections();
          return true;
        }
    return false;
  }

  // Calls fn(item) for every item, node by node. The items may be changed in place but not in
  // a way that moves their rectangles out of their nodes.
  template <class Fn> void ForEachItem(Fn fn)
  {
    if (m_root)
      ForEachIn(*m_root, fn);
  }

private:
  friend class CSelection<T, N>;

  // An item and the rectangle it was inserted under.
  struct Entry {
    T* item;
    CRect rect;
  };

  struct Node {
    explicit Node(const CRect& r) : rect(r) {}
    ~Node()
    {
      for (const Entry& e : items)
        delete e.item;
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    CRect rect;
    std::vector<Entry> items;
    std::unique_ptr<Node> children[4]; // north-west, north-east, south-east, south-west
    int childCount = 0;
    bool split = false;
  };

  void Register(Selection* sel)
  {
    sel->m_owner = this;
    m_selections.push_back(sel);
  }

  // Doubles the root toward east and south, then toward west and north, alternately. False when
  // the doubled root would not be finite, or would be no larger (far from the origin a width that
  // rounding has made 0 doubles to 0: growing would never end).
  bool Grow()
  {
    const CRect r = m_root->rect;
    const double w = r.Width(), h = r.Height();
    CRect grown = m_growWestNorth ? CRect(r.left - w, r.top + h, r.right, r.bottom)
                                  : CRect(r.left, r.top, r.right + w, r.bottom - h);
    if (!grown.IsFinite() || !std::isfinite(grown.Width()) || !std::isfinite(grown.Height()) ||
        !(grown.Width() > w) || !(grown.Height() > h))
      return false;
    auto root = std::make_unique<Node>(grown);
    root->children[m_growWestNorth ? 2 : 0] = std::move(m_root);
    root->childCount = 4;
    m_root = std::move(root);
    m_growWestNorth = !m_growWestNorth;
    m_last = nullptr; // the new root is not split

    return true;
  }

  // The node that files the item (null when the item is not inside `node`); every node above it
  // on the way down is split.
  static Node* InsertIntoNode(Node& node, T* item, const CRect& rect)
  {
    if (!rect.IsInside(node.rect))
      return nullptr;
    if (!node.split) {
      if (node.items.size() < static_cast<std::size_t>(N)) {
        node.items.push_back(Entry{item, rect});
        return &node;
      }
      std::vector<Entry> kept;
      kept.reserve(static_cast<std::size_t>(N));
      for (const Entry& held : node.items)
        if (!InsertIntoChild(node, held.item, held.rect))
          kept.push_back(held);
      node.items.swap(kept);
      node.split = true;
    }
    if (Node* child = InsertIntoChild(node, item, rect))
      return child;
    node.items.push_back(Entry{item, rect});
    return &node;
  }

  // The child of a split node into which an item of that rectangle goes (as InsertIntoChild
  // chooses it), or null.
  static Node* ChildOnTheWay(Node& node, const CRect& rect)
  {
    const CRect& r = node.rect;
    if (!node.split || r.Width() < 1 || r.Height() < 1)
      return nullptr;
    const bool west = rect.left < r.left + r.Width() / 2;
    const bool north = rect.top > r.top - r.Height() / 2;
    return node.children[north ? (west ? 0 : 1) : (west ? 3 : 2)].get();
  }

  // The node below `node` that files the item, or null when the item stays in `node`.
  static Node* InsertIntoChild(Node& node, T* item, const CRect& rect)
  {
    const CRect& r = node.rect;
    if (r.Width() < 1 || r.Height() < 1)
      return nullptr;
    const double cx = r.left + r.Width() / 2;
    const double cy = r.top - r.Height() / 2;
    const bool west = rect.left < cx;
    const bool north = rect.top > cy;
    const int quadrant = north ? (west ? 0 : 1) : (west ? 3 : 2);
    if (node.children[quadrant])
      return InsertIntoNode(*node.children[quadrant], item, rect);
    CRect q;
    switch (quadrant) {
    case 0:
      q = CRect(r.left, r.top, cx, cy);
      break;
    case 1:
      q = CRect(cx, r.top, r.right, cy);
      break;
    case 2:
      q = CRect(cx, cy, r.right, r.bottom);
      break;
    default:
      q = CRect(r.left, cy, cx, r.bottom);
      break;
    }
    // Far from the origin a centre line can round onto a side: a child that is no smaller than
    // its node would be divided again without end.
    if (!rect.IsInside(q) || !(q.Width() < r.Width()) || !(q.Height() < r.Height()))
      return nullptr;
    node.children[quadrant] = std::make_unique<Node>(q);
    node.childCount = 4;
    return InsertIntoNode(*node.children[quadrant], item, rect);
  }

  // Whether a node of this size is fine enough to show whole at the resolution.
  static bool Resolved(const CRect& r, double resolution)
  {
    return resolution == 0 || (r.Width() / resolution > 2 && r.Height() / resolution > 2);
  }

  static void Visit(const Node& node, const CRect& window, double resolution, std::vector<T*>& out, bool inside)
  {
    if (!inside) {
      if (node.rect.IsInside(window)) {
        inside = true;
      } else if (!node.rect.Meets(window)) {
        return;
      }
    }
    if (!Resolved(node.rect, resolution)) {
      if (!node.items.empty())
        out.push_back(node.items.front().item);
      return;
    }
    for (const Entry& e : node.items)
      out.push_back(e.item);
    for (const auto& child : node.children)
      if (child)
        Visit(*child, window, resolution, out, inside);
  }

  template <class Pred> static void RemoveFrom(Node& node, Pred& pred)
  {
    std::vector<Entry> kept;
    kept.reserve(node.items.capacity());
    for (const Entry& e : node.items) {
      if (pred(*e.item))
        delete e.item;
      else
        kept.push_back(e);
    }
    node.items.swap(kept);
    for (auto& child : node.children)
      if (child)
        RemoveFrom(*child, pred);
  }

  template <class Fn> static void ForEachIn(Node& node, Fn& fn)
  {
    for (const Entry& e : node.items)
      fn(*e.item);
    for (auto& child : node.children)
      if (child)
        ForEachIn(*child, fn);
  }

  static std::unique_ptr<Node> CloneNode(const Node& source)
  {
    auto node = std::make_unique<Node>(source.rect);
    for (const Entry& e : source.items)
      node->items.push_back(Entry{new T(*e.item), e.rect});
    for (int i = 0; i < 4; ++i)
      if (source.children[i])
        node->children[i] = CloneNode(*source.children[i]);
    node->childCount = source.childCount;
    node->split = source.split;
    return node;
  }

  void CopyFrom(const CQuadTree& other)
  {
    m_last = nullptr;
    if (other.m_root)
      m_root = CloneNode(*other.m_root);
    m_count = other.m_count;
    m_growWestNorth = other.m_growWestNorth;
  }

  std::unique_ptr<Node> m_root;
  std::uint32_t m_count = 0;
  bool m_growWestNorth = false;
  // The node that filed the last item, while the root has neither grown nor been reset since.
  Node* m_last = nullptr;
  std::list<Selection*> m_selections;
};

} // namespace yaqt
