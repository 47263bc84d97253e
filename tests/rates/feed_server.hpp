// A stand-in for the ECB's reference-rate service on 127.0.0.1: serves the two documents as each test
// scripts them, logs every request in order, and can hang, fail, break off or wait on a gate.
#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rates/rate_source.hpp"

namespace od::rates::testing {

inline constexpr const char* kFeed = "/stats/eurofxref/eurofxref-hist-90d.xml";
inline constexpr const char* kHistory = "/stats/eurofxref/eurofxref-hist.zip";

struct Reply {
  enum Mode {
    Body,        // `body` with status 200
    Status,      // `status` with a short body
    Hang,        // waits until the server stops (past any client time-out)
    Oversize,    // `size` bytes, announced with Content-Length
    Stream,      // `size` bytes, chunked, with no length announced
    EarlyClose,  // announces `size` bytes, sends 10, then closes
    Gated,       // waits for open_gate(), then `body`
  };
  Mode mode = Body;
  std::string body;
  int status = 200;
  std::size_t size = 0;

  static Reply bytes(std::string b) { return {Body, std::move(b)}; }
  static Reply http_status(int s) { return {Status, "fout", s}; }
  static Reply of(Mode m, std::size_t size = 0) { return {m, {}, 200, size}; }
};

class FeedServer {
 public:
  // Plain HTTP, or HTTPS with the given certificate and key.
  FeedServer(const std::string& cert = {}, const std::string& key = {}) {
    if (cert.empty()) server_ = std::make_unique<httplib::Server>();
    else server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    for (const char* path : {kFeed, kHistory})
      server_->Get(path, [this, path](const httplib::Request&, httplib::Response& res) { serve(path, res); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FeedServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = gate_open_ = true;
    }
    wake_.notify_all();
    server_->stop();
    thread_.join();
  }

  std::string base_url(const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }
  // The program's own limit: a busy machine can stall a local answer for seconds, and only the cases that
  // hang pass a short one.
  RateSource source(std::chrono::milliseconds timeout = std::chrono::milliseconds(30'000)) const {
    RateSource s;
    s.base_url = base_url();
    s.limits.timeout = timeout;
    return s;
  }

  void script(const char* path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  std::vector<std::string> hits() const {
    std::lock_guard lock(mutex_);
    return hits_;
  }
  void wait_for_hits(std::size_t n) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return hits_.size() >= n; });
  }
  void open_gate() {
    {
      std::lock_guard lock(mutex_);
      gate_open_ = true;
    }
    wake_.notify_all();
  }

 private:
  void serve(const std::string& path, httplib::Response& res) {
    Reply reply;
    {
      std::unique_lock lock(mutex_);
      hits_.push_back(path);
      wake_.notify_all();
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
      if (reply.mode == Reply::Gated) wake_.wait(lock, [&] { return gate_open_; });
    }
    switch (reply.mode) {
      case Reply::Body:
      case Reply::Gated:
        res.set_content(reply.body, "application/octet-stream");
        break;
      case Reply::Status:
        res.status = reply.status;
        res.set_content(reply.body, "text/plain");
        break;
      case Reply::Oversize:
        res.set_content_provider(reply.size, "application/octet-stream", filler(reply.size));
        break;
      case Reply::Stream:
        res.set_chunked_content_provider("application/octet-stream", streamer(reply.size));
        break;
      case Reply::EarlyClose:
        res.set_content_provider(reply.size, "application/octet-stream",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                   if (offset > 0) return false;
                                   sink.write("0123456789", 10);
                                   return true;
                                 });
        break;
      case Reply::Hang:
        break;
    }
  }
  static httplib::ContentProvider filler(std::size_t total) {
    return [total](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
      std::string chunk(std::min<std::size_t>(length, std::min<std::size_t>(65536, total - offset)), 'x');
      return sink.write(chunk.data(), chunk.size());
    };
  }
  static httplib::ContentProviderWithoutLength streamer(std::size_t total) {
    return [total](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= total) {
        sink.done();
        return true;
      }
      std::string chunk(std::min<std::size_t>(65536, total - offset), 'x');
      return sink.write(chunk.data(), chunk.size());
    };
  }

  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> hits_;
  bool gate_open_ = false;
  bool stopping_ = false;
};

}  // namespace od::rates::testing
