// The wheel loader's cab menus: the control menu's ids (the bucket's own id left to it, the edge
// points and the buckets after the sensors' and controllers' items), choosing a bucket or an edge
// point (saved at once), and the context items of the views (focus keypad, focus on the bucket,
// the bucket's name in the section's text areas).
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"

#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/tests/support/MetreUnits.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace wheelloader_menus_test {

using namespace loadertest;

// A controller that adds `count` items from the id it is given.
class ItemsController : public CControlInterface {
public:
  explicit ItemsController(int count) : m_count(count) {}
  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Items"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}
  int GetControlMenuIDs(int first, std::vector<MenuTree>& menus) override
  {
    for (int i = 0; i < m_count; ++i)
      menus.push_back(MenuEntry(first + i, L"Controller item"));
    return first + m_count;
  }

private:
  int m_count;
};

class LoaderWithController : public OwningLoader {
public:
  using OwningLoader::OwningLoader;
  void AddController(CControlInterface* controller) { m_controlInterfaces.push_back(controller); }
  void RemoveController(CControlInterface* controller) { std::erase(m_controlInterfaces, controller); }
  int SteerIndicationId() const { return m_steerIndicationId; }
  int LightBarsId() const { return m_lightBarsId; }
};

using rigvanetest::MetreUnits;

// No current alignment in the site's project while a test runs.
class NoAlignment {
public:
  NoAlignment()
  {
    if (CQJ3File* project = Project()) {
      m_before = project->CurrentAlignmentIndex();
      project->SetCurrentAlignmentIndex(0xFFFF);
    }
  }
  ~NoAlignment()
  {
    if (CQJ3File* project = Project())
      project->SetCurrentAlignmentIndex(m_before);
  }
  NoAlignment(const NoAlignment&) = delete;
  NoAlignment& operator=(const NoAlignment&) = delete;

private:
  static CQJ3File* Project()
  {
    CSiteParameters* site = CSiteParameters::Instance();
    return site ? site->m_pProject : nullptr;
  }
  std::uint16_t m_before = 0xFFFF;
};

// A distance as the user's unit shows it.
CString Formatted(double metres, int decimals)
{
  wchar_t buffer[65] = {};
  CQuantityUnits::Instance()->FormatHDistance(metres, decimals, buffer, 65);
  return buffer;
}

std::vector<XMLWheelLoaderBucket> Buckets(int count)
{
  std::vector<XMLWheelLoaderBucket> buckets;
  for (int i = 0; i < count; ++i) {
    CString name;
    name.Format(L"Bucket %d", i + 1);
    buckets.push_back(Bucket(name, 1.0 + 0.1 * i, 2.0 + 0.5 * i));
  }
  return buckets;
}

// A loader saved once to a file of its own folder, so that the menus' saves reach the file.
struct SavedLoader {
  explicit SavedLoader(std::vector<XMLWheelLoaderBucket> buckets, const wchar_t* current = L"",
                       XMLWheelLoader record = {})
      : folder("wheelloader-menus")
  {
    record.DO1Used = true;
    record.Buckets = std::move(buckets);
    record.CurrentBucket = current;
    LoaderFileSpec spec;
    spec.record = record;
    spec.implement = true;
    loader = std::make_unique<LoaderWithController>(LoaderFile(spec));
    path = CString((folder.Path() / "Loader.mx3").string().c_str());
    EXPECT_TRUE(loader->SaveXML(path, false));
  }
  XMLWheelLoader Saved()
  {
    CXMLMachineFile file;
    EXPECT_TRUE(file.ReadFromFile(path));
    XMLMachine header;
    header.Name = kLoaderName;
    EXPECT_TRUE(file.ExtractHeader(header, true));
    XMLWheelLoader record;
    EXPECT_TRUE(file.ExtractRecord(record, 0));
    return record;
  }
  testsupport::TempFolder folder;
  CString path;
  std::unique_ptr<LoaderWithController> loader;
};

const MenuTree* Find(const std::vector<MenuTree>& menus, const CString& text)
{
  for (const MenuTree& item : menus)
    if (item.text == text)
      return &item;
  return nullptr;
}

