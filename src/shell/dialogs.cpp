#include "shell/dialogs.hpp"

#include <algorithm>

namespace perfo::shell {
namespace {

constexpr int kDialogTop = 5;
constexpr int kDialogLeft = 15;
constexpr int kOkCol = 22;

}  // namespace

void AddOkButton(kit::Kit& kit, int row) { AddOkButton(kit, row, kOkCol); }

void AddOkButton(kit::Kit& kit, int row, int col) {
  kit.CreateButton(
      1, {.row = row, .col = col, .attr = kButtonAttr, .hotAttr = kButtonHotAttr, .label = "Ok"});
  kit.BindControls({});
  kit.DrawControls();
}

bool RunOkCancel(kit::Kit& kit, int window, int controls, int row,
                 const std::vector<kit::Slot>& values, const DialogHelp& help) {
  const int ok = controls + 1;
  const int cancel = controls + 2;
  kit.CreateButton(ok, {.row = row,
                        .col = 10,
                        .attr = kButtonAttr,
                        .hotAttr = kButtonHotAttr,
                        .label = "Ok",
                        .hotLetter = U'O'});
  kit.CreateButton(cancel, {.row = row,
                            .col = 32,
                            .attr = kButtonAttr,
                            .hotAttr = kButtonHotAttr,
                            .label = "Cancel",
                            .hotLetter = U'C'});
  kit.BindControls(values);
  kit.DrawControls();
  kit.SetFocus(1);
  // The buttons have no topic of their own: on them F1 shows the first
  // control's.
  const int dialogTopic = kit.HelpTopic();
  // The kit leaves F1 to the main loop; inside the dialog it asks for the
  // focused control's help here.
  const kit::KeyFilter helpKey =
      [&kit, &help, dialogTopic](const kit::InputEvent& in) -> std::optional<kit::Event> {
    if (!help || in.key != kit::Key::F1) return std::nullopt;
    const int topic = kit.HelpTopic();
    return kit::Event{.kind = kit::EventKind::Help, .detail = topic != 0 ? topic : dialogTopic};
  };
  int answer = -1;
  while (answer != 0 && answer != ok && answer != cancel) {
    const kit::Event event = kit.WaitForEvent(kit::EventScope::Dialog, helpKey);
    if (event.kind == kit::EventKind::Button) answer = event.detail;
    if (event.kind == kit::EventKind::Escape) answer = 0;
    if (event.kind == kit::EventKind::Help) help(event.detail);
  }
  kit.CloseWindow(window);
  return answer == ok;
}

int WaitForButtonOrHelp(kit::Kit& kit, bool escapeCancels, const DialogHelp& help, int topic) {
  const kit::KeyFilter helpKey = [&help,
                                  topic](const kit::InputEvent& in) -> std::optional<kit::Event> {
    if (!help || in.key != kit::Key::F1) return std::nullopt;
    return kit::Event{.kind = kit::EventKind::Help, .detail = topic};
  };
  for (;;) {
    const kit::Event event = kit.WaitForEvent(kit::EventScope::Dialog, helpKey);
    if (event.kind == kit::EventKind::Button) return event.detail;
    if (event.kind == kit::EventKind::Escape && escapeCancels) return 0;
    if (event.kind == kit::EventKind::Help) help(event.detail);
  }
}

void OpenDialogWindow(kit::Kit& kit, int number, int rows) {
  kit.CloseWindow(number);
  kit.CreateWindow(
      number, {.rows = rows, .cols = kDialogCols, .attr = kDialogAttr, .border = 2, .shadow = 2});
  // The visible size asked for is the whole screen; the kit cuts it to the
  // window's own.
  kit.ShowWindow(number, kDialogTop, kDialogLeft, 23, 80);
}

void WriteDialogLines(kit::Kit& kit, const std::vector<DialogLine>& lines) {
  for (const DialogLine& line : lines) kit.WriteCentred(line.row, line.text, kDialogAttr);
}

std::string PathLine(std::string_view path) {
  constexpr std::size_t kRoom = kDialogCols - 2;
  const std::u32string text = kit::DecodeUtf8(path);
  if (text.size() <= kRoom) return std::string(path);
  std::string line = "~";
  for (std::size_t i = text.size() - (kRoom - 1); i < text.size(); ++i)
    kit::AppendUtf8(line, text[i]);
  return line;
}

void MessageBox(kit::Kit& kit, int rows, const std::vector<DialogLine>& lines, int okRow) {
  std::size_t longest = 0;
  for (const DialogLine& line : lines)
    longest = std::max(longest, kit::DecodeUtf8(line.text).size());
  if (longest <= static_cast<std::size_t>(kDialogCols - 2)) {
    OpenDialogWindow(kit, kDialogWindow, rows);
    WriteDialogLines(kit, lines);
    AddOkButton(kit, okRow);
  } else {
    // As wide as the longest line needs with a blank on each side, up to the
    // screen, centred; a line longer than that wraps at blanks onto the rows
    // below it, and what follows moves down.
    const int cols = std::min(kit::kScreenColumns, static_cast<int>(longest) + 4);
    std::vector<DialogLine> placed;
    int added = 0;
    for (const DialogLine& line : lines) {
      const std::vector<std::u32string> pieces =
          kit::WrapAtBlanks(kit::DecodeUtf8(line.text), cols - 4);
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string text;
        for (char32_t c : pieces[i]) kit::AppendUtf8(text, c);
        placed.push_back({line.row + added + static_cast<int>(i), std::move(text)});
      }
      added += static_cast<int>(pieces.size()) - 1;
    }
    kit.CloseWindow(kDialogWindow);
    kit.CreateWindow(
        kDialogWindow,
        {.rows = rows + added, .cols = cols, .attr = kDialogAttr, .border = 2, .shadow = 2});
    kit.ShowWindow(kDialogWindow, kDialogTop, 0, 23, 80);
    WriteDialogLines(kit, placed);
    // "Ok" stays in the middle of the wider window.
    AddOkButton(kit, okRow + added, kOkCol + (cols - kDialogCols) / 2);
  }
  kit.WaitForButton(false);
  kit.CloseWindow(kDialogWindow);
}

