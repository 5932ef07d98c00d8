// The comment that ends every run: chosen by the score, in a colour of its own.
#pragma once

#include <cstdint>
#include <string_view>

#include "calc/text_values.h"
#include "ui/draw_panel.h"

namespace yaoheng::calc {

// The twenty comments in code page 936, each followed by "$" (802 bytes).
std::string_view CommentTable();

// Sets the panel's text colour to the comment's colour and writes "评论:" and the
// comment chosen by the score (0 to 100).
void ShowComment(std::int32_t score, ui::DrawPanel& panel, const FatalReport& fatal);

}  // namespace yaoheng::calc
