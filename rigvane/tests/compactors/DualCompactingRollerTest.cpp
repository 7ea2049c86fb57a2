// The dual-drum roller: what it builds from its file, its receivers by type, its setup pages, its
// outlines at the reference drum, its simulator, and that the factory does not list it.
#include "rigvane/compactors/DualCompactingRoller.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/CompactorDrum.h"
#include "dovrel/propulsion/Wheels.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include "rigvane/tests/compactors/GnssPageKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace dualrollertest {

// A machine file is put together in memory from a header and one receiver record, a roller is
// constructed from it, and the tests check what the roller then holds or hands out. The file is
// declared before the roller in each test, so it is destroyed after it. Outlines are read after
// CreateDrawingPolys has built them from the front drum. The setup pages use static state that
// outlives a roller, so their test resets it around its cases. The simulator tests hand over their
// seams before the start and close the simulator's comms while the roller still exists.
std::unique_ptr<CXMLMachineFile> RollerFile(const CString& receiverType,
                                            const CString& receiverName = CString())
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CDualCompactingRoller::StaticIdentifier();
  header.Name = L"Tandem 2";
  header.CurrentPositionInput = L"Generic";
  // The same type goes into the header here and into the receiver record below, so the two agree
  // in every test.
  header.CurrentSensorType = receiverType;
  file->CreateHeader(header);
  XMLPositionSensor receiver;
  receiver.Name = receiverName;
  receiver.Type = receiverType;
  file->CreateRecord(receiver);
  return file;
}

// The file has no dimensions record and its receiver has an empty name, so the 5 x 2 x 3 m body,
// the 2 m drum and the names below are what the roller supplies by itself.
TEST(DualCompactingRoller, AFileWithoutDimensionsGivesItsBodyDrumsAndAnswers)
{
  auto file = RollerFile(CGPS::StaticIdentifier());
  CDualCompactingRoller roller(L"Tandem 2", *file);
  EXPECT_EQ(roller.Identifier(), CString(L"Dual Compacting Roller"));
  EXPECT_EQ(roller.StringID(), 13371u);
  EXPECT_EQ(roller.MenuIconID(), 13045u);
  EXPECT_TRUE(roller.CanUseGPS());
  EXPECT_TRUE(roller.SensorOnCabOK(L"anything"));
  EXPECT_TRUE(roller.PlatformOK());
  EXPECT_FALSE(roller.CanDoLightBars());
  EXPECT_DOUBLE_EQ(roller.BodyLength(), 5.0);
  EXPECT_DOUBLE_EQ(roller.BodyWidth(), 2.0);
  EXPECT_DOUBLE_EQ(roller.BodyHeight(), 3.0);
  ASSERT_NE(roller.FrontDrum(), nullptr);
  ASSERT_NE(roller.RearDrum(), nullptr);
  // This compares addresses, not values: the implement is the front drum itself, so a change to
  // one is a change to the other.
  EXPECT_EQ(roller.Implement(), static_cast<CImplement*>(roller.FrontDrum()));
  EXPECT_DOUBLE_EQ(roller.FrontDrum()->Width(), 2.0);
  EXPECT_EQ(roller.FrontDrum()->Name(), CString(L"Blade"));
  EXPECT_EQ(roller.RearDrum()->Name(), CString(L"Blade"));
  EXPECT_EQ(roller.Propulsion(), static_cast<CPropulsion*>(roller.Wheels()));
  EXPECT_EQ(roller.PrimarySensor(), roller.Receiver());
  // The name in the file is empty, so this is the fallback; the next test shows that a name given
  // there, "Mast", is kept.
  EXPECT_EQ(roller.Receiver()->Name(), CString(L"Implement Middle"));
}

