/*
 * Feeds LandXML text to the importer through the plug-in's factory and checks the interchange data
 * that comes out. Small builder functions compose the XML as strings, Doc puts them inside a root,
 * and LandXMLRun writes the bytes to a temporary file and imports them in its constructor, so a
 * test reads a finished result. Geometry is looked up in the first dataset, while profiles and
 * road templates are also found by name in dictionaries of the data. Where a case is refused
 * without failing the import, the log lines and the refusal counts are checked as well.
 */
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEParcel.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "orbisk/ieObjects/IESurface.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "platform/brastel/Brastel.h"
#include "ravenda/RavendaExports.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Text = qelv_text::CQelvStringT<wchar_t>;

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
const std::string kRoot12 = "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n";

// A LandXML 1.2 document around the body, with CR LF line ends as producers write them.
std::string Doc(const std::string& body, const std::string& units = "")
{
  // The units stand before the body because a conversion applies to what is read after the Units
  // element; placed behind it they would leave the body's lengths in metres.
  return kDeclaration + kRoot12 + units + body + "\r\n</LandXML>\r\n";
}

// The defaults leave lengths unscaled. Tests that look at directions pass their own angular units,
// such as decimal degrees or grads.
std::string Metric(const std::string& linear = "meter", const std::string& angular = "radians",
                   const std::string& direction = "radians")
{
  return "<Units><Metric linearUnit=\"" + linear + "\" angularUnit=\"" + angular + "\" directionUnit=\"" +
         direction + "\"/></Units>\r\n";
}

// One import of the bytes as a LandXML file through the factory, in the caller's thread.
struct LandXMLRun {
  std::filesystem::path file;
  CIEData data{TIESettings()};
  EIEResult result = IER_NO_DATA;

  // `stopRequested`: the data's own stop request is raised before the read.
  explicit LandXMLRun(const std::string& bytes, bool stopRequested = false)
  {
    // The request has to be raised before the import starts, because the import runs to its end
    // inside this constructor and nothing could reach it afterwards.
    if (stopRequested)
      data.RequestStop();
    static std::atomic<int> counter{0};
    file = std::filesystem::temp_directory_path() /
           ("ravenda_landxml_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".xml");
    std::ofstream(file, std::ios::binary) << bytes;
    testsupport::LeaveFuzzSeed("ravenda-landxml", file.filename().string(), bytes);
    // Runs in the calling thread, so the result and the data are final when the constructor
    // returns. No job unit is set here, and the tests expect their lengths in metres.
    result = IImporter::ImportInTheSameThread(&data, file.wstring().c_str(), IMPORT_LANDXML, &MakeImporter,
                                              IImporter::Text());
  }
  ~LandXMLRun() { std::filesystem::remove(file); }

  CIEDataset& Set() { return *data.GetDatasetAt(0); }
  // The index counts the dataset's objects of every kind, not the points alone, and the cast does
  // not check the kind. A test must know that the object at this place is a design point, which
  // holds when points come first in the document.
  const CIEDesignPoint* Point(int index) { return static_cast<const CIEDesignPoint*>(Set().GetObjectAt(index)); }
  int Count(EIEObjectsType type)
  {
    // There is no count to ask for: the walk goes on until GetObjectAt gives null, then the
    // objects of the wanted type are what was counted.
    int n = 0;
    for (int i = 0; Set().GetObjectAt(i); ++i)
      n += Set().GetObjectAt(i)->GetType() == type ? 1 : 0;
    return n;
  }
  const CIEPolyLine* Breakline(int which)
  {
    // The index counts breaklines alone, because the && lowers it only when the type fits. With
    // which = 1 the first breakline compares 1 with 0 and leaves 0, and the second one matches.
    // Null means there are fewer breaklines than asked for.
    for (int i = 0; Set().GetObjectAt(i); ++i)
      if (Set().GetObjectAt(i)->GetType() == IE_BREAKLINE && which-- == 0)
        return static_cast<const CIEPolyLine*>(Set().GetObjectAt(i));
    return nullptr;
  }
  const CIEHorizontalAlignment* Horizontal(int alignment)
  {
    // The alignment is used without a test for null, so the index must be below
    // GetNumberOfAlignments. The cast relies on the part kind asked for.
    return static_cast<const CIEHorizontalAlignment*>(
        Set().GetAlignmentAt(alignment)->GetAlignmentPart(IIEAlignmentPart::PART_HORIZONTAL));
  }
};

std::string W(const Text& text)
{
  // Lets filesystem::path turn the wide text into the narrow native encoding. Names with
  // characters outside ASCII are compared as wide strings in the tests below, so that those checks
  // do not depend on this conversion.
  return std::filesystem::path(std::wstring(text.GetString())).string();
}

} // namespace

// ---- Document walk, units, application -------------------------------------------------------

TEST(LandXMLImporter, DocumentFormsOfRealProducersAreRead)
{
  // One group with one point, put into documents of different shape. The result must be the same
  // point each time, so the cases vary line ends, the declaration, comments and the byte-order
  // mark while the values stay 10, 20 and 30.
  const std::string points = "<CgPoints name=\"G\"><CgPoint name=\"1\">10 20 30</CgPoint></CgPoints>";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"pretty 1.2 with CR LF", Doc("<CgPoints name=\"G\">\r\n  <CgPoint name=\"1\">10 20 30</CgPoint>\r\n</CgPoints>")},
      {"1.0 root", kDeclaration + "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.0\" version=\"1.0\">\n" +
                       points + "\n</LandXML>\n"},
      {"one line", "<?xml version=\"1.0\"?><LandXML version=\"1.2\">" + points + "</LandXML>"},
      {"root on the declaration's line", "<?xml version=\"1.0\"?><LandXML>\n" + points + "\n</LandXML>\n"},
      {"comments", Doc("<!-- exported -->\r\n" + points + "\r\n<!--\r\n<CgPoints name=\"X\"/>\r\n-->")},
      {"text on lines of its own", Doc("<CgPoints name=\"G\">\n<CgPoint name=\"1\">\n10 20\n30\n</CgPoint>\n</CgPoints>")},
      {"UTF-8 mark", "\xEF\xBB\xBF" + Doc(points)},
      {"no end tag of the root", kDeclaration + kRoot12 + points + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LandXMLRun run(c.bytes);
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.data.GetNumberOfDatasets(), 1);
    EXPECT_EQ(W(run.Set().GetName()), "Import dataset");
    // The null check comes before the coordinates, which would otherwise be read through a null
    // pointer.
    ASSERT_NE(run.Point(0), nullptr);
    EXPECT_EQ(run.Point(0)->GetStation().x, 10.0);
    EXPECT_EQ(run.Point(0)->GetStation().y, 20.0);
    EXPECT_EQ(run.Point(0)->GetStation().z, 30.0);
    // A second object would mean that something was read twice or that the group inside the
    // comment was taken for an element.
    EXPECT_EQ(run.Set().GetObjectAt(1), nullptr);
  }
}

