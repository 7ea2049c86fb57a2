// Cross-section templates: chain positions, deltas, comparisons, interpolation, the stored
// record and the preview drawing.
#include "tessam/road/GeoTemplate.h"

#include "tessam/GeoLine.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/Dc.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;

void add(CGeoTemplate& t, geotemp_ElementType type, double p0, double p1, double p2 = 0.0, const wchar_t* name = nullptr)
{
  const double values[3] = {p0, p1, p2};
  if (type == geotemp_NamedFeature) {
    geotemp_NamedFeatureData data{};
    data.p0 = p0;
    data.p1 = p1;
    t.AddElement(type, &data);
  } else {
    t.AddElement(type, values);
  }
  if (name)
    t.SetElementFeatureName(t.NumberElements() - 1, CString(name));
}

} // namespace

TEST(CGeoTemplate, GradeShoulderAndVerticalDelta)
{
  CGeoTemplate t;
  add(t, geotemp_Grade, std::atan(0.02), 3.5);
  EXPECT_NEAR(t.HOffsetShoulder(), 3.5, 1e-12);
  EXPECT_NEAR(t.VOffsetShoulder(), 0.07, 1e-12);
  double dV, angle;
  t.TemplateDeltas(2.0, 0.5, dV, angle, 0.0001);
  EXPECT_NEAR(dV, 0.46, 1e-12);
  EXPECT_DOUBLE_EQ(angle, std::atan(0.02));
  // Beyond the formation (no side slope): nothing.
  t.TemplateDeltas(4.0, 0.5, dV, angle, 0.0001);
  EXPECT_EQ(dV, GEO_UNSET);
}

TEST(CGeoTemplate, ElementKindsMoveTheChainOrStandAside)
{
  CGeoTemplate t;
  add(t, geotemp_OffsetFromCL, 0.0, -0.2);
  add(t, geotemp_Grade, std::atan(-0.02), 3.0);
  add(t, geotemp_Curb, 4.0, 0.15, 0.3);
  add(t, geotemp_HVDist, 0.0, 0.3);    // vertical
  add(t, geotemp_HVDist, 0.0004, 0.0); // too short for a grade
  add(t, geotemp_NamedFeature, 9.0, 9.0);
  add(t, geotemp_HVDist, 2.0, -0.5);
  ASSERT_EQ(t.NumberElements(), 7);
  const double chainV = -0.2 - 0.06 + 0.3 - 0.5;
  EXPECT_NEAR(t.HOffsetShoulder(), 5.0004, 1e-12);
  EXPECT_NEAR(t.VOffsetShoulder(), chainV, 1e-12);
  // The curb and the named feature stand where they are and carry their own angle.
  EXPECT_DOUBLE_EQ(t.ElementHOffsetCL(2), 4.0);
  EXPECT_DOUBLE_EQ(t.ElementVOffsetCL(2), 0.15);
  EXPECT_DOUBLE_EQ(t[2].angle, 0.3);
  EXPECT_DOUBLE_EQ(t.ElementHOffsetCL(5), 9.0);
  // The vertical step: a right angle, no slope, and passed over by the deltas.
  EXPECT_DOUBLE_EQ(t[3].angle, kPi / 2);
  EXPECT_EQ(t[3].slope, GEO_UNSET);
  EXPECT_EQ(t[4].angle, 0.0);
  EXPECT_EQ(t[4].slope, 0.0);
  EXPECT_NEAR(t.GetVertXSectionOffset(), -0.2, 1e-15);
  double dV, angle;
  t.TemplateDeltas(3.0002, 0.0, dV, angle, 0.0);
  EXPECT_NEAR(dV, 0.0 - (-0.2 - 0.06 + 0.3), 1e-9); // on the short level element after the step
  t.TemplateDeltas(4.0, 0.0, dV, angle, 0.0);
  EXPECT_NEAR(dV, -(0.04 - 0.25 * (4.0 - 3.0004)), 1e-9); // on the last element, falling 1 in 4
  EXPECT_EQ(t.GetElementIndexAtHOffset(1.0), 1);
  EXPECT_EQ(t.GetElementIndexAtHOffset(-1.0), -1);
  // Inside the offset from the centre line: no delta.
  CGeoTemplate offsetFirst;
  add(offsetFirst, geotemp_OffsetFromCL, 1.0, 0.0);
  add(offsetFirst, geotemp_Grade, 0.0, 2.0);
  offsetFirst.TemplateDeltas(0.5, 0.0, dV, angle, 0.0);
  EXPECT_EQ(dV, GEO_UNSET);
}

