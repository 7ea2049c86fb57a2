/*
 * Encodes and decodes the parts that design files share, and carries a write from single records
 * to the finished file. When writing, records gather in a BlockWriter until a chunk is full;
 * WriteChunk then puts it at the sink's position, enters a block's first chunk in the Directory
 * and patches the previous chunk's header to point to a later one. The bytes pass through a
 * buffering sink into a temporary file that is committed last. When reading, the header prefix and
 * directory are decoded first, and WalkChunkChain follows a block's links from its first offset,
 * checking each before use.
 */
#include "project/DesignFile.h"

#include "platform/base/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>

double designfile_VersionNumber(std::uint32_t major, std::uint32_t minor)
{
  // Minor counts hundredths: 2 and 31 give floor(231.1) / 100 = 2.31, while 1 and 2 give 1.02.
  return std::floor(double(major) * 100.0 + double(minor) + 0.1) / 100.0;
}

namespace designfile {

void EncodePrefix(Encoder& out, const char* signature, std::uint32_t major, std::uint32_t minor,
                  std::uint32_t flags, const CString& name)
{
  out.Text8(signature ? signature : "", designfile_SignatureField);
  out.U32(major);
  out.U32(minor);
  out.U32(flags);
  out.U16(designfile_NameChars);
  out.Text16(name, designfile_NameChars);
}

void EncodeDirEntry(Encoder& out, const designfile_DirEntry& entry)
{
  out.U16(entry.type);
  out.U32(entry.size);
  out.U32(entry.offset);
}

designfile_DirEntry DecodeDirEntry(Decoder& in)
{
  designfile_DirEntry e;
  e.type = in.U16();
  e.size = in.U32();
  e.offset = in.U32();
  return e;
}

void EncodeBlockHeader(std::uint8_t out[designfile_ChunkHeaderSize], const qj3def_BlockHeader& h)
{
  PutU16(out, h.type);
  PutU16(out + 2, h.headerSize);
  PutU16(out + 4, h.capacity);
  PutU16(out + 6, h.count);
  PutU16(out + 8, h.recordSize);
  // The cast keeps the bit pattern, so the -2 of a missing link is stored as FE FF FF FF.
  PutU32(out + 10, static_cast<std::uint32_t>(h.next));
  PutU32(out + 14, static_cast<std::uint32_t>(h.previous));
}

qj3def_BlockHeader DecodeBlockHeader(const std::uint8_t* bytes, std::size_t length)
{
  // A header shorter than 18 bytes is padded with zeros, not with the struct's defaults: with a
  // length of 14, `previous` comes out as 0 rather than -2.
  std::uint8_t full[designfile_ChunkHeaderSize] = {};
  std::memcpy(full, bytes, std::min<std::size_t>(length, designfile_ChunkHeaderSize));
  qj3def_BlockHeader h;
  h.type = GetU16(full);
  h.headerSize = GetU16(full + 2);
  h.capacity = GetU16(full + 4);
  h.count = GetU16(full + 6);
  h.recordSize = GetU16(full + 8);
  h.next = static_cast<std::int32_t>(GetU32(full + 10));
  h.previous = static_cast<std::int32_t>(GetU32(full + 14));
  return h;
}

bool RecordRefOf(std::uint64_t k, std::uint16_t capacity, designfile_RecordRef& out)
{
  // Tested in 64 bits before the narrowing below, which would otherwise wrap a large chunk number
  // into a valid-looking one. With capacity 100, record 250 becomes chunk 2, slot 50.
  if (capacity == 0 || k / capacity >= designfile_NoChunkNumber)
    return false;
  out.chunk = static_cast<std::uint16_t>(k / capacity);
  out.slot = static_cast<std::uint16_t>(k % capacity);
  return true;
}

// --- Header ---

bool ReadHeaderPrefix(ByteSource& in, const char* signature, designfile_HeaderPrefix& out)
{
  out = designfile_HeaderPrefix{};
  std::uint8_t fixed[designfile_PrefixFixedPart];
  if (!signature || !in.Read(fixed, sizeof fixed))
    return false;
  // Counting the terminator makes the comparison exact: a 10-character signature compares 11
  // bytes, so a longer stored text that merely begins with it is refused.
  const std::size_t sigLength = std::strlen(signature) + 1;
  if (sigLength > designfile_SignatureField || std::memcmp(fixed, signature, sigLength) != 0)
    return false;
  Decoder d(fixed, sizeof fixed);
  d.Raw(out.signature, designfile_SignatureField);
  out.signature[designfile_SignatureField - 1] = 0;
  out.majorVersion = d.U32();
  out.minorVersion = d.U32();
  out.flags = d.U32();
  out.nameCapacity = d.U16();
  return ReadTextField(in, out.nameCapacity, designfile_NameChars, out.name);
}

bool ReadTextField(ByteSource& in, std::uint16_t capacity, std::uint16_t maxCapacity, char16_t* out)
{
  // Cleared before the checks, so a refusal leaves an empty text and a field shorter than
  // maxCapacity leaves zeros behind its end.
  std::fill(out, out + maxCapacity, u'\0');
  if (capacity == 0 || capacity > maxCapacity)
    return false;
  std::vector<std::uint8_t> bytes;
  if (!in.ReadBytes(bytes, 2 * std::uint64_t(capacity)))
    return false;
  for (std::size_t i = 0; i < capacity; ++i)
    out[i] = static_cast<char16_t>(GetU16(bytes.data() + 2 * i));
  // The last character gives way to the terminator whatever the file holds, so a capacity of 33
  // yields at most 32 characters.
  out[capacity - 1] = 0;
  return true;
}

void CopyInternalName(const designfile_HeaderPrefix& prefix, wchar_t* out)
{
  if (!out)
    return;
  // `out` needs room for 33 characters: up to 32 of the name and the terminator.
  const CString text = TextOf(prefix.name, 32);
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), 32);
  std::wmemcpy(out, text.GetString(), n);
  out[n] = 0;
}