// The first three cases never reach a root and are refused, while a document that has a root and
// is then cut off counts as read. The binary case gives its length explicitly, because the bytes
// contain a zero at which a plain C string would end.
TEST(LandXMLImporter, FilesThatAreNoLandXMLGiveAClearResult)
{
  // The search for the root gives up after a bounded number of tokens. The two strings lie on
  // either side of that bound: 999 elements before the root are accepted and 1001 are refused, so
  // the test does not fix the exact number in between.
  std::string manyTokens = kDeclaration;
  for (int i = 0; i < 1001; ++i)
    manyTokens += "<x/>\n";
  std::string fewTokens = kDeclaration;
  for (int i = 0; i < 999; ++i)
    fewTokens += "<x/>\n";
  const struct {
    const char* what;
    std::string bytes;
    EIEResult expected;
  } cases[] = {
      {"plain text", "just some words\n", IER_INCORRECT_FORMAT},
      {"empty file", "", IER_INCORRECT_FORMAT},
      {"no root", kDeclaration + "<Other/>\n", IER_INCORRECT_FORMAT},
      {"1001 tokens before the root", manyTokens + "<LandXML>\n</LandXML>\n", IER_INCORRECT_FORMAT},
      {"999 tokens before the root", fewTokens + "<LandXML>\n</LandXML>\n", IER_OK},
      {"text before the first tag", kDeclaration + "stray\n<LandXML>\n</LandXML>\n", IER_INCORRECT_FORMAT},
      // Text before any tag is taken only as the very first token of a file marked as UTF-8;
      // text after a tag is passed over.
      {"text as the first token of a marked file", "\xEF\xBB\xBF" + kDeclaration + "stray\n<LandXML>\n</LandXML>\n",
       IER_OK},
      {"text after a tag before the root", kDeclaration + "<x/>stray\n<LandXML>\n</LandXML>\n", IER_OK},
      // Read to its end, a document cut inside a tag keeps what was read.
      {"truncated inside a tag", kDeclaration + "<LandXML>\n<CgPoints name=\"a", IER_OK},
      {"binary", std::string("<?xml version=\"1.0\"?>\n\0\x01\x02<<<>>>\xFF", 30), IER_INCORRECT_FORMAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LandXMLRun run(c.bytes);
    EXPECT_EQ(run.result, c.expected);
  }
  CIEData data{TIESettings()};
  EXPECT_EQ(IImporter::ImportInTheSameThread(&data, L"/no/such/folder/file.xml", IMPORT_LANDXML, &MakeImporter,
                                             IImporter::Text()),
            IER_FILE_OPEN_FAILED);
}

TEST(LandXMLImporter, UnitsConvertEveryLengthReadAfterThem)
{
  // The file holds 1000 of the unit and the table the metres expected. A foot gives 1000 * 0.3048
  // = 304.8 and the survey foot 1000 * 1200 / 3937, about 304.8006. The name "furlong" is not
  // known to the importer and leaves the value as it stands, as if it were metres.
  const struct {
    const char* unit;
    double meters; // of the value 1000
  } cases[] = {{"meter", 1000.0}, {"foot", 304.8},     {"USSurveyFoot", 1000.0 * 1200.0 / 3937.0},
               {"inch", 25.4},    {"mile", 1609344.0}, {"furlong", 1000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    LandXMLRun run(Doc("<CgPoints><CgPoint>1000 0 0</CgPoint></CgPoints>",
                       "<Units><Imperial linearUnit=\"" + std::string(c.unit) + "\"/></Units>"));
    ASSERT_EQ(run.result, IER_OK);
    // The tolerance grows with the value, from 2.54e-5 m for the inch to about 1.6 m for the mile.
    EXPECT_NEAR(run.Point(0)->GetStation().x, c.meters, 1e-6 * c.meters);
  }
  // Points before the Units element stay in meters.
  LandXMLRun late(Doc("<CgPoints><CgPoint>1000 0 0</CgPoint></CgPoints>" + Metric("foot") +
                      "<CgPoints><CgPoint>1000 0 0</CgPoint></CgPoints>"));
  // The same number is read on both sides of a Units element. The first point is already stored
  // when the unit becomes known and is not converted afterwards; the second takes the foot.
  EXPECT_EQ(late.Point(0)->GetStation().x, 1000.0);
  EXPECT_NEAR(late.Point(1)->GetStation().x, 304.8, 1e-9);
}

// The name goes to text 0 of the job and the manufacturer to text 1. Without a name neither is
// taken: the manufacturer in the second document is well formed and still must not arrive. The
// first document also shows that an entity in an attribute is decoded on its way to the job.
TEST(LandXMLImporter, ApplicationNamesTheJobAndOnlyWithAName)
{
  LandXMLRun named(Doc("<Application name=\"Roads &amp; More\" manufacturer=\"Maker\"/>"));
  EXPECT_EQ(named.result, IER_OK);
  EXPECT_EQ(W(named.data.GetJobInfo().m_sTexts[0]), "Roads & More");
  EXPECT_EQ(W(named.data.GetJobInfo().m_sTexts[1]), "Maker");
  LandXMLRun nameless(Doc("<Application manufacturer=\"Maker\"/>"));
  EXPECT_EQ(nameless.result, IER_OK);
  EXPECT_TRUE(nameless.data.GetJobInfo().m_sTexts[1].IsEmpty());
}

TEST(LandXMLImporter, LowMemoryAndTheStopFlagEndTheImport)
{
  // A long run of elements the importer has no use for, so that the import has plenty of steps at
  // which it can ask for the free memory.
  std::string body;
  for (int i = 0; i < 1200; ++i)
    body += "<Other/>\n";
  // Replaces the source of the free-memory figure with one that reports a fixed low value. The
  // replacement holds for the whole process, so it is taken back with null right after the run;
  // otherwise the later imports would end with IER_OUT_OF_MEMORY too.
  qelv_mem::SetFreeMemoryQuery([]() -> std::uint64_t { return 0x600000 - 1; });
  {
    LandXMLRun run(Doc(body));
    EXPECT_EQ(run.result, IER_OUT_OF_MEMORY);
  }
  qelv_mem::SetFreeMemoryQuery(nullptr);
  // The static flag stops every import in the process. It has to be lowered before the next two
  // runs, or both would stop whatever their own request says and the difference between them could
  // not be seen.
  CIEData::m_bStopProcess = true;
  {
    LandXMLRun run(Doc("<CgPoints><CgPoint>1 2 3</CgPoint></CgPoints>"));
    // Unlike the KOF importer, which answers IER_OK for a stopped read, this one reports the stop.
    EXPECT_EQ(run.result, IER_STOPPED);
  }
  CIEData::m_bStopProcess = false;  // This import's own stop request ends it too; it is not another import's.
  LandXMLRun own(Doc("<CgPoints><CgPoint>1 2 3</CgPoint></CgPoints>"), true);
  EXPECT_EQ(own.result, IER_STOPPED);
  LandXMLRun other(Doc("<CgPoints><CgPoint>1 2 3</CgPoint></CgPoints>"));
  EXPECT_NE(other.result, IER_STOPPED);
}

// ---- Points and surfaces ---------------------------------------------------------------------

TEST(LandXMLImporter, PointGroupsNestAndShareTheirLists)
{
  // Group B lies inside group A, and a2 follows after B has closed, so the reader has to return to
  // A. The second element named A must join the first one's list instead of making a new one.
  LandXMLRun run(Doc("<CgPoints name=\"A\">\n"
                     " <CgPoint name=\"a1\" code=\"K\" desc=\"kerb\">1 1 1</CgPoint>\n"
                     " <CgPoints name=\"B\"><CgPoint name=\"b1\">2 2 2</CgPoint></CgPoints>\n"
                     " <CgPoint name=\"a2\" code=\"K\">3 3</CgPoint>\n"
                     " <CgPoint name=\"bad\">1 2 3 4</CgPoint>\n"
                     "</CgPoints>\n"
                     "<CgPoints name=\"A\"><CgPoint name=\"a3\">4 4 4</CgPoint></CgPoints>"));
  ASSERT_EQ(run.result, IER_OK);
  // Counts a1, b1, a2 and a3. The point with four numbers is left out without spoiling the result.
  EXPECT_EQ(run.Count(IE_DESIGN_POINT), 4);
  ASSERT_EQ(run.Set().GetNumberOfObjectLists(), 2);
  const CIEObjectList* a = run.Set().FindObjectListByName(Text(L"A"));
  const CIEObjectList* b = run.Set().FindObjectListByName(Text(L"B"));
  ASSERT_TRUE(a && b);
  // a1 and a2 come from the first element and a3 from the second, which makes three in the shared
  // list. B's point is not counted again in A.
  EXPECT_EQ(a->GetNumberOfObjects(), 3);
  EXPECT_EQ(b->GetNumberOfObjects(), 1);
  EXPECT_EQ(W(run.Point(0)->GetStation().GetNotes()), "kerb");
  EXPECT_EQ(run.Point(0)->GetNumberOfCodes(), 1);
  // a1 and a2 both carry the code K, and the dictionary holds one description for it.
  EXPECT_EQ(run.data.GetIEDataDictionary()->GetSize(), 1);
  // Objects stand in document order across the groups: a1, b1, a2, a3. Index 2 is therefore a2,
  // the point with two numbers.
  EXPECT_EQ(run.Point(2)->GetStation().z, 0.0); // two numbers leave the elevation
  EXPECT_EQ(run.Point(0)->GetStation().GetCSType(), CS_DEFAULT);
  EXPECT_EQ(run.Point(0)->GetStation().GetStationAttrs(), 2u);
}

TEST(LandXMLImporter, NamesKeepTheirCharactersAndEntitiesAreDecoded)
{
  // The bytes are UTF-8 as the declaration says. The literal is split after \x9F because a
  // hexadecimal escape goes on as long as hex digits follow, and the "e" of the name would be
  // taken into it.
  LandXMLRun run(Doc("<CgPoints name=\"Gr\xC3\xB8nn\">"
                     "<CgPoint name=\"Stra\xC3\x9F" "e\" desc=\"45\xC2\xB0 &lt;edge&gt; &#248;&#xDF; &amp;&quot;&apos;\" "
                     "code=\"K&amp;G\">1 2 3</CgPoint></CgPoints>"));
  ASSERT_EQ(run.result, IER_OK);
  EXPECT_EQ(std::wstring(run.Point(0)->GetName().GetString()), L"Stra\u00DFe");
  // Covers both numeric forms, where &#248; is 0xF8 and &#xDF; is 0xDF, and the five named
  // entities. The bytes C2 B0 beside them check that decoding entities leaves the other characters
  // alone.
  EXPECT_EQ(std::wstring(run.Point(0)->GetStation().GetNotes().GetString()), L"45\u00B0 <edge> \u00F8\u00DF &\"'");
  EXPECT_NE(run.Set().FindObjectListByName(Text(L"Gr\u00F8nn")), nullptr);
  // The code is looked up by its decoded form, so the entity must be resolved before the
  // description is entered in the dictionary.
  EXPECT_NE(run.data.GetIEDataDictionary()->FindCodeDiscription(Text(L"K&G")), nullptr);
}

TEST(LandXMLImporter, HostileNestingIsBoundedAndHugeIdsAreNoFault)
{
  // Nests 100000 groups that are never closed. A reader that went one call deeper for each level
  // without a bound would run out of stack here. The point at the bottom must still arrive.
  std::string deep;
  for (int i = 0; i < 100000; ++i)
    deep += "<CgPoints name=\"n\">";
  deep += "<CgPoint>1 2 3</CgPoint>";
  std::string parcels;
  for (int i = 0; i < 100000; ++i)
    parcels += "<Parcels><Parcel name=\"p\">";
  LandXMLRun points(Doc(deep));
  EXPECT_EQ(points.Count(IE_DESIGN_POINT), 1);
  LandXMLRun nested(Doc(parcels));
  // The result starts as IER_NO_DATA, so this asks for no particular answer, just that the import
  // came back with one. Reaching this line is the real check.
  EXPECT_NE(nested.result, IER_NO_DATA);
  // The first id and the first two faces hold numbers far outside a 32-bit integer, and the last
  // face holds no number at all. Converting such a double to int is undefined in C++, so a range
  // check has to come before the conversion.
  LandXMLRun ids(Doc("<Surfaces><Surface name=\"S\"><Definition surfType=\"TIN\"><Pnts>"
                     "<P id=\"99999999999999\">0 0 0</P><P id=\"2\">1 0 0</P><P id=\"3\">0 1 0</P></Pnts>"
                     "<Faces><F>1e300 2 3</F><F>-1e300 2 3</F><F>nan 2 3</F></Faces></Definition></Surface></Surfaces>"));
  EXPECT_EQ(ids.result, IER_OK);
  EXPECT_EQ(ids.Set().GetNumberOfSurfaces(), 0); // the faces name no point read
}

TEST(LandXMLImporter, TinSurfacesResolveFacesThroughPointIds)
{
  // The ids go up in tens, so a reader that took the numbers in a face for positions in the list
  // would fail. Id 50 has four numbers and is dropped, which leaves four positions at 0 to 3.
  const std::string pnts = "<Pnts>\r\n<P id=\"10\">0 0 1</P>\r\n<P id=\"20\">10 0 2</P>\r\n<P id=\"30\">0 10 3</P>\r\n"
                           "<P id=\"40\">10 10 4</P>\r\n<P id=\"50\">1 2 3 4</P>\r\n</Pnts>\r\n";
  // The number of surfaces separates two cases that look alike. A surface that has points and no
  // faces is kept with 0 triangles, while one whose faces were all dropped is not kept. A face
  // value is cut to its whole part, so 30.9 names the point 30.
  const struct {
    const char* what;
    std::string faces;
    int expectedSurfaces;
    int triangles;
  } cases[] = {
      {"ids not 1..n", "<F>10 20 30</F><F>20 40 30</F>", 1, 2},
      {"values like 3.0", "<F>10.0 20.0 30.9</F>", 1, 1},
      {"four numbers skip the face", "<F>10 20 30 40</F><F>10 20 30</F>", 1, 1},
      {"a face naming an unknown id is dropped", "<F>10 20 30</F><F>10 20 99</F><F>20 40 30</F>", 1, 2},
      {"the point with four numbers was dropped", "<F>10 20 50</F>", 0, 0},
      {"no faces", "", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LandXMLRun run(Doc("<Surfaces><Surface name=\"Ground\"><Definition surfType=\"TIN\">" + pnts + "<Faces>" +
                       c.faces + "</Faces></Definition></Surface></Surfaces>"));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Set().GetNumberOfSurfaces(), c.expectedSurfaces);
    if (c.expectedSurfaces == 0)
      continue;
    const CIESurface* surface = run.Set().GetSurfaceAt(0);
    EXPECT_EQ(W(surface->GetName()), "Ground");
    EXPECT_EQ(surface->GetNumberOfPositions(), 4);
    EXPECT_EQ(surface->GetPositionAt(3).z, 4.0);
    ASSERT_EQ(surface->GetNumberOfTriangles(), c.triangles);
    if (c.triangles > 0) {
      // The triangle holds positions in the surface's list, not ids from the file: 10, 20 and 30
      // become 0, 1 and 2. In the cases that give triangles, the first face to survive is this
      // one.
      EXPECT_EQ(surface->GetTriangleAt(0)->GetPosition(CIETriangle::CORNER_1), 0);
      EXPECT_EQ(surface->GetTriangleAt(0)->GetPosition(CIETriangle::CORNER_2), 1);
      EXPECT_EQ(surface->GetTriangleAt(0)->GetPosition(CIETriangle::CORNER_3), 2);
    }
  }
}

// Surface points are read from the file's bytes where their line needs no decoding: every form
// of number gives the double the C library reads from it, bit for bit, and the points' ids the
// integers the attribute reader gives, on plain lines and on lines that are decoded alike.
TEST(LandXMLImporter, TinPointsReadFromBytesKeepTheValueOfEveryNumberForm)
{
  // The forms mix what a quick decimal reader can handle with what it must leave to the C library:
  // a negative zero, many digits, exponents, leading zeros, a bare decimal point and hexadecimal.
  // The largest, 999999999, stays just below the bound for TIN coordinates that a later test
  // checks.
  const char* const forms[] = {"6650000.123",
                               "-0.5",
                               "-0",
                               "0",
                               "0.1",
                               "0.3",
                               "2.675",
                               "100.000",
                               "123456.789012345",
                               "1234567.890123456",
                               "900719925.4740993",
                               "999999999",
                               "0.000000000000001",
                               "1.0000000000000002",
                               "-12.250",
                               "1e2",
                               "2.5E-3",
                               "1.",
                               "007.25",
                               "0x10",
                               "+7",
                               "599999.9999999999"};
  const struct {
    const char* what;
    const char* tail; // after each point on its line
  } lines[] = {{"plain lines", ""}, {"decoded lines", "<!-- \xC3\xA9 -->"}};
  // The second round adds a comment with a non-ASCII character to each line, so the same points
  // take the path of decoded lines. Both rounds compare with the same expected values.
  for (const auto& line : lines) {
    SCOPED_TRACE(line.what);
    std::string pnts = "<Pnts>\r\n";
    // The forms take the ids 1 to 22, so the ids from 30 on, added below, cannot collide with
    // them.
    int id = 1;
    for (const char* form : forms)
      pnts += "<P id=\"" + std::to_string(id++) + "\">" + form + " " + form + " 1</P>" + line.tail + "\r\n";
    // Ids the attribute reader reads in other forms, each met by a face.
    pnts += "<P id=\"0030\">1 2 3</P>\r\n<P name=\"n\" id=\"31\">4 5 6</P>\r\n<P id=\"&#51;2\">7 8 9</P>\r\n"
            "<P id=\"1234567890\">1 1 1</P>\r\n</Pnts>\r\n";
    LandXMLRun run(
        Doc("<Surfaces><Surface name=\"Ground\"><Definition surfType=\"TIN\">" + pnts +
            "<Faces><F>30 31 32</F><F>31 32 1234567890</F></Faces></Definition></Surface></Surfaces>"));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Set().GetNumberOfSurfaces(), 1);
    const CIESurface* surface = run.Set().GetSurfaceAt(0);
    const int n = static_cast<int>(std::size(forms));
    // The 22 forms and the four points with unusual ids. A form that was refused would show here,
    // before the positions are compared one by one.
    ASSERT_EQ(surface->GetNumberOfPositions(), n + 4);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(forms[i]);
      const double expected = std::wcstod(std::filesystem::path(forms[i]).wstring().c_str(), nullptr);
      // Compares the bytes because == would accept 0 for -0. The last bit counts as well, so a
      // value rounded twice on its way is noticed.
      EXPECT_EQ(std::memcmp(&surface->GetPositionAt(i).x, &expected, sizeof expected), 0)
          << surface->GetPositionAt(i).x << " against " << expected;
      EXPECT_EQ(std::memcmp(&surface->GetPositionAt(i).y, &expected, sizeof expected), 0);
    }
    ASSERT_EQ(surface->GetNumberOfTriangles(), 2);
    // The ids 0030, 31 and &#51;2 stand for 30, 31 and 32, as &#51; is the digit 3. They follow
    // the forms, so they lie at n, n + 1 and n + 2, and the long id of the second face at n + 3.
    EXPECT_EQ(surface->GetTriangleAt(0)->GetPosition(CIETriangle::CORNER_1), n);
    EXPECT_EQ(surface->GetTriangleAt(0)->GetPosition(CIETriangle::CORNER_2), n + 1);
    EXPECT_EQ(surface->GetTriangleAt(0)->GetPosition(CIETriangle::CORNER_3), n + 2);
    EXPECT_EQ(surface->GetTriangleAt(1)->GetPosition(CIETriangle::CORNER_3), n + 3);
  }
}

