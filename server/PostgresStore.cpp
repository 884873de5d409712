/*
 * Keeps the score table in PostgreSQL through libpq, behind TScoreStore. Construction connects and
 * then brings the tables up to SchemaVersion by running the steps the database has not yet had.
 * Each public method first calls Reconnect, which restores a dropped connection and reapplies the
 * session settings. Queries send texts as raw bytes and numbers as decimal text, and ask for
 * binary results, which Int4, Int8 and Rows decode. Any failed statement becomes an EStoreError
 * through Check, and work spanning several statements runs in one transaction that is rolled back
 * when anything throws; all of it shares one connection, with no lock of its own.
 */
#include <endian.h>
#include <libpq-fe.h>

#include <cstring>
#include <iterator>
#include <memory>

#include "server/ScoreStore.h"

namespace Scores {

namespace {

// Each step brings the tables one version up. A new step goes at the end; a step that has
// shipped is never changed. Texts are kept as the game's bytes.
constexpr const char* Steps[] = {
    "CREATE TABLE IF NOT EXISTS results ("
    " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name BYTEA NOT NULL, score INTEGER NOT NULL,"
    " add_info BYTEA NOT NULL, submitted BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS results_best ON results (score DESC, id);",
    // Proven results: game is the re-played game's state checksum, NULL for a result
    // only submitted; client is the address the result came from, to find the submission
    // a replay proves.
    "ALTER TABLE results ADD COLUMN client TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE results ADD COLUMN game BIGINT;"
    "CREATE UNIQUE INDEX results_game ON results (game);"
    "CREATE INDEX results_proven_best ON results (score DESC, id) WHERE game IS NOT NULL;"
    "CREATE INDEX results_unproven ON results (client, score) WHERE game IS NULL;"
    "CREATE TABLE replays (result_id BIGINT PRIMARY KEY REFERENCES results (id), bytes BYTEA NOT NULL);",
    // One race, one row: race is the re-played race's identity (NULL on rows proven before
    // it was kept). Replays waiting for their re-play are kept here until then.
    "ALTER TABLE results ADD COLUMN race BIGINT;"
    "CREATE UNIQUE INDEX results_race ON results (race);"
    "CREATE INDEX results_proven_client ON results (client, submitted) WHERE game IS NOT NULL;"
    "CREATE INDEX results_proven_name ON results (name, submitted) WHERE game IS NOT NULL;"
    "CREATE TABLE pending (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, client TEXT NOT NULL,"
    " received BIGINT NOT NULL, name BYTEA NOT NULL, score INTEGER NOT NULL, bytes BYTEA NOT NULL);"
    "CREATE INDEX pending_claims ON pending (client, score);",
    // A copy is no result: opening is a digest of the race's start and its first racing
    // frames' controls (NULL for a shorter race and on rows proven before it was kept).
    "ALTER TABLE results ADD COLUMN opening BIGINT;"
    "CREATE INDEX results_opening ON results (opening) WHERE opening IS NOT NULL;",
};
// What a row is read as (see Rows).
#define ROW_COLUMNS                                                                                 \
  "id, name, score, add_info, submitted, game IS NOT NULL, game IS NULL AND EXISTS (SELECT 1 FROM pending p" \
  " WHERE p.client = results.client AND p.score = results.score AND p.name = results.name)"
// The stored version is the index of the next step to run: a database at version 2 of 4 runs
// Steps[2] and Steps[3], then records 4.
constexpr int SchemaVersion = int(std::size(Steps));
// Servers that start together take turns at the upgrade under this lock; the number is
// ours alone.
constexpr const char* UpgradeLock = "SELECT pg_advisory_xact_lock(7215730452)";
// One statement carries at most this many results; a larger batch is several in one
// transaction.
constexpr size_t RowsPerInsert = 1000;

// libpq messages end in a newline; this strips trailing newlines and spaces so the text fits
// inside an EStoreError message. A null message gives an empty string.
std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Owns one PGresult and clears it when it leaves scope, so every early return and throw frees it;
// copying is deleted so a result is cleared once.
struct TResult {
  PGresult* Handle = nullptr;
  explicit TResult(PGresult* handle) : Handle(handle) {}
  ~TResult() { PQclear(Handle); }
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
};

// Binary int4 values arrive big-endian; memcpy reads the four bytes without an unaligned load, and
// be32toh turns them into host order.
int32_t Int4(const char* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, 4);
  return int32_t(be32toh(value));
}

// The eight-byte counterpart, used for BIGINT ids, times and the replay-byte sums in Stored.
int64_t Int8(const char* bytes) {
  uint64_t value;
  std::memcpy(&value, bytes, 8);
  return int64_t(be64toh(value));
}

class TPostgresStore : public TScoreStore {
 public:
  // A store exists only once the connection is up and the tables are at SchemaVersion; either step
  // throws EStoreError otherwise.
  explicit TPostgresStore(const std::string& uri) : Uri(uri) {
    Connect();
    Upgrade();
  }

