/*
 * Exercises CXMLSiteFile by building documents in memory or from literal XML, running create,
 * extract, modify and remove calls on typed records, then checking return values, the serialized
 * text, LastError() and Changed(). The fixture supplies a file wrapped around a given body, the
 * compact text, two populated sample records and a temporary user folder. Most cases run the same
 * path: open a document with NewDocument, ReadFromString or ReadFromFile, act on a record chosen
 * by type, name, index or parent, then read it back. Opening comes first because the record calls
 * fail without a document, which one case checks on purpose.
 */
#include "pemrin/XMLSiteFile.h"

#include "TempUserFolder.h"

#include <gtest/gtest.h>

#include <functional>

using pemrin_test::ReadBytes;
using pemrin_test::TempUserFolder;
using pemrin_test::WriteBytes;

namespace {

// GoogleTest builds a new fixture for each test, so documents and files on disk do not carry over
// from one case to the next. The helpers hold no document of their own; they return one or take it
// from the caller.
class SiteFile : public testing::Test {
protected:
  // Wraps the body in the root element, so callers write just the records. The check is
  // EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a value; after
  // malformed input a test therefore continues with whatever the failed read left.
  CXMLSiteFile FileWith(const std::wstring& body)
  {
    CXMLSiteFile file;
    EXPECT_TRUE(file.ReadFromString((L"<HalvexSiteParameters>" + body + L"</HalvexSiteParameters>").c_str()));
    return file;
  }
  // Asks for the compact form. Searches for neighbouring elements such as
  // "</LastSelectedClient><ClientName>" depend on there being no line breaks or indentation
  // between tags.
  static std::wstring Text(CXMLSiteFile& file) { return file.WriteToStringW(false).ToStdString(); }

  // Values are chosen for the trouble they can cause in text form, and each must survive six
  // decimals: 0.05 and -1.25 do, while a value such as 0.0000001 would break the equality checks
  // that use this sample.
  static XMLSiteParameters SampleSite()
  {
    XMLSiteParameters s;
    s.LastMachineFile = L"C:\\Machines\\dozer.mx3";
    // The ampersand and angle brackets are markup characters in XML, so this name comes back
    // intact only if it is escaped on writing and unescaped on reading.
    s.LastProjectFile = L"site & <plan>.qj3";
    s.CurrentResourceFile = L"resourcesENU.dll";
    s.LightBarZoneWidth = 0.05;
    // This tiny number is the marker for an unset value. Printed with six decimals it would become
    // 0.000000, so it needs its own text form to come back equal.
    s.DefaultPlaneGridInterval = 2.0e-308;
    s.SiteServerName = L"server.local";
    // The largest signed 32-bit value, to show that the number is not narrowed on the way through
    // text.
    s.SiteServerPort = 2147483647;
    s.LastPolylineOffset = -1.25;
    s.ComplexSlopeReferences = {{L"North", 1, 2}, {L"South", 3, 4}};
    s.BluetoothDevices = {{L"00:11:22:33:44:55", L"Receiver"}};
    return s;
  }
  // Latitude, Height and the unset Longitude are reused by the scaling test, which expects exact
  // texts for them. UseQZSS and BaseDescription are also quoted literally by the test of optional
  // elements, so changing them here means changing those strings.
  static XMLBaseStationData SampleBase()
  {
    XMLBaseStationData b;
    b.Type = L"UHF";
    b.Port = 3;
    b.PortIndex = 1;
    // The largest unsigned 32-bit value; parsing it as a signed 32-bit number would not give it
    // back.
    b.BaudRate = 4294967295u;
    b.CorrectionType = L"RTCM3";
    b.GSMPin = L"1234";
    b.Latitude = 0.8;
    b.Longitude = 2.0e-308;
    b.Height = 0.001;
    b.AntennaHeight = 1.8;
    b.AntennaType = L"Rover";
    b.UseCoop = true;
    b.UseGlonass = true;
    b.UseQZSS = true;
    b.BaseDescription = L"Gate";
    return b;
  }

  // Must exist before a test asks for the user parameters path, which is expected to lie below
  // this folder. It also receives the files of the round-trip test.
  TempUserFolder folder_;
};

} // namespace