namespace {
// The diagnostic log's lines while it lives.
struct DiagnosticLines {
  std::vector<std::string> lines;
  DiagnosticLines()
  {
    // The sink keeps the address of this object and appends to it, so the object must stay where
    // it is while it is registered. The tests create it before the run and so destroy it after the
    // run, which keeps the lines of the whole import.
    qelv_diag::SetSink(
        [](const char* line, void* self) {
          static_cast<DiagnosticLines*>(self)->lines.emplace_back(line ? line : "");
        },
        this);
  }
  // Clears the sink without putting an earlier one back, so two of these must not be alive at
  // once: the end of one would silence the other.
  ~DiagnosticLines() { qelv_diag::SetSink(nullptr, nullptr); }
  bool Has(const std::string& part) const
  {
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

// Corners of a 10 by 10 square whose heights equal their ids. Point id n has x = 10 when n is even
// and y = 10 when n is 3 or 4, which lets a later test compute the expected values from the index.
const std::string kGridPoints =
    "<P id=\"1\">0 0 1</P><P id=\"2\">10 0 2</P><P id=\"3\">0 10 3</P><P id=\"4\">10 10 4</P>";

std::string TinDoc(const std::string& points, const std::string& faces)
{
  return Doc("<Surfaces><Surface name=\"Ground\"><Definition surfType=\"TIN\"><Pnts>" + points +
             "</Pnts><Faces>" + faces + "</Faces></Definition></Surface></Surfaces>");
}
} // namespace

// Point and face lines as producers write them, one element a line, are read whole from their
// bytes: the surface, its triangles and the refusals logged are those of the same elements read
// token by token (all on one line, or each line ending in a comment).
TEST(LandXMLImporter, SurfaceLinesReadWholeGiveWhatTheirTokensGive)
{
  const std::vector<std::string> points = {
      "<P id=\"1\">0 0 1</P>",        "<P id=\"2\">10.5 0 2</P>",    "<P id=\"3\">0 10 3 4</P>",
      "<P id=\"4\">1 2</P>",          "<P id=\"5\">a b c</P>",       "<P id=\"6\">1e999 0 0</P>",
      "<P id=\"7\">nan 0 0</P>",      "<P id=\"8\">  </P>",          "<P id=\"9\">5 5 5</P>",
      "<P id=\"0010\">10 10 4</P>",   "<P id=\"2\">20 20 20</P>",    "<P id=\"1234567890\">3 3 3</P>",
      "<P id=\"12\">\t7\t8\t9\t</P>", "<P id=\"13\">-0 +1 0x10</P>", "<P id=\"14\">1\"2 3 4</P>",
      "<P  id=\"15\">6 6 6</P>",      "<P id=\"16\" >6 7 6</P>"};
  const std::vector<std::string> faces = {"<F>1 2 9</F>",         "<F>2 10 9</F>",          "<F>1 2 3</F>",
                                          "<F>1 2</F>",           "<F>1 2 9 10</F>",        "<F>1.9 2 9</F>",
                                          "<F i=\"1\">1 2 9</F>", "<F>1234567890 9 12</F>", "<F>x 2 9</F>",
                                          "<F>13 15 16</F>",      "<F> 9  10  12 </F>"};
  // What one import leaves behind in a form that can be compared: coordinates, corner positions
  // and the log lines about refused elements.
  struct Read {
    std::vector<std::array<double, 3>> positions;
    std::vector<std::array<int, 3>> triangles;
    std::vector<std::string> refusals;
  };
  // Builds one document from the same elements and differs in nothing but the text put after each
  // point and face. Any difference between two results therefore comes from the way the lines were
  // read, not from their content.
  auto read = [&](const std::string& between) {
    std::string body =
        "<Surfaces>\r\n<Surface name=\"Ground\">\r\n<Definition surfType=\"TIN\">\r\n<Pnts>\r\n";
    for (const std::string& p : points)
      body += p + between;
    body += "</Pnts>\r\n<Faces>\r\n";
    for (const std::string& f : faces)
      body += f + between;
    body += "</Faces>\r\n</Definition>\r\n</Surface>\r\n</Surfaces>";
    // Created before the run, whose constructor does the whole import, so that the log lines of
    // the import are caught.
    DiagnosticLines log;
    LandXMLRun run(Doc(body));
    Read out;
    EXPECT_EQ(run.result, IER_OK);
    if (run.Set().GetNumberOfSurfaces() != 1) {
      ADD_FAILURE() << "no surface";
      return out;
    }
    const CIESurface* surface = run.Set().GetSurfaceAt(0);
    for (int i = 0; i < surface->GetNumberOfPositions(); ++i)
      out.positions.push_back(
          {surface->GetPositionAt(i).x, surface->GetPositionAt(i).y, surface->GetPositionAt(i).z});
    for (int i = 0; i < surface->GetNumberOfTriangles(); ++i) {
      const CIETriangle* t = surface->GetTriangleAt(i);
      out.triangles.push_back({t->GetPosition(CIETriangle::CORNER_1), t->GetPosition(CIETriangle::CORNER_2),
                               t->GetPosition(CIETriangle::CORNER_3)});
    }
    // Keeps the lines about TIN surfaces and leaves out the rest, so that other messages cannot
    // make the comparison fail.
    for (const std::string& line : log.lines)
      if (line.find("TIN surfaces") != std::string::npos)
        out.refusals.push_back(line);
    return out;
  };
  const Read whole = read("\r\n");
  // Ten of the seventeen points are kept. Those with too few or too many numbers, with words, with
  // nan or with 1e999 are among the refused ones.
  ASSERT_EQ(whole.positions.size(), 10u);
  // The faces kept are 1 2 9, 2 10 9, 1.9 2 9, 1234567890 9 12, 13 15 16 and 9 10 12. The others
  // have a wrong count of numbers, a word, a refused point or the invisible mark.
  ASSERT_EQ(whole.triangles.size(), 6u);
  // Id 2 occurs twice in the points. Position 1 must still hold the first one, 10.5 0 2, and not
  // the later 20 20 20.
  EXPECT_EQ(whole.positions[1], (std::array<double, 3>{10.5, 0, 2}));
  ASSERT_EQ(whole.refusals.size(), 1u);
  // With nothing in between, the points share one line; with the comment, each line ends in
  // something that is no point. Both keep the reader from taking a line as one whole element.
  for (const char* between : {"", "<!---->\r\n"}) {
    SCOPED_TRACE(between);
    const Read tokens = read(between);
    // Compares the bits, so that -0 and 0 differ. The smaller of the two sizes limits the read,
    // and the sizes themselves are compared in the next check.
    EXPECT_EQ(
        std::memcmp(whole.positions.data(), tokens.positions.data(),
                    std::min(whole.positions.size(), tokens.positions.size()) * sizeof(whole.positions[0])),
        0);
    EXPECT_EQ(whole.positions.size(), tokens.positions.size());
    EXPECT_EQ(whole.triangles, tokens.triangles);
    EXPECT_EQ(whole.refusals, tokens.refusals);
  }
}

// A face marked invisible is a hole or outside the boundary: no triangle of the TIN, and counted.
TEST(LandXMLImporter, InvisibleFacesAreNoTriangles)
{
  DiagnosticLines log;
  // The marked face stands between two others, and the last one says i="0", so the test tells the
  // value of the attribute from its mere presence.
  LandXMLRun run(TinDoc(kGridPoints, "<F>1 2 3</F><F i=\"1\">2 4 3</F><F i=\"0\">3 2 4</F>"));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Set().GetNumberOfSurfaces(), 1);
  const CIESurface* surface = run.Set().GetSurfaceAt(0);
  EXPECT_EQ(surface->GetNumberOfPositions(), 4) << "the points of an invisible face stay";
  ASSERT_EQ(surface->GetNumberOfTriangles(), 2);
  // The second triangle is the third face, 3 2 4, at positions 2, 1 and 3. Had the marked face 2 4
  // 3 been kept, these would be 1, 3 and 2.
  EXPECT_EQ(surface->GetTriangleAt(1)->GetPosition(CIETriangle::CORNER_1), 2);
  EXPECT_EQ(surface->GetTriangleAt(1)->GetPosition(CIETriangle::CORNER_2), 1);
  EXPECT_EQ(surface->GetTriangleAt(1)->GetPosition(CIETriangle::CORNER_3), 3);
  EXPECT_TRUE(log.Has("1 invisible faces left out"));
}

// A TIN point needs three finite coordinates within the bound of a site; a refused point keeps
// nothing of another, and a face naming it goes while the rest of the surface stays.
TEST(LandXMLImporter, TinPointsWithoutThreeSaneValuesAreRefused)
{
  // Covers values that are not finite, words, a missing or surplus number, an empty element and
  // coordinates beyond the bound. The bound itself is refused: -1e9 fails here while -999999999 is
  // accepted at the end of the test.
  const struct {
    const char* text;
  } cases[] = {{"1e308 20 5"}, {"nan 20 5"},    {"20 inf 5"}, {"20 20"},    {"20 abc 5"},
               {"-1e9 20 5"},  {"20 20 1e999"}, {""},         {"20 20 5 7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DiagnosticLines log;
    // The doubtful point is the last one and just the third face names it. One face must go with
    // it, and the two triangles of the square must stay.
    LandXMLRun run(
        TinDoc(kGridPoints + "<P id=\"5\">" + c.text + "</P>", "<F>1 2 3</F><F>2 4 3</F><F>2 5 4</F>"));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Set().GetNumberOfSurfaces(), 1);
    const CIESurface* surface = run.Set().GetSurfaceAt(0);
    ASSERT_EQ(surface->GetNumberOfPositions(), 4);
    // The four points that remain follow from their index: 0 to 3 give (0,0,1), (10,0,2), (0,10,3)
    // and (10,10,4). A number left over from the refused point would break this pattern.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(surface->GetPositionAt(i).x, i % 2 ? 10.0 : 0.0) << i;
      EXPECT_EQ(surface->GetPositionAt(i).y, i >= 2 ? 10.0 : 0.0) << i;
      EXPECT_EQ(surface->GetPositionAt(i).z, i + 1.0) << i;
    }
    EXPECT_EQ(surface->GetNumberOfTriangles(), 2);
    EXPECT_TRUE(log.Has("1 points refused")) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_TRUE(log.Has("1 faces dropped"));
    // The data hears of them too, for the import's finishing message.
    EXPECT_EQ(run.data.GetRefusals().points, 1);
    // One point and one face were refused, yet the import reached its end and the result is
    // IER_OK. The counts are what tells a caller that something is missing.
    EXPECT_EQ(run.data.GetRefusals().faces, 1);
    EXPECT_FALSE(run.data.GetRefusals().endedEarly);
  }
  // Values just inside the bound are a point like any other.
  LandXMLRun wide(TinDoc(kGridPoints + "<P id=\"5\">-999999999 20 5</P>", "<F>2 5 4</F>"));
  ASSERT_EQ(wide.Set().GetNumberOfSurfaces(), 1);
  EXPECT_EQ(wide.Set().GetSurfaceAt(0)->GetNumberOfPositions(), 5);
  EXPECT_EQ(wide.Set().GetSurfaceAt(0)->GetNumberOfTriangles(), 1);
}

TEST(LandXMLImporter, SurfacesOfOtherKindsAreDroppedButTheirBreaklinesStay)
{
  // Three surfaces, one of which is kept. Grid has a definition of another type, and Two has a TIN
  // definition followed by a grid one, which is enough to drop it. Old has the breaklines, a TIN
  // definition and a feature with a property that gives a name.
  LandXMLRun run(Doc("<Surfaces>\n"
                     "<Surface name=\"Grid\"><Definition surfType=\"grid\"><Pnts><P id=\"1\">0 0 0</P></Pnts>"
                     "</Definition></Surface>\n"
                     "<Surface name=\"Two\"><Definition surfType=\"TIN\"></Definition>"
                     "<Definition surfType=\"grid\"></Definition></Surface>\n"
                     "<Surface name=\"Old\">\n"
                     " <Breakline name=\"B1\"><PntList3D>1 2 3 4 5</PntList3D></Breakline>\n"
                     " <Breakline name=\"B2\"><PntList2D>\n1 2\n3 4\n5\n</PntList2D></Breakline>\n"
                     " <Definition surfType=\"TIN\"><Pnts><P id=\"1\">0 0 0</P></Pnts></Definition>\n"
                     " <Feature code=\"Gemini attributes\"><Property label=\"S_FCODE\" value=\"XYZ\"/></Feature>\n"
                     "</Surface>\n"
                     "</Surfaces>"));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Set().GetNumberOfSurfaces(), 1);
  // The property value replaces the element's own name for the surface.
  EXPECT_EQ(W(run.Set().GetSurfaceAt(0)->GetName()), "XYZ");
  ASSERT_EQ(run.Count(IE_BREAKLINE), 2);
  const CIEPolyLine* b1 = run.Breakline(0);
  // The breaklines were named with the surface's original name in front, since they are read
  // before the feature that renames it.
  EXPECT_EQ(W(b1->GetName()), "Old#B1");
  // Five numbers hold one complete triple; the 4 and the 5 left over make no station.
  ASSERT_EQ(b1->GetNumberOfStations(), 1);
  EXPECT_EQ(b1->GetStation(0).z, 3.0);
  const CIEPolyLine* b2 = run.Breakline(1);
  // The two-number list runs over three lines and is read as one sequence: (1,2), (3,4) and a lone
  // 5, which is dropped.
  ASSERT_EQ(b2->GetNumberOfStations(), 2);
  EXPECT_EQ(b2->GetStation(1).x, 3.0);
  EXPECT_EQ(b2->GetStation(1).y, 4.0);
}

// ---- Horizontal geometry -----------------------------------------------------------------------

namespace {
std::string Line(const std::string& start, const std::string& end, const std::string& attributes = "")
{
  return "<Line" + attributes + "><Start>" + start + "</Start><End>" + end + "</End></Line>\n";
}
// The length 300 and the start station 100 are fixed and need not agree with the geometry, which
// lets tests tell the alignment's own values from those of its elements. The text in more follows
// the CoordGeom, as profiles and cross-sections do.
std::string Alignment(const std::string& name, const std::string& geometry, const std::string& more = "",
                      const std::string& coordGeomAttributes = "")
{
  return "<Alignments><Alignment name=\"" + name + "\" length=\"300\" staStart=\"100\">\n<CoordGeom" +
         coordGeomAttributes + ">\n" + geometry + "</CoordGeom>\n" + more + "</Alignment></Alignments>";
}
} // namespace

TEST(LandXMLImporter, ConnectedElementsMakeOnePieceAndGapsSplitIt)
{
  // Starts where the first line ends, at 0 100, and ends where the next one starts, at 50 150.
  // These shared points are what joins the three elements into one piece.
  const std::string curve = "<Curve rot=\"ccw\" radius=\"50\" length=\"78.5\" staStart=\"100\" delta=\"90\" "
                            "dirStart=\"0\" dirEnd=\"90\" crvType=\"arc\">"
                            "<Start>0 100</Start><Center>50 100</Center><End>50 150</End><PI>0 150</PI></Curve>\n";
  // Decimal degrees are the unit in which the directions are expected back, so 90 stays 90 and an
  // exact comparison is possible.
  LandXMLRun run(Doc(Alignment("N", Line("0 0", "0 100", " staStart=\"0\" dir=\"90\" length=\"100\"") + curve +
                                        Line("50 150", "50 250")),
                     Metric("meter", "decimal degrees", "decimal degrees")));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Set().GetNumberOfAlignments(), 1);
  const CIEHorizontalAlignment* piece = run.Horizontal(0);
  EXPECT_EQ(W(piece->GetName()), "N");
  ASSERT_EQ(piece->GetNumberOfSegments(), 3);
  const auto* line = static_cast<const CIELine2D*>(piece->GetSegmentAt(0));
  EXPECT_EQ(line->GetData(CIELine2D::LINE_DIRECTION), 90.0);
  EXPECT_EQ(line->GetData(CIELine2D::LINE_LENGTH), 100.0);
  EXPECT_EQ(line->GetPosition(CIELine2D::LINE_END_POINT).y, 100.0);
  const auto* arc = static_cast<const CIECurve*>(piece->GetSegmentAt(1));
  ASSERT_EQ(arc->GetType(), IE_ALIGN_CURVE);
  // The file gives a radius of 50 and the rotation separately. A counter-clockwise curve is stored
  // with a negative radius, so the sign carries the side.
  EXPECT_EQ(arc->GetData(CIECurve::CURVE_RADIUS), -50.0);
  EXPECT_EQ(arc->GetData(CIECurve::CURVE_DELTA), 90.0);
  EXPECT_EQ(arc->GetData(CIECurve::CURVE_START_STATION), 100.0);
  EXPECT_EQ(arc->GetPosition(CIECurve::CURVE_CENTER).x, 50.0);
  EXPECT_EQ(arc->GetPosition(CIECurve::CURVE_PI).y, 150.0);
  // The last line gives no staStart, and 2e-308 is the value that stands for a station not given.
  // It differs from 0, which is a valid station.
  EXPECT_EQ(static_cast<const CIELine2D*>(piece->GetSegmentAt(2))->GetData(CIELine2D::LINE_START_STATION), 2e-308);

  // The first line ends at 0 100 and the next starts at 5 100, so the piece ends there. The second
  // and third line meet at 5 200 and stay together, which gives pieces of one and two segments.
  LandXMLRun split(Doc(Alignment("N", Line("0 0", "0 100") + Line("5 100", "5 200") + Line("5 200", "5 300"))));
  ASSERT_EQ(split.Set().GetNumberOfAlignments(), 2);
  EXPECT_EQ(W(split.Horizontal(0)->GetName()), "N");
  // The second piece takes the name with a number after it, counted from 1, while the first keeps
  // the plain name.
  EXPECT_EQ(W(split.Horizontal(1)->GetName()), "N1");
  EXPECT_EQ(split.Horizontal(1)->GetNumberOfSegments(), 2);
}

