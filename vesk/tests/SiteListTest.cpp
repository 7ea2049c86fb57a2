// The site list base and the small lists: add/update, delete, assignment and versions.
#include "vesk/data/SiteList.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qelv_vesk;

namespace {

// Opens the protected operations the site-client interface uses.
template <class List> struct Open : List {
  using List::AddUpdate;
  using List::Delete;
  using List::DeleteAll;
  using List::SetServerVersion;
  using List::SetVersion;
  // The qualified call is needed because this struct's own implicit assignment hides the base one.
  // It takes any CVeskCollection, so a list of one kind can be filled from a list of another.
  void AssignFrom(const CVeskCollection& other) { List::operator=(other); }
};

// An entry with a field of its own, to show what the base add/update leaves alone.
class TaggedEntry : public CVeskCollectionElement {
public:
  TaggedEntry(std::uint32_t id, std::wstring name, int tag)
      : CVeskCollectionElement(id, std::move(name)), tag(tag)
  {
  }
  // Copies with the full type, so a clone made through a base pointer is still a TaggedEntry and
  // carries its tag.
  CVeskCollectionElement* Clone() const override { return new TaggedEntry(*this); }
  int tag;
};

// Returns the ids in the list's own iteration order, so callers can check order as well as
// content. On the way it checks that each key equals the id held by its entry.
std::vector<std::uint32_t> Ids(const CVeskCollection& list)
{
  std::vector<std::uint32_t> ids;
  for (const auto& [id, entry] : list) {
    EXPECT_EQ(entry->GetID(), id);
    ids.push_back(id);
  }
  return ids;
}

} // namespace

TEST(SiteListBase, AddUpdateClonesNewEntriesAndChangesOnlyTheNameOfKnownOnes)
{
  Open<CVeskCollection> list;
  {
    TaggedEntry temporary(5, L"first", 1);
    EXPECT_EQ(list.AddUpdate(&temporary), 0);
  } // the list keeps its own copy
  ASSERT_NE(list.Find(5), nullptr);
  EXPECT_EQ(list.Find(5)->GetName(), L"first");
  const TaggedEntry changed(5, L"second", 2);
  EXPECT_EQ(list.AddUpdate(&changed), 0);
  // The cast succeeds only if the list stored a clone of the full type; an entry rebuilt as a
  // plain base element would give null here.
  auto* stored = dynamic_cast<TaggedEntry*>(list.Find(5));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetName(), L"second");
  // The update carried tag 2, but for a known id the base list takes over just the name, so the 1
  // of the first add remains.
  EXPECT_EQ(stored->tag, 1);
  // Addresses are compared, not text: the three accessors must refer to one and the same string.
  EXPECT_EQ(&stored->GetName(), &stored->Name());
  EXPECT_EQ(&stored->GetName(), &stored->GetValue());
  EXPECT_EQ(list.GetCount(), 1u);
}

// Delete answers 0 when it removed an entry and 1 when the id is unknown. Emptying the list leaves
// both version numbers as they were set.
TEST(SiteListBase, DeleteAndDeleteAllKeepTheVersions)
{
  Open<CVeskCollection> list;
  list.SetVersion(3);
  list.SetServerVersion(4);
  // Added out of order, so the ascending walk below must come from the list and not from the order
  // of the calls.
  for (std::uint32_t id : {9u, 2u, 7u}) {
    const CVeskCollectionElement e(id, L"x");
    list.AddUpdate(&e);
  }
  EXPECT_EQ(Ids(list), (std::vector<std::uint32_t>{2, 7, 9})); // ascending whatever the order
  std::vector<std::uint32_t> reverse;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    reverse.push_back(it->first);
  EXPECT_EQ(reverse, (std::vector<std::uint32_t>{9, 7, 2}));
  EXPECT_EQ(list.Delete(8), 1);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.Delete(7), 0);
  // The two lookups report a missing id differently: Find gives null, find gives the end iterator.
  EXPECT_EQ(list.Find(7), nullptr);
  EXPECT_EQ(list.find(7), list.end());
  EXPECT_EQ(list.DeleteAll(), 0);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.GetVersion(), 3u);
  EXPECT_EQ(list.GetServerVersion(), 4u);
}

