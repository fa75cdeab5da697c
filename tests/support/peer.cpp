/*
 * Plays the server's side of the protocol from a script, so that the client can be tested against
 * exact answers, broken connections and compression. `RemoteTest` starts a thread that accepts
 * connections one after another and hands each to the same `Peer`, which admits the client,
 * records its requests and sends the next scripted answer. The client runs meanwhile in the test's
 * own thread, as a command or as a function. The transcript is shared without a lock, so it may be
 * read only after the thread has been joined.
 */
#include "support/peer.h"

#include <md5.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <thread>

#include "client/transport.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/socket.h"

namespace zeb {

// This must stay above `all_requests`, which copies it: such objects in one file are initialised
// from top to bottom.
const std::string essential_requests =
    "Root Valid-responses valid-requests Directory Entry Modified Unchanged Argument Argumentx ci "
    "co update";
const std::string all_requests =
    essential_requests +
    " Max-dotdot Static-directory Sticky Checkin-prog Update-prog Kopt Is-modified Notify "
    "Questionable Global_option Gzip-stream wrapper-sendme-rcsOptions Set expand-modules diff log "
    "add remove update-patches gzip-file-contents status rdiff tag rtag import admin export "
    "history "
    "release watch-on watch-off watch-add watch-remove watchers editors init annotate noop";

namespace {

constexpr std::uint16_t shell_port = 5140;

/// The password server's port is fixed, so each process takes an address of its own.
std::string own_address() {
  // Process 70000 gets 127.2.17.112. Adding 1 keeps small numbers away from 127.0.x.x, where other
  // local servers usually listen.
  const int number = ::getpid();
  return format("127.%d.%d.%d", 1 + (number >> 16), (number >> 8) & 255, number & 255);
}

/// Runs `inflate` or `deflate` over all of `input`. The peer shares no such code with the client.
std::string through_zlib(int (*work)(z_stream*, int), z_stream& stream, std::string input,
                         int flush, int* status = nullptr) {
  std::string output;
  stream.next_in = reinterpret_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  // A completely filled block may mean that more output is waiting, so the loop ends only when
  // zlib leaves some room.
  do {
    std::array<char, 4096> block{};
    stream.next_out = reinterpret_cast<Bytef*>(block.data());
    stream.avail_out = block.size();
    const int result = work(&stream, flush);
    if (status) *status = result;
    output.append(block.data(), block.size() - stream.avail_out);
  } while (stream.avail_out == 0);
  return output;
}

// Thrown when the client has gone or the script wants the connection cut; it is the way out of the
// endless loop in `serve`.
struct HangUp {};

/// Plays a script on one connection after another.
class Peer {
 public:
  Peer(Method method, const Script& script, Transcript& heard)
      : method_(method), script_(script), heard_(heard) {}

  // Requests before `valid-requests` count as the opening and get no answer. The position in the
  // answers and the count of bytes sent run on into the next connection, while compression and
  // unread bytes start afresh.
  void serve(Socket socket) {
    socket_ = std::move(socket);
    try {
      let_in();
      while (hear_request(heard_.opening) != "valid-requests") continue;
      say("Valid-requests " + script_.valid_requests + "\nok\n");
      for (;;) answer(hear_request(heard_.requests));
    } catch (const HangUp&) {
      socket_.close();
    }
    // The zlib states exist only after `Gzip-stream`, and clearing the flag lets the next
    // connection start uncompressed.
    if (std::exchange(compressed_, false)) {
      ::inflateEnd(&inflater_);
      ::deflateEnd(&deflater_);
    }
    unread_.clear();
  }

 private:
  // The remote shell protocol opens with four fields that end in a null byte, the password
  // protocol with five lines.
  void let_in() {
    const bool shell = method_ == Method::server;
    for (int field = 0; field < (shell ? 4 : 5); ++field) {
      heard_.authentication += hear_through(shell ? '\0' : '\n');
    }
    // The one null byte that means success needs this constructor, since a plain "\0" would make
    // an empty string.
    say(script_.greeting.value_or(shell ? std::string(1, '\0') : "I LOVE YOU\n"));
  }

