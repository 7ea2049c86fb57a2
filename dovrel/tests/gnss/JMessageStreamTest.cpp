#include "dovrel/gnss/JMessageStream.h"

#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

const std::uint8_t* U8(const Bytes& b)
{
  return reinterpret_cast<const std::uint8_t*>(b.data());
}

std::string Header(const std::string& id, std::size_t length)
{
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03X", static_cast<unsigned>(length));
  return id + digits;
}

// A binary message: header, payload and the checksum byte.
Bytes Binary(const std::string& id, const Bytes& payload)
{
  Bytes m = Header(id, payload.size() + 1) + payload;
  m.push_back(static_cast<char>(gps_JCheckSum(U8(m), m.size())));
  return m;
}

// A text message (an answer).
Bytes Text(const std::string& id, const std::string& text)
{
  return Header(id, text.size()) + text;
}

void LeaveSeed(const Bytes& stream)
{
  static int seeds = 0;
  testsupport::LeaveFuzzSeed("jmessagestream", "stream" + std::to_string(seeds++), stream);
}

// A transport that hands out scripted pieces: each read returns at most the rest of the current
// piece; when the script is done it times out, or fails when asked to.
struct ScriptedTransport {
  std::vector<Bytes> pieces;
  bool failAtEnd = false;
  std::size_t piece = 0, at = 0;
  int reads = 0;

  int Read(std::uint8_t* into, int count)
  {
    ++reads;
    while (piece < pieces.size() && at == pieces[piece].size()) {
      ++piece;
      at = 0;
    }
    if (piece == pieces.size())
      return failAtEnd ? -1 : 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), pieces[piece].size() - at);
    std::copy_n(pieces[piece].data() + at, n, into);
    at += n;
    return static_cast<int>(n);
  }
};

// Frames every message of a transport until it times out or fails; each result as text. With a
// sentence limit each sentence after its '$' is read to its line feed (at most that many bytes).
std::vector<std::string> FrameAll(ScriptedTransport& t, std::size_t sentenceLimit = 0)
{
  CJMessageFramer framer([&t](std::uint8_t* into, int count) { return t.Read(into, count); });
  std::vector<std::string> out;
  std::vector<char> sentence(sentenceLimit + 1);
  for (;;) {
    const CJMessageFramer::Result r = framer.ReadNext();
    if (r == CJMessageFramer::Result::Message) {
      const JGPSMessage m = framer.Message();
      out.push_back(std::string(m.Id, 2) + (m.Complete ? "" : " partial") + (m.ChecksumGood ? " good" : ""));
    } else if (r == CJMessageFramer::Result::Nmea && sentenceLimit == 0) {
      out.push_back("$");
    } else if (r == CJMessageFramer::Result::Nmea) {
      int lastRead = 0;
      const bool whole = framer.ReadSentence(sentence.data(), sentenceLimit, lastRead);
      out.push_back("$" + std::string(sentence.data()) + (whole ? "" : " cut"));
      if (lastRead < 0)
        out.push_back("failed");
    } else {
      out.push_back(r == CJMessageFramer::Result::TimedOut ? "timeout" : "failed");
      return out;
    }
  }
}

std::vector<Bytes> SplitEvery(const Bytes& stream, std::size_t size)
{
  std::vector<Bytes> pieces;
  for (std::size_t i = 0; i < stream.size(); i += size)
    pieces.push_back(stream.substr(i, size));
  return pieces;
}

} // namespace

TEST(JMessageStream, ChecksumFollowsRotateAndXorRule)
{
  EXPECT_EQ(gps_JCheckSum(nullptr, 0), 0);
  EXPECT_EQ(gps_JCheckSum(reinterpret_cast<const std::uint8_t*>("abc"), 3), 0xF3);
  EXPECT_EQ(gps_JCheckSum(reinterpret_cast<const std::uint8_t*>("\x01"), 1), 0x04);
  EXPECT_EQ(gps_JCheckSum(reinterpret_cast<const std::uint8_t*>("\xC0"), 1), 0x03); // rotation wraps
}

