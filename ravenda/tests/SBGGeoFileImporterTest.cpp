// The geo file importer is made by no import type, so the tests construct it themselves (its
// source is compiled into the test program as well).
#include "ravenda/Importers/SBGGeoFileImporter.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace geo_test {

struct GeoRun {
  std::filesystem::path file;
  CIEData data{TIESettings()};
  EIEResult result = IER_NO_DATA;

  explicit GeoRun(const std::string& bytes, EDIST_UNITS unit = DIST_METERS)
  {
    static std::atomic<int> counter{0};
    file = std::filesystem::temp_directory_path() /
           ("ravenda_geo_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".geo");
    std::ofstream(file, std::ios::binary) << bytes;
    testsupport::LeaveFuzzSeed("ravenda-geo", file.filename().string(), bytes);
    TIEJobInfo info = data.GetCopyOfJobInfo();
    info.SetDistUnits(unit);
    data.SetJobInfo(info);
    CSBGGeoFileImporter importer(&data, CString(file.wstring().c_str()));
    result = importer.Import();
  }
  ~GeoRun()
  {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  CIEDataset& Dataset() { return *data.GetDatasetAt(0); }
  template <class T> const T* At(int i) { return dynamic_cast<const T*>(Dataset().GetObjectAt(i)); }
};

// A geo file as the field software writes it: tab-indented blocks, CR LF, a blank after tags.
std::string GeoFile(const std::string& points, const std::string& lines)
{
  return "FileHeader begin\r\n\tFileInfo \"job\",\"2026\"\r\nend\r\nPointList \r\nbegin\r\n" + points +
         "end\r\nLineList \r\nbegin\r\n" + lines + "end\r\n";
}

std::string GeoPoint(const std::string& name, const std::string& north, const std::string& east,
                     const std::string& height, const std::string& code)
{
  return "\tPoint \"" + name + "\", " + north + ", " + east + ", " + height + ", " + code + ", 0, 0\r\n";
}

} // namespace geo_test

using namespace geo_test;

TEST(SbgGeoImporter, PointsWithCodesAndAttributesAndLinesWithTheirPoints)
{
  const std::string points =
      GeoPoint("P1", "6640000.5", "590000.25", "12.5", "TREE") +
      "\t\tAttributeList \r\n\t\tbegin\r\n\t\t\tAttribute \"Kind\", \"Oak, old\"\r\n\t\tend\r\n" +
      GeoPoint("P2", "1", "2", "", "") + "\t\t\tAttribute \"Kind\", \"lost\"\r\n";
  const std::string lines = "\tLine \"KERB\", 1, 0\r\n\t\tPointList \r\n\t\tbegin\r\n" + std::string("\t\t") +
                            GeoPoint("K1", "10", "20", "3", "EDGE") + "\t\t" +
                            GeoPoint("K2", "11", "21", "4", "EDGE") + "\t\tend\r\n\tLine \"OPEN\", 0, 0\r\n";
  GeoRun run(GeoFile(points, lines));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.data.GetNumberOfDatasets(), 1);
  EXPECT_EQ(run.Dataset().GetName(), CString(L"Import Dataset"));
  const auto* p1 = run.At<CIEDesignPoint>(0);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->GetName(), CString(L"P1"));
  EXPECT_DOUBLE_EQ(p1->GetStation().x, 6640000.5);
  EXPECT_DOUBLE_EQ(p1->GetStation().y, 590000.25);
  EXPECT_DOUBLE_EQ(p1->GetStation().z, 12.5);
  ASSERT_EQ(p1->GetNumberOfCodes(), 1);
  const CIECodeValues* code = p1->GetCode(0);
  EXPECT_EQ(code->GetAttrAt(0), CString(L"\"Oak, old\"")); // as written
  EXPECT_EQ(code->GetAttrAt(1), CString());
  const auto* p2 = run.At<CIEDesignPoint>(1);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->GetStation().z, 0.0);   // an empty elevation
  EXPECT_EQ(p2->GetNumberOfCodes(), 0); // its attribute had no code to go to

  const auto* kerb = run.At<CIEPolyLine>(2);
  ASSERT_NE(kerb, nullptr);
  EXPECT_EQ(kerb->GetName(), CString(L"KERB"));
  EXPECT_TRUE(kerb->IsClosed());
  ASSERT_EQ(kerb->GetNumberOfStations(), 2);
  EXPECT_EQ(kerb->GetStation(1).GetName(), CString(L"K2"));
  EXPECT_DOUBLE_EQ(kerb->GetStation(1).z, 4.0);
  EXPECT_EQ(kerb->GetNumberOfCodes(), 1); // two points of one code give the line that code once
  const auto* open = run.At<CIEPolyLine>(3);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->IsClosed());
}

TEST(SbgGeoImporter, ExponentsAreMetresInAnyJobUnit)
{
  for (const EDIST_UNITS unit : {DIST_METERS, DIST_INT_FEET}) {
    GeoRun run(GeoFile(GeoPoint("E", "1.5e3", "1.5E3", "2", ""), ""), unit);
    ASSERT_EQ(run.result, IER_OK);
    const auto* point = run.At<CIEDesignPoint>(0);
    ASSERT_NE(point, nullptr);
    EXPECT_DOUBLE_EQ(point->GetStation().x, 1500.0);
    EXPECT_DOUBLE_EQ(point->GetStation().y, 1500.0);
    EXPECT_DOUBLE_EQ(point->GetStation().z, unit == DIST_METERS ? 2.0 : 0.6096);
  }
}

TEST(SbgGeoImporter, ShortRecordsAndBadNumbersGiveMinus8)
{
  // A point whose last coordinate is no number: an empty point, -8, the reading goes on. (The
  // last conversion of a record decides: "abc" in front of a good elevation passes as 0.)
  {
    GeoRun run(GeoFile(GeoPoint("P1", "1", "2", "abc", "") + GeoPoint("P2", "abc", "2", "3", ""), ""));
    EXPECT_EQ(run.result, IER_INCORRECT_FORMAT);
    ASSERT_NE(run.At<CIEDesignPoint>(1), nullptr);
    EXPECT_EQ(run.At<CIEDesignPoint>(0)->GetName(), CString());
    EXPECT_EQ(run.At<CIEDesignPoint>(1)->GetName(), CString(L"P2"));
    EXPECT_EQ(run.At<CIEDesignPoint>(1)->GetStation().x, 0.0);
  }
  // A short line record ends the handling of lines and attributes.
  {
    GeoRun run(GeoFile("", "\tLine \"A\"\r\n\tLine \"B\", 0, 0\r\n"));
    EXPECT_EQ(run.result, IER_INCORRECT_FORMAT);
    EXPECT_EQ(run.Dataset().GetObjectAt(0), nullptr);
  }
  CIEData data{TIESettings()};
  CSBGGeoFileImporter missing(&data, L"/does/not/exist.geo");
  EXPECT_EQ(missing.Import(), IER_FILE_OPEN_FAILED);
}
