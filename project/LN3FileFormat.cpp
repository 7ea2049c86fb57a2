// The LN3 file of a CLN3File: header, record layouts, writer and reader.
//
// Header (326 bytes; 322 in version 1.0 files, which have no label count): the design-file
// prefix (signature "Halvex LN3"), uint16 directory count 20 and 20 directory entries at 98, then
// uint32 counts at 298: coordinates, layers, two reserved, polylines, bulges, labels.
//
// Blocks (chunks of at most 128 records behind the 18-byte chunk header):
//   1 coordinate (12 bytes): float32 east - layer centre east, float32 north - layer centre
//     north, float32 elevation.
//   5 layer (154 bytes): uint16 index; name, 65 UTF-16 characters; uint32 RGB of the colour
//     index; uint16 state (low byte) with the colour index in the high byte; float64 centre
//     east and north; 2 reserved bytes.
//   6 polyline (21 bytes): (uint16 1, chunk, slot) of the first coordinate; (uint16 7, chunk,
//     slot) of the first bulge; uint16 vertex count; uint16 layer; uint16 flags (low byte,
//     selection and in-view bits cleared) with the colour index in the high byte; 3 reserved.
//   7 bulge (4 bytes): float32 tan(angle / 4) of the segment from the vertex, negative for a
//     clockwise arc, 0 when straight.
//   8 label (148 bytes): text, 33 UTF-16 characters, and 64 zero bytes; (uint16 1, chunk,
//     slot) of the anchor's coordinate; uint16 layer; uint16 flags with the colour index in the
//     high byte; float32 rotation; float32 height.
// The colour index came from the closest palette entry to the RGB value up to 1.01, from the low
// byte of the colour field in 1.02, and from the state's high byte since 1.03.
#include "project/DesignFile.h"
#include "project/LN3File.h"

#include "zentha/Geodesy.h"
#include "zentha/MemoryMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace lnfile_format {

constexpr char kSignature[] = "Halvex LN3";
// The version the writer puts in the header. The reader also takes older ones and picks the source
// of the colour index by version.
constexpr std::uint32_t kMajor = 1, kMinor = 3;
constexpr std::size_t kHeaderSize = 326;
constexpr std::size_t kDirectoryCapacity = 20;
constexpr std::uint16_t kPerChunk = 128;

// These values are the type words stored in the file and also the indices into kRecordSize and the
// reader's per-block arrays, which is why those have nine elements with unused slots between.
enum Block : std::uint16_t { kCoords = 1, kLayers = 5, kPLines = 6, kBulges = 7, kLabels = 8 };
// Exact sizes when writing, but minimum sizes when reading: a longer record is accepted and its
// tail ignored.
constexpr std::uint16_t kRecordSize[9] = {0, 12, 0, 0, 0, 154, 21, 4, 148};
constexpr std::uint16_t kBlocks[5] = {kCoords, kLayers, kPLines, kBulges, kLabels};

struct Ln3Header {
  designfile_HeaderPrefix prefix;
  std::vector<designfile_DirEntry> directory;
  std::uint32_t coords = 0, layers = 0, plines = 0, bulges = 0, labels = 0;

  std::uint64_t Version() const { return designfile_VersionCode(prefix.majorVersion, prefix.minorVersion); }
  std::uint32_t Count(std::uint16_t block) const
  {
    switch (block) {
    case kCoords:
      return coords;
    case kLayers:
      return layers;
    case kPLines:
      return plines;
    case kBulges:
      return bulges;
    // Every value other than the four above is answered with the label count, so callers must pass
    // a member of Block.
    default:
      return labels;
    }
  }
  std::size_t ChunkHeaderLength() const
  {
    // The length is taken from the first directory entry, whichever block that entry describes,
    // and applies to all chunks of the file. It is capped at the known header size: with a cap of
    // 18, an entry saying 14 gives 14 and one saying 40 gives 18.
    return directory.empty() ? designfile_ChunkHeaderSize
                             : std::min<std::uint32_t>(directory[0].size, designfile_ChunkHeaderSize);
  }
};

} // namespace lnfile_format

