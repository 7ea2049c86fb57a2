/*
 * Imports small Carlson road files and checks the alignment parts built from them. CarlsonRun
 * writes a centre line, a profile and a section file side by side under the base name "road" and
 * imports them in its constructor; whether section text was given decides which file is picked and
 * which data type is asked for. A test then takes a part out with Part, casts it to the class that
 * goes with the part type, and compares it with the feet in the text times kFoot. The parts are
 * reached through run.data, so they are used only while the run lives.
 */
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "ravenda/RavendaExports.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace carlson_road_test {

// This is 1200/3937 m. The international foot, 0.3048 m, would put a 5000 ft coordinate about 3 mm
// off, far beyond the tolerances used here.
constexpr double kFoot = 0.3048006096012192; // US survey foot

// Carlson road files in one folder (CR LF, as the software writes them), imported either as a
// whole road (".CL" and ".PRO") or as the cross sections alone from the picked file.
struct CarlsonRun {
  std::filesystem::path folder;
  CIEData data{TIESettings()};
  EIEResult result = IER_NO_DATA;

  CarlsonRun(const std::string& cl, const std::string& pro, const std::string& sections = "")
  {
    static std::atomic<int> counter{0};
    // Each run needs its own folder because the file names in it are fixed, and the ".PRO" is not
    // passed to the importer but found beside the picked ".CL".
    folder = std::filesystem::temp_directory_path() /
             ("ravenda_carlson_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(folder);
    Write("road.CL", cl);
    Write("road.PRO", pro);
    Write("road.sct", sections);
    TIESettings settings;
    // The data type tells the importer whether to read a whole road or cross sections alone, so
    // the settings must be in place before the import. Empty section text means a whole road.
    settings.AddDataType(sections.empty() ? IE_DATA_ROADS : IE_DATA_CROSS_SECTIONS);
    data.SetSettings(settings);
    const auto picked = folder / (sections.empty() ? "road.CL" : "road.sct");
    result = IImporter::ImportInTheSameThread(&data, picked.wstring().c_str(), IMPORT_CARLSON_ROAD,
                                              &MakeImporter, IImporter::Text());
  }
  ~CarlsonRun()
  {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  void Write(const char* name, const std::string& bytes)
  {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    // The folder's name, different for each run, goes into the seed name because "road.CL" and the
    // others repeat from run to run.
    testsupport::LeaveFuzzSeed("ravenda-carlson", folder.filename().string() + "_" + name, bytes);
  }
  // Gives the first part of the type. Callers use static_cast on it, which checks nothing, so the
  // type asked for and the class cast to must be changed together.
  IIEAlignmentPart* Part(IIEAlignmentPart::EIEAlignmentPartType type)
  {
    return data.GetIEAlignmentPartsDictionary()->GetAlignmentPartAt(type, 0);
  }
};

// A line holds a number, a station, a code and the north and east coordinates in feet. The point
// numbered 7, at 0,0, adds no segment. The curve runs from the PC (5000, 2100) to the PT (5100,
// 2200) about the centre on the R line (5100, 2100): a quarter circle of radius 100.
const std::string kCl = "1,0.000,L,5000.000,2000.000\r\n"
                        "7,0,L,0,0\r\n"
                        "2,100.000,PC,5000.000,2100.000\r\n"
                        "3,0,R,5100.000,2100.000\r\n"
                        "4,257.080,PT,5100.000,2200.000\r\n";
// The fields are station, elevation and curve length; a length of 0.0 makes a grade point, 200.0 a
// parabolic curve.
const std::string kPro = "0.0,100.0,0.0\r\n100.0,50.0,0.0\r\n200.0,60.0,200.0\r\n0.0,0.0,0.0\r\n\r\n";

} // namespace carlson_road_test

using namespace carlson_road_test;

TEST(CarlsonRoadImporter, CentreLinePointsMakeStraightsAndCurvesInFeet)
{
  CarlsonRun run(kCl, kPro);
  ASSERT_EQ(run.result, IER_OK);
  const auto* h = static_cast<const CIEHorizontalAlignment*>(run.Part(IIEAlignmentPart::PART_HORIZONTAL));
  ASSERT_NE(h, nullptr);
  // The alignment is named after the picked file, without its extension.
  EXPECT_EQ(h->GetName(), CString(L"road"));
  ASSERT_EQ(h->GetNumberOfSegments(), 2);
  const auto* line = dynamic_cast<const CIELine2D*>(h->GetSegmentAt(0));
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(line->GetData(CIELine2D::LINE_LENGTH), 100.0 * kFoot, 1e-9);
  EXPECT_NEAR(line->GetStartPosition().x, 5000.0 * kFoot, 1e-6);
  const auto* curve = dynamic_cast<const CIECurve*>(h->GetSegmentAt(1));
  ASSERT_NE(curve, nullptr);
  // The "R" line's station 0: a positive radius, the centre 100 ft to the north.
  EXPECT_NEAR(curve->GetData(CIECurve::CURVE_RADIUS), 100.0 * kFoot, 1e-9);
  EXPECT_NEAR(curve->GetData(CIECurve::CURVE_START_DIRECTION), 270.0, 1e-9);
  // The length is the difference of the stations, 257.080 - 100.000. A quarter circle of radius
  // 100 ft measures 157.0796 ft, so a length worked out from the radius would miss this tolerance.
  EXPECT_NEAR(curve->GetData(CIECurve::CURVE_LENGTH), 157.08 * kFoot, 1e-9);
}

TEST(CarlsonRoadImporter, TheCentreLineStartsAtItsFirstStationInFeet)
{
  CarlsonRun run("1,1000.000,L,5000.000,2000.000\r\n2,1100.000,L,5000.000,2100.000\r\n", kPro);
  ASSERT_EQ(run.result, IER_OK);
  const auto* h = static_cast<const CIEHorizontalAlignment*>(run.Part(IIEAlignmentPart::PART_HORIZONTAL));
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->GetNumberOfSegments(), 1);
  const auto* line = dynamic_cast<const CIELine2D*>(h->GetSegmentAt(0));
  ASSERT_NE(line, nullptr);
  // The first station must reach both the segment and the alignment. With kCl, which starts at 0,
  // a lost station would go unnoticed.
  EXPECT_NEAR(line->GetData(CIELine2D::LINE_START_STATION), 1000.0 * kFoot, 1e-9);
  EXPECT_NEAR(h->GetStaStart(), 1000.0 * kFoot, 1e-9);
}

