// The curber's options page lists (controllers, configurations, position inputs, GPS mount
// points) and the setup pages it lists after it: which pages each sensor type and mount point
// bring, in which order, and the track layout, dimensions and pictures each configuration gives
// (each one of the library's bitmaps).
#include "rigvane/curbers/Curber.h"
#include "rigvane/curbers/CurberMoldDlg.h"
#include "rigvane/curbers/CurberOptionsDlg.h"

#include "pemrin/SensorMountPoint.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/tests/support/LibraryPicture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace curber_pages_test {

// A curber for the page questions: no parts, no file.
class BareCurber : public CCurber {
public:
  BareCurber() = default;
};

// Owns the pages that GetSetupPages puts into the list and deletes them at the end of the scope,
// also when a failed assertion leaves the test early. Where a test has an options page, it is
// declared before this list, so the listed pages are destroyed first.
struct ListedPages {
  ~ListedPages()
  {
    for (CRigvanePage* page : pages)
      delete page;
  }
  std::vector<CRigvanePage*> pages;
};

// For trace messages and page descriptions only. The names used here are plain ASCII, so the
// conversion to the ANSI code page loses nothing.
std::string Narrow(const CString& text)
{
  return std::string(CStringA(text).GetString());
}

// A page as "kind:record/type" (the record and type of the receiver it edits, where it has one).
std::string Describe(CRigvanePage* page)
{
  // The first cast that succeeds decides, so a class derived from another one asked for here has
  // to be tested before its base.
  if (dynamic_cast<CPaverTrackDlg*>(page))
    return "track";
  if (auto* p = dynamic_cast<CGPSImplementDlg*>(page))
    return "receiver:" + Narrow(p->m_gpsName) + "/" + Narrow(p->m_gpsType);
  // A radio page is described by its record alone, as in "radio:Mold", so the expected lists give
  // no type for it.
  if (auto* p = dynamic_cast<CGNSSRadioDlg*>(page))
    return "radio:" + Narrow(p->m_gpsName);
  if (auto* p = dynamic_cast<CGPSCommsDlg*>(page))
    return "comms:" + Narrow(p->m_gpsName) + "/" + Narrow(p->m_gpsType);
  if (auto* p = dynamic_cast<CGPSPrecisionsDlg*>(page))
    return "precisions:" + Narrow(p->m_gpsName) + "/" + Narrow(p->m_gpsType);
  if (auto* p = dynamic_cast<CSorvikReceiverDlg*>(page))
    return "laser:" + Narrow(p->m_name);
  if (dynamic_cast<CLPSCommsLRBtDlg*>(page))
    return "longlink";
  if (auto* p = dynamic_cast<CLPSCommsDlg*>(page))
    return "lps:" + Narrow(p->m_primaryName) + "/" + Narrow(p->m_primaryType);
  if (dynamic_cast<CCurberMoldDlg*>(page))
    return "mold";
  // No expected list contains this word, so a page of an unforeseen class makes the comparison
  // fail instead of being passed over.
  return "other";
}

// Gives the first page of the class in list order, or null. The name narrows the search only for
// receiver pages; an empty name takes the first of them. The pointer still belongs to the list and
// must not be deleted by the caller.
template <class Page> Page* Find(const std::vector<CRigvanePage*>& pages, const CString& name = CString())
{
  for (CRigvanePage* page : pages)
    if (auto* p = dynamic_cast<Page*>(page)) {
      // Decided at compile time, so the name comparison is compiled only for the receiver page.
      // Other page classes used with this template, such as the station communications page, need
      // not have an m_gpsName.
      if constexpr (std::is_same_v<Page, CGPSImplementDlg>) {
        if (!name.IsEmpty() && p->m_gpsName != name)
          continue;
      }
      return p;
    }
  return nullptr;
}

class CurberPages : public testing::Test {
protected:
  // The control type and position input are static members shared by the pages. Resetting them
  // before and after each test keeps one test's choice from deciding another's pages.
  void SetUp() override { CRigvanePage::ResetSharedState(); }
  void TearDown() override { CRigvanePage::ResetSharedState(); }
  BareCurber curber;
};

