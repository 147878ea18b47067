// Profile data kept for applications across processes and sessions, in the
// file named by KELPANTO_PROFILE (else $XDG_CONFIG_HOME/kelpanto/profile.ini,
// else $HOME/.config/kelpanto/profile.ini).
#pragma once

#include <cstddef>
#include <string>

namespace kelpanto::platform {

std::string profilePath();

// Creates every missing folder above the file (the profile's, and files
// kept beside it).
void makeParents(const std::string& file);

using ProfileUpdate = void (*)(unsigned char* data, std::size_t size, void* context);

// Reads the value of section/key into data (bytes the file does not hold keep
// what the caller put there), lets update change it, and stores it again.
// The whole round holds an exclusive lock, and the file is replaced in one
// atomic step, so concurrent updates are all counted and a crash never leaves
// a torn file. Returns 0, or -errno when the value could not be stored
// (update has then still run, on what could be read), with problem (when
// given) saying why. A profile reached through a symbolic link is read and
// written only where the link can be trusted (LinkRule::followTrusted of
// platform/whole_file.h).
int updateProfileData(const char* section, const char* key, unsigned char* data, std::size_t size,
                      ProfileUpdate update, void* context, std::string* problem = nullptr);

}  // namespace kelpanto::platform
