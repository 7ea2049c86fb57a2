// Builds PT3 files of any version record by record, for reading tests of older layouts and of
// hostile files.
#pragma once

#include "project/DesignFile.h"

#include <map>
#include <vector>

namespace project_test {

class Pt3Builder {
public:
  Pt3Builder(std::uint32_t major, std::uint32_t minor) : major_(major), minor_(minor) {}

  // Adds a record to a block and returns its number.
  std::uint32_t Add(std::uint16_t block, const designfile::Encoder& record)
  {
    auto& list = records_[block];
    list.push_back(record.Bytes());
    return static_cast<std::uint32_t>(list.size() - 1);
  }
  // A string record of block 6 to 10 and the reference to it.
  void String(designfile::Encoder& referrer, std::uint16_t block, const CString& text)
  {
    static constexpr std::uint16_t kChars[5] = {5, 9, 17, 33, 65};
    designfile::Encoder s;
    s.Text16(text, kChars[block - 6]);
    const std::uint32_t k = Add(block, s);
    referrer.U16(block);
    referrer.U16(static_cast<std::uint16_t>(k / 128));
    referrer.U16(static_cast<std::uint16_t>(k % 128));
  }
  static void Ref(designfile::Encoder& e, std::uint16_t type, std::uint32_t k)
  {
    e.U16(type);
    e.U16(static_cast<std::uint16_t>(k / 128));
    e.U16(static_cast<std::uint16_t>(k % 128));
  }
  static void NoRef(designfile::Encoder& e)
  {
    e.U16(0);
    e.U16(0xFFFE);
    e.U16(0);
  }
  // Sets the header count of a block to a value of the test's choosing.
  void OverrideCount(std::uint16_t block, std::uint32_t count) { counts_[block] = count; }

  std::vector<std::uint8_t> Build(const CString& name) const
  {
    const bool v100 = major_ == 1 && minor_ == 0;
    const std::size_t headerSize = v100 ? 342 : 350;
    designfile::MemorySink sink;
    sink.Write(std::vector<std::uint8_t>(headerSize).data(), headerSize);
    designfile::Directory directory(20);
    std::map<std::uint16_t, std::uint32_t> counts;
    for (std::uint16_t block : {2, 3, 4, 6, 7, 8, 9, 10, 5, 11, 1}) {
      const auto found = records_.find(block);
      if (found == records_.end())
        continue;
      designfile::BlockWriter writer(block, static_cast<std::uint16_t>(found->second.front().size()), 128);
      for (const auto& r : found->second)
        writer.Append(sink, directory, r.data(), r.size());
      writer.Flush(sink, directory);
      counts[block] = writer.Count();
    }
    for (const auto& [block, count] : counts_)
      counts[block] = count;
    designfile::Encoder h;
    designfile::EncodePrefix(h, "Halvex PT3", major_, minor_, 0, name);
    h.U16(20);
    directory.Encode(h);
    for (std::uint16_t block : {1, 2, 3, 4, 5, 11, 6, 7, 8, 9, 10})
      h.U32(counts.count(block) ? counts.at(block) : 0);
    if (!v100)
      h.Zeros(8);
    sink.Seek(0);
    sink.Write(h);
    return sink.Bytes();
  }

private:
  std::uint32_t major_, minor_;
  std::map<std::uint16_t, std::vector<std::vector<std::uint8_t>>> records_;
  std::map<std::uint16_t, std::uint32_t> counts_;
};

} // namespace project_test
