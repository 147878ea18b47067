// The benchmarks' nodelist: 40,000 nodes in zones of 100 nets, the way a
// distribution nodelist is written (CR LF line ends, a Ctrl-Z at the end,
// and a first line that ends in the CRC-16 of the rest), and its index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace kelbench {

inline constexpr int kNodes = 40000;

struct NodelistFixture {
  std::string dir, text, index;
  std::vector<std::string> addresses;    // shuffled
  std::vector<std::string> systemNames;  // the same order, unique per node
};

// The CRC-16 a nodelist's first line carries (polynomial 0x1021, from 0),
// written out here so that the fixture does not lean on the code it tests.
inline std::uint16_t nodelistCrc(const std::string& bytes) {
  unsigned crc = 0;
  for (unsigned char c : bytes) {
    crc ^= static_cast<unsigned>(c) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    crc &= 0xFFFF;
  }
  return static_cast<std::uint16_t>(crc);
}

// Writes DIR/nodelist.txt (the index is left to the caller).
inline NodelistFixture writeNodelist(const std::string& dir) {
  NodelistFixture f;
  f.dir = dir;
  f.text = dir + "/nodelist.txt";
  f.index = dir + "/nodelist.idx";
  std::filesystem::create_directories(dir);
  std::string body;
  int count = 0;
  for (int zone = 1; count < kNodes; ++zone) {
    body += "Zone," + std::to_string(zone) + ",Zone_" + std::to_string(zone) +
            ",Somewhere,Zone_Coordinator,000-0-0,300,CM\r\n";
    ++count;
    for (int net = 100; net < 200 && count < kNodes; ++net) {
      std::string netName = "Net_" + std::to_string(zone) + "_" + std::to_string(net);
      body += "Host," + std::to_string(net) + "," + netName +
              ",Somewhere,Net_Coordinator,000-0-0,300,CM,XA\r\n";
      f.addresses.push_back(std::to_string(zone) + ":" + std::to_string(net) + "/0");
      f.systemNames.push_back(netName);
      ++count;
      for (int node = 1; node <= 200 && count < kNodes; ++node, ++count) {
        std::string name = "System_" + std::to_string(zone) + "_" + std::to_string(net) + "_" +
                           std::to_string(node);
        body += (node % 40 == 1 ? "Hub," : ",") + std::to_string(node) + "," + name +
                ",Some_Town,Some_Sysop,49-30-555-" + std::to_string(node) +
                ",33600,CM,XA,V34,MO\r\n";
        f.addresses.push_back(std::to_string(zone) + ":" + std::to_string(net) + "/" +
                              std::to_string(node));
        f.systemNames.push_back(name);
      }
    }
  }
  std::ofstream out(f.text, std::ios::binary);
  out << ";A Benchmark nodelist for Friday, December 24, 2026 -- Day number 358 : "
      << nodelistCrc(body) << "\r\n"
      << body << '\x1A';
  out.close();
  std::mt19937 random(40000);
  std::vector<std::size_t> order(f.addresses.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  std::vector<std::string> addresses, names;
  for (std::size_t i : order) {
    addresses.push_back(f.addresses[i]);
    names.push_back(f.systemNames[i]);
  }
  f.addresses = std::move(addresses);
  f.systemNames = std::move(names);
  return f;
}

}  // namespace kelbench
