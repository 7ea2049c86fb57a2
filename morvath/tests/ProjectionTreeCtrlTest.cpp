/*
 * Fills a real MFC tree control from the projection catalogue and checks the result against the
 * node list the same catalogue builds without a control. The fixture makes a parent window and a
 * tree for each test, and its helpers read the items back through the tree's own handles. An
 * item's data is either a marker for grouping items or an index into the string arrays filled by
 * the same call, so the tests follow that index to tie a node to its projection. Where snake-grid
 * files matter, the data folder has to be redirected before the tree is filled.
 */
#include "morvath/ProjectionFactory.h"
#include "morvath/tests/TestSupport.h"
#include "platform/mfc/Afx.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace jp_Calvoro;
using morvath_test::ScratchFolder;
using morvath_test::SourceCatalogue;

namespace {

// Item data of an item that stands for no projection. As an unsigned value it is the largest
// possible, so it can never pass as an array index.
constexpr DWORD_PTR kGroup = static_cast<DWORD_PTR>(-1);

// Points the machine-control data folder (where snake-grid data files are looked for) at a
// scratch folder while it lives.
class DataFolder {
public:
  // The old path is read while the members are initialised, before the body replaces it.
  explicit DataFolder(const std::string& name) : m_folder(name), m_previous(_halvexOrvanPath())
  {
    _setHalvexOrvanPath(m_folder.W().c_str());
  }
  // The body runs before the members are destroyed, so the old path is back in force before
  // m_folder goes.
  ~DataFolder() { _setHalvexOrvanPath(m_previous.c_str()); }
  const std::filesystem::path& Path() const { return m_folder.Path(); }
  std::wstring W() const { return m_folder.W(); }

private:
  ScratchFolder m_folder;
  std::wstring m_previous;
};

// A hidden parent window holding a real tree control.
class ProjectionTreeCtrl : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"projections", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr));
    ASSERT_TRUE(m_tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 300, 400),
                              &m_parent, 1001));
  }
  void TearDown() override
  {
    // The child goes first, since destroying the parent would destroy the tree's window along with
    // it.
    m_tree.DestroyWindow();
    m_parent.DestroyWindow();
  }

  std::vector<HTREEITEM> Children(HTREEITEM parent) const
  {
    std::vector<HTREEITEM> items;
    // A null parent stands for the top level, where the walk starts at the first root item.
    for (HTREEITEM h = parent ? m_tree.GetChildItem(parent) : m_tree.GetRootItem(); h;
         h = m_tree.GetNextSiblingItem(h))
      items.push_back(h);
    return items;
  }

  // Looks at direct children only and returns the first whose text is equal, case included, or
  // null. A null parent searches the regions.
  HTREEITEM Find(HTREEITEM parent, const wchar_t* text) const
  {
    for (HTREEITEM h : Children(parent))
      if (m_tree.GetItemText(h) == CString(text))
        return h;
    return nullptr;
  }

  // Walks the control depth first and compares every item with the node list of the same
  // catalogue: same texts, same parents, same item data, same order.
  void ExpectMatches(const std::vector<ProjectionTreeItem>& nodes)
  {
    // Counts the items visited. A node whose parent index is never reached leaves the count short
    // of the list's size.
    size_t next = 0;
    Walk(nullptr, -1, nodes, next);
    EXPECT_EQ(next, nodes.size());
    EXPECT_EQ(m_tree.GetCount(), static_cast<UINT>(nodes.size()));
  }

  void Walk(HTREEITEM parent, int parentNode, const std::vector<ProjectionTreeItem>& nodes, size_t& next)
  {
    // Children of one parent appear in node order; a child's own subtree follows it in the list.
    std::vector<size_t> expected;
    // With parents {-1, 0, 1, 1}, parentNode 1 gives the indices 2 and 3, and -1 gives index 0.
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].parent == parentNode)
        expected.push_back(i);
    const std::vector<HTREEITEM> items = Children(parent);
    // Stops before expected[k] could run past its end. The assertion leaves this call only, so the
    // callers go on with the siblings.
    ASSERT_EQ(items.size(), expected.size()) << "children of node " << parentNode;
    for (size_t k = 0; k < items.size(); ++k) {
      const ProjectionTreeItem& node = nodes[expected[k]];
      EXPECT_EQ(m_tree.GetItemText(items[k]), node.text);
      // Going through INT_PTR keeps the sign, so a node value of -1 compares equal to kGroup in a
      // 64-bit build too.
      EXPECT_EQ(m_tree.GetItemData(items[k]), static_cast<DWORD_PTR>(static_cast<INT_PTR>(node.data)));
      ++next;
      Walk(items[k], static_cast<int>(expected[k]), nodes, next);
    }
  }

  CWnd m_parent;
  CTreeCtrl m_tree;
};

