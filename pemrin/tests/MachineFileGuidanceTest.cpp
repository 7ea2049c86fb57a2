/*
 * Checks the light bar, audible guidance, grade indicator, steering button and colour records, and
 * also the error texts of the navigation and drawing records. Two table tests run operations on a
 * file without a document and on a machine without the records, comparing only the result and the
 * last-error text. The other tests load or create records through the fixture and follow them
 * through reads, modifies and removals. Light bars are looked up by identifier or index, the other
 * records by position, and much of the checking concerns which stored elements survive a failed or
 * rebuilding modify.
 */
#include "MachineFileTestSupport.h"

#include <functional>

using machinefile_test::ChildNames;
using machinefile_test::Load;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

using MachineFileGuidance = machinefile_test::MachineTest;

// Builds a light bar of nine children without the 2D values or the optional flags. The name goes
// in unescaped, so a caller can pass markup instead of text and get a Name that cannot be
// rewritten.
std::wstring LightBar(const wchar_t* id, const wchar_t* name, const std::wstring& extra = L"")
{
  return std::wstring(L"<LightBar><Name>") + name + L"</Name><ImplementName>Blade</ImplementName><ID>" + id +
         L"</ID><LateralOffset>0.5</LateralOffset><Extents>0.3</Extents><Deadband>0.02</Deadband>"
         L"<ColorPattern>1</ColorPattern><Inverted>yes</Inverted><Centred>no</Centred>" +
         extra + L"</LightBar>";
}

} // namespace

// Display, navigation and drawing records alike.
TEST(MachineFileDisplayRecordTexts, ClosedDocumentTexts)
{
  // The record kinds are unrelated types, so each case wraps its call in a function taking just
  // the file. The extract cases need a named record to read into, while the other operations are
  // given a temporary one.
  struct Case {
    const char* what;
    std::function<bool(TestMachineFile&)> call;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"light bar create", [](TestMachineFile& f) { return f.CreateRecord(XMLLightBar()); },
       L"CreateRecord (LightBar): No DOM Document open"},
      {"light bar extract",
       [](TestMachineFile& f) {
         XMLLightBar r;
         return f.ExtractRecord(r);
       },
       L"LightBar: No DOM Document open"},
      {"light bar modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLLightBar(), true); },
       L"LightBar: No DOM Document open"},
      {"light bar remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLLightBar()); },
       L"Remove LightBar Record: No DOM Document open"},
      {"audible create", [](TestMachineFile& f) { return f.CreateRecord(XMLAudibleGuidance()); },
       L"CreateRecord (AudibleGuidance): No DOM Document open"},
      {"audible extract",
       [](TestMachineFile& f) {
         XMLAudibleGuidance r;
         return f.ExtractRecord(r);
       },
       L"AudibleGuidance: No DOM Document open"},
      {"audible modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLAudibleGuidance(), true); },
       L"AudibleGuidance: No DOM Document open"},
      {"audible remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLAudibleGuidance()); },
       L"Remove AudibleGuidance Record: No DOM Document open"},
      {"indicator create", [](TestMachineFile& f) { return f.CreateRecord(XMLGradeIndicator()); },
       L"CreateRecord (GradeIndicator): No DOM Document open"},
      {"indicator extract",
       [](TestMachineFile& f) {
         XMLGradeIndicator r;
         return f.ExtractRecord(r);
       },
       L"GradeIndicator: No DOM Document open"},
      {"indicator modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLGradeIndicator(), true); },
       L"GradeIndicator: No DOM Document open"},
      {"indicator remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLGradeIndicator()); },
       L"Remove GradeIndicator Record: No DOM Document open"},
      {"steering create", [](TestMachineFile& f) { return f.CreateRecord(XMLSteeringButton()); },
       L"CreateRecord (SteeringButton): No DOM Document open"},
      {"steering extract",
       [](TestMachineFile& f) {
         XMLSteeringButton r;
         return f.ExtractRecord(r);
       },
       L"SteeringButton: No DOM Document open"},
      {"steering modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLSteeringButton(), true); },
       L"SteeringButton: No DOM Document open"},
      {"steering remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLSteeringButton()); },
       L"Remove SteeringButton Record: No DOM Document open"},
      {"colour create", [](TestMachineFile& f) { return f.CreateRecord(XMLColor()); },
       L"CreateRecord (Color): No DOM Document open"},
      {"colour extract",
       [](TestMachineFile& f) {
         // The extract and modify texts name the stored element, BodyColor, while the create and
         // remove texts say Color. Both spellings are expected.
         XMLColor r;
         return f.ExtractRecord(r);
       },
       L"BodyColor: No DOM Document open"},
      {"colour modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLColor(), true); },
       L"BodyColor: No DOM Document open"},
      {"colour remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLColor()); },
       L"Remove Color Record: No DOM Document open"},
      {"navigation create", [](TestMachineFile& f) { return f.CreateRecord(XMLNavigation()); },
       L"CreateRecord (Navigation): No DOM Document open"},
      {"navigation extract",
       [](TestMachineFile& f) {
         XMLNavigation r;
         return f.ExtractRecord(r);
       },
       L"Navigation: No DOM Document open"},
      {"navigation modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLNavigation(), true); },
       L"Navigation: No DOM Document open"},
      {"navigation remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLNavigation()); },
       L"Remove Navigation Record: No DOM Document open"},
      {"polygon create", [](TestMachineFile& f) { return f.CreateRecord(XMLPolygon2D()); },
       L"CreateRecord (Polygon2D): No DOM Document open"},
      {"polygon extract",
       [](TestMachineFile& f) {
         XMLPolygon2D r;
         return f.ExtractRecord(r);
       },
       L"Polygon2D: No DOM Document open"},
      {"drawing create", [](TestMachineFile& f) { return f.CreateRecord(XMLPolygonDrawing()); },
       L"CreateRecord (PolygonDrawing): No DOM Document open"},
      {"drawing extract",
       [](TestMachineFile& f) {
         XMLPolygonDrawing r;
         return f.ExtractRecord(r);
       },
       L"PolygonDrawing: No DOM Document open"},
      {"drawing modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLPolygonDrawing()); },
       L"PolygonDrawing: No DOM Document open"},
      {"drawing remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLPolygonDrawing()); },
       L"Remove PolygonDrawing Record: No DOM Document open"},
  };
  // Each case gets a new file, so the text compared can only come from that case's own call and
  // not from an earlier failure.
  for (const Case& c : cases) {
    TestMachineFile file;
    EXPECT_FALSE(c.call(file)) << c.what;
    EXPECT_EQ(W(file.LastError()), c.text) << c.what;
  }
}