TEST(JMessageStream, GoldenTimeMessageIsAcceptedByteForByte)
{
  // Time of week 345600000 ms, week 1015, checksum 0x87 worked out by hand from the rule.
  const std::uint8_t golden[] = {'G', 'T', '0', '0', '7', 0x00, 0x70, 0x99, 0x14, 0xF7, 0x03, 0x87};
  const JGPSMessage m = ParseJGPSMessage(golden, sizeof golden, 7);
  EXPECT_EQ(m.Type, JGPS_GPSTime);
  EXPECT_TRUE(m.Complete);
  EXPECT_TRUE(m.ChecksumGood);
  EXPECT_EQ(m.Computed, 0x87);
  EXPECT_EQ(Binary("GT", Bytes("\x00\x70\x99\x14\xF7\x03", 6)), Bytes(reinterpret_cast<const char*>(golden), 12));
  LeaveSeed(Bytes(reinterpret_cast<const char*>(golden), sizeof golden));
}

TEST(JMessageStream, IdentifierCharacters)
{
  const struct {
    char c;
    bool inRange, hex;
  } cases[] = {{'A', true, true},  {'Z', true, false}, {'a', true, true},  {'z', true, false},
               {'>', true, false}, {'~', true, false}, {'|', false, false}, {'$', false, false},
               {'\r', false, false}, {'\n', false, false}, {'0', false, true}, {'f', true, true},
               {'G', true, false}, {'%', false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ResponseCharacterInRange(static_cast<std::uint8_t>(c.c)), c.inRange) << c.c;
    EXPECT_EQ(ResponseCharacterIsHex(static_cast<std::uint8_t>(c.c)), c.hex) << c.c;
  }
}

TEST(JMessageStream, IdentifierTableFixesTheIndex)
{
  for (int i = 0; i < JGPS_UnknownResponse; ++i) {
    const std::string_view id = JGPSMessageId(i);
    ASSERT_EQ(id.size(), 2u) << i;
    EXPECT_EQ(JGPSMessageIndex(id[0], id[1]), i) << id;
  }
  const struct {
    const char* id;
    int index;
  } cases[] = {{"RE", 0}, {"ER", 1},  {"PG", 2},  {"GT", 12}, {"~~", 13}, {"||", 14}, {">>", 17}, {"DL", 22},
               {"DN", 23}, {"Dn", 24}, {"XS", 33}, {"LC", 34}, {"re", 35}, {"XX", 35}, {"dn", 35}};
  for (const auto& c : cases)
    EXPECT_EQ(JGPSMessageIndex(c.id[0], c.id[1]), c.index) << c.id;
  EXPECT_EQ(JGPSMessageId(JGPS_UnknownResponse), "");
}

TEST(JMessageStream, CommandTagIsReadFromAnswers)
{
  const struct {
    std::string body;
    int id;
    std::string text;
  } cases[] = {
    {"%1A3%OK", 0x1A3, "OK"},
    {"%007%", 0x007, ""},
    {"%00f%x", 0x00F, "x"},
    {"plain answer", -1, "plain answer"},
    {"X12Y rest", -1, "X12Y rest"}, // only a percent sign starts a tag
    {"%1G3%", -1, "%1G3%"},
    {"%12%", -1, "%12%"},
  };
  for (const auto& c : cases) {
    const Bytes m = Text("RE", c.body);
    const JGPSMessage parsed = ParseJGPSMessage(U8(m), m.size(), c.body.size());
    EXPECT_EQ(parsed.Type, JGPS_ResponseRE);
    EXPECT_EQ(parsed.ResponseID, c.id) << c.body;
    EXPECT_EQ(parsed.Text, c.text) << c.body;
    LeaveSeed(m);
  }
}

TEST(JMessageStream, BinaryChecksumRejects)
{
  Bytes good = Binary("PG", Bytes(28, '\x11'));
  EXPECT_TRUE(ParseJGPSMessage(U8(good), good.size(), 29).ChecksumGood);

  Bytes flipped = good;
  flipped[10] ^= 0x01;
  EXPECT_FALSE(ParseJGPSMessage(U8(flipped), flipped.size(), 29).ChecksumGood);

  // Fewer bytes than the header says: the checksum is not even computed over missing bytes.
  const JGPSMessage shortBody = ParseJGPSMessage(U8(good), good.size() - 3, 29);
  EXPECT_FALSE(shortBody.Complete);
  EXPECT_FALSE(shortBody.ChecksumGood);
  EXPECT_EQ(shortBody.Received, 26u);
  EXPECT_EQ(shortBody.Text.size(), 26u);

  // An empty binary body has no checksum byte.
  const Bytes empty = Header("GT", 0);
  EXPECT_FALSE(ParseJGPSMessage(U8(empty), empty.size(), 0).ChecksumGood);

  // A header alone, or less.
  EXPECT_FALSE(ParseJGPSMessage(U8(good), 3, 29).Complete);
  EXPECT_EQ(ParseJGPSMessage(U8(good), 1, 29).Type, JGPS_UnknownResponse);
}