// Reads and checks the header of an open file: signature, name of at most 33 characters, the
// directory (entries beyond 20 skipped) and the counts.
static bool lnfile_ReadHeader(designfile::ByteSource& in, lnfile_format::Ln3Header& h)
{
  // The parts are read strictly one after another from the current position, so the order of these
  // calls is the file layout.
  if (!designfile::ReadHeaderPrefix(in, lnfile_format::kSignature, h.prefix))
    return false;
  std::uint8_t word[2];
  if (!in.Read(word, 2))
    return false;
  if (!designfile::ReadDirectory(in, designfile::GetU16(word), lnfile_format::kDirectoryCapacity, h.directory))
    return false;
  std::uint8_t counts[28];
  // A 1.0 header ends four bytes earlier. Asking for 28 bytes there would read past the header and
  // take whatever follows as the label count.
  const bool v10 = h.prefix.majorVersion <= 1 && h.prefix.minorVersion == 0;
  if (!in.Read(counts, v10 ? 24 : 28))
    return false;
  h.coords = designfile::GetU32(counts);
  h.layers = designfile::GetU32(counts + 4);
  // Bytes 8 to 15 are the two reserved counts and are passed over.
  h.plines = designfile::GetU32(counts + 16);
  h.bulges = designfile::GetU32(counts + 20);
  // With a count of zero, Prepare accepts a missing label block and ReadBlock returns without
  // reading one.
  h.labels = v10 ? 0 : designfile::GetU32(counts + 24);
  return true;
}

namespace lnfile_format {

// --- Reading ---

class Reader {
public:
  // Keeps references to the source and the header, so both must outlive the reader. Run is the
  // entry point; the other methods depend on the order in which it calls them.
  Reader(designfile::ByteSource& in, const Ln3Header& header)
      : in_(in), h_(header), version_(header.Version()), headerLength_(header.ChunkHeaderLength())
  {
  }

  // Finds every block's first chunk and checks the counts against the file. False: error 1.
  bool Prepare()
  {
    // Besides guarding the layer array, this bound makes the later narrowing of the count to 16
    // bits lossless.
    if (h_.layers > lnfile_MaxLayers)
      return false;
    for (std::uint16_t block : kBlocks) {
      const designfile_DirEntry* entry = designfile::FindFirstEntry(h_.directory, block);
      const std::uint32_t count = h_.Count(block);
      if (!entry) {
        // A block may be missing from the directory only when the header counts no records for it.
        if (count > 0)
          return false;
        continue;
      }
      offset_[block] = static_cast<std::int32_t>(entry->offset);
      present_[block] = true;
      qj3def_BlockHeader first;
      if (!designfile::ReadChunkHeader(in_, offset_[block], headerLength_, first) || first.type != block)
        return false;
      // References are resolved with the chunk capacity found in the file, not with kPerChunk, so
      // files with other chunk sizes can be read.
      capacity_[block] = first.capacity;
      // Rejects impossible counts before LoadArray allocates memory for them. The product is
      // formed in 64 bits because it can pass 32: 400,000,000 coordinates of 12 bytes make
      // 4,800,000,000.
      if (std::uint64_t(count) * kRecordSize[block] > in_.Size())
        return false;
    }
    return true;
  }

  template <class Take> bool ReadBlock(std::uint16_t block, Take take)
  {
    // Walks the chunks of one block and hands `take` each record with its running number, starting
    // at 0. When `take` returns false the walk stops and the read fails. The final number is not
    // compared with the header count; it is kept in `read_` so that references can be checked
    // against what really arrived.
    const std::uint32_t count = h_.Count(block);
    if (!present_[block] || count == 0)
      return true;
    std::uint32_t number = 0;
    const bool ok = designfile::WalkChunkChain(
        in_, offset_[block], block, headerLength_, [&](const qj3def_BlockHeader& c, const std::uint8_t* records) {
          // The limit on the running number also protects LoadArray, whose buffer has room for
          // exactly `count` records.
          if (c.recordSize < kRecordSize[block] || std::uint64_t(number) + c.count > count)
            return false;
          for (std::uint16_t i = 0; i < c.count; ++i, ++number)
            if (!take(number, records + std::size_t(i) * c.recordSize))
              return false;
          return true;
        });
    read_[block] = number;
    return ok;
  }

