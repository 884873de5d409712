/*
 * Small host services, each a thin wrapper over SDL or the operating system, with separate
 * branches for Windows, the browser and other systems. IsHeadless decides whether ShowErrorMessage
 * may open a blocking message box or must write to standard error. TSystemLifetime ends SDL as a
 * whole when it is destroyed.
 */
#include "media/Platform/System.h"

#include <SDL.h>

#include <cstdio>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include "media/Platform/Paths.h"
#endif

namespace Platform {

// The 64-bit tick count is cut to 32 bits, so the value wraps after 2^32 ms, about 49.7 days.
uint32_t TimeGetTime() { return uint32_t(SDL_GetTicks64()); }

bool IsHeadless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // Before video is started no driver is current, so the variable that would choose one is read
  // instead.
  if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
  if (driver) {
    std::string_view d(driver);
    if (d == "dummy" || d == "offscreen" || d == "evdev") return true;
  }
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  return false;  // Windows always has its desktop, the browser its page
#else
  // Other systems count as headless when neither an X11 nor a Wayland display is named.
  return !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY");
#endif
}

void ShowErrorMessage(const std::string& caption, const std::string& text) {
  // A message box blocks until answered, so never try one where nobody can see it.
  if (!IsHeadless() &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0)
    return;
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

std::vector<std::string> PreferredLanguages() {
  std::vector<std::string> tags;
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    for (const SDL_Locale* l = locales; l->language; ++l)
      tags.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : ""));
    SDL_free(locales);
  }
#else
  // As the C library picks the language of messages; an empty variable counts as unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = SDL_getenv(name);
    if (value && *value) {
      tags.emplace_back(value);
      break;
    }
  }
#endif
  return tags;
}

void SetEnvironment(const std::string& name, const std::string& value) {
  SDL_setenv(name.c_str(), value.c_str(), 1);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc, (void)argv;
  std::vector<std::string> args;
  int count = 0;
  // If the wide command line cannot be split, the result is empty.
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) args.push_back(PathToUtf8(std::filesystem::path(wide[i])));
    LocalFree(wide);
  }
  return args;
#else
  return std::vector<std::string>(argv, argv + argc);
#endif
}

void UseBinaryStandardStreams() {
#ifdef _WIN32
  // Flushing first writes any buffered output in the old text mode, before the switch to binary.
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

TSystemLifetime::~TSystemLifetime() { SDL_Quit(); }

}  // namespace Platform
