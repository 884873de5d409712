// The table page as a browser shows it: headless Chromium, its picture and its DOM.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

#include "game/online/SubmitResult.h"
#include "http/HttpClient.h"
#include "tests/server/Certificates.h"
#include "tests/server/SentGame.h"
#include "tests/server/ServerProcess.h"

namespace {

using namespace ServerTest;

// The browser's fixed path; each test asserts it exists before launching anything, so a machine
// without it fails at once with the setup hint.
constexpr const char* Browser = "/usr/bin/chromium";

// Each call gets its own profile directory, so the runs in one test share no cache, cookies or
// other state; the fixed 900x700 window is the picture the pixel counts below are judged against.
std::vector<std::string> BrowserArgs(const std::filesystem::path& profile) {
  return {Browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
          "--disable-background-networking", "--disable-component-update", "--disable-sync",
          "--user-data-dir=" + profile.string(), "--window-size=900,700"};
}

// Channels held as ints, so the differences taken in CountNear can go below zero.
struct TRgb {
  int R, G, B;
};

// Pixels within a small distance of the colour.
size_t CountNear(const std::vector<uint8_t>& rgb, TRgb colour, int tolerance = 24) {
  size_t count = 0;
  // Steps three bytes at a time, as ReadPng lays pixels out (R, G, B); the i + 2 bound drops a
  // trailing partial pixel. A pixel counts only if every channel is within tolerance, inclusive:
  // (0x10, 0x3A, 0x74) is within 24 of (0x0F, 0x3A, 0x74).
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (std::abs(rgb[i] - colour.R) <= tolerance && std::abs(rgb[i + 1] - colour.G) <= tolerance &&
        std::abs(rgb[i + 2] - colour.B) <= tolerance)
      ++count;
  return count;
}

// Returns the pixels row after row, three bytes each, and sets pixels to width times height; an
// empty vector means the file could not be read, and pixels is then left as it was.
std::vector<uint8_t> ReadPng(const std::filesystem::path& path, size_t& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Must be set before PNG_IMAGE_SIZE, so the buffer is sized for three bytes a pixel rather than
  // for the file's own format.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for rows packed back to back; no background colour or colormap is
  // passed.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  pixels = size_t(image.width) * image.height;
  return rgb;
}

TEST(TablePageInBrowser, ShowsTheGamesColoursAndEscapedNames) {
  ASSERT_TRUE(std::filesystem::exists(Browser)) << "chromium is missing: run tools/setup.sh";
  TTempDir dir;
  TServer server(dir.Path / "scores.db");
  THttpClient client;
  // Each result goes in by the same submit URL the game uses; the answers are not checked, only
  // what the page shows afterwards.
  const auto send = [&](const std::string& name, int32_t score) {
    client.Get(SubmitUrl(server.Address(), EncodeBits(ToBitString(ResultRecord(name, score, "_______")))));
  };
  // Scores fall in the order sent, so the order checked at the end is the table's own sort; the
  // three names carry markup, bytes above 0x7F, and an ampersand with both quotes.
  send("<b>x</b>", 5000);
  send("\xC8\xE2\xE0\xED", 4000);
  send("a&b\"c'", 3000);

  const auto shot = dir.Path / "page.png";
  {
    // Separate profiles for the screenshot and the DOM run, so the second load shares nothing with
    // the first.
    auto args = BrowserArgs(dir.Path / "profile1");
    args.push_back("--screenshot=" + shot.string());
    args.push_back(server.PageUrl());
    TChild browser(args, true);
    // The screenshot run's output is read and dropped; only the PNG it writes is used.
    browser.ReadAll(120000);
    EXPECT_EQ(browser.Wait(120000), 0);
  }
  std::string dom;
  {
    auto args = BrowserArgs(dir.Path / "profile2");
    args.push_back("--dump-dom");
    args.push_back(server.PageUrl());
    TChild browser(args, true);
    // With --dump-dom the browser prints the DOM it built after loading, serialised by the
    // browser, so the checks below see what the browser parsed rather than the server's bytes.
    dom = browser.ReadAll(120000);
    EXPECT_EQ(browser.Wait(120000), 0);
  }
  // Stopped only after both loads; 0 means it shut down cleanly on SIGTERM.
  EXPECT_EQ(server.Child.Stop(SIGTERM), 0);

  size_t pixels = 0;
  const auto rgb = ReadPng(shot, pixels);
  ASSERT_FALSE(rgb.empty()) << "no screenshot";
  // Mostly the deep blue of the menus, with the orange head row and the teal rim.
  EXPECT_GT(CountNear(rgb, {0x0F, 0x3A, 0x74}, 40), pixels / 2);
  EXPECT_GT(CountNear(rgb, {0xFF, 0x8C, 0x1A}), 5000u);
  EXPECT_GT(CountNear(rgb, {0x3D, 0xDC, 0xFF}), 1000u);
  EXPECT_GT(CountNear(rgb, {0xFF, 0xD2, 0x3F}), 500u);

  // The names are text in their cells, not markup.
  EXPECT_NE(dom.find("<td class=\"name\">&lt;b&gt;x&lt;/b&gt;</td>"), std::string::npos) << dom;
  // Matched as an exact byte sequence, which differs from the bytes sent; the cell must hold it
  // and nothing else.
  EXPECT_NE(dom.find("<td class=\"name\">\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD</td>"), std::string::npos);
  // A serialised DOM escapes & in text but leaves quotes bare, so only the ampersand appears as an
  // entity.
  EXPECT_NE(dom.find("<td class=\"name\">a&amp;b\"c'</td>"), std::string::npos);
  EXPECT_EQ(dom.find("<b>"), std::string::npos);
  // Scores are found as whole cell text (>5000<), so one score cannot match inside another number.
  EXPECT_LT(dom.find(">5000<"), dom.find(">4000<"));
  EXPECT_LT(dom.find(">4000<"), dom.find(">3000<"));
}

// Standard Base64 with = padding, used to carry the binary replay inside the page's script. For
// "M": the group is 0x4D0000, giving digits 19 and 16 ('T', 'Q'), and k = 2 and 3 pass the end, so
// "TQ==".
std::string Base64(const std::string& bytes) {
  static const char* Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) group |= uint8_t(bytes[i + 2]);
    // Digit k exists only while i + k <= size: a last group of one byte yields two digits and
    // "==", one of two bytes three digits and "=".
    for (size_t k = 0; k < 4; ++k) out += i + k <= bytes.size() ? Digits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// Requests as the browser itself makes them: the page the server serves sends a result and
// a replay as the web game does, and a page of another site (localhost is not 127.0.0.1)
// makes the same browser send a result by an image and a replay by a form's type. Only the
// first is heard.
TEST(TablePageInBrowser, OnlyTheServersOwnPageSendsResultsAndReplays) {
  ASSERT_TRUE(std::filesystem::exists(Browser)) << "chromium is missing: run tools/setup.sh";
  TTempDir dir;
  // Two web roots: own is served by the server under test, other by a second server whose page
  // sends to the first from another origin.
  const auto own = dir.Path / "own", other = dir.Path / "other";
  std::filesystem::create_directories(own);
  std::filesystem::create_directories(other);
  // Each page waits for its requests (synchronous ones), then shows what came of them.
  const std::string send =
      "<script>function send(method, url, type, body) { const x = new XMLHttpRequest(); x.open(method, url, false);"
      " if (type) x.setRequestHeader('Content-Type', type);"
      " try { x.send(body); return x.status; } catch (e) { return 'blocked'; } }\n"
      "const replay = Uint8Array.from(atob('" + Base64(SentGame()) + "'), (c) => c.charCodeAt(0));\n";
  // The own page uses relative URLs, so both requests go to the server that served it; send()
  // returns the HTTP status, or 'blocked' when the synchronous request throws, and the replay is
  // the sent game's bytes decoded from Base64.
  std::ofstream(own / "index.html")
      << "<!DOCTYPE html><html><body><p id=\"out\"></p>" << send
      << "document.getElementById('out').textContent = 'result=' + send('GET', '" << SubmitTarget("Own", 700, "_")
      << "') + ' replay=' + send('POST', '/replays', 'application/octet-stream', replay);</script></body></html>\n";
  // Serves own under /play/; this is the database the table checks read.
  TServer server((dir.Path / "scores.db").string(), true, {}, {"--web", own.string()});
  const std::string target = "http://127.0.0.1:" + std::to_string(server.Port);
  // The image asks for a result by a plain GET, and the replay goes by XHR; the page reports only
  // the replay's outcome.
  std::ofstream(other / "index.html")
      << "<!DOCTYPE html><html><body><img src=\"" << target << SubmitTarget("Foreign", 900, "_") << "\">"
      << "<p id=\"out\"></p>" << send << "document.getElementById('out').textContent = 'replay=' + send('POST', '"
      << target << "/replays', 'text/plain', replay);</script></body></html>\n";
  // A database of its own, so nothing this server records can reach the table under test.
  TServer elsewhere((dir.Path / "other.db").string(), true, {}, {"--web", other.string()});

  // Loads one URL in a fresh profile and returns the serialised DOM.
  const auto page = [&](const std::string& url, const std::string& profile) {
    auto args = BrowserArgs(dir.Path / profile);
    args.push_back("--dump-dom");
    args.push_back(url);
    TChild browser(args, true);
    std::string dom = browser.ReadAll(120000);
    EXPECT_EQ(browser.Wait(120000), 0);
    return dom;
  };
  // Loaded first, so the table checked next can hold nothing from the own page yet.
  const std::string foreign = page("http://localhost:" + std::to_string(elsewhere.Port) + "/play/", "profile1");
  EXPECT_NE(foreign.find("replay=blocked"), std::string::npos) << foreign;
  // Read from the server directly, not through a browser.
  std::string table = Fetch(server.Port, PageTarget).Body;
  EXPECT_EQ(table.find(">Foreign<"), std::string::npos) << table;
  // No proven row: the foreign replay was not taken.
  EXPECT_EQ(table.find("class=\"proven\""), std::string::npos) << table;

  const std::string mine = page(target + "/play/", "profile2");
  // 200 for the result and 201 for the replay, both sent from the page's own origin.
  EXPECT_NE(mine.find("result=200 replay=201"), std::string::npos) << mine;
  table = Fetch(server.Port, PageTarget).Body;
  EXPECT_NE(table.find(">Own<"), std::string::npos) << table;
  // Exactly one proven row, from the own page's single replay.
  EXPECT_EQ(Count(table, "class=\"proven\""), 1u) << table;
  EXPECT_EQ(server.Child.Stop(SIGTERM), 0);
  EXPECT_EQ(elsewhere.Child.Stop(SIGTERM), 0);
}

// Over HTTPS the page's origin is https://: the server serving TLS takes it as its own.
TEST(TablePageInBrowser, TheServersOwnPageOverHttpsSendsResultsAndReplays) {
  ASSERT_TRUE(std::filesystem::exists(Browser)) << "chromium is missing: run tools/setup.sh";
  // Made before the server starts, since its certificate and key paths are passed at startup; the
  // files live as long as this object.
  const TCertificates certificates;
  TTempDir dir;
  const auto own = dir.Path / "own";
  std::filesystem::create_directories(own);
  // send() has no try/catch here, so a failed request throws, the paragraph stays empty and the
  // check below fails.
  std::ofstream(own / "index.html")
      << "<!DOCTYPE html><html><body><p id=\"out\"></p><script>"
         "function send(method, url, type, body) { const x = new XMLHttpRequest(); x.open(method, url, false);"
         " if (type) x.setRequestHeader('Content-Type', type); x.send(body); return x.status; }\n"
         "const replay = Uint8Array.from(atob('"
      << Base64(SentGame())
      << "'), (c) => c.charCodeAt(0));\n"
         "document.getElementById('out').textContent = location.protocol + ' result=' + send('GET', '"
      << SubmitTarget("Own", 700, "_")
      << "') + ' replay=' + send('POST', '/replays', 'application/octet-stream', replay);</script></body></html>\n";
  // Given a certificate and key, the server serves HTTPS on its port.
  TServer server((dir.Path / "scores.db").string(), true, {},
                 {"--web", own.string(), "--tls-cert", certificates.Certificate, "--tls-key", certificates.Key});
  // The test's authority is no browser's: its certificate errors are let pass.
  auto args = BrowserArgs(dir.Path / "profile");
  args.insert(args.end(), {"--ignore-certificate-errors", "--dump-dom",
                           "https://127.0.0.1:" + std::to_string(server.Port) + "/play/"});
  TChild browser(args, true);
  const std::string dom = browser.ReadAll(120000);
  EXPECT_EQ(browser.Wait(120000), 0);
  // "https:" comes from location.protocol, so the page itself loaded over TLS, and the statuses
  // show both requests were taken from that origin.
  EXPECT_NE(dom.find("https: result=200 replay=201"), std::string::npos) << dom;
  EXPECT_EQ(server.Child.Stop(SIGTERM), 0);
}

}  // namespace
