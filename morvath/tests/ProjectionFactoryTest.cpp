/*
 * Checks the projection factory in two ways: what it answers about the shipped catalogue, and what
 * it keeps of datums and projections a user adds. GetProjectionFactory() hands out a single
 * object, so the loaded catalogue is state that passes from one test to the next. Tests that add
 * entries therefore build a PrivateCatalogue first, which points the factory at a scratch copy,
 * and its destructor calls SourceCatalogue() again. Their usual path is add, Reload(), then read
 * back through CProjectionSystem, so that the values come from the stored files and not from
 * memory. Conversions take and give latitude or north first, then longitude or east, then height.
 */
#include "morvath/CoordSystem.h"
#include "morvath/ProjectionFactory.h"
#include "morvath/ProjectionSystem.h"
#include "morvath/geodetic/CsCatalogue.h"
#include "morvath/tests/TestSupport.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace jp_Calvoro;
using morvath_test::ScratchFolder;
using morvath_test::SourceCatalogue;

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tables need not depend on how large a number
// NaturalCompare returns.
int Sign(int v)
{
  // Both comparisons count as 0 or 1: 7 gives 1 - 0 = 1, -7 gives 0 - 1 = -1, and 0 gives 0.
  return (v > 0) - (v < 0);
}

// A plain linear search, so the list may be in any order and hold further entries.
bool Has(const std::vector<CString>& list, const wchar_t* text)
{
  return std::find(list.begin(), list.end(), CString(text)) != list.end();
}

} // namespace

TEST(ProjectionFactory, NaturalOrderComparesDigitRunsByValue)
{
  // A null text is a valid operand here: it sorts before "a" and equals another null.
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int expected;
  };
  // "Zone 2" and "Zone 10" agree up to the digits, then 2 < 10 decides; by single characters '1' <
  // '2' would put zone 10 first. When the values are equal, as in "x02" and "x2", the text with
  // the leading zero comes first, so different spellings never compare as equal here. Several
  // pairs appear both ways round to check that the sign flips.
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
  // The message tests for null before wcslen, which must not be given a null pointer. Narrowing
  // character by character is enough for the ASCII texts of the table.
  for (const Case& c : cases)
    EXPECT_EQ(Sign(NaturalCompare(c.a, c.b)), c.expected)
        << (c.a ? std::string(c.a, c.a + wcslen(c.a)) : "null") << " / "
        << (c.b ? std::string(c.b, c.b + wcslen(c.b)) : "null");
}

TEST(ProjectionFactory, IsOneObjectAndAnswersExistenceQueries)
{
  // Later tests depend on this identity: they keep a reference to the factory across Reload() and
  // expect it to show the newly read catalogue.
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
  // The cast picks the overload for std::vector; a bare nullptr would fit the CStringArray form
  // just as well and not compile. Without a list for the names the answer is 0.
  EXPECT_EQ(f.GetDatumList(static_cast<std::vector<CString>*>(nullptr), nullptr), 0);
  std::vector<CString> names, ellipsoids, all;
  ASSERT_EQ(f.GetDatumList(&names, &ellipsoids), 1);
  // The two lists run in parallel: ellipsoids[i] belongs to names[i].
  ASSERT_EQ(names.size(), ellipsoids.size());
  EXPECT_TRUE(Has(names, L"WGS84"));
  // The order ignores case, so a test using a plain character comparison could fail on names in
  // mixed case.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const CString& a, const CString& b) {
    return a.CompareNoCase(b.GetString()) < 0;
  }));
  // The ellipsoid list equals the one filled beside the datum names, element for element. It thus
  // has one entry per datum and repeats an ellipsoid that several datums share.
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

  // Emptied before the next call, so the expected lists hold whether the call appends or replaces.
  datums.clear();
  ellipsoids.clear();
  f.GetAvailableDatumsPerProjection(L"SnakeGrid", &datums, &ellipsoids); // lists none
  // A projection that names no datum yields WGS84 on its own ellipsoid, not an empty list.
  EXPECT_EQ(datums, std::vector<CString>{CString(L"WGS84")});
  EXPECT_EQ(ellipsoids, std::vector<CString>{CString(L"WGS84")});

  datums.clear();
  ellipsoids.clear();
  f.GetAvailableDatumsPerProjection(L"US-CA3", &datums, &ellipsoids);
  const std::vector<CString> expected = {L"NAD83(CORS96)", L"NAD83(2011)", L"NAD83(HARN)",
                                         L"NAD83(HARN)(NADCON)"};
  EXPECT_EQ(datums, expected);
  // Four datums but three ellipsoids: unlike the lists of GetDatumList, these two are not
  // parallel, and an index into one must not be used for the other.
  ASSERT_EQ(ellipsoids.size(), 3u); // the NADCON entries have no ellipsoid
  EXPECT_EQ(ellipsoids[0], CString(L"GRS80"));

  // The marker entry shows that neither an unknown nor an empty projection name clears the
  // caller's list or adds to it.
  datums = {CString(L"untouched")};
  f.GetAvailableDatumsPerProjection(L"Atlantis", &datums, nullptr);
  f.GetAvailableDatumsPerProjection(L"", &datums, nullptr);
  EXPECT_EQ(datums.size(), 1u);
}

