/*
 * Checks road templates from the single segment up to a dictionary of named templates, and finally
 * a whole road built inside a loaded plugin. A template owns an ordered list of segments, each
 * with an offset, a height and a borrowed pointer to a code description. Operations on a template
 * rearrange, split or shift those segments in place, while the dictionary applies conversions to
 * all its templates and records the offset convention in a flag. Ownership runs through all the
 * tests: segments pass to a template and templates to a dictionary, which keeps even a displaced
 * template until it is destroyed itself. The helpers read offsets and heights in list order, so
 * comparing their results checks the order as well.
 */
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEFindChainage.h"
#include "orbisk/ieObjects/IEObject.h"
#include "orbisk/ieObjects/IEParcel.h"
#include "orbisk/ieObjects/IESurface.h"
#include "orbisk/tests/data/TestPlugin.h"
#include "platform/brastel/Brastel.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {

// offset/height pairs of a template.
using Points = std::vector<std::pair<double, double>>;

// The code description is only referenced, so it must outlive the segment. The segment itself is
// meant for a template, which takes it over.
CIETemplateSegment* Segment(double offset, double height, CIECodeDescription* code = nullptr)
{
  auto* segment = new CIETemplateSegment;
  segment->SetData(CIETemplateSegment::TS_OFFSET, offset);
  segment->SetData(CIETemplateSegment::TS_HEIGHT, height);
  segment->SetCodeDescription(code);
  return segment;
}

// Puts the same code object on all segments. The caller owns the result until it goes into a
// dictionary.
CIERoadTemplate* Template(const wchar_t* name, const Points& points, CIECodeDescription* code = nullptr)
{
  auto* result = new CIERoadTemplate;
  result->SetName(Text(name));
  for (const auto& [offset, height] : points)
    result->AddSegment(Segment(offset, height, code));
  return result;
}

std::vector<double> Offsets(const CIERoadTemplate& t)
{
  std::vector<double> offsets;
  for (int i = 0; i < t.GetNumberOfSegments(); ++i)
    offsets.push_back(t.GetSegmentAt(i)->GetData(CIETemplateSegment::TS_OFFSET));
  return offsets;
}

std::vector<double> Heights(const CIERoadTemplate& t)
{
  std::vector<double> heights;
  for (int i = 0; i < t.GetNumberOfSegments(); ++i)
    heights.push_back(t.GetSegmentAt(i)->GetData(CIETemplateSegment::TS_HEIGHT));
  return heights;
}

// Collects addresses, so equal sets before and after an operation mean that no segment was lost or
// replaced by a copy. A segment listed twice would not show here, but it would lengthen the
// offsets list.
std::set<const CIETemplateSegment*> SegmentSet(const CIERoadTemplate& t)
{
  std::set<const CIETemplateSegment*> segments;
  for (int i = 0; i < t.GetNumberOfSegments(); ++i)
    segments.insert(t.GetSegmentAt(i));
  return segments;
}

} // namespace

TEST(IETemplateSegment, ValuesCodeAndClone)
{
  CIECodeDescription code(Text(L"EP"));
  CIETemplateSegment segment;
  EXPECT_EQ(segment.GetData(CIETemplateSegment::TS_OFFSET), 0.0);
  EXPECT_EQ(segment.GetCodeDescription(), nullptr);
  segment.SetData(CIETemplateSegment::TS_OFFSET, -3.5);
  segment.SetData(CIETemplateSegment::TS_HEIGHT, 0.25);
  // Index 2 lies just past the two values. The write is ignored and the read gives 0, so a bad
  // index cannot reach neighbouring memory.
  segment.SetData(static_cast<CIETemplateSegment::ETSDataType>(2), 9.0);
  EXPECT_EQ(segment.GetData(static_cast<CIETemplateSegment::ETSDataType>(2)), 0.0);
  segment.SetCodeDescription(&code);
  CIETemplateSegment* clone = segment.clone();
  EXPECT_EQ(clone->GetData(CIETemplateSegment::TS_OFFSET), -3.5);
  EXPECT_EQ(clone->GetData(CIETemplateSegment::TS_HEIGHT), 0.25);
  // The clone copies the values but shares the code description, since segments do not own it.
  EXPECT_EQ(clone->GetCodeDescription(), &code);
  delete clone;
}

