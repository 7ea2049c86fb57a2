/*
 * Checks with GoogleTest how alignment parts hold their elements, how a dictionary files and owns
 * the parts, and how an alignment links to them without owning them. Ownership runs downward: a
 * part destroys its segments, long sections and vertical elements, and the dictionary destroys the
 * parts, so the tests hand over raw pointers from new and do not delete them. An alignment borrows
 * its parts, so those must outlive it. A helper captures diagnostic output, and counted elements
 * tell how many objects were destroyed.
 */
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/tests/CountedElements.h"
#include "platform/brastel/Brastel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {

// Collects the diagnostic lines written while it lives.
class DiagnosticLines {
public:
  // The object registers itself as the context, which is how the static callback finds its way
  // back. The destructor clears the sink and does not restore an earlier one, so two collectors
  // must not overlap.
  DiagnosticLines() { qelv_diag::SetSink(&Collect, this); }
  ~DiagnosticLines() { qelv_diag::SetSink(nullptr, nullptr); }
  std::vector<std::string> lines;

private:
  // Static because the sink takes a plain function pointer. A null line is stored as an empty
  // string, so the number of entries still equals the number of calls.
  static void Collect(const char* line, void* context)
  {
    static_cast<DiagnosticLines*>(context)->lines.emplace_back(line ? line : "");
  }
};

// Returns the pointer it was given, so a part can be created, named and kept in one expression.
// Ownership stays with the caller.
IIEAlignmentPart* Named(IIEAlignmentPart* part, const wchar_t* name)
{
  part->SetName(Text(name));
  return part;
}

} // namespace

TEST(IEAlignmentParts, NewPartsAndTheirKinds)
{
  CIEHorizontalAlignment horizontal;
  CIEVerticalAlignment vertical;
  EXPECT_EQ(horizontal.GetType(), IIEAlignmentPart::PART_HORIZONTAL);
  EXPECT_EQ(vertical.GetType(), IIEAlignmentPart::PART_VERTICAL);
  EXPECT_EQ(horizontal.GetStateType(), IIEStateInterface::STATE_0);
  EXPECT_EQ(horizontal.GetStartPoint(), nullptr);
  EXPECT_EQ(horizontal.GetStaStart(), 0.0);
  EXPECT_EQ(horizontal.GetLength(), 0.0);
  EXPECT_TRUE(horizontal.GetName().IsEmpty());

  // Values are written through the interface and read back through the concrete object, which
  // shows that both views reach the same state.
  IIEAlignmentPart& part = horizontal;
  part.SetStaStart(1200.0);
  part.SetLength(350.5);
  part.SetStateType(IIEStateInterface::STATE_1);
  static_cast<IIENameInterface&>(part).SetName(Text(L"H1"));
  EXPECT_EQ(horizontal.GetStaStart(), 1200.0);
  EXPECT_EQ(horizontal.GetLength(), 350.5);
  EXPECT_EQ(horizontal.GetStateType(), IIEStateInterface::STATE_1);
  EXPECT_EQ(horizontal.GetName(), L"H1");
}

TEST(IEAlignmentParts, HorizontalAlignmentKeepsItsElementsInOrder)
{
  CIEHorizontalAlignment horizontal;
  // A null segment is refused and not counted, unlike a null long section, which a vertical
  // alignment stores.
  EXPECT_FALSE(horizontal.AddSegment(nullptr));
  EXPECT_EQ(horizontal.GetNumberOfSegments(), 0);
  // Any element may follow any other.
  auto* curve = new CIECurve;
  auto* line = new CIELine2D;
  EXPECT_TRUE(horizontal.AddSegment(curve));
  EXPECT_TRUE(horizontal.AddSegment(line));
  EXPECT_TRUE(horizontal.AddSegment(new CIEIntersectionPoint(true)));
  EXPECT_EQ(horizontal.GetNumberOfSegments(), 3);
  EXPECT_EQ(horizontal.GetSegmentAt(0), curve);
  EXPECT_EQ(horizontal.GetSegmentAt(1)->GetType(), IE_ALIGN_LINE);
  EXPECT_EQ(horizontal.GetSegmentAt(2)->GetType(), IE_ALIGN_INTERSECTION_POINT);
  // With three segments the valid indexes are 0 to 2; an index past either end gives null.
  EXPECT_EQ(horizontal.GetSegmentAt(3), nullptr);
  EXPECT_EQ(horizontal.GetSegmentAt(-1), nullptr);
}

