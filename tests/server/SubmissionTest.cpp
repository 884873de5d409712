// What the server takes from a submission, what it refuses, and the page it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "game/online/SubmitResult.h"
#include "server/ScoreRecord.h"
#include "server/ScoreService.h"
#include "tests/server/Json.h"

namespace {

using namespace Scores;

// The code the game puts after inf=: the record as a bit string, encoded.
std::string GameCode(const std::string& name, int32_t score, const std::string& add) {
  return EncodeBits(ToBitString(ResultRecord(name, score, add)));
}

// Pads a hand-made record the way the game does, so only the part under test is wrong.
std::string Padded(std::string record) {
  while (record.size() % 5) record += '0';
  // The loop above appends '0' until the length is a multiple of five. For example, a 41-byte
  // record grows to 45.
  return record;
}

// A store kept in memory for AnswerQuery and TableAnswer. Add and AddProven append to Entries, and
// Best sorts a copy. The replay calls answer nothing, store nothing and report nothing pending.
class TMemoryStore : public TScoreStore {
 public:
  void Add(const std::vector<TScoreEntry>& entries) override {
    Entries.insert(Entries.end(), entries.begin(), entries.end());
  }
  // Marks the appended copy proven and gives it its 1-based position as Id. The answer is always
  // New.
  TProvenStored AddProven(const TProvenResult& result) override {
    Entries.push_back(result.Entry);
    Entries.back().Proven = true;
    Entries.back().Id = int64_t(Entries.size());
    return {TProvenStored::New, Entries.back()};
  }
  std::optional<std::string> Replay(int64_t) override { return std::nullopt; }
  bool AwaitsProof(int64_t) override { return false; }
  int64_t AddPending(const TPendingReplay&) override { return 0; }
  std::optional<std::string> PendingBytes(int64_t) override { return std::nullopt; }
  std::vector<TPendingReplay> Pending() override { return {}; }
  void DropPending(int64_t) override {}
  // Best works on a copy. It drops unproven rows when ProvenOnly is set, then sorts by falling
  // score; the stable sort keeps equal scores in the order they were added. It then skips
  // view.First rows, clamped to the size, and keeps at most view.Count.
  std::vector<TScoreEntry> Best(const TTableView& view) override {
    auto best = Entries;
    if (view.ProvenOnly) std::erase_if(best, [](const TScoreEntry& e) { return !e.Proven; });
    std::stable_sort(best.begin(), best.end(), [](auto& a, auto& b) { return a.Score > b.Score; });
    best.erase(best.begin(), best.begin() + std::min(view.First, best.size()));
    if (best.size() > view.Count) best.resize(view.Count);
    return best;
  }
  // Public, so tests fill it and read it directly.
  std::vector<TScoreEntry> Entries;
};

TEST(ScoreRecord, EveryRecordWithANameOnTheTableReadsBackAsSent) {
  const struct {
    std::string Name;
    int32_t Score;
    std::string Add;
  } Cases[] = {
      {"Ab", 1234, "_______"},
      {" x ", 0, ""},
      {"|", 5, "|"},
      {"a|b", 7, "x|y"},
      {"|score=1", 2, "|z=0"},
      {"|score=", 3, "|z="},
      {"|key=S|p=", 4, "|add="},
      {"x|add=", 5, "|key=S|p="},
      {"|z=000", 6, "0000"},
      {"\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE", 2147483647, "\xF2\xE5\xEA\xF1\xF2 1234"},
      {"<b>&\"'", 1, "\x98\xAD"},
  };
  for (const auto& c : Cases) {
    // Each record must decode from the game's code to the very record ResultRecord made. It must
    // then parse to the same name, score and free text, even when these hold '|' or fragments that
    // look like fields, such as "|score=" or "|z=".
    const auto record = DecodeCode(GameCode(c.Name, c.Score, c.Add));
    ASSERT_TRUE(record) << c.Name;
    EXPECT_EQ(*record, ResultRecord(c.Name, c.Score, c.Add));
    std::string why;
    const auto result = ParseRecord(*record, &why);
    ASSERT_TRUE(result) << c.Name << ": " << why;
    EXPECT_EQ(result->Name, c.Name);
    EXPECT_EQ(result->Score, c.Score);
    EXPECT_EQ(result->AddInfo, c.Add);
  }
}

TEST(ScoreRecord, MalformedRecordsAreRefused) {
  // Each record is wrong in one respect: the type, the key, p, a missing field, an eleven-letter
  // name, control bytes, the score's range or spelling, the padding field, or the field order.
  const std::string Cases[] = {
      Padded("type=1|name=Ab|score=1|key=S|p=|add=x|z="),
      Padded("type=0|name=Ab|score=1|key=T|p=|add=x|z="),
      Padded("type=0|name=Ab|score=1|key=S|p=1|add=x|z="),
      Padded("type=0|name=Ab|score=1|key=S|add=x|z="),
      Padded("type=0|name=Ab|key=S|p=|add=x|z="),
      Padded("type=0|name=Abcdefghijk|score=1|key=S|p=|add=x|z="),
      Padded("type=0|name=A\x01|score=1|key=S|p=|add=x|z="),
      Padded("type=0|name=A\x7F|score=1|key=S|p=|add=x|z="),
      // Names that show as nothing, or as another name.
      Padded("type=0|name=|score=1|key=S|p=|add=x|z="),
      Padded("type=0|name=   |score=1|key=S|p=|add=x|z="),
      Padded("type=0|name=A\xAD|score=1|key=S|p=|add=x|z="),
      Padded("type=0|name=A\xA0" "b|score=1|key=S|p=|add=x|z="),
      Padded("type=0|name=\x98|score=1|key=S|p=|add=x|z="),
      Padded("type=0|name=Ab|score=-1|key=S|p=|add=x|z="),
      Padded("type=0|name=Ab|score=2147483648|key=S|p=|add=x|z="),
      Padded("type=0|name=Ab|score=01|key=S|p=|add=x|z="),
      Padded("type=0|name=Ab|score=|key=S|p=|add=x|z="),
      Padded("type=0|name=Ab|score=1 |key=S|p=|add=x|z="),
      Padded("type=0|name=Ab|score=1|key=S|p=|add=x|z=1"),
      Padded("type=0|name=Ab|score=1|key=S|p=|add=x"),
      Padded("name=Ab|type=0|score=1|key=S|p=|add=x|z="),
      Padded("type=0|name=Ab|score=1|key=S|p=|add=" + std::string(MaxSentAddInfoBytes + 1, 'x') + "|z="),
      // Right length, wrong padding: an extra group of zeros, or non-zero filler.
      "type=0|name=Abc|score=1234|key=S|p=|add=_______|z=00000",
      "type=0|name=Ab|score=1234|key=S|p=|add=_______|z=x",
      "",
  };
  // Every refusal must also give a reason.
  for (const auto& record : Cases) {
    std::string why;
    EXPECT_FALSE(ParseRecord(record, &why)) << record;
    EXPECT_FALSE(why.empty()) << record;
  }
}

TEST(ScoreRecord, CodesThatAreNotWholeRecordsAreRefused) {
  const std::string good = GameCode("Ab", 1234, "_______");
  ASSERT_TRUE(DecodeCode(good));
  // The good code with one character too few or too many, or with its first character replaced by
  // I, O, 0, Z, a or a percent escape. The last case is longer than MaxCodeLength.
  const std::string Cases[] = {
      "",
      good.substr(1),
      good + "A",
      "I" + good.substr(1),
      "O" + good.substr(1),
      "0" + good.substr(1),
      "Z" + good.substr(1),
      "a" + good.substr(1),
      "%41" + good.substr(3),
      std::string(MaxCodeLength + 8, 'A'),
  };
  for (const auto& code : Cases) EXPECT_FALSE(DecodeCode(code)) << code;
  // The longest record the game can make still fits.
  EXPECT_TRUE(DecodeCode(GameCode("0123456789", 2147483647, "0123456789")));
}

TEST(ScoreService, OnlyTheTwoQueriesOfTheGameAreAnswered) {
  TMemoryStore store;
  const std::string code = GameCode("Ab", 1234, "_______");
  // The query time, here 1000, becomes the entry's Time.
  EXPECT_EQ(AnswerQuery(store, "hs&prg=Sprayrush&inf=" + code, 1000).Status, 200);
  ASSERT_EQ(store.Entries.size(), 1u);
  EXPECT_EQ(store.Entries[0].Name, "Ab");
  EXPECT_EQ(store.Entries[0].Score, 1234);
  EXPECT_EQ(store.Entries[0].AddInfo, "_______");
  EXPECT_EQ(store.Entries[0].Time, 1000);
  // "hs=" with the parameters in another order is the same submission and is stored as well.
  EXPECT_EQ(AnswerQuery(store, "hs=&inf=" + code + "&prg=Sprayrush", 1000).Status, 200);

  const auto page = AnswerQuery(store, "prg=Sprayrush&show&type=0", 1000);
  EXPECT_EQ(page.Status, 200);
  EXPECT_EQ(page.ContentType, "text/html; charset=utf-8");
  EXPECT_EQ(AnswerQuery(store, "format=json&type=0&show&prg=Sprayrush", 1000).ContentType,
            "application/json; charset=utf-8");

  // Refused: duplicate or unknown parameters, a value on hs, a wrong or wrongly-cased prg, an
  // escape inside the code, an empty parameter, a type other than 0, a missing show or type, page
  // 0, a page with a leading zero, a negative page, a page that is no number, one beyond
  // MaxTablePage, a page given twice, an unknown or empty format, hs on a page query, and an
  // unknown or empty lang.
  const std::string Refused[] = {
      "",
      "hs&prg=Sprayrush",
      "hs&prg=Sprayrush&inf=",
      "hs&prg=Sprayrush&inf=AAAA",
      "hs&prg=Sprayrush&inf=" + code + "&inf=" + code,
      "hs&prg=Sprayrush&inf=" + code + "&x=1",
      "hs=1&prg=Sprayrush&inf=" + code,
      "hs&prg=Other&inf=" + code,
      "hs&prg=sprayrush&inf=" + code,
      "hs&inf=" + code,
      "hs&prg=Sprayrush&inf=" + code.substr(0, 8) + "%20" + code.substr(8),
      "hs&&prg=Sprayrush&inf=" + code,
      "prg=Sprayrush&show&type=2",
      "prg=Sprayrush&show",
      "prg=Sprayrush&show=1&type=0",
      "prg=Sprayrush&type=0",
      "prg=Sprayrush&show&type=0&page=0",
      "prg=Sprayrush&show&type=0&page=01",
      "prg=Sprayrush&show&type=0&page=-1",
      "prg=Sprayrush&show&type=0&page=x",
      "prg=Sprayrush&show&type=0&page=" + std::to_string(MaxTablePage + 1),
      "prg=Sprayrush&show&type=0&page=1&page=2",
      "prg=Sprayrush&show&type=0&format=xml",
      "prg=Sprayrush&show&type=0&format",
      "prg=Sprayrush&show&type=0&hs",
      "prg=Sprayrush&show&type=0&lang=de",
      "prg=Sprayrush&show&type=0&lang=",
  };
  for (const auto& query : Refused) {
    const int status = AnswerQuery(store, query, 1000).Status;
    // Every refusal is a client error: a status from 400 to 499.
    EXPECT_GE(status, 400) << query;
    EXPECT_LT(status, 500) << query;
  }
  // Only the two accepted submissions above were stored. No refused query added a row.
  EXPECT_EQ(store.Entries.size(), 2u);
}

TEST(ScoreService, PageShowsEveryTextEscapedAndInUtf8) {
  const std::vector<TScoreEntry> best = {
      {"<b>&\"'", 900, "<i>", 86400},
      {"\xC8\xE2\xE0\xED", 800, "\x98", 0},
  };
  // TablePage is given the rows alone, so the page uses its default place and words.
  const std::string page = TablePage(best);
  EXPECT_NE(page.find("&lt;b&gt;&amp;&quot;&#39;"), std::string::npos);
  EXPECT_NE(page.find("&lt;i&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_NE(page.find("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"), std::string::npos);  // "Иван"
  EXPECT_NE(page.find("\xEF\xBF\xBD"), std::string::npos);                      // 0x98 has no letter
  // Time 86400 is one day after the epoch, shown as 02.01.1970.
  EXPECT_NE(page.find("02.01.1970"), std::string::npos);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_LT(page.find(">900<"), page.find(">800<"));
  // An empty table gets the no-results text instead of rows.
  EXPECT_NE(TablePage({}).find("Результатов пока нет"), std::string::npos);
}

TEST(ScoreService, ThePageSpeaksWhatTheBrowserRatesHighestOrWhatItsReaderReadsSooner) {
  const struct {
    const char* AcceptLanguage;
    const TPageWords* Words;
  } cases[] = {
      {"", &RussianPage},
      {"en-US,en;q=0.9", &EnglishPage},
      {"ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7", &RussianPage},
      {"de-DE,de;q=0.9,en;q=0.8", &EnglishPage},
      {"fr-FR, fr;q=0.9, *;q=0.5", &EnglishPage},
      {"uk-UA,uk;q=0.9", &RussianPage},
      {"de;q=0.5, kk", &RussianPage},  // the favourite by weight, not by place
      {"be;q=0.5, de", &EnglishPage},
      {"*", &RussianPage},
      {"EN-gb", &EnglishPage},
      {"en;q=0.5, ru;q=0.5", &EnglishPage},  // equal: the first asked for
      {"ru;q=0.2, en;q=0.7", &EnglishPage},
      {"en;q=0, ru;q=0.1", &RussianPage},
      {"en;q=x, ru;q=0.1", &RussianPage},
      {"en;q=2", &RussianPage},
  };
  // A tag without q weighs 1. So kk beats de at 0.5 and leads to Russian, and de beats be at 0.5
  // and leads to English. A weight of 0, an unreadable weight or one above 1 leaves that tag out,
  // so the remaining ru, or the Russian default, is used.
  for (const auto& c : cases) EXPECT_EQ(&PageWordsFor(c.AcceptLanguage), c.Words) << c.AcceptLanguage;
}

TEST(ScoreService, EachLanguagesPageLinksToTheOtherAndAChosenOneKeepsToItself) {
  const std::vector<TScoreEntry> best = {{"Ann", 900, "", 86400, "", 7, true}};
  // An English page 2 whose words are not yet marked as chosen, so they came from the browser.
  // WordsChosen is set below.
  TPagePlace place{2, true, false, true, false, &EnglishPage, false};
  std::string page = TablePage(best, place);
  for (const char* text : {"<html lang=\"en\">", "<title>Sprayrush: World High Scores</title>",
                           "<h2>WORLD HIGH SCORES</h2>", "<th>Rank</th>", "<th>Signature</th>", "1970-01-02",
                           "title=\"Verified: the server", "&larr; Previous", "Next &rarr;", "Ranks 101&ndash;101",
                           "Verified scores only &#10004;",
                           "type=0&amp;page=2&amp;lang=ru\" hreflang=\"ru\" lang=\"ru\">Русский</a>"})
    EXPECT_NE(page.find(text), std::string::npos) << text;
  EXPECT_EQ(page.find("lang=en"), std::string::npos);  // the browser's choice needs no mark in the table's links
  EXPECT_EQ(page.find("Места"), std::string::npos);

  place.WordsChosen = true;  // by the link: every link of the page keeps it
  page = TablePage(best, place);
  // Once the words are chosen by link, the Next link to page 3 carries lang=en.
  EXPECT_NE(page.find("type=0&amp;page=3&amp;lang=en\">Next"), std::string::npos);
  // The link to the verified-only table (type=1) keeps lang=en too.
  EXPECT_NE(page.find("type=1&amp;lang=en\">Verified scores only"), std::string::npos);

  // The default Russian page links to its English form.
  EXPECT_NE(TablePage(best).find("type=0&amp;lang=en\" hreflang=\"en\" lang=\"en\">English</a>"), std::string::npos);

  TMemoryStore store;
  // lang=en chooses English. The answer also carries Vary: Accept-Language, because the same
  // address answers differently by that header.
  const TAnswer chosen = AnswerQuery(store, "prg=Sprayrush&show&type=0&lang=en", 1000);
  EXPECT_NE(chosen.Body.find("<h2>WORLD HIGH SCORES</h2>"), std::string::npos);
  EXPECT_NE(std::find(chosen.Headers.begin(), chosen.Headers.end(),
                      std::pair<std::string, std::string>("Vary", "Accept-Language")),
            chosen.Headers.end());
}

TEST(ScoreRecord, AnyFreeTextTheGameSendsIsKeptClippedWithControlBytesAsSpaces) {
  const struct {
    std::string Sent, Kept;
  } Cases[] = {
      {"0123456789abcdefghijklmnopqrstuvwxyz", "0123456789abcdefghijklmnopqrstuv"},
      {std::string(MaxSentAddInfoBytes, '\xE0'), std::string(StoredAddInfoBytes, '\xE0')},
      {"a\tb\x01" "c\x1F" "d\x7F", "a b c d "},
      {"|key=S|p=|add=|z=", "|key=S|p=|add=|z="},
      {"", ""},
  };
  for (const auto& c : Cases) {
    const auto record = DecodeCode(GameCode("Ab", 5, c.Sent));
    ASSERT_TRUE(record) << c.Sent.size();
    std::string why;
    const auto result = ParseRecord(*record, &why);
    ASSERT_TRUE(result) << why;
    EXPECT_EQ(result->AddInfo, c.Kept);
    EXPECT_EQ(result->Name, "Ab");
    EXPECT_EQ(result->Score, 5);
  }
}

// A table of results 1..count points, each named by its score.
TMemoryStore StoreOf(int count) {
  TMemoryStore store;
  // Entries go in with rising scores, so Best's sort reverses them: the highest score is named by
  // the largest number.
  for (int score = 1; score <= count; ++score) store.Entries.push_back({std::to_string(score), score, "", 0});
  return store;
}

TEST(ScoreService, TheTableComesAHundredPlacesAPageWithLinksBetweenThem) {
  TMemoryStore store = StoreOf(250);
  const auto first = TableAnswer(store, {1, false});
  ASSERT_EQ(first.Status, 200);
  // Page 1 holds places 1 to 100, which are scores 250 down to 151.
  EXPECT_NE(first.Body.find("<td class=\"place\">1</td><td class=\"name\">250</td>"), std::string::npos);
  EXPECT_NE(first.Body.find("<td class=\"place\">100</td><td class=\"name\">151</td>"), std::string::npos);
  EXPECT_EQ(first.Body.find(">101<"), std::string::npos);
  EXPECT_NE(first.Body.find("href=\"version.pl?prg=Sprayrush&amp;show&amp;type=0&amp;page=2\""), std::string::npos);
  // The first page has no link back to a page 0.
  EXPECT_EQ(first.Body.find("page=0"), std::string::npos);

  const auto last = TableAnswer(store, {3, false});
  ASSERT_EQ(last.Status, 200);
  // Page 3 holds places 201 to 250, which are scores 50 down to 1.
  EXPECT_NE(last.Body.find("<td class=\"place\">201</td><td class=\"name\">50</td>"), std::string::npos);
  EXPECT_NE(last.Body.find("<td class=\"place\">250</td><td class=\"name\">1</td>"), std::string::npos);
  EXPECT_NE(last.Body.find("page=2\">"), std::string::npos);
  // The last page links back to page 2 and to no page after it.
  EXPECT_EQ(last.Body.find("page=4"), std::string::npos);
  EXPECT_EQ(TableAnswer(store, {4, false}).Status, 404);

  // A table that fits on one page is the designed page, without links.
  TMemoryStore small = StoreOf(100);
  // A full single page has no nav block, and page 2 of it does not exist.
  EXPECT_EQ(TableAnswer(small, {1, false}).Body.find("<nav"), std::string::npos);
  EXPECT_EQ(TableAnswer(small, {2, false}).Status, 404);
  TMemoryStore empty;
  // An empty table still has a page 1, which shows the no-results text.
  EXPECT_EQ(TableAnswer(empty, {1, false}).Status, 200);
}

TEST(ScoreService, TheJsonTableHasThePagesRowsWithEveryTextEscaped) {
  TMemoryStore store = StoreOf(150);
  // This row tops the other 150 with 1000 points. Its name holds <, >, a quote, a backslash and a
  // high byte, and its free text is a control byte.
  store.Entries.push_back({"<b>\"\\\xC8", 1000, "\x01", 86400});
  const auto first = TableAnswer(store, {1, true});
  ASSERT_EQ(first.Status, 200);
  EXPECT_EQ(first.Body.rfind("{\"game\":\"Sprayrush\",\"type\":0,\"page\":1,\"next_page\":2,\"results\":[\n", 0), 0u)
      << first.Body.substr(0, 100);
  EXPECT_NE(first.Body.find("{\"place\":1,\"name\":\"\\u003cb\\u003e\\\"\\\\\xD0\x98\",\"score\":1000,"
                            "\"info\":\"\\u0001\",\"time\":86400}"),
            std::string::npos)
      << first.Body.substr(0, 300);
  EXPECT_EQ(ServerTest::JsonFault(first.Body), "");
  const auto second = TableAnswer(store, {2, true});
  EXPECT_EQ(ServerTest::JsonFault(second.Body), "");
  // 151 rows make page 2 the last one, so next_page is null.
  EXPECT_NE(second.Body.find("\"page\":2,\"next_page\":null"), std::string::npos);
  // The extra row took place 1, so place 101 holds score 51.
  EXPECT_NE(second.Body.find("{\"place\":101,\"name\":\"51\",\"score\":51,"), std::string::npos);
  EXPECT_NE(second.Body.find("{\"place\":151,\"name\":\"1\",\"score\":1,\"info\":\"\",\"time\":0}\n]}\n"),
            std::string::npos);
}

// A row is proven, pending or neither; one proven from a pending submission is proven.
TEST(ScoreService, EachJsonRowSaysWhatItIsOnce) {
  const struct {
    bool Proven, Pending;
    const char* Fields;
  } cases[] = {
      {false, false, ",\"time\":0"},
      {true, false, ",\"time\":0,\"proven\":true,\"replay\":\"/replays?id=7\""},
      {false, true, ",\"time\":0,\"pending\":true,\"replay\":\"/replays?id=7\""},
      {true, true, ",\"time\":0,\"proven\":true,\"replay\":\"/replays?id=7\""},
  };
  for (const auto& c : cases) {
    TScoreEntry entry{"A", 1, "", 0};
    entry.Id = 7;
    entry.Proven = c.Proven;
    entry.Pending = c.Pending;
    // When a row is both proven and pending, only proven and the replay link are written.
    const std::string fields = ResultFieldsJson(entry);
    EXPECT_TRUE(fields.ends_with(c.Fields)) << fields;
    EXPECT_EQ(ServerTest::JsonFault(TableJson({entry})), "") << fields;
  }
}

// The check every JSON answer of these tests goes through must itself see a key said twice,
// however it is spelt.
TEST(ScoreService, TheTestsJsonCheckFindsWhatItIsFor) {
  const struct {
    const char* Text;
    bool Fine;
  } cases[] = {
      {"{\"a\":1,\"b\":[{\"a\":2},{\"a\":true}],\"c\":null}\n", true},
      {"{\"a\":1,\"a\":1}", false},
      {"{\"x\":{\"a\":-1.5e3,\"\\u0061\":\"\"}}", false},
      {"{\"a\":1,}", false},
      {"{\"a\":1}{}", false},
      {"{\"a\":01}", false},
  };
  // The check must find a key said twice even when spelt with an escape inside a nested object. It
  // must also find a trailing comma, a second top-level value and a leading zero.
  for (const auto& c : cases) EXPECT_EQ(ServerTest::JsonFault(c.Text).empty(), c.Fine) << c.Text;
}

}  // namespace
