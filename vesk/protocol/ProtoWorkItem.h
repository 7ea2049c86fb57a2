// The work item: one message of the site protocol.
//
// Every message is an object of a class derived from CProtoWorkItem (CWIConnectRequest,
// CWIVeskVersion ...). An item knows its type id, its payload length and where its payload
// lies, and carries what the protocol engine needs to deliver it: destination peer id,
// reliable flag, the sequence of the datagram that last carried it and its completion status.
//
// Payload rules shared by every message:
// - integers of 16, 32 and 64 bits are big-endian; floats and doubles are their IEEE bit
//   patterns, big-endian; times are 64-bit milliseconds since 1970-01-01 UTC;
// - 16-byte identifiers (site and machine identifiers, digests) are copied byte for byte;
// - texts are UTF-8 and NUL-terminated, each with a length byte that counts the NUL (an empty
//   text is length 1, the single byte 0). A text longer than its field's maximum is cut to
//   maximum - 1 bytes and terminated. A message with several texts keeps their length bytes in
//   its fixed part and the texts back to back in its text area; setting a text whose length
//   changes first moves everything behind it. Constructors preset every text empty;
// - the payload length is exactly what the fixed part, the texts and the data occupy.
//
// Two ways an item holds its payload:
// - built by the client: the payload lies in the item's own storage (the class's maximum
//   payload), preset by the constructor and written by the setters;
// - built from a received item: the receive factory (WorkItemFactory.h) points the payload at
//   the received bytes without copying (a few list classes copy), and the item then lives only
//   while the datagram does.
//
// Every field access goes through the bounds-checked helpers below: a read beyond the bytes
// the item holds gives 0 (an empty text), a write beyond its storage, or into a received
// item, does nothing. So no getter ever reads past a received payload.
//
// Ownership: CProtocolEngine::QueueWorkItem takes an item when it returns 0 and leaves it with
// the caller otherwise; items handed to IBehavior::OnWorkItem belong to the behaviour.
#pragma once

#include <cstdint>
#include <string>

namespace qelv_vesk {

// Type ids that the protocol engine itself acts on.
namespace itemtype {
constexpr std::uint16_t ConnectRequestBelow13 = 1;
constexpr std::uint16_t ConnectResponseBelow13 = 2;
constexpr std::uint16_t Disconnect = 3;
constexpr std::uint16_t KeepAlive = 17;
constexpr std::uint16_t TransportState = 19;
constexpr std::uint16_t FileTransferData = 22;
constexpr std::uint16_t ConnectRequest = 107;
constexpr std::uint16_t ConnectResponse = 108;
} // namespace itemtype

// Completion status of a reliable item.
enum : std::uint32_t {
  WorkItem_Pending = 0,
  WorkItem_Delivered = 1, // acknowledged by the peer
  WorkItem_Failed = 2,    // the peer was given up or dropped
};

// How many bytes of the UTF-8 `text` (of `length` bytes) a field keeps that holds at most
// `maxBytes` of them: a text cut to fit ends before the character that would not fit whole,
// never inside its byte sequence.
std::size_t Utf8FitLength(const char* text, std::size_t length, std::size_t maxBytes);

class CProtoWorkItem {
public:
  virtual ~CProtoWorkItem();
  virtual std::uint16_t GetType() const = 0;
  virtual std::uint16_t GetLength() const = 0;
  // The first payload byte; null for the classes without payload.
  virtual const std::uint8_t* GetData() const;

  CProtoWorkItem* SetDestination(std::int32_t peerId);
  std::int32_t GetDestination() const { return m_destination; }
  CProtoWorkItem* SetReliable(std::uint8_t reliable);
  bool IsReliable() const { return m_reliable != 0; }
  // The sequence of the datagram that last carried the item (0: not yet sent); engine only.
  void SetSequence(std::uint8_t sequence) { m_sequence = sequence; }
  std::uint8_t GetSequence() const { return m_sequence; }
  void SetDelivered() { m_status = WorkItem_Delivered; }
  void SetFailed() { m_status = WorkItem_Failed; }
  std::uint32_t GetStatus() const { return m_status; }

  // Receive side, used by the receive factories.
  // Points the payload at received bytes (no copy); the item then reads at most `length` bytes.
  void AttachReceived(const std::uint8_t* payload, std::uint16_t length);
  // Copies received bytes into the item's own storage; false when they do not fit it.
  bool CopyReceived(const std::uint8_t* payload, std::uint16_t length);
  // The bytes readable behind the payload pointer: the storage for an item the client
  // builds, the received length for a received one.
  std::uint16_t GetAvailable() const { return m_available; }
  // The size of the item's own payload storage (the class's maximum payload).
  std::uint16_t GetCapacity() const { return m_capacity; }

