/*
 * Implements the in-memory FileSystem over one map from normalised path to node. Each mutating
 * call first passes operation(), which gives it the next number and applies a planted fault, and
 * then normalises its path and checks the folders above it with reachable(). read, readHead and
 * look are not counted and are refused only after a crash. An open File shares its node's bytes
 * through a shared_ptr and records the generation it was opened in, and restart() bumps that
 * generation. The plant and inspection helpers bypass the counter.
 */
#include "tests/support/memory_file_system.h"

#include <cerrno>

namespace tolmo {
namespace test {
namespace {

// "a//b/./c/" -> "a/b/c", "/a/" -> "/a", "" -> ".".
std::string normalised(const std::string& path) {
  // A leading slash survives as the root; each non-empty part other than "." is appended after one
  // separator, so "a//b/./c/" splits into "a", "", "b", ".", "c", "" and keeps "a", "b", "c".
  std::string result = !path.empty() && path[0] == '/' ? "/" : "";
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") {
      // The separator is skipped right after the root "/", so "/a" does not become "//a".
      if (!result.empty() && result.back() != '/') result += '/';
      result += part;
    }
    at = end + 1;
  }
  // Only a relative path made of slashes and dots leaves nothing, such as "./", which means the
  // current folder.
  return result.empty() ? "." : result;
}

bool isRoot(const std::string& name) { return name == "." || name == "/"; }

// The folders above a normalised path, from the top down, roots left out.
std::vector<std::string> ancestors(const std::string& name) {
  std::vector<std::string> above;
  // Searching from index 1 keeps an absolute path's leading slash from giving "" as an ancestor:
  // "/a/b/c" gives "/a" and "/a/b", and "a/b" gives "a".
  for (std::size_t slash = name.find('/', 1); slash != std::string::npos;
       slash = name.find('/', slash + 1)) {
    above.push_back(name.substr(0, slash));
  }
  return above;
}

}  // namespace

Crash::Crash(int operation)
    : std::runtime_error("crash at file operation " + std::to_string(operation)),
      operation_(operation) {}

class MemoryFileSystem::File : public WritableFile {
 public:
  File(MemoryFileSystem& files, std::shared_ptr<std::string> bytes)
      : files_(files), bytes_(std::move(bytes)), generation_(files.generation_) {}
  // Destruction marks the file closed without calling operation(), so it uses no operation number
  // and cannot fail.
  ~File() override { closed_ = true; }  // quietly: neither counted nor failing
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool append(std::string_view bytes) override {
    if (!usable()) return false;
    // When this append is the crash point, half its bytes land before operation() throws: 10 bytes
    // leave 5. crashesNext() compares against exactly the number operation() is about to assign.
    if (files_.crashesNext()) bytes_->append(bytes.substr(0, bytes.size() / 2));
    // A refused append writes nothing.
    if (!files_.operation(true)) return false;
    bytes_->append(bytes);
    return true;
  }
  bool sync() override { return usable() && files_.operation(true); }
  bool close() override {
    // A second close succeeds without using another operation number.
    if (closed_) return true;
    const bool usable_now = usable();
    // The file is closed even when this close fails, so a failing close cannot be retried.
    closed_ = true;
    // Close is not write-like, so fillDisk() never refuses it, though failOperation() can.
    return usable_now && files_.operation(false);
  }

 private:
  // EIO after a crash; EBADF once closed, or opened by a process before a restart.
  bool usable() const {
    if (!files_.alive()) return false;
    if (closed_ || generation_ != files_.generation_) {
      errno = EBADF;
      return false;
    }
    return true;
  }

  MemoryFileSystem& files_;
  std::shared_ptr<std::string> bytes_;
  int generation_;
  bool closed_ = false;
};

std::unique_ptr<WritableFile> MemoryFileSystem::create(const std::string& path, mode_t) {
  // The number is used before the path is checked, so a create at a bad path still advances the
  // count.
  if (!operation(true)) return nullptr;
  const std::string name = normalised(path);
  if (!reachable(name)) return nullptr;
  const Node* found = node(name);
  if (isRoot(name) || (found != nullptr && found->kind == EntryKind::kFolder)) {
    errno = EISDIR;
    return nullptr;
  }
  // Any existing regular or other entry is replaced with fresh empty bytes; Files already open on
  // the old name keep writing to the old bytes.
  Node& created = nodes_[name] =
      Node{EntryKind::kRegular, Other::kFifo, std::make_shared<std::string>()};
  return std::make_unique<File>(*this, created.bytes);
}

