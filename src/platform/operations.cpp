#include "platform/platform.h"
#include "platform/posix.h"

namespace kelpanto::platform {

namespace {

constexpr Operations kPosix = {
    posix::openFile,
    posix::closeFile,
    posix::readFile,
    posix::readAt,
    posix::writeFile,
    posix::seekFile,
    posix::statFile,
    posix::statPath,
    posix::setPermissions,
    posix::removeFile,
    posix::renameNoReplace,
    posix::renameReplace,
    posix::copyFileRange,
    posix::makeDirectory,
    posix::listDirectory,
    posix::lockFile,
    posix::currentTime,
    posix::localTime,
    posix::environment,
    posix::processId,
    posix::rexxRegisterFunctionDll,
    posix::rexxVariablePool,
    posix::rexxAllocateMemory,
    posix::querySystemValues,
    posix::listMounts,
    posix::queryFileSystemSpace,
    posix::listProcesses,
    posix::openShutdownDevice,
    posix::shutdownFileSystems,
    posix::requestRestart,
    posix::closeShutdownDevice,
    posix::preallocate,
};

Operations current = kPosix;

}  // namespace

Operations& operations() { return current; }
const Operations& posixOperations() { return kPosix; }

}  // namespace kelpanto::platform