TEST(CarlsonRoadImporter, ProfileLinesAreGradePointsOrCurves)
{
  CarlsonRun run(kCl, kPro);
  const auto* v = static_cast<const CIEVerticalAlignment*>(run.Part(IIEAlignmentPart::PART_VERTICAL));
  ASSERT_NE(v, nullptr);
  // 0.0,0.0,0.0 is passed over; the empty line ends the file.
  ASSERT_EQ(v->GetNumberOfVerticalElements(), 3);
  EXPECT_EQ(v->GetVerticalElementAt(1)->GetElementType(), CIEVerticalElement::VE_GRADE_POINT);
  EXPECT_NEAR(v->GetVerticalElementAt(1)->GetData(CIEVerticalElement::VE_ELEVATION), 50.0 * kFoot, 1e-9);
  EXPECT_EQ(v->GetVerticalElementAt(2)->GetElementType(), CIEVerticalElement::VE_PARABOLIC_CURVE);
  EXPECT_NEAR(v->GetVerticalElementAt(2)->GetData(CIEVerticalElement::VE_LENGTH), 200.0 * kFoot, 1e-9);
}

// The three texts have a point line without its second coordinate, an unknown code, and a profile
// line without its third field. Each stands after a good first line, so a file that starts well is
// still refused as a whole.
TEST(CarlsonRoadImporter, BrokenCentreLinesAndProfilesGiveMinus8)
{
  EXPECT_EQ(CarlsonRun("1,0.000,L,5000.000,2000.000\r\n2,100,L,1\r\n", kPro).result, IER_INCORRECT_FORMAT);
  EXPECT_EQ(CarlsonRun("1,0.000,L,5000.000,2000.000\r\n2,100,XX,1,2\r\n", kPro).result, IER_INCORRECT_FORMAT);
  EXPECT_EQ(CarlsonRun(kCl, "0.0,100.0,0.0\r\n100.0,50.0\r\n").result, IER_INCORRECT_FORMAT);
}

