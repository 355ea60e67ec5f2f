#include "platform/kit/help_viewer.hpp"

#include <algorithm>
#include <charconv>

#include "platform/kit/kit.hpp"

namespace perfo::kit {
namespace {

constexpr int kRows = 20;
constexpr int kCols = 70;
constexpr std::uint8_t kAttr = 112;
constexpr std::uint8_t kTitleAttr = 0x71;  // blue on grey
constexpr int kTextRow = 2;
constexpr int kTextLines = kRows - 2 - 3;  // frame, title row, hint row
constexpr int kTextCol = 2;
constexpr int kTextWidth = kHelpTextWidth;
static_assert(kTextWidth == kCols - 2 - 2, "the text fills the window inside a margin");

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The topic number of a "@topic N" line, or -1 for any other line.
int TopicLine(std::string_view line) {
  constexpr std::string_view kTag = "@topic";
  if (line.substr(0, kTag.size()) != kTag) return -1;
  line = Trim(line.substr(kTag.size()));
  int number = -1;
  auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), number);
  if (ec != std::errc{} || ptr != line.data() + line.size()) return -1;
  return number;
}

}  // namespace

bool FindHelpTopic(std::string_view text, int topic, HelpTopic& out) {
  out = HelpTopic{};
  bool inside = false;
  bool found = false;
  bool titled = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const int number = TopicLine(line);
    if (number >= 0) {
      if (inside) break;
      inside = found = number == topic;
      continue;
    }
    if (!inside) continue;
    constexpr std::string_view kTitle = "@title ";
    if (!titled && std::string_view(line).substr(0, kTitle.size()) == kTitle) {
      out.title = std::string(Trim(std::string_view(line).substr(kTitle.size())));
      titled = true;
      continue;
    }
    out.lines.push_back(line);
  }
  // Blank lines at the end of a topic are the gap before the next one.
  while (!out.lines.empty() && Trim(out.lines.back()).empty()) out.lines.pop_back();
  return found;
}

bool ReadHelpTopic(sys::TextReader& files, const std::string& path, int topic, HelpTopic& out) {
  const sys::Result<std::string> text = files.ReadText(path);
  if (!text) return false;
  return FindHelpTopic(*text, topic, out);
}

bool ShowHelp(Kit& kit, sys::TextReader& files, int topic, const std::string& helpFile) {
  HelpTopic help;
  if (!ReadHelpTopic(files, helpFile, topic, help)) return false;
  std::vector<std::u32string> lines;
  for (const std::string& line : help.lines) {
    std::u32string text = DecodeUtf8(line);
    std::replace(text.begin(), text.end(), U'\t', U' ');
    for (std::u32string& piece : WrapAtBlanks(text, kTextWidth)) lines.push_back(std::move(piece));
  }
  const int count = static_cast<int>(lines.size());
  const int last = std::max(0, count - kTextLines);

  const int previous = kit.CurrentWindow();
  kit.CreateWindow(kHelpWindow,
                   {.rows = kRows, .cols = kCols, .attr = kAttr, .border = 2, .shadow = 2});
  kit.ShowWindow(kHelpWindow, 0, 0, kRows, kCols);
  Window* w = kit.FindWindow(kHelpWindow);
  const std::u32string blank(static_cast<std::size_t>(w->innerCols()), U' ');
  const std::u32string title = DecodeUtf8(help.title.empty() ? std::string("Help") : help.title);
  w->Write(1, kCols / 2 - static_cast<int>(title.size()) / 2, title, kTitleAttr);
  int top = 0;
  for (;;) {
    for (int i = 0; i < kTextLines; ++i) {
      w->Write(kTextRow + i, 1, blank, kAttr);
      if (top + i < count)
        w->Write(kTextRow + i, kTextCol, lines[static_cast<std::size_t>(top + i)], kAttr);
    }
    std::string hint = "Esc = Leave";
    if (count > kTextLines) hint += "   PgUp PgDn \u2191 \u2193 = Scroll";
    w->Write(kRows - 2, 1, blank, kAttr);
    w->Write(kRows - 2, kTextCol, std::string_view(hint), kTitleAttr);
    kit.RepaintWindow(kHelpWindow);

    const InputEvent in = kit.ReadInput();
    if (in.kind != InputEvent::Kind::Key) continue;
    if (in.key == Key::Escape) break;
    switch (in.key) {
      case Key::Up:
        top = std::max(0, top - 1);
        break;
      case Key::Down:
        top = std::min(last, top + 1);
        break;
      case Key::PageUp:
        top = std::max(0, top - (kTextLines - 1));
        break;
      case Key::PageDown:
        top = std::min(last, top + (kTextLines - 1));
        break;
      case Key::Home:
        top = 0;
        break;
      case Key::End:
        top = last;
        break;
      default:
        break;
    }
  }
  kit.CloseWindow(kHelpWindow);
  kit.SelectWindow(previous);
  return true;
}

}  // namespace perfo::kit
