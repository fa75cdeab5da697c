// What release needs of unedit.
#pragma once

#include "client/client.h"

namespace zeb {

/// Ends the caller's edits in and below the current directory, and returns an error count.
/// With a remote root, `client` is the connection to use, and stays open; otherwise it is null.
int unedit_everything(Client* client);

}  // namespace zeb
