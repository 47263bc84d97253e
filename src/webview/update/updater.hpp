// The update service: looks for a newer version at the update endpoint, and downloads, verifies and
// installs the offered one. Nothing is unpacked before the signature over exactly the downloaded bytes
// has been checked against the configured public key.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "webview/update/install.hpp"
#include "webview/update/manifest.hpp"
#include "webview/update/update_http.hpp"

namespace od::webview::update {

struct UpdateSettings {
  std::string endpoint;         // the manifest's address
  std::string public_key;       // the 42 bytes of the minisign key line; empty: installing is refused
  std::string current_version;  // the running version
  std::string platform{this_platform()};
  InstallTarget target;
  std::string temp_dir;  // where the download waits (a private folder is made below it)
  std::chrono::milliseconds timeout{30'000};
  std::uint64_t max_manifest_bytes = 1u << 20;
  std::uint64_t max_package_bytes = 1ull << 30;
  std::string ca_file;  // trusted certificates; empty: the system's
};

struct ProgressEvent {
  enum Kind { Started, Progress, Finished } kind;
  std::optional<std::uint64_t> content_length;  // Started
  std::uint64_t chunk_length = 0;               // Progress
};
using ProgressFn = std::function<void(const ProgressEvent&)>;

// The offer when the endpoint names a newer version than the running one, nullopt when not.
Result<std::optional<UpdateOffer>> check_for_update(const UpdateSettings& settings);

// Downloads the offer's package into a private temporary file (Started, Progress, Finished), checks its
// signature, then installs it. On any error the installed version is untouched.
Result<void> download_and_install(const UpdateSettings& settings, const UpdateOffer& offer,
                                  const ProgressFn& on_progress);

// One per process: remembers the last offer of a check, so a page can only install what the service
// itself offered, and runs one install at a time.
class Updater {
 public:
  explicit Updater(UpdateSettings settings) : settings_(std::move(settings)) {}

  const UpdateSettings& settings() const { return settings_; }
  Result<std::optional<UpdateOffer>> check();
  // Installs the remembered offer of `version`.
  Result<void> install(const std::string& version, const ProgressFn& on_progress);

 private:
  UpdateSettings settings_;
  std::mutex mutex_;
  std::optional<UpdateOffer> offer_;
  std::atomic<bool> installing_{false};
};

}  // namespace od::webview::update
