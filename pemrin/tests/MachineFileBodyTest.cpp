// Machine bodies without bus sensors: paver and screeds, curber and molds, propulsion, haul
// truck and mastless dozer.
#include "MachineFileTestSupport.h"

using machinefile_test::ExpectClosedTexts;
using machinefile_test::MachineTest;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

// Adds nothing to MachineTest; the name groups the tests that work on its document file_. Records
// are written, damaged by removing or replacing elements, and read back, which shows what a read
// or modify does with an incomplete file.
class MachineFileBody : public MachineTest {};

} // namespace

TEST(MachineFileBodyTexts, ClosedDocumentTextsAreVerbatim)
{
  // As the helper compares full strings, a change to a message has to be made here too. Each line
  // gives the create text, the tag name and the remove text of one record type.
  ExpectClosedTexts<XMLPaver>(L"CreateRecord (Paver): No DOM Document open", L"Paver",
                              L"Remove Paver Record: No DOM Document open");
  ExpectClosedTexts<XMLCurber>(L"CreateRecord (Curber): No DOM Document open", L"Curber",
                               L"Remove Curber Record: No DOM Document open");
  ExpectClosedTexts<XMLMold>(L"CreateRecord (Mold): No DOM Document open", L"Mold",
                             L"Remove Mold Record: No DOM Document open");
  ExpectClosedTexts<XMLPropulsion>(L"CreateRecord (Propulsion): No DOM Document open", L"Propulsion",
                                   L"Remove Propulsion Record: No DOM Document open");
  ExpectClosedTexts<XMLDumpTruck>(L"CreateRecord (DumpTruck): No DOM Document open", L"DumpTruck",
                                  L"Remove DumpTruck Record: No DOM Document open");
  ExpectClosedTexts<XMLMastlessDozer>(L"CreateRecord (MastlessDozer): No DOM Document open", L"MastlessDozer",
                                      L"Remove MastlessDozer Record: No DOM Document open");
  TestMachineFile file;
  // For haul items just the removal is checked. Its text uses the element name "HaulList", not the
  // name of the record type.
  EXPECT_FALSE(file.RemoveRecord(XMLHaulItem()));
  EXPECT_EQ(W(file.LastError()), L"Remove HaulList Record: No DOM Document open");
}

TEST_F(MachineFileBody, MissingRecordsGiveTheNotFoundTextAndModifyWithoutCreateAddsNothing)
{
  XMLCurber curber;
  EXPECT_FALSE(file_.ExtractRecord(curber, 1));
  // The text names the tag and the index that was asked for, counted from 0.
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <Curber> offset 1");
  // The text for a failed modify carries no offset. The count below confirms that the refusal left
  // no empty "DumpTruck" behind, and the same call with the create flag then adds exactly one.
  EXPECT_FALSE(file_.ModifyRecord(XMLDumpTruck(), false));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <DumpTruck>");
  EXPECT_EQ(file_.Count(L"Machine/DumpTruck"), 0);
  EXPECT_TRUE(file_.ModifyRecord(XMLDumpTruck(), true));
  EXPECT_EQ(file_.Count(L"Machine/DumpTruck"), 1);
}

// ---- paver and screeds ----

TEST_F(MachineFileBody, PaverWritesScreedsInOrdinalOrderUnderTheirKeys)
{
  XMLPaver paver;
  // Keys are ordered by character code, not alphabetically without case: A (65), B (66), W (87), b
  // (98). "b" and "B" are therefore two different screeds.
  paver.Screeds[L"b"] = {L"b", 1.0};
  paver.Screeds[L"B"] = {L"B", 2.0};
  paver.Screeds[L"A"] = {L"A", 3.0};
  // Key and name differ on purpose: the key "W" is what gets written, so the name "N" is lost and
  // the screed reads back as "W".
  paver.Screeds[L"W"] = {L"N", 4.0};
  ASSERT_TRUE(file_.CreateRecord(paver));
  EXPECT_EQ(Text(L"Machine/Paver/Screed/Name"), L"ABWb");
  // The first 25 characters cover "MainPrimaryActive," and the start of the next name, enough to
  // fix which two children come first.
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/Paver").substr(0, 25),
            L"MainPrimaryActive,Seconda");
  XMLPaver back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back.Screeds.at(L"W").Name, L"W");
  EXPECT_EQ(back.Screeds.size(), 4u);
  EXPECT_EQ(back.LeftSonicOffset.Name, L"Left Sonic");
}