  // Reads a whole block of fixed-size values into a working block; false with `noMemory` set
  // when the block cannot be had.
  bool LoadArray(std::uint16_t block, qelv_util::CMemoryMap& array, bool& noMemory)
  {
    // The copies are packed at kRecordSize spacing whatever the record size in the file, so record
    // k is found by one multiplication. An empty block leaves `array` uncreated, which is no
    // error. If fewer records arrive than were counted, the end of the buffer stays unfilled, and
    // Resolve refuses references into it.
    const std::uint32_t count = h_.Count(block);
    if (count == 0)
      return true;
    if (!array.Create(static_cast<DWORD>(std::uint64_t(count) * kRecordSize[block]))) {
      noMemory = true;
      return false;
    }
    auto* bytes = static_cast<std::uint8_t*>(array.GetData());
    return ReadBlock(block, [&](std::uint32_t k, const std::uint8_t* r) {
      std::memcpy(bytes + std::size_t(k) * kRecordSize[block], r, kRecordSize[block]);
      return true;
    });
  }

  // The record number of a (type, chunk, slot) reference when `count` records from it lie
  // within what was read of `block`.
  bool Resolve(std::uint16_t block, std::uint16_t type, std::uint16_t chunk, std::uint16_t slot, std::uint32_t count,
               std::uint32_t& first) const
  {
    // A capacity of zero also covers a block that is not in the file, since Prepare never set one
    // for it.
    if (type != block || capacity_[block] == 0)
      return false;
    const std::uint64_t k = designfile::RecordNumber(chunk, slot, capacity_[block]);
    // With 500 records read, a run of 3 starting at 497 ends exactly at the last one and passes;
    // starting at 498 it gives 501 and is refused. The sum is formed in 64 bits and cannot wrap.
    if (k + count > read_[block])
      return false;
    first = static_cast<std::uint32_t>(k);
    return true;
  }

  // Loads in order of dependence. Coordinates and bulges must be in memory before the polylines
  // that refer to them, and the layers must be there first too, because stored positions are
  // offsets from a layer centre. On failure the file may be left half filled; ReadFrom then resets
  // it.
  bool Run(CLN3File& file, lnfile_Error& error)
  {
    // Every failure counts as a read error unless a buffer could not be had, which is reported on
    // its own.
    error = lnfile_eReadError;
    if (!Prepare())
      return false;
    bool noMemory = false;
    qelv_util::CMemoryMap coords, bulges;
    if (!LoadArray(kCoords, coords, noMemory)) {
      if (noMemory)
        error = lnfile_eNoMemory;
      return false;
    }
    // Set before LoadLayers, which checks each record's index against it.
    file.m_numberOfLayers = static_cast<std::uint16_t>(h_.layers);
    if (!LoadLayers(file))
      return false;
    if (!LoadArray(kBulges, bulges, noMemory)) {
      if (noMemory)
        error = lnfile_eNoMemory;
      return false;
    }
    // These point into the two local maps and are valid only until this method returns.
    coords_ = static_cast<const std::uint8_t*>(coords.GetData());
    bulges_ = static_cast<const std::uint8_t*>(bulges.GetData());
    return LoadPLines(file) && LoadLabels(file);
  }

private:
  // The record holds east before north, while geo_nee takes north first. `k` is not checked here,
  // so it must come from a successful Resolve.
  geo_nee Coord(std::uint32_t k, const CLN3File::Layer& layer) const
  {
    const std::uint8_t* r = coords_ + std::size_t(k) * 12;
    return geo_nee{designfile::GetF32(r + 4) + layer.centreNorth, designfile::GetF32(r) + layer.centreEast,
                   double(designfile::GetF32(r + 8))};
  }

