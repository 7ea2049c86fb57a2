// The dump truck's cab menu: the material entry with the site's materials and the Load or Dump
// command, against a site client whose material list the test fills.
#include "rigvane/haul/DumpTruck.h"

#include "dovrel/sensor/MenuTree.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/views/SensorButtonList.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteLists.h"

#include <gtest/gtest.h>

#include <memory>

namespace dumptruck_menus_test {

// A material list a test fills by hand, as the site server's list would.
class FilledMaterials : public qelv_vesk::CVeskMaterials {
public:
  using qelv_vesk::CVeskCollection::AddUpdate;
};

// A truck given a sensor-button list (which it then owns) and read back.
class ButtonProbeTruck : public CDumpTruck {
public:
  using CDumpTruck::CDumpTruck;
  // The list must come from new and must not be deleted by the test. A pointer the test keeps to
  // it is good only while the truck lives.
  void SetButtonList(CSensorButtonList* list) { m_sensorButtonList = list; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
  unsigned CurrentCombination() const { return m_currentCombination; }
};

// The truck is built from a file in memory and gets no connected sensor, and a site client exists
// only where a test calls SiteWithMaterials. The tests therefore choose between a truck with a
// site and one without.
class DumpTruckMenus : public ::testing::Test {
protected:
  void SetUp() override
  {
    rigvanetest::MachineFileSpec spec;
    spec.header.Name = L"Truck 5";
    spec.header.Type = CDumpTruck::StaticIdentifier();
    m_file = rigvanetest::MakeMachineFile(spec);
    truck = std::make_unique<CDumpTruck>(L"Truck 5", *m_file);
    truck->UpdateParametersFromXML(*m_file);
  }
  void TearDown() override
  {
    // The truck goes first, while the client it may use still exists. The client is a single
    // shared instance, so one left behind would give its materials to the next test, and the test
    // without a site client relies on there being none.
    truck.reset();
    CSiteMachineClient::DestroyInstance();
  }
  CSiteMachineClient& SiteWithMaterials(std::initializer_list<const wchar_t*> names)
  {
    CSiteMachineClient::CreateInstance();
    CSiteMachineClient* client = CSiteMachineClient::Instance();
    FilledMaterials filled;
    // Ids start at 10 so that they differ from the positions in the list: sand gets id 12 but is
    // the third name. A menu that worked from ids instead of positions would show up in the
    // command numbers.
    std::uint32_t id = 10;
    for (const wchar_t* name : names) {
      const qelv_vesk::CVeskMaterial material(id++, name);
      filled.AddUpdate(&material);
    }
    // Held until the function returns, so the whole list is replaced under the client's lists
    // lock.
    qelv_vesk::CVeskListsLock lock(client);
    *client->Materials() = filled;
    return *client;
  }