TEST(DualCompactingRoller, TheReceiverTypeChoosesTheReceiver)
{
  const struct {
    CString type;
    const char* kind;
  } cases[] = {
      {CHalvexSBASGPS::StaticIdentifier(), "sbas"},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), "code differential"},
      {CpzGPS::StaticIdentifier(), "pzGPS"},
      {CGPS::StaticIdentifier(), "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto file = RollerFile(c.type, L"Mast");
    CDualCompactingRoller roller(L"Tandem 2", *file);
    CPositionSensor* receiver = roller.Receiver();
    // The plain CGPS test stands last because a dynamic_cast also succeeds for derived classes.
    // Asked first, it would report any variant derived from CGPS as "plain".
    const std::string kind = dynamic_cast<CHalvexSBASGPS*>(receiver)               ? "sbas"
                             : dynamic_cast<CHalvexCodeDifferentialGPS*>(receiver) ? "code differential"
                             : dynamic_cast<CpzGPS*>(receiver)                     ? "pzGPS"
                             : dynamic_cast<CGPS*>(receiver)                       ? "plain"
                                                                                   : "?";
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(receiver->Name(), CString(L"Mast"));
  }
}

using compactorpages::GnssPageKinds;

// One roller, built with a plain receiver, serves all four rows: the sensor id passed to
// GetSetupPages decides the list, not the receiver the roller holds. The SBAS row is the one
// without "radio".
TEST(DualCompactingRoller, TheCommsPageIsAlwaysOfferedAndTheRadioPageByReceiver)
{
  using K = std::vector<std::string>;
  const struct {
    CString sensorId;
    const wchar_t* positionInput;
    K kinds;
  } cases[] = {
      {CGPS::StaticIdentifier(), L"Dostrel", {"antenna", "comms", "precisions", "radio"}},
      {CpzGPS::StaticIdentifier(), L"Generic", {"antenna", "comms", "precisions", "radio"}},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(),
       L"Dostrel",
       {"antenna", "comms", "precisions", "radio"}},
      {CHalvexSBASGPS::StaticIdentifier(), L"Dostrel", {"antenna", "comms", "precisions"}},
  };
  auto file = RollerFile(CGPS::StaticIdentifier());
  CDualCompactingRoller roller(L"Tandem 2", *file);
  CMachineOptionsDlg options(13016);
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.sensorId).GetString());
    // The position input is static and would carry over from the row before. Resetting first and
    // setting it afterwards leaves this row's input in force.
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_positionInput = c.positionInput;
    // The list starts with one null slot. GnssPageKinds reports null as "?", and no row expects a
    // "?", so GetSetupPages has to fill or remove that slot.
    std::vector<CRigvanePage*> pages{nullptr};
    roller.GetSetupPages(pages, c.sensorId, SMP_BODY, &options);
    // The test takes ownership here, so the pages are deleted at the end of the pass even if an
    // ASSERT returns early. The raw pointers in the list stay usable until then.
    std::vector<std::unique_ptr<CRigvanePage>> owned(pages.begin(), pages.end());
    EXPECT_EQ(GnssPageKinds(pages), c.kinds);
    EXPECT_EQ(roller.SetupPages(), pages);
    auto* antenna = dynamic_cast<CGPSImplementDlg*>(pages.front());
    ASSERT_NE(antenna, nullptr);
    EXPECT_EQ(antenna->m_titleID, 13261u);
    EXPECT_EQ(antenna->m_bitmapID, 13044u);
    EXPECT_EQ(antenna->m_gpsName, CString(L"Implement Right"));
    EXPECT_EQ(antenna->m_implementType, CString(L"CompactorDrum"));
  }
  // The last row's input must not reach other tests that run in the same process.
  CRigvanePage::ResetSharedState();
}

