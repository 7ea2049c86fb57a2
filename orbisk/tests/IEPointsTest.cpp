/*
 * Checks three kinds of point: two that hold a single station and one that owns an indexed list of
 * stations. The tests set names, coordinates and draw properties, shift and scale the points, then
 * clone them and destroy the source to see what the clone really owns. Stations, codes and draw
 * properties are the clone's own, while layer and code descriptions are shared, so the dictionary
 * and the layer have to outlive the points and their clones.
 */
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IELayer.h"

#include <gtest/gtest.h>

#include <memory>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {
CIEStation Station(const wchar_t* name, double x, double y, double z)
{
  CIEStation station;
  station.SetName(Text(name));
  station.SetPosition(CIEPosition3D(x, y, z));
  // The notes repeat the name, so an empty name leaves just the prefix.
  station.SetNotes(Text(L"notes of ") + name);
  return station;
}
} // namespace

TEST(IEPoints, KindsAndGroups)
{
  const CIEDesignPoint design;
  const CIEPTLPoint ptl;
  const CIESheetPoint sheet;
  const CIEObject* objects[] = {&design, &ptl, &sheet};
  // Literals are used instead of enumerators, so a renumbered enum shows up here; 2 belongs to
  // none of these kinds.
  const int types[] = {0, 1, 3};
  const int groups[] = {0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(objects[i]->GetType(), types[i]);
    EXPECT_EQ(objects[i]->GetGroupType(), groups[i]);
    EXPECT_EQ(objects[i]->GetStateType(), IIEStateInterface::STATE_1);
    EXPECT_EQ(objects[i]->GetDrawProperties(), nullptr);
  }
  EXPECT_EQ(design.GetStation().GetStationAttrs(), 2u);
  EXPECT_EQ(design.GetStation().GetCSType(), CS_DEFAULT);
  EXPECT_EQ(ptl.GetCoordType(), CIEPTLPoint::PTL_COORD_DEFAULT);
  EXPECT_EQ(ptl.GetFirstReferencePointIDs(), L"");
}

TEST(IEDesignPoint, ANamedPointKeepsItsNameForAStationWithout)
{
  // A station's name replaces the point's unless it is empty: P1 with P2 gives P2, P1 with an
  // empty name stays P1. The kept name is also written into the stored station, while the notes
  // still come from the station given.
  const struct {
    const wchar_t* pointName;
    const wchar_t* stationName;
    const wchar_t* result;
  } cases[] = {{L"P1", L"", L"P1"}, {L"P1", L"P2", L"P2"}, {L"", L"P3", L"P3"}, {L"", L"", L""}};
  for (const auto& c : cases) {
    CIEDesignPoint point;
    point.SetName(Text(c.pointName));
    point.SetStation(Station(c.stationName, 1, 2, 3));
    EXPECT_EQ(point.GetName(), c.result) << c.pointName << "|" << c.stationName;
    EXPECT_EQ(point.GetStation().GetName(), c.result);
    EXPECT_EQ(point.GetStation().x, 1.0);
    EXPECT_EQ(point.GetStation().GetNotes(), Text(L"notes of ") + c.stationName);
  }
}

TEST(IEDesignPoint, SetCoordsChangesOnlyTheCoordinatesAndGeoidHeight)
{
  CIEDesignPoint point;
  CIEStation station = Station(L"P1", 1, 2, 3);
  // Differs from the default of 2, so attributes reset by SetCoords would show.
  station.SetStationAttrs(8);
  point.SetStation(station);
  point.SetCoords(6100.5, 3200.25, 45.5, 2.5);
  const CIEStation& s = point.GetStation();
  EXPECT_EQ(s.x, 6100.5);
  EXPECT_EQ(s.y, 3200.25);
  EXPECT_EQ(s.z, 45.5);
  EXPECT_EQ(s.GetGeoidHeight(), 2.5);
  EXPECT_EQ(s.GetName(), L"P1");
  EXPECT_EQ(s.GetNotes(), L"notes of P1");
  EXPECT_EQ(s.GetStationAttrs(), 8u);
}

