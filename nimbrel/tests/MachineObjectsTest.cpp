// Stored machine objects: which bytes make a machine (a whole machine file in the ANSI code page,
// up to its first zero byte) and which make none (UTF-16, cut, not a machine file), the points of
// interest of a machine, and the lookups' calls over the machine-object connection.
#include "nimbrel/MachineObjects.h"
#include "nimbrel/tests/SiteDbTest.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/Path.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/machine/VirtualMachine.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nimbreltest {
namespace {

using namespace Nimbrel;
using testsupport::sitedb::Call;

// Puts a zero byte after each character, which is little-endian UTF-16 without a byte order mark.
// Read as ANSI text, such a file ends after its first character.
std::string Utf16(const std::string& ascii)
{
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// A machine file whose machine holds `depth` nested elements.
std::string Nested(int depth)
{
  // The elements are balanced, so the document is well formed at any depth: Nested(2) holds
  // <a><a></a></a> inside the machine.
  std::string s = "<?xml version=\"1.0\"?><HalvexMachinery><Machine name=\"Deep\">";
  for (int i = 0; i < depth; ++i)
    s += "<a>";
  for (int i = 0; i < depth; ++i)
    s += "</a>";
  return s + "</Machine></HalvexMachinery>";
}

TEST(MachineObject, AWholeMachineFileMakesItsMachine)
{
  const std::string bytes = MachineFileBytes(L"Grader 7");
  // The function returns a raw pointer that the caller owns, hence the unique_ptr around each
  // result.
  std::unique_ptr<CVirtualMachine> machine(MachineFromStoredObject(bytes));
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->Machine()->Name(), CString(L"Grader 7"));
  EXPECT_NE(dynamic_cast<CDefaultMachine*>(machine->Machine()), nullptr) << "a file without a type";
  // The text ends at the first zero byte: what follows it is not read.
  std::unique_ptr<CVirtualMachine> trailed(
      MachineFromStoredObject(bytes + std::string(1, '\0') + "<<garbage"));
  // The bytes after the zero are not XML, so a reader that took in the whole string would have
  // returned no machine.
  ASSERT_NE(trailed, nullptr);
  EXPECT_EQ(trailed->Machine()->Name(), CString(L"Grader 7"));
}

TEST(MachineObject, TheTextIsReadInTheAnsiCodePage)
{
  // The underscore holds a place of one byte, which is overwritten below without changing the
  // length. The name is the text Caf, the byte E9, a space and 1; read as UTF-8 that sequence
  // would be invalid.
  std::string bytes = MachineFileBytes(L"Caf_ 1");
  const std::size_t mark = bytes.find("Caf_");
  ASSERT_NE(mark, std::string::npos);
  bytes[mark + 3] = '\xE9'; // e acute in the ANSI code page
  std::unique_ptr<CVirtualMachine> machine(MachineFromStoredObject(bytes));
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->Machine()->Name(), CString(L"Caf\u00E9 1"));
}

TEST(MachineObject, BytesThatAreNoWholeMachineFileMakeNoMachine)
{
  // The cases are derived from a file that does make a machine, so each shows what one change
  // does. Cutting before the last '>' removes just the end of the root's closing tag, and the
  // UTF-16 copy stops at its second byte.
  const std::string whole = MachineFileBytes(L"Dozer 2");
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"a zero byte first", std::string(1, '\0') + whole},
      {"UTF-16", Utf16(whole)},
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"cut before its last '>'", whole.substr(0, whole.rfind('>'))},
      {"the declaration alone", whole.substr(0, whole.find("?>") + 2)},
      {"another document", "<?xml version=\"1.0\"?><Something><Name>x</Name></Something>"},
      {"the root without a machine", "<?xml version=\"1.0\"?><HalvexMachinery/>"},
      {"no XML", "machine=Dozer 2"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\xff\xfe\x01", 11)},
      {"a DTD with entities",
       "<?xml version=\"1.0\"?><!DOCTYPE HalvexMachinery [<!ENTITY a \"aaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><HalvexMachinery><Machine name=\"&b;\"/></HalvexMachinery>"},
      {"nested without end", Nested(100000)},
  };
  // A DTD is refused even though its entities expand to a mere 8 times 8 = 64 characters, and the
  // 100000 nested elements are refused although they are well formed. Both must come back as null
  // and not bring the process down.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<CVirtualMachine> machine(MachineFromStoredObject(c.bytes));
    EXPECT_EQ(machine, nullptr);
  }
}

