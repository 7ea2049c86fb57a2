/*
 * Imports a road from three small text files and checks the alignments, cross-section sets and
 * templates it becomes. RoadRun writes the horizontal, profile and section texts under one stem in
 * a folder of its own, sets the data type and the unit, and only then imports through the factory.
 * The tests read the parts from the alignment parts dictionary of the run's data, so these
 * pointers are good only while the RoadRun lives. Point, Layer and Sections nest into the section
 * text, and the shared constants are good files that single tests cut or alter.
 */
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "ravenda/RavendaExports.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace sbg_test {

// A road's three files as the field software writes them (CR LF, blanks after commas, tabs in
// the cross sections), run through the factory's importer as one whole road.
struct RoadRun {
  std::filesystem::path folder;
  CIEData data{TIESettings()};
  EIEResult result = IER_NO_DATA;

  // `unit`: the job's distance unit, the unit of the horizontal file's values.
  RoadRun(const std::string& lin, const std::string& prf, const std::string& sec, const wchar_t* layer = L"",
          EDIST_UNITS unit = DIST_METERS)
  {
    // A folder is made for each run because the three files have to share the stem "road". Process
    // id and counter keep the folders apart.
    static std::atomic<int> counter{0};
    folder = std::filesystem::temp_directory_path() /
             ("ravenda_sbg_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(folder);
    const std::pair<const char*, const std::string*> files[] = {
        {".lin", &lin}, {".prf", &prf}, {".sec", &sec}};
    for (const auto& [ext, bytes] : files) {
      std::ofstream(folder / (std::string("road") + ext), std::ios::binary) << *bytes;
      testsupport::LeaveFuzzSeed("ravenda-sbg", folder.filename().string() + ext, *bytes);
    }
    TIESettings settings;
    // Roads have to be among the requested data types before the import starts. The settings
    // object is local, so it is handed over with SetSettings after the change.
    settings.AddDataType(IE_DATA_ROADS);
    data.SetSettings(settings);
    TIEJobInfo info = data.GetCopyOfJobInfo();
    info.SetDistUnits(unit);
    data.SetJobInfo(info);
    // Only the path of the horizontal file is passed. The profile and the sections are found
    // beside it by the same stem. The layer text is empty unless a test chooses one layer.
    result = IImporter::ImportInTheSameThread(&data, (folder / "road.lin").wstring().c_str(), IMPORT_SBG_ROAD,
                                              &MakeImporter, IImporter::Text(layer));
  }
  ~RoadRun()
  {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  IIEAlignmentPart* Part(IIEAlignmentPart::EIEAlignmentPartType type, int index)
  {
    return data.GetIEAlignmentPartsDictionary()->GetAlignmentPartAt(type, index);
  }
  int Parts(IIEAlignmentPart::EIEAlignmentPartType type)
  {
    return data.GetIEAlignmentPartsDictionary()->GetNumberOfElements(type);
  }
  const CIEHorizontalAlignment* Horizontal()
  {
    // The static cast relies on the part type asked for on the same line. A null part stays null,
    // so tests can check the returned pointer.
    return static_cast<const CIEHorizontalAlignment*>(Part(IIEAlignmentPart::PART_HORIZONTAL, 0));
  }
  const CIEVerticalAlignment* Vertical()
  {
    return static_cast<const CIEVerticalAlignment*>(Part(IIEAlignmentPart::PART_VERTICAL, 0));
  }
};

const std::string kLin = "3\r\n"
                         "1, 6640000.000, 590000.000, 0.000, 0.000, 100.0000, 0.000, 0.000, 100.000\r\n"
                         "2, 6640000.000, 590100.000, 100.000, 0.000, 100.0000, 50.000, 250.000, 10.000 \r\n"
                         "3, 6640000.400, 590110.000, 110.000, 250.000, 101.2732, 0.000, 250.000, 20.000\r\n";
// A line holds number, station, elevation, slope, radius and length. The slope differs only in the
// last line, which lets a test tell an element's own slope from that of the line after it.
const std::string kPrf = "3\r\n"
                         "1, 0.000, 10.000, 0.010, 0.000, 0.000\r\n"
                         "2, 50.000, 10.500, 0.010, 1000.000, 40.000\r\n"
                         "3, 130.000, 9.900, -0.020, 0.000, 0.000\r\n";

std::string Point(const std::string& offset, const std::string& elevation, const std::string& code = "")
{
  // The keyword is field 0, offset and elevation are fields 1 and 2, and the loop leaves fields 3
  // to 17 empty, so the code lands in field 18. A different number of turns would move the code to
  // another field.
  std::string line = "\t\tCrossSectionPoint, " + offset + ", " + elevation;
  for (int i = 3; i < 18; ++i)
    line += ", ";
  return line + ", " + code + "\r\n";
}

std::string Layer(const std::string& name, const std::string& points)
{
  // The name is written in quotes, and the tests below depend on where the importer keeps them and
  // where it drops them.
  return "\tCrossSectionLayer, \"" + name + "\"\r\n\tbegin\r\n" + points + "\tend\r\n";
}

std::string Sections(const std::string& stations)
{
  return "FileHeader begin\r\n\tFileInfo \"SBG\"\r\nend\r\n" + stations + "end\r\n";
}

// "Top" occurs at both stations and "Sub" only at 100, so the constant covers a layer met again as
// well as one met once. Only the first "Top" has a centre point.
const std::string kTwoLayers =
    Sections("CrossSection 100.000\r\n" +
             Layer("Top", Point("-3.500", "9.930", "EDGE") + Point("0.000", "10.000") +
                              Point("3.500", "9.930", "EDGE")) +
             Layer("Sub", Point("-4.000", "9.500") + Point("4.000", "9.500")) + "CrossSection 120.000\r\n" +
             Layer("Top", Point("-3.500", "10.130") + Point("3.500", "10.130")));

} // namespace sbg_test

using namespace sbg_test;

TEST(SbgRoadImporter, ElementKindsFollowTheRadii)
{
  RoadRun run(kLin, kPrf, Sections(""));
  ASSERT_EQ(run.result, IER_OK);
  const CIEHorizontalAlignment* h = run.Horizontal();
  ASSERT_NE(h, nullptr);
  // The alignment has no name in the file and takes the stem of the file name.
  EXPECT_EQ(h->GetName(), CString(L"road"));
  ASSERT_EQ(h->GetNumberOfSegments(), 3);
  // A zero start and end radius gives a line, radii of 0 and 250 give a spiral, and 250 at both
  // ends gives a curve. A wrong kind makes the cast null and stops the test before the values are
  // read.
  const auto* line = dynamic_cast<const CIELine2D*>(h->GetSegmentAt(0));
  const auto* spiral = dynamic_cast<const CIESpiral*>(h->GetSegmentAt(1));
  const auto* curve = dynamic_cast<const CIECurve*>(h->GetSegmentAt(2));
  ASSERT_NE(line, nullptr);
  ASSERT_NE(spiral, nullptr);
  ASSERT_NE(curve, nullptr);
  EXPECT_DOUBLE_EQ(line->GetData(CIELine2D::LINE_DIRECTION), 90.0); // 100 gon
  EXPECT_DOUBLE_EQ(line->GetData(CIELine2D::LINE_LENGTH), 100.0);
  EXPECT_DOUBLE_EQ(spiral->GetData(CIESpiral::SPIRAL_END_RADIUS), 250.0);
  EXPECT_DOUBLE_EQ(spiral->GetData(CIESpiral::SPIRAL_CONSTANT), 50.0);
  EXPECT_DOUBLE_EQ(curve->GetData(CIECurve::CURVE_RADIUS), 250.0);
  EXPECT_DOUBLE_EQ(curve->GetData(CIECurve::CURVE_START_STATION), 110.0);
  ASSERT_NE(h->GetStartPoint(), nullptr);
  EXPECT_DOUBLE_EQ(h->GetStartPoint()->GetStation().x, 6640000.0);
  EXPECT_DOUBLE_EQ(h->GetStartPoint()->GetStation().y, 590000.0);
}

TEST(SbgRoadImporter, TheStartStationIsInTheJobsUnitAsTheElementStationsAre)
{
  // The first station is 500 and not 0, because a zero would hide a missing or doubled unit
  // conversion.
  const std::string lin = "2\r\n"
                          "1, 1000.000, 2000.000, 500.000, 0.000, 100.0000, 0.000, 0.000, 100.000\r\n"
                          "2, 1000.000, 2100.000, 600.000, 250.000, 100.0000, 0.000, 250.000, 20.000\r\n";
  const struct {
    EDIST_UNITS unit;
    double meters; // of the file's 500
  } cases[] = {{DIST_METERS, 500.0}, {DIST_INT_FEET, 152.4}, {DIST_US_FEET, 500.0 * 1200.0 / 3937.0}};
  // For international feet 500 * 0.3048 = 152.4. US feet give about 152.4003, which the tolerance
  // of 1e-9 still tells apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    RoadRun run(lin, kPrf, Sections(""), L"", c.unit);
    ASSERT_EQ(run.result, IER_OK);
    const CIEHorizontalAlignment* h = run.Horizontal();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->GetNumberOfSegments(), 2);
    const auto* line = dynamic_cast<const CIELine2D*>(h->GetSegmentAt(0));
    ASSERT_NE(line, nullptr);
    const double first = line->GetData(CIELine2D::LINE_START_STATION);
    EXPECT_NEAR(first, c.meters, 1e-9);
    // This comparison is exact on purpose: the alignment's start and its first element must come
    // from the same conversion, not from two that differ in the last digits.
    EXPECT_EQ(h->GetStaStart(), first);
  }
}

