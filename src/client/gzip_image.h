// Single files in the gzip format. Failures are fatal, and call the file `shown`.
#pragma once

#include <string>
#include <string_view>

#include "base/sink.h"
#include "platform/process.h"

namespace zeb {

std::string gzip_image(std::string_view contents, int level, const std::string& shown);

/// Writes the contents block by block. Only its return shows that they were sound.
void gunzip_and_write(std::string_view image, Sink& contents, const std::string& shown);

/// The same work, done by the `gzip` program as a filter on `stream`.
PipedChild filter_through_gzip(Descriptor stream, PipeDirection direction, int level);
PipedChild filter_through_gunzip(Descriptor stream, PipeDirection direction);

}  // namespace zeb
