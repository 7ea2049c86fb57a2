/*
 * Checks which element a removal takes out of a machine document and which message it leaves when
 * it takes none. Each fixture test loads a small document, removes by position, by the text of the
 * Type child or by the record's own key, then reads the children left over as one joined string.
 * That string shows both which siblings survived and their order. Messages are compared letter by
 * letter, so rewording one breaks a test here.
 */
#include "MachineFileTestSupport.h"

using machinefile_test::Load;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace rm = machinefile_removal;

namespace {

class MachineFileRemoval : public testing::Test {
protected:
  // Loads a whole new document, so a test or a loop pass can call it again to get back to known
  // content after removals.
  void Machine(const std::wstring& body)
  {
    Load(file_, L"<Machine name=\"M\"><Type>T</Type>" + body + L"</Machine>");
  }
  // Joins the matching text nodes in document order with no separator: two names Right and Left
  // come back as RightLeft.
  std::wstring Text(const wchar_t* xpath) { return W(file_.SelectTextNodes(xpath)); }

  TestMachineFile file_;
};

// Numbers the elements from 0 in N, so a test can tell which one was removed even when two share a
// type. The list {nullptr, L"Volvo"} gives element 0 without a Type and element 1 with Type Volvo.
std::wstring Controllers(std::initializer_list<const wchar_t*> types)
{
  std::wstring body;
  int n = 0;
  for (const wchar_t* type : types) {
    body += L"<ControlInterface><N>" + std::to_wstring(n++) + L"</N>";
    // A null entry still uses up a number but gets no Type child at all, which is different from
    // an empty one.
    if (type)
      body += std::wstring(L"<Type>") + type + L"</Type>";
    body += L"</ControlInterface>";
  }
  return body;
}

} // namespace

TEST_F(MachineFileRemoval, PositionRuleByIndexAndItsTexts)
{
  Machine(L"<Trencher><N>a</N></Trencher><Trencher><N>b</N></Trencher>");
  // Two elements have offsets 0 and 1, so 2 is the first that fails. The message carries the
  // offset only when it is not zero, as the later failure at 0 shows.
  EXPECT_FALSE(file_.RemoveByPosition(rm::Trencher, 2, nullptr));
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <Trencher> offset 2");
  ASSERT_TRUE(file_.RemoveByPosition(rm::Trencher, 1, nullptr));
  EXPECT_EQ(Text(L"Machine/Trencher/N/text()"), L"a");
  ASSERT_TRUE(file_.RemoveByPosition(rm::Trencher, 0, nullptr));
  EXPECT_FALSE(file_.RemoveByPosition(rm::Trencher, 0, nullptr));
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <Trencher>");
  // The two successful removals do not set the change flag, so a caller cannot learn of them from
  // Changed.
  EXPECT_FALSE(file_.Changed());
}

TEST_F(MachineFileRemoval, ClosedDocumentLeavesTheRemoveTextOfEachRule)
{
  struct Case {
    const rm::Rule& rule;
    const wchar_t* text;
  };
  const Case cases[] = {
      {rm::Crane, L"Remove Crame Record: No DOM Document open"},
      {rm::TransitionError, L"Remove Transition Error Record: No DOM Document open"},
      {rm::JDID, L"Remove VAVO Record: No DOM Document open"},
      {rm::HaulItem, L"Remove HaulList Record: No DOM Document open"},
      {rm::DostrelTervascLPS, L"RemoveRecord (Dostrel-LL-LPS): No DOM Document open"},
      {rm::DostrelPID, L"Remove Record (Dostrel-PID): No DOM Document open"},
      {rm::DostrelValve, L"Remove Record (VALVE): No DOM Document open"},
      {rm::DostrelPlus1, L"Remove Record (Dostrel-PLUS1): No DOM Document open"},
      {rm::ControlInterface, L"Remove Control Interface Record: No DOM Document open"},
      {rm::BladeWear, L"RemoveRecord TwoDimensionalWearAdjustment: No DOM Document open"},
  };
  for (const Case& c : cases) {
    // A new file for each case has no document, and its LastError cannot be left over from the
    // case before.
    TestMachineFile file;
    EXPECT_FALSE(file.RemoveByPosition(c.rule, 0, nullptr));
    EXPECT_EQ(W(file.LastError()), c.text);
  }
  TestMachineFile file;
  EXPECT_FALSE(file.RemoveByType(rm::SNet, 0, nullptr));
  EXPECT_EQ(W(file.LastError()), L"Remove VAra Record: No DOM Document open");
}

