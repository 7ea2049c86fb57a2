// The trencher models and the model list: what each model allows and fixes, the values it forces
// into a machine file, and the default trencher's answers for every other name.
#include "rigvane/trenchers/TrencherModels.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "platform/base/CodePage.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

using namespace trenchertest;

// Nothing derives from a concrete model; the frames and families stay abstract.
static_assert(std::is_final_v<Tesmec885RSConfiguration> && std::is_final_v<Tesmec885CSConfiguration> &&
              std::is_final_v<Tesmec1475RHConfiguration> && std::is_final_v<Tesmec1475CSConfiguration> &&
              std::is_final_v<VermeerTLConfiguration>);
// A class that stops being abstract could be created as a model of its own, although it only holds
// what its concrete models share, so this fails the build first.
static_assert(std::is_abstract_v<TesmecConfiguration> && std::is_abstract_v<Tesmec885Configuration> &&
              std::is_abstract_v<Tesmec1475Configuration> && std::is_abstract_v<VermeerConfiguration>);
// One concrete model stands in for the rest here: a model object is used in place and cannot be
// duplicated.
static_assert(!std::is_copy_constructible_v<Tesmec885CSConfiguration>);

namespace {

using Texts = std::vector<CString>;

// The set goes in with a stray entry, so each comparison also proves that the call clears it. A
// registered model must return exactly its own ids, and an unregistered name must return an empty
// set rather than the stray entry.
std::set<CString> FixedIds(const CString& model)
{
  std::set<CString> ids = {L"left over"};
  TrencherModelList::GetFixedSettingIdsForModel(model, ids);
  return ids;
}

CString Trencher(const wchar_t* field)
{
  return CString(L"HalvexMachinery/Machine/Trencher/") + field;
}

// The nine ids that the 885 and 1475 models have in common. The Vermeer model fixes none of them.
// The quoted leg names are part of the id, so a change in spacing or quoting makes a different id.
const std::set<CString> kFrameIds = {
    L"HalvexMachinery/Machine/Dimensions/Width",
    L"HalvexMachinery/Machine/Dimensions/Length",
    L"HalvexMachinery/Machine/Dimensions/Height",
    L"HalvexMachinery/Machine/Propulsion/TrackLength",
    L"HalvexMachinery/Machine/Propulsion/TrackWidth",
    L"HalvexMachinery/Machine/Propulsion/Offset2D[Name = \"Left Leg\"]/Ahead",
    L"HalvexMachinery/Machine/Propulsion/Offset2D[Name = \"Right Leg\"]/Ahead",
    L"HalvexMachinery/Machine/Propulsion/Offset2D[Name = \"Left Leg\"]/Right",
    L"HalvexMachinery/Machine/Propulsion/Offset2D[Name = \"Right Leg\"]/Right",
};

// Works on a copy, so the shared frame set stays the same for every case. An id repeated in the
// argument would fold into the set unnoticed, which is why the sizes are checked separately.
std::set<CString> FrameAnd(std::initializer_list<CString> more)
{
  std::set<CString> ids = kFrameIds;
  ids.insert(more.begin(), more.end());
  return ids;
}

// A fixture file with the model named and the records as a trencher file has them.
std::unique_ptr<CXMLMachineFile> FileFor(const CString& model)
{
  TrencherFileSpec spec;
  spec.model = model;
  // The spec already brings one implement, so the file ends up with two. The terrain head test
  // relies on that to show that the second one is dropped.
  spec.implements.push_back(TrencherFileSpec::NamedImplement(L"Rock Wheel", 0.4));
  return MakeTrencherFile(spec);
}

// Radians, the same angle as 25.43 degrees. It has more decimals than the file keeps, so a stored
// slope is compared within kStored and not exactly.
constexpr double kSlopeAtZero = 0.443837228782158;
// The machine file keeps six decimals.
constexpr double kStored = 5e-7;

} // namespace

