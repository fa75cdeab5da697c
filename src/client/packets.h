// A stream that travels in translated packets. The client itself has no translation to apply.
//
// Before translation and after it, a packet is a 2-byte count, high byte first, and its bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "client/buffer.h"

namespace zeb {

/// Returns 0 or an error number. The result may be at most 100 bytes longer than the packet.
using Translation = std::function<int(std::string_view packet, std::string& translated)>;

/// Translates the packets that are written to `below`, or those that are read from it.
Buffer packetizing_buffer_initialize(Buffer below, Translation translate);

}  // namespace zeb
