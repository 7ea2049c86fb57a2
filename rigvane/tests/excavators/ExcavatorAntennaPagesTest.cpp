// The excavator antenna pages in the running setup wizard: values typed into the length edits
// reach the excavator record with the record's signs and the antenna's vertical offset, hidden
// auxiliary edits neither block Next nor reach the record, a missing value keeps the page, the
// total-station mode leaves the receiver alone, and the receiver connection's types after the
// heights page.
#include "rigvane/excavators/ExcavatorAntennaPages.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace excavator_antenna_pages_test {

using Mounts = CExcavatorAntennaMounts;
using Heights = CExcavatorAntennaHeights;

// Most tests follow one path: a record goes into the machine file, a page is opened in the running
// wizard, its edits are retyped, Next is pressed and the record is read back. The expected values
// are thus those of the file, not those the page holds in memory.
class ExcavatorAntennaPagesTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    // With metres as the length unit a typed "1.2" stands for 1.2 in the record, so the expected
    // numbers need no conversion.
    UseMetres();
    // A record of default values is there before a page opens. Tests that need stored values write
    // their own record before they open the page.
    WriteExcavator(XMLExcavator{});
  }
  Mounts* OpenMounts(bool totalStation, bool dual, bool twoD = false)
  {
    // The lambda copies the flags, so making the page does not depend on this function's
    // parameters.
    return OpenOnMade<Mounts>([=] {
      return new Mounts(Mounts::IDD, Mounts::kGnssTitle, Mounts::kPicture, Mounts::kDualBitmap, twoD, totalStation,
                        dual);
    });
  }
  Heights* OpenHeights(bool totalStation, bool dual, std::function<void(Heights&)> configure = {})
  {
    // The lambda keeps its own copy of configure. It can be called although the copy is const,
    // because the call operator of std::function is const.
    return OpenOnMade<Heights>([=] {
      auto* page = new Heights(Heights::IDD, Heights::kGnssTitle, Heights::kPicture, Heights::kDualBitmap,
                               totalStation, dual);
      // ReadReceiver looks the receiver up as "Cab", and "Body" comes back as the receiver's
      // MountedOn, so these names and the tests' expectations must change together.
      page->SetRecordNames(L"Cab", L"Body");
      // The hook runs while the page is being made, so its settings are in place before the wizard
      // gets the page. An empty std::function is skipped because calling one throws.
      if (configure)
        configure(*page);
      return page;
    });
  }
  // A control that does not exist also counts as not shown: GetDlgItem then gives null, and
  // IsWindowVisible answers false for it.
  static bool Shown(CWnd& page, UINT id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))); }
  bool ReadReceiver(XMLGPS& gps)
  {
    // A fresh record keeps values of an earlier read out of the result. The name set next selects
    // the record, and false means there is no receiver of that name.
    gps = XMLGPS();
    gps.Name = L"Cab";
    return File().ExtractRecord(gps);
  }
  static double VOffsetOf(const CString& type)
  {
    // The offset is asked of the antenna rather than written down as a number, so the expected
    // heights follow whichever type the page has chosen.
    const std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(std::wstring(type.GetString())));
    return antenna->VOffset();
  }
};