int QuestionBox(kit::Kit& kit, const Question& question) {
  OpenDialogWindow(kit, kDialogWindow, kDialogRows);
  WriteDialogLines(kit, question.lines);
  kit.CreateButton(1, {.row = 10,
                       .col = 9,
                       .attr = kButtonAttr,
                       .hotAttr = kButtonHotAttr,
                       .label = question.first,
                       .hotLetter = question.firstHot,
                       .group = 1});
  kit.CreateButton(2, {.row = 10,
                       .col = 36,
                       .attr = kButtonAttr,
                       .hotAttr = kButtonHotAttr,
                       .label = question.second,
                       .hotLetter = question.secondHot,
                       .group = 1});
  kit.BindControls({});
  kit.DrawControls();
  kit.SetFocus(question.focusSecond ? 2 : 1);
  int answer = 0;
  while (answer != 1 && answer != 2)
    answer = WaitForButtonOrHelp(kit, false, question.help, question.helpTopic);
  kit.CloseWindow(kDialogWindow);
  return answer;
}

bool ConfirmOverwrite(kit::Kit& kit, const std::string& path) {
  Question q;
  q.lines = {{2, "*** OVERWRITE WARNING ***"},
             {4, PathLine(path)},
             {6, "*** File Already Exists ***"},
             {7, "Do You Really Want to Overwrite it?"}};
  q.first = "Overwrite";
  q.firstHot = U'O';
  q.second = "Abort";
  q.secondHot = U'A';
  q.focusSecond = true;
  return QuestionBox(kit, q) == 1;
}

namespace {

// The chooser with the first `offered` destinations (2, 3 or 4).
Destination ChooseDestination(kit::Kit& kit, std::string_view line2, std::string_view line3,
                              int offered, const DialogHelp& help = {}, int topic = 0) {
  OpenDialogWindow(kit, kDialogWindow, kDialogRows);
  WriteDialogLines(kit, {{2, std::string(line2)}, {3, std::string(line3)}});
  // The destinations are one group: one tab stop.
  struct Choice {
    int row, col;
    const char* label;
    char32_t hot;
  };
  const Choice choices[] = {
      {6, 9, "LPT1", U'1'}, {6, 36, "LPT2", U'2'}, {9, 9, "FILE", U'F'}, {9, 36, "SCREEN", U'S'}};
  for (int i = 0; i < offered; ++i) {
    const Choice& c = choices[i];
    kit.CreateButton(i + 1, {.row = c.row,
                             .col = c.col,
                             .attr = kButtonAttr,
                             .hotAttr = kButtonHotAttr,
                             .label = c.label,
                             .hotLetter = c.hot,
                             .group = 1});
  }
  kit.WriteCentred(offered > 2 ? 12 : 10, "Press ESC To Cancel", kDialogAttr);
  kit.BindControls({});
  kit.DrawControls();
  int answer = -1;
  while (answer < 0 || answer > offered) answer = WaitForButtonOrHelp(kit, true, help, topic);
  kit.CloseWindow(kDialogWindow);
  return static_cast<Destination>(answer);
}

}  // namespace

