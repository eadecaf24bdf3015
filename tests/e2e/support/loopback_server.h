// A tiny HTTP/1.1 server on 127.0.0.1 for end-to-end tests: serves the pages a
// test gives it and remembers every request.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qelvo::testing {

struct HttpRequest {
  std::string method;
  std::string target;                          // path and query as sent
  std::map<std::string, std::string> headers;  // names lower-cased

  std::string path() const { return target.substr(0, target.find('?')); }
  std::string query() const {
    const auto mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
  }
  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers = {};  // more, e.g. Location
  // When set, the response promises twice the body it sends: the body goes
  // out, this is called (the request is recorded by then), and the
  // connection is closed short of what was promised.
  std::function<void()> cut_short = {};
};

class LoopbackServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  LoopbackServer(uint16_t port, Handler handler);
  ~LoopbackServer();

  bool listening() const { return listen_fd_ >= 0; }
  std::vector<HttpRequest> requests() const;
  // Waits until a request for `path` has arrived; returns it.
  std::optional<HttpRequest> wait_for(const std::string& path, std::chrono::seconds timeout);

 private:
  void serve();
  void answer(int client);

  Handler handler_;
  int listen_fd_ = -1;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<HttpRequest> requests_;
  std::thread thread_;
};

// A loopback port with nothing listening: a load from it is refused at once.
uint16_t closed_loopback_port();

}  // namespace qelvo::testing
