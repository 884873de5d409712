/*
 * Builds results for the online score table and uploads game replays. ResultRecord's text becomes
 * bits through ToBitString and letters through EncodeBits, and SubmitUrl puts that code in the
 * query that SubmitResult fetches. The server address is a mutex-guarded override, or else the
 * first line of a data file checked by ScoreServerAddressFrom. SendReplays chains uploads through
 * a shared TReplayBatch: each answer's callback drops, keeps or retries a replay and starts the
 * next request, and Ended runs at the end.
 */
#include "game/online/SubmitResult.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>

#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayStore.h"
#include "http/HttpClient.h"
#include "media/Platform/Paths.h"

namespace {

// The score server tells our results from those of other games by this letter.
constexpr char ResultKey = 'S';

// Each byte value's eight bits as text, built once on first use: 5 gives 00000101.
const std::array<std::string, 256>& BitPatterns() {
  static const std::array<std::string, 256> Table = [] {
    std::array<std::string, 256> table;
    for (int value = 0; value < 256; ++value)
      for (int bit = 7; bit >= 0; --bit) table[value] += (value >> bit) & 1 ? '1' : '0';
    return table;
  }();
  return Table;
}

bool IsHostChar(char c) { return std::isalnum(uint8_t(c)) || c == '-' || c == '.'; }

bool IsIpv6Char(char c) { return std::isxdigit(uint8_t(c)) || c == ':' || c == '.'; }

bool ValidPort(std::string_view port) {
  // An empty port, a leading zero or more than five digits fails, so 0 and 080 are rejected and
  // stoi never sees more than 99999. 65535 passes and 65536 does not.
  if (port.empty() || port.size() > 5 || port[0] == '0') return false;
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::stoi(std::string(port)) <= 65535;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
}

// The scheme and host of the server at the address.
std::string OriginOf(const std::string& address) {
  return address.starts_with("https://") || address.starts_with("http://") ? address : "http://" + address;
}

bool ValidAddress(std::string_view text) {
  std::string_view host = text, port;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    // A close position of at least 3 needs two characters between the brackets, as in [::].
    if (close == std::string_view::npos || close < 3) return false;
    host = text.substr(1, close - 1);
    if (!std::all_of(host.begin(), host.end(), IsIpv6Char) ||
        host.find(':') == std::string_view::npos)
      return false;
    const std::string_view rest = text.substr(close + 1);
    if (rest.empty()) return true;
    // After the bracket there may be nothing, or only a colon and a port.
    return rest.front() == ':' && ValidPort(rest.substr(1));
  }
  // The first colon splits host from port, so an unbracketed IPv6 address fails, because its port
  // part holds colons.
  if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (!ValidPort(port)) return false;
  }
  // A host must be 1 to 253 characters of letters, digits, hyphens and dots, not starting with a
  // dot or a hyphen.
  return !host.empty() && host.size() <= 253 && host.front() != '.' && host.front() != '-' &&
         std::all_of(host.begin(), host.end(), IsHostChar);
}

}  // namespace

std::string ResultRecord(const std::string& playerName, int32_t score, const std::string& addInfo) {
  std::string record = "type=0|name=" + playerName + "|score=" + std::to_string(score) + "|key=" +
                       ResultKey + "|p=|add=" + addInfo + "|z=";
  while (record.size() % 5 != 0) record += '0';
  return record;
}

std::string ToBitString(std::string_view text) {
  const auto& patterns = BitPatterns();
  std::string bits;
  bits.reserve(text.size() * 8);
  for (char c : text) bits += patterns[uint8_t(c)];
  return bits;
}

std::string EncodeBits(std::string_view bits) {
  // 12 bits get 3 zeros in front to make 15 bits, three letters; 10 bits get none.
  std::string padded((5 - bits.size() % 5) % 5, '0');
  padded += bits;
  std::string code;
  code.reserve(padded.size() / 5);
  for (size_t i = 0; i < padded.size(); i += 5) {
    int value = 0;
    for (size_t k = 0; k < 5; ++k) value = value * 2 + (padded[i + k] != '0');
    code += SubmitAlphabet[value];
  }
  return code;
}

std::string ScoreServerAddressFrom(std::string_view line) {
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  std::string scheme;
  for (const std::string_view known : {"http://", "https://"})
    if (scheme.empty() && StartsWithNoCase(line, known)) {
      scheme = known;
      line.remove_prefix(known.size());
    }
  // What a browser's address bar gives when copied.
  if (line.ends_with('/')) line.remove_suffix(1);
  if (line.empty() || !ValidAddress(line)) return std::string(DefaultScoreServer);
  // Plain HTTP is what an address alone means.
  return (scheme == "https://" ? scheme : "") + std::string(line);
}

namespace {

// Guards Override, which SetScoreServerOverride writes and ScoreServerAddress reads, so the two
// can run on different threads.
std::mutex OverrideLock;
std::string Override;

}  // namespace

void SetScoreServerOverride(std::string address) {
  std::lock_guard lock(OverrideLock);
  Override = std::move(address);
}

