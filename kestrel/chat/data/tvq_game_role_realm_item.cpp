// Kept apart from the stored classes so that they need nothing of the app's models.
#include "kestrel/chat/data/bh_chat_objects.h"
#include "kestrel/core/models/tool_models.h"

std::shared_ptr<TVQGameRoleRealmItem> TVQGameRoleRealmItem::initWithRoleItem(const TVQGameRoleItem& role) {
  auto item = std::make_shared<TVQGameRoleRealmItem>();
  // A role id may come as a number: its decimal text is stored.
  if (!role.roleName.isNil()) item->name = role.roleName.description();
  if (!role.roleId.isNil()) item->roleId = role.roleId.description();
  return item;
}
