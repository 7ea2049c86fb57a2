/*
 * Checks how CombinedInclinometerEnumerator joins the choices of its sources, extends them with
 * factories rebuilt from saved records, and picks a factory when a record is deployed. FixedSource
 * is a fake source with preset node ids, so the expected lists can be compared exactly, order and
 * duplicates included. The last test covers what remains of a record after the unconfigured choice
 * writes to it.
 */
#include "dovrel/mc/ImuFactories.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/tests/mc/McTestSupport.h"

#include "runtime_client/DeploymentSpecification.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

using mc::CombinedInclinometerEnumerator;
using mc::DeploymentSpecification;
using mc::InclinometerEnumerator;
using mc::InclinometerFactory;
using mc::InclinometerFactoryList;
using mc::InclinometerFactoryPtr;
using mctest::SameJson;

namespace {

// A source that finds a fixed set of node ids and recognises records of its own FactoryType.
class FixedSource : public InclinometerEnumerator {
public:
  class Factory : public InclinometerFactory {
  public:
    explicit Factory(int id) : m_id(id) {}
    int GetNodeID() const override { return m_id; }
    std::string GetDisplayName() const override { return "fixed " + std::to_string(m_id); }
    // Ignores the name and writes just the two fields that FactoryFromConfig reads, so a written
    // record leads back to a factory with the same node id.
    void WriteConfig(const std::string&, XMLInclinometer& record) override
    {
      record.NodeID = static_cast<DWORD>(m_id);
      record.FactoryType = L"fixed";
    }
    void AddToDeployment(const std::string& name, DeploymentSpecification& specification) override
    {
      specification.AddComponent(name, "fixed", "");
    }

  private:
    int m_id;
  };

  // built may be null; otherwise it points to a counter of the caller, which must outlive this
  // source.
  explicit FixedSource(std::vector<int> ids, int* built = nullptr) : m_ids(std::move(ids)), m_built(built) {}
  using InclinometerEnumerator::AvailableInclinometers;
  // The using declaration above is needed because this override would otherwise hide any other
  // overloads of that name in the base class.
  InclinometerFactoryList AvailableInclinometers() override
  {
    InclinometerFactoryList list;
    for (int id : m_ids)
      list.items.push_back(boost::make_shared<Factory>(id));
    return list;
  }
  InclinometerFactoryPtr FactoryFromConfig(const XMLInclinometer& record) override
  {
    // The node id is not compared with m_ids: a record for 12 is rebuilt even when the source
    // finds only 7, which lets a configured but undiscovered device join the list.
    if (record.FactoryType != L"fixed")
      return nullptr;
    if (m_built)
      ++*m_built;
    return boost::make_shared<Factory>(static_cast<int>(record.NodeID));
  }

private:
  std::vector<int> m_ids;
  int* m_built;
};

XMLInclinometer Configured(int nodeId, const wchar_t* name = L"boom")
{
  XMLInclinometer record;
  record.Name = name;
  record.FactoryType = L"fixed";
  record.NodeID = static_cast<DWORD>(nodeId);
  return record;
}

std::vector<int> NodeIds(const InclinometerFactoryList& list)
{
  std::vector<int> ids;
  for (const auto& item : list.items)
    ids.push_back(item->GetNodeID());
  return ids;
}

} // namespace

TEST(InclinometerDiscovery, UnconfiguredChoiceComesFirstWithNodeIdZero)
{
  CombinedInclinometerEnumerator combined(new mc::UnconfiguredInclinometer, new FixedSource({7, 9}));
  const InclinometerFactoryList list = combined.AvailableInclinometers();
  // Fatal on a mismatch, because the lines below index up to items[2].
  ASSERT_EQ(NodeIds(list), (std::vector<int>{0, 7, 9}));
  EXPECT_EQ(list.items[0]->GetDisplayName(), "?");
  // GetFactory searches by node id, not by position: 9 gives the third entry, and 8 gives null.
  EXPECT_EQ(list.GetFactory(0), list.items[0]);
  EXPECT_EQ(list.GetFactory(9), list.items[2]);
  EXPECT_EQ(list.GetFactory(8), nullptr);
  EXPECT_TRUE(list.Contains(7));
  EXPECT_FALSE(list.Contains(8));
}

