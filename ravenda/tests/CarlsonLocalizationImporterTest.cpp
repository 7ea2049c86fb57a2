/*
 * Feeds small localisation documents to the plug-in's importer and checks the result code and the
 * localisation left in the interchange data. PointRecord, Value and Document nest strings into the
 * text of a file, LocRun writes that text to disk and imports it in its constructor, and the tests
 * then read the finished run. Localisations are reached through run.data, so the run must stay
 * alive while its points are examined.
 */
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IELocalization.h"
#include "orbisk/ieObjects/IERawData.h"
#include "ravenda/RavendaExports.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace loc_test {

// When the constructor returns, the import is over and result and data are final. The file name
// joins the process id and a counter, as in ravenda_loc_4711_0.loc, so parallel test processes and
// several runs in one test do not overwrite each other's file.
struct LocRun {
  std::filesystem::path file;
  CIEData data{TIESettings()};
  EIEResult result = IER_NO_DATA;

  explicit LocRun(const std::string& bytes, bool stop = false)
  {
    static std::atomic<int> counter{0};
    file = std::filesystem::temp_directory_path() /
           ("ravenda_loc_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".loc");
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the importer opens the file; binary mode keeps CR LF as given.
    std::ofstream(file, std::ios::binary) << bytes;
    testsupport::LeaveFuzzSeed("ravenda-loc", file.filename().string(), bytes);
    // The import below returns only when it is done, so the stop has to be requested before it
    // starts.
    if (stop)
      data.RequestStop();
    result = IImporter::ImportInTheSameThread(&data, file.wstring().c_str(), IMPORT_CARLSON_LOCALIZATION,
                                              &MakeImporter, IImporter::Text());
  }
  ~LocRun()
  {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
};

// One point record as the field software writes it: tab-indented, CR LF, blanks after values.
std::string PointRecord(const std::string& id, const std::string& values)
{
  return "\t\t\t<record id=\"" + id + "\">\r\n" + values + "\t\t\t</record>\r\n";
}

std::string Value(const std::string& name, const std::string& value)
{
  return "\t\t\t\t<value name=\"" + name + "\" value=\"" + value + "\" /> \r\n";
}

std::string Document(const std::string& records, const std::string& before = "")
{
  return before + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + "<carlson_xml>\r\n" +
         "\t<table name=\"Localization\">\r\n" + "\t\t<record id=\"Localization Points\">\r\n" + records +
         "\t\t</record>\r\n" + "\t</table>\r\n" + "</carlson_xml>\r\n";
}

// It carries no Use_Horizontal or Use_Vertical value, which the usage checks of the first test
// rely on.
const std::string kPoint12 =
    PointRecord("Point 12", Value("Lat", "59.91234567") + Value("Lon", "10.74567890") +
                                Value("Ellipsoid_Elv", "112.345") + Value("Local_X", "590123.456") +
                                Value("Local_Y", "6640987.654") + Value("Local_Z", "70.125") +
                                Value("HRMS", "0.010") + Value("Description", "Bolt in rock"));

} // namespace loc_test

using namespace loc_test;

TEST(CarlsonLocImporter, APointRecordBecomesALocalisationPoint)
{
  LocRun run(Document(kPoint12));
  ASSERT_EQ(run.result, IER_OK);
  const CIELocalization* loc = run.data.GetIELocalization();
  ASSERT_NE(loc, nullptr);
  ASSERT_EQ(loc->GetNumberOfPoints(), 1);
  const CIEGPSPosition* position = loc->GetPointAt(0)->GetRawData();
  ASSERT_NE(position, nullptr);
  // The name is what follows "Point " in the record's id. Below, Lat is held in x, Lon in y and
  // the ellipsoid height in z.
  EXPECT_EQ(position->GetName(), CString(L"12"));
  EXPECT_DOUBLE_EQ(position->GetStation().x, 59.91234567);
  EXPECT_DOUBLE_EQ(position->GetStation().y, 10.7456789);
  EXPECT_DOUBLE_EQ(position->GetStation().z, 112.345);
  const CIEStation* plane = position->GetPlaneStation();
  ASSERT_NE(plane, nullptr);
  // Local_Y is the first (north) coordinate, Local_X the second.
  EXPECT_DOUBLE_EQ(plane->x, 6640987.654);
  EXPECT_DOUBLE_EQ(plane->y, 590123.456);
  EXPECT_DOUBLE_EQ(plane->z, 70.125);
  EXPECT_EQ(plane->GetNotes(), CString(L"Bolt in rock"));
  // Each flag starts at the opposite of the value expected, so a GetUsage that left one untouched
  // would fail the test.
  bool further = true, horizontal = false, vertical = false;
  loc->GetPointAt(0)->GetUsage(further, horizontal, vertical);
  EXPECT_FALSE(further);
  EXPECT_TRUE(horizontal); // no switches: used both ways
  EXPECT_TRUE(vertical);
}

// The match is exact: "yes" in lower case and an empty value both leave a switch off, whereas a
// switch that is missing altogether counts as on.
TEST(CarlsonLocImporter, UseSwitchesAreOnOnlyForYes)
{
  struct Case {
    const char* horizontal;
    const char* vertical;
    bool h, v;
  } cases[] = {{"Yes", "Yes", true, true},
               {"No", "Yes", false, true},
               {"yes", "No", false, false},
               {"Yes", "", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.horizontal) + "/" + c.vertical);
    // Lat alone is enough for a usable point, and the point's name need not be a number.
    LocRun run(Document(PointRecord("Point A1", Value("Lat", "1") + Value("Use_Horizontal", c.horizontal) +
                                                    Value("Use_Vertical", c.vertical))));
    ASSERT_EQ(run.result, IER_OK);
    bool further = true, horizontal = false, vertical = false;
    run.data.GetIELocalization()->GetPointAt(0)->GetUsage(further, horizontal, vertical);
    EXPECT_EQ(horizontal, c.h);
    EXPECT_EQ(vertical, c.v);
  }
}

