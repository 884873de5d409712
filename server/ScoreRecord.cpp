/*
 * Turns the letter code the game sends into one result. DecodeCode packs 5-bit letters into bytes,
 * and ParseRecord takes the text record apart from both ends and checks its name, score, free text
 * and padding. TakenName and KeptAddInfo bound the name and the kept free text. None of it keeps
 * state.
 */
#include "server/ScoreRecord.h"

#include <algorithm>

#include "game/online/NameBytes.h"

namespace Scores {

namespace {

// 32 symbols, so each letter's position is a 5-bit value; any character not listed is refused.
constexpr std::string_view Alphabet = "ABCDEFGHJKLMNPQRSTUVWXY123456789";
constexpr std::string_view Head = "type=0|name=";
constexpr std::string_view ScoreMark = "|score=";
constexpr std::string_view Middle = "|key=S|p=|add=";
constexpr std::string_view Trailer = "|z=";

std::optional<TSubmission> Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}


// No sign, no leading zero and at most 10 digits, so the int64 sum stays below 10^10; "2147483648"
// passes the digit loop and is refused by the range check.
std::optional<int32_t> PlainDecimal(std::string_view digits) {
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > INT32_MAX) return std::nullopt;
  return int32_t(value);
}

}  // namespace

bool TakenName(std::string_view name) { return NameShowsAsItself(name, MaxNameBytes); }

std::string KeptAddInfo(std::string_view text) {
  // The text is clipped first, so only the kept bytes are scanned.
  std::string kept(text.substr(0, StoredAddInfoBytes));
  // Windows-1251 has its control bytes below the space and at 0x7F (DEL).
  std::replace_if(kept.begin(), kept.end(), [](char c) { return uint8_t(c) < 32 || uint8_t(c) == 0x7F; }, ' ');
  return kept;
}

std::optional<std::string> DecodeCode(std::string_view code) {
  // Eight letters carry five whole bytes; records always come in such groups.
  if (code.empty() || code.size() > MaxCodeLength || code.size() % 8 != 0) return std::nullopt;
  std::string bytes;
  uint32_t pending = 0;
  int bits = 0;
  for (char c : code) {
    const size_t value = Alphabet.find(c);
    if (value == std::string_view::npos) return std::nullopt;
    pending = (pending << 5) | uint32_t(value);
    bits += 5;
    // The second letter brings 10 bits; the top 8 make a byte, and 2 wait for the next letter.
    // Older bits shift off the top of pending unused.
    if (bits >= 8) {
      bits -= 8;
      bytes += char((pending >> bits) & 0xFF);
    }
  }
  return bytes;
}

std::optional<TSubmission> ParseRecord(std::string_view record, std::string* why) {
  if (record.size() % 5 != 0) return Refuse(why, "record is not whole five-byte groups");
  if (record.substr(0, Head.size()) != Head) return Refuse(why, "record does not begin with type 0 and a name");
  const size_t trailer = record.rfind(Trailer);
  if (trailer == std::string_view::npos || trailer < Head.size()) return Refuse(why, "record has no end mark");
  const size_t unpadded = trailer + Trailer.size();
  const std::string_view padding = record.substr(unpadded);
  // The zeros bring the record to the next multiple of 5: an unpadded length of 47 needs 3, and
  // one of 50 needs none.
  if (padding.size() != (5 - unpadded % 5) % 5 || padding.find_first_not_of('0') != std::string_view::npos)
    return Refuse(why, "record is padded wrongly");

  const std::string_view body = record.substr(Head.size(), trailer - Head.size());
  const size_t middle = body.find(Middle);
  if (middle == std::string_view::npos) return Refuse(why, "record has no key S or a value in p");
  const std::string_view front = body.substr(0, middle);
  const size_t scoreMark = front.rfind(ScoreMark);
  if (scoreMark == std::string_view::npos) return Refuse(why, "record has no score");

  TSubmission result;
  const auto score = PlainDecimal(front.substr(scoreMark + ScoreMark.size()));
  if (!score) return Refuse(why, "score is not a decimal 0 to 2147483647");
  result.Score = *score;
  result.Name = std::string(front.substr(0, scoreMark));
  result.AddInfo = std::string(body.substr(middle + Middle.size()));
  // The name is checked only after the split, on the bytes between the head and the score mark.
  if (!TakenName(result.Name)) return Refuse(why, "name is empty, longer than 10 bytes or has a byte the name entry does not take");
  if (result.AddInfo.size() > MaxSentAddInfoBytes) return Refuse(why, "free text is longer than the game sends");
  // The length limit applies to the free text as sent; clipping to the stored length comes after.
  result.AddInfo = KeptAddInfo(result.AddInfo);
  return result;
}

}  // namespace Scores