Destination DestinationChooser(kit::Kit& kit, std::string_view line2, std::string_view line3,
                               bool fourWay) {
  return ChooseDestination(kit, line2, line3, fourWay ? 4 : 2);
}

Destination PrinterOrFileChooser(kit::Kit& kit, std::string_view line2, std::string_view line3,
                                 const DialogHelp& help, int topic) {
  return ChooseDestination(kit, line2, line3, 3, help, topic);
}

ProgressWindow::ProgressWindow(kit::Kit& kit, const std::vector<DialogLine>& lines) : kit_(kit) {
  OpenDialogWindow(kit_, kDialogWindow, kDialogRows);
  WriteDialogLines(kit_, lines);
  kit_.WriteCentred(6, "Please Wait...", kDialogAttr);
}

void ProgressWindow::Done() {
  kit_.SelectWindow(kDialogWindow);
  kit_.WriteCentred(8, "Done...", kDialogAttr);
  AddOkButton(kit_, 11);
  kit_.WaitForButton(false);
  kit_.CloseWindow(kDialogWindow);
}

std::string DestinationDevice(Destination destination) {
  switch (destination) {
    case Destination::Lpt1:
      return "LPT1";
    case Destination::Lpt2:
      return "LPT2";
    case Destination::Screen:
      return "CON";
    default:
      return {};
  }
}

void LinesWindow(kit::Kit& kit, const std::vector<std::string>& lines, const DialogHelp& help,
                 int topic) {
  constexpr int kCols = 64;
  constexpr int kMaxLines = 16;
  const int shown = std::min(static_cast<int>(lines.size()), kMaxLines);
  const int rows = shown + 6;
  kit.CloseWindow(kDialogWindow);
  kit.CreateWindow(kDialogWindow,
                   {.rows = rows, .cols = kCols, .attr = kDialogAttr, .border = 2, .shadow = 2});
  kit.ShowWindow(kDialogWindow, (25 - rows) / 2 + 1, (80 - kCols) / 2 + 1, 23, 80);
  for (int i = 0; i < shown; ++i)
    kit.WriteText(i + 2, 3, lines[static_cast<std::size_t>(i)], kDialogAttr);
  kit.CreateButton(1, {.row = rows - 3,
                       .col = kCols / 2 - 3,
                       .attr = kButtonAttr,
                       .hotAttr = kButtonHotAttr,
                       .label = "Ok"});
  kit.BindControls({});
  kit.DrawControls();
  (void)WaitForButtonOrHelp(kit, false, help, topic);
  kit.CloseWindow(kDialogWindow);
}

void PagedLinesWindows(kit::Kit& kit, const std::vector<std::string>& lines, const DialogHelp& help,
                       int topic) {
  constexpr std::size_t kLinesAWindow = 16;
  constexpr std::size_t kWidth = 60;
  std::vector<std::string> wrapped;
  for (std::string line : lines) {
    while (line.size() > kWidth) {
      std::size_t cut = line.rfind(' ', kWidth);
      if (cut == std::string::npos || cut < 4) cut = kWidth;
      wrapped.push_back(line.substr(0, cut));
      line = "    " + line.substr(line[cut] == ' ' ? cut + 1 : cut);
    }
    wrapped.push_back(line);
  }
  for (std::size_t at = 0; at < wrapped.size(); at += kLinesAWindow) {
    const std::size_t end = std::min(wrapped.size(), at + kLinesAWindow);
    LinesWindow(kit,
                std::vector<std::string>(wrapped.begin() + static_cast<std::ptrdiff_t>(at),
                                         wrapped.begin() + static_cast<std::ptrdiff_t>(end)),
                help, topic);
  }
}

bool PitchQuestionWindow::Ask(const layout::PitchQuestion& question) {
  Question q;
  q.lines = {{2, std::string(question.intro)},
             {3, std::string(question.section)},
             {5, std::string(question.question)}};
  q.first = "YES";
  q.firstHot = U'Y';
  q.second = "NO";
  q.secondHot = U'N';
  return QuestionBox(kit_, q) == 1;
}

}  // namespace perfo::shell
