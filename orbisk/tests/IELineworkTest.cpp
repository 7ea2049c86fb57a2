/*
 * Polylines, breaklines and arcs are checked here for how they store stations or points, clone
 * themselves, move under a coordinate shift and take over draw properties. The polyline and
 * breakline clone tests build their source with one fill helper, and the clone tests that carry
 * codes pass through one comparison of the base-class data; what is particular to a kind is
 * compared in its own test. A dictionary is declared ahead of the objects whose codes refer to its
 * descriptions, so it is destroyed after them. Code values and draw properties are handed over
 * with new and not deleted here, while points stay with the test.
 */
#include "orbisk/ieObjects/IEArc.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDrawProperties.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"

#include <gtest/gtest.h>

#include <memory>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {

CIEStation Station(const wchar_t* name, double x, double y, double z, double bulge = 0.0)
{
  CIEStation station;
  station.SetName(Text(name));
  station.SetPosition(CIEPosition3D(x, y, z));
  station.SetBulge(bulge);
  return station;
}

// A polyline or breakline with three stations, a code, a layer, a colour and state 0.
template <class Line> void Fill(Line& line, CIECodeDescription* code, CIELayer* layer)
{
  // The stations differ in name and position and only the middle one has a bulge, so a clone that
  // dropped, swapped or flattened one would fail the comparison.
  line.AddStation(Station(L"V1", 0, 0, 1));
  line.AddStation(Station(L"V2", 10, 0, 2, 0.5));
  line.AddStation(Station(L"V3", 10, 10, 3));
  line.SetName(Text(L"Kerb"));
  // Set for both kinds, but the clone tests expect different outcomes: the polyline's clone is
  // closed, the breakline's is open.
  line.SetCloseStatus(true);
  line.AddCode(new CIECodeValues(code));
  line.SetLayer(layer);
  // A new object starts in STATE_1, so a clone that merely kept its default state would be
  // noticed.
  line.SetStateType(IIEStateInterface::STATE_0);
  auto* colour = new CIEDrawLineProperties;
  colour->SetColor(0x00FF00);
  line.SetDrawProperties(colour);
}

// What copyCommonData gives every clone.
void ExpectCommonData(const CIEObject& clone, const CIEObject& source)
{
  // The layer is shared, not copied: both sides must give the same pointer, or both null.
  EXPECT_EQ(clone.GetLayer(), source.GetLayer());
  EXPECT_EQ(clone.GetStateType(), source.GetStateType());
  // A differing count returns from this helper before the loop can index past the source's codes;
  // the calling test still carries on.
  ASSERT_EQ(clone.GetNumberOfCodes(), source.GetNumberOfCodes());
  for (int i = 0; i < clone.GetNumberOfCodes(); ++i) {
    // Each clone has code values of its own, but they point to the same description.
    EXPECT_NE(clone.GetCode(i), source.GetCode(i));
    EXPECT_EQ(clone.GetCode(i)->GetDescription(), source.GetCode(i)->GetDescription());
  }
  // Both must have draw properties or both lack them. The pointers are compared only when they
  // exist, because two nulls would be equal and fail EXPECT_NE.
  ASSERT_EQ(clone.GetDrawProperties() != nullptr, source.GetDrawProperties() != nullptr);
  if (source.GetDrawProperties()) {
    EXPECT_NE(clone.GetDrawProperties(), source.GetDrawProperties());
  }
}

} // namespace

TEST(IELinework, KindsAndGroups)
{
  CIEPolyLine line;
  CIEBreakline breakline(Text(L"Ground"));
  CIEArc arc;
  const CIEObject* objects[] = {&line, &breakline, &arc};
  const EIEObjectsType kinds[] = {IE_POLYLINE, IE_BREAKLINE, IE_ARC};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<const IIEObjInterface*>(objects[i])->GetType(), kinds[i]);
    EXPECT_EQ(objects[i]->GetGroupType(), CIEObject::GROUP_LINEWORK);
    EXPECT_EQ(objects[i]->GetStateType(), IIEStateInterface::STATE_1);
    EXPECT_EQ(objects[i]->GetDrawProperties(), nullptr);
  }
  EXPECT_FALSE(breakline.IsUsingPoints());
  EXPECT_EQ(breakline.GetSurfaceName(), L"Ground");
}

