// The game's side of the page (the names: PageBridge.h).
#include "media/Platform/PageBridge.h"

#include "media/Platform/Text.h"
#include "media/Platform/MainLoop.h"

#include <emscripten.h>

#include <cstdint>
#include <map>
#include <utility>

namespace {

using TEnded = std::function<void(long status, long retryAfterSeconds)>;

std::map<int, TEnded>& Pending() {
  static std::map<int, TEnded> pending;
  return pending;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void SprayrushRequestEnded(int id, int status, int retryAfterSeconds) {
  auto& pending = Pending();
  const auto found = pending.find(id);
  if (found == pending.end()) return;
  TEnded ended = std::move(found->second);
  pending.erase(found);
  ended(status, retryAfterSeconds);
  Platform::WakeDisplayFrames();
}

EM_JS(void, SprayrushFetch, (int id, const char* path, const uint8_t* body, int bodySize, const char* type,
                             int timeoutMs), {
  let status = 0;
  let retryAfter = 0;
  const ended = () => _SprayrushRequestEnded(id, status, retryAfter);
  // Only a page has a server of its own to ask; the runner under node has no network, as
  // with a closed port.
  if (!ENVIRONMENT_IS_WEB || typeof fetch !== 'function') {
    ended();
    return;
  }
  const abort = new AbortController();
  const timer = timeoutMs > 0 ? setTimeout(() => abort.abort(), timeoutMs) : 0;
  const init = {method: body ? 'POST' : 'GET', signal: abort.signal, credentials: 'same-origin', cache: 'no-store'};
  if (body) {
    init.body = HEAPU8.slice(body, body + bodySize);
    init.headers = {'Content-Type': UTF8ToString(type)};
  }
  fetch(UTF8ToString(path), init)
      .then((answer) => {
        // Seconds, or the date a busy server names.
        const wish = answer.headers.get('Retry-After') || '';
        const at = /^[0-9]+$/.test(wish) ? Date.now() + 1000 * Number(wish) : Date.parse(wish);
        retryAfter = at > Date.now() ? Math.min(Math.ceil((at - Date.now()) / 1000), 2147483647) : 0;
        status = answer.status;
        return answer.arrayBuffer();
      })
      .catch(() => {})
      .finally(() => {
        clearTimeout(timer);
        ended();
      });
});

namespace Platform {

void GameEnded() {
  EM_ASM({
    if (Module.sprayrushEnded) Module.sprayrushEnded();
  });
}

void PlayerFilesChanged() {
  // One copy to IndexedDB for all the changes of a frame (a replay kept, the old ones
  // removed), and another if more come while it runs.
  EM_ASM({
    const sync = () => {
      Module.sprayrushSyncing = true;
      Module.sprayrushSyncAgain = false;
      FS.syncfs(false, (error) => {
        Module.sprayrushSyncing = false;
        if (error) console.error('saving to IndexedDB failed', error);
        if (Module.sprayrushSyncAgain) sync();
      });
    };
    if (Module.sprayrushSyncing) {
      Module.sprayrushSyncAgain = true;
    } else if (!Module.sprayrushSyncQueued) {
      Module.sprayrushSyncQueued = true;
      setTimeout(() => {
        Module.sprayrushSyncQueued = false;
        sync();
      }, 0);
    }
  });
}

void PageLanguage(std::string_view code) {
  const std::string text(code);
  EM_ASM({
    if (Module.sprayrushLanguage) Module.sprayrushLanguage(UTF8ToString($0));
  }, text.c_str());
}

void FirstPictureShown() {
  EM_ASM({ Module.firstPicture = performance.now(); });
}

void AskPageFullScreen(bool on) {
  EM_ASM({ Module.sprayrushFullScreen && Module.sprayrushFullScreen($0); }, on);
}

bool PageWantsFullScreen() {
  return EM_ASM_INT({ return Module.sprayrushWantsFullScreen ? 1 : 0; }) != 0;
}

void PageAsksText(bool asks, std::string_view text) {
  static bool asked = false;
  static std::string told;
  if (asks == asked && (!asks || text == told)) return;
  asked = asks;
  told = asks ? std::string(text) : std::string();
  const std::string utf8 = Cp1251ToUtf8(told);
  EM_ASM({
    if (Module.sprayrushAsksText) Module.sprayrushAsksText($0 ? UTF8ToString($1) : null);
  }, asks, utf8.c_str());
}

void PageFetch(const std::string& path, const std::string* body, const std::string& contentType, long timeoutMs,
               std::function<void(long status, long retryAfterSeconds)> ended) {
  static int lastId = 0;
  const int id = ++lastId;
  // Kept before the fetch begins: without a page it ends at once.
  Pending()[id] = std::move(ended);
  SprayrushFetch(id, path.c_str(), body ? reinterpret_cast<const uint8_t*>(body->data()) : nullptr,
                 body ? int(body->size()) : 0, contentType.c_str(), int(timeoutMs));
}

}  // namespace Platform