TEST(SiteListBase, AssignmentClonesEveryEntryAndCopiesTheVersions)
{
  Open<CVeskCollection> a, b;
  const TaggedEntry e(1, L"one", 10);
  b.AddUpdate(&e);
  b.SetVersion(6);
  b.SetServerVersion(8);
  a.AssignFrom(b);
  // An assignment that emptied its target first would lose the entry here; the lookup of id 1
  // below would then fail.
  a.AssignFrom(a); // to itself: nothing
  EXPECT_EQ(a.GetVersion(), 6u);
  EXPECT_EQ(a.GetServerVersion(), 8u);
  ASSERT_NE(a.Find(1), nullptr);
  EXPECT_NE(a.Find(1), b.Find(1));
  // The tag is changed directly because AddUpdate would not touch it. With the rename that
  // follows, both fields of b's entry now differ from a's, so shared entries would show in the
  // last two checks.
  static_cast<TaggedEntry*>(b.Find(1))->tag = 99;
  const CVeskCollectionElement renamed(1, L"changed");
  b.AddUpdate(&renamed);
  EXPECT_EQ(a.Find(1)->GetName(), L"one");
  EXPECT_EQ(dynamic_cast<TaggedEntry*>(a.Find(1))->tag, 10); // the clone kept its type
}

// Assigning from another kind of list makes new entries of the target's own type, where the base
// list clones the source's entries with theirs.
TEST(SiteLists, PlainListsRebuildFromAnotherKindOfList)
{
  Open<CVeskActivities> activities;
  const CVeskActivity dig(4, L"Dig"), haul(2, L"Haul");
  activities.AddUpdate(&dig);
  activities.AddUpdate(&haul);
  activities.SetVersion(11);
  activities.SetServerVersion(12);
  Open<CVeskOperators> operators;
  // Present before the assignment to show that the old content is replaced, not merged: the ids
  // afterwards are 2 and 4, without 30.
  const CVeskOperator old(30, L"gone");
  operators.AddUpdate(&old);
  operators.AssignFrom(activities);
  EXPECT_EQ(Ids(operators), (std::vector<std::uint32_t>{2, 4}));
  EXPECT_NE(dynamic_cast<CVeskOperator*>(operators.Find(4)), nullptr);
  EXPECT_EQ(operators.Find(4)->GetName(), L"Dig");
  EXPECT_EQ(operators.GetVersion(), 11u);
  EXPECT_EQ(operators.GetServerVersion(), 12u);

  CVeskActivities copy(activities);
  EXPECT_EQ(Ids(copy), (std::vector<std::uint32_t>{2, 4}));
  // The copy constructor must duplicate the entries as well; two lists holding the same pointer
  // would not be independent.
  EXPECT_NE(copy.Find(2), activities.Find(2));
  EXPECT_NE(dynamic_cast<CVeskActivity*>(copy.Find(2)), nullptr);
}

TEST(SiteLists, CameraAddressAndPort)
{
  struct Case {
    const char* text;
    // 0xC0A80114 is above the signed 32-bit range, so the braced cases below need a long of 64
    // bits.
    long address;
    int port;
  };
  const Case cases[] = {
      {"192.168.1.20:8800", 0xC0A80114, 8800},
      {"", 0, 0},
      {"10.0.0.1", 0x0A000001, 0},
      {"255.255.255.255:80", 0, 80},
      {"camera.local:554x", 0, 554},
      {"10.0.0.1:", 0x0A000001, 0},
  };
  for (const Case& c : cases) {
    const CVeskCamera camera(1, L"c", 2, c.text);
    EXPECT_EQ(camera.GetCameraAddress(), c.address) << c.text;
    EXPECT_EQ(camera.GetCameraPort(), c.port) << c.text;
  }
}