TEST_F(MachineFileGuidance, LightBarWithoutTwoDimensionalValuesTakesTheThreeDimensionalOnes)
{
  Machine(LightBar(L"A", L"Left"));
  XMLLightBar bar;
  ASSERT_TRUE(file_.ExtractRecord(bar)) << W(file_.LastError());
  EXPECT_EQ(W(bar.Name), L"Left");
  EXPECT_EQ(bar.Extents, 0.3);
  EXPECT_EQ(bar.Deadband, 0.02);
  // The body has no 2D children. Both 2D extents therefore take the 0.3 of Extents, and both 2D
  // deadbands the 0.02 of Deadband.
  EXPECT_EQ(bar.Extents2DSlope, 0.3);
  EXPECT_EQ(bar.Extents2DElevation, 0.3);
  EXPECT_EQ(bar.Deadband2DSlope, 0.02);
  EXPECT_EQ(bar.Deadband2DElevation, 0.02);
  // The optional flags keep their values; a missing required child fails after every read.
  EXPECT_FALSE(bar.IsAutoLeft);
  // This body lacks several required children, Deadband among them. The read fails, but the 2D
  // extents are still filled from the 0.7 that was found, and with no stored deadband to take
  // over, the 2D one ends at 0.06096.
  Machine(L"<LightBar><ID>A</ID><Extents>0.7</Extents></LightBar>");
  XMLLightBar partial;
  EXPECT_FALSE(file_.ExtractRecord(partial));
  EXPECT_EQ(partial.Extents, 0.7);
  EXPECT_EQ(partial.Extents2DSlope, 0.7);
  EXPECT_EQ(partial.Deadband2DSlope, 0.06096);
}