// Cutting three characters from kLin removes its count line "3\r\n", so another count can be put
// in front. Each temporary RoadRun lives to the end of its statement, long enough for the pointer
// from Horizontal() to be used.
TEST(SbgRoadImporter, HorizontalCountsAndShortLines)
{
  // A count beyond the lines: the elements that are there.
  EXPECT_EQ(RoadRun("9\r\n" + kLin.substr(3), kPrf, Sections("")).Horizontal()->GetNumberOfSegments(), 3);
  // An element line of fewer than nine values.
  EXPECT_EQ(RoadRun("1\r\n1, 2, 3\r\n", kPrf, Sections("")).result, IER_INCORRECT_FORMAT);
}

TEST(SbgRoadImporter, ProfileLinesBecomeElementsEndingWithTheNextSlope)
{
  RoadRun run(kLin, kPrf, Sections(""));
  const CIEVerticalAlignment* v = run.Vertical();
  ASSERT_NE(v, nullptr);
  // Three lines give two elements, since each element needs the line after it for its end slope.
  ASSERT_EQ(v->GetNumberOfVerticalElements(), 2);
  const CIEVerticalElement* first = v->GetVerticalElementAt(0);
  EXPECT_EQ(first->GetElementType(), CIEVerticalElement::VE_GRADE_POINT);
  EXPECT_DOUBLE_EQ(first->GetData(CIEVerticalElement::VE_ELEVATION), 10.0);
  EXPECT_DOUBLE_EQ(first->GetData(CIEVerticalElement::VE_VALUE_8), 0.01);
  const CIEVerticalElement* second = v->GetVerticalElementAt(1);
  EXPECT_EQ(second->GetElementType(), CIEVerticalElement::VE_CURVED_ELEMENT);
  EXPECT_DOUBLE_EQ(second->GetData(CIEVerticalElement::VE_RADIUS), 1000.0);
  EXPECT_DOUBLE_EQ(second->GetData(CIEVerticalElement::VE_STATION), 50.0);
  EXPECT_DOUBLE_EQ(second->GetData(CIEVerticalElement::VE_VALUE_8), -0.02);
}