TEST(TrencherModels, EachModelAllowsAndFixesItsOwnLists)
{
  struct Case {
    CString model;
    Texts controls;
    Texts attachments;
    std::set<CString> fixed;
  };
  const Texts tesmec = {L"Tesmec", L"None", L"Kordel"};
  const Case cases[] = {
      {L"TRS 885 RS",
       tesmec,
       {L"CuttingWheel"},
       FrameAnd({Trencher(L"AuxOffsetAhead"), Trencher(L"BoomLength"), Trencher(L"WheelRadius"),
                 Trencher(L"BoomPivotFloats"), Trencher(L"BoomSlideAngle")})},
      {L"TRS 885 CS", tesmec, {L"StandardTrencher"}, kFrameIds},
      {L"TRS 1475 RH",
       tesmec,
       {L"TerrainLeveler"},
       FrameAnd({Trencher(L"PivotHeight"), Trencher(L"BoomLength"), Trencher(L"BoomSlopeAtZero"),
                 Trencher(L"WheelRadius"), Trencher(L"MainOffsetAhead"), Trencher(L"MainOffsetRight"),
                 Trencher(L"AuxOffsetAhead"), Trencher(L"AuxOffsetRight"),
                 L"HalvexMachinery/Machine/Implement/Width", Trencher(L"MainOffsetAbove"),
                 Trencher(L"AuxOffsetAbove")})},
      {L"TRS 1475 CS", tesmec, {L"StandardTrencher"}, FrameAnd({Trencher(L"PivotHeight")})},
      {L"Vermeer TH", {L"Vermeer", L"None", L"Kordel"}, {L"TerrainLeveler"}, {}},
  };
  // The expected totals written out by hand, in the order of the cases: 9 + 5 = 14, 9, 9 + 11 =
  // 20, 9 + 1 = 10, and 0. They catch an id listed twice above, which the sets would hide. A new
  // case needs its total here at the same position.
  const size_t sizes[] = {14, 9, 20, 10, 0};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.model.GetString());
    // The models replace whatever the caller's lists held.
    Texts controls = {L"left over"};
    TrencherModelList::GetModelControlTypes(c.model, controls);
    EXPECT_EQ(controls, c.controls);
    Texts attachments = {L"left over"};
    TrencherModelList::GetAllowedAttachments(c.model, attachments);
    EXPECT_EQ(attachments, c.attachments);
    const std::set<CString> fixed = FixedIds(c.model);
    EXPECT_EQ(fixed, c.fixed);
    EXPECT_EQ(fixed.size(), sizes[i]);
  }
}

TEST(TrencherModels, TheModelNamesComeInOrdinalOrder)
{
  Texts names = {L"left over"};
  TrencherModelList::GetModelNames(names);
  // Ordinal order compares character by character, so 1475 precedes 885 because '1' sorts before
  // '8', whatever the numeric values are.
  EXPECT_EQ(names, (Texts{L"TRS 1475 CS", L"TRS 1475 RH", L"TRS 885 CS", L"TRS 885 RS", L"Vermeer TH"}));
}

TEST(TrencherModels, AnUnregisteredNameIsAnsweredByTheDefaultTrencher)
{
  // Lookup is exact: a change of case, a trailing space or an empty name each miss the registered
  // model.
  for (const CString& name :
       {CString(L"trs 885 cs"), CString(L"TRS 885 Cs"), CString(L"TRS 885 CS "), CString()}) {
    SCOPED_TRACE(name.GetString());
    const auto file = FileFor(name);
    const std::string before = FileText(*file);
    // False tells the caller that no model was applied, and the unchanged text shows that the file
    // was not touched on the way.
    EXPECT_FALSE(TrencherModelList::GetConfig(name, *file));
    EXPECT_EQ(FileText(*file), before);
    // The fixed ids are cleared even for an unknown name, unlike the two lists below, which keep
    // what they held.
    EXPECT_TRUE(FixedIds(name).empty());
    // The default trencher appends its lists to what the caller held.
    Texts controls = {L"held"};
    TrencherModelList::GetModelControlTypes(name, controls);
    EXPECT_EQ(controls, (Texts{L"held", L"Kordel", L"Tesmec", L"Vermeer", L"None"}));
    Texts attachments = {L"held"};
    TrencherModelList::GetAllowedAttachments(name, attachments);
    EXPECT_EQ(attachments, (Texts{L"held", L"StandardTrencher", L"CuttingWheel", L"TerrainLeveler"}));
  }
}