// Follows the changed flag through two calls of NewDocument: it is false after the first, raised
// by CreateRecord, and still true after the second, although the project record itself is gone.
TEST_F(SiteFile, NewDocumentHasTheSiteDeclarationAndRoot)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  EXPECT_FALSE(file.Changed());
  CStringA pretty = file.WriteToStringUtf8(true);
  EXPECT_STREQ(pretty.GetString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n<HalvexSiteParameters/>\r\n");
  CStringA compact = file.WriteToStringUtf8(false);
  // Searching backwards from position 0 can match only at the very start, so this is a "starts
  // with" test. What follows the declaration in compact form is left open.
  EXPECT_EQ(std::string(compact.GetString())
                .rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>", 0),
            0u)
      << compact.GetString();

  ASSERT_TRUE(file.CreateRecord(XMLProject{L"a.qj3"}));
  EXPECT_TRUE(file.Changed());
  ASSERT_TRUE(file.NewDocument());
  EXPECT_TRUE(file.Changed()) << "a new site document keeps the changed flag";
  EXPECT_EQ(Text(file).find(L"Project"), std::wstring::npos);
}

// Puts many record kinds into one document and saves, loads and saves it again. Comparing bytes
// catches differences in escaping, number formatting, element order or line endings that comparing
// records would miss.
TEST_F(SiteFile, WrittenReadAndWrittenAgainIsByteIdentical)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLTopoParameters topo;
  topo.Layer = L"Topo";
  XMLUnits units;
  units.SupervisorPassword = L"boss";
  units.LockedMenuItems = {1, 2};
  units.LockedDialogCtrls = {{3, {4}}};
  // The name of a flag set becomes its element name, and each flag becomes a child holding yes or
  // no.
  XMLFlags flags{L"ViewFlags", {{L"Grid", true}, {L"Axes", false}}};
  ASSERT_TRUE(file.CreateRecord(topo));
  ASSERT_TRUE(file.CreateRecord(SampleSite()));
  ASSERT_TRUE(file.CreateRecord(units));
  ASSERT_TRUE(file.CreateRecord(XMLProject{L"road.qj3"}));
  ASSERT_TRUE(
      file.CreateRecord(XMLSiteMachineClient{L"Ann", L"Grading", L"", L"Gravel", L"", 7, 4294967295u}));
  ASSERT_TRUE(file.CreateRecord(SampleBase()));
  ASSERT_TRUE(file.CreateRecord(XMLHoleParameters()));
  ASSERT_TRUE(file.CreateRecord(XMLWendloData{L"points.csv", true, L",", 1, 3}));
  ASSERT_TRUE(file.CreateRecord(XMLNEE{L"BM1", 1000.5, 2000.25, 2.0e-308}));
  ASSERT_TRUE(file.CreateRecord(XMLColour{L"Cut", 255, 0, 2147483647}));
  ASSERT_TRUE(file.CreateRecord(flags));

  std::string first = folder_.Path() + "/_params.xml", second = folder_.Path() + "/again.xml";
  ASSERT_TRUE(file.WriteToFile(platform::FromUtf8(first), true));
  CXMLSiteFile back;
  ASSERT_TRUE(back.ReadFromFile(platform::FromUtf8(first)));
  ASSERT_TRUE(back.WriteToFile(platform::FromUtf8(second), true));
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));

  // Rewriting every record with the values it holds changes nothing.
  XMLTopoParameters topoBack;
  XMLSiteParameters siteBack;
  XMLUnits unitsBack;
  XMLBaseStationData baseBack;
  ASSERT_TRUE(back.ExtractRecord(topoBack));
  ASSERT_TRUE(back.ExtractRecord(siteBack));
  ASSERT_TRUE(back.ExtractRecord(unitsBack));
  ASSERT_TRUE(back.ExtractRecord(baseBack));
  EXPECT_EQ(topoBack, topo);
  EXPECT_EQ(siteBack, SampleSite());
  EXPECT_EQ(unitsBack, units);
  EXPECT_EQ(baseBack, SampleBase());
  // The second argument permits replacing an unreadable record. This record is intact, so the call
  // has to take the ordinary update path and leave the flag down.
  ASSERT_TRUE(back.ModifyRecord(topoBack, true));
  ASSERT_TRUE(back.ModifyRecord(baseBack));
  // A file that was loaded and then given equal values still counts as unchanged, so Changed()
  // reflects differing content and not the number of modify calls.
  EXPECT_FALSE(back.Changed());
}

