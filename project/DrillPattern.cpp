/*
 * Holds a drill pattern as a vector of holes with two spatial indexes, one over hole tops and one
 * over bottoms, and moves the pattern's header fields to and from DP3 files. Files and memory
 * buffers go through one `ReadFrom`, which decodes the header, copies it into the members and then
 * walks the hole chunks only to count their records. Writing goes the other way: `EncodeHeader`
 * builds the header, and `Write` puts it in front of the bytes the existing file already has
 * beyond it. The indexes know holes by their number in the vector and get positions through static
 * callbacks that receive the pattern, so vector and indexes must change together.
 */
#include "project/DrillPattern.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "tessam/GeoQuadTree.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cstring>
#include <numbers>

namespace {

constexpr char kSignature[] = "Halvex DP3";
constexpr std::uint32_t kMajor = 1, kMinor = 2;
constexpr std::size_t kDirectoryCapacity = 20;
// Sum of the fields decoded in one go: 2 + 4 for record size and count, 24 for the origin, 8 for
// counts and offsets, 56 for seven doubles, 4 for the references, 132 for two labels and 8 for the
// diameter. It must change with the decoding order in `dpattern_ReadHeader`.
constexpr std::size_t kFixedFieldsBytes = 238; // offsets 430 to 667
constexpr std::int32_t kNoCount = 0x7FFFFFFF;

// Widens a stored count, with 0xFFFF as the marker for no value. `EncodeHeader` needs no matching
// branch, because truncating 0x7FFFFFFF to 16 bits gives 0xFFFF. A count of 12 passes through
// unchanged, while a real count of 65535 cannot be told from the marker.
std::int32_t CountFromFile(std::uint16_t stored)
{
  return stored == 0xFFFF ? kNoCount : stored;
}

} // namespace

// --- Header ---

bool dpattern_ReadHeader(designfile::ByteSource& in, const char* signature, dp3def_FileHeader* header)
{
  // After this check the header is cleared and filled step by step, so a later false return can
  // leave it partly filled. Callers should use its contents only on true.
  if (!header)
    return false;
  *header = dp3def_FileHeader{};
  if (!designfile::ReadHeaderPrefix(in, signature, header->prefix))
    return false;
  std::uint8_t word[2];
  if (!in.Read(word, 2))
    return false;
  // The capacity comes from the file and is passed on with the array's own limit of 65 characters,
  // since the fields that follow are read straight after this one.
  header->descriptionCapacity = designfile::GetU16(word);
  if (!designfile::ReadTextField(in, header->descriptionCapacity, 65, header->description) || !in.Read(word, 2))
    return false;
  header->entryCount = designfile::GetU16(word);
  if (!designfile::ReadDirectory(in, header->entryCount, kDirectoryCapacity, header->directory))
    return false;
  std::uint8_t fixed[kFixedFieldsBytes];
  if (!in.Read(fixed, sizeof fixed))
    return false;
  // The decoder has no field names or offsets to check against, so these calls must keep the exact
  // order and widths that `EncodeHeader` writes. A swapped pair of doubles would still decode
  // without an error.
  designfile::Decoder d(fixed, sizeof fixed);
  header->holeRecordSize = d.U16();
  header->holeCount = d.U32();
  header->origin.north = d.F64();
  header->origin.east = d.F64();
  header->origin.elev = d.F64();
  header->rowCount = d.U16();
  header->columnCount = d.U16();
  header->rowOriginOffset = d.U16();
  header->columnOriginOffset = d.U16();
  header->burden = d.F64();
  header->spacing = d.F64();
  header->orientation = d.F64();
  header->holeDirection = d.F64();
  header->holeAngle = d.F64();
  header->holeDepth = d.F64();
  header->holeExtension = d.F64();
  header->alignmentReference = d.U16();
  header->elevationReference = d.U16();
  d.Text16(header->rowStartLabel, 33);
  d.Text16(header->columnStartLabel, 33);
  header->holeDiameter = d.F64();
  // Version 1.1 skips this read, and `holeRL` keeps the GEO_UNSET it got from the struct's
  // initialiser. Version 1.2 has eight more bytes here, at offsets 668 to 675.
  if (header->prefix.majorVersion > 1 || header->prefix.minorVersion > 1) {
    std::uint8_t rl[8];
    if (!in.Read(rl, sizeof rl))
      return false;
    designfile::Decoder r(rl, sizeof rl);
    header->holeRL = r.F64();
  }
  return d.Ok();
}