// A machine with the points it is given, in that order.
class PointsMachine : public CDefaultMachine {
public:
  // The points are taken by value and moved into the member, while the file is passed on to the
  // base by reference.
  PointsMachine(CXMLMachineFile& file, std::vector<PointOfInterestName> points)
      : CDefaultMachine(L"Points", file), m_points(std::move(points))
  {
  }
  using CDefaultMachine::GetPOINames;
  // Appends to the list and leaves earlier entries alone. The using declaration above keeps the
  // base's other overloads visible, which this override would otherwise hide.
  void GetPOINames(std::vector<PointOfInterestName>& list) override
  {
    list.insert(list.end(), m_points.begin(), m_points.end());
  }

private:
  std::vector<PointOfInterestName> m_points;
};

TEST(MachineObject, PointsOfInterestKeepTheMachineOrderAndLeaveOutUnnamedOnes)
{
  // Declared before the machine that is built on it, so it is destroyed after it.
  CXMLMachineFile file;
  ASSERT_TRUE(file.NewDocument());
  CVirtualMachine machine(new PointsMachine(file, {{L"Blade", L"Left"},
                                                   {L"Blade", L""},
                                                   {L"Blade", L"Right"},
                                                   {L"", L"Cab"},
                                                   {L"", L""},
                                                   {L"Ripper", L"Tip"}}));
  // One entry is already there, to show that points are appended. Of the six points the two with
  // an empty name are left out, whatever their group, and an empty group alone is no reason to
  // drop one: 1 + 4 = 5.
  std::vector<cPointOfInterest> points(1, cPointOfInterest{L"kept", L"kept"});
  AppendPointsOfInterest(machine, points);
  ASSERT_EQ(points.size(), 5u);
  const std::pair<const wchar_t*, const wchar_t*> expected[] = {
      {L"kept", L"kept"}, {L"Blade", L"Left"}, {L"Blade", L"Right"}, {L"", L"Cab"}, {L"Ripper", L"Tip"}};
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].group, expected[i].first) << i;
    EXPECT_EQ(points[i].name, expected[i].second) << i;
  }
}

TEST(MachineObject, AStoredMachinesOwnPointHasNoGroupAndAMachineWithoutPointsAppendsNothing)
{
  // A machine file without an implement: the machine's null implement, which has no name, has
  // its primary point.
  std::unique_ptr<CVirtualMachine> machine(MachineFromStoredObject(MachineFileBytes(L"Plain")));
  ASSERT_NE(machine, nullptr);
  std::vector<cPointOfInterest> points;
  AppendPointsOfInterest(*machine, points);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].group, L"");
  EXPECT_EQ(points[0].name, L"Primary");

  CXMLMachineFile file;
  ASSERT_TRUE(file.NewDocument());
  CVirtualMachine bare(new PointsMachine(file, {}));
  // Emptied so that the check below sees what the bare machine adds, which is nothing.
  points.clear();
  AppendPointsOfInterest(bare, points);
  EXPECT_TRUE(points.empty());
}

// ---- the lookups ----

using MachineLookupTest = SiteDbTest;

// One row per lookup lets the tests run both through the same checks. The member pointer returns a
// machine the caller owns, and trace is the place name expected in a trace of that lookup.
struct Lookup {
  const char* procedure;
  const wchar_t* trace;
  CVirtualMachine* (cTarvelloServerImpl::*run)(std::uint32_t, std::int64_t);
};
// The order matters: the test that drops a procedure takes entry 1 as the machine lookup.
const Lookup kLookups[] = {
    {"uspClientGetMachineObject", L"cTarvelloServerImpl::GetClientVirtualMachine",
     &cTarvelloServerImpl::GetClientVirtualMachine},
    {"uspMachineGetMachineObject", L"cTarvelloServerImpl::GetMachineVirtualMachine",
     &cTarvelloServerImpl::GetMachineVirtualMachine},
};

