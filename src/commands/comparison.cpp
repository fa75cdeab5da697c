#include "commands/comparison.h"

#include "base/getdate.h"
#include "base/messages.h"
#include "rcs/lookup.h"

namespace zeb {

void Sides::add(int letter, const std::string& value) {
  if (second.given()) fatal("no more than two revisions/dates can be specified");
  Side& side = first.given() ? second : first;
  side = letter == 'D' ? Side{.date = Make_Date(value)} : Side{.tag = value};
}

void Sides::check_tags(const TagScope& scope) const {
  for (const Side* side : {&first, &second}) {
    if (side->tag) tag_check_valid(*side->tag, scope);
  }
}

void Sides::send(Client& client) const {
  for (const Side* side : {&first, &second}) {
    client.option_with_arg("-r", side->tag);
    client.client_senddate(side->date);
  }
}

std::optional<ComparedText> revision_text(rcsnode& rcs, const CheckoutRequest& request,
                                          std::string name) {
  MaybeString bytes = RCS_checkout(rcs, request);
  if (!bytes) return std::nullopt;
  return ComparedText{
      .name = std::move(name),
      .bytes = std::move(*bytes),
      .modified = RCS_getrevtime(rcs, request.rev.value()).value_or(std::time(nullptr))};
}

}  // namespace zeb