TEST(IERoadTemplate, ValuesInsertionAndSearch)
{
  CIERoadTemplate t;
  EXPECT_EQ(t.GetData(CIERoadTemplate::CS_CUT_SLOPE), 0.0);
  t.SetData(CIERoadTemplate::CS_FILL_SLOPE, 0.5);
  t.SetData(static_cast<CIERoadTemplate::ECSDataType>(2), 1.0);
  EXPECT_EQ(t.GetData(CIERoadTemplate::CS_FILL_SLOPE), 0.5);
  EXPECT_EQ(t.GetData(static_cast<CIERoadTemplate::ECSDataType>(2)), 0.0);

  t.AddSegment(nullptr);
  EXPECT_EQ(t.GetNumberOfSegments(), 0);
  for (double offset : {1.0, 2.0, 3.0})
    t.AddSegment(Segment(offset, 0.0));
  // One object serves the rejected calls and the later valid one. A rejected insertion therefore
  // must neither keep nor free it; ownership passes only when the insertion succeeds.
  CIETemplateSegment* outside = Segment(9.0, 0.0);
  // With three segments, positions 0 to 3 are valid. 5 and -1 are refused, not clamped to the
  // nearest end.
  t.InsertTemplateAt(5, outside);
  t.InsertTemplateAt(-1, outside);
  t.InsertTemplateAt(1, nullptr);
  EXPECT_EQ(t.GetNumberOfSegments(), 3);
  t.InsertTemplateAt(3, outside); // appends
  // Starting from 1, 2, 3, 9, inserting at 0 gives 0, 1, 2, 3, 9, and inserting at 2 then puts 1.5
  // in front of 2.
  t.InsertTemplateAt(0, Segment(0.0, 0.0));
  t.InsertTemplateAt(2, Segment(1.5, 0.0));
  EXPECT_EQ(Offsets(t), (std::vector<double>{0.0, 1.0, 1.5, 2.0, 3.0, 9.0}));
  EXPECT_EQ(t.GetSegmentAt(6), nullptr);
  EXPECT_EQ(t.GetSegmentAt(-1), nullptr);

  // A match needs exactly equal values and the very same code object.
  CIECodeDescription code(Text(L"EP"));
  CIECodeDescription sameName(Text(L"EP"));
  // Segment 3 is the one with offset 2.0 after the insertions above.
  t.GetSegmentAt(3)->SetCodeDescription(&code);
  CIETemplateSegment probe;
  probe.SetData(CIETemplateSegment::TS_OFFSET, 2.0);
  EXPECT_EQ(t.FindSegment(&probe), -1);
  probe.SetCodeDescription(&sameName);
  EXPECT_EQ(t.FindSegment(&probe), -1);
  probe.SetCodeDescription(&code);
  EXPECT_EQ(t.FindSegment(&probe), 3);
  // Even a height difference of 1e-12 prevents a match, whereas IsEqual allows a tolerance. Values
  // that went through arithmetic may therefore not be found.
  probe.SetData(CIETemplateSegment::TS_HEIGHT, 1e-12);
  EXPECT_EQ(t.FindSegment(&probe), -1);
  EXPECT_EQ(t.FindSegment(nullptr), -1);

  // Subtracts the given centre-line height from all segments: 0 - 1.25 = -1.25 for the six of
  // them.
  t.RemoveCLHeight(1.25);
  EXPECT_EQ(Heights(t), (std::vector<double>(6, -1.25)));
}

