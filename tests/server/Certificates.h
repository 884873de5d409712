#pragma once
// Certificates for a score server that serves HTTPS in a test, made by openssl.
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/server/ServerProcess.h"

namespace ServerTest {

// An authority, a certificate it signed for 127.0.0.1 alone, and a key of nobody's.
struct TCertificates {
  // Declared first, so it exists before the path members below are built from Dir.Path.
  TTempDir Dir;
  std::string Authority = (Dir.Path / "ca.pem").string();
  std::string Certificate = (Dir.Path / "server.pem").string();
  std::string Key = (Dir.Path / "server.key").string();
  std::string OtherKey = (Dir.Path / "other.key").string();

  TCertificates() {
    const std::string config = (Dir.Path / "openssl.cnf").string();
    // dn is empty because -subj names each subject; -extensions picks the ca or leaf section.
    std::ofstream(config) << "[req]\ndistinguished_name = dn\n[dn]\n"
                             "[ca]\nbasicConstraints = critical, CA:true\nkeyUsage = critical, keyCertSign\n"
                             "[leaf]\nbasicConstraints = CA:false\nsubjectAltName = IP:127.0.0.1\n";
    // Every run makes a new unencrypted P-256 key and a certificate valid for two days.
    const std::vector<std::string> make = {"/usr/bin/openssl", "req", "-x509", "-config", config, "-newkey", "ec",
                                           "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2"};
    const auto run = [&](std::vector<std::string> more) {
      std::vector<std::string> args = make;
      args.insert(args.end(), more.begin(), more.end());
      TChild openssl(args, TChild::ErrorsWithOutput);
      const std::string said = openssl.ReadAll(30000);
      if (openssl.Wait(30000) != 0) throw std::runtime_error("openssl failed: " + said);
    };
    // The authority comes first, since the next run signs with ca.pem and ca.key.
    run({"-extensions", "ca", "-subj", "/CN=Test authority", "-keyout", (Dir.Path / "ca.key").string(), "-out",
         Authority});
    run({"-extensions", "leaf", "-subj", "/CN=127.0.0.1", "-CA", Authority, "-CAkey", (Dir.Path / "ca.key").string(),
         "-keyout", Key, "-out", Certificate});
    run({"-extensions", "leaf", "-subj", "/CN=127.0.0.1", "-keyout", OtherKey, "-out",
         (Dir.Path / "other.pem").string()});
  }
};

}  // namespace ServerTest
