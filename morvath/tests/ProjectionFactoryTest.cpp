#include "morvath/ProjectionFactory.h"
#include "morvath/ProjectionSystem.h"
#include "morvath/tests/TestSupport.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace jp_Calvoro;
using morvath_test::ScratchFolder;
using morvath_test::SourceCatalogue;

namespace {

int Sign(int v)
{
  return (v > 0) - (v < 0);
}

bool Has(const std::vector<CString>& list, const wchar_t* text)
{
  return std::find(list.begin(), list.end(), CString(text)) != list.end();
}

} // namespace

TEST(ProjectionFactory, NaturalOrderComparesDigitRunsByValue)
{
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int expected;
  };
  const std::vector<Case> cases = {
      {L"Zone 2", L"Zone 10", -1},
      {L"Zone 10", L"Zone 2", 1},
      {L"Zone 2", L"Zone 2", 0},
      {L"A1", L"AB", -1},
      {L"AB", L"A1", 1},
      {L"abc", L"abd", -1},
      {L"ab", L"abc", -1},
      {L"abc", L"ab", 1},
      {L"", L"", 0},
      {nullptr, L"a", -1},
      {L"a", nullptr, 1},
      {nullptr, nullptr, 0},
      {L"x02", L"x2", -1},
      {L"x2", L"x02", 1},
      {L"UTM 9 North", L"UTM 10 North", -1},
      {L"12345678", L"12345679", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sign(NaturalCompare(c.a, c.b)), c.expected)
        << (c.a ? std::string(c.a, c.a + wcslen(c.a)) : "null") << " / "
        << (c.b ? std::string(c.b, c.b + wcslen(c.b)) : "null");
}

TEST(ProjectionFactory, IsOneObjectAndAnswersExistenceQueries)
{
  EXPECT_EQ(&GetProjectionFactory(), &GetProjectionFactory());
  auto& f = SourceCatalogue();
  EXPECT_EQ(f.DoesProjectionExist(L"UTM32N"), 1);
  EXPECT_EQ(f.DoesProjectionExist(L"Atlantis"), 0);
  EXPECT_EQ(f.DoesDatumExist(L"ETRS89"), 1);
  EXPECT_EQ(f.IsUserDatum(L"ETRS89"), 0);
  EXPECT_EQ(f.IsUserProjection(L"UTM32N"), 0);
}

TEST(ProjectionFactory, DatumAndEllipsoidLists)
{
  auto& f = SourceCatalogue();
  EXPECT_EQ(f.GetDatumList(static_cast<std::vector<CString>*>(nullptr), nullptr), 0);
  std::vector<CString> names, ellipsoids, all;
  ASSERT_EQ(f.GetDatumList(&names, &ellipsoids), 1);
  ASSERT_EQ(names.size(), ellipsoids.size());
  EXPECT_TRUE(Has(names, L"WGS84"));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const CString& a, const CString& b) {
    return a.CompareNoCase(b.GetString()) < 0;
  }));
  ASSERT_EQ(f.GetEllipsoidList(&all), 1);
  EXPECT_EQ(all, ellipsoids);
}

TEST(ProjectionFactory, AvailableDatumsPerProjection)
{
  auto& f = SourceCatalogue();
  std::vector<CString> datums, ellipsoids;
  f.GetAvailableDatumsPerProjection(L"UTM32N", &datums, &ellipsoids); // every datum
  std::vector<CString> all;
  f.GetDatumList(&all, nullptr);
  EXPECT_EQ(datums, all);

  datums.clear();
  ellipsoids.clear();
  f.GetAvailableDatumsPerProjection(L"SnakeGrid", &datums, &ellipsoids); // lists none
  EXPECT_EQ(datums, std::vector<CString>{CString(L"WGS84")});
  EXPECT_EQ(ellipsoids, std::vector<CString>{CString(L"WGS84")});

  datums.clear();
  ellipsoids.clear();
  f.GetAvailableDatumsPerProjection(L"US-CA3", &datums, &ellipsoids);
  const std::vector<CString> expected = {L"NAD83(CORS96)", L"NAD83(2011)", L"NAD83(HARN)",
                                         L"NAD83(HARN)(NADCON)"};
  EXPECT_EQ(datums, expected);
  ASSERT_EQ(ellipsoids.size(), 3u); // the NADCON entries have no ellipsoid
  EXPECT_EQ(ellipsoids[0], CString(L"GRS80"));

  datums = {CString(L"untouched")};
  f.GetAvailableDatumsPerProjection(L"Atlantis", &datums, nullptr);
  f.GetAvailableDatumsPerProjection(L"", &datums, nullptr);
  EXPECT_EQ(datums.size(), 1u);
}

