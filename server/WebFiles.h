#pragma once
// The game's page (the web build's folder) served at /play/: read once at start, each
// file with its precompressed forms, sent as the browser takes them.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "server/HttpServer.h"

namespace Scores {

class TWebFiles {
 public:
  // Reads the files of the folder the page is made of (index.html, the script, the
  // program, the data, icons, with their .br and .gz beside them): no dotfile, no file of
  // another type, no subfolder, no link that leads out of the folder. Nothing is read from
  // the disk after this, so no request can reach anything else. Throws std::runtime_error
  // when there is no page.
  explicit TWebFiles(const std::filesystem::path& folder);

  // A GET or HEAD below /play/: the file in the coding the browser rates highest, or 404;
  // 304 when the browser's copy of that form is current; 406 when it takes none of them.
  TAnswer Answer(const TRequest& request) const;
  // What a 406 says.
  static constexpr std::string_view NoCodingTaken = "This file comes plain, or as br or gzip where it says so\n";

 private:
  struct TForm {
    std::string Bytes, Tag;
  };
  struct TFile {
    std::string Type;
    std::map<std::string, TForm> Forms;  // by coding: "", "br", "gzip"
  };
  std::map<std::string, TFile> Files;  // by name
};

}  // namespace Scores
