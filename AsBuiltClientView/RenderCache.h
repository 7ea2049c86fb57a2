// A plan view's render cache: the image of one square window of cells at one mip level, evaluated
// on the worker from a JSON image expression over the layers of the surface cache, double-buffered
// in toroidal surfaces so that panning re-evaluates only the exposed strips and readers always
// draw a complete image. It observes every layer its expression reads and re-evaluates the cells
// they report changed.
#pragma once

#include "AsBuiltClientView/ImageExpr.h"
#include "AsBuiltClientView/LayerManager.h"
#include "AsBuiltClientView/RectSet.h"
#include "AsBuiltClientView/ToroidSurface.h"

#include <boost/asio/io_context.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace asbuilt_client_view {

class RCExprContext;
class SurfaceManager;

class RenderCache : public SurfaceObserver, public std::enable_shared_from_this<RenderCache> {
public:
  static constexpr int kMaxEdge = 2048;
  // Smaller windows would not hold a whole 16-cell piece between two ring wraps.
  static constexpr int kMinEdge = 32;
  static constexpr int kBlockEdge = 256;
  static constexpr int kPieceEdge = 16;

  struct Buffer {
    Buffer(int edge, int bytesPerPixel) : surface(edge, bytesPerPixel) {}
    int x0 = 0;
    int y0 = 0;
    double minX = 0, minY = 0, maxX = -1, maxY = -1;
    ToroidSurface surface;
  };

  struct View {
    double centreX = 0, centreY = 0, rotation = 0, width = 0, height = 0, motionX = 0, motionY = 0;
  };

  // The front buffer for a reader, under the output lock held shared while this lives.
  class FrontReadLock {
  public:
    explicit FrontReadLock(RenderCache& cache) : lock(cache.outputLock), front(*cache.front) {}
    const ToroidSurface& Surface() const { return front.surface; }
    // min x, min y, max x, max y in meters.
    const double* Extent() const { return &front.minX; }

  private:
    std::shared_lock<std::shared_mutex> lock;
    const Buffer& front;
  };

  // edge above kMaxEdge is reduced to it (below kMinEdge raised to it); an edge that is not a power
  // of two or a pixel size other than 2 or 4 throws the surface's message. onUpdated runs on the
  // worker after each published pass.
  RenderCache(SurfaceManager& surfaces, boost::asio::io_context& worker, int edge, int bytesPerPixel,
              std::function<void()> onUpdated);
  ~RenderCache() override;

  // Any thread: the latest view (meters, radians) and the world offset in the direction of travel.
  void SetViewport(double motionX, double motionY, double centreX, double centreY, double rotation, double width,
                   double height);
  // Any thread: replaces the expression on the worker; an empty text removes it.
  void Configure(const std::string& json);
  // No callback after this; the expression is released on the worker.
  void Shutdown();
  // Worker: cells of the global level-0 grid that a layer changed.
  void OnSurfaceChanged(const RectSet& region) override;

  int Edge() const { return edge; }
  // Any thread: no pass is queued or running.
  bool Idle()
  {
    std::lock_guard lock(requestLock);
    return idle;
  }
  int BytesPerPixel() const { return bytesPerPixel; }

  // Worker jobs (posted by the calls above).
  void DoConfigure(const std::string& json);
  void EvaluatePass();

  // Worker-side state, read by tests on the worker.
  int Level() const { return level; }
  double MetersPerCell() const { return metersPerCell; }
  const RCExprContext* Context() const { return context.get(); }
  bool Configured() const { return bool(expression); }

private:
  using ExprPtr = asbuilt_core::Ptr<asbuilt_core::image_expr::ImageExpr>;

  void PostPass();
  // With requestLock held; true when a pass is to be posted.
  bool MarkDirty();
  // Steps of a pass: level and window of the current view, the cells to evaluate, evaluation.
  void ApplyView();
  void CollectChanges();
  void EvaluateBlocks();
  void SyncBackBuffer(Buffer& back, const Buffer& front, const RectSet& changes);

  SurfaceManager& surfaces;
  boost::asio::io_context& worker;
  const int edge;
  const int bytesPerPixel;
  const bool observerFlag = false;
  std::function<void()> onUpdated;
  std::mutex callbackLock;
  std::shared_mutex outputLock;
  Buffer buffers[2];
  Buffer* back = &buffers[0];
  Buffer* front = &buffers[1];

  std::mutex requestLock;
  bool dirty = false;
  bool viewChanged = false;
  bool idle = true;
  // Configurations posted but not yet run on the worker. A pass that finds one queued leaves the
  // pending view for it: a view asked for after Configure belongs to the new expression.
  int configuresQueued = 0;
  RectSet changes[2];
  RectSet* incomingChanges = &changes[0];
  RectSet* processingChanges = &changes[1];
  View views[2];
  View* pendingView = &views[0];
  View* currentView = &views[1];

  // Worker only.
  RectSet dirtyRegion;
  int level = -1;
  double metersPerCell = 0;
  int windowX0 = 0, windowY0 = 0, windowX1 = -1, windowY1 = -1;
  std::shared_ptr<RCExprContext> context;
  ExprPtr expression;
  RCEvalContext evalContext;
};

} // namespace asbuilt_client_view
