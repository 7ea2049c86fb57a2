#include "nimqext_plugins/common/FileWriter.h"

#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace nimq_frame_test {
namespace {

namespace fs = std::filesystem;

enum class Kind { Csv, Txt };

std::unique_ptr<DelimitedFileWriter> MakeWriter(Kind kind)
{
  if (kind == Kind::Csv)
    return std::make_unique<FileWriter_csv>();
  return std::make_unique<FileWriter_txt>();
}

// Writes `records` (the first as headings when asked) into a new file and gives its bytes.
std::string WriteFile(Kind kind, const std::vector<std::vector<CString>>& records, bool headings = false)
{
  testsupport::TempFolder folder("frame-writer");
  const fs::path path = folder.Path() / "report.out";
  auto writer = MakeWriter(kind);
  EXPECT_TRUE(writer->Open(WidePath(path)));
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i == 0 && headings)
      EXPECT_TRUE(writer->WriteHeadings(records[i]));
    else
      EXPECT_TRUE(writer->WriteRecord(records[i]));
  }
  EXPECT_TRUE(writer->Close());
  return ReadFileBytes(path);
}

TEST(DelimitedFileWriter, FileBeginsWithTheByteOrderMarkAlsoWithoutRecords)
{
  for (Kind kind : {Kind::Csv, Kind::Txt}) {
    SCOPED_TRACE(kind == Kind::Csv ? "csv" : "txt");
    EXPECT_EQ(WriteFile(kind, {}), kUtf8Bom);
    // An empty record writes no line at all, not even the line end.
    EXPECT_EQ(WriteFile(kind, {{}}), kUtf8Bom);
    EXPECT_EQ(WriteFile(kind, {{}, {L"a"}, {}}), kUtf8Bom + "a\r\n");
  }
}

TEST(FileWriter_csv, QuotesOnlyWhatWouldBreakTheRecord)
{
  struct Case {
    std::vector<CString> values;
    const wchar_t* line;
  };
  const Case cases[] = {
      // A comma in the second value, an empty third: no trailing separator.
      {{L"first", L"se,cond", L""}, L"first,\"se,cond\""},
      // Every value after the first empty: the first value alone.
      {{L"only", L"", L"", L""}, L"only"},
      // Empty values before a filled one keep their separators.
      {{L"", L"", L"c"}, L",,c"},
      // A double quote inside an otherwise plain value stays as it is.
      {{L"5\" pipe", L"x\"y\""}, L"5\" pipe,x\"y\""},
      // A value starting with a double quote is quoted, its quotes doubled.
      {{L"\"quoted\" word"}, L"\"\"\"quoted\"\" word\""},
      // Line breaks are kept inside quotes so the record stays one record.
      {{L"line1\nline2", L"a\r\nb", L"cr\r"}, L"\"line1\nline2\",\"a\r\nb\",\"cr\r\""},
      // A comma and an inner quote together: quoted, inner quotes doubled.
      {{L"say \"hi\", then go"}, L"\"say \"\"hi\"\", then go\""},
      // A tab is no separator here.
      {{L"a\tb", L"c"}, L"a\tb,c"},
      // A quoted last value keeps its closing quote when empty values follow.
      {{L"1,5", L""}, L"\"1,5\""},
      {{L""}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.line)));
    EXPECT_EQ(std::wstring(FileWriter_csv::FormatCsvLine(c.values).GetString()), std::wstring(c.line));
  }
}

TEST(FileWriter_txt, TurnsTabsToBlanksAndQuotesNothing)
{
  struct Case {
    std::vector<CString> values;
    const wchar_t* line;
  };
  const Case cases[] = {
      {{L"a\tb", L"c"}, L"a b\tc"},        {{L"x", L"", L""}, L"x"},    {{L"", L"y"}, L"\ty"},
      {{L"1,5", L"\"q\""}, L"1,5\t\"q\""}, {{L"\t\t", L"z"}, L"  \tz"}, {{L"tail\t"}, L"tail "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.line)));
    EXPECT_EQ(std::wstring(FileWriter_txt::FormatTxtLine(c.values).GetString()), std::wstring(c.line));
  }
}

