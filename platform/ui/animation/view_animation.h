#pragma once
// Block animations of views. Inside the animations block, changes of a view's animatable
// properties (frame, bounds, center, transform, alpha, background colour, and the layer's
// corner radius, border and shadow opacity) take their new model values at once; each
// change also becomes a layer animation from the value on screen to the new value, so that
// the presentation value moves over the duration. The completion runs once, on the run
// loop's clock, when every animation of the block has stopped (after delay + duration), with
// finished = false when one was removed early. A block that changes nothing still completes
// after delay + duration.
#include <functional>
#include <string>
#include <string_view>

namespace ui {

class Layer;

using AnimationOptions = unsigned;
namespace AnimationOption {
inline constexpr AnimationOptions LayoutSubviews = 1u << 0;
inline constexpr AnimationOptions AllowUserInteraction = 1u << 1;
inline constexpr AnimationOptions BeginFromCurrentState = 1u << 2;
inline constexpr AnimationOptions Repeat = 1u << 3;
inline constexpr AnimationOptions Autoreverse = 1u << 4;
inline constexpr AnimationOptions OverrideInheritedDuration = 1u << 5;
inline constexpr AnimationOptions OverrideInheritedCurve = 1u << 6;
// The curve is the number in bits 16 to 19 (a curve shifted left by 16).
inline constexpr AnimationOptions CurveEaseInOut = 0u << 16;
inline constexpr AnimationOptions CurveEaseIn = 1u << 16;
inline constexpr AnimationOptions CurveEaseOut = 2u << 16;
inline constexpr AnimationOptions CurveLinear = 3u << 16;
// Keyframe calculation mode in bits 10 to 12.
inline constexpr AnimationOptions CalculationModeLinear = 0u << 10;
inline constexpr AnimationOptions CalculationModeDiscrete = 1u << 10;
}  // namespace AnimationOption

// Curves as numbers (what keyboard notifications carry). Any other number eases in and out.
enum class AnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

class ViewAnimation {
 public:
  using Block = std::function<void()>;
  using Completion = std::function<void(bool finished)>;

  static void animate(double duration, double delay, AnimationOptions options, const Block& animations,
                      Completion completion = nullptr);
  // A spring with a damping ratio (1: no overshoot) that settles within the duration, and
  // an initial velocity in units of the whole distance per second.
  static void animateWithSpring(double duration, double delay, double dampingRatio, double velocity,
                                AnimationOptions options, const Block& animations, Completion completion = nullptr);
  // Keyframes: inside `animations`, each addKeyframe names a part of the duration (start and
  // length as fractions) and the changes made in it.
  static void animateKeyframes(double duration, double delay, AnimationOptions options, const Block& animations,
                               Completion completion = nullptr);
  static void addKeyframe(double relativeStart, double relativeDuration, const Block& changes);

  // Runs the block with its changes applied at once, unanimated.
  static void performWithoutAnimation(const Block& changes);
  static void setAnimationsEnabled(bool enabled);
  static bool areAnimationsEnabled();
  // Inside an animations block.
  static bool isCollecting();

  // Called by layers before an animatable value changes.
  static void layerWillChange(Layer& layer, std::string_view keyPath);
};

}  // namespace ui
