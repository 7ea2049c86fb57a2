// Reading and writing QJ3 project files.
//
// The writer streams: every block has a buffer of one chunk that is written as soon as it fills,
// so chunks of different blocks interleave; the header is written first as a placeholder and again
// complete at the end. The file goes to a temporary beside the target and replaces it only when
// complete, so a failed write keeps the last save.
//
// The reader loads the coordinate, string, attribute and extended-attribute blocks into working
// tables first, then turns the record blocks into the model, resolving every reference against
// the tables with bounds checks: a reference outside its table contributes nothing.
#include "platform/base/AtomicFile.h"
#include "pemrin/ProgressCtrl.h"
#include "project/ControlRecords.h"
#include "project/QJ3File.h"
#include "project/QJ3FileFormat.h"
#include "project/QJ3FileInternal.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

using namespace qjfile_detail;

namespace qjfile_format {

namespace {

enum Block : std::uint16_t {
  kPoints = 1,
  kGrid = 2,
  kHVD = 3,
  kWGS = 4,
  kAttributes = 5,
  kS4 = 6,
  kS8 = 7,
  kS16 = 8,
  kS32 = 9,
  kS64 = 10,
  kLayers = 11,
  kPLines = 12,
  kBulges = 13,
  kCalibration = 15,
  kAlmanac = 16,
  kLabels = 21,
  kStations = 26,
  kTarvello = 28,
  kHoles = 32,
  kPatterns = 33,
  kComment = 29,
  kRegions = 30,
  kExtended = 31,
  kFeatureCodes = 34,
  kQuickCodes = 35,
};

struct BlockLayout {
  std::uint16_t type, recordSize, capacity;
};
// The blocks this writer produces.
constexpr BlockLayout kLayouts[] = {
    {kPoints, 26, 1024}, {kGrid, 24, 1024},   {kHVD, 24, 1024},       {kWGS, 24, 1024},
    {kAttributes, 18, 1024}, {kS4, 10, 1024}, {kS8, 18, 1024},        {kS16, 34, 512},
    {kS32, 66, 256},     {kS64, 130, 128},    {kLayers, 340, 128},    {kPLines, 32, 1024},
    {kBulges, 4, 128},   {kLabels, 24, 1024}, {kComment, 2050, 1},    {kRegions, 322, 32},
    {kExtended, 6, 256}, {kFeatureCodes, 16, 256}, {kQuickCodes, 16, 256}, {kCalibration, 264, 32},
    {kAlmanac, 96, 32},  {kStations, 214, 32}, {kTarvello, 1086, 1},  {kHoles, 122, 256}, {kPatterns, 534, 32},
};
constexpr std::uint32_t kCalibrationTriples = CALPT_HAS_WGS84 | CALPT_ALTERNATE | CALPT_HAS_PROJECTED;
constexpr std::size_t kCommentChars = 1025;

} // namespace

class Writer : public designfile::ChainFileWriter {
public:
  explicit Writer(CQJ3File& file) : ChainFileWriter(qj3def_DirectoryCapacity), f_(file)
  {
    for (const BlockLayout& l : kLayouts)
      AddBlock(l.type, l.recordSize, l.capacity);
  }

  bool Run(designfile::ByteSink& out)
  {
    out_ = &out;
    ok_ = out.Write(Header()) && WritePoints() && WriteLayers() && WritePLines() && WriteLabels() &&
          WriteCalibration() && WriteAlmanac() && WritePatterns() && WriteStations() && WriteTarvello() &&
          WriteComment() && WriteRegions() && WriteFeatureCodes() && WriteQuickCodes() &&
          Flush({kGrid, kHVD, kWGS, kS4, kS8, kS16, kS32, kS64, kExtended, kAttributes, kLayers, kPoints, kBulges,
                 kPLines, kAlmanac, kCalibration, kLabels, kStations, kRegions, kHoles, kPatterns, kFeatureCodes,
                 kQuickCodes}) &&
          out.Seek(0) && out.Write(Header());
    return ok_;
  }

private:
  bool AppendOptionalString(const CString& text, std::size_t longest, designfile::Encoder& referrer)
  {
    if (text.IsEmpty()) {
      NoRef(referrer);
      return true;
    }
    return AppendString(text, longest, referrer);
  }

  // Appends an attribute record (name, description, a run of extended attributes) and gives its
  // reference; the strings and the run go first.
  bool AppendAttribute(const CString& name, const CString& description, const std::vector<CString>& extended,
                       designfile_RecordRef& ref)
  {
    designfile::Encoder attribute(18);
    if (!AppendOptionalString(name, 32, attribute) || !AppendOptionalString(description, 64, attribute))
      return false;
    designfile_RecordRef first;
    if (extended.empty()) {
      NoRef(attribute);
    } else {
      if (!NextRef(kExtended, first))
        return false;
      for (const CString& text : extended) {
        designfile::Encoder e(6);
        if (!AppendString(text, 64, e) || !Append(kExtended, e))
          return false;
      }
      attribute.U16(static_cast<std::uint16_t>(extended.size()));
      attribute.U16(first.chunk);
      attribute.U16(first.slot);
    }
    return NextRef(kAttributes, ref) && Append(kAttributes, attribute);
  }

  static void LayerCentre(qjfile_Layer& l)
  {
    l.originEast = l.originNorth = 0.0;
    if (!l.plines.empty() && l.maxEast >= l.minEast && l.maxNorth >= l.minNorth) {
      l.originEast = (l.minEast + l.maxEast) / 2.0;
      l.originNorth = (l.minNorth + l.maxNorth) / 2.0;
    }
    double minE = qjfile_EmptyMin, maxE = qjfile_EmptyMax, minN = qjfile_EmptyMin, maxN = qjfile_EmptyMax;
    for (const qjfile_Point& p : l.points) {
      minE = std::min(minE, p.nez.east);
      maxE = std::max(maxE, p.nez.east);
      minN = std::min(minN, p.nez.north);
      maxN = std::max(maxN, p.nez.north);
    }
    if (!l.points.empty()) {
      l.originEast = (minE + maxE) / 2.0;
      l.originNorth = (minN + maxN) / 2.0;
    }
  }

  bool AppendCoord(std::uint16_t block, const geo_nee& p, double centreEast, double centreNorth,
                   designfile_RecordRef& ref)
  {
    if (!NextRef(block, ref))
      return false;
    designfile::Encoder c(24);
    c.F64(p.east - centreEast);
    c.F64(p.north - centreNorth);
    c.F64(p.elev);
    return Append(block, c);
  }

  bool WritePoints()
  {
    for (std::uint16_t i = 0; i < f_.m_layers.size() && ok_; ++i) {
      qjfile_Layer& l = *f_.m_layers[i];
      LayerCentre(l);
      for (const qjfile_Point& p : l.points)
        if (!WritePoint(i, l, p))
          return false;
    }
    return ok_;
  }

