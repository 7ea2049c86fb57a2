/*
 * Runs fixed-column point files through the factory's PXY importer and compares the result code
 * and the dataset it leaves. PxyRecord lays out one line, PxyFile puts two header lines ahead of
 * the records, and the PxyRun constructor writes the bytes to a temporary file and imports it at
 * once, so a test sees only finished state. Names with a dot are vertices that are gathered into
 * polylines, and names without one are points. A test has to look at the result or the number of
 * datasets before it calls Dataset(), because a failed import can leave none.
 */
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "ravenda/RavendaExports.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pxy_test {

// One record in the file's fixed columns, as the field software writes it (blanks kept).
std::string PxyRecord(const std::string& name, const std::string& elevation = "12.345",
                   const std::string& code = "", const std::string& north = "6640000.125")
{
  // The widths add up to 58 columns (14 + 3 * 12 + 8), which fits the buffer. A width is only a
  // minimum, so a longer text is not cut but pushes the columns after it to the right.
  char line[96];
  std::snprintf(line, sizeof line, "%-14s%12s%12s%12s%-8s", name.c_str(), north.c_str(), "590000.250",
                elevation.c_str(), code.c_str());
  return line;
}

std::string PxyFile(std::initializer_list<std::string> records)
{
  std::string out = "SBG PXY\r\nName          North       East        Height      Code\r\n";
  for (const auto& r : records)
    out += r + "\r\n";
  return out;
}

struct PxyRun {
  std::filesystem::path file;
  CIEData data{TIESettings()};
  EIEResult result = IER_NO_DATA;

