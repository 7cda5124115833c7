// The whole registry is small, so it lives in memory as a tree and every change rewrites
// the file; a change the file does not take is rolled back.
#include "platform/win/winregistry.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/win/winencoding.h"
#include "platform/win/winpath.h"

namespace win {
namespace {

// The key tree as one array, the root first; a key holds the places of its sub-keys. So
// copying, freeing and writing the tree never recurse, however deep its keys go.
struct Node {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::size_t> children;
};
struct Tree {
  std::vector<Node> nodes = std::vector<Node>(1);
};
constexpr std::size_t kRoot = 0;
constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);

std::vector<std::string> SplitKey(std::string_view key) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t pos = 0; pos < key.size();) {
    const std::size_t length = GbkCharLength(key, pos);
    if (length == 1 && key[pos] == '\\') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part.append(key.substr(pos, length));
    }
    pos += length;
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// A key path within the bounds: the file keeps one line per key with its whole path, so
// deep paths would make it grow with the square of their depth.
bool PathFits(const std::vector<std::string>& parts) {
  if (parts.size() > kMaxRegistryKeyDepth) return false;
  std::size_t length = parts.empty() ? 0 : parts.size() - 1;
  for (const std::string& part : parts) length += part.size();
  return length <= kMaxRegistryKeyPathLength;
}

std::size_t Child(const Tree& tree, std::size_t node, std::string_view name) {
  for (std::size_t child : tree.nodes[node].children) {
    if (GbkEqualsNoCase(tree.nodes[child].name, name)) return child;
  }
  return kNoNode;
}

std::size_t Find(const Tree& tree, std::string_view key) {
  std::size_t node = kRoot;
  for (const std::string& part : SplitKey(key)) {
    node = Child(tree, node, part);
    if (node == kNoNode) return kNoNode;
  }
  return node;
}

// The key with its parents made where missing; kNoNode when the path is out of bounds.
std::size_t Create(Tree& tree, const std::vector<std::string>& parts) {
  if (!PathFits(parts)) return kNoNode;
  std::size_t node = kRoot;
  for (const std::string& part : parts) {
    std::size_t child = Child(tree, node, part);
    if (child == kNoNode) {
      child = tree.nodes.size();
      tree.nodes.push_back(Node{part, {}, {}});
      tree.nodes[node].children.push_back(child);
    }
    node = child;
  }
  return node;
}

std::pair<std::string, std::string>* FindValue(Node& node, std::string_view name) {
  for (auto& value : node.values) {
    if (GbkEqualsNoCase(value.first, name)) return &value;
  }
  return nullptr;
}

// --- file text ---

enum class Field { kKey, kName, kValue };

// A key name also escapes a lead byte at its end, which would pair with the separator.
std::string Escape(std::string_view text, Field field) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = GbkCharLength(text, i);
    const bool isName = field == Field::kName;
    const bool special = c < 0x20 || c == 0x7F || c == '%' ||
                         (isName && (c == '=' || (i == 0 && (c == '[' || c == ';')))) ||
                         (field == Field::kKey && length == 1 && c >= 0x80);
    if (!special) {
      out.append(text.substr(i, length));
      continue;
    }
    char code[4];
    std::snprintf(code, sizeof code, "%%%02X", c);
    out += code;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A '%' not followed by two hex digits stays as it is.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Every key in file order (parents first, sub-keys in their order) with its whole path.
std::string Serialize(const Tree& tree) {
  std::string out = "; Brevix registry: the keys under HKEY_LOCAL_MACHINE\n";
  struct Pending {
    std::size_t node;
    std::string path;
  };
  std::vector<Pending> stack;
  auto pushChildren = [&](std::size_t node, const std::string& path) {
    const std::vector<std::size_t>& children = tree.nodes[node].children;
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      const std::string name = Escape(tree.nodes[*child].name, Field::kKey);
      stack.push_back({*child, path.empty() ? name : path + '\\' + name});
    }
  };
  pushChildren(kRoot, "");
  while (!stack.empty()) {
    const Pending key = std::move(stack.back());
    stack.pop_back();
    out += '[' + key.path + "]\n";
    for (const auto& [name, value] : tree.nodes[key.node].values)
      out += Escape(name, Field::kName) + '=' + Escape(value, Field::kValue) + '\n';
    pushChildren(key.node, key.path);
  }
  return out;
}

// A key line out of bounds is skipped with its values, like any line that fits nothing.
void ParseLine(std::string_view line, Tree& tree, std::size_t& current) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == ';') return;
  if (line.front() == '[') {
    current = kNoNode;
    if (line.size() < 2 || line.back() != ']') return;
    std::vector<std::string> parts = SplitKey(line.substr(1, line.size() - 2));
    for (std::string& part : parts) part = Unescape(part);
    if (!parts.empty()) current = Create(tree, parts);
    return;
  }
  const std::size_t equals = line.find('=');
  if (current == kNoNode || equals == std::string_view::npos) return;
  const std::string name = Unescape(line.substr(0, equals));
  std::string value = Unescape(line.substr(equals + 1));
  Node& node = tree.nodes[current];
  if (auto* existing = FindValue(node, name)) existing->second = std::move(value);
  else node.values.emplace_back(name, std::move(value));
}

