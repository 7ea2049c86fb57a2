// CXMLMB3Converter: reads a legacy binary machine description (an MB3 file, as position logs of
// format versions 1 and 2 carry it) and writes the header of a machine XML document from it:
// the machine's name and its machine type, so that a virtual machine of the right class can be
// built to replay the old log.
//
// The MB3 file (integers little-endian): a 16-byte signature "Halvex MB3" and a zero byte, the
// major and minor version, an unused word, the name capacity n (33), the name in n UTF-16
// characters, the directory count and up to 10 directory entries {uint16 type, uint32 size,
// uint32 offset}; a second directory (its own count and entries) follows when the major version
// is 2 or more or the minor version 4 or more. Block type 1 starts with the machine-type code.
//
// The file is untrusted: a count above 10 reads 10 entries, a block is read only to the size
// its record needs, and a block of a known type that does not lie wholly inside the file fails
// the conversion. The blade (2) and receiver (3) blocks are read and dropped.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <map>

class CXMLMachineFile;
struct XMLMachine;

struct mb3def_DirectoryEntry {
  std::uint16_t type = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};

struct mb3def_FileHeader {
  static constexpr int kNameCapacity = 33;
  static constexpr int kMaxEntries = 10;

  char signature[16] = {};
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t unused = 0;
  std::uint16_t nameCapacity = 0;
  wchar_t name[kNameCapacity] = {};
  std::uint16_t count = 0;
  mb3def_DirectoryEntry entries[kMaxEntries];
  std::uint16_t secondCount = 0;
  mb3def_DirectoryEntry secondEntries[kMaxEntries];
};

class CXMLMB3Converter {
public:
  CXMLMB3Converter();
  CXMLMB3Converter(const CXMLMB3Converter&) = default;
  CXMLMB3Converter& operator=(const CXMLMB3Converter&) = default;

  // Creates the header of `file` (a new document) from the MB3 file at `path`: its name, the
  // type of its type-1 block ("None" without one, "" for an unknown code). True when the file
  // was read through without error; a header already created stays after a failure.
  bool LoadAndConvert(const CString& path, CXMLMachineFile& file);
  // Always 0: every conversion resets it and no path sets another value.
  UINT GetErrorStringID() const { return m_errorStringId; }

  // The machine type identifier of a type-1 block's code; "" for an unknown one.
  CString MachineType(int code) const;

protected:
  bool ReadMB3Header(HANDLE file, mb3def_FileHeader& header);

private:
  bool ReadBlocks(HANDLE file, const mb3def_FileHeader& mb3, CXMLMachineFile& document, XMLMachine& header);

  UINT m_errorStringId = 0;
  std::map<int, CString> m_machineTypes;
  std::map<int, CString> m_correctionFormats;
  std::map<int, CString> m_receiverKinds;
};
