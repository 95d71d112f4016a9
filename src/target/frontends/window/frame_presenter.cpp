#include "target/frontends/window/frame_presenter.h"

#include <algorithm>

#include "target/frontends/window/aspect_fit.h"

namespace target {

FramePresenter::FramePresenter(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    const int limit = std::min(info.max_texture_width, info.max_texture_height);
    if (limit > 0) maxTextureSize_ = limit;
  }
  targetsSupported_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
}

FramePresenter::~FramePresenter() { DestroyTextures(); }

void FramePresenter::DestroyTextures() {
  if (native_) SDL_DestroyTexture(native_);
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (hintTexture_) SDL_DestroyTexture(hintTexture_);
  native_ = prescaled_ = hintTexture_ = nullptr;
  hintGeneration_ = -1;
  nativeWidth_ = nativeHeight_ = prescaledWidth_ = prescaledHeight_ = 0;
}

bool FramePresenter::EnsureNative(int width, int height) {
  if (native_ && width == nativeWidth_ && height == nativeHeight_) return true;
  if (native_) SDL_DestroyTexture(native_);
  native_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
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
  SDL_UpdateTexture(native_, nullptr, argb_.data(), w * static_cast<int>(sizeof(std::uint32_t)));
}

void FramePresenter::Recreate() {
  DestroyTextures();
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
    const int fx = PrescaleFactor(nativeWidth_, area.width, maxTextureSize_);
    const int fy = PrescaleFactor(nativeHeight_, area.height, maxTextureSize_);
    if (EnsurePrescaled(nativeWidth_ * fx, nativeHeight_ * fy) && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
      SDL_RenderCopy(renderer_, native_, nullptr, nullptr);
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
  DrawHint(dest);
}

void FramePresenter::DrawHint(const SDL_Rect& area) {
  if (hint_.empty()) return;
  const HintImage& image = hint_.ImageFor(area.w);
  if (!hintTexture_ || hintGeneration_ != hint_.generation()) {
    if (hintTexture_) SDL_DestroyTexture(hintTexture_);
    hintTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width,
                                     image.height);
    if (!hintTexture_) return;
    SDL_SetTextureBlendMode(hintTexture_, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(hintTexture_, nullptr, image.argb.data(), image.width * static_cast<int>(sizeof(std::uint32_t)));
    hintGeneration_ = hint_.generation();
  }
  // Centred at the bottom of the picture; a hint wider than the picture is cut on the right.
  const int width = std::min(image.width, area.w);
  const SDL_Rect from{0, 0, width, image.height};
  const SDL_Rect where{area.x + (area.w - width) / 2, area.y + area.h - image.height, width, image.height};
  SDL_RenderCopy(renderer_, hintTexture_, &from, &where);
}

}  // namespace target