TEST_F(MachineFileBody, PaverReadsWhatItHoldsAndKeepsTheRest)
{
  struct Case {
    const wchar_t* body;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*check)(const XMLPaver&);
  };
  const Case cases[] = {
      {L"<MainPrimaryActive>no</MainPrimaryActive>",
       [](const XMLPaver& p) {
         // Comparing with a default record in which one field differs shows that a paver holding a
         // single child leaves the remaining fields at their values.
         XMLPaver expected;
         expected.MainPrimaryActive = false;
         EXPECT_EQ(p, expected);
       }},
      // The sonic offsets are told apart by name; a third "Offset2D" is never looked at.
      {L"<Offset2D><Name>Right Sonic</Name><Ahead>1</Ahead><Right>2</Right></Offset2D>"
       L"<Offset2D><Name>Left Sonic</Name><Ahead>3</Ahead><Right>4</Right></Offset2D>"
       L"<Offset2D><Name>Left Sonic</Name><Ahead>9</Ahead><Right>9</Right></Offset2D>",
       [](const XMLPaver& p) {
         // Swapped order in the file does not matter, as the name decides. The third offset is
         // also called "Left Sonic" with 9, so a result of 3 shows that reading ended after two
         // elements.
         EXPECT_EQ(p.RightSonicOffset.Ahead, 1.0);
         EXPECT_EQ(p.LeftSonicOffset.Ahead, 3.0);
       }},
      {L"<Offset2D><Name>Other</Name><Ahead>1</Ahead><Right>2</Right></Offset2D>",
       [](const XMLPaver& p) { EXPECT_EQ(p.LeftSonicOffset, XMLPaver().LeftSonicOffset); }},
      // Reading stops at the screed that lacks its width.
      {L"<Screed><Name>A</Name><Width>1</Width></Screed><Screed><Name>B</Name></Screed>"
       L"<Screed><Name>C</Name><Width>1</Width></Screed>",
       [](const XMLPaver& p) { EXPECT_EQ(p.Screeds.size(), 1u); }},
      {L"<Screed><Name>A</Name><Width>1</Width></Screed><Screed><Name>A</Name><Width>2</Width></Screed>",
       [](const XMLPaver& p) {
         ASSERT_EQ(p.Screeds.size(), 1u);
         // The screeds are kept by name, so of two with the same name the later one wins: one
         // entry, width 2.
         EXPECT_EQ(p.Screeds.at(L"A").Width, 2.0);
       }},
      {L"<Screed><Name>A</Name><Width>1</Width><LeftWidth>1.2</LeftWidth></Screed>"
       L"<Screed><Name>B</Name><Width>1</Width></Screed>",
       [](const XMLPaver& p) { EXPECT_EQ(p.Screeds.at(L"B").LeftWidth, 2e-308); }},
  };
  for (const auto& c : cases) {
    Machine(std::wstring(L"<Paver>") + c.body + L"</Paver>");
    XMLPaver paver;
    // The read returns true for each of these sparse pavers, so a missing or incomplete child is
    // no failure here. In the last case screed B has no "LeftWidth" and must read the unset value
    // 2e-308, not the 1.2 of the screed before it.
    EXPECT_TRUE(file_.ExtractRecord(paver)) << W(CString(c.body));
    c.check(paver);
  }
}

