/*
 * Joins a thread that produces an answer in pieces to a GInputStream that reads it, through a
 * queue with a byte limit. put() appends a piece and blocks while the queue is full. A read takes
 * from the front; when nothing is there it blocks (read_fn) or leaves its GTask in the queue for
 * the next put(), end() or let_go() to finish. Closing the stream or cancelling its reads empties
 * the queue and makes put() return false for further pieces. The mutex guards the queue's changing
 * state, and tasks are settled only after it is released.
 */
#include "webview/piece_stream.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace od::webview {

// Shared by the writer and the stream, so either may go first. Queued pieces are never empty and
// are dropped once read to their end, so a read of one byte or more that returns Bytes has got
// above 0 and is not taken for the end.
struct PieceQueue {
  enum class Take { Bytes, End, Broken, Gone, Wait };

  explicit PieceQueue(std::size_t max) : limit(max) {}

  // Under the lock: what a read of up to `count` bytes gets now.
  Take take(void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    if (reader_gone) return Take::Gone;
    // Pieces still queued are read before the end is reported, even when end() has been called
    // already.
    if (pieces.empty()) {
      if (!ended) return Take::Wait;
      return whole ? Take::End : Take::Broken;
    }
    const std::string& first = pieces.front();
    // A read stays within one piece: with 6 of 10 bytes read and a count of 100 it gets 4, the
    // piece is dropped, and the next read starts on the following one.
    got = std::min(count, first.size() - first_read);
    std::memcpy(buffer, first.data() + first_read, got);
    first_read += got;
    if (first_read == first.size()) {
      pieces.pop_front();
      first_read = 0;
    }
    waiting -= got;
    // notify_all, because the writer and a blocking read wait on the same condition.
    changed.notify_all();
    return Take::Bytes;
  }

  // A read that waited gets what is there now; the caller settles it after letting go of the lock.
  GTask* serve_pending(Take& t, std::size_t& got) {
    if (!pending) return nullptr;
    t = take(pending_buffer, pending_count, got);
    if (t == Take::Wait) return nullptr;
    GTask* task = pending;
    pending = nullptr;
    return task;
  }

  std::mutex mutex;
  std::condition_variable changed;  // room for the writer; a piece, the end or the reader's end for a read
  std::deque<std::string> pieces;
  std::size_t first_read = 0;  // bytes of the first piece already read
  std::size_t waiting = 0;     // bytes put and not yet read
  const std::size_t limit;
  bool ended = false;
  bool whole = false;
  bool reader_gone = false;
  GTask* pending = nullptr;  // an asynchronous read waiting for the next piece
  void* pending_buffer = nullptr;
  std::size_t pending_count = 0;
};

namespace {

using Take = PieceQueue::Take;

// Call without the queue's mutex: returning a task can run its callback right here, and a callback
// that starts the next read locks that mutex again. The unref at the end drops the reference from
// g_task_new.
void settle(GTask* task, Take t, std::size_t got) {
  switch (t) {
    case Take::Bytes:
      g_task_return_int(task, static_cast<gssize>(got));
      break;
    case Take::End:
      g_task_return_int(task, 0);
      break;
    case Take::Broken:
      g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "Het antwoord kon niet worden afgemaakt");
      break;
    case Take::Gone:
    case Take::Wait:
      g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "Het lezen is afgebroken");
      break;
  }
  g_object_unref(task);
}

gssize sync_answer(Take t, std::size_t got, GError** error) {
  switch (t) {
    case Take::Bytes:
      return static_cast<gssize>(got);
    case Take::End:
      return 0;
    case Take::Broken:
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "Het antwoord kon niet worden afgemaakt");
      return -1;
    default:
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CANCELLED, "Het lezen is afgebroken");
      return -1;
  }
}

}  // namespace

bool PieceWriter::put(std::string_view piece) const {
  if (piece.empty()) return true;
  Take t{};
  std::size_t got = 0;
  GTask* task = nullptr;
  {
    std::unique_lock lock(queue_->mutex);
    // Looks at what waits before this piece is added, so a piece larger than the limit still gets
    // in: with a limit of 100 and 99 waiting, 50 more make 149, and the next put() blocks. Not for
    // the thread whose main loop does the reads.
    queue_->changed.wait(lock, [&] { return queue_->reader_gone || queue_->waiting < queue_->limit; });
    if (queue_->reader_gone) return false;
    queue_->pieces.emplace_back(piece);
    queue_->waiting += piece.size();
    queue_->changed.notify_all();
    task = queue_->serve_pending(t, got);
  }
  if (task) settle(task, t, got);
  return true;
}

void PieceWriter::end(bool whole) const {
  Take t{};
  std::size_t got = 0;
  GTask* task = nullptr;
  {
    std::lock_guard lock(queue_->mutex);
    // The first call decides: end(false) after end(true) changes nothing.
    if (queue_->ended) return;
    queue_->ended = true;
    queue_->whole = whole;
    queue_->changed.notify_all();
    task = queue_->serve_pending(t, got);
  }
  if (task) settle(task, t, got);
}

// ---- the GInputStream ----------------------------------------------------------------------------------

