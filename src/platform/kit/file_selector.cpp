#include "platform/kit/file_selector.hpp"

#include <algorithm>
#include <optional>

#include "platform/kit/control.hpp"
#include "platform/kit/kit.hpp"

namespace perfo::kit {
namespace {

constexpr int kRows = 21;
constexpr int kCols = 64;
constexpr std::uint8_t kAttr = 112;
constexpr std::uint8_t kFieldAttr = 31;
constexpr std::uint8_t kFieldFocusAttr = 0x3F;
constexpr std::uint8_t kLineFocusAttr = 31;
constexpr std::uint8_t kLineAttr = 0x17;
constexpr std::uint8_t kButtonAttr = 31;
constexpr std::uint8_t kButtonHotAttr = 30;
constexpr int kNameRow = 3;
constexpr int kNameCol = 9;
constexpr int kNameWidth = 50;
constexpr int kNameLimit = 255;
constexpr int kDirectoryRow = 4;
constexpr int kMaskRow = 5;
constexpr int kListRow = 6;
constexpr int kListLines = 11;
constexpr int kListCol = 3;
constexpr int kListWidth = 58;
constexpr int kButtonRow = 18;
constexpr int kOkCol = 16;
constexpr int kCancelCol = 38;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool LessWithoutCase(const std::string& a, const std::string& b) {
  const auto ia = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                               [](char x, char y) { return Lower(x) < Lower(y); });
  const auto ib = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                               [](char x, char y) { return Lower(x) < Lower(y); });
  if (ia != ib) return ia;
  return a < b;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != text.npos; }

