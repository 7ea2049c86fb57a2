// The QJ3 header: encoding, decoding with the version rules, and the quick readers.
#include "project/QJ3FileFormat.h"

#include "zentha/ColorPalette.h"

#include <algorithm>
#include <cstring>

namespace {

using designfile::Decoder;
using designfile::Encoder;

// Fields up to offset 1370 are present when major >= 2 or minor >= n.
bool EarlyField(const designfile_HeaderPrefix& p, std::uint32_t minor)
{
  // A major version of 2 or more carries these fields whatever its minor, so 2.0 passes every test
  // here. Below 2 the minor decides: 1.14 has the fields asked for with 14 but not those asked for
  // with 15.
  return p.majorVersion >= 2 || p.minorVersion >= minor;
}
// Fields from offset 1382 on are present when major > 2, or major 2 and minor >= n.
bool LateField(const designfile_HeaderPrefix& p, std::uint32_t minor)
{
  // The minor counts only within major 2. A 1.31 file has none of these fields although 31 exceeds
  // every minor asked for, 2.20 has those up to 20, and 3.0 has them all.
  return p.majorVersion > 2 || (p.majorVersion == 2 && p.minorVersion >= minor);
}

void Text16(Encoder& out, const char16_t* text, std::size_t fieldChars)
{
  std::size_t n = 0;
  // The length is tested before the character, so a field without a terminator is not read past
  // its end. At most fieldChars - 1 units are taken, 32 for a field of 33, which leaves room for
  // the closing zero.
  while (n + 1 < fieldChars && text[n])
    ++n;
  out.Text16(std::u16string_view(text, n), fieldChars);
}

// Reads exactly n bytes of the source into `buffer` and gives a decoder over them.
bool Take(designfile::ByteSource& in, std::size_t n, std::vector<std::uint8_t>& buffer)
{
  return in.ReadBytes(buffer, n);
}

} // namespace

// The order of the calls is the file layout, and qj3def_DecodeHeader must read the same order.
// Every field is written whatever version the prefix states; under an older version the decoder
// stops early and leaves the later fields at their defaults.
void qj3def_EncodeHeader(Encoder& h, const qj3def_FileHeader& header)
{
  const designfile_HeaderPrefix& p = header.prefix;
  h.Text8(std::string_view(p.signature, strnlen(p.signature, designfile_SignatureField)), designfile_SignatureField);
  h.U32(p.majorVersion);
  h.U32(p.minorVersion);
  h.U32(p.flags);
  h.U16(designfile_NameChars);
  Text16(h, p.name, designfile_NameChars);
  h.U16(designfile_NameChars);
  Text16(h, header.seedName, 33);
  h.F64(header.rotation);
  h.F64(header.scale);
  h.U16(header.currentTin);
  h.U16(header.currentAlignment);
  h.F64(header.keptValue);
  // The count is the capacity, not the number of blocks in use. Unused places are filled with
  // default entries, so the fields after the directory keep their offsets however few blocks a
  // project has.
  h.U16(static_cast<std::uint16_t>(qj3def_DirectoryCapacity));
  for (std::size_t i = 0; i < qj3def_DirectoryCapacity; ++i)
    designfile::EncodeDirEntry(h, i < header.directory.size() ? header.directory[i] : designfile_DirEntry{});
  // Block 11 stands between 5 and 6, as in the decoder's list; the two lists must change together.
  // Block 20 ends this one, but the decoder reads it separately because files before 1.4 lack it.
  for (std::uint16_t type : {1, 2, 3, 4, 5, 11, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20})
    h.U32(header.counts[type]);
  h.U16(header.currentPlane);
  h.U32(header.counts[21]);
  Text16(h, header.description, 257);
  h.U16(header.currentSurface);
  h.U32(header.counts[23]);
  h.U32(header.counts[24]);
  h.U32(header.counts[25]);
  h.U16(header.currentGrid);
  Text16(h, header.projection, 65);
  Text16(h, header.geoid, 65);
  h.F64(header.gridGroundScale);
  h.U32(header.counts[26]);
  Text16(h, header.projection2, 65);
  h.U32(header.counts[28]);
  h.U32(header.counts[29]);
  Text16(h, header.tarvelloId, 33);
  Text16(h, header.ownerId, 33);
  h.F64(header.gridGroundElevation);
  h.U32(header.counts[30]);
  h.U32(header.counts[31]);
  h.U16(header.currentGround);
  h.U32(header.counts[32]);
  h.U32(header.counts[33]);
  h.U16(header.currentPattern);
  h.U32(header.counts[34]);
  Text16(h, header.snakeGrid, 65);
  h.U32(header.counts[35]);
  // No count is written for block 36, so Count(36) is 0 after decoding. That is why ReadProfiles
  // relies on the counts in the chunks themselves and not on the header.
  h.U32(header.templateCount);
}

