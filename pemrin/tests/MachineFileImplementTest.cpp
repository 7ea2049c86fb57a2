/*
 * Checks how an implement record travels between its struct and a machine file held as an XML
 * tree. The fixture loads a bare machine before a test starts; the test then creates, modifies or
 * extracts records through the one shared file object and inspects the tree by XPath. Calls inside
 * a test build on each other, since a modify works on whatever the earlier create or hand edit
 * left behind. The record passed to a read is input as well as output: its name selects the
 * element, and values set beforehand show what the read overwrites.
 */
#include "MachineFileTestSupport.h"

using machinefile_test::Load;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

class MachineFileImplement : public testing::Test {
protected:
  void SetUp() override { Machine(L""); }
  // Replaces the loaded document, so a test can call it again midway to drop its earlier records.
  // The body goes in after Type as raw XML.
  void Machine(const std::wstring& body)
  {
    Load(file_, L"<Machine name=\"M\"><Type>T</Type>" + body + L"</Machine>");
  }
  // Texts of several matches are joined without a separator, in document order: names Center and
  // Left come back as "CenterLeft".
  std::wstring Text(const wchar_t* xpath) { return W(file_.SelectTextNodes(xpath)); }

  static XMLImplement Blade()
  {
    XMLImplement blade;
    blade.Name = L"Blade";
    blade.Width = 3.6;
    blade.Mounted = XMLImplement::MountedRight;
    blade.PointsOfInterest = {{L"LeftTip", 1, 0.0, 0.5, -1.8}, {L"RightTip", 2, 0.0, 0.5, 1.8}};
    blade.RoadFeatures = {{L"Elevation", L"Edge", 3, 1, 2}};
    blade.AdditionalPointsOfInterest = {{L"Corner", 7, 0.1, 0.2, 0.3}};
    BladeWearAdjustment2D wear;
    wear.Name = L"Left";
    wear.Values[4] = 0.02;
    blade.WearAdjustments[wear.Name] = wear;
    // The same wear object is stored again under a second key, so Center also carries 0.02 in
    // Values[4].
    wear.Name = L"Center";
    blade.WearAdjustments[wear.Name] = wear;
    return blade;
  }

  TestMachineFile file_;
};

} // namespace

TEST_F(MachineFileImplement, WrittenImplementReadsBackEqual)
{
  XMLImplement blade = Blade();
  ASSERT_TRUE(file_.CreateRecord(blade));
  EXPECT_EQ(Text(L"Machine/Implement/Mounted/text()"), L"Right");
  EXPECT_EQ(Text(L"Machine/Implement/ElevCalcPerpendicular/text()"), L"no");
  EXPECT_EQ(Text(L"Machine/Implement/TwoDimensionalWearAdjustment/Name/text()"), L"CenterLeft"); // key order
  XMLImplement back;
  // With an empty name the read goes by position, here index 0, and must fill in the name itself
  // for the comparison to hold.
  back.Name.Empty();
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, blade);
}

TEST_F(MachineFileImplement, EmptyAdditionalListWritesNoElementAndKeepsTheCallersList)
{
  XMLImplement plain;
  ASSERT_TRUE(file_.CreateRecord(plain));
  EXPECT_EQ(file_.Count(L"Machine/Implement/Additional"), 0);
  XMLImplement back;
  back.AdditionalPointsOfInterest = {{L"Kept"}};
  ASSERT_TRUE(file_.ExtractRecord(back));
  ASSERT_EQ(back.AdditionalPointsOfInterest.size(), 1u);
  EXPECT_EQ(W(back.AdditionalPointsOfInterest[0].Name), L"Kept");
}

