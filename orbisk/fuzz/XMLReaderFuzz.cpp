// Fuzz target for the text file and XML token readers and the job-history reader: any bytes,
// stored as a file, are read to their end line by line (both blank-line options, two buffer
// sizes), as XML tokens with an attribute looked up in each, and as a job history; every reader
// must end, never touch memory it does not own and, the history, leave nothing behind.
//
// Built with -DVELMORA_FUZZ=ON; run as `xmlreader_fuzz corpus/orbisk-xmlreader/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus orbisk_tests`.
#include "testsupport/FuzzScratch.h"
#include "orbisk/ieObjects/IEJobHistory.h"
#include "orbisk/ieObjects/IEXMLParser.h"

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
  if (CIEXMLParser::Initialize(scratch.c_str(), parser) != IER_FILE_OPEN_FAILED) {
    CIEXMLParser::Text tag, attributes, text;
    while (parser->ReadToken(tag, attributes, text))
      parser->ReadAttrib(attributes, CIEXMLParser::Text(L"Name"));
    delete parser;
  }
  CIEJobHistory history(nullptr);
  history.ParseAndLoadJHData(CIEJobHistory::Text(scratch.c_str()));
  fuzz::RemoveScratch(scratch);
  return 0;
}