TEST_F(CurberPages, TheOptionsPageOffersTheControllersInOrderWithTheirConfigurations)
{
  // The page comes back as a raw pointer that the caller has to delete, hence the unique_ptr.
  std::unique_ptr<CMachineOptionsDlg> options(curber.GetOptionsPage(L"pzGPS", SMP_MOLD));
  auto* page = dynamic_cast<CCurberOptionsDlg*>(options.get());
  ASSERT_NE(page, nullptr);
  const struct {
    const wchar_t* name;
    bool flag0;
    // Each entry is side, picture and whether there are four tracks: {2, 13083, false} is side 2
    // with picture 13083 on three tracks.
    std::vector<CurberConfiguration> configurations;
  } expected[] = {
      {L"VAra", false, {{0, 13082, false}, {2, 13083, false}, {0, 13108, true}, {1, 13107, true}, {2, 13109, true}}},
      {L"Gomaco G+", true, {{0, 13082, false}, {2, 13083, false}, {0, 13108, true}, {1, 13107, true}, {2, 13109, true}}},
      {L"VAra J1939", false, {{0, 13082, false}, {2, 13083, false}, {0, 13108, true}, {1, 13107, true}, {2, 13109, true}}},
      {L"Wirtgen", false, {{0, 13093, true}, {1, 13114, true}, {2, 13094, true}}},
      {L"Wirtgen SP", true, {{0, 13093, true}, {1, 13114, true}, {2, 13094, true}}},
      {L"Power Curber", false, {{0, 13276, false}, {2, 13277, false}}},
      {L"Power Curber 7700", true, {{1, 13056, true}}},
      {L"Miller Formless", true, {{0, 13372, true}, {2, 13373, true}}},
      {L"EasiPour", false, {{0, 13372, true}}},
  };
  const std::vector<ControlInterfaceOption>& interfaces = page->ControlInterfaces();
  // Asserted before the loop, because the same index runs through both lists and would pass the
  // end of the expected one if the page offered more controllers.
  ASSERT_EQ(interfaces.size(), std::size(expected));
  for (size_t i = 0; i < interfaces.size(); ++i) {
    SCOPED_TRACE(Narrow(expected[i].name));
    EXPECT_EQ(interfaces[i].identifier, CString(expected[i].name));
    EXPECT_EQ(interfaces[i].text, CString(expected[i].name));
    EXPECT_EQ(interfaces[i].flags[0], expected[i].flag0);
    EXPECT_FALSE(interfaces[i].flags[1]);
    EXPECT_FALSE(interfaces[i].flags[2]);
    const auto found = page->Configurations().find(expected[i].name);
    ASSERT_NE(found, page->Configurations().end());
    // Compared as a sequence: the order counts, since the page's spin steps through the
    // configurations in it and a controller's first one is the fallback.
    EXPECT_EQ(found->second, expected[i].configurations);
  }
  ASSERT_EQ(page->AuxiliarySystems().size(), 1u);
  EXPECT_EQ(page->AuxiliarySystems()[0].identifier, CString(L"None"));
}

TEST_F(CurberPages, PositionInputsFollowTheSensorTypeAndGPSMountPointsOnlyTheDualMounts)
{
  const struct {
    const wchar_t* sensor;
    SensorMountPoint mount;
    // The list depends on the sensor type. "DOSTREL-SLR4" takes the place of "Kordel" for a total
    // station alone, while a total station with GPS still gets "Kordel".
    std::vector<std::wstring> positions;
    // Both names stay empty unless the mount is one of the two dual ones, whatever the sensor:
    // "pzGPS" gets Mold and Body on SMP_DUAL_SENSORS, and "pzGPS+GPS" gets neither on SMP_MOLD.
    const wchar_t* first;
    const wchar_t* second;
  } cases[] = {
      {L"GPS", SMP_IMPLEMENT_LEFT, {L"Kordel", L"Generic", L"DOSTREL"}, L"", L""},
      {L"pzGPS", SMP_DUAL_SENSORS, {L"Kordel", L"Generic", L"DOSTREL"}, L"Mold", L"Body"},
      {L"TotalStation+GPS", SMP_DUAL_CURBER, {L"Kordel", L"Generic", L"DOSTREL"}, L"Mold", L"Body"},
      {L"pzGPS+GPS", SMP_MOLD, {L"Kordel", L"Generic", L"DOSTREL"}, L"", L""},
      {L"TotalStation", SMP_DUAL_CURBER, {L"DOSTREL-SLR4", L"Generic", L"DOSTREL"}, L"Mold", L"Body"},
      {L"Quolvern", SMP_MOLD, {L"Generic", L"DOSTREL"}, L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << Narrow(c.sensor) << " on " << static_cast<int>(c.mount));
    std::unique_ptr<CMachineOptionsDlg> options(curber.GetOptionsPage(c.sensor, c.mount));
    auto* page = dynamic_cast<CCurberOptionsDlg*>(options.get());
    ASSERT_NE(page, nullptr);
    std::vector<std::wstring> positions;
    // Collected in the page's order, so a changed order fails as well as a missing entry.
    for (const MachineOption& option : page->PositionInputs())
      positions.emplace_back(option.identifier.GetString());
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(page->FirstGPSMountPoint(), CString(c.first));
    EXPECT_EQ(page->SecondGPSMountPoint(), CString(c.second));
  }
}

