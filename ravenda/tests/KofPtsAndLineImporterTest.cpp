/*
 * Writes small KOF files, imports them through the plug-in's factory and compares the dataset with
 * what the records say. Record and Point lay out coordinate lines, Lines joins them with CR LF,
 * and KofRun imports the bytes in its constructor, so a test holds a finished result as soon as
 * the object exists. The tests then walk the first dataset by index, where points and polylines
 * stand in one common list. One larger file is checked as text, by turning its dataset into a dump
 * and comparing that with a stored one.
 */
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "ravenda/RavendaExports.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// One coordinate record at the format's columns; an empty height field leaves the record ending
// after Y.
std::string Record(const std::string& name, const std::string& code, const std::string& x, const std::string& y,
                   const std::string* z = nullptr)
{
  // The reader goes by column, so the widths matter: name at 4 to 13, code at 15 to 22, X at 24 to
  // 35, Y at 37 to 47, counted from 0. That makes 48 characters, and the height follows as a blank
  // and eight more. The widths are minimums: a longer name would push the later fields out of
  // their columns.
  char line[80];
  std::snprintf(line, sizeof line, " 05 %-10s %-8s %12s %11s", name.c_str(), code.c_str(), x.c_str(), y.c_str());
  std::string out = line;
  if (z) {
    char h[16];
    std::snprintf(h, sizeof h, " %8s", z->c_str());
    out += h;
  }
  return out;
}

std::string Point(const std::string& name, const std::string& code = "", const std::string& height = "10.000")
{
  return Record(name, code, "100.000", "200.000", &height);
}

// Holds one import from start to end: the file is written and read in the constructor and removed
// in the destructor. The process id and the counter keep the names of runs and of parallel test
// processes apart. The job unit is set to metres before the import, so 100.000 in a record is
// expected back as 100.
struct KofRun {
  std::filesystem::path file;
  CIEData data{TIESettings()};
  EIEResult result = IER_NO_DATA;

  // `stopRequested`: the data's own stop request is raised before the read.
  explicit KofRun(const std::string& bytes, bool stopRequested = false)
  {
    if (stopRequested)
      data.RequestStop();
    static std::atomic<int> counter{0};
    file = std::filesystem::temp_directory_path() /
           ("ravenda_kof_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".kof");
    std::ofstream(file, std::ios::binary) << bytes;
    testsupport::LeaveFuzzSeed("ravenda-kof", file.filename().string(), bytes);
    TIEJobInfo info = data.GetCopyOfJobInfo();
    info.SetDistUnits(DIST_METERS);
    data.SetJobInfo(info);
    result = IImporter::ImportInTheSameThread(&data, file.wstring().c_str(), IMPORT_KOF, &MakeImporter,
                                              IImporter::Text());
  }
  ~KofRun()
  {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  CIEDataset& Dataset() { return *data.GetDatasetAt(0); }
  int Objects()
  {
    int n = 0;
    while (Dataset().GetObjectAt(n))
      ++n;
    return n;
  }
  // Gives null when the object at that index is a polyline, so a non-null answer also proves the
  // kind of the object.
  const CIEDesignPoint* PointAt(int i) { return dynamic_cast<const CIEDesignPoint*>(Dataset().GetObjectAt(i)); }
  const CIEPolyLine* LineAt(int i) { return dynamic_cast<const CIEPolyLine*>(Dataset().GetObjectAt(i)); }
};

std::string Lines(std::initializer_list<std::string> lines)
{
  std::string out;
  for (const auto& l : lines)
    out += l + "\r\n";
  return out;
}

} // namespace

TEST(KofImporter, APointRecordBecomesADesignPoint)
{
  KofRun run(Lines({" 00 header", Point("P1", "TREE", "12.345")}));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.data.GetNumberOfDatasets(), 1);
  EXPECT_EQ(run.Dataset().GetName(), CString(L"Import Dataset"));
  ASSERT_EQ(run.Objects(), 1);
  const CIEDesignPoint* p = run.PointAt(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetName(), CString(L"P1"));
  EXPECT_EQ(p->GetStation().GetNotes(), CString(L"P1"));
  EXPECT_DOUBLE_EQ(p->GetStation().x, 100.0);
  EXPECT_DOUBLE_EQ(p->GetStation().y, 200.0);
  EXPECT_DOUBLE_EQ(p->GetStation().z, 12.345);
  ASSERT_EQ(p->GetNumberOfCodes(), 1);
  EXPECT_EQ(p->GetCode(0)->GetDescription()->GetName(), CString(L"TREE"));
  EXPECT_NE(run.data.GetIEDataDictionary()->FindCodeDiscription(L"TREE"), nullptr);
}

