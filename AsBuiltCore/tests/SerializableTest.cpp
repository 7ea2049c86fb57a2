/*
 * Checks the binary object format, the class registry and the JSON getters. A serialized object is
 * a header with tag, body size and class name, followed by the body, and CreateByName uses the
 * name to find a creator and the size to step over a body it cannot create. Most tests write an
 * object to bytes, alter a few of them at known positions and read the result back. Refusals are
 * checked by the exception and, where one is logged, by the exact message.
 */
#include "AsBuiltCore/Json.h"
#include "AsBuiltCore/SiteConfig.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/tests/support/Bytes.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"

#include <json/reader.h>
#include <json/value.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace asbuilt_core;
using asbuilt_test::Bytes;
using asbuilt_test::LogRecorder;
using asbuilt_test::Message;

namespace {

// An object of any class name with a body of given bytes.
class NamedObject : public Serializable {
public:
  // The name and body are free, so a test can write objects whose class has no creator or whose
  // name is too long.
  explicit NamedObject(std::string name = "NamedObject", Bytes body = {})
      : m_name(std::move(name)), m_body(std::move(body))
  {
  }
  const char* GetClassName() const override { return m_name.c_str(); }
  // Must equal the number of bytes Write puts out, because the size in the header is what a reader
  // skips for an unknown class.
  std::uint32_t GetSerializedSize() const override { return static_cast<std::uint32_t>(m_body.size()); }
  void Read(Stream& stream) override { stream.Read(m_body.data(), m_body.size()); }
  void Write(Stream& stream) const override { stream.Write(m_body.data(), m_body.size()); }

private:
  std::string m_name;
  Bytes m_body;
};

class NamedCreator : public DynamicCreator<Serializable> {
public:
  explicit NamedCreator(const char* name) : DynamicCreator(name) {}
  // The object takes the creator's name, so its GetClassName matches the name it was looked up by.
  Serializable* Create() const override { return new NamedObject(Name()); }
};

Bytes Concat(const Bytes& a, const Bytes& b)
{
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

} // namespace

TEST(Serializable, ObjectHeaderIsTagSizeAndName)
{
  SiteConfig config;
  Bytes bytes = asbuilt_test::WriteWhole(config);
  // The tag otag is a 32-bit number stored low byte first, hence gato. Then come the body size 20
  // in four bytes, the name length 10 in one byte and the name without a terminator: 19 bytes in
  // all.
  const Bytes header = {'g', 'a', 't', 'o', 20,  0,   0,   0,   10, 'S',
                        'i', 't', 'e', 'C', 'o', 'n', 'f', 'i', 'g'};
  ASSERT_EQ(bytes.size(), header.size() + 20);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  // The body opens with a version of 0, the tag of the extra block and that block's size of 0.
  // These 12 bytes leave 8 for the object's own data.
  const Bytes versionAndExtra = {0, 0, 0, 0, 'a', 'r', 't', 'x', 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(versionAndExtra.begin(), versionAndExtra.end(), bytes.begin() + header.size()));
}

TEST(Serializable, UnknownClassIsSkippedAndTheNextObjectRead)
{
  LogRecorder log({"AsBuiltCore.Serializable"});
  SiteConfig next;
  next.tileSideLength = 51.2;
  Bytes bytes = Concat(asbuilt_test::WriteWhole(NamedObject("NoSuchClass", Bytes(37, 0xEE))),
                       asbuilt_test::WriteWhole(next));
  serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
  // The unknown object gives null instead of throwing, and the stream must then stand exactly
  // after its 37 body bytes, or the next header would be read from the wrong place.
  EXPECT_EQ(Serializable::CreateByName(stream), nullptr);
  EXPECT_TRUE(log.Has("failed to create NoSuchClass", Poco::Message::PRIO_ERROR));
  EXPECT_TRUE(log.Has("failed to create object NoSuchClass", Poco::Message::PRIO_ERROR));
  auto object = Serializable::CreateByName(stream);
  auto* site = dynamic_cast<SiteConfig*>(object.get());
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->tileSideLength, 51.2);
  EXPECT_EQ(stream.readPos, stream.readEnd);
}

TEST(Serializable, UnknownClassWithBodyBeyondTheStreamThrows)
{
  Bytes bytes = asbuilt_test::WriteWhole(NamedObject("NoSuchClass", Bytes(37, 0xEE)));
  // The header still promises 37 bytes but 36 remain, so the skip itself fails and the read throws
  // instead of giving null.
  bytes.resize(bytes.size() - 1);
  EXPECT_THROW(asbuilt_test::ReadWhole(bytes), Stream::StreamException);
}

