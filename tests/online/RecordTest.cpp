// The result record, its letter code, the server's address and the two addresses on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/online/SubmitResult.h"

namespace {

// The fields are joined with bars, and the trailing "z=" field gets zeros until the record is a
// whole number of five-byte groups: here the unpadded text is 49 bytes, so one zero makes 50.
TEST(ResultRecord, TwoLetterNameWithDefaultFreeTextIsPaddedByOneZero) {
  const std::string record = ResultRecord("Ab", 1234, "_______");
  EXPECT_EQ(record, "type=0|name=Ab|score=1234|key=S|p=|add=_______|z=0");
  EXPECT_EQ(record.size(), 50u);
}

TEST(ResultRecord, PaddingFillsToWholeFiveByteGroupsOnly) {
  // Each longer name moves the unpadded length one byte on: 49, 50, 51, 52, 53.
  const struct {
    std::string Name;
    size_t Zeros;
  } Cases[] = {{"Ab", 1}, {"Abc", 0}, {"Abcd", 4}, {"Abcde", 3}, {"Abcdef", 2}};
  for (const auto& c : Cases) {
    const std::string record = ResultRecord(c.Name, 1234, "_______");
    // The trailer is "|z=" plus exactly the expected zeros, so a record padded by an extra whole
    // group of five would fail here even though its length is still a multiple of five.
    const std::string trailer = "|z=" + std::string(c.Zeros, '0');
    EXPECT_EQ(record.size() % 5, 0u) << c.Name;
    EXPECT_EQ(record.substr(record.size() - trailer.size()), trailer) << c.Name;
  }
}

TEST(ResultRecord, NamesAndFreeTextGoInAsTheyAre) {
  // Nothing is escaped: empty fields give 37 bytes, padded by three zeros to 40, and bars or
  // equals signs in the name and free text land unchanged, making the second record exactly 45
  // bytes with no zeros.
  EXPECT_EQ(ResultRecord("", 0, ""), "type=0|name=|score=0|key=S|p=|add=|z=000");
  EXPECT_EQ(ResultRecord("a|b=c", 7, "x|y"), "type=0|name=a|b=c|score=7|key=S|p=|add=x|y|z=");
  // Cyrillic in Windows-1251 stays one byte a letter.
  EXPECT_EQ(ResultRecord("\xC8\xE2\xE0\xED", 2147483647, "\xFF"),
            "type=0|name=\xC8\xE2\xE0\xED|score=2147483647|key=S|p=|add=\xFF|z=0000");
}

// ToBitString writes each byte as eight '0'/'1' marks, most significant bit first, and EncodeBits
// turns each group of five marks into one SubmitAlphabet letter: the 24 marks of "abc" make four
// full groups and one short group of four, so five letters.
TEST(EncodeBits, KnownCodes) {
  EXPECT_EQ(EncodeBits(ToBitString("abc")), "GC2VD");
  EXPECT_EQ(EncodeBits(ToBitString("abcde")), "NFTGG3DF");
  EXPECT_EQ(ToBitString("\x80\x01"), "1000000000000001");
  EXPECT_EQ(EncodeBits(""), "");
  // Short groups get their zeros in front; any mark but "0" is a set bit.
  EXPECT_EQ(EncodeBits("1"), "B");
  EXPECT_EQ(EncodeBits("x0000"), "S");
  EXPECT_EQ(EncodeBits("11111"), "9");
}

TEST(EncodeBits, EveryByteValueGivesOnlyAlphabetLettersEightPerFiveBytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const std::string code = EncodeBits(ToBitString(all));
  EXPECT_EQ(SubmitAlphabet.size(), 32u);
  // The 256 bytes give 2048 marks, and 2048 % 5 is 3, so the right side is 2050 and the code must
  // be 410 letters, the last from a short group.
  EXPECT_EQ(code.size() * 5, all.size() * 8 + 5 - (all.size() * 8) % 5);
  const std::string record = ResultRecord("\xC0|<&\"'", 99, "\x98 \x01");
  const std::string recordCode = EncodeBits(ToBitString(record));
  // A padded record has 40 marks per five bytes, so it encodes to eight letters per group with no
  // short group, even with separator-like and high bytes in it.
  EXPECT_EQ(recordCode.size(), record.size() / 5 * 8);
  for (const std::string& c : {code, recordCode})
    EXPECT_EQ(c.find_first_not_of(SubmitAlphabet), std::string::npos) << c;
}

// These cases set the accepted forms. Spaces, tabs and a carriage return are trimmed, and a scheme
// is matched in any case: https is kept lowercased while http is dropped. One trailing slash is
// removed, and a port must be 1 to 65535 with no leading zero. Paths, user parts, bad brackets,
// non-ASCII bytes or an over-long line all give the default.
TEST(ScoreServerAddress, FirstLineNamesTheServerOrTheDefaultStands) {
  const struct {
    std::string Line, Address;
  } Cases[] = {
      {"", "localhost:8080"},
      {"   \t\r", "localhost:8080"},
      {"scores.example.org", "scores.example.org"},
      {"  scores.example.org:9000 \r", "scores.example.org:9000"},
      {"\xEF\xBB\xBF" "10.1.2.3:80", "10.1.2.3:80"},
      {"[::1]:8081", "[::1]:8081"},
      {"[fe80::1]", "[fe80::1]"},
      // A scheme: HTTPS is kept, HTTP is what no scheme means.
      {"https://scores.example.org", "https://scores.example.org"},
      {" HTTPS://Scores.example.org:8443/\r", "https://Scores.example.org:8443"},
      {"https://[::1]:8443", "https://[::1]:8443"},
      {"http://scores.example.org:9000", "scores.example.org:9000"},
      {"scores.example.org/", "scores.example.org"},
      // Junk of every kind falls back rather than building a strange address.
      {"ftp://scores.example.org", "localhost:8080"},
      {"https:/scores.example.org", "localhost:8080"},
      {"https://", "localhost:8080"},
      {"http://https://scores.example.org", "localhost:8080"},
      {"https://scores.example.org/cgi", "localhost:8080"},
      {"https://user@scores.example.org", "localhost:8080"},
      {"scores.example.org//", "localhost:8080"},
      {"scores.example.org/cgi", "localhost:8080"},
      {"host:0", "localhost:8080"},
      {"host:65536", "localhost:8080"},
      {"host:080", "localhost:8080"},
      {"host:", "localhost:8080"},
      {":8080", "localhost:8080"},
      {"two words", "localhost:8080"},
      {"user@host", "localhost:8080"},
      {"-host", "localhost:8080"},
      {"[::1", "localhost:8080"},
      {"[::1]x", "localhost:8080"},
      {"[]:80", "localhost:8080"},
      {"\xC8\xEC\xFF", "localhost:8080"},
      {std::string(300, 'a'), "localhost:8080"},
  };
  for (const auto& c : Cases) EXPECT_EQ(ScoreServerAddressFrom(c.Line), c.Address) << c.Line;
}

// ScoreServerAddress reads Data/ScoreServer.txt relative to the current directory, so the test
// works in a per-process temporary directory. It writes in binary so the "\r\n" endings arrive as
// they are. Only the first line counts: a missing file or a blank first line both give the
// default.
TEST(ScoreServerAddress, ReadsTheFileBesideTheGame) {
  const auto dir = std::filesystem::temp_directory_path() / ("sprayrush-address-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Data");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  EXPECT_EQ(ScoreServerAddress(), "localhost:8080");
  std::ofstream(dir / "Data" / "ScoreServer.txt", std::ios::binary) << "scores.example.org:9000\r\nsecond line\r\n";
  EXPECT_EQ(ScoreServerAddress(), "scores.example.org:9000");
  std::ofstream(dir / "Data" / "ScoreServer.txt", std::ios::binary) << "\r\nscores.example.org\r\n";
  EXPECT_EQ(ScoreServerAddress(), "localhost:8080");
  // The working directory is restored before removal so later tests do not run inside a deleted
  // path.
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}

// An address without a scheme is reached over plain http, and an https address is used as it
// stands; the same path and query follow in both cases.
TEST(ScoreServerUrls, SubmissionAndTablePage) {
  EXPECT_EQ(SubmitUrl("localhost:8080", "GC2VD"), "http://localhost:8080/cgi/version.pl?hs&prg=Sprayrush&inf=GC2VD");
  EXPECT_EQ(HighScorePageUrl("scores.example.org", "en"),
            "http://scores.example.org/cgi/version.pl?prg=Sprayrush&show&type=0&lang=en");
  EXPECT_EQ(ReplayUploadUrl("[::1]:8081"), "http://[::1]:8081/replays");
  // A server that speaks TLS is reached by it on every address.
  const std::string tls = "https://scores.example.org:8443";
  EXPECT_EQ(SubmitUrl(tls, "GC2VD"), tls + "/cgi/version.pl?hs&prg=Sprayrush&inf=GC2VD");
  EXPECT_EQ(HighScorePageUrl(tls, "ru"), tls + "/cgi/version.pl?prg=Sprayrush&show&type=0&lang=ru");
  EXPECT_EQ(ReplayUploadUrl(tls), tls + "/replays");
}

}  // namespace