TEST(TrencherModels, The885FrameForcesItsOutlineAndTracksAndLeavesTheOtherRecords)
{
  const auto file = FileFor(L"TRS 885 CS");
  // The records are read before the model is applied, as the comparisons at the end need the
  // file's own values and not the defaults of the record types.
  XMLTrencher trencherBefore;
  ASSERT_TRUE(file->ExtractRecord(trencherBefore));
  const std::vector<XMLImplement> implementsBefore = Implements(*file);
  XMLGPS gpsBefore;
  ASSERT_TRUE(file->ExtractRecord(gpsBefore));
  XMLPropulsion propulsionBefore;
  ASSERT_TRUE(file->ExtractRecord(propulsionBefore));

  ASSERT_TRUE(TrencherModelList::GetConfig(L"TRS 885 CS", *file));

  XMLVehicleDimensions dimensions;
  ASSERT_TRUE(file->ExtractRecord(dimensions));
  // Exact comparison works here because the forced values need at most six decimals and so come
  // back from the file as the same doubles.
  EXPECT_EQ(dimensions.Length, 4.13);
  EXPECT_EQ(dimensions.Width, 1.9);
  EXPECT_EQ(dimensions.Height, 2.8);
  XMLPropulsion propulsion;
  ASSERT_TRUE(file->ExtractRecord(propulsion));
  EXPECT_EQ(propulsion.TrackLength, 2.55);
  EXPECT_EQ(propulsion.TrackWidth, 0.5);
  // The legs lie half the machine width to either side, 1.9 / 2 = 0.95, with left negative.
  EXPECT_EQ(propulsion.Offsets,
            (std::vector<XMLOffset2D>{{L"Left Leg", 0.835, -0.95}, {L"Right Leg", 0.835, 0.95}}));
  // The propulsion's other fields are those read.
  propulsion.TrackLength = propulsionBefore.TrackLength;
  // Once the forced fields are put back to their earlier values, a single whole-record comparison
  // covers every remaining field, including fields added to the record later.
  propulsion.TrackWidth = propulsionBefore.TrackWidth;
  propulsion.Offsets = propulsionBefore.Offsets;
  EXPECT_EQ(propulsion, propulsionBefore);

  XMLTrencher trencher;
  ASSERT_TRUE(file->ExtractRecord(trencher));
  EXPECT_EQ(trencher, trencherBefore);
  EXPECT_EQ(Implements(*file), implementsBefore);
  XMLGPS gps;
  ASSERT_TRUE(file->ExtractRecord(gps));
  EXPECT_EQ(gps, gpsBefore);
}

