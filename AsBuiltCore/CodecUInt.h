// Raw coder of unsigned integer components: every value as sizeof(T) little-endian bytes, a block
// row by row.
#pragma once

#include "AsBuiltCore/InterleavedRasterCodec.h"

namespace asbuilt_core {

template <typename T> class CodecUInt : public InterleavedRasterCodec::Codec {
public:
  // Rows and blocks have no header or padding: count values take exactly count * sizeof(T) bytes.
  void EncodeRow(const unsigned char* element, std::uint32_t stride, std::uint32_t count,
                 Stream& writer) const override;
  void EncodeBlock(const unsigned char* element, std::uint32_t stride, std::uint32_t width,
                   std::uint32_t height, std::size_t rowPitch, Stream& writer) const override;
  void DecodeRow(unsigned char* element, std::uint32_t stride, std::uint32_t count,
                 Stream& reader) const override;
  void DecodeBlock(unsigned char* element, std::uint32_t stride, std::uint32_t width, std::uint32_t height,
                   std::size_t rowPitch, Stream& reader) const override;
  // The size depends on T alone, not on the type of the element the codec is registered for.
  std::uint32_t ValueSize() const override { return sizeof(T); }
  // Every value has the same coded size, so the minimum is also the exact size.
  std::uint32_t MinCodedSize() const override { return sizeof(T); }
};

// The member bodies are in the .cpp file, so another T needs an instantiation there as well as a
// line here.
extern template class CodecUInt<unsigned char>;
extern template class CodecUInt<unsigned short>;
extern template class CodecUInt<unsigned int>;

} // namespace asbuilt_core
