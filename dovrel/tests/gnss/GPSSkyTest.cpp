// The receiver's sky and Bluetooth-discovery messages as the driver takes them: the tracked
// satellites with their angles, counts and use, the almanac, and the devices, services and link
// events of a long-range Bluetooth search.
#include "GPSTestSupport.h"

#include "dovrel/gnss/JSkyMessages.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gps_sky_test {

using gnsstest::BinaryMessage;
using gnsstest::MachineFileWith;
using gnsstest::SimSatellite;
using gnsstest::TestGPS;

// Each test feeds whole messages to the driver through gps->Feed and reads the result back through
// its getters. Posted gives the number of window messages sent so far, so the expected counts add
// up within a test.
class GPSSky : public gnsstest::FedReceiver {
protected:
  // Gives every identifier the same elevation of 30 and a status of 0, so tests that care about
  // the list alone need to name only the identifiers. An identifier must fit in one byte.
  std::vector<SimSatellite> Sky(std::initializer_list<int> ids)
  {
    std::vector<SimSatellite> sky;
    for (int id : ids)
      sky.push_back({static_cast<std::uint8_t>(id), 30, 90, 0});
    return sky;
  }
};

TEST_F(GPSSky, AnglesOfAnotherSatelliteCountAreDropped)
{
  const auto sky = Sky({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const std::string si = gnsstest::SatelliteIndices(sky);
  // The 5 is the header ahead of the body, which later tests skip with substr(5, ...).
  ASSERT_EQ(si.size(), 5u + 13u); // 12 identifiers and the checksum
  gps->Feed(si);
  // An elevation message of 12 bytes (11 satellites) does not fit the list of 12.
  auto shorter = sky;
  shorter.pop_back();
  // 45 differs from the 30 sent later, so a short message taken by mistake would show up in the
  // check below.
  for (auto& s : shorter)
    s.Elevation = 45;
  gps->Feed(gnsstest::SatelliteElevations(shorter));
  gps_SatelliteData data;
  ASSERT_TRUE(gps->GetNthSatelliteData(0, data));
  // The identifier list carries no angles, so a satellite stands at exactly 0 until an elevation
  // message that fits arrives.
  EXPECT_EQ(data.elevation, 0.0);
  // Thirteen bytes set all twelve elevations.
  gps->Feed(gnsstest::SatelliteElevations(sky));
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(gps->GetNthSatelliteData(i, data));
    EXPECT_NEAR(data.elevation, 30.0 * std::numbers::pi / 180.0, 1e-12) << i;
  }
  // With twelve satellites the valid indices run from 0 to 11; one past the end and a negative
  // index are both refused.
  EXPECT_FALSE(gps->GetNthSatelliteData(12, data));
  EXPECT_FALSE(gps->GetNthSatelliteData(-1, data));
}

TEST_F(GPSSky, AngleBytesConvertToRadians)
{
  struct Case {
    std::uint8_t byte;
    bool elevation;
    double radians;
  };
  // Elevation is a signed byte in whole degrees: 0xF6 is -10. Azimuth is an unsigned byte in steps
  // of two degrees: 45 gives 90 degrees, and 180 gives 360, which stays 2 pi and is not wrapped to
  // 0.
  const Case cases[] = {
      {0xF6, true, -10.0 * std::numbers::pi / 180.0},
      {90, true, std::numbers::pi / 2.0},
      {180, false, 2.0 * std::numbers::pi},
      {45, false, std::numbers::pi / 2.0},
      {0, false, 0.0},
  };
  for (const Case& c : cases) {
    // A list of one satellite goes first, because an angle message is taken only when its count
    // matches the list; the one-byte body below then fits.
    gps->Feed(gnsstest::SatelliteIndices({{7, 0, 0, 0}}));
    const std::string bytes(1, static_cast<char>(c.byte));
    gps->Feed(BinaryMessage(c.elevation ? "EL" : "AZ", bytes));
    gps_SatelliteData data;
    ASSERT_TRUE(gps->GetNthSatelliteData(0, data));
    EXPECT_NEAR(c.elevation ? data.elevation : data.azimuth, c.radians, 1e-12) << int(c.byte);
  }
}

TEST_F(GPSSky, IdentifiersCountIntoTheirSystems)
{
  // The identifiers are the edges of the ranges: 1 and 37 for GPS, 38 and 70 for GLONASS, 71 and
  // 100 for Galileo, 120 and 138 for SBAS, 183 and 202 for QZSS, 203 and 239 for BeiDou. The other
  // five, 101, 119, 139, 182 and 240, belong to no system.
  gps->Feed(gnsstest::SatelliteIndices(Sky({1, 37, 38, 70, 71, 100, 101, 119, 120, 138, 139, 182, 183, 202, 203, 239,
                                            240})));
  EXPECT_EQ(gps->TrackNumberOfGPSSVs(), 2);
  EXPECT_EQ(gps->TrackNumberOfGLOSVs(), 2);
  EXPECT_EQ(gps->TrackNumberOfGalileoSVs(), 2);
  EXPECT_EQ(gps->TrackNumberOfSBASSVs(), 2);
  EXPECT_EQ(gps->TrackNumberOfQZSSSVs(), 2);
  EXPECT_EQ(gps->TrackNumberOfBeidouSVs(), 2);
  // The total includes identifiers outside every system: six pairs and the five others make 17.
  EXPECT_EQ(gps->SatelliteCount(), 17);
  // A new list starts the counts afresh.
  gps->Feed(gnsstest::SatelliteIndices(Sky({5})));
  EXPECT_EQ(gps->TrackNumberOfGPSSVs(), 1);
  EXPECT_EQ(gps->TrackNumberOfGLOSVs(), 0);
}

TEST_F(GPSSky, SolutionTypeDecidesWhichSatellitesAreUsed)
{
  struct Case {
    std::uint8_t solution;
    std::uint8_t status;
    bool used;
  };
  // The status byte is read by solution type. Status 0 means used for types 1 and 2 but not for 3,
  // while 0x33 means used for 3 but not for 2. Type 0 uses no satellite.
  const Case cases[] = {{0, 0, false},    {1, 0, true},     {2, 0, true},     {2, 0x33, false},
                        {3, 0, false},    {3, 0x33, true},  {4, 0x36, true},  {4, 0x37, true},
                        {4, 0x3B, true},  {4, 0x34, false}};
  for (const Case& c : cases) {
    gps->Feed(gnsstest::SatelliteIndices({{9, 0, 0, 0}}));
    gps->Feed(gnsstest::SatelliteStatus({{9, 0, 0, c.status}}, c.solution));
    gps_SatelliteData data;
    ASSERT_TRUE(gps->GetNthSatelliteData(0, data));
    EXPECT_EQ(data.used, c.used) << int(c.solution) << " " << int(c.status);
  }
  // One post for each status message taken, ten in all; the identifier lists fed in between add
  // none.
  EXPECT_EQ(Posted(PSM_SATELLITES_UPDATED), std::size(cases));
  // A status message for another count is dropped and posts nothing.
  gps->Feed(gnsstest::SatelliteStatus(Sky({1, 2}), 1));
  EXPECT_EQ(Posted(PSM_SATELLITES_UPDATED), std::size(cases));
}

TEST_F(GPSSky, SatelliteMessagesNeedTheConnectionAndAGoodChecksum)
{
  gps->ForceState(COMMS_CONNECTING);
  gps->Feed(gnsstest::SatelliteIndices(Sky({3, 4})));
  EXPECT_EQ(gps->SatelliteCount(), 0);
  gps->ForceState(COMMS_CONNECTED);
  std::string bad = gnsstest::SatelliteIndices(Sky({3, 4}));
  // The last byte is the checksum, so flipping one bit there leaves the identifiers intact and
  // makes the checksum the sole reason for refusal.
  bad.back() ^= 0x01;
  gps->Feed(bad);
  EXPECT_EQ(gps->SatelliteCount(), 0);
  // The same list, whole and on an open connection, is taken, which shows that the state and the
  // checksum caused the two refusals.
  gps->Feed(gnsstest::SatelliteIndices(Sky({3, 4})));
  EXPECT_EQ(gps->SatelliteCount(), 2);
}

TEST_F(GPSSky, AlmanacKeepsSatellitesOneToThirtySevenAndPostsForEvery)
{
  gps->Feed(gnsstest::AlmanacMessage(5, 1015, 0.01f));
  gps->Feed(gnsstest::AlmanacMessage(0, 1015, 0.01f));
  gps->Feed(gnsstest::AlmanacMessage(38, 1015, 0.01f));
  gps->Feed(gnsstest::AlmanacMessage(5, 1016, 0.02f)); // replaces the first
  // Satellites 0 and 38 are not stored, yet their messages still post, so the count is four while
  // the almanac holds one entry.
  EXPECT_EQ(Posted(PSM_SATELLITE_PLANNING), 4u);
  gps_Almanac almanac;
  ASSERT_TRUE(gps->Almanac(almanac));
  ASSERT_EQ(almanac.size(), 1u);
  const gps_AlmanacData& a = almanac.at(5);
  EXPECT_EQ(a.satellite, 5);
  EXPECT_EQ(a.week, 1016);
  EXPECT_EQ(a.timeOfAlmanac, 405504);
  EXPECT_EQ(a.health, 0);
  // The message's last argument is added to 0.30: 0.02 gives 0.32, which also shows that the
  // second message for satellite 5 replaced the first.
  EXPECT_NEAR(a.inclination, 0.32, 1e-7);
  EXPECT_NEAR(a.eccentricity, 0.05, 1e-7);
  EXPECT_NEAR(a.rootSemiMajorAxis, 5153.6, 1e-3);
  // Shorter than its record: dropped, no read past the body.
  std::string cut = gnsstest::AlmanacMessage(6, 1015, 0.01f);
  // The first 20 bytes of the body are wrapped as a new message, so the length is what gets it
  // dropped.
  gps->Feed(BinaryMessage("GA", cut.substr(5, 20)));
  gps->Almanac(almanac);
  EXPECT_EQ(almanac.count(6), 0u);
  EXPECT_EQ(Posted(PSM_SATELLITE_PLANNING), 4u);
}

TEST_F(GPSSky, AlmanacReachesTheSiteProject)
{
  CSiteParameters* site = CSiteParameters::Instance();
  ASSERT_NE(site, nullptr);
  ASSERT_NE(site->m_pProject, nullptr);
  gps->Feed(gnsstest::AlmanacMessage(12, 1015, 0.01f));
  // Feeding stores the almanac in the driver; this call hands it on to the site's project, where
  // it is read back below.
  gps->SetAlmanac();
  gps_Almanac stored;
  site->m_pProject->GetAlmanac(stored);
  ASSERT_EQ(stored.count(12), 1u);
  EXPECT_NEAR(stored.at(12).inclination, 0.31, 1e-7);
}

TEST_F(GPSSky, EventMarkerKeepsItsValuesOnlyInState0)
{
  // The body is two 32-bit values followed by the state byte, nine bytes in all.
  std::string xa = gnsstest::Bytes<std::uint32_t>(11) + gnsstest::Bytes<std::uint32_t>(22) + std::string(1, '\0');
  gps->Feed(BinaryMessage("XA", xa));
  std::uint32_t a = 0, b = 0;
  gps->GetEventMarker(a, b);
  EXPECT_EQ(a, 11u);
  EXPECT_EQ(b, 22u);
  // State 1 comes with new values, so a driver that ignored the state would return 33 here instead
  // of 11.
  xa = gnsstest::Bytes<std::uint32_t>(33) + gnsstest::Bytes<std::uint32_t>(44) + std::string(1, '\1');
  gps->Feed(BinaryMessage("XA", xa));
  gps->GetEventMarker(a, b);
  EXPECT_EQ(a, 11u);
  gps->ClearEventMarker();
  gps->GetEventMarker(a, b);
  EXPECT_EQ(a + b, 0u);
}

// Discovery.

constexpr std::uint8_t kBase[6] = {0x00, 0x1A, 0x7D, 0xDA, 0x71, 0x13};
constexpr std::uint8_t kOther[6] = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5};