TEST(CGeoTemplate, FeatureNamingThroughTheFeatureKind)
{
  CGeoTemplate t;
  const std::u16string name = u"EOP";
  EXPECT_EQ(t.AddElement(geotemp_Feature, name.c_str()), 0);
  EXPECT_EQ(t.NumberElements(), 0);
  add(t, geotemp_Grade, 0.0, 1.0);
  add(t, geotemp_Grade, 0.0, 2.0);
  EXPECT_EQ(t.AddElement(geotemp_Feature, name.c_str()), 1);
  const std::u16string first = u"CROWN";
  EXPECT_EQ(t.InsertElement(geotemp_Feature, first.c_str()), 1);
  EXPECT_EQ(t.NumberElements(), 2);
  CString out;
  t.GetElementFeatureName(1, out);
  EXPECT_EQ(out, CString(L"EOP"));
  t.GetFeatureAtIndex(0, out);
  EXPECT_EQ(out, CString(L"CROWN"));
  // Names are cut to 32 units and found without regard to case.
  t.SetElementFeatureName(0, CString(L"A_very_long_feature_name_that_goes_on_and_on"));
  t.GetElementFeatureName(0, out);
  EXPECT_EQ(out.GetLength(), 32);
  double h, v;
  int index = 7;
  t.FeatureOffsets(CString(L"eop"), h, v, &index);
  EXPECT_EQ(index, 1);
  EXPECT_DOUBLE_EQ(h, 3.0);
  t.FeatureOffsets(CString(L"A_VERY_LONG_FEATURE_NAME_THAT_GOES_ON_AND_ON_AND_MORE"), h, v, &index);
  EXPECT_EQ(index, 0);
  t.FeatureOffsets(CString(L"NONE"), h, v, &index);
  EXPECT_EQ(h, GEO_UNSET);
  EXPECT_EQ(v, GEO_UNSET);
  EXPECT_EQ(index, -1);
  CGeoTemplate empty;
  empty.FeatureOffsets(-1, h, v);
  EXPECT_EQ(h, 0.0);
  EXPECT_EQ(v, 0.0);
  empty.FeatureOffsets(0, h, v);
  EXPECT_EQ(h, GEO_UNSET);
}

TEST(CGeoTemplate, NextLikelyElementFollowsTheLastKind)
{
  struct Case {
    geotemp_ElementType last;
    geotemp_ElementType next;
  };
  for (const Case& c : {Case{geotemp_Grade, geotemp_Grade}, Case{geotemp_OffsetFromCL, geotemp_Grade},
                        Case{geotemp_Curb, geotemp_Grade}, Case{geotemp_NamedFeature, geotemp_Grade},
                        Case{geotemp_HVDist, geotemp_HVDist}, Case{geotemp_SideSlope, geotemp_None}}) {
    CGeoTemplate t;
    add(t, geotemp_Grade, 0.0, 2.5);
    add(t, c.last, 0.5, 0.5, 0.5);
    geotemp_ElementType type;
    double h, a, b, cc;
    t.NextLikelyElement(type, h, a, b, cc);
    EXPECT_EQ(type, c.next) << c.last;
    EXPECT_EQ(h, c.next == geotemp_None ? GEO_UNSET : t.HOffsetShoulder()) << c.last;
    EXPECT_EQ(a, GEO_UNSET);
  }
  CGeoTemplate empty;
  geotemp_ElementType type;
  double h, a, b, c;
  empty.NextLikelyElement(type, h, a, b, c);
  EXPECT_EQ(type, geotemp_Grade);
  EXPECT_EQ(h, 0.0);
}