  bool LoadLayers(CLN3File& file)
  {
    const qelv_util::ColorPalette& palette = file.m_palette;
    return ReadBlock(kLayers, [&](std::uint32_t, const std::uint8_t* r) {
      designfile::Decoder d(r, kRecordSize[kLayers]);
      // The stored index, not the position in the block, decides which layer is filled. If an
      // index occurs twice, the later record replaces the earlier one completely.
      const std::uint16_t index = d.U16();
      if (index >= file.m_numberOfLayers)
        return false;
      CLN3File::Layer& layer = file.m_layers[index];
      layer = CLN3File::Layer();
      const CString name = d.Text16(65);
      std::wcsncpy(layer.name, name.GetString(), lnfile_LayerNameChars);
      // The colour field is read in every version, even where it is not used, because the decoder
      // moves through the record in order.
      const COLORREF color = d.U32();
      layer.state = d.U16();
      layer.centreEast = d.F64();
      layer.centreNorth = d.F64();
      // From 1.03 on, a state word of 0x0501 gives colour index 5. The whole word stays in
      // `layer.state`; the writer keeps only its low byte and adds the current index again.
      layer.colorIndex = version_ <= 101   ? palette.FindClosestColor(color)
                         : version_ == 102 ? static_cast<std::uint8_t>(color)
                                           : static_cast<std::uint8_t>(layer.state >> 8);
      return true;
    });
  }

  bool LoadPLines(CLN3File& file)
  {
    return ReadBlock(kPLines, [&](std::uint32_t, const std::uint8_t* r) {
      designfile::Decoder d(r, kRecordSize[kPLines]);
      const std::uint16_t coordType = d.U16(), coordChunk = d.U16(), coordSlot = d.U16();
      const std::uint16_t bulgeType = d.U16(), bulgeChunk = d.U16(), bulgeSlot = d.U16();
      const std::uint16_t n = d.U16(), layerIndex = d.U16(), flags = d.U16();
      std::uint32_t firstCoord = 0, firstBulge = 0;
      // A polyline without vertices needs no valid references. Otherwise both runs of n records
      // must exist in full, because the loops below index the buffers without further checks.
      if (layerIndex >= file.m_numberOfLayers ||
          (n > 0 && (!Resolve(kCoords, coordType, coordChunk, coordSlot, n, firstCoord) ||
                     !Resolve(kBulges, bulgeType, bulgeChunk, bulgeSlot, n, firstBulge))))
        return false;
      CLN3File::Layer& layer = file.m_layers[layerIndex];
      // Polylines beyond what a layer's 16-bit count names are left out, as a project's are.
      if (layer.plines.size() >= lnfile_MaxRecords16)
        return true;
      CLN3File::PLine pl;
      // The high byte of the word may still hold the colour index here; the writer masks it off
      // before it stores the flags.
      pl.flags = flags & ~lnfile_PLInView; // the plan window's mark, never a stored one
      pl.colorIndex = version_ <= 101 ? 0 : static_cast<std::uint8_t>(flags >> 8);
      pl.vertices.resize(n);
      // All positions are set before any bulge is handled, because the radius of a segment needs
      // the next vertex as well. The layer's limits are not stored in the file and are rebuilt
      // here through Widen.
      for (std::uint16_t i = 0; i < n; ++i) {
        CLN3File::lnfile_PLVertex& v = pl.vertices[i];
        v.nez = Coord(firstCoord + i, layer);
        v.flags = 0;
        v.segInView.Set(255);
        CLN3File::Widen(layer, v.nez);
      }
      for (std::uint16_t i = 0; i < n; ++i) {
        CLN3File::lnfile_PLVertex& v = pl.vertices[i];
        const float b = designfile::GetF32(bulges_ + std::size_t(firstBulge + i) * 4);
        // A value that is infinite or not a number is treated like zero, as a straight segment, so
        // it never reaches the radius.
        if (b != 0.0f && std::isfinite(b)) {
          // The file holds tan(angle / 4), so a bulge of -1 gives 4 * atan(1), a half circle, with
          // direction 1 for clockwise. If the chord is 10, the radius is 10 / (2 * sin(90
          // degrees)) = 5.
          v.angle = 4.0 * std::atan(std::fabs(double(b)));
          v.direction = b < 0.0f ? 1 : 0;
          // The segment of the last vertex runs back to the first: with 4 vertices, index 3 is
          // followed by (3 + 1) % 4 = 0.
          const double chord = geo_horz_dist(v.nez, pl.vertices[(i + 1u) % n].nez);
          v.radius = static_cast<float>(chord / (2.0 * std::sin(v.angle / 2.0)));
        } else {
          v.radius = lnfile_StraightRadius;
          v.angle = 0.0;
          v.direction = 1;
        }
      }
      layer.plines.push_back(std::move(pl));
      return true;
    });
  }

