// The host's XML classes, on libxml2: the saved query parameters and the configuration are read
// and written with them, and the report plug-ins' XML export builds its document with them.
// Names, texts and attribute values are UTF-8. A document owns every element in it; an element
// pointer stays valid while its document lives.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace nimq_ext {

class MXMLDocument;

// Option bits of SetFormatting.
enum MXMLFormatOptions : int {
  kMXMLLineEndCrLf = 0x1, // CR LF line ends instead of LF
};

// A byte sink or source the document saves to or loads from.
class MXMLStream {
public:
  virtual ~MXMLStream() = default;
  // False when not every byte was written.
  virtual bool Write(const void* data, std::size_t size) = 0;
  // At most `size` bytes; 0 at the end or on a read error.
  virtual std::size_t Read(void* data, std::size_t size) = 0;
  // The three bytes EF BB BF.
  bool WriteUtf8Bom();
};

// A stream over a C-runtime file; it owns the handle and closes it when deleted.
class MXMLStreamFile : public MXMLStream {
public:
  explicit MXMLStreamFile(std::FILE* file);
  ~MXMLStreamFile() override;
  MXMLStreamFile(const MXMLStreamFile&) = delete;
  MXMLStreamFile& operator=(const MXMLStreamFile&) = delete;
  bool Write(const void* data, std::size_t size) override;
  std::size_t Read(void* data, std::size_t size) override;
  // False once a write failed (a full disk ...).
  bool Good() const;

private:
  std::FILE* m_file;
  bool m_good = true;
};

class MXMLElement {
public:
  // The attributes of an element.
  class Attributes {
  public:
    explicit Attributes(MXMLElement& owner) : m_owner(owner) {}
    // Sets (or replaces) the attribute; false when the name is no XML name.
    bool SetNamedItem(const char* name, const char* value);
    // Null when absent.
    const char* GetNamedItem(const char* name) const;

  private:
    MXMLElement& m_owner;
  };

  virtual ~MXMLElement();
  MXMLElement(const MXMLElement&) = delete;
  MXMLElement& operator=(const MXMLElement&) = delete;

  // The new child element, last among the children; null when the name is no XML name.
  MXMLElement* AppendElement(const char* name);
  // The XML declaration (only on the document node, before any element).
  bool AppendDeclaration(const char* version, const char* encoding);
  // The first child element of that name, or null.
  MXMLElement* FindChild(const char* name) const;
  // The next sibling element of that name, or null.
  MXMLElement* FindNextSibling(const char* name) const;
  bool AppendText(const char* text);
  // printf-style; the text is appended as AppendText does.
  bool AppendTextFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const char* GetName() const;
  // The element's text, null when it has none.
  const char* GetText() const;
  MXMLElement* GetParent() const;
  Attributes& GetAttributes() { return m_attributes; }

  // How a save lays the document out: indent width (0: no indentation, no line breaks between
  // elements) and option bits (MXMLFormatOptions). Called on the document node before a save;
  // on any other element it does nothing.
  virtual void SetFormatting(int indent, int options);

protected:
  MXMLElement(MXMLDocument& document, void* node);
  friend class MXMLDocument;
  MXMLDocument& m_document;
  void* m_node; // the libxml2 node
  Attributes m_attributes{*this};
  mutable std::string m_text;
  // Values handed out by GetNamedItem, kept so the pointers stay valid while the element lives.
  mutable std::map<std::string, std::string> m_attributeValues;
};

class MXMLDocument : public MXMLElement {
public:
  // The largest input Load and LoadFromMemory accept.
  static constexpr std::size_t kMaxLoadBytes = 64u << 20;

  MXMLDocument();
  ~MXMLDocument() override;

  // The root element (null when there is none).
  MXMLElement* GetRootElement() const;
  // Writes the document; `standalone` adds standalone="yes" to the declaration.
  bool Save(MXMLStream& stream, bool standalone);
  // Replaces the document with the one read; false (the document empty) on malformed input or
  // input beyond the host's size limit.
  bool Load(MXMLStream& stream);
  bool LoadFromMemory(const char* data, std::size_t size);
  // Empties the document (every element pointer it gave out becomes invalid).
  void Clear();
  void SetFormatting(int indent, int options) override;

private:
  friend class MXMLElement;
  MXMLElement* Wrap(void* node) const;
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

} // namespace nimq_ext
