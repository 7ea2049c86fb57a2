// The design-file container: what the suite's binary design files share.
//
// Format notes
// ------------
// A design file is a fixed-size header followed by blocks. All fields are little-endian and
// packed; offsets are signed 32-bit absolute file offsets, and -2 (FE FF FF FF) means "no
// chunk". Text is UTF-16LE in fixed fields (characters, terminating zero, zero fill: a field
// of N + 1 characters holds N at most); the signature alone is 8-bit text.
//
// Header prefix, common to every format (designfile_HeaderPrefix):
//   0   16  8-bit   signature, 10 characters such as "Halvex QJ3", then zero fill
//   16   4  uint32  major version
//   20   4  uint32  minor version
//   24   4  uint32  format flags
//   28   2  uint16  capacity of the name field in characters, always 33
//   30  66  UTF-16  name of the file's contents, 32 characters at most
// What follows offset 96 is the format's own. Somewhere in it stands the block directory: a
// uint16 entry count and that many 10-byte entries (designfile_DirEntry: uint16 block type,
// 0 = unused; uint32 size of the structure at the offset, 18 for a chunk chain; uint32 offset).
// A writer writes its format's full capacity as the count, zero entries unused, at most one
// entry per block type, used in the order the blocks are started.
//
//   format            header  directory count at  capacity  blocks
//   QJ3 (MS3, AG3)      1822                 192        30  18-byte chunk chains
//   PT3                  350                  96        20  18-byte chunk chains
//   LN3                  326                  96        20  18-byte chunk chains
//   DP3                  676                 228        20  hole chunks with a 12-byte header
//   GC3                  270                 168        10  fixed structures and single
//                                                           records with a 14-byte link prefix
//
// So the layouts are not one: QJ3, MS3, AG3, PT3 and LN3 keep their blocks as chains of chunks
// behind the 18-byte chunk header below; DP3 and GC3 share only the header prefix and the
// directory entry with them and link their blocks their own way (see DrillPattern.h and
// Project.h); a road stored inside a QJ3 file keeps the road format's element chains. Stored
// files rely on each of these layouts byte for byte, so this file shares only the prefix, the
// directory entry, the version rule, the chunk chain and the chain guard.
//
// Chunk header, qj3def_BlockHeader (18 bytes), directly followed by count x record-size bytes:
//   0  uint16 block type (as the directory entry's)    2  uint16 header size, 18
//   4  uint16 capacity (records of a full chunk)        6  uint16 records in this chunk
//   8  uint16 size of one record                       10  int32  next chunk, -2 in the last
//   14 int32  previous chunk, -2 in the first
// A writer fills every chunk of a block to its capacity except the last and never writes an
// empty chunk, so record k of a block (from 0) stands in chunk k / capacity at slot
// k mod capacity; records of one block refer to another's by such (chunk, slot) pairs, and a
// reader resolves them with the capacity of that block's first chunk header.
//
// Versions compare as the decimal number major + minor / 100 (minor 2 is x.02, minor 30 is
// x.30, never x.3); designfile_VersionCode gives it exactly as major x 100 + minor.
//
// Readers trust nothing they read: a name capacity above the field's, a count that cannot fit
// in the file, an offset outside the file and a chain that loops all end the read with the
// format's read failure before anything is allocated or read past the data.
#pragma once

#include "tessam/DesignFileBytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <unordered_set>
#include <vector>

inline constexpr std::int32_t designfile_NoChunk = -2;
inline constexpr std::size_t designfile_SignatureField = 16;
inline constexpr std::size_t designfile_PrefixFixedPart = 30; // signature to name capacity
inline constexpr std::uint16_t designfile_NameChars = 33;     // the name field, terminator included
inline constexpr std::size_t designfile_DirEntrySize = 10;
inline constexpr std::uint16_t designfile_ChunkHeaderSize = 18;
// Chunk numbers in references: 0xFFFE marks "none", so 0xFFFD is the last usable one.
inline constexpr std::uint16_t designfile_NoChunkNumber = 0xFFFE;
// The string blocks of the chunk-chain formats: types 6 to 10 hold texts of up to 4, 8, 16, 32
// and 64 characters in UTF-16 fields of 5, 9, 17, 33 and 65.
inline constexpr std::uint16_t designfile_FirstStringBlock = 6;
inline constexpr std::uint16_t designfile_LastStringBlock = 10;
inline constexpr std::uint16_t designfile_StringChars[5] = {5, 9, 17, 33, 65};

