#include "target/frontends/window/surface_presenter.h"

#include <algorithm>

namespace target {

std::unique_ptr<SurfacePresenter> SurfacePresenter::Create(SDL_Window* window) {
  // SDL would otherwise back the window's surface with a GL texture: the very cost this avoids.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(window)) return nullptr;
  return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window));
}

void SurfacePresenter::Convert() { FrameToArgb(frame(), native_); }

void SurfacePresenter::Draw() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (!surface) return;
  if (!layoutDrawn_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    area_ = FitFourByThree(surface->w, surface->h);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    layoutDrawn_ = wholeWindow_ = true;
  }
  if (!hasFrame() || area_.width <= 0 || area_.height <= 0) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const int nativeWidth = NativeWidth(frame()), nativeHeight = NativeHeight(frame());
  const std::uint32_t format = surface->format->format;
  auto* origin = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(area_.y) * surface->pitch +
                 static_cast<std::ptrdiff_t>(area_.x) * surface->format->BytesPerPixel;
  // The hint goes over the scaled picture, centred at its bottom (from the left if too wide);
  // the console over both.
  auto drawHint = [&](std::uint32_t* pixels, std::ptrdiff_t pitch) {
    if (hint_.empty()) return;
    const HintImage& hint = hint_.ImageFor(area_.width);
    BlendHint(hint, pixels, pitch, area_.width, area_.height, std::max(0, (area_.width - hint.width) / 2),
              area_.height - hint.height);
  };
  const OverlayLayer* overlay = DrawOverlay(area_.width, area_.height);
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {  // the X server's usual
    auto* pixels = reinterpret_cast<std::uint32_t*>(origin);
    scaler_.Scale(native_.data(), nativeWidth, nativeHeight, pixels, surface->pitch / 4, area_.width, area_.height);
    drawHint(pixels, surface->pitch / 4);
    if (overlay) overlay->BlendOnto(pixels, surface->pitch / 4);
  } else {
    scaled_.resize(static_cast<std::size_t>(area_.width) * static_cast<std::size_t>(area_.height));
    scaler_.Scale(native_.data(), nativeWidth, nativeHeight, scaled_.data(), area_.width, area_.width, area_.height);
    drawHint(scaled_.data(), area_.width);
    if (overlay) overlay->BlendOnto(scaled_.data());
    SDL_ConvertPixels(area_.width, area_.height, SDL_PIXELFORMAT_ARGB8888, scaled_.data(), area_.width * 4, format,
                      origin, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void SurfacePresenter::Present() {
  if (wholeWindow_) {
    SDL_UpdateWindowSurface(window_);
    wholeWindow_ = false;
    return;
  }
  // Only the picture changed: the bars around it stay on the screen as they are.
  const SDL_Rect rect{area_.x, area_.y, area_.width, area_.height};
  SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

}  // namespace target