TEST_F(ProjectionTreeCtrl, FillsRegionsGroupsAndVariantsWithRecordIndices)
{
  // An empty folder, so the snake grid group gets no file items whatever the machine's real data
  // folder holds.
  DataFolder noGrids("nogrids");
  auto& f = SourceCatalogue();
  CStringArray list, names, datums, ellipsoids;
  HTREEITEM selected = nullptr;
  ASSERT_EQ(f.GetProjectionTree(&m_tree, L"UTM2N", &list, selected, 0, &names, &datums, &ellipsoids), 1);

  std::vector<ProjectionTreeItem> nodes;
  int selectedNode = -1;
  std::vector<CString> ids;
  ASSERT_EQ(f.BuildProjectionTree(L"UTM2N", nodes, selectedNode, &ids, 0, nullptr, nullptr, nullptr), 1);
  ExpectMatches(nodes);

  // The current projection's node is handed back, at region > group > variant.
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(m_tree.GetItemText(selected), CString(L"Zone 2"));
  const HTREEITEM group = m_tree.GetParentItem(selected);
  EXPECT_EQ(m_tree.GetItemText(group), CString(L"UTM North"));
  EXPECT_EQ(m_tree.GetItemData(group), kGroup);
  EXPECT_EQ(m_tree.GetItemText(m_tree.GetParentItem(group)), CString(L"Global"));
  // Read as signed, so a grouping item's data shows up as -1 and fails the range check before it
  // is used as an index.
  const auto index = static_cast<INT_PTR>(m_tree.GetItemData(selected));
  ASSERT_GE(index, 0);
  ASSERT_LT(index, list.GetSize());
  EXPECT_EQ(list[index], CString(L"UTM2N"));
  EXPECT_EQ(names[index], CString(L"UTM North-Zone 2"));

  // Every projection node names its catalogue entry: a variant is the name after the first "-",
  // its group the part before it; a group without variants is the whole name.
  ASSERT_EQ(names.GetSize(), list.GetSize());
  // The four arrays run in parallel: one index must serve for identifier, name, datum and
  // ellipsoid.
  ASSERT_EQ(datums.GetSize(), list.GetSize());
  ASSERT_EQ(ellipsoids.GetSize(), list.GetSize());
  std::set<INT_PTR> indices;
  for (HTREEITEM region : Children(nullptr)) {
    EXPECT_EQ(m_tree.GetItemData(region), kGroup);
    for (HTREEITEM g : Children(region)) {
      const CString groupText = m_tree.GetItemText(g);
      if (groupText.Find(L"Snake") >= 0)
        continue; // its children are data files, not name variants
      const auto variants = Children(g);
      if (variants.empty()) {
        ASSERT_NE(m_tree.GetItemData(g), kGroup) << groupText.GetString();
        EXPECT_EQ(names[static_cast<INT_PTR>(m_tree.GetItemData(g))], groupText);
        indices.insert(static_cast<INT_PTR>(m_tree.GetItemData(g)));
      }
      for (HTREEITEM v : variants) {
        const auto i = static_cast<INT_PTR>(m_tree.GetItemData(v));
        ASSERT_GE(i, 0);
        // Joins the two levels again: "UTM North" and "Zone 2" must give "UTM North-Zone 2".
        EXPECT_EQ(names[i], groupText + L"-" + m_tree.GetItemText(v));
        EXPECT_FALSE(m_tree.ItemHasChildren(v));
        indices.insert(i);
      }
    }
  }
  // Every projection but the snake grid (no data files here) has its own node.
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    if (!indices.count(i)) {
      EXPECT_NE(names[i].Find(L"Snake"), -1) << names[i].GetString();
    }
  }
  // The set counts an index once however often it occurs, so a list of 10 needs at least 9
  // different indices; the one allowed gap is the snake grid.
  EXPECT_GE(indices.size() + 1, static_cast<size_t>(list.GetSize()));
  EXPECT_EQ(CString(ids[static_cast<size_t>(index)]), list[index]);
}

