// Replays every input a fuzzer ever flagged (tests/data/fuzz/<reader>/) through
// the code its fuzz target runs (fuzz/reader_inputs.h). Each
// file must be read or refused with the program's Error, without another
// exception, a crash or a hang. Every file runs in a child process, so a crash
// or a hang becomes one row of the failure message instead of ending the test.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "fuzz/reader_inputs.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// The longest one file may take, from fork to the child's exit. The slowest
// inputs, run-length BMPs that make the reader fill a 1 GiB pixel block, take
// 3-5 s each on the idle 2-core machine in the release and the ASan + UBSan
// Debug build alike (page faults and copying, not instrumentation), and about
// 20 s each in the sanitizer build under ctest -j2 beside other builds (load
// average 7). The bound leaves six times that; a hang still ends in a failure
// after it, with the child killed.
constexpr auto kTimeBound = std::chrono::seconds(120);

struct Reader {
  const char* folder;
  void (*feed)(fuzz::Input);
};
constexpr Reader kReaders[] = {{"bmp", fuzz::feedBmpReader},        {"png", fuzz::feedPngReader},
                               {"jpeg", fuzz::feedJpegReader},      {"gif", fuzz::feedGifReader},
                               {"mag", fuzz::feedMagReader},        {"webp", fuzz::feedWebpReader},
                               {"tiff", fuzz::feedTiffReader},      {"heif", fuzz::feedHeifReader},
                               {"exif", fuzz::feedExifOrientation}, {"icc", fuzz::feedIccProfile}};

// How one file ended in the child: 'R' read, 'E' refused with Error, 'X'
// another exception; the rest of the report is the exception's text.
std::string replayInChild(const Reader& reader, const std::string& path) {
  std::string report;
  try {
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    reader.feed(bytes);
    report = "R";
  } catch (const Error& e) {
    report = std::string("E") + e.what();
  } catch (const std::exception& e) {
    report = std::string("X") + e.what();
  } catch (...) {
    report = "Xan exception that is not a std::exception";
  }
  return report;
}

struct Outcome {
  bool ok = false;
  std::string text;       // what happened, for the row
  double seconds = 0;     // wall time, fork to exit
  double cpuSeconds = 0;  // the child's user and system time
};

Outcome replay(const Reader& reader, const std::string& path) {
  Outcome outcome;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    outcome.text = "pipe failed";
    return outcome;
  }
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    outcome.text = "fork failed";
    return outcome;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    const std::string report = replayInChild(reader, path);
    std::size_t written = 0;
    while (written < report.size()) {
      const ssize_t n = write(pipeEnds[1], report.data() + written, report.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    close(pipeEnds[1]);
    _exit(0);  // no exit handlers: the parent's state is not the child's to tear down
  }
  close(pipeEnds[1]);
  const auto deadline = start + kTimeBound;
  std::string report;
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd fd{pipeEnds[0], POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n > 0) {
      report.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;  // the child closed its end: it finished or died
    }
  }
  close(pipeEnds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  outcome.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);

  std::ostringstream text;
  if (timedOut) {
    text << "no result within " << kTimeBound.count() << " s (killed)";
  } else if (WIFSIGNALED(status)) {
    text << "crashed with signal " << WTERMSIG(status);
  } else if (WEXITSTATUS(status) != 0) {
    text << "exited with status " << WEXITSTATUS(status) << " (a sanitizer report? see the log)";
  } else if (report.empty()) {
    text << "gave no result";
  } else if (report[0] == 'R') {
    text << "read";
    outcome.ok = true;
  } else if (report[0] == 'E') {
    text << "refused: " << report.substr(1);
    outcome.ok = true;
  } else {
    text << "threw something other than pixmend::Error: " << report.substr(1);
  }
  if (outcome.ok && outcome.seconds > std::chrono::duration<double>(kTimeBound).count()) {
    outcome.ok = false;
    text << ", but only after the bound of " << kTimeBound.count() << " s";
  }
  outcome.text = text.str();
  return outcome;
}

TEST(FuzzRegression, EveryFlaggedInputIsReadOrRefusedInTime) {
  std::ostringstream rows, failures;
  int files = 0, failed = 0;
  for (const Reader& reader : kReaders) {
    const std::filesystem::path folder = test::testDataPath(std::string("fuzz/") + reader.folder);
    if (!std::filesystem::is_directory(folder)) continue;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file()) paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
      const Outcome outcome = replay(reader, path);
      ++files;
      std::ostringstream row;
      row << "  " << reader.folder << "/" << std::filesystem::path(path).filename().string() << ": "
          << outcome.text << " (" << static_cast<int>(outcome.seconds * 1000) << " ms, "
          << static_cast<int>(outcome.cpuSeconds * 1000) << " ms CPU)\n";
      rows << row.str();
      if (!outcome.ok) {
        ++failed;
        failures << row.str();
      }
    }
  }
  // An input outside the reader folders would never be replayed.
  for (const auto& entry : std::filesystem::directory_iterator(test::testDataPath("fuzz"))) {
    const std::string name = entry.path().filename().string();
    const bool known = std::any_of(std::begin(kReaders), std::end(kReaders),
                                   [&](const Reader& r) { return name == r.folder; });
    if (!(entry.is_directory() && known)) {
      ++files;
      ++failed;
      failures << "  " << name << ": not in a reader's folder\n";
    }
  }
  std::printf("fuzz regression inputs:\n%s", rows.str().c_str());
  EXPECT_GT(files, 0) << "no inputs under " << test::testDataPath("fuzz");
  EXPECT_EQ(failed, 0) << failed << " of " << files << " inputs failed:\n" << failures.str();
}

}  // namespace
}  // namespace pixmend
