/*
 * Checks that the plug-in library is attached and finds texts in its own string table, then that
 * the csv and txt export formats take their texts from the ids given at construction and make
 * writers of their own kind. The format tests rest on the string lookup checked first, since a
 * failing lookup would upset their expected texts too. Each test builds its own formats, so they
 * share no state.
 */
#include "nimqext_plugins/common/ExportFormat.h"

#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"

#include <gtest/gtest.h>

#include <memory>

namespace nimq_frame_test {
namespace {

TEST(PluginLibrary, RegistersWithTheFrameworkAndLoadsItsOwnStrings)
{
  EXPECT_TRUE(PluginLibraryAttached());
  EXPECT_NE(PluginResources(), nullptr);
  EXPECT_EQ(LoadPluginString(IDS_XML_RECORD), CString(L"Record"));
  // An id the table lacks is an empty text.
  EXPECT_TRUE(LoadPluginString(9999).IsEmpty());
}

TEST(ExportFormat, TakesItsTextsFromTheIdsThePluginGives)
{
  const ExportFormat_csv csv({IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS});
  EXPECT_EQ(csv.Name(), CString(L"Comma-Separated Values"));
  EXPECT_EQ(csv.Description(), CString(L"Comma-Separated Values  --  Rows of fields delimeted by commas "
                                       L"(suitable for import into spreadsheets)"));
  EXPECT_EQ(csv.Filter(), CString(L"Csv files (*.csv)|*.csv|"));
  EXPECT_EQ(csv.Extensions(), CString(L"csv"));
  // Other ids, other texts: each plug-in passes its own.
  const ExportFormat_txt txt({IDS_TXT_NAME, IDS_TXT_DESCRIPTION, IDS_TXT_FILTER, IDS_TXT_EXTENSIONS});
  EXPECT_EQ(txt.Name(), CString(L"Tab-Separated Values"));
  EXPECT_EQ(txt.Filter(), CString(L"Text files (*.txt)|*.txt|"));
}

TEST(ExportFormat, MakesWritersOfItsKindAndTakesThemBack)
{
  ExportFormat_csv csv({IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS});
  ExportFormat_txt txt({IDS_TXT_NAME, IDS_TXT_DESCRIPTION, IDS_TXT_FILTER, IDS_TXT_EXTENSIONS});
  FileWriter* csvWriter = csv.CreateWriter();
  FileWriter* txtWriter = txt.CreateWriter();
  // CreateWriter gives the base type, so only the cast shows the concrete writer; it is null for
  // another kind.
  EXPECT_NE(dynamic_cast<FileWriter_csv*>(csvWriter), nullptr);
  EXPECT_NE(dynamic_cast<FileWriter_txt*>(txtWriter), nullptr);
  // Each writer goes back to the format that made it.
  csv.DestroyWriter(csvWriter);
  txt.DestroyWriter(txtWriter);
  csv.DestroyWriter(nullptr);
}

} // namespace
} // namespace nimq_frame_test
