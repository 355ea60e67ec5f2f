#include "platform/kit/control.hpp"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/kit/screen.hpp"

namespace perfo::kit {
namespace {

std::string Fixed(double value, int decimals) {
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc{}) return {};
  std::string text(buffer, end);
  // A negative value that rounds to zero shows without its sign.
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

}  // namespace

std::string FormatFieldText(double value, int width, int decimals) {
  if (width <= 0) return {};
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
  for (int d = decimals < 0 ? 0 : decimals; d >= 0; --d) {
    std::string text = Fixed(value, d);
    if (!text.empty() && static_cast<int>(text.size()) <= width) {
      return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
    }
  }
  return std::string(static_cast<std::size_t>(width), '*');
}

std::optional<double> ReadFieldText(std::string_view text, FieldType type) {
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  double value = 0;
  if (!digits.empty()) {
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) return std::nullopt;
    if (ec != std::errc{}) value = 0;
  }
  switch (type) {
    case FieldType::Integer: {
      // Rounded to nearest, halves to even, as an assignment to an integer does.
      const double whole = std::nearbyint(value);
      if (whole < -32768.0 || whole > 32767.0) return std::nullopt;
      return whole;
    }
    case FieldType::Single:
      if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        return std::nullopt;
      }
      return static_cast<double>(static_cast<float>(value));
    case FieldType::Double:
      return value;
  }
  return std::nullopt;
}

bool NumericFieldAccepts(char32_t c) {
  return (c >= U'0' && c <= U'9') || c == U'-' || c == U'.' || c == U' ';
}

bool TextFieldAccepts(char32_t c) { return c >= 32 && c != 0x7F; }

void FieldEditor::Start(std::u32string text, int width, Accepts accepts) {
  text_ = std::move(text);
  width_ = width;
  if (static_cast<int>(text_.size()) > width_) text_.resize(static_cast<std::size_t>(width_));
  caret_ = static_cast<int>(text_.size());
  fresh_ = true;
  changed_ = false;
  accepts_ = accepts;
}

bool FieldEditor::HandleKey(const InputEvent& event) {
  if (event.kind != InputEvent::Kind::Key) return false;
  const int size = static_cast<int>(text_.size());
  auto edited = [this] {
    fresh_ = false;
    changed_ = true;
    return true;
  };
  switch (event.key) {
    case Key::Char: {
      if (event.alt || (accepts_ != nullptr && !accepts_(event.ch)) || event.ch < 32) return false;
      if (fresh_) {
        text_.clear();
        caret_ = 0;
      } else if (size >= width_) {
        return true;  // full: the character is refused
      }
      text_.insert(text_.begin() + caret_, event.ch);
      ++caret_;
      return edited();
    }
    case Key::Backspace:
      if (caret_ == 0) {
        fresh_ = false;
        return true;
      }
      text_.erase(text_.begin() + (caret_ - 1));
      --caret_;
      return edited();
    case Key::Delete:
      if (caret_ >= size) {
        fresh_ = false;
        return true;
      }
      text_.erase(text_.begin() + caret_);
      return edited();
    case Key::Home:
      caret_ = 0;
      fresh_ = false;
      return true;
    case Key::End:
      caret_ = size;
      fresh_ = false;
      return true;
    case Key::Left:
      if (caret_ > 0) --caret_;
      fresh_ = false;
      return true;
    case Key::Right:
      if (caret_ < size) ++caret_;
      fresh_ = false;
      return true;
    default:
      return false;
  }
}

void FieldEditor::PlaceCaret(int position) {
  caret_ = position < 0                                ? 0
           : position > static_cast<int>(text_.size()) ? static_cast<int>(text_.size())
                                                       : position;
  fresh_ = false;
}

bool SameLetter(char32_t a, char32_t b) {
  auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; };
  return lower(a) == lower(b);
}

int HotLetterIndex(std::string_view label, char32_t hot) {
  if (hot == 0) return -1;
  const std::u32string text = DecodeUtf8(label);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == hot) return static_cast<int>(i);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (SameLetter(text[i], hot)) return static_cast<int>(i);
  return -1;
}

}  // namespace perfo::kit
