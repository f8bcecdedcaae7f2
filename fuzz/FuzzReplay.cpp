// Runs a fuzz harness without libFuzzer, so any compiler's test build exercises it: every file
// of the given corpus folders once, then random mutations of them until --mutate-ms is spent.
// The sequence depends only on --seed; an input that brings the process down is written to
// replay-crash.bin in the working folder first (for sanitizers that end the process without
// a callback, --write-each writes every input there before it runs).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if defined(__has_include) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
// Defined only when the sanitizer interface header is available, so the death callback is
// registered only in such builds.
#define VORANT_HAS_SANITIZER_HOOKS 1
#endif

// The harness linked with this runner; its return value is ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Applied after every mutation, so repeated inserts and splices cannot grow an input without
// bound; corpus files still run at full size.
constexpr std::size_t kMaxMutatedSize = 64 * 1024;

// Non-null only while an input is being run, so DumpCurrentInput, called from signal handlers and
// the sanitizer callback, writes nothing between runs.
const std::string* currentInput = nullptr;
bool writeEach = false;

// Truncates any earlier file and then clears the pointer, so a later trigger for the same input,
// such as a signal after the sanitizer callback, writes nothing more.
void DumpCurrentInput() {
  if (!currentInput) return;
  const int fd = ::open("replay-crash.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  if (::write(fd, currentInput->data(), currentInput->size()) < 0) {
  }
  ::close(fd);
  currentInput = nullptr;
}

// Restores the default action and raises the signal again, so the process still dies by that
// signal after the input is on disk.
void HandleFatalSignal(int signal) {
  DumpCurrentInput();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void Run(const std::string& input) {
  currentInput = &input;
  if (writeEach) {
    DumpCurrentInput();
    // Dumping cleared the pointer, so it is set again to keep crash dumps working for this run.
    currentInput = &input;
  }
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  currentInput = nullptr;
}

// Applies 1 to 4 edits, each one of seven kinds: a bit flip, a byte from the table, an inserted
// run of 1 to 8 equal bytes, an erase, a reinserted copy of up to 32 own bytes, a splice with
// another corpus entry, or an overwritten 4-byte value. pick treats a bound of 0 as 1, so empty
// inputs never divide by zero.
void Mutate(std::string& input, const std::vector<std::string>& corpus, std::mt19937& random) {
  const auto pick = [&random](std::size_t bound) { return static_cast<std::size_t>(random() % (bound ? bound : 1)); };
  static constexpr unsigned char kInteresting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, '0', '9', '\r', '\n', '<', '='};
  const int rounds = 1 + static_cast<int>(random() % 4);
  for (int round = 0; round < rounds; ++round) {
    switch (random() % 7) {
      case 0:
        if (!input.empty()) input[pick(input.size())] ^= static_cast<char>(1u << (random() % 8));
        break;
      case 1:
        if (!input.empty()) input[pick(input.size())] = static_cast<char>(kInteresting[pick(sizeof kInteresting)]);
        break;
      case 2:
        input.insert(pick(input.size() + 1), 1 + pick(8), static_cast<char>(random()));
        break;
      case 3:
        if (!input.empty()) {
          const std::size_t at = pick(input.size());
          // The count stays within the tail; with size 10 and at 7, pick(3) gives 0 to 2, so 1 to
          // 3 bytes go.
          input.erase(at, 1 + pick(input.size() - at));
        }
        break;
      case 4:
        if (!input.empty()) {
          const std::size_t at = pick(input.size());
          input.insert(pick(input.size() + 1), input.substr(at, 1 + pick(32)));
        }
        break;
      case 5: {
        const std::string& other = corpus[pick(corpus.size())];
        // Keeps a prefix of the input of any length and appends a suffix of the other entry, at
        // least one byte of it.
        if (!other.empty()) input = input.substr(0, pick(input.size() + 1)) + other.substr(pick(other.size()));
        break;
      }
      default:
        if (input.size() >= 4) {
          // at is at most size-4, so the 4 bytes always fit. The value is one of the four largest
          // 32-bit values or below 70000, copied in host byte order.
          const std::size_t at = pick(input.size() - 3);
          const std::uint32_t value = random() % 2 ? 0xFFFFFFFFu - static_cast<std::uint32_t>(pick(4))
                                                   : static_cast<std::uint32_t>(pick(70000));
          std::memcpy(input.data() + at, &value, 4);
        }
        break;
    }
  }
  if (input.size() > kMaxMutatedSize) input.resize(kMaxMutatedSize);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  long mutateMs = 0;
  unsigned seed = 1;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mutate-ms" && i + 1 < argc) {
      mutateMs = std::stol(argv[++i]);
    } else if (arg == "--write-each") {
      writeEach = true;
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::stoul(argv[++i]));
    } else if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else if (std::filesystem::is_regular_file(arg)) {
      files.emplace_back(arg);
    } else {
      std::fprintf(stderr, "usage: %s [--mutate-ms N] [--seed K] [--write-each] CORPUS_DIR_OR_FILE...\n", argv[0]);
      return 2;
    }
  }
  // Sorting makes the replay order, and with it the corpus indexes the seed picks, independent of
  // directory listing order.
  std::sort(files.begin(), files.end());
  std::signal(SIGABRT, HandleFatalSignal);
  std::signal(SIGSEGV, HandleFatalSignal);
#ifdef VORANT_HAS_SANITIZER_HOOKS
  __sanitizer_set_death_callback(DumpCurrentInput);
#endif

  std::vector<std::string> corpus;
  for (const auto& file : files) corpus.push_back(ReadFile(file));
  for (const std::string& input : corpus) Run(input);
  // After the replay, an empty corpus gets one empty entry, so the modulo below never divides by
  // zero and mutations grow inputs from nothing.
  if (corpus.empty()) corpus.emplace_back();

  std::mt19937 random(seed);
  long mutated = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto budget = std::chrono::milliseconds(mutateMs);
  // With the default of 0 ms this loop never runs and only the replay happens.
  while (std::chrono::steady_clock::now() - start < budget) {
    std::string input = corpus[random() % corpus.size()];
    Mutate(input, corpus, random);
    Run(input);
    ++mutated;
  }
  // files.size() leaves out the empty entry added for an empty corpus.
  std::printf("replay: %zu corpus files, %ld mutated runs (seed %u)\n", files.size(), mutated, seed);
  return 0;
}
