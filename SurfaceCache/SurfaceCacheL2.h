// The level-2 tile store of the surface cache: surfaces and their tiles kept across runs, tiles
// compressed by the codec each surface names, least recently used tiles evicted on request, and a
// block of the owner's meta data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Poco {
class BinaryReader;
class BinaryWriter;
} // namespace Poco

namespace surface_cache {

struct SurfaceInfo;

class SurfaceCacheL2 {
public:
  // A tile codec, registered once at start-up under its FourCC; the store never owns it.
  class Codec {
  public:
    virtual ~Codec() = default;
    virtual std::uint32_t GetFourCC() const = 0;
    // Replaces output by the coded bytes; may throw a runtime error.
    virtual bool Encode(const unsigned char* source, std::size_t length,
                        std::unique_ptr<unsigned char[]>& output, std::size_t& outputLength) = 0;
    // Fills exactly destinationLength bytes; may throw a runtime error.
    virtual bool Decode(const unsigned char* source, std::size_t length, unsigned char* destination,
                        std::size_t destinationLength) = 0;
  };

  // The owner's callbacks.
  class Notify {
  public:
    // A tile the store lost or could not read.
    virtual void TileChanged(std::int32_t surfaceId, std::int32_t x, std::int32_t y) = 0;
    // The running total of stored tile bytes, after every write.
    virtual void SetSequence(std::int64_t value) = 0;
    // The owner's own part of the meta data block.
    virtual bool ReadUserMetaData(Poco::BinaryReader& reader) = 0;
    virtual bool WriteUserMetaData(Poco::BinaryWriter& writer) = 0;

  protected:
    ~Notify() = default;
  };

  virtual ~SurfaceCacheL2() = default;
  // path is without extension.
  virtual bool Create(const std::string& path, std::int32_t createParameter) = 0;
  virtual bool Open(const std::string& path) = 0;
  virtual bool Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual std::int32_t GetCreateParameter() const = 0;
  virtual bool GetSurfaces(std::vector<SurfaceInfo*>& surfaces) = 0;
  virtual bool CreateSurface(const SurfaceInfo& info) = 0;
  virtual bool DeleteSurface(std::int32_t surfaceId) = 0;
  virtual bool ReadTile(std::int32_t surfaceId, std::int32_t x, std::int32_t y, unsigned char* buffer,
                        std::int32_t size) = 0;
  virtual bool WriteTile(std::int32_t surfaceId, std::int32_t x, std::int32_t y, const unsigned char* data,
                         std::int32_t size) = 0;
  virtual bool EvictLRU(std::int64_t limit) = 0;
  virtual bool Commit() = 0;
  virtual void SetOption(std::int32_t) {}

  // The process-wide list of tile codecs, filled at start-up.
  static std::vector<Codec*>& RegisteredCodecs();
};

// One cached surface.
struct SurfaceInfo {
  std::int32_t surface_id = -1;
  std::string name;
  std::int32_t level = 0;
  // Cells along a tile edge.
  std::int32_t tileEdgeSize = 0;
  std::int32_t bytesPerElem = 0;
  // The value of a cell never written, bytesPerElem bytes.
  std::vector<unsigned char> defaultElem;
  // The tile codec, 0 for none.
  std::uint32_t codecFourCC = 0;
  SurfaceCacheL2::Codec* codec = nullptr;
};

} // namespace surface_cache