  bool WritePoint(std::uint16_t layer, const qjfile_Layer& l, const qjfile_Point& p)
  {
    designfile::Encoder point(26);
    std::uint16_t coordType = 0;
    designfile_RecordRef coordRef;
    for (std::uint16_t block : {kGrid, kHVD, kWGS}) {
      if (!(p.flags & (1u << (block - kGrid))))
        continue;
      if (!AppendCoord(block, p.nez, l.originEast, l.originNorth, coordRef))
        return false;
      coordType = block;
    }
    if (coordType)
      Ref(point, coordType, coordRef);
    else
      NoRef(point);
    // A point with extended codes but neither name nor description still carries them in an
    // attribute record: without it they would be lost.
    if ((p.flags & qjfile_PtAttribute) || !p.codes.empty()) {
      std::vector<CString> extended;
      if (!p.codes.empty()) {
        if (p.format != qjfile_None16)
          extended.push_back(f_.TableText(1, p.format));
        for (std::size_t c = 0; c < p.codes.size(); ++c)
          extended.push_back(f_.TableText(static_cast<std::uint16_t>(2 + c), p.codes[c]));
      }
      designfile_RecordRef ref;
      if (!AppendAttribute(CString(p.Name()), f_.TableText(0, p.description), extended, ref))
        return false;
      Ref(point, kAttributes, ref);
    } else {
      NoRef(point);
    }
    point.U16(layer);
    point.U32((p.flags & 0x00FFFFBFu) | (std::uint32_t(p.colorIndex) << 24));
    point.U32(p.created.dwLowDateTime);
    point.U32(p.created.dwHighDateTime);
    return Append(kPoints, point);
  }

  bool WriteLayers()
  {
    for (std::uint16_t i = 0; i < f_.m_layers.size() && ok_; ++i) {
      const qjfile_Layer& l = *f_.m_layers[i];
      designfile::Encoder r(340);
      r.U16(i);
      r.Text16(CString(l.name), 65);
      r.U32(f_.m_palette[l.colorIndex]);
      r.U16(l.state);
      r.F64(l.originEast);
      r.F64(l.originNorth);
      for (std::uint16_t row : l.symbol)
        r.U16(row);
      r.F64(l.avoidanceProximity);
      r.U8(l.colorIndex);
      r.Zeros(15);
      r.Text16(CString(l.secondText), 65);
      Append(kLayers, r);
    }
    return ok_;
  }

  // The grid coordinates and bulges of a vertex run, relative to a centre; gives the first of each.
  bool AppendVertices(const qjfile_VertexList& vertices, double centreEast, double centreNorth,
                      designfile::Encoder& referrer)
  {
    designfile_RecordRef coord, bulge;
    if (!NextRef(kGrid, coord) || !NextRef(kBulges, bulge))
      return false;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
      designfile_RecordRef unused;
      if (!AppendCoord(kGrid, vertices[v].nez, centreEast, centreNorth, unused))
        return false;
      designfile::Encoder b(4);
      b.F32(static_cast<float>(vertices[v].bulge));
      if (!Append(kBulges, b))
        return false;
    }
    Ref(referrer, kGrid, coord);
    Ref(referrer, kBulges, bulge);
    return true;
  }

  bool WritePLines()
  {
    for (std::uint16_t i = 0; i < f_.m_layers.size() && ok_; ++i) {
      const qjfile_Layer& l = *f_.m_layers[i];
      for (const qjfile_PLine& pl : l.plines) {
        if (pl.vertices.size() < 2)
          continue;
        designfile::Encoder r(32);
        if (!AppendVertices(pl.vertices, l.originEast, l.originNorth, r))
          return false;
        r.U16(static_cast<std::uint16_t>(pl.vertices.size()));
        NoRef(r);
        r.U16(i);
        r.U16(static_cast<std::uint16_t>((pl.flags & 0xE7) | (pl.colorIndex << 8)));
        r.U32(pl.created.dwLowDateTime);
        r.U32(pl.created.dwHighDateTime);
        if (!Append(kPLines, r))
          return false;
      }
    }
    return ok_;
  }

  bool WriteLabels()
  {
    for (std::uint16_t i = 0; i < f_.m_layers.size() && ok_; ++i) {
      const qjfile_Layer& l = *f_.m_layers[i];
      for (const qjfile_Label& label : l.labels) {
        designfile_RecordRef attribute, coord;
        if (!AppendAttribute(CString(), CString(label.Text()), {}, attribute) ||
            !AppendCoord(kGrid, label.anchor, l.originEast, l.originNorth, coord))
          return false;
        designfile::Encoder r(24);
        Ref(r, kAttributes, attribute);
        Ref(r, kGrid, coord);
        r.U16(i);
        r.U16(static_cast<std::uint16_t>((label.flags & 0xE7) | (label.colorIndex << 8)));
        r.F32(label.rotation);
        r.F32(label.height);
        if (!Append(kLabels, r))
          return false;
      }
    }
    return ok_;
  }

  bool WriteCalibration()
  {
    jp_Calvoro::CStdTransform& t = f_.m_transformation;
    for (int i = 0; i < t.NumberOfPoints() && ok_; ++i) {
      morvath_CalibrationPoint p{};
      t.GetNthPoint(i, &p);
      designfile::Encoder r(264);
      // One optional triple is stored: the first the flags name, in this order.
      const geo_nee none{0.0, 0.0, 0.0};
      const geo_nee& q = (p.flags & CALPT_ALTERNATE)       ? p.alternate
                         : (p.flags & CALPT_HAS_PROJECTED) ? p.projected
                                                           : none;
      if (p.flags & CALPT_HAS_WGS84)
        designfile::EncodeCalibrationPoint(r, p, {p.wgs84.lat, p.wgs84.lon, p.wgs84.height});
      else
        designfile::EncodeCalibrationPoint(r, p, {q.north, q.east, q.elev});
      Append(kCalibration, r);
    }
    return ok_;
  }

  bool WriteAlmanac()
  {
    for (const auto& entry : f_.m_almanac) {
      designfile::Encoder r(96);
      r.Zeros(14);
      designfile::EncodeAlmanacEntry(r, entry.second);
      if (!Append(kAlmanac, r))
        return false;
    }
    return ok_;
  }

  static void Triple(designfile::Encoder& e, CGeoPoint& p)
  {
    geo_nee g{0.0, 0.0, 0.0};
    p.GetGrid(g);
    e.F64(g.north);
    e.F64(g.east);
    e.F64(g.elev);
  }