TEST(IEAlignmentParts, VerticalAlignmentListsAndStationSearch)
{
  CIEVerticalAlignment vertical;
  // The null entry takes index 0, so the sections added later start at index 1 and the station
  // search has to step over it.
  vertical.AddLongSection(nullptr);
  EXPECT_EQ(vertical.GetNumberOfLongSections(), 1);
  EXPECT_EQ(vertical.GetLongSectionAt(0), nullptr);
  // This section comes first in the list and lies only 0.001 from the station searched for below.
  // A search with a tolerance that wide would return it instead of the exact one.
  auto* near = new CIELongSection(CIELongSection::LS_OTHER);
  near->SetData(CIELongSection::LS_STATION, 100.001);
  auto* exact = new CIELongSection(CIELongSection::LS_PARABOLIC);
  exact->SetData(CIELongSection::LS_STATION, 100.0);
  auto* second = new CIELongSection(CIELongSection::LS_OTHER);
  second->SetData(CIELongSection::LS_STATION, 100.0);
  vertical.AddLongSection(near);
  vertical.AddLongSection(exact);
  vertical.AddLongSection(second);
  // Two sections stand at 100.0, and the one added first is returned.
  EXPECT_EQ(vertical.FindLongSection(100.0), exact);
  EXPECT_EQ(vertical.FindLongSection(100.001), near);
  // A difference of 0.0000001 is already no match, so stations have to be looked up with the very
  // value that was stored.
  EXPECT_EQ(vertical.FindLongSection(99.9999999), nullptr);
  EXPECT_EQ(vertical.GetLongSectionAt(1), near);
  EXPECT_EQ(vertical.GetLongSectionAt(4), nullptr);

  // Vertical elements follow the rule of segments: null is refused with false and leaves the list
  // as it was.
  EXPECT_FALSE(vertical.AddVerticalElement(nullptr));
  EXPECT_EQ(vertical.GetNumberOfVerticalElements(), 0);
  auto* element = new CIEVerticalElement(CIEVerticalElement::VE_PARABOLIC_CURVE);
  EXPECT_TRUE(vertical.AddVerticalElement(element));
  EXPECT_EQ(vertical.GetVerticalElementAt(0), element);
  EXPECT_EQ(vertical.GetVerticalElementAt(1), nullptr);
}

TEST(IEAlignmentParts, PartsDestroyWhatTheyOwn)
{
  // The counter is shared with the counted element classes, so it is set back before anything is
  // created here.
  counted::Reset();
  {
    auto* vertical = new CIEVerticalAlignment;
    vertical->AddLongSection(new counted::LongSection);
    vertical->AddLongSection(nullptr);
    vertical->AddLongSection(new counted::LongSection);
    vertical->AddVerticalElement(new counted::VerticalElement);
    auto* horizontal = new CIEHorizontalAlignment;
    horizontal->AddSegment(new counted::Line);
    auto* point = new CIEIntersectionPoint(false);
    point->SetSegment(new counted::Line);
    horizontal->AddSegment(point);
    // The inner scope ends the dictionary's life, which starts the chain from dictionary to parts
    // to elements before the count is read.
    CIEAlignmentPartsDictionary dictionary;
    dictionary.AddAlignmentPart(vertical);
    dictionary.AddAlignmentPart(horizontal);
    // Filling the parts and handing them over destroys nothing.
    EXPECT_EQ(counted::Destroyed(), 0);
  }
  // Two long sections, one vertical element, the line held by the horizontal alignment and the
  // line inside the intersection point make 5. The null long section adds nothing.
  EXPECT_EQ(counted::Destroyed(), 5);
}