bool MemoryFileSystem::read(const std::string& path, std::size_t limit, std::string* bytes) {
  if (!alive()) return false;
  const std::string name = normalised(path);
  if (!reachable(name)) return false;
  const Node* found = node(name);
  // errno is set before the test: ENOENT when nothing is there, EINVAL for a root, a folder or an
  // other entry.
  errno = found == nullptr && !isRoot(name) ? ENOENT : EINVAL;
  if (found == nullptr || found->kind != EntryKind::kRegular) return false;
  if (found->bytes->size() > limit) {
    errno = EFBIG;
    return false;
  }
  *bytes = *found->bytes;
  return true;
}

bool MemoryFileSystem::readHead(const std::string& path, std::size_t count, std::string* bytes) {
  // The limit of npos means no file is too big, and the bytes are cut to `count` afterwards.
  if (!read(path, std::string::npos, bytes)) return false;
  if (bytes->size() > count) bytes->resize(count);
  return true;
}

bool MemoryFileSystem::look(const std::string& path, Entry* entry) {
  if (!alive()) return false;
  *entry = Entry{};
  const std::string name = normalised(path);
  if (isRoot(name)) {
    entry->kind = EntryKind::kFolder;
    return true;
  }
  // A missing entry or an unreachable parent still returns true, leaving the default Entry.
  const Node* found = reachable(name) ? node(name) : nullptr;
  if (found == nullptr) return true;
  entry->kind = found->kind;
  if (found->kind == EntryKind::kRegular) entry->size = found->bytes->size();
  return true;
}

bool MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  if (!operation(true)) return false;
  const std::string source = normalised(from);
  const std::string target = normalised(to);
  if (!reachable(source) || !reachable(target)) return false;
  const Node* moved = node(source);
  const Node* replaced = node(target);
  if (moved == nullptr) {
    // A root with no node of its own reports EBUSY, and any other missing source reports ENOENT.
    errno = isRoot(source) ? EBUSY : ENOENT;
    return false;
  }
  if (moved->kind == EntryKind::kFolder) {  // not needed by the engine
    errno = ENOTSUP;
    return false;
  }
  if (isRoot(target) || (replaced != nullptr && replaced->kind == EntryKind::kFolder)) {
    errno = EISDIR;
    return false;
  }
  // This has to come before the copy and erase, which would otherwise delete the node the copy
  // just wrote.
  if (source == target) return true;
  nodes_[target] = *moved;
  nodes_.erase(source);
  return true;
}

bool MemoryFileSystem::remove(const std::string& path) {
  // Remove is not write-like, so a full disk never blocks it.
  if (!operation(false)) return false;
  const std::string name = normalised(path);
  // A missing parent (ENOENT) means there is nothing to remove, which counts as success; a
  // non-folder above (ENOTDIR) is a failure.
  if (!reachable(name)) return errno == ENOENT;
  const Node* found = node(name);
  if (isRoot(name) || (found != nullptr && found->kind == EntryKind::kFolder)) {
    errno = EISDIR;
    return false;
  }
  // Erasing a name that is not there also succeeds.
  nodes_.erase(name);
  return true;
}

bool MemoryFileSystem::makeFolder(const std::string& path) {
  if (!operation(true)) return false;
  const std::string name = normalised(path);
  if (isRoot(name)) return true;
  // Missing folders are made from the top down, then the folder itself; existing folders are
  // passed over, and those made before a failure stay.
  std::vector<std::string> folders = ancestors(name);
  folders.push_back(name);
  for (const std::string& folder : folders) {
    const Node* found = node(folder);
    if (found == nullptr) {
      nodes_[folder] = Node{EntryKind::kFolder, Other::kFifo, nullptr};
    } else if (found->kind != EntryKind::kFolder) {
      const bool link = found->kind == EntryKind::kOther && found->other == Other::kLink;
      // ELOOP is set only when the last part is a planted link; a non-folder higher up gives
      // ENOTDIR.
      errno = folder == name && link ? ELOOP : ENOTDIR;
      return false;
    }
  }
  return true;
}

