/*
 * Checks the transition-error and design-transition records of the machine file. Each fixture test
 * either creates records or loads a hand-written body, runs the extract, modify or remove
 * operation on it, and compares the returned fields, the child order and the last-error text.
 * Reads go on past a missing child, so several tests look at the fields even after a failed call.
 * Record variables are reused between steps, and the values left in them are part of what is
 * checked.
 */
#include "MachineFileControllerSupport.h"

using machinefile_test::ChildNames;
using machinefile_test::W;

namespace {

using MachineFileTransitions = machinefile_test::MachineTest;

// A complete record whose Elevation is the word NULL instead of a number. Reading it gives 2e-308,
// the value that is written as NULL in turn.
const wchar_t* kTransitionError = L"<TransitionError><Time>10:15:00</Time><Side>Left</Side><From>Base</From>"
                                  L"<To>Top</To><Northing>1.5</Northing><Easting>-2</Easting>"
                                  L"<Elevation>NULL</Elevation></TransitionError>";

} // namespace

TEST(MachineFileTransitionTexts, ClosedDocumentTexts)
{
  machinefile_test::ExpectClosedTexts<XMLDesignTransitions>(
      {L"CreateRecord (DesignTransitions): No DOM Document open", L"DesignTransitions: No DOM Document open",
       L"DesignTransitions: No DOM Document open", L"Remove DesignTransitions Record: No DOM Document open"},
      "design transitions");
  // The remove text has a space between the two words where the other three texts have none. The
  // comparison is exact, so the difference has to be kept.
  machinefile_test::ExpectClosedTexts<XMLTransitionError>(
      {L"CreateRecord (TransitionError): No DOM Document open", L"TransitionError: No DOM Document open",
       L"TransitionError: No DOM Document open", L"Remove Transition Error Record: No DOM Document open"},
      "transition error");
}

TEST_F(MachineFileTransitions, TransitionErrorsAreWrittenInOrderAndReadByPosition)
{
  XMLTransitionError first;
  first.Time = L"08:00";
  first.Side = L"Right";
  // The ampersand here and the angle brackets below are XML markup characters. The record comes
  // back equal only if they are escaped on writing and restored on reading.
  first.From = L"A & B";
  first.To = L"<C>";
  first.Northing = 5000.25;
  first.Easting = -1.0;
  first.Elevation = 2e-308;
  XMLTransitionError second = first;
  second.Time = L"09:00";
  ASSERT_TRUE(file_.CreateRecord(first));
  ASSERT_TRUE(file_.CreateRecord(second));
  EXPECT_EQ(ChildNames(file_, L"Machine/TransitionError"), L"Time,Side,From,To,Northing,Easting,Elevation");
  // Both records hold 2e-308 as their elevation, so the joined text is NULL twice.
  EXPECT_EQ(Text(L"Machine/TransitionError/Elevation/text()"), L"NULLNULL");

  XMLTransitionError read;
  ASSERT_TRUE(file_.ExtractRecord(read, 1));
  EXPECT_EQ(read, second);
  ASSERT_TRUE(file_.ExtractRecord(read, 0));
  EXPECT_EQ(read, first);
  // A fresh record is used so that the last check can show that a read at a position past the end
  // changes no field that the comparison covers.
  XMLTransitionError untouched;
  EXPECT_FALSE(file_.ExtractRecord(untouched, 2));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <TransitionError> offset 2");
  EXPECT_EQ(untouched, XMLTransitionError());
}

