// CDXFReader: the group reader of the DXF importer. It opens a drawing through the system's one
// DXF tokenizer (ASCII or binary DXF) and hands out one group at a time as a TDXFGroup, the value
// stored in the field its group code calls for. TTokenTable turns the keywords the importer acts
// on (section, table and entity names, header variables) into small numbers.
#pragma once

#include "platform/brastel/QelvString.h"

namespace farthen {
class DxfGroupReader;
} // namespace farthen

struct TToken {
  enum EToken : int {
    NONE = 0,
    ACADVER = 1, // "$ACADVER"
    ARC = 2,
    ATTDEF = 3,
    ATTRIB = 4,
    BLOCK = 5,
    BLOCKS = 6,
    CIRCLE = 7,
    CLASS = 8,
    CLASSES = 9,
    DIMENSION = 10, // "$DIMENSION"
    ENDBLK = 11,
    ENDSEC = 12,
    SEQEND = 13,
    ENDTAB = 14,
    ENTITIES = 15,
    END_OF_FILE = 16, // "EOF", also the end of the file
    EXTMAX = 17,      // "$EXTMAX"
    EXTMIN = 18,      // "$EXTMIN"
    FACE3D = 19,      // "3DFACE"
    HEADER = 20,
    INSERT = 21,
    LAYER = 22,
    LINE = 23,
    LINE3D = 24, // "3DLINE"
    LIMMIN = 25, // "$LIMMIN"
    LIMMAX = 26, // "$LIMMAX"
    LTYPE = 27,
    POINT = 28,
    POLYLINE = 29,
    LWPOLYLINE = 30,
    SECTION = 31,
    SHAPE = 32,
    STYLE = 33,
    TABLE = 34,
    TABLES = 35,
    TEXT = 36,
    VERTEX = 37,
    VIEW = 38,
    INSUNITS = 39, // "$INSUNITS"
  };
};

// One group: code -1 when none could be read (token 16 at the end of the file).
struct TDXFGroup {
  int nCode = -1;
  TToken::EToken eToken = TToken::NONE;
  double dValue = 0.0;
  int nValue = 0;
  qelv_text::CQelvStringT<wchar_t> strValue;
};

// The keywords by their upper-case text; one table for the whole library, built when it loads.
class TTokenTable {
public:
  TTokenTable();
  virtual ~TTokenTable();
  // The token of an upper-case keyword; 0 when it is none.
  TToken::EToken Lookup(const qelv_text::CQelvStringT<wchar_t>& keyword) const;
  static const TTokenTable& Instance();

private:
  struct Map;
  Map* m_pMap;
};

class CDXFReader {
public:
  CDXFReader();
  CDXFReader(const CDXFReader&) = delete;
  CDXFReader& operator=(const CDXFReader&) = delete;
  virtual ~CDXFReader();

  // False when the file cannot be opened. Binary DXF is recognised by its first line.
  bool Open(const qelv_text::CQelvStringT<wchar_t>& path);
  TDXFGroup ReadGroup();
  bool Close();
  bool IsBinary() const { return m_bBinary; }

private:
  bool m_bBinary = false;
  farthen::DxfGroupReader* m_pReader = nullptr; // owned
};