// Unlike the base list, which changes just the name of a known entry, these lists take over the
// other fields too.
TEST(SiteLists, CamerasAndMaterialFactorsUpdateEveryField)
{
  Open<CVeskCameras> cameras;
  cameras.AddUpdate(CVeskCamera(3, L"gate", 7, "10.0.0.2:80"));
  cameras.AddUpdate(CVeskCamera(3, L"yard", 8, "10.0.0.3:81"));
  ASSERT_NE(cameras.Find(3), nullptr);
  EXPECT_EQ(cameras.Find(3)->GetName(), L"yard");
  EXPECT_EQ(cameras.Find(3)->GetClientId(), 8u);
  EXPECT_EQ(cameras.Find(3)->GetAddressText(), "10.0.0.3:81");
  // The client id must survive the copy, so copying id and name alone would not be enough.
  CVeskCameras copy(cameras);
  EXPECT_EQ(copy.Find(3)->GetClientId(), 8u);

  Open<CVeskMaterialFactors> factors;
  factors.AddUpdate(CVeskMaterialFactor(5, 1.25f, 300.0f));
  ASSERT_NE(factors.Find(5), nullptr);
  EXPECT_TRUE(factors.Find(5)->GetName().empty());
  factors.AddUpdate(CVeskMaterialFactor(5, 1.5f, 250.0f));
  // Exact comparison works because 1.5 and 250 have exact float forms.
  EXPECT_EQ(factors.Find(5)->BulkingFactor(), 1.5f);
  EXPECT_EQ(factors.Find(5)->ProductionRate(), 250.0f);

  CVeskMaterialFactor named(5, 2.0f, 3.0f);
  named = *factors.Find(5); // copies id and factors, the name stays
  EXPECT_EQ(named.BulkingFactor(), 1.5f);
  // Clone hands back a raw pointer that the caller owns, so it goes straight into a unique_ptr.
  std::unique_ptr<CVeskCollectionElement> clone(factors.Find(5)->Clone());
  auto* factor = dynamic_cast<CVeskMaterialFactor*>(clone.get());
  ASSERT_NE(factor, nullptr);
  EXPECT_EQ(factor->GetID(), 5u);
  EXPECT_EQ(factor->ProductionRate(), 250.0f);
  EXPECT_TRUE(factor->GetName().empty());
}

namespace {

// Builds a machine client whose easting equals its time stamp, so a test can see that the whole
// position moved and not just its time: time 3000 gives easting 3000.0.
CVeskClient MakeClient(std::uint32_t id, const wchar_t* name, std::uint64_t time, std::uint32_t machineId)
{
  CVeskClient c(id, name);
  c.addressText = L"10.1.2.3:5000";
  c.SetClientType(VeskClientType_Machine);
  c.SetClientSubType(L"Dozer");
  VeskMachinePosition p{};
  p.clientId = id;
  p.timeStamp = time;
  p.easting = static_cast<double>(time);
  c.SetPosition(p);
  c.SetMachineId(machineId);
  return c;
}

} // namespace

TEST(SiteClients, AddressAndPortOfTheAddressText)
{
  struct Case {
    const wchar_t* text;
    long address;
    int port;
  };
  const Case cases[] = {
      {L"10.1.2.3:5000", 0x0A010203, 5000},
      {L"10.1.2.3", 0x0A010203, 0},
      {L"machine-7:6000", 0, 6000},
      {L"10.1.2.3:50x", 0x0A010203, 50},
      {L"", 0, 0},
  };
  for (const Case& c : cases) {
    CVeskClient client(1, L"c");
    client.addressText = c.text;
    EXPECT_EQ(client.GetClientAddress(), c.address);
    EXPECT_EQ(client.GetClientPort(), c.port);
  }
}

// The subtype text alone decides, and case matters: the lower-case spellings of two names from the
// first row count as machines. The capitals OFFICE inside a longer word rule a machine out, while
// an empty subtype counts as one.
TEST(SiteClients, IsMachineBySubType)
{
  struct Case {
    const wchar_t* subType;
    bool machine;
  };
  const Case cases[] = {
      {L"iPhone", false}, {L"Plenvar", false}, {L"MyOFFICEsuite", false}, {L"Velmora", false},
      {L"iphone", true},  {L"plenvar", true},  {L"Dozer", true},          {L"", true},
  };
  for (const Case& c : cases) {
    CVeskClient client(1, L"c");
    client.SetClientSubType(c.subType);
    EXPECT_EQ(client.IsMachine(), c.machine);
  }
}

// An update with an older time stamp still brings its name, address text, subtype and machine id;
// the stored position alone is held back. Here 1000 arrives after 2000, so 2000 stays until 3000
// comes.
TEST(SiteClients, PositionMovesOnlyForward)
{
  struct Clients : Open<CVeskClients> {
    using CVeskClients::AddUpdateWithProjectSettings;
  } clients;
  clients.AddUpdate(MakeClient(4, L"old", 2000, 1));
  CVeskClient older = MakeClient(4, L"new", 1000, 9);
  older.addressText = L"10.9.9.9:1";
  older.SetClientSubType(L"Grader");
  clients.AddUpdate(older);
  // This pointer is read again after later updates, which relies on an update changing the stored
  // entry in place.
  CVeskClient* stored = clients.Find(4);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetName(), L"new");
  EXPECT_EQ(stored->addressText, L"10.9.9.9:1");
  EXPECT_EQ(stored->GetClientSubType(), L"Grader");
  EXPECT_EQ(stored->GetMachineId(), 9u);
  VeskMachinePosition p{};
  stored->GetPosition(&p);
  EXPECT_EQ(p.timeStamp, 2000u);
  clients.AddUpdate(MakeClient(4, L"new", 3000, 9));
  stored->GetPosition(&p);
  EXPECT_EQ(p.timeStamp, 3000u);
  EXPECT_EQ(p.easting, 3000.0);

  // With project settings: the surfaces move, the machine id and offset stay.
  CVeskClient settings = MakeClient(4, L"new", 3000, 55);
  // Carries machine id 55 and offset 1.5, and neither may reach the stored client through the call
  // below.
  settings.SetProjectSettings(L"P", L"Design", 1.5, L"AsBuilt", L"Road");
  const double offsetBefore = stored->GetDesignSurfaceOffset();
  clients.AddUpdateWithProjectSettings(settings);
  EXPECT_EQ(stored->GetMachineId(), 9u);
  EXPECT_EQ(stored->GetDesignSurface(), L"Design");
  EXPECT_EQ(stored->GetAlignment(), L"Road");
  EXPECT_EQ(stored->GetDesignSurfaceOffset(), offsetBefore);
}

