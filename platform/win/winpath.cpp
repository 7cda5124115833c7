// The resolver lets the system keep its Windows paths: backslashes, GBK names and any
// letter case. Each element is tried as spelled first; only a miss scans the folder.
#include "platform/win/winpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win/winencoding.h"
#include "platform/win/winleftovers.h"
#include "platform/win/winregistry.h"

namespace win {
namespace {

std::mutex folderMutex;
std::optional<std::string> cachedFolder;

std::string ExecutableFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return "./";
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string FindProgramFolder() {
  const char* env = std::getenv("BREVIX_PROGRAM_DIR");
  std::string folder = env && *env ? std::string(env) : ExecutableFolder();
  if (folder.back() != '/') folder += '/';
  return Utf8ToGbk(folder);
}

// Backslashes become '/', leaving trail bytes of two-byte characters alone.
std::string Slashes(std::string_view gbk) {
  std::string out(gbk);
  for (std::size_t pos = 0; pos < out.size();) {
    const std::size_t length = GbkCharLength(out, pos);
    if (length == 1 && out[pos] == '\\') out[pos] = '/';
    pos += length;
  }
  return out;
}

bool AsciiEqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
           return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
         });
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name without case; the first in byte order when
// several do, so the choice does not depend on the folder's listing order.
std::optional<std::string> FindNoCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    if (AsciiEqualsNoCase(candidate, name) && (!found || candidate < *found))
      found = std::string(candidate);
  }
  closedir(dir);
  return found;
}

std::vector<std::string> Elements(const std::string& path) {
  std::vector<std::string> elements;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) elements.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return elements;
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

constexpr char kWritePrefix[] = ".brevix-write-";
constexpr std::size_t kWritePrefixLength = sizeof kWritePrefix - 1;

// The name mkostemp gives the temporary files of WriteFileAtomic.
bool IsWriteTempName(const char* name) {
  if (std::strncmp(name, kWritePrefix, kWritePrefixLength) != 0) return false;
  const char* tail = name + kWritePrefixLength;
  const std::size_t n = std::strlen(tail);
  return n == 6 && std::all_of(tail, tail + n, [](char c) { return std::isalnum(c & 0xFF); });
}

}  // namespace

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string ProgramFolder() {
  std::lock_guard lock(folderMutex);
  if (!cachedFolder) cachedFolder = FindProgramFolder();
  return *cachedFolder;
}

void ResetProgramFolder() {
  {
    std::lock_guard lock(folderMutex);
    cachedFolder.reset();
  }
  RegistryStore::Reset();  // its file lies in the folder (takes its own lock, never ours)
}

std::string ResolvePath(std::string_view path) {
  const std::string slashed = Slashes(path);
  if (slashed.empty()) return {};
  std::string result = slashed.front() == '/' ? "/" : "";
  bool matching = true;  // false once an element is missing: nothing below it exists
  const std::vector<std::string> elements = Elements(slashed);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    std::string name = GbkToUtf8(elements[i]);
    if (matching && name != "." && name != ".." && !Exists(result + name)) {
      const std::optional<std::string> found = FindNoCase(result, name);
      if (found) name = *found;
      else matching = false;
    }
    result += name;
    if (i + 1 < elements.size()) result += '/';
  }
  if (slashed.back() == '/' && result.back() != '/') result += '/';
  return result;
}

std::string DisplayPath(std::string_view path) {
  std::string out;
  for (const char c : Slashes(path))
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  return out;
}

bool WriteFileAtomic(std::string_view path, std::string_view data) {
  return WriteFileAtomic(path, [data](const FilePut& put) { return put(data); });
}

bool WriteFileAtomic(std::string_view path,
                     const std::function<bool(const FilePut& put)>& produce) {
  std::string target = ResolvePath(path);
  if (target.empty() || target.back() == '/') return false;
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string temp = folder + kWritePrefix + "XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Held until the file is renamed or removed: a lock that can be taken marks a leftover.
  flock(fd, LOCK_EX | LOCK_NB);
  struct stat old;
  fchmod(fd, stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  // A large file is handed to the disk as it is written, so the flush at the end waits for
  // its last part rather than for all of it.
  constexpr off_t kWriteOutStep = 16 << 20;
  off_t written = 0, handed = 0;
  const FilePut put = [&](std::string_view piece) {
    if (!WriteAll(fd, piece)) return false;
    written += static_cast<off_t>(piece.size());
    if (written - handed >= kWriteOutStep) {
      sync_file_range(fd, handed, written - handed, SYNC_FILE_RANGE_WRITE);
      handed = written;
    }
    return true;
  };
  const bool whole = produce(put) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!whole || !closed || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

int RemoveWriteLeftovers(std::string_view folder) {
  const std::string path = ResolvePath(folder);
  DIR* dir = opendir(path.empty() ? "." : path.c_str());
  if (!dir) return 0;
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + '/';
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    if (!IsWriteTempName(entry->d_name)) continue;
    const std::string file = prefix + entry->d_name;
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info;
    // A file this young may be one another instance has just made and not yet locked.
    const bool leftover = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                          info.st_uid == geteuid() && now - info.st_mtime >= kLeftoverAgeSeconds &&
                          flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (leftover && unlink(file.c_str()) == 0) ++removed;
    close(fd);
  }
  closedir(dir);
  return removed;
}

bool ReadWholeFile(std::string_view path, std::string& data) {
  const int fd = open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string content;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  if (ok) data = std::move(content);
  return ok;
}

}  // namespace win
