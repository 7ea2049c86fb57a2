/*
 * Checks how positions compare, scale and shift, and then how stations behave, a station being a
 * 3D position with heights, flags, texts and attribute bits added. Equality, Copy, assignment and
 * reset each cover a different part of a station's data, so the stations get distinct values that
 * show which part moved. The last cases catch log lines in a local buffer and delete objects that
 * a plug-in allocated.
 */
#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/TStringA.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Text = qelv_text::CQelvStringT<wchar_t>;

TEST(IEPositions, DefinednessAndEquality)
{
  // In 3D an undefined z makes the position undefined; in 2D two zero coordinates do, so the
  // origin cannot stand for a real 2D point.
  EXPECT_FALSE(CIEPosition3D(0, 0, IECoords::kUndefined).IsDefined());
  EXPECT_FALSE(CIEPosition3D().IsDefined());
  EXPECT_TRUE(CIEPosition3D(0, 0, 1).IsDefined());
  EXPECT_FALSE(CIEPosition2D(0, 0).IsDefined());
  EXPECT_TRUE(CIEPosition2D(0, 1).IsDefined());

  // 2D positions agree to 1/40: each coordinate × 40 rounded halves away from zero.
  EXPECT_EQ(CIEPosition2D(1.0, 2.0), CIEPosition2D(1.012, 2.0));
  // 1.0125 × 40 = 40.5 rounds to 41 and differs from 40, whereas 1.012 × 40 = 40.48 still rounds
  // to 40.
  EXPECT_NE(CIEPosition2D(1.0, 2.0), CIEPosition2D(1.0125, 2.0));
  EXPECT_EQ(CIEPosition2D(-1.0, 0.0), CIEPosition2D(-1.012, 0.0));
  EXPECT_NE(CIEPosition3D(1, 2, 3), CIEPosition3D(1, 2, 3.0000001));
  EXPECT_EQ(CIENamedPosition2D(Text(L"A"), 1, 2), CIENamedPosition2D(Text(L"A"), 1.001, 2));
  EXPECT_NE(CIENamedPosition2D(Text(L"A"), 1, 2), CIENamedPosition2D(Text(L"a"), 1, 2));

  CIEPosition3D p(1, 2, 3);
  p *= 2.0;
  EXPECT_EQ(p, CIEPosition3D(2, 4, 6));
  EXPECT_EQ(p.GetCoordinates()[2], 6.0);
  CIEPosition2D q(1, 2);
  q *= 3.0;
  EXPECT_EQ(q.GetCoordinates()[1], 6.0);
}

TEST(IEPositions, ShiftingScalesFromTheOrigin)
{
  CIEPosition3D p(1, 2, 3);
  // Each coordinate is multiplied by its own factor and added to the given position: 100 + 2·1 =
  // 102, 200 + 2·2 = 204, 300 + 1·3 = 303.
  p.ShiftValues(CIEPosition3D(100, 200, 300), 2, 2, 1, 0);
  EXPECT_EQ(p, CIEPosition3D(102, 204, 303));
  CIEStation s;
  s.SetPosition(1, 2, 3, 4);
  // The geoid height is shifted with z's offset and factor: 300 + 1·4 = 304.
  s.ShiftCoords(CIEPosition3D(100, 200, 300), 2, 2, 1, 0);
  EXPECT_EQ(static_cast<const CIEPosition3D&>(s), CIEPosition3D(102, 204, 303));
  EXPECT_EQ(s.GetGeoidHeight(), 304.0);
  // Through the base's slot a station shifts its position only.
  CIEPosition3D& base = s;
  base.ShiftValues(CIEPosition3D(), 1, 1, 1, 0);
  EXPECT_EQ(s.GetGeoidHeight(), 304.0);
}

TEST(IEStation, DefaultsHeightsAndDefinedness)
{
  CIEStation s;
  EXPECT_EQ(s.GetStationAttrs(), 2u);
  EXPECT_EQ(s.GetCSType(), CS_DEFAULT);
  EXPECT_EQ(s.GetScaleFactor(), 1.0);
  EXPECT_TRUE(s.IsHeightDefined());
  EXPECT_TRUE(s.IsHorizCoordsDefined());
  s.z = 12.5;
  EXPECT_EQ(s.GetHeight(), 12.5);
  s.SetGeoidHeight(3.2);
  EXPECT_EQ(s.GetHeight(), 3.2);
  s.z = IECoords::kUndefined;
  EXPECT_FALSE(s.IsHeightDefined()) << "an undefined z counts even with the flag set";
  // z is made defined again first, so that the flag alone accounts for the undefined height; x is
  // treated the same way below.
  s.z = 1;
  s.SetHeightUndefined();
  EXPECT_FALSE(s.IsHeightDefined());
  s.x = IECoords::kUndefined;
  EXPECT_FALSE(s.IsHorizCoordsDefined());
  s.x = 0;
  s.SetHorizCoordsUndefined();
  EXPECT_FALSE(s.IsHorizCoordsDefined());
}

