// The tow scraper's setup-wizard pages: their order for each position input and mount point, the
// settings each antenna page gets, and the communications defaults for new receiver records.
#include "rigvane/tests/graders/TowScraperTestSupport.h"

#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/tests/dozers/DozerPageKinds.h"
#include "rigvane/tests/support/MachineNetworkRegistry.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <string>
#include <vector>

namespace towscraperpagestest {

using towscrapertest::MakeTowScraper;
using towscrapertest::TowScraperFile;
using towscrapertest::TowScraperFileSpec;

// Both vectors run in step: kinds[i] names the page at owned[i]. The raw pages handed out by the
// machine are deleted with this struct.
struct Pages {
  std::vector<std::unique_ptr<CRigvanePage>> owned;
  std::vector<std::string> kinds;
  // Gives null when the page at i is of another type, and std::vector::at throws when the list is
  // too short, so a wrong list ends the test instead of reading past its end.
  template <class T> T* At(size_t i) const { return dynamic_cast<T*>(owned.at(i).get()); }
};

// Builds a machine from the default file, takes its pages and lets machine and file go at the
// return. The pages outlive both, so the tests read only what the pages hold themselves.
Pages PagesFor(const CString& sensorId, SensorMountPoint mount)
{
  TowScraperFileSpec spec;
  auto file = TowScraperFile(spec);
  auto machine = MakeTowScraper(*file);
  // The null entry is a marker: if the pages were appended to the list instead of replacing its
  // content, it would stay in front and shift the others by one.
  std::vector<CRigvanePage*> list{nullptr}; // emptied first
  machine->GetSetupPages(list, sensorId, mount, nullptr);
  Pages pages;
  for (CRigvanePage* page : list) {
    pages.owned.emplace_back(page);
    pages.kinds.push_back(dozerpagestest::PageKind(page));
  }
  return pages;
}

// The second receiver of the dual mount brings implement, comms and precisions pages of its own
// but no second radio page. One receiver with two antennas adds just another implement page, and
// the middle mount adds none. The precision input puts its laser page right after the radio page,
// and the total station has two pages in all.
TEST(TowScraperPages, TheInputAndTheMountPointGiveThePagesInTheirOrder)
{
  using Kinds = std::vector<std::string>;
  const struct {
    const wchar_t* sensor;
    SensorMountPoint mount;
    Kinds kinds;
    UINT firstTitle;
  } cases[] = {
      {L"GPS",
       SMP_UNUSED_14,
       {"implement", "comms", "precisions", "radio", "implement", "comms", "precisions"},
       13461},
      {L"pzGPS",
       SMP_UNUSED_14,
       {"implement", "comms", "precisions", "radio", "laser", "implement", "comms", "precisions"},
       14237},
      {L"GPS",
       SMP_IMPLEMENT_LEFT_AND_RIGHT,
       {"implement", "comms", "precisions", "radio", "implement"},
       14237},
      {L"HalvexAugmentedGPS", SMP_IMPLEMENT_MIDDLE, {"implement", "comms", "precisions", "radio"}, 14237},
      {L"pzGPS", SMP_IMPLEMENT_MIDDLE, {"implement", "comms", "precisions", "radio", "laser"}, 14237},
      {L"TotalStation", SMP_UNUSED_14, {"implement", "station radio"}, 13461},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.sensor).GetString() + std::string(" mount ") + std::to_string(c.mount));
    const Pages pages = PagesFor(c.sensor, c.mount);
    // Compares whole vectors, so an extra page or a changed order fails as well as a wrong kind.
    EXPECT_EQ(pages.kinds, c.kinds);
    auto* first = pages.At<CGPSImplementDlg>(0);
    // Also holds for the total station: its first page is of the same class and differs by the
    // flag checked last.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_titleID, c.firstTitle);
    // Receiver and implement carry the front name for each mount point, left and right included;
    // there only the mounting and the antenna are named differently.
    EXPECT_EQ(first->m_gpsName, CString(CTowScraper::kFrontName));
    EXPECT_EQ(first->m_gpsType, CString(c.sensor));
    EXPECT_EQ(first->m_implementName, CString(CTowScraper::kFrontName));
    EXPECT_EQ(first->m_implementType, CString(L"Scraper"));
    EXPECT_EQ(first->m_behindLabel, CString(L"Behind (3)"));
    EXPECT_TRUE(first->m_behindNegated);
    EXPECT_TRUE(first->m_slantAbove);
    EXPECT_FALSE(first->m_hideWidth);
    EXPECT_EQ(first->m_totalStation, CString(c.sensor) == L"TotalStation");
  }
}

