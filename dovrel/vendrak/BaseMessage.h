// The sensor hub's frame and the message classes' common layers. A frame is 0xA5 0xA5, the
// message id, the body length N (all little-endian), N body bytes and the CRC-16/XMODEM of id,
// length and body, low byte first. Control messages (ids 0 to 3) start their body with command
// and sequence number; data messages (ids 1000 to 1014) with a millisecond timestamp and the
// sensor UID. Every message decodes itself from a frame (Parse: 0, or 2 for a malformed frame;
// the CRC is not checked there) and builds its frame (Serialize).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vendrak {

class FrameReader;
class FrameWriter;

constexpr std::uint8_t kSyncByte = 0xA5;
constexpr std::size_t kFrameOverhead = 8;       // sync pair, id, length and CRC
constexpr std::size_t kMaxReceiveBlock = 1200;  // one datagram or one control-channel read
constexpr std::uint8_t kNoSensorUID = 255;

constexpr std::uint16_t kReplyId = 0;
constexpr std::uint16_t kNegativeReplyId = 1;
constexpr std::uint16_t kSetRequestId = 2;
constexpr std::uint16_t kGetRequestId = 3;
constexpr std::uint16_t kFirstDataId = 1000;
constexpr std::uint16_t kLastDataId = 1014;

// Parse results.
constexpr int kParseOk = 0;
constexpr int kParseFailed = 2;
// Header operations' failure.
constexpr int kHeaderFailed = -2;

// Frame search results.
constexpr unsigned kFrameFound = 0;
constexpr unsigned kFrameNoSync = 2;
constexpr unsigned kFrameUnknownId = 3;
constexpr unsigned kFrameBroken = 4; // cut short, or the CRC does not match

bool IsKnownMessageId(std::uint16_t id);

// CRC of a frame's id, length and body (frame bytes 2 to total-3).
std::uint16_t FrameCrc(const std::uint8_t* frame, std::size_t total);

// Finds and checks the first frame of a received block. Only the first sync pair is examined.
unsigned FindFrame(const std::uint8_t* data, std::size_t length, std::size_t& offset, std::uint16_t& id,
  std::size_t& frameLength);

class BaseMessage {
public:
  explicit BaseMessage(std::uint16_t messageId) : m_messageId(messageId) {}
  virtual ~BaseMessage();

  virtual bool Serialize(std::vector<std::uint8_t>& bytes) = 0;
  virtual int Parse(const std::uint8_t* data, std::size_t length) = 0;
  virtual std::size_t GetFrameSize() const;
  virtual int WriteHeader(std::vector<std::uint8_t>& bytes, std::size_t total);
  virtual int ReadHeader(const std::uint8_t* data, std::size_t length);
  virtual int ReadHeaderSized(const std::uint8_t* data, std::size_t length, std::size_t expected);

  std::uint16_t GetMessageID() const { return m_messageId; }
  std::uint16_t GetBodyLength() const { return m_bodyLength; }
  std::uint16_t GetReceivedCRC() const { return static_cast<std::uint16_t>(m_crc[0] | (m_crc[1] << 8)); }

  // The shared serialization: size, all header layers, the payload through `payload`, the CRC.
  template <class Payload>
  bool SerializeFrame(std::vector<std::uint8_t>& bytes, Payload&& payload);
  // The shared parse: the header (sized for the fixed-size replies), at least `needed` bytes
  // left after it, then the payload through `payload`, which may refuse by returning false.
  template <class Payload>
  int ParseFrame(const std::uint8_t* data, std::size_t length, std::size_t needed, Payload&& payload);
  template <class Payload>
  int ParseFrameSized(const std::uint8_t* data, std::size_t length, std::size_t needed, Payload&& payload);

protected:
  static void StoreCrc(std::vector<std::uint8_t>& bytes);

private:
  template <class Payload>
  int ParseAfter(int pos, const std::uint8_t* data, std::size_t length, std::size_t needed, Payload&& payload);

  std::uint16_t m_messageId;
  std::uint16_t m_bodyLength = 0;
  std::uint8_t m_crc[2] = {0, 0};
};

class BaseDataMessage : public BaseMessage {
public:
  using BaseMessage::BaseMessage;
  std::size_t GetFrameSize() const override;
  int WriteHeader(std::vector<std::uint8_t>& bytes, std::size_t total) override;
  int ReadHeader(const std::uint8_t* data, std::size_t length) override;

  std::uint64_t GetTimestamp() const { return m_timestamp; }
  void SetTimestamp(std::uint64_t timestamp) { m_timestamp = timestamp; }
  // The UID of the sensor that produced the data: the first payload byte of every data message,
  // kNoSensorUID until a frame has been parsed or a UID set.
  std::uint8_t GetSensorUID() const { return m_sensorUID; }
  void SetSensorUID(std::uint8_t uid) { m_sensorUID = uid; }

  // Bytes a fixed-size data message needs after the timestamp: its frame size without the
  // header, the timestamp and the CRC (UID included).
  std::size_t PayloadSize() const { return GetFrameSize() - 16; }

private:
  std::uint64_t m_timestamp = 0;
  std::uint8_t m_sensorUID = kNoSensorUID;
};

class BaseControlMessage : public BaseMessage {
public:
  BaseControlMessage(std::uint16_t messageId, std::uint8_t command, std::uint8_t sequence = 0)
    : BaseMessage(messageId), m_command(command), m_sequence(sequence)
  {
  }
  std::size_t GetFrameSize() const override;
  int WriteHeader(std::vector<std::uint8_t>& bytes, std::size_t total) override;
  int ReadHeader(const std::uint8_t* data, std::size_t length) override;
  int ReadHeaderSized(const std::uint8_t* data, std::size_t length, std::size_t expected) override;
  int GetPayloadLength() const;

  std::uint8_t GetCommand() const { return m_command; }
  std::uint8_t GetSequence() const { return m_sequence; }
  void SetSequence(std::uint8_t sequence) { m_sequence = sequence; }

private:
  std::uint8_t m_command;
  std::uint8_t m_sequence;
};

// Base of the requests (ids 2 and 3).
class BaseSetGetMessage : public BaseControlMessage {
public:
  using BaseControlMessage::BaseControlMessage;
};

} // namespace vendrak

#include "dovrel/vendrak/BaseMessage.inl"