  // Each pattern's holes, then the pattern with the reference of its first hole (the record that
  // would come next when it has none).
  bool WritePatterns()
  {
    for (CQJ3HolePattern& pattern : f_.m_patterns) {
      designfile_RecordRef first;
      if (!NextRef(kHoles, first))
        return false;
      for (CDrillHole& hole : pattern) {
        designfile::Encoder h(122);
        h.Text16(hole.Name(), 33);
        Triple(h, hole.StartPt());
        Triple(h, hole.EndPt());
        h.F32(static_cast<float>(hole.Diameter()));
        h.U32(0);
        if (!Append(kHoles, h))
          return false;
      }
      CDrillPattern& d = pattern;
      designfile::Encoder r(534);
      r.Text16(d.Name(), 33);
      r.Zeros(64);
      r.Text16(d.Description(), 65);
      r.Zeros(2);
      r.U16(first.chunk);
      r.U16(first.slot);
      r.U32(static_cast<std::uint32_t>(pattern.size()));
      r.U16(pattern.Layer());
      r.U64(pattern.CreationTime());
      r.U16(pattern.Id());
      r.U16(pattern.Flags());
      r.Zeros(6);
      r.U32(d.Flags());
      Triple(r, d.Origin());
      r.U16(static_cast<std::uint16_t>(d.RowCount()));
      r.U16(static_cast<std::uint16_t>(d.ColCount()));
      r.U16(static_cast<std::uint16_t>(d.RowOriginOffset()));
      r.U16(static_cast<std::uint16_t>(d.ColOriginOffset()));
      for (double v : {d.HoleBurden(), d.HoleSpacing(), d.Orientation(), d.HoleDirection(), d.HoleAngle(),
                       d.HoleDepth(), d.HoleExtension()})
        r.F64(v);
      r.U16(d.AlignmentReference());
      r.U16(d.ElevationReference());
      r.Text16(d.RowStartLabel(), 33);
      r.Text16(d.ColStartLabel(), 33);
      r.F64(d.HoleDiameter());
      r.F64(d.HoleRL());
      if (!Append(kPatterns, r))
        return false;
    }
    return ok_;
  }

  bool WriteStations()
  {
    for (const CSorvikTransmitterParams& s : f_.m_stations) {
      designfile::Encoder r(214);
      designfile::EncodeAnsi(r, s.m_name, 33);
      designfile::EncodeAnsi(r, s.m_identifier, 32);
      r.U8(static_cast<std::uint8_t>(s.m_type));
      r.I32(s.m_channel);
      designfile::EncodeStationSetUp(r, s);
      designfile::EncodeStationSurvey(r, s);
      r.I32(s.m_slantHeight ? 1 : 0);
      if (!Append(kStations, r))
        return false;
    }
    return ok_;
  }

  // Connection slots from the first while their server address is set, four at most.
  bool WriteTarvello()
  {
    for (const qj3def_TarvelloConnection& c : f_.m_connections) {
      if (!c.serverAddress[0])
        break;
      designfile::Encoder r(1086);
      r.Text16(CString(c.firstText), 21);
      r.Text16(CString(c.secondText), 257);
      r.Text16(CString(c.serverAddress), 261);
      r.I32(c.port);
      r.I32(c.interval);
      if (!Append(kTarvello, r))
        return false;
    }
    return ok_;
  }

  bool WriteComment()
  {
    if (f_.m_comment.IsEmpty())
      return ok_;
    designfile::Encoder r(2050);
    r.Text16(f_.m_comment, kCommentChars);
    return Append(kComment, r);
  }

  bool WriteRegions()
  {
    for (const CQJ3Region& region : f_.m_regions) {
      designfile::Encoder r(322);
      r.Text16(region.name, 65);
      std::uint32_t word = (region.flags & ~0xFF00u) | region.state;
      word = (word & 0x00FFFFE7u) | (std::uint32_t(region.colorIndex) << 24);
      r.U32(word);
      r.U16(region.layer);
      r.U64(region.creationTime);
      r.U16(region.id);
      if (!AppendVertices(region.vertices, 0.0, 0.0, r))
        return false;
      r.U16(static_cast<std::uint16_t>(region.vertices.size()));
      if (!Append(kRegions, r))
        return false;
    }
    return ok_;
  }

  bool WriteFeatureCodes()
  {
    for (std::uint16_t t = 0; t < f_.m_tables.size() && ok_; ++t) {
      for (const CString& text : f_.m_tables[t].texts) {
        designfile::Encoder r(16);
        r.U16(t);
        if (!AppendString(text, 64, r))
          return false;
        r.U64(f_.StringTableTime(t, text));
        if (!Append(kFeatureCodes, r))
          return false;
      }
    }
    return ok_;
  }

  bool WriteQuickCodes()
  {
    for (const CQJ3QuickCode& q : f_.m_quickCodes) {
      designfile::Encoder r(16);
      if (!AppendOptionalString(q.code, 64, r))
        return false;
      designfile_RecordRef attribute;
      if (!AppendAttribute(q.featureText1, q.featureText2, q.featureTexts, attribute))
        return false;
      Ref(r, kAttributes, attribute);
      r.U16(q.value1);
      r.U16(q.value2);
      if (!Append(kQuickCodes, r))
        return false;
    }
    return ok_;
  }

  designfile::Encoder Header()
  {
    qj3def_FileHeader h;
    std::strncpy(h.prefix.signature, f_.m_signature, designfile_SignatureField - 1);
    h.prefix.majorVersion = f_.MajorVersion();
    h.prefix.minorVersion = f_.MinorVersion();
    h.prefix.flags = f_.m_writtenHeaderFlags;
    jp_Calvoro::CStdTransform& t = f_.m_transformation;
    auto put = [](char16_t* field, std::size_t chars, const CString& text) {
      const std::u16string units = designfile::Utf16Cut(text, chars);
      std::copy(units.begin(), units.end(), field);
    };
    put(h.prefix.name, 32, f_.m_name);
    put(h.description, 256, f_.m_description);
    put(h.tarvelloId, 32, f_.m_tarvelloId);
    put(h.ownerId, 32, f_.m_ownerId);
    put(h.seedName, 32, t.SeedPointName());
    if (t.IsWGS84SystemUsed())
      h.prefix.flags |= 0x200;
    if (t.IsProjectionSet()) {
      if (t.IsProjectionUsed())
        h.prefix.flags |= 0x400;
      CString projection, second;
      t.GetProjectionName(projection, second);
      put(h.projection, 64, projection);
      put(h.projection2, 64, second);
    }
    const CString geoid = t.GetGeoidFileName();
    if (!geoid.IsEmpty()) {
      put(h.geoid, 64, geoid);
      if (t.IsGeoidUsed())
        h.prefix.flags |= 0x800;
    }
    put(h.snakeGrid, 64, t.GetSnakeGridDataFileName());
    h.rotation = t.DefaultRotation();
    h.scale = t.DefaultScale();
    h.gridGroundScale = t.DefaultGridGroundScaleFactor();
    h.gridGroundElevation = t.DefaultGridGroundElevation();
    h.currentTin = f_.m_currentTinId;
    h.currentAlignment = f_.m_currentAlignmentId;
    h.currentPlane = f_.m_currentPlaneId;
    h.currentSurface = f_.m_currentSurfaceId;
    h.currentGrid = f_.m_currentGridId;
    h.currentGround = f_.m_currentGroundId;
    h.currentPattern = f_.m_currentPatternId;
    h.keptValue = f_.m_headerValue;
    h.directory = directory_.Entries();
    for (const BlockLayout& l : kLayouts)
      h.counts[l.type] = Block(l.type).Count();
    designfile::Encoder e(qj3def_HeaderSize);
    qj3def_EncodeHeader(e, h);
    return e;
  }