// Segments with negative offsets move, in list order, to a new template that the caller owns;
// without any, the result is null and nothing changes. A point at exactly 0 stays with the right
// side if there is one, as in -5, 0, 3, but goes left when it would be all that remains, as in -5,
// -2, 0.
TEST(IERoadTemplate, SeparateLeftPart)
{
  const struct {
    Points points;
    bool separated;
    std::vector<double> left;
    std::vector<double> kept;
  } cases[] = {
      {{{-5, 1}, {-2, 2}, {0, 0}}, true, {-5, -2, 0}, {}}, // the lone centre-line point goes too
      {{{-5, 1}, {0, 0}, {3, 2}}, true, {-5}, {0, 3}},
      {{{1, 0}, {4, 0}}, false, {}, {1, 4}},
      {{}, false, {}, {}},
      {{{3, 0}, {-1, 0}, {2, 0}, {-4, 0}}, true, {-1, -4}, {3, 2}},
      {{{-1, 0}, {0.0001, 0}}, true, {-1}, {0.0001}}, // only an exact 0 moves
  };
  for (const auto& c : cases) {
    std::unique_ptr<CIERoadTemplate> t(Template(L"T1", c.points));
    t->SetData(CIERoadTemplate::CS_CUT_SLOPE, 2.0);
    // The segments are moved, not copied, so each of the two templates frees its own share at the
    // end of the pass.
    std::unique_ptr<CIERoadTemplate> left(t->SeparateLeftPart());
    ASSERT_EQ(left != nullptr, c.separated) << c.points.size();
    EXPECT_EQ(Offsets(*t), c.kept);
    if (!left)
      continue;
    EXPECT_EQ(Offsets(*left), c.left);
    EXPECT_EQ(left->GetName(), L"T1");
    // The new template takes over the name but not the slopes: its cut slope is 0 while the source
    // keeps 2.
    EXPECT_EQ(left->GetData(CIERoadTemplate::CS_CUT_SLOPE), 0.0);
    EXPECT_EQ(t->GetData(CIERoadTemplate::CS_CUT_SLOPE), 2.0);
  }
}

// Negative offsets change sign and move to their place in ascending order, so 1, 5, -3 becomes 1,
// 3, 5. This is no general sort: 3, 1 has no negative offset and keeps its order.
TEST(IERoadTemplate, MakeOffsetsPositiveAndOrdered)
{
  const struct {
    std::vector<double> before;
    std::vector<double> after;
  } cases[] = {
      {{-10, -5, -2}, {2, 5, 10}},
      {{-2, -5, -10}, {2, 5, 10}},
      {{1, 5, -3}, {1, 3, 5}},
      {{-4, 5, -3}, {3, 4, 5}},
      {{0, -1, -5}, {0, 1, 5}},
      {{3, 1}, {3, 1}}, // non-negative ones stay put
      {{}, {}},
      {{-7}, {7}},
  };
  for (const auto& c : cases) {
    CIERoadTemplate t;
    // The height is tied to the signed offset, -10 going with -0.1, so that a segment can still be
    // recognised once its offset has become 10.
    for (double offset : c.before)
      t.AddSegment(Segment(offset, offset * 0.01));
    const auto segments = SegmentSet(t);
    t.MakeOffsetsPositiveAndOrdered();
    EXPECT_EQ(Offsets(t), c.after);
    // Every segment still there once, with its own height.
    EXPECT_EQ(SegmentSet(t), segments);
    // Heights keep their sign, hence the absolute value: the segment now at 10 must still carry
    // 0.1 in magnitude. Swapping offsets between segments instead of moving whole segments would
    // fail here.
    for (int i = 0; i < t.GetNumberOfSegments(); ++i) {
      const CIETemplateSegment* s = t.GetSegmentAt(i);
      EXPECT_DOUBLE_EQ(std::abs(s->GetData(CIETemplateSegment::TS_HEIGHT)),
                       s->GetData(CIETemplateSegment::TS_OFFSET) * 0.01);
    }
  }
}

