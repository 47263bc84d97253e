// The desktop window's stream of an answer written in pieces, read the way WebKit reads it: 8 KiB
// asynchronous reads on a main loop, while the pieces are written on another thread.
#include "webview/piece_stream.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace od::webview {
namespace {

// One asynchronous read on the main context, run until it is answered.
struct Read {
  gssize n = 0;
  std::optional<int> error;  // GIOErrorEnum
};

Read read_once(GInputStream* stream, char* buffer, gsize size, GCancellable* cancellable = nullptr,
               const std::function<void()>& while_waiting = nullptr) {
  struct Out {
    bool done = false;
    Read read;
  } out;
  g_input_stream_read_async(
      stream, buffer, size, G_PRIORITY_DEFAULT, cancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* o = static_cast<Out*>(data);
        GError* error = nullptr;
        o->read.n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
        if (error) {
          o->read.error = error->code;
          g_error_free(error);
        }
        o->done = true;
      },
      &out);
  if (while_waiting) while_waiting();
  while (!out.done) g_main_context_iteration(nullptr, TRUE);
  return out.read;
}

// All of the stream, as WebKit reads it: its text, and how the last read ended.
struct Whole {
  std::string text;
  Read last;
};

Whole read_all(GInputStream* stream) {
  Whole w;
  char buffer[8192];
  for (;;) {
    w.last = read_once(stream, buffer, sizeof buffer);
    if (w.last.n <= 0) return w;
    w.text.append(buffer, static_cast<std::size_t>(w.last.n));
  }
}

std::string piece_of(char c, std::size_t n) { return std::string(n, c); }

TEST(PieceStream, ReadsThePiecesInOrderAndEndsAsTheWriterEnded) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool whole;
    std::optional<int> error;  // of the read after the last byte; none: a clean end (0)
  };
  const std::vector<Case> cases = {
      {"nothing at all", {}, true, std::nullopt},
      {"one small piece", {"{\"a\":1}"}, true, std::nullopt},
      {"pieces larger than a read, and empty ones",
       {piece_of('a', 65536), "", piece_of('b', 20000), piece_of('c', 1), piece_of('d', 8192)},
       true,
       std::nullopt},
      {"broken after two pieces", {piece_of('x', 70000), "tail"}, false, G_IO_ERROR_FAILED},
      {"broken before any piece", {}, false, G_IO_ERROR_FAILED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A small queue, so the writer waits for the reader several times.
    PieceStream made = make_piece_stream(16 * 1024);
    std::string expected;
    for (const auto& p : c.pieces) expected += p;
    std::thread writer([&c, w = made.writer] {
      for (const auto& p : c.pieces) ASSERT_TRUE(w.put(p));
      w.end(c.whole);
    });
    Whole got = read_all(made.stream);
    writer.join();
    EXPECT_EQ(got.text, expected);
    EXPECT_EQ(got.last.error, c.error);
    EXPECT_EQ(got.last.n, c.error ? -1 : 0);
    g_object_unref(made.stream);
  }
}

// The page lets go of an answer half way (closes it, or cancels the read it waits on): the writer's next
// piece is refused, so the folder is not read on for nobody; and while nothing is read, no more than
// the queue's limit (and one piece) is held.
TEST(PieceStream, ReaderLettingGoStopsTheWriter) {
  enum class How { Close, Unref, CancelWaitingRead };
  for (How how : {How::Close, How::Unref, How::CancelWaitingRead}) {
    SCOPED_TRACE(static_cast<int>(how));
    constexpr std::size_t kPiece = 1000;
    PieceStream made = make_piece_stream(3 * kPiece);
    std::atomic<int> put{0};
    std::atomic<bool> refused{false};
    std::thread writer([&, w = made.writer] {
      for (int i = 0; i < 10000; ++i) {
        if (!w.put(piece_of('p', kPiece))) {
          refused = true;
          break;
        }
        ++put;
      }
      w.end(true);
    });
    char buffer[kPiece];
    Read first = read_once(made.stream, buffer, sizeof buffer);
    ASSERT_EQ(first.n, static_cast<gssize>(kPiece));
    if (how == How::CancelWaitingRead) {
      // Read what waits, then cancel the read that must wait for the writer, as WebKit does.
      GCancellable* cancel = g_cancellable_new();
      Read r;
      do {
        r = read_once(made.stream, buffer, sizeof buffer, cancel, [&] {
          if (!refused && put >= 4) g_cancellable_cancel(cancel);
        });
      } while (r.n > 0);
      EXPECT_EQ(r.error, G_IO_ERROR_CANCELLED);
      g_object_unref(cancel);
    } else {
      while (put < 4) std::this_thread::yield();  // the queue filled again after the first read
      if (how == How::Close) {
        EXPECT_TRUE(g_input_stream_close(made.stream, nullptr, nullptr));
      } else {
        g_object_unref(made.stream);
        made.stream = nullptr;
      }
    }
    writer.join();
    EXPECT_TRUE(refused);
    if (how != How::CancelWaitingRead) {
      EXPECT_LE(put, 5);  // the limit's 3 pieces, one more, one read
    }
    if (made.stream) g_object_unref(made.stream);
  }
}

}  // namespace
}  // namespace od::webview
