#pragma once
// A value or an error number, with the member names of std::expected so that
// moving to C++23 is a rename. What can fail returns one of these.

#include <cassert>
#include <utility>
#include <variant>

#include "platform/sys/error_code.hpp"

namespace perfo::sys {

struct Unexpected {
  explicit constexpr Unexpected(ErrorCode c) : code(c) {}
  ErrorCode code;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::move(value)) {}  // NOLINT: implicit like std::expected
  Result(Unexpected e) : data_(e) {}             // NOLINT
  bool has_value() const { return std::holds_alternative<T>(data_); }
  explicit operator bool() const { return has_value(); }
  T& value() & { assert(has_value()); return std::get<T>(data_); }
  const T& value() const& { assert(has_value()); return std::get<T>(data_); }
  T&& value() && { assert(has_value()); return std::get<T>(std::move(data_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  ErrorCode error() const { return has_value() ? ErrorCode::None : std::get<Unexpected>(data_).code; }
  template <typename U>
  T value_or(U&& other) const& { return has_value() ? value() : static_cast<T>(std::forward<U>(other)); }

 private:
  std::variant<T, Unexpected> data_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Unexpected e) : code_(e.code) {}  // NOLINT
  bool has_value() const { return code_ == ErrorCode::None; }
  explicit operator bool() const { return has_value(); }
  ErrorCode error() const { return code_; }

 private:
  ErrorCode code_ = ErrorCode::None;
};

using Status = Result<void>;

}  // namespace perfo::sys
