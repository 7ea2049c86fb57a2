// Connection and authentication messages in golden bytes, and the text rules they follow.
#include "vesk/protocol/ConnectionItems.h"

#include "vesk/data/VeskGuid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qelv_vesk;

namespace {

// Pins the byte layout of the protocol work items by setting fields and comparing the whole
// payload, or by attaching received bytes and reading the fields back. Payload copies an item's
// current bytes, while Text and Cat build the expected ones from literals. Multi-byte numbers are
// big-endian, and the length bytes for texts count the closing NUL. The tests share no state,
// since they build their items locally. Within a test the order of setter calls matters, because a
// later call resizes a text and shifts what follows it.
std::vector<std::uint8_t> Payload(const CProtoWorkItem& item)
{
  // An item without a payload gives a null pointer and length 0; null plus zero is valid C++, so
  // the result is an empty vector.
  return std::vector<std::uint8_t>(item.GetData(), item.GetData() + item.GetLength());
}

std::vector<std::uint8_t> Text(const char* s, bool withNul = true)
{
  std::vector<std::uint8_t> v(s, s + std::char_traits<char>::length(s));
  if (withNul)
    v.push_back(0);
  return v;
}

// Later parts follow directly with no padding, so a part of {0} stands for an empty text, which is
// its NUL alone.
std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
  std::vector<std::uint8_t> all;
  for (const auto& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

} // namespace

TEST(ConnectRequest, Version13FormInGoldenBytes)
{
  CWIConnectRequest r(13);
  r.SetConnectWord();
  r.SetClientKind("Office");
  r.SetClientName("Station");
  EXPECT_EQ(r.GetType(), 107);
  EXPECT_EQ(r.GetLength(), 23);
  // The header is the connect word, three text lengths and the version: 7 bytes. "Office" takes 7,
  // "Station" 8 and the unset unique id 1, which makes 23.
  EXPECT_EQ(Payload(r), Cat({{0x00, 0x01, 7, 8, 1, 0x00, 0x0D}, Text("Office"), Text("Station"), {0}}));
  EXPECT_EQ(r.GetProtocolVersion(), 13);
  EXPECT_STREQ(r.GetClientKind(), "Office");
  EXPECT_STREQ(r.GetClientName(), "Station");
  EXPECT_STREQ(r.GetUniqueId(), "");
}

TEST(ConnectRequest, BelowVersion13HasTypeOneAndNoVersionField)
{
  CWIConnectRequest r(12);
  r.SetConnectWord();
  r.SetClientKind("Office");
  r.SetClientName("Station");
  EXPECT_EQ(r.GetType(), 1);
  EXPECT_EQ(r.GetLength(), 21);
  EXPECT_EQ(Payload(r), Cat({{0x00, 0x01, 7, 8, 1}, Text("Office"), Text("Station"), {0}}));
  // This form has nowhere to carry a version, so the getter answers 0 and not the 12 given to the
  // constructor.
  EXPECT_EQ(r.GetProtocolVersion(), 0);
  CWIConnectRequest fresh(0);
  // An unset text still has length 1 and a NUL: five header bytes and three NULs.
  EXPECT_EQ(Payload(fresh), (std::vector<std::uint8_t>{0, 0, 1, 1, 1, 0, 0, 0}));
}

TEST(ConnectRequest, LongTextsAreCutTo32BytesAndANul)
{
  CWIConnectRequest r(13);
  const std::string name(40, 'N');
  r.SetClientName(name.c_str());
  EXPECT_EQ(r.GetData()[3], 33);
  // Header 7, empty kind 1, cut name 33 and empty unique id 1 make 42 bytes; the name's NUL is at
  // offset 40.
  EXPECT_EQ(r.GetLength(), 7 + 1 + 33 + 1);
  EXPECT_EQ(std::string(r.GetClientName()), std::string(32, 'N'));
  EXPECT_EQ(r.GetData()[7 + 1 + 32], 0);
  // A cut counts bytes: a two-byte character may be split at the end.
  std::string accents;
  for (int i = 0; i < 20; ++i)
    accents += "\xC3\xA9";
  r.SetUniqueId(accents.c_str());
  // Twenty two-byte characters are 40 bytes, of which the first 32, here 16 characters, are kept.
  EXPECT_EQ(std::string(r.GetUniqueId()), accents.substr(0, 32));
}

TEST(ConnectRequest, SettingAnEarlierTextMovesTheLaterOnes)
{
  CWIConnectRequest r(13);
  r.SetClientName("name");
  r.SetUniqueId("unique-id");
  r.SetClientKind("a-longer-kind");
  EXPECT_EQ(Payload(r),
            Cat({{0, 0, 14, 5, 10, 0, 13}, Text("a-longer-kind"), Text("name"), Text("unique-id")}));
  r.SetClientKind("k");
  // Shortening the kind from 14 bytes to 2 pulls the name and unique id forward by 12, and their
  // own length bytes stay 5 and 10.
  EXPECT_EQ(Payload(r), Cat({{0, 0, 2, 5, 10, 0, 13}, Text("k"), Text("name"), Text("unique-id")}));
  EXPECT_STREQ(r.GetUniqueId(), "unique-id");
  r.SetClientName(nullptr);
  // A null text is stored like an empty one, with length 1 and a NUL.
  EXPECT_EQ(Payload(r), Cat({{0, 0, 2, 1, 10, 0, 13}, Text("k"), {0}, Text("unique-id")}));
  // No stale bytes are left behind the shortened payload.
  EXPECT_EQ(r.GetData()[r.GetLength()], 0);
  // Before the last call the payload had 24 bytes and offset 20 held the '-' of "unique-id". Now
  // it has 20, so both offsets read here lie past its end.
  EXPECT_EQ(r.GetData()[r.GetLength() + 5], 0);
}

TEST(ConnectResponse, BothFormsReadTheirFields)
{
  // Four bytes of client id, two of mode and sixteen of site identifier.
  const std::uint8_t long108[22] = {0x00, 0x01, 0x02, 0x03, 0x00, 0x02, 1,  2,  3,  4,  5,
                                    6,    7,    8,    9,    10,   11,   12, 13, 14, 15, 16};
  CWIConnectResponse r(13);
  EXPECT_EQ(r.GetType(), 108);
  EXPECT_EQ(r.GetLength(), 22);
  r.AttachReceived(long108, 22);
  EXPECT_EQ(r.GetClientId(), 0x00010203u);
  EXPECT_EQ(r.GetModeCode(), 2);
  std::uint8_t site[16];
  r.GetSiteIdentifier(site);
  EXPECT_EQ(site[0], 1);
  EXPECT_EQ(site[15], 16);
  VeskGuid_t g;
  r.GetSiteIdentifier(g);
  // The identifier's bytes land in the struct in wire order; swapping its first four would give 1
  // here.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&g)[3], 4);

  // The older form has a two-byte client id, so the mode starts at offset 2 and the site
  // identifier at 4, ending at 19.
  const std::uint8_t short2[20] = {0x12, 0x34, 0x00, 0x07, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0x42};
  CWIConnectResponse old(12);
  EXPECT_EQ(old.GetType(), 2);
  EXPECT_EQ(old.GetLength(), 20);
  old.AttachReceived(short2, 20);
  EXPECT_EQ(old.GetClientId(), 0x1234u);
  EXPECT_EQ(old.GetModeCode(), 7); // stored raw; the client folds unknown modes to 0
  old.GetSiteIdentifier(site);
  EXPECT_EQ(site[15], 0x42);
}

TEST(ConnectionItems, FixedFormsAndPresets)
{
  // The item pointers are not owned: they refer to the locals below, which outlive the table.
  struct Case {
    CProtoWorkItem* item;
    std::uint16_t type;
    std::vector<std::uint8_t> payload;
  };
  CWIDisconnect disconnect;
  CWIKeepAlive keepAlive;
  CWITransportStateRequest stateRequest;
  CWITransportState state;
  CWIVeskVersion version;
  CWITimeSynch synch;
  CWIConnectResponseCode code;
  CWIClientAuthStatus clientAuth;
  CWISiteAuthResponse siteAuth;
  CWIUserAuthResponse userAuth;
  const Case cases[] = {
      {&disconnect, 3, {0}},     {&keepAlive, 17, {}},   {&stateRequest, 18, {}},
      {&state, 19, {0, 0, 0}},   {&version, 42, {0, 0}}, {&synch, 26, std::vector<std::uint8_t>(8, 0)},
      {&code, 99, {0, 0, 0, 0}}, {&clientAuth, 56, {0}}, {&siteAuth, 58, {0}},
      {&userAuth, 59, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.item->GetType(), c.type);
    EXPECT_EQ(c.item->GetLength(), c.payload.size()) << c.type;
    if (c.payload.empty()) {
      EXPECT_EQ(c.item->GetData(), nullptr) << c.type;
    } else {
      EXPECT_EQ(Payload(*c.item), c.payload) << c.type;
    }
    EXPECT_EQ(c.item->GetDestination(), 0);
    EXPECT_FALSE(c.item->IsReliable());
    EXPECT_EQ(c.item->GetSequence(), 0);
    EXPECT_EQ(c.item->GetStatus(), WorkItem_Pending);
  }
}

TEST(ConnectionItems, DeliveryAttributesChain)
{
  CWIDisconnect d;
  EXPECT_EQ(d.SetDestination(-2)->SetReliable(1), &d);
  EXPECT_EQ(d.GetDestination(), -2);
  EXPECT_TRUE(d.IsReliable());
  d.SetSequence(200);
  // 200 would come back negative from a signed byte.
  EXPECT_EQ(d.GetSequence(), 200);
  d.SetDelivered();
  EXPECT_EQ(d.GetStatus(), WorkItem_Delivered);
  // The status is simply overwritten, so a delivered item can still become failed.
  d.SetFailed();
  EXPECT_EQ(d.GetStatus(), WorkItem_Failed);
}

TEST(TransportState, HoldsFlagCodeAndIdentificationText)
{
  CWITransportState s;
  s.SetTransportUp(1);
  s.SetStateCode(3);
  s.SetText("02:FC:00:00:00:01");
  // The 17 characters and their NUL give the length byte 18, which sits between the flag and the
  // state code.
  EXPECT_EQ(s.GetLength(), 3 + 18);
  EXPECT_EQ(Payload(s), Cat({{1, 18, 3}, Text("02:FC:00:00:00:01")}));
  EXPECT_EQ(s.GetTransportUp(), 1);
  EXPECT_EQ(s.GetStateCode(), 3);
  EXPECT_STREQ(s.GetText(), "02:FC:00:00:00:01");
  s.SetText(std::string(50, 'x').c_str());
  EXPECT_EQ(s.GetLength(), 3 + 33);
  CWITransportState empty;
  // A fresh item has text length 0 and not even a NUL in its payload, yet the getter returns an
  // empty string, not null.
  EXPECT_STREQ(empty.GetText(), "");
}

TEST(AuthenticationRequest, SiteAuthenticationIsThirtyOneBytes)
{
  CWIAuthenticationRequest r;
  // Two length bytes at offsets 12 and 13 start at 1, for the user name's NUL and a one-byte
  // digest placeholder.
  EXPECT_EQ(Payload(r), (std::vector<std::uint8_t>{0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}));
  r.SetRequestWord();
  r.SetTimeStamp(0x0102030405060708ull);
  std::uint8_t digest[16];
  for (int i = 0; i < 16; ++i)
    digest[i] = static_cast<std::uint8_t>(0xF0 + i);
  r.SetDigest(digest);
  EXPECT_EQ(r.GetType(), 57);
  // The digest replaces its placeholder: 14 header bytes, the empty name's NUL and 16 digest
  // bytes.
  EXPECT_EQ(r.GetLength(), 31);
  auto bytes = Payload(r);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 15),
            (std::vector<std::uint8_t>{0, 14, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 1, 16, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 15, bytes.end()),
            std::vector<std::uint8_t>(digest, digest + 16));
  EXPECT_EQ(r.GetTimeStamp(), 0x0102030405060708ull);
}