TEST_F(ProjectionTreeCtrl, RefillReplacesTheItemsAndClearsTheSelection)
{
  auto& f = SourceCatalogue();
  CStringArray list;
  HTREEITEM selected = nullptr;
  ASSERT_EQ(f.GetProjectionTree(&m_tree, L"UTM2N", &list, selected, 0, nullptr, nullptr, nullptr), 1);
  const UINT count = m_tree.GetCount();
  // This entry has no '>', so the loop below fails if the second call leaves old entries in the
  // list.
  list.Add(CString(L"stale"));
  ASSERT_EQ(f.GetProjectionTree(&m_tree, L"NoSuchProjection", &list, selected, 1, nullptr, nullptr, nullptr),
            1);
  // Items added to the old ones would raise the count; listing datums must not change it either.
  EXPECT_EQ(m_tree.GetCount(), count) << "the old items are deleted first";
  EXPECT_EQ(selected, nullptr) << "no item for an unknown current projection";
  // With datums the list holds identifier>datum>ellipsoid entries only.
  ASSERT_GT(list.GetSize(), 0);
  bool found = false;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    EXPECT_NE(list[i].Find(L'>'), -1) << list[i].GetString();
    found = found || list[i] == CString(L"UK-NationalGrid>OSGB36>Airy1830");
  }
  EXPECT_TRUE(found);
}

TEST_F(ProjectionTreeCtrl, SnakeGridGroupListsDataFilesAndSelectsTheOneInUse)
{
  DataFolder data("snakegrid");
  // The mixed-case extensions check that both spellings are taken, while the .txt file must be
  // left out.
  for (const char* file : {"SiteA.dat", "SiteB.DAT", "notes.txt"})
    std::ofstream(data.Path() / file) << "x";
  auto& f = SourceCatalogue();
  const CString previousGrid = f.GetSnakeGridDataFile();
  f.SetSnakeGridDataFile(CString((data.W() + L"/SiteB.DAT").c_str()));

  CStringArray list;
  HTREEITEM selected = nullptr;
  // No current projection is named, so the selection expected below has to come from the data file
  // in use.
  const int result = f.GetProjectionTree(&m_tree, nullptr, &list, selected, 0, nullptr, nullptr, nullptr);
  // Put back before the result is asserted: a fatal assertion returns at once and would leave the
  // catalogue with this test's file.
  f.SetSnakeGridDataFile(previousGrid);
  ASSERT_EQ(result, 1);

  HTREEITEM snake = nullptr;
  for (HTREEITEM region : Children(nullptr))
    if (!snake)
      snake = Find(region, L"Snake Grid");
  ASSERT_NE(snake, nullptr);
  EXPECT_EQ(m_tree.GetItemData(snake), kGroup);
  const auto files = Children(snake);
  ASSERT_EQ(files.size(), 2u) << "only the data files";
  const DWORD_PTR index = m_tree.GetItemData(files[0]);
  // The unsigned comparison also rejects kGroup, so a file item must carry a real projection
  // index.
  ASSERT_LT(index, static_cast<DWORD_PTR>(list.GetSize()));
  EXPECT_EQ(m_tree.GetItemData(files[1]), index) << "every file names the same projection";
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(m_tree.GetItemText(selected), CString(L"SiteB.DAT"));
  EXPECT_EQ(m_tree.GetParentItem(selected), snake);
}

} // namespace
