// The receiver's message stream: one byte stream that interleaves numbered binary messages, text
// answers to commands and NMEA sentences. This layer cuts the stream into messages, checks them
// and identifies them; the receiver driver dispatches each identified message to its handler.
//
// A message is two identifier characters, three upper-case hexadecimal digits giving the body
// length (0 to 4095) and the body. A binary body ends with an 8-bit checksum computed by
// gps_JCheckSum over the identifier, the length digits and the body without its last byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// Values a message handler stores when a value has no valid content; "unset" is tested by
// equality with these.
inline constexpr double JGPS_UnsetDouble = 2e-308;
inline constexpr float JGPS_UnsetFloat = 3.4028235e38f;
inline constexpr int JGPS_UnsetInt = 0x7FFFFFFF;

// Index of a message identifier in the identifier table; the driver keeps it as the answer type.
enum JGPS_ResponseType : int {
  JGPS_ResponseRE = 0, // text answer
  JGPS_ResponseER,     // error answer
  JGPS_GeodeticPosition,
  JGPS_GeodeticPositionWithSorvik,
  JGPS_DilutionOfPrecision,
  JGPS_PositionAccuracy,
  JGPS_PositionCovariance,
  JGPS_PositionStats,
  JGPS_SatelliteIndices,
  JGPS_SatelliteElevations,
  JGPS_SatelliteAzimuths,
  JGPS_SatelliteStatus,
  JGPS_GPSTime,
  JGPS_ReceiverTime, // "~~"
  JGPS_Bars,         // "||": in the table, never framed
  JGPS_GPSAlmanac,
  JGPS_GLONASSAlmanac,
  JGPS_WrappedData, // ">>"
  JGPS_XA,
  JGPS_XB,
  JGPS_GeodeticVelocity,
  JGPS_UTCParameters,
  JGPS_DataLinkStatus,
  JGPS_DN,
  JGPS_Dn,
  JGPS_DM,
  JGPS_DI,
  JGPS_Bs,
  JGPS_BE,
  JGPS_BD,
  JGPS_SD,
  JGPS_Da,
  JGPS_RR,
  JGPS_XPositionStats,
  JGPS_LC,
  JGPS_UnknownResponse // 35: an identifier not in the table
};

inline constexpr std::size_t JGPS_MaxBodyLength = 0xFFF;
inline constexpr std::size_t JGPS_HeaderLength = 5;

// The 8-bit checksum: rotate left by two bits and exclusive-or each byte in, then rotate once
// more. No bytes give 0.
std::uint8_t gps_JCheckSum(const std::uint8_t* data, std::size_t count);

// True for a byte that may be an identifier character: 'A'-'Z', 'a'-'z', '>' and '~'.
bool ResponseCharacterInRange(std::uint8_t c);
// True for '0'-'9', 'A'-'F' and 'a'-'f'.
bool ResponseCharacterIsHex(std::uint8_t c);

// The table index of a two-character identifier (case-sensitive), JGPS_UnknownResponse when absent.
JGPS_ResponseType JGPSMessageIndex(char first, char second);
// The identifier of a table index ("" for JGPS_UnknownResponse or out of range).
std::string_view JGPSMessageId(int index);

// One message identified in a buffer. Every view points into the caller's buffer and stays
// within the bytes that arrived.
struct JGPSMessage {
  JGPS_ResponseType Type = JGPS_UnknownResponse;
  char Id[2] = {0, 0};
  std::size_t Length = 0;       // body length from the header
  const std::uint8_t* Body = nullptr;
  std::size_t Received = 0;     // body bytes that arrived (at most Length)
  bool Complete = false;        // Received == Length
  bool ChecksumGood = false;    // binary rule: complete, non-empty body, last byte matches
  std::uint8_t Computed = 0;    // checksum over identifier, digits and body without last byte
  std::uint8_t Checksum = 0;    // last body byte (0 when the body is empty or incomplete)
  int ResponseID = -1;          // command number of the echoed tag "%XXX%", -1 without a tag
  std::string_view Text;        // body after the tag (the whole body without one)
};

// Identifies the message at `message` (identifier, digits, body) of which `received` bytes arrived
// in total (header included), `length` being the header's body length.
JGPSMessage ParseJGPSMessage(const std::uint8_t* message, std::size_t received, std::size_t length);

// The data-link status text ends in two upper-case hexadecimal digits holding the checksum of
// everything before them; true when they are present and match.
bool JGPSTextChecksumGood(const JGPSMessage& message);

