// The trencher machine built by the machine factory from trencher machine files: its receivers
// and component chain for each layout, its orientation sources, the model applied on reading,
// the antenna vector it hands the receiver, and what it writes back.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/slope/SlopeSensor.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace trenchertest;

namespace {

// Both Build overloads end in the factory the base fixture supplies. A test that needs the default
// records passes a Layout and finds the file in m_file afterwards; one that must alter the header
// or add records first makes its own file and passes that.
class TrencherFixture : public rigvanetest::MachineFactoryFixture {
protected:
  std::unique_ptr<CTrencher> Build(CXMLMachineFile& file)
  {
    // The factory hands back a raw CMachine pointer, and from here this method answers for it: it
    // either passes into the unique_ptr or is deleted.
    CMachine* machine = Factory().CreateMachine(L"Trencher One", &file);
    auto* trencher = dynamic_cast<CTrencher*>(machine);
    // When the cast fails the machine would be lost, since only the null cast result reaches the
    // unique_ptr. Deleting a null machine does nothing. The caller gets an empty pointer either
    // way, so the tests assert on it before they use it.
    if (!trencher)
      delete machine;
    return std::unique_ptr<CTrencher>(trencher);
  }
  std::unique_ptr<CTrencher> Build(const Layout& layout)
  {
    // The file is kept in the fixture, not in a local, because tests go on to read it, write to it
    // and read the machine from it again. Another Build from a layout replaces it and destroys the
    // one before.
    m_file = LayoutFile(layout);
    return Build(*m_file);
  }
  // Null until a trencher is built from a Layout; building from a caller's file does not set it.
  std::unique_ptr<CXMLMachineFile> m_file;
};

// The site flag is a singleton: a test that sets it puts it back.
struct SiteTopoFlag {
  // The old value is taken in the initializer list, before the body overwrites the flag. The other
  // way round the destructor would put back the test's own value.
  explicit SiteTopoFlag(bool on) : m_was(CSiteParameters::Instance()->m_bTopoLoggingActive)
  {
    CSiteParameters::Instance()->m_bTopoLoggingActive = on;
  }
  // Runs as well when a failed ASSERT returns from the test early, so the setting does not leak
  // into later tests.
  ~SiteTopoFlag() { CSiteParameters::Instance()->m_bTopoLoggingActive = m_was; }
  bool m_was;
};

} // namespace

TEST_F(TrencherFixture, TheFactoryMakesATrencherWithTheTypesAnswers)
{
  const auto trencher = Build(Layout{});
  ASSERT_TRUE(trencher);
  EXPECT_EQ(trencher->Identifier(), CString(L"Trencher"));
  EXPECT_EQ(trencher->StringID(), 14247u);
  EXPECT_EQ(trencher->MenuIconID(), 13303u);
  EXPECT_TRUE(trencher->PlatformOK());
  // A name that none of the layouts here uses is accepted too.
  EXPECT_TRUE(trencher->SensorBoomOK(L"anything"));
  EXPECT_TRUE(trencher->AllowTopoPoints());
  EXPECT_FALSE(trencher->ShowTSInPlan());
  EXPECT_EQ(trencher->GetOptionsPage(L"", SMP_BOOM), nullptr);
  // The setup pages: TrencherPagesTest.cpp.
  // Cross-track steering only, handed through to the tracks.
  EXPECT_TRUE(trencher->InCrossTrackOnlyMode());
  trencher->SetCrossTrackOnlyMode(false);
  EXPECT_FALSE(trencher->InCrossTrackOnlyMode());
}

