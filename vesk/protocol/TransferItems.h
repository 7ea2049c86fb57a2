// File, data, laser-scan and host-object transfer messages. Offsets are payload offsets;
// integers big-endian; digests are the 16 bytes of an MD5 digest of the whole file or host
// object, copied as they lie.
//
// A file goes up as CWIFileTransferData chunks and is then announced with
// CWIFileTransferRequest; a receiving client is advised (CWIFileTransferAdvice), accepts
// (CWIFileTransferControl 0), takes the chunks, reports what it holds (CWIFileReceiveStatus)
// and confirms the verified file (CWIFileTransferControl 1). Data blocks and laser scans go
// one way, client to server, each chunk with the Adler-32 of its bytes.
#pragma once

#include "vesk/protocol/ProtoWorkItem.h"

#include <cstdint>
#include <vector>

namespace qelv_vesk {

class CVeskCurrentFileTransfers;
class CVeskFileTransfers;

// The option bits of a file send.
enum : std::uint32_t {
  SendFile_UpdateCurrentProject = 0x1,
  SendFile_ForceSetActive = 0x2,
  SendFile_AppendData = 0x4,
  SendFile_SilentMode = 0x8,
  SendFile_GradingSurface = 0x100,
  SendFile_SteeringSurface = 0x200,
  SendFile_AsBuiltSurface = 0x400,
  SendFile_PointData = 0x800,
  SendFile_LineworkData = 0x1000,
  SendFile_ControlData = 0x2000,
  SendFile_EntireProject = 0x4000,
  SendFile_OverwriteDuplicateSurface = 0x8000,
  SendFile_OverwritePointsInLayer = 0x10000,
  SendFile_OverwriteLinesInLayer = 0x20000,
  SendFile_OverwriteProject = 0x40000,
  SendFile_StoreOnServer = 0x80000000,
};

constexpr std::uint32_t kDigestSize = 16;

// Adler-32 of a chunk (1 for no bytes).
std::uint32_t ChunkChecksum(const std::uint8_t* bytes, std::uint32_t length);

// Type 48, client to server, sent once the file's bytes are uploaded:
//   0 sender id, 4 l1 file name, 5 l2 description (each at most 255 with NUL), 6 16-bit n
//   recipients (at most 255), 8 send options, 12 file name, description, n 32-bit client ids.
// With long texts and many recipients the item can outgrow one datagram item; the protocol
// engine then refuses it (the caller sends to fewer recipients per request).
class CWIFileTransferRequest : public CProtoWorkItem {
public:
  static constexpr std::uint8_t kMaxText = 255;
  static constexpr std::uint16_t kMaxRecipients = 255;
  CWIFileTransferRequest();
  std::uint16_t GetType() const override { return 48; }
  std::uint16_t GetLength() const override;

  void SetSenderId(std::uint32_t id) { Put32(0, id); }
  void SetSendOptions(std::uint32_t options) { Put32(8, options); }
  // At most 254 bytes and the NUL; the later text and the recipients move with it.
  void SetFileName(const char* utf8) { SetTextField(Fields(), 0, utf8, kMaxText); }
  void SetDescription(const char* utf8) { SetTextField(Fields(), 1, utf8, kMaxText); }
  // The first 255 ids of the vector, then n.
  void SetRecipients(const std::vector<std::uint32_t>& ids);

