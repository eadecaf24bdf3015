#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace qelvo::testing {

namespace {

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

// The first line is split at blanks into method and target. Header lines without a colon are
// skipped, and a repeated name keeps its last value: "Host: a" becomes headers["host"] = "a".
std::optional<HttpRequest> parse_head(const std::string& head) {
  std::istringstream lines(head);
  std::string line;
  if (!std::getline(lines, line)) return std::nullopt;
  HttpRequest request;
  std::istringstream first(line);
  first >> request.method >> request.target;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    // For a value of spaces alone the search gives npos, and the erase then empties it.
    value.erase(0, value.find_first_not_of(' '));
    request.headers[name] = value;
  }
  return request;
}

}  // namespace

LoopbackServer::LoopbackServer(uint16_t port, Handler handler) : handler_(std::move(handler)) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  // Lets a new server take the port while closed connections of an earlier one still linger in the
  // system.
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listen_fd_, 16) != 0) {
    close(listen_fd_);
    listen_fd_ = -1;
    return;
  }
  // Started last because serve() uses the socket and handler set up above. After a failed bind no
  // thread exists, hence the joinable() test in the destructor.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  // An idle serve() sees this within its 100 ms poll. The join comes before the close so that the
  // thread never polls a closed descriptor.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listen_fd_ >= 0) close(listen_fd_);
}

std::vector<HttpRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<HttpRequest> LoopbackServer::wait_for(const std::string& path,
                                                    std::chrono::seconds timeout) {
  std::unique_lock lock(mutex_);
  std::optional<HttpRequest> found;
  // The condition is tested before any waiting, so a request recorded earlier returns at once; the
  // oldest match wins.
  arrived_.wait_for(lock, timeout, [&] {
    for (const auto& request : requests_) {
      if (request.path() == path) {
        found = request;
        return true;
      }
    }
    return false;
  });
  return found;
}

void LoopbackServer::serve() {
  while (!stopping_) {
    pollfd waiting{listen_fd_, POLLIN, 0};
    if (poll(&waiting, 1, 100) <= 0) continue;
    const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    answer(client);
    close(client);
  }
}

void LoopbackServer::answer(int client) {
  std::string head;
  char buffer[4096];
  // Stops at the blank line that ends the head; the rest of a body is not read. A client that
  // sends nothing for two seconds is dropped without being recorded.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd readable{client, POLLIN, 0};
    if (poll(&readable, 1, 2000) <= 0) return;
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    head.append(buffer, static_cast<size_t>(got));
  }
  auto request = parse_head(head.substr(0, head.find("\r\n\r\n")));
  if (!request) return;

  const HttpResponse response = handler_(*request);
  std::ostringstream out;
  // With cut_short set, a body of 10 bytes is announced as 20, so the client still expects 10 when
  // the connection closes.
  out << "HTTP/1.1 " << response.status << ' ' << reason(response.status) << "\r\n"
      << "Content-Type: " << response.content_type << "\r\n"
      << "Content-Length: " << response.body.size() * (response.cut_short ? 2 : 1) << "\r\n"
      << "Cache-Control: no-store\r\n";
  for (const auto& [name, value] : response.headers) out << name << ": " << value << "\r\n";
  out << "Connection: close\r\n\r\n" << response.body;
  const std::string bytes = out.str();
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE that would end the test program.
    const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  {
    // The block frees the lock before cut_short runs, so that callback can call requests() without
    // a deadlock.
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(*request));
  }
  arrived_.notify_all();
  if (response.cut_short) response.cut_short();
}

uint16_t closed_loopback_port() {
  // The system hands out a free port, which is free again once closed.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which asks the system to choose one; getsockname then reads the choice back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace qelvo::testing
