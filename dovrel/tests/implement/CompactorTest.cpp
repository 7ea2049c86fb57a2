// The compactor's implements: the blade, a fixed blade with its own picture, and the drum with
// its identity, its reading of the implement record at construction, its contact point and
// radius, and its cab menu that never ends a request.
#include "dovrel/implement/CompactorBlade.h"
#include "dovrel/implement/CompactorDrum.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "platform/gui/Controls.h"

#include <gtest/gtest.h>

using namespace implementtest;

namespace {

// An implement record named "Drum" 3 m wide with one antenna 1.1 m above, 0.2 m ahead and 0.3 m
// right of its left edge, and the settings that only a full reading of the record takes.
std::unique_ptr<CXMLMachineFile> FileWithDrumRecord()
{
  auto file = MachineFileWith(L"");
  XMLImplement record;
  record.Name = L"Drum";
  record.Width = 3.0;
  record.LockElevationOffsets = true;
  record.SensorLagFactor = 0.6;
  record.AdvancedSlopePageActive = true;
  record.PointsOfInterest = {XMLOffset3D{.Name = L"Anything", .Above = 1.1, .Ahead = 0.2, .Right = 0.3}};
  record.AdditionalPointsOfInterest = {
      XMLOffset3D{.Name = L"Corner", .Above = 0.5, .Ahead = 1.0, .Right = -1.0}};
  EXPECT_TRUE(file->CreateRecord(record));
  return file;
}

} // namespace

TEST(Compactor, TheBladeIsAFixedBladeWithItsOwnPicture)
{
  auto file = EmptyMachineFile();
  CCompactorBlade blade(L"Blade", *file);
  EXPECT_EQ(blade.Identifier(), L"Fixed Blade");
  EXPECT_EQ(blade.Identifier(), CFixedBlade::StaticIdentifier());
  EXPECT_EQ(blade.BitmapID(), 15010u);
  EXPECT_FALSE(blade.SlopeFixed());
  EXPECT_TRUE(blade.IllustrationLRSwap());
  // The fixed blade's control: best fit over the edge, and its one cab-menu entry.
  EXPECT_TRUE(blade.IsBestFitElevationControl());
  std::vector<MenuTree> menus;
  EXPECT_EQ(blade.GetControlMenuIDs(300, menus), 301);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].text, L"Blade control...");
  // Only the picture differs from a fixed blade built from the same file.
  CFixedBlade fixed(L"Blade", *file);
  EXPECT_EQ(fixed.BitmapID(), 15014u);
}

TEST(Compactor, ADrumWithoutARecordHasTheImplementDefaults)
{
  auto file = MachineFileWith(L"");
  CCompactorDrum drum(L"Drum", *file);
  EXPECT_EQ(drum.Identifier(), L"CompactorDrum");
  EXPECT_EQ(CCompactorDrum::StaticIdentifier(), L"CompactorDrum");
  EXPECT_EQ(drum.BitmapID(), 15009u);
  EXPECT_EQ(drum.Width(), 2.0);
  EXPECT_EQ(drum.Length(), 0.01);
  EXPECT_EQ(drum.SensorOffsetAbove(), 0.5);
  EXPECT_EQ(drum.AuxSensorOffsetAbove(), kUnset);
  EXPECT_EQ(drum.DrumRadius(), 0.0);
  EXPECT_FALSE(drum.SlopeFixed());
  // A drum never does blade control, and says so through both questions.
  EXPECT_FALSE(drum.CanDoBladeControl());
  EXPECT_FALSE(drum.BladeControlEnabled());
  // The contact point is the empty point; a point handed in is overwritten by it.
  CGeoPoint contact(1.0, 2.0, 3.0);
  drum.GetContactPoint(contact);
  EXPECT_EQ(contact.Flags(), 0u);
  EXPECT_FALSE(contact.Ok3DGrid());
  // The edge points of a 2 m implement with its antenna 0.5 m above the left edge.
  CGeoPoint right;
  ASSERT_TRUE(drum.GetPOI(CImplement::kRight, right, false));
  EXPECT_NEAR(right.Easting(), 2.0, kTight);
  EXPECT_NEAR(right.Elevation(), -0.5, kTight);
}