  std::uint32_t GetSenderId() const { return Get32(0); }
  std::uint32_t GetSendOptions() const { return Get32(8); }
  const char* GetFileName() const { return TextField(Fields(), 0); }
  const char* GetDescription() const { return TextField(Fields(), 1); }
  std::uint16_t GetRecipientCount() const { return Get16(6); }
  void GetRecipients(std::vector<std::uint32_t>& ids) const;

private:
  VariableFields Fields() const;
  std::uint8_t m_payload[12 + 2 * kMaxText + 4 * kMaxRecipients];
};

// Type 22, both directions: one chunk of a file or host object.
//   0 file size, 4 digest, 20 chunk offset, 24 16-bit chunk length (1 to 1200), 26 the chunk.
class CWIFileTransferData : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kMaxChunk = 1200;
  CWIFileTransferData() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 22; }
  std::uint16_t GetLength() const override { return ClampLength(26u + Get16(24)); }

  void SetFileSize(std::uint32_t size) { Put32(0, size); }
  void SetDigest(const std::uint8_t digest[kDigestSize]) { PutBytes(4, digest, kDigestSize); }
  void SetChunkOffset(std::uint32_t offset) { Put32(20, offset); }
  // False, with the item unchanged, for a length of 0 or above 1200 (or no bytes).
  bool SetChunk(const std::uint8_t* bytes, std::uint16_t length);

  std::uint32_t GetFileSize() const { return Get32(0); }
  void GetDigest(std::uint8_t out[kDigestSize]) const { GetBytes(4, out, kDigestSize); }
  std::uint32_t GetChunkOffset() const { return Get32(20); }
  std::uint16_t GetChunkLength() const { return Get16(24); }
  // Copies the chunk when `capacity` holds it and returns its length; a capacity of 0 only
  // reports the length; a smaller capacity copies nothing and returns 0.
  std::uint16_t GetChunk(std::uint8_t* buffer, std::uint32_t capacity) const;
  // True when the chunk continues the transfer of that size and digest with `received`
  // bytes taken so far: the only chunk a receiver takes.
  bool IsNextChunk(std::uint32_t fileSize, const std::uint8_t digest[kDigestSize], std::uint32_t received) const;

private:
  std::uint8_t m_payload[26 + kMaxChunk];
};

// Type 23, client to server, 24 bytes: 0 file size, 4 digest, 20 bytes received so far.
class CWIFileReceiveStatus : public CProtoWorkItem {
public:
  CWIFileReceiveStatus() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 23; }
  std::uint16_t GetLength() const override { return 24; }
  void SetFileSize(std::uint32_t size) { Put32(0, size); }
  void SetDigest(const std::uint8_t digest[kDigestSize]) { PutBytes(4, digest, kDigestSize); }
  void SetBytesReceived(std::uint32_t count) { Put32(20, count); }
  std::uint32_t GetFileSize() const { return Get32(0); }
  std::uint32_t GetBytesReceived() const { return Get32(20); }

private:
  std::uint8_t m_payload[24];
};

// Control codes of CWIFileTransferControl.
enum : std::uint16_t {
  FileTransfer_Accept = 0,   // send the file
  FileTransfer_Verified = 1, // the file arrived and its digest matched
};

// Type 31, client to server, 26 bytes: 0 transfer id, 4 16-bit control code, 6 file size,
// 10 digest (the last three as the advice gave them).
class CWIFileTransferControl : public CProtoWorkItem {
public:
  CWIFileTransferControl() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 31; }
  std::uint16_t GetLength() const override { return 26; }
  void SetTransferId(std::uint32_t id) { Put32(0, id); }
  void SetControlCode(std::uint16_t code) { Put16(4, code); }
  void SetFileSize(std::uint32_t size) { Put32(6, size); }
  void SetDigest(const std::uint8_t digest[kDigestSize]) { PutBytes(10, digest, kDigestSize); }
  std::uint32_t GetTransferId() const { return Get32(0); }
  std::uint16_t GetControlCode() const { return Get16(4); }
  std::uint32_t GetFileSize() const { return Get32(6); }

private:
  std::uint8_t m_payload[26];
};

// Type 49 (type 30 older, without the options), server to client: a file waits.
//   0 transfer id, 4 second value, 8 file size, 12 digest, 28 l1 file name, 29 l2 description,
//   30 send options (49 only), 34 (30) file name, then the description.
class CWIFileTransferAdvice : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 544;
  // True builds type 49, false type 30.
  explicit CWIFileTransferAdvice(bool withOptions = true);
  std::uint16_t GetType() const override { return m_withOptions ? 49 : 30; }
  std::uint16_t GetLength() const override;

  std::uint32_t GetTransferId() const { return Get32(0); }
  std::uint32_t GetSecondValue() const { return Get32(4); }
  std::uint32_t GetFileSize() const { return Get32(8); }
  void GetDigest(std::uint8_t out[kDigestSize]) const { GetBytes(12, out, kDigestSize); }
  // 0 for type 30.
  std::uint32_t GetSendOptions() const { return m_withOptions ? Get32(30) : 0; }
  const char* GetFileName() const { return TextField(Fields(), 0); }
  const char* GetDescription() const { return TextField(Fields(), 1); }

