#pragma once
// The page around the game in the browser, as the game sees it. On the desktop there is
// no page: every call here does nothing (PageBridge.cpp); PageBridgeWeb.cpp talks to it.
//
// Every name the page (app/web/index.html), the program's start in the page
// (app/web/pre.js) and the page's tests (tests/web, tools/web) share with the game is
// listed here and nowhere else; they point here.
//
// Set by the page on Module, used by the game:
//   sprayrushEnded()            the game has ended (GameEnded): the page offers to start it again
//   sprayrushLanguage(code)     the game speaks "ru" or "en" now (PageLanguage): so does the page
//   sprayrushFullScreen(on)     the game asks for the browser's full screen, or leaves it
//                               (AskPageFullScreen)
//   sprayrushWantsFullScreen    what the game asked for last; the page clears it when the
//                               player leaves the browser's full screen (PageWantsFullScreen)
//   sprayrushAsksText(text)     the game takes typed text (a name, the signature) and holds
//                               text so far, or null once it takes none (PageAsksText): the
//                               page offers a text field, which opens a phone's keyboard
//   sprayrushNoReplay(id, why)  the replay of ?replay=id could not be had from the server (pre.js)
//   printErr(text)              all the game writes to standard error; the page shows a line
//                               that begins "Sprayrush: " (the game's title, as
//                               Platform::ShowErrorMessage writes it there) to the player
//   canvas                      the picture's canvas
//   postRun                     emscripten's, before main starts: the page registers its
//                               service worker (app/web/sw.js) once the program and data are here
// Set by the game, read by the page and its tests:
//   firstPicture                performance.now() when the first picture was shown
//                               (FirstPictureShown)
//   sprayrushSyncing, sprayrushSyncQueued
//                               a copy of the player's files to IndexedDB runs or is due
//                               (PlayerFilesChanged); both false once it is done
//   FS, callMain, SDL2          emscripten's file system, the start of main, SDL's audio context
// Within the program (pre.js and PageBridgeWeb.cpp) alone:
//   sprayrushArgs               main's arguments, made by pre.js from the page's address
//   sprayrushSyncAgain          more files changed while a copy ran
//   _SprayrushRequestEnded(id, status, retryAfterSeconds)
//                               the page's fetch has ended (PageFetch)
// Files and addresses:
//   /game/Data/Save, /game/Data/Replays   the player's folders, kept in IndexedDB
//   /game/Data/ScoreServer.txt            the page's own server, written by pre.js
//   ?lang=en, ?lang=ru                    the page speaks it, and the game starts in it and keeps
//                                         it (--language, from pre.js); the table's links carry it
//   ?replay=N                             the page plays the server's replay N (the table's link)
//   ?watch                                the page plays the replay file the player opened, kept
//                                         by the page in sessionStorage as sprayrush-watch (base64)
//   localStorage sprayrush-language       the language the game spoke last (the page alone): the
//                                         page's words until the game speaks, unless ?lang= says
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// The game has ended in the page (the quit question's Yes, or an error told already).
void GameEnded();

// The player's files changed (a save, a replay kept or removed): the browser copies them
// to its lasting storage once the frame has ended.
void PlayerFilesChanged();

// The page speaks the game's language ("ru", "en").
void PageLanguage(std::string_view code);

// The first picture is on the screen: the page's start-up figure.
void FirstPictureShown();

// The game's full screen in the page is the browser's, which the page grants after the
// player's next key or click if it cannot at once.
void AskPageFullScreen(bool on);
bool PageWantsFullScreen();

// Whether the game takes typed text now, and what it holds so far (Windows-1251), told
// each frame; the page hears of changes alone.
void PageAsksText(bool asks, std::string_view text);

// Sends a request to the page's own server (path: the address's path and query), a POST
// when body is given; ended runs between frames with the answer's status (0: none, within
// timeoutMs when that is above 0) and the seconds a busy server asked to wait. Under node
// (the headless runner) and on the desktop there is no page: ended runs at once with no
// answer, as a closed port would give.
void PageFetch(const std::string& path, const std::string* body, const std::string& contentType,
               long timeoutMs, std::function<void(long status, long retryAfterSeconds)> ended);

}  // namespace Platform
