// Fuzz target for the text file and XML token readers: any bytes, stored as a file, are read to
// their end line by line (both blank-line options, two buffer sizes) and as XML tokens with an
// attribute looked up in each; every reader must end and never touch memory it does not own.
//
// Built with -DVELMORA_FUZZ=ON; run as `xmlreader_fuzz corpus/`.
#include "orbisk/fuzz/ScratchFile.h"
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
  fuzz::RemoveScratch(scratch);
  return 0;
}