// Each step spoils one property and then restores it or matches it on the other side, so a failure
// points to one rule. Names, segment counts, offsets, heights and codes all have to agree.
TEST(IERoadTemplate, IsEqualStrict)
{
  CIECodeDescription ep(Text(L"EP"));
  CIECodeDescription epAgain(Text(L"EP"));
  CIECodeDescription sh(Text(L"SH"));
  // The heights 1.0004 and 1.0001 differ by 0.0003 and count as equal; further down, 1.05 differs
  // by about 0.05 and does not.
  std::unique_ptr<CIERoadTemplate> a(Template(L"T", {{0, 0}, {3, 1.0004}}, &ep));
  std::unique_ptr<CIERoadTemplate> b(Template(L"T", {{0, 0}, {3, 1.0001}}, &epAgain));
  // Heights agree to the tolerance, codes by name.
  EXPECT_TRUE(a->IsEqual(b.get(), false));
  EXPECT_FALSE(a->IsEqual(nullptr, false));
  // Template names are compared with regard to case, so t is not T.
  b->SetName(Text(L"t"));
  EXPECT_FALSE(a->IsEqual(b.get(), false));
  b->SetName(Text(L"T"));

  b->GetSegmentAt(1)->SetData(CIETemplateSegment::TS_HEIGHT, 1.05);
  EXPECT_FALSE(a->IsEqual(b.get(), false));
  b->GetSegmentAt(1)->SetData(CIETemplateSegment::TS_HEIGHT, 1.0);
  b->GetSegmentAt(1)->SetData(CIETemplateSegment::TS_OFFSET, 3.1);
  EXPECT_FALSE(a->IsEqual(b.get(), false));
  b->GetSegmentAt(1)->SetData(CIETemplateSegment::TS_OFFSET, 3.0);

  b->GetSegmentAt(1)->SetCodeDescription(&sh);
  EXPECT_FALSE(a->IsEqual(b.get(), false));
  // A code on one side only is a difference, while two missing codes are equal, as the next step
  // shows.
  b->GetSegmentAt(1)->SetCodeDescription(nullptr);
  EXPECT_FALSE(a->IsEqual(b.get(), false));
  a->GetSegmentAt(1)->SetCodeDescription(nullptr);
  EXPECT_TRUE(a->IsEqual(b.get(), false));

  b->AddSegment(Segment(6, 0));
  EXPECT_FALSE(a->IsEqual(b.get(), false));
  // With the second argument false the comparison leaves this template as it was, even when the
  // counts differ by one.
  EXPECT_EQ(a->GetNumberOfSegments(), 2);
}

