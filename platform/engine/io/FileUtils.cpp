// Contents
//   1. helpers (folder suffix, stat, whole-descriptor read, atomic write)
//   2. resource root, search paths, resolution
//   3. reading
//   4. folders and files
//   5. writable folder
#include "engine/io/FileUtils.h"

#include "engine/base/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

const char* kTag = "engine";
// A whole-file read larger than this is refused: nothing the game reads comes near it, and a
// runaway size (a device file, a wrong path) must not exhaust memory.
constexpr size_t kMaxReadBytes = size_t(1) << 30;

// An empty string stays empty on purpose: as a search path it stands for the resource root, while
// "/" would be the root of the file system.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

// stat follows symbolic links, so a link is judged by its target and a dangling one counts as
// missing.
bool statPath(const std::string& path, struct stat& st) { return !path.empty() && ::stat(path.c_str(), &st) == 0; }

bool exists(const std::string& path) {
    struct stat st;
    return statPath(path, st);
}

std::string currentFolder() {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) return withSlash(buf);
    return "./";
}

// Reads a regular file whole into any byte container with resize() and data().
template <typename Buffer> bool readWhole(const std::string& path, Buffer& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        logPrint(LogPriority::Warn, kTag, "cannot open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st;
    // Tested on the open descriptor, not on the path, so the file checked is the file read even if
    // the name is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        logPrint(LogPriority::Warn, kTag, "not a regular file: %s", path.c_str());
        ::close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxReadBytes) {
        logPrint(LogPriority::Warn, kTag, "file too large to read whole: %s", path.c_str());
        ::close(fd);
        return false;
    }
    // The size is a hint only: the file may change while it is read.
    size_t cap = static_cast<size_t>(st.st_size) + 1;
    // The buffer has one byte more than the reported size, so a file that did not grow reaches its
    // end without a resize: for 100 bytes the first read can fill 100 of 101, and the next returns
    // 0. It also keeps out[0] valid for an empty file.
    size_t used = 0;
    out.resize(cap);
    for (;;) {
        if (used == cap) {
            // A file that keeps growing, or that reports a smaller size than it delivers, is
            // stopped here, since the size test above saw just the reported size.
            if (cap >= kMaxReadBytes) {
                logPrint(LogPriority::Warn, kTag, "file too large to read whole: %s", path.c_str());
                ::close(fd);
                out.clear();
                return false;
            }
            cap *= 2;
            out.resize(cap);
        }
        ssize_t n = ::read(fd, reinterpret_cast<char*>(&out[0]) + used, cap - used);
        if (n < 0) {
            // A signal interrupted the call before any data arrived; the same read is simply tried
            // again.
            if (errno == EINTR) continue;
            logPrint(LogPriority::Warn, kTag, "read failed for %s: %s", path.c_str(), std::strerror(errno));
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    // Cuts off the unused tail, so the buffer's size is the number of bytes actually read.
    out.resize(used);
    return true;
}

// write() may accept fewer bytes than asked, so the loop advances by what was taken until nothing
// is left. On false, errno still holds the cause for the caller to log. A size of 0 succeeds
// without touching `data`.
bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes into a temporary file beside the target, syncs it and renames it over the target.
bool atomicWrite(const void* data, size_t size, const std::string& path) {
    if (path.empty() || path.back() == '/') {
        logPrint(LogPriority::Warn, kTag, "cannot write to \"%s\": not a file path", path.c_str());
        return false;
    }
    // The temporary file has to be in the target's folder because rename() works only within one
    // file system.
    std::string tmpl = path + ".tmp.XXXXXX";
    // mkstemp replaces the X characters in place, so `tmpl` is the real name from here on. It
    // creates the file readable by its owner alone; the fchmod below opens it to other readers.
    int fd = ::mkstemp(&tmpl[0]);
    if (fd < 0) {
        logPrint(LogPriority::Warn, kTag, "cannot create %s: %s", tmpl.c_str(), std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    // Synced before the rename, so that the target name does not come to point at data that has
    // not reached the disk yet.
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    // Saved at once, because the close below may overwrite errno.
    int err = errno;
    // close() stands first in the expression so that it runs even after a failed write; otherwise
    // the descriptor would leak.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        logPrint(LogPriority::Warn, kTag, "write of %s failed: %s", path.c_str(), std::strerror(err));
        ::unlink(tmpl.c_str());
    }
    return ok;
}

} // namespace

// ---- 2. resource root, search paths, resolution ---------------------------------------------

// Never destroyed: static destructors of other objects and threads still running at exit may
// use it.
FileUtils* FileUtils::getInstance() {
    // The language runs this initialisation once, even when several threads make the first call
    // together.
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() = default;

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The methods ending in "Locked" expect the caller to hold m_mutex. The mutex is not recursive, so
// they must not call the public methods that lock it. Fixing the root late counts as a change of
// root: the path list becomes dirty and the generation goes up.
void FileUtils::ensureRootLocked() const {
    if (m_root.empty()) {
        m_root = currentFolder();
        m_pathsDirty = true;
        clearCacheLocked();
    }
}

void FileUtils::setDefaultResourceRootPath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string root = dir.empty() ? currentFolder() : withSlash(dir);
    if (!isAbsolutePath(root)) root = currentFolder() + root;
    m_root = root;
    // The full paths are built from the root, so they and the cached hits are both out of date
    // now. The list itself is rebuilt when it is next needed.
    m_pathsDirty = true;
    clearCacheLocked();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureRootLocked();
    return m_root;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requestedPaths.clear();
    for (const auto& p : paths) {
        // The slash is added before comparing, so "a" and "a/" count as the same entry. The first
        // occurrence keeps its place.
        std::string s = withSlash(p);
        bool dup = false;
        for (const auto& q : m_requestedPaths)
            dup = dup || q == s;
        if (!dup) m_requestedPaths.push_back(s);
    }
    m_pathsDirty = true;
    clearCacheLocked();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string s = withSlash(path);
    // A path that is already listed stays where it is, even with `front` set, and the cache and
    // generation are left alone.
    for (const auto& q : m_requestedPaths)
        if (q == s) return;
    if (front)
        m_requestedPaths.insert(m_requestedPaths.begin(), s);
    else
        m_requestedPaths.push_back(s);
    m_pathsDirty = true;
    clearCacheLocked();
}

// Relative entries become root + entry; an empty entry is the root; the root closes the list.
void FileUtils::rebuildSearchPathsLocked() const {
    // Comes first because it may set the dirty flag itself, which the last line of this method
    // clears.
    ensureRootLocked();
    m_fullPaths.clear();
    // Keeps the first of equal folders. With root "/pack/" and the entries "zh-cn/" and "", the
    // list is "/pack/zh-cn/", "/pack/"; the closing root is then a duplicate and is dropped.
    auto add = [this](const std::string& full) {
        for (const auto& q : m_fullPaths)
            if (q == full) return;
        m_fullPaths.push_back(full);
    };
    for (const auto& p : m_requestedPaths)
        add(p.empty() ? m_root : (isAbsolutePath(p) ? p : m_root + p));
    add(m_root);
    m_pathsDirty = false;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pathsDirty) rebuildSearchPathsLocked();
    return m_fullPaths;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(m_mutex);
    clearCacheLocked();
}

// Tries the cache, then each search path in order. The mutex is held just while shared state is
// copied or changed, not during the stat calls, so a slow disk does not block other threads. A hit
// may be a folder as well as a file; an absolute name bypasses both the search paths and the
// cache.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return std::string();
    if (isAbsolutePath(name)) return exists(name) ? name : std::string();

    std::vector<std::string> paths;
    unsigned generation;
    std::string cached;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_cache.find(name);
        // The value is copied before the rebuild below, which may clear the cache and invalidate
        // the iterator.
        if (it != m_cache.end()) cached = it->second;
        if (m_pathsDirty) rebuildSearchPathsLocked();
        // Read after the rebuild, since fixing the root raises it. It identifies the path list
        // this lookup works with.
        generation = m_generation;
        if (cached.empty()) paths = m_fullPaths;
    }
    // A hit costs one stat instead of one per search path, and a file deleted behind our back
    // is not answered.
    if (!cached.empty()) {
        if (exists(cached)) return cached;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Erased by name because the lock was released in between and the old iterator may no
        // longer be valid. Should another thread have stored a fresh answer meanwhile, losing it
        // costs one more search. The paths and the generation are taken again together, so that
        // they match.
        m_cache.erase(name);
        if (m_pathsDirty) rebuildSearchPathsLocked();
        paths = m_fullPaths;
        generation = m_generation;
    }
    // Misses are not cached: a file written later (a downloaded or generated asset) must be found.
    for (const auto& dir : paths) {
        std::string full = dir + name;
        if (exists(full)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Not cached when the search paths changed meanwhile: the answer may be stale already.
            if (generation == m_generation) m_cache[name] = full;
            return full;
        }
    }
    return std::string();
}

