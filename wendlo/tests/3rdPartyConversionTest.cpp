// The TIN conversions of a user-defined text format, reporting to a window of the test that
// answers the elevation question.
#include "pemrin/tests/DialogTestSupport.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "wendlo/3rdPartyFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

struct SeenMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool sent;
  bool operator==(const SeenMessage& o) const
  {
    return std::tie(message, wParam, lParam, sent) == std::tie(o.message, o.wParam, o.lParam, o.sent);
  }
};

// Records the conversion's messages; answers the question with `answer`.
class ConversionSink : public CWnd {
public:
  std::vector<SeenMessage> seen;
  LRESULT answer = 1;

  bool Ended() const
  {
    for (const SeenMessage& s : seen)
      if (s.message == party3_MsgFinished || (s.message == party3_MsgError && !s.sent))
        return true;
    return false;
  }
  std::vector<SeenMessage> Without(UINT message) const
  {
    std::vector<SeenMessage> out;
    for (const SeenMessage& s : seen)
      if (s.message != message)
        out.push_back(s);
    return out;
  }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message >= party3_MsgProgress && message <= party3_MsgTriangulating) {
      const bool sent = ::InSendMessage() != FALSE;
      seen.push_back(SeenMessage{message, wParam, lParam, sent});
      return sent ? answer : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

std::string ConversionItem(std::int32_t width, char delimiter, std::int32_t precision)
{
  std::string out(13, '\0');
  std::memcpy(out.data(), &width, 4);
  out[8] = delimiter;
  std::memcpy(out.data() + 9, &precision, 4);
  return out;
}

class Conversions : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    m_folder = std::filesystem::temp_directory_path() / ("wendlo_party3_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
    ASSERT_TRUE(m_sink.CreateEx(0, AfxRegisterWndClass(0), L"progress", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    for (const WORD kind : {party3_ItemName, party3_ItemNorthing, party3_ItemEasting, party3_ItemElevation})
      m_format.AddNEZLineItem(kind, ConversionItem(C3rdPartyFormat::kDelimited, ',', 3).data());
  }
  void TearDown() override
  {
    m_format.AbortConversion();
    m_sink.DestroyWindow();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    DialogFixture::TearDown();
  }
  std::wstring File(const std::string& name, const std::string& text)
  {
    std::ofstream(m_folder / name, std::ios::binary) << text;
    return (m_folder / name).wstring();
  }
  // Handles messages until the conversion's last message has arrived.
  void RunToEnd()
  {
    for (int turn = 0; turn < 100000 && !m_sink.Ended(); ++turn) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      dlgtest::Pump();
    }
    ASSERT_TRUE(m_sink.Ended());
    m_format.AbortConversion(); // joins the ended thread
  }

  std::filesystem::path m_folder;
  ConversionSink m_sink;
  C3rdPartyFormat m_format;
  CGeoTIN m_tin;
};

const std::string kPointLines = "header line\n# comment\nP1,0,0,1\r\nP2,10,0,2\nP3,0,10,3\nP4,10,10,\nP5,5,5,4";

} // namespace

TEST_F(Conversions, ATextFileBecomesATinAskingOnceAboutMissingElevations)
{
  m_format.AddImportRule(party3_RuleSkipHeaderLines, "\x01\0\0\0");
  std::string prefix(33, '\0');
  prefix[0] = '#';
  m_format.AddImportRule(party3_RuleSkipPrefixedLines, prefix.data());
  for (const LRESULT answer : {LRESULT(1), LRESULT(0)}) {
    m_sink.seen.clear();
    m_sink.answer = answer;
    party3_Error err = party3_LineMismatch;
    ASSERT_EQ(m_format.StartConversion(party3_TextToTIN, nullptr, File("points.txt", kPointLines + "\nP6,7,7,\n").c_str(), 0,
                                       &m_sink, &m_tin, err),
              1);
    EXPECT_EQ(err, party3_NoError);
    RunToEnd();
    const unsigned added = answer ? 6 : 4;
    // Sent messages are handled before posted ones: the question is compared on its own.
    std::vector<SeenMessage> posted, sent;
    for (const SeenMessage& m : m_sink.seen)
      (m.sent ? sent : posted).push_back(m);
    EXPECT_EQ(sent, (std::vector<SeenMessage>{{party3_MsgError, 3, party3_LinesSkipped, true}})) << answer;
    std::vector<SeenMessage> expected;
    for (unsigned i = 1; i <= added; ++i)
      expected.push_back(SeenMessage{party3_MsgProgress, 0, static_cast<LPARAM>(i), false});
    expected.push_back(SeenMessage{party3_MsgAddingPoints, 0, 0, false});
    expected.push_back(SeenMessage{party3_MsgTriangulating, 0, 0, false});
    expected.push_back(
        SeenMessage{party3_MsgFinished, added, answer ? party3_NoError : party3_LinesSkipped, false});
    EXPECT_EQ(posted, expected) << answer;
    EXPECT_EQ(m_tin.NumberOfPoints(), added) << answer;
    EXPECT_GT(m_tin.NumberOfTriangles(), 0u);
    EXPECT_FALSE(m_format.ConversionInProgress());
  }
}

