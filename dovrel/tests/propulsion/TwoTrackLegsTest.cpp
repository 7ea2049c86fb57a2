// Moving a leg of the two-track model ahead or behind: the named leg moves, its offset right and
// the other leg stay, an unknown name changes nothing, and the moved leg is what the record gets.
#include "dovrel/propulsion/2Track.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLMachine.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each call builds a fresh file, so what one case changes cannot reach the next.
std::unique_ptr<CXMLMachineFile> TrackFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Tracks";
  header.Type = L"Test";
  file->CreateHeader(header);
  XMLPropulsion propulsion;
  propulsion.TrackLength = 3.0;
  // Each entry is name, offset ahead, offset right. All four numbers differ, so swapped legs or
  // swapped axes would show.
  propulsion.Offsets = {{L"Left Leg", 1.0, -1.1}, {L"Right Leg", 0.5, 1.2}};
  file->CreateRecord(propulsion);
  return file;
}

} // namespace

TEST(TwoTrackLegs, SetLegAheadMovesOnlyTheNamedLeg)
{
  struct Case {
    const wchar_t* leg;
    bool known;
    C2Track::Leg left, right;
  };
  // Expected legs are {ahead, right}. In the first row the left leg goes from 1.0 to -0.75 and
  // keeps -1.1. The last row shows that names are matched with their case.
  const Case cases[] = {
      {C2Track::kLeftLeg, true, {-0.75, -1.1}, {0.5, 1.2}},
      {C2Track::kRightLeg, true, {1.0, -1.1}, {-0.75, 1.2}},
      {L"Rear Leg", false, {1.0, -1.1}, {0.5, 1.2}},
      {L"left leg", false, {1.0, -1.1}, {0.5, 1.2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.leg).GetString());
    const auto file = TrackFile();
    C2Track track(*file);
    // The start values are asserted first, because an unmoved leg proves nothing if it was read
    // wrongly.
    ASSERT_EQ(track.LeftLeg().ahead, 1.0);
    ASSERT_EQ(track.RightLeg().ahead, 0.5);
    EXPECT_EQ(track.SetLegAhead(c.leg, -0.75), c.known);
    EXPECT_EQ(track.LeftLeg().ahead, c.left.ahead);
    EXPECT_EQ(track.LeftLeg().right, c.left.right);
    EXPECT_EQ(track.RightLeg().ahead, c.right.ahead);
    EXPECT_EQ(track.RightLeg().right, c.right.right);
  }
}

TEST(TwoTrackLegs, AMovedLegIsWrittenToTheRecord)
{
  const auto file = TrackFile();
  C2Track track(*file);
  ASSERT_TRUE(track.SetLegAhead(C2Track::kLeftLeg, 0.25));
  ASSERT_TRUE(track.SetLegAhead(C2Track::kRightLeg, 0.25));
  track.BuildXML(*file);
  // A second track reads the same file, so these values come from the record and not from the
  // first track's memory.
  C2Track reread(*file);
  EXPECT_EQ(reread.LeftLeg().ahead, 0.25);
  EXPECT_EQ(reread.LeftLeg().right, -1.1);
  EXPECT_EQ(reread.RightLeg().ahead, 0.25);
  EXPECT_EQ(reread.RightLeg().right, 1.2);
}