TEST_F(SiteFile, RecordsReadBackEqualWhatWasWritten)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLSiteMachineClient client{L"Ann", L"Grading", L"Rain", L"Gravel", L"Crew 2", 7, 9};
  XMLHoleParameters hole{1, 0.1, 1.5, 0.2, 3.0, 3.5, 2, 12.0, 0.5, 4, L"A", L"7"};
  XMLWendloData wendlo{L"points.csv", true, L";", -1, 3};
  XMLNEE nee{L"BM1", 1000.5, -2000.25, 2.0e-308};
  XMLColour colour{L"Fill", 0, 128, 255};
  XMLFlags flags{L"Options", {{L"A", true}, {L"B", false}}};
  ASSERT_TRUE(file.CreateRecord(client));
  ASSERT_TRUE(file.CreateRecord(hole));
  ASSERT_TRUE(file.CreateRecord(wendlo));
  ASSERT_TRUE(file.CreateRecord(nee));
  ASSERT_TRUE(file.CreateRecord(colour));
  ASSERT_TRUE(file.CreateRecord(flags));
  XMLSiteMachineClient c;
  XMLHoleParameters h;
  XMLWendloData w;
  XMLNEE n;
  XMLColour col;
  // Starts with the opposite of the stored values, so the comparison passes only if both flags
  // were really read. The names must be listed beforehand, since extraction fills known flags and
  // does not discover new ones.
  XMLFlags f{L"Options", {{L"A", false}, {L"B", true}}};
  EXPECT_TRUE(file.ExtractRecord(c));
  EXPECT_TRUE(file.ExtractRecord(h));
  EXPECT_TRUE(file.ExtractRecord(w));
  EXPECT_TRUE(file.ExtractRecord(n));
  EXPECT_TRUE(file.ExtractRecord(col));
  EXPECT_TRUE(file.ExtractRecord(f));
  EXPECT_EQ(c, client);
  EXPECT_EQ(h, hole);
  EXPECT_EQ(w, wendlo);
  EXPECT_EQ(n, nee);
  EXPECT_EQ(col, colour);
  EXPECT_EQ(f, flags);
}

TEST_F(SiteFile, DefaultSiteParametersHaveTheirFixedTexts)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateRecord(XMLSiteParameters()));
  std::wstring text = Text(file);
  for (const wchar_t* part :
       {L"<LastMachineFile>default.mx3</LastMachineFile>", L"<SiteServerPort>50999</SiteServerPort>",
        L"<SiteConnectionTimeout>10</SiteConnectionTimeout>",
        L"<LightBarZoneWidth>0.060960</LightBarZoneWidth>",
        L"<DefaultStationInterval>15.240000</DefaultStationInterval>"})
    EXPECT_NE(text.find(part), std::wstring::npos) << CStringA(part).GetString();
  XMLSiteParameters back;
  // Moves the field away from its default, so the later comparison proves that 0.060960 was parsed
  // from the document and not simply left in place.
  back.LightBarZoneWidth = 1;
  ASSERT_TRUE(file.ExtractRecord(back));
  EXPECT_EQ(back.LightBarZoneWidth, 0.06096) << "six decimals are what is kept";
}

TEST_F(SiteFile, SiteParametersOptionalValuesAndLists)
{
  // DefaultPlaneGridInterval and LastPolylineOffset are left out, and entry b has no Laser. The
  // first two show that optional values keep what the caller had; the second shows how a list
  // reacts to an incomplete entry.
  CXMLSiteFile file = FileWith(
      L"<SiteParameters><LastMachineFile>m</LastMachineFile><LastProjectFile/><LightBarZoneWidth>1</"
      L"LightBarZoneWidth>"
      L"<DefaultContourInterval>2</DefaultContourInterval><DefaultStationInterval>3</DefaultStationInterval>"
      L"<SiteServerName>s</SiteServerName><SiteServerPort>4</SiteServerPort>"
      L"<SiteConnectionTimeout>5</SiteConnectionTimeout><CurrentResourceFile/>"
      L"<ComplexSlopeReference><Name>a</Name><Bucket>1</Bucket><Laser>2</Laser></ComplexSlopeReference>"
      L"<ComplexSlopeReference><Name>b</Name><Bucket>1</Bucket></ComplexSlopeReference>"
      L"<ComplexSlopeReference><Name>c</Name><Bucket>1</Bucket><Laser>2</Laser></ComplexSlopeReference>"
      L"<BluetoothDeviceInfo><Address>x</Address><Name>y</Name></BluetoothDeviceInfo>"
      L"</SiteParameters>");
  XMLSiteParameters s;
  s.DefaultPlaneGridInterval = 42.0;
  s.LastPolylineOffset = 43.0;
  // Succeeds in spite of the broken list entry: a is read, b ends the list, and c is not reached
  // although it is complete. A true result therefore does not mean that every list element was
  // loaded.
  ASSERT_TRUE(file.ExtractRecord(s));
  EXPECT_EQ(s.DefaultPlaneGridInterval, 42.0);
  EXPECT_EQ(s.LastPolylineOffset, 43.0);
  ASSERT_EQ(s.ComplexSlopeReferences.size(), 1u) << "reading stops at the incomplete entry";
  EXPECT_EQ(s.ComplexSlopeReferences[0], (XMLComplexSlopeReference{L"a", 1, 2}));
  ASSERT_EQ(s.BluetoothDevices.size(), 1u);

  // An empty list on modify means "remove the elements", not "leave them alone". All three slope
  // entries go, including b and c, which were never read into s. The same call adds the two
  // missing optional values, 42 and 43.
  s.ComplexSlopeReferences.clear();
  s.BluetoothDevices.clear();
  ASSERT_TRUE(file.ModifyRecord(s));
  std::wstring text = Text(file);
  EXPECT_EQ(text.find(L"ComplexSlopeReference"), std::wstring::npos);
  EXPECT_EQ(text.find(L"BluetoothDeviceInfo"), std::wstring::npos);
  EXPECT_NE(text.find(L"<DefaultPlaneGridInterval>42.000000</DefaultPlaneGridInterval>"), std::wstring::npos);
  EXPECT_NE(text.find(L"<LastPolylineOffset>43.000000</LastPolylineOffset>"), std::wstring::npos);
}