TEST_F(MachineFileTransitions, TransitionErrorNeedsEveryChildButReadsWhatIsThere)
{
  // Side, To and Elevation are missing. The read still goes through the remaining children and
  // returns false at the end, so Easting is filled in although Side and To were not found.
  Machine(L"<TransitionError><Time>t</Time><From>f</From><Northing>abc</Northing><Easting>3</Easting>"
          L"</TransitionError>");
  XMLTransitionError read;
  // The preset 7 separates two outcomes: a number that cannot be parsed overwrites the field with
  // 0, whereas a field that had been skipped would still hold 7.
  read.Northing = 7.0;
  EXPECT_FALSE(file_.ExtractRecord(read));
  EXPECT_EQ(W(read.Time), L"t");
  EXPECT_EQ(W(read.From), L"f");
  EXPECT_EQ(read.Easting, 3.0);
  EXPECT_EQ(read.Northing, 0.0); // text in a number reads as 0
  // The last missing child is named; "From" is read before "Side".
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <Elevation>");
  // To stands last in this body and is still found, so children are looked up by name and not by
  // their place in the element.
  Machine(L"<TransitionError><Time>t</Time><Northing>1</Northing><Easting>1</Easting><Elevation>1</Elevation>"
          L"<To>x</To></TransitionError>");
  EXPECT_FALSE(file_.ExtractRecord(read));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <Side>");

  Machine(kTransitionError);
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(W(read.Side), L"Left");
  EXPECT_EQ(read.Elevation, 2e-308);
}

TEST_F(MachineFileTransitions, TransitionErrorModifyRewritesCreatesOrFails)
{
  XMLTransitionError record;
  record.Time = L"now";
  EXPECT_FALSE(file_.ModifyRecord(record, false));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <TransitionError>");
  // The failed modify must not leave an empty element behind. Only the call with the flag adds
  // one, and it gets the full set of children.
  EXPECT_EQ(file_.Count(L"Machine/TransitionError"), 0);
  ASSERT_TRUE(file_.ModifyRecord(record, true));
  EXPECT_EQ(ChildNames(file_, L"Machine/TransitionError"), L"Time,Side,From,To,Northing,Easting,Elevation");

  Machine(kTransitionError);
  // The body differs from the record in several fields, Time among them. Equality after the read
  // shows that the whole record is written, not only the side changed here, and the count of one
  // shows that it was rewritten in place.
  record.Side = L"Right";
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  XMLTransitionError read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);
  EXPECT_EQ(file_.Count(L"Machine/TransitionError"), 1);
}

TEST_F(MachineFileTransitions, TransitionErrorModifyRebuildsAnUnwritableRecordOnlyAtIndexZero)
{
  // A child holding an element instead of text cannot be rewritten in place.
  const std::wstring broken = L"<TransitionError><Time><x/></Time></TransitionError>";
  XMLTransitionError record;
  record.Time = L"t";
  Machine(broken + broken);
  // The flag alone is not enough at index 1, and index 0 is not enough without the flag. Both
  // refusals leave the two records as they were.
  EXPECT_FALSE(file_.ModifyRecord(record, true, 1));
  EXPECT_FALSE(file_.ModifyRecord(record, false, 0));
  EXPECT_EQ(file_.Count(L"Machine/TransitionError"), 2);
  ASSERT_TRUE(file_.ModifyRecord(record, true, 0));
  // The rebuild removes both broken records, not just the one at index 0, and writes a single new
  // one.
  EXPECT_EQ(file_.Count(L"Machine/TransitionError"), 1);
  XMLTransitionError read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);
}

TEST_F(MachineFileTransitions, TransitionErrorsInsideAnotherRecordAndTheirRemoval)
{
  // Two records sit inside the holder and one directly under Machine. Passing the holder node
  // limits the index to its own children, so index 1 is the holder's second record.
  Machine(std::wstring(L"<Holder>") + kTransitionError + kTransitionError + L"</Holder>" + kTransitionError);
  IXMLDOMNodePtr holder = file_.Node(L"Machine/Holder");
  XMLTransitionError read;
  ASSERT_TRUE(file_.ExtractRecord(read, 1, holder));
  ASSERT_TRUE(file_.RemoveRecord(read, 1, holder));
  EXPECT_EQ(file_.Count(L"Machine/Holder/TransitionError"), 1);
  // Unlike a removal that takes the first record, this one honours the index: one record is left
  // in the holder, but at index 0, so index 1 fails.
  EXPECT_FALSE(file_.RemoveRecord(read, 1, holder));
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <TransitionError> offset 1");
  EXPECT_EQ(file_.Count(L"Machine/TransitionError"), 1);
}

