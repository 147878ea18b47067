// Picks the widest CRC-32 form this processor runs, once, when the library is
// loaded; every call after that is one indirect jump.
#include <atomic>

#include "text/crc32.h"
#include "text/crc32_forms.h"

namespace kelpanto::text {

namespace {

struct FormCalls {
  std::uint32_t (*update)(std::uint32_t, const unsigned char*, std::size_t);
  std::uint32_t (*string)(std::uint32_t, const char*);
};

constexpr FormCalls kSlicing8Calls{crc32Slicing8, crc32Slicing8String};
#if defined(__x86_64__)
constexpr FormCalls kClmulCalls{crc32Clmul, crc32ClmulString};
constexpr FormCalls kVpclmulCalls{crc32Vpclmul, crc32VpclmulString};
#endif

const FormCalls& callsOf(Crc32Form form) {
  switch (form) {
#if defined(__x86_64__)
    case Crc32Form::kVpclmul4x512:
      return kVpclmulCalls;
    case Crc32Form::kClmul4x128:
      return kClmulCalls;
#endif
    default:
      return kSlicing8Calls;
  }
}

// Constant-initialised to the portable form, so a call that comes before the
// load-time choice (another library's static constructor) is still right.
constinit std::atomic<const FormCalls*> chosen{&kSlicing8Calls};

[[maybe_unused]] const bool kChosenAtLoad = crc32UseForm(crc32WidestForm());

}  // namespace

bool crc32FormUsable(Crc32Form form) {
  switch (form) {
    case Crc32Form::kSlicing8:
      return true;
#if defined(__x86_64__)
    case Crc32Form::kClmul4x128:
      return crc32ClmulUsable();
    case Crc32Form::kVpclmul4x512:
      return crc32VpclmulUsable();
#endif
    default:
      return false;
  }
}

Crc32Form crc32WidestForm() {
  for (Crc32Form form : {Crc32Form::kVpclmul4x512, Crc32Form::kClmul4x128}) {
    if (crc32FormUsable(form)) return form;
  }
  return Crc32Form::kSlicing8;
}

bool crc32UseForm(Crc32Form form) {
  if (!crc32FormUsable(form)) return false;
  chosen.store(&callsOf(form), std::memory_order_relaxed);
  return true;
}

std::uint32_t crc32Update(std::uint32_t reg, const unsigned char* data, std::size_t size) {
  return chosen.load(std::memory_order_relaxed)->update(reg, data, size);
}

std::uint32_t crc32String(std::uint32_t reg, const char* text) {
  return chosen.load(std::memory_order_relaxed)->string(reg, text);
}

}  // namespace kelpanto::text