// The two ways to a second antenna side by side: a rear receiver with its own name, comms and
// precisions, or the right antenna of the front receiver, which keeps the front's names.
TEST(TowScraperPages, TheSecondAntennaIsTheRearReceiversOrTheSameReceiversSecond)
{
  {
    const Pages pages = PagesFor(L"GPS", SMP_UNUSED_14);
    auto* front = pages.At<CGPSImplementDlg>(0);
    // Index 4 is the second implement page for the plain input, after implement, comms, precisions
    // and radio. With the precision input the laser page would push it to 5.
    auto* rear = pages.At<CGPSImplementDlg>(4);
    ASSERT_NE(rear, nullptr);
    EXPECT_EQ(front->m_mountedOn, CString(CTowScraper::kFrontName));
    EXPECT_EQ(front->m_antennaName, CString(CTowScraper::kFrontName));
    EXPECT_EQ(front->m_bitmapID, 13295u);
    EXPECT_EQ(front->m_insideSign, 3);
    EXPECT_EQ(rear->m_titleID, 13842u);
    for (const CString& text :
         {rear->m_mountedOn, rear->m_antennaName, rear->m_gpsName, rear->m_implementName})
      EXPECT_EQ(text, CString(CTowScraper::kRearName));
    EXPECT_TRUE(rear->m_secondaryComms) << "a new rear record starts from the secondary defaults";
    // The rear receiver takes its radio from the front one, which matches the single radio page at
    // index 3 carrying the front name.
    EXPECT_EQ(rear->m_radioSourceName, CString(CTowScraper::kFrontName));
    // True although this is the second antenna page: the rear receiver is a separate one and this
    // is its first antenna. The right antenna below is the opposite case.
    EXPECT_TRUE(rear->m_firstAntenna);
    EXPECT_FALSE(rear->m_hideWidth);
    auto* frontComms = pages.At<CGPSCommsDlg>(1);
    // The rear pages sit four places behind their front counterparts: comms at 1 and 5, precisions
    // at 2 and 6.
    auto* rearComms = pages.At<CGPSCommsDlg>(5);
    EXPECT_EQ(frontComms->m_titleID, 14152u);
    EXPECT_FALSE(frontComms->m_secondary);
    EXPECT_EQ(rearComms->m_titleID, 14195u);
    EXPECT_TRUE(rearComms->m_secondary);
    EXPECT_EQ(rearComms->m_gpsName, CString(CTowScraper::kRearName));
    EXPECT_EQ(pages.At<CGPSPrecisionsDlg>(2)->m_titleID, 14153u);
    EXPECT_EQ(pages.At<CGPSPrecisionsDlg>(6)->m_titleID, 14196u);
    EXPECT_EQ(pages.At<CGNSSRadioDlg>(3)->m_gpsName, CString(CTowScraper::kFrontName));
  }
  {
    const Pages pages = PagesFor(L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT);
    auto* left = pages.At<CGPSImplementDlg>(0);
    auto* right = pages.At<CGPSImplementDlg>(4);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->m_mountedOn, CString(L"Implement Left and Right"));
    EXPECT_EQ(left->m_antennaName, CString(L"Implement Left"));
    EXPECT_EQ(left->m_bitmapID, 13296u);
    EXPECT_EQ(left->m_insideSign, 2);
    EXPECT_EQ(right->m_titleID, 14237u);
    EXPECT_EQ(right->m_mountedOn, CString(L"Implement Left and Right"));
    EXPECT_EQ(right->m_antennaName, CString(L"Implement Right"));
    // Same receiver and same bowl as the left page; the antenna name, the bitmap, the title and
    // the two flags below set the pages apart.
    EXPECT_EQ(right->m_gpsName, CString(CTowScraper::kFrontName));
    EXPECT_EQ(right->m_implementName, CString(CTowScraper::kFrontName));
    EXPECT_EQ(right->m_bitmapID, 13297u);
    EXPECT_FALSE(right->m_firstAntenna) << "the receiver's second antenna";
    EXPECT_TRUE(right->m_hideWidth);
    // The comms pages of one receiver with two antennas edit that receiver.
    EXPECT_EQ(pages.At<CGPSCommsDlg>(1)->m_gpsName, CString(L"Implement Left and Right"));
  }
  {
    const Pages pages = PagesFor(L"TotalStation", SMP_IMPLEMENT_MIDDLE);
    // The station's radio page follows the implement page directly, so it is at 1, where the GNSS
    // inputs have their comms page.
    auto* radio = pages.At<CLPSCommsDlg>(1);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->m_titleId, 14177);
    EXPECT_EQ(radio->m_primaryMount, CString(CTowScraper::kFrontName));
    EXPECT_EQ(radio->m_primaryType, CString(L"TotalStation"));
  }
}