TEST(IEAlignmentParts, DictionaryFilesPartsByKindAndName)
{
  CIEAlignmentPartsDictionary dictionary;
  // The casts build kinds just outside the known range. The count answers -1 for those, and 0 for
  // a known kind that has no parts yet.
  const auto outside = static_cast<IIEAlignmentPart::EIEAlignmentPartType>(3);
  EXPECT_EQ(dictionary.GetNumberOfElements(outside), -1);
  EXPECT_EQ(dictionary.GetNumberOfElements(static_cast<IIEAlignmentPart::EIEAlignmentPartType>(-1)), -1);
  EXPECT_EQ(dictionary.GetNumberOfElements(IIEAlignmentPart::PART_HORIZONTAL), 0);

  // Null is ignored, as the counts further down show.
  dictionary.AddAlignmentPart(nullptr);
  // All three parts share one name, so the lookups below can tell them apart by kind and by order
  // of adding.
  IIEAlignmentPart* h1 = Named(new CIEHorizontalAlignment, L"Road");
  IIEAlignmentPart* h2 = Named(new CIEHorizontalAlignment, L"Road");
  IIEAlignmentPart* v1 = Named(new CIEVerticalAlignment, L"Road");
  dictionary.AddAlignmentPart(h1);
  dictionary.AddAlignmentPart(v1);
  // The dictionary does not look for a part of the same name.
  dictionary.AddAlignmentPart(h2);
  EXPECT_EQ(dictionary.GetNumberOfElements(IIEAlignmentPart::PART_HORIZONTAL), 2);
  EXPECT_EQ(dictionary.GetNumberOfElements(IIEAlignmentPart::PART_VERTICAL), 1);
  EXPECT_EQ(dictionary.GetNumberOfElements(IIEAlignmentPart::PART_CROSS_SECTIONS), 0);
  // Indexes run separately for each kind: h2 was the third part added but is the second horizontal
  // one.
  EXPECT_EQ(dictionary.GetAlignmentPartAt(IIEAlignmentPart::PART_HORIZONTAL, 1), h2);
  EXPECT_EQ(dictionary.GetAlignmentPartAt(IIEAlignmentPart::PART_HORIZONTAL, 2), nullptr);
  EXPECT_EQ(dictionary.GetAlignmentPartAt(outside, 0), nullptr);

  // Of two parts with the same kind and name, the one added first is found. Names are compared
  // with case, so "road" finds nothing.
  EXPECT_EQ(dictionary.FindAlignmentPart(IIEAlignmentPart::PART_HORIZONTAL, Text(L"Road")), h1);
  EXPECT_EQ(dictionary.FindAlignmentPart(IIEAlignmentPart::PART_VERTICAL, Text(L"Road")), v1);
  EXPECT_EQ(dictionary.FindAlignmentPart(IIEAlignmentPart::PART_HORIZONTAL, Text(L"road")), nullptr);
  EXPECT_EQ(dictionary.FindAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS, Text(L"Road")), nullptr);
  EXPECT_EQ(dictionary.FindAlignmentPart(outside, Text(L"Road")), nullptr);
  // The const forms of both lookups must give the same parts as the others.
  const CIEAlignmentPartsDictionary& seen = dictionary;
  EXPECT_EQ(seen.FindAlignmentPart(IIEAlignmentPart::PART_VERTICAL, Text(L"Road")), v1);
  EXPECT_EQ(seen.GetAlignmentPartAt(IIEAlignmentPart::PART_VERTICAL, 0), v1);

  // A part handed in twice is owned once, so the dictionary destroys it once.
  dictionary.AddAlignmentPart(h1);
  EXPECT_EQ(dictionary.GetNumberOfElements(IIEAlignmentPart::PART_HORIZONTAL), 2);
}