TEST(IERoadTemplate, IsEqualTolerantAddsTheMissingCentreLinePoint)
{
  CIECodeDescription code(Text(L"EP"));
  // The other starts with a centre-line point that this template lacks: a clone goes in front.
  std::unique_ptr<CIERoadTemplate> other(Template(L"T", {{0, 0}, {3, -0.06}, {6, -0.1}}, &code));
  std::unique_ptr<CIERoadTemplate> mine(Template(L"T", {{3, -0.06}, {6, -0.1}}, &code));
  // This call changes the template it is called on: with 2 segments against 3, the missing point
  // is inserted first and then all three pairs are compared. Do not use the tolerant form where
  // the left-hand template must stay untouched.
  EXPECT_TRUE(mine->IsEqual(other.get(), true));
  EXPECT_EQ(Offsets(*mine), (std::vector<double>{0, 3, 6}));
  // The inserted point must be a separate object, since each template frees its own segments. The
  // code pointer is shared as usual.
  EXPECT_NE(mine->GetSegmentAt(0), other->GetSegmentAt(0));
  EXPECT_EQ(mine->GetSegmentAt(0)->GetCodeDescription(), &code);

  // ... or, when it does not start with one, at the end.
  std::unique_ptr<CIERoadTemplate> otherEnd(
      Template(L"T", {{-6, -0.1}, {-3, -0.06}, {0.0001, 0.0001}}, &code));
  std::unique_ptr<CIERoadTemplate> mineEnd(Template(L"T", {{-6, -0.1}, {-3, -0.06}}, &code));
  // A point at 0.0001 still counts as lying on the centre line here, unlike in SeparateLeftPart,
  // where 0.0001 is treated as a right-hand offset.
  EXPECT_TRUE(mineEnd->IsEqual(otherEnd.get(), true));
  EXPECT_EQ(mineEnd->GetNumberOfSegments(), 3);

  // Counts may differ by one only.
  std::unique_ptr<CIERoadTemplate> shortOne(Template(L"T", {{3, -0.06}}, &code));
  // 1 against 3 segments is refused before anything is inserted, so the shorter template still has
  // one.
  EXPECT_FALSE(shortOne->IsEqual(other.get(), true));
  EXPECT_EQ(shortOne->GetNumberOfSegments(), 1);

  // One more segment here is not compared.
  std::unique_ptr<CIERoadTemplate> longer(Template(L"T", {{0, 0}, {3, -0.06}, {6, -0.1}, {9, 5}}, &code));
  EXPECT_TRUE(longer->IsEqual(other.get(), true));
  // One fewer segment that is no centre-line point: the missing one compares as absent.
  std::unique_ptr<CIERoadTemplate> fewer(Template(L"T", {{3, -0.06}, {6, -0.1}}, &code));
  std::unique_ptr<CIERoadTemplate> otherNoCL(Template(L"T", {{3, -0.06}, {6, -0.1}, {9, -0.2}}, &code));
  // The point at 9 is no centre-line point, so nothing is inserted and the third pair has no
  // partner on this side.
  EXPECT_FALSE(fewer->IsEqual(otherNoCL.get(), true));
  EXPECT_EQ(fewer->GetNumberOfSegments(), 2);
}

// Central offsets are measured from the centre line, sequential ones from the previous segment.
// The first flag selects offsets and the second heights, and a conversion runs over all templates
// in the dictionary.
TEST(IERoadTemplatesDictionary, OffsetConventionsConvertBothWays)
{
  CIERoadTemplatesDictionary dictionary(true, false);
  EXPECT_TRUE(dictionary.AreCentralOffsetsUsed());
  EXPECT_FALSE(dictionary.AreAbsHeightsUsed());
  // The dictionary owns this template; the raw pointer is kept to watch the conversions happen in
  // place.
  CIERoadTemplate* t = Template(L"T", {{2, 1}, {5, 3}, {9, 4}});
  dictionary.AddRoadTemplate(t);
  dictionary.AddRoadTemplate(Template(L"U", {{-1, 0}, {-4, -2}}));

  // With neither quantity selected the call does nothing, and the convention flag stays as it was.
  dictionary.ConvertOffsetsCentralToSeq(false, false);
  EXPECT_TRUE(dictionary.AreCentralOffsetsUsed());
  EXPECT_EQ(Offsets(*t), (std::vector<double>{2, 5, 9}));

  dictionary.ConvertOffsetsCentralToSeq(true, false);
  EXPECT_FALSE(dictionary.AreCentralOffsetsUsed());
  // 2, 5, 9 becomes 2, 5 - 2 = 3, 9 - 5 = 4. Each difference needs the predecessor's old value:
  // subtracting the already converted 3 would give 6 in the last place. The heights 1, 3, 4 are
  // not selected and stay.
  EXPECT_EQ(Offsets(*t), (std::vector<double>{2, 3, 4}));
  EXPECT_EQ(Heights(*t), (std::vector<double>{1, 3, 4}));
  EXPECT_EQ(Offsets(*dictionary.FindRoadTemplate(Text(L"U"))), (std::vector<double>{-1, -3}));

  dictionary.ConvertOffsetsSeqToCentral(true, false);
  EXPECT_TRUE(dictionary.AreCentralOffsetsUsed());
  // Going back is a running sum, 2, 2 + 3 = 5, 5 + 4 = 9, which here does use the predecessor's
  // already converted value.
  EXPECT_EQ(Offsets(*t), (std::vector<double>{2, 5, 9}));
  EXPECT_EQ(Offsets(*dictionary.FindRoadTemplate(Text(L"U"))), (std::vector<double>{-1, -4}));

  // Heights alone still set the flag; the absolute-heights flag never changes.
  dictionary.ConvertOffsetsCentralToSeq(false, true);
  EXPECT_FALSE(dictionary.AreCentralOffsetsUsed());
  EXPECT_EQ(Offsets(*t), (std::vector<double>{2, 5, 9}));
  // Heights follow the same rule: 1, 3 - 1 = 2, 4 - 3 = 1.
  EXPECT_EQ(Heights(*t), (std::vector<double>{1, 2, 1}));
  dictionary.ConvertOffsetsSeqToCentral(false, false);
  EXPECT_FALSE(dictionary.AreCentralOffsetsUsed());
  dictionary.ConvertOffsetsSeqToCentral(false, true);
  EXPECT_EQ(Heights(*t), (std::vector<double>{1, 3, 4}));
  EXPECT_FALSE(dictionary.AreAbsHeightsUsed());
}

