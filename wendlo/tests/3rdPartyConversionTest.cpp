// The TIN conversions of a user-defined text format, reporting to a window of the test that
// answers the elevation question.
#include "morvath/StdTransform.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "velmora/tests/ControlPointFixture.h"
#include "wendlo/3rdPartyFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// Runs a format's conversions against a hidden window of the test and checks the messages that
// arrive as well as the data made. A conversion works on a thread of its own and reports to the
// window; the test's thread handles the messages, and the sink keeps them as these records. A test
// clears the sink, starts a conversion, runs RunToEnd and then reads the records and the target.
// `sent` tells a question, whose sender waits for the answer, from a posted report:
// party3_MsgError arrives in both ways.
struct SeenMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool sent;
  // Compares the four fields, as the tests match whole records and whole vectors of them. A field
  // added to the record has to be added to both ties, or records that differ in it alone would
  // pass as equal.
  bool operator==(const SeenMessage& o) const
  {
    return std::tie(message, wParam, lParam, sent) == std::tie(o.message, o.wParam, o.lParam, o.sent);
  }
};

// Records the conversion's messages; answers the question with `answer`.
class ConversionSink : public CWnd {
public:
  // The records in the order they were handled, which need not be the order the worker issued
  // them. A test that starts a second conversion clears this first: a leftover finish would make
  // Ended() true at once, and RunToEnd would stop the new conversion before it had run.
  std::vector<SeenMessage> seen;
  // The result a sent message gets. In the first test 1 keeps the points without an elevation (6
  // points) and 0 leaves them out (4 points).
  LRESULT answer = 1;

  // True once the closing message is here: a finish, or an error that was posted. A sent error is
  // a question in the middle of the run, so it does not count; if it did, RunToEnd would abort the
  // conversion right after answering.
  bool Ended() const
  {
    for (const SeenMessage& s : seen)
      if (s.message == party3_MsgFinished || (s.message == party3_MsgError && !s.sent))
        return true;
    return false;
  }
  // Gives the records without one kind of message, in the same order. With the progress reports
  // taken out, a test can count what else arrived without knowing how many lines got through
  // first.
  std::vector<SeenMessage> Without(UINT message) const
  {
    std::vector<SeenMessage> out;
    for (const SeenMessage& s : seen)
      if (s.message != message)
        out.push_back(s);
    return out;
  }

protected:
  // Windows calls this on the thread that created the window, here the test's own while it pumps
  // messages. So `seen` is filled and read by one thread and needs no lock, although the messages
  // come from the worker.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    // The conversion's messages are taken as one unbroken range of numbers. A message outside it
    // goes to CWnd unrecorded; if it were a closing one, RunToEnd would wait until its turns ran
    // out.
    if (message >= party3_MsgProgress && message <= party3_MsgTriangulating) {
      // InSendMessage is true while a message sent by another thread is being handled, and false
      // for a posted one. It has to be asked here, during the handling, as nothing in the message
      // itself tells the two apart.
      const bool sent = ::InSendMessage() != FALSE;
      seen.push_back(SeenMessage{message, wParam, lParam, sent});
      // The answer goes back to the worker, which is blocked in its send until this returns.
      // Nobody receives the result of a posted message, so that one gets 0.
      return sent ? answer : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Builds the 13-byte description of a column: the width in bytes 0 to 3, the delimiter in byte 8
// and the precision in bytes 9 to 12, with bytes 4 to 7 left zero. For ',' and 3, byte 8 is 2C and
// byte 9 is 03 on a little-endian machine. Callers pass data() of the returned temporary, a
// pointer that is valid until the end of that statement.
std::string ConversionItem(std::int32_t width, char delimiter, std::int32_t precision)
{
  std::string out(13, '\0');
  std::memcpy(out.data(), &width, 4);
  out[8] = delimiter;
  // Offset 9 is not a multiple of four, so the number is copied as bytes; a store through an int32
  // pointer there would be misaligned.
  std::memcpy(out.data() + 9, &precision, 4);
  return out;
}

// Gives a test its own scratch folder, message window, TIN and format. The format starts with four
// comma-delimited columns: name, northing, easting and elevation. Columns a test adds come after
// these, so their order in SetUp fixes how the lines of the input texts are read and how the
// expected output looks.
class Conversions : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // The process number keeps test processes that run at the same time out of each other's
    // folders. Tests of one process use the same path in turn, and TearDown removes it in between.
    m_folder = std::filesystem::temp_directory_path() / ("wendlo_party3_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
    // The conversion needs a real window handle to report to from its thread. The window is a
    // popup without the visible style, so nothing shows on the screen.
    ASSERT_TRUE(
        m_sink.CreateEx(0, AfxRegisterWndClass(0), L"progress", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The order of the kinds is the order of the columns: "P1,1,2,3" is northing 1, easting 2 and
    // elevation 3. The precision of 3 shows in exports, as in "P1,1.000,2.000,3.000,", where the
    // delimiter also follows the last column.
    for (const WORD kind : {party3_ItemName, party3_ItemNorthing, party3_ItemEasting, party3_ItemElevation})
      m_format.AddNEZLineItem(kind, ConversionItem(C3rdPartyFormat::kDelimited, ',', 3).data());
  }
  void TearDown() override
  {
    // A test that left on a failed assertion may have its conversion still running. It is stopped
    // first, because its thread reports to the window destroyed next and may have files open in
    // the folder removed after that.
    m_format.AbortConversion();
    m_sink.DestroyWindow();
    std::error_code ignored;
    // The overload with an error code does not throw, so a file that cannot be deleted does not
    // turn a finished test into a failure.
    std::filesystem::remove_all(m_folder, ignored);
    DialogFixture::TearDown();
  }
  // Writes the text byte for byte and returns its path; binary mode keeps "\n" and "\r\n" as
  // given, which the line-end tests depend on. The stream is a temporary that closes at the end of
  // its statement, so the text is on disk before a conversion opens the file. A second call with
  // the same name replaces the file.
  std::wstring File(const std::string& name, const std::string& text)
  {
    std::ofstream(m_folder / name, std::ios::binary) << text;
    return (m_folder / name).wstring();
  }
  // Handles messages until the conversion's last message has arrived.
  void RunToEnd()
  {
    // A turn ends when a message arrives or after 50 ms, so a conversion that stays silent fails
    // the test after about 5000 seconds at most (100000 turns of 50 ms) instead of hanging it.
    for (int turn = 0; turn < 100000 && !m_sink.Ended(); ++turn) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      // Pumping also lets the worker go on: its question is a sent message, and it stays blocked
      // until this thread handles it.
      dlgtest::Pump();
    }
    // A fatal assertion leaves only this helper, not the test that called it. The call below is
    // then skipped, and stopping the conversion falls to TearDown.
    ASSERT_TRUE(m_sink.Ended());
    m_format.AbortConversion(); // joins the ended thread
  }

  std::filesystem::path m_folder;
  ConversionSink m_sink;
  C3rdPartyFormat m_format;
  // The target or the source of the TIN conversions. A text conversion replaces what the TIN held
  // instead of adding to it: the first test gets 6 points and then 4 in this same object.
  CGeoTIN m_tin;
};

// Adds a control point entered at the origin under `name`.
void AddEnteredControlPoint(jp_Calvoro::CStdTransform& transformation, const wchar_t* name)
{
  // The empty braces zero the whole record, so the fields not set below hold zeros and not stack
  // garbage.
  morvath_CalibrationPoint point{};
  // The copy has no bound of its own. The names passed here have at most 32 characters, which is
  // what the record holds.
  std::wcscpy(point.name, name);
  // No geodetic position: the values are unset and the flags below leave CALPT_HAS_WGS84 out, so
  // the values and the flags agree.
  point.wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  point.alternate = point.projected = point.local = geo_nee{0, 0, 0};
  point.flags = CALPT_ENTERED;
  morvath_Error error{};
  transformation.AddPoint(&point, &error);
}

// Mixes what the reader has to cope with: a header line, a comment, CR LF after P1 but LF after
// the others, no line end at the end, and P4 without an elevation. The test appends P6, also
// without one, so of six points two lack an elevation.
const std::string kPointLines =
    "header line\n# comment\nP1,0,0,1\r\nP2,10,0,2\nP3,0,10,3\nP4,10,10,\nP5,5,5,4";

} // namespace

// Runs the same file twice, answering yes and then no to the question about missing elevations. P4
// and P6 both lack one, yet a single question is expected: the first answer holds for the rest of
// the run.
TEST_F(Conversions, ATextFileBecomesATinAskingOnceAboutMissingElevations)
{
  // The rule's data begins with a 32-bit 1, low byte first, and one line is skipped: "header
  // line".
  m_format.AddImportRule(party3_RuleSkipHeaderLines, "\x01\0\0\0");
  // A zero-filled block of 33 bytes with the prefix at its start. A prefix of '#' drops the line
  // "# comment".
  std::string prefix(33, '\0');
  prefix[0] = '#';
  m_format.AddImportRule(party3_RuleSkipPrefixedLines, prefix.data());
  for (const LRESULT answer : {LRESULT(1), LRESULT(0)}) {
    m_sink.seen.clear();
    m_sink.answer = answer;
    party3_Error err = party3_LineMismatch;
    ASSERT_EQ(m_format.StartConversion(party3_TextToTIN, nullptr, nullptr,
                                       File("points.txt", kPointLines + "\nP6,7,7,\n").c_str(), nullptr, 0,
                                       &m_sink, &m_tin, nullptr, err),
              1);
    EXPECT_EQ(err, party3_NoError);
    RunToEnd();
    // Six points when the lines without an elevation are kept, four when P4 and P6 are left out.
    const unsigned added = answer ? 6 : 4;
    // Sent messages are handled before posted ones: the question is compared on its own.
    std::vector<SeenMessage> posted, sent;
    for (const SeenMessage& m : m_sink.seen)
      (m.sent ? sent : posted).push_back(m);
    // The 3 is the number of points read before the question: P1, P2 and P3 are in when P4 raises
    // it.
    EXPECT_EQ(sent, (std::vector<SeenMessage>{{party3_MsgError, 3, party3_LinesSkipped, true}})) << answer;
    std::vector<SeenMessage> expected;
    // Progress counts accepted points, not lines. When P4 is left out, P5 reports 4 and the
    // reports end there.
    for (unsigned i = 1; i <= added; ++i)
      expected.push_back(SeenMessage{party3_MsgProgress, 0, static_cast<LPARAM>(i), false});
    expected.push_back(SeenMessage{party3_MsgAddingPoints, 0, 0, false});
    expected.push_back(SeenMessage{party3_MsgTriangulating, 0, 0, false});
    // The finish carries the number of points and also tells whether lines were left out:
    // party3_LinesSkipped after a no, party3_NoError after a yes.
    expected.push_back(
        SeenMessage{party3_MsgFinished, added, answer ? party3_NoError : party3_LinesSkipped, false});
    EXPECT_EQ(posted, expected) << answer;
    EXPECT_EQ(m_tin.NumberOfPoints(), added) << answer;
    EXPECT_GT(m_tin.NumberOfTriangles(), 0u);
    EXPECT_FALSE(m_format.ConversionInProgress());
  }
}

// The start succeeds, since the file opens; the bad line comes to light on the worker and is
// reported by a posted error. "1x" is refused as a number although it begins with a digit.
TEST_F(Conversions, ALineThatDoesNotMatchEndsWithErrorNine)
{
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_TextToTIN, nullptr, nullptr,
                                     File("bad.txt", "P1,0,0,1\nP2,1x,0,1\n").c_str(), nullptr, 0, &m_sink,
                                     &m_tin, nullptr, err),
            1);
  RunToEnd();
  // The 1 counts the lines taken before the bad one, here P1.
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgError, 1, party3_LineMismatch, false}));
  // Apart from progress there is the error and nothing else: no adding of points, no triangulating
  // and no finish after it.
  EXPECT_EQ(m_sink.Without(party3_MsgProgress).size(), 1u);
}

