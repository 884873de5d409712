/*
 * The English table of every game text, used when the player, the installer's marker or the system
 * locale picks English. Each string literal becomes a TGameText at compile time, and plain ASCII
 * bytes pass through it unchanged. A text longer than 96 bytes, or any non-Russian, non-ASCII
 * letter, stops the build.
 */
#pragma once
// English, for players who read no Russian: plain ASCII, short, as an arcade game says it.
#include "game/language/Texts.h"

// Designated initializers must follow the order in which TTexts declares its fields. TGameText has
// no default, so leaving out a field fails to compile.
inline constexpr TTexts EnglishTexts{
    .Level = "Level ",
    .Pause = "Paused",
    .TimeIsUp = "Time's up!",
    .TryAgain = "Try again!",
    .EndGame = "End this game?",
    .QuitGame = "Quit Sprayrush?",
    .YourResult = "Your score: ",
    .EnterName = "Enter your name:",
    .SendResult = "Send your score",
    .ToWorldPage = "to the world",
    .Records = "high scores?",
    .Sending = "Sending...",
    .GameOver = "Game Over",
    .ClearRecords = "Clear high scores?",
    .DefaultName = "Johnny",

    .SaveFailedOne = "A file could not be saved.",
    .SaveFailedMany = "Some files could not be saved.",
    .OldDataKept = "Your earlier saved data is safe.",
    .NoFileName = "no file name was given",
    .FileInFolderPlace = "a file stands where its folder should be",
    .NoFolder = "its folder could not be created",
    .FolderInFilePlace = "a folder stands in its place",
    .NoWriteRight = "permission denied",
    .ReadOnlyDisk = "the disk is write-protected",
    .DiskFull = "the disk is full",
    .DiskError = "disk error",
    .WriteError = "write error, code ",

    .ReplayUnreadable = "Cannot open the replay file:",
    .ReplayDamaged = "Cannot play this replay: the file is damaged or is not a Sprayrush replay.",
    .ReplayOtherVersion = "Cannot play this replay: it was made with a different version of Sprayrush.",
};
