#include "client/responses.h"

#include <algorithm>
#include <array>

#include "base/messages.h"
#include "platform/filesystem.h"

namespace zeb {
namespace {

using Contents = UpdateKind::Contents;
using Existence = UpdateKind::Existence;
using Text = std::string_view;

/// A row has a `handler`, which is given what follows the name, or else it is an `update`.
struct Response {
  enum class Type { normal, ok, error };

  Text name;
  void (*handler)(Responses&, Text) = nullptr;
  Type type = Type::normal;
  UpdateKind update = {};
};

constexpr Response entry_response(Text name, const UpdateKind& kind) {
  return {.name = name, .update = kind};
}

template <auto handler>
void output(Responses& all, Text text) {
  (all.output.*handler)(text);
}
template <auto handler>
void files(Responses& all, Text text) {
  (all.files.*handler)(text);
}
template <auto handler>
void admin(Responses& all, Text text) {
  (all.admin.*handler)(text);
}

void handle_ok(Responses& /*all*/, Text /*text*/) {}
void handle_valid_requests(Responses& all, Text text) {
  all.connection.handle_valid_requests(text);
}

constexpr auto responses = std::to_array<Response>({
    {"ok", handle_ok, Response::Type::ok},
    {"error", output<&OutputResponses::handle_error>, Response::Type::error},
    {"Valid-requests", handle_valid_requests},
    entry_response("Checked-in", {}),
    entry_response("New-entry", {.fixed_stamp = "dummy timestamp from new-entry"}),
    {"Checksum", files<&FileResponses::handle_checksum>},
    {"Copy-file", files<&FileResponses::handle_copy_file>},
    entry_response("Updated", {Contents::whole_file}),
    entry_response("Created", {Contents::whole_file, Existence::must_be_new}),
    entry_response("Update-existing", {Contents::whole_file, Existence::should_exist}),
    entry_response("Merged", {.contents = Contents::whole_file, .fixed_stamp = merged_stamp}),
    entry_response("Patched", {Contents::patch}),
    entry_response("Rcs-diff", {Contents::rcs_diff}),
    {"Mode", files<&FileResponses::handle_mode>},
    {"Mod-time", files<&FileResponses::handle_mod_time>},
    {"Removed", files<&FileResponses::handle_removed>},
    {"Remove-entry", files<&FileResponses::handle_remove_entry>},
    {"Set-static-directory", admin<&AdminResponses::handle_set_static_directory>},
    {"Clear-static-directory", admin<&AdminResponses::handle_clear_static_directory>},
    {"Set-sticky", admin<&AdminResponses::handle_set_sticky>},
    {"Clear-sticky", admin<&AdminResponses::handle_clear_sticky>},
    {"Template", admin<&AdminResponses::handle_template>},
    {"Set-checkin-prog", admin<&AdminResponses::handle_set_checkin_prog>},
    {"Set-update-prog", admin<&AdminResponses::handle_set_update_prog>},
    {"Notified", admin<&AdminResponses::handle_notified>},
    {"Module-expansion", admin<&AdminResponses::handle_module_expansion>},
    {"Wrapper-rcsOption", admin<&AdminResponses::handle_wrapper_rcs_option>},
    {"M", output<&OutputResponses::handle_m>},
    {"Mbinary", output<&OutputResponses::handle_mbinary>},
    {"E", output<&OutputResponses::handle_e>},
    {"F", output<&OutputResponses::handle_f>},
    {"MT", output<&OutputResponses::handle_mt>},
});

Response::Type dispatch(Responses& all, const std::string& line) {
  Text text = line;
  const auto row = std::ranges::find(responses, take_until(text, " "), &Response::name);
  if (row == responses.end()) {
    error("warning: unrecognized response `%s' from zeb server", line.c_str());
    return Response::Type::normal;
  }
  if (row->handler) {
    row->handler(all, text);
  } else {
    all.files.update_entries(text, row->update);
  }
  return row->type;
}

}  // namespace

std::string response_names() {
  std::string names;
  for (const Response& response : responses) names += concat(" ", response.name);
  return names;
}

int Responses::get_server_responses() {
  const saved_dir start;
  scope.guard.start_here();
  auto type = Response::Type::normal;
  while (type == Response::Type::normal) type = dispatch(*this, connection.read_line());
  output.report_updated();
  directory.leave();
  scope.notifying = {};
  return type == Response::Type::error || files.failure_exit() ? 1 : 0;
}

}  // namespace zeb
