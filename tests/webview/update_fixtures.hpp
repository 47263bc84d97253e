// What the update service's tests need: a minisign key pair and signatures made with libsodium, a tar.gz
// package made with libarchive, and a loopback update server that serves a manifest and a package as
// each test scripts them (or hangs, breaks off, or points elsewhere).
#pragma once
#include <archive.h>
#include <archive_entry.h>
#include <httplib.h>
#include <sodium.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace od::webview::update::testing {

inline std::string to_base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

struct KeyPair {
  std::string key_id = std::string(8, '\0');
  std::string public_key = std::string(crypto_sign_PUBLICKEYBYTES, '\0');
  std::string secret_key = std::string(crypto_sign_SECRETKEYBYTES, '\0');

  KeyPair() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    randombytes_buf(key_id.data(), key_id.size());
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(public_key.data()),
                        reinterpret_cast<unsigned char*>(secret_key.data()));
  }
  // The 42 bytes of the public key line: "Ed", key id, key.
  std::string key_line() const { return "Ed" + key_id + public_key; }

  std::string sign_raw(std::string_view message) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(secret_key.data()));
    return sig;
  }

  // A minisign signature file over `bytes`, as the update manifest carries it (Base64 of the file).
  // Prehashed ("ED") is what minisign makes by default; "Ed" signs the bytes themselves.
  std::string signature(std::string_view bytes, bool prehashed = true) const {
    std::string message(bytes);
    if (prehashed) {
      message.assign(crypto_generichash_BYTES_MAX, '\0');
      crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
    }
    const std::string sig = sign_raw(message);
    const std::string trusted = "timestamp:1765000000\tfile:orvalde.tar.gz";
    std::string file = "untrusted comment: signature from minisign secret key\n";
    file += to_base64((prehashed ? "ED" : "Ed") + key_id + sig) + "\n";
    file += "trusted comment: " + trusted + "\n";
    file += to_base64(sign_raw(sig + trusted)) + "\n";
    return to_base64(file);
  }
};

// A tar.gz of the given files (name, content); every file is executable.
inline std::string make_package(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<char> buffer(1 << 20);
  std::size_t used = 0;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  // Without the gzip header's clock time, the same files give the same bytes: a package signed in one
  // call and served from another still matches its signature across a second's tick.
  archive_write_set_filter_option(a, "gzip", "timestamp", nullptr);
  archive_write_set_format_pax_restricted(a);
  archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
  for (const auto& [name, content] : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0755);
    archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
    archive_write_header(a, e);
    archive_write_data(a, content.data(), content.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buffer.data(), used);
}

struct Reply {
  enum Mode {
    Body,        // `body` with status 200
    Hang,        // no answer until the server stops
    EarlyClose,  // announces the length of `body`, sends half of it, then closes
    Redirect,    // 302 to `body`
  };
  Mode mode = Body;
  std::string body;
};

class UpdateServer {
 public:
  // Plain HTTP, or HTTPS with the given certificate and key.
  explicit UpdateServer(const std::string& cert = {}, const std::string& key = {}) : tls_(!cert.empty()) {
    if (cert.empty()) server_ = std::make_unique<httplib::Server>();
    else server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    server_->Get(R"(/.*)",
                 [this](const httplib::Request& req, httplib::Response& res) { serve(req.path, res); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~UpdateServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    server_->stop();
    thread_.join();
  }

  std::string url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  void script(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }

 private:
  void serve(const std::string& path, httplib::Response& res) {
    Reply reply;
    {
      std::unique_lock lock(mutex_);
      auto it = replies_.find(path);
      if (it == replies_.end()) {
        res.status = 404;
        return;
      }
      reply = it->second;
      if (reply.mode == Reply::Hang) {
        wake_.wait(lock, [&] { return stopping_; });
        return;
      }
    }
    switch (reply.mode) {
      case Reply::Body:
        res.set_content(reply.body, "application/octet-stream");
        break;
      case Reply::Redirect:
        res.set_redirect(reply.body);
        break;
      case Reply::EarlyClose: {
        auto body = std::make_shared<std::string>(reply.body);
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                   if (offset > 0) return false;
                                   sink.write(body->data(), body->size() / 2);
                                   return true;
                                 });
        break;
      }
      case Reply::Hang:
        break;
    }
  }

  bool tls_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, Reply> replies_;
  bool stopping_ = false;
};

}  // namespace od::webview::update::testing