  // Rows go RowsPerInsert to a statement. Above that, the statements are wrapped in one
  // transaction so all rows land or none do; 2500 entries become inserts of 1000, 1000 and 500
  // between BEGIN and COMMIT. Up to 1000 entries is one statement, atomic on its own. An empty
  // vector does nothing.
  void Add(const std::vector<TScoreEntry>& entries) override {
    if (entries.empty()) return;
    Reconnect();
    const bool several = entries.size() > RowsPerInsert;
    if (several) Exec("BEGIN");
    try {
      for (size_t first = 0; first < entries.size(); first += RowsPerInsert)
        InsertRows(entries, first, std::min(entries.size(), first + RowsPerInsert));
      if (several) Exec("COMMIT");
    } catch (...) {
      // ROLLBACK is only sent while the connection is up, since a lost connection takes its open
      // transaction with it; its result is cleared unchecked so the original exception is the one
      // rethrown.
      if (several && PQstatus(Conn) == CONNECTION_OK) PQclear(PQexec(Conn, "ROLLBACK"));
      throw;
    }
  }

  // Ordering by score and then id keeps ties in the order they were stored. LIMIT takes Count rows
  // after skipping First, so First 20 and Count 10 give places 21 to 30. Parameters go as text,
  // the result comes back binary for Rows.
  std::vector<TScoreEntry> Best(const TTableView& view) override {
    Reconnect();
    const std::string count = std::to_string(view.Count), first = std::to_string(view.First);
    const char* values[] = {count.c_str(), first.c_str()};
    TResult result(PQexecParams(Conn,
                                view.ProvenOnly ? "SELECT " ROW_COLUMNS " FROM results WHERE game IS NOT NULL"
                                                  " ORDER BY score DESC, id LIMIT $1 OFFSET $2"
                                                : "SELECT " ROW_COLUMNS " FROM results"
                                                  " ORDER BY score DESC, id LIMIT $1 OFFSET $2",
                                2, nullptr, values, nullptr, nullptr, 1));
    Check(result, PGRES_TUPLES_OK);
    return Rows(result);
  }