bool qj3def_DecodeHeader(designfile::ByteSource& in, const char* signature, qj3def_FileHeader& out)
{
  // Resetting first gives each field that the file's version lacks its default, such as 0xFFFF for
  // a current id. After a failure `out` may be partly filled and must not be used.
  out = qj3def_FileHeader{};
  if (!designfile::ReadHeaderPrefix(in, signature, out.prefix))
    return false;
  std::vector<std::uint8_t> b;
  if (!Take(in, 2, b))
    return false;
  if (!designfile::ReadTextField(in, designfile::GetU16(b.data()), 33, out.seedName))
    return false;
  // 30 bytes: two doubles (16), two ids (4), the kept value (8) and the directory count (2).
  if (!Take(in, 30, b))
    return false;
  {
    Decoder d(b.data(), b.size());
    out.rotation = d.F64();
    out.scale = d.F64();
    out.currentTin = d.U16();
    out.currentAlignment = d.U16();
    out.keptValue = d.F64();
    out.directoryCount = d.U16();
  }
  // More than 30 entries: the first 30 are kept, the surplus is read past.
  if (!designfile::ReadDirectory(in, out.directoryCount, qj3def_DirectoryCapacity, out.directory))
    return false;
  // The count is lowered only after ReadDirectory, which needs the file's own number to get past
  // the surplus entries. A stored 34 becomes 30 here.
  out.directoryCount = static_cast<std::uint16_t>(std::min<std::size_t>(out.directoryCount, qj3def_DirectoryCapacity));
  // 76 bytes are the 19 counts of 4 bytes that every version carries.
  if (!Take(in, 76, b))
    return false;
  {
    Decoder d(b.data(), b.size());
    for (std::uint16_t type : {1, 2, 3, 4, 5, 11, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19})
      out.counts[type] = d.U32();
  }
  const designfile_HeaderPrefix& p = out.prefix;
  // Each helper below reads only while `ok` holds, so after the first short read the rest do
  // nothing and one test at the end is enough. An absent field consumes no bytes and keeps its
  // default.
  bool ok = true;
  auto u16 = [&](bool present, std::uint16_t& v) {
    if (present && ok && (ok = Take(in, 2, b)))
      v = designfile::GetU16(b.data());
  };
  auto u32 = [&](bool present, std::uint32_t& v) {
    if (present && ok && (ok = Take(in, 4, b)))
      v = designfile::GetU32(b.data());
  };
  auto f64 = [&](bool present, double& v) {
    if (present && ok && (ok = Take(in, 8, b)))
      v = Decoder(b.data(), 8).F64();
  };
  auto text = [&](bool present, char16_t* v, std::size_t chars) {
    if (present && ok && (ok = Take(in, chars * 2, b)))
      Decoder(b.data(), b.size()).Text16(v, chars);
  };
  // These calls follow file order, and the version they ask for never falls from one to the next.
  // A file therefore holds an unbroken first part of the list: 2.3 ends after the count of block
  // 26. A new field belongs at the end, with a version no lower than the last.
  u32(EarlyField(p, 4), out.counts[20]);
  u16(EarlyField(p, 4), out.currentPlane);
  u32(EarlyField(p, 7), out.counts[21]);
  text(EarlyField(p, 8), out.description, 257);
  u16(EarlyField(p, 12), out.currentSurface);
  u32(EarlyField(p, 14), out.counts[23]);
  u32(EarlyField(p, 14), out.counts[24]);
  u32(EarlyField(p, 14), out.counts[25]);
  u16(EarlyField(p, 14), out.currentGrid);
  text(EarlyField(p, 15), out.projection, 65);
  text(EarlyField(p, 15), out.geoid, 65);
  f64(EarlyField(p, 15), out.gridGroundScale);
  u32(EarlyField(p, 15), out.counts[26]);
  text(LateField(p, 4), out.projection2, 65);
  u32(LateField(p, 5), out.counts[28]);
  u32(LateField(p, 5), out.counts[29]);
  text(LateField(p, 8), out.tarvelloId, 33);
  text(LateField(p, 9), out.ownerId, 33);
  f64(LateField(p, 15), out.gridGroundElevation);
  u32(LateField(p, 18), out.counts[30]);
  u32(LateField(p, 20), out.counts[31]);
  u16(LateField(p, 21), out.currentGround);
  u32(LateField(p, 22), out.counts[32]);
  u32(LateField(p, 22), out.counts[33]);
  u16(LateField(p, 22), out.currentPattern);
  u32(LateField(p, 26), out.counts[34]);
  text(LateField(p, 27), out.snakeGrid, 65);
  u32(LateField(p, 29), out.counts[35]);
  u32(LateField(p, 30), out.templateCount);
  if (!ok)
    return false;
  // A stored zero is replaced by the neutral factor 1.0, the same value that files without the
  // field get.
  if (out.gridGroundScale == 0.0)
    out.gridGroundScale = 1.0;
  // A count above 4 is dropped to 0, not cut to 4, so readers that consult the count pass over
  // block 28 altogether.
  if (out.counts[28] > 4)
    out.counts[28] = 0;
  return true;
}