TEST_F(MachineFileGuidance, LightBarsAreFoundByIdOnlyAtIndexZero)
{
  Machine(LightBar(L"A", L"First") + LightBar(L"B", L"Second"));
  // The name is preset to "keep" before each read. A lookup that finds nothing must leave it so,
  // and a hit replaces it with the name of the bar found, which shows whether the identifier or
  // the index decided.
  struct Case {
    const wchar_t* id;
    int index;
    bool found;
    const wchar_t* name;
  };
  const Case cases[] = {
      {L"B", 0, true, L"Second"}, // the identifier wins at index 0
      {L"A", 1, true, L"Second"}, // the index wins otherwise
      {L"", 0, true, L"First"},   {L"", 1, true, L"Second"}, {L"b", 0, false, L"keep"}, // exact case
      {L"A", 2, false, L"keep"},
  };
  for (const Case& c : cases) {
    XMLLightBar bar;
    bar.ID = c.id;
    bar.Name = L"keep";
    EXPECT_EQ(file_.ExtractRecord(bar, c.index), c.found) << W(c.id) << c.index;
    EXPECT_EQ(W(bar.Name), c.name) << W(c.id) << c.index;
  }
  XMLLightBar missing;
  missing.ID = L"Z";
  EXPECT_FALSE(file_.ExtractRecord(missing));
  // The search for "Z" compares the bars at positions 0 and 1 and stops at the first position
  // without a bar. That is why the text names offset 2 although the caller asked for index 0.
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <LightBar> offset 2");
  // The expected record is a default one with only the identifier set, so this checks that a
  // failed search changes none of the compared fields.
  EXPECT_EQ(missing, [] {
    XMLLightBar expected;
    expected.ID = L"Z";
    return expected;
  }());
}

TEST_F(MachineFileGuidance, LightBarModifyFindsByIdAndCreatesOnlyWithTheFlag)
{
  Machine(LightBar(L"L", L"Left") + LightBar(L"R", L"Right"));
  XMLLightBar bar;
  bar.ID = L"R";
  bar.Name = L"Right again";
  ASSERT_TRUE(file_.ModifyRecord(bar, false));
  EXPECT_EQ(Text(L"Machine/LightBar/Name/text()"), L"LeftRight again");
  // The helper wrote nine children and the modify appended eight more, which gives 17. The
  // position in the path counts from one, so this is the bar with identifier "R".
  EXPECT_EQ(file_.Count(L"Machine/LightBar[2]/*"), 17); // the 2D values were appended

  bar.ID = L"M";
  bar.Name = L"Middle";
  // "M" matches neither stored bar. Without the flag the call must fail instead of falling back to
  // the bar at index 0; with it, a third bar is added after the two.
  EXPECT_FALSE(file_.ModifyRecord(bar, false));
  EXPECT_EQ(file_.Count(L"Machine/LightBar"), 2);
  ASSERT_TRUE(file_.ModifyRecord(bar, true));
  EXPECT_EQ(file_.Count(L"Machine/LightBar"), 3);
  EXPECT_EQ(Text(L"Machine/LightBar[3]/ID/text()"), L"M");

  // The identifier is empty and the index is 1, so the position decides. The record's empty
  // identifier is then written over the stored "R", so a caller who modifies by index has to fill
  // in the identifier to keep it.
  XMLLightBar byIndex;
  byIndex.Name = L"Second";
  ASSERT_TRUE(file_.ModifyRecord(byIndex, false, 1));
  EXPECT_EQ(Text(L"Machine/LightBar/Name/text()"), L"LeftSecondMiddle");
  EXPECT_EQ(Text(L"Machine/LightBar[2]/ID/text()"), L""); // the whole record is written
}

