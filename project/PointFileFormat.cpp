// The PT3 file of a CPointFile: its header, record layouts, writer and reader.
//
// Record layouts (little-endian, packed):
//   point (block 1, 30 bytes): uint16 coordinate block type (2, 3, 4; 0 none), uint16 chunk
//     (0xFFFE none), uint16 slot; uint16 5 when the point has an attribute record (else 0),
//     uint16 chunk, uint16 slot; uint16 layer index; uint32 flags (bit 6 cleared) with the colour
//     index in bits 24-31; uint32 reserved; FILETIME creation time (low, high).
//   coordinates (blocks 2, 3, 4, 24 bytes): float64 easting - layer origin easting, float64
//     northing - layer origin northing, float64 elevation. 1.02 and 1.03 files: three float32.
//     1.00 and 1.01 files: absolute northing, easting, elevation.
//   attribute (block 5, 18 bytes): three string references (uint16 type 6 to 10 or 0, uint16
//     chunk or 0xFFFE, uint16 slot): the name (never block 10), the description, a spare one.
//   strings (blocks 6 to 10): UTF-16 fields of 5, 9, 17, 33 and 65 characters.
//   layer (block 11, 186 bytes): uint16 index; name, 65 characters; uint32 colour value of its
//     colour index; uint8 state; uint8 colour index; float64 origin easting and northing;
//     16 uint16 symbol rows. Before 1.02 (14 bytes): uint16 index, the name as a string
//     reference, uint32 colour value, uint16 state. 1.06 keeps the colour index in the low byte
//     of the colour field, and states before 1.07 are 16-bit.
// The writer streams: each block buffers one chunk of 128 records and writes it when full, so
// chunks of different blocks interleave; the partly filled chunks follow at the end in the order
// 2, 3, 4, 6, 7, 8, 9, 10, 5, 11, 1, and the header is written again with directory and counts.
#include "project/DesignFile.h"
#include "project/PointFile.h"
#include "project/PointFileLayer.h"


#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace ptfile_format {

constexpr char kSignature[] = "Halvex PT3";
constexpr std::uint32_t kMajor = 1, kMinor = 7;
constexpr std::size_t kHeaderSize = 350;
constexpr std::size_t kDirectoryCapacity = 20;
constexpr std::uint16_t kPerChunk = 128;
constexpr std::size_t kCounts = 13; // eleven counts and two reserved words
// The largest file read into memory whole (about 4.5 million points); larger ones go through a
// buffer.
constexpr std::uint64_t kWholeReadLimit = std::uint64_t(256) << 20;

enum Block : std::uint16_t {
  kPoints = 1,
  kNEZ = 2,
  kHVD = 3,
  kWGS = 4,
  kAttributes = 5,
  kS4 = 6,
  kS8 = 7,
  kS16 = 8,
  kS32 = 9,
  kS64 = 10,
  kLayers = 11,
};

// Which count of the header belongs to a block.
constexpr int kCountOf[12] = {-1, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 5};
constexpr std::uint16_t kRecordSize[12] = {0, 30, 24, 24, 24, 18, 10, 18, 34, 66, 130, 186};

struct Pt3Header {
  designfile_HeaderPrefix prefix;
  std::uint16_t entryCount = 0;
  std::vector<designfile_DirEntry> directory;
  std::uint32_t counts[kCounts] = {};

  std::uint64_t Version() const { return designfile_VersionCode(prefix.majorVersion, prefix.minorVersion); }
  std::uint32_t Count(std::uint16_t block) const { return counts[kCountOf[block]]; }
};

bool ReadPt3Header(designfile::ByteSource& in, Pt3Header& h)
{
  if (!designfile::ReadHeaderPrefix(in, kSignature, h.prefix))
    return false;
  std::uint8_t word[2];
  if (!in.Read(word, 2))
    return false;
  h.entryCount = designfile::GetU16(word);
  if (!designfile::ReadDirectory(in, h.entryCount, kDirectoryCapacity, h.directory))
    return false;
  const bool v100 = h.prefix.majorVersion == 1 && h.prefix.minorVersion == 0;
  std::uint8_t counts[4 * kCounts];
  const std::size_t countBytes = v100 ? 44 : 52;
  if (!in.Read(counts, countBytes))
    return false;
  for (std::size_t i = 0; i < countBytes / 4; ++i)
    h.counts[i] = designfile::GetU32(counts + 4 * i);
  return true;
}