TEST(CGeoTemplate, ComparisonTolerances)
{
  struct Case {
    double dp0, dp1;
    bool equal;
  };
  for (const Case& c : {Case{5e-11, 0.0009, true}, Case{2e-10, 0.0, false}, Case{0.0, 0.0011, false}}) {
    CGeoTemplate a, b;
    add(a, geotemp_Grade, 0.1, 3.0, 1.0, L"Edge");
    add(b, geotemp_Grade, 0.1 + c.dp0, 3.0 + c.dp1, 7.0, L"EDGE"); // p2 and name case do not count
    EXPECT_EQ(a == b, c.equal) << c.dp0 << " " << c.dp1;
    EXPECT_EQ(a.Similar(&b), 1);
  }
  CGeoTemplate a, b;
  add(a, geotemp_Grade, 0.1, 3.0);
  add(b, geotemp_Grade, 0.1, 3.0);
  b.SetElementFlags(0, 7);
  EXPECT_FALSE(a == b);
  b.SetElementFeatureName(0, CString(L"X"));
  EXPECT_EQ(a.Similar(&b), 0);
}

TEST(CGeoTemplate, InterpolationPairsElementsAndPassesThroughTheirEnds)
{
  CGeoTemplate a, b;
  a.SetName(CString(L"A"));
  b.SetName(CString(L"B"));
  add(a, geotemp_Grade, std::atan(-0.02), 3.5, 0.0, L"EOP");
  add(a, geotemp_HVDist, 1.0, -0.5, 0.0, L"DITCH");
  add(a, geotemp_Grade, std::atan(0.25), 2.0);
  add(b, geotemp_Grade, std::atan(-0.04), 4.0, 0.0, L"eop");
  add(b, geotemp_HVDist, 2.0, -0.8, 0.0, L"DITCH");
  add(b, geotemp_Grade, std::atan(0.5), 3.0);

  CGeoTemplate out;
  out.SetName(CString(L"kept"));
  a.Interpolate(&b, 0.0, &out);
  EXPECT_EQ(out.Name(), CString(L"A"));
  EXPECT_TRUE(out == a);

  out.SetName(CString(L"kept"));
  a.Interpolate(&b, 1.0, &out);
  EXPECT_EQ(out.Name(), CString(L"kept"));
  ASSERT_EQ(out.NumberElements(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(out.ElementHOffsetCL(i), b.ElementHOffsetCL(i), 1e-12) << i;
    EXPECT_NEAR(out.ElementVOffsetCL(i), b.ElementVOffsetCL(i), 1e-12) << i;
  }

  a.Interpolate(&b, 0.5, &out);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(out.ElementHOffsetCL(i), (a.ElementHOffsetCL(i) + b.ElementHOffsetCL(i)) / 2, 1e-12) << i;
    EXPECT_NEAR(out.ElementVOffsetCL(i), (a.ElementVOffsetCL(i) + b.ElementVOffsetCL(i)) / 2, 1e-12) << i;
  }

  // A named element the end template lacks is left out; the others still pair in order.
  CGeoTemplate c;
  add(c, geotemp_Grade, 0.0, 1.0, 0.0, L"CURB_LINE");
  add(c, geotemp_Grade, std::atan(-0.02), 3.5, 0.0, L"EOP");
  add(c, geotemp_HVDist, 1.0, -0.5, 0.0, L"DITCH");
  c.Interpolate(&b, 1.0, &out);
  ASSERT_EQ(out.NumberElements(), 2);
  CString name;
  out.GetElementFeatureName(0, name);
  EXPECT_EQ(name, CString(L"EOP"));
  EXPECT_NEAR(out.ElementHOffsetCL(1), b.ElementHOffsetCL(1), 1e-12);
  EXPECT_NEAR(out.ElementVOffsetCL(1), b.ElementVOffsetCL(1), 1e-12);
}