TEST_F(MachineFileBody, PaverModifyReplacesUnreadableChildrenAndRewritesOffsetsAndScreedsAtTheEnd)
{
  // Several children hold an element where text belongs, so they can be neither read nor rewritten
  // in place. The screed and the single offset are readable but do not match the record saved
  // below.
  Machine(L"<Paver><Source2D><x/></Source2D><DefaultElevation0Velocity0><x/></DefaultElevation0Velocity0>"
          L"<InsertType><t/></InsertType><RightElevationOffset><r/></RightElevationOffset>"
          L"<Screed><Name>Old</Name><Width>1</Width></Screed>"
          L"<Offset2D><Name>Left Sonic</Name><Ahead>1</Ahead><Right>1</Right></Offset2D></Paver>");
  XMLPaver paver;
  paver.Source2D = L"GPS";
  paver.DefaultElevation0Velocity0 = true;
  paver.RightElevationOffset = 0.25;
  paver.Screeds[L"New"] = {L"New", 2.5};
  EXPECT_TRUE(file_.ModifyRecord(paver, false)); // "InsertType" cannot be rewritten, which does not count
  XMLPaver back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back.Source2D, L"GPS");
  EXPECT_TRUE(back.DefaultElevation0Velocity0);
  EXPECT_EQ(back.RightElevationOffset, 0.25);
  EXPECT_EQ(file_.Count(L"Machine/Paver/Source2D"), 1);
  // The file had one offset and the record always writes the left and right ones, so two must
  // stand there afterwards.
  EXPECT_EQ(file_.Count(L"Machine/Paver/Offset2D"), 2);
  ASSERT_EQ(back.Screeds.size(), 1u);
  EXPECT_EQ(back.Screeds.at(L"New").Width, 2.5);
  std::wstring names = machinefile_test::ChildNames(file_, L"Machine/Paver");
  // The new offsets go in front of "InsertOffset0" and not at the end, which keeps the order of a
  // newly created paver.
  EXPECT_NE(names.find(L"Offset2D,Offset2D,InsertOffset0"), std::wstring::npos) << names;
  // "RightElevationOffset" was unreadable, so it was removed and appended behind the other values.
  // The screeds are written after that, which is why they come last.
  EXPECT_TRUE(names.ends_with(L"UseInsertCSV,RightElevationOffset,Screed")) << names;
}

TEST_F(MachineFileBody, PaverModifyRewritesBothSonicOffsetsWhereTheyStand)
{
  XMLPaver paver;
  paver.Screeds[L"A"] = {L"A", 3.0};
  ASSERT_TRUE(file_.CreateRecord(paver));
  // Taken before any modify as the reference order for the saves below.
  const std::wstring created = machinefile_test::ChildNames(file_, L"Machine/Paver");
  paver.LeftSonicOffset.Ahead = 0.5;
  paver.RightSonicOffset.Right = -0.75;
  paver.InsertInterval = 10.0;
  // Saving twice shows that the result is stable. A modify that moved or duplicated the offsets
  // could pass once and drift with the next save.
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    ASSERT_TRUE(file_.ModifyRecord(paver, true));
    EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/Paver"), created);
    XMLPaver back;
    ASSERT_TRUE(file_.ExtractRecord(back));
    EXPECT_EQ(back.LeftSonicOffset, paver.LeftSonicOffset);
    EXPECT_EQ(back.RightSonicOffset, paver.RightSonicOffset);
    EXPECT_EQ(back.InsertInterval, 10.0);
  }
  // Offsets in the other order, or a third one, are written anew as the two.
  Machine(L"<Paver><Offset2D><Name>Right Sonic</Name><Ahead>1</Ahead><Right>1</Right></Offset2D>"
          L"<Offset2D><Name>Left Sonic</Name><Ahead>2</Ahead><Right>2</Right></Offset2D>"
          L"<Offset2D><Name>Other</Name><Ahead>3</Ahead><Right>3</Right></Offset2D></Paver>");
  // Three offsets in the file do not match the two that are expected, so they are replaced as a
  // group and "Other" disappears.
  ASSERT_TRUE(file_.ModifyRecord(paver, false));
  EXPECT_EQ(file_.Count(L"Machine/Paver/Offset2D"), 2);
  XMLPaver back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back.LeftSonicOffset, paver.LeftSonicOffset);
  EXPECT_EQ(back.RightSonicOffset, paver.RightSonicOffset);
}

