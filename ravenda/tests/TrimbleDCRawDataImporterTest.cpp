/*
 * Feeds fixed-column data collector files to the factory's raw data importer and checks the base
 * stations, rover positions and localisation pairs that come out. Rec places fields at their
 * columns, Header, Base and Vector make the usual records, and DcRun writes the joined lines to a
 * temporary file and imports them in its constructor. Order matters in these files: antenna
 * heights and base records come before the vectors that use them, and covariance or precision
 * records follow the vector they belong to. Expected rover coordinates come from GeographicLib and
 * not from the importer's own arithmetic.
 */
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IELocalization.h"
#include "orbisk/ieObjects/IERawData.h"
#include "ravenda/RavendaExports.h"
#include "testsupport/FuzzSeeds.h"

#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace dc_test {

// One fixed-column record: texts left-aligned at their column, numbers right-aligned in their
// 16 characters, as the data collector writes them (with the blanks between fields kept).
class Rec {
public:
  Rec(const std::string& typeAndClass, const std::string& name) : m_line(typeAndClass)
  {
    // Type and class take columns 0 to 3, and the name is padded to 16 characters so that the next
    // field starts at column 20.
    Text(4, name + std::string(name.size() < 16 ? 16 - name.size() : 0, ' '));
  }
  Rec& Text(int column, const std::string& text)
  {
    // A short line is filled with blanks up to the column, so fields may be set with gaps between
    // them.
    if (m_line.size() < static_cast<std::size_t>(column))
      m_line.resize(column, ' ');
    // Characters already in the line are overwritten and the rest is appended, so fields can also
    // be set over earlier padding. Without the limit to what is left of the line, the count would
    // merely be clipped by replace itself.
    m_line.replace(column, std::min(text.size(), m_line.size() - column), text);
    return *this;
  }
  Rec& Number(int column, const std::string& number, int width = 16)
  {
    // "1.500" gets 11 blanks in front and ends at the field's last column. A number longer than
    // the width is not cut and would run into the next field.
    return Text(column,
                std::string(width > static_cast<int>(number.size()) ? width - number.size() : 0, ' ') +
                    number);
  }
  // A "66", "67" or "69" record's three values, code, attribute character and the two numbers
  // that follow it.
  Rec& Point(const std::string& a, const std::string& b, const std::string& c, const std::string& code = "",
             char attribute = '1')
  {
    // The attribute text is a blank and the character, so the character itself stands at column
    // 85, directly ahead of the number at 86.
    Number(20, a).Number(36, b).Number(52, c).Text(68, code).Text(84, std::string(" ") + attribute);
    return Number(86, "0.000").Number(102, "0.000");
  }
  // The conversion copies the line, so a chain of calls on a temporary Rec can be stored or put
  // into a list of strings.
  operator std::string() const { return m_line; }

private:
  std::string m_line;
};

// The header: angle digit at column 40, distance digit at 41, coordinate order at 44.
std::string Header(char angle = '1', char distance = '1', char order = '1')
{
  std::string line = "00NMTrimble raw data";
  // Padding to 40 puts the angle digit at index 40. The distance digit follows at 41, and two
  // blanks bring the order digit to 44.
  line.resize(40, ' ');
  line += angle;
  line += distance;
  line += "  ";
  line += order;
  return line + "  ";
}

std::string DcLines(std::initializer_list<std::string> lines)
{
  std::string out;
  for (const auto& l : lines)
    out += l + "\r\n";
  return out;
}

struct DcRun {
  std::filesystem::path file;
  CIEData data{TIESettings()};
  EIEResult result = IER_NO_DATA;