// Size of a coordinate record of a version.
std::uint16_t CoordinateSize(std::uint64_t version)
{
  return version == 102 || version == 103 ? 12 : 24;
}

// The layout size of a block's records in a file of `version`.
std::uint16_t LayoutSize(std::uint16_t block, std::uint64_t version)
{
  if (block >= kNEZ && block <= kWGS)
    return CoordinateSize(version);
  if (block == kLayers && version < 102)
    return 14;
  return kRecordSize[block];
}

FILETIME Now()
{
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  return ft;
}

// --- Reading ---

class Reader {
public:
  Reader(designfile::ByteSource& in, const Pt3Header& header) : in_(in), h_(header), version_(header.Version())
  {
  }

  // Checks the directory against the counts and the file size, and reads every block's first
  // chunk header. False: error 1.
  bool Prepare()
  {
    headerLength_ = h_.directory.empty() ? designfile_ChunkHeaderSize
                                         : std::min<std::uint32_t>(h_.directory[0].size, designfile_ChunkHeaderSize);
    for (std::uint16_t block = kPoints; block <= kLayers; ++block) {
      const designfile_DirEntry* entry = designfile::FindLastEntry(h_.directory, block);
      const std::uint32_t count = h_.Count(block);
      if (!entry) {
        if (count > 0)
          return false; // records counted but nowhere to be found
        continue;
      }
      offset_[block] = static_cast<std::int32_t>(entry->offset);
      present_[block] = true;
      qj3def_BlockHeader first;
      if (!designfile::ReadChunkHeader(in_, offset_[block], headerLength_, first) || first.type != block)
        return false;
      capacity_[block] = first.capacity;
      // Refused before anything is allocated: the records could not all be in the file.
      if (std::uint64_t(count) * LayoutSize(block, version_) > in_.Size())
        return false;
    }
    return h_.Count(kLayers) <= ptfile_MaxLayers;
  }

  // Walks a block's chain; each record (of at least the layout's size) goes to `take` with its
  // number. False when the chain breaks, a record is short or the chain holds more than the count.
  template <class Take> bool ReadBlock(std::uint16_t block, Take take)
  {
    const std::uint32_t count = h_.Count(block);
    if (!present_[block] || count == 0)
      return true;
    const std::uint16_t layout = LayoutSize(block, version_);
    std::uint32_t number = 0;
    return designfile::WalkChunkChain(
        in_, offset_[block], block, headerLength_, [&](const qj3def_BlockHeader& c, const std::uint8_t* records) {
          if (c.recordSize < layout || std::uint64_t(number) + c.count > count)
            return false;
          for (std::uint16_t i = 0; i < c.count; ++i, ++number)
            if (!take(number, records + std::size_t(i) * c.recordSize))
              return false;
          read_[block] = number;
          return true;
        });
  }

  // Table index of a reference into `block`; false when the reference points beyond what the
  // block holds, `none` when it refers to nothing.
  bool Resolve(std::uint16_t block, std::uint16_t chunk, std::uint16_t slot, std::uint64_t& index) const
  {
    index = designfile::RecordNumber(chunk, slot, capacity_[block]);
    return index < read_[block];
  }

  bool LoadCoordinates()
  {
    const std::uint64_t total = std::uint64_t(h_.Count(kNEZ)) + h_.Count(kHVD) + h_.Count(kWGS);
    // Left unset: only records read are ever looked up (Resolve checks the count read).
    coordinates_.reset(new geo_nee[static_cast<std::size_t>(total)]);
    std::size_t base = 0;
    const bool single = CoordinateSize(version_) == 12;
    for (std::uint16_t block : {kNEZ, kHVD, kWGS}) {
      if (!ReadBlock(block, [&](std::uint32_t k, const std::uint8_t* r) {
            designfile::Decoder d(r, CoordinateSize(version_));
            geo_nee& c = coordinates_[base + k];
            c.north = single ? d.F32() : d.F64();
            c.east = single ? d.F32() : d.F64();
            c.elev = single ? d.F32() : d.F64();
            return true;
          }))
        return false;
      base += h_.Count(block);
    }
    return true;
  }