  // Decides within one transaction how a re-played result is kept, checking in this order: its
  // game checksum already stored (Again), its race already stored (SameRace), its opening already
  // stored under another name (Copy), or the replay over the per-address or per-name byte share
  // (OverShare). After those, a matching unproven submission is marked proven (Merged); failing
  // that, a new proven row is inserted (New). Only Merged and New store the replay, and every
  // outcome that commits drops the pending row.
  TProvenStored AddProven(const TProvenResult& result) override {
    const TScoreEntry& e = result.Entry;
    Reconnect();
    Exec("BEGIN");
    try {
      TProvenStored stored;
      // Game, race and opening are cast to int64_t and written in decimal, matching the signed
      // BIGINT columns; opening stays an empty string when the race has none.
      const std::string game = std::to_string(int64_t(result.Game)), race = std::to_string(int64_t(result.Race)),
                        score = std::to_string(e.Score), time = std::to_string(e.Time),
                        since = std::to_string(result.MatchSince),
                        opening = result.Opening ? std::to_string(int64_t(*result.Opening)) : std::string();
      // Seen before: the row as it is, the waiting replay let go.
      const auto seen = [&](TProvenStored::THow how, const char* sql, const std::string& key) {
        // On a hit, the lambda itself commits, so the caller must return stored at once. The row
        // found is returned unchanged, and the new replay is not kept.
        const char* values[] = {key.c_str()};
        TResult row(PQexecParams(Conn, sql, 1, nullptr, values, nullptr, nullptr, 1));
        Check(row, PGRES_TUPLES_OK);
        if (PQntuples(row.Handle) == 0) return false;
        stored = {how, Rows(row).front()};
        DropPendingRow(result.Pending);
        Exec("COMMIT");
        return true;
      };
      if (seen(TProvenStored::Again, "SELECT " ROW_COLUMNS " FROM results WHERE game = $1", game)) return stored;
      if (seen(TProvenStored::SameRace, "SELECT " ROW_COLUMNS " FROM results WHERE race = $1", race)) return stored;
      if (result.Opening) {
        // Servers proving two copies of one opening at once take turns here, so the second
        // sees the first's row; the lock goes with the transaction.
        const char* lockValues[] = {opening.c_str()};
        // The two-key form of the advisory lock takes two ints, so the 64-bit opening is split:
        // the shift gives the high 32 bits and the bit(32) cast the low 32. The lock's result is
        // unused, so it is asked for as text.
        TResult lock(PQexecParams(Conn, "SELECT pg_advisory_xact_lock(($1::bigint >> 32)::int, $1::bigint::bit(32)::int)",
                                  1, nullptr, lockValues, nullptr, nullptr, 0));
        Check(lock, PGRES_TUPLES_OK);
        // The name goes as bytea and is compared byte for byte. The same opening under the same
        // name is not a copy; among other names, the earliest row by id is returned.
        const char* values[] = {opening.c_str(), e.Name.data()};
        const int lengths[] = {0, int(e.Name.size())};
        const int formats[] = {0, 1};
        TResult copied(PQexecParams(Conn,
                                    "SELECT " ROW_COLUMNS " FROM results WHERE opening = $1 AND name <> $2"
                                    " ORDER BY id LIMIT 1",
                                    2, nullptr, values, lengths, formats, 1));
        Check(copied, PGRES_TUPLES_OK);
        if (PQntuples(copied.Handle) > 0) {
          stored = {TProvenStored::Copy, Rows(copied).front()};
          DropPendingRow(result.Pending);
          Exec("COMMIT");
          return stored;
        }
      }
      // The replay bytes already stored since StoreSince for this client, and separately for this
      // name, plus this replay, must each stay within their limit. For example, 900 000 stored
      // plus a 200 000-byte replay against a 1 000 000 limit gives OverShare. The entry returned
      // is the submitted one, with no database id, and Proven is not set on this path.
      if (Stored("s.client = $1", e.Client, false, result.StoreSince) + result.Replay.size() >
              result.StoreBytesPerAddress ||
          Stored("s.name = $1", e.Name, true, result.StoreSince) + result.Replay.size() > result.StoreBytesPerName) {
        stored = {TProvenStored::OverShare, e};
        DropPendingRow(result.Pending);
        Exec("COMMIT");
        return stored;
      }
      {
        // Texts as bytes, numbers as decimal text.
        const char* values[] = {e.Client.c_str(), score.c_str(), e.Name.data(), e.AddInfo.data(), since.c_str()};
        const int lengths[] = {0, 0, int(e.Name.size()), int(e.AddInfo.size()), 0};
        const int formats[] = {0, 0, 1, 1, 0};
        // Finds the newest unproven row with the same client, score, name and add_info, submitted
        // at or after MatchSince. FOR UPDATE locks that row, so a second transaction merging into
        // the same row waits for this one.
        TResult match(PQexecParams(Conn,
                                   "SELECT " ROW_COLUMNS " FROM results WHERE game IS NULL AND client = $1"
                                   " AND score = $2 AND name = $3 AND add_info = $4 AND submitted >= $5"
                                   " ORDER BY id DESC LIMIT 1 FOR UPDATE",
                                   5, nullptr, values, lengths, formats, 1));
        Check(match, PGRES_TUPLES_OK);
        if (PQntuples(match.Handle) > 0) stored = {TProvenStored::Merged, Rows(match).front()};
      }
      if (stored.How == TProvenStored::Merged) {
        const std::string id = std::to_string(stored.Entry.Id);
        // A null pointer in values sends SQL NULL, so opening stays NULL when the race has none.
        // The unique indexes on game and race make a concurrent duplicate fail here, and that
        // error rolls back the whole transaction.
        const char* values[] = {game.c_str(), race.c_str(), id.c_str(), result.Opening ? opening.c_str() : nullptr};
        TResult mark(PQexecParams(Conn, "UPDATE results SET game = $1, race = $2, opening = $4 WHERE id = $3", 4,
                                  nullptr, values, nullptr, nullptr, 0));
        Check(mark, PGRES_COMMAND_OK);
      } else {
        // A new row is proven from the start; its submitted time is the entry's Time. The id comes
        // back binary through RETURNING.
        const char* values[] = {e.Name.data(), score.c_str(), e.AddInfo.data(), time.c_str(), e.Client.c_str(),
                                game.c_str(), race.c_str(), result.Opening ? opening.c_str() : nullptr};
        const int lengths[] = {int(e.Name.size()), 0, int(e.AddInfo.size()), 0, 0, 0, 0, 0};
        const int formats[] = {1, 0, 1, 0, 0, 0, 0, 0};
        TResult insert(PQexecParams(Conn,
                                    "INSERT INTO results (name, score, add_info, submitted, client, game, race, opening)"
                                    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id",
                                    8, nullptr, values, lengths, formats, 1));
        Check(insert, PGRES_TUPLES_OK);
        stored = {TProvenStored::New, e};
        stored.Entry.Id = Int8(PQgetvalue(insert.Handle, 0, 0));
      }
      // Only Merged and New reach here. result_id is the primary key of replays, so a second
      // replay for the same result fails and rolls back.
      stored.Entry.Proven = true;
      const std::string id = std::to_string(stored.Entry.Id);
      const char* values[] = {id.c_str(), result.Replay.data()};
      const int lengths[] = {0, int(result.Replay.size())};
      const int formats[] = {0, 1};
      TResult keep(PQexecParams(Conn, "INSERT INTO replays (result_id, bytes) VALUES ($1, $2)", 2, nullptr, values,
                                lengths, formats, 0));
      Check(keep, PGRES_COMMAND_OK);
      DropPendingRow(result.Pending);
      Exec("COMMIT");
      return stored;
    } catch (...) {
      // Any throw inside the transaction ends up here; ROLLBACK is sent only while the connection
      // is up.
      if (PQstatus(Conn) == CONNECTION_OK) PQclear(PQexec(Conn, "ROLLBACK"));
      throw;
    }
  }

