/*
 * Finds, downloads, verifies and installs a newer version. Updater::check stores the offer that
 * check_for_update returns; Updater::install takes that stored offer to download_and_install,
 * which streams the package into a private temporary file. One descriptor then serves writing,
 * verifying and unpacking. The mutex guards the stored offer, while an atomic flag keeps a second
 * install out.
 */
#include "webview/update/updater.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "webview/update/minisign.hpp"

namespace od::webview::update {
namespace {

// Progress events are gathered to about this many bytes, so a large package does not flood the pages.
constexpr std::uint64_t kProgressStep = 256u << 10;

// A private folder for the download, removed with its content whatever happens.
class PrivateTemp {
 public:
  explicit PrivateTemp(const std::string& under) {
    // mkdtemp writes the chosen name over the X characters, so it needs a string of its own to
    // change. On failure path_ stays empty, which open_file and the destructor both test.
    std::string tmpl = (under.empty() ? std::string("/tmp") : under) + "/orvalde-update-XXXXXX";
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~PrivateTemp() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) {
      // The error_code form keeps a failed removal from throwing out of the destructor.
      std::error_code ec;
      std::filesystem::remove_all(path_, ec);
    }
  }
  PrivateTemp(const PrivateTemp&) = delete;
  PrivateTemp& operator=(const PrivateTemp&) = delete;

  int open_file() {
    if (path_.empty()) return -1;
    // O_RDWR because the package is written and later read back through this descriptor. O_EXCL
    // makes the call fail if the name already exists, so call this once per object; the destructor
    // closes the descriptor.
    fd_ = ::open((path_ + "/pakket").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    return fd_;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    // A short write is no error: if 4 of 10 bytes are taken, the loop goes on with the other 6. A
    // result of 0 counts as failure, so the loop cannot spin without progress.
    if (w <= 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

HttpSettings http_settings(const UpdateSettings& s, std::uint64_t cap) {
  return HttpSettings{s.timeout, cap, s.ca_file};
}

}  // namespace

Result<std::optional<UpdateOffer>> check_for_update(const UpdateSettings& settings) {
  auto origin = update_origin(settings.endpoint);
  if (!origin) return fail(origin.error());
  std::string body;
  Download d;
  d.on_data = [&body](const char* data, std::size_t n) {
    body.append(data, n);
    return true;
  };
  if (auto r =
          http_download(settings.endpoint, *origin, http_settings(settings, settings.max_manifest_bytes), d);
      !r)
    return fail(r.error());
  auto offer = parse_manifest(body, settings.platform);
  if (!offer) return fail(offer.error());
  // The package must come from the same server as the manifest.
  auto package_origin = update_origin(offer->url);
  // This comes before the version comparison, so a package on another server is an error even when
  // its version is not newer.
  if (!package_origin || *package_origin != *origin)
    return fail("Het updatepakket staat niet op de updateserver (" + offer->url +
                "); de update is geweigerd");
  auto newer = compare_versions(offer->version, settings.current_version);
  // A version that cannot be compared counts as no update, not as an error. With 2.2.0 running, an
  // offer of 2.2.0 compares as 0 and 2.2.0-rc.1 as -1, so neither is offered.
  if (!newer || *newer <= 0) return std::optional<UpdateOffer>();
  return std::optional<UpdateOffer>(std::move(*offer));
}

Result<void> download_and_install(const UpdateSettings& settings, const UpdateOffer& offer,
                                  const ProgressFn& on_progress) {
  auto key = public_key_from_bytes(settings.public_key);
  if (!key)
    return fail(
        "Deze versie kan zichzelf niet bijwerken: er is geen geldige sleutel voor de signature ingesteld");
  auto origin = update_origin(settings.endpoint);
  if (!origin) return fail(origin.error());

  PrivateTemp temp(settings.temp_dir);
  const int fd = temp.open_file();
  if (fd < 0) return fail("De download kan niet worden opgeslagen: " + std::string(std::strerror(errno)));
  std::uint64_t pending = 0;
  Download d;
  d.on_start = [&](std::optional<std::uint64_t> length) { on_progress({ProgressEvent::Started, length, 0}); };
  d.on_data = [&](const char* data, std::size_t n) {
    if (!write_all(fd, data, n)) {
      d.sink_error = "De download kan niet worden opgeslagen: " + std::string(std::strerror(errno));
      return false;
    }
    pending += n;
    // With pieces of 100,000 bytes the third brings pending to 300,000, past the step of 262,144;
    // one event reports all 300,000 and the count starts again.
    if (pending >= kProgressStep) {
      on_progress({ProgressEvent::Progress, std::nullopt, pending});
      pending = 0;
    }
    return true;
  };
  if (auto r = http_download(offer.url, *origin, http_settings(settings, settings.max_package_bytes), d); !r)
    return fail(r.error());
  // The remainder below one step is sent here, so the Progress lengths add up to the bytes
  // written.
  if (pending > 0) on_progress({ProgressEvent::Progress, std::nullopt, pending});
  // Finished means that the bytes have arrived; the signature check and the installation still
  // follow and can fail.
  on_progress({ProgressEvent::Finished, std::nullopt, 0});
  if (::fsync(fd) != 0)
    return fail("De download kan niet worden opgeslagen: " + std::string(std::strerror(errno)));

  // The bytes checked are the bytes unpacked: both read the same open file.
  if (auto r = verify_file(fd, offer.signature, *key); !r) return r;
  return install_package(fd, settings.target);
}

Result<std::optional<UpdateOffer>> Updater::check() {
  auto r = check_for_update(settings_);
  if (r) {
    std::lock_guard lock(mutex_);
    // A successful check without an update clears the earlier offer, while a failed check leaves
    // it in place. The lock is not held during the network request.
    offer_ = *r;
  }
  return r;
}

Result<void> Updater::install(const std::string& version, const ProgressFn& on_progress) {
  std::optional<UpdateOffer> offer;
  {
    std::lock_guard lock(mutex_);
    // Working on a copy lets a check replace the stored offer during a long download without
    // changing this install.
    offer = offer_;
  }
  if (!offer || offer->version != version)
    return fail("Versie " + version + " wordt niet aangeboden; zoek eerst opnieuw naar updates");
  // exchange sets the flag and returns its old value in one step, so of two simultaneous calls one
  // gets through. Testing the version first means a refused version never sets the flag.
  if (installing_.exchange(true)) return fail("Er wordt al een update geïnstalleerd");
  auto r = download_and_install(settings_, *offer, on_progress);
  // After a swap the next version is in place; only a restart comes next.
  if (!r) installing_ = false;
  return r;
}

}  // namespace od::webview::update
