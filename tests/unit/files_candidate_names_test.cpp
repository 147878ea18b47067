#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/candidate_names.h"
#include "files/placement.h"
#include "kelpanto.h"
#include "platform/paths.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace kelpanto::files;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

TEST(FilesNames, SplitTakesNameAndExtensionFromTheLastPart) {
  struct Case {
    std::string path, name, extension;
  } cases[] = {
      {"out/sub/REPORT.TXT", "REPORT", ".TXT"},
      {"README", "README", ""},
      {"a.b/c", "c", ""},  // a dot in a folder name is no extension
      {"archive.tar.gz", "archive.tar", ".gz"},
      {"x.", "x", "."},
      {".profile", "", ".profile"},
      {"dir/", "", ""},
      {"C:\\TMP\\REPORT.TXT", "C:\\TMP\\REPORT", ".TXT"},  // only "/" separates here
      {"d/" + std::string(300, 'n') + ".txt", std::string(255, 'n'), ".txt"},
      {"n." + std::string(300, 'e'), "n", "." + std::string(254, 'e')},
  };
  for (const Case& c : cases) {
    NameParts parts = splitSourceName(c.path);
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

std::vector<std::string> allCandidates(const std::string& fileName) {
  CandidateNames names(splitSourceName(fileName));
  std::vector<std::string> out;
  std::string name;
  while (names.next(&name)) out.push_back(name);
  EXPECT_FALSE(names.next(&name));  // stays at the end
  return out;
}

TEST(FilesNames, SequencesInOrder) {
  std::vector<std::string> bundle = allCandidates("0000FFFE.mo5");
  ASSERT_EQ(bundle.size(), 1u + 36u + 1000u);
  EXPECT_EQ(bundle[0], "0000FFFE.mo5");
  EXPECT_EQ(bundle[1],
            "0000FFFE.mo0");  // the walk starts at 0 whatever the source's last character
  EXPECT_EQ(bundle[11], "0000FFFE.moA");  // upper-case sequence characters
  EXPECT_EQ(bundle[36], "0000FFFE.moZ");
  EXPECT_EQ(bundle[37], "0000FFFE.000");
  EXPECT_EQ(bundle[1036], "0000FFFE.999");

  std::vector<std::string> plain = allCandidates("REPORT.TXT");
  ASSERT_EQ(plain.size(), 1001u);
  EXPECT_EQ(plain[1], "REPORT.000");  // the whole extension is replaced
  EXPECT_EQ(plain[1000], "REPORT.999");
}

TEST(FilesNames, BundleTest) {
  struct Case {
    const char* fileName;
    bool bundle;
  } cases[] = {
      {"0000FFFE.MO0", true},   {"abcdef09.su9", true},  {"0000FFFE.Fr3", true},
      {"0000FFFE.THZ", true},   {"0000FFFE.TXT", false}, {"000FFFE.MO0", false},
      {"00000FFFE.MO0", false}, {"ABCDEFGH.MO0", false}, {"0000FFFE.MO", false},
      {"0000FFFE.MO00", false}, {"0000FFFE", false},     {"0000FFFE.XMO", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isBundleName(splitSourceName(c.fileName)), c.bundle) << c.fileName;
}

TEST(FilesNames, TargetPathSeparator) {
  EXPECT_EQ(kelpanto::platform::joinPath("in", "X.PKT"), "in/X.PKT");
  EXPECT_EQ(kelpanto::platform::joinPath("in/", "X.PKT"), "in/X.PKT");
  EXPECT_EQ(kelpanto::platform::joinPath("/", "X.PKT"), "/X.PKT");
  EXPECT_EQ(kelpanto::platform::joinPath("", "X.PKT"), "X.PKT");
  EXPECT_EQ(kelpanto::platform::joinPath("C:", "X.PKT"),
            "C:/X.PKT");  // a colon is an ordinary character
}

std::vector<std::string> range(const std::string& stem, const std::string& characters) {
  std::vector<std::string> names;
  for (char c : characters) names.push_back(stem + c);
  return names;
}

const std::string kAll36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Every row places a real file into a folder holding the listed names and
// checks where it went. "dir:" makes a folder, "link:" a link to nothing.
TEST(FilesNames, PlacementTable) {
  struct Case {
    std::string source;
    std::vector<std::string> taken;
    std::string placedAs;
  } cases[] = {
      {"REPORT.TXT", {}, "REPORT.TXT"},
      {"REPORT.TXT", {"REPORT.TXT", "REPORT.000"}, "REPORT.001"},
      {"0000FFFE.MO0", {"0000FFFE.MO0", "0000FFFE.MO1"}, "0000FFFE.MO2"},
      {"0000FFFE.TU7", {"0000FFFE.TU7"}, "0000FFFE.TU0"},
      {"0000FFFE.MO0", range("0000FFFE.MO", kAll36), "0000FFFE.000"},
      {"README", {"README"}, "README.000"},
      {"0000fffe.mo5", range("0000fffe.mo", "0123456789"), "0000fffe.moA"},
      {"0000FFFE.TXT", {"0000FFFE.TXT"}, "0000FFFE.000"},
      {"000FFFE.MO0", {"000FFFE.MO0"}, "000FFFE.000"},
      {"00000FFFE.MO0", {"00000FFFE.MO0"}, "00000FFFE.000"},
      {"ABCDEFGH.MO0", {"ABCDEFGH.MO0"}, "ABCDEFGH.000"},
      {"0000FFFE.MO0", {"0000FFFE.MO0", "dir:0000FFFE.MO1"}, "0000FFFE.MO2"},
      {"REPORT.TXT", {"link:REPORT.TXT", "dir:REPORT.000"}, "REPORT.001"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar.000"},
      {".profile", {".profile"}, ".000"},
      {"C:\\TMP\\R.TXT", {}, "C:\\TMP\\R.TXT"},
      {"0000FFFE.MOZ", range("0000FFFE.MO", kAll36), "0000FFFE.000"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory(dir.path() / "out");
    fs::create_directory(dir.path() / "in");
    for (const std::string& name : c.taken) {
      if (name.starts_with("dir:")) {
        fs::create_directory(dir.path() / "in" / name.substr(4));
      } else if (name.starts_with("link:")) {
        fs::create_symlink(dir.path() / "nowhere", dir.path() / "in" / name.substr(5));
      } else {
        writeFile(dir.file("in/" + name), "old");
      }
    }
    std::string source = dir.file("out/" + c.source);
    writeFile(source, "new data");
    ASSERT_EQ(KELMOVEFILETO(source.c_str(), dir.file("in").c_str()), 1) << c.source;
    EXPECT_EQ(readFile(dir.file("in/" + c.placedAs)), "new data") << c.source;
    EXPECT_FALSE(fs::exists(source)) << c.source;
    for (const std::string& name : c.taken) {
      if (!name.starts_with("dir:") && !name.starts_with("link:")) {
        EXPECT_EQ(readFile(dir.file("in/" + name)), "old") << c.source << " replaced " << name;
      }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "in"), {}), c.taken.size() + 1)
        << c.source;
  }
}

TEST(FilesNames, NoFreeNameLeavesTheSourceAlone) {
  TempDir dir;
  fs::create_directory(dir.path() / "in");
  for (char c : kAll36) writeFile(dir.file("in/0000FFFE.WE") + c, "");
  for (int n = 0; n < 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "in/0000FFFE.%03d", n);
    writeFile(dir.file(name), "");
  }
  std::string source = dir.file("0000FFFE.WE0");
  writeFile(source, "keep");
  EXPECT_EQ(placeFile(source.c_str(), true, dir.file("in").c_str()), PlacementStatus::noFreeName);
  EXPECT_EQ(readFile(source), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "in"), {}), 1036);
}