// The version as the formats compare it, exactly: major x 100 + minor (1.07 is 107, 2.31 is 231).
constexpr std::uint64_t designfile_VersionCode(std::uint32_t major, std::uint32_t minor)
{
  return std::uint64_t(major) * 100 + minor;
}
// The version as a decimal number, floor(major x 100 + minor + 0.1) / 100.
double designfile_VersionNumber(std::uint32_t major, std::uint32_t minor);
// Whether (major, minor) is at least (atLeastMajor, atLeastMinor) as decimal versions.
constexpr bool designfile_VersionAtLeast(std::uint32_t major, std::uint32_t minor, std::uint32_t atLeastMajor,
                                         std::uint32_t atLeastMinor)
{
  return designfile_VersionCode(major, minor) >= designfile_VersionCode(atLeastMajor, atLeastMinor);
}

struct designfile_DirEntry {
  std::uint16_t type = 0; // 0: unused
  std::uint32_t size = 0; // 18 for a chunk chain, else the size of the structure at the offset
  std::uint32_t offset = 0;

  bool operator==(const designfile_DirEntry&) const = default;
};

struct designfile_HeaderPrefix {
  char signature[designfile_SignatureField] = {};
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t flags = 0;
  std::uint16_t nameCapacity = designfile_NameChars;
  char16_t name[designfile_NameChars] = {}; // always zero-terminated
};

struct qj3def_BlockHeader {
  std::uint16_t type = 0;
  std::uint16_t headerSize = designfile_ChunkHeaderSize;
  std::uint16_t capacity = 0;
  std::uint16_t count = 0;
  std::uint16_t recordSize = 0;
  std::int32_t next = designfile_NoChunk;
  std::int32_t previous = designfile_NoChunk;
};

// (chunk, slot) of record number k of a block of the given capacity.
struct designfile_RecordRef {
  std::uint16_t chunk = designfile_NoChunkNumber;
  std::uint16_t slot = 0;
};

namespace designfile {

// --- Field encodings ---

void EncodePrefix(Encoder& out, const char* signature, std::uint32_t major, std::uint32_t minor,
                  std::uint32_t flags, const CString& name);
void EncodeDirEntry(Encoder& out, const designfile_DirEntry& entry);
designfile_DirEntry DecodeDirEntry(Decoder& in);
void EncodeBlockHeader(std::uint8_t out[designfile_ChunkHeaderSize], const qj3def_BlockHeader& header);
// Decodes `length` bytes (at most 18) of a chunk header; fields beyond them read as zero.
qj3def_BlockHeader DecodeBlockHeader(const std::uint8_t* bytes, std::size_t length);

// Record k of a block whose chunks hold `capacity` records; false when the chunk number would
// not fit a reference (or the capacity is 0).
bool RecordRefOf(std::uint64_t k, std::uint16_t capacity, designfile_RecordRef& out);
// The record number of (chunk, slot) under a block's capacity.
inline std::uint64_t RecordNumber(std::uint16_t chunk, std::uint16_t slot, std::uint16_t capacity)
{
  return std::uint64_t(chunk) * capacity + slot;
}

// --- Reading the header ---

// Reads the first 30 bytes and the name field behind them: the 8-bit signature must equal
// `signature` with its terminating zero; the name capacity n must be 1 to 33 (a larger field
// would not fit the name, so such a header is refused); the name is forced to end at character
// n - 1. The source is left at offset 30 + 2n. False on a short read or any refusal.
bool ReadHeaderPrefix(ByteSource& in, const char* signature, designfile_HeaderPrefix& out);
// Reads a further text field whose capacity is the uint16 `capacity` (1 to maxCapacity),
// forcing its last character to zero, into `out` (maxCapacity units). False when the capacity is
// out of range or the read is short.
bool ReadTextField(ByteSource& in, std::uint16_t capacity, std::uint16_t maxCapacity, char16_t* out);
// Copies the header's name (32 characters at most, then a terminator) to `out`, when given: what
// the quick readers of the formats hand back as a file's internal name.
void CopyInternalName(const designfile_HeaderPrefix& prefix, wchar_t* out);
// Reads `count` directory entries: the first `keep` are returned, the surplus is read and
// skipped (the count must fit in the rest of the file). False on a short read.
bool ReadDirectory(ByteSource& in, std::uint32_t count, std::size_t keep, std::vector<designfile_DirEntry>& out);
// The last entry of a type, or null.
const designfile_DirEntry* FindLastEntry(const std::vector<designfile_DirEntry>& entries, std::uint16_t type);
const designfile_DirEntry* FindFirstEntry(const std::vector<designfile_DirEntry>& entries, std::uint16_t type);

// --- Following links ---

// Guards one walk along offsets read from a file: each step must land inside the file with
// room for `bytes`, and no offset may come round twice, so a chain that loops or leaves the
// file ends the walk instead of the reader.
class ChainGuard {
public:
  explicit ChainGuard(std::uint64_t fileSize) : fileSize_(fileSize) {}
  // True when `offset` (a stored int32) is a fresh place with `bytes` of file behind it.
  bool Step(std::int64_t offset, std::uint64_t bytes);

private:
  std::uint64_t fileSize_;
  std::int64_t furthest_ = -1;
  std::vector<std::int64_t> ahead_;       // the places met, while every step moved on
  std::unordered_set<std::int64_t> seen_; // all places met, once a step went back
};

// --- The chunk chain ---

// The directory under construction: `capacity` entries, of which the first `Used` are taken.
class Directory {
public:
  explicit Directory(std::size_t capacity) : entries_(capacity) {}