  // The string blocks' texts, each in a slot of its block's field size (so that no text needs a
  // heap block of its own), zero-ended, with its length: a string reference becomes a pointer
  // into the slot and a length.
  struct StringTable {
    std::size_t slot = 0;
    std::vector<wchar_t> chars;
    std::vector<std::uint8_t> lengths;
  };
  struct TextRef {
    const wchar_t* chars = nullptr; // zero-ended at `length` unless cut
    int length = 0;
    bool IsEmpty() const { return length == 0; }
  };

  bool LoadStrings()
  {
    for (std::uint16_t block = kS4; block <= kS64; ++block) {
      StringTable& table = strings_[block - kS4];
      const std::size_t field = designfile_StringChars[block - kS4];
      table.slot = field;
      table.chars.assign(std::size_t(h_.Count(block)) * field, L'\0');
      table.lengths.assign(h_.Count(block), 0);
      if (!ReadBlock(block, [&](std::uint32_t k, const std::uint8_t* r) {
            // The units up to the first zero, at most field - 1 of them, as the decoder's text
            // reads them; a text with surrogates goes through its UTF-16 conversion.
            wchar_t* out = table.chars.data() + std::size_t(k) * field;
            std::size_t n = 0;
            bool surrogates = false;
            for (; n + 1 < field; ++n) {
              const std::uint16_t unit = designfile::GetU16(r + 2 * n);
              if (!unit)
                break;
              surrogates |= unit >= 0xD800 && unit <= 0xDFFF;
              out[n] = static_cast<wchar_t>(unit);
            }
            if (surrogates) {
              designfile::Decoder d(r, kRecordSize[block]);
              const CString text = d.Text16(field);
              n = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), field - 1);
              std::copy(text.GetString(), text.GetString() + n, out);
              out[n] = L'\0';
            }
            table.lengths[k] = static_cast<std::uint8_t>(n);
            return true;
          }))
        return false;
    }
    return true;
  }

  // The text of the string reference at `r` (type, chunk, slot), cut to `limits` by block; false
  // when it points beyond.
  bool StringOf(const std::uint8_t* r, const std::uint16_t (&limits)[5], TextRef& out) const
  {
    const std::uint16_t type = designfile::GetU16(r), chunk = designfile::GetU16(r + 2),
                        slot = designfile::GetU16(r + 4);
    out = TextRef();
    if (type < kS4 || type > kS64 || chunk == designfile_NoChunkNumber)
      return true;
    std::uint64_t index;
    if (!Resolve(type, chunk, slot, index))
      return false;
    const StringTable& table = strings_[type - kS4];
    out.chars = table.chars.data() + static_cast<std::size_t>(index) * table.slot;
    out.length = std::min<int>(table.lengths[static_cast<std::size_t>(index)], limits[type - kS4]);
    return true;
  }

  bool StringOf(designfile::Decoder& d, const std::uint16_t (&limits)[5], CString& out) const
  {
    std::uint8_t reference[6] = {};
    d.Raw(reference, 6);
    TextRef text;
    if (!StringOf(reference, limits, text))
      return false;
    out = CString(text.chars, text.length);
    return true;
  }

  bool LoadAttributes()
  {
    static constexpr std::uint16_t kNameLimit[5] = {4, 8, 16, 32, 32};
    static constexpr std::uint16_t kDescriptionLimit[5] = {4, 8, 16, 32, 64};
    attributes_.assign(h_.Count(kAttributes), {});
    return ReadBlock(kAttributes, [&](std::uint32_t k, const std::uint8_t* r) {
      return StringOf(r, kNameLimit, attributes_[k].first) && StringOf(r + 6, kDescriptionLimit, attributes_[k].second);
    });
  }

  bool LoadLayers(CPointFile& file, const qelv_util::ColorPalette& palette)
  {
    const std::uint16_t layers = static_cast<std::uint16_t>(h_.Count(kLayers));
    for (std::uint16_t i = 0; i < layers; ++i) {
      file.m_layers[i] = CPointFile::Layer(); // its index is made on its first use
    }
    file.m_numberOfLayers = layers;
    return ReadBlock(kLayers, [&](std::uint32_t, const std::uint8_t* r) {
      designfile::Decoder d(r, LayoutSize(kLayers, version_));
      const std::uint16_t index = d.U16();
      if (index >= layers)
        return false;
      CPointFile::Layer& l = file.m_layers[index];
      if (version_ < 102) {
        static constexpr std::uint16_t kLimit[5] = {4, 8, 16, 32, 64};
        if (!StringOf(d, kLimit, l.name))
          return false;
        const COLORREF color = d.U32();
        l.state = d.U16() & ~std::uint16_t(0x20);
        l.colorIndex = palette.FindClosestColor(color);
        if (version_ == 100) {
          l.colorIndex = 6;
          l.state = 1;
        }
      } else {
        l.name = d.Text16(65);
        const COLORREF color = d.U32();
        const std::uint8_t stateLow = d.U8(), colorByte = d.U8();
        l.state = version_ >= 107 ? stateLow : static_cast<std::uint16_t>(stateLow | (colorByte << 8));
        l.colorIndex = version_ >= 107   ? colorByte
                       : version_ == 106 ? static_cast<std::uint8_t>(color)
                                         : palette.FindClosestColor(color);
        l.originEast = d.F64();
        l.originNorth = d.F64();
        for (std::uint16_t& row : l.symbol)
          row = d.U16();
      }
      l.lastPtName.Empty();
      l.nextPtName.Empty();
      l.lastDescription.Empty();
      if (l.state & ptfile_LayerNamed)
        l.nextPtName = L"1";
      return true;
    });
  }

  // Gives every layer room for the points the file files under it (a walk over the points' layer
  // fields), so that no layer moves its points while they are read.
  bool ReserveLayers(CPointFile& file)
  {
    std::vector<std::size_t> counts(file.m_numberOfLayers, 0);
    if (!ReadBlock(kPoints, [&](std::uint32_t, const std::uint8_t* r) {
          const std::uint16_t layer = designfile::GetU16(r + 12);
          if (layer < counts.size())
            ++counts[layer];
          return true;
        }))
      return false;
    for (std::uint16_t i = 0; i < file.m_numberOfLayers; ++i)
      file.m_layers[i].points.reserve(counts[i]);
    return true;
  }

  bool LoadPoints(CPointFile& file)
  {
    if (!ReserveLayers(file))
      return false;
    const std::uint16_t layers = file.m_numberOfLayers;
    const FILETIME now = Now();
    // A layer's last name and description follow its last point that has one: set once the
    // points are read rather than point by point.
    std::vector<TextRef> lastName(layers), lastDescription(layers);
    const bool read = ReadBlock(kPoints, [&](std::uint32_t, const std::uint8_t* r) {
      // The fields of the 30-byte record (ReadBlock hands over records of at least that size).
      const std::uint16_t coordType = designfile::GetU16(r), coordChunk = designfile::GetU16(r + 2),
                          coordSlot = designfile::GetU16(r + 4);
      const std::uint16_t attrType = designfile::GetU16(r + 6), attrChunk = designfile::GetU16(r + 8),
                          attrSlot = designfile::GetU16(r + 10);
      const std::uint16_t layerIndex = designfile::GetU16(r + 12);
      const std::uint32_t flags = designfile::GetU32(r + 14);
      const std::uint32_t low = designfile::GetU32(r + 22), high = designfile::GetU32(r + 26);
      if (layerIndex >= layers)
        return false;
      CPointFile::Layer& l = file.m_layers[layerIndex];
      if (l.points.size() == l.points.capacity()) // grown by half again, as CPointFile::AppendPoint does
        l.points.reserve(l.points.size() + std::max<std::size_t>(1000, l.points.size() / 2));
      // Made in place; a failure further on resets the whole file.
      ptfile_Point& p = l.points.emplace_back();
      // Bit 6 is never stored: a point is selected only through the selection.
      p.flags = version_ == 100 ? ptfile_Grid : flags & ~ptfile_Selected;
      p.colorIndex = version_ > 105 ? static_cast<std::uint8_t>(flags >> 24) : 0;
      p.created = h_.prefix.majorVersion <= 1 && h_.prefix.minorVersion < 3 ? now : FILETIME{low, high};
      if (coordType >= kNEZ && coordType <= kWGS && coordChunk != designfile_NoChunkNumber) {
        std::uint64_t index;
        if (!Resolve(coordType, coordChunk, coordSlot, index))
          return false;
        if (coordType >= kHVD)
          index += h_.Count(kNEZ);
        if (coordType == kWGS)
          index += h_.Count(kHVD);
        const geo_nee& c = coordinates_[static_cast<std::size_t>(index)];
        if (version_ <= 101)
          p.nez = c; // absolute northing, easting, elevation
        else
          p.nez = geo_nee{c.east + l.originNorth, c.north + l.originEast, c.elev}; // relative easting first
      }
      if (attrType == kAttributes && attrChunk != designfile_NoChunkNumber) {
        std::uint64_t index;
        if (!Resolve(kAttributes, attrChunk, attrSlot, index))
          return false;
        const auto& [name, description] = attributes_[static_cast<std::size_t>(index)];
        if (!name.IsEmpty()) {
          // A name cut short of its slot is no longer zero-ended there.
          wchar_t cut[designfile_StringChars[4] + 1];
          const wchar_t* text = name.chars;
          if (name.chars[name.length] != L'\0') {
            std::copy(name.chars, name.chars + name.length, cut);
            cut[name.length] = L'\0';
            text = cut;
          }
          if (!p.SetName(text))
            throw std::bad_alloc();
          p.flags |= ptfile_HasText;
          lastName[layerIndex] = name;
        }
        if (!description.IsEmpty()) {
          p.flags |= ptfile_HasText;
          // The layer's table takes a description unless it repeats the table's last one (the
          // usual case, told without making a text).
          const bool repeated = !l.descriptions.empty() && description.chars[description.length] == L'\0' &&
                                description.length <= 64 &&
                                l.descriptions.back().CompareNoCase(description.chars) == 0;
          p.descriptionIndex = repeated ? static_cast<std::uint16_t>(l.descriptions.size() - 1)
                                        : file.DescriptionIndexFor(l, CString(description.chars, description.length));
          lastDescription[layerIndex] = description;
        }
      }
      return true;
    });
    if (!read)
      return false;
    for (std::uint16_t i = 0; i < layers; ++i) {
      CPointFile::Layer& l = file.m_layers[i];
      if (!lastName[i].IsEmpty()) {
        l.lastPtName = CString(lastName[i].chars, lastName[i].length);
        l.nextPtName = l.lastPtName;
        CPointFile::IncrementPtName(l.nextPtName);
      }
      if (!lastDescription[i].IsEmpty())
        l.lastDescription = CString(lastDescription[i].chars, lastDescription[i].length);
    }
    strings_ = {};
    return true;
  }

