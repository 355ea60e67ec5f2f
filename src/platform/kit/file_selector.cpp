#include "platform/kit/file_selector.hpp"

#include <algorithm>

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

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

bool PrintableChar(char32_t c) { return c >= 32 && c != 0x7F; }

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

enum class Focus { Name, List, Ok, Cancel };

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
    SetName(DecodeUtf8(mask_));
  }

  std::string Run();

 private:
  void SetName(std::u32string text, std::string bytes = {}) {
    name_.Start(std::move(text), kNameLimit, &PrintableChar);
    nameBytes_ = std::move(bytes);
  }
  void Reload() {
    entries_ = ListDirectory(files_, directory_, mask_);
    selected_ = 0;
    scroll_ = 0;
    lastClick_ = -1;
  }
  void Draw();
  void DrawButton(int col, std::string_view label, int hotIndex, bool focused);
  void Select(int index);
  // What Enter in the name field or "Ok" does; true when a file was chosen.
  bool Accept();
  bool Open(int index);
  // The first character of the name that the field shows: the field keeps
  // the caret in view.
  int NameViewFirst() const { return std::max(0, name_.caret() - (kNameWidth - 1)); }
  std::string NameText() const {
    return nameBytes_.empty() || name_.changed() ? Trim(Utf8(name_.text())) : nameBytes_;
  }

  Kit& kit_;
  sys::DirectoryReader& files_;
  std::string title_;
  std::string mask_;
  std::string directory_;
  std::vector<DirectoryEntry> entries_;
  int selected_ = 0;
  int scroll_ = 0;
  int lastClick_ = -1;
  FieldEditor name_;
  std::string nameBytes_;  // the real bytes of a name taken from the list
  Focus focus_ = Focus::Name;
  std::string chosen_;
};

void FileSelector::DrawButton(int col, std::string_view label, int hotIndex, bool focused) {
  const std::u32string text = DecodeUtf8(label);
  Window* w = kit_.FindWindow(kFileSelectorWindow);
  const int length = static_cast<int>(text.size());
  w->Put(kButtonRow, col, focused ? U'\u25BA' : U' ', kButtonAttr);
  for (int i = 0; i < length; ++i) {
    w->Put(kButtonRow, col + 1 + i, text[static_cast<std::size_t>(i)],
           i == hotIndex ? kButtonHotAttr : kButtonAttr);
  }
  w->Put(kButtonRow, col + 1 + length, focused ? U'\u25C4' : U' ', kButtonAttr);
  w->Put(kButtonRow, col + 2 + length, U'\u2584', kAttr & 0xF0);
  for (int c = col + 1; c <= col + 2 + length; ++c)
    w->Put(kButtonRow + 1, c, U'\u2580', kAttr & 0xF0);
}

void FileSelector::Draw() {
  Window* w = kit_.FindWindow(kFileSelectorWindow);
  const int inner = w->innerCols();
  for (int r = 1; r <= w->innerRows(); ++r)
    w->Write(r, 1, std::u32string(static_cast<std::size_t>(inner), U' '), kAttr);
  const std::u32string title = DecodeUtf8(title_);
  w->Write(1, kCols / 2 - static_cast<int>(title.size()) / 2, title, kAttr);

  // The name field shows the part of its text around the caret.
  w->Write(kNameRow, 3, std::string_view("Name:"), kAttr);
  const std::u32string& text = name_.text();
  const int first = NameViewFirst();
  std::u32string shown =
      text.substr(static_cast<std::size_t>(std::min<int>(first, static_cast<int>(text.size()))));
  if (static_cast<int>(shown.size()) > kNameWidth) shown.resize(kNameWidth);
  shown.resize(kNameWidth, U' ');
  w->Write(kNameRow, kNameCol, shown, focus_ == Focus::Name ? kFieldFocusAttr : kFieldAttr);

  std::u32string where = DecodeUtf8(directory_);
  const int room = inner - 2 - 11;
  if (static_cast<int>(where.size()) > room) {
    std::u32string tail(U"...");
    tail.append(where, where.size() - static_cast<std::size_t>(room - 3), std::u32string::npos);
    where = std::move(tail);
  }
  w->Write(kDirectoryRow, 3, std::string_view("Directory: "), kAttr);
  w->Write(kDirectoryRow, 14, where, kAttr);
  w->Write(kMaskRow, 3, std::string_view("Files: "), kAttr);
  w->Write(kMaskRow, 10, DecodeUtf8(mask_), kAttr);

  if (selected_ < scroll_) scroll_ = selected_;
  if (selected_ >= scroll_ + kListLines) scroll_ = selected_ - kListLines + 1;
  for (int line = 0; line < kListLines; ++line) {
    const int index = scroll_ + line;
    std::u32string row(static_cast<std::size_t>(kListWidth), U' ');
    std::uint8_t attr = kLineAttr;
    if (index < static_cast<int>(entries_.size())) {
      const DirectoryEntry& entry = entries_[static_cast<std::size_t>(index)];
      std::u32string name = DecodeUtf8(entry.name);
      if (entry.directory) name += U'/';
      for (std::size_t i = 0; i < name.size() && i + 1 < row.size(); ++i) row[i + 1] = name[i];
      if (index == selected_) attr = focus_ == Focus::List ? kLineFocusAttr : kAttr;
    }
    w->Write(kListRow + line, kListCol, row, attr);
  }
  DrawButton(kOkCol, "Ok", 0, focus_ == Focus::Ok);
  DrawButton(kCancelCol, "Cancel", 0, focus_ == Focus::Cancel);

  if (focus_ == Focus::Name) {
    w->SetCaret(kNameRow, kNameCol + std::min(name_.caret() - first, kNameWidth - 1));
  } else if (focus_ == Focus::List) {
    w->SetCaret(kListRow + selected_ - scroll_, kListCol + 1);
  } else {
    w->SetCaret(kButtonRow, (focus_ == Focus::Ok ? kOkCol : kCancelCol) + 1);
  }
  kit_.RepaintWindow(kFileSelectorWindow);
}

