// Decodes and encodes a 6000 x 4000 photo-like RGB PNG with Pixmend, with
// libpng (linked directly, default filters, compression level 7) and with
// Pillow (its own zlib codec, compress_level=7), in one run; and compares
// Pixmend's encode with zlib's level-7 deflate alone of the same Sub-filtered
// rows, the floor for an encoder that must use deflate.
//
//   png_bench [--repeats N] [--encode-repeats N] [--size WxH] [--pillow SCRIPT]
//
// Each figure is the best of its repeats (decodes 3, encodes 2 by default:
// an encode at level 7 takes seconds), the contenders timed in turn.
//
// Peak memory of a decode is measured in a fresh process (the program runs
// itself with --decode-rss FILE).
//
// The encode on the thread pool is then timed by the wall clock, one thread
// against two in turn (best of the encode repeats), beside zlib's one-stream
// deflate of the same rows, which is what one core can do at best.
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/file_io.h"
#include "core/thread_pool.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// CPU time of the process: on a machine shared with other jobs it varies far
// less than the wall clock, and every contender here runs on one thread.
double cpuMs() {
  // This clock adds up the time of all threads in the process, so work split over two threads
  // would look no shorter.
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// For the runs on the thread pool, where elapsed time is what counts. The monotonic clock has an
// arbitrary origin, so only differences between two readings mean anything.
double wallMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The best time of each piece of work over the repeats, taken in turn so
// that a busy spell on the shared machine hits all of them alike.
std::vector<double> bestMsInTurn(int repeats, const std::vector<std::function<void()>>& works) {
  // Larger than any real time, so the first repeat always replaces it. Entry i belongs to
  // works[i].
  std::vector<double> best(works.size(), 1e300);
  for (int r = 0; r < repeats; ++r)
    for (std::size_t i = 0; i < works.size(); ++i) {
      const double start = cpuMs();
      works[i]();
      best[i] = std::min(best[i], cpuMs() - start);
    }
  return best;
}

// Linux gives ru_maxrss in KiB. It is a high-water mark that never falls, so a decode measured
// after the benchmark's other work would show that work's peak instead of its own.
long peakRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The second number in statm is the resident set in pages; the factor assumes pages of 4 KiB, so
// 2500 pages give 10000 KiB. The result is 0 when the file cannot be read.
long currentRssKib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

// Smooth shading, a few hard edges and fine sensor-like noise: compresses
// about as a photograph does.
pixmend::Bitmap photoLike(int width, int height) {
  pixmend::Bitmap bitmap;
  bitmap.setPixelFormat(pixmend::PixelFormat::Format24Bit);
  // The loops below write all three bytes of every pixel, so no pixel depends on what the new
  // block holds.
  bitmap.setSizeForOverwrite(width, height);
  // The shading is a sum of one term per column and one per row, worked out beforehand for each
  // channel. For 6000 x 4000 that is 18,000 + 12,000 entries, in place of sines for 72 million
  // samples.
  std::vector<float> wx(static_cast<std::size_t>(width) * 3),
      wy(static_cast<std::size_t>(height) * 3);
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < 3; ++c) {
      const float fx = static_cast<float>(x);
      const float fc = static_cast<float>(c);
      wx[static_cast<std::size_t>(x * 3 + c)] =
          60.0f * std::sin(fx * (0.0011f + 0.0004f * fc)) + 25.0f * std::sin(fx * 0.013f + fc);
    }
  for (int y = 0; y < height; ++y)
    for (int c = 0; c < 3; ++c) {
      const float fy = static_cast<float>(y);
      const float fc = static_cast<float>(c);
      wy[static_cast<std::size_t>(y * 3 + c)] =
          50.0f * std::cos(fy * (0.0009f + 0.0003f * fc)) + 20.0f * std::sin(fy * 0.017f + 2 * fc);
    }
  // Seed of a xorshift generator, fixed so that each run gets the same picture. It must not be 0,
  // from which the three shifts would give 0 for ever.
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.row(y);
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // Blocks of 700 x 500 pixels, a third of them brighter by 30 along diagonals: x = 1500, y =
      // 600 gives 2 + 1 = 3, and 3 % 3 = 0, so that block is bright.
      const bool edge = ((x / 700) + (y / 500)) % 3 == 0;
      for (int c = 0; c < 3; ++c) {
        // The shift binds tighter than the mask, so each channel takes the low three bits of its
        // own byte of state: 0 to 7, less 3, is -3 to 4.
        const float noise = static_cast<float>(static_cast<int>(state >> (8 * c) & 7) - 3);
        const float v = 128.0f + wx[static_cast<std::size_t>(x * 3 + c)] +
                        wy[static_cast<std::size_t>(y * 3 + c)] + (edge ? 30.0f : 0.0f) + noise;
        // Channel 0 is red and goes to offset 2, since the bitmap keeps blue first. The clamp is
        // needed: the terms can reach 128 + 85 + 70 + 30 + 4 = 317 and fall to -30.
        row[3 * x + (2 - c)] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
    }
  }
  return bitmap;
}