TEST_F(MachineFileBody, OneUnwritableListMemberIsReplacedAloneAndItsSiblingsStay)
{
  // The first member of each kind has an element inside its "Name" and cannot be rewritten, while
  // the second is intact. They stand directly under "Machine", so no paver, crane or curber takes
  // part.
  Machine(
      L"<Screed><Name><x/></Name><Width>1</Width></Screed><Screed><Name>B</Name><Width>2</Width></Screed>"
      L"<Payload><Name><x/></Name><Height>1</Height><Width>1</Width></Payload>"
      L"<Payload><Name>Q</Name><Height>2</Height><Width>2</Width></Payload>"
      L"<Mold><Name><x/></Name></Mold><Mold><Name>M</Name><Ahead>0</Ahead><Right>0</Right><Above>0</Above>"
      L"<Length>1</Length></Mold>");
  EXPECT_TRUE(file_.ModifyRecord(XMLPaverScreed{L"A", 5.0}, true));
  EXPECT_TRUE(file_.ModifyRecord(XMLPayload{L"P", 5.0, 5.0}, true));
  XMLMold mold;
  mold.Name = L"G";
  EXPECT_TRUE(file_.ModifyRecord(mold, true));
  // "BA" shows that the damaged first screed was removed, the new one was appended at the end, and
  // B was not touched. A rebuild that cleared the whole list would give "A" alone.
  EXPECT_EQ(Text(L"Machine/Screed/Name"), L"BA");
  EXPECT_EQ(Text(L"Machine/Payload/Name"), L"QP");
  EXPECT_EQ(Text(L"Machine/Mold/Name"), L"MG");

  // Without the create flag the member stays as it is and the result is false.
  Machine(
      L"<Screed><Name><x/></Name><Width>1</Width></Screed><Screed><Name>B</Name><Width>2</Width></Screed>");
  EXPECT_FALSE(file_.ModifyRecord(XMLPaverScreed{L"A", 5.0}, false));
  EXPECT_EQ(file_.Count(L"Machine/Screed"), 2);
}

TEST_F(MachineFileBody, ScreedWithAnUnreadableLeftWidthGetsOneReadableOne)
{
  // Two unreadable "LeftWidth" elements, since removing just the first would leave the other in
  // the way of the new value.
  Machine(L"<Screed><Name>A</Name><Width>1</Width><LeftWidth><x/></LeftWidth><LeftWidth><y/></LeftWidth></"
          L"Screed>");
  // Works without the create flag: "LeftWidth" is replaced as a single child, so the screed itself
  // needs no rebuild.
  EXPECT_TRUE(file_.ModifyRecord(XMLPaverScreed{L"A", 1.0, 0.75}, false));
  XMLPaverScreed back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back.LeftWidth, 0.75);
  EXPECT_EQ(file_.Count(L"Machine/Screed/LeftWidth"), 1);
}

// ---- curber and molds ----

TEST_F(MachineFileBody, CurberWritesMoldsInOrdinalOrderAndReadsThemEvenWithoutCurrentMold)
{
  XMLCurber curber;
  // The subscript creates the mold under its key, and the name has to be set to match, or the
  // record read back would not equal this one.
  curber.Molds[L"Gutter"].Name = L"Gutter";
  curber.Molds[L"Gutter"].Length = 1.0;
  curber.Molds[L"Barrier"].Name = L"Barrier";
  curber.Molds[L"Barrier"].Width = 0.6;
  ASSERT_TRUE(file_.CreateRecord(curber));
  // "Gutter" was added first but "Barrier" is written first, because the molds go out in key
  // order.
  EXPECT_EQ(Text(L"Machine/Curber/Mold/Name"), L"BarrierGutter");
  XMLCurber back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, curber);
  // A mold without "Width" after one with 0.6 reads the unset width.
  EXPECT_EQ(back.Molds.at(L"Gutter").Width, 2e-308);

  file_.RemoveElement(file_.Node(L"Machine/Curber"), L"CurrentMold", 0);
  file_.RemoveElement(file_.Node(L"Machine/Curber"), L"FrontElevationOffset", 0);
  // Set to a value that is not in the file, so that a kept value can be told from one that was
  // read.
  back.FrontElevationOffset = 7.0;
  // Emptied so that the two molds counted below must come from this read.
  back.Molds.clear();
  // The missing "CurrentMold" causes the false result; a curber without "FrontElevationOffset"
  // reads true, as the next test shows. The molds are read in spite of the failure, and the
  // missing offset leaves the 7.0 alone.
  EXPECT_FALSE(file_.ExtractRecord(back));
  EXPECT_EQ(back.Molds.size(), 2u);
  EXPECT_EQ(back.FrontElevationOffset, 7.0);
}