TEST_F(MachineFileTransitions, DesignTransitionsWrittenInStorageOrder)
{
  XMLDesignTransitions record;
  // This is the largest 32-bit unsigned value. It would not survive a round trip through a signed
  // 32-bit number, and the distinct fractions below would likewise expose two swapped fields.
  record.Flags = 4294967295u;
  record.MinSurfaceSwitchSeparationAny = 0.1;
  record.MinSurfaceSwitchTravelDistance = 0.2;
  record.MinSurfaceSwitchSeparationHigher = 0.3;
  record.MinSurfaceSwitchSeparationLower = 0.4;
  record.MinTargetPointSwitchProximity = 0.5;
  record.MinTargetPointSwitchViewDistance = 0.6;
  record.MinTargetPointSwitchViewDeadband = 0.7;
  ASSERT_TRUE(file_.CreateRecord(record));
  EXPECT_EQ(ChildNames(file_, L"Machine/DesignTransitions"),
            L"Flags,MinSurfaceSwitchSeparationAny,MinSurfaceSwitchSeparationHigher,"
            L"MinSurfaceSwitchSeparationLower,MinSurfaceSwitchTravelDistance,MinTargetPointSwitchProximity,"
            L"MinTargetPointSwitchViewDistance,MinTargetPointSwitchViewDeadband");
  XMLDesignTransitions read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);
}

TEST_F(MachineFileTransitions, DesignTransitionsTargetPointValuesAreOptional)
{
  // The element is left open on purpose, so that each use can add further children and the closing
  // tag. The travel distance is kept apart because the last step needs a body without it.
  const std::wstring head = L"<DesignTransitions><Flags>3</Flags><MinSurfaceSwitchSeparationAny>1"
                            L"</MinSurfaceSwitchSeparationAny><MinSurfaceSwitchSeparationHigher>2"
                            L"</MinSurfaceSwitchSeparationHigher><MinSurfaceSwitchSeparationLower>3"
                            L"</MinSurfaceSwitchSeparationLower>";
  const std::wstring travel = L"<MinSurfaceSwitchTravelDistance>4</MinSurfaceSwitchTravelDistance>";
  Machine(head + travel +
          L"<MinTargetPointSwitchProximity>5</MinTargetPointSwitchProximity></DesignTransitions>");
  XMLDesignTransitions read;
  // The body ends at the proximity, so the deadband is absent and its preset 9 must come through a
  // successful read unchanged.
  read.MinTargetPointSwitchViewDeadband = 9.0;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.Flags, 3u);
  EXPECT_EQ(read.MinTargetPointSwitchProximity, 5.0);
  EXPECT_EQ(read.MinTargetPointSwitchViewDeadband, 9.0);

  // Modifying it appends the missing children at its end.
  XMLDesignTransitions record;
  record.MinTargetPointSwitchViewDeadband = 0.25;
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  // Six children were stored, so the view distance and the view deadband are the two appended
  // here. The resulting order matches that of a newly created record.
  EXPECT_EQ(ChildNames(file_, L"Machine/DesignTransitions"),
            L"Flags,MinSurfaceSwitchSeparationAny,MinSurfaceSwitchSeparationHigher,"
            L"MinSurfaceSwitchSeparationLower,MinSurfaceSwitchTravelDistance,MinTargetPointSwitchProximity,"
            L"MinTargetPointSwitchViewDistance,MinTargetPointSwitchViewDeadband");
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);

  Machine(head + L"</DesignTransitions>");
  EXPECT_FALSE(file_.ExtractRecord(read)); // the travel distance is required
  EXPECT_EQ(read.MinSurfaceSwitchSeparationLower, 3.0);
}