int qjfile_ReadHeader(HANDLE file, const char* signature, qj3def_FileHeader* out)
{
  designfile::HandleSource in(file);
  // Decoding goes into a local header, so the caller's structure is untouched on failure. A null
  // `out` only checks that the header reads.
  qj3def_FileHeader header;
  if (!in.Valid() || !signature || !qj3def_DecodeHeader(in, signature, header))
    return 0;
  if (out)
    *out = header;
  return 1;
}

namespace {

constexpr const char* kQJ3Signature = "Halvex QJ3";

std::size_t ChunkHeaderLength(const qj3def_FileHeader& header)
{
  if (header.directory.empty())
    return designfile_ChunkHeaderSize;
  // The first directory entry's size serves as the chunk header length for the whole file, as it
  // does in Reader, but is capped at designfile_ChunkHeaderSize.
  return std::min<std::uint32_t>(header.directory[0].size, designfile_ChunkHeaderSize);
}

void CopyText(wchar_t* out, const CString& text, std::size_t chars)
{
  // `out` must hold chars + 1 characters, since the zero is stored after the text even when the
  // text is cut.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), chars);
  std::wmemcpy(out, text.GetString(), n);
  out[n] = 0;
}

} // namespace

int qj3def_ReadInternalName(const wchar_t* path, const char* signature, wchar_t* name)
{
  designfile::InputFile file(path);
  qj3def_FileHeader header;
  // The whole header must decode, not just the prefix holding the name, so a file cut off later in
  // its header is refused too. `name` is then left unwritten, and it may be null.
  if (!file.IsOpen() || !qj3def_DecodeHeader(file.Source(), signature, header))
    return 0;
  if (name)
    CopyText(name, designfile::TextOf(header.prefix.name, 32), 32);
  return 1;
}

int qjfile_GetInternalName(const wchar_t* path, wchar_t* name)
{
  return qj3def_ReadInternalName(path, kQJ3Signature, name);
}

int qjfile_GetLayerInfo(const wchar_t* path, std::vector<qjfile_LayerInfo>& layers)
{
  constexpr std::uint16_t kLayers = 11;
  constexpr std::size_t kLayout = 340;
  layers.clear();
  designfile::InputFile file(path);
  qj3def_FileHeader header;
  if (!file.IsOpen() || !qj3def_DecodeHeader(file.Source(), kQJ3Signature, header))
    return 0;
  // When a type is listed twice the last entry wins, as in Reader, where later entries overwrite
  // earlier offsets.
  const designfile_DirEntry* entry = designfile::FindLastEntry(header.directory, kLayers);
  std::uint32_t left = header.Count(kLayers);
  // A file that counts no layers succeeds without a directory entry; only counted records with no
  // block to hold them are an error.
  if (left == 0)
    return 1;
  if (!entry)
    return 0;
  const qelv_util::ColorPalette palette;
  const std::uint64_t version = header.Version();
  return designfile::WalkChunkChain(file.Source(), static_cast<std::int32_t>(entry->offset), kLayers,
                                    ChunkHeaderLength(header),
                                    [&](const qj3def_BlockHeader& c, const std::uint8_t* records) {
                                      // `left` runs on across chunks, so the header's count is the
                                      // ceiling: with 5 counted and 128 in the first chunk, five
                                      // are taken.
                                      for (std::uint16_t i = 0; i < c.count && left > 0; ++i, --left) {
                                        // The copy gives every record the full 340 bytes: a
                                        // shorter one reads as zeros past its end, a longer one is
                                        // cut. The fixed decoding below relies on this.
                                        std::uint8_t r[kLayout] = {};
                                        std::memcpy(r, records + std::size_t(i) * c.recordSize,
                                                    std::min<std::size_t>(c.recordSize, kLayout));
                                        Decoder d(r, kLayout);
                                        qjfile_LayerInfo info;
                                        d.Skip(2);
                                        CopyText(info.name, d.Text16(65), 64);
                                        const std::uint32_t color = d.U32();
                                        info.state = d.U16();
                                        // With version code 213 the stored value is a palette
                                        // index in its low byte, so 7 means palette entry 7; with
                                        // any other code it is the colour itself.
                                        info.color = version == 213 ? palette[static_cast<BYTE>(color)] : color;
                                        // Passes over the layer's centre (two doubles) and its
                                        // symbol (16 rows of 2 bytes).
                                        d.Skip(16 + 32);
                                        info.avoidanceProximity = d.F64();
                                        d.Skip(16);
                                        // This text is the record's last field, so leaving it
                                        // unread in older files shifts nothing else.
                                        if (version >= 217)
                                          CopyText(info.secondText, d.Text16(65), 64);
                                        layers.push_back(info);
                                      }
                                      return true;
                                    })
             ? 1
             : 0;
}

