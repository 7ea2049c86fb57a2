// The Bluetooth name space: address texts, a look-up of a device's records handed out one per
// call with its channel and record bytes, a buffer too small, the end, bad handles and queries,
// and the SDP client's refusal on a machine without an adapter (this one).
#include "platform/net/BluetoothServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The first byte of the text is the highest of the number: 00:11:22:33:44:55 is 0x001122334455.
constexpr BTH_ADDR kDevice = 0x001122334455ull;

// Shares the query set-up. A look-up goes from Begin through calls of WSALookupServiceNextW to
// WSALookupServiceEnd; its records come from a source function that a test installs beforehand, or
// from the SDP client when none is set.
class BluetoothServices : public ::testing::Test {
protected:
  // An installed source would outlast its test, and some sources capture the test's locals by
  // reference. Clearing it keeps a later test from calling into a dead frame, and lets the test
  // without an adapter reach the SDP client.
  void TearDown() override { platform::net::SetBluetoothServiceSource({}); }

  // A query for the device's records listing L2CAP, as a serial-port search asks.
  int Begin(const wchar_t* context, HANDLE& lookup,
            DWORD flags = LUP_FLUSHCACHE | LUP_RETURN_ADDR | LUP_RETURN_BLOB | LUP_RES_SERVICE)
  {
    // lpszContext takes a writable pointer, hence the copy. The copy and the query end with this
    // method, so later calls on the handle must not depend on them.
    std::wstring text(context);
    WSAQUERYSETW query{};
    query.dwSize = sizeof query;
    query.dwNameSpace = NS_BTH;
    query.lpszContext = text.data();
    query.lpServiceClassId = &service_;
    return WSALookupServiceBeginW(&query, flags, &lookup);
  }

  // The 16-bit id widened to a full GUID; the source is handed the 16-bit form again, as the
  // record test checks.
  GUID service_ = BluetoothBaseUuid(L2CAP_PROTOCOL_UUID16);
};

} // namespace