std::string ScoreServerAddress() {
  {
    std::lock_guard lock(OverrideLock);
    if (!Override.empty()) return Override;
  }
  std::ifstream in(Platform::NativePath("Data\\ScoreServer.txt"), std::ios::binary);
  // An address is short; a stray huge file must not be read whole.
  std::string head(512, '\0');
  in.read(head.data(), std::streamsize(head.size()));
  // gcount is the number of bytes read: 0 for a missing file, which gives a blank line and so the
  // default.
  head.resize(size_t(in.gcount()));
  return ScoreServerAddressFrom(std::string_view(head).substr(0, head.find('\n')));
}

std::string SubmitUrl(const std::string& address, const std::string& code) {
  return OriginOf(address) + "/cgi/version.pl?hs&prg=Sprayrush&inf=" + code;
}

std::string HighScorePageUrl(const std::string& address, std::string_view language) {
  return OriginOf(address) + "/cgi/version.pl?prg=Sprayrush&show&type=0&lang=" + std::string(language);
}

std::string ReplayUploadUrl(const std::string& address) { return OriginOf(address) + "/replays"; }

TReplaySent ReplaySentOf(const THttpEnd& end) {
  // Busy, or not there: the proof comes later. Anything else the server will never take.
  if (!end.Ok && (end.Status == 0 || end.Status == 429 || end.Status >= 500)) return {true, end.RetryAfterSeconds};
  return {};
}

namespace {

// The replays of one sending, each begun when the one before has its answer, since the
// browser cannot wait for one.
struct TReplayBatch {
  // Each pending callback holds the batch through a shared_ptr, so it outlives the call that
  // started it. Now is fixed at the start and serves every age and retry check.
  THttpClient& Client;
  std::string Url;
  int64_t Now = 0;
  std::vector<std::string> Waiting;
  size_t Next = 0;
  std::function<void()> Ended;
};

void Later(const TReplayBatch& batch, const TReplaySent& sent) {
  // A retry time is recorded only when the server named one; Ended runs either way.
  if (sent.RetryAfterSeconds > 0) SetUnsentRetryAfter(batch.Now + sent.RetryAfterSeconds);
  batch.Ended();
}

// The replays waiting from before, oldest first, until the server asks for time.
void SendWaiting(std::shared_ptr<TReplayBatch> batch) {
  // A few each time, so that a long list never keeps the game from closing for long.
  constexpr size_t MostAtOnce = 8;
  // Next also counts dropped files, so at most eight files are looked at per sending.
  while (batch->Next < std::min(batch->Waiting.size(), MostAtOnce)) {
    const std::string path = batch->Waiting[batch->Next++];
    const auto bytes = ReadReplayFile(path);
    int64_t started = 0;
    try {
      if (bytes) started = DecodeReplay(*bytes).StartedAt;
    } catch (const std::exception&) {
      // Damaged: it proves nothing.
    }
    // A missing or damaged file leaves started at 0 and is dropped here, so bytes is present
    // wherever it is used below.
    if (started == 0 || batch->Now - started > UnsentKeepSeconds) {
      DropUnsentReplay(path);
      continue;
    }
    const std::string body(bytes->begin(), bytes->end());
    // Only one request is in flight at a time. The callback drops the file and resumes with the
    // next one, or stops when the server asks for later.
    batch->Client.Begin(batch->Url, &body, "application/octet-stream", [batch, path](const THttpEnd& end) {
      const TReplaySent sent = ReplaySentOf(end);
      if (sent.Later) return Later(*batch, sent);
      DropUnsentReplay(path);
      SendWaiting(batch);
    });
    return;
  }
  batch->Ended();
}

void SendWaitingIfDue(std::shared_ptr<TReplayBatch> batch) {
  if (batch->Now < UnsentRetryAfter()) return batch->Ended();
  batch->Waiting = UnsentReplays();
  SendWaiting(std::move(batch));
}

}  // namespace

void SendReplays(THttpClient& client, const std::string& address, const std::vector<uint8_t>& replay,
                 int64_t startedAt, std::function<void()> ended) {
  auto batch = std::make_shared<TReplayBatch>(
      TReplayBatch{client, ReplayUploadUrl(address), int64_t(std::time(nullptr)), {}, 0, std::move(ended)});
  if (replay.empty()) return SendWaitingIfDue(std::move(batch));
  const std::string body(replay.begin(), replay.end());
  client.Begin(batch->Url, &body, "application/octet-stream", [batch, replay, startedAt](const THttpEnd& end) {
    const TReplaySent sent = ReplaySentOf(end);
    // If the new replay was taken or refused for good, go on to the waiting ones. Otherwise keep
    // it for later and send none of them.
    if (!sent.Later) return SendWaitingIfDue(batch);
    KeepUnsentReplay(replay, startedAt);
    Later(*batch, sent);
  });
}

void SubmitResult(THttpClient& client, const std::string& url) {
  try {
    client.Get(url);
  } catch (...) {
    // Sending is a courtesy: the local table has the result, and there is nobody to tell.
  }
}