bool dpattern_ReadHeader(HANDLE file, const char* signature, dp3def_FileHeader* header)
{
  if (!file || file == INVALID_HANDLE_VALUE)
    return false;
  designfile::HandleSource in(file);
  return in.Valid() && dpattern_ReadHeader(in, signature, header);
}

// Either output may be null when the caller does not want it. Both buffers are left untouched when
// the file cannot be opened or its header is refused.
bool dpattern_GetInternalName(const wchar_t* path, wchar_t* name, wchar_t* description)
{
  designfile::InputFile file(path);
  dp3def_FileHeader header;
  if (!file.IsOpen() || !dpattern_ReadHeader(file.Source(), kSignature, &header))
    return false;
  if (name) {
    const CString text = designfile::TextOf(header.prefix.name, 32);
    std::wcsncpy(name, text.GetString(), 32);
    // `wcsncpy` adds no terminator when the text fills all 32 characters, so one is set here. A
    // 5-character name ends at index 5 and a 32-character name at index 32, the last place in a
    // 33-character buffer.
    name[std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), 32)] = 0;
  }
  if (description) {
    const CString text = designfile::TextOf(header.description, 64);
    std::wcsncpy(description, text.GetString(), 64);
    description[std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), 64)] = 0;
  }
  return true;
}

// --- Holes ---

CDrillHole::CDrillHole() = default;

CDrillHole::CDrillHole(const CString& name, const CGeoPoint& start, const CGeoPoint& end, double diameter)
    : m_name(name), m_line(start, end), m_diameter(diameter)
{
}

double CDrillHole::Depth() const
{
  // Works on a local copy, so this const method makes its call without touching `m_line`;
  // `Direction` and `DipAngle` do the same.
  CGeoLine line = m_line;
  return line.GridSlopeDistance();
}

double CDrillHole::Direction() const
{
  CGeoLine line = m_line;
  return line.GridAzimuth();
}

double CDrillHole::DipAngle() const
{
  CGeoLine line = m_line;
  // In radians: a grade of 0 gives pi/2 and a grade of -pi/2 gives 0. Normalising matters for sums
  // below zero, which would otherwise come out as negative angles.
  return geo_normalised_bearing(line.GeoidGrade() + std::numbers::pi / 2.0);
}

// --- Pattern ---

CDrillPattern::CDrillPattern()
{
  NewIndexes();
}

// The base starts empty and the assignment brings the holes in. The indexes must exist before
// that, because `operator=` dereferences both of them.
CDrillPattern::CDrillPattern(const CDrillPattern& other) : std::vector<CDrillHole>()
{
  NewIndexes();
  CDrillPattern::Reset();
  *this = other;
}

CDrillPattern::~CDrillPattern() = default;