// A record with a name is looked up by that name, and one with an empty name by index. The other
// fields take no part in the search, so Address may be anything.
TEST_F(SiteFile, NamedRecordsAreFoundByExactName)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateRecord(XMLBTDeviceInfo{L"1", L"Rover"}));
  ASSERT_TRUE(file.CreateRecord(XMLBTDeviceInfo{L"2", L"Base"}));
  ASSERT_TRUE(file.CreateRecord(XMLBTDeviceInfo{L"3", L"Base"}));
  XMLBTDeviceInfo found{L"", L"Base"};
  ASSERT_TRUE(file.ExtractRecord(found));
  EXPECT_EQ(found.Address, L"2") << "the first of equal names";
  XMLBTDeviceInfo wrongCase{L"", L"base"};
  EXPECT_FALSE(file.ExtractRecord(wrongCase));
  // The offset in the message is where the search ended: none of the three elements at 0, 1 and 2
  // matched, so it reports 3.
  EXPECT_EQ(file.LastError(), L"Extract Record: Could not find DOM Node <BluetoothDeviceInfo> offset 3");
  XMLBTDeviceInfo first;
  ASSERT_TRUE(file.ExtractRecord(first));
  EXPECT_EQ(first.Name, L"Rover") << "an empty name takes the element at the index";

  // Snapshot for the two failing calls below: a modify or remove that finds no match must leave
  // the text exactly as it was.
  CString before = file.WriteToStringW(false);
  EXPECT_FALSE(file.ModifyRecord(XMLBTDeviceInfo{L"9", L"None"}));
  EXPECT_FALSE(file.RemoveRecord(XMLBTDeviceInfo{L"9", L"None"}));
  EXPECT_EQ(file.WriteToStringW(false), before);
  // Only the first Base changes, from 2 to 7. Removing Rover then shifts the rest down, leaving 7
  // at index 0 and 3 at index 1, which is what the lookup by index finds.
  ASSERT_TRUE(file.ModifyRecord(XMLBTDeviceInfo{L"7", L"Base"}));
  ASSERT_TRUE(file.RemoveRecord(XMLBTDeviceInfo{L"", L"Rover"}));
  XMLBTDeviceInfo second{
      L"",
      L"",
  };
  ASSERT_TRUE(file.ExtractRecord(second, 1));
  EXPECT_EQ(second.Address, L"3");
  XMLBTDeviceInfo modified{L"", L"Base"};
  ASSERT_TRUE(file.ExtractRecord(modified));
  EXPECT_EQ(modified.Address, L"7");
}

