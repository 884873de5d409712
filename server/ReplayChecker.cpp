/*
 * Re-plays uploaded replays by running the game's headless runner as a child process under CPU,
 * memory and wall-clock limits, and turns how it ended into a verdict. Screen hands bytes to one
 * screener thread that runs Precheck and calls back. Check files jobs by client address, and the
 * worker threads take them address by address. Each job goes Run → Start (fork under limits) →
 * Exchange (replay in, output out, then waitpid) → ReadAnswer (exit status and proof file). Lock
 * guards the queues, Ended and the Running pids. Stop sets Ended, kills running children, joins
 * every thread and removes the scratch folder.
 */
#include "server/ReplayChecker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "game/replay/ReplayFile.h"
#include "game/replay/VerifyLine.h"

namespace Scores {

namespace {

// The runner's output is one line and a message; more is not listened to.
constexpr size_t MaxOutputBytes = 64 * 1024;

// When there is no newline, find gives npos and substr keeps the whole text; the runner's message
// prefix is dropped when present.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.starts_with(RunnerMessagePrefix)) line.erase(0, RunnerMessagePrefix.size());
  return line;
}

// Only the kind and the reason are set; the proven fields keep their defaults.
TVerdict Verdict(TVerdict::TKind kind, std::string reason) {
  TVerdict v;
  v.Kind = kind;
  v.Reason = std::move(reason);
  return v;
}

// Resetting to -1 makes a second call do nothing, so Exchange and TRunner's destructor can both
// close the same end.
void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The folder's lock is held by the server that made it as long as that server runs.
bool Locked(int folder) { return ::flock(folder, LOCK_EX | LOCK_NB) == 0; }

// Scratch folders of servers that are gone (killed, or the machine stopped under them);
// one that is only seconds old may still be waiting for its maker's lock.
void RemoveAbandonedScratch(const std::filesystem::path& temp) {
  // The sweep runs once per process, however many checkers are made.
  static std::once_flag once;
  std::call_once(once, [&] {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    // With the error_code overloads the loop stops at the first failure instead of throwing.
    for (std::filesystem::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // Only folders with the prefix the constructor uses are candidates.
      if (name.rfind("sprayrush-scores-", 0) != 0 || !it->is_directory(ec)) continue;
      // A folder younger than 10 s may lie between its maker's mkdtemp and flock, so it is
      // skipped; so is one whose time cannot be read.
      if (now - it->last_write_time(ec) < std::chrono::seconds(10) || ec) continue;
      const int folder = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder < 0) continue;
      // The lock is free only when no open descriptor still holds it, which is how a gone server's
      // folder is told apart from a live one's.
      if (Locked(folder)) std::filesystem::remove_all(it->path(), ec);
      ::close(folder);
    }
  });
}

}  // namespace

