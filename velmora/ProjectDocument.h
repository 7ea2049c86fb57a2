// What the program's global functions need of a project document: the design project it
// holds. The project document class derives from this beside its framework document base, so
// that the application, the main frame and the dialogs reach the active project without
// knowing the document class.
#pragma once

class CQJ3File;
class CDocument;

class IProjectDocument {
public:
  virtual ~IProjectDocument() = default;
  // The document's in-memory project (owned by the document for its whole life).
  virtual CQJ3File& ProjectFile() = 0;
};

// The active MDI child's document when it is a project document, else null.
IProjectDocument* ActiveProjectDocument();