TEST(SbgRoadImporter, ProfileCountsAreBoundByTheFile)
{
  // The count in the first line limits the reading but is never trusted to be reached. A count of
  // 1 gives no element because there is no following line, and a negative one reads nothing.
  const struct {
    const char* what;
    std::string prf;
    int elements;
  } cases[] = {
      {"count 1", "1\r\n1, 0.000, 10.000, 0.010, 0.000, 0.000\r\n", 0},
      // The count is the file's word only: reading stops at the end of the file.
      {"count beyond the lines", "2000000000\r\n" + kPrf.substr(3), 2},
      {"negative count", "-2147483648\r\n" + kPrf.substr(3), 0},
      // A short line: the next element repeats the values kept from the line before it.
      {"short line",
       "4\r\n1, 0.000, 10.000, 0.010, 0.000, 5.000\r\n2, 50.000, 10.500\r\n3, 90.000, 11.000, 0.020, 0, 0\r\n"
       "4, 120.000, 11.500, 0.000, 0, 0\r\n",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RoadRun run(kLin, c.prf, Sections(""));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_NE(run.Vertical(), nullptr);
    ASSERT_EQ(run.Vertical()->GetNumberOfVerticalElements(), c.elements);
    if (c.elements == 3) {
      EXPECT_DOUBLE_EQ(run.Vertical()->GetVerticalElementAt(1)->GetData(CIEVerticalElement::VE_LENGTH), 5.0);
    }
  }
  // A first line that is too short refuses the file, while a later one, as in the case above, does
  // not.
  EXPECT_EQ(RoadRun(kLin, "2\r\n1, 0.000\r\n", Sections("")).result, IER_INCORRECT_FORMAT);
}

TEST(SbgRoadImporter, EachLayerIsASetOfLeftAndRightTemplates)
{
  RoadRun run(kLin, kPrf, kTwoLayers);
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Parts(IIEAlignmentPart::PART_CROSS_SECTIONS), 2);
  // The set is found under the plain name, without the quotes of the file.
  const auto* top =
      static_cast<const CIECrossSectionSet*>(run.data.GetIEAlignmentPartsDictionary()->FindAlignmentPart(
          IIEAlignmentPart::PART_CROSS_SECTIONS, L"Top"));
  ASSERT_NE(top, nullptr);
  // Station 100: left and right; station 120 (the layer met again): left and right.
  ASSERT_EQ(top->GetNumberOfCrossSections(), 4);
  const CIECrossSection* left = top->GetCrossSectionAt(0);
  EXPECT_DOUBLE_EQ(left->GetSta(), 100.0);
  EXPECT_FALSE(left->GetTurn());
  CIERoadTemplate* leftTemplate = left->GetRoadTemplateAt(0);
  ASSERT_NE(leftTemplate, nullptr);
  // A template's name is made of the layer, the station and the side, so templates of one layer at
  // different stations stay apart.
  EXPECT_EQ(leftTemplate->GetName(), CString(L"Top#100.000_L"));
  // The centre point (offset 0) is on the left, nearest the centre.
  ASSERT_EQ(leftTemplate->GetNumberOfSegments(), 2);
  // The file lists -3.500 before 0.000, but the left template runs outward from the centre, so the
  // order is turned round.
  EXPECT_DOUBLE_EQ(leftTemplate->GetSegmentAt(0)->GetData(CIETemplateSegment::TS_OFFSET), 0.0);
  EXPECT_DOUBLE_EQ(leftTemplate->GetSegmentAt(1)->GetData(CIETemplateSegment::TS_OFFSET), -3.5);
  ASSERT_NE(leftTemplate->GetSegmentAt(1)->GetCodeDescription(), nullptr);
  EXPECT_TRUE(top->GetCrossSectionAt(1)->GetTurn());
  EXPECT_NE(run.data.GetIERoadTemplatesDictionary(), nullptr);
  EXPECT_NE(run.data.GetIEDataDictionaryWithoutCreation(), nullptr);
}

