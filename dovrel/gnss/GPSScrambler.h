// The receiver's command scrambling: the beam rows of the laser-augmented receiver go out with
// their value characters (the 64 characters '0' to 'o' but 13 punctuation ones, and the 13
// substitutes that stand for those) mixed under a 16-byte key the receiver handed out, so that
// only a receiver holding the key takes them. Everything else in the text stays as it is.
#pragma once

#include <cstddef>
#include <string>

namespace gnss {

struct ScramblerTables {
  // Substitute characters for the 13 punctuation characters ":;<=>?@[\]^_`", in that order.
  std::string Substitutes;
  // The fixed 64-entry key text mixed into every pass.
  std::string KeyText;
  // True when both have their sizes and the substitutes lie outside '0' to 'o', none twice.
  bool Valid() const;
};

// The tables this system's receivers expect.
ScramblerTables DefaultScramblerTables();
// The installation's tables: the settings "ScramblerSubstitutes" (13 characters) and
// "ScramblerKeyText" (64 characters) under HKEY_CURRENT_USER\Software\Halvex\Orvan\GPS, each
// taking the default when missing or unusable.
ScramblerTables InstalledScramblerTables();

// Scrambles the first `length` characters of `text` in place with the first 16 bytes of `key`
// (bytes after a terminating zero count as zeros).
void ScrambleText(char* text, std::size_t length, const char* key, const ScramblerTables& tables);
// The receiver's side: undoes ScrambleText with the same key and tables.
void UnscrambleText(char* text, std::size_t length, const char* key, const ScramblerTables& tables);

} // namespace gnss