TEST(IEStation, EqualityIgnoresIdentifierScaleTypeAndHorizontalFlag)
{
  CIEStation a, b;
  a.SetPosition(1, 2, 3, 0);
  b.SetPosition(1, 2, 3, 0);
  a.SetName(Text(L"P1"));
  b.SetName(Text(L"P1"));
  b.SetID(Text(L"other id"));
  b.SetScaleFactor(0.9996);
  b.SetCSType(CS_LOCALIZATION_PLANE);
  b.SetHorizCoordsUndefined();
  EXPECT_EQ(a, b);
  struct Change {
    const char* what;
    void (*apply)(CIEStation&);
  };
  const Change changes[] = {
      {"notes", [](CIEStation& s) { s.SetNotes(Text(L"n")); }},
      {"time stamps", [](CIEStation& s) { s.SetTimeStamps(Text(L"t")); }},
      {"name case", [](CIEStation& s) { s.SetName(Text(L"p1")); }},
      {"attributes", [](CIEStation& s) { s.SetStationAttrs(4); }},
      {"height flag", [](CIEStation& s) { s.SetHeightUndefined(); }},
      {"geoid height", [](CIEStation& s) { s.SetGeoidHeight(1); }},
      {"bulge", [](CIEStation& s) { s.SetBulge(0.5); }},
      {"z", [](CIEStation& s) { s.z = 3.0000001; }},
  };
  for (const Change& c : changes) {
    // Each change starts from a fresh copy of a, so a single change is responsible for the
    // inequality.
    CIEStation changed = a;
    ASSERT_EQ(changed, a);
    c.apply(changed);
    EXPECT_NE(changed, a) << c.what;
  }
}

TEST(IEStation, CopyKeepsCoordinatesAndResetKeepsPosition)
{
  CIEStation source(16, CS_BASE_STATION);
  source.SetPosition(1, 2, IECoords::kUndefined, 5);
  source.SetNotes(Text(L"notes"));
  source.SetTimeStamps(Text(L"12:00"));
  source.SetName(Text(L"N"));
  source.SetID(Text(L"ID"));
  source.SetBulge(0.25);
  source.SetScaleFactor(0.5);
  CIEStation target;
  target.SetPosition(7, 8, 9, 0);
  // Copy brings over the station's data, geoid height included, but leaves x, y and z alone;
  // assignment further down takes the coordinates too.
  target.Copy(source);
  EXPECT_EQ(static_cast<const CIEPosition3D&>(target), CIEPosition3D(7, 8, 9));
  EXPECT_FALSE(target.IsHeightDefined()) << "the height flag takes the source's definedness";
  // Writing z directly does not touch the height flag, so a defined z is not enough after this
  // Copy.
  target.z = 9;
  EXPECT_FALSE(target.IsHeightDefined());
  EXPECT_EQ(target.GetNotes(), L"notes");
  EXPECT_EQ(target.GetID(), L"ID");
  EXPECT_EQ(target.GetStationAttrs(), 16u);
  EXPECT_EQ(target.GetCSType(), CS_BASE_STATION);
  EXPECT_EQ(target.GetScaleFactor(), 0.5);
  EXPECT_EQ(target.GetGeoidHeight(), 5.0);

  CIEStation assigned;
  assigned = source;
  EXPECT_EQ(assigned.x, 1.0);
  EXPECT_EQ(assigned, source);
  const CIEStation& self = assigned;
  assigned = self;
  EXPECT_EQ(assigned, source);

  // reset empties the texts and zeroes the geoid height and bulge, while x, attributes, type and
  // scale factor survive. It leaves the height flag set, so a defined z suffices afterwards.
  assigned.reset();
  EXPECT_EQ(assigned.GetNotes(), L"");
  EXPECT_EQ(assigned.GetName(), L"");
  EXPECT_EQ(assigned.GetID(), L"");
  EXPECT_EQ(assigned.GetGeoidHeight(), 0.0);
  EXPECT_EQ(assigned.GetBulge(), 0.0);
  EXPECT_EQ(assigned.x, 1.0);
  EXPECT_EQ(assigned.GetStationAttrs(), 16u);
  EXPECT_EQ(assigned.GetCSType(), CS_BASE_STATION);
  EXPECT_EQ(assigned.GetScaleFactor(), 0.5);
  assigned.z = 1;
  EXPECT_TRUE(assigned.IsHeightDefined());
}

