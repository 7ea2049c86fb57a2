// The extending asphalt table: extensions followed from the controller and moving its edge
// points, extension commands held at a reported limit, the antenna conversion of files from
// older versions, its menu and thickness keypad, its road features and edge cross-tracks, and
// its record written, read and written again unchanged.
#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "dovrel/tests/support/implement/RecordingSlopeSensor.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/Controls.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

using namespace implementtest;

namespace {

// A paver controller that reports table extensions with their limit flags and records the
// extension commands it gets.
class TableController : public RecordingController {
public:
  struct Side {
    double extension = 1.25;
    bool first = false, second = false;
  };
  Side sides[2];
  std::vector<std::pair<int, double>> commands;

  bool GetTableExtension(ImplementControlPosition position, double& extension, bool& first, bool& second) override
  {
    const Side& side = sides[position == IMPLEMENT_CONTROL_LEFT ? 0 : 1];
    extension = side.extension, first = side.first, second = side.second;
    return true;
  }
  void SetTableExtension(ImplementControlPosition position, double extension) override
  {
    commands.emplace_back(position, extension);
  }
};

CGeoPoint Point(CAsphaltTable& table, const wchar_t* name)
{
  CGeoPoint p;
  EXPECT_TRUE(table.GetPOI(name, p, false)) << CStringA(name).GetString();
  return p;
}

// Both edge points and both elevation points moved right from the left and right eastings given.
void ExpectEdgesMoved(CAsphaltTable& table, double left, double right, double leftMove, double rightMove)
{
  EXPECT_NEAR(Point(table, L"Implement Left").Easting() - left, leftMove, kTight);
  EXPECT_NEAR(Point(table, L"Implement Right").Easting() - right, rightMove, kTight);
  EXPECT_NEAR(Point(table, L"Left Elevation").Easting() - left, leftMove, kTight);
  EXPECT_NEAR(Point(table, L"Right Elevation").Easting() - right, rightMove, kTight);
}

} // namespace