TEST(Compactor, ADrumReadsItsWholeRecordWhenMadeAndLaysOutItsPoints)
{
  auto file = FileWithDrumRecord();
  CCompactorDrum drum(L"Drum", *file);
  EXPECT_EQ(drum.Width(), 3.0);
  EXPECT_EQ(drum.SensorOffsetAbove(), 1.1);
  // These come only from a full reading of the record, which the drum's construction ends with.
  EXPECT_TRUE(drum.LockElevationOffsets());
  EXPECT_EQ(drum.SensorLagFactor(), 0.6);
  EXPECT_TRUE(drum.AdvancedSlopePageActive());
  CGeoPoint corner;
  ASSERT_TRUE(drum.GetPOI(L"Corner", corner, false));
  EXPECT_NEAR(corner.Northing(), -1.0, kTight);
  EXPECT_NEAR(corner.Easting(), 1.0, kTight);
  // The edge points follow the record's width and antenna: the primary (left) edge below the
  // antenna, the right edge 3 m across.
  CGeoPoint left, right;
  ASSERT_TRUE(drum.GetPOI(CImplement::kLeft, left, false));
  ASSERT_TRUE(drum.GetPOI(CImplement::kRight, right, false));
  EXPECT_NEAR(left.Northing(), -0.2, kTight);
  EXPECT_NEAR(left.Easting(), -0.3, kTight);
  EXPECT_NEAR(left.Elevation(), -1.1, kTight);
  EXPECT_NEAR(right.Easting(), 2.7, kTight);
  // The drum's own values are not part of the record and stay as made.
  EXPECT_EQ(drum.BitmapID(), 15009u);
  EXPECT_EQ(drum.DrumRadius(), 0.0);
}

TEST(Compactor, ASavedDrumIsReadBackUnderItsIdentifier)
{
  auto file = MachineFileWith(L"");
  {
    CCompactorDrum saved(L"Drum", *file);
    saved.SetWidth(2.4);
    saved.SetSensorLagFactor(0.75);
    std::vector<XMLOffset3D> antenna = {XMLOffset3D{.Name = L"Implement Middle", .Above = 0.9}};
    saved.SetAntennaOffsets(antenna);
    saved.BuildXML(*file);
  }
  XMLImplement record;
  record.Name = L"Drum";
  ASSERT_TRUE(file->ExtractRecord(record, 0));
  EXPECT_EQ(record.Type, CString(L"CompactorDrum"));
  CCompactorDrum read(L"Drum", *file);
  EXPECT_EQ(read.Width(), 2.4);
  EXPECT_EQ(read.SensorLagFactor(), 0.75);
  EXPECT_EQ(read.SensorOffsetAbove(), 0.9);
  // Reading the record again on a drum that changed since gives the saved drum back.
  read.SetWidth(5.0);
  read.UpdateParametersFromXML(*file);
  EXPECT_EQ(read.Width(), 2.4);
  CGeoPoint right;
  ASSERT_TRUE(read.GetPOI(CImplement::kRight, right, false));
  EXPECT_NEAR(right.Easting(), 2.4, kTight);
}

TEST(Compactor, TheDrumsMenuOffersTheImplementsEntriesAndEndsNoRequest)
{
  auto file = EmptyMachineFile();
  CCompactorDrum drum(L"Drum", *file);
  std::vector<MenuTree> menus;
  EXPECT_EQ(drum.GetControlMenuIDs(400, menus), 400);
  EXPECT_TRUE(menus.empty());
  CWnd* dialog = nullptr;
  UINT extra = 0;
  EXPECT_FALSE(drum.MenuRequest(400, &dialog, nullptr, 0, extra));
  EXPECT_EQ(dialog, nullptr);
  const struct {
    UINT id;
    int result;
  } requests[] = {{400, IDOK}, {400, IDCANCEL}, {401, IDOK}, {0, 0}, {0xFFFFFFFFu, -1}};
  for (const auto& r : requests) {
    bool changed = false;
    EXPECT_FALSE(drum.EndMenuRequest(r.id, r.result, changed)) << r.id;
    EXPECT_FALSE(changed) << r.id;
    bool set = true;
    EXPECT_FALSE(drum.EndMenuRequest(r.id, r.result, set)) << r.id;
    EXPECT_TRUE(set) << r.id; // left as it was
  }
}

TEST(Compactor, ADrumIsUsedThroughTheImplementInterface)
{
  auto file = EmptyMachineFile();
  std::unique_ptr<CImplement> implement = std::make_unique<CCompactorDrum>(L"Drum", *file);
  EXPECT_EQ(implement->Identifier(), L"CompactorDrum");
  EXPECT_FALSE(implement->CanDoBladeControl());
  bool changed = true;
  EXPECT_FALSE(implement->EndMenuRequest(1, IDOK, changed));
  std::unique_ptr<CImplement> blade = std::make_unique<CCompactorBlade>(L"Blade", *file);
  EXPECT_EQ(blade->Identifier(), L"Fixed Blade");
  EXPECT_EQ(blade->BitmapID(), 15010u);
}