private:
  designfile::ByteSource& in_;
  const Pt3Header& h_;
  std::uint64_t version_;
  std::size_t headerLength_ = designfile_ChunkHeaderSize;
  bool present_[12] = {};
  std::int32_t offset_[12] = {};
  std::uint16_t capacity_[12] = {};
  std::uint64_t read_[12] = {};
  std::unique_ptr<geo_nee[]> coordinates_;
  std::array<StringTable, 5> strings_;
  std::vector<std::pair<TextRef, TextRef>> attributes_;
};

} // namespace ptfile_format

using namespace ptfile_format;

int CPointFile::ReadFrom(designfile::ByteSource& in, ptfile_Error* error, const wchar_t* path)
{
  auto fail = [&](ptfile_Error code) {
    Reset();
    if (error)
      *error = code;
    return 0;
  };
  Pt3Header header;
  if (!ReadPt3Header(in, header))
    return fail(ptfile_ReadError);
  m_name = designfile::TextOf(header.prefix.name, designfile_NameChars);
  if (path)
    m_filePath = path;
  try {
    Reader reader(in, header);
    if (!reader.Prepare() || !reader.LoadCoordinates() || !reader.LoadStrings() || !reader.LoadAttributes() ||
        !reader.LoadLayers(*this, m_palette) || !reader.LoadPoints(*this))
      return fail(ptfile_ReadError);
  } catch (const std::bad_alloc&) {
    return fail(ptfile_OutOfMemory);
  }
  RebuildSortedPointList();
  m_modified = 0;
  return 1;
}

