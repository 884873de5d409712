// The verify line: outside checks read it as text, so a line written and read back must
// keep every byte, and the server must refuse any line it cannot read whole.
#include <gtest/gtest.h>

#include <string>

#include "game/replay/VerifyLine.h"

namespace {

// A full line for a reproduced game with every field set. It is the round-trip sample, and each
// refused case below changes one part of it.
constexpr const char* Reproduced =
    "result=reproduced score=835 name=C8F0E0 add=5F5F5F5F5F5F5F table=1 sent=0 frames=10226 "
    "checksum=f10daf0a39500fdf claimed_score=835 claimed_name=C8F0E0 claimed_frames=10226 "
    "claimed_checksum=f10daf0a39500fdf simulation=1 race=2e9e6d8ae7a3a026 opening=d77be07560b1921d";

TEST(VerifyLine, ReadsAndWritesBackEveryByte) {
  // Every computed field is "-", the claimed score is negative and the claimed name is empty.
  // Reading must keep a dash and an empty value apart, or the written text would differ.
  const std::string version =
      "result=version score=- name=- add=- table=- sent=- frames=- checksum=- claimed_score=-5 claimed_name= "
      "claimed_frames=0 claimed_checksum=0000000000000001 simulation=2 race=- opening=-";
  // Each field at its bounds: the extreme 32-bit signed scores, the largest 32-bit unsigned frame
  // count, all-one and all-zero checksums, and an empty add.
  const std::string extremes =
      "result=differs score=-2147483648 name=00FF add= table=0 sent=1 frames=4294967295 checksum=ffffffffffffffff "
      "claimed_score=2147483647 claimed_name=FF00 claimed_frames=1 claimed_checksum=0000000000000000 "
      "simulation=65535 race=0000000000000000 opening=ffffffffffffffff";
  for (const std::string& text : {std::string(Reproduced), version, extremes}) {
    SCOPED_TRACE(text);
    const auto line = ReadVerifyLine(text);
    ASSERT_TRUE(line);
    // The test compares the written text with the input rather than with the parsed struct, which
    // shows that every byte survives.
    EXPECT_EQ(WriteVerifyLine(*line), text);
  }
  const auto line = ReadVerifyLine(Reproduced);
  ASSERT_TRUE(line && line->Computed);
  EXPECT_EQ(line->Result, TVerifyLine::TResult::Reproduced);
  // Name and add are hex pairs of raw bytes, so C8F0E0 reads as three bytes and seven 5F pairs
  // read as seven underscores.
  EXPECT_EQ(line->Computed->Name, "\xC8\xF0\xE0");
  EXPECT_EQ(line->Computed->AddInfo, "_______");
  EXPECT_TRUE(line->Computed->Table);
  EXPECT_FALSE(line->Computed->Sent);
  EXPECT_EQ(line->Race, 0x2e9e6d8ae7a3a026u);
  EXPECT_EQ(line->Opening, 0xd77be07560b1921du);
}

TEST(VerifyLine, RefusesALineNotReadWhole) {
  const std::string good = Reproduced;
  // Only the first match is replaced. For score, name and checksum, that match is the computed
  // field, which comes before its claimed_ twin.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* What;
    std::string Text;
  } cases[] = {
      {"empty", ""},
      {"a trailing space", good + " "},
      {"a field more", good + " extra=1"},
      {"a field missing", with(" add=5F5F5F5F5F5F5F", "")},
      {"two fields swapped", with("table=1 sent=0", "sent=0 table=1")},
      {"two spaces", with(" table", "  table")},
      {"an unknown result", with("reproduced", "proven")},
      {"a score beyond 32 bits", with("score=835", "score=2147483648")},
      {"a score with a plus", with("score=835", "score=+835")},
      {"a flag of 2", with("table=1", "table=2")},
      {"lower-case name bytes", with("name=C8F0E0", "name=c8f0e0")},
      {"half a byte", with("name=C8F0E0", "name=C8F0E")},
      {"a short checksum", with("checksum=f10daf0a39500fdf", "checksum=f10daf0a39500fd")},
      {"a checksum with a sign", with("checksum=f10daf0a39500fdf", "checksum=-10daf0a39500fdf")},
      {"computed fields half missing", with("score=835", "score=-")},
      {"a claim missing", with("claimed_frames=10226", "claimed_frames=-")},
      {"a race that is not a checksum", with("race=2e9e6d8ae7a3a026", "race=x")},
      {"a short opening", with("opening=d77be07560b1921d", "opening=d77be07560b1921")},
      {"the line as it was before the opening", with(" opening=d77be07560b1921d", "")},
  };
  // Each case changes one thing and must fail by itself. The message names the case and shows its
  // text.
  for (const auto& c : cases) EXPECT_FALSE(ReadVerifyLine(c.Text)) << c.What << ": " << c.Text;
}

}  // namespace