  // With the unit left unset in the settings, the distance digit of the file's header decides. A
  // test passes a unit only to show that it takes precedence.
  explicit DcRun(const std::string& bytes, EDIST_UNITS settingsUnit = DIST_NOT_SET, bool stop = false)
  {
    static std::atomic<int> counter{0};
    file = std::filesystem::temp_directory_path() /
           ("ravenda_dc_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".dc");
    std::ofstream(file, std::ios::binary) << bytes;
    testsupport::LeaveFuzzSeed("ravenda-dc", file.filename().string(), bytes);
    TIESettings settings;
    settings.m_eDistUnits = settingsUnit;
    data.SetSettings(settings);
    // The request is made before the import starts, so the test does not depend on timing.
    if (stop)
      data.RequestStop();
    result = IImporter::ImportInTheSameThread(&data, file.wstring().c_str(), IMPORT_DC_RAW, &MakeImporter,
                                              IImporter::Text());
  }
  ~DcRun()
  {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  const CIERawData* Raw()
  {
    // A file without raw data leaves no dataset, and a null is returned then instead of reaching
    // for dataset 0.
    return data.GetNumberOfDatasets() > 0 ? data.GetDatasetAt(0)->GetRawData() : nullptr;
  }
  // Raw() is used unchecked here, so a test first makes sure the import succeeded. An object of
  // another kind gives null.
  template <class T> const T* At(int index) { return dynamic_cast<const T*>(Raw()->GetRawDataAt(index)); }
};

const std::string kBaseLat = "59.912345678";
const std::string kBaseLon = "10.745678901";

std::string Base(const std::string& name, const std::string& kind = "SI", char attribute = '1',
                 const std::string& lat = kBaseLat)
{
  return Rec("66" + kind, name).Point(lat, kBaseLon, "112.500", "", attribute);
}

std::string Vector(const std::string& name, const std::string& dx = "123.456",
                   const std::string& dy = "-234.567", const std::string& dz = "45.678",
                   const std::string& code = "")
{
  // The attribute '2' is what the rover's station attribute value of 32 comes from in the tests.
  return Rec("67KI", name).Point(dx, dy, dz, code, '2');
}

// The vector added to the base in Earth-centred coordinates by the independent reference.
void ReferenceRover(double lat, double lon, double h, double dx, double dy, double dz, double& rlat,
                    double& rlon, double& rh)
{
  const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
  double x = 0, y = 0, z = 0;
  // The base is turned into Earth-centred x, y, z, the vector is added there, and the sum is
  // turned back to latitude, longitude and height. Adding metres to degrees directly would be
  // meaningless.
  earth.Forward(lat, lon, h, x, y, z);
  earth.Reverse(x + dx, y + dy, z + dz, rlat, rlon, rh);
}

} // namespace dc_test

using namespace dc_test;

TEST(DcImporter, OpenAndHeaderFailures)
{
  CIEData data{TIESettings()};
  EXPECT_EQ(IImporter::ImportInTheSameThread(&data, L"/does/not/exist.dc", IMPORT_DC_RAW, &MakeImporter,
                                             IImporter::Text()),
            IER_FILE_OPEN_FAILED);
  // The first record has to be of type "00". An empty file fails in the same way because it has no
  // first record.
  EXPECT_EQ(DcRun(DcLines({"01NM not a header"})).result, IER_INCORRECT_FORMAT);
  EXPECT_EQ(DcRun("").result, IER_INCORRECT_FORMAT);
}

TEST(DcImporter, AHeaderAloneAttachesAnEmptyRawDataContainer)
{
  // The two characters of the type are enough for a header, though the digits further right are
  // absent.
  DcRun run(DcLines({"00"}));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_NE(run.Raw(), nullptr);
  EXPECT_EQ(run.Raw()->GetNumberOfRawData(), 0);
  EXPECT_EQ(run.data.GetIELocalization(), nullptr);
}

TEST(DcImporter, HeaderDistanceDigitScalesHeightsAndCovariancesTwice)
{
  // A height is scaled once and a variance by the square of the factor: in international feet 10
  // becomes 3.048 and 1.0 becomes 0.3048 * 0.3048 = 0.09290304.
  struct Case {
    char digit;
    EDIST_UNITS settings;
    double height;   // of "10.000"
    double variance; // of "1.0"
  } cases[] = {
      {'1', DIST_NOT_SET, 10.0, 1.0},
      {'2', DIST_NOT_SET, 3.048, 0.09290304},
      {'3', DIST_NOT_SET, 3.048006096012192, 0.3048006096012192 * 0.3048006096012192},
      {'2', DIST_METERS, 10.0, 1.0},  // the settings' unit wins over the header's
      {'9', DIST_NOT_SET, 10.0, 1.0}, // logged; the job has no unit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digit);
    // The "57" record has its height in the name columns, and its class "BA" makes it the base
    // antenna's. It stands ahead of the base, and the "59" record stands behind the vector, since
    // each applies by its position in the file.
    DcRun run(DcLines({Header('1', c.digit), Rec("57BA", "10.000").Text(20, "0"), Base("B1"), Vector("R1"),
                       Rec("59KI", "")
                           .Number(6, "0")
                           .Number(22, "1.0")
                           .Number(38, "2.0")
                           .Number(54, "3.0")
                           .Number(70, "4.0")
                           .Number(86, "5.0")
                           .Number(102, "6.0")}),
              c.settings);
    ASSERT_EQ(run.result, IER_OK);
    // Antenna and covariance records change other objects and add none of their own, so only base
    // and rover are counted.
    ASSERT_EQ(run.Raw()->GetNumberOfRawData(), 2);
    const auto* base = run.At<CIEGPSBaseStation>(0);
    ASSERT_NE(base, nullptr);
    EXPECT_DOUBLE_EQ(base->GetAntennaHeight(), c.height);
    const auto* rover = run.At<CIEGPSPosition>(1);
    ASSERT_NE(rover, nullptr);
    // The file gives a symmetric matrix as its upper triangle row by row, while the stored array
    // has the diagonal first. The six different numbers show up any mix-up: the second stored
    // value is 4.0, not 2.0.
    const double* v = rover->GetCV().m_dValues;
    const double f = c.variance;
    // Values 1, 4, 6 are the variances, 2, 3, 5 the covariances.
    EXPECT_NEAR(v[0], 1.0 * f, 1e-12);
    EXPECT_NEAR(v[1], 4.0 * f, 1e-12);
    EXPECT_NEAR(v[2], 6.0 * f, 1e-12);
    EXPECT_NEAR(v[3], 2.0 * f, 1e-12);
    EXPECT_NEAR(v[4], 3.0 * f, 1e-12);
    EXPECT_NEAR(v[5], 5.0 * f, 1e-12);
  }
}

TEST(DcImporter, AVectorIsAddedToItsBaseInEarthCentredCoordinates)
{
  DcRun run(DcLines({Header(), Rec("57KI", "1.500").Text(20, "0"), Base("BASE1"), Vector("ROVER1")}));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Raw()->GetNumberOfRawData(), 2);
  const auto* base = run.At<CIEGPSBaseStation>(0);
  const auto* rover = run.At<CIEGPSPosition>(1);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(rover, nullptr);
  EXPECT_EQ(base->GetStation().GetCSType(), CS_BASE_STATION);
  EXPECT_DOUBLE_EQ(base->GetStation().x, 59.912345678);
  double lat = 0, lon = 0, h = 0;
  ReferenceRover(59.912345678, 10.745678901, 112.5, 123.456, -234.567, 45.678, lat, lon, h);
  const CIEStation& s = rover->GetStation();
  EXPECT_EQ(s.GetName(), CString(L"ROVER1"));
  // A billionth of a degree of latitude is about a tenth of a millimetre, which matches the 1e-4
  // allowed for the height.
  EXPECT_NEAR(s.x, lat, 1e-9);
  EXPECT_NEAR(s.y, lon, 1e-9);
  EXPECT_NEAR(s.z, h, 1e-4);
  EXPECT_EQ(s.GetStationAttrs(), 32u);
  ASSERT_NE(rover->GetDXYZ(), nullptr);
  EXPECT_DOUBLE_EQ(rover->GetDXYZ()->y, -234.567);
  // The pointers are compared, so the rover has to refer to the very base object in the raw data
  // and not to a copy.
  EXPECT_EQ(rover->GetBaseStation(), base);
  EXPECT_DOUBLE_EQ(rover->GetAntennaHeight(), 1.5); // the rover antenna ("KI", no observation type)
  EXPECT_DOUBLE_EQ(base->GetAntennaHeight(), 0.0);
}