// The machine network's settings in a registry file of the test's own.
class TowScraperCommsDefaults : public rigvanetest::MachineNetworkRegistry {};

// Building the pages also fills the two static comms defaults from the machine network's settings,
// or from typical values where nothing is set. Both records share everything but their own
// address, and only the first takes the password.
TEST_F(TowScraperCommsDefaults, NewReceiverRecordsGetTheMachineNetworksAddressesAndTheFirstThePassword)
{
  // The case with nothing set has to come first: the loop writes the second case's settings and
  // never takes them back. A null first address marks the case that writes none.
  const struct {
    const wchar_t* first;
    const wchar_t* second;
    const wchar_t* listen;
    const wchar_t* password;
    // The hex constants read like the dotted text, one byte for each part: 0x5A is the 90 that
    // ends the listen address. htonl then puts them in network order whatever the host's own order
    // is.
    DWORD firstAddress; // network byte order
    DWORD secondAddress;
    DWORD listenAddress;
    const wchar_t* expectedPassword;
  } cases[] = {
      // Nothing set: the typical machine network's addresses and password.
      {nullptr, nullptr, nullptr, nullptr, htonl(0xC0A86402), htonl(0xC0A86403), htonl(0xC0A86414), L"ZKW"},
      {L"10.4.0.7", L"10.4.0.8", L"10.4.0.90", L"QRS", htonl(0x0A040007), htonl(0x0A040008),
       htonl(0x0A04005A), L"QRS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first ? "set" : "defaults");
    if (c.first) {
      Set(L"FirstReceiverAddress", c.first);
      Set(L"SecondReceiverAddress", c.second);
      Set(L"ListenAddress", c.listen);
      Set(L"DevicePassword", c.password);
    }
    // The defaults are static and outlive the pages, so the marker is written again for each case.
    // It must be there before the pages are built, or its survival would show nothing.
    CRigvanePage::m_secondaryCommsDefault.Password = L"Kept";
    // The pages are not looked at here; asking for them is what fills the defaults read below.
    const Pages pages = PagesFor(L"GPS", SMP_UNUSED_14);
    const XMLComms& primary = CRigvanePage::m_primaryCommsDefault;
    const XMLComms& secondary = CRigvanePage::m_secondaryCommsDefault;
    EXPECT_EQ(primary.IPAddress, c.firstAddress);
    EXPECT_EQ(secondary.IPAddress, c.secondAddress);
    for (const XMLComms* comms : {&primary, &secondary}) {
      EXPECT_EQ(comms->ConnectionType, CString(L"UDP"));
      EXPECT_EQ(comms->Port, 8002);
      EXPECT_EQ(comms->ListenIPAddress, c.listenAddress);
      EXPECT_EQ(comms->ListenPort, 423);
      // Data goes back to the receiver's own address, so this differs between the two records
      // while the listen address is common.
      EXPECT_EQ(comms->DestinationIPAddress, comms->IPAddress);
      EXPECT_EQ(comms->DestinationPort, 423);
    }
    EXPECT_EQ(primary.Password, CString(c.expectedPassword));
    EXPECT_EQ(secondary.Password, CString(L"Kept")) << "the second receiver's password is left as it is";
  }
}

} // namespace towscraperpagestest