TEST_F(Conversions, ALineThatDoesNotMatchEndsWithErrorNine)
{
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_TextToTIN, nullptr, File("bad.txt", "P1,0,0,1\nP2,1x,0,1\n").c_str(), 0,
                                     &m_sink, &m_tin, err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgError, 1, party3_LineMismatch, false}));
  EXPECT_EQ(m_sink.Without(party3_MsgProgress).size(), 1u);
}

TEST_F(Conversions, DxfFacesAndPointsBecomeTins)
{
  const std::string faces = "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n10\n0\n20\n0\n30\n1\n11\n10\n21\n0\n31\n1\n12\n0\n22\n10\n32\n1\n"
                            "0\n3DFACE\n10\n10\n20\n0\n30\n1\n11\n10\n21\n10\n31\n1\n12\n0\n22\n10\n32\n1\n0\nENDSEC\n0\nEOF\n";
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_DXFFacesToTIN, nullptr, File("faces.dxf", faces).c_str(), 0, &m_sink,
                                     &m_tin, err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 100, 0, false}));
  EXPECT_EQ(m_tin.NumberOfTriangles(), 2u);

  std::string points = "0\nSECTION\n2\nENTITIES\n";
  for (const char* p : {"0\n0", "10\n0", "0\n10", "10\n10"})
    points += std::string("0\nPOINT\n10\n") + std::string(p).substr(0, std::string(p).find('\n')) + "\n20\n" +
              std::string(p).substr(std::string(p).find('\n') + 1) + "\n30\n2\n";
  points += "0\nENDSEC\n0\nEOF\n";
  m_sink.seen.clear();
  ASSERT_EQ(m_format.StartConversion(party3_DXFPointsToTIN, nullptr, File("points.dxf", points).c_str(), 0, &m_sink,
                                     &m_tin, err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 4, 0, false}));
  EXPECT_EQ(m_tin.NumberOfPoints(), 4u);

  m_sink.seen.clear();
  ASSERT_EQ(m_format.StartConversion(party3_DXFPointsToTIN, nullptr, File("none.dxf", faces).c_str(), 0, &m_sink,
                                     &m_tin, err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgError, 0, party3_NoPoints, false}));
}

TEST_F(Conversions, ConversionsThatCannotStartSayWhy)
{
  struct Case {
    party3_Conversion conversion;
    std::wstring source;
    party3_Error error;
  };
  const std::wstring missing = (m_folder / "missing.txt").wstring();
  const std::wstring dwg = File("drawing.dwg", "AC1032");
  for (const Case& c : {Case{party3_DWGFacesToTIN, dwg, party3_SourceError},
                        Case{party3_DWGPointsToTIN, dwg, party3_SourceError},
                        Case{party3_DXFFacesToTIN, missing, party3_SourceError},
                        Case{party3_TextToTIN, missing, party3_SourceError},
                        Case{static_cast<party3_Conversion>(13), missing, party3_BadConversion}}) {
    party3_Error err = party3_NoError;
    EXPECT_EQ(m_format.StartConversion(c.conversion, nullptr, c.source.c_str(), 0, &m_sink, &m_tin, err), 0)
        << c.conversion;
    EXPECT_EQ(err, c.error) << c.conversion;
    EXPECT_FALSE(m_format.ConversionInProgress());
  }
  dlgtest::Pump();
  EXPECT_TRUE(m_sink.seen.empty()); // nothing reported as converted
}