  /// Returns the request's name.
  std::string hear_request(std::string& record) {
    const std::string line = hear_through('\n');
    std::string name = line.substr(0, line.find_first_of(" \n"));
    record += line;
    // These requests carry a second line. `Modified` then adds a size and that many bytes; `z120`
    // announces 120 compressed ones.
    if (name == "Directory" || name == "Notify" || name == "Modified") record += hear_through('\n');
    if (name == "Modified") {
      const std::string size = hear_through('\n');
      record += size + hear(std::stoul(size.substr(size.starts_with('z') ? 1 : 0)));
    }
    return name;
  }

  void answer(const std::string& request) {
    if (request == "Gzip-stream") {
      compressed_ = inflateInit(&inflater_) == Z_OK && deflateInit(&deflater_, 6) == Z_OK;
      // Bytes that arrived together with the request are already compressed, so they are taken out
      // of the buffer and put through the inflater.
      take_in(std::exchange(unread_, {}));
    }
    // Requests with a capital expect no response, and neither does `gzip-file-contents`. An answer
    // here would put the script out of step with the client.
    if (is_upper(request[0]) || request == "gzip-file-contents") return;
    say(answered_ < script_.answers.size() ? script_.answers[answered_++] : "ok\n");
  }

  std::string hear_through(char end) {
    while (unread_.find(end) == std::string::npos) receive();
    return hear(unread_.find(end) + 1);
  }

  // Returns exactly `count` bytes and leaves the rest for the next call, however the network
  // divided them.
  std::string hear(std::size_t count) {
    while (unread_.size() < count) receive();
    std::string bytes = unread_.substr(0, count);
    unread_.erase(0, count);
    return bytes;
  }

  void receive() {
    std::array<char, 65536> block{};
    // An error and an orderly end are treated alike.
    const std::size_t count = socket_.receive(block).value_or(0);
    if (count == 0) throw HangUp{};
    take_in({block.data(), count});
  }

  void take_in(const std::string& bytes) {
    int status = Z_OK;
    unread_ += compressed_ ? through_zlib(::inflate, inflater_, bytes, Z_NO_FLUSH, &status) : bytes;
    if (status != Z_STREAM_END) return;
    heard_.compressed_stream_ended = true;
    // The client has finished its stream, so the peer finishes its own. `say` would compress these
    // bytes a second time.
    send(through_zlib(::deflate, deflater_, "", Z_FINISH));
  }

  void say(const std::string& bytes) {
    // The flush lets the client decode each answer at once instead of waiting for more.
    send(compressed_ ? through_zlib(::deflate, deflater_, bytes, Z_SYNC_FLUSH) : bytes);
  }

  void send(std::string_view bytes) {
    // With `drop_after` 10 and 8 bytes already sent, a text of 5 is cut to 2; the total then
    // equals the limit and the connection is dropped.
    bytes = bytes.substr(0, script_.drop_after - sent_);
    // For empty text the step is zero, but then the loop below does not run at all.
    const std::size_t piece = script_.byte_by_byte ? 1 : bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      if (!socket_.send(bytes.substr(at, piece))) throw HangUp{};
      if (script_.byte_by_byte) ::usleep(50);
    }
    sent_ += bytes.size();
    if (sent_ == script_.drop_after) throw HangUp{};
  }

  Method method_;
  const Script& script_;
  Transcript& heard_;
  std::size_t answered_ = 0;
  std::size_t sent_ = 0;

  Socket socket_{Descriptor()};
  std::string unread_;
  bool compressed_ = false;
  z_stream inflater_{};
  z_stream deflater_{};
};

Socket listen_on(std::uint16_t port) {
  Socket listener = Socket::create();
  // Without this option, closed connections of an earlier conversation could keep the port from
  // being bound again.
  const int on = 1;
  ::setsockopt(listener.descriptor(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  EXPECT_TRUE(listener.bind(*resolve_address(own_address(), port))) << "port " << port;
  ::listen(listener.descriptor(), 4);
  return listener;
}

void add_to_file(const std::string& path, const std::string& text) {
  File file = File::append(path, Mode::binary);
  file.write(text);
  EXPECT_TRUE(file.close()) << path;
}

void make_working_directory(const std::string& root, const std::string& directory) {
  const std::string admin = join_path(directory, "ZEB");
  // An existing directory is left alone, so its parent lists it only once.
  if (isdir(admin)) return;
  if (!directory.empty()) {
    const std::string parent = directory_part(directory);
    // Parents come first, because the entry for this directory is added to the parent's `Entries`.
    make_working_directory(root, parent);
    add_to_file(join_path(parent, "ZEB/Entries"), "D/" + last_component(directory) + "////\n");
  }
  make_directories(admin);
  add_to_file(admin + "/Root", root + "\n");
  add_to_file(admin + "/Repository", strip_trailing_slashes("/repo/proj/" + directory) + "\n");
  // Appending nothing still creates the file.
  add_to_file(admin + "/Entries", "");
}

}  // namespace

// `abc` becomes `3`, a line feed and `abc`.
std::string counted(std::string_view bytes) {
  return concat(std::to_string(bytes.size()), "\n", bytes);
}

std::string checksum_of(std::string_view bytes) {
  std::array<char, MD5_DIGEST_STRING_LENGTH> digits{};
  ::MD5Data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), digits.data());
  return concat("Checksum ", digits.data(), "\n");
}