// `m_filePath` is not among the copied members: an assigned pattern keeps its own path, and a
// copy-constructed one starts with an empty path.
CDrillPattern& CDrillPattern::operator=(const CDrillPattern& other)
{
  if (this == &other)
    return *this;
  std::vector<CDrillHole>::operator=(other);
  m_name = other.m_name;
  m_description = other.m_description;
  m_origin = other.m_origin;
  m_flags = other.m_flags;
  m_holeBurden = other.m_holeBurden;
  m_holeSpacing = other.m_holeSpacing;
  m_rowCount = other.m_rowCount;
  m_colCount = other.m_colCount;
  m_rowOriginOffset = other.m_rowOriginOffset;
  m_colOriginOffset = other.m_colOriginOffset;
  m_orientation = other.m_orientation;
  m_holeDirection = other.m_holeDirection;
  m_holeAngle = other.m_holeAngle;
  m_holeDepth = other.m_holeDepth;
  m_holeRL = other.m_holeRL;
  m_holeExtension = other.m_holeExtension;
  m_alignmentReference = other.m_alignmentReference;
  m_elevationReference = other.m_elevationReference;
  m_rowStartLabel = other.m_rowStartLabel;
  m_colStartLabel = other.m_colStartLabel;
  m_holeDiameter = other.m_holeDiameter;
  *m_topIndex = *other.m_topIndex;
  *m_bottomIndex = *other.m_bottomIndex;
  return *this;
}

// The `void*` must be the `CDrillPattern` that owns the numbering, as `NewIndexes` passes it. The
// range check comes before the element access because `operator[]` does none itself.
int CDrillPattern::TopOfHole(std::uint32_t hole, geo_nee& out, void* pattern)
{
  auto* self = static_cast<CDrillPattern*>(pattern);
  if (hole >= self->size())
    return 0;
  (*self)[hole].StartPt().GetGrid(out);
  return 1;
}

int CDrillPattern::BottomOfHole(std::uint32_t hole, geo_nee& out, void* pattern)
{
  auto* self = static_cast<CDrillPattern*>(pattern);
  if (hole >= self->size())
    return 0;
  (*self)[hole].EndPt().GetGrid(out);
  return 1;
}

// Both trees start empty and receive `this` as callback data, so they depend on the pattern
// staying at its address. Holes already in the vector are not entered here.
void CDrillPattern::NewIndexes()
{
  m_topIndex = std::make_unique<CGeoQuadTree>(64, TopOfHole, this, nullptr);
  m_bottomIndex = std::make_unique<CGeoQuadTree>(64, BottomOfHole, this, nullptr);
}

// Repeats the default member initialisers of the class, so a changed default has to be changed in
// both places. Names, labels, holes and indexes are left to `Reset`.
void CDrillPattern::ResetMembers()
{
  m_flags = dpattern_DefaultFlags;
  m_origin = CGeoPoint();
  m_holeBurden = m_holeSpacing = GEO_UNSET;
  m_rowCount = m_colCount = kNoCount;
  m_rowOriginOffset = m_colOriginOffset = 1;
  m_orientation = m_holeDirection = m_holeAngle = m_holeDepth = m_holeRL = m_holeExtension = GEO_UNSET;
  m_alignmentReference = m_elevationReference = 0xFFFF;
  m_holeDiameter = GEO_UNSET;
}

void CDrillPattern::Reset()
{
  m_name.Empty();
  m_description.Empty();
  m_rowStartLabel.Empty();
  m_colStartLabel.Empty();
  // New trees are needed because hole numbers start again at 0 after `clear`; entries kept from
  // before would refer to removed or different holes.
  NewIndexes();
  ResetMembers();
  clear();
}

void CDrillPattern::push_back(const CDrillHole& hole)
{
  // The vector grows first, since the position callbacks refuse a number that is not below
  // `size()`. The third hole, for example, gets number 2 and is entered in both trees under it.
  // Other vector calls that add or remove elements, such as `insert` or `erase`, do not update the
  // trees.
  std::vector<CDrillHole>::push_back(hole);
  const auto number = static_cast<std::uint32_t>(size() - 1);
  m_topIndex->AddPoints(number, 1);
  m_bottomIndex->AddPoints(number, 1);
}

std::uint32_t CDrillPattern::FindClosestTopOfHole(const geo_nee& position, double radius, FilterCallback filter,
                                                  void* context, int flag)
{
  return m_topIndex->FindClosest(position, radius, filter, context, flag);
}