  CQJ3File& f_;
};

// --- Reading ---

namespace {

// Walks a block's chain from `offset` and hands each of its first `count` records to `fn`, decoded
// over `layout` bytes (a shorter record reads as zero-filled, a longer one is cut). Every counted
// record must be found in the chain; `exact` blocks (the working tables) must have chunks of
// exactly `layout`-byte records and no more records than counted.
bool WalkRecords(designfile::ByteSource& in, std::int64_t offset, std::uint16_t type, std::size_t headerLength,
                 std::uint64_t count, std::size_t layout, bool exact,
                 const std::function<void(designfile::Decoder&)>& fn)
{
  std::uint64_t left = count;
  std::vector<std::uint8_t> record(layout);
  return designfile::WalkChunkChain(in, offset, type, headerLength,
                                    [&](const qj3def_BlockHeader& c, const std::uint8_t* records) {
                                      if (exact && (c.recordSize != layout || c.count > left))
                                        return false;
                                      for (std::uint16_t i = 0; i < c.count && left > 0; ++i, --left) {
                                        std::fill(record.begin(), record.end(), 0);
                                        std::memcpy(record.data(), records + std::size_t(i) * c.recordSize,
                                                    std::min<std::size_t>(c.recordSize, layout));
                                        designfile::Decoder d(record.data(), layout);
                                        fn(d);
                                      }
                                      return true;
                                    }) &&
         left == 0;
}

// A calibration point record; the stored triple goes back where the writer took it from, in the
// writer's order (the WGS position, then the second triple, then the third).
morvath_CalibrationPoint DecodeCalibrationPoint(designfile::Decoder& d)
{
  morvath_CalibrationPoint p{};
  CopyField(p.name, 32, d.Text16(33).GetString());
  CopyField(p.description, 64, d.Text16(65).GetString());
  double triple[3];
  designfile::DecodeCalibrationValues(d, p, triple);
  const auto [a, b, c] = triple;
  p.wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  p.alternate = p.projected = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (p.flags & CALPT_HAS_WGS84)
    p.wgs84 = geo_llh{a, b, c};
  else if (p.flags & CALPT_ALTERNATE)
    p.alternate = geo_nee{a, b, c};
  else if (p.flags & CALPT_HAS_PROJECTED)
    p.projected = geo_nee{a, b, c};
  return p;
}

CSorvikTransmitterParams DecodeStation(designfile::Decoder& d)
{
  std::uint8_t text[33];
  CSorvikTransmitterParams s;
  d.Raw(text, 33);
  s.m_name = designfile::AnsiText(text, 33);
  d.Raw(text, 32);
  s.m_identifier = designfile::AnsiText(text, 32);
  s.m_type = static_cast<sorvik_TransmitterType>(d.U8());
  s.m_channel = d.I32();
  designfile::DecodeStationSetUp(d, s);
  designfile::DecodeStationSurvey(d, s);
  s.m_slantHeight = d.I32() ? 1 : 0;
  return s;
}

} // namespace


namespace {

struct Attribute {
  CString name, description;
  std::int64_t firstExtended = -1;
  std::uint16_t extendedCount = 0;
  bool hasName = false, hasDescription = false;
};

struct Coord {
  double x, y, z;
};

} // namespace

class Reader {
public:
  Reader(CQJ3File& file, designfile::ByteSource& in, const qj3def_FileHeader& header, IProgressStatus* progress)
      : f_(file), in_(in), h_(header), version_(header.Version()), progress_(progress)
  {
    headerLength_ = header.directory.empty()
                        ? designfile_ChunkHeaderSize
                        : std::min<std::uint32_t>(header.directory[0].size, designfile_ChunkHeaderSize);
    for (const designfile_DirEntry& e : header.directory)
      if (e.type >= 1 && e.type < qj3def_BlockTypes && e.type != 22 && e.type != 27)
        offsets_[e.type] = e.offset;
  }

  // Reads every present block's first chunk header: it must carry the block's type.
  bool CheckBlocks()
  {
    for (std::uint16_t type = 1; type < qj3def_BlockTypes; ++type) {
      if (offsets_[type] < 0)
        continue;
      qj3def_BlockHeader c;
      if (!designfile::ReadChunkHeader(in_, offsets_[type], headerLength_, c) || c.type != type)
        return false;
      cap_[type] = c.capacity;
    }
    return true;
  }

  bool LoadTables()
  {
    const bool floats = h_.prefix.majorVersion == 1 && h_.prefix.minorVersion < 5;
    const std::uint16_t coordSize = floats ? 12 : 24;
    for (std::uint16_t block : {kGrid, kHVD, kWGS}) {
      coordBase_[block] = coords_.size();
      if (!Raw(block, coordSize, [&](designfile::Decoder& d) {
            Coord c;
            if (floats) {
              c.x = d.F32();
              c.y = d.F32();
              c.z = d.F32();
            } else {
              c.x = d.F64();
              c.y = d.F64();
              c.z = d.F64();
            }
            coords_.push_back(c);
          }))
        return false;
      coordCount_[block] = coords_.size() - coordBase_[block];
    }
    for (std::uint16_t block = kS4; block <= kS64; ++block) {
      const std::uint16_t chars = designfile_StringChars[block - kS4];
      if (!Raw(block, chars * 2, [&](designfile::Decoder& d) { strings_[block - kS4].push_back(d.Text16(chars)); }))
        return false;
    }
    if (!Raw(kExtended, 6, [&](designfile::Decoder& d) {
          CString text;
          StringRef(d, text);
          extended_.push_back(text);
        }))
      return false;
    return Raw(kAttributes, 18, [&](designfile::Decoder& d) {
      Attribute a;
      a.hasName = StringRef(d, a.name);
      a.hasDescription = StringRef(d, a.description);
      a.extendedCount = d.U16();
      const std::uint16_t chunk = d.U16(), slot = d.U16();
      if (chunk != designfile_NoChunkNumber && slot != designfile_NoChunkNumber)
        a.firstExtended = static_cast<std::int64_t>(designfile::RecordNumber(chunk, slot, cap_[kExtended]));
      attributes_.push_back(std::move(a));
    });
  }

