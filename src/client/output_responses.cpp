/*
 * Passes the server's messages on to the user's output or error stream. Tagged text is printed at
 * once, except between `+updated` and `-updated`, where only the file name is kept until
 * `report_updated` prints it with a letter or `forget_updated` drops it.
 */
#include "client/output_responses.h"

#include "base/messages.h"
#include "base/output.h"

namespace zeb {

void OutputResponses::handle_error(std::string_view text) {
  if (text.find(' ') == std::string_view::npos) return error("invalid data from zeb server");
  take_until(text, " ");  // A code, which means nothing to the user.
  if (!text.empty()) handle_e(text);
}

void OutputResponses::handle_m(std::string_view text) { zeb_output(concat(text, "\n")); }
void OutputResponses::handle_e(std::string_view text) { zeb_outerr(concat(text, "\n")); }
void OutputResponses::handle_f(std::string_view /*text*/) { zeb_flusherr(); }

void OutputResponses::handle_mbinary(std::string_view /*text*/) {
  // The count is read first, and tells how many bytes follow.
  connection_.read_from_server(connection_.read_count(), standard_output());
}

void OutputResponses::handle_mt(std::string_view text) {
  const std::string_view tag = take_until(text, " ");
  if (tag.starts_with('+') || tag.starts_with('-')) {
    if (tag.substr(1) == "updated") within_updated_ = tag.starts_with('+');
  } else if (!within_updated_) {
    zeb_output_tagged(tag, text);
  } else if (tag == "fname") {
    // A name still held is printed with `U` before the new one replaces it.
    report_updated();
    updated_name_ = text;
  }
}

void OutputResponses::report_updated(char letter) {
  if (updated_name_) zeb_output(concat(letter, " ", *updated_name_, "\n"));
  forget_updated();
}

}  // namespace zeb