TEST(ProjectionFactory, ProjectionTreeGroupsRegionsAndNamesInNaturalOrder)
{
  auto& f = SourceCatalogue();
  std::vector<ProjectionTreeItem> tree;
  // -2 is neither an index nor the -1 that means no selection, so a call that left the variable
  // alone would be noticed.
  int selected = -2;
  std::vector<CString> list, names, datums, ellipsoids;
  ASSERT_EQ(f.BuildProjectionTree(L"UTM2N", tree, selected, &list, 0, &names, &datums, &ellipsoids), 1);
  // Has to stop the test on failure, because the value is used as an index next; a negative one
  // would become a huge size_t.
  ASSERT_GE(selected, 0);
  // Nodes refer to each other by index: parent is a position in tree, data a position in list.
  // From "Zone 2" the parents lead to "UTM North" and then "Global", while list[item.data] gives
  // the id "UTM2N".
  const ProjectionTreeItem& item = tree[static_cast<size_t>(selected)];
  EXPECT_EQ(item.text, CString(L"Zone 2"));
  const ProjectionTreeItem& group = tree[static_cast<size_t>(item.parent)];
  EXPECT_EQ(group.text, CString(L"UTM North"));
  EXPECT_EQ(tree[static_cast<size_t>(group.parent)].text, CString(L"Global"));
  EXPECT_EQ(list[static_cast<size_t>(item.data)], CString(L"UTM2N"));
  // Zone 2 comes before zone 10 under the same group.
  int zone2 = -1, zone10 = -1;
  // Matching the parent as well as the text matters, since the same zone names can occur under
  // another group.
  for (size_t i = 0; i < tree.size(); ++i) {
    if (tree[i].parent == item.parent && tree[i].text == CString(L"Zone 2"))
      zone2 = static_cast<int>(i);
    if (tree[i].parent == item.parent && tree[i].text == CString(L"Zone 10"))
      zone10 = static_cast<int>(i);
  }
  // The selected node is itself the "Zone 2" match, so zone2 is at least 0. A "Zone 10" that was
  // not found stays at -1 and fails the comparison.
  EXPECT_LT(zone2, zone10);
  // A name without "-" ("Snake Grid") is a second-level node; without snake-grid data files in
  // the data folder it has no children.
  int snakeGroup = -1;
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i].text == CString(L"Snake Grid"))
      snakeGroup = static_cast<int>(i);
  ASSERT_GE(snakeGroup, 0);
  // The parent of "Snake Grid" is a top-level node, and those have -1 as their parent.
  EXPECT_EQ(tree[static_cast<size_t>(tree[static_cast<size_t>(snakeGroup)].parent)].parent, -1);
  EXPECT_TRUE(std::none_of(tree.begin(), tree.end(),
                           [&](const ProjectionTreeItem& t) { return t.parent == snakeGroup; }));
  // The optional lists are parallel to the id list, so the index in a node's data serves for them
  // too.
  EXPECT_EQ(names.size(), list.size());
  EXPECT_EQ(datums.size(), list.size());
  EXPECT_EQ(ellipsoids.size(), list.size());

  std::vector<CString> withDatums;
  // With 1 instead of 0 the ids carry their datum and ellipsoid, joined by ">". A null name
  // selects nothing, which is reported as -1.
  ASSERT_EQ(f.BuildProjectionTree(nullptr, tree, selected, &withDatums, 1, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(selected, -1);
  EXPECT_TRUE(Has(withDatums, L"UK-NationalGrid>OSGB36>Airy1830"));
}

// A private copy of the shipped catalogue, so that user entries land in a folder of this test.
class PrivateCatalogue {
public:
  // The files must be in place before Reload() reads the folder. copy_file throws if a source is
  // missing or the target already exists, so the folder has to start without these files.
  explicit PrivateCatalogue(const std::string& name) : m_folder(name)
  {
    for (const char* file : {"Ellipsoids.txt", "Datums.txt", "Projections.txt"})
      std::filesystem::copy_file(std::filesystem::path(MORVATH_COORDSYS_DIR) / file, m_folder.Path() / file);
    Reload();
  }
  // The factory outlives this object. The destructor body runs before m_folder is destroyed, so
  // the factory is turned away from the folder while that still exists.
  ~PrivateCatalogue() { SourceCatalogue(); }
  // Reads the catalogue again from the folder, as a restarted program does.
  ProjectionFactory& Reload()
  {
    auto& f = GetProjectionFactory();
    // Setting the path that is already set must still read the files again; the checks after
    // Reload() rest on that. The factory object stays the same, so references to it remain valid.
    f.SetXmlPath(m_folder.W().c_str());
    return f;
  }
  // Lets a test edit the catalogue files itself and then call Reload().
  const std::filesystem::path& Path() const { return m_folder.Path(); }

private:
  ScratchFolder m_folder;
};

TEST(ProjectionFactory, UserDatumsAndProjectionsAreStoredInTheUserFolder)
{
  PrivateCatalogue catalogue("usercatalogue");
  auto& f = GetProjectionFactory();
  const double shifts[3] = {1, 2, 3}, rotations[3] = {0, 0, 0};
  double scale = 1.0000005; // a factor: 0.5 ppm
  // A new name becomes a user datum; a catalogue datum's name stays refused.
  EXPECT_EQ(f.AddDatum(L"SITE-DATUM", shifts, rotations, scale, L"International1924", L"site shift"), 1);
  EXPECT_EQ(f.IsUserDatum(L"SITE-DATUM"), 1);
  EXPECT_EQ(f.AddDatum(L"ED50", shifts, rotations, scale, L"International1924", L"redefined"), 0);
  EXPECT_EQ(f.IsUserDatum(L"ED50"), 0);
  // For "TransverseMercator" the order is origin latitude, central meridian, scale, false easting,
  // false northing, with angles in degrees. The custom type "TMERC" further down takes radians and
  // begins with the central meridian.
  const double tm[5] = {0, 15, 0.9999, 500000, 0};
  EXPECT_EQ(f.AddProjection(L"SITE-TM", L"Europe", L"TransverseMercator", 5, tm, L"SITE-DATUM", L"site grid"), 1);
  EXPECT_EQ(f.IsUserProjection(L"SITE-TM"), 1);
  EXPECT_EQ(f.AddProjection(L"Bad|Name", L"", L"TransverseMercator", 5, tm, L"SITE-DATUM", L""), 0);
  // An unknown method is refused even with no parameters, where the array may be null.
  EXPECT_EQ(f.AddProjection(L"NoMethod", L"", L"Unknown", 0, nullptr, L"SITE-DATUM", L""), 0);

  // A fresh load finds the stored entries, and the user projection converts.
  catalogue.Reload();
  EXPECT_EQ(f.IsUserDatum(L"SITE-DATUM"), 1);
  // The refused redefinition of ED50 must not have reached the stored files either.
  EXPECT_EQ(f.IsUserDatum(L"ED50"), 0);
  EXPECT_EQ(f.IsUserProjection(L"SITE-TM"), 1);
  CProjectionSystem site(L"SITE-TM", L"SITE-DATUM");
  ASSERT_TRUE(site.IsValid());
  EXPECT_EQ(site.OriginEast(), 500000.0);
  CString name;
  double s[3], r[3], sc = 0;
  ASSERT_EQ(site.GetDatum(name, s, r, sc, nullptr), 1);
  EXPECT_EQ(s[2], 3.0);
  // The scale goes in as a factor and comes back in ppm: (1.0000005 - 1) * 1e6 = 0.5. The factor
  // has no exact binary form, hence the tolerance.
  EXPECT_NEAR(sc, 0.5, 1e-9);
}

TEST(ProjectionFactory, AddDatumAddsNewNamesReplacesUserDatumsAndRefusesCatalogueOnes)
{
  PrivateCatalogue catalogue("userdatums");
  auto& f = GetProjectionFactory();
  const double first[3] = {10, 20, 30}, second[3] = {-4, -5, -6}, rotations[3] = {0.1, 0.2, 0.3};
  double scale = 1.0000015; // a factor: 1.5 ppm
  // The order of the rows matters: the second replaces the datum the first has added.
  const struct {
    const wchar_t* name;
    const double* shifts;
    const wchar_t* ellipsoid;
    int answer;
  } steps[] = {
      {L"Quarry 1", first, L"GRS80", 1},       // new name: added
      {L"Quarry 1", second, L"WGS84", 1},      // its own user datum: replaced
      {L"WGS84", first, L"WGS84", 0},          // catalogue datum
      {L"etrs89", first, L"GRS80", 0},         // catalogue datum, another case
      {L"Quarry 2", first, L"Unheard-of", 0},  // unknown ellipsoid
      {L"Quarry|3", first, L"GRS80", 0},       // the store's field separator
      {L"", first, L"GRS80", 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(CStringA(step.name).GetString());
    EXPECT_EQ(f.AddDatum(step.name, step.shifts, rotations, scale, step.ellipsoid, L"pit"), step.answer);
  }
  // A refused datum must be absent at once, not just after the next load.
  EXPECT_EQ(f.DoesDatumExist(L"Quarry 2"), 0);
  EXPECT_EQ(f.DoesDatumExist(L"Quarry|3"), 0);

  // The restarted catalogue holds the replacement, and still its own WGS84.
  catalogue.Reload();
  ASSERT_EQ(f.IsUserDatum(L"Quarry 1"), 1);
  EXPECT_EQ(f.IsUserDatum(L"WGS84"), 0);
  std::vector<CString> names, ellipsoids;
  ASSERT_EQ(f.GetDatumList(&names, &ellipsoids), 1);
  const auto at = std::find(names.begin(), names.end(), CString(L"Quarry 1"));
  ASSERT_NE(at, names.end());
  // The replacement changed the ellipsoid as well: the first definition had GRS80.
  EXPECT_EQ(ellipsoids[static_cast<size_t>(at - names.begin())], CString(L"WGS84"));
  // A datum's values are read back through a projection that uses it, so one is added here. The
  // temporary array lives until the end of the full expression, long enough for the call.
  ASSERT_EQ(f.AddProjection(L"QUARRY-TM", L"Site", L"TransverseMercator", 5,
                            std::array<double, 5>{0, 9, 1, 0, 0}.data(), L"Quarry 1", L""), 1);
  CProjectionSystem site(L"QUARRY-TM", L"Quarry 1");
  ASSERT_TRUE(site.IsValid());
  CString name;
  double s[3], r[3], sc = 0;
  ASSERT_EQ(site.GetDatum(name, s, r, sc, nullptr), 1);
  // These are the shifts of the second definition; the first would give 10 and 30.
  EXPECT_EQ(s[0], -4.0);
  EXPECT_EQ(s[2], -6.0);
  EXPECT_EQ(r[1], 0.2);
  EXPECT_NEAR(sc, 1.5, 1e-9);
}

TEST(ProjectionFactory, AUserDatumWithAValueThatIsNotANumberIsRefusedAndTheStoredOneKept)
{
  PrivateCatalogue catalogue("nonfinitedatum");
  auto& f = GetProjectionFactory();
  const double shifts[3] = {1, 2, 3}, rotations[3] = {0.1, 0.2, 0.3};
  double one = 1.000002;
  ASSERT_EQ(f.AddDatum(L"KEPT", shifts, rotations, one, L"GRS80", L""), 1);
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* label;
    // The bad value goes into the third shift, the third rotation or the scale. Those are the
    // values read back at the end, so a wrongly stored record would show there.
    double dz, rz, scale;
  } cases[] = {
      {"no number as a shift", nan, 0.3, 1.0},
      {"an infinite rotation", 3, -inf, 1.0},
      {"no number as the scale", 3, 0.3, nan},
      {"an infinite scale", 3, 0.3, inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const double s[3] = {1, 2, c.dz}, r[3] = {0.1, 0.2, c.rz};
    double scale = c.scale;
    // A new name and the name of a stored user datum alike.
    EXPECT_EQ(f.AddDatum(L"NEW", s, r, scale, L"GRS80", L""), 0);
    // Asked before the reload, this checks the catalogue in memory; the same question afterwards
    // checks the files.
    EXPECT_EQ(f.DoesDatumExist(L"NEW"), 0);
    EXPECT_EQ(f.AddDatum(L"KEPT", s, r, scale, L"GRS80", L""), 0);
  }

  // The restarted catalogue holds what the answers said it holds.
  catalogue.Reload();
  EXPECT_EQ(f.DoesDatumExist(L"NEW"), 0);
  ASSERT_EQ(f.IsUserDatum(L"KEPT"), 1);
  ASSERT_EQ(f.AddProjection(L"KEPT-TM", L"Site", L"TransverseMercator", 5,
                            std::array<double, 5>{0, 9, 1, 0, 0}.data(), L"KEPT", L""),
            1);
  CProjectionSystem site(L"KEPT-TM", L"KEPT");
  ASSERT_TRUE(site.IsValid());
  CString name;
  double s[3], r[3], sc = 0;
  ASSERT_EQ(site.GetDatum(name, s, r, sc, nullptr), 1);
  EXPECT_EQ(s[2], 3.0);
  EXPECT_EQ(r[2], 0.3);
  EXPECT_NEAR(sc, 2.0, 1e-9);
}

TEST(ProjectionFactory, AProjectionWithAParameterThatIsNotANumberIsRefusedAndTheStoredOneKept)
{
  PrivateCatalogue catalogue("nonfiniteprojection");
  auto& f = GetProjectionFactory();
  const double tm[5] = {0, 15, 0.9999, 500000, 0};
  ASSERT_EQ(f.AddProjection(L"KEPT-TM", L"Site", L"TransverseMercator", 5, tm, L"WGS84", L""), 1);
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* label;
    // Index into the parameter array, in the order of tm above.
    int at;
    double value;
  } cases[] = {
      {"no number as the origin latitude", 0, nan},
      {"an infinite central meridian", 1, inf},
      {"a scale of minus infinity", 2, -inf},
      {"no number as the false northing", 4, nan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    double parameters[5];
    // Starting from the valid set in every round leaves exactly one bad parameter, so a refusal
    // can be put down to that one.
    std::copy(std::begin(tm), std::end(tm), parameters);
    parameters[c.at] = c.value;
    // A new name and the name of a stored user projection alike.
    EXPECT_EQ(f.AddProjection(L"NEW-TM", L"Site", L"TransverseMercator", 5, parameters, L"WGS84", L""), 0);
    EXPECT_EQ(f.DoesProjectionExist(L"NEW-TM"), 0);
    EXPECT_EQ(f.AddProjection(L"KEPT-TM", L"Site", L"TransverseMercator", 5, parameters, L"WGS84", L""), 0);
  }

  // The restarted catalogue holds what the answers said it holds.
  catalogue.Reload();
  EXPECT_EQ(f.DoesProjectionExist(L"NEW-TM"), 0);
  ASSERT_EQ(f.IsUserProjection(L"KEPT-TM"), 1);
  CProjectionSystem kept(L"KEPT-TM", L"WGS84");
  ASSERT_TRUE(kept.IsValid());
  EXPECT_EQ(kept.OriginEast(), 500000.0);
  EXPECT_EQ(kept.HorizontalScale(), 0.9999);
}

TEST(ProjectionFactory, AUserDatumsScaleIsAFactorAndOneMeansNoScale)
{
  PrivateCatalogue catalogue("datumscale");
  auto& f = GetProjectionFactory();
  // Without shifts and rotations the scale is the sole difference from WGS84.
  const double none[3] = {0, 0, 0};
  const double tm[5] = {0, 9, 0.9996, 500000, 0}; // as UTM zone 32
  const struct {
    const wchar_t* datum;
    double factor;
    // The factor leads from the user datum to WGS84, so converting from WGS84 divides by it: the
    // point moves towards the earth's centre and the height falls.
    double heightChange; // metres, at 48 N 9 E on the ground
  } cases[] = {
      {L"Same as WGS84", 1.0, 0.0},
      // 10 ppm of the distance from the earth's centre (6 366 km there).
      {L"Ten ppm", 1.00001, -63.66},
  };
  for (const auto& c : cases) {
    double factor = c.factor;
    ASSERT_EQ(f.AddDatum(c.datum, none, none, factor, L"WGS84", L""), 1);
    // The same name is put together again below to open the projection, so both places must agree.
    const CString id = CString(L"TM ") + c.datum;
    ASSERT_EQ(f.AddProjection(id, L"Site", L"TransverseMercator", 5, tm, c.datum, L""), 1);
  }
  catalogue.Reload();
  CDatumBLHSystem wgs84(L"WGS84");
  CProjectionSystem reference(L"UTM32N", L"WGS84");
  ASSERT_TRUE(reference.IsValid());
  const double in[3] = {48.0, 9.0, 0.0};
  double expected[3] = {0, 0, 0};
  ASSERT_EQ(wgs84.Convert(in, expected, reference), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.datum).GetString());
    CProjectionSystem grid(CString(L"TM ") + c.datum, c.datum);
    ASSERT_TRUE(grid.IsValid());
    double out[3] = {0, 0, 0};
    ASSERT_EQ(wgs84.Convert(in, out, grid), 1);
    // The reference cancels whatever the two grids have in common. A factor of 1 misread as 1 ppm
    // would show as about 6.37 m of height, far beyond the tolerance.
    EXPECT_NEAR(out[2] - expected[2], c.heightChange, 0.01);
    if (c.factor == 1.0) {
      EXPECT_NEAR(out[0], expected[0], 0.001);
      EXPECT_NEAR(out[1], expected[1], 0.001);
    }
  }
}