TEST_F(ExcavatorAntennaPagesTest, MountDistancesReachTheRecordWithItsSigns)
{
  Mounts* page = OpenMounts(false, true);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Excavator Antenna Mounting");
  // The signs are not uniform. Both ahead distances are negated on the way to the record (1.2
  // becomes -1.2, -0.25 becomes 0.25), while of the right distances only the main one is (0.75
  // becomes -0.75, but 0.5 stays 0.5).
  Retype(*page, Mounts::kMainAhead, L"1.2");
  Retype(*page, Mounts::kMainRight, L"0.75");
  Retype(*page, Mounts::kAuxAhead, L"-0.25");
  Retype(*page, Mounts::kAuxRight, L"0.5");
  PressNext();
  // Reaching the following page shows that Next was accepted. Had the page stayed, the record
  // checks below would say nothing about the signs.
  ASSERT_EQ(ActivePage(), after);
  const XMLExcavator excavator = ReadExcavator();
  EXPECT_DOUBLE_EQ(excavator.MainOffsetAhead, -1.2);
  EXPECT_DOUBLE_EQ(excavator.MainOffsetRight, -0.75);
  EXPECT_DOUBLE_EQ(excavator.AuxOffsetAhead, 0.25);
  EXPECT_DOUBLE_EQ(excavator.AuxOffsetRight, 0.5);
  // The laser receiver record stays in 3D use and takes the page's 2D flag.
  XMLHobrisk laser;
  ASSERT_TRUE(File().ExtractRecord(laser));
  EXPECT_TRUE(laser.Use3DMode);
  EXPECT_FALSE(laser.Use2DMode);
  EXPECT_DOUBLE_EQ(laser.LaserOffsetAlongPivotLine, 1.0);
  EXPECT_DOUBLE_EQ(laser.LaserOffsetAbovePivotLine, 0.15);
  // Coming back shows the record's values as they were typed.
  PressBack();
  ASSERT_EQ(ActivePage(), page);
  // Loading has to undo the negation: -1.2 in the record shows as 1.2. Otherwise going back and
  // pressing Next again would flip the sign of an untouched value.
  EXPECT_DOUBLE_EQ(page->Edit(Mounts::kMainAhead).m_value, 1.2);
  EXPECT_DOUBLE_EQ(page->Edit(Mounts::kAuxRight).m_value, 0.5);
}

TEST_F(ExcavatorAntennaPagesTest, ASingleAntennaIgnoresTheAuxiliaryEdits)
{
  // The stored values are not zero, so a value left alone can be told from one overwritten by an
  // emptied edit.
  XMLExcavator stored;
  stored.AuxOffsetAhead = -3.0;
  stored.AuxOffsetRight = 1.5;
  WriteExcavator(stored);
  Mounts* page = OpenMounts(false, false);
  ASSERT_NE(page, nullptr);
  for (UINT id : {Mounts::kAuxAhead, Mounts::kAuxRight, Mounts::kStepLabels[2], Mounts::kStepLabels[3]})
    EXPECT_FALSE(Shown(*page, id)) << id;
  // The same empty edits stop Next when two antennas are used, as the missing value test shows.
  // Here they must be ignored because they are hidden.
  Retype(*page, Mounts::kAuxAhead, L"");
  Retype(*page, Mounts::kAuxRight, L"");
  PressNext();
  EXPECT_EQ(ActivePage(), after) << "empty auxiliary edits do not block Next";
  EXPECT_TRUE(boxes.empty());
  const XMLExcavator excavator = ReadExcavator();
  EXPECT_EQ(excavator.AuxOffsetAhead, -3.0);
  EXPECT_EQ(excavator.AuxOffsetRight, 1.5);
}

TEST_F(ExcavatorAntennaPagesTest, AMissingValueKeepsThePageAndWritesNothing)
{
  // Each case empties a single edit, so a refusal can only come from that one. The auxiliary edits
  // are tried with two antennas only, since they do not count otherwise.
  const struct {
    bool dual;
    UINT emptied;
  } cases[] = {{false, Mounts::kMainAhead}, {false, Mounts::kMainRight}, {true, Mounts::kAuxAhead},
               {true, Mounts::kAuxRight}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.emptied);
    // The message boxes pile up in the fixture, so each case starts with none and with its own
    // wizard; the count of one below relies on that.
    CloseWizard();
    boxes.clear();
    Mounts* page = OpenMounts(false, c.dual);
    ASSERT_NE(page, nullptr);
    // The text is taken once the page is up, so the comparison covers what Next does and not what
    // opening the page may write.
    const std::wstring before = FileText();
    Retype(*page, c.emptied, L"");
    PressNext();
    EXPECT_EQ(ActivePage(), page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    EXPECT_EQ(FileText(), before);
  }
}

