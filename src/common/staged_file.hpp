// A new file that appears under its real name only when it is complete: the one road for every write of a
// new file into the user's folders. The bytes go to a file without a name in the target's folder (O_TMPFILE)
// where the file system has them, else to a hidden temporary file beside the target
// (".{name}.{tag}.od-tijdelijk", the tag a random part with a check the program recognises). When complete
// the file is synced and linked or renamed to the first free name (the name itself, else "stem (2).ext",
// ...) without ever replacing an existing item. A process killed while writing leaves nothing, or only a
// hidden temporary file that remove_stale_temporaries clears at a later write in that folder; files of the
// user that merely end like ours are never touched.
#pragma once
#include <time.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace od {

inline constexpr std::string_view kStagedSuffix = ".od-tijdelijk";

class StagedFile {
 public:
  // Nothing is created yet; final_path names the wanted file.
  explicit StagedFile(std::string final_path) : path_(std::move(final_path)) {}
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~StagedFile();

  // Creates the temporary file in the target's folder: unnamed where the file system allows, else under a
  // hidden temporary name created exclusively (never through a link) and locked for as long as it is open,
  // so that no clean-up takes it. Answers 0 or an errno value.
  int open(unsigned mode = 0666);
  int fd() const { return fd_; }

  // Gives the complete file its free name, sets its modification time when one is given, and closes it;
  // `durable` also flushes the data and the folder to disk. Answers 0 or an errno value; on failure the
  // temporary file is removed. path() names the final file afterwards (the candidate that failed, on
  // failure).
  int commit(bool durable, const timespec* modified = nullptr);

  // For a rewrite of an existing file: the complete file takes the place of whatever is at path() in one
  // rename. Same answers as commit().
  int commit_replacing(bool durable);

  // The wanted name before commit, the name taken after it.
  const std::string& path() const { return path_; }
  // The hidden name while it is written; empty for an unnamed file and after commit.
  const std::string& temporary_path() const { return temp_; }

  // Closes and removes the temporary file now (nothing after commit).
  void discard();

  // Tests: write under hidden temporary names even where unnamed files are possible.
  static void use_named_temporaries(bool named);

 private:
  int open_named(const std::string& folder, std::string_view name, unsigned mode);
  // Gives the unnamed file the hidden temporary name (for a rename over the target).
  int name_unnamed();

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  bool unnamed_ = false;
};

// A new file at a free name for the writers that take it whole (conversions, renderers): a StagedFile whose
// errors are Dutch texts. Unless kept it leaves nothing, so a failed or abandoned write never shows a
// partial file under a real name.
class UniqueFile {
 public:
  explicit UniqueFile(std::unique_ptr<StagedFile> file) : file_(std::move(file)) {}
  UniqueFile(UniqueFile&&) noexcept = default;
  UniqueFile& operator=(UniqueFile&&) noexcept = default;

  // The wanted name until kept, the name taken after.
  const std::string& path() const { return file_->path(); }
  int fd() const { return file_ ? file_->fd() : -1; }
  // write_all to the file: 0 or the errno.
  int write(std::string_view bytes);
  // Syncs the file, gives it its free name and closes it. Answers 0, or the errno of the failure, after
  // which nothing is left.
  int keep();
  // Closes and removes the file now (nothing once kept).
  void discard() noexcept;

 private:
  std::unique_ptr<StagedFile> file_;
  bool open_ = true;  // neither kept nor discarded yet
};

// The Dutch text for a failed create of `path` with errno `err`.
using CreateErrorText = std::function<std::string(const std::string& path, int err)>;

// Starts a new file that will take `path` or the first free numbered name beside it when kept. Fails with
// `describe` of the path (by default the file-error text of its display form).
Result<UniqueFile> create_unique_file(std::string_view path, unsigned mode = 0666,
                                      const CreateErrorText& describe = {});

// rename(2) that fails with EEXIST instead of replacing what is at `to`; where the file system cannot
// refuse atomically, a hard link stands in. Answers 0 or an errno value.
int rename_without_replacing(const std::string& from, const std::string& to);

// A fresh hidden temporary name for an item that will be called `name` (at most 255 bytes in all): the
// name, cut where needed, a random part and a check of both. Other writers that stage a whole folder use it
// too.
std::string staged_temporary_name(std::string_view name);

// True only for names that staged_temporary_name makes: a user's "notities.od-tijdelijk" is not ours.
bool is_own_temporary_name(std::string_view name);

// Removes path when it is a regular file that no writer holds (every writer of the program keeps its
// temporary file locked) and that has not changed for min_age_seconds (a writer on another machine that
// shares the folder holds no lock we can see). Every failure is silent and answers false.
bool remove_if_stale(const std::string& path, int min_age_seconds);

// remove_if_stale for every file directly inside folder that has one of the program's temporary names;
// answers the names removed.
std::vector<std::string> remove_stale_temporaries(const std::string& folder, int min_age_seconds = 120);

}  // namespace od
