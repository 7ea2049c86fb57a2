// Line reading and writing over a platform file or a C stream, and the file-system helpers of
// the readers and writers. UTF-16 file text (little-endian) becomes 32-bit wide characters: a
// surrogate pair is one character, a lone surrogate becomes U+FFFD, and an odd last byte is
// dropped. Writing turns characters above U+FFFF back into surrogate pairs. The readers read the
// file in blocks and leave it positioned right after what they took, so plain reads and seeks
// between them see the same bytes as before.
#pragma once

#include "orbisk/ieObjects/IEUtils.h"
#include "platform/base/File.h"

#include <cstdio>

namespace IEUtils {

// False for a closed file; otherwise compares the first bytes with EF BB BF (UTF-8) or FF FE
// (UTF-16) and leaves the file at its start.
bool IsUTF8File(CFile& file);
bool IsUTF16File(CFile& file);
// Reads characters up to a CR or LF into `buffer`, at most |n| of them; after the line end
// takes at most one further LF and one further CR (all following CR and LF with
// `skipBlankLines`). With a negative n an LF is stored at the end of a line that ended. The
// buffer must hold |n| + 1 characters (|n| + 2 for a negative n) and is always terminated;
// null when nothing was stored.
wchar_t* ReadUnicodeString(CFile& file, wchar_t* buffer, int n, bool skipBlankLines);
// Reads one line (UTF-16 or 8-bit text in the ANSI code page); a line that is blank after
// trimming becomes empty. False at the end of the file (nothing read).
bool ReadLine(CFile& file, Text& line, bool utf16, bool skipBlankLines);
// Reads at most 128 bytes up to a CR, drops the byte after the CR; ANSI code page. False at the
// end of the file.
bool Read1Line(CFile& file, Text& line);
bool WriteString(std::FILE* stream, const char* text);
bool WriteString(std::FILE* stream, const Text& text);
// The text's UTF-16 code units, 2 bytes each, no terminator; nothing for a closed file.
void WriteUnicodeString(CFile& file, const Text& text);

// The folder of the running program, without its final separator; empty when unknown.
Text GetRootDir();
// Lists `folder` with the pattern (files, folders or both; "." and ".." left out).
void FindAllFilesInFolder(qelv_templ::CQelvArray<WIN32_FIND_DATAW>& found, EFindFolder kinds, const Text& folder,
                          const Text& pattern);
// The smaller of the free physical memory and the free address space of the process, in bytes
// (at most the largest DWORD).
DWORD GetFreeVirtMemory();

} // namespace IEUtils
