// Templates and template applications of a road: the name map, the per-side lists and the bulk
// operations.
#include "tessam/road/GeoRoad.h"

#include "tessam/road/GeoRoadIterator.h"

#include "RoadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using roadtest::RoadBuilder;

namespace {

CGeoTemplate grade(const wchar_t* name, double width, double angle = 0.0)
{
  CGeoTemplate t;
  t.SetName(CString(name));
  const double values[2] = {angle, width};
  t.AddElement(geotemp_Grade, values);
  return t;
}

void withProfile(CGeoRoad& road, double length)
{
  RoadBuilder(road, 0, 0, 0.0).Line(length);
  road.AddVertical(georoad_VertPoint, 0, 10, 0, nullptr);
  road.AddVertical(georoad_VertPoint, length, 10, 0, nullptr);
}

} // namespace

TEST(CGeoTemplateApplication, EqualityUsesItsOwnTolerance)
{
  const CGeoTemplateApplication a(100.0, geodef_LeftSide, CString(L"A"), -1, 0.0001);
  EXPECT_TRUE(a == CGeoTemplateApplication(100.00005, geodef_LeftSide, CString(L"A"), 3, 1.0));
  EXPECT_FALSE(a == CGeoTemplateApplication(100.0001, geodef_LeftSide, CString(L"A"), -1, 1.0));
  EXPECT_FALSE(a == CGeoTemplateApplication(100.0, geodef_BothSides, CString(L"A"), -1, 0.0001));
  EXPECT_FALSE(a == CGeoTemplateApplication(100.0, geodef_LeftSide, CString(L"a"), -1, 0.0001));
  EXPECT_TRUE(a < CGeoTemplateApplication(100.1, geodef_RightSide, CString(L"Z"), -1, 0.0001));
  std::vector<CGeoTemplate> templates{grade(L"x", 1), grade(L"A", 2)};
  CGeoTemplateApplication lower(0.0, geodef_LeftSide, CString(L"a"), -1, 0.0001);
  EXPECT_EQ(lower.TemplateIndex(templates, false), 1); // the list form ignores case
  lower.templateName = L"none";
  EXPECT_EQ(lower.TemplateIndex(templates, true), 1); // unresolved: keeps the cached value
}

