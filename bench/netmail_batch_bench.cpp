// A batch of 10,000 netmail messages into one empty folder through
// NetmailBatch, beside its floor: the same 10,000 files, each made with one
// exclusive create and one write of a message's bytes (and its close). Rounds
// alternate between the two, each into a fresh folder; the program prints the
// median, min and max of each and of the paired ratio. Goal: the batch at most
// 1.3 times the floor, and the folder afterwards as 10,000 single calls leave
// it. The same batch goes through "kelpanto send --batch" as users run it, its
// JSON lines on standard input from a file and from a pipe, held against the
// same floor: the command's start, its reading and its checks of every line
// are in its time.
//
//   netmail_batch_bench [--rounds=N] [--messages=N] [--dir=FOLDER] [--kelpanto=PATH]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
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
  std::string kelpanto = KELPANTO_TOOL_PATH;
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

// The batch's input: the request above as one JSON line per message.
std::string batchInput(const Settings& settings) {
  std::string text = kText;
  text.replace(text.size() - 1, 1, "\\r");
  std::string line =
      "{\"to\":\"Sysop\",\"from\":\"Robot\",\"dest\":\"2:50/20\",\"orig\":\"2:50/7.1\","
      "\"subject\":\"Pong\",\"reply\":\"2:50/20 0000abcd\",\"attributes\":\"PL\","
      "\"pid\":\"bench\",\"text\":\"" +
      text + "\"}\n";
  std::string input;
  input.reserve(line.size() * static_cast<std::size_t>(settings.messages));
  for (int i = 0; i < settings.messages; ++i) input += line;
  return input;
}

enum class Feed { file, pipe };

// "kelpanto send --batch DIR", its input from the file or written into a
// pipe as it is read; its paths go to /dev/null.
double timeCommand(const Settings& settings, const std::string& dir, const std::string& inputFile,
                   const std::string& input, Feed feed) {
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (feed == Feed::file) {
    posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
  } else {
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) std::exit(1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = settings.kelpanto, send = "send", batch = "--batch", folder = dir;
  char* argv[] = {program.data(), send.data(), batch.data(), folder.data(), nullptr};
  auto start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, settings.kelpanto.c_str(), &actions, nullptr, argv, environ) != 0) {
    std::perror("netmail_batch_bench: kelpanto");
    std::exit(1);
  }
  if (feed == Feed::pipe) {
    ::close(pipeFds[0]);
    for (std::size_t at = 0; at < input.size();) {
      ssize_t n = ::write(pipeFds[1], input.data() + at, input.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(pipeFds[1]);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  double elapsed = seconds(Clock::now() - start);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "netmail_batch_bench: kelpanto send --batch failed\n");
    std::exit(1);
  }
  return elapsed;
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
    else if (arg.rfind("--kelpanto=", 0) == 0)
      settings.kelpanto = arg.substr(11);
    else {
      std::fprintf(stderr,
                   "usage: netmail_batch_bench [--rounds=N] [--messages=N] [--dir=FOLDER] "
                   "[--kelpanto=PATH]\n");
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

  std::string input = batchInput(settings);
  std::string inputFile = freshFolder(settings, "input", 0) + "/batch.jsonl";
  {
    std::FILE* f = std::fopen(inputFile.c_str(), "wb");
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
  }

  // Per round: the library's batch, the command from a file, from a pipe,
  // and the floor, in an order that turns each round.
  enum Kind { library, fromFile, fromPipe, floorWrites, kinds };
  std::vector<double> times[kinds], ratios[kinds];
  for (int round = 0; round < settings.rounds; ++round) {
    double t[kinds];
    std::string dirs[kinds];
    for (int k = 0; k < kinds; ++k)
      dirs[k] = freshFolder(settings, ("run" + std::to_string(k)).c_str(), round);
    for (int step = 0; step < kinds; ++step) {
      int k = (step + round) % kinds;
      switch (k) {
        case library:
          t[k] = timeBatch(settings, dirs[k]);
          break;
        case fromFile:
          t[k] = timeCommand(settings, dirs[k], inputFile, input, Feed::file);
          break;
        case fromPipe:
          t[k] = timeCommand(settings, dirs[k], inputFile, input, Feed::pipe);
          break;
        default:
          t[k] = timeFloor(settings, dirs[k], image);
      }
    }
    for (int k = 0; k < floorWrites; ++k) {
      if (!numberedOneToN(dirs[k], settings.messages)) {
        std::fprintf(stderr, "netmail_batch_bench: a batch's folder is not 1.msg to %d.msg\n",
                     settings.messages);
        return 1;
      }
    }
    for (int k = 0; k < kinds; ++k) {
      fs::remove_all(dirs[k]);
      times[k].push_back(t[k]);
      ratios[k].push_back(t[k] / t[floorWrites]);
    }
  }
  fs::remove_all(fs::path(inputFile).parent_path());
  std::printf("%d messages of %zu bytes into %s, %d rounds (median, min-max):\n", settings.messages,
              image.size(), settings.dir.c_str(), settings.rounds);
  const char* names[kinds] = {"NetmailBatch", "kelpanto send --batch < file",
                              "kelpanto send --batch, pipe", "floor: create + write each"};
  for (int k = 0; k < kinds; ++k) {
    Spread ts = spread(times[k]), rs = spread(ratios[k]);
    std::printf("  %-30s %8.1f ms (%.1f-%.1f)", names[k], ts.median * 1e3, ts.min * 1e3,
                ts.max * 1e3);
    if (k != floorWrites)
      std::printf("  / floor %5.2fx (%.2f-%.2f), goal at most 1.30x", rs.median, rs.min, rs.max);
    std::printf("\n");
  }
  return 0;
}