unsigned FileUtils::getResolutionGeneration() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The rebuild may fix the root and raise the generation. Doing it first keeps the caller from
    // remembering a number that the next lookup would change.
    if (m_pathsDirty) rebuildSearchPathsLocked();
    return m_generation;
}

void FileUtils::clearCacheLocked() const {
    m_cache.clear();
    // Raised with every clearing, even of an empty cache, so lookups in progress and callers
    // holding full paths notice the change.
    ++m_generation;
}

// ---- 3. reading ---------------------------------------------------------------------------------

bool FileUtils::isFileExist(const std::string& name) const {
    // Judges the first match alone: a folder of that name in an earlier search path gives false,
    // even if a later path has a regular file.
    std::string full = fullPathForFilename(name);
    struct stat st;
    return statPath(full, st) && S_ISREG(st.st_mode);
}

namespace {

// The named file through the search paths, whole; `out` empty when it is missing.
template <typename Buffer> bool readFound(const FileUtils& files, const std::string& name, Buffer& out) {
    std::string full = files.fullPathForFilename(name);
    // The buffer is cleared here too, so a caller that reuses one does not take its old content
    // for the file's.
    if (full.empty()) {
        out.clear();
        logPrint(LogPriority::Warn, kTag, "file not found: %s", name.c_str());
        return false;
    }
    return readWhole(full, out);
}

} // namespace