TEST(CGeoRoadTemplates, SideListsAreSortedAndWithoutRepeats)
{
  CGeoRoad road;
  CGeoTemplate a = grade(L"A", 3);
  road.AddTemplate(&a);
  road.AddTemplateApplication(CString(L"A"), 200.0, geodef_BothSides);
  road.AddTemplateApplication(CString(L"A"), 100.0, geodef_LeftSide);
  road.AddTemplateApplication(CString(L"A"), 100.00005, geodef_LeftSide);
  EXPECT_EQ(road.NumberTemplateApplications(), 3);
  ASSERT_EQ(road.LeftApplications().size(), 2u);
  EXPECT_EQ(road.LeftApplications()[0].station, 100.0);
  EXPECT_EQ(road.LeftApplications()[1].station, 200.0);
  ASSERT_EQ(road.RightApplications().size(), 1u);
  EXPECT_EQ(road.RightApplications()[0].side, geodef_BothSides);
  EXPECT_EQ(road.IsModified(), 1);
  EXPECT_EQ(road.DeleteNthTemplateApplication(5), 0);
  ASSERT_EQ(road.DeleteNthTemplateApplication(0), 1);
  EXPECT_TRUE(road.RightApplications().empty());
  ASSERT_EQ(road.SetNthTemplateApplication(0, CString(L"A"), 50.0, geodef_RightSide), 1);
  EXPECT_EQ(road.RightApplications().size(), 1u);
  CString name;
  double station;
  int side, index = 9;
  ASSERT_EQ(road.GetNthTemplateApplication(0, name, station, side, &index), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(station, 50.0);
  EXPECT_EQ(road.GetNthTemplateApplication(2, name, station, side, nullptr), 0);
}

TEST(CGeoRoadTemplates, NameMapKeepsTheFirstOfEqualNames)
{
  CGeoRoad road;
  CGeoTemplate a1 = grade(L"A", 1), a2 = grade(L"A", 2), b = grade(L"B", 3);
  road.AddTemplate(&a1);
  road.AddTemplate(&a2);
  EXPECT_EQ(road.GetTemplateIndex(CString(L"A")), 0);
  EXPECT_EQ(road.GetTemplateIndex(CString(L"a")), -1);
  road.AddTemplate(&b);
  road.AddTemplateApplication(CString(L"B"), 0.0, geodef_RightSide);
  int index;
  CString name;
  double station;
  int side;
  road.GetNthTemplateApplication(0, name, station, side, &index);
  EXPECT_EQ(index, 2);
  // Deleting a template moves the later ones up; applications resolve again on next use.
  ASSERT_EQ(road.DeleteNthTemplate(0), 1);
  EXPECT_EQ(road.GetTemplateIndex(CString(L"A")), 0);
  road.GetNthTemplateApplication(0, name, station, side, &index);
  EXPECT_EQ(index, 1);
  // Renaming the only "A" lets another template of that name answer for it.
  road.AddTemplate(&a1); // another "A" at 2
  CGeoTemplate renamed = grade(L"C", 4);
  ASSERT_EQ(road.SetNthTemplate(0, &renamed), 1);
  EXPECT_EQ(road.GetTemplateIndex(CString(L"C")), 0);
  EXPECT_EQ(road.GetTemplateIndex(CString(L"A")), 2);
  CGeoTemplate out;
  ASSERT_EQ(road.GetNthTemplate(0, &out), 1);
  EXPECT_EQ(out.Name(), CString(L"C"));
  EXPECT_EQ(road.GetNthTemplate(3, &out), 0);
}

TEST(CGeoRoadTemplates, ApplicationLookups)
{
  CGeoRoad road;
  road.AddTemplateApplication(CString(L"A"), 0.0, geodef_LeftSide);
  road.AddTemplateApplication(CString(L"B"), 0.0, geodef_BothSides);
  road.AddTemplateApplication(CString(L"A"), 50.0, geodef_RightSide);
  EXPECT_EQ(road.GetFirstTemplateApplicationIndex(CString(L"A"), geodef_RightSide), 2);
  EXPECT_EQ(road.GetFirstTemplateApplicationIndex(CString(L"B"), geodef_RightSide), 1);
  EXPECT_EQ(road.GetFirstTemplateApplicationIndex(CString(L"C"), geodef_LeftSide), -1);
  EXPECT_EQ(road.TemplateAppliedToThisSideOnly(CString(L"A"), geodef_LeftSide), 0);
  EXPECT_EQ(road.TemplateAppliedToThisSideOnly(CString(L"B"), geodef_LeftSide), 0);
  EXPECT_EQ(road.TemplateAppliedToThisSideOnly(CString(L"C"), geodef_LeftSide), 1);
}

TEST(CGeoRoadTemplates, CurbFeaturesOfTheFirstApplication)
{
  CGeoRoad road;
  EXPECT_EQ(road.NumberCurbFeatures(), 0);
  CGeoTemplate t = grade(L"T", 3);
  const double curb[3] = {1.0, 0.1, 0.0};
  t.AddElement(geotemp_Curb, curb);
  t.AddElement(geotemp_Curb, curb);
  road.AddTemplate(&t);
  road.AddTemplateApplication(CString(L"missing"), 0.0, geodef_BothSides);
  EXPECT_EQ(road.NumberCurbFeatures(), 0);
  road.DeleteAllTemplateApplications();
  road.AddTemplateApplication(CString(L"T"), 0.0, geodef_BothSides);
  EXPECT_EQ(road.NumberCurbFeatures(), 2);
}

// An application whose template the interpolation of its neighbours reproduces goes, and so does
// a template nothing uses any more.
TEST(CGeoRoadTemplates, ReductionDropsWhatInterpolationGivesBack)
{
  CGeoRoad road;
  CGeoTemplate a = grade(L"A", 3), b = grade(L"B", 4), c = grade(L"C", 5), d = grade(L"D", 7);
  road.AddTemplate(&a);
  road.AddTemplate(&b);
  road.AddTemplate(&c);
  road.AddTemplate(&d);
  road.AddTemplateApplication(CString(L"A"), 0.0, geodef_LeftSide);
  road.AddTemplateApplication(CString(L"B"), 50.0, geodef_LeftSide);
  road.AddTemplateApplication(CString(L"C"), 100.0, geodef_LeftSide);
  road.AddTemplateApplication(CString(L"D"), 30.0, geodef_RightSide);
  road.ReduceTemplates();
  ASSERT_EQ(road.NumberTemplateApplications(), 3);
  ASSERT_EQ(road.LeftApplications().size(), 2u);
  EXPECT_EQ(road.LeftApplications()[0].templateName, CString(L"A"));
  EXPECT_EQ(road.LeftApplications()[1].templateName, CString(L"C"));
  ASSERT_EQ(road.RightApplications().size(), 1u); // a single application stays
  EXPECT_EQ(road.NumberTemplates(), 3);
  EXPECT_EQ(road.GetTemplateIndex(CString(L"B")), -1);
  EXPECT_EQ(road.GetTemplateIndex(CString(L"C")), 1);
  // A middle template that is not on the line between its neighbours stays.
  CGeoRoad kept;
  CGeoTemplate bent = grade(L"B", 4.5);
  kept.AddTemplate(&a);
  kept.AddTemplate(&bent);
  kept.AddTemplate(&c);
  kept.AddTemplateApplication(CString(L"A"), 0.0, geodef_RightSide);
  kept.AddTemplateApplication(CString(L"B"), 50.0, geodef_RightSide);
  kept.AddTemplateApplication(CString(L"C"), 100.0, geodef_RightSide);
  kept.ReduceTemplates();
  EXPECT_EQ(kept.NumberTemplateApplications(), 3);
  EXPECT_EQ(kept.NumberTemplates(), 3);
}

// An application on both sides is one application of the road, though both side lists hold it.
TEST(CGeoRoadTemplates, ReductionKeepsAnApplicationOnBothSidesOnce)
{
  CGeoRoad road;
  CGeoTemplate a = grade(L"A", 3), b = grade(L"B", 4), c = grade(L"C", 5);
  road.AddTemplate(&a);
  road.AddTemplate(&b);
  road.AddTemplate(&c);
  road.AddTemplateApplication(CString(L"A"), 0.0, geodef_BothSides);
  road.AddTemplateApplication(CString(L"B"), 50.0, geodef_LeftSide); // on the line from A to C
  road.AddTemplateApplication(CString(L"C"), 100.0, geodef_BothSides);
  for (int pass = 0; pass < 2; ++pass) {
    road.ReduceTemplates();
    ASSERT_EQ(road.NumberTemplateApplications(), 2) << pass;
    CString name;
    double station;
    int side;
    ASSERT_EQ(road.GetNthTemplateApplication(0, name, station, side, nullptr), 1);
    EXPECT_EQ(name, CString(L"A"));
    EXPECT_EQ(side, geodef_BothSides);
    ASSERT_EQ(road.GetNthTemplateApplication(1, name, station, side, nullptr), 1);
    EXPECT_EQ(name, CString(L"C"));
    EXPECT_EQ(side, geodef_BothSides);
    EXPECT_EQ(road.LeftApplications().size(), 2u) << pass;
    EXPECT_EQ(road.RightApplications().size(), 2u) << pass;
  }
  // The one application at 100 is the one an edit replaces: no copy of C stays in force there.
  road.SetNthTemplateApplication(1, CString(L"B"), 100.0, geodef_BothSides);
  for (const auto* list : {&road.LeftApplications(), &road.RightApplications()}) {
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->back().templateName, CString(L"B"));
  }
}

