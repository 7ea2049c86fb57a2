// The MS3 project: a mine project with one design surface and one pivot line, stored as a QJ3
// file in every respect (layout, blocks, version) whose signature is "Halvex MS3", written by the
// QJ3 writer as it stands. The design surface is the project's first TIN and the pivot line its
// first alignment; the object always holds at least one alignment.
#pragma once

#include "project/QJ3File.h"

class CMS3File : public CQJ3File {
public:
  CMS3File();
  ~CMS3File() override;

  // The project's reset, then an empty alignment (the pivot line).
  void Reset() override;
  using CQJ3File::Read;
  // Reads an MS3 file: 0 with the object and the error untouched when the file does not open or is
  // no MS3 file; otherwise the QJ3 reader's result and error. A file read without alignments gets
  // an empty one.
  virtual int Read(const wchar_t* path, qjfile_Error* error);
  CMS3File& operator=(CMS3File& other);

  // TIN 0 and alignment 0, or null.
  CGeoTIN* DesignSurface() const { return Tin(0); }
  CGeoRoad* PivotLine() const { return Alignment(0); }

  // Moves the layers' points and polylines and the calibration points; no surface moves.
  void TransformAll(CGeo7PTrans& transformation, CProgressCtrl* progress);
};

// The project name of an MS3 file (at most 32 characters and a zero; `name` holds 33). 1 on
// success, 0 when the file cannot be read or is no MS3 file.
int msfile_GetInternalName(const wchar_t* path, wchar_t* name);