TEST_F(ExcavatorAntennaPagesTest, HeightsAddTheAntennasVerticalOffsetAndShowWithoutIt)
{
  Heights* page = OpenHeights(false, true);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Shown(*page, Heights::kAntennaType));
  // The test does not pick an antenna itself. The type that is later read from the record is the
  // one preselected here.
  EXPECT_GE(page->AntennaCombo().GetCurSel(), 0) << "an antenna is chosen";
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, Heights::kAntennasLabel)), L"Antennas :");
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, Heights::kStepLabels[2])), L"3.");
  Retype(*page, Heights::kMainAbove, L"2.0");
  Retype(*page, Heights::kAuxAbove, L"1.5");
  Retype(*page, Heights::kBoomPivot, L"1.8");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  XMLGPS gps;
  ASSERT_TRUE(ReadReceiver(gps));
  EXPECT_EQ(gps.MountedOn, L"Body");
  EXPECT_EQ(gps.Antenna.Name, L"Main");
  EXPECT_EQ(gps.SecondAntenna.Name, L"Aux");
  EXPECT_EQ(gps.SecondAntenna.Type, gps.Antenna.Type);
  // The offset must be above zero for the sums below to prove anything: with zero, 2.0 + v would
  // be 2.0 whether or not the page added it.
  const double v = VOffsetOf(gps.Antenna.Type);
  ASSERT_GT(v, 0.0);
  const XMLExcavator excavator = ReadExcavator();
  EXPECT_DOUBLE_EQ(excavator.MainOffsetAbove, 2.0 + v);
  EXPECT_DOUBLE_EQ(excavator.AuxOffsetAbove, 1.5 + v);
  // The boom pivot height is no antenna height, so it is stored as typed.
  EXPECT_DOUBLE_EQ(excavator.BoomPivotHeightAboveTracks, 1.8);
  PressBack();
  ASSERT_EQ(ActivePage(), page);
  // The page shows (2.0 + v) - v, which floating point need not bring back to exactly 2.0, hence
  // the tolerance.
  EXPECT_NEAR(page->Edit(Heights::kMainAbove).m_value, 2.0, 1e-12);
  EXPECT_NEAR(page->Edit(Heights::kAuxAbove).m_value, 1.5, 1e-12);
}

TEST_F(ExcavatorAntennaPagesTest, ASingleAntennaHidesTheAuxiliaryHeightAndLeavesItsRecordValue)
{
  XMLExcavator stored;
  stored.AuxOffsetAbove = 0.9;
  WriteExcavator(stored);
  Heights* page = OpenHeights(false, false);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Shown(*page, Heights::kAuxAbove));
  EXPECT_FALSE(Shown(*page, Heights::kStepLabels[1]));
  // The numbering closes up when the auxiliary step is hidden: this label reads "3." with two
  // antennas and "2." with one.
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, Heights::kStepLabels[2])), L"2.");
  // If the page still read the hidden edit, the empty text would either block Next or replace the
  // stored 0.9.
  Retype(*page, Heights::kAuxAbove, L"");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_EQ(ReadExcavator().AuxOffsetAbove, 0.9);
}

TEST_F(ExcavatorAntennaPagesTest, TotalStationModeHidesTheAntennaAndLeavesTheReceiverAlone)
{
  XMLExcavator stored;
  stored.AuxOffsetAbove = 0.9;
  WriteExcavator(stored);
  Heights* page = OpenHeights(true, false);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Shown(*page, Heights::kAntennaType));
  EXPECT_FALSE(Shown(*page, Heights::kAntennasLabel));
  // A zero offset lets the typed height through unchanged, so the 2.0 entered below is also the
  // 2.0 expected in the record.
  EXPECT_EQ(page->AntennaVOffset(), 0.0);
  Retype(*page, Heights::kMainAbove, L"2.0");
  Retype(*page, Heights::kBoomPivot, L"1.7");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLExcavator excavator = ReadExcavator();
  EXPECT_DOUBLE_EQ(excavator.MainOffsetAbove, 2.0) << "a prism has no vertical offset";
  EXPECT_EQ(excavator.AuxOffsetAbove, 0.9);
  EXPECT_DOUBLE_EQ(excavator.BoomPivotHeightAboveTracks, 1.7);
  XMLGPS gps;
  EXPECT_FALSE(ReadReceiver(gps)) << "no receiver record is made";
  XMLTotalStation station;
  // The total station is found under the same "Cab" that ReadReceiver uses; the two lookups differ
  // in the type of record, not in the name.
  station.Name = L"Cab";
  EXPECT_TRUE(File().ExtractRecord(station));
}