// A grade that has to climb over less than half a millimetre keeps the chain on its end point
// instead of multiplying its width by tan(pi/2).
TEST(CGeoTemplate, NarrowClimbingGradeStaysOnItsEndPoint)
{
  CGeoTemplate a, b, out;
  add(a, geotemp_HVDist, 3.0, 0.0);
  add(a, geotemp_Grade, 0.0, 1.0);
  add(b, geotemp_HVDist, 3.9998, 0.3);
  add(b, geotemp_Grade, 0.0, 0.0004);
  a.Interpolate(&b, 1.0, &out);
  ASSERT_EQ(out.NumberElements(), 2);
  EXPECT_NEAR(out.HOffsetShoulder(), b.HOffsetShoulder(), 1e-9);
  EXPECT_NEAR(out.VOffsetShoulder(), b.VOffsetShoulder(), 1e-9);
}

TEST(CGeoTemplate, SideSlopeDeltas)
{
  CGeoTemplate t;
  add(t, geotemp_Grade, 0.0, 5.0);
  add(t, geotemp_SideSlope, std::atan(0.5), std::atan(1.0 / 3.0), 1.0);
  EXPECT_EQ(t.OnSideSlope(-6.0), 1);
  EXPECT_EQ(t.OnSideSlope(5.0), 0);
  EXPECT_DOUBLE_EQ(t.CutSlope(), std::atan(0.5));
  EXPECT_DOUBLE_EQ(t.FillSlope(), std::atan(1.0 / 3.0));
  int inDitch;
  double dV = 0, slope = 0, pointAngle = 0, catchH = 0;
  t.SlopeDeltas(5.5, 0.2, 1, inDitch, dV, slope, pointAngle, catchH);
  EXPECT_EQ(inDitch, 1);
  EXPECT_EQ(dV, GEO_UNSET);
  EXPECT_EQ(catchH, GEO_UNSET);
  // Cut: two metres beyond the ditch and 1.5 up; the slope line is 1.0 up there.
  t.SlopeDeltas(8.0, 1.5, 1, inDitch, dV, slope, pointAngle, catchH);
  EXPECT_EQ(inDitch, 0);
  EXPECT_NEAR(dV, 0.5, 1e-12);
  EXPECT_NEAR(catchH, 9.0, 1e-12);
  EXPECT_NEAR(pointAngle, std::atan(1.5 / 2.0), 1e-12);
  // Fill: three metres out and 2 down; the slope line is 1 down there.
  t.SlopeDeltas(8.0, -2.0, 0, inDitch, dV, slope, pointAngle, catchH);
  EXPECT_NEAR(dV, -1.0, 1e-12);
  EXPECT_NEAR(catchH, 11.0, 1e-12);
  EXPECT_DOUBLE_EQ(slope, std::atan(1.0 / 3.0));
  // Horizontal distance to a steep face at the point's height.
  CGeoTemplate wall;
  add(wall, geotemp_HVDist, 2.0, 0.0);
  add(wall, geotemp_HVDist, 1.0, 2.0);
  double dH, angle;
  wall.TemplateDeltasHorizontal(4.0, 1.0, dH, angle, 0.001);
  EXPECT_NEAR(dH, 4.0 - 2.5, 1e-12);
  EXPECT_NEAR(angle, std::atan(2.0), 1e-12);
}

TEST(CGeoTemplate, ElementAccessByKindAndRange)
{
  CGeoTemplate t;
  add(t, geotemp_Curb, 4.0, 0.15, 0.3);
  add(t, geotemp_Grade, 0.1, 2.0);
  double sh, sv, dh, dv, angle;
  double block[3] = {0, 0, 0};
  EXPECT_EQ(t.GetNthElement(0, geotemp_Grade, sh, sv, dh, dv, angle, block), 0);
  ASSERT_EQ(t.GetNthElement(0, geotemp_Curb, sh, sv, dh, dv, angle, block), 1);
  EXPECT_EQ(block[2], 0.3);
  EXPECT_EQ(sh, 4.0);
  EXPECT_EQ(t.GetNthElement(5, geotemp_Curb, sh, sv, dh, dv, angle, block), 0);
  EXPECT_EQ(t.GetElementType(9), geotemp_None);
  EXPECT_EQ(t.ElementHExtents(9), GEO_UNSET);
  const double values[2] = {0.0, 1.5};
  EXPECT_EQ(t.SetNthElement(1, geotemp_HVDist, values), 1);
  EXPECT_DOUBLE_EQ(t.HOffsetShoulder(), 0.0);
  EXPECT_DOUBLE_EQ(t.VOffsetShoulder(), 1.5);
  EXPECT_EQ(t.DeleteNthElement(3), 0);
  EXPECT_EQ(t.DeleteElement(0), 1);
  EXPECT_EQ(t.NumberElements(), 1);
  rd3def_TemplateElement rec;
  ASSERT_EQ(t.GetElement(0, rec), 1);
  EXPECT_EQ(rec.flags, 3);
  EXPECT_EQ(t.InsertElement(-4, rec), 1);
  EXPECT_EQ(t.InsertElement(99, rec), 1);
  EXPECT_EQ(t.NumberElements(), 3);
}