  bool ReadModel()
  {
    return ReadQuickCodes() && ReadLayers() && ReadFeatureCodes() && ReadPoints() && ReadLabels() && ReadPLines() &&
           ReadRegions() && ReadComment() && ReadCalibration() && ReadAlmanac() && ReadStations() &&
           ReadTarvello() && ReadPatterns();
  }

  // Whether the reading was cancelled through the progress interface.
  bool Cancelled() const { return cancelled_; }

private:
  using RecordFn = std::function<void(designfile::Decoder&)>;

  // Before each block: a cancel stops the reading, otherwise the progress steps.
  bool Step()
  {
    if (!progress_)
      return true;
    if (progress_->IsOperationCancelled()) {
      cancelled_ = true;
      return false;
    }
    progress_->StepIt();
    return true;
  }

  // Walks block `type` and hands each record to `fn`, decoded over `layout` bytes (a shorter
  // record reads as zero-filled, a longer one is cut). At most the header's count of records is
  // taken; `exact` blocks (the working tables) must have chunks of exactly `layout`-byte records
  // and no more records than counted. A cancel before the block stops the reading.
  bool Walk(std::uint16_t type, std::size_t layout, bool exact, const RecordFn& fn)
  {
    if (!Step())
      return false;
    if (h_.Count(type) == 0)
      return true;
    if (offsets_[type] < 0)
      return false; // counted records in no block
    return WalkRecords(in_, offsets_[type], type, headerLength_, h_.Count(type), layout, exact, fn);
  }
  bool Raw(std::uint16_t type, std::size_t layout, const RecordFn& fn)
  {
    // A count that cannot fit in the file is refused before anything is reserved.
    if (std::uint64_t(h_.Count(type)) * layout > in_.Size())
      return false;
    return Walk(type, layout, true, fn);
  }

  // A full string reference; false (and an empty text) when it resolves to nothing.
  bool StringRef(designfile::Decoder& d, CString& out)
  {
    const std::uint16_t type = d.U16(), chunk = d.U16(), slot = d.U16();
    out.Empty();
    if (type < kS4 || type > kS64 || chunk == designfile_NoChunkNumber)
      return false;
    const auto& table = strings_[type - kS4];
    const std::uint64_t k = designfile::RecordNumber(chunk, slot, cap_[type]);
    if (k >= table.size())
      return false;
    out = table[k];
    return true;
  }
  const Coord* CoordRef(std::uint16_t type, std::uint16_t chunk, std::uint16_t slot) const
  {
    if (type < kGrid || type > kWGS || chunk == designfile_NoChunkNumber)
      return nullptr;
    const std::uint64_t k = designfile::RecordNumber(chunk, slot, cap_[type]);
    return k < coordCount_[type] ? &coords_[coordBase_[type] + k] : nullptr;
  }
  const Attribute* AttributeRef(std::uint16_t chunk, std::uint16_t slot) const
  {
    if (chunk == designfile_NoChunkNumber)
      return nullptr;
    const std::uint64_t k = designfile::RecordNumber(chunk, slot, cap_[kAttributes]);
    return k < attributes_.size() ? &attributes_[k] : nullptr;
  }
  std::vector<CString> ExtendedRun(const Attribute& a) const
  {
    std::vector<CString> out;
    if (a.firstExtended < 0)
      return out;
    for (std::uint64_t k = std::uint64_t(a.firstExtended);
         k < std::uint64_t(a.firstExtended) + a.extendedCount && k < extended_.size(); ++k)
      out.push_back(extended_[k]);
    return out;
  }
  // A vertex run: coordinates of block 2 and bulges from `first` on, each bounded by its table.
  void Vertices(std::uint16_t coordChunk, std::uint16_t coordSlot, std::uint16_t bulgeChunk, std::uint16_t bulgeSlot,
                std::uint16_t count, double originEast, double originNorth, qjfile_VertexList& out)
  {
    const std::uint64_t c0 = designfile::RecordNumber(coordChunk, coordSlot, cap_[kGrid]);
    const std::uint64_t b0 = designfile::RecordNumber(bulgeChunk, bulgeSlot, cap_[kBulges]);
    for (std::uint16_t v = 0; v < count; ++v) {
      qjfile_PLVertex vertex;
      vertex.nez = geo_nee{0.0, 0.0, 0.0};
      if (coordChunk != designfile_NoChunkNumber && c0 + v < coordCount_[kGrid]) {
        const Coord& c = coords_[coordBase_[kGrid] + c0 + v];
        vertex.nez = geo_nee{c.y + originNorth, c.x + originEast, c.z};
      }
      if (bulgeChunk != designfile_NoChunkNumber && b0 + v < bulges_.size())
        vertex.bulge = bulges_[b0 + v];
      out.push_back(vertex);
    }
  }

  bool ReadQuickCodes()
  {
    return Walk(kQuickCodes, 16, false, [&](designfile::Decoder& d) {
      CQJ3QuickCode q;
      StringRef(d, q.code);
      const std::uint16_t hasAttribute = d.U16(), chunk = d.U16(), slot = d.U16();
      q.value1 = d.U16();
      q.value2 = d.U16();
      if (hasAttribute)
        if (const Attribute* a = AttributeRef(chunk, slot)) {
          q.featureText1 = a->name;
          q.featureText2 = a->description;
          q.featureTexts = ExtendedRun(*a);
        }
      f_.m_quickCodes.push_back(std::move(q));
    });
  }

  bool ReadLayers()
  {
    return Walk(kLayers, 340, false, [&](designfile::Decoder& d) {
      auto layer = std::make_unique<qjfile_Layer>();
      qjfile_Layer& l = *layer;
      d.U16();
      CopyField(l.name, qjfile_LayerTextChars, d.Text16(65).GetString());
      const std::uint32_t color = d.U32();
      l.state = d.U16() & ~(qjfile_LayerTinCut | qjfile_LayerAlignmentCut | qjfile_LayerPlaneCut);
      l.originEast = d.F64();
      l.originNorth = d.F64();
      std::uint16_t rows[16];
      for (std::uint16_t& row : rows)
        row = d.U16();
      if (!(h_.prefix.majorVersion == 1 && h_.prefix.minorVersion < 3))
        std::copy(std::begin(rows), std::end(rows), l.symbol);
      const double proximity = d.F64();
      l.avoidanceProximity =
          h_.prefix.majorVersion > 2 || (h_.prefix.majorVersion == 2 && h_.prefix.minorVersion >= 2) ? proximity : 1.0;
      const std::uint8_t colorIndex = d.U8();
      if (version_ >= 214)
        l.colorIndex = colorIndex;
      else if (version_ == 213)
        l.colorIndex = static_cast<std::uint8_t>(color);
      else
        l.colorIndex = f_.m_palette.FindClosestColor(color);
      d.Skip(15);
      const CString second = d.Text16(65);
      if (version_ >= 217)
        CopyField(l.secondText, qjfile_LayerTextChars, second.GetString());
      f_.m_layers.push_back(std::move(layer));
    });
  }

