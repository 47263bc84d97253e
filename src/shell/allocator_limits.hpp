// The memory allocator's settings for a long-running program with pools of worker threads, applied once
// at start, before any other thread exists.
#pragma once

namespace od::shell {

// glibc gives every thread that allocates under contention an arena of its own (up to eight per core) and
// keeps the freed memory in each: with pools of workers, a day of use held gigabytes. Two arenas hold the
// program flat. Freed memory stays with the allocator while the program works, so the next job reuses it
// instead of faulting fresh pages in (buffers up to 32 MiB included); the pools give it back once the
// program rests (see common/thread_pool.hpp). A setting made in the environment has the last word.
void limit_allocator();

}  // namespace od::shell