TEST_F(SiteFile, RecordOperationsWorkUnderTheGivenParentOnly)
{
  // A site file as a derived file sees it: with access to its elements.
  struct GroupedFile : CXMLSiteFile {
    // Looks the element up again at each use, directly below the root, so the test keeps no node
    // across edits. It reports a failed lookup with EXPECT because it has to return a value.
    IXMLDOMNodePtr Group()
    {
      IXMLDOMNodePtr node;
      EXPECT_TRUE(ExtractXMLElement(m_pRoot, L"Group", node, L"Test", 0));
      return node;
    }
  } file;
  ASSERT_TRUE(file.ReadFromString(L"<HalvexSiteParameters><Group/><Colour><Name>Root</Name><Red>1</Red>"
                                  L"<Green>2</Green><Blue>3</Blue></Colour></HalvexSiteParameters>"));
  // Without a parent argument the calls work on the root's children. Passing the group moves both
  // the creation and the later index counting into that element.
  ASSERT_TRUE(file.CreateRecord(XMLColour{L"Inner", 4, 5, 6}, file.Group()));
  XMLColour fromRoot, fromGroup;
  ASSERT_TRUE(file.ExtractRecord(fromRoot));
  ASSERT_TRUE(file.ExtractRecord(fromGroup, 0, file.Group()));
  EXPECT_EQ(fromRoot.Name, L"Root");
  EXPECT_EQ(fromGroup, (XMLColour{L"Inner", 4, 5, 6}));
  XMLColour second;
  EXPECT_FALSE(file.ExtractRecord(second, 1)) << "the group's element is not a child of the root";
  ASSERT_TRUE(file.RemoveRecord(XMLColour{L"Inner", 0, 0, 0}, 0, file.Group()));
  EXPECT_TRUE(file.ExtractRecord(fromRoot, 0)) << "the root's element stays";
}

// When the record itself is missing, nothing is assigned to the caller's object. This differs from
// a record that exists but lacks a required child, where earlier fields may already have been
// filled.
TEST_F(SiteFile, ExtractBeyondTheLastElementLeavesTheRecordAlone)
{
  CXMLSiteFile file = FileWith(L"<Project><Filename>a</Filename></Project>");
  XMLProject p{L"mine"};
  EXPECT_FALSE(file.ExtractRecord(p, 1));
  EXPECT_EQ(p.Filename, L"mine");
  EXPECT_EQ(file.LastError(), L"Extract Record: Could not find DOM Node <Project> offset 1");
  EXPECT_TRUE(file.ExtractRecord(p, 0));
  EXPECT_EQ(p.Filename, L"a");
}

// Separates two kinds of absence: a missing optional child is added by modify, while a missing
// record makes modify fail without creating anything or raising the changed flag.
TEST_F(SiteFile, ModifyAppendsMissingChildrenButNeverTheRecord)
{
  CXMLSiteFile file = FileWith(L"<SiteMachineClient><CurrentOperator>Ann</CurrentOperator><CurrentActivity/>"
                               L"<CurrentDelay/><CurrentMaterial/><LastSelectedClient>1</LastSelectedClient>"
                               L"</SiteMachineClient>");
  XMLSiteMachineClient c;
  c.ClientName = L"x";
  c.LastAssignedTask = 5;
  EXPECT_TRUE(file.ExtractRecord(c)) << "ClientName and LastAssignedTask are optional";
  EXPECT_EQ(c.ClientName, L"x");
  EXPECT_EQ(c.LastAssignedTask, 5u);
  ASSERT_TRUE(file.ModifyRecord(c));
  std::wstring text = Text(file);
  // Added children go to the end of the record, after LastSelectedClient, and not to the place
  // they would have in a newly created one.
  EXPECT_NE(text.find(L"<LastSelectedClient>1</LastSelectedClient><ClientName>x</ClientName>"
                      L"<LastAssignedTask>5</LastAssignedTask></SiteMachineClient>"),
            std::wstring::npos)
      << CStringA(text.c_str()).GetString();

  CXMLSiteFile empty = FileWith(L"");
  EXPECT_FALSE(empty.ModifyRecord(XMLProject{L"a"}));
  EXPECT_FALSE(empty.Changed());
  EXPECT_EQ(Text(empty).find(L"Project"), std::wstring::npos);

  CXMLSiteFile noMaterial =
      FileWith(L"<SiteMachineClient><CurrentOperator>Bo</CurrentOperator><CurrentActivity/>"
               L"<CurrentDelay/><LastSelectedClient>1</LastSelectedClient></SiteMachineClient>");
  XMLSiteMachineClient d;
  // CurrentMaterial is required, so the call fails, but CurrentOperator has been assigned by then.
  // Callers must not take false to mean that their record is untouched.
  EXPECT_FALSE(noMaterial.ExtractRecord(d));
  EXPECT_EQ(d.CurrentOperator, L"Bo");
}

