// An ordered container with an index over its keys.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zeb {

/// A hash that is the same for keys that differ only in letter case or in `\` against `/`.
std::size_t hashp(std::string_view key);

/// Keeps its nodes in the order of insertion and finds them by key in constant time.
/// A node stays where it is in memory until it is deleted.
template <typename T>
class List {
 public:
  struct Node {
    const std::string key;
    T data;
  };
  using iterator = typename std::list<Node>::iterator;
  using const_iterator = typename std::list<Node>::const_iterator;

  List() = default;
  List(List&&) noexcept = default;
  List& operator=(List&&) noexcept = default;
  List(const List& other) {
    for (const Node& node : other) addnode(node.key, node.data);
  }
  List& operator=(const List& other) {
    *this = List(other);
    return *this;
  }
  ~List() = default;

  /// Each returns the new node's data, or null (and adds nothing) when the key is taken.
  T* addnode(std::string key, T data = {}) {
    return insert_before(end(), std::move(key), std::move(data));
  }
  T* addnode_at_front(std::string key, T data = {}) {
    return insert_before(begin(), std::move(key), std::move(data));
  }
  T* insert_before(const_iterator place, std::string key, T data) {
    const std::size_t hash = hashp(key);
    if (locate(hash, key, exactly) != index_.end()) return nullptr;
    const auto node = nodes_.insert(place, Node{std::move(key), std::move(data)});
    index_.emplace(hash, Slot{node, added_++});
    return &node->data;
  }

  /// The data under `key`, or null.
  T* findnode(std::string_view key) { return data_of(find_alike(key, exactly)); }
  const T* findnode(std::string_view key) const { return data_of(find_alike(key, exactly)); }
  bool contains(std::string_view key) const { return findnode(key) != nullptr; }

  /// The earliest added node whose key `alike` takes for `key`, or null.
  /// `alike` may overlook only the differences that `hashp` overlooks.
  Node* find_alike(std::string_view key, bool (*alike)(std::string_view, std::string_view)) const {
    const auto slot = locate(hashp(key), key, alike);
    return slot == index_.end() ? nullptr : &*slot->second.node;
  }

  /// Returns whether there was such a node.
  bool delnode(std::string_view key) {
    const auto slot = locate(hashp(key), key, exactly);
    if (slot == index_.end()) return false;
    nodes_.erase(slot->second.node);
    index_.erase(slot);
    return true;
  }

  /// Calls `proc` with each node in order and returns the sum of its results.
  template <typename Proc>
  int walklist(Proc proc) const {
    int sum = 0;
    for (const Node& node : nodes_) sum += proc(node);
    return sum;
  }

  /// Byte order of the keys.
  static bool fsortcmp(const Node& a, const Node& b) { return a.key < b.key; }
  void sortlist(bool (*before)(const Node&, const Node&) = fsortcmp) { nodes_.sort(before); }

  bool empty() const { return nodes_.empty(); }
  std::size_t size() const { return nodes_.size(); }
  iterator begin() { return nodes_.begin(); }
  iterator end() { return nodes_.end(); }
  const_iterator begin() const { return nodes_.begin(); }
  const_iterator end() const { return nodes_.end(); }

 private:
  struct Slot {
    iterator node;
    std::size_t age;
  };

  static bool exactly(std::string_view a, std::string_view b) { return a == b; }
  static T* data_of(Node* node) { return node ? &node->data : nullptr; }

  auto locate(std::size_t hash, std::string_view key,
              bool (*alike)(std::string_view, std::string_view)) const {
    auto found = index_.end();
    for (auto [slot, last] = index_.equal_range(hash); slot != last; ++slot) {
      const bool earlier = found == index_.end() || slot->second.age < found->second.age;
      if (earlier && alike(slot->second.node->key, key)) found = slot;
    }
    return found;
  }

  std::list<Node> nodes_;
  std::unordered_multimap<std::size_t, Slot> index_;
  std::size_t added_ = 0;
};

struct NoData {};

/// An ordered set of names.
using NameList = List<NoData>;

}  // namespace zeb
