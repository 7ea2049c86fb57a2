// The dump truck model: the receiver and pages its file chooses, its answers, the factory's row,
// and its records: the bumper and primary offsets and the load and dump state with its times.
#include "rigvane/haul/DumpTruck.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/Wheels.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/WinTime.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "zentha/EpochTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace dumptruck_model_test {

// A truck whose body points a test reads.
class ProbeTruck : public CDumpTruck {
public:
  using CDumpTruck::CDumpTruck;
  // Reading uses [], which on a standard map adds an entry for a missing name. A test that cares
  // whether a point exists must therefore ask HasBodyPOI first; afterwards the answer could come
  // from the read itself.
  CGeoPoint BodyPOI(const CString& name) { return m_bodyPOIs[name]; }
  bool HasBodyPOI(const CString& name) const { return m_bodyPOIs.count(name) != 0; }
  double PathTolerance() const { return m_path.MinPosTolerance(); }
  int PathRegression() const { return m_path.MaxRegressionCount(); }
};

// The header names the dump truck whether or not a receiver is wanted. With withReceiver false no
// XMLGPS record is written and receiverType is ignored, so the truck has to fall back on its own
// choice.
std::unique_ptr<CXMLMachineFile> TruckFile(const CString& receiverType, bool withReceiver = true)
{
  rigvanetest::MachineFileSpec spec;
  spec.header.Name = L"Truck 3";
  spec.header.Type = CDumpTruck::StaticIdentifier();
  auto file = rigvanetest::MakeMachineFile(spec);
  if (withReceiver) {
    XMLGPS gps;
    gps.Name = L"Cab";
    gps.Type = receiverType;
    gps.MountedOn = L"Cab";
    file->CreateRecord(gps);
  }
  return file;
}

// Reads the file twice, first in the constructor and then through UpdateParametersFromXML, so
// tests see the truck after both steps.
std::unique_ptr<ProbeTruck> MakeTruck(CXMLMachineFile& file)
{
  auto truck = std::make_unique<ProbeTruck>(L"Truck 3", file);
  truck->UpdateParametersFromXML(file);
  return truck;
}

// The caller owns the pages that GetSetupPages hands out. Clearing keeps deleted pointers out of
// the caller's vector, but the truck's own SetupPages list is not touched here and must not be
// followed afterwards.
void DeletePages(std::vector<CRigvanePage*>& pages)
{
  for (CRigvanePage* page : pages)
    delete page;
  pages.clear();
}

// Gives the time in milliseconds, so a test can shift it by plain arithmetic. The time of day is
// fixed at 08:30:15.250, and two calls with the same date give the same value.
ULONGLONG JavaTimeOf(WORD year, WORD month, WORD day)
{
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = 8;
  st.wMinute = 30;
  st.wSecond = 15;
  // A part of a second that is not zero makes a conversion that drops milliseconds fail the round
  // trip.
  st.wMilliseconds = 250;
  return _systime2javatime(&st);
}

TEST(DumpTruck, AnswersAsAHaulTruckOfNoPlatform)
{
  auto file = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*file);
  EXPECT_EQ(truck->Identifier(), CString(L"Dump Truck"));
  EXPECT_EQ(truck->StringID(), 13375u);
  EXPECT_EQ(truck->MenuIconID(), 13160u);
  EXPECT_EQ(truck->ControlMenuLabelStringID(), 13493u);
  EXPECT_FALSE(truck->PlatformOK());
  EXPECT_TRUE(truck->CanUseGPS());
  EXPECT_TRUE(truck->CanUseAugmentedGPS());
  EXPECT_TRUE(truck->CanUseCodeDifferentialGPS());
  EXPECT_FALSE(truck->CanUseGenericNMEAGPS());
  // The empty mount and one the other tests never use are accepted just like the cab, so the
  // answer does not hinge on the mount being "Cab".
  for (const wchar_t* mount : {L"Cab", L"Body", L"", L"Roof Rack"})
    EXPECT_TRUE(truck->SensorOnCabOK(mount)) << CStringA(mount).GetString();
  EXPECT_FALSE(truck->AllowNavigation());
  // A COLORREF keeps red in its lowest byte, so 200 is red 200 with green and blue at zero.
  EXPECT_EQ(truck->GetBodyColor(), COLORREF(200));
}