TEST_F(ExcavatorAntennaPagesTest, TheReceiverConnectionAfterTheHeightsPage)
{
  // The rows pair a stored type with the machine being new or not. The last two rows differ only
  // in newMachine, which shows that the flag decides whether the address is used.
  const struct {
    const char* what;
    const wchar_t* stored; // the stored connection type, or nullptr for no receiver record
    bool newMachine;
    const wchar_t* address;
    const wchar_t* type;
  } cases[] = {
      {"Bluetooth stays", L"Bluetooth SPP", false, L"", L"Bluetooth SPP"},
      {"serial stays", L"Serial Cable", false, L"", L"Serial Cable"},
      {"UDP stays", L"UDP", false, L"", L"UDP"},
      {"an unknown type becomes serial", L"Undefined", false, L"", L"Serial Cable"},
      {"no record: the wizard's default connection, then serial", nullptr, false, L"", L"Serial Cable"},
      {"a new machine's address makes it TCP", L"Undefined", true, L"192.168.1.40", L"TCP"},
      {"an address is not used for an existing machine", L"Undefined", false, L"192.168.1.40", L"Serial Cable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWizard();
    // Each case needs a new file. Without it the row that has no receiver record would find the
    // one left by the row before.
    file.reset();
    WriteExcavator(XMLExcavator{});
    if (c.stored) {
      XMLGPS gps;
      gps.Name = L"Cab";
      gps.Comms.ConnectionType = c.stored;
      ASSERT_TRUE(File().CreateRecord(gps));
    }
    // Capturing the case by reference is enough, because the page is made and configured before
    // OpenHeights returns.
    Heights* page = OpenHeights(false, false, [&](Heights& h) { h.SetNetworkAddress(c.address, 5018); });
    ASSERT_NE(page, nullptr);
    // This static member outlives the page, so every case sets it, including those that want
    // false.
    CRigvanePage::m_newMachine = c.newMachine;
    Retype(*page, Heights::kMainAbove, L"2.0");
    Retype(*page, Heights::kBoomPivot, L"1.7");
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    XMLGPS gps;
    ASSERT_TRUE(ReadReceiver(gps));
    EXPECT_EQ(gps.Comms.ConnectionType, c.type);
    // The strings are compared as std::wstring because comparing the two pointers would not
    // compare their text.
    if (std::wstring(c.type) == L"TCP") {
      EXPECT_EQ(gps.Comms.IPAddress, gnss_page::AddressValue(c.address).value_or(0));
      EXPECT_EQ(gps.Comms.Port, 5018);
      // The test supplies no password, so the page itself must have filled this in for the TCP
      // connection.
      EXPECT_FALSE(gps.Comms.Password.IsEmpty());
      EXPECT_TRUE(page->NetworkAddress().IsEmpty()) << "the address is used once";
    }
  }
}

} // namespace excavator_antenna_pages_test

namespace excavator_antenna_pages_test {

// Every picture of the excavator pages and dialogs is in the library's resources, with pure blue
// (the colour the pages leave unpainted) in its corner.
TEST(ExcavatorPagePictures, AreInTheResourcesWithATransparentCorner)
{
  // A picture is loaded by its name if it has one and by its number otherwise; the named case
  // carries the id 0.
  struct Case {
    UINT id;
    const wchar_t* name;
  };
  const Case cases[] = {{13176, nullptr}, {13177, nullptr}, {14822, nullptr}, {14823, nullptr},
                        {14871, nullptr}, {14872, nullptr}, {13167, nullptr}, {13180, nullptr},
                        {13171, nullptr}, {13173, nullptr}, {13174, nullptr}, {0, L"ICONEXCAVATORBUCKET"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CBitmap bitmap;
    ASSERT_TRUE(c.name ? bitmap.LoadBitmap(c.name) : bitmap.LoadBitmap(c.id));
    BITMAP info{};
    ASSERT_TRUE(bitmap.GetBitmap(&info));
    EXPECT_GT(info.bmWidth, 0);
    // A bitmap's pixels are read through a device context that has it selected. The null argument
    // asks for a memory context compatible with the screen.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    EXPECT_EQ(dc.GetPixel(0, 0), kPictureTransparent);
    // GDI does not delete a bitmap while it is selected into a context, so the former bitmap goes
    // back before both objects are destroyed.
    dc.SelectObject(old);
  }
}

} // namespace excavator_antenna_pages_test