TEST_F(MachineLookupTest, ALookupPassesSiteIdAndTimeOverTheMachineObjectConnection)
{
  OpenSiteDatabase();
  cTarvelloServerImpl& impl = *server.Impl();
  server.SelectSite(65539);
  // The query connection plays no part.
  impl.connections[0]->Close();
  for (const Lookup& l : kLookups) {
    SCOPED_TRACE(l.procedure);
    ASSERT_TRUE(db->ClearCalls());
    // 4000000000 does not fit a signed 32-bit integer and arrives as 4000000000 - 4294967296 =
    // -294967296.
    std::unique_ptr<CVirtualMachine> none((impl.*l.run)(4000000000u, 0));
    EXPECT_EQ(none, nullptr) << "nothing is stored";
    std::unique_ptr<CVirtualMachine> later((impl.*l.run)(12, 1714550400));
    EXPECT_EQ(later, nullptr);
    // A time of 0 is a date like any other, never a NULL; the id goes as a 32-bit integer.
    EXPECT_EQ(db->Calls(), (std::vector<Call>{{l.procedure, "3|-294967296|1970-01-01 00:00:00"},
                                              {l.procedure, "3|12|2024-05-01 08:00:00"}}));
  }
  // Finding no stored object is an ordinary answer and is not traced.
  EXPECT_TRUE(traces.empty());
}

TEST_F(MachineLookupTest, WithoutAnOpenMachineObjectConnectionThereIsNoMachineAndNoCall)
{
  // A readable object is stored for this id, so the null results below come from the connection
  // and not from an empty table.
  ASSERT_TRUE(db->AddMachineObject(0, 5, 5, "2000-01-01 00:00:00", MachineFileBytes(L"M5")));
  cTarvelloServer never;
  for (const Lookup& l : kLookups)
    EXPECT_EQ((never.Impl()->*l.run)(5, 1714550400), nullptr);
  std::vector<cPointOfInterest> points;
  // The facade answers 1 when there is no machine and 0 when there is one; the list is left empty
  // here.
  EXPECT_EQ(never.GetMachinePointsOfInterest(points, 5, 1714550400), 1);
  OpenSiteDatabase();
  // The query connection stays open, so this shows that the lookups do not fall back on it.
  server.Impl()->connections[1]->Close();
  for (const Lookup& l : kLookups)
    EXPECT_EQ((server.Impl()->*l.run)(5, 1714550400), nullptr);
  EXPECT_EQ(server.GetMachinePointsOfInterest(points, 5, 1714550400), 1);
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(db->Calls().empty());
  EXPECT_TRUE(traces.empty());
}

TEST_F(MachineLookupTest, AnUnreadableObjectOrAFailedCallIsNoMachineAndTracedWithoutThePassword)
{
  // Roles belong to the whole PostgreSQL cluster and not to one database, so the name is built
  // from the database's own.
  const std::string role = "lookup_" + db->Name();
  // The semicolon and the equals sign have a meaning in a connection string. Put in unquoted, this
  // password would end at pw and the rest would name another database, so the opening below also
  // checks the quoting.
  const char* const password = "pw;Database=other";
  ASSERT_TRUE(Cluster().Sql("postgres", "CREATE ROLE \"" + role + "\" LOGIN PASSWORD 'pw;Database=other';"));
  ASSERT_TRUE(db->Sql("GRANT USAGE ON SCHEMA slo TO \"" + role +
                      "\"; GRANT ALL ON ALL TABLES IN SCHEMA slo TO \"" + role +
                      "\"; GRANT ALL ON ALL SEQUENCES IN SCHEMA slo TO \"" + role + "\";"));
  // A machine file as a site writes it.
  testsupport::TempFolder folder("machineobject");
  const std::filesystem::path path = folder.Path() / "Stored.xml";
  {
    CXMLMachineFile file;
    ASSERT_TRUE(file.NewDocument());
    XMLMachine header;
    header.Name = L"Stored";
    ASSERT_TRUE(file.CreateHeader(header));
    ASSERT_TRUE(file.WriteToFile(CString(platform::PathFromUtf8(path.string()).c_str()), true));
  }
  // Machine 5 is client 5 here: both lookups find the same rows.
  ASSERT_TRUE(db->AddMachineObjectFromFile(0, 5, 5, "2000-01-01 00:00:00", path));
  // This later row has a NULL object and comes first, so both lookups end at it and the file
  // stored for 2000 is not reached.
  ASSERT_TRUE(db->AddMachineObject(0, 5, 5, "2001-01-01 00:00:00", std::nullopt));
  ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthSqlLogin, Wide(role).c_str(), Wide(password).c_str()),
            0);
  ASSERT_EQ(server.OpenDatabase(Wide(db->Name()).c_str()), 0);
  // Drops whatever the opening traced, so the loop at the end judges the lookups' traces alone.
  traces.clear();
  for (const Lookup& l : kLookups) {
    SCOPED_TRACE(l.procedure);
    EXPECT_EQ(std::unique_ptr<CVirtualMachine>((server.Impl()->*l.run)(5, 1714550400)), nullptr);
  }
  std::vector<cPointOfInterest> points;
  EXPECT_EQ(server.GetMachinePointsOfInterest(points, 5, 1714550400), 1);
  EXPECT_TRUE(points.empty());
  // A missing procedure is an error of the lookup like any other.
  ASSERT_TRUE(db->Drop("uspMachineGetMachineObject"));
  // Counted just before the call, because the lookups above may have left traces of their own. One
  // failed call must add exactly one.
  const int before = Traced(kLookups[1].trace);
  EXPECT_EQ(std::unique_ptr<CVirtualMachine>(server.Impl()->GetMachineVirtualMachine(5, 1714550400)),
            nullptr);
  EXPECT_EQ(Traced(kLookups[1].trace), before + 1);
  // The count above guarantees at least one trace, so this loop cannot pass on an empty list. It
  // looks for the start of the password, which would also turn up in a text cut short.
  for (const TraceCall& t : traces) {
    EXPECT_TRUE(t.where == kLookups[0].trace || t.where == kLookups[1].trace) << Narrow(t.where);
    EXPECT_EQ(t.description.find(L"pw;"), std::wstring::npos) << Narrow(t.description);
    EXPECT_EQ(t.text.find(L"pw;"), std::wstring::npos);
  }
  // The connection serves the next call.
  std::vector<cSite> sites;
  EXPECT_EQ(server.GetSites(sites), 0);
}