  bool LoadLabels(CLN3File& file)
  {
    return ReadBlock(kLabels, [&](std::uint32_t, const std::uint8_t* r) {
      designfile::Decoder d(r, kRecordSize[kLabels]);
      const CString text = d.Text16(33);
      d.Skip(64);
      const std::uint16_t type = d.U16(), chunk = d.U16(), slot = d.U16();
      const std::uint16_t layerIndex = d.U16(), flags = d.U16();
      const float rotation = d.F32(), height = d.F32();
      std::uint32_t anchor = 0;
      // Unlike an empty polyline, a label must have a valid coordinate, since its anchor is always
      // read.
      if (layerIndex >= file.m_numberOfLayers || !Resolve(kCoords, type, chunk, slot, 1, anchor))
        return false;
      CLN3File::Layer& layer = file.m_layers[layerIndex];
      // A label beyond the limit is left out, but the read goes on and still succeeds.
      if (layer.labels.size() >= lnfile_MaxRecords16)
        return true;
      CLN3File::Label label;
      std::wcsncpy(label.text, text.GetString(), lnfile_LabelChars);
      label.flags = flags;
      label.colorIndex = version_ <= 101 ? 0 : static_cast<std::uint8_t>(flags >> 8);
      label.rotation = rotation;
      label.height = height;
      label.anchor = Coord(anchor, layer);
      // The strokes are not stored in the file, so they are made here, after the other fields of
      // the label have been filled.
      CLN3File::MakeLabelStrokes(label);
      layer.labels.push_back(std::move(label));
      return true;
    });
  }

  designfile::ByteSource& in_;
  const Ln3Header& h_;
  std::uint64_t version_;
  std::size_t headerLength_;
  // These four arrays are indexed by the Block value. The first three are filled by Prepare, the
  // last one by ReadBlock.
  bool present_[9] = {};
  std::int32_t offset_[9] = {};
  std::uint16_t capacity_[9] = {};
  // Zero until a block has been read, so a reference into a block not yet loaded is refused.
  std::uint64_t read_[9] = {};
  const std::uint8_t* coords_ = nullptr;
  const std::uint8_t* bulges_ = nullptr;
};

// --- Writing ---

class Writer : public designfile::ChainFileWriter {
public:
  Writer() : ChainFileWriter(kDirectoryCapacity)
  {
    // Every block is registered up front, including those that may stay empty, so that Header can
    // ask each for its count.
    for (std::uint16_t block : kBlocks)
      AddBlock(block, kRecordSize[block], kPerChunk);
  }

  // Run calls this twice, once to take up the space at the start of the file and once with the
  // final directory and counts. Both results must have the same length, or the second would not
  // fit over the first.
  designfile::Encoder Header(const CString& name) const
  {
    designfile::Encoder h(kHeaderSize);
    designfile::EncodePrefix(h, kSignature, kMajor, kMinor, 0, name);
    h.U16(static_cast<std::uint16_t>(kDirectoryCapacity));
    directory_.Encode(h);
    // Counts the records really appended, so polylines skipped by WritePLines are not included.
    h.U32(Block(kCoords).Count());
    h.U32(Block(kLayers).Count());
    h.U32(0);
    h.U32(0);
    h.U32(Block(kPLines).Count());
    h.U32(Block(kBulges).Count());
    h.U32(Block(kLabels).Count());
    return h;
  }