TEST(IEDesignPoint, ShiftMovesTheStation)
{
  CIEDesignPoint point;
  point.SetCoords(1, 2, 3, 4);
  // With factors of 1 the origin is simply added: 1 + 100, 2 + 200 and 3 + 10. The geoid height
  // moves with z: 4 + 10 = 14.
  point.ShiftCoords(CIEPosition3D(100, 200, 10), 1, 1, 1);
  EXPECT_EQ(point.GetStation(), [] {
    CIEStation expected;
    expected.SetPosition(101, 202, 13, 14);
    return expected;
  }());
  // A zero origin leaves just the scaling: 101 × 2, 202 × 3 and 13 × 0.5. The geoid height takes
  // the z factor: 14 × 0.5 = 7.
  point.ShiftCoords(CIEPosition3D(0, 0, 0), 2, 3, 0.5);
  EXPECT_EQ(point.GetStation().x, 202);
  EXPECT_EQ(point.GetStation().y, 606);
  EXPECT_EQ(point.GetStation().z, 6.5);
  EXPECT_EQ(point.GetStation().GetGeoidHeight(), 7);
}

TEST(IEDesignPoint, ReplacedDrawPropertiesAreFreed)
{
  CIEDesignPoint point;
  auto* first = new CIEDrawPointProperties;
  point.SetDrawProperties(first);
  // Setting the pointer already held must not free it, or the point would be left with a dangling
  // pointer.
  point.SetDrawProperties(first); // the same object stays
  EXPECT_EQ(point.GetDrawProperties(), first);
  auto* second = new CIEDrawPointProperties; // the first is destroyed (the sanitizer build checks)
  point.SetDrawProperties(second);
  EXPECT_EQ(point.GetDrawProperties(), second);
  CIESheetPoint sheet;
  sheet.SetDrawProperties(new CIEDrawPointProperties);
  sheet.SetDrawProperties(new CIEDrawAreaProperties);
  EXPECT_EQ(sheet.GetDrawProperties()->GetType(), IIEDrawProperties::DRAW_AREA);
}

TEST(IEDesignPoint, ClonesAreDeepExceptForSharedDescriptionsAndLayer)
{
  // Dictionary and layer are declared before the points, so they are destroyed after them and the
  // shared pointers stay valid throughout.
  CIEDataDictionary dictionary;
  CIELayer layer;
  auto* tree = new CIECodeDescription(Text(L"TREE"));
  tree->AddAttrDescription(new CIEAttrDescription(Text(L"height")));
  dictionary.AddCodeDescription(tree);
  auto* fence = new CIECodeDescription(Text(L"FENCE"));
  dictionary.AddCodeDescription(fence);

  auto point = std::make_unique<CIEPTLPoint>(Text(L"A1,A2"), Text(L"B1"), CIEPTLPoint::PTL_COORD_2);
  point->SetStation(Station(L"P7", 5, 6, 7));
  point->SetLayer(&layer);
  point->SetStateType(IIEStateInterface::STATE_0);
  auto* code = new CIECodeValues(tree);
  // The value 12 belongs to height, the one attribute this description has.
  code->AddAttr(Text(L"12"));
  point->AddCode(code);
  point->AddCode(new CIECodeValues(fence));
  auto* colour = new CIEDrawPointProperties;
  colour->SetColor(0xFF);
  point->SetDrawProperties(colour);

  std::unique_ptr<CIEObject> clone(point->clone());
  // Gives null if clone() made some other kind of point.
  auto* copy = dynamic_cast<CIEPTLPoint*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), IE_PTL_POINT);
  EXPECT_EQ(copy->GetFirstReferencePointIDs(), L"A1,A2");
  EXPECT_EQ(copy->GetSecondReferencePointIDs(), L"B1");
  EXPECT_EQ(copy->GetCoordType(), CIEPTLPoint::PTL_COORD_2);
  EXPECT_EQ(copy->GetStation(), point->GetStation());
  EXPECT_EQ(copy->GetName(), L"P7");
  EXPECT_EQ(copy->GetLayer(), &layer);
  EXPECT_EQ(copy->GetStateType(), IIEStateInterface::STATE_0);
  ASSERT_EQ(copy->GetNumberOfCodes(), 2);
  EXPECT_EQ(copy->GetCode(0)->GetDescription(), tree);
  EXPECT_EQ(copy->GetCode(1)->GetDescription(), fence);
  EXPECT_NE(copy->GetCode(0), code);
  ASSERT_NE(copy->GetDrawProperties(), nullptr);
  EXPECT_NE(copy->GetDrawProperties(), colour);

  point->SetPTLParams(Text(L"C"), Text(L"D"), CIEPTLPoint::PTL_COORD_0);
  EXPECT_EQ(point->GetFirstReferencePointIDs(), L"C");
  // Both code and colour dangle after this, so the reads below depend on the clone's own objects;
  // tree stays valid because the dictionary holds it.
  point.reset();
  EXPECT_EQ(copy->GetCodeAttrValue(Text(L"TREE"), Text(L"height")), L"12")
      << "the clone's codes outlive the source";
  DWORD rgb = 0;
  EXPECT_TRUE(copy->GetDrawProperties()->GetColor(rgb));
  EXPECT_EQ(rgb, 0xFFu);

  // A plain design point clones to a design point.
  CIEDesignPoint plain;
  plain.SetStation(Station(L"Q", 1, 1, 1));
  std::unique_ptr<CIEObject> plainClone(plain.clone());
  EXPECT_EQ(plainClone->GetType(), IE_DESIGN_POINT);
  EXPECT_EQ(plainClone->GetName(), L"Q");
  EXPECT_EQ(plainClone->GetDrawProperties(), nullptr);
}