namespace {

struct OdPieceStream {
  GInputStream parent;
  // A plain pointer, because GObject hands out zeroed memory and runs no C++ constructor; made in
  // make_piece_stream() and deleted in finalize.
  std::shared_ptr<PieceQueue>* queue;
  // The cancellable of the reads: once it is cancelled the reader has gone (the page let go of the
  // answer), and the writer stops at its next piece even when no read is waiting.
  GCancellable* watched;
  gulong watch_id;
};

struct OdPieceStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(OdPieceStream, od_piece_stream, G_TYPE_INPUT_STREAM)

OdPieceStream* self_of(gpointer p) { return reinterpret_cast<OdPieceStream*>(p); }

// Closed, or its reads cancelled: the queued pieces go and the writer is told at once.
void let_go(PieceQueue& q) {
  Take t{};
  std::size_t got = 0;
  GTask* task = nullptr;
  {
    std::lock_guard lock(q.mutex);
    q.reader_gone = true;
    q.pieces.clear();
    q.waiting = 0;
    q.changed.notify_all();
    task = q.serve_pending(t, got);
  }
  if (task) settle(task, t, got);
}

void on_cancelled(GCancellable*, gpointer self) { let_go(**self_of(self)->queue); }

void watch(OdPieceStream* self, GCancellable* cancellable) {
  if (!cancellable || cancellable == self->watched) return;
  if (self->watched) {
    g_cancellable_disconnect(self->watched, self->watch_id);
    g_object_unref(self->watched);
  }
  self->watched = G_CANCELLABLE(g_object_ref(cancellable));
  // Called at once when it is cancelled already.
  self->watch_id = g_cancellable_connect(cancellable, G_CALLBACK(on_cancelled), self, nullptr);
}

// Blocking; only for callers off the main loop.
gssize read_fn(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  OdPieceStream* self = self_of(stream);
  // Before the lock: if the cancellable is cancelled already, let_go() runs inside watch() and
  // takes the mutex itself.
  watch(self, cancellable);
  PieceQueue& q = **self->queue;
  std::unique_lock lock(q.mutex);
  std::size_t got = 0;
  Take t;
  while ((t = q.take(buffer, count, got)) == Take::Wait) q.changed.wait(lock);
  return sync_answer(t, got, error);
}

void read_async(GInputStream* stream, void* buffer, gsize count, int io_priority, GCancellable* cancellable,
                GAsyncReadyCallback callback, gpointer user_data) {
  OdPieceStream* self = self_of(stream);
  GTask* task = g_task_new(stream, cancellable, callback, user_data);
  g_task_set_priority(task, io_priority);
  watch(self, cancellable);
  PieceQueue& q = **self->queue;
  Take t;
  std::size_t got = 0;
  {
    std::lock_guard lock(q.mutex);
    t = q.take(buffer, count, got);
    if (t == Take::Wait) {
      // One slot is enough: GInputStream refuses a second read while one is outstanding.
      q.pending = task;
      q.pending_buffer = buffer;
      q.pending_count = count;
      return;
    }
  }
  settle(task, t, got);
}

gssize read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

gboolean close_fn(GInputStream* stream, GCancellable*, GError**) {
  let_go(**self_of(stream)->queue);
  return TRUE;
}

void od_piece_stream_dispose(GObject* object) {
  OdPieceStream* self = self_of(object);
  // on_cancelled has a bare pointer to the stream and no reference, so it is disconnected before
  // the object goes.
  if (self->watched) {
    g_cancellable_disconnect(self->watched, self->watch_id);
    g_clear_object(&self->watched);
  }
  G_OBJECT_CLASS(od_piece_stream_parent_class)->dispose(object);  // closes the stream
}

void od_piece_stream_finalize(GObject* object) {
  OdPieceStream* self = self_of(object);
  if (self->queue) let_go(**self->queue);
  // Drops only the stream's share; a writer that still holds its own finds reader_gone set.
  delete self->queue;
  G_OBJECT_CLASS(od_piece_stream_parent_class)->finalize(object);
}

void od_piece_stream_class_init(OdPieceStreamClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->dispose = od_piece_stream_dispose;
  object->finalize = od_piece_stream_finalize;
  GInputStreamClass* input = G_INPUT_STREAM_CLASS(klass);
  input->read_fn = read_fn;
  // Without this, GInputStream would run read_fn on a pool thread and keep that thread for as long
  // as the read waits.
  input->read_async = read_async;
  input->read_finish = read_finish;
  input->close_fn = close_fn;
}

void od_piece_stream_init(OdPieceStream* self) {
  self->queue = nullptr;
  self->watched = nullptr;
  self->watch_id = 0;
}

}  // namespace

PieceStream make_piece_stream(std::size_t limit) {
  // With a limit of 0, put() would block until the reader is gone, since waiting is never below 0.
  auto queue = std::make_shared<PieceQueue>(limit ? limit : 1);
  auto* self = self_of(g_object_new(od_piece_stream_get_type(), nullptr));
  self->queue = new std::shared_ptr<PieceQueue>(queue);
  return {G_INPUT_STREAM(self), PieceWriter(std::move(queue))};
}

}  // namespace od::webview
