// The score server over HTTPS with a certificate of an authority made for the test, and
// the game's client, which sends to it only when it can check that certificate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "game/online/SubmitResult.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayStore.h"
#include "http/HttpClient.h"
#include "tests/server/Certificates.h"
#include "tests/server/RawHttp.h"
#include "tests/server/SentGame.h"
#include "tests/server/ServerProcess.h"

namespace {

using namespace ServerTest;

// Dir is declared before Server, so the scratch folder exists when the server is started with a
// database inside it, and it outlives the server on destruction. The server gets the test's
// certificate and key through the --tls-cert and --tls-key options.
struct TTlsServer {
  TTempDir Dir;
  TServer Server;
  explicit TTlsServer(const TCertificates& certificates)
      : Server((Dir.Path / "scores.db").string(), true, {},
               {"--tls-cert", certificates.Certificate, "--tls-key", certificates.Key}) {}
  std::string Origin(const std::string& host = "127.0.0.1") const {
    return "https://" + host + ":" + std::to_string(Server.Port);
  }
};

// The test's authority trusted while it lives.
struct TTrusting {
  // Scoped trust: the destructor calls TrustAuthorityFile again with an empty name. A TTrusting
  // made inside a loop therefore sets the trust for that one case only.
  explicit TTrusting(const std::string& authority) { TrustAuthorityFile(authority); }
  ~TTrusting() { TrustAuthorityFile({}); }
};

// The whole path over HTTPS: the result is sent in a submit URL, then its replay is posted raw.
// The server's answer must report "proven":true, and the table page must then show the sent score
// in exactly one score cell.
TEST(Tls, TheGameSendsAResultAndItsReplayAndReadsTheTable) {
  const TCertificates certificates;
  const TTlsServer tls(certificates);
  const TTrusting trusting(certificates.Authority);
  THttpClient client;
  client.TimeoutMs = 0;  // the re-play takes what it takes on this machine
  const std::string address = ScoreServerAddressFrom(tls.Origin());
  SubmitResult(client, SubmitUrl(address, EncodeBits(ToBitString(ResultRecord(SentName, SentScore, SentAdd)))));
  const std::string proof = client.Post(ReplayUploadUrl(address), SentGame(), "application/octet-stream");
  EXPECT_NE(proof.find("\"proven\":true"), std::string::npos) << proof;
  const std::string page = client.Get(HighScorePageUrl(address, "en"));
  EXPECT_EQ(Count(page, "<td class=\"score\">835"), 1u) << page;
}

// Neither case must reach the server: the page request fails before any HTTP status, and the
// replay stays queued.
TEST(Tls, ACertificateTheGameCannotCheckSendsNothingAndTheReplayWaits) {
  const TCertificates certificates;
  const TTlsServer tls(certificates);
  TTempDir folder;
  const auto before = std::filesystem::current_path();
  // The working directory moves into the scratch folder for the loop and is restored before the
  // final check. UnsentReplays is counted there after each case.
  std::filesystem::current_path(folder.Path);
  TReplay replay;
  // A replay marked as sent, started a minute ago, with an empty finished stream.
  replay.StartedAt = int64_t(std::time(nullptr)) - 60;
  replay.Result.Sent = true;
  replay.Stream = TReplayStreamWriter().Finish();
  const struct {
    const char* Case;
    std::string Authority, Host;
  } Cases[] = {
      {"an authority the system does not know", "", "127.0.0.1"},
      {"a certificate for another name", certificates.Authority, "localhost"},
  };
  // Replays pile up across the cases, so the expected count rises: 1 after the first case and 2
  // after the second.
  size_t waiting = 0;
  for (const auto& c : Cases) {
    const TTrusting trusting(c.Authority);
    THttpClient client;
    const std::string address = ScoreServerAddressFrom(tls.Origin(c.Host));
    try {
      client.Get(HighScorePageUrl(address, "en"));
      ADD_FAILURE() << c.Case << ": answered";
    } catch (const EHttpError& e) {
      // Status 0 means the request failed before any HTTP answer arrived, so the handshake itself
      // was refused.
      EXPECT_EQ(e.Status(), 0) << c.Case << ": " << e.what();
    }
    // Wait lets the client finish what SendReplays started before the queue is counted.
    SendReplays(client, address, EncodeReplay(replay), replay.StartedAt, [] {});
    client.Wait();
    EXPECT_EQ(UnsentReplays().size(), ++waiting) << c.Case;
  }
  std::filesystem::current_path(before);
  // The server saw handshakes and nothing else.
  const TTrusting trusting(certificates.Authority);
  THttpClient client;
  const std::string json = client.Get(tls.Origin() + PageTarget + "&format=json");
  EXPECT_EQ(json.find("\"score\""), std::string::npos) << json;
}

// Each case starts the server as a child with standard error joined to its output. The child must
// exit with code 1, print the expected message and never print "listening". The last three cases
// swap files: the key given as the certificate, the certificate given as the key, and a key from
// another pair.
TEST(Tls, TheServerStartsOnlyWithACertificateAndItsKey) {
  const TCertificates certificates;
  TTempDir dir;
  const std::string missing = (dir.Path / "missing.key").string();
  const struct {
    std::vector<std::string> Options;
    std::string Said;
  } Cases[] = {
      {{"--tls-cert", certificates.Certificate}, "both --tls-cert and --tls-key"},
      {{"--tls-key", certificates.Key}, "both --tls-cert and --tls-key"},
      {{"--tls-cert", certificates.Certificate, "--tls-key", missing}, missing + " cannot be read"},
      {{"--tls-cert", certificates.Key, "--tls-key", certificates.Key}, "holds no PEM CERTIFICATE"},
      {{"--tls-cert", certificates.Certificate, "--tls-key", certificates.Certificate}, "holds no PEM PRIVATE KEY"},
      {{"--tls-cert", certificates.Certificate, "--tls-key", certificates.OtherKey}, "do not match"},
  };
  for (const auto& c : Cases) {
    TChild server(TServer::Command((dir.Path / "scores.db").string(), {}, c.Options), TChild::ErrorsWithOutput);
    const std::string said = server.ReadAll(30000);
    EXPECT_EQ(server.Wait(30000), 1) << said;
    EXPECT_NE(said.find(c.Said), std::string::npos) << said;
    EXPECT_EQ(said.find("listening"), std::string::npos) << said;
  }
}

}  // namespace