TEST(WheelLoaderMenus, TheControlMenuHandsOutTheEdgePointsAndBucketsAfterEveryOtherItem)
{
  NoAlignment none;
  struct Case {
    int buckets;
    int controllerItems;
  };
  const Case cases[] = {{0, 0}, {3, 0}, {3, 2}, {1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buckets << " buckets, controller items " << c.controllerItems);
    SavedLoader s(Buckets(c.buckets), L"Bucket 2");
    ItemsController controller(c.controllerItems);
    s.loader->AddController(&controller);
    std::vector<MenuTree> menus;
    const int first = 500;
    const int next = s.loader->GetControlMenuIDs(first, menus);
    s.loader->RemoveController(&controller);
    // The bucket keeps the first id for its own dialog: "Lightbars..." (no alignment, no steer
    // indication) takes the next one.
    EXPECT_EQ(s.loader->SteerIndicationId(), 0);
    EXPECT_EQ(Find(menus, L"Steer indication..."), nullptr);
    ASSERT_NE(Find(menus, L"Lightbars..."), nullptr);
    EXPECT_EQ(Find(menus, L"Lightbars...")->commandId, static_cast<UINT>(first + 1));
    EXPECT_EQ(s.loader->LightBarsId(), first + 1);
    const int c0 = static_cast<int>(s.loader->ElevationMenuBase());
    // The position sensor's and the controller's items lie before c and never reach it.
    std::vector<UINT> ids;
    std::function<void(const std::vector<MenuTree>&)> collect = [&](const std::vector<MenuTree>& items) {
      for (const MenuTree& item : items) {
        if (item.commandId != 0)
          ids.push_back(item.commandId);
        collect(item.children);
      }
    };
    collect(menus);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id handed out twice";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), static_cast<UINT>(first)), 0);
    int controllerIds = 0;
    for (const MenuTree& item : menus)
      if (item.text == L"Controller item") {
        ++controllerIds;
        EXPECT_LT(static_cast<int>(item.commandId), c0);
      }
    EXPECT_EQ(controllerIds, c.controllerItems);

    const MenuTree* reference = Find(menus, L"Elev. Reference");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->bitmapId, 13165u);
    ASSERT_EQ(reference->children.size(), 3u);
    const wchar_t* edges[] = {L"Left Edge", L"Middle", L"Right Edge"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(reference->children[i].text, CString(edges[i]));
      EXPECT_EQ(reference->children[i].commandId, static_cast<UINT>(c0 + i));
    }
    // The bucket starts with its middle as the primary point.
    EXPECT_TRUE(reference->children[1].ticked);

    const MenuTree* attachments = Find(menus, L"Attachment");
    if (c.buckets == 0) {
      EXPECT_EQ(attachments, nullptr);
      EXPECT_EQ(next, c0 + 3);
      continue;
    }
    ASSERT_NE(attachments, nullptr);
    EXPECT_EQ(attachments->bitmapId, 13033u);
    ASSERT_EQ(attachments->children.size(), static_cast<size_t>(c.buckets));
    for (int i = 0; i < c.buckets; ++i) {
      EXPECT_EQ(attachments->children[i].commandId, static_cast<UINT>(c0 + 7 + i));
      EXPECT_EQ(attachments->children[i].ticked, attachments->children[i].text == L"Bucket 2");
    }
    EXPECT_EQ(next, c0 + 7 + c.buckets);
  }
}

TEST(WheelLoaderMenus, ChoosingABucketOrAnEdgePointTakesEffectAndIsSaved)
{
  NoAlignment none;
  SavedLoader s(Buckets(3), L"Bucket 1");
  std::vector<MenuTree> menus;
  s.loader->GetControlMenuIDs(500, menus);
  const unsigned c = s.loader->ElevationMenuBase();
  CWnd* dialog = nullptr;
  unsigned result = 0;
  bool save = false;

  ASSERT_TRUE(s.loader->MenuRequest(c + 8, &dialog, nullptr, 0, result));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_EQ(s.loader->LoaderRecord().CurrentBucket, CString(L"Bucket 2"));
  EXPECT_DOUBLE_EQ(s.loader->Bucket()->Width(), 2.5);
  EXPECT_EQ(s.Saved().CurrentBucket, CString(L"Bucket 2"));
  EXPECT_TRUE(s.loader->EndMenuRequest(c + 8, 1, save));

  struct Edge {
    unsigned offset;
    const wchar_t* primary;
  };
  const Edge edges[] = {{0, CImplement::kLeft}, {2, CImplement::kRight}, {1, CImplement::kMiddle}};
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.offset);
    ASSERT_TRUE(s.loader->MenuRequest(c + e.offset, &dialog, nullptr, 0, result));
    EXPECT_EQ(s.loader->Bucket()->GetPrimaryPOIName(), CString(e.primary));
    EXPECT_TRUE(s.loader->EndMenuRequest(c + e.offset, 1, save));
    // Saved as the header's elevation point and read back.
    CXMLMachineFile file;
    ASSERT_TRUE(file.ReadFromFile(s.path));
    XMLMachine header;
    header.Name = kLoaderName;
    ASSERT_TRUE(file.ExtractHeader(header, true));
    EXPECT_EQ(header.ElevationPOI, CString(e.primary));
  }
  // The ids between the edge points and the buckets, and those past the last bucket, are no one's.
  for (unsigned id : {c + 3, c + 6, c + 10}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(s.loader->MenuRequest(id, &dialog, nullptr, 0, result));
    EXPECT_FALSE(s.loader->EndMenuRequest(id, 1, save));
  }
}

