// The TN3 file of a TIN: a 428-byte header with signature, version, name, a directory of blocks and
// a description; each block a chain of chunks (22-byte header, up to 128 records). All integers are
// little-endian, reals IEEE doubles, text UTF-16LE. Records are written in place into a buffer that
// goes to the file in pieces of 4 MiB.
#include "tessam/GeoTIN.h"

#include "tessam/DesignFileBytes.h"
#include "tessam/TinEdgeLink.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>

namespace {

constexpr char kSignature[] = "Halvex TN3";
constexpr std::uint32_t kMajor = 1, kMinor = 2;
constexpr std::size_t kHeaderSize = 428;
constexpr std::uint32_t kChunkHeader = 22;
constexpr std::uint32_t kPerChunk = 128;
constexpr std::uint16_t kNoneHalf = 0xFFFE;

enum Block : std::uint16_t {
  kPoints = 1,
  kTriangles = 2,
  kSegments = 3,
  kRegionSeeds = 4,
  kHoleSeeds = 5,
  kStatus = 6
};
constexpr std::uint32_t kRecordSize[7] = {0, 24, 36, 12, 16, 16, 4};

void SetError(geotin_Error* error, geotin_Error value)
{
  if (error)
    *error = value;
}

// --- Little-endian writing ---

struct Bytes {
  std::vector<std::uint8_t> data;
  void U16(std::uint16_t v) { data.insert(data.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
  void U32(std::uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
      data.push_back(std::uint8_t(v >> (8 * i)));
  }
  void Zeros(std::size_t n) { data.insert(data.end(), n, 0); }
  // At most maxChars UTF-16 units, zero-terminated, padded with zeros to maxChars + 1 units.
  void Text(const CString& text, std::size_t maxChars)
  {
    std::u16string units = platform::ToUtf16(text);
    std::size_t n = std::min(units.size(), maxChars);
    if (n > 0 && n < units.size() && units[n - 1] >= 0xD800 && units[n - 1] < 0xDC00)
      --n; // never keep half of a surrogate pair
    for (std::size_t i = 0; i <= maxChars; ++i)
      U16(i < n ? static_cast<std::uint16_t>(units[i]) : 0);
  }
};

// --- Records written in place into a buffer that goes to the file in large pieces ---

// An index as kind, chunk number and position in chunk; none as (0xFFFE, 0xFFFE).
void PutRef(std::uint8_t* p, std::uint16_t kind, std::uint32_t index)
{
  designfile::PutU16(p, kind);
  if (index == GEOTIN_NONE) {
    designfile::PutU16(p + 2, kNoneHalf);
    designfile::PutU16(p + 4, kNoneHalf);
  } else {
    designfile::PutU16(p + 2, static_cast<std::uint16_t>(index >> 7));
    designfile::PutU16(p + 4, static_cast<std::uint16_t>(index & 0x7F));
  }
}

class FileSink {
public:
  static constexpr std::size_t kSize = std::size_t(1) << 22;
  explicit FileSink(HANDLE file) : m_file(file), m_buffer(kSize) {}
  // Room for n bytes (at most kSize), after flushing the buffer when it has less left.
  std::uint8_t* Take(std::size_t n)
  {
    if (m_used + n > m_buffer.size())
      Flush();
    std::uint8_t* p = m_buffer.data() + m_used;
    m_used += n;
    return p;
  }
  // Writes what the buffer holds; false once any write has failed.
  bool Flush()
  {
    if (m_ok && m_used > 0) {
      DWORD written = 0;
      m_ok = WriteFile(m_file, m_buffer.data(), static_cast<DWORD>(m_used), &written, nullptr) && written == m_used;
    }
    m_used = 0;
    return m_ok;
  }
  bool Ok() const { return m_ok; }

private:
  HANDLE m_file;
  std::vector<std::uint8_t> m_buffer;
  std::size_t m_used = 0;
  bool m_ok = true;
};

// --- Little-endian reading with bounds ---

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  bool Has(std::uint64_t at, std::uint64_t n) const { return at <= size && n <= size - at; }
  std::uint16_t U16(std::size_t at) const { return designfile::GetU16(data + at); }
  std::uint32_t U32(std::size_t at) const { return designfile::GetU32(data + at); }
  double F64(std::size_t at) const { return designfile::GetF64(data + at); }
};

bool VersionAtLeast12(std::uint32_t major, std::uint32_t minor)
{
  return major > 1 || (major == 1 && minor >= 2);
}

// Parses a header from a sequence of bytes delivered by `read` (which returns false when short).
template <class ReadFn> int ParseHeader(ReadFn read, const char* signature, tn3def_FileHeader* h)
{
  std::memset(h, 0, sizeof *h);
  std::uint8_t first[30];
  if (!signature || !read(first, 30))
    return 0;
  const std::size_t sigLength = std::strlen(signature) + 1;
  if (sigLength > 16 || std::memcmp(first, signature, sigLength) != 0)
    return 0;
  std::memcpy(h->signature, first, 16);
  const Reader r{first, 30};
  h->majorVersion = r.U32(16);
  h->minorVersion = r.U32(20);
  h->nameLength = r.U16(28);
  // The name field holds 33 characters; other lengths would not fit it.
  if (h->nameLength == 0 || h->nameLength > 33)
    return 0;
  std::uint8_t name[68];
  const std::size_t nameBytes = 2 * std::size_t(h->nameLength) + 2;
  if (!read(name, nameBytes))
    return 0;
  const Reader rn{name, nameBytes};
  for (std::size_t i = 0; i < h->nameLength; ++i)
    h->name[i] = static_cast<char16_t>(rn.U16(2 * i));
  h->name[h->nameLength - 1] = 0;
  h->entryCount = rn.U16(2 * h->nameLength);
  if (h->entryCount > 20)
    return 0; // the directory holds 20 entries
  std::uint8_t dir[200];
  if (!read(dir, 10 * std::size_t(h->entryCount)))
    return 0;
  const Reader rd{dir, 200};
  for (std::size_t i = 0; i < h->entryCount; ++i)
    h->directory[i] = tn3def_DirEntry{rd.U16(10 * i), rd.U32(10 * i + 2), rd.U32(10 * i + 6)};
  if (VersionAtLeast12(h->majorVersion, h->minorVersion)) {
    std::uint8_t description[130];
    if (!read(description, 130))
      return 0;
    const Reader rs{description, 130};
    for (std::size_t i = 0; i < 65; ++i)
      h->description[i] = static_cast<char16_t>(rs.U16(2 * i));
    h->description[64] = 0;
  }
  return 1;
}

CString HeaderText(const char16_t* text, std::size_t maxChars)
{
  std::size_t n = 0;
  while (n < maxChars && text[n])
    ++n;
  return platform::FromUtf16(text, n);
}

struct Chain {
  std::uint32_t first = 0;
  bool present = false;
  std::uint64_t count = 0;
  std::uint32_t capacity = 0;
  struct Chunk {
    std::size_t recordsAt;
    std::uint32_t count;
    std::uint32_t recordSize;
  };
  std::vector<Chunk> chunks;
};

// Follows a block's chunk chain, checking every header and that every chunk lies inside the file.
bool WalkChain(designfile::ByteSource& in, std::uint16_t type, std::uint32_t headerSize, Chain& chain)
{
  if (!chain.present)
    return true;
  std::uint64_t offset = chain.first;
  const std::uint64_t size = in.Size();
  const std::uint64_t maxChunks = size / kChunkHeader + 1;
  std::uint64_t held = 0; // record bytes of the chunks so far, at most the file's size
  std::uint8_t bytes[kChunkHeader];
  const Reader r{bytes, kChunkHeader};
  while (true) {
    if (chain.chunks.size() >= maxChunks || offset > size || headerSize > size - offset || !in.Seek(offset) ||
        !in.Read(bytes, kChunkHeader))
      return false;
    if (r.U16(0) != type)
      return false;
    const std::uint32_t count = r.U32(6);
    const std::uint32_t recordSize = r.U32(10);
    const auto next = static_cast<std::int32_t>(r.U32(14));
    if (recordSize < kRecordSize[type] || recordSize > 65536)
      return false; // shorter records than the layout, or absurd ones, are not a TN3 file
    const std::uint64_t recordsAt = offset + headerSize;
    const std::uint64_t recordBytes = std::uint64_t(count) * recordSize;
    // The chain's chunks together hold no more record bytes than the file: chunks laid over the
    // records of others would count the same bytes again, and size the tables far beyond the file.
    if (recordsAt > size || recordBytes > size - recordsAt || recordBytes > size - held)
      return false;
    held += recordBytes;
    chain.chunks.push_back({static_cast<std::size_t>(recordsAt), count, recordSize});
    chain.count += count;
    chain.capacity = std::max(chain.capacity, count);
    if (next == -2)
      return chain.count < GEOTIN_NONE;
    if (next < 0)
      return false;
    offset = static_cast<std::uint32_t>(next);
  }
}

// The records of one chunk at a time, in place in the source's buffer where it can lend them, else
// read into one buffer that every chunk reuses.
class ChunkRecords {
public:
  explicit ChunkRecords(designfile::ByteSource& in) : m_in(in) {}
  // The chunk's records, or null when they cannot be read (the file changed under the reader).
  const Reader* Load(const Chain::Chunk& c)
  {
    const std::size_t n = std::size_t(c.count) * c.recordSize;
    if (!m_in.Seek(c.recordsAt))
      return nullptr;
    const std::uint8_t* lent = m_in.View(n);
    if (!lent) {
      if (m_bytes.size() < n)
        m_bytes.resize(n);
      if (!m_in.Read(m_bytes.data(), n))
        return nullptr;
      lent = m_bytes.data();
    }
    m_reader = Reader{lent, n};
    return &m_reader;
  }

private:
  designfile::ByteSource& m_in;
  std::vector<std::uint8_t> m_bytes;
  Reader m_reader{nullptr, 0};
};

// How many triangle records ahead the reader fetches the corners of.
constexpr std::uint32_t kCornersAhead = 8;

std::uint32_t Decode(const Reader& r, std::size_t at, std::uint32_t capacity, std::uint32_t limit)
{
  const std::uint16_t c = r.U16(at + 2), k = r.U16(at + 4);
  if (c == kNoneHalf || k == kNoneHalf)
    return GEOTIN_NONE;
  const std::uint64_t index = std::uint64_t(c) * capacity + k;
  return index < limit ? static_cast<std::uint32_t>(index) : GEOTIN_NONE - 1; // out of range marker
}

} // namespace

int geotin_ReadHeader(HANDLE file, const char* signature, tn3def_FileHeader* header)
{
  if (file == INVALID_HANDLE_VALUE || !file || !header)
    return 0;
  auto read = [file](void* buffer, std::size_t n) {
    DWORD got = 0;
    return n == 0 || (ReadFile(file, buffer, static_cast<DWORD>(n), &got, nullptr) && got == n);
  };
  return ParseHeader(read, signature, header);
}

int geotin_GetInternalName(const wchar_t* path, CString& name, CString& description)
{
  return geotin_ReadInternalName(path, kSignature, name, description);
}

int geotin_ReadInternalName(const wchar_t* path, const char* signature, CString& name, CString& description)
{
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 0;
  tn3def_FileHeader header;
  const int ok = geotin_ReadHeader(file, signature, &header);
  CloseHandle(file);
  if (!ok)
    return 0;
  name = HeaderText(header.name, 32);
  description = HeaderText(header.description, 64);
  return 1;
}

bool geotin_TN3CanReferToAll(std::uint32_t pointCount, std::uint32_t triangleCount)
{
  constexpr std::uint64_t kMaxRecords = std::uint64_t(kNoneHalf) * kPerChunk;
  return pointCount <= kMaxRecords && triangleCount <= kMaxRecords;
}

int CGeoTIN::Write(const wchar_t* path, geotin_Error* error, geotin_ProgressCallback progress, void* userData)
{
  // The new content goes to a temporary beside the target, renamed over it only when complete:
  // a failed write leaves an earlier file as it was.
  platform::AtomicFile out;
  if (!path || !out.Open(path)) {
    SetError(error, geotin_CreateError);
    return 0;
  }
  HANDLE file = out.Handle();
  if (progress)
    progress(userData, 0.0);
  AutoLock lock(*this);
  ApplyTriangleDeletions();

  // Points lose their selection and triangles marked deleted their corners, as the file stores
  // them: each as its record is encoded (one pass over the tables instead of two), and all of
  // them at the end when the write stops short.
  auto cleanPoint = [this](std::uint32_t i) { m_points[i].status &= ~GEOTIN_PT_SELECTED; };
  auto cleanTriangle = [this](std::uint32_t i) {
    geotin_Triangle& t = m_triangles[i];
    if (t.flags & GEOTIN_TRI_DELETED)
      t.point[0] = t.point[1] = t.point[2] = GEOTIN_NONE;
  };
  auto cleanAll = [&] {
    for (std::uint32_t i = 0; i < m_pointCount; ++i)
      cleanPoint(i);
    for (std::uint32_t i = 0; i < m_triangleCount; ++i)
      cleanTriangle(i);
  };
  // The blocks that have records, in file order.
  struct Staged {
    Block type;
    std::uint32_t count;
  };
  std::vector<Staged> blocks;
  for (const Staged s : {Staged{kPoints, m_pointCount}, Staged{kStatus, m_pointCount},
                         Staged{kTriangles, m_triangleCount}, Staged{kSegments, NumberOfLineSegments()},
                         Staged{kHoleSeeds, NumberOfHoles()}, Staged{kRegionSeeds, NumberOfRegions()}})
    if (s.count > 0)
      blocks.push_back(s);

  // Header, with the directory entries of the blocks that have records.
  Bytes header;
  header.data.insert(header.data.end(), m_signature, m_signature + std::strlen(m_signature) + 1);
  header.Zeros(16 - header.data.size());
  header.U32(kMajor);
  header.U32(kMinor);
  header.U32(0);
  header.U16(33);
  header.Text(Name(), 32);
  header.U16(20);
  std::uint64_t offset = kHeaderSize;
  for (std::size_t entry = 0; entry < 20; ++entry) {
    if (entry < blocks.size()) {
      const Staged& b = blocks[entry];
      header.U16(b.type);
      header.U32(kChunkHeader);
      header.U32(static_cast<std::uint32_t>(offset));
      const std::uint32_t chunks = (b.count + kPerChunk - 1) / kPerChunk;
      offset += std::uint64_t(chunks) * kChunkHeader + std::uint64_t(b.count) * kRecordSize[b.type];
    } else {
      header.U16(0);
      header.U32(0);
      header.U32(0);
    }
  }
  header.Text(Description(), 64);
  // Offsets are stored as signed 32-bit values; a point or triangle past the references' reach
  // would read back as none or as another one.
  bool ok = offset <= 0x7FFFFFFF && geotin_TN3CanReferToAll(m_pointCount, m_triangleCount);

  std::unique_ptr<FileSink> sink;
  try {
    sink = std::make_unique<FileSink>(file);
  } catch (const std::bad_alloc&) {
    cleanAll();
    SetError(error, geotin_OutOfMemory);
    return 0;
  }
  if (ok)
    std::memcpy(sink->Take(header.data.size()), header.data.data(), header.data.size());
  std::uint64_t at = kHeaderSize;
  // Writes a block as chunks of up to 128 records, fill(index, record) writing one record.
  auto block = [&](Block type, std::uint32_t count, auto fill) {
    const std::uint32_t size = kRecordSize[type];
    std::int64_t previous = -2;
    for (std::uint32_t done = 0; ok && sink->Ok() && done < count;) {
      const std::uint32_t n = std::min(kPerChunk, count - done);
      const std::uint64_t end = at + kChunkHeader + std::uint64_t(n) * size;
      const bool last = done + n == count;
      std::uint8_t* h = sink->Take(kChunkHeader);
      designfile::PutU16(h, type);
      designfile::PutU32(h + 2, kChunkHeader);
      designfile::PutU32(h + 6, n);
      designfile::PutU32(h + 10, size);
      designfile::PutU32(h + 14, static_cast<std::uint32_t>(last ? -2 : static_cast<std::int64_t>(end)));
      designfile::PutU32(h + 18, static_cast<std::uint32_t>(previous));
      std::uint8_t* records = sink->Take(std::size_t(n) * size);
      for (std::uint32_t k = 0; k < n; ++k)
        fill(done + k, records + std::size_t(k) * size);
      previous = static_cast<std::int64_t>(at);
      at = end;
      done += n;
    }
  };
  auto seed = [](const geo_nee& p, std::uint8_t* r) {
    designfile::PutF64(r, p.north);
    designfile::PutF64(r + 8, p.east);
  };
  for (const Staged& b : blocks) {
    switch (b.type) {
    case kPoints:
      block(kPoints, b.count, [this](std::uint32_t i, std::uint8_t* r) {
        const geo_nee& p = m_points[i].nee;
        designfile::PutF64(r, p.north);
        designfile::PutF64(r + 8, p.east);
        designfile::PutF64(r + 16, p.elev);
      });
      break;
    case kStatus:
      block(kStatus, b.count, [&](std::uint32_t i, std::uint8_t* r) {
        cleanPoint(i);
        designfile::PutU32(r, m_points[i].status);
      });
      break;
    case kTriangles:
      block(kTriangles, b.count, [&](std::uint32_t i, std::uint8_t* r) {
        cleanTriangle(i);
        const geotin_Triangle& t = m_triangles[i];
        for (int k = 0; k < 3; ++k)
          PutRef(r + 6 * k, 1, t.point[k] < m_pointCount ? t.point[k] : GEOTIN_NONE);
        for (int k = 0; k < 3; ++k) {
          std::uint32_t other = GEOTIN_NONE;
          if (t.point[0] != GEOTIN_NONE && t.edge[k] < m_edgeCount) {
            // The triangle across is the edge's other one. Which of the two that is changes at
            // random from side to side, so it is picked by mask: a branch on it would be
            // mispredicted half the time, costing more than the rest of the record.
            const geotin_Edge& e = m_edges[t.edge[k]];
            const std::uint32_t second = 0u - static_cast<std::uint32_t>(e.triangle0 == i);
            other = (e.triangle1 & second) | (e.triangle0 & ~second);
            if (other == i || other >= m_triangleCount)
              other = GEOTIN_NONE;
          }
          PutRef(r + 18 + 6 * k, 2, other);
        }
      });
      break;
    case kSegments:
      block(kSegments, b.count, [this](std::uint32_t i, std::uint8_t* r) {
        const geotin_LineSegment& s = m_segments[i];
        PutRef(r, 1, s.point0 < m_pointCount ? s.point0 : GEOTIN_NONE);
        PutRef(r + 6, 1, s.point1 < m_pointCount ? s.point1 : GEOTIN_NONE);
      });
      break;
    case kHoleSeeds:
      block(kHoleSeeds, b.count, [&](std::uint32_t i, std::uint8_t* r) { seed(m_holes[i].seed, r); });
      break;
    default:
      block(kRegionSeeds, b.count, [&](std::uint32_t i, std::uint8_t* r) { seed(m_regions[i].seed, r); });
      break;
    }
  }
  ok = ok && sink->Flush() && out.Commit();
  if (!ok) {
    cleanAll();
    SetError(error, geotin_CreateError);
    return 0;
  }
  SetFilePath(CString(path));
  m_modified = 0;
  return 1;
}

int CGeoTIN::Read(const wchar_t* path, geotin_Error* error, geotin_ProgressCallback progress, void* userData)
{
  if (progress)
    progress(userData, 0.0);
  Reset();
  AutoLock lock(*this);
  // Read through a buffer, never mapped: another program may shorten the file while it is read,
  // which fails the read instead of faulting on a page that is gone.
  designfile::InputFile file(path);
  if (!file.IsOpen()) {
    SetError(error, geotin_ReadError);
    return 0;
  }
  designfile::BufferedSource in(file.Source());
  const int result = ParseTN3(in, error, progress, userData);
  if (result)
    SetFilePath(CString(path));
  return result;
}

int CGeoTIN::ReadFromMemory(const std::uint8_t* data, std::size_t size, geotin_Error* error,
                            geotin_ProgressCallback progress, void* userData)
{
  if (progress)
    progress(userData, 0.0);
  Reset();
  AutoLock lock(*this);
  if (!data) {
    SetError(error, geotin_ReadError);
    return 0;
  }
  designfile::MemorySource in(data, size);
  return ParseTN3(in, error, progress, userData);
}

int CGeoTIN::ParseTN3(designfile::ByteSource& in, geotin_Error* error, geotin_ProgressCallback progress,
                      void* userData)
{
  auto read = [&](void* buffer, std::size_t n) { return n == 0 || in.Read(buffer, n); };
  tn3def_FileHeader header;
  if (!in.Seek(0) || !ParseHeader(read, m_signature, &header)) {
    SetError(error, geotin_ReadError);
    return 0;
  }
  SetName(HeaderText(header.name, 32));
  SetDescription(HeaderText(header.description, 64));

  Chain points, triangles, segments, status;
  std::uint32_t headerSize = kChunkHeader;
  for (std::size_t i = 0; i < header.entryCount; ++i) {
    const tn3def_DirEntry& e = header.directory[i];
    Chain* chain = e.type == kPoints      ? &points
                   : e.type == kTriangles ? &triangles
                   : e.type == kSegments  ? &segments
                   : e.type == kStatus    ? &status
                                          : nullptr;
    if (!chain || chain->present)
      continue;
    chain->present = true;
    chain->first = e.offset;
    if (e.type == kPoints)
      headerSize = e.headerSize;
  }
  if (!points.present)
    return 1;
  auto fail = [&](geotin_Error code) {
    Reset();
    SetError(error, code);
    return 0;
  };
  if (headerSize < kChunkHeader)
    return fail(geotin_ReadError);
  headerSize = kChunkHeader;
  if (!WalkChain(in, kPoints, headerSize, points) || !WalkChain(in, kTriangles, headerSize, triangles) ||
      !WalkChain(in, kSegments, headerSize, segments) || !WalkChain(in, kStatus, headerSize, status))
    return fail(geotin_ReadError);
  const auto pointCount = static_cast<std::uint32_t>(points.count);
  const auto triangleCount = static_cast<std::uint32_t>(triangles.count);
  if (triangles.count > 0x55555554ull)
    return fail(geotin_ReadError);
  try {
    m_segments.reserve(segments.count);
  } catch (const std::bad_alloc&) {
    return fail(geotin_OutOfMemory);
  }
  if ((pointCount && !ReSizePointBuffer(pointCount)) ||
      (triangleCount && !ReSizeTriangleBuffer(triangleCount)) ||
      (triangleCount && !ReSizeEdgeBuffer(3 * triangleCount)))
    return fail(geotin_OutOfMemory);

  // Points.
  ChunkRecords records(in);
  std::uint32_t read_ = 0;
  for (const Chain::Chunk& c : points.chunks) {
    const Reader* chunk = records.Load(c);
    if (!chunk)
      return fail(geotin_ReadError);
    const Reader& r = *chunk;
    for (std::uint32_t k = 0; k < c.count; ++k, ++read_) {
      const std::size_t at = std::size_t(k) * c.recordSize;
      m_points[read_] = geotin_Point{{r.F64(at), r.F64(at + 8), r.F64(at + 16)}, 0};
    }
    if (progress)
      progress(userData, 35.0 * read_ / pointCount);
  }
  m_pointCount = pointCount;
  NewPointQuadTree();
  FilePoints(0, m_pointCount);
  if (progress)
    progress(userData, 40.0);

  // Status; records beyond the point count are ignored.
  const bool version10 = header.majorVersion == 1 && header.minorVersion == 0;
  std::uint32_t index = 0;
  for (const Chain::Chunk& c : status.chunks) {
    const Reader* chunk = index < m_pointCount ? records.Load(c) : nullptr;
    if (!chunk && index < m_pointCount)
      return fail(geotin_ReadError);
    for (std::uint32_t k = 0; k < c.count && index < m_pointCount; ++k, ++index) {
      const std::uint32_t stored = chunk->U32(std::size_t(k) * c.recordSize);
      std::uint16_t value = static_cast<std::uint16_t>(stored);
      if (version10)
        value = stored == 0 ? GEOTIN_PT_ACTIVE : stored == 3 ? GEOTIN_PT_DELETED : 0;
      m_points[index].status = value;
      if (value == GEOTIN_PT_ACTIVE)
        ++m_activePointCount;
    }
  }

  // Triangles and their edges. The counts and the area are kept in locals and stored once per
  // chunk: the linker's writes through the tables would otherwise make every triangle store and
  // load them again.
  m_edgeCount = 0;
  std::uint32_t t = 0, active = m_activeTriangleCount;
  double area = m_area;
  for (const Chain::Chunk& c : triangles.chunks) {
    const Reader* chunk = records.Load(c);
    if (!chunk)
      return fail(geotin_ReadError);
    const Reader& r = *chunk;
    for (std::uint32_t k = 0; k < c.count; ++k, ++t) {
      const std::size_t at = std::size_t(k) * c.recordSize;
      // The plane of each triangle reads its corners, scattered over the point table: those of the
      // record kCornersAhead places on in the chunk are fetched into the cache meanwhile.
      if (k + kCornersAhead < c.count) {
        const std::size_t ahead = at + std::size_t(kCornersAhead) * c.recordSize;
        for (int v = 0; v < 3; ++v) {
          const std::uint32_t p = Decode(r, ahead + 6 * v, points.capacity, m_pointCount);
          if (p < m_pointCount) {
            // A point record need not start on a cache line: its first and last bytes are fetched.
            const auto* point = reinterpret_cast<const char*>(&m_points[p]);
            __builtin_prefetch(point);
            __builtin_prefetch(point + sizeof(geotin_Point) - 1);
          }
        }
      }
      geotin_Triangle& tri = m_triangles[t];
      std::memset(&tri, 0, sizeof tri);
      if (r.U16(at + 2) == kNoneHalf) {
        tri.point[0] = tri.point[1] = tri.point[2] = GEOTIN_NONE;
        tri.edge[0] = tri.edge[1] = tri.edge[2] = GEOTIN_NONE;
        tri.flags = GEOTIN_TRI_DELETED;
        continue;
      }
      for (int v = 0; v < 3; ++v) {
        tri.point[v] = Decode(r, at + 6 * v, points.capacity, m_pointCount);
        if (tri.point[v] >= m_pointCount)
          return fail(geotin_ReadError); // a corner outside the point table
      }
      // The neighbours across sides 0, 1 and 2; the edge linker takes them by opposite corner.
      std::uint32_t side[3];
      for (int v = 0; v < 3; ++v)
        side[v] = Decode(r, at + 18 + 6 * v, triangles.capacity, triangleCount);
      ++active;
      for (std::uint32_t p : tri.point)
        m_points[p].status = GEOTIN_PT_ACTIVE;
      LinkStoredTriangle(t, side);
      if (tri.point[0] != GEOTIN_NONE) // a triangle the edge builder could not link has lost its corners
        area += geo_triangle_area(m_points[tri.point[0]].nee, m_points[tri.point[1]].nee,
                                  m_points[tri.point[2]].nee);
    }
    m_triangleCount = t;
    m_activeTriangleCount = active;
    m_area = area;
    if (progress && triangleCount)
      progress(userData, 40.0 + 55.0 * t / triangleCount);
  }
  // Every triangle left with corners has all three edges, so no edge association is missing.
  ReSizeEdgeBuffer(m_edgeCount);

  // Segments: break lines between active points, plain lines otherwise.
  for (const Chain::Chunk& c : segments.chunks) {
    const Reader* chunk = records.Load(c);
    if (!chunk)
      return fail(geotin_ReadError);
    const Reader& r = *chunk;
    for (std::uint32_t k = 0; k < c.count; ++k) {
      const std::size_t at = std::size_t(k) * c.recordSize;
      const std::uint32_t p0 = Decode(r, at, points.capacity, m_pointCount);
      const std::uint32_t p1 = Decode(r, at + 6, points.capacity, m_pointCount);
      if (p0 >= m_pointCount || p1 >= m_pointCount)
        return fail(geotin_ReadError);
      const bool active =
          (m_points[p0].status & GEOTIN_PT_ACTIVE) && (m_points[p1].status & GEOTIN_PT_ACTIVE);
      m_segments.push_back({p0, p1, active ? geotin_BreakLine : geotin_PlainLine});
    }
  }

  int result = BuildHolesAndRegions(error);
  if (result) {
    auto remark = [this](const std::vector<geotin_Polygon>& polygons, geotin_SegmentMarker marker,
                         std::vector<bool>& done) {
      for (const geotin_Polygon& p : polygons) {
        const std::unordered_set<std::uint32_t> members(p.points, p.points + p.count);
        for (std::size_t s = 0; s < m_segments.size(); ++s)
          if (!done[s] && members.count(m_segments[s].point0) && members.count(m_segments[s].point1)) {
            m_segments[s].marker = marker;
            done[s] = true;
          }
      }
    };
    std::vector<bool> done(m_segments.size(), false);
    remark(m_holes, geotin_HoleBoundary, done);
    remark(m_regions, geotin_RegionBoundary, done);
    UpdateEdgeMarkers();
    MaxMinNEE();
  } else {
    SetError(error, geotin_ReadError);
  }
  RebuildTinQuadTree();
  if (progress)
    progress(userData, 0.0);
  if (!result)
    Reset();
  return result;
}
