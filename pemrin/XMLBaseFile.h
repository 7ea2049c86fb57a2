// CXMLBaseFile: the base of the system's XML data files (site-parameters file, machine file).
//
// It owns one DOM document, reads it from a file or a string, creates a new empty document, writes
// it to a wide string, a UTF-8 string or a UTF-8 file (indented with four blanks per level and CR LF
// line ends, no byte-order mark), and offers derived classes typed element operations that store
// strings, 32-bit signed and unsigned integers, doubles and booleans as text elements:
//
//   string  the text unchanged
//   int     decimal; 2147483647 (the int no-value mark) is written "NULL"
//   DWORD   decimal; 4294967295 (the DWORD no-value mark) is written "NULL"
//   double  "%lf" with '.' as decimal point (12.345 -> "12.345000"); 2.0e-308 is written "NULL"
//   bool    "yes" / "no"; read back as true only for "yes" in any letter case
//
// Every failure returns false and leaves a readable text in LastError(). Copies of a file object
// share one DOM document. The object is used on one thread at a time.
//
// Files are read in UTF-8 or UTF-16 (with or without byte-order mark); documents that name a DTD
// are refused and nothing is ever fetched from outside the file. Files are written through a
// temporary file in the same folder that is renamed over the target, so a failed write never
// leaves a half-written file behind.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "platform/xml/MsXml.h"

// The no-value marks of the typed element operations.
constexpr int XML_NULL_INT = 2147483647;
constexpr DWORD XML_NULL_DWORD = 4294967295u;
constexpr double XML_NULL_DOUBLE = 2.0e-308;

class CXMLBaseFile {
public:
  CXMLBaseFile();
  CXMLBaseFile(const CXMLBaseFile& other);
  // Shares the other file's document and root; flags and file path are copied, the last error
  // starts empty and the class identifier all zero.
  explicit CXMLBaseFile(const CXMLBaseFile* other);
  CXMLBaseFile& operator=(const CXMLBaseFile& other);
  virtual ~CXMLBaseFile();

  bool ReadFromFile(const CString& path);
  bool ReadFromString(const CString& text);
  // A new document holding only the declaration and the empty root element "HalvexXML".
  bool NewDocument();

  CString WriteToStringW(bool pretty);
  // UTF-8 bytes.
  CStringA WriteToStringUtf8(bool pretty);
  // An empty path writes to the stored file path.
  bool WriteToFile(const CString& path, bool pretty);

  CString LastError() const { return m_strLastError; }
  bool Changed() const { return m_bChanged; }
  CString FilePath() const { return m_strFilePath; }

  // Text forms of the typed values (also used by the record layers for comparisons).
  static CString IntToText(int value);
  static CString DWORDToText(DWORD value);
  static CString DoubleToText(double value);
  static CString BoolToText(bool value);
  // Conversions of a stored text; false when the text is no number in range.
  static bool TextToInt(const CString& text, int& value);
  static bool TextToDWORD(const CString& text, DWORD& value);
  // Never fails: text without a leading number gives 0.0, trailing characters are ignored.
  static double TextToDouble(const CString& text);

protected:
  // The permission bits a newly created file gets (an existing file keeps its own, but a private
  // mode closes it to others): readable by all, unless the file holds secrets.
  virtual unsigned FileMode() const { return 0644; }

  // Element operations. `index` is the 0-based occurrence among the node's children of that name.
  bool AppendXMLElement(const IXMLDOMNodePtr& parent, const CString& name, IXMLDOMNodePtr& newNode,
                        const CString& context);
  bool AppendXMLStringElement(const IXMLDOMNodePtr& node, const CString& name, const CString& value);
  bool AppendXMLIntElement(const IXMLDOMNodePtr& node, const CString& name, int value);
  bool AppendXMLDWORDElement(const IXMLDOMNodePtr& node, const CString& name, DWORD value);
  bool AppendXMLDoubleElement(const IXMLDOMNodePtr& node, const CString& name, double value);
  bool AppendXMLboolElement(const IXMLDOMNodePtr& node, const CString& name, bool value);

  bool ExtractXMLElement(const IXMLDOMNodePtr& parent, const CString& name, IXMLDOMNodePtr& node,
                         const CString& context, int index = 0);
  bool ExtractXMLStringElement(const IXMLDOMNodePtr& node, const CString& name, CString& value,
                               int index = 0);
  bool ExtractXMLIntElement(const IXMLDOMNodePtr& node, const CString& name, int& value, int index = 0);
  bool ExtractXMLDWORDElement(const IXMLDOMNodePtr& node, const CString& name, DWORD& value, int index = 0);
  bool ExtractXMLDoubleElement(const IXMLDOMNodePtr& node, const CString& name, double& value, int index = 0);
  bool ExtractXMLboolElement(const IXMLDOMNodePtr& node, const CString& name, bool& value, int index = 0);

  bool ModifyXMLStringElement(const IXMLDOMNodePtr& node, const CString& name, const CString& value,
                              int index = 0);
  bool ModifyXMLIntElement(const IXMLDOMNodePtr& node, const CString& name, int value, int index = 0);
  bool ModifyXMLDWORDElement(const IXMLDOMNodePtr& node, const CString& name, DWORD value, int index = 0);
  bool ModifyXMLDoubleElement(const IXMLDOMNodePtr& node, const CString& name, double value, int index = 0);
  bool ModifyXMLboolElement(const IXMLDOMNodePtr& node, const CString& name, bool value, int index = 0);

  bool RemoveXMLElement(const IXMLDOMNodePtr& parent, const CString& name, int index = 0);

