// The sensor configuration updater: which driver factory serves each sensor name, the list of
// inclinometers it offers, the record a chosen factory writes, and the picker combo it fills
// (roles of a node in use from the setup wizard's placement registry).
#include "rigvane/dozers/SensorConfigUpdater.h"

#include "pemrin/ComboBox.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/Afx.h"
#include "rigvane/setup/RigvanePage.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Ties the two fakes together: FakeFactory writes this marker into a record, and FakeEnumerator
// rebuilds a factory only for records that carry it.
constexpr const wchar_t* kFakeFactoryType = L"test:fake";

// Two role labels of the library's string table.
constexpr UINT kBladeLabel = 13140; // "Blade"
// The picker test uses these ids twice, to load the label text and as the role key of a placement.
// It also takes the id after this one as a second role.
constexpr UINT kBodyLabel = 13910;  // "Body"

// A driver factory that writes its node id, its own type and one configuration item.
class FakeFactory : public mc::InclinometerFactory {
public:
  FakeFactory(int nodeId, std::string name) : m_nodeId(nodeId), m_name(std::move(name)) {}
  int GetNodeID() const override { return m_nodeId; }
  std::string GetDisplayName() const override { return m_name; }
  // Overwrites five fields and leaves the others, such as MountedOn and FilterLevel, as the caller
  // had them. Config is cleared first, so after a write it holds the single item "written_by".
  void WriteConfig(const std::string& name, XMLInclinometer& record) override
  {
    record.Name = platform::FromUtf8(name);
    record.FactoryType = kFakeFactoryType;
    record.Type = platform::FromUtf8(m_name);
    record.NodeID = static_cast<DWORD>(m_nodeId);
    record.Config.clear();
    record.Config[L"written_by"] = platform::FromUtf8(m_name);
  }
  void AddToDeployment(const std::string&, mc::DeploymentSpecification&) override {}

private:
  int m_nodeId;
  std::string m_name;
};

// A source with a fixed list of candidates; it recognises the records a fake factory wrote and
// rebuilds their factory ("Saved <node>"). Tells when it is deleted.
class FakeEnumerator : public mc::InclinometerEnumerator {
public:
  // When given, `deleted` must outlive the enumerator, because the destructor writes through it.
  FakeEnumerator(std::vector<mc::InclinometerFactoryPtr> candidates, bool* deleted = nullptr)
      : m_candidates(std::move(candidates)), m_deleted(deleted)
  {
  }
  ~FakeEnumerator() override
  {
    if (m_deleted)
      *m_deleted = true;
  }
  using mc::InclinometerEnumerator::AvailableInclinometers;
  // This override would hide the base's other overloads of the same name; the using-declaration
  // above keeps them callable.
  mc::InclinometerFactoryList AvailableInclinometers() override { return {m_candidates}; }
  // Makes a new factory on each call, so tests compare node ids or names here rather than
  // pointers. The "Saved" prefix shows whether a factory was rebuilt from a record or came from
  // the candidate list.
  mc::InclinometerFactoryPtr FactoryFromConfig(const XMLInclinometer& record) override
  {
    if (record.FactoryType != kFakeFactoryType)
      return nullptr;
    return boost::make_shared<FakeFactory>(static_cast<int>(record.NodeID),
                                           "Saved " + std::to_string(record.NodeID));
  }

private:
  std::vector<mc::InclinometerFactoryPtr> m_candidates;
  bool* m_deleted;
};

// Fills more fields than a reset touches, so a comparison of whole records also shows what was
// left alone. The connection item says node 5 whatever `nodeId` is; records made for different
// nodes under one name differ only in NodeID.
XMLInclinometer Configured(DWORD nodeId, const wchar_t* name = L"blade_attitude")
{
  XMLInclinometer record;
  record.MountedOn = L"Blade";
  record.Name = name;
  record.Type = L"kelvrun";
  record.FactoryType = kFakeFactoryType;
  record.NodeID = nodeId;
  record.FilterLevel = 3.0;
  record.Config[L"connection"] = L"{\"node_id\": 5}";
  return record;
}

mc::InclinometerFactoryPtr Candidate(int nodeId, const char* name)
{
  return boost::make_shared<FakeFactory>(nodeId, name);
}

std::unique_ptr<mc::SensorConfigUpdater> Updater(std::vector<mc::InclinometerFactoryPtr> candidates = {})
{
  // The updater takes ownership of the raw enumerator pointer, so nothing here deletes it.
  return std::make_unique<mc::SensorConfigUpdater>(nullptr, new FakeEnumerator(std::move(candidates)));
}

} // namespace