TEST_F(Conversions, DxfFacesAndPointsBecomeTins)
{
  // Two faces that share the edge from (10,0) to (0,10) and together cover a square of side 10,
  // all at elevation 1. Each gives three corners and leaves out the fourth.
  const std::string faces =
      "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n10\n0\n20\n0\n30\n1\n11\n10\n21\n0\n31\n1\n12\n0\n22\n10\n32\n1\n"
      "0\n3DFACE\n10\n10\n20\n0\n30\n1\n11\n10\n21\n10\n31\n1\n12\n0\n22\n10\n32\n1\n0\nENDSEC\n0\nEOF\n";
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_DXFFacesToTIN, nullptr, nullptr, File("faces.dxf", faces).c_str(),
                                     nullptr, 0, &m_sink, &m_tin, nullptr, err),
            1);
  RunToEnd();
  // This conversion closes with 100, although the drawing has two faces. The conversion of points
  // below closes with its number of points, 4.
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 100, 0, false}));
  EXPECT_EQ(m_tin.NumberOfTriangles(), 2u);

  std::string points = "0\nSECTION\n2\nENTITIES\n";
  // Each entry holds an x and a y with a line break between them, and the two substr calls take
  // them apart: "10\n0" becomes group 10 with 10 and group 20 with 0. The four points are the
  // corners of a square at elevation 2.
  for (const char* p : {"0\n0", "10\n0", "0\n10", "10\n10"})
    points += std::string("0\nPOINT\n10\n") + std::string(p).substr(0, std::string(p).find('\n')) + "\n20\n" +
              std::string(p).substr(std::string(p).find('\n') + 1) + "\n30\n2\n";
  points += "0\nENDSEC\n0\nEOF\n";
  m_sink.seen.clear();
  ASSERT_EQ(m_format.StartConversion(party3_DXFPointsToTIN, nullptr, nullptr,
                                     File("points.dxf", points).c_str(), nullptr, 0, &m_sink, &m_tin, nullptr,
                                     err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 4, 0, false}));
  EXPECT_EQ(m_tin.NumberOfPoints(), 4u);

  m_sink.seen.clear();
  // The drawing of faces serves again as one without any POINT. It opens and reads well, so the
  // start returns 1 and the lack of points arrives as a message.
  ASSERT_EQ(m_format.StartConversion(party3_DXFPointsToTIN, nullptr, nullptr, File("none.dxf", faces).c_str(),
                                     nullptr, 0, &m_sink, &m_tin, nullptr, err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgError, 0, party3_NoPoints, false}));
}