// A curve can do without its PI, and its points are known by their element names, so End may come
// before Start. Without an end point neither a curve nor a spiral can be placed, and then the
// alignment has no geometry left and is not made.
TEST(LandXMLImporter, CurvesAndSpiralsFollowTheirAttributeTables)
{
  const struct {
    const char* what;
    std::string element;
    bool read;
  } cases[] = {
      {"curve without PI", "<Curve rot=\"cw\" radius=\"-20\"><Start>0 0</Start><Center>0 20</Center><End>20 20</End></Curve>", true},
      {"curve with points in another order still in document order",
       "<Curve><End>0 0</End><Start>0 20</Start><Center>20 20</Center></Curve>", true},
      {"curve without an end", "<Curve><Start>0 0</Start><Center>0 20</Center></Curve>", false},
      {"empty curve", "<Curve></Curve>", false},
      {"spiral", "<Spiral length=\"40\" radiusStart=\"INF\" radiusEnd=\"-150\" rot=\"ccw\" spiType=\"clothoid\" "
                 "constant=\"77.5\"><Start>0 0</Start><PI>0 20</PI><End>1 40</End></Spiral>", true},
      {"spiral without an end", "<Spiral><Start>0 0</Start><PI>0 20</PI></Spiral>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LandXMLRun run(Doc(Alignment("A", c.element) + "<CgPoints><CgPoint>9 9 9</CgPoint></CgPoints>"));
    // The result 5 is the partial import that the later tests speak of: something was dropped and
    // the rest was read.
    EXPECT_EQ(run.result, c.read ? IER_OK : static_cast<EIEResult>(5));
    EXPECT_EQ(run.Set().GetNumberOfAlignments(), c.read ? 1 : 0);
    // What follows a failed element is still read.
    EXPECT_EQ(run.Count(IE_DESIGN_POINT), 1);
  }
}

TEST(LandXMLImporter, SpiralValuesAndTypes)
{
  // An infinite radius, whatever its sign or case, becomes 0, which stands for the straight end of
  // the spiral. With rot="ccw" an end radius of -150 comes back as 150, while a start radius of
  // -150 keeps its sign. Without spiType the spiral is a clothoid, and a missing radius gives 0.
  const struct {
    const char* attributes;
    double startRadius;
    double endRadius;
    int type;
  } cases[] = {
      {" radiusStart=\"INF\" radiusEnd=\"150\"", 0.0, 150.0, TIESpiralEnums::SPIRAL_CLOTHOID},
      {" radiusStart=\"-inf\" radiusEnd=\"-150\" rot=\"ccw\" spiType=\"cubic\"", 0.0, 150.0, TIESpiralEnums::SPIRAL_CUBIC},
      {" radiusStart=\"-150\" radiusEnd=\"INF\" rot=\"ccw\" spiType=\"revSinusoid\"", -150.0, 0.0,
       TIESpiralEnums::SPIRAL_REV_SINUSOID},
      {" radiusStart=\"150\" radiusEnd=\"300\" spiType=\"bloss\"", 150.0, 300.0, TIESpiralEnums::SPIRAL_BLOSS},
      {" spiType=\"clothoid\"", 0.0, 0.0, TIESpiralEnums::SPIRAL_CLOTHOID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    LandXMLRun run(Doc(Alignment("S", "<Spiral length=\"40\" constant=\"77.5\" dirStart=\"100\" dirEnd=\"110\"" +
                                          std::string(c.attributes) +
                                          "><Start>0 0</Start><PI>0 20</PI><End>1 40</End></Spiral>"),
                       Metric("meter", "grads", "grads")));
    ASSERT_EQ(run.result, IER_OK);
    const auto* spiral = static_cast<const CIESpiral*>(run.Horizontal(0)->GetSegmentAt(0));
    ASSERT_EQ(spiral->GetType(), IE_ALIGN_SPIRAL);
    EXPECT_EQ(spiral->GetData(CIESpiral::SPIRAL_START_RADIUS), c.startRadius);
    EXPECT_EQ(spiral->GetData(CIESpiral::SPIRAL_END_RADIUS), c.endRadius);
    EXPECT_EQ(spiral->GetSpiralType(), c.type);
    EXPECT_EQ(spiral->GetData(CIESpiral::SPIRAL_LENGTH), 40.0);
    EXPECT_EQ(spiral->GetData(CIESpiral::SPIRAL_CONSTANT), 77.5);
    // 100 grads are 100 * 0.9 = 90 degrees, the unit in which directions are stored. The tolerance
    // allows for rounding in that conversion.
    EXPECT_NEAR(spiral->GetData(CIESpiral::SPIRAL_START_DIRECTION), 90.0, 1e-9);
    // No staStart is given here either, but a spiral then holds 0 and not the small marker value
    // that a line holds.
    EXPECT_EQ(spiral->GetData(CIESpiral::SPIRAL_START_STATION), 0.0);
    EXPECT_EQ(spiral->GetPosition(CIESpiral::SPIRAL_PI).y, 20.0);
    EXPECT_EQ(spiral->GetPosition(CIESpiral::SPIRAL_END_POINT).y, 40.0);
  }
}

TEST(LandXMLImporter, PointReferencesTakeTheNamedPoint)
{
  // The points come before the alignment, so the name can be found when the Start element is read.
  // The elevation of P1 plays no part in a plan line.
  LandXMLRun run(Doc("<CgPoints><CgPoint name=\"P1\">5 6 7</CgPoint></CgPoints>\n" +
                     Alignment("R", "<Line><Start pntRef=\"P1\"/><End>5 100</End></Line>\n")));
  ASSERT_EQ(run.result, IER_OK);
  const auto* line = static_cast<const CIELine2D*>(run.Horizontal(0)->GetSegmentAt(0));
  EXPECT_EQ(line->GetPosition(CIELine2D::LINE_START_POINT).x, 5.0);
  EXPECT_EQ(line->GetPosition(CIELine2D::LINE_START_POINT).y, 6.0);

  // A reference to no point: the element fails and what follows is still read.
  LandXMLRun missing(Doc(Alignment("R", "<Line><Start pntRef=\"nope\"/><End>5 100</End></Line>\n") +
                         "<CgPoints><CgPoint>1 1 1</CgPoint></CgPoints>"));
  // The line fails with its start point, and as it was the alignment's one element, no alignment
  // is made. The points behind it are still read, hence the partial result.
  EXPECT_EQ(missing.result, static_cast<EIEResult>(5));
  EXPECT_EQ(missing.Set().GetNumberOfAlignments(), 0);
  EXPECT_EQ(missing.Count(IE_DESIGN_POINT), 1);
}

TEST(LandXMLImporter, IrregularLinesBecomeLinesThroughTheirVertices)
{
  LandXMLRun run(Doc(Alignment("A", "<IrregularLine><Start>0 0</Start><End>30 0</End>"
                                    "<PntList2D>0 0 10 0 20 0</PntList2D></IrregularLine>\n" +
                                        Line("100 0", "200 0"))));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Set().GetNumberOfAlignments(), 2);
  // The irregular line is set apart in an alignment of its own with a telling suffix, and the
  // ordinary line that follows goes into a second one numbered _1.
  EXPECT_EQ(W(run.Set().GetAlignmentAt(0)->GetName()), "A_IrregularLines");
  EXPECT_EQ(W(run.Set().GetAlignmentAt(1)->GetName()), "A_1");
  const CIEHorizontalAlignment* piece = run.Horizontal(0);
  // (0,0) equals the start and gives no zero-length line; (10,0), (20,0), then the closing line.
  ASSERT_EQ(piece->GetNumberOfSegments(), 3);
  const auto* last = static_cast<const CIELine2D*>(piece->GetSegmentAt(2));
  // The closing line runs from the last listed vertex, (20,0), to the End element's point, (30,0).
  // Without it the piece would stop short of its end.
  EXPECT_EQ(last->GetPosition(CIELine2D::LINE_START_POINT).x, 20.0);
  EXPECT_EQ(last->GetPosition(CIELine2D::LINE_END_POINT).x, 30.0);
}

TEST(LandXMLImporter, GeminiDocumentsNamePiecesAfterTheirFeatureCode)
{
  // The feature lies inside the CoordGeom, after the two lines, so the name becomes known when the
  // pieces have already been read.
  const std::string feature = "<Feature code=\"Gemini attributes\"><Property label=\"S_FCODE\" value=\"KERB\"/></Feature>";
  const std::string geometry = Line("0 0", "0 10") + Line("5 10", "5 20") + feature;
  LandXMLRun gemini(Doc("<Application name=\"Gemini Survey\"/>" + Alignment("A", geometry)));
  ASSERT_EQ(gemini.Set().GetNumberOfAlignments(), 2);
  // Both pieces take the feature's value, without a number for the second, because the application
  // name was read before the alignment.
  EXPECT_EQ(W(gemini.Horizontal(0)->GetName()), "KERB");
  EXPECT_EQ(W(gemini.Horizontal(1)->GetName()), "KERB");
  LandXMLRun other(Doc("<Application name=\"Other\"/>" + Alignment("A", geometry)));
  // The same geometry under another application name ignores the feature and falls back to the
  // alignment's name with a number.
  EXPECT_EQ(W(other.Horizontal(1)->GetName()), "A1");
  LandXMLRun own(Doc(Alignment("A", geometry, "", " name=\"Own\"")));
  // A name on the CoordGeom element goes before the alignment's name, and the second piece is
  // numbered from it.
  EXPECT_EQ(W(own.Horizontal(1)->GetName()), "Own1");
  // Gemini point notes come from "oID".
  LandXMLRun points(Doc("<Application name=\"Gemini\"/><CgPoints><CgPoint oID=\"77\" desc=\"d\">1 2 3</CgPoint></CgPoints>"));
  EXPECT_EQ(W(points.Point(0)->GetStation().GetNotes()), "77");
}

// ---- Alignments, profiles, parcels, plan features ------------------------------------------------

TEST(LandXMLImporter, SplitAlignmentsShareLengthProfilesAndNames)
{
  // Both gaps split the alignment, so three pieces come out of one element. The length, the
  // profiles and the start station belong to the element and must reach all three.
  const std::string geometry = Line("0 0", "0 100") + Line("5 100", "5 200") + Line("9 200", "9 300");
  // The second ProfAlign has no name and takes that of its Profile, P. The ground line's list
  // holds five numbers, so the last one has no partner.
  const std::string profiles = "<Profile name=\"P\" staStart=\"0\"><ProfAlign name=\"PA\">"
                               "<PVI>0 100</PVI><ParaCurve length=\"40\">50 102</ParaCurve><PVI>100 101</PVI>"
                               "</ProfAlign><ProfAlign><CircCurve length=\"10\" radius=\"500\">20 5</CircCurve>"
                               "</ProfAlign></Profile>\n"
                               "<Profile><ProfSurf name=\"G\"><PntList2D>0 10 20 11 40</PntList2D></ProfSurf></Profile>\n";
  LandXMLRun run(Doc(Alignment("A", geometry, profiles)));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Set().GetNumberOfAlignments(), 3);
  // The alignments are numbered with an underscore and their horizontal parts without one, which
  // is easy to mix up when looking a part up by name.
  const char* names[] = {"A", "A_1", "A_2"};
  const char* pieceNames[] = {"A", "A1", "A2"};
  for (int i = 0; i < 3; ++i) {
    const CIEAlignment* alignment = run.Set().GetAlignmentAt(i);
    EXPECT_EQ(W(alignment->GetName()), names[i]);
    EXPECT_EQ(W(run.Horizontal(i)->GetName()), pieceNames[i]);
    // Each piece carries the full 300 of the element, not the length of its own line.
    EXPECT_EQ(alignment->GetLength(), 300.0);
    // The suffix is added once for each Profile element read since the profile was made. PA and P
    // come from the first of two and get it twice; G comes from the second and gets it once.
    EXPECT_TRUE(alignment->IsAlignPartIncluded(IIEAlignmentPart::PART_VERTICAL, Text(L"PA(A)(A)")));
    EXPECT_TRUE(alignment->IsAlignPartIncluded(IIEAlignmentPart::PART_VERTICAL, Text(L"P(A)(A)")));
    EXPECT_TRUE(alignment->IsAlignPartIncluded(IIEAlignmentPart::PART_VERTICAL, Text(L"G(A)")));
  }
  // A piece without a station of its own takes the alignment's.
  EXPECT_EQ(run.Set().GetAlignmentAt(0)->GetStaStart(), 100.0);
  CIEAlignmentPartsDictionary* parts = run.data.GetIEAlignmentPartsDictionary();
  // The dictionary belongs to the data, not to the dataset, and one part there serves the three
  // alignments that name it.
  const auto* pa = static_cast<const CIEVerticalAlignment*>(
      parts->FindAlignmentPart(IIEAlignmentPart::PART_VERTICAL, Text(L"PA(A)(A)")));
  ASSERT_NE(pa, nullptr);
  ASSERT_EQ(pa->GetNumberOfLongSections(), 3);
  EXPECT_EQ(pa->GetLongSectionAt(0)->GetLSType(), CIELongSection::LS_OTHER);
  EXPECT_EQ(pa->GetLongSectionAt(1)->GetLSType(), CIELongSection::LS_PARABOLIC);
  EXPECT_EQ(pa->GetLongSectionAt(1)->GetData(CIELongSection::LS_CURVE_LENGTH), 40.0);
  EXPECT_EQ(pa->GetLongSectionAt(2)->GetData(CIELongSection::LS_ELEVATION), 101.0);
  const auto* circular = static_cast<const CIEVerticalAlignment*>(
      parts->FindAlignmentPart(IIEAlignmentPart::PART_VERTICAL, Text(L"P(A)(A)")));
  ASSERT_NE(circular, nullptr);
  EXPECT_EQ(circular->GetLongSectionAt(0)->GetData(CIELongSection::LS_RADIUS), 500.0);
  const auto* ground = static_cast<const CIEVerticalAlignment*>(
      parts->FindAlignmentPart(IIEAlignmentPart::PART_VERTICAL, Text(L"G(A)")));
  ASSERT_NE(ground, nullptr);
  // 0 10 and 20 11 give two elements, and the trailing 40 is left out.
  ASSERT_EQ(ground->GetNumberOfVerticalElements(), 2);
  EXPECT_EQ(ground->GetVerticalElementAt(1)->GetData(CIEVerticalElement::VE_STATION), 20.0);
  EXPECT_EQ(ground->GetVerticalElementAt(1)->GetData(CIEVerticalElement::VE_ELEVATION), 11.0);
}

