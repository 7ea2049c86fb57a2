// Lossless coder of 32-bit real components: each value's bit pattern is coded against a
// prediction from its neighbours (sign and exponent as a control byte, the mantissa as a signed
// difference of one to three bytes). The no-height value costs one zero byte.
#pragma once

#include "AsBuiltCore/InterleavedRasterCodec.h"

namespace asbuilt_core {

class CodecPredictReal32 : public InterleavedRasterCodec::Codec {
public:
  // Context of the value coder: the control byte last read, the writer and the reader.
  struct Coder {
    std::uint8_t control = 0;
    Stream* writer = nullptr;
    Stream* reader = nullptr;
  };

  // Writes actual against predicted (the no-height value as the single byte 0).
  static void EncodeValue(Coder& coder, std::uint32_t actual, std::uint32_t predicted);
  // Sign and exponent (9 bits) from the control byte already in the coder (not 0).
  static std::uint32_t DecodeExponent(std::uint32_t predictedHi, Coder& coder);
  // Reads the second control byte and the magnitude; returns the mantissa.
  static std::uint32_t DecodeMantissa(Coder& coder, std::uint32_t predictedMantissa);
  // Reads a whole value: its first control byte, then the rest.
  static std::uint32_t DecodeValue(Coder& coder, std::uint32_t predicted);

  // The most bytes one value codes in: two control bytes, an exponent byte, three of mantissa.
  static constexpr std::uint32_t kMaxCodedBytes = 6;

  // The row coding of count values (the mean, then each value against the one before or the
  // extrapolation of the two before), cells stride bytes apart; DecodeRow for any count.
  static void DecodeValues(unsigned char* element, std::size_t stride, std::size_t count, Stream& reader);

  // Four values whose mantissa steps mix one and two bytes are read by one byte shuffle where the
  // processor has one (SSSE3, found at run time; the default there), else one after the other;
  // both give the same values. Asking for the shuffle on a processor without it keeps the other
  // way. Returns the way in force before the call; UsesByteShuffle tells the way in force now.
  static bool UseByteShuffle(bool on);
  static bool UsesByteShuffle();
  // Rows of whole blocks with empty cells make their choices (empty neighbour or not) by blend
  // instructions where the processor has them (AVX2, found at run time; the default there), else
  // by masks; both give the same cells. Asking for blends on a processor without them keeps
  // masks. Returns the way in force before the call; UsesBlends tells the way in force now.
  static bool UseBlends(bool on);
  static bool UsesBlends();
  // Runs of values with one-byte mantissa steps are read eight at a time in 256-bit vectors (and
  // in the row coding worked out eight at a time) where the processor has them (AVX2, found at
  // run time; the default there) and the byte shuffle is in use, else four at a time; both give
  // the same values. Asking for them on a processor without them keeps four. Returns the way in
  // force before the call; UsesWideVectors tells the way in force now.
  static bool UseWideVectors(bool on);
  static bool UsesWideVectors();

  void EncodeRow(const unsigned char* element, std::uint32_t stride, std::uint32_t count,
                 Stream& writer) const override;
  void EncodeBlock(const unsigned char* element, std::uint32_t stride, std::uint32_t width,
                   std::uint32_t height, std::size_t rowPitch, Stream& writer) const override;
  void DecodeRow(unsigned char* element, std::uint32_t stride, std::uint32_t count,
                 Stream& reader) const override;
  void DecodeBlock(unsigned char* element, std::uint32_t stride, std::uint32_t width, std::uint32_t height,
                   std::size_t rowPitch, Stream& reader) const override;
  // Whole blocks, four at a time: their coded values are read first, then the blocks are worked
  // out side by side.
  void DecodeBlocks(unsigned char* const* elements, std::uint32_t count, std::uint32_t stride,
                    std::size_t rowPitch, Stream& reader) const override;
  std::uint32_t ValueSize() const override { return 4; }
  // An empty cell codes in its control byte alone.
  std::uint32_t MinCodedSize() const override { return 1; }
};

} // namespace asbuilt_core
