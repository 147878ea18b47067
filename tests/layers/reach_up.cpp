// Compiled with the include path of one layer, this names a header of the
// layer above it. It must not compile: that is what keeps the layers apart.
#include KELPANTO_HEADER_ABOVE
