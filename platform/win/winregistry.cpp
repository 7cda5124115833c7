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

struct Node {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<Node> children;
};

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

Node* Child(Node& node, std::string_view name) {
  for (Node& child : node.children) {
    if (GbkEqualsNoCase(child.name, name)) return &child;
  }
  return nullptr;
}

Node* Find(Node& root, std::string_view key) {
  Node* node = &root;
  for (const std::string& part : SplitKey(key)) {
    node = Child(*node, part);
    if (!node) return nullptr;
  }
  return node;
}

Node& Create(Node& root, const std::vector<std::string>& parts) {
  Node* node = &root;
  for (const std::string& part : parts) {
    Node* child = Child(*node, part);
    if (!child) {
      node->children.push_back(Node{part, {}, {}});
      child = &node->children.back();
    }
    node = child;
  }
  return *node;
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

void WriteNode(const Node& node, const std::string& path, std::string& out) {
  if (!path.empty()) {
    out += '[' + path + "]\n";
    for (const auto& [name, value] : node.values) out += Escape(name, Field::kName) + '=' + Escape(value, Field::kValue) + '\n';
  }
  for (const Node& child : node.children) {
    const std::string name = Escape(child.name, Field::kKey);
    WriteNode(child, path.empty() ? name : path + '\\' + name, out);
  }
}

std::string Serialize(const Node& root) {
  std::string out = "; Brevix registry: the keys under HKEY_LOCAL_MACHINE\n";
  WriteNode(root, "", out);
  return out;
}

void ParseLine(std::string_view line, Node& root, Node*& current) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == ';') return;
  if (line.front() == '[') {
    current = nullptr;
    if (line.size() < 2 || line.back() != ']') return;
    std::vector<std::string> parts = SplitKey(line.substr(1, line.size() - 2));
    for (std::string& part : parts) part = Unescape(part);
    if (!parts.empty()) current = &Create(root, parts);
    return;
  }
  const std::size_t equals = line.find('=');
  if (!current || equals == std::string_view::npos) return;
  const std::string name = Unescape(line.substr(0, equals));
  std::string value = Unescape(line.substr(equals + 1));
  if (auto* existing = FindValue(*current, name)) existing->second = std::move(value);
  else current->values.emplace_back(name, std::move(value));
}

Node Parse(std::string_view text) {
  Node root;
  Node* current = nullptr;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    ParseLine(text.substr(0, end), root, current);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return root;
}

}  // namespace

struct RegistryStore::Impl {
  std::mutex mutex;
  bool loaded = false;
  Node root;

  Node& Root() {
    if (!loaded) {
      std::string text;
      root = ReadWholeFile(FilePath(), text) ? Parse(text) : Node{};
      loaded = true;
    }
    return root;
  }

  // Runs change on the tree and writes the file when change reports a difference; the old
  // tree comes back when the file cannot be written.
  template <typename Change>
  bool Commit(Change change) {
    Node before = Root();
    bool changed = false;
    if (!change(root, changed)) return false;
    if (!changed || WriteFileAtomic(FilePath(), Serialize(root))) return true;
    root = std::move(before);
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
  state.root = Node{};
}

std::string RegistryStore::FilePath() { return ProgramFolder() + "Registry.txt"; }

bool RegistryStore::KeyExists(std::string_view key) const {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  return Find(state.Root(), key) != nullptr;
}

bool RegistryStore::CreateKey(std::string_view key) {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  return state.Commit([&](Node& root, bool& changed) {
    changed = Find(root, key) == nullptr;
    Create(root, SplitKey(key));
    return true;
  });
}

bool RegistryStore::DeleteKey(std::string_view key) {
  std::vector<std::string> parts = SplitKey(key);
  if (parts.empty()) return false;
  const std::string last = parts.back();
  parts.pop_back();
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  return state.Commit([&](Node& root, bool& changed) {
    Node* parent = &root;
    for (const std::string& part : parts) {
      if (!(parent = Child(*parent, part))) return false;
    }
    const auto erased = std::erase_if(parent->children, [&](const Node& child) {
      return GbkEqualsNoCase(child.name, last);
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
  Node* node = Find(state.Root(), key);
  const auto* value = node ? FindValue(*node, name) : nullptr;
  if (!value) return std::nullopt;
  return value->second;
}

bool RegistryStore::WriteString(std::string_view key, std::string_view name, std::string_view value) {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  return state.Commit([&](Node& root, bool& changed) {
    Node* node = Find(root, key);
    changed = node == nullptr;
    if (!node) node = &Create(root, SplitKey(key));
    if (auto* existing = FindValue(*node, name)) {
      changed = changed || existing->second != value;
      existing->second = std::string(value);
    } else {
      node->values.emplace_back(std::string(name), std::string(value));
      changed = true;
    }
    return true;
  });
}

bool RegistryStore::DeleteValue(std::string_view key, std::string_view name) {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  return state.Commit([&](Node& root, bool& changed) {
    Node* node = Find(root, key);
    if (!node) return false;
    changed = std::erase_if(node->values, [&](const auto& v) { return GbkEqualsNoCase(v.first, name); }) > 0;
    return changed;
  });
}

std::vector<std::string> RegistryStore::ValueNames(std::string_view key) const {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  std::vector<std::string> names;
  if (Node* node = Find(state.Root(), key)) {
    for (const auto& value : node->values) names.push_back(value.first);
  }
  return names;
}

std::vector<std::string> RegistryStore::SubKeyNames(std::string_view key) const {
  Impl& state = State();
  std::lock_guard lock(state.mutex);
  std::vector<std::string> names;
  if (Node* node = Find(state.Root(), key)) {
    for (const Node& child : node->children) names.push_back(child.name);
  }
  return names;
}

}  // namespace win