TEST_F(CurberPages, TheSensorTypeMountAndPositionInputChooseThePagesAndTheirOrder)
{
  const struct {
    const wchar_t* sensor;
    SensorMountPoint mount;
    // When false, GetSetupPages gets a null options page and has to manage without a
    // configuration.
    bool withOptions;
    const wchar_t* positionInput;
    // The two pzGPS cases differ only in the position input: "Generic" adds a comms page for the
    // mold, after its radio page, and one for the body, after its receiver page, while "Kordel"
    // adds neither. Laser pages come only with a pzGPS receiver, so with "pzGPS+GPS" the mold has
    // one and the body has none.
    std::vector<std::string> pages;
  } cases[] = {
      {L"GPS",
       SMP_MOLD,
       false,
       L"",
       {"track", "receiver:Implement Left and Right/GPS", "radio:Implement Left and Right",
        "comms:Implement Left and Right/GPS", "precisions:Implement Left and Right/GPS", "receiver:Body/GPS", "mold"}},
      {L"pzGPS",
       SMP_MOLD,
       true,
       L"Kordel",
       {"track", "receiver:Mold/pzGPS", "radio:Mold", "precisions:Mold/pzGPS", "laser:Mold", "receiver:Body/pzGPS",
        "precisions:Body/pzGPS", "laser:Body", "mold"}},
      {L"pzGPS",
       SMP_MOLD,
       true,
       L"Generic",
       {"track", "receiver:Mold/pzGPS", "radio:Mold", "comms:Mold/pzGPS", "precisions:Mold/pzGPS", "laser:Mold",
        "receiver:Body/pzGPS", "comms:Body/pzGPS", "precisions:Body/pzGPS", "laser:Body", "mold"}},
      {L"pzGPS+GPS",
       SMP_DUAL_SENSORS,
       true,
       L"Generic",
       {"track", "receiver:Mold/pzGPS", "radio:Mold", "comms:Mold/pzGPS", "precisions:Mold/pzGPS", "laser:Mold",
        "receiver:Body/GPS", "comms:Body/GPS", "precisions:Body/GPS", "mold"}},
      {L"TotalStation",
       SMP_DUAL_CURBER,
       true,
       L"DOSTREL-SLR4",
       {"track", "longlink", "receiver:Mold/TotalStation", "receiver:Body/TotalStation", "mold"}},
      {L"TotalStation",
       SMP_MOLD,
       true,
       L"Generic",
       {"track", "receiver:Mold/TotalStation", "lps:Mold/TotalStation", "receiver:Body/TotalStation", "mold"}},
      {L"TotalStation+GPS",
       SMP_MOLD,
       true,
       L"Generic",
       {"track", "receiver:Mold/TotalStation+GPS", "lps:Mold/TotalStation", "receiver:Body/GPS", "comms:Body/GPS",
        "precisions:Body/GPS", "mold"}},
      // On the dual mount no station communications page is made, and none is listed.
      {L"TotalStation+GPS",
       SMP_DUAL_CURBER,
       true,
       L"Kordel",
       {"track", "receiver:Mold/TotalStation+GPS", "receiver:Body/GPS", "precisions:Body/GPS", "mold"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << Narrow(c.sensor) << " on " << static_cast<int>(c.mount) << " "
                                    << Narrow(c.positionInput));
    // SetUp runs once for the whole test, so each case clears the shared state itself. The reset
    // has to come before the two assignments, or it would undo them.
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_positionInput = c.positionInput;
    CRigvanePage::m_controlType = L"VAra";
    std::unique_ptr<CMachineOptionsDlg> options(c.withOptions ? curber.GetOptionsPage(c.sensor, c.mount) : nullptr);
    ListedPages listed;
    // If this null entry were kept, it would be described as "other", as casts of a null pointer
    // give null, and the comparison would fail.
    listed.pages.push_back(nullptr); // the list is emptied first
    curber.GetSetupPages(listed.pages, c.sensor, c.mount, options.get());
    std::vector<std::string> described;
    for (CRigvanePage* page : listed.pages)
      described.push_back(Describe(page));
    // The whole sequence is compared, so an extra page, a missing one or two pages swapped all
    // fail.
    EXPECT_EQ(described, c.pages);
  }
}

TEST_F(CurberPages, TheReceiverPagesCarryTheirTitlesLinksAndLongLinkFlags)
{
  {
    // Each block has its own scope, so its pages are deleted before the next block makes new ones.
    // The shared state is not reset between blocks; the later ones set the control type they need.
    SCOPED_TRACE("GPS without an options page");
    ListedPages listed;
    curber.GetSetupPages(listed.pages, L"GPS", SMP_MOLD, nullptr);
    CGPSImplementDlg* mold = Find<CGPSImplementDlg>(listed.pages, L"Implement Left and Right");
    CGPSImplementDlg* body = Find<CGPSImplementDlg>(listed.pages, L"Body");
    // Both pages are read through below, so a missing one has to end the test here.
    ASSERT_TRUE(mold && body);
    EXPECT_EQ(mold->m_titleID, 13311u);
    EXPECT_EQ(mold->m_bitmapID, 13075u);
    EXPECT_EQ(mold->m_implementType, CString(L"Mold"));
    EXPECT_EQ(mold->m_insideSign, 0);
    EXPECT_FALSE(mold->m_totalStation);
    EXPECT_EQ(body->m_titleID, 13313u);
    EXPECT_EQ(body->m_implementName, CString(L"Body"));
    EXPECT_EQ(body->m_implementType, CString(L"Hydraulic Leg"));
    // The body names the mold's receiver record here, which for plain GPS is "Implement Left and
    // Right" and not "Mold".
    EXPECT_EQ(body->m_radioSourceName, CString(L"Implement Left and Right")) << "linked to the mold's receiver";
    EXPECT_EQ(body->m_insideSign, 1);
    CPaverTrackDlg* track = Find<CPaverTrackDlg>(listed.pages);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->m_titleId, 13306u);
    EXPECT_EQ(track->m_implementName, CString(L"Mold"));
    // The fourth value is 0, as in the three-track layouts of the configuration test below:
    // without an options page the machine is laid out on three tracks.
    EXPECT_EQ(track->TrackLayout(), (std::array<int, 4>{2, 2, 6, 0}));
    // The last two of the eight values are 0, again as for three tracks; four-track configurations
    // fill them, for example with 0 and 2.5.
    EXPECT_EQ(track->DefaultDimensions(), (std::array<double, 8>{4.0, 0.5, 2.0, 2.5, 0, 0.5, 0, 0}));
  }
  {
    SCOPED_TRACE("pzGPS without an options page");
    ListedPages listed;
    curber.GetSetupPages(listed.pages, L"pzGPS", SMP_MOLD, nullptr);
    CGPSImplementDlg* mold = Find<CGPSImplementDlg>(listed.pages, L"Mold");
    ASSERT_NE(mold, nullptr);
    // With pzGPS the mold's receiver page has another title and picture than with GPS, where they
    // are 13311 and 13075.
    EXPECT_EQ(mold->m_titleID, 13313u);
    EXPECT_EQ(mold->m_bitmapID, 13077u);
  }
  {
    SCOPED_TRACE("a total station on the dual mount");
    // The control type is set before the pages are made, because the configuration in use is
    // looked up under the controller's name.
    CRigvanePage::m_controlType = L"VAra";
    std::unique_ptr<CMachineOptionsDlg> options(curber.GetOptionsPage(L"TotalStation", SMP_DUAL_CURBER));
    ListedPages listed;
    curber.GetSetupPages(listed.pages, L"TotalStation", SMP_DUAL_CURBER, options.get());
    CGPSImplementDlg* mold = Find<CGPSImplementDlg>(listed.pages, L"Mold");
    CGPSImplementDlg* body = Find<CGPSImplementDlg>(listed.pages, L"Body");
    ASSERT_TRUE(mold && body);
    EXPECT_TRUE(mold->m_nameFromLPS && body->m_nameFromLPS) << "both take their names from the long link";
    EXPECT_TRUE(mold->m_totalStation && body->m_totalStation);
    EXPECT_EQ(mold->m_titleID, 13312u);
    EXPECT_EQ(mold->m_mountedOn, CString(L"Body"));
    // Unlike the GPS body above, a station on the body names no other receiver's record as its
    // radio source.
    EXPECT_TRUE(body->m_radioSourceName.IsEmpty());
  }
  {
    SCOPED_TRACE("a total station beside a receiver");
    CRigvanePage::m_controlType = L"VAra";
    CRigvanePage::m_positionInput = L"Generic";
    std::unique_ptr<CMachineOptionsDlg> options(curber.GetOptionsPage(L"TotalStation+GPS", SMP_MOLD));
    ListedPages listed;
    curber.GetSetupPages(listed.pages, L"TotalStation+GPS", SMP_MOLD, options.get());
    auto* lps = Find<CLPSCommsDlg>(listed.pages);
    auto* body = Find<CGPSImplementDlg>(listed.pages, L"Body");
    // Found without a name, which is enough: with this sensor, mount and position input the body's
    // comms page is the only one listed.
    auto* comms = Find<CGPSCommsDlg>(listed.pages);
    ASSERT_TRUE(lps && body && comms);
    EXPECT_EQ(lps->m_titleId, 13603);
    EXPECT_EQ(lps->m_primaryMount, CString(L"Mold"));
    EXPECT_EQ(body->m_titleID, 13311u);
    EXPECT_EQ(comms->m_titleID, 14198u);
    // The body's receiver comes second here, after the station on the mold.
    EXPECT_TRUE(comms->m_secondary);
  }
}