TEST(DcImporter, BaseStationClassesAndRepeatedBases)
{
  // A class neither "SI" nor "KI" leaves the largest double in every coordinate.
  {
    // The record has proper coordinates, so the huge values show that the class alone decides
    // whether they are taken.
    DcRun run(DcLines({Header(), Base("B1", "BA")}));
    ASSERT_EQ(run.result, IER_OK);
    const CIEStation& s = run.At<CIEGPSBaseStation>(0)->GetStation();
    EXPECT_EQ(s.x, 1.7976931348623157e308);
    EXPECT_EQ(s.y, 1.7976931348623157e308);
    EXPECT_EQ(s.z, 1.7976931348623157e308);
  }
  // "FD" for a known base keeps its coordinates and adds the new attribute.
  {
    // The second record has latitude 60.5 and attribute '3'. The latitude is ignored, and the
    // attribute's 64 joins the 32 of the first '2', giving 96 on the one base.
    DcRun run(DcLines({Header(), Base("B1", "SI", '2'), Base("B1", "FD", '3', "60.5")}));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Raw()->GetNumberOfRawData(), 1);
    const CIEStation& s = run.At<CIEGPSBaseStation>(0)->GetStation();
    EXPECT_DOUBLE_EQ(s.x, 59.912345678);
    EXPECT_EQ(s.GetStationAttrs(), 32u | 64u);
  }
}

