#include "outbound/flavour.h"

#include "text/ascii.h"

namespace kelpanto::outbound {

namespace {

struct FlavourNames {
  Flavour flavour;
  char letter;
  const char* name;
  const char* flow;
  const char* packet;
};

// The packet of the normal flavour is ".out", not ".fut": the one exception
// of the naming scheme.
constexpr FlavourNames kNames[] = {
    {Flavour::immediate, 'I', "immediate", "ilo", "iut"},
    {Flavour::crash, 'C', "crash", "clo", "cut"},
    {Flavour::direct, 'D', "direct", "dlo", "dut"},
    {Flavour::normal, 'F', "normal", "flo", "out"},
    {Flavour::hold, 'H', "hold", "hlo", "hut"},
};

const FlavourNames& namesOf(Flavour flavour) { return kNames[static_cast<int>(flavour)]; }

}  // namespace

std::optional<Flavour> parseFlavour(std::string_view text) {
  // N is what a sysop types for normal; F is the letter of its flow file.
  if (text::equalIgnoringAsciiCase(text, "N")) return Flavour::normal;
  for (const FlavourNames& names : kNames) {
    if (text::equalIgnoringAsciiCase(text, std::string_view(&names.letter, 1)))
      return names.flavour;
    if (text::equalIgnoringAsciiCase(text, names.name)) return names.flavour;
  }
  return std::nullopt;
}

const char* flowExtension(Flavour flavour) { return namesOf(flavour).flow; }

char flavourLetter(Flavour flavour) { return namesOf(flavour).letter; }

std::optional<Flavour> flowFlavour(std::string_view extension) {
  for (const FlavourNames& names : kNames)
    if (text::equalIgnoringAsciiCase(extension, names.flow)) return names.flavour;
  return std::nullopt;
}

std::optional<Flavour> packetFlavour(std::string_view extension) {
  for (const FlavourNames& names : kNames)
    if (text::equalIgnoringAsciiCase(extension, names.packet)) return names.flavour;
  return std::nullopt;
}

}  // namespace kelpanto::outbound
