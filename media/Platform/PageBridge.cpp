// The desktop has no page around the game.
#include "media/Platform/PageBridge.h"

namespace Platform {

void GameEnded() {}

void PlayerFilesChanged() {}

void PageLanguage(std::string_view) {}

void FirstPictureShown() {}

void AskPageFullScreen(bool) {}

bool PageWantsFullScreen() { return false; }

void PageAsksText(bool, std::string_view) {}

void PageFetch(const std::string&, const std::string*, const std::string&, long,
               std::function<void(long status, long retryAfterSeconds)> ended) {
  ended(0, 0);
}

}  // namespace Platform
