/*
 * Makes random identifiers with libuuid; the buffer holds 36 characters plus NUL.
 */
#include "base/Uuid.h"

#include <uuid/uuid.h>

namespace velmora {

std::string newUuidString() {
  uuid_t bytes;
  uuid_generate_random(bytes);
  char text[37];
  uuid_unparse_upper(bytes, text);
  return text;
}

}  // namespace velmora
