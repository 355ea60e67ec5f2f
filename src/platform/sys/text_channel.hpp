#pragma once
// Text channels: the byte streams that every file, printer and screen listing
// is written through and every data and scratch file is read through.
//
// OutputChannel buffers what is written, tracks the output column (for the
// print zones of the number text forms) and keeps the first failure: once a
// write failed, later writes are dropped and Close() reports that failure.
// Writers check the channel, never assume success. A writer of many short
// lines (the layout file) may assemble each line in the buffer itself with
// Reserve and Commit, without a copy.
//
// InputChannel hands its buffer to the item readers, which scan it directly;
// only a refill at the end of the buffer is a virtual call.

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/result.hpp"

namespace perfo::sys {

class StreamDigest;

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
    if (text.size() > kMaxSpan) {
      Put(text);
      return;
    }
    char* to = Reserve(text.size());
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    size_ += text.size();
    column_ += static_cast<int>(text.size());
  }
  int Column() const { return column_; }

  // The longest span Reserve hands out, in bytes.
  static constexpr std::size_t kMaxSpan = 4096;
  // Room for `size` bytes (at most kMaxSpan) at the end of the buffer, to be
  // written in place: the bytes count as written only when committed, and
  // the room is valid until the next call on the channel.
  char* Reserve(std::size_t size) {
    assert(size <= kMaxSpan);
    if (size_ + size > kBufferSize) FlushBuffer();
    return buffer_.get() + size_;
  }
  // Appends the first `size` bytes of the room the last Reserve gave, as
  // Put would append them (the column follows their CRs and characters).
  void Commit(std::size_t size) {
    const std::string_view text(buffer_.get() + size_, size);
    size_ += size;
    AdvanceColumn(text);
    if (size_ >= kBufferSize) FlushBuffer();
  }

  // Hands the buffered bytes on to the device. Failures are kept.
  Status Flush();
  // Flushes and, for a file that is flushed to disk when it is closed,
  // flushes it to disk now; closing it then only puts it in place. Returns
  // the first failure of the channel's life.
  Status Sync();
  // Every byte handed on to the device from now on also goes into
  // `digest` (which must outlive the channel's writes).
  void KeepDigest(StreamDigest* digest) { digest_ = digest; }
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
  // Flushes the device's written bytes to disk, where it does so at all.
  virtual Status SyncDevice() { return {}; }
  // Called instead of Finish when the channel failed or is destroyed unclosed.
  virtual void Abandon() {}
  // Derived destructors call this first, so that Abandon runs while the
  // derived object is still alive.
  void AbandonIfOpen();

 private:
  void FlushBuffer();
  void AdvanceColumn(std::string_view text) {
    // Only what follows the last CR decides the column, so a text that
    // ends its lines is not scanned through.
    const std::size_t n = text.size();
    if (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n') {
      column_ = 0;
      return;
    }
    const std::size_t cr = text.rfind('\r');
    if (cr != std::string_view::npos) {
      column_ = 0;
      text.remove_prefix(cr + 1);
    }
    for (char ch : text) {
      if (static_cast<unsigned char>(ch) >= 32) ++column_;
    }
  }
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;  // bytes buffered
  int column_ = 0;
  ErrorCode error_ = ErrorCode::None;
  bool closed_ = false;
  StreamDigest* digest_ = nullptr;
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