TEST(IESheetPoint, StationsAreOwnedAndIndexed)
{
  auto sheet = std::make_unique<CIESheetPoint>();
  sheet->SetName(Text(L"S1"));
  for (int i = 0; i < 3; ++i) {
    auto* station = new CIEOffsetStation;
    // Gives (0, 0, 0), (1, 10, 100) and (2, 20, 200), with first offsets 0.5, 1.5 and 2.5.
    station->SetPosition(CIEPosition3D(i, 10 * i, 100 * i));
    station->m_dOffset1 = i + 0.5;
    sheet->AddStation(station);
  }
  // A null is dropped and the count stays at 3, unlike in CIEObjectList, which stores it.
  sheet->AddStation(nullptr);
  ASSERT_EQ(sheet->GetNumberOfStations(), 3);
  EXPECT_EQ(sheet->GetStation(3), nullptr);
  EXPECT_EQ(sheet->GetStation(-1), nullptr);
  EXPECT_FALSE(sheet->RemoveStation(3));

  // Lives on the stack, so ChangeStation has to copy from it and not keep its address.
  CIEOffsetStation replacement;
  replacement.SetPosition(CIEPosition3D(7, 8, 9));
  replacement.m_sOffset2 = L"given";
  EXPECT_FALSE(sheet->ChangeStation(3, &replacement));
  EXPECT_TRUE(sheet->ChangeStation(2, &replacement));
  EXPECT_EQ(sheet->GetStation(2)->x, 7);
  EXPECT_EQ(sheet->GetStation(2)->m_sOffset2, L"given");
  EXPECT_NE(sheet->GetStation(2), &replacement);

  // Leaves (1, 10, 100) and (7, 8, 9): later stations move down one index, so indexes held from
  // before no longer fit.
  EXPECT_TRUE(sheet->RemoveStation(0));
  ASSERT_EQ(sheet->GetNumberOfStations(), 2);
  EXPECT_EQ(sheet->GetStation(0)->x, 1) << "the former second is now first";

  sheet->ShiftCoords(CIEPosition3D(1000, 0, 0), 1, 1, 1);
  EXPECT_EQ(sheet->GetStation(0)->x, 1001);
  EXPECT_EQ(sheet->GetStation(1)->x, 1007);

  std::unique_ptr<CIEObject> clone(sheet->clone());
  auto* copy = dynamic_cast<CIESheetPoint*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), L"S1");
  ASSERT_EQ(copy->GetNumberOfStations(), 2);
  EXPECT_NE(copy->GetStation(0), sheet->GetStation(0));
  EXPECT_EQ(copy->GetStation(0)->m_dOffset1, 1.5);
  EXPECT_EQ(copy->GetStation(1)->m_sOffset2, L"given");
  // Doubles the clone alone: its first x goes from 1001 to 2002, and its second y from 8 to the 16
  // read at the end.
  copy->ShiftCoords(CIEPosition3D(0, 0, 0), 2, 2, 2);
  EXPECT_EQ(copy->GetStation(0)->x, 2002);
  EXPECT_EQ(sheet->GetStation(0)->x, 1001) << "the clone's stations are its own";
  sheet.reset();
  EXPECT_EQ(copy->GetStation(1)->y, 16);
}