TEST_F(MachineFileRemoval, FirstOnlyRulesIgnoreTheIndexAndUseTheirContext)
{
  Machine(L"<Dostrel-PID><N>1</N></Dostrel-PID><Dostrel-PID><N>2</N></Dostrel-PID>");
  // Index 2 is past both elements, yet the call succeeds and takes the first, leaving N 2. A rule
  // that honoured the index would fail here.
  ASSERT_TRUE(file_.RemoveByPosition(rm::DostrelPID, 2, nullptr));
  EXPECT_EQ(Text(L"Machine/Dostrel-PID/N/text()"), L"2");
  EXPECT_FALSE(file_.RemoveByPosition(rm::DostrelTervascLPS, 0, nullptr));
  EXPECT_EQ(W(file_.LastError()),
            L"Remove Record (Dostrel-LL-LPS): Could not find DOM Node <DOSTREL-TERVASC-LPS>");
  // The haul list is looked up with the reader's context.
  EXPECT_FALSE(file_.RemoveByPosition(rm::HaulItem, 1, nullptr));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <HaulList> offset 1");
}

TEST_F(MachineFileRemoval, KeyRuleFindsByNameOnlyAtIndexZero)
{
  Machine(L"<Offset2D><Name>Right</Name></Offset2D><Offset2D><Name>Left</Name></Offset2D>"
          L"<Offset2D><Name>Left</Name><Tag>x</Tag></Offset2D>");
  XMLOffset2D left{L"Left"};
  // At index 0 the search goes by name: Right is passed over and the first Left goes. The Tag x
  // that remains proves the later Left was not the one taken.
  ASSERT_TRUE(file_.RemoveRecord(left));
  EXPECT_EQ(Text(L"Machine/Offset2D/Name/text()"), L"RightLeft");
  EXPECT_EQ(Text(L"Machine/Offset2D/Tag/text()"), L"x");
  ASSERT_TRUE(file_.RemoveRecord(left, 1)); // the second, whatever its name
  EXPECT_EQ(Text(L"Machine/Offset2D/Name/text()"), L"Right");
  // Only Right is left, at offset 0. The search passes it and runs out at offset 1, which is the
  // number in the message.
  EXPECT_FALSE(file_.RemoveRecord(left));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <Offset2D> offset 1");
  // A default-built key at index 0 takes the remaining element although that one is named Right.
  ASSERT_TRUE(file_.RemoveRecord(XMLOffset2D{}));
  EXPECT_EQ(file_.Count(L"Machine/Offset2D"), 0);
}

TEST_F(MachineFileRemoval, RemovingUntilFailureClearsEveryMatchingRecord)
{
  Machine(L"<TiltOffset><Name>A</Name></TiltOffset><TiltOffset><Name>B</Name></TiltOffset>"
          L"<TiltOffset><Name>A</Name></TiltOffset><Payload/><Payload/>");
  int removed = 0;
  // The loop ends only because a removal that finds nothing returns false. Of A, B, A it takes two
  // and fails on the third call, where only B is left.
  while (file_.RemoveRecord(XMLTiltOffset{L"A"}))
    ++removed;
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(Text(L"Machine/TiltOffset/Name/text()"), L"B");
  while (file_.RemoveRecord(XMLPayload{})) {
  }
  EXPECT_EQ(file_.Count(L"Machine/Payload"), 0);
}

TEST_F(MachineFileRemoval, ImplementIsRemovedByNameWhateverTheIndex)
{
  Machine(L"<Implement><Name>Bucket</Name></Implement><Implement><Name>Blade</Name></Implement>");
  XMLImplement blade;
  blade.Name = L"Blade";
  // Index 3 is beyond the two implements, but the name alone decides, so Blade goes.
  ASSERT_TRUE(file_.RemoveRecord(blade, 3));
  EXPECT_EQ(Text(L"Machine/Implement/Name/text()"), L"Bucket");
}