// A height field that is missing and one that is blank are different cases: without the field the
// point is complete and z is 999999.9, while eight blanks give IER_INCORRECT_FORMAT and leave a
// point of zeros behind. For the blank X the record is cut after 49 characters, which keeps the
// blank before the height column, and a readable height is put in place of the blank one.
TEST(KofImporter, RecordEdgeCases)
{
  const std::string blanks = "        ";
  const struct {
    const char* what;
    std::string file;
    EIEResult result;
    int objects;
    double x, y, z;
  } cases[] = {
      {"ends after Y: no height", Lines({Record("P1", "", "100.000", "200.000")}), IER_OK, 1, 100, 200,
       999999.9},
      {"blank height: bad chain", Lines({Record("P1", "", "100.000", "200.000", &blanks)}),
       IER_INCORRECT_FORMAT, 1, 0, 0, 0},
      {"blank X reads as 0", Lines({Record("P1", "", "", "200.000", &blanks).substr(0, 49) + "  10.000"}),
       IER_OK, 1, 0, 200, 10},
      {"trailing blanks after the height", Lines({Point("P1") + "   "}), IER_OK, 1, 100, 200, 10},
      {"LF only line ends", Point("P1") + "\n" + Point("P2") + "\n", IER_OK, 2, 100, 200, 10},
      {"blank lines between records", Point("P1") + "\r\n\r\n\r\n" + Point("P2") + "\r\n", IER_OK, 2, 100,
       200, 10},
      {"lone CR line ends", Point("P1") + "\r" + Point("P2") + "\r", IER_OK, 2, 100, 200, 10},
      {"no line end after the last record", Point("P1") + "\r\n" + Point("P2"), IER_OK, 2, 100, 200, 10},
      {"UTF-8 byte-order mark before the first record", "\xEF\xBB\xBF" + Lines({Point("P1"), Point("P2")}),
       IER_OK, 2, 100, 200, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KofRun run(c.file);
    EXPECT_EQ(run.result, c.result);
    ASSERT_EQ(run.Objects(), c.objects);
    const CIEDesignPoint* p = run.PointAt(0);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->GetStation().x, c.x);
    EXPECT_DOUBLE_EQ(p->GetStation().y, c.y);
    EXPECT_DOUBLE_EQ(p->GetStation().z, c.z);
  }
}

// The refused record still leaves its point, with its name, so two objects remain; P3 after it is
// not read.
TEST(KofImporter, ABadRecordPassesOverTheRestButKeepsWhatWasRead)
{
  const std::string blanks = "        ";
  KofRun run(Lines({Point("P1"), Record("P2", "", "1", "2", &blanks), Point("P3")}));
  EXPECT_EQ(run.result, IER_INCORRECT_FORMAT);
  ASSERT_EQ(run.Objects(), 2);
  EXPECT_EQ(run.PointAt(1)->GetName(), CString(L"P2"));
}

// The block holds two points and ends before P, so the dataset has the line at index 0 and a lone
// point at index 1. The code 96 closes the line and 99 leaves it open, and the character before
// the number may be a blank or an underscore. B carries no code, so the layer stays EDGE.
TEST(KofImporter, LineBlocksBecomePolylines)
{
  const struct {
    const char* end;
    bool closed;
  } cases[] = {{" 09_96", true}, {" 09_99", false}, {" 09 96", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    KofRun run(Lines({" 09_91", Point("A", "EDGE"), Point("B"), c.end, Point("P")}));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Objects(), 2);
    const CIEPolyLine* line = run.LineAt(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetNumberOfStations(), 2);
    EXPECT_EQ(line->IsClosed(), c.closed);
    EXPECT_EQ(line->GetStation(0).GetName(), CString(L"A"));
    ASSERT_NE(line->GetLayer(), nullptr);
    EXPECT_EQ(line->GetLayer()->GetName(), CString(L"EDGE"));
    // After the end, records are points again.
    EXPECT_NE(run.PointAt(1), nullptr);
  }
}

// C has no code and so does not clear the layer that B set.
TEST(KofImporter, TheLastCodedVertexDecidesTheLayer)
{
  KofRun run(Lines({" 09_91", Point("A", "ONE"), Point("B", "TWO"), Point("C"), " 09_99"}));
  ASSERT_EQ(run.result, IER_OK);
  EXPECT_EQ(run.LineAt(0)->GetLayer()->GetName(), CString(L"TWO"));
}

TEST(KofImporter, LineBlockEdgeCases)
{
  {
    // A comment inside a block does not end it.
    KofRun run(Lines({" 09_91", Point("A"), " 00 note", Point("B"), " 09_99"}));
    EXPECT_EQ(run.result, IER_OK);
    EXPECT_EQ(run.LineAt(0)->GetNumberOfStations(), 2);
  }
  {
    // A second start before an end begins a new line; the first stays open.
    KofRun run(Lines({" 09_91", Point("A"), " 09_91", Point("B"), Point("C"), " 09_96"}));
    EXPECT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Objects(), 2);
    EXPECT_FALSE(run.LineAt(0)->IsClosed());
    EXPECT_EQ(run.LineAt(0)->GetNumberOfStations(), 1);
    EXPECT_TRUE(run.LineAt(1)->IsClosed());
  }
  {
    // An end before any start ends the import with what was read.
    KofRun run(Lines({Point("P1"), " 09_99", Point("P2")}));
    EXPECT_EQ(run.result, IER_INCORRECT_FORMAT);
    EXPECT_EQ(run.Objects(), 1);
  }
  {
    // " 05" is tested before the line codes, whatever positions 4-5 hold.
    KofRun run(Lines({Record("91", "", "1.000", "2.000")}));
    EXPECT_EQ(run.result, IER_OK);
    EXPECT_NE(run.PointAt(0), nullptr);
  }
}