TEST_F(MachineFileImplement, LookupIsByExactNameAndMountedTextsAreStrict)
{
  Machine(L"<Implement><Name>Implement</Name><Type>A</Type><Mounted>MID</Mounted></Implement>"
          L"<Implement><Name>Implement</Name><Type>B</Type><Mounted>Mid</Mounted></Implement>"
          L"<Implement><Name>Bucket</Name><Type>C</Type><Mounted>right</Mounted></Implement>");
  XMLImplement r;
  // Set to a nonzero value so that the 0 expected below can only come from the read, which turns
  // the unknown text "MID" into 0.
  r.Mounted = 2;
  EXPECT_FALSE(file_.ExtractRecord(r)); // found, but required children are missing
  EXPECT_EQ(W(r.Type), L"A");
  EXPECT_EQ(r.Mounted, 0);
  // Differs from the stored name only in case and is not matched; Type still holds "A" from the
  // previous read.
  r.Name = L"implement";
  EXPECT_FALSE(file_.ExtractRecord(r));
  EXPECT_EQ(W(r.Type), L"A");
  r.Name = L"Bucket";
  // The name decides here and index 1 is not used: Bucket is the third implement. Its lower-case
  // "right" is not recognised, so Mounted becomes 0.
  file_.ExtractRecord(r, 1);
  EXPECT_EQ(W(r.Type), L"C");
  EXPECT_EQ(r.Mounted, 0);
  r.Name.Empty();
  // Without a name, index 1 picks the second implement, whose "Mid" reads as 1.
  file_.ExtractRecord(r, 1);
  EXPECT_EQ(r.Mounted, 1);

  Machine(L"");
  XMLImplement odd;
  // A value outside the known positions is written as "Left", the text for 0.
  odd.Mounted = 7;
  ASSERT_TRUE(file_.CreateRecord(odd));
  EXPECT_EQ(Text(L"Machine/Implement/Mounted/text()"), L"Left");
}

TEST_F(MachineFileImplement, LaterWearAdjustmentOfANameWins)
{
  auto wear = [](const wchar_t* above) {
    std::wstring element = L"<TwoDimensionalWearAdjustment><Name>W</Name>";
    // Kind 0 receives the given number and the other six receive 0, so Values[0] tells the two
    // adjustments apart.
    for (int kind = 0; kind < 7; ++kind) {
      std::wstring name = W(BladeWearValueName(kind));
      element += L"<" + name + L">" + (kind == 0 ? above : L"0") + L"</" + name + L">";
    }
    return element + L"</TwoDimensionalWearAdjustment>";
  };
  // Both adjustments are named W and the map is keyed by name, so the second replaces the first:
  // one entry, with the value 2.
  Machine(L"<Implement><Name>I</Name>" + wear(L"1") + wear(L"2") +
          L"<ElevCalcPerpendicular>yes</ElevCalcPerpendicular></Implement>");
  XMLImplement r;
  r.Name = L"I";
  file_.ExtractRecord(r);
  ASSERT_EQ(r.WearAdjustments.size(), 1u);
  EXPECT_EQ(r.WearAdjustments[L"W"].Values[0], 2.0);
}

TEST_F(MachineFileImplement, ModifyAppendsMissingAndReplacesBrokenOptionalElements)
{
  XMLImplement blade; // no nested records, so nothing is rebuilt after the scalars
  ASSERT_TRUE(file_.CreateRecord(blade));
  // With the element gone, the modify has nothing to update and appends a new one, which is why it
  // ends up as the last child.
  ASSERT_TRUE(file_.RemoveElement(file_.Node(L"Machine/Implement"), L"LeftAveraging", 0));
  blade.LeftAveraging = 20;
  ASSERT_TRUE(file_.ModifyRecord(blade, false));
  IXMLDOMNodePtr last = file_.Node(L"Machine/Implement")->GetlastChild();
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(last->GetnodeName())), L"LeftAveraging");

  IXMLDOMNodePtr averaging = file_.Node(L"Machine/Implement/LeftAveraging");
  // Swaps the text for a child element. LeftAveraging still exists but cannot take a new text, so
  // the modify has to replace it; a count of 1 shows that no duplicate is left.
  averaging->removeChild(averaging->GetfirstChild());
  averaging->appendChild(file_.Node(L"Machine/Implement/Type")->cloneNode(VARIANT_TRUE));
  blade.LeftAveraging = 30;
  ASSERT_TRUE(file_.ModifyRecord(blade, false));
  EXPECT_EQ(file_.Count(L"Machine/Implement/LeftAveraging"), 1);
  EXPECT_EQ(Text(L"Machine/Implement/LeftAveraging/text()"), L"30");
}

