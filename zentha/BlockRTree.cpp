/*
 * Stores integer rectangles with an int each and finds those that overlap a query. Insert descends
 * from the root to a leaf along the branches that grow least. A node that overflows is split, and
 * the new sibling is handed back up to the parent, which may split in turn; when the root itself
 * splits, the tree gains a level. Search descends only into branches whose rectangle overlaps the
 * query, so each branch rectangle must cover everything below it.
 */
#include "zentha/BlockRTree.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qelv_util {

namespace {

BlockRect Combine(const BlockRect& a, const BlockRect& b)
{
  BlockRect r;
  for (int d = 0; d < 2; ++d) {
    r.min[d] = std::min(a.min[d], b.min[d]);
    r.max[d] = std::max(a.max[d], b.max[d]);
  }
  return r;
}

bool Overlap(const BlockRect& a, const BlockRect& b)
{
  for (int d = 0; d < 2; ++d) {
    // Strict comparison makes shared edges count: 0..3 and 3..5 overlap, 0..3 and 4..5 do not.
    if (a.min[d] > b.max[d] || b.min[d] > a.max[d])
      return false;
  }
  return true;
}

// Area of the bounding circle, in single precision.
float Measure(const BlockRect& r)
{
  float sum = 0.0f;
  for (int d = 0; d < 2; ++d) {
    // Converted before subtracting, since the difference of two far-apart ints could overflow.
    // Corners (0,0) and (3,1) give halves 1.5 and 0.5, so an area of about 7.85; a single cell
    // measures 0.
    const float half = (static_cast<float>(r.max[d]) - static_cast<float>(r.min[d])) * 0.5f;
    sum += half * half;
  }
  return 3.1415927f * sum;
}

} // namespace

BlockRTree::BlockRTree() : m_root(std::make_unique<Node>()) {}

BlockRTree::~BlockRTree() = default;

void BlockRTree::RemoveAll()
{
  m_root = std::make_unique<Node>();
}

int BlockRTree::Height() const
{
  return m_root->level + 1;
}

void BlockRTree::Insert(const BlockRect& rect, int data)
{
  Branch entry;
  entry.rect = rect;
  entry.data = data;
  std::unique_ptr<Node> sibling = InsertInto(*m_root, std::move(entry), 0);
  if (!sibling)
    return;
  // The root split: grow a new root over the two halves.
  auto root = std::make_unique<Node>();
  // Levels count up from the leaves at 0, so growing at the top leaves the existing nodes' levels
  // valid and all leaves at equal depth.
  root->level = m_root->level + 1;
  Branch left;
  // The cover must be taken before m_root is moved into the branch on the next line.
  left.rect = NodeCover(*m_root);
  left.child = std::move(m_root);
  Branch right;
  right.rect = NodeCover(*sibling);
  right.child = std::move(sibling);
  AddBranch(*root, std::move(left));
  AddBranch(*root, std::move(right));
  m_root = std::move(root);
}

// Returns the new sibling when `node` had to split, which the caller must link in, or null when
// everything fitted.
std::unique_ptr<BlockRTree::Node> BlockRTree::InsertInto(Node& node, Branch&& entry, int level)
{
  if (node.level == level)
    return AddBranch(node, std::move(entry));
  const int i = ChooseBranch(node, entry.rect);
  const BlockRect rect = entry.rect;
  std::unique_ptr<Node> split = InsertInto(*node.branch[i].child, std::move(entry), level);
  if (!split) {
    // The child only gained this entry, so widening the old rectangle is enough.
    node.branch[i].rect = Combine(rect, node.branch[i].rect);
    return nullptr;
  }
  // The split moved branches out of the child, so its cover is rebuilt and may shrink.
  node.branch[i].rect = NodeCover(*node.branch[i].child);
  Branch extra;
  extra.rect = NodeCover(*split);
  extra.child = std::move(split);
  return AddBranch(node, std::move(extra));
}

std::unique_ptr<BlockRTree::Node> BlockRTree::AddBranch(Node& node, Branch&& entry)
{
  if (node.count < kMaxBranches) {
    node.branch[node.count++] = std::move(entry);
    return nullptr;
  }
  return Split(node, std::move(entry));
}

