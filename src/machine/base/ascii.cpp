// What typing a UTF-8 text gives on the PC's keyboard.
#include "machine/base/ascii.h"

// Each turn decodes one UTF-8 sequence and lets AsciiTyped choose its character; a byte that
// breaks a sequence stays unread and starts the next turn.
std::string AsciiTypedText(std::string_view text, std::size_t most) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < most;) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if ((lead & 0xC0) == 0x80) continue;  // a continuation byte without its start
    const int length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
    char32_t c = length == 0 ? lead : lead & (0x3F >> length);
    int more = length;
    for (; more > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; --more)
      c = c << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    // The bytes C0 8A decode to 10, a line end that types nothing; being below 0x80 they become
    // U+FFFD, typed as '?'.
    if (more > 0 || c < Least[length]) c = 0xFFFD;
    if (const char typed = AsciiTyped(c); typed != 0) out += typed;
  }
  return out;
}