TEST_F(MachineFileBody, MoldReadingStopsAtTheFirstMoldWithoutLength)
{
  Machine(L"<Curber><CurrentMold>A</CurrentMold>"
          L"<Mold><Name>A</Name><Ahead>0</Ahead><Right>0</Right><Above>0</Above><Length>1</Length></Mold>"
          L"<Mold><Name>B</Name><Ahead>0</Ahead><Right>0</Right><Above>0</Above></Mold>"
          L"<Mold><Name>C</Name><Ahead>0</Ahead><Right>0</Right><Above>0</Above><Length>1</Length></Mold>"
          L"</Curber>");
  XMLCurber curber;
  ASSERT_TRUE(file_.ExtractRecord(curber));
  // B lacks its length and ends the list, so C is not read although it is complete. The curber
  // still reads true, and thus a short list gives no sign that molds were skipped. "Width" is
  // absent from A as well, which does no harm.
  EXPECT_EQ(curber.Molds.size(), 1u);
}

TEST_F(MachineFileBody, CurberModifyReplacesItsOffsetAndWritesMoldsLast)
{
  Machine(L"<Curber><CurrentMold>A</CurrentMold><FrontElevationOffset><x/></FrontElevationOffset>"
          L"<Mold><Name>Old</Name><Ahead>0</Ahead><Right>0</Right><Above>0</Above><Length>1</Length></Mold>"
          L"</Curber>");
  XMLCurber curber;
  curber.CurrentMold = L"New";
  // 0.125 is exact both in binary and in six decimals, so the whole record can be compared for
  // equality after the round trip.
  curber.FrontElevationOffset = 0.125;
  curber.Molds[L"New"].Name = L"New";
  curber.Molds[L"New"].Length = 2.0;
  EXPECT_TRUE(file_.ModifyRecord(curber, false));
  // The offset was removed and appended, and the molds were written after it. A single "Mold" is
  // left, so "Old" was dropped and not kept beside "New".
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/Curber"), L"CurrentMold,FrontElevationOffset,Mold");
  XMLCurber back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, curber);
}

TEST_F(MachineFileBody, MoldWidthHoldingAnElementIsReplacedAtTheEnd)
{
  Machine(L"<Mold><Name>A</Name><Width><w/></Width><Width/><Ahead>0</Ahead><Right>0</Right><Above>0</"
          L"Above><Length>1</Length></Mold>");
  XMLMold mold;
  mold.Name = L"A";
  mold.Width = 0.5;
  EXPECT_TRUE(file_.ModifyRecord(mold, false));
  // Both "Width" elements, the one holding an element and the empty one, are gone. One new "Width"
  // stands behind "Length" and not in its former place.
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/Mold"), L"Name,Ahead,Right,Above,Length,Width");
  XMLMold back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, mold);
}

// ---- propulsion ----

TEST_F(MachineFileBody, PropulsionKeepsItsOverrideWhenTheFileHasNoneAndRewritesOffsets)
{
  XMLPropulsion propulsion;
  propulsion.HeadingOverride = HEADING_OVERRIDE_FIXED_AZIMUTH;
  propulsion.Offsets = {{L"A", 1.0, 2.0}, {L"B", 3.0, 4.0}};
  ASSERT_TRUE(file_.CreateRecord(propulsion));
  file_.RemoveElement(file_.Node(L"Machine/Propulsion"), L"HeadingOverride", 0);
  XMLPropulsion back;
  // Differs from the stored override, so the check below can tell that a missing element leaves
  // the caller's value as it was.
  back.HeadingOverride = HEADING_OVERRIDE_DOWN_STATIONING;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back.HeadingOverride, HEADING_OVERRIDE_DOWN_STATIONING);
  EXPECT_EQ(back.Offsets, propulsion.Offsets);

  // One offset more: every "Offset2D" is written anew in list order.
  propulsion.Offsets = {{L"C", 5.0, 6.0}, {L"A", 1.0, 2.0}, {L"B", 3.0, 4.0}};
  ASSERT_TRUE(file_.ModifyRecord(propulsion, false));
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, propulsion);
  // The same count under other names in another order is written anew as well, not folded onto the
  // first element of a name.
  propulsion.Offsets = {{L"B", 7.0, 7.0}, {L"C", 8.0, 8.0}, {L"A", 9.0, 9.0}};
  // The count stays at three while the order changes from C, A, B to B, C, A. Matching by count
  // alone, or rewriting the first element found under each name, would leave the list in the old
  // order.
  ASSERT_TRUE(file_.ModifyRecord(propulsion, false));
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back.Offsets, propulsion.Offsets);
}