bool ReadDirectory(ByteSource& in, std::uint32_t count, std::size_t keep, std::vector<designfile_DirEntry>& out)
{
  out.clear();
  std::vector<std::uint8_t> bytes;
  // The product is formed in 64 bits, as a count near the uint32 limit times 10 would wrap in 32.
  // Reading the surplus entries too leaves the source just behind the whole directory.
  if (!in.ReadBytes(bytes, std::uint64_t(count) * designfile_DirEntrySize))
    return false;
  Decoder d(bytes.data(), bytes.size());
  for (std::uint32_t i = 0; i < count && i < keep; ++i)
    out.push_back(DecodeDirEntry(d));
  return true;
}

// Matters only when a type occurs twice: this search takes the later entry, FindFirstEntry the
// earlier. Both return a pointer into the vector, valid only until the vector changes.
const designfile_DirEntry* FindLastEntry(const std::vector<designfile_DirEntry>& entries, std::uint16_t type)
{
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->type == type)
      return &*it;
  return nullptr;
}

const designfile_DirEntry* FindFirstEntry(const std::vector<designfile_DirEntry>& entries, std::uint16_t type)
{
  for (const designfile_DirEntry& e : entries)
    if (e.type == type)
      return &e;
  return nullptr;
}

// --- Links ---

bool ChainGuard::Step(std::int64_t offset, std::uint64_t bytes)
{
  // The offset is compared first, so the subtraction cannot go below zero, and no sum is formed
  // that could overflow.
  if (offset < 0 || std::uint64_t(offset) > fileSize_ || bytes > fileSize_ - std::uint64_t(offset))
    return false;
  // A chain written front to back only moves on: a step past every place met is fresh, and only
  // a step back is looked up among them.
  if (offset > furthest_) {
    furthest_ = offset;
    if (!seen_.empty())
      seen_.insert(offset);
    else
      ahead_.push_back(offset);
    return true;
  }
  // The first step back moves all earlier places into the set, where they stay from then on.
  // Offsets 1000, 5000, 3000, 5000: the first two go into the list, 3000 moves them into the set
  // and joins them, and the second 5000 is found there and refused.
  if (seen_.empty()) {
    seen_.insert(ahead_.begin(), ahead_.end());
    ahead_.clear();
  }
  return seen_.insert(offset).second;
}

// --- Writing chains ---