// Neither the Profile nor the ProfAlign has a name, so the part is named after the alignment, with
// the usual suffix: A(A). No height unit is given, so the elevation takes the linear unit as well:
// 100 feet are 30.48 m and 50 feet 15.24 m.
TEST(LandXMLImporter, ProfileValuesFollowTheLinearUnit)
{
  LandXMLRun run(Doc(Alignment("A", Line("0 0", "0 100"), "<Profile><ProfAlign><PVI>100 50</PVI></ProfAlign></Profile>"),
                     Metric("foot")));
  const auto* vertical = static_cast<const CIEVerticalAlignment*>(
      run.data.GetIEAlignmentPartsDictionary()->FindAlignmentPart(IIEAlignmentPart::PART_VERTICAL, Text(L"A(A)")));
  ASSERT_NE(vertical, nullptr);
  EXPECT_NEAR(vertical->GetLongSectionAt(0)->GetData(CIELongSection::LS_STATION), 30.48, 1e-9);
  EXPECT_NEAR(vertical->GetLongSectionAt(0)->GetData(CIELongSection::LS_ELEVATION), 15.24, 1e-9);
}

TEST(LandXMLImporter, MetricAndInchUnitsScaleCoordinatesStationsLengthsAndRadii)
{
  // The factor applies to whatever is a length, so one document holds a coordinate, a station, a
  // length, a radius and an elevation, and each is expected as its number times the factor.
  const struct {
    const char* unit;
    double meters; // per file unit
  } cases[] = {{"millimeter", 0.001}, {"centimeter", 0.01}, {"kilometer", 1000.0}, {"inch", 0.0254}};
  const std::string curve = "<Curve rot=\"ccw\" radius=\"50\" length=\"78.5\" staStart=\"200\">"
                            "<Start>0 100</Start><Center>50 100</Center><End>50 150</End></Curve>\n";
  const std::string profile =
      "<Profile><ProfAlign><PVI>100 50</PVI><CircCurve length=\"10\" radius=\"500\">120 "
      "52</CircCurve></ProfAlign></Profile>";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    const double f = c.meters;
    LandXMLRun run(
        Doc("<CgPoints><CgPoint>1000 2000 30</CgPoint></CgPoints>\n" +
                Alignment("A", Line("0 0", "0 100", " staStart=\"100\" length=\"100\"") + curve, profile),
            Metric(c.unit)));
    ASSERT_EQ(run.result, IER_OK);
    const CIEStation& point = run.Point(0)->GetStation();
    // The tolerance is scaled by the factor too. With a fixed one, the millimetre case, whose
    // values are a thousandth in size, would pass with relative errors a thousand times larger.
    EXPECT_NEAR(point.x, 1000.0 * f, 1e-12 * f);
    EXPECT_NEAR(point.y, 2000.0 * f, 1e-12 * f);
    EXPECT_NEAR(point.z, 30.0 * f, 1e-12 * f);
    ASSERT_EQ(run.Set().GetNumberOfAlignments(), 1);
    // The alignment and its first line give the same station, 100, so both must have been
    // converted once and not twice.
    EXPECT_NEAR(run.Set().GetAlignmentAt(0)->GetStaStart(), 100.0 * f, 1e-12 * f);
    EXPECT_NEAR(run.Set().GetAlignmentAt(0)->GetLength(), 300.0 * f, 1e-12 * f);
    ASSERT_EQ(run.Horizontal(0)->GetNumberOfSegments(), 2);
    const auto* line = static_cast<const CIELine2D*>(run.Horizontal(0)->GetSegmentAt(0));
    EXPECT_NEAR(line->GetData(CIELine2D::LINE_LENGTH), 100.0 * f, 1e-12 * f);
    EXPECT_NEAR(line->GetData(CIELine2D::LINE_START_STATION), 100.0 * f, 1e-12 * f);
    EXPECT_NEAR(line->GetPosition(CIELine2D::LINE_END_POINT).y, 100.0 * f, 1e-12 * f);
    const auto* arc = static_cast<const CIECurve*>(run.Horizontal(0)->GetSegmentAt(1));
    // The sign from the rotation and the scale from the unit work together: 50 counter-clockwise
    // in inches is -1.27 m.
    EXPECT_NEAR(arc->GetData(CIECurve::CURVE_RADIUS), -50.0 * f, 1e-12 * f);
    EXPECT_NEAR(arc->GetData(CIECurve::CURVE_LENGTH), 78.5 * f, 1e-12 * f);
    EXPECT_NEAR(arc->GetData(CIECurve::CURVE_START_STATION), 200.0 * f, 1e-12 * f);
    EXPECT_NEAR(arc->GetPosition(CIECurve::CURVE_CENTER).x, 50.0 * f, 1e-12 * f);
    const auto* vertical =
        static_cast<const CIEVerticalAlignment*>(run.data.GetIEAlignmentPartsDictionary()->FindAlignmentPart(
            IIEAlignmentPart::PART_VERTICAL, Text(L"A(A)")));
    ASSERT_NE(vertical, nullptr);
    ASSERT_EQ(vertical->GetNumberOfLongSections(), 2);
    EXPECT_NEAR(vertical->GetLongSectionAt(0)->GetData(CIELongSection::LS_STATION), 100.0 * f, 1e-12 * f);
    EXPECT_NEAR(vertical->GetLongSectionAt(0)->GetData(CIELongSection::LS_ELEVATION), 50.0 * f, 1e-12 * f);
    EXPECT_NEAR(vertical->GetLongSectionAt(1)->GetData(CIELongSection::LS_RADIUS), 500.0 * f, 1e-12 * f);
    EXPECT_NEAR(vertical->GetLongSectionAt(1)->GetData(CIELongSection::LS_CURVE_LENGTH), 10.0 * f, 1e-12 * f);
  }
}

// The name is what the other names are built from, so an alignment without one is passed over,
// although its geometry is whole. The import goes on with the points and reports the loss with the
// result 5.
TEST(LandXMLImporter, AlignmentsWithoutANameAreSkippedAsAPartialImport)
{
  LandXMLRun run(Doc("<Alignments><Alignment><CoordGeom>" + Line("0 0", "0 1") +
                     "</CoordGeom></Alignment></Alignments><CgPoints><CgPoint>1 1 1</CgPoint></CgPoints>"));
  EXPECT_EQ(run.result, static_cast<EIEResult>(5));
  EXPECT_EQ(run.Set().GetNumberOfAlignments(), 0);
  EXPECT_EQ(run.Count(IE_DESIGN_POINT), 1);
}

// A later success must not wipe out the earlier loss. In each case something that can be read
// follows the broken curve, and the result must stay 5.
TEST(LandXMLImporter, ADroppedGeometryStaysAPartialImportWhateverIsReadAfterIt)
{
  const std::string broken = "<Curve><Start>0 0</Start><Center>0 20</Center></Curve>";
  const std::string profile = "<Profile><ProfAlign name=\"P\"><PVI>0 10</PVI></ProfAlign></Profile>\n";
  const struct {
    const char* what;
    std::string body;
    int alignments;
    int compositeLines;
  } cases[] = {
      {"a profile after the dropped geometry", Alignment("A", broken, profile), 0, 0},
      {"a second geometry after the dropped one",
       Alignment("A", broken, "<CoordGeom>" + Line("0 0", "0 100") + "</CoordGeom>\n"), 1, 0},
      {"a plan feature's second geometry after the dropped one",
       "<PlanFeatures><PlanFeature name=\"F\"><CoordGeom>" + broken + "</CoordGeom><CoordGeom>" +
           Line("0 0", "0 5") + "</CoordGeom></PlanFeature></PlanFeatures>",
       0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LandXMLRun run(Doc(c.body));
    // Zero alignments in the first case, since a profile alone does not make one; in the other two
    // the second geometry is whole and gives an alignment or a composite line.
    EXPECT_EQ(run.result, static_cast<EIEResult>(5));
    // What was whole is still kept.
    EXPECT_EQ(run.Set().GetNumberOfAlignments(), c.alignments);
    EXPECT_EQ(run.Set().GetNumberOfCompositeLines(), c.compositeLines);
  }
}

TEST(LandXMLImporter, StartPointsParcelsAndPlanFeatures)
{
  // The alignment's Start is its first child and becomes a point. The parcel Inner is nested in
  // Lot 1, the parcel Bad has a line without an end, and the plan feature has a gap between its
  // two lines.
  LandXMLRun run(Doc("<Alignments><Alignment name=\"S\"><Start name=\"S0\">1 2</Start><CoordGeom>" +
                     Line("0 0", "0 1") + "</CoordGeom></Alignment></Alignments>\n"
                     "<Parcels><Parcel name=\"Lot 1\"><Center>5 5</Center><CoordGeom>" +
                     Line("0 0", "0 10") + Line("0 10", "10 10") + "</CoordGeom>"
                     "<Parcels><Parcel name=\"Inner\"><CoordGeom>" + Line("1 1", "2 2") + "</CoordGeom></Parcel></Parcels>"
                     "</Parcel>\n<Parcel name=\"Bad\"><CoordGeom><Line><Start>0 0</Start></Line></CoordGeom></Parcel>"
                     "</Parcels>\n"
                     "<PlanFeatures><PlanFeature name=\"Fence\"><CoordGeom>" + Line("0 0", "0 5") + Line("1 5", "1 9") +
                     "</CoordGeom></PlanFeature></PlanFeatures>"));
  // The broken parcel is left out and the result is still IER_OK, unlike a broken curve in an
  // alignment, which gives 5.
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Set().GetNumberOfAlignments(), 1);
  const CIEDesignPoint* start = run.Horizontal(0)->GetStartPoint();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(W(start->GetName()), "S0");
  // Nested parcels are stored in one flat list, the outer one first.
  ASSERT_EQ(run.Set().GetNumberOfParcels(), 2);
  EXPECT_EQ(W(run.Set().GetParcelAt(0)->GetName()), "Lot 1");
  ASSERT_NE(run.Set().GetParcelAt(0)->GetCentralPoint(), nullptr);
  EXPECT_EQ(run.Set().GetParcelAt(0)->GetCentralPoint()->GetStation().x, 5.0);
  EXPECT_EQ(run.Set().GetParcelAt(0)->GetHAlignment()->GetNumberOfSegments(), 2);
  EXPECT_EQ(W(run.Set().GetParcelAt(1)->GetName()), "Inner");
  // The gap between 0 5 and 1 5 splits the feature into two composite lines, named like split
  // pieces: Fence, then Fence1.
  ASSERT_EQ(run.Set().GetNumberOfCompositeLines(), 2);
  EXPECT_EQ(W(run.Set().GetCompositeLineAt(0)->GetName()), "Fence");
  EXPECT_EQ(W(run.Set().GetCompositeLineAt(1)->GetName()), "Fence1");
}

// ---- Design cross-sections --------------------------------------------------------------------

namespace {
// Wraps the sections in an alignment named A, which is where the "(A)" in the names of the
// cross-section sets comes from.
std::string CrossSects(const std::string& sections)
{
  return Alignment("A", Line("0 0", "0 100"), "<CrossSects>\n" + sections + "</CrossSects>\n");
}
std::string Section(const std::string& sta, const std::string& surfaces, const std::string& attributes = "")
{
  return "<CrossSect sta=\"" + sta + "\"" + attributes + ">" + surfaces + "</CrossSect>\n";
}
std::string Surf(const std::string& name, const std::string& points, const std::string& features = "")
{
  return "<CrossSectSurf name=\"" + name + "\"><PntList2D>" + points + "</PntList2D>" + features + "</CrossSectSurf>";
}
std::vector<double> Offsets(const CIERoadTemplate* roadTemplate)
{
  // A null template gives an empty list, so a missing template shows as a failed comparison and
  // does not bring the test down.
  std::vector<double> out;
  for (int i = 0; roadTemplate && i < roadTemplate->GetNumberOfSegments(); ++i)
    out.push_back(roadTemplate->GetSegmentAt(i)->GetData(CIETemplateSegment::TS_OFFSET));
  return out;
}
std::string CodeOf(const CIERoadTemplate* roadTemplate, int segment)
{
  const CIECodeDescription* code = roadTemplate->GetSegmentAt(segment)->GetCodeDescription();
  return code ? W(code->GetName()) : std::string("-");
}
const CIECrossSectionSet* SetOf(LandXMLRun& run)
{
  // Looks at the first alignment alone and answers null when it has no cross-sections. The
  // alignment itself must exist.
  return static_cast<const CIECrossSectionSet*>(
      run.Set().GetAlignmentAt(0)->GetAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS));
}
} // namespace