std::uint32_t CDrillPattern::FindClosestBottomOfHole(const geo_nee& position, double radius, FilterCallback filter,
                                                     void* context, int flag)
{
  return m_bottomIndex->FindClosest(position, radius, filter, context, flag);
}

double CDrillPattern::TotalHoleLength() const
{
  // An empty pattern gives 0.0; holes 10 and 12.5 deep give 22.5.
  double total = 0.0;
  for (const CDrillHole& hole : *this)
    total += hole.Depth();
  return total;
}

// --- DP3 ---

bool CDrillPattern::ReadFrom(designfile::ByteSource& in)
{
  dp3def_FileHeader h;
  if (!dpattern_ReadHeader(in, kSignature, &h))
    return false;
  // The members are set before the hole chain is checked, so a false return from the loop below
  // leaves the pattern with the new header fields.
  SetName(designfile::TextOf(h.prefix.name, designfile_NameChars));
  SetDescription(designfile::TextOf(h.description, 65));
  m_flags = h.prefix.flags;
  m_origin.SetGrid(h.origin.north, h.origin.east, h.origin.elev);
  m_rowCount = CountFromFile(h.rowCount);
  m_colCount = CountFromFile(h.columnCount);
  m_rowOriginOffset = h.rowOriginOffset;
  m_colOriginOffset = h.columnOriginOffset;
  m_holeBurden = h.burden;
  m_holeSpacing = h.spacing;
  m_orientation = h.orientation;
  m_holeDirection = h.holeDirection;
  m_holeAngle = h.holeAngle;
  m_holeDepth = h.holeDepth;
  m_holeExtension = h.holeExtension;
  m_alignmentReference = h.alignmentReference;
  m_elevationReference = h.elevationReference;
  m_rowStartLabel = designfile::TextOf(h.rowStartLabel, 33);
  m_colStartLabel = designfile::TextOf(h.columnStartLabel, 33);
  m_holeDiameter = h.holeDiameter;
  m_holeRL = h.holeRL;

  // Each hole chain must hold exactly the header's count; records are checked, not kept.
  for (const designfile_DirEntry& entry : h.directory) {
    if (entry.type != dpattern_HoleBlock)
      continue;
    // An entry size below 12 shortens the read, and the rest of `bytes` stays zero from its
    // initialiser.
    const std::size_t headerLength = std::min<std::uint32_t>(entry.size, dpattern_HoleChunkHeader);
    // A chunk with no records adds nothing to `total`, so the count alone could not end a chain of
    // empty chunks that loops back; each step therefore goes through the guard first.
    designfile::ChainGuard guard(in.Size());
    std::uint64_t total = 0;
    std::int64_t offset = static_cast<std::int32_t>(entry.offset);
    while (true) {
      std::uint8_t bytes[dpattern_HoleChunkHeader] = {};
      if (!guard.Step(offset, headerLength) || !in.Seek(static_cast<std::uint64_t>(offset)) ||
          !in.Read(bytes, headerLength))
        return false;
      const auto next = static_cast<std::int32_t>(designfile::GetU32(bytes));
      const auto n = static_cast<std::int32_t>(designfile::GetU32(bytes + 8));
      // The negative test must precede the conversion to unsigned, and the 64-bit sum cannot wrap.
      // With a header count of 300, chunks of 256 and 44 bring `total` to 256 and then 300; a
      // second chunk of 45 would be refused.
      if (n < 0 || total + std::uint64_t(n) > h.holeCount)
        return false; // never read past the header's count
      // Uses the record size from the file rather than the constant. 256 records of 122 bytes make
      // 31232 bytes, which must still remain in the source before they are skipped.
      const std::uint64_t recordBytes = std::uint64_t(n) * h.holeRecordSize;
      if (recordBytes > in.Remaining() || !in.Seek(in.Position() + recordBytes))
        return false;
      total += std::uint64_t(n);
      // Tested after the records are counted, because the last chunk carries records too.
      if (next == designfile_NoChunk)
        break;
      offset = next;
    }
    if (total != h.holeCount)
      return false;
  }
  return true;
}