TEST(ProjectionFactory, ProjectionTreeGroupsRegionsAndNamesInNaturalOrder)
{
  auto& f = SourceCatalogue();
  std::vector<ProjectionTreeItem> tree;
  int selected = -2;
  std::vector<CString> list, names, datums, ellipsoids;
  ASSERT_EQ(f.BuildProjectionTree(L"UTM2N", tree, selected, &list, 0, &names, &datums, &ellipsoids), 1);
  ASSERT_GE(selected, 0);
  const ProjectionTreeItem& item = tree[static_cast<size_t>(selected)];
  EXPECT_EQ(item.text, CString(L"Zone 2"));
  const ProjectionTreeItem& group = tree[static_cast<size_t>(item.parent)];
  EXPECT_EQ(group.text, CString(L"UTM North"));
  EXPECT_EQ(tree[static_cast<size_t>(group.parent)].text, CString(L"Global"));
  EXPECT_EQ(list[static_cast<size_t>(item.data)], CString(L"UTM2N"));
  // Zone 2 comes before zone 10 under the same group.
  int zone2 = -1, zone10 = -1;
  for (size_t i = 0; i < tree.size(); ++i) {
    if (tree[i].parent == item.parent && tree[i].text == CString(L"Zone 2"))
      zone2 = static_cast<int>(i);
    if (tree[i].parent == item.parent && tree[i].text == CString(L"Zone 10"))
      zone10 = static_cast<int>(i);
  }
  EXPECT_LT(zone2, zone10);
  // A name without "-" ("Snake Grid") is a second-level node; without snake-grid data files in
  // the data folder it has no children.
  int snakeGroup = -1;
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i].text == CString(L"Snake Grid"))
      snakeGroup = static_cast<int>(i);
  ASSERT_GE(snakeGroup, 0);
  EXPECT_EQ(tree[static_cast<size_t>(tree[static_cast<size_t>(snakeGroup)].parent)].parent, -1);
  EXPECT_TRUE(std::none_of(tree.begin(), tree.end(),
                           [&](const ProjectionTreeItem& t) { return t.parent == snakeGroup; }));
  EXPECT_EQ(names.size(), list.size());
  EXPECT_EQ(datums.size(), list.size());
  EXPECT_EQ(ellipsoids.size(), list.size());

  std::vector<CString> withDatums;
  ASSERT_EQ(f.BuildProjectionTree(nullptr, tree, selected, &withDatums, 1, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(selected, -1);
  EXPECT_TRUE(Has(withDatums, L"UK-NationalGrid>OSGB36>Airy1830"));
}

TEST(ProjectionFactory, UserDatumsAndProjectionsAreStoredInTheUserFolder)
{
  ScratchFolder folder("usercatalogue");
  for (const char* file : {"Ellipsoids.txt", "Datums.txt", "Projections.txt"})
    std::filesystem::copy_file(std::filesystem::path(MORVATH_COORDSYS_DIR) / file, folder.Path() / file);
  auto& f = GetProjectionFactory();
  f.SetXmlPath(folder.W().c_str());
  const double shifts[3] = {1, 2, 3}, rotations[3] = {0, 0, 0};
  double scale = 0.5;
  EXPECT_EQ(f.AddDatum(L"NotListed", shifts, rotations, scale, L"GRS80", L"note"), 0);
  EXPECT_EQ(f.AddDatum(L"ED50", shifts, rotations, scale, L"International1924", L"site shift"), 1);
  EXPECT_EQ(f.IsUserDatum(L"ED50"), 1);
  const double tm[5] = {0, 15, 0.9999, 500000, 0};
  EXPECT_EQ(f.AddProjection(L"SITE-TM", L"Europe", L"TransverseMercator", 5, tm, L"ED50", L"site grid"), 1);
  EXPECT_EQ(f.IsUserProjection(L"SITE-TM"), 1);
  EXPECT_EQ(f.AddProjection(L"Bad|Name", L"", L"TransverseMercator", 5, tm, L"ED50", L""), 0);
  EXPECT_EQ(f.AddProjection(L"NoMethod", L"", L"Unknown", 0, nullptr, L"ED50", L""), 0);

  // A fresh load finds the stored entries, and the user projection converts.
  f.SetXmlPath(folder.W().c_str());
  EXPECT_EQ(f.IsUserDatum(L"ED50"), 1);
  EXPECT_EQ(f.IsUserProjection(L"SITE-TM"), 1);
  CProjectionSystem site(L"SITE-TM", L"ED50");
  ASSERT_TRUE(site.IsValid());
  EXPECT_EQ(site.OriginEast(), 500000.0);
  CString name;
  double s[3], r[3], sc = 0;
  ASSERT_EQ(site.GetDatum(name, s, r, sc, nullptr), 1);
  EXPECT_EQ(s[2], 3.0);
  EXPECT_EQ(sc, 0.5);
  SourceCatalogue();
}

TEST(ProjectionFactory, StringArrayFormsFillTheCallersArrays)
{
  auto& f = SourceCatalogue();
  CStringArray names, ellipsoids;
  EXPECT_EQ(f.GetDatumList(static_cast<CStringArray*>(nullptr), &ellipsoids), 0);
  EXPECT_EQ(ellipsoids.GetSize(), 0);
  names.Add(CString(L"stale"));
  ASSERT_EQ(f.GetDatumList(&names, &ellipsoids), 1);
  ASSERT_EQ(names.GetSize(), ellipsoids.GetSize());
  EXPECT_NE(names[0], CString(L"stale"));
  CStringArray datums;
  f.GetAvailableDatumsPerProjection(L"BELGIUM-LB72", &datums, nullptr);
  ASSERT_EQ(datums.GetSize(), 1);
  EXPECT_EQ(datums[0], CString(L"BD72"));
}

TEST(ProjectionFactory, EmptyPathUsesTheExecutableFoldersCatalogue)
{
  // The build copies the catalogue beside the binaries, where the test program runs too.
  const std::filesystem::path exeFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  ASSERT_TRUE(std::filesystem::exists(exeFolder / "CoordSys" / "Datums.txt"));
  const std::wstring previous = _halvexExePath();
  _setHalvexExePath(exeFolder.wstring().c_str());
  auto& f = GetProjectionFactory();
  ASSERT_EQ(f.SetXmlPath(L""), 1);
  EXPECT_STREQ(f.GetXmlPath(), L"");
  EXPECT_EQ(f.DoesProjectionExist(L"UTM32N"), 1);
  _setHalvexExePath(previous.c_str());
  SourceCatalogue();
}