TEST(LandXMLImporter, CrossSectionsSplitAtTheCentrelineTwin)
{
  // One section runs across the road from -10 to 10. It is stored as two cross-sections at the
  // same station, left and right, each with the offsets counted outward from the centre.
  LandXMLRun run(Doc(CrossSects(Section("100", Surf("S", "-10 1 -5 2 0 3 5 2 10 1")))));
  ASSERT_EQ(run.result, IER_OK);
  const CIECrossSectionSet* set = SetOf(run);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(W(set->GetName()), "S(A)");
  ASSERT_EQ(set->GetNumberOfCrossSections(), 2);
  const CIERoadTemplate* left = set->GetCrossSectionAt(0)->GetRoadTemplateAt(0);
  const CIERoadTemplate* right = set->GetCrossSectionAt(1)->GetRoadTemplateAt(0);
  // GetTurn tells the side: false for left, true for right. The left half comes first.
  EXPECT_FALSE(set->GetCrossSectionAt(0)->GetTurn());
  EXPECT_TRUE(set->GetCrossSectionAt(1)->GetTurn());
  EXPECT_EQ(set->GetCrossSectionAt(0)->GetSta(), 100.0);
  EXPECT_EQ(W(left->GetName()), "S#100.000_L");
  EXPECT_EQ(W(right->GetName()), "S#100.000_R");
  // The left half has its offsets as positive numbers in rising order, so -10 and -5 turn into 5
  // and 10 and change places. The centre point belongs to both halves; its twin on the left lies
  // at 0.00001 instead of 0.
  EXPECT_EQ(Offsets(left), (std::vector<double>{0.00001, 5.0, 10.0}));
  EXPECT_EQ(Offsets(right), (std::vector<double>{0.0, 5.0, 10.0}));
  EXPECT_EQ(run.data.GetIERoadTemplatesDictionary()->GetNumberOfRoadTemplates(), 2);
}

TEST(LandXMLImporter, EqualTemplatesAreSharedAndDifferentOnesRenamed)
{
  // Unnamed templates take names made of the surface's name and the station.
  LandXMLRun generated(Doc(CrossSects(Section("0", Surf("T", "1 1 5 0")) + Section("50", Surf("T", "1 1 5 0")))));
  ASSERT_EQ(generated.result, IER_OK);
  const CIECrossSectionSet* set = SetOf(generated);
  ASSERT_EQ(set->GetNumberOfCrossSections(), 2);
  // The two templates are equal in content but take different names from their stations, so they
  // are not shared.
  EXPECT_EQ(W(set->GetCrossSectionAt(0)->GetRoadTemplateAt(0)->GetName()), "T#0.000_R");
  EXPECT_EQ(W(set->GetCrossSectionAt(1)->GetRoadTemplateAt(0)->GetName()), "T#50.000_R");

  // The property's label names the template here, which gives three sections the same template
  // name. The surface name is empty, so the set is named after the alignment.
  const std::string label = "<Feature code=\"SegmentCodes\"><Property label=\"Same\" value=\"\"/></Feature>";
  LandXMLRun named(Doc(CrossSects(Section("50", Surf("", "1 1 5 0", label)) + Section("60", Surf("", "1 1 5 0", label)) +
                                  Section("80", Surf("", "1 1 7 0", label)))));
  const CIECrossSectionSet* namedSet = SetOf(named);
  EXPECT_EQ(W(namedSet->GetName()), "A(A)");
  ASSERT_EQ(namedSet->GetNumberOfCrossSections(), 3);
  // Compares pointers: the sections at 50 and 60 must use the same object, not two equal ones.
  EXPECT_EQ(namedSet->GetCrossSectionAt(0)->GetRoadTemplateAt(0), namedSet->GetCrossSectionAt(1)->GetRoadTemplateAt(0));
  EXPECT_EQ(W(namedSet->GetCrossSectionAt(1)->GetRoadTemplateAt(0)->GetName()), "Same");
  // The section at 80 asks for the name Same with another offset. The name is taken, so the new
  // template gets the set's name as a suffix, and the dictionary holds two templates for three
  // sections.
  EXPECT_EQ(W(namedSet->GetCrossSectionAt(2)->GetRoadTemplateAt(0)->GetName()), "Same_A(A)");
  EXPECT_EQ(named.data.GetIERoadTemplatesDictionary()->GetNumberOfRoadTemplates(), 2);
}

