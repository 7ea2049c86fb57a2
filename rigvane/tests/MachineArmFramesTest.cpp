// The arm frames of the machine base: empty on a machine without an arm, and the segment frames
// a machine with an arm fills are what the ASCII output reports as the arm's pitches.
#include "dovrel/comms/AsciiIO.h"
#include "dovrel/tests/support/UdpPeer.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <gtest/gtest.h>

namespace {

using rigvanetest::MachineFileSpec;
using rigvanetest::MakeMachineFile;
using rigvanetest::RecordingMachine;

TEST(MachineArmFrames, AMachineWithoutAnArmHasNoSegmentFramesAndAnIdentityAttachmentFrame)
{
  auto file = rigvanetest::PlainMachineFile();
  RecordingMachine machine(L"Plain", *file);
  EXPECT_TRUE(machine.SegmentFrames().empty());
  EXPECT_TRUE(machine.AttachmentFrame().IsNullTransform());
  RecordingMachine prototype;
  EXPECT_TRUE(prototype.SegmentFrames().empty());
}

TEST(MachineArmFrames, SegmentFramesAreTheArmPitchesOfTheAsciiOutput)
{
  dovreltest::UdpPeer peer;
  MachineFileSpec spec;
  spec.header.Name = L"Arm";
  auto file = MakeMachineFile(spec);
  XMLAsciiIO record;
  record.Comms.ConnectionType = L"UDP";
  record.Comms.ListenIPAddress = dovreltest::UdpPeer::Address();
  record.Comms.ListenPort = 0;
  record.Comms.DestinationIPAddress = dovreltest::UdpPeer::Address();
  record.Comms.DestinationPort = peer.Port();
  // One value the machine never fills keeps the working line from going out.
  record.Format = L"A=ARM1PITCH B=ARM2PITCH C=ARM3PITCH X=CUTFILL";
  record.Identifier = {L"ARM1PITCH", L"ARM2PITCH", L"ARM3PITCH", L"CUTFILL"};
  record.RateWithoutMovement = 0;
  file->CreateRecord(record, nullptr);
  RecordingMachine machine(L"Arm", *file);
  CAsciiIO* ascii = machine.AsciiOutput();
  ASSERT_NE(ascii, nullptr);
  ASSERT_TRUE(ascii->OpenComms());

  // Two segments: the third pitch stays empty. A segment frame turns by -pitch about the across axis.
  constexpr double kDegree = 3.14159265358979323846 / 180;
  std::vector<CGeo7PTrans>& frames = machine.SegmentFrames();
  frames.resize(2);
  frames[0].Set(geo_nee{0.0, 0.0, 0.0}, -30 * kDegree, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  frames[1].Set(geo_nee{0.0, 0.0, 0.0}, 45.5 * kDegree, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  machine.DoAsciiDataOutput();
  machine.DoAsciiDataOutput();
  EXPECT_EQ(ascii->WorkingRecord(), CString(L"A=30.0 B=-45.5 C= X=CUTFILL")) << CStringA(ascii->WorkingRecord()).GetString();
  ascii->CloseComms();
}

} // namespace