// A conversion that cannot start returns 0 and gives its reason through the last reference
// argument at once. The window gets no message, so a caller that waited for one would wait in
// vain.
TEST_F(Conversions, ConversionsThatCannotStartSayWhy)
{
  struct Case {
    party3_Conversion conversion;
    std::wstring source;
    party3_Error error;
  };
  const std::wstring missing = (m_folder / "missing.txt").wstring();
  // This file does exist, so the source error for the two DWG conversions does not come from a
  // missing file.
  const std::wstring dwg = File("drawing.dwg", "AC1032");
  // The last case has both an unknown conversion and a missing source, and party3_BadConversion is
  // the error expected: the conversion's number takes precedence over the file.
  for (const Case& c : {Case{party3_DWGFacesToTIN, dwg, party3_SourceError},
                        Case{party3_DWGPointsToTIN, dwg, party3_SourceError},
                        Case{party3_DXFFacesToTIN, missing, party3_SourceError},
                        Case{party3_TextToTIN, missing, party3_SourceError},
                        Case{static_cast<party3_Conversion>(13), missing, party3_BadConversion}}) {
    party3_Error err = party3_NoError;
    EXPECT_EQ(m_format.StartConversion(c.conversion, nullptr, nullptr, c.source.c_str(), nullptr, 0, &m_sink,
                                       &m_tin, nullptr, err),
              0)
        << c.conversion;
    EXPECT_EQ(err, c.error) << c.conversion;
    EXPECT_FALSE(m_format.ConversionInProgress());
  }
  // A message posted by mistake would still be in the queue. It has to be pumped first, or the
  // check for an empty sink would pass without showing anything.
  dlgtest::Pump();
  EXPECT_TRUE(m_sink.seen.empty()); // nothing reported as converted
}

// The first line lacks its elevation, so the worker's first act towards the window is the
// question. The abort is then called on the very thread whose answer the worker is waiting for; if
// it merely waited for the worker to end, neither could go on.
TEST_F(Conversions, AStopWhileTheQuestionWaitsDoesNotDeadlock)
{
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_TextToTIN, nullptr, nullptr,
                                     File("question.txt", "P1,0,0,\nP2,1,1,1\n").c_str(), nullptr, 0, &m_sink,
                                     &m_tin, nullptr, err),
            1);
  // Waits, without handling it, until the worker has sent its question.
  ASSERT_EQ(::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE), WAIT_OBJECT_0);
  m_format.AbortConversion();
  dlgtest::Pump();
  EXPECT_FALSE(m_format.ConversionInProgress());
  ASSERT_FALSE(m_sink.seen.empty());
  // The question was handled during the stop, with no point read before it.
  EXPECT_EQ(m_sink.seen.front(), (SeenMessage{party3_MsgError, 0, party3_LinesSkipped, true}));
  // Two outcomes are allowed, depending on how far the worker gets once it is answered. With just
  // the question and the cancellation, no point was counted and the count is 0. With a progress
  // report between them there are three records, P1 was taken and the count is 1.
  EXPECT_EQ(m_sink.seen.back(),
            (SeenMessage{party3_MsgError, m_sink.seen.size() > 2 ? 1u : 0u, party3_Cancelled, false}));
  // The points go into the TIN after the reading, so a conversion stopped while reading leaves
  // none there.
  EXPECT_EQ(m_tin.NumberOfPoints(), 0u);
}

// Vertices of a TIN have no names, so the renumbering rule supplies them. The file is written
// twice, first replacing its old text and then appending to it.
TEST_F(Conversions, TinVerticesAreWrittenWithHeaderFooterAndNumbers)
{
  const geo_nee corners[] = {{0, 0, 1}, {0, 10, 2}, {10, 0, 3}};
  geotin_Error tinError = geotin_NoError;
  ASSERT_NE(m_tin.AddPoints(3, corners, &tinError, 1), 0);
  // A block of eight bytes with the first number in the byte at offset 4. From 100 on, the three
  // vertices become 100, 101 and 102.
  std::string numbers(8, '\0');
  numbers[4] = 100;
  m_format.AddExportRule(party3_RuleRenumberNullNames, numbers.data());
  // Header and footer are blocks of 1000 bytes that hold UTF-16 with the low byte first. 'N' at 0
  // and 'E' at 2, with zeros between and after them, spell "NE".
  std::string header(1000, '\0'), footer(1000, '\0');
  header[0] = 'N';
  header[2] = 'E';
  footer[0] = 'Z';
  m_format.AddExportRule(party3_RuleHeaderLine, header.data());
  m_format.AddExportRule(party3_RuleFooterLine, footer.data());
  const std::wstring out = File("out.txt", "old\r\n");
  // The first run has to remove the "old" line. The second keeps the text of the first, so the
  // file holds the body twice, and the numbering begins at 100 again.
  for (const int append : {0, 1}) {
    m_sink.seen.clear();
    party3_Error err = party3_NoError;
    ASSERT_EQ(m_format.StartConversion(party3_TINToText, nullptr, nullptr, nullptr, out.c_str(), append,
                                       &m_sink, &m_tin, nullptr, err),
              1);
    RunToEnd();
    EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 3, 3, false}));
    std::ifstream in(m_folder / "out.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string body =
        "NE\r\n100,0.000,0.000,1.000,\r\n101,0.000,10.000,2.000,\r\n102,10.000,0.000,3.000,\r\nZ\r\n";
    EXPECT_EQ(text, append ? body + body : body) << append;
  }
  // The folder "no" does not exist. The destination is opened before the conversion counts as
  // started, so the error comes back from the call and not as a message.
  party3_Error err = party3_NoError;
  EXPECT_EQ(m_format.StartConversion(party3_TINToText, nullptr, nullptr, nullptr,
                                     (m_folder / "no" / "such.txt").wstring().c_str(), 0, &m_sink, &m_tin,
                                     nullptr, err),
            0);
  EXPECT_EQ(err, party3_DestinationError);
}