TEST_F(GPSSky, DeviceFoundTwiceKeepsOneEntryWithTheLastName)
{
  gps->Feed(gnsstest::DeviceFoundMessage(kBase, "BASE-1", 0x1F00));
  gps->Feed(gnsstest::DeviceFoundMessage(kOther, "", 7));
  gps->Feed(gnsstest::DeviceFoundMessage(kBase, "BASE-2", 0x2F00));
  // The vector starts with one entry, so a size of 2 afterwards shows that the call replaces the
  // contents and does not append to them.
  std::vector<gps_BTServiceDiscovery> found{gps_BTServiceDiscovery{}};
  ASSERT_TRUE(gps->GetBTDiscoveryResult(found));
  ASSERT_EQ(found.size(), 2u);
  // Entries keep the order in which their addresses were first found; finding one again updates
  // its name and class in place. The address text starts with byte 0.
  EXPECT_EQ(found[0].Address, "00:1A:7D:DA:71:13");
  EXPECT_EQ(found[0].Name, "BASE-2");
  EXPECT_EQ(found[0].DeviceClass, 0x2F00u);
  EXPECT_EQ(found[0].Status[0], 1);
  EXPECT_EQ(found[0].Status[1], 2);
  EXPECT_EQ(found[1].Name, "");
}

