// Internal: reading XML text into a libxml2 tree the way the DOM presents it, and safely.
//
// - Encoding: a byte-order mark, the XML declaration or the first characters decide (UTF-8,
//   UTF-16 LE/BE with or without mark, and the encodings the declaration may name). Text given
//   as a string is Unicode already and its declared encoding is ignored.
// - Security: no network, no external entity, no external DTD subset is ever read; references to
//   internal entities are expanded by this layer within a fixed budget, and a document whose
//   expansion would exceed it (an entity bomb) is refused as a parse error.
// - The XML declaration becomes a processing instruction "xml" heading the document.
// - Text nodes holding only white space are dropped unless white space is preserved (by the
//   option or by xml:space="preserve" on an ancestor).
#pragma once

#include "platform/com/Com.h"

#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace platform::xml {

struct ParseOptions {
  bool preserveWhiteSpace = false;
  bool prohibitDtd = false;
  // The tree's element and attribute names come from libxml2's dictionary instead of each
  // being allocated: for trees that are only read, never renamed.
  bool sharedNames = false;
};

struct ParseFailure {
  LONG code = 0;
  std::wstring reason;
  std::wstring srcText;
  LONG line = 0;
  LONG linepos = 0;
  LONG filepos = 0;
};

// Parses bytes of a file (fromString false) or the UTF-8 form of a string (fromString true).
// Returns the document, or null with `failure` filled in.
xmlDocPtr ParseXml(std::string_view bytes, bool fromString, const ParseOptions& options,
                   ParseFailure* failure);

// Maximum number of characters that entity references may add to a document.
constexpr std::size_t kEntityExpansionLimit = 1u << 20;

} // namespace platform::xml
