// File access of the engine: search paths, name resolution, whole-file reads, the writable folder.
//
// Resolution. A relative name is looked up as <search path> + <name> for each search path in order;
// the first entry that exists wins. Relative search paths are relative to the resource root (the
// asset pack folder); the resource root itself is always searched last unless it is listed already.
// An absolute name (starting with "/") is taken as it stands. Names are joined verbatim: nothing is
// normalised, "." and ".." are not interpreted or rejected, "~" and variables are not expanded, and
// nothing is globbed. A caller that builds a name from outside input must clean that input itself.
//
// Threads. Resolution, reads and existence tests may run on any thread (the layout preloader's
// workers use them). The search-path list and the hit cache are guarded by one mutex; the file read
// itself runs outside it. Changing search paths is meant for the engine thread at start-up.
//
// Writes (string, bytes, copy) go to a temporary file in the target's folder and are renamed over
// the target, so a reader never sees a half-written file and a failed write leaves the old one.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
  public:
    static FileUtils* getInstance();

    // ---- resource root and search paths ----
    // The asset pack folder; a "/" is appended when missing. Default: the working folder at first use.
    void setDefaultResourceRootPath(const std::string& dir);
    std::string getDefaultResourceRootPath() const;

    // Replaces the list (relative entries are taken against the resource root).
    void setSearchPaths(const std::vector<std::string>& paths);
    // Appends a path, or puts it first when `front` is true (as "zh-cn/" is at start-up).
    // A path already in the list is not added twice.
    void addSearchPath(const std::string& path, bool front = false);
    // The effective list as absolute folders ending with "/", in lookup order (root included).
    std::vector<std::string> getSearchPaths() const;
    // Changes whenever resolved names may resolve differently (search paths changed, cache purged):
    // callers that remember a name's full path keep it only while this stays the same.
    unsigned getResolutionGeneration() const;

    // The full path of an existing file or folder, or "" when none of the search paths has it.
    std::string fullPathForFilename(const std::string& name) const;
    static bool isAbsolutePath(const std::string& path);
    // Forgets resolved names (done automatically when search paths or the root change).
    void purgeCachedEntries();

    // ---- reading (any thread) ----
    bool isFileExist(const std::string& name) const; // a regular file, through the search paths
    // Whole-file reads through the search paths. The bool forms tell a missing file from an empty
    // one; the others answer an empty result and log when the file cannot be read.
    bool readFile(const std::string& name, std::string& out) const;
    bool readFile(const std::string& name, std::vector<uint8_t>& out) const;
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // ---- folders and files (paths as given; no search paths) ----
    static bool isDirectoryExist(const std::string& path);
    // Creates every missing level with permissions 0755; true when the folder exists afterwards.
    static bool createDirectory(const std::string& path);
    // `remove(3)` of a file: true on success.
    bool removeFile(const std::string& path);

    struct DirEntry {
        std::string name; // without the folder
        bool isDirectory;
    };
    // Entries of a folder except "." and "..", in the order the system yields them; empty when the
    // folder cannot be opened.
    static std::vector<DirEntry> listDirectory(const std::string& dir);

    // Atomic writes (temporary file + rename). False and a log line on failure.
    static bool writeStringToFile(const std::string& data, const std::string& path);
    static bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path);
    static bool writeDataToFile(const void* data, size_t size, const std::string& path);
    // Copies every byte of `from` to `to`. A source that cannot be read leaves `to` untouched.
    static bool copyFile(const std::string& from, const std::string& to);

    // ---- writable folder ----
    // Where the settings store and written files live; always ends with "/". Default:
    // $XDG_DATA_HOME/pemmy-house/ (or ~/.local/share/pemmy-house/), created at first use.
    std::string getWritablePath() const;
    // That default, worked out from the environment; nothing is created.
    static std::string defaultWritablePath();
    // Sets it (the host's --data, tests); the folder is created when missing.
    void setWritablePath(const std::string& dir);

  private:
    FileUtils();
    void rebuildSearchPathsLocked() const;
    void ensureRootLocked() const;
    void clearCacheLocked() const;

    mutable std::mutex m_mutex;
    mutable std::string m_root;                // ends with "/"
    std::vector<std::string> m_requestedPaths; // as given, each ending with "/"
    mutable std::vector<std::string> m_fullPaths;
    mutable bool m_pathsDirty = true;
    mutable std::unordered_map<std::string, std::string> m_cache; // name -> full path (hits only)
    mutable unsigned m_generation = 0;                            // bumped whenever the cache is cleared
    mutable std::string m_writable;                               // ends with "/"
};

} // namespace eng