TEST_F(GPSSky, DeviceNameLongerThanTheBodyIsCutAtItsEnd)
{
  std::string bd = gnsstest::DeviceFoundMessage(kBase, "NAME", 1);
  // The name length byte claims 200 characters.
  std::string record = bd.substr(5, bd.size() - 6);
  // Byte 12 of the body holds the name's length and the name starts at byte 13, hence the upper
  // limit of record.size() - 13 below.
  record[12] = static_cast<char>(200);
  gps->Feed(BinaryMessage("BD", record));
  std::vector<gps_BTServiceDiscovery> found;
  gps->GetBTDiscoveryResult(found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Name.substr(0, 4), "NAME");
  EXPECT_LE(found[0].Name.size(), record.size() - 13);
}

TEST_F(GPSSky, ServiceCommentsAndTheEndOfASearch)
{
  struct Case {
    std::string comment;
    int length;
    std::string kept;
  };
  // The comment is first cut to the stated length, then a label after "L:" replaces the whole
  // text. With an empty label the text stays as it came, as in the third case.
  const Case cases[] = {
      {"S:1,C:,L:Site-A", 15, "Site-A"},
      {"Plain comment", 5, "Plain"},
      {"S:1,C:,L:", 9, "S:1,C:,L:"},
      {"Longer than said", 200, "Longer than said"}, // a length past the body stops at its end
  };
  for (const Case& c : cases)
    gps->Feed(gnsstest::ServiceFoundMessage(kBase, c.comment, c.length));
  std::vector<gps_BTServiceDiscovery> found;
  gps->GetBTDiscoveryResult(found);
  ASSERT_EQ(found.size(), std::size(cases)); // services are appended even for a known address
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].Comment, cases[i].kept) << i;
    EXPECT_EQ(found[i].Address, "00:1A:7D:DA:71:13");
    EXPECT_TRUE(found[i].Flag);
    EXPECT_EQ(found[i].Number, 7);
    EXPECT_EQ(found[i].ServiceNumber, 3);
    EXPECT_DOUBLE_EQ(found[i].Position1[2], 3.0);
    EXPECT_DOUBLE_EQ(found[i].Position2[0], 4.0);
  }
  // The end of a search adds nothing and tells the windows.
  gps->Feed(gnsstest::SearchEndedMessage());
  gps->GetBTDiscoveryResult(found);
  EXPECT_EQ(found.size(), std::size(cases));
  EXPECT_EQ(Posted(PSM_BT_DISCOVERY_ENDED), 1u);
}