TEST_F(TrencherFixture, EachLayoutGetsItsReceiversAndChain)
{
  struct Case {
    const char* what;
    Layout layout;
    CString chain;   // the outermost part
    CString pivotOn; // a boom's part it pivots on; empty when the chain is not a boom
    bool bodyReceiver;
  };
  // Rows two and three differ only in the floating pivot, which swaps the lone floating part for a
  // boom pivoting on a slide. The last row gives a mount outside the known ones and ends in the
  // same chain as the body mount, without a body receiver.
  const Case cases[] = {
      {"receiver on the boom: a floating part alone", Mount(L"Boom", L"Boom"), L"FloatingComponent", L"",
       false},
      {"body and boom: body and floating part", Mount(L"Boom", L"Body and Boom"), L"FloatingComponent", L"",
       true},
      {"body and boom, floating pivot: body, slide and boom", Mount(L"Boom", L"Body and Boom", true), L"Boom",
       L"SlideComponent", true},
      {"receiver on the body: a boom on the body", Mount(L"Body", L"Body"), L"Boom", L"BodyComponent", false},
      {"a mount that is no mount point: a plain boom", Mount(L"Mast Top", L"Mast Top"), L"Boom",
       L"BodyComponent", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto trencher = Build(c.layout);
    ASSERT_TRUE(trencher);
    ASSERT_TRUE(trencher->Chain());
    EXPECT_EQ(trencher->Chain()->Identifier(), c.chain);
    // For the floating part there is nothing to look up: it is no Boom, so the cast below would
    // give null and fail the row.
    if (!c.pivotOn.IsEmpty()) {
      auto* boom = dynamic_cast<Boom*>(trencher->Chain());
      ASSERT_TRUE(boom);
      ASSERT_TRUE(boom->AttachedTo());
      EXPECT_EQ(boom->AttachedTo()->Identifier(), c.pivotOn);
    }
    ASSERT_TRUE(trencher->PrimaryReceiver());
    // With satellite receivers the primary sensor is the receiver itself. With a long link input
    // it is a station instead, and PrimaryReceiver is null.
    EXPECT_EQ(trencher->PrimarySensor(), trencher->PrimaryReceiver());
    EXPECT_EQ(trencher->BodyReceiver() != nullptr, c.bodyReceiver);
    // The primary receiver is one entry and the body receiver, where there is one, the second, at
    // index 1. Pointers are compared, so the list and the accessors must name the same objects.
    EXPECT_EQ(trencher->PositionSensors().size(), c.bodyReceiver ? 2u : 1u);
    if (c.bodyReceiver) {
      EXPECT_EQ(trencher->PositionSensors()[1], trencher->BodyReceiver());
      EXPECT_TRUE(trencher->BodyReceiver()->IsAnAuxiliaryGPS());
    }
    ASSERT_TRUE(trencher->Attachment());
    // The general accessors and the trencher's own ones must answer with the same object, for the
    // implement as for the tracks.
    EXPECT_EQ(trencher->Implement(), trencher->Attachment());
    EXPECT_EQ(trencher->Propulsion(), trencher->Tracks());
  }
}

TEST_F(TrencherFixture, TheAttachmentIsOfTheImplementsType)
{
  struct Case {
    CString type;
    CString attachment;
  };
  // An empty type in the implement record still yields an attachment, the standard one, so a
  // trencher is not left without its implement.
  const Case cases[] = {
      {L"CuttingWheel", L"CuttingWheel"}, {L"TerrainLeveler", L"TerrainLeveler"}, {L"", L"StandardTrencher"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type.GetString());
    Layout layout;
    layout.implementType = c.type;
    const auto trencher = Build(layout);
    ASSERT_TRUE(trencher && trencher->Attachment());
    EXPECT_EQ(trencher->Attachment()->Identifier(), c.attachment);
  }
}

TEST_F(TrencherFixture, OrientationSourcesFollowTheMountAndTheSensorInput)
{
  struct Kinds {
    CString mountedOn;
    CString input;
    CTrencher::OrientationKind body, boom;
  };
  // The mount and the input count together. Vendrak with the receiver on the boom leaves the body
  // without a source and estimates the boom, while the same input with receivers on both takes
  // both from the control box. An empty input is not the same as None: it ends in inclinometers,
  // as Kordel does.
  const Kinds kinds[] = {
      {L"Boom", L"Vendrak", CTrencher::kNoOrientation, CTrencher::kEstimatedOrientation},
      {L"Body and Boom", L"Vendrak", CTrencher::kControlBoxOrientation, CTrencher::kControlBoxOrientation},
      {L"Body", L"None", CTrencher::kNoOrientation, CTrencher::kNoOrientation},
      {L"Body", L"Kordel", CTrencher::kInclinometerOrientation, CTrencher::kInclinometerOrientation},
      {L"Body and Boom", L"", CTrencher::kInclinometerOrientation, CTrencher::kInclinometerOrientation},
  };
  for (const Kinds& k : kinds) {
    // Both start as a kind that no row expects, so an output OrientationKinds failed to set shows
    // up as a mismatch.
    CTrencher::OrientationKind body = CTrencher::kControllerOrientation,
                               boom = CTrencher::kControllerOrientation;
    CTrencher::OrientationKinds(k.mountedOn, k.input, body, boom);
    EXPECT_EQ(body, k.body) << k.mountedOn << " " << k.input;
    EXPECT_EQ(boom, k.boom) << k.mountedOn << " " << k.input;
  }

  Layout inclinometers;
  inclinometers.sensorName = L"Body";
  inclinometers.mountedOn = L"Body";
  // Started at 99 so that the zeros below prove the call wrote them.
  unsigned char bodyNode = 99, boomNode = 99;

  // Without sensors: no node ids and every attitude value empty.
  inclinometers.sensorInput = L"None";
  const auto without = Build(inclinometers);
  ASSERT_TRUE(without);
  EXPECT_EQ(without->Chain()->GetBodyOrientation(), nullptr);
  EXPECT_EQ(without->Chain()->GetBoomOrientation(), nullptr);
  // The file's record still names nodes 3 and 4. Zeros here show that the ids are not simply
  // copied from the record when the input is None.
  without->GetTiltSensorIDs(bodyNode, boomNode);
  EXPECT_EQ(bodyNode, 0);
  EXPECT_EQ(boomNode, 0);
  // The ones are overwritten with 2e-308, the mark for an empty value. It is compared exactly, as
  // a mark and not as a measured angle; zero would be a real reading.
  double values[4] = {1, 1, 1, 1};
  without->GetAttitude(values[0], values[1], values[2], values[3]);
  for (double value : values)
    EXPECT_EQ(value, 2e-308);

  // On the boom the floating part estimates the boom's pitch; there is no body sensor.
  const auto onBoom = Build(Layout{});
  ASSERT_TRUE(onBoom);
  EXPECT_EQ(onBoom->Chain()->GetBodyOrientation(), nullptr);
  EXPECT_NE(onBoom->Chain()->GetBoomOrientation(), nullptr);
}

TEST_F(TrencherFixture, TheAntennaVectorRunsFromTheAuxiliaryAntennaToTheMainOne)
{
  struct Case {
    double mainAhead, auxAhead;
    geo_vector expected;
  };
  // The vector is the main antenna's place less the auxiliary's: in the last row -1.25 - 0.75 =
  // -2.0. In the second row the two are 0.0005 m apart, which still counts as one point, so the
  // result is -1.0 and not 0.0005. The layout's right and above offsets are equal for both
  // antennas, hence zero in x and z.
  const Case cases[] = {
      {-1.0, -1.0, {0.0, -1.0, 0.0}}, // one point: the auxiliary counts as a metre ahead
      {-1.0, -1.0005, {0.0, -1.0, 0.0}},
      {-1.25, 0.75, {0.0, -2.0, 0.0}},
  };
  for (const Case& c : cases) {
    Layout layout;
    // This mount gives the machine both a main and a body receiver.
    layout.mountedOn = L"Body and Boom";
    layout.mainOffsetAhead = c.mainAhead;
    layout.auxOffsetAhead = c.auxAhead;
    const auto trencher = Build(layout);
    ASSERT_TRUE(trencher);
    const geo_vector v = trencher->DualAntennaVector();
    EXPECT_NEAR(v.x, c.expected.x, 1e-12) << c.auxAhead;
    EXPECT_NEAR(v.y, c.expected.y, 1e-12) << c.auxAhead;
    EXPECT_NEAR(v.z, c.expected.z, 1e-12) << c.auxAhead;
  }
}

TEST_F(TrencherFixture, TheModelIsAppliedWhenTheFileIsRead)
{
  Layout layout;
  layout.model = L"TRS 885 CS";
  const auto trencher = Build(layout);
  ASSERT_TRUE(trencher);
  EXPECT_EQ(trencher->Model(), CString(L"TRS 885 CS"));
  XMLVehicleDimensions dimensions;
  // LayoutFile writes no dimensions record, so the one found here was added while the trencher was
  // built.
  ASSERT_TRUE(m_file->ExtractRecord(dimensions));
  EXPECT_EQ(dimensions.Length, 4.13);
  // The tracks were made from the file the model had changed: its track length of 2.55 m and
  // its leg offsets right; the legs ahead then stand from the track pivot.
  XMLTrencher record;
  // Read after the build, so the offsets used below are those the file holds once the model has
  // been applied.
  ASSERT_TRUE(m_file->ExtractRecord(record));
  // The layout asked for a track length of 1.5 and right offsets of 1.0 either side. Getting 2.55
  // and 0.95 shows that the model was applied before the tracks were made; in the other order the
  // old numbers would remain.
  EXPECT_EQ(trencher->Tracks()->TrackLength(), 2.55);
  EXPECT_DOUBLE_EQ(trencher->Tracks()->LeftLeg().ahead, 2.55 / 2 - (record.TrackPivotOffset + record.MainOffsetAhead));
  EXPECT_EQ(trencher->Tracks()->RightLeg().right, 0.95);
}

TEST_F(TrencherFixture, AutomaticTopoStartsOnceAfterEachReading)
{
  // Declared before the trencher and so destroyed after it: the site's setting comes back once the
  // machine is gone.
  const SiteTopoFlag flag(true);
  const auto trencher = Build(Layout{});
  ASSERT_TRUE(trencher);
  // Asking uses the start up: the first call answers true, the next false, until the file is read
  // again.
  EXPECT_TRUE(trencher->AutoTopoStart());
  EXPECT_FALSE(trencher->AutoTopoStart());
  trencher->UpdateParametersFromXML(*m_file);
  EXPECT_TRUE(trencher->AutoTopoStart());
  EXPECT_FALSE(trencher->AutoTopoStart());
  // With logging off a fresh reading gives no start. The guard still puts back the value it saved,
  // whatever is written here.
  CSiteParameters::Instance()->m_bTopoLoggingActive = false;
  trencher->UpdateParametersFromXML(*m_file);
  EXPECT_FALSE(trencher->AutoTopoStart());
}

TEST_F(TrencherFixture, TheTrencherRecordIsWrittenBackFromTheMachine)
{
  Layout layout;
  layout.sensorName = L"Body";
  layout.mountedOn = L"Body";
  const auto trencher = Build(layout);
  ASSERT_TRUE(trencher);
  XMLTrencher before;
  // Taken after the build, so it includes whatever the reading itself changed in the file, and the
  // comparison shows only what BuildXML does.
  ASSERT_TRUE(m_file->ExtractRecord(before));
  trencher->BuildXML(*m_file);
  XMLTrencher after;
  ASSERT_TRUE(m_file->ExtractRecord(after));
  EXPECT_EQ(after.Model, before.Model);
  EXPECT_EQ(after.BoomLength, trencher->Chain()->Length());
  // The literal is LayoutFile's boom length. Comparing with the chain alone would let a length
  // lost on reading pass, as the same wrong value would be written back.
  EXPECT_EQ(after.BoomLength, 2.5);
  EXPECT_EQ(after.WheelRadius, trencher->Attachment()->Radius());
  EXPECT_EQ(after.MainOffsetAhead, before.MainOffsetAhead);
  EXPECT_EQ(after.PivotHeight, before.PivotHeight);
  EXPECT_EQ(after.BodySensor.NodeID, 3u);
  EXPECT_EQ(after.BoomSensor.NodeID, 4u);
  // Only one trencher record.
  XMLTrencher second;
  // Index 1 asks for a second record. Writing back must change the record in place, not add
  // another.
  EXPECT_FALSE(m_file->ExtractRecord(second, 1));
}

TEST_F(TrencherFixture, AReplayedTrencherLeavesTheFilesInclinometerRecordsAsTheyAre)
{
  for (const bool replayed : {false, true}) {
    SCOPED_TRACE(replayed);
    // A file of the test's own, because the header has to be marked before the trencher is built
    // from it.
    auto file = LayoutFile(Layout{});
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.IsVirtual = replayed;
    ASSERT_TRUE(file->ModifyHeader(header, 0));
    const auto trencher = Build(*file);
    ASSERT_TRUE(trencher);
    ASSERT_NE(trencher->Chain()->GetBoomOrientation(), nullptr) << "the boom's estimator writes its record";
    EXPECT_EQ(trencher->IsVirtualMachine(), replayed);
    // The file's boom record changes behind the machine's back.
    XMLTrencher changed;
    ASSERT_TRUE(file->ExtractRecord(changed));
    // Both values differ from the 4 and 0.0 the machine was built from, so what is found after
    // BuildXML tells whose record was written.
    changed.BoomSensor.NodeID = 9;
    changed.BoomSensor.PitchOffset = 0.125;
    ASSERT_TRUE(file->ModifyRecord(changed, true, 0));
    trencher->BuildXML(*file);
    XMLTrencher written;
    ASSERT_TRUE(file->ExtractRecord(written));
    // A working trencher writes the record its sensor was set up from; a replayed one the file's.
    EXPECT_EQ(written.BoomSensor.NodeID, replayed ? 9u : 4u);
    EXPECT_EQ(written.BoomSensor.PitchOffset, replayed ? 0.125 : 0.0);
    // The receiver on the boom leaves the trencher without a body sensor, so the body's record
    // stays the file's in both runs.
    EXPECT_EQ(written.BodySensor, changed.BodySensor);
  }
}

TEST(TrencherValues, TinyValuesBecomeZeroAndLongLinkInputsAreKnown)
{
  // The limit itself is kept: 1e-10 stays while 9e-11 becomes zero. Size alone decides, so -9e-11
  // goes too and -0.5 stays.
  for (const auto& [in, out] : std::initializer_list<std::pair<double, double>>{
           {9e-11, 0.0}, {-9e-11, 0.0}, {1e-10, 1e-10}, {-0.5, -0.5}, {0.0, 0.0}}) {
    // ZeroTiny changes its argument in place, so it works on a copy and the table's value is left
    // for the message.
    double value = in;
    CTrencher::ZeroTiny(value);
    EXPECT_EQ(value, out) << in;
  }
  EXPECT_TRUE(CTrencher::IsTervasc(L"DOSTREL-SLR4"));
  EXPECT_TRUE(CTrencher::IsTervasc(L"HUBLEN-SLR4"));
  // The name is matched with its case, and the first half alone is not enough.
  EXPECT_FALSE(CTrencher::IsTervasc(L"Dostrel-SLR4"));
  EXPECT_FALSE(CTrencher::IsTervasc(L"DOSTREL"));
}

TEST_F(TrencherFixture, ALongLinkTrencherMakesAStationOfEachRecordInUse)
{
  auto file = LayoutFile(Mount(L"Boom", L"Boom"));
  XMLMachine header;
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  // With this input the positions come from the stations. The file still holds its GPS record, yet
  // no receiver is made of it.
  header.CurrentPositionInput = L"DOSTREL-SLR4";
  ASSERT_TRUE(file->ModifyHeader(header, 0));
  XMLTervascLPS link;
  // The roles are given by station name here, not by the order of the station records.
  link.PrimaryLPSName = L"Main";
  link.SecondaryLPSName = L"Aux";
  link.LPSElevationTolerance = 0.02;
  link.TransitionLPSElevation = true;
  file->CreateRecord(link);
  struct Station {
    const wchar_t* name;
    bool inUse;
  };
  // Extra and Serial 7 stand ahead of Main, so a primary picked by file order would fail the
  // checks below.
  for (const Station& s : {Station{L"Extra", true}, Station{L"Serial 7", true}, Station{L"Main", true},
                           Station{L"Spare", false}, Station{L"Aux", true}}) {
    XMLTotalStation record;
    record.Name = s.name;
    record.Type = L"TotalStation";
    record.InUse = s.inUse;
    record.LastStationNorth = 1000.5;
    file->CreateRecord(record);
  }

  const auto trencher = Build(*file);
  ASSERT_TRUE(trencher);
  // Three stations: the serial one is no sensor and the one not in use is kept as read.
  ASSERT_EQ(trencher->Stations().size(), 3u);
  EXPECT_EQ(trencher->Stations().count(L"Serial 7"), 0u);
  EXPECT_EQ(trencher->PositionSensors().size(), 3u);
  ASSERT_EQ(trencher->KeptStations().size(), 1u);
  EXPECT_EQ(trencher->KeptStations().front().Name, CString(L"Spare"));
  EXPECT_EQ(trencher->PrimaryReceiver(), nullptr);

  // The lookup throws when a name is missing, which fails the test instead of passing on a null
  // station.
  mc::CLPS* main = trencher->Stations().at(L"Main");
  mc::CLPS* aux = trencher->Stations().at(L"Aux");
  mc::CLPS* extra = trencher->Stations().at(L"Extra");
  EXPECT_EQ(trencher->PrimaryStation(), main);
  EXPECT_EQ(trencher->SecondaryStation(), aux);
  EXPECT_EQ(trencher->PrimarySensor(), main);
  EXPECT_TRUE(main->IsPrimary());
  EXPECT_FALSE(aux->IsPrimary());
  EXPECT_FALSE(extra->IsPrimary());
  EXPECT_EQ(main->GetAuxiliaryLPS(), aux);
  EXPECT_EQ(aux->MountPosition(), SMP_IMPLEMENT_RIGHT);
  // The primary wakes the machine; the others share the second event, and the extra one (neither
  // primary nor secondary) keeps it quiet.
  EXPECT_EQ(main->ChangeEvent(), trencher->PositionEvent());
  // Checked on its own, since two null events would also satisfy the comparison with the extra
  // station below.
  EXPECT_NE(aux->ChangeEvent(), nullptr);
  EXPECT_NE(aux->ChangeEvent(), trencher->PositionEvent());
  EXPECT_EQ(extra->ChangeEvent(), aux->ChangeEvent());
  EXPECT_FALSE(main->NoChangeEvent());
  EXPECT_FALSE(aux->NoChangeEvent());
  EXPECT_TRUE(extra->NoChangeEvent());
  EXPECT_EQ(trencher->LinkSettings().LPSElevationTolerance, 0.02);
  EXPECT_TRUE(trencher->LinkSettings().TransitionLPSElevation);

  // Written back: the kept record unchanged, the link's settings and names.
  XMLTotalStation spareBefore;
  // Name and type are filled in beforehand to say which of the five station records is wanted.
  spareBefore.Name = L"Spare";
  spareBefore.Type = L"TotalStation";
  ASSERT_TRUE(file->ExtractRecord(spareBefore));
  trencher->BuildXML(*file);
  XMLTotalStation spareAfter;
  spareAfter.Name = L"Spare";
  spareAfter.Type = L"TotalStation";
  ASSERT_TRUE(file->ExtractRecord(spareAfter));
  EXPECT_EQ(spareAfter, spareBefore);
  // Spare is the one record written as not in use, so this also confirms that the right record was
  // compared.
  EXPECT_FALSE(spareAfter.InUse);
  XMLTervascLPS written;
  ASSERT_TRUE(file->ExtractRecord(written));
  EXPECT_EQ(written, trencher->LinkSettings());
  EXPECT_EQ(written.PrimaryLPSName, CString(L"Main"));
}

TEST_F(TrencherFixture, APrismIsSearchedForOnlyByATotalStationWithoutASecondSensor)
{
  struct Case {
    const wchar_t* sensorType;
    std::vector<const wchar_t*> stations; // in use, the first the primary
    bool search;
  };
  // The search needs the sensor type spelled exactly TotalStation and a single station. A second
  // station rules it out, as does a GPS type or the lower-case s in the last row.
  const Case cases[] = {
      {L"TotalStation", {L"Main"}, true},
      {L"TotalStation", {L"Main", L"Aux"}, false},
      {L"TotalStation", {L"Main", L"Aux", L"Extra"}, false},
      {L"GPS", {L"Main"}, false},
      {L"Totalstation", {L"Main"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << CStringA(c.sensorType).GetString() << " " << c.stations.size());
    auto file = LayoutFile(Mount(L"Boom", L"Boom"));
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.CurrentPositionInput = L"DOSTREL-SLR4";
    header.CurrentSensorType = c.sensorType;
    ASSERT_TRUE(file->ModifyHeader(header, 0));
    XMLTervascLPS link;
    link.PrimaryLPSName = L"Main";
    // The secondary is named in every case, even where the file has no such station. The first row
    // therefore shows that the sensor itself counts and not its name in the link record.
    link.SecondaryLPSName = L"Aux";
    file->CreateRecord(link);
    for (const wchar_t* name : c.stations) {
      XMLTotalStation record;
      record.Name = name;
      record.Type = L"TotalStation";
      record.InUse = true;
      file->CreateRecord(record);
    }
    const auto trencher = Build(*file);
    ASSERT_TRUE(trencher);
    // Settles how many sensors were made first, so a wrong answer below cannot come from a station
    // that was never created.
    ASSERT_EQ(trencher->PositionSensors().size(), c.stations.size());
    EXPECT_EQ(trencher->AllowPrismSearch(), c.search);
  }
}

TEST_F(TrencherFixture, TheLegsStandFromTheTrackPivot)
{
  struct Case {
    double trackLength, pivotOffset, mainAhead;
    double ahead; // half the track length less the pivot's place ahead of the main antenna
  };
  // First row: 3.0 / 2 - (1.0 + -1.0) = 1.5. Second: 4.0 / 2 - (0.5 + -2.0) = 3.5. Third: 2.0 / 2
  // - (2.5 + 0.5) = -2.0, so the legs can also come out behind.
  const Case cases[] = {{3.0, 1.0, -1.0, 1.5}, {4.0, 0.5, -2.0, 3.5}, {2.0, 2.5, 0.5, -2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.trackLength << " " << c.pivotOffset << " " << c.mainAhead);
    Layout layout;
    layout.trackLength = c.trackLength;
    layout.trackPivotOffset = c.pivotOffset;
    layout.mainOffsetAhead = c.mainAhead;
    const auto trencher = Build(layout);
    ASSERT_TRUE(trencher && trencher->Tracks());
    // The file gives both legs 1.0 ahead, a value no row expects, so a leg left as the record has
    // it would fail.
    EXPECT_DOUBLE_EQ(trencher->Tracks()->LeftLeg().ahead, c.ahead);
    EXPECT_DOUBLE_EQ(trencher->Tracks()->RightLeg().ahead, c.ahead);
    // Their offsets right stay the record's.
    EXPECT_EQ(trencher->Tracks()->LeftLeg().right, -1.0);
    EXPECT_EQ(trencher->Tracks()->RightLeg().right, 1.0);
  }
}

TEST_F(TrencherFixture, TheTwoAntennaSlopeMeasuresAlongTheMachine)
{
  const auto trencher = Build(Mount(L"Body and Boom", L"Body and Boom"));
  ASSERT_TRUE(trencher && trencher->PrimaryReceiver());
  // Asked for as the cross slope, the receiver turns its two-antenna sensor across; each reading
  // of the file turns it back along the machine.
  CSlopeSensor* slope = trencher->PrimaryReceiver()->GetSlopeSensor(SLOPE_AXIS_CROSS, CString(), SLOPE_MOUNT_ANY);
  ASSERT_TRUE(slope);
  // Without this check the last one could pass on a sensor that had never been turned.
  ASSERT_EQ(slope->Axis(), SLOPE_AXIS_CROSS);
  // The same machine reads its file again, and the pointer obtained above is then asked once more,
  // so the receiver has to keep its sensor through a reading.
  trencher->UpdateParametersFromXML(*m_file);
  EXPECT_EQ(slope->Axis(), SLOPE_AXIS_MAIN);
}
