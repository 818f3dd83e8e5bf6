/*
 * A tool-menu row: the schema reads only title, while initWithTitle builds a row in code and sets
 * its icon from ui::Image::named.
 */
#include "kestrel/core/models/tvq_tool_item.h"

#include "platform/ui/image/image.h"

const ModelSchema& TVQToolItem::modelSchema() {
  static const ModelSchema schema = SchemaBuilder<TVQToolItem>("TVQToolItem").value("title", &TVQToolItem::title).build();
  return schema;
}

std::shared_ptr<TVQToolItem> TVQToolItem::initWithTitle(const std::string& title, const std::string& iconName) {
  auto item = std::make_shared<TVQToolItem>();
  item->setTitleAndIcon(title, iconName);
  return item;
}

void TVQToolItem::setTitleAndIcon(const std::string& title, const std::string& iconName) {
  this->title = title;
  icon = ui::Image::named(iconName);
}
