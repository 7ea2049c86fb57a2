// What the position query does with one sample apart from the database: the object identity of
// a row, the sample as fed to the machine, the positions read back, and the machine kept per
// client.
#include "nimbrel/QuerySample.h"
#include "nimbrel/MachineCache.h"
#include "nimbrel/tests/ScriptedMachine.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbreltest {
namespace {

using namespace Nimbrel;

TEST(ObjectGuid, TheTextFormGivesItsSixteenBytesInOrderAndNullGivesNone)
{
  // A NULL column is the one input here that returns false instead of throwing; the empty variant
  // _variant_t() is among the throwing values of the next test.
  _variant_t null;
  null.vt = VT_NULL;
  cObjectGuid guid{};
  EXPECT_FALSE(ObjectGuidOf(null, guid));
  // The bytes follow the text from left to right, so the group 01234567 gives 01 23 45 67. A GUID
  // struct copied from memory on a little-endian machine would start with 67 45 23 01 and would
  // not compare equal.
  const cObjectGuid expected = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
  for (const wchar_t* text :
       {L"01234567-89ab-cdef-fedc-ba9876543210", L"{01234567-89AB-CDEF-FEDC-BA9876543210}"}) {
    cObjectGuid read{};
    ASSERT_TRUE(ObjectGuidOf(_variant_t(text), read));
    EXPECT_EQ(read, expected);
  }
}

TEST(ObjectGuid, AnyOtherValueIsAColumnThatDoesNotConvert)
{
  // The malformed texts include one digit too few, one too many, a first hyphen moved to the end
  // with the length still 36, a digit g that is not hexadecimal, an opening brace without its
  // closing one, and a plus sign where a hyphen belongs. An integer and an empty variant cover the
  // wrong types.
  const _variant_t values[] = {_variant_t(L""),
                               _variant_t(L"01234567-89ab-cdef-fedc-ba987654321"),
                               _variant_t(L"01234567-89ab-cdef-fedc-ba98765432100"),
                               _variant_t(L"0123456789ab-cdef-fedc-ba9876543210-"),
                               _variant_t(L"01234567-89ab-cdef-fedc-ba98765432g0"),
                               _variant_t(L"{01234567-89ab-cdef-fedc-ba9876543210"),
                               _variant_t(L"01234567+89ab-cdef-fedc-ba9876543210"),
                               _variant_t(12),
                               _variant_t()};
  for (const _variant_t& value : values) {
    cObjectGuid guid{};
    try {
      ObjectGuidOf(value, guid);
      // Reached only when nothing was thrown; without it an accepted value would pass the loop
      // silently.
      ADD_FAILURE() << "accepted a value of type " << value.vt;
    } catch (const _com_error& e) {
      EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
  }
}

TEST(QuerySample, TheMachineIsFedEverySampleFieldInTheRecordOrder)
{
  std::unique_ptr<CVirtualMachine> machine(NewScriptedMachine({}));
  cQueryResult s;
  // This id and the flags 0x80000001 lie above the signed 32-bit maximum of 2147483647, so the top
  // bit has to survive the way into the record.
  s.clientId = 4000000001u;
  s.time = 1714550400123;
  s.veskFlags = 0x80000001u;
  s.logFlags = 7;
  s.delayId = 3;
  s.operatorId = 4;
  s.activityId = 5;
  s.materialId = 6;
  s.sensorPosition = cCoordinate(1000.25, 2000.5, 30.125);
  s.roll = 1.5;
  s.pitch = -2.5;
  s.yaw = 3.25;
  s.heading = 359.75;
  s.angle1 = 0.1;
  s.angle2 = 0.2;
  s.angle3 = 0.3;
  s.angle4 = 0.4;
  s.angle5 = 1e40; // beyond a float: narrowed as the record holds it
  FeedSample(*machine, s);
  const auto& fed = Scripted(*machine).fed;
  // Fatal on failure, because fed[0] is read next and would be out of bounds if nothing had been
  // fed.
  ASSERT_EQ(fed.size(), 1u);
  const qelv_vesk::VeskMachinePosition& r = fed[0];
  EXPECT_EQ(r.clientId, 4000000001u);
  EXPECT_EQ(r.timeStamp, 1714550400123u);
  EXPECT_EQ(r.statusFlags, 0x80000001u);
  EXPECT_EQ(r.logFlags, 7u);
  EXPECT_EQ(r.delayId, 3u);
  EXPECT_EQ(r.operatorId, 4u);
  EXPECT_EQ(r.activityId, 5u);
  EXPECT_EQ(r.materialId, 6u);
  // The sample has no value for the assigned task, nor for the point of interest and final value
  // checked below, so they have to arrive as zero.
  EXPECT_EQ(r.assignedTaskId, 0u);
  EXPECT_EQ(r.easting, 1000.25);
  EXPECT_EQ(r.northing, 2000.5);
  EXPECT_EQ(r.elevation, 30.125);
  // Slots 0 to 8 take roll, pitch, yaw, heading and angle1 to angle5. The expected values are
  // floats because 0.1 as a double does not equal 0.1f.
  const float values[9] = {1.5f, -2.5f, 3.25f, 359.75f, 0.1f, 0.2f, 0.3f, 0.4f, static_cast<float>(1e40)};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(r.machineValues[i], values[i]) << i;
  EXPECT_EQ(r.poiEasting, 0.0);
  EXPECT_EQ(r.poiNorthing, 0.0);
  EXPECT_EQ(r.poiElevation, 0.0);
  EXPECT_EQ(r.finalValue, 0);
}

struct PositionsCase {
  const char* label;
  // The order counts: the scripted machine puts point i at easting + 10 (i + 1), so the first
  // point has offset 10 and the second 20.
  std::vector<PointOfInterestName> offered;
  const wchar_t* primary;
  std::vector<cPointOfInterest> requested;
  // Expected: the points found with the easting offset of each, and the primary index.
  std::vector<std::pair<cPointOfInterest, double>> found;
  // Counts within the found points, not the offered ones; -1 means the primary point is not among
  // them.
  int primaryIndex;
};

TEST(QuerySample, PositionsAreThoseOfTheRequestedPointsTheMachineOffers)
{
  const PointOfInterestName a{L"Blade", L"A"}, c{L"Blade", L"C"}, cab{L"", L"Cab"};
  const cPointOfInterest A{L"Blade", L"A"}, B{L"Blade", L"B"}, C{L"Blade", L"C"}, Cab{L"", L"Cab"};
  // With A and C offered, C and A asked and A primary, C comes first with its machine offset 20,
  // then A with 10, and the primary index is 1. In the group case "Cab" is offered only in the
  // empty group, so asking for it under "Blade" finds nothing, even though the name matches the
  // primary.
  const PositionsCase cases[] = {
      {"nothing asked, nothing offered: the primary point", {}, L"", {}, {}, 0},
      {"A, B, C asked of A and C, C primary", {a, c}, L"C", {A, B, C}, {{A, 10}, {C, 20}}, 1},
      {"the primary name matches case-blind", {a, c}, L"c", {A, C}, {{A, 10}, {C, 20}}, 1},
      {"nothing asked: every offered point", {cab, a}, L"Cab", {}, {{Cab, 10}, {A, 20}}, 0},
      {"the asked order, not the machine's", {a, c}, L"A", {C, A}, {{C, 20}, {A, 10}}, 1},
      {"no primary among them", {a, c}, L"Tip", {A}, {{A, 10}}, -1},
      {"the group must match exactly", {a, cab}, L"Cab", {{L"blade", L"A"}, {L"Blade", L"Cab"}}, {}, -1},
      {"the name must match exactly", {a}, L"A", {{L"Blade", L"a"}}, {}, -1},
      {"asked points of a machine offering none", {}, L"", {A}, {}, -1},
  };
  for (const PositionsCase& k : cases) {
    SCOPED_TRACE(k.label);
    std::unique_ptr<CVirtualMachine> machine(NewScriptedMachine(k.offered, k.primary));
    cQueryResult sample;
    sample.sensorPosition = cCoordinate(100, 200, 3);
    // Feeding has to come before FillPositions: the scripted machine computes from the last record
    // fed, and with none it would start from zeros and put the first point at 10 instead of 110.
    FeedSample(*machine, sample);
    std::vector<cPointOfInterest> offered;
    for (const PointOfInterestName& p : k.offered)
      offered.push_back({std::wstring(p.implementName.GetString()), std::wstring(p.poiName.GetString())});
    FillPositions(sample, *machine, k.requested, offered);
    EXPECT_EQ(sample.primaryIndex, k.primaryIndex);
    // With nothing offered or asked, the one position is the primary point at 100 + 0.5, and no
    // point of interest goes with it.
    if (k.offered.empty() && k.requested.empty()) {
      ASSERT_EQ(sample.coordinates.size(), 1u);
      EXPECT_EQ(sample.coordinates[0].easting, 100.5);
      EXPECT_EQ(sample.coordinates[0].northing, 200);
      EXPECT_EQ(sample.coordinates[0].elevation, 3);
      EXPECT_TRUE(sample.pointsOfInterest.empty());
      continue;
    }
    // Both sizes are fatal checks because the loop indexes the two vectors in parallel up to the
    // expected count.
    ASSERT_EQ(sample.coordinates.size(), k.found.size());
    ASSERT_EQ(sample.pointsOfInterest.size(), k.found.size());
    for (std::size_t i = 0; i < k.found.size(); ++i) {
      EXPECT_EQ(sample.pointsOfInterest[i].group, k.found[i].first.group) << i;
      EXPECT_EQ(sample.pointsOfInterest[i].name, k.found[i].first.name) << i;
      EXPECT_EQ(sample.coordinates[i].easting, 100 + k.found[i].second) << i;
      EXPECT_EQ(sample.coordinates[i].northing, 200) << i;
    }
  }
}

// ---- the machine kept per client ----

struct LookupLog {
  // The client and time of each lookup in call order; its size also numbers the point name of the
  // next machine.
  std::vector<std::pair<std::uint32_t, std::int64_t>> asked;
  // Machines count their end here through a pointer, so the log has to outlive the cache; the
  // tests declare it first for that reason.
  int destroyed = 0;
  bool give = true;
  // The returned function holds this log by pointer, so the log must stay where it is while the
  // function is in use.
  cMachineLookup Lookup()
  {
    return [this](std::uint32_t client, std::int64_t seconds) -> CVirtualMachine* {
      // Recorded before the name is built, so the first lookup offers a point P1 and the third P3.
      asked.emplace_back(client, seconds);
      return give ? NewScriptedMachine({{L"", CString((L"P" + std::to_wstring(asked.size())).c_str())}}, L"",
                                       &destroyed)
                  : nullptr;
    };
  }
};

cObjectGuid Guid(std::uint8_t last)
{
  cObjectGuid g{};
  g[15] = last;
  return g;
}

TEST(MachineCache, OneObjectKeepsItsMachineAndAChangedOneRebuildsItWithItsPoints)
{
  LookupLog log;
  cMachineCache cache;
  cMachineCacheEntry* first = MachineFor(cache, 7, Guid(1), 100, log.Lookup());
  ASSERT_NE(first, nullptr);
  CVirtualMachine* machine = first->machine.get();
  ASSERT_EQ(first->machinePoints.size(), 1u);
  EXPECT_EQ(first->machinePoints[0].name, L"P1");
  EXPECT_EQ(first->hostObjectGuid, Guid(1));
  // A later time alone causes no new lookup; only the client and the object identity decide.
  cMachineCacheEntry* again = MachineFor(cache, 7, Guid(1), 200, log.Lookup());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->machine.get(), machine);
  EXPECT_EQ(log.asked.size(), 1u) << "the same object is not looked up again";
  // Another client has a machine of its own.
  ASSERT_NE(MachineFor(cache, -3, Guid(1), 250, log.Lookup()), nullptr);
  EXPECT_EQ(cache.size(), 2u);
  cMachineCacheEntry* rebuilt = MachineFor(cache, 7, Guid(2), 300, log.Lookup());
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(log.destroyed, 1) << "the old machine goes";
  ASSERT_EQ(rebuilt->machinePoints.size(), 1u);
  EXPECT_EQ(rebuilt->machinePoints[0].name, L"P3") << "points of the new machine only";
  EXPECT_EQ(rebuilt->hostObjectGuid, Guid(2));
  // Client -3 reaches the lookup as unsigned, 2^32 - 3 = 4294967293. Time 200 is absent because
  // the cache answered that call.
  const std::vector<std::pair<std::uint32_t, std::int64_t>> asked = {{7, 100}, {4294967293u, 250}, {7, 300}};
  EXPECT_EQ(log.asked, asked);
  // Two machines are left, the rebuilt one of client 7 and that of client -3, which brings the
  // count from 1 to 3.
  cache.clear();
  EXPECT_EQ(log.destroyed, 3);
}

TEST(MachineCache, WithoutAMachineTheEntryStaysEmptyAndTheNextRowAsksAgain)
{
  LookupLog log;
  cMachineCache cache;
  ASSERT_NE(MachineFor(cache, 7, Guid(1), 100, log.Lookup()), nullptr);
  log.give = false;
  EXPECT_EQ(MachineFor(cache, 7, Guid(2), 200, log.Lookup()), nullptr);
  // The old machine goes even though nothing replaces it, so a row of the new object cannot be
  // computed with the previous object's machine.
  EXPECT_EQ(log.destroyed, 1);
  // Checked before cache[7] is used, since operator[] would insert an empty entry and hide a
  // missing one.
  ASSERT_EQ(cache.count(7), 1u);
  EXPECT_EQ(cache[7].machine, nullptr);
  EXPECT_TRUE(cache[7].machinePoints.empty());
  // The same object as the failed one is asked for again, and so is the first one.
  EXPECT_EQ(MachineFor(cache, 7, Guid(2), 300, log.Lookup()), nullptr);
  log.give = true;
  // Object 1 had a machine at time 100, but the failed lookups emptied the entry, so it has to be
  // asked for again.
  ASSERT_NE(MachineFor(cache, 7, Guid(1), 400, log.Lookup()), nullptr);
  EXPECT_EQ(log.asked.size(), 4u);
}

} // namespace
} // namespace nimbreltest