TEST(JMessageStream, DataLinkTextChecksum)
{
  const std::string text = "DLINK,1,{A,C,0000,001,0000,0000,100.0}";
  Bytes m = Header("DL", text.size() + 2) + text;
  char digits[4];
  std::snprintf(digits, sizeof digits, "%02X", gps_JCheckSum(U8(m), m.size()));
  m += digits;
  EXPECT_TRUE(JGPSTextChecksumGood(ParseJGPSMessage(U8(m), m.size(), text.size() + 2)));
  LeaveSeed(m);

  Bytes bad = m;
  bad[12] = 'X';
  EXPECT_FALSE(JGPSTextChecksumGood(ParseJGPSMessage(U8(bad), bad.size(), text.size() + 2)));
  Bytes lower = m;
  lower[lower.size() - 1] = static_cast<char>(std::tolower(lower.back()));
  if (lower != m) {
    EXPECT_FALSE(JGPSTextChecksumGood(ParseJGPSMessage(U8(lower), lower.size(), text.size() + 2)));
  }
  EXPECT_FALSE(JGPSTextChecksumGood(ParseJGPSMessage(U8(m), m.size() - 1, text.size() + 2)));
}

TEST(JMessageStream, FramingCases)
{
  const Bytes pg = Binary("PG", Bytes(28, '\x22'));
  const Bytes gt = Binary("GT", Bytes("\x10\x27\x00\x00\xF7\x03", 6));
  const Bytes re = Text("RE", "%0A1%ok\r\n");
  const struct {
    const char* name;
    std::vector<Bytes> pieces;
    std::vector<std::string> expected;
  } cases[] = {
    {"whole", {pg + gt + re}, {"PG good", "GT good", "RE", "timeout"}},
    {"three bytes a read", SplitEvery(pg + gt, 3), {"PG good", "GT good", "timeout"}},
    {"split in the header", {pg.substr(0, 3), pg.substr(3) + gt}, {"PG good", "GT good", "timeout"}},
    {"garbage between", {"\r\n\x01\xFF" + pg + "\x80 12|" + gt}, {"PG good", "GT good", "timeout"}},
    // "ZP" looks like an identifier, 'G' is no length digit: all three are dropped with their message.
    {"garbage starting an identifier", {"Z" + pg + "\r\n" + gt}, {"GT good", "timeout"}},
    {"lower-case digit dropped", {"PG01d" + gt}, {"GT good", "timeout"}},
    {"G digit dropped", {"PG0G1" + gt}, {"GT good", "timeout"}},
    {"NMEA handed on", {"$\r\n" + gt}, {"$", "GT good", "timeout"}},
    {"unknown identifier framed", {Binary("QQ", "abc") + gt}, {"QQ good", "GT good", "timeout"}},
    {"bad checksum framed, rejected", {pg.substr(0, pg.size() - 1) + Bytes(1, '\0') + gt}, {"PG", "GT good", "timeout"}},
    {"failure mid body", {pg.substr(0, 12)}, {"PG partial", "failed"}},
  };
  for (const auto& c : cases) {
    ScriptedTransport t{c.pieces};
    t.failAtEnd = std::string(c.name) == "failure mid body";
    EXPECT_EQ(FrameAll(t), c.expected) << c.name;
    Bytes all;
    for (const Bytes& p : c.pieces)
      all += p;
    LeaveSeed(all);
  }
}

TEST(JMessageStream, FramingTakesTheLongestLength)
{
  const Bytes body(JGPS_MaxBodyLength - 1, 'b');
  const Bytes big = Binary("SI", body);
  ASSERT_EQ(big.substr(0, 5), "SIFFF");
  ScriptedTransport t{{big}};
  EXPECT_EQ(FrameAll(t), (std::vector<std::string>{"SI good", "timeout"}));
}