TEST(SbgRoadImporter, AChosenLayerIsTheOnlyOneRead)
{
  // The chosen layer is given with its quotes, the form in which the layer list returns it.
  RoadRun run(kLin, kPrf, kTwoLayers, L"\"Sub\"");
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Parts(IIEAlignmentPart::PART_CROSS_SECTIONS), 1);
  const auto* sub =
      static_cast<const CIECrossSectionSet*>(run.Part(IIEAlignmentPart::PART_CROSS_SECTIONS, 0));
  EXPECT_EQ(sub->GetName(), CString(L"Sub"));
  ASSERT_EQ(sub->GetNumberOfCrossSections(), 2);
  // The set's name has lost its quotes, but the template's name is built from the chosen text and
  // keeps them.
  EXPECT_EQ(sub->GetCrossSectionAt(0)->GetRoadTemplateAt(0)->GetName(), CString(L"\"Sub\"#100.000_L"));
}

TEST(SbgRoadImporter, LayerNamesAreListedOnceInFileOrder)
{
  // This run serves to put the files on disk and has to outlive the listing, because its
  // destructor removes the folder. The listing itself gets fresh data with the road type set.
  RoadRun run(kLin, kPrf, kTwoLayers);
  CIEData data{TIESettings()};
  TIESettings settings;
  settings.AddDataType(IE_DATA_ROADS);
  data.SetSettings(settings);
  const IImporter::TextList names = IImporter::CheckForMultipleXSectionLayers(
      &data, (run.folder / "road.lin").wstring().c_str(), IMPORT_SBG_ROAD, &MakeImporter);
  // The file names "Top" at two stations, yet it is listed once, and the quotes are kept so that
  // an entry can be passed back as the chosen layer.
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(names[0], CString(L"\"Top\""));
  EXPECT_EQ(names[1], CString(L"\"Sub\""));
}

