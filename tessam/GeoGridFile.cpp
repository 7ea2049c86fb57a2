// The GD3 file of a grid: a 428-byte header (signature, version, kind, name, a directory of 20
// blocks, description), the 202-byte parameter block and two chains of chunks (12-byte headers,
// at most 1024 items each): the cell records and their cell numbers, stored alternately. All
// integers little-endian, reals IEEE, text UTF-16LE; written and read field by field.
#include "tessam/GeoGrid.h"

#include "tessam/DesignFileBytes.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "zentha/EpochTime.h"
#include "zentha/MemoryMap.h"
#include "zentha/Sparse2DArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>

using namespace designfile;

namespace {

// Translates a grid to and from its GD3 byte form. Reading runs the same parser over an open file
// or a memory block: the header gives a directory, the parameter block sets up the grid, and the
// record and index chains are then joined cell by cell through SetData. Writing goes the other
// way: a provisional header reserves its space, parameters and chunk pairs follow, and the header
// is written again once the chunk offsets are known. Counts, offsets and links read from a file
// are checked before they size a buffer or address a cell.
constexpr std::uint32_t kMajor = 1, kMinor = 5;
// Directory entry types. A type other than these is passed over when a grid is read.
constexpr std::uint16_t kParameters = 1, kIndex = 2, kRecords = 3;
// Stands in a chunk's link where there is no neighbour. File offsets are not negative, so it
// cannot be mistaken for one.
constexpr std::int32_t kEnd = -2;

// Versions 1.4 and up carry the description: 1.3 has none, 1.4 and 2.0 do.
bool HasDescription(std::uint32_t major, std::uint32_t minor)
{
  return major > 1 || (major == 1 && minor >= 4);
}

// Parses a header from bytes delivered one piece after the other by `read`.
template <class ReadFn> bool ParseHeader(ReadFn read, const char* signature, gd3def_FileHeader* h)
{
  *h = gd3def_FileHeader();
  // The fixed front part: 16 bytes of signature, three 4-byte numbers and the 2-byte name length.
  // What follows moves with that length, so the rest is read in pieces.
  std::uint8_t first[30];
  if (!signature || !read(first, 30))
    return false;
  // The terminating zero is compared too, so a signature that merely begins with the expected text
  // does not match.
  const std::size_t sigLength = std::strlen(signature) + 1;
  if (sigLength > 11 || std::memcmp(first, signature, sigLength) != 0)
    return false;
  std::memcpy(h->signature, first, 16);
  h->signature[15] = 0;
  h->majorVersion = GetU32(first + 16);
  h->minorVersion = GetU32(first + 20);
  h->kind = GetU32(first + 24);
  h->nameLength = GetU16(first + 28);
  // The length includes the terminator, so 0 is invalid; it would also make the index nameLength -
  // 1 below wrap round.
  if (h->nameLength == 0 || h->nameLength > 33)
    return false; // the name field holds 33 characters
  std::uint8_t name[68];
  // The two extra bytes are the entry count, which directly follows the name. At the longest name
  // of 33 characters this is 68 bytes, exactly the buffer.
  const std::size_t nameBytes = 2 * std::size_t(h->nameLength) + 2;
  if (!read(name, nameBytes))
    return false;
  for (std::size_t i = 0; i < h->nameLength; ++i)
    h->name[i] = static_cast<char16_t>(GetU16(name + 2 * i));
  // Forces a terminator, whatever the file holds in the last character.
  h->name[h->nameLength - 1] = 0;
  h->entryCount = GetU16(name + 2 * h->nameLength);
  if (h->entryCount > 20)
    return false; // the directory holds 20 entries
  std::uint8_t dir[200];
  // An entry takes 10 bytes: type 2, size 4, offset 4. Twenty of them fill the 200-byte buffer.
  if (!read(dir, 10 * std::size_t(h->entryCount)))
    return false;
  for (std::size_t i = 0; i < h->entryCount; ++i)
    h->directory[i] = gd3def_DirEntry{GetU16(dir + 10 * i), GetU32(dir + 10 * i + 2), GetU32(dir + 10 * i + 6)};
  if (HasDescription(h->majorVersion, h->minorVersion)) {
    std::uint8_t description[130];
    if (!read(description, 130))
      return false;
    for (std::size_t i = 0; i < 65; ++i)
      h->description[i] = static_cast<char16_t>(GetU16(description + 2 * i));
    h->description[64] = 0;
  }
  return true;
}

// A write that stores fewer bytes than asked counts as failed. The length must fit a DWORD, which
// the blocks and chunks written here do by far.
bool WriteAll(HANDLE file, const void* data, std::size_t n)
{
  DWORD done = 0;
  return n == 0 || (WriteFile(file, data, static_cast<DWORD>(n), &done, nullptr) && done == n);
}

bool SeekTo(HANDLE file, std::uint64_t offset)
{
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

// Moving by zero from the current position changes nothing and reports where the file stands.
bool Position(HANDLE file, std::uint64_t& offset)
{
  LARGE_INTEGER zero{}, now{};
  if (!SetFilePointerEx(file, zero, &now, FILE_CURRENT))
    return false;
  offset = static_cast<std::uint64_t>(now.QuadPart);
  return true;
}

void EncodeChunkHeader(const geogrid_ChunkHeader& h, std::uint8_t (&bytes)[12])
{
  PutU32(bytes, static_cast<std::uint32_t>(h.next));
  PutU32(bytes + 4, static_cast<std::uint32_t>(h.previous));
  PutU32(bytes + 8, static_cast<std::uint32_t>(h.count));
}

bool WriteChunkHeader(HANDLE file, const geogrid_ChunkHeader& h)
{
  std::uint8_t bytes[12];
  EncodeChunkHeader(h, bytes);
  return WriteAll(file, bytes, 12);
}

// Writes one chunk of a chain at the current position, patching the previous chunk's header.
bool WriteChunk(HANDLE file, std::int32_t* first, geogrid_ChunkHeader& header, geogrid_ChunkHeader& lastHeader,
                std::int32_t& lastChunk, std::uint16_t count, const void* items, std::size_t bytes)
{
  // Links are signed 32-bit offsets with negative values kept for the end mark, so a chunk cannot
  // start beyond 0x7FFFFFFF.
  std::uint64_t p = 0;
  if (!Position(file, p) || p > 0x7FFFFFFF)
    return false;
  const auto at = static_cast<std::int32_t>(p);
  // The first chunk of a chain has no predecessor to patch; its offset is handed out for the
  // directory instead.
  if (lastChunk == kEnd) {
    if (first)
      *first = at;
  } else {
    // The predecessor was written with an end mark, since the offset of its successor was not
    // known then. Its header is rewritten with the link, and the file returns to p for the new
    // chunk. With 1500 records of 8 bytes, the record chunk at 630 gets 12942 as its next link,
    // after the index chunk at 8834.
    lastHeader.next = at;
    if (!SeekTo(file, static_cast<std::uint64_t>(lastChunk)) || !WriteChunkHeader(file, lastHeader) ||
        !SeekTo(file, p))
      return false;
  }
  header.previous = lastChunk;
  header.count = count;
  lastChunk = at;
  const bool ok = WriteChunkHeader(file, header) && WriteAll(file, items, bytes);
  // Kept so that the next call can write this header again with only the link changed.
  lastHeader = header;
  return ok;
}

// The byte ranges of the chunks read from one file. Nothing in a chain keeps a chunk from lying
// inside another one's items, and such bytes would be read twice: as more records or cell values
// than the file holds, and, along a chain of such chunks, as many times the memory of the file.
class ChunkRanges {
public:
  // True, and the range kept, when [begin, end) shares no byte with a range kept before.
  bool Take(std::uint64_t begin, std::uint64_t end)
  {
    // The kept ranges are disjoint and ordered, so only the two neighbours of begin can overlap.
    // This one starts at or after begin and collides if it starts before end.
    const auto after = m_ranges.lower_bound(begin);
    if (after != m_ranges.end() && after->first < end)
      return false;
    // The range before collides if it reaches past begin. With [100, 200) kept, [150, 160) is
    // refused, while [200, 300) only touches it and is accepted.
    if (after != m_ranges.begin() && std::prev(after)->second > begin)
      return false;
    m_ranges.emplace_hint(after, begin, end);
    return true;
  }

private:
  std::map<std::uint64_t, std::uint64_t> m_ranges; // begin -> end
};

} // namespace

// Writes a full 33-character name and 20 entries whatever the header's own counts say, so the size
// is constant and the header can be overwritten in place. The fields end at 30 + 66 = 96, 98, 298
// and 428 bytes.
void geogrid_EncodeHeader(const gd3def_FileHeader& h, std::uint8_t (&bytes)[GD3_HEADER_SIZE])
{
  std::memset(bytes, 0, sizeof bytes);
  // At most 10 characters are copied into the cleared field, so a terminator follows, and
  // ParseHeader accepts no longer signature either.
  std::memcpy(bytes, h.signature, std::min<std::size_t>(std::strlen(h.signature), 10));
  PutU32(bytes + 16, h.majorVersion);
  PutU32(bytes + 20, h.minorVersion);
  PutU32(bytes + 24, h.kind);
  PutU16(bytes + 28, 33);
  for (int i = 0; i < 33; ++i)
    PutU16(bytes + 30 + 2 * i, h.name[i]);
  PutU16(bytes + 96, 20);
  for (int i = 0; i < 20; ++i) {
    PutU16(bytes + 98 + 10 * i, h.directory[i].type);
    PutU32(bytes + 100 + 10 * i, h.directory[i].size);
    PutU32(bytes + 104 + 10 * i, h.directory[i].offset);
  }
  for (int i = 0; i < 65; ++i)
    PutU16(bytes + 298 + 2 * i, h.description[i]);
}

bool geogrid_ReadHeader(HANDLE file, const char* signature, gd3def_FileHeader* header)
{
  if (file == INVALID_HANDLE_VALUE || !file || !header)
    return false;
  // Sequential reads from the file's current position, which is left behind the header on success.
  auto read = [file](void* buffer, std::size_t n) {
    DWORD got = 0;
    return n == 0 || (ReadFile(file, buffer, static_cast<DWORD>(n), &got, nullptr) && got == n);
  };
  return ParseHeader(read, signature, header);
}

bool geogrid_ReadHeader(geogrid_Source& source, const char* signature, gd3def_FileHeader* header)
{
  // A source has no position of its own, so the offset is counted here and moves on only after a
  // successful read.
  std::uint64_t at = 0;
  auto read = [&source, &at](void* buffer, std::size_t n) {
    if (!source.ReadAt(at, buffer, n))
      return false;
    at += n;
    return true;
  };
  return header && ParseHeader(read, signature, header);
}

// The size is taken once. If it cannot be had it stays 0, and ReadAt then refuses any read of one
// byte or more.
geogrid_FileSource::geogrid_FileSource(HANDLE file) : m_file(file)
{
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0)
    m_size = static_cast<std::uint64_t>(size.QuadPart);
}

