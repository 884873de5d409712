// The score server program on loopback, fed by the game's own sending code.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "game/online/ResultSender.h"
#include "game/online/SubmitResult.h"
#include "game/persist/TextLines.h"
#include "http/HttpClient.h"
#include "server/ScoreRecord.h"
#include "server/ScoreStore.h"
#include "tests/server/Json.h"
#include "tests/server/RawHttp.h"
#include "tests/server/ServerProcess.h"

namespace {

using namespace ServerTest;

// Builds the submit URL the game itself would build for this server. The result record becomes a
// bit string and is encoded exactly as the game sends it.
std::string SubmitUrlFor(const TServer& server, const std::string& name, int32_t score, const std::string& add) {
  return SubmitUrl(server.Address(), EncodeBits(ToBitString(ResultRecord(name, score, add))));
}

// Turns a GET into its status. A returned body counts as 200, and a thrown EHttpError gives the
// status it carries. Any other exception, such as a refused connection, leaves the test.
long StatusOf(THttpClient& client, const std::string& url) {
  try {
    client.Get(url);
    return 200;
  } catch (const EHttpError& e) {
    return e.Status();
  }
}

TEST(ScoreServer, TheGameSendsAndThePageShowsItAcrossARestart) {
  TTempDir dir;
  const auto db = dir.Path / "scores.db";
  THttpClient client;
  {
    // This server's database file outlives it. The server started again on the same path below
    // must show what this one stored.
    TServer server(db);
    TResultSender sender;
    // The first result goes through the game's background sender, and Wait blocks until it has
    // finished, so the page read below already holds it. The second goes through the blocking
    // SubmitResult, so both ways of sending are used against the same server.
    sender.Start(client, SubmitUrlFor(server, "\xC8\xE2\xE0\xED|<1>", 1234, "_______"));
    sender.Wait();
    SubmitResult(client, SubmitUrlFor(server, "Ann", 77, ""));
    const std::string page = client.Get(server.PageUrl());
    // The name's bytes as the page holds them: re-encoded for the UTF-8 page, with the angle
    // brackets HTML-escaped.
    EXPECT_NE(page.find("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD|&lt;1&gt;"), std::string::npos) << page;
    EXPECT_NE(page.find(">1234<"), std::string::npos);
    EXPECT_NE(page.find(">77<"), std::string::npos);
    // A zero exit status on SIGTERM means a clean stop. The restarted server is stopped with
    // SIGINT, so both signals are covered.
    EXPECT_EQ(server.Child.Stop(SIGTERM), 0);
  }
  TServer again(db);
  const std::string page = client.Get(again.PageUrl());
  EXPECT_NE(page.find("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD|&lt;1&gt;"), std::string::npos);
  // The order survives the restart as well: the 1234 row comes before the 77 row.
  EXPECT_LT(page.find(">1234<"), page.find(">77<"));
  EXPECT_EQ(again.Child.Stop(SIGINT), 0);
}

TEST(ScoreServer, RefusesMalformedAndOversizedRequestsAndStoresNothing) {
  TTempDir dir;
  TServer server(dir.Path / "scores.db");
  THttpClient client;
  const std::string base = "http://" + server.Address() + "/cgi/version.pl?";
  // A code this short is no whole record, so the server answers 400 and stores nothing.
  EXPECT_EQ(StatusOf(client, base + "hs&prg=Sprayrush&inf=IIIIIIII"), 400);
  EXPECT_EQ(StatusOf(client, base + "hs&prg=Sprayrush&inf=" + std::string(5000, 'A')), 400);
  // Five thousand characters still reach the server as a request and are refused as a bad code.
  // Twenty thousand make the target too long, so the answer is 414.
  EXPECT_EQ(StatusOf(client, base + "hs&prg=Sprayrush&inf=" + std::string(20000, 'A')), 414);
  EXPECT_EQ(StatusOf(client, "http://" + server.Address() + "/elsewhere"), 404);

  // Our requests carry no body; a large one is refused before it is read.
  EXPECT_EQ(Exchange(server.Port, "GET /cgi/version.pl?prg=Sprayrush&show&type=0 HTTP/1.1\r\nHost: x\r\n"
                                  "Connection: close\r\nContent-Length: 100000\r\n\r\n")
                .Status,
            413);

  // The empty-table text on the page shows that none of the refused requests stored anything.
  EXPECT_NE(client.Get(server.PageUrl()).find("Результатов пока нет"), std::string::npos);
  EXPECT_EQ(server.Child.Stop(SIGTERM), 0);
}

TEST(ScoreServer, HoldsABurstFromManyClients) {
  TTempDir dir;
  const auto db = dir.Path / "scores.db";
  // Thirty threads send ten submissions each, 300 in all. Every submission has its own name and
  // score, so none can merge with another.
  constexpr int Clients = 30, Each = 10;
  std::atomic<int> stored{0};
  {
    TServer server(db);
    std::vector<std::thread> clients;
    for (int c = 0; c < Clients; ++c) {
      clients.emplace_back([&, c] {
        // A connection of its own for every request, as the game makes.
        for (int i = 0; i < Each; ++i) {
          const auto answer = Fetch(server.Port, SubmitTarget("c" + std::to_string(c), c * 100 + i, std::to_string(i)),
                                    Loopback(3, c + 1));
          // Only 200 answers are counted. Any other status is reported with its body and fails the
          // test.
          if (answer.Status == 200) ++stored;
          else ADD_FAILURE() << answer.Status << " " << answer.Body;
        }
      });
    }
    for (auto& t : clients) t.join();
    // The server is stopped before the database is opened directly, so the direct read sees
    // everything the server wrote.
    EXPECT_EQ(server.Child.Stop(SIGTERM), 0);
  }
  EXPECT_EQ(stored, Clients * Each);
  // The view asks for far more rows than were sent, so a count of exactly 300 shows that every
  // submission reached the database once.
  EXPECT_EQ(Scores::OpenSqliteStore(db.string())->Best({0, 1000}).size(), size_t(Clients * Each));
}

TEST(ScoreServer, OnlyAGetStoresAndPipelinedRequestsAreAnsweredInOrder) {
  TTempDir dir;
  TServer server(dir.Path / "scores.db");
  const std::string submit = SubmitTarget("Ab", 1, "x");
  // Every method but GET on the submit target gets 405 with an Allow header naming GET. The page
  // check at the end shows that the name Ab was never stored.
  for (const std::string method : {"HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
    const auto answer = Exchange(server.Port, Request(method, submit));
    EXPECT_EQ(answer.Status, 405) << method;
    EXPECT_NE(answer.Head.find("\r\nAllow: GET"), std::string::npos) << method << answer.Head;
  }
  // HEAD is allowed on the page: status 200 with an empty body.
  const auto head = Exchange(server.Port, Request("HEAD", PageTarget));
  EXPECT_EQ(head.Status, 200);
  EXPECT_EQ(head.Body, "");

  // Eight requests in one write, submissions and pages in turn: eight answers in order.
  std::string pipelined;
  // Odd i are submissions named p1, p3, p5 and p7, each scoring i. Even i are page requests. Only
  // the eighth asks to close, so the server keeps the connection open through the first seven.
  for (int i = 1; i <= 8; ++i)
    pipelined += "GET " + (i % 2 ? SubmitTarget("p" + std::to_string(i), i, "") : PageTarget) +
                 " HTTP/1.1\r\nHost: x\r\n" + (i == 8 ? "Connection: close\r\n" : "") + "\r\n";
  const int fd = ConnectFrom("127.0.0.1", server.Port);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendText(fd, pipelined));
  // Reads until the server closes after its eighth answer or 30 seconds pass.
  std::string stream = ReceiveAll(fd, 30000);
  ::close(fd);
  for (int i = 1; i <= 8; ++i) {
    // ParseResponse takes the first answer off the stream, but its Body holds everything after
    // that head. The Content-Length therefore splits this answer's body from the answers that
    // follow it.
    const auto answer = ParseResponse(stream);
    ASSERT_EQ(answer.Status, 200) << i << ": " << stream.substr(0, 200);
    // 16 is the length of "Content-Length: ", so the number starts right after it.
    const size_t length = std::stoul(answer.Head.substr(answer.Head.find("Content-Length: ") + 16));
    const std::string body = answer.Body.substr(0, length);
    if (i % 2) {
      EXPECT_EQ(body, "OK\n") << i;
    } else {
      // Each page shows the submissions before it and none after.
      EXPECT_NE(body.find(">p" + std::to_string(i - 1) + "<"), std::string::npos) << i;
      // For example, the page at i=4 must show p3 but not p5, which was sent after that page was
      // requested.
      EXPECT_EQ(body.find(">p" + std::to_string(i + 1) + "<"), std::string::npos) << i;
    }
    // The rest of the stream becomes the input for the next answer.
    stream = answer.Body.substr(length);
  }
  // No bytes may be left after the eighth answer.
  EXPECT_EQ(stream, "");
  const auto page = Fetch(server.Port, PageTarget);
  EXPECT_EQ(page.Body.find(">Ab<"), std::string::npos);
  EXPECT_NE(page.Body.find(">p7<"), std::string::npos);
  EXPECT_EQ(server.Child.Stop(SIGTERM), 0);
}

TEST(ScoreServer, TheLongestFreeTextTheGameSendsIsKeptClipped) {
  TTempDir dir;
  TServer server(dir.Path / "scores.db");
  THttpClient client;
  // A free text exactly MaxLineBytes long: "Long" followed by dashes.
  const std::string text = "Long" + std::string(MaxLineBytes - 4, '-');
  SubmitResult(client, SubmitUrlFor(server, "Ab", 10, text));
  const auto page = Fetch(server.Port, PageTarget);
  // Only the first StoredAddInfoBytes bytes appear in the add cell, with nothing after them.
  EXPECT_NE(page.Body.find("<td class=\"add\">" + text.substr(0, Scores::StoredAddInfoBytes) + "</td>"),
            std::string::npos)
      << page.Body;
  EXPECT_EQ(server.Child.Stop(SIGTERM), 0);
}

TEST(ScoreServer, PagesAndTheirJsonFormComeFromTheDatabase) {
  TTempDir dir;
  const auto db = dir.Path / "scores.db";
  {
    std::vector<Scores::TScoreEntry> entries;
    // 150 rows named n1 to n150, each scoring its own number.
    for (int score = 1; score <= 150; ++score) entries.push_back({"n" + std::to_string(score), score, "", 0});
    // The store is filled in its own scope and released before the server opens the same file.
    Scores::OpenSqliteStore(db.string())->Add(entries);
  }
  TServer server(db);
  const auto second = Fetch(server.Port, PageTarget + "&page=2");
  EXPECT_EQ(second.Status, 200);
  // Page 2 starts at place 101. With scores falling from 150, place 101 holds score 50, the row
  // named n50.
  EXPECT_NE(second.Body.find("<td class=\"place\">101</td><td class=\"name\">n50</td>"), std::string::npos);
  const auto json = Fetch(server.Port, PageTarget + "&format=json&page=2");
  EXPECT_EQ(json.Status, 200);
  EXPECT_NE(json.Head.find("Content-Type: application/json"), std::string::npos);
  EXPECT_EQ(JsonFault(json.Body), "") << json.Body;
  // Place 150, the last row of page 2, is n1 with score 1.
  EXPECT_NE(json.Body.find("{\"place\":150,\"name\":\"n1\",\"score\":1,"), std::string::npos) << json.Body;
  // Two pages of a hundred rows hold all 150, so page 3 does not exist.
  EXPECT_EQ(Fetch(server.Port, PageTarget + "&page=3").Status, 404);
  // The browser's languages choose the page's.
  const auto english = Exchange(server.Port, "GET " + PageTarget + " HTTP/1.1\r\nHost: localhost\r\n"
                                             "Accept-Language: de-DE,de;q=0.9,en;q=0.8\r\nConnection: close\r\n\r\n");
  // German is not offered, so the English page wins over the Russian default.
  EXPECT_NE(english.Body.find("<h2>WORLD HIGH SCORES</h2>"), std::string::npos) << english.Body.substr(0, 200);
  // A request without Accept-Language gets the Russian page.
  EXPECT_NE(Fetch(server.Port, PageTarget).Body.find("<h2>Таблица рекордов</h2>"), std::string::npos);
  EXPECT_EQ(server.Child.Stop(SIGTERM), 0);
}

// A page anywhere can make its visitors' browsers send a result (an image is enough): the
// browser then says where the request comes from, and only this server's own origin, or
// a person typing the address, is heard. The game says nothing and is heard.
TEST(ScoreServer, ResultsFromAnotherSitesPagesAreNotStored) {
  TTempDir dir;
  TServer server(dir.Path / "scores.db");
  TServer proxied((dir.Path / "proxied.db").string(), true, {}, {"--trusted-proxy", "127.0.0.1"});
  const std::string host = "127.0.0.1:" + std::to_string(server.Port);
  // The headers a balancer that speaks TLS adds: the scheme and the outside host.
  const std::string behind = "X-Forwarded-Proto: https\r\nX-Forwarded-Host: scores.example\r\n";
  const struct {
    const char* Name;
    const TServer& To;
    std::string Host, Headers;
    int Status;
    // The source address of the request. The forged case alone sends from another loopback
    // address, one the proxied server does not trust.
    const char* From = "127.0.0.1";
  } cases[] = {
      {"game", server, host, "", 200},
      {"typed", server, host, "Sec-Fetch-Site: none\r\n", 200},
      {"page", server, host, "Sec-Fetch-Site: same-origin\r\nOrigin: http://" + host + "\r\n", 200},
      // Scheme and host in any case, the scheme's own port spelled out or not.
      {"spelt", server, "Localhost", "Origin: HTTP://localhost:80\r\n", 200},
      {"image", server, host, "Sec-Fetch-Site: cross-site\r\n", 403},
      {"sibling", server, host, "Sec-Fetch-Site: same-site\r\n", 403},
      {"foreign", server, host, "Origin: http://evil.example\r\n", 403},
      {"otherport", server, host, "Origin: http://127.0.0.1:1\r\n", 403},
      {"sandboxed", server, host, "Origin: null\r\n", 403},
      {"twice", server, host, "Origin: http://" + host + "\r\nOrigin: http://evil.example\r\n", 403},
      // Behind a balancer that speaks TLS to browsers, its word on the scheme and host counts;
      // anyone else's does not.
      {"balanced", proxied, "10.0.0.5:8080", behind + "Origin: https://scores.example\r\n", 200},
      {"plain", proxied, "10.0.0.5:8080", behind + "Origin: http://scores.example\r\n", 403},
      {"forged", proxied, "10.0.0.5:8080", behind + "Origin: https://scores.example\r\n", 403, "127.0.0.2"},
  };
  for (const auto& c : cases) {
    // Each case submits its own name, so the page shows whether that case was stored.
    const TResponse answer = Exchange(c.To.Port, "GET " + SubmitTarget(c.Name, 100, "_") + " HTTP/1.1\r\nHost: " +
                                                     c.Host + "\r\nConnection: close\r\n" + c.Headers + "\r\n",
                                      c.From);
    EXPECT_EQ(answer.Status, c.Status) << c.Name << ": " << answer.Body;
    const std::string page = Fetch(c.To.Port, PageTarget).Body;
    // The name is on the page exactly when the answer was 200.
    EXPECT_EQ(page.find(">" + std::string(c.Name) + "<") != std::string::npos, c.Status == 200) << c.Name;
  }
  EXPECT_EQ(server.Child.Stop(SIGTERM), 0);
  EXPECT_EQ(proxied.Child.Stop(SIGTERM), 0);
}

// Whatever keeps it from serving properly ends it at start with a message and status 1,
// before it says it listens.
TEST(ScoreServer, RefusesToStartHalfWorking) {
  TTempDir dir;
  TServer first(dir.Path / "first.db");
  const std::string taken = std::to_string(first.Port);

  // A database the server's user cannot write; one a newer server has made. That user
  // runs a copy of the server from the test's folder, since the build may lie where only
  // its owner can enter (root's home, a private temporary folder).
  TUnprivileged user;
  // Hands the test folder to the unprivileged user, so that user can run the copied server from
  // inside it.
  user.Give(dir.Path);
  const auto copied = dir.Path / "sprayrush-scores";
  std::filesystem::copy_file(ServerProgram(), copied);
  const auto readOnly = dir.Path / "read-only.db";
  // Opening the store creates the database file. Its permissions are then cut to read for
  // everyone.
  Scores::OpenSqliteStore(readOnly.string());
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
  const auto newer = dir.Path / "newer.db";
  {
    Scores::OpenSqliteStore(newer.string());
    sqlite3* db = nullptr;
    sqlite3_open(newer.c_str(), &db);
    // Raises the schema version through SQLite directly. The server's start-up check reports such
    // a database as made by a newer server.
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  // A fresh database path for the cases that must fail on some other option.
  const auto db = (dir.Path / "a.db").string();
  const struct {
    std::vector<std::string> Args;
    std::string Says;
  } Cases[] = {
      {{"--port", "x"}, "bad option --port"},
      {{"--port", "70000"}, "bad option --port"},
      {{"--port"}, "needs a value"},
      {{"--colour", "blue"}, "bad option --colour"},
      {{"--trusted-proxy", "proxy"}, "bad option --trusted-proxy"},
      {{"--port", taken, "--db", db}, "in use"},
      {{"--bind", "256.1.1.1", "--port", "0", "--db", db}, "cannot listen on 256.1.1.1"},
      {{"--db", (dir.Path / "no" / "such" / "folder" / "scores.db").string(), "--port", "0"}, "cannot be opened"},
      {user.Command({copied.string(), "--db", readOnly.string(), "--port", "0", "--replay-runner", "/bin/true"}),
       "cannot be written"},
      {{"--db", newer.string(), "--port", "0"}, "newer server"},
      {{"--db", "postgresql://nobody@127.0.0.1:1/none", "--port", "0"}, "cannot be reached"},
      {{"--replay-runner", (dir.Path / "no-runner").string(), "--db", db, "--port", "0"}, "replay runner"},
      {{"--replay-workers", "0"}, "bad option --replay-workers"},
      {{"--web", (dir.Path / "no-page").string(), "--db", db, "--port", "0"}, "has no index.html"},
  };
  for (const auto& c : Cases) {
    std::vector<std::string> args = c.Args;
    // Cases that begin with an option get the server program put in front. The user.Command case
    // already holds its whole command line.
    if (args[0].rfind("-", 0) == 0) args.insert(args.begin(), ServerProgram());
    TChild child(args, TChild::ErrorsWithOutput);
    const std::string said = child.ReadAll(30000);
    // Every case must end with status 1, and its message must contain the expected words.
    EXPECT_EQ(child.Wait(30000), 1) << said;
    EXPECT_NE(said.find(c.Says), std::string::npos) << said;
    // Failing before "listening" means that no client ever sees a half-started server.
    EXPECT_EQ(said.find("listening"), std::string::npos) << said;
  }
  // The first server still has its port and answers.
  EXPECT_EQ(Fetch(first.Port, PageTarget).Status, 200);
  EXPECT_EQ(first.Child.Stop(SIGTERM), 0);
}

}  // namespace