Tree Parse(std::string_view text) {
  Tree tree;
  std::size_t current = kNoNode;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    ParseLine(text.substr(0, end), tree, current);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return tree;
}

}  // namespace

struct RegistryStore::Impl {
  std::mutex mutex;
  bool loaded = false;
  Tree tree;

  Tree& Loaded() {
    if (!loaded) {
      std::string text;
      tree = ReadWholeFile(FilePath(), text) ? Parse(text) : Tree{};
      loaded = true;
    }
    return tree;
  }

  // Runs change on the tree and writes the file when change reports a difference; the old
  // tree comes back when the file cannot be written.
  template <typename Change>
  bool Commit(Change change) {
    Tree before = Loaded();
    bool changed = false;
    if (!change(tree, changed)) return false;
    if (!changed || WriteFileAtomic(FilePath(), Serialize(tree))) return true;
    tree = std::move(before);
    return false;
  }
};

RegistryStore::Impl& RegistryStore::State() {
  static Impl* impl = new Impl();  // never destroyed: other units may use it during exit
  return *impl;
}

RegistryStore& RegistryStore::Instance() {
  static RegistryStore store;
  return store;
}

void RegistryStore::Reset() {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  state.loaded = false;
  state.tree = Tree{};
}

std::string RegistryStore::FilePath() { return ProgramFolder() + "Registry.txt"; }

bool RegistryStore::KeyExists(std::string_view key) const {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  return Find(state.Loaded(), key) != kNoNode;
}

bool RegistryStore::CreateKey(std::string_view key) {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  return state.Commit([&](Tree& tree, bool& changed) {
    changed = Find(tree, key) == kNoNode;
    return Create(tree, SplitKey(key)) != kNoNode;
  });
}

bool RegistryStore::DeleteKey(std::string_view key) {
  std::vector<std::string> parts = SplitKey(key);
  if (parts.empty()) return false;
  const std::string last = parts.back();
  parts.pop_back();
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  return state.Commit([&](Tree& tree, bool& changed) {
    std::size_t parent = kRoot;
    for (const std::string& part : parts) {
      if ((parent = Child(tree, parent, part)) == kNoNode) return false;
    }
    // The sub-tree stays in the array, out of reach, until the file is read again.
    const auto erased = std::erase_if(tree.nodes[parent].children, [&](std::size_t child) {
      return GbkEqualsNoCase(tree.nodes[child].name, last);
    });
    changed = erased > 0;
    return changed;
  });
}

bool RegistryStore::ValueExists(std::string_view key, std::string_view name) const {
  return ReadString(key, name).has_value();
}

std::optional<std::string> RegistryStore::ReadString(std::string_view key, std::string_view name) const {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  Tree& tree = state.Loaded();
  const std::size_t node = Find(tree, key);
  const auto* value = node != kNoNode ? FindValue(tree.nodes[node], name) : nullptr;
  if (!value) return std::nullopt;
  return value->second;
}

bool RegistryStore::WriteString(std::string_view key, std::string_view name, std::string_view value) {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  return state.Commit([&](Tree& tree, bool& changed) {
    std::size_t node = Find(tree, key);
    changed = node == kNoNode;
    if (node == kNoNode && (node = Create(tree, SplitKey(key))) == kNoNode) return false;
    Node& target = tree.nodes[node];
    if (auto* existing = FindValue(target, name)) {
      changed = changed || existing->second != value;
      existing->second = std::string(value);
    } else {
      target.values.emplace_back(std::string(name), std::string(value));
      changed = true;
    }
    return true;
  });
}

bool RegistryStore::DeleteValue(std::string_view key, std::string_view name) {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  return state.Commit([&](Tree& tree, bool& changed) {
    const std::size_t node = Find(tree, key);
    if (node == kNoNode) return false;
    changed = std::erase_if(tree.nodes[node].values, [&](const auto& v) { return GbkEqualsNoCase(v.first, name); }) > 0;
    return changed;
  });
}

std::vector<std::string> RegistryStore::ValueNames(std::string_view key) const {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  std::vector<std::string> names;
  const Tree& tree = state.Loaded();
  if (const std::size_t node = Find(tree, key); node != kNoNode) {
    for (const auto& value : tree.nodes[node].values) names.push_back(value.first);
  }
  return names;
}

std::vector<std::string> RegistryStore::SubKeyNames(std::string_view key) const {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  std::vector<std::string> names;
  const Tree& tree = state.Loaded();
  if (const std::size_t node = Find(tree, key); node != kNoNode) {
    for (std::size_t child : tree.nodes[node].children) names.push_back(tree.nodes[child].name);
  }
  return names;
}

}  // namespace win
