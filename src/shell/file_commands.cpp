// The Files menu: Get Input Data, Save Input Data, Save Input Data As, Erase
// Input File and Clear Workspace.

#include <algorithm>
#include <string>
#include <vector>

#include "design/data_file.hpp"
#include "design/side_file.hpp"
#include "jobs/load_design.hpp"
#include "platform/kit/file_selector.hpp"
#include "platform/sys/files.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell/error_trap.hpp"

namespace perfo::shell {
namespace {

bool Chosen(const std::string& path) { return !path.empty() && path != kDataFileMask; }

// The drive of the current directory becomes CurrentDrive (and current).
void TakeCurrentDrive(Shell& shell) {
  shell.state.CurrentDrive = sys::SplitPath(sys::CurrentDirectory()).drive;
}

void TakeDriveOf(Shell& shell, const std::string& path) {
  shell.state.CurrentDrive = sys::SplitPath(path).drive;
}

// Writes the pages' values (the edit copy) to the chosen file; false when
// the write failed.
bool WriteEditCopy(Shell& shell, const std::string& path) {
  const sys::Status status = design::WriteDataFile(path, shell.state.edit);
  if (status) return true;
  OnError(shell, status.error(), design::FailedStep::Write, design::CommandKind::Shell);
  return false;
}

// The side file beside a data file just read: its inputs, or none. A side
// file that cannot be read or holds a bad value is reported and left out
// (and, not being taken, is not written over by the next save).
void LoadSideFile(Shell& shell, const std::string& dataPath) {
  ShellState& s = shell.state;
  s.design.side.reset();
  s.refusedSideFile.clear();
  const std::string path = design::SideFilePath(dataPath);
  const design::SideFileRead read = design::ReadSideFile(path);
  if (!read.Ok()) s.refusedSideFile = path;
  if (read.openError != sys::ErrorCode::None) {
    OnError(shell, read.openError, design::FailedStep::Read, design::CommandKind::Shell);
    return;
  }
  if (!read.problems.empty()) {
    // "line N: KEY:" above the reason.
    const std::string& problem = read.problems.front();
    std::size_t cut = problem.find(": ");
    if (cut != std::string::npos) cut = problem.find(": ", cut + 2);
    if (cut == std::string::npos) cut = problem.size();
    const std::string where = problem.substr(0, std::min(cut + 1, problem.size()));
    const std::string reason = cut + 2 < problem.size() ? problem.substr(cut + 2) : std::string();
    MessageBox(shell.kit, 12,
               {{2, "Side file " + PathLine(sys::FileNamePart(path)) + " not used:"},
                {4, where.substr(0, kDialogCols - 4)},
                {5, reason.substr(0, kDialogCols - 4)},
                {7, "Tube passes are left at 1"}},
               9);
    return;
  }
  if (read.present) s.design.side = read.data;
}

// Writes the side inputs beside the data file just written, when the
// design has any.
void SaveSideFile(Shell& shell, const std::string& dataPath) {
  const ShellState& s = shell.state;
  if (!s.design.side) return;
  const std::string path = design::SideFilePath(dataPath);
  if (path == s.refusedSideFile) {
    MessageBox(shell.kit, 12,
               {{2, "Side file " + PathLine(sys::FileNamePart(path)) + " not written:"},
                {4, "it was not used when the design was read;"},
                {5, "correct or remove it, then save again"}},
               9);
    return;
  }
  const design::SideFileWrite written = design::WriteSideFile(path, *s.design.side);
  if (written.error != sys::ErrorCode::None) {
    OnError(shell, written.error, design::FailedStep::Write, design::CommandKind::Shell);
  } else if (!written.problem.empty()) {
    MessageBox(shell.kit, 12,
               {{2, "Side file not written: it is no TOML"},
                {4, written.problem.substr(0, kDialogCols - 4)}},
               9);
  }
}

// Before a Save As writes `dataPath`: whether the side file at its name
// may be replaced by the design's side data, or removed when the design has
// none (a side file left there would change what that design calculates).
// Asked only when such a file exists; `dataAsked` when the overwrite warning
// of the data file was already answered, which covers replacing the pair.
bool SideFileMayGo(Shell& shell, const std::string& dataPath, bool dataAsked) {
  const std::string path = design::SideFilePath(dataPath);
  if (!sys::NameExists(path)) return true;
  if (shell.state.design.side) return dataAsked || ConfirmOverwrite(shell.kit, path);
  Question q;
  q.lines = {{2, "*** SIDE FILE WARNING ***"},
             {4, PathLine(path)},
             {6, "The design has no side data:"},
             {7, "Do You Really Want to Remove it?"}};
  q.first = "Remove";
  q.firstHot = U'R';
  q.second = "Abort";
  q.secondHot = U'A';
  q.focusSecond = true;
  return QuestionBox(shell.kit, q) == 1;
}

// Removes the side file beside `dataPath`, if there is one.
void RemoveSideFile(Shell& shell, const std::string& dataPath) {
  const std::string path = design::SideFilePath(dataPath);
  if (!sys::NameExists(path)) return;
  const sys::Status status = sys::DeleteFile(path);
  if (!status)
    OnError(shell, status.error(), design::FailedStep::Write, design::CommandKind::Shell);
}

void IncompleteMessage(Shell& shell, int valuesStored) {
  MessageBox(shell.kit, 11,
             {{3, "Data file incomplete: " + std::to_string(valuesStored) + " of " +
                      std::to_string(design::kDesignFieldCount) + " values read"}},
             8);
}

// The values of the file with characters after their number, or none,
// each as it was read ("design value 6 of 21, ShellID: '2O' read as 2").
void UnclearMessage(Shell& shell, const std::vector<design::UnclearValue>& unclear) {
  constexpr std::size_t kShown = 14;
  std::vector<DialogLine> lines{{2, "Values that are not numbers in full:"}};
  int row = 4;
  for (std::size_t i = 0; i < unclear.size() && i < kShown; ++i)
    lines.push_back({row++, design::UnclearValueText(unclear[i])});
  if (unclear.size() > kShown)
    lines.push_back({row++, "and " + std::to_string(unclear.size() - kShown) + " more"});
  MessageBox(shell.kit, row + 4, lines, row + 1);
}

}  // namespace

void GetInputData(Shell& shell) {
  ShellState& s = shell.state;
  TakeCurrentDrive(shell);
  s.DataFileName = kDataFileMask;
  const std::string path =
      kit::SelectFile(shell.kit, shell.files, " Get Data File ", kDataFileMask);
  if (!Chosen(path)) {
    shell.kit.SetEnterKey(kit::EnterKey::NextControl);
    shell.kit.DrawMenuBar();
    return;
  }
  s.DataFileName = path;
  TakeDriveOf(shell, path);
  const jobs::LoadedDesign loaded = jobs::LoadDesign(path, s.design.record, s.edit);
  const design::DataFileReadResult& read = loaded.read;
  if (read.openError != sys::ErrorCode::None) {
    // Nothing was read: the pages (with anything typed on them) stay as they
    // are and the previous file stays current, so that a later save cannot
    // write this job over the file that failed to load.
    const design::ErrorOutcome outcome =
        design::DecideError(read.openError, design::FailedStep::Read, design::CommandKind::Shell);
    OnError(shell, read.openError, design::FailedStep::Read, design::CommandKind::Shell);
    if (outcome.window == design::ErrorWindow::None) IncompleteMessage(shell, 0);
    s.DataFileName = kDataFileMask;
    shell.kit.SetEnterKey(kit::EnterKey::NextControl);
    return;
  }
  for (sys::ErrorCode failure : read.failures) {
    OnError(shell, failure, design::FailedStep::Read, design::CommandKind::Shell);
  }
  if (!loaded.refreshed)
    OnError(shell, loaded.refreshed.error(), design::FailedStep::Read, design::CommandKind::Shell);
  LoadSideFile(shell, path);
  s.filledValues.clear();  // another design's
  RedrawInputPages(shell);
  DrawFileLabel(shell);
  // The fields the file did not fill keep the previous job's values: say so
  // before a save writes the mixture over the file.
  if (!read.Complete()) IncompleteMessage(shell, read.valuesStored);
  if (!read.unclear.empty()) UnclearMessage(shell, read.unclear);
  shell.kit.SetEnterKey(kit::EnterKey::NextControl);
}

void SaveInputData(Shell& shell) {
  ShellState& s = shell.state;
  design::CommitEditCopy(s.edit, s.design.record);
  TakeCurrentDrive(shell);
  if (!s.DataFileName.empty()) {
    const sys::Status status = design::WriteDataFile(s.DataFileName, s.design.record);
    if (!status) {
      OnError(shell, status.error(), design::FailedStep::Write, design::CommandKind::Shell);
    } else {
      SaveSideFile(shell, s.DataFileName);
    }
  }
  shell.kit.SetEnterKey(kit::EnterKey::NextControl);
}

bool SaveInputDataAs(Shell& shell) {
  ShellState& s = shell.state;
  TakeCurrentDrive(shell);
  s.DataFileName = kDataFileMask;
  const std::string path =
      kit::SelectFile(shell.kit, shell.files, " Save Data File ", kDataFileMask);
  bool kept = true;
  if (Chosen(path)) {
    s.DataFileName = path;
    TakeDriveOf(shell, path);
    // Whether the name exists is asked without opening it.
    const bool exists = sys::NameExists(path);
    const bool write =
        (!exists || ConfirmOverwrite(shell.kit, path)) && SideFileMayGo(shell, path, exists);
    if (!write) {
      s.DataFileName = s.PreviousFileName;
      kept = false;
    } else if (WriteEditCopy(shell, path)) {
      if (s.design.side) {
        SaveSideFile(shell, path);
      } else {
        RemoveSideFile(shell, path);
      }
      TakeCurrentDrive(shell);
      DrawFileLabel(shell);
    } else {
      // A failed write leaves the previous file current.
      s.DataFileName = s.PreviousFileName;
      kept = false;
    }
  }
  shell.kit.SetEnterKey(kit::EnterKey::NextControl);
  return kept;
}

void EraseInputFile(Shell& shell) {
  const std::string path =
      kit::SelectFile(shell.kit, shell.files, " Erase Input File ", kDataFileMask);
  if (!Chosen(path)) {
    shell.kit.SetEnterKey(kit::EnterKey::NextControl);
    return;
  }
  Question q;
  q.lines = {{2, "*** Warning ***"},
             {3, "You are about to perminatly erase"},
             {4, PathLine(path)},
             {5, "Are you sure?"}};
  // The design's side file goes with it.
  const std::string sidePath = design::SideFilePath(path);
  if (sys::NameExists(sidePath))
    q.lines.push_back({7, "and its side file " + PathLine(sys::FileNamePart(sidePath))});
  q.first = "YES";
  q.firstHot = U'Y';
  q.second = "NO";
  q.secondHot = U'N';
  q.focusSecond = true;
  if (QuestionBox(shell.kit, q) == 1) {
    const sys::Status status = sys::DeleteFile(path);
    if (!status) {
      OnError(shell, status.error(), design::FailedStep::Write, design::CommandKind::Shell);
    } else {
      RemoveSideFile(shell, path);
    }
  }
  shell.kit.SetEnterKey(kit::EnterKey::NextControl);
}

void ClearWorkspace(Shell& shell) {
  shell.state.design.record = design::ClearedDesignData();
  shell.state.design.side.reset();
  shell.state.filledValues.clear();
  shell.state.DataFileName.clear();
  RefreshEditCopy(shell);
  DrawFileLabel(shell);
  shell.kit.SetEnterKey(kit::EnterKey::NextControl);
}

}  // namespace perfo::shell