TEST(DumpTruck, TheReceiverRecordChoosesTheReceiverAndItsMotionLimits)
{
  struct Case {
    CString type;
    bool withRecord;
    // A type_info cannot be copied, so the case holds a reference; the object that typeid names
    // lives until the program ends.
    const std::type_info& created;
    double minimumTolerance;
  };
  const Case cases[] = {
      {CHalvexSBASGPS::StaticIdentifier(), true, typeid(CHalvexSBASGPS), 1.5},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), true, typeid(CHalvexCodeDifferentialGPS), 0.75},
      {CGenericNMEAGPS::StaticIdentifier(), true, typeid(CGenericNMEAGPS), 10.0},
      {CGPS::StaticIdentifier(), true, typeid(CGPS), 0.75},
      // Any other identifier, and no record at all: a plain receiver named "Cab" with the
      // slowest limits.
      {L"SomethingElse", true, typeid(CGPS), 0.6},
      {L"", false, typeid(CGPS), 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.type).GetString());
    auto file = TruckFile(c.type, c.withRecord);
    auto truck = MakeTruck(*file);
    // This has to stop the test: typeid on a dereferenced null pointer throws, and the checks
    // below go through the same pointer.
    ASSERT_NE(truck->GnssSensor(), nullptr);
    EXPECT_EQ(typeid(*truck->GnssSensor()), c.created);
    EXPECT_EQ(truck->GnssSensor()->Name(), CString(L"Cab"));
    EXPECT_EQ(truck->PrimarySensor(), truck->GnssSensor());
    // The tolerance is what tells a recognised plain receiver from the fallback. Both are a CGPS
    // named "Cab", but the CGPS identifier gives 0.75 while an unknown identifier or a missing
    // record gives 0.6.
    EXPECT_DOUBLE_EQ(truck->PathTolerance(), c.minimumTolerance);
    EXPECT_EQ(truck->PathRegression(), 3);
    EXPECT_NE(dynamic_cast<CWheels*>(truck->Propulsion()), nullptr);
    EXPECT_NE(dynamic_cast<CNoImplement*>(truck->Implement()), nullptr);
  }
}

TEST(DumpTruck, DimensionsDefaultToFiveByThreeByThreeAndFollowTheFile)
{
  auto plain = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*plain);
  EXPECT_DOUBLE_EQ(truck->BodyLength(), 5.0);
  EXPECT_DOUBLE_EQ(truck->BodyWidth(), 3.0);
  EXPECT_DOUBLE_EQ(truck->BodyHeight(), 3.0);
  // Written and read back, the truck keeps its own width.
  truck->BuildXML(*plain);
  auto reread = MakeTruck(*plain);
  EXPECT_DOUBLE_EQ(reread->BodyWidth(), 3.0);

  auto sized = TruckFile(CGPS::StaticIdentifier());
  XMLVehicleDimensions dimensions;
  dimensions.Length = 10.0;
  dimensions.Width = 3.5;
  dimensions.Height = 4.0;
  sized->CreateRecord(dimensions);
  // Built without the UpdateParametersFromXML call that MakeTruck adds, so the three sizes must
  // already be in place when the constructor returns.
  auto big = std::make_unique<ProbeTruck>(L"Truck 3", *sized);
  EXPECT_DOUBLE_EQ(big->BodyLength(), 10.0);
  EXPECT_DOUBLE_EQ(big->BodyWidth(), 3.5);
  EXPECT_DOUBLE_EQ(big->BodyHeight(), 4.0);
}