TEST(IEStation, OffsetStationCopiesItsOffsetDataWithTheStation)
{
  CIEOffsetStation a(4, CS_TYPE_2);
  a.SetPosition(1, 2, 3, 0);
  a.SetName(Text(L"S"));
  a.m_dOffset1 = 1.5;
  a.m_sOffset2 = L"right";
  a.m_dValues[8] = 9.0;
  CIEOffsetStation b(a);
  EXPECT_EQ(b, a);
  EXPECT_EQ(b.m_sOffset2, L"right");
  EXPECT_EQ(b.m_dValues[8], 9.0);
  CIEOffsetStation c;
  c.SetPosition(5, 5, 5, 0);
  c.Copy(a);
  EXPECT_EQ(c.m_dOffset1, 1.5);
  EXPECT_EQ(c.x, 5.0) << "Copy of an offset station copies the offset data only";
  EXPECT_EQ(c.GetName(), L"");
  c = a;
  EXPECT_EQ(c, a);
  EXPECT_EQ(c.GetStationAttrs(), 4u);
}

namespace {
struct Log {
  std::vector<std::string> lines;
};
void Keep(const char* line, void* context) { static_cast<Log*>(context)->lines.emplace_back(line); }
} // namespace

TEST(IEStation, AddingASecondKindLogsAndKeepsTheFlags)
{
  Log log;
  qelv_diag::SetSink(&Keep, &log);
  CIEStation s;
  // The default attributes 2 already hold bit 1; adding bit 2 gives 2 | 4 = 6 and one log line.
  // Bit 5 below joins 8 silently: 8 | 32 = 40.
  s.AddPointAttr(CIEStation::ATTR_KIND_2);
  const unsigned both = s.GetStationAttrs();
  CIEStation single(8);
  single.AddPointAttr(CIEStation::ATTR_FREE_5);
  CIEStation wrapped(8);
  // Bit numbers wrap at 32: 37 becomes 5, and 35 further down becomes 3.
  wrapped.AddPointAttr(static_cast<CIEStation::EPointAttrFlags>(37)); // bit 5
  // The sink comes off before the checks because a failing ASSERT returns at once and would leave
  // it pointing at a destroyed log.
  qelv_diag::SetSink(nullptr, nullptr);
  EXPECT_EQ(both, 6u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], ".\\ieObjects\\IECoords(445): ");
  EXPECT_EQ(single.GetStationAttrs(), 40u);
  EXPECT_EQ(wrapped.GetStationAttrs(), 40u);
  EXPECT_TRUE(single.HasPointAttr(CIEStation::ATTR_KIND_3));
  EXPECT_TRUE(single.HasPointAttr(static_cast<CIEStation::EPointAttrFlags>(35)));
  EXPECT_FALSE(single.HasPointAttr(CIEStation::ATTR_KIND_1));
}

TEST(IEOwnership, ObjectsMadeInAPluginAreDestroyedHere)
{
  HMODULE module = nullptr;
  FARPROC makeStation = nullptr;
  ASSERT_TRUE(qelv_load::LoadAndResolve(ORBISK_TEST_PLUGIN, "MakeStation", &module, &makeStation));
  // The step through void (*)() avoids the warning some compilers give for casts between unrelated
  // function types; the call itself must use the real signature.
  CIEPosition3D* made = reinterpret_cast<CIEPosition3D* (*)()>(reinterpret_cast<void (*)()>(makeStation))();
  auto* station = dynamic_cast<CIEOffsetStation*>(made);
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(station->GetName(), L"made in a plug-in");
  EXPECT_EQ(station->GetHeight(), 4.0);
  // The copy is allocated on this side, the original in the plug-in. Both are deleted before
  // Release, while the module's code is still loaded.
  CIEPosition3D* clone = new CIEOffsetStation(*station);
  delete made; // through the virtual destructor, into the library's heap
  delete clone;
  qelv_load::Release(&module);

  FARPROC makeBytes = nullptr;
  ASSERT_TRUE(qelv_load::LoadAndResolve(ORBISK_TEST_PLUGIN, "MakeBytes", &module, &makeBytes));
  IEUtils::TStringA* bytes = reinterpret_cast<IEUtils::TStringA* (*)()>(reinterpret_cast<void (*)()>(makeBytes))();
  EXPECT_EQ(std::string(bytes->data()), "bytes made in a plug-in");
  delete bytes;
  qelv_load::Release(&module);

  auto* array = new CIEStation[3];
  array[2].SetName(Text(L"last"));
  delete[] array;
  alignas(CIEStation) unsigned char place[sizeof(CIEStation)];
  // The storage is on the stack, so the destructor is called by hand and delete must not be used.
  // A class with its own operator new has to declare the placement form too, because its
  // declarations hide the global one.
  CIEStation* placed = new (place) CIEStation(4);
  EXPECT_EQ(placed->GetStationAttrs(), 4u);
  placed->~CIEStation();
}