TEST(JMessageStream, BodyInMoreThanTwentyPiecesIsParsedAsFarAsItCame)
{
  const Bytes pg = Binary("PG", Bytes(28, '\x33'));
  std::vector<Bytes> pieces = {pg.substr(0, 5)};
  for (char c : pg.substr(5))
    pieces.push_back(Bytes(1, c));
  ScriptedTransport t{pieces};
  CJMessageFramer framer([&t](std::uint8_t* into, int count) { return t.Read(into, count); });
  ASSERT_EQ(framer.ReadNext(), CJMessageFramer::Result::Message);
  const JGPSMessage m = framer.Message();
  EXPECT_EQ(m.Received, static_cast<std::size_t>(CJMessageFramer::MaxBodyReads));
  EXPECT_FALSE(m.ChecksumGood);
}

TEST(JMessageStream, QuietBodyReadsCountTowardsTheLimit)
{
  // The body never comes: the framer gives up after its reads instead of waiting for ever. The
  // header came in one block read.
  ScriptedTransport t{{Header("PG", 29)}};
  CJMessageFramer framer([&t](std::uint8_t* into, int count) { return t.Read(into, count); });
  ASSERT_EQ(framer.ReadNext(), CJMessageFramer::Result::Message);
  EXPECT_EQ(framer.Message().Received, 0u);
  EXPECT_EQ(t.reads, 1 + CJMessageFramer::MaxBodyReads);
}

TEST(JMessageStream, ClosingStopsTheFramer)
{
  ScriptedTransport t{{Binary("GT", Bytes(6, '\0'))}};
  bool closing = true;
  CJMessageFramer framer([&t](std::uint8_t* into, int count) { return t.Read(into, count); },
                         [&closing] { return closing; });
  EXPECT_EQ(framer.ReadNext(), CJMessageFramer::Result::Closing);
  closing = false;
  EXPECT_EQ(framer.ReadNext(), CJMessageFramer::Result::Message);
}

TEST(JMessageStream, WrappedDataHandsOnThePortAndItsData)
{
  const Bytes body = "B" + Bytes("payload") + "1234";
  const Bytes m = Text(">>", body);
  JGPSWrappedData w;
  ASSERT_TRUE(GetJGPSWrappedData(ParseJGPSMessage(U8(m), m.size(), body.size()), w));
  EXPECT_EQ(w.Port, 'B');
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(w.Data), w.Count), "payload");
  EXPECT_EQ(w.Capacity, 1025u);

  const Bytes tagged = Text(">>", "%012%abc");
  ASSERT_TRUE(GetJGPSWrappedData(ParseJGPSMessage(U8(tagged), tagged.size(), 8), w));
  EXPECT_EQ(w.Capacity, 1020u);
  EXPECT_EQ(w.Count, 3u);

  // A body shorter than the header claims: the count stays within the bytes that arrived.
  const Bytes cut = Header(">>", 200) + "Cxyz";
  ASSERT_TRUE(GetJGPSWrappedData(ParseJGPSMessage(U8(cut), cut.size(), 200), w));
  EXPECT_EQ(w.Count, 3u);
  // Too short to carry anything.
  const Bytes tiny = Text(">>", "A");
  ASSERT_TRUE(GetJGPSWrappedData(ParseJGPSMessage(U8(tiny), tiny.size(), 1), w));
  EXPECT_EQ(w.Count, 0u);
  EXPECT_FALSE(GetJGPSWrappedData(ParseJGPSMessage(U8(tiny), 5, 1), w));
  LeaveSeed(m + tagged + cut);
}

namespace {

struct Collected {
  std::vector<std::string> messages;
  CJReassemblyBuffer::ParseFunction Parse()
  {
    return [this](const std::uint8_t* message, std::size_t length) {
      const JGPSMessage m = ParseJGPSMessage(message, length + JGPS_HeaderLength, length);
      messages.push_back(std::string(m.Id, 2) + (m.ChecksumGood ? " good" : "") + " " + std::to_string(length));
    };
  }
};

} // namespace