TEST(IEPolyLine, NewLineAndIndexedStations)
{
  CIEPolyLine line;
  EXPECT_FALSE(line.IsUsingPoints());
  EXPECT_FALSE(line.IsClosed());
  EXPECT_EQ(line.GetNumberOfStations(), 0);
  EXPECT_EQ(line.GetNumberOfPoints(), 0);
  CIEStation station = Station(L"S", 1, 2, 3);
  // On an empty line even index 0 is out of range, which is reported as false.
  EXPECT_FALSE(line.RemoveStation(0));
  EXPECT_FALSE(line.ChangeStation(0, station));
  EXPECT_FALSE(line.RemovePoint(0));

  line.AddStation(station);
  line.AddStation(Station(L"T", 4, 5, 6));
  station.x = 99; // the line holds a copy
  EXPECT_EQ(line.GetStation(0).x, 1.0);
  // The station now has x = 99 and still the name S, so the change replaces T completely, name
  // included.
  EXPECT_TRUE(line.ChangeStation(1, station));
  EXPECT_EQ(line.GetStation(1).x, 99.0);
  EXPECT_EQ(line.GetStation(1).GetName(), L"S");
  // Two stations make 0 and 1 the valid indices; 2 and -1 lie just outside at either end.
  EXPECT_FALSE(line.ChangeStation(2, station));
  EXPECT_FALSE(line.ChangeStation(-1, station));
  // Later stations move down on removal: the one with x = 99 goes from index 1 to index 0.
  EXPECT_TRUE(line.RemoveStation(0));
  EXPECT_EQ(line.GetNumberOfStations(), 1);
  EXPECT_EQ(line.GetStation(0).x, 99.0);
}

TEST(IEPolyLine, PointModeRefersToPointsWithoutOwningThem)
{
  // Declared outside the inner block so that the points outlive the line and its clone, which get
  // raw pointers only.
  auto first = std::make_unique<CIEDesignPoint>();
  auto second = std::make_unique<CIEDesignPoint>();
  first->SetName(Text(L"P1"));
  second->SetName(Text(L"P2"));
  CIEDesignPoint* p1 = first.get();
  CIEDesignPoint* p2 = second.get();
  {
    auto line = std::make_unique<CIEPolyLine>(true);
    EXPECT_TRUE(line->IsUsingPoints());
    line->AddPoint(p1);
    line->AddPoint(p2);
    // A point may occur more than once, so p1, p2, p1 counts as 3. After index 2 is removed, the
    // same index is past the end and the second removal fails.
    line->AddPoint(p1);
    EXPECT_EQ(line->GetNumberOfPoints(), 3);
    EXPECT_EQ(line->GetNumberOfStations(), 0);
    EXPECT_TRUE(line->RemovePoint(2));
    EXPECT_FALSE(line->RemovePoint(2));
    EXPECT_EQ(p1->GetName(), L"P1"); // still alive

    std::unique_ptr<CIEObject> clone(line->clone());
    auto* copy = static_cast<CIEPolyLine*>(clone.get());
    EXPECT_TRUE(copy->IsUsingPoints());
    ASSERT_EQ(copy->GetNumberOfPoints(), 2);
    // Even a clone refers to the very same points, so a later edit of p1 is seen through both
    // lines.
    EXPECT_EQ(copy->GetPoint(0), p1);
    EXPECT_EQ(copy->GetPoint(1), p2);

    // Shifting moves stations only; the points shift as objects of their own.
    p1->SetCoords(1, 1, 1, 0);
    // A station at 1 would end at 101 with these arguments; p1 has to stay at 1. Otherwise a point
    // used by two lines would be moved once for each.
    line->ShiftCoords(CIEPosition3D(100, 100, 100), 1, 1, 1);
    EXPECT_EQ(p1->GetStation().x, 1.0);
  }
  // The lines are gone; the points are not.
  EXPECT_EQ(p2->GetName(), L"P2");
}