std::string Trim(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Paths are only put together and taken apart here, never looked up (the
// directories are read through the DirectoryReader): "." and empty parts go,
// ".." takes the part before it, never above the root; a path ending in a
// directory part keeps its trailing '/'.
std::string Normal(const std::string& path) {
  const bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string> parts;
  bool trailing = false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    trailing = part.empty() || part == "." || part == "..";
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  if (trailing && !parts.empty()) out += '/';
  if (out.empty()) out.assign(1, absolute ? '/' : '.');
  return out;
}

std::string Join(const std::string& directory, const std::string& name) {
  if (!name.empty() && name.front() == '/') return Normal(name);
  std::string joined = directory;
  joined += '/';
  joined += name;
  return Normal(joined);
}

std::string Parent(const std::string& directory) {
  const std::size_t slash = directory.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return directory.substr(0, slash);
}

std::string StripTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The controls, numbered in their focus order.
constexpr int kName = 1;
constexpr int kList = 2;
constexpr int kOk = 3;
constexpr int kCancel = 4;

class FileSelector {
 public:
  FileSelector(Kit& kit, sys::DirectoryReader& files, std::string_view title, std::string_view mask)
      : kit_(kit),
        files_(files),
        title_(title),
        mask_(mask.empty() ? std::string("*") : std::string(mask)) {
    std::string start = kit_.fileSelectorDirectory();
    if (start.empty() || !files_.IsDirectory(start)) {
      start = files_.CurrentDirectory();
      if (start.empty()) start.assign(1, '/');
    }
    directory_ = StripTrailingSlash(start);
  }

  std::string Run();

 private:
  Window& window() { return *kit_.FindWindow(kFileSelectorWindow); }
  // A name from the list keeps the file system's bytes besides the text the
  // field shows.
  void SetName(const std::string& text, std::string bytes = {}) {
    window().SetFieldText(kName, text);
    nameBytes_ = std::move(bytes);
  }
  std::string NameText() {
    return nameBytes_.empty() || window().FieldTextChanged(kName) ? Trim(window().FieldText(kName))
                                                                  : nameBytes_;
  }
  void Reload();
  // The rules of the keys that are the selector's own, before the controls'.
  std::optional<Event> FilterKey(const InputEvent& in);
  // A highlighted file's name goes into the name field.
  void Highlighted();
  // What Enter in the name field or "Ok" does; true when a file was chosen.
  bool Accept();
  bool Open(int index);

  Kit& kit_;
  sys::DirectoryReader& files_;
  std::string title_;
  std::string mask_;
  std::string directory_;
  std::vector<DirectoryEntry> entries_;
  std::string nameBytes_;  // the real bytes of a name taken from the list
  std::string chosen_;
};

void FileSelector::Reload() {
  entries_ = ListDirectory(files_, directory_, mask_);
  // The list decodes each byte that is not UTF-8 on its own, so the '/' of a
  // directory stays a '/'.
  std::vector<std::string> lines;
  lines.reserve(entries_.size());
  for (const DirectoryEntry& entry : entries_)
    lines.push_back(entry.name + (entry.directory ? "/" : ""));
  Window& w = window();
  w.SetLines(kList, std::move(lines));

  // The directory line shows the end of a path too long for it.
  std::u32string where = DecodeUtf8(directory_);
  const int room = w.innerCols() - 2 - 11;
  if (static_cast<int>(where.size()) > room) {
    std::u32string tail(U"...");
    tail.append(where, where.size() - static_cast<std::size_t>(room - 3), std::u32string::npos);
    where = std::move(tail);
  }
  const std::u32string blank(static_cast<std::size_t>(w.innerCols()), U' ');
  w.Write(kDirectoryRow, 1, blank, kAttr);
  w.Write(kDirectoryRow, 3, std::string_view("Directory: "), kAttr);
  w.Write(kDirectoryRow, 14, where, kAttr);
  w.Write(kMaskRow, 1, blank, kAttr);
  w.Write(kMaskRow, 3, std::string_view("Files: "), kAttr);
  w.Write(kMaskRow, 10, DecodeUtf8(mask_), kAttr);
}

void FileSelector::Highlighted() {
  if (entries_.empty()) return;
  const DirectoryEntry& entry = entries_[static_cast<std::size_t>(window().Highlight(kList))];
  if (!entry.directory) SetName(entry.name, entry.name);
}

bool FileSelector::Open(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return false;
  const DirectoryEntry entry = entries_[static_cast<std::size_t>(index)];
  if (!entry.directory) {
    chosen_ = Join(directory_, entry.name);
    return true;
  }
  directory_ = entry.name == ".." ? Parent(directory_) : Join(directory_, entry.name);
  Reload();
  SetName(mask_);
  return false;
}

bool FileSelector::Accept() {
  const std::string text = NameText();
  if (text.empty()) return false;
  if (HasWildcard(text)) {
    const std::size_t slash = text.rfind('/');
    if (slash != std::string::npos) {
      const std::string where = Join(directory_, text.substr(0, slash + 1));
      if (files_.IsDirectory(where)) directory_ = StripTrailingSlash(where);
      mask_ = text.substr(slash + 1);
      if (mask_.empty()) mask_.assign(1, '*');
    } else {
      mask_ = text;
    }
    Reload();
    SetName(mask_);
    return false;
  }
  const std::string path = Join(directory_, text);
  if (files_.IsDirectory(path)) {
    directory_ = StripTrailingSlash(path);
    Reload();
    SetName(mask_);
    return false;
  }
  chosen_ = path;
  return true;
}

std::optional<Event> FileSelector::FilterKey(const InputEvent& in) {
  constexpr Event kTaken{};
  Window& w = window();
  const int focus = w.focus();
  const bool onButton = focus == kOk || focus == kCancel;
  // Alt+O and Alt+C anywhere, O and C on a button, choose the buttons
  // without moving the focus; any other character typed on a button goes on
  // in the name field.
  if (in.key == Key::Char && (in.alt || onButton)) {
    if (SameLetter(in.ch, U'o')) return Event{EventKind::Button, kOk};
    if (SameLetter(in.ch, U'c')) return Event{EventKind::Button, kCancel};
    if (in.alt || !TextFieldAccepts(in.ch)) return kTaken;
    w.SetFocus(kName);
    return std::nullopt;
  }
  if (focus == kName) {
    // Down goes to the list as in any field; Up leads nowhere.
    if (in.key == Key::Up) return kTaken;
  } else if (focus == kList) {
    if (in.key == Key::Up && w.Highlight(kList) == 0) {
      w.SetFocus(kName);
      return kTaken;
    }
    if (in.key == Key::Backspace) {
      directory_ = Parent(directory_);
      Reload();
      SetName(mask_);
      return kTaken;
    }
    if (in.key == Key::Char && TextFieldAccepts(in.ch)) {
      w.SetFocus(kName);
      return std::nullopt;
    }
  } else if (onButton) {
    // Left and Right go to the other button; Up and Down lead nowhere.
    if (in.key == Key::Left || in.key == Key::Right) {
      w.SetFocus(focus == kOk ? kCancel : kOk);
      return kTaken;
    }
    if (in.key == Key::Up || in.key == Key::Down) return kTaken;
  }
  return std::nullopt;
}

std::string FileSelector::Run() {
  kit_.CreateWindow(kFileSelectorWindow,
                    {.rows = kRows, .cols = kCols, .attr = kAttr, .border = 2, .shadow = 2});
  kit_.WriteCentred(1, title_, kAttr);
  kit_.WriteText(kNameRow, 3, "Name:", kAttr);
  kit_.CreateTextField(kName, {.row = kNameRow,
                               .col = kNameCol,
                               .width = kNameWidth,
                               .limit = kNameLimit,
                               .attr = kFieldAttr,
                               .focusAttr = kFieldFocusAttr});
  kit_.CreateList(kList, {.row = kListRow,
                          .col = kListCol,
                          .width = kListWidth,
                          .lines = kListLines,
                          .attr = kLineAttr,
                          .highlightAttr = kAttr,
                          .focusAttr = kLineFocusAttr});
  kit_.CreateButton(kOk, {.row = kButtonRow,
                          .col = kOkCol,
                          .attr = kButtonAttr,
                          .hotAttr = kButtonHotAttr,
                          .label = "Ok",
                          .hotLetter = U'O'});
  kit_.CreateButton(kCancel, {.row = kButtonRow,
                              .col = kCancelCol,
                              .attr = kButtonAttr,
                              .hotAttr = kButtonHotAttr,
                              .label = "Cancel",
                              .hotLetter = U'C'});
  kit_.DrawControls();
  Reload();
  SetName(mask_);
  kit_.ShowWindow(kFileSelectorWindow, 0, 0, kRows, kCols);
  // Enter in the name field is reported; on the list and the buttons it
  // opens and chooses.
  kit_.SetEnterKey(EnterKey::Report);
  const KeyFilter filter = [this](const InputEvent& in) { return FilterKey(in); };
  bool done = false;
  bool cancelled = false;
  while (!done) {
    const Event event = kit_.WaitForEvent(EventScope::Dialog, filter);
    switch (event.kind) {
      case EventKind::Button:
        if (event.detail == kList) {
          done = Open(window().Highlight(kList));
        } else if (event.detail == kOk) {
          done = Accept();
        } else {
          done = cancelled = true;
        }
        break;
      case EventKind::Enter:
        done = Accept();
        break;
      case EventKind::Escape:
        done = cancelled = true;
        break;
      case EventKind::Highlight:
        Highlighted();
        break;
      default:
        break;
    }
    kit_.RepaintWindow(kFileSelectorWindow);
  }
  kit_.CloseWindow(kFileSelectorWindow);
  kit_.fileSelectorDirectory() = directory_;
  return cancelled ? std::string() : chosen_;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  // Glob matching with one backtrack point for the last '*'.
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::vector<DirectoryEntry> ListDirectory(sys::DirectoryReader& reader,
                                          const std::string& directory, std::string_view mask) {
  std::vector<DirectoryEntry> directories, files;
  sys::Result<std::vector<DirectoryEntry>> listed = reader.List(directory);
  // An unreadable directory shows empty: the user can still walk out of it.
  if (listed) {
    for (DirectoryEntry& entry : *listed) {
      if (entry.name.empty() || entry.name.front() == '.') continue;
      if (entry.directory)
        directories.push_back(std::move(entry));
      else if (MatchesMask(entry.name, mask))
        files.push_back(std::move(entry));
    }
  }
  auto byName = [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return LessWithoutCase(a.name, b.name);
  };
  std::sort(directories.begin(), directories.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::vector<DirectoryEntry> out;
  if (StripTrailingSlash(directory) != "/") out.push_back({"..", true});
  out.insert(out.end(), directories.begin(), directories.end());
  out.insert(out.end(), files.begin(), files.end());
  return out;
}

std::string SelectFile(Kit& kit, sys::DirectoryReader& files, std::string_view title,
                       std::string_view mask) {
  const EnterKey enterKey = kit.enterKey();
  const int previous = kit.CurrentWindow();
  FileSelector selector(kit, files, title, mask);
  std::string path = selector.Run();
  kit.SetEnterKey(enterKey);
  kit.SelectWindow(previous);
  return path;
}

}  // namespace perfo::kit
