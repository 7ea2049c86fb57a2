// The wizard's route: the pages Next and Back lead to for a word of flags and what the target
// holds, the buttons, the summary lines and the name and path given on Finish.
#include "project/wizard/QJ3WizardRoute.h"

#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Next from the first page until the end, then Back to the start.
std::vector<int> WalkNext(const CQJ3WizardRoute& route, const QJ3WizardContent& content)
{
  // The walk starts at the first page in sheet order that the route has added. At least one page
  // must be added, because back() on an empty vector is undefined. The Summary page meets this
  // even for 0x40, which brings no other page.
  std::vector<int> pages;
  for (int page : CQJ3WizardRoute::SheetOrder())
    if (route.IsAdded(page)) {
      pages.push_back(page);
      break;
    }
  while (pages.back() != qj3wiz_Summary)
    pages.push_back(route.Next(pages.back(), content));
  return pages;
}

std::vector<int> WalkBack(const CQJ3WizardRoute& route, const QJ3WizardContent& content)
{
  // Back starts from Summary and stops at qj3wiz_None, which marks that no page comes before; None
  // itself is not recorded.
  std::vector<int> pages{qj3wiz_Summary};
  for (int page = route.Back(qj3wiz_Summary, content); page != qj3wiz_None; page = route.Back(page, content))
    pages.push_back(page);
  return pages;
}

// One route to check: the word of flags, what the target holds, and the pages expected going
// forward. The expected way back is derived from the last field.
struct RouteCase {
  const char* name;
  std::uint64_t flags;
  QJ3WizardContent target;
  std::vector<int> forward;
};

TEST(QJ3WizardRouteTest, NextAndBackFollowTheAddedPagesAndTheTargetsContent)
{
  const QJ3WizardContent empty{};
  // The second number counts points, the third surfaces and the fourth patterns, so these targets
  // differ in what lets the Flags page in.
  const QJ3WizardContent withPoints{0, 3, 0, 0};
  const QJ3WizardContent onlyPatterns{0, 0, 0, 2};
  const QJ3WizardContent onlySurfaces{0, 0, 1, 0};
  // Sheet order is not bit order: 0x400 adds Patterns, yet that page comes second when all are
  // present. In the last row bit 33 would become 0x2, the Lines page, if the high word were folded
  // onto the low one.
  const std::vector<RouteCase> cases{
      {"export surface and points", 0x40 | 0x1 | 0x4, empty, {qj3wiz_Surface, qj3wiz_Points, qj3wiz_Summary}},
      {"flags skipped for an empty target", 0x1 | 0x2 | 0x4 | 0x8 | 0x200, empty,
       {qj3wiz_Surface, qj3wiz_Lines, qj3wiz_Points, qj3wiz_Control, qj3wiz_Summary}},
      {"flags entered with points in the target", 0x8 | 0x200, withPoints,
       {qj3wiz_Control, qj3wiz_Flags, qj3wiz_Summary}},
      {"patterns count after the patterns page", 0x400 | 0x200, onlyPatterns,
       {qj3wiz_Patterns, qj3wiz_Flags, qj3wiz_Summary}},
      {"surfaces do not count after the patterns page", 0x400 | 0x200, onlySurfaces,
       {qj3wiz_Patterns, qj3wiz_Summary}},
      {"patterns do not count after the control page", 0x8 | 0x200, onlyPatterns,
       {qj3wiz_Control, qj3wiz_Summary}},
      {"tarvello always enters flags", 0x10 | 0x200, empty, {qj3wiz_Tarvello, qj3wiz_Flags, qj3wiz_Summary}},
      {"all pages in sheet order", 0x7FF, withPoints,
       {qj3wiz_Surface, qj3wiz_Patterns, qj3wiz_Lines, qj3wiz_Points, qj3wiz_Control, qj3wiz_Tarvello,
        qj3wiz_Flags, qj3wiz_Summary}},
      {"summary alone", 0x40, empty, {qj3wiz_Summary}},
      {"high word ignored", 0x1ull << 33 | 0x4, empty, {qj3wiz_Points, qj3wiz_Summary}},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CQJ3WizardRoute route(c.flags);
    EXPECT_EQ(WalkNext(route, c.target), c.forward);
    // Reversing the forward list makes Back skip Flags under exactly the conditions Next does. A
    // page skipped in one direction only fails here.
    const std::vector<int> backward(c.forward.rbegin(), c.forward.rend());
    EXPECT_EQ(WalkBack(route, c.target), backward);
  }
}

