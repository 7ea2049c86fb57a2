// CXMLCodeLibraryImporter: the importer of code libraries, the feature codes of a field job with
// their attribute descriptions, layers and drawing styles, into the interchange data's data
// dictionary. Two file forms are read: the code dictionary XML (root "CodeDictionary" with a
// version, layers, codes, draw parameters and attributes) and the data dictionary form (root
// "DATADICTIONARY", upper-case tags), whose codes are written out as a compact code description
// text "NAME<Point?r*g*b?mark>(ATTR(Type), LIST(List(a,b)))" and read from it. No import type
// makes this importer; it is constructed directly.
#pragma once

#include "orbisk/ieObjects/IEImportExport.h"

class CIECodeDescription;
class CIEDataDictionary;
class CIEXMLParser;

class CXMLCodeLibraryImporter : public CImporterImpl {
public:
  CXMLCodeLibraryImporter(CIEData* data, const Text& path) : CImporterImpl(data, path) {}
  ~CXMLCodeLibraryImporter() override;

  // 17 with the dictionary attached; -1 for a readable library without codes; -8 for every
  // other outcome (a file that does not open or is not XML, no root, an invalid code or
  // attribute name in the XML form), nothing attached. Layers read stay in the draw dictionary.
  EIEResult Import() override;

  // The code a code description text describes; null for an invalid code name or an attribute
  // list that does not close.
  static CIECodeDescription* ParseCodeDescription(const Text& description);

private:
  EIEResult Read(CIEDataDictionary& dictionary);
  bool ReadCodeDictionary(CIEDataDictionary& dictionary);
  bool ReadDataDictionary(CIEDataDictionary& dictionary);

  CIEXMLParser* m_pParser = nullptr;
};
