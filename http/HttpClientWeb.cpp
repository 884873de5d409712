// The client in the browser: the page's own fetch, to the server the page came from. A
// page cannot wait for an answer, so only begun requests go out (what else it cannot do:
// HttpClient.h).
#include <memory>

#include "http/HttpClient.h"
#include "media/Platform/PageBridge.h"

namespace {

// The path and query of an address: the request goes to the page's own server, by the
// page's own scheme.
std::string PathOf(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return path == std::string::npos ? "/" : url.substr(path);
}

}  // namespace

// A request that ends after its client has gone finds no one to tell.
struct THttpClient::TState {
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
};

THttpClient::THttpClient() : State(std::make_unique<TState>()) {}

THttpClient::~THttpClient() = default;

std::string THttpClient::Get(const std::string& url) {
  throw EHttpError("Request to " + url + " failed: the page cannot wait for an answer");
}

std::string THttpClient::Post(const std::string& url, const std::string&, const std::string&) {
  throw EHttpError("Request to " + url + " failed: the page cannot wait for an answer");
}

void THttpClient::Begin(const std::string& url, const std::string* body, const std::string& contentType,
                        std::function<void(const THttpEnd&)> ended) {
  if (!Proxy.empty())
    throw EHttpError("Request to " + url + " refused: the page's requests cannot go through a proxy");
  if (!AllowCookies)
    throw EHttpError("Request to " + url + " refused: the page's requests carry the browser's cookies");
  Platform::PageFetch(PathOf(EncodeUrl(url)), body, contentType, TimeoutMs,
                      [alive = std::weak_ptr<bool>(State->Alive), ended = std::move(ended)](long status, long retry) {
                        if (alive.expired()) return;
                        ended({status > 0 && status < 400, status >= 400 ? status : 0, retry});
                      });
}

void THttpClient::Wait() {}

void TrustAuthorityFile(std::string) {}