int BlockRTree::ChooseBranch(const Node& node, const BlockRect& rect)
{
  int best = 0;
  float bestGrowth = 0.0f;
  float bestArea = 0.0f;
  for (int i = 0; i < node.count; ++i) {
    const float area = Measure(node.branch[i].rect);
    const float growth = Measure(Combine(rect, node.branch[i].rect)) - area;
    // Equal growth goes to the smaller area: a rectangle lying inside several branches grows each
    // by 0 and takes the tightest.
    if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
      best = i;
      bestGrowth = growth;
      bestArea = area;
    }
  }
  return best;
}

BlockRect BlockRTree::NodeCover(const Node& node)
{
  // Needs at least one branch; an empty root is never passed here.
  BlockRect cover = node.branch[0].rect;
  for (int i = 1; i < node.count; ++i)
    cover = Combine(cover, node.branch[i].rect);
  return cover;
}

// Quadratic split of a full node and one more branch into the node and a new sibling.
std::unique_ptr<BlockRTree::Node> BlockRTree::Split(Node& node, Branch&& extra)
{
  constexpr int kTotal = kMaxBranches + 1;
  Branch all[kTotal];
  for (int i = 0; i < kMaxBranches; ++i)
    all[i] = std::move(node.branch[i]);
  all[kMaxBranches] = std::move(extra);

  // Seeds: the pair that would waste the most space together.
  int seed0 = 0;
  int seed1 = 1;
  // Waste can be negative, as two identical rectangles give minus their area, so the start lies
  // below any possible value.
  float worst = -1e38f;
  for (int a = 0; a < kTotal - 1; ++a) {
    for (int b = a + 1; b < kTotal; ++b) {
      const float waste =
          Measure(Combine(all[a].rect, all[b].rect)) - Measure(all[a].rect) - Measure(all[b].rect);
      if (waste > worst) {
        worst = waste;
        seed0 = a;
        seed1 = b;
      }
    }
  }
  int group[kTotal];
  std::fill(group, group + kTotal, -1);
  int count[2] = {1, 1};
  BlockRect cover[2] = {all[seed0].rect, all[seed1].rect};
  group[seed0] = 0;
  group[seed1] = 1;
  int assigned = 2;

  // With 9 branches and a minimum of 4, the loop stops once a group holds 5; the other then takes
  // what is left, so a split always yields 5 and 4.
  while (assigned < kTotal && count[0] < kTotal - kMinBranches && count[1] < kTotal - kMinBranches) {
    int pick = -1;
    int pickGroup = 0;
    // Differences are never negative, so the first unassigned branch always beats -1 and `pick` is
    // valid after the scan.
    float biggestDiff = -1.0f;
    for (int i = 0; i < kTotal; ++i) {
      if (group[i] >= 0)
        continue;
      const float g0 = Measure(Combine(all[i].rect, cover[0])) - Measure(cover[0]);
      const float g1 = Measure(Combine(all[i].rect, cover[1])) - Measure(cover[1]);
      const float diff = std::fabs(g1 - g0);
      if (diff > biggestDiff) {
        biggestDiff = diff;
        pick = i;
        if (g0 < g1)
          pickGroup = 0;
        else if (g1 < g0)
          pickGroup = 1;
        else
          pickGroup = count[0] <= count[1] ? 0 : 1;
      }
    }
    group[pick] = pickGroup;
    cover[pickGroup] = Combine(cover[pickGroup], all[pick].rect);
    ++count[pickGroup];
    ++assigned;
  }
  // The rest goes to the group that would otherwise stay below the minimum fill.
  if (assigned < kTotal) {
    const int rest = count[0] >= kTotal - kMinBranches ? 1 : 0;
    for (int i = 0; i < kTotal; ++i) {
      if (group[i] < 0)
        group[i] = rest;
    }
  }

  auto sibling = std::make_unique<Node>();
  sibling->level = node.level;
  // The branches now sit in `all`, so the node is refilled from slot 0.
  node.count = 0;
  for (int i = 0; i < kTotal; ++i) {
    Node& target = group[i] == 0 ? node : *sibling;
    target.branch[target.count++] = std::move(all[i]);
  }
  return sibling;
}

void BlockRTree::Search(const BlockRect& query, std::vector<int>& out) const
{
  SearchNode(*m_root, query, out);
}

void BlockRTree::SearchNode(const Node& node, const BlockRect& query, std::vector<int>& out)
{
  for (int i = 0; i < node.count; ++i) {
    if (!Overlap(node.branch[i].rect, query))
      continue;
    if (node.level > 0)
      SearchNode(*node.branch[i].child, query, out);
    else
      out.push_back(node.branch[i].data);
  }
}

} // namespace qelv_util