TEST_F(MachineFileBody, PropulsionWithoutItsRoadFeatureReadsFalseAndIsRebuiltAtIndexZero)
{
  // Complete except for its "RoadFeature" child, so that this one gap is what makes the read fail.
  Machine(
      L"<Propulsion><Type>Track</Type><RadiusSteering>no</RadiusSteering><CrossTrackOnly>no</CrossTrackOnly>"
      L"<ImplementAtFront>no</ImplementAtFront><SoftWand>1</SoftWand><SoftWandInRadius>1</SoftWandInRadius>"
      L"<SteerOffsetAhead>0</SteerOffsetAhead><AdditionalSteerOffset>0</AdditionalSteerOffset>"
      L"<RearSoftWand>1</RearSoftWand><RearSoftWandInRadius>1</RearSoftWandInRadius></Propulsion>");
  XMLPropulsion propulsion;
  EXPECT_FALSE(file_.ExtractRecord(propulsion));
  // Values present in the file are taken over despite the false result. This matters for the next
  // step, where the same record is written back in the rebuild and carries "Track" with it.
  EXPECT_EQ(propulsion.Type, L"Track");
  EXPECT_TRUE(file_.ModifyRecord(propulsion, true));
  EXPECT_EQ(file_.Count(L"Machine/Propulsion/RoadFeature"), 1);
  EXPECT_TRUE(file_.ExtractRecord(propulsion));
}

// ---- haul truck ----

TEST_F(MachineFileBody, DumpTruckStartsAtTheUnsetEpochTime)
{
  XMLDumpTruck truck;
  // A new truck does not start with zero times but with this fixed value, held as the high and low
  // 32-bit halves of a FILETIME. The file stores each half in an element of its own.
  EXPECT_EQ(truck.FirstLoadTime.dwHighDateTime, 27121902u);
  EXPECT_EQ(truck.FirstLoadTime.dwLowDateTime, 3577633008u);
  EXPECT_EQ(truck.LastDumpTime, truck.FirstLoadTime);
  ASSERT_TRUE(file_.CreateRecord(truck));
  EXPECT_EQ(Text(L"Machine/DumpTruck/FirstLoadTimeHigh"), L"27121902");
  // A position that was never set is written as "NULL" and not as a number.
  EXPECT_EQ(Text(L"Machine/DumpTruck/LastLoadPositionN"), L"NULL");
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/DumpTruck").substr(0, 37),
            L"CheckForStopped,CheckForAutoHaulCount");
}

TEST_F(MachineFileBody, DumpTruckOptionalCountsKeepTheirValueAndRequiredFlagsCount)
{
  struct Case {
    const wchar_t* removed;
    bool result;
  };
  // Each row removes one child. The load count, the minimum duration and the low half of a time
  // may be absent; the load flag, the layer and the position elevation make the read fail.
  const Case cases[] = {{L"LoadCount", true},        {L"MinimumHaulTrackDuration", true},
                        {L"HasLoad", false},         {L"CurPLLayer", false},
                        {L"FirstLoadTimeLow", true}, {L"LastPositionElev", false}};
  for (const auto& c : cases) {
    XMLDumpTruck stored;
    stored.LoadCount = 5;
    stored.MinimumHaulTrackDuration = 45000;
    // Run again by hand so that each case starts from a fresh document. Otherwise the truck of the
    // first case would still be at index 0 and be read in place of the new one.
    SetUp();
    ASSERT_TRUE(file_.CreateRecord(stored));
    file_.RemoveElement(file_.Node(L"Machine/DumpTruck"), c.removed, 0);
    XMLDumpTruck back;
    // 77 and 78 differ from the stored 5 and 45000, so it is clear whether a count was read or
    // kept. With "LoadCount" removed, for example, 77 stays while the duration becomes 45000.
    back.LoadCount = 77;
    back.MinimumHaulTrackDuration = 78;
    EXPECT_EQ(file_.ExtractRecord(back), c.result) << W(CString(c.removed));
    EXPECT_EQ(back.LoadCount, std::wstring(c.removed) == L"LoadCount" ? 77u : 5u);
    EXPECT_EQ(back.MinimumHaulTrackDuration,
              std::wstring(c.removed) == L"MinimumHaulTrackDuration" ? 78u : 45000u);
  }
}

