#pragma once
// The app's image additions: pictures of views and colours, the JPEG compression loop of
// uploads, the orientation fix, resizing, cropping, rotation, masks, rounded corners and
// two blurs (UIImageAdditions); view snapshots, colour, framed and gradient pictures and
// the box blur (UIImageTVQUtilities).
//
// Every function returns a new picture and leaves its input alone; a null input gives
// null (empty data for the compression). Only the compression runs off the main thread
// (it touches no view).
#include <string>
#include <vector>

#include "platform/ui/geometry/affine_transform.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/geometry/geometry.h"
#include "platform/ui/image/image.h"

namespace ui {
class View;
}

namespace UIImageAdditions {

enum class InterpolationQuality { Default, None, Low, Medium, High };

// The view's tree drawn at the screen's scale, in its bounds' size.
ui::ImagePtr imageWithView(ui::View& view);
// One point, or `size` points, of the colour at the screen's scale.
ui::ImagePtr imageWithColor(const ui::Color& color);
ui::ImagePtr imageWithColor(const ui::Color& color, const ui::Size& size);
// Stretched into `size` points at the screen's scale.
ui::ImagePtr imageWithImage(const ui::ImagePtr& image, const ui::Size& size);
// The picture itself.
ui::ImagePtr imageWithGaussianBlur(const ui::ImagePtr& image);
// JPEG data of at most `maxFileSizeInMegas` MiB where a quality allows it: qualities 1.0,
// 0.9 ... 0.1 are tried in turn (ten encodings at most) and the first that fits is
// returned, else the quality-0.1 data.
std::string compressImageWithMaxFileSizeInMegas(const ui::ImagePtr& image, double maxFileSizeInMegas);
// The view's tree in a canvas twice its size (the layer scaled to fill it).
ui::ImagePtr screenshotFromView(ui::View& view);
// A part of the stored pixels (pixel coordinates), scale 1, orientation kept.
ui::ImagePtr croppedImage(const ui::ImagePtr& image, const ui::Rect& pixelRect);
// Resized to fit (aspect fit) or fill (aspect fill) `bounds` keeping its proportions; null
// for any other content mode.
ui::ImagePtr resizedImageWithContentMode(const ui::ImagePtr& image, ui::ContentMode mode, const ui::Size& bounds,
                                         InterpolationQuality quality);
// Upright in a bitmap of `newSize` pixels (rounded up), scale 1, without alpha.
ui::ImagePtr resizedImage(const ui::ImagePtr& image, const ui::Size& newSize, InterpolationQuality quality);
// The stored pixels drawn through `transform` into a rectangle of `newSize` (sides
// exchanged when `drawTransposed`) in a bitmap of `newSize` pixels without alpha.
ui::ImagePtr resizedImage(const ui::ImagePtr& image, const ui::Size& newSize, const ui::AffineTransform& transform,
                          bool drawTransposed, InterpolationQuality quality);
// The transform that turns the stored pixels upright in a canvas of `size`.
ui::AffineTransform transformForOrientation(const ui::ImagePtr& image, const ui::Size& size);
// Upright with orientation up; the same object when it already is.
ui::ImagePtr fixOrientation(const ui::ImagePtr& image);
ui::ImagePtr rotatedByDegrees(const ui::ImagePtr& image, double degrees);
// Clipped to a rounded rectangle of its own size; a radius of 0 means 8. `size` is unused.
ui::ImagePtr createRoundedRectImage(const ui::ImagePtr& image, const ui::Size& size, double radius);
// Shown where the mask is black, hidden where it is white.
ui::ImagePtr maskedImage(const ui::ImagePtr& image, const ui::ImagePtr& mask);
// Gaussian blur after a JPEG round trip at quality 1.0: kernel radius half of
// (level × 0.1, at most 0.1) × the shorter side, made even; no alpha.
ui::ImagePtr gaussBlur(const ui::ImagePtr& image, double level);

}  // namespace UIImageAdditions

namespace UIImageTVQUtilities {

// The view's tree at the screen's scale.
ui::ImagePtr convertViewToImage(ui::View& view);
// One pixel of the colour at scale 1.
ui::ImagePtr imageWithColor(const ui::Color& color);
// A picture of `backFrame`'s size in the colour with the image, in `imageFrame`'s size,
// centred on it.
ui::ImagePtr imageWithOriginalImage(const ui::ImagePtr& image, const ui::Rect& imageFrame, const ui::Color& backColor,
                                    const ui::Rect& backFrame);
// Evenly spaced colours from top to bottom over the frame's size.
ui::ImagePtr imageWithGradientColors(const std::vector<ui::Color>& colors, const ui::Rect& frame);
// Three passes of a box blur of size amount × 40 (made odd; 21 for an amount outside 0
// to 1) in both directions; no alpha.
ui::ImagePtr blurredImage(const ui::ImagePtr& image, double blurAmount);

}  // namespace UIImageTVQUtilities