  bool ReadFeatureCodes()
  {
    return Walk(kFeatureCodes, 16, false, [&](designfile::Decoder& d) {
      const std::uint16_t table = d.U16();
      CString text;
      const bool has = StringRef(d, text);
      const std::uint64_t time = d.U64();
      // Table numbers come from the file: only those the code model can hold are taken.
      if (has && !text.IsEmpty() && table < 0x100)
        f_.AddPointExtendedCode(table, text.GetString(), time);
    });
  }

  bool ReadPoints()
  {
    const std::uint64_t now = NowJava();
    return Walk(kPoints, 26, false, [&](designfile::Decoder& d) {
      const std::uint16_t coordType = d.U16(), coordChunk = d.U16(), coordSlot = d.U16();
      d.U16();
      const std::uint16_t attrChunk = d.U16(), attrSlot = d.U16();
      const std::uint16_t layer = d.U16();
      const std::uint32_t flags = d.U32();
      FILETIME created;
      created.dwLowDateTime = d.U32();
      created.dwHighDateTime = d.U32();
      if (layer >= f_.m_layers.size())
        return;
      qjfile_Layer& l = *f_.m_layers[layer];
      qjfile_Point p;
      // The top byte holds the colour index, restored below; it is no flag.
      p.flags = flags & 0x00FFFFFFu;
      std::uint64_t time = 0;
      const bool stored = (h_.prefix.majorVersion >= 2 || h_.prefix.minorVersion >= 2) &&
                          !(created.dwHighDateTime & 0x80000000u);
      if (stored) {
        p.created = created;
        if (!JavaFromFileTime(created, time))
          time = now;
      } else {
        p.created = FileTimeFromJava(now);
        time = now;
      }
      p.colorIndex = version_ >= 213 ? static_cast<std::uint8_t>(flags >> 24) : 0;
      p.listIndex = 0x7FFFFFFF;
      if (const Coord* c = CoordRef(coordType, coordChunk, coordSlot))
        p.nez = geo_nee{c->y + l.originNorth, c->x + l.originEast, c->z};
      if (const Attribute* a = AttributeRef(attrChunk, attrSlot)) {
        if (a->hasName) {
          p.flags |= qjfile_PtAttribute;
          f_.SetPtName(a->name.GetString(), p);
          l.lastPtName = a->name;
          l.nextPtName = a->name;
          CQJ3File::IncrementPtName(l.nextPtName);
        }
        if (a->hasDescription) {
          p.flags |= qjfile_PtAttribute;
          p.description = f_.AddPointDescription(a->description.GetString(), time);
          CopyField(l.ptDescriptor, qjfile_LayerTextChars, a->description.GetString());
        }
        const std::vector<CString> run = ExtendedRun(*a);
        if (a->firstExtended >= 0) {
          p.flags |= qjfile_PtExtendedCodes;
          const bool withFormat = (p.flags & qjfile_PtExtendedFormat) != 0;
          CString format;
          std::vector<CString> codes;
          for (std::size_t j = 0; j < run.size(); ++j) {
            if (withFormat && j == 0) {
              format = run[0];
              p.format = f_.AddPointExtendedCodeFormat(run[0].GetString(), time);
              continue;
            }
            const auto level = static_cast<std::uint16_t>(withFormat ? j + 1 : j + 2);
            p.codes.push_back(f_.AddPointExtendedCode(level, run[j].GetString(), time));
            codes.push_back(run[j]);
          }
          if (withFormat)
            l.drilledDepth += f_.ExtractDrilledDepthData(format.GetString(), &codes, layer);
        }
      }
      const auto position = static_cast<std::uint32_t>(l.points.size());
      f_.AddPoint(layer, p);
      for (int set = 0; set < 3; ++set)
        if (flags & (qjfile_PtSet0 << set)) {
          f_.m_sets[set].pointLayers.Add(layer);
          f_.m_sets[set].points.Add(position);
        }
    });
  }

  bool ReadLabels()
  {
    return Walk(kLabels, 24, false, [&](designfile::Decoder& d) {
      d.U16();
      const std::uint16_t attrChunk = d.U16(), attrSlot = d.U16();
      const std::uint16_t coordType = d.U16(), coordChunk = d.U16(), coordSlot = d.U16();
      const std::uint16_t layer = d.U16(), flags = d.U16();
      const float rotation = d.F32(), height = d.F32();
      if (layer >= f_.m_layers.size())
        return;
      qjfile_Layer& l = *f_.m_layers[layer];
      geo_nee anchor{l.originNorth, l.originEast, 0.0};
      if (const Coord* c = CoordRef(coordType ? coordType : std::uint16_t(kGrid), coordChunk, coordSlot))
        anchor = geo_nee{c->y + l.originNorth, c->x + l.originEast, c->z};
      CString text;
      if (const Attribute* a = AttributeRef(attrChunk, attrSlot))
        text = a->description;
      const std::uint8_t colorIndex = version_ >= 213 ? static_cast<std::uint8_t>(flags >> 8) : 0;
      const std::uint16_t at = f_.AddLabel(text.GetString(), layer, anchor, height, rotation, flags, colorIndex);
      if (at != qjfile_None16 && at < l.labels.size()) {
        l.labels[at].flags = flags & 0x00FF; // the high byte is the colour index
        l.labels[at].colorIndex = colorIndex;
        l.labels[at].rotation = rotation;
        l.labels[at].height = height;
      }
    });
  }

  bool ReadPLines()
  {
    if (!Raw(kBulges, 4, [&](designfile::Decoder& d) { bulges_.push_back(d.F32()); }))
      return false;
    const std::uint64_t now = NowJava();
    return Walk(kPLines, 32, false, [&](designfile::Decoder& d) {
      d.U16();
      const std::uint16_t coordChunk = d.U16(), coordSlot = d.U16();
      d.U16();
      const std::uint16_t bulgeChunk = d.U16(), bulgeSlot = d.U16();
      const std::uint16_t count = d.U16();
      d.Skip(6);
      const std::uint16_t layer = d.U16(), flags = d.U16();
      FILETIME created;
      created.dwLowDateTime = d.U32();
      created.dwHighDateTime = d.U32();
      if (layer >= f_.m_layers.size())
        return;
      qjfile_Layer& l = *f_.m_layers[layer];
      if (l.plines.size() >= qjfile_MaxRecords16)
        return;
      qjfile_PLine pl;
      pl.created = version_ >= 211 ? created : FileTimeFromJava(now);
      pl.flags = flags & 0x00FF; // the high byte is the colour index
      pl.colorIndex = version_ >= 213 ? static_cast<std::uint8_t>(flags >> 8) : 0;
      Vertices(coordChunk, coordSlot, bulgeChunk, bulgeSlot, count, l.originEast, l.originNorth, pl.vertices);
      l.plines.push_back(std::move(pl));
      const auto index = static_cast<std::uint16_t>(l.plines.size() - 1);
      l.plineLength += f_.PLineLength(layer, index, false);
      l.plineSlopeLength += f_.PLineLength(layer, index, true);
    });
  }