TEST(DcImporter, ObservationTypeSixEndsTheCurrentBase)
{
  // R2 comes after type 6 with no base in force and is dropped. The "73" record makes B1 current
  // again without adding a second base, so the list is B1, R1, R3.
  DcRun run(DcLines(
      {Header(), Base("B1"), Vector("R1"), Rec("82  ", "6"), Vector("R2"), Rec("73KI", "B1"), Vector("R3")}));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Raw()->GetNumberOfRawData(), 3);
  EXPECT_EQ(run.At<CIEGPSPosition>(1)->GetName(), CString(L"R1"));
  EXPECT_EQ(run.At<CIEGPSPosition>(2)->GetName(), CString(L"R3")); // "73" named the base again
}

TEST(DcImporter, PrecisionAndDurationWithOutOfRangeDurationsLeftUnset)
{
  // The first number starts at column 7 and overwrites the blanks left for the empty name. The
  // fields from column 107 are start week, start time, end week and end time, and only the end
  // time varies.
  const auto c6 = [](const std::string& timeB) {
    return std::string(Rec("C6KI", "")
                           .Number(7, "1.1")
                           .Number(23, "2.2")
                           .Number(39, "3.3")
                           .Number(55, "0")
                           .Number(71, "0", 4)
                           .Number(75, "0")
                           .Number(91, "0")
                           .Number(107, "2100", 4)
                           .Number(111, "100.25")
                           .Number(127, "2101", 4)
                           .Number(131, timeB));
  };
  DcRun run(DcLines({Header(), Base("B1"), Vector("R1"), c6("90.5"), Vector("R2"), c6("1e300")}));
  ASSERT_EQ(run.result, IER_OK);
  const auto* first = run.At<CIEGPSPosition>(1);
  // The end is one week later and 9.75 s earlier in the week (90.5 - 100.25), so the duration is
  // 604790.25 s or 604790250 ms, which still fits an int.
  EXPECT_EQ(first->GetObsDuration(), static_cast<int>((604800.0 - 9.75) * 1000 + 0.5));
  // The file's order 1.1, 2.2, 3.3 is stored as 2.2, 3.3, 1.1: the first value goes to the last
  // place.
  EXPECT_DOUBLE_EQ(first->GetDOP().m_dValues[0], 2.2);
  EXPECT_DOUBLE_EQ(first->GetDOP().m_dValues[1], 3.3);
  EXPECT_DOUBLE_EQ(first->GetDOP().m_dValues[2], 1.1);
  // A time of 1e300 gives a duration no int can hold, so the field keeps its unset value of -1.
  EXPECT_EQ(run.At<CIEGPSPosition>(2)->GetObsDuration(), -1);
}