TEST(FilesNames, TargetFolderCases) {
  TempDir dir;
  fs::create_directory(dir.path() / "in");
  std::string source = dir.file("REPORT.TXT");

  // A trailing "/" and none land alike.
  writeFile(source, "1");
  EXPECT_EQ(KELMOVEFILETO(source.c_str(), (dir.file("in") + "/").c_str()), 1);
  writeFile(source, "2");
  EXPECT_EQ(KELMOVEFILETO(source.c_str(), dir.file("in").c_str()), 1);
  EXPECT_EQ(readFile(dir.file("in/REPORT.TXT")), "1");
  EXPECT_EQ(readFile(dir.file("in/REPORT.000")), "2");

  // An empty or omitted folder is the current one.
  fs::path saved = fs::current_path();
  fs::current_path(dir.path() / "in");
  writeFile(source, "3");
  EXPECT_EQ(KELMOVEFILETO(source.c_str(), ""), 1);
  writeFile(source, "4");
  EXPECT_EQ(KELMOVEFILETO(source.c_str(), nullptr), 1);
  fs::current_path(saved);
  EXPECT_EQ(readFile(dir.file("in/REPORT.001")), "3");
  EXPECT_EQ(readFile(dir.file("in/REPORT.002")), "4");

  // Into the folder the file is in: it is there already, and stays as it is.
  std::string inPlace = dir.file("in/REPORT.002");
  EXPECT_EQ(KELMOVEFILETO(inPlace.c_str(), dir.file("in").c_str()), 0);
  EXPECT_EQ(readFile(inPlace), "4");
  EXPECT_FALSE(fs::exists(dir.file("in/REPORT.003")));

  // A folder that does not exist: nothing is placed, the source stays.
  writeFile(source, "5");
  EXPECT_EQ(KELMOVEFILETO(source.c_str(), dir.file("missing").c_str()), 0);
  EXPECT_EQ(KELPANTOMOVEFILETO(source.c_str(), 0, dir.file("missing").c_str()), 0);
  EXPECT_EQ(readFile(source), "5");
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(FilesNames, CopyLeavesTheSourceInPlace) {
  TempDir dir;
  fs::create_directory(dir.path() / "in");
  writeFile(dir.file("in/REPORT.TXT"), "theirs");
  std::string source = dir.file("REPORT.TXT");
  writeFile(source, "data");
  EXPECT_EQ(KELPANTOMOVEFILETO(source.c_str(), 0, dir.file("in").c_str()), 1);
  EXPECT_EQ(readFile(source), "data");
  EXPECT_EQ(readFile(dir.file("in/REPORT.000")), "data");
  // A copy into its own folder would hand the same file on twice: refused.
  EXPECT_EQ(KELPANTOMOVEFILETO(source.c_str(), 0, dir.path().c_str()), 0);
  EXPECT_EQ(readFile(source), "data");
  EXPECT_FALSE(fs::exists(dir.file("REPORT.000")));
}

TEST(FilesNames, BadSourcesGiveZeroAndCreateNothing) {
  TempDir dir;
  fs::create_directory(dir.path() / "in");
  fs::create_directory(dir.path() / "sub");
  const std::string in = dir.file("in");
  EXPECT_EQ(KELMOVEFILETO(dir.file("absent.pkt").c_str(), in.c_str()), 0);
  EXPECT_EQ(KELPANTOMOVEFILETO(dir.file("absent.pkt").c_str(), 0, in.c_str()), 0);
  EXPECT_EQ(placeFile((dir.file("sub") + "/").c_str(), true, in.c_str()),
            PlacementStatus::noSourceName);
  EXPECT_EQ(KELMOVEFILETO("", in.c_str()), 0);
  EXPECT_EQ(KELMOVEFILETO(nullptr, in.c_str()), 0);
  EXPECT_EQ(KELPANTOMOVEFILETO(dir.file("sub").c_str(), 0, in.c_str()), 0);  // a folder is no file
  EXPECT_TRUE(fs::is_empty(dir.path() / "in"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
}

// Builds an existing folder whose path has exactly the given length.
std::string folderOfLength(const fs::path& base, std::size_t length) {
  fs::create_directories(base);
  std::string path = base.string();
  while (path.size() < length) {
    std::size_t part = std::min<std::size_t>(200, length - path.size() - 1);
    if (part == 0) {  // one character left: lengthen the last part instead
      fs::rename(path, path + 'x');
      path += 'x';
      continue;
    }
    path += "/" + std::string(part, 'd');
    fs::create_directory(path);
  }
  return path;
}

TEST(FilesNames, TargetPathsUpToTheLimit) {
  TempDir dir;
  std::string source = dir.file("REPORT.TXT");
  // "/REPORT.TXT" is 11 characters: a target of exactly 4095 is placed...
  std::string fits = folderOfLength(dir.path() / "1", kMaxTargetPathLength - 11);
  writeFile(source, "a");
  EXPECT_EQ(KELMOVEFILETO(source.c_str(), fits.c_str()), 1);
  EXPECT_EQ(readFile(fits + "/REPORT.TXT"), "a");

  // ...one of 4096 is refused before anything is touched.
  std::string over = folderOfLength(dir.path() / "2", kMaxTargetPathLength - 10);
  writeFile(source, "b");
  EXPECT_EQ(placeFile(source.c_str(), true, over.c_str()), PlacementStatus::pathTooLong);
  EXPECT_EQ(readFile(source), "b");
  EXPECT_TRUE(fs::is_empty(over));

  // A name that fits but whose numbered candidate does not.
  std::string shortExtension = dir.file("REPORT.X");
  std::string edge = folderOfLength(dir.path() / "3", kMaxTargetPathLength - 9);
  writeFile(edge + "/REPORT.X", "taken");
  writeFile(shortExtension, "c");
  EXPECT_EQ(placeFile(shortExtension.c_str(), true, edge.c_str()), PlacementStatus::pathTooLong);
  EXPECT_EQ(readFile(shortExtension), "c");
  EXPECT_EQ(readFile(edge + "/REPORT.X"), "taken");

  // Far beyond any limit: the same defined refusal.
  std::string huge = dir.file(std::string(70000, 'h'));
  EXPECT_EQ(KELMOVEFILETO(source.c_str(), huge.c_str()), 0);
  EXPECT_EQ(readFile(source), "b");
}

}  // namespace