TEST_F(GPSSky, LinkEventsSetAndClearThePartner)
{
  gps->Feed(gnsstest::LinkEventMessage(1, kBase));
  EXPECT_EQ(gps->BTConnectedAddress(), "00:1A:7D:DA:71:13");
  EXPECT_EQ(gps->GetBTBaseAdress(), CString(L"00:1A:7D:DA:71:13"));
  // Event 3 names another device and leaves the partner alone: event 1 sets it and event 2 clears
  // it.
  gps->Feed(gnsstest::LinkEventMessage(3, kOther));
  EXPECT_EQ(gps->BTConnectedAddress(), "00:1A:7D:DA:71:13");
  // Shorter than 12 bytes: dropped.
  std::string be = gnsstest::LinkEventMessage(2, kBase);
  // This is a disconnect cut to ten bytes. Had it been taken, the address would now be empty, as
  // it is after the whole message below.
  gps->Feed(BinaryMessage("BE", be.substr(5, 10)));
  EXPECT_EQ(gps->BTConnectedAddress(), "00:1A:7D:DA:71:13");
  gps->Feed(gnsstest::LinkEventMessage(2, kBase));
  EXPECT_EQ(gps->BTConnectedAddress(), "");
  EXPECT_EQ(gps->GetBTBaseAdress(), CString());
}

} // namespace gps_sky_test