TEST(DcImporter, LocalisationRecordsPairGeodeticAndGridPoints)
{
  // A "B1" record pairs the geodetic point in the name columns with the grid point at column 20.
  // The digit at column 36 says how the pair is used.
  const std::string b1a = Rec("B1  ", "G1").Text(20, "K1").Text(36, "4");
  const std::string b1b = Rec("B1  ", "G2").Text(20, "K2").Text(36, "2");
  const std::string b1v = Rec("B1  ", "V1").Text(20, "K1").Text(36, "3");
  const std::string g1 = Base("G1");
  const std::string g2 = Rec("66SI", "G2").Point("60.1", "11.2", "80.000", "PEG");
  const std::string k1 = Rec("69KI", "K1").Point("6640000.000", "590000.000", "80.000", "CP");
  const std::string k2 = Rec("69KI", "K2").Point("6641000.000", "591000.000", "81.000");
  const std::string split = Rec("69KI", "K3").Point("1", "2", "3");

  // Two runs split by a "69": the second alone is used.
  {
    // The points come ahead of the pairs that name them. The "69" record between the two pairs
    // starts a new run, so G1 with K1 is forgotten and only G2 with K2 remains.
    DcRun run(DcLines({Header(), g1, g2, k1, k2, b1a, split, b1b}));
    ASSERT_EQ(run.result, IER_OK);
    EXPECT_EQ(run.data.GetNumberOfDatasets(), 0); // no raw data read
    const CIELocalization* loc = run.data.GetIELocalization();
    ASSERT_NE(loc, nullptr);
    // The localisation takes its name from the file name without its extension.
    EXPECT_EQ(loc->GetName(), CString(run.file.stem().wstring().c_str()));
    ASSERT_EQ(loc->GetNumberOfPoints(), 1);
    const CIEGPSPosition* pos = loc->GetPointAt(0)->GetRawData();
    EXPECT_EQ(pos->GetStation().GetName(), CString(L"G2"));
    EXPECT_DOUBLE_EQ(pos->GetStation().x, 60.1);
    ASSERT_NE(pos->GetPlaneStation(), nullptr);
    EXPECT_EQ(pos->GetPlaneStation()->GetCSType(), CS_LOCALIZATION_PLANE);
    EXPECT_DOUBLE_EQ(pos->GetPlaneStation()->x, 6641000.0);
    // Each flag starts as the opposite of what is expected, so the checks hold only if GetUsage
    // sets all three. The digit 2 stands for vertical use alone.
    bool further = true, horizontal = true, vertical = false;
    loc->GetPointAt(0)->GetUsage(further, horizontal, vertical);
    EXPECT_FALSE(further);
    EXPECT_FALSE(horizontal);
    EXPECT_TRUE(vertical);
    ASSERT_NE(run.data.GetIEDataDictionaryWithoutCreation(), nullptr);
    EXPECT_NE(run.data.GetIEDataDictionaryWithoutCreation()->FindCodeDiscription(L"PEG"), nullptr);
  }
  // "67" and "73" records do not split a run; a "67" geodetic point is its base plus its vector;
  // coordinate order 2 swaps the grid columns; the grid code stands in for a missing one.
  {
    // V1 is a vector, so each copy of it follows a "73" record that makes G1 the current base.
    const std::string v1 = Rec("67KI", "V1").Point("100.000", "200.000", "-50.000");
    DcRun run(
        DcLines({Header('1', '1', '2'), g1, k1, Rec("73KI", "G1"), v1, b1a, Rec("73KI", "G1"), v1, b1v}));
    ASSERT_EQ(run.result, IER_OK);
    const CIELocalization* loc = run.data.GetIELocalization();
    ASSERT_NE(loc, nullptr);
    ASSERT_EQ(loc->GetNumberOfPoints(), 2);
    const CIEGPSPosition* vector = loc->GetPointAt(1)->GetRawData();
    double lat = 0, lon = 0, h = 0;
    ReferenceRover(59.912345678, 10.745678901, 112.5, 100, 200, -50, lat, lon, h);
    EXPECT_NEAR(vector->GetStation().x, lat, 1e-9);
    EXPECT_NEAR(vector->GetStation().y, lon, 1e-9);
    EXPECT_NEAR(vector->GetStation().z, h, 1e-4);
    // The first grid column, 6640000, ends up in y and the second, 590000, in x. With order digit
    // 1, as in the block above, they stay as written.
    EXPECT_DOUBLE_EQ(vector->GetPlaneStation()->x, 590000.0);
    EXPECT_DOUBLE_EQ(vector->GetPlaneStation()->y, 6640000.0);
    // G1 has no code of its own, so the single code is the "CP" of its grid point K1.
    EXPECT_EQ(loc->GetPointAt(0)->GetRawData()->GetNumberOfCodes(), 1);
  }
}

