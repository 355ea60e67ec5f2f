#pragma once
// The help viewer: shows one topic of the help file in a window (the kit's
// window 12) until the user leaves it with Esc. Long topics scroll with the
// arrows, PgUp, PgDn, Home and End.
//
// The help file is plain UTF-8 text. A line "@topic N" starts topic N; the
// lines after it, up to the next "@topic" line or the end, are its text; the
// first of them that starts with "@title " gives the window's title. Lines
// before the first topic are comments. Long lines are wrapped at blanks.

#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/file_source.hpp"

namespace perfo::kit {

class Kit;

// Columns of text a help window shows on a line; a longer line is wrapped.
constexpr int kHelpTextWidth = 66;

struct HelpTopic {
  std::string title;               // UTF-8, may be empty
  std::vector<std::string> lines;  // UTF-8, as in the file
};

// Takes topic `topic` out of the help file's text. False when the text has
// no such topic.
bool FindHelpTopic(std::string_view text, int topic, HelpTopic& out);

// Reads topic `topic` from the help file at `path` through `files`. False
// when the file cannot be read or has no such topic.
bool ReadHelpTopic(sys::TextReader& files, const std::string& path, int topic, HelpTopic& out);

// Shows the topic of the help file at `helpFile` (read through `files`) and
// returns when the user leaves it. A missing file or topic shows nothing and
// returns at once (false).
bool ShowHelp(Kit& kit, sys::TextReader& files, int topic, const std::string& helpFile);

}  // namespace perfo::kit