// A header or footer line is UTF-16: a character beyond the basic plane (a surrogate pair) is
// one character of the line and goes into the 8-bit file as one question mark.
TEST_F(Conversions, AHeaderCharacterBeyondTheBasicPlaneIsOneCharacterOfTheFile)
{
  const geo_nee corners[] = {{0, 0, 1}, {0, 10, 2}, {10, 0, 3}};
  geotin_Error tinError = geotin_NoError;
  ASSERT_NE(m_tin.AddPoints(3, corners, &tinError, 1), 0);
  // Lays out UTF-16 units as the rule's block, low byte first, whatever the machine's own byte
  // order. U+1F6A7 is the pair D83D DEA7 and becomes the bytes 3D D8 A7 DE. A block has room for
  // 500 units; the rest stays zero and ends the text.
  const auto line = [](const std::u16string& units) {
    std::string block(1000, '\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
      block[2 * i] = static_cast<char>(units[i] & 0xFF);
      block[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return block;
  };
  const std::string header = line(u"N \U0001F6A7 E\u00e9"), footer = line(u"\U0001F6A7");
  m_format.AddExportRule(party3_RuleHeaderLine, header.data());
  m_format.AddExportRule(party3_RuleFooterLine, footer.data());
  const std::wstring out = (m_folder / "out.txt").wstring();
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_TINToText, nullptr, nullptr, nullptr, out.c_str(), 0, &m_sink,
                                     &m_tin, nullptr, err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 3, 3, false}));
  std::ifstream in(m_folder / "out.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // Stops here if the file has no line end, as the positions computed below would then be
  // meaningless.
  ASSERT_NE(text.find("\r\n"), std::string::npos);
  // The pair gives one question mark, not two, while U+00E9 fits into eight bits and is written as
  // the byte E9.
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "N ? E\xe9");
  // Cuts out the last line. The file ends in "?\r\n", so its last CR LF starts at size - 2; a
  // search back from size - 3 passes over it and finds the one that ends the line before.
  EXPECT_EQ(text.substr(text.rfind("\r\n", text.size() - 3) + 2), "?\r\n");
}

TEST_F(Conversions, TextFilesFillThePointFileAndItsPointsAreWrittenBack)
{
  // Adds the layer as a fifth column, after the elevation.
  m_format.AddNEZLineItem(party3_ItemLayer, ConversionItem(C3rdPartyFormat::kDelimited, ',', 0).data());
  CQJ3File file;
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_TextToPointFile, nullptr, nullptr,
                                     File("points.txt", "P1,1,2,3,Kerb\nP2,4,5,6,Kerb\n,7,8,9,\n").c_str(),
                                     nullptr, 0, &m_sink, &file, nullptr, err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 3, party3_NoError, false}));
  ASSERT_EQ(file.NumberOfLayers(), 2); // "Default" for the point without a layer, and "Kerb"
  const std::uint16_t kerb = file.NamedLayerIndex(L"Kerb");
  ASSERT_NE(kerb, qjfile_None16);
  EXPECT_EQ(file.NumberOfPoints(kerb, 1), 2u);

  // The numbering starts at 50. It reaches the one point read without a name, while P1 and P2 keep
  // theirs.
  std::string numbers(8, '\0');
  numbers[4] = 50;
  m_format.AddExportRule(party3_RuleRenumberNullNames, numbers.data());
  m_sink.seen.clear();
  const std::wstring out = (m_folder / "out.txt").wstring();
  ASSERT_EQ(m_format.StartConversion(party3_PointFileToText, nullptr, nullptr, nullptr, out.c_str(), 0,
                                     &m_sink, &file, nullptr, err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 3, 3, false}));
  std::ifstream in(m_folder / "out.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> lines;
  // Splits at CR LF. Text after the last CR LF would not be collected, and a bare LF would stay
  // inside a line and fail the comparison.
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // Sorted so that the check does not depend on the order in which the layers are written.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"50,7.000,8.000,9.000,Default,", "P1,1.000,2.000,3.000,Kerb,",
                                             "P2,4.000,5.000,6.000,Kerb,"}));
}

// Text files as field software leaves them: CR LF, LF or a lone CR ending the lines, a UTF-8
// byte-order mark ahead of the first line, no line end after the last. Each fills the point file
// as the plain file does.
TEST_F(Conversions, TextFilesReadAlikeWhateverEndsTheirLines)
{
  // In the "CR CR LF" case the extra CR must not count as an empty line: a blank line between
  // points is a mismatch in this conversion. With the byte-order mark, the check of the names
  // below shows that the mark has not become part of "P1".
  const struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"CR LF", "P1,1,2,3\r\nP2,4,5,6\r\n"},
      {"LF, no last line end", "P1,1,2,3\nP2,4,5,6"},
      {"lone CR", "P1,1,2,3\rP2,4,5,6\r"},
      {"CR CR LF", "P1,1,2,3\r\r\nP2,4,5,6\r\r\n"},
      {"byte-order mark", "\xEF\xBB\xBFP1,1,2,3\r\nP2,4,5,6\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File file;
    m_sink.seen.clear();
    party3_Error err = party3_NoError;
    ASSERT_EQ(m_format.StartConversion(party3_TextToPointFile, nullptr, nullptr,
                                       File("ends.txt", c.text).c_str(), nullptr, 0, &m_sink, &file, nullptr,
                                       err),
              1);
    RunToEnd();
    EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 2, party3_NoError, false}));
    std::vector<std::string> names;
    // Looks through all layers, so the check of the names does not depend on the layer that points
    // without a layer column go into.
    for (std::uint16_t layer = 0; layer < file.NumberOfLayers(); ++layer)
      for (std::uint32_t i = 0; i < file.NumberOfPoints(layer, 1); ++i) {
        CString name, description;
        CGeoPoint position;
        std::uint32_t flags = 0;
        std::uint64_t time = 0;
        if (file.GetPoint(layer, i, name, description, position, flags, time, nullptr, nullptr, nullptr))
          names.push_back(CStringA(name).GetString());
      }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"P1", "P2"}));
  }
}

// Blank lines that end a file (as editors and spreadsheets leave them) hold no point: the TIN and
// the point file are made as from the file without them. A blank line with points after it still
// does not match the format.
TEST_F(Conversions, BlankLinesAtTheEndOfTheFileAreNoLines)
{
  const std::string points = "P1,0,0,1\r\nP2,10,0,2\r\nP3,0,10,3\r\nP4,10,10,4\r\n";
  // The tails are a single blank line, blank lines with spaces among them, and blank lines ended
  // by LF alone. None may add to the count of 4 or end in a mismatch.
  for (const std::string& tail :
       {std::string("\r\n"), std::string("\r\n  \r\n\r\n"), std::string("\n\n \n")}) {
    SCOPED_TRACE(testing::PrintToString(tail));
    m_sink.seen.clear();
    CGeoTIN tin;
    party3_Error err = party3_NoError;
    ASSERT_EQ(m_format.StartConversion(party3_TextToTIN, nullptr, nullptr,
                                       File("tin.txt", points + tail).c_str(), nullptr, 0, &m_sink, &tin,
                                       nullptr, err),
              1);
    RunToEnd();
    EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 4, party3_NoError, false}));
    EXPECT_EQ(tin.NumberOfPoints(), 4u);

    m_sink.seen.clear();
    CQJ3File file;
    ASSERT_EQ(m_format.StartConversion(party3_TextToPointFile, nullptr, nullptr,
                                       File("points.txt", points + tail).c_str(), nullptr, 0, &m_sink, &file,
                                       nullptr, err),
              1);
    RunToEnd();
    EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 4, party3_NoError, false}));
  }
  m_sink.seen.clear();
  CQJ3File file;
  party3_Error err = party3_NoError;
  // The same blank line between two points ends the conversion, with a count of 1 for P1. Blank
  // lines are thus passed over for standing at the end, not for being blank.
  ASSERT_EQ(m_format.StartConversion(party3_TextToPointFile, nullptr, nullptr,
                                     File("inner.txt", "P1,0,0,1\r\n\r\nP2,10,0,2\r\n").c_str(), nullptr, 0,
                                     &m_sink, &file, nullptr, err),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgError, 1, party3_LineMismatch, false}));
}

