// An answer written in pieces on a worker thread, read as a GInputStream on the main loop: the desktop
// window's scheme handler gets each piece as it is written instead of the whole answer at the end.
#pragma once
#include <gio/gio.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace od::webview {

struct PieceQueue;

// The writing end, for the worker thread.
class PieceWriter {
 public:
  explicit PieceWriter(std::shared_ptr<PieceQueue> queue) : queue_(std::move(queue)) {}
  // Copies the piece for the reader; waits while `limit` bytes wait to be read. False once the reader
  // has gone (the stream closed, or a read cancelled): the writer then stops.
  bool put(std::string_view piece) const;
  // The last piece has been put. Not whole: the stream's reader gets a read error after the pieces put,
  // never a short end.
  void end(bool whole) const;

 private:
  std::shared_ptr<PieceQueue> queue_;
};

struct PieceStream {
  GInputStream* stream;  // owned by the caller (one reference)
  PieceWriter writer;
};

// Reads never block the main loop: an asynchronous read waits for the next piece without a thread. At
// most `limit` bytes (plus one piece) wait in the queue, so a slow reader holds the writer back instead
// of collecting the answer.
PieceStream make_piece_stream(std::size_t limit = 256 * 1024);

}  // namespace od::webview