TEST_F(SiteFile, RecreateFlagReplacesABrokenRecordOnlyAtIndexZero)
{
  // Layer holds an element where its text belongs, which makes the record impossible to read or
  // update in place. The X element also serves as a marker for whether the old content is still
  // there.
  const std::wstring broken = L"<TopoParameters><Active>no</Active><Layer><X/></Layer></TopoParameters>";
  XMLTopoParameters topo;
  topo.Layer = L"New";
  {
    CXMLSiteFile file = FileWith(broken + broken);
    // With the flag set at index 0, both broken elements are removed and a single new one is
    // written, so a later read at index 1 finds nothing.
    ASSERT_TRUE(file.ModifyRecord(topo, true));
    std::wstring text = Text(file);
    EXPECT_EQ(text.find(L"<X/>"), std::wstring::npos) << "every old element removed";
    XMLTopoParameters back;
    ASSERT_TRUE(file.ExtractRecord(back));
    EXPECT_EQ(back, topo);
    XMLTopoParameters none;
    EXPECT_FALSE(file.ExtractRecord(none, 1));
  }
  {
    CXMLSiteFile file = FileWith(broken);
    EXPECT_FALSE(file.ModifyRecord(topo, false));
    EXPECT_NE(Text(file).find(L"<X/>"), std::wstring::npos);
  }
  {
    CXMLSiteFile file = FileWith(broken + broken + broken);
    // At index 2 the flag has no effect: the call fails and the broken elements stay. Replacing
    // would drop all elements of the type, so it is tied to index 0.
    EXPECT_FALSE(file.ModifyRecord(topo, true, 2));
    XMLTopoParameters first;
    EXPECT_FALSE(file.ExtractRecord(first, 0)) << "the first element is still the broken one";
  }
}

// Code that saves only when Changed() is true will not learn of a removal from this flag. The
// record needs no complete content to be removed, as Wendlo here has just one of its children.
TEST_F(SiteFile, RemoveDoesNotRaiseChanged)
{
  CXMLSiteFile file = FileWith(L"<Wendlo><LastUsed/></Wendlo>");
  EXPECT_TRUE(file.RemoveRecord(XMLWendloData()));
  EXPECT_FALSE(file.Changed());
  EXPECT_FALSE(file.RemoveRecord(XMLWendloData()));
  EXPECT_EQ(file.LastError(), L"Remove Record: Could not find DOM Node <Wendlo>");
}

TEST_F(SiteFile, FailureTextsWithoutDocument)
{
  CXMLSiteFile file;
  // Pairs a deferred call with its expected message. The lambdas capture the one file by
  // reference, so they must run while it is alive, and each failure overwrites the previous error
  // text.
  struct Case {
    std::function<bool()> call;
    const wchar_t* text;
  };
  // The wording depends on the operation: create gives "CreateRecord (X)", extract and modify give
  // "X", remove gives "Remove X Record". Flag sets report as "Flags" and not under their own name
  // F. The last two cases have no name and get the name error, although no document is open
  // either, so on extract and remove the name is checked first.
  const Case cases[] = {
      {[&] { return file.CreateRecord(XMLWendloData()); }, L"CreateRecord (Wendlo): No DOM Document open"},
      {[&] { return file.CreateRecord(XMLSiteParameters()); },
       L"CreateRecord (SiteParameters): No DOM Document open"},
      {[&] {
         return file.CreateRecord(XMLFlags{L"F", {}});
       },
       L"CreateRecord (Flags): No DOM Document open"},
      {[&] { return file.CreateRecord(XMLBTDeviceInfo()); },
       L"CreateRecord (BluetoothDeviceInfo): No DOM Document open"},
      {[&] { return file.CreateRecord(XMLBaseStationData()); },
       L"CreateRecord (BaseStationData): No DOM Document open"},
      {[&] {
         XMLNEE r;
         return file.ExtractRecord(r);
       },
       L"NEE: No DOM Document open"},
      {[&] {
         XMLFlags r{L"F", {}};
         return file.ExtractRecord(r);
       },
       L"Flags: No DOM Document open"},
      {[&] { return file.ModifyRecord(XMLHoleParameters(), true); }, L"HoleParameters: No DOM Document open"},
      {[&] { return file.ModifyRecord(XMLComplexSlopeReference()); },
       L"ComplexSlopeReference: No DOM Document open"},
      {[&] { return file.RemoveRecord(XMLColour()); }, L"Remove Colour Record: No DOM Document open"},
      {[&] {
         return file.RemoveRecord(XMLFlags{L"F", {}});
       },
       L"Remove Flags Record: No DOM Document open"},
      {[&] { return file.RemoveRecord(XMLBaseStationData()); },
       L"Remove BaseStationData Record: No DOM Document open"},
      {[&] { return file.RemoveRecord(XMLSiteMachineClient()); },
       L"Remove SiteMachineClient Record: No DOM Document open"},
      {[&] { return file.RemoveRecord(XMLFlags()); }, L"Flags object requires Name"},
      {[&] {
         XMLFlags r;
         return file.ExtractRecord(r);
       },
       L"Flags object requires Name"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call());
    EXPECT_EQ(file.LastError(), c.text);
  }
}

