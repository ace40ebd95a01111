#pragma once
// Input text inside the batch program's messages. A table's header, its fields and a file
// name are written by someone else: raw, an escape sequence among them would reach the
// user's terminal (retitle the window, clear the screen) and a megabyte field would fill
// it. Every piece of input text in a message goes through here.

#include <cstddef>
#include <string>
#include <string_view>

namespace karventolumis::batch {

// As many characters as a message shows of one piece of input text.
inline constexpr std::size_t longest_shown_text = 40;

// `text` safe to print: UTF-8 characters as they are, but a backslash as \\, control
// characters (C0, DEL and C1) and bytes that are not UTF-8 as \xHH per byte (ESC as \x1b);
// cut after `longest` characters with "...".
std::string escaped(std::string_view text, std::size_t longest = longest_shown_text);

// escaped(text) in double quotes: a field's value in a message.
std::string shown(std::string_view text);

}  // namespace karventolumis::batch