std::string file_response(std::string_view kind, const std::string& path, std::string_view version,
                          std::string_view bytes) {
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string directory = path.substr(0, path.size() - name.size());
  // For `sub/f` the repository path is `/repo/proj/sub/f`; a path that starts with a dot or a
  // slash contributes only its last part.
  const bool below = path[0] != '.' && path[0] != '/';
  return concat("Mod-time 1 Jan 2002 00:00:00 -0000\n", kind, " ", directory, "\n/repo/proj/",
                below ? path : name, "\n/", name, "/", version, "///\nu=rw,g=r,o=r\n",
                counted(bytes));
}

void make_working_copy(const std::string& root, const std::map<std::string, std::string>& files) {
  make_working_directory(root, "");
  for (const auto& [path, bytes] : files) {
    const std::string directory = directory_part(path);
    make_working_directory(root, directory);
    add_to_file(path, bytes);
    // This is the very time in the entry below, so the client takes the file for unmodified.
    set_file_time(path, 1'000'000'000);
    add_to_file(join_path(directory, "ZEB/Entries"),
                "/" + last_component(path) + "/1.1/Sun Sep  9 01:46:40 2001//\n");
  }
}

bool RemoteTest::use_method(Method method) {
  method_ = method;
  root_ =
      concat(method == Method::server ? ":server" : ":pserver", ":me@", own_address(), ":/repo");
  ::setenv("ZEBROOT", root_.c_str(), 1);
  ::setenv("ZEB_RCMD_PORT", std::to_string(shell_port).c_str(), 1);
  write(home(".zebpass"), root_ + " A,:<-:+\n", 0600);
  // A remote shell client needs a reserved local port. The result is false only if binding one is
  // forbidden; a port that is merely in use does not count.
  return method != Method::server || Socket::create().bind({.port = 512}) || errno != EACCES;
}

Outcome RemoteTest::talk(const std::string& command, const Script& script, std::string_view input) {
  return while_serving(script, [&] { return run(command, input); });
}

Outcome RemoteTest::talk(const std::function<void()>& action, const Script& script) {
  // The action runs inside the test process, so the root is set here and not taken from the
  // environment by a new program.
  set_root(*parse_zebroot(root_));
  return while_serving(script, [&] { return capture(action); });
}

Outcome RemoteTest::while_serving(const Script& script, const std::function<Outcome()>& client) {
  heard = {};
  // Listening starts before the client does, so its first connection cannot be refused.
  Socket listener = listen_on(method_ == Method::server ? shell_port : auth_server_port_number());
  std::thread serving([&] {
    Peer peer(method_, script, heard);
    for (;;) {
      sockaddr_in client{};
      socklen_t size = sizeof client;
      const int number = ::accept4(listener.descriptor(), reinterpret_cast<sockaddr*>(&client),
                                   &size, SOCK_CLOEXEC);
      if (number < 0) break;
      heard.client_port = ntohs(client.sin_port);
      peer.serve(Socket(Descriptor(number)));
    }
  });
  Outcome outcome = client();
  // This wakes the blocked `accept4`, whose failure ends the thread; without it `join` would wait
  // forever.
  listener.shutdown(Socket::Directions::both);
  serving.join();
  for (std::string* text : {&outcome.out, &outcome.err}) {
    *text = replace_all(*text, own_address(), "$HOST");
  }
  return outcome;
}

}  // namespace zeb