bool geogrid_FileSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t n)
{
  // Subtracting after the first test avoids the sum offset + n, which could wrap and pass for a
  // small value.
  if (offset > m_size || n > m_size - offset)
    return false;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(m_file, at, nullptr, FILE_BEGIN))
    return false;
  auto* out = static_cast<std::uint8_t*>(buffer);
  // ReadFile takes a 32-bit count, so large reads go in parts of at most 1 GiB. A part may come
  // back short and the loop goes on from there; zero bytes means the file has ended early.
  while (n > 0) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(m_file, out, want, &got, nullptr) || got == 0)
      return false;
    out += got;
    n -= got;
  }
  return true;
}

bool geogrid_MemorySource::ReadAt(std::uint64_t offset, void* buffer, std::size_t n)
{
  if (offset > m_size || n > m_size - offset)
    return false;
  // With n = 0 the block may be a null pointer, which memcpy must not be given.
  if (n)
    std::memcpy(buffer, m_data + offset, n);
  return true;
}

bool geogrid_ReadInternalName(const wchar_t* path, const char* signature, CString& name, CString& description)
{
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  gd3def_FileHeader header;
  // The file is closed before the result is looked at, so both outcomes release it. On failure
  // name and description keep their values.
  const bool ok = geogrid_ReadHeader(file, signature, &header);
  CloseHandle(file);
  if (!ok)
    return false;
  name = TextOf(header.name, 32);
  description = TextOf(header.description, 64);
  return true;
}