int Directory::Find(std::uint16_t type) const
{
  // Only the used entries are searched, so a spare entry with type 0 is never taken for a block.
  for (std::size_t i = 0; i < used_; ++i)
    if (entries_[i].type == type)
      return static_cast<int>(i);
  return -1;
}

int Directory::Add(std::uint16_t type, std::uint32_t size, std::uint32_t offset)
{
  if (used_ >= entries_.size())
    return -1;
  entries_[used_] = designfile_DirEntry{type, size, offset};
  return static_cast<int>(used_++);
}

void Directory::Encode(Encoder& out) const
{
  for (const designfile_DirEntry& e : entries_)
    EncodeDirEntry(out, e);
}

bool WriteChunk(ByteSink& out, Directory& directory, ChainState& chain, const std::uint8_t* records,
                std::uint16_t n, std::uint16_t recordSize, std::uint16_t type, std::uint16_t capacity)
{
  if (n == 0 || n > capacity)
    return false;
  const std::uint64_t position = out.Position();
  if (position > 0x7FFFFFFFu)
    return false; // offsets are signed 32-bit
  const auto here = static_cast<std::int32_t>(position);
  std::uint8_t header[designfile_ChunkHeaderSize];
  const int entry = directory.Find(type);
  if (entry < 0) {
    if (directory.Add(type, designfile_ChunkHeaderSize, static_cast<std::uint32_t>(here)) < 0)
      return false;
    // A block's first chunk starts from a fresh state, so the `previous` written below is -2.
    chain.lastOffset = designfile_NoChunk;
    chain.last = qj3def_BlockHeader{type, designfile_ChunkHeaderSize, capacity, 0, recordSize,
                                    designfile_NoChunk, designfile_NoChunk};
  } else if (chain.lastOffset == designfile_NoChunk) {
    // An entry reserved before its block had records (offset -2): it now gets its chunk.
    designfile_DirEntry& e = directory.Entries()[static_cast<std::size_t>(entry)];
    if (e.offset == static_cast<std::uint32_t>(designfile_NoChunk))
      e.offset = static_cast<std::uint32_t>(here);
  } else {
    // The previous chunk was written before this one's place was known, so its header is written
    // again with the link. The sink must then return to `position`, or the new chunk would
    // overwrite the old chunk's records.
    chain.last.next = here;
    EncodeBlockHeader(header, chain.last);
    if (!out.Seek(static_cast<std::uint64_t>(chain.lastOffset)) || !out.Write(header, sizeof header) ||
        !out.Seek(position))
      return false;
  }
  qj3def_BlockHeader h = chain.last;
  h.type = type;
  h.headerSize = designfile_ChunkHeaderSize;
  h.capacity = capacity;
  h.recordSize = recordSize;
  h.count = n;
  h.next = designfile_NoChunk;
  h.previous = chain.lastOffset;
  EncodeBlockHeader(header, h);
  chain.lastOffset = here;
  chain.last = h;
  return out.Write(header, sizeof header) && out.Write(records, std::size_t(n) * recordSize);
}

BlockWriter::BlockWriter(std::uint16_t type, std::uint16_t recordSize, std::uint16_t capacity)
    : type_(type), recordSize_(recordSize), capacity_(capacity)
{
}

bool BlockWriter::Append(ByteSink& out, Directory& directory, const std::uint8_t* record, std::size_t size)
{
  if (capacity_ == 0)
    return false;
  std::size_t room;
  std::uint8_t* slot = FreeSlots(room);
  // An encoding longer than the record size is cut to it, and the rest of a shorter one is zeroed
  // because the slot may still hold bytes of an earlier chunk.
  const std::size_t n = std::min<std::size_t>(size, recordSize_);
  std::memcpy(slot, record, n);
  std::memset(slot + n, 0, recordSize_ - n);
  return Fill(out, directory, 1);
}

bool BlockWriter::WriteFullChunk(ByteSink& out, Directory& directory)
{
  // Resetting the count leaves the buffer's bytes alone, so the chunk can still be written from
  // it.
  buffered_ = 0;
  return WriteChunk(out, directory, chain_, buffer_.data(), capacity_, recordSize_, type_, capacity_);
}

