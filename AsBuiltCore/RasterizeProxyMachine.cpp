/*
 * Rasterises what a machine covered between two updates. The constructor looks up the offsets of
 * the cell components and binds the instantiation of Run that suits the layout. Run pairs the
 * shapes of the current update with those of the previous one, converts their points to cell
 * coordinates and passes the swept polygons to the scan conversion. The scan calls
 * MachineCellUpdate for each covered cell, and that tests and writes the cell according to a
 * CellUpdateState which Run refills for every pair. A pair of updates that cannot be joined, or
 * that lacks vertices, leaves the raster and the target untouched.
 */
#include "AsBuiltCore/RasterizeProxyMachine.h"

#include "AsBuiltCore/CellValue.h"
#include "AsBuiltCore/ClipRect.h"
#include "AsBuiltCore/IntermediateUpdate.h"
#include "AsBuiltCore/Rasterize.h"
#include "AsBuiltCore/StreamIo.h"

#include <bit>
#include <cmath>
#include <stdexcept>

namespace asbuilt_core {

namespace {

using Member = RasterizeProxyMachine::Member;
using Component = RasterizeProxyMachine::Component;
// Marks an attribute without a measurement; such a value leaves the cell's stored one in place.
constexpr std::uint16_t kNoValue = 0xFFFF;

struct ComponentSpec {
  std::uint32_t fourcc;
  std::uint32_t type;
};

// Indexed by Component, as are the offsets, so the rows must keep the order of that enumeration.
// An element of the right FourCC but another type counts as absent.
constexpr ComponentSpec kComponents[RasterizeProxyMachine::kComponentCount] = {
    {FourCC("hght"), kReal32}, {FourCC("tcut"), kReal32}, {FourCC("tfil"), kReal32},
    {FourCC("time"), kUInt32}, {FourCC("pass"), kUInt16}, {FourCC("dsty"), kUInt16},
    {FourCC("temp"), kUInt16}, {FourCC("vibf"), kUInt16}, {FourCC("viba"), kUInt16},
    {FourCC("spdm"), kUInt16}, {FourCC("flag"), kUInt16}, {FourCC("alph"), kUInt8}};

// What the cell update needs to know about the current shape and update. Run changes it between
// shapes while the update object keeps a reference to it.
struct CellUpdateState {
  const std::int32_t* offsets;
  bool lowerOnly = false, raiseOnly = false, existingOnly = false;
  bool countPass = false, writeHeight = false, writeAttributes = false;
  std::uint16_t density = 0, temperature = 0;
  std::uint32_t timeSeconds = 0;
  std::uint16_t vibrationFrequency = 0, vibrationAmplitude = 0, flags = 0, speed = 0;
};

// Writes one covered cell. The parameter M fixes at compile time which components are handled, so
// the specialised members skip the offset checks that the generic one makes per cell.
template <Member M> class MachineCellUpdate : public CellUpdate {
public:
  explicit MachineCellUpdate(const CellUpdateState& state) : m_state(state) {}

  bool Update(unsigned char* cell, float z) override
  {
    const CellUpdateState& s = m_state;
    const std::int32_t* at = s.offsets;
    // Height rules need a stored height, which one member never has and the generic one may lack.
    const bool tests = M != RasterizeProxyMachine::kPassDensityTemperature &&
                       (M != RasterizeProxyMachine::kGeneric || at[RasterizeProxyMachine::kHeight] >= 0);
    bool hasHeight = false;
    float old = 0;
    if (tests) {
      const std::uint32_t bits = LoadValue<std::uint32_t>(cell + at[RasterizeProxyMachine::kHeight]);
      hasHeight = bits != kNoHeightBits;
      old = std::bit_cast<float>(bits);
      // An empty cell is refused only under existingOnly. With a stored height of 10.0 under
      // lowerOnly, 10.0 is refused and 9.9 accepted. A refused cell returns before anything is
      // written, so its pass count does not rise either.
      if (!hasHeight ? s.existingOnly : (s.lowerOnly && z >= old) || (s.raiseOnly && z <= old))
        return false;
    }
    constexpr bool full = M == RasterizeProxyMachine::kFull;
    constexpr bool generic = M == RasterizeProxyMachine::kGeneric;
    constexpr bool height = M != RasterizeProxyMachine::kPassDensityTemperature;
    constexpr bool pass = M != RasterizeProxyMachine::kHeightOnly;
    constexpr bool attributes = full || generic || M == RasterizeProxyMachine::kPassDensityTemperature ||
                                M == RasterizeProxyMachine::kHeightPassDensityTemperatureAlpha;
    constexpr bool alpha = full || generic || M == RasterizeProxyMachine::kHeightPassAlpha ||
                           M == RasterizeProxyMachine::kHeightPassDensityTemperatureAlpha;
    // Outside the generic member the choice made in the constructor already guarantees the
    // offsets.
    const auto present = [&](Component c) { return !generic || at[c] >= 0; };

    if (height && s.writeHeight && present(RasterizeProxyMachine::kHeight)) {
      // Must run before the new height replaces the old one. Going from 10.5 to 10.25 adds 0.25 to
      // the cut sum and nothing to the fill sum; a cell's first height adds to neither.
      if (generic && hasHeight) {
        if (old > z && at[RasterizeProxyMachine::kCut] >= 0)
          Add(cell + at[RasterizeProxyMachine::kCut], old - z);
        if (z > old && at[RasterizeProxyMachine::kFill] >= 0)
          Add(cell + at[RasterizeProxyMachine::kFill], z - old);
      }
      StoreValue<float>(cell + at[RasterizeProxyMachine::kHeight], z);
    }
    if (pass && s.countPass && present(RasterizeProxyMachine::kPass)) {
      unsigned char* count = cell + at[RasterizeProxyMachine::kPass];
      StoreValue<std::uint16_t>(count, std::uint16_t(LoadValue<std::uint16_t>(count) + 1));
    }
    if (attributes && s.writeAttributes) {
      Attribute(cell, RasterizeProxyMachine::kDensity, s.density, present);
      Attribute(cell, RasterizeProxyMachine::kTemperature, s.temperature, present);
      if (full) {
        Attribute(cell, RasterizeProxyMachine::kVibrationFrequency, s.vibrationFrequency, present);
        Attribute(cell, RasterizeProxyMachine::kVibrationAmplitude, s.vibrationAmplitude, present);
      }
    }
    if (full) {
      StoreValue<std::uint32_t>(cell + at[RasterizeProxyMachine::kTime], s.timeSeconds);
      StoreValue<std::uint16_t>(cell + at[RasterizeProxyMachine::kFlag], s.flags);
      StoreValue<std::uint16_t>(cell + at[RasterizeProxyMachine::kSpeed], s.speed);
    }
    // Set on every accepted update, even when the shape leaves height, count and attributes alone.
    if (alpha && present(RasterizeProxyMachine::kAlpha))
      StoreValue<std::uint8_t>(cell + at[RasterizeProxyMachine::kAlpha], 255);
    return true;
  }

private:
  static void Add(unsigned char* sum, float amount)
  {
    StoreValue<float>(sum, LoadValue<float>(sum) + amount);
  }

  template <typename Present>
  void Attribute(unsigned char* cell, Component component, std::uint16_t value, Present present) const
  {
    if (value != kNoValue && present(component))
      StoreValue<std::uint16_t>(cell + m_state.offsets[component], value);
  }

  const CellUpdateState& m_state;
};

// The partner of the current shape with this key and occurrence in the previous update, and its
// first vertex.
bool FindPartner(const std::vector<std::uint16_t>& previousCodes, std::uint32_t key, std::uint32_t occurrence,
                 std::size_t& first)
{
  first = 0;
  std::uint32_t seen = 0;
  for (std::uint16_t code : previousCodes) {
    if ((code & 0xF) == key) {
      if (seen == occurrence)
        return true;
      ++seen;
    }
    first += ShapeVertexCount(code);
  }
  return false;
}

// Every paired shape finds its vertices in both updates. A pair that would read past either
// vertex list is refused whole (an invalid shape type is left for the pass itself to report).
bool VerticesSuffice(const IntermediateUpdateMachine& previous, const IntermediateUpdateMachine& current)
{
  // Follows the same walk as Run, advancing the counter for unpaired shapes too, so the ranges
  // checked are the ones Run will index. An invalid type ends the check early with true, and Run
  // then throws on reaching it.
  try {
    std::uint32_t counters[16] = {};
    std::size_t last = 0;
    for (std::uint16_t code : current.shapeCodes) {
      const std::uint32_t key = code & 0xF;
      std::size_t first = 0;
      const bool paired = FindPartner(previous.shapeCodes, key, counters[key]++, first);
      const std::uint32_t count = ShapeVertexCount(code);
      if (paired && (first + count > previous.points.size() || last + count > current.points.size()))
        return false;
      last += count;
    }
  } catch (const std::exception&) {
  }
  return true;
}

// A point with x and y in cells from the window's origin and its height unscaled.
struct LocalPoint {
  float xy[2];
  float z;
};

} // namespace

// The low two bits of a code are the shape type; types 2 and 3 have no vertex count and throw.
std::uint32_t ShapeVertexCount(std::uint16_t code)
{
  switch (code & 3) {
  case 0:
    return 2;
  case 1:
    return 4;
  default:
    throw std::runtime_error("Shape::GetVertexCount() - Invalid shape type");
  }
}

RasterizeProxyMachine::RasterizeProxyMachine(RasterizeTarget* target, double originX, double originY,
                                             double cellSize,
                                             const InterleavedCellDescription& cellDescription,
                                             unsigned char* cells, std::int32_t rowStride,
                                             std::uint32_t width, std::uint32_t height)
    : RasterizeProxyWindow(target, originX, originY, cellSize, cellDescription, cells, rowStride, width,
                           height)
{
  for (int c = 0; c < kComponentCount; ++c)
    offsets[c] = FindOffset(kComponents[c].fourcc, kComponents[c].type);
  const auto has = [&](std::initializer_list<Component> components) {
    for (Component c : components)
      if (offsets[c] < 0)
        return false;
    return true;
  };
  const auto lacks = [&](std::initializer_list<Component> components) {
    for (Component c : components)
      if (offsets[c] >= 0)
        return false;
    return true;
  };
  // Has to be tested first: a full layout without cut and fill also meets the conditions of
  // kHeightPassDensityTemperatureAlpha, which would leave time, flags, speed and vibration
  // unwritten. Mixtures that fit no case, such as height and density alone, take the generic
  // member.
  if (has({kVibrationFrequency, kVibrationAmplitude, kFlag, kSpeed, kHeight, kTime, kPass, kDensity,
           kTemperature, kAlpha}))
    m_member = kFull;
  else if (has({kHeight}) && lacks({kCut, kFill, kPass, kDensity, kTemperature, kAlpha}))
    m_member = kHeightOnly;
  else if (has({kHeight, kPass}) && lacks({kCut, kFill, kDensity, kTemperature, kAlpha}))
    m_member = kHeightPass;
  else if (has({kHeight, kPass, kAlpha}) && lacks({kCut, kFill, kDensity, kTemperature}))
    m_member = kHeightPassAlpha;
  else if (lacks({kHeight, kCut, kFill, kAlpha}) && has({kPass, kDensity, kTemperature}))
    m_member = kPassDensityTemperature;
  else if (has({kHeight, kPass, kDensity, kTemperature, kAlpha}) && lacks({kCut, kFill}))
    m_member = kHeightPassDensityTemperatureAlpha;
  else
    m_member = kGeneric;
  // The lambdas capture this, which stays valid because proxies can be neither copied nor moved.
  switch (m_member) {
  case kFull:
    rasterize = [this](auto* p, auto* c) { Run<kFull>(p, c); };
    break;
  case kHeightOnly:
    rasterize = [this](auto* p, auto* c) { Run<kHeightOnly>(p, c); };
    break;
  case kHeightPass:
    rasterize = [this](auto* p, auto* c) { Run<kHeightPass>(p, c); };
    break;
  case kHeightPassAlpha:
    rasterize = [this](auto* p, auto* c) { Run<kHeightPassAlpha>(p, c); };
    break;
  case kPassDensityTemperature:
    rasterize = [this](auto* p, auto* c) { Run<kPassDensityTemperature>(p, c); };
    break;
  case kHeightPassDensityTemperatureAlpha:
    rasterize = [this](auto* p, auto* c) { Run<kHeightPassDensityTemperatureAlpha>(p, c); };
    break;
  case kGeneric:
    rasterize = [this](auto* p, auto* c) { Run<kGeneric>(p, c); };
    break;
  }
}

// Draws one pair of updates. The member M must be the one chosen for this layout, since the
// specialised cell updates use their offsets unchecked.
template <Member M>
void RasterizeProxyMachine::Run(const IntermediateUpdate* previousUpdate,
                                const IntermediateUpdate* currentUpdate) const
{
  const auto* previous = dynamic_cast<const IntermediateUpdateMachine*>(previousUpdate);
  const auto* current = dynamic_cast<const IntermediateUpdateMachine*>(currentUpdate);
  // A null update fails the cast as well and ends here.
  if (!previous || !current)
    throw std::invalid_argument("the machine rasteriser takes machine updates");
  // Checked before BeginUpdate, so a refused pair never reaches the target.
  if (!IntermediateUpdateMachine::CanJoin(*previous, *current) || !VerticesSuffice(*previous, *current))
    return;
  target->BeginUpdate(previousUpdate, currentUpdate);

  CellUpdateState state;
  state.offsets = offsets;
  state.density = current->density;
  state.temperature = current->temperature;
  if (M == kFull) {
    state.timeSeconds = std::uint32_t(current->timeMs / 1000);
    // Keeps bits 2 and 3 of the flags only.
    state.flags = std::uint16_t(current->flags & 0x000C);
    state.vibrationFrequency = current->vibrationFrequency;
    state.vibrationAmplitude = current->vibrationAmplitude;
  }
  // Holds a reference to state, so the per-shape settings below take effect without a new object.
  MachineCellUpdate<M> update(state);
  ClipRect clip(width, height);
  const RasterView view{cells, std::int32_t(cellDescription.stride), rowStride, width, height};
  const auto local = [&](const IntermediateUpdateMachine::Point& point) {
    // The origin is subtracted in double precision and the result narrowed afterwards. Near 500000
    // a float can only step by about 0.03, which would blur positions if the coordinates were
    // narrowed first.
    return LocalPoint{{float(float(point.x - originX) * inverseCellSize),
                       float(float(point.y - originY) * inverseCellSize)},
                      float(point.z)};
  };

  std::uint32_t counters[16] = {};
  std::size_t last = 0;
  for (std::uint16_t code : current->shapeCodes) {
    const std::uint32_t key = code & 0xF;
    std::size_t first = 0;
    // The counter advances whether or not a partner is found, so the third shape of a key always
    // looks for the third one in the previous update.
    const bool paired = FindPartner(previous->shapeCodes, key, counters[key]++, first);
    if (paired) {
      // Bits 7, 8 and 9 restrict which cells accept a height.
      state.lowerOnly = code >> 7 & 1;
      state.raiseOnly = code >> 8 & 1;
      state.existingOnly = code >> 9 & 1;
      const std::uint32_t type = code & 3;
      if (type == 0) {
        // Bits 5 and 6 switch the pass count and the height off, while bit 4 switches attributes
        // on. Code 0x90 therefore counts a pass, writes height and attributes, and only lowers.
        state.countPass = !(code >> 5 & 1);
        state.writeHeight = !(code >> 6 & 1);
        state.writeAttributes = code >> 4 & 1;
        const auto &A0 = previous->points[first], &A1 = previous->points[first + 1];
        const auto &B0 = current->points[last], &B1 = current->points[last + 1];
        if (M == kFull) {
          // Differences of endpoint sums, so the distance is twice the movement of the segment's
          // midpoint; the 0.5 below undoes that. The speed is in thousandths of a coordinate unit
          // per second: a midpoint moving 0.5 in 250 ms gives 2000.
          const double dx = (A0.x + A1.x) - (B0.x + B1.x), dy = (A0.y + A1.y) - (B0.y + B1.y),
                       dz = (A0.z + A1.z) - (B0.z + B1.z);
          const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
          const double elapsed = double(std::uint64_t(current->timeMs - previous->timeMs));
          const double speed = elapsed == 0 ? 0.0 : std::trunc(distance * 0.5 * 1000000.0 / elapsed);
          // The remainder brings the value into 32-bit range, without which the conversion from
          // double would be undefined; the low 16 bits are kept.
          state.speed = std::uint16_t(std::uint32_t(std::fmod(speed, 4294967296.0)));
        }
        const LocalPoint a0 = local(A0), a1 = local(A1), b0 = local(B0), b1 = local(B1);
        const float dxA = a1.xy[0] - a0.xy[0], dyA = a1.xy[1] - a0.xy[1];
        // The area between the previous and the current segment is cut into strips along the
        // segment. Their number comes from the previous segment: 24 cells long gives 3 strips.
        const int strips = SubdivisionCount(std::sqrt(dxA * dxA + dyA * dyA));
        const float s = 1.0f / float(strips);
        const float da[2] = {dxA * s, dyA * s};
        const float db[2] = {(b1.xy[0] - b0.xy[0]) * s, (b1.xy[1] - b0.xy[1]) * s};
        const float dha = (a1.z - a0.z) * s, dhb = (b1.z - b0.z) * s;
        float a[2] = {a0.xy[0], a0.xy[1]}, b[2] = {b0.xy[0], b0.xy[1]}, ha = a0.z, hb = b0.z;
        for (int strip = 0; strip < strips; ++strip) {
          const float a2[2] = {a[0] + da[0], a[1] + da[1]}, b2[2] = {b[0] + db[0], b[1] + db[1]};
          const float ha2 = ha + dha, hb2 = hb + dhb;
          // Runs round the strip, out along the previous-to-current side and back along the next
          // one; the heights must follow the same order.
          const float polygon[4][2] = {{a[0], a[1]}, {b[0], b[1]}, {b2[0], b2[1]}, {a2[0], a2[1]}};
          const float heights[4] = {ha, hb, hb2, ha2};
          RasterizePolygon(polygon, heights, view, clip, *target, update);
          // The next strip starts from the very corners this one ended on, which leaves no seam
          // between them.
          a[0] = a2[0], a[1] = a2[1], b[0] = b2[0], b[1] = b2[1];
          ha = ha2, hb = hb2;
        }
      } else if (type == 1) {
        // A four-point shape only writes heights. Its bands can overlap each other and the
        // footprint, so a cell may be updated several times for one shape.
        state.countPass = false;
        state.writeHeight = true;
        state.writeAttributes = false;
        LocalPoint p[4], c[4];
        for (int i = 0; i < 4; ++i) {
          p[i] = local(previous->points[first + i]);
          c[i] = local(current->points[last + i]);
        }
        // Each band joins one side of the previous footprint to the same side of the current one,
        // covering the ground the sides swept.
        const LocalPoint* bands[4][4] = {{&p[0], &p[1], &c[1], &c[0]},
                                         {&p[3], &p[2], &c[2], &c[3]},
                                         {&p[0], &c[0], &c[3], &p[3]},
                                         {&p[1], &c[1], &c[2], &p[2]}};
        for (const auto& band : bands) {
          float corners[4][2], heights[4];
          for (int i = 0; i < 4; ++i) {
            corners[i][0] = band[i]->xy[0];
            corners[i][1] = band[i]->xy[1];
            heights[i] = band[i]->z;
          }
          RasterizeQuadSubdivided(corners, heights, view, clip, *target, update);
        }
        float footprint[4][2], heights[4];
        for (int i = 0; i < 4; ++i) {
          footprint[i][0] = c[i].xy[0];
          footprint[i][1] = c[i].xy[1];
          heights[i] = c[i].z;
        }
        // Drawn after the bands, so where no raise or lower rule intervenes, cells under the
        // current footprint end with its heights.
        RasterizeQuad(footprint, heights, view, clip, *target, update);
      } else {
        throw std::runtime_error("bad shape");
      }
    }
    // Also advances past unpaired shapes, whose vertices still occupy their place in the list.
    last += ShapeVertexCount(code);
  }
  target->EndUpdate(cells, rowStride, std::int32_t(cellDescription.stride));
}

} // namespace asbuilt_core