TEST(CGeoRoadTemplates, ZeroTemplatesForASideWithout)
{
  CGeoRoad road;
  EXPECT_FALSE(road.AddZeroTemplates());
  CGeoTemplate a = grade(L"A", 3);
  road.AddTemplate(&a);
  road.AddTemplateApplication(CString(L"A"), 0.0, geodef_LeftSide);
  road.AddTemplateApplication(CString(L"A"), 500.0, geodef_LeftSide);
  ASSERT_TRUE(road.AddZeroTemplates());
  const int zero = road.GetTemplateIndex(CString(CGeoRoad::kZeroTemplateName));
  ASSERT_GE(zero, 0);
  CGeoTemplate z;
  road.GetNthTemplate(zero, &z);
  ASSERT_EQ(z.NumberElements(), 1);
  EXPECT_EQ(z.GetElementType(0), geotemp_HVDist);
  EXPECT_EQ(z.HOffsetShoulder(), 0.0);
  ASSERT_EQ(road.RightApplications().size(), 2u);
  EXPECT_EQ(road.RightApplications()[0].station, 0.0);
  EXPECT_EQ(road.RightApplications()[1].station, 500.0);
  EXPECT_EQ(road.RightApplications()[1].templateName, CString(CGeoRoad::kZeroTemplateName));
}

