// An operations table that leaves an entry out must not build: compiled by
// the test "platform_table_entry_left_out_fails_to_build", never linked.
#include "platform/platform.h"
#include "platform/posix.h"

namespace kelpanto::platform {

constexpr Operations kIncomplete = {
    .openFile = posix::openFile,
    .closeFile = posix::closeFile,
};

}  // namespace kelpanto::platform
