// The Motion-JPEG reader: boundaries from the reply's type, parts with and without a length
// (and with a wrong one), every place a block may be cut giving the same frames, the bounds in
// bytes refusing a part without costing the next good one; and the JPEG decoder's refusals.
#include "platform/media/MjpegStream.h"
#include "platform/media/JpegDecode.h"
#include "platform/media/tests/support/MjpegPeer.h"
#include "testsupport/AddressSpaceLeft.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::media::MjpegLimits;
using platform::media::MjpegStream;

std::vector<std::string> Read(const std::string& boundary, const std::vector<std::string_view>& blocks,
                              MjpegLimits limits = {}, std::size_t* refused = nullptr)
{
  std::vector<std::string> frames;
  MjpegStream stream(
      boundary, [&](std::string_view frame) { frames.emplace_back(frame); }, limits);
  for (std::string_view block : blocks)
    stream.Feed(block);
  if (refused)
    *refused = stream.Refused();
  EXPECT_EQ(stream.Frames(), frames.size());
  return frames;
}

// The fuzz target's input for a stream: a block size byte, the reply's type line, the stream.
void LeaveSeed(const std::string& name, const std::string& stream, const std::string& boundary = "frame")
{
  testsupport::LeaveFuzzSeed("mjpeg", name,
                             std::string(1, '\x05') + "multipart/x-mixed-replace; boundary=" + boundary +
                                 "\n" + stream);
}

std::string Part(const std::string& body, bool withLength, const char* lineEnd = "\r\n")
{
  std::string part = std::string("--frame") + lineEnd + "Content-Type: image/jpeg" + lineEnd;
  if (withLength)
    part += "Content-Length: " + std::to_string(body.size()) + lineEnd;
  return part + lineEnd + body + lineEnd;
}

TEST(MjpegStream, BoundaryComesFromTheMultipartType)
{
  struct Case {
    const char* type;
    bool ok;
    const char* boundary;
  } cases[] = {
      {"multipart/x-mixed-replace; boundary=frame", true, "frame"},
      {"Multipart/X-Mixed-Replace;boundary=\"my frame\"", true, "my frame"},
      {"multipart/x-mixed-replace; charset=x; Boundary=--b1 ", true, "--b1"},
      {"multipart/x-mixed-replace", false, ""},
      {"multipart/x-mixed-replace; boundary=", false, ""},
      {"image/jpeg; boundary=frame", false, ""},
      {"text/html", false, ""},
  };
  for (const Case& c : cases) {
    std::string boundary;
    EXPECT_EQ(platform::media::BoundaryFromContentType(c.type, &boundary), c.ok) << c.type;
    if (c.ok) {
      EXPECT_EQ(boundary, c.boundary) << c.type;
    }
  }
  std::string boundary;
  EXPECT_FALSE(platform::media::BoundaryFromContentType(
      "multipart/x-mixed-replace; boundary=" + std::string(201, 'b'), &boundary));
}

// A stream holding every form a part takes: a preamble, parts with a length, parts without
// (delimited by the boundary), a length that is wrong both ways, bare line feeds, a body that
// holds the boundary's text in mid-line and a line that starts like the boundary but is longer.
std::string MixedStream(std::vector<std::string>* expected)
{
  const std::string a = "\xFF\xD8 first frame\r\n--frameless than a boundary\r\n \xFF\xD9";
  const std::string b = "\xFF\xD8 second, no length --frame in mid-line \xFF\xD9";
  const std::string c = "\xFF\xD8 third, bare line feeds \xFF\xD9";
  const std::string d = "\xFF\xD8 fourth, length too long \xFF\xD9";
  const std::string e = "\xFF\xD8 fifth, length too short \xFF\xD9";
  const std::string f = "\xFF\xD8 sixth \xFF\xD9";
  *expected = {a, b, c, d, e, f};
  std::string s = "preamble the reader skips\r\n";
  s += Part(a, true);
  s += Part(b, false);
  s += Part(c, false, "\n");
  s += "--frame\r\nContent-Length: " + std::to_string(d.size() + 40) + "\r\n\r\n" + d + "\r\n";
  s += "--frame\r\nContent-Length: 3\r\n\r\n" + e + "\r\n";
  s += "--frame  \r\nContent-Length: x12\r\n\r\n" + f + "\r\n";
  s += "--frame--\r\nepilogue\r\n";
  return s;
}

