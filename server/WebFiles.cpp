#include "server/WebFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace Scores {

namespace {

// The types the page is made of; any other file of the folder is not the game's and is
// not served, whatever lies there.
std::string ContentType(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string extension = name.substr(dot + 1);
  if (extension == "html") return "text/html; charset=utf-8";
  if (extension == "js") return "text/javascript; charset=utf-8";
  // Browsers compile a program as it arrives only when it comes as this type.
  if (extension == "wasm") return "application/wasm";
  if (extension == "data") return "application/octet-stream";
  if (extension == "png") return "image/png";
  if (extension == "ico") return "image/vnd.microsoft.icon";
  if (extension == "webmanifest") return "application/manifest+json";
  return {};
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string_view Trim(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
  return text.substr(0, text.find_last_not_of(" \t") + 1);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(uint8_t(c)));
  return out;
}

// A weight in thousandths: "0", "0.5", "1.000"; nothing for what the grammar does not allow.
std::optional<int> Weight(std::string_view q) {
  if (q.empty() || q.size() > 5 || (q[0] != '0' && q[0] != '1') || (q.size() > 1 && q[1] != '.')) return std::nullopt;
  int value = (q[0] - '0') * 1000;
  for (size_t i = 2, scale = 100; i < q.size(); ++i, scale /= 10) {
    if (q[i] < '0' || q[i] > '9') return std::nullopt;
    value += int(scale) * (q[i] - '0');
  }
  if (value > 1000) return std::nullopt;
  return value;
}

// How much the browser wants each of the codings, in thousandths (0: not at all), from
// its Accept-Encoding. Codings are case-insensitive; "*" stands for every coding it does
// not name; without either, no other coding is taken, and identity is, after any coding
// the browser asks for.
struct TCodingWeights {
  std::map<std::string, int> Named;
  std::optional<int> Others;

  explicit TCodingWeights(std::string_view header) {
    while (!header.empty()) {
      const size_t comma = header.find(',');
      std::string_view item = header.substr(0, comma);
      header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
      std::string_view name = Trim(item.substr(0, item.find(';')));
      if (name.empty()) continue;
      std::optional<int> weight = 1000;
      for (size_t at = item.find(';'); at != std::string_view::npos && weight;) {
        const size_t next = item.find(';', at + 1);
        const std::string_view parameter =
            Trim(item.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
        if (parameter.size() >= 2 && Lower(parameter.substr(0, 2)) == "q=") weight = Weight(parameter.substr(2));
        at = next;
      }
      if (!weight) continue;  // a weight nobody can read counts as never said
      std::string coding = Lower(name);
      if (coding == "x-gzip") coding = "gzip";
      if (coding == "identity") coding.clear();  // the file as it is, as Forms names it
      if (coding == "*")
        Others = Others.value_or(*weight);
      else
        Named.emplace(coding, *weight);
    }
  }

  int Of(const std::string& coding) const {
    if (const auto named = Named.find(coding); named != Named.end()) return named->second;
    if (Others) return *Others;
    return coding.empty() ? 1 : 0;
  }
};

// Whether If-None-Match names the tag: "*" (any form of the file), or a list of tags each
// compared weakly, W/ aside. A list it cannot read matches nothing: the file is sent.
bool NoneMatch(std::string_view header, const std::string& tag) {
  for (;;) {
    header.remove_prefix(std::min(header.find_first_not_of(" \t,"), header.size()));
    if (header.empty()) return false;
    if (header[0] == '*') return true;
    if (header.starts_with("W/")) header.remove_prefix(2);
    if (header.empty() || header[0] != '"') return false;
    const size_t close = header.find('"', 1);
    if (close == std::string_view::npos) return false;
    if (header.substr(0, close + 1) == tag) return true;
    header.remove_prefix(close + 1);
  }
}

// A name decoded once, as every file's is; nothing for a broken escape.
std::optional<std::string> Decoded(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') {
      out += name[i];
      continue;
    }
    if (i + 2 >= name.size() || !std::isxdigit(uint8_t(name[i + 1])) || !std::isxdigit(uint8_t(name[i + 2])))
      return std::nullopt;
    out += char(std::stoi(std::string(name.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

const TAnswer NoSuchFile{404, "text/plain; charset=utf-8", "No such file of the game\n"};

}  // namespace

TWebFiles::TWebFiles(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The folder as it really is, so that a link out of it is known by where it leads.
  const fs::path root = fs::canonical(folder, ec);
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    std::string name = entry.path().filename().string(), coding;
    const fs::path real = fs::canonical(entry.path(), ec);
    if (ec || real.parent_path() != root || !fs::is_regular_file(real, ec)) continue;
    if (name.ends_with(".br")) {
      coding = "br";
      name.resize(name.size() - 3);
    } else if (name.ends_with(".gz")) {
      coding = "gzip";
      name.resize(name.size() - 3);
    }
    // Dotfiles are a tool's or an editor's, never the page's.
    if (name.empty() || name[0] == '.' || ContentType(name).empty()) continue;
    Files[name].Forms[coding].Bytes = ReadWhole(real);
  }
  std::erase_if(Files, [](const auto& file) { return !file.second.Forms.count(""); });
  if (!Files.count("index.html"))
    throw std::runtime_error("the web game's folder " + folder.string() + " has no index.html (tools/build-web.sh)");
  for (auto& [name, file] : Files) {
    file.Type = ContentType(name);
    // Each form its own tag: a cache must never answer a brotli request with the plain
    // file's 304, nor the other way round.
    for (auto& [coding, form] : file.Forms) {
      char tag[64];
      std::snprintf(tag, sizeof tag, "\"%zx-%zx%s%s\"", std::hash<std::string>{}(form.Bytes), form.Bytes.size(),
                    coding.empty() ? "" : "-", coding.c_str());
      form.Tag = tag;
    }
  }
}

TAnswer TWebFiles::Answer(const TRequest& request) const {
  const auto name = Decoded(request.Path.substr(request.Path.find('/', 1) + 1));
  if (!name || name->find_first_of(std::string_view("/\\\0", 3)) != std::string::npos || name->starts_with("."))
    return NoSuchFile;
  const auto found = Files.find(name->empty() ? "index.html" : *name);
  if (found == Files.end()) return NoSuchFile;
  const TFile& file = found->second;
  // The highest weight wins; of equal weights, the smallest form.
  const TCodingWeights weights(request.AcceptEncoding);
  const TForm* chosen = nullptr;
  std::string coding;
  int best = 0;
  for (const char* candidate : {"br", "gzip", ""}) {
    const auto form = file.Forms.find(candidate);
    if (form == file.Forms.end() || weights.Of(candidate) <= best) continue;
    best = weights.Of(candidate);
    chosen = &form->second;
    coding = candidate;
  }
  if (!chosen)
    return {406, "text/plain; charset=utf-8", std::string(NoCodingTaken), {{"Vary", "Accept-Encoding"}}};
  // The names stay the same from build to build: the browser keeps the files and asks
  // each time whether they are still current, which costs a short answer.
  TAnswer answer{
      200, file.Type, {}, {{"Cache-Control", "no-cache"}, {"ETag", chosen->Tag}, {"Vary", "Accept-Encoding"}}};
  if (NoneMatch(request.IfNoneMatch, chosen->Tag)) {
    answer.Status = 304;
    return answer;
  }
  if (!coding.empty()) answer.Headers.emplace_back("Content-Encoding", coding);
  answer.Body = chosen->Bytes;
  return answer;
}

}  // namespace Scores