TEST(IEPolyLine, CloneIsDeepAndIndependent)
{
  CIEDataDictionary dictionary;
  auto* kerb = new CIECodeDescription(Text(L"KERB"));
  dictionary.AddCodeDescription(kerb);
  CIELayer layer;
  CIEPolyLine line;
  Fill(line, kerb, &layer);

  std::unique_ptr<CIEObject> clone(line.clone());
  // The cast gives null if the clone is of another class, and the assertion then ends the test
  // before the pointer is used.
  auto* copy = dynamic_cast<CIEPolyLine*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), IE_POLYLINE);
  EXPECT_TRUE(copy->IsClosed());
  EXPECT_FALSE(copy->IsUsingPoints());
  EXPECT_EQ(copy->GetName(), L"Kerb");
  ASSERT_EQ(copy->GetNumberOfStations(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(copy->GetStation(i), line.GetStation(i)) << i;
  EXPECT_EQ(copy->GetStation(1).GetBulge(), 0.5);
  ExpectCommonData(*copy, line);

  CIEStation moved = Station(L"V9", -1, -1, -1);
  // Each line stores its own stations, so the edit must not reach V1 in the source.
  copy->ChangeStation(0, moved);
  EXPECT_EQ(line.GetStation(0).GetName(), L"V1");
  EXPECT_EQ(line.GetStation(0).x, 0.0);
}

TEST(IEBreakline, CloneKeepsTheSurfaceAndIsOpen)
{
  CIEDataDictionary dictionary;
  auto* edge = new CIECodeDescription(Text(L"EDGE"));
  dictionary.AddCodeDescription(edge);
  CIEBreakline breakline(Text(L"Existing ground"));
  // Without a layer, the comparison of common data covers the null case.
  Fill(breakline, edge, nullptr);

  std::unique_ptr<CIEObject> clone(breakline.clone());
  auto* copy = dynamic_cast<CIEBreakline*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), IE_BREAKLINE);
  EXPECT_EQ(copy->GetSurfaceName(), L"Existing ground");
  EXPECT_EQ(copy->GetName(), L"Kerb");
  // Fill called SetCloseStatus(true) on the source, yet the clone reports open. Code that needs a
  // closed copy has to set the status again.
  EXPECT_FALSE(copy->IsClosed());
  ASSERT_EQ(copy->GetNumberOfStations(), 3);
  EXPECT_EQ(copy->GetStation(2), breakline.GetStation(2));
  ExpectCommonData(*copy, breakline);
}

TEST(IEPolyLine, ShiftMovesEveryStationAndItsGeoidHeight)
{
  CIEPolyLine line;
  CIEStation station = Station(L"A", 1, 2, 3);
  station.SetGeoidHeight(4);
  line.AddStation(station);
  line.AddStation(Station(L"B", -1, 0, 0));
  // Coordinates are multiplied by their factor before the offset is added: 1 * 2 + 100 = 102, 2 *
  // 2 + 200 = 204, 3 * 1 + 300 = 303. The geoid height is treated like z: 4 * 1 + 300 = 304.
  line.ShiftCoords(CIEPosition3D(100, 200, 300), 2, 2, 1);
  // The cast to the position base limits the comparison to the coordinates.
  EXPECT_EQ(static_cast<const CIEPosition3D&>(line.GetStation(0)), CIEPosition3D(102, 204, 303));
  EXPECT_EQ(line.GetStation(0).GetGeoidHeight(), 304.0);
  // The negative x shows the order: -1 * 2 + 100 = 98, whereas adding first would give 198.
  EXPECT_EQ(static_cast<const CIEPosition3D&>(line.GetStation(1)), CIEPosition3D(98, 200, 300));
}

TEST(IELinework, ReplacedDrawPropertiesAreFreed)
{
  CIEPolyLine line;
  CIEBreakline breakline(Text(L"S"));
  CIEArc arc;
  // The element type is spelled out because the three addresses have different types, from which
  // no common one can be deduced.
  for (CIEObject* object : std::initializer_list<CIEObject*>{&line, &breakline, &arc}) {
    auto* first = new CIEDrawLineProperties;
    object->SetDrawProperties(first);
    // Passing the pointer already held must not delete it, or the next read would use freed
    // memory.
    object->SetDrawProperties(first); // the same object stays
    EXPECT_EQ(object->GetDrawProperties(), first);
    object->SetDrawProperties(new CIEDrawAreaProperties); // the first is destroyed
    EXPECT_EQ(object->GetDrawProperties()->GetType(), IIEDrawProperties::DRAW_AREA);
    object->SetDrawProperties(nullptr);
    EXPECT_EQ(object->GetDrawProperties(), nullptr);
    object->SetDrawProperties(new CIEDrawLineProperties); // destroyed with the object
  }
}