TEST_F(MachineFileGuidance, LightBarRebuildAndRemovalWorkOnItsIdentifier)
{
  // The first "R" holds an element in its Name and so cannot be rewritten. The second "R" is
  // intact and is there to show that a rebuild clears each bar with that identifier, not only the
  // damaged one.
  Machine(LightBar(L"R", L"<x/>") + LightBar(L"L", L"Left") + LightBar(L"R", L"Spare"));
  XMLLightBar bar;
  bar.ID = L"R";
  bar.Name = L"Right";
  EXPECT_FALSE(file_.ModifyRecord(bar, false)); // "Name" holds no text
  ASSERT_TRUE(file_.ModifyRecord(bar, true));
  // Both "R" bars went, "L" stayed, and the rebuilt one stands last.
  EXPECT_EQ(Text(L"Machine/LightBar/ID/text()"), L"LR");
  EXPECT_EQ(Text(L"Machine/LightBar[2]/Name/text()"), L"Right");

  XMLLightBar left;
  left.ID = L"L";
  // "L" is now the first bar and is removed by its identifier. When it is asked for again, the
  // search passes the remaining "R" at position 0 and ends at position 1, hence the offset in the
  // text.
  ASSERT_TRUE(file_.RemoveRecord(left));
  EXPECT_EQ(Text(L"Machine/LightBar/ID/text()"), L"R");
  EXPECT_FALSE(file_.RemoveRecord(left));
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <LightBar> offset 1");
  // An empty identifier matches by index instead, so the default record removes whichever bar
  // comes first.
  ASSERT_TRUE(file_.RemoveRecord(XMLLightBar()));
  EXPECT_EQ(file_.Count(L"Machine/LightBar"), 0);
}

TEST_F(MachineFileGuidance, NarrowFieldsKeepTheirLowBits)
{
  struct Case {
    const wchar_t* body;
    int red, green, blue, flags;
  };
  // The colour parts keep 8 bits and the flags 16. So 300 becomes 44 (300 - 256), 65541 becomes 5
  // (65541 - 65536), 256 becomes 0, 511 becomes 255, and -1 becomes 255 or 65535. The reads
  // succeed: a value that is too large is cut down, not rejected.
  const Case cases[] = {
      {L"<BodyColor><Red>300</Red><Green>128</Green><Blue>0</Blue></BodyColor>"
       L"<SteeringButton><SetPointOffset>0</SetPointOffset><Extents>0</Extents><Zone1>0</Zone1><Zone2>0</"
       L"Zone2>"
       L"<Flags>65541</Flags></SteeringButton>",
       44, 128, 0, 5},
      {L"<BodyColor><Red>-1</Red><Green>256</Green><Blue>511</Blue></BodyColor>"
       L"<SteeringButton><SetPointOffset>0</SetPointOffset><Extents>0</Extents><Zone1>0</Zone1><Zone2>0</"
       L"Zone2>"
       L"<Flags>-1</Flags></SteeringButton>",
       255, 0, 255, 65535},
  };
  for (const Case& c : cases) {
    Machine(c.body);
    XMLColor color;
    // Preset to true because the bodies have no such child. A read that reset the field would be
    // caught by the check below.
    color.Transparent = true;
    XMLSteeringButton steering;
    ASSERT_TRUE(file_.ExtractRecord(color)); // "Transparent" is optional
    ASSERT_TRUE(file_.ExtractRecord(steering));
    EXPECT_EQ(color.Red, c.red);
    EXPECT_EQ(color.Green, c.green);
    EXPECT_EQ(color.Blue, c.blue);
    EXPECT_TRUE(color.Transparent);
    EXPECT_EQ(steering.Flags, c.flags);
  }
}

TEST_F(MachineFileGuidance, ColourAndSteeringWriteTheirChildrenInOrder)
{
  XMLColor color{255, 128, 0, true};
  XMLSteeringButton steering{0.5, 1.0, 0.25, 0.75, 65535};
  ASSERT_TRUE(file_.CreateRecord(color));
  ASSERT_TRUE(file_.CreateRecord(steering));
  // The joined texts are 255, 128, 0 and yes, in the order red, green, blue, transparent.
  EXPECT_EQ(Text(L"Machine/BodyColor/*/text()"), L"2551280yes");
  EXPECT_EQ(ChildNames(file_, L"Machine/SteeringButton"), L"SetPointOffset,Extents,Zone1,Zone2,Flags");
  EXPECT_EQ(Text(L"Machine/SteeringButton/Flags/text()"), L"65535");
  XMLColor colorBack;
  XMLSteeringButton steeringBack;
  ASSERT_TRUE(file_.ExtractRecord(colorBack));
  ASSERT_TRUE(file_.ExtractRecord(steeringBack));
  EXPECT_EQ(colorBack, color);
  EXPECT_EQ(steeringBack, steering);

  color.Green = 7;
  ASSERT_TRUE(file_.ModifyRecord(color, false));
  EXPECT_EQ(Text(L"Machine/BodyColor/Green/text()"), L"7");
  // With the element gone, the modify without the flag has nothing to change and fails. The one
  // with the flag creates it, and the count shows that the failed call had not already added one.
  ASSERT_TRUE(file_.RemoveRecord(color));
  EXPECT_FALSE(file_.ModifyRecord(color, false));
  ASSERT_TRUE(file_.ModifyRecord(color, true));
  EXPECT_EQ(file_.Count(L"Machine/BodyColor"), 1);
}