TEST(CGeoTemplate, ElementCrossesALineOfTheTemplatePlane)
{
  CGeoTemplate t;
  add(t, geotemp_HVDist, 4.0, -1.0);
  // The plane maps H to north and V to east: a level line at V = -0.5 crosses halfway.
  CGeoLine level(geo_nee{0.0, -0.5, 0.0}, geo_nee{10.0, -0.5, 0.0});
  CGeoPoint p;
  EXPECT_EQ(t.IntersectNthElementWithLine(0, level, p), 1);
  EXPECT_NEAR(p.Northing(), 2.0, 1e-12);
  EXPECT_NEAR(p.Easting(), -0.5, 1e-12);
  CGeoPoint untouched(7, 7, 7);
  EXPECT_EQ(t.IntersectNthElementWithLine(1, level, untouched), 0);
  EXPECT_EQ(untouched.Northing(), 7.0);
}

namespace {
// Every derived value of every element and the shoulder, exactly.
void expectSameDerivation(const CGeoTemplate& t, const CGeoTemplate& whole, const char* what)
{
  ASSERT_EQ(t.NumberElements(), whole.NumberElements()) << what;
  EXPECT_EQ(t.HOffsetShoulder(), whole.HOffsetShoulder()) << what;
  EXPECT_EQ(t.VOffsetShoulder(), whole.VOffsetShoulder()) << what;
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].startH, whole[i].startH) << what << " element " << i;
    EXPECT_EQ(t[i].startV, whole[i].startV) << what << " element " << i;
    EXPECT_EQ(t[i].endH, whole[i].endH) << what << " element " << i;
    EXPECT_EQ(t[i].endV, whole[i].endV) << what << " element " << i;
    EXPECT_EQ(t[i].slope, whole[i].slope) << what << " element " << i;
    EXPECT_EQ(t[i].angle, whole[i].angle) << what << " element " << i;
  }
}

// Elements first .. first + n - 1 of a chain of every kind in turn, the markers among its steps.
void addMixed(CGeoTemplate& t, int n, int first = 0)
{
  for (int i = first; i < first + n; ++i) {
    const double k = 0.1 * (i % 7) + 0.01 * i;
    switch (i % 6) {
    case 0:
      add(t, geotemp_Grade, std::atan(0.02 - 0.01 * k), 1.0 + k);
      break;
    case 1:
      add(t, geotemp_HVDist, 0.5 + k, -0.1 * k);
      break;
    case 2:
      add(t, geotemp_Curb, 3.0 + k, 0.15, 0.3);
      break;
    case 3:
      add(t, geotemp_OffsetFromCL, 0.2, 0.1 - k);
      break;
    case 4:
      add(t, geotemp_NamedFeature, 2.0 * k, k, 0.0, L"EP");
      break;
    default:
      add(t, geotemp_HVDist, i % 12 == 5 ? 0.0 : 0.0004, i % 12 == 5 ? 0.3 : 0.0);
      break;
    }
  }
}
} // namespace

