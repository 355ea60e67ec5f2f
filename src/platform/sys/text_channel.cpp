#include "platform/sys/text_channel.hpp"

#include "platform/sys/digest.hpp"

namespace perfo::sys {

OutputChannel::OutputChannel() : buffer_(new char[kBufferSize]) {}

OutputChannel::~OutputChannel() = default;

void OutputChannel::AbandonIfOpen() {
  if (!closed_) {
    closed_ = true;
    Abandon();
  }
}

void OutputChannel::Put(std::string_view text) {
  if (size_ + text.size() > kBufferSize) {
    FlushBuffer();
    // A text longer than the buffer goes to the device whole.
    if (text.size() > kBufferSize) {
      if (error_ == ErrorCode::None && !closed_) {
        if (digest_ != nullptr) digest_->Update(text);
        Status s = WriteBytes(text);
        if (!s) error_ = s.error();
      }
      AdvanceColumn(text);
      return;
    }
  }
  if (!text.empty()) std::memcpy(buffer_.get() + size_, text.data(), text.size());
  size_ += text.size();
  AdvanceColumn(text);
  if (size_ >= kBufferSize) FlushBuffer();
}

void OutputChannel::Put(char c) { Put(std::string_view(&c, 1)); }

void OutputChannel::FlushBuffer() {
  if (size_ != 0 && error_ == ErrorCode::None && !closed_) {
    if (digest_ != nullptr) digest_->Update(std::string_view(buffer_.get(), size_));
    Status s = WriteBytes(std::string_view(buffer_.get(), size_));
    if (!s) error_ = s.error();
  }
  size_ = 0;
}

Status OutputChannel::Flush() {
  FlushBuffer();
  if (error_ != ErrorCode::None) return Unexpected(error_);
  return {};
}

Status OutputChannel::Sync() {
  FlushBuffer();
  if (error_ == ErrorCode::None && !closed_) {
    Status s = SyncDevice();
    if (!s) error_ = s.error();
  }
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