TEST(WheelLoaderMenus, EachContextSourceOffersItsFocusOrBucketNameItems)
{
  MetreUnits metres;
  struct Case {
    int source;
    int added; // items after the machine's
    int next;  // the result less g
  };
  const Case cases[] = {{0, 1, 3}, {2, 1, 3}, {3, 2, 2}, {5, 2, 2}, {6, 2, 2}, {8, 2, 2}, {12, 2, 2},
                        {9, 0, 1}, {10, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    XMLWheelLoader record;
    record.PlanViewFocusDistFromBoomPivot = 4.25;
    SavedLoader s({}, L"", record);
    std::vector<MenuTree> plain;
    const int g0 = s.loader->CMachine::GetContextMenuIDs(static_cast<ContextSource>(c.source), 300, plain);
    std::vector<MenuTree> menus;
    const int next = s.loader->GetContextMenuIDs(static_cast<ContextSource>(c.source), 300, menus);
    const unsigned g = s.loader->ContextMenuBase();
    EXPECT_EQ(static_cast<int>(g), g0);
    EXPECT_EQ(s.loader->ElevationMenuBase(), 0u);
    EXPECT_EQ(next, g0 + c.next);
    ASSERT_EQ(menus.size(), plain.size() + c.added);
    if (c.added == 1) {
      EXPECT_EQ(menus.back().text, CString(L"Attachment name"));
      EXPECT_EQ(menus.back().commandId, g + 2);
      EXPECT_FALSE(menus.back().ticked);
    } else if (c.added == 2) {
      const bool plan = c.source >= 6;
      const MenuTree& body = menus[menus.size() - 2];
      // The plan focus is set (4.25 m), the profile one not (0 shown, unchecked).
      EXPECT_EQ(body.text, L"Focus body (" + Formatted(plan ? 4.25 : 0.0, 1) + L")");
      EXPECT_EQ(body.commandId, g);
      EXPECT_EQ(body.ticked, plan);
      EXPECT_EQ(menus.back().text, CString(L"Focus Attachment"));
      EXPECT_EQ(menus.back().commandId, g + 1);
      EXPECT_EQ(menus.back().ticked, !plan);
    }
  }
}

TEST(WheelLoaderMenus, TheAttachmentNameItemFlipsItsAreasSwitchAndSaves)
{
  SavedLoader s({});
  for (bool expected : {true, false}) {
    SCOPED_TRACE(expected);
    std::vector<MenuTree> menus;
    s.loader->GetContextMenuIDs(static_cast<ContextSource>(1), 300, menus);
    EXPECT_EQ(menus.back().ticked, !expected);
    const unsigned g = s.loader->ContextMenuBase();
    CWnd* dialog = nullptr;
    unsigned result = 0;
    s.loader->ViewLayoutChangedAfterRequest();
    ASSERT_TRUE(s.loader->MenuRequest(g + 2, &dialog, nullptr, 0, result));
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ((*s.loader->GetContextMenuFlags(static_cast<ContextSource>(1)) & CWheelLoader::kAttachmentNameBit) != 0,
              expected);
    EXPECT_EQ((*s.loader->GetContextMenuFlags(static_cast<ContextSource>(0)) & CWheelLoader::kAttachmentNameBit), 0u);
    EXPECT_TRUE(s.loader->ViewLayoutChangedAfterRequest());
  }
}

TEST(WheelLoaderMenus, TheFocusKeypadStoresTheUsersDistanceAndFocusAttachmentClearsOnlyItsView)
{
  MetreUnits metres;
  XMLWheelLoader record;
  record.ProfileViewFocusDistFromBoomPivot = 3.0;
  SavedLoader s({}, L"", record);
  CWnd* dialog = nullptr;
  unsigned result = 0;
  bool save = false;

  std::vector<MenuTree> menus;
  s.loader->GetContextMenuIDs(static_cast<ContextSource>(7), 300, menus);
  unsigned g = s.loader->ContextMenuBase();
  ASSERT_TRUE(s.loader->MenuRequest(g, &dialog, nullptr, 0, result));
  ASSERT_NE(s.loader->FocusKeypad(), nullptr);
  EXPECT_EQ(dialog, s.loader->FocusKeypad());
  EXPECT_EQ(s.loader->FocusKeypad()->m_text, Formatted(0.0, 3));
  // Cancelled: nothing stored, the keypad gone.
  s.loader->FocusKeypad()->m_text = L"9.0";
  EXPECT_TRUE(s.loader->EndMenuRequest(g, 2, save));
  EXPECT_EQ(s.loader->FocusKeypad(), nullptr);
  EXPECT_EQ(s.loader->LoaderRecord().PlanViewFocusDistFromBoomPivot, XML_NULL_DOUBLE);

  struct Typed {
    const wchar_t* text;
    double metres;
  };
  // The longest leading number; none reads as 0.
  const Typed typed[] = {{L"12.5", 12.5}, {L"7.25m", 7.25}, {L"abc", 0.0}};
  for (const Typed& t : typed) {
    SCOPED_TRACE(CStringA(t.text).GetString());
    ASSERT_TRUE(s.loader->MenuRequest(g, &dialog, nullptr, 0, result));
    s.loader->FocusKeypad()->m_text = t.text;
    EXPECT_TRUE(s.loader->EndMenuRequest(g, 1, save));
    EXPECT_EQ(s.loader->FocusKeypad(), nullptr);
    EXPECT_DOUBLE_EQ(s.loader->LoaderRecord().PlanViewFocusDistFromBoomPivot, t.metres);
    EXPECT_DOUBLE_EQ(s.Saved().PlanViewFocusDistFromBoomPivot, t.metres);
  }
  // Shown again, checked, in the user's unit.
  ASSERT_TRUE(s.loader->MenuRequest(g, &dialog, nullptr, 0, result));
  s.loader->FocusKeypad()->m_text = L"6.5";
  EXPECT_TRUE(s.loader->EndMenuRequest(g, 1, save));
  menus.clear();
  s.loader->GetContextMenuIDs(static_cast<ContextSource>(7), 300, menus);
  g = s.loader->ContextMenuBase();
  EXPECT_EQ(menus[menus.size() - 2].text, L"Focus body (" + Formatted(6.5, 1) + L")");
  EXPECT_TRUE(menus[menus.size() - 2].ticked);
  ASSERT_TRUE(s.loader->MenuRequest(g, &dialog, nullptr, 0, result));
  EXPECT_EQ(s.loader->FocusKeypad()->m_text, Formatted(6.5, 3));
  // A second request before the first ended replaces the keypad.
  ASSERT_TRUE(s.loader->MenuRequest(g, &dialog, nullptr, 0, result));
  EXPECT_EQ(dialog, s.loader->FocusKeypad());
  EXPECT_TRUE(s.loader->EndMenuRequest(g, 2, save));

  // "Focus Attachment" on a plan area clears the plan focus alone, and is saved.
  ASSERT_TRUE(s.loader->MenuRequest(g + 1, &dialog, nullptr, 0, result));
  EXPECT_TRUE(s.loader->EndMenuRequest(g + 1, 1, save));
  EXPECT_EQ(s.loader->LoaderRecord().PlanViewFocusDistFromBoomPivot, XML_NULL_DOUBLE);
  EXPECT_DOUBLE_EQ(s.loader->LoaderRecord().ProfileViewFocusDistFromBoomPivot, 3.0);
  EXPECT_EQ(s.Saved().PlanViewFocusDistFromBoomPivot, XML_NULL_DOUBLE);
  EXPECT_DOUBLE_EQ(s.Saved().ProfileViewFocusDistFromBoomPivot, 3.0);
}

// A typed text the C library reads as a number that is not finite ("nan", "inf", "1e400") has no
// distance in it: it reads as a text without a number, not as a focus at NaN or infinity, which
// the views would centre on and the file would keep.
TEST(WheelLoaderMenus, TheFocusKeypadReadsATextOfNoFiniteNumberAsNone)
{
  MetreUnits metres;
  XMLWheelLoader record;
  record.PlanViewFocusDistFromBoomPivot = 4.25;
  SavedLoader s({}, L"", record);
  CWnd* dialog = nullptr;
  unsigned result = 0;
  bool save = false;
  std::vector<MenuTree> menus;
  s.loader->GetContextMenuIDs(static_cast<ContextSource>(7), 300, menus);
  const unsigned g = s.loader->ContextMenuBase();
  for (const wchar_t* text : {L"nan", L"inf", L"-infinity", L"1e400"}) {
    SCOPED_TRACE(CStringA(text).GetString());
    ASSERT_TRUE(s.loader->MenuRequest(g, &dialog, nullptr, 0, result));
    s.loader->FocusKeypad()->m_text = text;
    EXPECT_TRUE(s.loader->EndMenuRequest(g, 1, save));
    EXPECT_EQ(s.loader->LoaderRecord().PlanViewFocusDistFromBoomPivot, 0.0);
    EXPECT_EQ(s.Saved().PlanViewFocusDistFromBoomPivot, 0.0);
  }
}

} // namespace wheelloader_menus_test
