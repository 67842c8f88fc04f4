// Keeping the chatter of system libraries off the user's terminal.
//
// Offers: SdlQuietStderr.
#pragma once

// While one lives, the standard error stream goes to the null device: the
// libraries behind SDL (sound servers, display protocols) report every device
// they look for and do not find there, which is no news to the user.
struct SdlQuietStderr {
  SdlQuietStderr();
  ~SdlQuietStderr();
  SdlQuietStderr(const SdlQuietStderr&) = delete;
  SdlQuietStderr& operator=(const SdlQuietStderr&) = delete;

 private:
  int saved_ = -1;
};