TEST_F(CurberPages, TheConfigurationChoosesLayoutDimensionsAndPictures)
{
  const struct {
    const wchar_t* control;
    // Side, picture and four tracks, in that order. The rows need not be entries of the
    // controller's own list: the "Power Curber 7700" offers side 1 only, yet is tried here with
    // sides 0 and 2.
    CurberConfiguration configuration;
    const wchar_t* sensor;
    // One value per track; the fourth is 0 in the three-track rows and set in the four-track ones.
    std::array<int, 4> layout;
    std::array<double, 8> dimensions;
    UINT moldPicture, bodyPicture, moldPagePicture;
    // Side 0 expects 0 on both pages and side 2 expects 1 on both. Side 1 depends on the
    // controller: the VAra has 1 for the mold and 0 for the body, the Wirtgen 1 for both.
    int moldSide, bodySide;
  } cases[] = {
      {L"VAra", {0, 13108, true}, L"TotalStation+GPS", {1, 2, 5, 6}, {4.0, -0.5, 4.0, 2.0, -0.5, -0.5, -0.5, 2.0},
       13099, 13101, 13186, 0, 0},
      {L"VAra", {0, 13082, false}, L"pzGPS", {1, 2, 2, 0}, {4.0, -0.5, 2.0, 2.5, 0, 0.5, 0, 0}, 13077, 13076, 13185, 0, 0},
      {L"VAra", {1, 13107, true}, L"GPS", {1, 2, 5, 6}, {3.0, -1.5, 3.0, 1.5, 0, -1.5, 0, 1.5}, 13096, 13097, 13185, 1, 0},
      {L"Wirtgen", {1, 13114, true}, L"pzGPS", {1, 2, 5, 6}, {4.0, 0.5, 2.0, 2.5, 0, 0.5, 0, 2.5}, 13111, 13113, 13185,
       1, 1},
      {L"Wirtgen SP", {0, 13093, true}, L"TotalStation", {1, 2, 6, 6}, {4.0, 0.5, 2.0, 2.5, 0, 0.5, 0, 2.5}, 13086,
       13087, 13319, 0, 0},
      {L"Power Curber", {2, 13277, false}, L"TotalStation", {1, 5, 5, 0}, {4.0, -2.5, 0, -0.5, 0, -2.5, 0, 0}, 13273,
       13274, 13185, 1, 1},
      {L"Power Curber", {0, 13276, false}, L"GPS", {2, 6, 6, 0}, {4.0, 0.5, 0, 2.5, 0, 0.5, 0, 0}, 13270, 13267, 13271,
       0, 0},
      {L"Power Curber 7700", {2, 13056, true}, L"pzGPS", {1, 2, 6, 6}, {4.0, 0.5, 2.0, 2.5, 0, 0.5, 0, 2.5}, 13069,
       13073, 13185, 1, 1},
      {L"Power Curber 7700", {0, 13056, true}, L"GPS", {1, 2, 6, 6}, {4.0, 0.5, 2.0, 2.5, 0, 0.5, 0, 2.5}, 13069, 13073,
       13186, 0, 0},
      {L"Miller Formless", {2, 13373, true}, L"pzGPS+GPS", {1, 1, 5, 5}, {4.0, 0.5, 2.0, 2.5, 0, 0.5, 0, 2.5}, 13104,
       13105, 13185, 1, 1},
      {L"Miller Formless", {0, 13372, true}, L"pzGPS", {1, 2, 6, 6}, {4.0, 0.5, 2.0, 2.5, 0, 0.5, 0, 2.5}, 13100,
       13102, 13186, 0, 0},
      {L"Gomaco G+", {2, 13109, true}, L"pzGPS+GPS", {1, 1, 5, 5}, {3.0, -3.0, 3.0, -0.5, 0, -3.0, 0, -0.5}, 13104,
       13105, 13185, 1, 1},
      {L"VAra", {2, 13083, false}, L"pzGPS", {1, 1, 5, 0}, {4.0, -3.0, 2.0, -0.5, 0, -3.0, 0, 0}, 13081, 13080, 13185,
       1, 1},
      {L"Wirtgen", {2, 13094, true}, L"TotalStation+GPS", {1, 1, 5, 5}, {4.0, 0.5, 2.0, 2.5, 0, 0.5, 0, 2.5}, 13090,
       13089, 13185, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << Narrow(c.control) << " " << c.configuration.picture << " "
                                    << Narrow(c.sensor));
    // Cleared for each row, then set again before the options page is made, so no row sees the
    // controller of the one before.
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_controlType = c.control;
    CRigvanePage::m_positionInput = L"Generic";
    std::unique_ptr<CMachineOptionsDlg> options(curber.GetOptionsPage(c.sensor, SMP_MOLD));
    auto* page = static_cast<CCurberOptionsDlg*>(options.get());
    // The one configuration of the page is the current one.
    page->ClearConfigurations();
    // Picture comes before side here, while the structure holds side first. Swapped arguments
    // would still compile, as both are plain numbers.
    page->AddConfiguration(c.control, c.configuration.picture, c.configuration.side, c.configuration.fourTrack);
    ListedPages listed;
    curber.GetSetupPages(listed.pages, c.sensor, SMP_MOLD, options.get());
    auto* track = Find<CPaverTrackDlg>(listed.pages);
    // The mold side's receiver page is the first (a GPS curber's is named for both sides).
    auto* mold = Find<CGPSImplementDlg>(listed.pages);
    // Looked up by name, because a search without one would return the mold's page again.
    auto* body = Find<CGPSImplementDlg>(listed.pages, L"Body");
    auto* moldPage = Find<CCurberMoldDlg>(listed.pages);
    ASSERT_TRUE(track && mold && body && moldPage);
    // The track page shows the configuration's own picture; the receiver and mold pages have
    // theirs chosen for them.
    EXPECT_EQ(track->m_bitmapId, c.configuration.picture);
    EXPECT_EQ(track->TrackLayout(), c.layout);
    EXPECT_EQ(track->DefaultDimensions(), c.dimensions);
    EXPECT_EQ(mold->m_bitmapID, c.moldPicture);
    EXPECT_EQ(body->m_bitmapID, c.bodyPicture);
    EXPECT_EQ(moldPage->m_bitmapId, c.moldPagePicture);
    EXPECT_EQ(mold->m_insideSign, c.moldSide);
    EXPECT_EQ(body->m_insideSign, c.bodySide);
    // Every picture the pages show is drawn (the Power Curber 7700's receiver pages show the
    // pavers' grey receiver pictures).
    for (UINT picture : {track->m_bitmapId, moldPage->m_bitmapId, mold->m_bitmapID, body->m_bitmapID})
      EXPECT_TRUE(rigvanetest::LibraryPictureShown(picture)) << picture;
  }
}