TEST(DcImporter, LocalisationWithoutUsablePointsIsMinus4AndAttachesNothing)
{
  // Neither name belongs to a point in the file, so the pair is left out and the localisation
  // would be empty.
  DcRun run(DcLines({Header(), Rec("B1  ", "NOPE").Text(20, "NONE").Text(36, "4")}));
  EXPECT_EQ(run.result, IER_NO_LOCALIZATIONS);
  EXPECT_EQ(run.data.GetIELocalization(), nullptr);
  EXPECT_EQ(run.data.GetNumberOfDatasets(), 0);
}

TEST(DcImporter, AStopRequestEndsTheReadingWithMinus14)
{
  // The records are good, so the missing dataset comes from the stop alone: nothing read so far is
  // attached.
  DcRun run(DcLines({Header(), Base("B1"), Vector("R1")}), DIST_NOT_SET, true);
  EXPECT_EQ(run.result, IER_STOPPED);
  EXPECT_EQ(run.data.GetNumberOfDatasets(), 0);
}

// Files as field software leaves them: the records read alike whatever ends their lines, with a
// UTF-8 byte-order mark ahead of the header, and with or without a last line end.
TEST(DcImporter, LineEndsAndAByteOrderMarkReadAsPlainLines)
{
  const std::vector<std::string> records = {Header(), Base("BASE1"), Vector("ROVER1")};
  // The end is put between the records in any case, and `last` decides whether the final record
  // gets one too.
  auto joined = [&records](const std::string& end, bool last) {
    std::string out;
    for (std::size_t i = 0; i < records.size(); ++i)
      out += records[i] + (i + 1 < records.size() || last ? end : "");
    return out;
  };
  // These three bytes would otherwise stand in front of the "00" and shift each header column.
  const std::string bom = "\xEF\xBB\xBF";
  const struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"CR LF", joined("\r\n", true)},
      {"LF", joined("\n", true)},
      {"lone CR", joined("\r", true)},
      {"no last line end", joined("\r\n", false)},
      {"blank lines at the end", joined("\r\n", true) + "\r\n\r\n"},
      {"byte-order mark, CR LF", bom + joined("\r\n", true)},
      {"byte-order mark, LF, no last line end", bom + joined("\n", false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DcRun run(c.bytes);
    ASSERT_EQ(run.result, IER_OK);
    // Exactly two objects means that the blank lines at the end and a missing last line end
    // neither add a record nor lose one.
    ASSERT_EQ(run.Raw()->GetNumberOfRawData(), 2);
    ASSERT_NE(run.At<CIEGPSBaseStation>(0), nullptr);
    EXPECT_EQ(run.At<CIEGPSBaseStation>(0)->GetName(), CString(L"BASE1"));
    ASSERT_NE(run.At<CIEGPSPosition>(1), nullptr);
    EXPECT_EQ(run.At<CIEGPSPosition>(1)->GetName(), CString(L"ROVER1"));
  }
}