// The blanks and tabs that pad the end of a line are no part of its last value: "Kerb  " is the
// layer "Kerb", while a layer's inner blank stays.
TEST_F(Conversions, BlanksEndingALineAreNoPartOfItsLastValue)
{
  m_format.AddNEZLineItem(party3_ItemLayer, ConversionItem(C3rdPartyFormat::kDelimited, ',', 0).data());
  CQJ3File file;
  party3_Error err = party3_NoError;
  ASSERT_EQ(
      m_format.StartConversion(party3_TextToPointFile, nullptr, nullptr,
                               File("padded.txt", "P1,1,2,3,Kerb  \r\nP2,4,5,6,Kerb\r\nP3,7,8,9,Kerb\t\r\n"
                                                  "P4,1,5,9,Kerb stone \r\n")
                                   .c_str(),
                               nullptr, 0, &m_sink, &file, nullptr, err),
      1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 4, party3_NoError, false}));
  std::vector<std::string> layers;
  for (std::uint16_t layer = 0; layer < file.NumberOfLayers(); ++layer)
    layers.push_back(CStringA(file.LayerName(layer)).GetString());
  std::sort(layers.begin(), layers.end());
  // "Default" is listed although no point names it. Had the padding been kept, "Kerb  " and
  // "Kerb\t" would show up here as layers of their own.
  EXPECT_EQ(layers, (std::vector<std::string>{"Default", "Kerb", "Kerb stone"}));
  const std::uint16_t kerb = file.NamedLayerIndex(L"Kerb");
  ASSERT_NE(kerb, qjfile_None16);
  // P1, P2 and P3 share the layer, whether their line ended in spaces, in a tab or in neither.
  EXPECT_EQ(file.NumberOfPoints(kerb, 1), 3u);
}

namespace {

// The points of every layer of a point file as "layer:name,N,E,Z[,codes]" texts.
std::vector<std::string> PointsOf(CQJ3File& file)
{
  std::vector<std::string> out;
  for (std::uint16_t layer = 0; layer < file.NumberOfLayers(); ++layer)
    for (std::uint32_t i = 0; i < file.NumberOfPoints(layer, 1); ++i) {
      CString name, description;
      CGeoPoint position;
      std::uint32_t flags = 0;
      std::uint64_t time = 0;
      std::vector<CString> codes;
      // A point that cannot be fetched is left out, so it shows in a comparison as a missing text.
      if (!file.GetPoint(layer, i, name, description, position, flags, time, nullptr, nullptr, &codes))
        continue;
      const geo_nee g = position.Grid();
      char line[200];
      std::snprintf(line, sizeof line, "%s:%s,%.3f,%.3f,%.3f", CStringA(file.LayerName(layer)).GetString(),
                    CStringA(name).GetString(), g.north, g.east, g.elev);
      std::string text = line;
      // Empty codes add nothing, not even a comma. A line whose attribute column is empty
      // therefore gives the same text as one without codes.
      for (const CString& code : codes)
        if (!code.IsEmpty())
          text += "," + std::string(CStringA(code).GetString());
      out.push_back(text);
    }
  // Sorted, so that the expected lists do not depend on the order of layers or points in the file.
  std::sort(out.begin(), out.end());
  return out;
}

// Reads a file's bytes unchanged; binary mode keeps CR LF, which the expected texts spell out. A
// file that cannot be opened gives an empty string, which no expected text here equals.
std::string Contents(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

} // namespace

// Another point file (conversion 5): blank lines pass, attribute columns become the point's codes,
// and the layers a line names are made only when asked to; a line that does not match deletes the
// layers the conversion made and left empty, and gives the default layer back.
TEST_F(Conversions, AnotherPointFileTakesCodesAndLayersOnlyWhenAskedAndCleansUpOnAMismatch)
{
  m_format.AddNEZLineItem(party3_ItemLayer, ConversionItem(C3rdPartyFormat::kDelimited, ',', 0).data());
  m_format.AddNEZLineItem(party3_ItemAttribute1, ConversionItem(C3rdPartyFormat::kDelimited, ',', 0).data());
  // The line of spaces stands between two points, where the conversion into the project's own
  // point file reports a mismatch. Here it is passed over and not counted, so the finish says 2.
  const std::wstring lines = File("other.txt", "P1,1,2,3,Kerb,oak\n   \nP2,4,5,6,Ditch,\n");
  struct Case {
    // Handed to StartConversion as its last argument: 1 puts the points into the layers their
    // lines name, 0 puts them into the default layer and ignores the names.
    int byName;
    std::vector<std::string> points;
  } cases[] = {
      {1, {"Ditch:P2,4.000,5.000,6.000", "Kerb:P1,1.000,2.000,3.000,oak"}},
      {0, {"Default:P1,1.000,2.000,3.000,oak", "Default:P2,4.000,5.000,6.000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byName);
    CQJ3File file;
    m_sink.seen.clear();
    party3_Error err = party3_NoError;
    ASSERT_EQ(m_format.StartConversion(party3_TextToOtherPointFile, nullptr, nullptr, lines.c_str(), nullptr,
                                       0, &m_sink, &file, nullptr, err, c.byName),
              1);
    RunToEnd();
    EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 2, party3_NoError, false}));
    EXPECT_EQ(PointsOf(file), c.points);
  }

  // A file with its own layers: the mismatch on the third line leaves the layer of the first
  // line's point, drops the empty one the second line made and restores the default layer.
  CQJ3File file;
  const std::uint16_t own = file.CreateNewLayer(CString(L"Own"), 6, nullptr, nullptr);
  file.CreateNewLayer(CString(L"Second"), 6, nullptr, nullptr);
  // Makes "Own" the default, so that the last check can tell whether the conversion put the
  // default layer back after its failure.
  file.SetDefaultLayer(own);
  m_sink.seen.clear();
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_TextToOtherPointFile, nullptr, nullptr,
                                     File("bad.txt", "P1,1,2,3,Kerb,\nP2,x,5,6,Empty,\n").c_str(), nullptr, 1,
                                     &m_sink, &file, nullptr, err, 1),
            1);
  RunToEnd();
  EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgError, 1, party3_LineMismatch, false}));
  // Own, Second and Kerb. "Empty" is not left behind, while "Second" stays although it holds no
  // point either, because the conversion did not make it.
  EXPECT_EQ(file.NumberOfLayers(), 3);
  EXPECT_NE(file.NamedLayerIndex(L"Kerb"), qjfile_None16);
  EXPECT_EQ(file.DefaultLayer(), own);
}

