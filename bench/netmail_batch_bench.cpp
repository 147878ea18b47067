// A batch of 10,000 netmail messages into one empty folder through
// NetmailBatch, beside its floor: the same 10,000 files, each made with one
// exclusive create and one write of a message's bytes (and its close). Rounds
// alternate between the two, each into a fresh folder; the program prints the
// median, min and max of each and of the paired ratio. Goal: the batch at most
// 1.3 times the floor, and the folder afterwards as 10,000 single calls leave
// it.
//
//   netmail_batch_bench [--rounds=N] [--messages=N] [--dir=FOLDER]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/netmail_batch.h"
#include "msgbase/numbering.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Settings {
  int rounds = 7;
  int messages = 10000;
  std::string dir = fs::temp_directory_path().string();
};

const std::string kText = std::string(2000, 'x') + "\r";

kelpanto::msgbase::NetmailRequest request() {
  kelpanto::msgbase::NetmailRequest r;
  r.toName = "Sysop";
  r.fromName = "Robot";
  r.destAddress = "2:50/20";
  r.origAddress = "2:50/7.1";
  r.subject = "Pong";
  r.replyId = "2:50/20 0000abcd";
  r.attributeLetters = "PL";
  r.programId = "bench";
  r.body = kText.c_str();
  r.bodySource = kelpanto::msgbase::BodySource::text;
  return r;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string freshFolder(const Settings& settings, const char* what, int round) {
  fs::path dir = fs::path(settings.dir) / ("kelpanto-batch-bench-" + std::to_string(::getpid()) +
                                           "-" + what + "-" + std::to_string(round));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

double timeBatch(const Settings& settings, const std::string& dir) {
  kelpanto::msgbase::NetmailRequest r = request();
  std::string path;
  auto start = Clock::now();
  kelpanto::msgbase::NetmailBatch batch(dir);
  for (int i = 0; i < settings.messages; ++i) {
    if (batch.send(r, &path) != kelpanto::msgbase::NetmailStatus::written) {
      std::fprintf(stderr, "netmail_batch_bench: message %d not written\n", i + 1);
      std::exit(1);
    }
  }
  return seconds(Clock::now() - start);
}

double timeFloor(const Settings& settings, const std::string& dir, const std::string& image) {
  std::string prefix = dir + "/";
  std::string path;
  auto start = Clock::now();
  for (int i = 1; i <= settings.messages; ++i) {
    path = prefix + std::to_string(i) + ".msg";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) {
      std::perror("netmail_batch_bench: floor");
      std::exit(1);
    }
    ::close(fd);
  }
  return seconds(Clock::now() - start);
}

struct Spread {
  double median, min, max;
};
Spread spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

// The folder holds 1.msg to N.msg and nothing else, as N single calls into an
// empty folder leave it.
bool numberedOneToN(const std::string& dir, int n) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    (void)entry;
    ++count;
  }
  return count == n && kelpanto::msgbase::highestMessageNumber(dir.c_str()) == n;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--rounds=", 0) == 0)
      settings.rounds = std::atoi(arg.c_str() + 9);
    else if (arg.rfind("--messages=", 0) == 0)
      settings.messages = std::atoi(arg.c_str() + 11);
    else if (arg.rfind("--dir=", 0) == 0)
      settings.dir = arg.substr(6);
    else {
      std::fprintf(stderr,
                   "usage: netmail_batch_bench [--rounds=N] [--messages=N] [--dir=FOLDER]\n");
      return 2;
    }
  }
  if (settings.rounds < 1 || settings.messages < 1) return 2;

  // The floor writes the bytes of a real message of the batch.
  std::string sample = freshFolder(settings, "sample", 0);
  {
    kelpanto::msgbase::NetmailBatch batch(sample);
    std::string path;
    batch.send(request(), &path);
  }
  std::string image;
  {
    std::FILE* f = std::fopen((sample + "/1.msg").c_str(), "rb");
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) image.append(chunk, got);
    std::fclose(f);
  }
  fs::remove_all(sample);

  std::vector<double> batchTimes, floorTimes, ratios;
  for (int round = 0; round < settings.rounds; ++round) {
    std::string batchDir = freshFolder(settings, "batch", round);
    std::string floorDir = freshFolder(settings, "floor", round);
    double b, f;
    // Alternate which goes first, so that neither always meets a warm cache.
    if (round % 2 == 0) {
      b = timeBatch(settings, batchDir);
      f = timeFloor(settings, floorDir, image);
    } else {
      f = timeFloor(settings, floorDir, image);
      b = timeBatch(settings, batchDir);
    }
    if (!numberedOneToN(batchDir, settings.messages)) {
      std::fprintf(stderr, "netmail_batch_bench: the batch's folder is not 1.msg to %d.msg\n",
                   settings.messages);
      return 1;
    }
    fs::remove_all(batchDir);
    fs::remove_all(floorDir);
    batchTimes.push_back(b);
    floorTimes.push_back(f);
    ratios.push_back(b / f);
  }
  Spread bs = spread(batchTimes), fsd = spread(floorTimes), rs = spread(ratios);
  std::printf("%d messages of %zu bytes into %s, %d rounds (median, min-max):\n", settings.messages,
              image.size(), settings.dir.c_str(), settings.rounds);
  std::printf("  NetmailBatch                 %8.1f ms (%.1f-%.1f)\n", bs.median * 1e3,
              bs.min * 1e3, bs.max * 1e3);
  std::printf("  floor: create + write each   %8.1f ms (%.1f-%.1f)\n", fsd.median * 1e3,
              fsd.min * 1e3, fsd.max * 1e3);
  std::printf("  ratio batch / floor          %8.2fx (%.2f-%.2f), goal at most 1.30x\n", rs.median,
              rs.min, rs.max);
  return 0;
}
