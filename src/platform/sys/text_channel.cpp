#include "platform/sys/text_channel.hpp"

namespace perfo::sys {

OutputChannel::OutputChannel() { buffer_.reserve(kBufferSize); }

OutputChannel::~OutputChannel() = default;

void OutputChannel::AbandonIfOpen() {
  if (!closed_) {
    closed_ = true;
    Abandon();
  }
}

void OutputChannel::Put(std::string_view text) {
  if (buffer_.size() + text.size() > kBufferSize) FlushBuffer();
  buffer_.append(text);
  // Only what follows the last CR decides the column, so a text that ends
  // its lines is not scanned through.
  const std::size_t cr = text.rfind('\r');
  if (cr != std::string_view::npos) {
    column_ = 0;
    text.remove_prefix(cr + 1);
  }
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) >= 32) ++column_;
  }
  if (buffer_.size() >= kBufferSize) FlushBuffer();
}

void OutputChannel::Put(char c) { Put(std::string_view(&c, 1)); }

void OutputChannel::FlushBuffer() {
  if (!buffer_.empty() && error_ == ErrorCode::None && !closed_) {
    Status s = WriteBytes(buffer_);
    if (!s) error_ = s.error();
  }
  buffer_.clear();
}

Status OutputChannel::Flush() {
  FlushBuffer();
  if (error_ != ErrorCode::None) return Unexpected(error_);
  return {};
}

Status OutputChannel::Close() {
  if (closed_) {
    if (error_ != ErrorCode::None) return Unexpected(error_);
    return {};
  }
  FlushBuffer();
  closed_ = true;
  if (error_ == ErrorCode::None) {
    Status s = Finish();
    if (!s) error_ = s.error();
  } else {
    Abandon();
  }
  if (error_ != ErrorCode::None) return Unexpected(error_);
  return {};
}

StringOutput::~StringOutput() { AbandonIfOpen(); }

const std::string& StringOutput::Text() {
  (void)Flush();
  return text_;
}

Status StringOutput::WriteBytes(std::string_view bytes) {
  text_.append(bytes);
  return {};
}

InputChannel::~InputChannel() = default;

Status InputChannel::Close() {
  SetBuffer(nullptr, nullptr);
  Status s = CloseDevice();
  if (!s) return s;
  if (error_ != ErrorCode::None) return Unexpected(error_);
  return {};
}

StringInput::StringInput(std::string text) : text_(std::move(text)) {
  SetBuffer(text_.data(), text_.data() + text_.size());
}

}  // namespace perfo::sys
