// Fuzz target for the text file and XML token readers and the job-history reader: any bytes,
// stored as a file, are read to their end line by line (both blank-line options, two buffer
// sizes), as XML tokens with an attribute looked up in each, and as a job history; every reader
// must end, never touch memory it does not own and, the history, leave nothing behind. The XML
// tokens, the declaration's verdict and the end-of-file state after each token must also be
// those of the reader of decoded lines kept as the reference (tests/support/LineTokenReader.h),
// also when the next line is looked at before each token: a difference aborts.
//
// Built with -DVELMORA_FUZZ=ON; run as `xmlreader_fuzz corpus/orbisk-xmlreader/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus orbisk_tests`.
#include "testsupport/FuzzScratch.h"
#include "orbisk/ieObjects/IEJobHistory.h"
#include "orbisk/ieObjects/IEXMLParser.h"
#include "orbisk/tests/support/LineTokenReader.h"

#include <cstdlib>
#include <cwchar>

namespace {
// Equal to the last character, NULs included.
bool Same(const CIEXMLParser::Text& a, const CIEXMLParser::Text& b)
{
  return a.GetLength() == b.GetLength() &&
         std::wmemcmp(a.GetString(), b.GetString(), static_cast<std::size_t>(a.GetLength())) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::wstring scratch = fuzz::WriteScratch(L"xmlreaderfuzz", L"xml", data, size);
  if (scratch.empty())
    return 0;

  for (int bufferSize : {7, 512}) {
    for (bool skip : {false, true}) {
      CITextFile file(bufferSize);
      if (!file.Open(scratch.c_str()))
        return 0;
      CITextFile::Text line;
      // Every line consumes at least one byte, so the file's size bounds the calls.
      for (std::size_t guard = 0; guard <= size + 1 && !file.IsEndOfFile(); ++guard)
        file.GetNextLine(line, skip);
    }
  }

  CIEXMLParser* parser = nullptr;
  const EIEResult opened = CIEXMLParser::Initialize(scratch.c_str(), parser);
  if (opened != IER_FILE_OPEN_FAILED) {
    bool xml = false;
    auto reference = LineTokenReader::Open(scratch.c_str(), xml);
    if (!reference || (opened == IER_OK) != xml)
      std::abort();
    CIEXMLParser::Text tag, attributes, text;
    LineTokenReader::Text rTag, rAttributes, rText;
    // Inputs with an odd first byte have the next line looked at (and left) before every token:
    // the tokens must be the same.
    const bool peek = size > 0 && (data[0] & 1) != 0;
    for (;;) {
      if (peek)
        parser->PeekLine();
      const bool more = parser->ReadToken(tag, attributes, text);
      if (more != reference->ReadToken(rTag, rAttributes, rText))
        std::abort();
      if (!more)
        break;
      if (!Same(tag, rTag) || !Same(attributes, rAttributes) || !Same(text, rText) ||
          parser->IsEndOfFile() != reference->IsEndOfFile())
        std::abort();
      parser->ReadAttrib(attributes, CIEXMLParser::Text(L"Name"));
    }
    delete parser;
  }
  CIEJobHistory history(nullptr);
  history.ParseAndLoadJHData(CIEJobHistory::Text(scratch.c_str()));
  fuzz::RemoveScratch(scratch);
  return 0;
}
