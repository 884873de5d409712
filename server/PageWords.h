#pragma once
// The words of the table page, one table per language, UTF-8 (HTML entities allowed).
// The page speaks what the browser rates highest of these, Russian when it names none;
// "&lang=" in the address overrides it (the page's own links to the other languages).
#include <string_view>

namespace Scores {

struct TPageWords {
  std::string_view Code;  // lang= and <html lang>
  std::string_view Title, Heading, ProvenHeading;
  std::string_view Place, Name, Score, Info, Date;  // the columns
  std::string_view DateFormat;                      // strftime's
  std::string_view ProvenMark;  // the tick's title
  std::string_view PendingMark;  // the title of a result's mark whose replay waits for its re-play
  std::string_view NoResults, Higher, Lower, Places;
  std::string_view ProvenNote, AllResults, ProvenOnly;
  std::string_view Watch, WatchTitle, PlayInBrowser;  // when the server has the game's page
  std::string_view Language;  // its own name, for the links from the other languages' pages
};

inline constexpr TPageWords RussianPage{
    .Code = "ru",
    .Title = "Sprayrush: таблица рекордов",
    .Heading = "Таблица рекордов",
    .ProvenHeading = "Доказанные рекорды",
    .Place = "Место",
    .Name = "Имя",
    .Score = "Очки",
    .Info = "Инфо",
    .Date = "Дата",
    .DateFormat = "%d.%m.%Y",
    .ProvenMark = "Доказан: сервер повторил игру по её записи. Скачать запись",
    .PendingMark = "Запись игры ждёт проверки на сервере",
    .NoResults = "Результатов пока нет",
    .Higher = "Выше",
    .Lower = "Ниже",
    .Places = "Места",
    .ProvenNote = "Счёт этих результатов сервер получил сам, повторив игру по записанным нажатиям. "
                  "Запись можно скачать (&#10004;) и посмотреть: sprayrush --replay ФАЙЛ.",
    .AllResults = "Все результаты",
    .ProvenOnly = "Только доказанные",
    .Watch = "смотреть",
    .WatchTitle = "Смотреть игру в браузере",
    .PlayInBrowser = "Играть в браузере",
    .Language = "Русский",
};

inline constexpr TPageWords EnglishPage{
    .Code = "en",
    .Title = "Sprayrush: World High Scores",
    .Heading = "WORLD HIGH SCORES",
    .ProvenHeading = "VERIFIED HIGH SCORES",
    .Place = "Rank",
    .Name = "Name",
    .Score = "Score",
    .Info = "Signature",
    .Date = "Date",
    .DateFormat = "%Y-%m-%d",
    .ProvenMark = "Verified: the server replayed this game and got the same score. Download the replay",
    .PendingMark = "Waiting to be verified: the server has not replayed this game yet",
    .NoResults = "No scores yet",
    .Higher = "Previous",
    .Lower = "Next",
    .Places = "Ranks",
    .ProvenNote = "The server replayed each of these games from the keys the player pressed and got the same score. "
                  "Download a replay (&#10004;) and watch it with sprayrush --replay FILE.",
    .AllResults = "All scores",
    .ProvenOnly = "Verified scores only",
    .Watch = "watch",
    .WatchTitle = "Watch the replay in your browser",
    .PlayInBrowser = "Play in your browser",
    .Language = "English",
};

}  // namespace Scores