bool BlockWriter::Flush(ByteSink& out, Directory& directory)
{
  if (buffered_ == 0)
    return true;
  // Meant for the end of a block. Flushing does not advance the number the next record gets, so a
  // record appended after a partial chunk would no longer stand where its reference says.
  const std::uint16_t n = buffered_;
  buffered_ = 0;
  return WriteChunk(out, directory, chain_, buffer_.data(), n, recordSize_, type_, capacity_);
}

// --- Walking chains ---

bool ReadChunkHeader(ByteSource& in, std::int64_t offset, std::size_t headerLength, qj3def_BlockHeader& out)
{
  headerLength = std::min<std::size_t>(headerLength, designfile_ChunkHeaderSize);
  std::uint8_t bytes[designfile_ChunkHeaderSize] = {};
  if (offset < 0 || !in.Seek(static_cast<std::uint64_t>(offset)) || !in.Read(bytes, headerLength))
    return false;
  out = DecodeBlockHeader(bytes, headerLength);
  return true;
}

bool WalkChunkChain(ByteSource& in, std::int64_t firstOffset, std::uint16_t type, std::size_t headerLength,
                    const ChunkVisitor& visit)
{
  headerLength = std::min<std::size_t>(headerLength, designfile_ChunkHeaderSize);
  ChainGuard guard(in.Size());
  // The bytes of the chunks read so far.
  TakenRanges taken;
  std::vector<std::uint8_t> records;
  std::int64_t offset = firstOffset;
  while (true) {
    qj3def_BlockHeader h;
    // The guard runs before the header is read. It also ends the walk at a negative `next` other
    // than -2, which arrives here as the new offset.
    if (!guard.Step(offset, headerLength) || !ReadChunkHeader(in, offset, headerLength, h) || h.type != type)
      return false;
    // Widened first because two uint16 values are multiplied as int, which 65535 x 65535 would
    // overflow.
    const std::uint64_t recordBytes = std::uint64_t(h.count) * h.recordSize;
    if (recordBytes > in.Remaining())
      return false;
    // The guard compares starting offsets only; this also refuses a chunk that starts inside the
    // records of an earlier one.
    if (!taken.Take(std::uint64_t(offset), std::uint64_t(offset) + headerLength + recordBytes))
      return false;
    if (!in.ReadBytes(records, recordBytes))
      return false;
    // The records are valid only during the call, as the next chunk reuses the buffer.
    if (!visit(h, records.data()))
      return false;
    if (h.next == designfile_NoChunk)
      return true;
    offset = h.next;
  }
}

// --- ChainFileWriter ---

void ChainFileWriter::AddBlock(std::uint16_t type, std::uint16_t recordSize, std::uint16_t capacity)
{
  // The type is the index into the list, and Block() dereferences it unchecked, so each type must
  // be added before it is used.
  if (blocks_.size() <= type)
    blocks_.resize(std::size_t(type) + 1);
  blocks_[type] = std::make_unique<BlockWriter>(type, recordSize, capacity);
}

bool ChainFileWriter::Append(std::uint16_t block, const Encoder& record)
{
  return ok_ && (ok_ = Block(block).Append(*out_, directory_, record));
}

bool ChainFileWriter::Flush(std::initializer_list<std::uint16_t> order)
{
  // The order shows in the file: a block whose records have not yet filled a chunk gets its
  // directory entry here, unless one was reserved.
  for (std::uint16_t block : order)
    if (ok_)
      ok_ = Block(block).Flush(*out_, directory_);
  return ok_;
}

bool ChainFileWriter::AppendString(const CString& text, std::size_t longest, Encoder& referrer)
{
  const std::u16string units = Utf16Cut(text, longest);
  std::uint16_t index = 0; // the first string block whose field holds the text
  // The field must also hold the terminator, hence >=: 4 characters fit the field of 5 (type 6),
  // while 5 characters go to the field of 9 (type 7).
  while (index < 4 && units.size() >= designfile_StringChars[index])
    ++index;
  const std::uint16_t block = designfile_FirstStringBlock + index;
  designfile_RecordRef ref;
  // Taken before the append, which moves the block on to its next slot.
  if (!NextRef(block, ref))
    return false;
  Encoder record(2 * designfile_StringChars[index]);
  record.Text16(std::u16string_view(units), designfile_StringChars[index]);
  Ref(referrer, block, ref);
  return Append(block, record);
}