TEST_F(MachineFileBody, ReadingOrRewritingATruckDropsItsOlderHaulLists)
{
  Machine(L"<DumpTruck><HaulList><Name>a</Name></HaulList><CheckForStopped>yes</CheckForStopped>"
          L"<HaulList/></DumpTruck>");
  XMLDumpTruck truck;
  EXPECT_FALSE(file_.ExtractRecord(truck));
  EXPECT_TRUE(truck.CheckForStopped);
  // Reading changes the document here: the older "HaulList" children are removed from the truck
  // even though the read itself fails for lack of other children.
  EXPECT_EQ(file_.Count(L"Machine/DumpTruck/HaulList"), 0);

  Machine(L"<DumpTruck><HaulList/><HaulList/></DumpTruck>");
  EXPECT_TRUE(file_.ModifyRecord(XMLDumpTruck(), false)); // every missing child is appended
  EXPECT_EQ(file_.Count(L"Machine/DumpTruck/HaulList"), 0);
  EXPECT_TRUE(file_.ExtractRecord(truck));
}

// ---- mastless dozer ----

TEST_F(MachineFileBody, MastlessDozerTimesAndOlderTrackHeight)
{
  XMLMastlessDozer dozer;
  // This value needs 33 bits. The low 32 are written, and as all of them are set the text becomes
  // "NULL", which reads back as 4294967295.
  dozer.BodySensorCalibrationTime = 0x1FFFFFFFFull;
  dozer.BladeSensorCalibrationTime = 4294967295u;
  ASSERT_TRUE(file_.CreateRecord(dozer));
  EXPECT_EQ(Text(L"Machine/MastlessDozer/BodySensorCalibrationTime"), L"NULL"); // all 32 bits set
  file_.RemoveElement(file_.Node(L"Machine/MastlessDozer"), L"FrameSensorCalibrationTime", 0);
  XMLMastlessDozer back;
  back.FrameSensorCalibrationTime = 55;
  ASSERT_TRUE(file_.ExtractRecord(back));
  // Unlike the optional counts of the truck, a missing calibration time does not keep the caller's
  // 55 but is set to 1.
  EXPECT_EQ(back.FrameSensorCalibrationTime, 1u);
  EXPECT_EQ(back.BladeSensorCalibrationTime, 4294967295u); // no sign extension
  EXPECT_EQ(back.BodySensorCalibrationTime, 4294967295u);  // the low 32 bits

  Machine(L"<MastlessDozer><TrackHeight>0.9</TrackHeight></MastlessDozer>");
  XMLMastlessDozer older;
  older.TrackHeightLeft = 0.3;
  EXPECT_FALSE(file_.ExtractRecord(older));
  // The older single "TrackHeight" supplies the right side. The left side has no element of its
  // own and keeps the caller's 0.3.
  EXPECT_EQ(older.TrackHeightRight, 0.9);
  EXPECT_EQ(older.TrackHeightLeft, 0.3);
  // Succeeds without the create flag because the missing children are appended, after which the
  // read below finds what it needs.
  EXPECT_TRUE(file_.ModifyRecord(older, false));
  EXPECT_EQ(Text(L"Machine/MastlessDozer/TrackHeight"), L"0.9"); // neither rewritten nor removed
  EXPECT_TRUE(file_.ExtractRecord(older));
}