// Both sides, the right one shorter at both ends: zero applications fill the right side's gaps,
// and at its first design station the zero template stands in front of the design one.
TEST(CGeoRoadTemplates, ZeroTemplatesFillTheShorterSide)
{
  CGeoRoad road;
  CGeoTemplate a = grade(L"A", 3), b = grade(L"B", 4);
  road.AddTemplate(&a);
  road.AddTemplate(&b);
  road.AddTemplateApplication(CString(L"A"), 0.0, geodef_LeftSide);
  road.AddTemplateApplication(CString(L"A"), 500.0, geodef_LeftSide);
  road.AddTemplateApplication(CString(L"B"), 100.0, geodef_RightSide);
  road.AddTemplateApplication(CString(L"B"), 300.0, geodef_RightSide);
  ASSERT_TRUE(road.AddZeroTemplates());
  const CString zero(CGeoRoad::kZeroTemplateName);
  const auto& right = road.RightApplications();
  std::vector<std::pair<double, bool>> seen;
  for (const CGeoTemplateApplication& app : right)
    seen.emplace_back(app.station, app.templateName == zero);
  const std::vector<std::pair<double, bool>> expected = {
      {0.0, true}, {100.0, true}, {100.0, false}, {300.0, false}, {300.0, true}, {500.0, true}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(road.LeftApplications().size(), 2u);
}

TEST(CGeoRoadTemplates, CopyingTemplatesAndApplicationsBySide)
{
  CGeoRoad source;
  CGeoTemplate a = grade(L"A", 3), b = grade(L"B", 4), c = grade(L"C", 5);
  source.AddTemplate(&a);
  source.AddTemplate(&b);
  source.AddTemplate(&c);
  source.AddTemplateApplication(CString(L"B"), 0.0, geodef_LeftSide);
  source.AddTemplateApplication(CString(L"A"), 10.0, geodef_BothSides);
  source.AddTemplateApplication(CString(L"B"), 20.0, geodef_LeftSide);
  source.AddTemplateApplication(CString(L"C"), 0.0, geodef_RightSide);
  CGeoRoad target;
  target.CopyTemplates(&source, geodef_LeftSide);
  ASSERT_EQ(target.NumberTemplates(), 2);
  CGeoTemplate t;
  target.GetNthTemplate(0, &t);
  EXPECT_EQ(t.Name(), CString(L"B")); // in the order of first use on the side
  target.CopyTemplateApplications(&source, geodef_LeftSide);
  EXPECT_EQ(target.NumberTemplateApplications(), 3);
  EXPECT_EQ(target.LeftApplications().size(), 3u);
  EXPECT_TRUE(target.RightApplications().empty());
  target.CopyTemplates(&source, geodef_BothSides);
  target.CopyTemplateApplications(&source, geodef_BothSides);
  EXPECT_EQ(target.NumberTemplates(), 3);
  EXPECT_EQ(target.RightApplications().size(), 2u);
  target.CopyTemplates(nullptr, geodef_BothSides);
  EXPECT_EQ(target.NumberTemplates(), 0);
}

// A road given itself as the road to copy templates or their applications from keeps its own, as
// it keeps its elements when it copies them from itself.
TEST(CGeoRoadTemplates, CopyingFromItselfKeepsTemplatesAndApplications)
{
  for (int side : {geodef_LeftSide, geodef_RightSide, geodef_BothSides}) {
    SCOPED_TRACE(side);
    CGeoRoad road;
    CGeoTemplate a = grade(L"A", 3), b = grade(L"B", 4), c = grade(L"C", 5);
    road.AddTemplate(&a);
    road.AddTemplate(&b);
    road.AddTemplate(&c);
    road.AddTemplateApplication(CString(L"B"), 0.0, geodef_LeftSide);
    road.AddTemplateApplication(CString(L"A"), 10.0, geodef_BothSides);
    road.AddTemplateApplication(CString(L"C"), 0.0, geodef_RightSide);
    road.CopyTemplates(&road, side);
    road.CopyTemplateApplications(&road, side);
    ASSERT_EQ(road.NumberTemplates(), 3);
    CGeoTemplate t;
    road.GetNthTemplate(1, &t);
    EXPECT_EQ(t.Name(), CString(L"B"));
    EXPECT_EQ(road.NumberTemplateApplications(), 3);
    EXPECT_EQ(road.LeftApplications().size(), 2u);
    EXPECT_EQ(road.RightApplications().size(), 2u);
  }
}

// Subgrade templates: a template used on both sides gets a left copy named with "L", and the
// application for both sides splits into a left one on the copy and a right one on the original.
TEST(CGeoRoadTemplates, SubgradeSplitsATemplateUsedOnBothSides)
{
  CGeoRoad road;
  CGeoTemplate none;
  EXPECT_EQ(road.SetSubgradeFeature(0.5, 0.0, 0.0, 1, 1, 0.0, 0), 0);
  withProfile(road, 200);
  CGeoTemplate t = grade(L"T", 4.0, std::atan(-0.02));
  const double slope[3] = {std::atan(0.5), std::atan(0.5), 0.0};
  t.AddElement(geotemp_SideSlope, slope);
  road.AddTemplate(&t);
  road.AddTemplateApplication(CString(L"T"), 0.0, geodef_BothSides);
  ASSERT_EQ(road.SetSubgradeFeature(-0.5, std::atan(-0.03), std::atan(-0.03), 1, 1, 0.0, 0), 1);
  EXPECT_GE(road.GetTemplateIndex(CString(L"TL")), 0);
  ASSERT_EQ(road.NumberTemplateApplications(), 2);
  CGeoTemplateApplication first, second;
  road.GetNthTemplateApplication(0, first);
  road.GetNthTemplateApplication(1, second);
  EXPECT_EQ(first.templateName, CString(L"TL"));
  EXPECT_EQ(first.side, geodef_LeftSide);
  EXPECT_EQ(second.templateName, CString(L"T"));
  EXPECT_EQ(second.side, geodef_RightSide);
  // The right pass then finds "T" applied to the right only and replaces it in place.
  CGeoTemplate right;
  road.GetNthTemplate(road.GetTemplateIndex(CString(L"T")), &right);
  CGeoTemplate left;
  road.GetNthTemplate(road.GetTemplateIndex(CString(L"TL")), &left);
  for (CGeoTemplate* sub : {&left, &right}) {
    // Down to the subgrade, along it to the end of the design template, then five more.
    ASSERT_EQ(sub->NumberElements(), 3);
    EXPECT_EQ(sub->GetElementType(0), geotemp_OffsetFromCL);
    EXPECT_NEAR(sub->ElementVOffsetCL(0), -0.5, 1e-12);
    EXPECT_NEAR(sub->ElementHOffsetCL(1), 4.0, 1e-12);
    EXPECT_NEAR(sub->ElementVOffsetCL(1), -0.5 - 4 * 0.03, 1e-12);
    CString name;
    sub->GetElementFeatureName(1, name);
    EXPECT_EQ(name, CString(sub == &left ? L"IP_L" : L"IP_R"));
  }
}

TEST(CGeoRoadTemplates, SubgradeTemplateFollowsTheSubgradeLine)
{
  CGeoRoad road;
  withProfile(road, 100);
  CGeoTemplate t = grade(L"T", 4.0, 0.0);
  road.AddTemplate(&t);
  CGeoTemplate sub;
  EXPECT_EQ(road.CalcNewSubgradeTemplate(&sub, 3, 0.5, 0.0, 1, 0.0, geodef_LeftSide), 0);
  // Down 0.5, then up at 1 in 8: it meets the level formation prolonged by the extra width at 4.
  ASSERT_EQ(road.CalcNewSubgradeTemplate(&sub, 0, -0.5, std::atan(0.125), 0, 1.0, geodef_RightSide), 1);
  EXPECT_EQ(sub.Name(), CString(L"T"));
  ASSERT_EQ(sub.NumberElements(), 3);
  EXPECT_EQ(sub.GetElementType(0), geotemp_OffsetFromCL);
  EXPECT_NEAR(sub.ElementHOffsetCL(1), 4.0, 1e-9);
  EXPECT_NEAR(sub.ElementVOffsetCL(1), 0.0, 1e-9);
  CString name;
  sub.GetElementFeatureName(1, name);
  EXPECT_EQ(name, CString(L"IP_R"));
  EXPECT_NEAR(sub.HOffsetShoulder(), 9.0, 1e-9);
  // Rising at 1 in 10 it only reaches the formation's height at the end of the prolonged line:
  // the subgrade runs to the end and is named so.
  CGeoTemplate end;
  ASSERT_EQ(road.CalcNewSubgradeTemplate(&end, 0, -0.5, std::atan(0.1), 0, 1.0, geodef_LeftSide), 1);
  end.GetElementFeatureName(1, name);
  EXPECT_EQ(name, CString(L"END_L"));
  EXPECT_NEAR(end.ElementHOffsetCL(1), 5.0, 1e-9);
}

// Applications name their template; a template renamed no longer answers for its old name, as
// the road read back from its file shows. The applications that had found it before the rename
// find what the name gives now (another template of the old name, or none), not the renamed one.
TEST(CGeoRoadTemplates, ARenamedTemplateNoLongerAnswersForItsOldName)
{
  const struct {
    const char* what;
    int renamed;
    bool secondA;
    double widthAt50; // 0: the stretch has no template
  } cases[] = {
      {"the successor renamed", 1, false, 0.0},
      {"the first renamed, another of its name behind", 0, true, 6.0},
      {"the first renamed alone", 0, false, 0.0},
  };
  for (const auto& c : cases) {
    CGeoRoad road;
    withProfile(road, 200);
    CGeoTemplate a = grade(L"A", 3), b = grade(L"B", 5), a2 = grade(L"A", 7);
    road.AddTemplate(&a);
    road.AddTemplate(&b);
    if (c.secondA)
      road.AddTemplate(&a2);
    road.AddTemplateApplication(CString(L"A"), 0.0, geodef_RightSide);
    road.AddTemplateApplication(CString(L"B"), 100.0, geodef_RightSide);
    CGeoTemplate out;
    {
      CGeoRoadIterator it(&road);
      it.CalcTemplate(geodef_RightSide, 50, &out); // the applications find their templates
      EXPECT_NEAR(out.HOffsetShoulder(), 4.0, 1e-9) << c.what;
    }
    CGeoTemplate renamed = c.renamed == 0 ? grade(L"C", 3) : grade(L"C", 5);
    ASSERT_EQ(road.SetNthTemplate(c.renamed, &renamed), 1) << c.what;

    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(road.WriteToMemory(bytes)) << c.what;
    CGeoRoad reread;
    ASSERT_EQ(reread.ReadFromMemory(bytes.data(), bytes.size(), nullptr), 1) << c.what;
    for (CGeoRoad* r : {&road, &reread}) {
      CGeoRoadIterator it(r);
      out = CGeoTemplate();
      it.CalcTemplate(geodef_RightSide, 50, &out);
      EXPECT_EQ(out.NumberElements(), c.widthAt50 == 0.0 ? 0 : 1)
          << c.what << (r == &road ? "" : ", read back");
      EXPECT_NEAR(out.HOffsetShoulder(), c.widthAt50, 1e-9) << c.what << (r == &road ? "" : ", read back");
    }
  }
}
