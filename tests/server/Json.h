/*
 * Checks JSON text by recursive descent with one cursor and the first error found; Fault reads one
 * value, then requires only whitespace to remain. Each object decodes its keys into a set, so a
 * key repeated in any spelling is reported at its position.
 */
#pragma once
// A JSON answer read strictly: one value, and no object that names a key twice (a reader
// would take either one, so the answer would mean two things).
#include <cctype>
#include <set>
#include <string>
#include <string_view>

namespace ServerTest {

class TJsonReader {
 public:
  explicit TJsonReader(std::string_view text) : Text(text) {}

  // Empty when the text is well-formed with every key once; else what is wrong and where.
  std::string Fault() {
    Value(0);
    Space();
    // Reached only if the value parsed: "1 2" reports text after the value at byte 2.
    if (Error.empty() && At != Text.size()) Fail("text after the value");
    return Error;
  }

 private:
  std::string_view Text;
  size_t At = 0;
  std::string Error;

  // Keeps only the first message, so failures reported while nested values unwind cannot replace
  // it; the byte is the cursor at that moment.
  void Fail(const std::string& what) {
    if (Error.empty()) Error = what + " at byte " + std::to_string(At);
  }
  void Space() {
    while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\n' || Text[At] == '\r')) ++At;
  }
  // Skips whitespace first, so callers never handle it between tokens.
  bool Take(char c) {
    Space();
    if (At < Text.size() && Text[At] == c) {
      ++At;
      return true;
    }
    return false;
  }

  // A string as its code points read (escapes decoded), so "a" and "\u0061" are one key.
  std::string String() {
    std::string out;
    // Fail returns nothing; the comma hands back the partial string.
    if (!Take('"')) return Fail("a string expected"), out;
    while (At < Text.size() && Text[At] != '"') {
      const char c = Text[At++];
      if (uint8_t(c) < 0x20) return Fail("a control byte in a string"), out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (At >= Text.size()) break;
      const char e = Text[At++];
      if (e == 'u') {
        if (At + 4 > Text.size()) break;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
          const char h = Text[At++];
          if (!std::isxdigit(uint8_t(h))) return Fail("a broken \\u escape"), out;
          // 'E' gives 'e' - 'a' + 10 = 14.
          code = code * 16 + unsigned(std::isdigit(uint8_t(h)) ? h - '0' : (std::tolower(uint8_t(h)) - 'a' + 10));
        }
        // As UTF-8, as the character would be unescaped (a lone surrogate as its three bytes).
        if (code < 0x80) {
          out += char(code);
        } else if (code < 0x800) {
          out += char(0xC0 | (code >> 6));
          out += char(0x80 | (code & 0x3F));
        } else {
          out += char(0xE0 | (code >> 12));
          out += char(0x80 | ((code >> 6) & 0x3F));
          out += char(0x80 | (code & 0x3F));
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
        const char* plain = "\"\\/\b\f\n\r\t";
        // The two strings line up, so the escape's index in one picks its character in the other.
        out += plain[std::string_view("\"\\/bfnrt").find(e)];
      } else {
        return Fail("an unknown escape"), out;
      }
    }
    if (At >= Text.size()) return Fail("an unfinished string"), out;
    ++At;
    return out;
  }

  void Value(int depth) {
    // Bounds recursion at 64 nested containers.
    if (depth > 64) return Fail("nested too deep");
    Space();
    if (At >= Text.size()) return Fail("a value expected");
    const char c = Text[At];
    if (c == '{') {
      ++At;
      std::set<std::string> keys;
      if (Take('}')) return;
      do {
        // Kept so a duplicate is reported at the key's start, not after it.
        const size_t start = At;
        const std::string key = String();
        if (!Error.empty()) return;
        if (!keys.insert(key).second) {
          At = start;
          return Fail("the key " + key + " a second time");
        }
        if (!Take(':')) return Fail("':' expected");
        Value(depth + 1);
        if (!Error.empty()) return;
      } while (Take(','));
      if (!Take('}')) Fail("'}' expected");
    } else if (c == '[') {
      ++At;
      if (Take(']')) return;
      do {
        Value(depth + 1);
        if (!Error.empty()) return;
      } while (Take(','));
      if (!Take(']')) Fail("']' expected");
    } else if (c == '"') {
      String();
    } else if (Text.substr(At, 4) == "true" || Text.substr(At, 4) == "null") {
      At += 4;
    } else if (Text.substr(At, 5) == "false") {
      At += 5;
    } else {
      const size_t start = At;
      if (At < Text.size() && Text[At] == '-') ++At;
      // A leading 0 takes no more digits, so 01 leaves the 1 unread and fails afterwards.
      if (At < Text.size() && Text[At] == '0') {
        ++At;
      } else {
        while (At < Text.size() && std::isdigit(uint8_t(Text[At]))) ++At;
      }
      if (At < Text.size() && Text[At] == '.') {
        ++At;
        while (At < Text.size() && std::isdigit(uint8_t(Text[At]))) ++At;
      }
      if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E')) {
        ++At;
        if (At < Text.size() && (Text[At] == '+' || Text[At] == '-')) ++At;
        while (At < Text.size() && std::isdigit(uint8_t(Text[At]))) ++At;
      }
      const std::string_view number = Text.substr(start, At - start);
      // Rejects a number cut short, such as -, 1., 1e or 1e+; a character that starts no value
      // leaves the number empty.
      if (number.empty() || number == "-" || number.back() == '.' || number.back() == 'e' || number.back() == 'E' ||
          number.back() == '+' || number.back() == '-')
        Fail("a value expected");
    }
  }
};

// An empty result means the text passed.
inline std::string JsonFault(std::string_view text) { return TJsonReader(text).Fault(); }

}  // namespace ServerTest