  explicit PxyRun(const std::string& bytes)
  {
    // The counter separates the runs of one process and the process id separates test programs
    // running side by side, so no two runs share a file.
    static std::atomic<int> counter{0};
    file = std::filesystem::temp_directory_path() /
           ("ravenda_pxy_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".pxy");
    // The stream is a temporary that is closed at the end of this statement, so the bytes are on
    // disk before the importer opens the file.
    std::ofstream(file, std::ios::binary) << bytes;
    testsupport::LeaveFuzzSeed("ravenda-pxy", file.filename().string(), bytes);
    // The job info is a copy, so the unit takes effect only once SetJobInfo hands it back.
    TIEJobInfo info = data.GetCopyOfJobInfo();
    info.SetDistUnits(DIST_METERS);
    data.SetJobInfo(info);
    result = IImporter::ImportInTheSameThread(&data, file.wstring().c_str(), IMPORT_SBG_PXY, &MakeImporter,
                                              IImporter::Text());
  }
  ~PxyRun()
  {
    // The overload with an error code does not throw on a failed removal, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  CIEDataset& Dataset() { return *data.GetDatasetAt(0); }
  // "P:<name>" for a point, "L:<name>:<vertex names>" for a polyline, in dataset order.
  std::vector<std::string> Objects()
  {
    std::vector<std::string> out;
    // There is no count here: the first null object ends the list.
    for (int i = 0; const CIEObject* object = Dataset().GetObjectAt(i); ++i) {
      if (const auto* point = dynamic_cast<const CIEDesignPoint*>(object)) {
        out.push_back("P:" + Narrow(point->GetName()));
      } else if (const auto* line = dynamic_cast<const CIEPolyLine*>(object)) {
        std::string text = "L:" + Narrow(line->GetName()) + ":";
        for (int v = 0; v < line->GetNumberOfStations(); ++v)
          text += (v ? "," : "") + Narrow(line->GetStation(v).GetName());
        out.push_back(text);
      }
    }
    return out;
  }
  static std::string Narrow(const CString& text)
  {
    const std::wstring wide = text.GetString();
    return std::string(wide.begin(), wide.end());
  }
};

} // namespace pxy_test

using namespace pxy_test;
using Names = std::vector<std::string>;

TEST(SbgPxyImporter, PointsAndVertexRunsBecomePointsAndPolylines)
{
  // In the third case P1 ends the line A.1,A.2, and A.3 then starts a second line that opens with
  // the prefix's first vertex again, giving A.1,A.3 and not A.2,A.3.
  const struct {
    const char* what;
    std::vector<std::string> records;
    Names expected;
  } cases[] = {
      {"one line", {PxyRecord("A.1"), PxyRecord("A.2"), PxyRecord("A.3")}, {"L:A:A.1,A.2,A.3"}},
      {"a single vertex makes no line", {PxyRecord("A.1"), PxyRecord("B.1"), PxyRecord("B.2")}, {"L:B:B.1,B.2"}},
      {"a point splits a line",
       {PxyRecord("A.1"), PxyRecord("A.2"), PxyRecord("P1"), PxyRecord("A.3")},
       {"L:A:A.1,A.2", "P:P1", "L:A:A.1,A.3"}},
      {"an empty prefix joins the current line",
       {PxyRecord("A.1"), PxyRecord("A.2"), PxyRecord(".9")},
       {"L:A:A.1,A.2,.9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The header is taken without records so that each record can be given two blanks before its
    // line end, which the importer has to tolerate.
    std::string bytes = PxyFile({});
    for (const auto& r : c.records)
      bytes += r + "  \r\n";
    PxyRun run(bytes);
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.data.GetNumberOfDatasets(), 1);
    EXPECT_EQ(run.Dataset().GetName(), CString(L"Import Dataset"));
    EXPECT_EQ(run.Objects(), c.expected);
  }
}

TEST(SbgPxyImporter, APointHasItsCoordinatesAndCode)
{
  // The fourth argument of P2 blanks its north column, while its elevation of 13.000 stays a good
  // number.
  PxyRun run(PxyFile({PxyRecord("P1", "12.345", "TREE"), PxyRecord("P2", "13.000", "", "")}));
  ASSERT_EQ(run.result, IER_OK);
  const auto* first = dynamic_cast<const CIEDesignPoint*>(run.Dataset().GetObjectAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(first->GetStation().x, 6640000.125);
  EXPECT_DOUBLE_EQ(first->GetStation().y, 590000.25);
  EXPECT_DOUBLE_EQ(first->GetStation().z, 12.345);
  EXPECT_NE(first->FindCode(L"TREE", false), nullptr);
  // A blank first coordinate reads as 0; the elevation decides the record.
  const auto* second = dynamic_cast<const CIEDesignPoint*>(run.Dataset().GetObjectAt(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetStation().x, 0.0);
}

TEST(SbgPxyImporter, ElevationsThatAreNoNumbers)
{
  // A point: -8 at once, nothing added.
  {
    // P1 is a good record ahead of the bad one, so the missing dataset shows that points already
    // read are dropped as well.
    PxyRun run(PxyFile({PxyRecord("P1"), PxyRecord("P2", "n/a")}));
    EXPECT_EQ(run.result, IER_INCORRECT_FORMAT);
    EXPECT_EQ(run.data.GetNumberOfDatasets(), 0);
  }
  // A vertex last in the file: the data is added and the result is -18.
  {
    PxyRun run(PxyFile({PxyRecord("A.1"), PxyRecord("A.2", "")}));
    EXPECT_EQ(run.result, IER_NO_DATA);
    EXPECT_EQ(run.data.GetNumberOfDatasets(), 1);
  }
  // A vertex elsewhere: the records after it decide.
  EXPECT_EQ(PxyRun(PxyFile({PxyRecord("A.1", "x"), PxyRecord("A.2")})).result, IER_OK);
}

TEST(SbgPxyImporter, HeaderOnlyAndMissingFiles)
{
  // With no records the import still succeeds and adds a dataset, which is simply empty.
  PxyRun run(PxyFile({}));
  EXPECT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.data.GetNumberOfDatasets(), 1);
  EXPECT_EQ(run.Dataset().GetObjectAt(0), nullptr);
  CIEData data{TIESettings()};
  EXPECT_EQ(IImporter::ImportInTheSameThread(&data, L"/does/not/exist.pxy", IMPORT_SBG_PXY, &MakeImporter,
                                             IImporter::Text()),
            IER_FILE_OPEN_FAILED);
}
