#include "http/HttpClient.h"

#include <curl/curl.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

namespace {

// The calls of libcurl the client makes. The library is loaded with the first request
// rather than with the program: it and what it brings along (TLS, Kerberos, LDAP, ...;
// under Wine its crypto and sockets) cost every start tens of milliseconds and several
// megabytes that a game sending no result never needs.
struct TCurl {
  CURLcode (*GlobalInit)(long flags);
  const char* (*EasyStrerror)(CURLcode code);
  curl_slist* (*SlistAppend)(curl_slist* list, const char* line);
  void (*SlistFreeAll)(curl_slist* list);
  CURLSH* (*ShareInit)();
  CURLSHcode (*ShareSetopt)(CURLSH* share, CURLSHoption option, ...);
  CURLSHcode (*ShareCleanup)(CURLSH* share);
  CURL* (*EasyInit)();
  void (*EasyCleanup)(CURL* handle);
  CURLcode (*EasySetopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*EasyPerform)(CURL* handle);
  CURLcode (*EasyGetinfo)(CURL* handle, CURLINFO info, ...);
};

#ifdef _WIN32
using TLibrary = HMODULE;
TLibrary OpenLibrary() {
  TLibrary library = LoadLibraryW(L"libcurl.dll");
  if (!library) throw EHttpError("HTTP start-up failed: libcurl.dll cannot be loaded (error " +
                                 std::to_string(GetLastError()) + ")");
  return library;
}
void* Symbol(TLibrary library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(library, name));
}
#else
using TLibrary = void*;
TLibrary OpenLibrary() {
  TLibrary library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) throw EHttpError(std::string("HTTP start-up failed: ") + dlerror());
  return library;
}
void* Symbol(TLibrary library, const char* name) { return dlsym(library, name); }
#endif

TCurl LoadCurl() {
  const TLibrary library = OpenLibrary();
  auto get = [library](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(Symbol(library, name));
    if (!function) throw EHttpError(std::string("HTTP start-up failed: libcurl lacks ") + name);
  };
  TCurl c;
  get(c.GlobalInit, "curl_global_init");
  get(c.EasyStrerror, "curl_easy_strerror");
  get(c.SlistAppend, "curl_slist_append");
  get(c.SlistFreeAll, "curl_slist_free_all");
  get(c.ShareInit, "curl_share_init");
  get(c.ShareSetopt, "curl_share_setopt");
  get(c.ShareCleanup, "curl_share_cleanup");
  get(c.EasyInit, "curl_easy_init");
  get(c.EasyCleanup, "curl_easy_cleanup");
  get(c.EasySetopt, "curl_easy_setopt");
  get(c.EasyPerform, "curl_easy_perform");
  get(c.EasyGetinfo, "curl_easy_getinfo");
  return c;
}

// Loaded and started once, by whichever thread asks first.
const TCurl& Curl() {
  static const TCurl curl = [] {
    const TCurl c = LoadCurl();
    const CURLcode started = c.GlobalInit(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK) throw EHttpError(std::string("HTTP start-up failed: ") + c.EasyStrerror(started));
    return c;
  }();
  return curl;
}

struct THeaderList {
  curl_slist* List = nullptr;
  ~THeaderList() {
    if (List) Curl().SlistFreeAll(List);
  }
  void Add(const std::string& line) {
    curl_slist* grown = Curl().SlistAppend(List, line.c_str());
    if (!grown) throw EHttpError("Out of memory building the request");
    List = grown;
  }
};

struct TBody {
  std::string Text;
  size_t Limit = 0;
  bool TooLarge = false;
};

size_t CollectBody(char* data, size_t size, size_t count, void* target) {
  auto& body = *static_cast<TBody*>(target);
  const size_t bytes = size * count;
  if (body.Limit && body.Text.size() + bytes > body.Limit) {
    body.TooLarge = true;
    return 0;
  }
  body.Text.append(data, bytes);
  return bytes;
}

// Cookies live in a jar shared by the requests of one client; each request gets a fresh
// handle, as resetting a used one loses memory in this libcurl.
struct TCookieJar {
  CURLSH* Cookies = nullptr;
  TCookieJar() {
    Cookies = Curl().ShareInit();
    if (!Cookies || Curl().ShareSetopt(Cookies, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK) {
      if (Cookies) Curl().ShareCleanup(Cookies);
      throw EHttpError("HTTP client could not be created");
    }
  }
  ~TCookieJar() { Curl().ShareCleanup(Cookies); }
};

struct TEasyHandle {
  CURL* Handle = Curl().EasyInit();
  ~TEasyHandle() {
    if (Handle) Curl().EasyCleanup(Handle);
  }
};

std::mutex AuthorityLock;
std::string AuthorityFile;

std::string TrustedAuthorityFile() {
  std::lock_guard<std::mutex> hold(AuthorityLock);
  return AuthorityFile;
}

struct TBegun {
  std::string Url;
  std::optional<std::string> Body;
  std::string ContentType;
  std::function<void(const THttpEnd&)> Ended;
};

}  // namespace

struct THttpClient::TState {
  // One request at a time; the jar comes with the first, as it loads the library.
  std::mutex Lock;
  std::unique_ptr<TCookieJar> Jar;
  // The requests begun, run in turn by the worker while Running.
  std::mutex BegunLock;
  std::deque<TBegun> Begun;
  bool Running = false;
  std::thread Worker;

  std::string Perform(const THttpClient& client, const std::string& url, const std::string* upload,
                      const std::string& uploadType);
  // The next begun request, or none, the worker's end noted under the same lock.
  std::optional<TBegun> NextBegun();
  void RunBegun(const THttpClient& client);
};

