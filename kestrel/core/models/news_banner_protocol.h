#pragma once
// What the news banner carousel asks of each page's item: the picture address and the title.
#include <string>

class NewsBannerProtocol {
 public:
  virtual ~NewsBannerProtocol() = default;
  virtual std::string thumbnail() const = 0;
  virtual std::string title() const = 0;
};