private:
  VariableFields Fields() const;
  bool m_withOptions;
  std::uint8_t m_payload[kCapacity];
};

// The percent of a progress that reports a failed delivery.
constexpr std::uint8_t kTransferFailed = 255;

// Type 37, server to client, 17 bytes: 0 eight bytes not read, 8 request id, 12 transfer id,
// 16 percent (0 to 100; 100 delivered; 255 failed).
class CWIFileTransferProgress : public CProtoWorkItem {
public:
  CWIFileTransferProgress() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 37; }
  std::uint16_t GetLength() const override { return 17; }
  std::uint32_t GetRequestId() const { return Get32(8); }
  std::uint32_t GetTransferId() const { return Get32(12); }
  std::uint8_t GetPercent() const { return Get8(16); }

private:
  std::uint8_t m_payload[17];
};

// Type 38, client to server, 8 bytes: 0 transfer id, 4 the cancel's second argument. Sent
// only for a transfer that has left the outgoing queue.
class CWIFileTransferCancel : public CProtoWorkItem {
public:
  CWIFileTransferCancel() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 38; }
  std::uint16_t GetLength() const override { return 8; }
  void SetTransferId(std::uint32_t id) { Put32(0, id); }
  void SetSecondArgument(std::uint32_t value) { Put32(4, value); }
  std::uint32_t GetTransferId() const { return Get32(0); }
  std::uint32_t GetSecondArgument() const { return Get32(4); }

private:
  std::uint8_t m_payload[8];
};

// Type 50 (type 35 older, without the third value), server to client: one entry of the
// transfer-request list.
//   0 request id, 4 first value, 8 64-bit second value, 16 l1 file name, 17 l2 second text,
//   18 16-bit n destinations, 20 third value (50 only), 24 (20) file name, second text,
//   n 32-bit destination client ids.
class CWIFileTransferRequestListAddUpdate : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 1554;
  // True builds type 50, false type 35.
  explicit CWIFileTransferRequestListAddUpdate(bool withThirdValue = true);
  std::uint16_t GetType() const override { return m_withThird ? 50 : 35; }
  std::uint16_t GetLength() const override;

  std::uint32_t GetRequestId() const { return Get32(0); }
  std::uint32_t GetFirstValue() const { return Get32(4); }
  std::uint64_t GetSecondValue() const { return Get64(8); }
  std::uint16_t GetDestinationCount() const { return Get16(18); }
  // 0 for type 35.
  std::uint32_t GetThirdValue() const { return m_withThird ? Get32(20) : 0; }
  const char* GetFileName() const { return TextField(Fields(), 0); }
  const char* GetSecondText() const { return TextField(Fields(), 1); }
  // The n destination ids (as many as lie within the payload).
  void GetDestinations(std::vector<std::uint32_t>& ids) const;

private:
  VariableFields Fields() const;
  std::uint16_t TextStart() const { return m_withThird ? 24 : 20; }
  bool m_withThird;
  std::uint8_t m_payload[kCapacity];
};

// Type 97, server to client, built and dropped unread: 0 five bytes, 5 sixteen bytes, 21 l1,
// 22 a text.
class CWIFileOperation : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 277;
  CWIFileOperation() : CProtoWorkItem(m_payload, sizeof(m_payload)) { Put8(21, 1); }
  std::uint16_t GetType() const override { return 97; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(22 + Get8(21)); }
  const char* GetText() const { return TextAt(22, Get8(21)); }

private:
  std::uint8_t m_payload[kCapacity];
};

// Type 82, client to server: one chunk of a data block.
//   0 client id, 4 total length, 8 16-bit chunk length (at most 1224), 10 chunk offset,
//   14 64-bit data id, 22 Adler-32 of the chunk, 26 the chunk.
class CWIDataTransfer : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kMaxChunk = 1224;
  CWIDataTransfer() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 82; }
  std::uint16_t GetLength() const override { return ClampLength(26u + Get16(8)); }

  // Writes the chunk of min(total - offset, 1224) bytes from source + offset with every
  // field and returns its length; 0, writing nothing, for a null source, a total of 0 or an
  // offset at or past the total. The sender repeats it with the offset advanced by each
  // returned length.
  std::uint16_t SetChunk(const std::uint8_t* source, std::uint32_t total, std::uint32_t offset,
                         std::uint32_t clientId, std::uint64_t dataId);

  std::uint32_t GetClientId() const { return Get32(0); }
  std::uint32_t GetTotalLength() const { return Get32(4); }
  std::uint16_t GetChunkLength() const { return Get16(8); }
  std::uint32_t GetChunkOffset() const { return Get32(10); }
  std::uint64_t GetDataId() const { return Get64(14); }
  std::uint32_t GetChecksum() const { return Get32(22); }