// "C D" contains a space and cannot be an XML element name. A and B have been written by then and
// are not rolled back, and E is not attempted, so a failed create can leave a partial record in
// the document.
TEST_F(SiteFile, CreateStopsAtTheFirstFailingChild)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLFlags flags{L"Set", {{L"A", true}, {L"B", false}, {L"C D", true}, {L"E", true}}};
  EXPECT_FALSE(file.CreateRecord(flags));
  EXPECT_EQ(file.LastError(), L"C D: Could not create element");
  EXPECT_NE(Text(file).find(L"<Set><A>yes</A><B>no</B></Set>"), std::wstring::npos);
}

TEST_F(SiteFile, FlagSetsReadOnlyTheirKnownFlags)
{
  // The first set lacks A and carries an extra C. Extraction keeps the caller's true for A, turns
  // B from false to true, and ignores C, so the map still has two entries.
  CXMLSiteFile file = FileWith(L"<Set><B>yes</B><C>yes</C></Set><Set><A>no</A></Set>");
  XMLFlags f{L"Set", {{L"A", true}, {L"B", false}}};
  ASSERT_TRUE(file.ExtractRecord(f));
  EXPECT_TRUE(f.Flags[L"A"]);
  EXPECT_TRUE(f.Flags[L"B"]);
  EXPECT_EQ(f.Flags.size(), 2u);
  XMLFlags empty{L"Set", {}};
  // With no known flags there is nothing to read, and the call reports failure although the Set
  // element exists.
  EXPECT_FALSE(file.ExtractRecord(empty));

  // Index 1 addresses the second set: A changes from no to yes and Z is appended. The first set
  // must keep its B and C.
  ASSERT_TRUE(file.ModifyRecord(XMLFlags{L"Set", {{L"A", true}, {L"Z", false}}}, 1));
  EXPECT_NE(Text(file).find(L"<Set><A>yes</A><Z>no</Z></Set>"), std::wstring::npos);
  EXPECT_NE(Text(file).find(L"<Set><B>yes</B><C>yes</C></Set>"), std::wstring::npos);
}

// Latitude, longitude and height are multiplied by a million for storage, so 0.8 becomes
// 800000.000000 and 0.001 becomes 1000.000000, and reading divides again. The unset longitude
// bypasses the scaling and is written as NULL; scaled and printed it would turn into 0.000000 and
// come back as a real position.
TEST_F(SiteFile, BaseStationPositionIsStoredScaled)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateRecord(SampleBase()));
  std::wstring text = Text(file);
  EXPECT_NE(text.find(L"<LastWGS84><Latitude>800000.000000</Latitude><Longitude>NULL</Longitude>"
                      L"<Height>1000.000000</Height></LastWGS84>"),
            std::wstring::npos);
  // The search covers the whole document, so no other value of the sample may contain the digits
  // 1234.
  EXPECT_EQ(text.find(L"1234"), std::wstring::npos) << "the PIN is stored protected";
  XMLBaseStationData back;
  ASSERT_TRUE(file.ExtractRecord(back));
  EXPECT_EQ(back.Latitude, 0.8);
  EXPECT_EQ(back.Longitude, 2.0e-308) << "an unset position value stays unset";
  EXPECT_EQ(back.Height, 0.001);
  EXPECT_EQ(back.GSMPin, L"1234");
}

