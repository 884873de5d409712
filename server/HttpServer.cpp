#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

namespace Scores {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string KeyOf(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
  }
  if (address->sa_family == AF_INET6) {
    in6_addr bytes = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&bytes)) {
      in_addr v4;
      std::memcpy(&v4, bytes.s6_addr + 12, 4);
      inet_ntop(AF_INET, &v4, text, sizeof text);
      return text;
    }
    std::memset(bytes.s6_addr + 8, 0, 8);
    inet_ntop(AF_INET6, &bytes, text, sizeof text);
    return std::string(text) + "/64";
  }
  return "?";
}

// A request's way through its connection: the reaper holds each phase to its deadline,
// except the handler's, whose work is bounded where it is queued.
enum TPhase { Reading, Processing, Answering };

// One TCP connection: our socket context.
struct TConnection {
  int Fd = -1;
  std::string Client;
  bool Counted = false;  // in its address's count
  bool Refused = false;  // over its address's limit: answered 429, being closed
  bool Cut = false;      // shut by the reaper
  std::atomic<int> Phase{Reading};
  std::atomic<int64_t> Since{0};
  std::string Uri;  // the current request's target as sent
  // The request has a body still coming, and the bytes of it that came so far: a client
  // that hangs up halfway gives back what its body holds at once (the reaper's only).
  std::atomic<bool> Holding{false};
  std::atomic<uint64_t> Received{0};
  bool HungUp = false;
  uint64_t ReceivedWhenHungUp = 0;
};

// What a handler's reply and the loop share; it lives as long as either holds it.
struct TRequestState {
  std::mutex Lock;
  MHD_Connection* Connection = nullptr;
  bool Replied = false;
  bool Suspended = false;
  bool Gone = false;  // the request has ended; a late reply goes nowhere
  TAnswer Answer;
};

// One request on the loop: MHD's request context.
struct TRequestContext {
  const TRoute* Route = nullptr;
  size_t Reserved = 0;  // of the route's body budget
  std::string HeldBy;   // whose share it is (the request moves on to its handler)
  TRequest Request;
  bool HasBody = false;
  bool Chunked = false;     // the body is counted as it arrives
  bool TooLarge = false;    // beyond the route's largest body: read and dropped
  bool OverBudget = false;  // beyond the bodies the route holds: read and dropped
  std::shared_ptr<TRequestState> State;
  std::function<void()> Done;  // the answer's
};

// The one framing of a body: a length (given once, or repeated with the same value) or
// chunks alone. Anything else could be read otherwise by something in front of us.
struct TFraming {
  std::vector<std::string> Lengths, Codings;
  bool Folded = false;  // a framing header continued on the next line (the reader joins the names)
};

std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool StartsWithName(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  return a.size() >= n &&
         std::equal(b, b + n, a.begin(), [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

bool SameName(const std::string& a, const char* b) { return a.size() == std::strlen(b) && StartsWithName(a, b); }

MHD_Result CollectFraming(void* target, MHD_ValueKind, const char* key, const char* value) {
  auto& framing = *static_cast<TFraming*>(target);
  const std::string name = Trimmed(key);
  for (const char* header : {MHD_HTTP_HEADER_CONTENT_LENGTH, MHD_HTTP_HEADER_TRANSFER_ENCODING})
    if (StartsWithName(name, header) && !SameName(name, header)) framing.Folded = true;
  if (SameName(name, MHD_HTTP_HEADER_CONTENT_LENGTH)) framing.Lengths.push_back(Trimmed(value));
  if (SameName(name, MHD_HTTP_HEADER_TRANSFER_ENCODING)) framing.Codings.push_back(Trimmed(value));
  return MHD_YES;
}

// Why the request's body cannot be framed, or nothing.
std::optional<std::string> FramingFault(MHD_Connection* connection, bool& chunked) {
  TFraming f;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectFraming, &f);
  chunked = !f.Codings.empty();
  if (f.Folded) return "A body's length or coding is given on one line";
  if (chunked && !f.Lengths.empty()) return "A body has a length or chunks, not both";
  if (f.Codings.size() > 1 || (chunked && !SameName(f.Codings[0], "chunked")))
    return "A body comes whole or in chunks; no other coding is taken";
  for (const std::string& length : f.Lengths)
    if (length != f.Lengths[0]) return "A body has one length";
  return std::nullopt;
}

struct THeaderValues {
  const char* Name;
  std::string Joined;
  bool Found = false;
};

MHD_Result CollectValues(void* target, MHD_ValueKind, const char* key, const char* value) {
  auto& values = *static_cast<THeaderValues*>(target);
  if (!SameName(Trimmed(key), values.Name)) return MHD_YES;
  values.Joined += (values.Found ? ", " : "") + Trimmed(value);
  values.Found = true;
  return MHD_YES;
}

// Every value of a header, joined as one list: a second Origin cannot hide behind the first.
std::string AllValues(MHD_Connection* connection, const char* name) {
  THeaderValues values{name, {}};
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectValues, &values);
  return values.Joined;
}

// The last item of a list a proxy appends to: the one it wrote itself.
std::string LastItem(const std::string& list) {
  const size_t comma = list.rfind(',');
  return Trimmed(list.substr(comma == std::string::npos ? 0 : comma + 1).c_str());
}

TConnection* ConnectionOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<TConnection*>(info->socket_context) : nullptr;
}

