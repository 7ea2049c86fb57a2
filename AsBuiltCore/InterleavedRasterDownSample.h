// Downsampling kernels: 2 x 2 cells of one level reduced to one cell of the next coarser level,
// each component in the way that suits its quantity.
#pragma once

#include <cstdint>
#include <vector>

namespace asbuilt_core {

class InterleavedRasterDownSample {
public:
  class Sampler {
  public:
    virtual ~Sampler() = default;
    // Writes ceil(count / 2) destination values from the source row pair; source and destination
    // have the same cell stride. An odd count pairs the last source column with itself.
    virtual void Sample(unsigned char* destination, const unsigned char* row0, const unsigned char* row1,
                        std::uint32_t stride, std::uint32_t count) const = 0;
  };
  struct Entry {
    const Sampler* sampler;
    std::uint32_t fourcc;
    std::uint32_t type;
    std::uint32_t count;
  };
  using Registry = std::vector<Entry>;
};

namespace downsample {

// Mean of the valid heights (single precision); no height when none is valid.
class SamplerHeightReal32 : public InterleavedRasterDownSample::Sampler {
public:
  void Sample(unsigned char*, const unsigned char*, const unsigned char*, std::uint32_t,
              std::uint32_t) const override;
};
// (((a + b) + c) + d) x 0.25.
class SamplerAvgReal32 : public InterleavedRasterDownSample::Sampler {
public:
  void Sample(unsigned char*, const unsigned char*, const unsigned char*, std::uint32_t,
              std::uint32_t) const override;
};
// Mean of the non-zero values, truncating.
class SamplerUInt16 : public InterleavedRasterDownSample::Sampler {
public:
  void Sample(unsigned char*, const unsigned char*, const unsigned char*, std::uint32_t,
              std::uint32_t) const override;
};
// Smallest non-zero value.
class SamplerPassCountUInt16 : public InterleavedRasterDownSample::Sampler {
public:
  void Sample(unsigned char*, const unsigned char*, const unsigned char*, std::uint32_t,
              std::uint32_t) const override;
};
// The top-left value.
class SamplerFlagsUInt16 : public InterleavedRasterDownSample::Sampler {
public:
  void Sample(unsigned char*, const unsigned char*, const unsigned char*, std::uint32_t,
              std::uint32_t) const override;
};
// The latest (largest) time.
class SamplerTimeUInt32 : public InterleavedRasterDownSample::Sampler {
public:
  void Sample(unsigned char*, const unsigned char*, const unsigned char*, std::uint32_t,
              std::uint32_t) const override;
};
// (a + b + c + d) >> 2.
class SamplerAlphaUInt8 : public InterleavedRasterDownSample::Sampler {
public:
  void Sample(unsigned char*, const unsigned char*, const unsigned char*, std::uint32_t,
              std::uint32_t) const override;
};

} // namespace downsample

InterleavedRasterDownSample::Registry& SamplerRegistry();
void RegisterSamplers(InterleavedRasterDownSample::Registry& registry);

} // namespace asbuilt_core