  // The replay of a proven result, or nullopt when no replay is stored for that id.
  std::optional<std::string> Replay(int64_t id) override {
    return OneBlob("SELECT bytes FROM replays WHERE result_id = $1", id);
  }

  // Rows' last column is true only for an unproven row that has a pending replay with the same
  // client, score and name. An unknown id gives false.
  bool AwaitsProof(int64_t id) override {
    Reconnect();
    const std::string number = std::to_string(id);
    const char* values[] = {number.c_str()};
    TResult result(PQexecParams(Conn, "SELECT " ROW_COLUMNS " FROM results WHERE id = $1", 1, nullptr, values,
                                nullptr, nullptr, 1));
    Check(result, PGRES_TUPLES_OK);
    return PQntuples(result.Handle) > 0 && Rows(result).front().Pending;
  }

  // Stores a replay that waits for its re-play and returns the new row's id; r.Id is not read.
  int64_t AddPending(const TPendingReplay& r) override {
    Reconnect();
    const std::string received = std::to_string(r.Received), score = std::to_string(r.Score);
    const char* values[] = {r.Client.c_str(), received.c_str(), r.Name.data(), score.c_str(), r.Bytes.data()};
    const int lengths[] = {0, 0, int(r.Name.size()), 0, int(r.Bytes.size())};
    const int formats[] = {0, 0, 1, 0, 1};
    TResult insert(PQexecParams(Conn,
                                "INSERT INTO pending (client, received, name, score, bytes) VALUES ($1, $2, $3, $4, $5)"
                                " RETURNING id",
                                5, nullptr, values, lengths, formats, 1));
    Check(insert, PGRES_TUPLES_OK);
    return Int8(PQgetvalue(insert.Handle, 0, 0));
  }