TEST(IERoadTemplatesDictionary, FindIterateAndRemove)
{
  CIERoadTemplatesDictionary dictionary(false, true);
  EXPECT_EQ(dictionary.GetStartPosition(), nullptr);
  EXPECT_EQ(dictionary.GetNumberOfRoadTemplates(), 0);
  // Null is ignored; the count of 4 below confirms that it left no entry.
  dictionary.AddRoadTemplate(nullptr);
  std::set<const CIERoadTemplate*> added;
  // A and a are separate keys, because lookup is case-sensitive; b is not found although B is
  // present.
  for (const wchar_t* name : {L"A", L"a", L"B", L"C"}) {
    CIERoadTemplate* t = Template(name, {{1, 0}});
    added.insert(t);
    dictionary.AddRoadTemplate(t);
  }
  EXPECT_EQ(dictionary.GetNumberOfRoadTemplates(), 4);
  EXPECT_EQ(dictionary.FindRoadTemplate(Text(L"a"))->GetName(), L"a");
  EXPECT_EQ(dictionary.FindRoadTemplate(Text(L"b")), nullptr);

  std::set<const CIERoadTemplate*> seen;
  const CIERoadTemplatesDictionary& constant = dictionary;
  // GetNextRoadTemplate returns the current template and moves the position on, which becomes null
  // after the last one. The visits are gathered in a set so that the test does not depend on their
  // order.
  for (POSITION position = constant.GetStartPosition(); position;)
    seen.insert(constant.GetNextRoadTemplate(position));
  EXPECT_EQ(seen, added);

  dictionary.RemoveRoadTemplate(Text(L"B"));
  // Removing an unknown name does nothing, so the count drops by one for the two calls.
  dictionary.RemoveRoadTemplate(Text(L"missing"));
  EXPECT_EQ(dictionary.GetNumberOfRoadTemplates(), 3);
  EXPECT_EQ(dictionary.FindRoadTemplate(Text(L"B")), nullptr);
}

