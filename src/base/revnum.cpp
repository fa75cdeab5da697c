#include "base/revnum.h"

#include <algorithm>

#include "base/messages.h"

namespace zeb {
namespace {

/// Removes the first field of `number` and returns its digits without leading zeros.
std::string_view take_field(std::string_view& number) {
  std::string_view field = take_until(number, ".");
  const std::string_view digits = trim_left(take_while(field, is_digit), "0");
  return digits.empty() ? "0" : digits;
}

int compare_fields(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

int numdots(std::string_view number) {
  return static_cast<int>(std::count(number.begin(), number.end(), '.'));
}

std::string_view first_field(std::string_view number) { return take_field(number); }

int compare_revnums(std::string_view a, std::string_view b) {
  int order = 0;
  do {
    order = compare_fields(take_field(a), take_field(b));
  } while (order == 0 && !a.empty() && !b.empty());
  return order;
}

MaybeString increment_revnum(std::string_view number) {
  const auto dot = number.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view last = number.substr(dot + 1);
  std::string digits = concat("0", take_field(last));  // The zero takes the last carry.
  auto digit = digits.rbegin();
  while (*digit == '9') *digit++ = '0';
  ++*digit;
  return concat(number.substr(0, dot + 1), trim_left(digits, "0"));
}

std::string gca(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) fatal("sanity failure in gca");

  std::string ancestor;
  std::string_view rest_a = a;
  std::string_view rest_b = b;
  int order = 0;
  do {
    const std::string_view field_a = take_field(rest_a);
    const std::string_view field_b = take_field(rest_b);
    order = compare_fields(field_a, field_b);
    ancestor.append(order < 0 ? field_a : field_b).push_back('.');
  } while (order == 0 && !rest_a.empty() && !rest_b.empty());
  ancestor.pop_back();

  const int dots = numdots(ancestor);
  if (dots == 0) {
    // They part in the first field, so the lower one leaves the trunk first.
    std::string_view& rest = order < 0 ? rest_a : rest_b;
    if (rest.empty()) {
      fatal("bad revisions %s or %s", std::string(a).c_str(), std::string(b).c_str());
    }
    return concat(ancestor, ".", take_until(rest, "."));
  }
  if (dots % 2 == 0) ancestor.erase(ancestor.rfind('.'));  // From a branch to its branch point.
  return ancestor;
}

}  // namespace zeb