TEST(AsphaltTable, StartsAsATwoAndAHalfMetreTable)
{
  auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
  CAsphaltTable table(L"Table", *file);
  EXPECT_EQ(table.Identifier(), L"AsphaltTable");
  EXPECT_EQ(table.BitmapID(), 15001u);
  EXPECT_DOUBLE_EQ(table.Width(), 2.5);
  EXPECT_EQ(table.LeftExtension(), 1.25);
  EXPECT_EQ(table.RightExtension(), 1.25);
  EXPECT_DOUBLE_EQ(table.RightControlOffset().Easting(), 2.5);
  EXPECT_FALSE(table.AutoSlopeFromDesign());
  EXPECT_STREQ(table.LeftRoadFeature().name, L"ScreedLeft");
  EXPECT_EQ(table.RightRoadFeature().side, 2);
  EXPECT_EQ(table.RightRoadFeature().type, 22);
  double lA, lH, lR, rA, rH, rR;
  table.DualCalibrationComplete(0.1, 0.2, 0.3, 0.4, 0.5, 0.6);
  table.GetDualCalibrationOffsets(lA, lH, lR, rA, rH, rR);
  const double got[] = {lA, lH, lR, rA, rH, rR}, given[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(got[i], given[i], 1e-12) << i;
}

TEST(AsphaltTable, ExtensionCommandsStopAtTheReportedLimits)
{
  const struct {
    bool first, second;
    double offset, sent;
  } cases[] = {{true, false, -0.1, 0.0}, {true, false, 0.1, 0.1}, {false, true, 0.1, 0.0},
               {false, true, -0.1, -0.1}, {false, false, -0.1, -0.1}};
  for (int side : {0, 1})
    for (const auto& c : cases) {
      auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
      CAsphaltTable table(L"Table", *file);
      TableController controller;
      table.SetControlInterface(&controller);
      controller.sides[side].first = c.first;
      controller.sides[side].second = c.second;
      Design design(0.0, 0.0, 40.0, 40.0, Plane{10.0, 0.0, 0.0});
      table.CalcControlData(design.Iterator()); // reads the limit flags
      EXPECT_TRUE(side == 0 ? table.SetTableExtensionOffsetLeft(c.offset, false)
                            : table.SetTableExtensionOffsetRight(c.offset, false));
      ASSERT_EQ(controller.commands.size(), 1u);
      EXPECT_EQ(controller.commands[0].first, side);
      EXPECT_EQ(controller.commands[0].second, c.sent) << side << " " << c.offset;
      controller.SetState(COMMS_DISCONNECTED);
      EXPECT_FALSE(table.SetTableExtensionOffsetLeft(c.offset, false));
      EXPECT_EQ(controller.commands.size(), 1u);
    }
}

TEST(AsphaltTable, NewExtensionsMoveTheEdgePoints)
{
  auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
  CAsphaltTable table(L"Table", *file);
  TableController controller;
  table.SetControlInterface(&controller);
  const double left = Point(table, L"Implement Left").Easting();
  const double right = Point(table, L"Implement Right").Easting();
  Design design(0.0, 0.0, 40.0, 40.0, Plane{10.0, 0.0, 0.0});

  controller.sides[0].extension = 0.0; // a zero leaves both as they are
  controller.sides[1].extension = 2.0;
  table.CalcControlData(design.Iterator());
  EXPECT_EQ(table.RightExtension(), 1.25);

  controller.sides[0].extension = 1.0;
  controller.sides[1].extension = 1.5;
  table.CalcControlData(design.Iterator());
  EXPECT_EQ(table.LeftExtension(), 1.0);
  EXPECT_EQ(table.RightExtension(), 1.5);
  EXPECT_DOUBLE_EQ(table.Width(), 2.5);
  ExpectEdgesMoved(table, left, right, 0.25, 0.25);
}

TEST(AsphaltTable, AChosenWidthAndLeftWidthPlaceTheEdges)
{
  // The machine sets a screed of its list: its width, then its left width.
  auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
  CAsphaltTable table(L"Table", *file);
  const double left = Point(table, L"Implement Left").Easting();
  const double right = Point(table, L"Implement Right").Easting();
  table.SetWidth(3.0);
  table.SetLeftWidth(1.0);
  EXPECT_DOUBLE_EQ(table.Width(), 3.0);
  EXPECT_DOUBLE_EQ(table.LeftExtension(), 1.0);
  EXPECT_DOUBLE_EQ(table.RightExtension(), 2.0);
  // The left edge comes 0.25 in, the right one goes 0.75 out.
  ExpectEdgesMoved(table, left, right, 0.25, 0.75);
}

TEST(AsphaltTable, FilesOfVersionTenOrNoneHaveTheirAntennaOffsetsConverted)
{
  const struct {
    const wchar_t* header;
    bool legacy;
  } cases[] = {{L"<CreatedBy>10.2.1</CreatedBy>", true}, {L"", true}, {L"<CreatedBy>11.0</CreatedBy>", false}};
  for (const auto& c : cases) {
    auto file = MachineFileWith(c.header);
    CAsphaltTable table(L"Table", *file);
    EXPECT_EQ(table.LegacyOffsets(), c.legacy) << CStringA(c.header).GetString();
    std::vector<XMLOffset3D> offsets{AntennaOffset(L"Implement Left", 0.1, 0.0, 0.0),
                                     AntennaOffset(L"Implement Right", 0.1, 0.0, 0.0)};
    table.SetAntennaOffsets(offsets);
    std::vector<XMLOffset3D> written;
    table.GetAntennaOffsets(written);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_DOUBLE_EQ(written[0].Right, c.legacy ? -1.25 : 0.0);
    EXPECT_DOUBLE_EQ(written[1].Right, c.legacy ? 1.25 : 0.0);
  }
}

TEST(AsphaltTable, TheMenuTakesFiveIdsWhateverIsOffered)
{
  const struct {
    bool thickness, single, allowSlope;
    std::vector<UINT> children;
  } cases[] = {
      {false, false, false, {101, 102}},
      {true, false, false, {101, 103, 104, 102}},
      {false, true, false, {101}},
      {true, true, true, {101, 103, 104, 102}},
  };
  for (const auto& c : cases) {
    auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
    CAsphaltTable table(L"Table", *file);
    table.SetThicknessMode(c.thickness);
    table.SetSinglePositionSensorControl(c.single);
    table.OverrideAllowSlopeControlMenu(c.allowSlope);
    std::vector<MenuTree> menus;
    EXPECT_EQ(table.GetControlMenuIDs(100, menus), 105);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].text, L"Screed control...");
    std::vector<UINT> ids;
    for (const MenuTree& child : menus[0].children)
      ids.push_back(child.commandId);
    EXPECT_EQ(ids, c.children);
    EXPECT_EQ(table.BladeControlMenuID(), 100);
    UINT extra = 0;
    CWnd* dialog = nullptr;
    bool changed = false;
    EXPECT_FALSE(table.MenuRequest(105, &dialog, nullptr, 0, extra));
    EXPECT_FALSE(table.EndMenuRequest(99, IDOK, changed));
  }
}