// Appending an element derives it from the shoulder the elements before it leave: the result is
// the same as deriving the whole chain again, after every change the template offers.
TEST(CGeoTemplate, AppendedElementsDeriveAsTheWholeChainDoes)
{
  const double slope[3] = {0.6, 0.5, 1.0};
  const double grade[2] = {0.05, 2.0};
  const double step[2] = {1.0, -0.25};
  rd3def_TemplateElement record{};
  record.type = geotemp_HVDist;
  record.flags = 3;
  record.params[0] = 0.75;
  record.params[1] = 0.125;
  const struct {
    const char* what;
    void (*change)(CGeoTemplate&);
  } cases[] = {
      {"appended only", [](CGeoTemplate&) {}},
      {"after a reset", [](CGeoTemplate& t) { t.Reset(); }},
      {"after deleting the last element", [](CGeoTemplate& t) { t.DeleteElement(t.NumberElements() - 1); }},
      {"after deleting the first element", [](CGeoTemplate& t) { t.DeleteElement(0); }},
      {"after an insert at the front",
       [](CGeoTemplate& t) {
         const double v[2] = {0.3, 0.2};
         t.InsertElement(geotemp_OffsetFromCL, v);
       }},
      {"after setting an element",
       [](CGeoTemplate& t) {
         const double v[2] = {std::atan(-0.04), 3.0};
         t.SetNthElement(3, geotemp_Grade, v);
       }},
      {"after naming and flagging",
       [](CGeoTemplate& t) {
         t.SetElementFeatureName(1, CString(L"CL2"));
         t.SetElementFlags(2, 7);
         t.AddElement(geotemp_Feature, u"EOP");
       }},
      {"after a copy", [](CGeoTemplate& t) { t = CGeoTemplate(t); }},
  };
  for (const auto& c : cases) {
    CGeoTemplate t;
    addMixed(t, 40);
    c.change(t);
    addMixed(t, 13);
    t.AddElement(record);
    t.InsertElement(t.NumberElements(), record);
    t.InsertElement(t.NumberElements() + 3, record);
    add(t, geotemp_Grade, grade[0], grade[1]);
    add(t, geotemp_HVDist, step[0], step[1]);
    add(t, geotemp_SideSlope, slope[0], slope[1], slope[2]);
    const CGeoTemplate whole(t); // a copy derives every element again
    expectSameDerivation(t, whole, c.what);
  }

  // The template an interpolation gives, appended to.
  CGeoTemplate a, b, out;
  addMixed(a, 30);
  addMixed(b, 30);
  for (std::size_t i = 0; i < b.size(); ++i)
    if (b[i].Type() == geotemp_Grade)
      b.SetNthElement(static_cast<int>(i), geotemp_Grade, grade);
  a.Interpolate(&b, 0.4, &out);
  ASSERT_GT(out.NumberElements(), 0);
  addMixed(out, 9);
  expectSameDerivation(out, CGeoTemplate(out), "after an interpolation");
}

// Reading a template is one append per element: appending must derive only the new element, or
// a template of n elements (a road file's template record holds up to 65,535, and older files
// give single-element records without a count) derives n * n / 2 of them.
TEST(CGeoTemplate, AppendingDerivesOnlyTheNewElement)
{
  // A derived value no element has: an element that still holds it after an append was not
  // derived again by it.
  constexpr double kUntouched = -123456.75;
  constexpr int kElements = 3000;
  const struct {
    const char* what;
    void (*append)(CGeoTemplate&, int);
  } cases[] = {
      {"added by kind", [](CGeoTemplate& t, int i) { addMixed(t, 1, i); }},
      {"added by record",
       [](CGeoTemplate& t, int i) {
         CGeoTemplate one;
         addMixed(one, 1, i);
         t.AddElement(one[0].record);
       }},
      // A cross-section import places each point at the end of its template.
      {"inserted at the end",
       [](CGeoTemplate& t, int i) {
         CGeoTemplate one;
         addMixed(one, 1, i);
         t.InsertElement(i % 2 == 0 ? t.NumberElements() : t.NumberElements() + 5, one[0].record);
       }},
  };
  for (const auto& c : cases) {
    CGeoTemplate t;
    std::uint64_t derived = 0;
    for (int i = 0; i < kElements; ++i) {
      c.append(t, i);
      for (CGeoTemplateElement& e : t) {
        if (e.startH != kUntouched)
          ++derived;
        e.startH = kUntouched;
      }
    }
    EXPECT_EQ(derived, std::uint64_t(kElements)) << c.what;
  }
}

