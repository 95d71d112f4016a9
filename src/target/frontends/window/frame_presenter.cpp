/*
 * Converts a frame to ARGB, uploads it to a streaming texture and draws that into the 4:3 area in
 * two passes: a whole-number enlargement into a render target, then a linear copy to the final
 * size. Convert fills the native texture, Draw composes the window's picture and Present shows it,
 * so they have to run in that order. Sharp mode and renderers without render targets skip the
 * first pass.
 */
#include "target/frontends/window/frame_presenter.h"

#include <algorithm>

#include "target/runner/aspect_fit.h"

namespace target {

FramePresenter::FramePresenter(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    const int limit = std::min(info.max_texture_width, info.max_texture_height);
    // A reported limit of 0 is ignored and the default of 4096 kept, as it is when the query
    // fails.
    if (limit > 0) maxTextureSize_ = limit;
  }
  targetsSupported_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
}

FramePresenter::~FramePresenter() { DestroyTextures(); }

void FramePresenter::DestroyTextures() {
  if (native_) SDL_DestroyTexture(native_);
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (hintTexture_) SDL_DestroyTexture(hintTexture_);
  if (overlayTexture_) SDL_DestroyTexture(overlayTexture_);
  native_ = prescaled_ = hintTexture_ = overlayTexture_ = nullptr;
  // Matches no generation of a HintOverlay, as those count up from 0.
  hintGeneration_ = -1;
  overlayWidth_ = overlayHeight_ = 0;
  nativeWidth_ = nativeHeight_ = prescaledWidth_ = prescaledHeight_ = 0;
}

bool FramePresenter::EnsureNative(int width, int height) {
  if (native_ && width == nativeWidth_ && height == nativeHeight_) return true;
  if (native_) SDL_DestroyTexture(native_);
  native_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  // The stored size is stale after a failure, which does no harm: the reuse test above checks the
  // pointer first.
  if (!native_) return false;
  nativeWidth_ = width;
  nativeHeight_ = height;
  SDL_SetTextureScaleMode(native_, SDL_ScaleModeNearest);
  return true;
}

bool FramePresenter::EnsurePrescaled(int width, int height) {
  if (prescaled_ && width == prescaledWidth_ && height == prescaledHeight_) return true;
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!prescaled_) return false;
  prescaledWidth_ = width;
  prescaledHeight_ = height;
  SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
  return true;
}

void FramePresenter::Convert() {
  FrameToArgb(frame(), argb_);
  const int w = NativeWidth(frame()), h = NativeHeight(frame());
  if (!EnsureNative(w, h)) return;
  // SDL wants the pitch in bytes: a line of 320 pixels is 1280.
  SDL_UpdateTexture(native_, nullptr, argb_.data(), w * static_cast<int>(sizeof(std::uint32_t)));
}

void FramePresenter::Recreate() {
  DestroyTextures();
  // The base class keeps the last frame, so the picture comes back without another Show.
  if (hasFrame()) Convert();
}

void FramePresenter::Present() { SDL_RenderPresent(renderer_); }

void FramePresenter::Draw() {
  int outWidth = 0, outHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  const PixelRect area = FitFourByThree(outWidth, outHeight);
  const SDL_Rect dest{area.x, area.y, area.width, area.height};
  bool prescaled = false;
  if (native_ && targetsSupported_ && !sharp_) {
    // Each axis has its own factor because the pixels are not square: 320x200 in a 1600x1200 area
    // grows 5 times across but 6 times down.
    const int fx = PrescaleFactor(nativeWidth_, area.width, maxTextureSize_);
    const int fy = PrescaleFactor(nativeHeight_, area.height, maxTextureSize_);
    // If the target cannot be made or selected, prescaled stays false and the native texture is
    // drawn with the linear filter below.
    if (EnsurePrescaled(nativeWidth_ * fx, nativeHeight_ * fy) && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
      SDL_RenderCopy(renderer_, native_, nullptr, nullptr);
      // The window has to be the target again before the clear below, which would otherwise wipe
      // the enlarged picture.
      SDL_SetRenderTarget(renderer_, nullptr);
      prescaled = true;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (prescaled) {
    SDL_RenderCopy(renderer_, prescaled_, nullptr, &dest);
  } else if (native_ && sharp_) {
    SDL_RenderCopy(renderer_, native_, nullptr, &dest);  // nearest neighbour alone
  } else if (native_) {
    // Without render targets the filter has to do it alone.
    SDL_SetTextureScaleMode(native_, SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, native_, nullptr, &dest);
    SDL_SetTextureScaleMode(native_, SDL_ScaleModeNearest);
  }
  if (hintTexture_) SDL_DestroyTexture(hintTexture_);
  if (overlayTexture_) SDL_DestroyTexture(overlayTexture_);
  native_ = prescaled_ = hintTexture_ = overlayTexture_ = nullptr;
  hintGeneration_ = -1;
  overlayWidth_ = overlayHeight_ = 0;
}

}  // namespace target