// One truck, whose file names a plain CGPS, serves all the cases. The pages must therefore follow
// the type passed to GetSetupPages and not the receiver the truck already holds.
TEST(DumpTruck, SetupPagesFollowTheReceiver)
{
  struct Case {
    CString type;
    std::vector<const std::type_info*> pages;
  };
  const Case cases[] = {
      {CGenericNMEAGPS::StaticIdentifier(), {&typeid(CGPSImplementDlg)}},
      {CHalvexSBASGPS::StaticIdentifier(),
       {&typeid(CGPSImplementDlg), &typeid(CGPSPrecisionsDlg), &typeid(CGPSCommsDlg)}},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(),
       {&typeid(CGPSImplementDlg), &typeid(CGPSPrecisionsDlg), &typeid(CGPSCommsDlg),
        &typeid(CGNSSRadioDlg)}},
      {CGPS::StaticIdentifier(),
       {&typeid(CGPSImplementDlg), &typeid(CGPSPrecisionsDlg), &typeid(CGPSCommsDlg),
        &typeid(CGNSSRadioDlg)}},
  };
  auto file = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*file);
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.type).GetString());
    // Starting with one null entry shows that old contents are replaced. If pages were appended,
    // the generic NMEA case would end with two entries instead of one.
    std::vector<CRigvanePage*> pages{nullptr};
    truck->GetSetupPages(pages, c.type, SensorMountPoint{}, nullptr);
    // The loop below indexes the expected list by the position in pages, so the sizes must agree
    // before it runs.
    ASSERT_EQ(pages.size(), c.pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
      EXPECT_EQ(typeid(*pages[i]), *c.pages[i]) << i;
    // Compares pointers: the truck remembers the very pages it handed out, in the same order.
    EXPECT_EQ(truck->SetupPages(), pages);
    // The antenna page comes first in every row of the table, so index 0 is valid whichever
    // receiver is asked for.
    auto* antenna = dynamic_cast<CGPSImplementDlg*>(pages[0]);
    ASSERT_NE(antenna, nullptr);
    EXPECT_EQ(antenna->m_titleID, 13376u);
    EXPECT_EQ(antenna->m_bitmapID, 13138u);
    EXPECT_EQ(antenna->m_gpsName, CString(L"Cab"));
    EXPECT_EQ(antenna->m_gpsType, c.type);
    EXPECT_EQ(antenna->m_mountedOn, CString(L"Cab"));
    EXPECT_EQ(antenna->m_implementType, CNoImplement::StaticIdentifier());
    // The radio checks run just for the two types whose rows list a CGNSSRadioDlg; for the others
    // the cast finds nothing and the type comparison above has already covered the page list.
    for (CRigvanePage* page : pages)
      if (auto* radio = dynamic_cast<CGNSSRadioDlg*>(page)) {
        EXPECT_EQ(radio->m_gpsName, CString(L"Cab"));
        EXPECT_EQ(radio->m_implementName, CString(L"Cab"));
      }
    // Must come after the last use of antenna, which points into this vector.
    DeletePages(pages);
  }
}

// Each check masks a single bit, so other menu flags may change without breaking the test.
// 0x8000000 has seven hex digits: it is bit 27, not the top bit of a UINT.
TEST(DumpTruck, MenuFlagsClearAndSetTheTrucksBits)
{
  auto file = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*file);
  const UINT survey = truck->GetSurveyMenuFlags();
  EXPECT_EQ(survey & 0x2000u, 0u);
  EXPECT_EQ(survey & 0x8000000u, 0x8000000u);
  EXPECT_EQ(truck->GetSetupMenuFlags() & 0x8000u, 0u);
}