TEST(SensorConfigurationUpdater, OwnsItsEnumeratorAndKeepsTheManager)
{
  bool deleted = false;
  auto* manager = reinterpret_cast<mc::DeploymentManager*>(0x1000); // only stored, never used
  {
    // The inner block ends the updater's life while `deleted` is still in scope, so the flag can
    // be checked on both sides of the destruction.
    mc::SensorConfigUpdater updater(manager, new FakeEnumerator({}, &deleted));
    EXPECT_EQ(updater.Manager(), manager);
    EXPECT_TRUE(updater.Available().items.empty());
    EXPECT_TRUE(updater.Records().empty());
    EXPECT_FALSE(deleted);
  }
  EXPECT_TRUE(deleted);
}

TEST(SensorConfigurationUpdater, AddingANameAgainKeepsBothRecordsButOnlyTheLastFactory)
{
  auto updater = Updater();
  updater->AddSensor("blade_attitude", Configured(5));
  // Same name, different node: the record is appended after the first, while the factory for node
  // 5 gives way to the one for node 9.
  updater->AddSensor("blade_attitude", Configured(9));
  updater->AddSensor("body", Configured(11, L"body"));

  ASSERT_EQ(updater->Records().size(), 3u);
  EXPECT_EQ(updater->Records()[0], Configured(5)) << "copies, in the order added";
  EXPECT_EQ(updater->Records()[1], Configured(9));
  ASSERT_NE(updater->FactoryOf("blade_attitude"), nullptr);
  EXPECT_EQ(updater->FactoryOf("blade_attitude")->GetNodeID(), 9);
  EXPECT_EQ(updater->FactoryOf("body")->GetNodeID(), 11);

  // A record no source recognises leaves the name without a factory.
  XMLInclinometer unknown = Configured(5);
  unknown.FactoryType = L"elsewhere";
  // "body" had the factory of node 11. The null from the enumerator replaces it rather than
  // leaving the old one in place, and the record is still kept as the fourth.
  updater->AddSensor("body", unknown);
  EXPECT_EQ(updater->FactoryOf("body"), nullptr);
  EXPECT_EQ(updater->Records().size(), 4u);
}

TEST(SensorConfigurationUpdater, ApplyConfigurationWritesTheChosenDriverOrResetsTheRecord)
{
  auto updater = Updater();
  updater->AddSensor("blade_attitude", Configured(5));

  // The factory of the name writes the record.
  XMLInclinometer written = Configured(77, L"old");
  // The record starts with node 77 and name "old", so the values checked below can only come from
  // the factory rebuilt for node 5.
  updater->ApplyConfiguration("blade_attitude", written);
  EXPECT_EQ(written.Name, L"blade_attitude");
  EXPECT_EQ(written.NodeID, 5u);
  EXPECT_EQ(written.Type, L"Saved 5");
  EXPECT_EQ(written.Config, (std::map<CString, CString>{{L"written_by", L"Saved 5"}}));

  // A name never added: type, configuration items and node id go; the rest stays.
  XMLInclinometer reset = Configured(77, L"old");
  updater->ApplyConfiguration("never_added", reset);
  // Built from the same input with three fields blanked, so the comparison also proves that Name
  // stays "old" and is not set to "never_added".
  XMLInclinometer expected = Configured(77, L"old");
  expected.Type.Empty();
  expected.Config.clear();
  expected.NodeID = 0;
  EXPECT_EQ(reset, expected);
}

