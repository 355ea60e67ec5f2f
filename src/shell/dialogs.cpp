#include "shell/dialogs.hpp"

namespace perfo::shell {
namespace {

constexpr int kDialogFlags = 576;
constexpr int kDialogTop = 5;
constexpr int kDialogLeft = 15;

void AddOkButton(kit::Kit& kit, int row) {
  kit.CreateButton(1, row, 22, kButtonAttr, kButtonHotAttr, "Ok", 0, 0, 0);
  kit.BindControls({});
  kit.DrawControls();
}

}  // namespace

void OpenDialogWindow(kit::Kit& kit, int number, int rows) {
  kit.CloseWindow(number);
  kit.CreateWindow(number, rows, kDialogCols, kDialogAttr, 2, 2, 1, kDialogFlags);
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
  OpenDialogWindow(kit, kDialogWindow, rows);
  WriteDialogLines(kit, lines);
  AddOkButton(kit, okRow);
  kit.WaitForButton(false);
  kit.CloseWindow(kDialogWindow);
}

int QuestionBox(kit::Kit& kit, const Question& question) {
  OpenDialogWindow(kit, kDialogWindow, kDialogRows);
  WriteDialogLines(kit, question.lines);
  kit.CreateButton(1, 10, 9, kButtonAttr, kButtonHotAttr, question.first, question.firstHot, 0, 1);
  kit.CreateButton(2, 10, 36, kButtonAttr, kButtonHotAttr, question.second, question.secondHot, 0,
                   1);
  kit.BindControls({});
  kit.DrawControls();
  kit.SetFocus(question.focusSecond ? 2 : 1);
  int answer = 0;
  while (answer != 1 && answer != 2) answer = kit.WaitForButton(false);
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

Destination DestinationChooser(kit::Kit& kit, std::string_view line2, std::string_view line3,
                               bool fourWay) {
  OpenDialogWindow(kit, kDialogWindow, kDialogRows);
  WriteDialogLines(kit, {{2, std::string(line2)}, {3, std::string(line3)}});
  kit.CreateButton(1, 6, 9, kButtonAttr, kButtonHotAttr, "LPT1", U'1', 0, 1);
  kit.CreateButton(2, 6, 36, kButtonAttr, kButtonHotAttr, "LPT2", U'2', 0, 1);
  if (fourWay) {
    kit.CreateButton(3, 9, 9, kButtonAttr, kButtonHotAttr, "FILE", U'F', 0, 1);
    kit.CreateButton(4, 9, 36, kButtonAttr, kButtonHotAttr, "SCREEN", U'S', 0, 1);
  }
  kit.WriteCentred(fourWay ? 12 : 10, "Press ESC To Cancel", kDialogAttr);
  kit.BindControls({});
  kit.DrawControls();
  const int last = fourWay ? 4 : 2;
  int answer = -1;
  while (answer < 0 || answer > last) answer = kit.WaitForButton(true);
  kit.CloseWindow(kDialogWindow);
  return static_cast<Destination>(answer);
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

}  // namespace perfo::shell
