#include "platform/platform.h"
#include "platform/posix.h"

namespace kelpanto::platform {

namespace {

// Constant, so that an entry left out stops the build (see RequiredEntry).
constexpr Operations kPosix = {
    .openFile = posix::openFile,
    .closeFile = posix::closeFile,
    .readFile = posix::readFile,
    .readAt = posix::readAt,
    .writeFile = posix::writeFile,
    .statFile = posix::statFile,
    .setPermissions = posix::setPermissions,
    .setOwner = posix::setOwner,
    .preallocate = posix::preallocate,
    .syncFile = posix::syncFile,
    .truncateFile = posix::truncateFile,
    .lockFile = posix::lockFile,
    .holdsUnreadInput = posix::holdsUnreadInput,
    .copyFileRange = posix::copyFileRange,
    .sendFile = posix::sendFile,
    .statPath = posix::statPath,
    .statTarget = posix::statTarget,
    .readLink = posix::readLink,
    .removeFile = posix::removeFile,
    .renameNoReplace = posix::renameNoReplace,
    .renameReplace = posix::renameReplace,
    .linkFile = posix::linkFile,
    .makeDirectory = posix::makeDirectory,
    .listDirectory = posix::listDirectory,
    .syncDirectory = posix::syncDirectory,
    .currentTime = posix::currentTime,
    .localTime = posix::localTime,
    .environment = posix::environment,
    .processId = posix::processId,
    .currentDirectory = posix::currentDirectory,
    .effectiveUserId = posix::effectiveUserId,
    .onFork = posix::onFork,
    .rexxRegisterFunctionDll = posix::rexxRegisterFunctionDll,
    .rexxVariablePool = posix::rexxVariablePool,
    .rexxAllocateMemory = posix::rexxAllocateMemory,
    .querySystemValues = posix::querySystemValues,
    .listMounts = posix::listMounts,
    .queryFileSystemSpace = posix::queryFileSystemSpace,
    .listProcesses = posix::listProcesses,
    .openShutdownDevice = posix::openShutdownDevice,
    .shutdownFileSystems = posix::shutdownFileSystems,
    .requestRestart = posix::requestRestart,
    .closeShutdownDevice = posix::closeShutdownDevice,
};

Operations current = kPosix;

}  // namespace

Operations& operations() { return current; }
const Operations& posixOperations() { return kPosix; }

}  // namespace kelpanto::platform