void TrustAuthorityFile(std::string pemFile) {
  std::lock_guard<std::mutex> hold(AuthorityLock);
  AuthorityFile = std::move(pemFile);
}

// The library comes with the first request.
THttpClient::THttpClient() : State(std::make_unique<TState>()) {}

THttpClient::~THttpClient() { Wait(); }

std::string THttpClient::Get(const std::string& url) { return State->Perform(*this, url, nullptr, {}); }

std::string THttpClient::Post(const std::string& url, const std::string& body, const std::string& contentType) {
  return State->Perform(*this, url, &body, contentType);
}

void THttpClient::Begin(const std::string& url, const std::string* body, const std::string& contentType,
                        std::function<void(const THttpEnd&)> ended) {
  TState& s = *State;
  std::unique_lock<std::mutex> hold(s.BegunLock);
  s.Begun.push_back({url, body ? std::optional<std::string>(*body) : std::nullopt, contentType, std::move(ended)});
  if (s.Running) return;  // the worker takes it after those before it
  s.Running = true;
  hold.unlock();
  // A worker that found nothing more to do has ended, or is about to.
  if (s.Worker.joinable()) s.Worker.join();
  try {
    s.Worker = std::thread([this] { State->RunBegun(*this); });
  } catch (...) {
    // No thread to be had: the requests are not made, as with any other failure.
    while (std::optional<TBegun> failed = s.NextBegun()) failed->Ended({});
  }
}

std::optional<TBegun> THttpClient::TState::NextBegun() {
  std::lock_guard<std::mutex> hold(BegunLock);
  if (Begun.empty()) {
    Running = false;
    return std::nullopt;
  }
  TBegun next = std::move(Begun.front());
  Begun.pop_front();
  return next;
}

void THttpClient::TState::RunBegun(const THttpClient& client) {
  while (std::optional<TBegun> request = NextBegun()) {
    THttpEnd end;
    try {
      Perform(client, request->Url, request->Body ? &*request->Body : nullptr, request->ContentType);
      end.Ok = true;
    } catch (const EHttpError& e) {
      end.Status = e.Status();
      end.RetryAfterSeconds = e.RetryAfterSeconds();
    } catch (...) {
      // No answer to be had.
    }
    request->Ended(end);
  }
}

void THttpClient::Wait() {
  // Called from an ended, the worker has the rest to do itself.
  std::thread& worker = State->Worker;
  if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
}

std::string THttpClient::TState::Perform(const THttpClient& client, const std::string& url,
                                        const std::string* upload, const std::string& uploadType) {
  std::lock_guard<std::mutex> hold(Lock);
  if (!Jar) Jar = std::make_unique<TCookieJar>();
  TEasyHandle request;
  CURL* curl = request.Handle;
  if (!curl) throw EHttpError("HTTP request could not be created");

  THeaderList headers;
  headers.Add("Accept: " + client.Accept);
  if (upload) {
    headers.Add("Content-Type: " + uploadType);
    // The body goes at once, without waiting for the server's leave.
    headers.Add("Expect:");
  } else if (!client.ContentType.empty()) {
    headers.Add("Content-Type: " + client.ContentType);
    headers.Add("Content-Length: " + std::to_string(client.ContentLength));
  }
  TBody body;
  body.Limit = client.MaxBodyBytes;
  char error[CURL_ERROR_SIZE] = {};
  const std::string target = EncodeUrl(url);
  const auto setopt = Curl().EasySetopt;

  setopt(curl, CURLOPT_URL, target.c_str());
  if (upload) {
    setopt(curl, CURLOPT_POSTFIELDS, upload->data());
    setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(upload->size()));
  } else {
    setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A redirected upload would arrive as a GET without its body.
  setopt(curl, CURLOPT_FOLLOWLOCATION, upload ? 0L : 1L);
  setopt(curl, CURLOPT_MAXREDIRS, 5L);
  setopt(curl, CURLOPT_USERAGENT, client.UserAgent.c_str());
  setopt(curl, CURLOPT_HTTPHEADER, headers.List);
  // Time-outs must not depend on signals: the request may run on a worker thread.
  setopt(curl, CURLOPT_NOSIGNAL, 1L);
  setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, client.ConnectTimeoutMs);
  setopt(curl, CURLOPT_TIMEOUT_MS, client.TimeoutMs);
  setopt(curl, CURLOPT_PROXY, client.Proxy.c_str());
  if (!client.ProxyUserName.empty()) {
    setopt(curl, CURLOPT_PROXYUSERNAME, client.ProxyUserName.c_str());
    setopt(curl, CURLOPT_PROXYPASSWORD, client.ProxyPassword.c_str());
    setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
  }
  if (client.AllowCookies) {
    setopt(curl, CURLOPT_SHARE, Jar->Cookies);
    setopt(curl, CURLOPT_COOKIEFILE, "");
  }
  const std::string authority = TrustedAuthorityFile();
  if (!authority.empty()) setopt(curl, CURLOPT_CAINFO, authority.c_str());
  setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
  setopt(curl, CURLOPT_WRITEDATA, &body);
  setopt(curl, CURLOPT_ERRORBUFFER, error);

  const CURLcode result = Curl().EasyPerform(curl);

  if (body.TooLarge)
    throw EHttpError("Answer from " + target + " is larger than " + std::to_string(client.MaxBodyBytes) + " bytes");
  if (result != CURLE_OK)
    throw EHttpError("Request to " + target + " failed: " + (error[0] ? error : Curl().EasyStrerror(result)));
  long status = 0;
  Curl().EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    curl_off_t retryAfter = 0;
    Curl().EasyGetinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter);
    throw EHttpError("Request to " + target + " answered " + std::to_string(status), status, long(retryAfter));
  }
  return std::move(body.Text);
}
