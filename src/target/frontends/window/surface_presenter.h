// Shows frames in the window without a renderer: scaled in software (SharpScaler) straight
// into the window's own pixels, which SDL hands to the X server through shared memory. For
// hosts whose OpenGL is software anyway, where this costs a fraction of the GL path and
// starts without loading the GL driver at all. Presents at once: there is no vsync to wait for.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "target/runner/aspect_fit.h"
#include "target/frontends/window/presenter.h"
#include "target/frontends/window/sharp_scaler.h"

namespace target {

class SurfacePresenter : public Presenter {
 public:
  // Null when the window has no surface of its own to draw into (some video drivers).
  static std::unique_ptr<SurfacePresenter> Create(SDL_Window* window);

  void Draw() override;
  void Present() override;
  void Recreate() override { layoutDrawn_ = false; }
  void WindowChanged() override { layoutDrawn_ = false; }
  void SetSharp(bool sharp) override {
    Presenter::SetSharp(sharp);
    scaler_.SetNearest(sharp);
  }

 private:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  void Convert() override;

  SDL_Window* window_;
  std::vector<std::uint32_t> native_;  // the frame's pixels, 0xAARRGGBB
  std::vector<std::uint32_t> scaled_;  // the picture, where the surface's format needs converting
  SharpScaler scaler_;
  PixelRect area_;
  int surfaceWidth_ = 0, surfaceHeight_ = 0;
  bool layoutDrawn_ = false;  // the black around the picture is on the surface
  bool wholeWindow_ = true;   // the next present updates the bars too
};

}  // namespace target