TEST(AuthenticationRequest, UserNameMovesTheDigestAndIsCutAt64)
{
  CWIAuthenticationRequest r;
  std::uint8_t digest[16];
  for (int i = 0; i < 16; ++i)
    digest[i] = static_cast<std::uint8_t>(i + 1);
  std::uint8_t out[16];
  // The one-byte placeholder does not count as a digest, so reading it before SetDigest fails.
  EXPECT_FALSE(r.GetDigest(out));
  r.SetDigest(digest);
  // The name goes in after the digest on purpose: the digest has to move from offset 15 to 14 + 9
  // = 23 intact.
  r.SetUserName("surveyor");
  EXPECT_EQ(r.GetLength(), 14 + 9 + 16);
  EXPECT_STREQ(r.GetUserName(), "surveyor");
  ASSERT_TRUE(r.GetDigest(out));
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 16), std::vector<std::uint8_t>(digest, digest + 16));
  EXPECT_EQ(r.GetData()[14 + 9], 1);

  r.SetUserName(std::string(100, 'u').c_str());
  EXPECT_EQ(r.GetData()[12], 65);
  EXPECT_EQ(std::string(r.GetUserName()), std::string(64, 'u'));
  EXPECT_EQ(r.GetLength(), 14 + 65 + 16);
  ASSERT_TRUE(r.GetDigest(out));
  // The last digest byte shows that the second move, to offset 79, lost nothing at the end.
  EXPECT_EQ(out[15], 16);
}

TEST(AuthenticationResponses, VerdictIsByteZeroNotZero)
{
  // 2 and 255 make sure that any non-zero byte counts as yes, not just 1.
  for (std::uint8_t v : {0, 1, 2, 255}) {
    CWIClientAuthStatus status;
    status.AttachReceived(&v, 1);
    EXPECT_EQ(status.IsAuthenticated(), v != 0);
    CWISiteAuthResponse site;
    site.AttachReceived(&v, 1);
    EXPECT_EQ(site.IsAccepted(), v != 0);
  }
  const std::uint8_t version[2] = {0x00, 0x0D};
  CWIVeskVersion v;
  v.AttachReceived(version, 2);
  EXPECT_EQ(v.GetProtocolVersion(), 13);
}