void geogrid_SetHeaderText(gd3def_FileHeader& header, const CString& name, const CString& description)
{
  // The texts pass through a byte buffer in file order and are read back as 16-bit units. The
  // buffer is sized for the longer text, 65 units of 2 bytes.
  std::uint8_t text[130];
  PutText(text, 33, name, 32);
  for (int i = 0; i < 33; ++i)
    header.name[i] = static_cast<char16_t>(GetU16(text + 2 * i));
  PutText(text, 65, description, 64);
  for (int i = 0; i < 65; ++i)
    header.description[i] = static_cast<char16_t>(GetU16(text + 2 * i));
}

double geogrid_HeaderVersion(const gd3def_FileHeader& header)
{
  const std::uint32_t u = 100u * header.majorVersion + header.minorVersion;
  return std::floor(double(u) + 0.1) / 100.0;
}

// Called once per stored cell with column and row. Records and cell numbers collect in two
// parallel buffers, so item i of a record chunk belongs to item i of the index chunk written right
// after it.
bool geogrid_WriteRecord(int first, int second, void* record, void* data)
{
  auto* c = static_cast<geogrid_WriteContext*>(data);
  std::memcpy(c->recordBuffer + std::size_t(c->countInChunk) * c->recordLength, record, c->recordLength);
  // The cell number is column * NRows + row: column 3, row 4 with 100 rows gives 304. The product
  // is formed in 64 bits before it is narrowed.
  c->indexBuffer[c->countInChunk] =
      static_cast<std::uint32_t>(static_cast<std::int64_t>(first) * c->stride + second);
  ++c->countInChunk;
  --c->remaining;
  // A partly filled last chunk is written only because remaining reaches 0, so remaining must
  // start as the exact number of cells to be visited.
  if (c->countInChunk < c->recordsPerChunk && c->remaining != 0)
    return true;
  HANDLE file = *c->file;
  if (!WriteChunk(file, c->firstRecordChunk, c->recordHeader, c->lastRecordHeader, c->lastRecordChunk,
                  c->countInChunk, c->recordBuffer, std::size_t(c->countInChunk) * c->recordLength))
    c->failed = true;
  std::vector<std::uint8_t> indices(std::size_t(c->countInChunk) * 4);
  for (std::size_t i = 0; i < c->countInChunk; ++i)
    PutU32(indices.data() + 4 * i, c->indexBuffer[i]);
  if (!WriteChunk(file, c->firstIndexChunk, c->indexHeader, c->lastIndexHeader, c->lastIndexChunk,
                  c->countInChunk, indices.data(), indices.size()))
    c->failed = true;
  c->countInChunk = 0;
  return true;
}