TEST(CarlsonRoadImporter, SectionsWithoutAProfileHoldHeightsAboveTheCentreLine)
{
  // Left points ("I" second) come last-read first; the left point read last (5 ft, 10 ft) and
  // the first right point (5 ft, 12 ft) put the centre line at 11 ft.
  const std::string sections = "*TRV1\r\nheader line\r\n"
                               "100.000,3\r\n"
                               "-10.0,9.0,EIGE\r\n"
                               "-5.0,10.0,KIRB\r\n"
                               "5.0,12.0,KERB\r\n"
                               "200.000,3\r\n"
                               "-5.0,10.0,KIRB\r\n"
                               "5.0,12.0,KERB\r\n";
  CarlsonRun run("", "", sections);
  ASSERT_EQ(run.result, IER_OK);
  const auto* set = static_cast<const CIECrossSectionSet*>(run.Part(IIEAlignmentPart::PART_CROSS_SECTIONS));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetNumberOfCrossSections(), 2); // station 200 was cut short and is dropped
  // A station yields two sections, left then right, named after the file, the station as written
  // and the side.
  const CIERoadTemplate* left = set->GetCrossSectionAt(0)->GetRoadTemplateAt(0);
  const CIERoadTemplate* right = set->GetCrossSectionAt(1)->GetRoadTemplateAt(0);
  EXPECT_EQ(left->GetName(), CString(L"road#100.000_L"));
  EXPECT_EQ(right->GetName(), CString(L"road#100.000_R"));
  EXPECT_TRUE(set->GetCrossSectionAt(1)->GetTurn());
  ASSERT_EQ(left->GetNumberOfSegments(), 2);
  auto* l = const_cast<CIERoadTemplate*>(left);
  // Offsets are distances from the centre line, positive on the left too, and run outwards: 5 ft,
  // then 10 ft. Heights are taken from the centre line's 11 ft: 10 - 11 = -1 here, and 12 - 11 = 1
  // on the right.
  EXPECT_NEAR(l->GetSegmentAt(0)->GetData(CIETemplateSegment::TS_OFFSET), 5.0 * kFoot, 1e-9);
  EXPECT_NEAR(l->GetSegmentAt(0)->GetData(CIETemplateSegment::TS_HEIGHT), -1.0 * kFoot, 1e-9);
  EXPECT_NEAR(l->GetSegmentAt(1)->GetData(CIETemplateSegment::TS_OFFSET), 10.0 * kFoot, 1e-9);
  auto* r = const_cast<CIERoadTemplate*>(right);
  EXPECT_NEAR(r->GetSegmentAt(0)->GetData(CIETemplateSegment::TS_HEIGHT), 1.0 * kFoot, 1e-9);
}

// Both stations have as many points as their count announces, so neither is dropped, and the empty
// line at the end does no harm.
TEST(CarlsonRoadImporter, SectionsStandAtTheirStationsInFeet)
{
  const std::string sections = "*TRV\r\n"
                               "100.000,2\r\n"
                               "-5.0,10.0,KIRB\r\n"
                               "5.0,12.0,KERB\r\n"
                               "250.500,2\r\n"
                               "-5.0,10.0,KIRB\r\n"
                               "5.0,12.0,KERB\r\n"
                               "\r\n";
  CarlsonRun run("", "", sections);
  ASSERT_EQ(run.result, IER_OK);
  const auto* set = static_cast<const CIECrossSectionSet*>(run.Part(IIEAlignmentPart::PART_CROSS_SECTIONS));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetNumberOfCrossSections(), 4);
  // One entry per section: the left and right sections of a station share its value.
  const double feet[] = {100.0, 100.0, 250.5, 250.5};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(set->GetCrossSectionAt(i)->GetSta(), feet[i] * kFoot, 1e-9) << i;
}