TEST(SensorConfigurationUpdater, RefreshListsCandidatesAndConfiguredNodesAndSelectionIsByPosition)
{
  auto updater = Updater({Candidate(0, "?"), Candidate(12, "kelvrun 12"), Candidate(16, "kelvrund 16")});
  updater->AddSensor("blade_attitude", Configured(40)); // not among the candidates: stays selectable
  updater->AddSensor("body", Configured(12, L"body"));  // among them: listed once
  EXPECT_TRUE(updater->Available().items.empty()) << "nothing is listed before a refresh";

  updater->RefreshAvailable();
  std::vector<std::string> names;
  for (const auto& factory : updater->Available().items)
    names.push_back(factory->GetDisplayName());
  // Candidates come first in their own order, then configured nodes not yet listed. Node 12 is in
  // both, and the candidate's "kelvrun 12" stands in place of "Saved 12"; node 40 is appended.
  EXPECT_EQ(names, (std::vector<std::string>{"?", "kelvrun 12", "kelvrund 16", "Saved 40"}));

  updater->SelectFactory("blade_attitude", 2);
  EXPECT_EQ(updater->FactoryOf("blade_attitude"), updater->Available().items[2]);
  // Selecting for a name that was never added gives that name a factory.
  updater->SelectFactory("new_sensor", 0);
  EXPECT_EQ(updater->FactoryOf("new_sensor"), updater->Available().items[0]);

  // A position past the list changes nothing.
  updater->SelectFactory("blade_attitude", 4);
  EXPECT_EQ(updater->FactoryOf("blade_attitude"), updater->Available().items[2]);
  // The list has four entries, so positions 0 to 3 are valid. An invalid position must not give an
  // unknown name a factory either.
  updater->SelectFactory("missing", 99);
  EXPECT_EQ(updater->FactoryOf("missing"), nullptr);

  XMLInclinometer record;
  // The selection outranks the added record: node 16 from position 2 is written, not the
  // configured node 40.
  updater->ApplyConfiguration("blade_attitude", record);
  EXPECT_EQ(record.NodeID, 16u);
  EXPECT_EQ(record.Type, L"kelvrund 16");
}

class SensorPickerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Placements are static and outlive a test, so they are cleared before and after each one to
    // keep roles from leaking into the next.
    CRigvanePage::ClearSensorPlacements();
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0));
    // The combo is a child window, so the parent must exist first; destroying the parent in
    // TearDown destroys the combo's window too.
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 200, 200), &parent, 100));
  }
  void TearDown() override
  {
    CRigvanePage::ClearSensorPlacements();
    parent.DestroyWindow();
  }

  // Reads the combo back as pairs of text and item data, the data being the node id, so one
  // comparison covers order, text and ids.
  std::vector<std::pair<CString, DWORD>> Items()
  {
    std::vector<std::pair<CString, DWORD>> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      items.emplace_back(text, static_cast<DWORD>(combo.GetItemData(i)));
    }
    return items;
  }

  CWnd parent;
  VU21ComboBox combo;
};

TEST_F(SensorPickerTest, ItemsNameTheRolesOfANodeInUseAndTheGivenNodeIsSelected)
{
  CString blade, body;
  ASSERT_TRUE(blade.LoadString(kBladeLabel));
  ASSERT_TRUE(body.LoadString(kBodyLabel));
  CRigvanePage::SetSensorPlacement(kBladeLabel, 12);
  CRigvanePage::SetSensorPlacement(kBodyLabel, 16);
  CRigvanePage::SetSensorPlacement(kBodyLabel + 1, 16); // two roles on one node: "Multiple"

  auto updater = Updater({Candidate(0, "?"), Candidate(12, "kelvrun 12"), Candidate(16, "kelvrund 16"),
                          Candidate(20, "acs80 20")});
  updater->RefreshAvailable();
  combo.AddString(L"stale", 0, 99);

  struct Case {
    int nodeId;
    int selected;
  };
  // Node 55 is not in the list and falls back to position 0, the same position node 0 gets by a
  // real match. The cases share one combo, so each fill must also replace the previous one.
  for (const Case& c : {Case{12, 1}, Case{16, 2}, Case{20, 3}, Case{0, 0}, Case{55, 0}}) {
    SCOPED_TRACE(c.nodeId);
    updater->FillPicker(combo, c.nodeId);
    // The text is the name, a space and the role, so node 20, which has no role, ends in a bare
    // space. Node 0 gets its name alone.
    const std::vector<std::pair<CString, DWORD>> expected = {
        {L"?", 0}, {L"kelvrun 12 " + blade, 12}, {L"kelvrund 16 Multiple", 16}, {L"acs80 20 ", 20}};
    EXPECT_EQ(Items(), expected) << "the combo is emptied first; no role for a node no placement uses";
    EXPECT_EQ(combo.GetCurSel(), c.selected);
  }
}

TEST_F(SensorPickerTest, AnEmptyListLeavesTheComboEmptyWithoutSelection)
{
  auto updater = Updater();
  updater->RefreshAvailable();
  combo.AddString(L"stale", 0, 99);
  // With no items there is no position 0 to fall back to, so an unmatched node leaves no
  // selection.
  updater->FillPicker(combo, 12);
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
}