TAnswer Plain(int status, const std::string& text) { return {status, "text/plain; charset=utf-8", text + "\n"}; }

// Sent on a connection over its address's limit, before it is closed unread.
void SendTooMany(int fd) {
  static const std::string Text = [] {
    const std::string body = "Too many connections from your address\n";
    return "HTTP/1.1 429 Too Many Requests\r\nContent-Type: text/plain; charset=utf-8\r\nRetry-After: 10\r\n"
           "Connection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  }();
  [[maybe_unused]] const ssize_t sent = ::send(fd, Text.data(), Text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

std::string AddressKey(const std::string& address) {
  sockaddr_in v4{};
  sockaddr_in6 v6{};
  if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    return KeyOf(reinterpret_cast<const sockaddr*>(&v4));
  }
  if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    return KeyOf(reinterpret_cast<const sockaddr*>(&v6));
  }
  return {};
}

struct THttpServer::TImpl {
  std::vector<TRoute> Routes;
  THttpLimits Limits;
  std::set<std::string> Trusted;
  bool Tls = false;
  THttpTls Credentials;  // the library reads them where they are
  MHD_Daemon* Daemon = nullptr;
  // What the library says while the server starts (why a certificate is refused, say);
  // later it speaks of clients, and nobody reads that.
  std::atomic<bool> Starting{false};
  std::string StartLog;
  int ListenFd = -1;

  std::mutex Lock;  // Open and PerAddress, between the loop and the reaper
  std::set<TConnection*> Open;
  std::map<std::string, unsigned> PerAddress;
  // On the loop only: the routes' bodies held, in all and by address.
  std::map<const TRoute*, size_t> BodiesHeld;
  std::map<std::pair<const TRoute*, std::string>, size_t> BodiesHeldBy;
  std::atomic<int> Suspended{0};

  std::thread Reaper;
  std::mutex ReaperLock;
  std::condition_variable ReaperWake;
  bool Stopping = false;

  // ---- on the loop --------------------------------------------------------------------

  static void Notify(void* self, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code) {
    static_cast<TImpl*>(self)->OnConnection(connection, context, code);
  }

  void OnConnection(MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto conn = std::make_unique<TConnection>();
      const MHD_ConnectionInfo* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      const MHD_ConnectionInfo* address = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      conn->Fd = fd ? fd->connect_fd : -1;
      conn->Client = address && address->client_addr ? KeyOf(address->client_addr) : "?";
      conn->Since = NowMs();
      std::lock_guard<std::mutex> hold(Lock);
      if (!Trusted.count(conn->Client)) {
        unsigned& count = PerAddress[conn->Client];
        if (count >= Limits.ConnectionsPerAddress) {
          conn->Refused = true;
          // Plain text would only break the client's handshake.
          if (!Tls) SendTooMany(conn->Fd);
          ::shutdown(conn->Fd, SHUT_RDWR);
        } else {
          ++count;
          conn->Counted = true;
        }
      }
      if (!conn->Refused) Open.insert(conn.get());
      *context = conn.release();
      return;
    }
    auto* conn = static_cast<TConnection*>(*context);
    if (!conn) return;
    {
      std::lock_guard<std::mutex> hold(Lock);
      if (conn->Counted) {
        const auto count = PerAddress.find(conn->Client);
        if (count != PerAddress.end() && --count->second == 0) PerAddress.erase(count);
      }
      Open.erase(conn);
    }
    delete conn;
    *context = nullptr;
  }

  static void* UriLog(void*, const char* uri, MHD_Connection* connection) {
    if (TConnection* conn = ConnectionOf(connection)) conn->Uri = uri ? uri : "";
    return nullptr;
  }

  static void Completed(void* self, MHD_Connection* connection, void** context, MHD_RequestTerminationCode) {
    auto& impl = *static_cast<TImpl*>(self);
    auto* request = static_cast<TRequestContext*>(*context);
    if (request && request->State) {
      std::lock_guard<std::mutex> hold(request->State->Lock);
      request->State->Gone = true;
      // A client that hung up while its answer was due is not resumed for it.
      if (request->State->Suspended) {
        request->State->Suspended = false;
        --impl.Suspended;
      }
    }
    if (request) {
      impl.Release(*request);
      if (request->Done) request->Done();
    }
    delete request;
    *context = nullptr;
    if (TConnection* conn = ConnectionOf(connection)) {
      conn->Since = NowMs();
      conn->Phase = Reading;
      conn->Holding = false;
    }
  }

  // Takes bytes of the route's body budget for the request's client; false when they do
  // not fit in the whole or in the address's share.
  bool Reserve(TRequestContext& request, size_t bytes) {
    const TRoute& route = *request.Route;
    if (!route.BodyBudgetBytes) return true;
    size_t& held = BodiesHeld[&route];
    request.HeldBy = request.Request.Client;
    const auto key = std::make_pair(&route, request.HeldBy);
    const auto mine = BodiesHeldBy.find(key);
    const size_t byAddress = mine == BodiesHeldBy.end() ? 0 : mine->second;
    if (held + bytes > route.BodyBudgetBytes ||
        (route.BodyBudgetPerAddressBytes && byAddress + bytes > route.BodyBudgetPerAddressBytes))
      return false;
    held += bytes;
    BodiesHeldBy[key] = byAddress + bytes;
    request.Reserved += bytes;
    return true;
  }

  void Release(TRequestContext& request) {
    if (!request.Reserved) return;
    BodiesHeld[request.Route] -= request.Reserved;
    const auto mine = BodiesHeldBy.find({request.Route, request.HeldBy});
    if (mine != BodiesHeldBy.end() && (mine->second -= request.Reserved) == 0) BodiesHeldBy.erase(mine);
    request.Reserved = 0;
  }

  static MHD_Result Access(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                           const char* upload, size_t* uploadSize, void** context) {
    return static_cast<TImpl*>(self)->OnRequest(connection, url, method, upload, uploadSize, context);
  }

  MHD_Result OnRequest(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                       size_t* uploadSize, void** context) {
    TConnection* conn = ConnectionOf(connection);
    if (!conn || conn->Refused) return MHD_NO;
    auto* request = static_cast<TRequestContext*>(*context);
    if (!request) {
      request = new TRequestContext;
      *context = request;
      if (auto early = Begin(*request, *conn, connection, url, method)) {
        // A body it did not want is not read: the connection ends with the answer.
        if (request->HasBody) early->Headers.emplace_back("Connection", "close");
        conn->Holding = false;
        return Queue(connection, *conn, *request, std::move(*early));
      }
      return MHD_YES;
    }
    if (*uploadSize != 0) {
      conn->Received += *uploadSize;
      if (!request->TooLarge && !request->OverBudget) {
        if (request->Request.Body.size() + *uploadSize > request->Route->MaxBodyBytes) {
          request->TooLarge = true;
        } else if (request->Chunked && !Reserve(*request, *uploadSize)) {
          request->OverBudget = true;
        } else {
          request->Request.Body.append(upload, *uploadSize);
        }
        // What is dropped is let go at once, and so is its share of the budget.
        if (request->TooLarge || request->OverBudget) {
          std::string().swap(request->Request.Body);
          if (request->Chunked) Release(*request);
        }
      }
      *uploadSize = 0;
      return MHD_YES;
    }
    if (request->TooLarge || request->OverBudget) {
      TAnswer answer = request->TooLarge ? Plain(413, "The request body is too large") : TooManyUploads();
      answer.Headers.emplace_back("Connection", "close");
      return Queue(connection, *conn, *request, std::move(answer));
    }
    if (!request->State) return Handle(*request, *conn, connection);
    // Resumed: the reply has come.
    std::unique_lock<std::mutex> hold(request->State->Lock);
    if (!request->State->Replied) {
      MHD_suspend_connection(connection);
      return MHD_YES;
    }
    if (request->State->Suspended) {
      request->State->Suspended = false;
      --Suspended;
    }
    TAnswer answer = std::move(request->State->Answer);
    hold.unlock();
    return Queue(connection, *conn, *request, std::move(answer));
  }

  static TAnswer TooManyUploads() {
    TAnswer answer = Plain(429, "Too many uploads at once just now; try again in a minute");
    answer.Headers.emplace_back("Retry-After", "60");
    return answer;
  }

  // The head is in: find the route; an answer when the request goes no further.
  std::optional<TAnswer> Begin(TRequestContext& request, TConnection& conn, MHD_Connection* connection,
                               const char* url, const char* method) {
    // Before anything else, so that nothing of a request read two ways is ever taken.
    if (const auto fault = FramingFault(connection, request.Chunked)) {
      TAnswer answer = Plain(400, *fault);
      answer.Headers.emplace_back("Connection", "close");
      return answer;
    }
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    request.HasBody = request.Chunked || (length && std::strcmp(length, "0") != 0);
    const std::string& target = conn.Uri.empty() ? std::string(url) : conn.Uri;
    const size_t question = target.find('?');
    request.Request.Method = method;
    request.Request.Path = target.substr(0, question);
    request.Request.Query = question == std::string::npos ? std::string() : target.substr(question + 1);
    request.Request.Client = conn.Client;
    for (auto [header, field] : {std::pair{"Accept-Encoding", &TRequest::AcceptEncoding},
                                 std::pair{"Accept-Language", &TRequest::AcceptLanguage},
                                 std::pair{"If-None-Match", &TRequest::IfNoneMatch},
                                 std::pair{"Origin", &TRequest::Origin},
                                 std::pair{"Sec-Fetch-Site", &TRequest::FetchSite},
                                 std::pair{"Content-Type", &TRequest::ContentType}})
      request.Request.*field = AllValues(connection, header);
    std::string scheme = Tls ? "https" : "http", host = AllValues(connection, "Host");
    if (Trusted.count(conn.Client)) {
      // The proxy appends what it saw; what comes before is the client's word.
      if (const std::string key = AddressKey(LastItem(AllValues(connection, "X-Forwarded-For"))); !key.empty())
        request.Request.Client = key;
      if (const std::string proto = LastItem(AllValues(connection, "X-Forwarded-Proto")); !proto.empty())
        scheme = proto;
      if (const std::string forwarded = LastItem(AllValues(connection, "X-Forwarded-Host")); !forwarded.empty())
        host = forwarded;
    }
    request.Request.Site = scheme + "://" + host;
    const auto route = std::find_if(Routes.begin(), Routes.end(),
                                    [&](const TRoute& r) {
                                      const std::string& path = request.Request.Path;
                                      return r.Path == path || (r.Path.ends_with('/') && path.starts_with(r.Path));
                                    });
    if (route == Routes.end()) return Plain(404, "Nothing here: the table is /cgi/version.pl?prg=Sprayrush&show&type=0");
    request.Route = &*route;
    if (std::find(route->Methods.begin(), route->Methods.end(), request.Request.Method) == route->Methods.end()) {
      TAnswer answer = Plain(405, "Not with " + request.Request.Method);
      std::string allowed;
      for (const auto& m : route->Methods) allowed += (allowed.empty() ? "" : ", ") + m;
      answer.Headers.emplace_back("Allow", allowed);
      return answer;
    }
    // A length is held from the head on; chunks are counted as they come.
    size_t announced = 0;
    if (length) {
      errno = 0;
      char* end = nullptr;
      const unsigned long long bytes = std::strtoull(length, &end, 10);
      if (errno != 0 || bytes > route->MaxBodyBytes) return Plain(413, "The request body is too large");
      announced = size_t(bytes);
    }
    if (announced > 0 && !Reserve(request, announced)) return TooManyUploads();
    conn.Holding = announced > 0 || request.Chunked;
    return std::nullopt;
  }

  // The whole request is in: the handler answers now or later.
  MHD_Result Handle(TRequestContext& request, TConnection& conn, MHD_Connection* connection) {
    auto state = std::make_shared<TRequestState>();
    state->Connection = connection;
    request.State = state;
    conn.Phase = Processing;
    conn.Holding = false;
    TReply reply = [state](TAnswer answer) {
      std::unique_lock<std::mutex> hold(state->Lock);
      if (state->Replied || state->Gone) {
        // Never sent: what it holds is let go now.
        hold.unlock();
        if (answer.Done) answer.Done();
        return;
      }
      state->Answer = std::move(answer);
      state->Replied = true;
      if (state->Suspended) MHD_resume_connection(state->Connection);
    };
    try {
      request.Route->Handler(std::move(request.Request), reply);
    } catch (const std::exception& e) {
      std::cerr << "sprayrush-scores: " << e.what() << std::endl;
      reply(Plain(500, "The table cannot be reached just now"));
    }
    std::unique_lock<std::mutex> hold(state->Lock);
    if (!state->Replied) {
      MHD_suspend_connection(connection);
      state->Suspended = true;
      ++Suspended;
      return MHD_YES;
    }
    TAnswer answer = std::move(state->Answer);
    hold.unlock();
    return Queue(connection, conn, request, std::move(answer));
  }

  static void LetGo(void* shared) { delete static_cast<std::shared_ptr<const std::string>*>(shared); }

  MHD_Result Queue(MHD_Connection* connection, TConnection& conn, TRequestContext& request, TAnswer answer) {
    request.Done = std::move(answer.Done);
    MHD_Response* response = nullptr;
    if (answer.Shared) {
      // The response holds the body as long as it sends it; every connection the same bytes.
      const std::string& body = *answer.Shared;
      auto* holder = new std::shared_ptr<const std::string>(std::move(answer.Shared));
      response = MHD_create_response_from_buffer_with_free_callback_cls(body.size(), const_cast<char*>(body.data()),
                                                                         &TImpl::LetGo, holder);
      if (!response) LetGo(holder);
    } else {
      response = MHD_create_response_from_buffer(answer.Body.size(), const_cast<char*>(answer.Body.data()),
                                                 MHD_RESPMEM_MUST_COPY);
    }
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.ContentType.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    // Answers are not kept unless they say how (the game's page).
    if (std::none_of(answer.Headers.begin(), answer.Headers.end(), [](const auto& h) { return h.first == "Cache-Control"; }))
      MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    for (const auto& [name, value] : answer.Headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    conn.Since = NowMs();
    conn.Phase = Answering;
    const MHD_Result queued = MHD_queue_response(connection, unsigned(answer.Status), response);
    MHD_destroy_response(response);
    return queued;
  }

  static void Log(void* self, const char* format, va_list args) {
    auto& impl = *static_cast<TImpl*>(self);
    if (!impl.Starting) return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = Trimmed(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '.')) line.pop_back();
    if (!line.empty()) impl.StartLog += (impl.StartLog.empty() ? "" : "; ") + line;
  }

  // ---- beside the loop ----------------------------------------------------------------

  // A client that has closed its side with its body unfinished can never finish it: the
  // connection ends once two looks in a row find it closed, nothing unread and nothing
  // new taken in between (the loop may be taking in its last bytes at the first look).
  static bool HungUpHalfway(TConnection& conn) {
    if (conn.Phase != Reading || !conn.Holding) {
      conn.HungUp = false;
      return false;
    }
    pollfd p{conn.Fd, POLLRDHUP, 0};
    int unread = 0;
    const bool closed = ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) &&
                        ::ioctl(conn.Fd, FIONREAD, &unread) == 0 && unread == 0;
    const uint64_t received = conn.Received;
    const bool again = closed && conn.HungUp && received == conn.ReceivedWhenHungUp;
    conn.HungUp = closed;
    conn.ReceivedWhenHungUp = received;
    return again;
  }

  // Shuts connections that overran their phase; the loop then sees them closed and lets
  // them go. The lock keeps a closed connection's number from being reused meanwhile.
  void Reap() {
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(ReaperLock);
        if (ReaperWake.wait_for(hold, std::chrono::milliseconds(200), [this] { return Stopping; })) return;
      }
      const int64_t now = NowMs();
      std::lock_guard<std::mutex> hold(Lock);
      for (TConnection* conn : Open) {
        if (conn->Cut) continue;
        if (HungUpHalfway(*conn)) {
          ::shutdown(conn->Fd, SHUT_RDWR);
          conn->Cut = true;
          continue;
        }
        const int phase = conn->Phase;
        const int64_t limit = phase == Reading     ? Limits.RequestSeconds * 1000LL
                              : phase == Answering ? Limits.AnswerSeconds * 1000LL
                                                   : -1;
        if (limit >= 0 && now - conn->Since > limit) {
          ::shutdown(conn->Fd, SHUT_RDWR);
          conn->Cut = true;
        }
      }
    }
  }
};

