// A scripted stand-in for a server, on loopback, and the fixture for commands that talk to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "repository/root.h"
#include "support/cli.h"

namespace zeb {

/// The requests without which the client gives up, and all the others that it knows.
extern const std::string essential_requests;
extern const std::string all_requests;

struct Script {
  /// The responses to the requests that call for some, in order and across connections.
  /// Once they are used up, the answer is `ok`.
  std::vector<std::string> answers = {};
  std::string valid_requests = all_requests;
  MaybeString greeting = {};  ///< In place of letting the user in.
  bool byte_by_byte = false;
  /// The peer hangs up once it has sent this many bytes.
  std::size_t drop_after = std::string::npos;
};

/// What the client said, with stream compression undone.
struct Transcript {
  std::string authentication = {};
  std::string opening = {};   ///< Up to `valid-requests`.
  std::string requests = {};  ///< The rest.
  bool compressed_stream_ended = false;
  std::uint16_t client_port = 0;  ///< Of the last connection.
};

/// The size line and the bytes.
std::string counted(std::string_view bytes);

/// The `Checksum` response for these contents.
std::string checksum_of(std::string_view bytes);

/// A response with contents for a file below `/repo/proj`, whose path is such as `./a` or `sub/b`.
/// It is dated long ago, so that nothing has to wait for the clock.
std::string file_response(std::string_view kind, const std::string& path, std::string_view version,
                          std::string_view bytes);

/// Makes the current directory a working copy of `/repo/proj` at `root`, with each of the files
/// unchanged at revision 1.1.
void make_working_copy(const std::string& root, const std::map<std::string, std::string>& files);

/// `$ZEBROOT` is `/repo` on a password server, and the user `me` has logged in.
class RemoteTest : public CliTest {
 protected:
  RemoteTest() { use_method(Method::pserver); }

  /// False if this user cannot bind the privileged port that the remote shell needs.
  bool use_method(Method method);
  const std::string& remote_root() const { return root_; }

  /// Runs the command while the peer plays the script.
  Outcome talk(const std::string& command, const Script& script = {}, std::string_view input = "");
  /// The same for a function of this process, which is far quicker where there are many runs.
  Outcome talk(const std::function<void()>& action, const Script& script);

  /// Of the last `talk`.
  Transcript heard;

 private:
  Outcome while_serving(const Script& script, const std::function<Outcome()>& client);

  Method method_ = Method::pserver;
  std::string root_;
};

}  // namespace zeb
