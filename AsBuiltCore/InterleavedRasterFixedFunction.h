// Fixed merge functions: two source rasters combined into a destination under a cell mask (one
// bit per cell, the first cell of each group of eight in the most significant bit; only whole
// groups of eight cells are processed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace asbuilt_core {

class InterleavedRasterFixedFunction {
public:
  class FixedFn {
  public:
    virtual ~FixedFn() = default;
    virtual void Apply(const unsigned char* source0, const unsigned char* source1, const unsigned char* mask,
                       unsigned char* destination, std::uint32_t count, std::uint32_t stride) const = 0;
  };
  struct Entry {
    const FixedFn* function;
    std::uint32_t type;
    std::uint32_t reserved;
    const char* expression;
  };
  using Registry = std::vector<Entry>;
};

// "src1": destination = source 1.
template <typename T, int Type> class Src1 : public InterleavedRasterFixedFunction::FixedFn {
public:
  void Apply(const unsigned char*, const unsigned char*, const unsigned char*, unsigned char*, std::uint32_t,
             std::uint32_t) const override;
};
// "++dst": destination + 1, wrapping.
template <typename T, int Type> class IncDest : public InterleavedRasterFixedFunction::FixedFn {
public:
  void Apply(const unsigned char*, const unsigned char*, const unsigned char*, unsigned char*, std::uint32_t,
             std::uint32_t) const override;
};
// "dst+(src1-src0)": an empty destination (no height) takes the difference itself.
template <typename T, int Type> class AccDiff : public InterleavedRasterFixedFunction::FixedFn {
public:
  void Apply(const unsigned char*, const unsigned char*, const unsigned char*, unsigned char*, std::uint32_t,
             std::uint32_t) const override;
};

InterleavedRasterFixedFunction::Registry& FixedFunctionRegistry();
void RegisterFixedFunctions(InterleavedRasterFixedFunction::Registry& registry);

// Statistics of a change: totals of height decrease and increase and of cells whose pass count
// changed.
class InterleavedRasterStatistics {
public:
  struct Record {
    std::uint32_t first = 0;
    float decrease = 0;
    float increase = 0;
    float passChanges = 0;
  };
  class Sampler {
  public:
    virtual ~Sampler() = default;
    virtual void Sample(const unsigned char* first, const unsigned char* second, const void* unused,
                        std::uint32_t stride, std::uint32_t count, Record& record) const = 0;
  };
  struct Entry {
    const Sampler* sampler;
    std::uint32_t type;
    std::uint32_t fourcc;
  };
  using Registry = std::vector<Entry>;
};

class SampleHeightReal32 : public InterleavedRasterStatistics::Sampler {
public:
  void Sample(const unsigned char*, const unsigned char*, const void*, std::uint32_t, std::uint32_t,
              InterleavedRasterStatistics::Record&) const override;
};
class SamplePassCountUInt16 : public InterleavedRasterStatistics::Sampler {
public:
  void Sample(const unsigned char*, const unsigned char*, const void*, std::uint32_t, std::uint32_t,
              InterleavedRasterStatistics::Record&) const override;
};

InterleavedRasterStatistics::Registry& StatisticsSamplerRegistry();
void RegisterStatisticsSamplers(InterleavedRasterStatistics::Registry& registry);

} // namespace asbuilt_core
