// Contents
//   1. the connection (statements, open with checks, keep-aside of a damaged file)
//   2. gets
//   3. sets, delete, flush
//   4. open and close
#include "engine/io/SettingsStore.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace eng {

namespace {

const char* kTag = "engine";

bool pathExists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Result codes that mean SQLite found the file itself corrupt: only then is it moved aside. A file
// that cannot be opened for lack of descriptors, permissions or a lock is a good file at a bad
// moment, and stays where it is.
bool isDamage(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
}

// Something other than a file (a folder, say) where the store's file belongs.
bool isNotAFile(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Another process may hold the file for a moment (two starting together on a new store, one
// switching the journal mode): SQLite answers busy without waiting in some of those cases, so
// every statement is tried again for a while before it counts as failed.
constexpr int kBusyRetryMs = 10;
constexpr int kBusyGiveUpMs = 10000;
template <typename Run> int retryWhileBusy(Run run) {
    int rc = run();
    for (int waited = 0; isBusy(rc) && waited < kBusyGiveUpMs; waited += kBusyRetryMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryMs));
        rc = run();
    }
    return rc;
}

// One step of a statement; a busy answer resets it and tries again (bindings are kept).
int stepStatement(sqlite3_stmt* st) {
    return retryWhileBusy([st] {
        const int rc = sqlite3_step(st);
        if (isBusy(rc)) sqlite3_reset(st);
        return rc;
    });
}

} // namespace

// ---- 1. the connection --------------------------------------------------------------------------

struct SettingsStore::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    std::string path;            // "" for the in-memory fallback
    bool toldNotDurable = false; // the in-memory fallback has said once that sets are not kept
    std::string folder;
    pid_t pid = 0; // the process that opened it (a forked child must not reuse it)

    ~Db() {
        sqlite3_finalize(get);
        sqlite3_finalize(put);
        sqlite3_finalize(del);
        if (db) sqlite3_close_v2(db);
    }

    // Opens and checks; on failure returns the SQLite result code and leaves `error` set.
    int open(const std::string& file, std::string& error) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) return fail(rc, error);
        sqlite3_extended_result_codes(db, 0);
        sqlite3_busy_timeout(db, 2000);
        if (file != ":memory:") {
            // WAL with synchronous FULL: one journal append and one fsync per committed set.
            if ((rc = exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc, error);
            if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, error);
            if ((rc = quickCheck(error)) != SQLITE_OK) return rc;
        }
        rc = exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        if (rc != SQLITE_OK) return fail(rc, error);
        if ((rc = prepare("SELECT value FROM settings WHERE key = ?1", &get)) != SQLITE_OK ||
            (rc = prepare("INSERT INTO settings (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                          &put)) != SQLITE_OK ||
            (rc = prepare("DELETE FROM settings WHERE key = ?1", &del)) != SQLITE_OK)
            return fail(rc, error);
        pid = ::getpid();
        return SQLITE_OK;
    }

    int exec(const char* sql) {
        return retryWhileBusy([&] { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); });
    }
    int prepare(const char* sql, sqlite3_stmt** st) {
        return retryWhileBusy([&] { return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr); });
    }

    int fail(int rc, std::string& error) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }

    int quickCheck(std::string& error) {
        sqlite3_stmt* st = nullptr;
        int rc = retryWhileBusy([&] { return sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr); });
        if (rc != SQLITE_OK) return fail(rc, error);
        std::string first;
        while ((rc = stepStatement(st)) == SQLITE_ROW) {
            if (first.empty()) {
                const unsigned char* t = sqlite3_column_text(st, 0);
                first = t ? reinterpret_cast<const char*>(t) : "";
            }
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return fail(rc, error);
        if (first != "ok") {
            error = "integrity check: " + first;
            return SQLITE_CORRUPT;
        }
        return SQLITE_OK;
    }
};

namespace {

// Renames `path` and its journal files to "<path>.broken-<local time>[-n]"; false when it cannot.
bool keepAside(const std::string& path, std::string& asideOut) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
    std::string aside = path + ".broken-" + stamp;
    for (int n = 1; pathExists(aside) && n < 1000; ++n)
        aside = path + ".broken-" + stamp + "-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string j = path + suffix;
        if (pathExists(j)) std::rename(j.c_str(), (aside + suffix).c_str());
    }
    asideOut = aside;
    return true;
}

} // namespace

// ---- 4. open and close (first: everything else calls ensureOpenLocked) ------------------------