TEST(DualCompactingRoller, AReferenceSizeDrumDrawsThePlanDrumsAtTheirReferenceSize)
{
  auto file = RollerFile(CGPS::StaticIdentifier());
  CDualCompactingRoller roller(L"Tandem 2", *file);
  roller.FrontDrum()->SetWidth(2.1154);
  // Minus half the new width goes in as the offset to the right: -2.1154 / 2 = -1.0577. The call
  // follows SetWidth so that the drum's edges are laid out for the new width, and precedes
  // CreateDrawingPolys, which makes the outlines read below.
  roller.FrontDrum()->ChangeSensorOffset(0.0, 0.0, -2.1154 / 2.0);
  roller.CreateDrawingPolys();
  std::vector<CGeoPoint> front = roller.DrawingOutline(roller_outlines::kPlanFirstDrum);
  std::vector<CGeoPoint> rear = roller.DrawingOutline(roller_outlines::kPlanSecondDrum);
  ASSERT_EQ(front.size(), 4u);
  ASSERT_EQ(rear.size(), 4u);
  // Scale 1 and a half turn: the reference rectangle mirrored, its size kept.
  EXPECT_NEAR(std::abs(front[0].Northing() - front[1].Northing()), 2 * 0.521533, 1e-9);
  // The sum is 2.115479, not the drum's 2.1154. With a tolerance of 1e-9 only a scale of exactly 1
  // passes, not a rectangle fitted to the drum's width.
  EXPECT_NEAR(std::abs(front[1].Easting() - front[2].Easting()), 1.057728 + 1.057751, 1e-9);
  EXPECT_NEAR(std::abs(rear[0].Northing() - rear[1].Northing()), 3.835738 - 2.792673, 1e-9);
  // The sign shows the half turn; the size checks use absolute values and would pass without it.
  EXPECT_NEAR(front[0].Northing(), -0.521533, 1e-9);
  // An index one past the last outline gives an empty list.
  EXPECT_TRUE(roller.DrawingOutline(roller_outlines::kCount).empty());
}

// The header carries the roller's own type, yet the factory answers with the default machine. The
// first check would also pass for a null machine; the second rules that out.
TEST(DualCompactingRoller, TheFactoryDoesNotListIt)
{
  auto file = RollerFile(CGPS::StaticIdentifier());
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Tandem 2", file.get()));
  EXPECT_EQ(dynamic_cast<CDualCompactingRoller*>(machine.get()), nullptr);
  EXPECT_NE(dynamic_cast<CDefaultMachine*>(machine.get()), nullptr);
}

TEST(DualCompactingRoller, TheSimulatorTakesTheReceiversPlaceUnderItsName)
{
  auto file = RollerFile(CpzGPS::StaticIdentifier(), L"Mast");
  CDualCompactingRoller roller(L"Tandem 2", *file);
  GPSSimulatorSeams seams;
  seams.TickMs = 1;
  roller.SetSimulatorSeams(seams);
  ASSERT_TRUE(roller.StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(roller.Receiver());
  ASSERT_NE(simulator, nullptr);
  // The primary sensor has to move to the simulator as well, or it would still point at the
  // receiver that was replaced.
  EXPECT_EQ(roller.PrimarySensor(), roller.Receiver());
  EXPECT_EQ(simulator->Name(), CString(L"Mast"));
  simulator->CloseComms();
}

TEST(DualCompactingRoller, WhileALogPlaysTheSimulatorFollowsThePlaybackAndRunsNoMotionOfItsOwn)
{
  const struct {
    const char* name;
    bool playing;
  } cases[] = {{"live", false}, {"playing a log", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = RollerFile(CGPS::StaticIdentifier());
    CDualCompactingRoller roller(L"Tandem 2", *file);
    // Playback is chosen before StartSimulator, so the simulator is started with the machine
    // already in that mode.
    if (c.playing)
      roller.SetSimulatorPlaybackFile(L"tandem.log", 0, 0);
    GPSSimulatorSeams seams;
    seams.TickMs = 1;
    roller.SetSimulatorSeams(seams);
    ASSERT_TRUE(roller.StartSimulator());
    auto* simulator = dynamic_cast<CGPSSimulator*>(roller.Receiver());
    ASSERT_NE(simulator, nullptr);
    // Live, the thread runs; with a log it does not. The single-drum roller's test expects a
    // running thread in both cases.
    EXPECT_EQ(simulator->SimulationThreadRunning(), !c.playing);
    simulator->CloseComms();
  }
}

} // namespace dualrollertest