TEST(IEAlignment, NewAlignmentAndItsValues)
{
  CIEAlignment alignment;
  EXPECT_EQ(alignment.GetType(), IE_ALIGNMENT);
  EXPECT_EQ(alignment.GetStateType(), IIEStateInterface::STATE_0);
  EXPECT_EQ(alignment.GetStaStart(), 0.0);
  EXPECT_EQ(alignment.GetLength(), 0.0);
  // Runs from one below the known kinds to one above them; each answers null on a new alignment.
  for (int kind = -1; kind <= 3; ++kind)
    EXPECT_EQ(alignment.GetAlignmentPart(static_cast<IIEAlignmentPart::EIEAlignmentPartType>(kind)), nullptr);
  EXPECT_EQ(alignment.GetNumOfPtsRecords(), 0);
  EXPECT_EQ(alignment.GetNumOfMCPtsRecords(), 0);

  // A negative start station is kept as given, whereas the station interval has a lower limit.
  alignment.SetStaStart(-20.0);
  alignment.SetLength(1500.25);
  alignment.SetName(Text(L"Bypass"));
  alignment.SetStateType(IIEStateInterface::STATE_1);
  const IIEObjInterface& object = alignment;
  EXPECT_EQ(object.GetType(), IE_ALIGNMENT);
  EXPECT_EQ(alignment.GetStaStart(), -20.0);
  EXPECT_EQ(alignment.GetLength(), 1500.25);
  EXPECT_EQ(static_cast<const IIENameInterface&>(alignment).GetName(), L"Bypass");
  EXPECT_EQ(static_cast<const IIEStateInterface&>(alignment).GetStateType(), IIEStateInterface::STATE_1);
}

TEST(IEAlignment, StationIntervalRefusesWhatIsNotPositive)
{
  CIEAlignment alignment;
  // The odd start value shows that a failed read leaves the caller's variable untouched.
  double interval = -7.0;
  EXPECT_FALSE(alignment.GetStnInterval(interval));
  EXPECT_EQ(interval, -7.0);
  EXPECT_TRUE(alignment.SetStnInterval(25.0));
  // Negative zero compares equal to zero. NaN makes each ordered comparison false, so a check
  // written as "refuse if value <= 0" would let it in; the test has to be "accept if value > 0".
  for (double refused : {0.0, -5.0, -0.0, std::nan("")})
    EXPECT_FALSE(alignment.SetStnInterval(refused)) << refused;
  // The four refusals left the 25.0 set before them in place.
  EXPECT_TRUE(alignment.GetStnInterval(interval));
  EXPECT_EQ(interval, 25.0);
  // The smallest positive double is accepted, so the limit is zero itself and not some small
  // threshold.
  EXPECT_TRUE(alignment.SetStnInterval(std::numeric_limits<double>::denorm_min()));
}

TEST(IEAlignment, LinksPartsWithoutOwningThem)
{
  // Declared outside the alignment's scope because it owns the parts the alignment points to.
  CIEAlignmentPartsDictionary dictionary;
  IIEAlignmentPart* a = Named(new CIEHorizontalAlignment, L"A");
  IIEAlignmentPart* b = Named(new CIEHorizontalAlignment, L"B");
  IIEAlignmentPart* v = Named(new CIEVerticalAlignment, L"A");
  dictionary.AddAlignmentPart(a);
  dictionary.AddAlignmentPart(b);
  dictionary.AddAlignmentPart(v);
  {
    CIEAlignment alignment;
    EXPECT_FALSE(alignment.IsAlignPartIncluded(a));
    EXPECT_FALSE(alignment.IsAlignPartIncluded(nullptr));
    // b is included but does not displace a, and linking a once more has no visible effect.
    alignment.SetAlignmentPart(a);
    alignment.SetAlignmentPart(b);
    alignment.SetAlignmentPart(a);
    // The first part of a kind stays the alignment's part of that kind.
    EXPECT_EQ(alignment.GetAlignmentPart(IIEAlignmentPart::PART_HORIZONTAL), a);
    EXPECT_EQ(alignment.GetAlignmentPart(IIEAlignmentPart::PART_VERTICAL), nullptr);
    EXPECT_TRUE(alignment.IsAlignPartIncluded(b));
    // v bears the same name as the linked a, yet is not included: the pointer form asks about this
    // very part, while the form with kind and name below goes by those two values.
    EXPECT_FALSE(alignment.IsAlignPartIncluded(v));
    EXPECT_FALSE(alignment.IsAlignPartIncluded(nullptr));
    alignment.SetAlignmentPart(v);
    EXPECT_EQ(alignment.GetAlignmentPart(IIEAlignmentPart::PART_VERTICAL), v);

    EXPECT_TRUE(alignment.IsAlignPartIncluded(IIEAlignmentPart::PART_HORIZONTAL, Text(L"B")));
    EXPECT_TRUE(alignment.IsAlignPartIncluded(IIEAlignmentPart::PART_VERTICAL, Text(L"A")));
    EXPECT_FALSE(alignment.IsAlignPartIncluded(IIEAlignmentPart::PART_VERTICAL, Text(L"B")));
    EXPECT_FALSE(alignment.IsAlignPartIncluded(IIEAlignmentPart::PART_CROSS_SECTIONS, Text(L"A")));
    EXPECT_FALSE(alignment.IsAlignPartIncluded(IIEAlignmentPart::PART_HORIZONTAL, Text(L"b")));
  }
  // The alignment is gone; its parts are still the dictionary's.
  EXPECT_EQ(dictionary.FindAlignmentPart(IIEAlignmentPart::PART_HORIZONTAL, Text(L"B")), b);
  EXPECT_EQ(b->GetName(), L"B");
}

