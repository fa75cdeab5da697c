// The exchange with which every connection begins.
#pragma once

#include "client/connection.h"
#include "client/responses.h"

namespace zeb {

/// Names the root, learns what the server can do, and passes the global options on.
/// A server that cannot do what they ask for is fatal.
void run_opening_exchange(Connection& connection, Responses& responses);

}  // namespace zeb
