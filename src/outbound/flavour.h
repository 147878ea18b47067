// The flavours of a flow file, which tell the mailer how urgently and by
// which route to send: the order is FTS-5005's, highest first.
#pragma once

#include <optional>
#include <string_view>

namespace kelpanto::outbound {

enum class Flavour {
  immediate,  // .ilo: call now, even outside the node's hours
  crash,      // .clo: call as soon as possible, keep calling
  direct,     // .dlo: send only to the node itself, never routed
  normal,     // .flo: send at the next session
  hold,       // .hlo: wait until the node calls
};

inline constexpr Flavour kFlavours[] = {Flavour::immediate, Flavour::crash, Flavour::direct,
                                        Flavour::normal, Flavour::hold};

// A letter (I C D N H, and F for normal as the flow file says it) or a name
// (immediate, crash, direct, normal, hold), in any letter case; nothing for
// any other text.
std::optional<Flavour> parseFlavour(std::string_view text);

// The flow file's extension without its dot: "ilo", "clo", "dlo", "flo", "hlo".
const char* flowExtension(Flavour flavour);

// The letter a state report shows: I C D F H, F being the flow file's own.
char flavourLetter(Flavour flavour);

// The flavour of a flow file (".flo") or netmail packet (".out", ".cut")
// extension in any letter case; nothing for every other extension.
std::optional<Flavour> flowFlavour(std::string_view extension);
std::optional<Flavour> packetFlavour(std::string_view extension);

}  // namespace kelpanto::outbound