// --- Reading ---

bool CGeoGrid::Read(const wchar_t* path)
{
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  // The source only borrows the handle, so it is closed here, after reading has finished.
  geogrid_FileSource source(file);
  AutoLock lock(*this);
  const bool ok = ReadSource(source, path);
  CloseHandle(file);
  return ok;
}

bool CGeoGrid::ReadFromMemory(const std::uint8_t* data, std::size_t size)
{
  // The block is needed only during this call, since the records are copied out of it before they
  // reach the cells.
  geogrid_MemorySource source(data, size);
  AutoLock lock(*this);
  return ReadSource(source, nullptr);
}

// Block layout by byte: origin east 0, north 8, interval 16, orientation 24, columns 32, rows 36,
// record size 40, creation time 42, field codes 50, record count 178, last update 182, Y scalar
// 186, stagger 194. The file has interval before orientation, SetGrid takes them the other way
// round.
bool CGeoGrid::ParseParameters(const std::uint8_t* b, const gd3def_FileHeader& header,
                               std::vector<std::uint8_t>& records, std::uint32_t& recordCount,
                               std::uint32_t& lastCellUpdate, std::uint64_t fileSize)
{
  const bool typed = header.majorVersion > 1 || header.minorVersion > 0;
  const std::uint16_t recordSize = GetU16(b + 40);
  const std::int32_t nCols = static_cast<std::int32_t>(GetU32(b + 32));
  const std::int32_t nRows = static_cast<std::int32_t>(GetU32(b + 36));
  const std::uint32_t dataCount = GetU32(b + 178);
  // A record is made of whole 4-byte fields, at most 32 of them. Size 0 is accepted only for a
  // grid without data.
  if (recordSize % 4 != 0 || recordSize > 4 * GD3_MAX_FIELDS || (recordSize == 0 && dataCount != 0))
    return false;
  // Every record needs its bytes and its 4-byte cell number in the file, and a cell of its own.
  if (std::uint64_t(dataCount) * (recordSize + 4u) > fileSize || nCols < 0 || nRows < 0 ||
      std::uint64_t(dataCount) > std::uint64_t(nCols) * std::uint64_t(nRows))
    return false;
  std::int32_t fields[GD3_MAX_FIELDS];
  std::fill(std::begin(fields), std::end(fields), std::int32_t(gd3def_None));
  // Version 1.0 does not use the stored field codes, so elevation and flags are assumed for the
  // first two. SetGrid keeps only as many as the record size gives: 8 bytes make two fields.
  fields[0] = gd3def_Elevation;
  fields[1] = gd3def_Flags;
  if (typed)
    for (int i = 0; i < GD3_MAX_FIELDS; ++i)
      fields[i] = static_cast<std::int32_t>(GetU32(b + 50 + 4 * i));
  if (!SetGrid(GetF64(b), GetF64(b + 8), GetF64(b + 24), GetF64(b + 16), nCols, nRows, recordSize / 4, fields,
               GetF64(b + 186), GetF64(b + 194)))
    return false;
  if (typed)
    m_created = GetU64(b + 42);
  // The count has been held against the file size above, so a false count cannot ask for more
  // memory than the file is long: 1000 records of 8 bytes need a file of at least 12000 bytes.
  records.assign(std::size_t(dataCount) * recordSize, 0);
  recordCount = dataCount;
  // Handed back instead of stored, because each SetData during loading overwrites the member.
  lastCellUpdate = GetU32(b + 182);
  return true;
}