// DecodeReplay and CheckSimulation throw EReplayDamaged or EReplayVersion, which become Damaged
// and Refused; any other exception goes to the caller. Nothing comes back only when all checks
// pass, and only then are the claims filled.
std::optional<TVerdict> Precheck(const std::string& bytes, TClaims* claims) {
  TReplay replay;
  try {
    replay = DecodeReplay({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    CheckSimulation(replay);
  } catch (const EReplayDamaged& e) {
    std::string reason = e.what();  // the reader says "the replay is damaged (why)"
    // The cast to unsigned char keeps toupper defined for bytes above 127; "the replay is damaged
    // (...)" becomes "The replay is damaged (...)".
    if (!reason.empty()) reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
    return Verdict(TVerdict::Damaged, reason);
  } catch (const EReplayVersion& e) {
    return Verdict(TVerdict::Refused, std::string("The replay cannot be re-played here: ") + e.what());
  }
  if (!replay.Result.Sent)
    return Verdict(TVerdict::Refused, "The replay's game did not send its result; only a sent result goes on the table");
  if (const auto why = BeyondAPerson(replay))
    return Verdict(TVerdict::Refused, "The replay is not one a person played: " + *why);
  if (claims) *claims = {replay.Result.PlayerName, replay.Result.Score, replay.Result.Frames};
  return std::nullopt;
}

// Exit status 2 means damaged, and 3 means refused (with the differences when the line says
// Differs). Status 0 with a readable Reproduced line means proven; everything else is Unavailable.
// Only the first line of standard output is parsed.
TVerdict ReadVerdict(int status, const std::string& out, const std::string& err) {
  if (status == 2) return Verdict(TVerdict::Damaged, "The replay is damaged: " + FirstLine(err));
  const std::optional<TVerifyLine> line = ReadVerifyLine(std::string_view(out).substr(0, out.find('\n')));
  // True only when the line was read, has that result and carries computed values, so a Differs
  // line without them falls through to the plain status 3 refusal.
  const auto result = [&](TVerifyLine::TResult r) { return line && line->Result == r && line->Computed; };
  if (status == 3 && result(TVerifyLine::TResult::Differs)) {
    // Only what differs is named: the same numbers twice would tell nobody anything.
    const TVerifyLine::TComputed& computed = *line->Computed;
    std::string differences;
    // Each differing field adds "what got where the file claims claimed", joined by commas; a
    // score computed as 1200 against a claimed 1500, with the rest equal, gives "score 1200 where
    // the file claims 1500".
    const auto differ = [&](const std::string& what, const std::string& got, const std::string& claimed) {
      if (got == claimed) return;
      differences += (differences.empty() ? "" : ", ") + what + " " + got + " where the file claims " + claimed;
    };
    differ("score", std::to_string(computed.Score), std::to_string(line->ClaimedScore));
    differ("name", HexOfBytes(computed.Name), HexOfBytes(line->ClaimedName));
    differ("frames", std::to_string(computed.Frames), std::to_string(line->ClaimedFrames));
    differ("checksum", HexOfChecksum(computed.Checksum), HexOfChecksum(line->ClaimedChecksum));
    if (!computed.Sent) differences += std::string(differences.empty() ? "" : ", ") + "a game that did not send its result";
    return Verdict(TVerdict::Refused, "The replay does not come to the end it claims: the game's own simulation gives " +
                                          (differences.empty() ? std::string("another end") : differences));
  }
  // Status 3 without a usable Differs line is a refusal worded by the runner's own message.
  if (status == 3) return Verdict(TVerdict::Refused, "The replay cannot be re-played here: " + FirstLine(err));
  // Any other nonzero status, or status 0 with a line that is not a complete Reproduced (a Differs
  // line, say), counts as the checker failing rather than the replay.
  if (status != 0 || (line && !result(TVerifyLine::TResult::Reproduced)))
    return Verdict(TVerdict::Unavailable, "The replay checker failed (status " + std::to_string(status) +
                                              "): " + FirstLine(err));
  // Reached with status 0 and either no readable line or a complete Reproduced line, so Computed
  // is present whenever line is.
  if (!line || !line->Computed->Sent)
    return Verdict(TVerdict::Unavailable, "The replay checker's answer cannot be read: " + FirstLine(out));
  // Proof stays empty here; ReadAnswer fills it from the proof file.
  TVerdict v;
  v.Kind = TVerdict::Proven;
  v.Name = line->Computed->Name;
  v.Score = line->Computed->Score;
  v.AddInfo = line->Computed->AddInfo;
  v.Game = line->Computed->Checksum;
  v.Race = line->Race;
  v.Opening = line->Opening;
  return v;
}

// ScratchFolder is set only when the temp directory is known, mkdtemp succeeds and the lock is
// taken; otherwise it stays empty and every Run answers "no temporary folder". ScratchLock stays
// open for the checker's life so other servers' sweeps see the folder as held.
TReplayChecker::TReplayChecker(TReplaySettings settings) : Settings(std::move(settings)) {
  std::error_code noTemp;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(noTemp);
  if (!noTemp) {
    RemoveAbandonedScratch(temp);
    // mkdtemp replaces the six X's in place, which std::string::data allows since C++17.
    std::string folder = (temp / "sprayrush-scores-XXXXXX").string();
    if (::mkdtemp(folder.data())) {
      ScratchLock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (ScratchLock >= 0 && Locked(ScratchLock)) ScratchFolder = folder;
    }
  }
  // Threads start after ScratchFolder is settled, and it is not changed again, so workers read it
  // without Lock.
  for (size_t i = 0; i < Settings.Workers; ++i) Workers.emplace_back([this] { Work(); });
  Screener = std::thread([this] { ScreenLoop(); });
}

bool TReplayChecker::Screen(std::string replay, TScreened done) {
  {
    std::lock_guard<std::mutex> hold(Lock);
    // The bodies are held by the server's upload budget already; this only bounds the line.
    if (Ended || Screening.size() >= 256) return false;
    Screening.emplace_back(std::move(replay), std::move(done));
  }
  ScreenWake.notify_one();
  return true;
}

// Returns only once the line is empty, so after Stop the replays still waiting are screened and
// their callbacks run.
void TReplayChecker::ScreenLoop() {
  for (;;) {
    std::pair<std::string, TScreened> job;
    {
      std::unique_lock<std::mutex> hold(Lock);
      ScreenWake.wait(hold, [this] { return Ended || !Screening.empty(); });
      if (Screening.empty()) return;
      job = std::move(Screening.front());
      Screening.pop_front();
    }
    TClaims claims;
    std::optional<TVerdict> refused = Precheck(job.first, &claims);
    // The callback runs on this thread with Lock released, so it may call back into the checker.
    job.second(std::move(refused), std::move(claims), std::move(job.first));
  }
}

TReplayChecker::~TReplayChecker() { Stop(); }

// Full and AddressFull apply only when not forced; once Ended, even forced jobs get Stopped.
TReplayChecker::TTaken TReplayChecker::Check(TJob job, bool forced) {
  {
    std::lock_guard<std::mutex> hold(Lock);
    if (Ended) return Stopped;
    // operator[] inserts an empty deque for a new address; the Full path erases it again so none
    // lingers.
    auto& mine = Waiting[job.Client];
    if (!forced && WaitingCount >= Settings.MaxWaiting) {
      if (mine.empty()) Waiting.erase(job.Client);
      return Full;
    }
    if (!forced && mine.size() >= Settings.MaxWaitingPerAddress) return AddressFull;
    // An address enters Turns only when its deque goes from empty to one job, so Turns holds each
    // address with waiting jobs exactly once.
    if (mine.empty()) Turns.push_back(job.Client);
    mine.push_back(std::move(job));
    ++WaitingCount;
  }
  Wake.notify_one();
  return Taken;
}

bool TReplayChecker::Stopping() const {
  std::lock_guard<std::mutex> hold(Lock);
  return Ended;
}

// Workers woken here drain the whole line, answering each job Unavailable, before they return. The
// scratch folder goes only after they are joined. A second call finds no workers and ScratchLock
// at -1.
void TReplayChecker::Stop() {
  {
    std::lock_guard<std::mutex> hold(Lock);
    Ended = true;
    // Start forks and records the pid under this same lock after checking Ended, so no child can
    // be started after this loop and escape the kill.
    for (pid_t pid : Running) ::kill(pid, SIGKILL);
  }
  Wake.notify_all();
  ScreenWake.notify_all();
  for (auto& worker : Workers)
    if (worker.joinable()) worker.join();
  Workers.clear();
  if (Screener.joinable()) Screener.join();
  if (ScratchLock >= 0) {
    std::error_code ignored;
    if (!ScratchFolder.empty()) std::filesystem::remove_all(ScratchFolder, ignored);
    ::close(ScratchLock);
    ScratchLock = -1;
  }
}

// Round robin. With A holding a1, a2 and B holding b1, and Turns [A, B], the order is a1 (Turns
// [B, A]), then b1 (B erased, Turns [A]), then a2.
void TReplayChecker::Work() {
  for (;;) {
    TJob job;
    bool stopping;
    {
      std::unique_lock<std::mutex> hold(Lock);
      Wake.wait(hold, [this] { return Ended || WaitingCount > 0; });
      // Only an empty line lets a worker leave, so jobs left at Stop still get their answer.
      if (WaitingCount == 0) return;
      // The address whose turn it is gives its oldest; it goes to the back of the line.
      const std::string client = Turns.front();
      Turns.pop_front();
      auto& mine = Waiting[client];
      job = std::move(mine.front());
      mine.pop_front();
      if (mine.empty())
        Waiting.erase(client);
      else
        Turns.push_back(client);
      --WaitingCount;
      // Ended is read under the lock, so a job taken after Stop is answered without loading its
      // bytes.
      stopping = Ended;
    }
    if (stopping) {
      job.Done(Verdict(TVerdict::Unavailable, "The server is stopping"), {});
      continue;
    }
    std::optional<std::string> replay;
    try {
      // Loading runs without Lock; an exception is logged and treated like a replay that is gone.
      replay = job.Load();
    } catch (const std::exception& e) {
      std::cerr << "sprayrush-scores: a waiting replay cannot be read: " << e.what() << std::endl;
    }
    if (!replay) {
      job.Done(Verdict(TVerdict::Unavailable, "The replay cannot be read just now"), {});
      continue;
    }
    // The worker is held for the whole re-play, so Settings.Workers bounds the runners alive at
    // once.
    TVerdict verdict = Run(*replay);
    job.Done(std::move(verdict), std::move(*replay));
  }
}

// One re-play's runner: its scratch folder, its process and this side of its standard
// streams, and what it said.
struct TReplayChecker::TRunner {
  // The re-play's own folder, given to the runner as TMPDIR and removed by Run.
  std::string Scratch;
  // Where the runner is told to write its proof; read by ReadAnswer.
  std::string ProofFile;
  pid_t Pid = -1;
  // Index 0 is the read end and 1 the write end; the child keeps In[0], Out[1] and Err[1], and
  // this side keeps In[1], Out[0] and Err[0].
  int In[2] = {-1, -1}, Out[2] = {-1, -1}, Err[2] = {-1, -1};
  std::chrono::steady_clock::time_point Deadline;
  // Standard output and standard error, each capped near MaxOutputBytes.
  std::string Said, Complained;
  bool Late = false;
  int Status = 0;

  // Closes whatever is still open on early returns from Start as well as after Exchange.
  ~TRunner() {
    for (int* fd : {&In[0], &In[1], &Out[0], &Out[1], &Err[0], &Err[1]}) CloseQuietly(*fd);
  }
};

// The bytes come from the store, so they are checked again here; claims.Frames also sets the CPU
// limit.
TVerdict TReplayChecker::Run(const std::string& replay) {
  TClaims claims;
  if (auto early = Precheck(replay, &claims)) return *early;

  // The runner's temporary files go into a folder of this re-play's own, removed here
  // however the runner ends: one killed at its limits cleans up nothing itself.
  TRunner runner;
  runner.Scratch = ScratchFolder + "/replay-XXXXXX";
  if (ScratchFolder.empty() || !::mkdtemp(runner.Scratch.data()))
    return Verdict(TVerdict::Unavailable, "no temporary folder");
  // Declared after runner, so it runs before runner's destructor, while runner.Scratch still
  // exists, on every return below.
  struct TRemove {
    const std::string& Folder;
    ~TRemove() {
      std::error_code ignored;
      std::filesystem::remove_all(Folder, ignored);
    }
  } removeScratch{runner.Scratch};
  runner.ProofFile = runner.Scratch + "/proof.replay";

  if (auto failed = Start(runner, claims.Frames)) return *failed;
  Exchange(runner, replay);
  {
    // The pid leaves Running only after Exchange has reaped it, so Stop never signals a reaped
    // pid. A child killed by Stop is answered "stopping" and not read as too slow.
    std::lock_guard<std::mutex> relock(Lock);
    Running.erase(runner.Pid);
    if (Ended) return Verdict(TVerdict::Unavailable, "The server is stopping");
  }
  return ReadAnswer(runner, replay);
}

std::optional<TVerdict> TReplayChecker::Start(TRunner& runner, uint32_t frames) {
  // Everything the child needs is made before it exists: after fork only system calls.
  std::vector<char*> argv = {const_cast<char*>(Settings.Runner.c_str()), const_cast<char*>("--verify"),
                             const_cast<char*>("-"), const_cast<char*>("--proof"), runner.ProofFile.data(),
                             nullptr};
  std::vector<std::string> environment;
  // Any inherited TMPDIR is replaced, so the runner's temporary files land in the scratch folder
  // that Run removes.
  for (char** item = environ; *item; ++item)
    if (!std::string_view(*item).starts_with("TMPDIR=")) environment.emplace_back(*item);
  environment.push_back("TMPDIR=" + runner.Scratch);
  std::vector<char*> envp;
  for (std::string& item : environment) envp.push_back(item.data());
  envp.push_back(nullptr);
  // O_CLOEXEC keeps these ends out of other children; dup2 onto 0, 1 and 2 gives copies without
  // the flag.
  for (int* ends : {runner.In, runner.Out, runner.Err})
    if (::pipe2(ends, O_CLOEXEC) != 0) return Verdict(TVerdict::Unavailable, "no pipe");
  // The sanitizers' shadow memory reserves terabytes of address space, and their checks
  // make every frame several times dearer.
#if defined(__SANITIZE_ADDRESS__)
  const bool limitMemory = false;
  const double slower = 10;
#else
  const bool limitMemory = true;
  const double slower = 1;
#endif
  // With the defaults, 36,000 frames give 3 + 40e-6 × 36,000 = 4.44 s, rounded up to 5; under the
  // address sanitizer they give 44.4 s, rounded up to 45.
  const double cpuSeconds = slower * (Settings.CpuSeconds + Settings.CpuMicrosecondsPerFrame * 1e-6 * double(frames));
  const rlim_t cpuLimit = rlim_t(std::ceil(cpuSeconds));
  // At the soft limit the kernel sends SIGXCPU, and a second later at the hard limit SIGKILL;
  // ReadAnswer reads both as too slow.
  const rlimit cpu{cpuLimit, cpuLimit + 1};
  const rlimit memory{Settings.MemoryBytes, Settings.MemoryBytes};
  const rlimit none{0, 0};
  // Behind pages and results on a busy machine a re-play may wait for a core a while.
  runner.Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30 + 3 * cpuLimit);
  const int in = runner.In[0], out = runner.Out[1], err = runner.Err[1];
  // Holding Lock over fork pairs with Stop: either Stop sees the pid in Running or this sees
  // Ended.
  std::unique_lock<std::mutex> hold(Lock);
  if (Ended) return Verdict(TVerdict::Unavailable, "The server is stopping");
  const pid_t pid = ::fork();
  // PR_SET_PDEATHSIG has the kernel kill the child when the thread that forked it ends.
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (limitMemory) ::setrlimit(RLIMIT_AS, &memory);
    ::setrlimit(RLIMIT_CORE, &none);
    // Pages and results come first whenever both want a core.
    ::setpriority(PRIO_PROCESS, 0, 10);
    // 126 (no redirect) and 127 (no exec) are not statuses ReadVerdict knows, so they come out
    // Unavailable.
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // errno is saved before unlocking and closing can change it.
  const int forkError = errno;
  if (pid > 0) Running.insert(pid);
  hold.unlock();
  // The child's ends must be closed here, or reading Out and Err would never see end of file after
  // the child exits.
  CloseQuietly(runner.In[0]), CloseQuietly(runner.Out[1]), CloseQuietly(runner.Err[1]);
  if (pid < 0)
    return Verdict(TVerdict::Unavailable, std::string("cannot start the replay checker: ") + std::strerror(forkError));
  runner.Pid = pid;
  return std::nullopt;
}

void TReplayChecker::Exchange(TRunner& runner, const std::string& replay) {
  // The replay goes in while the answer comes out, until the runner has closed both
  // outputs or its time is up.
  int& in = runner.In[1];
  ::fcntl(in, F_SETFL, O_NONBLOCK);
  size_t written = 0;
  // Runs until both outputs close; standard input may still be open when a runner exits without
  // reading everything.
  while (runner.Out[0] >= 0 || runner.Err[0] >= 0) {
    // Polling waits at most one second, so the deadline is checked again at least once a second.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(runner.Deadline -
                                                                            std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      runner.Late = true;
      break;
    }
    // Closed ends are -1, which poll skips and reports with no events.
    pollfd fds[3] = {{in, POLLOUT, 0}, {runner.Out[0], POLLIN, 0}, {runner.Err[0], POLLIN, 0}};
    // EINTR simply goes round again; any other poll failure leaves the loop and goes on to wait
    // for the child.
    if (::poll(fds, 3, int(std::min<long long>(left, 1000))) < 0 && errno != EINTR) break;
    if (in >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(in, replay.data() + written, replay.size() - written);
      if (n > 0) written += size_t(n);
      // Closing standard input once every byte is written gives the runner end of file; a write
      // error other than EAGAIN also closes it.
      if ((n < 0 && errno != EAGAIN) || written == replay.size()) CloseQuietly(in);
    }
    int* reading[2] = {&runner.Out[0], &runner.Err[0]};
    std::string* into[2] = {&runner.Said, &runner.Complained};
    for (int i = 0; i < 2; ++i) {
      if (*reading[i] < 0 || !(fds[i + 1].revents & (POLLIN | POLLERR | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = ::read(*reading[i], buffer, sizeof buffer);
      // Output past the cap is read and thrown away, so the child never blocks on a full pipe; the
      // cap is checked before appending, so up to 4095 more bytes can land.
      if (n > 0 && into[i]->size() < MaxOutputBytes) into[i]->append(buffer, size_t(n));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) CloseQuietly(*reading[i]);
    }
  }
  if (runner.Late) ::kill(runner.Pid, SIGKILL);
  CloseQuietly(in);
  CloseQuietly(runner.Out[0]);
  CloseQuietly(runner.Err[0]);
  // Reaps the child, retrying when a signal interrupts the wait.
  while (::waitpid(runner.Pid, &runner.Status, 0) < 0 && errno == EINTR) {
  }
}

TVerdict TReplayChecker::ReadAnswer(const TRunner& runner, const std::string& replay) {
  // Late means Exchange killed the runner at its wall-clock deadline.
  if (runner.Late) return Verdict(TVerdict::Refused, "The replay took longer to re-play than any game the game records");
  if (WIFSIGNALED(runner.Status)) {
    const int signal = WTERMSIG(runner.Status);
    if (signal == SIGXCPU || signal == SIGKILL)
      return Verdict(TVerdict::Refused, "The replay took more time to re-play than any game the game records");
    std::cerr << "sprayrush-scores: the replay checker ended by signal " << signal << std::endl;
    return Verdict(TVerdict::Unavailable, "The replay checker failed");
  }
  // A normal exit goes by its status and output.
  TVerdict verdict = ReadVerdict(WEXITSTATUS(runner.Status), runner.Said, runner.Complained);
  if (verdict.Kind == TVerdict::Unavailable) std::cerr << "sprayrush-scores: " << verdict.Reason << std::endl;
  if (verdict.Kind == TVerdict::Proven) {
    // The runner writes the proof only once it has re-played it to the same race.
    std::ifstream in(runner.ProofFile, std::ios::binary);
    // A proof that cannot be read, is empty or exceeds MaxReplayBytes is replaced by the uploaded
    // replay, and the runner's first complaint is logged.
    std::vector<uint8_t> bytes = ReadReplayBytes(in);
    if (in.bad() || bytes.empty() || bytes.size() > MaxReplayBytes) {
      if (!runner.Complained.empty()) std::cerr << "sprayrush-scores: " << FirstLine(runner.Complained) << std::endl;
      verdict.Proof = replay;
    } else {
      verdict.Proof.assign(bytes.begin(), bytes.end());
    }
  }
  return verdict;
}

}  // namespace Scores