// Every picture a receiver page of any configuration can show, with a total station or a receiver
// on the mold and with a receiver or a local sensor on the body, is one of the library's bitmaps:
// four of their own for each configuration, but for the VAra family's four-track configurations,
// which share theirs with the formless machine's.
TEST_F(CurberPages, EveryConfigurationsReceiverPicturesAreDrawn)
{
  const struct {
    const wchar_t* control;
    CurberConfiguration configuration;
  } configurations[] = {
      {L"VAra", {0, 13082, false}},         {L"VAra", {2, 13083, false}},
      {L"VAra", {0, 13108, true}},          {L"VAra", {1, 13107, true}},
      {L"VAra", {2, 13109, true}},          {L"Wirtgen", {0, 13093, true}},
      {L"Wirtgen", {1, 13114, true}},       {L"Wirtgen SP", {2, 13094, true}},
      {L"Power Curber", {0, 13276, false}}, {L"Power Curber", {2, 13277, false}},
      {L"Miller Formless", {0, 13372, true}}, {L"Miller Formless", {2, 13373, true}},
  };
  // Collects the pictures across the configurations, while the set inside the loop holds those of
  // one. Being sets, both count a repeated picture once.
  std::set<UINT> all;
  for (const auto& c : configurations) {
    SCOPED_TRACE(testing::Message() << Narrow(c.control) << " " << c.configuration.picture);
    std::set<UINT> own;
    // A total station on both sides, then a receiver on both.
    for (const wchar_t* sensor : {L"TotalStation", L"GPS"}) {
      SCOPED_TRACE(Narrow(sensor));
      // Reset for each sensor as well, so the GPS pass does not start from state the total station
      // pass left behind.
      CRigvanePage::ResetSharedState();
      CRigvanePage::m_controlType = c.control;
      std::unique_ptr<CMachineOptionsDlg> options(curber.GetOptionsPage(sensor, SMP_MOLD));
      auto* page = static_cast<CCurberOptionsDlg*>(options.get());
      page->ClearConfigurations();
      // With the page's own list cleared, this entry is the only one left, so the pictures found
      // belong to the configuration being tried.
      page->AddConfiguration(c.control, c.configuration.picture, c.configuration.side, c.configuration.fourTrack);
      ListedPages listed;
      curber.GetSetupPages(listed.pages, sensor, SMP_MOLD, options.get());
      auto* mold = Find<CGPSImplementDlg>(listed.pages);
      auto* body = Find<CGPSImplementDlg>(listed.pages, L"Body");
      ASSERT_TRUE(mold && body);
      // Two pages for each of two sensors make four pictures per configuration.
      for (const UINT picture : {mold->m_bitmapID, body->m_bitmapID}) {
        EXPECT_TRUE(rigvanetest::LibraryPictureShown(picture));
        own.insert(picture);
      }
    }
    // The set reaches four only if the pictures all differ, so a sensor change that left a page's
    // picture as it was would show up here.
    EXPECT_EQ(own.size(), 4u) << "a station and a receiver on the mold, a receiver and a local sensor on the body";
    all.insert(own.begin(), own.end());
  }
  // Twelve configurations with four pictures each make 48. Eight of these are repeats, so 40
  // different ones remain.
  EXPECT_EQ(all.size(), 40u);
}

} // namespace curber_pages_test