  // Must run before any layer or coordinate is written, since both use the centre. It changes the
  // layers held in memory, not only the output. A layer with polylines is centred on its limits,
  // and its labels use that same centre; an empty layer gets (0, 0).
  static void ComputeCentres(CLN3File& file)
  {
    for (std::uint16_t l = 0; l < file.m_numberOfLayers; ++l) {
      CLN3File::Layer& layer = file.m_layers[l];
      layer.centreEast = layer.centreNorth = 0.0;
      if (!layer.plines.empty()) {
        // With limits of 5000 and 5200 the centre is 5100, and a vertex at 5010 is stored as -90.
        layer.centreEast = (layer.minEast + layer.maxEast) / 2.0;
        layer.centreNorth = (layer.minNorth + layer.maxNorth) / 2.0;
      } else if (!layer.labels.empty()) {
        // A layer of labels alone centres on its labels: their anchors are float32 offsets from
        // the centre, which from (0, 0) would hold a site northing only to a quarter of a metre.
        double minEast = 1e308, maxEast = -1e308, minNorth = 1e308, maxNorth = -1e308;
        for (const CLN3File::Label& label : layer.labels) {
          minEast = std::min(minEast, label.anchor.east);
          maxEast = std::max(maxEast, label.anchor.east);
          minNorth = std::min(minNorth, label.anchor.north);
          maxNorth = std::max(maxNorth, label.anchor.north);
        }
        // An infinite anchor makes a sum infinite or not a number, and then both axes stay at 0
        // rather than spoil every offset in the layer.
        if (std::isfinite(minEast + maxEast) && std::isfinite(minNorth + maxNorth)) {
          layer.centreEast = (minEast + maxEast) / 2.0;
          layer.centreNorth = (minNorth + maxNorth) / 2.0;
        }
      }
    }
  }

  bool WriteLayers(CLN3File& file)
  {
    for (std::uint16_t l = 0; l < file.m_numberOfLayers && ok_; ++l) {
      const CLN3File::Layer& layer = file.m_layers[l];
      designfile::Encoder r(kRecordSize[kLayers]);
      r.U16(l);
      r.Text16(CString(layer.name), 65);
      // The RGB value is looked up from the palette on writing, so files of this version carry the
      // colour both as RGB and as an index.
      r.U32(file.m_palette[layer.colorIndex]);
      // State 3 with colour index 5 is stored as 0x0503. The mask drops an older index that
      // reading may have left in the high byte.
      r.U16(static_cast<std::uint16_t>((layer.state & 0xFF) | (layer.colorIndex << 8)));
      r.F64(layer.centreEast);
      r.F64(layer.centreNorth);
      r.Zeros(2);
      Append(kLayers, r);
    }
    return ok_;
  }

  // The centre is subtracted in double precision and only the small difference is narrowed. Near
  // 5,000,000 neighbouring floats lie 0.5 apart, near 100 less than 0.00001. East, north,
  // elevation is the order in which the reader's Coord expects them.
  void AppendCoord(const geo_nee& p, const CLN3File::Layer& layer)
  {
    designfile::Encoder c(12);
    c.F32(static_cast<float>(p.east - layer.centreEast));
    c.F32(static_cast<float>(p.north - layer.centreNorth));
    c.F32(static_cast<float>(p.elev));
    Append(kCoords, c);
  }

