// A new file that appears under its real name only when it is complete. The bytes go to a hidden
// temporary file beside the target (".{name}.{random}.od-tijdelijk"), which is then renamed to the first
// free name (the name itself, else "stem (2).ext", ...) without ever replacing an existing item. A process
// killed while writing leaves only the temporary file; remove_stale_temporaries clears such leftovers at the
// next write in that folder.
#pragma once
#include <time.h>

#include <string>
#include <string_view>
#include <vector>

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

  // Creates the temporary file exclusively (never through a link), locked for as long as it is open so
  // that no clean-up takes it. Answers 0 or an errno value.
  int open(unsigned mode = 0666);
  int fd() const { return fd_; }

  // Gives the complete file its free name, sets its modification time when one is given, and closes it;
  // `durable` also flushes the data and the folder to disk. Answers 0 or an errno value; on failure the
  // temporary file is removed. path() names the final file afterwards (the candidate that failed, on
  // failure).
  int commit(bool durable, const timespec* modified = nullptr);

  // The wanted name before commit, the name taken after it.
  const std::string& path() const { return path_; }
  const std::string& temporary_path() const { return temp_; }

 private:
  void discard();

  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

// rename(2) that fails with EEXIST instead of replacing what is at `to`; where the file system cannot
// refuse atomically, a hard link stands in. Answers 0 or an errno value.
int rename_without_replacing(const std::string& from, const std::string& to);

// The program's own temporary names in the user's folders: staged files and ZIP rewrites
// ("{archive}.od-hernoemen").
bool is_own_temporary_name(std::string_view name);

// Removes path when it is a regular file that no writer holds (every writer of the program keeps its
// temporary file locked) and that has not changed for min_age_seconds (a writer on another machine that
// shares the folder holds no lock we can see). Every failure is silent and answers false.
bool remove_if_stale(const std::string& path, int min_age_seconds);

// remove_if_stale for every file directly inside folder that has one of the program's temporary names;
// answers the names removed.
std::vector<std::string> remove_stale_temporaries(const std::string& folder, int min_age_seconds = 120);

}  // namespace od