// The stored record: 102 bytes, little-endian, field by field.
TEST(CGeoTemplate, RecordBytesRoundTrip)
{
  rd3def_TemplateElement rec{};
  geotemp_SetElementName(rec, CString(L"EOP\u00e9"));
  rec.type = geotemp_SideSlope;
  rec.flags = 3;
  rec.params[0] = 0.5;
  rec.params[1] = -1.25;
  rec.params[2] = 2e-308;
  rec.params[3] = 1e300;
  unsigned char bytes[kTemplateElementBytes];
  rd3def_EncodeTemplateElement(rec, bytes);
  EXPECT_EQ(bytes[0], 'E');
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[6], 0xE9);
  EXPECT_EQ(bytes[66], 24);
  EXPECT_EQ(bytes[67], 0);
  EXPECT_EQ(bytes[68], 3);
  EXPECT_EQ(bytes[77], 0x3F); // 0.5 = 0x3FE0000000000000, high byte last
  EXPECT_EQ(bytes[76], 0xE0);
  rd3def_TemplateElement back{};
  rd3def_DecodeTemplateElement(bytes, back);
  EXPECT_EQ(geotemp_ElementName(back), CString(L"EOP\u00e9"));
  EXPECT_EQ(back.type, rec.type);
  for (int k = 0; k < 4; ++k) // copied out of the packed records, which leave them unaligned
    EXPECT_EQ(double{back.params[k]}, double{rec.params[k]});
}

// --- The preview, checked by pixels in a memory device context ---

namespace {

struct Preview {
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 100;
  Preview()
  {
    EXPECT_TRUE(screen.CreateCompatibleDC(nullptr));
    EXPECT_TRUE(screenBitmap.CreateBitmap(1, 1, 1, 32, nullptr));
    screen.SelectObject(&screenBitmap);
    EXPECT_TRUE(memory.CreateCompatibleDC(&screen));
  }
  void Draw(CGeoTemplate& t, bool right, bool names, bool points)
  {
    t.DrawSection(CRect(0, 0, kWidth, kHeight), &screen, &memory, kLine, kBack, right, names, points, 1);
  }
  COLORREF At(int x, int y) const { return memory.GetPixel(x, y); }
  bool ColumnHas(int x, int y0, int y1, COLORREF c) const
  {
    for (int y = y0; y <= y1; ++y)
      if (At(x, y) == c)
        return true;
    return false;
  }
  static constexpr COLORREF kLine = RGB(0, 0, 255);
  static constexpr COLORREF kBack = RGB(0, 80, 0);
  CDC screen;
  CBitmap screenBitmap;
  CDC memory;
};

} // namespace

TEST(CGeoTemplatePreview, LevelTemplateWithCentreLineAndMarkers)
{
  CGeoTemplate t;
  add(t, geotemp_Grade, 0.0, 10.0);
  Preview p;
  p.Draw(t, true, false, true);
  const COLORREF centre = _complementarycolor(Preview::kBack);
  // Scale (200 - 10) / (10 * 1.2); the chain runs from x 15 to 15 + trunc(10 * scale) = 173 on y 50.
  EXPECT_EQ(p.At(100, 20), Preview::kBack);
  EXPECT_EQ(p.At(15, 30), centre);
  EXPECT_EQ(p.At(15, 70), centre);
  EXPECT_EQ(p.At(16, 50), Preview::kLine);
  EXPECT_EQ(p.At(100, 50), Preview::kLine);
  EXPECT_EQ(p.At(171, 50), Preview::kLine);
  EXPECT_EQ(p.At(100, 49), Preview::kBack);
  EXPECT_EQ(p.At(190, 50), Preview::kBack);
  // Red crosses at the centre-line point and at the element's end.
  EXPECT_EQ(p.At(11, 46), RGB(192, 0, 0));
  EXPECT_EQ(p.At(169, 46), RGB(192, 0, 0));
}