// Control points (conversion 7): a taken name is made unique and put to the question, whose
// "OK All" asks no more; "Skip" leaves the point out; Cancel ends the import as a finish. An
// empty name is numbered from 1000; a line with a geodetic position carries it.
TEST_F(Conversions, ControlPointsGetUniqueNamesThroughTheQuestion)
{
  // Latitude, longitude and height follow the four basic columns. The first line of the file fills
  // them; the other two leave them empty.
  for (const WORD kind : {party3_ItemLatitude, party3_ItemLongitude, party3_ItemHeight})
    m_format.AddNEZLineItem(kind, ConversionItem(C3rdPartyFormat::kDelimited, ',', 9).data());
  struct Case {
    const char* what;
    // The answers to successive questions. When they run out, the callback below accepts the
    // offered name.
    std::vector<int> answers;
    // An entry "," stands for no point and is dropped before the comparison. "OK All" thus expects
    // P7, P7-0, P7-1 and 1000: the second P7 is numbered without a question, and the line without
    // a name gets the number.
    std::vector<std::string> names; // the control points afterwards, in order
    unsigned processed;
  } cases[] = {
      {"OK All", {C3rdPartyFormat::kNameOkAll}, {"P7", "P7-0", ",", "P7-1", "1000"}, 3},
      {"OK then Skip", {IDOK, C3rdPartyFormat::kNameSkip}, {"P7", "P7-0", "1000"}, 2},
      {"Cancel", {IDCANCEL}, {"P7"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jp_Calvoro::CStdTransform transformation;
    morvath_CalibrationPoint taken{};
    std::wcscpy(taken.name, L"P7");
    taken.wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    taken.alternate = taken.projected = taken.local = geo_nee{0, 0, 0};
    taken.flags = CALPT_ENTERED;
    morvath_Error error{};
    transformation.AddPoint(&taken, &error);
    CProject project(&transformation);
    std::vector<std::pair<std::string, std::string>> asked;
    std::size_t next = 0;
    // The callback refers to variables of this case while m_format outlives them, so it is set
    // anew in each case before the conversion starts.
    m_format.SetNameQuestion([&](const CString& asRead, CString& name) {
      asked.emplace_back(CStringA(asRead).GetString(), CStringA(name).GetString());
      const int answer = next < c.answers.size() ? c.answers[next++] : IDOK;
      if (answer == IDOK && asked.size() == 1)
        name = L"P7-0"; // typed as offered
      return answer;
    });
    m_sink.seen.clear();
    party3_Error err = party3_NoError;
    ASSERT_EQ(m_format.StartConversion(
                  party3_TextToControlPoints, nullptr, nullptr,
                  File("controls.txt", "P7,10,20,30,52.5,5.25,40\nP7,11,21,31,,,\n,12,22,32,,,\n").c_str(),
                  nullptr, 1, &m_sink, &project, nullptr, err),
              1);
    RunToEnd();
    EXPECT_EQ(m_sink.seen.back().message, party3_MsgFinished);
    // The count is of points stored: 3, then 2 with one skipped, and 0 after Cancel, which still
    // closes with a finish and not an error.
    EXPECT_EQ(m_sink.seen.back().wParam, c.processed);
    std::vector<std::string> names;
    for (int i = 0; i < transformation.NumberOfPoints(); ++i)
      names.emplace_back(CStringA(transformation.NthPoint(i)->name).GetString());
    std::vector<std::string> expected;
    for (const std::string& n : c.names)
      if (n != ",")
        expected.push_back(n);
    EXPECT_EQ(names, expected);
    ASSERT_FALSE(asked.empty());
    // The first name is the one read, the second the one made unique from it, so the question can
    // show both.
    EXPECT_EQ(asked.front(), (std::pair<std::string, std::string>{"P7", "P7-0"}));
    if (c.answers.front() == C3rdPartyFormat::kNameOkAll) {
      EXPECT_EQ(asked.size(), 1u) << "OK All asks no more";
    }
    // After Cancel there is just the point that was there before. Otherwise the second point comes
    // from the first line, whose 52.5 degrees must be stored as radians, about 0.9163.
    if (transformation.NumberOfPoints() > 1) {
      const morvath_CalibrationPoint* first = transformation.NthPoint(1);
      EXPECT_EQ(first->flags, CALPT_ENTERED | CALPT_HAS_WGS84);
      EXPECT_NEAR(first->wgs84.lat, 52.5 * M_PI / 180.0, 1e-12);
      EXPECT_DOUBLE_EQ(first->local.north, 10.0);
      EXPECT_DOUBLE_EQ(first->local.elev, 30.0);
    }
  }
}

// A control point whose name fills the 32 characters the record holds, or is cut to them, gets a
// unique name that fits the record: the one offered in the question is the one stored, and no
// two control points share a name.
TEST_F(Conversions, ControlPointsGetUniqueNamesThatFitTheRecord)
{
  const std::wstring full = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"; // 32 characters
  // Also 32 characters, but ending in "-9". The next number, "-10", is one character longer, so
  // the name outgrows the record unless the part before it is shortened.
  const std::wstring nine = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123-9";
  struct Case {
    const char* what;
    // In the last case the name made by shortening the full one and adding "-0" is taken as well,
    // so a first attempt is not enough.
    std::vector<std::wstring> taken;
    std::string line; // the name read
  } cases[] = {
      {"32 characters", {full}, CStringA(full.c_str()).GetString()},
      {"cut to 32 characters", {full}, std::string(CStringA(full.c_str()).GetString()) + "6789"},
      {"taken in another case", {full}, "abcdefghijklmnopqrstuvwxyz012345"},
      {"a numbered name growing", {nine}, CStringA(nine.c_str()).GetString()},
      {"made names taken too",
       {full, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123-0"},
       CStringA(full.c_str()).GetString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jp_Calvoro::CStdTransform transformation;
    for (const std::wstring& name : c.taken)
      AddEnteredControlPoint(transformation, name.c_str());
    CProject project(&transformation);
    std::vector<CString> offered;
    // Keeps the name as offered and accepts it unchanged, so the stored name can be compared with
    // what the user would have seen.
    m_format.SetNameQuestion([&](const CString&, CString& name) {
      offered.push_back(name);
      return IDOK;
    });
    m_sink.seen.clear();
    party3_Error err = party3_NoError;
    ASSERT_EQ(m_format.StartConversion(party3_TextToControlPoints, nullptr, nullptr,
                                       File("controls.txt", c.line + ",10,20,30\n").c_str(), nullptr, 1,
                                       &m_sink, &project, nullptr, err),
              1);
    RunToEnd();
    EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 1, 0, false}));
    ASSERT_EQ(transformation.NumberOfPoints(), static_cast<int>(c.taken.size()) + 1);
    // The count checked above has grown by one, and the new point is the last.
    const CString stored = transformation.NthPoint(transformation.NumberOfPoints() - 1)->name;
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(std::string(CStringA(stored).GetString()), CStringA(offered.front()).GetString())
        << "stored as offered";
    EXPECT_LE(stored.GetLength(), 32);
    // Compared without regard to case: names that differ in case alone count as the same control
    // point.
    for (const std::wstring& name : c.taken)
      EXPECT_NE(stored.CompareNoCase(name.c_str()), 0) << CStringA(stored).GetString();
  }
}

// A control point read without a name takes the next number that no control point has: the
// numbers from 1000 that the project's points already bear are passed over.
TEST_F(Conversions, UnnamedControlPointsTakeAFreeNumber)
{
  struct Case {
    const char* what;
    // In the second case the taken numbers leave a gap: 1002 is free, and the next free one after
    // it is 1004. A search that merely went past the highest or the first taken number would be
    // put to the test here.
    std::vector<std::wstring> taken;
  } cases[] = {
      {"the first number taken", {L"1000"}},
      {"a run of numbers taken", {L"1001", L"1000", L"1003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jp_Calvoro::CStdTransform transformation;
    for (const std::wstring& name : c.taken)
      AddEnteredControlPoint(transformation, name.c_str());
    CProject project(&transformation);
    m_format.SetNameQuestion([](const CString&, CString&) { return IDOK; });
    m_sink.seen.clear();
    party3_Error err = party3_NoError;
    ASSERT_EQ(m_format.StartConversion(party3_TextToControlPoints, nullptr, nullptr,
                                       File("controls.txt", ",10,20,30\n,11,21,31\n").c_str(), nullptr, 1,
                                       &m_sink, &project, nullptr, err),
              1);
    RunToEnd();
    EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 2, 0, false}));
    ASSERT_EQ(transformation.NumberOfPoints(), static_cast<int>(c.taken.size()) + 2);
    std::vector<std::string> names;
    for (int i = 0; i < transformation.NumberOfPoints(); ++i)
      names.emplace_back(CStringA(transformation.NthPoint(i)->name).GetString());
    // A shared name shortens the list. It has to be sorted first, because std::unique drops equal
    // names only where they stand side by side.
    std::vector<std::string> distinct = names;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), names.size()) << ::testing::PrintToString(names);
  }
}

