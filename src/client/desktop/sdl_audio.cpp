/*
 * Opens SDL's audio device and lets it pull sound from the mixer. SDL calls callback() on its own
 * thread, so code that changes the voices must hold lock() meanwhile. If opening fails, device_
 * stays 0, problem_ says why, and locking does nothing.
 */
#include "client/desktop/sdl_audio.h"

namespace client {

SdlAudio::SdlAudio(VoiceMixer& mixer) : mixer_(mixer) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    problem_ = std::string("no audio: ") + SDL_GetError();
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // With 0 allowed changes SDL converts to the hardware's format itself, so the callback gets
  // exactly what was asked for.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    problem_ = std::string("no audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::lock() {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}

void SdlAudio::unlock() {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  // A stereo frame is two floats, 8 bytes: 8192 bytes make 1024 frames.
  audio->mixer_.mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

}  // namespace client
