#include "platform/rc/RcEmit.h"

#include "platform/rc/RcEncode.h"

#include <cstdio>

namespace velmora_rc {

namespace {

std::string ByteList(const std::vector<std::uint8_t>& bytes)
{
  std::string out;
  char buffer[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0)
      out += "\n    ";
    std::snprintf(buffer, sizeof buffer, "%u,", bytes[i]);
    out += buffer;
  }
  return out;
}

// Bytes as character literals (a char array takes no integer above 127 in braces).
std::string CharList(const std::vector<std::uint8_t>& bytes)
{
  std::string out;
  char buffer[12];
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0)
      out += "\n    ";
    std::snprintf(buffer, sizeof buffer, "'\\x%02x',", bytes[i]);
    out += buffer;
  }
  return out;
}

// A wide literal of the text; universal character names keep the source ASCII.
std::string WideLiteral(const std::string& utf8)
{
  std::string out = "L\"";
  char buffer[16];
  for (char32_t c : DecodeUtf8(utf8, {"<text>", 0})) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c < 0xA0) {
      std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(c));
      out += buffer;
    } else {
      std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out + "\"";
}

// A resource id as two table fields: its number and null, or 0 and its name.
std::string TableId(const ResId& id)
{
  if (id.isNumber)
    return std::to_string(id.number) + ", nullptr";
  return "0, " + WideLiteral(id.text);
}

struct Blob {
  ResId type;
  ResId name;
  std::vector<std::uint8_t> bytes;
};

std::vector<Blob> Blobs(const Script& script)
{
  std::vector<Blob> blobs;
  for (const auto& [name, dialog] : script.dialogs)
    blobs.push_back({ResId{true, kRtDialog, {}}, name, EncodeDialog(dialog)});
  for (const auto& [name, menu] : script.menus)
    blobs.push_back({ResId{true, kRtMenu, {}}, name, EncodeMenu(menu)});
  for (const auto& [name, table] : script.accelerators)
    blobs.push_back({ResId{true, kRtAccelerator, {}}, name, EncodeAccelerators(table)});
  for (const auto& [block, bytes] : EncodeStringBlocks(script.strings))
    blobs.push_back({ResId{true, kRtString, {}}, ResId{true, block, {}}, bytes});
  for (const BinaryResource& r : script.binaries)
    blobs.push_back({r.type, r.name, r.bytes});
  return blobs;
}

void EmitVersion(const VersionInfo& v, std::ostream& out)
{
  std::vector<std::uint8_t> strings;
  for (const auto& [key, value] : v.strings) {
    strings.insert(strings.end(), key.begin(), key.end());
    strings.push_back(0);
    strings.insert(strings.end(), value.begin(), value.end());
    strings.push_back(0);
  }
  strings.push_back(0); // the empty key that ends the list
  out << "\n// The version record of the embedded version scheme.\n"
      << "extern \"C\" __attribute__((section(\".velmora_version\"), used, visibility(\"hidden\")))\n"
      << "const ::platform::VersionRecord<" << strings.size() << "> velmora_version_record = {\n"
      << "    {{'V', 'L', 'M', 'V', 'E', 'R', '1', '\\0'},\n"
      << "     sizeof(::platform::VersionRecordHeader),\n"
      << "     " << strings.size() << ",\n"
      << "     " << v.fileVersion << "ull,\n"
      << "     " << v.productVersion << "ull,\n"
      << "     " << v.language << ",\n"
      << "     " << v.codePage << ",\n"
      << "     " << v.fileFlags << "u},\n"
      << "    {" << CharList(strings) << "}};\n";
}

} // namespace

void EmitSource(const Script& script, const std::string& scriptName, std::ostream& out)
{
  const std::vector<Blob> blobs = Blobs(script);
  out << "// Resources compiled by velmora_rc from " << scriptName << ". Generated: do not edit.\n"
      << "#include \"platform/base/Module.h\"\n";
  if (script.version)
    out << "#include \"platform/base/VersionInfo.h\"\n";
  out << "\n#include <cstddef>\n#include <map>\n#include <string>\n#include <vector>\n\nnamespace {\n";
  for (size_t i = 0; i < blobs.size(); ++i)
    out << "\nconst unsigned char kResource" << i << "[" << std::max<size_t>(blobs[i].bytes.size(), 1)
        << "] = {" << (blobs[i].bytes.empty() ? std::string("0") : ByteList(blobs[i].bytes)) << "};\n";
  // The resources and strings as tables walked by one loop each: a statement per entry made the
  // registration function so large that an optimised or sanitized compile took minutes.
  out << "\nstruct ResourceEntry {\n  unsigned type;\n  const wchar_t* typeName;\n  unsigned name;\n"
      << "  const wchar_t* nameText;\n  const unsigned char* bytes;\n  std::size_t size;\n};\n\n"
      << "const ResourceEntry kResources[] = {\n";
  for (size_t i = 0; i < blobs.size(); ++i)
    out << "    {" << TableId(blobs[i].type) << ", " << TableId(blobs[i].name) << ", kResource" << i << ", "
        << blobs[i].bytes.size() << "},\n";
  if (blobs.empty())
    out << "    {0, nullptr, 0, nullptr, nullptr, 0},\n";
  out << "};\n";
  if (!script.strings.empty()) {
    out << "\nstruct StringEntry {\n  UINT id;\n  const wchar_t* text;\n  std::size_t length;\n};\n\n"
        << "const StringEntry kStrings[] = {\n";
    for (const auto& [id, text] : script.strings)
      out << "    {" << id << ", " << WideLiteral(text) << ", " << DecodeUtf8(text, {"<text>", 0}).size() << "},\n";
    out << "};\n";
  }
  out << "\nLPCWSTR IdOf(unsigned number, const wchar_t* text)\n{\n"
      << "  return text ? text : MAKEINTRESOURCE(number);\n}\n"
      << "\nvoid RegisterResources()\n{\n"
      << "  const HINSTANCE module =\n"
      << "      platform::ModuleOfAddress(reinterpret_cast<const void*>(&RegisterResources));\n"
      << "  if (!module)\n    return;\n"
      << "  for (const ResourceEntry& r : kResources)\n"
      << "    if (r.bytes)\n"
      << "      platform::RegisterModuleResource(module, IdOf(r.type, r.typeName), IdOf(r.name, r.nameText),\n"
      << "                                       std::vector<BYTE>(r.bytes, r.bytes + r.size));\n";
  if (!script.strings.empty())
    out << "  std::map<UINT, std::wstring> strings;\n"
        << "  for (const StringEntry& s : kStrings)\n"
        << "    strings[s.id] = std::wstring(s.text, s.length);\n"
        << "  platform::RegisterModuleStrings(module, strings);\n";
  out << "}\n\n"
      << "// Registers the resources when the module is loaded.\n"
      << "[[maybe_unused]] const bool registered = (RegisterResources(), true);\n\n"
      << "} // namespace\n";
  if (script.version)
    EmitVersion(*script.version, out);
}

void EmitDepfile(const std::string& target, const std::vector<std::string>& deps, std::ostream& out)
{
  const auto escape = [](const std::string& path) {
    std::string e;
    for (char c : path) {
      if (c == ' ' || c == '#')
        e += '\\';
      if (c == '$')
        e += '$';
      e += c;
    }
    return e;
  };
  out << escape(target) << ":";
  for (const std::string& d : deps)
    out << " \\\n  " << escape(d);
  out << "\n";
}

} // namespace velmora_rc