TEST(TrencherModels, TheForcedValuesOfEachModel)
{
  const auto file885 = FileFor(L"TRS 885 RS");
  ASSERT_TRUE(TrencherModelList::GetConfig(L"TRS 885 RS", *file885));
  XMLTrencher rs;
  ASSERT_TRUE(file885->ExtractRecord(rs));
  EXPECT_EQ(rs.AuxOffsetAhead, 2.4);
  EXPECT_EQ(rs.WheelRadius, 0.919);
  EXPECT_EQ(rs.BoomLength, 1.735);
  EXPECT_TRUE(rs.BoomPivotFloats);
  EXPECT_EQ(rs.BoomSlideAngle, 0.0);
  // The 885 models do not fix the pivot height, so it still has the value of a fresh record. Only
  // the 1475 models force it.
  EXPECT_EQ(rs.PivotHeight, XMLTrencher().PivotHeight);
  XMLVehicleDimensions rsDimensions;
  ASSERT_TRUE(file885->ExtractRecord(rsDimensions));
  EXPECT_EQ(rsDimensions.Length, 4.13);

  // Both 1475 models share the pivot height, outline and tracks, so the same numbers are expected
  // from each.
  for (const CString& model : {CString(L"TRS 1475 CS"), CString(L"TRS 1475 RH")}) {
    SCOPED_TRACE(model.GetString());
    const auto file = FileFor(model);
    ASSERT_TRUE(TrencherModelList::GetConfig(model, *file));
    XMLTrencher trencher;
    ASSERT_TRUE(file->ExtractRecord(trencher));
    EXPECT_EQ(trencher.PivotHeight, 2.29);
    XMLVehicleDimensions dimensions;
    ASSERT_TRUE(file->ExtractRecord(dimensions));
    EXPECT_EQ(dimensions, (XMLVehicleDimensions{6.38, 2.74, 2.5}));
    XMLPropulsion propulsion;
    ASSERT_TRUE(file->ExtractRecord(propulsion));
    EXPECT_EQ(propulsion.TrackLength, 4.73);
    EXPECT_EQ(propulsion.TrackWidth, 0.76);
    EXPECT_EQ(propulsion.Offsets,
              (std::vector<XMLOffset2D>{{L"Left Leg", -1.5, -1.37}, {L"Right Leg", -1.5, 1.37}}));
  }

  // The Vermeer model forces nothing.
  const auto vermeer = FileFor(L"Vermeer TH");
  const std::string before = FileText(*vermeer);
  // True means that the name is a registered model, not that anything in the file changed.
  EXPECT_TRUE(TrencherModelList::GetConfig(L"Vermeer TH", *vermeer));
  EXPECT_EQ(FileText(*vermeer), before);
}

TEST(TrencherModels, ApplyingAModelTwiceGivesTheFileOfApplyingItOnce)
{
  Texts names;
  TrencherModelList::GetModelNames(names);
  for (const CString& model : names) {
    SCOPED_TRACE(model.GetString());
    const auto file = FileFor(model);
    ASSERT_TRUE(TrencherModelList::GetConfig(model, *file));
    const std::string once = FileText(*file);
    // Each model's file seeds the host-object fuzz target.
    testsupport::LeaveFuzzSeed("hostobject", "trencher-model-" + platform::ToUtf8(model) + ".mx3", once);
    // The second run starts from the first run's output. A model that added an offset to the
    // stored value, instead of computing it afresh from its constants, would drift here. For the
    // terrain head model it also starts with a single implement that is already a TerrainLeveler.
    ASSERT_TRUE(TrencherModelList::GetConfig(model, *file));
    EXPECT_EQ(FileText(*file), once);
  }
}

TEST(TrencherModels, TheTerrainHeadModelReplacesTheImplementsByATerrainLeveler)
{
  const auto file = FileFor(L"TRS 1475 RH");
  // This has to be a copy: the vector returned by Implements is a temporary and is gone after this
  // statement.
  const XMLImplement first = Implements(*file).front();
  ASSERT_EQ(Implements(*file).size(), 2u);
  ASSERT_TRUE(TrencherModelList::GetConfig(L"TRS 1475 RH", *file));

  const std::vector<XMLImplement> after = Implements(*file);
  ASSERT_EQ(after.size(), 1u);
  // The surviving record is the first implement with three fields overwritten. Everything else in
  // it must come through as it was, and the second implement must be gone.
  XMLImplement expected = first;
  expected.Name = L"TerrainLeveler";
  expected.Type = L"TerrainLeveler";
  expected.Width = 3.81;
  EXPECT_EQ(after.front(), expected);

  XMLTrencher trencher;
  ASSERT_TRUE(file->ExtractRecord(trencher));
  EXPECT_EQ(trencher.BoomLength, 3.15);
  EXPECT_EQ(trencher.WheelRadius, 0.94);
  // The file holds 0.443837, about 2.3e-7 away from the constant, which is within the tolerance of
  // half a unit in the sixth decimal.
  EXPECT_NEAR(trencher.BoomSlopeAtZero, kSlopeAtZero, kStored);
  // Ties the radian constant used by these tests to the angle in degrees, independently of the
  // file.
  EXPECT_NEAR(kSlopeAtZero * 180.0 / M_PI, 25.43, 1e-9);
  EXPECT_EQ(trencher.MainOffsetRight, 0.0);
  // The same height that the main antenna starts from, but without any phase centre correction.
  EXPECT_EQ(trencher.AuxOffsetAbove, 2.245065);
  EXPECT_EQ(trencher.AuxOffsetAhead, 0.0);
  EXPECT_EQ(trencher.AuxOffsetRight, 0.0);
  EXPECT_EQ(trencher.OffsetRight, 0.0);
}