TEST(MjpegStream, EveryCutPlaceGivesTheSameFrames)
{
  std::vector<std::string> expected;
  const std::string stream = MixedStream(&expected);
  LeaveSeed("mixed.mjpeg", stream);
  const std::string pictures = Part(mediatest::SolidJpeg(8, 8, 1, 2, 3), true) +
                               Part(mediatest::SolidJpeg(16, 8, 200, 2, 3), false) + "--frame--\r\n";
  LeaveSeed("pictures.mjpeg", pictures);
  EXPECT_EQ(Read("frame", {stream}), expected) << "in one block";
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    const std::string_view all(stream);
    ASSERT_EQ(Read("frame", {all.substr(0, cut), all.substr(cut)}), expected) << "cut at " << cut;
  }
  for (std::size_t first = 1; first + 1 < stream.size(); first += 7) {
    const std::string_view all(stream);
    const std::size_t second = (first * 13) % (stream.size() - first) + first;
    ASSERT_EQ(Read("frame", {all.substr(0, first), all.substr(first, second - first), all.substr(second)}),
              expected)
        << "cuts at " << first << " and " << second;
  }
  std::vector<std::string_view> bytes;
  for (std::size_t i = 0; i < stream.size(); ++i)
    bytes.push_back(std::string_view(stream).substr(i, 1));
  EXPECT_EQ(Read("frame", bytes), expected) << "byte by byte";
}

TEST(MjpegStream, APictureWithItsLengthComesOutBeforeTheNextBoundary)
{
  // A camera sends the next boundary with the next frame only: a whole picture (ending FF D9)
  // of the announced length is given at once; a body that does not end so waits for the
  // boundary, which then decides where it ends.
  struct Case {
    const char* name;
    std::string body;
    std::size_t before;
  } cases[] = {
      {"ends as a picture ends", "\xFF\xD8 whole \xFF\xD9", 1},
      {"does not end as a picture", "\xFF\xD8 not ended", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> frames;
    MjpegStream stream("frame", [&](std::string_view f) { frames.emplace_back(f); });
    stream.Feed(Part(c.body, true));
    EXPECT_EQ(frames.size(), c.before) << c.name;
    stream.Feed("--frame\r\n");
    ASSERT_EQ(frames.size(), 1u) << c.name;
    EXPECT_EQ(frames[0], c.body) << c.name;
  }
  // A sender that writes the next boundary straight after the picture, without a line break.
  const std::string whole = "\xFF\xD8 whole \xFF\xD9";
  std::vector<std::string> frames;
  MjpegStream stream("frame", [&](std::string_view f) { frames.emplace_back(f); });
  const std::string tight = "--frame\r\nContent-Length: " + std::to_string(whole.size()) + "\r\n\r\n" + whole;
  stream.Feed(tight);
  stream.Feed(tight + "--frame\r\n");
  EXPECT_EQ(frames, (std::vector<std::string>{whole, whole}));
}

TEST(MjpegStream, ABoundaryWrittenWithItsDashesIsFoundBare)
{
  // The reply's type names "--cam" and the sender writes "--cam" lines, not "----cam".
  const std::string body = "\xFF\xD8 x \xFF\xD9";
  const std::string stream = "--cam\r\n\r\n" + body + "\r\n--cam\r\n\r\n" + body + "\r\n--cam\r\n";
  EXPECT_EQ(Read("--cam", {stream}), (std::vector<std::string>{body, body}));
}

TEST(MjpegStream, APartOverABoundIsRefusedAndTheNextGoodOneKept)
{
  MjpegLimits limits;
  limits.maxFrameBytes = 100;
  limits.maxHeaderBytes = 64;
  const std::string good = "\xFF\xD8 good \xFF\xD9";
  struct Case {
    const char* name;
    std::string bad;
  } cases[] = {
      {"body over the cap, with its length", Part(std::string(500, 'x'), true)},
      {"body over the cap, without a length", Part(std::string(500, 'x'), false)},
      {"a length over the cap on a short body", "--frame\r\nContent-Length: 99999\r\n\r\n" + good + "\r\n"},
      {"a header block over its bound",
       "--frame\r\nX-Pad: " + std::string(200, 'p') + "\r\n\r\n" + good + "\r\n"},
      {"an endless boundary line", "--frame" + std::string(200, ' ') + "\r\n\r\n" + good + "\r\n"},
      {"an empty part", "--frame\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    const std::string stream =
        Part(good, true) + c.bad + Part(good, false) + Part(good, true) + "--frame\r\n";
    LeaveSeed(std::string("bound-") + std::to_string(&c - cases) + ".mjpeg", stream);
    for (std::size_t block : {stream.size(), std::size_t{1}, std::size_t{7}}) {
      std::vector<std::string_view> blocks;
      for (std::size_t at = 0; at < stream.size(); at += block)
        blocks.push_back(std::string_view(stream).substr(at, block));
      std::size_t refused = 0;
      const auto frames = Read("frame", blocks, limits, &refused);
      // "a length over the cap on a short body" is read up to its boundary: its body is good.
      const std::size_t want = std::string(c.name).find("short body") != std::string::npos ? 4 : 3;
      EXPECT_EQ(frames.size(), want) << c.name << ", blocks of " << block;
      for (const std::string& f : frames)
        EXPECT_EQ(f, good) << c.name;
      EXPECT_EQ(refused, 4 - want) << c.name << ", blocks of " << block;
    }
  }
}

TEST(MjpegStream, ABoundaryAfterLongNoiseIsFoundWhereverTheBlocksEnd)
{
  // The reader keeps only a boundary's length of the noise it skips; the boundary line after it
  // is found whether it arrives whole or split across the trimmed end.
  const std::string frame = "\xFF\xD8 after \xFF\xD9";
  const std::string tail = "\r\n" + Part(frame, true) + "--frame\r\n";
  for (std::size_t split = 0; split <= 12; ++split) {
    std::vector<std::string> frames;
    MjpegStream stream("frame", [&](std::string_view f) { frames.emplace_back(f); });
    const std::string noise(4096, 'n');
    for (int i = 0; i < 256; ++i)
      stream.Feed(noise); // 1 MB that never names the boundary
    stream.Feed(std::string_view(tail).substr(0, split));
    stream.Feed(std::string_view(tail).substr(split));
    ASSERT_EQ(frames.size(), 1u) << "split at " << split;
    EXPECT_EQ(frames[0], frame);
  }
}

TEST(JpegDecode, DecodesTheColoursAndRefusesWhatIsNoWholePicture)
{
  const std::string jpeg = mediatest::SolidJpeg(40, 24, 200, 30, 90);
  platform::media::DecodedImage image;
  std::string error;
  ASSERT_TRUE(platform::media::DecodeJpeg(jpeg, &image, &error)) << error;
  EXPECT_EQ(image.width, 40);
  EXPECT_EQ(image.height, 24);
  ASSERT_EQ(image.pixels.size(), 40u * 24u);
  for (std::uint32_t p : {image.pixels.front(), image.pixels.back()}) {
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 6);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 30, 6);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 90, 6);
  }

  const std::string large = mediatest::SolidJpeg(256, 256, 10, 20, 30);
  std::string corrupt = jpeg;
  for (std::size_t i = 20; i < 40 && i < corrupt.size(); ++i)
    corrupt[i] = '\x00';
  struct Case {
    const char* name;
    std::string bytes;
    platform::media::JpegLimits limits;
  } cases[] = {
      {"empty", "", {}},
      {"no JPEG at all", "not a picture", {}},
      {"cut short", jpeg.substr(0, jpeg.size() / 2), {}},
      {"only the start marker", jpeg.substr(0, 2), {}},
      {"damaged header", corrupt, {}},
      {"over the size bound", jpeg, {32, std::size_t{1} << 20}},
      {"over the pixel bound", jpeg, {8192, 40 * 23}},
      {"tables whole, picture data cut short", large.substr(0, large.size() - 300) + "\xFF\xD9", {}},
  };
  for (const Case& c : cases) {
    platform::media::DecodedImage out;
    out.width = 7;
    std::string why;
    EXPECT_FALSE(platform::media::DecodeJpeg(c.bytes, &out, &why, c.limits)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_EQ(out.width, 7) << c.name << ": a refused picture leaves the image as it was";
  }
}