TEST(IERoadTemplatesDictionary, DisplacedTemplateStaysOwnedUntilTheDictionaryDies)
{
  // Allocated on the heap so that the test decides when the destructor runs, as that is where a
  // double deletion would show up.
  auto* dictionary = new CIERoadTemplatesDictionary(true, true);
  CIERoadTemplate* first = Template(L"T", {{1, 0}});
  CIERoadTemplate* second = Template(L"T", {{2, 0}});
  dictionary->AddRoadTemplate(first);
  dictionary->AddRoadTemplate(second);
  EXPECT_EQ(dictionary->FindRoadTemplate(Text(L"T")), second);
  // The count covers the templates reachable by name; the displaced one is held but not counted.
  EXPECT_EQ(dictionary->GetNumberOfRoadTemplates(), 1);
  // A cross section may still refer to the first: it is alive after its successor is removed.
  dictionary->RemoveRoadTemplate(Text(L"T"));
  // Reading through the old pointer is the actual check: had the template been freed when it was
  // displaced or when its successor was removed, this would touch freed memory.
  EXPECT_EQ(first->GetSegmentAt(0)->GetData(CIETemplateSegment::TS_OFFSET), 1.0);
  EXPECT_EQ(dictionary->GetNumberOfRoadTemplates(), 0);

  // The same template handed in again, or renamed and handed in again, is still owned once.
  CIERoadTemplate* third = Template(L"X", {{3, 0}});
  dictionary->AddRoadTemplate(third);
  // Adding what is already stored under its name must not treat it as displaced, or it would be
  // held twice and destroyed twice.
  dictionary->AddRoadTemplate(third);
  third->SetName(Text(L"Y"));
  // The entry is stored under the name the template had when it was added, so after renaming,
  // adding it again has to drop the old key X as well as create Y.
  dictionary->AddRoadTemplate(third);
  EXPECT_EQ(dictionary->FindRoadTemplate(Text(L"X")), nullptr);
  EXPECT_EQ(dictionary->FindRoadTemplate(Text(L"Y")), third);
  first->SetName(Text(L"Y"));
  // The first template returns from the displaced ones to the named ones while the third goes the
  // other way. It has to leave the displaced ones, or the destructor would meet it in both places.
  dictionary->AddRoadTemplate(first); // a displaced template displacing another
  EXPECT_EQ(dictionary->FindRoadTemplate(Text(L"Y")), first);
  EXPECT_EQ(dictionary->GetNumberOfRoadTemplates(), 1);
  delete dictionary; // first, third: each destroyed once
}

// Objects allocated in one module are used, cloned and destroyed in another, which works only if
// both sides agree on class layout and share the same heap.
TEST(IERoadOwnership, RoadMadeInAPluginIsDestroyedHere)
{
  HMODULE module = nullptr;
  FARPROC make = nullptr;
  ASSERT_TRUE(qelv_load::LoadAndResolve(ORBISK_TEST_PLUGIN, "MakeRoad", &module, &make));
  // Zero-initialised, so that a member the plugin does not fill reads as null and fails the checks
  // below.
  TPluginRoad road{};
  // The resolved address has no usable type. The step through void (*)() is the usual generic
  // function-pointer form, and the final signature must match the plugin's MakeRoad exactly, since
  // nothing checks it.
  reinterpret_cast<void (*)(TPluginRoad*)>(reinterpret_cast<void (*)()>(make))(&road);

  ASSERT_NE(road.templates, nullptr);
  EXPECT_EQ(road.templates->GetNumberOfRoadTemplates(), 2);
  const CIERoadTemplate* left = road.templates->FindRoadTemplate(Text(L"left part"));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(Offsets(*left), (std::vector<double>{-4, -4}));
  // The static_cast relies on the requested part kind: a part listed under PART_CROSS_SECTIONS has
  // to be a CIECrossSectionSet.
  const auto* sections = static_cast<const CIECrossSectionSet*>(
      road.parts->GetAlignmentPartAt(IIEAlignmentPart::PART_CROSS_SECTIONS, 0));
  ASSERT_NE(sections, nullptr);
  EXPECT_TRUE(sections->IsTemplateUsed(Text(L"left part")));
  // The alignment and the part list refer to the very same section set, not to two copies.
  EXPECT_EQ(road.alignment->GetAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS), sections);
  EXPECT_EQ(road.surface->GetNumberOfPositions(), 3);

  // Clones made here of objects made there, and both destroyed here through their base.
  for (CIEObject* object : road.linework) {
    ASSERT_NE(object, nullptr);
    // The clone is destroyed before its source, and both go through the virtual destructor of
    // CIEObject.
    delete object->clone();
    delete object;
  }
  // In the order an interchange data object keeps: the holders of links before what they link.
  delete road.parcel;
  delete road.surface;
  delete road.report;
  delete road.alignment;
  delete road.parts;
  delete road.templates;
  // Unloading comes last, because code that the objects still need, such as their destructors, may
  // live in the plugin.
  qelv_load::Release(&module);
}