int CPointFile::Read(const wchar_t* path, ptfile_Error* error)
{
  Reset();
  designfile::InputFile file(path);
  if (!file.IsOpen()) {
    if (error)
      *error = ptfile_ReadError;
    return 0;
  }
  // Each block's chunks interleave with those of the others, so every block's walk crosses the
  // whole file: a file of a usual size is read into memory once and walked there. A larger one
  // is walked through a buffer, a system call per buffer's length.
  designfile::ByteSource& source = file.Source();
  const std::uint64_t size = source.Size();
  if (size <= kWholeReadLimit) {
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size ? size : 1]);
    if (bytes) {
      if (!source.Seek(0) || !source.Read(bytes.get(), static_cast<std::size_t>(size))) {
        if (error)
          *error = ptfile_ReadError;
        return 0;
      }
      designfile::MemorySource in(bytes.get(), static_cast<std::size_t>(size));
      return ReadFrom(in, error, path);
    }
  }
  designfile::BufferedSource in(source);
  return ReadFrom(in, error, path);
}

int CPointFile::ReadFromMemory(const std::uint8_t* data, std::size_t size, ptfile_Error* error)
{
  Reset();
  designfile::MemorySource in(data, size);
  return ReadFrom(in, error, nullptr);
}

// --- Quick readers ---