TEST_F(BluetoothServices, AddressTextsAsWinsockWritesThem)
{
  SOCKADDR_BTH bth{};
  bth.addressFamily = AF_BTH;
  bth.btAddr = kDevice;
  wchar_t text[128];
  DWORD length = 128;
  ASSERT_EQ(WSAAddressToStringW(reinterpret_cast<sockaddr*>(&bth), sizeof bth, nullptr, text, &length), 0);
  EXPECT_EQ(std::wstring(text), L"(00:11:22:33:44:55)");
  // Seventeen characters of address, two parentheses and the terminating null make 20.
  EXPECT_EQ(length, 20u);

  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(8002);
  in.sin_addr.s_addr = htonl(0xC0A80001);
  length = 128;
  ASSERT_EQ(WSAAddressToStringW(reinterpret_cast<sockaddr*>(&in), sizeof in, nullptr, text, &length), 0);
  EXPECT_EQ(std::wstring(text), L"192.168.0.1:8002");

  // Five characters cannot hold the text, so the call fails and replaces length with the full
  // need.
  length = 5;
  EXPECT_EQ(WSAAddressToStringW(reinterpret_cast<sockaddr*>(&bth), sizeof bth, nullptr, text, &length),
            SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(length, 20u) << "the length it needs";
}

TEST_F(BluetoothServices, RecordsComeOnePerCallWithTheirChannelAndBytes)
{
  BTH_ADDR asked = 0;
  WORD askedUuid = 0;
  // The source is asked during Begin, not at the first fetch: asked and askedUuid are checked
  // before any record is taken.
  platform::net::SetBluetoothServiceSource(
      [&](BTH_ADDR address, WORD uuid, std::vector<platform::net::BluetoothServiceRecord>& out) {
        asked = address;
        askedUuid = uuid;
        out.push_back({{0x35, 0x03, 0x09, 0x00, 0x01}, 1});
        out.push_back({{0x35, 0x00}, 3});
        return 0;
      });
  HANDLE lookup = nullptr;
  ASSERT_EQ(Begin(L"(00:11:22:33:44:55)", lookup), 0);
  EXPECT_EQ(asked, kDevice);
  EXPECT_EQ(askedUuid, L2CAP_PROTOCOL_UUID16);

  // The result structure is laid over the start of these bytes, and a plain BYTE array would not
  // promise the alignment it needs.
  alignas(std::max_align_t) BYTE buffer[5000];
  auto* result = reinterpret_cast<WSAQUERYSETW*>(buffer);
  std::vector<ULONG> channels;
  std::vector<std::size_t> sizes;
  for (;;) {
    // The call takes the capacity here and may write a size back, so it is set anew on each turn.
    DWORD length = sizeof buffer;
    if (WSALookupServiceNextW(lookup, LUP_RETURN_ADDR | LUP_RETURN_BLOB, &length, result) != 0)
      break;
    ASSERT_EQ(result->dwNumberOfCsAddrs, 1u);
    // The address is packed as Winsock's is: its fields are read by value.
    SOCKADDR_BTH remote;
    std::memcpy(&remote, result->lpcsaBuffer->RemoteAddr.lpSockaddr, sizeof remote);
    const USHORT family = remote.addressFamily;
    const BTH_ADDR device = remote.btAddr;
    EXPECT_EQ(family, AF_BTH);
    EXPECT_EQ(device, kDevice);
    const ULONG channel = remote.port;
    channels.push_back(channel);
    ASSERT_NE(result->lpBlob, nullptr);
    sizes.push_back(result->lpBlob->cbSize);
  }
  // The loop stops on any failure, so this tells the expected end of the records from a real
  // error.
  EXPECT_EQ(WSAGetLastError(), WSA_E_NO_MORE);
  EXPECT_EQ(channels, (std::vector<ULONG>{1, 3}));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{5, 2}));
  EXPECT_EQ(WSALookupServiceEnd(lookup), 0);
  EXPECT_EQ(WSALookupServiceEnd(lookup), SOCKET_ERROR) << "a handle ends once";
  DWORD length = sizeof buffer;
  // An ended handle gives WSAEINVAL, unlike a live one that has run out, which gives
  // WSA_E_NO_MORE.
  EXPECT_EQ(WSALookupServiceNextW(lookup, 0, &length, result), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(BluetoothServices, SmallBufferGivesTheSizeAndKeepsTheRecord)
{
  platform::net::SetBluetoothServiceSource(
      [](BTH_ADDR, WORD, std::vector<platform::net::BluetoothServiceRecord>& out) {
        out.push_back({std::vector<BYTE>(300, 0x08), 2});
        return 0;
      });
  HANDLE lookup = nullptr;
  ASSERT_EQ(Begin(L"00:11:22:33:44:55", lookup), 0);
  alignas(std::max_align_t) BYTE buffer[5000];
  DWORD length = 64;
  EXPECT_EQ(WSALookupServiceNextW(lookup, 0, &length, reinterpret_cast<WSAQUERYSETW*>(buffer)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  // The size covers the result structure as well as the 300 record bytes.
  EXPECT_GT(length, 300u);
  const DWORD needed = length;
  // length now carries exactly the size asked for, and that must be enough. Success also shows
  // that the failed call did not use up the one record.
  EXPECT_EQ(WSALookupServiceNextW(lookup, 0, &length, reinterpret_cast<WSAQUERYSETW*>(buffer)), 0);
  EXPECT_EQ(length, needed);
  EXPECT_EQ(reinterpret_cast<WSAQUERYSETW*>(buffer)->lpBlob->cbSize, 300u);
  EXPECT_EQ(WSALookupServiceEnd(lookup), 0);
}

TEST_F(BluetoothServices, QueriesOutsideTheBluetoothNameSpaceOrWithABadAddressAreRefused)
{
  struct Case {
    const wchar_t* context;
    DWORD flags;
    bool otherSpace;
  };
  // Each row breaks one condition: five address bytes, dashes for colons, no LUP_RES_SERVICE, and
  // a name space other than NS_BTH.
  const Case cases[] = {{L"(00:11:22:33:44)", LUP_RES_SERVICE, false},
                        {L"00-11-22-33-44-55", LUP_RES_SERVICE, false},
                        {L"(00:11:22:33:44:55)", LUP_RETURN_ADDR, false},
                        {L"(00:11:22:33:44:55)", LUP_RES_SERVICE, true}};
  for (const Case& c : cases) {
    std::wstring text(c.context);
    WSAQUERYSETW query{};
    query.dwSize = sizeof query;
    query.dwNameSpace = c.otherSpace ? 12 : NS_BTH;
    query.lpszContext = text.data();
    query.lpServiceClassId = &service_;
    // Starts non-null so that the null check below proves the failed call cleared it.
    HANDLE lookup = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(WSALookupServiceBeginW(&query, c.flags, &lookup), SOCKET_ERROR) << testing::PrintToString(text);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(lookup, nullptr);
  }
}

TEST_F(BluetoothServices, AnAddressByteOtherThanTwoHexDigitsIsRefused)
{
  bool asked = false;
  platform::net::SetBluetoothServiceSource(
      [&](BTH_ADDR, WORD, std::vector<platform::net::BluetoothServiceRecord>&) {
        asked = true;
        return 0;
      });
  // Each of these reads as a number of its own and would name another device.
  const wchar_t* const cases[] = {L"(00:11:22:33:44:-1)", L"(00:11:22:33:44:+f)", L"(00:11:22:33:44: f)",
                                  L"-0:11:22:33:44:55", L"00:11:+2:33:44:55"};
  for (const wchar_t* context : cases) {
    HANDLE lookup = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(Begin(context, lookup), SOCKET_ERROR) << testing::PrintToString(std::wstring(context));
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(lookup, nullptr);
  }
  EXPECT_FALSE(asked) << "no device is asked for a refused address";
}

TEST_F(BluetoothServices, TheSourcesErrorFailsTheBegin)
{
  platform::net::SetBluetoothServiceSource(
      [](BTH_ADDR, WORD, std::vector<platform::net::BluetoothServiceRecord>&) {
        // A non-zero return fails the look-up and becomes the last error as it stands; the sources
        // above return 0 for success.
        return WSASERVICE_NOT_FOUND;
      });
  HANDLE lookup = nullptr;
  EXPECT_EQ(Begin(L"(00:11:22:33:44:55)", lookup), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSASERVICE_NOT_FOUND);
}

TEST_F(BluetoothServices, WithoutAnAdapterTheSdpClientRefusesCleanly)
{
  // No source is installed here, so the query goes to the SDP client.
  HANDLE lookup = nullptr;
  EXPECT_EQ(Begin(L"(00:11:22:33:44:55)", lookup), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENETDOWN);
  EXPECT_EQ(lookup, nullptr);
}
