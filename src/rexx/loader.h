#pragma once

namespace kelpanto::rexx {

// Registers every function of the loader's list with the interpreter; names
// the interpreter refuses (already registered) are passed over.
void registerFunctions();

}  // namespace kelpanto::rexx