  std::size_t Capacity() const { return entries_.size(); }
  std::size_t Used() const { return used_; }
  const std::vector<designfile_DirEntry>& Entries() const { return entries_; }
  std::vector<designfile_DirEntry>& Entries() { return entries_; }
  // The entry of a type among those used, or -1.
  int Find(std::uint16_t type) const;
  // Takes the next entry; -1 when all are used.
  int Add(std::uint16_t type, std::uint32_t size, std::uint32_t offset);
  // The whole directory as stored: every entry, used or not.
  void Encode(Encoder& out) const;

private:
  std::vector<designfile_DirEntry> entries_;
  std::size_t used_ = 0;
};

// The chain state of one block during one write: the header of its last chunk and that
// chunk's offset (-2 before the first chunk).
struct ChainState {
  qj3def_BlockHeader last;
  std::int32_t lastOffset = designfile_NoChunk;
};

// Appends one chunk of n records (1 to capacity, recordSize bytes each) of block `type` at the
// sink's position: takes a directory entry for the block's first chunk (fails when the
// directory is full), links the block's previous chunk to this one by rewriting that chunk's
// header, and writes the header and the records. An entry that a writer reserved for the block
// beforehand with offset -2 receives the offset of the block's first chunk. False when any write
// falls short, the directory is full, or the chunk would start beyond a 32-bit offset.
bool WriteChunk(ByteSink& out, Directory& directory, ChainState& chain, const std::uint8_t* records,
                std::uint16_t n, std::uint16_t recordSize, std::uint16_t type, std::uint16_t capacity);

// Streams the records of one block: a buffer of one chunk that is written as soon as it is
// full, so the chunks of several blocks interleave in the order they fill.
class BlockWriter {
public:
  BlockWriter(std::uint16_t type, std::uint16_t recordSize, std::uint16_t capacity);

  std::uint16_t Type() const { return type_; }
  std::uint16_t RecordSize() const { return recordSize_; }
  std::uint16_t Capacity() const { return capacity_; }
  // Records appended so far: the number the next record gets, and the block's count at the end.
  std::uint32_t Count() const { return chunks_ * capacity_ + slot_; }
  // The reference the next record will have (as RecordRefOf gives it for Count()); false when its
  // chunk number would not fit.
  bool NextRef(designfile_RecordRef& out) const
  {
    if (capacity_ == 0 || chunks_ >= designfile_NoChunkNumber)
      return false;
    out.chunk = static_cast<std::uint16_t>(chunks_);
    out.slot = slot_;
    return true;
  }
  // Appends one record of RecordSize() bytes (a shorter encoding is zero-filled); writes the
  // chunk when it fills. False when that write fails or the count would overflow.
  bool Append(ByteSink& out, Directory& directory, const std::uint8_t* record, std::size_t size);
  // For encoding records in place: the free slots of the chunk being filled, the first of them
  // and their number in `room` (at least 1). Their bytes are left from earlier records, so the
  // caller writes every byte of each record it takes.
  std::uint8_t* FreeSlots(std::size_t& room)
  {
    // The chunk buffer is made on the block's first record: a writer sets up every block its
    // format has, and most files use few of them.
    if (buffer_.empty())
      buffer_.resize(std::size_t(recordSize_) * capacity_);
    room = std::size_t(capacity_) - buffered_;
    return buffer_.data() + std::size_t(buffered_) * recordSize_;
  }
  // Takes the first n (1 to room) free slots as records; writes the chunk when it fills. False
  // as Append. Called for every record most writers write, so the common case is inline.
  bool Fill(ByteSink& out, Directory& directory, std::size_t n)
  {
    // Slots are taken only after FreeSlots has made the chunk buffer.
    if (n == 0 || buffer_.size() < std::size_t(recordSize_) * capacity_ || n > std::size_t(capacity_) - buffered_ ||
        n > 0xFFFFFFFFu - Count())
      return false;
    buffered_ = static_cast<std::uint16_t>(buffered_ + n);
    // n is at most the capacity, so the slot passes it at most once.
    slot_ = static_cast<std::uint16_t>(slot_ + n);
    if (slot_ >= capacity_) {
      slot_ = static_cast<std::uint16_t>(slot_ - capacity_);
      ++chunks_;
    }
    return buffered_ < capacity_ || WriteFullChunk(out, directory);
  }
  bool Append(ByteSink& out, Directory& directory, const Encoder& record)
  {
    return Append(out, directory, record.Data(), record.Size());
  }
  // Writes the partly filled chunk, when there is one.
  bool Flush(ByteSink& out, Directory& directory);

private:
  bool WriteFullChunk(ByteSink& out, Directory& directory);

