// SensorPictures: the pictures a sensor button loads by id at construction, each selected into a
// memory context of its own. A picture found nowhere along the resource chain measures (0, 0)
// and draws nothing, so it takes no place in a face's row of pictures.
#pragma once

#include "platform/base/WinTypes.h"

#include <map>
#include <memory>

class CDC;
class CWnd;

class SensorPictures {
public:
  SensorPictures();
  ~SensorPictures();
  SensorPictures(const SensorPictures&) = delete;
  SensorPictures& operator=(const SensorPictures&) = delete;

  // Loads picture `id` in a context compatible with `window`'s (once; later calls keep it).
  void Load(CWnd* window, UINT id);
  // The picture's width and height; 0 when it was found nowhere or never loaded.
  int Width(UINT id) const;
  int Height(UINT id) const;
  // Copies the picture stretched to (w, h) at (x, y); pixels of `key` are not painted.
  void Draw(CDC& dc, UINT id, int x, int y, int w, int h, COLORREF key) const;
  // At its own size.
  void Draw(CDC& dc, UINT id, int x, int y, COLORREF key) const;

private:
  struct Picture;
  const Picture* Find(UINT id) const;
  std::map<UINT, std::unique_ptr<Picture>> m_pictures;
};