// A line break inside a value of a tab-separated file would end the record there and move the
// values after it into a line of their own: every record stays one line, its breaks blanks.
TEST(FileWriter_txt, LineBreaksInAValueKeepTheRecordOnOneLine)
{
  struct Case {
    std::vector<CString> values;
    const wchar_t* line;
  };
  const Case cases[] = {
      {{L"Dozer\n12", L"Night shift"}, L"Dozer 12\tNight shift"},
      {{L"a\r\nb", L"c"}, L"a  b\tc"},
      {{L"cr\r", L"", L"x"}, L"cr \t\tx"},
      {{L"\n"}, L" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.line)));
    EXPECT_EQ(std::wstring(FileWriter_txt::FormatTxtLine(c.values).GetString()), std::wstring(c.line));
  }
  EXPECT_EQ(
      WriteFile(Kind::Txt, {{L"Name", L"Shift"}, {L"Dozer\r\n12", L"Night"}, {L"Grader", L"Day"}}, true),
      kUtf8Bom + "Name\tShift\r\nDozer  12\tNight\r\nGrader\tDay\r\n");
}

TEST(DelimitedFileWriter, WritesHeadingsAndRecordsAsUtf8LinesEndingInCrLf)
{
  const std::vector<std::vector<CString>> records = {
      {L"Date", L"Höhe (m)", L"Note"},
      {L"31.12.2026", L"1,25", L"€ 5 \U0001F600"},
      {L"01.01.2027", L"", L""},
  };
  EXPECT_EQ(WriteFile(Kind::Csv, records, true), kUtf8Bom +
                                                     "Date,H\xC3\xB6he (m),Note\r\n"
                                                     "31.12.2026,\"1,25\",\xE2\x82\xAC 5 \xF0\x9F\x98\x80\r\n"
                                                     "01.01.2027\r\n");
  EXPECT_EQ(WriteFile(Kind::Txt, records, true), kUtf8Bom +
                                                     "Date\tH\xC3\xB6he (m)\tNote\r\n"
                                                     "31.12.2026\t1,25\t\xE2\x82\xAC 5 \xF0\x9F\x98\x80\r\n"
                                                     "01.01.2027\r\n");
}

TEST(DelimitedFileWriter, TextThatIsNoCharacterIsWrittenAsTheReplacementCharacter)
{
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
  for (Kind kind : {Kind::Csv, Kind::Txt})
    EXPECT_EQ(WriteFile(kind, {{lone, L"c"}}), kUtf8Bom +
                                                   "a\xEF\xBF\xBD"
                                                   "b" +
                                                   (kind == Kind::Csv ? "," : "\t") + "c\r\n");
}

TEST(DelimitedFileWriter, OpenRefusesASecondFileAndAMissingFolder)
{
  testsupport::TempFolder folder("frame-writer");
  for (Kind kind : {Kind::Csv, Kind::Txt}) {
    auto writer = MakeWriter(kind);
    EXPECT_FALSE(writer->Open(WidePath(folder.Path() / "no-such-folder" / "r.csv")));
    EXPECT_FALSE(writer->IsOpen());
    EXPECT_FALSE(writer->WriteRecord({L"x"}));
    EXPECT_FALSE(writer->Open(CString()));
    ASSERT_TRUE(writer->Open(WidePath(folder.Path() / "first.csv")));
    EXPECT_FALSE(writer->Open(WidePath(folder.Path() / "second.csv")));
    // The refused second Open leaves the first file going.
    EXPECT_TRUE(writer->WriteRecord({L"kept"}));
    EXPECT_TRUE(writer->Close());
    EXPECT_EQ(ReadFileBytes(folder.Path() / "first.csv"), kUtf8Bom + "kept\r\n");
    EXPECT_FALSE(fs::exists(folder.Path() / "second.csv"));
    // Closed, the writer takes a new file.
    EXPECT_TRUE(writer->Close());
    ASSERT_TRUE(writer->Open(WidePath(folder.Path() / "second.csv")));
    EXPECT_TRUE(writer->Close());
    EXPECT_EQ(ReadFileBytes(folder.Path() / "second.csv"), kUtf8Bom);
    fs::remove(folder.Path() / "first.csv");
    fs::remove(folder.Path() / "second.csv");
  }
}

TEST(DelimitedFileWriter, EarlierFileStaysWholeUntilASuccessfulClose)
{
  testsupport::TempFolder folder("frame-writer");
  const fs::path path = folder.Path() / "report.csv";
  const std::string earlier = kUtf8Bom + "earlier,report\r\n";
  WriteFileBytes(path, earlier);
  {
    FileWriter_csv writer;
    writer.SetBufferLimit(0);
    ASSERT_TRUE(writer.Open(WidePath(path)));
    ASSERT_TRUE(writer.WriteRecord({L"new"}));
    EXPECT_EQ(ReadFileBytes(path), earlier);
    // Destroyed without Close: a run that ended early.
  }
  EXPECT_EQ(ReadFileBytes(path), earlier);
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"report.csv"});

  FileWriter_txt writer;
  ASSERT_TRUE(writer.Open(WidePath(path)));
  ASSERT_TRUE(writer.WriteRecord({L"new"}));
  EXPECT_EQ(ReadFileBytes(path), earlier);
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(ReadFileBytes(path), kUtf8Bom + "new\r\n");
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"report.csv"});
}