// The Sub-filtered rows the encoder compresses, all at once.
Bytes subFiltered(const pixmend::Bitmap& bitmap) {
  // Bytes of pixels in a row, without any padding the bitmap's rows may have.
  const auto rowBytes = static_cast<std::size_t>(bitmap.width()) * 3;
  Bytes out;
  // One more byte a row for the filter type: 18,001 * 4000 = 72,004,000 bytes at the default size.
  out.reserve((rowBytes + 1) * static_cast<std::size_t>(bitmap.height()));
  Bytes raw(rowBytes);
  for (int y = 0; y < bitmap.height(); ++y) {
    const std::uint8_t* row = bitmap.row(y);
    for (std::size_t x = 0; x < rowBytes; x += 3) {
      // PNG stores red first, so the bitmap's blue and red change places before filtering.
      raw[x] = row[x + 2];
      raw[x + 1] = row[x + 1];
      raw[x + 2] = row[x];
    }
    // Filter type 1 is Sub in the PNG format; it stands in front of each row.
    out.push_back(1);
    // Each byte less the same channel of the pixel to its left, modulo 256: 10 after 250 gives 16.
    // The first pixel has no left neighbour and is stored as it is.
    for (std::size_t i = 0; i < rowBytes; ++i)
      out.push_back(static_cast<std::uint8_t>(raw[i] - (i >= 3 ? raw[i - 3] : 0)));
  }
  return out;
}

// Returns the compressed size. Use that and not output.size(), which stays at the upper bound. The
// input goes in as a single piece and its length must fit zlib's 32-bit avail_in.
std::size_t deflateLevel7(const Bytes& input, Bytes& output) {
  z_stream z{};
  // Window bits 15 give a 32 KiB window with a zlib header, the form PNG uses; 8 is zlib's default
  // memory level.
  deflateInit2(&z, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the stream's settings, so it is asked for after deflateInit2. With that
  // much room a single deflate call with Z_FINISH can complete the stream.
  output.resize(deflateBound(&z, static_cast<uLong>(input.size())));
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = output.data();
  z.avail_out = static_cast<uInt>(output.size());
  deflate(&z, Z_FINISH);
  const std::size_t size = z.total_out;
  deflateEnd(&z);
  return size;
}

// Borrows the file's bytes, which must outlive the decode; at is the index of the next unread
// byte.
struct MemoryReader {
  const Bytes* bytes;
  std::size_t at;
};

// libpng expects exactly count bytes. png_error does not return but jumps back to the setjmp in
// libpngDecode, so the copy is never reached with too little data.
void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->at + count > reader->bytes->size()) png_error(png, "read past end");
  std::memcpy(out, reader->bytes->data() + reader->at, count);
  reader->at += count;
}