  std::uint16_t type_, recordSize_, capacity_;
  std::vector<std::uint8_t> buffer_;
  std::uint16_t buffered_ = 0;
  // The records appended so far as whole chunks' worth and the rest: the chunk and slot of the
  // next record, kept as such so that no reference needs a division.
  std::uint32_t chunks_ = 0;
  std::uint16_t slot_ = 0;
  ChainState chain_;
};

// What the writers of the chunk-chain formats share: their blocks by type, the directory, the
// sink and a failure that sticks (once a step fails, every later one does nothing and fails),
// and the references records carry to one another: uint16 block type, uint16 chunk, uint16 slot.
class ChainFileWriter {
protected:
  explicit ChainFileWriter(std::size_t directoryCapacity) : directory_(directoryCapacity) {}

  void AddBlock(std::uint16_t type, std::uint16_t recordSize, std::uint16_t capacity);
  BlockWriter& Block(std::uint16_t type) { return *blocks_[type]; }
  const BlockWriter& Block(std::uint16_t type) const { return *blocks_[type]; }

  bool Append(std::uint16_t block, const Encoder& record);
  // In-place encoding of a block's records, as BlockWriter::FreeSlots and Fill (null and false
  // once a step has failed).
  std::uint8_t* FreeSlots(std::uint16_t block, std::size_t& room)
  {
    return ok_ ? Block(block).FreeSlots(room) : (room = 0, nullptr);
  }
  bool Fill(std::uint16_t block, std::size_t n) { return ok_ && (ok_ = Block(block).Fill(*out_, directory_, n)); }
  // The reference the next record of `block` gets; false when it would not fit a reference.
  bool NextRef(std::uint16_t block, designfile_RecordRef& ref) { return ok_ && (ok_ = Block(block).NextRef(ref)); }
  // Writes the partly filled chunks, block by block in the order given.
  bool Flush(std::initializer_list<std::uint16_t> order);
  // Appends a text, cut to `longest` characters, to the string block its length chooses and
  // encodes its reference into `referrer`.
  bool AppendString(const CString& text, std::size_t longest, Encoder& referrer);

  static void NoRef(Encoder& e);
  static void Ref(Encoder& e, std::uint16_t type, const designfile_RecordRef& ref);

  Directory directory_;
  ByteSink* out_ = nullptr;
  bool ok_ = true;

private:
  std::vector<std::unique_ptr<BlockWriter>> blocks_; // by block type
};

// One chunk met by WalkChunkChain: its header and its records (count x recordSize bytes).
using ChunkVisitor = std::function<bool(const qj3def_BlockHeader& header, const std::uint8_t* records)>;

// Walks the chain of block `type` from `firstOffset`, reading each chunk header with
// `headerLength` bytes (clamped to 18; missing fields read as zero) and then its records.
// Fails when a chunk header or its records lie outside the file, a chunk is of another type,
// a next offset is negative other than -2, the chain comes back to a chunk already read, a
// chunk shares bytes with one read before, or `visit` returns false. The records buffer is allocated only
// after the bytes are known to be in the file.
bool WalkChunkChain(ByteSource& in, std::int64_t firstOffset, std::uint16_t type, std::size_t headerLength,
                    const ChunkVisitor& visit);
// Reads only the header of the chunk at `offset`; false when it is outside the file.
bool ReadChunkHeader(ByteSource& in, std::int64_t offset, std::size_t headerLength, qj3def_BlockHeader& out);

// How a design file written through a temporary ended.
enum class WriteOutcome { Written, CreateFailed, WriteFailed, OutOfMemory };

// Writes a design file: `produce` encodes the whole file into the sink it is given, which
// writes into a temporary beside `path`; the temporary replaces `path` only when everything is
// written, so a failed write (or one that runs out of memory) leaves an earlier file as it was.
WriteOutcome WriteThroughTemporary(const wchar_t* path, const std::function<bool(ByteSink&)>& produce);

} // namespace designfile
