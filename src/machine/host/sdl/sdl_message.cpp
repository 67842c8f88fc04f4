// The standard error stream wrapped by a stream of our own (glibc lets a
// program set stderr), which writes each piece on to the same handle at once
// and keeps a copy.
#include "machine/host/sdl/sdl_message.h"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The most of the text that the box shows: the end of it, where a failed start
// says why.
constexpr std::size_t MostKept = 4096;

std::string Kept;
[[maybe_unused]] bool Keeping = false;  // set only where glibc lets the stream be wrapped

void ShowInSdlBox(const char* title, const char* text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}
SdlMessageBoxShow Show = ShowInSdlBox;

#if defined(__GLIBC__)
// Writes on to handle 2 as the plain stream would, unbuffered; a failure is
// the stream's failure.
ssize_t WriteOn(void*, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(STDERR_FILENO, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<std::size_t>(n);
  }
  if (Keeping) {
    Kept.append(data, size);
    if (Kept.size() > 2 * MostKept) Kept.erase(0, Kept.size() - MostKept);
  }
  return static_cast<ssize_t>(size);
}
#endif

}  // namespace

void SdlMessagesStart() {
  Kept.clear();
#if defined(__GLIBC__)
  if (Keeping || ::isatty(STDERR_FILENO)) return;
  std::fflush(stderr);
  cookie_io_functions_t io{};
  io.write = WriteOn;
  std::FILE* wrapped = fopencookie(nullptr, "w", io);
  if (wrapped == nullptr) return;
  std::setvbuf(wrapped, nullptr, _IONBF, 0);
  stderr = wrapped;  // the C library's own stream stays open beneath it
  Keeping = true;
#endif
}

void SdlMessagesEnd(int status, const std::string& title) {
  if (status == 0 || Kept.empty()) return;
  std::fflush(stderr);
  const std::string text = Kept.size() > MostKept ? Kept.substr(Kept.size() - MostKept) : Kept;
  Kept.clear();
  Show(title.c_str(), text.c_str());
}

void SdlSetMessageBox(SdlMessageBoxShow show) { Show = show != nullptr ? show : ShowInSdlBox; }