private:
  std::uint8_t m_payload[26 + kMaxChunk];
};

// Type 83, server to client, 5 bytes: 0 status byte, 1 transfer number.
class CWIDataTransferComplete : public CProtoWorkItem {
public:
  CWIDataTransferComplete() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 83; }
  std::uint16_t GetLength() const override { return 5; }
  std::uint8_t GetStatus() const { return Get8(0); }
  std::uint32_t GetTransferNumber() const { return Get32(1); }

private:
  std::uint8_t m_payload[5];
};

// Type 76, client to server (reliable as the caller chooses):
//   0 client id, 4 16-bit data length (at most 1250), 6 64-bit scan id, 14 Adler-32 of the
//   data, 18 the data.
class CWISimpleLaserScanData : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kMaxData = 1250;
  CWISimpleLaserScanData() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 76; }
  std::uint16_t GetLength() const override { return ClampLength(18u + Get16(4)); }

  void SetClientId(std::uint32_t id) { Put32(0, id); }
  void SetScanId(std::uint64_t id) { Put64(6, id); }
  // Writes min(length, 1250) bytes with their length and checksum and returns that count; 0,
  // writing nothing, for a null source or a length of 0. A longer scan is cut.
  std::uint16_t SetData(const std::uint8_t* data, std::uint32_t length);

  std::uint32_t GetClientId() const { return Get32(0); }
  std::uint16_t GetDataLength() const { return Get16(4); }
  std::uint64_t GetScanId() const { return Get64(6); }
  std::uint32_t GetChecksum() const { return Get32(14); }

private:
  std::uint8_t m_payload[18 + kMaxData];
};

// Type 20, server to client, no payload: asks for this client's host-object information.
class CWIHostObjectInfoRequest : public CProtoWorkItem {
public:
  CWIHostObjectInfoRequest() : CProtoWorkItem(nullptr, 0) {}
  std::uint16_t GetType() const override { return 20; }
  std::uint16_t GetLength() const override { return 0; }
};

// Types 21 (host-object information, both directions) and 29 (request for another client's
// host object, client to server), 24 bytes: 0 client id, 4 host-object size, 8 digest.
template <std::uint16_t Type> class CWIHostObjectMessage : public CProtoWorkItem {
public:
  CWIHostObjectMessage() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return Type; }
  std::uint16_t GetLength() const override { return 24; }
  void SetClientId(std::uint32_t id) { Put32(0, id); }
  void SetSize(std::uint32_t size) { Put32(4, size); }
  void SetDigest(const std::uint8_t digest[kDigestSize]) { PutBytes(8, digest, kDigestSize); }
  std::uint32_t GetClientId() const { return Get32(0); }
  std::uint32_t GetSize() const { return Get32(4); }
  void GetDigest(std::uint8_t out[kDigestSize]) const { GetBytes(8, out, kDigestSize); }

private:
  std::uint8_t m_payload[24];
};
using CWIHostObjectInfo = CWIHostObjectMessage<21>;
using CWIHostObjectRequest = CWIHostObjectMessage<29>;

// The records the site client keeps from received transfer messages.
// A request-list entry is added or updated in the request list as a request record (its values
// and texts, one destination per listed client id with only the client id set); the list's
// version becomes its request id, and every current transfer of that request takes its file
// name.
void TakeRequestListEntry(const CWIFileTransferRequestListAddUpdate& entry, CVeskFileTransfers& requests,
                          CVeskCurrentFileTransfers& current);
// A progress is added or updated in the current transfers: with the file name of its request
// when the request list knows it, the completion time `now` at 100 percent, and percent 0 with
// the failure time `now` when it reports a failure (255).
void TakeProgress(const CWIFileTransferProgress& progress, const CVeskFileTransfers& requests,
                  CVeskCurrentFileTransfers& current, std::uint64_t now);

} // namespace qelv_vesk
