/*
 * Writes and reads the verification line: fixed-order name=value fields separated by single
 * spaces. The computed part is either fully present or every field in it is "-". Texts are written
 * as uppercase hex of their bytes, checksums as 16 lowercase hex digits. ReadVerifyLine rejects
 * any deviation from the layout WriteVerifyLine produces by returning nothing.
 */
#include "game/replay/VerifyLine.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// The fields in the order the line has them.
enum TField {
  Result, Score, Name, Add, Table, Sent, Frames, Checksum,
  ClaimedScore, ClaimedName, ClaimedFrames, ClaimedChecksum, Simulation, Race, Opening, FieldCount
};
constexpr std::array<std::string_view, FieldCount> FieldNames = {
    "result",        "score",        "name",           "add",
    "table",         "sent",         "frames",         "checksum",
    "claimed_score", "claimed_name", "claimed_frames", "claimed_checksum",
    "simulation",    "race",         "opening"};
constexpr std::array<std::string_view, 3> ResultNames = {"reproduced", "differs", "version"};

template <typename T>
bool Number(std::string_view text, T& value, int base = 10) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  return !text.empty() && error == std::errc() && stop == end;
}

// value is set even when the text is neither "0" nor "1"; only the return value tells them apart.
bool Flag(std::string_view text, bool& value) {
  value = text == "1";
  return text == "0" || text == "1";
}

// Exactly 16 digits; from_chars in base 16 accepts either letter case.
bool Checksum16(std::string_view text, uint64_t& value) { return text.size() == 16 && Number(text, value, 16); }

bool Bytes(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2) return false;
  // Only uppercase A-F is accepted, as HexOfBytes writes it; lowercase fails.
  const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    // Each pair forms one byte; for example, "4A" gives 4*16+10 = 74.
    bytes += char(high * 16 + low);
  }
  return true;
}

}  // namespace

std::string HexOfBytes(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += Digits[c >> 4];
    hex += Digits[c & 15];
  }
  return hex;
}

std::string HexOfChecksum(uint64_t value) {
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
  // Pads on the left with zeros to 16 digits; for example, 255 becomes "00000000000000ff".
  return std::string(sizeof text - size_t(end - text), '0') + std::string(text, end);
}

std::string WriteVerifyLine(const TVerifyLine& line) {
  std::array<std::string, FieldCount> values;
  values[Result] = ResultNames[size_t(line.Result)];
  if (const auto& c = line.Computed) {
    values[Score] = std::to_string(c->Score);
    values[Name] = HexOfBytes(c->Name);
    values[Add] = HexOfBytes(c->AddInfo);
    values[Table] = c->Table ? "1" : "0";
    values[Sent] = c->Sent ? "1" : "0";
    values[Frames] = std::to_string(c->Frames);
    values[Checksum] = HexOfChecksum(c->Checksum);
  } else {
    // With no computed result, every computed field is written as "-".
    for (TField f : {Score, Name, Add, Table, Sent, Frames, Checksum}) values[f] = "-";
  }
  values[ClaimedScore] = std::to_string(line.ClaimedScore);
  values[ClaimedName] = HexOfBytes(line.ClaimedName);
  values[ClaimedFrames] = std::to_string(line.ClaimedFrames);
  values[ClaimedChecksum] = HexOfChecksum(line.ClaimedChecksum);
  values[Simulation] = std::to_string(line.Simulation);
  values[Race] = line.Race ? HexOfChecksum(*line.Race) : "-";
  values[Opening] = line.Opening ? HexOfChecksum(*line.Opening) : "-";
  std::string text;
  for (size_t f = 0; f < FieldCount; ++f)
    text.append(f ? " " : "").append(FieldNames[f]).append("=").append(values[f]);
  return text;
}

std::optional<TVerifyLine> ReadVerifyLine(std::string_view text) {
  std::array<std::string_view, FieldCount> values;
  for (size_t f = 0; f < FieldCount; ++f) {
    // Without a space, find returns npos, so the item runs to the end of the text.
    const size_t end = std::min(text.find(' '), text.size());
    const std::string_view item = text.substr(0, end);
    // Each item must start with the expected name and then "=", so fields out of order fail.
    if (item.substr(0, FieldNames[f].size()) != FieldNames[f] || item.substr(FieldNames[f].size(), 1) != "=")
      return std::nullopt;
    values[f] = item.substr(FieldNames[f].size() + 1);
    // One space between fields, none after the last.
    if ((f + 1 < FieldCount) != (end < text.size())) return std::nullopt;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  TVerifyLine line;
  size_t result = 0;
  while (result < ResultNames.size() && ResultNames[result] != values[Result]) ++result;
  if (result == ResultNames.size()) return std::nullopt;
  line.Result = TVerifyLine::TResult(result);
  bool ok = true;
  // A "-" score means no computed part, and then every other computed field must be "-" as well.
  if (values[Score] != "-") {
    auto& c = line.Computed.emplace();
    ok = Number(values[Score], c.Score) && Bytes(values[Name], c.Name) && Bytes(values[Add], c.AddInfo) &&
         Flag(values[Table], c.Table) && Flag(values[Sent], c.Sent) && Number(values[Frames], c.Frames) &&
         Checksum16(values[Checksum], c.Checksum);
  } else {
    for (TField f : {Name, Add, Table, Sent, Frames, Checksum}) ok = ok && values[f] == "-";
  }
  ok = ok && Number(values[ClaimedScore], line.ClaimedScore) && Bytes(values[ClaimedName], line.ClaimedName) &&
       Number(values[ClaimedFrames], line.ClaimedFrames) && Checksum16(values[ClaimedChecksum], line.ClaimedChecksum) &&
       Number(values[Simulation], line.Simulation);
  // Race and Opening are optional: "-" leaves them empty, and anything else must be a 16-digit
  // checksum.
  if (values[Race] != "-") ok = ok && Checksum16(values[Race], line.Race.emplace());
  if (values[Opening] != "-") ok = ok && Checksum16(values[Opening], line.Opening.emplace());
  if (!ok) return std::nullopt;
  return line;
}