TEST(KofImporter, ANameOfTheFieldCodePageIsRead)
{
  // "Bjørn" as the field software writes it, in the 8-bit Western code page.
  std::string name = "Bj\xF8rn";
  KofRun run(Lines({Point(name)}));
  ASSERT_EQ(run.result, IER_OK);
  EXPECT_EQ(run.PointAt(0)->GetName(), CString(L"Bj\u00F8rn"));
}

TEST(KofImporter, ReadingEndsAtABlankLineOrTheStop)
{
  {
    // The line between the records holds four blanks and ends the reading, with the result still
    // IER_OK. Wholly empty lines, as in the edge cases above, are passed over instead.
    KofRun run(Point("P1") + "\r\n    \r\n" + Point("P2") + "\r\n");
    EXPECT_EQ(run.result, IER_OK);
    EXPECT_EQ(run.Objects(), 1);
  }
  {
    // This flag is static and so shared by every CIEData in the process. The import is finished
    // when the constructor returns, so the flag can be lowered on the next line, and it must be,
    // or the later tests would stop too.
    CIEData::m_bStopProcess = true;
    KofRun run(Lines({Point("P1"), Point("P2")}));
    CIEData::m_bStopProcess = false;
    // The stop keeps what was read and answers as for a complete file.
    EXPECT_EQ(run.result, IER_OK);
    EXPECT_EQ(run.Objects(), 0);
  }
  {
    // The stop request of the data read into stops that read alone.
    KofRun run(Lines({Point("P1"), Point("P2")}), true);
    EXPECT_EQ(run.result, IER_OK);
    EXPECT_EQ(run.Objects(), 0);
    EXPECT_FALSE(CIEData::m_bStopProcess.load());
  }
}

namespace {

// Writes one or two bytes a character, which covers code points below 0x800. For example 0xF8
// gives 0xC0 | 3 = 0xC3 and 0x80 | 0x38 = 0xB8.
std::string Utf8(const CString& text)
{
  std::string out;
  for (const wchar_t c : std::wstring(text.GetString())) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Coordinates(const CIEStation& s)
{
  char text[96];
  std::snprintf(text, sizeof text, "%.3f %.3f %.3f", s.x, s.y, s.z);
  return text;
}

// The dataset as the golden files write it: one line per point, one per line and its vertices.
std::string Dump(CIEDataset& dataset)
{
  std::string out;
  // The walk ends at the first null object. A missing code or layer is written as "-", so the
  // column stays filled; objects that are neither points nor polylines write nothing.
  for (int i = 0; const CIEObject* object = dataset.GetObjectAt(i); ++i) {
    if (const auto* p = dynamic_cast<const CIEDesignPoint*>(object)) {
      const std::string code =
          p->GetNumberOfCodes() ? Utf8(p->GetCode(0)->GetDescription()->GetName()) : std::string("-");
      out += "point " + Utf8(p->GetName()) + " " + Coordinates(p->GetStation()) + " " + code + "\n";
    } else if (const auto* l = dynamic_cast<const CIEPolyLine*>(object)) {
      out += std::string("line ") + (l->IsClosed() ? "closed " : "open ") +
             (l->GetLayer() ? Utf8(l->GetLayer()->GetName()) : std::string("-")) + "\n";
      for (int s = 0; s < l->GetNumberOfStations(); ++s)
        out += "  " + Utf8(l->GetStation(s).GetName()) + " " + Coordinates(l->GetStation(s)) + "\n";
    }
  }
  return out;
}

std::string FileBytes(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The comparison is byte for byte, so the stored dump needs LF line ends, three decimals in each
// coordinate and a line end after its last line.
TEST(KofImporter, AFieldFileReadsAsItsGoldenDump)
{
  const std::filesystem::path data(VELMORA_TEST_DATA);
  KofRun run(FileBytes(data / "field.kof"));
  ASSERT_EQ(run.result, IER_OK);
  EXPECT_EQ(Dump(run.Dataset()), FileBytes(data / "field.expected"));
}

TEST(KofImporter, AFileThatDoesNotOpenAnswersMinus10)
{
  CIEData data{TIESettings()};
  EXPECT_EQ(IImporter::ImportInTheSameThread(&data, L"/no/such/file.kof", IMPORT_KOF, &MakeImporter,
                                             IImporter::Text()),
            IER_FILE_OPEN_FAILED);
}