TEST(Serializable, ClassNamesUpTo255BytesAreWritten)
{
  Bytes bytes = asbuilt_test::WriteWhole(NamedObject(std::string(255, 'n')));
  // Tag, size and length byte take 9 bytes. The length sits at index 8 in a single byte, which is
  // why 255 is the longest name.
  ASSERT_EQ(bytes.size(), 9u + 255);
  EXPECT_EQ(bytes[8], 255);

  Bytes longer;
  {
    // Tag and size are already out when the length is refused, which leaves 8 bytes. The inner
    // braces end the stream's life before the vector is measured.
    StreamBufferWriteVector stream(longer);
    try {
      Serializable::WriteObjectHeader(NamedObject(std::string(256, 'n')), stream);
      FAIL() << "a 256-byte class name was written";
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), "dynamic class name length exceeded");
    }
  }
  EXPECT_EQ(longer.size(), 8u) << "nothing of the name is written";
}

TEST(Serializable, BadObjectTagShowsTheBytesAsTheyArrived)
{
  LogRecorder log({"AsBuiltCore.Serializable"});
  Bytes bytes = asbuilt_test::WriteWhole(SiteConfig());
  // This is the reverse of the stored order gato, so the tag no longer matches. The log gives the
  // found bytes in arrival order, which makes both names in the message look alike.
  bytes[0] = 'o', bytes[1] = 't', bytes[2] = 'a', bytes[3] = 'g';
  EXPECT_THROW(asbuilt_test::ReadWhole(bytes), std::exception);
  EXPECT_TRUE(log.Has("bad object tag. expected otag, found otag.", Poco::Message::PRIO_CRITICAL));
}

TEST(Serializable, VersionOtherThanZeroIsRefused)
{
  LogRecorder log({"AsBuiltCore.Serializable"});
  Bytes bytes = asbuilt_test::WriteWhole(SiteConfig());
  // Index 19 is the first byte after the 19-byte header, the low byte of the version.
  bytes[19] = 1;
  EXPECT_THROW(asbuilt_test::ReadWhole(bytes), std::exception);
  EXPECT_TRUE(log.Has("version mismatch reading object SiteConfig, read 1, expected 0",
                      Poco::Message::PRIO_CRITICAL));
}

TEST(Serializable, ExtraBlockIsSkippedWholeAndItsTagChecked)
{
  SiteConfig config;
  config.tileSideLength = 3.25;
  Bytes body = asbuilt_test::WriteBody(config);
  // An extra block of 5 bytes that look like anything.
  Bytes extended(body.begin(), body.begin() + 8);
  asbuilt_test::PutU32(extended, 5);
  for (unsigned char c : {'o', 't', 'a', 'g', '\0'})
    extended.push_back(c);
  extended.insert(extended.end(), body.begin() + 12, body.end());
  SiteConfig read;
  serial::StreamBufferReadMemory<unsigned char> stream(extended.data(), extended.data() + extended.size());
  read.Read(stream);
  EXPECT_EQ(read.tileSideLength, 3.25);

  LogRecorder log({"AsBuiltCore.Serializable"});
  // The tag is stored low byte first, so changing its first character from a to X turns the last
  // two hex digits from 61 into 58.
  body[4] = 'X';
  serial::StreamBufferReadMemory<unsigned char> bad(body.data(), body.data() + body.size());
  EXPECT_THROW(SiteConfig().Read(bad), std::exception);
  EXPECT_TRUE(log.Has("bad block FOURCC, expect 78747261, read 78747258", Poco::Message::PRIO_CRITICAL));
}

TEST(Serializable, RegistryKeepsTheFirstCreatorOfAName)
{
  // The registry is the process's and keeps its creators: each run of this test (--gtest_repeat)
  // registers a name of its own, and its creators and name live as long as the registry.
  static std::deque<std::string> names;
  // A deque keeps its elements in place when more are added at the end, so the references and the
  // c_str pointers taken from them stay valid over repeated runs.
  static std::deque<NamedCreator> creators;
  // The count of names so far makes the name unique: RegistryTwin0x on the first run,
  // RegistryTwin1x on the second.
  const std::string& name = names.emplace_back("RegistryTwin" + std::to_string(names.size()) + "x");
  NamedCreator& first = creators.emplace_back(name.c_str());
  NamedCreator& second = creators.emplace_back(name.c_str());
  EXPECT_TRUE(DynamicCreator<Serializable>::Register(first));
  EXPECT_FALSE(DynamicCreator<Serializable>::Register(second));
  auto object = DynamicCreator<Serializable>::CreateObject(name);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetClassName(), name);
  // Lookup compares the whole name. A prefix does not match, nor does the name with a zero byte
  // added, which a comparison as C strings would take for equal.
  EXPECT_EQ(DynamicCreator<Serializable>::CreateObject(name.substr(0, name.size() - 1)), nullptr);
  EXPECT_EQ(DynamicCreator<Serializable>::CreateObject(name + std::string(1, '\0')), nullptr);
}

