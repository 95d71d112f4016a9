// What the window loop asks of whatever puts frames on the window: the GPU path through an
// SDL renderer, or the software path straight into the window's pixels.
#pragma once

#include <string>

#include "target/frontends/window/key_hint.h"
#include <functional>
#include <optional>

#include "target/machine/scanout.h"
#include "target/runner/console/overlay_layer.h"

namespace target {

class Presenter {
 public:
  virtual ~Presenter() = default;
  void Show(const Frame& frame) {  // the picture from now on; drawn by the next Draw
    frame_ = frame;
    hasFrame_ = true;
    Convert();
  }
  virtual void Draw() = 0;     // the whole window: the picture in its 4:3 area, black around it
  virtual void Present() = 0;  // puts what Draw made on the screen
  // The renderer lost its textures (a device reset): set up again from the frame.
  virtual void Recreate() {}
  // The window was exposed or changed its size: the next Draw and Present cover all of it.
  virtual void WindowChanged() {}

  // Hard-edged pixels (nearest neighbour) instead of the smooth final filter.
  virtual void SetSharp(bool sharp) { sharp_ = sharp; }
  // A line of the host's over the bottom of the picture (empty: none), from the next Draw on.
  void SetHint(std::string text) { hint_.SetText(std::move(text)); }

  bool hasFrame() const { return hasFrame_; }
  const Frame& frame() const { return frame_; }

  // Drawn by each Draw over the picture, at the picture area's size; none when empty.
  std::function<void(OverlayLayer&)> drawOverlay;

 protected:
  virtual void Convert() = 0;  // frame() changed
  // The overlay for an area of this size, drawn afresh; null when there is none.
  const OverlayLayer* DrawOverlay(int width, int height) {
    if (!drawOverlay || width <= 0 || height <= 0) return nullptr;
    if (!overlay_ || overlay_->width() != width || overlay_->height() != height) overlay_.emplace(width, height);
    drawOverlay(*overlay_);
    return &*overlay_;
  }

  bool sharp_ = false;
  HintOverlay hint_;

 private:
  Frame frame_;
  bool hasFrame_ = false;
  std::optional<OverlayLayer> overlay_;
};

}  // namespace target
