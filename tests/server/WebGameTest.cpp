// The web game's page served at /play/, and the table's links to it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "server/ScoreService.h"
#include "server/WebFiles.h"
#include "tests/server/RawHttp.h"
#include "tests/server/ServerProcess.h"

namespace {

using namespace ServerTest;

// Finds a header by name regardless of case. The head is wrapped in CRLF on both sides so the
// first and last lines also match the "\r\nname: " pattern. The lowercased copy is searched, and
// the value is cut from the original, which works because tolower keeps every offset. For example,
// "HTTP/1.1 200 OK\r\nContent-Type: text/html" yields "text/html". The first match wins. The
// result is "-" when the header is absent, which is why the cases write "-" for "no header".
std::string Header(const TResponse& response, const std::string& name) {
  const std::string head = "\r\n" + response.Head + "\r\n";
  std::string lower = head;
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  std::string key = "\r\n" + name + ": ";
  for (char& c : key) c = char(std::tolower(uint8_t(c)));
  const size_t at = lower.find(key);
  if (at == std::string::npos) return "-";
  const size_t from = at + key.size();
  return head.substr(from, head.find("\r\n", from) - from);
}

// Sends a raw HTTP/1.1 request. Each extra header must end in CRLF, because only the blank line
// that closes the head is appended here.
TResponse Get(int port, const std::string& target, const std::string& headers = {}) {
  return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" + headers + "\r\n");
}

TEST(WebGame, FilesComeWithTheirTypeTheCodingTheBrowserTakesAndATag) {
  // The body the server sends with a 406.
  const std::string refusal(Scores::TWebFiles::NoCodingTaken);
  TTempDir dir;
  const auto web = dir.Path / "web";
  std::filesystem::create_directories(web);
  // The .br and .gz siblings are the stored encoded forms. The wasm program has only a gzip form
  // and the data file has none, which the cases rely on to get the plain file or a 406.
  for (const auto& [name, bytes] : {std::pair{"index.html", "<html>page"}, {"index.html.br", "BR page"},
                                    {"index.html.gz", "GZ page"}, {"sprayrush.wasm", "wasm program"},
                                    {"sprayrush.wasm.gz", "GZ program"}, {"sprayrush.data", "data"},
                                    {"sw.js", "worker"}, {"sprayrush.webmanifest", "{}"}})
    std::ofstream(web / name, std::ios::binary) << bytes;
  TServer server((dir.Path / "scores.db").string(), true, {}, {"--web", web.string()});

  const struct {
    std::string Target, AcceptEncoding;
    int Status;
    std::string Type, Coding, Body;
  } cases[] = {
      {"/play/", "gzip, deflate, br", 200, "text/html; charset=utf-8", "br", "BR page"},
      {"/play/index.html", "gzip", 200, "text/html; charset=utf-8", "gzip", "GZ page"},
      {"/play/index.html", "", 200, "text/html; charset=utf-8", "-", "<html>page"},
      {"/play/index.html", "br;q=0, gzip;q=0.5", 200, "text/html; charset=utf-8", "gzip", "GZ page"},
      {"/play/sprayrush.wasm", "br, gzip", 200, "application/wasm", "gzip", "GZ program"},
      {"/play/sprayrush.data", "br, gzip", 200, "application/octet-stream", "-", "data"},
      // The browser takes a worker and a manifest only as these types.
      {"/play/sw.js", "", 200, "text/javascript; charset=utf-8", "-", "worker"},
      {"/play/sprayrush.webmanifest", "", 200, "application/manifest+json", "-", "{}"},
      // Codings by their weights, named in any case; a weight of 0 refuses; of equal
      // weights br, then gzip, then the file itself.
      {"/play/", "GZIP", 200, "text/html; charset=utf-8", "gzip", "GZ page"},
      {"/play/", "x-gzip", 200, "text/html; charset=utf-8", "gzip", "GZ page"},
      {"/play/", "br;q=0.5, gzip;q=0.8", 200, "text/html; charset=utf-8", "gzip", "GZ page"},
      {"/play/", "gzip;q=0.8, br;q=0.8", 200, "text/html; charset=utf-8", "br", "BR page"},
      {"/play/", "gzip;q=0, deflate", 200, "text/html; charset=utf-8", "-", "<html>page"},
      {"/play/", "gzip; Q=0", 200, "text/html; charset=utf-8", "-", "<html>page"},
      {"/play/", "br;q=1.5, gzip;q=0.1", 200, "text/html; charset=utf-8", "gzip", "GZ page"},
      {"/play/", "*", 200, "text/html; charset=utf-8", "br", "BR page"},
      {"/play/", "*;q=0, gzip", 200, "text/html; charset=utf-8", "gzip", "GZ page"},
      {"/play/", "identity;q=0, br;q=0.1", 200, "text/html; charset=utf-8", "br", "BR page"},
      {"/play/sprayrush.wasm", "br", 200, "application/wasm", "-", "wasm program"},
      // Nothing the browser takes: not even the file itself.
      {"/play/", "identity;q=0", 406, "text/plain; charset=utf-8", "-", refusal},
      {"/play/sprayrush.data", "*;q=0, gzip", 406, "text/plain; charset=utf-8", "-", refusal},
      {"/play/../scores.db", "", 404, "text/plain; charset=utf-8", "-", "No such file of the game\n"},
      {"/play/missing.js", "", 404, "text/plain; charset=utf-8", "-", "No such file of the game\n"},
  };
  // An empty AcceptEncoding sends no Accept-Encoding header at all. This is not the same as
  // sending an empty value.
  for (const auto& c : cases) {
    const std::string accept = c.AcceptEncoding.empty() ? "" : "Accept-Encoding: " + c.AcceptEncoding + "\r\n";
    const TResponse r = Get(server.Port, c.Target, accept);
    EXPECT_EQ(r.Status, c.Status) << c.Target;
    EXPECT_EQ(Header(r, "Content-Type"), c.Type) << c.Target;
    EXPECT_EQ(Header(r, "Content-Encoding"), c.Coding) << c.Target << " " << c.AcceptEncoding;
    EXPECT_EQ(r.Body, c.Body) << c.Target;
    // Every 200 must be revalidated by the browser and cached per coding.
    if (c.Status == 200) {
      EXPECT_EQ(Header(r, "Cache-Control"), "no-cache");
      EXPECT_EQ(Header(r, "Vary"), "Accept-Encoding");
    }
  }
  // The browser keeps a file and asks whether it is still current: each form of it has a
  // tag of its own, so a cache never answers one coding with another's 304.
  std::map<std::string, std::string> tags;
  // Asks for /play/ once per coding and keeps each ETag. Each tag must be in quoted (strong) form,
  // and the three must all differ.
  for (const char* coding : {"br", "gzip", "identity"}) {
    tags[coding] = Header(Get(server.Port, "/play/", std::string("Accept-Encoding: ") + coding + "\r\n"), "ETag");
    ASSERT_EQ(tags[coding].front(), '"') << coding;
  }
  EXPECT_EQ(std::set<std::string>({tags["br"], tags["gzip"], tags["identity"]}).size(), 3u);
  // The tag of the coding asked for gives 304, and another coding's tag gives 200. A "W/" prefix
  // still matches, a quoted comma as in "a,b" does not split the list, and "*" matches anything.
  // "W/ " with a space is not read as a weak tag. Every answer, 304 included, carries the
  // requested coding's tag.
  const struct {
    std::string AcceptEncoding, IfNoneMatch;
    int Status;
  } revalidations[] = {
      {"br", tags["br"], 304},
      {"br", tags["identity"], 200},
      {"gzip", tags["br"], 200},
      {"gzip", "W/" + tags["gzip"], 304},
      {"identity", "\"other\", W/" + tags["identity"], 304},
      {"br", "\"a,b\", " + tags["br"], 304},
      {"br", "*", 304},
      {"br", "\"other\"", 200},
      {"br", "W/ " + tags["br"], 200},
  };
  for (const auto& r : revalidations) {
    const TResponse answer =
        Get(server.Port, "/play/", "Accept-Encoding: " + r.AcceptEncoding + "\r\nIf-None-Match: " + r.IfNoneMatch + "\r\n");
    EXPECT_EQ(answer.Status, r.Status) << r.AcceptEncoding << " " << r.IfNoneMatch;
    EXPECT_EQ(Header(answer, "ETag"), tags[r.AcceptEncoding]) << r.AcceptEncoding << " " << r.IfNoneMatch;
    EXPECT_EQ(Header(answer, "Vary"), "Accept-Encoding");
  }
  // Without the slash the page's relative links would resolve wrongly, so the server redirects.
  const TResponse bare = Get(server.Port, "/play");
  EXPECT_EQ(bare.Status, 301);
  EXPECT_EQ(Header(bare, "Location"), "/play/");

  // The table links to the game; a server without it does not.
  EXPECT_NE(Fetch(server.Port, PageTarget).Body.find("href=\"../play/?lang=ru\""), std::string::npos);
  // Started without --web: the table has no play link and /play/ is 404.
  TServer plain((dir.Path / "other.db").string());
  EXPECT_EQ(Fetch(plain.Port, PageTarget).Body.find("../play/"), std::string::npos);
  EXPECT_EQ(Fetch(plain.Port, "/play/").Status, 404);
}

// Nothing but the page's own files: whatever else lies in the folder or beyond it, and
// however a name is spelt, is 404.
TEST(WebGame, TheFolderServesOnlyThePagesOwnFiles) {
  // The folder holds both allowed files and bait: dot files, a .txt file, a subfolder and a file
  // outside the folder. Links point out of it (leak.js, up) and within it (alias.js).
  TTempDir dir;
  const auto web = dir.Path / "web";
  std::filesystem::create_directories(web / "sub");
  for (const auto& [name, bytes] : {std::pair{"web/index.html", "page"}, {"web/sprayrush.js", "script"},
                                    {"web/a b.js", "spaced"}, {"web/.env.js", "secret"}, {"web/.htpasswd", "secret"},
                                    {"web/notes.txt", "secret"}, {"web/sub/inner.js", "secret"},
                                    {"web/icon.png", "png"}, {"secret.js", "secret"}})
    std::ofstream(dir.Path / name, std::ios::binary) << bytes;
  std::filesystem::create_symlink("../secret.js", web / "leak.js");
  std::filesystem::create_symlink(dir.Path, web / "up");
  std::filesystem::create_symlink("sprayrush.js", web / "alias.js");
  // The folder given through a link of its own is the same folder.
  std::filesystem::create_directory_symlink(web, dir.Path / "page");
  TServer server((dir.Path / "scores.db").string(), true, {}, {"--web", (dir.Path / "page").string()});
  // Names are percent-decoded once, so %20 and %69 reach real files. Once decoded, %2e gives a dot
  // file and %2f gives a subpath, and both are refused. Decoding %252e once leaves the literal
  // name "%2e%2e%2fsecret.js", which does not exist. An encoded NUL or a malformed escape such as
  // %zz is 404.
  const struct {
    const char* Target;
    const char* Body;  // nullptr: 404
  } cases[] = {
      {"/play/sprayrush.js", "script"},
      {"/play/alias.js", "script"},
      {"/play/a%20b.js", "spaced"},
      {"/play/%69ndex.html", "page"},
      {"/play/icon.png", "png"},
      {"/play/leak.js", nullptr},
      {"/play/up/secret.js", nullptr},
      {"/play/.env.js", nullptr},
      {"/play/%2eenv.js", nullptr},
      {"/play/.htpasswd", nullptr},
      {"/play/notes.txt", nullptr},
      {"/play/sub/inner.js", nullptr},
      {"/play/sub%2finner.js", nullptr},
      {"/play/../secret.js", nullptr},
      {"/play/%2e%2e/secret.js", nullptr},
      {"/play/%2e%2e%2fsecret.js", nullptr},
      {"/play/%252e%252e%252fsecret.js", nullptr},
      {"/play/index.html%00", nullptr},
      {"/play/%zzindex.html", nullptr},
  };
  for (const auto& c : cases) {
    const TResponse answer = Get(server.Port, c.Target);
    EXPECT_EQ(answer.Status, c.Body ? 200 : 404) << c.Target;
    if (c.Body) {
      EXPECT_EQ(answer.Body, c.Body) << c.Target;
    }
  }
  EXPECT_EQ(Header(Get(server.Port, "/play/icon.png"), "Content-Type"), "image/png");
  // The server still stops cleanly with exit code 0 after all these requests.
  EXPECT_EQ(server.Child.Stop(SIGTERM), 0);
}

// The game starts in the table's language, whether the link or the browser chose it.
TEST(WebGame, EveryVerifiedResultCanBeWatchedInThePageInTheTablesLanguage) {
  // Entry 7 is proven and entry 8 is not, so only 7 may get a replay link. In the page, the
  // ampersand between the query parts is written as &amp;. A default TPagePlace, as in the last
  // check, gives no play links at all.
  Scores::TScoreEntry proven{"A", 900, "_", 1700000000, "127.0.0.1"};
  proven.Id = 7;
  proven.Proven = true;
  Scores::TScoreEntry plain{"B", 800, "_", 1700000000, "127.0.0.1"};
  plain.Id = 8;
  for (const Scores::TPageWords* words : {&Scores::RussianPage, &Scores::EnglishPage}) {
    Scores::TPagePlace place;
    place.WebGame = true;
    place.Words = words;
    const std::string page = Scores::TablePage({proven, plain}, place);
    const std::string lang = "lang=" + std::string(words->Code);
    EXPECT_NE(page.find("href=\"../play/?replay=7&amp;" + lang + "\""), std::string::npos) << lang;
    EXPECT_NE(page.find("href=\"../play/?" + lang + "\""), std::string::npos) << lang;
    EXPECT_EQ(page.find("?replay=8"), std::string::npos);
  }
  EXPECT_EQ(Scores::TablePage({proven, plain}).find("../play/"), std::string::npos);
}

}  // namespace
