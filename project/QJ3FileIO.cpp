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
#include "pemrin/ProgressCtrl.h"
#include "project/ControlRecords.h"
#include "project/QJ3File.h"
#include "project/QJ3FileFormat.h"
#include "project/QJ3FileInternal.h"
#include "project/QJ3RoadChains.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/HugePageAllocator.h"
#include "tessam/road/GeoRoad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>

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
  kTriangles = 14,
  kCalibration = 15,
  kAlmanac = 16,
  kTINs = 17,
  kBreakLines = 18,
  kAlignments = 19,
  kPlanes = 20,
  kLabels = 21,
  kGridRecords = 23,
  kCellIndex = 24,
  kCellData = 25,
  kStations = 26,
  kTarvello = 28,
  kHoles = 32,
  kPatterns = 33,
  kComment = 29,
  kRegions = 30,
  kExtended = 31,
  kFeatureCodes = 34,
  kQuickCodes = 35,
  kProfiles = 36,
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
    {kTriangles, 24, 1024}, {kTINs, 332, 32}, {kBreakLines, 8, 32}, {kAlignments, 336, 1}, {kPlanes, 374, 32},
    {kGridRecords, 866, 32}, {kCellIndex, 4, 2048}, {kCellData, GEOZGRID_RECORD_SIZE, 2048}, {kProfiles, 336, 1},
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
          WriteCalibration() && WriteAlmanac() && WriteProfiles() && WriteAlignments() && WriteTins() &&
          WritePlanes() && WriteGrids() && WritePatterns() && WriteStations() && WriteTarvello() && WriteComment() &&
          WriteRegions() && WriteFeatureCodes() && WriteQuickCodes() &&
          Flush({kGrid, kHVD, kWGS, kS4, kS8, kS16, kS32, kS64, kExtended, kAttributes, kLayers, kPoints, kBulges,
                 kPLines, kAlmanac, kCalibration, kTriangles, kTINs, kPlanes, kGridRecords, kBreakLines, kLabels,
                 kStations, kRegions, kHoles, kPatterns, kFeatureCodes, kQuickCodes}) &&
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

  // A plan coordinate as stored, relative to a centre; an unset one (a point with no grid position)
  // is stored unset, as the reader keeps it.
  static double Centred(double value, double centre) { return value == GEO_UNSET ? GEO_UNSET : value - centre; }

  // Records of the large blocks (coordinates, bulges, points, triangles) are encoded in place in
  // their block's chunk, field by field as an Encoder would put them.
  static void PutCoord(std::uint8_t* at, const geo_nee& p, double centreEast, double centreNorth)
  {
    designfile::PutF64(at, Centred(p.east, centreEast));
    designfile::PutF64(at + 8, Centred(p.north, centreNorth));
    designfile::PutF64(at + 16, p.elev);
  }
  static void PutRef(std::uint8_t* at, std::uint16_t type, const designfile_RecordRef& ref)
  {
    designfile::PutU16(at, type);
    designfile::PutU16(at + 2, ref.chunk);
    designfile::PutU16(at + 4, ref.slot);
  }

  // Whether the next `count` records of a block can all be referred to.
  bool RefsFit(std::uint16_t block, std::size_t count) const
  {
    designfile_RecordRef last;
    return count == 0 || designfile::RecordRefOf(std::uint64_t(Block(block).Count()) + count - 1,
                                                 Block(block).Capacity(), last);
  }

  // Appends `count` records of one block, chunk by chunk: encode(at, i) writes all the bytes of
  // record i at `at`.
  template <class Encode>
  bool AppendRun(std::uint16_t block, std::size_t count, Encode encode)
  {
    const std::size_t size = Block(block).RecordSize();
    for (std::size_t i = 0; i < count;) {
      std::size_t room = 0;
      std::uint8_t* at = FreeSlots(block, room);
      if (!at)
        return false;
      const std::size_t n = std::min(room, count - i);
      for (std::size_t k = 0; k < n; ++k, at += size)
        encode(at, i + k);
      if (!Fill(block, n))
        return false;
      i += n;
    }
    return ok_;
  }

  bool AppendCoord(std::uint16_t block, const geo_nee& p, double centreEast, double centreNorth,
                   designfile_RecordRef& ref)
  {
    return NextRef(block, ref) &&
           AppendRun(block, 1, [&](std::uint8_t* at, std::size_t) { PutCoord(at, p, centreEast, centreNorth); });
  }

  bool WritePoints()
  {
    for (std::uint16_t i = 0; i < f_.m_layers.size() && ok_; ++i) {
      qjfile_Layer& l = *f_.m_layers[i];
      LayerCentre(l);
      for (std::size_t k = 0; k < l.points.size();) {
        const std::size_t run = GridOnlyRun(l.points, k);
        if (run > 0 ? !WriteGridOnlyRun(i, l, l.points.data() + k, run) : !WritePoint(i, l, l.points[k]))
          return false;
        k += std::max<std::size_t>(run, 1);
      }
    }
    return ok_;
  }

  // Whether a point needs no more than a grid coordinate and its own record: no other coordinate,
  // no attribute, no codes. Most points of a large project are such.
  static bool GridOnly(const qjfile_Point& p)
  {
    return (p.flags & (qjfile_PtGrid | qjfile_PtHVD | qjfile_PtWGS | qjfile_PtAttribute)) == qjfile_PtGrid &&
           p.codes.empty();
  }

  // The number of grid-only points from points[k] on that fit the chunks the grid and point
  // blocks are filling, so that neither fills before the run's last point: written a run at a
  // time, their chunks then go to the file in the order the points one by one would send them.
  std::size_t GridOnlyRun(const std::vector<qjfile_Point>& points, std::size_t k)
  {
    std::size_t gridRoom = 0, pointRoom = 0;
    if (!FreeSlots(kGrid, gridRoom) || !FreeSlots(kPoints, pointRoom))
      return 0;
    const std::size_t end = std::min(points.size(), k + std::min(gridRoom, pointRoom));
    std::size_t n = k;
    while (n < end && GridOnly(points[n]))
      ++n;
    return n - k;
  }

  // Writes a run of n grid-only points (GridOnlyRun) as WritePoint does, each block's records in
  // one pass. The run's coordinates share one chunk, so their references differ by slot alone.
  bool WriteGridOnlyRun(std::uint16_t layer, const qjfile_Layer& l, const qjfile_Point* points, std::size_t n)
  {
    designfile_RecordRef first;
    return NextRef(kGrid, first) &&
           AppendRun(kGrid, n, [&](std::uint8_t* at, std::size_t k) {
             PutCoord(at, points[k].nez, l.originEast, l.originNorth);
           }) &&
           AppendRun(kPoints, n, [&](std::uint8_t* at, std::size_t k) {
             const designfile_RecordRef coord{first.chunk, static_cast<std::uint16_t>(first.slot + k)};
             PutPointRecord(at, layer, points[k], kGrid, coord, 0, designfile_RecordRef{});
           });
  }

  static void PutPointRecord(std::uint8_t* at, std::uint16_t layer, const qjfile_Point& p, std::uint16_t coordType,
                             const designfile_RecordRef& coordRef, std::uint16_t attributeType,
                             const designfile_RecordRef& attributeRef)
  {
    PutRef(at, coordType, coordRef);
    PutRef(at + 6, attributeType, attributeRef);
    designfile::PutU16(at + 12, layer);
    designfile::PutU32(at + 14, (p.flags & 0x00FFFFBFu) | (std::uint32_t(p.colorIndex) << 24));
    designfile::PutU32(at + 18, p.created.dwLowDateTime);
    designfile::PutU32(at + 22, p.created.dwHighDateTime);
  }

  bool WritePoint(std::uint16_t layer, const qjfile_Layer& l, const qjfile_Point& p)
  {
    std::uint16_t coordType = 0;
    designfile_RecordRef coordRef;
    for (std::uint16_t block : {kGrid, kHVD, kWGS}) {
      if (!(p.flags & (1u << (block - kGrid))))
        continue;
      if (!AppendCoord(block, p.nez, l.originEast, l.originNorth, coordRef))
        return false;
      coordType = block;
    }
    if (!coordType)
      coordRef = designfile_RecordRef{};
    designfile_RecordRef attributeRef;
    // A point with extended codes but neither name nor description still carries them in an
    // attribute record: without it they would be lost.
    const bool attribute = (p.flags & qjfile_PtAttribute) || !p.codes.empty();
    if (attribute) {
      std::vector<CString> extended;
      if (!p.codes.empty()) {
        if (p.format != qjfile_None16)
          extended.push_back(f_.TableText(1, p.format));
        for (std::size_t c = 0; c < p.codes.size(); ++c)
          extended.push_back(f_.TableText(static_cast<std::uint16_t>(2 + c), p.codes[c]));
      }
      if (!AppendAttribute(CString(p.Name()), f_.TableText(0, p.description), extended, attributeRef))
        return false;
    }
    return AppendRun(kPoints, 1, [&](std::uint8_t* at, std::size_t) {
      PutPointRecord(at, layer, p, coordType, coordRef, attribute ? kAttributes : 0, attributeRef);
    });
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
    if (!NextRef(kGrid, coord) || !NextRef(kBulges, bulge) || !RefsFit(kGrid, vertices.size()))
      return ok_ = false;
    // Vertex by vertex, a coordinate then a bulge: runs that fill neither chunk before their last
    // vertex, so the chunks are written in the order single appends would write them.
    for (std::size_t v = 0; v < vertices.size();) {
      std::size_t coordRoom = 0, bulgeRoom = 0;
      std::uint8_t* coords = FreeSlots(kGrid, coordRoom);
      std::uint8_t* bulges = FreeSlots(kBulges, bulgeRoom);
      if (!coords || !bulges)
        return false;
      const std::size_t n = std::min({coordRoom, bulgeRoom, vertices.size() - v});
      for (std::size_t k = 0; k < n; ++k) {
        PutCoord(coords + 24 * k, vertices[v + k].nez, centreEast, centreNorth);
        designfile::PutF32(bulges + 4 * k, static_cast<float>(vertices[v + k].bulge));
      }
      if (!Fill(kGrid, n) || !Fill(kBulges, n))
        return false;
      v += n;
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
        // The vertex count is 16 bits: a longer list would read back cut to its low bits.
        if (pl.vertices.size() > qjfile_MaxRecords16)
          return ok_ = false;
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

  // --- Surfaces ---

  // The entry of a surface object, or null: the first whose surface it is.
  const CQJ3Surface* EntryOf(const CGeoSurfaceImpl* object) const
  {
    for (const CQJ3Surface* entry : f_.m_surfaces)
      if (entry->Child() == object)
        return entry;
    return nullptr;
  }

  // Layer, flags, time and id of a surface's entry; without one: none, 0x0400, 0 and 0.
  struct EntryValues {
    std::uint16_t layer = qjfile_None16, flags = qjfile_VisibleWithLayer;
    std::uint64_t time = 0;
    std::uint16_t id = 0;
    CString description;
  };
  EntryValues ValuesOf(const CQJ3Surface* entry) const
  {
    EntryValues v;
    if (entry) {
      v.layer = entry->Layer();
      v.flags = entry->Flags();
      v.time = entry->CreationTime();
      v.id = entry->Id();
      v.description = entry->Description();
    }
    return v;
  }
  // The entry's layer, time, id and the surface's description, as the surface records end.
  static void EncodeEntryTail(designfile::Encoder& r, const EntryValues& e)
  {
    r.U16(e.layer);
    r.U64(e.time);
    r.U16(e.id);
    r.Text16(e.description, 65);
  }

  // Writes a road's element chains at the end of the file and gives their directory.
  bool WriteRoadChains(CGeoRoad& road, std::uint8_t directory[qj3def_RoadDirectorySize])
  {
    std::vector<std::uint8_t> chains;
    return ok_ && RoadChainsAt(road, out_->Position(), chains, directory) &&
           out_->Write(chains.data(), chains.size());
  }

  bool WriteProfiles()
  {
    if (f_.m_profiles.empty())
      return ok_;
    CGeoRoad holder;
    for (const CGeoTemplate& profile : f_.m_profiles)
      holder.AddTemplate(&profile);
    std::uint8_t directory[qj3def_RoadDirectorySize];
    if (!WriteRoadChains(holder, directory))
      return ok_ = false;
    designfile::Encoder r(336);
    r.Raw(directory, sizeof directory);
    return Append(kProfiles, r);
  }

  bool WriteAlignments()
  {
    for (CGeoSurfaceImpl* object : f_.m_alignments) {
      auto& road = static_cast<CGeoRoad&>(*object);
      std::uint8_t directory[qj3def_RoadDirectorySize];
      if (!WriteRoadChains(road, directory))
        return ok_ = false;
      const EntryValues e = ValuesOf(EntryOf(object));
      designfile::Encoder r(336);
      r.Raw(directory, sizeof directory);
      r.Text16(road.Name(), 33);
      r.Zeros(64);
      r.U16(e.flags);
      r.U16(0);
      EncodeEntryTail(r, e);
      if (!Append(kAlignments, r))
        return false;
    }
    return ok_;
  }

  // A TIN's vertices (relative to its centre), triangles with their neighbours across each edge,
  // and break lines, then its record.
  bool WriteTins()
  {
    for (CGeoSurfaceImpl* object : f_.m_tins) {
      auto& tin = static_cast<CGeoTIN&>(*object);
      tin.ApplyTriangleDeletions();
      const CQJ3Surface* entry = EntryOf(object);
      const EntryValues e = ValuesOf(entry);
      const double centreEast = (tin.MinEasting() + tin.MaxEasting()) / 2.0;
      const double centreNorth = (tin.MinNorthing() + tin.MaxNorthing()) / 2.0;
      designfile::Encoder r(332);
      designfile_RecordRef vertices, triangles, breaks;
      if (!NextRef(kGrid, vertices) || !NextRef(kTriangles, triangles) || !NextRef(kBreakLines, breaks))
        return ok_ = false;
      if (!RefsFit(kGrid, tin.NumberOfPoints()) ||
          !AppendRun(kGrid, tin.NumberOfPoints(), [&](std::uint8_t* at, std::size_t i) {
            PutCoord(at, tin.NthPoint(static_cast<std::uint32_t>(i))->nee, centreEast, centreNorth);
          }))
        return ok_ = false;
      // Each triangle's points, then across each edge the neighbour (-1 for none); a deleted
      // triangle is six -1.
      const std::uint32_t triangleCount = tin.NumberOfTriangles(), edgeCount = tin.NumberOfEdges();
      constexpr std::uint32_t kEdgesAhead = 16;
      if (!AppendRun(kTriangles, triangleCount, [&](std::uint8_t* at, std::size_t i) {
            const auto t = static_cast<std::uint32_t>(i);
            // The edges lie scattered in memory: those of a triangle further on are fetched
            // while this one is encoded.
            if (t + kEdgesAhead < triangleCount)
              for (std::uint32_t edge : tin.NthTriangle(t + kEdgesAhead)->edge)
                if (edge < edgeCount)
                  __builtin_prefetch(tin.NthEdge(edge));
            const geotin_Triangle& tri = *tin.NthTriangle(t);
            if (tri.flags & GEOTIN_TRI_DELETED) {
              std::memset(at, 0xFF, 24);
              return;
            }
            for (int k = 0; k < 3; ++k) {
              std::uint32_t other = 0xFFFFFFFFu;
              if (tri.edge[k] < edgeCount) {
                const geotin_Edge& ed = *tin.NthEdge(tri.edge[k]);
                const std::uint32_t n = ed.triangle0 == t ? ed.triangle1 : ed.triangle0;
                if (n != GEOTIN_NONE && n < triangleCount)
                  other = n;
              }
              designfile::PutU32(at + 4 * k, tri.point[k]);
              designfile::PutU32(at + 12 + 4 * k, other);
            }
          }))
        return false;
      std::uint32_t breakCount = 0;
      for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s) {
        const geotin_LineSegment& seg = *tin.NthSegment(s);
        if (seg.marker != geotin_BreakLine)
          continue;
        designfile::Encoder b(8);
        b.I32(static_cast<std::int32_t>(seg.point0));
        b.I32(static_cast<std::int32_t>(seg.point1));
        if (!Append(kBreakLines, b))
          return false;
        ++breakCount;
      }
      r.U16(0);
      r.U16(vertices.chunk);
      r.U16(vertices.slot);
      r.U16(0);
      r.U16(triangles.chunk);
      r.U16(triangles.slot);
      r.U16(0);
      r.U16(breaks.chunk);
      r.U16(breaks.slot);
      r.U32(tin.NumberOfPoints());
      r.U32(tin.NumberOfTriangles());
      r.U32(breakCount);
      r.Text16(tin.Name(), 33);
      r.Zeros(64);
      r.F64(centreEast);
      r.F64(centreNorth);
      r.U32(entry ? entry->ProfileColor() : 0);
      r.U32(entry ? entry->ContourColor() : 0);
      r.U32(entry ? entry->PerimeterColor() : 0);
      r.U16(static_cast<std::uint16_t>(e.flags | (entry && entry->SurfaceIsVisible() ? 0x0001 : 0)));
      EncodeEntryTail(r, e);
      if (!Append(kTINs, r))
        return false;
    }
    return ok_;
  }

  bool WritePlanes()
  {
    for (CGeoSurfaceImpl* object : f_.m_planes) {
      auto& plane = static_cast<CGeoPlane&>(*object);
      const CQJ3Surface* entry = EntryOf(object);
      const EntryValues e = ValuesOf(entry);
      const geo_nee at = plane.PointOnSurface();
      designfile_RecordRef first;
      if (!NextRef(kGrid, first))
        return ok_ = false;
      CGeoPolyLine& perimeter = plane.Perimeter();
      for (int i = 0; i < perimeter.GetSize(); ++i) {
        const geo_nee p = perimeter[i].Grid();
        designfile_RecordRef unused;
        if (!AppendCoord(kGrid, geo_nee{p.north, p.east, p.elev - at.elev}, at.east, at.north, unused))
          return false;
      }
      designfile::Encoder r(374);
      r.Text16(plane.Name(), 33);
      r.Zeros(66);
      r.U16(first.chunk);
      r.U16(first.slot);
      r.U32(static_cast<std::uint32_t>(perimeter.GetSize()));
      r.F64(at.east);
      r.F64(at.north);
      r.F64(at.elev);
      for (double v : {plane.MainfallOrientation(), plane.Mainfall(), plane.Crossfall(), plane.GridInterval(),
                       plane.CutFillRatio(), plane.ExtraImportVolume()})
        r.F64(v);
      r.Zeros(8);
      std::uint32_t flags = e.flags;
      flags |= plane.IsValid() ? 0x2u : 0u;
      flags |= plane.IsActive() ? 0x1u : 0u;
      flags |= plane.Method() == geoplane_Flat ? 0x4u : 0u;
      flags |= entry && entry->SurfaceIsVisible() ? 0x8u : 0u;
      r.U32(flags);
      r.U32(entry ? entry->ProfileColor() : 0);
      r.U32(entry ? entry->PerimeterColor() : 0);
      EncodeEntryTail(r, e);
      if (!Append(kPlanes, r))
        return false;
    }
    return ok_;
  }

  // The grid cells of all grids form one index chain and one data chain, cut only when full or
  // after the last cell; their directory entries are taken before the first grid record.
  bool WriteGrids()
  {
    std::uint64_t cells = 0;
    for (CGeoSurfaceImpl* object : f_.m_grids)
      cells += static_cast<CGeoZGrid*>(object)->DataCount();
    if (cells > 0 && (directory_.Add(kCellData, designfile_ChunkHeaderSize, 0xFFFFFFFEu) < 0 ||
                      directory_.Add(kCellIndex, designfile_ChunkHeaderSize, 0xFFFFFFFEu) < 0))
      return ok_ = false;
    for (CGeoSurfaceImpl* object : f_.m_grids) {
      auto& grid = static_cast<CGeoZGrid&>(*object);
      CellVisit visit{this, grid.NRows()};
      grid.IterateAllActiveCells(&Writer::AppendCell, &visit);
      if (!ok_)
        return false;
      designfile::Encoder r(866);
      EncodeGridRecord(r, grid, ValuesOf(EntryOf(object)));
      if (!Append(kGridRecords, r))
        return false;
    }
    // The last cell of the last grid ends the chains' last chunks.
    if (cells > 0 && !(Flush({kCellData, kCellIndex})))
      return false;
    return ok_;
  }

  struct CellVisit {
    Writer* writer;
    std::int32_t rows;
  };
  static bool AppendCell(int column, int row, void* record, void* context)
  {
    auto& visit = *static_cast<CellVisit*>(context);
    Writer& w = *visit.writer;
    designfile::Encoder index(4);
    index.U32(static_cast<std::uint32_t>(column) * static_cast<std::uint32_t>(visit.rows) +
              static_cast<std::uint32_t>(row));
    designfile::Encoder data(GEOZGRID_RECORD_SIZE);
    data.Raw(record, GEOZGRID_RECORD_SIZE);
    // The data chain's chunk goes first when both fill.
    return w.Append(kCellData, data) && w.Append(kCellIndex, index);
  }

  static void EncodeGridRecord(designfile::Encoder& r, CGeoZGrid& g, const EntryValues& e)
  {
    static constexpr std::uint16_t kTypeBits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x00, 0x20};
    const int type = g.GetType();
    r.Text16(g.Name(), 33);
    r.Zeros(64);
    r.U16(static_cast<std::uint16_t>(e.flags | (type >= 0 && type < 7 ? kTypeBits[type] : 0)));
    r.F64(g.OriginX());
    r.F64(g.OriginY());
    r.F64(g.Interval());
    r.F64(g.Orientation());
    r.U32(static_cast<std::uint32_t>(g.NCols()));
    r.U32(static_cast<std::uint32_t>(g.NRows()));
    r.U16(GEOZGRID_RECORD_SIZE);
    r.F64(g.SecondTolerance());
    r.F64(g.ColorOffset());
    r.F64(g.BaseValue());
    r.U64(g.Created());
    r.Zeros(128);
    r.U16(e.layer);
    r.F64(g.ColorInterval());
    r.F64(0.0);
    r.F64(g.FirstTolerance());
    for (int i = 0; i < CGeoZGrid::kBandColors; ++i)
      r.U32(g.BandColors()[i]);
    r.Zeros(88); // height-grid values B to L: none kept
    r.U16(g.UserByte());
    r.Zeros(4);
    for (int i = 0; i < 4; ++i)
      r.F64(g.Type7Values()[i]);
    r.U64(e.time);
    r.U16(e.id);
    r.U32(g.DataCount());
    r.U32(static_cast<std::uint32_t>((g.LastCellUpdate() - g.Created()) / 100u));
    for (std::vector<std::uint32_t>* list : {&g.PassColors(), &g.PassDifferenceColors(), &g.CutFillColors()})
      for (std::size_t i = 0; i < CGeoZGrid::kColorListSize; ++i)
        r.U32(i < list->size() ? (*list)[i] : 0xFFFFFFFFu);
    r.F64(0.0);
    r.F64(0.0);
    r.F64(g.ScalarY());
    r.Text16(e.description, 65);
    r.F64(g.StaggerX());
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
      if (region.vertices.size() > qjfile_MaxRecords16 || !AppendVertices(region.vertices, 0.0, 0.0, r))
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
      put(h.geoid, qj3def_ReferenceFileChars, geoid);
      if (t.IsGeoidUsed())
        h.prefix.flags |= 0x800;
    }
    put(h.snakeGrid, qj3def_ReferenceFileChars, t.GetSnakeGridDataFileName());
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
    h.templateCount = static_cast<std::uint32_t>(f_.m_profiles.size());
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
// exactly `layout`-byte records and no more records than counted. A record at least `layout` bytes
// long is decoded where it lies in the chunk; only a shorter one is copied into a zero-filled
// record first.
template <class RecordFn>
bool WalkRecords(designfile::ByteSource& in, std::int64_t offset, std::uint16_t type, std::size_t headerLength,
                 std::uint64_t count, std::size_t layout, bool exact, RecordFn&& fn)
{
  std::uint64_t left = count;
  std::vector<std::uint8_t> record;
  return designfile::WalkChunkChain(in, offset, type, headerLength,
                                    [&](const qj3def_BlockHeader& c, const std::uint8_t* records) {
                                      if (exact && (c.recordSize != layout || c.count > left))
                                        return false;
                                      const std::size_t take = std::min<std::uint64_t>(c.count, left);
                                      left -= take;
                                      if (c.recordSize >= layout) {
                                        for (std::size_t i = 0; i < take; ++i) {
                                          designfile::Decoder d(records + i * c.recordSize, layout);
                                          fn(d);
                                        }
                                        return true;
                                      }
                                      record.resize(layout);
                                      for (std::size_t i = 0; i < take; ++i) {
                                        std::fill(record.begin(), record.end(), 0);
                                        // A chunk of empty records has no record bytes at all.
                                        if (c.recordSize > 0)
                                          std::memcpy(record.data(), records + i * c.recordSize, c.recordSize);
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

// A coordinate as stored (x east, y north, z); a run of them is handed on as (east, north,
// elevation) triples.
struct Coord {
  double x, y, z;
};
static_assert(sizeof(Coord) == 3 * sizeof(double) && std::is_standard_layout_v<Coord>);

using tessam::HugeVector;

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
    coords_.reserve(Fitting({kGrid, kHVD, kWGS}, coordSize));
    tessam::AdviseHugePages(coords_.data(), coords_.capacity() * sizeof(Coord));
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
      strings_[block - kS4].reserve(Fitting({block}, chars * 2));
      if (!Raw(block, chars * 2, [&](designfile::Decoder& d) { strings_[block - kS4].push_back(d.Text16(chars)); }))
        return false;
    }
    extended_.reserve(Fitting({kExtended}, 6));
    attributes_.reserve(Fitting({kAttributes}, 18));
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
    const bool ok = ReadQuickCodes() && ReadLayers() && ReadFeatureCodes() && ReadPoints() && ReadLabels() &&
                    ReadTins() && ReadPLines() && ReadRegions() && ReadPlanes() && ReadAlignments() &&
                    ReadProfiles() && ReadGrids() && ReadComment() && ReadCalibration() && ReadAlmanac() &&
                    ReadStations() && ReadTarvello() && ReadPatterns();
    CurrentIdsFromPositions();
    return ok;
  }

  // Whether the reading was cancelled through the progress interface.
  bool Cancelled() const { return cancelled_; }
  // Whether the sorted point list was made while reading, every point having come after those
  // of the layers before its own (otherwise the list is to be rebuilt).
  bool PointsListed() const { return listedInOrder_; }

private:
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
  template <class RecordFn> bool Walk(std::uint16_t type, std::size_t layout, bool exact, RecordFn&& fn)
  {
    if (!Step())
      return false;
    if (h_.Count(type) == 0)
      return true;
    if (offsets_[type] < 0)
      return false; // counted records in no block
    return WalkRecords(in_, offsets_[type], type, headerLength_, h_.Count(type), layout, exact, fn);
  }
  template <class RecordFn> bool Raw(std::uint16_t type, std::size_t layout, RecordFn&& fn)
  {
    // A count that cannot fit in the file is refused before anything is reserved.
    if (std::uint64_t(h_.Count(type)) * layout > in_.Size())
      return false;
    return Walk(type, layout, true, fn);
  }

  // The header's record count of the working tables `types` together, when their records of
  // `layout` bytes fit in the file together (what their walks will then take at most); 0 otherwise,
  // so that no count from the file reserves more than the file can hold.
  std::size_t Fitting(std::initializer_list<std::uint16_t> types, std::size_t layout) const
  {
    std::uint64_t records = 0;
    for (std::uint16_t type : types)
      records += h_.Count(type);
    return records * layout <= in_.Size() ? static_cast<std::size_t>(records) : 0;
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
  // A stored plan coordinate made absolute; one stored unset stays unset.
  static double Uncentred(double stored, double centre) { return stored == GEO_UNSET ? GEO_UNSET : stored + centre; }

  // A vertex run: coordinates of block 2 and bulges from `first` on, each bounded by its table.
  void Vertices(std::uint16_t coordChunk, std::uint16_t coordSlot, std::uint16_t bulgeChunk, std::uint16_t bulgeSlot,
                std::uint16_t count, double originEast, double originNorth, qjfile_VertexList& out)
  {
    const std::uint64_t c0 = designfile::RecordNumber(coordChunk, coordSlot, cap_[kGrid]);
    const std::uint64_t b0 = designfile::RecordNumber(bulgeChunk, bulgeSlot, cap_[kBulges]);
    out.reserve(out.size() + count);
    for (std::uint16_t v = 0; v < count; ++v) {
      qjfile_PLVertex vertex;
      vertex.nez = geo_nee{0.0, 0.0, 0.0};
      if (coordChunk != designfile_NoChunkNumber && c0 + v < coordCount_[kGrid]) {
        const Coord& c = coords_[coordBase_[kGrid] + c0 + v];
        vertex.nez = geo_nee{Uncentred(c.y, originNorth), Uncentred(c.x, originEast), c.z};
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
      // Layers beyond what a 16-bit layer number names are left out; records on them are then
      // skipped as those on any layer the file lacks.
      if (f_.m_layers.size() >= qjfile_MaxLayers)
        return;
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

  // Counts the point records each layer will take (those naming a layer that exists), so every
  // layer's point array is allocated once at its final size; the records are walked as the read
  // will walk them, so no count is taken from the header alone. A chain the read will refuse
  // reserves nothing.
  void ReservePoints()
  {
    if (h_.Count(kPoints) == 0 || offsets_[kPoints] < 0)
      return;
    std::vector<std::size_t> counts(f_.m_layers.size());
    if (!WalkRecords(in_, offsets_[kPoints], kPoints, headerLength_, h_.Count(kPoints), 26, false,
                     [&](designfile::Decoder& d) {
                       d.Skip(12);
                       const std::uint16_t layer = d.U16();
                       if (layer < counts.size())
                         ++counts[layer];
                     }))
      return;
    std::size_t listed = 0;
    for (std::size_t l = 0; l < counts.size(); ++l) {
      qjfile_Layer& layer = *f_.m_layers[l];
      layer.points.reserve(layer.points.size() + counts[l]);
      // A large layer's records are fresh memory first touched by this read: filled a huge page at
      // a time, they cost a fraction of the page faults of small pages.
      tessam::AdviseHugePages(layer.points.data(), layer.points.capacity() * sizeof(qjfile_Point));
      if (layer.state & qjfile_LayerVisible)
        listed += counts[l];
    }
    f_.m_sortedList->Reserve(listed);
  }

  bool ReadPoints()
  {
    const std::uint64_t now = NowJava();
    ReservePoints();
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
      const auto position = static_cast<std::uint32_t>(l.points.size());
      // The record is filled where it lies in the layer's (reserved) array.
      qjfile_Point& p = f_.AppendPointRecord(l);
      // The top byte holds the colour index, restored below; it is no flag. A project opens with
      // nothing selected: a selected bit of another writer is no selection of this one.
      p.flags = flags & 0x00FFFFFFu & ~qjfile_PtSelected;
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
        p.nez = geo_nee{Uncentred(c->y, l.originNorth), Uncentred(c->x, l.originEast), c->z};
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
      // Points met layer by layer, as the writer stores them, are listed while they are read.
      listedInOrder_ = listedInOrder_ && layer >= lastLayer_;
      lastLayer_ = layer;
      if (listedInOrder_ && (l.state & qjfile_LayerVisible) && !(p.flags & qjfile_PtDeleted))
        f_.m_sortedList->AddPoint(layer, position);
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
        anchor = geo_nee{Uncentred(c->y, l.originNorth), Uncentred(c->x, l.originEast), c->z};
      CString text;
      if (const Attribute* a = AttributeRef(attrChunk, attrSlot))
        text = a->description;
      const std::uint8_t colorIndex = version_ >= 213 ? static_cast<std::uint8_t>(flags >> 8) : 0;
      const std::uint16_t at = f_.AddLabel(text.GetString(), layer, anchor, height, rotation, flags, colorIndex);
      if (at != qjfile_None16 && at < l.labels.size()) {
        // The high byte is the colour index; the selected bit is never a stored one.
        l.labels[at].flags = flags & 0x00FF & ~qjfile_LbSelected;
        l.labels[at].colorIndex = colorIndex;
        l.labels[at].rotation = rotation;
        l.labels[at].height = height;
      }
    });
  }

  bool ReadPLines()
  {
    bulges_.reserve(Fitting({kBulges}, 4));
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
      // The high byte is the colour index; the in-view bit is the plan window's and the selected
      // bit the selection's, never stored ones.
      pl.flags = flags & 0x00FF & ~(qjfile_PLInView | qjfile_PLSelected);
      pl.colorIndex = version_ >= 213 ? static_cast<std::uint8_t>(flags >> 8) : 0;
      Vertices(coordChunk, coordSlot, bulgeChunk, bulgeSlot, count, l.originEast, l.originNorth, pl.vertices);
      // The layer's length totals are counted once all its linework is in (RebuildLayerDerived).
      l.plines.push_back(std::move(pl));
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
      // Patterns are chosen by id: one under an id an earlier pattern has gets a fresh one, the
      // first keeping it (and the current pattern it names).
      const bool taken = std::any_of(f_.m_patterns.begin(), f_.m_patterns.end(),
                                     [id](const CQJ3HolePattern& p) { return p.Id() == id; });
      f_.m_patterns.emplace_back(pattern, &f_, layer, display, created,
                                 taken ? f_.DrawUnusedPatternId(0) : id);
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

  // --- Surfaces ---

  bool AtLeast(std::uint32_t major, std::uint32_t minor) const
  {
    return designfile_VersionAtLeast(h_.prefix.majorVersion, h_.prefix.minorVersion, major, minor);
  }
  // Files from 1.18 on store each surface's layer and flags; older ones mark the header's current
  // surface of the kind (a position then) visible and hide the others.
  void LayerAndFlags(int kind, std::uint16_t storedLayer, std::uint16_t storedFlags, std::uint16_t& layer,
                     std::uint16_t& flags) const
  {
    if (AtLeast(1, 18)) {
      layer = storedLayer;
      flags = storedFlags & 0x0700;
      return;
    }
    const std::uint16_t current = kind == geosurf_TIN     ? h_.currentTin
                                  : kind == geosurf_Plane ? h_.currentPlane
                                  : kind == geosurf_Road  ? h_.currentAlignment
                                                          : h_.currentGrid;
    layer = qjfile_None16;
    flags = current == f_.NumberOfSurfaces(kind) ? qjfile_Visible : qjfile_Hidden;
  }
  // A run of `count` grid coordinates from (chunk, slot); false when any lies outside the table.
  bool CoordRun(std::uint16_t chunk, std::uint16_t slot, std::uint64_t count, std::uint64_t& first) const
  {
    first = designfile::RecordNumber(chunk, slot, cap_[kGrid]);
    return count == 0 || (chunk != designfile_NoChunkNumber && first + count <= coordCount_[kGrid]);
  }
  // A run of `count` records of a working table from (chunk, slot); false when it leaves the table.
  bool TableRun(std::uint16_t type, std::uint16_t chunk, std::uint16_t slot, std::uint64_t count,
                std::uint64_t size, std::uint64_t& first) const
  {
    first = designfile::RecordNumber(chunk, slot, cap_[type]);
    return count == 0 || (chunk != designfile_NoChunkNumber && first + count <= size);
  }

  // TINs: their triangles (corners and neighbours) and break lines are read whole first. A vertex
  // run outside the coordinate table loses the TIN; triangles or break lines outside their tables,
  // or naming vertices the TIN does not have, mean a damaged file. The large tables are on huge
  // pages (their pages are touched once, and a fresh page of 4 kB costs far more than its bytes).
  bool ReadTins()
  {
    HugeVector<std::int32_t> triangles;
    std::vector<std::int32_t> breaks;
    triangles.reserve(6 * Fitting({kTriangles}, 24));
    if (!Raw(kTriangles, 24, [&](designfile::Decoder& d) {
          triangles.insert(triangles.end(), {d.I32(), d.I32(), d.I32(), d.I32(), d.I32(), d.I32()});
        }) ||
        !Raw(kBreakLines, 8, [&](designfile::Decoder& d) {
          breaks.push_back(d.I32());
          breaks.push_back(d.I32());
        }))
      return false;
    bool damaged = false;
    const bool walked = Walk(kTINs, 332, false, [&](designfile::Decoder& d) {
      if (damaged)
        return;
      d.U16();
      const std::uint16_t vChunk = d.U16(), vSlot = d.U16();
      d.U16();
      const std::uint16_t tChunk = d.U16(), tSlot = d.U16();
      d.U16();
      const std::uint16_t bChunk = d.U16(), bSlot = d.U16();
      const std::uint32_t nV = d.U32(), nT = d.U32(), nB = d.U32();
      const CString name = d.Text16(33);
      d.Skip(64);
      const double centreEast = d.F64(), centreNorth = d.F64();
      const std::uint32_t triangleColor = d.U32(), contourColor = d.U32(), segmentColor = d.U32();
      const std::uint16_t storedFlags = d.U16(), storedLayer = d.U16();
      const std::uint64_t time = d.U64();
      const std::uint16_t id = d.U16();
      const CString description = d.Text16(65);
      std::uint64_t v0 = 0, t0 = 0, b0 = 0;
      if (!TableRun(kTriangles, tChunk, tSlot, nT, triangles.size() / 6, t0) ||
          !TableRun(kBreakLines, bChunk, bSlot, nB, breaks.size() / 2, b0)) {
        damaged = true;
        return;
      }
      // The TIN's triangles are its run of the table; a deleted one (a first corner of -1) is left
      // out, and so is a neighbour across an edge that is deleted.
      const std::int32_t* run = nT > 0 ? triangles.data() + 6 * t0 : nullptr;
      for (std::uint64_t t = 0; t < nT; ++t) {
        const std::int32_t* c = run + 6 * t;
        if (c[0] == -1)
          continue;
        for (int k = 0; k < 3; ++k)
          if (c[k] < 0 || std::uint32_t(c[k]) >= nV) {
            damaged = true;
            return;
          }
      }
      std::vector<int> segments;
      segments.reserve(2 * std::size_t(nB));
      for (std::uint64_t b = b0; b < b0 + nB; ++b)
        for (int k = 0; k < 2; ++k) {
          const std::int32_t v = breaks[2 * b + k];
          if (v < 0 || std::uint32_t(v) >= nV) {
            damaged = true;
            return;
          }
          segments.push_back(v);
        }
      if (!CoordRun(vChunk, vSlot, nV, v0))
        return; // the vertices are lost, and the TIN with them
      // The vertices are the TIN's run of the coordinate table, about the TIN's centre.
      const double* vertices = nV > 0 ? &coords_[coordBase_[kGrid] + v0].x : nullptr;
      auto tin = std::make_unique<CGeoTIN>();
      geotin_Error error = geotin_NoError;
      if (!tin->SetTINMesh(vertices, nV, geo_nee{centreNorth, centreEast, 0}, run, nT, segments.data(), nB,
                           &error)) {
        if (error == geotin_OutOfMemory)
          throw std::bad_alloc();
        if (tin->NumberOfTriangles() > 0)
          return; // triangles that make no surface: the TIN is left out
      }
      // The stored constrained edges are the TIN's break lines, in their order.
      for (std::uint32_t s = 0; s < nB && s < tin->NumberOfLineSegments(); ++s)
        tin->NthSegment(s)->marker = geotin_BreakLine;
      tin->UpdateEdgeMarkers();
      tin->SetName(name);
      tin->SetDescription(description);
      if (AtLeast(1, 10)) {
        tin->SetTriangleColor(triangleColor);
        tin->SetContourColor(contourColor);
        tin->SetSegmentColor(segmentColor);
      }
      std::uint16_t layer, flags;
      LayerAndFlags(geosurf_TIN, storedLayer, storedFlags, layer, flags);
      if (!f_.AddSurface(geosurf_TIN, tin.get(), layer, flags, time, id)) {
        damaged = true;
        return;
      }
      tin.release();
      f_.m_surfaces.back()->SetSurfaceVisible(AtLeast(1, 11) ? (storedFlags & 0x0001) : 1);
    });
    return walked && !damaged;
  }

  bool ReadPlanes()
  {
    const bool floats = h_.prefix.majorVersion == 1 && h_.prefix.minorVersion < 5;
    return Walk(kPlanes, 374, false, [&](designfile::Decoder& d) {
      auto plane = std::make_unique<CGeoPlane>();
      plane->SetName(d.Text16(33));
      d.Skip(66);
      const std::uint16_t chunk = d.U16(), slot = d.U16();
      const std::uint32_t count = d.U32();
      geo_nee at;
      at.east = d.F64();
      at.north = d.F64();
      at.elev = d.F64();
      const double orientation = d.F64(), mainfall = d.F64(), crossfall = d.F64(), interval = d.F64();
      const double ratio = d.F64(), extra = d.F64();
      d.Skip(8);
      const std::uint32_t stored = d.U32();
      const std::uint32_t gridColor = d.U32(), perimeterColor = d.U32();
      const std::uint16_t storedLayer = d.U16();
      const std::uint64_t time = d.U64();
      const std::uint16_t id = d.U16();
      plane->SetDescription(d.Text16(65));
      if (stored & 0x04)
        plane->SetFlatPlane(at);
      else
        plane->SetSlopingPlane(at, orientation, mainfall, crossfall);
      plane->SetGridInterval(interval, GEO_UNSET);
      std::uint64_t first = 0;
      CGeoPolyLine perimeter;
      if (CoordRun(chunk, slot, count, first)) // a run outside the table loses the perimeter
        for (std::uint64_t i = first; i < first + count; ++i) {
          const Coord& c = coords_[coordBase_[kGrid] + i];
          perimeter.Add(
              CGeoPoint(Uncentred(c.y, at.north), Uncentred(c.x, at.east), floats ? c.z : c.z + at.elev));
        }
      plane->SetPerimeter(perimeter);
      if (AtLeast(1, 6)) {
        plane->SetCutFillRatio(ratio);
        plane->SetExtraImportVolume(extra);
      }
      if (AtLeast(1, 9)) {
        plane->SetValid(stored & 0x02);
        plane->SetActive(stored & 0x01);
      }
      if (AtLeast(1, 13)) {
        plane->SetGridColor(gridColor);
        plane->SetPerimeterColor(perimeterColor);
      }
      std::uint16_t layer, flags;
      LayerAndFlags(geosurf_Plane, storedLayer, static_cast<std::uint16_t>(stored), layer, flags);
      if (f_.AddSurface(geosurf_Plane, plane.get(), layer, flags, time, id)) {
        plane.release();
        f_.m_surfaces.back()->SetSurfaceVisible((stored & 0x08) ? 1 : 0);
      }
    });
  }

  // Walks a block of one record per chunk, handing each record with its chunk's offset to `fn`.
  // A cancel before the block stops the reading.
  bool WalkWithOffsets(std::uint16_t type, std::size_t layout,
                       const std::function<void(std::int64_t, designfile::Decoder&)>& fn)
  {
    if (!Step())
      return false;
    if (offsets_[type] < 0)
      return true;
    std::int64_t at = offsets_[type];
    std::vector<std::uint8_t> record(layout);
    return designfile::WalkChunkChain(in_, at, type, headerLength_,
                                      [&](const qj3def_BlockHeader& c, const std::uint8_t* records) {
                                        for (std::uint16_t i = 0; i < c.count; ++i) {
                                          std::fill(record.begin(), record.end(), 0);
                                          std::memcpy(record.data(), records + std::size_t(i) * c.recordSize,
                                                      std::min<std::size_t>(c.recordSize, layout));
                                          designfile::Decoder d(record.data(), layout);
                                          fn(at, d);
                                        }
                                        at = c.next;
                                        return true;
                                      });
  }

  bool ReadAlignments()
  {
    bool damaged = false;
    const bool walked = WalkWithOffsets(kAlignments, 336, [&](std::int64_t chunk, designfile::Decoder& d) {
      std::uint8_t directory[qj3def_RoadDirectorySize];
      d.Raw(directory, sizeof directory);
      const CString name = d.Text16(33);
      d.Skip(64);
      const std::uint16_t storedFlags = d.U16();
      d.U16();
      const std::uint16_t storedLayer = d.U16();
      const std::uint64_t time = d.U64();
      const std::uint16_t id = d.U16();
      const CString description = d.Text16(65);
      auto road = std::make_unique<CGeoRoad>();
      const RoadRead read = ReadRoadChains(in_, directory, static_cast<std::uint64_t>(chunk),
                                           h_.prefix.majorVersion, h_.prefix.minorVersion, *road);
      if (read == RoadRead::Damaged)
        damaged = true;
      if (read != RoadRead::Read)
        return; // an alignment whose elements do not read is left out
      road->SetName(name);
      road->SetDescription(description);
      std::uint16_t layer, flags;
      LayerAndFlags(geosurf_Road, storedLayer, storedFlags, layer, flags);
      if (f_.AddSurface(geosurf_Road, road.get(), layer, flags, time, id))
        road.release();
    });
    return walked && !damaged;
  }

  bool ReadProfiles()
  {
    bool damaged = false;
    const bool walked = WalkWithOffsets(kProfiles, 336, [&](std::int64_t chunk, designfile::Decoder& d) {
      std::uint8_t directory[qj3def_RoadDirectorySize];
      d.Raw(directory, sizeof directory);
      CGeoRoad holder;
      const RoadRead read = ReadRoadChains(in_, directory, static_cast<std::uint64_t>(chunk),
                                           h_.prefix.majorVersion, h_.prefix.minorVersion, holder);
      damaged = damaged || read == RoadRead::Damaged;
      for (int i = 0; read == RoadRead::Read && i < holder.NumberTemplates(); ++i) {
        CGeoTemplate profile;
        if (holder.GetNthTemplate(i, &profile))
          f_.m_profiles.push_back(profile);
      }
    });
    return walked && !damaged;
  }

  // Grids: the cell index and data chains are read whole first and walked in step across the
  // grids. A cell position outside its grid, cells for a grid without rows, or more cells than
  // the chains hold mean a damaged file.
  bool ReadGrids()
  {
    std::vector<std::uint32_t> index;
    std::vector<std::uint8_t> data;
    if (!Raw(kCellIndex, 4, [&](designfile::Decoder& d) { index.push_back(d.U32()); }) ||
        !Raw(kCellData, GEOZGRID_RECORD_SIZE, [&](designfile::Decoder& d) {
          const std::size_t at = data.size();
          data.resize(at + GEOZGRID_RECORD_SIZE);
          d.Raw(data.data() + at, GEOZGRID_RECORD_SIZE);
        }))
      return false;
    std::uint64_t p = 0;
    bool damaged = false;
    const bool walked = Walk(kGridRecords, 866, false, [&](designfile::Decoder& d) {
      if (!damaged)
        damaged = !ReadGrid(d, index, data, p);
    });
    return walked && !damaged;
  }

  bool ReadGrid(designfile::Decoder& d, const std::vector<std::uint32_t>& index, const std::vector<std::uint8_t>& data,
                std::uint64_t& p)
  {
    auto grid = std::make_unique<CGeoZGrid>();
    grid->SetName(d.Text16(33));
    d.Skip(64);
    const std::uint16_t stored = d.U16();
    const double originEast = d.F64(), originNorth = d.F64(), interval = d.F64(), orientation = d.F64();
    const std::uint32_t cols = d.U32(), rows = d.U32();
    d.U16();
    const double a = d.F64(), offset = d.F64(), base = d.F64();
    const std::uint64_t created = d.U64();
    d.Skip(128);
    const std::uint16_t storedLayer = d.U16();
    const double colorInterval = d.F64();
    d.F64();
    const double firstTolerance = d.F64();
    std::uint32_t bands[CGeoZGrid::kBandColors];
    for (std::uint32_t& b : bands)
      b = d.U32();
    d.Skip(88);
    const std::uint16_t userByte = d.U16();
    d.Skip(4);
    double type7[4];
    for (double& v : type7)
      v = d.F64();
    const std::uint64_t time = d.U64();
    const std::uint16_t id = d.U16();
    const std::uint32_t cellCount = d.U32(), lastUpdate = d.U32();
    std::uint32_t lists[3][CGeoZGrid::kColorListSize];
    for (auto& list : lists)
      for (std::uint32_t& w : list)
        w = d.U32();
    d.Skip(16);
    const double scalarY = AtLeast(2, 16) ? d.F64() : (d.Skip(8), 1.0);
    grid->SetDescription(d.Text16(65));
    const double staggerX = AtLeast(2, 22) ? d.F64() : 0.0;
    for (double v : {originEast, originNorth, interval, orientation, scalarY, staggerX})
      if (!std::isfinite(v))
        return false;
    if (cols > 0x7FFFFFFFu || rows > 0x7FFFFFFFu ||
        !grid->SetGrid(originEast, originNorth, orientation, interval, static_cast<std::int32_t>(cols),
                       static_cast<std::int32_t>(rows), scalarY, staggerX))
      return false;
    const bool positions = AtLeast(2, 7);
    const std::uint64_t cells = positions ? cellCount : std::uint64_t(cols) * rows;
    const std::uint64_t gridCells = std::uint64_t(cols) * rows;
    for (std::uint64_t k = 0; k < cells; ++k, ++p) {
      if (p >= index.size() || (p + 1) * GEOZGRID_RECORD_SIZE > data.size())
        return false;
      if (index[p] == 0xFFFFFFFFu)
        continue;
      const std::uint64_t position = positions ? index[p] : k;
      if (position >= gridCells)
        return false;
      grid->SetData(static_cast<int>(position / rows), static_cast<int>(position % rows),
                    data.data() + p * GEOZGRID_RECORD_SIZE);
    }
    // Setting the cells stamped the grid's last update with the present; the file's times go back.
    const auto stamped = static_cast<std::uint32_t>((grid->LastCellUpdate() - grid->Created()) / 100u);
    grid->RestoreTimes(created, AtLeast(2, 10) ? lastUpdate : stamped);
    grid->SetBaseValue(base);
    grid->SetColorOffset(offset);
    grid->SetTolerances(firstTolerance, a);
    if (AtLeast(1, 19)) {
      grid->SetColorInterval(colorInterval);
      std::copy(std::begin(bands), std::end(bands), grid->BandColors());
      std::vector<std::uint32_t>* targets[3] = {&grid->PassColors(), &grid->PassDifferenceColors(),
                                                &grid->CutFillColors()};
      for (int l = 0; l < 3; ++l) {
        std::vector<std::uint32_t>& list = *targets[l];
        if (AtLeast(2, 12))
          list.assign(std::begin(lists[l]), std::end(lists[l]));
        else if (l == 0)
          list = {0xFFFFFFFFu, bands[3], bands[4], bands[5], bands[6]};
        else if (l == 1)
          list = {bands[7], bands[8], bands[9], bands[10]};
        else
          list.clear();
        list.resize(CGeoZGrid::kColorListSize, 0xFFFFFFFFu);
      }
    }
    if (h_.prefix.majorVersion >= 2 && h_.prefix.minorVersion != 0) {
      grid->UserByte() = static_cast<std::uint8_t>(userByte);
      for (int i = 0; i < 4; ++i)
        grid->SetType7Value(i, type7[i]);
    }
    static constexpr std::pair<std::uint16_t, geogrid_GridType> kTypes[] = {
        {0x01, geogrid_MultiColorDifferences}, {0x02, geogrid_TriColorDifferences}, {0x04, geogrid_NumberOfPasses},
        {0x08, geogrid_PreviousPassHeightDiff}, {0x10, geogrid_DozerProductivity}, {0x20, geogrid_MultiColorElevations}};
    for (const auto& [bit, type] : kTypes)
      if (stored & bit)
        grid->SetType(type);
    std::uint16_t layer, flags;
    LayerAndFlags(geosurf_Grid, storedLayer, stored, layer, flags);
    if (f_.AddSurface(geosurf_Grid, grid.get(), layer, flags, time, id))
      grid.release();
    return true;
  }

  // Files before 2.06 keep positions in the current-surface values: they become the ids of the
  // surfaces at those positions.
  void CurrentIdsFromPositions()
  {
    if (AtLeast(2, 6))
      return;
    const std::pair<int, std::uint16_t*> kinds[] = {{geosurf_TIN, &f_.m_currentTinId},
                                                    {geosurf_Road, &f_.m_currentAlignmentId},
                                                    {geosurf_Plane, &f_.m_currentPlaneId},
                                                    {geosurf_Grid, &f_.m_currentGridId}};
    for (const auto& [kind, value] : kinds) {
      const std::uint16_t entry = f_.ChildSurfaceIndex(kind, *value);
      if (entry != qjfile_None16)
        *value = f_.m_surfaces[entry]->Id();
    }
    if (f_.m_currentSurfaceId < f_.m_surfaces.size())
      f_.m_currentSurfaceId = f_.m_surfaces[f_.m_currentSurfaceId]->Id();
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
  bool listedInOrder_ = true;
  std::uint16_t lastLayer_ = 0;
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
  // The reader walks many chains of small chunks: it reads the file in large blocks.
  designfile::BufferedSource in(file.Source());
  return ReadFrom(in, path, error, progress);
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
  // The reset keeps the comment, and a file holds one only when it has one: a file without it
  // must not keep the comment read before.
  m_comment.Empty();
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
  m_transformation.SetUseProjection(0);
  m_transformation.ResetGeoid(0);
  m_transformation.SetDefaultScaleAndRotation(header.scale, header.rotation);
  m_transformation.SetDefaultGridGroundValues(header.gridGroundScale, header.gridGroundElevation);
  // The projection with its second text (written from 2.4 on) and the geoid, as the writer put
  // them: without them a reopened project, and every undo step read back, lost its projection.
  const CString projection = designfile::TextOf(header.projection, 64);
  if (!projection.IsEmpty()) {
    const bool second = header.prefix.majorVersion > 2 || (header.prefix.majorVersion == 2 && header.prefix.minorVersion >= 4);
    m_transformation.SetProjection(projection, second ? designfile::TextOf(header.projection2, 64) : CString());
  }
  m_transformation.SetUseProjection((header.prefix.flags & 0x400) ? 1 : 0);
  const CString geoid = designfile::TextOf(header.geoid, 64);
  if (!geoid.IsEmpty())
    m_transformation.SetGeoidFile(geoid, (header.prefix.flags & 0x800) ? 1 : 0);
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
  bool listed = false;
  try {
    qjfile_format::Reader reader(*this, in, header, progress);
    if (!reader.CheckBlocks())
      return failReset(qjfile_ReadError);
    if (progress)
      progress->StepIt();
    if (!reader.LoadTables() || !reader.ReadModel())
      return failReset(reader.Cancelled() ? qjfile_Cancelled : qjfile_ReadError);
    listed = reader.PointsListed();
  } catch (const std::bad_alloc&) {
    return failReset(qjfile_OutOfMemory);
  }
  if (progress && progress->IsOperationCancelled()) {
    Reset();
    return fail(qjfile_Cancelled);
  }
  // The layers' polyline length totals and the polyline index are made on their first use.
  m_lengthsPending.store(true, std::memory_order_release);
  for (std::uint16_t l = 0; l < m_layers.size(); ++l)
    RebuildLayerDerived(l);
  // Region vertices are not added to their layer's polyline extents: the extents place the layer's
  // centre, and a project read back must store its linework exactly as it was built.
  if (!listed)
    RebuildSortedPointList(1);
  m_plineIndex->Defer();
  if (progress)
    progress->SetProgress(100);
  m_modified = 0;
  return 1;
}

int CQJ3File::Write(const wchar_t* path, qjfile_Error* error)
{
  const designfile::WriteOutcome outcome = designfile::WriteThroughTemporary(path, [&](designfile::ByteSink& sink) {
    auto writer = std::make_unique<qjfile_format::Writer>(*this);
    Lock lock(*this);
    return writer->Run(sink);
  });
  switch (outcome) {
  case designfile::WriteOutcome::Written:
    m_filePath = path;
    m_modified = 0;
    return 1;
  case designfile::WriteOutcome::CreateFailed:
    if (error)
      *error = qjfile_CreateError;
    return 0;
  case designfile::WriteOutcome::OutOfMemory:
    if (error)
      *error = qjfile_OutOfMemory;
    return 0;
  case designfile::WriteOutcome::WriteFailed:
    break; // the earlier file stays as it was
  }
  return 0;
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