THttpServer::THttpServer(std::vector<TRoute> routes, THttpLimits limits) : Impl(std::make_unique<TImpl>()) {
  Impl->Routes = std::move(routes);
  Impl->Limits = std::move(limits);
  for (const auto& proxy : Impl->Limits.TrustedProxies) Impl->Trusted.insert(AddressKey(proxy));
}

THttpServer::~THttpServer() { Stop(); }

int THttpServer::Start(const std::string& bind, int port, const THttpTls& tls) {
  const std::string where = bind + " port " + std::to_string(port);
  if (tls.On() && MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES)
    throw std::runtime_error("this build of libmicrohttpd has no TLS: it cannot serve HTTPS");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  // A text without letters is an address or a mistake, never a name to look up.
  if (std::none_of(bind.begin(), bind.end(), [](char c) { return std::isalpha(uint8_t(c)); }))
    hints.ai_flags |= AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (const int rc = getaddrinfo(bind.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
    throw std::runtime_error("cannot listen on " + where + ": " + gai_strerror(rc));
  const int family = found->ai_family;
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const auto fail = [&](const std::string& what) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    freeaddrinfo(found);
    throw std::runtime_error(what + " " + where + ": " + reason);
  };
  if (fd < 0) fail("cannot listen on");
  // A restart may take the port while old connections wait out their close; a second
  // server on a port in use is still refused (no SO_REUSEPORT).
  const int one = 1, zero = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
  if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0) fail("cannot listen on");
  if (::listen(fd, SOMAXCONN) != 0) fail("cannot listen on");
  freeaddrinfo(found);
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  const int bound = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&address)->sin_port);

  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  if (family == AF_INET6) flags |= MHD_USE_IPv6;
  if (tls.On()) flags |= MHD_USE_TLS;
  auto& impl = *Impl;
  impl.Tls = tls.On();
  impl.Credentials = tls;
  impl.StartLog.clear();
  impl.Starting = true;
  // The TLS options come last: without TLS they end the list.
  impl.Daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &TImpl::Access, &impl, MHD_OPTION_EXTERNAL_LOGGER, &TImpl::Log, &impl,
      MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_CONNECTION_LIMIT, impl.Limits.Connections,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, impl.Limits.HeadBytes, MHD_OPTION_CONNECTION_TIMEOUT,
      unsigned(impl.Limits.IdleSeconds), MHD_OPTION_NOTIFY_COMPLETED, &TImpl::Completed, &impl,
      MHD_OPTION_NOTIFY_CONNECTION, &TImpl::Notify, &impl, MHD_OPTION_URI_LOG_CALLBACK, &TImpl::UriLog, &impl,
      impl.Tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, impl.Credentials.Certificate.c_str(),
      MHD_OPTION_HTTPS_MEM_KEY, impl.Credentials.Key.c_str(), MHD_OPTION_END);
  impl.Starting = false;
  if (!impl.Daemon) {
    ::close(fd);
    throw std::runtime_error("the HTTP server could not start on " + where +
                             (impl.StartLog.empty() ? "" : ": " + impl.StartLog));
  }
  impl.ListenFd = fd;
  impl.Reaper = std::thread([&impl] { impl.Reap(); });
  return bound;
}

void THttpServer::Stop() {
  auto& impl = *Impl;
  if (!impl.Daemon) return;
  // Suspended requests must be resumed before the loop may stop; their replies are due.
  for (int waited = 0; impl.Suspended > 0 && waited < 1000; waited += 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (impl.Suspended > 0) {
    std::cerr << "sprayrush-scores: requests still waiting for the database; leaving them" << std::endl;
    std::_Exit(1);
  }
  {
    std::lock_guard<std::mutex> hold(impl.ReaperLock);
    impl.Stopping = true;
  }
  impl.ReaperWake.notify_all();
  impl.Reaper.join();
  MHD_stop_daemon(impl.Daemon);
  impl.Daemon = nullptr;
  ::close(impl.ListenFd);
  impl.ListenFd = -1;
}

}  // namespace Scores
