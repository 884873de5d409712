/*
 * The Russian table, the game's default language and the one used when no file, marker or locale
 * names another. The Cyrillic text is written in UTF-8 and becomes single-byte Windows-1251 while
 * compiling. Each letter therefore takes one byte of a text's 96. EndGame and QuitGame share one
 * wording here, while the English table words them differently.
 */
#pragma once
// The game's own language: every text as the game has always said it.
#include "game/language/Texts.h"

// Only ASCII, the letters А..я and Ё/ё are accepted; any other character, a missing field or a
// text over the capacity stops the build.
inline constexpr TTexts RussianTexts{
    .Level = "Уровень ",
    .Pause = "Пауза",
    .TimeIsUp = "Время закончилось.",
    .TryAgain = "Попробуй еще раз!",
    .EndGame = "Выйти из игры?",
    .QuitGame = "Выйти из игры?",
    .YourResult = "Ваш результат ",
    .EnterName = "Введите свое имя:",
    .SendResult = "Отправить результат",
    .ToWorldPage = "на страницу мировых",
    .Records = "рекордов?",
    .Sending = "Отправка...",
    .GameOver = "Конец Игры",
    .ClearRecords = "Очистить рекорды?",
    .DefaultName = "Ваня",

    .SaveFailedOne = "Не удалось сохранить файл.",
    .SaveFailedMany = "Не удалось сохранить файлы.",
    .OldDataKept = "Прежние данные на диске не пострадали.",
    .NoFileName = "не задано имя файла",
    .FileInFolderPlace = "на месте его папки лежит файл",
    .NoFolder = "не удалось создать его папку",
    .FolderInFilePlace = "на его месте лежит папка",
    .NoWriteRight = "нет прав на запись",
    .ReadOnlyDisk = "диск защищён от записи",
    .DiskFull = "на диске не хватает места",
    .DiskError = "ошибка диска",
    .WriteError = "ошибка записи, код ",

    .ReplayUnreadable = "Не удается открыть файл повтора:",
    .ReplayDamaged = "Не удается показать повтор: файл поврежден или это не повтор игры.",
    .ReplayOtherVersion = "Не удается показать повтор: он записан другой версией игры.",
};