TEST(LandXMLImporter, DesignSurfacesFollowTheirSide)
{
  // A surface with side="left" keeps 0 for its centre point, since there is no right half to share
  // it with. Without a side, the points on both sides of 0 make two halves, and the left one
  // starts at 0.00001. A description on the section can also decide the side, even for positive
  // offsets.
  const struct {
    const char* what;
    std::string section;
    std::vector<std::vector<double>> offsets; // per cross-section
    std::vector<bool> turns;
  } cases[] = {
      {"left only", Section("10", "<DesignCrossSectSurf name=\"D\" side=\"left\"><CrossSectPnt code=\"EP\">-3.5 1"
                                  "</CrossSectPnt><CrossSectPnt>0 1.07</CrossSectPnt></DesignCrossSectSurf>"),
       {{0.0, 3.5}}, {false}},
      {"both", Section("10", "<DesignCrossSectSurf name=\"D\"><CrossSectPnt>-3 1</CrossSectPnt>"
                             "<CrossSectPnt>0 1</CrossSectPnt><CrossSectPnt>3 1</CrossSectPnt></DesignCrossSectSurf>"),
       {{0.00001, 3.0}, {0.0, 3.0}}, {false, true}},
      {"desc Left keeps a right-hand surface on the left", Section("10", Surf("R", "1 1 2 2"), " desc=\"Left\""),
       {{1.0, 2.0}}, {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LandXMLRun run(Doc(CrossSects(c.section)));
    ASSERT_EQ(run.result, IER_OK);
    const CIECrossSectionSet* set = SetOf(run);
    ASSERT_EQ(set->GetNumberOfCrossSections(), static_cast<int>(c.offsets.size()));
    for (int i = 0; i < set->GetNumberOfCrossSections(); ++i) {
      EXPECT_EQ(Offsets(set->GetCrossSectionAt(i)->GetRoadTemplateAt(0)), c.offsets[static_cast<std::size_t>(i)]);
      EXPECT_EQ(set->GetCrossSectionAt(i)->GetTurn(), c.turns[static_cast<std::size_t>(i)]);
    }
  }
}

TEST(LandXMLImporter, CrossSectionFeaturesGiveCodesAndSlopes)
{
  // Gives one slope for each side and a different one: a cut on the left and a fill on the right.
  // The values not given must read as 0, which shows that neither slope leaks to the other half.
  const std::string cutFill = "<Feature code=\"GradeCutFill\"><Property label=\"LeftCut\" value=\"2\"/>"
                              "<Property label=\"RightFill\" value=\"3\"/></Feature>";
  LandXMLRun slopes(Doc(CrossSects(Section("0", Surf("G", "-5 0 0 0 5 0", cutFill)))));
  const CIECrossSectionSet* set = SetOf(slopes);
  ASSERT_EQ(set->GetNumberOfCrossSections(), 2);
  const CIERoadTemplate* left = set->GetCrossSectionAt(0)->GetRoadTemplateAt(0);
  const CIERoadTemplate* right = set->GetCrossSectionAt(1)->GetRoadTemplateAt(0);
  EXPECT_EQ(left->GetData(CIERoadTemplate::CS_CUT_SLOPE), 2.0);
  EXPECT_EQ(left->GetData(CIERoadTemplate::CS_FILL_SLOPE), 0.0);
  EXPECT_EQ(right->GetData(CIERoadTemplate::CS_CUT_SLOPE), 0.0);
  EXPECT_EQ(right->GetData(CIERoadTemplate::CS_FILL_SLOPE), 3.0);

  // Three segments with the twin at index 1: A for the first, B for the twin and the point. The
  // lone centreline point goes with the left part, which is then the whole template.
  LandXMLRun codes(Doc(CrossSects(Section("0", Surf("C", "-5 0 0 0", "<Feature code=\"Codes\">A,B</Feature>")))));
  const CIECrossSectionSet* codeSet = SetOf(codes);
  ASSERT_EQ(codeSet->GetNumberOfCrossSections(), 1);
  const CIERoadTemplate* coded = codeSet->GetCrossSectionAt(0)->GetRoadTemplateAt(0);
  ASSERT_EQ(coded->GetNumberOfSegments(), 3);
  // Looks the code up by offset and not by index, so the check holds whatever order the left half
  // stands in: the outer point at 5 has A, the centre and its twin have B.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(CodeOf(coded, i), coded->GetSegmentAt(i)->GetData(CIETemplateSegment::TS_OFFSET) == 5.0 ? "A" : "B");

  // Two names for three points: the names are handed out from the first point on, and the last one
  // stays without a code.
  LandXMLRun vertex(Doc(CrossSects(Section("0", Surf("V", "1 0 2 0 3 0", "<Feature code=\"RR Vertex Name\">"
                                                                         "<Property names=\"EP,SH\"/></Feature>")))));
  const CIERoadTemplate* named = SetOf(vertex)->GetCrossSectionAt(0)->GetRoadTemplateAt(0);
  EXPECT_EQ(CodeOf(named, 0), "EP");
  EXPECT_EQ(CodeOf(named, 1), "SH");
  EXPECT_EQ(CodeOf(named, 2), "-");

  // The part of the label before the # names the template, and the number after it is an index
  // counted from 0, so Lane#1 codes the second point. Index 9 lies beyond the two points and is
  // passed over.
  LandXMLRun segmentCodes(Doc(CrossSects(Section("0", Surf("", "1 0 2 0", "<Feature code=\"SegmentCodes\">"
                                                                          "<Property label=\"Lane#1\" value=\"EP\"/>"
                                                                          "<Property label=\"Lane#9\" value=\"X\"/>"
                                                                          "</Feature>")))));
  const CIERoadTemplate* lane = SetOf(segmentCodes)->GetCrossSectionAt(0)->GetRoadTemplateAt(0);
  EXPECT_EQ(W(lane->GetName()), "Lane");
  EXPECT_EQ(CodeOf(lane, 0), "-");
  EXPECT_EQ(CodeOf(lane, 1), "EP");
}

// ---- Grade surfaces ------------------------------------------------------------------------------

namespace {
std::string RoadAlignment(const std::string& name)
{
  // Stations run from 0 to 100 over a line of the same length, so the zones used with it cover the
  // alignment exactly.
  return "<Alignments><Alignment name=\"" + name + "\" staStart=\"0\" length=\"100\"><CoordGeom>" + Line("0 0", "0 100") +
         "</CoordGeom></Alignment></Alignments>\n";
}
std::string Grade(const std::string& alignment, const std::string& zones)
{
  return "<GradeModel><GradeSurface name=\"GS\" alignmentRef=\"" + alignment + "\">" + zones +
         "</GradeSurface></GradeModel>\n";
}
std::string Zones(const std::string& side, const std::string& zones)
{
  return "<Zones side=\"" + side + "\">" + zones + "</Zones>";
}
// A lane 3.5 wide that falls 2 % outward: its edge lies 3.5 * -0.02 = -0.07 from the centre line's
// height.
const std::string kLane = "<Zone name=\"lane\" staStart=\"0\" staEnd=\"100\" startWidth=\"3.5\" startVertValue=\"-2\" "
                          "startVertType=\"slope\"/>";

const CIERoadTemplate* Template(LandXMLRun& run, const wchar_t* name)
{
  // The dictionary itself is missing when no template was made, so it is checked before the
  // search. Null therefore means that the template does not exist, for either reason.
  const CIERoadTemplatesDictionary* dictionary = run.data.GetIERoadTemplatesDictionary();
  return dictionary ? dictionary->FindRoadTemplate(Text(name)) : nullptr;
}
std::vector<std::pair<double, double>> Segments(const CIERoadTemplate* roadTemplate)
{
  std::vector<std::pair<double, double>> out;
  for (int i = 0; roadTemplate && i < roadTemplate->GetNumberOfSegments(); ++i)
    out.emplace_back(roadTemplate->GetSegmentAt(i)->GetData(CIETemplateSegment::TS_OFFSET),
                     roadTemplate->GetSegmentAt(i)->GetData(CIETemplateSegment::TS_HEIGHT));
  return out;
}
} // namespace

TEST(LandXMLImporter, OneZoneGivesATemplateAtEachEnd)
{
  LandXMLRun run(Doc(RoadAlignment("A") + Grade("A", Zones("left", kLane))));
  ASSERT_EQ(run.result, IER_OK);
  const CIECrossSectionSet* set = SetOf(run);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(W(set->GetName()), "Zone(A)");
  // A zone that does not change between its ends is described by two cross-sections, at 0 and at
  // 100, and both have the same shape under different names.
  ASSERT_EQ(set->GetNumberOfCrossSections(), 2);
  EXPECT_EQ(set->GetCrossSectionAt(1)->GetSta(), 100.0);
  EXPECT_FALSE(set->GetCrossSectionAt(1)->GetTurn());
  // The lane's edge: 3.5 m out from the centre line, 2 % of that below it.
  for (const wchar_t* name : {L"A#0.000_L", L"A#100.000_L"}) {
    SCOPED_TRACE(W(Text(name)));
    EXPECT_EQ(Segments(Template(run, name)), (std::vector<std::pair<double, double>>{{3.5, -0.07}}));
  }
}

TEST(LandXMLImporter, AZoneWithoutAnEndStationEndsWithItsAlignment)
{
  // The alignment starts at 10 and is 90 long, so an open zone must end at 100 and not at 90. In
  // feet 100 gives 30.48 m, and the lane's 3.5 gives 1.0668 m. An empty attribute counts as a
  // missing one, while a given end is taken and converted like other stations.
  const struct {
    const char* what;
    std::string units;
    std::string staEnd; // the attribute as written, or none
    double end;         // the last cross-section's station, in metres
    double width = 3.5; // the lane's width, in metres
  } cases[] = {
      {"no end station", "", "", 100.0},
      {"an empty end station", "", " staEnd=\"\"", 100.0},
      {"a given end station", "", " staEnd=\"60\"", 60.0},
      // Start and length in feet: the end is their sum in the file's unit.
      {"no end station in a foot file", "<Units><Imperial linearUnit=\"foot\"/></Units>\r\n", "", 30.48,
       1.0668},
      {"no end station in a millimetre file", "<Units><Metric linearUnit=\"millimeter\"/></Units>\r\n", "",
       0.1, 0.0035},
      {"a given end station in a kilometre file", "<Units><Metric linearUnit=\"kilometer\"/></Units>\r\n",
       " staEnd=\"60\"", 60000.0, 3500.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string alignment = "<Alignments><Alignment name=\"A\" staStart=\"10\" length=\"90\"><CoordGeom>" +
                                  Line("0 0", "0 90") + "</CoordGeom></Alignment></Alignments>\n";
    const std::string zone = "<Zone name=\"lane\" staStart=\"10\"" + c.staEnd +
                             " startWidth=\"3.5\" startVertValue=\"-2\" startVertType=\"slope\"/>";
    LandXMLRun run(Doc(alignment + Grade("A", Zones("left", zone)), c.units));
    ASSERT_EQ(run.result, IER_OK);
    const CIECrossSectionSet* set = SetOf(run);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetNumberOfCrossSections(), 2);
    EXPECT_NEAR(set->GetCrossSectionAt(1)->GetSta(), c.end, 1e-9);
    ASSERT_EQ(set->GetCrossSectionAt(1)->GetNumberOfRoadTemplates(), 1);
    EXPECT_NEAR(set->GetCrossSectionAt(1)->GetRoadTemplateAt(0)->GetSegmentAt(0)->GetData(
                    CIETemplateSegment::TS_OFFSET),
                c.width, 1e-9);
  }
}

// Two stations and two sides give four cross-sections but two templates, because the left and the
// right shape at a station are equal. Their names then carry no side, so A#0.000 stands where a
// single side would give A#0.000_L.
TEST(LandXMLImporter, EqualSidesShareOneTemplate)
{
  LandXMLRun run(Doc(RoadAlignment("A") + Grade("A", Zones("left", kLane) + Zones("right", kLane))));
  ASSERT_EQ(run.result, IER_OK);
  const CIECrossSectionSet* set = SetOf(run);
  ASSERT_EQ(set->GetNumberOfCrossSections(), 4);
  EXPECT_EQ(run.data.GetIERoadTemplatesDictionary()->GetNumberOfRoadTemplates(), 2);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(set->GetCrossSectionAt(i)->GetNumberOfRoadTemplates(), 1);
    const std::string name = W(set->GetCrossSectionAt(i)->GetRoadTemplateAt(0)->GetName());
    EXPECT_TRUE(name == "A#0.000" || name == "A#100.000") << name;
  }
}

TEST(LandXMLImporter, ZoneValuesAreInterpolatedAtOtherZonesStations)
{
  // The inner zone changes its width between 40 and 60, which makes templates necessary at these
  // stations. The outer zone has no values of its own there, so they must be worked out from its
  // ends at 0 and 100: 2 + 2 * 0.4 = 2.8 and 2 + 2 * 0.6 = 3.2.
  const std::string zones =
      "<Zone name=\"inner\" staStart=\"0\" staEnd=\"100\" startWidth=\"3.5\" startVertValue=\"-2\" startVertType=\"slope\">"
      "<ZoneWidth staStart=\"40\" staEnd=\"60\" startWidth=\"3.5\" endWidth=\"5.5\"/></Zone>"
      "<Zone name=\"outer\" staStart=\"0\" staEnd=\"100\" startWidth=\"2\" startVertValue=\"-2\" startVertType=\"slope\">"
      "<ZoneWidth staStart=\"0\" staEnd=\"100\" startWidth=\"2\" endWidth=\"4\"/></Zone>";
  LandXMLRun run(Doc(RoadAlignment("A") + Grade("A", Zones("left", zones))));
  ASSERT_EQ(run.result, IER_OK);
  const auto at40 = Segments(Template(run, L"A#40.000_L"));
  const auto at60 = Segments(Template(run, L"A#60.000_L"));
  ASSERT_EQ(at40.size(), 2u);
  ASSERT_EQ(at60.size(), 2u);
  EXPECT_DOUBLE_EQ(at40[0].first, 3.5);
  EXPECT_DOUBLE_EQ(at60[0].first, 5.5);
  // The outer zone (2.8 m wide at 40, 3.2 m at 60) begins at the inner zone's edge.
  EXPECT_NEAR(at40[1].first, 3.5 + 2.8, 1e-12);
  EXPECT_NEAR(at60[1].first, 5.5 + 3.2, 1e-12);

  // The second zone brings in the station 50 with its cut and fill slopes, and the first zone has
  // to be evaluated there. The first zone changes width and slope at once, which shows which
  // quantity is interpolated.
  const std::string slopes =
      "<Zone staStart=\"0\" staEnd=\"100\" startWidth=\"2\" startVertValue=\"-2\" startVertType=\"slope\">"
      "<ZoneWidth staStart=\"0\" staEnd=\"100\" startWidth=\"2\" endWidth=\"4\"/>"
      "<ZoneSlope staStart=\"0\" staEnd=\"100\" startVertValue=\"-2\" endVertValue=\"-4\" endVertType=\"slope\"/></Zone>"
      "<Zone staStart=\"0\" staEnd=\"100\" startWidth=\"1\" startVertValue=\"10\" startVertType=\"slope\">"
      "<ZoneCutFill staStart=\"50\" staEnd=\"100\" cutSlope=\"2\" fillSlope=\"3\"/></Zone>";
  LandXMLRun interpolated(Doc(RoadAlignment("A") + Grade("A", Zones("right", slopes))));
  const CIERoadTemplate* half = Template(interpolated, L"A#50.000_R");
  const auto middle = Segments(half);
  ASSERT_EQ(middle.size(), 2u);
  // Halfway between a fall of 0.04 and one of 0.16: -3.33 % across 3 m.
  EXPECT_NEAR(middle[0].first, 3.0, 1e-12);
  // The height is interpolated, not the slope: (0.04 + 0.16) / 2 = 0.1. An average slope of 3 %
  // across 3 m would give 0.09 instead.
  EXPECT_NEAR(middle[0].second, -0.1, 1e-9);
  EXPECT_EQ(half->GetData(CIERoadTemplate::CS_CUT_SLOPE), 2.0);
  EXPECT_EQ(half->GetData(CIERoadTemplate::CS_FILL_SLOPE), 3.0);
}

// A zone's vertical value given as a height is a length in the file's height unit, as its width
// is in the linear unit; one given as a slope is a percentage of the zone's width in metres.
TEST(LandXMLImporter, ZoneHeightsFollowTheHeightUnitAndSlopesFallAcrossTheWidth)
{
  // The same number, -0.07, is read once as a height and once as a percentage. As a height in
  // millimetres it is -0.00007 m. As a slope it gives -0.0007 * 3.5 = -0.00245 m, and the height
  // unit must not change that.
  const struct {
    const char* what;
    std::string units;
    const char* vertType;
    double width;  // metres
    double height; // the template's height value, metres
  } cases[] = {
      {"height, metres", "", "height", 3.5, -0.07},
      {"height, feet", "<Units><Imperial linearUnit=\"foot\"/></Units>\r\n", "height", 3.5 * 0.3048,
       -0.07 * 0.3048},
      {"height, millimetre heights",
       "<Units><Metric linearUnit=\"meter\" heightUnit=\"millimeter\"/></Units>\r\n", "height", 3.5,
       -0.00007},
      {"slope, metres", "", "slope", 3.5, -0.07 / 100.0 * 3.5},
      {"slope, feet", "<Units><Imperial linearUnit=\"foot\"/></Units>\r\n", "slope", 3.5 * 0.3048,
       -0.07 / 100.0 * 3.5 * 0.3048},
      {"slope, millimetre heights",
       "<Units><Metric linearUnit=\"meter\" heightUnit=\"millimeter\"/></Units>\r\n", "slope", 3.5,
       -0.07 / 100.0 * 3.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string zone = std::string("<Zone staStart=\"0\" staEnd=\"100\" startWidth=\"3.5\" "
                                         "startVertValue=\"-0.07\" startVertType=\"") +
                             c.vertType + "\"/>";
    LandXMLRun run(Doc(RoadAlignment("A") + Grade("A", Zones("left", zone)), c.units));
    ASSERT_EQ(run.result, IER_OK);
    for (const wchar_t* name : {L"A#0.000_L", L"A#100.000_L"}) {
      SCOPED_TRACE(W(Text(name)));
      const auto segments = Segments(Template(run, name));
      ASSERT_EQ(segments.size(), 1u);
      EXPECT_NEAR(segments[0].first, c.width, 1e-12);
      EXPECT_NEAR(segments[0].second, c.height, 1e-12);
    }
  }
}

TEST(LandXMLImporter, GradeSurfacesNeedTheirAlignmentAndNoEarlierTemplates)
{
  // Template names begin with the alignment's name, blanks made "_", cut to seven characters.
  LandXMLRun named(Doc(RoadAlignment("Main Street Ext") + Grade("Main Street Ext", Zones("both", kLane))));
  // Main Street Ext becomes Main_Street_Ext, of which Main_St is left. The side "both" gives the
  // suffix _B, unlike two equal sides given separately, which give none.
  EXPECT_NE(Template(named, L"Main_St#0.000_B"), nullptr);
  EXPECT_EQ(SetOf(named)->GetNumberOfCrossSections(), 4);

  LandXMLRun unknown(Doc(RoadAlignment("A") + Grade("B", Zones("left", kLane))));
  EXPECT_EQ(unknown.result, IER_OK);
  // The reference names no alignment of the file, so no template is made and the dictionary does
  // not exist. The import does not count this as a loss.
  EXPECT_EQ(unknown.data.GetIERoadTemplatesDictionary(), nullptr);

  LandXMLRun second(Doc(RoadAlignment("A") + Grade("A", Zones("left", kLane)) +
                        Grade("A", Zones("left", "<Zone staStart=\"0\" staEnd=\"50\" startWidth=\"9\"/>"))));
  // The second grade surface would need a template at 50. It is missing because the alignment
  // already has its templates from the first one.
  EXPECT_EQ(Template(second, L"A#50.000_L"), nullptr);

  // Templates from real cross-sections block the grade surface in the same way, although the two
  // kinds of element are different. The order in the document decides which one is used.
  LandXMLRun afterCrossSections(Doc(CrossSects(Section("0", Surf("T", "1 1 5 0"))) + Grade("A", Zones("left", kLane))));
  EXPECT_EQ(Template(afterCrossSections, L"A#0.000_L"), nullptr);

  // Without "staEnd" a zone ends at the alignment's end.
  LandXMLRun open(Doc(RoadAlignment("A") + Grade("A", Zones("left", "<Zone staStart=\"0\" startWidth=\"3\"/>"))));
  EXPECT_NE(Template(open, L"A#100.000_L"), nullptr);
}

// A file's heights in a unit of their own: point heights, profile elevations and section heights
// take the height unit, plan coordinates, stations and offsets the linear unit.
TEST(LandXMLImporter, HeightsFollowTheHeightUnitAndThePlanTheLinearUnit)
{
  // The two factors differ in each case, so a value converted with the wrong one cannot pass. The
  // third case has the larger factor on the plan, the second has two units that are nearly equal.
  const struct {
    const char* units;
    double linear; // metres per file unit
    double height;
  } cases[] = {
      {"<Metric linearUnit=\"meter\" heightUnit=\"millimeter\"/>", 1.0, 0.001},
      {"<Imperial linearUnit=\"USSurveyFoot\" heightUnit=\"foot\"/>", 1200.0 / 3937.0, 0.3048},
      {"<Metric linearUnit=\"kilometer\" heightUnit=\"meter\"/>", 1000.0, 1.0},
      {"<Imperial linearUnit=\"foot\" heightUnit=\"inch\"/>", 0.3048, 0.0254},
  };
  const std::string surface =
      "<Surfaces><Surface name=\"G\"><Definition surfType=\"TIN\"><Pnts>"
      "<P id=\"1\">0 0 7</P><P id=\"2\">10 0 7</P><P id=\"3\">0 10 7</P></Pnts>"
      "<Faces><F>1 2 3</F></Faces></Definition>"
      "<Breakline name=\"B\"><PntList3D>1 2 3</PntList3D></Breakline></Surface></Surfaces>\n";
  // Gathers the kinds of element that mix plan values with heights. In the pairs of a profile or a
  // section, the first number is a station or offset and the second a height.
  const std::string more =
      "<Profile><ProfSurf name=\"G\"><PntList2D>0 10 20 11</PntList2D></ProfSurf>"
      "<ProfAlign><PVI>100 50</PVI><ParaCurve length=\"40\">120 52</ParaCurve></ProfAlign></Profile>\n"
      "<CrossSects>\n" +
      Section("100", Surf("S", "1 3 10 1")) +
      Section("150", "<DesignCrossSectSurf name=\"S\" side=\"right\"><CrossSectPnt>0 2</CrossSectPnt>"
                     "<CrossSectPnt>4 1</CrossSectPnt></DesignCrossSectSurf>") +
      "</CrossSects>\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    const double l = c.linear, h = c.height;
    LandXMLRun run(Doc("<CgPoints><CgPoint>1000 2000 30</CgPoint></CgPoints>\n" + surface +
                           Alignment("A", Line("0 0", "0 100"), more),
                       std::string("<Units>") + c.units + "</Units>\r\n"));
    ASSERT_EQ(run.result, IER_OK);
    const CIEStation& point = run.Point(0)->GetStation();
    EXPECT_NEAR(point.x, 1000.0 * l, 1e-9 * l);
    EXPECT_NEAR(point.y, 2000.0 * l, 1e-9 * l);
    // The height has a tolerance of its own, scaled by the height factor: with the linear one, the
    // first case would allow an error a thousand times larger in proportion.
    EXPECT_NEAR(point.z, 30.0 * h, 1e-12 * h);

    ASSERT_EQ(run.Set().GetNumberOfSurfaces(), 1);
    const CIESurface* tin = run.Set().GetSurfaceAt(0);
    ASSERT_EQ(tin->GetNumberOfPositions(), 3);
    EXPECT_NEAR(tin->GetPositionAt(1).x, 10.0 * l, 1e-12 * l);
    EXPECT_NEAR(tin->GetPositionAt(1).z, 7.0 * h, 1e-12 * h);
    const CIEPolyLine* breakline = run.Breakline(0);
    ASSERT_NE(breakline, nullptr);
    ASSERT_EQ(breakline->GetNumberOfStations(), 1);
    EXPECT_NEAR(breakline->GetStation(0).y, 2.0 * l, 1e-12 * l);
    EXPECT_NEAR(breakline->GetStation(0).z, 3.0 * h, 1e-12 * h);

    CIEAlignmentPartsDictionary* parts = run.data.GetIEAlignmentPartsDictionary();
    const auto* ground = static_cast<const CIEVerticalAlignment*>(
        parts->FindAlignmentPart(IIEAlignmentPart::PART_VERTICAL, Text(L"G(A)")));
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->GetNumberOfVerticalElements(), 2);
    EXPECT_NEAR(ground->GetVerticalElementAt(1)->GetData(CIEVerticalElement::VE_STATION), 20.0 * l,
                1e-12 * l);
    EXPECT_NEAR(ground->GetVerticalElementAt(1)->GetData(CIEVerticalElement::VE_ELEVATION), 11.0 * h,
                1e-12 * h);
    const auto* design = static_cast<const CIEVerticalAlignment*>(
        parts->FindAlignmentPart(IIEAlignmentPart::PART_VERTICAL, Text(L"A(A)")));
    ASSERT_NE(design, nullptr);
    ASSERT_EQ(design->GetNumberOfLongSections(), 2);
    EXPECT_NEAR(design->GetLongSectionAt(0)->GetData(CIELongSection::LS_STATION), 100.0 * l, 1e-12 * l);
    EXPECT_NEAR(design->GetLongSectionAt(0)->GetData(CIELongSection::LS_ELEVATION), 50.0 * h, 1e-12 * h);
    EXPECT_NEAR(design->GetLongSectionAt(1)->GetData(CIELongSection::LS_ELEVATION), 52.0 * h, 1e-12 * h);
    // The length of a vertical curve is measured along the road, so it takes the linear unit
    // although it stands in a profile.
    EXPECT_NEAR(design->GetLongSectionAt(1)->GetData(CIELongSection::LS_CURVE_LENGTH), 40.0 * l, 1e-12 * l);

    const CIECrossSectionSet* set = SetOf(run);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetNumberOfCrossSections(), 2);
    // Written as products of the file's numbers and the two factors. Both sections lie on the
    // right of the centre, so there is one cross-section for each and no twin.
    const std::vector<std::pair<double, double>> expected[] = {{{1.0 * l, 3.0 * h}, {10.0 * l, 1.0 * h}},
                                                               {{0.0, 2.0 * h}, {4.0 * l, 1.0 * h}}};
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(set->GetCrossSectionAt(i)->GetSta(), (i == 0 ? 100.0 : 150.0) * l, 1e-12 * l);
      const auto segments = Segments(set->GetCrossSectionAt(i)->GetRoadTemplateAt(0));
      ASSERT_EQ(segments.size(), expected[i].size());
      for (std::size_t k = 0; k < segments.size(); ++k) {
        EXPECT_NEAR(segments[k].first, expected[i][k].first, 1e-12 * l);
        EXPECT_NEAR(segments[k].second, expected[i][k].second, 1e-12 * h);
      }
    }
  }
}

