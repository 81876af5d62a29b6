#pragma once
// The mixer's voices played through SDL's audio device (float, stereo, 48 kHz;
// SDL's "dummy" driver where there is no sound card, as in CI). Without any
// device the game runs silent and says so once.

#include <SDL.h>

#include <string>

#include "client/audio/audio_director.h"
#include "client/audio/voice_mixer.h"

namespace client {

class SdlAudio final : public AudioOutput {
 public:
  explicit SdlAudio(VoiceMixer& mixer);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open() const { return device_ != 0; }
  /// Why there is no sound, when there is none.
  const std::string& problem() const { return problem_; }
  void lock() override;
  void unlock() override;

 private:
  static void callback(void* self, Uint8* stream, int bytes);
  VoiceMixer& mixer_;
  SDL_AudioDeviceID device_ = 0;
  std::string problem_;
};

}  // namespace client