TEST(AsphaltTable, TheThicknessKeypadShowsAndStoresWholePercent)
{
  const struct {
    UINT id;
    double before;
    const wchar_t* shown;
    const wchar_t* typed;
    double after;
    bool changed;
  } cases[] = {
      {103, 0.1234, L"12", L"250", 2.5, true},
      {104, 0.5, L"50", L"7", 0.07, true},
      // 100 x 0.29 falls just short of 29: shown rounded, not cut.
      {103, 0.29, L"29", L"29", 0.29, true},
      {104, 0.57, L"57", L"57", 0.57, true},
      {103, -0.29, L"-29", L"-29", -0.29, true},
      {103, 0.3, L"30", L"abc", 0.3, false},
      {104, 0.3, L"30", L"", 0.3, false},
  };
  for (const auto& c : cases) {
    auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
    CAsphaltTable table(L"Table", *file);
    table.SetThicknessMode(true);
    std::vector<MenuTree> menus;
    table.GetControlMenuIDs(100, menus);
    const bool compaction = c.id == 103;
    compaction ? table.SetDifferentialCompaction(c.before) : table.SetSensorAngleCompensation(c.before);
    UINT extra = 0;
    CWnd* dialog = nullptr;
    ASSERT_TRUE(table.MenuRequest(c.id, &dialog, nullptr, 0, extra));
    ASSERT_NE(table.Keypad(), nullptr);
    EXPECT_EQ(dialog, table.Keypad());
    EXPECT_EQ(table.Keypad()->m_text, c.shown);
    table.Keypad()->m_text = c.typed;
    bool changed = false;
    EXPECT_TRUE(table.EndMenuRequest(c.id, IDOK, changed));
    EXPECT_EQ(changed, c.changed) << CStringA(c.typed).GetString();
    EXPECT_DOUBLE_EQ(compaction ? table.DifferentialCompaction() : table.SensorAngleCompensation(), c.after);
    EXPECT_EQ(table.Keypad(), nullptr);
  }
}