TEST(SbgRoadImporter, BrokenSectionFilesGiveMinus8)
{
  const std::string cases[] = {
      "CrossSection 100.000\r\nend\r\n",                                          // no header
      Sections("CrossSection 100.000\r\n\tCrossSectionLayer\r\n"),                // layer without a name
      Sections("CrossSection 1.0\r\n" + Layer("Top", "\t\tsomething, 1, 2\r\n")), // not a point line
  };
  for (const auto& sec : cases) {
    SCOPED_TRACE(sec);
    EXPECT_EQ(RoadRun(kLin, kPrf, sec).result, IER_INCORRECT_FORMAT);
  }
}

// A value that is not a finite number refuses the file as badly formatted: today's road of NaN
// stations and directions imported "successfully" and then drew and guided nothing.
TEST(SbgRoadImporter, NonFiniteValuesRefuseTheFile)
{
  // Only the first match is replaced, and the text is a copy, so the shared constants stay whole.
  // A pattern that is not found makes replace throw, so a case cannot pass by testing an unaltered
  // file.
  const auto replaced = [](std::string text, const std::string& what, const std::string& with) {
    return text.replace(text.find(what), what.size(), with);
  };
  const std::string goodSec = Sections("CrossSection 100.000\r\n" + Layer("Top", Point("-3.500", "9.930") +
                                                                                 Point("3.500", "9.930")));
  // The unaltered files have to import first. Otherwise a refusal below might come from something
  // other than the one value replaced.
  ASSERT_EQ(RoadRun(kLin, kPrf, goodSec).result, IER_OK);
  struct Case {
    const char* what;
    std::string lin, prf, sec;
  };
  const Case cases[] = {
      {"start north NaN", replaced(kLin, "6640000.000, 590000.000", "nan, 590000.000"), kPrf, goodSec},
      {"length of the second element infinite", replaced(kLin, "10.000 \r\n", "inf \r\n"), kPrf, goodSec},
      {"direction NaN", replaced(kLin, "101.2732", "NaN"), kPrf, goodSec},
      {"first profile elevation NaN", kLin, replaced(kPrf, "10.000, 0.010, 0.000", "nan, 0.010, 0.000"), goodSec},
      {"later profile slope infinite", kLin, replaced(kPrf, "-0.020", "-inf"), goodSec},
      {"section elevation NaN", kLin, kPrf,
       Sections("CrossSection 100.000\r\n" + Layer("Top", Point("-3.500", "nan") + Point("3.500", "9.930")))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RoadRun(c.lin, c.prf, c.sec).result, IER_INCORRECT_FORMAT);
  }
}
