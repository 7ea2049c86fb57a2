// The incremental engine under the tunnel's packet codec and the RPC frame codec. A protocol class
// derives from the engine instantiated over itself and supplies state functions; the engine moves
// bytes between the current piece and the caller and calls the current state whenever the piece
// is used up. The state sets the next piece and the next state, or returns false to stop.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace multi_stream {

// Fields and state plumbing shared by both directions.
template <typename Protocol>
class CodecEngine {
public:
  using State = bool (Protocol::*)();

  explicit CodecEngine(std::uint32_t stagingSize)
      : staging(new unsigned char[stagingSize]), stagingSize(stagingSize)
  {
  }
  CodecEngine(const CodecEngine&) = delete;
  CodecEngine& operator=(const CodecEngine&) = delete;
  virtual void Reset() {}
  virtual ~CodecEngine() = default;

  unsigned char* piece = nullptr;
  std::uint32_t pieceLength = 0;
  State state = nullptr;
  std::unique_ptr<unsigned char[]> staging;
  std::uint32_t stagingSize;

protected:
  void SetPiece(const void* data, std::uint32_t length, State next)
  {
    piece = static_cast<unsigned char*>(const_cast<void*>(data));
    pieceLength = length;
    state = next;
  }
  bool CallState() { return (static_cast<Protocol*>(this)->*state)(); }
};

template <typename Protocol>
class Encoder : public CodecEngine<Protocol> {
public:
  // Pieces longer than inPlaceAbove (by default the staging size) leave in place.
  explicit Encoder(std::uint32_t stagingSize = 8192, std::uint32_t inPlaceAbove = 0)
      : CodecEngine<Protocol>(stagingSize), m_inPlaceAbove(inPlaceAbove ? inPlaceAbove : stagingSize)
  {
  }

  // Produces bytes to send. With out null the staging buffer is filled (out is set to it), and a
  // piece longer than inPlaceAbove met at the start is handed out in place instead; when that
  // bound is below the staging size, the bytes gathered before such a piece are handed out first,
  // so that the piece still leaves in place on the next call. With a caller buffer, pieces are
  // always copied into it. Returns the bytes produced, 0 when nothing is left to send.
  std::uint32_t Encode(unsigned char*& out, std::uint32_t& outSize) { return Encode(out, outSize, nullptr, nullptr); }

  // As Encode with staged output, but a piece that leaves in place after staged bytes is handed
  // out together with them, for one gathered write: inPlace and inPlaceLength name it (length 0
  // when there is none). Returns the staged bytes produced.
  std::uint32_t EncodeGathered(unsigned char*& out, std::uint32_t& outSize, unsigned char*& inPlace,
                               std::uint32_t& inPlaceLength)
  {
    out = nullptr;
    inPlace = nullptr;
    inPlaceLength = 0;
    return Encode(out, outSize, &inPlace, &inPlaceLength);
  }

  // Between packets, with staged output: a protocol may write whole packets into the room at
  // at and return their size, as its states would have produced them. None by default.
  std::uint32_t FillStaging(unsigned char* /*at*/, std::uint32_t /*room*/) { return 0; }

private:
  std::uint32_t Encode(unsigned char*& out, std::uint32_t& outSize, unsigned char** inPlace,
                       std::uint32_t* inPlaceLength)
  {
    const bool staged = out == nullptr;
    unsigned char* target = staged ? this->staging.get() : out;
    const std::uint32_t capacity = staged ? this->stagingSize : outSize;
    std::uint32_t produced = 0;
    for (;;) {
      while (this->pieceLength == 0) {
        if (staged) {
          // Whole small packets the protocol writes straight into the staging buffer.
          produced += static_cast<Protocol*>(this)->FillStaging(target + produced, capacity - produced);
          if (produced == capacity) {
            out = target;
            outSize = produced;
            return produced;
          }
        }
        if (!this->CallState()) {
          out = target;
          outSize = produced;
          return produced;
        }
      }
      if (staged && this->pieceLength > m_inPlaceAbove && produced > 0 && m_inPlaceAbove < capacity) {
        if (inPlace) {
          *inPlace = this->piece;
          *inPlaceLength = this->pieceLength;
          this->piece += this->pieceLength;
          this->pieceLength = 0;
        }
        out = target;
        outSize = produced;
        return produced;
      }
      if (produced == 0 && staged && this->pieceLength > m_inPlaceAbove) {
        out = this->piece;
        outSize = this->pieceLength;
        this->piece += this->pieceLength;
        this->pieceLength = 0;
        return outSize;
      }
      std::uint32_t n = std::min(capacity - produced, this->pieceLength);
      std::memcpy(target + produced, this->piece, n);
      this->piece += n;
      this->pieceLength -= n;
      produced += n;
      if (produced == capacity) {
        out = target;
        outSize = produced;
        return produced;
      }
    }
  }

  std::uint32_t m_inPlaceAbove;
};

template <typename Protocol>
class Decoder : public CodecEngine<Protocol> {
public:
  explicit Decoder(std::uint32_t stagingSize = 8192) : CodecEngine<Protocol>(stagingSize) {}

  // Consumes received bytes and returns how many were taken; stopped tells that a state returned
  // false (the bytes not taken must be offered again). When source is the current piece itself the
  // caller has read the bytes straight into place (direct mode).
  std::uint32_t Decode(const unsigned char* source, std::uint32_t length, bool& stopped)
  {
    stopped = false;
    if (source == this->piece && length > 0) {
      this->piece += length;
      this->pieceLength -= length;
      while (this->pieceLength == 0) {
        if (!this->CallState()) {
          stopped = true;
          break;
        }
      }
      return length;
    }
    std::uint32_t consumed = 0;
    for (;;) {
      while (this->pieceLength == 0) {
        if (!this->CallState()) {
          stopped = true;
          return consumed;
        }
      }
      if (consumed == length)
        return consumed;
      // Whole packets the protocol takes straight from the source, as its states would have.
      if (const std::uint32_t whole = static_cast<Protocol*>(this)->ParseWhole(source + consumed, length - consumed)) {
        consumed += whole;
        continue;
      }
      std::uint32_t n = std::min(length - consumed, this->pieceLength);
      std::memcpy(this->piece, source + consumed, n);
      this->piece += n;
      this->pieceLength -= n;
      consumed += n;
    }
  }

  // At the start of a piece of received bytes copied in: a protocol may take whole packets from
  // source and return the bytes they fill (0 to let its states decode them). None by default.
  std::uint32_t ParseWhole(const unsigned char* /*source*/, std::uint32_t /*length*/) { return 0; }
};

} // namespace multi_stream