TEST(InclinometerDiscovery, ConfiguredRecordsJoinTheCandidatesOncePerNodeId)
{
  struct Case {
    const char* what;
    std::vector<XMLInclinometer> records;
    std::vector<int> ids;
  };
  // A record is added only if its node id is not listed yet. For 12 and 12 the first record
  // appends a factory and the second finds 12 present; for 14 and 12 both are appended in that
  // order, so the list is not sorted.
  const Case cases[] = {
      {"a new record adds nothing", {XMLInclinometer()}, {0, 7}},
      {"node id 0 adds nothing", {Configured(0)}, {0, 7}},
      {"a node id already found adds nothing", {Configured(7)}, {0, 7}},
      {"a node id not found is appended", {Configured(12)}, {0, 7, 12}},
      {"two records of one node id add one factory", {Configured(12), Configured(12, L"stick")}, {0, 7, 12}},
      {"records keep their order", {Configured(14), Configured(12)}, {0, 7, 14, 12}},
  };
  for (const Case& c : cases) {
    int built = 0;
    CombinedInclinometerEnumerator combined(new mc::UnconfiguredInclinometer, new FixedSource({7}, &built));
    EXPECT_EQ(NodeIds(combined.AvailableInclinometers(c.records)), c.ids) << c.what;
  }
  CombinedInclinometerEnumerator single(new mc::UnconfiguredInclinometer, new FixedSource({7}));
  EXPECT_EQ(NodeIds(single.AvailableInclinometers(Configured(12))), (std::vector<int>{0, 7, 12}));
}

TEST(InclinometerDiscovery, TwoSourcesFindingOneDeviceBothListIt)
{
  // Node ids are made unique only for records. Two sources that both find 5 give two entries.
  CombinedInclinometerEnumerator combined(new FixedSource({5}), new FixedSource({5}));
  EXPECT_EQ(NodeIds(combined.AvailableInclinometers()), (std::vector<int>{5, 5}));
  CombinedInclinometerEnumerator empty(new FixedSource({}));
  EXPECT_TRUE(empty.AvailableInclinometers().items.empty());
}

TEST(InclinometerDiscovery, AddToDeploymentNeedsAFactoryAndAName)
{
  CombinedInclinometerEnumerator combined(new mc::UnconfiguredInclinometer, new FixedSource({}));
  DeploymentSpecification specification;

  // A default record belongs to the unconfigured source, which adds no component. The result is
  // true because a factory took the record, not because something was written.
  XMLInclinometer unconfigured;
  unconfigured.Name = L"boom";
  EXPECT_TRUE(combined.AddToDeployment(unconfigured, specification));
  EXPECT_FALSE(specification.IsLoaded());

  unconfigured.Name.Empty();
  EXPECT_FALSE(combined.AddToDeployment(unconfigured, specification));

  XMLInclinometer unknown = Configured(3);
  unknown.FactoryType = L"nobody";
  EXPECT_FALSE(combined.AddToDeployment(unknown, specification));
  EXPECT_FALSE(specification.IsLoaded());

  // The wide name has to arrive as UTF-8. The raw string passes the escape on unchanged and the
  // JSON parser decodes it, so the expected text does not depend on this file's encoding.
  EXPECT_TRUE(combined.AddToDeployment(Configured(3, L"b\u00f6om"), specification));
  EXPECT_TRUE(SameJson(specification.Spec(), R"({"components": {"b\u00f6om": {"type": "fixed"}}})"));
}

TEST(InclinometerDiscovery, ChoosingNoInclinometerKeepsNameAndSettings)
{
  XMLInclinometer record = Configured(12);
  record.MountedOn = L"Boom";
  record.Type = L"kelvrun";
  record.FilterLevel = 3.5;
  record.Orientation = 2;
  record.SerialNumber = 44;
  record.Config[L"bus_monitor"] = L"canbus";

  // The passed name is ignored and the record stays boom. NodeID, Type, FactoryType and Config are
  // cleared, while mounting place, orientation, filter level and serial number stay.
  mc::UnconfiguredInclinometerFactory().WriteConfig("other", record);
  EXPECT_EQ(record.Name, L"boom");
  EXPECT_EQ(record.MountedOn, L"Boom");
  EXPECT_EQ(record.FilterLevel, 3.5);
  EXPECT_EQ(record.Orientation, 2u);
  EXPECT_EQ(record.SerialNumber, 44u);
  EXPECT_EQ(record.NodeID, 0u);
  EXPECT_TRUE(record.Type.IsEmpty());
  EXPECT_TRUE(record.FactoryType.IsEmpty());
  EXPECT_TRUE(record.Config.empty());
  // An unconfigured record is the unconfigured source's again.
  EXPECT_NE(mc::UnconfiguredInclinometer().FactoryFromConfig(record), nullptr);
}