bool CDrillPattern::Read(const wchar_t* path)
{
  designfile::InputFile file(path);
  return file.IsOpen() && ReadFrom(file.Source());
}

bool CDrillPattern::ReadFromMemory(const std::uint8_t* data, std::size_t size)
{
  designfile::MemorySource in(data, size);
  return ReadFrom(in);
}

std::vector<std::uint8_t> CDrillPattern::EncodeHeader() const
{
  designfile::Encoder e(dpattern_HeaderSize);
  designfile::EncodePrefix(e, kSignature, kMajor, kMinor, m_flags, m_name);
  e.U16(65);
  e.Text16(m_description, 65);
  designfile::Directory directory(kDirectoryCapacity);
  // An empty pattern gets no hole entry. Otherwise the entry points to offset 676, directly behind
  // the header.
  if (!empty())
    directory.Add(dpattern_HoleBlock, dpattern_HoleChunkHeader, static_cast<std::uint32_t>(dpattern_HeaderSize));
  e.U16(static_cast<std::uint16_t>(kDirectoryCapacity));
  directory.Encode(e);
  e.U16(dpattern_HoleRecordSize);
  e.U32(static_cast<std::uint32_t>(size()));
  CGeoPoint origin = m_origin;
  e.F64(origin.Northing());
  e.F64(origin.Easting());
  e.F64(origin.Elevation());
  // The casts keep the low 16 bits, which turns the no-value count 0x7FFFFFFF into 0xFFFF, as
  // `CountFromFile` expects.
  e.U16(static_cast<std::uint16_t>(m_rowCount));
  e.U16(static_cast<std::uint16_t>(m_colCount));
  e.U16(static_cast<std::uint16_t>(m_rowOriginOffset));
  e.U16(static_cast<std::uint16_t>(m_colOriginOffset));
  e.F64(m_holeBurden);
  e.F64(m_holeSpacing);
  e.F64(m_orientation);
  e.F64(m_holeDirection);
  e.F64(m_holeAngle);
  e.F64(m_holeDepth);
  e.F64(m_holeExtension);
  e.U16(m_alignmentReference);
  e.U16(m_elevationReference);
  e.Text16(m_rowStartLabel, 33);
  e.Text16(m_colStartLabel, 33);
  e.F64(m_holeDiameter);
  e.F64(m_holeRL);
  return e.Bytes();
}

bool CDrillPattern::Write(const wchar_t* path)
{
  // Only an existing, writable file is rewritten.
  const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
  // A null path was given the same value as a failed attribute query, so this one test refuses
  // both, along with directories and read-only files.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return false;
  designfile::InputFile old(path);
  if (!old.IsOpen())
    return false;
  // The new file is the new header followed by the old file's bytes beyond it.
  platform::AtomicFile out;
  if (!out.Open(path))
    return false;
  const std::vector<std::uint8_t> header = EncodeHeader();
  if (!out.Write(header.data(), header.size()))
    return false;
  designfile::ByteSource& in = old.Source();
  if (in.Size() > dpattern_HeaderSize) {
    if (!in.Seek(dpattern_HeaderSize))
      return false;
    std::vector<std::uint8_t> piece;
    // Copies in pieces of at most 1 MiB, so memory use does not grow with the file: 2.5 MiB takes
    // two full pieces and one half piece.
    while (in.Remaining() > 0) {
      if (!in.ReadBytes(piece, std::min<std::uint64_t>(in.Remaining(), 1u << 20)) ||
          !out.Write(piece.data(), piece.size()))
        return false;
    }
  }
  // Reached only when the header and all copied pieces were written; the earlier returns leave
  // without committing.
  return out.Commit();
}