TEST(QJ3WizardRouteTest, ButtonsShowBackOnlyAfterAnAddedPage)
{
  // The route is Surface, Points, Summary, so Back is missing on Surface alone. The same Points
  // page loses Back further down, when 0x4 makes it the first page.
  const CQJ3WizardRoute route(0x40 | 0x1 | 0x4);
  EXPECT_EQ(route.Buttons(qj3wiz_Surface), static_cast<DWORD>(PSWIZB_NEXT));
  EXPECT_EQ(route.Buttons(qj3wiz_Points), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
  EXPECT_EQ(route.Buttons(qj3wiz_Summary), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH));
  EXPECT_EQ(CQJ3WizardRoute(0x40).Buttons(qj3wiz_Summary), static_cast<DWORD>(PSWIZB_FINISH));
  EXPECT_EQ(CQJ3WizardRoute(0x4).Buttons(qj3wiz_Points), static_cast<DWORD>(PSWIZB_NEXT));
}

TEST(QJ3WizardRouteTest, ProjectNameLosesItsEndingOnceAndThePathGetsOne)
{
  struct Case {
    const wchar_t* text;
    const wchar_t* name;
  };
  // The name is cut where the ending starts, whatever follows: "x.qj3b" gives "x" and "a.qj3.QJ3"
  // gives "a". An ending at the very start stays, so ".qj3" does not become empty, and the mixed
  // case "Qj3" is not taken as an ending.
  const Case cases[] = {
      {L"Site", L"Site"},       {L"Site.qj3", L"Site"},   {L"Site.QJ3", L"Site"},
      {L".qj3", L".qj3"},       {L"", L""},               {L"a.qj3.QJ3", L"a"},
      {L"Site.Qj3", L"Site.Qj3"}, {L"x.qj3b", L"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.text).GetString());
    EXPECT_EQ(QJ3WizardProjectName(c.text), CString(c.name));
  }
  // The typed ending is removed first and then added again with the separator, so "Site.qj3" does
  // not end up as "Site.qj3.qj3".
  EXPECT_EQ(QJ3WizardOutputPath(L"/data", QJ3WizardProjectName(L"Site.qj3")), CString(L"/data\\Site.qj3"));
}

TEST(QJ3WizardRouteTest, SummaryHasOneLinePerItemPresent)
{
  CQJ3File empty;
  EXPECT_EQ(QJ3WizardSummary(empty), CString());

  CQJ3File target;
  const std::uint16_t layer = target.CreateNewLayer(L"L1", 1, L"1", 0);
  ASSERT_NE(layer, 0xFFFF);
  // Two default entries are enough, since the summary shows their count.
  target.SorvikStationData().resize(2);
  EXPECT_EQ(QJ3WizardSummary(target), CString(L"PZGPS Transmitter(s) 2\r\n"));
  qj3_test::AddGridPoint(target, layer, 1, 2, 3, L"P1");
  qj3_test::AddGridPoint(target, layer, 4, 5, 6, L"P2");
  qj3_test::AddPolyline(target, layer, {{0, 0, 0, 0}, {1, 1, 0, 0}});
  // The line order is fixed and does not follow the order of adding, and an item with a count of
  // zero gets no line. Each line ends in \r\n, the last one included.
  EXPECT_EQ(QJ3WizardSummary(target),
            CString(L"PZGPS Transmitter(s) 2\r\nPoint(s) : 2\r\nPolyline(s) : 1\r\n"));
}

} // namespace

// Texts with letters sort as text with empty ones first; numbers sort by value.
TEST(QJ3WizardRouteTest, RowsCompareAsTextOrAsNumbers)
{
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int order;
  };
  // "9" comes before "10" by value, but after "10a", because one text with letters turns the pair
  // into a text comparison. Among numbers an empty text counts as zero: equal to "0" and above
  // "-3". Text order heeds case, so "top" follows "Top".
  const Case cases[] = {
      {L"", L"Base", -1},   {L"Base", L"", 1},     {L"Base", L"Top", -1}, {L"top", L"Top", 1},
      {L"Top", L"Top", 0},  {L"9", L"10", -1},      {L"10", L"9", 1},     {L"", L"0", 0},
      {L"", L"-3", 1},      {L"007", L"7", 0},      {L"9", L"10a", 1},    {L"", L"", 0},
  };
  for (const Case& c : cases) {
    const CString a(c.a), b(c.b);
    EXPECT_EQ(QJ3WizardCompareRows(1, &a, &b), c.order) << "'" << CStringA(a).GetString() << "' '"
                                                        << CStringA(b).GetString() << "'";
  }
}