TEST(JMessageStream, ReassemblyCases)
{
  const Bytes pg = Binary("PG", Bytes(28, '\x44'));
  const Bytes gt = Binary("GT", Bytes(6, '\x01'));
  Bytes lowerPg = pg;
  lowerPg[2] = '0';
  lowerPg[3] = '1';
  lowerPg[4] = 'd'; // the same length in lower-case digits
  lowerPg.back() = static_cast<char>(gps_JCheckSum(U8(lowerPg), lowerPg.size() - 1));
  const struct {
    const char* name;
    std::vector<Bytes> pieces;
    std::vector<std::string> expected;
    std::size_t left;
  } cases[] = {
    {"one piece", {pg}, {"PG good 29"}, 0},
    {"two in one piece", {pg + gt}, {"PG good 29", "GT good 7"}, 0},
    {"split across pieces", SplitEvery(pg + gt, 4), {"PG good 29", "GT good 7"}, 0},
    {"garbage first", {"\r\n12" + pg}, {"PG good 29"}, 0},
    {"unknown identifier skipped", {"QQ003xyz" + gt}, {"GT good 7"}, 0},
    {"lower-case digits accepted", {lowerPg}, {"PG good 29"}, 0},
    {"waits for the rest", {pg.substr(0, 20)}, {}, 20},
    // A length that can never fit is taken for noise, so later messages still come through.
    {"length beyond the buffer", {"PGFFF" + gt}, {"GT good 7"}, 0},
  };
  for (const auto& c : cases) {
    CJReassemblyBuffer buffer;
    Collected got;
    for (const Bytes& p : c.pieces)
      EXPECT_TRUE(buffer.Append(U8(p), p.size(), got.Parse())) << c.name;
    EXPECT_EQ(got.messages, c.expected) << c.name;
    EXPECT_EQ(buffer.Size(), c.left) << c.name;
  }
}

TEST(JMessageStream, ReassemblyDropsAPieceThatWouldOverflow)
{
  CJReassemblyBuffer buffer;
  Collected got;
  // A header claiming 4000 bytes holds its place while the rest comes.
  const Bytes head = Header("SI", 4000) + Bytes(3000, 'x');
  ASSERT_TRUE(buffer.Append(U8(head), head.size(), got.Parse()));
  const Bytes more(1100, 'y');
  EXPECT_FALSE(buffer.Append(U8(more), more.size(), got.Parse()));
  EXPECT_EQ(buffer.Size(), head.size());
  const Bytes rest(1000, 'z');
  EXPECT_TRUE(buffer.Append(U8(rest), rest.size(), got.Parse()));
  EXPECT_EQ(got.messages, (std::vector<std::string>{"SI 4000"}));
  EXPECT_EQ(buffer.Size(), 0u);
}

TEST(JMessageStream, MessagesAndSentencesFrameAlikeInBlocksOfAnySize)
{
  const Bytes stream = Binary("GT", Bytes(6, '\1')) + "$PQelvR,VHD,1.50*3A\r\n" + Binary("PG", Bytes(28, '\x33')) +
                       Text("RE", "%1A3%OK") + "--$GPGGA,2\r\n" + Binary("DP", Bytes(12, '\2'));
  const std::vector<std::string> expected = {"GT good", "$PQelvR,VHD,1.50*3A\r", "PG good", "RE",
                                             "$GPGGA,2\r", "DP good", "timeout"};
  // Pieces of two bytes bring the longest body in 15 reads, within the framer's 20.
  for (std::size_t size : {std::size_t{2}, std::size_t{7}, std::size_t{64}, stream.size()}) {
    ScriptedTransport t{SplitEvery(stream, size)};
    EXPECT_EQ(FrameAll(t, 80), expected) << "pieces of " << size;
    // Each read takes a whole piece: the stream takes one read a piece and the closing time-out.
    EXPECT_EQ(t.reads, static_cast<int>((stream.size() + size - 1) / size) + 1) << "pieces of " << size;
  }
  LeaveSeed(stream);
}

TEST(JMessageStream, BufferedBytesAreFramedBeforeAFailureIsReported)
{
  // One read brings two messages and a sentence; the link fails behind them.
  ScriptedTransport t{{Binary("GT", Bytes(6, '\0')) + "$A,1\n" + Binary("PG", Bytes(28, '\x33'))}, true};
  EXPECT_EQ(FrameAll(t, 80), (std::vector<std::string>{"GT good", "$A,1", "PG good", "failed"}));
  // A sentence the failure cut is handed on as far as it came, and the failure with it.
  ScriptedTransport cut{{"$GPGGA,12"}, true};
  EXPECT_EQ(FrameAll(cut, 80), (std::vector<std::string>{"$GPGGA,12 cut", "failed", "failed"}));
}

TEST(JMessageStream, ASentenceCutAtItsLimitLeavesTheRestToTheFraming)
{
  // The rest of a sentence longer than the limit stays in the buffer and is framed as the
  // stream goes on: the message behind it is not lost.
  ScriptedTransport t{{"$0123456789\r\n" + Binary("GT", Bytes(6, '\0'))}};
  EXPECT_EQ(FrameAll(t, 4), (std::vector<std::string>{"$0123", "GT good", "timeout"}));
}