TEST_F(MachineFileGuidance, AudibleGuidanceDefaultsOrderAndRebuild)
{
  XMLAudibleGuidance tones;
  ASSERT_TRUE(file_.CreateRecord(tones));
  EXPECT_EQ(ChildNames(file_, L"Machine/AudibleGuidance"),
            L"Enabled,AboveGradeTone,OnGradeTone,BelowGradeTone,AboveGradeToneOn,AboveGradeToneOff,"
            L"OnGradeToneOn,OnGradeToneOff,BelowGradeToneOn,BelowGradeToneOff,AboveGradeFrom,AboveGradeTo,"
            L"OnGradeFrom,OnGradeTo,BelowGradeFrom,BelowGradeTo,MasterVolume");
  // Seventeen values run together: no, three tones of 0, six durations of 500, then the ranges 0.1
  // to 10, 0.1 to 0.1 and 0.1 to 10, and the volume 0.2. Fractions are written with six decimals,
  // so 0.1 followed by 10 appears as 0.10000010.000000.
  EXPECT_EQ(Text(L"Machine/AudibleGuidance/*/text()"),
            L"no000500500500500500500"
            L"0.10000010.0000000.1000000.1000000.10000010.0000000.200000");

  // Fields of three types are changed, a flag, a whole number and a fraction, so the equality
  // below covers the rewriting of each type.
  XMLAudibleGuidance changed;
  changed.Enabled = true;
  changed.OnGradeToneOff = 125;
  changed.MasterVolume = 0.9;
  ASSERT_TRUE(file_.ModifyRecord(changed, false));
  XMLAudibleGuidance back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, changed);

  // A child that cannot be rewritten fails without the flag and rebuilds with it.
  Machine(L"<AudibleGuidance><Enabled><x/></Enabled></AudibleGuidance><AudibleGuidance/>");
  EXPECT_FALSE(file_.ModifyRecord(changed, false));
  ASSERT_TRUE(file_.ModifyRecord(changed, true));
  // The body had two elements, the damaged one and an empty one. Both are gone after the rebuild
  // and only the new record is left.
  EXPECT_EQ(file_.Count(L"Machine/AudibleGuidance"), 1);
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, changed);
}

TEST_F(MachineFileGuidance, GradeIndicatorOptionalChildren)
{
  // The bodies are put together from pieces so that SetPointIncrement can be left out between
  // them. None of the bodies has the steering increment, the steering arrows, the inverted colours
  // or the arrow style, and the first read succeeds without them.
  const std::wstring base =
      L"<LeftLateralOffset>1</LeftLateralOffset><RightLateralOffset>2</RightLateralOffset>"
      L"<Extents>3</Extents><Deadband>4</Deadband>";
  const std::wstring arrows =
      L"<SetPointArrowsLeftEnabled>yes</SetPointArrowsLeftEnabled><SetPointArrowsRightEnabled>yes"
      L"</SetPointArrowsRightEnabled>";
  Machine(L"<GradeIndicator>" + base + L"<SetPointIncrement>5</SetPointIncrement>" + arrows +
          L"</GradeIndicator>");
  XMLGradeIndicator indicator;
  EXPECT_TRUE(file_.ExtractRecord(indicator));
  EXPECT_EQ(indicator.SetPointIncrement, 5.0);
  EXPECT_TRUE(indicator.SetPointArrowsRightEnabled);

  Machine(L"<GradeIndicator>" + base + arrows + L"</GradeIndicator>");
  XMLGradeIndicator withoutIncrement;
  // SetPointIncrement is required, so its absence makes the read fail, but the preset 9 stays. The
  // arrow flags that follow it in the body are read all the same, so the failure does not cut the
  // read short.
  withoutIncrement.SetPointIncrement = 9.0;
  EXPECT_FALSE(file_.ExtractRecord(withoutIncrement));
  EXPECT_EQ(withoutIncrement.SetPointIncrement, 9.0);
  EXPECT_EQ(withoutIncrement.Deadband, 4.0);
  EXPECT_TRUE(withoutIncrement.SetPointArrowsLeftEnabled);
}