TEST(IEArc, CenterNameAndValues)
{
  CIEArc arc;
  EXPECT_EQ(arc.GetStation().GetStationAttrs(), 2u);
  EXPECT_EQ(arc.GetStation().GetCSType(), CS_DEFAULT);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(arc.GetData(static_cast<CIEArc::EADataType>(i)), 0.0);
  arc.SetData(CIEArc::ARC_RADIUS, 5.0);
  // The values have indices 0 to 2, so 3 is one too far: the write is dropped, the read gives 0
  // and the radius keeps its 5.
  arc.SetData(static_cast<CIEArc::EADataType>(3), 7.0);
  EXPECT_EQ(arc.GetData(static_cast<CIEArc::EADataType>(3)), 0.0);
  EXPECT_EQ(arc.GetData(CIEArc::ARC_RADIUS), 5.0);

  // A nameless arc takes the station whole; a named one keeps its name for a nameless station.
  arc.SetStation(Station(L"C1", 1, 2, 3));
  EXPECT_EQ(arc.GetName(), L"C1");
  arc.SetStation(Station(L"", 4, 5, 6));
  EXPECT_EQ(arc.GetName(), L"C1");
  EXPECT_EQ(arc.GetStation().x, 4.0);
  arc.SetStation(Station(L"C2", 7, 8, 9));
  EXPECT_EQ(arc.GetName(), L"C2");
  // The arc's name and the name of its center station are kept in step, whichever of the two is
  // set.
  arc.SetName(Text(L"C3"));
  EXPECT_EQ(arc.GetStation().GetName(), L"C3");

  // SetCenter writes the coordinates and geoid height only.
  CIEStation notes = Station(L"C3", 0, 0, 0);
  notes.SetNotes(Text(L"kept"));
  arc.SetStation(notes);
  arc.SetCenter(10, 20, 30, 2.5);
  EXPECT_EQ(static_cast<const CIEPosition3D&>(arc.GetStation()), CIEPosition3D(10, 20, 30));
  EXPECT_EQ(arc.GetStation().GetGeoidHeight(), 2.5);
  EXPECT_EQ(arc.GetStation().GetNotes(), L"kept");
}

TEST(IEArc, ShiftMovesTheCenterOnly)
{
  CIEArc arc;
  arc.SetData(CIEArc::ARC_RADIUS, 5.0);
  arc.SetData(CIEArc::ARC_START_ANGLE, 30.0);
  // The center starts at the origin, so the result equals the offset. With factors of 1 the test
  // says nothing about scaling the radius.
  arc.ShiftCoords(CIEPosition3D(10, 20, 1), 1, 1, 1);
  EXPECT_EQ(static_cast<const CIEPosition3D&>(arc.GetStation()), CIEPosition3D(10, 20, 1));
  EXPECT_EQ(arc.GetData(CIEArc::ARC_RADIUS), 5.0);
  EXPECT_EQ(arc.GetData(CIEArc::ARC_START_ANGLE), 30.0);
}

TEST(IEArc, CloneTakesTheCenterWholeAndTheValues)
{
  CIEDataDictionary dictionary;
  auto* code = new CIECodeDescription(Text(L"ARC"));
  dictionary.AddCodeDescription(code);
  CIEArc arc;
  CIEStation center = Station(L"Centre", 1, 2, 3);
  // The ID is neither a coordinate nor the name, so it shows that the station is copied whole.
  center.SetID(Text(L"id-7"));
  arc.SetStation(center);
  arc.SetData(CIEArc::ARC_RADIUS, 12.0);
  // A start angle of 0 is also the default; the radius and end angle are the values that prove the
  // copy.
  arc.SetData(CIEArc::ARC_START_ANGLE, 0.0);
  arc.SetData(CIEArc::ARC_END_ANGLE, 90.0);
  arc.AddCode(new CIECodeValues(code));
  arc.SetDrawProperties(new CIEDrawLineProperties);

  std::unique_ptr<CIEObject> clone(arc.clone());
  auto* copy = dynamic_cast<CIEArc*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), L"Centre");
  EXPECT_EQ(copy->GetStation(), arc.GetStation());
  EXPECT_EQ(copy->GetStation().GetID(), L"id-7");
  EXPECT_EQ(copy->GetData(CIEArc::ARC_RADIUS), 12.0);
  EXPECT_EQ(copy->GetData(CIEArc::ARC_END_ANGLE), 90.0);
  ExpectCommonData(*copy, arc);
}
