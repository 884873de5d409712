/*
 * Tests the game's start-up in two ways: FormCreate run in-process through TGameRig or a bare
 * TMForm, and the built program run as a child process. Scenarios that need a particular data
 * folder build their own under the system temp directory, fill it with nothing, with symlinks to
 * the built libraries or with damaged files, and remove it at the end. Platform::SetGameFolders is
 * called before FormCreate so that the data is looked up in the chosen folder. The in-process
 * checks read the form's state after FormCreate, and the child-process check reads only the exit
 * code and the merged output.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "GameRig.h"
#include "app/StartupData.h"
#include "media/DXDraws/DXDraw.h"
#include "media/DXDraws/PictureCollection.h"
#include "media/DXSounds/WaveCollection.h"
#include "game/persist/HighScores.h"
#include "game/persist/Options.h"
#include "game/track/ScrollBackground.h"

namespace fs = std::filesystem;

namespace {

// Runs FormCreate in another working directory and comes back.
class TWorkingDirectory {
 public:
  // The current directory is saved before the switch, so the destructor returns to it even when
  // FormCreate throws inside the scope; fs::current_path throws if dir does not exist.
  explicit TWorkingDirectory(const fs::path& dir) : Old(fs::current_path()) { fs::current_path(dir); }
  ~TWorkingDirectory() { fs::current_path(Old); }

 private:
  // The directory to go back to, captured in the initializer before the constructor body changes
  // it.
  fs::path Old;
};

// Gives a fresh empty directory per name and process: the pid suffix keeps concurrent test
// processes apart, and remove_all first clears anything an earlier run with the same pid left. For
// example, name "sprayrush-nodata" with pid 4242 gives <temp>/sprayrush-nodata-4242.
fs::path EmptyDirectory(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct TRunResult {
  // -1 marks both a failed popen and a child that did not end with a normal exit.
  int ExitCode = -1;
  std::string Output;
};

// Runs the built game binary through the shell with dir as its working directory, reading stdout
// and stderr (merged by 2>&1) until end of file; pclose then waits for the child and returns its
// wait status.
TRunResult RunGame(const fs::path& dir) {
  const std::string command = "cd '" + dir.string() + "' && '" SPRAYRUSH_GAME_DIR "/sprayrush' 2>&1";
  TRunResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 256> buffer;
  while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.Output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  // Only a normal exit gives its code: exit(1) yields 1, while death by a signal yields -1.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

// With no data files at all, FormCreate must throw the library's error and leave the form neither
// created nor with a background.
TEST(Startup, AMissingDataFileStopsTheStartWithTheLibraryMessage) {
  const fs::path dir = EmptyDirectory("sprayrush-nodata");
  TGameRig rig;
  Platform::SetGameFolders({dir, dir});  // the game's data in the empty folder
  {
    // The scope restores the working directory before the checks and before dir is removed.
    TWorkingDirectory cd(dir);
    try {
      rig.Form->FormCreate();
      FAIL() << "FormCreate went through without data";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find("Cannot open file"), std::string::npos) << error.what();
    }
  }
  // A failed FormCreate leaves no half-built state behind.
  EXPECT_FALSE(rig.Form->Created());
  EXPECT_EQ(rig.Form->Background, nullptr);
  fs::remove_all(dir);
}

// Writes a Res1.dxg that is not a picture library and runs the real program on it. The process
// must end with a non-zero code and print its "Sprayrush: " prefix. The test is skipped when the
// binary is not built.
TEST(Startup, TheProgramReportsAFatalErrorAndFails) {
  if (!fs::exists(SPRAYRUSH_GAME_DIR "/sprayrush")) GTEST_SKIP() << "the game is not built";
  const fs::path dir = EmptyDirectory("sprayrush-fatal");
  fs::create_directories(dir / "Data/Res");
  {
    // The block closes the file before the game runs, so its bytes are on disk when the child
    // reads them.
    FILE* damaged = std::fopen((dir / "Data/Res/Res1.dxg").c_str(), "wb");
    std::fputs("not a picture library", damaged);
    std::fclose(damaged);
  }
  const TRunResult run = RunGame(dir);
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_NE(run.Output.find("Sprayrush: "), std::string::npos) << run.Output;
  fs::remove_all(dir);
}

// RandSeed is zeroed first, so a non-zero value afterwards shows that FormCreate seeded it. The
// test then checks the frame step, the speed scale, the windowed mode and the running timer, and
// drives two frames through the rig.
TEST(Startup, FormCreateLoadsTheDataAndSetsUpTheRun) {
  if (!TGameFolder::DataBuilt()) GTEST_SKIP() << "the game data is not built";
  TGameRig rig;
  TMForm& form = *rig.Form;
  form.RandomGen.RandSeed = 0;
  form.FormCreate();
  EXPECT_TRUE(form.Created());
  ASSERT_NE(form.Background, nullptr);
  EXPECT_NE(form.RandomGen.RandSeed, 0u);
  EXPECT_EQ(form.FrameStepMs, 15);
  EXPECT_DOUBLE_EQ(form.SpeedScale, 0.5);
  EXPECT_FALSE(form.Options.FullScreen);
  EXPECT_TRUE(form.MDXTimer->Enabled());
  rig.Frame();
  rig.Frame();
  EXPECT_EQ(rig.Frames, 2);
}

// In "kept" the options are signed with the table as it is saved. In "edited" the table changes
// after signing, so on load the table falls back to the defaults (top 5000 rather than 7778),
// while the options still come back in both cases.
TEST(Startup, SavedOptionsAndTableComeBackAndAHandEditedTableResets) {
  if (!TGameFolder::DataBuilt()) GTEST_SKIP() << "the game data is not built";
  struct {
    const char* Name;
    bool EditTable;
    int32_t TopPoints;
  } cases[] = {{"kept", false, 7777}, {"edited", true, 5000}};
  for (const auto& c : cases) {
    TGameRig rig;
    {
      THighScoreTable table;
      ResetHighScores(table);
      // Entries run from slot 1 at the top to slot 10 at the bottom, as the default checks below
      // (5000 and 500) show.
      table.HighScores[1] = {"Kolya", 7777, 0, 0};
      TGameOptions options;
      options.SoundOn = false;
      options.AddInfo = "club 7";
      // The options file stores the table's signature at this moment; SaveHighScores then writes
      // the table, changed or not.
      SaveOptions(options, HighScoreSignature(table));
      if (c.EditTable) table.HighScores[1].Points = 7778;  // edited outside the game
      SaveHighScores(table);
    }
    rig.Start();
    TMForm& form = *rig.Form;
    EXPECT_EQ(form.HighScoreTable.HighScores[1].Points, c.TopPoints) << c.Name;
    EXPECT_FALSE(form.Options.SoundOn) << c.Name;
    EXPECT_EQ(form.Options.AddInfo, "club 7") << c.Name;
  }
}

// A fresh rig has no saves, so every default applies.
TEST(Startup, AFirstRunIsWindowedWithMusicSoundAndTheDefaultTable) {
  if (!TGameFolder::DataBuilt()) GTEST_SKIP() << "the game data is not built";
  TGameRig rig;
  rig.Start();
  TMForm& form = *rig.Form;
  EXPECT_FALSE(form.Options.FullScreen);
  EXPECT_TRUE(form.Options.MusicOn);
  EXPECT_TRUE(form.Options.SoundOn);
  EXPECT_EQ(form.Options.AddInfo, "_______");
  EXPECT_EQ(form.HighScoreTable.HighScores[1].Points, 5000);
  EXPECT_EQ(form.HighScoreTable.HighScores[10].Points, 500);
  EXPECT_EQ(form.CurrentScreen, ScreenCode::MainMenu);
}

namespace {

// FormCreate of a fresh game on the data in dataDir, its data read beside the window's
// opening or by FormCreate itself; the error it raised, empty when it went through.
std::string StartOn(const fs::path& dataDir, bool readBeside, std::vector<uint16_t>* firstFrame = nullptr) {
  TGameFolder folder;
  Platform::SetGameFolders({dataDir, folder.Dir});
  TApplication application{[] { return 50000u; }};
  // With readBeside, a TStartupData is handed to the form; without it, the form gets a null
  // pointer and reads the data itself in FormCreate.
  auto data = readBeside ? std::make_unique<TStartupData>() : nullptr;
  TMForm form(application, std::move(data));
  try {
    form.FormCreate();
  } catch (const std::exception& error) {
    // The exception text is the result, so callers compare an empty result against a failure
    // message.
    return error.what();
  }
  if (firstFrame) {
    // One timer tick draws the first menu frame.
    form.MDXTimer->OnTimer(*form.MDXTimer, 1);
    const TDirectDrawSurface& s = form.MDXDraw->Surface();
    // Copies Pitch × Height 16-bit values, the whole buffer, so two frames compare equal only if
    // every stored value matches; for example, a 600-row surface with a pitch of 800 gives 480000
    // values.
    firstFrame->assign(s.Pixels(), s.Pixels() + s.Pitch() * s.Height());
  }
  return {};
}

}  // namespace

// The start reads the libraries while the window opens; what the game then has is what
// it would have read itself, and a missing or damaged file stops it with the same
// message, the first file in reading order winning.
TEST(Startup, DataReadWhileTheWindowOpensComesOutAsReadInPlace) {
  if (!TGameFolder::DataBuilt()) GTEST_SKIP() << "the game data is not built";
  const fs::path built = fs::path(SPRAYRUSH_GAME_DIR);
  std::vector<uint16_t> beside, inPlace;
  // ASSERT ends the test if either start fails, because the frame comparison that follows needs
  // both frames.
  ASSERT_EQ(StartOn(built, true, &beside), "");
  ASSERT_EQ(StartOn(built, false, &inPlace), "");
  EXPECT_TRUE(beside == inPlace) << "the first menu frame differs";

  struct TCase {
    const char* What;
    std::vector<const char*> Missing, Damaged;
    const char* Message;  // the start of the error
  };
  // The last two cases fix the reading order: Res1.dxg and Res3.dxg are each read before
  // Sounds.dxw, so their error wins over the error for Sounds.dxw.
  const TCase cases[] = {
      {"no menu pictures", {"Res1.dxg"}, {}, "Cannot open file"},
      {"damaged race pictures", {}, {"Res3.dxg"}, "Invalid stream format"},
      {"no sounds", {"Sounds.dxw"}, {}, "Cannot open file"},
      {"damaged menu pictures before missing sounds", {"Sounds.dxw"}, {"Res1.dxg"}, "Invalid stream format"},
      {"missing race pictures before damaged sounds", {"Res3.dxg"}, {"Sounds.dxw"}, "Cannot open file"},
  };
  for (const TCase& c : cases) {
    const fs::path dir = EmptyDirectory("sprayrush-startdata");
    fs::create_directories(dir / "Data/Res");
    // Symlinks to the built libraries let each case replace only the files it changes, without
    // copying any data.
    for (const char* file : {"Res1.dxg", "Res3.dxg", "Sounds.dxw"})
      fs::create_symlink(built / "Data/Res" / file, dir / "Data/Res" / file);
    for (const char* file : c.Missing) fs::remove(dir / "Data/Res" / file);
    for (const char* file : c.Damaged) {
      // The symlink is removed first; otherwise the ofstream would write through it into the built
      // library.
      fs::remove(dir / "Data/Res" / file);
      std::ofstream(dir / "Data/Res" / file, std::ios::binary) << "not a library";
    }
    const std::string besideError = StartOn(dir, true), inPlaceError = StartOn(dir, false);
    // rfind(prefix, 0) returns 0 only when the error begins with the prefix; for example, "Cannot
    // open file X" matches "Cannot open file".
    EXPECT_EQ(besideError.rfind(c.Message, 0), 0u) << c.What << ": " << besideError;
    EXPECT_EQ(besideError, inPlaceError) << c.What;
    fs::remove_all(dir);
  }
}