// The picture with the size its frame header (SOF0 or SOF2) declares replaced.
std::string WithDeclaredSize(std::string jpeg, unsigned width, unsigned height)
{
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

TEST(JpegDecode, APictureOverTheSizeBoundIsRefusedBeforeItsBuffersAreMade)
{
  // A few hundred bytes may declare 65000 x 65000 pixels. A progressive picture's decoder keeps
  // every coefficient of the picture, gigabytes for that size, and makes room for them when it
  // starts: the declared size is refused before that. The decoder runs in a child with 1 GB of
  // address space left, so room taken for such a picture shows as running out of memory.
  struct Case {
    const char* name;
    bool progressive;
    unsigned width, height;
  } cases[] = {
      {"progressive, 65000 x 65000", true, 65000, 65000},
      {"progressive, 65000 x 8000", true, 65000, 8000},
      {"one scan, 65000 x 65000", false, 65000, 65000},
  };
  for (const Case& c : cases) {
    const std::string jpeg =
        WithDeclaredSize(mediatest::SolidJpeg(8, 8, 1, 2, 3, c.progressive), c.width, c.height);
    const int code = testsupport::ExitCodeWithAddressSpaceLeft(1ull << 30, [&] {
      platform::media::DecodedImage image;
      std::string why;
      if (platform::media::DecodeJpeg(jpeg, &image, &why))
        return 2;
      return why == "picture size out of bounds" && image.pixels.empty() ? 0 : 3;
    });
    if (code == -1)
      GTEST_SKIP() << "the address space cannot be limited here";
    EXPECT_EQ(code, 0)
        << c.name
        << " (2: decoded; 3: refused for another reason, as running out of memory; over 256: a signal)";
  }
}

} // namespace