  bool WritePLines(CLN3File& file)
  {
    for (std::uint16_t l = 0; l < file.m_numberOfLayers && ok_; ++l) {
      const CLN3File::Layer& layer = file.m_layers[l];
      for (const CLN3File::PLine& pl : layer.plines) {
        // Polylines with fewer than two vertices have no segment and are not written, so they are
        // gone once the file is read back.
        if (pl.vertices.size() < 2)
          continue;
        designfile_RecordRef coord, bulge;
        // The references must be taken before the vertices are appended, because they name the
        // records the next Append to each block will fill. Each vertex then adds one coordinate
        // and one bulge, which keeps the two runs equally long.
        if (!NextRef(kCoords, coord) || !NextRef(kBulges, bulge))
          return false;
        designfile::Encoder r(kRecordSize[kPLines]);
        Ref(r, kCoords, coord);
        Ref(r, kBulges, bulge);
        r.U16(static_cast<std::uint16_t>(pl.vertices.size()));
        r.U16(l);
        // The mask 0xE7 clears bits 0x08 and 0x10. Flags 0x19 with colour index 7 become 0x0701.
        r.U16(static_cast<std::uint16_t>((pl.flags & 0xE7) | (pl.colorIndex << 8)));
        r.Zeros(3);
        if (!Append(kPLines, r))
          return false;
        for (const CLN3File::lnfile_PLVertex& v : pl.vertices) {
          AppendCoord(v.nez, layer);
          designfile::Encoder b(4);
          // The sign carries the direction, and the reader works out angle, direction and radius
          // again from this one number and the chord.
          b.F32(static_cast<float>(CLN3File::SignedBulge(v)));
          if (!Append(kBulges, b))
            return false;
        }
      }
    }
    return ok_;
  }

  bool WriteLabels(CLN3File& file)
  {
    for (std::uint16_t l = 0; l < file.m_numberOfLayers && ok_; ++l) {
      const CLN3File::Layer& layer = file.m_layers[l];
      for (const CLN3File::Label& label : layer.labels) {
        designfile_RecordRef anchor;
        // Anchors share the coordinate block with the polyline vertices, so the reference has to
        // be taken just before this label's own coordinate is added.
        if (!NextRef(kCoords, anchor))
          return false;
        AppendCoord(label.anchor, layer);
        designfile::Encoder r(kRecordSize[kLabels]);
        r.Text16(CString(label.text), 33);
        r.Zeros(64);
        Ref(r, kCoords, anchor);
        r.U16(l);
        r.U16(static_cast<std::uint16_t>((label.flags & 0xE7) | (label.colorIndex << 8)));
        r.F32(label.rotation);
        r.F32(label.height);
        if (!Append(kLabels, r))
          return false;
      }
    }
    return ok_;
  }

  bool Run(CLN3File& file, designfile::ByteSink& out)
  {
    out_ = &out;
    // The chain below stops at the first step that fails. The first header only holds the place;
    // its counts and directory are final once all blocks are flushed, so it is then written again
    // at position 0.
    ComputeCentres(file);
    ok_ = out.Write(Header(file.m_name)) && WriteLayers(file) && WritePLines(file) && WriteLabels(file) &&
          Flush({kCoords, kLayers, kBulges, kPLines, kLabels}) && out.Seek(0) && out.Write(Header(file.m_name));
    return ok_;
  }
};

} // namespace lnfile_format

using namespace lnfile_format;

// Expects an object the caller has just reset, since the reader adds to the layers it finds. On
// failure everything loaded so far is dropped by another Reset, so callers never see half a file.
// `error` may be null and is written only on failure.
int CLN3File::ReadFrom(designfile::ByteSource& in, lnfile_Error* error)
{
  lnfile_Error code = lnfile_eReadError;
  Ln3Header header;
  bool ok = false;
  if (lnfile_ReadHeader(in, header)) {
    m_name = designfile::TextOf(header.prefix.name, designfile_NameChars);
    try {
      Reader reader(in, header);
      // Vectors grow while the records are read, so running out of memory can surface here as an
      // exception as well as through the reader's own error code.
      ok = reader.Run(*this, code);
    } catch (const std::bad_alloc&) {
      code = lnfile_eNoMemory;
    }
  }
  if (ok) {
    m_modified = 0;
    return 1;
  }
  Reset();
  if (error)
    *error = code;
  return 0;
}

int CLN3File::Read(const wchar_t* path, lnfile_Error* error)
{
  // The old content goes before the path is even tried, so a file that cannot be opened leaves the
  // object empty.
  Reset();
  designfile::InputFile file(path);
  if (!file.IsOpen()) {
    if (error)
      *error = lnfile_eReadError;
    return 0;
  }
  m_filePath = path;
  return ReadFrom(file.Source(), error);
}

