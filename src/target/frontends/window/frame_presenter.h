// Shows frames in the window through an SDL renderer (the GPU path): the native image
// (320x200 or 720x400) enlarged by a whole factor with nearest neighbour, then filtered
// linearly into the largest 4:3 area of the window's pixels (high-DPI aware), black around it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "target/machine/scanout.h"
#include "target/frontends/window/presenter.h"

namespace target {

class FramePresenter : public Presenter {
 public:
  explicit FramePresenter(SDL_Renderer* renderer);
  ~FramePresenter() override;
  FramePresenter(const FramePresenter&) = delete;
  FramePresenter& operator=(const FramePresenter&) = delete;

  void Draw() override;
  void Present() override;  // waits for the host's vsync where there is one
  void Recreate() override;

 private:
  void Convert() override;  // converts and uploads
  void DestroyTextures();
  bool EnsureNative(int width, int height);
  bool EnsurePrescaled(int width, int height);
  void DrawHint(const SDL_Rect& area);
  void DrawOverlayTexture(const OverlayLayer& overlay, const SDL_Rect& dest);

  SDL_Renderer* renderer_;
  SDL_Texture* native_ = nullptr;
  SDL_Texture* prescaled_ = nullptr;
  SDL_Texture* hintTexture_ = nullptr;
  int hintGeneration_ = -1;  // of the hint hintTexture_ holds
  int nativeWidth_ = 0, nativeHeight_ = 0;
  int prescaledWidth_ = 0, prescaledHeight_ = 0;
  int maxTextureSize_ = 4096;
  bool targetsSupported_ = false;
  std::vector<std::uint32_t> argb_;
  SDL_Texture* overlayTexture_ = nullptr;  // the console, blended over the picture
  int overlayWidth_ = 0, overlayHeight_ = 0;
  std::vector<Rect> uploaded_;             // what the texture holds of the last drawing
  std::vector<std::uint32_t> rows_;
};

}  // namespace target