TEST_F(MachineFileRemoval, TypeRuleScansFromTheIndex)
{
  struct Case {
    int index;
    bool removed;
    const wchar_t* left;
  };
  // The types are Volvo, Navitronic, Navitronic. From 0 the scan passes Volvo and removes element
  // 1, leaving 02; from 2 it removes element 2, leaving 01; from 3 it is already past the end and
  // nothing goes.
  const Case cases[] = {{0, true, L"02"}, {2, true, L"01"}, {3, false, L"012"}};
  for (const Case& c : cases) {
    Machine(Controllers({L"Volvo", L"Navitronic", L"Navitronic"}));
    EXPECT_EQ(file_.RemoveByType(rm::Navitronic, c.index, nullptr), c.removed) << c.index;
    EXPECT_EQ(Text(L"Machine/ControlInterface/N/text()"), c.left) << c.index;
  }
  // This is the message of the last case, so the failing start index has to stay at the end of the
  // table.
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <ControlInterface> offset 3");
}

TEST_F(MachineFileRemoval, TypeRulePassesOverElementsWithoutType)
{
  Machine(Controllers({nullptr, L"Zuzizoru", L"Volvo"}));
  ASSERT_TRUE(file_.RemoveByType(rm::SNet, 0, nullptr));
  EXPECT_EQ(Text(L"Machine/ControlInterface/N/text()"), L"02");
  // The removal succeeded, yet the message from reading the element without a Type is still there.
  // LastError therefore says nothing about success; only the return value does.
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <Type>");
  ASSERT_TRUE(file_.RemoveByType(L"Remove Vurmel Record: No DOM Document open", L"Volvo", 0, nullptr));
  EXPECT_EQ(Text(L"Machine/ControlInterface/N/text()"), L"0");
}

TEST_F(MachineFileRemoval, NullParentRemovesFromTheMachineNotTheRoot)
{
  Load(file_, L"<Payload/><Machine name=\"M\"><Type>T</Type></Machine>");
  // The only Payload lies beside Machine, not inside it, so the search with no parent misses it.
  // Passing the root as parent reaches it.
  EXPECT_FALSE(file_.RemoveRecord(XMLPayload{}));
  ASSERT_TRUE(file_.RemoveRecord(XMLPayload{}, 0, file_.Root()));
}

TEST_F(MachineFileRemoval, PositionSensorRemovalRules)
{
  const wchar_t* sensors = L"<PositionSensor><Name>Aux</Name><Type>GPS</Type></PositionSensor>"
                           L"<PositionSensor><Name>Main</Name><Type>GPS</Type></PositionSensor>";
  Machine(sensors);
  XMLPositionSensor main;
  main.Name = L"Main";
  main.Type = L"GPS";
  ASSERT_TRUE(file_.RemoveRecord(main)); // name or type: the first matches by type
  EXPECT_EQ(Text(L"Machine/PositionSensor/Name/text()"), L"Main");

  Machine(sensors);
  // With the type emptied only the name can match, so Aux is now passed over and Main goes.
  main.Type.Empty();
  ASSERT_TRUE(file_.RemoveRecord(main));
  EXPECT_EQ(Text(L"Machine/PositionSensor/Name/text()"), L"Aux");
  main.Name = L"Nobody";
  EXPECT_FALSE(file_.RemoveRecord(main));
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <PositionSensor> offset 1");
}

TEST_F(MachineFileRemoval, ByNameRemovalPassesOverSensorsOfAnotherType)
{
  Machine(L"<PositionSensor><Name>Rover</Name><Type>GPS</Type><Sorvik/></PositionSensor>"
          L"<PositionSensor><Name>Rover</Name><Type>pzGPS</Type><Sorvik/></PositionSensor>");
  // Both sensors are called Rover, so the name alone would hit the GPS one first. The Sorvik of
  // the pzGPS sensor is removed instead; the XPath positions below count from 1.
  ASSERT_TRUE(file_.RemoveRecord(L"Rover", XMLSorvik()));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor[1]/Sorvik"), 1);
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor[2]/Sorvik"), 0);
}