TEST(Serializable, FinalizeRefusesALiveObject)
{
  auto* object = new SiteConfig;
  object->refCount = 1;
  try {
    // The count is checked before the object is given up, so after the exception it still exists
    // and its count can be set to 0. The second Finalize then disposes of it, and the test needs
    // no delete.
    RefCount::Finalize(object);
    FAIL();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "ref count non-zero on finalize");
  }
  object->refCount = 0;
  RefCount::Finalize(object);
}

namespace {

// A parse error is reported with the parser's own text but does not stop the test, and whatever
// value was built is returned.
Json::Value Parse(const std::string& text)
{
  Json::CharReaderBuilder builder;
  Json::Value value;
  std::string errors;
  std::istringstream in(text);
  EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
  return value;
}

} // namespace

TEST(JsonGetters, TypedMembersAndTheirMessages)
{
  Json::Value value = Parse(R"({"o": {"a": 1}, "s": "text", "n": 2, "u": 3000000000, "r": 0.5, "z": null,
                               "clamp": true, "functionFourCC": "hght"})");
  EXPECT_EQ(JsonGetObject(value, "o")["a"].asInt(), 1);
  EXPECT_EQ(JsonGetString(value, "s"), "text");
  // Whole numbers count as real, including 3000000000, which is beyond a signed 32-bit integer.
  // Null and strings are refused, not converted.
  EXPECT_EQ(JsonGetReal(value, "n"), 2.0);
  EXPECT_EQ(JsonGetReal(value, "u"), 3000000000.0);
  EXPECT_EQ(JsonGetReal(value, "r"), 0.5);
  EXPECT_TRUE(JsonGetClamp(value));
  // The first character ends up in the highest byte: h, g, h, t are 68, 67, 68, 74 in hex.
  EXPECT_EQ(JsonGetFunctionFourCC(value), 0x68676874u);

  EXPECT_EQ(Message([&] { JsonGetObject(value, "z"); }),
            "Json parse error: Expected value as type object for key: z");
  EXPECT_EQ(Message([&] { JsonGetString(value, "n"); }),
            "Json parse error: Expected value as type string for key: n");
  EXPECT_EQ(Message([&] { JsonGetReal(value, "z"); }),
            "Json parse error: Expected value as type real for key: z");
  EXPECT_EQ(Message([&] { JsonGetReal(value, "s"); }),
            "Json parse error: Expected value as type real for key: s");
  // A missing clamp gives the same message as one of the wrong type, so it has no default.
  EXPECT_EQ(Message([] { JsonGetClamp(Json::Value(Json::objectValue)); }),
            "Json parse error: Expected value as type boolean for key: clamp");
}

TEST(JsonGetters, StringOrGivesTheDefaultForMissingAndNull)
{
  Json::Value value = Parse(R"({"z": null, "n": 4, "s": "x"})");
  // Looking up a missing key in a non-const value inserts it as null, so missing and null take the
  // same path to the default. A caller's object can therefore gain members from this call.
  EXPECT_EQ(JsonGetStringOr(value, "missing", "dflt"), "dflt");
  EXPECT_TRUE(value.isMember("missing")) << "the non-const lookup adds the member";
  EXPECT_EQ(JsonGetStringOr(value, "z", "dflt"), "dflt");
  EXPECT_EQ(JsonGetStringOr(value, "s", "dflt"), "x");
  // The default does not cover a wrong type: a number is an error.
  EXPECT_EQ(Message([&] { JsonGetStringOr(value, "n", "dflt"); }),
            "Json parse error: Expected value as type string for key: n");
}

TEST(JsonGetters, FunctionFourCCNeedsFourCharacters)
{
  EXPECT_EQ(Message([] { JsonGetFunctionFourCC(Parse(R"({"functionFourCC": "hgt"})")); }),
            "Json parse error: Expected string with four characters for key: functionFourCC");
  // The type is checked before the length, so a number gets the message about strings and not the
  // one about four characters.
  EXPECT_EQ(Message([] { JsonGetFunctionFourCC(Parse(R"({"functionFourCC": 5})")); }),
            "Json parse error: Expected value as type string for key: functionFourCC");
}