TEST_F(SiteFile, BaseStationWithoutPositionOrOptionalFlags)
{
  // Leaves out LastWGS84 entirely, along with the optional elements after UseGlonass. Only the
  // missing position makes the extraction fail.
  CXMLSiteFile file =
      FileWith(L"<BaseStationData><Radio><Type>t</Type><Port>1</Port><PortIndex>2</PortIndex>"
               L"<BaudRate>9600</BaudRate><CorrectionType>c</CorrectionType><GSMPin/></Radio>"
               L"<AntennaHeight>1.5</AntennaHeight><AntennaType>a</AntennaType>"
               L"<AntennaHeightMeasuredToBase>no</AntennaHeightMeasuredToBase><UseCoop>no</UseCoop>"
               L"<UseMultiPath>no</UseMultiPath><UseGlonass>yes</UseGlonass></BaseStationData>");
  XMLBaseStationData b;
  b.Latitude = 1;
  b.Longitude = 2;
  b.Height = 3;
  EXPECT_FALSE(file.ExtractRecord(b));
  EXPECT_EQ(b.Latitude, 1.0);
  EXPECT_EQ(b.Longitude, 2.0);
  EXPECT_EQ(b.Height, 3.0);
  // The radio values and UseGlonass are filled in although the call returned false, while the
  // position fields keep the caller's 1, 2 and 3.
  EXPECT_EQ(b.BaudRate, 9600u);
  EXPECT_TRUE(b.UseGlonass);
  EXPECT_FALSE(file.ModifyRecord(b)) << "a missing position element is not created";
  EXPECT_EQ(Text(file).find(L"LastWGS84"), std::wstring::npos);

  CXMLSiteFile complete;
  ASSERT_TRUE(complete.NewDocument());
  ASSERT_TRUE(complete.CreateRecord(SampleBase()));
  std::wstring text = Text(complete);
  // Each literal must occur exactly as the sample writes it: if find returned npos, erase would
  // throw std::out_of_range.
  for (const wchar_t* optional : {L"<UseGalileo>no</UseGalileo>", L"<UseBeidou>no</UseBeidou>",
                                  L"<UseQZSS>yes</UseQZSS>", L"<BaseDescription>Gate</BaseDescription>"})
    text.erase(text.find(optional), std::wcslen(optional));
  ASSERT_TRUE(complete.ReadFromString(text.c_str()));
  XMLBaseStationData read;
  EXPECT_TRUE(complete.ExtractRecord(read)) << "the last four are optional";
}

TEST_F(SiteFile, BrokenParametersFileFailsAndKeepsDefaults)
{
  // Resolves below the temporary folder, so the test overwrites its own parameters file and not
  // that of the user running it.
  CString path = CXMLSiteFile::UserParametersPath();
  ASSERT_FALSE(path.IsEmpty());
  EXPECT_EQ(path, platform::FromUtf8(folder_.Path() + "/Halvex/Velmora/_params.xml"));
  CXMLSiteFile good;
  ASSERT_TRUE(good.NewDocument());
  ASSERT_TRUE(good.CreateRecord(XMLUnits()));
  ASSERT_TRUE(good.WriteToFile(path, true));
  // The damaged variants are derived from a valid file. Half of it ends before the root is closed,
  // and a second root after the first is not well-formed XML, so the parser has to reject both.
  std::string bytes = ReadBytes(CStringA(path).GetString());
  const std::pair<const char*, std::string> cases[] = {
      {"truncated", bytes.substr(0, bytes.size() / 2)},
      {"garbage", "\x01\x02 not xml at all"},
      {"two roots", bytes + "<HalvexSiteParameters/>"},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    WriteBytes(CStringA(path).GetString(), content);
    CXMLSiteFile file;
    EXPECT_FALSE(file.ReadFromFile(path));
    EXPECT_EQ(file.LastError(), L"ReadFromFile: Could not read DOM document");
    // Recovery after a failed read: a new empty document makes the file usable again. Extracting
    // units then fails because there is no such record, not because no document is open.
    ASSERT_TRUE(file.NewDocument());
    XMLUnits units;
    units.Dimension = 1;
    EXPECT_FALSE(file.ExtractRecord(units));
    EXPECT_EQ(units, XMLUnits()) << "the caller's defaults are kept";
    EXPECT_EQ(file.FilePath(), path) << "the next write goes to the same file";
  }
}

TEST_F(SiteFile, SiteViewSharesAnotherFilesDocument)
{
  CXMLSiteFile owner;
  ASSERT_TRUE(owner.NewDocument());
  // The cast selects the constructor that takes a pointer to a base file, which attaches to the
  // owner's document and does not start a separate one. A record created through the view is then
  // readable through the owner without saving or reloading.
  CXMLSiteFile view(static_cast<const CXMLBaseFile*>(&owner));
  ASSERT_TRUE(view.CreateRecord(XMLProject{L"shared"}));
  XMLProject p;
  ASSERT_TRUE(owner.ExtractRecord(p));
  EXPECT_EQ(p.Filename, L"shared");
}
