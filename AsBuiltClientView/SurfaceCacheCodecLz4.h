// Tile codecs of the surface cache's second level. "SLZ4" compresses a tile's bytes in 4096-byte
// blocks with one LZ4 stream, so a block may refer back into earlier blocks of the same tile;
// "SLZF" first turns a tile of 32-bit reals into a compact byte stream, each value coded against a
// prediction from the values before it, and compresses that with "SLZ4".
//
// Blob: 4 bytes (SLZF: the length of its intermediate stream), block count n (uint16), n
// uncompressed block lengths (uint16), the compressed blocks; integers little-endian.
#pragma once

#include "SurfaceCache/SurfaceCacheL2.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace asbuilt_client_view {

class SurfaceCacheCodecLz4 : public surface_cache::SurfaceCacheL2::Codec {
public:
  static constexpr std::uint32_t kFourCC = 0x534C5A34; // 'SLZ4'
  static constexpr std::size_t kHeaderBytes = 6;
  // The block count is a 16-bit field.
  static constexpr std::size_t kMaxBlocks = 65535;

  SurfaceCacheCodecLz4(std::uint32_t fourcc, std::uint32_t blockSize);

  std::uint32_t GetFourCC() const override { return m_fourcc; }
  // Throws std::runtime_error "Compression failed!" when LZ4 fails or the source needs more
  // blocks than the count can hold.
  bool Encode(const unsigned char* source, std::size_t sourceBytes, std::unique_ptr<unsigned char[]>& encoded,
              std::size_t& encodedBytes) override;
  // Fills exactly destinationBytes; throws std::runtime_error "Decompression failed!" for a blob
  // that does not restore exactly that many bytes. Never reads or writes outside the buffers.
  bool Decode(const unsigned char* encoded, std::size_t encodedBytes, unsigned char* destination,
              std::size_t destinationBytes) override;

protected:
  std::uint32_t BlockSize() const { return m_blockSize; }

private:
  std::uint32_t m_fourcc;
  std::uint32_t m_blockSize;
};

// The predictive codec for tiles of Components values of type T per cell; defined for
// <float, 1>.
template <typename T, int Components> class SurfaceCacheCodecLz4Real : public SurfaceCacheCodecLz4 {
public:
  static constexpr std::uint32_t kFourCC = 0x534C5A46; // 'SLZF'

  using SurfaceCacheCodecLz4::SurfaceCacheCodecLz4;

  bool Encode(const unsigned char* source, std::size_t sourceBytes, std::unique_ptr<unsigned char[]>& encoded,
              std::size_t& encodedBytes) override;
  // Also throws the stream exception when the intermediate stream ends early, "bad control code"
  // for a damaged value, and "Decompression failed!" for an intermediate length that no tile of
  // destinationBytes can have.
  bool Decode(const unsigned char* encoded, std::size_t encodedBytes, unsigned char* destination,
              std::size_t destinationBytes) override;
};

extern template class SurfaceCacheCodecLz4Real<float, 1>;

} // namespace asbuilt_client_view