int qjfile_GetSurfaceInfo(const wchar_t* path, std::vector<qjfile_SurfaceInfo>& surfaces)
{
  surfaces.clear();
  designfile::InputFile file(path);
  qj3def_FileHeader header;
  if (!file.IsOpen() || !qj3def_DecodeHeader(file.Source(), kQJ3Signature, header))
    return 0;
  // Per kind: block, record layout, and where name, description, layer and time stand.
  const struct {
    // The offsets follow the writer's records. For a TIN, three references (18) and three counts
    // (12) put the name at 30; name (66), zeros (64), centre (16), colours (12) and flags (2) put
    // the layer at 190 and the time at 192; time (8) and id (2) put the description at 202, and
    // its 130 bytes end the record at 332.
    std::uint16_t block;
    geosurf_SurfaceType kind;
    std::size_t layout, name, description, layer, time;
  } kinds[] = {{17, geosurf_TIN, 332, 30, 202, 190, 192},
               {20, geosurf_Plane, 374, 0, 244, 232, 234},
               {19, geosurf_Road, 336, 60, 206, 194, 196},
               {23, geosurf_Grid, 866, 0, 728, 334, 530}};
  for (const auto& k : kinds) {
    std::uint32_t left = header.Count(k.block);
    if (left == 0)
      continue;
    const designfile_DirEntry* entry = designfile::FindLastEntry(header.directory, k.block);
    // One buffer serves all records of a kind. It has the full layout size, so the fixed offsets
    // stay inside it even when the stored records are shorter.
    std::vector<std::uint8_t> r(k.layout);
    if (!entry || !designfile::WalkChunkChain(file.Source(), static_cast<std::int32_t>(entry->offset), k.block,
                                              ChunkHeaderLength(header),
                                              [&](const qj3def_BlockHeader& c, const std::uint8_t* records) {
                                                for (std::uint16_t i = 0; i < c.count && left > 0; ++i, --left) {
                                                  // Without this clearing, a record shorter than the
                                                  // layout would show the tail of the one before it.
                                                  std::fill(r.begin(), r.end(), 0);
                                                  std::memcpy(r.data(), records + std::size_t(i) * c.recordSize,
                                                              std::min<std::size_t>(c.recordSize, k.layout));
                                                  qjfile_SurfaceInfo info;
                                                  info.kind = k.kind;
                                                  // 66 bytes are the 33 UTF-16 units of the name
                                                  // field, and 130 below are the 65 of the
                                                  // description; each decoder covers its own field
                                                  // alone.
                                                  Decoder name(r.data() + k.name, 66);
                                                  CopyText(info.name, name.Text16(33), 32);
                                                  Decoder description(r.data() + k.description, 130);
                                                  CopyText(info.description, description.Text16(65), 64);
                                                  info.layer = designfile::GetU16(r.data() + k.layer);
                                                  info.creationTime = designfile::GetU64(r.data() + k.time);
                                                  surfaces.push_back(info);
                                                }
                                                return true;
                                              }))
      return 0;
  }
  return 1;
}
