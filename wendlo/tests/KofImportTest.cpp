// KOF files through the whole import: the field-data plug-in loaded by name from the program's
// folder, the worker and the conversion into a project.
#include "project/QJ3File.h"
#include "wendlo/IEImport.h"
#include "wendlo/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

using wendlo::test::RecordingCallback;

namespace {

std::wstring DataFile(const char* name)
{
  return (std::filesystem::path(VELMORA_TEST_DATA) / name).wstring();
}

} // namespace

TEST(KofImport, PointsAndALineReachTheProjectWithTheirProgress)
{
  RecordingCallback callback;
  CQJ3File project;
  CIEImport import;
  ASSERT_TRUE(import.ReadFromFile(&callback, &project, DataFile("points_and_line.kof").c_str(), IMPORT_KOF,
                                  (1ul << 2) | (1ul << 1)));
  ASSERT_TRUE(callback.WaitForEnd());
  import.Cleanup();

  const std::uint16_t tree = project.NamedLayerIndex(L"TREE");
  const std::uint16_t other = project.NamedLayerIndex(L"DEFAULT");
  ASSERT_NE(tree, 0xFFFF);
  ASSERT_NE(other, 0xFFFF);
  ASSERT_EQ(project.NumberOfPoints(tree, 1), 1u);
  EXPECT_STREQ(project.PointName(tree, 0), L"P1");
  EXPECT_DOUBLE_EQ(project.PointNEZ(tree, 0).north, 6650000.123);
  EXPECT_DOUBLE_EQ(project.PointNEZ(tree, 0).east, 600000.456);
  EXPECT_DOUBLE_EQ(project.PointNEZ(tree, 0).elev, 12.345);
  EXPECT_EQ(project.NumberOfPoints(other, 1), 1u);
  // The line takes the layer its coded vertex names, closed by its end record.
  const std::uint16_t edge = project.NamedLayerIndex(L"KANT");
  ASSERT_NE(edge, 0xFFFF);
  ASSERT_EQ(project.NumberOfPLines(edge, 1), 1);
  EXPECT_EQ(project.PLineVCount(edge, 0), 3);
  EXPECT_TRUE(project.PLineClosed(edge, 0));

  // Progress kinds in order: start, reading, conversion, points, lines, final message, end.
  std::vector<std::uint32_t> statuses;
  for (const ImportMessage& m : callback.Messages())
    if (m.flags & importmsg_Status)
      statuses.push_back(m.code);
  const std::vector<std::uint32_t> expected{41, 51, 41, 40, 40, 42, 43, 43, 0};
  EXPECT_EQ(statuses, expected);
  EXPECT_EQ(callback.Lines(), (std::vector<std::string>{"1 layer imported.", "2 points imported.", "1 line imported."}));
  EXPECT_EQ(callback.Messages().back().flags, importmsg_Completed);
}

TEST(KofImport, AMalformedFileEndsInInvalidFormat)
{
  RecordingCallback callback;
  CQJ3File project;
  CIEImport import;
  ASSERT_TRUE(import.ReadFromFile(&callback, &project, DataFile("end_before_start.kof").c_str(), IMPORT_KOF, 1ul << 2));
  ASSERT_TRUE(callback.WaitForEnd());
  EXPECT_TRUE(callback.Has(importmsg_Status, 13));
  EXPECT_TRUE(callback.Has(importmsg_Failed, 13));
  EXPECT_EQ(project.NumberOfLayers(), 0);
}
