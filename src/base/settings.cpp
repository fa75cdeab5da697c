#include "base/settings.h"

namespace zeb {

Settings& settings() {
  static Settings instance;
  return instance;
}

}  // namespace zeb