TEST(AsphaltTable, TheSlopeEntryOpensOnlyWhatTheMachineGivesAndOwnsItUntilItEnds)
{
  struct Dialog : CWnd {
    explicit Dialog(int& alive) : alive(alive) { ++alive; }
    ~Dialog() override { --alive; }
    int& alive;
  };
  auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
  CAsphaltTable table(L"Table", *file);
  std::vector<MenuTree> menus;
  table.GetControlMenuIDs(100, menus);
  UINT extra = 0;
  CWnd* dialog = nullptr;
  bool changed = false;
  // No opener, or one that opens nothing: the entry fails and OK changes nothing.
  EXPECT_FALSE(table.MenuRequest(102, &dialog, nullptr, 0, extra));
  EXPECT_EQ(dialog, nullptr);
  table.SetSlopeDialogOpener([](CWnd*, UINT) { return std::unique_ptr<CWnd>(); });
  EXPECT_FALSE(table.MenuRequest(102, &dialog, nullptr, 0, extra));
  EXPECT_TRUE(table.EndMenuRequest(102, IDOK, changed));
  EXPECT_FALSE(changed);

  int alive = 0;
  CWnd parent;
  CWnd* askedParent = nullptr;
  table.SetSlopeDialogOpener([&](CWnd* p, UINT) -> std::unique_ptr<CWnd> {
    askedParent = p;
    return std::make_unique<Dialog>(alive);
  });
  ASSERT_TRUE(table.MenuRequest(102, &dialog, &parent, 0, extra));
  EXPECT_EQ(askedParent, &parent);
  EXPECT_EQ(dialog, table.SlopeDialog());
  ASSERT_TRUE(table.MenuRequest(102, &dialog, &parent, 0, extra)); // opening again closes the first
  EXPECT_EQ(alive, 1);
  EXPECT_TRUE(table.EndMenuRequest(102, IDCANCEL, changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(alive, 0);
  ASSERT_TRUE(table.MenuRequest(102, &dialog, &parent, 0, extra));
  EXPECT_TRUE(table.EndMenuRequest(102, IDOK, changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(table.SlopeDialog(), nullptr);
  EXPECT_EQ(alive, 0);
}

TEST(AsphaltTable, RoadFeaturesAreKeptByTheEdgeTheyApplyTo)
{
  auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
  CAsphaltTable table(L"Table", *file);
  XMLRoadFeature left{L"Implement Left", L"A name of more than thirty-three characters", 4, 1, 25};
  XMLRoadFeature other{L"Cab", L"Ignored", 9, 2, 22};
  XMLRoadFeature right{L"Implement Right", L"Kerb", 2, 2, 24};
  std::vector<XMLRoadFeature> in{left, other, right};
  table.SetRoadFeatures(in);
  EXPECT_EQ(CString(table.LeftRoadFeature().name), L"A name of more than thirty-three ");
  std::vector<XMLRoadFeature> out;
  table.GetRoadFeatures(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].ApplysTo, L"Implement Left");
  EXPECT_EQ(out[0].Index, 4);
  EXPECT_EQ(out[1], right);
}

TEST(AsphaltTable, CrossTracksOfBothEdgesAgainstAStraightRoad)
{
  auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
  CAsphaltTable table(L"Table", *file);
  CGeoRoadIterator none;
  CGeoPoint point;
  double lo = 0, ro = 0, ls = 0, rs = 0;
  EXPECT_FALSE(table.CrossTracks(nullptr, 0.0, 0.0, point, lo, ro, ls, rs));
  EXPECT_FALSE(table.CrossTracks(&none, 0.0, 0.0, point, lo, ro, ls, rs));

  // A road running north along east 0; the table's sensors at its edges, (20, 10) and (20, 12.5).
  CGeoRoad road;
  road.SetPOBInfo(0.0, 0.0, 0.0, 20.0, false);
  CGeoLine line(road.EndPtHorizontal(), 0.0, 100.0, 0.0);
  road.AddHorizontal(georoad_HorzLine, &line);
  CGeoRoadIterator iterator(&road);
  table.SetHeading(0.0);
  CGeoPoint left(20.0, 10.0, 10.0), right(20.0, 12.5, 10.0);
  table.UpdateTrans(left, L"Implement Left", 0.0, 0.0, false, 0.0, 0.0);
  table.UpdateTrans(right, L"Implement Right", 0.0, 0.0, false, 0.0, 0.0);
  CGeoPoint a, b;
  ASSERT_TRUE(table.LeftEdge(a, true, false));
  ASSERT_TRUE(table.RightEdge(b, true, false));
  ASSERT_TRUE(table.CrossTracks(&iterator, 0.0, 0.0, point, lo, ro, ls, rs));
  EXPECT_NEAR(ls, 20.0, 1e-6);
  EXPECT_NEAR(lo, a.Easting(), 1e-6);
  EXPECT_NEAR(ro, -b.Easting(), 1e-6);
  EXPECT_NEAR(point.Easting(), a.Easting() + 1.25, 1e-6);
  // Running against the alignment negates the left offset instead.
  ASSERT_TRUE(table.CrossTracks(&iterator, 0.0, 3.0, point, lo, ro, ls, rs));
  EXPECT_NEAR(lo, -a.Easting(), 1e-6);
  EXPECT_NEAR(ro, b.Easting(), 1e-6);
}

TEST(AsphaltTable, RecordWrittenReadAndWrittenAgainTheSame)
{
  auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
  CAsphaltTable table(L"Table", *file);
  std::vector<XMLRoadFeature> features{{L"Implement Left", L"Edge", 3, 1, 24}};
  table.SetRoadFeatures(features);
  table.SetAveragingEnabled(true);
  table.SetLeftAverage(4);
  table.DualCalibrationComplete(0.2, 0.1, -0.5, 0.2, 0.1, 0.5);
  table.BuildXML(*file);
  const CString first = file->WriteToStringW(false);
  EXPECT_NE(first.Find(L"<Type>AsphaltTable</Type>"), -1);

  auto again = MachineFileWith(L"");
  ASSERT_TRUE(again->ReadFromString(first));
  XMLMachine header;
  ASSERT_TRUE(again->ExtractHeader(header, 0));
  CAsphaltTable read(L"Table", *again);
  EXPECT_FALSE(read.LegacyOffsets());
  EXPECT_STREQ(read.LeftRoadFeature().name, L"Edge");
  EXPECT_EQ(read.LeftAverage(), 4);
  read.BuildXML(*again);
  EXPECT_EQ(again->WriteToStringW(false), first);
}

TEST(AsphaltTable, BestFitOnBothEdgesFeedsTheCrossSensorTheLastCrossSlopeSent)
{
  auto file = MachineFileWith(L"<CreatedBy>11.0</CreatedBy>");
  CAsphaltTable table(L"Table", *file);
  RecordingController controller;
  table.SetControlInterface(&controller);
  RecordingSlopeSensor cross(SLOPE_AXIS_CROSS);
  table.SetCrossSlopeSensor(&cross);
  table.EnableBestFitElevationControl(true);
  table.SetHeading(0.0);
  CGeoPoint left(10.0, 10.0, 10.0), right(10.0, 12.5, 10.0);
  table.UpdateTrans(left, L"Implement Left", 0.0, 0.0, false, 0.0, 0.0);
  table.UpdateTrans(right, L"Implement Right", 0.0, 0.0, false, 0.0, 0.0);
  const double g = 0.03;
  Design design(0.0, 0.0, 40.0, 40.0, Plane{10.0, 0.0, std::tan(g)});
  EXPECT_TRUE(table.CalcControlData(design.Iterator()));
  EXPECT_NEAR(table.GetRightElevation() - table.GetLeftElevation(), 2.5 * std::tan(g), 1e-6);
  ASSERT_EQ(cross.designSlopes.size(), 1u);
  EXPECT_EQ(cross.designSlopes[0], 0.0); // nothing sent yet
  EXPECT_EQ(cross.withinCalls, std::vector<bool>{true});
  EXPECT_TRUE(table.SendControlDataLeft());
  table.CalcControlData(design.Iterator());
  ASSERT_EQ(cross.designSlopes.size(), 2u);
  EXPECT_NEAR(cross.designSlopes[1], g, 1e-6);
  table.SetCrossSlopeSensor(nullptr);
}

namespace {

// Runs with the program's version text set as a test chooses, restored afterwards: the header of
// every machine file written meanwhile carries it as "CreatedBy".
class AsphaltTableFiles : public ::testing::Test {
protected:
  void SetUp() override { m_version = _halvexApplicationVersion(); }
  void TearDown() override { _setHalvexApplicationVersion(m_version.c_str()); }

  // A machine file holding one machine whose header says it was written by `createdBy` and, when
  // offsets are given (or `record` is set), the table's record with its width and those antenna
  // offsets.
  static CString FileWrittenBy(const wchar_t* createdBy, const std::vector<XMLOffset3D>& offsets,
                               bool record = false)
  {
    CXMLMachineFile file;
    EXPECT_TRUE(file.NewDocument());
    XMLMachine header;
    header.CreatedBy = createdBy;
    header.Name = L"Paver";
    header.Type = L"AsphaltPaver";
    EXPECT_TRUE(file.CreateHeader(header));
    if (record || !offsets.empty()) {
      XMLImplement table;
      table.Name = L"Table";
      table.Type = CAsphaltTable::StaticIdentifier();
      table.Width = 2.5;
      table.PointsOfInterest = offsets;
      EXPECT_TRUE(file.CreateRecord(table));
    }
    return file.WriteToStringW(false);
  }

  // The table read from the text, with its sensors named as the paver names them (both edges
  // carry a receiver, so both offsets are kept) and, for single-sensor control, the record read
  // again under that mode, as the paver does after choosing it.
  static std::unique_ptr<CAsphaltTable> Read(CXMLMachineFile& file, const CString& text, bool singleSensor)
  {
    EXPECT_TRUE(file.ReadFromString(text));
    XMLMachine header;
    EXPECT_TRUE(file.ExtractHeader(header, 0));
    auto table = std::make_unique<CAsphaltTable>(L"Table", file);
    table->SetPositionSensorNames(L"Left GPS", L"Right GPS");
    if (singleSensor) {
      table->SetSinglePositionSensorControl(true);
      table->UpdateParametersFromXML(file);
    }
    return table;
  }

  // Saved as the machine saves: its header made anew by the running program, then the table's
  // record.
  static CString Save(CXMLMachineFile& file, CAsphaltTable& table)
  {
    XMLMachine header;
    header.Name = L"Paver";
    header.Type = L"AsphaltPaver";
    EXPECT_TRUE(file.ModifyHeader(header, true));
    table.BuildXML(file);
    return file.WriteToStringW(false);
  }

  // The right offsets of the left and the right antenna as the table writes them.
  static std::pair<double, double> RightOffsets(CAsphaltTable& table)
  {
    std::vector<XMLOffset3D> offsets;
    table.GetAntennaOffsets(offsets);
    std::pair<double, double> right{GEO_UNSET, GEO_UNSET};
    for (const XMLOffset3D& offset : offsets)
      (offset.Name == L"Implement Left" ? right.first : right.second) = offset.Right;
    EXPECT_EQ(offsets.size(), 2u);
    return right;
  }

  std::wstring m_version;
};

} // namespace

// A file is saved with the offsets in the current form and the running program's version; read
// back, nothing may convert again (else the offsets move by half the width on every load). Saved
// again, the text is the same byte for byte, whatever version the file came from.
TEST_F(AsphaltTableFiles, SavedReadAndSavedAgainKeepsTheOffsets)
{
  const std::vector<XMLOffset3D> edges{AntennaOffset(L"Implement Left", 0.1, 0.2, 0.0),
                                       AntennaOffset(L"Implement Right", 0.1, 0.2, 0.0)};
  const struct {
    const wchar_t* program;   // the running program's version text
    const wchar_t* createdBy; // the version of the file first read
    bool singleSensor;
    bool legacy; // the first read converts
  } cases[] = {
      {L"1.0.0.0", L"1.0.0.0", false, false},
      {L"12.10.300", L"12.10.300", false, false},
      {L"12.10.300", L"12.10.300", true, false},
      {L"Rigvane: 12.10.300 (build host)", L"Rigvane: 12.10.300 (build host)", false, false},
      {L"11.0.10", L"11.0.10", false, false},
      {L"1.0.0.0", L"10.2.1", false, true},
      {L"1.0.0.0", L"10.2.1", true, true},
      {L"12.10.300", L"Rigvane: 10.2.1 (build host)", false, true},
      {L"1.0.0.0", L"", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(CString(c.program) + L" reading " + c.createdBy).GetString());
    _setHalvexApplicationVersion(c.program);
    const CString original = FileWrittenBy(c.createdBy, edges);

    CXMLMachineFile first;
    auto table = Read(first, original, c.singleSensor);
    EXPECT_EQ(table->LegacyOffsets(), c.legacy);
    const auto converted = RightOffsets(*table);
    // Edge offsets of an old file are taken from the middle of the 2.5 m table.
    EXPECT_DOUBLE_EQ(converted.first, c.legacy ? -1.25 : 0.0);
    EXPECT_DOUBLE_EQ(converted.second, c.legacy ? 1.25 : 0.0);
    const CString saved = Save(first, *table);

    CXMLMachineFile second;
    auto again = Read(second, saved, c.singleSensor);
    EXPECT_FALSE(again->LegacyOffsets());
    EXPECT_EQ(RightOffsets(*again), converted);
    if (c.singleSensor) {
      EXPECT_DOUBLE_EQ(again->SensorOffsetRight(), table->SensorOffsetRight());
      EXPECT_DOUBLE_EQ(again->AuxSensorOffsetRight(), table->AuxSensorOffsetRight());
    }
    EXPECT_EQ(Save(second, *again), saved);
  }
}

// An old file whose table record gives no antenna offsets (or only one side's) has nothing of
// the other side to convert: reading it again, as the paver does after its construction, leaves
// every offset where the first read put it.
TEST_F(AsphaltTableFiles, ReadingAnOldFileAgainLeavesTheOffsetsItDoesNotGive)
{
  const struct {
    const char* label;
    const wchar_t* createdBy;
    std::vector<XMLOffset3D> offsets;
    bool singleSensor;
  } cases[] = {
      {"version 10, no offsets", L"10.2.1", {}, false},
      {"no version, no offsets", L"", {}, false},
      {"no version, no offsets, one sensor", L"", {}, true},
      {"version 10, the left offset only", L"10.2.1", {AntennaOffset(L"Implement Left", 0.1, 0.2, 0.0)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CXMLMachineFile file;
    auto table = Read(file, FileWrittenBy(c.createdBy, c.offsets, true), c.singleSensor);
    ASSERT_TRUE(table->LegacyOffsets());
    const auto first = RightOffsets(*table);
    const double sensorRight = table->SensorOffsetRight();
    for (int read = 0; read < 3; ++read) {
      table->UpdateParametersFromXML(file);
      EXPECT_EQ(RightOffsets(*table), first) << "read " << read + 2;
      EXPECT_DOUBLE_EQ(table->SensorOffsetRight(), sensorRight) << "read " << read + 2;
    }
  }
}

// Only version 10 and files without a version stored the offsets from the edges: a "10." inside
// a later version's minor or build part names no old file.
TEST_F(AsphaltTableFiles, OnlyVersionTenAndNoVersionAreOld)
{
  const struct {
    const wchar_t* createdBy;
    bool legacy;
  } cases[] = {
      {L"10.2.1", true},
      {L"10.0", true},
      {L"Rigvane: 10.2.1 (build host)", true},
      {L"Build 10.3.7", true},
      {L"", true},
      {L"12.10.300", false},
      {L"Rigvane: 12.10.300 (build host)", false},
      {L"Rigvane: 12.1.10 (x)", false},
      {L"11.0.10.5", false},
      {L"110.1", false},
      {L"2010.4", false},
      {L"11.0", false},
  };
  for (const auto& c : cases) {
    CXMLMachineFile file;
    auto table = Read(file, FileWrittenBy(c.createdBy, {}), false);
    EXPECT_EQ(table->LegacyOffsets(), c.legacy) << CStringA(c.createdBy).GetString();
  }
}