namespace {

// Turns degrees into radians: 180 * kDegree is pi.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// One custom projection type: its code, its parameters in the order the custom projection
// definitions hand them (angles in radians), a geodetic point (degrees) and the grid position the
// engine's command-line converter gives for it (cct -d 6, WGS84 ellipsoid, angles in degrees):
//   TMERC  +proj=tmerc +lat_0=45 +lon_0=10 +k_0=0.9999 +x_0=200000 +y_0=100000
//   LC     +proj=lcc +lat_1=44 +lat_2=49 +lon_0=3 +lat_0=46.5 +x_0=700000 +y_0=6600000
//   DSTER  +proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k_0=0.9999079
//          +x_0=155000 +y_0=463000
//   Albers +proj=aea +lat_1=29.5 +lat_2=45.5 +lon_0=-96 +lat_0=23 +x_0=0 +y_0=0
//   CASSINI +proj=cass +lat_0=10.44166666666667 +lon_0=-61.33333333333333 +x_0=86501.46
//          +y_0=65379.0134
//   OM     +proj=omerc +lat_0=4 +lonc=115 +alpha=53.31580995 +k_0=0.99984 +x_0=590476.87
//          +y_0=442857.65
//   STER   +proj=stere +lat_0=90 +lon_0=0 +k_0=0.994 +x_0=2000000 +y_0=2000000, and
//          +proj=stere +lat_0=46 +lon_0=25 +k_0=0.99975 +x_0=500000 +y_0=500000
struct CustomTypeCase {
  const wchar_t* id;
  const wchar_t* type;
  // The order differs by type: TMERC has longitude, scale, latitude, DSTER latitude, longitude,
  // scale, and OM azimuth, scale, longitude, latitude. False easting and northing come last in
  // each of them.
  std::vector<double> parameters;
  double lat, lon;
  // East comes first here, but Convert puts north in element 0, so the checks below cross over.
  double east, north;
};

const std::vector<CustomTypeCase>& CustomTypeCases()
{
  // Built at the first call and then kept, so the returned reference stays valid and both loops
  // below see the same entries.
  static const std::vector<CustomTypeCase> cases = {
      {L"C-TMERC", L"TMERC", {10 * kDegree, 0.9999, 45 * kDegree, 200000, 100000},
       47.3701, 8.5402, 89754.447571, 364455.362542},
      {L"C-LC", L"LC", {44 * kDegree, 49 * kDegree, 3 * kDegree, 46.5 * kDegree, 700000, 6600000},
       48.8566, 2.3522, 652469.022710, 6862035.259422},
      {L"C-DSTER", L"DSTER",
       {52.15616055555555 * kDegree, 5.38763888888889 * kDegree, 0.9999079, 155000, 463000},
       52.37, 4.89, 121108.825650, 486908.647790},
      {L"C-ALBERS", L"AlbersConic", {29.5 * kDegree, 45.5 * kDegree, -96 * kDegree, 23 * kDegree, 0, 0},
       40, -100, -338390.587549, 1894100.140079},
      {L"C-CASSINI", L"CASSINI",
       {10.44166666666667 * kDegree, -61.33333333333333 * kDegree, 0.3, 86501.46, 65379.0134},
       10.6, -61.2, 101092.427265, 82895.593162},
      {L"C-OM", L"OM",
       {53.31580995 * kDegree, 0.99984, 115 * kDegree, 4 * kDegree, 590476.87, 442857.65},
       5, 116, 701365.211501, 553492.851614},
      {L"C-STER-POLE", L"STER", {90 * kDegree, 0, 0.994, 2000000, 2000000},
       80, 30, 2556475.568477, 1036156.042226},
      {L"C-STER", L"STER", {46 * kDegree, 25 * kDegree, 0.99975, 500000, 500000},
       44.4, 26.1, 587617.544297, 322819.000821},
  };
  return cases;
}

} // namespace