// A design cross-section point in the slope form gives a slope (a ratio, the same in every unit)
// and an offset: it lies that slope outward from the section's centreline point, wherever in the
// list that point stands.
TEST(LandXMLImporter, DesignSectionSlopePointsLieAtTheirSlopeFromTheCentreline)
{
  constexpr double foot = 0.3048;
  // In the slope form the first number is the ratio and the second the offset, the other way round
  // from a plain point. The middle point lies at 100 + 3.5 * -0.02 = 99.93, and the plain point
  // behind it keeps its own elevation, 99.8.
  const std::string right = "<DesignCrossSectSurf name=\"D\" side=\"right\">"
                            "<CrossSectPnt code=\"CL\" dataFormat=\"Offset Elevation\">0 100</CrossSectPnt>"
                            "<CrossSectPnt code=\"EP\" dataFormat=\"Slope\">-0.02 3.5</CrossSectPnt>"
                            "<CrossSectPnt code=\"SH\">5 99.8</CrossSectPnt></DesignCrossSectSurf>";
  // The first slope point stands before the centreline point, so its height cannot be worked out
  // until that one has been read. It rises 0.04 over a distance of 2.5, which gives 100.1; the
  // negative offset must not turn the rise into a fall.
  const std::string both =
      "<DesignCrossSectSurf name=\"D\">"
      "<CrossSectPnt dataFormat=\"Slope\">0.04 -2.5</CrossSectPnt>"
      "<CrossSectPnt>0 100</CrossSectPnt>"
      "<CrossSectPnt dataFormat=\"Slope\">-0.02 3.5</CrossSectPnt></DesignCrossSectSurf>";
  const struct {
    const char* what;
    std::string units;
    std::string surface;
    double l;                                                     // metres per file unit
    std::vector<std::vector<std::pair<double, double>>> segments; // per cross-section, in file units
  } cases[] = {
      {"right, metres", "", right, 1.0, {{{0.0, 100.0}, {3.5, 99.93}, {5.0, 99.8}}}},
      {"right, feet",
       "<Units><Imperial linearUnit=\"foot\"/></Units>\r\n",
       right,
       foot,
       {{{0.0, 100.0}, {3.5, 99.93}, {5.0, 99.8}}}},
      {"both, slope before the centre",
       "",
       both,
       1.0,
       {{{0.00001, 100.0}, {2.5, 100.1}}, {{0.0, 100.0}, {3.5, 99.93}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LandXMLRun run(Doc(CrossSects(Section("10", c.surface)), c.units));
    ASSERT_EQ(run.result, IER_OK);
    const CIECrossSectionSet* set = SetOf(run);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetNumberOfCrossSections(), static_cast<int>(c.segments.size()));
    for (int i = 0; i < set->GetNumberOfCrossSections(); ++i) {
      SCOPED_TRACE(i);
      const auto segments = Segments(set->GetCrossSectionAt(i)->GetRoadTemplateAt(0));
      const auto& expected = c.segments[static_cast<std::size_t>(i)];
      ASSERT_EQ(segments.size(), expected.size());
      for (std::size_t k = 0; k < segments.size(); ++k) {
        // The expected values are in the file's unit and are scaled here, both the offset and the
        // height. A ratio needs no conversion, so the foot case uses the same numbers as the one
        // in metres.
        EXPECT_NEAR(segments[k].first, expected[k].first * c.l, 1e-9);
        EXPECT_NEAR(segments[k].second, expected[k].second * c.l, 1e-9);
      }
    }
  }
}

TEST(LandXMLImporter, Utf16DocumentsAreRead)
{
  const std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<LandXML>\r\n<CgPoints name=\"Gr\u00F8nn\">"
                            L"<CgPoint name=\"P\u00B0\">1 2 3</CgPoint></CgPoints>\r\n</LandXML>\r\n";
  std::string bytes = "\xFF\xFE";
  // Writes the low byte first, as the mark FF FE announces. One pair of bytes for each character
  // is enough because the text has no character above 0xFFFF.
  for (const wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  LandXMLRun run(bytes);
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_NE(run.Point(0), nullptr);
  EXPECT_EQ(std::wstring(run.Point(0)->GetName().GetString()), L"P\u00B0");
  EXPECT_EQ(run.Point(0)->GetStation().z, 3.0);
}

// A value that is too large and one too small for a normal double both read as 0 for these points,
// and nan passes through. Surface points are stricter: there 1e999 and nan refuse the whole point.
TEST(LandXMLImporter, ValuesBeyondTheNumberRangeReadAsZero)
{
  LandXMLRun run(Doc("<CgPoints><CgPoint>1e999 -1e-320 +7</CgPoint><CgPoint>0x10 nan 2.5e2</CgPoint></CgPoints>"));
  ASSERT_EQ(run.result, IER_OK);
  EXPECT_EQ(run.Point(0)->GetStation().x, 0.0);
  EXPECT_EQ(run.Point(0)->GetStation().y, 0.0);
  EXPECT_EQ(run.Point(0)->GetStation().z, 7.0);
  EXPECT_EQ(run.Point(1)->GetStation().x, 16.0);
  EXPECT_TRUE(std::isnan(run.Point(1)->GetStation().y));
  EXPECT_EQ(run.Point(1)->GetStation().z, 250.0);
}

TEST(LandXMLImporter, StartPointsCountOnlyAsFirstChildAndProfilesAreSharedByName)
{
  // The Start element follows the CoordGeom here. It must neither become the start point nor
  // appear among the dataset's points.
  LandXMLRun late(Doc("<Alignments><Alignment name=\"S\"><CoordGeom>" + Line("0 0", "0 1") +
                      "</CoordGeom><Start>1 2</Start></Alignment></Alignments>"));
  ASSERT_EQ(late.Set().GetNumberOfAlignments(), 1);
  EXPECT_EQ(late.Horizontal(0)->GetStartPoint(), nullptr);
  EXPECT_EQ(late.Count(IE_DESIGN_POINT), 0);

  // A profile of a name an earlier alignment made is linked again but not filled again.
  LandXMLRun shared(Doc("<Alignments>"
                        "<Alignment name=\"A\"><CoordGeom>" + Line("0 0", "0 1") + "</CoordGeom>"
                        "<Profile><ProfAlign name=\"P\"><PVI>0 1</PVI></ProfAlign></Profile></Alignment>"
                        "<Alignment name=\"B\"><CoordGeom>" + Line("5 0", "5 1") + "</CoordGeom>"
                        "<Profile><ProfAlign name=\"P(A)\"><PVI>0 9</PVI><PVI>5 9</PVI></ProfAlign></Profile></Alignment>"
                        "</Alignments>"));
  ASSERT_EQ(shared.Set().GetNumberOfAlignments(), 2);
  const auto* profile = static_cast<const CIEVerticalAlignment*>(
      shared.Set().GetAlignmentAt(1)->GetAlignmentPart(IIEAlignmentPart::PART_VERTICAL));
  ASSERT_NE(profile, nullptr);
  // The first alignment's P was stored as P(A). The second alignment asks for exactly that name,
  // so it gets the stored part, which then takes the suffix (B) as well.
  EXPECT_EQ(W(profile->GetName()), "P(A)(B)");
  // The second alignment lists two points with the elevation 9. One point with the elevation 1
  // shows that they were not added to the shared profile.
  EXPECT_EQ(profile->GetNumberOfLongSections(), 1);
  EXPECT_EQ(profile->GetLongSectionAt(0)->GetData(CIELongSection::LS_ELEVATION), 1.0);
}

// The usual export order puts the ground line (ProfSurf) before the design (ProfAlign): the road
// takes the design, the first when there are several, and the ground line only without one.
TEST(LandXMLImporter, TheRoadsProfileIsTheDesignProfile)
{
  // Each profile has elevations of its own tens, so a mix-up would show in the data too, but the
  // check below goes by name. The order of the strings is varied in the table.
  const std::string ground = "<ProfSurf name=\"EG\"><PntList2D>0 10 100 11</PntList2D></ProfSurf>";
  const std::string design = "<ProfAlign name=\"FG\"><PVI>0 20</PVI><PVI>100 21</PVI></ProfAlign>";
  const std::string second = "<ProfAlign name=\"FG2\"><PVI>0 30</PVI><PVI>100 31</PVI></ProfAlign>";
  const struct {
    const char* what;
    std::string profile;
    const char* road;
    const char* groundName; // null: no ground line
    const char* logged;     // null: nothing said
  } cases[] = {
      {"ground first", "<Profile>" + ground + design + "</Profile>", "FG(A)", "EG(A)",
       "design profile (ProfAlign) \"FG(A)\""},
      {"design first", "<Profile>" + design + ground + "</Profile>", "FG(A)", "EG(A)",
       "design profile (ProfAlign) \"FG(A)\""},
      {"two designs after the ground", "<Profile>" + ground + design + second + "</Profile>", "FG(A)",
       "EG(A)", "design profile (ProfAlign) \"FG(A)\""},
      // Each profile element appends the alignment's name to the profiles read so far.
      {"in profiles of their own", "<Profile>" + ground + "</Profile><Profile>" + design + "</Profile>",
       "FG(A)", "EG(A)(A)", "design profile (ProfAlign) \"FG(A)\""},
      {"ground alone", "<Profile>" + ground + "</Profile>", "EG(A)", "EG(A)",
       "ground profile (ProfSurf) \"EG(A)\""},
      {"design alone", "<Profile>" + design + "</Profile>", "FG(A)", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DiagnosticLines log;
    LandXMLRun run(Doc(Alignment("A", Line("0 0", "0 100"), c.profile)));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Set().GetNumberOfAlignments(), 1);
    // Asks for the vertical part without a name, which gives the one the road uses. The ground
    // line is then looked for by name, as it must stay linked even when it was not chosen.
    const auto* road = static_cast<const CIEVerticalAlignment*>(
        run.Set().GetAlignmentAt(0)->GetAlignmentPart(IIEAlignmentPart::PART_VERTICAL));
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(W(road->GetName()), c.road);
    if (c.groundName) {
      // Widens the name character by character, which is enough for the plain ASCII names of the
      // table.
      const std::wstring ground(c.groundName, c.groundName + std::strlen(c.groundName));
      EXPECT_TRUE(run.Set().GetAlignmentAt(0)->IsAlignPartIncluded(IIEAlignmentPart::PART_VERTICAL,
                                                                   Text(ground.c_str())))
          << "the ground line stays beside the design";
    }
    // With a design alone there was nothing to choose and nothing may be logged. In the other
    // cases the line names the profile taken and its kind.
    if (c.logged)
      EXPECT_TRUE(log.Has(c.logged));
    else
      EXPECT_FALSE(log.Has("the road's profile"));
  }
}

// A file cut inside a point or a face keeps the points and faces read whole, and the log says the
// file ended early.
TEST(LandXMLImporter, AFileCutInsideASurfaceKeepsWhatWasWhole)
{
  const std::string whole =
      TinDoc(kGridPoints + "<P id=\"5\">20 20 5.75</P>", "<F>1 2 3</F><F>2 4 3</F><F>4 2 5</F>");
  // The first cut leaves "20 20 5.", which would read as a whole point with the elevation 5 if the
  // missing end tag went unnoticed. The second leaves "4 2" of the last face. Each table row gives
  // the count of what was complete before its cut.
  const struct {
    const char* what;
    std::string cut;
    int positions;
    int triangles;
  } cases[] = {
      {"inside the last point's elevation", whole.substr(0, whole.find("5.75") + 2), 4, 0},
      {"inside the last face", whole.substr(0, whole.find("4 2 5") + 3), 5, 2},
      {"after the last face", whole.substr(0, whole.find("</Faces>")), 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DiagnosticLines log;
    // Passes the cut text as it is and not through Doc, which would add the closing tag of the
    // root again and hide the cut.
    LandXMLRun run(c.cut);
    ASSERT_EQ(run.Set().GetNumberOfSurfaces(), 1);
    const CIESurface* surface = run.Set().GetSurfaceAt(0);
    EXPECT_EQ(surface->GetNumberOfPositions(), c.positions);
    EXPECT_EQ(surface->GetNumberOfTriangles(), c.triangles);
    EXPECT_TRUE(log.Has("ended before </LandXML>"));
    EXPECT_TRUE(run.data.GetRefusals().endedEarly);
  }
  // The uncut document must give neither the log line nor a refusal; otherwise the checks above
  // would prove nothing.
  DiagnosticLines log;
  LandXMLRun complete(whole);
  EXPECT_FALSE(log.Has("ended before"));
  EXPECT_FALSE(complete.data.GetRefusals().Any());
}