  // The same operations chosen by the value's type, for record code that lists its fields.
  bool AppendXMLValue(const IXMLDOMNodePtr& n, const CString& name, const CString& v)
  {
    return AppendXMLStringElement(n, name, v);
  }
  bool AppendXMLValue(const IXMLDOMNodePtr& n, const CString& name, int v)
  {
    return AppendXMLIntElement(n, name, v);
  }
  bool AppendXMLValue(const IXMLDOMNodePtr& n, const CString& name, DWORD v)
  {
    return AppendXMLDWORDElement(n, name, v);
  }
  bool AppendXMLValue(const IXMLDOMNodePtr& n, const CString& name, double v)
  {
    return AppendXMLDoubleElement(n, name, v);
  }
  bool AppendXMLValue(const IXMLDOMNodePtr& n, const CString& name, bool v)
  {
    return AppendXMLboolElement(n, name, v);
  }
  bool ExtractXMLValue(const IXMLDOMNodePtr& n, const CString& name, CString& v, int i = 0)
  {
    return ExtractXMLStringElement(n, name, v, i);
  }
  bool ExtractXMLValue(const IXMLDOMNodePtr& n, const CString& name, int& v, int i = 0)
  {
    return ExtractXMLIntElement(n, name, v, i);
  }
  bool ExtractXMLValue(const IXMLDOMNodePtr& n, const CString& name, DWORD& v, int i = 0)
  {
    return ExtractXMLDWORDElement(n, name, v, i);
  }
  bool ExtractXMLValue(const IXMLDOMNodePtr& n, const CString& name, double& v, int i = 0)
  {
    return ExtractXMLDoubleElement(n, name, v, i);
  }
  bool ExtractXMLValue(const IXMLDOMNodePtr& n, const CString& name, bool& v, int i = 0)
  {
    return ExtractXMLboolElement(n, name, v, i);
  }
  bool ModifyXMLValue(const IXMLDOMNodePtr& n, const CString& name, const CString& v, int i = 0)
  {
    return ModifyXMLStringElement(n, name, v, i);
  }
  bool ModifyXMLValue(const IXMLDOMNodePtr& n, const CString& name, int v, int i = 0)
  {
    return ModifyXMLIntElement(n, name, v, i);
  }
  bool ModifyXMLValue(const IXMLDOMNodePtr& n, const CString& name, DWORD v, int i = 0)
  {
    return ModifyXMLDWORDElement(n, name, v, i);
  }
  bool ModifyXMLValue(const IXMLDOMNodePtr& n, const CString& name, double v, int i = 0)
  {
    return ModifyXMLDoubleElement(n, name, v, i);
  }
  bool ModifyXMLValue(const IXMLDOMNodePtr& n, const CString& name, bool v, int i = 0)
  {
    return ModifyXMLboolElement(n, name, v, i);
  }

  bool SetError(const CString& text);
  bool NodeNotFoundError(const CString& context, const CString& name, int index);
  bool DocNotOpenError(const CString& context);
  bool Initialise();
  bool RetrieveXMLDocumentCLSID();
  void WriteNodeW(CString& out, const IXMLDOMNodePtr& node, int indent);

  // The index-th element child of `node` named `name`, or null.
  static IXMLDOMNodePtr FindChild(const IXMLDOMNodePtr& node, const CString& name, int index);
  // Removes every top-level node of the open document and clears the open flag.
  void ClearDocument();
  // Replaces the document by the processing instruction "xml" with `declaration` and the empty
  // root element `rootName`, and opens it; the changed flag is left as it was.
  bool CreateDocument(const wchar_t* declaration, const wchar_t* rootName);

  IXMLDOMDocumentPtr m_pXMLDoc;
  IXMLDOMNodePtr m_pRoot;
  bool m_bInitialised = false;
  bool m_bOpen = false;
  bool m_bChanged = false;
  CString m_strLastError;
  CString m_strFilePath;
  CLSID m_clsid{};

private:
  // FindChild with a DOM failure taken as "not found".
  static IXMLDOMNodePtr FindChildQuietly(const IXMLDOMNodePtr& node, const CString& name, int index);
  bool AppendTextElement(const IXMLDOMNodePtr& node, const CString& name, const CString& text);
  // Finds the element and its first text child; false when the element is missing (with the
  // not-found message) or has no text child (no message). `noChildren` reports an element without
  // any child.
  bool FindTextChild(const IXMLDOMNodePtr& node, const CString& name, int index, IXMLDOMNodePtr& text,
                     bool& noChildren);
  enum class ModifyKind { String, Int, DWord, Bool };
  bool ModifyTextElement(const IXMLDOMNodePtr& node, const CString& name, const CString& text, int index,
                         ModifyKind kind);
  bool ValueChanged(const CString& oldText, const CString& newText, const CString& name, ModifyKind kind);
  // The number forms of reading and of the change test: "NULL" stands for `nullValue`, any other
  // text goes through `parse`; `kind` names the type in the out-of-range message.
  template <class T>
  bool ExtractNumberElement(const IXMLDOMNodePtr& node, const CString& name, int index, T& value, T nullValue,
                            bool (*parse)(const CString&, T&), const wchar_t* kind);
  template <class T>
  bool NumberChanged(const CString& oldText, const CString& newText, const CString& name, T nullValue,
                     bool (*parse)(const CString&, T&), const wchar_t* kind);
  bool LoadDocument(const _variant_t& source, bool fromString);
  bool WriteAtomically(const CString& path, const CStringA& bytes);
};