TEST(TrencherModels, TheTerrainHeadModelPlacesTheMainAntennaByItsPhaseCentre)
{
  struct Case {
    const wchar_t* antennaType;
    // Written out here and not asked of the factory, so a changed offset in an antenna model shows
    // up as a failure.
    double phaseCentre; // the antenna model's offset
  };
  const Case cases[] = {
      {L"Halvex Ivrosk", 0.0},
      {L"Halvex Subrel", 0.0775},
      {L"Halvex Zandrel", 0.0638},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.antennaType);
    TrencherFileSpec spec;
    spec.gps->Antenna.Type = c.antennaType;
    spec.gps->Antenna.Name = L"Main";
    const auto file = MakeTrencherFile(spec);
    ASSERT_TRUE(TrencherModelList::GetConfig(L"TRS 1475 RH", *file));
    XMLTrencher trencher;
    ASSERT_TRUE(file->ExtractRecord(trencher));
    // The phase centre lies along an axis tilted by the slope at zero, so its offset splits into a
    // cosine part upwards and a sine part backwards. With 0.0775 the height becomes about 2.245065
    // + 0.06999 = 2.31506, and the ahead offset about -1.256668 - 0.03328 = -1.28995.
    EXPECT_NEAR(trencher.MainOffsetAbove, 2.245065 + c.phaseCentre * std::cos(kSlopeAtZero), kStored);
    EXPECT_NEAR(trencher.MainOffsetAhead, -1.256668 - c.phaseCentre * std::sin(kSlopeAtZero), kStored);
    // Without a phase centre offset there is nothing to round, so the base values must come back
    // exactly.
    if (c.phaseCentre == 0.0) {
      EXPECT_EQ(trencher.MainOffsetAbove, 2.245065);
      EXPECT_EQ(trencher.MainOffsetAhead, -1.256668);
    }
  }

  // A type the factory does not know is placed by the factory's default antenna model.
  TrencherFileSpec spec;
  spec.gps->Antenna.Type = L"No Such Antenna";
  const auto file = MakeTrencherFile(spec);
  ASSERT_TRUE(TrencherModelList::GetConfig(L"TRS 1475 RH", *file));
  // The expected offset is taken from whichever antenna the factory calls its default, so this
  // part holds when that default changes. The created antenna belongs to the caller, hence the
  // unique_ptr.
  const std::unique_ptr<CGNSSAntenna> fallback(
      CAntennaFactory::Instance()->CreateAntenna(CAntennaFactory::Instance()->DefaultIdentifier()));
  ASSERT_TRUE(fallback);
  XMLTrencher trencher;
  ASSERT_TRUE(file->ExtractRecord(trencher));
  EXPECT_NEAR(trencher.MainOffsetAbove, 2.245065 + fallback->VOffset() * std::cos(kSlopeAtZero), kStored);
}

TEST(TrencherModels, AttachmentTypesHaveDisplayNames)
{
  // The match is exact and case-sensitive. An unknown or empty type gives an empty text, not the
  // type itself.
  const std::pair<CString, CString> cases[] = {
      {L"StandardTrencher", L"Trencher"},
      {L"CuttingWheel", L"Rock Saw"},
      {L"TerrainLeveler", L"Terrain Head"},
      {L"Boom", L""},
      {L"cuttingwheel", L""},
      {L"", L""},
  };
  for (const auto& [type, text] : cases)
    EXPECT_EQ(TrencherModelList::GetDisplayNameForAttachmentType(type), text) << type;
}