TEST(ProjectionFactory, CustomProjectionTypesAreStoredListedAndConvertLikeTheEngine)
{
  PrivateCatalogue catalogue("customtypes");
  auto& f = GetProjectionFactory();
  for (const auto& c : CustomTypeCases()) {
    SCOPED_TRACE(CStringA(c.id).GetString());
    // The count follows the type: six parameters for LC, AlbersConic and OM, five for the others.
    EXPECT_EQ(f.AddProjection(c.id, L"Custom", c.type, static_cast<int>(c.parameters.size()),
                              c.parameters.data(), L"WGS84", L"site"),
              1);
  }

  // Restarted from the same folder: every entry is a user projection in the tree, and converts.
  catalogue.Reload();
  CStringArray ids, names;
  HTREEITEM selected = nullptr;
  ASSERT_EQ(f.GetProjectionTree(nullptr, L"C-OM", &ids, selected, 0, &names, nullptr, nullptr), 1);
  std::vector<CString> listed;
  // Copied into a vector because Has() searches one.
  for (INT_PTR i = 0; i < ids.GetSize(); ++i)
    listed.push_back(ids[i]);
  CDatumBLHSystem wgs84(L"WGS84");
  ASSERT_TRUE(wgs84.IsValid());
  for (const auto& c : CustomTypeCases()) {
    SCOPED_TRACE(CStringA(c.id).GetString());
    EXPECT_TRUE(Has(listed, c.id));
    EXPECT_EQ(f.IsUserProjection(c.id), 1);
    CProjectionSystem grid(c.id, L"WGS84");
    ASSERT_TRUE(grid.IsValid());
    const double in[3] = {c.lat, c.lon, 0};
    double out[3] = {0, 0, 0};
    ASSERT_EQ(wgs84.Convert(in, out, grid), 1);
    EXPECT_NEAR(out[0], c.north, 0.001);
    EXPECT_NEAR(out[1], c.east, 0.001);
    // The way back starts from the table's grid position and not from out, so an error in the
    // forward conversion cannot cancel itself in a round trip.
    const double gridIn[3] = {c.north, c.east, 0};
    double back[3] = {0, 0, 0};
    ASSERT_EQ(grid.Convert(gridIn, back, wgs84), 1);
    // Compared in radians: 1e-9 is about 6 mm on the ground.
    EXPECT_NEAR(back[0] * kDegree, c.lat * kDegree, 1e-9);
    EXPECT_NEAR(back[1] * kDegree, c.lon * kDegree, 1e-9);
  }
}