bool FileUtils::readFile(const std::string& name, std::string& out) const { return readFound(*this, name, out); }

bool FileUtils::readFile(const std::string& name, std::vector<uint8_t>& out) const {
    return readFound(*this, name, out);
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string out;
    // The result can be ignored because a failed read leaves `out` empty and has already logged
    // the reason.
    readFile(name, out);
    return out;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<uint8_t> out;
    readFile(name, out);
    return out;
}

// ---- 4. folders and files -----------------------------------------------------------------------

bool FileUtils::isDirectoryExist(const std::string& path) {
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    // Saves the walk over the levels in the usual case where the folder is there already.
    if (isDirectoryExist(path)) return true;
    // Each level from the left; a level that exists already (made by another thread too) is fine.
    size_t pos = 1;
    for (;;) {
        // The search starts at index 1 to skip a leading "/". For "/a/b" the levels are "/a" and
        // then, with no slash left, the whole path; a trailing slash ends the loop without an
        // extra level.
        size_t slash = path.find('/', pos);
        std::string level = path.substr(0, slash);
        if (!level.empty() && ::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) {
            logPrint(LogPriority::Warn, kTag, "cannot create folder %s: %s", level.c_str(), std::strerror(errno));
            return false;
        }
        if (slash == std::string::npos || slash + 1 >= path.size()) break;
        pos = slash + 1;
    }
    // mkdir also reports EEXIST when a plain file has the name, so the final test decides whether
    // a folder is really there.
    bool ok = isDirectoryExist(path);
    if (!ok) logPrint(LogPriority::Warn, kTag, "cannot create folder %s: a file is in the way", path.c_str());
    return ok;
}

bool FileUtils::removeFile(const std::string& path) {
    bool ok = !path.empty() && std::remove(path.c_str()) == 0;
    // Called without holding the mutex, since it takes the lock itself. It runs after a failed
    // removal too, which costs nothing but new lookups.
    purgeCachedEntries();
    return ok;
}

std::vector<FileUtils::DirEntry> FileUtils::listDirectory(const std::string& dir) {
    std::vector<DirEntry> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        logPrint(LogPriority::Warn, kTag, "cannot list folder %s: %s", dir.c_str(), std::strerror(errno));
        return out;
    }
    std::string base = withSlash(dir);
    while (struct dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        bool isDir;
        // The entry type usually comes with the listing and saves a stat. File systems that do not
        // report it, and symbolic links, need the stat, so a link to a folder counts as a folder.
        if (e->d_type == DT_DIR)
            isDir = true;
        else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK)
            isDir = isDirectoryExist(base + e->d_name);
        else
            isDir = false;
        out.push_back({e->d_name, isDir});
    }
    ::closedir(d);
    return out;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) {
    return atomicWrite(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) {
    return atomicWrite(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& path) {
    // A null pointer is accepted with size 0 and writes an empty file.
    if (!data && size > 0) return false;
    return atomicWrite(data, size, path);
}

bool FileUtils::copyFile(const std::string& from, const std::string& to) {
    std::vector<uint8_t> bytes;
    // The source is read completely before the target is touched, so copying a file onto itself
    // works. The size limit of whole-file reads applies here as well, and `from` is not looked up
    // in the search paths.
    if (from.empty() || !readWhole(from, bytes)) {
        logPrint(LogPriority::Warn, kTag, "copy to %s skipped: source %s cannot be read", to.c_str(), from.c_str());
        return false;
    }
    return atomicWrite(bytes.data(), bytes.size(), to);
}

// ---- 5. writable folder -------------------------------------------------------------------------

std::string FileUtils::defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The base directory rules ignore a relative value.
    if (xdg && xdg[0] == '/') return withSlash(xdg) + "pemmy-house/";
    // Used when XDG_DATA_HOME is unset or relative. Without a usable HOME either, the folder under
    // /tmp is the last resort.
    if (home && home[0] == '/') return withSlash(home) + ".local/share/pemmy-house/";
    return "/tmp/pemmy-house/";
}

std::string FileUtils::getWritablePath() const {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_writable.empty()) return m_writable;
        dir = defaultWritablePath();
        // Stored under the lock, so later calls return the same folder even if the environment
        // changes.
        m_writable = dir;
    }
    // Runs after the lock is released, so disk work does not hold up lookups in other threads. The
    // path is returned even when the folder cannot be created; that failure is logged.
    createDirectory(dir);
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // An empty argument selects the working folder, and a relative one is placed below it, so a
    // later change of working folder does not move the stored path.
    std::string d = dir.empty() ? currentFolder() : withSlash(dir);
    if (!isAbsolutePath(d)) d = currentFolder() + d;
    createDirectory(d);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writable = d;
}

} // namespace eng
