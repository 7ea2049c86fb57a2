// The generic export's field list: the fixed fields in their order, the flag fields of the
// candidate bits less the excluded ones, and the first entry for a number outside the list.
#include "nimqext_plugins/holtrem/ExportFieldList.h"

#include "nimqext/Flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gen_exp;

namespace {

const std::vector<std::wstring> kFixedNames = {
    L"Date",         L"Time",         L"TimeDelta",  L"MachineName", L"MachineType", L"OperatorName",
    L"ActivityName", L"MaterialName", L"DelayName",  L"Heading",     L"Roll",        L"Pitch",
    L"Yaw",          L"RawSensorX",   L"RawSensorY", L"RawSensorZ",  L"PrimaryPoiX", L"PrimaryPoiY",
    L"PrimaryPoiZ",  L"Angle1",       L"Angle2",     L"Angle3",      L"Angle4",      L"Angle5"};

// The flag fields offered when the filter excludes none of the candidate bits.
const std::vector<std::wstring> kAllFlagFields = {
    L"Automatic control",     L"Elevation hold", L"Steering control",          L"Cross-slope control",
    L"As-built recording on", L"Reversing",      L"Heading from two antennas", L"RTK fixed"};

std::vector<std::wstring> Names(const ExportFieldList& list)
{
  std::vector<std::wstring> names;
  for (std::size_t i = 0; i < list.Count(); ++i)
    names.emplace_back(list.GetName(static_cast<int>(i)).GetString());
  return names;
}

} // namespace

TEST(ExportFieldList, FixedFieldsThenTheFlagsOfTheOpenCandidateBits)
{
  struct Case {
    const char* what;
    std::uint32_t excluded[2];
    std::vector<std::wstring> flags;
  };
  const Case cases[] = {
      {"nothing excluded", {0, 0}, kAllFlagFields},
      {"elevation hold and RTK fixed excluded",
       {0x800, 0x80000},
       {L"Automatic control", L"Steering control", L"Cross-slope control", L"As-built recording on",
        L"Reversing", L"Heading from two antennas"}},
      // Bit 0x8000 is in both words: excluding it in one word keeps the other word's flag.
      {"0x8000 excluded in the status word only",
       {0x8000, 0},
       {L"Automatic control", L"Elevation hold", L"Steering control", L"Cross-slope control",
        L"As-built recording on", L"Heading from two antennas", L"RTK fixed"}},
      {"bits outside the candidates excluded", {0x3FF, 0x77FFF}, kAllFlagFields},
      {"every candidate excluded", {0xFFFFFFFF, 0xFFFFFFFF}, {}},
  };
  for (const Case& c : cases) {
    std::uint32_t excluded[2] = {c.excluded[0], c.excluded[1]};
    ExportFieldList list(kStatusFlagCandidates, kPositioningFlagCandidates, excluded);
    list.Rebuild();
    std::vector<std::wstring> expected = kFixedNames;
    expected.insert(expected.end(), c.flags.begin(), c.flags.end());
    EXPECT_EQ(Names(list), expected) << c.what;
    for (int i = 0; i < kFixedFieldCount; ++i) {
      EXPECT_EQ(list.GetField(i).kind, FieldKind::Fixed) << c.what;
      EXPECT_EQ(list.GetField(i).number, i) << c.what;
    }
    // Each flag field carries its index into the host's table, whose name it has.
    for (std::size_t i = kFixedFieldCount; i < list.Count(); ++i) {
      const ExportField& field = list.GetField(static_cast<int>(i));
      ASSERT_EQ(field.kind, FieldKind::Flag) << c.what;
      const nimq_ext::FilterFlag& flag = nimq_ext::g_flags[static_cast<std::size_t>(field.number)];
      EXPECT_STREQ(list.GetName(static_cast<int>(i)).GetString(), flag.name) << c.what;
    }
  }
}

TEST(ExportFieldList, RebuildFollowsTheExclusionsOfTheMoment)
{
  std::uint32_t excluded[2] = {0, 0};
  ExportFieldList list(kStatusFlagCandidates, kPositioningFlagCandidates, excluded);
  EXPECT_EQ(list.Count(), 0u) << "empty until rebuilt";
  list.Rebuild();
  ASSERT_EQ(list.Count(), 32u);
  // The same number names another flag once the filter excludes an earlier one.
  EXPECT_STREQ(list.GetName(25).GetString(), L"Elevation hold");
  excluded[0] = 0x400;
  list.Rebuild();
  EXPECT_EQ(list.Count(), 31u);
  EXPECT_STREQ(list.GetName(25).GetString(), L"Steering control");
  list.Rebuild();
  EXPECT_EQ(list.Count(), 31u) << "a rebuild starts from an empty list";
}

TEST(ExportFieldList, ANumberOutsideTheListGivesTheFirstEntry)
{
  std::uint32_t excluded[2] = {0, 0};
  ExportFieldList list(kStatusFlagCandidates, kPositioningFlagCandidates, excluded);
  // Before the first rebuild there is no entry: a default field and no name.
  EXPECT_EQ(list.GetField(3).kind, FieldKind::Fixed);
  EXPECT_EQ(list.GetField(3).number, 0);
  EXPECT_TRUE(list.GetName(3).IsEmpty());
  list.Rebuild();
  for (int outside : {-1, 32, 1000, -2147483647 - 1}) {
    EXPECT_EQ(list.GetField(outside).kind, FieldKind::Fixed) << outside;
    EXPECT_EQ(list.GetField(outside).number, kFieldDate) << outside;
    EXPECT_STREQ(list.GetName(outside).GetString(), L"Date") << outside;
  }
  EXPECT_EQ(list.GetField(31).kind, FieldKind::Flag);
  EXPECT_STREQ(list.GetName(31).GetString(), L"RTK fixed");
}