TEST_F(MachineFileImplement, BrokenRequiredElementFailsOrRebuildsTheRecord)
{
  XMLImplement blade = Blade();
  ASSERT_TRUE(file_.CreateRecord(blade));
  // Stands after the implement, so that a rebuilt implement can be recognised by its new place at
  // the end.
  ASSERT_TRUE(file_.CreateRecord(XMLPayload{}));
  IXMLDOMNodePtr type = file_.Node(L"Machine/Implement/Type");
  type->removeChild(type->GetfirstChild());
  type->appendChild(file_.Node(L"Machine/Implement/Width")->cloneNode(VARIANT_TRUE));
  // Even with the create flag, index 1 gives false. At index 0 the damaged record is removed and
  // written anew, leaving a single implement.
  EXPECT_FALSE(file_.ModifyRecord(blade, true, 1));
  ASSERT_TRUE(file_.ModifyRecord(blade, true, 0));
  EXPECT_EQ(file_.Count(L"Machine/Implement"), 1);
  EXPECT_EQ(file_.Count(L"Machine/Implement/Type/Width"), 0);
  // Rewritten afresh, the record stands after the payload.
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(file_.Machine()->GetlastChild()->GetnodeName())),
            L"Implement");
}

TEST_F(MachineFileImplement, ModifyOfAnUnknownNameCreatesOnlyWithTheFlag)
{
  XMLImplement blade = Blade();
  ASSERT_TRUE(file_.CreateRecord(blade));
  // The whole document is kept as text, to show that a refused modify changes nothing anywhere in
  // it.
  std::wstring before = file_.Text();
  blade.Name = L"Ripper";
  EXPECT_FALSE(file_.ModifyRecord(blade, false));
  EXPECT_EQ(file_.Text(), before);
  ASSERT_TRUE(file_.ModifyRecord(blade, true));
  EXPECT_EQ(Text(L"Machine/Implement/Name/text()"), L"BladeRipper");
}

TEST_F(MachineFileImplement, NestedListsAreUpdatedInPlaceOrRebuilt)
{
  XMLImplement blade = Blade();
  ASSERT_TRUE(file_.CreateRecord(blade));
  // Both lists keep their length here, while the additional list and one wear adjustment
  // disappear. The modify must remove their elements as well as change values.
  blade.PointsOfInterest[1].Right = 2.0;
  blade.RoadFeatures[0].Side = 0;
  blade.AdditionalPointsOfInterest.clear();
  blade.WearAdjustments.erase(L"Center");
  ASSERT_TRUE(file_.ModifyRecord(blade, false));
  XMLImplement back;
  back.Name = L"Blade";
  ASSERT_TRUE(file_.ExtractRecord(back));
  back.AdditionalPointsOfInterest.clear(); // no "Additional" element: the list is left as it was
  EXPECT_EQ(file_.Count(L"Machine/Implement/Additional"), 0);
  EXPECT_EQ(back, blade);

  // Grows the list from two points to three. Reading into the same record again must replace its
  // lists, not add to them, or the comparison would fail. The two additional points share one
  // Additional element.
  blade.PointsOfInterest.push_back({L"Middle", 3, 0.0, 0.0, 0.0});
  blade.AdditionalPointsOfInterest = {{L"A"}, {L"B"}};
  ASSERT_TRUE(file_.ModifyRecord(blade, false));
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, blade);
  EXPECT_EQ(file_.Count(L"Machine/Implement/Additional"), 1);
}