int CLN3File::ReadFromMemory(const std::uint8_t* data, std::size_t size, lnfile_Error* error)
{
  Reset();
  // The buffer must stay valid until this call returns. No file path is set, since there is none.
  designfile::MemorySource in(data, size);
  return ReadFrom(in, error);
}

int CLN3File::Write(const wchar_t* path, lnfile_Error* error)
{
  // The lock is held only while the content is written to the sink. The writer is created on the
  // heap before the lock is taken.
  const designfile::WriteOutcome outcome = designfile::WriteThroughTemporary(path, [&](designfile::ByteSink& sink) {
    auto writer = std::make_unique<Writer>();
    Lock lock(*this);
    return writer->Run(*this, sink);
  });
  switch (outcome) {
  case designfile::WriteOutcome::Written:
    // The path and the modified mark change only after a complete write; after any failure the
    // object still counts as unsaved.
    m_filePath = path;
    m_modified = 0;
    return 1;
  case designfile::WriteOutcome::CreateFailed:
    if (error)
      *error = lnfile_eCreateError;
    return 0;
  case designfile::WriteOutcome::OutOfMemory:
    if (error)
      *error = lnfile_eNoMemory;
    return 0;
  case designfile::WriteOutcome::WriteFailed:
    break;
  }
  return 0;
}

// --- Quick readers ---

int lnfile_GetInternalName(const wchar_t* path, wchar_t* name)
{
  designfile::InputFile file(path);
  Ln3Header header;
  // Only the header is read, so this works without loading any block. `name` is not touched on
  // failure.
  if (!file.IsOpen() || !lnfile_ReadHeader(file.Source(), header))
    return 0;
  designfile::CopyInternalName(header.prefix, name);
  return 1;
}

// Lists the layers without building a CLN3File. They come in file order, as the stored index is
// not used. A file without layers gives 1 and an empty list; if the walk fails midway the result
// is 0 and the layers read up to then stay in the list.
int lnfile_GetLayerData(const wchar_t* path, std::vector<lnfile_LayerData>& layers)
{
  layers.clear();
  designfile::InputFile file(path);
  Ln3Header header;
  if (!file.IsOpen() || !lnfile_ReadHeader(file.Source(), header))
    return 0;
  const designfile_DirEntry* entry = designfile::FindFirstEntry(header.directory, kLayers);
  if (!entry || header.layers == 0)
    return 1;
  const std::uint64_t version = header.Version();
  const qelv_util::ColorPalette palette;
  std::uint32_t read = 0;
  return designfile::WalkChunkChain(file.Source(), static_cast<std::int32_t>(entry->offset), kLayers,
                                    header.ChunkHeaderLength(),
                                    [&](const qj3def_BlockHeader& c, const std::uint8_t* records) {
                                      // The same two checks ReadBlock makes, needed again because
                                      // this walk does not go through a Reader.
                                      if (c.recordSize < kRecordSize[kLayers] ||
                                          std::uint64_t(read) + c.count > header.layers)
                                        return false;
                                      for (std::uint16_t i = 0; i < c.count; ++i, ++read) {
                                        designfile::Decoder d(records + std::size_t(i) * c.recordSize,
                                                              kRecordSize[kLayers]);
                                        // The index is not wanted, but it must be decoded to bring
                                        // the decoder to the name.
                                        d.U16();
                                        lnfile_LayerData data;
                                        const CString name = d.Text16(65);
                                        std::wcsncpy(data.name, name.GetString(), lnfile_LayerNameChars);
                                        const COLORREF color = d.U32();
                                        data.state = d.U16();
                                        // Only version 1.02 keeps a palette index in the low byte
                                        // of this field, so 7 there becomes palette entry 7. In
                                        // the other versions the field is the RGB value itself.
                                        data.color = version == 102 ? palette[static_cast<BYTE>(color)] : color;
                                        layers.push_back(data);
                                      }
                                      return true;
                                    })
             ? 1
             : 0;
}
