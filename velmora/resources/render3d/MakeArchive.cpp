// Writes the 3D content archive: a zip archive of stored (uncompressed) entries with one fixed
// time, so the same content gives the same bytes on every build. It holds the flat sky and theme
// textures (written here) followed by the given content files, each under its file name, in the
// order: sky textures, theme textures, then the files sorted by name.
//
//   velmora_render3d_archive [--omit <texture>]... <archive> <content folder> [further file ...]
//
// --omit leaves a built-in texture out: archives with a piece of content missing, for checking
// how the program copes with them.
// Every regular file of the content folder (not its sub-folders) and every further file named is
// packed; two entries with one name are an error, as the engine finds entries by name alone.
#include "velmora/resources/render3d/ArchiveContent.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

void Put16(Bytes& out, unsigned value)
{
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void Put32(Bytes& out, std::uint32_t value)
{
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// An uncompressed 24-bit bitmap, rows bottom-up, each a multiple of four bytes.
Bytes FlatBmp(std::uint32_t rgb, int side)
{
  const int rowBytes = (side * 3 + 3) & ~3;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * side);
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + pixelBytes); // file size
  Put32(out, 0);               // reserved
  Put32(out, 54);              // offset of the pixels
  Put32(out, 40);              // info header size
  Put32(out, static_cast<std::uint32_t>(side));
  Put32(out, static_cast<std::uint32_t>(side));
  Put16(out, 1);  // planes
  Put16(out, 24); // bits per pixel
  Put32(out, 0);  // no compression
  Put32(out, pixelBytes);
  Put32(out, 2835); // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = 0; y < side; ++y) {
    int written = 0;
    for (int x = 0; x < side; ++x, written += 3) {
      out.push_back(static_cast<unsigned char>(rgb & 0xFF));
      out.push_back(static_cast<unsigned char>((rgb >> 8) & 0xFF));
      out.push_back(static_cast<unsigned char>((rgb >> 16) & 0xFF));
    }
    for (; written < rowBytes; ++written)
      out.push_back(0);
  }
  return out;
}

// An uncompressed true-colour targa, 24 bits, rows bottom-up.
Bytes FlatTga(std::uint32_t rgb, int side)
{
  Bytes out;
  out.push_back(0); // no image id
  out.push_back(0); // no colour map
  out.push_back(2); // uncompressed true colour
  for (int i = 0; i < 5; ++i)
    out.push_back(0); // colour map specification
  Put16(out, 0);      // x origin
  Put16(out, 0);      // y origin
  Put16(out, static_cast<unsigned>(side));
  Put16(out, static_cast<unsigned>(side));
  out.push_back(24);
  out.push_back(0); // descriptor: bottom-up, no alpha bits
  for (int i = 0; i < side * side; ++i) {
    out.push_back(static_cast<unsigned char>(rgb & 0xFF));
    out.push_back(static_cast<unsigned char>((rgb >> 8) & 0xFF));
    out.push_back(static_cast<unsigned char>((rgb >> 16) & 0xFF));
  }
  return out;
}

struct Entry {
  std::string name;
  Bytes data;
};

// The entries' one time: 1 January 1980, 00:00 (the earliest a zip time can say).
constexpr unsigned kDosTime = 0;
constexpr unsigned kDosDate = (0u << 9) | (1u << 5) | 1u;

Bytes ZipOf(const std::vector<Entry>& entries)
{
  Bytes out;
  Bytes directory;
  for (const Entry& entry : entries) {
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), entry.data.data(), static_cast<uInt>(entry.data.size())));
    const std::uint32_t size = static_cast<std::uint32_t>(entry.data.size());
    const unsigned nameLength = static_cast<unsigned>(entry.name.size());

    Put32(out, 0x04034b50);
    Put16(out, 10); // version needed: stored entries
    Put16(out, 0);  // flags
    Put16(out, 0);  // stored
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, crc);
    Put32(out, size);
    Put32(out, size);
    Put16(out, nameLength);
    Put16(out, 0); // no extra field
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    out.insert(out.end(), entry.data.begin(), entry.data.end());

    Put32(directory, 0x02014b50);
    Put16(directory, 20); // made by: version 2.0, MS-DOS attributes
    Put16(directory, 10);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, kDosTime);
    Put16(directory, kDosDate);
    Put32(directory, crc);
    Put32(directory, size);
    Put32(directory, size);
    Put16(directory, nameLength);
    Put16(directory, 0); // extra
    Put16(directory, 0); // comment
    Put16(directory, 0); // disk
    Put16(directory, 0); // internal attributes
    Put32(directory, 0); // external attributes
    Put32(directory, offset);
    directory.insert(directory.end(), entry.name.begin(), entry.name.end());
  }
  const std::uint32_t directoryOffset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<unsigned>(entries.size()));
  Put16(out, static_cast<unsigned>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(directory.size()));
  Put32(out, directoryOffset);
  Put16(out, 0); // no comment
  return out;
}

bool ReadFile(const fs::path& path, Bytes& data)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

} // namespace

int main(int argc, char** argv)
{
  std::set<std::string> omitted;
  int first = 1;
  while (first + 1 < argc && std::string(argv[first]) == "--omit") {
    omitted.insert(argv[first + 1]);
    first += 2;
  }
  if (argc - first < 2) {
    std::cerr << "usage: " << argv[0]
              << " [--omit <texture>]... <archive> <content folder> [further file ...]\n";
    return 2;
  }
  const fs::path archive = argv[first];
  const char* const folder = argv[first + 1];

  std::vector<Entry> entries;
  for (const auto& texture : render3d_content::kSkyTextures)
    if (!omitted.count(texture.name))
      entries.push_back({texture.name, FlatTga(texture.rgb, render3d_content::kTextureSide)});
  for (const auto& texture : render3d_content::kThemeTextures)
    if (!omitted.count(texture.name))
      entries.push_back({texture.name, FlatBmp(texture.rgb, render3d_content::kTextureSide)});

  std::vector<fs::path> files;
  std::error_code error;
  if (fs::is_directory(folder, error)) {
    for (const auto& item : fs::directory_iterator(folder, error))
      if (item.is_regular_file(error))
        files.push_back(item.path());
    if (error) {
      std::cerr << "cannot list " << folder << ": " << error.message() << "\n";
      return 1;
    }
  }
  for (int i = first + 2; i < argc; ++i)
    files.emplace_back(argv[i]);
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

  std::set<std::string> names;
  for (const Entry& entry : entries)
    names.insert(entry.name);
  for (const fs::path& file : files) {
    Entry entry{file.filename().string(), {}};
    if (!names.insert(entry.name).second) {
      std::cerr << "two entries named " << entry.name << "\n";
      return 1;
    }
    if (!ReadFile(file, entry.data)) {
      std::cerr << "cannot read " << file << "\n";
      return 1;
    }
    entries.push_back(std::move(entry));
  }

  const Bytes zip = ZipOf(entries);
  // Written beside the archive and renamed over it, so a build never leaves half an archive.
  fs::path temporary = archive;
  temporary += ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    out.close();
    if (!out) {
      std::cerr << "cannot write " << temporary << "\n";
      fs::remove(temporary, error);
      return 1;
    }
  }
  fs::rename(temporary, archive, error);
  if (error) {
    std::cerr << "cannot replace " << archive << ": " << error.message() << "\n";
    fs::remove(temporary, error);
    return 1;
  }
  return 0;
}
