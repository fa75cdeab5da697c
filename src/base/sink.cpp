#include "base/sink.h"

#include "base/strings.h"

namespace zeb {

void Sink::print(const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  const std::string text = vformat(pattern, arguments);
  va_end(arguments);
  write(text);
}

}  // namespace zeb