void ChainFileWriter::NoRef(Encoder& e)
{
  // A missing reference is stored as type 0, chunk 0xFFFE, slot 0.
  Ref(e, 0, designfile_RecordRef{});
}

void ChainFileWriter::Ref(Encoder& e, std::uint16_t type, const designfile_RecordRef& ref)
{
  e.U16(type);
  e.U16(ref.chunk);
  e.U16(ref.slot);
}

namespace {

// The sink of a write through a temporary. Writers put many small pieces (a chunk, its header,
// a header rewritten behind them), so the bytes gather in a buffer that goes to the file in large
// writes; a rewrite of bytes still in the buffer changes them there, one of bytes already in the
// file is written in place. The buffer holds the file's bytes from `base_` to the end written so
// far; the descriptor's own position stays at `base_`.
class TemporarySink : public ByteSink {
public:
  explicit TemporarySink(platform::AtomicFile& file) : file_(file), buffer_(kBufferSize) {}

  using ByteSink::Write;
  bool Write(const void* data, std::size_t n) override
  {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0 && !failed_) {
      // A rewrite that starts in the file and ends in the buffer is split: with base_ 1000 and
      // position 990, 18 bytes put 10 into the file, and the next round puts 8 into the buffer.
      if (position_ < base_) {
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, base_ - position_));
        failed_ = !file_.WriteAt(p, k, position_);
        p += k, n -= k, position_ += k;
      } else if (position_ - base_ == buffer_.size()) {
        // Flushing moves base_ up to the position, so the next round finds an empty buffer.
        failed_ = !Flush();
      } else if (pending_ == 0 && n >= buffer_.size()) {
        // A piece larger than the buffer goes straight to the file.
        failed_ = !file_.Write(p, n);
        base_ += n, position_ += n, n = 0;
      } else {
        const auto at = static_cast<std::size_t>(position_ - base_);
        const std::size_t k = std::min(n, buffer_.size() - at);
        std::memcpy(buffer_.data() + at, p, k);
        // The maximum keeps a rewrite in the middle of the buffer from shortening the content that
        // lies behind it.
        pending_ = std::max(pending_, at + k);
        p += k, n -= k, position_ += k;
      }
    }
    return !failed_;
  }

  // Any place up to the end written so far.
  bool Seek(std::uint64_t position) override
  {
    // Refusing places past the end keeps the file free of gaps that were never written.
    if (position > base_ + pending_)
      return false;
    position_ = position;
    return true;
  }
  std::uint64_t Position() const override { return position_; }

  // Writes what the buffer holds.
  bool Flush()
  {
    if (pending_ > 0 && !failed_) {
      failed_ = !file_.Write(buffer_.data(), pending_);
      base_ += pending_;
      pending_ = 0;
    }
    return !failed_;
  }

private:
  // 256 kB: large enough that most header rewrites land in memory and writes stay few, small
  // enough that a file of a few megabytes does not pay for touching a larger fresh buffer.
  static constexpr std::size_t kBufferSize = std::size_t(1) << 18;

  platform::AtomicFile& file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pending_ = 0;  // bytes of the buffer that are file content
  std::uint64_t base_ = 0;   // file offset of the buffer's first byte
  std::uint64_t position_ = 0;
  bool failed_ = false;
};

} // namespace

WriteOutcome WriteThroughTemporary(const wchar_t* path, const std::function<bool(ByteSink&)>& produce)
{
  platform::AtomicFile file;
  if (!path || !file.Open(path))
    return WriteOutcome::CreateFailed;
  try {
    TemporarySink sink(file);
    // The order matters: the sink may still hold up to 256 kB, which must reach the temporary
    // before Commit puts it in place of the target.
    if (!produce(sink) || !sink.Flush() || !file.Commit())
      return WriteOutcome::WriteFailed; // the temporary is dropped with `file`
  } catch (const std::bad_alloc&) {
    return WriteOutcome::OutOfMemory;
  }
  return WriteOutcome::Written;
}

} // namespace designfile