  CProtoWorkItem(const CProtoWorkItem&) = delete;
  CProtoWorkItem& operator=(const CProtoWorkItem&) = delete;

protected:
  // `storage` is the class's own payload storage of `capacity` bytes (null and 0 for the
  // classes without payload); it is zeroed here and the derived constructor presets it.
  CProtoWorkItem(std::uint8_t* storage, std::uint16_t capacity);

  // A length worked out from received length fields, capped at the largest a 16-bit length can
  // say: a sum that would wrap past it must not come out small and pass the receive check.
  static std::uint16_t ClampLength(std::uint32_t length)
  {
    return static_cast<std::uint16_t>(length < 0xFFFFu ? length : 0xFFFFu);
  }

  // Bounds-checked field access at payload offsets, big-endian.
  std::uint8_t Get8(std::uint32_t offset) const;
  std::uint16_t Get16(std::uint32_t offset) const;
  std::uint32_t Get32(std::uint32_t offset) const;
  std::uint64_t Get64(std::uint32_t offset) const;
  float GetFloat(std::uint32_t offset) const;
  double GetDouble(std::uint32_t offset) const;
  // Copies `count` bytes out; false (and `out` zeroed) when they are not all there.
  bool GetBytes(std::uint32_t offset, void* out, std::uint32_t count) const;
  void Put8(std::uint32_t offset, std::uint8_t value);
  void Put16(std::uint32_t offset, std::uint16_t value);
  void Put32(std::uint32_t offset, std::uint32_t value);
  void Put64(std::uint32_t offset, std::uint64_t value);
  void PutFloat(std::uint32_t offset, float value);
  void PutDouble(std::uint32_t offset, double value);
  void PutBytes(std::uint32_t offset, const void* bytes, std::uint32_t count);

  // The texts and data fields that lie back to back in a text area: `lengthOffsets` gives the
  // payload offset of each field's length byte, in the order of the fields; the area starts
  // at `areaStart`.
  struct VariableFields {
    const std::uint16_t* lengthOffsets;
    std::uint8_t count;
    std::uint16_t areaStart;
  };
  // Payload offset of field `index`.
  std::uint32_t FieldOffset(const VariableFields& fields, unsigned index) const;
  // The sum of all the fields' lengths.
  std::uint32_t FieldsLength(const VariableFields& fields) const;
  // Writes field `index` with `length` bytes, moving everything behind it (up to the item's
  // current GetLength()) first. False, with nothing changed, when the result would not fit the
  // storage or the item is a received one.
  bool SetField(const VariableFields& fields, unsigned index, const void* bytes, std::uint8_t length);
  // Writes a text field: min(strlen + 1, maxLength) bytes, the last one the terminating NUL; a
  // longer text is cut between two characters.
  void SetTextField(const VariableFields& fields, unsigned index, const char* text, std::uint8_t maxLength);
  // The text field `index`; "" when the field is empty, does not lie within the bytes the item
  // holds, or is not terminated inside its length.
  const char* TextField(const VariableFields& fields, unsigned index) const;
  // The same for a text of `length` bytes at `offset`.
  const char* TextAt(std::uint32_t offset, std::uint32_t length) const;

  // The payload cursor of the list-operation message: fields at payload offset
  // (cursor start + cursor position); a field must end before the cursor limit.
  void SetCursor(std::uint16_t start, std::uint16_t limit);
  bool CursorFailed() const { return m_cursorFailed != 0; }
  std::uint16_t CursorPosition() const { return m_cursorPosition; }
  std::uint16_t CursorLimit() const { return m_cursorLimit; }
  // Position 0 and no failure when the limit is above 0; else failed.
  void Rewind();
  void PutUInt32(std::uint32_t value);
  void GetUInt32(std::uint32_t& value);
  // A 16-bit length and that many bytes. A blob that runs past the limit is left unread with
  // the position just behind its length; one longer than `capacity` is not copied and fails.
  void GetBlob(void* buffer, std::uint16_t capacity, std::uint16_t& length);
  // A length byte and that many UTF-8 bytes (no NUL needed); a text that runs past the limit
  // is left unread.
  void GetText(std::wstring& text);

private:
  bool Readable(std::uint32_t offset, std::uint32_t count) const;
  bool Writable(std::uint32_t offset, std::uint32_t count) const;

  std::uint8_t m_cursorFailed = 0;
  std::uint16_t m_cursorPosition = 0;
  std::uint16_t m_cursorStart = 0;
  std::uint16_t m_cursorLimit = 0;
  const std::uint8_t* m_data; // the payload: own storage or received bytes
  std::int32_t m_destination = 0;
  std::uint8_t m_reliable = 0;
  std::uint8_t m_sequence = 0;
  std::uint32_t m_status = WorkItem_Pending;
  std::uint8_t* m_storage;  // own storage
  std::uint8_t* m_writable; // own storage while the payload lies there; null when received
  std::uint16_t m_capacity;
  std::uint16_t m_available;
};

} // namespace qelv_vesk
