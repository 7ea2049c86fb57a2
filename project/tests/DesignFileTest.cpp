// The design-file container: version rule, header prefix and directory, and the
// chunk chain written and walked, including hostile chains.
#include "project/DesignFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

using designfile::Decoder;
using designfile::Encoder;
using designfile::MemorySink;
using designfile::MemorySource;

TEST(DesignFileVersion, ComparesAsMajorPlusMinorHundredths)
{
  struct Case {
    std::uint32_t major, minor;
    double number;
  } cases[] = {{1, 2, 1.02}, {1, 7, 1.07}, {2, 30, 2.30}, {2, 3, 2.03}, {2, 31, 2.31}, {1, 0, 1.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(designfile_VersionNumber(c.major, c.minor), c.number) << c.major << "." << c.minor;
    EXPECT_EQ(designfile_VersionCode(c.major, c.minor), c.major * 100u + c.minor);
  }
  EXPECT_TRUE(designfile_VersionAtLeast(2, 30, 2, 5));  // 2.30 is not 2.3
  EXPECT_FALSE(designfile_VersionAtLeast(2, 3, 2, 5));  // 2.03 is below 2.05
  EXPECT_TRUE(designfile_VersionAtLeast(1, 7, 1, 7));
  EXPECT_FALSE(designfile_VersionAtLeast(1, 6, 1, 7));
}

std::vector<std::uint8_t> Prefix(const char* signature, std::uint16_t capacity, const CString& name)
{
  Encoder e;
  e.Text8(signature, 16);
  e.U32(1);
  e.U32(7);
  e.U32(0);
  e.U16(capacity);
  e.Text16(name, capacity);
  e.U16(20);
  return e.Bytes();
}

TEST(DesignFileHeader, PrefixIsCheckedAndItsNameCapacityBounded)
{
  struct Case {
    const char* stored;
    std::uint16_t capacity;
    bool accepted;
  } cases[] = {
      {"Halvex PT3", 33, true},  {"Halvex PT3", 5, true},   {"halvex PT3", 33, false}, // letter case
      {"Halvex QJ3", 33, false}, {"Halvex PT3", 34, false}, {"Halvex PT3", 0, false},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Prefix(c.stored, c.capacity, CString(L"Site points"));
    MemorySource in(bytes.data(), bytes.size());
    designfile_HeaderPrefix prefix;
    EXPECT_EQ(designfile::ReadHeaderPrefix(in, "Halvex PT3", prefix), c.accepted) << c.stored << " " << c.capacity;
    if (c.accepted) {
      EXPECT_EQ(prefix.majorVersion, 1u);
      EXPECT_EQ(prefix.minorVersion, 7u);
      EXPECT_EQ(in.Position(), 30u + 2u * c.capacity);
      EXPECT_EQ(designfile::TextOf(prefix.name, 33), c.capacity == 33 ? CString(L"Site points") : CString(L"Site"));
    }
  }
  // A header cut inside the name is a short read.
  std::vector<std::uint8_t> bytes = Prefix("Halvex PT3", 33, CString(L"x"));
  MemorySource cut(bytes.data(), 60);
  designfile_HeaderPrefix prefix;
  EXPECT_FALSE(designfile::ReadHeaderPrefix(cut, "Halvex PT3", prefix));
}

TEST(DesignFileHeader, DirectorySurplusIsReadAndSkipped)
{
  Encoder e;
  for (std::uint16_t i = 1; i <= 25; ++i)
    designfile::EncodeDirEntry(e, designfile_DirEntry{i, 18, 1000u + i});
  e.U32(0xCAFEF00Du);
  MemorySource in(e.Data(), e.Size());
  std::vector<designfile_DirEntry> entries;
  ASSERT_TRUE(designfile::ReadDirectory(in, 25, 20, entries));
  ASSERT_EQ(entries.size(), 20u);
  EXPECT_EQ(entries[19], (designfile_DirEntry{20, 18, 1020}));
  std::uint8_t next[4];
  ASSERT_TRUE(in.Read(next, 4));
  EXPECT_EQ(designfile::GetU32(next), 0xCAFEF00Du); // the reader stands behind all 25 entries

  MemorySource small(e.Data(), e.Size());
  EXPECT_FALSE(designfile::ReadDirectory(small, 60000, 20, entries)); // cannot fit in the file
}

std::vector<std::uint8_t> Record(std::uint16_t type, std::uint32_t k)
{
  Encoder e;
  e.U16(type);
  e.U32(k);
  return e.Bytes();
}

struct Walked {
  std::vector<qj3def_BlockHeader> headers;
  std::vector<std::uint32_t> records;
};

bool Walk(const std::vector<std::uint8_t>& bytes, std::int64_t offset, std::uint16_t type, Walked& out)
{
  MemorySource in(bytes.data(), bytes.size());
  return designfile::WalkChunkChain(in, offset, type, 18, [&](const qj3def_BlockHeader& h, const std::uint8_t* r) {
    out.headers.push_back(h);
    for (std::uint16_t i = 0; i < h.count; ++i) {
      Decoder d(r + std::size_t(i) * h.recordSize, h.recordSize);
      EXPECT_EQ(d.U16(), type);
      out.records.push_back(d.U32());
    }
    return true;
  });
}

TEST(DesignFileChain, ChunksFillToCapacityAndLinkBothWays)
{
  const std::uint16_t capacity = 4;
  for (std::uint32_t n : {1u, 4u, 5u, 9u}) {
    MemorySink sink;
    sink.Write(std::vector<std::uint8_t>(50, 0).data(), 50); // a header placeholder
    designfile::Directory directory(3);
    designfile::BlockWriter block(7, 6, capacity);
    for (std::uint32_t k = 0; k < n; ++k) {
      designfile_RecordRef ref;
      ASSERT_TRUE(block.NextRef(ref));
      EXPECT_EQ(ref.chunk, k / capacity);
      EXPECT_EQ(ref.slot, k % capacity);
      ASSERT_TRUE(block.Append(sink, directory, Record(7, k).data(), 6));
    }
    ASSERT_TRUE(block.Flush(sink, directory));
    EXPECT_EQ(block.Count(), n);
    ASSERT_EQ(directory.Used(), 1u);
    EXPECT_EQ(directory.Entries()[0], (designfile_DirEntry{7, 18, 50}));
    EXPECT_EQ(directory.Entries()[1], designfile_DirEntry{});

    Walked w;
    ASSERT_TRUE(Walk(sink.Bytes(), 50, 7, w));
    const std::size_t chunks = (n + capacity - 1) / capacity;
    ASSERT_EQ(w.headers.size(), chunks) << n;
    for (std::size_t c = 0; c < chunks; ++c) {
      const qj3def_BlockHeader& h = w.headers[c];
      EXPECT_EQ(h.capacity, capacity);
      EXPECT_EQ(h.headerSize, 18);
      EXPECT_EQ(h.recordSize, 6);
      EXPECT_EQ(h.count, c + 1 < chunks ? capacity : n - capacity * (chunks - 1));
      const std::int32_t at = 50 + std::int32_t(c) * (18 + 6 * capacity);
      EXPECT_EQ(h.previous, c == 0 ? -2 : at - (18 + 6 * capacity));
      EXPECT_EQ(h.next, c + 1 == chunks ? -2 : at + (18 + 6 * capacity));
    }
    for (std::uint32_t k = 0; k < n; ++k)
      EXPECT_EQ(w.records[k], k);
  }
}

// The chunk buffer is made when a writer first asks for free slots: slots taken before that are
// refused and nothing reaches the file; slots encoded in place then fill chunks as appends do.
TEST(DesignFileChain, SlotsAreTakenOnlyFromTheBufferFreeSlotsMade)
{
  MemorySink sink;
  designfile::Directory directory(1);
  designfile::BlockWriter block(5, 6, 2);
  EXPECT_FALSE(block.Fill(sink, directory, 1));
  EXPECT_EQ(block.Count(), 0u);
  EXPECT_TRUE(sink.Bytes().empty());

  for (std::uint32_t k = 0; k < 3;) {
    std::size_t room = 0;
    std::uint8_t* at = block.FreeSlots(room);
    ASSERT_NE(at, nullptr);
    ASSERT_GE(room, 1u);
    const std::vector<std::uint8_t> r = Record(5, k);
    std::memcpy(at, r.data(), r.size());
    ASSERT_TRUE(block.Fill(sink, directory, 1));
    ++k;
  }
  ASSERT_TRUE(block.Flush(sink, directory));
  Walked w;
  ASSERT_TRUE(Walk(sink.Bytes(), 0, 5, w));
  ASSERT_EQ(w.headers.size(), 2u);
  EXPECT_EQ(w.records, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(DesignFileChain, InterleavedBlocksEachLinkOnlyTheirOwnChunks)
{
  MemorySink sink;
  designfile::Directory directory(2);
  designfile::BlockWriter a(1, 6, 2), b(2, 6, 2);
  for (std::uint32_t k = 0; k < 5; ++k) {
    ASSERT_TRUE(a.Append(sink, directory, Record(1, k).data(), 6));
    ASSERT_TRUE(b.Append(sink, directory, Record(2, 100 + k).data(), 6));
  }
  ASSERT_TRUE(b.Flush(sink, directory));
  ASSERT_TRUE(a.Flush(sink, directory));
  // Chunks in file order: a0 b0 a1 b1 b2 a2 (the partly filled chunks in flush order).
  ASSERT_EQ(directory.Used(), 2u);
  EXPECT_EQ(directory.Entries()[0].type, 1);
  EXPECT_EQ(directory.Entries()[1].type, 2);
  Walked wa, wb;
  ASSERT_TRUE(Walk(sink.Bytes(), directory.Entries()[0].offset, 1, wa));
  ASSERT_TRUE(Walk(sink.Bytes(), directory.Entries()[1].offset, 2, wb));
  EXPECT_EQ(wa.records, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(wb.records, (std::vector<std::uint32_t>{100, 101, 102, 103, 104}));
  const std::int32_t chunk = 18 + 12;
  EXPECT_EQ(wa.headers[1].previous, 0);
  EXPECT_EQ(wa.headers[1].next, 4 * chunk + 18 + 6); // behind b2, a chunk of one record
  EXPECT_EQ(wb.headers[2].previous, 3 * chunk);
}

TEST(DesignFileChain, AFullDirectoryRefusesAFurtherBlock)
{
  MemorySink sink;
  designfile::Directory directory(1);
  designfile::ChainState first, second;
  const std::vector<std::uint8_t> r = Record(1, 0);
  EXPECT_TRUE(designfile::WriteChunk(sink, directory, first, r.data(), 1, 6, 1, 4));
  EXPECT_TRUE(designfile::WriteChunk(sink, directory, first, r.data(), 1, 6, 1, 4)); // same block
  EXPECT_FALSE(designfile::WriteChunk(sink, directory, second, r.data(), 1, 6, 2, 4));
  EXPECT_FALSE(designfile::WriteChunk(sink, directory, first, r.data(), 0, 6, 1, 4)); // no empty chunk
}

TEST(DesignFileChain, AnEntryReservedWithNoChunkGetsTheFirstChunksOffset)
{
  MemorySink sink;
  sink.Write("0123456789", 10);
  designfile::Directory directory(3);
  directory.Add(25, 18, static_cast<std::uint32_t>(-2));
  designfile::ChainState chain;
  const std::vector<std::uint8_t> r = Record(25, 0);
  ASSERT_TRUE(designfile::WriteChunk(sink, directory, chain, r.data(), 1, 6, 25, 8));
  EXPECT_EQ(directory.Entries()[0], (designfile_DirEntry{25, 18, 10}));
  EXPECT_EQ(directory.Used(), 1u);
}

// A chain of two chunks of block 3 at 0 and 40, which tests then corrupt.
std::vector<std::uint8_t> TwoChunks()
{
  MemorySink sink;
  designfile::Directory directory(1);
  designfile::BlockWriter block(3, 11, 1);
  std::uint8_t record[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  block.Append(sink, directory, record, 11);
  block.Append(sink, directory, record, 11);
  return sink.Bytes();
}

TEST(DesignFileChain, HostileChainsEndTheWalkWithoutReadingPastTheFile)
{
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value; // written as uint32 at `at` (or uint16 when the field is 16-bit)
    bool wide;
  } cases[] = {
      {"next of the second chunk points back at the first", 29 + 10, 0, true},
      {"next points at its own chunk", 10, 0, true},
      {"next beyond the end", 10, 1000000, true},
      {"next negative", 10, static_cast<std::uint32_t>(-7), true},
      {"chunk of another type", 29, 4, false},
      {"count beyond the file", 29 + 6, 0xFFFF, false},
      {"record size beyond the file", 8, 0xFFFF, false},
  };
  ASSERT_EQ(TwoChunks().size(), 58u);
  {
    const std::vector<std::uint8_t> bytes = TwoChunks();
    MemorySource in(bytes.data(), bytes.size());
    int visits = 0;
    ASSERT_TRUE(designfile::WalkChunkChain(in, 0, 3, 18, [&](const qj3def_BlockHeader&, const std::uint8_t* r) {
      EXPECT_EQ(r[10], 11);
      return ++visits > 0;
    }));
    EXPECT_EQ(visits, 2);
  }
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = TwoChunks();
    if (c.wide)
      designfile::PutU32(bytes.data() + c.at, c.value);
    else
      designfile::PutU16(bytes.data() + c.at, static_cast<std::uint16_t>(c.value));
    MemorySource in(bytes.data(), bytes.size());
    int visits = 0;
    EXPECT_FALSE(designfile::WalkChunkChain(in, 0, 3, 18, [&](const qj3def_BlockHeader&, const std::uint8_t*) {
      return ++visits < 10;
    })) << c.what;
    EXPECT_LE(visits, 2) << c.what;
  }
  // Cut at every byte: the walk fails or reads the whole chain, never more.
  const std::vector<std::uint8_t> whole = TwoChunks();
  for (std::size_t size = 0; size < whole.size(); ++size) {
    MemorySource in(whole.data(), size);
    EXPECT_FALSE(designfile::WalkChunkChain(in, 0, 3, 18, [](const qj3def_BlockHeader&, const std::uint8_t*) {
      return true;
    })) << size;
  }
}

// A chain of block 3 whose chunks stand at the given places with the given record bytes (one
// record each), linked in that order, in a file of `size` bytes.
std::vector<std::uint8_t> ChainAt(std::size_t size,
                                  const std::vector<std::pair<std::uint32_t, std::uint16_t>>& chunks)
{
  std::vector<std::uint8_t> bytes(size, 0);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const auto [at, recordSize] = chunks[i];
    const qj3def_BlockHeader h{3,
                               18,
                               1,
                               1,
                               recordSize,
                               i + 1 < chunks.size() ? std::int32_t(chunks[i + 1].first) : designfile_NoChunk,
                               i > 0 ? std::int32_t(chunks[i - 1].first) : designfile_NoChunk};
    designfile::EncodeBlockHeader(bytes.data() + at, h);
  }
  return bytes;
}

// Chunks of a chain never share bytes: a chunk standing in the records of another would have its
// bytes read twice, as records of both, and a chain of such chunks, each with records to the end
// of the file, made the walk copy the file once per chunk (a file of ten megabytes, some
// terabytes of copying).
TEST(DesignFileChain, AChunkSharingBytesWithOneReadBeforeEndsTheWalk)
{
  const struct {
    const char* what;
    std::size_t size;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> chunks;
    bool ok;
    int visits;
  } cases[] = {
      {"chunks side by side", 100, {{0, 22}, {40, 10}, {68, 14}}, true, 3},
      {"the next chunk in the records of the first", 100, {{0, 60}, {40, 10}}, false, 1},
      {"the next chunk's records over the first", 200, {{100, 10}, {40, 70}}, false, 1},
      {"the next chunk's header over the end of the first", 100, {{0, 22}, {30, 10}}, false, 1},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = ChainAt(c.size, c.chunks);
    MemorySource in(bytes.data(), bytes.size());
    int visits = 0;
    EXPECT_EQ(designfile::WalkChunkChain(
                  in, c.chunks[0].first, 3, 18,
                  [&](const qj3def_BlockHeader&, const std::uint8_t*) { return ++visits > 0; }),
              c.ok)
        << c.what;
    EXPECT_EQ(visits, c.visits) << c.what;
  }

  // Chunks 18 bytes apart, each with one record reaching to the end of the file.
  const std::size_t chunks = 3000, size = 18 * chunks;
  std::vector<std::pair<std::uint32_t, std::uint16_t>> places;
  for (std::size_t k = 0; k < chunks; ++k)
    places.emplace_back(std::uint32_t(18 * k), std::uint16_t(size - 18 * k - 18));
  const std::vector<std::uint8_t> bytes = ChainAt(size, places);
  MemorySource in(bytes.data(), bytes.size());
  std::uint64_t recordBytes = 0;
  EXPECT_FALSE(
      designfile::WalkChunkChain(in, 0, 3, 18, [&](const qj3def_BlockHeader& h, const std::uint8_t*) {
        recordBytes += std::uint64_t(h.count) * h.recordSize;
        return true;
      }));
  EXPECT_LE(recordBytes, size);
}

// The guard of a chain walk refuses a place met before however the chain got there: moving on
// past every place, stepping back to a fresh one, and moving on again after a step back.
TEST(DesignFileChain, TheGuardRefusesEveryPlaceMetBefore)
{
  const struct {
    const char* what;
    std::vector<std::int64_t> steps;
    std::vector<bool> fresh;
  } cases[] = {
      {"moving on", {0, 40, 80, 120}, {true, true, true, true}},
      {"back to the first", {0, 40, 80, 0}, {true, true, true, false}},
      {"back to the last", {0, 40, 40}, {true, true, false}},
      {"back to a fresh place, then on to a place met",
       {100, 200, 50, 300, 200},
       {true, true, true, true, false}},
      {"back to a fresh place, then to it again", {100, 50, 60, 50}, {true, true, true, false}},
      {"beyond the file, or negative", {0, 1000, -8}, {true, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    designfile::ChainGuard guard(1000);
    for (std::size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(guard.Step(c.steps[i], 18), c.fresh[i]) << "step " << i;
  }
}

TEST(DesignFileChain, ShortChunkHeadersReadTheirMissingFieldsAsZero)
{
  const std::vector<std::uint8_t> bytes = TwoChunks();
  MemorySource in(bytes.data(), bytes.size());
  qj3def_BlockHeader h;
  ASSERT_TRUE(designfile::ReadChunkHeader(in, 0, 8, h));
  EXPECT_EQ(h.type, 3);
  EXPECT_EQ(h.count, 1);
  EXPECT_EQ(h.recordSize, 0);
  EXPECT_EQ(h.next, 0);
  ASSERT_TRUE(designfile::ReadChunkHeader(in, 29, 40, h)); // clamped to 18
  EXPECT_EQ(h.next, -2);
  EXPECT_EQ(h.previous, 0);
}

// A memory source that counts the reads it serves and can be made to fail them, scribbling over
// the caller's buffer first as a failed file read may.
class CountingSource : public MemorySource {
public:
  using MemorySource::MemorySource;
  bool Read(void* buffer, std::size_t n) override
  {
    ++reads;
    if (fail) {
      std::memset(buffer, 0xEE, n);
      return false;
    }
    return MemorySource::Read(buffer, n);
  }
  int reads = 0;
  bool fail = false;
};

TEST(DesignFileBufferedSource, ReadsAndSeeksGiveTheSourcesBytesAndRefusals)
{
  std::vector<std::uint8_t> bytes(40);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(7 * i + 1);
  CountingSource source(bytes.data(), bytes.size());
  ASSERT_TRUE(source.Seek(5));
  designfile::BufferedSource in(source, 8);
  EXPECT_EQ(in.Size(), 40u);
  struct Step {
    const char* what;
    std::int64_t seek; // -1: read on from where the last step ended
    std::size_t n;
    bool ok;
  } steps[] = {
      {"starts where its source stood", -1, 3, true},
      {"crosses the end of the block", -1, 6, true},
      {"inside the block", 9, 2, true},
      {"before the block", 2, 4, true},
      {"a block's size, read directly", 10, 8, true},
      {"larger than a block up to the end", 29, 11, true},
      {"the short block at the end", 36, 4, true},
      {"past the end", 38, 3, false},
      {"nothing at the end", 40, 0, true},
  };
  for (const Step& s : steps) {
    if (s.seek >= 0) {
      ASSERT_TRUE(in.Seek(static_cast<std::uint64_t>(s.seek))) << s.what;
    }
    const std::uint64_t from = in.Position();
    std::vector<std::uint8_t> got(s.n, 0);
    ASSERT_EQ(in.Read(got.data(), s.n), s.ok) << s.what;
    if (!s.ok)
      continue;
    EXPECT_EQ(in.Position(), from + s.n) << s.what;
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from))) << s.what;
  }
  EXPECT_FALSE(in.Seek(41));

  // The same steps lent in place: the same bytes, except a block's size or more, or past the end,
  // which are not lent and leave the position.
  CountingSource other(bytes.data(), bytes.size());
  ASSERT_TRUE(other.Seek(5));
  designfile::BufferedSource lending(other, 8);
  for (const Step& s : steps) {
    if (s.seek >= 0) {
      ASSERT_TRUE(lending.Seek(static_cast<std::uint64_t>(s.seek))) << s.what;
    }
    const std::uint64_t from = lending.Position();
    const std::uint8_t* lent = lending.View(s.n);
    ASSERT_EQ(lent != nullptr, s.ok && s.n < 8) << s.what;
    if (!lent) {
      EXPECT_EQ(lending.Position(), from) << s.what;
      ASSERT_TRUE(lending.Seek(from + (s.ok ? s.n : 0))) << s.what;
      continue;
    }
    EXPECT_EQ(lending.Position(), from + s.n) << s.what;
    EXPECT_TRUE(std::equal(lent, lent + s.n, bytes.begin() + static_cast<std::ptrdiff_t>(from))) << s.what;
  }

  // A refill that fails leaves nothing behind: the next read goes to the source again.
  ASSERT_TRUE(in.Seek(0));
  std::uint8_t two[2];
  ASSERT_TRUE(in.Read(two, 2));
  source.fail = true;
  ASSERT_TRUE(in.Seek(20));
  EXPECT_FALSE(in.Read(two, 2));
  source.fail = false;
  ASSERT_TRUE(in.Seek(0));
  ASSERT_TRUE(in.Read(two, 2));
  EXPECT_EQ(two[0], bytes[0]);
  EXPECT_EQ(two[1], bytes[1]);
}

TEST(DesignFileBufferedSource, ChainWalksReadTheFileInBlocksWithTheSameChecks)
{
  const std::vector<std::uint8_t> whole = TwoChunks();
  auto walk = [](designfile::ByteSource& in, std::vector<std::uint8_t>& records) {
    records.clear();
    return designfile::WalkChunkChain(in, 0, 3, 18, [&](const qj3def_BlockHeader& h, const std::uint8_t* r) {
      records.insert(records.end(), r, r + std::size_t(h.count) * h.recordSize);
      return true;
    });
  };
  {
    CountingSource source(whole.data(), whole.size());
    designfile::BufferedSource in(source);
    std::vector<std::uint8_t> buffered, direct;
    ASSERT_TRUE(walk(in, buffered));
    EXPECT_EQ(source.reads, 1); // both chunks from one block
    MemorySource plain(whole.data(), whole.size());
    ASSERT_TRUE(walk(plain, direct));
    EXPECT_EQ(buffered, direct);
  }
  // Blocks smaller than a chunk, and the file cut at every byte: the same outcome as unbuffered.
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    MemorySource plain(whole.data(), size), inner(whole.data(), size);
    designfile::BufferedSource in(inner, 16);
    std::vector<std::uint8_t> buffered, direct;
    const bool ok = walk(plain, direct);
    EXPECT_EQ(walk(in, buffered), ok) << size;
    if (ok) {
      EXPECT_EQ(buffered, direct) << size;
    }
  }
}

} // namespace

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every ending of a write through a temporary: only a complete write replaces the file, and no
// temporary is left beside it whatever happened.
TEST(DesignFileWrite, ReplacesTheFileOnlyWhenTheWholeWriteSucceeds)
{
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("designfile-write-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / "site.ln3";
  const std::wstring path = target.wstring();
  using designfile::WriteOutcome;
  struct Case {
    const char* what;
    std::function<bool(designfile::ByteSink&)> produce;
    WriteOutcome outcome;
    const char* content; // of the target afterwards
  } cases[] = {
      {"complete", [](designfile::ByteSink& s) { return s.Write("new", 3); }, WriteOutcome::Written, "new"},
      {"producer fails half-way", [](designfile::ByteSink& s) { return s.Write("half", 4) && false; },
       WriteOutcome::WriteFailed, "new"},
      {"out of memory", [](designfile::ByteSink& s) -> bool { s.Write("x", 1); throw std::bad_alloc(); },
       WriteOutcome::OutOfMemory, "new"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(designfile::WriteThroughTemporary(path.c_str(), c.produce), c.outcome) << c.what;
    EXPECT_EQ(ReadAll(target), c.content) << c.what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << c.what;
  }
  EXPECT_EQ(designfile::WriteThroughTemporary(nullptr, cases[0].produce), WriteOutcome::CreateFailed);
  const std::wstring missing = (folder / "no-such-folder" / "x.ln3").wstring();
  EXPECT_EQ(designfile::WriteThroughTemporary(missing.c_str(), cases[0].produce), WriteOutcome::CreateFailed);
  std::filesystem::remove_all(folder);
}

// Writers rewrite chunk headers behind them. Through a temporary, the bytes gather in memory and
// go to the file in large pieces, so a rewrite may fall on bytes still gathered, on bytes already
// in the file, or across both; pieces may be larger than what is gathered. Every such step must
// leave the file exactly as the same steps leave bytes in memory.
TEST(DesignFileWrite, RewritesBehindTheEndLandWhereverTheBytesAre)
{
  constexpr std::size_t kMiB = std::size_t(1) << 20;
  const auto produce = [](designfile::ByteSink& s) {
    std::uint8_t seed = 0;
    auto piece = [&](std::size_t n) {
      std::vector<std::uint8_t> bytes(n);
      ++seed;
      for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 31 + i * 7 + (i >> 12));
      return s.Write(bytes.data(), n);
    };
    auto at = [&](std::uint64_t position, std::size_t n) { return s.Seek(position) && piece(n); };
    // The end after each group of steps: e1 = 1.5 MiB + 100, e2 = e1 + 20, e3 = e2 + 3 MiB.
    const std::uint64_t e1 = 3 * kMiB / 2 + 100, e2 = e1 + 20, e3 = e2 + 3 * kMiB;
    return piece(100) && piece(3 * kMiB / 2) && at(50, 18) && at(kMiB - 9, 18) && at(e1 - 10, 30) &&
           s.Position() == e2 && piece(3 * kMiB) && at(20, 2 * kMiB) && at(3 * kMiB / 2, 18) && at(4 * kMiB, 4) &&
           !s.Seek(e3 + 1) && s.Seek(e3) && piece(5) && s.Position() == e3 + 5;
  };
  designfile::MemorySink memory;
  ASSERT_TRUE(produce(memory));

  const std::filesystem::path target =
      std::filesystem::temp_directory_path() / ("designfile-rewrites-" + std::to_string(::getpid()) + ".ln3");
  ASSERT_EQ(designfile::WriteThroughTemporary(target.wstring().c_str(), produce), designfile::WriteOutcome::Written);
  const std::string file = ReadAll(target);
  ASSERT_EQ(file.size(), memory.Bytes().size());
  EXPECT_TRUE(std::memcmp(file.data(), memory.Bytes().data(), file.size()) == 0);
  std::filesystem::remove(target);
}

} // namespace