TEST(ProjectionFactory, CustomProjectionTypesReportTheirOriginInRadiansAndKeepEveryParameter)
{
  PrivateCatalogue catalogue("customorigin");
  auto& f = GetProjectionFactory();
  // No two values are equal, so parameters that change places show up in the checks below.
  const double om[6] = {0.9, 0.99984, 2.0, 0.07, 1000, 2000};
  const double cassini[5] = {0.18, -1.07, 0.3, 86501.46, 65379.0134};
  ASSERT_EQ(f.AddProjection(L"C-OM", L"Custom", L"OM", 6, om, L"WGS84", L""), 1);
  ASSERT_EQ(f.AddProjection(L"C-CASSINI", L"Custom", L"CASSINI", 5, cassini, L"WGS84", L""), 1);
  catalogue.Reload();

  CProjectionSystem oblique(L"C-OM", L"WGS84");
  ASSERT_TRUE(oblique.IsValid());
  EXPECT_NEAR(oblique.OriginLat(), 0.07, 1e-12);
  EXPECT_NEAR(oblique.OriginLon(), 2.0, 1e-12);
  EXPECT_EQ(oblique.HorizontalScale(), 0.99984);
  EXPECT_EQ(oblique.OriginEast(), 1000.0);
  EXPECT_EQ(oblique.OriginNorth(), 2000.0);

  // The Cassini azimuth is no engine parameter, yet the stored entry keeps it.
  const auto entry = qelv::csx::CCsCatalogue::Instance().FindProjection(L"C-CASSINI");
  ASSERT_TRUE(entry);
  // -1 is a value neither parameter has, so getting the fallback back would fail the check.
  EXPECT_EQ(entry->def.Parameter(L"az", -1.0), 0.3);
  EXPECT_EQ(entry->def.Parameter(L"fn", -1.0), 65379.0134);
  CProjectionSystem cass(L"C-CASSINI", L"WGS84");
  ASSERT_TRUE(cass.IsValid());
  EXPECT_NEAR(cass.OriginLat(), 0.18, 1e-12);
  EXPECT_NEAR(cass.OriginLon(), -1.07, 1e-12);
}

