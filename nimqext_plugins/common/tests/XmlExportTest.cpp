/*
 * Checks the XML export by writing files and reading them back. A writer is opened on a path,
 * given headings and then records, and closed; the headings become the attribute names of one
 * element per record. The target changes only when Close succeeds, so several tests compare its
 * bytes or list its folder after a failure. Some refusals leave the document usable and others
 * make Close fail, and the tests keep the two apart.
 */
#include "nimqext_plugins/common/XmlExport.h"

#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"
#include "nimqext_plugins/common/tests/XmlReadBack.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nimq_frame_test {
namespace {

namespace fs = std::filesystem;

// The string ids of the root's and the records' element names, which read back as "FrameExport"
// and "Record".
const XmlNameIds kNames{IDS_XML_ROOT, IDS_XML_RECORD};

using Attributes = plugintest::XmlAttributes;
using ReadBack = plugintest::XmlReadBack;
using plugintest::ReadXml;

TEST(FileWriter_xml, HeadingsAndARecordBecomeOneRecordElementUnderTheRoot)
{
  testsupport::TempFolder folder("frame-xml");
  const fs::path path = folder.Path() / "export.xml";
  FileWriter_xml writer(kNames);
  ASSERT_TRUE(writer.Open(WidePath(path)));
  ASSERT_TRUE(writer.WriteHeadings({L"Date", L"Time"}));
  ASSERT_TRUE(writer.WriteRecord({L"31.12.2026", L"23:59:58"}));
  ASSERT_TRUE(writer.Close());

  const std::string bytes = ReadFileBytes(path);
  // rfind with position 0 can match only at the start, so this tests a prefix: the byte order
  // mark, then the declaration.
  EXPECT_EQ(bytes.rfind(kUtf8Bom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << bytes;
  const ReadBack back = ReadXml(path);
  ASSERT_TRUE(back.loaded) << bytes;
  EXPECT_EQ(back.root, L"FrameExport");
  EXPECT_EQ(back.elementNames, std::vector<std::wstring>{L"Record"});
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0], (Attributes{{L"Date", L"31.12.2026"}, {L"Time", L"23:59:58"}}));
}

TEST(FileWriter_xml, RefusesARecordOfAnotherLengthThanTheHeadings)
{
  testsupport::TempFolder folder("frame-xml");
  const fs::path path = folder.Path() / "export.xml";
  FileWriter_xml writer(kNames);
  ASSERT_TRUE(writer.Open(WidePath(path)));
  // Before any headings a non-empty record has no names to go under.
  EXPECT_FALSE(writer.WriteRecord({L"early"}));
  ASSERT_TRUE(writer.WriteHeadings({L"Machine", L"Height", L"Note"}));
  // Two and then four values against three headings: both a short and a long record are refused.
  EXPECT_FALSE(writer.WriteRecord({L"Dozer 1", L"12.5"}));
  EXPECT_FALSE(writer.WriteRecord({L"a", L"b", L"c", L"d"}));
  // Quotes, angle brackets and letters outside ASCII must come back unchanged from the read.
  EXPECT_TRUE(writer.WriteRecord({L"Grader \"7\" <B>", L"Höhe 1,5 m", L"€"}));
  // The three refused records do not spoil the document: it still closes and holds just the good
  // one.
  ASSERT_TRUE(writer.Close());

  const ReadBack back = ReadXml(path);
  ASSERT_TRUE(back.loaded);
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0],
            (Attributes{{L"Machine", L"Grader \"7\" <B>"}, {L"Height", L"Höhe 1,5 m"}, {L"Note", L"€"}}));
}

TEST(FileWriter_xml, EmptyRecordsAddNothingAndANewHeadingListReplacesTheOld)
{
  testsupport::TempFolder folder("frame-xml");
  const fs::path path = folder.Path() / "export.xml";
  FileWriter_xml writer(kNames);
  ASSERT_TRUE(writer.Open(WidePath(path)));
  // No values against no headings is a match of lengths, so this is accepted, yet it adds no
  // element: only two records are read back.
  EXPECT_TRUE(writer.WriteRecord({}));
  ASSERT_TRUE(writer.WriteHeadings({L"A"}));
  ASSERT_TRUE(writer.WriteRecord({L"1"}));
  ASSERT_TRUE(writer.WriteHeadings({L"B", L"C"}));
  // One value would have suited the old list of one heading; the list now in force has two.
  EXPECT_FALSE(writer.WriteRecord({L"2"}));
  ASSERT_TRUE(writer.WriteRecord({L"3", L""}));
  ASSERT_TRUE(writer.Close());
  const ReadBack back = ReadXml(path);
  ASSERT_EQ(back.records.size(), 2u);
  EXPECT_EQ(back.records[0], (Attributes{{L"A", L"1"}}));
  // An empty value is kept as an empty attribute, not left out.
  EXPECT_EQ(back.records[1], (Attributes{{L"B", L"3"}, {L"C", L""}}));

  // No record at all: the root alone.
  FileWriter_xml empty(kNames);
  // The same path again: the document without records replaces the one just read.
  ASSERT_TRUE(empty.Open(WidePath(path)));
  ASSERT_TRUE(empty.Close());
  const ReadBack root = ReadXml(path);
  ASSERT_TRUE(root.loaded);
  EXPECT_EQ(root.root, L"FrameExport");
  EXPECT_TRUE(root.records.empty());
}