  std::optional<std::string> PendingBytes(int64_t id) override {
    return OneBlob("SELECT bytes FROM pending WHERE id = $1", id);
  }

  // Bytes is left empty here; PendingBytes fetches the bytes one id at a time. The list is in id
  // order, so the oldest comes first.
  std::vector<TPendingReplay> Pending() override {
    Reconnect();
    TResult result(PQexecParams(Conn, "SELECT id, client, received, name, score FROM pending ORDER BY id", 0, nullptr,
                                nullptr, nullptr, nullptr, 1));
    Check(result, PGRES_TUPLES_OK);
    std::vector<TPendingReplay> all;
    for (int row = 0; row < PQntuples(result.Handle); ++row) {
      const auto text = [&](int column) {
        return std::string(PQgetvalue(result.Handle, row, column), size_t(PQgetlength(result.Handle, row, column)));
      };
      TPendingReplay r;
      r.Id = Int8(PQgetvalue(result.Handle, row, 0));
      r.Client = text(1);
      r.Received = Int8(PQgetvalue(result.Handle, row, 2));
      r.Name = text(3);
      r.Score = Int4(PQgetvalue(result.Handle, row, 4));
      all.push_back(std::move(r));
    }
    return all;
  }

  // An id of 0 does nothing (see DropPendingRow).
  void DropPending(int64_t id) override {
    Reconnect();
    DropPendingRow(id);
  }

 private:
  // With expand_dbname set to 1, the dbname value is parsed as a URI or connection string and its
  // settings override the keys before it. connect_timeout is 5 seconds. On failure the handle is
  // still owned and freed by Handle.
  void Connect() {
    // The URI comes last so that what it says wins over our defaults.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"5", "sprayrush-scores", Uri.c_str(), nullptr};
    Handle.reset(PQconnectdbParams(keys, values, 1));
    Conn = Handle.get();
    if (PQstatus(Conn) != CONNECTION_OK)
      throw EStoreError("Score database cannot be reached: " + Trimmed(PQerrorMessage(Conn)));
    Session();
  }

  // What every session needs: a commit is acknowledged only once it is on the disk,
  // nothing waits for ever, and notices ("already exists, skipping") stay in the server's log.
  void Session() {
    // SET lasts only for the session, so Reconnect runs these again on every new connection.
    Exec("SET synchronous_commit = on");
    Exec("SET statement_timeout = '10s'");
    Exec("SET client_min_messages = warning");
  }

  // PQstatus reports what libpq last saw, so a silently dropped connection first shows up as a
  // failed statement, and the next call resets it. PQreset reconnects with the same parameters and
  // keeps the same PGconn object.
  void Reconnect() {
    if (PQstatus(Conn) == CONNECTION_OK) return;
    PQreset(Conn);
    if (PQstatus(Conn) != CONNECTION_OK)
      throw EStoreError("Score database cannot be reached: " + Trimmed(PQerrorMessage(Conn)));
    Session();
  }

