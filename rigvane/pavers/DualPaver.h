// CDualPaver: the paver with two side controls. For now it holds only the inserter points file:
// the reader that imports a list of insert stations from a text file (a file of the data folder
// or one the user picks on a flash drive) and the writer of "Inserts.txt" in the data folder.
//
// A line of the file: the station in the user's horizontal distance unit with three decimals, a
// comma, the letter f and the insert code, ended by carriage return and line feed
// ("12.500,f1\r\n").
#pragma once

#include "platform/base/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One insert position: the station along the alignment (metres) and the code sent with the
// trigger (the insertion kind).
struct InserterPoint {
  double station = 0.0;
  std::uint8_t code = 0;
};

class CDualPaver {
public:
  // Files larger than this are read only up to it: a list of stations is far smaller.
  static constexpr std::size_t kMaxInserterFileBytes = 4u * 1024u * 1024u;

  // Writes the list, in its order, to "Inserts.txt" in the data folder, created anew. True when
  // the file could be opened and the whole list written.
  static bool WriteInserterPointsToInternalFile(const std::vector<InserterPoint>& points);

  // Reads the inserts of the file at `path` into `points`. False for an empty path or a file
  // that cannot be opened, the list then left as it was; otherwise the list is cleared, filled
  // from the file (at most kMaxInserterFileBytes of it) and true comes back.
  static bool ReadInserterPointsFromFile(const CString& path, std::vector<InserterPoint>& points);

  // The inserts held by `bytes`, read as the file reader reads a file.
  static std::vector<InserterPoint> ParseInserterPoints(const char* bytes, std::size_t size);

  // The path of "Inserts.txt" in the data folder.
  static CString InternalInserterFilePath();
};