TEST(DelimitedFileWriter, CloseReportsATargetThatCannotBeReplaced)
{
  testsupport::TempFolder folder("frame-writer");
  // A folder of the target's name holding a file: nothing may take its place.
  const fs::path target = folder.Path() / "report.csv";
  fs::create_directories(target);
  WriteFileBytes(target / "kept.txt", "kept");
  for (Kind kind : {Kind::Csv, Kind::Txt}) {
    auto writer = MakeWriter(kind);
    ASSERT_TRUE(writer->Open(WidePath(target)));
    EXPECT_TRUE(writer->WriteRecord({L"x"}));
    EXPECT_FALSE(writer->Close());
  }
  EXPECT_EQ(ReadFileBytes(target / "kept.txt"), "kept");
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"report.csv"});
}

TEST(DelimitedFileWriter, WriteFailureIsReportedAndKeepsTheEarlierFile)
{
  testsupport::TempFolder folder("frame-writer");
  const fs::path path = folder.Path() / "report.csv";
  const std::string earlier = kUtf8Bom + "earlier\r\n";
  WriteFileBytes(path, earlier);
  const std::vector<CString> record = {CString(L'x', 40), L"y"};

  struct Case {
    const char* name;
    std::size_t bufferLimit;
  };
  // Line by line, the record whose write fails says so; buffered, the failure shows at the flush
  // that meets it or at Close.
  for (const Case& c : {Case{"unbuffered", 0}, Case{"buffered", 64 * 1024}}) {
    SCOPED_TRACE(c.name);
    bool recordFailed = false;
    bool closed = true;
    {
      testsupport::FileSizeLimit limit(100);
      FileWriter_csv writer;
      writer.SetBufferLimit(c.bufferLimit);
      ASSERT_TRUE(writer.Open(WidePath(path)));
      for (int i = 0; i < 10 && !recordFailed; ++i)
        recordFailed = !writer.WriteRecord(record);
      closed = writer.Close();
      EXPECT_FALSE(writer.WriteRecord(record));
    }
    EXPECT_EQ(recordFailed, c.bufferLimit == 0);
    EXPECT_FALSE(closed);
    EXPECT_EQ(ReadFileBytes(path), earlier);
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"report.csv"});
  }
}

} // namespace
} // namespace nimq_frame_test