  // Runs in one transaction that holds UpgradeLock until COMMIT, so a second server starting at
  // the same time reads the version only after the first has finished its steps. An empty version
  // table starts at 0.
  void Upgrade() {
    Exec("BEGIN");
    try {
      Exec(UpgradeLock);
      Exec("CREATE TABLE IF NOT EXISTS sprayrush_schema (version INTEGER NOT NULL)");
      int version = 0;
      {
        TResult result(PQexec(Conn, "SELECT version FROM sprayrush_schema"));
        Check(result, PGRES_TUPLES_OK);
        if (PQntuples(result.Handle) == 0)
          Exec("INSERT INTO sprayrush_schema VALUES (0)");
        else
          version = std::atoi(PQgetvalue(result.Handle, 0, 0));
      }
      if (version > SchemaVersion)
        throw EStoreError("Score database was made by a newer server (tables version " + std::to_string(version) +
                          ", this server knows " + std::to_string(SchemaVersion) + ")");
      // Each step holds several statements in one string; PQexec runs them all and reports the
      // last one, and the step is checked as a whole.
      for (int step = version; step < SchemaVersion; ++step) Exec(Steps[step]);
      // Written even when unchanged: it proves at start that the database takes writes.
      Exec(("UPDATE sprayrush_schema SET version = " + std::to_string(SchemaVersion)).c_str());
      {
        // A plain PQexec returns text, so the boolean comes back as "t" or "f".
        TResult result(PQexec(Conn, "SELECT has_table_privilege('results', 'INSERT')"));
        Check(result, PGRES_TUPLES_OK);
        if (std::strcmp(PQgetvalue(result.Handle, 0, 0), "t") != 0)
          throw EStoreError("Score database cannot be written: this user may not add to the results table");
      }
      Exec("COMMIT");
    } catch (...) {
      // ROLLBACK is sent without checking the connection; its result is discarded and the error
      // rethrown.
      PQclear(PQexec(Conn, "ROLLBACK"));
      throw;
    }
  }

  // Rows of ROW_COLUMNS in binary form.
  static std::vector<TScoreEntry> Rows(const TResult& result) {
    std::vector<TScoreEntry> entries;
    // Columns in ROW_COLUMNS order: id, name, score, add_info, submitted, then two booleans, each
    // sent in binary as a single byte that is non-zero for true.
    const int rows = PQntuples(result.Handle);
    entries.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
      const auto text = [&](int column) {
        return std::string(PQgetvalue(result.Handle, row, column), size_t(PQgetlength(result.Handle, row, column)));
      };
      TScoreEntry entry{text(1), Int4(PQgetvalue(result.Handle, row, 2)), text(3),
                        Int8(PQgetvalue(result.Handle, row, 4))};
      entry.Id = Int8(PQgetvalue(result.Handle, row, 0));
      entry.Proven = PQgetvalue(result.Handle, row, 5)[0] != 0;
      entry.Pending = PQgetvalue(result.Handle, row, 6)[0] != 0;
      entries.push_back(std::move(entry));
    }
    return entries;
  }

  // Builds one multi-row INSERT with five placeholders per row: row k gets $5k+1 to $5k+5, so the
  // second row uses $6 to $10. Score and time strings are all built in the first loop, and
  // pointers into them are taken only in the second, after numbers has stopped growing.
  void InsertRows(const std::vector<TScoreEntry>& entries, size_t first, size_t end) {
    std::string sql = "INSERT INTO results (name, score, add_info, submitted, client) VALUES ";
    std::vector<std::string> numbers;
    numbers.reserve((end - first) * 2);
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (size_t i = first; i < end; ++i) {
      const size_t n = (i - first) * 5;
      sql += (i == first ? "($" : ", ($") + std::to_string(n + 1) + ", $" + std::to_string(n + 2) + ", $" +
             std::to_string(n + 3) + ", $" + std::to_string(n + 4) + ", $" + std::to_string(n + 5) + ")";
      numbers.push_back(std::to_string(entries[i].Score));
      numbers.push_back(std::to_string(entries[i].Time));
    }
    for (size_t i = first; i < end; ++i) {
      const std::string& score = numbers[(i - first) * 2];
      const std::string& time = numbers[(i - first) * 2 + 1];
      // The texts go as bytes, the numbers as decimal text.
      values.insert(values.end(), {entries[i].Name.data(), score.c_str(), entries[i].AddInfo.data(), time.c_str(),
                                   entries[i].Client.c_str()});
      lengths.insert(lengths.end(), {int(entries[i].Name.size()), 0, int(entries[i].AddInfo.size()), 0, 0});
      formats.insert(formats.end(), {1, 0, 1, 0, 0});
    }
    TResult result(PQexecParams(Conn, sql.c_str(), int(values.size()), nullptr, values.data(), lengths.data(),
                                formats.data(), 0));
    Check(result, PGRES_COMMAND_OK);
  }