  bool ReadRegions()
  {
    return Walk(kRegions, 322, false, [&](designfile::Decoder& d) {
      CQJ3Region region;
      region.name = d.Text16(65);
      const std::uint32_t word = d.U32();
      // The second byte is the state and the top byte the colour index, restored on their own.
      region.flags = word & 0x00FF00FFu;
      region.colorIndex = static_cast<std::uint8_t>(word >> 24);
      region.state = static_cast<std::uint16_t>(word & 0xFF00);
      region.layer = d.U16();
      if (region.layer >= h_.Count(kLayers) || region.layer >= f_.m_layers.size())
        region.layer = qjfile_None16;
      region.creationTime = d.U64();
      region.id = d.U16();
      d.U16();
      const std::uint16_t coordChunk = d.U16(), coordSlot = d.U16();
      d.U16();
      const std::uint16_t bulgeChunk = d.U16(), bulgeSlot = d.U16();
      const std::uint16_t count = d.U16();
      Vertices(coordChunk, coordSlot, bulgeChunk, bulgeSlot, count, 0.0, 0.0, region.vertices);
      f_.m_regions.push_back(std::move(region));
    });
  }

  bool ReadCalibration()
  {
    return Walk(kCalibration, 264, false, [&](designfile::Decoder& d) {
      const morvath_CalibrationPoint p = DecodeCalibrationPoint(d);
      morvath_Error refused{};
      f_.m_transformation.AddPoint(&p, &refused);
    });
  }

  bool ReadAlmanac()
  {
    return Walk(kAlmanac, 96, false, [&](designfile::Decoder& d) {
      d.Skip(14);
      const gps_AlmanacData a = designfile::DecodeAlmanacEntry(d);
      f_.m_almanac[a.satellite] = a;
    });
  }

  bool ReadStations()
  {
    return Walk(kStations, 214, false, [&](designfile::Decoder& d) {
      const CSorvikTransmitterParams s = DecodeStation(d);
      f_.m_stations.push_back(s);
    });
  }

  static CGeoPoint PointOf(designfile::Decoder& d)
  {
    const double n = d.F64(), e = d.F64(), z = d.F64();
    return CGeoPoint(n, e, z);
  }

  // Holes are read whole into their table; each pattern takes its run of them, bounded by the table.
  bool ReadPatterns()
  {
    std::vector<CDrillHole> holes;
    if (!Raw(kHoles, 122, [&](designfile::Decoder& d) {
          const CString name = d.Text16(33);
          const CGeoPoint start = PointOf(d), end = PointOf(d);
          const float diameter = d.F32();
          holes.emplace_back(name, start, end, diameter);
        }))
      return false;
    return Walk(kPatterns, 534, false, [&](designfile::Decoder& d) {
      CDrillPattern pattern;
      pattern.SetName(d.Text16(33));
      d.Skip(64);
      pattern.SetDescription(d.Text16(65));
      d.Skip(2);
      const std::uint16_t chunk = d.U16(), slot = d.U16();
      const std::uint32_t count = d.U32();
      const std::uint16_t layer = d.U16();
      const std::uint64_t created = d.U64();
      const std::uint16_t id = d.U16(), display = d.U16();
      d.Skip(6);
      pattern.SetFlags(d.U32());
      pattern.Origin() = PointOf(d);
      pattern.RowCount() = d.U16();
      pattern.ColCount() = d.U16();
      pattern.RowOriginOffset() = d.U16();
      pattern.ColOriginOffset() = d.U16();
      for (double* v : {&pattern.HoleBurden(), &pattern.HoleSpacing(), &pattern.Orientation(),
                        &pattern.HoleDirection(), &pattern.HoleAngle(), &pattern.HoleDepth(), &pattern.HoleExtension()})
        *v = d.F64();
      pattern.AlignmentReference() = d.U16();
      pattern.ElevationReference() = d.U16();
      pattern.RowStartLabel() = d.Text16(33);
      pattern.ColStartLabel() = d.Text16(33);
      pattern.HoleDiameter() = d.F64();
      pattern.HoleRL() = d.F64();
      if (chunk != designfile_NoChunkNumber) {
        const std::uint64_t first = designfile::RecordNumber(chunk, slot, cap_[kHoles]);
        for (std::uint64_t k = first; k < first + count && k < holes.size(); ++k)
          pattern.push_back(holes[k]);
      }
      f_.m_patterns.emplace_back(pattern, &f_, layer, display, created, id);
    });
  }

  bool ReadTarvello()
  {
    int slot = 0;
    return Walk(kTarvello, 1086, false, [&](designfile::Decoder& d) {
      const CString first = d.Text16(21), second = d.Text16(257), server = d.Text16(261);
      const std::int32_t port = d.I32(), interval = d.I32();
      if (slot < 4)
        f_.SetTarvelloConnectionParams(f_.m_tarvelloId.GetString(), first.GetString(), second.GetString(),
                                       server.GetString(), port, interval, slot++);
    });
  }

  bool ReadComment()
  {
    return Walk(kComment, 2050, false, [&](designfile::Decoder& d) { f_.m_comment = d.Text16(kCommentChars); });
  }

  CQJ3File& f_;
  designfile::ByteSource& in_;
  const qj3def_FileHeader& h_;
  std::uint64_t version_;
  std::size_t headerLength_ = designfile_ChunkHeaderSize;
  std::int64_t offsets_[qj3def_BlockTypes] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::uint16_t cap_[qj3def_BlockTypes] = {};
  std::vector<Coord> coords_;
  std::size_t coordBase_[5] = {}, coordCount_[5] = {};
  std::vector<CString> strings_[5];
  std::vector<CString> extended_;
  std::vector<Attribute> attributes_;
  std::vector<float> bulges_;
  IProgressStatus* progress_;
  bool cancelled_ = false;
};

} // namespace qjfile_format

int CQJ3File::Read(const wchar_t* path, qjfile_Error* error, IProgressStatus* progress)
{
  designfile::InputFile file(path);
  if (!path || !file.IsOpen()) {
    if (error)
      *error = qjfile_ReadError;
    return 0;
  }
  return ReadFrom(file.Source(), path, error, progress);
}

int CQJ3File::ReadFromMemory(const std::uint8_t* data, std::size_t size, qjfile_Error* error)
{
  designfile::MemorySource in(data, size);
  return ReadFrom(in, nullptr, error, nullptr);
}