TEST(IEAlignment, NullPartIsTracedAndChangesNothing)
{
  // A part on the stack works here because the alignment does not delete it. It is declared first
  // and so outlives the alignment.
  CIEHorizontalAlignment part;
  CIEAlignment alignment;
  alignment.SetAlignmentPart(&part);
  // Collecting starts after the valid link, so the single line expected below belongs to the null
  // call.
  DiagnosticLines diagnostics;
  alignment.SetAlignmentPart(nullptr);
  // Has to stop the test on failure, since the next check reads element 0.
  ASSERT_EQ(diagnostics.lines.size(), 1u);
  EXPECT_NE(diagnostics.lines[0].find("CIEAlignment::SetAlignmentPart IIEAlignmentPart* is NULL"),
            std::string::npos);
  EXPECT_EQ(alignment.GetAlignmentPart(IIEAlignmentPart::PART_HORIZONTAL), &part);
  EXPECT_TRUE(alignment.IsAlignPartIncluded(&part));
  EXPECT_FALSE(alignment.IsAlignPartIncluded(IIEAlignmentPart::PART_HORIZONTAL, Text(L"x")));
}

TEST(IEAlignment, PointRecords)
{
  // A new record is not all zeros: values 3, 6 and 7 start at 0.0, the other five at 999999.9.
  const TAlignPtInfo fresh;
  const double expected[8] = {999999.9, 999999.9, 999999.9, 0.0, 999999.9, 999999.9, 0.0, 0.0};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(fresh.values[i], expected[i]) << i;
  EXPECT_TRUE(fresh.texts[0].IsEmpty());
  EXPECT_TRUE(fresh.texts[1].IsEmpty());

  CIEAlignment alignment;
  TAlignPtInfo out;
  // Marks the record, so that a failed read which still wrote to it would be noticed.
  out.values[3] = 42.0;
  EXPECT_FALSE(alignment.GetAlignPtsInfoAt(0, out));
  EXPECT_FALSE(alignment.GetMCAlignPtsInfoAt(0, out));
  EXPECT_EQ(out.values[3], 42.0);

  TAlignPtInfo record;
  record.values[0] = 1.5;
  record.texts[1] = L"TP";
  // The flag chooses the list: false files the record with the ordinary points, true with the MC
  // points. The lists are counted and indexed separately.
  alignment.AddAlignPtsInfo(record, false);
  // Reusing the same record shows that the alignment keeps copies: the stored 1.5 is still read
  // back after this change and after the reset below.
  record.values[0] = 2.5;
  alignment.AddAlignPtsInfo(record, true);
  alignment.AddAlignPtsInfo(record, true);
  record.InitStructMembers();
  EXPECT_EQ(record.values[0], 999999.9);
  EXPECT_TRUE(record.texts[1].IsEmpty());

  EXPECT_EQ(alignment.GetNumOfPtsRecords(), 1);
  EXPECT_EQ(alignment.GetNumOfMCPtsRecords(), 2);
  ASSERT_TRUE(alignment.GetAlignPtsInfoAt(0, out));
  EXPECT_EQ(out.values[0], 1.5);
  EXPECT_EQ(out.texts[1], L"TP");
  ASSERT_TRUE(alignment.GetMCAlignPtsInfoAt(1, out));
  EXPECT_EQ(out.values[0], 2.5);
  EXPECT_FALSE(alignment.GetMCAlignPtsInfoAt(2, out));
  EXPECT_FALSE(alignment.GetAlignPtsInfoAt(-1, out));
}