  // The first column of the first row, as raw bytes from the binary result; nullopt when no row
  // matches.
  std::optional<std::string> OneBlob(const char* sql, int64_t id) {
    Reconnect();
    const std::string number = std::to_string(id);
    const char* values[] = {number.c_str()};
    TResult result(PQexecParams(Conn, sql, 1, nullptr, values, nullptr, nullptr, 1));
    Check(result, PGRES_TUPLES_OK);
    if (PQntuples(result.Handle) == 0) return std::nullopt;
    return std::string(PQgetvalue(result.Handle, 0, 0), size_t(PQgetlength(result.Handle, 0, 0)));
  }

  // Id 0 means there is no pending row. Inside AddProven this runs in the caller's transaction,
  // and deleting an id that is already gone is not an error.
  void DropPendingRow(int64_t id) {
    if (id == 0) return;
    const std::string number = std::to_string(id);
    const char* values[] = {number.c_str()};
    TResult drop(PQexecParams(Conn, "DELETE FROM pending WHERE id = $1", 1, nullptr, values, nullptr, nullptr, 0));
    Check(drop, PGRES_COMMAND_OK);
  }

  // The bytes of the replays stored since a time on the rows where column = $1 (text, or
  // the game's bytes).
  size_t Stored(const char* where, const std::string& value, bool bytes, int64_t since) {
    // where is spliced into the SQL text; the value goes as text or as bytea depending on bytes.
    // Only proven rows submitted at or after since count, and COALESCE gives 0 when there are
    // none.
    const std::string from = std::to_string(since);
    const char* values[] = {value.data(), from.c_str()};
    const int lengths[] = {int(value.size()), 0};
    const int formats[] = {bytes ? 1 : 0, 0};
    TResult sum(PQexecParams(Conn,
                             (std::string("SELECT COALESCE(SUM(octet_length(r.bytes)), 0)::BIGINT FROM replays r"
                                          " JOIN results s ON s.id = r.result_id WHERE s.game IS NOT NULL AND ") +
                              where + " AND s.submitted >= $2")
                                 .c_str(),
                             2, nullptr, values, lengths, formats, 1));
    Check(sum, PGRES_TUPLES_OK);
    return size_t(Int8(PQgetvalue(sum.Handle, 0, 0)));
  }

  // For statements without parameters. Check also accepts rows here, so lock SELECTs can go
  // through Exec.
  void Exec(const char* sql) {
    TResult result(PQexec(Conn, sql));
    Check(result, PGRES_COMMAND_OK);
  }

  // A command that returns rows still passes. A null result, as from a lost connection, takes its
  // message from the connection instead. Read-only and permission SQLSTATEs get a "cannot be
  // written" prefix.
  void Check(const TResult& result, ExecStatusType expected) {
    if (PQresultStatus(result.Handle) == expected || (expected == PGRES_COMMAND_OK &&
                                                      PQresultStatus(result.Handle) == PGRES_TUPLES_OK))
      return;
    const char* state = PQresultErrorField(result.Handle, PG_DIAG_SQLSTATE);
    std::string message = Trimmed(result.Handle ? PQresultErrorMessage(result.Handle) : PQerrorMessage(Conn));
    // 25006: a read-only transaction (a standby, or read-only by default); 42501: no right.
    if (state && (std::strcmp(state, "25006") == 0 || std::strcmp(state, "42501") == 0))
      message = "cannot be written: " + message;
    throw EStoreError("Score database: " + message);
  }

  std::string Uri;
  // Handle owns the connection and frees it with PQfinish; Conn is the raw pointer the libpq calls
  // use, and it stays valid across PQreset.
  std::unique_ptr<PGconn, decltype(&PQfinish)> Handle{nullptr, PQfinish};
  PGconn* Conn = nullptr;
};

}  // namespace

// Throws whatever the constructor throws: an unreachable database, a newer schema or a store that
// cannot be written.
std::unique_ptr<TScoreStore> OpenPostgresStore(const std::string& uri) { return std::make_unique<TPostgresStore>(uri); }

}  // namespace Scores