TEST_F(MachineFileGuidance, GradeIndicatorModifyAppendsAndRepairsLaterChildren)
{
  XMLGradeIndicator stored;
  ASSERT_TRUE(file_.CreateRecord(stored));
  EXPECT_EQ(
      ChildNames(file_, L"Machine/GradeIndicator"),
      L"LeftLateralOffset,RightLateralOffset,Extents,Deadband,SetPointIncrement,SetPointSteeringIncrement,"
      L"SetPointArrowsLeftEnabled,SetPointArrowsRightEnabled,SetPointArrowsSteeringEnabled,InvertColors,"
      L"ArrowStyle");

  // A record stored before "ArrowStyle" existed gets it at its end.
  file_.RemoveElement(file_.Node(L"Machine/GradeIndicator"), L"ArrowStyle", 0);
  // The record existed without one child, so a modify without the flag is enough to complete it.
  // The flag matters for a missing or unusable record, not for a child that is merely absent.
  XMLGradeIndicator record;
  record.ArrowStyle = true;
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  EXPECT_TRUE(ChildNames(file_, L"Machine/GradeIndicator").ends_with(L",ArrowStyle"));
  EXPECT_EQ(Text(L"Machine/GradeIndicator/ArrowStyle/text()"), L"yes");

  // "InvertColors" holding only an element is replaced at the end, and the operation ends there:
  // the children after it in the modify order keep their stored values.
  Machine(L"<GradeIndicator><LeftLateralOffset>1</LeftLateralOffset><SetPointSteeringIncrement>8"
          L"</SetPointSteeringIncrement><InvertColors><x/></InvertColors><ArrowStyle>no</ArrowStyle>"
          L"<InvertColors>no</InvertColors></GradeIndicator>");
  // LeftLateralOffset comes before InvertColors in the modify order, and SetPointSteeringIncrement
  // and ArrowStyle come after it. The new 6 is therefore written, while the stored 8 and "no"
  // remain even though the record holds 2 and true.
  record.LeftLateralOffset = 6.0;
  record.InvertColors = true;
  record.SetPointSteeringIncrement = 2.0;
  ASSERT_TRUE(file_.ModifyRecord(record, true));
  // The body had two InvertColors children, a damaged one and a good one. Both were removed before
  // the new one was appended, so a later read cannot pick up an old value.
  EXPECT_EQ(file_.Count(L"Machine/GradeIndicator/InvertColors"), 1);
  EXPECT_TRUE(ChildNames(file_, L"Machine/GradeIndicator").ends_with(L",InvertColors"));
  EXPECT_EQ(Text(L"Machine/GradeIndicator/InvertColors/text()"), L"yes");
  EXPECT_EQ(Text(L"Machine/GradeIndicator/SetPointSteeringIncrement/text()"), L"8");
  EXPECT_EQ(Text(L"Machine/GradeIndicator/ArrowStyle/text()"), L"no");
  EXPECT_EQ(Text(L"Machine/GradeIndicator/LeftLateralOffset/text()"), L"6.000000");
  // Only the child was replaced. Rebuilding the whole record would have put its children in
  // creation order and overwritten the stored 8.
  EXPECT_EQ(file_.Count(L"Machine/GradeIndicator"), 1);
}