TEST(FileWriter_xml, OpenRefusesASecondFileAndAnUnwritablePath)
{
  testsupport::TempFolder folder("frame-xml");
  FileWriter_xml writer(kNames);
  // The folder "missing" is not created for the caller, so the open fails.
  EXPECT_FALSE(writer.Open(WidePath(folder.Path() / "missing" / "export.xml")));
  EXPECT_FALSE(writer.IsOpen());
  // Closing a writer that has nothing open succeeds, and after the failed open it can still be
  // opened on another path.
  EXPECT_TRUE(writer.Close());
  ASSERT_TRUE(writer.Open(WidePath(folder.Path() / "first.xml")));
  // Refused while the first file is open, and without harm to it: first.xml is complete after
  // Close.
  EXPECT_FALSE(writer.Open(WidePath(folder.Path() / "second.xml")));
  ASSERT_TRUE(writer.Close());
  EXPECT_TRUE(ReadXml(folder.Path() / "first.xml").loaded);
  EXPECT_FALSE(fs::exists(folder.Path() / "second.xml"));

  // A root name the plug-in's table lacks (no XML name): refused, nothing left behind.
  FileWriter_xml unnamed(XmlNameIds{9999, IDS_XML_RECORD});
  EXPECT_FALSE(unnamed.Open(WidePath(folder.Path() / "unnamed.xml")));
  EXPECT_FALSE(unnamed.IsOpen());
  // The whole folder is compared, so a leftover under any other name would be noticed as well.
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"first.xml"});
}

TEST(FileWriter_xml, EarlierFileStaysWholeUnlessTheDocumentIsWritten)
{
  testsupport::TempFolder folder("frame-xml");
  const fs::path path = folder.Path() / "export.xml";
  const std::string earlier = kUtf8Bom + "<?xml version=\"1.0\"?><Earlier/>";
  WriteFileBytes(path, earlier);
  const std::vector<CString> record = {CString(L'x', 200), L"y"};

  // Destroyed without Close: a run that ended early.
  {
    // The inner block is the point of this step: the writer is destroyed at its end, before the
    // file is read again.
    FileWriter_xml writer(kNames);
    ASSERT_TRUE(writer.Open(WidePath(path)));
    ASSERT_TRUE(writer.WriteHeadings({L"A", L"B"}));
    ASSERT_TRUE(writer.WriteRecord(record));
    // Even after a record was accepted the target holds its old bytes; they can be replaced only
    // by Close.
    EXPECT_EQ(ReadFileBytes(path), earlier);
  }
  EXPECT_EQ(ReadFileBytes(path), earlier);

  // A record under a name that is no XML name cannot be written faithfully: the file is not.
  {
    FileWriter_xml writer(kNames);
    ASSERT_TRUE(writer.Open(WidePath(path)));
    ASSERT_TRUE(writer.WriteHeadings({L"Speed (m/s)"}));
    // Unlike a record of the wrong length, this failure stays with the document, and Close fails
    // as well.
    EXPECT_FALSE(writer.WriteRecord({L"1.5"}));
    EXPECT_FALSE(writer.Close());
  }
  EXPECT_EQ(ReadFileBytes(path), earlier);

  // The device refuses the bytes of the save.
  {
    FileWriter_xml writer(kNames);
    ASSERT_TRUE(writer.Open(WidePath(path)));
    ASSERT_TRUE(writer.WriteHeadings({L"A", L"B"}));
    // Twenty records of over 200 characters make more than 4000, far above the limit of 512 bytes
    // set below.
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(writer.WriteRecord(record));
    // Set only after the records were accepted, so it is the save in Close that meets it. It is
    // lifted at the end of the block, before the checks that follow.
    testsupport::FileSizeLimit limit(512);
    EXPECT_FALSE(writer.Close());
  }
  EXPECT_EQ(ReadFileBytes(path), earlier);
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"export.xml"});
}

TEST(ExportFormat_xml, MakesXmlWritersWithThePluginsElementNames)
{
  testsupport::TempFolder folder("frame-xml");
  ExportFormat_xml format({IDS_XML_NAME, IDS_XML_DESCRIPTION, IDS_XML_FILTER, IDS_XML_EXTENSIONS}, kNames);
  EXPECT_EQ(format.Name(), CString(L"Extensible Markup Language"));
  EXPECT_EQ(format.Extensions(), CString(L"xml"));
  FileWriter* writer = format.CreateWriter();
  // dynamic_cast gives null both for a null writer and for one of another type, so this one check
  // covers both.
  ASSERT_NE(dynamic_cast<FileWriter_xml*>(writer), nullptr);
  ASSERT_TRUE(writer->Open(WidePath(folder.Path() / "e.xml")));
  ASSERT_TRUE(writer->WriteHeadings({L"N"}));
  ASSERT_TRUE(writer->WriteRecord({L"v"}));
  ASSERT_TRUE(writer->Close());
  // The writer goes back to the format that made it; the file is already complete, since Close
  // came before.
  format.DestroyWriter(writer);
  const ReadBack back = ReadXml(folder.Path() / "e.xml");
  EXPECT_EQ(back.root, L"FrameExport");
  EXPECT_EQ(back.elementNames, std::vector<std::wstring>{L"Record"});
}

} // namespace
} // namespace nimq_frame_test