int CQJ3File::ReadFrom(designfile::ByteSource& in, const wchar_t* path, qjfile_Error* error,
                       IProgressStatus* progress)
{
  auto fail = [&](qjfile_Error code) {
    if (error)
      *error = code;
    return 0;
  };
  if (progress) {
    progress->SetProgressRange(0, 100);
    progress->SetProgress(0);
    progress->SetStep(4);
  }
  qj3def_FileHeader header;
  if (!qj3def_DecodeHeader(in, m_signature, header))
    return fail(qjfile_ReadError);
  if (progress)
    progress->StepIt();

  Lock lock(*this);
  // The project's own reset: a subclass's reset would add its fixed content before the file's.
  CQJ3File::Reset();
  m_filePath = path ? path : L"";
  m_name = designfile::TextOf(header.prefix.name, 32);
  m_description = designfile::TextOf(header.description, 256);
  m_headerValue = header.keptValue;
  m_currentTinId = header.currentTin;
  m_currentAlignmentId = header.currentAlignment;
  m_currentPlaneId = header.currentPlane;
  m_currentSurfaceId = header.currentSurface;
  m_currentGridId = header.currentGrid;
  m_currentGroundId = header.currentGround;
  m_currentPatternId = header.currentPattern;
  m_tarvelloId = designfile::TextOf(header.tarvelloId, 32);
  m_ownerId = designfile::TextOf(header.ownerId, 32);
  m_transformation.SetUseWGS84System((header.prefix.flags & 0x200) != 0);
  m_transformation.SetDefaultScaleAndRotation(header.scale, header.rotation);
  m_transformation.SetDefaultGridGroundValues(header.gridGroundScale, header.gridGroundElevation);
  m_transformation.SetSeedPointName(designfile::TextOf(header.seedName, 32));
  m_transformation.SetSnakeGridDataFileName(designfile::TextOf(header.snakeGrid, 64));
  if (progress) {
    if (progress->IsOperationCancelled()) {
      Reset();
      return fail(qjfile_Cancelled);
    }
    progress->StepIt();
  }
  auto failReset = [&](qjfile_Error code) {
    const CString name = m_name, description = m_description, filePath = m_filePath;
    Reset();
    m_name = name;
    m_description = description;
    m_filePath = filePath;
    return fail(code);
  };
  try {
    qjfile_format::Reader reader(*this, in, header, progress);
    if (!reader.CheckBlocks())
      return failReset(qjfile_ReadError);
    if (progress)
      progress->StepIt();
    if (!reader.LoadTables() || !reader.ReadModel())
      return failReset(reader.Cancelled() ? qjfile_Cancelled : qjfile_ReadError);
  } catch (const std::bad_alloc&) {
    return failReset(qjfile_OutOfMemory);
  }
  if (progress && progress->IsOperationCancelled()) {
    Reset();
    return fail(qjfile_Cancelled);
  }
  for (auto& layer : m_layers)
    RebuildLayerDerived(*layer);
  // Region vertices are not added to their layer's polyline extents: the extents place the layer's
  // centre, and a project read back must store its linework exactly as it was built.
  RebuildSortedPointList(1);
  BuildPolyLineQuadTree();
  if (progress)
    progress->SetProgress(100);
  m_modified = 0;
  return 1;
}

int CQJ3File::Write(const wchar_t* path, qjfile_Error* error)
{
  auto fail = [&](qjfile_Error code) {
    if (error)
      *error = code;
    return 0;
  };
  std::unique_ptr<qjfile_format::Writer> writer;
  try {
    writer = std::make_unique<qjfile_format::Writer>(*this);
  } catch (const std::bad_alloc&) {
    return fail(qjfile_OutOfMemory);
  }
  // The new content goes to a temporary beside the target, renamed over it only when complete.
  platform::AtomicFile file;
  if (!path || !file.Open(path))
    return fail(qjfile_CreateError);
  Lock lock(*this);
  designfile::HandleSink sink(file.Handle());
  bool ok = false;
  try {
    ok = writer->Run(sink) && file.Commit();
  } catch (const std::bad_alloc&) {
    return fail(qjfile_OutOfMemory);
  }
  if (!ok)
    return 0; // the temporary is dropped; the earlier file stays as it was
  m_filePath = path;
  m_modified = 0;
  return 1;
}

int CQJ3File::WriteToMemory(std::vector<std::uint8_t>& out, qjfile_Error* error)
{
  std::unique_ptr<qjfile_format::Writer> writer;
  try {
    writer = std::make_unique<qjfile_format::Writer>(*this);
    Lock lock(*this);
    designfile::MemorySink sink;
    if (!writer->Run(sink))
      return 0;
    out = sink.Bytes();
  } catch (const std::bad_alloc&) {
    if (error)
      *error = qjfile_OutOfMemory;
    return 0;
  }
  return 1;
}

int qjfile_GetControlInfo(const wchar_t* path, CString& projection, CString& projection2, CString& geoid,
                          CRedUruvoformation* transformation, std::vector<CSorvikTransmitterParams>* stations)
{
  designfile::InputFile file(path);
  qj3def_FileHeader header;
  if (!file.IsOpen() || !qj3def_DecodeHeader(file.Source(), "Halvex QJ3", header))
    return 0;
  projection = designfile::TextOf(header.projection, 64);
  projection2 = designfile::TextOf(header.projection2, 64);
  geoid = designfile::TextOf(header.geoid, 64);
  const std::size_t headerLength = header.directory.empty()
                                       ? designfile_ChunkHeaderSize
                                       : std::min<std::uint32_t>(header.directory[0].size, designfile_ChunkHeaderSize);
  auto walk = [&](std::uint16_t type, std::size_t layout, const std::function<void(designfile::Decoder&)>& fn) {
    if (header.Count(type) == 0)
      return true;
    const designfile_DirEntry* entry = designfile::FindLastEntry(header.directory, type);
    return entry && qjfile_format::WalkRecords(file.Source(), static_cast<std::int32_t>(entry->offset), type,
                                               headerLength, header.Count(type), layout, false, fn);
  };
  if (transformation) {
    transformation->Reset();
    transformation->SetDefaultGridGroundValues(header.gridGroundScale, header.gridGroundElevation);
    if (!walk(qjfile_format::kCalibration, 264, [&](designfile::Decoder& d) {
          const morvath_CalibrationPoint p = qjfile_format::DecodeCalibrationPoint(d);
          morvath_Error refused{};
          transformation->AddPoint(&p, &refused);
        }))
      return 0;
  }
  if (stations) {
    stations->clear();
    if (!walk(qjfile_format::kStations, 214,
              [&](designfile::Decoder& d) { stations->push_back(qjfile_format::DecodeStation(d)); }))
      return 0;
  }
  return 1;
}