int ptfile_GetInternalName(const wchar_t* path, wchar_t* name)
{
  designfile::InputFile file(path);
  Pt3Header header;
  if (!file.IsOpen() || !ReadPt3Header(file.Source(), header))
    return 0;
  designfile::CopyInternalName(header.prefix, name);
  return 1;
}

int ptfile_GetLayerData(const wchar_t* path, std::vector<ptfile_LayerData>& layers)
{
  layers.clear();
  designfile::InputFile file(path);
  Pt3Header header;
  if (!file.IsOpen() || !ReadPt3Header(file.Source(), header))
    return 0;
  const std::uint64_t version = header.Version();
  const designfile_DirEntry* entry = designfile::FindLastEntry(header.directory, kLayers);
  if (!entry || header.Count(kLayers) == 0)
    return 1;
  const std::size_t headerLength = header.directory.empty()
                                       ? designfile_ChunkHeaderSize
                                       : std::min<std::uint32_t>(header.directory[0].size, designfile_ChunkHeaderSize);
  // Files before 1.02 name their layers through string references: those come from the string
  // blocks, read as the point file reads them.
  std::unique_ptr<Reader> strings;
  if (version < 102) {
    strings = std::make_unique<Reader>(file.Source(), header);
    try {
      if (!strings->Prepare() || !strings->LoadStrings())
        return 0;
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  const qelv_util::ColorPalette palette;
  const std::uint16_t layout = LayoutSize(kLayers, version);
  return designfile::WalkChunkChain(
             file.Source(), static_cast<std::int32_t>(entry->offset), kLayers, headerLength,
             [&](const qj3def_BlockHeader& c, const std::uint8_t* records) {
               if (c.recordSize < layout)
                 return false;
               for (std::uint16_t i = 0; i < c.count; ++i) {
                 designfile::Decoder d(records + std::size_t(i) * c.recordSize, layout);
                 ptfile_LayerData data;
                 d.U16();
                 CString name;
                 if (version < 102) {
                   static constexpr std::uint16_t kLimit[5] = {4, 8, 16, 32, 64};
                   if (!strings->StringOf(d, kLimit, name))
                     name.Empty();
                   data.color = d.U32();
                   data.state = d.U16();
                 } else {
                   name = d.Text16(65);
                   const COLORREF color = d.U32();
                   data.state = version >= 107 ? d.U8() : d.U16();
                   data.color = version == 106 ? palette[static_cast<BYTE>(color)] : color;
                 }
                 const auto n = std::min<std::size_t>(static_cast<std::size_t>(name.GetLength()), 64);
                 std::wmemcpy(data.name, name.GetString(), n);
                 data.name[n] = 0;
                 layers.push_back(data);
               }
               return true;
             })
             ? 1
             : 0;
}

// --- Writing ---

namespace ptfile_format {

class Writer : public designfile::ChainFileWriter {
public:
  Writer() : ChainFileWriter(kDirectoryCapacity)
  {
    for (std::uint16_t block = kPoints; block <= kLayers; ++block)
      AddBlock(block, kRecordSize[block], kPerChunk);
  }

  bool WritePoints(CPointFile& file)
  {
    for (std::uint16_t i = 0; i < file.m_numberOfLayers && ok_; ++i) {
      CPointFile::Layer& l = file.m_layers[i];
      l.originEast = l.originNorth = 0.0;
      if (const CGeoQuadTree* index = file.FiledIndex(l)) {
        l.originEast = (index->MinEasting() + index->MaxEasting()) / 2.0;
        l.originNorth = (index->MinNorthing() + index->MaxNorthing()) / 2.0;
      }
      for (std::uint32_t k = 0; k < l.points.size() && ok_; ++k)
        WritePoint(i, l, l.points[k]);
    }
    return ok_;
  }

  void WritePoint(std::uint16_t layerIndex, CPointFile::Layer& l, const ptfile_Point& p)
  {
    designfile::Encoder point(30);
    // Coordinates: one record per kind the point has; it refers to the last one written.
    std::uint16_t coordType = 0;
    designfile_RecordRef coordRef;
    for (std::uint16_t block : {kNEZ, kHVD, kWGS}) {
      if (!(p.flags & (1u << (block - kNEZ))))
        continue;
      if (!NextRef(block, coordRef))
        return;
      designfile::Encoder c(24);
      c.F64(p.nez.east - l.originEast);
      c.F64(p.nez.north - l.originNorth);
      c.F64(p.nez.elev);
      if (!Append(block, c))
        return;
      coordType = block;
    }
    if (coordType)
      Ref(point, coordType, coordRef);
    else
      NoRef(point);

    if (p.flags & ptfile_HasText) {
      designfile::Encoder attribute(18);
      if (p.name) {
        if (!AppendString(CString(p.name), 32, attribute))
          return;
      } else {
        NoRef(attribute);
      }
      const CString description = p.descriptionIndex < l.descriptions.size() ? l.descriptions[p.descriptionIndex]
                                                                              : CString();
      if (!description.IsEmpty()) {
        if (!AppendString(description, 64, attribute))
          return;
      } else {
        NoRef(attribute);
      }
      NoRef(attribute); // the spare reference
      designfile_RecordRef ref;
      if (!NextRef(kAttributes, ref) || !Append(kAttributes, attribute))
        return;
      Ref(point, kAttributes, ref);
    } else {
      NoRef(point);
    }
    point.U16(layerIndex);
    point.U32((p.flags & 0x00FFFFBFu) | (std::uint32_t(p.colorIndex) << 24));
    point.U32(0);
    point.U32(p.created.dwLowDateTime);
    point.U32(p.created.dwHighDateTime);
    Append(kPoints, point);
  }

  bool WriteLayers(CPointFile& file, const qelv_util::ColorPalette& palette)
  {
    for (std::uint16_t i = 0; i < file.m_numberOfLayers && ok_; ++i) {
      const CPointFile::Layer& l = file.m_layers[i];
      designfile::Encoder r(186);
      r.U16(i);
      r.Text16(l.name, 65);
      r.U32(palette[l.colorIndex]);
      r.U8(static_cast<std::uint8_t>(l.state));
      r.U8(l.colorIndex);
      r.F64(l.originEast);
      r.F64(l.originNorth);
      for (std::uint16_t row : l.symbol)
        r.U16(row);
      Append(kLayers, r);
    }
    return ok_;
  }

  designfile::Encoder Header(const CString& name) const
  {
    designfile::Encoder h(kHeaderSize);
    designfile::EncodePrefix(h, kSignature, kMajor, kMinor, 0, name);
    h.U16(static_cast<std::uint16_t>(kDirectoryCapacity));
    directory_.Encode(h);
    for (std::uint16_t block : {kPoints, kNEZ, kHVD, kWGS, kAttributes, kLayers, kS4, kS8, kS16, kS32, kS64})
      h.U32(Block(block).Count());
    h.Zeros(8);
    return h;
  }

  bool Run(CPointFile& file, designfile::ByteSink& out, const qelv_util::ColorPalette& palette)
  {
    out_ = &out;
    ok_ = out.Write(Header(file.m_name)) && WritePoints(file) && WriteLayers(file, palette) &&
          Flush({kNEZ, kHVD, kWGS, kS4, kS8, kS16, kS32, kS64, kAttributes, kLayers, kPoints}) &&
          out.Seek(0) && out.Write(Header(file.m_name));
    return ok_;
  }
};

} // namespace ptfile_format

int CPointFile::Write(const wchar_t* path, ptfile_Error* error)
{
  const designfile::WriteOutcome outcome = designfile::WriteThroughTemporary(path, [&](designfile::ByteSink& sink) {
    auto writer = std::make_unique<Writer>();
    Lock lock(*this);
    return writer->Run(*this, sink, m_palette);
  });
  if (outcome == designfile::WriteOutcome::Written) {
    m_filePath = path;
    m_modified = 0;
    return 1;
  }
  if (error)
    *error = outcome == designfile::WriteOutcome::OutOfMemory ? ptfile_OutOfMemory : ptfile_CreateError;
  return 0;
}