// Appends only, so the caller has to start with an empty vector.
void writeToMemory(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

// Nothing to flush with a vector, but the function must be given: for a null pointer libpng
// installs its default flush, which treats the I/O pointer as a FILE.
void flushNothing(png_structp) {}

// Returns false when libpng reports an error. The vectors belong to the caller, so the jump out of
// a failed call skips no destructor of theirs. The pixels come out tightly packed, in the file's
// own channel order, top row first.
bool libpngDecode(const Bytes& file, Bytes& pixels, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{&file, 0};
  // Returns 0 when set up, and nonzero when libpng jumps here on an error. It has to come before
  // the calls that may fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);
  const std::size_t height = png_get_image_height(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  pixels.resize(rowBytes * height);
  rows.resize(height);
  // The pointers are taken after the resize, which may move the block.
  for (std::size_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Takes tightly packed RGB rows, width * 3 bytes each, and appends the file to out. As in
// libpngDecode, rows is the caller's so that an error jump leaves no vector undestroyed.
bool libpngEncode(const Bytes& rgb, int width, int height, Bytes& out,
                  std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, writeToMemory, flushNothing);
  // Only the level is set; the choice of row filters stays with libpng.
  png_set_compression_level(png, 7);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  rows.resize(static_cast<std::size_t>(height));
  // The product starts as std::size_t, so the offset is not limited to int. The cast is for
  // libpng's non-const row pointers.
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(rgb.data()) + static_cast<std::size_t>(y) * width * 3;
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Runs in the child process that main starts. It prints the resident size before the decode and
// the peak after it, in KiB, in the order main reads them.
int decodeRss(const char* path) {
  const long before = currentRssKib();
  const pixmend::Bitmap bitmap = pixmend::readPngFile(path);
  std::printf("%ld %ld\n", before, peakRssKib());
  return bitmap.isEmpty() ? 1 : 0;
}

std::string selfPath() {
  char buffer[4096];
  // readlink adds no terminating zero, so the string is built from the returned length. On failure
  // the path is empty.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Returns what the command wrote to standard output, or an empty string if it could not be
// started. The exit status is dropped, so callers judge success by whether the text parses. The
// command goes through a shell, hence the quotes callers put around paths.
std::string runAndRead(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before anything else, so that the child holds no test picture or buffers when it takes
  // its first reading.
  if (argc == 3 && std::string(argv[1]) == "--decode-rss") return decodeRss(argv[2]);
  int repeats = 3;
  int encodeRepeats = 2;
  int width = 6000;
  int height = 4000;
  std::string pillow = std::string(PIXMEND_BENCH_DIR) + "/png_bench_pillow.py";
  // Options come in pairs of name and value. An unknown name is skipped along with its value, and
  // a last argument without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--repeats")
      repeats = std::atoi(argv[i + 1]);
    else if (option == "--encode-repeats")
      encodeRepeats = std::atoi(argv[i + 1]);
    else if (option == "--size")
      std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    else if (option == "--pillow")
      pillow = argv[i + 1];
  }
  const std::string input = "/tmp/pixmend-png-bench-input.png";
  const std::string pillowOutput = "/tmp/pixmend-png-bench-pillow.png";

  std::printf("PNG codec, %d x %d photo-like RGB; best of %d decodes and %d encodes\n", width,
              height, repeats, encodeRepeats);
  const pixmend::Bitmap image = photoLike(width, height);

  // The file everyone decodes; also warms up the encoder.
  Bytes ours = pixmend::pngFileData(image);
  // Pixmend's decode, the Pillow script and the child process read this file by its path; libpng
  // gets the same bytes from memory.
  pixmend::writeFileBytes(input, ours);
  // Prepared outside the timed work, so the zlib figure covers deflate alone.
  const Bytes filtered = subFiltered(image);

  pixmend::Bitmap decoded;
  Bytes libpngPixels;
  std::vector<png_bytep> rows;
  const auto decodes =
      bestMsInTurn(repeats, {
                                [&] { decoded = pixmend::readPngFile(input); },
                                [&] {
                                  Bytes fresh;  // a new block each time, as the Pixmend decode gets
                                  libpngDecode(ours, fresh, rows);
                                  // The move keeps the pixels for the comparison and for libpng's
                                  // encode, and frees the block of the repeat before.
                                  libpngPixels = std::move(fresh);
                                },
                            });
  const double ourDecode = decodes[0];
  const double libpngDecodeMs = decodes[1];

  Bytes deflated;
  std::size_t floorSize = 0;
  Bytes libpngFile;
  // Must follow the decodes: libpng encodes the RGB pixels its own decode left in libpngPixels.
  const auto encodes =
      bestMsInTurn(encodeRepeats, {
                                      [&] { ours = pixmend::pngFileData(image); },
                                      [&] { floorSize = deflateLevel7(filtered, deflated); },
                                      [&] {
                                        // writeToMemory appends, so without this a second repeat
                                        // would leave two files end to end and double the size
                                        // reported. The capacity stays, which spares later repeats
                                        // the growth.
                                        libpngFile.clear();
                                        libpngEncode(libpngPixels, width, height, libpngFile, rows);
                                      },
                                  });
  const double ourEncode = encodes[0];
  const double floorEncode = encodes[1];
  const double libpngEncodeMs = encodes[2];
  // The size is checked first because the loop reads libpngPixels by offset; if it differs, no row
  // is compared.
  bool same = libpngPixels.size() == static_cast<std::size_t>(width) * height * 3;
  for (int y = 0; same && y < height; ++y) {
    const std::uint8_t* theirs = libpngPixels.data() + static_cast<std::size_t>(y) * width * 3;
    const std::uint8_t* mine = decoded.row(y);
    // libpng's rows are red first and the bitmap's blue first, so offsets 0 and 2 are crossed.
    // Both loops stop at the first difference.
    for (int x = 0; same && x < width * 3; x += 3)
      same = theirs[x] == mine[x + 2] && theirs[x + 1] == mine[x + 1] && theirs[x + 2] == mine[x];
  }

  std::printf("Pixmend and libpng decode the same pixels: %s\n\n", same ? "yes" : "NO");
  std::printf("%-36s %10s %10s\n", "", "CPU ms", "MB");
  std::printf("%-36s %10.1f %10.2f\n", "Pixmend encode (Sub, level 7)", ourEncode,
              static_cast<double>(ours.size()) / 1e6);
  std::printf("%-36s %10.1f %10.2f\n", "zlib level-7 deflate of the rows", floorEncode,
              static_cast<double>(floorSize) / 1e6);
  std::printf("%-36s %10.1f %10.2f\n", "libpng encode (default filters, 7)", libpngEncodeMs,
              static_cast<double>(libpngFile.size()) / 1e6);
  std::printf("%-36s %10.1f\n", "Pixmend decode", ourDecode);
  std::printf("%-36s %10.1f\n", "libpng decode", libpngDecodeMs);

  double pillowDecode = 0, pillowEncode = 0;
  long pillowRss = 0;
  // The script's error output is discarded; only the line with its three figures matters.
  const std::string pillowLine =
      runAndRead("/usr/bin/python3 '" + pillow + "' '" + input + "' '" + pillowOutput + "' " +
                 std::to_string(repeats) + " " + std::to_string(encodeRepeats) + " 2>/dev/null");
  // All three numbers must be there. An empty line makes sscanf return EOF, so a missing Python or
  // Pillow drops its rows from the report and the run goes on.
  const bool havePillow =
      std::sscanf(pillowLine.c_str(), "%lf %lf %ld", &pillowDecode, &pillowEncode, &pillowRss) == 3;
  if (havePillow) {
    std::printf("%-36s %10.1f\n", "Pillow encode (compress_level=7)", pillowEncode);
    std::printf("%-36s %10.1f\n", "Pillow decode", pillowDecode);
  } else {
    std::printf("Pillow: not available (run bench/install-peers)\n");
  }

  std::printf("\nratios (below 1: Pixmend faster)\n");
  // Encode time over that of deflate alone: 3000 ms against 2900 ms prints 1.034, that is 3.4% for
  // everything besides deflate.
  std::printf("  encode / zlib deflate alone   %.3f\n", ourEncode / floorEncode);
  std::printf("  encode / libpng encode        %.3f\n", ourEncode / libpngEncodeMs);
  std::printf("  decode / libpng decode        %.3f\n", ourDecode / libpngDecodeMs);
  if (havePillow) {
    std::printf("  encode / Pillow encode        %.3f\n", ourEncode / pillowEncode);
    std::printf("  decode / Pillow decode        %.3f\n", ourDecode / pillowDecode);
  }

  // Wall clock: the same encode with the pool at one thread and at two.
  pixmend::ThreadPool& pool = pixmend::ThreadPool::shared();
  // The pool is shared by the process, so its thread count is kept here and put back after the
  // timing.
  const int threads = pool.threadCount();
  // Slot 0 is the encode with one thread, 1 with two threads and 2 zlib's single stream.
  std::vector<double> wall(3, 1e300);
  Bytes oneThread, twoThreads;
  for (int r = 0; r < encodeRepeats; ++r) {
    pool.setThreadCount(1);
    double start = wallMs();
    oneThread = pixmend::pngFileData(image);
    wall[0] = std::min(wall[0], wallMs() - start);
    pool.setThreadCount(2);
    start = wallMs();
    twoThreads = pixmend::pngFileData(image);
    wall[1] = std::min(wall[1], wallMs() - start);
    start = wallMs();
    deflateLevel7(filtered, deflated);
    wall[2] = std::min(wall[2], wallMs() - start);
  }
  pool.setThreadCount(threads);
  std::printf("\nwall clock, best of %d, taken in turn\n", encodeRepeats);
  std::printf("Pixmend encode (Sub, level 7), 1 thread   %.1f\n", wall[0]);
  std::printf("Pixmend encode (Sub, level 7), 2 threads   %.1f\n", wall[1]);
  std::printf("zlib level-7 deflate of the rows, one stream, 1 thread   %.1f\n", wall[2]);
  std::printf("  2 threads / 1 thread %.3f; 2 threads / one-stream deflate %.3f\n",
              wall[1] / wall[0], wall[1] / wall[2]);
  // The size is set against zlib's bare stream, so the excess includes the PNG signature and
  // chunks: 20.1 MB against 20.0 MB prints 0.500%.
  std::printf(
      "  same file from 1 and 2 threads: %s; size %.2f MB, %.3f%% above the one stream\n",
      oneThread == twoThreads ? "yes" : "NO", static_cast<double>(twoThreads.size()) / 1e6,
      100.0 * (static_cast<double>(twoThreads.size()) / static_cast<double>(floorSize) - 1));

  long before = 0, peak = 0;
  // A named string, not a temporary, after the first literal: g++ 12 at -O3
  // warns falsely (-Wrestrict) about a literal + temporary string.
  const std::string self = selfPath();
  // Starts this same program in its --decode-rss mode on the file written earlier.
  const std::string rss = runAndRead("'" + self + "' --decode-rss '" + input + "'");
  // Without two numbers from the child the memory figures are left out and the run still succeeds.
  if (std::sscanf(rss.c_str(), "%ld %ld", &before, &peak) == 2) {
    // The process figures are in KiB and the pixel block in bytes, hence the two divisors. For
    // scale, 6000 x 4000 pixels of three bytes are 72,000,000 bytes, or 68.7 MiB.
    std::printf(
        "\npeak RSS of a decode: %.1f MiB (process before: %.1f MiB; pixel block %.1f MiB)\n",
        static_cast<double>(peak) / 1024.0, static_cast<double>(before) / 1024.0,
        static_cast<double>(pixmend::Bitmap::strideFor(width, 24) * height) / 1048576.0);
    if (havePillow)
      std::printf("peak RSS of Pillow's decode: %.1f MiB (whole Python process)\n",
                  static_cast<double>(pillowRss) / 1024.0);
  }
  return 0;
}
