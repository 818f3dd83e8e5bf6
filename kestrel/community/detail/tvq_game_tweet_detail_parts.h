#pragma once
// What the post page's own files share (the page, its sharing and deleting, its speech-to-text;
// tvq_game_tweet_detail_table_view_controller.h): the statistics event, a reply's message, the
// refusal of a delete, the delete confirmation, whether a uid is the player's.
#include <functional>
#include <memory>
#include <string>

#include "kestrel/core/helpers/request_gate.h"

class BaseHttpResponseResult;
class ModelValue;
class TVQGameNormalHttpResponseResult;

namespace post_page {

void event(const std::string& name);
std::string messageOf(const std::shared_ptr<BaseHttpResponseResult>& result);
// A delete the server did not do: its message (or the no-network text) in the window.
bool deleteRefused(const std::shared_ptr<TVQGameNormalHttpResponseResult>& result);
// What a delete tapped again while the same delete is out says, in the window.
inline constexpr const char* kDeleteOutText = "正在删除，请稍候";
// "确定要删除吗？" with "取消" and "确定", held by the delete's pass from the tap: nothing is
// asked without a pass (a delete of the same thing is out or asked already), and the player is
// told why (kDeleteOutText); the block runs on "确定" with the pass for its request, "取消"
// frees it.
void confirmDelete(RequestGate::Pass pass, std::function<void(RequestGate::Pass)> confirmed);
bool isCurrentUser(const ModelValue& uid);

}  // namespace post_page