// "*TRV" and "*TRV1" are accepted headers, "*TRV2" is not. After "*TRV" the first station follows
// at once, while the "*TRV1" file above has one more line in between.
TEST(CarlsonRoadImporter, SectionFilesNeedTheirHeaderAndFourCharacterCodes)
{
  EXPECT_EQ(CarlsonRun("", "", "*TRV2\r\n100.0,1\r\n1,2,KERB\r\n").result, IER_INCORRECT_FORMAT);
  EXPECT_EQ(CarlsonRun("", "", "*TRV\r\n100.0,1\r\n1,2,KRB\r\n").result, IER_INCORRECT_FORMAT);
  // The point line has the same three-letter code that was refused above, but with a count of -1
  // it is not read as a point.
  EXPECT_EQ(CarlsonRun("", "", "*TRV\r\n100.0,-1\r\n1,2,KRB\r\n").result,
            IER_OK); // a negative count passes lines
}

// Files as field software leaves them: a UTF-8 byte-order mark ahead of the first line, LF or a
// lone CR in place of CR LF, no last line end. Each reads as the plain file does.
TEST(CarlsonRoadImporter, ByteOrderMarksAndLineEndsReadAsThePlainFiles)
{
  const std::string cl = "1,1000.000,L,5000.000,2000.000\r\n2,1100.000,L,5000.000,2100.000\r\n";
  const std::string pro = "1000.0,100.0,0.0\r\n1100.0,50.0,0.0\r\n";
  const std::string sections = "*TRV\r\n100.000,2\r\n-5.0,10.0,KIRB\r\n5.0,12.0,KERB\r\n";
  const std::string bom = "\xEF\xBB\xBF";
  // Puts end in place of each CR LF and leaves out the final one when last is false. For "a CR LF
  // b CR LF" with LF and false: a is copied and b remains, so LF is added; b is copied and nothing
  // remains, so none is added, giving "a LF b". The text is eaten from the front, so each search
  // can start at its beginning.
  auto ends = [](std::string text, const std::string& end, bool last) {
    std::string out;
    for (std::size_t at = 0; (at = text.find("\r\n")) != std::string::npos;) {
      out += text.substr(0, at);
      text.erase(0, at + 2);
      if (!text.empty() || last)
        out += end;
    }
    return out + text;
  };
  const struct Case {
    const char* what;
    std::string mark, end;
    bool last;
  } cases[] = {
      {"CR LF", "", "\r\n", true},
      {"LF", "", "\n", true},
      {"lone CR", "", "\r", true},
      {"no last line end", "", "\r\n", false},
      {"byte-order mark", bom, "\r\n", true},
      {"byte-order mark, LF, no last line end", bom, "\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CarlsonRun run(c.mark + ends(cl, c.end, c.last), c.mark + ends(pro, c.end, c.last));
      ASSERT_EQ(run.result, IER_OK);
      const auto* h = static_cast<const CIEHorizontalAlignment*>(run.Part(IIEAlignmentPart::PART_HORIZONTAL));
      ASSERT_NE(h, nullptr);
      ASSERT_EQ(h->GetNumberOfSegments(), 1);
      EXPECT_NEAR(h->GetStaStart(), 1000.0 * kFoot, 1e-9);
      const auto* v = static_cast<const CIEVerticalAlignment*>(run.Part(IIEAlignmentPart::PART_VERTICAL));
      ASSERT_NE(v, nullptr);
      ASSERT_EQ(v->GetNumberOfVerticalElements(), 2);
      // The station is the first field of the profile, right behind the byte-order mark, so this
      // fails if the mark is taken for part of the number.
      EXPECT_NEAR(v->GetVerticalElementAt(0)->GetData(CIEVerticalElement::VE_STATION), 1000.0 * kFoot, 1e-9);
      // This value comes from the last line, which in two of the cases has no line end.
      EXPECT_NEAR(v->GetVerticalElementAt(1)->GetData(CIEVerticalElement::VE_ELEVATION), 50.0 * kFoot, 1e-9);
    }
    {
      CarlsonRun run("", "", c.mark + ends(sections, c.end, c.last));
      ASSERT_EQ(run.result, IER_OK);
      const auto* set =
          static_cast<const CIECrossSectionSet*>(run.Part(IIEAlignmentPart::PART_CROSS_SECTIONS));
      ASSERT_NE(set, nullptr);
      // A station with fewer points than its count is dropped, so finding both sections also
      // proves that the last point line was read when it has no line end.
      ASSERT_EQ(set->GetNumberOfCrossSections(), 2);
      EXPECT_NEAR(set->GetCrossSectionAt(0)->GetSta(), 100.0 * kFoot, 1e-9);
    }
  }
}