TEST(DumpTruck, PrimaryRecordMovesTheSensorOffsetAndThePointOfInterest)
{
  // No record: the implement keeps its offset and the primary point is the origin.
  auto bare = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*bare);
  // Asked before BodyPOI, whose [] could otherwise create the point and hide that the truck never
  // set it.
  ASSERT_TRUE(truck->HasBodyPOI(L"Primary"));
  CGeoPoint origin = truck->BodyPOI(L"Primary");
  EXPECT_DOUBLE_EQ(origin.Northing(), 0.0);
  EXPECT_DOUBLE_EQ(origin.Easting(), 0.0);
  EXPECT_DOUBLE_EQ(origin.Elevation(), 0.0);

  auto file = TruckFile(CGPS::StaticIdentifier());
  XMLOffset3D primary;
  primary.Name = L"Primary";
  primary.Above = 3.2;
  primary.Ahead = 1.25;
  primary.Right = -0.4;
  file->CreateRecord(primary);
  XMLOffset3D bumper;
  bumper.Name = L"FrontRightBumper";
  bumper.Above = 0.9;
  bumper.Ahead = 4.5;
  bumper.Right = 1.6;
  file->CreateRecord(bumper);
  auto placed = MakeTruck(*file);
  // The zeros differ from all three expected offsets, so an output that GetSensorOffset leaves
  // unwritten is noticed.
  double above = 0, ahead = 0, right = 0;
  placed->Implement()->GetSensorOffset(above, ahead, right);
  // Just the height changes sign on its way to the implement: Above 3.2 becomes -3.2, while Ahead
  // 1.25 and Right -0.4 pass through.
  EXPECT_DOUBLE_EQ(above, -3.2);
  EXPECT_DOUBLE_EQ(ahead, 1.25);
  EXPECT_DOUBLE_EQ(right, -0.4);
  CGeoPoint poi = placed->BodyPOI(L"Primary");
  // The point of interest uses the opposite signs: northing is minus Ahead (1.25 gives -1.25),
  // easting is minus Right (-0.4 gives 0.4), and elevation is Above unchanged.
  EXPECT_DOUBLE_EQ(poi.Northing(), -1.25);
  EXPECT_DOUBLE_EQ(poi.Easting(), 0.4);
  EXPECT_DOUBLE_EQ(poi.Elevation(), 3.2);
  CGeoPoint frb = placed->FrontRightBumper();
  // The bumper is not mirrored like the primary point: Ahead 4.5 is the northing and Right 1.6 the
  // easting, as they stand in the record.
  EXPECT_DOUBLE_EQ(frb.Northing(), 4.5);
  EXPECT_DOUBLE_EQ(frb.Easting(), 1.6);
  EXPECT_DOUBLE_EQ(frb.Elevation(), 0.9);

  // Written back, the primary record holds the implement's offset with Above negated again.
  placed->BuildXML(*file);
  XMLOffset3D written;
  // The file holds two XMLOffset3D records, so the name is set before extraction to say which one
  // is meant.
  written.Name = L"Primary";
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_DOUBLE_EQ(written.Above, 3.2);
  EXPECT_DOUBLE_EQ(written.Ahead, 1.25);
  EXPECT_DOUBLE_EQ(written.Right, -0.4);
}

TEST(DumpTruck, ANewTruckStartsEmptyWithNoHistory)
{
  auto file = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*file);
  EXPECT_FALSE(truck->IsLoaded());
  EXPECT_EQ(truck->GetLoadCount(), 0);
  EXPECT_EQ(truck->GetLastLoadTime(), CDumpTruck::kUnsetTime);
  EXPECT_EQ(truck->GetLastDumpTime(), CDumpTruck::kUnsetTime);
  EXPECT_EQ(truck->GetLastLoadDumpCycle(), CDumpTruck::kUnsetCycle);
  // The load-to-load cycle is compared with the time marker, the load-to-dump cycle with the cycle
  // marker. A check for "no cycle yet" must use the one that belongs to its getter.
  EXPECT_EQ(truck->GetLastLoadLoadCycle(), CDumpTruck::kUnsetTime);
  EXPECT_EQ(truck->GetLastLoadDumpDistance(), GEO_UNSET);
  EXPECT_DOUBLE_EQ(truck->GetStoppingTolerance(), 10.0);
  EXPECT_EQ(truck->GetStoppingTimeTolerance(), 60000u);
  EXPECT_DOUBLE_EQ(truck->GetLoadAreaTolerance(), 10.0);
  EXPECT_DOUBLE_EQ(truck->GetMinimumHaulTrackDistance(), 100.0);
  EXPECT_EQ(truck->GetMinimumHaulTrackDuration(), 30000u);
  EXPECT_DOUBLE_EQ(truck->GetMinimumLoadDumpSpotSeparation(), 15.0);
  EXPECT_EQ(truck->LastLoadPosition().Northing(), GEO_UNSET);
  EXPECT_EQ(truck->StandStillPosition().Elevation(), GEO_UNSET);
  CGeoPoint frb = truck->FrontRightBumper();
  // With no FrontRightBumper record the bumper gets a default away from the origin, unlike the
  // primary point, which falls back to zero.
  EXPECT_DOUBLE_EQ(frb.Northing(), -1.5);
  EXPECT_DOUBLE_EQ(frb.Easting(), -1.0);
  EXPECT_DOUBLE_EQ(frb.Elevation(), 3.0);
}