bool CGeoGrid::ReadSource(geogrid_Source& source, const wchar_t* path)
{
  gd3def_FileHeader header;
  // A header that is not accepted returns before the reset, so the present grid stays as it is.
  // Later failures end with a reset grid.
  if (!geogrid_ReadHeader(source, m_signature, &header))
    return false;
  Reset();
  if (path)
    SetFilePath(CString(path));
  // Stays in force for version 1.0, for which ParseParameters takes no creation time from the
  // block.
  m_created = _currentjavatime();
  SetName(TextOf(header.name, 32));
  SetDescription(TextOf(header.description, 64));

  // Versions 1.0 and 1.1 have one index value per cell, later ones one per record.
  const bool dense = header.majorVersion == 1 && header.minorVersion < 2;
  const std::uint64_t fileSize = source.Size();
  std::vector<std::uint8_t> records; // the data chain's records, in file order
  std::uint32_t recordCount = 0;     // records the parameter block announced
  std::uint32_t recordsRead = 0;
  std::uint32_t lastCellUpdate = 0;
  bool haveParameters = false, haveRecords = false, haveIndex = false;
  ChunkRanges chunksRead; // of both chains: a record chunk is no index chunk either
  bool ok = true;
  try {
    for (int e = 0; e < header.entryCount && ok; ++e) {
      const gd3def_DirEntry& entry = header.directory[e];
      if (entry.type == kParameters) {
        std::uint8_t block[GD3_PARAMETER_SIZE] = {};
        // A shorter block leaves the tail of this buffer as prepared: a Y scalar of 1 and a
        // stagger of 0. A longer one is read only up to 202 bytes.
        PutF64(block + 186, 1.0);
        const std::size_t n = std::min<std::uint32_t>(entry.size, GD3_PARAMETER_SIZE);
        // A second parameter block is refused, as it would reset the grid and its cells.
        ok = !haveParameters && source.ReadAt(entry.offset, block, n) &&
             ParseParameters(block, header, records, recordCount, lastCellUpdate, fileSize);
        haveParameters = true;
      } else if (entry.type == kRecords || entry.type == kIndex) {
        const bool index = entry.type == kIndex;
        // Chains come after the parameter block, records before their numbers, once each.
        if (entry.size != GD3_CHUNK_HEADER_SIZE || !haveParameters || (index ? haveIndex || !haveRecords : haveRecords)) {
          ok = false;
          break;
        }
        (index ? haveIndex : haveRecords) = true;
        const std::uint64_t cells = std::uint64_t(m_nCols) * std::uint64_t(m_nRows);
        std::uint64_t offset = entry.offset;
        std::uint64_t k = 0; // position in the whole index chain
        std::uint64_t chunks = 0;
        // A chunk takes at least its 12-byte header, so a chain of separate chunks cannot have
        // more links than this. The limit ends a chain that never reaches its end mark.
        const std::uint64_t maxChunks = fileSize / GD3_CHUNK_HEADER_SIZE + 1;
        std::vector<std::uint8_t> items;
        while (ok) {
          std::uint8_t h[12];
          if (++chunks > maxChunks || !source.ReadAt(offset, h, 12)) {
            ok = false;
            break;
          }
          const auto next = static_cast<std::int32_t>(GetU32(h));
          const auto count = static_cast<std::int32_t>(GetU32(h + 8));
          // The count is read as signed, so both ends are tested before it is used as a size.
          if (count < 0 || count > std::int32_t(GD3_CHUNK_ITEMS)) {
            ok = false;
            break;
          }
          const std::size_t itemSize = index ? 4 : std::size_t(m_recordSize);
          // No more index values than cells (dense) or records (later versions).
          if (index && k + std::uint32_t(count) > (dense ? cells : std::uint64_t(recordsRead))) {
            ok = false;
            break;
          }
          // Taking the whole range, header included, also stops a chain that leads back to one of
          // its own chunks.
          if (!chunksRead.Take(offset, offset + 12 + std::uint64_t(count) * itemSize)) {
            ok = false;
            break;
          }
          if (!index) {
            // The buffer was sized for recordCount records, so the sum over all chunks must stay
            // within it.
            if (std::uint64_t(recordsRead) + std::uint32_t(count) > recordCount ||
                !source.ReadAt(offset + 12, records.data() + std::size_t(recordsRead) * itemSize,
                               std::size_t(count) * itemSize)) {
              ok = false;
              break;
            }
            recordsRead += std::uint32_t(count);
          } else {
            items.resize(std::size_t(count) * 4);
            if (!source.ReadAt(offset + 12, items.data(), items.size())) {
              ok = false;
              break;
            }
            // Here k runs on across chunks: after a first chunk of 1024 values the second starts
            // at 1024. A skipped value still advances it.
            for (std::int32_t i = 0; i < count && ok; ++i, ++k) {
              const auto v = static_cast<std::int32_t>(GetU32(items.data() + 4 * i));
              // Marks a position without data; other negative values are refused below.
              if (v == -1)
                continue;
              // Dense (1.0, 1.1): value k is the record of cell k; later: value k is the cell of record k.
              const std::uint64_t cell = dense ? k : std::uint64_t(std::uint32_t(v));
              // With 100 rows, cell 304 holding record 7 is value 7 at position 304 in the dense
              // form, and value 304 at position 7 in the later one.
              const std::uint64_t record = dense ? std::uint64_t(std::uint32_t(v)) : k;
              if (v < 0 || cell >= cells || record >= recordsRead || m_nRows == 0) {
                ok = false;
                break;
              }
              // Undoes the cell number: 304 with 100 rows is column 304 / 100 = 3 and row 304 %
              // 100 = 4. A cell named twice is counted once, since SetData sees that it already
              // has data.
              ok = SetData(static_cast<int>(cell / std::uint64_t(m_nRows)), static_cast<int>(cell % std::uint64_t(m_nRows)),
                           records.data() + record * std::uint64_t(m_recordSize));
            }
          }
          if (next == kEnd)
            break;
          if (next < 0) {
            ok = false;
            break;
          }
          offset = static_cast<std::uint32_t>(next);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    Reset();
    return false;
  }
  // Must follow the cells, because SetData stamps the present time; the same calls also set the
  // modified flag, cleared next.
  m_lastCellUpdate = lastCellUpdate;
  m_modified = 0;
  CalcFringes(true);
  return true;
}

// --- Writing ---

bool CGeoGrid::WriteGridPart(HANDLE file, gd3def_FileHeader& header, int chunkCapacity)
{
  std::memcpy(header.signature, m_signature, sizeof header.signature);
  header.majorVersion = kMajor;
  header.minorVersion = kMinor;
  header.kind = 0;
  header.nameLength = 33;
  header.entryCount = 20;
  geogrid_SetHeaderText(header, Name(), Description());
  std::uint8_t head[GD3_HEADER_SIZE];
  geogrid_EncodeHeader(header, head);
  // This first header only reserves the 428 bytes, as the chunk offsets for its directory are not
  // yet known.
  if (!WriteAll(file, head, sizeof head))
    return false;

  header.directory[0] = gd3def_DirEntry{kParameters, GD3_PARAMETER_SIZE, std::uint32_t(GD3_HEADER_SIZE)};
  std::uint8_t block[GD3_PARAMETER_SIZE] = {};
  PutF64(block, m_origin.east);
  PutF64(block + 8, m_origin.north);
  PutF64(block + 16, m_interval);
  PutF64(block + 24, m_orientation);
  PutU32(block + 32, static_cast<std::uint32_t>(m_nCols));
  PutU32(block + 36, static_cast<std::uint32_t>(m_nRows));
  PutU16(block + 40, static_cast<std::uint16_t>(m_recordSize));
  PutU64(block + 42, m_created);
  // Slots beyond the field count are stored as unused, so the block has the same length for any
  // number of fields.
  for (int i = 0; i < GD3_MAX_FIELDS; ++i)
    PutU32(block + 50 + 4 * i, static_cast<std::uint32_t>(i < m_fieldCount ? m_fields[i] : gd3def_None));
  PutU32(block + 178, m_dataCount);
  PutU32(block + 182, m_lastCellUpdate);
  PutF64(block + 186, m_scalarY);
  PutF64(block + 194, m_staggerX);
  if (!WriteAll(file, block, sizeof block))
    return false;

  if (m_dataCount != 0 && m_cells) {
    // A cell's number in the file (column x NRows + row) is a signed 32-bit value: a grid with
    // more cells than that numbers cannot be written whole.
    if (std::int64_t(m_nCols) * m_nRows - 1 > INT32_MAX)
      return false;
    const std::uint16_t perChunk = static_cast<std::uint16_t>(GD3_CHUNK_ITEMS);
    (void)chunkCapacity; // a chunk holds at most 1024 items whatever the buffer size asked
    // At least 4 bytes per record, so the buffer is not empty for a grid whose records have no
    // fields.
    std::vector<std::uint8_t> recordBuffer(std::size_t(perChunk) * std::max<std::int32_t>(m_recordSize, 4));
    std::vector<std::uint32_t> indexBuffer(perChunk);
    std::int32_t firstRecords = 0, firstIndex = 0;
    geogrid_WriteContext c;
    c.file = &file;
    c.firstRecordChunk = &firstRecords;
    c.firstIndexChunk = &firstIndex;
    c.firstDimensionCount = m_nCols;
    c.stride = m_nRows;
    c.recordLength = static_cast<std::uint16_t>(m_recordSize);
    c.recordsPerChunk = perChunk;
    c.recordBuffer = recordBuffer.data();
    c.indexBuffer = indexBuffer.data();
    c.remaining = static_cast<std::int32_t>(m_dataCount);
    m_cells->IterateAll(&geogrid_WriteRecord, &c);
    // A remainder other than 0 means that the store visited more or fewer cells than the data
    // count says, so the record count already written would not match the chains.
    if (c.failed || c.remaining != 0)
      return false;
    // Records come before the index, the order ReadSource insists on. Without data both entries
    // keep type 0 and are ignored when read.
    header.directory[1] = gd3def_DirEntry{kRecords, GD3_CHUNK_HEADER_SIZE, std::uint32_t(firstRecords)};
    header.directory[2] = gd3def_DirEntry{kIndex, GD3_CHUNK_HEADER_SIZE, std::uint32_t(firstIndex)};
  }
  geogrid_EncodeHeader(header, head);
  std::uint64_t end = 0;
  // Returns to the end after rewriting the header, so that WriteExtraBlocks appends behind the
  // chunks.
  return Position(file, end) && SeekTo(file, 0) && WriteAll(file, head, sizeof head) && SeekTo(file, end);
}

// A plain grid has nothing to append; returning false from an override makes Write give up the
// file.
bool CGeoGrid::WriteExtraBlocks(HANDLE, gd3def_FileHeader&)
{
  return true;
}

bool CGeoGrid::Write(const wchar_t* path, int chunkCapacity)
{
  platform::AtomicFile out;
  // Opened before the lock is taken, so a path that cannot be opened fails without waiting for
  // other threads.
  if (!out.Open(path))
    return false;
  AutoLock lock(*this);
  gd3def_FileHeader header;
  HANDLE file = out.Handle();
  bool ok = false;
  try {
    ok = file && file != INVALID_HANDLE_VALUE && WriteGridPart(file, header, chunkCapacity) &&
         WriteExtraBlocks(file, header);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // Abandon also follows a failed Commit. Path and modified flag change only after success, so a
  // failed write still leaves the grid marked as changed if it was.
  if (!ok || !out.Commit()) {
    out.Abandon();
    return false;
  }
  SetFilePath(CString(path));
  m_modified = 0;
  return true;
}