TEST_F(MachineLookupTest, OnlyTheFirstRowsObjectCounts)
{
  OpenSiteDatabase();
  // The latest object in force comes first.
  ASSERT_TRUE(db->AddMachineObject(0, 5, 50, "2000-01-01 00:00:00", std::string("<cut")));
  // Machine 5 has client 50 and machine 6 client 60, so a lookup that used the wrong kind of id
  // would find nothing.
  ASSERT_TRUE(db->AddMachineObject(0, 5, 50, "2001-01-01 00:00:00", MachineFileBytes(L"Latest")));
  ASSERT_TRUE(db->AddMachineObject(0, 6, 60, "2001-01-01 00:00:00", MachineFileBytes(L"Older")));
  ASSERT_TRUE(db->AddMachineObject(0, 6, 60, "2002-01-01 00:00:00", Utf16(MachineFileBytes(L"Wide"))));
  cTarvelloServerImpl& impl = *server.Impl();
  std::unique_ptr<CVirtualMachine> latest(impl.GetMachineVirtualMachine(5, 1714550400));
  ASSERT_NE(latest, nullptr);
  EXPECT_EQ(latest->Machine()->Name(), CString(L"Latest"));
  std::unique_ptr<CVirtualMachine> byClient(impl.GetClientVirtualMachine(50, 1714550400));
  ASSERT_NE(byClient, nullptr);
  EXPECT_EQ(byClient->Machine()->Name(), CString(L"Latest"));
  EXPECT_EQ(std::unique_ptr<CVirtualMachine>(impl.GetMachineVirtualMachine(6, 1714550400)), nullptr)
      << "a UTF-16 object first: the older whole one is not tried";
  // The time lies between machine 6's two objects of 2001 and 2002, so the UTF-16 one is not yet
  // in force and the older one comes first.
  std::unique_ptr<CVirtualMachine> before(impl.GetMachineVirtualMachine(6, 1000000000)); // 2001-09-09
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->Machine()->Name(), CString(L"Older"));
  std::vector<cPointOfInterest> points;
  EXPECT_EQ(server.GetMachinePointsOfInterest(points, 5, 1714550400), 0);
  // The stored file has no implement, so its one point is the null implement's primary point.
  EXPECT_EQ(points.size(), 1u);
  // Machine 6's UTF-16 object gave no machine, yet nothing was traced: bytes that cannot be read
  // as a machine are no error of the call.
  EXPECT_TRUE(traces.empty());
}

} // namespace
} // namespace nimbreltest
