// A line of switches, then all that a server says. It changes nothing outside the working copy,
// though that has links which lead there.
#include "client/responses.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>

#include "base/settings.h"
#include "fuzz/harness.h"
#include "repository/root.h"
#include "workdir/admin.h"

namespace zeb {
namespace {

// Sets up links that tempt a response to write through them: `tracked` has an entry of its own,
// `link` has none, and `away` is a whole directory outside. Only `near` stays within the working
// copy.
void put_working_copy() {
  put_working_directory(".", "/repo/proj", "/file/1.1///\n/tracked/1.1///\nD/sub////\n");
  put_working_directory("sub", "/repo/proj/sub", "");
  put_file("file", "one\ntwo\nthree\n");
  put_file(notify_file, "Efile\tnow\thost\t/work\tE\nUother\tnow\thost\t/work\t\n");
  for (const auto& [name, target] : {std::pair{"tracked", "../outside/file"},
                                     {"link", "../outside/file"},
                                     {"away", "../outside"},
                                     {"near", "sub"}}) {
    // Without its links a run would prove little, so failing to make one is fatal.
    if (::symlink(target, name) != 0) fatal(errno, "cannot make %s", name);
  }
}

// The buffer has the largest size the result can need. zlib then sets `size` to the length really
// used, and the remainder is cut off.
std::string compressed(std::string_view bytes) {
  uLongf size = ::compressBound(bytes.size());
  std::string stream(size, '\0');
  ::compress(reinterpret_cast<Bytef*>(stream.data()), &size,
             reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  return stream.substr(0, size);
}

}  // namespace

void fuzz_responses(std::string_view input) {
  const Arguments switches = take_words(input);
  const auto is_on = [&](const char* name) { return std::ranges::count(switches, name) > 0; };
  // Replaces the local root of the sandbox by a remote one, whose directory `/repo` fits the
  // repositories named in the working copy.
  set_root(parse_zebroot(":pserver:me@host:/repo").value());
  put_working_copy();
  settings().command_name = is_on("export") ? "export" : "update";
  settings().noexec = is_on("-n");
  Scope scope{.toplevel_repos = is_on("top") ? "/repo" : "/repo/proj"};
  if (is_on("-P")) scope.pruning.enable();
  if (is_on("named")) scope.guard.allow("sub/new");
  if (is_on("commit")) scope.committing.addnode("file", Snapshot("", "one\n", Mode::text));

  Buffer from_server;
  // With `-z` the input is compressed here and unpacked again by the connection, so the bytes of
  // an input remain plain responses that can be varied usefully.
  from_server.buf_output(is_on("-z") ? compressed(input) : std::string(input));
  Connection connection(Buffer(), std::move(from_server));
  if (is_on("-z")) connection.compress_streams(1);
  Responses responses(connection, scope);
  responses.get_server_responses();
  // Deferred programs and pruning come after the last response but within the same run, so the
  // confinement covers their effects too.
  responses.admin.do_deferred_progs();
  scope.pruning.process_prune_candidates();
  connection.shutdown();
}

}  // namespace zeb
