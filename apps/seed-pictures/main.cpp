// kestrel-seed-pictures FOLDER
//
// Draws the large seed pictures that kestrel-services' media host serves (news covers and post
// pictures, each at least 1280 pixels wide) and the sample videos (short clips of the same
// landscapes with the sun and the clouds moving) into FOLDER. The build runs it, so the
// repository keeps no large picture files; a file of the same name in services/seed/media or a
// data folder's media wins over these.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/media/video/video_decoder.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/image/image.h"

namespace {

using ui::Color;
using ui::Point;
using ui::Rect;

struct Scene {
  const char* name;
  int width, height;
  Color skyTop, skyBottom, sun;
  std::vector<Color> ridges;  // far to near
  bool moon;
};

// A ridge line across the picture: a sum of waves seeded by the layer.
void ridge(ui::GraphicsContext& c, double w, double h, double base, double height, int layer, const Color& colour) {
  c.setFillColor(colour);
  c.beginPath();
  c.moveTo(Point(0, h));
  for (int i = 0; i <= 128; ++i) {
    double x = w * i / 128;
    double t = double(i) / 128 * 6.2832;
    double y = base - height * (0.55 * std::sin(t * (1.3 + layer * 0.4) + layer) +
                                0.3 * std::sin(t * (3.1 + layer) + 2 * layer) + 0.15 * std::sin(t * 7.7 + layer));
    c.lineTo(Point(x, y));
  }
  c.lineTo(Point(w, h));
  c.closePath();
  c.fillPath();
}

// `t` from 0 to 1 moves the sun and the clouds across (0 for the still pictures).
ui::ImagePtr draw(const Scene& s, double t = 0) {
  const double w = s.width, h = s.height;
  ui::GraphicsContext c(ui::Size(w, h), 1, true);
  c.drawLinearGradient({s.skyTop, s.skyBottom}, {}, Point(0, 0), Point(0, h * 0.75));
  // The sun (or moon) with a soft halo.
  Point centre(w * (0.7 - 0.5 * t), h * (0.3 + 0.12 * std::sin(t * 3.1416)));
  for (int i = 6; i >= 1; --i) {
    Color halo = s.sun;
    halo.a = 0.05;
    c.setFillColor(halo);
    double r = h * 0.07 * (1 + i * 0.35);
    c.fillEllipse(Rect(centre.x - r, centre.y - r, 2 * r, 2 * r));
  }
  c.setFillColor(s.sun);
  double r = h * 0.07;
  c.fillEllipse(Rect(centre.x - r, centre.y - r, 2 * r, 2 * r));
  if (s.moon) {
    c.setFillColor(s.skyTop);
    c.fillEllipse(Rect(centre.x - r * 0.55, centre.y - r * 1.15, 2 * r, 2 * r));
  }
  // Clouds: rows of overlapping ellipses.
  c.setFillColor(Color(1, 1, 1, 0.35));
  for (int k = 0; k < 3; ++k) {
    double cx = w * (0.15 + 0.3 * k + 0.25 * t * (k + 1)), cy = h * (0.16 + 0.07 * k);
    for (int j = 0; j < 5; ++j) {
      double rw = w * 0.05 * (1 + (j % 3) * 0.4), rh = h * 0.035;
      c.fillEllipse(Rect(cx + j * w * 0.035 - rw, cy - rh * (1 + (j % 2) * 0.5), 2 * rw, 2 * rh));
    }
  }
  // Mountain ridges, far to near, and the water's reflection line.
  for (size_t i = 0; i < s.ridges.size(); ++i) {
    double base = h * (0.55 + 0.12 * double(i));
    ridge(c, w, h, base, h * (0.16 - 0.03 * double(i)), int(i), s.ridges[i]);
  }
  c.setFillColor(Color(1, 1, 1, 0.18));
  for (int i = 0; i < 8; ++i) c.fillRect(Rect(w * (0.55 + 0.02 * i), h * (0.9 + 0.012 * i), w * 0.2 - w * 0.02 * i, 2));
  return c.takeImage();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrel-seed-pictures FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  if (!base::files::createDirectories(folder)) {
    std::fprintf(stderr, "kestrel-seed-pictures: cannot create %s\n", folder.c_str());
    return 1;
  }
  auto rgb = [](int r, int g, int b) { return Color::rgb255(r, g, b); };
  const std::vector<Scene> scenes = {
      {"cover-1.png", 1280, 720, rgb(40, 70, 130), rgb(240, 170, 120), rgb(255, 236, 200),
       {rgb(110, 100, 140), rgb(70, 70, 110), rgb(35, 40, 70)}, false},
      {"cover-2.png", 1280, 720, rgb(20, 30, 70), rgb(80, 110, 170), rgb(245, 245, 225),
       {rgb(60, 80, 120), rgb(40, 55, 90), rgb(20, 28, 50)}, true},
      {"cover-3.png", 1280, 720, rgb(120, 200, 230), rgb(230, 245, 250), rgb(255, 250, 220),
       {rgb(120, 170, 150), rgb(70, 140, 110), rgb(40, 100, 80)}, false},
      {"cover-4.png", 1280, 720, rgb(200, 90, 70), rgb(250, 210, 140), rgb(255, 240, 200),
       {rgb(170, 90, 90), rgb(120, 60, 70), rgb(70, 35, 45)}, false},
      {"picture-1.jpg", 1280, 960, rgb(70, 130, 200), rgb(210, 235, 245), rgb(255, 255, 235),
       {rgb(120, 150, 170), rgb(80, 120, 110), rgb(40, 80, 70), rgb(25, 55, 50)}, false},
  };
  for (const auto& scene : scenes) {
    auto image = draw(scene);
    std::string name = scene.name;
    std::string data = name.size() > 4 && name.substr(name.size() - 4) == ".jpg" ? image->jpegData(0.85) : image->pngData();
    std::string path = base::files::join(folder, name);
    if (data.empty() || !base::files::writeAtomic(path, data, 0644)) {
      std::fprintf(stderr, "kestrel-seed-pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  // The sample videos: 12 seconds at 15 frames a second.
  const std::vector<std::pair<const char*, Scene>> videos = {
      {"video-1.mp4", {"", 640, 360, rgb(40, 70, 130), rgb(240, 170, 120), rgb(255, 236, 200),
                       {rgb(110, 100, 140), rgb(70, 70, 110), rgb(35, 40, 70)}, false}},
      {"video-2.mp4", {"", 640, 360, rgb(120, 200, 230), rgb(230, 245, 250), rgb(255, 250, 220),
                       {rgb(120, 170, 150), rgb(70, 140, 110), rgb(40, 100, 80)}, false}},
  };
  constexpr double kVideoSeconds = 12;
  constexpr int kVideoRate = 15;
  for (const auto& [name, scene] : videos) {
    std::string path = base::files::join(folder, name);
    const Scene& s = scene;
    auto error = media::writeClip(path, kVideoSeconds, s.width, s.height, kVideoRate, [&s](int frame) {
      return draw(s, frame / (kVideoSeconds * kVideoRate))->bitmap();
    });
    if (error) {
      std::fprintf(stderr, "kestrel-seed-pictures: cannot write %s: %s\n", path.c_str(), error->debugDescription().c_str());
      return 1;
    }
  }
  return 0;
}