TEST_F(Conversions, AStopWhileTheQuestionWaitsDoesNotDeadlock)
{
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_TextToTIN, nullptr, File("question.txt", "P1,0,0,\nP2,1,1,1\n").c_str(), 0,
                                     &m_sink, &m_tin, err),
            1);
  // Waits, without handling it, until the worker has sent its question.
  ASSERT_EQ(::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE), WAIT_OBJECT_0);
  m_format.AbortConversion();
  dlgtest::Pump();
  EXPECT_FALSE(m_format.ConversionInProgress());
  ASSERT_FALSE(m_sink.seen.empty());
  EXPECT_EQ(m_sink.seen.front(), (SeenMessage{party3_MsgError, 0, party3_LinesSkipped, true}));
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgError, m_sink.seen.size() > 2 ? 1u : 0u, party3_Cancelled, false}));
  EXPECT_EQ(m_tin.NumberOfPoints(), 0u);
}

TEST_F(Conversions, TinVerticesAreWrittenWithHeaderFooterAndNumbers)
{
  const geo_nee corners[] = {{0, 0, 1}, {0, 10, 2}, {10, 0, 3}};
  geotin_Error tinError = geotin_NoError;
  ASSERT_NE(m_tin.AddPoints(3, corners, &tinError, 1), 0);
  std::string numbers(8, '\0');
  numbers[4] = 100;
  m_format.AddExportRule(party3_RuleRenumberNullNames, numbers.data());
  std::string header(1000, '\0'), footer(1000, '\0');
  header[0] = 'N';
  header[2] = 'E';
  footer[0] = 'Z';
  m_format.AddExportRule(party3_RuleHeaderLine, header.data());
  m_format.AddExportRule(party3_RuleFooterLine, footer.data());
  const std::wstring out = File("out.txt", "old\r\n");
  for (const int append : {0, 1}) {
    m_sink.seen.clear();
    party3_Error err = party3_NoError;
    ASSERT_EQ(m_format.StartConversion(party3_TINToText, nullptr, nullptr, append, &m_sink, &m_tin, err, out.c_str()),
              1);
    RunToEnd();
    EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 3, 3, false}));
    std::ifstream in(m_folder / "out.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string body = "NE\r\n100,0.000,0.000,1.000,\r\n101,0.000,10.000,2.000,\r\n102,10.000,0.000,3.000,\r\nZ\r\n";
    EXPECT_EQ(text, append ? body + body : body) << append;
  }
  party3_Error err = party3_NoError;
  EXPECT_EQ(m_format.StartConversion(party3_TINToText, nullptr, nullptr, 0, &m_sink, &m_tin, err,
                                     (m_folder / "no" / "such.txt").wstring().c_str()),
            0);
  EXPECT_EQ(err, party3_DestinationError);
}

TEST_F(Conversions, TextFilesFillThePointFileAndItsPointsAreWrittenBack)
{
  m_format.AddNEZLineItem(party3_ItemLayer, ConversionItem(C3rdPartyFormat::kDelimited, ',', 0).data());
  CQJ3File file;
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_TextToPointFile, nullptr,
                                     File("points.txt", "P1,1,2,3,Kerb\nP2,4,5,6,Kerb\n,7,8,9,\n").c_str(), 0, &m_sink,
                                     &file, err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 3, party3_NoError, false}));
  ASSERT_EQ(file.NumberOfLayers(), 2); // "Default" for the point without a layer, and "Kerb"
  const std::uint16_t kerb = file.NamedLayerIndex(L"Kerb");
  ASSERT_NE(kerb, qjfile_None16);
  EXPECT_EQ(file.NumberOfPoints(kerb, 1), 2u);

  std::string numbers(8, '\0');
  numbers[4] = 50;
  m_format.AddExportRule(party3_RuleRenumberNullNames, numbers.data());
  m_sink.seen.clear();
  const std::wstring out = (m_folder / "out.txt").wstring();
  ASSERT_EQ(m_format.StartConversion(party3_PointFileToText, nullptr, nullptr, 0, &m_sink, &file, err, out.c_str()), 1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 3, 3, false}));
  std::ifstream in(m_folder / "out.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"50,7.000,8.000,9.000,Default,", "P1,1.000,2.000,3.000,Kerb,",
                                             "P2,4.000,5.000,6.000,Kerb,"}));
}
