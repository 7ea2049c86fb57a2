// The drill's machine text: the offset arrows, which lines each text area lists (the section
// areas by their option bits, the text view as the navigation text from the bottom up without
// the horizontal distance), and the hidden and invalid-position texts.
#include "rigvane/tests/drills/DrillTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace drill_text_test {

using drilltest::DrillFromRecord;
using drilltest::NamedHead;
using drilltest::OpenDrill;

} // namespace drill_text_test

using namespace drill_text_test;

// Each row pairs two signed offsets with the arrows they must give: an east offset of zero or more
// points right and a negative one left, a north offset of zero or more points up and a negative
// one down. The last row shows that -0.0 counts as zero, not as negative.
TEST(DrillText, TheOffsetArrows)
{
  struct Case {
    double east, north;
    wchar_t eastArrow, northArrow;
  };
  const Case cases[] = {
      {0.0, 0.0, 0x25BA, 0x25B2},   {-1.5, 2.0, 0x25C4, 0x25B2}, {1.0, -1.0, 0x25BA, 0x25BC},
      {-0.25, -3.0, 0x25C4, 0x25BC}, {-0.0, 0.001, 0x25BA, 0x25B2},
  };
  for (const Case& c : cases) {
    const CString text = CDrillMachine::OffsetsText(c.east, c.north);
    // Guards the fixed indexes below: two blanks, the east arrow, its value, a blank, the north
    // arrow, its value.
    ASSERT_GE(text.GetLength(), 5) << c.east;
    EXPECT_EQ(text[0], L' ');
    EXPECT_EQ(text[1], L' ');
    EXPECT_EQ(text[2], c.eastArrow) << c.east;
    // The search starts right after the east arrow, so a gap beyond 3 also proves that a value
    // stands directly against the arrow.
    const int gap = text.Find(L' ', 3);
    ASSERT_GT(gap, 3);
    EXPECT_EQ(text[gap + 1], c.northArrow) << c.north;
    EXPECT_LT(text.Find(L'-'), 0) << "offsets are shown as magnitudes";
  }
}

TEST(DrillText, TheSectionAreasListByTheirOptionBits)
{
  struct Case {
    DWORD flags;
    int count;
  };
  // 0x40000 lists the cross slope and 0x10000 the head name; 0x50000 is both bits, and 0x20000
  // adds no line.
  const Case cases[] = {{0, 0}, {0x40000, 1}, {0x10000, 1}, {0x50000, 2}, {0x20000, 0}};
  for (const Case& c : cases) {
    const auto drill = DrillFromRecord(XMLDrill());
    // With a target available the expected counts stay the same, so the navigation lines must not
    // leak into the section areas.
    drill->targetAvailable = true;
    for (ContextSource source : {ContextSectionViewLeft, ContextSectionViewMid, ContextSectionViewRight}) {
      *drill->GetContextMenuFlags(source) = c.flags;
      std::vector<CString*> lines;
      drill->GetMachineText(lines, source);
      ASSERT_EQ(static_cast<int>(lines.size()), c.count) << c.flags;
      if (c.count == 2) {
        // Addresses are compared, not texts: the list points at the drill's own strings, and the
        // cross slope comes first whatever they hold.
        EXPECT_EQ(lines[0], &drill->Lines().crossSlope);
        EXPECT_EQ(lines[1], &drill->Lines().headName);
      } else if (c.flags & 0x40000) {
        EXPECT_EQ(lines[0], &drill->Lines().crossSlope);
      } else if (c.flags & 0x10000) {
        EXPECT_EQ(lines[0], &drill->Lines().headName);
      }
    }
  }
}

TEST(DrillText, TheTextViewListsTheNavigationTextBottomUp)
{
  for (bool plane : {true, false}) {
    SCOPED_TRACE(plane ? "a hole with a designed line" : "a 2D target");
    const auto drill = DrillFromRecord(XMLDrill());
    drill->targetAvailable = true;
    drill->targetHasPlane = plane;
    OpenDrill::DrillTextLines& t = drill->Lines();
    CString* target = &drill->BaseText(CMachine::TEXT_NAV_TARGET);
    CString* hdist = &drill->BaseText(CMachine::TEXT_NAV_HDIST);
    std::vector<CString*> navigation;
    drill->GetMachineText(navigation, ContextNavigationText);
    // A target with a plane adds angle, depth and the bottom pair and drops the horizontal
    // distance; a 2D target keeps that distance and has none of the others.
    const std::vector<CString*> expected =
        plane ? std::vector<CString*>{target, &t.direction, &t.angle, &t.depth, &t.collarLabel, &t.collarOffsets,
                                      &t.bottomLabel, &t.bottomOffsets}
              : std::vector<CString*>{target, &t.direction, hdist, &t.collarLabel, &t.collarOffsets};
    EXPECT_EQ(navigation, expected);

    std::vector<CString*> textView;
    drill->GetMachineText(textView, ContextTextViewLeft);
    std::vector<CString*> reversed(expected.rbegin(), expected.rend());
    // For the 2D target this leaves collar offsets, collar label, direction, target. With a plane
    // the distance is not in the list, so nothing is erased.
    reversed.erase(std::remove(reversed.begin(), reversed.end(), hdist), reversed.end());
    EXPECT_EQ(textView, reversed);
  }
  // Without a target the drill adds nothing to these areas.
  const auto drill = DrillFromRecord(XMLDrill());
  // Set to false rather than left unset, since unset would ask the machine itself.
  drill->targetAvailable = false;
  std::vector<CString*> lines;
  drill->GetMachineText(lines, ContextNavigationText);
  for (CString* line : lines)
    EXPECT_NE(line, &drill->Lines().direction);
  EXPECT_FALSE(drill->TextLines().direction.GetLength() > 0);
}

TEST(DrillText, HiddenAndInvalidTexts)
{
  XMLDrill record;
  record.Heads = {NamedHead(L"Long feeder")};
  record.CurrentHead = L"Long feeder";
  const auto drill = DrillFromRecord(record);
  {
    OpenDrill::DrillTextLines& t = drill->Lines();
    // Old texts are planted so that finding them empty after the hidden update proves they were
    // cleared.
    t.angle = L"  Angle : 5.0";
    t.direction = L"  Direction : 90";
  }
  drill->DoMachineTextUpdate(true);
  // A copy, so it has to be fetched again after the next update.
  OpenDrill::DrillTextLines t = drill->TextLines();
  EXPECT_TRUE(t.angle.IsEmpty());
  EXPECT_TRUE(t.direction.IsEmpty());
  EXPECT_EQ(t.collarOffsets, CString(L" ?"));
  EXPECT_EQ(t.bottomOffsets, CString(L" ?"));

  // The receiver has no position yet: its data are not valid.
  CString reason;
  ASSERT_FALSE(drill->PrimarySensor()->PositionDataValid(reason, true));
  drill->DoMachineTextUpdate(false);
  t = drill->TextLines();
  for (const CString* line : {&t.angle, &t.direction, &t.depth, &t.collarOffsets, &t.bottomOffsets})
    EXPECT_EQ(*line, CString(L" ?"));
  // The head name comes from the record and not from the position, so it survives an invalid
  // position.
  EXPECT_EQ(t.headName, CString(L"Long feeder"));
  EXPECT_EQ(t.spare[0], CString(L"?"));
  EXPECT_EQ(t.spare[1], CString(L"?"));
}