// The data of a wrapped-data message ">>": the first body byte names the port; the data handed on
// starts after it. The count is the body length less 5, kept within the bytes that arrived.
struct JGPSWrappedData {
  char Port = 0;
  const std::uint8_t* Data = nullptr;
  std::size_t Count = 0;
  std::size_t Capacity = 0; // 1025, less the tag's length when the body began with one
};
bool GetJGPSWrappedData(const JGPSMessage& message, JGPSWrappedData& wrapped);

// Cuts messages out of the transport as the read thread reads them. The transport is read in
// blocks into the framer's buffer, and messages and sentences are framed from there: a read asks
// for as many bytes as the buffer holds with the transport's own time-out and takes what arrived;
// the read function returns the count read, 0 on a time-out and a negative value on failure.
// Bytes read beyond a message stay buffered for the next call, so nothing that arrived is lost
// between messages, sentences and resynchronisations.
class CJMessageFramer {
public:
  using ReadFunction = std::function<int(std::uint8_t* into, int count)>;
  enum class Result {
    Message,  // a message header and its body (whole or as far as it arrived) are in Buffer()
    Nmea,     // a '$' arrived: the NMEA reader takes the stream from here (ReadSentence)
    TimedOut, // nothing started within one read
    Failed,   // the transport failed; the read thread ends
    Closing   // the driver is being closed
  };
  // Reads of the transport a body may take before it is handed on as far as it came.
  static constexpr int MaxBodyReads = 20;
  // The bytes one read of the transport asks for.
  static constexpr std::size_t BlockSize = 4096;

  // `closing` is asked before every read of the transport and at each call; it may be empty.
  explicit CJMessageFramer(ReadFunction read, std::function<bool()> closing = {});

  Result ReadNext();

  // After Result::Nmea: the sentence up to its line feed (not kept) into `sentence`, at most
  // `limit` bytes and a terminating zero (so `limit` + 1 bytes of room). True when the line feed
  // came or the limit was reached (a sentence cut at the limit is handed on as far as it goes);
  // false when a read brought nothing first. `lastRead` is the result of the last read: negative
  // when the transport failed.
  bool ReadSentence(char* sentence, std::size_t limit, int& lastRead);

  // After Result::Message: the header followed by the body bytes that arrived, and its view.
  const std::uint8_t* Buffer() const { return m_buffer.data(); }
  // The same, for a parser that terminates the body in place (one spare byte follows it).
  std::uint8_t* MutableBuffer() { return m_buffer.data(); }
  std::size_t Received() const { return m_received; }
  std::size_t Length() const { return m_length; }
  JGPSMessage Message() const { return ParseJGPSMessage(m_buffer.data(), m_received, m_length); }

  // Bytes read from the transport and not framed yet.
  std::size_t Buffered() const { return m_blockEnd - m_blockAt; }
  // Drops the buffered bytes and a recorded failure: for a new connection, whose stream owes
  // nothing to the old one's.
  void Reset();

private:
  enum class Step { Got, TimedOut, Failed, Closing };
  Step ReadByte(std::uint8_t& c)
  {
    if (m_blockAt == m_blockEnd) {
      const Step s = Refill();
      if (s != Step::Got)
        return s;
    }
    c = m_block[m_blockAt++];
    return Step::Got;
  }
  // One read of the transport into the empty buffer.
  Step Refill();
  bool IsClosing() const { return m_closing && m_closing(); }

  ReadFunction m_read;
  std::function<bool()> m_closing;
  bool m_failed = false;
  int m_lastRead = 0;
  std::array<std::uint8_t, JGPS_HeaderLength + JGPS_MaxBodyLength + 1> m_buffer{};
  std::size_t m_received = 0;
  std::size_t m_length = 0;
  std::array<std::uint8_t, BlockSize> m_block{};
  std::size_t m_blockAt = 0;
  std::size_t m_blockEnd = 0;
};

// Reassembles the messages of an auxiliary receiver that arrive, in pieces, wrapped in the
// carrying receiver's ">>" messages. Holds at most 4095 bytes.
class CJReassemblyBuffer {
public:
  static constexpr std::size_t Capacity = 4096;
  // Called with each complete message (identifier, digits, body) and its header's body length.
  using ParseFunction = std::function<void(const std::uint8_t* message, std::size_t length)>;

  // Appends a piece when the result stays below Capacity, then hands on every complete message.
  // False when the piece was dropped for want of room.
  bool Append(const std::uint8_t* data, std::size_t count, const ParseFunction& parse);
  std::size_t Size() const { return m_size; }
  void Clear() { m_size = 0; }

private:
  void Drain(const ParseFunction& parse);
  void DropFront(std::size_t count);

  std::array<std::uint8_t, Capacity> m_buffer{};
  std::size_t m_size = 0;
};
