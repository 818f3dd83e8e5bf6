#pragma once
// What the mail and SMS composers' sheets share (for platform/sdk's own files): the lines of a
// message under a bar — one row per header text, the body, then a box per attachment with
// its name and size.
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/composers.h"
#include "platform/ui/controls/label.h"

namespace sdk::sheet {

// "a, b, c".
std::string listText(const std::vector<std::string>& list);

// Adds the rows from `top` down in `root`, `width` wide; the labels go to `lines` (the body
// after the rows, then each attachment's name and size).
void addMessageLines(ui::View& root, double top, double width, const std::vector<std::string>& rows,
                     const std::string& body, const std::vector<ComposerAttachment>& attachments,
                     std::vector<std::shared_ptr<ui::Label>>& lines);

}  // namespace sdk::sheet
