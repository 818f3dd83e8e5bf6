#include "platform/ui/render/window_host.h"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/text_input.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/render/screen_renderer.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/memory_pressure.h"

namespace ui {

namespace {

// The event that wakes the window's wait when another thread posts work to the main loop;
// one at a time in the queue.
Uint32 wakeEventType = 0;
std::atomic<bool> wakePending{false};

// A row of premultiplied pixels as opaque 0xFFRRGGBB pixels over white: each component
// c + (255 - a), which a premultiplied component (c <= a) keeps within a byte; a damaged pixel
// saturates at white instead of spilling into its neighbour component. Four pixels at a time
// where the processor has SSE2 (every x86-64 one): this runs over every changed pixel of
// every frame.
void windowHostOverWhite(const std::uint32_t* __restrict row, int width, std::uint32_t* __restrict to) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i full = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i ones = _mm_set1_epi32(0xFF);
  for (; x + 4 <= width; x += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    __m128i white = _mm_sub_epi32(ones, _mm_srli_epi32(p, 24));
    __m128i spread = _mm_or_si128(white, _mm_or_si128(_mm_slli_epi32(white, 8), _mm_slli_epi32(white, 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_adds_epu8(p, spread), full));
  }
#endif
  for (; x < width; ++x) {
    std::uint32_t p = row[x];
    std::uint32_t white = 255 - (p >> 24);
    auto over = [white](std::uint32_t c) { return std::min<std::uint32_t>(c + white, 255); };
    to[x] = 0xFF000000u | (over((p >> 16) & 0xFF) << 16) | (over((p >> 8) & 0xFF) << 8) | over(p & 0xFF);
  }
}

void wakeWindow() {
  if (wakeEventType == 0 || wakePending.exchange(true)) return;
  SDL_Event e{};
  e.type = wakeEventType;
  SDL_PushEvent(&e);
}

}  // namespace

WindowHost::WindowHost(std::string title, Size size, double scale, WindowHostHandlers handlers)
    : title_(std::move(title)), size_(size), scale_(scale), handlers_(std::move(handlers)) {}

WindowHost::~WindowHost() {
  base::RunLoop::setWakeHook(nullptr);
  screen_.reset();
  if (window_) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool WindowHost::open(std::string* problem) {
  // The window's pixels are put on it directly (XShm on X11), a frame's changed parts only:
  // no texture drawn through GL, which on a display without a GPU is drawn in software, all
  // of it, on every frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (problem) *problem = SDL_GetError();
    return false;
  }
  if (scale_ <= 0) {
    // What the display leaves free, less room for the window's title bar and frame.
    constexpr int kFrameAllowance = 64;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      scale_ = chooseScale(size_, Size(usable.w, usable.h - kFrameAllowance));
    } else {
      scale_ = 1;
    }
  }
  int w = static_cast<int>(std::lround(size_.width * scale_));
  int h = static_cast<int>(std::lround(size_.height * scale_));
  SDL_Window* window =
      SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
  if (!window) {
    if (problem) *problem = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  window_ = window;
  if (!SDL_GetWindowSurface(window)) {
    if (problem) *problem = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window, static_cast<int>(std::ceil(size_.width / 4)),
                           static_cast<int>(std::ceil(size_.height / 4)));
  SDL_StartTextInput();
  return true;
}

std::vector<std::uint32_t> WindowHost::framePixels(const Bitmap& frame) {
  return framePixels(frame, 0, 0, frame.width(), frame.height());
}

std::vector<std::uint32_t> WindowHost::framePixels(const Bitmap& frame, int x0, int y0, int width, int height) {
  x0 = std::clamp(x0, 0, frame.width());
  y0 = std::clamp(y0, 0, frame.height());
  width = std::clamp(width, 0, frame.width() - x0);
  height = std::clamp(height, 0, frame.height() - y0);
  std::vector<std::uint32_t> out(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    windowHostOverWhite(frame.row(y0 + y) + x0, width, out.data() + static_cast<size_t>(y) * width);
  }
  return out;
}

Point WindowHost::pointFromWindow(int x, int y, double scale) {
  double k = scale > 0 ? scale : 1;
  return Point((x + 0.5) / k, (y + 0.5) / k);
}

double WindowHost::chooseScale(Size size, Size available) {
  if (size.width <= 0 || size.height <= 0) return 1;
  for (double scale : {2.0, 1.0}) {
    if (size.width * scale <= available.width && size.height * scale <= available.height) return scale;
  }
  double fit = std::min(available.width / size.width, available.height / size.height);
  return std::max(fit, 0.25);
}

double WindowHost::scaleForWindow(Size size, int width, int height) {
  if (size.width <= 0 || size.height <= 0 || width <= 0 || height <= 0) return 1;
  return std::min(width / size.width, height / size.height);
}

WindowHostHandlers WindowHost::applicationHandlers() {
  auto textInput = []() -> TextInput* {
    // The responder stays alive while the registry holds it during this call.
    return dynamic_cast<TextInput*>(FirstResponderRegistry::current().get());
  };
  WindowHostHandlers h;
  h.touch = [](HostTouchPhase phase, const Point& location) {
    TouchPhase p = phase == HostTouchPhase::Began   ? TouchPhase::Began
                   : phase == HostTouchPhase::Moved ? TouchPhase::Moved
                                                    : TouchPhase::Ended;
    Application::shared()->sendTouches({{0, p, location}});
  };
  h.text = [textInput](const std::string& text) {
    auto keep = FirstResponderRegistry::current();
    if (auto* input = textInput()) input->insertText(text);
  };
  h.key = [textInput](HostKey key) {
    if (key == HostKey::Shake) {
      Application::shared()->shake();
      return;
    }
    auto keep = FirstResponderRegistry::current();
    TextInput* input = textInput();
    if (!input) return;
    if (key == HostKey::Backspace) input->deleteBackward();
    if (key == HostKey::Return) input->insertText("\n");
  };
  return h;
}

double WindowHost::showScreen() {
  if (!screen_ || screen_->scale() != scale_) {
    // A new scale draws every pixel again.
    screen_ = std::make_unique<ScreenRenderer>(scale_);
  }
  bool drew = false;
  double wait = screen_->drawIfDue(&drew);
  if (drew) {
    // A new screen's first frame is all of the window.
    blit(screen_->pixels(), screen_->lastDamagePixels(), screen_->framesDrawn() == 1);
    if (handlers_.frameShown) handlers_.frameShown();
  }
  return wait;
}

const Bitmap* WindowHost::shownPicture() {
  return screen_ && screen_->framesDrawn() > 0 ? &screen_->pixels() : nullptr;
}

void WindowHost::blit(const Bitmap& pixels, const std::vector<Rect>& parts, bool all) {
  auto* window = static_cast<SDL_Window*>(window_);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) return;
  // The picture's pixels are the window's, from its top left corner (drawn at its scale);
  // what the window has beyond them (while a resize settles) is black.
  std::vector<SDL_Rect> rects;
  if (all) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    rects.push_back({0, 0, pixels.width(), pixels.height()});
  } else {
    for (const auto& part : parts) {
      rects.push_back({static_cast<int>(part.x()), static_cast<int>(part.y()), static_cast<int>(part.width()),
                       static_cast<int>(part.height())});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (auto& r : rects) {
    r.w = std::max(0, std::min({r.w, pixels.width() - r.x, surface->w - r.x}));
    r.h = std::max(0, std::min({r.h, pixels.height() - r.y, surface->h - r.y}));
    if (r.x < 0 || r.y < 0 || r.w == 0 || r.h == 0) continue;
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(r.x) * surface->format->BytesPerPixel;
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
      // The window's own layout (X11's usual one): each row straight into it.
      for (int y = 0; y < r.h; ++y) {
        windowHostOverWhite(pixels.row(r.y + y) + r.x, r.w,
                            reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * surface->pitch));
      }
      continue;
    }
    auto converted = framePixels(pixels, r.x, r.y, r.w, r.h);
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, converted.data(), r.w * 4, format, target, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (all) {
    SDL_UpdateWindowSurface(window);
  } else if (!rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
  }
}

