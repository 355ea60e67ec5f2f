#pragma once
// Text channels: the byte streams that every file, printer and screen listing
// is written through and every data and scratch file is read through.
//
// OutputChannel buffers what is written, tracks the output column (for the
// print zones of the number text forms) and keeps the first failure: once a
// write failed, later writes are dropped and Close() reports that failure.
// Writers check the channel, never assume success.
//
// InputChannel hands its buffer to the item readers, which scan it directly;
// only a refill at the end of the buffer is a virtual call.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/result.hpp"

namespace perfo::sys {

class OutputChannel {
 public:
  OutputChannel();
  virtual ~OutputChannel();
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // Appends text; CR sets the column back to 0, a character of code 32 or
  // more advances it, other control characters do not.
  void Put(std::string_view text);
  void Put(char c);
  // Appends text known to hold no control characters (number texts).
  void PutPlain(std::string_view text) {
    if (buffer_.size() + text.size() > kBufferSize) FlushBuffer();
    buffer_.append(text);
    column_ += static_cast<int>(text.size());
  }
  int Column() const { return column_; }

  // Hands the buffered bytes on to the device. Failures are kept.
  Status Flush();
  // Flushes and finishes the channel (for a file: closes it and, where it
  // replaces a file, puts it in place). Returns the first failure of the
  // channel's life, or of closing.
  Status Close();
  bool Failed() const { return error_ != ErrorCode::None; }
  ErrorCode error() const { return error_; }
  // Marks the channel failed from outside (a writer that found bad data).
  void Fail(ErrorCode code) {
    if (error_ == ErrorCode::None) error_ = code;
  }
  bool Closed() const { return closed_; }

 protected:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  // Writes bytes to the device; all or a failure.
  virtual Status WriteBytes(std::string_view bytes) = 0;
  // Finishes the device after the last successful write.
  virtual Status Finish() { return {}; }
  // Called instead of Finish when the channel failed or is destroyed unclosed.
  virtual void Abandon() {}
  // Derived destructors call this first, so that Abandon runs while the
  // derived object is still alive.
  void AbandonIfOpen();

 private:
  void FlushBuffer();
  std::string buffer_;
  int column_ = 0;
  ErrorCode error_ = ErrorCode::None;
  bool closed_ = false;
};

// An output channel into a string, for tests and for texts built in memory.
class StringOutput final : public OutputChannel {
 public:
  ~StringOutput() override;
  // Everything written so far (flushes first).
  const std::string& Text();

 protected:
  Status WriteBytes(std::string_view bytes) override;

 private:
  std::string text_;
};

class InputChannel {
 public:
  static constexpr int kEnd = -1;
  static constexpr char kCtrlZ = 26;

  virtual ~InputChannel();
  InputChannel() = default;
  InputChannel(const InputChannel&) = delete;
  InputChannel& operator=(const InputChannel&) = delete;

  // The next byte, or kEnd at the end of the data or at a Ctrl-Z (which
  // counts as the end of a file).
  int Peek() {
    // After a read failure the channel has ended: no later refill may hand
    // on the bytes after a gap.
    if (cur_ == end_ && (error_ != ErrorCode::None || !Refill())) return kEnd;
    const unsigned char c = static_cast<unsigned char>(*cur_);
    return c == kCtrlZ ? kEnd : c;
  }
  int Get() {
    const int c = Peek();
    if (c != kEnd) ++cur_;
    return c;
  }
  bool AtEnd() { return Peek() == kEnd; }
  // The buffered bytes not yet taken (may be empty even before the end).
  const char* Current() const { return cur_; }
  const char* BufferEnd() const { return end_; }
  void Advance(std::size_t n) { cur_ += n; }
  // A read failure of the device (kept; the channel then ends).
  ErrorCode error() const { return error_; }
  Status Close();

 protected:
  // Fills the buffer with the next bytes; false at the end or on failure.
  virtual bool Refill() = 0;
  virtual Status CloseDevice() { return {}; }
  void SetBuffer(const char* begin, const char* end) {
    cur_ = begin;
    end_ = end;
  }
  void SetError(ErrorCode code) {
    if (error_ == ErrorCode::None) error_ = code;
  }

 private:
  const char* cur_ = nullptr;
  const char* end_ = nullptr;
  ErrorCode error_ = ErrorCode::None;
};

// An input channel over text in memory.
class StringInput final : public InputChannel {
 public:
  explicit StringInput(std::string text);

 protected:
  bool Refill() override { return false; }

 private:
  std::string text_;
};

}  // namespace perfo::sys