TEST_F(MachineFileGuidance, GradeIndicatorRebuildsABrokenEarlyChildOnlyWithTheFlagAtIndexZero)
{
  Machine(L"<GradeIndicator><Extents><x/></Extents></GradeIndicator>");
  XMLGradeIndicator record;
  record.Extents = 3.5;
  EXPECT_FALSE(file_.ModifyRecord(record, false));
  // The element inside Extents is still there, so the refused modify left the damaged child as it
  // was and did not delete it halfway.
  EXPECT_EQ(file_.Count(L"Machine/GradeIndicator/Extents/x"), 1);
  // Extents is one of the children whose damage calls for a new record, in contrast to
  // InvertColors, which is replaced on its own. The count of one shows that the old element was
  // removed first.
  ASSERT_TRUE(file_.ModifyRecord(record, true));
  EXPECT_EQ(file_.Count(L"Machine/GradeIndicator"), 1);
  XMLGradeIndicator back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, record);
}

// Display, navigation and drawing records alike, on a machine that holds none of them.
TEST_F(MachineFileGuidance, NotFoundTexts)
{
  struct Case {
    const char* what;
    std::function<bool(TestMachineFile&)> call;
    const wchar_t* text;
  };
  // The text ends with an offset when the position looked for is not 0, as with the light bar
  // modify at index 2, and leaves it out for position 0. Modify calls that take the create flag
  // pass false, because true would add the record instead of failing.
  const Case cases[] = {
      {"light bar",
       [](TestMachineFile& f) {
         XMLLightBar r;
         return f.ExtractRecord(r);
       },
       L"Extract Record: Could not find DOM Node <LightBar>"},
      {"light bar modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLLightBar(), false, 2); },
       L"Modify Record: Could not find DOM Node <LightBar> offset 2"},
      {"audible",
       [](TestMachineFile& f) {
         XMLAudibleGuidance r;
         return f.ExtractRecord(r, 1);
       },
       L"Extract Record: Could not find DOM Node <AudibleGuidance> offset 1"},
      {"audible remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLAudibleGuidance()); },
       L"Remove Record: Could not find DOM Node <AudibleGuidance>"},
      {"indicator modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLGradeIndicator(), false); },
       L"Modify Record: Could not find DOM Node <GradeIndicator>"},
      {"indicator remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLGradeIndicator(), 1); },
       L"Remove Record: Could not find DOM Node <GradeIndicator> offset 1"},
      {"steering",
       [](TestMachineFile& f) {
         XMLSteeringButton r;
         return f.ExtractRecord(r);
       },
       L"Extract Record: Could not find DOM Node <SteeringButton>"},
      {"steering remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLSteeringButton()); },
       L"Remove Record: Could not find DOM Node <SteeringButton>"},
      {"colour",
       [](TestMachineFile& f) {
         XMLColor r;
         return f.ExtractRecord(r);
       },
       L"Extract Record: Could not find DOM Node <BodyColor>"},
      {"colour remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLColor()); },
       L"Remove Record: Could not find DOM Node <BodyColor>"},
      {"navigation",
       [](TestMachineFile& f) {
         XMLNavigation r;
         return f.ExtractRecord(r);
       },
       L"Extract Record: Could not find DOM Node <Navigation>"},
      {"navigation modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLNavigation(), false); },
       L"Modify Record: Could not find DOM Node <Navigation>"},
      {"navigation remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLNavigation()); },
       L"Remove Record: Could not find DOM Node <Navigation>"},
      {"polygon",
       [](TestMachineFile& f) {
         XMLPolygon2D r;
         return f.ExtractRecord(r);
       },
       L"Extract Record: Could not find DOM Node <Polygon2D>"},
      // The drawing search tries the first three positions.
      {"drawing",
       [](TestMachineFile& f) {
         XMLPolygonDrawing r;
         return f.ExtractRecord(r);
       },
       L"Extract Record: Could not find DOM Node <PolygonDrawing> offset 2"},
      {"drawing modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLPolygonDrawing()); },
       L"Modify Record: Could not find DOM Node <PolygonDrawing> offset 2"},
      {"drawing remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLPolygonDrawing()); },
       L"Remove Record: Could not find DOM Node <PolygonDrawing>"},
  };
  // The cases share one file, which works because each of them must fail without adding a record.
  // The text is compared right after its own call, before the next case replaces it.
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call(file_)) << c.what;
    EXPECT_EQ(W(file_.LastError()), c.text) << c.what;
  }
}