TEST(CGeoTemplatePreview, LeftSideIsMirrored)
{
  CGeoTemplate t;
  add(t, geotemp_Grade, 0.0, 10.0);
  Preview p;
  p.Draw(t, false, false, false);
  const COLORREF centre = _complementarycolor(Preview::kBack);
  EXPECT_EQ(p.At(185, 30), centre);
  EXPECT_EQ(p.At(15, 30), Preview::kBack);
  EXPECT_EQ(p.At(100, 50), Preview::kLine);
  EXPECT_EQ(p.At(30, 50), Preview::kLine);
  EXPECT_EQ(p.At(20, 50), Preview::kBack);
}

TEST(CGeoTemplatePreview, CurbIsAGreyPolygon)
{
  CGeoTemplate t;
  add(t, geotemp_Grade, 0.0, 10.0);
  add(t, geotemp_Curb, 5.0, 0.5, 0.0);
  Preview p;
  p.Draw(t, true, false, false);
  // The curb's upright part spans x 91..94 and y 46..51 around its top (5, 0.5).
  EXPECT_EQ(p.At(92, 49), RGB(160, 160, 160));
  EXPECT_EQ(p.At(94, 46), RGB(0, 0, 0));
  // The chain is a little lower now (y0 = 53) to make room for the curb.
  EXPECT_EQ(p.At(120, 53), Preview::kLine);
}

TEST(CGeoTemplatePreview, SideSlopeStrokes)
{
  CGeoTemplate t;
  add(t, geotemp_Grade, 0.0, 10.0);
  add(t, geotemp_SideSlope, std::atan(0.5), std::atan(0.5), 0.0);
  Preview p;
  p.Draw(t, true, false, false);
  // Shoulder at x 146; the fill stroke runs down-right to (169, 61), the cut stroke up to (169, 39).
  EXPECT_TRUE(p.ColumnHas(157, 54, 57, Preview::kLine));
  EXPECT_TRUE(p.ColumnHas(157, 43, 46, Preview::kLine));
  EXPECT_EQ(p.At(157, 50), Preview::kBack);
}

// A template of markers alone has no extent to scale: the preview shows the centre line only.
TEST(CGeoTemplatePreview, MarkersOnlyDrawTheCentreLine)
{
  CGeoTemplate t;
  add(t, geotemp_NamedFeature, 2.0, 1.0);
  t.SetElementFeatureName(0, CString(L"PT"));
  Preview p;
  p.Draw(t, true, true, true);
  const COLORREF centre = _complementarycolor(Preview::kBack);
  EXPECT_EQ(p.At(15, 50), centre);
  int marked = 0;
  for (int y = 20; y < 100; ++y)
    for (int x = 20; x < 200; ++x)
      marked += p.At(x, y) != Preview::kBack;
  EXPECT_EQ(marked, 0);
  ASSERT_NE(t.PreviewBitmap(), nullptr);
  // Reset gives the bitmap back; drawing again makes a new one.
  t.Reset();
  EXPECT_EQ(t.PreviewBitmap(), nullptr);
  p.Draw(t, true, false, false);
  EXPECT_NE(t.PreviewBitmap(), nullptr);
}

// A damaged template (values that are not numbers, or beyond any bitmap) still previews its
// background and centre line: its pixels are held to what an int can carry instead of being
// converted out of range (which a sanitised build reports).
TEST(CGeoTemplatePreview, DamagedValuesStillDraw)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    geotemp_ElementType type;
    double p0, p1;
  };
  for (const Case& c : {Case{geotemp_Curb, nan, 0.1}, Case{geotemp_Curb, 1e300, -1e300},
                        Case{geotemp_HVDist, 1e300, nan}, Case{geotemp_Grade, 0.0, nan}}) {
    CGeoTemplate t;
    add(t, geotemp_Grade, 0.0, 10.0);
    add(t, c.type, c.p0, c.p1, 0.1);
    Preview p;
    p.Draw(t, true, true, true);
    EXPECT_EQ(p.At(15, 20), _complementarycolor(Preview::kBack)) << c.type << " " << c.p0;
    EXPECT_EQ(p.At(0, 0), Preview::kBack) << c.type << " " << c.p0;
  }
}
