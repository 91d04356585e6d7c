// The key-value settings store, kept in an SQLite file in the writable folder.
//
// Durability: every set is its own transaction, committed with the WAL journal and synchronous
// FULL before the call returns, so a value that was set survives the process being killed right
// afterwards (and a power loss). `flush` exists for callers that expect one; nothing is left for
// it to write.
//
// Damage: a store file that cannot be opened or fails the integrity check at open is renamed
// aside ("settings.sqlite.broken-<time>", its journal files likewise), logged, and a fresh store is
// started. When even that is impossible the store lives in memory for this run, with a log line.
//
// Reads of a missing key answer the given default. Values convert between types as SQLite does
// (a stored int read as a string gives its digits). Keys are bound as parameters, never spliced
// into SQL text. All calls are thread-safe (one mutex).
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace eng {

class SettingsStore {
  public:
    static constexpr const char* kFileName = "settings.sqlite";

    static SettingsStore* getInstance();

    bool getBool(const std::string& key, bool def = false);
    int getInt(const std::string& key, int def = 0);
    float getFloat(const std::string& key, float def = 0.0f);
    double getDouble(const std::string& key, double def = 0.0);
    std::string getString(const std::string& key, const std::string& def = std::string());

    // True when the value is stored durably.
    bool setBool(const std::string& key, bool value);
    bool setInt(const std::string& key, int value);
    bool setFloat(const std::string& key, float value);
    bool setDouble(const std::string& key, double value);
    bool setString(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    bool deleteKey(const std::string& key);
    void flush();

    // The store opens itself on first use in the writable folder. `openAt` closes it and opens
    // the store of another folder (the host's --data, tests); `close` lets a test or a forked
    // child start clean. Both are safe to call at any time.
    bool openAt(const std::string& folder);
    void close();
    // Full path of the open store file ("" while closed or in memory).
    std::string getFilePath();

    ~SettingsStore();

  private:
    SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    struct Db;
    bool ensureOpenLocked();
    // True on a store file; false (said once in the log) on the in-memory fallback.
    bool durableLocked();
    bool openLocked(const std::string& folder);

    std::mutex m_mutex;
    std::unique_ptr<Db> m_db;
};

} // namespace eng
