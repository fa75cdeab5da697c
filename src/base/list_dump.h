// Dumps of a List on standard output, for use while debugging.
#pragma once

#include <array>
#include <iterator>

#include "base/list.h"
#include "base/output.h"

namespace zeb {

/// The label of a kind of node in a dump.
constexpr const char* nodetypestring(std::size_t type) {
  // The position is the type number, so 5 gives "RCSNODE"; reordering changes what dumps say.
  constexpr std::array names = {"UNKNOWN",  "HEADER",   "ENTRIES",  "FILES",   "LIST",
                                "RCSNODE",  "RCSVERS",  "DIRS",     "UPDATE",  "LOCK",
                                "NDBMNODE", "FILEATTR", "VARIABLE", "RCSFIELD"};
  return type < names.size() ? names[type] : "<trash>";
}

// Generic in the node itself, since T could not be deduced from a pointer to List<T>::Node.
template <typename Node>
void printnode(const Node* node, std::size_t type, const Node* next, const Node* prev) {
  if (!node) return zeb_output("NULL node.\n");
  // The %p conversion takes a pointer to void.
  const auto at = [](const auto* object) { return static_cast<const void*>(object); };
  print("Node at 0x%p: type = %s, key = 0x%p = \"%s\", data = 0x%p, next = 0x%p, prev = 0x%p\n",
        at(node), nodetypestring(type), at(&node->key), node->key.c_str(), at(&node->data),
        at(next), at(prev));
}

template <typename T>
void printlist(const List<T>* list, std::size_t type = 0) {
  if (!list) return zeb_output("NULL list.\n");
  // end() has no node to point to, so it is shown as null.
  const auto node_at = [&](auto place) { return place == list->end() ? nullptr : &*place; };
  print("List at 0x%p: list = 0x%p, size = %zu\n", static_cast<const void*>(list),
        static_cast<const void*>(node_at(list->begin())), list->size());
  // prev starts at end(), which prints as null for the first node; node++ returns the old
  // position, so prev trails one node behind.
  for (auto node = list->begin(), prev = list->end(); node != list->end(); prev = node++) {
    printnode(&*node, type, node_at(std::next(node)), node_at(prev));
  }
}

}  // namespace zeb