void WindowHost::run() {
  if (!window_) return;
  running_ = true;
  if (wakeEventType == 0) wakeEventType = SDL_RegisterEvents(1);
  base::RunLoop::setWakeHook(wakeWindow);
  // The application hears when the system's memory runs short.
  auto pressure = std::make_unique<MemoryPressureWatch>();
  while (running_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (wakeEventType != 0 && e.type == wakeEventType) wakePending = false;
      switch (e.type) {
        case SDL_QUIT: running_ = false; break;
        case SDL_WINDOWEVENT:
          // What the window shows is put on it again as it was (the picture is kept).
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            if (const Bitmap* shown = shownPicture()) blit(*shown, {}, true);
          }
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // The scale follows the window; the window then takes the picture's aspect.
            scale_ = scaleForWindow(size_, e.window.data1, e.window.data2);
            int w = static_cast<int>(std::lround(size_.width * scale_));
            int h = static_cast<int>(std::lround(size_.height * scale_));
            if (w != e.window.data1 || h != e.window.data2) SDL_SetWindowSize(static_cast<SDL_Window*>(window_), w, h);
            // The window's pixels are new: the picture goes on them again until the next frame.
            if (const Bitmap* shown = shownPicture()) blit(*shown, {}, true);
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT && handlers_.touch) {
            pressed_ = true;
            handlers_.touch(HostTouchPhase::Began, pointFromWindow(e.button.x, e.button.y, scale_));
          }
          break;
        case SDL_MOUSEMOTION:
          if (pressed_ && handlers_.touch)
            handlers_.touch(HostTouchPhase::Moved, pointFromWindow(e.motion.x, e.motion.y, scale_));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT && pressed_ && handlers_.touch) {
            pressed_ = false;
            handlers_.touch(HostTouchPhase::Ended, pointFromWindow(e.button.x, e.button.y, scale_));
          }
          break;
        case SDL_TEXTINPUT:
          if (handlers_.text) handlers_.text(e.text.text);
          break;
        case SDL_KEYDOWN: {
          if (!handlers_.key) break;
          if (e.key.keysym.sym == SDLK_z && (e.key.keysym.mod & KMOD_CTRL) && (e.key.keysym.mod & KMOD_SHIFT)) {
            if (!e.key.repeat) handlers_.key(HostKey::Shake);
            break;
          }
          switch (e.key.keysym.sym) {
            case SDLK_BACKSPACE: handlers_.key(HostKey::Backspace); break;
            case SDLK_RETURN: handlers_.key(HostKey::Return); break;
            case SDLK_ESCAPE: handlers_.key(HostKey::Escape); break;
            case SDLK_LEFT: handlers_.key(HostKey::Left); break;
            case SDLK_RIGHT: handlers_.key(HostKey::Right); break;
            case SDLK_UP: handlers_.key(HostKey::Up); break;
            case SDLK_DOWN: handlers_.key(HostKey::Down); break;
            default: break;
          }
          break;
        }
        default: break;
      }
    }
    base::RunLoop::main().runUntilIdle();
    if (!running_) break;
    // Then sleep until input comes, a timer or the next frame is due, or another thread
    // posts work (the wake hook): a still screen costs nothing.
    double wait = showScreen();
    if (wait != 0) SDL_WaitEventTimeout(nullptr, wait < 0 ? -1 : static_cast<int>(std::ceil(wait * 1000)));
  }
  base::RunLoop::setWakeHook(nullptr);
}

}  // namespace ui