bool MemoryFileSystem::syncFolder(const std::string& path) {
  if (!operation(false)) return false;
  const std::string name = normalised(path);
  if (isRoot(name)) return true;
  if (!reachable(name)) return false;
  const Node* found = node(name);
  // errno is set on every path but matters only when the result is false.
  errno = found == nullptr ? ENOENT : ENOTDIR;
  return found != nullptr && found->kind == EntryKind::kFolder;
}

void MemoryFileSystem::failOperation(int operation) { fail_at_ = operation; }

void MemoryFileSystem::fillDisk(int first, int last) {
  // With first greater than last, as in the defaults 0 and -1, no operation is refused.
  full_first_ = first;
  full_last_ = last;
}

void MemoryFileSystem::crashAt(int operation) { crash_at_ = operation; }

void MemoryFileSystem::restart() {
  crashed_ = false;
  // The crash point is cleared so the ongoing count cannot hit it again; operations_ keeps
  // counting from where it was.
  crash_at_ = 0;
  ++generation_;
}

void MemoryFileSystem::plantFile(const std::string& path, const std::string& bytes) {
  plant(path, Node{EntryKind::kRegular, Other::kFifo, std::make_shared<std::string>(bytes)});
}

void MemoryFileSystem::plantFolder(const std::string& path) {
  plant(path, Node{EntryKind::kFolder, Other::kFifo, nullptr});
}

void MemoryFileSystem::plantOther(const std::string& path, Other other) {
  plant(path, Node{EntryKind::kOther, other, nullptr});
}

std::vector<std::string> MemoryFileSystem::files(const std::string& folder) const {
  const std::string name = normalised(folder);
  const std::string prefix = name == "." ? "" : name == "/" ? "/" : name + "/";
  std::vector<std::string> found;
  for (const auto& [path, entry] : nodes_) {
    const bool below =
        path.compare(0, prefix.size(), prefix) == 0 && (!prefix.empty() || path[0] != '/');
    if (below && entry.kind == EntryKind::kRegular) found.push_back(path.substr(prefix.size()));
  }
  return found;  // the map's order, and so sorted
}

std::string MemoryFileSystem::file(const std::string& path) const {
  const Node* found = node(normalised(path));
  if (found == nullptr || found->kind != EntryKind::kRegular) {
    throw std::out_of_range("no regular file at " + path);
  }
  return *found->bytes;
}

EntryKind MemoryFileSystem::kind(const std::string& path) const {
  const std::string name = normalised(path);
  if (isRoot(name)) return EntryKind::kFolder;
  const Node* found = node(name);
  return found == nullptr ? EntryKind::kNone : found->kind;
}

bool MemoryFileSystem::operation(bool write_like) {
  if (!alive()) return false;
  // The number is taken before any fault is applied, so refused operations also advance the count;
  // after a crash, alive() stops the count.
  const int number = ++operations_;
  // The crash point is tested before failOperation and fillDisk, so a crash wins on a shared
  // number.
  if (number == crash_at_) {
    crashed_ = true;
    throw Crash(number);
  }
  if (number == fail_at_ || (write_like && full_first_ <= number && number <= full_last_)) {
    ++failures_;
    errno = ENOSPC;
    return false;
  }
  return true;
}

bool MemoryFileSystem::alive() const {
  if (crashed_) errno = EIO;
  return !crashed_;
}

const MemoryFileSystem::Node* MemoryFileSystem::node(const std::string& name) const {
  const auto found = nodes_.find(name);
  return found == nodes_.end() ? nullptr : &found->second;
}

bool MemoryFileSystem::reachable(const std::string& name) const {
  for (const std::string& folder : ancestors(name)) {
    const Node* found = node(folder);
    if (found == nullptr || found->kind != EntryKind::kFolder) {
      errno = found == nullptr ? ENOENT : ENOTDIR;
      return false;
    }
  }
  return true;
}

void MemoryFileSystem::plant(const std::string& path, Node planted) {
  const std::string name = normalised(path);
  for (const std::string& folder : ancestors(name)) {
    // emplace leaves existing ancestor nodes untouched, while the planted node replaces whatever
    // was at its own path.
    nodes_.emplace(folder, Node{EntryKind::kFolder, Other::kFifo, nullptr});
  }
  nodes_[name] = std::move(planted);
}

}  // namespace test
}  // namespace tolmo