TEST(ProjectionFactory, StringArrayFormsFillTheCallersArrays)
{
  auto& f = SourceCatalogue();
  CStringArray names, ellipsoids;
  // A null name array is refused before the other one is filled: ellipsoids stays empty.
  EXPECT_EQ(f.GetDatumList(static_cast<CStringArray*>(nullptr), &ellipsoids), 0);
  EXPECT_EQ(ellipsoids.GetSize(), 0);
  // An old entry shows whether the array is replaced or extended. If it stayed, names would be one
  // longer than ellipsoids, which started empty.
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
  // A copy, because the setting is changed next and has to be put back for the tests that follow.
  const std::wstring previous = _halvexExePath();
  _setHalvexExePath(exeFolder.wstring().c_str());
  auto& f = GetProjectionFactory();
  // The executable's folder must be set before this call, as an empty path is resolved from it
  // while loading.
  ASSERT_EQ(f.SetXmlPath(L""), 1);
  // The path is reported as it was given, not as the folder it led to.
  EXPECT_STREQ(f.GetXmlPath(), L"");
  EXPECT_EQ(f.DoesProjectionExist(L"UTM32N"), 1);
  _setHalvexExePath(previous.c_str());
  SourceCatalogue();
}

TEST(ProjectionFactory, MethodNamesThatDifferInCaseOnlyKeepTheirOwnUnits)
{
  // "Cassini" is the catalogue's own method (degrees), "CASSINI" the custom type code (radians);
  // any other spelling is the catalogue's, as method names are otherwise matched without case.
  PrivateCatalogue catalogue("methodcase");
  {
    // Appending keeps the shipped entries. The enclosing block closes the stream, so the lines are
    // in the file before Reload() reads it.
    std::ofstream out(catalogue.Path() / "Projections.txt", std::ios::app);
    out << "CAS-DEG | Cassini in degrees | Test | Cassini | lat0=10.44166666666667 "
           "lon0=-61.33333333333333 fe=86501.46 fn=65379.0134 | * |\n"
        << "CAS-LOWER | Cassini in degrees | Test | cassini | lat0=10.44166666666667 "
           "lon0=-61.33333333333333 fe=86501.46 fn=65379.0134 | * |\n";
  }
  auto& f = catalogue.Reload();
  // The same origin as in the two lines above, in radians. The third value is the azimuth; it is 0
  // here and 0.3 in C-CASSINI, yet both expect the same grid position because the engine does not
  // use it.
  const double radians[5] = {10.44166666666667 * kDegree, -61.33333333333333 * kDegree, 0, 86501.46, 65379.0134};
  ASSERT_EQ(f.AddProjection(L"CAS-RAD", L"Test", L"CASSINI", 5, radians, L"WGS84", L""), 1);
  // Loads once more so that the added entry, too, is read with its method name as stored.
  catalogue.Reload();
  CDatumBLHSystem wgs84(L"WGS84");
  for (const wchar_t* id : {L"CAS-DEG", L"CAS-LOWER", L"CAS-RAD"}) {
    SCOPED_TRACE(CStringA(id).GetString());
    CProjectionSystem grid(id, L"WGS84");
    ASSERT_TRUE(grid.IsValid());
    const double in[3] = {10.6, -61.2, 0};
    double out[3] = {0, 0, 0};
    ASSERT_EQ(wgs84.Convert(in, out, grid), 1);
    // One expected position for the three spellings: an origin read in the wrong unit would be off
    // by a factor of about 57.
    EXPECT_NEAR(out[0], 82895.593162, 0.001);
    EXPECT_NEAR(out[1], 101092.427265, 0.001);
    // The origin is reported in radians whichever unit the entry uses: 10.4417 degrees is about
    // 0.1822.
    EXPECT_NEAR(grid.OriginLat(), 10.44166666666667 * kDegree, 1e-12);
  }
}