// The cut lies between the second and third cases: 31 December 1999 comes back as kUnsetTime, 1
// January 2000 comes back to the millisecond. The unset marker is itself before 2000, so it
// survives repeated conversion unchanged.
TEST(DumpTruck, TimesBeforeTwoThousandReadBackUnset)
{
  struct Case {
    ULONGLONG written;
    ULONGLONG readBack;
  };
  const ULONGLONG kept = JavaTimeOf(2026, 11, 30);
  const Case cases[] = {
      {CDumpTruck::kUnsetTime, CDumpTruck::kUnsetTime}, // February 1970
      {JavaTimeOf(1999, 12, 31), CDumpTruck::kUnsetTime},
      {JavaTimeOf(2000, 1, 1), JavaTimeOf(2000, 1, 1)},
      {kept, kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    FILETIME ft{};
    // The test looks at the two conversions as a pair and does not pin down which of them applies
    // the limit.
    CDumpTruck::JavaTimeToFileTime(c.written, ft);
    EXPECT_EQ(CDumpTruck::FileTimeToJavaTime(ft), c.readBack);
  }
}

TEST(DumpTruck, TheStateRoundTripsAndAWrittenFileWritesBackByteIdentical)
{
  const ULONGLONG load = JavaTimeOf(2026, 12, 1);
  auto file = TruckFile(CGPS::StaticIdentifier());
  XMLDumpTruck record;
  record.CheckForStopped = true;
  record.CheckForInsidePolygon = true;
  record.CheckForAutoHaulCount = true;
  record.StoppingDistanceTolerance = 7.5;
  record.StoppingTimeTolerance = 45000;
  record.LoadCount = 4;
  record.HasLoad = true;
  record.TotalTravelDistance = 1234.5;
  record.LastLoadDumpCycle = 61000;
  CDumpTruck::JavaTimeToFileTime(load, record.LastLoadTime);
  // 3600000 milliseconds is one hour, so the first load is at 07:30:15.250 and cannot be mistaken
  // for the last load at 08:30:15.250.
  CDumpTruck::JavaTimeToFileTime(load - 3600000, record.FirstLoadTime);
  // A real date before 2000, put in to show that the truck reads it as no dump at all.
  CDumpTruck::JavaTimeToFileTime(JavaTimeOf(1998, 5, 5), record.LastDumpTime);
  record.LastLoadPosition = {5000.25, 2000.5, 101.0};
  record.CurPLLayer = L"HAUL_7";
  file->CreateRecord(record);

  auto truck = MakeTruck(*file);
  EXPECT_TRUE(truck->CheckForStandStill());
  EXPECT_TRUE(truck->CheckForPolygon());
  EXPECT_TRUE(truck->CheckForAutoHaulCount());
  // Fed by the record's CheckForPreviousArea, which is left at its default here; the reset test
  // sets it and expects true.
  EXPECT_FALSE(truck->CheckForSameArea());
  EXPECT_DOUBLE_EQ(truck->GetStoppingTolerance(), 7.5);
  EXPECT_EQ(truck->GetStoppingTimeTolerance(), 45000u);
  EXPECT_EQ(truck->GetLoadCount(), 4);
  EXPECT_TRUE(truck->IsLoaded());
  EXPECT_DOUBLE_EQ(truck->GetTotalHaulDistance(), 1234.5);
  EXPECT_EQ(truck->GetLastLoadDumpCycle(), 61000u);
  EXPECT_EQ(truck->GetLastLoadTime(), load);
  EXPECT_EQ(truck->GetFirstLoadTime(), load - 3600000);
  EXPECT_EQ(truck->GetLastDumpTime(), CDumpTruck::kUnsetTime);
  EXPECT_DOUBLE_EQ(truck->LastLoadPosition().Northing(), 5000.25);
  EXPECT_DOUBLE_EQ(truck->LastLoadPosition().Easting(), 2000.5);
  EXPECT_EQ(truck->GetCurrPLLayer(), CString(L"HAUL_7"));

  // Write, read into a fresh truck, write again: the two files are the same bytes. (The first
  // write into a hand-made file places the records the machine base re-creates; from then on
  // the layout holds.)
  truck->BuildXML(*file);
  auto reread = MakeTruck(*file);
  reread->BuildXML(*file);
  // Taken after the second write and compared with the text after the third. All the writes go
  // into the same file object, so the text has to be captured in between.
  const CStringA first = file->WriteToStringUtf8(false);
  auto again = MakeTruck(*file);
  again->BuildXML(*file);
  EXPECT_EQ(file->WriteToStringUtf8(false), first);
  XMLDumpTruck written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  // The 1998 time has become the unset marker in the file as well, so the old date does not come
  // back on a later read.
  EXPECT_EQ(CDumpTruck::FileTimeToJavaTime(written.LastDumpTime), CDumpTruck::kUnsetTime);
  EXPECT_EQ(CDumpTruck::FileTimeToJavaTime(written.LastLoadTime), load);
}

TEST(DumpTruck, ResetClearsTheHistoryAndKeepsTheSettings)
{
  auto file = TruckFile(CGPS::StaticIdentifier());
  XMLDumpTruck record;
  record.LoadCount = 9;
  record.HasLoad = true;
  record.NewStart = true;
  record.NewPosLogged = true;
  record.CheckForPreviousArea = true;
  record.StoppingDistanceTolerance = 4.0;
  record.TotalTravelDistance = 800.0;
  record.LastDumpLoadDistance = 60.0;
  CDumpTruck::JavaTimeToFileTime(JavaTimeOf(2026, 12, 2), record.LastLoadTime);
  record.LastPosition = {10.0, 20.0, 30.0};
  record.CurPLLayer = L"LOAD";
  file->CreateRecord(record);
  auto truck = MakeTruck(*file);
  // Covers the call with true; nothing here says what false would keep or clear.
  truck->ResetLoadCount(true);
  EXPECT_EQ(truck->GetLoadCount(), 0);
  EXPECT_FALSE(truck->IsLoaded());
  EXPECT_FALSE(truck->IsNewHaulStart());
  EXPECT_FALSE(truck->IsNewPositionLogged());
  // The running total goes back to zero, ready to be added to, whereas the single distances below
  // become GEO_UNSET, meaning not measured. Code that reads them must tell 0.0 from unset.
  EXPECT_DOUBLE_EQ(truck->GetTotalHaulDistance(), 0.0);
  EXPECT_EQ(truck->GetLastDumpLoadDistance(), GEO_UNSET);
  EXPECT_EQ(truck->GetCurrHaulDistance(), GEO_UNSET);
  EXPECT_EQ(truck->GetLastLoadTime(), CDumpTruck::kUnsetTime);
  EXPECT_EQ(truck->StandStillPosition().Northing(), GEO_UNSET);
  EXPECT_TRUE(truck->HaulList().empty());
  EXPECT_TRUE(truck->CheckForSameArea());
  // 4.0 came from the record and a new truck has 10.0, so this shows the setting was kept and not
  // put back to its default.
  EXPECT_DOUBLE_EQ(truck->GetStoppingTolerance(), 4.0);
  EXPECT_EQ(truck->GetCurrPLLayer(), CString(L"LOAD"));
}

using DumpTruckFactory = rigvanetest::MachineFactoryFixture;

TEST_F(DumpTruckFactory, TheOfficeMeetsTheTruckAsAVirtualMachineOnly)
{
  // Declared before both machines, so it is destroyed after them.
  auto file = rigvanetest::TypedMachineFile(L"Dump Truck");
  std::unique_ptr<CMachine> machine(Factory().CreateMachine(L"Unit 4", file.get()));
  // A refused type yields a machine that identifies itself as "Default", not a null pointer. This
  // goes with PlatformOK answering false for the truck.
  EXPECT_EQ(machine->Identifier(), CString(L"Default")) << "not available on this platform";
  std::unique_ptr<CVirtualMachine> virtualMachine(Factory().CreateVirtualMachine(L"Unit 4", file.get()));
  ASSERT_NE(virtualMachine, nullptr);
  EXPECT_EQ(virtualMachine->Identifier(), CString(L"Dump Truck"));
  // The virtual machine answers with the truck's identifier, but the truck itself is a separate
  // object reached through Machine().
  EXPECT_NE(dynamic_cast<CDumpTruck*>(virtualMachine->Machine()), nullptr);
}

} // namespace dumptruck_model_test