void FileSelector::Select(int index) {
  if (entries_.empty()) return;
  selected_ = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
  const DirectoryEntry& entry = entries_[static_cast<std::size_t>(selected_)];
  if (!entry.directory) SetName(DecodeUtf8(entry.name), entry.name);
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
  SetName(DecodeUtf8(mask_));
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
    SetName(DecodeUtf8(mask_));
    return false;
  }
  const std::string path = Join(directory_, text);
  if (files_.IsDirectory(path)) {
    directory_ = StripTrailingSlash(path);
    Reload();
    SetName(DecodeUtf8(mask_));
    return false;
  }
  chosen_ = path;
  return true;
}

std::string FileSelector::Run() {
  kit_.CreateWindow(kFileSelectorWindow, kRows, kCols, kAttr, 2, 2, 1, 576);
  kit_.ShowWindow(kFileSelectorWindow, 0, 0, kRows, kCols);
  Reload();
  bool done = false;
  bool cancelled = false;
  while (!done) {
    Draw();
    const InputEvent in = kit_.ReadInput();
    if (in.kind == InputEvent::Kind::Mouse) {
      Window* w = kit_.FindWindow(kFileSelectorWindow);
      const int row = in.row - w->top();
      const int col = in.col - w->left();
      if (in.button != 1 || row < 1 || col < 1 || row > w->innerRows() || col > w->innerCols()) {
        continue;
      }
      if (row >= kListRow && row < kListRow + kListLines && col >= kListCol &&
          col < kListCol + kListWidth) {
        const int index = scroll_ + row - kListRow;
        if (index >= static_cast<int>(entries_.size())) continue;
        focus_ = Focus::List;
        if (index == lastClick_ && index == selected_) {
          done = Open(index);
        } else {
          Select(index);
          lastClick_ = index;
        }
      } else if (row == kNameRow && col >= kNameCol && col < kNameCol + kNameWidth) {
        // Coming from elsewhere the field takes the focus as with Tab, so that
        // typing replaces its text; inside it the click places the caret.
        if (focus_ == Focus::Name) name_.PlaceCaret(NameViewFirst() + col - kNameCol);
        focus_ = Focus::Name;
      } else if (row == kButtonRow && col >= kOkCol && col < kOkCol + 4) {
        focus_ = Focus::Ok;
        done = Accept();
      } else if (row == kButtonRow && col >= kCancelCol && col < kCancelCol + 8) {
        done = cancelled = true;
      }
      continue;
    }
    if (in.kind != InputEvent::Kind::Key) continue;
    if (in.key == Key::Escape) {
      done = cancelled = true;
      continue;
    }
    if (in.key == Key::Tab || in.key == Key::BackTab) {
      const int step = in.key == Key::Tab ? 1 : 3;
      focus_ = static_cast<Focus>((static_cast<int>(focus_) + step) % 4);
      continue;
    }
    if (in.key == Key::Char && (in.alt || focus_ == Focus::Ok || focus_ == Focus::Cancel)) {
      if (SameLetter(in.ch, U'o')) {
        done = Accept();
      } else if (SameLetter(in.ch, U'c')) {
        done = cancelled = true;
      } else if (!in.alt && PrintableChar(in.ch)) {
        focus_ = Focus::Name;
        name_.HandleKey(in);
      }
      continue;
    }
    switch (focus_) {
      case Focus::Name:
        if (in.key == Key::Enter) {
          done = Accept();
        } else if (in.key == Key::Down) {
          focus_ = Focus::List;
        } else {
          name_.HandleKey(in);
        }
        break;
      case Focus::List: {
        const int page = kListLines - 1;
        switch (in.key) {
          case Key::Up:
            if (selected_ == 0)
              focus_ = Focus::Name;
            else
              Select(selected_ - 1);
            break;
          case Key::Down:
            Select(selected_ + 1);
            break;
          case Key::PageUp:
            Select(selected_ - page);
            break;
          case Key::PageDown:
            Select(selected_ + page);
            break;
          case Key::Home:
            Select(0);
            break;
          case Key::End:
            Select(static_cast<int>(entries_.size()) - 1);
            break;
          case Key::Enter:
            done = Open(selected_);
            break;
          case Key::Backspace:
            directory_ = Parent(directory_);
            Reload();
            SetName(DecodeUtf8(mask_));
            break;
          case Key::Char:
            if (PrintableChar(in.ch)) {
              focus_ = Focus::Name;
              name_.HandleKey(in);
            }
            break;
          default:
            break;
        }
        break;
      }
      case Focus::Ok:
      case Focus::Cancel:
        if (in.key == Key::Enter || (in.key == Key::Char && in.ch == U' ')) {
          if (focus_ == Focus::Ok)
            done = Accept();
          else
            done = cancelled = true;
        } else if (in.key == Key::Left || in.key == Key::Right) {
          focus_ = focus_ == Focus::Ok ? Focus::Cancel : Focus::Ok;
        }
        break;
    }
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

std::vector<DirectoryEntry> ListDirectory(sys::DirectoryReader& reader, const std::string& directory,
                                          std::string_view mask) {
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