TEST(SiteClients, AssignmentKeepsTheTargetPositionAndCopiesHostObject)
{
  CVeskClient source = MakeClient(2, L"src", 500, 3);
  source.heldHostObject = {1, 2, 3};
  source.heldHostObjectSize = 3;
  source.heldHostObjectDigest[0] = 0xAB;
  CVeskClient target = MakeClient(5, L"dst", 900, 4);
  target = source;
  VeskMachinePosition p{};
  target.GetPosition(&p);
  // The source's time is 500 and the target's 900: assignment takes over the id but leaves the
  // position.
  EXPECT_EQ(p.timeStamp, 900u);
  EXPECT_EQ(target.GetID(), 2u);
  EXPECT_EQ(target.heldHostObject, source.heldHostObject);
  std::uint32_t size = 0;
  std::uint8_t digest[16];
  target.GetHostObjectSizeHash(size, digest);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(digest[0], 0xAB);
  EXPECT_EQ(CVeskClient().announcedHostObjectSize, 0xFFFFFFFFu);

  std::unique_ptr<CVeskCollectionElement> clone(source.Clone());
  auto* c = dynamic_cast<CVeskClient*>(clone.get());
  ASSERT_NE(c, nullptr);
  // A clone, in contrast to an assignment, does bring the position along.
  c->GetPosition(&p);
  EXPECT_EQ(p.timeStamp, 500u);
  // Changing the clone's bytes must not reach the source, so the host object has to be copied and
  // not shared.
  c->heldHostObject[0] = 9;
  EXPECT_EQ(source.heldHostObject[0], 1);
}

TEST(SiteClients, MachinesAndSubTypes)
{
  EXPECT_EQ(CVeskMachine().subTypeId, 0u);
  Open<CVeskMachines> machines;
  CVeskMachine m(3, L"Dozer 1");
  m.subTypeId = 8;
  machines.AddUpdate(m);
  CVeskMachine renamed(3, L"Dozer 2");
  renamed.entryValue = 7;
  renamed.uuid[0] = 0x11;
  machines.AddUpdate(renamed);
  ASSERT_NE(machines.Find(3), nullptr);
  EXPECT_EQ(machines.Find(3)->GetName(), L"Dozer 2");
  EXPECT_EQ(machines.Find(3)->entryValue, 7);
  EXPECT_EQ(machines.Find(3)->uuid[0], 0x11);
  // The update came with the default subtype id 0, yet 8 stays: name, entry value and uuid are
  // taken over, the subtype id is not.
  EXPECT_EQ(machines.Find(3)->subTypeId, 8u);
  CVeskMachine other(9, L"x");
  other = m;
  // This differs from CVeskClient, whose assignment takes the source's id.
  EXPECT_EQ(other.GetID(), 9u); // the id stays
  EXPECT_EQ(other.GetName(), L"Dozer 1");

  CVeskMachineSubType s(2, L"Large");
  // Only the low 16 bits are kept: 65541 is 0x10005, which leaves 5.
  s.CapacityRateUnitId(65536 + 5);
  EXPECT_EQ(s.CapacityRateUnitId(), 5u);
  s.CapacityRate(12.5f);
  Open<CVeskMachineSubTypes> subTypes;
  subTypes.AddUpdate(CVeskMachineSubType(2, L"Small"));
  subTypes.AddUpdate(s);
  EXPECT_EQ(subTypes.Find(2)->Description(), L"Large");
  EXPECT_EQ(subTypes.Find(2)->CapacityRate(), 12.5f);
}