TEST(CarlsonLocImporter, EachLocalisationRecordAttachesItsOwnLocalisation)
{
  const std::string second = "\t<table name=\"Again\">\r\n\t\t<record id=\"Localization Points\">\r\n" +
                             PointRecord("Point 7", Value("Lat", "1")) +
                             PointRecord("Point 8", Value("Lat", "2")) + "\t\t</record>\r\n\t</table>\r\n";
  std::string document = Document(kPoint12);
  // The second table goes in just before the closing root tag, so one root holds both. It has 2
  // points and the first has 1; a reader that appended would give 3.
  document.insert(document.find("</carlson_xml>"), second);
  LocRun run(document);
  ASSERT_EQ(run.result, IER_OK);
  const CIELocalization* loc = run.data.GetIELocalization();
  ASSERT_NE(loc, nullptr);
  // The second record's localisation replaced the first's.
  ASSERT_EQ(loc->GetNumberOfPoints(), 2);
  EXPECT_EQ(loc->GetPointAt(1)->GetRawData()->GetName(), CString(L"8"));
}

TEST(CarlsonLocImporter, RecordsWithoutPointsAndBrokenDocuments)
{
  // A point record without values, and one whose id names no point: nothing usable.
  EXPECT_EQ(LocRun(Document(PointRecord("Point 1", "") + PointRecord("Base", Value("Lat", "1")))).result,
            static_cast<EIEResult>(5));
  // No root.
  EXPECT_EQ(LocRun("<?xml version=\"1.0\"?>\r\n<other_xml>\r\n</other_xml>\r\n").result,
            IER_INCORRECT_FORMAT);
  // Not XML.
  EXPECT_EQ(LocRun("Lat,Lon\r\n1,2\r\n").result, IER_INCORRECT_FORMAT);
  // A missing file.
  CIEData data{TIESettings()};
  // Called directly, since LocRun creates the file it imports.
  EXPECT_EQ(IImporter::ImportInTheSameThread(&data, L"/does/not/exist.loc", IMPORT_CARLSON_LOCALIZATION,
                                             &MakeImporter, IImporter::Text()),
            IER_FILE_OPEN_FAILED);
}

TEST(CarlsonLocImporter, AnEmptyFirstTokenIsPassedOverOnlyInUnicodeFiles)
{
  // Stray text before the root gives a token without a name.
  const std::string utf8 = "\xEF\xBB\xBF";
  // Both runs get this same text and differ only in the byte-order mark, so the mark alone decides
  // the outcome.
  std::string withText = Document(kPoint12);
  withText.insert(withText.find("<carlson_xml>"), "x");
  EXPECT_EQ(LocRun(utf8 + withText).result, IER_OK);
  EXPECT_EQ(LocRun(withText).result, IER_INCORRECT_FORMAT);
}

TEST(CarlsonLocImporter, AStopRequestEndsTheReadingWithMinus14)
{
  LocRun run(Document(kPoint12), true);
  EXPECT_EQ(run.result, IER_STOPPED);
  // The stop was requested before reading began, so no localisation may be attached, not even an
  // empty one.
  EXPECT_EQ(run.data.GetIELocalization(), nullptr);
}