// A name typed into the question is checked as a read one is: one that is taken (in any case, or
// once cut to the 32 characters the record holds) is made unique and asked again, or with
// "OK All" made unique without asking, so no two control points share a name.
TEST_F(Conversions, TypedControlPointNamesAreMadeUniqueToo)
{
  const std::wstring full = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"; // 32 characters
  // One scripted reply to the question: the button, and the name typed before pressing it.
  struct Answer {
    int answer;
    const wchar_t* typed; // null: the name as offered
  };
  struct Case {
    const char* what;
    std::vector<Answer> answers;
    // The number of questions expected. "P7" is taken, so there is at least one; each typed name
    // that is taken adds another, except with "OK All".
    std::size_t asked;
  } cases[] = {
      {"the read name typed", {{IDOK, L"P7"}, {IDOK, nullptr}}, 2},
      {"another's name in another case", {{IDOK, L"q9"}, {IDOK, nullptr}}, 2},
      {"a long name cut to a taken one",
       {{IDOK, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}, {IDOK, nullptr}},
       2},
      {"taken twice over", {{IDOK, L"Q9"}, {IDOK, L"p7"}, {IDOK, nullptr}}, 3},
      {"OK All", {{C3rdPartyFormat::kNameOkAll, L"Q9"}}, 1},
      {"a free name typed", {{IDOK, L"P8"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jp_Calvoro::CStdTransform transformation;
    for (const wchar_t* name : {L"P7", L"Q9", full.c_str()})
      AddEnteredControlPoint(transformation, name);
    CProject project(&transformation);
    std::size_t asked = 0;
    CString last;
    m_format.SetNameQuestion([&](const CString&, CString& name) {
      // After the scripted replies the offered name is accepted, so a conversion that asks too
      // often still ends and fails on the count instead of looping.
      const Answer a = asked < c.answers.size() ? c.answers[asked] : Answer{IDOK, nullptr};
      ++asked;
      if (a.typed)
        name = a.typed;
      last = name;
      return a.answer;
    });
    m_sink.seen.clear();
    party3_Error err = party3_NoError;
    ASSERT_EQ(m_format.StartConversion(party3_TextToControlPoints, nullptr, nullptr,
                                       File("controls.txt", "P7,10,20,30\n").c_str(), nullptr, 1, &m_sink,
                                       &project, nullptr, err),
              1);
    RunToEnd();
    EXPECT_EQ(m_sink.seen.back(), (SeenMessage{party3_MsgFinished, 1, 0, false}));
    EXPECT_EQ(asked, c.asked);
    // The three points entered above and the one read.
    ASSERT_EQ(transformation.NumberOfPoints(), 4);
    const CString stored = transformation.NthPoint(3)->name;
    for (int i = 0; i < 3; ++i)
      EXPECT_NE(stored.CompareNoCase(transformation.NthPoint(i)->name), 0) << CStringA(stored).GetString();
    // With "OK All" the typed "Q9" is taken and gets changed without a further question, so the
    // stored name is rightly not the last one answered. In that case it just has to differ from
    // the others, as checked above.
    if (c.answers.back().answer == IDOK) {
      EXPECT_EQ(std::string(CStringA(stored).GetString()), CStringA(last).GetString())
          << "stored as answered";
    }
  }
}

// The control points written back (conversion 11), and another point file written with the
// geodetic values of its own calibrated transformation (conversion 9), empty where it has none.
TEST_F(Conversions, ControlPointsAndAnotherPointFileAreWrittenWithTheirGeodeticValues)
{
  // The precision here is 0, yet the expected text shows nine decimals padded to 14 characters:
  // the geodetic columns are not written with the item's precision.
  for (const WORD kind : {party3_ItemLatitude, party3_ItemLongitude})
    m_format.AddNEZLineItem(kind, ConversionItem(C3rdPartyFormat::kDelimited, ',', 0).data());
  jp_Calvoro::CStdTransform transformation;
  for (const auto& [name, lat] : {std::pair{L"A", 52.0}, {L"B", 52.001}}) {
    morvath_CalibrationPoint p{};
    std::wcscpy(p.name, name);
    p.wgs84 = geo_llh{lat * M_PI / 180.0, 5.0 * M_PI / 180.0, 45.0};
    // The northing follows from the latitude: A gets 0, and B gets 100 × 0.001 × 1000 = 100.
    p.local = geo_nee{100.0 * (lat - 52.0) * 1000, 0.0, 2.0};
    p.alternate = p.projected = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.hResidual = p.vResidual = GEO_UNSET;
    // Both points hold geodetic values, but B lacks the flag. Its two columns come out empty,
    // which shows that the flag decides and not the numbers.
    p.flags = name[0] == L'A' ? CALPT_ENTERED | CALPT_HAS_WGS84 : CALPT_ENTERED;
    morvath_Error error{};
    transformation.AddPoint(&p, &error);
  }
  CProject project(&transformation);
  const std::filesystem::path out = m_folder / "controls.txt";
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_ControlPointsToText, nullptr, nullptr, nullptr,
                                     out.wstring().c_str(), 0, &m_sink, &project, nullptr, err),
            1);
  RunToEnd();
  EXPECT_EQ(Contents(out), "A,0.000,0.000,2.000,  52.000000000,   5.000000000,\r\n"
                           "B,100.000,0.000,2.000,,,\r\n");

  // Another point file whose transformation is not calibrated: no geodetic values.
  CQJ3File other;
  const std::uint16_t layer = other.CreateNewLayer(CString(L"Survey"), 6, nullptr, nullptr);
  CGeoPoint at(10.0, 20.0, 30.0);
  other.AddPointBasic(L"S1", L"", at, layer, qjfile_PtGrid, 0, 6);
  m_sink.seen.clear();
  ASSERT_EQ(m_format.StartConversion(party3_OtherPointFileToText, nullptr, nullptr, nullptr,
                                     out.wstring().c_str(), 0, &m_sink, &other, nullptr, err),
            1);
  RunToEnd();
  EXPECT_EQ(Contents(out), "S1,10.000,20.000,30.000,,,\r\n");
}

// A line of the project's point file (conversion 4) that has only a geodetic position takes its
// grid position from the site localization.
TEST_F(Conversions, AGeodeticOnlyLineTakesItsGridPositionFromTheSiteLocalization)
{
  jp_Calvoro::CStdTransform site;
  velmora::test::CalibrateAround52North(site, L"S");
  ASSERT_TRUE(site.IsCalibrated());
  // The localization belongs to a single object shared by the whole process, so it outlasts this
  // test unless it is put back.
  CSiteParameters::Instance()->SetLocalization(site);
  for (const WORD kind : {party3_ItemLatitude, party3_ItemLongitude, party3_ItemHeight})
    m_format.AddNEZLineItem(kind, ConversionItem(C3rdPartyFormat::kDelimited, ',', 9).data());
  CQJ3File file;
  party3_Error err = party3_NoError;
  // The result is kept and asserted later. An assertion here would leave the test before the
  // shared localization is reset.
  const bool started = m_format.StartConversion(party3_TextToPointFile, nullptr, nullptr,
                                                File("geo.txt", "G1,,,,52.002,5.003,46\n").c_str(), nullptr,
                                                0, &m_sink, &file, nullptr, err) == 1;
  if (started)
    RunToEnd();
  // An empty, uncalibrated transformation takes the place of the test's own, so that later tests
  // in the process do not convert with it.
  jp_Calvoro::CStdTransform none;
  CSiteParameters::Instance()->SetLocalization(none);
  ASSERT_TRUE(started);
  geo_nee expected{};
  // The expected position comes from the same transformation directly. Forward takes radians,
  // while the file gives degrees.
  ASSERT_TRUE(site.Forward(geo_llh{52.002 * M_PI / 180.0, 5.003 * M_PI / 180.0, 46.0}, expected));
  ASSERT_EQ(file.NumberOfPoints(file.DefaultLayer(), 1), 1u);
  CString name, description;
  CGeoPoint position;
  std::uint32_t flags = 0;
  std::uint64_t time = 0;
  ASSERT_TRUE(file.GetPoint(file.DefaultLayer(), 0, name, description, position, flags, time, nullptr,
                            nullptr, static_cast<std::vector<CString>*>(nullptr)));
  const geo_nee grid = position.Grid();
  EXPECT_NEAR(grid.north, expected.north, 1e-6);
  EXPECT_NEAR(grid.east, expected.east, 1e-6);
  EXPECT_NEAR(grid.elev, expected.elev, 1e-6);
}

// The design-surface column gives the surface's elevation under each point, and nothing where the
// surface has none or when no surface was given.
TEST_F(Conversions, TheDesignSurfaceColumnGivesTheSurfaceElevationUnderEachPoint)
{
  m_format.AddNEZLineItem(party3_ItemSurfaceElevation,
                          ConversionItem(C3rdPartyFormat::kDelimited, ';', 2).data());
  auto* design = new CGeoTIN;
  // A sloping plane over the square from 0 to 100. At (10,20) it is 50 + 1 + 0.2 = 51.20 and at
  // (60,50) it is 50 + 6 + 0.5 = 56.50; both slopes count, so swapped coordinates would give other
  // values.
  surfacetest::RectangleTIN(*design, 0, 0, 100, 100,
                            [](double n, double e) { return 50.0 + 0.1 * n + 0.01 * e; });
  CGeoSurface surface(design, geosurf_TIN);
  CGeoSurfaceIterator under(&surface, 0.0, 0, 0.0, false, false);
  // The third vertex lies outside the design surface, where there is no elevation to write.
  const geo_nee vertices[] = {{10, 20, 1}, {60, 50, 2}, {500, 500, 3}};
  geotin_Error tinError = geotin_NoError;
  ASSERT_NE(m_tin.AddPoints(3, vertices, &tinError, 1), 0);
  const std::filesystem::path out = m_folder / "cut.txt";
  for (CGeoSurfaceIterator* given : {&under, static_cast<CGeoSurfaceIterator*>(nullptr)}) {
    m_sink.seen.clear();
    party3_Error err = party3_NoError;
    ASSERT_EQ(m_format.StartConversion(party3_TINToText, nullptr, nullptr, nullptr, out.wstring().c_str(), 0,
                                       &m_sink, &m_tin, given, err),
              1);
    RunToEnd();
    // Without an elevation the column is empty but its ';' stays, so a line keeps its number of
    // columns. The lines begin with a comma because the vertices have no names and no renumbering
    // rule is set.
    EXPECT_EQ(Contents(out),
              given ? ",10.000,20.000,1.000,51.20;\r\n,60.000,50.000,2.000,56.50;\r\n"
                      ",500.000,500.000,3.000,;\r\n"
                    : ",10.000,20.000,1.000,;\r\n,60.000,50.000,2.000,;\r\n,500.000,500.000,3.000,;\r\n");
  }
}

// An attribute column of the point file's export carries the point's extended code, formatted for
// export by the point's extended-code format: here its first code is a vertical distance.
TEST_F(Conversions, AttributeColumnsAreTheCodesFormattedByThePointsFormat)
{
  m_format.AddNEZLineItem(party3_ItemAttribute1, ConversionItem(C3rdPartyFormat::kDelimited, ';', 0).data());
  m_format.AddNEZLineItem(party3_ItemAttribute2, ConversionItem(C3rdPartyFormat::kDelimited, ';', 0).data());
  CQJ3File file;
  const std::uint16_t layer = file.CreateNewLayer(CString(L"Drill"), 6, nullptr, nullptr);
  CGeoPoint at(1.0, 2.0, 3.0);
  std::vector<CString> codes{L"1.23456", L"oak"};
  // The format has two parts, one for each of the codes, and is stored with the point. The export
  // has to find it there, as StartConversion is not given it.
  ASSERT_NE(file.AddPoint(L"D1", L"", at, layer, qjfile_PtGrid, 0, 6, L"%06 %01", &codes), 0);
  CString depth;
  // The expected text is made by the formatter itself. The test thus shows that the export applies
  // the formatting to the right code, not what the formatted text should look like.
  CQJ3File::FormatExtendedCodeForExport(L"%06 %01", L"1.23456", 0, depth);
  // If the formatter returned the code as it is, an export that skipped the formatting would pass
  // too; the case stops here then.
  ASSERT_NE(depth, CString(L"1.23456")) << "the format changes nothing: the case shows no formatting";
  const std::filesystem::path out = m_folder / "codes.txt";
  party3_Error err = party3_NoError;
  ASSERT_EQ(m_format.StartConversion(party3_PointFileToText, nullptr, nullptr, nullptr, out.wstring().c_str(), 0,
                                     &m_sink, &file, nullptr, err),
            1);
  RunToEnd();
  EXPECT_EQ(Contents(out), "D1,1.000,2.000,3.000," + std::string(CStringA(depth).GetString()) + ";oak;\r\n");
}