// Never destroyed: static destructors of other objects and threads still running at exit may
// use it. (Every settings write is already durable, so nothing is lost by not closing at exit.)
SettingsStore* SettingsStore::getInstance() {
    static SettingsStore* instance = new SettingsStore();
    return instance;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

bool SettingsStore::openLocked(const std::string& folderIn) {
    m_db.reset();
    std::string folder = folderIn;
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    std::string path = folder + kFileName;

    std::string error;
    int rc = SQLITE_ERROR;
    if (FileUtils::createDirectory(folder)) {
        // A failed attempt closes its handle before anything else touches the file.
        auto tryOpen = [&] {
            auto db = std::make_unique<Db>();
            rc = db->open(path, error);
            if (rc != SQLITE_OK) return false;
            db->path = path;
            db->folder = folder;
            m_db = std::move(db);
            return true;
        };
        if (tryOpen()) return true;
        std::string aside;
        if ((isDamage(rc) || isNotAFile(path)) && pathExists(path) && keepAside(path, aside)) {
            logPrint(LogPriority::Error, kTag, "settings store %s unusable (%s); kept as %s, starting a fresh store",
                     path.c_str(), error.c_str(), aside.c_str());
            if (tryOpen()) return true;
        }
    } else {
        error = "folder cannot be created";
    }

    logPrint(LogPriority::Error, kTag,
             "settings store %s cannot be opened (%s); settings are kept in memory for this run", path.c_str(),
             error.c_str());
    auto mem = std::make_unique<Db>();
    std::string memError;
    if (mem->open(":memory:", memError) == SQLITE_OK) {
        mem->folder = folder;
        m_db = std::move(mem);
    }
    return false;
}

bool SettingsStore::ensureOpenLocked() {
    if (m_db && m_db->pid != ::getpid()) {
        // Inherited through fork: the parent still owns the connection and its locks, so the child
        // must neither use nor close it. It is abandoned (a small, deliberate leak) and reopened.
        std::string folder = m_db->folder;
        (void)m_db.release();
        openLocked(folder);
    }
    if (!m_db) openLocked(FileUtils::getInstance()->getWritablePath());
    return m_db != nullptr;
}

bool SettingsStore::openAt(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_db && m_db->pid != ::getpid()) (void)m_db.release();
    return openLocked(folder);
}

void SettingsStore::close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_db && m_db->pid != ::getpid()) (void)m_db.release();
    m_db.reset();
}

std::string SettingsStore::getFilePath() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_db ? m_db->path : std::string();
}

// ---- 2. gets --------------------------------------------------------------------------------------

namespace {

// Runs the lookup; on a row calls `take(stmt)` with the value in column 0 (never a NULL value).
template <typename Take> bool lookup(sqlite3_stmt* get, const std::string& key, Take take) {
    sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = stepStatement(get);
    bool found = rc == SQLITE_ROW && sqlite3_column_type(get, 0) != SQLITE_NULL;
    if (found) take(get);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        logPrint(LogPriority::Warn, kTag, "settings store read of \"%s\" failed: %s", key.c_str(),
                 sqlite3_errmsg(sqlite3_db_handle(get)));
    sqlite3_reset(get);
    sqlite3_clear_bindings(get);
    return found;
}

// What `read(stmt)` makes of the key's value, or `def` when the key has none.
template <typename T, typename Read> T valueOr(sqlite3_stmt* get, const std::string& key, T def, Read read) {
    lookup(get, key, [&](sqlite3_stmt* st) { def = read(st); });
    return def;
}

} // namespace

bool SettingsStore::getBool(const std::string& key, bool def) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return def;
    return valueOr(m_db->get, key, def, [](sqlite3_stmt* st) {
        if (sqlite3_column_type(st, 0) == SQLITE_TEXT) {
            std::string t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            return !(t.empty() || t == "0" || t == "false");
        }
        return sqlite3_column_double(st, 0) != 0.0;
    });
}

int SettingsStore::getInt(const std::string& key, int def) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return def;
    return valueOr(m_db->get, key, def, [](sqlite3_stmt* st) { return sqlite3_column_int(st, 0); });
}

float SettingsStore::getFloat(const std::string& key, float def) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return def;
    return valueOr(m_db->get, key, def,
                   [](sqlite3_stmt* st) { return static_cast<float>(sqlite3_column_double(st, 0)); });
}

double SettingsStore::getDouble(const std::string& key, double def) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return def;
    return valueOr(m_db->get, key, def, [](sqlite3_stmt* st) { return sqlite3_column_double(st, 0); });
}

std::string SettingsStore::getString(const std::string& key, const std::string& def) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return def;
    return valueOr(m_db->get, key, def, [](sqlite3_stmt* st) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        int n = sqlite3_column_bytes(st, 0);
        return std::string(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(n));
    });
}

bool SettingsStore::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return false;
    return lookup(m_db->get, key, [](sqlite3_stmt*) {});
}

// ---- 3. sets, delete, flush -----------------------------------------------------------------------

namespace {

// One statement in autocommit mode is one transaction: durable when sqlite3_step answers DONE.
template <typename Bind> bool runWrite(sqlite3_stmt* st, const std::string& key, Bind bindValue) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    bindValue(st);
    int rc = stepStatement(st);
    if (rc != SQLITE_DONE)
        logPrint(LogPriority::Error, kTag, "settings store write of \"%s\" failed: %s", key.c_str(),
                 sqlite3_errmsg(sqlite3_db_handle(st)));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

} // namespace

bool SettingsStore::setBool(const std::string& key, bool value) { return setInt(key, value ? 1 : 0); }

bool SettingsStore::setInt(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return false;
    return runWrite(m_db->put, key, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value); }) && durableLocked();
}

bool SettingsStore::setFloat(const std::string& key, float value) { return setDouble(key, static_cast<double>(value)); }

bool SettingsStore::setDouble(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return false;
    return runWrite(m_db->put, key, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, value); }) && durableLocked();
}

bool SettingsStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return false;
    return runWrite(m_db->put, key,
                    [&](sqlite3_stmt* st) {
                        sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
                    }) &&
           durableLocked();
}

bool SettingsStore::deleteKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return false;
    return runWrite(m_db->del, key, [](sqlite3_stmt*) {}) && durableLocked();
}

bool SettingsStore::durableLocked() {
    if (!m_db->path.empty()) return true;
    if (!m_db->toldNotDurable) {
        m_db->toldNotDurable = true;
        logPrint(LogPriority::Warn, kTag, "settings store in memory: sets are kept for this run only, not stored");
    }
    return false;
}

void SettingsStore::flush() {
    // Every set has been committed durably already; nothing is buffered here.
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureOpenLocked();
}

} // namespace eng