  std::unique_ptr<CXMLMachineFile> m_file;
  std::unique_ptr<CDumpTruck> truck;
};

TEST_F(DumpTruckMenus, FiveMaterialsGiveSixChildrenAndBasePlusFourSelectsTheThird)
{
  CSiteMachineClient& site = SiteWithMaterials({L"clay", L"gravel", L"sand", L"rock", L"topsoil"});
  std::vector<MenuTree> menus;
  // From base 500 the commands run: 500 Load or Dump, 501 no material, 502 to 506 the five
  // materials. The return value is the first number left free, 500 + 2 + 5 = 507.
  const int next = truck->GetControlMenuIDs(500, menus);
  EXPECT_EQ(next, 507);
  ASSERT_EQ(menus.size(), 2u);
  const MenuTree& material = menus[0];
  EXPECT_EQ(material.commandId, 501u);
  EXPECT_EQ(material.bitmapId, 13235u);
  ASSERT_EQ(material.children.size(), 6u);
  EXPECT_TRUE(material.children[0].ticked) << "no material yet";
  // The first child shares command 501 with its parent entry, and the materials follow on from
  // 502.
  for (UINT i = 0; i < 6; ++i)
    EXPECT_EQ(material.children[i].commandId, i == 0 ? 501u : 501u + i) << i;
  EXPECT_EQ(material.children[3].text, CString(L"sand"));
  EXPECT_EQ(menus[1].commandId, 500u);
  EXPECT_EQ(menus[1].text, CString(L"Load"));

  unsigned result = 0;
  // 504 - 502 = 2 is the zero-based place of sand in the list. Its child index is 3, because the
  // entry for no material comes first.
  EXPECT_TRUE(truck->MenuRequest(504, nullptr, nullptr, 0, result));
  EXPECT_EQ(site.MachineMaterial(), CString(L"sand"));
  // Emptied so that index 0 is the entry built after the selection and not the one from the first
  // call.
  menus.clear();
  truck->GetControlMenuIDs(500, menus);
  EXPECT_EQ(menus[0].text, CString(L"sand"));
  EXPECT_TRUE(menus[0].children[3].ticked);
  EXPECT_FALSE(menus[0].children[0].ticked);

  // 507 is the number handed back as free, so it may belong to whoever numbers their commands
  // next. The truck must refuse it and leave the material alone.
  EXPECT_FALSE(truck->MenuRequest(507, nullptr, nullptr, 0, result)) << "past the list";
  EXPECT_EQ(site.MachineMaterial(), CString(L"sand"));
  EXPECT_TRUE(truck->MenuRequest(501, nullptr, nullptr, 0, result));
  EXPECT_EQ(site.MachineMaterial(), CString());
}

TEST_F(DumpTruckMenus, WithoutASiteClientOnlyTheNoMaterialEntryAndNoMaterialChange)
{
  std::vector<MenuTree> menus;
  // With no materials only 800 and 801 are taken, hence 802.
  EXPECT_EQ(truck->GetControlMenuIDs(800, menus), 802);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].children.size(), 1u);
  unsigned result = 0;
  // The same command that clears the material when there is a site is refused here, since there is
  // no client to hold one.
  EXPECT_FALSE(truck->MenuRequest(801, nullptr, nullptr, 0, result));
  EXPECT_FALSE(truck->MenuRequest(803, nullptr, nullptr, 0, result));
  // The Load command is the truck's even when the duplicate rule records nothing (no sensor
  // connected).
  EXPECT_TRUE(truck->MenuRequest(800, nullptr, nullptr, 0, result));
  EXPECT_FALSE(truck->IsLoaded());
  EXPECT_EQ(truck->DefaultPOIName().poiName, CString(L"Primary"));
  EXPECT_EQ(truck->DefaultPOIName().implementName, CString());
}

TEST_F(DumpTruckMenus, TheOnlyButtonCombinationIsTheCabReceiversElevation)
{
  ButtonProbeTruck probe(L"Truck 5", *m_file);
  std::vector<unsigned> pair{501, 502};
  // The pair given at construction must be gone after PopulateSensorButtonList, which the check
  // for a single combination shows.
  auto* list = new CSensorButtonList(nullptr, pair);
  probe.SetButtonList(list);
  probe.PopulateSensorButtonList();
  std::vector<unsigned> ids;
  list->Combinations(ids);
  EXPECT_EQ(ids, std::vector<unsigned>{13010u});
  EXPECT_EQ(probe.DefaultCombination(), 13010u);
  EXPECT_EQ(probe.CurrentCombination(), 13010u);
  EXPECT_EQ(list->DefaultCombination(), 13010u);
  unsigned id = 13010;
  std::vector<SensorButtonID> buttons;
  list->GetButtonList(id, buttons);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].identifier, CString(L"Cab"));
  EXPECT_TRUE(buttons[0].is3D);
}

TEST_F(DumpTruckMenus, TheCabMenuFontIsTheControlSetsMenuFace)
{
  // The font starts with another face, so a call that reported success but left it unchanged would
  // fail the comparison at the end.
  CFont font;
  font.CreatePointFont(90, L"Old Face");
  ASSERT_TRUE(truck->GetControlMenuFont(font));
  LOGFONT logFont{};
  ASSERT_NE(font.GetLogFont(&logFont), 0);
  EXPECT_EQ(CString(logFont.lfFaceName), CString(_V21MenuFont())) << "the old font was replaced";
}

} // namespace dumptruck_menus_test
